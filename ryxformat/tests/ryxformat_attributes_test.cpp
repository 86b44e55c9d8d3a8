// The attribute records of a "Model" block: version 5 blocks of every kind written, read back and
// written again alike; hand-made blocks for the readers' defaults and version rules; the kinds
// version 6 must name; the switcher's index renumbering; the format and film-back names.
#include "ryxformat/tests/ryxformattest.h"

#include "fcurve/yfcurve.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxattributenames.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxtakenode.h"

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::Text;

using AttributeBlockWriter = RyxModel5BlockWriter;
using AttributeBlockReader = RyxModel5BlockReader;

// Runs the version 5 attribute block writer and reader against real files and compares what comes
// back with what went in. The fixture's helpers form one path: a node's block is written to a
// file, parsed into a fresh node, and both nodes are flattened to text for comparison. Input the
// writer would not produce is built from field lists and read by the same route. The version 6 and
// "Switcher" tests export and import a whole scene instead, and the index and name tests call the
// reader and the name tables directly.
class RyxAttributeTest : public RyxFrameTest
{
protected:
    // The writer lives only inside this call, so it is already destroyed when the caller opens the
    // returned path. Writing the same name twice in a test reuses the same path.
    std::string WriteBlock(YRyxNode& node, bool binary, const std::string& name)
    {
        AttributeBlockWriter writer(*manager, *exporter);
        writer.WriteBlock(Path(name), binary, *options, node);
        return Path(name);
    }
    // The caller owns the reader because some results stay in it and not in the node, such as the
    // camera background names. The node is made by the manager and is not deleted here.
    YRyxNode* ReadBlock(const std::string& path, AttributeBlockReader& reader, const char* name = "read")
    {
        YRyxNode* node = manager->CreateYRyxNode(name);
        reader.ReadBlock(path, *options, *node);
        return node;
    }
    // Wraps the given fields as the only "Model" record of a document, under the name
    // "Model::hand". Each call uses the same file name, which works because the block is read
    // before the call returns.
    YRyxNode* ReadHandMade(const std::vector<RyxField>& block, AttributeBlockReader& reader)
    {
        ryxtest::WriteRyx(Path("hand.ryx"), false, 5800,
                          [&](YRyx& file)
                          { ryxtest::WriteDocument(file, {RyxField("Model", {Text('S', "Model::hand")}, true, block)}); });
        return ReadBlock(Path("hand.ryx"), reader);
    }
    // The attribute text without the node's name.
    static std::string Values(YRyxNode& node)
    {
        const std::string text = AttributeText(node);
        // Cuts after the first space, so a node name with a space in it would leave its tail in
        // the values. Without any space, find gives npos, npos + 1 wraps to 0, and the whole text
        // is kept.
        return text.substr(text.find(' ') + 1);
    }
};

