// C3D files: hand-made files of each processor type, what the parameters mean for names, units,
// axes and start, round trips through the writer and the reader, the written bytes, refused and
// failed writes, damaged and hostile files, and the files of other writers.
#include "foundation/tests/corpusfolder.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilevicon.h"
#include "mocap/yryxreadervicon.h"
#include "mocap/yryxwritervicon.h"
#include "mocap/tests/vicontest.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace vicontest
{
using namespace ryxmocaptest;

// Checks C3D import and export from bytes to scene and back. Files are put together byte by byte,
// written from markers in the scene, or taken from a corpus folder, then go through the reader or
// the bare file object, and names, positions, times, written bytes and error texts are compared. A
// position is {x, y, z, occluded} in centimetres, with 1 in the fourth place for an occluded
// marker. The tests share the scene and manager of the base fixture, so a test that loops over
// files calls ClearScene between rounds; otherwise the next lookup of the optical node could meet
// the last round's. Options got from a reader or writer are destroyed by the test after their last
// use.
class ViconTest : public MocapTest
{
protected:
    // Reads through the reader with occluded markers left as the file gives them.
    bool ReadC3d(const std::string& path, YString* error = nullptr,
                 const std::function<void(YStreamOptionsMotion&)>& adjust = {})
    {
        YRyxReaderVicon reader(m_manager);
        const bool ok = ReadInto(reader, path,
                                 [&](YStreamOptionsMotion& options)
                                 {
                                     // Switched off so that an occluded sample keeps the
                                     // coordinates and flag of the file and can be compared with
                                     // them. The caller's adjust runs after this and so has the
                                     // last word on any option.
                                     options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition,
                                                       YStreamOptionsMotion::eOff);
                                     if (adjust) adjust(options);
                                 });
        // Taken while the local reader still exists, and filled on success as well as on failure.
        if (error) *error = reader.GetLastErrorString();
        return ok;
    }

    // The file object over the bytes, through its header and names.
    struct Names
    {
        // Becomes true only when the file opened, its header and names were read, and one frame
        // followed. After an early return the lists may be empty, so a caller must test it before
        // indexing points.
        bool ok = false;
        std::vector<std::string> names;
        Frames points;
    };
    // Goes below the reader, straight to the file object, so that labels and axes can be checked
    // without building nodes. The calls must keep this order, since each one continues in the file
    // where the one before it stopped: open, header, names, then the first frame. The caller gives
    // the marker count, which has to match the points of the header it built.
    Names ReadNames(const std::string& bytes, int markers, bool keepActorPrefix)
    {
        Names result;
        YRyxFileVicon file;
        if (file.Open(Put("n.c3d", bytes).c_str(), "rb") != 0) return result;
        HeaderRead header = ReadHeaderOf(file);
        if (!header.ok) return result;
        YRyxMarkerNameArray names;
        // The array gets one string per marker before the header is read; ReadAnimationHeader is
        // handed these strings and the names are read back out of the same array.
        for (int i = 0; i < markers; ++i)
            names.Add(new YString);
        if (!file.ReadAnimationHeader(names, keepActorPrefix)) return result;
        for (int i = 0; i < names.GetCount(); ++i)
            result.names.emplace_back(names[i]->ToChars());
        YArrayTemplate<YRyxVector4> points;
        YTime time;
        int frame = 0;
        // Only the first frame is read. The period of 30 frames a second is a stand-by value: the
        // time it leads to is not looked at here.
        result.ok = file.ReadAnimationFrame(points, markers, time, frame, PeriodOf(30.0), false);
        for (int i = 0; i < points.GetCount(); ++i)
            result.points.push_back({points[i][0], points[i][1], points[i][2], points[i][3]});
        return result;
    }

    // Two markers in a take of the rate from the start.
    void TwoMarkers(const Frames& a, const Frames& b, YTime start, double rate, const char* first = "Subj:LKNE")
    {
        // Both markers hang under one marker set and share start and rate. The second is named "B"
        // in each take, so only the first name can be chosen by the test.
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, first, a, start, PeriodOf(rate));
        AddMarker(set, "B", b, start, PeriodOf(rate));
    }
    // With RYX_C3D_CORPUS_DIR set, the files of the tests are kept there (the fuzz target's seeds).
    static void DumpSeed(const std::string& name, const std::string& bytes)
    {
        // Without the variable this does nothing, so an ordinary run writes no file outside its
        // own folder.
        if (const char* folder = std::getenv("RYX_C3D_CORPUS_DIR")) WriteFile(std::string(folder) + "/" + name, bytes);
    }
    void ClearScene()
    {
        // Takes the first child again and again instead of counting up, because the children move
        // down as nodes are destroyed and an index would skip some.
        YRyxNode* root = m_scene->GetRootNode();
        while (root->GetChildCount() > 0)
            m_manager.DestroyYRyxNode(root->GetChild(0), true);
    }
};

