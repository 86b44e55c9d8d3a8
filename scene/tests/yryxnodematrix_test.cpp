// Node transforms: pivot sets and their synchronisation with the properties and limits, default
// values, set matrices against hand-composed products, take matrices and their stale caches,
// the Ryx-style and Dorvane-style combinations, states, and hierarchies deeper than the stack.
#include "scene/tests/scenetest.h"

#include <cmath>

#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

using PivotSets = SceneTest;
using SetMatrices = SceneTest;
using TakeMatrices = SceneTest;
using States = SceneTest;

constexpr double kPi = 3.14159265358979323846;

// The Euler XYZ rotation written out element by element: X first, then Y, then Z.
YgeAMatrix HandEuler(const YRyxVector4& degrees)
{
    // The angles come in degrees, the unit of the node rotations, while std::cos and std::sin take
    // radians.
    const double x = degrees[0] * kPi / 180, y = degrees[1] * kPi / 180, z = degrees[2] * kPi / 180;
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                 sz = std::sin(z);
    YgeAMatrix m;
    // Each row is the image of one axis, as vectors are multiplied from the left. With 90 degrees
    // about Z alone, cz is 0 and sz is 1, so row 0 becomes (0, 1, 0) and row 1 becomes (-1, 0, 0).
    const double rows[3][3] = {{cy * cz, cy * sz, -sy},
                               {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                               {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    // Only the upper 3x3 part is written. The last row and column keep what the default
    // constructor gives, which these helpers rely on being the identity.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.mData[4 * r + c] = rows[r][c];
    return m;
}

// The translation sits in the last row, elements 12 to 14. W of the vector is ignored, so sums
// that also add up W, as in HandNode, do no harm.
YgeAMatrix HandTranslation(const YRyxVector4& t)
{
    YgeAMatrix m;
    for (int c = 0; c < 3; ++c)
        m.mData[12 + c] = t[c];
    return m;
}

// The step of 5 walks the diagonal: elements 0, 5 and 10. Multiplied in front of a rotation, this
// scales whole rows of it.
YgeAMatrix HandScaling(const YRyxVector4& s)
{
    YgeAMatrix m;
    for (int k = 0; k < 3; ++k)
        m.mData[5 * k] = s[k];
    return m;
}

// The product of the matrices, the last one applied first.
YgeAMatrix Chain(std::initializer_list<YgeAMatrix> matrices)
{
    // The running product starts from the identity, so an empty list gives the identity. The
    // result is written over the left operand in place, and each further matrix acts before those
    // already taken in.
    YgeAMatrix out;
    for (const YgeAMatrix& m : matrices)
        ryxsdk_600::YmAA(out.mData, out.mData, m.mData);
    return out;
}

// v times the transpose of the rotation.
YRyxVector4 Back(const YRyxVector4& v, const YgeAMatrix& rotation)
{
    // Component k is the dot product of v with row k. Rotation rows are orthonormal, so this
    // undoes the rotation: for 90 degrees about Z, (0, 1, 0) goes back to (1, 0, 0).
    YRyxVector4 out;
    for (int k = 0; k < 3; ++k)
        out[k] = v[0] * rotation.mData[4 * k] + v[1] * rotation.mData[4 * k + 1] + v[2] * rotation.mData[4 * k + 2];
    return out;
}

// Compares the first three columns of all four rows, that is the axes and the translation. The
// fourth column (elements 3, 7, 11 and 15) is not checked.
void ExpectNear(const double* actual, const double* expected, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[4 * r + c], expected[4 * r + c], tolerance) << "element " << 4 * r + c;
}

// Turns a property's vector into the type that ExpectVector compares, W included.
YRyxVector4 Vector(const YgeTVector& v)
{
    return YRyxVector4(v.X, v.Y, v.Z, v.W);
}

// W is compared too, so an expected vector has to state the W that the getter gives: 0 for the
// parts of a global matrix, but 1 for the offsets of a new pivot set.
void ExpectVector(const YRyxVector4& actual, const YRyxVector4& expected, double tolerance = 1e-9)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

// A node's default transform and one pivot set.
struct NodeSetup
{
    // The case tables fill this struct by position, so the order of the fields must not change
    // without the tables. The scale has a default of ones because a zero scale would flatten the
    // node.
    YRyxVector4 t, r, s{1, 1, 1};
    bool active;
    YRyxVector4 pivot, offset, pre, post;
};

// Pivot values are written even when the set is only a reference. Such a case then shows that the
// matrix ignores them, which zeros could not show.
void Apply(YRyxNode* node, YRyxNode::EPivotSet set, const NodeSetup& setup)
{
    node->SetDefaultT(setup.t);
    node->SetDefaultR(setup.r);
    node->SetDefaultS(setup.s);
    node->SetPivotState(set, setup.active ? YRyxNode::ePivotActive : YRyxNode::ePivotReference);
    node->SetRotationPivot(set, setup.pivot);
    node->SetRotationOffset(set, setup.offset);
    node->SetPreRotation(set, setup.pre);
    node->SetPostRotation(set, setup.post);
    // Values the set matrix never reads.
    node->SetScalingPivot(set, YRyxVector4(7, 7, 7));
    node->SetGeometricTranslation(set, YRyxVector4(9, 9, 9));
    // The default rotation turns in the set's order.
    node->SetRotationOrder(set, eEulerZYX);
}

// The rotation of the angles about Z first, then Y, then X.
YgeAMatrix HandZYX(const YRyxVector4& degrees)
{
    // Chain applies its last matrix first, so the factors stand in the reverse of the turning
    // order. Each factor has a single angle, which makes HandEuler's own XYZ order irrelevant
    // here.
    return Chain({HandEuler(YRyxVector4(degrees[0], 0, 0)), HandEuler(YRyxVector4(0, degrees[1], 0)),
                  HandEuler(YRyxVector4(0, 0, degrees[2]))});
}

// The node matrix of a setup: scaling, post-rotation, rotation, pre-rotation, translation.
YgeAMatrix HandNode(const NodeSetup& n, const NodeSetup* parent)
{
    // The node's own pivot and offset count only if its set is active, but an active parent's
    // pivot is taken out whatever the state of the child. With a reference parent, translation (2,
    // 0, 0), pivot (1, 2, 3) and offset (0, 0, 1) add up to (3, 2, 4).
    YRyxVector4 t = n.t;
    if (n.active) t += n.pivot;
    if (parent && parent->active) t -= Back(parent->pivot, HandEuler(parent->post));
    if (n.active) t += n.offset;
    const YgeAMatrix identity;
    // In a reference set the pre- and post-rotations become the identity, which leaves scaling,
    // rotation and translation.
    return Chain({HandTranslation(t), n.active ? HandEuler(n.pre) : identity, HandZYX(n.r),
                  n.active ? HandEuler(n.post) : identity, HandScaling(n.s)});
}

// Covers the state of a fresh node's two pivot sets, the independence of the sets, and the default
// transform as seen through getters, take curves and a missing user property.
TEST_F(PivotSets, NewSetsAreStoredDataOnlyAndTheAccessorsKeepCopies)
{
    YRyxNode* node = MakeNode();
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        // The variable starts with a value other than the expected one, so a getter that wrote
        // nothing would fail the check. The rotation order below is handled the same way.
        YRyxNode::EPivotState state = YRyxNode::ePivotActive;
        node->GetPivotState(set, state);
        EXPECT_EQ(state, YRyxNode::ePivotReference);
        ERotationOrder order = eSphericXYZ;
        node->GetRotationOrder(set, order);
        EXPECT_EQ(order, eEulerXYZ);
        EXPECT_FALSE(node->GetUseRotationSpaceForLimitOnly(set));
    }
    ExpectVector(node->GetRotationOffset(YRyxNode::eSourceSet), YRyxVector4(0, 0, 0, 1));
    ExpectVector(node->GetGeometricScaling(YRyxNode::eDestinationSet), YRyxVector4(1, 1, 1, 1));

    // The sets are apart; the offset getters give the stored vector itself.
    node->SetPostRotation(YRyxNode::eDestinationSet, YRyxVector4(1, 2, 3, 4));
    ExpectVector(node->GetPostRotation(YRyxNode::eDestinationSet), YRyxVector4(1, 2, 3, 4));
    ExpectVector(node->GetPostRotation(YRyxNode::eSourceSet), YRyxVector4(0, 0, 0, 1));
    // The reference is taken before the setter runs. Reading 6 through it afterwards shows that
    // the setter writes into the stored vector; a returned copy would still hold the old value.
    const YRyxVector4& pivot = node->GetScalingPivot(YRyxNode::eSourceSet);
    node->SetScalingPivot(YRyxNode::eSourceSet, YRyxVector4(5, 6, 7, 8));
    EXPECT_EQ(pivot[1], 6.0);

    // Defaults: the user properties, and with them the default take's curves.
    YRyxVector4 t(9, 9, 9, 9);
    // The getter fills X, Y and Z and leaves W alone, so the 9 put there beforehand is still
    // expected. For the same reason the default-constructed vectors below come back with W 0.
    node->GetDefaultT(t);
    ExpectVector(t, YRyxVector4(0, 0, 0, 9));
    YRyxVector4 s;
    ExpectVector(node->GetDefaultS(s), YRyxVector4(1, 1, 1, 0));
    node->SetDefaultR(YRyxVector4(10, 20, 30));
    // The setter works on the property, yet the value must also show on the default take's curve,
    // which stores a float.
    EXPECT_FLOAT_EQ(CurveAt(node->GetDefaultTakeNode(), "R/Y")->GetValue(), 20.0f);
    YRyxVector4 r;
    ExpectVector(node->GetDefaultR(r), YRyxVector4(10, 20, 30, 0));
    EXPECT_EQ(node->GetDefaultVisibility(), 1.0);
    node->SetDefaultVisibility(0.25);
    EXPECT_EQ(node->GetDefaultVisibility(), 0.25);

    // Without the user property, the getters leave their argument and the setters do nothing.
    YRyxUserProperty* translation = node->FindPropertyByName("Lcl Translation");
    node->RemoveProperty(translation);
    manager.DestroyYRyxUserProperty(translation);
    // With the property gone the setter has nowhere to store the fours. The getter must then hand
    // back the threes it was given, neither the fours nor zeros.
    node->SetDefaultT(YRyxVector4(4, 4, 4));
    YRyxVector4 kept(3, 3, 3, 3);
    ExpectVector(node->GetDefaultT(kept), YRyxVector4(3, 3, 3, 3));
}

// Checks which rotation settings are shared with the limits and properties, and which of them a
// registered listener hears about.
TEST_F(PivotSets, RotationSettingsLiveInTheProperties)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetLimits()->GetRotationLimitActive());
    EXPECT_TRUE(properties->GetRotationActive());

    // The listener is registered only after the rotation limit was switched on, so that change
    // does not appear in what it hears.
    DataListener listener;
    properties->RegisterNotify(&listener);
    node->SetUseQuaternionForInterpolation(true);
    // This change must stay silent: the two events expected below both belong to the quaternion
    // flag. The W of 9 is not kept either and reads back as 1.
    node->SetRotationStiffness(YRyxVector4(1, 2, 3, 9));
    // The listener is a local that goes before the fixture's manager does, so it is taken off the
    // properties as soon as the calls under test are done.
    properties->RemoveNotify(&listener);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"20 QuaternionInterpolate", "21 QuaternionInterpolate"}));
    EXPECT_TRUE(node->GetUseQuaternionForInterpolation());
    ExpectVector(node->GetRotationStiffness(), YRyxVector4(1, 2, 3, 1));

    node->SetTransformationInheritType(eInheritRrs);
    // Starts from another inherit type than the one just set, so the check fails if the getter
    // leaves its argument alone.
    ETransformInheritType type = eInheritRrSs;
    node->GetTransformationInheritType(type);
    EXPECT_EQ(type, eInheritRrs);
}