// Every attribute kind of version 5 comes back from its block, and the block read is written
// again byte for byte.
TEST_F(RyxAttributeTest, Version5BlocksComeBackAndAreWrittenAgainAlike)
{
    struct Case
    {
        const char* name;
        // Called once for each encoding, so the ASCII and binary passes never share an attribute
        // between their nodes.
        std::function<YRyxNodeAttribute*()> make;
        // The type name expected back when the kind is written as another one.
        const char* readAs = nullptr;
    };
    // Two kinds are expected to change on the way: marker type 7 comes back as a plain marker and
    // the skeleton effector as a root. They carry readAs; the others must come back as the kind
    // they were.
    const Case cases[] = {
        {"null", [&] { auto* n = manager->CreateYRyxNull(); n->SetSize(0.25); return n; }},
        {"optical", [&] { return manager->CreateYRyxOpticalReference(); }},
        {"marker7",
         [&]
         {
             // A type outside the table is written as a plain marker, not as a mesh.
             auto* m = manager->CreateYRyxMarker();
             m->SetType(YRyxMarker::EType(7));
             m->SetColor(YRyxColor(0.2, 0.4, 0.6, 1));
             return m;
         },
         "Marker"},
        {"fkeffector",
         [&]
         {
             auto* m = manager->CreateYRyxMarker();
             m->SetType(YRyxMarker::eFKEffector);
             m->SetLook(YRyxMarker::eSphere);
             m->SetSize(3.5);
             m->SetShowLabel(true);
             m->SetColor(YRyxColor(1, 0.5, 0.25, 1));
             return m;
         }},
        {"effector",
         [&]
         {
             // Only the type is lost for this kind. The node size of 7.5 stays in the expected
             // text, so it must survive although the skeleton is read back as a root.
             auto* s = manager->CreateYRyxSkeleton();
             s->SetSkeletonType(YRyxSkeleton::eEffector);
             s->SetLimbNodeSize(7.5);
             return s;
         },
         "Root"},
        {"limb",
         [&]
         {
             auto* s = manager->CreateYRyxSkeleton();
             s->SetSkeletonType(YRyxSkeleton::eLimb);
             s->SetLimbLength(33);
             s->SetLimbNodeSize(2);
             s->SetLimbNodeColor(YRyxColor(0.5, 0.25, 1, 1));
             return s;
         }},
        {"limbnode",
         [&]
         {
             auto* s = manager->CreateYRyxSkeleton();
             s->SetSkeletonType(YRyxSkeleton::eLimbNode);
             s->SetLimbNodeSize(9);
             s->SetLimbNodeColor(YRyxColor(0, 1, 0.5, 1));
             return s;
         }},
        {"spot",
         [&]
         {
             // Left plain here: the loop below sets the light's values once it is attached to its
             // node.
             auto* l = manager->CreateYRyxLight();
             return l;
         }},
        {"camera",
         [&]
         {
             // Focal length and background media come back: the record's own version decides.
             YRyxCamera* c = MakeCamera(*manager, 3, 7, 2, 85.0);
             c->SetBackgroundMediaName("plate 01.tif");
             c->SetBackgroundColor(YRyxColor(0.1, 0.2, 0.3, 1));
             c->SetUseDepthOfField(true);
             c->SetNumberOfSamples(9);
             return c;
         }},
    };
    for (bool binary : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ascii"));
            YRyxNode* node = manager->CreateYRyxNode(c.name);
            node->SetNodeAttribute(c.make());
            // Cast light off and intensity 0 are telling values: the "old light" case further down
            // shows that a light whose fields are not taken ends up casting light at intensity
            // 100. A dropped field would therefore show here and not pass as a default.
            if (YRyxLight* light = node->GetLight())
            {
                light->SetLightType(YRyxLight::eSpot);
                light->SetCastLight(false);
                light->SetDefaultColor(YRyxColor(0.5, 0.75, 1, 1));
                light->SetDefaultIntensity(0.0);
                light->SetDefaultConeAngle(12.5);
                light->SetDefaultFog(3);
            }
            const std::string first = WriteBlock(*node, binary, std::string(c.name) + ".ryx");
            AttributeBlockReader reader(*manager, *importer);
            // Read under the case's own name and not the helper's default, because the node is
            // written again below and that file is compared with the first byte for byte.
            YRyxNode* read = ReadBlock(first, reader, c.name);
            std::string expected = Values(*node);
            if (c.readAs != nullptr)
            {
                EXPECT_EQ(read->GetTypeName().ToChars(), std::string(c.readAs));
                // The text before the first colon is the type name, so it is swapped for the
                // expected one while everything from the colon on is kept.
                expected = std::string(c.readAs) + expected.substr(expected.find(':'));
                // The effector's type prints as 3 and a root's as 0. Should the text ever lack
                // "type 3", find gives npos and replace throws std::out_of_range, so a changed
                // text format cannot slip through unnoticed.
                if (node->GetSkeleton() != nullptr) expected.replace(expected.find("type 3"), 6, "type 0");
                if (node->GetMarker() != nullptr) expected.replace(expected.find("type 7"), 6, "type 0");
            }
            EXPECT_EQ(expected, Values(*read));
            const std::string second = WriteBlock(*read, binary, std::string(c.name) + "_again.ryx");
            // Kinds that come back as another one are compared by their values only.
            if (c.readAs == nullptr)
            {
                EXPECT_TRUE(ryxtest::ReadBytes(first) == ryxtest::ReadBytes(second)) << "written again differs";
            }
        }
}

