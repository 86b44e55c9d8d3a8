// Motion files imported and exported back through the importer and the exporter with the writers'
// default options and nothing selected, as a user does it: the frames come from the scene's current
// take, the skeleton or the markers from the scene, and what is read again is what was imported.
#include "foundation/tests/corpusfolder.h"
#include "geometry/yryxmesh.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace exportdefaultstest
{
using namespace ryxmocaptest;

class ExportDefaultsTest : public MocapTest
{
protected:
    // A scene of its own, the file imported into it with the reader's default options.
    YRyxScene* Import(const std::string& path, int row)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        importer->Initialize(path.c_str());
        importer->SetFileFormat(row);
        const bool ok = importer->Import(*scene);
        EXPECT_TRUE(ok) << path << ": " << importer->GetLastErrorString();
        m_manager.DestroyYRyxImporter(importer);
        return scene;
    }

    // Exported with the writer's default options, untouched; the options are given to the caller
    // when asked for (the ASF export leaves its skeleton in them for the AMC export).
    bool Export(YRyxScene& scene, const std::string& path, int row, YStreamOptions** keep = nullptr,
                YStreamOptions* given = nullptr)
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = given ? given : exporter->GetExportOptions();
        const bool ok = exporter->Export(scene, options);
        EXPECT_TRUE(ok) << path << ": " << exporter->GetLastErrorString();
        if (keep)
            *keep = options;
        else if (!given)
            options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);
        return ok;
    }

    // Frames of the scene's current take at the rate.
    static int FrameCount(YRyxScene& scene, double rate)
    {
        const YRyxTakeInfo* take = scene.GetTakeInfo(YString(scene.GetCurrentTakeName()));
        if (!take) return 0;
        const YTime span = take->mLocalTimeSpan.GetStop() - take->mLocalTimeSpan.GetStart();
        return int(double(span.Get()) / double(PeriodOf(rate).Get()) + 0.5) + 1;
    }

    static YTime TakeStart(YRyxScene& scene)
    {
        const YRyxTakeInfo* take = scene.GetTakeInfo(YString(scene.GetCurrentTakeName()));
        return take ? take->mLocalTimeSpan.GetStart() : YTime(-1);
    }

    static YRyxNode* FindByName(YRyxNode* node, const std::string& name)
    {
        std::vector<YRyxNode*> stack{node};
        while (!stack.empty())
        {
            YRyxNode* at = stack.back();
            stack.pop_back();
            if (name == at->GetNameWithoutNameSpacePrefix().ToChars()) return at;
            for (int i = 0; i < at->GetChildCount(); ++i)
                stack.push_back(at->GetChild(i));
        }
        return nullptr;
    }

    // The names of the node's subtree, a node before its children.
    static std::vector<std::string> Names(YRyxNode* node)
    {
        std::vector<std::string> names;
        std::vector<YRyxNode*> stack{node};
        while (!stack.empty())
        {
            YRyxNode* at = stack.back();
            stack.pop_back();
            names.push_back(at->GetNameWithoutNameSpacePrefix().ToChars());
            for (int i = at->GetChildCount() - 1; i >= 0; --i)
                stack.push_back(at->GetChild(i));
        }
        return names;
    }
};

