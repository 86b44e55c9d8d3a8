// The round trip of every scene of the table in every encoding: written, read back and written
// again, the two files equal byte for byte and the scene read holding what the case expects.
// RYX_WRITE_FIXTURES=1 also files each first write, with the fuzz target's prefix, as a seed of
// the ryx_scene fuzz corpus.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <set>

namespace
{
using namespace ryxformattest;

constexpr size_t kMaxSeedSize = 16 * 1024;

class RyxRoundTripTest : public RyxFormatTest
{
};

TEST_F(RyxRoundTripTest, EverySceneInEveryEncoding)
{
    std::set<Bytes> seeds;
    for (const RyxSceneCase& sceneCase : RyxSceneTable())
    {
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            if (sceneCase.version6Only && encoding.version5) continue;
            if (sceneCase.version5Only && !encoding.version5) continue;
            // An ASCII file cannot hold a password: such a write is refused (ryxformat_password_test).
            if (!sceneCase.password.empty() && !encoding.binary) continue;
            const Bytes bytes = RoundTrip(*manager, sceneCase, encoding, m_dir);
            // Importer row 0, with the case's password given (flag 4). Seeds that repeat one filed
            // before, or are too large for a fuzzer to mutate well, are left out.
            const Bytes seed = FuzzInput(bytes, sceneCase.password, sceneCase.password.empty() ? 0 : 4);
            if (!ryxtest::RewriteFixtures() || seed.size() > kMaxSeedSize || !seeds.insert(seed).second) continue;
            std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + sceneCase.name + "_" + encoding.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
    }
}

} // namespace
