// The rule for the files a scene names that a write copies or embeds, and this platform's paths.
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/ymediafile.h"
#include "foundation/yposixpath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
using namespace ryxsdk_600;

class MediaFileRule : public TempFolderTest
{
protected:
    void Put(const std::string& name, const std::string& bytes, mode_t mode)
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
    }
};

// A link is followed; then a regular file is taken only when its first bytes are an image's or a
// movie's and everyone may read it. The reason says which rule left it out.
TEST_F(MediaFileRule, OneVerdictForEveryKindOfFile)
{
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    Put("image.png", png + "pixels", 0644);
    Put("movie.mov", std::string("\0\0\0\x14" "ftypqt  ", 12), 0644);
    Put("clip.avi", std::string("RIFF\0\0\0\0AVI LIST", 16), 0644);
    Put("key.png", "-----BEGIN PRIVATE KEY-----\n", 0644);
    Put("free.txt", "Now free to read\n", 0644);
    Put("own.png", png, 0600);
    Put("group.png", png, 0640);
    ASSERT_EQ(symlink(Path("image.png").c_str(), Path("link.png").c_str()), 0);
    ASSERT_EQ(symlink(Path("own.png").c_str(), Path("linkown.png").c_str()), 0);
    ASSERT_EQ(symlink(Path("none.png").c_str(), Path("dangling.png").c_str()), 0);
    ASSERT_EQ(mkdir(Path("folder.png").c_str(), 0755), 0);
    struct Case
    {
        const char* name;
        YMediaVerdict verdict;
        const char* reason;
    };
    const Case cases[] = {
        {"image.png", YMediaVerdict::eTaken, ""},
        {"movie.mov", YMediaVerdict::eTaken, ""},
        {"clip.avi", YMediaVerdict::eTaken, ""},
        {"link.png", YMediaVerdict::eTaken, ""},
        {"key.png", YMediaVerdict::eNotMedia, "it does not read as an image or a movie"},
        {"free.txt", YMediaVerdict::eNotMedia, "it does not read as an image or a movie"},
        {"own.png", YMediaVerdict::ePrivate, "others may not read it (mode 0600)"},
        {"group.png", YMediaVerdict::ePrivate, "others may not read it (mode 0640)"},
        {"linkown.png", YMediaVerdict::ePrivate, "others may not read it (mode 0600)"},
        {"dangling.png", YMediaVerdict::eUnreadable, "it cannot be read (No such file or directory)"},
        {"missing.png", YMediaVerdict::eUnreadable, "it cannot be read (No such file or directory)"},
        {"folder.png", YMediaVerdict::eUnreadable, "it cannot be read (Is a directory)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const YMediaFile file = YOpenMediaFile(Path(c.name).c_str());
        EXPECT_EQ(int(file.verdict), int(c.verdict));
        EXPECT_EQ(YMediaRefusalReason(file), c.reason);
        EXPECT_EQ(file.fd >= 0, c.verdict == YMediaVerdict::eTaken);
        if (file.fd >= 0) close(file.fd);
    }
    EXPECT_EQ(YOpenMediaFile(nullptr).verdict, YMediaVerdict::eUnreadable);
    EXPECT_EQ(YOpenMediaFile("").verdict, YMediaVerdict::eUnreadable);
}

// "/" alone separates folders: a backslash is a character of a name.
TEST(PosixPath, ABackslashIsACharacterOfAName)
{
    EXPECT_STREQ(YPosixFolderOf("a\\b.ryx"), "");
    EXPECT_STREQ(YPosixFolderOf("/x\\y/scene.ryx"), "/x\\y");
    EXPECT_STREQ(YPosixFolderOf("/scene.ryx"), "/");
    EXPECT_STREQ(YPosixNameOf("/x\\y/a\\b.ryx"), "a\\b.ryx");
    EXPECT_STREQ(YPosixNameOf("scene"), "scene");
    EXPECT_STREQ(YPosixStemOf("/x\\y/a\\b.c.bvh"), "a\\b.c");
    EXPECT_STREQ(YPosixStemOf("/d.x/scene"), "scene");
    EXPECT_STREQ(YPosixChangeExtension("/d/a\\b.ryx", ".ryd"), "/d/a\\b.ryd");
    EXPECT_STREQ(YPosixChangeExtension("/d.x/scene", ".ryd"), "/d.x/scene.ryd");
    EXPECT_STREQ(YPosixChangeExtension("/d/x.y\\scene", ".ryd"), "/d/x.ryd");
    EXPECT_STREQ(YPosixFullPath("/base", "a\\b.ryx"), "/base/a\\b.ryx");
    EXPECT_STREQ(YPosixFullPath("/base/", "./x/../y\\z"), "/base/y\\z");
    EXPECT_STREQ(YPosixFullPath("/base", "/abs//c"), "/abs/c");
    EXPECT_STREQ(YPosixFullPath("/", "../.."), "/");
    EXPECT_STREQ(YPosixFullPath("", "../a"), "../a");
    // A folder named "x\\y" is one folder deep, and "Images" is not "images".
    EXPECT_STREQ(YPosixRelativePath("/p/x\\y", "/p/images/w.png"), "../images/w.png");
    EXPECT_STREQ(YPosixRelativePath("/p/x\\y/", "/p/x\\y/a\\b.png"), "a\\b.png");
    EXPECT_STREQ(YPosixRelativePath("/p/Images", "/p/images/w.png"), "../images/w.png");
    EXPECT_STREQ(YPosixRelativePath("/p", "/p/tex/"), "tex/");
    EXPECT_STREQ(YPosixRelativePath("/p", "/p/"), "");
    EXPECT_STREQ(YPosixRelativePath("/a/b/./c", "/a/d/../b/e"), "../e");
}

} // namespace
