// What every motion reader does alike: a file of one frame keeps its keys under the default
// constant-key reducer, the file's frame rate becomes the scene's time mode where a mode holds it,
// a read that cannot have memory for its keys fails with the out-of-memory error and leaves the
// scene as it was, and the take is named after the whole file name.
#include "fcurve/yfcurve.h"
#include "foundation/tests/corpusfolder.h"
#include "foundation/yryxxmatrix.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/yryxglobaltimesettings.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace motionreadtest
{
using namespace ryxmocaptest;

// The marker, tracker and table rows: a marker set with the node "A", written through the
// exporter and read back through the importer as the node named here.
struct MotionReadRow
{
    const char* file;
    int exportRow;
    int importRow;
    const char* marker;
};

const MotionReadRow kMotionReadRows[] = {
    {"take.trc", YRyxExporter::eMotionAnalysisTrc, YRyxImporter::eMotionAnalysisTrc, "A"},
    {"take.aoa", YRyxExporter::eAdaptiveOpticsAoa, YRyxImporter::eAdaptiveOpticsAoa, "Marker1"},
    {"take.mcd", YRyxExporter::eSuperfluoMcd, YRyxImporter::eSuperfluoMcd, "Marker1"},
    {"take.c3d", YRyxExporter::eViconC3d, YRyxImporter::eViconC3d, "A"},
    {"take.brd", YRyxExporter::eAscensionBrd, YRyxImporter::eAscensionBrd, "Marker0"},
    {"take.vpm", YRyxExporter::ePuppeteerVpm, YRyxImporter::ePuppeteerVpm, "A"},
    {"take.mov", YRyxExporter::eWavefrontMov, YRyxImporter::eWavefrontMov, "Marker0"},
};

// The key store refuses every page while it lives.
class MotionReadNoKeyMemory
{
public:
    MotionReadNoKeyMemory() { YFCurveRefuseKeyStoreForTests(true); }
    ~MotionReadNoKeyMemory() { YFCurveRefuseKeyStoreForTests(false); }
    MotionReadNoKeyMemory(const MotionReadNoKeyMemory&) = delete;
    MotionReadNoKeyMemory& operator=(const MotionReadNoKeyMemory&) = delete;
};

class MotionReadTest : public MocapTest
{
protected:
    // The scene written through the exporter's row: the options' frames at the rate from 0.
    bool Export(YRyxScene& scene, int row, const std::string& path, int frames, double rate)
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        bool ok = exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = ok ? exporter->GetExportOptions() : nullptr;
        if (options)
        {
            auto* motion = static_cast<YStreamOptionsMotion*>(options);
            motion->SetFrameCount(frames);
            motion->SetTimeMode(YTime::eModeGlobal, rate);
            ok = exporter->Export(scene, options);
            exporter->ReleaseExportOptions(options);
        }
        m_manager.DestroyYRyxExporter(exporter);
        return ok && options;
    }

    // Read through the importer's row, with the options it takes from the file unless given; the
    // importer's error text goes to error.
    bool Import(YRyxScene& scene, int row, const std::string& path, std::string* error = nullptr,
                YStreamOptions* options = nullptr)
    {
        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        bool ok = importer->Initialize(path.c_str());
        importer->SetFileFormat(row);
        ok = ok && importer->Import(scene, options);
        if (error) *error = importer->GetLastErrorString();
        m_manager.DestroyYRyxImporter(importer);
        return ok;
    }

    // A marker scene of the node "A" keyed in the frames at 30 frames per second, and "B" beside it
    // (a single selected node would be the root the writers measure from).
    YRyxScene* MarkerScene(const Frames& frames)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        std::swap(scene, m_scene);
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, "A", frames, YTime(), PeriodOf(30.0));
        AddMarker(set, "B", Frames(frames.size(), Point{-1, -2, -3, 0}), YTime(), PeriodOf(30.0));
        std::swap(scene, m_scene);
        return scene;
    }

    // The translation and rotation curves of the node's current take (null where there is none).
    static std::vector<YFCurve*> TransformCurves(YRyxNode* node)
    {
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        if (!take) return {};
        return {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
    }

    static YTime::ETimeMode TimeModeOf(YRyxScene& scene)
    {
        YRyxGlobalTimeSettings* settings = scene.GetGlobalTimeSettings();
        return settings ? settings->GetTimeMode() : YTime::eModeGlobal;
    }
};

