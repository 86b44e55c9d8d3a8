// The text file reader: lines, comments, tokens, numbers, messages, printing.
#include "mocap/yryxfileadaptiveoptics.h"
#include "mocap/ytextfile.h"
#include "mocap/tests/yryxmocaptest.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace textfiletest
{
using namespace ryxmocaptest;

// Blank, tab and line ends as delimiters, '#' as comment mark, exact-case infinity words.
class TextFile : public YTextFile
{
public:
    // Both flags default to true, so a test names one only to turn it off: the first makes the
    // infinity words match in exact case, the second lets messages reach the callbacks.
    explicit TextFile(bool exactCase = true, bool messages = true)
        : YTextFile("TXT", " \t\r\n", "#", exactCase, messages)
    {
    }
};

class YTextFileTest : public MocapTest
{
protected:
    // Opens a file holding the text for reading.
    void OpenText(YTextFile& file, const std::string& text)
    {
        // Open returns 0 on success. A failing ASSERT leaves this helper only, so the calling test
        // runs on with a file that did not open.
        ASSERT_EQ(file.Open(Put("text.txt", text).c_str(), "r"), 0);
    }
};

// The callback receives the text and no user pointer, so the messages are gathered in a global. A
// test that uses it clears it first, because it outlives the fixture.
std::vector<std::string> gTextMessages;
void TextCollect(const char* message)
{
    gTextMessages.push_back(message);
}

TEST_F(YTextFileTest, LinesComeWholeWithoutBlankOrCommentLines)
{
    // Long enough to pass the 20000 mark tested below, so the two cases built from it also show
    // that the buffer grew to hold one whole line.
    const std::string longLine(25000, 'x');
    struct Case
    {
        std::string text;
        std::vector<std::string> lines; // as NextLine delivers them, from the cursor
        // These count the lines of the file, skipped ones included: "one\n\n\ntwo" delivers two
        // lines, numbered 1 and 4.
        std::vector<int> lineNumbers;
    } cases[] = {
        {"a\n" + longLine, {"a", longLine}, {1, 2}},
        {longLine + "\nb\n", {longLine, "b"}, {1, 2}},
        {"\n  \t\n# note\n   #word\nword #x\r\n", {"word #x\r"}, {5}},
        {"\n \t \r\n#\n", {}, {}},
        {"", {}, {}},
        {"one\n\n\ntwo", {"one", "two"}, {1, 4}},
        // A NUL byte ends the line there.
        {std::string("ab\0cd\nef\n", 9), {"ab", "ef"}, {1, 2}},
        // A carriage return alone ends a line too, and stays in it as a delimiter.
        {"one\rtwo\r\rthree\r\nfour\r", {"one\r", "two\r", "three\r", "four\r"}, {1, 2, 4, 5}},
    };
    for (const Case& c : cases)
    {
        TextFile file;
        OpenText(file, c.text);
        std::vector<std::string> lines;
        std::vector<int> numbers;
        // Open already stands on the first line that counts, so the loop reads the cursor before
        // it calls NextLine. A text with nothing to deliver is at its end at once and must not
        // enter the loop.
        if (!file.IsAtEnd()) do
            {
                lines.push_back(file.GetCursor());
                numbers.push_back(file.GetLineNumber());
            } while (file.NextLine());
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 40);
        EXPECT_EQ(numbers, c.lineNumbers) << c.text.substr(0, 40);
        EXPECT_TRUE(file.IsAtEnd());
        YString word;
        // At the end of the file a word request fails instead of handing out the last line again.
        EXPECT_FALSE(file.GetString(word));
        if (c.text.size() > 20000)
        {
            EXPECT_GT(file.GetBufferSize(), 25000u);
        }
        // The buffer never outgrows the whole file by more than its terminator.
        EXPECT_LE(file.GetBufferSize(), std::max<size_t>(YTextFile::kBufferStep, c.text.size() + 2));
    }
}

