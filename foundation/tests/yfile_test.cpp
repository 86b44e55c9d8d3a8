/*
 * Tests byte swapping and two file classes with a similar interface: YFile on real files in a
 * temporary folder, and YMemoryFile on a block of memory the caller supplies. They differ in
 * places a caller can trip over. A short typed read changes part of the destination in YFile but
 * nothing in YMemoryFile, a positive offset from the end moves backwards only in YMemoryFile, and
 * at the end ReadString gives null in YFile but an empty string in YMemoryFile. The tests also fix
 * what both do when closed or given null.
 */
#include "foundation/yfile-clib.h"
#include "foundation/ymemoryfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{

// Gives each test a new folder. A file made in it should get its name from Path, because TearDown
// deletes just the names recorded there and rmdir fails on a folder that is not empty.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/yfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Names whose file is already gone, such as a renamed one, just make std::remove fail,
        // which is ignored here.
        for (const std::string& name : m_made)
            std::remove(name.c_str());
        rmdir(m_dir.c_str());
    }
    // Records the name for TearDown and creates nothing.
    std::string Path(const char* name)
    {
        m_made.push_back(m_dir + "/" + name);
        return m_made.back();
    }
    static void Put(const std::string& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before Put returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Gives an empty string for a missing file as well as for an empty one.
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static long long SizeOf(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }

    std::string m_dir;
    std::vector<std::string> m_made;
};

} // namespace

TEST(Swab, ReversesBytes)
{
    EXPECT_EQ(ySwab<short>(0x0102), 0x0201);
    EXPECT_EQ(ySwab<unsigned short>(0xFF00), 0x00FF);
    EXPECT_EQ(ySwab<int>(0x01020304), 0x04030201);
    EXPECT_EQ(ySwab<unsigned int>(0xAABBCCDDu), 0xDDCCBBAAu);
    EXPECT_EQ(ySwab<long long>(0x0102030405060708LL), 0x0807060504030201LL);
    EXPECT_EQ(ySwab(ySwab(-12345.678)), -12345.678);

    // 1.0 lies in memory as 00 .. F0 3F on this little-endian host; reversed it reads 3F F0 00 ..
    const double one = ySwab(1.0);
    const unsigned char expected[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    unsigned char bytes[8];
    std::memcpy(bytes, &one, 8);
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);

    const float f = ySwab(1.0f); // 3F800000 reversed
    uint32_t fbits;
    // Compares bits, not values: reversed, 1.0f has a zero exponent field and is a tiny subnormal
    // number.
    std::memcpy(&fbits, &f, 4);
    EXPECT_EQ(fbits, 0x0000803Fu);
}

TEST_F(FileTest, OpenModes)
{
    const std::string path = Path("modes.bin");
    Put(path, "old contents");
    {
        // Read-write truncates, and what is written reads back.
        YFile f;
        ASSERT_TRUE(f.Open(path.c_str(), yFileReadWrite, false));
        EXPECT_EQ(f.Write("abc", 3), 3u);
        // A C stream open for update needs a reposition between writing and reading.
        f.SetPosition(0);
        char buf[8] = {};
        EXPECT_EQ(f.Read(buf, 8), 3u);
        EXPECT_STREQ(buf, "abc");
        EXPECT_TRUE(f.EndOfFile());
    }
    {
        YFile f;
        ASSERT_TRUE(f.Open(path.c_str(), yFileAppend, false));
        // Append mode writes at the end whatever the position, so "de" lands after "abc" despite
        // this seek.
        f.Seek(ySeekStart, 0);
        f.Write("de", 2);
    }
    EXPECT_EQ(Get(path), "abcde");
    {
        YFile f;
        // Write mode empties the file first: "abcde" becomes "x", not "xbcde".
        ASSERT_TRUE(f.Open(path.c_str(), yFileWrite, true));
        f.Write("x", 1);
    }
    EXPECT_EQ(Get(path), "x");

    YFile f;
    const std::string missing = m_dir + "/missing.bin";
    EXPECT_FALSE(f.Open(missing.c_str(), yFileRead, false));
    EXPECT_FALSE(f.IsOpened());
    // The name is kept even when the open fails, so a caller can still report it.
    EXPECT_STREQ(f.GetFullFileName().ToChars(), missing.c_str());
    EXPECT_FALSE(f.Open(path.c_str(), static_cast<yFileMode>(4), false));
    EXPECT_FALSE(f.Open(nullptr, "rb"));
    EXPECT_FALSE(f.Open(path.c_str(), nullptr));

    ASSERT_TRUE(f.Open(path.c_str(), "rb"));
    ASSERT_TRUE(f.Open(path.c_str(), "rb")); // a second open replaces the first stream
    EXPECT_STREQ(f.GetFullFileName().ToChars(), path.c_str());
    f.Close();
    EXPECT_STREQ(f.GetFullFileName().ToChars(), path.c_str()); // kept after close
}

