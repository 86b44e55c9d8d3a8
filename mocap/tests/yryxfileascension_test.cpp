// BRD files: samples per sensor (later lines replacing, gaps occluded), the rate from the time
// stamps, the writer's lines, round trips and damaged files.
#include "foundation/ymathutils.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxwriterascension.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace brdtest
{
using namespace ryxmocaptest;

// Runs the reader and the writer through their whole sequence of calls, so a test supplies only a
// path and its changes to the options. Keys then turns a read marker into rows that can be
// compared as a whole.
class BrdTest : public MocapTest
{
protected:
    // Takes the options from the file, applies adjust to them and reads into m_scene. When the
    // file cannot be opened the function returns before error is set, so the caller's starting
    // value stays in it.
    bool ReadBrd(const std::string& path, const std::function<void(YStreamOptionsMotion&)>& adjust = {},
                 int* error = nullptr)
    {
        YRyxReaderAscension reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        // Taken before the null check, since a damaged file can already be refused while its
        // options are worked out, and Read is then not reached.
        if (error) *error = reader.GetLastErrorID();
        if (!options) return false;
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        const bool ok = reader.Read(*m_scene, options);
        if (error) *error = reader.GetLastErrorID();
        // The options belong to the caller and are released only after Read has finished with
        // them.
        options->Destroy(0);
        return ok;
    }

    // Frame count and rate come from the test, not from the scene. They are set before adjust
    // runs, so a test can still override them.
    bool WriteBrd(const std::string& path, int frames, double rate,
                  const std::function<void(YStreamOptionsMotion&)>& adjust = {})
    {
        YRyxWriterAscension writer(m_manager);
        if (!writer.FileCreate(path.c_str())) return false;
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(frames);
        motion.SetTimeMode(YTime::eModeGlobal, rate);
        if (adjust) adjust(motion);
        const bool ok = writer.Write(*m_scene, options);
        options->Destroy(0);
        // FileClose stands first so that it runs even after a failed write; with the operands
        // swapped, the short circuit would skip it.
        return writer.FileClose() && ok;
    }

    // Translation, rotation and occlusion keys of a read marker.
    static std::vector<std::array<float, 7>> Keys(YRyxNode* node)
    {
        std::vector<std::array<float, 7>> keys;
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        // The order fixes the meaning of the indices in a key: 0 to 2 translation, 3 to 5 rotation
        // in degrees, 6 occlusion.
        YFCurve* curves[7] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                              take->GetOcclusion()};
        // The key count of translation X serves for all seven curves, so this needs curves that
        // hold a key at the same index for every frame.
        for (int k = 0; k < curves[0]->KeyGetCount(); ++k)
        {
            std::array<float, 7> key{};
            for (int c = 0; c < 7; ++c)
                key[size_t(c)] = curves[c]->KeyGetValue(k);
            keys.push_back(key);
        }
        return keys;
    }

    // Held for the life of each test, because Keys pairs the curves by key index and a curve
    // stripped of its constant keys would no longer line up.
    ReducerOff m_reducerOff;
};

