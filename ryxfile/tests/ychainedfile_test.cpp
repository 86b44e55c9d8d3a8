/*
 * Checks the layered file object YChainedFile on real files and on a memory block. A layer with a
 * next layer passes its operations down, and the bottom one, built with a null next, does the
 * work. Each layer keeps its own mode, and the constructor's last argument says whether it deletes
 * the next layer. Content on disk is compared through ReadFile only after Close.
 */
#include "ryxfile/ychainedfile.h"

#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace ryxsdk_600;

namespace
{
class ChainedFileTest : public TempFolderTest
{
};

// A middle layer that records its own destruction.
class Watched : public YChainedFile
{
public:
    Watched(YChainedFile* next, bool* destroyed)
        : YChainedFile(0, next, eClosed, true), m_destroyed(destroyed)
    {
    }
    ~Watched() override { *m_destroyed = true; }

private:
    // Not owned: the flag must outlive the layer, whose destructor writes through it.
    bool* m_destroyed;
};

TEST_F(ChainedFileTest, OpenSetsTheModeFromTheOpenMode)
{
    WriteFile(Path("exists"), "abc");
    struct Case
    {
        const char* name;
        int mode; // -1: the mode-text open below
        const char* text;
        bool opens;
        YChainedFile::EMode expected;
    };
    // A read open sets eReading even when the text allows updating, as "r+b" does; the opens that
    // write create a missing file and set eWriting.
    const Case cases[] = {
        {"exists", yFileRead, nullptr, true, YChainedFile::eReading},
        {"new1", yFileWrite, nullptr, true, YChainedFile::eWriting},
        {"new2", yFileReadWrite, nullptr, true, YChainedFile::eWriting},
        {"new3", yFileAppend, nullptr, true, YChainedFile::eWriting},
        {"missing", yFileRead, nullptr, false, YChainedFile::eClosed},
        {"exists", -1, "r+b", true, YChainedFile::eReading},
        {"new4", -1, "wb", true, YChainedFile::eWriting},
        {"missing", -1, "rb", false, YChainedFile::eClosed},
    };
    for (const Case& c : cases)
    {
        // The same through a forwarding layer: the open goes to the bottom, the mode is the top's.
        YChainedFile bottom(0, nullptr, YChainedFile::eClosed, false);
        // Starting as eWriting shows that a failed open really resets the mode to eClosed. Both
        // layers are locals, so the last argument must be false or bottom would be deleted.
        YChainedFile top(0, &bottom, YChainedFile::eWriting, false);
        const std::string path = Path(c.name);
        const int opened =
            c.mode >= 0 ? top.Open(path.c_str(), yFileMode(c.mode), false) : top.Open(path.c_str(), c.text);
        EXPECT_EQ(opened != 0, c.opens) << c.name;
        EXPECT_EQ(top.GetMode(), c.expected) << c.name;
        EXPECT_EQ(top.IsOpened(), c.opens) << c.name;
        top.Close();
        EXPECT_EQ(top.GetMode(), YChainedFile::eClosed);
        EXPECT_FALSE(bottom.IsOpened());
    }
    char block[4] = {};
    YChainedFile memory(0, nullptr, YChainedFile::eClosed, false);
    EXPECT_NE(memory.Open(block, sizeof block), 0);
    EXPECT_EQ(memory.GetMode(), YChainedFile::eReading);
    // A null block is refused though its size is 4, and the failed open also drops the eReading
    // left by the one before.
    EXPECT_EQ(memory.Open(nullptr, 4), 0);
    EXPECT_EQ(memory.GetMode(), YChainedFile::eClosed);
}

TEST_F(ChainedFileTest, OperationsForwardDownTheChain)
{
    // Not deleted here: the middle deletes it, and the top deletes the middle.
    YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
    bool middleDestroyed = false;
    Watched* middle = new Watched(bottom, &middleDestroyed);
    {
        YChainedFile top(0, middle, YChainedFile::eClosed, true);
        const std::string path = Path("data");
        ASSERT_NE(top.Open(path.c_str(), yFileReadWrite, false), 0);
        EXPECT_EQ(top.Write("line one\nline two", 17), 17u);
        // Adds " 42!", 4 characters, to the 17 already written: position 21.
        top.Format(" %d%s", 42, "!");
        EXPECT_EQ(top.GetPosition(), 21);
        top.Seek(ySeekStart, 0);
        char line[32];
        EXPECT_STREQ(top.ReadString(line, sizeof line), "line one\n");
        top.SetPosition(5);
        char word[3] = {};
        EXPECT_EQ(top.Read(word, 3), 3u);
        EXPECT_EQ(std::string(word, 3), "one");
        top.Seek(ySeekEnd, 0);
        EXPECT_EQ(top.GetPosition(), 21);
        EXPECT_EQ(top.Read(word, 1), 0u);
        // Asked after the read that returned 0 bytes, since reaching the end by seeking need not
        // set the end-of-file state.
        EXPECT_TRUE(top.EndOfFile());
        EXPECT_EQ(top.GetError(), 0);
        top.ClearError();
        EXPECT_EQ(top.Truncate(4), 0);
        top.Close();
        EXPECT_EQ(ReadFile(path), "line");
        EXPECT_FALSE(middleDestroyed);
    }
    // The top owned the middle, which owned the bottom.
    EXPECT_TRUE(middleDestroyed);
}

TEST_F(ChainedFileTest, FormatWritesLongTextInFull)
{
    const std::string path = Path("long");
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_NE(file.Open(path.c_str(), yFileWrite, false), 0);
    // The closing "|" makes 40001 characters, so a cut at any length would show.
    const std::string text(40000, 'x');
    file.Format("%s|", text.c_str());
    file.Close();
    EXPECT_EQ(ReadFile(path), text + "|");
}

TEST(ChainedFile, UnopenedBottomAnswersNeutrally)
{
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.Write(buffer, 8), 0u);
    EXPECT_EQ(file.ReadString(buffer, 8), nullptr);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_FALSE(file.IsOpened());
    EXPECT_TRUE(file.EndOfFile());
    EXPECT_EQ(file.GetError(), 0);
    EXPECT_EQ(file.Truncate(0), -1);
    // No result is checked from here on; the test is that these calls come back on a file not
    // opened.
    file.Seek(ySeekEnd, 0);
    file.SetPosition(3);
    file.ClearError();
    file.Format("%d", 1);
    file.Close();
}

TEST_F(ChainedFileTest, PositionsStayWithin31Bits)
{
    const std::string path = Path("edge");
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_NE(file.Open(path.c_str(), yFileReadWrite, false), 0);
    file.Seek(ySeekStart, 3000000000L);
    EXPECT_EQ(file.GetPosition(), 0); // refused
    // Leaves room for 3 bytes, so a write of 10 stores 3 and the next write stores 0.
    file.SetPosition(YChainedFile::kMaxPosition - 3);
    EXPECT_EQ(file.Write("0123456789", 10), 3u); // short: the file object reports it
    EXPECT_EQ(file.GetPosition(), YChainedFile::kMaxPosition);
    EXPECT_EQ(file.Write("x", 1), 0u);
    file.Seek(ySeekCurrent, 10);
    EXPECT_EQ(file.GetPosition(), YChainedFile::kMaxPosition);
    file.Close();
}

} // namespace
