// AOA and MCD files: the header pattern, marker lines, the written text, and round trips through the
// writer and the reader of each kind.
#include "mocap/yryxfileadaptiveoptics.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/tests/yryxmocaptest.h"

#include <string>
#include <vector>

namespace aoatest
{
using namespace ryxmocaptest;

// Adds nothing to MocapTest; the separate type only groups these tests under their own suite name.
class AdaptiveOpticsTest : public MocapTest
{
};

// Each row is written to disk, opened and read up to the header line. The accepted rows show what
// the pattern tolerates: any case, tabs for blanks, leading comment and blank lines, and extra
// text after the rate.
TEST_F(AdaptiveOpticsTest, HeaderFollowsThePatternInAnyCase)
{
    // For a refused row only ok is compared, so its zeros for markers, frames and rate are
    // fillers. The braces give markers before frames, the reverse of their order in the header
    // text.
    struct Case
    {
        std::string text;
        bool ok;
        int markers, frames;
        double rate;
    } cases[] = {
        {"frames = 1 markers = 1 Hz = 60\n1 2 3\n", true, 1, 1, 60.0},
        {"FRAMES = 1 Markers = 1 hz = 29.97\n1 2 3\n", true, 1, 1, 29.97},
        {"# capture\nsubject x\n\nframes\t=\t1\tmarkers = 1 Hz = 1e3 extra\n1 2 3\n", true, 1, 1, 1000.0},
        // A header that counts no frame or no marker: the file holds no motion.
        {"frames = 0 markers = 1 Hz = 60\n", false, 0, 0, 0},
        {"frames = 1 markers = 0 Hz = 60\n\n", false, 0, 0, 0},
        {"frames=1 markers=1 Hz=60\n1 2 3\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 Hz = 0\n1 2 3\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 Hz = inf\n1 2 3\n", false, 0, 0, 0},
        {"frames = -1 markers = 1 Hz = 60\n1 2 3\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 fps = 60\n1 2 3\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 Hz =\n60\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        // A marker needs at least a byte in each frame.
        {"frames = 4 markers = 2 Hz = 60\n1 2 3\n", false, 0, 0, 0},
        {"frames = 0 markers = 2 Hz = 60\n", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new file object for each row keeps the header of one row from answering for the next.
        YRyxFileAdaptiveOptics file;
        ASSERT_EQ(file.Open(Put("h.aoa", c.text).c_str(), "r"), 0);
        const HeaderRead header = ReadHeaderOf(file);
        // An assertion here ends the whole test at the first wrong verdict, because the figures
        // compared below have a meaning only after an accepted header.
        ASSERT_EQ(header.ok, c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(header.markers, c.markers) << c.text;
        EXPECT_EQ(header.frames, c.frames) << c.text;
        // Exact comparison works because the text and the literal are both the double nearest to
        // the same decimal, as with 29.97.
        EXPECT_EQ(header.rate, c.rate) << c.text;
        EXPECT_EQ(header.scale, 1.0);
        EXPECT_EQ(header.start.Get(), 0);
        // Asked again, the header reads the same.
        EXPECT_EQ(ReadHeaderOf(file).markers, c.markers);
    }
}

// Reads a single frame of two markers for each row. A marker takes one line: numbers after the
// third are ignored, and a line with fewer is not completed from the next one, so "4 5" followed
// by "6" fails.
TEST_F(AdaptiveOpticsTest, MarkerLinesGiveThreeNumbers)
{
    struct Case
    {
        std::string body;
        // With exactZero on, a marker at exactly 0 0 0 reads as occluded, fourth value 1. With it
        // off the same line gives a seen marker at the origin, fourth value 0.
        bool exactZero;
        bool ok;
        Frames points;
    } cases[] = {
        {"1 2 3\n4.5 -5e-1 6 7 8\n", true, true, {{1, 2, 3, 0}, {4.5, -0.5, 6, 0}}},
        {"0 0 0\n-0 0.0 0e5\n", true, true, {{0, 0, 0, 1}, {0, 0, 0, 1}}},
        {"0 0 0\n0 0 1e-300\n", false, true, {{0, 0, 0, 0}, {0, 0, 1e-300, 0}}},
        {"\r\n1\t2\t3\r\n\n 4 5 6\r\n", true, true, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        {"1 2 3\n4 5\n6\n", true, false, {}},
        {"1 2 3\n", true, false, {}},
        {"1 2 x\n4 5 6\n", true, false, {}},
    };
    for (const Case& c : cases)
    {
        YRyxFileAdaptiveOptics file;
        // The padding stands after the marker lines, so in the row with only "1 2 3" the second
        // marker meets text that is not three numbers instead of the end of the file.
        ASSERT_EQ(
            file.Open(Put("f.aoa", "frames = 1 markers = 2 Hz = 60\n" + c.body + "padding padding\n").c_str(),
                      "r"),
            0);
        const HeaderRead header = ReadHeaderOf(file);
        ASSERT_TRUE(header.ok);
        YArrayTemplate<YRyxVector4> points(32);
        const YTime period = Seconds(1.0 / 60.0);
        YTime time;
        // The read advances both counters itself: after one frame the number goes from 0 to 1 and
        // the time from 0 to one period.
        int frame = 0;
        ASSERT_EQ(file.ReadAnimationFrame(points, header.markers, time, frame, period, c.exactZero), c.ok)
            << c.body;
        if (!c.ok) continue;
        Frames read;
        // The fourth component carries the occlusion flag, not a coordinate, so it is compared
        // along with the position.
        for (int i = 0; i < points.GetCount(); ++i)
            read.push_back({points[i][0], points[i][1], points[i][2], points[i][3]});
        ExpectFrames(read, c.points, 0.0, c.body);
        EXPECT_EQ(frame, 1);
        EXPECT_EQ(time.Get(), period.Get());
    }
}

// The lines run frame by frame, with the markers in scene order inside a frame, and no marker name
// is written. Numbers keep six significant digits: 123456.75 becomes 123457 and 1e-5 becomes
// 1e-05. The occluded second point of the first marker is written like a seen one.
TEST_F(AdaptiveOpticsTest, WrittenTextAndRateInTheShortestForm)
{
    for (const double rate : {29.97, 60.0})
    {
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, "Subject:LKNE", {{1.5, -2.25, 1e-5, 0}, {123456.75, 0.1, 0.0, 1}}, YTime(),
                  PeriodOf(rate));
        AddMarker(set, "RKNE", {{1, 2, 3, 0}, {4, 5, 6, 0}}, YTime(), PeriodOf(rate));
        YRyxWriterAdaptiveOptics writer(m_manager, false);
        ASSERT_TRUE(WriteFrom(writer, Path("out.aoa"), 2, YTime(), rate));
        const std::string hz = rate == 60.0 ? "60" : "29.97";
        EXPECT_EQ(ReadFile(Path("out.aoa")),
                  "frames = 2 markers = 2 Hz = " + hz + "\n1.5 -2.25 1e-05\n1 2 3\n123457 0.1 0\n4 5 6\n");
        // Without this the second rate would start with the markers of the first still in the
        // scene, and the expected text counts just two.
        m_manager.DestroyYRyxNode(set, true);
    }
}

TEST_F(AdaptiveOpticsTest, RoundTripsWithinThePrintedPrecision)
{
    const YTime period = Seconds(1.0 / 60.0);
    // No value has more than six significant digits, so the printed text does not round them.
    const Frames first = {{1.5, -2.25, 300.125, 0}, {-1e-3, 12345.6, 7, 0}, {0.5, 0.25, 0.125, 0}};
    // An occluded marker is written where it is: it reads back seen, unless it stands at exactly 0.
    const Frames second = {{4, 5, 6, 1}, {0, 0, 0, 1}, {-4, -5, -6, 0}};
    // The second key was written as 0 0 0, which reads as a gap, and the gap takes the last seen
    // position, 4 5 6, with the occlusion flag set.
    const Frames secondRead = {{4, 5, 6, 0}, {4, 5, 6, 1}, {-4, -5, -6, 0}};
    for (const bool mcd : {false, true})
    {
        YRyxScene* written = m_scene;
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, "A", first, Seconds(1.0), period);
        AddMarker(set, "B", second, Seconds(1.0), period);
        const std::string path = Path(mcd ? "trip.mcd" : "trip.aoa");
        YRyxWriterAdaptiveOptics writer(m_manager, mcd);
        ASSERT_TRUE(WriteFrom(writer, path, 3, Seconds(1.0), 60.0));
        // The written set goes before the read, so the node found below can only come from the
        // file.
        m_manager.DestroyYRyxNode(set, true);

        YRyxReaderAdaptiveOptics reader(m_manager, mcd);
        ASSERT_TRUE(ReadInto(reader, path));
        YRyxNode* parent = TopNode(mcd ? "Model::MCD:optical" : "Model::AOA:optical");
        ASSERT_NE(parent, nullptr);
        // The names A and B are not in the file, so the read numbers the markers from 1 in the
        // order of their lines.
        EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Marker1", "Marker2"}));
        // AOA keeps no start: the read starts at 0.
        ExpectFrames(Sample(parent->GetChild(0), YTime(), period, 3), first, 1e-5, "A");
        ExpectFrames(Sample(parent->GetChild(1), YTime(), period, 3), secondRead, 1e-5, "B");
        EXPECT_STREQ(written->GetCurrentTakeName(), "trip");
        m_manager.DestroyYRyxNode(parent, true);
    }
}

} // namespace aoatest
