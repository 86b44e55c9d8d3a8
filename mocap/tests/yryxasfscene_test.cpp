// The skeleton scene: end nodes, dummies, end sites, DOF sampling, joint limits and dummy removal.
#include "mocap/tests/yryxacclaimtest.h"

#include "fcurve/yfcurveglobal.h"
#include "foundation/ymathutils.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnodelimits.h"

#include <cmath>

namespace asfscenetest
{
using namespace ryxacclaimtest;

class AsfSceneTest : public AcclaimTest
{
protected:
    // An SDK node with a default translation under the parent (the scene root when null).
    YRyxNode* AddNode(const char* name, YRyxNode* parent, double x, double y, double z)
    {
        YRyxNode* node = m_manager.CreateYRyxNode(name);
        node->SetDefaultT(YRyxVector4(x, y, z, 1.0));
        (parent ? parent : m_scene->GetRootNode())->AddChild(node);
        return node;
    }

    // A take "Take" made current with one key on the node's rotation X.
    void Animate(YRyxNode* node)
    {
        node->CreateTakeNode("Take");
        node->SetCurrentTakeNode("Take");
        node->GetCurrentTakeNode()->GetEulerRotationX()->KeyAdd(YTime(0), YFCurveKey());
    }

    static std::vector<std::string> Names(YRyxAsfNode* node)
    {
        std::vector<std::string> names;
        for (YRyxAsfNode* child : node->mChildren)
            names.push_back(child->mName);
        return names;
    }
};

const char* const kSceneTwoBones = ":root\n  axis xyz\n  order tx ty tz rx ry rz\n"
                                   ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 2\n"
                                   "    axis 0 0 0 xyz\n    dof rx\n  end\n"
                                   "  begin\n    name b\n    direction 1 0 0\n    length 0\n"
                                   "    axis 0 0 0 xyz\n    dof rx ry rz\n  end\n:hierarchy\n";

TEST_F(AsfSceneTest, EndNodesOnlyForBonesWithLength)
{
    Skeleton skeleton = ParseAsf(kSceneTwoBones);
    ASSERT_TRUE(skeleton);
    YRyxNode* root = skeleton->ASFToRYX(m_manager, "", false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ChildNames(root->GetChild(0)), std::vector<std::string>{"a_End"});
    EXPECT_EQ(root->GetChild(1)->GetChildCount(), 0);
    // The end node sits at the bone's end, in the bone's axes: 2 inches up.
    YRyxVector4 t;
    root->GetChild(0)->GetChild(0)->GetDefaultT(t);
    EXPECT_NEAR(t[1], 2 * 2.54, 1e-9);
    EXPECT_TRUE(root->GetSkeleton());
    m_manager.DestroyYRyxNode(root, true);
}

TEST_F(AsfSceneTest, DummiesForOffsetChildAndDifferingSiblings)
{
    struct Case
    {
        const char* label;
        std::vector<std::array<double, 3>> offsets;
        std::vector<std::string> rootChildren;
    };
    const Case cases[] = {
        {"single child at the origin", {{0, 0, 0}}, {"c0"}},
        {"single child offset", {{0, 3, 0}}, {"c0Dummy"}},
        {"siblings sharing one offset", {{1, 2, 0}, {1, 2, 0}}, {"c0", "c1"}},
        {"siblings differing", {{1, 2, 0}, {1, 2, 0}, {0, 2, 0}}, {"c0Dummy", "c1Dummy", "c2Dummy"}},
    };
    for (const Case& c : cases)
    {
        YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            YRyxNode* child = AddNode(("c" + std::to_string(i)).c_str(), top, c.offsets[i][0], c.offsets[i][1],
                                      c.offsets[i][2]);
            // Grandchildren keep every child a bone with length.
            AddNode(("g" + std::to_string(i)).c_str(), child, 0, 1, 0);
        }
        YRyxAsfScene skeleton;
        ASSERT_EQ(skeleton.RYXToASF(top, false, YRyxVector4(1, 1, 1, 1)), 1) << c.label;
        EXPECT_STREQ(skeleton.GetName(), "ASF");
        EXPECT_EQ(Names(skeleton.mRootNode), c.rootChildren) << c.label;
        for (YRyxAsfNode* child : skeleton.mRootNode->mChildren)
            if (std::string(child->mName).find("Dummy") != std::string::npos)
            {
                EXPECT_EQ(child->mDofCount, 0) << c.label;
                ASSERT_EQ(child->mChildren.size(), 1u) << c.label;
                EXPECT_EQ(child->mChildren[0]->mDofCount, 3) << c.label;
            }
        m_manager.DestroyYRyxNode(top, true);
    }
}

