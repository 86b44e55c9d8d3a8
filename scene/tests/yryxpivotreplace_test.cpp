// Pivot replacement: pre- and post-rotations become inserted "__Pre_"/"__Post_" nodes carrying the
// rotation (and, for the pre node, the translation with its keys), and import folds them back;
// pivot states of nodes without pivot nodes, limb-node skeletons, and deep hierarchies.
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using PivotReplace = SceneTest;

// The getter fills a buffer supplied by the caller. This wrapper provides a local one and returns
// the result by value, so a test can hand it straight to ExpectVector.
YRyxVector4 DefaultT(const YRyxNode* node)
{
    YRyxVector4 v;
    return node->GetDefaultT(v);
}

YRyxVector4 DefaultR(const YRyxNode* node)
{
    YRyxVector4 v;
    return node->GetDefaultR(v);
}

// Only the first three components are compared. The fourth one of a rotation or translation goes
// unchecked.
void ExpectVector(const YRyxVector4& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

// Looks the take up by name, so the result does not depend on which take is current. Without a
// "Walk" take it returns null, which a test has to rule out before it dereferences the curve.
YFCurve* WalkTranslationX(YRyxNode* node)
{
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
        if (std::string(node->GetTakeNodeName(i)) == "Walk") return node->GetTakeNode(i)->GetTranslationX();
    return nullptr;
}

// The getter writes through a reference, and the local holds no defined value until that call has
// filled it.
YRyxNode::EPivotState PivotState(const YRyxNode* node, YRyxNode::EPivotSet set)
{
    YRyxNode::EPivotState state;
    node->GetPivotState(set, state);
    return state;
}

// Root -> Arm (pre-rotation 10 about X, translation 1 2 3, two keys on X in "Walk") -> Hand.
struct PreRig
{
    YRyxNode* root;
    YRyxNode* arm;
    YRyxNode* hand;
};

// The two keys have different values, 1 at zero seconds and 5 at one second, so a test can tell by
// value that the right key came back and not just by count.
PreRig MakePreRig(YRyxSdkManager& manager)
{
    PreRig rig{manager.CreateYRyxNode("Root"), manager.CreateYRyxNode("Arm"), manager.CreateYRyxNode("Hand")};
    rig.root->AddChild(rig.arm);
    rig.arm->AddChild(rig.hand);
    // The pre-rotation goes into the source set, the same set the tests pass to export and import.
    rig.arm->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(10, 0, 0, 0));
    rig.arm->SetDefaultT(YRyxVector4(1, 2, 3));
    rig.arm->CreateTakeNode("Walk");
    YFCurve* x = WalkTranslationX(rig.arm);
    // KeyAdd returns the index of the new key, and KeySetValue takes that index, hence the
    // nesting.
    x->KeySetValue(x->KeyAdd(Seconds(0)), 1.0f);
    x->KeySetValue(x->KeyAdd(Seconds(1)), 5.0f);
    return rig;
}

TEST_F(PivotReplace, PreRotationMovesIntoAParentAndBack)
{
    PreRig rig = MakePreRig(manager);
    // The result is false although a node was inserted below. In these tests true comes back only
    // when the node passed in itself carries a rotation; here that node is the plain root.
    EXPECT_FALSE(ReplacePivotExport(rig.root, YRyxNode::eSourceSet, manager));
    ASSERT_EQ(rig.root->GetChildCount(), 1);
    YRyxNode* pre = rig.root->GetChild(0);
    EXPECT_STREQ(pre->GetName(), "Model::Arm__Pre_");
    EXPECT_EQ(pre->GetNodeAttribute(), nullptr);
    // The comparison is by pointer: the original arm now hangs below the new node, not a copy of
    // it.
    ASSERT_EQ(pre->GetChild(0), rig.arm);
    ExpectVector(DefaultR(pre), 10, 0, 0);
    ExpectVector(DefaultT(pre), 1, 2, 3);
    ASSERT_NE(WalkTranslationX(pre), nullptr);
    EXPECT_EQ(WalkTranslationX(pre)->KeyGetCount(), 2);
    // Translation, pre-rotation and keys have to be moved and not copied. If the arm kept them as
    // well, they would apply twice, once in the pre node and once in the arm.
    ExpectVector(DefaultT(rig.arm), 0, 0, 0);
    ExpectVector(rig.arm->GetPreRotation(YRyxNode::eSourceSet), 0, 0, 0);
    // The arm keeps its "Walk" take and the curve in it; only the keys are gone. That is why the
    // curve can be used here without a null check.
    EXPECT_EQ(WalkTranslationX(rig.arm)->KeyGetCount(), 0);
    EXPECT_EQ(rig.hand->GetParent(), rig.arm);

    // Exporting again finds nothing left to replace.
    EXPECT_FALSE(ReplacePivotExport(rig.root, YRyxNode::eSourceSet, manager));
    // With true the count covers all descendants: the pre node, the arm and the hand make 3. A
    // second pre node would make it 4.
    EXPECT_EQ(rig.root->GetChildCount(true), 3);

    ReplacePivotImport(rig.root, YRyxNode::eSourceSet, manager);
    ASSERT_EQ(rig.root->GetChildCount(), 1);
    EXPECT_EQ(rig.root->GetChild(0), rig.arm);
    // Import unhooks the pre node from both its parent and its children, but the object still
    // exists, so the old pointer can be read here.
    EXPECT_EQ(pre->GetParent(), nullptr);
    EXPECT_EQ(pre->GetChildCount(), 0);
    ExpectVector(rig.arm->GetPreRotation(YRyxNode::eSourceSet), 10, 0, 0);
    ExpectVector(DefaultT(rig.arm), 1, 2, 3);
    ASSERT_EQ(WalkTranslationX(rig.arm)->KeyGetCount(), 2);
    // Index 1 is the key set to 5 at one second, so the keys came back in their order and with
    // their values.
    EXPECT_FLOAT_EQ(WalkTranslationX(rig.arm)->KeyGetValue(1), 5.0f);
    EXPECT_EQ(rig.hand->GetParent(), rig.arm);
}

