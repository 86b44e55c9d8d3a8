// ASF files: sections, bones, hierarchy and units read, refused files, and the reader's and
// writer's options, names and errors.
#include "mocap/tests/yryxacclaimtest.h"

#include "foundation/ymathutils.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace asffiletest
{
using namespace ryxacclaimtest;

// Leaves the root section open at its end, so a test must append another section keyword. Used
// alone it is a file cut inside ":root", which the reader refuses, and ReaderErrors relies on
// that.
const std::string kAsfRoot = ":root\n  axis xyz\n  order tx ty tz rx ry rz\n";

// The text in extra goes after the complete axis line and before "end". A case can therefore add a
// DOF or limits line, or a second axis line as the unknown rotation order case does. An empty
// extra gives a bone without DOFs, which the node reader treats as a dummy.
std::string AsfBone(const std::string& name, const std::string& extra = "    dof rx\n")
{
    // Six lines come before extra: begin, name, direction, length, axis, then the DOF text. The
    // line numbers expected in ReaderErrors depend on this layout, so adding a line here shifts
    // them.
    return "  begin\n    name " + name + "\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n" + extra +
           "  end\n";
}

class AsfFileTest : public AcclaimTest
{
};

TEST_F(AsfFileTest, ReadsTheSample)
{
    Skeleton skeleton(new YRyxAsfScene);
    YRyxFileAcclaimAsf file(false);
    // Open reports success as 0, the reverse of Read, which returns true on success.
    ASSERT_EQ(file.Open(DataPath("walk.asf").c_str(), "r"), 0);
    ASSERT_TRUE(file.Read(skeleton.get(), false));
    EXPECT_STREQ(skeleton->GetName(), "walk");
    EXPECT_DOUBLE_EQ(skeleton->mUnitLength, 0.45);
    YRyxAsfNode* tibia = skeleton->Find("ltibia");
    ASSERT_NE(tibia, nullptr);
    EXPECT_STREQ(tibia->mParent->mName, "lfemur");
    // The hip joint stays in the parsed scene although it has no DOFs. It is dropped only when the
    // nodes are built, as ReaderBuildsNodesUnderTheReference checks.
    EXPECT_STREQ(tibia->mParent->mParent->mName, "lhipjoint");
    // Units length 0.45: 7.4 x 2.54 / 0.45 centimetres.
    EXPECT_NEAR(tibia->mLength, 7.4 * 2.54 / 0.45, 1e-9);
    // The factor is 2.54 / 0.45 written out to twelve decimals, so the tolerance is wider than for
    // the tibia. 7.2 file units come to about 40.64 centimetres.
    EXPECT_NEAR(skeleton->Find("lfemur")->mLength, 7.2 * 5.644444444444, 1e-6);
    // "axis 10 20 30 ZYX": code 10, the first angle about Z.
    YRyxAsfNode* head = skeleton->Find("head");
    EXPECT_EQ(head->mRotationOrder, 10);
    EXPECT_EQ(head->mDofCount, 3);
    EXPECT_EQ(head->mDofs[2], eAsfTx);
    double expected[16];
    // Starting from identity gives every element a defined value, whichever ones YmIJKtoR writes.
    std::copy(YmIdentity, YmIdentity + 16, expected);
    YmIJKtoR(expected, 10, 20, 30, 10);
    // Elements 0 to 10 cover the 3x3 rotation (0-2, 4-6 and 8-10) and the values between its rows,
    // 3 and 7. Elements 11 to 15 are not compared.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(head->mAxisMatrix[i], expected[i], 1e-12) << i;
    EXPECT_EQ(skeleton->mRootNode->mDofCount, 6);
}

// The root's position is in the file's length units, and places the root alone: its bones start
// where it stands, not as far again.
TEST_F(AsfFileTest, RootPositionPlacesTheRootInFileUnits)
{
    // The root orientation and the bone axis are both 0 90 0, so the bone's turn relative to its
    // parent must cancel out. With length 0.45, position 1 2 3 becomes about 5.644, 11.289 and
    // 16.933 centimetres.
    Skeleton skeleton = ParseAsf(":units\n  length 0.45\n:root\n  axis xyz\n  order tx ty tz rx ry rz\n"
                                 "  position 1 2 3\n  orientation 0 90 0\n"
                                 ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n"
                                 "    axis 0 90 0 xyz\n    dof rx\n  end\n:hierarchy\n");
    ASSERT_TRUE(skeleton);
    // The converted tree is never added to a scene here, so the test destroys it itself at the
    // end.
    YRyxNode* root = skeleton->ASFToRYX(m_manager, "", false);
    ASSERT_NE(root, nullptr);
    // Values in single precision.
    const double inch = 2.54 / 0.45;
    YRyxVector4 t, r;
    root->GetDefaultT(t);
    EXPECT_NEAR(t[0], 1 * inch, 1e-5);
    EXPECT_NEAR(t[1], 2 * inch, 1e-5);
    EXPECT_NEAR(t[2], 3 * inch, 1e-5);
    root->GetDefaultR(r);
    EXPECT_NEAR(r[1], 90.0, 1e-5);
    YRyxNode* bone = root->GetChild(0);
    ASSERT_NE(bone, nullptr);
    // The bone hangs directly under the root, so its local offset must be zero. Were the root
    // position applied to the bones too, about 5.644, 11.289, 16.933 would show up here.
    bone->GetDefaultT(t);
    EXPECT_NEAR(t.Length(), 0.0, 1e-5);
    // The bone's frame is the root's: no turn of its own.
    bone->GetDefaultR(r);
    EXPECT_NEAR(r.Length(), 0.0, 1e-5);
    m_manager.DestroyYRyxNode(root, true);
}

TEST_F(AsfFileTest, AxisKeywordsMapToOrderCodes)
{
    // Covers all six permutations of the three axes. The words are lower case here while the
    // sample file writes ZYX in capitals, and both spellings must give code 10.
    const std::pair<const char*, int> cases[] = {{"zyx", 10}, {"xzy", 6}, {"yxz", 2},
                                                 {"yzx", 8},  {"zxy", 4}, {"xyz", 0}};
    for (const auto& [word, code] : cases)
    {
        Skeleton skeleton = ParseAsf(kAsfRoot + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n"
                                                "    axis 0 0 30 " + word + "\n  end\n:hierarchy\n");
        ASSERT_TRUE(skeleton) << word;
        EXPECT_EQ(skeleton->Find("a")->mRotationOrder, code) << word;
    }
    // zyx: Rot(Z, 0) x Rot(Y, 0) x Rot(X, 30).
    Skeleton skeleton = ParseAsf(kAsfRoot + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n"
                                            "    axis 0 0 30 zyx\n  end\n:hierarchy\n");
    // Angles come back in the fixed order X, Y, Z, whatever the order in the file. The 30 was the
    // third number of the axis line and the third letter of zyx is x, so it must land in slot 0.
    // Read as xyz it would land in slot 2.
    double angles[3];
    YmRtoVXYZ(angles, skeleton->Find("a")->mAxisMatrix);
    EXPECT_NEAR(angles[0], 30, 1e-9);
    EXPECT_NEAR(angles[1], 0, 1e-9);
    EXPECT_NEAR(angles[2], 0, 1e-9);
}

TEST_F(AsfFileTest, ReadCases)
{
    struct Case
    {
        const char* label;
        std::string text;
        bool ok;
        // May be left empty when the result alone matters. It runs only for a file that was
        // accepted, since a refused one yields no skeleton to look at.
        std::function<void(YRyxAsfScene&)> check;
    };
    // The table pins down several rules. A file may end inside its hierarchy or skin section but
    // not inside documentation or units. Exactly one root section is needed, and it must precede
    // the bone data. Limits need one pair per DOF, on the same line or the next ones: two DOFs
    // with the single pair (-1 1) are refused. DOF words beyond six are dropped without an error,
    // so eight words leave a count of 6.
    const Case cases[] = {
        {"last section hierarchy", kAsfRoot + ":bonedata\n" + AsfBone("a") + ":hierarchy\n  begin\n", true,
         [](YRyxAsfScene& s) { EXPECT_NE(s.Find("a"), nullptr); }},
        {"last section skin", kAsfRoot + ":bonedata\n" + AsfBone("a") + ":skin one.skin\n", true, {}},
        {"ends inside documentation", ":documentation\n  text\n", false, {}},
        {"ends inside units", ":units\n  length 2\n", false, {}},
        {"no root", ":name x\n:hierarchy\n", false, {}},
        {"empty file", "", false, {}},
        {"bonedata before root", ":bonedata\n" + AsfBone("a") + kAsfRoot + ":hierarchy\n", false, {}},
        {"second root", kAsfRoot + kAsfRoot + ":hierarchy\n", false, {}},
        {"root as a bone name", kAsfRoot + ":bonedata\n" + AsfBone("root") + ":hierarchy\n", false, {}},
        {"bone without length",
         kAsfRoot + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n  end\n:hierarchy\n", false, {}},
        {"bone without name", kAsfRoot + ":bonedata\n  begin\n    direction 0 1 0\n    length 1\n  end\n:hierarchy\n",
         false, {}},
        {"unknown rotation order",
         kAsfRoot + ":bonedata\n" + AsfBone("a", "    axis 0 0 0 abc\n") + ":hierarchy\n", false, {}},
        {"dof with l", kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx ry rz l\n") + ":hierarchy\n", true,
         [](YRyxAsfScene& s) { EXPECT_EQ(s.Find("a")->mDofCount, 3); }},
        // A word that is no degree of freedom would leave the ones after it out of the bone.
        {"unknown dof word", kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx rq rz\n") + ":hierarchy\n", false,
         {}},
        {"unknown root order word", ":root\n  axis xyz\n  order tx ty tz rx rq rz\n:hierarchy\n", false, {}},
        {"dof line with a comment", kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx rz # two\n") + ":hierarchy\n",
         true, [](YRyxAsfScene& s) { EXPECT_EQ(s.Find("a")->mDofCount, 2); }},
        {"more than six dofs", kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof tx ty tz rx ry rz rx ry\n") + ":hierarchy\n",
         true, [](YRyxAsfScene& s) { EXPECT_EQ(s.Find("a")->mDofCount, 6); }},
        {"limits on the next lines",
         kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx ry\n    limits (-inf inf)\n    (-10 10)\n") + ":hierarchy\n",
         true, {}},
        {"limits missing", kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx ry\n    limits (-1 1)\n") + ":hierarchy\n",
         false, {}},
        {"keywords in any case and as prefixes",
         ":NAMES walk\n:Version 1.1\n:UNITS\n  LENGTH 2\n  angle rad\n" + kAsfRoot + ":hierarchy\n", true,
         [](YRyxAsfScene& s)
         {
             // The section was spelled ":NAMES", so a keyword matches when the known word is only
             // the start of what the file holds.
             EXPECT_STREQ(s.GetName(), "walk");
             EXPECT_EQ(s.mUnitLength, 2.0);
             // Radians are stored as a factor to degrees, 180 / pi.
             EXPECT_NEAR(s.mUnitAngle, 57.29577951308232, 1e-12);
         }},
        {"a zero length unit is not taken", ":units\n  length 0\n" + kAsfRoot + ":hierarchy\n", true,
         [](YRyxAsfScene& s) { EXPECT_EQ(s.mUnitLength, 1.0); }},
        {"names are kept to 255 bytes", ":name " + std::string(300, 'n') + "\n" + kAsfRoot + ":hierarchy\n", true,
         [](YRyxAsfScene& s) { EXPECT_EQ(std::string(s.GetName()), std::string(255, 'n')); }},
        {"unknown keyword skipped", ":what\n  x\n" + kAsfRoot + ":hierarchy\n", true, {}},
        {"stray line in bonedata", kAsfRoot + ":bonedata\n  stray\n" + AsfBone("a") + ":hierarchy\n", true,
         [](YRyxAsfScene& s) { EXPECT_NE(s.Find("a"), nullptr); }},
        {"hierarchy root line changes nothing",
         kAsfRoot + ":bonedata\n" + AsfBone("a") + AsfBone("b") + AsfBone("c") +
             ":hierarchy\n  begin\n    root a b\n    a b c\n    c b\n  end\n",
         true,
         [](YRyxAsfScene& s)
         {
             // Bone b stays under a although the last line reads "c b": a bone that already has a
             // parent other than the root is not moved by a later line. The "root a b" line is
             // passed over without an error.
             EXPECT_EQ(s.Find("b")->mParent, s.Find("a"));
             EXPECT_EQ(s.Find("c")->mParent, s.Find("a"));
         }},
        {"unknown parent", kAsfRoot + ":bonedata\n" + AsfBone("a") + ":hierarchy\n  begin\n    x a\n  end\n", false, {}},
        {"unknown child", kAsfRoot + ":bonedata\n" + AsfBone("a") + ":hierarchy\n  begin\n    a x\n  end\n", false, {}},
        {"cyclic hierarchy",
         kAsfRoot + ":bonedata\n" + AsfBone("a") + AsfBone("b") + ":hierarchy\n  begin\n    a b\n    b a\n  end\n",
         false, {}},
        {"bone under itself", kAsfRoot + ":bonedata\n" + AsfBone("a") + ":hierarchy\n  begin\n    a a\n  end\n", false,
         {}},
        // A skin line never swallows the section after it.
        {"skin before hierarchy",
         kAsfRoot + ":bonedata\n" + AsfBone("a") + AsfBone("b") + ":skin one.skin\n:hierarchy\n  begin\n    a b\n  end\n",
         true, [](YRyxAsfScene& s) { EXPECT_EQ(s.Find("b")->mParent, s.Find("a")); }},
    };
    for (const Case& c : cases)
    {
        // A refusal shows up as an empty Skeleton, so converting it to bool tells whether the text
        // was accepted.
        Skeleton skeleton = ParseAsf(c.text);
        EXPECT_EQ(bool(skeleton), c.ok) << c.label;
        if (skeleton && c.check) c.check(*skeleton);
    }
}

TEST_F(AsfFileTest, DeepChainsAreRefusedAtTheDepthLimit)
{
    // Builds a single line of bones, each the parent of the next. The bones have no axis line and
    // no indentation, and the reader must accept both.
    auto chain = [](int bones, bool reversed)
    {
        std::string text = kAsfRoot + ":bonedata\n";
        for (int i = 0; i < bones; ++i)
            text += "begin\nname b" + std::to_string(i) + "\ndirection 0 1 0\nlength 1\ndof rx\nend\n";
        text += ":hierarchy\nbegin\n";
        // A chain of n bones has n - 1 links, hence the bound i + 1 < bones.
        for (int i = 0; i + 1 < bones; ++i)
        {
            // Reversed order writes the deepest link first. With 4 bones the lines are "b2 b3",
            // "b1 b2", "b0 b1", so each one hangs an already built tree under a new parent, and
            // the depth check has to count that whole tree and not just the bone named.
            const int k = reversed ? bones - 2 - i : i;
            text += "b" + std::to_string(k) + " b" + std::to_string(k + 1) + "\n";
        }
        return text + "end\n";
    };
    // The root itself does not count towards the limit: a chain of kMaxDepth bones directly under
    // it still passes, and one more bone fails in either order.
    EXPECT_TRUE(ParseAsf(chain(YRyxAsfNode::kMaxDepth, false)));
    EXPECT_TRUE(ParseAsf(chain(YRyxAsfNode::kMaxDepth, true)));
    EXPECT_FALSE(ParseAsf(chain(YRyxAsfNode::kMaxDepth + 1, false)));
    EXPECT_FALSE(ParseAsf(chain(YRyxAsfNode::kMaxDepth + 1, true)));
}

// Trees are joined in whatever order the hierarchy lines come: the depth limit counts through
// every join, a cycle through a joined tree is refused, and the root keeps the bones still under
// it in their order, after a refusal too.
TEST_F(AsfFileTest, HierarchyJoinsTreesInAnyOrder)
{
    auto bones = [](int count)
    {
        std::string text = kAsfRoot + ":bonedata\n";
        for (int i = 0; i < count; ++i)
            text += AsfBone("b" + std::to_string(i));
        return text;
    };
    auto shuffledChain = [&](int count)
    {
        // Holds one entry per link. Entry k stands for the line that puts bone k + 1 under bone k.
        std::vector<int> order(size_t(count - 1));
        std::iota(order.begin(), order.end(), 0);
        // The fixed seed repeats the same shuffle on each run with a given standard library, so a
        // failure can be reproduced.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::string text = bones(count) + ":hierarchy\nbegin\n";
        for (int k : order)
            text += "b" + std::to_string(k) + " b" + std::to_string(k + 1) + "\n";
        return text + "end\n";
    };
    Skeleton deepest = ParseAsf(shuffledChain(YRyxAsfNode::kMaxDepth));
    ASSERT_TRUE(deepest);
    const std::string last = "b" + std::to_string(YRyxAsfNode::kMaxDepth - 1);
    int depth = 0;
    // Counts the steps from the last bone up to the root. Exactly kMaxDepth steps prove that the
    // shuffled lines were joined into one chain with no link lost.
    for (YRyxAsfNode* bone = deepest->Find(last.c_str()); bone != deepest->mRootNode; bone = bone->mParent)
        ++depth;
    EXPECT_EQ(depth, YRyxAsfNode::kMaxDepth);
    EXPECT_FALSE(ParseAsf(shuffledChain(YRyxAsfNode::kMaxDepth + 1)));

    auto rootChildren = [](YRyxAsfScene& scene)
    {
        std::vector<std::string> names;
        for (const YRyxAsfNode* child : scene.mRootNode->mChildren)
        {
            // Checks the parent pointer against the child list, since a move has to update both
            // sides together.
            EXPECT_EQ(child->mParent, scene.mRootNode) << child->mName;
            names.emplace_back(child->mName);
        }
        return names;
    };
    // All five bones start under the root in file order. The two lines take b1 and b3 away, and
    // the remaining b0, b2, b4 must keep their order.
    Skeleton moved = ParseAsf(bones(5) + ":hierarchy\nbegin\nb4 b1\nb0 b3\nend\n");
    ASSERT_TRUE(moved);
    EXPECT_EQ(rootChildren(*moved), (std::vector<std::string>{"b0", "b2", "b4"}));
    EXPECT_EQ(moved->Find("b1")->mParent, moved->Find("b4"));

    // Reads through the file class and not through ParseAsf, because the scene has to be inspected
    // after the refusal and ParseAsf returns none in that case.
    const std::string path = Put("cycle.asf", bones(4) + ":hierarchy\nbegin\nb0 b1\nb1 b2\nb2 b0\nend\n");
    YRyxFileAcclaimAsf file(false);
    ASSERT_EQ(file.Open(path.c_str(), "r"), 0);
    Skeleton refused(new YRyxAsfScene);
    EXPECT_FALSE(file.Read(refused.get(), false));
    // The first two lines were already carried out when "b2 b0" closed the cycle, so b1 and b2
    // have left the root. Only the offending join is missing; the earlier ones are not undone.
    EXPECT_EQ(rootChildren(*refused), (std::vector<std::string>{"b0", "b3"}));
    EXPECT_EQ(refused->Find("b2")->mParent, refused->Find("b1"));
}

TEST_F(AsfFileTest, ReaderBuildsNodesUnderTheReference)
{
    const std::string path = DataPath("walk.asf");
    // On success the returned options carry the parsed ASF scene, while the nodes built from it go
    // into the manager and the scene.
    Options options = ReadAsf(path);
    ASSERT_TRUE(options);
    ASSERT_NE(options->GetASFScene(), nullptr);
    EXPECT_TRUE(options->GetASFScene()->Is(YRyxAsfScene::ClassId));
    YRyxNode* reference = TopNode("Model::walk:reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(ChildNames(reference), std::vector<std::string>{"root"});
    // The DOF-less hip bone is gone; its child hangs under the root, after the others.
    EXPECT_EQ(ChildNames(reference->GetChild(0)), (std::vector<std::string>{"lowerback", "lfemur"}));
    EXPECT_NE(Node("ltibia_End"), nullptr);
}

TEST_F(AsfFileTest, ReaderOptions)
{
    const std::string text = ":name\n" + kAsfRoot + ":bonedata\n" + AsfBone("hip", "") + AsfBone("leg") +
                             ":hierarchy\n  begin\n    hip leg\n  end\n";
    const std::string path = Put("unnamed.asf", text);
    // The hip has no DOFs and would normally be left out, with its child moved up to the root.
    // This option keeps it, so the root's child is the hip and not the leg.
    Options kept = ReadAsf(path, [](YStreamOptionsMotion& o)
                           { o.SetOption(YStreamOptionsMotion::eImportDummyNodes, YStreamOptionsMotion::eOn); });
    ASSERT_TRUE(kept);
    // ":name" without a name reads as "Untitled".
    YRyxNode* reference = TopNode("Model::Untitled:reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(ChildNames(reference->GetChild(0)), std::vector<std::string>{"hip"});

    // A second scene keeps the nodes of the first read out of the child list checked below.
    YRyxScene* other = m_manager.CreateYRyxScene();
    // With the reference node switched off, the skeleton's root hangs directly under the scene
    // root. The null argument takes the place of the error output used in ReaderErrors.
    Options flat = ReadAsf(
        Put("plain.asf", kAsfRoot + ":hierarchy\n"),
        [](YStreamOptionsMotion& o)
        { o.SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOff); },
        nullptr, other);
    ASSERT_TRUE(flat);
    EXPECT_EQ(ChildNames(other->GetRootNode()), std::vector<std::string>{"root"});
}

TEST_F(AsfFileTest, ReaderErrors)
{
    YRyxReaderAcclaimAsf reader(m_manager);
    // Neither a file nor options are given, and the missing file is what gets reported. The
    // missing options are reported only once a file is open, as the later Read shows.
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_FALSE(reader.FileOpen(Path("missing.asf").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    // Closing fails when the preceding open failed. The writer differs: its FileClose succeeds
    // after a failed FileCreate.
    EXPECT_FALSE(reader.FileClose());
    ASSERT_TRUE(reader.FileOpen(DataPath("walk.asf").c_str()));
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    EXPECT_TRUE(reader.FileClose());

    // A refused file: the cause, the line and the file.
    const std::pair<std::string, std::string> refused[] = {
        {kAsfRoot + ":bonedata\n" + AsfBone("a", "    dof rx rq rz\n") + ":hierarchy\n",
         "line 10: Unknown degree of freedom (rq)"},
        // Cut in a section: the sections after it are lost.
        {kAsfRoot, "line 3: the file ends in its \":root\" section"},
        {":version 1.10\n:name x\n", "line 2: the file ends in its \":name\" section"},
    };
    for (const auto& [text, cause] : refused)
    {
        // One reader serves every refused file, so a failed read must leave it able to close and
        // open the next one.
        ASSERT_TRUE(reader.FileOpen(Put("refused.asf", text).c_str()));
        {
            // The options live only inside this block. The error checked after it must therefore
            // be kept by the reader itself.
            Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
            EXPECT_FALSE(reader.Read(*m_scene, options.get()));
        }
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
        // The message quotes the bare file name although the file was opened by its path.
        EXPECT_EQ(reader.GetLastErrorString(), "File is corrupted (ASF, " + cause + ") in \"refused.asf\"");
        EXPECT_TRUE(reader.FileClose());
    }

    // Two bones of one name: the message box lists it, nothing stays behind.
    static std::string shown;
    // Taken before the read, so the comparison at the end shows that the refused import left no
    // extra node in the manager.
    const int nodes = m_manager.GetYRyxNodeCount();
    int error = -1;
    Options options = ReadAsf(Put("twice.asf", kAsfRoot + ":bonedata\n" + AsfBone("a") + AsfBone("a") + ":hierarchy\n"),
                              [](YStreamOptionsMotion& o)
                              {
                                  // The lambda captures nothing and can reach the text only
                                  // because that string is static.
                                  o.ErrorBoxCallback = [](const char* title, const char* message, const char*,
                                                          const char*, const char*, int)
                                  {
                                      shown = std::string(title) + "|" + message;
                                      return 1;
                                  };
                              },
                              &error);
    EXPECT_FALSE(options);
    EXPECT_EQ(error, YRyxReader::eFileCorrupted);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
    // title, the separator and the first words of the message.
    EXPECT_EQ(shown.rfind("Error|Duplicate names found in twice.asf:", 0), 0u) << shown;
    EXPECT_NE(shown.find("a"), std::string::npos);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(AsfFileTest, WriterRefusesNamesAndScenes)
{
    YRyxWriterAcclaimAsf writer(m_manager);
    Options options(static_cast<YStreamOptionsMotion*>(writer.GetWriteOptions()));
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eExportFrameRate), YStreamOptionsMotion::eOn);
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eExportFrameRange), YStreamOptionsMotion::eOff);
    EXPECT_FALSE(writer.Write(*m_scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.FileCreate(Path("no/such/folder.asf").c_str()));
    // The text contains the full path and the system's own reason for the failure, unlike the
    // reader's message, which holds only the file name.
    EXPECT_STREQ(writer.GetLastErrorString(), ("Cannot open file \"" + Path("no/such/folder.asf") +
                                               "\" for writing (No such file or directory).")
                                                  .c_str());
    EXPECT_TRUE(writer.FileClose());

    struct Case
    {
        const char* label;
        const char* top;
        const char* child;
        // A value of -1 marks the case that must succeed. The loop tests for a negative number, so
        // the other rows hold the error code expected from the writer.
        int error;
    };
    // The good case has to stay last. Each round writes the same out.asf with the same options,
    // and the checks after the loop look at what the final round left in both.
    const Case cases[] = {
        {"no selected root", nullptr, nullptr, YRyxWriter::eFileNotCreated},
        {"a space in a name", "top", "a b", YRyxWriter::eUnidentifiedError},
        {"root below the top", "top", "root", YRyxWriter::eUnidentifiedError},
        {"root as the top", "root", "leg", -1},
    };
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        // Without a top name the scene stays empty, which is how the first case gets a scene with
        // no skeleton.
        if (c.top)
        {
            YRyxNode* top = m_manager.CreateYRyxNode(c.top);
            // The writer takes the selected node as the skeleton's root.
            top->SetSelected(true);
            scene->GetRootNode()->AddChild(top);
            YRyxNode* child = m_manager.CreateYRyxNode(c.child);
            child->SetDefaultT(YRyxVector4(0, 1, 0, 1));
            top->AddChild(child);
            // Gives the child a bone to end at: the 2 centimetres to "foot" become the length of
            // "leg".
            YRyxNode* grandChild = m_manager.CreateYRyxNode("foot");
            grandChild->SetDefaultT(YRyxVector4(0, 2, 0, 1));
            child->AddChild(grandChild);
        }
        ASSERT_TRUE(writer.FileCreate(Path("out.asf").c_str()));
        const bool ok = writer.Write(*scene, options.get());
        EXPECT_EQ(ok, c.error < 0) << c.label;
        if (!ok)
        {
            EXPECT_EQ(writer.GetLastErrorID(), c.error) << c.label;
        }
        if (c.error == YRyxWriter::eFileNotCreated)
        {
            EXPECT_STREQ(writer.GetLastErrorString(),
                         "Scene must have a single root node. The scene holds no skeleton.");
        }
        // The file is closed after refused writes as well, so the next round can create it again
        // and the text read after the loop is complete.
        EXPECT_TRUE(writer.FileClose()) << c.label;
    }
    // The skeleton of the good case stays in the options.
    EXPECT_NE(options->GetASFScene(), nullptr);
    const std::string text = ReadFile(Path("out.asf"));
    // A top node named "root" is written as the root section itself and not as a bone, with all
    // six DOFs.
    EXPECT_NE(text.find(":root\n  axis xyz\n  order  tx ty tz rx ry rz\n  position 0 0 0\n"), std::string::npos)
        << text;
    // The root's only child is offset: a dummy bone without DOFs carries the offset.
    EXPECT_NE(text.find("  begin\n    id 1\n    name legDummy\n    direction 0 1 0\n    length 0.393701\n"
                        "    axis 0 0 0 xyz\n  end\n"),
              std::string::npos)
        << text;
    // Lengths are written in inches: the offset of 2 centimetres to the foot gives 2 / 2.54 =
    // 0.787402, and the dummy's 1 centimetre gives 0.393701. The dummy took id 1, so the first
    // real bone has id 2.
    EXPECT_NE(text.find("    id 2\n    name leg\n    direction 0 1 0\n    length 0.787402\n    axis 0 0 0 xyz\n"
                        "    dof rx ry rz\n"),
              std::string::npos)
        << text;
    // The leaf "foot" is the user's, a bone of no length.
    EXPECT_NE(
        text.find("    name foot\n    direction 0 0 0\n    length 0\n    axis 0 0 0 xyz\n    dof rx ry rz\n"),
        std::string::npos)
        << text;
    // In the scene "leg" is a direct child of the root, but in the file the dummy stands between
    // them, so it must appear both as a child of root and as the parent of leg.
    EXPECT_NE(text.find(":hierarchy\n  begin\n    root legDummy\n    legDummy leg\n    leg foot\n  end\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ASF file generated by Dorvane"), std::string::npos);
}

} // namespace asffiletest
