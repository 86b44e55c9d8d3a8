// Every motion row of the importer: a file that holds nothing of its format is refused naming the
// file, and a refused read, of such a file or of a damaged one, leaves the caller's scene as it was.
#include "fcurve/yfcurve.h"
#include "io/tests/yryximportstate.h"
#include "scene/yryxtakenode.h"
#include "io/yryximporter.h"
#include "mocap/tests/yryxmocaptest.h"
#include "mocap/yryxwritervicon.h"

#include <string>
#include <vector>

namespace mocapimportertest
{
using namespace ryxmocaptest;

class MocapImporterRows : public MocapTest
{
protected:
    // The AMC row reads with the skeleton of walk.asf in its options.
    importstate::ImportResult Import(int row, const std::string& path)
    {
        return importstate::ImportIntoContent(m_manager, row, path,
                                              row == YRyxImporter::eAcclaimAmc ? SkeletonOptions() : nullptr);
    }

    // Motion options that hold the skeleton of walk.asf, for the AMC row.
    YStreamOptionsMotion* SkeletonOptions()
    {
        if (!m_skeleton)
        {
            m_skeleton = YStreamOptionsMotionCreate();
            YRyxScene* scratch = m_manager.CreateYRyxScene();
            YRyxImporter* importer = m_manager.CreateYRyxImporter();
            importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
            EXPECT_TRUE(importer->Initialize(DataPath("walk.asf").c_str()) && importer->Import(*scratch, m_skeleton));
            m_manager.DestroyYRyxImporter(importer);
            m_manager.DestroyYRyxScene(scratch, true);
        }
        return m_skeleton;
    }

    void TearDown() override
    {
        if (m_skeleton) m_skeleton->Destroy(0);
        MocapTest::TearDown();
    }

    // A file less its last bytes, as a damaged copy in the folder.
    std::string Cut(const std::string& source, const std::string& name, size_t dropped)
    {
        const std::string bytes = ReadFile(source);
        return Put(name, bytes.substr(0, bytes.size() > dropped ? bytes.size() - dropped : 0));
    }

    // A C3D file of two markers and three frames, written here.
    std::string C3dFile()
    {
        YRyxNode* set = AddMarkerSet();
        const Frames frames = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
        AddMarker(set, "A", frames, YTime(), PeriodOf(30.0));
        AddMarker(set, "B", frames, YTime(), PeriodOf(30.0));
        YRyxWriterVicon writer(m_manager);
        EXPECT_TRUE(WriteFrom(writer, Path("markers.c3d"), 3, YTime(), 30.0));
        m_manager.DestroyYRyxNode(set, true);
        return Path("markers.c3d");
    }

