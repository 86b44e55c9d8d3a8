// Configuration files (direct and in memory) and the settings registry.
#include "foundation/ycharptrseta.h"
#include "foundation/yconfigfile.h"
#include "foundation/yregistry.h"
#include "foundation/ysystem.h"
#include "foundation/tests/commalocale.h"
#include "foundation/tests/tempfolderfixture.h"

#include <cmath>
#include <filesystem>
#include <csignal>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace ryxsdk_600;

namespace
{
// Adds nothing to the base fixture; it names this group of tests and is the base of RegistryTest.
// The tests give YConfigFile bare file names and check the same files through Path(), so they
// depend on the configuration folder being the test's own m_dir.
class ConfigFileTest : public TempFolderTest
{
};

// A bare name: YConfigFile puts the configuration folder in front of it, while the checks on disk
// use Path(kFile).
const char* kFile = "settings.ini";
} // namespace

// Each row rewrites the file and reads one key from it in direct mode. A section or key that only
// begins with the wanted name is a fallback: "[UserParamsOld]" answers for "UserParams" when it
// stands alone, but "[SOld]" loses to an exact "[S]" further down.
TEST_F(ConfigFileTest, DirectReadFollowsTheMatchingRules)
{
    struct Case
    {
        const char* content;
        const char* section;
        const char* key;
        const char* expected; // null: not found
    };
    // The ";" and 4094 letters make 4095 bytes, so a reader that takes at most 4095 bytes at a
    // time would find "k = tail" at the start of its next piece and could take it for a key line.
    const std::string longComment = "[S]\n;" + std::string(4094, 'x') + "k = tail\n";
    const Case cases[] = {
        {"[NumericField]\nDecimal = 3 ; places\n", "NumericField", "Decimal", "3"},
        {"[userparams]\nkImportSkins = 1\n", "UserParams", "kImportSkins", "1"},
        {"[UserParamsOld]\nkImportSkins = 1\n", "UserParams", "kImportSkins", "1"},
        {"[UserParams]\nkimportskins=1\n", "UserParams", "kImportSkins", "1"},
        // a key that only begins the line matches when nothing better is there
        {"[UserParams]\nkImportSkinsOld = 5\n", "UserParams", "kImportSkins", "Old = 5"},
        {"[UserParams]\nkImportSkinsOld = 5\nkImportSkins = 2\n", "UserParams", "kImportSkins", "2"},
        {"[S]\nk = v  \r\n", "S", "k", "v"},
        {"[S]\nk =\tv\x01\n", "S", "k", "v"},
        {"[S]\nk = \xC3\xA9t\xC3\xA9\n", "S", "k", "\xC3\xA9t\xC3\xA9"},
        {"[S]\nDecimal 3\n", "S", "Decimal", "3"},
        {"[S]\n  k==  a b ;c\n", "S", "k", "a b"},
        {"[S]\nk = a;b\n", "S", "k", "a"},
        {"[S]\nk\n", "S", "k", ""},
        // a header starts with "[" and ends with "]"; brackets inside a line make no header
        {"[S]\nk = /home/u/[proj]/out.ryx\nj = 1\n", "S", "j", "1"},
        {"[S]\nx [T] y\nk = 1\n", "S", "k", "1"},
        {"[S]\n  [T]\t ; c\nk = 1\n", "S", "k", nullptr},
        // the line a write makes wins: exact section, whole key before "="
        {"[SOld]\nk = 1\n[S]\nk = 2\n", "S", "k", "2"},
        {"[S]\nk x = 1\nk = 2\n", "S", "k", "2"},
        {"[S]\nk x = 1\n", "S", "k", "x = 1"},
        {"k = 1\n[S]\nx = 2\n", "S", "k", nullptr},
        {"[S]\n; k = 1\n", "S", "k", nullptr},
        {"[ S ]\nk = 1\n", "S", "k", nullptr},
        {"[T]\nk = 1\n", "S", "k", nullptr},
        // every matching section is searched in file order
        {"[S]\na = 1\n[T]\nb = 2\n[S]\nb = 3\n", "S", "b", "3"},
        {"[S]\nb = 1\n[S]\nb = 3\n", "S", "b", "1"},
        // the tail of an over-long line is never read as a line of its own
        {longComment.c_str(), "S", "k", nullptr},
    };
    for (const Case& c : cases)
    {
        WriteFile(Path(kFile), c.content);
        YConfigFile file(kFile);
        const char* got = file.Get(c.section, c.key);
        if (c.expected)
        {
            // Fatal, so the first row that finds nothing ends the whole test and the rows after it
            // do not run.
            ASSERT_NE(got, nullptr) << c.content;
            EXPECT_STREQ(got, c.expected) << c.content;
        }
        else
            EXPECT_EQ(got, nullptr) << c.content;
    }
}

