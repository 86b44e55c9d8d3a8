// Where a node and its geometry stand: every part of the node's transform composed as the host
// composes it (each rotation order, pivots and offsets, pre- and post-rotation, the scaling about its
// pivot, the geometric transform), the matrices of the pivot sets and the takes turning in the node's
// order, and the world placement keeping the shear a non-uniform parent gives a turned child.
#include "scene/tests/scenetest.h"

#include <cmath>

#include "scene/yryxnodeplacement.h"

using namespace scenetest;

namespace
{

using NodePlacement = SceneTest;

// Points as columns, p' = m p: the test's own composition, independent of the SDK's row matrices.
struct PlacementColumns
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    PlacementColumns operator*(const PlacementColumns& b) const
    {
        PlacementColumns out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                out.m[r][c] = 0.0;
                for (int k = 0; k < 4; ++k)
                    out.m[r][c] += m[r][k] * b.m[k][c];
            }
        return out;
    }
};

PlacementColumns PlacementMove(const YRyxVector4& by, double sign = 1.0)
{
    PlacementColumns out;
    for (int i = 0; i < 3; ++i)
        out.m[i][3] = sign * by[i];
    return out;
}

PlacementColumns PlacementScale(const YRyxVector4& by)
{
    PlacementColumns out;
    for (int i = 0; i < 3; ++i)
        out.m[i][i] = by[i];
    return out;
}

// About one axis, counter-clockwise looking down the axis.
PlacementColumns PlacementAxisTurn(int axis, double degrees)
{
    PlacementColumns out;
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    out.m[i][i] = out.m[j][j] = std::cos(a);
    out.m[j][i] = std::sin(a);
    out.m[i][j] = -std::sin(a);
    return out;
}

// The angles in the order given, its first axis turning first ("XYZ": X, then Y, then Z).
PlacementColumns PlacementTurn(const YRyxVector4& angles, ERotationOrder order)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const int* a = kAxes[int(order)];
    return PlacementAxisTurn(a[2], angles[a[2]]) * PlacementAxisTurn(a[1], angles[a[1]]) *
           PlacementAxisTurn(a[0], angles[a[0]]);
}

// The SDK's row matrix equals the columns' (its transpose).
void PlacementExpect(const YRyxXMatrix& rows, const PlacementColumns& columns, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rows.mMatrix.mData[4 * r + c], columns.m[c][r], tolerance) << "row " << r << " column " << c;
}

// A node's transform and its first pivot set.
struct PlacementCase
{
    const char* label;
    YRyxVector4 t, r, s;
    ERotationOrder order;
    bool active, rotationActive, limitOnly;
    YRyxVector4 rotationOffset, rotationPivot, pre, post, scalingOffset, scalingPivot;
};

