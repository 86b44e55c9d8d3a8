// Path texts, file and directory helpers, temporary directories, line reading, YDir and path styles.
#include "foundation/ydirent.h"
#include "foundation/yhelpers.h"
#include "foundation/ysystem.h"
#include "foundation/tests/commalocale.h"
#include "foundation/tests/tempfolderfixture.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Checks the path text functions against tables of cases, and the file and directory helpers
// against real entries in a temporary folder. The fixture class adds nothing to TempFolderTest;
// the tests on disk use its m_dir, Path, WriteFile, ReadFile, Exists and EntryCount. A table test
// walks its cases in a loop and streams a text of the case into most checks, so a failure names
// the case. Some results start at the process's current directory, so they are compared with
// Cwd(), and the one test that changes that directory changes it back.
class HelpersTest : public TempFolderTest
{
};

// Copies the path out of the local buffer into the returned string; when getcwd fails the result
// is empty.
std::string Cwd()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}
} // namespace

TEST(PathTexts, FullAndCleanPaths)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* full;
    };
    // The base is a folder, so "/a/b" with "../c.txt" climbs from b and gives "/a/c.txt". An
    // absolute path ignores the base, a "/" at the end of the base is not doubled, and "\" comes
    // out as "/". With a null base a leading "..", which has nothing to cancel, stays.
    const Case full[] = {
        {"/a/b", "../c.txt", "/a/c.txt"},
        {"/q", "/x/y", "/x/y"},
        {"", "a/./b", "a/b"},
        {"a\\", "b", "a/b"},
        {"/a/b/", "c", "/a/b/c"},
        {nullptr, "../x", "../x"},
    };
    for (const Case& c : full)
        EXPECT_STREQ(MakeFullPath(c.base, c.path), c.full) << c.path;

    struct CleanCase
    {
        const char* path;
        const char* clean;
    };
    // A ".." cancels the component before it. In "a/../.." the first one cancels a and the second
    // stays, giving "..". Above the root there is nothing to climb to, so "/a/../../b" gives an
    // empty text, while "/a/.." still gives "/". Doubled and trailing separators go, and null
    // gives an empty text.
    const CleanCase clean[] = {
        {"a/./b/../c", "a/c"}, {"/a/../../b", ""}, {"../x/../y", "../y"},
        {"\\a\\b", "a/b"},     {"/", "/"},         {"", ""},
        {"a//b/", "a/b"},      {"/a/..", "/"},     {"../..", "../.."},
        {"a/../..", ".."},     {"./", ""},         {nullptr, ""},
    };
    for (const CleanCase& c : clean)
        EXPECT_STREQ(YCleanPath(c.path), c.clean) << (c.path ? c.path : "null");

    // A relative path starts at the current directory; an absolute one is just cleaned.
    EXPECT_STREQ(YFullPath("x/../y.txt"), (Cwd() + "/y.txt").c_str());
    EXPECT_STREQ(YFullPath("/p/./q"), "/p/q");
}

TEST(PathTexts, NamesExtensionsAndDirectories)
{
    // The dot belongs to the folder "dir.old", so the name has no extension and the new one is
    // appended instead of replacing "old/file".
    EXPECT_STREQ(ChangeFileExtension("dir.old/file", ".ryd"), "dir.old/file.ryd");
    EXPECT_STREQ(ChangeFileExtension("scene.ryx", ".ryd"), "scene.ryd");
    EXPECT_STREQ(ChangeFileExtension("a.b\\c", ""), "a.b\\c");

    // Both separators appear in one path; the name starts after the last of either kind.
    const char* windows = "C:\\dir/sub\\name.ext";
    EXPECT_STREQ(ExtractFileName(windows, false), "name");
    EXPECT_STREQ(ExtractFileName(windows, true), "name.ext");
    // Without the second argument the extension is cut, and just the part from the last dot on:
    // "b.tar.gz" gives "b.tar".
    EXPECT_STREQ(ExtractFileName("a/b.tar.gz"), "b.tar");
    // The only dot is the first character, so the whole name counts as extension and nothing is
    // left.
    EXPECT_STREQ(ExtractFileName("/a/.hidden", false), "");
    EXPECT_STREQ(ExtractFileName("plain", false), "plain");

    EXPECT_STREQ(ExtractFileExtension("dir.old/file"), "");
    // The extension comes without its dot, so "x." and a name with no dot both give an empty text.
    EXPECT_STREQ(ExtractFileExtension("a/b.tar.gz"), "gz");
    EXPECT_STREQ(ExtractFileExtension("x."), "");

    struct Case
    {
        const char* path;
        const char* directory;
        const char* fromFilePath;
    };
    // In "x/y\z" the cut is at the "/" although a "\" follows, unlike in ExtractFileName. The two
    // functions differ for a bare name: ExtractDirectory gives the name back,
    // ExtractDirectoryFromFilePath gives an empty text. For "/f" both are empty, so the root
    // itself is lost.
    const Case dirs[] = {
        {"a/b/c", "a/b", "a/b"}, {"a\\b\\c", "a\\b", "a\\b"}, {"x/y\\z", "x", "x"}, {"name", "name", ""},
        {"/f", "", ""},
    };
    for (const Case& c : dirs)
    {
        EXPECT_STREQ(ExtractDirectory(c.path), c.directory) << c.path;
        EXPECT_STREQ(ExtractDirectoryFromFilePath(c.path), c.fromFilePath) << c.path;
    }

    struct ParentCase
    {
        const char* path;
        int level;
        const char* parent;
    };
    // Level -1 gives the whole path of the parent; levels from 0 up pick one component. Counting
    // starts after the first separator, so "/a/b/c" has a at 0, while "a/b" has b at 0. For a
    // "\\srv\shr" path the server and share are skipped, so x is at 0. A level past the end, or
    // below -1, gives an empty text.
    const ParentCase parents[] = {
        {"/a/b/c", -1, "/a/b"},
        {"/a/b/c", 0, "a"},
        {"/a/b/c", 1, "b"},
        {"/a/b/c", 2, "c"},
        {"/a/b/c", 3, ""},
        {"a/b", 0, "b"},
        {"\\\\srv\\shr\\x\\y", 0, "x"},
        {"\\\\srv\\shr\\x\\y", 1, "y"},
        {"/a", -2, ""},
    };
    for (const ParentCase& c : parents)
        EXPECT_STREQ(ExtractParentDirectory(c.path, c.level), c.parent) << c.path << " " << c.level;

    struct DriveCase
    {
        const char* path;
        const char* drive;
    };
    // A drive comes back in upper case. A share path keeps its server and share with the
    // separators as given; otherwise the text up to the last colon is the drive, so "vol:a:b"
    // gives "VOL:A:".
    const DriveCase drives[] = {
        {"//server/share/dir/f", "//SERVER/SHARE"}, {"c:\\x", "C:"},       {"/usr/x", ""},
        {"\\\\srv\\shr", "\\\\SRV\\SHR"},           {"vol:a:b", "VOL:A:"},
    };
    for (const DriveCase& c : drives)
        EXPECT_STREQ(ExtractDrive(c.path), c.drive) << c.path;
}