TEST_F(ConfigFileTest, DirectReadDefaults)
{
    // No file has been written yet, so the first reads meet a missing file: the caller's default
    // comes back, or null when none is given.
    YConfigFile file(kFile);
    EXPECT_STREQ(file.Get("NumericField", "Decimal", "2"), "2");
    EXPECT_EQ(file.Get("NumericField", "Decimal"), nullptr);
    // an over-long default is cut, never overrun
    std::string big(5000, 'd');
    EXPECT_EQ(std::string(file.Get("S", "k", big.c_str())), std::string(4095, 'd'));
    // The object was made before this file existed and still finds the key, because direct mode
    // goes to the disk at each Get.
    WriteFile(Path(kFile), "[S]\nk = found\n");
    EXPECT_STREQ(file.Get("S", "k", "2"), "found");
    EXPECT_STREQ(file.GetWholeKey("S", "kk", "d"), "d");
}

// Set rewrites the whole file in a fixed layout. The replaced line is built anew as "key = value",
// so its old comment goes, while other lines keep their text. Writing is stricter than reading: a
// key or section that only begins with the name is left alone and a new line or section is added.
TEST_F(ConfigFileTest, DirectWriteRewritesTheFile)
{
    struct Case
    {
        // Owns its text, unlike the other members: the last rows build it from temporary strings
        // that are gone once the array is initialised, so a plain pointer would dangle.
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        const char* comment;
        const char* after;
    };
    const Case cases[] = {
        {"[UserParams]\nkImportSkins = 1 ; note\n", "UserParams", "kImportSkins", "0", nullptr,
         "[UserParams]\nkImportSkins = 0\n"},
        {"[UserParams]\nkImportSkins=1\n", "UserParams", "kImportSkins", "0", nullptr,
         "[UserParams]\nkImportSkins = 0\n"},
        {"[userparams]\nx = 1\n", "UserParams", "k", "v", nullptr, "[userparams]\nx = 1\nk = v\n"},
        // a longer section name is another section
        {"[UserParamsOld]\nx = 1\n", "UserParams", "k", "v", nullptr,
         "[UserParamsOld]\nx = 1\n\n[UserParams]\nk = v\n"},
        // a new key closes its section; empty lines go, one comes back before each header
        {"[A]\na = 1\n\n\n[B]\nb = 2\n\n", "A", "c", "3", nullptr, "[A]\na = 1\nc = 3\n\n[B]\nb = 2\n"},
        {"; top\n[A]\n; c\nx\n", "A", "k", "v", "why", "; top\n\n[A]\n; c\nx\nk = v ; why\n"},
        // a key line without "=" is never replaced
        {"[A]\nk 1\n", "A", "k", "v", nullptr, "[A]\nk 1\nk = v\n"},
        {"[A]\nkk = 1\n", "A", "k", "v", nullptr, "[A]\nkk = 1\nk = v\n"},
        // an unterminated last line does not run into the new one
        {"[A]\nx = 1", "A", "k", "v", nullptr, "[A]\nx = 1\nk = v\n"},
        {"[A]\nx", "A", "k", "v", nullptr, "[A]\nx\nk = v\n"},
        // only the first of two sections of that name takes the key
        {"[A]\nk = 1\n[A]\nk = 2\n", "A", "k", "9", nullptr, "[A]\nk = 9\n\n[A]\nk = 2\n"},
        {"[A]\n[B]\n", "A", "k", "v", nullptr, "[A]\nk = v\n\n[B]\n"},
        // a line holding brackets is no header, so the section goes on past it
        {"[A]\nx = [a]\ny = 1\n", "A", "y", "2", nullptr, "[A]\nx = [a]\ny = 2\n"},
        // a replaced line goes whole, however long
        {("[A]\nk = " + std::string(5000, 'v') + "\nj = 1\n").c_str(), "A", "k", "1", nullptr,
         "[A]\nk = 1\nj = 1\n"},
        {("[A]\nk = 1 ;" + std::string(9000, 'c') + "\n").c_str(), "A", "k", "2", nullptr,
         "[A]\nk = 2\n"},
    };
    for (const Case& c : cases)
    {
        WriteFile(Path(kFile), c.before);
        YConfigFile file(kFile);
        EXPECT_TRUE(file.Set(c.section, c.key, c.value, c.comment)) << c.before;
        EXPECT_EQ(ReadFile(Path(kFile)), c.after) << c.before;
    }
    EXPECT_EQ(EntryCount(), 1u); // no temporary file left behind
}

TEST_F(ConfigFileTest, DirectWriteCreatesAMissingFile)
{
    YConfigFile file(kFile);
    EXPECT_TRUE(file.Set("UserParams", "kImportSkins", "0"));
    // A file made from nothing ends with an empty line. A later Set on it drops that line, as the
    // two writes below show.
    EXPECT_EQ(ReadFile(Path(kFile)), "[UserParams]\nkImportSkins = 0\n\n");
    // Removing the file behind the object's back shows that it keeps no memory of it: the next Set
    // creates the file again.
    std::remove(Path(kFile).c_str());
    EXPECT_TRUE(file.Set("S", "a", "1"));
    EXPECT_TRUE(file.Set("S", "b", "2"));
    EXPECT_EQ(ReadFile(Path(kFile)), "[S]\na = 1\nb = 2\n");
    EXPECT_STREQ(file.Get("S", "b"), "2");
}