TEST_F(AsfSceneTest, UnanimatedLeavesAreDroppedAnimatedOnesStay)
{
    YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
    YRyxNode* arm = AddNode("arm", top, 0, 0, 0);
    AddNode("still", arm, 0, 0, 0);
    Animate(AddNode("moving", arm, 0, 0, 0));
    YRyxAsfScene skeleton;
    ASSERT_EQ(skeleton.RYXToASF(top, true, YRyxVector4(1, 1, 1, 1)), 1);
    YRyxAsfNode* bone = skeleton.Find("arm");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(Names(bone), std::vector<std::string>{"moving"});
    EXPECT_EQ(bone->mChildren[0]->mLength, 0.0);
    // With translation: tx ty tz rx ry rz.
    EXPECT_EQ(bone->mDofCount, 6);
    EXPECT_EQ(skeleton.mRootNode->mDofs[3], eAsfRx);
}

TEST_F(AsfSceneTest, LongNodeNamesAreCutAt255Bytes)
{
    const std::string name(300, 'n');
    YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
    YRyxNode* child = AddNode(name.c_str(), top, 0, 2, 0);
    AddNode("tip", child, 0, 1, 0);
    YRyxAsfScene skeleton;
    ASSERT_EQ(skeleton.RYXToASF(top, false, YRyxVector4(1, 1, 1, 1)), 1);
    // The offset child gets a dummy: its name is cut after "Dummy" was appended.
    ASSERT_EQ(skeleton.mRootNode->mChildren.size(), 1u);
    YRyxAsfNode* dummy = skeleton.mRootNode->mChildren[0];
    EXPECT_EQ(std::string(dummy->mName), std::string(255, 'n'));
    ASSERT_EQ(dummy->mChildren.size(), 1u);
    EXPECT_EQ(std::string(dummy->mChildren[0]->mName), std::string(255, 'n'));
}

TEST_F(AsfSceneTest, TooDeepAHierarchyBuildsNoSkeleton)
{
    YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
    YRyxNode* parent = top;
    for (int i = 0; i <= YRyxAsfNode::kMaxDepth; ++i)
        parent = AddNode(("n" + std::to_string(i)).c_str(), parent, 0, 1, 0);
    YRyxAsfScene skeleton;
    EXPECT_EQ(skeleton.RYXToASF(top, false, YRyxVector4(1, 1, 1, 1)), 0);
    EXPECT_EQ(skeleton.mRootNode, nullptr);
}

TEST_F(AsfSceneTest, SamplingOnOneFrameLeavesNoCurves)
{
    ReducerOff reducer;
    Skeleton skeleton = ParseAsf(kSceneTwoBones);
    ASSERT_TRUE(skeleton);
    YRyxAsfNode* root = skeleton->mRootNode;
    YRyxAsfNode* a = skeleton->Find("a");
    root->CreateDataFromDOF();
    ASSERT_NE(a->mRCurves[0], nullptr);
    EXPECT_EQ(a->mTCurves[0], nullptr);
    root->StartSamplingData();
    const double values[6] = {45, 0, 0, 0, 0, 0};
    a->AddSampleFromDOF(values, YTime(0), 1.0, 1.0);
    root->StopSamplingData();
    EXPECT_EQ(a->mRCurves[0], nullptr);
    // The SDK node keeps its defaults only.
    YRyxNode* node = skeleton->ASFToRYX(m_manager, "Take", false);
    YRyxNode* bone = node->FindChild("a", true);
    EXPECT_EQ(bone->GetCurrentTakeNode()->GetEulerRotationX()->KeyGetCount(), 0);
    m_manager.DestroyYRyxNode(node, true);
}

TEST_F(AsfSceneTest, SamplesTurnAboutTheBoneAxes)
{
    ReducerOff reducer;
    // Bone "b" turns its frame 90 degrees about Z.
    Skeleton skeleton = ParseAsf(":root\n  axis xyz\n  order tx ty tz rx ry rz\n:bonedata\n  begin\n    name b\n"
                                 "    direction 0 1 0\n    length 1\n    axis 0 0 90 xyz\n    dof rx\n  end\n:skin\n");
    ASSERT_TRUE(skeleton);
    YRyxAsfNode* root = skeleton->mRootNode;
    YRyxAsfNode* b = skeleton->Find("b");
    root->CreateDataFromDOF();
    root->StartSamplingData();
    for (int f = 0; f < 2; ++f)
    {
        const double rootValues[6] = {1.0 * f, 2, 3, 0, 0, 0};
        root->AddSampleFromDOF(rootValues, YTime(f * 1000), 2.54, 1.0);
        const double values[6] = {30.0 * f, 0, 0, 0, 0, 0};
        b->AddSampleFromDOF(values, YTime(f * 1000), 2.54, 1.0);
    }
    root->StopSamplingData();
    ASSERT_NE(b->mRCurves[0], nullptr);
    // R = EulerXYZ(Rx(30) x C x Cparent⁻¹) with C = Rz(90): the DOF turns first, then the bone frame.
    const double expected[3] = {30, 0, 90};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(b->mRCurves[c]->KeyGetValue(1), expected[c], 1e-4) << c;
    EXPECT_NEAR(root->mTCurves[0]->KeyGetValue(1), 2.54, 1e-6);
    EXPECT_NEAR(root->mTCurves[2]->KeyGetValue(0), 3 * 2.54, 1e-5);
}