// The translation a pre node carries comes back as it went, in double precision.
TEST_F(PivotReplace, PreNodeTranslationComesBackInDoublePrecision)
{
    PreRig rig = MakePreRig(manager);
    const YRyxVector4 translation(0.1, 1.0 / 3.0, 123456.789);
    rig.arm->SetDefaultT(translation);
    EXPECT_FALSE(ReplacePivotExport(rig.root, YRyxNode::eSourceSet, manager));
    ReplacePivotImport(rig.root, YRyxNode::eSourceSet, manager);
    const YRyxVector4 back = DefaultT(rig.arm);
    // The check is for exact equality. None of the three values has an exact float form, so a
    // detour through single precision on the way out or back would show up here.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(back[axis], translation[axis]) << axis;
}

TEST_F(PivotReplace, PostRotationTakesTheChildrenBelowANewChild)
{
    YRyxNode* arm = MakeNode("Arm");
    YRyxNode* a = MakeNode("A");
    YRyxNode* b = MakeNode("B");
    arm->AddChild(a);
    arm->AddChild(b);
    arm->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(0, 20, 0, 0));

    // The arm itself carries the rotation and is the node passed in, so the result is true, unlike
    // in the tests where the pivot sits further down.
    EXPECT_TRUE(ReplacePivotExport(arm, YRyxNode::eSourceSet, manager));
    // A post node goes below its owner, so the arm stays at the top; only a pre node would give it
    // a parent.
    EXPECT_EQ(arm->GetParent(), nullptr);
    ASSERT_EQ(arm->GetChildCount(), 1);
    YRyxNode* post = arm->GetChild(0);
    EXPECT_STREQ(post->GetName(), "Model::Arm__Post_");
    ExpectVector(DefaultR(post), 0, 20, 0);
    ASSERT_EQ(post->GetChildCount(), 2);
    // The children move below the post node in their old order, and the import further down has to
    // restore the same order.
    EXPECT_EQ(post->GetChild(0), a);
    EXPECT_EQ(post->GetChild(1), b);
    ExpectVector(arm->GetPostRotation(YRyxNode::eSourceSet), 0, 0, 0);

    // Import works below the node it is given: put the arm under a root.
    YRyxNode* root = MakeNode("Root");
    root->AddChild(arm);
    ReplacePivotImport(root, YRyxNode::eSourceSet, manager);
    ExpectVector(arm->GetPostRotation(YRyxNode::eSourceSet), 0, 20, 0);
    ASSERT_EQ(arm->GetChildCount(), 2);
    EXPECT_EQ(arm->GetChild(0), a);
    EXPECT_EQ(arm->GetChild(1), b);
    EXPECT_EQ(post->GetParent(), nullptr);
}

