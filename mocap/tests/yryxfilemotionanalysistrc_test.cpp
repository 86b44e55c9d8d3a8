// TRC files: the header, names and labels, frame lines character by character, the written text,
// round trips, the time-code file and its two switches.
#include "foundation/tests/corpusfolder.h"
#include "mocap/yryxfilemotionanalysistrc.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/tests/yryxmocaptest.h"

#include <cstdio>
#include <string>
#include <vector>

namespace trctest
{
using namespace ryxmocaptest;

// Holds the titles of all eight header columns. Type 3 cases reuse this line above shorter value
// lines, so the titles may name more columns than the values fill.
const std::string kTrcLine2 =
    "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n";
// Two markers, A and B, each name followed by three tabs because a marker takes three columns. The
// empty line that closes the text stands between the labels and the first frame line, so a frame
// can be appended directly.
const std::string kTrcNames = "Frame#\tTime\tA\t\t\tB\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n\n";

// What the question box was asked, and what it answers.
std::vector<std::string> gTrcQuestions;
// The number of the button pressed: 1 is the first ("Yes"), 2 the second ("No").
int gTrcAnswer = 1;
// Set to true, the next question also switches further questions off, as a user would who ticks
// that box while answering.
bool gTrcStopAsking = false;
// The callback is a plain function that carries no state of its own, so the answer goes in and the
// questions come out through the three globals above.
int TrcQuestion(const char* title, const char* text, const char* first, const char* second, const char*, int)
{
    // One string per box keeps the comparison simple: "title|text|first|second". A box with a
    // single button passes null for the second, which must not be appended as a string, so "-"
    // takes its place.
    gTrcQuestions.push_back(std::string(title) + "|" + text + "|" + first + "|" + (second ? second : "-"));
    // The flag changes while the reader is still waiting for the answer, so the reader can find it
    // set as soon as this call returns.
    if (gTrcStopAsking) YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile = true;
    return gTrcAnswer;
}

// The time-code switches are static members of the reader and the question box works through
// globals, so both outlive a single test. This fixture sets them back before each test, which
// keeps the tests independent of their order.
class TrcTest : public MocapTest
{
protected:
    // Gives each test the same start: time-code files are loaded, questions are allowed, and the
    // box answers with its first button.
    void SetUp() override
    {
        MocapTest::SetUp();
        gTrcQuestions.clear();
        gTrcAnswer = 1;
        gTrcStopAsking = false;
        YRyxReaderMotionAnalysisTrc::smLoadTCFile = true;
        YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile = false;
    }