TEST_F(YTextFileTest, FirstLineRewindsWithoutResettingTheLineNumber)
{
    TextFile file;
    OpenText(file, "first\nsecond\n");
    ASSERT_TRUE(file.NextLine());
    EXPECT_STREQ(file.GetCursor(), "second");
    ASSERT_TRUE(file.FirstLine());
    EXPECT_STREQ(file.GetCursor(), "first");
    // The number counts lines read since Open, not the place in the file: "first", "second" and
    // "first" again make 3.
    EXPECT_EQ(file.GetLineNumber(), 3);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetLineNumber(), 0);
    // Close answers 0 when it closed a file and 1 when none was open. The line number was already
    // back at 0 after the first call.
    EXPECT_EQ(file.Close(), 1);
}

TEST_F(YTextFileTest, OpeningAgainClosesTheFileFirst)
{
    auto openFiles = []
    {
        size_t n = 0;
        // Walking the folder holds a descriptor of its own, which is counted too. Each call counts
        // it alike, so it cancels out when two results are compared.
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
             it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    };
    const size_t before = openFiles();
    {
        TextFile file;
        OpenText(file, "first\n");
        ASSERT_EQ(file.Open(Put("second.txt", "second\n").c_str(), "r"), 0);
        EXPECT_STREQ(file.GetCursor(), "second");
        // One descriptor more than before, not two: the second Open must have released the first
        // file although nobody called Close.
        EXPECT_EQ(openFiles(), before + 1);
    }
    // The destructor closes the file that was still open when the block ended.
    EXPECT_EQ(openFiles(), before);
}

