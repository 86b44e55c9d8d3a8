// VPM files: segment blocks into marker nodes (inches, scaling ignored, rows past the options
// skipped), later blocks that fail the file, the writer's blocks and names, round trips and damaged files.
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxwriterpuppeteer.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <cmath>
#include <string>
#include <vector>

namespace vpmtest
{
using namespace ryxmocaptest;

// A segment block with the rows given, each row nine numbers (or what the test puts).
std::string VpmBlock(const std::string& name, int frames, const char* frameTime, const std::vector<std::string>& rows)
{
    // The frame count and frame time are written as given and not derived from the rows, so a test
    // can make the header contradict them. Five lines come before the rows, which matters where a
    // test expects a line number.
    std::string text = "Segment:\t" + name + "\nFrames:\t" + std::to_string(frames) + "\nFrame Time:\t" + frameTime +
                       "\nXTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                       "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// Row i moves i inches along X and 1 inch along Y, with fixed rotations and a scale of 50 percent,
// so a key's X value tells which row it came from.
std::vector<std::string> VpmRows(int count)
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(std::to_string(i) + " 1 0 10 20 30 50 50 50");
    return rows;
}

// Reads and writes through the scene of the base fixture, using the reader's and writer's public
// calls in the order an application would.
class VpmTest : public MocapTest
{
protected:
    // Returns false if opening, getting the options or reading fails. The optional pointers are
    // filled as far as the read gets, so a caller should preset error.
    bool ReadVpm(const std::string& path, const std::function<void(YStreamOptionsMotion&)>& adjust = {},
                 int* error = nullptr, YString* message = nullptr, std::string* errorText = nullptr)
    {
        YRyxReaderPuppeteer reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        // Taken before the null check, because a damaged file can fail while the options are being
        // made, and the caller still needs the reason.
        if (error) *error = reader.GetLastErrorID();
        if (!options) return false;
        // An empty function is the default and must not be called.
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        const bool ok = reader.Read(*m_scene, options);
        // Replaces the value from above with the outcome of the read itself.
        if (error) *error = reader.GetLastErrorID();
        if (message) reader.GetMessage(*message);
        if (errorText) *errorText = reader.GetLastErrorString();
        options->Destroy(0);
        return ok;
    }

    bool WriteVpm(const std::string& path, int frames, double rate)
    {
        YRyxWriterPuppeteer writer(m_manager);
        if (!writer.FileCreate(path.c_str())) return false;
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(frames);
        // The global mode takes its rate from the second argument, which allows rates such as 10
        // Hz.
        motion.SetTimeMode(YTime::eModeGlobal, rate);
        const bool ok = writer.Write(*m_scene, options);
        options->Destroy(0);
        // FileClose stands on the left so that it runs even if writing failed; with the operands
        // swapped, a failed write would leave the file open.
        return writer.FileClose() && ok;
    }

    // The index follows the columns of a row: 0 to 2 translation, 3 to 5 rotation, 6 to 8 scale.
    // It must lie between 0 and 8.
    static YFCurve* Curve(YRyxNode* node, int index)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* curves[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                              take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
        return curves[index];
    }

    void ClearScene()
    {
        YRyxNode* root = m_scene->GetRootNode();
        // Takes child 0 again and again, since each removal moves the others up.
        while (root->GetChildCount() > 0)
            m_manager.DestroyYRyxNode(root->GetChild(0), true);
    }