// The samples cover a line that replaces an earlier one for the same frame and sensor, and a
// sensor seen in just one of three frames. The second half reads the same file with two options
// changed.
TEST_F(BrdTest, SamplesGapsAndLaterLines)
{
    ASSERT_TRUE(ReadBrd(DataPath("sensors.brd")));
    YRyxNode* parent = TopNode("Model::BRD:reference");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(parent->GetOpticalReference(), nullptr);
    ASSERT_EQ(ChildNames(parent), (std::vector<std::string>{"Marker3", "Marker7"}));
    // Frames 10 to 12 at the rate of the stamps (two frames in 1/15 s).
    YRyxTakeNode* take = parent->GetChild(0)->GetCurrentTakeNode();
    EXPECT_NEAR(1.0 / (take->GetTranslationX()->KeyGetTime(1) - take->GetTranslationX()->KeyGetTime(0)).GetSecondDouble(),
                30.0, 0.01);
    using Key = std::array<float, 7>;
    // The later line of frame 11 wins; 90 degrees about Z from the quaternion.
    const std::vector<Key> sensor3 = Keys(parent->GetChild(0));
    ASSERT_EQ(sensor3.size(), 3u);
    EXPECT_EQ(sensor3[0], (Key{1, 2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(sensor3[1], (Key{40, 50, 60, 0, 0, 0, 0}));
    // Sensor 7 only has frame 11: frame 10 occluded at zero, frame 12 holding frame 11 (option 6).
    const std::vector<Key> sensor7 = Keys(parent->GetChild(1));
    ASSERT_EQ(sensor7.size(), 3u);
    EXPECT_EQ(sensor7[0], (Key{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_NEAR(sensor7[1][3], 90.0f, 1e-3);
    EXPECT_EQ(sensor7[1][6], 0.0f);
    EXPECT_EQ(sensor7[2], (Key{7, 8, 9, sensor7[1][3], sensor7[1][4], sensor7[1][5], 1}));

    // Without option 6 a gap is at zero.
    YRyxNode* root = m_scene->GetRootNode();
    // The child at index 0 is taken each time, because destroying a node shortens the list and a
    // rising index would skip every second one.
    while (root->GetChildCount() > 0)
        m_manager.DestroyYRyxNode(root->GetChild(0), true);
    ASSERT_TRUE(ReadBrd(DataPath("sensors.brd"), [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOff);
        o.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOn);
    }));
    parent = TopNode("Model::BRD:optical");
    // Reading as optical segments also changes the name of the parent, from BRD:reference to
    // BRD:optical.
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Keys(parent->GetChild(1))[2], (Key{0, 0, 0, 0, 0, 0, 1}));
}

// In the first row frames 0 and 10 are stamped 0.1 s apart, which gives 10 / 0.1 = 100 frames per
// second and 10 - 0 + 1 = 11 frames. In the second all stamps are equal, so no rate follows from
// them and the global one is used; its frames 1, 3, 2 still count as three, starting at frame 1.
TEST_F(BrdTest, RateAndStartFromTheStamps)
{
    struct Case
    {
        std::string text;
        int frames;
        double rate;
        double start;
    };
    // Asked for instead of written as a number, so the expected values follow whatever global rate
    // is set.
    const double global = YTime::GetFrameRate(YTime::eModeGlobal);
    const Case cases[] = {
        {"0 1 P 0 0 0 Q 0 0 0 1 0 0\n10 1 P 0 0 0 Q 0 0 0 1 0 100000\n", 11, 100.0, 0.0},
        {"1 1 P 0 0 0 Q 0 0 0 1 5 0\n3 1 P 0 0 0 Q 0 0 0 1 5 0\n2 1 P 0 0 0 Q 0 0 0 1 5 0\n", 3, global, 1.0 / global},
        {"", 1, global, 0.0},
        {"\n\n", 1, global, 0.0},
    };
    for (const Case& c : cases)
    {
        YRyxReaderAscension reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(Put("rate.brd", c.text).c_str()));
        YStreamOptions* options = reader.GetReadOptions(false);
        ASSERT_NE(options, nullptr) << c.text;
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        EXPECT_EQ(motion.GetFrameCount(), c.frames) << c.text;
        EXPECT_NEAR(motion.GetFrameRate(), c.rate, 1e-9) << c.text;
        EXPECT_NEAR(motion.GetStart().GetSecondDouble(), c.start, 1e-6) << c.text;
        EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition),
                  YStreamOptionsMotion::eOn);
        options->Destroy(0);
    }
    // A file without a line of samples holds nothing of the format: refused, the scene untouched.
    int error = -1;
    // The file left by the last row is read here, one that holds only blank lines. It yields
    // options but no samples, so the refusal comes from Read.
    EXPECT_FALSE(ReadBrd(Path("rate.brd"), {}, &error));
    EXPECT_EQ(error, YRyxReader::eFileCorrupted);
    EXPECT_EQ(TopNode("Model::BRD:reference"), nullptr);
}

