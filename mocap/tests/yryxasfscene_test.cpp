// The skeleton scene: end nodes, dummies, end sites, DOF sampling, joint limits and dummy removal.
#include "mocap/tests/yryxacclaimtest.h"

#include "fcurve/yfcurveglobal.h"
#include "foundation/ymathutils.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"

#include <algorithm>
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
    // The root has no bone: every child it holds away from itself hangs from a dummy. Below it,
    // siblings sharing one offset share their parent's bone.
    struct Case
    {
        const char* label;
        bool belowRoot; // the children hang from a bone "mid" at the root's origin
        std::vector<std::array<double, 3>> offsets;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"single child at the origin", false, {{0, 0, 0}}, {"c0"}},
        {"single child offset", false, {{0, 3, 0}}, {"c0Dummy"}},
        {"root's children sharing one offset", false, {{1, 2, 0}, {1, 2, 0}}, {"c0Dummy", "c1Dummy"}},
        {"siblings sharing one offset", true, {{1, 2, 0}, {1, 2, 0}}, {"c0", "c1"}},
        {"siblings differing", true, {{1, 2, 0}, {1, 2, 0}, {0, 2, 0}}, {"c0Dummy", "c1Dummy", "c2Dummy"}},
    };
    for (const Case& c : cases)
    {
        YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
        YRyxNode* parent = c.belowRoot ? AddNode("mid", top, 0, 0, 0) : top;
        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            YRyxNode* child = AddNode(("c" + std::to_string(i)).c_str(), parent, c.offsets[i][0],
                                      c.offsets[i][1], c.offsets[i][2]);
            // Grandchildren keep every child a bone with length.
            AddNode(("g" + std::to_string(i)).c_str(), child, 0, 1, 0);
        }
        YRyxAsfScene skeleton;
        ASSERT_EQ(skeleton.RYXToASF(top, false, YRyxVector4(1, 1, 1, 1)), 1) << c.label;
        EXPECT_STREQ(skeleton.GetName(), "ASF");
        YRyxAsfNode* bone = c.belowRoot ? skeleton.Find("mid") : skeleton.mRootNode;
        ASSERT_NE(bone, nullptr) << c.label;
        EXPECT_EQ(Names(bone), c.children) << c.label;
        for (YRyxAsfNode* child : bone->mChildren)
            if (std::string(child->mName).find("Dummy") != std::string::npos)
            {
                EXPECT_EQ(child->mDofCount, 0) << c.label;
                ASSERT_EQ(child->mChildren.size(), 1u) << c.label;
                EXPECT_EQ(child->mChildren[0]->mDofCount, 3) << c.label;
            }
        m_manager.DestroyYRyxNode(top, true);
    }
}