    // The tests expect one key per row even where a value stays the same from row to row, so this
    // is in place for as long as the fixture lives.
    ReducerOff m_reducerOff;
};

// Reads three blocks of different length under one frame limit, then checks units, key times and
// the take name.
TEST_F(VpmTest, SegmentsInchesScalingAndFrameCounts)
{
    // Options for 100 frames: 40 rows give 40 keys, 150 rows give 100 and the rest is skipped.
    const std::string path = Put("segments.vpm", VpmBlock("Short", 40, "0.04", VpmRows(40)) +
                                                     VpmBlock("Long", 150, "0.04", VpmRows(150)) +
                                                     VpmBlock("Last", 2, "0.04", VpmRows(2)));
    YString message;
    ASSERT_TRUE(ReadVpm(path, [](YStreamOptionsMotion& o) { o.SetFrameCount(100); }, nullptr, &message));
    // Rows past the limit are skipped without a message.
    EXPECT_TRUE(message.IsEmpty());
    YRyxNode* parent = TopNode("Model::VPM:reference");
    ASSERT_NE(parent, nullptr);
    // Finding "Last" shows that the 50 surplus rows of "Long" were passed over and the next block
    // was found at its proper line.
    ASSERT_EQ(ChildNames(parent), (std::vector<std::string>{"Short", "Long", "Last"}));
    EXPECT_EQ(Curve(parent->GetChild(0), 0)->KeyGetCount(), 40);
    EXPECT_EQ(Curve(parent->GetChild(1), 0)->KeyGetCount(), 100);
    EXPECT_EQ(Curve(parent->GetChild(2), 8)->KeyGetCount(), 2);
    YRyxNode* longNode = parent->GetChild(1);
    // 1 inch is 2.54; 50 percent scaling is read as 1.
    EXPECT_FLOAT_EQ(Curve(longNode, 1)->KeyGetValue(99), 2.54f);
    // Row 99 holds 99 inches, and 99 * 2.54 = 251.46.
    EXPECT_FLOAT_EQ(Curve(longNode, 0)->KeyGetValue(99), float(99 * 2.54));
    // Rotations are in degrees already, so no factor applies.
    EXPECT_FLOAT_EQ(Curve(longNode, 5)->KeyGetValue(3), 30.0f);
    EXPECT_FLOAT_EQ(Curve(longNode, 7)->KeyGetValue(3), 1.0f);
    // A frame time of 0.04 seconds is 25 frames per second, so the second key lies one such period
    // after the start.
    EXPECT_EQ(Curve(longNode, 0)->KeyGetTime(1), PeriodOf(25.0));
    // The take gets the file's name without folder and extension.
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "segments");
}

// A later block that does not read whole refuses the file as a bad first one does: left out, a
// damaged file would read as a success with less in it. The error names the segment and the line.
TEST_F(VpmTest, LaterBlocksThatFailRefuseTheFile)
{
    struct Case
    {
        std::string second;
        const char* cause;
    };
    const Case cases[] = {
        {VpmBlock("Bad", 2, "0", VpmRows(2)),
         "line 10: segment \"Bad\": \"Frame Time:\" and a time above 0 expected"},
        {VpmBlock("Cut", 2, "0.04", {"1 2 3 4 5 6 7 8"}),
         "line 13: frame 1: nine numbers expected"},
        {VpmBlock("Few", 2, "0.04", VpmRows(1)), "line 14: frame 2: nine numbers expected"},
    };
    for (const Case& c : cases)
    {
        ClearScene();
        int error = -1;
        std::string text;
        // The damaged block stands between two good ones, so neither what was read before it nor
        // what follows may turn the read into a success.
        const std::string file =
            VpmBlock("First", 2, "0.04", VpmRows(2)) + c.second + VpmBlock("After", 2, "0.04", VpmRows(2));
        EXPECT_FALSE(ReadVpm(Put("later.vpm", file), {}, &error, nullptr, &text)) << c.cause;
        EXPECT_EQ(error, YRyxReader::eFileCorrupted) << c.cause;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_NE(text.find("later.vpm"), std::string::npos) << text;
        // The first block was good, yet no node of it may remain in the scene.
        EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0) << c.cause;
    }
    // Blank lines after the last block end the file, not a block.
    ClearScene();
    EXPECT_TRUE(ReadVpm(Put("blank.vpm", VpmBlock("First", 2, "0.04", VpmRows(2)) + "\n\n")));
}

// Covers wrong frame times, row lengths and frame counts, an empty name and a repeated one. Each
// must give the same error and leave the scene empty.
TEST_F(VpmTest, BadBlocksAndDuplicatesFail)
{
    const std::string first = VpmBlock("First", 2, "0.04", VpmRows(2));
    // Two billion frames with two rows must be refused as damage, both in a first and in a later
    // block.
    const std::string cases[] = {
        VpmBlock("A", 1, "0.04", {"1 2 3 4 5 6 7 8"}),
        VpmBlock("A", 1, "0", {"1 2 3 4 5 6 7 8 9"}),
        VpmBlock("A", -1, "0.04", {}),
        VpmBlock("A", 0, "0.04", {}),
        VpmBlock("A", 2000000000, "0.04", VpmRows(2)),
        "Segment:\nFrames: 1\nFrame Time: 0.04\n",
        VpmBlock("A", 1, "0.04", VpmRows(1)) + VpmBlock("A", 1, "0.04", VpmRows(1)),
        // A later block whose rows are shorter or fewer than its header says.
        first + VpmBlock("Cut", 2, "0.04", {"1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8"}),
        first + VpmBlock("Few", 2, "0.04", VpmRows(1)) + VpmBlock("After", 2, "0.04", VpmRows(2)),
        first + VpmBlock("Vast", 2000000000, "0.04", VpmRows(2)),
    };
    for (const std::string& text : cases)
    {
        // Preset to a value that differs from the expected error, so a read that sets nothing
        // fails the check.
        int error = -1;
        EXPECT_FALSE(ReadVpm(Put("bad.vpm", text), {}, &error)) << text;
        EXPECT_EQ(error, YRyxReader::eFileCorrupted) << text;
        EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0) << text;
    }
}

