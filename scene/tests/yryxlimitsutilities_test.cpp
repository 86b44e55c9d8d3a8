// Limits utilities: the channel view over a node's limits and pivot set 0, the end point of a
// node's segment by the kinds of the node and its children, and the automatic update from the
// default-take pose.
#include "scene/tests/scenetest.h"

#include "geometry/yryxmesh.h"

using namespace scenetest;

namespace
{

using LimitsUtilities = SceneTest;
using U = YRyxLimitsUtilities;

// All four components are compared one by one with an absolute tolerance, so w counts as much as
// x, y and z. Callers therefore spell out w in the expected vector wherever it matters.
void ExpectNearVector(const YRyxVector4& actual, const YRyxVector4& expected, double tolerance = 1e-9)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

TEST_F(LimitsUtilities, ChannelsAreAViewOverTheLimitsAndPivotSetZero)
{
    YRyxNode* node = MakeNode();
    YRyxNodeLimits* limits = node->GetLimits();
    U utilities(limits);
    // The axis length of fresh limits is 1.0. Later tests use this value to tell that an update
    // left the length alone.
    EXPECT_EQ(utilities.GetAxisLength(), 1.0);
    for (U::ELimitType type : {U::eTranslation, U::eRotation, U::eScaling})
    {
        EXPECT_TRUE(utilities.GetAuto(type));
        EXPECT_FALSE(utilities.GetEnable(type));
    }

    // Enabling with one flag on changes nothing; disabling clears all six.
    limits->mRotationLimits.SetLimitMinActive(true, false, false);
    // The minimum X flag is already on, so this call leaves the flags as they are. The three
    // maximum flags read back below would all be true if it had switched the whole group on.
    utilities.SetEnable(U::eRotation, true);
    bool x, y, z;
    limits->mRotationLimits.GetLimitMaxActive(x, y, z);
    EXPECT_FALSE(x || y || z);
    utilities.SetEnable(U::eRotation, false);
    EXPECT_FALSE(limits->mRotationLimits.GetLimitSomethingActive());
    // No scaling flag is on yet, so enabling switches the group on. The maximum flags, which were
    // not touched before, all read true afterwards.
    utilities.SetEnable(U::eScaling, true);
    limits->mScalingLimits.GetLimitMaxActive(x, y, z);
    EXPECT_TRUE(x && y && z);

    // A manual rotation also keeps the rotation space for the limits only.
    utilities.SetAuto(U::eRotation, true);
    EXPECT_FALSE(node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet));
    utilities.SetAuto(U::eRotation, false);
    EXPECT_TRUE(node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet));
    EXPECT_TRUE(node->GetRotationActive());
    // Taking translation out of automatic mode shows up as an active translation limit on the
    // limits object, so the manual state can be read from there as well as through the utilities.
    utilities.SetAuto(U::eTranslation, false);
    EXPECT_TRUE(limits->GetTranslationLimitActive());

    const YRyxVector4 v(1, 2, 3, 4);
    // A default for translation is one fixed value: it is written to both the minimum and the
    // maximum, and each reads back as (1, 2, 3, 4).
    utilities.SetDefault(U::eTranslation, v);
    EXPECT_EQ(utilities.GetMin(U::eTranslation), v);
    EXPECT_EQ(utilities.GetMax(U::eTranslation), v);
    // For rotation the default is kept elsewhere, in the node's pre-rotation of the source pivot
    // set, and not in the limits.
    utilities.SetDefault(U::eRotation, v);
    EXPECT_EQ(node->GetPreRotation(YRyxNode::eSourceSet), v);
    // Only the maximum is written here. The scaling default still reads as the zero vector, so a
    // maximum on its own does not become the default.
    utilities.SetMax(U::eScaling, v);
    EXPECT_EQ(utilities.GetDefault(U::eScaling), YRyxVector4());
    // The rotation axis is the post-rotation of the same source pivot set, the counterpart of the
    // pre-rotation used for the default.
    utilities.SetRotationAxis(v);
    EXPECT_EQ(node->GetPostRotation(YRyxNode::eSourceSet), v);

    // One call changes two things: the rotation order on the node becomes spheric, and the clamp
    // type follows it.
    utilities.SetRotationType(U::eRotationSpheric);
    ERotationOrder order;
    node->GetRotationOrder(YRyxNode::eSourceSet, order);
    EXPECT_EQ(order, eSphericXYZ);
    EXPECT_EQ(utilities.GetRotationClampType(), U::eRotationClampSpheric);
    // The link runs one way. Setting the clamp type to Euler leaves the rotation type spheric.
    utilities.SetRotationClampType(U::eRotationClampEuler);
    EXPECT_EQ(utilities.GetRotationType(), U::eRotationSpheric);
    utilities.SetRotationType(U::eRotationEuler);
    EXPECT_EQ(utilities.GetRotationClampType(), U::eRotationClampEuler);

    // Other types: nothing, or the neutral value.
    const auto other = static_cast<U::ELimitType>(3);
    // The value 3 lies outside the three known types. These two writes must be harmless, and the
    // reads below show that nothing was recorded: the type still counts as automatic after SetAuto
    // with false.
    utilities.SetDefault(other, v);
    utilities.SetAuto(other, false);
    EXPECT_TRUE(utilities.GetAuto(other));
    EXPECT_FALSE(utilities.GetEnable(other));
    EXPECT_EQ(utilities.GetMin(other), YRyxVector4());
    EXPECT_EQ(utilities.GetDefault(other), YRyxVector4());
}

