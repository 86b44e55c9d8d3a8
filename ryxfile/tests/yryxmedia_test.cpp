// Embedded media: embedding each source once, extraction into the media folder, a caller's folder
// or a private temporary folder, numbered subfolders for taken names, a hostile fixture that must
// change nothing outside the media folder, the fallbacks, the project paths and the ".tmp" swap.
#include "ryxfile/tests/yryxtestutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ryxsdk_600;
using namespace ryxtest;
namespace fs = std::filesystem;

namespace
{
class MediaTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fs::create_directories(Path("project"));
        fs::create_directories(Path("tmp"));
        m_tmpdir = std::make_unique<ScopedEnv>("TMPDIR", Path("tmp").c_str());
    }
    void TearDown() override
    {
        m_tmpdir.reset();
        TempFolderTest::TearDown();
    }

    std::string Scene() const { return Path("project/scene.ryx"); }

    // A binary file with one "Content" field per value, each holding the value as raw bytes.
    void WriteContents(const std::vector<std::string>& values)
    {
        WriteRyx(Scene(), true, 6000,
                 [&](YRyx& f)
                 {
                     for (const std::string& value : values)
                     {
                         f.FieldWriteBegin("Content");
                         f.FieldWriteR(value.data(), int(value.size()));
                         f.FieldWriteEnd();
                     }
                 });
    }

    struct Extraction
    {
        bool ok;
        bool extracted;
        std::string file;
        std::string relative;
    };

    // Extracts the value of the instance-th "Content" field under the source name given.
    static Extraction Extract(YRyx& file, int instance, const std::string& source, const char* folder = nullptr,
                              const std::string& relative = "")
    {
        EXPECT_TRUE(file.FieldReadBegin("Content", instance));
        YString name = source.c_str();
        YString relativeName = relative.c_str();
        bool extracted = true;
        const bool ok = file.FieldReadEmbeddedFile(name, relativeName, folder, &extracted);
        file.FieldReadEnd();
        return {ok, extracted, name.ToChars(), relativeName.ToChars()};
    }

    // Every entry below root, links not followed: "D" for a folder, "L:" and the target for a
    // link, "F:" and the content for a file.
    static std::map<std::string, std::string> Snapshot(const std::string& root)
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            const std::string path = fs::relative(entry.path(), root).string();
            if (entry.is_symlink())
                entries[path] = "L:" + fs::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                entries[path] = "D";
            else
                entries[path] = "F:" + ReadFile(entry.path().string());
        }
        return entries;
    }

    std::unique_ptr<ScopedEnv> m_tmpdir;
};

TEST_F(MediaTest, EmbeddingWritesEachSourceOnceWhateverItsSize)
{
    // Sizes around the 512 KB piece, and the same source again with another case.
    const std::vector<size_t> sizes = {0, 1, 524288, 524289, 3 * 524288 + 7};
    std::vector<std::string> contents;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        std::string content(sizes[i], '\0');
        for (size_t k = 0; k < content.size(); ++k)
            content[k] = char((k * 7 + i) & 0xFF);
        contents.push_back(content);
        WriteFile(Path("src" + std::to_string(i) + ".bin"), content);
    }
    std::vector<bool> results;
    WriteRyx(Scene(), true, 6000,
             [&](YRyx& f)
             {
                 for (size_t i = 0; i <= sizes.size(); ++i)
                 {
                     // The last field asks for the first source again, by another case (found
                     // through its relative name).
                     std::string name = Path("src" + std::to_string(i % sizes.size()) + ".bin");
                     const std::string relative = i == sizes.size() ? name : "";
                     if (i == sizes.size()) name = Path("SRC0.BIN");
                     f.FieldWriteBegin("Content");
                     results.push_back(f.FieldWriteEmbeddedFile(name.c_str(), relative.c_str()));
                     f.FieldWriteEnd();
                 }
             });
    EXPECT_EQ(results, std::vector<bool>(sizes.size() + 1, true));

    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        ASSERT_TRUE(file.FieldReadBegin("Content", int(i)));
        int length = -1;
        const char* value = file.FieldReadR(length);
        ASSERT_EQ(size_t(length), sizes[i]) << i;
        EXPECT_EQ(std::string(value != nullptr ? value : "", size_t(length)), contents[i]) << i;
        file.FieldReadEnd();
    }
    ASSERT_TRUE(file.FieldReadBegin("Content", int(sizes.size())));
    EXPECT_EQ(file.FieldReadGetCount(), 0) << "embedded once";
}

