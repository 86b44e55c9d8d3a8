#include "ryxfile/yencryptedfile.h"

#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace ryxsdk_600;

namespace
{
const unsigned char kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes)
        hex += std::string{digits[c >> 4], digits[c & 15]};
    return hex;
}

// A layer between the cipher and the bottom that counts what reaches the file below.
class Counting : public YChainedFile
{
public:
    explicit Counting(YChainedFile* next) : YChainedFile(0, next, eReading, true) {}
    unsigned Read(void* buffer, unsigned size) override
    {
        ++reads;
        return YChainedFile::Read(buffer, size);
    }
    unsigned Write(const void* buffer, unsigned size) override
    {
        ++writes;
        return YChainedFile::Write(buffer, size);
    }
    void SetPosition(int position) override
    {
        ++positionings;
        YChainedFile::SetPosition(position);
    }
    int reads = 0;
    int writes = 0;
    int positionings = 0;
};

class EncryptedFileTest : public TempFolderTest
{
protected:
    // A chain over a file: bottom, a counting layer, the cipher layer from base on. The plain
    // prefix (base bytes) is written first when the file is made.
    struct Chain
    {
        Counting* counting;
        YEncryptedFile* cipher;
        ~Chain() { delete cipher; }
    };

    Chain Make(const std::string& path, bool writing, int base,
               const std::string& plainPrefix = std::string())
    {
        YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
        Counting* counting = new Counting(bottom);
        if (writing)
        {
            EXPECT_NE(counting->Open(path.c_str(), yFileReadWrite, false), 0);
            counting->Write(plainPrefix.data(), unsigned(plainPrefix.size()));
        }
        else
        {
            EXPECT_NE(counting->Open(path.c_str(), yFileRead, false), 0);
            counting->SetPosition(base);
        }
        YEncryptedFile* cipher = new YEncryptedFile(
            kKey, base, counting, writing ? YChainedFile::eWriting : YChainedFile::eReading, true);
        counting->reads = counting->writes = counting->positionings = 0;
        return {counting, cipher};
    }

    std::string ReadAll(const std::string& path, int base, unsigned size)
    {
        Chain chain = Make(path, false, base);
        std::string out(size, '?');
        out.resize(chain.cipher->Read(out.data(), size));
        chain.cipher->Close();
        return out;
    }
};

TEST(EncryptedFile, TwofishReferenceVector)
{
    // A zero key and a zero block encipher to the published test value.
    const unsigned char zeroKey[16] = {};
    char image[16] = {};
    YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_NE(bottom->Open(image, sizeof image), 0);
    YEncryptedFile cipher(zeroKey, 0, bottom, YChainedFile::eWriting, true);
    const char zeros[16] = {};
    EXPECT_EQ(cipher.Write(zeros, 16), 16u);
    cipher.Close();
    EXPECT_EQ(Hex(std::string(image, 16)), "9F589F5CF6122C32B6BFEC2F2AE8C35A");
}

TEST_F(EncryptedFileTest, RoundTripAfterAPlainPrefix)
{
    const std::string path = Path("file");
    const std::string prefix = "plain header of 27 bytes..!";
    std::string data;
    for (int i = 0; i < 100; ++i)
        data += char('A' + i % 26);
    {
        Chain chain = Make(path, true, 27, prefix);
        EXPECT_EQ(chain.cipher->GetPosition(), 27);
        EXPECT_EQ(chain.cipher->Write(data.data(), 60), 60u);
        EXPECT_EQ(chain.cipher->Write(data.data() + 60, 40), 40u);
        chain.cipher->Close();
    }
    const std::string onDisk = ReadFile(path);
    ASSERT_EQ(onDisk.size(), 27u + 16 * 7); // always whole blocks
    EXPECT_EQ(onDisk.substr(0, 27), prefix);
    EXPECT_EQ(onDisk.find("ABCDEFG"), std::string::npos);

    Chain chain = Make(path, false, 27);
    EXPECT_EQ(chain.cipher->GetLastBlockIndex(), 6);
    std::string back(200, '?');
    // The padding of the last block reads as zeros; past the last block the read stops.
    ASSERT_EQ(chain.cipher->Read(back.data(), 200), 112u);
    EXPECT_EQ(back.substr(0, 100), data);
    EXPECT_EQ(back.substr(100, 12), std::string(12, '\0'));
    EXPECT_EQ(chain.cipher->Read(back.data(), 10), 0u);
    chain.cipher->Seek(ySeekEnd, 0);
    EXPECT_EQ(chain.cipher->GetPosition(), 27 + 112);
    chain.cipher->Seek(ySeekCurrent, -112 + 26);
    char letter = 0;
    EXPECT_EQ(chain.cipher->Read(&letter, 1), 1u);
    EXPECT_EQ(letter, 'A');
    // Back to the first block after a repositioning: it is fetched from its own place.
    chain.cipher->SetPosition(27 + 2);
    EXPECT_EQ(chain.cipher->Read(&letter, 1), 1u);
    EXPECT_EQ(letter, 'C');
}

