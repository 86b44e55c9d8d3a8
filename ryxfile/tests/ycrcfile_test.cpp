/*
 * Checks a layer that appends a CRC of what is written through it as four bytes on Close, and that
 * verifies such a file when made for reading. A slow bit-by-bit register serves as the reference,
 * first for YCrcFile::Update itself and then for the bytes found on disk.
 */
#include "ryxfile/ycrcfile.h"

#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace ryxsdk_600;

namespace
{
// The register bit by bit, as the definition of CRC-32/BZIP2 gives it (no final complement).
uint32_t BitwiseRegister(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        // The highest bit is shifted out first, so each byte enters at the top of the register.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

class CrcFileTest : public TempFolderTest
{
};

TEST(CrcFile, RegisterMatchesTheDefinition)
{
    // The published check value of CRC-32/BZIP2 for "123456789" is the complement of the register.
    EXPECT_EQ(~YCrcFile::Update(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>("123456789"), 9),
              0xFC891918u);
    std::mt19937 random(23);
    // Length 0 must give back the start value; the fixed seed makes a failing length repeat.
    for (size_t length = 0; length < 70; ++length)
    {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = char(random());
        EXPECT_EQ(YCrcFile::Update(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>(bytes.data()), length),
                  BitwiseRegister(bytes))
            << length;
    }
}

TEST_F(CrcFileTest, SealAndCheck)
{
    const std::string path = Path("sealed");
    std::string content(100000, '\0');
    std::mt19937 random(7);
    for (char& c : content)
        c = char(random());
    {
        YChainedFile bottom(0, nullptr, YChainedFile::eClosed, false);
        ASSERT_NE(bottom.Open(path.c_str(), yFileReadWrite, false), 0);
        YCrcFile crc(0, &bottom, YChainedFile::eWriting, false);
        crc.Write(content.data(), unsigned(content.size()));
        EXPECT_FALSE(crc.CheckCrc()); // only a layer made for reading checks
        crc.Close();
    }
    const std::string sealed = ReadFile(path);
    ASSERT_EQ(sealed.size(), content.size() + 4);
    // Stored complemented, high byte first: a seal of 0xFC891918 would lie on disk as FC 89 19 18.
    const uint32_t seal = ~BitwiseRegister(content);
    EXPECT_EQ(sealed.substr(content.size()),
              std::string({char(seal >> 24), char(seal >> 16), char(seal >> 8), char(seal)}));

    auto check = [&](const std::string& bytes)
    {
        WriteFile(path, bytes);
        YChainedFile bottom(0, nullptr, YChainedFile::eClosed, false);
        EXPECT_NE(bottom.Open(path.c_str(), yFileRead, false), 0);
        // A position other than 0 shows that the check restores it, even for the empty and 3-byte
        // inputs, where 10 lies past the end.
        bottom.SetPosition(10);
        YCrcFile crc(0, &bottom, YChainedFile::eReading, false);
        const bool passed = crc.CheckCrc();
        EXPECT_EQ(bottom.GetPosition(), 10); // the check leaves the position where it was
        bottom.Close();
        return passed;
    };
    EXPECT_TRUE(check(sealed));
    std::string damaged = sealed;
    damaged[5000] ^= 0x20;
    EXPECT_FALSE(check(damaged));
    EXPECT_FALSE(check(""));
    // Shorter than the 4-byte seal, so there is no whole seal to compare with and the check fails.
    EXPECT_FALSE(check(sealed.substr(0, 3)));
}

} // namespace