// Each case changes one pivot property of a node at its defaults.
TEST_F(PivotSets, PivotPropertiesBeyondTheToleranceMakeSetZeroLive)
{
    // The change is a plain function pointer, which the lambdas in the table convert to because
    // they capture nothing. The live flag says whether the refresh should make the source set
    // active.
    struct Case
    {
        const char* what;
        void (*change)(YRyxNodeProperties*);
        bool live;
    };
    // The scaling cases lie on both sides of the 1e-6 tolerance: 1.0000005 is off by 5e-7 and is
    // ignored, 1.00001 is off by 1e-5 and counts. The post-rotation of -2e-6 shows that the size
    // of the difference decides, not its sign.
    const Case cases[] = {
        {"defaults", [](YRyxNodeProperties*) {}, false},
        {"rotation order", [](YRyxNodeProperties* p) { p->SetRotationOrder(eEulerYXZ); }, true},
        {"scaling within 1e-6", [](YRyxNodeProperties* p) { p->SetGeometricScaling({1, 1, 1.0000005}); }, false},
        {"scaling beyond", [](YRyxNodeProperties* p) { p->SetGeometricScaling({1, 1, 1.00001}); }, true},
        {"post-rotation", [](YRyxNodeProperties* p) { p->SetPostRotation({0, -2e-6, 0}); }, true},
        {"update offset", [](YRyxNodeProperties* p) { p->SetScalingPivotUpdateOffset({0, 0, 1}); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRyxNode* node = MakeNode();
        YRyxNodeProperties* properties = node->GetProperties();
        // Set in every case, the defaults included, which must still come out as not live. The
        // flag alone therefore does not count as pivot information.
        properties->SetRotationSpaceForLimitOnly(true);
        c.change(properties);
        // The destination set is given a state and a value that differ from a fresh set, so both a
        // reset and the lack of one can be seen after the refresh.
        node->SetPivotState(YRyxNode::eDestinationSet, YRyxNode::ePivotActive);
        node->SetPreRotation(YRyxNode::eDestinationSet, YRyxVector4(5, 5, 5, 1));
        node->UpdatePivotsAndLimitsFromProperties();

        // Both are left unset because GetPivotState writes them through its reference argument.
        YRyxNode::EPivotState source, destination;
        node->GetPivotState(YRyxNode::eSourceSet, source);
        node->GetPivotState(YRyxNode::eDestinationSet, destination);
        EXPECT_EQ(source, c.live ? YRyxNode::ePivotActive : YRyxNode::ePivotReference);
        // Set 1 is reset only with set 0's refresh.
        EXPECT_EQ(destination, c.live ? YRyxNode::ePivotReference : YRyxNode::ePivotActive);
        EXPECT_EQ(node->GetPreRotation(YRyxNode::eDestinationSet)[0], c.live ? 0.0 : 5.0);
        // The limit-only flag is taken with or without pivot information.
        EXPECT_TRUE(node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet));
        if (c.live)
        {
            ERotationOrder order;
            node->GetRotationOrder(YRyxNode::eSourceSet, order);
            EXPECT_EQ(order, properties->GetRotationOrder());
            ExpectVector(node->GetGeometricScaling(YRyxNode::eSourceSet), Vector(properties->GetGeometricScaling()));
        }
    }
}

// Goes both ways: from the properties into the limits, which happens as a whole or not at all, and
// then from limits and pivots back into the properties.
TEST_F(PivotSets, LimitsFollowThePropertiesOnlyWhenSomethingDiffers)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    YRyxNodeLimits* limits = node->GetLimits();
    // Nothing differs: the limits are not touched (a value the properties lack survives).
    limits->mTranslationLimits.mMin[3] = 7.0;
    // A difference of 5e-7 is too small to count, so the refresh copies nothing: the marker 7 in W
    // survives and the scaling minimum stays exactly 0.
    properties->SetScalingMin({0, 0, 5e-7});
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(limits->mTranslationLimits.mMin[3], 7.0);
    EXPECT_EQ(limits->mScalingLimits.mMin[2], 0.0);

    // Now the rotation flags and the scaling minimum clearly differ, which is enough to have all
    // the limits copied.
    properties->SetRotationActive(true);
    properties->SetRotationMaxY(true);
    properties->SetScalingMin({1, 2, 3});
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(limits->GetRotationLimitActive());
    EXPECT_TRUE(limits->mRotationLimits.mMaxActive[1]);
    ExpectVector(limits->mScalingLimits.GetLimitMin(), YRyxVector4(1, 2, 3, 1));
    // The translation limits were not changed in the properties, yet the marker is gone: one
    // difference anywhere refreshes the other limits as well.
    EXPECT_EQ(limits->mTranslationLimits.mMin[3], 1.0);

    // Back into the properties, whatever the state of set 0.
    limits->SetTranslationLimitActive(true);
    limits->mTranslationLimits.SetLimitMaxActive(false, false, true);
    limits->mTranslationLimits.SetLimitMax(YRyxVector4(4, 5, 6));
    node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(10, 20, 30));
    node->SetRotationOrder(YRyxNode::eSourceSet, eEulerZXY);
    // Writing back must not raise notifications, so the listener is expected to have heard nothing
    // although several properties get new values.
    DataListener listener;
    properties->RegisterNotify(&listener);
    node->UpdatePropertiesFromPivotsAndLimits();
    properties->RemoveNotify(&listener);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(properties->GetPreRotation().Y, 20.0);
    EXPECT_EQ(properties->GetRotationOrder(), eEulerZXY);
    EXPECT_TRUE(properties->GetTranslationActive());
    EXPECT_TRUE(properties->GetTranslationMaxZ());
    EXPECT_EQ(properties->GetTranslationMax().Z, 6.0);
    EXPECT_EQ(properties->GetGeometricScaling().X, 1.0);
}