TEST_F(MediaTest, EmbeddingRefusals)
{
    WriteFile(Path("tex.tif"), "texture");
    mkfifo(Path("pipe").c_str(), 0600);
    struct Case
    {
        std::string name;
        std::string relative;
        bool binary;
        bool expected;
    };
    const Case cases[] = {
        {Path("tex.tif"), "", false, false},            // ASCII files embed nothing
        {Path("missing.tif"), "", true, false},         // neither name opens
        {Path("missing.tif"), Path("tex.tif"), true, true}, // the relative name is tried next
        {Path("project"), "", true, false},             // a folder is no file
        {Path("pipe"), "", true, false},                // nor is a pipe
    };
    for (const Case& c : cases)
    {
        bool result = !c.expected;
        WriteRyx(Scene(), c.binary, 6000,
                 [&](YRyx& f)
                 {
                     f.FieldWriteBegin("Content");
                     result = f.FieldWriteEmbeddedFile(c.name.c_str(), c.relative.c_str());
                     f.FieldWriteEnd();
                     EXPECT_EQ(f.GetLastErrorID(), -1) << c.name;
                 });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// A source larger than a raw value counts fails the write before any of it is written, naming the
// source and its size: the file would go without it. The user's file stays as it was.
TEST_F(MediaTest, SourcesTooLargeForARawValueFailTheWrite)
{
    // Sparse: no disk space is used.
    const std::string big = Path("big.bin");
    WriteFile(big, "");
    fs::resize_file(big, uint64_t(YRyx::kMaxEmbeddedSize) + 1);
    WriteFile(Scene(), "the user's file");
    YRyx file;
    YRyxFileHeaderInfo info;
    info.mFileVersion = 6000;
    ASSERT_TRUE(file.ProjectCreateDirect(Scene().c_str(), true, false, &info)) << file.GetLastErrorString();
    file.FieldWriteBegin("Content");
    EXPECT_FALSE(file.FieldWriteEmbeddedFile(big.c_str(), ""));
    file.FieldWriteEnd();
    EXPECT_EQ(file.GetLastErrorID(), YRyx::eNoSpaceLeftOnDevice);
    const std::string said = file.GetLastErrorString();
    EXPECT_NE(said.find(big), std::string::npos) << said;
    EXPECT_NE(said.find(std::to_string(YRyx::kMaxEmbeddedSize + 1) + " bytes"), std::string::npos) << said;
    EXPECT_FALSE(file.ProjectClose());
    EXPECT_EQ(file.GetLastErrorString(), said);
    EXPECT_EQ(ReadFile(Scene()), "the user's file");
}

TEST_F(MediaTest, ASourceShorterThanItsSizeFailsTheFile)
{
    // A system file that announces a page and gives a few bytes.
    const char* shortSource = "/sys/devices/system/cpu/online";
    struct stat status;
    if (stat(shortSource, &status) != 0 || status.st_size <= int64_t(ReadFile(shortSource).size()))
        GTEST_SKIP() << "no file shorter than its size here";
    WriteFile(Scene(), "old");
    YRyx f;
    ASSERT_TRUE(f.ProjectCreate(Scene().c_str(), true, false, nullptr));
    f.FieldWriteBegin("Content");
    EXPECT_FALSE(f.FieldWriteEmbeddedFile(shortSource, ""));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eNoSpaceLeftOnDevice);
    EXPECT_FALSE(f.ProjectClose());
    EXPECT_EQ(ReadFile(Scene()), "old") << "the short file never replaces the old one";
}

TEST_F(MediaTest, ExtractionIntoTheMediaFolderWithNumberedSubfolders)
{
    WriteContents({"first", "second", "third"});
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    const std::string media = Path("project/scene.rym/");
    struct Case
    {
        int instance;
        std::string source;
        std::string file;
        std::string relative;
        bool extracted;
        std::string content;
    };
    const Case cases[] = {
        {0, "/a/tex.tif", media + "tex.tif", "scene.rym/tex.tif", true, "first"},
        {1, "/b/tex.tif", media + "1/tex.tif", "scene.rym/1/tex.tif", true, "second"},
        {2, "C:\\c\\Tex.tif", media + "2/Tex.tif", "scene.rym/2/Tex.tif", true, "third"},
        // Asked again (case ignored): the file it went to, nothing written.
        {0, "/a/tex.tif", media + "tex.tif", "scene.rym/tex.tif", false, "first"},
        {2, "/B/TEX.TIF", media + "1/tex.tif", "scene.rym/1/tex.tif", false, "second"},
    };
    for (const Case& c : cases)
    {
        const Extraction e = Extract(file, c.instance, c.source);
        EXPECT_TRUE(e.ok) << c.source;
        EXPECT_EQ(e.extracted, c.extracted) << c.source;
        EXPECT_EQ(e.file, c.file);
        EXPECT_EQ(e.relative, c.relative);
        EXPECT_EQ(ReadFile(c.file), c.content);
    }
    // Files created, mode from the umask.
    struct stat status;
    ASSERT_EQ(lstat((media + "tex.tif").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

// Reading the file again (another import of the same scene) uses the copy an earlier read made
// whole rather than copying it once more; a copy that does not hold the value whole (cut by a read
// that was stopped, or changed since) is never taken for it.
TEST_F(MediaTest, AWholeCopyOfAnEarlierReadIsUsedAgainAndNoOtherIs)
{
    const std::string image = std::string(100000, 'i') + "end";
    WriteContents({image});
    const std::string media = Path("project/scene.rym/");
    const auto read = [&]
    {
        YRyx file;
        EXPECT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
        return Extract(file, 0, "/a/tex.tif");
    };
    const Extraction first = read();
    ASSERT_TRUE(first.ok && first.extracted);
    for (int again = 0; again < 3; ++again)
    {
        const Extraction e = read();
        EXPECT_TRUE(e.ok);
        EXPECT_FALSE(e.extracted) << "the copy there is the value whole";
        EXPECT_EQ(e.file, media + "tex.tif");
    }
    EXPECT_EQ(Snapshot(Path("project/scene.rym")).size(), 1u);

    WriteFile(media + "tex.tif", image.substr(0, 4096));
    const Extraction cut = read();
    EXPECT_TRUE(cut.ok && cut.extracted);
    EXPECT_EQ(cut.file, media + "1/tex.tif");
    EXPECT_EQ(ReadFile(cut.file), image);
    EXPECT_EQ(ReadFile(media + "tex.tif"), image.substr(0, 4096)) << "the user's file stays as it is";
    const Extraction next = read();
    EXPECT_FALSE(next.extracted);
    EXPECT_EQ(next.file, media + "1/tex.tif");
}

TEST_F(MediaTest, AnEmptyValueOrAFailedWriteLeavesNothingBehind)
{
    WriteContents({"tex", "", std::string(4096, 'x')});
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    EXPECT_TRUE(Extract(file, 0, "tex.tif").ok);
    const Extraction empty = Extract(file, 1, "other/tex.tif");
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.extracted);
    EXPECT_EQ(empty.file, "other/tex.tif") << "names unchanged";
    EXPECT_FALSE(Exists(Path("project/scene.rym/1"))) << "the numbered folder it made went too";

    // A write the system refuses part-way (files limited to 1000 bytes).
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Extraction failed = Extract(file, 2, "big.tif");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.extracted);
    EXPECT_FALSE(Exists(Path("project/scene.rym/big.tif"))) << "the partial file is removed";
    // Asked again, the source is extracted in full: the failure recorded nothing.
    const Extraction again = Extract(file, 2, "big.tif");
    EXPECT_TRUE(again.ok && again.extracted);
    EXPECT_EQ(ReadFile(again.file).size(), 4096u);
}

TEST_F(MediaTest, HostileNamesChangeNothingOutsideTheMediaFolder)
{
    // Outside: a file and a folder that links in the media folder point to.
    fs::create_directories(Path("outside/dir"));
    WriteFile(Path("outside/target.txt"), "outside");
    const std::string media = Path("project/scene.rym/");
    fs::create_directories(media);
    fs::create_symlink(Path("outside/target.txt"), media + "planted.tif");
    fs::create_symlink(Path("outside/dir"), media + "1");
    WriteFile(media + "exists.tif", "keep me");

    struct Case
    {
        std::string source;
        std::string expected; // below the media folder
    };
    const Case cases[] = {
        {"../x", "x"},
        {Path("outside/abs.tif"), "abs.tif"},
        {".", "media1"},
        {"..", "media2"},
        {"planted.tif", "2/planted.tif"}, // the link stays; "1" is a link too
        {"exists.tif", "2/exists.tif"},   // the file already there stays
        {"sub\\..\\..\\win.tif", "win.tif"},
        {std::string("bad\x01name.tif"), "media3.tif"},
        {"", "media4"},
        {"dir/", "media5"},
        {"1", "2/1"},
    };
    std::vector<std::string> values;
    for (size_t i = 0; i < std::size(cases); ++i)
        values.push_back("content " + std::to_string(i));
    WriteContents(values);
    const auto before = Snapshot(m_dir);

    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Extraction e = Extract(file, int(i), cases[i].source);
        ASSERT_TRUE(e.ok && e.extracted) << i;
        EXPECT_EQ(e.file, media + cases[i].expected) << i;
        EXPECT_EQ(ReadFile(e.file), values[i]);
        EXPECT_FALSE(fs::is_symlink(e.file));
    }

    // Everything that was there is as it was; what is new lies in the media folder.
    const auto after = Snapshot(m_dir);
    for (const auto& [path, what] : before)
        EXPECT_EQ(after.at(path), what) << path;
    for (const auto& [path, what] : after)
        EXPECT_TRUE(before.count(path) != 0 || path.rfind("project/scene.rym/", 0) == 0) << path;
    EXPECT_EQ(ReadFile(Path("outside/target.txt")), "outside");
    EXPECT_TRUE(fs::is_empty(Path("outside/dir")));
    EXPECT_FALSE(Exists(Path("project/x")));
}

TEST_F(MediaTest, AMediaFolderThatIsALinkIsNotEntered)
{
    fs::create_directories(Path("outside"));
    fs::create_symlink(Path("outside"), Path("project/scene.rym"));
    WriteContents({"data"});
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    const Extraction e = Extract(file, 0, "tex.tif");
    ASSERT_TRUE(e.ok && e.extracted);
    EXPECT_EQ(e.file.rfind(Path("tmp/ryxmedia."), 0), 0u) << e.file;
    EXPECT_TRUE(fs::is_empty(Path("outside")));
    EXPECT_EQ(file.GetLastErrorID(), -1);
}

// A media folder that others can write to, or that another user owns, may hold what they planted:
// it is passed over like a link, the private folder takes the media, and the notice says so once.
TEST_F(MediaTest, AMediaFolderNotTheUsersOwnIsPassedOver)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        uid_t owner; // (uid_t)-1: the user's own
    };
    std::vector<Case> cases = {{"writable by others", 0777, uid_t(-1)},
                               {"writable by the group", 0775, uid_t(-1)}};
    if (geteuid() == 0) cases.push_back({"another user's", 0755, 65534});
    WriteContents({"data", "more"});
    for (const Case& c : cases)
    {
        const std::string folder = Path("project/scene.rym");
        fs::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        WriteFile(folder + "/tex.tif", "planted");
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.owner != uid_t(-1))
        {
            ASSERT_EQ(chown(folder.c_str(), c.owner, gid_t(-1)), 0);
        }
        const auto before = Snapshot(folder);
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
        EXPECT_STREQ(file.GetNotice(), "") << c.what;
        const Extraction first = Extract(file, 0, "tex.tif");
        const Extraction second = Extract(file, 1, "other.tif");
        ASSERT_TRUE(first.ok && first.extracted) << c.what;
        EXPECT_EQ(first.file.rfind(Path("tmp/ryxmedia."), 0), 0u) << c.what << ": " << first.file;
        EXPECT_EQ(ReadFile(first.file), "data") << c.what;
        EXPECT_EQ(second.file.rfind(Path("tmp/ryxmedia."), 0), 0u) << c.what << ": " << second.file;
        EXPECT_EQ(Snapshot(folder), before) << c.what;
        EXPECT_EQ(file.GetLastErrorID(), -1) << c.what;
        EXPECT_EQ(std::string(file.GetNotice()),
                  "The folder " + folder +
                      "/ was not used: it is a link, belongs to another user, or "
                      "others can write to it")
            << c.what;
    }
}

