// Seeded damage through each reader: every damaged or cut copy of a good file reads or fails
// cleanly, and a failed read leaves nothing in the scene.
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <memory>
#include <string>

namespace damagetest
{
using namespace ryxmocaptest;

// Delimiters, line ends, signs, digits, exponents, the infinity words' letters and header words.
const std::string kMocapDamage = " \t\r\n\n0123456789.-+eE=#iInNfFxXyYzZ";

class MocapDamageTest : public MocapTest
{
protected:
    // Small files: every copy is a whole sanitized read.
    void Sweep(const std::string& good, uint32_t seed, const std::function<YRyxReaderMotionBase*()>& make)
    {
        const ryxtest::Bytes bytes(good.begin(), good.end());
        YRyxNode* root = m_scene->GetRootNode();
        const int nodes = m_manager.GetYRyxNodeCount();
        int read = 0, failed = 0;
        ryxtest::DamageSweep(bytes, seed, 3, kMocapDamage,
                             [&](ryxtest::Bytes& damaged, const std::string& label)
                             {
                                 WriteFile(m_path, std::string(damaged.begin(), damaged.end()));
                                 std::unique_ptr<YRyxReaderMotionBase> reader(make());
                                 const bool ok = ReadInto(*reader, m_path);
                                 ++(ok ? read : failed);
                                 if (!ok)
                                 {
                                     EXPECT_EQ(root->GetChildCount(), 0) << label;
                                 }
                                 EXPECT_LE(root->GetChildCount(), 1) << label;
                                 while (root->GetChildCount() > 0)
                                     m_manager.DestroyYRyxNode(root->GetChild(0), true);
                             });
        EXPECT_GT(read, 0);
        EXPECT_GT(failed, 0);
        // Nothing of any read is left with the manager.
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
    }
    std::string m_path;
};

TEST_F(MocapDamageTest, AdaptiveOptics)
{
    m_path = Path("damaged.aoa");
    Sweep("frames = 3 markers = 2 Hz = 60\n1.5 2 -3\n0 0 0\n4 5e1 6\n7 8 9\n1 1 1\ninf -inf 2\n", 63,
          [this] { return new YRyxReaderAdaptiveOptics(m_manager, false); });
}

TEST_F(MocapDamageTest, MotionAnalysisTrc)
{
    m_path = Path("damaged.trc");
    Sweep("PathFileType\t4\t(X/Y/Z)\tx\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\t"
          "OrigDataStartFrame\tOrigNumFrames\n60\t60\t2\t2\tmm\t60\t3\t2\nFrame#\tTime\tA b\tUnnamed\n"
          "X1\tY1\tZ1\tX2\tY2\tZ2\n3\t0\t1\t2\t3\t\t\t\t7\n4\t1\t1\t\t3\t4\t5\t6\t1\t2\t3 \n",
          64, [this] { return new YRyxReaderMotionAnalysisTrc(m_manager); });
}

} // namespace damagetest