TEST_F(FileTest, TypedReadsAndShortReads)
{
    const std::string path = Path("typed.bin");
    // Nine bytes, read below as 2 + 2 + 4 + 1, so the last typed read ends exactly at the end of
    // the file.
    Put(path, std::string("\x01\x02\x01\x02\x03\x04\x05\x06\x07", 9));
    YFile f;
    ASSERT_TRUE(f.Open(path.c_str(), yFileRead, false));
    // This host is little-endian: the bytes 01 02 read as 0x0201, swapped as 0x0102.
    short s = 0;
    EXPECT_EQ(f.ReadInt16(&s, true), 0x0102);
    EXPECT_EQ(s, 0x0102);
    unsigned short us = 0;
    EXPECT_EQ(f.ReadUInt16(&us, false), 0x0201);
    int i = 0;
    EXPECT_EQ(f.ReadInt32(&i, true), 0x03040506);
    unsigned char c = 0;
    EXPECT_EQ(f.ReadUChar(&c), 7);
    // Reading the last byte does not yet show the end; only a read that asks for more does.
    EXPECT_FALSE(f.EndOfFile());

    // Nothing left: the destination keeps its bytes and the end of the file shows.
    unsigned int u = 0x11223344u;
    EXPECT_EQ(f.ReadUInt32(&u, false), 0x11223344u);
    EXPECT_TRUE(f.EndOfFile());
    EXPECT_EQ(f.GetError(), 0);
    f.ClearError();
    EXPECT_FALSE(f.EndOfFile());

    // A short read replaces only the bytes that arrived.
    f.SetPosition(7);
    int partial = 0x11111111;
    f.ReadInt32(&partial, false);
    EXPECT_EQ(partial, 0x11110706);
    EXPECT_TRUE(f.EndOfFile());
    EXPECT_EQ(f.ReadInt32(nullptr, false), 0);
}

TEST_F(FileTest, LinesSeeksAndPositions)
{
    const std::string path = Path("lines.txt");
    Put(path, "first\nsecond line\nend");
    YFile f;
    ASSERT_TRUE(f.Open(path.c_str(), yFileRead, true));
    char buf[8];
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "first\n");
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "second "); // size - 1 characters
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "line\n");
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "end");
    EXPECT_EQ(f.ReadString(buf, sizeof(buf)), nullptr);
    EXPECT_EQ(f.ReadString(buf, 0), nullptr);

    // The file has 6 + 12 + 3 = 21 bytes, so -3 from the end is 18, and 13 back from there is 5.
    f.Seek(ySeekEnd, -3);
    EXPECT_EQ(f.GetPosition(), 18);
    f.Seek(ySeekCurrent, -13);
    EXPECT_EQ(f.GetPosition(), 5);
    f.Seek(static_cast<ySeekPos>(9), 2); // an unknown origin counts as the start
    EXPECT_EQ(f.GetPosition(), 2);
    char ch = 0;
    EXPECT_EQ(f.ReadChar(&ch), 'r');
}

TEST_F(FileTest, FormatWritesLongTextInFull)
{
    const std::string path = Path("format.txt");
    const std::string longText(40000, 'q');
    {
        YFile f;
        ASSERT_TRUE(f.Open(path.c_str(), yFileWrite, false));
        f.Format("%d-%s|", 42, "x");
        // Long enough to overrun a fixed formatting buffer of a few kilobytes; the text must come
        // out uncut.
        f.Format("%s", longText.c_str());
        const char* percent = "100%d"; // outside text only ever goes in as an argument
        f.Format("%s", percent);
    }
    EXPECT_EQ(Get(path), "42-x|" + longText + "100%d");
}

TEST_F(FileTest, TruncateCutsBufferedOutputToo)
{
    const std::string path = Path("trunc.bin");
    YFile f;
    ASSERT_TRUE(f.Open(path.c_str(), yFileWrite, false));
    f.Write(std::string(100, 'z').data(), 100); // still in the stream's buffer
    // The 100 buffered bytes must be flushed before the cut, or closing would write them
    // afterwards and the file would grow past 10 again.
    EXPECT_EQ(f.Truncate(10), 0);
    f.Close();
    EXPECT_EQ(SizeOf(path), 10);
    EXPECT_EQ(f.Truncate(5), -1);
}