// An IK effector's reach comes back with its properties; a reach animated in a take is not
// written as a field, and comes back through the default take's channel.
TEST_F(RyxAttributeTest, EffectorReach)
{
    // The still pass and the animated pass expect the same defaults back, 40 and 60; only the way
    // the translation travels through the file differs.
    for (bool animated : {false, true})
    {
        SCOPED_TRACE(animated);
        YRyxNode* node = manager->CreateYRyxNode("effector");
        YRyxMarker* marker = manager->CreateYRyxMarker();
        node->SetNodeAttribute(marker);
        marker->SetType(YRyxMarker::eIKEffector);
        // The two reaches get different values so that a mix-up of translation and rotation shows.
        marker->SetDefaultIKReachTranslation(40);
        marker->SetDefaultIKReachRotation(60);
        if (animated)
        {
            YRyxTakeNode* take = node->CreateTakeNode("walk");
            ASSERT_NE(take, nullptr);
            ASSERT_NE(take->GetIKReachTranslation(), nullptr);
            YFCurve* reach = take->GetIKReachTranslation();
            // The key's value of 5 differs from the default of 40, so the check below can tell
            // whether the default or the take's key came back.
            reach->KeySetValue(reach->KeyAdd(YTime(100)), 5.0f);
        }
        AttributeBlockReader reader(*manager, *importer);
        const std::string path = WriteBlock(*node, false, "effector.ryx");
        const Bytes bytes = ryxtest::ReadBytes(path);
        const std::string text(bytes.begin(), bytes.end());
        // Reads as "missing exactly when animated": the still pass must find the field and the
        // animated pass must not. The field name has no spaces, so the property name "IK Reach
        // Translation" would not match this search.
        EXPECT_EQ(text.find("IKReachTranslation") == std::string::npos, animated);
        // Only the translation gets a key, so the rotation field is expected in both passes.
        EXPECT_NE(text.find("IKReachRotation"), std::string::npos);
        YRyxNode* read = ReadBlock(path, reader);
        YRyxMarker* back = read->GetMarker();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), YRyxMarker::eIKEffector);
        EXPECT_EQ(back->GetDefaultIKReachTranslation(), 40.0);
        EXPECT_EQ(back->GetDefaultIKReachRotation(), 60.0);
        EXPECT_NE(back->GetPropertyHandler()->FindPropertyByName("IK Reach Translation"), nullptr);
        EXPECT_NE(back->GetPropertyHandler()->FindPropertyByName("IK Reach Rotation"), nullptr);
    }
}