// The end a reader gives a bone ("arm_End") goes unless animated; the user's leaves stay, still or
// moving, as bones of no length.
TEST_F(AsfSceneTest, EndSitesAreDroppedUserLeavesStay)
{
    YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
    YRyxNode* arm = AddNode("arm", top, 0, 0, 0);
    AddNode("arm_End", arm, 0, 0, 0);
    AddNode("still", arm, 0, 0, 0);
    Animate(AddNode("moving", arm, 0, 0, 0));
    YRyxNode* hand = AddNode("hand", top, 0, 0, 0);
    Animate(AddNode("hand_End", hand, 0, 0, 0));
    YRyxAsfScene skeleton;
    ASSERT_EQ(skeleton.RYXToASF(top, true, YRyxVector4(1, 1, 1, 1)), 1);
    YRyxAsfNode* bone = skeleton.Find("arm");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(Names(bone), (std::vector<std::string>{"still", "moving"}));
    EXPECT_EQ(bone->mChildren[0]->mLength, 0.0);
    ASSERT_NE(skeleton.Find("hand"), nullptr);
    EXPECT_EQ(Names(skeleton.Find("hand")), std::vector<std::string>{"hand_End"});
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

// Each bone binds the first node of its name, depth first, below the node its parent bone bound: a
// node of that name outside that subtree, even one met first, is not it; a bone without a node
// leaves its children to search below the node above.
TEST_F(AsfSceneTest, MergeBindsEachBoneToTheFirstNodeOfItsNameBelowItsParentsNode)
{
    const char* const text = ":root\n  axis xyz\n  order tx ty tz rx ry rz\n:bonedata\n"
                              "  begin\n    name a\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n    dof rx\n  end\n"
                              "  begin\n    name b\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n    dof rx\n  end\n"
                              "  begin\n    name gone\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n    dof rx\n  end\n"
                              "  begin\n    name c\n    direction 0 1 0\n    length 1\n    axis 0 0 0 xyz\n    dof rx\n  end\n"
                              ":hierarchy\n  begin\n    root a gone\n    a b\n    gone c\n  end\n";
    Skeleton skeleton = ParseAsf(text);
    ASSERT_TRUE(skeleton);
    // top > (x > b), (a > mid > (b, b)), c
    YRyxNode* top = AddNode("top", nullptr, 0, 0, 0);
    YRyxNode* outside = AddNode("b", AddNode("x", top, 0, 0, 0), 0, 0, 0);
    YRyxNode* a = AddNode("a", top, 0, 0, 0);
    YRyxNode* mid = AddNode("mid", a, 0, 0, 0);
    YRyxNode* inside = AddNode("b", mid, 0, 0, 0);
    YRyxNode* second = AddNode("b", mid, 0, 0, 0);
    YRyxNode* c = AddNode("c", top, 0, 0, 0);
    for (YRyxNode* node : {top, outside, a, mid, inside, second, c})
        Animate(node);
    ASSERT_EQ(skeleton->MergeRYXToASF(top), 1);
    const auto rotationOf = [](YRyxNode* node)
    {
        YRyxAsfNode probe;
        probe.GetYFCurvePointers(node);
        return probe.mRCurveNode;
    };
    struct Case
    {
        const char* bone;
        YRyxNode* node;
    };
    for (const Case& bound : {Case{"a", a}, Case{"b", inside}, Case{"c", c}})
    {
        YRyxAsfNode* bone = skeleton->Find(bound.bone);
        ASSERT_NE(bone, nullptr) << bound.bone;
        EXPECT_EQ(bone->mRCurveNode, rotationOf(bound.node)) << bound.bone;
    }
    EXPECT_EQ(skeleton->Find("gone")->mRCurveNode, nullptr);
    EXPECT_NE(rotationOf(outside), rotationOf(inside));
    m_manager.DestroyYRyxNode(top, true);
}

TEST_F(AsfSceneTest, SamplingOnOneFrameKeepsThatFrame)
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
    EXPECT_TRUE(root->StopSamplingData());
    ASSERT_NE(a->mRCurves[0], nullptr);
    // The SDK node gets the frame's key.
    YRyxNode* node = skeleton->ASFToRYX(m_manager, "Take", false);
    YRyxNode* bone = node->FindChild("a", true);
    YFCurve* x = bone->GetCurrentTakeNode()->GetEulerRotationX();
    ASSERT_EQ(x->KeyGetCount(), 1);
    EXPECT_NEAR(x->KeyGetValue(0), 45.0, 1e-4);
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
    EXPECT_TRUE(root->StopSamplingData());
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

namespace asfmergetest
{
using namespace ryxacclaimtest;

// Hears the connections made on the node properties it is registered on and runs a hook after
// each, until the hook answers true.
class ConnectListener : public YPlug
{
public:
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override
    {
        if (action == yConnectSrcEnd && hook && hook()) hook = nullptr;
        return YPlug::PlugNotify(callstack, action, plug, index, peer, type, other);
    }
    std::function<bool()> hook;
};

// A skeleton "root" > "hub" > bones merged onto a scene holding "root" > "hub" > children. Each
// bone's default X is its position plus 1, so a node shows which bone reached it last.
class AsfMergeTest : public AcclaimTest
{
protected:
    YRyxNode* Add(const std::string& name, YRyxNode* parent, bool skeleton = true)
    {
        YRyxNode* node = m_manager.CreateYRyxNode(name.c_str());
        if (skeleton) node->SetNodeAttribute(m_manager.CreateYRyxSkeleton());
        parent->AddChild(node);
        return node;
    }

    // Scene children "a" are skeleton nodes, "a-" plain ones.
    void MakeScene(const std::vector<std::string>& children)
    {
        m_hub = Add("hub", Add("root", m_scene->GetRootNode()));
        for (const std::string& child : children)
        {
            const bool plain = child.back() == '-';
            m_before.push_back(Add(plain ? child.substr(0, child.size() - 1) : child, m_hub, !plain));
        }
    }

    void MakeSkeleton(const std::vector<std::string>& bones)
    {
        m_skeleton = std::make_unique<YRyxAsfScene>();
        m_skeleton->mRootNode = new YRyxAsfNode;
        m_skeleton->mRootNode->SetName("root");
        auto* hub = new YRyxAsfNode;
        hub->SetName("hub");
        m_skeleton->mRootNode->AddChild(hub);
        for (size_t i = 0; i < bones.size(); ++i)
        {
            auto* bone = new YRyxAsfNode;
            bone->SetName(bones[i].c_str());
            bone->mDefaultT = YRyxVector4(double(i + 1), 0.0, 0.0, 1.0);
            hub->AddChild(bone);
        }
    }

    void Merge() { m_skeleton->MergeASFToRYX(m_manager, m_scene->GetRootNode(), "Take", false); }

    // The hub's children in order: name, "o<n>" for the n-th child made before the merge or "new",
    // and the default X.
    std::string Result() const
    {
        std::string text;
        for (int i = 0; i < m_hub->GetChildCount(); ++i)
        {
            YRyxNode* child = m_hub->GetChild(i);
            const auto old = std::find(m_before.begin(), m_before.end(), child);
            YRyxVector4 t;
            child->GetDefaultT(t);
            text += (text.empty() ? "" : " ") + std::string(YRyxObject::RemovePrefix(child->GetName())) + ":" +
                    (old == m_before.end() ? "new" : "o" + std::to_string(old - m_before.begin())) + ":" +
                    std::to_string(int(t[0]));
        }
        return text;
    }

    std::unique_ptr<YRyxAsfScene> m_skeleton;
    YRyxNode* m_hub = nullptr;
    std::vector<YRyxNode*> m_before;
};

TEST_F(AsfMergeTest, EachBoneReachesTheFirstChildOfItsName)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> scene;
        std::vector<std::string> bones;
        const char* expected;
    };
    const Case cases[] = {
        {"all found", {"a", "b", "c"}, {"c", "a", "b"}, "a:o0:2 b:o1:3 c:o2:1"},
        {"none found", {}, {"a", "b"}, "a:new:1 b:new:2"},
        {"some found", {"b"}, {"a", "b", "c"}, "b:o0:2 a:new:1 c:new:3"},
        // the second bone of a name finds the node the first one made
        {"duplicate bones, none in the scene", {}, {"a", "b", "a", "b"}, "a:new:3 b:new:4"},
        {"duplicate bones", {"a"}, {"a", "a"}, "a:o0:2"},
        {"duplicate scene children", {"a", "a"}, {"a"}, "a:o0:1 a:o1:0"},
        // a node of the name that is not a skeleton is left alone, and found again by the next bone
        {"not a skeleton", {"a-"}, {"a", "a"}, "a:o0:0 a:new:1 a:new:2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_before.clear();
        m_scene = m_manager.CreateYRyxScene();
        MakeScene(c.scene);
        MakeSkeleton(c.bones);
        Merge();
        EXPECT_EQ(Result(), c.expected);
    }
}
// Bones "n", "c", "d" onto children "c" and a second one; once "n" joins the hub, a listener renames
// or destroys children. Every later bone finds what a scan of the children would find then.
TEST_F(AsfMergeTest, ChildrenChangedDuringTheMergeAreFoundAfresh)
{
    struct Case
    {
        const char* what;
        const char* second;
        std::function<void()> change;
        const char* expected;
    };
    const Case cases[] = {
        {"renamed", "e",
         [this]
         {
             m_before[0]->SetName("x");
             m_before[1]->SetName("d");
         },
         "x:o0:0 d:o1:3 n:new:1 c:new:2"},
        {"destroyed", "d",
         [this]
         {
             YRyxNode* gone = m_before[0];
             m_before[0] = nullptr;
             ASSERT_TRUE(m_manager.DestroyYRyxNode(gone, false));
         },
         "d:o1:3 n:new:1 c:new:2"},
        {"parent destroyed", "d",
         [this]
         {
             YRyxNode* hub = m_hub;
             m_hub = nullptr;
             ASSERT_TRUE(m_manager.DestroyYRyxNode(hub, true));
         },
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_before.clear();
        m_scene = m_manager.CreateYRyxScene();
        MakeScene({"c", c.second});
        MakeSkeleton({"n", "c", "d"});
        YRyxNode* root = m_hub->GetParent();
        ConnectListener listener;
        m_hub->GetProperties()->RegisterNotify(&listener);
        listener.hook = [&]
        {
            if (m_hub->GetChildCount() <= 2) return false;
            c.change();
            return true;
        };
        Merge();
        EXPECT_EQ(listener.hook, nullptr);
        if (m_hub)
        {
            m_hub->GetProperties()->RemoveNotify(&listener);
            EXPECT_EQ(Result(), c.expected);
        }
        else
            EXPECT_EQ(root->GetChildCount(), 0);
    }
}
} // namespace asfmergetest