// Compares computed global matrices with HandNode products for a parent and a child, once for each
// pivot set. Each case pairs the root and child setups of the same index.
TEST_F(SetMatrices, GlobalMatricesAreTheHandComposedProducts)
{
    const YRyxVector4 zero;
    // Together the two tables cover the four combinations of states: both reference, only the root
    // active, both active, only the child active. Row 2 gives the root a pivot and a
    // post-rotation, so that turning the pivot back matters for the child.
    const NodeSetup rootSetups[] = {
        {{1, 2, 3}, {10, 20, 30}, {1, 2, 3}, false, {4, 5, 6}, {7, 8, 9}, {40, 0, 0}, {0, 50, 0}},
        {{1, 2, 3}, {10, 20, 30}, {2, 2, 2}, true, {4, 5, 6}, {7, 8, 9}, {40, 0, 0}, {0, 50, 0}},
        {{-1, 0, 2}, {0, 90, 0}, {1, 1, 1}, true, {0, 3, 0}, zero, zero, {30, 30, 30}},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, {1, 1, 1}, zero, zero, zero},
    };
    const NodeSetup childSetups[] = {
        {{0, 1, 0}, {5, 0, 0}, {1, 1, 1}, false, {2, 0, 0}, {0, 0, 1}, zero, zero},
        {{0, 1, 0}, {5, 0, 0}, {3, 1, 1}, false, {2, 0, 0}, {0, 0, 1}, zero, zero},
        {{2, 0, 0}, {0, 0, 45}, {1, 2, 1}, true, {1, 2, 3}, {0, 0, 1}, {0, 0, 20}, {15, 25, 35}},
        {{2, 0, 0}, {0, 0, 45}, {1, 1, 1}, true, {1, 2, 3}, {0, 0, 1}, {10, 0, 0}, zero},
    };
    // New nodes are made for each case and set, so no cached matrix or pivot value carries over
    // from an earlier round.
    for (int i = 0; i < 4; ++i)
    {
        for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
        {
            SCOPED_TRACE(testing::Message() << "case " << i << " set " << set);
            YRyxNode* root = MakeNode("Root");
            YRyxNode* child = MakeNode("Child");
            root->AddChild(child);
            Apply(root, set, rootSetups[i]);
            Apply(child, set, childSetups[i]);
            // The other set is active and full of values: it must not count.
            const YRyxNode::EPivotSet other = set == YRyxNode::eSourceSet ? YRyxNode::eDestinationSet
                                                                          : YRyxNode::eSourceSet;
            for (YRyxNode* node : {root, child})
            {
                node->SetPivotState(other, YRyxNode::ePivotActive);
                node->SetRotationPivot(other, YRyxVector4(100, 100, 100));
                node->SetPreRotation(other, YRyxVector4(60, 60, 60));
            }
            // The root has no parent pivot to take out. The child's hand matrix gets the root's
            // setup for that, and is then placed under the root's matrix.
            const YgeAMatrix rootHand = HandNode(rootSetups[i], nullptr);
            const YgeAMatrix childHand = Chain({rootHand, HandNode(childSetups[i], &rootSetups[i])});
            // The forced request on the child recomputes the root as well, so the next line can
            // read the root's matrix without forcing it.
            ExpectNear(child->GetGlobalMatrix(set, true).mData, childHand.mData);
            ExpectNear(root->GetGlobalMatrix(set).mData, rootHand.mData);
        }
    }
}