TEST_F(MediaTest, ACallersFolderIsMadeAndUsed)
{
    WriteContents({"data", "more"});
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    const std::string folder = Path("out/deep");
    const Extraction e = Extract(file, 0, "tex.tif", folder.c_str());
    ASSERT_TRUE(e.ok && e.extracted);
    EXPECT_EQ(e.file, folder + "/tex.tif");
    EXPECT_EQ(e.relative, "../out/deep/tex.tif");
    EXPECT_EQ(ReadFile(e.file), "data");
    EXPECT_EQ(Extract(file, 1, "x/tex.tif", (folder + "/").c_str()).file, folder + "/1/tex.tif");
    EXPECT_FALSE(Exists(Path("project/scene.rym")));
}

TEST_F(MediaTest, WithoutAFileNameMediaGoToAPrivateTemporaryFolder)
{
    WriteContents({"one", "two"});
    const std::string text = ReadFile(Scene());
    Bytes bytes(text.begin(), text.end());
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(bytes.data(), unsigned(bytes.size()), false, true, nullptr));
    const Extraction first = Extract(file, 0, "tex.tif");
    const Extraction second = Extract(file, 1, "tex.tif");
    ASSERT_TRUE(first.ok && first.extracted);
    const std::string folder = first.file.substr(0, first.file.rfind('/'));
    EXPECT_EQ(folder.rfind(Path("tmp/ryxmedia."), 0), 0u) << first.file;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(first.file), "one");
    EXPECT_FALSE(second.extracted) << "one source, one file";
    EXPECT_EQ(second.file, first.file);
}