TEST_F(YTextFileTest, OpensOnlyRegularFilesForReading)
{
    const std::string fifo = Path("fifo");
    // Nothing ever writes to this pipe. An ordinary blocking open for reading would wait for a
    // writer, so a reader that opens before it looks at the kind of file would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TextFile file;
    EXPECT_EQ(file.Open(m_dir.c_str(), "r"), 1);
    EXPECT_EQ(file.Open(fifo.c_str(), "r"), 1);
    EXPECT_EQ(file.Open(Path("missing").c_str(), "r"), 1);
    // The file exists and is a regular one, so it is the mode "r+" that is refused.
    EXPECT_EQ(file.Open(Put("a.txt", "x").c_str(), "r+"), 1);
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(YTextFileTest, GetStringStopsAtTheLengthOrAStringDelimiter)
{
    TextFile file;
    OpenText(file, "abcdef ghi,jk\n" + std::string(2000, 'w') + "\n");
    char buffer[8];
    // The limit of 3 cuts "abcdef", and the rest stays at the cursor as the next word. The limit
    // does not count the terminator, so the calls with 7 fill at most the 8 bytes of the buffer.
    ASSERT_TRUE(file.GetString(buffer, 3));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_STREQ(file.GetCursor(), "def ghi,jk");
    ASSERT_TRUE(file.GetString(buffer, 7));
    EXPECT_STREQ(buffer, "def");
    // SetStringDel returns the set it replaces, which is what lets the caller put it back below.
    const char* previous = file.SetStringDel(",");
    EXPECT_STREQ(previous, " \t\r\n");
    ASSERT_TRUE(file.GetString(buffer, 7));
    EXPECT_STREQ(buffer, "ghi");
    // The delimiter that ended the word is not consumed. Once the blanks are the delimiters again,
    // the comma is simply the first character of the next word.
    EXPECT_STREQ(file.GetCursor(), ",jk");
    file.SetStringDel(previous);
    YString word;
    ASSERT_TRUE(file.GetString(word));
    EXPECT_STREQ(word, ",jk");
    // Words do not run over into the next line: GetString fails at the end of this one until
    // NextLine is called.
    EXPECT_FALSE(file.GetString(word));
    ASSERT_TRUE(file.NextLine());
    // a word of any length is read whole: its end read as the next word would lose a name's end
    ASSERT_TRUE(file.GetString(word));
    EXPECT_EQ(word.GetLen(), 2000u);
    EXPECT_FALSE(file.GetString(word));
}

TEST_F(YTextFileTest, TokenTablesMatchPrefixesInTheirOrder)
{
    struct Case
    {
        std::vector<const char*> tokens;
        const char* line;
        // The position of the first entry that is a prefix of the line, or -1. With "Frame" ahead
        // of "Frames" the shorter one wins and leaves "s: 2" behind, so a longer name has to stand
        // first in its table.
        int index;
        const char* cursorAfter;
    } cases[] = {
        {{"Frames", "Frame"}, "Frame next", 1, "next"},
        {{"Frame", "Frames"}, "Frames: 2", 0, "s: 2"},
        {{"frame"}, "FRAME\t1", 0, "1"},
        {{"Frames"}, "Frame 1", -1, "Frame 1"},
    };
    for (const Case& c : cases)
    {
        TextFile file;
        OpenText(file, std::string(c.line) + "\n");
        std::vector<YToken> table;
        // The count starts at 7 so that the check for 0 and 1 below fails unless InitTokens really
        // resets it.
        for (const char* token : c.tokens)
            table.push_back({token, 7});
        // An entry with an empty name ends the table, since no length is passed along.
        table.push_back({"", 0});
        YTextFile::InitTokens(table.data());
        // Check only looks, so the cursor stays. Handle finds the same entry and moves past the
        // token and the delimiters behind it. Both calls together raise the entry's count by one.
        EXPECT_EQ(file.Check(table.data()), c.index) << c.line;
        EXPECT_STREQ(file.GetCursor(), c.line);
        EXPECT_EQ(file.Handle(table.data()), c.index) << c.line;
        EXPECT_STREQ(file.GetCursor(), c.cursorAfter) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(table[i].mCount, int(i) == c.index ? 1 : 0);
    }
    // CmpTok ignores case and returns what follows the token, or null when the text does not begin
    // with the whole token.
    EXPECT_STREQ(YTextFile::CmpTok("Frames", "frame"), "s");
    EXPECT_EQ(YTextFile::CmpTok("Fram", "frame"), nullptr);
    // The set is lowered, the character is not.
    EXPECT_TRUE(YTextFile::Find("AB", 'a'));
    EXPECT_FALSE(YTextFile::Find("AB", 'A'));
}

TEST_F(YTextFileTest, NumbersAndTheInfinityWords)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* line;
        bool exactCase;
        // The scale tells which way an infinity was read. With -1, "inf" alone on the line stays
        // positive as a word, while "inf 2" goes through the number conversion and turns negative.
        double scale;
        bool ok;
        double value;
        const char* cursorAfter;
    } cases[] = {
        {"2.5 x", true, 2.0, true, 5.0, "x"},
        {"-inf", true, 1.0, true, -inf, ""},
        {"-inf 5", true, 1.0, true, -inf, "5"},
        // The words are not scaled; the number conversion's infinity is.
        {"inf", true, -1.0, true, inf, ""},
        {"inf 2", true, -1.0, true, -inf, "2"},
        {"INF", true, -1.0, true, -inf, ""},
        {"INF", false, -1.0, true, inf, ""},
        {"+1e3", true, 1.0, true, 1000.0, ""},
        {"0x1p4", true, 1.0, true, 16.0, ""},
        {"1e999", true, 1.0, true, inf, ""},
        {"-1e-999", true, 1.0, true, -0.0, ""},
        {"1.5e", true, 1.0, true, 1.5, "e"},
        {"x1", true, 1.0, false, 0.0, "x1"},
        {"+-1", true, 1.0, false, 0.0, "+-1"},
    };
    for (const Case& c : cases)
    {
        TextFile file(c.exactCase);
        OpenText(file, std::string(c.line) + "\n");
        double value = 0.0;
        EXPECT_EQ(file.GetDouble(value, c.scale), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.line;
        }
        // The cursor moves past the number and the delimiters after it. After a failure it still
        // stands on the text that was not a number.
        EXPECT_STREQ(file.GetCursor(), c.cursorAfter) << c.line;
    }
    TextFile file;
    OpenText(file, " 42x 99999999999 -7\n");
    int number = 0;
    ASSERT_TRUE(file.GetInteger(number));
    EXPECT_EQ(number, 42);
    // The 42 ended at the "x" without needing a delimiter. The "x" now blocks the next number, and
    // the failed call does not step over it.
    EXPECT_FALSE(file.GetInteger(number));
    EXPECT_STREQ(file.GetCursor(), "x 99999999999 -7");
}

