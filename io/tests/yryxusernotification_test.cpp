// User notification: entries and details, the logged lines, the accumulator cycle, the log's folder.
#include "io/yryxusernotification.h"

#include "foundation/tests/tempfolderfixture.h"
#include "foundation/ylibglobal.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Records the presentation calls; the log goes to the folder it is given (the base's own folder
// when none is).
class RecordingNotification : public YRyxUserNotification
{
public:
    // The base is constructed before m_folder is set, so GetLogFilePath gives the right folder
    // only once construction has finished.
    RecordingNotification(std::string folder, const char* name = "notify.log")
        : YRyxUserNotification(name, "Import : scene.ryx"), m_folder(std::move(folder))
    {
    }
    void GetLogFilePath(YString& path) override
    {
        if (m_folder.empty())
            YRyxUserNotification::GetLogFilePath(path);
        else
            path = m_folder.c_str();
    }
    void AccumulatorInit() override { calls.push_back("AccumulatorInit"); }
    void AccumulatorClear() override { calls.push_back("AccumulatorClear"); }
    void PostAccumulatorInit() override { calls.push_back("PostAccumulatorInit"); }
    bool OutputEntry(AccumulatorEntry* entry, bool flag) override
    {
        // Each hook adds one text, with the flag as a final 1 or 0, so a test can compare names,
        // order and flags in one vector. The push comes before onOutput because the hook may
        // destroy calls along with the object.
        calls.push_back("OutputEntry " + std::string(entry->mName) + (flag ? " 1" : " 0"));
        const bool result = answer; // the hook may delete this object
        if (onOutput) onOutput();
        return result;
    }
    bool OutputAllEntries(EntryList& entries, bool flag) override
    {
        calls.push_back("OutputAllEntries " + std::to_string(entries.GetCount()) + (flag ? " 1" : " 0"));
        const bool result = answer; // the hook may delete this object
        if (onOutput) onOutput();
        return result;
    }
    void PreAccumulatorClear() override { calls.push_back("PreAccumulatorClear"); }

    std::vector<std::string> calls;
    // Runs inside the presentation call, which lets a test clear or delete the notification at
    // that moment. It is empty by default and tested before use, since calling an empty
    // std::function throws.
    std::function<void()> onOutput;
    bool answer = true;

private:
    std::string m_folder;
};

class UserNotificationTest : public TempFolderTest
{
protected:
    std::string Log() { return ReadFile(Path("notify.log")); }
    // The message lines of the log, each with its tab.
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        const std::string log = Log();
        size_t at = 0;
        // Takes lines ended by a line feed; an unfinished last line is left out. For "\t[Warn]
        // Missing a\n" it returns "[Warn] Missing a". On an empty line end equals at, so log[at]
        // is the line feed itself and the line is skipped.
        for (size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
            if (log[at] == '\t') lines.push_back(log.substr(at + 1, end - at - 1));
        return lines;
    }
};

TEST_F(UserNotificationTest, EntriesDetailsAndTheirLines)
{
    RecordingNotification notification(m_dir);
    notification.InitAccumulator();
    EXPECT_EQ(notification.calls, (std::vector<std::string>{"AccumulatorInit", "PostAccumulatorInit"}));
    EXPECT_EQ(notification.AddEntry("Info", "Loaded"), 0);
    EXPECT_EQ(notification.AddEntry("Warn", "Missing"), 1);
    notification.calls.clear();

    // Valid indices are 0 and 1 here; anything outside is refused before the output is called, so
    // the call list stays empty.
    EXPECT_FALSE(notification.AddDetail(5, YString("x"), false));
    EXPECT_FALSE(notification.AddDetail(-1, YString("x"), false));
    EXPECT_TRUE(notification.calls.empty());

    // A detail is sent to the output without logging; an empty one is not kept.
    EXPECT_TRUE(notification.AddDetail(1, YString("a"), false));
    EXPECT_TRUE(notification.AddDetail(1, YString(""), true));
    EXPECT_TRUE(notification.AddDetail(1, YString("b"), false));
    // AddDetail hands its last argument on as the flag of OutputEntry; the empty detail was still
    // presented though not kept.
    EXPECT_EQ(notification.calls, (std::vector<std::string>{"OutputEntry Warn 0", "OutputEntry Warn 1",
                                                             "OutputEntry Warn 0"}));
    notification.answer = false;
    // Returns the presenter's answer and logs the two kept details all the same. This is the only
    // call here that logs, which is why each detail appears once in the file below.
    EXPECT_FALSE(notification.Output(1, false));
    notification.answer = true;
    EXPECT_TRUE(notification.ClearAccumulator());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Warn] Missing a", "[Warn] Missing b"}));
    EXPECT_NE(Log().find("Import : scene.ryx"), std::string::npos);
    EXPECT_EQ(notification.GetEntryCount(), 0);
}

