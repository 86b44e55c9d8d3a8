// AMC files: options and frames read onto a skeleton, refused files, the writer's header, and the
// round trip of a skeleton and its motion through both writers and both readers.
#include "mocap/tests/yryxacclaimtest.h"

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxtakeinfo.h"

#include <cmath>
#include <filesystem>

namespace amctest
{
using namespace ryxacclaimtest;

// Puts short AMC texts and the walk sample on disk, reads them onto a skeleton and checks keys,
// takes, errors and written bytes. Reading motion depends on an earlier ASF read, which builds the
// nodes and leaves the parsed skeleton in its options; the AMC options then borrow it, so the ASF
// options must outlive those reads. Writing follows the same order, since the AMC writer takes its
// skeleton from options that an ASF write has just used. Other tests destroy objects from progress
// callbacks or compare poses across a round trip.
const std::string kAmcSkeleton = ":root\n  axis xyz\n  order tx ty tz rx ry rz\n:bonedata\n"
                                 "  begin\n    name arm\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n"
                                 "    dof rx ry rz\n  end\n:hierarchy\n";

// The skeleton has a root with six channels and one bone, arm, with three rotations, so a full AMC
// frame for it is a root line of six numbers and an arm line of three.
class AmcTest : public AcclaimTest
{
protected:
    // The small skeleton read with the scene, its options kept.
    Options ArmSkeleton() { return ReadAsf(Put("arm.asf", kAmcSkeleton)); }

    // Key times of the arm's rotation X after a read.
    std::vector<int64_t> ArmKeyTimes()
    {
        // The skeleton must have been read first, because the arm node is used without a check. A
        // missing take or curve gives an empty list, which the callers' size assertions then
        // report.
        std::vector<int64_t> times;
        YRyxTakeNode* take = Node("arm")->GetCurrentTakeNode();
        YFCurve* curve = take ? take->GetEulerRotationX() : nullptr;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            times.push_back(curve->KeyGetTime(i).Get());
        return times;
    }
};

// The file holds frames 1 to 30 but its range names 10 to 19, so 19 - 10 + 1 = 10 keys are
// expected, the first at 10 frame periods and the last at 19.
TEST_F(AmcTest, RangeLimitsTheFramesAndSetsTheStart)
{
    ReducerOff reducer;
    Options skeleton = ArmSkeleton();
    ASSERT_TRUE(skeleton);
    std::string text = ":SAMPLES-PER-SECOND 30\n:FRAME-RANGE 10-19\n:DEGREES\n";
    for (int f = 1; f <= 30; ++f)
        text += std::to_string(f) + "\nroot 0 0 0 0 0 0\narm " + std::to_string(f) + " 0 0\n";
    const std::string path = Put("range.amc", text);
    YRyxReaderAcclaimAmc reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    // The reader fills these options from the file's header, so frame count and start can be
    // checked before any motion is read. The smart pointer destroys them at the end of the test.
    Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->GetFrameCount(), 10);
    const YTime period = PeriodOf(30);
    EXPECT_EQ(options->GetStart().Get(), (period * 10).Get());
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), YStreamOptionsMotion::eOn);
    // Passing false leaves ownership with the ASF options; otherwise both option sets would
    // destroy the same skeleton. It has to be set before the read, which fails without a skeleton.
    options->SetASFScene(skeleton->GetASFScene(), false);
    ASSERT_TRUE(reader.Read(*m_scene, options.get()));
    const std::vector<int64_t> times = ArmKeyTimes();
    ASSERT_EQ(times.size(), 10u);
    EXPECT_EQ(times[0], (period * 10).Get());
    EXPECT_EQ(times[9], (period * 19).Get());
    // The take is named after the file and spans the frames read.
    YRyxTakeInfo* info = m_scene->GetTakeInfo(YString("range"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), (period * 19).Get());
    // Without a skeleton name the parent is "ASF:reference".
    EXPECT_NE(TopNode("Model::ASF:reference"), nullptr);
}

