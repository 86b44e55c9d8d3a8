// The marker reader base, driven through the AOA and TRC readers: options, names, frames, nodes,
// animation, take, errors, and call-outs that destroy what is being read into.
#include "io/ystreamoptionsobj.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxtakeinfo.h"

#include <string>
#include <vector>

namespace readerbasetest
{
using namespace ryxmocaptest;

// What the option set's boxes were asked.
struct ReaderBox
{
    std::string title;
    std::string text;
};
// A global, because the box callback takes no argument through which a test could hand it a list
// of its own.
std::vector<ReaderBox> gReaderBoxes;

// Handing back the answer it was given lets the read go on without a user; the boxes are checked
// afterwards from gReaderBoxes.
int ReaderRecordBox(const char* title, const char* text, const char*, const char*, const char*, int answer)
{
    // A null title or text is kept as an empty string, since building a std::string from a null
    // pointer is undefined.
    gReaderBoxes.push_back({title ? title : "", text ? text : ""});
    return answer;
}

// A TRC text of the given names and frame lines (in millimetres, PathFileType 3, 30 Hz).
std::string ReaderTrc(const std::vector<std::string>& names, const std::vector<std::string>& frames)
{
    std::string text =
        "PathFileType\t3\t(X/Y/Z)\tx.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n";
    // Both counts come from the arguments, so three frames of two names give "30 30 3 2 mm" with
    // tabs between. Only the names are counted: a frame line may carry more points than the header
    // claims, which the surplus tests rely on.
    text += "30\t30\t" + std::to_string(frames.size()) + "\t" + std::to_string(names.size()) + "\tmm\n";
    text += "Frame#\tTime";
    // A name stands over its X column and is followed by two tabs, so that it spans the three
    // columns of its marker.
    for (const std::string& name : names)
        text += "\t" + name + "\t\t";
    // The first two columns of the label line, under Frame# and Time, stay empty; the tab in front
    // of X1 completes the gap.
    text += "\n\t";
    for (size_t i = 1; i <= names.size(); ++i)
    {
        const std::string n = std::to_string(i);
        text += "\tX" + n + "\tY" + n + "\tZ" + n;
    }
    // Ends the label line and leaves one blank line before the frames.
    text += "\n\n";
    // Frame numbers count from 1 and times from 0, so the second line starts with 2 and 0.033333.
    // The frame text is appended as it is, so blank and surplus fields reach the reader unchanged.
    for (size_t f = 0; f < frames.size(); ++f)
        text += std::to_string(f + 1) + "\t" + std::to_string(f / 30.0) + "\t" + frames[f] + "\n";
    return text;
}

class ReaderBaseTest : public MocapTest
{
protected:
    void SetUp() override
    {
        MocapTest::SetUp();
        // The list outlives a test, so boxes left by an earlier one would upset the exact count
        // that a later one expects.
        gReaderBoxes.clear();
    }
    // The length of one frame at 30 Hz; multiplied by a frame index that starts at 0 it gives the
    // time of that frame.
    YTime Frame30() const { return Seconds(1.0 / 30.0); }
};

TEST_F(ReaderBaseTest, ManyMarkersGetTheirOwnKeys)
{
    // More markers than are keyed at once, with the constant-key reducer on: every marker keeps
    // its own positions and occlusion, whichever block of markers it is keyed in.
    YFCURVE_SetUseConstantKeyReducer(true);
    // Marker m is occluded in frame m % 7, so neighbours differ and swapped keys show up. Marker 9
    // is 0 0 0 in frame 2 and 9 1 5 in frame 1; markers whose remainder is 4, 5 or 6 are never
    // occluded.
    const int markers = 40, frames = 4;
    std::string text = "frames = " + std::to_string(frames) + " markers = " + std::to_string(markers) + " Hz = 30\n";
    for (int f = 0; f < frames; ++f)
        for (int m = 0; m < markers; ++m)
            text += m % 7 == f ? "0 0 0\n" : std::to_string(m) + " " + std::to_string(f) + " 5\n";
    YRyxReaderAdaptiveOptics reader(m_manager, false);
    ASSERT_TRUE(ReadInto(reader, Put("many.aoa", text), [](YStreamOptionsMotion& o) {
        // Exact zeros must count as occluded for the pattern to be seen at all, and holding is off
        // so that an occluded frame evaluates to 0 instead of the position before it.
        o.SetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded, YStreamOptionsMotion::eOn);
        o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOff);
    }));
    YRyxNode* parent = m_scene->GetRootNode()->GetChild(0);
    ASSERT_EQ(parent->GetChildCount(), markers);
    for (int m = 0; m < markers; ++m)
    {
        YRyxTakeNode* take = parent->GetChild(m)->GetCurrentTakeNode();
        // Y changes with the frame and never keeps one value over three frames in a row, so all
        // four keys are expected despite the reducer. X is constant for a marker that is never
        // occluded, and is therefore compared by value only.
        ASSERT_EQ(take->GetTranslationY()->KeyGetCount(), frames) << m;
        for (int f = 0; f < frames; ++f)
        {
            const bool occluded = m % 7 == f;
            EXPECT_FLOAT_EQ(take->GetTranslationX()->Evaluate(Frame30() * f), occluded ? 0.0f : float(m)) << m;
            EXPECT_FLOAT_EQ(take->GetTranslationY()->Evaluate(Frame30() * f), occluded ? 0.0f : float(f)) << m;
            EXPECT_FLOAT_EQ(take->GetOcclusion()->Evaluate(Frame30() * f), occluded ? 1.0f : 0.0f) << m;
        }
    }
}

