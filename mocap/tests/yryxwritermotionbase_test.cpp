// The marker writer base, through a marker file that records what it is handed: the nodes chosen,
// their names, the positions and occlusion of every frame, frame numbers and times, and failures.
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxtakeinfo.h"

#include <string>
#include <vector>

namespace writerbasetest
{
using namespace ryxmocaptest;

// What the writer handed to the file.
struct WriterLog
{
    // The value -1 means PrintHeader was never called, which a header announcing 0 markers could
    // not be told from otherwise. Tests of refused writes rely on it.
    int headerMarkers = -1;
    YTime headerStart;
    int headerFrames = -1;
    double headerRate = 0.0;
    double headerScale = 0.0;
    std::vector<std::string> names;
    // Indexed by frame first, then by marker in the order of names. The fourth number of a point
    // is what the writer passed for occlusion.
    std::vector<Frames> frames;
    std::vector<int> numbers;
    std::vector<YTime> times;
    int footers = 0;
    // An input, unlike the fields around it: a test sets it and RecordingFile::Close returns it,
    // so a failing close can be played without a disk.
    int closeResult = 0;
    bool destroyed = false;
};

// Takes the place of a real format behind the writer. Calls to the printing half are copied into
// the log, while the reading half just reports failure because a write has no use for it. The log
// is held by reference and must outlive this object, whose destructor still writes to it.
class RecordingFile : public IYRyxFileMotionBase
{
public:
    explicit RecordingFile(WriterLog& log) : m_log(log) {}
    ~RecordingFile() override { m_log.destroyed = true; }
    // Zero is the success value here, and nothing is opened on disk, so a name such as "out" needs
    // no folder.
    int Open(const char*, const char*) override { return 0; }
    int Close() override { return m_log.closeResult; }
    bool ReadHeader(int&, YTime&, int&, double&, double&) override { return false; }
    bool ReadAnimationHeader(YArrayTemplate<YString*>&, bool) override { return false; }
    bool ReadAnimationFrame(YArrayTemplate<YRyxVector4>&, int, YTime&, int&, YTime, bool) override
    {
        return false;
    }
    bool ReadFooter() override { return false; }
    void PrintHeader(int markers, YTime start, int frames, double rate, double scale) override
    {
        m_log.headerMarkers = markers;
        m_log.headerStart = start;
        m_log.headerFrames = frames;
        m_log.headerRate = rate;
        m_log.headerScale = scale;
    }
    void PrintAnimationHeader(YArrayTemplate<YString*>& names) override
    {
        // The characters are copied into strings, so the log stays valid whatever becomes of the
        // array and its names after the call.
        for (int i = 0; i < names.GetCount(); ++i)
            m_log.names.push_back(names[i]->ToChars());
    }
    void PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame) override
    {
        Frames points4;
        // Copies component by component, since the pointer is only relied on for the length of
        // this call.
        for (int i = 0; i < count; ++i)
            points4.push_back({points[i][0], points[i][1], points[i][2], points[i][3]});
        m_log.frames.push_back(points4);
        m_log.numbers.push_back(frame);
        m_log.times.push_back(time);
    }
    void PrintFooter() override { ++m_log.footers; }

private:
    WriterLog& m_log;
};

// Supplies what the base asks of a format: a file object, default options, a format name and a
// form for names. All the behaviour under test is therefore that of YRyxWriterMotionBase.
class RecordingWriter : public YRyxWriterMotionBase
{
public:
    RecordingWriter(YRyxSdkManager& manager, WriterLog& log) : YRyxWriterMotionBase(manager), m_log(log) {}
    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override
    {
        // A name containing "missing" yields no file object, which drives the base's failure path
        // in FileCreate. Any other name gets a new RecordingFile on the shared log.
        return std::string(fileName).find("missing") == std::string::npos ? new RecordingFile(m_log)
                                                                          : nullptr;
    }
    void SetWriteOptions(YStreamOptionsMotion* options) override
    {
        // With the option off, positions are written relative to the chosen root. ErrorsOfTheBase
        // reads the value back to see that GetWriteOptions applied this override.
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    }

protected:
    const char* FormatName() const override { return "REC"; }
    // a format whose names hold anything
    YRyxMotionNames::Form NameForm() const override
    {
        // Returns the name unchanged, so any difference between a node's name and the logged one
        // comes from the base, not from a format's restrictions.
        return [](const std::string& name) { return name; };
    }

private:
    WriterLog& m_log;
};