TEST(PathTexts, RelativePaths)
{
    struct Case
    {
        std::string source;
        std::string target;
        std::string relative;
    };
    // more components than any fixed table would hold
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "/d" + std::to_string(i);
    std::string ups;
    // The source lies 200 folders deep and shares none with the target, so the result climbs 200
    // times before it goes down to z/g.
    for (int i = 0; i < 200; ++i)
        ups += "../";
    // The last component of the source is a file name and does not count as a folder: from
    // "/a/b/f.ryx" one "../" leaves b, then "c/d/g.tif" follows. Folders are compared without
    // regard to case, and results are joined with "/" even for "\" paths. Between two drives there
    // is no relative path, so the target comes back unchanged.
    const Case cases[] = {
        {"/a/b/f.ryx", "/a/c/d/g.tif", "../c/d/g.tif"},
        {"C:\\a\\f.ryx", "D:\\a\\g.tif", "D:\\a\\g.tif"},
        {"/a/b/f.ryx", "/a/b/g.tif", "g.tif"},
        {"/A/B/f.ryx", "/a/b/g.tif", "g.tif"},
        {"/a/b/f", "/a/b/c/g", "c/g"},
        {"/f.ryx", "/a/g", "a/g"},
        {"c:\\x\\y\\f", "C:\\x\\z\\g", "../z/g"},
        {deep + "/f", "/z/g", ups + "z/g"},
        {"f.ryx", Cwd() + "/sub/g", "sub/g"},
        // a relative folder starts at the current directory, like a bare name
        {Cwd() + "/scenes/f.ryx", "textures/w.bmp", "../textures/w.bmp"},
        {"scenes/f.ryx", Cwd() + "/textures/w.bmp", "../textures/w.bmp"},
        {"scenes/f.ryx", "scenes/deeper/w.bmp", "deeper/w.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetRelativePath(c.source.c_str(), c.target.c_str()), c.relative.c_str()) << c.source;

    // This variant also cleans the target: "/a/c/./g" loses its "./" before the result is built.
    EXPECT_STREQ(GetRelativeFilePath("/a/b/f", "/a/c/./g"), "../c/g");
    EXPECT_STREQ(GetRelativeFilePath("/a/b/f", "/a/b/g"), "g");
    EXPECT_STREQ(GetRelativeFilePath((Cwd() + "/f").c_str(), "g"), "g");
    EXPECT_STREQ(GetRelativeFilePath((Cwd() + "/scenes/f").c_str(), "textures/g"), "../textures/g");
}

TEST(PathTexts, TranslateSubPath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* target;
        int result;
        const char* output;
    };
    // The base is taken off the front of the path and the rest is put behind the target's folder,
    // that is the target up to its last "/". So "/src/tree/a/b.txt" without "/src/tree/" leaves
    // "a/b.txt", and "/dst/x/out" gives "/dst/x/". When path and base are equal, just the folder
    // "/t/" is left. A path that is not below the base gives 0.
    const Case cases[] = {
        {"/src/tree/a/b.txt", "/src/tree/", "/dst/x/out", 1, "/dst/x/a/b.txt"},
        {"/src/tree/a", "/src/other", "/dst/", 0, "/src/tree/a"},
        {"p", "b", "t", 0, "p"},
        {"/same", "/same", "/t/x", 1, "/t/"},
    };
    for (const Case& c : cases)
    {
        // The start text shows that a result of 0 still writes the output here: the path is copied
        // unchanged.
        char out[kYPathSize] = "unchanged";
        EXPECT_EQ(YTranslateSubPath(out, c.path, c.base, c.target), c.result) << c.path;
        EXPECT_STREQ(out, c.output) << c.path;
    }
    char out[8] = "keep";
    // An empty path or a null base is refused before anything is written, so the output keeps its
    // text, unlike the mismatch above.
    EXPECT_EQ(YTranslateSubPath(out, "", "b", "t/x"), 0);
    EXPECT_EQ(YTranslateSubPath(out, "p", nullptr, "t/x"), 0);
    EXPECT_STREQ(out, "keep");
    // a result longer than the output is cut and terminated
    EXPECT_EQ(YTranslateSubPath(out, "/b/long/name", "/b/", "/target/x", sizeof out), 1);
    // The full result would be "/target/long/name"; eight bytes hold "/target" and the terminator.
    // The return value is still 1, so a caller cannot tell from it that the text was cut.
    EXPECT_STREQ(out, "/target");
}

TEST(PathTexts, NameAndIndexAndExtensionTests)
{
    struct Case
    {
        const char* name;
        const char* base;
        int index;
    };
    // Just the last pair of parentheses is read, so "a(b)(3)" has the base "a(b)". Text that is no
    // number is still cut off and gives 0, which makes "x(abc)" and "x" alike. Blanks before the
    // number are skipped, and a number too large for an int stops at 2147483647.
    const Case cases[] = {
        {"Cube(12)", "Cube", 12},
        {"Cube", "Cube", 0},
        {"a(b)(3)", "a(b)", 3},
        {"x(abc)", "x", 0},
        {"y(-4)", "y", -4},
        {"z( 7)", "z", 7},
        {"big(99999999999)", "big", 2147483647},
    };
    for (const Case& c : cases)
    {
        YString base;
        // A value that no case expects shows that the index is written even when the name has
        // none.
        int index = -99;
        GetNameAndIndex(c.name, base, index);
        EXPECT_STREQ(base, c.base) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // Null counts as not relative, though it is no absolute path either.
    EXPECT_FALSE(GetIsRelativePath(nullptr));
    EXPECT_FALSE(GetIsRelativePath("/a"));
    EXPECT_TRUE(GetIsRelativePath("a/b"));
    // The extension is compared without regard to case, and just the last one counts:
    // "scene.ryx.bak" is a "bak" file.
    EXPECT_TRUE(TestFileExtension("scene.RYX", "ryx"));
    EXPECT_FALSE(TestFileExtension("scene.ryx.bak", "ryx"));
    EXPECT_TRUE(TestPTFileExtension("a/b.Ryx"));
}

TEST_F(HelpersTest, FileQueries)
{
    const std::string file = Path("data.bin");
    WriteFile(file, std::string(1500, 'x'));
    EXPECT_TRUE(FileExist(file.c_str()));
    EXPECT_FALSE(FileExist(Path("missing").c_str()));
    EXPECT_FALSE(FileExist(""));
    EXPECT_FALSE(FileExist(nullptr));
    EXPECT_EQ(GetFileSize(file.c_str()), 1500u);
    // A missing file gives 0, as an empty one does; FileExist tells them apart. The date helpers
    // likewise give 0 or an empty text.
    EXPECT_EQ(GetFileSize(Path("missing").c_str()), 0u);
    EXPECT_GT(GetFileLastDate(file.c_str()), 0);
    EXPECT_EQ(GetFileLastDate(Path("missing").c_str()), 0);
    EXPECT_FALSE(GetFileLastDateString(file.c_str()).IsEmpty());
    EXPECT_TRUE(GetFileLastDateString(Path("missing").c_str()).IsEmpty());
    EXPECT_FALSE(FileIsReadOnly(file.c_str()));
    // Mode 0444 takes the write permission from everybody, the owner included.
    chmod(file.c_str(), 0444);
    EXPECT_TRUE(FileIsReadOnly(file.c_str()));
    // False does not mean that the file can be written: a missing file gives false too.
    EXPECT_FALSE(FileIsReadOnly(Path("missing").c_str()));

    struct HiddenCase
    {
        const char* path;
        bool hidden;
    };
    // These entries are not created, so the name alone decides: the last component is hidden when
    // it starts with a dot. In "a/b.c" the dot comes later and does not count.
    const HiddenCase hidden[] = {
        {".x", true}, {"a/.b.c", true}, {"a/.ryx", true}, {"a/b.c", false}, {"b", false}};
    for (const HiddenCase& c : hidden)
        EXPECT_EQ(IsPathHidden(c.path), c.hidden) << c.path;
}

TEST_F(HelpersTest, FileOpenErrorTextGivesTheReason)
{
    WriteFile(Path("f.txt"), "x");
    struct Case
    {
        std::string path;
        bool forWriting;
        int error;
        std::string expected;
    };
    // With error 0 the function finds the reason by looking at the path; a code that is passed in
    // is worded as it is, so EACCES gives "Permission denied" although f.txt could be written.
    // When nothing is wrong with the file and no code is given, the text falls back to "cannot be
    // read".
    const Case cases[] = {
        {Path("missing.obj"), false, 0,
         "Cannot open file \"" + Path("missing.obj") + "\" for reading (No such file or directory)."},
        {m_dir, false, 0, "Cannot open file \"" + m_dir + "\" for reading (Is a directory)."},
        {Path("f.txt"), true, EACCES, "Cannot open file \"" + Path("f.txt") + "\" for writing (Permission denied)."},
        {Path("f.txt"), false, 0, "Cannot open file \"" + Path("f.txt") + "\" for reading (cannot be read)."},
        {"", true, 0, "Cannot open file \"\" for writing (No such file or directory)."}};
    for (const Case& c : cases)
        EXPECT_STREQ(YFileOpenErrorText(c.path.c_str(), c.forWriting, c.error).ToChars(), c.expected.c_str());
}

// Only a regular file opens; what else is at the path gives the reason the error text words.
TEST_F(HelpersTest, OpenRegularFileRefusesFoldersAndPipes)
{
    WriteFile(Path("f.txt"), "four");
    // An ordinary open of a pipe for reading waits for a writer. None comes here, so an open that
    // waited would hang the test.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        bool opens;
        int error;
    };
    // "f.txt/below" gives ENOTDIR because the path leads through a file. The pipe is refused with
    // errno 0, since no system error describes it.
    const Case cases[] = {
        {Path("f.txt"), true, 0}, {m_dir, false, EISDIR}, {Path("missing"), false, ENOENT},
        {Path("f.txt/below"), false, ENOTDIR}, {Path("pipe"), false, 0}, {"", false, ENOENT}};
    for (const Case& c : cases)
    {
        uint64_t size = 0;
        FILE* file = YOpenRegularFile(c.path.c_str(), &size);
        EXPECT_EQ(file != nullptr, c.opens) << c.path;
        if (file)
        {
            // The size comes through the second argument: "four" has 4 bytes.
            EXPECT_EQ(size, 4u);
            std::fclose(file);
            continue;
        }
        // errno has a meaning here only after a refusal, which is why an opened file skips this
        // check.
        EXPECT_EQ(errno, c.error) << c.path;
    }
    // The errno of 0 left for the pipe, passed on as the error, makes the text function look at
    // the path and find the reason itself.
    EXPECT_STREQ(YFileOpenErrorText(Path("pipe").c_str(), false, 0).ToChars(),
                 ("Cannot open file \"" + Path("pipe") + "\" for reading (not a regular file).").c_str());
}

TEST_F(HelpersTest, FileSizes)
{
    struct Case
    {
        uint64_t size;
        const char* text;
        const char* numeric;
    };
    // Kilobytes are rounded up: 1500 / 1024 is about 1.46 and gives "2 KB". One byte below a
    // megabyte still counts in kilobytes, hence "1024 KB". From 1048576 on there is one decimal:
    // 3145728 / 1048576 is 3.0. The numeric form is the plain byte count.
    const Case cases[] = {
        {0, "0 bytes", "0"},
        {1023, "1023 bytes", "1023"},
        {1500, "2 KB", "1500"},
        {1048575, "1024 KB", "1048575"},
        {3145728, "3.0 MB", "3145728"},
        // beyond 32 bits: a sparse file, so nothing is written
        {5368709120ULL, "5.0 GB", "5368709120"},
    };
    const std::string file = Path("sized");
    ScopedCommaLocale comma; // a host's locale never changes the decimal mark
    for (const Case& c : cases)
    {
        // truncate needs a file that exists, so it is made first; starting from empty, each case
        // then only grows it.
        WriteFile(file, "");
        ASSERT_EQ(truncate(file.c_str(), off_t(c.size)), 0);
        EXPECT_EQ(GetFileSize(file.c_str()), c.size);
        EXPECT_STREQ(GetFileSizeString(file.c_str(), false), c.text);
        EXPECT_STREQ(GetFileSizeString(file.c_str(), true), c.numeric);
    }
}

TEST_F(HelpersTest, CopyFile)
{
    // The 17 extra bytes keep the size from being a multiple of a megabyte, so a copy made in
    // blocks has to handle a short last block.
    std::string big(3 * 1048576 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    // The values run 7, 38, 69 and so on, and pass through all 256 byte values, zero included,
    // before they repeat. A copy that stopped at a zero byte or mixed up neighbouring bytes would
    // show.
    WriteFile(Path("big"), big);
    EXPECT_TRUE(YCopyFile(Path("copy").c_str(), Path("big").c_str()));
    EXPECT_EQ(ReadFile(Path("copy")), big);

    WriteFile(Path("empty"), "");
    EXPECT_TRUE(YCopyFile(Path("empty copy").c_str(), Path("empty").c_str()));
    EXPECT_TRUE(Exists(Path("empty copy")));
    EXPECT_EQ(GetFileSize(Path("empty copy").c_str()), 0u);

    // over an existing file, and onto itself
    WriteFile(Path("small"), "small");
    // The destination comes first, the source second. The old copy is over three megabytes long,
    // so none of its tail may remain behind the five new bytes.
    EXPECT_TRUE(YCopyFile(Path("copy").c_str(), Path("small").c_str()));
    EXPECT_EQ(ReadFile(Path("copy")), "small");
    // Copying a file onto itself must keep it; emptying the destination before reading the source
    // would lose the content.
    EXPECT_TRUE(YCopyFile(Path("small").c_str(), Path("small").c_str()));
    EXPECT_EQ(ReadFile(Path("small")), "small");

    // Three failures: no source, no folder for the destination, and a destination that is itself a
    // folder.
    EXPECT_FALSE(YCopyFile(Path("x").c_str(), Path("missing").c_str()));
    EXPECT_FALSE(YCopyFile(Path("no/such/folder/x").c_str(), Path("small").c_str()));
    EXPECT_FALSE(YCopyFile(m_dir.c_str(), Path("small").c_str()));
    EXPECT_EQ(EntryCount(), 5u); // big, copy, empty, empty copy, small: no temporary file left
}

TEST(LineReading, AnyLineEnding)
{
    struct Case
    {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    // As with fgets, the size includes the terminator: size 4 gives at most three bytes, so
    // "abcdef" comes as "abc" and "def". "\r\n", "\r" and "\n" each end a line and stay in it.
    // When the buffer is full after "ab\r", the "\n" comes as a line of its own.
    const Case cases[] = {
        {"a\r\nb", 64, {"a\r\n", "b"}}, {"a\rb\n", 64, {"a\r", "b\n"}},      {"a\n\n", 64, {"a\n", "\n"}},
        {"abcdef", 4, {"abc", "def"}},  {"ab\r\nc", 4, {"ab\r", "\n", "c"}}, {"", 64, {}},
    };
    for (const Case& c : cases)
    {
        FILE* stream = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "r");
        // fmemopen may refuse a length of zero, so the empty case reads /dev/null, which is at its
        // end at once.
        if (c.bytes.empty()) stream = fopen("/dev/null", "r");
        ASSERT_NE(stream, nullptr);
        std::vector<std::string> got;
        char buffer[64];
        while (YFgets(buffer, c.size, stream))
            got.emplace_back(buffer);
        EXPECT_EQ(got, c.lines) << c.bytes;
        // A size of 0 leaves no room even for the terminator, so nothing can be returned.
        EXPECT_EQ(YFgets(buffer, 0, stream), nullptr);
        std::fclose(stream);
    }
}

TEST_F(HelpersTest, DirectoryQueriesAndRename)
{
    // An empty path counts as an existing directory, whereas null does not.
    EXPECT_TRUE(YDirectoryExist(""));
    EXPECT_TRUE(YDirectoryExist(m_dir.c_str()));
    EXPECT_FALSE(YDirectoryExist(Path("missing").c_str()));
    EXPECT_FALSE(YDirectoryExist(nullptr));
    EXPECT_STREQ(YGetCurrentDirectory(), Cwd().c_str());
    char host[256];
    ASSERT_TRUE(YLib_GetComputerName(host, sizeof host));
    EXPECT_STREQ(YGetCurrentDirectoryWithHostName(), (std::string(host) + ":" + Cwd()).c_str());

    mkdir(Path("from").c_str(), 0700);
    // Success is 0 and failure is 1, the reverse of the bool helpers. The second rename fails
    // because "from" is already gone.
    EXPECT_EQ(YDirectoryRename(Path("from").c_str(), Path("to").c_str()), 0);
    EXPECT_TRUE(YDirectoryExist(Path("to").c_str()));
    EXPECT_EQ(YDirectoryRename(Path("from").c_str(), Path("again").c_str()), 1);
}

TEST_F(HelpersTest, DirectoryRemoval)
{
    // mkdir makes one level at a time, so parents come before their children.
    mkdir(Path("tree").c_str(), 0700);
    mkdir(Path("tree/sub").c_str(), 0700);
    mkdir(Path("tree/sub/deeper").c_str(), 0700);
    WriteFile(Path("tree/a"), "a");
    WriteFile(Path("tree/sub/b"), "b");
    WriteFile(Path("tree/sub/deeper/c"), "c");
    // without the flag the files go but the subdirectory keeps the directory in place
    EXPECT_EQ(YDirectoryRemove(Path("tree").c_str(), false), 1);
    // A failed removal is not undone: the file directly in the folder is gone, while the
    // subdirectory keeps its content.
    EXPECT_FALSE(Exists(Path("tree/a")));
    EXPECT_TRUE(Exists(Path("tree/sub/b")));
    EXPECT_EQ(YDirectoryRemove(Path("tree").c_str(), true), 0);
    EXPECT_FALSE(Exists(Path("tree")));
    // Removing a folder that no longer exists is a failure, not a success with nothing to do.
    EXPECT_EQ(YDirectoryRemove(Path("tree").c_str(), true), 1);
}

TEST_F(HelpersTest, DirectoryRemovalNeverFollowsLinks)
{
    mkdir(Path("outside").c_str(), 0700);
    WriteFile(Path("outside/keep"), "keep");
    mkdir(Path("tree").c_str(), 0700);
    // One link leads to a folder and one to a file outside the tree. Removal has to take away the
    // links themselves; following the first would delete "keep".
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/dirlink").c_str()), 0);
    ASSERT_EQ(symlink(Path("outside/keep").c_str(), Path("tree/filelink").c_str()), 0);
    EXPECT_EQ(YDirectoryRemove(Path("tree").c_str(), true), 0);
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_EQ(ReadFile(Path("outside/keep")), "keep");
}

TEST_F(HelpersTest, ALinkInTheDirectorysPlaceIsNeverEntered)
{
    mkdir(Path("target").c_str(), 0700);
    WriteFile(Path("target/keep"), "keep");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    // With a "/" at its end, a path to a link is resolved by the system to the folder behind it,
    // so a check for links has to work without the trailing separators. That is why one and two of
    // them are tried too.
    for (const std::string& given : {Path("link"), Path("link/"), Path("link//")})
    {
        EXPECT_EQ(YDirectoryRemove(given.c_str(), true), 1) << given;
        EXPECT_EQ(YDirectoryRemove(given.c_str(), false), 1) << given;
        YDir dir;
        // YDir reports this refusal as -1, YDirectoryRemove as 1.
        EXPECT_EQ(dir.Delete(given.c_str()), -1) << given;
        EXPECT_EQ(ReadFile(Path("target/keep")), "keep") << given;
        EXPECT_TRUE(Exists(Path("link"))) << given;
    }
    // a real directory given with its trailing "/" goes
    EXPECT_EQ(YDir().Delete(Path("target/").c_str()), 0);
    EXPECT_FALSE(Exists(Path("target")));
}

TEST_F(HelpersTest, EnsureDirectoryExistance)
{
    // blanks and shell characters are plain name bytes
    const std::string nested = Path("one/two words/$(x);y'z/file.txt");
    // The last component is taken as a file name; the folders before it are made. The second call
    // below finds them there and succeeds as well.
    EXPECT_TRUE(YEnsureDirectoryExistance(nested.c_str()));
    EXPECT_TRUE(YDirectoryExist(Path("one/two words/$(x);y'z").c_str()));
    EXPECT_TRUE(YEnsureDirectoryExistance(nested.c_str()));
    // A bare name has no folder to make, which counts as success.
    EXPECT_TRUE(YEnsureDirectoryExistance("no-directory-part.txt"));
    WriteFile(Path("plain"), "");
    // "plain" is a file, so no folder can be made below it.
    EXPECT_FALSE(YEnsureDirectoryExistance(Path("plain/sub/file").c_str()));
    EXPECT_FALSE(YEnsureDirectoryExistance(nullptr));
}

TEST(TempDirectories, TempAndDevPath)
{
    struct Case
    {
        const char* tmpdir;
        int size;
        int temp;
        const char* tempText;
        int dev;
        const char* devText;
    };
    // The return value is the length without the terminator, or 0 when the text does not fit.
    // "/var/tmp/" has 9 characters and needs 10 bytes, so size 9 fails and leaves the buffer
    // empty. A missing "/" is added at the end. Without TMPDIR, or with an empty one, the two
    // functions part: "/tmp/" and "/". At size 5 the first no longer fits but the second does.
    const Case cases[] = {
        {"/var/tmp", 64, 9, "/var/tmp/", 9, "/var/tmp/"},
        {"/var/tmp", 9, 0, "", 0, ""},
        {"/x/", 64, 3, "/x/", 3, "/x/"},
        {nullptr, 64, 5, "/tmp/", 1, "/"},
        {nullptr, 5, 0, "", 1, "/"},
        {"", 64, 5, "/tmp/", 1, "/"},
    };
    for (const Case& c : cases)
    {
        ScopedEnv env("TMPDIR", c.tmpdir);
        char buffer[64] = "";
        EXPECT_EQ(GetTempPath(c.size, buffer), c.temp);
        EXPECT_STREQ(buffer, c.tempText);
        // Cleared so that a text left by the first call cannot pass for the result of the second.
        buffer[0] = '\0';
        EXPECT_EQ(GetDevPath(c.size, buffer), c.dev);
        EXPECT_STREQ(buffer, c.devText);
    }
}

TEST_F(HelpersTest, TempNamesAreCreated)
{
    YString a = GetTempName(m_dir.c_str(), "texfile");
    // A folder given with its "/" must not get a second one; the prefix check for the first name
    // shows the expected form.
    YString b = GetTempName((m_dir + "/").c_str(), "texfile");
    ASSERT_FALSE(a.IsEmpty());
    // The same folder and prefix give two names, as the first entry already exists on disk.
    EXPECT_NE(a, b);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the folder and prefix.
    EXPECT_EQ(std::string(a).rfind(m_dir + "/texfile", 0), 0u);
    EXPECT_TRUE(FileExist(a));
    YString folder = GetTempName(m_dir.c_str(), "media", true);
    EXPECT_TRUE(YDirectoryExist(folder));
    ScopedEnv env("TMPDIR", m_dir.c_str());
    // A folder that does not exist is replaced by TMPDIR, which is the test folder here.
    YString fallback = GetTempName(Path("missing").c_str(), "p");
    EXPECT_EQ(std::string(fallback).rfind(m_dir + "/p", 0), 0u);
    // Two files, one folder and the fallback file.
    EXPECT_EQ(EntryCount(), 4u);
    // a prefix may not lead out of the folder
    mkdir(Path("in").c_str(), 0700);
    // Each prefix contains a "/" and is refused with an empty name, for files and folders alike.
    // "../p" would have landed beside "in" and raised the count below, which grows by "in" alone.
    for (const char* prefix : {"../p", "sub/p", "/p"})
        for (bool asFolder : {false, true})
            EXPECT_STREQ(GetTempName(Path("in").c_str(), prefix, asFolder), "") << prefix;
    EXPECT_EQ(EntryCount(), 5u);
}

// A TMPDIR that cannot take the entry (missing, a file, a relative path to nothing, a folder the
// user may not write) does not leave the caller without one: it is made in "/tmp/". A relative
// TMPDIR that names a folder gives a whole path, which still reaches it once the folder changes.
TEST_F(HelpersTest, TempNamesAreMadeWhereTmpdirCannotTakeThem)
{
    WriteFile(Path("a file"), "x");
    mkdir(Path("closed").c_str(), 0555);
    mkdir(Path("here").c_str(), 0700);
    struct Case
    {
        const char* name;
        std::string tmpdir;
        std::string expected; // where the entry is made
    };
    const Case cases[] = {{"missing", Path("missing"), "/tmp/"},
                          {"a file", Path("a file"), "/tmp/"},
                          {"relative, to nothing", "missing", "/tmp/"},
                          {"relative, to a folder", "here", Path("here") + "/"},
                          {"too long", "/" + std::string(kYPathSize, 'x'), "/tmp/"},
                          {"unwritable", Path("closed"), "/tmp/"}};
    char current[kYPathSize];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    // The relative TMPDIR values of the table have to be looked up in the test folder.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    for (const Case& c : cases)
        for (bool asFolder : {false, true})
        {
            // root writes into any folder: the unwritable one needs another user
            if (std::string(c.name) == "unwritable" && geteuid() == 0) continue;
            ScopedEnv env("TMPDIR", c.tmpdir.c_str());
            // No folder is given, so TMPDIR is tried first and "/tmp/" after it.
            const std::string made = GetTempName(nullptr, "ryxhelperstest", asFolder).ToChars();
            EXPECT_EQ(made.rfind(c.expected + "ryxhelperstest", 0), 0u) << c.name << ": " << made;
            struct stat info;
            // lstat looks at the entry itself, so a link could not pass for the file or folder it
            // leads to.
            EXPECT_EQ(lstat(made.c_str(), &info), 0) << c.name;
            EXPECT_EQ(S_ISDIR(info.st_mode), asFolder) << c.name;
            // Entries in "/tmp/" lie outside the test folder, so they are removed here one by one.
            if (asFolder)
                rmdir(made.c_str());
            else
                std::remove(made.c_str());
        }
    // Goes back before the test ends, since other tests compare results with the current
    // directory.
    ASSERT_EQ(chdir(current), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Path("here")));
    chmod(Path("closed").c_str(), 0700);
}

TEST_F(HelpersTest, DirEnumeratesAndTests)
{
    YDir dir;
    EXPECT_FALSE(dir.Open(Path("missing").c_str()));
    EXPECT_STREQ(dir.Name(), "");
    EXPECT_TRUE(dir.Create(Path("d").c_str()));
    // A new directory still lists "." and "..", which therefore do not count as content.
    EXPECT_TRUE(dir.IsEmpty(Path("d").c_str()));
    WriteFile(Path("d/one.txt"), "1");
    mkdir(Path("d/sub").c_str(), 0700);
    EXPECT_FALSE(dir.IsEmpty(Path("d").c_str()));
    std::set<std::string> names, directories, extensions;
    // Open already stands on the first entry and Next moves on, so the names are read before the
    // first Next. The order of entries is not fixed, hence the sets.
    for (bool more = dir.Open(Path("d").c_str()); more; more = dir.Next())
    {
        names.insert(dir.Name());
        if (dir.GetType()) directories.insert(dir.Name());
        extensions.insert(std::string(dir.GetExt()));
    }
    dir.Close();
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "one.txt", "sub"}));
    EXPECT_EQ(directories, (std::set<std::string>{".", "..", "sub"}));
    // The dots of "." and ".." start no extension; these two give an empty text like "sub".
    EXPECT_EQ(extensions, (std::set<std::string>{"", "txt"}));
    // the subdirectory keeps the directory in place
    EXPECT_NE(dir.Delete(Path("d").c_str()), 0);
    // Delete failed but had already removed the file, as YDirectoryRemove does without its flag.
    EXPECT_FALSE(Exists(Path("d/one.txt")));
    // A missing directory counts as empty, so true does not prove that it exists.
    EXPECT_TRUE(dir.IsEmpty(Path("missing").c_str()));
}