// Frames 1, 2 and 5 give three keys, with nothing filled in for 3 and 4. The distance from first
// to last key is 5 - 1 = 4 periods, so key times follow the written numbers and not the order in
// the file.
TEST_F(AmcTest, FrameNumbersPlaceTheKeys)
{
    ReducerOff reducer;
    Options skeleton = ArmSkeleton();
    ASSERT_TRUE(skeleton);
    // The root is left out of each frame, which is accepted as long as the file does not declare
    // itself fully specified. No rate is given either, so times are measured in the global frame
    // rate.
    const std::string path =
        Put("gaps.amc", "1\narm 1 2 3\n2\narm 1 2 3 4 5 6 7\n5\narm 2 3 0\n");
    ASSERT_TRUE(ReadAmc(path, *skeleton));
    const YTime period = m_scene ? PeriodOf(YTime::GetFrameRate(YTime::eModeGlobal)) : YTime();
    const std::vector<int64_t> times = ArmKeyTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[2] - times[0], (period * 4).Get());
    YRyxTakeNode* take = Node("arm")->GetCurrentTakeNode();
    // Seven numbers: the first three DOFs of the arm were taken.
    EXPECT_NEAR(take->GetEulerRotationX()->KeyGetValue(1), 1, 1e-4);
    // Key 2 belongs to frame 5, whose line "arm 2 3 0" gives X = 2 and Z = 0.
    EXPECT_NEAR(take->GetEulerRotationZ()->KeyGetValue(2), 0, 1e-4);
    EXPECT_NEAR(take->GetEulerRotationX()->KeyGetValue(2), 2, 1e-4);
    // The take spans the frames read, to the last one's number.
    const YRyxTakeInfo* info = m_scene->GetTakeInfo(YString("gaps"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ((info->mLocalTimeSpan.GetStop() - info->mLocalTimeSpan.GetStart()).Get(), (period * 4).Get());
    // A second read of the same file makes a take of its own; read with the skeleton's options,
    // which count no frame, it reads them all and spans them.
    YRyxReaderAcclaimAmc reader(m_manager);
    // Only the open is needed here: the read is given the skeleton's own options, so the file's
    // header is not consulted for them and the expected span uses their frame period.
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    ASSERT_EQ(skeleton->GetFrameCount(), 0);
    ASSERT_TRUE(reader.Read(*m_scene, skeleton.get()));
    // The name "gaps" is taken by the first read, so the second take gets a number after it.
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "gaps 1");
    info = m_scene->GetTakeInfo(YString("gaps 1"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ((info->mLocalTimeSpan.GetStop() - info->mLocalTimeSpan.GetStart()).Get(),
              (skeleton->GetFramePeriod() * 4).Get());
}

// Covers three outcomes: texts that must be refused as corrupted, near variants that must still be
// read, and a read whose options carry no skeleton.
TEST_F(AmcTest, RefusedFiles)
{
    Options skeleton = ArmSkeleton();
    ASSERT_TRUE(skeleton);
    // Several rows mark the limit of something accepted elsewhere. Frame numbers may skip but must
    // rise, so 2 then 2 is refused; a bone's line may have surplus numbers but not too few, so
    // "arm 1 2" fails for three DOFs; and a bone may be absent from a frame unless the file is
    // fully specified.
    const std::pair<const char*, const char*> cases[] = {
        {"second root", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n"},
        {"bone twice in a frame", "1\narm 1 2 3\narm 1 2 3\n"},
        {"unknown bone", "1\nleg 0 0 0\n"},
        {"refused format", ":FORMAT firstframe-indexed\n1\narm 0 0 0\n"},
        {"format without a word", ":FORMAT\n1\narm 0 0 0\n"},
        {"line before any frame", "arm 0 0 0\n"},
        {"frame numbers going back", "2\narm 0 0 0\n1\narm 0 0 0\n"},
        {"frame number repeated", "2\narm 0 0 0\n2\narm 0 0 0\n"},
        {"not a number", "1\narm 0 nan 0\n"},
        {"a word among the values", "1\narm 0 x 5\n"},
        {"ends after a keyword", "1\narm 0 0 0\n:DEGREES\n"},
        {"fully specified, cut in its last frame",
         ":FULLY-SPECIFIED\n1\nroot 0 0 0 0 0 0\narm 1 2 3\n2\nroot 0 0 0 0 0 0\n"},
        {"fully specified, a bone missing", ":FULLY-SPECIFIED\n1\narm 1 2 3\n"},
        {"a bone's line cut short", "1\narm 1 2 3\n2\narm 1 2\n"},
        {"frames that list no bone", "1\n2\n3\n"},
    };
    for (const auto& [label, text] : cases)
    {
        // ReadAmc leaves the value alone when the file cannot be opened, so -1 in a failure
        // message points to the open and not to the parser.
        int error = -1;
        EXPECT_FALSE(ReadAmc(Put("bad.amc", text), *skeleton, &error)) << label;
        EXPECT_EQ(error, YRyxReader::eFileCorrupted) << label;
    }
    // A refusal names its cause, the line and the file.
    {
        // The reader is driven by hand because the one inside ReadAmc is gone by the time its
        // error text could be looked at.
        YRyxReaderAcclaimAmc reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(Put("word.amc", "1\narm 0 x 5\n").c_str()));
        Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
        ASSERT_TRUE(options);
        options->SetASFScene(skeleton->GetASFScene(), false);
        EXPECT_FALSE(reader.Read(*m_scene, options.get()));
        EXPECT_STREQ(reader.GetLastErrorString(),
                     "File is corrupted (AMC, line 2: Bad DOF value (arm)) in \"word.amc\"");
    }
    int error = -1;
    // These sit next to refused rows: another word after :FORMAT, an unknown keyword, a comment
    // after the values, and a fully specified frame that does list both bones.
    EXPECT_TRUE(ReadAmc(Put("format.amc", ":FORMAT other\n:unknown thing\n1\narm 0 0 0\n"), *skeleton, &error));
    EXPECT_TRUE(ReadAmc(Put("comment.amc", "1\narm 0 0 0 # pose\n"), *skeleton, &error));
    EXPECT_TRUE(ReadAmc(Put("full.amc", ":FULLY-SPECIFIED\n1\nroot 0 0 0 0 0 0\narm 1 2 3\n"), *skeleton, &error));

    // Options without a skeleton: error 6.
    YRyxReaderAcclaimAmc reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(Put("plain.amc", "1\narm 0 0 0\n").c_str()));
    Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
    EXPECT_FALSE(reader.Read(*m_scene, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
}

// A motion of one frame read with the constant-key reducer on keeps that frame's pose in keys, its
// rate becomes the scene's time mode, and a read without memory for keys fails with the
// out-of-memory error and leaves the scene as it was.
TEST_F(AmcTest, OneFrameRateAndMemoryForTheKeys)
{
    Options skeleton = ArmSkeleton();
    ASSERT_TRUE(skeleton);
    const std::string header = ":SAMPLES-PER-SECOND 120\n:DEGREES\n";
    const std::string frame1 = "1\nroot 1 2 3 4 5 6\narm 10 20 30\n";
    Pose expected{};
    {
        // The two-frame file supplies the reference pose with the reducer off. The guard ends with
        // this block, and the assertion after it makes sure the one-frame read really runs with
        // the reducer on.
        ReducerOff reducer;
        ASSERT_TRUE(ReadAmc(Put("two.amc", header + frame1 + "2\nroot 0 0 0 0 0 0\narm 0 0 0\n"), *skeleton));
        expected = PoseAt(Node("arm"), YTime());
    }
    ASSERT_TRUE(YFCURVE_GetUseConstantKeyReducer());
    const std::string one = Put("one.amc", header + frame1);
    ASSERT_TRUE(ReadAmc(one, *skeleton));
    EXPECT_EQ(m_scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::eMode120);
    YRyxTakeNode* take = Node("arm")->GetCurrentTakeNode();
    ASSERT_NE(take, nullptr);
    // A curve from a single frame is constant, which is the case the reducer works on; one key
    // must remain on each rotation or the pose would be lost.
    for (YFCurve* curve : {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
    {
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->KeyGetCount(), 1);
    }
    ExpectPose(PoseAt(Node("arm"), YTime()), expected, 1e-4, "one frame");

    // Both counts are taken before the failing read. The root's children show what is attached to
    // the scene, while the manager's count also catches nodes created but left unattached.
    const int children = m_scene->GetRootNode()->GetChildCount();
    const int nodes = m_manager.GetYRyxNodeCount();
    YRyxReaderAcclaimAmc reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(one.c_str()));
    Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
    ASSERT_TRUE(options);
    options->SetASFScene(skeleton->GetASFScene(), false);
    // The switch outlives this test, so it is turned off straight after the read and the result is
    // checked later; an assertion in between could return with key storage still refused.
    YFCurveRefuseKeyStoreForTests(true);
    const bool read = reader.Read(*m_scene, options.get());
    YFCurveRefuseKeyStoreForTests(false);
    EXPECT_FALSE(read);
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eUnidentifiedError);
    // The error id is a general one, so the text is what tells running out of memory from other
    // failures.
    EXPECT_STREQ(reader.GetLastErrorString(), YRyxReader::kOutOfMemoryText);
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), children);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

// The read must finish and succeed although its first progress call destroys the options and, with
// them, the skeleton being read onto.
TEST_F(AmcTest, ProgressCallbackDestroyingTheOptions)
{
    ReducerOff reducer;
    // The callback captures nothing and reaches the options through this static. A plain pointer
    // is used because a smart pointer would destroy them a second time.
    static YStreamOptionsMotion* owner = nullptr;
    owner = static_cast<YStreamOptionsMotion*>(YStreamOptionsMotionCreate());
    owner->ProgressCallback = [](const char*, const char*, float)
    {
        // Clearing the pointer makes later progress calls do nothing, and the null seen at the end
        // of the test proves that the callback ran.
        if (owner) owner->Destroy(0);
        owner = nullptr;
    };
    // The options own the skeleton: both go in the middle of the read.
    Skeleton parsed = ParseAsf(kAmcSkeleton);
    ASSERT_TRUE(parsed);
    owner->SetASFScene(parsed.release(), true);
    YRyxReaderAcclaimAmc reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(Put("two.amc", "1\narm 1 0 0\n2\narm 2 0 0\n").c_str()));
    EXPECT_TRUE(reader.Read(*m_scene, owner));
    EXPECT_EQ(owner, nullptr);
}