// Hand-made blocks: absent fields, old record versions and the fields each version reads.
TEST_F(RyxAttributeTest, HandMadeBlocksReadWithTheirDefaults)
{
    auto type = [](const char* name) { return RyxField("Type", {Text('S', name)}); };
    auto real = [](const char* name, double value) { return RyxField(name, {Real('D', value)}); };
    auto integer = [](const char* name, int value) { return RyxField(name, {Int('I', value)}); };
    // Builds a nested "Channel" block. Channels can hold channels, which is how the marker's
    // colour below gets its X, Z and W parts.
    auto channel = [&](const char* name, std::vector<RyxField> inside)
    { return RyxField("Channel", {Text('S', name)}, true, std::move(inside)); };
    // The check receives the reader as well as the node, since the old camera's background name is
    // also recorded in the reader.
    struct Case
    {
        const char* name;
        std::vector<RyxField> block;
        std::function<void(YRyxNode&, AttributeBlockReader&)> check;
    };
    // The limb node case has its whole check on one line: a "Size" of 0.5 must come back as a limb
    // node size of 50, a factor of 100.
    const Case cases[] = {
        {"marker colour from its channel",
         {type("Marker"), channel("Other", {real("Default", 9)}),
          channel("Color", {channel("X", {real("Default", 0.1)}), channel("W", {real("Default", 0.9)}),
                            channel("Z", {real("Default", 0.3)})})},
         [](YRyxNode& node, AttributeBlockReader&)
         {
             const YRyxColor color = node.GetMarker()->GetColor();
             // Red comes from channel X (0.1) and blue from Z (0.3). There is no Y channel, so
             // green must stay what a newly made marker has. The 0.9 in W and the 9 in "Other"
             // must not end up in any of these parts.
             EXPECT_EQ(ColorText(color), ColorText(YRyxColor(0.1, YRyxMarker(node.GetSdkManager()).GetColor().mGreen, 0.3)));
         }},
        {"marker without colour",
         {type("OpticalMarker"), channel("Other", {real("Default", 9)})},
         [](YRyxNode& node, AttributeBlockReader&)
         {
             EXPECT_EQ(node.GetMarker()->GetType(), YRyxMarker::eOpticalMarker);
             // The "Other" channel must not be taken for a colour: the marker keeps the colour of
             // a newly made one, while its type still follows the "Type" field.
             EXPECT_EQ(ColorText(node.GetMarker()->GetColor()),
                       ColorText(YRyxMarker(node.GetSdkManager()).GetColor()));
         }},
        {"limb node sized by the block",
         {type("LimbNode"), real("Size", 0.5)},
         [](YRyxNode& node, AttributeBlockReader&) { EXPECT_EQ(node.GetSkeleton()->GetLimbNodeSize(), 50.0); }},
        {"old light",
         {type("Light"), integer("LightTypeVersion", 201), RyxField("Color", {Real('D', 0), Real('D', 0), Real('D', 0)}),
          real("Intensity", 5), integer("LightType", 2)},
         [](YRyxNode& node, AttributeBlockReader&)
         {
             // With LightTypeVersion 201 only the light type is taken from the block: LightType 2
             // gives a spot. The black colour and the intensity of 5 are present but must be
             // passed over, leaving white and 100.
             YRyxLight* light = node.GetLight();
             EXPECT_EQ(light->GetLightType(), YRyxLight::eSpot);
             EXPECT_TRUE(light->GetCastLight());
             EXPECT_EQ(light->GetDefaultIntensity(), 100.0);
             YRyxColor color;
             EXPECT_EQ(ColorText(light->GetDefaultColor(color)), ColorText(YRyxColor(1, 1, 1, 1)));
         }},
        {"old camera",
         {type("Camera"), integer("Version", 150), integer("AspectType", 2), integer("AspectW", 640),
          integer("AspectH", 480), real("Aperture", 60), real("FocalLength", 10),
          RyxField("BackgroundTexture", {Text('S', "first.tif")}), RyxField("VideoClipTexture", {Text('S', "clip.avi")}),
          RyxField("Media", {Text('S', "unread")}), RyxField("FormatName", {Text('S', "128x128")})},
         [](YRyxNode& node, AttributeBlockReader& reader)
         {
             YRyxCamera* camera = node.GetCamera();
             // Aperture 60 is taken as the angle of view and must hold although the block also
             // gives a FocalLength of 10. The tolerance allows for rounding in the camera's own
             // conversions.
             EXPECT_NEAR(camera->GetAngleOfView(), 60.0, 1e-9);
             // Both texture fields are present, and the video clip's name wins over "first.tif".
             EXPECT_STREQ(camera->GetBackgroundFileName(), "clip.avi");
             // A camera record of version 150 does not take its "Media" field, so the name stays
             // null and not "unread".
             EXPECT_EQ(camera->GetBackgroundMediaName(), nullptr);
             // The reader maps the background file name to the camera, kept as an integer made
             // from its pointer. The name that won is the key, so the entry must be under
             // "clip.avi".
             EXPECT_EQ(reader.m_cameraBackgroundNames.Get("clip.avi"), reinterpret_cast<uintptr_t>(camera));
             EXPECT_EQ(camera->GetAspectRatioMode(), YRyxCamera::eFixedResolution);
             // The block has no "ApertureFormat" field, which gives this format. A field with an
             // unknown name gives the custom one instead, as the next case shows.
             EXPECT_EQ(camera->GetApertureFormat(), YRyxCamera::eAperture35mmTVProjection);
         }},
        {"node and camera versions",
         {type("Camera"), integer("Version", 194), integer("Version", 220), real("Aperture", 60),
          real("FocalLength", 50), RyxField("Media", {Text('S', "plate.tif")}),
          RyxField("ApertureFormat", {Text('S', "no such film")})},
         [](YRyxNode& node, AttributeBlockReader&)
         {
             // The block holds two "Version" fields, 194 and then 220. Media is expected to be
             // read here, unlike in the version 150 camera, and the focal length comes back as the
             // 50 in the file.
             YRyxCamera* camera = node.GetCamera();
             EXPECT_EQ(camera->GetFocalLength(), 50.0);
             EXPECT_STREQ(camera->GetBackgroundMediaName(), "plate.tif");
             EXPECT_EQ(camera->GetApertureFormat(), YRyxCamera::eApertureCustom);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new reader for each case keeps background names gathered from one camera out of the
        // next case's checks.
        AttributeBlockReader reader(*manager, *importer);
        YRyxNode* node = ReadHandMade(c.block, reader);
        c.check(*node, reader);
    }
}

// Version 6 names the kinds that have no type of their own, so that they do not read back as
// meshes.
TEST_F(RyxAttributeTest, Version6NamesOpticalReferencesAndSwitchers)
{
    // Root gets two children, the optical reference and the camera. The switcher belongs to the
    // scene and is reached through GetCameraSwitcher, which matters for the child count checked
    // after the import.
    AddAttributeNode(*manager, scene->GetRootNode(), "optical", manager->CreateYRyxOpticalReference());
    AddAttributeNode(*manager, scene->GetRootNode(), "cam", manager->CreateYRyxCamera());
    YRyxCameraSwitcher* switcher = scene->GetCameraSwitcher()->GetCameraSwitcher();
    switcher->AddCameraName("Model::cam");
    // Camera indices count from 1, so this picks the single name "Model::cam".
    switcher->SetDefaultCameraIndex(1);
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, Path("v6.ryx"), ""));
    const Bytes bytes = ryxtest::ReadBytes(Path("v6.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Type: \"Optical\""), std::string::npos);
    EXPECT_NE(text.find("Type: \"CameraSwitcher\""), std::string::npos);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, Path("v6.ryx"), ""));
    YRyxNode* optical = read->GetRootNode()->FindChild("optical");
    ASSERT_NE(optical, nullptr);
    EXPECT_NE(optical->GetOpticalReference(), nullptr);
    // Only "optical" and "cam" may be there: a switcher read back as an ordinary node under the
    // root would make this 3.
    EXPECT_EQ(read->GetRootNode()->GetChildCount(), 2);
    YRyxCameraSwitcher* back = read->GetCameraSwitcher()->GetCameraSwitcher();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetCameraNameCount(), 1);
    EXPECT_STREQ(back->GetCameraName(0), "Model::cam");
    EXPECT_EQ(back->GetDefaultCameraIndex(), 1);
}

