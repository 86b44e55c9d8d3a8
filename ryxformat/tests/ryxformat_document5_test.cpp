// The version 5 document: hierarchy, targets, links and camera backgrounds resolved by name after
// the "Model" blocks (hand-made documents, a "Children" cycle among them), the
// "SceneGenericPersistence" section in both versions, and the animated-property lists of nodes,
// textures and materials with the shininess stored x100.
#include "ryxformat/tests/ryxformattest.h"

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"

#include <fstream>
#include <map>

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;

// Builds one "Model" record: the name as its value, then a block holding "Type", the optional
// "Children" list and the caller's extra fields in the order given. Names are written exactly as
// passed, so a test chooses for itself whether a name carries "Model::", another prefix or none.
RyxField Doc5Model(const std::string& name, const std::vector<std::string>& children = {},
                   std::vector<RyxField> more = {})
{
    std::vector<RyxField> fields = {RyxField("Type", {Text('S', "Null")})};
    // A childless model gets no "Children" field at all, rather than one without values. With
    // {"D", "Other::E"} the field holds those two strings in that order.
    if (!children.empty())
    {
        std::vector<ryxtest::RyxValue> names;
        for (const std::string& child : children)
            names.push_back(Text('S', child));
        fields.push_back(RyxField("Children", names));
    }
    // The extra fields come in by value, so moving them out leaves the caller's own fields
    // untouched.
    for (RyxField& field : more)
        fields.push_back(std::move(field));
    return RyxField("Model", {Text('S', name)}, true, std::move(fields));
}

// The node's path of names from the root, and its children's names.
std::string Doc5Place(YRyxNode* node)
{
    std::string text;
    // The root has no parent, so the loop stops before adding its name, and a null node gives an
    // empty text. Names are put in front: from C under B under A the text grows "Model::C",
    // "Model::B/Model::C", "Model::A/Model::B/Model::C". It ends only because the parents lead to
    // a node without one; a cycle of parents would keep it running forever.
    for (YRyxNode* at = node; at != nullptr && at->GetParent() != nullptr; at = at->GetParent())
        text = std::string(at->GetName()) + (text.empty() ? "" : "/") + text;
    return text;
}

// Takes direct children only, in the order the node holds them, so a comparison with an expected
// list checks the order as well as the names.
std::vector<std::string> Doc5ChildNames(YRyxNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.emplace_back(node->GetChild(i)->GetName());
    return names;
}

// The reader's resolution steps, reached directly.
class Resolver5 : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::m_cameraBackgroundNames;
    using YRyxReaderRyx::ResolveCameraBackgrounds;
    using YRyxReaderRyx::ResolveLinks;
    using YRyxReaderRyx::YRyxReaderRyx;
};

// FindAnimatedChannels and the texture and material lists, written into a version 5 file.
class Notes5Writer : public YRyxWriterRyx
{
public:
    using YRyxWriterRyx::GetAnimatedMaterialChannels;
    using YRyxWriterRyx::GetAnimatedTextureChannels;
    using YRyxWriterRyx::YRyxWriterRyx;