// Besides the stored samples, the small texts cover a lower-case q, a quaternion cut after two
// numbers and a frame number that is not an integer. Each must report corruption and leave the
// scene root without children.
TEST_F(BrdTest, DamagedFilesAreRefused)
{
    // Frames 1 and 10,000,000 in 59 bytes: ten million keyed frames the file cannot hold.
    const std::string names[] = {DataPath("brd_bad_frame_span.brd"), DataPath("brd_bad_frame_count.brd"),
                                 DataPath("brd_bad_lower_case.brd"),
                                 Put("q.brd", "1 1 P 0 0 0 q 0 0 0 1 0 0\n"), Put("short.brd", "1 1 P 0 0 0 Q 0 0\n"),
                                 Put("int.brd", "1.5 1 P 0 0 0 Q 0 0 0 1 0 0\n")};
    for (const std::string& path : names)
    {
        int error = -1;
        EXPECT_FALSE(ReadBrd(path, {}, &error)) << path;
        EXPECT_EQ(error, YRyxReader::eFileCorrupted) << path;
        EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0) << path;
    }
    YRyxReaderAscension counted(m_manager);
    ASSERT_TRUE(counted.FileOpen(DataPath("brd_bad_frame_count.brd").c_str()));
    EXPECT_EQ(counted.GetReadOptions(true), nullptr);
    EXPECT_STREQ(counted.GetLastErrorString(), "File is corrupted (BRD: frames 1 to 10000000: more frames than the "
                                               "file holds) in \"brd_bad_frame_count.brd\"");
    YRyxReaderAscension reader(m_manager);
    YStreamOptionsMotion options;
    // Reading before a file is open and reading with null options are told apart by their error,
    // and neither is reported as damage to the file.
    EXPECT_FALSE(reader.Read(*m_scene, &options));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    ASSERT_TRUE(reader.FileOpen(DataPath("sensors.brd").c_str()));
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
}