TEST_F(AmcTest, ProgressCallbackDestroyingBoundNodesWhileWriting)
{
    ReducerOff reducer;
    Options skeleton = ReadAsf(DataPath("walk.asf"));
    ASSERT_TRUE(skeleton);
    ASSERT_TRUE(ReadAmc(DataPath("walk.amc"), *skeleton));
    Node("root")->SetSelected(true);
    static YRyxSdkManager* manager = nullptr;
    static YRyxNode* doomed = nullptr;
    manager = &m_manager;
    doomed = Node("lfemur");
    // The bones read the curves of the node the callback destroys: it stays until the write ends,
    // which stops there rather than write frames of a node that is gone.
    int error = 0;
    EXPECT_FALSE(WriteAsfAmc(Path("d.asf"), Path("d.amc"), 4, YTime(0), 30,
                             [](YStreamOptionsMotion& o)
                             {
                                 o.ProgressCallback = [](const char*, const char* text, float)
                                 {
                                     // The same options, and so the same callback, serve the ASF
                                     // write first. Waiting for this text lets that file be
                                     // completed and puts the destruction in the middle of the AMC
                                     // frames.
                                     if (!doomed || std::string(text) != "Writing AMC animation frames") return;
                                     manager->DestroyYRyxNode(doomed, true);
                                     doomed = nullptr;
                                 };
                             },
                             &error));
    EXPECT_EQ(error, YRyxWriter::eUnidentifiedError);
    // The node's removal was only put off: once the write has ended it can no longer be found. The
    // finished ASF file stays, while the broken-off AMC file is removed.
    EXPECT_EQ(Node("lfemur"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Path("d.asf")));
    EXPECT_FALSE(std::filesystem::exists(Path("d.amc")));
}