TEST_F(ViconTest, FixtureOfEachProcessorType)
{
    // Two markers, two frames, an analog value per frame; the second marker occluded in frame 2.
    for (int processor = 1; processor <= 3; ++processor)
        for (bool floating : {true, false})
        {
            // Three processor types times two number formats make six files with the same content,
            // so a difference between them points at byte order or float layout and not at the
            // data.
            const Encoding e{processor};
            Header h;
            h.points = 2;
            h.analog = 1;
            h.first = 240;
            h.last = 241;
            h.rate = 120.0f;
            // The sign of the header's scale tells the formats apart: negative means floats,
            // positive means integers to be multiplied by it. With 0.5 the coordinates below are
            // stored doubled, so x = 10 mm is written as 20 and read as 20 * 0.5 = 10.
            h.scale = floating ? -1.0f : 0.5f;
            const std::string entries = Group(e, "POINT", 1) + Labels(e, {"Subj:LKNE", "RKNE"}, 10);
            std::string data;
            for (int f = 0; f < 2; ++f)
            {
                for (int m = 0; m < 2; ++m)
                {
                    // Only the second marker of the second frame is invalid, which shows that the
                    // flag belongs to one sample and spills over to neither the other marker nor
                    // the other frame.
                    const bool valid = !(f == 1 && m == 1);
                    // The values differ by frame in x and by marker in y, so swapped frames or
                    // markers show up. Frame 2 of marker 1 is (11, 20, -30) mm, which becomes
                    // (-1.1, -3.0, 2.0) cm.
                    const float x = 10.0f + float(f), y = 20.0f * float(m + 1), z = -30.0f;
                    data += floating ? FloatPoint(e, x, y, z, valid)
                                     : IntPoint(e, int(x * 2), int(y * 2), int(z * 2), valid);
                }
                // The analog value follows the points of its frame in the same number format. The
                // reader has to step over it; if it did not, 99 would be taken for the first x of
                // the second frame.
                data += floating ? e.Float(99.0f) : e.Short(99);
            }
            const std::string label = "processor " + std::to_string(processor) + (floating ? " float" : " int");
            DumpSeed("c3d_processor" + std::to_string(processor) + (floating ? "_float" : "_int"), File(e, h, entries, data));
            ASSERT_TRUE(ReadC3d(Put("fixture.c3d", File(e, h, entries, data)))) << label;
            YRyxNode* parent = TopNode("Model::C3D:optical");
            ASSERT_NE(parent, nullptr) << label;
            EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"LKNE", "RKNE"})) << label;
            // 240 / 120 = 2 seconds; file (X, Y, Z) in mm reads as (-X, Z, Y) in cm.
            const YTime start = Seconds(2.0), period = PeriodOf(120.0);
            ExpectFrames(Sample(parent->GetChild(0), start, period, 2), {{-1.0, -3.0, 2.0, 0}, {-1.1, -3.0, 2.0, 0}},
                         1e-6, label);
            ExpectFrames(Sample(parent->GetChild(1), start, period, 2), {{-1.0, -3.0, 4.0, 0}, {-1.1, -3.0, 4.0, 1}},
                         1e-6, label);
            ClearScene();
        }
}

TEST_F(ViconTest, ParametersGiveNamesUnitsAndAxes)
{
    const Encoding e{1};
    const std::string point = Group(e, "POINT", 1);
    const std::string labels = Labels(e, {"Subj:LKNE", "LKNE:x:y"}, 12);
    // Each case is a parameter section with the names and the first position it must give. Labels
    // lose what stands before their first colon, and later colons become "_": "LKNE:x:y" reads as
    // "x_y". The prefix stays only when keepPrefix is set and USES_PREFIXES is 0. A missing or
    // blank label gives the marker's four-digit number. Units scale to centimetres, so 10 in reads
    // as 25.4, and an unknown unit such as "V" is taken as millimetres.
    struct Case
    {
        std::string entries;
        // Passed on as keepActorPrefix. Without a USES_PREFIXES entry it does not keep the prefix
        // by itself, as the second case shows.
        bool keepPrefix;
        std::vector<std::string> names;
        Point first; // file point (10, 20, 30) mm
    } cases[] = {
        {point, true, {"0000", "0001"}, {-1, 3, 2, 0}},
        {point + labels, true, {"LKNE", "x_y"}, {-1, 3, 2, 0}},
        {point + labels + Entry(e, "USES_PREFIXES", 2, 2, {}, e.Short(0)), true, {"Subj_LKNE", "LKNE_x_y"}, {-1, 3, 2, 0}},
        {point + labels + Entry(e, "USES_PREFIXES", 2, 2, {}, e.Short(0)), false, {"LKNE", "x_y"}, {-1, 3, 2, 0}},
        // LABELS of another group and a blank label.
        {point + Group(e, "ANALOG", 2) + Labels(e, {"F1", "F2"}, 4, 2) + Labels(e, {"    ", "Z"}, 4), true,
         {"0000", "Z"}, {-1, 3, 2, 0}},
        {point + Chars(e, "UNITS", "m"), true, {"0000", "0001"}, {-1000, 3000, 2000, 0}},
        {point + Chars(e, "UNITS", "Mm"), true, {"0000", "0001"}, {-1, 3, 2, 0}},
        {point + Chars(e, "UNITS", "cm"), true, {"0000", "0001"}, {-10, 30, 20, 0}},
        {point + Chars(e, "UNITS", "in"), true, {"0000", "0001"}, {-25.4, 76.2, 50.8, 0}},
        {point + Chars(e, "UNITS", "FT"), true, {"0000", "0001"}, {-304.8, 914.4, 609.6, 0}},
        {point + Chars(e, "UNITS", "V"), true, {"0000", "0001"}, {-1, 3, 2, 0}},
        // An analog channel's units say nothing of the points.
        {point + Group(e, "ANALOG", 2) + Chars(e, "UNITS", "mV", 2), true, {"0000", "0001"}, {-1, 3, 2, 0}},
        {point + Chars(e, "X_SCREEN", "+X") + Chars(e, "Y_SCREEN", "+Z"), true, {"0000", "0001"}, {-1, 3, 2, 0}},
        // A turn, never a mirror: with -X across, file Y points to the scene's -z.
        {point + Chars(e, "X_SCREEN", "-X"), true, {"0000", "0001"}, {1, 3, -2, 0}},
        // -Y across and Z up: X to scene z, Y to scene x, Z up.
        {point + Chars(e, "X_SCREEN", "-Y") + Chars(e, "Y_SCREEN", "+z"), true, {"0000", "0001"}, {2, 3, 1, 0}},
        {point + Chars(e, "X_SCREEN", "+Q") + Entry(e, "Y_SCREEN", 1, 2, {}, e.Short(1)), true, {"0000", "0001"},
         {-1, 3, 2, 0}},
    };
    Header h;
    h.points = 2;
    // The second point is marked invalid, so each case also checks that its occluded flag comes
    // through, whatever the units and axes do to the coordinates.
    const std::string data = FloatPoint(e, 10, 20, 30) + FloatPoint(e, 1, 1, 1, false);
    for (const Case& c : cases)
    {
        const Names read = ReadNames(File(e, h, c.entries, data), 2, c.keepPrefix);
        // Stops the test here, because the lines below index points, which is empty after a failed
        // read.
        ASSERT_TRUE(read.ok) << c.entries;
        EXPECT_EQ(read.names, c.names) << c.entries;
        ExpectFrames({read.points[0]}, {c.first}, 1e-9, c.entries);
        EXPECT_EQ(read.points[1][3], 1.0);
    }
}