// A skeleton imported from BVH goes back to BVH with its hierarchy and motion; the second trip
// writes the same bytes.
TEST_F(ExportDefaultsTest, ASkeletonGoesBackToBvhWithTheDefaults)
{
    struct Case
    {
        std::string file;
        std::vector<std::string> compared; // none: every joint
        int frames;
    };
    std::vector<Case> cases = {
        // Leg's translation channels go only with the option "Translation", off by default.
        {DataPath("skeleton.bvh"), {"Hips", "Spine", "Hand", "Hand_End"}, 3},
    };
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "bvh");
    if (!corpus.empty()) cases.push_back({corpus + "/standard_skeleton.bvh", {}, 1});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        YRyxScene* first = Import(c.file, YRyxImporter::eBiovisionBvh);
        const std::string copy = Path("copy.bvh");
        ASSERT_TRUE(Export(*first, copy, YRyxExporter::eBiovisionBvh));
        YRyxScene* second = Import(copy, YRyxImporter::eBiovisionBvh);
        YRyxNode* top = FindByName(first->GetRootNode(), "BVH:reference");
        ASSERT_NE(top, nullptr);
        const std::vector<std::string> names = Names(top);
        EXPECT_EQ(Names(FindByName(second->GetRootNode(), "BVH:reference")), names);
        // The scene's rate: the exporter wrote the take's frames at it.
        const double rate = YTime::GetFrameRate(first->GetGlobalTimeSettings()->GetTimeMode());
        EXPECT_EQ(FrameCount(*first, rate), c.frames);
        EXPECT_EQ(FrameCount(*second, rate), c.frames);
        for (const std::string& name :
             c.compared.empty() ? std::vector<std::string>(names.begin() + 1, names.end()) : c.compared)
            ExpectSameGlobalMotion(FindByName(first->GetRootNode(), name),
                                   FindByName(second->GetRootNode(), name), TakeStart(*first), PeriodOf(rate),
                                   c.frames, 1e-4, name);
        const std::string again = Path("again.bvh");
        ASSERT_TRUE(Export(*second, again, YRyxExporter::eBiovisionBvh));
        EXPECT_EQ(ReadFile(again), ReadFile(copy));
        m_manager.DestroyYRyxScene(first, true);
        m_manager.DestroyYRyxScene(second, true);
    }
    if (!corpus.empty()) CorpusFilesRead(corpus, 1);
}