TEST_F(ReaderBaseTest, AFileWithoutMarkersIsRefused)
{
    YRyxReaderAdaptiveOptics reader(m_manager, false);
    // Opening succeeds, because the missing markers are only noticed when the header is used, by
    // GetReadOptions and again by Read.
    ASSERT_TRUE(reader.FileOpen(Put("empty.aoa", "frames = 5 markers = 0 Hz = 30\n\n").c_str()));
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    const int nodes = m_manager.GetYRyxNodeCount();
    YStreamOptionsMotion options;
    // GetReadOptions gave no set, so one is made by hand. It asks for the five frames of the
    // header, so that the refusal comes from the marker count and not from a request for no
    // frames.
    options.SetFrameCount(5);
    EXPECT_FALSE(reader.Read(*m_scene, &options));
    // A sound file of no marker is not called damaged: it holds nothing the reader imports.
    EXPECT_STREQ(reader.GetLastErrorString(),
                 "Nothing the AOA reader imports: \"empty.aoa\" (line 1: the header counts no marker)");
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

TEST_F(ReaderBaseTest, TheOptionsDecideHowManyFramesAreRead)
{
    // The key counts below are compared exactly with the frames read, so equal neighbouring keys
    // must not be dropped while this object lives.
    const ReducerOff reducerOff;
    struct Case
    {
        // The file holds four frames: asking for fewer cuts the animation short, asking for 10
        // still gives 4, and asking for 0 gives nodes and a take without keys.
        int asked;
        int keys;
    } cases[] = {{2, 2}, {4, 4}, {10, 4}, {0, 0}};
    for (const Case& c : cases)
    {
        // A scene for each case, since the take is called "markers" every time and is looked up by
        // that name.
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderAdaptiveOptics reader(m_manager, false);
        // Stays at -1 if the callback is never run, so the later check proves that the
        // expectations inside it were reached.
        int seen = -1;
        ASSERT_TRUE(ReadInto(
            reader, DataPath("markers.aoa"),
            [&](YStreamOptionsMotion& options)
            {
                // The set arrives filled with the values of the file; the frame count is changed
                // only after they have been checked.
                EXPECT_EQ(options.GetFrameCount(), 4);
                EXPECT_EQ(options.GetFrameRate(), 60.0);
                EXPECT_EQ(options.GetTimeMode(), YTime::eMode60);
                options.SetFrameCount(c.asked);
                seen = c.asked;
            },
            scene));
        ASSERT_EQ(seen, c.asked);
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        ASSERT_NE(parent, nullptr);
        YRyxTakeNode* take = parent->GetChild(0)->GetCurrentTakeNode();
        // The take is named after the file, without folder and extension.
        EXPECT_STREQ(take->GetName(), "markers");
        EXPECT_EQ(take->GetTranslationX()->KeyGetCount(), c.keys) << c.asked;
        const YRyxTakeInfo* info = scene->GetTakeInfo("markers");
        ASSERT_NE(info, nullptr);
        // The span stops on the last key and not one frame after it: four keys at 60 Hz stop at
        // 3/60 s, two keys at 1/60 s. Without keys the stop is time zero, which the condition
        // keeps from becoming minus one frame.
        EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(),
                  (c.keys > 0 ? Seconds(1.0 / 60.0) * (c.keys - 1) : YTime()).Get());
        EXPECT_STREQ(scene->GetCurrentTakeName(), "markers");
        EXPECT_EQ(scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::eMode60);
        m_manager.DestroyYRyxScene(scene, true);
    }
}