TEST_F(HelpersTest, DirDeleteRemovesFilesAndLinks)
{
    YDir dir;
    mkdir(Path("d").c_str(), 0700);
    WriteFile(Path("d/a"), "a");
    WriteFile(Path("d/b"), "b");
    WriteFile(Path("kept"), "kept");
    // The link leads to a file outside the directory; Delete must remove the link and leave that
    // file.
    ASSERT_EQ(symlink(Path("kept").c_str(), Path("d/link").c_str()), 0);
    EXPECT_EQ(dir.Delete(Path("d").c_str()), 0);
    EXPECT_FALSE(Exists(Path("d")));
    EXPECT_EQ(ReadFile(Path("kept")), "kept");
}

TEST(DirPaths, OldMacStylePathsLoseTheirVolume)
{
    struct Case
    {
        const char* path;
        const char* opened;
    };
    // A text with a colon and no "/" is read as volume and path: "Vol:Users" keeps "Users", and a
    // volume alone becomes "/". Once there is a "/", a colon is an ordinary character of a name.
    const Case cases[] = {
        {"Volume:", "/"},       {"Vol:Users", "Users"}, {"/tmp/a:b", "/tmp/a:b"},
        {"rel/x:y", "rel/x:y"}, {"/tmp", "/tmp"},
    };
    for (const Case& c : cases)
    {
        YDir dir;
        // The result is not checked, since "Users" need not exist; the path is compared either
        // way.
        dir.Open(c.path);
        EXPECT_STREQ(dir.GetPath(), c.opened) << c.path;
    }
}