// A skeleton without animation whose take only the scene holds (as a file of a still rig reads): its
// leaf joint, of a name of its own, is a joint of the file and comes back by its name through every
// skeleton row, not as the end the reader gives its parent; and its joints come back where they
// stand, an AMC file's frames included.
TEST_F(ExportDefaultsTest, AStillLeafJointComesBackByItsName)
{
    YRyxScene* scene = m_manager.CreateYRyxScene();
    scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    YRyxNode* parent = scene->GetRootNode();
    for (const char* name : {"hip", "knee", "ankle"})
    {
        YRyxNode* joint = m_manager.CreateYRyxNode(name);
        YRyxSkeleton* skeleton = m_manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(parent == scene->GetRootNode() ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
        joint->SetNodeAttribute(skeleton);
        joint->SetDefaultT(YRyxVector4(0.0, 2.0, 0.0));
        joint->SetDefaultR(YRyxVector4(0.0, 0.0, 30.0));
        parent->AddChild(joint);
        parent = joint;
    }
    ASSERT_NE(scene->GetRootNode()->CreateTakeNode("Take 001"), nullptr);
    YRyxTakeInfo info;
    info.mName = "Take 001";
    info.mLocalTimeSpan.Set(YTime(0), PeriodOf(30.0) * 10);
    info.mReferenceTimeSpan = info.mLocalTimeSpan;
    ASSERT_TRUE(scene->SetTakeInfo(info));
    scene->SetCurrentTake("Take 001");
    for (const auto& [writer, reader] : {std::pair{YRyxExporter::eBiovisionBvh, YRyxImporter::eBiovisionBvh},
                                        std::pair{YRyxExporter::eMotionAnalysisHtr, YRyxImporter::eMotionAnalysisHtr}})
    {
        const std::string path = Path(std::string("still.") + YRyxExporter::GetFileFormatExtension(writer));
        ASSERT_TRUE(Export(*scene, path, writer)) << path;
        YRyxScene* read = Import(path, reader);
        EXPECT_NE(FindByName(read->GetRootNode(), "ankle"), nullptr) << path;
        EXPECT_EQ(FindByName(read->GetRootNode(), "knee_End"), nullptr) << path;
        m_manager.DestroyYRyxScene(read, true);
    }
    // The AMC file of the pose, read onto its ASF skeleton: each joint stands where it stood.
    YStreamOptions* options = nullptr;
    ASSERT_TRUE(Export(*scene, Path("still.asf"), YRyxExporter::eAcclaimAsf, &options));
    ASSERT_TRUE(Export(*scene, Path("still.amc"), YRyxExporter::eAcclaimAmc, nullptr, options));
    options->Destroy(0);
    YRyxScene* read = m_manager.CreateYRyxScene();
    YRyxImporter* skeleton = m_manager.CreateYRyxImporter();
    skeleton->Initialize(Path("still.asf").c_str());
    skeleton->SetFileFormat(YRyxImporter::eAcclaimAsf);
    YStreamOptions* skeletonOptions = skeleton->GetImportOptions();
    ASSERT_TRUE(skeleton->Import(*read, skeletonOptions)) << skeleton->GetLastErrorString();
    YRyxImporter* motion = m_manager.CreateYRyxImporter();
    motion->Initialize(Path("still.amc").c_str());
    motion->SetFileFormat(YRyxImporter::eAcclaimAmc);
    YStreamOptions* motionOptions = motion->GetImportOptions();
    static_cast<YStreamOptionsMotion*>(motionOptions)
        ->SetASFScene(static_cast<YStreamOptionsMotion*>(skeletonOptions)->GetASFScene(), false);
    ASSERT_TRUE(motion->Import(*read, motionOptions)) << motion->GetLastErrorString();
    const YRyxTakeInfo* take = read->GetTakeInfo(YString(read->GetCurrentTakeName()));
    ASSERT_NE(take, nullptr);
    for (const char* name : {"knee", "ankle"})
    {
        YRyxNode* written = FindByName(scene->GetRootNode(), name);
        YRyxNode* back = FindByName(read->GetRootNode(), name);
        ASSERT_NE(back, nullptr) << name;
        const double* was = written->GetGlobalFromDefaultTake();
        const double* is = back->GetGlobalFromCurrentTake(take->mLocalTimeSpan.GetStart());
        for (int c = 12; c < 15; ++c)
            EXPECT_NEAR(is[c], was[c], 0.01) << name << " [" << c << "]";
    }
    motion->ReleaseImportOptions(motionOptions);
    skeleton->ReleaseImportOptions(skeletonOptions);
    m_manager.DestroyYRyxImporter(motion);
    m_manager.DestroyYRyxImporter(skeleton);
}

// With nothing selected the scene's only skeleton is written, whatever else the scene holds; a
// selected joint beside other nodes of the scene's root writes its tree.
TEST_F(ExportDefaultsTest, TheSkeletonToWriteIsTheScenesOnlyOneOrTheSelectedRoot)
{
    YRyxScene* scene = Import(DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh);
    scene->GetRootNode()->AddChild(m_manager.CreateYRyxNode("Camera"));
    EXPECT_TRUE(Export(*scene, Path("alone.bvh"), YRyxExporter::eBiovisionBvh));
    EXPECT_NE(ReadFile(Path("alone.bvh")).find("ROOT Hips\n"), std::string::npos);

    FindByName(scene->GetRootNode(), "Spine")->SetSelected(true);
    EXPECT_TRUE(Export(*scene, Path("selected.bvh"), YRyxExporter::eBiovisionBvh));
    EXPECT_NE(ReadFile(Path("selected.bvh")).find("ROOT Spine\n"), std::string::npos);
    m_manager.DestroyYRyxScene(scene, true);
}

// Two skeletons and a mesh below the scene's root: with nothing selected each skeleton row refuses,
// naming both roots and what to select; the selected root writes its skeleton alone, also when
// only a mesh stands beside it; a selection holding both skeletons is refused again.
TEST_F(ExportDefaultsTest, TheSelectedRootOfOneOfTwoSkeletonsIsWritten)
{
    YRyxScene* scene = Import(DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh);
    YRyxNode* hips = FindByName(scene->GetRootNode(), "Hips");
    YRyxNode* other = nullptr;
    for (YRyxNode* parent = scene->GetRootNode(); const char* name : {"Other", "OtherArm"})
    {
        YRyxNode* joint = m_manager.CreateYRyxNode(name);
        YRyxSkeleton* skeleton = m_manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(other ? YRyxSkeleton::eLimbNode : YRyxSkeleton::eRoot);
        joint->SetNodeAttribute(skeleton);
        joint->SetDefaultT(YRyxVector4(1.0, 2.0, 0.0));
        parent->AddChild(joint);
        other = other ? other : joint;
        parent = joint;
    }
    YRyxNode* box = m_manager.CreateYRyxNode("Box");
    box->SetNodeAttribute(m_manager.CreateYRyxMesh());
    scene->GetRootNode()->AddChild(box);

    // Each row's file and the names its scene read back holds (the AMC file read onto its ASF).
    const auto readBack = [&](int row, const std::string& path)
    {
        std::vector<std::string> names;
        YRyxScene* read = m_manager.CreateYRyxScene();
        std::vector<std::pair<std::string, int>> files{{path, row}};
        if (row == YRyxExporter::eAcclaimAmc)
            files = {{Path("two.asf"), YRyxImporter::eAcclaimAsf}, {path, YRyxImporter::eAcclaimAmc}};
        else if (row == YRyxExporter::eBiovisionBvh)
            files[0].second = YRyxImporter::eBiovisionBvh;
        else if (row == YRyxExporter::eMotionAnalysisHtr)
            files[0].second = YRyxImporter::eMotionAnalysisHtr;
        else
            files[0].second = YRyxImporter::eAcclaimAsf;
        YStreamOptions* skeletonOptions = nullptr;
        YRyxImporter* skeleton = nullptr;
        for (const auto& [file, format] : files)
        {
            YRyxImporter* importer = m_manager.CreateYRyxImporter();
            importer->Initialize(file.c_str());
            importer->SetFileFormat(format);
            YStreamOptions* options = importer->GetImportOptions();
            if (skeletonOptions)
                static_cast<YStreamOptionsMotion*>(options)->SetASFScene(
                    static_cast<YStreamOptionsMotion*>(skeletonOptions)->GetASFScene(), false);
            EXPECT_TRUE(importer->Import(*read, options)) << file << ": " << importer->GetLastErrorString();
            if (format == YRyxImporter::eAcclaimAsf && files.size() > 1)
            {
                skeletonOptions = options;
                skeleton = importer;
                continue;
            }
            importer->ReleaseImportOptions(options);
            m_manager.DestroyYRyxImporter(importer);
        }
        if (skeleton)
        {
            skeleton->ReleaseImportOptions(skeletonOptions);
            m_manager.DestroyYRyxImporter(skeleton);
        }
        names = Names(read->GetRootNode());
        m_manager.DestroyYRyxScene(read, true);
        return names;
    };
    const auto holds = [](const std::vector<std::string>& names, const char* name)
    { return std::find(names.begin(), names.end(), name) != names.end(); };

    for (const int row : {YRyxExporter::eBiovisionBvh, YRyxExporter::eMotionAnalysisHtr, YRyxExporter::eAcclaimAsf,
                          YRyxExporter::eAcclaimAmc})
    {
        SCOPED_TRACE(row);
        const std::string path = Path(std::string("two.") + YRyxExporter::GetFileFormatExtension(row));
        // The AMC rows write with the options of an ASF write of the same selection.
        YStreamOptions* asf = nullptr;
        const auto write = [&](bool expected) -> std::string
        {
            if (row == YRyxExporter::eAcclaimAmc && expected)
            {
                EXPECT_TRUE(Export(*scene, Path("two.asf"), YRyxExporter::eAcclaimAsf, &asf));
            }
            YRyxExporter* exporter = m_manager.CreateYRyxExporter();
            exporter->Initialize(path.c_str());
            exporter->SetFileFormat(row);
            YStreamOptions* options = asf ? asf : exporter->GetExportOptions();
            EXPECT_EQ(exporter->Export(*scene, options), expected) << exporter->GetLastErrorString();
            const std::string error = exporter->GetLastErrorString();
            options->Destroy(0);
            asf = nullptr;
            m_manager.DestroyYRyxExporter(exporter);
            return error;
        };
        for (YRyxNode* node : {hips, other})
            node->SetSelected(false);
        const std::string refused = write(false);
        EXPECT_NE(refused.find("The scene holds 2 skeletons"), std::string::npos) << refused;
        EXPECT_NE(refused.find("Hips"), std::string::npos) << refused;
        EXPECT_NE(refused.find("Other"), std::string::npos) << refused;
        EXPECT_NE(refused.find("select the root of the one to write."), std::string::npos) << refused;

        other->SetSelected(true);
        write(true);
        std::vector<std::string> names = readBack(row, path);
        EXPECT_TRUE(holds(names, "OtherArm")) << testing::PrintToString(names);
        for (const char* name : {"Hips", "Spine", "Leg", "Box"})
            EXPECT_FALSE(holds(names, name)) << name;

        hips->SetSelected(true);
        EXPECT_NE(write(false).find("The selection holds 2 skeletons"), std::string::npos);

        // Beside the mesh alone.
        other->SetSelected(false);
        ASSERT_NE(scene->GetRootNode()->RemoveChild(other), nullptr);
        write(true);
        names = readBack(row, path);
        EXPECT_TRUE(holds(names, "Spine"));
        EXPECT_TRUE(holds(names, "Leg"));
        for (const char* name : {"Other", "OtherArm", "Box"})
            EXPECT_FALSE(holds(names, name)) << name;
        scene->GetRootNode()->AddChild(other);
    }
    m_manager.DestroyYRyxScene(scene, true);
}

// The other skeleton rows write the imported skeleton with every frame of its take: HTR alone, ASF
// and then AMC with the options the ASF export left its skeleton in.
TEST_F(ExportDefaultsTest, TheOtherSkeletonRowsWriteEveryFrame)
{
    YRyxScene* scene = Import(DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh);
    ASSERT_TRUE(Export(*scene, Path("copy.htr"), YRyxExporter::eMotionAnalysisHtr));
    EXPECT_NE(ReadFile(Path("copy.htr")).find("NumFrames 3\n"), std::string::npos);
    YStreamOptions* options = nullptr;
    ASSERT_TRUE(Export(*scene, Path("copy.asf"), YRyxExporter::eAcclaimAsf, &options));
    EXPECT_TRUE(Export(*scene, Path("copy.amc"), YRyxExporter::eAcclaimAmc, nullptr, options));
    options->Destroy(0);
    // AMC frames are numbered on lines of their own.
    std::istringstream amc(ReadFile(Path("copy.amc")));
    std::vector<std::string> numbers;
    for (std::string line; std::getline(amc, line);)
        if (!line.empty() &&
            std::all_of(line.begin(), line.end(), [](char ch) { return std::isdigit((unsigned char)ch); }))
            numbers.push_back(line);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    m_manager.DestroyYRyxScene(scene, true);
}

// Markers imported from TRC go out through every marker and tracker row with the defaults: all the
// markers, every frame of the take, the same positions (from the take's start, which only TRC and
// C3D files keep); TRC and C3D come back with their names and gaps too.
TEST_F(ExportDefaultsTest, MarkersGoOutThroughEveryRowWithTheDefaults)
{
    struct Case
    {
        int exportRow;
        int importRow;
        const char* file;
        bool namesAndGaps;
        double tolerance;
    } cases[] = {
        {YRyxExporter::eMotionAnalysisTrc, YRyxImporter::eMotionAnalysisTrc, "copy.trc", true, 1e-5},
        {YRyxExporter::eViconC3d, YRyxImporter::eViconC3d, "copy.c3d", true, 1e-5},
        {YRyxExporter::eAdaptiveOpticsAoa, YRyxImporter::eAdaptiveOpticsAoa, "copy.aoa", false, 1e-5},
        {YRyxExporter::eSuperfluoMcd, YRyxImporter::eSuperfluoMcd, "copy.mcd", false, 1e-5},
        {YRyxExporter::ePuppeteerVpm, YRyxImporter::ePuppeteerVpm, "copy.vpm", false, 1e-4},
        // Times and values with six digits.
        {YRyxExporter::eWavefrontMov, YRyxImporter::eWavefrontMov, "copy.mov", false, 1e-4},
        {YRyxExporter::eAscensionBrd, YRyxImporter::eAscensionBrd, "copy.brd", false, 1e-5},
    };
    YRyxScene* first = Import(DataPath("markers.trc"), YRyxImporter::eMotionAnalysisTrc);
    YRyxNode* firstSet = first->GetRootNode()->GetChild(0);
    ASSERT_NE(firstSet, nullptr);
    const double rate = 60.0;
    const int frames = FrameCount(*first, rate);
    ASSERT_EQ(frames, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Export(*first, Path(c.file), c.exportRow));
        YRyxScene* second = Import(Path(c.file), c.importRow);
        YRyxNode* secondSet =
            second->GetRootNode()->GetChildCount() == 1 ? second->GetRootNode()->GetChild(0) : nullptr;
        ASSERT_NE(secondSet, nullptr);
        ASSERT_EQ(secondSet->GetChildCount(), firstSet->GetChildCount());
        EXPECT_EQ(FrameCount(*second, rate), frames);
        if (c.namesAndGaps) { EXPECT_EQ(TakeStart(*second), TakeStart(*first)); }
        for (int i = 0; i < firstSet->GetChildCount(); ++i)
        {
            YRyxNode* a = firstSet->GetChild(i);
            YRyxNode* b = secondSet->GetChild(i);
            Frames expected = Sample(a, TakeStart(*first), PeriodOf(rate), frames);
            Frames actual = Sample(b, TakeStart(*second), PeriodOf(rate), frames);
            if (c.namesAndGaps)
            {
                EXPECT_STREQ(b->GetNameWithoutNameSpacePrefix().ToChars(),
                             a->GetNameWithoutNameSpacePrefix().ToChars());
            }
            // Where a marker is not seen its position means nothing; a format without gaps has it seen.
            for (size_t f = 0; f < expected.size(); ++f)
            {
                if (expected[f][3] > 0.5)
                    for (size_t k = 0; k < 3; ++k)
                        actual[f][k] = expected[f][k];
                if (!c.namesAndGaps) actual[f][3] = expected[f][3];
            }
            ExpectFrames(actual, expected, c.tolerance, a->GetName());
        }
        m_manager.DestroyYRyxScene(second, true);
    }
    m_manager.DestroyYRyxScene(first, true);
}

