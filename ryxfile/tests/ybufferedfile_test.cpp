// YBufferedFile against a model of the file in memory: random reads, writes, patches behind the
// position, seeks, line reads and truncation, with the buffer's edges and the direct transfers of
// large blocks crossed often; and failures that stay reported after the close.
#include "ryxfile/ybufferedfile.h"

#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using namespace ryxsdk_600;

namespace
{
class BufferedFileTest : public TempFolderTest
{
};

// What fgets would give from the model at the position.
std::string ModelLine(const std::string& model, size_t position, int size)
{
    std::string line;
    while (position < model.size() && int(line.size()) < size - 1)
    {
        line += model[position++];
        if (line.back() == '\n') break;
    }
    return line;
}

TEST_F(BufferedFileTest, BehavesLikeTheFileItStandsFor)
{
    const std::string path = Path("model.bin");
    constexpr size_t kBuffer = YBufferedFile::kBufferSize;
    std::mt19937 random(3001);
    auto pick = [&](size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random); };
    // Bytes that matter to record files: line ends, zeros, and the rest; a piece of one long
    // random text at a random place.
    std::string source(2 * kBuffer + 10000, '\0');
    for (char& c : source)
        c = "\n\0ab{}\"; "[pick(0, 8)];
    auto fill = [&](size_t n) { return source.substr(pick(0, source.size() - n), n); };

    std::string model;
    size_t position = 0;
    YBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "w+b"));
    for (int step = 0; step < 3000; ++step)
    {
        const size_t op = pick(0, 99);
        if (op < 35)
        {
            // Mostly small writes near the end, some patches behind, some larger than the buffer.
            const size_t n = op < 2 ? kBuffer + pick(0, 5000) : op < 8 ? pick(1000, 200000) : pick(1, 40);
            const std::string bytes = fill(n);
            ASSERT_EQ(file.Write(bytes.data(), unsigned(n)), n);
            if (model.size() < position + n) model.resize(position + n, '\0');
            model.replace(position, n, bytes);
            position += n;
        }
        else if (op < 55)
        {
            const size_t n = op < 37 ? kBuffer + pick(0, 5000) : pick(1, 3000);
            std::string got(n, '\x7f');
            const unsigned read = file.Read(got.data(), unsigned(n));
            const size_t expected = position < model.size() ? std::min(n, model.size() - position) : 0;
            ASSERT_EQ(read, expected) << step;
            ASSERT_EQ(got.substr(0, read), model.substr(std::min(position, model.size()), read)) << step;
            EXPECT_EQ(file.EndOfFile(), read < n) << step;
            position += read;
        }
        else if (op < 65)
        {
            const int size = int(pick(1, 300));
            std::string line(size_t(size) + 1, '\x7f');
            const char* got = file.ReadString(line.data(), size);
            const std::string expected = ModelLine(model, position, size);
            if (expected.empty() && size > 1)
            {
                ASSERT_EQ(got, nullptr) << step;
            }
            else
            {
                ASSERT_NE(got, nullptr) << step;
                // A line may hold zero bytes: compare the bytes read, then the terminator.
                ASSERT_EQ(std::string(got, expected.size()), expected) << step;
                ASSERT_EQ(got[expected.size()], '\0') << step;
            }
            position += expected.size();
        }
        else if (op < 85)
        {
            // Back a little (a record header), anywhere, or past the end.
            const size_t target = op < 75 && position > 0 ? position - pick(0, std::min<size_t>(position, 64))
                                                          : pick(0, model.size() + 100);
            file.SetPosition(long(target));
            position = target;
        }
        else if (op < 95)
        {
            const long back = long(pick(0, std::min<size_t>(model.size(), 5000)));
            file.Seek(ySeekEnd, -back);
            position = model.size() - size_t(back);
        }
        else if (op < 97)
        {
            const size_t length = pick(0, model.size());
            ASSERT_EQ(file.Truncate(unsigned(length)), 0);
            model.resize(length);
        }
        else
        {
            file.Seek(ySeekStart, -1); // refused
        }
        ASSERT_EQ(size_t(file.GetPosition()), position) << step;
        ASSERT_EQ(file.GetError(), 0) << step;
    }
    file.Close();
    EXPECT_EQ(file.GetError(), 0);
    EXPECT_EQ(ReadFile(path), model);

    // Reopened for reading and writing, it continues where the file is.
    ASSERT_TRUE(file.Open(path.c_str(), "r+b"));
    file.Seek(ySeekEnd, 0);
    EXPECT_EQ(size_t(file.GetPosition()), model.size());
    file.Write("tail", 4);
    file.Close();
    EXPECT_EQ(ReadFile(path), model + "tail");
}

TEST_F(BufferedFileTest, ModesAndRefusals)
{
    const std::string path = Path("modes.txt");
    YBufferedFile file;
    EXPECT_FALSE(file.Open(path.c_str(), "rb")); // missing
    EXPECT_FALSE(file.Open(path.c_str(), "wx"));
    EXPECT_FALSE(file.Open(m_dir.c_str(), "rb")); // a folder
    ASSERT_TRUE(file.Open(path.c_str(), yFileWrite, true));
    EXPECT_EQ(file.Write("one\n", 4), 4u);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 4), 0u); // write-only
    EXPECT_NE(file.GetError(), 0);
    file.ClearError();
    file.Close();
    ASSERT_TRUE(file.Open(path.c_str(), "a"));
    file.SetPosition(0);
    file.Write("two\n", 4); // appended whatever the position
    file.Close();
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    EXPECT_EQ(file.Write("x", 1), 0u); // read-only
    int value = 0;
    file.SetPosition(0);
    EXPECT_EQ(file.ReadInt32(&value, true), int('o') << 24 | int('n') << 16 | int('e') << 8 | '\n');
    EXPECT_STREQ(file.GetFullFileName(), path.c_str());
}

TEST_F(BufferedFileTest, AFailedWriteBackStaysReportedAfterTheClose)
{
    YBufferedFile file;
    ASSERT_TRUE(file.Open("/dev/full", "wb"));
    EXPECT_EQ(file.Write("buffered", 8), 8u); // not written back yet
    EXPECT_EQ(file.GetError(), 0);
    file.Close();
    EXPECT_NE(file.GetError(), 0);
    ASSERT_TRUE(file.Open("/dev/full", "wb"));
    EXPECT_EQ(file.GetError(), 0);
    // A buffer's worth fills the buffer; what follows makes it write back, which fails.
    const std::string large(YBufferedFile::kBufferSize, 'x');
    EXPECT_EQ(file.Write(large.data(), unsigned(large.size())), large.size());
    EXPECT_EQ(file.Write(large.data(), unsigned(large.size())), 0u);
    EXPECT_NE(file.GetError(), 0);
}

} // namespace