// Every pair of signed screen axes: the scene's up (y) is the file's vertical screen axis and its
// -x the horizontal one, and the map is a turn (determinant 1); a horizontal axis along the vertical
// one gives way to +X (+Y when the file is X up). The 24 pairs across each other give the 24 turns
// that keep axes on axes.
TEST_F(ViconTest, ScreenAxesTurnTheFileUpright)
{
    const Encoding e{1};
    // The order matters to the arithmetic below: index / 2 is the file axis (0 for X, 1 for Y, 2
    // for Z) and an odd index means the negative direction.
    const char* const axes[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    Header h;
    h.points = 3;
    // One centimetre along each file axis.
    const std::string data = FloatPoint(e, 10, 0, 0) + FloatPoint(e, 0, 10, 0) + FloatPoint(e, 0, 0, 10);
    std::vector<std::vector<double>> turns;
    for (int across = 0; across < 6; ++across)
        for (int up = 0; up < 6; ++up)
        {
            const std::string label = std::string(axes[across]) + " " + axes[up];
            // No UNITS entry is given, so the data counts as millimetres and the 10 along an axis
            // reads as 1 cm. The three points read are therefore the columns of the axis map
            // itself, with no scale left in them.
            const Names read = ReadNames(File(e, h,
                                              Group(e, "POINT", 1) + Chars(e, "X_SCREEN", axes[across]) +
                                                  Chars(e, "Y_SCREEN", axes[up]),
                                              data),
                                         3, false);
            ASSERT_TRUE(read.ok) << label;
            // m[r][c]: scene axis r of file axis c.
            double m[3][3];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    m[r][c] = read.points[size_t(c)][size_t(r)];
            // A map that keeps axes on axes has determinant 1 when it turns and -1 when it
            // mirrors. A mirrored take would swap left and right while the distances between
            // markers still looked right.
            const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            EXPECT_NEAR(det, 1.0, 1e-9) << label;
            // The component of a signed axis along one file axis. For "-Y", index 3, it gives -1
            // at axis 1, since 3 / 2 is 1 and 3 is odd, and 0 at the other two.
            const auto direction = [](int index, int axis) { return index / 2 == axis ? (index % 2 ? -1.0 : 1.0) : 0.0; };
            const bool alongUp = across / 2 == up / 2;
            // The axis that must lie across, given as an index into axes: 0 is +X and 2 is +Y. For
            // "+Z" across and "-Z" up, 4 / 2 equals 5 / 2, so the pair is along one line and +X is
            // expected instead.
            const int horizontal = alongUp ? (up / 2 == 0 ? 2 : 0) : across;
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(m[1][c], direction(up, c), 1e-9) << label << ": up";
                EXPECT_NEAR(m[0][c], -direction(horizontal, c), 1e-9) << label << ": across";
            }
            // Of the 36 pairs, 12 name the same line twice (six vertical axes, two signs each).
            // Their maps were checked above but repeat those of other pairs, so they are left out
            // of the count, which leaves 24.
            if (alongUp) continue;
            std::vector<double> turn;
            for (const auto& row : m)
                turn.insert(turn.end(), std::begin(row), std::end(row));
            // Compares the numbers exactly. Zeros of either sign count as equal here, so a -0.0 in
            // one map does not make it a new turn.
            if (std::find(turns.begin(), turns.end(), turn) == turns.end()) turns.push_back(turn);
        }
    EXPECT_EQ(turns.size(), 24u);
}

TEST_F(ViconTest, TimecodesMoveTheStart)
{
    const Encoding e{3};
    Header h;
    h.first = 240;
    h.last = 240;
    h.rate = 120.0f;
    // Four entries named TIMECODES compete. The first holds floats, the second only two values,
    // and the last comes too late, so the third must win: it has integers and its dimensions 2 x 2
    // give the four values 1, 2, 3, 4. The nines of the last entry would show in the start if a
    // later entry replaced an earlier one.
    const std::string entries = Group(e, "POINT", 1) + Group(e, "TIMECODE", 2) +
                                Entry(e, "TIMECODES", 2, 4, {4}, e.Float(1) + e.Float(1) + e.Float(1) + e.Float(1)) +
                                Entry(e, "TIMECODES", 2, 2, {2}, e.Short(1) + e.Short(2)) +
                                Entry(e, "TIMECODES", 2, 2, {2, 2}, e.Short(1) + e.Short(2) + e.Short(3) + e.Short(4)) +
                                Entry(e, "TIMECODES", 2, 2, {4}, e.Short(9) + e.Short(9) + e.Short(9) + e.Short(9));
    // Driven by hand instead of through ReadC3d, because the start has to be looked at in the
    // options before the read uses them.
    YRyxReaderVicon reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(Put("tc.c3d", File(e, h, entries, FloatPoint(e, 1, 2, 3))).c_str()));
    YStreamOptions* options = reader.GetReadOptions(true);
    ASSERT_NE(options, nullptr);
    YTime offset;
    offset.SetTime(1, 2, 3, 4, 0);
    // Frame 240 at 120 frames a second gives 2 seconds, and the timecode is added to that. The
    // comparison is exact, with no tolerance for rounding.
    EXPECT_EQ(static_cast<YStreamOptionsMotion*>(options)->GetStart().Get(), (Seconds(2.0) + offset).Get());
    for (int option : {3, 4, 6, 7})
        EXPECT_EQ(static_cast<YStreamOptionsMotion*>(options)->GetOption(uint32_t(option)), 1) << option;
    // The walk left the file where the read starts again.
    EXPECT_TRUE(reader.Read(*m_scene, options));
    options->Destroy(0);
    EXPECT_NE(TopNode("Model::C3D:optical"), nullptr);
}

