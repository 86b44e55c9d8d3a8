// The creation time and key-block bytes tests pin: files created while pinned are the same byte for
// byte, enciphered ones included; unpinned, each enciphered file draws its own key block.
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryx.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
// Creates small files in the test folder and compares their bytes on disk, with and without a
// pinned creation time and seed. Created writes one field through a fresh YRyx and returns the
// closed file's bytes, from which KeyBlock cuts the key block. The pin is set through static calls
// and outlives the file objects, so the test pins, re-pins and unpins in a fixed order and
// TearDown unpins once more.
class RyxTestPinsTest : public TempFolderTest
{
protected:
    void TearDown() override
    {
        YRyx::UnpinForTests();
        TempFolderTest::TearDown();
    }

    Bytes Created(const std::string& name, bool enciphered)
    {
        YRyx file;
        YRyxFileHeaderInfo info;
        EXPECT_TRUE(file.ProjectCreate(Path(name + ".ryx").c_str(), true, enciphered, &info));
        file.FieldWriteBegin("Text");
        file.FieldWriteC("same content");
        file.FieldWriteEnd();
        EXPECT_TRUE(file.ProjectClose());
        return ReadBytes(Path(name + ".ryx"));
    }

    // Meant for enciphered files: the block starts where the header extension's list ends, and its
    // whole length must lie inside the bytes given.
    static Bytes KeyBlock(const Bytes& file)
    {
        const size_t at = KeyBlockOffset(file);
        return Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + kRyxKeyBlockSize));
    }
};

TEST_F(RyxTestPinsTest, PinnedFilesAreTheSameByteForByte)
{
    const Bytes randomFirst = Created("r1", true);
    const Bytes randomSecond = Created("r2", true);
    EXPECT_FALSE(KeyBlock(randomFirst) == KeyBlock(randomSecond)) << "unpinned key blocks are drawn at random";

    YRyx::PinForTests(FixedTime(), 7);
    for (bool enciphered : {false, true})
    {
        const Bytes first = Created(enciphered ? "e1" : "p1", enciphered);
        const Bytes second = Created(enciphered ? "e2" : "p2", enciphered);
        EXPECT_TRUE(first == second) << enciphered;
        if (!enciphered)
        {
            EXPECT_NE(Find(first, "2024-05-06 07:08:09:123"), std::string::npos);
        }
    }
    const Bytes otherSeed = [&]
    {
        // Pins again without unpinning first. The time stays the same, so the seed alone differs
        // from e1.ryx, which was written with 7.
        YRyx::PinForTests(FixedTime(), 8);
        return Created("e3", true);
    }();
    EXPECT_FALSE(KeyBlock(otherSeed) == KeyBlock(ReadBytes(Path("e1.ryx")))) << "another seed, another block";

    YRyx::UnpinForTests();
    EXPECT_FALSE(KeyBlock(Created("u1", true)) == KeyBlock(Created("u2", true)));
}

} // namespace