// Takes global matrices apart into translation, rotation and scaling, including a mirrored matrix
// and one with a flattened axis.
TEST_F(SetMatrices, TranslationRotationAndScalingOfTheGlobalMatrix)
{
    YRyxNode* root = MakeNode("Root");
    root->SetDefaultT(YRyxVector4(1, 2, 3));
    root->SetDefaultR(YRyxVector4(0, 0, 90));
    root->SetDefaultS(YRyxVector4(2, 2, 2));
    // Worked by hand: 90 degrees about Z turns the X axis to (0, 1, 0) and the Y axis to (-1, 0,
    // 0). The scale of 2 is applied first and doubles each row, and the translation fills elements
    // 12 to 14.
    const double expected[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    ExpectNear(root->GetGlobalMatrix(YRyxNode::eSourceSet, true).mData, expected);
    // These three getters are not forced; they read the matrix that the forced request above has
    // just computed.
    ExpectVector(root->GetGlobalT(YRyxNode::eSourceSet), YRyxVector4(1, 2, 3, 0));
    ExpectVector(root->GetGlobalR(YRyxNode::eSourceSet), YRyxVector4(0, 0, 90, 0));
    ExpectVector(root->GetGlobalS(YRyxNode::eSourceSet), YRyxVector4(2, 2, 2, 0));

    // A rotation pivot moves the node's frame; the child takes it out again.
    root->SetDefaultR(YRyxVector4(0, 0, 0));
    root->SetDefaultS(YRyxVector4(1, 1, 1));
    root->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
    root->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(1, 0, 0));
    YRyxNode* child = MakeNode("Child");
    root->AddChild(child);
    // The root lands at (1, 2, 3) + (1, 0, 0) = (2, 2, 3). The child has no translation of its own
    // and takes the pivot out, which puts it back at (1, 2, 3).
    ExpectVector(root->GetGlobalT(YRyxNode::eSourceSet, true), YRyxVector4(2, 2, 3, 0));
    ExpectVector(child->GetGlobalT(YRyxNode::eSourceSet), YRyxVector4(1, 2, 3, 0));

    // Mirrored: three negative factors and the angles of the negated rows.
    root->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotReference);
    root->SetDefaultS(YRyxVector4(-1, 1, 1));
    root->SetDefaultR(YRyxVector4(0, 0, 30));
    // The matrix alone does not tell which axis was mirrored, so the sign goes to all three
    // factors. Negating the rows leaves a Z row of (0, 0, -1), hence the half turn about X, next
    // to the 30 degrees about Z.
    ExpectVector(root->GetGlobalS(YRyxNode::eSourceSet, true), YRyxVector4(-1, -1, -1, 0));
    ExpectVector(root->GetGlobalR(YRyxNode::eSourceSet), YRyxVector4(-180, 0, 30, 0));

    // A row of no length gives finite values.
    root->SetDefaultS(YRyxVector4(1, 0, 1));
    // The Y row has length 0, and dividing by that length would give NaN or infinity. The rotation
    // is only required to be finite, while the scaling must still report the 0.
    const YRyxVector4 r = root->GetGlobalR(YRyxNode::eSourceSet, true);
    const YRyxVector4 s = root->GetGlobalS(YRyxNode::eSourceSet);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(r[k]) && std::isfinite(s[k]));
    ExpectVector(s, YRyxVector4(1, 0, 1, 0));
}