TEST_F(ViconTest, RoundTripThroughWriterAndReader)
{
    struct Case
    {
        // True leaves the writer at its default of floats; false switches to scaled 16-bit
        // integers.
        bool real;
        double start, rate;
        // The file stores a frame number and not a time, so a start between frames moves to a
        // whole one: 0.5 s at 25 frames a second is frame 12.5, stored as 13, and 13 / 25 reads as
        // 0.52 s.
        double startRead; // the first frame over the rate
        double tolerance;
    } cases[] = {
        {true, 1.24, 25.0, 1.24, 1e-6},
        {true, 0.5, 25.0, 0.52, 1e-6},
        // One step of integer data is 0.0145 cm.
        {false, 0.0, 120.0, 0.0, 0.0145},
        {false, -1.0, 60.0, -1.0, 0.0145},
    };
    // Each marker has one occluded frame, a in the middle and b at the start, and coordinates of
    // very different size, from 0.001 to 400 cm, so that flags and small values are both tested on
    // the way through.
    const Frames a = {{1.5, 2.25, -3.0, 0}, {10.0, 0.125, 400.0, 1}, {-250.0, 1.0, 2.0, 0}};
    const Frames b = {{0, 0, 0, 1}, {-0.5, -1e-3, 0.001, 0}, {7.0, 8.0, 9.0, 0}};
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.real ? "float " : "int ") + std::to_string(c.start);
        TwoMarkers(a, b, Seconds(c.start), c.rate);
        YRyxWriterVicon writer(m_manager);
        const std::string path = Path("trip.c3d");
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        // The defaults are checked before anything is changed: float data on, the unused-segments
        // option on, and gaps not exported as valid data, which the occluded frames of this test
        // depend on.
        EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eExportC3DRealFormat), 1);
        EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eUnusedSegments), 1);
        EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eExportGapsAsValidData), 0);
        // Frame count, start and rate together say which samples the writer takes. They match the
        // keys made by TwoMarkers, so each written frame falls on a key.
        motion.SetFrameCount(3);
        motion.SetStart(Seconds(c.start));
        motion.SetTimeMode(YTime::eModeGlobal, c.rate);
        if (!c.real) motion.SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOff);
        ASSERT_TRUE(writer.Write(*m_scene, options)) << label;
        options->Destroy(0);
        EXPECT_TRUE(writer.FileClose());
        // Clears the source markers, so whatever is found after the read below can only come from
        // the file.
        ClearScene();

        // The written bytes: DEC, first word 0x5002, the parameter section's lead, DATA_START.
        const std::string bytes = ReadFile(path);
        DumpSeed(std::string("c3d_written_") + (c.real ? "float" : "int") + std::to_string(int(c.start * 100)), bytes);
        // One header block and one parameter block are 1024 bytes. A point takes 16 bytes as four
        // floats or 8 as four 16-bit words, so 3 frames of 2 points add 96 or 48. It is an ASSERT
        // because the checks below use fixed offsets.
        ASSERT_GE(bytes.size(), 1024u + 3 * 2 * (c.real ? 16 : 8)) << label;
        EXPECT_EQ(bytes.substr(0, 2), "\x02\x50");
        // The last byte is the processor type plus 83: 0x55 is 85, which is type 2, DEC.
        EXPECT_EQ(bytes.substr(512, 4), "\x01\x50\x08\x55");
        // The header's scale, in DEC float layout. For integers it is the size of one step in
        // millimetres: 0.1449 mm is 0.01449 cm, from which the tolerance of 0.0145 in the cases
        // comes.
        EXPECT_EQ(bytes.substr(12, 4), Encoding{2}.Float(c.real ? -1.0f : 0.14490029f));
        // A 16-bit word with its low byte first. The casts are needed because char may be signed,
        // and a byte above 127 would otherwise turn the sum negative.
        const int dataStart = (unsigned char)bytes[16] | (unsigned char)bytes[17] << 8;
        EXPECT_EQ(dataStart, 3);
        // No padding follows the last frame: with data from block 3 the file ends at (3 - 1) * 512
        // + 96 = 1120 bytes for floats and at 1072 for integers.
        EXPECT_EQ(bytes.size(), size_t(dataStart - 1) * 512 + 3 * 2 * (c.real ? 16 : 8)) << label;
        // Looks for the raw entry: name length 10, group 1, then the name. The literal is split
        // because D and A are hex digits and would otherwise be read as part of \x01.
        const size_t at = bytes.find(std::string("\x0A\x01" "DATA_START", 12));
        ASSERT_NE(at, std::string::npos);
        // Steps over the 12 bytes found, the two-byte offset to the next entry, and the type and
        // dimension-count bytes to reach the value. It must agree with the header's word, since
        // readers may use either.
        EXPECT_EQ(bytes.substr(at + 12 + 2 + 2, 2), std::string("\x03\x00", 2));
        // Texts are padded with blanks. "LKNE B" has exactly one blank between the rows, so
        // "Subj_LKNE", nine characters long, sits in rows of ten.
        for (const char* text : {"+X", "+Z", "mm  ", "LKNE B   "})
            EXPECT_NE(bytes.find(text), std::string::npos) << text;

        YRyxReaderVicon reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(path.c_str()));
        YStreamOptions* readOptions = reader.GetReadOptions(true);
        ASSERT_NE(readOptions, nullptr);
        auto& readMotion = static_cast<YStreamOptionsMotion&>(*readOptions);
        EXPECT_NEAR(readMotion.GetStart().GetSecondDouble(), c.startRead, 1e-6) << label;
        EXPECT_EQ(readMotion.GetFrameCount(), 3);
        readMotion.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOff);
        // Copied out now, because the options are destroyed before the samples are taken. Sampling
        // uses the start that was read and not the one asked for, since the two differ in the 0.5
        // s case.
        const YTime start = readMotion.GetStart(), period = PeriodOf(c.rate);
        ASSERT_TRUE(reader.Read(*m_scene, readOptions)) << label;
        readOptions->Destroy(0);
        YRyxNode* parent = TopNode("Model::C3D:optical");
        ASSERT_NE(parent, nullptr);
        // a subject's prefix stays, its ":" written "_" (a C3D reader takes ":" for a prefix's end)
        EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Subj_LKNE", "B"}));
        ExpectFrames(Sample(parent->GetChild(0), start, period, 3), a, c.tolerance, label);
        ExpectFrames(Sample(parent->GetChild(1), start, period, 3), b, c.tolerance, label);
        ClearScene();
    }
}