const YRyxVector4 kPlacementNone;
const PlacementCase kPlacementCases[] = {
    {"plain Euler XYZ", {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, eEulerXYZ, false, true, false, kPlacementNone,
     kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone},
    {"every part", {1, 2, 3}, {10, 20, 30}, {2, 0.5, 1.5}, eEulerXYZ, true, true, false, {0.5, 0, 1}, {1, 2, -1},
     {5, 10, 15}, {15, -25, 5}, {0, 0.5, 0}, {1, -1, 0.5}},
    {"order XZY", {0, 1, 0}, {10, 20, 30}, {1, 1, 1}, eEulerXZY, false, true, false, kPlacementNone, kPlacementNone,
     kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone},
    {"order YZX", {0, 1, 0}, {10, 20, 30}, {1, 1, 1}, eEulerYZX, false, true, false, kPlacementNone, kPlacementNone,
     kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone},
    {"order YXZ", {0, 1, 0}, {10, 20, 30}, {1, 1, 1}, eEulerYXZ, false, true, false, kPlacementNone, kPlacementNone,
     kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone},
    {"order ZXY", {0, 1, 0}, {10, 20, 30}, {1, 1, 1}, eEulerZXY, false, true, false, kPlacementNone, kPlacementNone,
     kPlacementNone, kPlacementNone, kPlacementNone, kPlacementNone},
    {"order ZYX with every part", {4, 0, -2}, {40, -30, 70}, {1, 2, 0.5}, eEulerZYX, true, true, false, {1, 1, 0},
     {0, 3, 0}, {30, 0, 0}, {0, 0, 45}, {2, 0, 0}, {0, 0, 1}},
    // the set stored only: no offset, pivot, pre- or post-rotation counts; the order still turns
    {"set not in use", {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, eEulerZYX, false, true, false, {9, 9, 9}, {9, 9, 9},
     {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}},
    // a rotation space for the limits only: neither its order nor its pre- and post-rotation
    {"limits only", {1, 2, 3}, {10, 20, 30}, {1, 1, 1}, eEulerZYX, true, true, true, kPlacementNone, kPlacementNone,
     {30, 0, 0}, {0, 30, 0}, kPlacementNone, kPlacementNone},
    // the rotation off: no pre- or post-rotation
    {"rotation not active", {1, 2, 3}, {10, 20, 30}, {1, 1, 1}, eEulerYXZ, true, false, false, kPlacementNone,
     kPlacementNone, {30, 0, 0}, {0, 30, 0}, kPlacementNone, kPlacementNone},
};

void PlacementApply(YRyxNode& node, const PlacementCase& c)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    node.SetDefaultT(c.t);
    node.SetDefaultR(c.r);
    node.SetDefaultS(c.s);
    node.SetRotationOrder(set, c.order);
    node.SetPivotState(set, c.active ? YRyxNode::ePivotActive : YRyxNode::ePivotReference);
    node.SetRotationActiveProperty(c.rotationActive);
    node.SetUseRotationSpaceForLimitOnly(set, c.limitOnly);
    node.SetRotationOffset(set, c.rotationOffset);
    node.SetRotationPivot(set, c.rotationPivot);
    node.SetPreRotation(set, c.pre);
    node.SetPostRotation(set, c.post);
    node.SetScalingOffset(set, c.scalingOffset);
    node.SetScalingPivot(set, c.scalingPivot);
}

// The turn undone: its transpose.
PlacementColumns PlacementBack(const PlacementColumns& turn)
{
    PlacementColumns back;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            back.m[r][c] = turn.m[c][r];
    return back;
}

// The host's composition: translation, rotation offset and pivot, pre-rotation, the rotation in its
// order, the post-rotation undone, the pivot undone, the scaling offset, the scaling about its pivot.
PlacementColumns PlacementHand(const PlacementCase& c)
{
    const bool space = c.active && c.rotationActive && !c.limitOnly;
    const auto when = [](bool on, const YRyxVector4& v) { return on ? v : YRyxVector4(); };
    return PlacementMove(c.t) * PlacementMove(when(c.active, c.rotationOffset)) *
           PlacementMove(when(c.active, c.rotationPivot)) * PlacementTurn(when(space, c.pre), eEulerXYZ) *
           PlacementTurn(c.r, c.limitOnly ? eEulerXYZ : c.order) *
           PlacementBack(PlacementTurn(when(space, c.post), eEulerXYZ)) *
           PlacementMove(when(c.active, c.rotationPivot), -1.0) * PlacementMove(when(c.active, c.scalingOffset)) *
           PlacementMove(when(c.active, c.scalingPivot)) * PlacementScale(c.s) *
           PlacementMove(when(c.active, c.scalingPivot), -1.0);
}

} // namespace

TEST_F(NodePlacement, LocalPlacementIsTheHostsComposition)
{
    for (const PlacementCase& c : kPlacementCases)
    {
        SCOPED_TRACE(c.label);
        YRyxNode* node = MakeNode("Node");
        PlacementApply(*node, c);
        PlacementExpect(YRyxDefaultLocalPlacement(*node), PlacementHand(c));
        manager.DestroyYRyxNode(node, true);
    }
}