// Pins down when a set matrix is computed: on its first request, on a forced request, or after a
// refresh from the properties has marked it. Code that changes a node and needs the new matrix at
// once has to force it.
TEST_F(SetMatrices, MatricesStayStaleUntilAForcedRequestRecomputesTheHierarchy)
{
    YRyxNode* root = MakeNode("Root");
    YRyxNode* child = MakeNode("Child");
    root->AddChild(child);
    child->SetDefaultT(YRyxVector4(0, 1, 0));
    // Nothing has been computed yet, so even this request without force evaluates the hierarchy
    // and caches it for the checks that follow.
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eSourceSet).mData[13], 1.0);

    // No setter invalidates: neither a default value nor a pivot value nor the inherit type.
    root->SetDefaultT(YRyxVector4(5, 0, 0));
    child->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
    child->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(0, 0, 2));
    child->SetTransformationInheritType(eInheritRrs);
    // Still the cached matrices: neither the root's new X of 5 nor the child's offset shows yet.
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eSourceSet).mData[12], 0.0);
    EXPECT_EQ(root->GetGlobalMatrix(YRyxNode::eSourceSet).mData[12], 0.0);

    // A forced request on the child recomputes the whole hierarchy, root included.
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eSourceSet, true).mData[14], 2.0);
    EXPECT_EQ(root->GetGlobalMatrix(YRyxNode::eSourceSet).mData[12], 5.0);
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eSourceSet).mData[12], 5.0);

    // Set 1 was never computed: its first request computes it.
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eDestinationSet).mData[14], 0.0);
    // Refreshing set 0 from the properties marks it out of date.
    child->GetProperties()->SetRotationOrder(eEulerXZY);
    // The new rotation order makes the refresh copy all pivot values from the properties. The
    // rotation offset there is zero, so the 2 set by hand on the pivot set is lost, and the next
    // request gives Z 0 without being forced.
    child->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(child->GetGlobalMatrix(YRyxNode::eSourceSet).mData[14], 0.0);
}

// Fills one set with values that differ from the defaults on a parent and its child, resets it
// from the parent, and checks both nodes for what is cleared and what is kept.
TEST_F(SetMatrices, ResetPivotSetClearsTheSubtreeButKeepsStatesAndUpdateOffsets)
{
    YRyxNode* root = MakeNode("Root");
    YRyxNode* child = MakeNode("Child");
    root->AddChild(child);
    for (YRyxNode* node : {root, child})
    {
        node->SetPivotState(YRyxNode::eDestinationSet, YRyxNode::ePivotActive);
        node->SetRotationPivot(YRyxNode::eDestinationSet, YRyxVector4(1, 2, 3, 1));
        node->SetRotationPivotUpdateOffset(YRyxNode::eDestinationSet, YRyxVector4(4, 4, 4, 1));
        node->SetGeometricScaling(YRyxNode::eDestinationSet, YRyxVector4(2, 2, 2, 2));
        node->SetRotationOrder(YRyxNode::eDestinationSet, eSphericXYZ);
        node->SetUseRotationSpaceForLimitOnly(YRyxNode::eDestinationSet, true);
        // This value goes into the other set, to show that the reset leaves that set alone.
        node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(5, 5, 5, 1));
    }
    root->ResetPivotSet(YRyxNode::eDestinationSet);
    for (YRyxNode* node : {root, child})
    {
        // The pivot is cleared in all four components, W included, whereas the geometric scaling
        // goes back to ones.
        ExpectVector(node->GetRotationPivot(YRyxNode::eDestinationSet), YRyxVector4(0, 0, 0, 0));
        ExpectVector(node->GetRotationPivotUpdateOffset(YRyxNode::eDestinationSet), YRyxVector4(4, 4, 4, 1));
        ExpectVector(node->GetGeometricScaling(YRyxNode::eDestinationSet), YRyxVector4(1, 1, 1, 1));
        ERotationOrder order;
        node->GetRotationOrder(YRyxNode::eDestinationSet, order);
        EXPECT_EQ(order, eEulerXYZ);
        EXPECT_FALSE(node->GetUseRotationSpaceForLimitOnly(YRyxNode::eDestinationSet));
        YRyxNode::EPivotState state;
        node->GetPivotState(YRyxNode::eDestinationSet, state);
        EXPECT_EQ(state, YRyxNode::ePivotActive);
        EXPECT_EQ(node->GetPreRotation(YRyxNode::eSourceSet)[0], 5.0);
    }
}

// KeyAdd gives the index of the key at that time, and the value is then set through this index.
void KeyAtSeconds(YFCurve* curve, double seconds, float value)
{
    curve->KeySetValue(curve->KeyAdd(Seconds(seconds)), value);
}

