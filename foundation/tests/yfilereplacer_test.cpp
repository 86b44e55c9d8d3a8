// YFileReplacer, the one road by which a file of the user's is written: private from its creation,
// the old file's mode once complete, links resolved, read-only files and hard links refused, and
// what an interrupted run left cleaned by the next one without touching a live writer's file.
#include "foundation/yhelpers.h"
#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

using namespace ryxsdk_600;

namespace
{
class FileReplacerTest : public TempFolderTest
{
protected:
    static unsigned ModeOf(const std::string& path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
    }
    // Entries of the folder other than the ones named.
    std::set<std::string> Others(std::initializer_list<std::string> known) const
    {
        std::set<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            others.insert(entry.path().filename().string());
        for (const std::string& name : known)
            others.erase(name);
        return others;
    }
    static bool Replace(const std::string& target, const std::string& content, YFileReplacer& out)
    {
        return out.Open(target.c_str()) && out.Write(content.data(), content.size()) && out.Commit();
    }
};

// The process's umask, for one scope.
class FileReplacerUmask
{
public:
    explicit FileReplacerUmask(mode_t mask) : m_old(umask(mask)) {}
    ~FileReplacerUmask() { umask(m_old); }

private:
    mode_t m_old;
};
} // namespace

TEST_F(FileReplacerTest, TheNewFileIsPrivateUntilCompleteThenTakesTheOldMode)
{
    FileReplacerUmask mask(022);
    for (unsigned mode : {0600u, 0640u, 0644u, 0664u})
    {
        const std::string target = Path("scene.ryx");
        WriteFile(target, "old");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        YFileReplacer out;
        ASSERT_TRUE(out.Open(target.c_str()));
        struct stat status;
        ASSERT_EQ(fstat(out.GetDescriptor(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << std::oct << mode;
        ASSERT_TRUE(out.Write("new"));
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(ModeOf(target), mode) << std::oct << mode;
        EXPECT_TRUE(Others({"scene.ryx"}).empty());
    }
    // A new file gets what a plain create gives: 0666 under the umask.
    for (mode_t umaskValue : {mode_t(022), mode_t(077), mode_t(002)})
    {
        FileReplacerUmask inner(umaskValue);
        const std::string target = Path("new" + std::to_string(umaskValue) + ".obj");
        YFileReplacer out;
        ASSERT_TRUE(Replace(target, "made", out));
        EXPECT_EQ(ModeOf(target), 0666u & ~unsigned(umaskValue));
    }
}

TEST_F(FileReplacerTest, ALinkIsFollowedAndStays)
{
    WriteFile(Path("real.ryx"), "old");
    ASSERT_EQ(chmod(Path("real.ryx").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.ryx", Path("link.ryx").c_str()), 0);
    YFileReplacer out;
    ASSERT_TRUE(Replace(Path("link.ryx"), "new", out));
    EXPECT_EQ(ReadFile(Path("real.ryx")), "new");
    EXPECT_EQ(ModeOf(Path("real.ryx")), 0640u);
    struct stat status;
    ASSERT_EQ(lstat(Path("link.ryx").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_STREQ(out.GetReplacedPath(), Path("real.ryx").c_str());

    // A link whose file is missing is refused, and nothing is made where it points.
    ASSERT_EQ(symlink("gone/missing.ryx", Path("dangling.ryx").c_str()), 0);
    std::filesystem::create_directory(Path("gone"));
    YFileReplacer refused;
    EXPECT_FALSE(refused.Open(Path("dangling.ryx").c_str()));
    EXPECT_EQ(refused.GetError(), ENOENT);
    const std::string text = refused.GetErrorText().ToChars();
    EXPECT_NE(text.find("Cannot open file \"" + Path("dangling.ryx") + "\" for writing (No such file or directory"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("gone/missing.ryx"), std::string::npos) << text;
    EXPECT_FALSE(Exists(Path("gone/missing.ryx")));
    EXPECT_TRUE(Others({"real.ryx", "link.ryx", "dangling.ryx", "gone"}).empty());
}

TEST_F(FileReplacerTest, ReadOnlyFilesAndHardLinksAreRefused)
{
    const std::string target = Path("locked.dxf");
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    YFileReplacer out;
    EXPECT_FALSE(out.Open(target.c_str()));
    EXPECT_EQ(out.GetError(), EACCES);
    EXPECT_EQ(std::string(out.GetErrorText()),
              "Cannot open file \"" + target + "\" for writing (Permission denied: the file is read-only).");
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(ModeOf(target), 0444u);

    const std::string shared = Path("shared.bvh");
    WriteFile(shared, "old");
    ASSERT_EQ(link(shared.c_str(), Path("other.bvh").c_str()), 0);
    YFileReplacer linked;
    EXPECT_FALSE(linked.Open(shared.c_str()));
    EXPECT_EQ(linked.GetError(), EMLINK);
    EXPECT_EQ(std::string(linked.GetErrorText()),
              "Cannot open file \"" + shared +
                  "\" for writing (it has 1 further hard link, which replacing it would break).");
    EXPECT_TRUE(Others({"locked.dxf", "shared.bvh", "other.bvh"}).empty());

    // A folder and a missing folder are refused with the system's reason.
    std::filesystem::create_directory(Path("folder.obj"));
    YFileReplacer folder;
    EXPECT_FALSE(folder.Open(Path("folder.obj").c_str()));
    EXPECT_EQ(folder.GetError(), EISDIR);
    YFileReplacer missing;
    EXPECT_FALSE(missing.Open(Path("missing/new.obj").c_str()));
    EXPECT_EQ(missing.GetError(), ENOENT);
}

TEST_F(FileReplacerTest, AFailedWriteIsWordedOnceAndKeepsTheOldFile)
{
    const std::string target = Path("cut.trc");
    WriteFile(target, "old");
    YFileReplacer out;
    ASSERT_TRUE(out.Open(target.c_str()));
    {
        FileSizeLimit limit(16);
        const std::string big(1 << 16, 'x');
        out.Write(big.data(), big.size());
        EXPECT_FALSE(out.Commit());
    }
    EXPECT_EQ(out.GetError(), EFBIG);
    EXPECT_EQ(std::string(out.GetErrorText()), "Cannot write file \"" + target + "\" (File too large).");
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_TRUE(Others({"cut.trc"}).empty());
    EXPECT_EQ(std::string(YFileWriteErrorText("x.bvh", 0)), "Cannot write file \"x.bvh\" (not all of it could be written).");
}

TEST_F(FileReplacerTest, WhatAKilledRunLeftIsCleanedButALiveWritersFileIsNot)
{
    const std::string target = Path("scene.ryx");
    WriteFile(target, "old");
    // A writer killed mid-write leaves its new file, private.
    for (int kill = 0; kill < 2; ++kill)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            YFileReplacer out;
            if (!out.Open(target.c_str()) || !out.Write("partial")) _exit(1);
            raise(SIGKILL);
            _exit(2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // The second run removed what the first left; its own is left.
    EXPECT_EQ(Others({"scene.ryx"}).size(), 1u);
    for (const std::string& left : Others({"scene.ryx"}))
    {
        EXPECT_EQ(left.rfind(".scene.ryx.ryxpart-", 0), 0u) << left;
        EXPECT_EQ(ModeOf(Path(left)), 0600u) << left;
    }
    EXPECT_EQ(ReadFile(target), "old");

    // A live writer holds its file: another run of the same target leaves it alone.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t live = fork();
    if (live == 0)
    {
        YFileReplacer out;
        if (!out.Open(target.c_str())) _exit(1);
        char c = 1;
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(1);
        out.Write("live");
        _exit(out.Commit() ? 0 : 3);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        YFileReplacer next;
        ASSERT_TRUE(Replace(target, "next", next));
    }
    EXPECT_EQ(Others({"scene.ryx"}).size(), 1u); // the live writer's, the killed ones' gone
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(target), "live");
    EXPECT_TRUE(Others({"scene.ryx"}).empty());
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);

    // A file of the user's that only looks like one is never removed: not of the replacer's
    // naming, or of another target's.
    WriteFile(Path(".scene.ryx.ryxpart-abc"), "mine");
    WriteFile(Path(".scene.ryx.ryxpart-abcdefg"), "mine");
    WriteFile(Path(".other.ryx.ryxpart-abcdef"), "mine");
    EXPECT_EQ(YFileReplacer::CleanLeftovers(target.c_str()), 0);
    EXPECT_EQ(Others({"scene.ryx"}).size(), 3u);
}

TEST_F(FileReplacerTest, OpenNewNeverReplaces)
{
    const std::string target = Path("scene.mtl");
    YFileReplacer out;
    ASSERT_TRUE(out.OpenNew(target.c_str()));
    ASSERT_TRUE(out.Write("new"));
    WriteFile(target, "appeared"); // made by someone else meanwhile
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.GetError(), EEXIST);
    EXPECT_EQ(ReadFile(target), "appeared");
    EXPECT_FALSE(out.OpenNew(target.c_str()));
    EXPECT_EQ(out.GetError(), EEXIST);
    EXPECT_TRUE(Others({"scene.mtl"}).empty());
}

TEST_F(FileReplacerTest, OpenAtRefusesALinkInThePlace)
{
    WriteFile(Path("real.log"), "old");
    ASSERT_EQ(symlink("real.log", Path("ryx.log").c_str()), 0);
    const int folder = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    YFileReplacer out;
    EXPECT_FALSE(out.OpenAt(folder, "ryx.log", Path("ryx.log").c_str()));
    EXPECT_EQ(out.GetError(), ELOOP);
    ASSERT_TRUE(out.OpenAt(folder, "new.log", Path("new.log").c_str()));
    ASSERT_TRUE(out.Write("text") && out.Commit());
    close(folder);
    EXPECT_EQ(ReadFile(Path("new.log")), "text");
    EXPECT_EQ(ReadFile(Path("real.log")), "old");
}

TEST_F(FileReplacerTest, ALinkToAnotherFileSystemIsReplacedThere)
{
    struct statfs here, shm;
    if (statfs(m_dir.c_str(), &here) != 0 || statfs("/dev/shm", &shm) != 0 || here.f_type == shm.f_type ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system at /dev/shm";
    char pattern[] = "/dev/shm/ryxreplacer.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string far = std::string(pattern) + "/scene.ryx";
    WriteFile(far, "old");
    ASSERT_EQ(chmod(far.c_str(), 0600), 0);
    ASSERT_EQ(symlink(far.c_str(), Path("scene.ryx").c_str()), 0);
    YFileReplacer out;
    EXPECT_TRUE(Replace(Path("scene.ryx"), "new", out));
    EXPECT_EQ(ReadFile(far), "new");
    EXPECT_EQ(ModeOf(far), 0600u);
    EXPECT_TRUE(Others({"scene.ryx"}).empty());
    std::filesystem::remove_all(pattern);
}

namespace
{
// Runs the work in a child process (with the flag, as "nobody" when run as root, so that folder
// permissions hold): the child's exit status, 0 when the work gave true; -1 when it ended otherwise.
int FileReplacerInChild(const std::function<bool()>& work, bool unprivileged)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
} // namespace

// A folder the user may write and search but not list (mode 0311) takes a new file and a replaced one:
// nothing of the write needs its listing.
TEST_F(FileReplacerTest, AFolderThatCannotBeListedIsWrittenInto)
{
    const std::string folder = Path("drop");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    WriteFile(folder + "/scene.obj", "old");
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown((folder + "/scene.obj").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0311), 0);
    const int status = FileReplacerInChild(
        [&]
        {
            YFileReplacer replaced, made;
            return Replace(folder + "/scene.obj", "new", replaced) && Replace(folder + "/made.obj", "made", made);
        },
        true);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(folder + "/scene.obj"), "new");
    EXPECT_EQ(ReadFile(folder + "/made.obj"), "made");
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"made.obj", "scene.obj"}));
}

// With the standard streams closed (a host started so), no file of the SDK's takes their numbers:
// what the host reads or writes on them never reaches a file being read or written.
TEST_F(FileReplacerTest, NoFileTakesAStandardStreamsNumber)
{
    const std::string target = Path("scene.dxf");
    WriteFile(target, "old");
    const int status = FileReplacerInChild(
        [&]
        {
            for (int fd = 0; fd <= 2; ++fd)
                close(fd);
            const auto closed = [] { return fcntl(0, F_GETFD) < 0 && fcntl(1, F_GETFD) < 0 && fcntl(2, F_GETFD) < 0; };
            YFileReplacer out;
            bool ok = out.Open(target.c_str()) && closed();
            FILE* read = YFopen(target.c_str(), "rb");
            DIR* folder = YOpenDir(m_dir.c_str());
            YString made;
            const int unique = YCreateUniqueFile((m_dir + "/unique").c_str(), made);
            ok = ok && read && folder && unique > 2 && closed() && out.Write("new") && out.Commit() && closed();
            if (read) std::fclose(read);
            if (folder) closedir(folder);
            if (unique >= 0) close(unique);
            return ok;
        },
        false);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(target), "new");
}