class WriterBaseTest : public MocapTest
{
protected:
    YTime Frame30() const { return Seconds(1.0 / 30.0); }
    // Tests reset it by assignment between writes. The object stays the same one, so a writer or
    // file holding a reference to it keeps logging to the right place.
    WriterLog m_log;
};

// With nothing selected the scene's markers are written; with no marker either nothing is, and the
// refusal says what was missing.
TEST_F(WriterBaseTest, WithoutSelectionTheMarkersAreWritten)
{
    YRyxNode* set = AddMarkerSet();
    // The markers are deselected by hand because the helper hands them back selected; left so, the
    // selection would be used and the fallback never reached.
    AddMarker(set, "A", {{1, 2, 3, 0}, {1, 2, 3, 0}}, YTime(), Frame30())->SetSelected(false);
    AddMarker(set, "B", {{4, 5, 6, 0}, {4, 5, 6, 0}}, YTime(), Frame30())->SetSelected(false);
    RecordingWriter writer(m_manager, m_log);
    // Three frames are asked for but each marker has keys for two, so the last frame also shows
    // that the final position is held after the last key.
    ASSERT_TRUE(WriteFrom(writer, "out", 3, YTime(), 30.0));
    EXPECT_EQ(m_log.headerMarkers, 2);
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(m_log.frames.size(), 3u);
    ExpectFrames(m_log.frames[2], {{1, 2, 3, 0}, {4, 5, 6, 0}}, 1e-6, "markers");

    // Both rounds end in the same refusal but with different texts: one with nothing selected, one
    // with only the marker set selected.
    for (const bool selectSet : {false, true})
    {
        // A separate scene is needed because the fixture's scene already holds markers A and B,
        // which the fallback would find.
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxNode* parent = m_manager.CreateYRyxNode("Parent");
        parent->SetNodeAttribute(m_manager.CreateYRyxOpticalReference());
        parent->SetSelected(selectSet);
        scene->GetRootNode()->AddChild(parent);
        parent->AddChild(m_manager.CreateYRyxNode("NotAMarker"));
        m_log = WriterLog();
        RecordingWriter refusing(m_manager, m_log);
        ASSERT_TRUE(refusing.FileCreate("out"));
        YStreamOptions* options = refusing.GetWriteOptions();
        // Naming a frame count keeps the missing take of this scene from being the reason for the
        // refusal.
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(2);
        EXPECT_FALSE(refusing.Write(*scene, options));
        options->Destroy(0);
        EXPECT_EQ(refusing.GetLastErrorID(), YRyxWriter::eFileNotCreated);
        EXPECT_STREQ(
            refusing.GetLastErrorString(),
            selectSet ? "Nothing to export: the selected nodes are marker sets; select the markers to write."
                      : "Nothing to export: the scene holds no marker and no node is selected.");
        EXPECT_EQ(m_log.headerMarkers, -1) << "nothing is printed";
        // A refused write leaves the file open, so closing it still succeeds.
        EXPECT_TRUE(refusing.FileClose());
        m_manager.DestroyYRyxScene(scene, true);
    }
}