// A child keyed in a second take "Walk", made current on both nodes.
struct Rig
{
    // The manager creates and owns both nodes. The struct only points at them and can be copied
    // freely.
    YRyxNode* root;
    YRyxNode* child;
};

// In one second the child moves from X 0 to 10 and turns from 0 to 90 degrees about Z. The root
// has no keys, just a constant Y of 3 in the same take.
Rig MakeRig(YRyxSdkManager& manager)
{
    Rig rig{manager.CreateYRyxNode("Root"), manager.CreateYRyxNode("Child")};
    rig.root->AddChild(rig.child);
    for (YRyxNode* node : {rig.root, rig.child})
    {
        node->CreateTakeNode("Walk");
        // The take must be current before the curves are filled, because they are fetched through
        // GetCurrentTakeNode.
        node->SetCurrentTakeNode("Walk");
    }
    YRyxTakeNode* walk = rig.child->GetCurrentTakeNode();
    KeyAtSeconds(walk->GetTranslationX(), 0, 0.0f);
    KeyAtSeconds(walk->GetTranslationX(), 1, 10.0f);
    KeyAtSeconds(walk->GetEulerRotationZ(), 0, 0.0f);
    KeyAtSeconds(walk->GetEulerRotationZ(), 1, 90.0f);
    rig.root->GetCurrentTakeNode()->GetTranslationY()->SetValue(3.0f);
    return rig;
}

// Follows the caches of a keyed take and of the default take. Local and global matrices are cached
// separately, which explains why they go out of date at different moments below.
TEST_F(TakeMatrices, TakeMatricesComeFromTheChannelsAndAreCachedForOneTime)
{
    Rig rig = MakeRig(manager);
    // "Walk" gets no scale keys, yet the scaling of 2 is expected in its matrices as well.
    rig.child->SetDefaultS(YRyxVector4(2, 2, 2));
    YRyxTakeNode* walk = rig.child->GetCurrentTakeNode();
    YFCurve* tx = walk->GetTranslationX();

    // Local: scaling, then the Euler XYZ rotation, then the translation; global after the parent's.
    const double at1[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
    // At one second X has reached 10 and the turn 90 degrees, so the rows are (0, 2, 0) and (-2,
    // 0, 0). The tolerance is wider here because the curves work with float values.
    ExpectNear(rig.child->GetLocalFromCurrentTake(Seconds(1)).mMatrix.mData, at1, 1e-6);
    const double global1[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 10, 3, 0, 1};
    ExpectNear(rig.child->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData, global1, 1e-6);

    // One cached time: the same time again reads the cache, another time evaluates.
    tx->KeySetValue(1, 20.0f);
    // The key now says 20, but one second is the cached time, so the old 10 comes back.
    EXPECT_EQ(rig.child->GetLocalFromCurrentTake(Seconds(1)).mMatrix.mData[12], 10.0);
    EXPECT_EQ(rig.child->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData[12], 10.0);
    // This 10 is freshly evaluated, halfway between the keys 0 and 20, and not the stale value. It
    // moves the local cache to half a second, so the next local request for one second evaluates
    // again.
    EXPECT_NEAR(rig.child->GetLocalFromCurrentTake(Seconds(0.5)).mMatrix.mData[12], 10.0, 1e-4);
    EXPECT_EQ(rig.child->GetLocalFromCurrentTake(Seconds(1)).mMatrix.mData[12], 20.0);
    // The global cache still holds one second, as only local matrices were asked for at another
    // time. The request below for half a second displaces it, and after that the 20 appears.
    EXPECT_EQ(rig.child->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData[12], 10.0);
    rig.child->GetGlobalFromCurrentTake(Seconds(0.5));
    EXPECT_EQ(rig.child->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData[12], 20.0);

    // The default take: computed once, stale until the current take is set again.
    EXPECT_EQ(rig.child->GetLocalFromDefaultTake().mMatrix.mData[0], 2.0);
    EXPECT_EQ(rig.child->GetGlobalFromDefaultTake().mMatrix.mData[0], 2.0);
    rig.child->SetDefaultS(YRyxVector4(3, 3, 3));
    EXPECT_EQ(rig.child->GetLocalFromDefaultTake().mMatrix.mData[0], 2.0);
    // Setting the take that is already current is enough to drop the cached default matrices.
    rig.child->SetCurrentTakeNode("Walk");
    EXPECT_EQ(rig.child->GetLocalFromDefaultTake().mMatrix.mData[0], 3.0);
    EXPECT_EQ(rig.child->GetGlobalFromDefaultTake().mMatrix.mData[13], 0.0);
    // The parent's change does not reach a child's cached global matrix.
    rig.root->SetDefaultT(YRyxVector4(0, 7, 0));
    // Drops the root's cached matrices only. The child keeps its global matrix with Y 0, while the
    // root's own shows the new 7.
    rig.root->SetCurrentTakeNode(0);
    EXPECT_EQ(rig.child->GetGlobalFromDefaultTake().mMatrix.mData[13], 0.0);
    EXPECT_EQ(rig.root->GetGlobalFromDefaultTake().mMatrix.mData[13], 7.0);
}

// Checks the static helpers on plain matrices: the Ryx style against the full product, and the
// Dorvane style against its separate rules for rotation, scaling and translation, followed by the
// way back to the local matrix.
TEST_F(TakeMatrices, RyxAndDorvaneCombinationsUndoEachOther)
{
    // The parent is both rotated and unevenly scaled, so that a full product and a combination
    // without shear give different results.
    YRyxXMatrix parent(YRyxVector4(1, 2, 3), YRyxVector4(10, 20, 30), YRyxVector4(2, 3, 4));
    YRyxXMatrix local(YRyxVector4(-1, 0, 5), YRyxVector4(0, 45, 0), YRyxVector4(1, 2, 1));
    YRyxXMatrix global, back;
    // With an identity parent the global matrix must equal the local one, and further down the
    // local matrix must equal the global one.
    YRyxNode::ComputeGlobalMatrixRyxStyle(global, YRyxXMatrix(), local);
    ExpectNear(global.mMatrix.mData, local.mMatrix.mData);
    YRyxNode::ComputeGlobalMatrixRyxStyle(global, parent, local);
    const YgeAMatrix hand = Chain({parent.mMatrix, local.mMatrix});
    ExpectNear(global.mMatrix.mData, hand.mData);
    YRyxNode::ComputeLocalMatrixRyxStyle(back, YRyxXMatrix(), global);
    ExpectNear(back.mMatrix.mData, global.mMatrix.mData);

    // Dorvane: rotations compose alone, scalings multiply per axis, no shear.
    YRyxNode::ComputeGlobalMatrixDorvaneStyle(global, parent, local);
    // Per axis the scalings give 2 * 1, 3 * 2 and 4 * 1.
    ExpectVector(global.GetS(), YRyxVector4(2, 6, 4, 0), 1e-9);
    const YgeAMatrix rotations = Chain({HandEuler(YRyxVector4(10, 20, 30)), HandEuler(YRyxVector4(0, 45, 0))});
    // Each row is divided by its own scale, which leaves the pure rotation to compare with the
    // product of the two rotations.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(global.mMatrix.mData[4 * r + c] / global.GetS()[r], rotations.mData[4 * r + c], 1e-9);
    // The translation does go through the parent's whole matrix. W is 1 so that the parent's own
    // translation is included.
    ExpectVector(global.GetT(), parent.MultT(YRyxVector4(-1, 0, 5, 1)), 1e-9);
    YRyxNode::ComputeLocalMatrixDorvaneStyle(back, parent, global);
    ExpectNear(back.mMatrix.mData, local.mMatrix.mData);

    // A parent axis of no length gives finite matrices both ways.
    YRyxXMatrix flat(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 30), YRyxVector4(1, 0, 1));
    // The flattened Y axis cannot be recovered, so the result is not compared with the local
    // matrix. It is only required that no division by the zero scale leaves NaN or infinity.
    YRyxNode::ComputeGlobalMatrixDorvaneStyle(global, flat, local);
    YRyxNode::ComputeLocalMatrixDorvaneStyle(back, flat, global);
    for (int e = 0; e < 16; ++e)
        EXPECT_TRUE(std::isfinite(global.mMatrix.mData[e]) && std::isfinite(back.mMatrix.mData[e])) << e;
}