TEST_F(UserNotificationTest, OutputOfAllEntriesLogsEachOne)
{
    RecordingNotification notification(m_dir);
    notification.InitAccumulator();
    notification.AddEntry("A", "first");
    notification.AddEntry("B", "second");
    // An entry without details has no line in the log, neither when all are output nor on its own.
    notification.AddEntry("C", "none");
    notification.AddDetail(0, YString("x"), false);
    notification.AddDetail(1, YString("y"), false);
    notification.AddDetail(1, YString("z"), false);
    notification.calls.clear();
    // An index outside the list, below or above, means all entries, and the flag then arrives as 1
    // although false was passed.
    for (int index : {-1, 3})
    {
        EXPECT_TRUE(notification.Output(index, false));
        EXPECT_EQ(notification.calls.back(), "OutputAllEntries 3 1");
    }
    EXPECT_TRUE(notification.Output(2, true));
    notification.ClearAccumulator();
    // Two rounds of the loop log three lines each, six in all: x for A, y and z for B.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[A] first x", "[B] second y", "[B] second z",
                                                     "[A] first x", "[B] second y", "[B] second z"}));
}

TEST_F(UserNotificationTest, TheAccumulatorCycle)
{
    RecordingNotification notification(m_dir);
    notification.AddEntry("Early", "before init");
    notification.AddDetail(0, YString("d"), false);
    EXPECT_TRUE(notification.Output(0, false)) << "no log yet: nothing logged, still presented";
    EXPECT_FALSE(notification.HasLog());
    notification.InitAccumulator();
    EXPECT_EQ(notification.GetEntryCount(), 0) << "the list starts empty";
    notification.AddEntry("Warn", "Missing");
    notification.AddDetail(0, YString("a"), false);
    notification.Output(0, false);
    notification.calls.clear();
    EXPECT_TRUE(notification.ClearAccumulator());
    EXPECT_EQ(notification.calls, (std::vector<std::string>{"PreAccumulatorClear", "AccumulatorClear"}));
    EXPECT_TRUE(notification.IsTerminated());
    // A second clear succeeds and writes nothing more: the date and the message appear once in the
    // file.
    EXPECT_TRUE(notification.ClearAccumulator());
    EXPECT_FALSE(notification.HasLog());
    const std::string log = Log();
    EXPECT_EQ(log.find("Date: "), log.rfind("Date: ")) << "written once";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Warn] Missing a"}));

    // A second run appends its own block.
    notification.InitAccumulator();
    // After a clear the same object can be started again with InitAccumulator; entry numbers
    // restart at 0 and the log file grows instead of being replaced.
    notification.AddEntry("Info", "Second");
    notification.AddDetail(0, YString("b"), false);
    notification.Output(0, false);
    notification.ClearAccumulator();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Warn] Missing a", "[Info] Second b"}));
}

TEST_F(UserNotificationTest, DestroyedWithoutClearWritesNothing)
{
    {
        RecordingNotification notification(m_dir);
        notification.InitAccumulator();
        notification.AddEntry("Warn", "Missing");
        notification.AddDetail(0, YString("a"), false);
        notification.Output(0, false);
    }
    // Lines are held back until ClearAccumulator writes them, so an object destroyed before that
    // leaves no file at all.
    EXPECT_FALSE(Exists(Path("notify.log")));
}

TEST_F(UserNotificationTest, NodeDetailsCarryTheNodeName)
{
    YRyxSdkManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Hips");
    RecordingNotification notification(m_dir);
    notification.InitAccumulator();
    notification.AddEntry("Warn", "Bad scale");
    EXPECT_TRUE(notification.AddDetail(0, node, false));
    // The index is checked for node details as it is for text ones; a valid node does not help.
    EXPECT_FALSE(notification.AddDetail(1, node, false));
    notification.Output(0, false);
    notification.ClearAccumulator();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Warn] Bad scale " + std::string(node->GetName())}));
}

// The presenter may clear the accumulator or destroy the notification while it presents.
TEST_F(UserNotificationTest, APresenterThatClearsOrDestroys)
{
    {
        RecordingNotification notification(m_dir);
        notification.InitAccumulator();
        notification.AddEntry("Warn", "Missing");
        notification.AddDetail(0, YString("a"), false);
        // Clears from inside Output, so after the presenter returns neither the entry nor the log
        // can be relied on. The detail must be logged before the presenter runs, or it would be
        // missing from the file below.
        notification.onOutput = [&] { notification.ClearAccumulator(); };
        EXPECT_TRUE(notification.Output(0, false));
        EXPECT_EQ(notification.GetEntryCount(), 0);
    }
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Warn] Missing a"}));

    auto* owned = new RecordingNotification(m_dir);
    owned->InitAccumulator();
    owned->AddEntry("Warn", "Gone");
    // The lambda holds a copy of the pointer and does the only delete. Index -1 takes the
    // OutputAllEntries path, so both output hooks are covered.
    owned->onOutput = [owned] { delete owned; };
    owned->Output(-1, false); // nothing of it is read after the presenter deleted it
}