TEST_F(NodePlacement, MatricesOfTheSetsAndTakesTurnInTheNodesOrder)
{
    // the pivot set's global matrix and the take matrices, of a root without pivots
    for (int order = eEulerXYZ; order <= eEulerZYX; ++order)
        for (bool limitOnly : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "order " << order << (limitOnly ? ", limits only" : ""));
            YRyxNode* node = MakeNode("Node");
            node->SetDefaultT(YRyxVector4(1, 2, 3));
            node->SetDefaultR(YRyxVector4(10, 20, 30));
            node->SetDefaultS(YRyxVector4(2, 1, 0.5));
            node->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder(order));
            node->SetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet, limitOnly);
            const ERotationOrder turned = limitOnly ? eEulerXYZ : ERotationOrder(order);
            const PlacementColumns hand = PlacementMove(YRyxVector4(1, 2, 3)) *
                                          PlacementTurn(YRyxVector4(10, 20, 30), turned) *
                                          PlacementScale(YRyxVector4(2, 1, 0.5));
            YRyxXMatrix global;
            for (int i = 0; i < 16; ++i)
                global.mMatrix.mData[i] = node->GetGlobalMatrix(YRyxNode::eSourceSet, true).mData[i];
            PlacementExpect(global, hand);
            PlacementExpect(node->GetLocalFromDefaultTake(), hand, 1e-6);
            PlacementExpect(node->GetGlobalFromDefaultTake(), hand, 1e-6);
            PlacementExpect(YRyxDefaultLocalPlacement(*node), hand);
            manager.DestroyYRyxNode(node, true);
        }
}

TEST_F(NodePlacement, WorldKeepsTheShearAndGeometryItsTransform)
{
    // a turned child under a non-uniform scale is sheared; under a mirror it is mirrored
    for (const YRyxVector4& scaling : {YRyxVector4(1, 2, 0.5), YRyxVector4(-1, 1, 1)})
    {
        YRyxNode* parent = MakeNode("Parent");
        YRyxNode* child = MakeNode("Child");
        parent->AddChild(child);
        parent->SetDefaultT(YRyxVector4(-30, 0, 10));
        parent->SetDefaultS(scaling);
        child->SetDefaultT(YRyxVector4(0, 5, 0));
        child->SetDefaultR(YRyxVector4(0, 30, 45));
        child->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
        child->SetGeometricTranslation(YRyxNode::eSourceSet, YRyxVector4(1, 2, 3));
        child->SetGeometricRotation(YRyxNode::eSourceSet, YRyxVector4(30, 0, 45));
        child->SetGeometricScaling(YRyxNode::eSourceSet, YRyxVector4(2, 1, 0.5));
        const PlacementColumns world = PlacementMove(YRyxVector4(-30, 0, 10)) * PlacementScale(scaling) *
                                       PlacementMove(YRyxVector4(0, 5, 0)) *
                                       PlacementTurn(YRyxVector4(0, 30, 45), eEulerXYZ);
        const YRyxXMatrix placed = YRyxWorldPlacement(*child);
        PlacementExpect(placed, world);
        PlacementExpect(YRyxGeometricPlacement(*child), PlacementMove(YRyxVector4(1, 2, 3)) *
                                                           PlacementTurn(YRyxVector4(30, 0, 45), eEulerXYZ) *
                                                           PlacementScale(YRyxVector4(2, 1, 0.5)));
        EXPECT_EQ(YRyxDeterminant(placed) < 0.0, scaling[0] < 0.0);
        // the inverse undoes the sheared placement, which an orthogonal one would not
        const YRyxXMatrix undone = YRyxAffineInverse(placed) * placed;
        PlacementExpect(undone, PlacementColumns(), 1e-9);
        // a take's values at a time, the current take being another than the default
        child->CreateTakeNode("Walk");
        child->SetCurrentTakeNode("Walk");
        child->GetCurrentTakeNode()->GetEulerRotationZ()->KeyAdd(Seconds(1.0));
        child->GetCurrentTakeNode()->GetEulerRotationZ()->KeySetValue(0, 90.0f);
        const YTime at = Seconds(1.0);
        PlacementExpect(YRyxWorldPlacement(*child, &at),
                        PlacementMove(YRyxVector4(-30, 0, 10)) * PlacementScale(scaling) *
                            PlacementMove(YRyxVector4(0, 5, 0)) * PlacementTurn(YRyxVector4(0, 30, 90), eEulerXYZ),
                        1e-6);
        manager.DestroyYRyxNode(parent, true);
    }
}