// The ids decide whether a state is computed again: a request with the id a node already holds is
// skipped. The boolean argument carries a call down to the children.
TEST_F(States, GlobalAndLocalStatesFollowTheirIds)
{
    Rig rig = MakeRig(manager);
    // A new node starts with all bits set, so the small ids used here count as new ones.
    EXPECT_EQ(rig.root->GetGlobalStateId(), 0xFFFFFFFFu);
    rig.root->SetLocalStateFromCurrentTake(Seconds(1), true);
    EXPECT_EQ(rig.child->GetLocalState().mMatrix.mData[12], 10.0);
    rig.root->ComputeGlobalState(5, true);
    EXPECT_EQ(rig.child->GetGlobalStateId(), 5u);
    // The states were combined from the local states at one second, so they must agree with the
    // take's own global matrix for that time.
    ExpectNear(rig.child->GetGlobalState().mMatrix.mData, rig.child->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData,
               1e-6);

    // The same id again changes nothing, even with new local states.
    rig.child->SetLocalState(YRyxXMatrix());
    // Both nodes already hold id 5, so the child keeps X 10 although its local state is now the
    // identity. Passing a new id is what makes new local states count.
    rig.root->ComputeGlobalState(5, true);
    EXPECT_EQ(rig.child->GetGlobalState().mMatrix.mData[12], 10.0);
    // A child asked alone computes its parent first.
    rig.root->SetLocalState(YRyxXMatrix(YRyxVector4(0, 0, 8), YRyxVector4(), YRyxVector4(1, 1, 1)));
    // The call does not go down the tree, but it does go up: the root takes id 6 and its new Z of
    // 8, which the child with its identity local state passes on.
    rig.child->ComputeGlobalState(6, false);
    EXPECT_EQ(rig.root->GetGlobalStateId(), 6u);
    EXPECT_EQ(rig.child->GetGlobalState().mMatrix.mData[14], 8.0);

    // Local states from the globals, the parent's used as stored.
    rig.child->SetGlobalState(YRyxXMatrix(YRyxVector4(1, 1, 9), YRyxVector4(), YRyxVector4(1, 1, 1)));
    // The child's global state is (1, 1, 9) and the root's stored one is (0, 0, 8), so the local
    // translation comes out as (1, 1, 1).
    rig.root->ComputeLocalState(7, true);
    ExpectVector(rig.child->GetLocalState().GetT(), YRyxVector4(1, 1, 1, 0));
    rig.root->SetLocalStateId(1, true);
    // Not recursive, so the child keeps the 6 from its last computation, unlike the local id
    // above, which reached it.
    rig.root->SetGlobalStateId(2, false);
    EXPECT_EQ(rig.child->GetLocalStateId(), 1u);
    EXPECT_EQ(rig.child->GetGlobalStateId(), 6u);
}

