// The plug-in log file.
#include "foundation/ryxlogfile.h"
#include "foundation/ylibglobal.h"
#include "foundation/tests/tempfolderfixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace ryxsdk_600;

namespace
{
// Checks RyxLogFile by building a log in a scratch folder, adding messages with += and comparing
// the bytes that reach the disk. Most tests put the log in an inner scope, because with the last
// constructor argument true the file is written when the object is destroyed, so it can be read
// only after the scope closes. The argument before it chooses between appending and replacing.
// Dates vary from run to run, so MaskDates turns them into a fixed mark before texts are compared.
class LogFileTest : public TempFolderTest
{
};

const char* kLog = "ryxsornlog.txt";

// Unpadded decimal: no leading zero unless the number is 0.
bool IsPlainNumber(const std::string& text, size_t minDigits, size_t maxDigits)
{
    // The callers pass a minimum of at least 1, so empty text is refused here and text[0] below is
    // there to read.
    if (text.size() < minDigits || text.size() > maxDigits) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return text.size() == 1 || text[0] != '0';
}

// Replaces every well-formed "Date: d/m/yyyy h:m" line by "Date: #", and a malformed one by "Date: ?".
std::string MaskDates(const std::string& log)
{
    std::string out;
    size_t at = 0;
    for (size_t found; (found = log.find("Date: ", at)) != std::string::npos;)
    {
        size_t end = log.find('\n', found);
        std::string date = log.substr(found + 6, end - found - 6);
        size_t s1 = date.find('/'), s2 = date.find('/', s1 + 1), sp = date.find(' '), colon = date.find(':');
        // Day, month, hour and minute must be unpadded: "7/3/2024 9:5" becomes "#", while
        // "7/3/2024 9:05" becomes "?" because of the leading zero. The last check takes all that
        // follows the colon, so seconds or trailing text also give "?".
        bool ok = s1 != std::string::npos && s2 != std::string::npos && sp != std::string::npos &&
                  colon != std::string::npos && IsPlainNumber(date.substr(0, s1), 1, 2) &&
                  IsPlainNumber(date.substr(s1 + 1, s2 - s1 - 1), 1, 2) &&
                  IsPlainNumber(date.substr(s2 + 1, sp - s2 - 1), 4, 4) &&
                  IsPlainNumber(date.substr(sp + 1, colon - sp - 1), 1, 2) &&
                  IsPlainNumber(date.substr(colon + 1), 1, 2);
        out += log.substr(at, found - at) + (ok ? "Date: #" : "Date: ?");
        // Resumes at the newline, not after it, so the line break is copied with the next piece.
        at = end;
    }
    return out + log.substr(at);
}
} // namespace

TEST_F(LogFileTest, RunWithoutMessagesWritesNothing)
{
    {
        RyxLogFile log(kLog, "File Export : a.ryx", true, true);
    }
    EXPECT_FALSE(Exists(Path(kLog)));
    WriteFile(Path(kLog), "old");
    {
        RyxLogFile log(kLog, "File Export : a.ryx", false, true);
    }
    // Even in replace mode, a log without messages must leave an existing file as it was.
    EXPECT_EQ(ReadFile(Path(kLog)), "old");
}

TEST_F(LogFileTest, AppendedBlocksFollowEachOther)
{
    {
        RyxLogFile log(kLog, "File Export : a.ryx", true, true);
        log += "first";
    }
    {
        RyxLogFile log(kLog, "File import: b.ryx", true, true);
        log += "second";
        log += "";
        log += "third";
    }
    // An appended block starts with two newlines even in a new file, and an empty message still
    // takes a line of its own, a lone tab.
    EXPECT_EQ(MaskDates(ReadFile(Path(kLog))), "\n\nDate: #\nFile Export : a.ryx\n\n\tfirst\n"
                                               "\n\nDate: #\nFile import: b.ryx\n\n\tsecond\n\t\n\tthird\n");
}