// Indices into the switcher's names become indices into the scene's cameras. When every name
// has its camera, the names then follow the scene, so that a second renumbering changes nothing;
// otherwise they stay, and so do the indices of names without camera.
TEST_F(RyxAttributeTest, SwitcherIndicesFollowTheScenesCameras)
{
    YRyxNode* root = scene->GetRootNode();
    // B sits directly under the root and A inside a group, so the scene's order is B, A. The names
    // below list A first, which makes the renumbering visible, and A is found only if the search
    // goes below the root's children.
    AddAttributeNode(*manager, root, "B", manager->CreateYRyxCamera());
    YRyxNode* group = AddNode(*manager, root, "group");
    AddAttributeNode(*manager, group, "A", manager->CreateYRyxCamera());
    YRyxNode* node = scene->GetCameraSwitcher();
    YRyxCameraSwitcher* switcher = node->GetCameraSwitcher();
    YRyxTakeNode* take = node->CreateTakeNode("cut");
    ASSERT_NE(take, nullptr);
    YFCurve* curve = take->GetCameraIndex();
    ASSERT_NE(curve, nullptr);
    // No file is read through this reader; it only supplies the renumbering, which works on the
    // scene in memory.
    AttributeBlockReader reader(*manager, *importer);
    struct Case
    {
        std::vector<const char*> names;
        std::vector<float> keys;
        std::vector<float> expected;
        std::vector<std::string> namesAfter;
    };
    // In the first case key 1 means A, the scene's second camera, and becomes 2; key 2 means B and
    // becomes 1; 2.9 is cut to 2 and also becomes 1. Keys 3 and 0 name nothing and stay. In the
    // second case 1 becomes 2 again, but 2 means "Model::gone", which has no camera, so it stays 2
    // and the name list is left alone.
    const Case cases[] = {
        {{"Model::A", "Model::B"}, {1, 2, 3, 0, 2.9f}, {2, 1, 3, 0, 1}, {"Model::B", "Model::A"}},
        {{"Model::A", "Model::gone"}, {1, 2, 3, -1}, {2, 2, 3, -1}, {"Model::A", "Model::gone"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names.back());
        // Switcher and curve are shared by the cases, so names, default index and keys are all set
        // afresh. The case before leaves the default index at 2.
        switcher->ClearCameraNames();
        for (const char* name : c.names)
            switcher->AddCameraName(name);
        switcher->SetDefaultCameraIndex(1);
        curve->KeyClear();
        // Each key gets its own time, rising with k, so the values read back by key index line up
        // with the expected list.
        for (size_t k = 0; k < c.keys.size(); ++k)
            curve->KeySetValue(curve->KeyAdd(YTime(int64_t(k) * 1000)), c.keys[k]);
        // Only the first case ends in "Model::B" and runs twice; its second pass starts from names
        // already in scene order and must change nothing. Wrapping one side in std::string
        // compares the text and not the two pointers.
        for (int pass = 0; pass < (c.names.back() == std::string("Model::B") ? 2 : 1); ++pass)
        {
            SCOPED_TRACE(pass);
            reader.ReorderCameraSwitcherIndices(*scene);
            std::vector<float> values;
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                values.push_back(curve->KeyGetValue(k));
            EXPECT_EQ(values, c.expected);
            // The default index is 1 in both cases and means "Model::A", the scene's second
            // camera, so it is renumbered like the keys.
            EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
            std::vector<std::string> names;
            for (int i = 0; i < switcher->GetCameraNameCount(); ++i)
                names.push_back(switcher->GetCameraName(unsigned(i)));
            EXPECT_EQ(names, c.namesAfter);
        }
    }
}

// The version 5 "Switcher" block lists the scene's cameras in their order, not the switcher's.
TEST_F(RyxAttributeTest, Version5SwitcherBlock)
{
    YRyxNode* root = scene->GetRootNode();
    // Exported before any camera is added, to show that the block depends on the scene having
    // cameras.
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("none.ryx"), ""));
    Bytes bytes = ryxtest::ReadBytes(Path("none.ryx"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Switcher:"), std::string::npos) << "no camera, no block";
    AddAttributeNode(*manager, root, "B", manager->CreateYRyxCamera());
    AddAttributeNode(*manager, AddNode(*manager, root, "group"), "A", manager->CreateYRyxCamera());
    YRyxCameraSwitcher* switcher = scene->GetCameraSwitcher()->GetCameraSwitcher();
    // The switcher knows only A while the scene holds B and A, so a writer listing the switcher's
    // own names would give one name instead of two. The default index 2 lies past the switcher's
    // single name but fits the scene's list, where it means A.
    switcher->AddCameraName("Model::A");
    switcher->SetDefaultCameraIndex(2);
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("switch.ryx"), ""));
    bytes = ryxtest::ReadBytes(Path("switch.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("CameraIndexName: \"Model::B\", \"Model::A\""), std::string::npos) << text;
    EXPECT_NE(text.find("AnimationMode: \"Global\""), std::string::npos);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, Path("switch.ryx"), ""));
    YRyxCameraSwitcher* back = read->GetCameraSwitcher()->GetCameraSwitcher();
    // An assertion and not an expectation, because both names are fetched by index right after.
    ASSERT_EQ(back->GetCameraNameCount(), 2);
    EXPECT_STREQ(back->GetCameraName(0), "Model::B");
    EXPECT_STREQ(back->GetCameraName(1), "Model::A");
    // The index travels unchanged, since the names in the file already follow the scene's order.
    EXPECT_EQ(back->GetDefaultCameraIndex(), 2);
}