TEST(PathStyles, Conversions)
{
    using P = YPathUtilities;
    struct Case
    {
        const char* text;
        int from;
        int to;
        const char* result;
    };
    // In HFS style a volume comes first, a leading ":" marks a relative path and an empty
    // component means one level up: ":a::b" is "a/../b". A volume alone keeps its colon, "Vol:".
    // The ":" and "/" inside names change places, so "a/x:y" becomes ":a:x/y" and back. A Windows
    // drive becomes the first POSIX component, "/C:/a/b".
    const Case cases[] = {
        {"/Vol/a/b", P::ePOSIXStyle, P::eHFSStyle, "Vol:a:b"},
        {"Vol:a:b", P::eHFSStyle, P::ePOSIXStyle, "/Vol/a/b"},
        {"Vol:", P::eHFSStyle, P::ePOSIXStyle, "/Vol"},
        {"/Vol", P::ePOSIXStyle, P::eHFSStyle, "Vol:"},
        {":a::b", P::eHFSStyle, P::ePOSIXStyle, "a/../b"},
        {"a/../b", P::ePOSIXStyle, P::eHFSStyle, ":a::b"},
        {"a/x:y", P::ePOSIXStyle, P::eHFSStyle, ":a:x/y"},
        {"Vol:x/y", P::eHFSStyle, P::ePOSIXStyle, "/Vol/x:y"},
        {"/a/b", P::ePOSIXStyle, P::eWindowsStyle, "\\a\\b"},
        {"C:\\a\\b", P::eWindowsStyle, P::ePOSIXStyle, "/C:/a/b"},
        {"/C:/a", P::ePOSIXStyle, P::eWindowsStyle, "C:\\a"},
        {"a\\b", P::eWindowsStyle, P::eHFSStyle, ":a:b"},
        {"Vol:a", P::eHFSStyle, P::eWindowsStyle, "\\Vol\\a"},
    };
    for (const Case& c : cases)
    {
        YString result;
        // Both encodings are the same, so the style alone changes.
        EXPECT_TRUE(P::ConvertStyle(c.text, P::eWindowsLatin1, c.from, P::eWindowsLatin1, c.to, result))
            << c.text;
        EXPECT_STREQ(result, c.result) << c.text;
    }
    YString result;
    EXPECT_FALSE(P::ConvertStyle(nullptr, 0, P::ePOSIXStyle, 0, P::eHFSStyle, result));
    // 7 is none of the styles and is refused.
    EXPECT_FALSE(P::ConvertStyle("a", 0, 7, 0, P::eHFSStyle, result));
    // A bare HFS name has no volume and no leading colon; this function places it in the current
    // directory and gives a whole path.
    EXPECT_TRUE(P::ConvertFromHFSToPOSIX("name.ryx", result));
    EXPECT_STREQ(result, (Cwd() + "/name.ryx").c_str());
    EXPECT_TRUE(P::ConvertFromHFSToPOSIX("Vol:a", result));
    EXPECT_STREQ(result, "/Vol/a");
    EXPECT_TRUE(P::ConvertFromWindowsToPOSIX("C:\\x", result));
    EXPECT_STREQ(result, "/C:/x");
    EXPECT_TRUE(P::ConvertFromPOSIXToWindows("/C:/x", result));
    EXPECT_STREQ(result, "C:\\x");
}