TEST_F(EncryptedFileTest, SequentialBlocksAreNotRepositioned)
{
    const std::string path = Path("file");
    const std::string data(16 * 20, 'q');
    {
        Chain chain = Make(path, true, 5, "12345");
        for (int i = 0; i < 20; ++i)
            chain.cipher->Write(data.data() + 16 * i, 16);
        chain.cipher->Close();
        // Whole-block writes fetch nothing; one positioning for the first block, none after.
        EXPECT_EQ(chain.counting->reads, 0);
        EXPECT_EQ(chain.counting->writes, 20);
        EXPECT_EQ(chain.counting->positionings, 1);
    }
    Chain chain = Make(path, false, 5);
    std::string back(data.size(), '?');
    for (size_t at = 0; at < back.size(); at += 7)
        chain.cipher->Read(back.data() + at, unsigned(std::min<size_t>(7, back.size() - at)));
    EXPECT_EQ(back, data);
    EXPECT_EQ(chain.counting->reads, 20);
    EXPECT_EQ(chain.counting->positionings, 1);
}

TEST_F(EncryptedFileTest, PatchInsideAWrittenBlock)
{
    // The record writer goes back to fill in a header: the block is fetched, changed and written
    // back when another block is touched or the layer closes.
    const std::string path = Path("file");
    std::string expected(70, '.');
    {
        Chain chain = Make(path, true, 0);
        chain.cipher->Write(expected.data(), 64);
        chain.cipher->SetPosition(5);
        chain.cipher->Write("HEAD", 4);
        chain.cipher->SetPosition(64);
        chain.cipher->Write("......", 6);
        chain.cipher->SetPosition(20);
        chain.cipher->Write("MID", 3);
        chain.cipher->Close();
    }
    expected.replace(5, 4, "HEAD");
    expected.replace(20, 3, "MID");
    EXPECT_EQ(ReadAll(path, 0, 80), expected + std::string(10, '\0'));
}

TEST_F(EncryptedFileTest, LongWritesGiveTheBytesOfSingleByteWrites)
{
    // Writes of many blocks, over a partly written cached block, a patch going back over blocks
    // written before and a long write that replaces the cached block, against the same bytes
    // written one at a time.
    std::string data;
    for (int i = 0; i < 9000; ++i)
        data += char(i * 7 + i / 300);
    struct Step
    {
        int position; // -1: where the last write ended
        int from, length;
    };
    const Step steps[] = {{-1, 0, 5},       {-1, 5, 100},   {-1, 105, 16},   {-1, 121, 8000},
                          {40, 300, 70},    {8121, 8121, 3}, {8100, 8100, 900}, {2000, 4000, 4097},
                          {4096 + 5, 7, 33}, {4004, 11, 3},    {3200, 100, 1600}};
    std::string onDisk[2];
    for (int bytewise = 0; bytewise < 2; ++bytewise)
    {
        const std::string path = Path("file" + std::to_string(bytewise));
        {
            Chain chain = Make(path, true, 3, "abc");
            for (const Step& step : steps)
            {
                if (step.position >= 0) chain.cipher->SetPosition(3 + step.position);
                if (bytewise == 0)
                {
                    EXPECT_EQ(chain.cipher->Write(data.data() + step.from, unsigned(step.length)),
                              unsigned(step.length));
                    continue;
                }
                for (int i = 0; i < step.length; ++i)
                    chain.cipher->Write(data.data() + step.from + i, 1);
            }
            chain.cipher->Close();
        }
        onDisk[bytewise] = ReadFile(path);
    }
    EXPECT_EQ(onDisk[0].size(), 3u + 16 * 563);
    EXPECT_TRUE(onDisk[0] == onDisk[1]);
}