TEST_F(ReaderBaseTest, DuplicateNamesAreRenamedOnlyWhenAsked)
{
    // The first and third names are equal, and the single frame line gives nine values for the
    // three markers.
    const std::string path =
        Put("dup.trc", ReaderTrc({"LeftKnee", "Head", "LeftKnee"}, {"1\t2\t3\t4\t5\t6\t7\t8\t9"}));
    for (const bool rename : {true, false})
    {
        // Both passes expect exactly one box, so the box of the first must be gone before the
        // second.
        gReaderBoxes.clear();
        YRyxReaderMotionAnalysisTrc reader(m_manager);
        // Taken before the read, for the refused pass to show that no node is left behind in the
        // manager.
        const int nodes = m_manager.GetYRyxNodeCount();
        const bool read =
            ReadInto(reader, path,
                     [&](YStreamOptionsMotion& options)
                     {
                         options.ErrorBoxCallback = ReaderRecordBox;
                         options.SetOption(YStreamOptionsMotion::eRenameDuplicateNames,
                                           rename ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
                     });
        // Either setting shows one box: a warning that lists the new names, or an error that lists
        // the duplicates.
        ASSERT_EQ(gReaderBoxes.size(), 1u);
        if (rename)
        {
            ASSERT_TRUE(read);
            const std::vector<std::string> names = ChildNames(TopNode("Model::TRC:optical"));
            ASSERT_EQ(names.size(), 3u);
            // The first holder keeps its name and the later one is changed. The new name itself is
            // not fixed here; it only has to differ and to be the one that the warning reports.
            EXPECT_EQ(names[0], "LeftKnee");
            EXPECT_NE(names[2], "LeftKnee");
            EXPECT_EQ(gReaderBoxes[0].title, "Warning");
            EXPECT_EQ(gReaderBoxes[0].text,
                      "Some objects have been renamed due to naming conflicts:\nLeftKnee  -->  " + names[2] +
                          "\n\n\n");
            // Both passes read into the same scene, so the nodes of this one must go for the
            // refused pass to find the root without children.
            m_manager.DestroyYRyxNode(TopNode("Model::TRC:optical"), true);
        }
        else
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
            EXPECT_STREQ(reader.GetLastErrorString(), "File is corrupted (TRC: duplicate node names) in \"dup.trc\"");
            EXPECT_EQ(gReaderBoxes[0].title, "Error");
            EXPECT_EQ(gReaderBoxes[0].text, "Duplicate names found in dup.trc:\n    Model::LeftKnee");
            EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
            EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
        }
    }
}

TEST_F(ReaderBaseTest, SurplusPointsBecomeUnnamedMarkers)
{
    // Surplus columns that are empty in every frame (trailing tabs, or a gap before a value) make
    // no marker; one with a value keeps the number of its column.
    YRyxReaderMotionAnalysisTrc reader(m_manager);
    // The header counts two markers, but the second line gives points 3 and 4 and the third line
    // gives point 6. Point 5 has no value in any frame, so it makes no marker, and the last one is
    // still called *Unnamed_6.
    ASSERT_TRUE(ReadInto(reader, Put("surplus.trc",
                                     ReaderTrc({"A", "B"}, {"10\t20\t30\t\t\t\t\t\t\t\t\t\t\t\t",
                                                            "10\t20\t30\t40\t50\t60\t70\t80\t90\t1\t2\t3\t\t\t\t",
                                                            "10\t20\t30\t\t\t\t\t\t\t\t\t\t\t\t\t7\t8\t9\t\t\t\t\t\t"}))));
    YRyxNode* parent = TopNode("Model::TRC:optical");
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"A", "B", "*Unnamed_3", "*Unnamed_4", "*Unnamed_6"}));
    ASSERT_EQ(parent->GetChildCount(), 5);
    // Each sample is X, Y, Z and occlusion. The 40 50 60 millimetres of the file come out as 4 5 6
    // in the scene.
    const Frames b = Sample(parent->GetChild(1), YTime(), Frame30(), 3);
    // The reader's presets hold an occluded marker at its last position.
    ExpectFrames(b, {{0, 0, 0, 1}, {4, 5, 6, 0}, {4, 5, 6, 1}}, 1e-6, "B");
    const Frames extra = Sample(parent->GetChild(3), YTime(), Frame30(), 3);
    ExpectFrames(extra, {{0, 0, 0, 1}, {0.1, 0.2, 0.3, 0}, {0.1, 0.2, 0.3, 1}}, 1e-6, "*Unnamed_4");
    // This marker has no earlier position to hold, so it stays at the origin, occluded, until its
    // first value in the third frame.
    const Frames sixth = Sample(parent->GetChild(4), YTime(), Frame30(), 3);
    ExpectFrames(sixth, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.7, 0.8, 0.9, 0}}, 1e-6, "*Unnamed_6");
    EXPECT_EQ(parent->GetChild(3)->GetNodeAttribute()->GetAttributeType(), YRyxNodeAttribute::eMarker);
}