TEST_F(ViconTest, ManyMarkersWriteTheSectionsRealBlockCount)
{
    // 300 markers with long names: the labels need many blocks, and only 255 rows fit a dimension.
    YRyxNode* set = AddMarkerSet();
    // The names have 24 + 90 characters and up to three digits, so at most 117, below the limit
    // for a name. Only the number of markers is exceeded, not the length of a name.
    for (int i = 0; i < 300; ++i)
        AddMarker(set, "Marker_with_a_long_name_" + std::string(90, 'x') + std::to_string(i), {{1, 2, 3, 0}}, YTime(),
                  PeriodOf(30.0));
    YRyxWriterVicon writer(m_manager);
    ASSERT_TRUE(WriteFrom(writer, Path("many.c3d"), 1, YTime(), 30.0));
    // the names the file cannot hold, the write names: the 45 markers past 255 (none is longer than
    // the 127 characters a name keeps)
    YString said;
    // The write succeeds although names are lost, so the loss is told through the message and not
    // through an error.
    writer.GetMessage(said);
    const std::string message = said.ToChars();
    EXPECT_NE(message.find("C3D files name 255 markers: these markers come back named by their number: "
                           "Marker_with_a_long_name_" + std::string(90, 'x') + "255, "),
              std::string::npos)
        << message;
    // The list must run to the last marker and end there: 255 to 299 are the 45 names without a
    // row.
    EXPECT_NE(message.find(std::string(90, 'x') + "299.\n"), std::string::npos) << message;
    EXPECT_EQ(message.find("come back cut"), std::string::npos) << message;
    ClearScene();
    const std::string bytes = ReadFile(Path("many.c3d"));
    const int dataStart = (unsigned char)bytes[16] | (unsigned char)bytes[17] << 8;
    // The round trip's section has one block and still shows 8 in its count byte, so only a
    // section of more than 8 blocks proves that the count is worked out. Here 255 rows of at least
    // 117 bytes need 29835 bytes, more than 58 blocks.
    EXPECT_GT(dataStart - 2, 8);
    // Byte 514 is the third byte of the parameter section. The section starts at block 2, so its
    // blocks number dataStart - 2. The cast keeps a count above 127 from reading as negative.
    EXPECT_EQ((unsigned char)bytes[514], dataStart - 2);
    ASSERT_TRUE(ReadC3d(Path("many.c3d")));
    const std::vector<std::string> names = ChildNames(TopNode("Model::C3D:optical"));
    ASSERT_EQ(names.size(), 300u);
    // Marker 254 is the last one with a row for its name. The markers after it keep their data but
    // get their number as a name, so 300 nodes still come back.
    EXPECT_EQ(names[254], "Marker_with_a_long_name_" + std::string(90, 'x') + "254");
    EXPECT_EQ(names[299], "0299");
}

// The refusal names the frames and the range, and reaches the exporter's caller with its text.
TEST_F(ViconTest, FrameNumbersBeyondSixteenBitsRefuseTheWrite)
{
    // The ranges lie above the limit from their first frame, cross it within the take, and lie
    // below it. The middle one starts at 32000, which fits, and ends at 32000 + 800 - 1 = 32799,
    // which does not, so the last frame has to be checked too.
    struct Case
    {
        double start;
        int frames;
        const char* range;
    } cases[] = {{40000.0 / 30.0, 2, "40000 to 40001"},
                 {32000.0 / 30.0, 800, "32000 to 32799"},
                 {-40000.0 / 30.0, 1, "-40000 to -40000"}};
    for (const Case& c : cases)
    {
        TwoMarkers({{1, 2, 3, 0}}, {{1, 2, 3, 0}}, Seconds(c.start), 30.0);
        // An older file stands at the target, so the end of the loop can tell that a refused write
        // leaves it as it was.
        const std::string path = Put("old.c3d", "old content");
        const std::string text =
            std::string("The frames to export, ") + c.range +
            ", do not fit the 16-bit frame numbers of a C3D file (-32768 to 32767): export a "
            "start time nearer 0 or fewer frames.";
        YRyxWriterVicon writer(m_manager);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(c.frames);
        motion.SetStart(Seconds(c.start));
        motion.SetTimeMode(YTime::eModeGlobal, 30.0);
        EXPECT_FALSE(writer.Write(*m_scene, options)) << c.start;
        // The caller gets the error ID for a file not created, with the whole reason in the text;
        // the exporter below puts the path in front of the same text.
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
        EXPECT_EQ(writer.GetLastErrorString(), text);
        writer.FileClose();

        // The same write a second time, through the exporter. It uses the same options, which is
        // why they are destroyed only after it.
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(YRyxExporter::eViconC3d);
        EXPECT_FALSE(exporter->Export(*m_scene, options));
        EXPECT_EQ(exporter->GetLastErrorString(), path + ": " + text);
        m_manager.DestroyYRyxExporter(exporter);
        options->Destroy(0);
        EXPECT_EQ(ReadFile(path), "old content");
        // One entry in the folder means that neither attempt left a temporary or half-written file
        // beside the old one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
        ClearScene();
    }
}

TEST_F(ViconTest, IntegerCoordinatesBeyondTheRangeAreWrittenInvalid)
{
    // In frames 2 and 3 the first marker lies at x = 1e6 cm. At about 0.0145 cm a step, a signed
    // 16-bit number reaches only some 475 cm.
    TwoMarkers({{1, 2, 3, 0}, {1e6, 2, 3, 0}, {1e6, 2, 3, 0}}, {{1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}}, YTime(), 30.0,
               "Far");
    YRyxWriterVicon writer(m_manager);
    ASSERT_TRUE(writer.FileCreate(Path("far.c3d").c_str()));
    YStreamOptions* options = writer.GetWriteOptions();
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    motion.SetFrameCount(3);
    motion.SetTimeMode(YTime::eModeGlobal, 30.0);
    // Needed for the test to mean anything: floats, the default, could hold the value.
    motion.SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOff);
    ASSERT_TRUE(writer.Write(*m_scene, options));
    options->Destroy(0);
    YString message;
    writer.GetMessage(message);
    const std::string text = message.ToChars();
    EXPECT_NE(text.find("\"Far\""), std::string::npos) << text;
    // One line break means one line for the marker, although two of its frames are out of range; a
    // long take must not fill the message with a line per frame.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(writer.FileClose());
    ClearScene();
    ASSERT_TRUE(ReadC3d(Path("far.c3d")));
    const Frames far = Sample(TopNode("Model::C3D:optical")->GetChild(0), YTime(), PeriodOf(30.0), 3);
    // Only the frames out of range lose their position. The first, at 1 cm, must still come back
    // valid.
    EXPECT_EQ(far[0][3], 0.0);
    EXPECT_EQ(far[1][3], 1.0);
    EXPECT_EQ(far[2][3], 1.0);
}

