// The names a motion file gives what it writes: YRyxMotionNames (a format's form, cuts between
// characters, numbers around the names kept, names reserved), and each format's rule through its
// writer and reader: the name its reader gives back, and the write's message naming every change
// by both names; the formats without marker names say so, and every motion file says that it holds
// no take name.
#include "foundation/yhelpers.h"
#include "io/yryximporter.h"
#include "mocap/tests/yryxmocaptest.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxmotionnames.h"
#include "objectmodel/yryxuserproperty.h"
#include "character/yryxpose.h"
#include "scene/yryxtakeinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using namespace ryxmocaptest;

// The names written and the message's lines of a list of names under a rule.
struct MotionNamesResolved
{
    std::vector<std::string> written;
    std::string message;
};

MotionNamesResolved MotionNamesResolve(const std::vector<std::string>& names, YRyxMotionNames::Form form, size_t longest,
                                       const std::vector<std::string>& reserved = {})
{
    YRyxMotionNames resolver("marker", "the rule", form, longest);
    for (const std::string& name : reserved)
        resolver.Reserve(name);
    for (const std::string& name : names)
        resolver.Add(name.c_str());
    resolver.Resolve();
    MotionNamesResolved out;
    for (size_t i = 0; i < names.size(); ++i)
        out.written.push_back(resolver.Get(i));
    out.message = resolver.Message().ToChars();
    return out;
}

std::string MotionNamesUnderscored(const std::string& name)
{
    const std::string form = YRyxNoControls(name, true);
    return form.empty() ? std::string("_") : form;
}

// A name the form keeps keeps it, wherever it stands; the others take their form, or the first number
// that makes it new; a cut ends between characters and leaves room for the number; a reserved name
// is no one's; every change is one line naming both names.
TEST(MotionNames, NamesKeptFirstThenFormsThenNumbers)
{
    const MotionNamesResolved pair = MotionNamesResolve({"a b", "a_b", "a\tb", "a_b1"}, &MotionNamesUnderscored, 0);
    EXPECT_EQ(pair.written, (std::vector<std::string>{"a_b2", "a_b", "a_b3", "a_b1"}));
    EXPECT_NE(pair.message.find("Marker \"a b\" is written \"a_b2\": another marker of the file is named \"a_b\""),
              std::string::npos)
        << pair.message;
    EXPECT_NE(pair.message.find("Marker \"a\\tb\" is written \"a_b3\""), std::string::npos) << pair.message;
    EXPECT_EQ(std::count(pair.message.begin(), pair.message.end(), '\n'), 2) << pair.message;

    const MotionNamesResolved twins = MotionNamesResolve({"same", "same", "same"}, nullptr, 0);
    EXPECT_EQ(twins.written, (std::vector<std::string>{"same", "same1", "same2"}));

    // "ü" is two bytes: a cut at 4 bytes keeps "ab", never half of it
    const MotionNamesResolved cut = MotionNamesResolve({"ab\xC3\xBC" "cd", "ab\xC3\xBC" "ce", ""}, &MotionNamesUnderscored, 4);
    EXPECT_EQ(cut.written, (std::vector<std::string>{"ab\xC3\xBC", "ab1", "_"}));
    EXPECT_NE(cut.message.find("Marker \"\" is written \"_\""), std::string::npos) << cut.message;

    const MotionNamesResolved reserved = MotionNamesResolve({"root", "x"}, nullptr, 0, {"root"});
    EXPECT_EQ(reserved.written, (std::vector<std::string>{"root1", "x"}));
    EXPECT_TRUE(MotionNamesResolve({"a", "b"}, &MotionNamesUnderscored, 0).message.empty());
}

// The form of a bone's name in ASF and AMC files: what the readers would take for something else.
TEST(MotionNames, AcclaimBoneNamesNoLineCanMistake)
{
    const std::pair<const char*, const char*> cases[] = {
        {"arm", "arm"},     {"a,b", "a_b"},     {"f(x)", "f_x_"},  {"a\rb", "a_b"},   {"#c", "_#c"},
        {":root", "_:root"}, {"123", "_123"},    {"-1", "_-1"},     {"+2", "_+2"},     {"1.5e3", "_1.5e3"},
        {"begin", "_begin"}, {"end", "_end"},    {"EndSite", "_EndSite"}, {"Beginner", "_Beginner"},
        {"Bend", "Bend"},   {"", "_"},          {"W\xC3\xBCrfel", "W\xC3\xBCrfel"},
    };
    for (const auto& [name, form] : cases)
        EXPECT_EQ(YRyxAsfScene::FileNameForm(name), form) << name;
}