TEST_F(ReaderBaseTest, OccludedPointsHoldTheirLastPositionWhenAsked)
{
    // Marker 2 of markers.aoa is 0 0 0 in frames 1 and 2.
    struct Case
    {
        // With both on, the zeros turn into the held 10 20 30 with occlusion 1; without hold they
        // stay 0 0 0, occluded. With exactZero off, a zero is an ordinary visible point, so hold
        // finds nothing to act on.
        YStreamOptionsMotion::EThreeStateOption exactZero, hold;
        Frames marker2;
    } cases[] = {
        {YStreamOptionsMotion::eOn,
         YStreamOptionsMotion::eOn,
         {{10, 20, 30, 0}, {10, 20, 30, 1}, {10, 20, 30, 1}, {13, 23, 33, 0}}},
        {YStreamOptionsMotion::eOn,
         YStreamOptionsMotion::eOff,
         {{10, 20, 30, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {13, 23, 33, 0}}},
        {YStreamOptionsMotion::eOff,
         YStreamOptionsMotion::eOn,
         {{10, 20, 30, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {13, 23, 33, 0}}},
    };
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderAdaptiveOptics reader(m_manager, false);
        ASSERT_TRUE(ReadInto(
            reader, DataPath("markers.aoa"),
            [&](YStreamOptionsMotion& options)
            {
                // Both options are on in the set the reader hands out, which is checked before the
                // case overrides them.
                EXPECT_EQ(options.GetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded),
                          YStreamOptionsMotion::eOn);
                EXPECT_EQ(options.GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition),
                          YStreamOptionsMotion::eOn);
                options.SetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded, c.exactZero);
                options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, c.hold);
            },
            scene));
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        EXPECT_STREQ(parent->GetName(), "Model::AOA:optical");
        EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Marker1", "Marker2", "Marker3"}));
        ExpectFrames(Sample(parent->GetChild(1), YTime(), Seconds(1.0 / 60.0), 4), c.marker2, 1e-7,
                     "Marker2");
        m_manager.DestroyYRyxScene(scene, true);
    }
}