TEST_F(ViconTest, AFailedWriteIsErrorThreeAndKeepsTheOldFile)
{
    // 200 frames of two float points need 200 * 2 * 16 = 6400 bytes, well beyond the limit set
    // below.
    TwoMarkers(Frames(200, {1, 2, 3, 0}), Frames(200, {1, 2, 3, 0}), YTime(), 30.0);
    const std::string path = Put("full.c3d", "old content");
    // The file may not grow past 1 KB: the data section cannot be written.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the size limit. Once it is
    // ignored, the write call fails instead and the writer gets to report it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    YRyxWriterVicon writer(m_manager);
    const bool created = writer.FileCreate(path.c_str());
    YStreamOptions* options = writer.GetWriteOptions();
    static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(200);
    // The result is kept and not asserted yet. An ASSERT returns from the test at once, and a
    // return here would leave the small limit and the ignored signal in force for the tests that
    // follow.
    const bool written = created && writer.Write(*m_scene, options);
    options->Destroy(0);
    writer.FileClose();
    // The limit goes back before the signal, so no write can meet the small limit with the default
    // action restored.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(created);
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
    // The old content is still there, so the failed write cannot have gone into the target file
    // itself.
    EXPECT_EQ(ReadFile(path), "old content");
}

TEST_F(ViconTest, DamagedAndHostileFiles)
{
    const Encoding e{1};
    Header h;
    h.points = 2;
    const std::string labels = Group(e, "POINT", 1) + Labels(e, {"A", "B"}, 2);
    const std::string data = FloatPoint(e, 1, 2, 3) + FloatPoint(e, 4, 5, 6);
    std::string noFive = File(e, h, labels, data);
    // The second byte of a C3D file must be 0x50; the rest of the file stays good, so this byte
    // alone decides the refusal.
    noFive[1] = 0x40;
    Header farParameters = h;
    farParameters.parameterBlock = 40;
    Header longer = h;
    // Three frames of two points need 96 bytes, but the data holds one frame of 32.
    longer.last = 3;
    Header events = h;
    // A far too large event count in the header is no reason to refuse: this file must still be
    // read.
    events.events = 30000;
    Header none = h;
    none.points = 0;
    // An entry whose offset word points back at itself, before the labels.
    const std::string loop = Group(e, "POINT", 1) + Entry(e, "LOOP", 1, 2, {}, e.Short(0), "", -2) + labels;
    // The labels' offset word is zero (the section's last entry) or reaches past the section.
    const std::string lastLabels = Group(e, "POINT", 1) + Entry(e, "LABELS", 1, -1, {2, 2}, "A B ", "", 0);
    const std::string overlong = Group(e, "POINT", 1) + Entry(e, "FAR", 1, 2, {}, e.Short(0), "", 30000) + labels;
    // A locked entry whose length byte is -128: 128 characters of name.
    const std::string longName = Group(e, "POINT", 1) + std::string("\x80\x01") + std::string(128, 'N') +
                                 e.Short(7) + "\x02" + std::string(1, '\0') + e.Short(3) + std::string(1, '\0') + labels;
    // 200 x 200 asks for 40000 bytes, while the entry has 5 left: the four characters and the
    // length byte of its description.
    const std::string tooLarge = Group(e, "POINT", 1) + Entry(e, "LABELS", 1, -1, {200, 200}, "A B ");
    const std::string labelsType = Group(e, "POINT", 1) + Entry(e, "LABELS", 1, 3, {2, 2}, "A B ");
    // Damage in entries the read does not take: another group's labels, the point group's descriptions.
    const std::string unusedDamage = Group(e, "POINT", 1) + Group(e, "ANALOG", 2) +
                                     Entry(e, "LABELS", 2, -1, {200, 200}, "A B ") +
                                     Entry(e, "DESCRIPTIONS", 1, 9, {2}, "ab") + labels;
    // The data start word (bytes 16 and 17) names block 40 of a file of three.
    std::string farData = File(e, h, labels, data);
    farData.replace(16, 2, e.Short(40));
    // Two frames of two points and four analog values: the second frame's last point is missing.
    Header analog = h;
    analog.analog = 4;
    analog.last = 2;
    // A whole frame is 32 bytes of points and 16 of analog values, so the second starts at 1024 +
    // 48 = 1072, the byte named in the error. Only 16 of its 48 bytes are there.
    const std::string analogData = data + std::string(16, '\0') + FloatPoint(e, 7, 8, 9);
    // The parameter section starts two bytes before the end of the file, where the data starts: a
    // file that has room for no frame, and whose header counts none.
    Header tail = h;
    tail.dataStart = 2;
    tail.last = 0;
    // The last frame comes just before the first: no frame.
    Header noFrame = h;
    noFrame.last = noFrame.first - 1;
    // A refusal comes in one of three wordings: not a C3D file, a corrupted file, or nothing to
    // import. Each gives the byte of the trouble. Entry errors name 526: the section starts at
    // 512, its lead takes 4 bytes and the group entry 10.
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<std::string> names;
        // Looked for as a part of the message, so some cases leave out its beginning or the file
        // name. It is empty and unused where the read succeeds.
        const char* error;
    } cases[] = {
        {"c3d_bad_word1",
         noFive,
         false,
         {},
         "Not a C3D file: \"bad.c3d\" (byte 1: not a C3D header: its second byte is not 0x50)"},
        {"c3d_bad_parameter_block",
         File(e, farParameters, labels, data),
         false,
         {},
         "Not a C3D file: \"bad.c3d\" (byte 0: the parameter or data section starts outside the file)"},
        {"c3d_bad_frames",
         File(e, longer, labels, data),
         false,
         {},
         "File is corrupted (C3D, byte 1024: the frames run past the end of the file) in \"bad.c3d\""},
        {"c3d_bad_no_points",
         File(e, none, labels, data),
         false,
         {},
         "Nothing the C3D reader imports: \"bad.c3d\" (byte 2: the header counts no points)"},
        {"c3d_bad_cut_header",
         File(e, h, labels, data).substr(0, 100),
         false,
         {},
         "(C3D, byte 100: header cut short)"},
        {"c3d_bad_data_start",
         farData,
         false,
         {},
         "(C3D, byte 16: the parameter or data section starts outside the file)"},
        {"c3d_bad_cut_frame",
         File(e, analog, labels, analogData),
         false,
         {},
         "(C3D, byte 1072: frame 2 cut short)"},
        {"c3d_bad_no_frame", File(e, noFrame, labels, data), false, {},
         "Nothing the C3D reader imports: \"bad.c3d\" (byte 8: the header counts no frame)"},
        {"c3d_bad_short_parameters",
         HeaderBlock(e, tail) + "\x01\x50",
         false,
         {},
         "Nothing the C3D reader imports: \"bad.c3d\" (byte 8: the header counts no frame)"},
        {"c3d_bad_no_parameters",
         File(e, h, "", data),
         false,
         {},
         "File is corrupted (C3D, byte 518: no parameters)"},
        {"c3d_bad_short_data",
         File(e, h, labels, data).substr(0, 1040),
         false,
         {},
         "File is corrupted (C3D, byte 1024: the frames run past the end of the file)"},
        // A damaged entry that ends the walk (the labels after it are lost) or that the read takes
        // refuses the file, naming the entry and the byte where it starts (after the group's 10).
        {"c3d_bad_looping_offset",
         File(e, h, loop, data),
         false,
         {},
         "File is corrupted (C3D, byte 526: parameter LOOP: its offset to the next entry, -2, does not lead "
         "past the entry) in \"bad.c3d\""},
        {"c3d_long_name", File(e, h, longName, data), true, {"A", "B"}, ""},
        {"c3d_zero_offset", File(e, h, lastLabels, data), true, {"A", "B"}, ""},
        {"c3d_bad_overlong_offset",
         File(e, h, overlong, data),
         false,
         {},
         "File is corrupted (C3D, byte 526: parameter FAR: its offset to the next entry, 30000, runs "
         "past the parameter section, which ends at byte 1024) in \"bad.c3d\""},
        {"c3d_bad_dimensions_too_large",
         File(e, h, tooLarge, data),
         false,
         {},
         "File is corrupted (C3D, byte 526: parameter LABELS: its dimensions 200 x 200 need 40000 bytes, "
         "5 left) in \"bad.c3d\""},
        {"c3d_bad_labels_type",
         File(e, h, labelsType, data),
         false,
         {},
         "(C3D, byte 526: parameter LABELS: unknown type code 3)"},
        {"c3d_unused_damage", File(e, h, unusedDamage, data), true, {"A", "B"}, ""},
        {"c3d_many_events", File(e, events, labels, data), true, {"A", "B"}, ""},
    };
    for (const Case& c : cases)
    {
        DumpSeed(c.name, c.bytes);
        YString error;
        // Each case is written under the same name, because the messages contain the file name;
        // the case's own name serves for the seed and the failure output.
        const bool ok = ReadC3d(Put("bad.c3d", c.bytes), &error);
        ASSERT_EQ(ok, c.ok) << c.name << ": " << error.ToChars();
        if (!ok)
        {
            EXPECT_NE(std::string(error.ToChars()).find(c.error), std::string::npos) << c.name << ": " << error.ToChars();
            // A refused file must leave nothing behind, even when the trouble shows only in its
            // second frame.
            EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
            continue;
        }
        EXPECT_EQ(ChildNames(TopNode("Model::C3D:optical")), c.names) << c.name;
        ClearScene();
    }
}