// A read names its take after the whole file name: a backslash is a character of it here.
TEST_F(MotionReadTest, TheTakeIsNamedAfterTheWholeFileName)
{
    const std::string path = Path("a\\b.bvh");
    std::filesystem::copy_file(DataPath("skeleton.bvh"), path);
    YRyxScene* scene = m_manager.CreateYRyxScene();
    std::string error;
    ASSERT_TRUE(Import(*scene, YRyxImporter::eBiovisionBvh, path, &error)) << error;
    EXPECT_STREQ(scene->GetCurrentTakeName(), "a\\b");
    m_manager.DestroyYRyxScene(scene, true);
}

// One frame written by the SDK and read back with the default options and the constant-key
// reducer on: every translation curve keeps its key, with its value.
TEST_F(MotionReadTest, AFileOfOneFrameKeepsItsKeys)
{
    ASSERT_TRUE(YFCURVE_GetUseConstantKeyReducer());
    for (const MotionReadRow& row : kMotionReadRows)
    {
        YRyxScene* source = MarkerScene({{1, 2, 3, 0}});
        ASSERT_TRUE(Export(*source, row.exportRow, Path(row.file), 1, 30.0)) << row.file;
        YRyxScene* read = m_manager.CreateYRyxScene();
        std::string error;
        ASSERT_TRUE(Import(*read, row.importRow, Path(row.file), &error)) << row.file << ": " << error;
        const std::vector<YFCurve*> curves = TransformCurves(FindNode(read->GetRootNode(), row.marker));
        ASSERT_EQ(curves.size(), 6u) << row.file;
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_NE(curves[size_t(c)], nullptr) << row.file;
            ASSERT_EQ(curves[size_t(c)]->KeyGetCount(), 1) << row.file << " axis " << c;
            EXPECT_NEAR(curves[size_t(c)]->KeyGetValue(0), c + 1.0, 1e-5) << row.file << " axis " << c;
        }
    }
    // The skeleton formats: the first frame of a file written alone and read again keeps its pose.
    struct SkeletonCase
    {
        const char* source;
        int importRow;
        int exportRow;
        const char* root;
    } skeletons[] = {
        {"skeleton.bvh", YRyxImporter::eBiovisionBvh, YRyxExporter::eBiovisionBvh, "Hips"},
        {"walk.htr", YRyxImporter::eMotionAnalysisHtr, YRyxExporter::eMotionAnalysisHtr, "Hips"},
    };
    for (const SkeletonCase& c : skeletons)
    {
        YRyxScene* first = m_manager.CreateYRyxScene();
        std::string error;
        ASSERT_TRUE(Import(*first, c.importRow, DataPath(c.source), &error)) << c.source << ": " << error;
        YRyxNode* root = FindNode(first->GetRootNode(), c.root);
        ASSERT_NE(root, nullptr) << c.source;
        root->SetSelected(true);
        const std::string path = Path(std::string("one_") + c.source);
        ASSERT_TRUE(Export(*first, c.exportRow, path, 1, 30.0)) << c.source;
        YRyxScene* second = m_manager.CreateYRyxScene();
        ASSERT_TRUE(Import(*second, c.importRow, path, &error)) << c.source << ": " << error;
        int keyed = 0;
        for (YRyxNode* node : NodesBelow(first->GetRootNode()))
        {
            const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
            const std::vector<YFCurve*> before = TransformCurves(node);
            const std::vector<YFCurve*> after = TransformCurves(FindNode(second->GetRootNode(), name));
            if (before.empty() || after.empty()) continue;
            for (size_t k = 0; k < 6; ++k)
            {
                if (!after[k] || after[k]->KeyGetCount() == 0) continue;
                ++keyed;
                EXPECT_EQ(after[k]->KeyGetCount(), 1) << c.source << " " << name << " curve " << k;
            }
            // The pose of the frame as the keys give it: every bone turned as it was (an HTR read
            // keys rotations against the rest pose the file gives, which another writer may place
            // elsewhere).
            const YRyxXMatrix a = node->GetGlobalFromCurrentTake(YTime());
            const YRyxXMatrix b = FindNode(second->GetRootNode(), name)->GetGlobalFromCurrentTake(YTime());
            const double* da = a;
            const double* db = b;
            for (int e = 0; e < 11; ++e)
                EXPECT_NEAR(da[e], db[e], 1e-3 * (1.0 + std::fabs(da[e]))) << c.source << " " << name << " " << e;
        }
        EXPECT_GE(keyed, 6) << c.source << ": the root's six channels at least";
    }
}