TEST_F(MediaTest, WhenNoMediaFolderCanBeMadeAndTmpdirIsMissingTheMediaGoToTmp)
{
    // No media folder can be made (a file has its name) and TMPDIR names nothing: the private
    // folder is made in /tmp, as with any other temporary name, and the user's files stay as they are.
    WriteFile(Path("project/scene.rym"), "not a folder");
    ScopedEnv noTemp("TMPDIR", Path("missing").c_str());
    WriteContents({"data"});
    WriteFile(Path("own.tif"), "own");
    fs::create_directories(Path("project/rel"));
    WriteFile(Path("project/rel/tex.tif"), "relative");
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    for (const std::string& source : {Path("own.tif"), Path("gone.tif")})
    {
        const Extraction e = Extract(file, 0, source, nullptr, "rel/tex.tif");
        EXPECT_TRUE(e.ok) << source;
        EXPECT_TRUE(e.extracted) << source;
        EXPECT_EQ(e.file.rfind("/tmp/ryxmedia.", 0), 0u) << e.file;
        EXPECT_EQ(ReadFile(e.file), "data");
    }
    EXPECT_EQ(ReadFile(Path("own.tif")), "own");
    EXPECT_EQ(ReadFile(Path("project/rel/tex.tif")), "relative");
}

TEST_F(MediaTest, AnExistingTargetIsUsedWhenTheFolderCannotBeWritten)
{
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind this user";
    WriteContents({"new"});
    const std::string media = Path("project/scene.rym");
    fs::create_directories(media);
    WriteFile(media + "/tex.tif", "old");
    chmod(media.c_str(), 0555);
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    const Extraction e = Extract(file, 0, "tex.tif");
    chmod(media.c_str(), 0755);
    EXPECT_TRUE(e.ok);
    EXPECT_FALSE(e.extracted);
    EXPECT_EQ(e.file, media + "/tex.tif");
    EXPECT_EQ(ReadFile(e.file), "old");
}