class MotionNamesTest : public MocapTest
{
protected:
    // Two markers (or two leaf joints under a root joint "Root") of the names, keyed over three
    // frames of the take "Shot"; written through the exporter's row (a skeleton row's ASF file
    // first, for AMC) and read back through the importer's row of the same extension: the names read
    // back, in the order written, or why not; the write's message. Dress adds to the scene before it
    // is written.
    std::string Trip(int writer, bool markers, const std::vector<std::string>& names, std::vector<std::string>& back,
                     std::string& message, const std::function<void(YRyxSdkManager&, YRyxScene&)>& dress = {})
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* parent = scene->GetRootNode();
        if (markers)
        {
            parent = manager.CreateYRyxNode("Set");
            parent->SetNodeAttribute(manager.CreateYRyxOpticalReference());
            scene->GetRootNode()->AddChild(parent);
        }
        else
            parent = AddSkeletonJoint(manager, parent, "Root", true, YRyxVector4(), YRyxVector4(), "Shot");
        for (size_t i = 0; i < names.size(); ++i)
        {
            YRyxNode* node = nullptr;
            if (markers)
            {
                node = manager.CreateYRyxNode(names[i].c_str());
                YRyxMarker* marker = manager.CreateYRyxMarker();
                marker->SetType(YRyxMarker::eOpticalMarker);
                node->SetNodeAttribute(marker);
                parent->AddChild(node);
                node->CreateTakeNode("Shot");
                node->SetCurrentTakeNode("Shot");
            }
            else
                node = AddSkeletonJoint(manager, parent, names[i].c_str(), false, YRyxVector4(3.0 * double(i + 1), 5.0, 0.0),
                                        YRyxVector4(), "Shot");
            YFCurve* curve = markers ? node->GetCurrentTakeNode()->GetTranslationX() : node->GetCurrentTakeNode()->GetEulerRotationZ();
            if (!curve->KeyModifyBegin(3)) return "no room for keys";
            for (int f = 0; f < 3; ++f)
                curve->KeySet(f, Seconds(f / 30.0), float(10 * (i + 1) + f));
            curve->KeyModifyEnd(3);
        }
        scene->CreateTake("Shot");
        scene->SetCurrentTake("Shot");
        YRyxTakeInfo info;
        info.mName = "Shot";
        info.mLocalTimeSpan.Set(YTime(0), Seconds(2 / 30.0));
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        scene->SetTakeInfo(info);
        if (dress) dress(manager, *scene);

        const std::string extension = YRyxExporter::GetFileFormatExtension(writer);
        const std::string path = Path("names." + extension);
        const std::string skeleton = Path("names.asf");
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        YStreamOptions* options = nullptr;
        std::string fault;
        if (writer == YRyxExporter::eAcclaimAmc)
        {
            exporter->Initialize(skeleton.c_str());
            exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
            options = exporter->GetExportOptions();
            if (!exporter->Export(*scene, options)) fault = exporter->GetLastErrorString();
        }
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(writer);
        if (!options) options = exporter->GetExportOptions();
        if (fault.empty() && !exporter->Export(*scene, options)) fault = exporter->GetLastErrorString();
        YString said;
        exporter->GetMessage(said);
        message = said.ToChars();
        exporter->ReleaseExportOptions(options);
        manager.DestroyYRyxExporter(exporter);
        if (!fault.empty()) return "not written: " + fault;

        YRyxSdkManager reading;
        YRyxScene* read = reading.CreateYRyxScene();
        int row = -1;
        for (int r = 0; r < YRyxImporter::eFileFormatCount; ++r)
            if (extension == YRyxImporter::GetFileFormatExtension(r)) row = r;
        YRyxImporter* skeletonImporter = reading.CreateYRyxImporter();
        YStreamOptions* skeletonOptions = nullptr;
        if (writer == YRyxExporter::eAcclaimAmc)
        {
            skeletonImporter->Initialize(skeleton.c_str());
            skeletonImporter->SetFileFormat(YRyxImporter::eAcclaimAsf);
            skeletonOptions = skeletonImporter->GetImportOptions();
            if (!skeletonOptions || !skeletonImporter->Import(*read, skeletonOptions)) fault = "the skeleton does not read";
        }
        YRyxImporter* importer = reading.CreateYRyxImporter();
        importer->Initialize(path.c_str());
        importer->SetFileFormat(row);
        YStreamOptions* readOptions = importer->GetImportOptions();
        if (readOptions && skeletonOptions)
            static_cast<YStreamOptionsMotion*>(readOptions)
                ->SetASFScene(static_cast<YStreamOptionsMotion*>(skeletonOptions)->GetASFScene(), false);
        if (fault.empty() && (!readOptions || !importer->Import(*read, readOptions))) fault = importer->GetLastErrorString();
        importer->ReleaseImportOptions(readOptions);
        skeletonImporter->ReleaseImportOptions(skeletonOptions);
        reading.DestroyYRyxImporter(importer);
        reading.DestroyYRyxImporter(skeletonImporter);
        if (!fault.empty()) return "not read: " + fault;
        // the markers (or the joints below the root) in the order read, each named without its prefix
        back.clear();
        for (YRyxNode* node : NodesBelow(read->GetRootNode()))
        {
            YRyxNodeAttribute* attribute = node->GetNodeAttribute();
            const auto type = attribute ? attribute->GetAttributeType() : YRyxNodeAttribute::eNull;
            const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
            if (markers ? type == YRyxNodeAttribute::eMarker
                        : type == YRyxNodeAttribute::eSkeleton && node->GetParent() != read->GetRootNode() &&
                              !name.ends_with("_End") && name != "root" && name != "Root")
                back.push_back(name);
        }
        return "";
    }
};

