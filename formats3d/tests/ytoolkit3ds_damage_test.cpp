// Seeded damage over a good 3DS file: every damaged or cut copy is read and every record handed out;
// each copy ends in success or a clean error that says where, and what was accepted can be written
// again.
#include "formats3d/tests/ytoolkit3dstest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;

TEST(Toolkit3dsDamage, SweepOverAGoodFile)
{
    ftest3ds::Folder folder;
    const ryxtest::Bytes good = ftest3ds::ReadBytes(std::string(RYX_FORMATS3D_TEST_DATA) + "/scene_small.3ds");
    ASSERT_GT(good.size(), 1000u);
    // Small lengths, the high bytes of chunk identifiers, and extremes.
    const std::string alphabet("\x00\x01\x06\x0C\x7F\x80\xFF\x3D\x4D\x40\x41\xA0\xAF\xB0\x10\x11\x30", 17);
    // One input file in memory, rewritten for each copy and read through one open handle: the sweep
    // costs reads, not file creation or disk.
    ftest3ds::MemoryInput input;
    ASSERT_TRUE(input.IsOpen());
    YToolkit3ds reader;
    file3ds* file = reader.OpenFile3ds(input.Path().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int accepted = 0;
    ryxtest::DamageSweep(good, 62, 3, alphabet,
                         [&](ryxtest::Bytes& bytes, const std::string& label)
                         {
                             SCOPED_TRACE(label);
                             ASSERT_TRUE(input.Write(bytes));
                             reader.ClearErrors();
                             database3ds* database = nullptr;
                             reader.InitDatabase3ds(&database);
                             reader.CreateDatabase3ds(file, database);
                             const int records = ftest3ds::GetEverything(reader, database);
                             // A refusal says where: the chunk's offset.
                             if (reader.HasError())
                                 EXPECT_NE(std::string(reader.GetLastErrorText()).find(" at offset "),
                                           std::string::npos)
                                     << reader.GetLastErrorText();
                             // Every eighth copy accepted as a scene is written again (the fuzz target
                             // writes them all); another root leaves nothing to write.
                             else if (records > 0 && accepted++ % 8 == 0)
                             {
                                 YToolkit3ds writer;
                                 EXPECT_FALSE(ftest3ds::WriteDatabase(writer, database, folder.Path("out.3ds")).empty())
                                     << writer.GetLastErrorText();
                                 std::filesystem::remove(folder.Path("out.3ds"));
                             }
                             reader.ReleaseDatabase3ds(&database);
                         });
    reader.CloseAllFiles3ds();
    EXPECT_GT(accepted, 0);
}