    // Writes only the two lists, without exporting a scene: the channel notes are gathered from
    // the scene, a version 5 ASCII file is opened by hand, and the inherited methods write one
    // block for the texture and one for the material. Returns the file's text. The notes stay in
    // the writer afterwards, so a test can still query them until it calls Clear.
    std::string WriteLists(const std::string& path, YRyxScene& scene, YRyxTexture& texture, YRyxMaterial& material)
    {
        FindAnimatedChannels(scene);
        IRyxObject* file = YRyxObjectCreate();
        file->SetIsBeforeVersion6(true);
        YRyxFileHeaderInfo info;
        info.mFileVersion = 5800;
        EXPECT_TRUE(file->ProjectCreate(path.c_str(), false, false, &info));
        // The inherited write methods take no file argument, so the writer has to be given this
        // one before they are called. It is taken away again before the file object is destroyed,
        // so that the writer keeps no pointer to it.
        m_file = file;
        file->FieldWriteBegin("Texture");
        file->FieldWriteBlockBegin();
        WriteYRyxTextureAnimatedProperties(texture);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        file->FieldWriteBegin("Material");
        file->FieldWriteBlockBegin();
        WriteYRyxMaterialAnimatedProperties(material);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        m_file = nullptr;
        file->ProjectClose();
        file->Destroy(0);
        // The file is read back only after it has been closed, when everything written to it has
        // reached the disk.
        const ryxtest::Bytes bytes = ryxtest::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    void Clear() { ClearAnimatedChannels(); }
};

// Fixture for version 5 documents: hand-made records go through a real file and the importer into
// the inherited scene, and text helpers pick the animated lists out of exported files.
class RyxDocument5Test : public RyxFrameTest
{
protected:
    // Writes the main section of a version 5 ASCII document and reads it into the scene.
    ryxtest::Bytes ReadDocument5(const std::vector<RyxField>& main, int version = 5800)
    {
        const ryxtest::Bytes bytes = ryxtest::WriteRyx(Path("doc5.ryx"), false, version,
                                                       [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        std::string failure;
        // A gtest ASSERT cannot stand in a function that returns a value, so a failed import is
        // recorded here with its message and the calling test goes on with whatever the scene then
        // holds.
        EXPECT_TRUE(ImportScene(*manager, *scene, Path("doc5.ryx"), "", &failure)) << failure;
        return bytes;
    }
    // The name is given without its prefix and the search goes below the root's own children:
    // Node("Aim") finds "Model::Aim" under "Model::Group".
    YRyxNode* Node(const char* name) { return scene->GetRootNode()->FindChild(name); }

    // The "AnimatedProperty" and "Animated" lines of the "Model" block of that name in an ASCII
    // version 5 file.
    static std::pair<std::string, std::string> Lists(const std::string& text, const std::string& model)
    {
        // The closing quote is part of the search, so a model whose name merely starts with the
        // wanted one does not match.
        const size_t at = text.find("Model: \"Model::" + model + "\"");
        if (at == std::string::npos) return {"no model", ""};
        auto line = [&](const std::string& field)
        {
            // The line break and four spaces tie the match to a field directly inside the block,
            // and the ": " after the name keeps "Animated" from matching "AnimatedProperty".
            const size_t start = text.find("\n    " + field + ": ", at);
            if (start == std::string::npos) return std::string("none");
            // The 7 is the line break, the four spaces and the ": ". For "Animated", 8 characters
            // long, the value starts 15 characters after start and runs to the end of the line.
            const size_t from = start + 7 + field.size();
            return text.substr(from, text.find('\n', from) - from);
        };
        return {line("AnimatedProperty"), line("Animated")};
    }
};

// Root children in byte order of their names; a child name found without prefix, with "Model::"
// and with another prefix; a node named by two parents ends under the one whose name sorts last.
TEST_F(RyxDocument5Test, HierarchyComesFromTheChildrenNames)
{
    ReadDocument5({Doc5Model("Model::b"), Doc5Model("Model::A"), Doc5Model("Model::C"),
                   Doc5Model("Model::P", {"D", "Other::E", "Model::F"}), Doc5Model("Model::Q", {"F"}),
                   Doc5Model("Model::D"), Doc5Model("Model::E"), Doc5Model("Model::F"),
                   RyxField("Model", {Text('S', "Model::Bare")})});
    // "Model::b" is first in the file but last here, since 'b' (98) sorts after 'Q' (81) by byte
    // value. "Model::Bare", a record without a block, still becomes a node under the root.
    EXPECT_EQ(Doc5ChildNames(scene->GetRootNode()),
              (std::vector<std::string>{"Model::A", "Model::Bare", "Model::C", "Model::P", "Model::Q", "Model::b"}));
    // P lists three children but keeps two: F is also named by Q, which sorts after P and so takes
    // it.
    EXPECT_EQ(Doc5ChildNames(Node("P")), (std::vector<std::string>{"Model::D", "Model::E"}));
    EXPECT_EQ(Doc5ChildNames(Node("Q")), (std::vector<std::string>{"Model::F"}));
}

// A "Children" list naming the node itself or an ancestor would make a cycle: such a child stays
// where it was, and the scene still walks and writes.
TEST_F(RyxDocument5Test, AChildrenCycleIsRefused)
{
    // A takes B and B takes C. C then names its ancestor A, itself and its parent B, and all three
    // have to be refused.
    const ryxtest::Bytes bytes = ReadDocument5({Doc5Model("Model::A", {"B"}), Doc5Model("Model::B", {"C"}),
                                                Doc5Model("Model::C", {"A", "C", "B"})});
    EXPECT_EQ(Doc5ChildNames(scene->GetRootNode()), (std::vector<std::string>{"Model::A"}));
    EXPECT_EQ(Doc5Place(Node("C")), "Model::A/Model::B/Model::C");
    // With true the count covers the whole tree below the root: A, B and C, each met once.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), 3);
    EXPECT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("again.ryx"), ""));
    // Only a run asked to rewrite fixtures stores this document as a seed for the fuzz corpus,
    // replacing the file of that name; an ordinary run leaves the source tree alone.
    if (ryxtest::RewriteFixtures())
    {
        const ryxtest::Bytes seed = FuzzInput(bytes, "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/_bad_children_cycle", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

// Look-at and up-vector names resolve after every block is read; a name of no node changes nothing.
TEST_F(RyxDocument5Test, TargetsComeFromTheirNames)
{
    // Both cameras stand before "Model::Aim" in the file, so their targets cannot be found while
    // their own blocks are being read. One names it without the prefix and the other with it, and
    // both must reach the same node, which by then is a child of Group.
    ReadDocument5({Doc5Model("Model::Cam", {}, {RyxField("LookAtModel", {Text('S', "Aim")}),
                                                RyxField("UpVectorModel", {Text('S', "Nowhere")})}),
                   Doc5Model("Model::Cam2", {}, {RyxField("LookAtModel", {Text('S', "Model::Aim")}),
                                                 RyxField("UpVectorModel", {Text('S', "Up")})}),
                   Doc5Model("Model::Group", {"Aim"}), Doc5Model("Model::Aim"), Doc5Model("Model::Up")});
    // Without this check a missing node would go unnoticed: an unset target and a node not found
    // are both null and would compare equal.
    ASSERT_NE(Node("Aim"), nullptr);
    EXPECT_EQ(Node("Cam")->GetTarget(), Node("Aim"));
    EXPECT_EQ(Node("Cam2")->GetTarget(), Node("Aim"));
    EXPECT_EQ(Node("Cam")->GetTargetUp(), nullptr);
    EXPECT_EQ(Node("Cam2")->GetTargetUp(), Node("Up"));
}

// Links find their nodes by name at any depth below the root; camera backgrounds find every
// texture of the recorded name.
TEST_F(RyxDocument5Test, LinksAndCameraBackgroundsFindTheirObjects)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxLink* link = manager->CreateYRyxLink();
    {
        // A link read from a file knows only the names.
        YRyxNode* named = manager->CreateYRyxNode("Bone");
        YRyxNode* associate = manager->CreateYRyxNode("Hip");
        link->SetLink(named);
        link->SetAssociateModel(associate);
        // The two nodes served only to give the link its names. They are gone before the real
        // "Bone" and "Hip" are made, so the pointers checked below can come only from a search by
        // name.
        manager->DestroyYRyxNode(named, true);
        manager->DestroyYRyxNode(associate, true);
    }
    // "Bone" lies two levels below the root and "Hip" one, which covers the search at different
    // depths.
    YRyxNode* bone = AddNode(*manager, AddNode(*manager, root, "Group"), "Bone");
    YRyxNode* hip = AddNode(*manager, root, "Hip");
    YRyxNode* skin = manager->CreateYRyxNode("Skin");
    YRyxMesh* mesh = manager->CreateYRyxMesh();
    skin->SetNodeAttribute(mesh);
    // ResolveLinks is handed nodes, not links, so the link has to hang on a mesh whose node is in
    // the tree under the root.
    mesh->AddLink(link);
    ASSERT_TRUE(root->AddChild(skin));
    YRyxNode* cameraNode = manager->CreateYRyxNode("Cam");
    YRyxCamera* camera = manager->CreateYRyxCamera();
    cameraNode->SetNodeAttribute(camera);
    ASSERT_TRUE(root->AddChild(cameraNode));
    // A second texture that no camera names; it shows that the background is chosen by name and
    // not simply by being in the scene.
    YRyxTexture* other = manager->CreateYRyxTexture("other");
    YRyxTexture* background = manager->CreateYRyxTexture("bg");
    ASSERT_TRUE(scene->GetEntity()->AddTexture(other));
    ASSERT_TRUE(scene->GetEntity()->AddTexture(background));

    // This reader opens no file. The state a read would have left is set up by hand, so each
    // resolution step runs alone.
    Resolver5 reader(*manager, *importer);
    EXPECT_TRUE(reader.ResolveLinks(*root, *root));
    EXPECT_EQ(link->GetLink(), bone);
    EXPECT_EQ(link->GetAssociateModel(), hip);
    reader.m_cameraBackgroundNames.SetCaseSensitive(1);
    // An entry pairs a texture's name with the camera that wants it, the camera's address being
    // stored as an integer. The table does not own the camera, which must therefore still exist
    // when the backgrounds are resolved.
    reader.m_cameraBackgroundNames.Add(background->GetName(), reinterpret_cast<uintptr_t>(camera));
    EXPECT_TRUE(reader.ResolveCameraBackgrounds(*scene));
    // The connection is looked for on the camera's node, not on the camera attribute itself.
    EXPECT_TRUE(cameraNode->GetPropertyHandler()->IsConnectedSrc(background->GetPropertyHandler()));
    EXPECT_FALSE(cameraNode->GetPropertyHandler()->IsConnectedSrc(other->GetPropertyHandler()));
}

// The section is written only when there is something to hold; the reader takes the scene info
// from it in both versions, and none when the section has no "SceneInfo".
TEST_F(RyxDocument5Test, GenericPersistenceSection)
{
    // The same scene is exported without and with scene information, so the presence of the
    // section can depend on nothing else.
    for (const bool withInfo : {false, true})
    {
        YRyxScene* source = manager->CreateYRyxScene();
        if (withInfo) source->SetSceneInfo(MakeSceneInfo(*manager, {"Kept"}, nullptr));
        ASSERT_TRUE(ExportScene(*manager, *source, YRyxExporter::eRyx5Ascii, Path("gp.ryx"), ""));
        manager->DestroyYRyxScene(source, true);
        const ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("gp.ryx"));
        EXPECT_EQ(ryxtest::Find(bytes, "SceneGenericPersistence") != std::string::npos, withInfo);
    }
    const RyxField sceneInfo("SceneInfo", {Text('S', "SceneInfo::GlobalInfo")}, true,
                        {RyxField("Type", {Text('S', "UserData")}),
                         RyxField("MetaData", {}, true, {RyxField("Title", {Text('S', "From the section")})})});
    struct Case
    {
        const char* name;
        std::vector<RyxField> main;
        const char* title; // null: no scene info
    } const cases[] = {
        {"v5 with info", {Doc5Model("Model::A"), RyxField("SceneGenericPersistence", {}, true, {sceneInfo})}, "From the section"},
        {"v5 without info", {Doc5Model("Model::A"), RyxField("SceneGenericPersistence", {}, true, {})}, nullptr},
        {"v6 with info", [&] {
             // A version 6 document needs its definitions, objects and connections besides the
             // section. They are built in a lambda called on the spot because the section has to
             // be appended to the list Doc6 returns.
             std::vector<RyxField> main = Doc6({"Model"}, {Doc6Model("A")}, {Doc6Connect("OO", "Model::A", "Model::Scene")});
             main.push_back(RyxField("SceneGenericPersistence", {}, true, {sceneInfo}));
             return main;
         }(), "From the section"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second character of the case's name selects the version: "v5 ..." is written as 5800
        // and any other as 6000. A new case has to follow that naming.
        ryxtest::WriteRyx(Path("in.ryx"), false, c.name[1] == '5' ? 5800 : 6000,
                          [&](YRyx& file) { ryxtest::WriteDocument(file, c.main); });
        // Each case reads into a new scene, so scene information from one case cannot show up in
        // the next.
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("in.ryx"), ""));
        EXPECT_NE(read->GetRootNode()->FindChild("A"), nullptr);
        const YRyxSceneInfo* info = read->GetSceneInfo();
        EXPECT_EQ(info != nullptr, c.title != nullptr);
        // The expectation above does not stop the test, so null has to be ruled out again before
        // the title is read.
        if (info != nullptr && c.title != nullptr)
        {
            EXPECT_STREQ(info->mTitle, c.title);
        }
        manager->DestroyYRyxScene(read, true);
    }
}

// The node lists by kind: the transform names always, the other channels when keyed in a take
// other than "Default", user properties always.
TEST_F(RyxDocument5Test, AnimatedPropertyListsOfNodes)
{
    YRyxNode* root = scene->GetRootNode();
    // Makes a node carrying the given attribute and puts it under the root. Since it returns the
    // node, a failed AddChild is only recorded and does not end the test.
    auto attach = [&](const char* name, YRyxNodeAttribute* attribute)
    {
        YRyxNode* node = manager->CreateYRyxNode(name);
        node->SetNodeAttribute(attribute);
        EXPECT_TRUE(root->AddChild(node));
        return node;
    };
    YRyxNode* plain = AddNode(*manager, root, "Plain");
    // This property gets no keys in any take, yet it must be listed, and without its type suffix:
    // "bend (Real)" appears as "bend".
    AddUserProperty(*manager, plain, "bend (Real)", "Real", "Bend");
    YRyxNode* shown = AddNode(*manager, root, "Shown");
    YRyxNode* lamp = attach("Lamp", manager->CreateYRyxLight());
    YRyxNode* lens = attach("Lens", manager->CreateYRyxCamera());
    YRyxNode* switcher = attach("Switch", manager->CreateYRyxCameraSwitcher());
    YRyxMarker* optical = manager->CreateYRyxMarker();
    optical->SetType(YRyxMarker::eOpticalMarker);
    YRyxNode* dot = attach("Dot", optical);
    YRyxMarker* effector = manager->CreateYRyxMarker();
    effector->SetType(YRyxMarker::eIKEffector);
    YRyxNode* hand = attach("Hand", effector);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    // The curve getter is a plain function pointer, so the lambdas passed to it must not capture
    // anything. Each call sets two keys with different values, 1 at time 0 and 0.5 at time 1.
    auto key = [](YRyxTakeNodeContainer& object, const char* take, YFCurve* (*curve)(YRyxTakeNode&))
    { SetTakeKeys(object, take, curve, {{0.0, 1.f}, {1.0, 0.5f}}); };
    key(*shown, "Walk", [](YRyxTakeNode& t) { return t.GetVisibility(); });
    // One keyed component is enough to list the whole colour. The intensity, keyed only in
    // "Default" on the next line, must stay out of the lamp's lists.
    key(*lamp, "Walk", [](YRyxTakeNode& t) { return t.GetColorB(); });
    key(*lamp, "Default", [](YRyxTakeNode& t) { return t.GetLightIntensity(); });
    key(*lens, "Walk", [](YRyxTakeNode& t) { return t.GetCameraRoll(); });
    // The field of view is the counterexample for cameras: it has keys, but only in "Default", so
    // the expected lists name the roll and the background colour and not this.
    key(*lens, "Default", [](YRyxTakeNode& t) { return t.GetCameraFieldOfView(); });
    key(*lens, "Walk", [](YRyxTakeNode& t) { return t.GetBackgroundColorR(); });
    key(*switcher, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve(nullptr, nullptr, "Camera Index"); });
    key(*dot, "Walk", [](YRyxTakeNode& t) { return t.GetOcclusion(); });
    key(*hand, "Walk", [](YRyxTakeNode& t) { return t.GetIKReachRotation(); });
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("lists.ryx"), ""));
    const ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("lists.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    // The two lines name the same channels differently: "AnimatedProperty" uses names such as
    // "mRotationProperty" and "Animated" the property's own name, "Lcl Rotation". User properties
    // and the marker channels below read the same in both.
    const std::string transform = "\"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\"";
    const std::string lcl = "\"Lcl Translation\", \"Lcl Rotation\", \"Lcl Scaling\"";
    // For each model, the expected "AnimatedProperty" line and then the "Animated" line. Whole
    // lines are compared, so an extra channel or a different order fails just as a missing one
    // does.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Plain", {transform + ", \"bend\"", lcl + ", \"bend\""}},
        {"Shown", {transform + ", \"mVisibilityProperty\"", lcl + ", \"Visibility\""}},
        {"Lamp", {transform + ", \"mLightColor\"", lcl + ", \"Color\""}},
        {"Lens", {transform + ", \"mRollProperty\", \"mBackColorProperty\"", lcl + ", \"Roll\", \"BackgroundColor\""}},
        {"Switch", {transform + ", \"mCameraIndexProperty\"", lcl + ", \"Camera Index\""}},
        {"Dot", {transform + ", \"Occlusion\"", lcl + ", \"Occlusion\""}},
        {"Hand", {transform + ", \"IK Reach Rotation\"", lcl + ", \"IK Reach Rotation\""}},
    };
    for (const auto& [model, lists] : expected)
        EXPECT_EQ(Lists(text, model), lists) << model;
    // The version 6 writer writes no such lists.
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, Path("lists6.ryx"), ""));
    EXPECT_EQ(ryxtest::Find(ryxtest::ReadBytes(Path("lists6.ryx")), "AnimatedProperty"), std::string::npos);
}