// Labels that clash, with renaming off: the refusal names the byte where the LABELS entry starts.
TEST_F(ViconTest, DuplicateLabelsNameTheirEntry)
{
    const Encoding e{1};
    Header h;
    h.points = 2;
    const std::string group = Group(e, "POINT", 1);
    const std::string bytes =
        File(e, h, group + Labels(e, {"A", "A"}, 2), FloatPoint(e, 1, 2, 3) + FloatPoint(e, 4, 5, 6));
    YString error;
    // With renaming on, the clash could be settled by a new name, so the option is turned off to
    // reach the refusal.
    EXPECT_FALSE(ReadC3d(Put("twice.c3d", bytes), &error,
                         [](YStreamOptionsMotion& options) {
                             options.SetOption(YStreamOptionsMotion::eRenameDuplicateNames,
                                               YStreamOptionsMotion::eOff);
                         }));
    // The section's first entry follows its four-byte lead.
    const std::string at = "byte " + std::to_string(512 + 4 + group.size());
    // The group entry is 10 bytes, so the labels start at 512 + 4 + 10 = 526.
    EXPECT_EQ(std::string(error.ToChars()),
              "File is corrupted (C3D, " + at + ": duplicate node names) in \"twice.c3d\"");
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(ViconTest, SeededDamage)
{
    // Small slices of a good file are damaged: the header's words, the parameter entries, the data.
    const Encoding e{2};
    Header h;
    h.points = 2;
    h.last = 2;
    h.analog = 1;
    h.scale = 0.5f;
    // The good file carries a prefix, units, a turned axis and a timecode, so that damage to the
    // section reaches the code for each of them.
    const std::string entries = Group(e, "POINT", 1) + Labels(e, {"S:A", "B"}, 3) + Chars(e, "UNITS", "mm") +
                                Chars(e, "X_SCREEN", "-Y") + Entry(e, "TIMECODES", 1, 2, {4}, std::string(8, '\1'));
    std::string data;
    for (int f = 0; f < 2; ++f)
        data += IntPoint(e, 1, -2, 3) + IntPoint(e, 400, 500, -600, f == 0) + e.Short(7);
    const std::string good = File(e, h, entries, data);
    // Replacement bytes that are likely to matter: small counts, the 0x50 mark, the ends of the
    // signed byte range, and characters used in labels, units and axes. The length 9 is given
    // because the text begins with a zero byte and would otherwise be empty.
    const std::string kViconDamage = std::string("\0\x01\x02\x05\x50\x7F\x80\xFE\xFF", 9) + ":- +XYZmc";
    YRyxNode* root = m_scene->GetRootNode();
    const int nodes = m_manager.GetYRyxNodeCount();
    int read = 0, failed = 0;
    struct Slice
    {
        // Offsets into the good file. The parameter slice is the entries plus six bytes, four of
        // them the section's lead; the data begins at 1024 because the section fits one block.
        // Damaging slices keeps the sweep off the unused filling between them.
        size_t from, size;
    } slices[] = {{0, 24}, {298, 4}, {512, entries.size() + 6}, {1024, data.size()}};
    for (const Slice& s : slices)
    {
        const ryxtest::Bytes slice(good.begin() + std::ptrdiff_t(s.from), good.begin() + std::ptrdiff_t(s.from + s.size));
        // The seed is fixed and differs by slice, so a run can be repeated and the label names the
        // same damage again.
        ryxtest::DamageSweep(slice, uint32_t(68 + s.from), 3, kViconDamage,
                             [&](ryxtest::Bytes& damaged, const std::string& label)
                             {
                                 const std::string bytes = good.substr(0, s.from) +
                                                           std::string(damaged.begin(), damaged.end()) +
                                                           good.substr(s.from + s.size);
                                 const bool ok = ReadC3d(Put("damaged.c3d", bytes));
                                 ++(ok ? read : failed);
                                 // Either outcome is allowed for a damaged file, but nothing in
                                 // between: a read gives exactly one top node and a failure gives
                                 // none.
                                 EXPECT_EQ(root->GetChildCount(), ok ? 1 : 0) << s.from << " " << label;
                                 ClearScene();
                             });
    }
    // Both outcomes must occur. If all reads failed or all succeeded, the sweep would no longer
    // test the border between them.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
    // The count for the whole manager catches nodes that a failed read made but never attached to
    // the root, which ClearScene could not find.
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

TEST_F(ViconTest, FilesOfOtherWriters)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "c3d");
    // Without the corpus folder the test is skipped and does not fail, so the other tests can run
    // on a machine that lacks it.
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    const std::string folder = corpus + "/";
    struct Case
    {
        const char* file;
        int markers, frames;
        // The start is the first frame over the rate: 1 / 120 s is frame 1, and 2.28 s at 100
        // frames a second is frame 228.
        double rate, start;
        const char* firstName;
        const char* lastName;
        Point first, last; // the first marker in the first frame, the last marker in the last frame
    } cases[] = {
        {"c3d_test_file_01.c3d", 8, 8, 120.0, 1 / 120.0, "RAsis", "RThighSuperior", {47.799, 103.6962, 14.8504, 0},
         {51.7046, 81.6193, 20.2833, 0}},
        {"c3d_test_file_02.c3d", 75, 100, 120.0, 1 / 120.0, "Sternum", "Zglobal", {56.5233, 136.3335, 16.2019, 0},
         {0.0, 20.0, 0.0, 0}},
        {"c3d_test_file_03.c3d", 8, 4, 100.0, 2.28, "PEL_MO", "HED_MP", {-24.0042, 95.2255, -105.766, 0}, {0, 0, 0, 1}},
        // X_SCREEN "-Y", Y_SCREEN "+Z": upright, the hip a metre up and the toe at the floor.
        {"slackline0000_all.c3d", 64, 1676, 60.0, 1 / 60.0, "pHipOrigin", "pLeftToe", {194.0526, 99.4488, 72.0459, 0},
         {98.8266, 3.36, 102.5932, 0}},
        {"slackline0000_all_written.c3d", 64, 1676, 60.0, 1 / 60.0, "pHipOrigin", "pLeftToe",
         {194.0526, 99.4488, 72.0459, 0}, {98.8266, 3.36, 102.5932, 0}},
        {"testdata.c3d", 203, 212, 100.0, 1.34, "HEDO", "RWristMoment", {70.8978, 166.9926, 11.8956, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        YRyxReaderVicon reader(m_manager);
        ASSERT_TRUE(reader.FileOpen((folder + c.file).c_str())) << c.file;
        YStreamOptions* options = reader.GetReadOptions(true);
        ASSERT_NE(options, nullptr) << c.file << ": " << reader.GetLastErrorString();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        EXPECT_EQ(motion.GetFrameCount(), c.frames) << c.file;
        // The rate is compared exactly, the start with a tolerance, because the start comes from a
        // division.
        EXPECT_EQ(motion.GetFrameRate(), c.rate) << c.file;
        EXPECT_NEAR(motion.GetStart().GetSecondDouble(), c.start, 1e-6) << c.file;
        motion.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOff);
        ASSERT_TRUE(reader.Read(*m_scene, options)) << c.file << ": " << reader.GetLastErrorString();
        // Taken before the options are destroyed; the samples below are found by these times.
        const YTime start = motion.GetStart(), period = motion.GetFramePeriod();
        options->Destroy(0);
        YRyxNode* parent = TopNode("Model::C3D:optical");
        ASSERT_NE(parent, nullptr);
        const std::vector<std::string> names = ChildNames(parent);
        ASSERT_EQ(int(names.size()), c.markers) << c.file;
        EXPECT_EQ(names.front(), c.firstName) << c.file;
        EXPECT_EQ(names.back(), c.lastName) << c.file;
        ExpectFrames({Sample(parent->GetChild(0), start, period, 1)[0]}, {c.first}, 1e-4, c.file);
        // Samples the whole take and keeps its end, so a wrong frame size or a slip in the steps
        // between frames shows, since it would have grown up to the last frame.
        ExpectFrames({Sample(parent->GetChild(c.markers - 1), start, period, c.frames).back()}, {c.last}, 1e-4, c.file);
        ClearScene();
    }
    CorpusFilesRead(corpus, int(std::size(cases)));
}

} // namespace vicontest
