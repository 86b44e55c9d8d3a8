// Seeded damage through the ASF and AMC readers: every damaged or cut copy of a small good file
// reads or fails cleanly, and a failed skeleton read leaves nothing behind.
#include "mocap/tests/yryxacclaimtest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <string>

namespace acclaimdamagetest
{
using namespace ryxacclaimtest;

// Delimiters, line ends, comment marks, section marks, signs, digits and keyword letters.
const std::string kAcclaimDamage = " \t\r\n\n(),#:0123456789.-+eEiInNfFrRxXyYzZl";

// Feeds many damaged copies of a small ASF text and a small AMC text to the readers and checks the
// scene after each one. The sweep hands every copy to a callback, which writes it to a file, reads
// it, counts the outcome and empties the scene for the next. Whether a given copy reads is left
// open; what must hold is how many top nodes are left.
const std::string kDamageAsf = ":name w\n:units\n length 2\n:root\n axis xyz\n order tx ty tz rx ry rz\n"
                               ":bonedata\nbegin\nname a\ndirection 0 1 0\nlength 1\naxis 0 0 9 zyx\ndof rx rz\n"
                               "limits (-9 9)\n(-inf inf)\nend\nbegin\nname b\ndirection 1 0 0\nlength 2\n"
                               "axis 0 0 0 xyz\ndof ry\nend\n:hierarchy\nbegin\na b\nend\n";

class AcclaimDamageTest : public AcclaimTest
{
};

// The node count is taken before the sweep and compared after it, so nodes a failed read made
// without attaching them to the scene are noticed too.
TEST_F(AcclaimDamageTest, Asf)
{
    YRyxNode* root = m_scene->GetRootNode();
    const int nodes = m_manager.GetYRyxNodeCount();
    int read = 0, failed = 0;
    const ryxtest::Bytes bytes(kDamageAsf.begin(), kDamageAsf.end());
    ryxtest::DamageSweep(bytes, 79, 3, kAcclaimDamage,
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             const std::string path = Put("damaged.asf", std::string(damaged.begin(), damaged.end()));
                             Options options = ReadAsf(path);
                             ++(options ? read : failed);
                             if (!options)
                             {
                                 // A failed read must undo what it had added, while a good one may
                                 // add a single top node.
                                 EXPECT_EQ(root->GetChildCount(), 0) << label;
                             }
                             EXPECT_LE(root->GetChildCount(), 1) << label;
                             // Destroying a child shortens the list, so the first one is taken
                             // until none is left.
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    // Both outcomes must occur; otherwise the damage would have tested just one path.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

TEST_F(AcclaimDamageTest, Amc)
{
    YRyxNode* root = m_scene->GetRootNode();
    int read = 0, failed = 0;
    const std::string good = ":FRAME-RANGE 2-4\n:SAMPLES-PER-SECOND 60\n:DEGREES\n2\nroot 1 2 3 4 5 6\na 1 2\nb 3\n"
                             "3\nroot 1 2 3 4 5 6 7\na 1\nb -3e1\n5\nb 1\n";
    const ryxtest::Bytes bytes(good.begin(), good.end());
    // One skeleton for every read: each sampling starts from fresh curves.
    Options skeleton = ReadAsf(Put("skeleton.asf", kDamageAsf));
    ASSERT_TRUE(skeleton);
    // The skeleton is held by its options and not by the scene, so it remains usable for the next
    // copy after the nodes have been destroyed.
    ryxtest::DamageSweep(bytes, 80, 3, kAcclaimDamage,
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             const bool ok = ReadAmc(Put("damaged.amc", std::string(damaged.begin(), damaged.end())),
                                                     *skeleton);
                             ++(ok ? read : failed);
                             // Unlike in the skeleton sweep, the limit of one top node is the same
                             // for good and failed reads.
                             EXPECT_LE(root->GetChildCount(), 1) << label;
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

} // namespace acclaimdamagetest