TEST(PathStyles, TextEncodings)
{
    // "é" is 0x8E in Mac OS Roman (HFS texts) and 0xE9 in Windows Latin 1 (POSIX and Windows texts).
    using P = YPathUtilities;
    struct Case
    {
        bool (*convert)(const char*, YString&);
        const char* text;
        const char* result; // null: refused
    };
    // HFS texts are converted between the encodings as well as the styles: in "Vol:caf\x8E" the
    // last byte becomes 0xE9. Between POSIX and Windows the byte stays, as both use the same
    // encoding. A character without a counterpart refuses the whole text.
    const Case cases[] = {
        {P::ConvertFromHFSToPOSIX, "Vol:caf\x8E", "/Vol/caf\xE9"},
        {P::ConvertFromHFSToWindows, "Vol:caf\x8E", "\\Vol\\caf\xE9"},
        {P::ConvertFromPOSIXToHFS, "/Vol/caf\xE9", "Vol:caf\x8E"},
        {P::ConvertFromWindowsToHFS, "\\Vol\\caf\xE9", "Vol:caf\x8E"},
        {P::ConvertFromPOSIXToWindows, "/Vol/caf\xE9", "\\Vol\\caf\xE9"},
        {P::ConvertFromWindowsToPOSIX, "\\Vol\\caf\xE9", "/Vol/caf\xE9"},
        // "\xAD" (not equal to) has no Windows Latin 1 form; 0x81 is no Windows Latin 1 character
        {P::ConvertFromHFSToPOSIX, "Vol:a\xAD", nullptr},
        {P::ConvertFromPOSIXToHFS, "/Vol/a\x81", nullptr},
    };
    for (const Case& c : cases)
    {
        // The start text shows that a refused conversion leaves the result as it was.
        YString result("untouched");
        EXPECT_EQ(c.convert(c.text, result), c.result != nullptr) << c.text;
        EXPECT_STREQ(result, c.result ? c.result : "untouched") << c.text;
    }
    YString result;
    // The path is plain ASCII, so the refusal comes from the encoding number 7, on the source side
    // here and on the target side below.
    EXPECT_FALSE(P::ConvertStyle("/a", 7, P::ePOSIXStyle, P::eMacRoman, P::eHFSStyle, result));
    EXPECT_FALSE(P::ConvertStyle("/a", P::eMacRoman, P::ePOSIXStyle, 7, P::eHFSStyle, result));
}