TEST_F(MediaTest, UnusedEmbeddedNameSkipsWhatIsOnDisk)
{
    const std::string folder = Path("media") + "/";
    fs::create_directories(folder);
    WriteFile(folder + "tex.tif", "taken");
    WriteFile(folder + "1", "a file, not a folder");
    YRyx file;
    YString inFolder = folder.c_str();
    YString name = "tex.tif";
    YString out;
    file.GetUnusedEmbeddedName(inFolder, name, out, false);
    EXPECT_EQ(std::string(out), folder + "2/tex.tif");
    EXPECT_FALSE(Exists(folder + "2"));
    file.GetUnusedEmbeddedName(inFolder, name, out, true);
    EXPECT_TRUE(fs::is_directory(folder + "2"));
    YString free = "free.tif";
    file.GetUnusedEmbeddedName(inFolder, free, out, true);
    EXPECT_EQ(std::string(out), folder + "free.tif");
}

TEST_F(MediaTest, ProjectPathsAndFolders)
{
    WriteContents({});
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Scene().c_str(), false, true, nullptr));
    const std::string project = Path("project");
    struct Case
    {
        const char* (YRyx::*operation)(const char*);
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {&YRyx::GetFullFilePath, "tex/a.tif", project + "/tex/a.tif"},
        {&YRyx::GetFullFilePath, "../x/./b.tif", Path("x/b.tif")},
        {&YRyx::GetFullFilePath, "/abs/c.tif", "/abs/c.tif"},
        {&YRyx::GetFullPath, "tex", project + "/tex"},
        {&YRyx::GetRelativeFilePath, project + "/tex/a.tif", "tex/a.tif"},
        {&YRyx::GetRelativeFilePath, Path("other/b.tif"), "../other/b.tif"},
        {&YRyx::GetRelativePath, project + "/tex/", "tex/"},
        {&YRyx::GetRelativePath, Path("other/"), "../other/"},
        // a backslash is a character of a folder's name, and a name's case counts
        {&YRyx::GetRelativeFilePath, Path("x\\y/c.tif"), "../x\\y/c.tif"},
        {&YRyx::GetRelativeFilePath, Path("Project/d.tif"), "../Project/d.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string((file.*c.operation)(c.path.c_str())), c.expected) << c.path;

    EXPECT_STREQ(file.GetMediaDirectory(false), "");
    EXPECT_EQ(std::string(file.GetMediaDirectory(true)), project + "/scene.rym/");
    EXPECT_TRUE(fs::is_directory(project + "/scene.rym"));
    EXPECT_EQ(std::string(file.GetMediaDirectory(false)), project + "/scene.rym/");
    EXPECT_EQ(file.GetLastErrorID(), -1);
    WriteFile(project + "/scene.ryd", "a file in the folder's place");
    EXPECT_EQ(std::string(file.GetDataDirectory(true)), project + "/scene.ryd/");
    EXPECT_EQ(file.GetLastErrorID(), YRyx::eDirectoryNotCreated);
    EXPECT_EQ(std::string(file.GetLastErrorString()),
              "Unable to create directory " + project + "/scene.ryd/ (File exists)");
}

TEST_F(MediaTest, TemporaryProjectNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/scene", "a/scene.tmp"},
        {"a/scene.ryx", "a/scene.tmp"},
        {"a/scene.RYX", "a/scene.tmp"},
        {"a/scene.obj", "a/scene.obj.tmp"},
        {"a.b/scene", "a.b/scene.tmp"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_STREQ(YRyx::GetTmpProjectName(name), expected) << name;
}

TEST_F(MediaTest, SwappingFromTheTemporaryTwin)
{
    const std::string target = Path("project/scene.ryx");
    const std::string twin = Path("project/scene.tmp");
    const std::string data = Path("project/scene.ryd");
    YString message = "unchanged";

    // No target yet: the twin takes its place.
    WriteFile(twin, "first");
    EXPECT_EQ(YRyx::SwapFromTmpProject(Path("project/scene").c_str(), &message), 0);
    EXPECT_EQ(ReadFile(target), "first");
    EXPECT_FALSE(Exists(twin));
    EXPECT_EQ(std::string(message), "unchanged");

    // Neither file.
    fs::remove(target);
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 1);
    EXPECT_EQ(std::string(message), "Failed at renaming the new saved " + twin + " file to " + target +
                                        "   Current saved file will be named " + twin);

    // A target and no twin: the target stays.
    WriteFile(target, "kept");
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), nullptr), 1);
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 1);
    EXPECT_EQ(std::string(message), "Can't overwrite " + target + ". File is read-only.");
    EXPECT_EQ(ReadFile(target), "kept");

    // Replaced in one rename. Of the data folder, only the older version of the project goes: its
    // RYX "Project.txt" and "Project.bin". The user's files, a link, a "Project.txt" that is no RYX
    // file, and so the folder, stay.
    const std::string ryxAscii = "; RYX 6.0.0 project file\n; the older version\n";
    const std::string ryxBinary = std::string("Dorvane RYX Binary  \0\x1a\x01", 23) + "older";
    WriteFile(twin, "second");
    fs::create_directories(data);
    WriteFile(data + "/Project.txt", ryxAscii);
    WriteFile(data + "/Project.bin", ryxBinary);
    WriteFile(data + "/notes.txt", "the user's");
    WriteFile(Path("outside.txt"), "outside");
    fs::create_symlink(Path("outside.txt"), data + "/link");
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 0);
    EXPECT_EQ(ReadFile(target), "second");
    EXPECT_FALSE(Exists(data + "/Project.txt"));
    EXPECT_FALSE(Exists(data + "/Project.bin"));
    EXPECT_EQ(ReadFile(data + "/notes.txt"), "the user's");
    EXPECT_TRUE(fs::is_symlink(data + "/link"));
    EXPECT_EQ(ReadFile(Path("outside.txt")), "outside");
    WriteFile(twin, "third");
    fs::remove(data + "/link");
    fs::remove(data + "/notes.txt");
    WriteFile(data + "/Project.txt", "the user's own notes, named so");
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 0);
    EXPECT_EQ(ReadFile(data + "/Project.txt"), "the user's own notes, named so");

    // A folder that held only the older version goes with it.
    WriteFile(twin, "fourth");
    fs::remove(data + "/Project.txt");
    fs::create_symlink(Path("outside.txt"), data + "/Project.bin");
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 0);
    EXPECT_TRUE(fs::is_symlink(data + "/Project.bin")) << "a link is never the older version";
    fs::remove(data + "/Project.bin");
    WriteFile(data + "/Project.bin", ryxBinary);
    WriteFile(twin, "fifth");
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 0);
    EXPECT_FALSE(Exists(data));

    // A data folder that is a link is left as it is, and so is what it leads to.
    WriteFile(twin, "sixth");
    fs::create_directories(Path("elsewhere"));
    WriteFile(Path("elsewhere/Project.bin"), ryxBinary);
    fs::create_symlink(Path("elsewhere"), data);
    EXPECT_EQ(YRyx::SwapFromTmpProject(target.c_str(), &message), 0);
    EXPECT_TRUE(fs::is_symlink(data));
    EXPECT_EQ(ReadFile(Path("elsewhere/Project.bin")), ryxBinary);
}

} // namespace