TEST_F(AsfSceneTest, LimitsForOneRotationAndNoneForThree)
{
    Skeleton skeleton = ParseAsf(kSceneTwoBones);
    ASSERT_TRUE(skeleton);
    YRyxNode* root = skeleton->ASFToRYX(m_manager, "", true);
    ASSERT_NE(root, nullptr);
    YRyxLimitsUtilities a(root->FindChild("a", true)->GetLimits());
    EXPECT_TRUE(a.GetEnable(YRyxLimitsUtilities::eRotation));
    EXPECT_EQ(a.GetMin(YRyxLimitsUtilities::eRotation), YRyxVector4(0, 0, -180));
    EXPECT_EQ(a.GetMax(YRyxLimitsUtilities::eRotation), YRyxVector4(0, 0, 180));
    // Order code 10: the axes Z, Y and their cross product.
    double p[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}, post[3];
    YmRtoVXYZ(post, p);
    EXPECT_EQ(a.GetRotationAxis(), YRyxVector4(post[0], post[1], post[2]));
    // No translation DOF: the translation is locked.
    EXPECT_TRUE(a.GetEnable(YRyxLimitsUtilities::eTranslation));
    YRyxLimitsUtilities b(root->FindChild("b", true)->GetLimits());
    EXPECT_FALSE(b.GetEnable(YRyxLimitsUtilities::eRotation));
    m_manager.DestroyYRyxNode(root, true);
}

TEST_F(AsfSceneTest, DofOrderTable)
{
    struct Case
    {
        std::vector<int> dofs;
        int code;
    };
    const Case cases[] = {{{eAsfRx, eAsfRy, eAsfRz}, 0}, {{eAsfRz, eAsfRy, eAsfRx}, 10}, {{eAsfRx, eAsfRz, eAsfRy}, 2},
                          {{eAsfRy, eAsfRz, eAsfRx}, 4}, {{eAsfRy, eAsfRx, eAsfRz}, 6}, {{eAsfRz, eAsfRx, eAsfRy}, 8},
                          {{eAsfRx}, 10},                {{eAsfTx}, 0},                 {{eAsfRy, eAsfTx}, 8}};
    for (const Case& c : cases)
    {
        YRyxAsfNode node;
        for (int dof : c.dofs)
            node.AddDof(dof);
        EXPECT_EQ(node.GetDofRotationOrder(), c.code) << c.dofs.size();
    }
}

TEST_F(AsfSceneTest, DummyRemovalCollapsesBonesWithoutDofs)
{
    const std::string text = ":root\n  axis xyz\n  order tx ty tz rx ry rz\n:bonedata\n"
                             "  begin\n    name hip\n    direction 1 0 0\n    length 1\n    axis 0 0 0 xyz\n  end\n"
                             "  begin\n    name leg\n    direction 0 -1 0\n    length 2\n    axis 0 0 0 xyz\n"
                             "    dof rx\n  end\n"
                             "  begin\n    name foot\n    direction 0 0 1\n    length 1\n    axis 0 0 0 xyz\n  end\n"
                             ":hierarchy\n  begin\n    root hip\n    hip leg\n    leg foot\n  end\n";
    Skeleton kept = ParseAsf(text, false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Names(kept->mRootNode), std::vector<std::string>{"hip"});
    Skeleton removed = ParseAsf(text, true);
    ASSERT_TRUE(removed);
    EXPECT_EQ(Names(removed->mRootNode), std::vector<std::string>{"leg"});
    EXPECT_TRUE(removed->Find("leg")->mChildren.empty());
    // The leg now starts where the hip ended: one inch along X, in centimetres.
    EXPECT_NEAR(removed->Find("leg")->mDefaultT[0], 2.54, 1e-9);
}

} // namespace asfscenetest