// Textures and materials list their animated channels by their notes; a material's shininess is
// stored x100 in a version 5 file and the scene's keys are unchanged after the write.
TEST_F(RyxDocument5Test, TextureAndMaterialListsAndShininess)
{
    YRyxTexture* texture = manager->CreateYRyxTexture("tex");
    YRyxMaterial* material = manager->CreateYRyxMaterial("mat");
    // Has no keys at all, so its note must be empty even though another material of the scene is
    // animated.
    YRyxMaterial* still = manager->CreateYRyxMaterial("still");
    ASSERT_TRUE(scene->GetEntity()->AddTexture(texture));
    ASSERT_TRUE(scene->GetEntity()->AddMaterial(material));
    ASSERT_TRUE(scene->GetEntity()->AddMaterial(still));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    // Only the Z component is keyed, and the list must still name "Rotation" as a whole.
    SetTakeKeys(*texture, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve("Rotation", "Z", nullptr); },
                {{0.0, 1.f}});
    SetTakeKeys(*texture, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve(nullptr, nullptr, "Alpha"); }, {{0.0, 1.f}});
    SetTakeKeys(*material, "Walk", [](YRyxTakeNode& t) { return t.GetMaterialShininess(); }, {{0.0, 0.5f}, {1.0, 0.3f}});
    SetTakeKeys(*material, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve("Ambient", "X", nullptr); }, {{0.0, 1.f}});

    Notes5Writer writer(*manager, *exporter);
    // This call also gathers the notes, so it has to come before the queries that follow.
    const std::string lists = writer.WriteLists(Path("notes.ryx"), *scene, *texture, *material);
    // One flag for each animated channel: the texture's two give 2 + 8 = 10, and the material's
    // Ambient (1) and Shininess (64) give 65.
    EXPECT_EQ(writer.GetAnimatedTextureChannels(*texture), 2 | 8);
    EXPECT_EQ(writer.GetAnimatedMaterialChannels(*material), 1 | 64);
    EXPECT_EQ(writer.GetAnimatedMaterialChannels(*still), 0);
    // The line break at the end of the searched text closes the list, so a further name after
    // "Alpha" would make the search fail.
    EXPECT_NE(lists.find("AnimatedProperty: \"Rotation\", \"Alpha\"\n"), std::string::npos) << lists;
    EXPECT_NE(lists.find("Animated: \"Ambient\", \"Shininess\"\n"), std::string::npos) << lists;
    writer.Clear();
    EXPECT_EQ(writer.GetAnimatedTextureChannels(*texture), 0);

    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("shine.ryx"), ""));
    const ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("shine.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    // The search goes first to the record of "mat" and from there to its channel, because "still"
    // is a material of the same scene.
    const size_t record = text.find("Material: \"Material::mat\"");
    ASSERT_NE(record, std::string::npos);
    const size_t shininess = text.find("Channel: \"Shininess\"", record);
    ASSERT_NE(shininess, std::string::npos);
    // The key of 0.5 is written as 0.5 x 100 = 50. The commas on both sides keep longer numbers
    // such as 150 or 500 from matching.
    EXPECT_NE(text.find(",50,", shininess), std::string::npos) << text.substr(shininess, 200);
    YFCurve* curve = TakeNodeNamed(*material, "Walk")->GetMaterialShininess();
    // The comparison is exact on purpose. 0.3f has no exact binary form, so multiplying the
    // scene's key by 100 and dividing it back may not return the same float; the keys must come
    // out of the export bit for bit as they went in.
    EXPECT_EQ(curve->KeyGetValue(0), 0.5f);
    EXPECT_EQ(curve->KeyGetValue(1), 0.3f);
    // The version 6 writer stores it as it is.
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, Path("shine6.ryx"), ""));
    const ryxtest::Bytes bytes6 = ryxtest::ReadBytes(Path("shine6.ryx"));
    const std::string text6(bytes6.begin(), bytes6.end());
    // If the material's record is missing, the inner search gives npos and the outer one, starting
    // there, gives npos too, so the check below catches both cases.
    const size_t shininess6 = text6.find("Channel: \"Shininess\"", text6.find("Material: \"Material::mat\""));
    ASSERT_NE(shininess6, std::string::npos);
    // Only the 200 characters from the channel's start are examined, so a 50 elsewhere in the file
    // does not matter.
    EXPECT_EQ(text6.substr(shininess6, 200).find(",50,"), std::string::npos);
}

} // namespace