// The base folder: private, made once in the temporary directory; the master directory stays.
TEST_F(UserNotificationTest, LogFolderIsPrivateAndTheMasterDirectoryStays)
{
    // Set before the first GetLogFilePath, which makes the folder, so that it lands inside the
    // test folder.
    ScopedEnv tmp("TMPDIR", m_dir.c_str());
    const std::string master = YLib_GetMasterDirectory();
    RecordingNotification notification("", "private.log");
    YString folder;
    notification.GetLogFilePath(folder);
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(std::string(folder).rfind(m_dir + "/ryxnotification", 0), 0u) << folder;
    struct stat info;
    // lstat does not follow a symbolic link, so S_ISDIR holds only for a real directory at that
    // path. The mask 0777 leaves the permission bits, and 0700 means owner only.
    ASSERT_EQ(lstat(folder, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    YString again;
    notification.GetLogFilePath(again);
    EXPECT_EQ(again, folder);

    notification.InitAccumulator();
    EXPECT_EQ(std::string(YLib_GetMasterDirectory()), master);
    notification.AddEntry("Warn", "Missing");
    notification.AddDetail(0, YString("a"), false);
    notification.Output(0, false);
    notification.ClearAccumulator();
    EXPECT_NE(ReadFile(std::string(folder) + "/private.log").find("\t[Warn] Missing a\n"), std::string::npos);
    EXPECT_FALSE(Exists(master + "private.log"));
}

// A link planted where the log goes is not followed.
TEST_F(UserNotificationTest, APlantedLinkIsNotFollowed)
{
    WriteFile(Path("target.txt"), "keep");
    ASSERT_EQ(mkdir(Path("logs").c_str(), 0700), 0);
    // The link sits at the very path the log would take. Unchanged text in the target shows that
    // it was neither emptied nor appended to.
    std::filesystem::create_symlink(Path("target.txt"), Path("logs/notify.log"));
    RecordingNotification notification(Path("logs"));
    notification.InitAccumulator();
    notification.AddEntry("Warn", "Missing");
    notification.AddDetail(0, YString("a"), false);
    notification.Output(0, false);
    notification.ClearAccumulator();
    EXPECT_EQ(ReadFile(Path("target.txt")), "keep");
}

// The private folder removed (as a temporary-file cleaner does) and made again by someone else,
// open to all, while entries are collected: the entries go to a new private folder, none to that one.
TEST_F(UserNotificationTest, AFolderMadeAgainByOthersGetsNoEntries)
{
    ScopedEnv tmp("TMPDIR", m_dir.c_str());
    RecordingNotification notification("", "taken.log");
    YString folder;
    notification.GetLogFilePath(folder);
    ASSERT_FALSE(folder.IsEmpty());
    notification.InitAccumulator();
    notification.AddEntry("Warn", "Missing");
    notification.AddDetail(0, YString("a"), false);
    notification.Output(0, false);
    std::filesystem::remove_all(std::string(folder));
    ASSERT_EQ(mkdir(folder, 0700), 0);
    // chmod sets the mode exactly, while the mode given to mkdir is cut by the umask, such as 0777
    // to 0755 under 022.
    ASSERT_EQ(chmod(folder, 0777), 0);
    // The lines are written here, so the folder has to be checked again at this point and not only
    // when it was made.
    notification.ClearAccumulator();
    EXPECT_TRUE(std::filesystem::is_empty(std::string(folder)));

    YString again;
    notification.GetLogFilePath(again);
    ASSERT_FALSE(again.IsEmpty());
    // The old path is taken, so the new folder has another name, and this call already returns it.
    EXPECT_NE(again, folder);
    struct stat info;
    ASSERT_EQ(lstat(again, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(ReadFile(std::string(again) + "/taken.log").find("\t[Warn] Missing a\n"), std::string::npos);
}

// A log name is one path component: "../escape.log" writes "escape.log" in the log's folder.
TEST_F(UserNotificationTest, ALogNameIsOnePathComponent)
{
    ASSERT_EQ(mkdir(Path("logs").c_str(), 0700), 0);
    // Neither ".." nor "sub/" names a file in the folder, so those two runs leave nothing there;
    // the counts below find escape.log alone in "logs".
    for (const char* name : {"../escape.log", "..", "sub/"})
    {
        RecordingNotification notification(Path("logs"), name);
        notification.InitAccumulator();
        notification.AddEntry("Warn", "Missing");
        notification.AddDetail(0, YString("a"), false);
        notification.Output(0, false);
        notification.ClearAccumulator();
    }
    EXPECT_FALSE(Exists(Path("escape.log")));
    EXPECT_NE(ReadFile(Path("logs/escape.log")).find("\t[Warn] Missing a\n"), std::string::npos);
    size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(Path("logs"));
         it != std::filesystem::directory_iterator(); ++it)
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(EntryCount(), 1u); // "logs" alone
}

} // namespace