// Options that name no frame (the writer's defaults) take the current take's span at the scene's
// rate; without a current take the write is refused with what to set.
TEST_F(WriterBaseTest, DefaultOptionsTakeTheFramesOfTheCurrentTake)
{
    YRyxNode* set = AddMarkerSet();
    AddMarker(set, "A", {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}}, Seconds(1.0),
              PeriodOf(60.0));
    // A second child, so that the marker itself does not become the root.
    AddMarker(set, "Other", {{0, 0, 0, 0}}, YTime(), PeriodOf(60.0))->SetSelected(false);
    YRyxTakeInfo info;
    info.mName = "Take";
    // Both ends of the span count as frames: 3 periods of 1/60 s from 1 s give frames at 0, 1, 2
    // and 3 periods, hence the 4 expected below.
    info.mLocalTimeSpan.Set(Seconds(1.0), Seconds(1.0) + PeriodOf(60.0) * 3);
    m_scene->SetTakeInfo(info);
    m_scene->SetCurrentTake("Take");
    m_scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode60);
    RecordingWriter writer(m_manager, m_log);
    ASSERT_TRUE(writer.FileCreate("out"));
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_TRUE(writer.Write(*m_scene, options));
    EXPECT_EQ(m_log.headerFrames, 4);
    EXPECT_EQ(m_log.headerRate, 60.0);
    EXPECT_EQ(m_log.headerStart.Get(), Seconds(1.0).Get());
    ASSERT_EQ(m_log.frames.size(), 4u);
    ExpectFrames({m_log.frames[0][0], m_log.frames[3][0]}, {{1, 0, 0, 0}, {4, 0, 0, 0}}, 1e-6, "take");

    // The same options object is used again. The refusal thus also shows that the first write did
    // not store the take's frames in it, for otherwise this write would have frames to use.
    m_scene->ClearCurrentTake();
    m_log = WriterLog();
    ASSERT_TRUE(writer.FileCreate("out"));
    EXPECT_FALSE(writer.Write(*m_scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(),
                 "No frames to export: the scene has no current take; set the frames in the options.");
    EXPECT_EQ(m_log.headerMarkers, -1);
    options->Destroy(0);
    EXPECT_TRUE(writer.FileClose());
}

// A current take without take info is written over the span of its keys, as the RYX and 3DS rows
// write it; one that keys nothing is refused by its name.
TEST_F(WriterBaseTest, ACurrentTakeWithoutTakeInfoSpansItsKeys)
{
    YRyxNode* set = AddMarkerSet();
    AddMarker(set, "A", {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}}, Seconds(1.0), PeriodOf(60.0),
              "Keyed");
    // Its single key lies at 1 s, inside the span of A's keys, so it cannot move the expected
    // start or frame count.
    AddMarker(set, "Other", {{0, 0, 0, 0}}, Seconds(1.0), PeriodOf(60.0), "Keyed")->SetSelected(false);
    ASSERT_TRUE(m_scene->CreateTake("Empty"));
    m_scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode60);
    const struct
    {
        const char* take;
        int frames; // 0: refused with the text
        const char* refusal;
    } cases[] = {
        {"Keyed", 4, ""},
        {"Empty", 0,
         "No frames to export: the current take \"Empty\" has no time span and keys nothing; set the frames in "
         "the options."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.take);
        // the marker set has no take of the markers' keys
        m_scene->SetCurrentTake(c.take);
        m_log = WriterLog();
        RecordingWriter writer(m_manager, m_log);
        ASSERT_TRUE(writer.FileCreate("out"));
        YStreamOptions* options = writer.GetWriteOptions();
        EXPECT_EQ(writer.Write(*m_scene, options), c.frames > 0) << writer.GetLastErrorString();
        options->Destroy(0);
        EXPECT_TRUE(writer.FileClose());
        if (c.frames == 0)
        {
            EXPECT_STREQ(writer.GetLastErrorString(), c.refusal);
            // Nothing was logged for a refused take, so the indexing below would run past the end
            // of the empty frame list.
            continue;
        }
        EXPECT_EQ(m_log.headerFrames, c.frames);
        EXPECT_EQ(m_log.headerRate, 60.0);
        EXPECT_EQ(m_log.headerStart.Get(), Seconds(1.0).Get());
        ASSERT_EQ(m_log.frames.size(), size_t(c.frames));
        ExpectFrames({m_log.frames[0][0], m_log.frames[3][0]}, {{1, 0, 0, 0}, {4, 0, 0, 0}}, 1e-6, "keys");
    }
}