// Writes a local state back into takes: as keys in a keyed take, as plain curve values in the
// default take, and directly into the default transform.
TEST_F(States, TakesTakeTheLocalStateAsValuesOrKeys)
{
    Rig rig = MakeRig(manager);
    const YRyxXMatrix state(YRyxVector4(1, 2, 3), YRyxVector4(10, 20, 30), YRyxVector4(2, 2, 2));
    rig.child->SetLocalState(state);
    // Another take: a key at the time on each of the nine curves.
    YRyxTakeNode* walk = rig.child->GetCurrentTakeNode();
    rig.child->SetCurrentTakeFromLocalState(Seconds(0.5), false);
    // X already had keys at 0 and 1 seconds, so the one at half a second makes three. The scale
    // curves had none and get their first.
    EXPECT_EQ(walk->GetTranslationX()->KeyGetCount(), 3);
    EXPECT_EQ(walk->GetScaleY()->KeyGetCount(), 1);
    EXPECT_NEAR(walk->GetEulerRotationY()->Evaluate(Seconds(0.5)), 20.0, 1e-4);
    EXPECT_FLOAT_EQ(walk->GetTranslationZ()->Evaluate(Seconds(0.5)), 3.0f);

    // The default take: values only, no key.
    rig.child->SetCurrentTakeNode(0);
    rig.child->SetCurrentTakeFromLocalState(Seconds(0.5), false);
    YRyxTakeNode* defaults = rig.child->GetDefaultTakeNode();
    EXPECT_EQ(defaults->GetScaleX()->KeyGetCount(), 0);
    EXPECT_FLOAT_EQ(defaults->GetScaleX()->GetValue(), 2.0f);
    YRyxVector4 r;
    // The values written to the default take's curves are also what the default getters return.
    EXPECT_NEAR(rig.child->GetDefaultR(r)[2], 30.0, 1e-5);

    // The default values from the local state.
    rig.root->SetLocalState(state);
    rig.root->SetDefaultTakeFromLocalState(false);
    YRyxVector4 t, s;
    // W is 0 because the getter leaves it as the default-constructed vector had it.
    ExpectVector(rig.root->GetDefaultT(t), YRyxVector4(1, 2, 3, 0), 1e-9);
    ExpectVector(rig.root->GetDefaultS(s), YRyxVector4(2, 2, 2, 0), 1e-9);
}

// The walk down the tree writes properties, which calls listeners, and one of them destroys part
// of that tree. The walk must cope with nodes that vanish while it is under way.
TEST_F(States, ListenersMayDestroyNodesWhileStatesBecomeDefaults)
{
    Rig rig = MakeRig(manager);
    // Gives the subtree a second level, so the walk still has a descendant ahead of it when the
    // child is destroyed.
    YRyxNode* grandchild = MakeNode("Grandchild");
    rig.child->AddChild(grandchild);
    DataListener listener;
    rig.child->GetProperties()->RegisterNotify(&listener);
    listener.onNotify = [&]
    {
        // The count is 3 only until the child and grandchild are gone, so later notifications do
        // not destroy again.
        if (manager.GetYRyxNodeCount() == 3) manager.DestroyYRyxNode(rig.child, true);
    };
    rig.child->SetLocalState(YRyxXMatrix(YRyxVector4(1, 2, 3), YRyxVector4(), YRyxVector4(1, 1, 1)));
    rig.root->SetDefaultTakeFromLocalState(true);
    // Only the root is left, and it must no longer list the destroyed child.
    EXPECT_EQ(manager.GetYRyxNodeCount(), 1);
    EXPECT_EQ(rig.root->GetChildCount(), 0);
}

// Builds a chain of 3000 nodes and runs the matrix, state and pivot conversion calls on it from
// both ends.
TEST_F(States, ChainsDeeperThanTheStackAreComputedWithoutRecursion)
{
    constexpr int kDepth = 3000;
    YRyxNode* root = MakeNode("Link");
    YRyxNode* last = root;
    root->CreateTakeNode("Walk");
    for (int i = 1; i < kDepth; ++i)
    {
        YRyxNode* next = MakeNode("Link");
        next->SetDefaultT(YRyxVector4(1, 0, 0));
        next->CreateTakeNode("Walk");
        // Index 1 is "Walk", the take created just above; index 0 is the default take.
        next->SetCurrentTakeNode(1);
        last->AddChild(next);
        last = next;
    }
    // The chain is built outside; only the calls under test run inside OnSmallStack, where one
    // stack frame per link would mean 3000 of them.
    OnSmallStack(
        [&]
        {
            // Each of the 2999 links below the root adds 1 to X. Whole numbers of this size are
            // exact in a double, so the sums are compared without a tolerance.
            EXPECT_EQ(last->GetGlobalT(YRyxNode::eSourceSet)[0], kDepth - 1.0);
            EXPECT_EQ(last->GetGlobalFromDefaultTake().mMatrix.mData[12], kDepth - 1.0);
            // "Walk" has no keys on these nodes, so their default translation of 1 applies at any
            // time asked for.
            EXPECT_EQ(last->GetGlobalFromCurrentTake(Seconds(1)).mMatrix.mData[12], kDepth - 1.0);
            root->SetLocalStateFromCurrentTake(Seconds(1), true);
            last->ComputeGlobalState(3, false);
            EXPECT_EQ(last->GetGlobalState().mMatrix.mData[12], kDepth - 1.0);
            // The new id 4 makes the nodes compute again instead of being skipped as already
            // holding 3. The local state then comes back from two neighbouring globals, 2999 -
            // 2998 = 1.
            root->ComputeGlobalState(4, true);
            root->ComputeLocalState(4, true);
            EXPECT_EQ(last->GetLocalState().mMatrix.mData[12], 1.0);
            root->SetLocalStateId(9, true);
            EXPECT_EQ(last->GetLocalStateId(), 9u);
            // Conversions and resets walk the chain too; no pivot differs, no curve changes.
            root->ConvertPivotAnimation(YRyxNode::eDestinationSet, 30.0, false);
            root->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, 30.0, false);
            root->ResetPivotSetAndConvertAnimation();
            // Forced, so the whole chain is computed again after the conversions instead of the
            // matrix cached before them being read.
            EXPECT_EQ(last->GetGlobalT(YRyxNode::eSourceSet, true)[0], kDepth - 1.0);
        });
}

} // namespace