// Each format's rule through its writer and reader: the names come back as the rule writes them,
// and every name written otherwise is named in the message with the name written.
TEST_F(MotionNamesTest, EachFormatWritesNamesItsReaderGivesBackAndSaysEveryChange)
{
    const std::string longName = std::string(300, 'n');
    struct Case
    {
        int writer;
        bool markers;
        std::vector<std::string> names;
        std::vector<std::string> back;
    };
    const Case cases[] = {
        {YRyxExporter::eMotionAnalysisTrc, true, {"a b", "a_b"}, {"a_b1", "a_b"}},
        {YRyxExporter::eMotionAnalysisTrc, true, {"Subject1:LFHD", "Subject2:LFHD"}, {"Subject1:LFHD", "Subject2:LFHD"}},
        {YRyxExporter::eMotionAnalysisTrc, true, {"xUnnamedy", "a\nb"}, {"xunnamedy", "a_b"}},
        {YRyxExporter::eMotionAnalysisTrc, true, {longName + "1", longName + "2"}, {longName + "1", longName + "2"}},
        {YRyxExporter::eViconC3d, true, {"ns1:b", "ns2:b"}, {"ns1_b", "ns2_b"}},
        {YRyxExporter::eViconC3d, true, {" ab ", longName}, {" ab", std::string(127, 'n')}},
        {YRyxExporter::ePuppeteerVpm, true, {"a b", "a c"}, {"a_b", "a_c"}},
        {YRyxExporter::ePuppeteerVpm, true, {"Segment:", longName}, {"Segment:", longName}},
        {YRyxExporter::eBiovisionBvh, false, {longName + "1", longName + "2"}, {longName + "1", longName + "2"}},
        {YRyxExporter::eMotionAnalysisHtr, false, {"[Header]", "#c"}, {"_[Header]", "_#c"}},
        {YRyxExporter::eMotionAnalysisHtr, false, {"GLOBAL", longName}, {"_GLOBAL", std::string(255, 'n')}},
        {YRyxExporter::eAcclaimAsf, false, {"a,b", ":name"}, {"a_b", "_:name"}},
        {YRyxExporter::eAcclaimAsf, false, {"begin", longName}, {"_begin", std::string(255, 'n')}},
        {YRyxExporter::eAcclaimAmc, false, {"123", "#c"}, {"_123", "_#c"}},
    };
    for (const Case& c : cases)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(c.writer);
        std::vector<std::string> back;
        std::string message;
        const std::string fault = Trip(c.writer, c.markers, c.names, back, message);
        ASSERT_EQ(fault, "") << row << ": " << YQuotedName(c.names[0].c_str());
        // (a skeleton's bones may come back in another order)
        std::vector<std::string> sortedBack = back, sortedExpected = c.back;
        std::sort(sortedBack.begin(), sortedBack.end());
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(sortedBack, sortedExpected) << row << ": " << YQuotedName(c.names[0].c_str());
        for (size_t i = 0; i < c.names.size() && i < c.back.size(); ++i)
            if (c.names[i] != c.back[i])
            {
                const size_t at = message.find(YQuotedName(c.names[i].c_str()) + " is written " + YQuotedName(c.back[i].c_str()));
                ASSERT_NE(at, std::string::npos) << row << ": " << message;
                // the line says it is the name that changed
                EXPECT_NE(message.substr(at, message.find('\n', at) - at).find(" name"), std::string::npos) << row << ": " << message;
            }
        // (an ASF file holds no motion, and no take)
        EXPECT_EQ(message.find("hold no take name: take \"Shot\" comes back named after the file") != std::string::npos,
                  c.writer != YRyxExporter::eAcclaimAsf)
            << row << ": " << message;
    }
}