TEST_F(LogFileTest, RewriteReplacesTheFile)
{
    WriteFile(Path(kLog), "an older log\n");
    {
        RyxLogFile log(kLog, "header", false, true);
        log += "line";
    }
    // In replace mode the block starts at the date, without the two newlines that appending puts
    // first.
    EXPECT_EQ(MaskDates(ReadFile(Path(kLog))), "Date: #\nheader\n\n\tline\n");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(LogFileTest, WrittenOnlyWhenAsked)
{
    RyxLogFile log(kLog, "header", true, false);
    log += "line";
    EXPECT_FALSE(Exists(Path(kLog)));
    log.OutputLog();
    EXPECT_TRUE(Exists(Path(kLog)));
}

TEST_F(LogFileTest, PathIsTheMasterDirectoryFollowedByTheName)
{
    YLib_SetMasterDirectory("/a/b/");
    EXPECT_STREQ(RyxLogFile(kLog, "", true, false).GetPath(), "/a/b/ryxsornlog.txt");
    YLib_SetMasterDirectory("/a/b");
    // The name is joined to the master directory as it stands, with no separator added.
    EXPECT_STREQ(RyxLogFile(kLog, "", true, false).GetPath(), "/a/bryxsornlog.txt");
    // a master directory without its "/" puts the log beside the folder, as the caller asked
    YLib_SetMasterDirectory(m_dir.c_str());
    {
        RyxLogFile log(kLog, "h", true, true);
        log += "x";
    }
    EXPECT_TRUE(Exists(m_dir + kLog));
    // This log lies beside m_dir, not inside it, so it is removed by name.
    std::remove((m_dir + kLog).c_str());
}

TEST_F(LogFileTest, UnopenableFileIsSkipped)
{
    YLib_SetMasterDirectory((m_dir + "/missing/").c_str());
    for (bool append : {true, false})
    {
        RyxLogFile log(kLog, "h", append, true);
        log += "x";
    }
    // The missing folder must not be created for the log's sake.
    EXPECT_FALSE(Exists(Path("missing")));
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(LogFileTest, AGivenFolderTakesThePlaceOfTheMasterDirectory)
{
    YLib_SetMasterDirectory("/a/b/");
    // Unlike the master directory, a given folder gets a "/" when it lacks one, and no second one
    // when it has it.
    EXPECT_STREQ(RyxLogFile("/c/d", kLog, "", true, false).GetPath(), "/c/d/ryxsornlog.txt");
    EXPECT_STREQ(RyxLogFile("/c/d/", kLog, "", true, false).GetPath(), "/c/d/ryxsornlog.txt");
    {
        RyxLogFile log(m_dir.c_str(), kLog, "h", true, true);
        log += "x";
    }
    EXPECT_EQ(MaskDates(ReadFile(Path(kLog))), "\n\nDate: #\nh\n\n\tx\n");
}

TEST_F(LogFileTest, AppendingDoesNotFollowALinkInTheLogsPlace)
{
    WriteFile(Path("elsewhere.txt"), "keep");
    std::filesystem::create_symlink(Path("elsewhere.txt"), Path(kLog));
    {
        RyxLogFile log(kLog, "h", true, true);
        log += "x";
    }
    EXPECT_EQ(ReadFile(Path("elsewhere.txt")), "keep");
}

// An appended block goes at the end of the log as it is, whatever its size (the log is not read and
// written again), and logs written at once by several processes keep every block whole.
TEST_F(LogFileTest, AppendingWritesTheBlockInPlaceAndTakesTurns)
{
    const std::string old = std::string(8 << 20, 'o') + "\n";
    WriteFile(Path(kLog), old);
    struct stat before = {};
    ASSERT_EQ(stat(Path(kLog).c_str(), &before), 0);
    {
        RyxLogFile log(kLog, "File Export : big.ryx", true, true);
        log += "one warning";
    }
    struct stat after = {};
    ASSERT_EQ(stat(Path(kLog).c_str(), &after), 0);
    // A log rebuilt as a new file and renamed into place would normally show another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "appended in place";
    const std::string text = ReadFile(Path(kLog));
    EXPECT_EQ(text.compare(0, old.size(), old), 0);
    EXPECT_EQ(MaskDates(text.substr(old.size())), "\n\nDate: #\nFile Export : big.ryx\n\n\tone warning\n");

    // Starts the writers without a file, so that the size check at the end counts their blocks
    // alone.
    std::remove(Path(kLog).c_str());
    constexpr int kWriters = 4, kBlocks = 50;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w)
        if (const pid_t child = fork(); child == 0)
        {
            for (int b = 0; b < kBlocks; ++b)
            {
                // Writing at destruction is off, so the child calls OutputLog itself and can
                // report its result through the exit status.
                RyxLogFile log(kLog, ("File Export : w" + std::to_string(w) + "b" + std::to_string(b)).c_str(), true, false);
                log += std::string(3000, char('a' + w)).c_str();
                if (!log.OutputLog()) _exit(1);
            }
            // _exit ends the child without running the test framework's remaining code or flushing
            // stdio buffers copied from the parent.
            _exit(0);
        }
        else
            writers.push_back(child);
    // All writers must have ended before the log is read.
    for (const pid_t child : writers)
    {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string all = MaskDates(ReadFile(Path(kLog)));
    for (int w = 0; w < kWriters; ++w)
        for (int b = 0; b < kBlocks; ++b)
        {
            const std::string block = "\n\nDate: #\nFile Export : w" + std::to_string(w) + "b" + std::to_string(b) +
                                      "\n\n\t" + std::string(3000, char('a' + w)) + "\n";
            EXPECT_NE(all.find(block), std::string::npos) << w << " " << b;
        }
    // Finding each block does not rule out stray or repeated bytes, but the exact size does. The
    // sample header has a one-digit block number; blocks 10 to 49 need one more character, which
    // adds 4 * 40 = 160 bytes to the 200 blocks.
    EXPECT_EQ(all.size(), size_t(kWriters * kBlocks) * (std::string("\n\nDate: #\nFile Export : w0b0\n\n\t\n").size() + 3000) +
                              size_t(kWriters * (kBlocks - 10)));
}