// Checks the written text first and then reads it back, so an error made alike by writer and
// reader cannot hide.
TEST_F(VpmTest, WriterBlocksNamesAndRoundTrip)
{
    YRyxNode* set = AddMarkerSet();
    const YTime period = PeriodOf(10.0);
    // The "Model::" prefix is left out of the file, while "rig:" stays. In inches the first point
    // is 1, 0, -2, since 2.54 / 2.54 = 1 and -5.08 / 2.54 = -2.
    AddMarker(set, "Model::rig:Hips", {{2.54, 0, -5.08, 0}, {5.08, 1, 0, 0}}, YTime(), period);
    AddMarker(set, "Tab\tName", {{0, 0, 0, 0}, {1, 2, 3, 0}}, YTime(), period);
    const std::string path = Path("out.vpm");
    ASSERT_TRUE(WriteVpm(path, 2, 10.0));
    const std::string text = ReadFile(path);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // file begins. At 10 Hz the frame time is 0.1.
    EXPECT_EQ(text.rfind("Segment:\trig:Hips\nFrames:\t2\nFrame Time:\t0.1\nXTRAN\t", 0), 0u);
    // Markers have no rotation or scaling of their own here, so the row is filled with 0 degrees
    // and 100 percent.
    EXPECT_NE(text.find("1\t0\t-2\t0\t0\t0\t100\t100\t100\n"), std::string::npos) << text;
    // Control characters of a name are written as '_', so the block stays one word per field.
    EXPECT_NE(text.find("Segment:\tTab_Name\n"), std::string::npos);

    // The source markers must go first, or they would be mixed with what the file brings back.
    ClearScene();
    ASSERT_TRUE(ReadVpm(path));
    YRyxNode* parent = TopNode("Model::VPM:reference");
    ASSERT_EQ(ChildNames(parent), (std::vector<std::string>{"rig:Hips", "Tab_Name"}));
    EXPECT_NEAR(Curve(parent->GetChild(0), 0)->KeyGetValue(1), 5.08, 1e-4);
    EXPECT_NEAR(Curve(parent->GetChild(0), 2)->KeyGetValue(0), -5.08, 1e-4);
    EXPECT_NEAR(Curve(parent->GetChild(1), 2)->KeyGetValue(1), 3.0, 1e-4);

    YRyxWriterPuppeteer writer(m_manager);
    // Nothing was opened, so closing reports failure.
    EXPECT_FALSE(writer.FileClose());
    // The folder does not exist, so the file cannot be created.
    EXPECT_FALSE(writer.FileCreate((Path("missing") + "/x.vpm").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
}

// Reads many altered copies of a small good file. Each may succeed or fail, but the scene must
// then hold one whole result or nothing.
TEST_F(VpmTest, DamagedCopiesReadOrFailCleanly)
{
    // Blanks separate the fields, the column titles are arbitrary words and one number is written
    // as 1e1, which shows how loosely a good file may be laid out.
    const std::string good = "Segment: A\nFrames: 2\nFrame Time: 0.5\nX Y Z A B C D E F\nI I I D D D P P P\n"
                             "1 2 3 4 5 6 7 8 9\n-1 0 1e1 0 0 0 100 100 100\n";
    const ryxtest::Bytes bytes(good.begin(), good.end());
    const std::string path = Path("damaged.vpm");
    YRyxNode* root = m_scene->GetRootNode();
    int read = 0, failed = 0;
    // The characters offered for the damage come from the format itself, so copies often stay
    // close enough to a valid file to get past the first checks.
    ryxtest::DamageSweep(bytes, 11, 3, " \t\r\n0123456789.-+eE:SegmntFrams Ti",
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             WriteFile(path, std::string(damaged.begin(), damaged.end()));
                             const bool ok = ReadVpm(path);
                             ++(ok ? read : failed);
                             // One child is the parent node of a complete read; after a failure
                             // there must be none.
                             EXPECT_EQ(root->GetChildCount(), ok ? 1 : 0) << label;
                             // Empties the scene for the next copy, whose count starts from zero.
                             ClearScene();
                         });
    // Both outcomes must occur at least once, or the check on the scene would have covered just
    // one of them.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

} // namespace vpmtest