// Every motion row's export that runs into a file-size limit: refused with the file and the system's
// reason, the user's file as it was and nothing left beside it.
TEST_F(ExportDefaultsTest, AWriteCutShortNamesTheFileAndTheSystemsReason)
{
    YRyxScene* markers = Import(DataPath("markers.trc"), YRyxImporter::eMotionAnalysisTrc);
    YRyxScene* skeleton = Import(DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh);
    // The AMC row writes with the skeleton an ASF export leaves in its options.
    YStreamOptions* asf = nullptr;
    ASSERT_TRUE(Export(*skeleton, Path("skeleton.asf"), YRyxExporter::eAcclaimAsf, &asf));
    const struct
    {
        int row;
        YRyxScene* scene;
        const char* file;
    } cases[] = {
        {YRyxExporter::eMotionAnalysisTrc, markers, "user.trc"}, {YRyxExporter::eViconC3d, markers, "user.c3d"},
        {YRyxExporter::eAdaptiveOpticsAoa, markers, "user.aoa"}, {YRyxExporter::eSuperfluoMcd, markers, "user.mcd"},
        {YRyxExporter::ePuppeteerVpm, markers, "user.vpm"},      {YRyxExporter::eWavefrontMov, markers, "user.mov"},
        {YRyxExporter::eAscensionBrd, markers, "user.brd"},      {YRyxExporter::eBiovisionBvh, skeleton, "user.bvh"},
        {YRyxExporter::eMotionAnalysisHtr, skeleton, "user.htr"}, {YRyxExporter::eAcclaimAsf, skeleton, "user.asf"},
        {YRyxExporter::eAcclaimAmc, skeleton, "user.amc"},
    };
    const std::string folder = Path("out");
    std::filesystem::create_directory(folder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = folder + "/" + c.file;
        WriteFile(path, "the user's own file");
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(c.row);
        YStreamOptions* options = c.row == YRyxExporter::eAcclaimAmc ? asf : exporter->GetExportOptions();
        bool written = false;
        {
            const FileSizeLimit limit(64);
            written = exporter->Export(*c.scene, options);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eOutOfDiskSpace);
        EXPECT_EQ(std::string(exporter->GetLastErrorString()), "Cannot write file \"" + path + "\" (File too large).");
        if (options != asf) options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);
        EXPECT_EQ(ReadFile(path), "the user's own file");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{c.file});
        std::filesystem::remove(path);
    }
    asf->Destroy(0);
    m_manager.DestroyYRyxScene(markers, true);
    m_manager.DestroyYRyxScene(skeleton, true);
}