// A name in a message stays on its line and reads back: escapes for what would break it, whole UTF-8
// characters kept, any other byte by its value; and cuts end between characters.
TEST(NameTexts, QuotedNamesAndCharacterCuts)
{
    struct Case
    {
        std::string name;
        const char* quoted;
    };
    // Bytes that form no valid UTF-8 character are written one by one: the overlong C0 AF gives
    // two escapes, the surrogate ED A0 80 three. The last name is built with its length, as the
    // zero byte would otherwise end it after a.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
        {"\x01\x7F", "\"\\x01\\x7F\""},
        {"W\xC3\xBCrfel", "\"W\xC3\xBCrfel\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        // a lone lead byte, a lone continuation byte, an overlong form, a surrogate, past U+10FFFF
        {"a\xC3", "\"a\\xC3\""},
        {"\x80z", "\"\\x80z\""},
        {"\xC0\xAF", "\"\\xC0\\xAF\""},
        {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
        {"\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
    };
    // The length is passed along, so a zero byte inside a name is quoted too and does not end it.
    for (const Case& c : cases)
        EXPECT_EQ(YQuotedName(c.name.data(), c.name.size()), c.quoted) << c.quoted;
    EXPECT_EQ(YQuotedName(nullptr), "\"\"");

    // Eight bytes: a and b, two bytes for one character, three for another, and one byte that
    // belongs to none. Whole characters therefore end at 1, 2, 4, 7 and 8.
    const std::string mixed = "ab\xC3\xBC\xE9\x96\xA2\xFF";
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 2), 2u);
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 3), 2u) << "never inside the two bytes of ü";
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 4), 4u);
    // A limit of 6 falls inside the three-byte character, so the cut goes back to its start at 4.
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 6), 4u);
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 7), 7u);
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 8), 8u) << "a byte of no character counts alone";
    // A limit beyond the text gives its whole length.
    EXPECT_EQ(YUtf8Prefix(mixed.data(), mixed.size(), 100), mixed.size());
}
