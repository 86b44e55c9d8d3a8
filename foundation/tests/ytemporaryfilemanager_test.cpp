// Temporary-file manager: records, the keep-all override, clean-up on code 15, the event hooks, and
// removal kept to the SDK's own folders without following links.
#include "foundation/ytemporaryfilemanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tempfolderfixture.h"

using namespace ryxsdk_600;

namespace
{

class TempFileManagerTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::filesystem::create_directories(Path("tmp"));
        // The folder's own "tmp" is the temporary folder, so files elsewhere in it are not the SDK's.
        m_tmpdir = std::make_unique<ScopedEnv>("TMPDIR", Path("tmp").c_str());
    }
    void TearDown() override
    {
        m_tmpdir.reset();
        TempFolderTest::TearDown();
    }

    // A file at the relative path, with its folders.
    std::string Make(const std::string& relative)
    {
        std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, "x");
        return path;
    }

    std::unique_ptr<ScopedEnv> m_tmpdir;
};

TEST_F(TempFileManagerTest, SamePathIsRecordedOnceWithTheFirstFlag)
{
    YTemporaryFileManager manager;
    manager.AddFile("/a/b.tif", true);
    manager.AddFile("/a/b.tif", false);
    manager.AddFile("/a/B.tif", false);
    ASSERT_EQ(manager.GetFileCount(), 2);
    EXPECT_TRUE(manager.GetFile(0)->deleteFlag);
    EXPECT_FALSE(manager.GetFile(1)->deleteFlag);
}

TEST_F(TempFileManagerTest, KeepAllOverrideKeepsFilesAndEmptiesTheList)
{
    std::string file = Make("scene.rym/tex.tif");
    YTemporaryFileManager manager;
    EXPECT_TRUE(manager.GetKeepAllFileOverride());
    manager.AddFile(file.c_str(), true);
    manager.FileNewEvent(15);
    EXPECT_EQ(manager.GetFileCount(), 0);
    EXPECT_TRUE(Exists(file));
}

TEST_F(TempFileManagerTest, CodeFifteenDeletesFlaggedFilesAndTheirEmptyFolder)
{
    std::string flagged = Make("scene.rym/1/tex.tif");
    std::string kept = Make("scene.rym/keep.tif");
    YTemporaryFileManager manager;
    manager.SetKeepAllFileOverride(false);
    manager.AddFile(flagged.c_str(), true);
    manager.AddFile(kept.c_str(), false);

    manager.FileNewEvent(14);
    EXPECT_EQ(manager.GetFileCount(), 2);
    EXPECT_TRUE(Exists(flagged));

    manager.FileNewEvent(15);
    EXPECT_EQ(manager.GetFileCount(), 0);
    EXPECT_FALSE(Exists(flagged));
    EXPECT_FALSE(Exists(Path("scene.rym/1")));
    EXPECT_TRUE(Exists(kept));
}

TEST_F(TempFileManagerTest, FolderWithOtherEntriesStays)
{
    std::string a = Make("scene.rym/a.tif");
    Make("scene.rym/b.tif");
    YTemporaryFileManager manager;
    manager.SetKeepAllFileOverride(false);
    manager.AddFile(a.c_str(), true);
    manager.CleanAllFile();
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(Path("scene.rym")));
}

TEST_F(TempFileManagerTest, DestructorCleansUp)
{
    std::string file = Make("tmp/extracted.tif");
    {
        YTemporaryFileManager manager;
        manager.SetKeepAllFileOverride(false);
        manager.AddFile(file.c_str(), true);
    }
    EXPECT_FALSE(Exists(file));
    // The temporary folder itself is never removed, even when left empty.
    EXPECT_TRUE(Exists(Path("tmp")));
}