    // The start the reader's default options get for a TRC file with a time-code file beside it.
    YTime StartWithTimeCode(const std::string& timeCode, bool withFile = true)
    {
        // The header starts at original frame 31 at 30 Hz, which gives (31 - 1) / 30 = 1 second. A
        // result of 1 second therefore means that the time-code file had no effect.
        const std::string path =
            Put("take.trc", "PathFileType\t4\t(X/Y/Z)\tt\n" + kTrcLine2 + "30\t30\t1\t2\tmm\t30\t31\t1\n" +
                                kTrcNames + "31\t1\t1\t2\t3\t4\t5\t6\n");
        // The path is the same for each call within a test, so a call without a time-code file has
        // to remove the one an earlier call may have left.
        if (withFile)
            Put("take.tc", timeCode);
        else
            std::filesystem::remove(Path("take.tc"));
        YRyxReaderMotionAnalysisTrc reader(m_manager);
        EXPECT_TRUE(reader.FileOpen(path.c_str()));
        // No question box callback can be set here, because the options come into being inside
        // this call, along with their start.
        YStreamOptions* options = reader.GetReadOptions(true);
        // If no options come back, this value is returned. It equals none of the expected starts,
        // so the caller's comparison fails instead of passing by chance.
        YTime start = Seconds(-1.0);
        if (options)
        {
            // The start is copied out first, because the options are gone after Destroy.
            start = static_cast<YStreamOptionsMotion*>(options)->GetStart();
            options->Destroy(0);
        }
        return start;
    }
};

// Each case is a header's first three lines. The scale turns file units into centimetres: mm gives
// 0.1, cm 1 and m 100. The start is (OrigDataStartFrame - 1) / DataRate, so frame 121 at 60 Hz
// gives 120 / 60 = 2 seconds, and frame 228 at 100 Hz gives 2.27. Keywords and units match in
// either letter case, and blanks around a value do no harm.
TEST_F(TrcTest, HeaderTypesUnitsAndStart)
{
    // Refused headers carry zeros in the number fields. These are placeholders and are not
    // compared.
    struct Case
    {
        std::string text;
        bool ok;
        int markers, frames;
        double rate, scale, start;
    } cases[] = {
        {"PathFileType\t3\t(X/Y/"
         "Z)\tf\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n60\t60\t1\t1\tmm\n",
         true, 1, 1, 60.0, 0.1, 0.0},
        {"PathFileType\t4\t(X/Y/Z)\tf\n" + kTrcLine2 + "60.00\t60.00\t1\t2\tMM\t60.00\t121\t1\n", true, 2, 1,
         60.0, 0.1, 2.0},
        {"pathfiletype\t4\t(x/y/z)\tf\n" + kTrcLine2 + "100\t1\t1\t1\tm\t100\t1\t1\n", true, 1, 1, 100.0,
         100.0, 0.0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "50\t50\t       1\t1\tcm  \t7\n", true, 1, 1, 50.0,
         1.0, 0.0},
        // A type 3 header that names the original columns starts at its first frame too.
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "100\t100\t1\t1\tmm\t100\t228\t1\n", true, 1, 1, 100.0,
         0.1, 2.27},
        {"PathFileType    4   (X/Y/Z) f.trc\r\n" + kTrcLine2 + "30\t30\t2\t1\tmm\t30\t1\t1\r\n", true, 1, 2,
         30.0, 0.1, 0.0},
        {"PathFileType\t5\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t1\t1\tmm\t60\t1\t1\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t1\t1\tin\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t1\t1\tmmx\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "0\t60\t1\t1\tmm\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t-1\t1\tmm\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t4\t(X/Y/"
         "Z)\tf\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n60\t60\t1\t1\tmm\t60\t1\t1\n",
         false, 0, 0, 0, 0, 0},
        {"PathFileType\t4\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t1\t1\tmm\t60\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t4\t(X/Y/Z)\n" + kTrcLine2 + "60\t60\t1\t1\tmm\t60\t1\t1\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t2000\t9\tmm\n", false, 0, 0, 0, 0, 0},
        // A header that counts no frame or no marker: the file holds no motion.
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t0\t1\tmm\n", false, 0, 0, 0, 0, 0},
        {"PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "60\t60\t1\t0\tmm\n", false, 0, 0, 0, 0, 0},
    };
    // Among the refused headers, one counts 2000 frames of 9 markers while a single short frame
    // line follows. The counts are thus held against what the file can contain, before anyone
    // sizes memory by them.
    for (const Case& c : cases)
    {
        // A fresh object per case, so that nothing read from one header can carry over to the
        // next.
        YRyxFileMotionAnalysisTrc file;
        // Names and a frame follow, so that the counts fit the file.
        ASSERT_EQ(file.Open(Put("h.trc", c.text + kTrcNames + "1\t0\t1\t2\t3\t4\t5\t6\n").c_str(), "r"), 0);
        const HeaderRead header = ReadHeaderOf(file);
        // Fatal on purpose: if the outcome is wrong, the values below have no meaning.
        ASSERT_EQ(header.ok, c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(header.markers, c.markers) << c.text;
        EXPECT_EQ(header.frames, c.frames) << c.text;
        // Rate and scale are compared exactly, without a tolerance, so a scale that is merely
        // close to 0.1 fails.
        EXPECT_EQ(header.rate, c.rate) << c.text;
        EXPECT_EQ(header.scale, c.scale) << c.text;
        // Compares the times' own values rather than seconds, so 2.27 must give the very same time
        // on both sides.
        EXPECT_EQ(header.start.Get(), Seconds(c.start).Get()) << c.text;
    }
}

// Blanks inside a name become underscores. A name that contains "Unnamed" is replaced: "my
// Unnamed7" in second place is expected as "*Unnamed_2", numbered by its place and not by the 7.
// Labels must begin with X, Y, Z in that order, in either letter case; what follows the letter may
// be a number, another letter or nothing.
TEST_F(TrcTest, NamesAndCoordinateLabels)
{
    // For refused lines the list of names stays empty and is not compared.
    struct Case
    {
        std::string lines;
        bool ok;
        std::vector<std::string> names;
    } cases[] = {
        {"Frame#\tTime\tLeft Knee \t\t\tmy Unnamed7\t\t\tC\n\t\tX1\tY1\tZ1\tx2\ty2\tz2\tXa\tYb\tZc\n",
         true,
         {"Left_Knee_", "*Unnamed_2", "C"}},
        {"Frame#\tTime\tA\nB\nC\n\t\tX1\tY1\tZ1\nX2\tY2\tZ2\tX3\nY3\tZ3\n", true, {"A", "B", "C"}},
        // blanks that end the line are no part of the last name; those before a tab are
        {"Frame#\tTime\tLeft Knee \t\t\tB\t\t\tRightHand \n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\tX3\tY3\tZ3\n", true,
         {"Left_Knee_", "B", "RightHand"}},
        {"Frame#\tTime\tA\tB\tRight Hand  \t\t\t\r\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\tX3\tY3\tZ3\n", true,
         {"A", "B", "Right_Hand"}},
        {"frame#\ttime\tA\tB\tC\n\t\tX\tY\tZ\tX\tY\tZ\tX\tY\tZ  \r\n", true, {"A", "B", "C"}},
        {"Frame#\tTime\tA\tB\tC\n\t\tX1\tY1\tZ1\tX2\tZ2\tY2\tX3\tY3\tZ3\n", false, {}},
        {"Frame\tTime\tA\tB\tC\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\tX3\tY3\tZ3\n", false, {}},
        {"Frame#\tTime\tA\tB\n", false, {}},
    };
    // One accepted case spreads names and labels over several lines, so a line break there
    // separates fields just as a tab does. The refused ones swap Y and Z, lack the "#" of the
    // first title, or give two names where the header counts three.
    for (const Case& c : cases)
    {
        YRyxFileMotionAnalysisTrc file;
        // The header counts three markers, so each case has to supply three names and nine labels
        // to be accepted.
        const std::string text = "PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "30\t30\t1\t3\tmm\n" + c.lines;
        ASSERT_EQ(file.Open(Put("n.trc", text).c_str(), "r"), 0);
        const HeaderRead header = ReadHeaderOf(file);
        // The header is valid in each case, so a refusal further down can only come from the names
        // or the labels.
        ASSERT_TRUE(header.ok) << c.lines;
        // The array goes in with one string for each marker the header counted, and the names are
        // read back from those strings.
        YRyxMarkerNameArray names;
        for (int i = 0; i < header.markers; ++i)
            names.Add(new YString);
        ASSERT_EQ(file.ReadAnimationHeader(names, false), c.ok) << c.lines;
        // After a refusal the names may be half filled, so they are not looked at.
        if (!c.ok) continue;
        std::vector<std::string> read;
        for (int i = 0; i < names.GetCount(); ++i)
            read.push_back(names[i]->ToChars());
        EXPECT_EQ(read, c.names) << c.lines;
    }
}

// Each case puts one frame line behind a header for two markers. A point's fourth value is 1 where
// a coordinate was blank, and the blank itself reads as 0: "1, blank, 3" gives {1, 0, 3, 1}. The
// point list can be shorter or longer than the header's count, because the line decides how many
// markers there are.
TEST_F(TrcTest, FrameLinesCharacterByCharacter)
{
    // The expected points, frame and time are compared only for lines that read well; the refused
    // ones carry placeholders.
    struct Case
    {
        std::string line;
        bool ok;
        Frames points;
        int frame;
        double time;
    } cases[] = {
        {"7\t0.5\t1\t2\t3\t4\t5\t6", true, {{1, 2, 3, 0}, {4, 5, 6, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t\t\t\t4\t5\t6 ", true, {{1, 2, 3, 0}, {0, 0, 0, 1}, {4, 5, 6, 0}}, 7, 0.5},
        {"7\t0.5\t1\t\t3\t4\t5\t6", true, {{1, 0, 3, 1}, {4, 5, 6, 0}}, 7, 0.5},
        // The line ends in the empty fields of the second marker, or right after its Z's separator.
        {"7\t0.5\t1\t2\t3\t\t", true, {{1, 2, 3, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t\t\t", true, {{1, 2, 3, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t", true, {{1, 2, 3, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\r\r", true, {{1, 2, 3, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t4\t5\t6\t7\t8\t9", true, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, 7, 0.5},
        // Past the header's two markers, empty fields make a marker only when a value follows.
        {"7\t0.5\t1\t2\t3\t4\t5\t6\t\t\t\t\t\t\t\t\t\t", true, {{1, 2, 3, 0}, {4, 5, 6, 0}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t\t\t\t\t\t\t\t\t\t", true, {{1, 2, 3, 0}, {0, 0, 0, 1}}, 7, 0.5},
        {"7\t0.5\t1\t2\t3\t4\t5\t6\t\t\t\t7\t8\t9\t\t\t\t",
         true,
         {{1, 2, 3, 0}, {4, 5, 6, 0}, {0, 0, 0, 1}, {7, 8, 9, 0}},
         7,
         0.5},
        {"7\t0.5\t1\t2\t3\t4\t5\t6\t\t8\t\t\t\t", true, {{1, 2, 3, 0}, {4, 5, 6, 0}, {0, 8, 0, 1}}, 7, 0.5},
        // A stray character or a field that is no number is damage: the markers after it are not
        // left out of a read that succeeds.
        {"7\t0.5\t1\t2\t3x\t4\t5\t6", false, {}, 0, 0},
        {"7\t0.5\t1\t2\t3\t4\tfive\t6", false, {}, 0, 0},
        {"7\t0.5\t1\t2\t3\t4\t5\t6\tx", false, {}, 0, 0},
        {"7 0.5 1 2 3", true, {{1, 2, 3, 0}}, 7, 0.5},
        {"-3\t-0.005", true, {}, -3, -0.005},
        {"7\t0.5x\t1\t2\t3", false, {}, 0, 0},
        // A marker whose values the line's end cuts short: its missing values are not read as 0.
        {"7\t0.5\t1\t2\t3\t4\t5", false, {}, 0, 0},
        {"7\t0.5\t1\t2\t3\t4\t5\t", false, {}, 0, 0},
        {"7\t0.5\t1\t2\t3\t4", false, {}, 0, 0},
        {"7\t0.5\t1\t2\t3\t\t5\t", false, {}, 0, 0},
        {"7.5\t0.5\t1\t2\t3", false, {}, 0, 0},
        // Leading delimiters go with the line's blank start.
        {"\t\t1\t2", true, {}, 1, 2.0},
    };
    // Counting tabs explains the gaps. In "3, four tabs, 4" the first tab ends the Z value, and
    // the next three end the empty X, Y and Z of a marker, giving {0, 0, 0, 1} before 4 starts the
    // third one.
    for (const Case& c : cases)
    {
        YRyxFileMotionAnalysisTrc file;
        // The line of letters after the frame catches a read that runs over the line's end: it
        // would meet "p" where it expects a number, or the next line's content would show up as
        // another marker.
        const std::string text = "PathFileType\t3\t(X/Y/Z)\tf\n" + kTrcLine2 + "30\t30\t1\t2\tmm\n" +
                                 kTrcNames + c.line + "\n" + std::string(60, 'p') + "\n";
        ASSERT_EQ(file.Open(Put("f.trc", text).c_str(), "r"), 0);
        const HeaderRead header = ReadHeaderOf(file);
        ASSERT_TRUE(header.ok);
        // Two strings, to match the two markers in the header line above.
        YRyxMarkerNameArray names;
        names.Add(new YString);
        names.Add(new YString);
        // This call has to come first: it moves the file past names and labels, so that the next
        // read starts at the frame line.
        ASSERT_TRUE(file.ReadAnimationHeader(names, false));
        // The 32 is no expected count. The results are taken from GetCount() after the read, and
        // that may be 0, as for a line with just a frame number and a time.
        YArrayTemplate<YRyxVector4> points(32);
        YTime time;
        int frame = 0;
        ASSERT_EQ(file.ReadAnimationFrame(points, header.markers, time, frame, Seconds(1.0), false), c.ok)
            << c.line;
        // Checked ahead of the continue, so the delimiters must be back at tab, CR and LF after a
        // refused line as well. A changed set would make the next line split differently.
        EXPECT_STREQ(file.GetDel(), "\t\r\n");
        if (!c.ok) continue;
        Frames read;
        for (int i = 0; i < points.GetCount(); ++i)
            read.push_back({points[i][0], points[i][1], points[i][2], points[i][3]});
        // The tolerance is 0, since each value in the table must come through unchanged.
        ExpectFrames(read, c.points, 0.0, c.line);
        EXPECT_EQ(frame, c.frame);
        // The time comes from the line's second field, so -0.005 stays negative and is not derived
        // from the frame number.
        EXPECT_EQ(time.Get(), Seconds(c.time).Get());
    }
}

// Compares the whole file as text, so a changed tab or blank fails here. Positions go out in
// millimetres with five decimals: 1.5 becomes 15.00000, and 0.000001 becomes 0.00001.
TEST_F(TrcTest, WrittenText)
{
    // The expected start frame is start * rate + 1: 1.0 * 30 + 1 = 31 and 0.25 * 60 + 1 = 16.
    struct Case
    {
        double start;
        double rate;
        const char* startFrame;
    } cases[] = {{0.0, 30.0, "1"}, {1.0, 30.0, "31"}, {0.25, 60.0, "16"}};
    for (const Case& c : cases)
    {
        YRyxNode* set = AddMarkerSet();
        const YTime period = PeriodOf(c.rate);
        // The tab and the line break in this name would split the header line, so both are
        // expected as underscores, while the colon stays. The second point is marked as occluded,
        // and its 7, 8, 9 must not appear in the file.
        AddMarker(set, "Subject:Left\tKnee\n", {{1.5, -2.25, 0.000001, 0}, {7, 8, 9, 1}}, Seconds(c.start),
                  period);
        AddMarker(set, "Head", {{100, 200, 300, 0}, {-1, -2, -3, 0}}, Seconds(c.start), period);
        YRyxWriterMotionAnalysisTrc writer(m_manager);
        ASSERT_TRUE(WriteFrom(writer, Path("out.trc"), 2, Seconds(c.start), c.rate));
        char rate[16], times[2][16];
        // The rate appears three times in the header line, each time with two decimals.
        std::snprintf(rate, sizeof rate, "%.2f", c.rate);
        // The expected times add up the same period the markers were given, so rounding in the
        // period affects both sides alike.
        for (int i = 0; i < 2; ++i)
            std::snprintf(times[i], sizeof times[i], "%.3f",
                          (Seconds(c.start) + period * i).GetSecondDouble());
        // In the second frame four tabs follow the time: one ends the time, and three end the
        // empty X, Y and Z of the occluded marker. The last value of a frame is followed by a
        // blank before the line break.
        EXPECT_EQ(ReadFile(Path("out.trc")),
                  "PathFileType\t4\t(X/Y/Z)\tDorvane\t\n" +
                      std::string("DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t") +
                      "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n" + rate + "\t" + rate +
                      "\t2\t2\tmm\t" + rate + "\t" + c.startFrame + "\t2\t\n" +
                      "Frame#\tTime\tSubject:Left_Knee_\t\t\tHead\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n" + "1\t" +
                      times[0] + "\t15.00000\t-22.50000\t0.00001\t1000.00000\t2000.00000\t3000.00000 \n" +
                      "2\t" + times[1] + "\t\t\t\t-10.00000\t-20.00000\t-30.00000 \n");
        // Without this, the next case would find the markers of this one still there and the count
        // of 2 would no longer hold.
        m_manager.DestroyYRyxNode(set, true);
    }
}

// Writes two markers, reads the file twice and compares the samples. The gaps lie in the middle
// frame for one marker and in the last frame for the other.
TEST_F(TrcTest, RoundTripKeepsNamesStartAndGaps)
{
    const YTime period = PeriodOf(60.0);
    // These values survive five decimals in millimetres: 30.125 is written as 301.25000 and 0.001
    // as 0.01000. The tolerance below therefore only has to cover floating-point rounding.
    const Frames knee = {{1.5, -2.25, 30.125, 0}, {7, 8, 9, 1}, {-1234.5, 0.001, 2, 0}};
    const Frames head = {{100, 200, 300, 0}, {101, 201, 301, 0}, {102, 202, 302, 1}};
    YRyxNode* set = AddMarkerSet();
    AddMarker(set, "Knee", knee, Seconds(2.0), period);
    AddMarker(set, "Head", head, Seconds(2.0), period);
    YRyxWriterMotionAnalysisTrc writer(m_manager);
    ASSERT_TRUE(WriteFrom(writer, Path("trip.trc"), 3, Seconds(2.0), 60.0));
    // The source markers go before the reading starts, so what is found afterwards comes from the
    // file.
    m_manager.DestroyYRyxNode(set, true);
    // The same file is read with gaps held at the last valid position and with gaps left at zero.
    for (const bool hold : {true, false})
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderMotionAnalysisTrc reader(m_manager);
        ASSERT_TRUE(ReadInto(
            reader, Path("trip.trc"),
            [&](YStreamOptionsMotion& options)
            {
                // The start goes through a frame number: 2 seconds at 60 Hz is written as frame
                // 121, and (121 - 1) / 60 gives 2 again.
                EXPECT_EQ(options.GetStart().Get(), Seconds(2.0).Get());
                // Holding is the default, so just the other pass has to change the option.
                if (!hold)
                    options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition,
                                      YStreamOptionsMotion::eOff);
            },
            scene));
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Knee", "Head"}));
        Frames kneeRead = knee, headRead = head;
        // The 7, 8, 9 of the occluded point were never written, so they cannot return. Held, the
        // gap repeats the frame before it; not held, it is zero. In both cases the fourth value
        // stays 1, so the gap is still known as one.
        kneeRead[1] = hold ? Point{1.5, -2.25, 30.125, 1} : Point{0, 0, 0, 1};
        headRead[2] = hold ? Point{101, 201, 301, 1} : Point{0, 0, 0, 1};
        ExpectFrames(Sample(parent->GetChild(0), Seconds(2.0), period, 3), kneeRead, 1e-6, "Knee");
        ExpectFrames(Sample(parent->GetChild(1), Seconds(2.0), period, 3), headRead, 1e-6, "Head");
        // Each pass has a scene of its own, so child 0 of the root belongs to the current read.
        m_manager.DestroyYRyxScene(scene, true);
    }
}

// Such a file has three lines: the time code, its kind and the rate. The frame field must fit the
// rate, so 24 is accepted for EBU and 25 is refused.
TEST_F(TrcTest, TimeCodeLines)
{
    YTime hours;
    hours.SetTime(10, 0, 0, 0, 0, YTime::eMode30);
    // For EBU the kind decides: the case gives 30 on its third line, yet the time is expected in
    // the 25-frame PAL mode.
    YTime ebu;
    ebu.SetTime(1, 2, 3, 24, 0, YTime::eModePal);
    YTime clock;
    clock.SetTime(0, 0, 1, 12, 0, YTime::eMode24);
    // In drop-frame counting, minute 1 has no frames 0 and 1, so 0:1:0:2 is the first frame of
    // that minute.
    YTime drop;
    drop.SetTime(0, 1, 0, 2, 0, YTime::eModeNtscDrop);
    struct Case
    {
        std::string text;
        bool ok;
        YTime time;
    } cases[] = {
        {"10:00:00:00\nSMPTE\n30\n", true, hours},
        {"10:00:00:00\nSMPTE 30\n30.0 fps\n", true, hours},
        {"1:2:3:24\nEBU\n30\n", true, ebu},
        {"1:2:3:25\nEBU\n25\n", false, {}},
        {"0:0:1:12\nsystem clock\n24\n", true, clock},
        {"0:0:1:12\nSystem Clock\n23\n", false, {}},
        {"0:1:0:2\nSMPTE\n29.97\n", true, drop},
        {"0:0:0:31\nSMPTE\n30\n", false, {}},
        {"0:0:0:-1\nSMPTE\n30\n", false, {}},
        {"0:0:0:0\nsmpte\n30\n", false, {}},
        {"10:00:00\nSMPTE\n30\n", false, {}},
        {"10 : 00:00:00\nSMPTE\n30\n", false, {}},
        {"10:00:00:00\nSMPTE\nthirty\n", false, {}},
        {"10:00:00:00\nSMPTE\n", false, {}},
    };
    // Refused are a frame field that is negative or too high, a missing field, a blank before a
    // colon, "smpte" in small letters, and a rate that is absent or no number.
    for (const Case& c : cases)
    {
        // Reads the string through a stream without a file on disk. The cast is needed because
        // fmemopen takes a non-const buffer; mode "r" does not write to it, and the text outlives
        // the stream.
        FILE* file = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        ASSERT_NE(file, nullptr);
        YTime time = Seconds(-5.0);
        // Called without a reader object, since the function needs just the open stream.
        EXPECT_EQ(YRyxReaderMotionAnalysisTrc::GetTCFileTimecode(file, time), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(time.Get(), c.time.Get()) << c.text;
        }
        // The stream stays the caller's to close, whether or not the lines were accepted.
        std::fclose(file);
    }
}

// Compares two possible starts: 10 hours from the time-code file and 1 second from the TRC header.
TEST_F(TrcTest, TheTimeCodeFileReplacesTheStart)
{
    YTime hours;
    hours.SetTime(10, 0, 0, 0, 0, YTime::eMode30);
    // Found and loaded with the default answer; the file's own start (frame 31 at 30 Hz) is replaced.
    EXPECT_EQ(StartWithTimeCode("10:00:00:00\nSMPTE\n30\n").Get(), hours.Get());
    // With no time-code file the header's start stays.
    EXPECT_EQ(StartWithTimeCode("", false).Get(), Seconds(1.0).Get());
    // Frame 30 does not exist at 25 frames per second, so the file is refused and the header's
    // start stays too.
    EXPECT_EQ(StartWithTimeCode("1:0:0:30\nEBU\n25\n").Get(), Seconds(1.0).Get());
    // With the switch off, the same valid file that gave 10 hours above must have no effect.
    YRyxReaderMotionAnalysisTrc::smLoadTCFile = false;
    EXPECT_EQ(StartWithTimeCode("10:00:00:00\nSMPTE\n30\n").Get(), Seconds(1.0).Get());
    // A folder of that name is not a time-code file.
    YRyxReaderMotionAnalysisTrc::smLoadTCFile = true;
    std::filesystem::remove(Path("take.tc"));
    std::filesystem::create_directory(Path("take.tc"));
    EXPECT_EQ(StartWithTimeCode("", false).Get(), Seconds(1.0).Get());
}

// Calls GetTimeOffset directly, so that a question box can be set first. A "No" skips the file for
// this read; only "No" together with the wish not to be asked again turns loading off for later
// reads.
TEST_F(TrcTest, TheQuestionAndTheSwitches)
{
    // Here loads is what this read does, and loadAfter is what the static switch says once it is
    // done.
    struct Case
    {
        std::string timeCode;
        int answer;
        bool stopAsking;
        bool loads;
        std::vector<std::string> questions;
        bool loadAfter;
    } cases[] = {
        {"10:00:00:00\nSMPTE\n30\n", 1, false, true, {"Time Code File|Load take.tc?|Yes|No"}, true},
        {"10:00:00:00\nSMPTE\n30\n", 2, false, false, {"Time Code File|Load take.tc?|Yes|No"}, true},
        {"10:00:00:00\nSMPTE\n30\n", 2, true, false, {"Time Code File|Load take.tc?|Yes|No"}, false},
        {"10:00:00:00\nSMPTE\n30\n", 1, true, true, {"Time Code File|Load take.tc?|Yes|No"}, true},
        {"bad\n",
         1,
         false,
         false,
         {"Time Code File|Load take.tc?|Yes|No", "Time Code File|take.tc is invalid|Ok|-"},
         true},
    };
    for (const Case& c : cases)
    {
        // The reader and the callback change these switches during a case, so resetting them once
        // per test is not enough.
        YRyxReaderMotionAnalysisTrc::smLoadTCFile = true;
        YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile = false;
        gTrcQuestions.clear();
        gTrcAnswer = c.answer;
        gTrcStopAsking = c.stopAsking;
        // An empty TRC file will do, because the header is not read here; its name leads to
        // take.tc.
        const std::string path = Put("take.trc", "");
        Put("take.tc", c.timeCode);
        YRyxReaderMotionAnalysisTrc reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(path.c_str()));
        YStreamOptionsMotion options;
        options.QuestionBoxCallback = TrcQuestion;
        // Any start other than 3 seconds afterwards shows that the time code was taken.
        options.SetStart(Seconds(3.0));
        reader.GetTimeOffset(&options);
        EXPECT_EQ(options.GetStart().Get() != Seconds(3.0).Get(), c.loads) << c.answer;
        // The invalid file leads to two boxes: first the question, then a message with a single
        // button, recorded with "-" in second place.
        EXPECT_EQ(gTrcQuestions, c.questions);
        EXPECT_EQ(YRyxReaderMotionAnalysisTrc::smLoadTCFile, c.loadAfter);
        // Told not to ask, a later read loads without a question.
        if (c.stopAsking && c.loadAfter)
        {
            gTrcQuestions.clear();
            // The first call has already replaced the start, so it must go back to 3 seconds, or
            // the last check would pass without a second load.
            options.SetStart(Seconds(3.0));
            reader.GetTimeOffset(&options);
            EXPECT_TRUE(gTrcQuestions.empty());
            EXPECT_NE(options.GetStart().Get(), Seconds(3.0).Get());
        }
    }
}

// The public TRC files of other writers: CR CR LF line ends, trailing tabs, blank coordinates,
// frames without any marker, blank-separated first lines.
TEST_F(TrcTest, FilesOfOtherWriters)
{
    // The files lie outside the test's own folder; where they are absent the test is skipped and
    // does not fail.
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "trc");
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder";
    const std::string folder = corpus + "/";
    // The expected values are in centimetres, as read. The lastMarker index names the marker to
    // sample in the last frame and need not be the file's last one: for test_file_05.trc it is 3
    // of 8.
    struct Case
    {
        const char* file;
        int markers;
        int nodes; // with an unnamed one per surplus column that holds a value; empty ones make none
        int frames;
        double rate;
        const char* firstName;
        const char* lastName;
        Point first; // the first marker in the first frame
        int lastMarker;
        Point last; // that marker in the last frame
        double start = 0.0; // the first frame's time, as the Time column gives it
    } cases[] = {
        {"test_file_01.trc",
         2,
         2,
         4,
         60.0,
         "HeadTop",
         "ForeHead",
         {-289.41709, 166.31084, -325.551221, 0},
         1,
         {-283.076855, 153.533289, -316.100732, 0}},
        {"test_file_02.trc",
         37,
         37,
         936,
         200.0,
         "LAS1",
         "LACR1",
         {32.495004, 94.487946, -74.072955, 0},
         36,
         {27.029837, 140.21954, -63.966968, 0}},
        {"test_file_03.trc",
         46,
         64,
         466,
         60.0,
         "HeadTop",
         "Floor4",
         {0, 0, 0, 1},
         45,
         {416.269824, 2.296745, 490.616846, 0}},
        {"test_file_04.trc",
         37,
         37,
         2,
         200.0,
         "LASI",
         "LACR1",
         {32.495004, 94.487946, -74.072955, 0},
         36,
         {27.034781, 140.39229, -63.139935, 0}},
        {"test_file_05.trc",
         8,
         8,
         4,
         100.0,
         "PEL_MO",
         "HED_MP",
         {24.004201, -105.766003, 95.2255, 0},
         3,
         {24.112875, -98.632684, 114.113745, 0},
         2.27},
        {"test_file_06_2tab_one_space.trc",
         9,
         9,
         1091,
         100.0,
         "gu",
         "ai",
         {-7.4708, -2.2067, 16.3892, 0},
         8,
         {-14.382, -8.0366, 4.3984, 0}},
    };
    // A named object, so that it lasts until the end of the test and covers each read below.
    const ReducerOff reducerOff;
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderMotionAnalysisTrc reader(m_manager);
        YTime start, period;
        // Starts at -1, so a callback that was never run shows up as a wrong count.
        int frames = -1;
        ASSERT_TRUE(ReadInto(
            reader, folder + c.file,
            [&](YStreamOptionsMotion& options)
            {
                // The options are valid only during the read, so what the later checks need is
                // copied out here.
                frames = options.GetFrameCount();
                EXPECT_EQ(options.GetFrameRate(), c.rate) << c.file;
                start = options.GetStart();
                period = options.GetFramePeriod();
            },
            scene))
            << c.file << ": " << reader.GetLastErrorString();
        EXPECT_EQ(frames, c.frames) << c.file;
        // In test_file_05.trc the start is frame 228 at 100 Hz, which gives 227 / 100 = 2.27
        // seconds.
        EXPECT_NEAR(start.GetSecondDouble(), c.start, 1e-9) << c.file;
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        ASSERT_NE(parent, nullptr);
        const std::vector<std::string> names = ChildNames(parent);
        // Fatal, because names is indexed below by the marker count.
        ASSERT_EQ(int(names.size()), c.nodes) << c.file;
        EXPECT_EQ(names.front(), c.firstName) << c.file;
        // Nodes for surplus columns come after the named ones: with 46 markers and 64 nodes, the
        // last name of the header is at index 45.
        EXPECT_EQ(names[size_t(c.markers) - 1], c.lastName) << c.file;
        const Frames first = Sample(parent->GetChild(0), start, period, 1);
        ExpectFrames(first, {c.first}, 1e-6, c.file);
        // The last frame lies frames - 1 periods after the start: 936 frames at 200 Hz end 935 *
        // 0.005 = 4.675 seconds after it.
        const Frames last =
            Sample(parent->GetChild(c.lastMarker), start + period * (c.frames - 1), period, 1);
        ExpectFrames(last, {c.last}, 1e-6, c.file);
        // In test_file_03.trc the first point is all zeros, which says little about the curve, so
        // the marker must also be shown to have keys.
        EXPECT_EQ(parent->GetChild(0)->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount() > 0, true);
        m_manager.DestroyYRyxScene(scene, true);
    }
    // The count is taken from the table, so it follows when a row is added.
    CorpusFilesRead(corpus, int(std::size(cases)));
}

} // namespace trctest