TEST_F(LimitsUtilities, TheEndPointFollowsTheKindsOfTheNodeAndItsChildren)
{
    // Children: a marker at 5, a limb at 4, a root skeleton at 3, a null at 6, a plain node at 2,
    // and a second plain node at 2 (the earlier wins a tie).
    struct Child
    {
        const char* name;
        YRyxNodeAttribute* attribute;
        double y;
    };
    // This skeleton is made a limb explicitly, while the "Root" child below keeps the type a new
    // skeleton starts with. The cases rely on that starting type being the root one.
    YRyxSkeleton* limb = manager.CreateYRyxSkeleton();
    limb->SetSkeletonType(YRyxSkeleton::eLimb);
    const Child children[] = {
        {"Marker", manager.CreateYRyxMarker(), 5}, {"Limb", limb, 4},   {"Root", manager.CreateYRyxSkeleton(), 3},
        {"Null", manager.CreateYRyxNull(), 6},     {"Plain", nullptr, 2}, {"Plain2", nullptr, -2},
    };
    YRyxNode* node = MakeNode("Node");
    for (const Child& c : children)
    {
        YRyxNode* child = MakeNode(c.name);
        child->SetNodeAttribute(c.attribute);
        // The distance of a child is the length of its default translation. The second plain child
        // lies at -2 and so has length 2 like the first, and the sign of the result tells which
        // one was chosen.
        child->SetDefaultT(YRyxVector4(0, c.y, 0));
        node->AddChild(child);
    }
    U utilities(node->GetLimits());
    struct Case
    {
        const char* what;
        YRyxNodeAttribute* attribute;
        double y;
    };
    YRyxSkeleton* limbNode = manager.CreateYRyxSkeleton();
    // An effector matches none of the children exactly, yet it must pick the limb at 4. Any
    // skeleton kind used here other than root looks for the limb, not for its own kind.
    limbNode->SetSkeletonType(YRyxSkeleton::eEffector);
    const Case cases[] = {
        {"no attribute: the plain child", nullptr, 2},
        {"a non-root skeleton: the limb", limbNode, 4},
        {"a root skeleton: the root child", manager.CreateYRyxSkeleton(), 3},
        {"a marker: the marker child", manager.CreateYRyxMarker(), 5},
        {"another kind: the longest of all", manager.CreateYRyxNull(), 6},
    };
    // The children stay the same for all cases, and only the node's own attribute changes. A wrong
    // choice shows as a wrong Y, since the kinds lie at different distances.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Setting an attribute hands back the one it replaces, which would otherwise stay behind
        // unattached. In the first two cases there is none to destroy.
        if (YRyxNodeAttribute* old = node->SetNodeAttribute(c.attribute)) manager.DestroyYRyxNodeAttribute(old);
        ExpectNearVector(utilities.GetEndPointTranslation(node), YRyxVector4(0, c.y, 0, 1));
    }

    // Without children: the farthest control point, else (0, 0, 0, 1).
    YRyxNode* leaf = MakeNode("Leaf");
    // With neither children nor an attribute the end point falls back to the node's own origin.
    EXPECT_EQ(utilities.GetEndPointTranslation(leaf), YRyxVector4(0, 0, 0, 1));
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    leaf->SetNodeAttribute(mesh);
    // The control points must exist before they are written through the pointer below.
    mesh->InitControlPoints(3);
    mesh->GetControlPoints()[0] = YRyxVector4(1, 0, 0, 1);
    // Points 1 and 2 both lie 2 from the origin and point 0 lies at 1, so the earlier of the two
    // farthest is returned. Its unusual w of 7 shows that the point is handed over whole, without
    // resetting w to 1.
    mesh->GetControlPoints()[1] = YRyxVector4(0, 2, 0, 7);
    mesh->GetControlPoints()[2] = YRyxVector4(0, -2, 0, 1);
    EXPECT_EQ(utilities.GetEndPointTranslation(leaf), YRyxVector4(0, 2, 0, 7));
}