// Two markers over four frames make eight lines. A line holds the frame, the sensor counted from
// 0, the position after P, the quaternion after Q with its scalar part last, then the time as
// whole seconds and microseconds.
TEST_F(BrdTest, WriterLinesTimesAndGaps)
{
    YRyxNode* set = AddMarkerSet();
    const YTime period = PeriodOf(2.0);
    AddMarker(set, "A", {{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 0}, {1, 1, 1, 0}}, YTime(), period);
    AddMarker(set, "B", {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}, YTime(), period);
    const std::string path = Path("out.brd");
    // Unset: every node at every frame, gaps as data.
    ASSERT_TRUE(WriteBrd(path, 4, 2.0,
                         [](YStreamOptionsMotion& o)
                         { o.SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eNotSet); }));
    std::string text = ReadFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    // Searching backwards from position 0 can match only there, so this checks how the text
    // begins.
    EXPECT_EQ(text.rfind("0\t0\tP\t1\t2\t3\tQ\t0\t0\t0\t1\t0\t0\n", 0), 0u);
    // Frame 3 is 1.5 s into the take.
    EXPECT_NE(text.find("3\t1\tP\t3\t3\t3\tQ\t0\t0\t0\t1\t1\t500000\n"), std::string::npos);
    // Option 11 at 0: A's occluded frame is left out, B keeps sensor 1.
    ASSERT_TRUE(WriteBrd(path, 4, 2.0,
                         [](YStreamOptionsMotion& o)
                         { o.SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOff); }));
    text = ReadFile(path);
    // Only the occluded second key of A drops out, hence 8 - 1 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    EXPECT_EQ(text.find("1\t0\tP"), std::string::npos);
    EXPECT_NE(text.find("1\t1\tP\t1\t1\t1"), std::string::npos);

    YRyxWriterAscension writer(m_manager);
    // Closing a writer that never created a file fails, and so does creating one in a folder that
    // does not exist.
    EXPECT_FALSE(writer.FileClose());
    EXPECT_FALSE(writer.FileCreate((Path("missing") + "/x.brd").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
}

// The quaternions cover a turn about a slanted axis, 45 degrees about Z, and 90 degrees about X
// and about Y, so the conversion to Euler angles and back is tried on more than single small
// turns.
TEST_F(BrdTest, RoundTripKeepsPositionsAndRotations)
{
    const std::string source = Put("source.brd", "0 4 P 1.5 -2 3e2 Q 0.1825742 0.3651484 0.5477226 0.7302967 0 0\n"
                                                 "1 4 P 2.5 -3 301 Q 0 0 0.3826834 0.9238795 0 33333.3\n"
                                                 "0 9 P -1 0 1 Q 0.7071068 0 0 0.7071068 0 0\n"
                                                 "1 9 P -2 0.25 1 Q 0 0.7071068 0 0.7071068 0 33333.3\n");
    ASSERT_TRUE(ReadBrd(source));
    YRyxNode* first = TopNode("Model::BRD:reference");
    ASSERT_NE(first, nullptr);
    std::vector<std::vector<std::array<float, 7>>> before;
    for (int i = 0; i < first->GetChildCount(); ++i)
    {
        first->GetChild(i)->SetSelected(true);
        // The keys are copied out as numbers now, since the nodes they come from are destroyed
        // before the copy is read.
        before.push_back(Keys(first->GetChild(i)));
    }
    const std::string copy = Path("copy.brd");
    ASSERT_TRUE(WriteBrd(copy, 2, 30.0));
    m_manager.DestroyYRyxNode(first, true);
    ASSERT_TRUE(ReadBrd(copy));
    YRyxNode* second = TopNode("Model::BRD:reference");
    ASSERT_NE(second, nullptr);
    // Sensor numbers do not survive the trip: the writer counts its nodes from 0, so sensors 4 and
    // 9 come back as 0 and 1.
    ASSERT_EQ(ChildNames(second), (std::vector<std::string>{"Marker0", "Marker1"}));
    for (int i = 0; i < 2; ++i)
    {
        const auto after = Keys(second->GetChild(i));
        ASSERT_EQ(after.size(), before[size_t(i)].size());
        // The tolerance grows with the value: 0.001 at zero, about 0.3 for a coordinate near 300.
        for (size_t k = 0; k < after.size(); ++k)
            for (size_t c = 0; c < 7; ++c)
                EXPECT_NEAR(after[k][c], before[size_t(i)][k][c], 1e-3 * (1.0 + std::fabs(after[k][c])))
                    << "sensor " << i << " frame " << k << " channel " << c;
    }
}

// Every damaged copy must end in one of two states: read, with exactly one top node, or failed,
// with none. A read that fails halfway and leaves nodes behind breaks the second.
TEST_F(BrdTest, DamagedCopiesReadOrFailCleanly)
{
    // Sensor 2 has no line for frame 1, so the undamaged text already takes the reader through a
    // gap.
    const std::string good = "0 1 P 1 2 3 Q 0 0 0 1 0 0\n1 1 P 1 2 3 Q 0 0 0.7 0.7 0 33333\n0 2 P 1 2 3 Q 0 0 0 1 0 0\n";
    const ryxtest::Bytes bytes(good.begin(), good.end());
    const std::string path = Path("damaged.brd");
    YRyxNode* root = m_scene->GetRootNode();
    int read = 0, failed = 0;
    ryxtest::DamageSweep(bytes, 13, 3, " \t\r\n0123456789.-+eEPQpqinf",
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             WriteFile(path, std::string(damaged.begin(), damaged.end()));
                             const bool ok = ReadBrd(path);
                             ++(ok ? read : failed);
                             EXPECT_EQ(root->GetChildCount(), ok ? 1 : 0) << label;
                             // The scene is shared by all the copies, so it is emptied after each
                             // one to keep the count above valid for the next.
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    // Both outcomes must occur, otherwise the sweep would have exercised only one side of the
    // check.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

} // namespace brdtest