// The file's rate becomes the scene's time mode where a mode holds it; a rate no mode holds leaves
// the scene's mode (30 frames per second in a new scene) and keeps the file's timing in the keys.
TEST_F(MotionReadTest, TheFilesRateBecomesTheScenesTimeMode)
{
    const std::string bvhHead = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition "
                                "Zposition Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 3 0\n}\n}\nMOTION\n";
    const std::string htr = "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 1\nNumFrames 2\n"
                            "DataFrameRate 120\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\n"
                            "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n[SegmentNames&Hierarchy]\n"
                            "Hips\tGLOBAL\n[BasePosition]\nHips\t0\t0\t0\t0\t0\t0\t100\n[Hips]\n"
                            "1\t0\t0\t0\t0\t0\t0\t1\n2\t1\t0\t0\t0\t0\t0\t1\n[EndOfFile]\n";
    const std::string vpmBlock = "Segment:\tA\nFrames:\t2\nFrame Time:\t0.0416667\n"
                                 "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                                 "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n"
                                 "1\t2\t3\t0\t0\t0\t100\t100\t100\n2\t2\t3\t0\t0\t0\t100\t100\t100\n";
    struct Case
    {
        const char* file;
        std::string text;
        int row;
        YTime::ETimeMode mode;
    } cases[] = {
        {"fast.bvh", bvhHead + "Frames: 2\nFrame Time: 0.00833333\n0 0 0 0 0 0\n1 0 0 0 0 0\n",
         YRyxImporter::eBiovisionBvh, YTime::eMode120},
        {"odd.bvh", bvhHead + "Frames: 2\nFrame Time: 0.027\n0 0 0 0 0 0\n1 0 0 0 0 0\n", YRyxImporter::eBiovisionBvh,
         YTime::eMode30},
        {"fast.htr", htr, YRyxImporter::eMotionAnalysisHtr, YTime::eMode120},
        {"film.vpm", vpmBlock, YRyxImporter::ePuppeteerVpm, YTime::eMode24},
        {"sixty.aoa", "frames = 2 markers = 1 Hz = 60\n1 2 3\n4 5 6\n", YRyxImporter::eAdaptiveOpticsAoa,
         YTime::eMode60},
        {"hundred.brd", "0 1 P 0 0 0 Q 0 0 0 1 0 0\n1 1 P 1 0 0 Q 0 0 0 1 0 10000\n", YRyxImporter::eAscensionBrd,
         YTime::eMode100},
        {"fifty.mov", "0 1 2 3 0 0 0 1 1 1\n0.02 1 2 3 0 0 0 1 1 1\n0.04 1 2 3 0 0 0 1 1 1\n",
         YRyxImporter::eWavefrontMov, YTime::eMode50},
    };
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        ASSERT_EQ(TimeModeOf(*scene), YTime::eMode30);
        std::string error;
        ASSERT_TRUE(Import(*scene, c.row, Put(c.file, c.text), &error)) << c.file << ": " << error;
        EXPECT_EQ(TimeModeOf(*scene), c.mode) << c.file;
    }
    // A 120 Hz C3D written by the SDK.
    YRyxScene* source = MarkerScene({{1, 2, 3, 0}, {4, 5, 6, 0}});
    ASSERT_TRUE(Export(*source, YRyxExporter::eViconC3d, Path("fast.c3d"), 2, 120.0));
    YRyxScene* c3d = m_manager.CreateYRyxScene();
    ASSERT_TRUE(Import(*c3d, YRyxImporter::eViconC3d, Path("fast.c3d")));
    EXPECT_EQ(TimeModeOf(*c3d), YTime::eMode120);
    // A public file at 120 frames per second.
    if (const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "bvh"); !corpus.empty())
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        ASSERT_TRUE(Import(*scene, YRyxImporter::eBiovisionBvh, corpus + "/131_01.bvh"));
        EXPECT_EQ(TimeModeOf(*scene), YTime::eMode120);
        CorpusFilesRead(corpus, 1);
    }
}