TEST_F(YTextFileTest, PairsAndVectorsScaleEachNumberOnce)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* line;
        bool ok;
        double first, second;
    } cases[] = {
        {"1 2", true, 10.0, 20.0},     {"inf 5", true, inf, 50.0}, {"-inf -INF", true, -inf, -inf},
        {"Inf\t-3", true, inf, -30.0}, {"1 x", false, 0.0, 0.0},   {"1", false, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        TextFile file;
        OpenText(file, std::string(c.line) + "\n");
        // Preset to a value no case expects, so a pair that fails halfway shows whether it wrote
        // anything.
        double pair[2] = {-1.0, -1.0};
        EXPECT_EQ(file.GetPair(pair, 10.0), c.ok) << c.line;
        // "1 x" reads a good first number and still must leave both at -1: a pair is stored whole
        // or not at all.
        EXPECT_EQ(pair[0], c.ok ? c.first : -1.0) << c.line;
        EXPECT_EQ(pair[1], c.ok ? c.second : -1.0) << c.line;
        if (!c.ok)
        {
            EXPECT_STREQ(file.GetCursor(), c.line);
        }
    }
    TextFile file;
    OpenText(file, "1 2 3 end\n1 2\n");
    double vector[3] = {0.0, 0.0, 0.0};
    ASSERT_TRUE(file.GetVector(vector, 2.0));
    EXPECT_EQ(vector[0], 2.0);
    EXPECT_EQ(vector[2], 6.0);
    EXPECT_STREQ(file.GetCursor(), "end");
    ASSERT_TRUE(file.NextLine());
    // Two numbers do not make a vector. The cursor goes back in front of the first, so the caller
    // can read the line in another way.
    EXPECT_FALSE(file.GetVector(vector, 1.0));
    EXPECT_STREQ(file.GetCursor(), "1 2");
}

TEST_F(YTextFileTest, NumberTextIsThatOfTheCFormats)
{
    // Both zeros, sums that are not exact, a value with 301 digits before the point and the
    // smallest denormal: the places where a formatter of its own could differ from printf.
    const double values[] = {0.0,         -0.0,       1.0,       29.97, 60.0,  1e-5,
                             123456789.0, -2894.1709, 0.1 + 0.2, 1e300, 5e-324};
    for (const double value : values)
    {
        char ours[YTextFile::kNumberTextSize];
        // The longest text is 1e300 with five decimals: 301 digits, the point, 5 digits and the
        // terminator make 308.
        char theirs[512];
        const struct
        {
            const char* format;
            char kind;
            int precision;
        } forms[] = {{"%g", 'g', 6}, {"%.2f", 'f', 2}, {"%.3f", 'f', 3}, {"%.5f", 'f', 5}};
        for (const auto& form : forms)
        {
            std::snprintf(theirs, sizeof theirs, form.format, value);
            EXPECT_STREQ(YTextFile::PrintNumber(ours, value, form.kind, form.precision), theirs)
                << form.format << " " << value;
        }
        double back = 0.0;
        char shortest[64];
        // Seventeen significant digits identify a double, so scanning them must return exactly the
        // same value, not a near one.
        std::snprintf(shortest, sizeof shortest, "%.17g", value);
        ASSERT_NE(YTextFile::ScanDouble(shortest, back), nullptr);
        EXPECT_EQ(back, value) << shortest;
    }
}