// First a write with fresh options, which fails for want of a skeleton, then a good write whose
// whole text is compared.
TEST_F(AmcTest, WriterHeaderAndErrors)
{
    YRyxWriterAcclaimAmc writer(m_manager);
    Options options(static_cast<YStreamOptionsMotion*>(writer.GetWriteOptions()));
    YRyxNode* top = m_manager.CreateYRyxNode("top");
    top->SetSelected(true);
    m_scene->GetRootNode()->AddChild(top);
    ASSERT_TRUE(writer.FileCreate(Path("none.amc").c_str()));
    EXPECT_FALSE(writer.Write(*m_scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
    EXPECT_STREQ(writer.GetLastErrorString(), "No skeleton in the options: an AMC file is written with the options "
                                              "an ASF export of the same skeleton has just used.");
    // The first close succeeds even after the failed write, and the second has nothing left to
    // close. The failed file must not remain on disk.
    EXPECT_TRUE(writer.FileClose());
    EXPECT_FALSE(writer.FileClose());
    EXPECT_FALSE(std::filesystem::exists(Path("none.amc")));

    // A start of 2 seconds at 30 frames per second is frame 60, so three frames give the range
    // 60-62, while the frames themselves are numbered from 1. The rate is left unset and still
    // written.
    ASSERT_TRUE(WriteAsfAmc(Path("h.asf"), Path("h.amc"), 3, Seconds(2), 30,
                            [](YStreamOptionsMotion& o)
                            {
                                o.SetOption(YStreamOptionsMotion::eExportFrameRange, YStreamOptionsMotion::eOn);
                                o.SetOption(YStreamOptionsMotion::eExportFrameRate, YStreamOptionsMotion::eNotSet);
                            }));
    EXPECT_EQ(ReadFile(Path("h.amc")),
              ":SAMPLES-PER-SECOND 30\n:FRAME-RANGE 60-62\n:FULLY-SPECIFIED\n:DEGREES\n"
              "1\nroot  0 0 0 0 0 0\n2\nroot  0 0 0 0 0 0\n3\nroot  0 0 0 0 0 0\n");
}

// Samples five bones over four frames, writes them, reads the result into a new scene and compares
// every channel, once with the translation option and once without.
TEST_F(AmcTest, RoundTripThroughWritersAndReaders)
{
    ReducerOff reducer;
    struct Case
    {
        const char* label;
        bool translation;
    };
    const Case cases[] = {{"rotations", false}, {"with translation", true}};
    const char* const bones[] = {"root", "lfemur", "ltibia", "lowerback", "head"};
    for (const Case& c : cases)
    {
        // Each case gets a new scene, so nodes and takes of the previous one cannot be found by
        // name.
        m_scene = m_manager.CreateYRyxScene();
        Options skeleton = ReadAsf(DataPath("walk.asf"));
        ASSERT_TRUE(skeleton) << c.label;
        int error = -1;
        ASSERT_TRUE(ReadAmc(DataPath("walk.amc"), *skeleton, &error)) << c.label << " " << error;
        const YTime period = PeriodOf(YTime::GetFrameRate(YTime::eModeGlobal));
        // Indexed by bone, frame and channel, with channels 0 to 2 for translation and 3 to 5 for
        // rotation: before[2][2][3] is the X rotation of ltibia in the third frame.
        std::vector<std::vector<Pose>> before;
        for (const char* bone : bones)
        {
            before.emplace_back();
            for (int f = 0; f < 4; ++f)
                before.back().push_back(PoseAt(Node(bone), period * f));
        }
        // The root's translation: frame 2 in centimetres, 1.2 x 2.54 / 0.45.
        EXPECT_NEAR(before[0][1][0], 1.2 * 2.54 / 0.45, 1e-3);
        EXPECT_NEAR(before[2][2][3] - before[2][0][3], 11.0, 1e-3) << "ltibia's rx moves by 11 degrees";

        Node("root")->SetSelected(true);
        const std::string asf = Path("out.asf"), amc = Path("out.amc");
        ASSERT_TRUE(WriteAsfAmc(asf, amc, 4, YTime(0), YTime::GetFrameRate(YTime::eModeGlobal),
                                [&](YStreamOptionsMotion& o)
                                {
                                    if (c.translation)
                                        o.SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn);
                                },
                                &error))
            << c.label << " " << error;

        // From here Node searches the new scene, so the poses compared below come from the written
        // files and not from the nodes sampled before.
        m_scene = m_manager.CreateYRyxScene();
        Options again = ReadAsf(asf);
        ASSERT_TRUE(again) << c.label;
        ASSERT_TRUE(ReadAmc(amc, *again, &error)) << c.label << " " << error;
        for (size_t b = 0; b < std::size(bones); ++b)
            for (int f = 0; f < 4; ++f)
            {
                // Without the option the head's translation is not in the file, so its first three
                // channels are set to the expected values and only its rotations count.
                Pose expected = before[b][size_t(f)];
                Pose actual = PoseAt(Node(bones[b]), period * f);
                // The head's tx is written only with translation.
                if (!c.translation && std::string(bones[b]) == "head")
                    for (size_t i = 0; i < 3; ++i)
                        actual[i] = expected[i];
                ExpectPose(actual, expected, 2e-3,
                           std::string(c.label) + " " + bones[b] + " frame " + std::to_string(f));
            }
    }
}

// Runs both formats through the general importer and exporter, where the shared options are the
// only link between the skeleton step and the motion step.
TEST_F(AmcTest, ImporterAndExporterRowsShareOneOptionSet)
{
    ReducerOff reducer;
    Options options(YStreamOptionsMotionCreate());
    // The order matters: the ASF import leaves the skeleton in the options and the AMC import
    // needs it there.
    for (const auto& [file, row] : {std::pair{"walk.asf", int(YRyxImporter::eAcclaimAsf)},
                                    std::pair{"walk.amc", int(YRyxImporter::eAcclaimAmc)}})
    {
        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(DataPath(file).c_str()));
        importer->SetFileFormat(row);
        EXPECT_TRUE(importer->Import(*m_scene, options.get())) << file << ": " << importer->GetLastErrorString();
        m_manager.DestroyYRyxImporter(importer);
    }
    ASSERT_NE(Node("head"), nullptr);
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "walk");
    Node("root")->SetSelected(true);

    Options written(YStreamOptionsMotionCreate());
    written->SetFrameCount(4);
    // The skeleton comes first again, for the AMC export finds it in the options the ASF export
    // has used.
    for (const auto& [file, row] : {std::pair{"out.asf", int(YRyxExporter::eAcclaimAsf)},
                                    std::pair{"out.amc", int(YRyxExporter::eAcclaimAmc)}})
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(Path(file).c_str()));
        exporter->SetFileFormat(row);
        EXPECT_TRUE(exporter->Export(*m_scene, written.get())) << file;
        m_manager.DestroyYRyxExporter(exporter);
    }
    EXPECT_NE(ReadFile(Path("out.asf")).find("name lfemur"), std::string::npos);
    // Rate and range unset count as on.
    EXPECT_EQ(ReadFile(Path("out.amc")).rfind(":SAMPLES-PER-SECOND ", 0), 0u);
    // No start was set, so the four frames count from 0 and end at 3, while the frame blocks below
    // the header run from 1 to 4.
    EXPECT_NE(ReadFile(Path("out.amc")).find(":FRAME-RANGE 0-3\n"), std::string::npos);
    EXPECT_NE(ReadFile(Path("out.amc")).find("\n4\nroot  "), std::string::npos);
}

} // namespace amctest