// A marker that the file never gives a valid point (blank in a TRC file, 0 0 0 in an AOA file)
// stays occluded at every frame by its keys, the key reducer on or off, and the read's message
// names it.
TEST_F(ReaderBaseTest, AMarkerWithoutAValidFrameIsOccludedAtEveryFrame)
{
    // The second marker is 0 0 0 in all three frames, while the first moves and stays visible.
    const std::string aoa = Put("gone.aoa", "frames = 3 markers = 2 Hz = 30\n1 2 3\n0 0 0\n1.5 2 3\n0 0 0\n"
                                            "2 2 3\n0 0 0\n");
    const std::string trc =
        Put("gone.trc", ReaderTrc({"Seen", "Gone"}, {"1\t2\t3\t\t\t", "1.5\t2\t3\t\t\t", "2\t2\t3\t\t\t"}));
    for (const bool reducer : {true, false})
        for (const bool isTrc : {true, false})
        {
            SCOPED_TRACE(std::string(isTrc ? "TRC" : "AOA") + (reducer ? ", reducer on" : ", reducer off"));
            const bool was = YFCURVE_GetUseConstantKeyReducer();
            // The setting is global, so the value found before is kept and put back after the
            // read, when the keys have been made.
            YFCURVE_SetUseConstantKeyReducer(reducer);
            YRyxScene* scene = m_manager.CreateYRyxScene();
            YRyxReaderMotionAnalysisTrc trcReader(m_manager);
            YRyxReaderAdaptiveOptics aoaReader(m_manager, false);
            // The cast gives both arms of the conditional a common base type; two references to
            // sibling classes could not be combined otherwise.
            YRyxReaderMotionBase& reader = isTrc ? static_cast<YRyxReaderMotionBase&>(trcReader) : aoaReader;
            ASSERT_TRUE(ReadInto(reader, isTrc ? trc : aoa, {}, scene));
            YFCURVE_SetUseConstantKeyReducer(was);
            YRyxNode* parent = scene->GetRootNode()->GetChild(0);
            ASSERT_EQ(parent->GetChildCount(), 2);
            const Frames gone = Sample(parent->GetChild(1), YTime(), Frame30(), 3);
            for (const Point& point : gone)
                EXPECT_EQ(point[3], 1.0);
            // Keyed, as every occluded stretch is, not held by the curve's value alone.
            EXPECT_GE(parent->GetChild(1)->GetCurrentTakeNode()->GetOcclusion()->KeyGetCount(), 1);
            // The other marker is visible in the second frame, so occlusion was not simply given
            // to everything.
            EXPECT_EQ(Sample(parent->GetChild(0), YTime(), Frame30(), 3)[1][3], 0.0);
            YString message;
            reader.GetMessage(message);
            // A TRC file carries marker names; the AOA reader makes them from the position in the
            // frame, starting at 1.
            const std::string name = isTrc ? "Gone" : "Marker2";
            EXPECT_NE(std::string(message.ToChars()).find("\"" + name + "\""), std::string::npos) << message.ToChars();
            m_manager.DestroyYRyxScene(scene, true);
        }
}

TEST_F(ReaderBaseTest, TheParentNamesTheFormatAndTheKindOfSegments)
{
    struct Case
    {
        bool trc;
        bool mcd;
        // Only eOn gives optical segments: eNotSet is handled like eOff and the parent becomes
        // "reference".
        YStreamOptionsMotion::EThreeStateOption optical;
        const char* parent;
    } cases[] = {
        {true, false, YStreamOptionsMotion::eOn, "Model::TRC:optical"},
        {true, false, YStreamOptionsMotion::eNotSet, "Model::TRC:reference"},
        {false, false, YStreamOptionsMotion::eOff, "Model::AOA:reference"},
        {false, true, YStreamOptionsMotion::eOn, "Model::MCD:optical"},
    };
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        // Held by its base class because the case picks the reader. One class reads both AOA and
        // MCD files, and its flag decides which format the parent is named after.
        std::unique_ptr<YRyxReaderMotionBase> reader;
        if (c.trc)
            reader = std::make_unique<YRyxReaderMotionAnalysisTrc>(m_manager);
        else
            reader = std::make_unique<YRyxReaderAdaptiveOptics>(m_manager, c.mcd);
        const std::string path = DataPath(c.trc ? "markers.trc" : c.mcd ? "markers.mcd" : "markers.aoa");
        ASSERT_TRUE(ReadInto(
            *reader, path,
            [&](YStreamOptionsMotion& options)
            { options.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, c.optical); },
            scene));
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        EXPECT_STREQ(parent->GetName(), c.parent);
        // The attribute is the same for optical and reference segments, so only the name tells the
        // two apart.
        EXPECT_EQ(parent->GetNodeAttribute()->GetAttributeType(), YRyxNodeAttribute::eOpticalReference);
        m_manager.DestroyYRyxScene(scene, true);
    }
}