// The set is selected too, yet its name is absent from the output because it is an optical
// reference. A child comes directly after its parent and before the parent's next sibling.
TEST_F(WriterBaseTest, SelectedNodesWithoutOpticalReferenceInDepthFirstOrder)
{
    YRyxNode* set = AddMarkerSet();
    set->SetSelected(true);
    YRyxNode* a = AddMarker(set, "Subject:A:B:C", {{1, 2, 3, 0}}, YTime(), Frame30());
    // The "Model::" prefix is dropped from the written name, while the single colon that separates
    // the subject stays.
    AddMarker(a, "Model::Subject:LFHD", {{1, 0, 0, 0}}, YTime(), Frame30());
    AddMarker(set, "Plain", {{4, 5, 6, 0}}, YTime(), Frame30())->SetSelected(false);
    AddMarker(set, "Last", {{7, 8, 9, 0}}, YTime(), Frame30());
    RecordingWriter writer(m_manager, m_log);
    ASSERT_TRUE(WriteFrom(writer, "out", 1, YTime(), 30.0));
    // whole names, a subject's namespace included
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"Subject:A:B:C", "Subject:LFHD", "Last"}));
    ASSERT_EQ(m_log.frames.size(), 1u);
    // Global positions: the child of C sits at C + (1, 0, 0).
    ExpectFrames(m_log.frames[0], {{1, 2, 3, 0}, {2, 2, 3, 0}, {7, 8, 9, 0}}, 1e-6, "positions");
}

// Root is at X = 5 and M at (1, 2, 3) below it, so M is globally at (6, 2, 3). Relative to the
// root, 5 is taken off X again, giving (1, 2, 3) for M and zero for Root itself.
TEST_F(WriterBaseTest, PositionsAreRelativeToTheChosenRoot)
{
    YRyxNode* root = m_manager.CreateYRyxNode("Root");
    m_scene->GetRootNode()->AddChild(root);
    root->CreateTakeNode("Take");
    root->SetCurrentTakeNode("Take");
    // The key has to exist before KeySetValue can address it by index 0. A single key holds X at 5
    // for the whole curve.
    root->GetCurrentTakeNode()->GetTranslationX()->KeyAdd(YTime(), YFCurveKey());
    root->GetCurrentTakeNode()->GetTranslationX()->KeySetValue(0, 5.0f);
    root->SetSelected(true);
    AddMarker(root, "M", {{1, 2, 3, 0}}, YTime(), Frame30());
    struct Case
    {
        YStreamOptionsMotion::EThreeStateOption global;
        Frames expected;
    } cases[] = {
        // The chosen root is the first selected node of the single-child chain, itself included.
        {YStreamOptionsMotion::eOff, {{0, 0, 0, 0}, {1, 2, 3, 0}}},
        {YStreamOptionsMotion::eOn, {{5, 0, 0, 0}, {6, 2, 3, 0}}},
    };
    for (const Case& c : cases)
    {
        m_log = WriterLog();
        RecordingWriter writer(m_manager, m_log);
        ASSERT_TRUE(
            WriteFrom(writer, "out", 1, YTime(), 30.0,
                      [&](YStreamOptionsMotion& options)
                      { options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, c.global); }));
        EXPECT_EQ(m_log.names, (std::vector<std::string>{"Root", "M"}));
        ASSERT_EQ(m_log.frames.size(), 1u);
        ExpectFrames(m_log.frames[0], c.expected, 1e-6, "root");
    }
}

