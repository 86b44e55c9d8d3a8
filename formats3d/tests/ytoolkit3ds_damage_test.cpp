// Seeded damage over a good 3DS file: every damaged or cut copy is read, every record handed out and
// what was accepted written again; each copy ends in success or a clean error.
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
    int accepted = 0;
    ryxtest::DamageSweep(good, 62, 3, alphabet,
                         [&](ryxtest::Bytes& bytes, const std::string& label)
                         {
                             SCOPED_TRACE(label);
                             ftest3ds::WriteBytes(folder.Path("in.3ds"), bytes);
                             YToolkit3ds kit;
                             database3ds* database = ftest3ds::ReadDatabase(kit, folder.Path("in.3ds"));
                             ftest3ds::GetEverything(kit, database);
                             if (kit.HasError())
                                 EXPECT_GT(kit.GetErrorCount(), 0);
                             else if (!ftest3ds::WriteDatabase(kit, database, folder.Path("out.3ds")).empty())
                             {
                                 ++accepted;
                                 std::filesystem::remove(folder.Path("out.3ds"));
                             }
                             kit.ReleaseDatabase3ds(&database);
                         });
    EXPECT_GT(accepted, 0);
}