TEST_F(ReaderBaseTest, ErrorsOfTheBase)
{
    YRyxReaderAdaptiveOptics reader(m_manager, false);
    // The open file is checked before the options: the same call with null options reports
    // eStreamOptionsNotSet further down, once a file is open.
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_FALSE(reader.FileClose());
    EXPECT_FALSE(reader.FileOpen(Path("missing.aoa").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_FALSE(reader.IsFileOpen());

    ASSERT_TRUE(reader.FileOpen(DataPath("markers.aoa").c_str()));
    EXPECT_TRUE(reader.IsFileOpen());
    EXPECT_STREQ(reader.GetExtension(), "AOA");
    EXPECT_STREQ(reader.GetDescription(), "Adaptive Optics AOA File Importer");
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    // An option set of another class is refused with the same error as a null one, since the
    // reader needs the motion options.
    YStreamOptionsObj other;
    EXPECT_FALSE(reader.Read(*m_scene, &other));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    // A second open closes the first file.
    ASSERT_TRUE(reader.FileOpen(DataPath("markers.aoa").c_str()));
    // One close is enough after two opens, and it clears the file name as well.
    EXPECT_TRUE(reader.FileClose());
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_STREQ(reader.GetFileName(), "");
}

TEST_F(ReaderBaseTest, DamagedFilesSayWhereTheyFailAndLeaveNothing)
{
    struct Case
    {
        const char* file;
        bool trc;
        bool optionsFail; // the header already fails
        const char* error;
    } cases[] = {
        {"aoa_bad_no_blanks.aoa", false, true, "File is corrupted (AOA, line 2: \"frames = F markers = M Hz = R\" missing) in \"aoa_bad_no_blanks.aoa\""},
        {"aoa_bad_no_header.aoa", false, true, "File is corrupted (AOA, line 2: \"frames = F markers = M Hz = R\" missing) in \"aoa_bad_no_header.aoa\""},
        {"aoa_bad_rate.aoa", false, true, "File is corrupted (AOA, line 1: frame rate out of range) in \"aoa_bad_rate.aoa\""},
        {"aoa_bad_counts.aoa", false, true, "File is corrupted (AOA, line 1: more markers and frames than the file holds) in \"aoa_bad_counts.aoa\""},
        {"aoa_bad_short_line.aoa", false, false, "File is corrupted (AOA, line 3: frame 2: marker 1: X, Y and Z expected) in \"aoa_bad_short_line.aoa\""},
        {"aoa_bad_missing_frame.aoa", false, false, "File is corrupted (AOA, line 3: frame 3 of 3 missing) in \"aoa_bad_missing_frame.aoa\""},
        {"trc_bad_type5.trc", true, true, "File is corrupted (TRC, line 1: \"PathFileType 3 (X/Y/Z)\" or \"PathFileType 4 (X/Y/Z)\" expected) in \"trc_bad_type5.trc\""},
        {"trc_bad_units_in.trc", true, true, "File is corrupted (TRC, line 3: Units: m, cm or mm expected) in \"trc_bad_units_in.trc\""},
        {"trc_bad_counts.trc", true, true, "File is corrupted (TRC, line 3: more markers and frames than the file holds) in \"trc_bad_counts.trc\""},
        {"trc_bad_header_word.trc", true, true, "File is corrupted (TRC, line 2: \"NumMarkers\" expected) in \"trc_bad_header_word.trc\""},
        {"trc_bad_labels.trc", true, false, "File is corrupted (TRC, line 5: X, Y and Z labels of marker 2 expected) in \"trc_bad_labels.trc\""},
        {"trc_bad_frame_line.trc", true, false, "File is corrupted (TRC, line 9: frame 3: frame number, time and X Y Z fields expected) in \"trc_bad_frame_line.trc\""},
        // A letter O for a zero in marker 2: the read is refused, not made without markers 2 and 3.
        {"trc_bad_field.trc", true, false, "File is corrupted (TRC, line 9: frame 3: marker 2: X, Y and Z expected) in \"trc_bad_field.trc\""},
        {"trc_bad_frames.trc", true, false, "File is corrupted (TRC, line 10: frame 5 of 9 missing) in \"trc_bad_frames.trc\""},
    };
    // Taken once for all cases, as each of them must bring the manager back to this count.
    const int nodes = m_manager.GetYRyxNodeCount();
    for (const Case& c : cases)
    {
        std::unique_ptr<YRyxReaderMotionBase> reader;
        if (c.trc)
            reader = std::make_unique<YRyxReaderMotionAnalysisTrc>(m_manager);
        else
            reader = std::make_unique<YRyxReaderAdaptiveOptics>(m_manager, false);
        // A damaged file still opens; its contents are judged later.
        ASSERT_TRUE(reader->FileOpen(DataPath(c.file).c_str())) << c.file;
        YStreamOptions* options = reader->GetReadOptions(true);
        // A fault in the header already stops GetReadOptions, which then returns null. A fault in
        // the labels or frames lets it return a set and is found by Read.
        EXPECT_EQ(options == nullptr, c.optionsFail) << c.file;
        if (!options)
        {
            // Read finds the same fault.
            YStreamOptionsMotion motion;
            EXPECT_FALSE(reader->Read(*m_scene, &motion));
        }
        else
        {
            EXPECT_FALSE(reader->Read(*m_scene, options)) << c.file;
            // The set from GetReadOptions is released here by the caller, after the read that uses
            // it, whether or not that read succeeded.
            options->Destroy(0);
        }
        EXPECT_EQ(reader->GetLastErrorID(), YRyxReader::eFileCorrupted) << c.file;
        EXPECT_STREQ(reader->GetLastErrorString(), c.error) << c.file;
        EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0) << c.file;
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes) << c.file;
    }
}