TEST_F(PivotReplace, NothingToReplaceAndPivotStatesOnImport)
{
    EXPECT_FALSE(ReplacePivotExport(nullptr, YRyxNode::eSourceSet, manager));
    ReplacePivotImport(nullptr, YRyxNode::eSourceSet, manager);

    // Root -> [Arm with pre-rotation, Leg, Leg -> Foot]: after export and import every node
    // without pivot nodes, also those visited after the arm's, has both sets active.
    PreRig rig = MakePreRig(manager);
    YRyxNode* leg = MakeNode("Leg");
    YRyxNode* foot = MakeNode("Foot");
    rig.root->AddChild(leg);
    leg->AddChild(foot);
    ReplacePivotExport(rig.root, YRyxNode::eSourceSet, manager);
    // The states are set after the export so that a change can only come from the import. Both
    // sets start as reference, which differs from the active state expected later.
    for (YRyxNode* node : {rig.arm, rig.hand, leg, foot})
        for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
            node->SetPivotState(set, YRyxNode::ePivotReference);

    YRyxNode* plain = MakeNode("Plain");
    YRyxNode* plainChild = MakeNode("PlainChild");
    plain->AddChild(plainChild);
    EXPECT_FALSE(ReplacePivotExport(plain, YRyxNode::eSourceSet, manager));
    // The count is still 1, so no node was inserted for a hierarchy without rotations.
    EXPECT_EQ(plain->GetChildCount(true), 1);

    ReplacePivotImport(rig.root, YRyxNode::eSourceSet, manager);
    // Import was asked for the source set only, yet the destination set of these nodes must become
    // active too.
    for (YRyxNode* node : {rig.hand, leg, foot})
        for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
            EXPECT_EQ(PivotState(node, set), YRyxNode::ePivotActive) << node->GetName();
    // The arm had a pivot node: its states stay.
    EXPECT_EQ(PivotState(rig.arm, YRyxNode::eSourceSet), YRyxNode::ePivotReference);
}

TEST_F(PivotReplace, SkeletonPivotNodesAreLimbNodesOfTheSameSize)
{
    YRyxNode* bone = MakeNode("Bone");
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetLimbNodeSize(42.0);
    bone->SetNodeAttribute(skeleton);
    bone->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 5, 0));
    bone->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(5, 0, 0, 0));
    EXPECT_TRUE(ReplacePivotExport(bone, YRyxNode::eSourceSet, manager));
    // The bone had neither parent nor children before, so both neighbours found here must come
    // from the export.
    YRyxNode* pre = bone->GetParent();
    YRyxNode* post = bone->GetChild(0);
    for (YRyxNode* pivot : {pre, post})
    {
        ASSERT_NE(pivot, nullptr);
        ASSERT_NE(pivot->GetSkeleton(), nullptr);
        // Each pivot node needs a skeleton object of its own; it takes over the limb size but does
        // not share the bone's attribute.
        EXPECT_NE(pivot->GetSkeleton(), skeleton);
        EXPECT_EQ(pivot->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eLimbNode);
        EXPECT_DOUBLE_EQ(pivot->GetSkeleton()->GetLimbNodeSize(), 42.0);
    }
}

// A chain far deeper than a call stack per level would allow, with a pivot on every node.
TEST_F(PivotReplace, DeepChainRoundTrips)
{
    constexpr int kDepth = 400;
    YRyxNode* root = MakeNode("Top");
    std::vector<YRyxNode*> chain;
    YRyxNode* parent = root;
    for (int i = 0; i < kDepth; ++i)
    {
        YRyxNode* node = MakeNode(("N" + std::to_string(i)).c_str());
        node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(1, 0, 0, 0));
        node->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(0, 1, 0, 0));
        // Each node becomes the child of the one before, which gives a single chain 400 levels
        // deep before the export.
        parent->AddChild(node);
        chain.push_back(node);
        parent = node;
    }
    ReplacePivotExport(root, YRyxNode::eSourceSet, manager);
    // Each link turns into three nodes, pre, original and post, one below the other: 3 * 400 =
    // 1200 descendants, and a chain of the same depth.
    EXPECT_EQ(root->GetChildCount(true), 3 * kDepth);
    ReplacePivotImport(root, YRyxNode::eSourceSet, manager);
    EXPECT_EQ(root->GetChildCount(true), kDepth);
    // A step of 97 samples the links 0, 97, 194, 291 and 388, which covers both ends and the
    // middle of the chain without checking all 400.
    for (int i = 0; i < kDepth; i += 97)
    {
        // Link 0 has no predecessor in the vector, so its parent must be the root itself.
        EXPECT_EQ(chain[i]->GetParent(), i ? chain[i - 1] : root);
        ExpectVector(chain[i]->GetPreRotation(YRyxNode::eSourceSet), 1, 0, 0);
        ExpectVector(chain[i]->GetPostRotation(YRyxNode::eSourceSet), 0, 1, 0);
    }
}

} // namespace