    YStreamOptionsMotion* m_skeleton = nullptr;
};

const int kMocapImporterRows[] = {
    YRyxImporter::eBiovisionBvh, YRyxImporter::eMotionAnalysisHtr, YRyxImporter::eMotionAnalysisTrc,
    YRyxImporter::eAcclaimAsf,   YRyxImporter::eAcclaimAmc,        YRyxImporter::eViconC3d,
    YRyxImporter::eAdaptiveOpticsAoa, YRyxImporter::eSuperfluoMcd, YRyxImporter::ePuppeteerVpm,
    YRyxImporter::eWavefrontMov, YRyxImporter::eAscensionBrd};

// An empty file, a folder, an image and a letter, read as each motion format: refused, with the file
// named, the scene untouched.
TEST_F(MocapImporterRows, NothingOfTheFormatIsRefused)
{
    const std::vector<std::string> files = importstate::WriteNothingOfAFormat(Path(""));
    for (int row : kMocapImporterRows)
        for (const std::string& path : files)
        {
            SCOPED_TRACE(YRyxImporter::GetFileFormatDescription(row));
            EXPECT_EQ(importstate::RefusalFault(Import(row, path), path), "") << path;
        }
}

// A damaged file of each motion format, read into a scene with content: refused, the scene as it
// was. The BVH and HTR files end inside their last frame, after their skeletons were made.
TEST_F(MocapImporterRows, ARefusedReadLeavesTheSceneAsItWas)
{
    const struct
    {
        int row;
        std::string path;
    } cases[] = {
        {YRyxImporter::eBiovisionBvh, Cut(DataPath("skeleton.bvh"), "cut.bvh", 10)},
        {YRyxImporter::eMotionAnalysisHtr, Cut(DataPath("walk.htr"), "cut.htr", 15)},
        {YRyxImporter::eMotionAnalysisTrc, DataPath("trc_bad_frames.trc")},
        {YRyxImporter::eAcclaimAsf, Cut(DataPath("walk.asf"), "cut.asf", 200)},
        {YRyxImporter::eAcclaimAmc, Put("bad.amc", ":FULLY-SPECIFIED\n:DEGREES\n1\nroot 1 15 2 -5 3 1\n2\nrot 1 15 2 -5 3 1\n")},
        {YRyxImporter::eViconC3d, Cut(C3dFile(), "cut.c3d", 20)},
        {YRyxImporter::eAdaptiveOpticsAoa, DataPath("aoa_bad_missing_frame.aoa")},
        {YRyxImporter::eSuperfluoMcd, Cut(DataPath("markers.mcd"), "cut.mcd", 20)},
        {YRyxImporter::ePuppeteerVpm,
         Put("cut.vpm", "Segment: A\nFrames: 2\nFrame Time: 0.5\nX Y Z A B C D E F\nI I I D D D P P P\n1 2 3 4 5 6 7 8 9\n")},
        {YRyxImporter::eWavefrontMov, Put("bad.mov", "0 1 2 3 x\n0.5 1 2 3\n")},
        {YRyxImporter::eAscensionBrd, DataPath("brd_bad_frame_span.brd")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(YRyxImporter::GetFileFormatDescription(c.row));
        EXPECT_EQ(importstate::RefusalFault(Import(c.row, c.path), c.path), "") << c.path;
    }
}

// An AMC read merges by name onto the skeleton an ASF read put in the scene: a cut one is refused
// and leaves those joints as they were (takes, user properties, default pose), a whole one poses them.
TEST_F(MocapImporterRows, ARefusedMotionLeavesTheSkeletonItMergesOntoAsItWas)
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    YRyxScene* scene = m_manager.CreateYRyxScene();
    scenestate::AddSceneContent(m_manager, *scene);
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    auto import = [&](int row, const std::string& path)
    {
        importer->SetFileFormat(row);
        return importer->Initialize(path.c_str()) && importer->Import(*scene, options);
    };
    ASSERT_TRUE(import(YRyxImporter::eAcclaimAsf, DataPath("walk.asf")));
    const std::string before = scenestate::SceneStateText(*scene);
    EXPECT_FALSE(import(YRyxImporter::eAcclaimAmc, Cut(DataPath("walk.amc"), "cut.amc", 11)));
    EXPECT_NE(std::string(importer->GetLastErrorString()).find("cut.amc"), std::string::npos)
        << importer->GetLastErrorString();
    EXPECT_EQ(scenestate::SceneStateText(*scene), before);
    EXPECT_TRUE(import(YRyxImporter::eAcclaimAmc, DataPath("walk.amc")));
    EXPECT_NE(scenestate::SceneStateText(*scene), before);
    m_manager.DestroyYRyxImporter(importer);
    m_manager.DestroyYRyxScene(scene, true);
    options->Destroy(0);
}

// A file whose header counts no frame (or no marker or segment), and one with a line shorter than
// the file's own header says, in each motion row: refused naming the file and the line (or byte),
// the scene as it was.
TEST_F(MocapImporterRows, NoFrameAndShortLinesAreRefused)
{
    const std::string bvh = "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
                            "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\n";
    const std::string trc = "PathFileType\t4\t(X/Y/Z)\tm.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
                            "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n";
    const std::string trcNames = "Frame#\tTime\tA\t\t\tB\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n\n";
    const std::string vpm = "Frame Time: 0.5\nX Y Z A B C D E F\nI I I D D D P P P\n";
    const std::string htr = ReadFile(DataPath("walk.htr"));
    auto htrWith = [&htr](const std::string& from, const std::string& to)
    {
        std::string text = htr;
        return text.replace(text.find(from), from.size(), to);
    };
    // The C3D header's last frame (its fifth word) just before its first.
    std::string c3d = ReadFile(C3dFile());
    const int firstFrame = uint8_t(c3d[6]) | uint8_t(c3d[7]) << 8;
    c3d[8] = char((firstFrame - 1) & 0xFF);
    c3d[9] = char(((firstFrame - 1) >> 8) & 0xFF);
    const struct
    {
        int row;
        std::string path;
        const char* where; // the line or byte the refusal names
    } cases[] = {
        {YRyxImporter::eBiovisionBvh, Put("zero.bvh", bvh + "Frames: 0\nFrame Time: 0.5\n"), "line 12"},
        {YRyxImporter::eBiovisionBvh, Put("short.bvh", bvh + "Frames: 2\nFrame Time: 0.5\n1 2 3\n4 5\n"), "line 15"},
        {YRyxImporter::eMotionAnalysisHtr, Put("zero.htr", htrWith("NumFrames 3", "NumFrames 0")), "line 7"},
        {YRyxImporter::eMotionAnalysisHtr, Put("none.htr", htrWith("NumSegments 3", "NumSegments 0")), "line 6"},
        {YRyxImporter::eMotionAnalysisHtr, Put("short.htr", htrWith("2\t1\t2\t3\t10\t-5\t20\t1", "2\t1\t2\t3\t10\t-5\t20")),
         "line 25"},
        {YRyxImporter::eViconC3d, Put("zero.c3d", c3d), "byte 8"},
        {YRyxImporter::eMotionAnalysisTrc, Put("zero.trc", trc + "60\t60\t0\t2\tmm\t60\t1\t0\n" + trcNames), "line 3"},
        {YRyxImporter::eMotionAnalysisTrc, Put("none.trc", trc + "60\t60\t1\t0\tmm\t60\t1\t1\nFrame#\tTime\n\n1\t0\n"),
         "line 3"},
        {YRyxImporter::eMotionAnalysisTrc,
         Put("short.trc", trc + "60\t60\t2\t2\tmm\t60\t1\t2\n" + trcNames + "1\t0\t1\t2\t3\t4\t5\t6\n2\t0.1\t1\t2\t3\t4\t5\n"),
         "line 8"},
        {YRyxImporter::eAdaptiveOpticsAoa, Put("zero.aoa", "subject s\nframes = 0 markers = 1 Hz = 60\n"), "line 2"},
        {YRyxImporter::eAdaptiveOpticsAoa, Put("none.aoa", "subject s\nframes = 1 markers = 0 Hz = 60\n\n"), "line 2"},
        {YRyxImporter::eAdaptiveOpticsAoa, DataPath("aoa_bad_short_line.aoa"), "line 3"},
        {YRyxImporter::eSuperfluoMcd, Put("zero.mcd", "subject s\nframes = 0 markers = 1 Hz = 60\n"), "line 2"},
        {YRyxImporter::ePuppeteerVpm, Put("zero.vpm", "Segment: A\nFrames: 0\n" + vpm), "line 2"},
        {YRyxImporter::ePuppeteerVpm,
         Put("short.vpm", "Segment: A\nFrames: 1\n" + vpm + "1 2 3 4 5 6 7 8 9\nSegment: B\nFrames: 1\n" + vpm + "1 2 3 4 5 6 7 8\n"),
         "line 12"},
        {YRyxImporter::eWavefrontMov, Put("short.mov", "0 1 2 3 4 5 6 7 8 9\n0.5 1 2 3 4 5 6 7 8\n"), "line 2"},
        {YRyxImporter::eAscensionBrd, Put("short.brd", "1 1 P 1 2 3 Q 0 0 0 1 0 0\n2 1 P 1 2 3 Q 0 0 0 1 0\n"), "line 2"},
        {YRyxImporter::eAcclaimAmc, Put("short.amc", ":DEGREES\n1\nroot 1 15 2 -5 3 1\n2\nroot 1 15 2 -5 3\n"), "line 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(YRyxImporter::GetFileFormatDescription(c.row));
        const importstate::ImportResult result = Import(c.row, c.path);
        EXPECT_EQ(importstate::RefusalFault(result, c.path), "") << c.path;
        EXPECT_NE(result.text.find(c.where), std::string::npos) << result.text;
    }
}

// The scene's state with the rotation keys of every node's takes.
std::string MocapMemoryState(YRyxScene& scene)
{
    std::string text = scenestate::SceneStateText(scene);
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; i < entity->GetNodeCount(); ++i)
        for (int t = 0; t < entity->GetNode(i)->GetTakeNodeCount(); ++t)
            if (YRyxTakeNode* take = entity->GetNode(i)->GetTakeNode(t))
                for (YFCurve* curve : {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
                    for (int k = 0; curve && k < curve->KeyGetCount(); ++k)
                        text += std::to_string(curve->KeyGetTime(k).Get()) + ":" + std::to_string(curve->KeyGetValue(k)) + " ";
    return text;
}

// Each row whose read applies the rotation filter, read while its keys run out of memory at every
// step of a walk through the key store: the read fails saying memory, with the file named and the
// scene as it was, or it reads what it reads with all the memory it wants; never a crash (the filter
// read keys its key sync could not add) nor keys left unfiltered.
TEST_F(MocapImporterRows, KeysRunningOutAnywhereFailTheReadForMemory)
{
    const struct
    {
        int row;
        std::string path;
    } cases[] = {
        {YRyxImporter::eBiovisionBvh, DataPath("skeleton.bvh")},
        {YRyxImporter::eMotionAnalysisHtr, DataPath("walk.htr")},
        {YRyxImporter::eAcclaimAmc, DataPath("walk.amc")},
        {YRyxImporter::eAscensionBrd, DataPath("sensors.brd")},
        {YRyxImporter::ePuppeteerVpm, Put("turn.vpm", "Segment: A\nFrames: 3\nFrame Time: 0.5\nX Y Z A B C D E F\n"
                                                      "I I I D D D P P P\n1 2 3 10 20 30 1 1 1\n1 2 3 200 -170 90 1 1 1\n"
                                                      "1 2 3 -20 350 180 1 1 1\n")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(YRyxImporter::GetFileFormatDescription(c.row));
        YStreamOptionsMotion* options = c.row == YRyxImporter::eAcclaimAmc ? SkeletonOptions() : nullptr;
        std::string whole;
        int failures = 0;
        bool read = false;
        for (int granted = -1; granted < 400 && !read; ++granted)
        {
            YRyxScene* scene = m_manager.CreateYRyxScene();
            scenestate::AddSceneContent(m_manager, *scene);
            const std::string before = scenestate::SceneStateText(*scene);
            YRyxImporter* importer = m_manager.CreateYRyxImporter();
            importer->SetFileFormat(c.row);
            YFCurveRefuseKeyStoreAfterForTests(granted);
            read = importer->Initialize(c.path.c_str()) && importer->Import(*scene, options);
            YFCurveRefuseKeyStoreAfterForTests(-1);
            // First with all the memory it wants: what every later read that succeeds must give.
            if (granted < 0)
            {
                EXPECT_TRUE(read) << importer->GetLastErrorString();
                whole = MocapMemoryState(*scene);
                read = false;
            }
            else if (read)
                EXPECT_EQ(MocapMemoryState(*scene), whole) << granted;
            else
            {
                ++failures;
                const std::string error = importer->GetLastErrorString();
                EXPECT_NE(error.find("memory"), std::string::npos) << granted << ": " << error;
                EXPECT_NE(error.find(c.path), std::string::npos) << granted << ": " << error;
                EXPECT_EQ(scenestate::SceneStateText(*scene), before) << granted;
            }
            m_manager.DestroyYRyxImporter(importer);
            m_manager.DestroyYRyxScene(scene, true);
        }
        EXPECT_TRUE(read);
        EXPECT_GT(failures, 3);
    }
}

} // namespace mocapimportertest