// With no memory for keys every reader fails with the out-of-memory error naming the file, and
// the scene keeps what it had; with memory the same files read.
TEST_F(MotionReadTest, AReadWithoutMemoryForItsKeysFailsAndLeavesTheScene)
{
    for (const MotionReadRow& row : kMotionReadRows)
    {
        YRyxScene* source = MarkerScene({{1, 2, 3, 0}, {4, 5, 6, 0}});
        ASSERT_TRUE(Export(*source, row.exportRow, Path(row.file), 2, 30.0)) << row.file;
    }
    struct Case
    {
        std::string path;
        int row;
    };
    std::vector<Case> cases = {{DataPath("skeleton.bvh"), YRyxImporter::eBiovisionBvh},
                               {DataPath("walk.htr"), YRyxImporter::eMotionAnalysisHtr},
                               {DataPath("markers.trc"), YRyxImporter::eMotionAnalysisTrc},
                               {DataPath("sensors.brd"), YRyxImporter::eAscensionBrd}};
    for (const MotionReadRow& row : kMotionReadRows)
        cases.push_back({Path(row.file), row.importRow});
    for (const Case& c : cases)
    {
        // A scene with a node of its own already.
        YRyxScene* scene = MarkerScene({{7, 8, 9, 0}});
        const int before = scene->GetRootNode()->GetChildCount();
        const int nodes = m_manager.GetYRyxNodeCount();
        std::string error;
        {
            MotionReadNoKeyMemory refused;
            EXPECT_FALSE(Import(*scene, c.row, c.path, &error)) << c.path;
        }
        EXPECT_EQ(error.rfind(c.path + ": Not enough memory to read the file", 0), 0u) << error;
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), before) << c.path;
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes) << c.path << ": nothing of the read is left";
        EXPECT_TRUE(Import(*scene, c.row, c.path, &error)) << c.path << ": " << error;
        EXPECT_GT(scene->GetRootNode()->GetChildCount(), before) << c.path;
    }
}

// The HTR writer keys a converted copy of the skeleton: without memory for those keys the export
// fails with the out-of-memory error, and the program goes on to write the file when there is.
TEST_F(MotionReadTest, AnHtrWriteWithoutMemoryForItsKeysFails)
{
    ASSERT_TRUE(Import(*m_scene, YRyxImporter::eMotionAnalysisHtr, DataPath("walk.htr")));
    FindNode(m_scene->GetRootNode(), "Hips")->SetSelected(true);
    const std::string path = Path("walk.htr");
    bool written = true;
    std::string error;
    {
        MotionReadNoKeyMemory refused;
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(path.c_str()));
        exporter->SetFileFormat(YRyxExporter::eMotionAnalysisHtr);
        YStreamOptions* options = exporter->GetExportOptions();
        ASSERT_NE(options, nullptr);
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(3);
        written = exporter->Export(*m_scene, options);
        error = exporter->GetLastErrorString();
        exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error.rfind(path + ": Not enough memory to write the file", 0), 0u) << error;
    EXPECT_TRUE(Export(*m_scene, YRyxExporter::eMotionAnalysisHtr, path, 3, 30.0));
}

} // namespace motionreadtest
