// Seeded damage over the record fixtures, plain and through the cipher layer, and over whole RYX
// files opened through the file object: every damaged copy parses or fails cleanly, and the walkers
// read whatever was parsed.
#include "ryxfile/tests/ryxtestutil.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yencryptedfile.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
const unsigned char kDamageKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Enciphers bytes from offset base on, through the cipher layer over a memory block.
Bytes Encipher(const Bytes& plain, int base)
{
    Bytes image(size_t(base) + (plain.size() - size_t(base) + 15) / 16 * 16, 0);
    YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
    bottom->Open(image.data(), unsigned(image.size()));
    bottom->Write(plain.data(), unsigned(base));
    YEncryptedFile cipher(kDamageKey, base, bottom, YChainedFile::eWriting, true);
    cipher.Write(plain.data() + base, unsigned(plain.size() - size_t(base)));
    cipher.Close();
    return image;
}

TEST(RyxFileDamage, BinaryListsInBothByteOrders)
{
    for (const char* name : {"fieldlist_be.bin", "fieldlist_le.bin"})
    {
        const bool be = std::string(name).find("_be") != std::string::npos;
        int failures = 0;
        DamageSweep(ReadFixture(name), 2301, 4, kBinaryDamage,
                    [&](Bytes& bytes, const std::string& label)
                    {
                        const WalkResult walk = ParseAndWalk(bytes, 0, true, be);
                        failures += walk.ok ? 0 : 1;
                        EXPECT_LE(walk.values, int(bytes.size())) << name << " " << label;
                    });
        EXPECT_GT(failures, 0) << name; // the sweep does reach the checks
    }
}

TEST(RyxFileDamage, AsciiList)
{
    DamageSweep(ReadFixture("fieldlist.txt"), 2302, 3, kAsciiDamage,
                [](Bytes& bytes, const std::string& label)
                {
                    const WalkResult walk = ParseAndWalk(bytes, 0, false, false);
                    EXPECT_LE(walk.values, int(bytes.size())) << label;
                });
}

TEST(RyxFileDamage, EncipheredListAfterAPlainPrefix)
{
    const int base = 27;
    // Record offsets are absolute: the list is laid out after the prefix.
    const Bytes good = Encipher(GoodList(true, base), base);

    auto read = [&](Bytes& bytes, const std::string& label)
    {
        bytes.reserve(1);
        YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
        bottom->Open(bytes.data(), unsigned(bytes.size()));
        bottom->SetPosition(base);
        YEncryptedFile cipher(kDamageKey, base, bottom, YChainedFile::eReading, true);
        return ParseAndWalk(cipher, base, true, true);
    };
    Bytes copy = good;
    const WalkResult intact = read(copy, "intact");
    EXPECT_TRUE(intact.ok);
    EXPECT_EQ(intact.text, kGoodListText);
    DamageSweep(good, 2303, 2, kBinaryDamage,
                [&](Bytes& bytes, const std::string& label)
                {
                    const WalkResult walk = read(bytes, label);
                    EXPECT_LE(walk.values, int(bytes.size())) << label;
                });
}

// Whole files: header, header extension, sections, identity, footer and trailer; several sections,
// plain and enciphered (key block, enciphered region, trailers read through the cipher). A failure
// says where the damage is (a line or an offset), unless it refuses the file's version or the file
// is empty.
TEST(RyxFileDamage, WholeFilesThroughTheFileObject)
{
    struct Case
    {
        const char* fixture;
        uint32_t seed;
        int width;
        const std::string& alphabet;
    };
    const Case cases[] = {{"ryx_examples.bin", 3001, 2, kBinaryDamage},
                          {"ryx_examples.txt", 3002, 3, kAsciiDamage},
                          {"ryx_sections.bin", 3003, 2, kBinaryDamage},
                          {"ryx_enciphered.bin", 3004, 2, kBinaryDamage}};
    for (const Case& c : cases)
    {
        const Bytes good = ReadFixture(c.fixture);
        int error = -1;
        ASSERT_TRUE(OpenAndWalk(good, &error).ok) << c.fixture;
        int failures = 0;
        DamageSweep(good, c.seed, c.width, c.alphabet,
                    [&](Bytes& bytes, const std::string& label)
                    {
                        std::string message;
                        const RyxWalk walk = OpenAndWalk(bytes, &error, &message);
                        failures += walk.ok ? 0 : 1;
                        EXPECT_LE(walk.values, int(bytes.size())) << c.fixture << " " << label;
                        if (!walk.ok && error == -1) ADD_FAILURE() << c.fixture << " " << label << ": no error";
                        // An empty file has no place to name.
                        if (!walk.ok && error != YRyx::eVersionNotSupportedYet && !bytes.empty())
                        {
                            EXPECT_TRUE(message.find("line ") != std::string::npos ||
                                        message.find("offset ") != std::string::npos)
                                << c.fixture << " " << label << ": " << message;
                        }
                    });
        EXPECT_GT(failures, 0) << c.fixture;
    }
}

} // namespace