// Covers the plain lookups between names and numbers, which match whole names with their case.
TEST_F(RyxAttributeTest, ProducerAndFormatNames)
{
    // "Model::" is dropped only when the rest is exactly a built-in camera's name. Another case
    // ("producer top") or a doubled prefix leaves the whole name as it was, and a name without
    // prefix passes through.
    const std::pair<const char*, const char*> cameras[] = {
        {"Model::Producer Bottom", "Producer Bottom"}, {"Model::Camera Switcher", "Camera Switcher"},
        {"Model::producer top", "Model::producer top"}, {"Producer Top", "Producer Top"},
        {"Model::Model::Producer Top", "Model::Model::Producer Top"}, {"", ""}};
    for (const auto& [name, plain] : cameras)
        EXPECT_STREQ(YRyxReaderRyx::ConvertCameraName(name).ToChars(), plain) << name;
    // Lookup is exact: "pal" and "HD " with its trailing space are unknown and give 0, the same
    // number as "Custom".
    const std::pair<const char*, int> formats[] = {{"128x128", 9}, {"Custom", 0}, {"", 0},   {"PAL", 3},
                                                   {"pal", 0},     {"Full Screen", 10}, {"HD ", 0}};
    for (const auto& [name, format] : formats)
        EXPECT_EQ(YRyxCameraFormatFromName(name), format) << name;
    EXPECT_EQ(YRyxCameraFormatFromName(nullptr), 0);
    // The way back is not symmetric: "128x128" reads as 9, yet 9 is named "Custom", as are numbers
    // outside the table such as 11 and -1.
    for (int format : {0, 9, 11, -1})
        EXPECT_STREQ(YRyxCameraFormatName(format), "Custom") << format;
    // An empty film name and a null one both give 4, while an unknown name such as "imax" gives 0.
    // An absent name and a wrong one are thus told apart.
    const std::pair<const char*, int> films[] = {{"", 4}, {"Imax", 11}, {"imax", 0}, {"Custom", 0}, {"Super 16mm", 2}};
    for (const auto& [name, film] : films)
        EXPECT_EQ(YRyxApertureFormatFromName(name), film) << name;
    EXPECT_EQ(YRyxApertureFormatFromName(nullptr), 4);
    // One past "Imax", which is 11, so the number has no name of its own and falls back to
    // "Custom".
    EXPECT_STREQ(YRyxApertureFormatName(12), "Custom");
}

} // namespace