// The limit is strict: 0.5 is still a valid point and 0.51 is a gap. The file receives only 0 or
// 1, never the keyed fraction, and the position is passed on even for a gap.
TEST_F(WriterBaseTest, OcclusionAboveOneHalfIsAGapUnlessGapsAreValid)
{
    YRyxNode* set = AddMarkerSet();
    AddMarker(set, "M", {{1, 1, 1, 0.5}, {2, 2, 2, 0.51}, {3, 3, 3, 1.0}, {4, 4, 4, 0.0}}, Seconds(2.0),
              Frame30());
    // A second child, so that the marker itself does not become the root.
    AddMarker(set, "Other", {{0, 0, 0, 0}}, YTime(), Frame30())->SetSelected(false);
    for (const bool gapsValid : {false, true})
    {
        m_log = WriterLog();
        RecordingWriter writer(m_manager, m_log);
        ASSERT_TRUE(WriteFrom(
            writer, "out", 4, Seconds(2.0), 30.0,
            [&](YStreamOptionsMotion& options)
            {
                options.SetOption(YStreamOptionsMotion::eExportGapsAsValidData,
                                  gapsValid ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
                options.SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOn);
            }));
        // The real-number C3D option turned on above is what makes the header scale negative.
        EXPECT_EQ(m_log.headerScale, -1.0);
        EXPECT_EQ(m_log.headerStart.Get(), Seconds(2.0).Get());
        EXPECT_EQ(m_log.headerRate, 30.0);
        const double gap = gapsValid ? 0.0 : 1.0;
        ASSERT_EQ(m_log.frames.size(), 4u);
        const Frames points = {m_log.frames[0][0], m_log.frames[1][0], m_log.frames[2][0],
                               m_log.frames[3][0]};
        ExpectFrames(points, {{1, 1, 1, 0}, {2, 2, 2, gap}, {3, 3, 3, gap}, {4, 4, 4, 0}}, 1e-6, "occlusion");
        // Frame numbers start at 1 even though the write starts at 2 s; the start shows only in
        // the times.
        EXPECT_EQ(m_log.numbers, (std::vector<int>{1, 2, 3, 4}));
        // Times are compared as exact integers: start plus i whole periods, so the fourth frame
        // falls 3 periods after 2 s, at 2.1 s.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_log.times[size_t(i)].Get(), (Seconds(2.0) + Frame30() * i).Get());
    }
}