// A link planted in a shared configuration folder, dangling or not, is never written through:
// a missing file is created exclusively and emptying works on the name itself.
TEST_F(ConfigFileTest, ALinkInTheFilesPlaceIsNeverWrittenThrough)
{
    WriteFile(Path("victim.txt"), "keep");
    std::filesystem::create_symlink(Path("made-by-the-link"), Path("dangling.ini"));
    std::filesystem::create_symlink(Path("victim.txt"), Path("linked.ini"));
    // The link's target does not exist, so an ordinary creating open would follow the link and
    // make that target. Set has to fail instead.
    EXPECT_FALSE(YConfigFile("dangling.ini").Set("S", "k", "v"));
    EXPECT_FALSE(Exists(Path("made-by-the-link")));
    YConfigFile("linked.ini").ClearFile();
    EXPECT_EQ(ReadFile(Path("victim.txt")), "keep");
    YConfigFile("dangling.ini").ClearFile();
    EXPECT_FALSE(Exists(Path("made-by-the-link")));
}

// An unset configuration folder is the user's own configuration folder, never the root.
TEST_F(ConfigFileTest, AnUnsetFolderIsTheUsersConfigurationFolder)
{
    // Takes back the folder the fixture relies on, so from here the path comes from the
    // environment alone.
    YLib_SetConfigDirectory("");
    {
        // The variable holds this value only until the block ends, so the three blocks do not
        // affect each other.
        ScopedEnv xdg("XDG_CONFIG_HOME", Path("xdg").c_str());
        YConfigFile file(kFile);
        EXPECT_EQ(std::string(file.GetPath()), Path("xdg") + "/" + kFile);
        EXPECT_TRUE(file.Set("S", "k", "v"));
        // Nothing made the "xdg" folder beforehand: Set creates it on the way, and the check below
        // wants it open to its owner only.
        EXPECT_EQ(ReadFile(Path("xdg/settings.ini")), "[S]\nk = v\n\n");
        struct stat st;
        ASSERT_EQ(stat(Path("xdg").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // An empty folder passed to the constructor counts as unset too and gives the same path.
        EXPECT_EQ(std::string(YConfigFile(kFile, "").GetPath()), Path("xdg") + "/" + kFile);
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, so the path falls back to ".config" under HOME.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative");
        ScopedEnv home("HOME", Path("home").c_str());
        ASSERT_EQ(mkdir(Path("home").c_str(), 0700), 0);
        EXPECT_EQ(std::string(YConfigFile(kFile).GetPath()), Path("home/.config") + "/" + kFile);
    }
    {
        // With neither variable there is no folder to use. The path is then marked not OK and Set
        // fails, rather than writing to "/settings.ini".
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        YConfigFile file(kFile);
        EXPECT_FALSE(file.GetPath().IsOK());
        EXPECT_FALSE(file.Set("S", "k", "v"));
    }
    EXPECT_FALSE(Exists(std::string("/") + kFile));
}

TEST_F(ConfigFileTest, DirectWriteRefusesWhatItCannotStore)
{
    const std::string before = "[S]\nk = 1 ; kept\n";
    WriteFile(Path(kFile), before);
    YConfigFile file(kFile);
    // "k = " takes 4 bytes and the line feed 1, so 4091 letters make a line of 4096 bytes, one
    // more than a read can return whole.
    EXPECT_FALSE(file.Set("S", "k", std::string(4091, 'v').c_str()));
    // Stored as given, this value would end its line early and open a section "[T]" of its own. A
    // line feed in the comment, tried next, would break the line in the same way.
    EXPECT_FALSE(file.Set("S", "k", "a\n[T]\nx = 1"));
    EXPECT_FALSE(file.Set("S", "k", "v", "note\nmore"));
    EXPECT_FALSE(file.Set("S", nullptr, "v"));
    // The "; kept" comment is the witness: any rewrite of the key's line would have dropped it.
    EXPECT_EQ(ReadFile(Path(kFile)), before);
    // the longest line that fits: key, " = ", value and the line feed in 4095 bytes
    EXPECT_TRUE(file.Set("S", "k", std::string(4095 - 5, 'v').c_str()));
    EXPECT_EQ(std::string(file.Get("S", "k")), std::string(4090, 'v'));
}

TEST_F(ConfigFileTest, FailedWriteKeepsTheOldFile)
{
    // A file size limit makes every write beyond it fail, also for a privileged user.
    const std::string before = "[S]\n" + std::string(300, ';') + "\nk = 1\n";
    WriteFile(Path(kFile), before);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that Set can report.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The file holds 311 bytes, so its rewrite cannot finish within 64. Only the soft limit is
    // lowered, which lets the test raise it again without privileges.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    YConfigFile file(kFile);
    const bool written = file.Set("S", "k", "2");
    // The limit and the signal action are put back before anything is checked; otherwise they
    // would also apply to the test's own output and to the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(Path(kFile)), before);
    // One entry means the unfinished new copy was removed as well.
    EXPECT_EQ(EntryCount(), 1u);
}

// A read-only settings file (also for a privileged user) is refused, in both modes, not replaced;
// a private one keeps its mode.
TEST_F(ConfigFileTest, AReadOnlyFileIsRefusedAndAPrivateOneStaysPrivate)
{
    const std::string before = "[S]\nk = 1\n";
    WriteFile(Path(kFile), before);
    ASSERT_EQ(chmod(Path(kFile).c_str(), 0444), 0);
    EXPECT_FALSE(YConfigFile(kFile).Set("S", "k", "2"));
    {
        YConfigFile file(kFile, true);
        // In memory Set only changes the loaded entries, so it succeeds. The refusal comes when
        // the object goes and tries to write, which is why the file is checked after the block.
        EXPECT_TRUE(file.Set("S", "k", "3"));
    }
    EXPECT_EQ(ReadFile(Path(kFile)), before);
    struct stat status;
    ASSERT_EQ(stat(Path(kFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    EXPECT_EQ(EntryCount(), 1u);

    ASSERT_EQ(chmod(Path(kFile).c_str(), 0600), 0);
    EXPECT_TRUE(YConfigFile(kFile).Set("S", "k", "4"));
    ASSERT_EQ(stat(Path(kFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_STREQ(YConfigFile(kFile).Get("S", "k"), "4");
}

TEST_F(ConfigFileTest, UnreadableFileIsNotReplaced)
{
    // A folder in the file's place opens but cannot be read.
    ASSERT_EQ(mkdir(Path(kFile).c_str(), 0700), 0);
    YConfigFile file(kFile);
    // A failed read must not pass for an empty or missing file, or Set would write out the new key
    // alone and lose whatever was there.
    EXPECT_FALSE(file.Set("S", "k", "v"));
    struct stat st;
    ASSERT_EQ(stat(Path(kFile).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ConfigFileTest, ReplacementKeepsPermissions)
{
    WriteFile(Path(kFile), "[S]\nk = 1\n");
    // 0640 differs from both 0600 and the common 0644, so a replacement made with a fixed or
    // default mode would show.
    chmod(Path(kFile).c_str(), 0640);
    YConfigFile file(kFile);
    EXPECT_TRUE(file.Set("S", "k", "2"));
    struct stat st;
    ASSERT_EQ(stat(Path(kFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfigFileTest, PerComputerNamesAndPaths)
{
    char host[256];
    ASSERT_TRUE(YLib_GetComputerName(host, sizeof host));
    YConfigFile app("@Application.txt");
    // The "@" gives way to the computer's name and a dot. Paths are compared as exact text, so the
    // separators count: two after the configuration folder here, one after a folder passed to the
    // constructor below.
    EXPECT_EQ(std::string(app.GetPath()), m_dir + "//" + host + ".Application.txt");
    YConfigFile plain("plain.txt", m_dir.c_str());
    EXPECT_EQ(std::string(plain.GetPath()), m_dir + "/plain.txt");
}

TEST_F(ConfigFileTest, PathsThatDoNotFitAreRefused)
{
    // Cut at 1023 bytes, the name would be another file's; every such object reads defaults only.
    const std::string fits(1023 - m_dir.size() - 2, 'n');
    // The 2 subtracted above stands for the two separators after the configuration folder, so
    // "fits" gives a path of exactly 1023 bytes and one more letter goes over.
    const std::string tooLong = fits + "x";
    EXPECT_TRUE(YConfigFile(fits.c_str()).GetPath().IsOK());
    for (bool isVirtual : {false, true})
    {
        {
            YConfigFile file(tooLong.c_str(), isVirtual);
            EXPECT_FALSE(file.GetPath().IsOK());
            EXPECT_FALSE(file.Set("S", "k", "v"));
            EXPECT_STREQ(file.Get("S", "k", "d"), "d");
            file.ClearFile();
        }
        // Counted after the object is gone, since in memory mode its end is the moment a file
        // could appear.
        EXPECT_EQ(EntryCount(), 0u);
    }
    EXPECT_FALSE(YConfigFile(tooLong.c_str(), m_dir.c_str()).Set("S", "k", "v"));
    EXPECT_FALSE(YRegistry::Instance()->Connect(tooLong.c_str(), "S"));
    // The refused Connect leaves the registry with no file to write to, so this must fail as well.
    EXPECT_FALSE(YRegistry::Instance()->WriteInt("S", "k", 1));
    EXPECT_EQ(EntryCount(), 0u);
}

// Holds Set to one promise in both modes: either the value reads back unchanged, from the same
// object and from a new one of either mode, or Set returns false and the file stays as it was.
TEST_F(ConfigFileTest, WhatIsSetReadsBackOrIsRefused)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
        bool stored;
    };
    // The refusals follow from how lines are read: "a;b" would come back as "a", " v" without its
    // space and "=v" without its "=", while key "[k" with value "v]" would make the header "[k =
    // v]". Bytes above 0x7F are not trimmed, so "\xA0v\xA0" comes back whole.
    const Case cases[] = {
        {"S", "path", "/home/u/[proj]/out.ryx", true},
        {"S", "path", "[x]", true},
        {"S", "quoted", "\"a b\" 'c'", true},
        {"S", "inner", "a = b", true},
        {"S", "empty", "", true},
        {"S", "k[1]", "v", true},
        {"S", "a b", "v", true},
        {"[S", "k", "v", true},
        {" S ", "k", "v", true},
        {"S", "semi", "a;b", false},
        {"S", "lead", " v", false},
        {"S", "trail", "v\t", false},
        {"S", "high", "caf\xC3\xA9", true},
        {"S", "\xC3\xA9", "\xA0v\xA0", true},
        {"S", "eq", "=v", false},
        {"S", "k=1", "v", false},
        {"S", " k", "v", false},
        {"S", "k ", "v", false},
        {"S", "[k", "v]", false},
        {"S", "k;", "v", false},
        {"S", "", "v", false},
        {"S]", "k", "v", false},
        {"S;", "k", "v", false},
        {"", "k", "v", false},
    };
    for (bool isVirtual : {false, true})
        for (const Case& c : cases)
        {
            const std::string before = "[S]\nold = 1\n";
            WriteFile(Path(kFile), before);
            const std::string what = std::string(isVirtual ? "memory " : "direct ") + c.section + "/" + c.key;
            {
                // The inner block matters for memory mode, which writes when the object goes; the
                // file is looked at only after that.
                YConfigFile file(kFile, isVirtual);
                EXPECT_EQ(file.Set(c.section, c.key, c.value), c.stored) << what;
                if (c.stored)
                {
                    EXPECT_STREQ(file.Get(c.section, c.key), c.value) << what;
                }
            }
            if (!c.stored)
            {
                EXPECT_EQ(ReadFile(Path(kFile)), before) << what;
                continue;
            }
            // Reopening in both modes checks that a file written by one is understood by the
            // other.
            for (bool reopenVirtual : {false, true})
            {
                YConfigFile again(kFile, reopenVirtual);
                EXPECT_STREQ(again.Get(c.section, c.key), c.value) << what;
                EXPECT_STREQ(again.Get("S", "old"), "1") << what;
            }
        }
}

TEST_F(ConfigFileTest, VirtualDuplicatesReadAsTheFirst)
{
    // A section that comes twice continues the first, and a key's first line wins, so a value set
    // in memory is the one read after the dump.
    WriteFile(Path(kFile), "[S]\nk = 1\nK = 2\n[T]\nt = 1\n[s]\nk = 3\nm = 4\n");
    {
        YConfigFile file(kFile, true);
        EXPECT_STREQ(file.Get("S", "k"), "1");
        EXPECT_STREQ(file.Get("S", "m"), "4");
        EXPECT_TRUE(file.Set("S", "k", "9"));
    }
    // "K = 2" and the later "k = 3" repeat a key already taken, as case is ignored, so they
    // vanish. "m" moves up into the first [S], whose spelling is kept.
    EXPECT_EQ(ReadFile(Path(kFile)), "[S]\nk = 9\nm = 4\n\n[T]\nt = 1\n");
    for (bool reopenVirtual : {false, true})
    {
        YConfigFile again(kFile, reopenVirtual);
        EXPECT_STREQ(again.Get("S", "k"), "9") << reopenVirtual;
        EXPECT_STREQ(again.Get("s", "m"), "4") << reopenVirtual;
    }
}

TEST_F(ConfigFileTest, GetOrSetWritesOnlyWhenMissing)
{
    WriteFile(Path(kFile), "[S]\nk = 1\n");
    YConfigFile file(kFile);
    // True here means that the key has a value, not that "2" was stored: the existing 1 stays, as
    // the file shows below.
    EXPECT_TRUE(file.GetOrSet("S", "k", "2"));
    EXPECT_TRUE(file.GetOrSet("S", "j", "3"));
    EXPECT_EQ(ReadFile(Path(kFile)), "[S]\nk = 1\nj = 3\n");
    file.ClearFile();
    EXPECT_EQ(ReadFile(Path(kFile)), "");
}

// A dump is made from the loaded entries, not from the old text, so comments, lines before the
// first header and lines without "=" are lost.
TEST_F(ConfigFileTest, VirtualModeLoadsAndDumpsSorted)
{
    WriteFile(Path(kFile), "; comment\nlost = 1\n[B]\nz = 1\nY = 2\nnoequals\n\n[a]\nk == v ; c\n");
    {
        YConfigFile file(kFile, true);
        EXPECT_TRUE(file.IsVirtual());
        EXPECT_STREQ(file.Get("b", "y"), "2");
        EXPECT_STREQ(file.Get("a", "K"), "v");
        // Direct mode would find this line and return an empty value; memory mode keeps only lines
        // that have an "=".
        EXPECT_EQ(file.Get("B", "noequals"), nullptr);
        EXPECT_EQ(file.Get("B", "lost"), nullptr);
        EXPECT_STREQ(file.Get("B", "missing", "d"), "d");
        EXPECT_TRUE(file.Set("B", "m", "new"));
        EXPECT_TRUE(file.Set("a", "k", "longer value"));
        // in memory only until the object goes
        EXPECT_EQ(ReadFile(Path(kFile)).substr(0, 9), "; comment");
    }
    // The order ignores case: by byte value "[B]" would come before "[a]" and "Y" before "m".
    EXPECT_EQ(ReadFile(Path(kFile)), "[a]\nk = longer value\n\n[B]\nm = new\nY = 2\nz = 1\n");
}

TEST_F(ConfigFileTest, VirtualModeWritesOnlyWhenChanged)
{
    // The comment and the trailing empty lines would not survive a dump, so finding them again
    // proves that nothing was written.
    const std::string before = "[S]\nk = 1 ; kept\n\n\n";
    WriteFile(Path(kFile), before);
    {
        YConfigFile file(kFile, true);
        EXPECT_STREQ(file.Get("S", "k"), "1");
    }
    EXPECT_EQ(ReadFile(Path(kFile)), before);
    {
        YConfigFile file(kFile, true);
        // In memory, clearing drops the entries but does not count as a change to be written. The
        // file is replaced only once a Set follows, as in the next block.
        file.ClearFile();
        EXPECT_EQ(file.Get("S", "k"), nullptr);
    }
    EXPECT_EQ(ReadFile(Path(kFile)), before);
    {
        YConfigFile file(kFile, true);
        file.ClearFile();
        EXPECT_TRUE(file.Set("N", "a", "1"));
        // The refused value leaves no trace: the dump holds "a" alone, and [S] is gone because of
        // the clearing.
        EXPECT_FALSE(file.Set("N", "b", std::string(5000, 'x').c_str()));
    }
    EXPECT_EQ(ReadFile(Path(kFile)), "[N]\na = 1\n");
    {
        YConfigFile absent("absent.ini", true);
        EXPECT_EQ(absent.Get("N", "a"), nullptr);
        EXPECT_TRUE(absent.Set("N", "a", "2"));
    }
    EXPECT_EQ(ReadFile(Path("absent.ini")), "[N]\na = 2\n");
}

// In memory, what the load could not take is told rather than left to pass for defaults: a file that
// is there but is not read (a link, a folder), the lines of a file read that it could not take, and
// a write that failed, with the reason.
TEST_F(ConfigFileTest, VirtualModeTellsWhatItCouldNotReadOrWrite)
{
    {
        // A missing file is an ordinary start with no entries, so it reports neither an error nor
        // unread lines.
        YConfigFile absent("absent.ini", true, true);
        EXPECT_STREQ(absent.GetReadError(), "");
        EXPECT_TRUE(absent.GetUnreadLines().empty());
    }
    // A NUL byte would cut its line's value short: such a line is not read either.
    WriteFile(Path(kFile), std::string("stray = 1\n[S]\nk = 1\n\x01\x02garbage\n; comment\n\nnot a key line\n"
                                       "cut = 24\0" "5\n\0\n",
                                       69));
    {
        YConfigFile file(kFile, true, true);
        EXPECT_STREQ(file.GetReadError(), "");
        EXPECT_EQ(file.GetUnreadLines(), (std::vector<int>{1, 4, 7, 8, 9}));
        EXPECT_STREQ(file.Get("S", "k"), "1");
        EXPECT_EQ(file.Get("S", "cut"), nullptr);
    }
    std::filesystem::create_symlink(Path(kFile), Path("link.ini"));
    ASSERT_EQ(mkdir(Path("folder.ini").c_str(), 0700), 0);
    const struct
    {
        const char* name;
        const char* what;
    } refused[] = {{"link.ini", "a symbolic link stands in its place"}, {"folder.ini", "it is a folder"}};
    for (const auto& c : refused)
    {
        YConfigFile file(c.name, true, true);
        const std::string text = file.GetReadError().ToChars();
        const std::string end = std::string("/") + c.name + "\": " + c.what + ".";
        // Searching backwards from position 0 can match only there, so this tests the beginning.
        // The path is checked by its two ends, which leaves the number of separators between them
        // open.
        EXPECT_EQ(text.rfind("Cannot read file \"" + Path(""), 0), 0u) << text;
        // The size is compared first because the subtraction would wrap around for a shorter text
        // and compare would then throw.
        EXPECT_TRUE(text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) << text;
        EXPECT_EQ(file.Get("S", "k"), nullptr);
    }
    {
        YConfigFile file("folder.ini", true, true);
        // The failed load does not block changes in memory; the trouble shows at Flush, which must
        // return false and name both the file and the system's reason.
        EXPECT_TRUE(file.Set("S", "k", "2"));
        EXPECT_FALSE(file.Flush());
        EXPECT_NE(std::string(file.GetWriteError().ToChars()).find("/folder.ini\""), std::string::npos)
            << file.GetWriteError().ToChars();
        EXPECT_NE(std::string(file.GetWriteError().ToChars()).find("Is a directory"), std::string::npos)
            << file.GetWriteError().ToChars();
    }
    {
        YConfigFile file(kFile, true, true);
        EXPECT_TRUE(file.Flush()) << "nothing changed, nothing to write";
        EXPECT_TRUE(file.Set("S", "k", "3"));
        EXPECT_TRUE(file.Flush());
        EXPECT_STREQ(file.GetWriteError(), "");
    }
    // The successful write also drops the lines the load could not take, since only loaded entries
    // are dumped.
    EXPECT_EQ(ReadFile(Path(kFile)), "[S]\nk = 3\n");
}

// The in-memory steps refuse, as Set does, a value whose line the file could not give back whole.
TEST_F(ConfigFileTest, VirtualStepsRefuseALineTooLong)
{
    YConfigFile file(kFile, true);
    // The set belongs to the test and is passed to each step, so loading, changing, dumping and
    // clearing can be tried one at a time.
    YCharPtrSet sections(20);
    const std::string longest(4095 - 5, 'v'); // "k = ", the value and the line feed
    // One value is far too long, the other by a single byte: 4 + 4091 + 1 = 4096.
    for (const std::string& value : {std::string(5000, 'x'), longest + "v"})
    {
        EXPECT_FALSE(file.VirtualFileSet(&sections, "S", "k", value.c_str())) << value.size();
        EXPECT_EQ(file.VirtualFileGet(&sections, "S", "k", nullptr), nullptr) << value.size();
    }
    ASSERT_TRUE(file.VirtualFileSet(&sections, "S", "k", "short"));
    // A refused replacement must leave the earlier value in place, not an empty or shortened one.
    EXPECT_FALSE(file.VirtualFileSet(&sections, "S", "k", std::string(5000, 'x').c_str()));
    EXPECT_STREQ(file.VirtualFileGet(&sections, "S", "k", nullptr), "short");
    ASSERT_TRUE(file.VirtualFileSet(&sections, "S", "k", longest.c_str()));
    ASSERT_TRUE(file.VirtualFileDump(&sections));
    // Emptying the set between dump and load makes sure that the value read below comes from the
    // file.
    file.VirtualFileClear(&sections);
    file.VirtualFileLoad(&sections);
    const char* back = file.VirtualFileGet(&sections, "S", "k", nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), longest);
    file.VirtualFileClear(&sections);
}

namespace
{
class RegistryTest : public ConfigFileTest
{
protected:
    // The registry is one object shared by the whole program, so an open connection would reach
    // into the next test. It is closed first, while the fixture's folder is still in place.
    void TearDown() override
    {
        YRegistry::Instance()->Close();
        ConfigFileTest::TearDown();
    }
};
} // namespace

// The section passed to the read calls does not choose where they look; the one given to Connect
// does. That is why "UserParams" finds "i" under [Sorn65] but not "other" under [UserParams].
TEST_F(RegistryTest, ReadsTheConnectedSectionOnly)
{
    WriteFile(Path("reg.txt"),
              "[Sorn65]\ni = 12abc\nbad = abc\nneg = -3\nplus =  +7\nhuge = 99999999999\nf = 1.500000\n"
              "s = some text\nkImportSkinsOld = 5\n[UserParams]\nother = 1\n");
    YRegistry* reg = YRegistry::Instance();
    EXPECT_EQ(reg->ReadInt("UserParams", "i", 4), 4); // not connected
    ASSERT_TRUE(reg->Connect("reg.txt", "Sorn65"));
    struct IntCase
    {
        const char* key;
        int expected;
    };
    // Leading digits are enough, so "12abc" gives 12 and "1.500000" gives 1. Text without a
    // number, and 99999999999, which is beyond an int, give the default. "kImportSkins" does too,
    // as the registry does not accept the longer key that Get would fall back to.
    const IntCase ints[] = {{"i", 12},    {"bad", -1}, {"neg", -3},   {"plus", 7},
                            {"huge", -1}, {"f", 1},    {"other", -1}, {"kImportSkins", -1}};
    for (const IntCase& c : ints)
        EXPECT_EQ(reg->ReadInt("UserParams", c.key, -1), c.expected) << c.key;
    EXPECT_EQ(reg->ReadFloat("UserParams", "f", 0.f), 1.5f);
    EXPECT_EQ(reg->ReadFloat("UserParams", "bad", 0.25f), 0.25f);
    YString s;
    EXPECT_STREQ(reg->ReadString("x", "s", "d", s), "some text");
    // a key never reads a longer key it begins
    EXPECT_STREQ(reg->ReadString("x", "kImportSkins", "d", s), "d");
    EXPECT_TRUE(reg->Close());
    EXPECT_STREQ(reg->ReadString("x", "s", "d", s), "d");
}

TEST_F(RegistryTest, WritesReturnTheRealResult)
{
    YRegistry* reg = YRegistry::Instance();
    EXPECT_FALSE(reg->WriteInt("UserParams", "i", 1));
    // The file does not exist yet; Connect accepts that and the first write creates it.
    ASSERT_TRUE(reg->Connect("ryxplugins6.0.2registry.txt", "Sorn65"));
    EXPECT_TRUE(reg->WriteInt("UserParams", "kImportSkins", 1));
    EXPECT_TRUE(reg->WriteFloat("UserParams", "kImportSamplingRate", 30.f));
    EXPECT_TRUE(reg->WriteString("UserParams", "kImportLoadMode", "kMerge"));
    EXPECT_FALSE(reg->WriteString("UserParams", "kImportLoadMode", "two\nlines"));
    // Everything lands in the connected section, whatever section the calls name, and the refused
    // two-line value has left "kMerge" in place.
    EXPECT_EQ(ReadFile(Path("ryxplugins6.0.2registry.txt")),
              "[Sorn65]\nkImportSkins = 1\nkImportSamplingRate = 30.000000\nkImportLoadMode = kMerge\n");
    EXPECT_EQ(reg->ReadInt("x", "kImportSkins", 0), 1);
    EXPECT_EQ(reg->ReadFloat("x", "kImportSamplingRate", 0.f), 30.f);
}

TEST_F(RegistryTest, EveryWriteReadsBack)
{
    ScopedCommaLocale comma; // a host's locale never changes the numbers written or read
    YRegistry* reg = YRegistry::Instance();
    ASSERT_TRUE(reg->Connect("reg.txt", "Sorn65"));
    ASSERT_TRUE(reg->WriteFloat("", "rate", 2.5f));
    EXPECT_EQ(ReadFile(Path("reg.txt")), "[Sorn65]\nrate = 2.500000\n\n");
    EXPECT_EQ(reg->ReadFloat("", "rate", 0.f), 2.5f);
    // Six decimals would turn 1e-7 into 0.000000 and cut 0.1234567, so these values come back only
    // if more digits are written when needed. The ends of the float range, infinity and NaN must
    // survive as well.
    const float floats[] = {0.f, -0.f, 30.f, 0.1234567f, 1e-7f, -3.4028235e38f, 1.17549435e-38f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float f : floats)
    {
        ASSERT_TRUE(reg->WriteFloat("", "f", f)) << f;
        // The default 1 is not among the values, so a failed read cannot look like a success.
        const float back = reg->ReadFloat("", "f", 1.f);
        EXPECT_TRUE(back == f || (std::isnan(back) && std::isnan(f))) << f << " read " << back;
        // 0 and -0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(f)) << f;
    }
    const char* texts[] = {"/home/u/[proj]/out.ryx", "[x]", "a = b", "\"q\"", ""};
    for (const char* text : texts)
    {
        ASSERT_TRUE(reg->WriteString("", "s", text)) << text;
        YString back;
        EXPECT_STREQ(reg->ReadString("", "s", "d", back), text);
    }
    EXPECT_FALSE(reg->WriteString("", "s", "a;b"));
    EXPECT_FALSE(reg->WriteInt("", "k=1", 1));
    EXPECT_FALSE(reg->WriteInt("", " k", 1));
    YString back;
    // The last text stored was empty. It comes back as "" and not as the default, and the refused
    // "a;b" has not replaced it.
    EXPECT_STREQ(reg->ReadString("", "s", "d", back), "");
}

TEST_F(RegistryTest, PerComputerFile)
{
    char host[256];
    ASSERT_TRUE(YLib_GetComputerName(host, sizeof host));
    WriteFile(Path(std::string(host) + ".Application.txt"), "[NumericField]\nDecimal = 4\n");
    YRegistry* reg = YRegistry::Instance();
    ASSERT_TRUE(reg->Connect("@Application.txt", "NumericField"));
    EXPECT_EQ(reg->ReadInt("", "Decimal", 2), 4);
    // The registry reports the name as it was given to Connect, with "@", and not the computer's
    // file it stands for.
    EXPECT_STREQ(reg->GetFileName(), "@Application.txt");
    EXPECT_STREQ(reg->GetSection(), "NumericField");
}