namespace
{
using namespace ryxformattest;

// A material record on a mesh names its animated channels in the record's order, each by its own
// note flag (the note's flags go Ambient, Diffuse, Specular, Emissive, ...).
TEST_F(RyxDocument5Test, MaterialRecordNamesItsOwnAnimatedChannels)
{
    // Unlike the test above, nothing here calls AddMaterial on the scene's entity; the material is
    // reached through this one-triangle mesh.
    YRyxMesh* mesh = AddMeshNode(*manager, scene->GetRootNode(), "m", 3, {{0, 1, 2}});
    YRyxMaterial* material = manager->CreateYRyxMaterial("mat");
    mesh->AM(material, 0);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    // The two keyed channels have flags far apart, 1 and 64, with unkeyed channels between them. A
    // name paired with the wrong flag would therefore drop out of the list or bring in a channel
    // without keys.
    SetTakeKeys(*material, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve("Ambient", "X", nullptr); }, {{0.0, 1.f}});
    SetTakeKeys(*material, "Walk", [](YRyxTakeNode& t) { return t.GetMaterialShininess(); }, {{0.0, 0.5f}});
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("record.ryx"), ""));
    const ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("record.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    // The whole value is compared, so the line must hold exactly these two names in this order.
    EXPECT_EQ(AsciiFieldValue(text, "AnimatedProperty", "Material: \"Material::mat\""), "\"Ambient\", \"Shininess\"");
}

} // namespace