// The steps build on one writer and their order matters: no file, a file that cannot be created,
// an open file without options, then a close that fails.
TEST_F(WriterBaseTest, ErrorsOfTheBase)
{
    RecordingWriter writer(m_manager, m_log);
    // The options are null as well, but the file is checked first, so the error names the file.
    EXPECT_FALSE(writer.Write(*m_scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.FileClose());
    // The name contains "missing", so CreateFileObject returns null, and the folder does not exist
    // either, which fits the system text expected in the message.
    const std::string path = Path("missing/out.trc");
    EXPECT_FALSE(writer.FileCreate(path.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()),
              "Cannot open file \"" + path + "\" for writing (No such file or directory).");
    AddMarker(AddMarkerSet(), "M", {{1, 2, 3, 0}}, YTime(), Frame30());
    ASSERT_TRUE(writer.FileCreate("out"));
    EXPECT_TRUE(writer.IsFileOpen());
    EXPECT_FALSE(writer.Write(*m_scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
    // A close that reports a failure is a failed write.
    m_log.closeResult = 1;
    // No new FileCreate comes before the next write: the refusal for null options left the file
    // open.
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_EQ(static_cast<YStreamOptionsMotion*>(options)->GetOption(
                  YStreamOptionsMotion::eExportFromGlobalPosition),
              YStreamOptionsMotion::eOff);
    static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(1);
    EXPECT_FALSE(writer.Write(*m_scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
    options->Destroy(0);
    EXPECT_TRUE(writer.FileClose());
}

// Uses the real TRC writer, since RecordingFile never touches the disk and could not run out of
// room.
TEST_F(WriterBaseTest, AWriteThatDoesNotReachTheDiskFailsAndKeepsTheOldFile)
{
    YRyxNode* set = AddMarkerSet();
    // Enough frames to pass the limit of 1000 bytes below: even 5 bytes a frame would reach it
    // with 200 frames.
    AddMarker(set, "M", Frames(200, {1.25, 2.5, 3.75, 0}), YTime(), Frame30());
    const std::string kept = Put("kept.trc", "old content\n");
    {
        YRyxWriterMotionAnalysisTrc writer(m_manager);
        // Lives until the end of this block, so the limit covers the failing write but not the
        // steps that follow.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(WriteFrom(writer, kept, 200, YTime(), 30.0));
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
        EXPECT_EQ(writer.GetLastErrorString(), "Cannot write file \"" + kept + "\" (File too large).");
    }
    EXPECT_EQ(ReadFile(kept), "old content\n");
    // A target that cannot be replaced (a folder) is refused before anything is written.
    ASSERT_EQ(mkdir(Path("folder.trc").c_str(), 0700), 0);
    YRyxWriterMotionAnalysisTrc writer(m_manager);
    EXPECT_FALSE(WriteFrom(writer, Path("folder.trc"), 2, YTime(), 30.0));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()),
              "Cannot open file \"" + Path("folder.trc") + "\" for writing (Is a directory).");
    // No temporary file is left beside them.
    size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(m_dir); it != std::filesystem::directory_iterator();
         ++it)
        ++entries;
    // The two are kept.trc and folder.trc; a third entry would be a leftover of one of the failed
    // writes.
    EXPECT_EQ(entries, 2u);
}

// Destroys the named node the first time a frame is written.
YRyxSdkManager* gWriterManager = nullptr;
// Kept in globals because the progress callback is a plain function whose arguments carry no
// context. Null means there is nothing to destroy, so both must be set before each write.
const char* gWriterVictim = nullptr;
void WriterDestroyingProgress(const char*, const char*, float)
{
    if (!gWriterVictim) return;
    // Looked up by name at the moment of the call, so no node pointer is kept across the write.
    if (YRyxNode* node = gWriterManager->FindYRyxNode(gWriterVictim, 0))
        gWriterManager->DestroyYRyxNode(node, true);
    // Cleared whether or not the node was found, which makes later calls return at once.
    gWriterVictim = nullptr;
}

// A marker, or the set above it, destroyed mid-write would leave the frames after it without its
// positions: the write stops, with the root's text when the set is the root, and nothing is put in
// place.
TEST_F(WriterBaseTest, AProgressCallbackThatDestroysANodeBeingWrittenStopsTheWrite)
{
    struct Case
    {
        const char* victim;
        bool setIsRoot;
        const char* error;
    } cases[] = {
        {"A", false, "The export was stopped: a node being written was destroyed during the write."},
        {"B", false, "The export was stopped: a node being written was destroyed during the write."},
        {"Set", false, "The export was stopped: a node being written was destroyed during the write."},
        {"Set", true, "The export was stopped: the root node being written was destroyed during the write."}};
    for (const Case& c : cases)
    {
        YRyxNode* set = AddMarkerSet();
        // Selecting the set, the only child of the scene root, makes it the chosen root.
        // Destroying the same node then gives the root's text instead of the general one.
        set->SetSelected(c.setIsRoot);
        AddMarker(set, "A", {{1, 1, 1, 0}, {2, 2, 2, 0}}, YTime(), Frame30());
        AddMarker(set, "B", {{3, 3, 3, 0}, {4, 4, 4, 0}}, YTime(), Frame30());
        gWriterManager = &m_manager;
        gWriterVictim = c.victim;
        m_log = WriterLog();
        RecordingWriter writer(m_manager, m_log);
        EXPECT_FALSE(WriteFrom(writer, "out", 2, YTime(), 30.0,
                               [](YStreamOptionsMotion& options)
                               { options.ProgressCallback = WriterDestroyingProgress; }))
            << c.victim;
        // Confirms that the callback really ran; without this a write failing for another reason
        // could pass for a stopped one.
        EXPECT_EQ(m_manager.FindYRyxNode(c.victim, 0), nullptr);
        EXPECT_STREQ(writer.GetLastErrorString(), c.error) << c.victim;
        // The callback's first call comes before any frame is printed, so stopping there leaves no
        // frame at all, not even a partial one.
        EXPECT_TRUE(m_log.frames.empty()) << c.victim;
        EXPECT_EQ(m_log.footers, 0) << c.victim;
        // The set outlives the rounds whose victim is a marker and must go before the next round
        // adds another of that name, which would make the lookup by name ambiguous. It is already
        // gone when it was the victim.
        if (YRyxNode* left = m_manager.FindYRyxNode("Set", 0)) m_manager.DestroyYRyxNode(left, true);
    }
}

} // namespace writerbasetest