TEST_F(TempFileManagerTest, RemovalStaysInsideTheSdkFolders)
{
    std::string outside = Make("user/model.obj");
    std::string victim = Make("user/victim.txt");
    std::string victimDir = Make("userdir/file.txt");
    Make("tmp/in");
    Make("scene.rym/x");
    std::filesystem::create_symlink(victim, Path("scene.rym/link.tif"));
    std::filesystem::create_symlink(Path("userdir"), Path("scene.rym/sub"));

    struct Case
    {
        std::string path;
        std::string survivor;
    };
    const Case cases[] = {
        {outside, outside},                             // not in an own folder
        {Path("scene.rym/../user/victim.txt"), victim}, // climbs out of the media folder
        {Path("tmp/../user/victim.txt"), victim},       // climbs out of the temporary folder
        {Path("scene.rym/link.tif"), victim},           // a link in place of the file
        {Path("scene.rym/sub/file.txt"), victimDir},    // a link in place of a folder
        {Path("scene.rym"), Path("scene.rym/x")},       // the media folder itself is no file
        {Path("scene.rym/x/"), Path("scene.rym/x")},    // a trailing "/" names a folder
        {Path("tmp/in/"), Path("tmp/in")},
        {Path("tmp/in//"), Path("tmp/in")},
        {"", outside},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(YTemporaryFileRemove(c.path.c_str())) << c.path;
        EXPECT_TRUE(Exists(c.survivor)) << c.path;
    }
    EXPECT_TRUE(Exists(Path("scene.rym/link.tif")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("scene.rym/sub")));

    // A backslash is part of a name: the file named with it goes, never the one it would split to.
    std::string plain = Make("scene.rym/in.tif");
    std::string plainTemp = Make("tmp/in.tif");
    EXPECT_FALSE(YTemporaryFileRemove(Path("scene.rym\\in.tif").c_str()));
    EXPECT_FALSE(YTemporaryFileRemove(Path("tmp\\in.tif").c_str()));
    EXPECT_FALSE(YTemporaryFileRemove(Path("tmp/\\in.tif").c_str()));
    EXPECT_TRUE(Exists(plain));
    EXPECT_TRUE(Exists(plainTemp));
    std::string named = Make("scene.rym/x\\in.tif");
    EXPECT_TRUE(YTemporaryFileRemove(named.c_str()));
    EXPECT_FALSE(Exists(named));
    EXPECT_TRUE(Exists(plain));
}

// Hooks that record what the manager asked of the object model.
std::vector<std::string> gHookLog;
void AttachHook(YTemporaryFileManager*)
{
    gHookLog.push_back("attach");
}
void DetachHook(YTemporaryFileManager*)
{
    gHookLog.push_back("detach");
}

TEST(TempFileManagerHooks, ManagersAreAttachedWhenMadeAndWhenHooksArriveLater)
{
    // the process-wide manager may exist already (test order): make sure it does, so counts are fixed
    ASSERT_NE(GetTempFileManager(), nullptr);
    gHookLog.clear();
    {
        YTemporaryFileManager early;
        EXPECT_TRUE(gHookLog.empty());
        YTemporaryFileManager::SetEventHooks(AttachHook, DetachHook);
        EXPECT_EQ(gHookLog, (std::vector<std::string>{"attach", "attach"}));
        {
            YTemporaryFileManager late;
            EXPECT_EQ(gHookLog.size(), 3u);
        }
        EXPECT_EQ(gHookLog.back(), "detach");
        YTemporaryFileManager::SetEventHooks(nullptr, nullptr);
        EXPECT_EQ(gHookLog,
                  (std::vector<std::string>{"attach", "attach", "attach", "detach", "detach", "detach"}));
    }
    EXPECT_EQ(gHookLog.size(), 6u);
}

TEST(TempFileManagerHooks, ProcessWideManagerIsMadeOnce)
{
    YTemporaryFileManager* manager = GetTempFileManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetTempFileManager(), manager);
}

// Reads on several threads record their extracted files in the one manager at once: no record is
// lost or kept twice.
TEST(TempFileManagerThreads, RecordsFromThreadsAtOnceAreEachKeptOnce)
{
    YTemporaryFileManager manager;
    constexpr int kThreads = 8;
    constexpr int kFiles = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back(
            [&manager, t]
            {
                for (int i = 0; i < kFiles; i++)
                {
                    const std::string path = "/nowhere/t" + std::to_string(t) + "_" + std::to_string(i);
                    manager.AddFile(YString(path.c_str()), false);
                    manager.AddFile("/nowhere/shared", false);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(manager.GetFileCount(), kThreads * kFiles + 1);
}

} // namespace