TEST_F(FileTest, ClosedFileDoesNothing)
{
    YFile f;
    char buf[4] = {'k', 'k', 'k', 0};
    int value = 9;
    EXPECT_FALSE(f.IsOpened());
    EXPECT_EQ(f.Read(buf, 3), 0u);
    EXPECT_EQ(f.ReadString(buf, 4), nullptr);
    // A closed file gives 0 here and leaves the 9 alone, whereas an open one at its end returns
    // what the destination holds.
    EXPECT_EQ(f.ReadInt32(&value, true), 0);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(f.ReadChar(buf), 0);
    EXPECT_EQ(f.Write("a", 1), 0u);
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(f.GetError(), 0);
    EXPECT_FALSE(f.EndOfFile());
    EXPECT_EQ(f.Truncate(0), -1);
    f.Seek(ySeekEnd, 0);
    f.SetPosition(3);
    f.Format("%s", "nothing");
    f.ClearError();
    f.Close();
    EXPECT_STREQ(buf, "kkk");
    EXPECT_STREQ(f.GetFullFileName().ToChars(), "");
}

TEST_F(FileTest, RemoveAndRename)
{
    const std::string from = Path("from.bin");
    const std::string to = Path("to.bin");
    Put(from, "data");
    EXPECT_EQ(YFile::Rename(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(Get(to), "data");
    // The source name no longer exists after the first rename, so the second reports failure with
    // a nonzero result.
    EXPECT_NE(YFile::Rename(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(YFile::Remove(to.c_str()), 0);
    EXPECT_NE(YFile::Remove(to.c_str()), 0);
}

TEST(MemoryFile, TypedReadsAreAllOrNothing)
{
    unsigned char block[6] = {1, 2, 3, 4, 5, 6};
    YMemoryFile f;
    ASSERT_TRUE(f.Open(block, sizeof(block)));
    int value = 0;
    EXPECT_EQ(f.ReadInt32(&value, false), 0x04030201);
    value = 77;
    // Two bytes are left and an int needs four, so the result is 0, and neither the destination
    // nor the position changes. The plain Read below does take those two.
    EXPECT_EQ(f.ReadInt32(&value, false), 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(f.GetPosition(), 4);
    unsigned char rest[10];
    EXPECT_EQ(f.Read(rest, 10), 2u);
    EXPECT_EQ(rest[1], 6);
    EXPECT_TRUE(f.EndOfFile());
    char c = 'x';
    EXPECT_EQ(f.ReadChar(&c), 0);
    EXPECT_EQ(c, 'x');

    unsigned char pair[2] = {1, 2};
    ASSERT_TRUE(f.Open(pair, 2)); // replaces the open block
    short s = 0;
    EXPECT_EQ(f.ReadInt16(&s, true), 0x0102);
    EXPECT_EQ(s, 0x0102);
    f.SetPosition(0);
    unsigned short us = 0;
    EXPECT_EQ(f.ReadUInt16(&us, false), 0x0201);
    f.SetPosition(1);
    unsigned char uc = 0;
    EXPECT_EQ(f.ReadUChar(&uc), 2);
    EXPECT_EQ(f.ReadInt16(nullptr, false), 0);
    EXPECT_EQ(f.Read(nullptr, 1), 0u);
}

TEST(MemoryFile, SeeksAreClamped)
{
    unsigned char block[10] = {};
    struct Case
    {
        long start;
        ySeekPos origin;
        long offset;
        long expected;
    };
    // Offsets from the end are subtracted: 10 - 2 = 8, while 10 - (-4) = 14 is cut to 10. An
    // unknown origin goes to 0 and ignores the offset. The LONG_MIN and LONG_MAX rows need
    // clamping that does not overflow on the way.
    const Case cases[] = {
        {5, ySeekEnd, 2, 8},           {5, ySeekStart, 20, 10},        {5, ySeekCurrent, -50, 0},
        {5, ySeekCurrent, 3, 8},       {5, ySeekEnd, -4, 10},          {5, static_cast<ySeekPos>(7), 3, 0},
        {5, ySeekStart, LONG_MAX, 10}, {5, ySeekCurrent, LONG_MIN, 0}, {5, ySeekEnd, LONG_MIN, 10},
        {5, ySeekEnd, LONG_MAX, 0},
    };
    for (const Case& c : cases)
    {
        YMemoryFile f;
        f.Open(block, sizeof(block));
        f.SetPosition(c.start);
        f.Seek(c.origin, c.offset);
        EXPECT_EQ(f.GetPosition(), c.expected) << "origin " << c.origin << " offset " << c.offset;
    }

    YMemoryFile f;
    f.Open(block, sizeof(block));
    f.SetPosition(4);
    // Unlike Seek, SetPosition ignores a value out of range instead of clamping it; 10, just past
    // the last byte, is still allowed.
    f.SetPosition(11);
    EXPECT_EQ(f.GetPosition(), 4);
    f.SetPosition(-1); // ignored: never a position before the block
    EXPECT_EQ(f.GetPosition(), 4);
    f.SetPosition(10);
    EXPECT_EQ(f.GetPosition(), 10);
}

TEST(MemoryFile, WritesStopAtTheEndOfTheBlock)
{
    unsigned char block[10] = {};
    YMemoryFile f;
    f.Open(block, sizeof(block));
    f.SetPosition(6);
    // From position 6 only four of the eight bytes fit, and the count returned says so.
    EXPECT_EQ(f.Write("ABCDEFGH", 8), 4u);
    EXPECT_EQ(std::memcmp(block + 6, "ABCD", 4), 0);
    EXPECT_TRUE(f.EndOfFile());
    EXPECT_EQ(f.Write("X", 1), 0u);
    EXPECT_EQ(f.Write(nullptr, 1), 0u);

    f.SetPosition(7);
    f.Format("%d%s", 12345, "tail"); // only the first 3 characters fit
    EXPECT_EQ(std::memcmp(block + 7, "123", 3), 0);
    EXPECT_EQ(block[6], 'A');

    std::string big(20000, 'w');
    unsigned char large[20010] = {};
    f.Open(large, sizeof(large));
    f.Format("<%s>", big.c_str());
    // 20000 characters and the two brackets make 20002, so the closing one sits at index 20001.
    EXPECT_EQ(f.GetPosition(), 20002);
    EXPECT_EQ(large[20001], '>');
}

TEST(MemoryFile, ReadStringKeepsLineFeedsAndEndsEmpty)
{
    char block[] = {'a', 'b', '\n', 'c', 'd'};
    YMemoryFile f;
    f.Open(block, sizeof(block));
    char buf[10];
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "ab\n");
    EXPECT_STREQ(f.ReadString(buf, sizeof(buf)), "cd");
    // At the end the result is the buffer with an empty string, so a loop that waits for null
    // would not stop; EndOfFile has to end it.
    EXPECT_EQ(f.ReadString(buf, sizeof(buf)), buf);
    EXPECT_STREQ(buf, "");

    f.SetPosition(0);
    EXPECT_STREQ(f.ReadString(buf, 2), "a"); // at most size - 1 bytes
    // A size of 1 has room for the terminator only, so nothing is consumed and the position stays
    // 1.
    EXPECT_STREQ(f.ReadString(buf, 1), "");
    EXPECT_EQ(f.GetPosition(), 1);
    EXPECT_EQ(f.ReadString(buf, 0), nullptr);
    EXPECT_EQ(f.ReadString(nullptr, 4), nullptr);
}

TEST(MemoryFile, ClosedOrUnopenedState)
{
    YMemoryFile f;
    unsigned char byte = 0;
    char buf[4];
    EXPECT_FALSE(f.IsOpened());
    // Without a block the end is reported at once, while a closed YFile reports false.
    EXPECT_TRUE(f.EndOfFile());
    EXPECT_EQ(f.Read(&byte, 1), 0u);
    EXPECT_EQ(f.ReadString(buf, 4), nullptr);
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_FALSE(f.Open(nullptr, 4));
    // Opening by name is refused in both forms; only a block of memory can be opened.
    EXPECT_FALSE(f.Open(YString("name"), yFileRead, false));
    EXPECT_FALSE(f.Open(YString("name"), YString("rb")));

    unsigned char block[4] = {9, 8, 7, 6};
    ASSERT_TRUE(f.Open(block, 4));
    EXPECT_FALSE(f.Open(nullptr, 4)); // a failed open leaves the block in place
    EXPECT_EQ(f.ReadUChar(&byte), 9);
    f.Close();
    EXPECT_FALSE(f.IsOpened());
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(f.ReadUChar(&byte), 0);
    EXPECT_EQ(f.GetError(), 0);
    EXPECT_EQ(f.Truncate(2), -1);
    EXPECT_STREQ(f.GetFullFileName().ToChars(), "");
}