TEST_F(YTextFileTest, MessagesNameTheFormatAndTheLine)
{
    gTextMessages.clear();
    TextFile file;
    OpenText(file, "\nfirst\n");
    // With no callback set the call still returns 1 and leaves no message, as the count of three
    // below confirms.
    EXPECT_EQ(file.Error("no callback %d", 1), 1);
    file.SetErrorCallback(TextCollect);
    file.SetWarningCallback(TextCollect);
    file.SetDebugCallback(TextCollect);
    EXPECT_EQ(file.Error("bad %s", "value"), 1);
    EXPECT_EQ(file.Warning("odd"), 0);
    // A text of 3000 characters must arrive uncut, so no fixed message buffer may shorten it.
    EXPECT_EQ(file.Debug("%s", std::string(3000, 'z').c_str()), 0);
    ASSERT_EQ(gTextMessages.size(), 3u);
    EXPECT_EQ(gTextMessages[0], "TXT read error (line 2): bad value");
    EXPECT_EQ(gTextMessages[1], "TXT read warning (line 2): odd");
    EXPECT_EQ(gTextMessages[2], "TXT read debug (line 2): " + std::string(3000, 'z'));

    TextFile silent(true, false);
    silent.SetErrorCallback(TextCollect);
    // Switching messages off silences the callback only. The return value stays 1, because callers
    // pass it on as their result.
    EXPECT_EQ(silent.Error("never"), 1);
    EXPECT_EQ(gTextMessages.size(), 3u);
}

TEST_F(YTextFileTest, PrintWritesIndentedTextThatReplacesTheFileOnClose)
{
    const std::string path = Put("out.txt", "old\n");
    TextFile file;
    EXPECT_EQ(file.Print(0, "closed"), -1);
    ASSERT_EQ(file.Open(path.c_str(), "w"), 0);
    EXPECT_TRUE(file.IsAtEnd());
    // The result counts the formatted text without its indent: "key 7\n" is 6, although two levels
    // put four blanks in front of it in the file.
    EXPECT_EQ(file.Print(2, "%s %d\n", "key", 7), 6);
    EXPECT_EQ(file.Print(0, "%s\n", std::string(5000, 'q').c_str()), 5001);
    // Nothing shows under the final name before Close, so a reader sees either the whole old file
    // or the whole new one.
    EXPECT_EQ(ReadFile(path), "old\n");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFile(path), "    key 7\n" + std::string(5000, 'q') + "\n");

    // A file destroyed before it is closed was not finished: the old one stays, alone in its folder.
    {
        TextFile unfinished;
        ASSERT_EQ(unfinished.Open(path.c_str(), "w"), 0);
        unfinished.Print(0, "half");
    }
    EXPECT_EQ(ReadFile(path), "    key 7\n" + std::string(5000, 'q') + "\n");
    // A single entry in the folder means that the abandoned output left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(YTextFileTest, MarkerFileInterfaceAnswersItsOwnIds)
{
    auto* file = new YRyxFileAdaptiveOptics;
    IYRyxFileMotionBase* marker = file;
    EXPECT_EQ(marker->IQuery(7, 0), nullptr);
    // Id 0 and the interface's own id both give the object itself, while an id it does not know,
    // such as 7, gives null.
    EXPECT_EQ(marker->IQuery(0, 0), static_cast<void*>(marker));
    EXPECT_EQ(marker->IQuery(IID_IYRyxFileMotionBase, 0), static_cast<void*>(marker));
    EXPECT_EQ(marker->Close(), 1);
    marker->Destroy(0);
}

} // namespace textfiletest