// The first progress call-out of a write destroys the node set here, once.
YRyxSdkManager* gDefaultsDestroyManager = nullptr;
YRyxNode* gDefaultsDestroyVictim = nullptr;
void DefaultsDestroyingProgress(const char*, const char*, float)
{
    YRyxNode* victim = gDefaultsDestroyVictim;
    gDefaultsDestroyVictim = nullptr;
    if (victim && gDefaultsDestroyManager) gDefaultsDestroyManager->DestroyYRyxNode(victim, true);
}

// A progress call-out that destroys a node whose values every frame holds (a marker, the marker
// set, a joint, the root) stops every motion row's export: the frames after it would lack that
// node's values or hold stale ones. The user's file stays and nothing is left beside it.
TEST_F(ExportDefaultsTest, ACallOutThatDestroysANodeBeingWrittenStopsTheExport)
{
    const std::string node = ": The export was stopped: a node being written was destroyed during the write.";
    const std::string joint =
        ": The export was stopped: a joint being written was destroyed during the write.";
    const std::string root =
        ": The export was stopped: the root node being written was destroyed during the write.";
    const struct
    {
        int row;
        bool markers;       // the markers of markers.trc, else the skeleton of skeleton.bvh
        const char* victim; // null: the marker set
        const std::string& error;
    } cases[] = {
        {YRyxExporter::eMotionAnalysisTrc, true, "HEAD", node},
        {YRyxExporter::eViconC3d, true, nullptr, node},
        {YRyxExporter::eAdaptiveOpticsAoa, true, "HEAD", node},
        {YRyxExporter::eSuperfluoMcd, true, nullptr, node},
        {YRyxExporter::ePuppeteerVpm, true, "HEAD", node},
        {YRyxExporter::ePuppeteerVpm, true, nullptr, node},
        {YRyxExporter::eWavefrontMov, true, "HEAD", node},
        {YRyxExporter::eWavefrontMov, true, nullptr, node},
        {YRyxExporter::eAscensionBrd, true, "HEAD", node},
        {YRyxExporter::eAscensionBrd, true, nullptr, node},
        {YRyxExporter::eBiovisionBvh, false, "Leg", joint},
        {YRyxExporter::eMotionAnalysisHtr, false, "Leg", node},
        {YRyxExporter::eMotionAnalysisHtr, false, "Hips", root},
        {YRyxExporter::eAcclaimAsf, false, "Leg", node},
        {YRyxExporter::eAcclaimAsf, false, "Hips", root},
        {YRyxExporter::eAcclaimAmc, false, "Leg", node},
        {YRyxExporter::eAcclaimAmc, false, "Hips", root},
    };
    const std::string folder = Path("out");
    std::filesystem::create_directory(folder);
    for (const auto& c : cases)
    {
        const std::string file = std::string("user.") + YRyxExporter::GetFileFormatExtension(c.row);
        SCOPED_TRACE(file + (c.victim ? std::string(", ") + c.victim : std::string(", the marker set")));
        YRyxScene* scene = c.markers ? Import(DataPath("markers.trc"), YRyxImporter::eMotionAnalysisTrc)
                                     : Import(DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh);
        const std::string path = folder + "/" + file;
        WriteFile(path, "the user's own file");
        // The AMC row writes with the skeleton an ASF export of the scene leaves in its options.
        YStreamOptions* asf = nullptr;
        if (c.row == YRyxExporter::eAcclaimAmc)
        {
            ASSERT_TRUE(Export(*scene, folder + "/skeleton.asf", YRyxExporter::eAcclaimAsf, &asf));
        }
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(c.row);
        YStreamOptions* options = asf ? asf : exporter->GetExportOptions();
        options->ProgressCallback = DefaultsDestroyingProgress;
        gDefaultsDestroyManager = &m_manager;
        gDefaultsDestroyVictim =
            c.victim ? FindByName(scene->GetRootNode(), c.victim) : scene->GetRootNode()->GetChild(0);
        ASSERT_NE(gDefaultsDestroyVictim, nullptr);
        EXPECT_FALSE(exporter->Export(*scene, options));
        EXPECT_EQ(gDefaultsDestroyVictim, nullptr) << "no call-out";
        EXPECT_EQ(std::string(exporter->GetLastErrorString()), path + c.error);
        gDefaultsDestroyManager = nullptr;
        options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);
        EXPECT_EQ(ReadFile(path), "the user's own file");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected =
            asf ? std::vector<std::string>{"skeleton.asf", file} : std::vector<std::string>{file};
        EXPECT_EQ(left, expected);
        std::filesystem::remove(path);
        std::filesystem::remove(folder + "/skeleton.asf");
        m_manager.DestroyYRyxScene(scene, true);
    }
}

} // namespace exportdefaultstest
