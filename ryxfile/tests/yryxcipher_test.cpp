// Enciphered binary files: the key block after the header extension and the enciphered region
// behind it, fresh random key blocks, and the whole-file CRC check that runs only when asked for.
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/ycrcfile.h"
#include "ryxfile/yencryptedfile.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
class RyxCipherTest : public TempFolderTest
{
};

Bytes WriteEnciphered(const std::string& path)
{
    YRyx file;
    file.SetCreationTimeFields(FixedTime());
    EXPECT_TRUE(file.ProjectCreateDirect(path.c_str(), true, true, nullptr));
    file.FieldWriteBegin("Where");
    file.FieldWriteC("inside");
    file.FieldWriteEnd();
    EXPECT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
    return ReadBytes(path);
}

Bytes KeyBlock(const Bytes& file)
{
    const size_t at = KeyBlockOffset(file);
    return Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + kRyxKeyBlockSize));
}

TEST_F(RyxCipherTest, TheKeyBlockFollowsTheHeaderExtensionAndKeysTheRest)
{
    Bytes file = WriteEnciphered(Path("cipher.ryx"));
    const size_t keyBlock = KeyBlockOffset(file);
    const size_t base = keyBlock + kRyxKeyBlockSize;
    // The header extension's list ends with its null record, then the key block; the enciphered
    // region behind it is whole blocks.
    EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(keyBlock - 13), file.begin() + std::ptrdiff_t(keyBlock)),
              Bytes(13, 0));
    EXPECT_EQ((file.size() - base) % 16, 0u);
    EXPECT_EQ(Find(file, "inside"), std::string::npos);

    // The key at its place in the block deciphers the main section's first record.
    YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
    bottom->Open(file.data(), unsigned(file.size()));
    bottom->SetPosition(int(base));
    YEncryptedFile cipher(file.data() + keyBlock + kRyxKeyOffsetInBlock, int(base), bottom,
                          YChainedFile::eReading, true);
    char record[13 + 6];
    ASSERT_EQ(cipher.Read(record, sizeof record), sizeof record);
    EXPECT_EQ(record[12], 6);
    EXPECT_EQ(std::string(record + 13, 6), "FileId");

    YRyx back;
    ASSERT_TRUE(back.ProjectOpen(Path("cipher.ryx").c_str(), false, true, nullptr))
        << back.GetLastErrorString();
    EXPECT_TRUE(back.IsEnciphered());
    EXPECT_STREQ(back.FieldReadC("Where", ""), "inside");
}

// The key block comes from the system's random source: files written in the same second (here
// with the same creation time) get different blocks.
TEST_F(RyxCipherTest, EveryFileGetsItsOwnKeyBlock)
{
    const Bytes first = WriteEnciphered(Path("a.ryx"));
    const Bytes second = WriteEnciphered(Path("b.ryx"));
    EXPECT_NE(KeyBlock(first), KeyBlock(second));
    EXPECT_EQ(first.size(), second.size());
    for (const char* name : {"a.ryx", "b.ryx"})
    {
        YRyx back;
        ASSERT_TRUE(back.ProjectOpen(Path(name).c_str(), false, true, nullptr)) << name;
        EXPECT_STREQ(back.FieldReadC("Where", ""), "inside");
    }
}

// The whole-file CRC: no writer of this system adds one, so it is checked only when asked for,
// and only on enciphered files. A file that ends with its complemented CRC, most significant byte
// first, passes, and its sections are still found behind the four bytes.
TEST_F(RyxCipherTest, TheCrcIsCheckedOnlyWhenAskedFor)
{
    const Bytes plain = WriteRyx(Path("plain.ryx"), true, 6000, [](YRyx&) {});
    const Bytes enciphered = WriteEnciphered(Path("cipher.ryx"));
    auto sealed = [](Bytes bytes)
    {
        const uint32_t crc = ~YCrcFile::Update(0xFFFFFFFFu, bytes.data(), bytes.size());
        for (int k = 0; k < 4; ++k)
            bytes.push_back(uint8_t(crc >> (24 - 8 * k)));
        return bytes;
    };
    Bytes damaged = sealed(enciphered);
    damaged[damaged.size() / 2] ^= 0x10;
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool checked;
        int error; // -1: opens
    };
    const Case cases[] = {
        {"plain, asked", plain, true, -1},
        {"enciphered, not asked", enciphered, false, -1},
        {"enciphered without a CRC, asked", enciphered, true, YRyx::eCRCCheckFailed},
        {"enciphered with its CRC, asked", sealed(enciphered), true, -1},
        {"enciphered with a wrong CRC, asked", damaged, true, YRyx::eCRCCheckFailed},
    };
    for (const Case& c : cases)
    {
        WriteBytes(Path("crc.ryx"), c.bytes);
        YRyx file;
        EXPECT_EQ(file.ProjectOpen(Path("crc.ryx").c_str(), c.checked, true, nullptr), c.error == -1)
            << c.what;
        EXPECT_EQ(file.GetLastErrorID(), c.error) << c.what;
        if (c.error == -1 && file.IsEnciphered())
        {
            EXPECT_STREQ(file.FieldReadC("Where", ""), "inside") << c.what;
        }
    }
}

} // namespace