TEST_F(ReaderBaseTest, ShortLinesCannotMakeASmallFileClaimAVastAnimation)
{
    // One line of many surplus points and many frames without them: each of the markers would
    // be keyed in every frame.
    std::string many;
    // With marker A the first line has 301 points; over 400 frames that would be 120400 keyed
    // points, although the other 399 lines hold one point each.
    for (int i = 0; i < 300; ++i)
        many += "\t1\t2\t3";
    std::vector<std::string> frames(400, "1\t2\t3");
    frames[0] = "1\t2\t3" + many;
    YRyxReaderMotionAnalysisTrc reader(m_manager);
    // The header counts one marker and so passes its own check. The size is refused once the
    // surplus points are known, which is why this error names no line, unlike the one for a header
    // that claims too much.
    EXPECT_FALSE(ReadInto(reader, Put("vast.trc", ReaderTrc({"A"}, frames))));
    EXPECT_STREQ(reader.GetLastErrorString(),
                 "File is corrupted (TRC: more markers and frames than the file holds) in \"vast.trc\"");
}

// Destroys the named marker node when the read starts keying the nodes.
YRyxSdkManager* gReaderManager = nullptr;
// Null means that there is nothing left to destroy. The callback clears it, which also tells the
// test that the callback was reached.
const char* gReaderVictim = nullptr;
void ReaderDestroyingProgress(const char*, const char* text, float)
{
    // The progress text picks the moment: the nodes exist by then, and their keys are about to be
    // written. Calls with other texts leave the victim in place for a later one.
    if (!gReaderVictim || std::string(text) != "Loading animation frames in nodes") return;
    if (YRyxNode* node = gReaderManager->FindYRyxNode(gReaderVictim, 0))
        gReaderManager->DestroyYRyxNode(node, true);
    // Cleared even if the node was not found, so the callback acts once for each read.
    gReaderVictim = nullptr;
}

TEST_F(ReaderBaseTest, AProgressCallbackMayDestroyAMarkerBeingRead)
{
    // The last victim is the parent of the markers, so the whole tree goes during the read. The
    // read must still succeed in each case.
    for (const char* victim : {"Marker1", "Marker2", "Marker3", "AOA:optical"})
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        gReaderManager = &m_manager;
        // Set again for each pass, because the callback has cleared it in the pass before.
        gReaderVictim = victim;
        YRyxReaderAdaptiveOptics reader(m_manager, false);
        ASSERT_TRUE(ReadInto(
            reader, DataPath("markers.aoa"),
            [](YStreamOptionsMotion& options) { options.ProgressCallback = ReaderDestroyingProgress; },
            scene));
        // If the progress text never matched, the victim would still be set and the checks below
        // would prove nothing.
        EXPECT_EQ(gReaderVictim, nullptr);
        EXPECT_EQ(m_manager.FindYRyxNode(victim, 0), nullptr);
        if (std::string(victim) != "AOA:optical")
        {
            YRyxNode* parent = scene->GetRootNode()->GetChild(0);
            ASSERT_NE(parent, nullptr);
            // The file has three markers, so exactly the destroyed one is missing and the others
            // were kept.
            EXPECT_EQ(parent->GetChildCount(), 2);
        }
        m_manager.DestroyYRyxScene(scene, true);
    }
}

} // namespace readerbasetest