TEST_F(EncryptedFileTest, ReadingTakesWhatTheLayerHolds)
{
    const std::string path = Path("file");
    {
        Chain chain = Make(path, true, 0);
        chain.cipher->Write("0123456789abcdefXYZ", 19);
        // Block 1 is only in the cache: it reads back before any flush.
        chain.cipher->SetPosition(16);
        char tail[8] = {};
        EXPECT_EQ(chain.cipher->Read(tail, 8), 8u);
        EXPECT_EQ(std::string(tail, 3), "XYZ");
        // Writing, then reading another block: the changed block goes out first.
        chain.cipher->SetPosition(2);
        chain.cipher->Write("##", 2);
        chain.cipher->SetPosition(16);
        EXPECT_EQ(chain.cipher->Read(tail, 1), 1u);
        chain.cipher->Close();
    }
    EXPECT_EQ(ReadAll(path, 0, 19), "01##456789abcdefXYZ");

    // Closing a layer made for reading drops what was written into its cached block.
    {
        Chain chain = Make(path, false, 0);
        chain.cipher->Write("zz", 2);
        chain.cipher->Close();
    }
    EXPECT_EQ(ReadAll(path, 0, 4), "01##");
}

TEST_F(EncryptedFileTest, PositionsAndTheLastLine)
{
    const std::string path = Path("file");
    {
        Chain chain = Make(path, true, 3, "abc");
        chain.cipher->Format("first line\nlast %d", 7);
        chain.cipher->Close();
    }
    Chain chain = Make(path, false, 3);
    char line[64];
    EXPECT_STREQ(chain.cipher->ReadString(line, sizeof line), "first line\n");
    EXPECT_STREQ(chain.cipher->ReadString(line, 5), "last");
    // The rest of the data and the zero padding come back as one last line.
    ASSERT_NE(chain.cipher->ReadString(line, sizeof line), nullptr);
    EXPECT_STREQ(line, " 7");
    EXPECT_EQ(chain.cipher->ReadString(line, sizeof line), nullptr);
    EXPECT_EQ(chain.cipher->ReadString(line, 0), nullptr);
    // Before the base offset there is nothing to read; a negative position is refused.
    chain.cipher->SetPosition(1);
    EXPECT_EQ(chain.cipher->Read(line, 4), 0u);
    chain.cipher->SetPosition(-5);
    EXPECT_EQ(chain.cipher->GetPosition(), 1);
    chain.cipher->Close();
    EXPECT_EQ(chain.cipher->GetPosition(), 0);
}

TEST_F(EncryptedFileTest, OpensItsOwnChainByName)
{
    const std::string path = Path("named");
    {
        YEncryptedFile cipher(kKey, 0, new YChainedFile(0, nullptr, YChainedFile::eClosed, false),
                              YChainedFile::eClosed, true);
        EXPECT_EQ(cipher.Open(YString(path.c_str()), YString("wb")), 1);
        EXPECT_EQ(cipher.GetMode(), YChainedFile::eWriting);
        EXPECT_EQ(cipher.GetLastBlockIndex(), -1);
        cipher.Write("secret", 6);
        cipher.Close();
    }
    EXPECT_EQ(ReadFile(path).size(), 16u);
    YEncryptedFile cipher(kKey, 0, new YChainedFile(0, nullptr, YChainedFile::eClosed, false),
                          YChainedFile::eClosed, true);
    EXPECT_EQ(cipher.Open(YString((path + ".missing").c_str()), yFileRead, false), 0);
    ASSERT_EQ(cipher.Open(YString(path.c_str()), YString("rb")), 1);
    EXPECT_EQ(cipher.GetMode(), YChainedFile::eReading);
    char text[6];
    ASSERT_EQ(cipher.Read(text, 6), 6u);
    EXPECT_EQ(std::string(text, 6), "secret");
    cipher.Close();
}

} // namespace