// A name the BVH, HTR and ASF readers would end at a blank, tab or line end is refused, naming it.
TEST_F(MotionNamesTest, SkeletonNamesTheReaderWouldSplitAreRefused)
{
    for (int writer : {int(YRyxExporter::eBiovisionBvh), int(YRyxExporter::eMotionAnalysisHtr), int(YRyxExporter::eAcclaimAsf)})
        for (const char* name : {"a b", "a\tb", "a\rb", "a\nb"})
        {
            std::vector<std::string> back;
            std::string message;
            const std::string fault = Trip(writer, false, {name, "plain"}, back, message);
            EXPECT_NE(fault.find(YQuotedName(name)), std::string::npos) << YRyxExporter::GetFileFormatDescription(writer) << ": " << fault;
            EXPECT_TRUE(!std::filesystem::exists(Path(std::string("names.") + YRyxExporter::GetFileFormatExtension(writer))));
        }
}

// The files that hold no marker names say so, naming the markers and what they come back as.
TEST_F(MotionNamesTest, FilesWithoutMarkerNamesSaySo)
{
    for (int writer : {int(YRyxExporter::eAdaptiveOpticsAoa), int(YRyxExporter::eSuperfluoMcd), int(YRyxExporter::eWavefrontMov),
                       int(YRyxExporter::eAscensionBrd)})
    {
        std::vector<std::string> back;
        std::string message;
        ASSERT_EQ(Trip(writer, true, {"Left Heel", "RHEE"}, back, message), "") << YRyxExporter::GetFileFormatDescription(writer);
        const std::string extension = YRyxExporter::GetFileFormatExtension(writer);
        std::string upper = extension;
        for (char& c : upper)
            c = YAsciiToUpper(c);
        EXPECT_NE(message.find(upper + " files hold no marker names: the markers \"Left Heel\", \"RHEE\" come back named by "
                                       "their place"),
                  std::string::npos)
            << message;
        EXPECT_EQ(back.size(), 2u);
    }
}

// What a motion or marker file has no place for is named by the write: the scene's poses, each
// node's user properties, and for a marker file its marker sets (an empty one too) and each marker
// that comes back under another parent (one below another marker) or without its rotate order.
TEST_F(MotionNamesTest, EachFormatNamesWhatItHasNoPlaceFor)
{
    for (int writer : {int(YRyxExporter::eMotionAnalysisTrc), int(YRyxExporter::eViconC3d), int(YRyxExporter::eAdaptiveOpticsAoa),
                       int(YRyxExporter::eSuperfluoMcd), int(YRyxExporter::ePuppeteerVpm), int(YRyxExporter::eWavefrontMov),
                       int(YRyxExporter::eAscensionBrd), int(YRyxExporter::eBiovisionBvh), int(YRyxExporter::eMotionAnalysisHtr),
                       int(YRyxExporter::eAcclaimAsf), int(YRyxExporter::eAcclaimAmc)})
    {
        const bool markers = writer != YRyxExporter::eBiovisionBvh && writer != YRyxExporter::eMotionAnalysisHtr &&
                             writer != YRyxExporter::eAcclaimAsf && writer != YRyxExporter::eAcclaimAmc;
        const auto dress = [markers](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxNode* first = scene.GetRootNode()->FindChild("First");
            YRyxUserProperty* property = manager.CreateYRyxUserProperty("Own", YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::eReal), "");
            property->ModifyFlag(YRyxUserProperty::eUser, true);
            first->AddProperty(property);
            YRyxPose* pose = manager.CreateYRyxPose("Bind", true);
            pose->Add("First", YRyxMatrix());
            scene.AddPose(pose);
            if (!markers) return;
            YRyxNode* empty = manager.CreateYRyxNode("Empty");
            empty->SetNodeAttribute(manager.CreateYRyxOpticalReference());
            scene.GetRootNode()->AddChild(empty);
            YRyxNode* second = scene.GetRootNode()->FindChild("Second");
            second->SetRotationOrder(YRyxNode::eSourceSet, eEulerZYX);
            first->AddChild(second);
        };
        std::vector<std::string> back;
        std::string message;
        const std::string row = YRyxExporter::GetFileFormatDescription(writer);
        ASSERT_EQ(Trip(writer, markers, {"First", "Second"}, back, message, dress), "") << row;
        std::string format = YRyxExporter::GetFileFormatExtension(writer);
        for (char& c : format)
            c = YAsciiToUpper(c);
        std::vector<std::string> lines = {" files hold none of the scene's poses: \"Bind\" do not come back.",
                                          " files hold no user properties: those of \"First\" do not come back."};
        if (markers)
        {
            lines.push_back(" files hold no marker set: these come back as the one marker set the read makes, under no "
                            "parent, placed at the origin, unturned and unscaled, without their pivots, rotate order or "
                            "properties, or not at all: \"Set\", \"Empty\".");
            lines.push_back(" files hold no rotate order: these markers come back with the default one: \"Second\".");
            lines.push_back(" files hold no parents: these markers come back under the marker set the read makes: "
                            "\"First\", \"Second\".");
        }
        for (const std::string& line : lines)
            EXPECT_NE(message.find(format + line), std::string::npos) << row << ": " << message;
    }
}

} // namespace