// Each case: a node under a root at the origin, with a local translation and rotation, and one
// child whose local translation ends the segment.
TEST_F(LimitsUtilities, AutomaticUpdateFramesTheBoneFromTheDefaultPose)
{
    struct Case
    {
        const char* what;
        // These are the inputs: the node's default translation and rotation, and the child's
        // default translation. A zero child vector stands for a node without a child.
        YRyxVector4 t, r, child;
        // These are the expected pre-rotation and rotation axis. All turns are about Z, so they
        // can be checked by adding: the pre-rotation is the node's rotation plus the axis. In the
        // bent case the child lies at 90 degrees in the node's frame and 45 + 90 gives 135.
        YRyxVector4 pre, axis;
        ERotationOrder order;
    };
    const Case cases[] = {
        {"bent: X along the bone, Z across the bend", {2, 0, 0}, {0, 0, 45}, {0, 3, 0}, {0, 0, 135}, {0, 0, 90},
         eEulerXYZ},
        {"straight on: the X axis turned onto the bone", {0, 2, 0}, {0, 0, 0}, {0, 3, 0}, {0, 0, 90}, {0, 0, 90},
         eEulerXYZ},
        {"leaf: the node's own frame", {0, 2, 0}, {0, 0, 30}, {0, 0, 0}, {0, 0, 30}, {0, 0, 0}, eEulerXYZ},
        {"at the parent: spheric", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, eSphericXYZ},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRyxNode* root = MakeNode("Root");
        YRyxNode* node = MakeNode("Node");
        root->AddChild(node);
        node->SetDefaultT(c.t);
        node->SetDefaultR(c.r);
        // The uneven scaling must reach the scaling limits without stretching the bone: with the
        // child at (0, 3, 0) the expected axis length below is 3, not 6.
        node->SetDefaultS(YRyxVector4(1, 2, 1));
        if (c.child.Length() > 0)
        {
            // The child gets its translation before UpdateAutomatic runs, because the update works
            // from the default pose as it finds it.
            YRyxNode* child = MakeNode("Child");
            child->SetDefaultT(c.child);
            node->AddChild(child);
        }
        U utilities(node->GetLimits());
        utilities.UpdateAutomatic(node);
        ExpectNearVector(utilities.GetMin(U::eTranslation), YRyxVector4(c.t[0], c.t[1], c.t[2], 0));
        ExpectNearVector(utilities.GetMax(U::eScaling), YRyxVector4(1, 2, 1, 0));
        ExpectNearVector(utilities.GetDefault(U::eRotation), c.pre, 1e-9);
        ExpectNearVector(utilities.GetRotationAxis(), c.axis, 1e-9);
        // A leaf has no segment, so its axis length becomes 0, not the 1.0 that new limits start
        // with.
        EXPECT_NEAR(utilities.GetAxisLength(), c.child.Length(), 1e-12);
        ERotationOrder order;
        node->GetRotationOrder(YRyxNode::eSourceSet, order);
        // The order turns spheric in the last case alone, where the node sits exactly at its
        // parent and there is no incoming bone to measure a bend against.
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(LimitsUtilities, AutomaticUpdateLeavesRootsAndManualChannels)
{
    YRyxNode* root = MakeNode("Root");
    YRyxNode* node = MakeNode("Node");
    root->AddChild(node);
    node->SetDefaultT(YRyxVector4(1, 2, 3));
    node->SetDefaultS(YRyxVector4(1, -2, 1));
    U rootUtilities(root->GetLimits());
    // The root has no parent, so the update has no frame to work in and leaves it alone. A null
    // node is accepted and ignored in the same way.
    rootUtilities.UpdateAutomatic(root);
    rootUtilities.UpdateAutomatic(nullptr);
    EXPECT_EQ(rootUtilities.GetAxisLength(), 1.0);

    U utilities(node->GetLimits());
    for (U::ELimitType type : {U::eTranslation, U::eRotation, U::eScaling})
        utilities.SetAuto(type, false);
    // With the three channels manual the update writes nothing: the minimum stays zero although
    // the default translation is (1, 2, 3).
    utilities.UpdateAutomatic(node);
    EXPECT_EQ(utilities.GetMin(U::eTranslation), YRyxVector4());
    EXPECT_EQ(utilities.GetAxisLength(), 1.0);
    // One automatic channel is enough; the manual ones stay.
    utilities.SetAuto(U::eTranslation, true);
    utilities.UpdateAutomatic(node);
    EXPECT_EQ(utilities.GetMax(U::eTranslation), YRyxVector4(1, 2, 3, 0));
    // This node is a leaf, whose length would become 0 if its rotation were automatic, as in the
    // leaf case of the previous test. With the rotation manual the 1.0 stays.
    EXPECT_EQ(utilities.GetAxisLength(), 1.0);
    EXPECT_EQ(utilities.GetMin(U::eScaling), YRyxVector4());
    // A mirrored scaling: three negative factors.
    utilities.SetAuto(U::eScaling, true);
    utilities.UpdateAutomatic(node);
    // The default scaling (1, -2, 1) has a negative product, so it mirrors. The sizes are kept and
    // the signs all become negative: (-1)(-2)(-1) is -2, the same product as before.
    EXPECT_EQ(utilities.GetMin(U::eScaling), YRyxVector4(-1, -2, -1, 0));
}

} // namespace
