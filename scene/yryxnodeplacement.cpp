// The placement of a node and its geometry as one affine matrix.
#include "scene/yryxnodeplacement.h"

#include <cmath>
#include <vector>

#include "fcurve/yfcurvenode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// Row-vector matrices: a then b is a · b.
void Then(double* a, const double* b)
{
    // The product goes into a buffer first, as a is both an operand and the target. YmAA takes the
    // later transform before the earlier one, hence b ahead of a.
    double out[16];
    YmAA(out, b, a);
    for (int i = 0; i < 16; ++i)
        a[i] = out[i];
}

// Overwrites the whole matrix, so the callers can reuse step without clearing it; a sign of -1
// moves by the opposite of v.
void Translation(double* m, const YRyxVector4& v, double sign = 1.0)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    for (int c = 0; c < 3; ++c)
        m[12 + c] = sign * v[c];
}

bool NonZero(const YRyxVector4& v)
{
    return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0;
}

// The nine channel values of a take: at the time, or the channels' own values without one; a missing
// channel gives 0 for T and R, 1 for S.
void TakeValues(YRyxTakeNode* take, const YTime* time, double* nine)
{
    // Without a take the root stays null and the defaults pass through.
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    static const char* const kNames[3] = {"T", "R", "S"};
    for (int k = 0; k < 3; ++k)
    {
        // Room for 16 values, the limit tested below. The first three hold the default in case the
        // channel is missing.
        double values[16] = {k == 2 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        YFCurveNode* channel = root ? root->FindRecursive(kNames[k]) : nullptr;
        // a channel of more values than a transform's (a file may build any tree) is not read
        if (channel && channel->GetLayerValueCount() <= 16)
        {
            if (time)
                channel->CandidateEvaluate(values, *time);
            else
                channel->GetValue(values);
        }
        // T lands in elements 0 to 2, R in 3 to 5 and S in 6 to 8, the split the callers pass on
        // as nine, nine + 3 and nine + 6.
        for (int c = 0; c < 3; ++c)
            nine[3 * k + c] = values[c];
    }
}

} // namespace

void YRyxOrderedRotation(double* matrix, const double* angles, int code, bool inverse)
{
    YgeRMatrix r;
    YPTRotationOrder{code}.V2M(r, YgeRVector{angles[0], angles[1], angles[2], 0.0});
    for (int i = 0; i < 16; ++i)
        matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    // Reading r with row and column swapped gives the transpose, which undoes a rotation.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            matrix[4 * row + c] = inverse ? r.mData[4 * c + row] : r.mData[4 * row + c];
}

ERotationOrder YRyxTurningOrder(YRyxNode& node)
{
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eSourceSet, order);
    return node.GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet) ? eEulerXYZ : order;
}

// Appends one step after another to m. Pivot, offset, pre- and post-rotation steps with zero
// values are skipped, as they would change nothing. Moving a Then() call changes the result,
// because rotations, scalings and translations do not commute in general.
YRyxXMatrix YRyxLocalPlacement(YRyxNode& node, const double* t, const double* r, const double* s)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    node.GetPivotState(set, state);
    const bool active = state == YRyxNode::ePivotActive;
    // Decides on pre- and post-rotation alone; the rotation r is applied in either case.
    const bool space = active && !node.GetUseRotationSpaceForLimitOnly(set) && node.GetRotationActive();
    double m[16];
    double step[16];
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    const YRyxVector4 scalingPivot = active ? node.GetScalingPivot(set) : YRyxVector4();
    const YRyxVector4 rotationPivot = active ? node.GetRotationPivot(set) : YRyxVector4();
    if (NonZero(scalingPivot)) Translation(m, scalingPivot, -1.0);
    // Multiplying the diagonal and the translation is enough because m holds no rotation yet. With
    // a scaling pivot of 2 and a factor of 3, a point at 5 goes to 3, then to 9, and back to 11.
    for (int i = 0; i < 3; ++i)
        m[5 * i] *= s[i], m[12 + i] *= s[i];
    if (NonZero(scalingPivot)) Translation(step, scalingPivot), Then(m, step);
    if (active && NonZero(node.GetScalingOffset(set)))
        Translation(step, node.GetScalingOffset(set)), Then(m, step);
    if (NonZero(rotationPivot)) Translation(step, rotationPivot, -1.0), Then(m, step);
    if (space && NonZero(node.GetPostRotation(set)))
        YRyxOrderedRotation(step, node.GetPostRotation(set).mData, 0, true), Then(m, step);
    YRyxOrderedRotation(step, r, YRyxRotationOrderCode(YRyxTurningOrder(node)), false);
    Then(m, step);
    if (space && NonZero(node.GetPreRotation(set)))
        YRyxOrderedRotation(step, node.GetPreRotation(set).mData, 0, false), Then(m, step);
    if (NonZero(rotationPivot)) Translation(step, rotationPivot), Then(m, step);
    // The rotation offset and the translation are both plain shifts at the end, so they are summed
    // into one step.
    YRyxVector4 translation(t[0], t[1], t[2]);
    if (active) translation += node.GetRotationOffset(set);
    Translation(step, translation);
    Then(m, step);
    YRyxXMatrix out;
    for (int i = 0; i < 16; ++i)
        out.mMatrix.mData[i] = m[i];
    return out;
}

YRyxXMatrix YRyxDefaultLocalPlacement(YRyxNode& node)
{
    // the default take's channels, as the take matrices read them (a write's bake keys them alone)
    double nine[9];
    if (YRyxTakeNode* defaults = node.GetDefaultTakeNode())
    {
        TakeValues(defaults, nullptr, nine);
        return YRyxLocalPlacement(node, nine, nine + 3, nine + 6);
    }
    // Without a default take the node's default T, R and S are used, with the scaling preset to 1.
    YRyxVector4 t, r, s(1.0, 1.0, 1.0);
    node.GetDefaultT(t);
    node.GetDefaultR(r);
    node.GetDefaultS(s);
    return YRyxLocalPlacement(node, t.mData, r.mData, s.mData);
}

YRyxXMatrix YRyxTakeLocalPlacement(YRyxNode& node, YTime time)
{
    YRyxTakeNode* take = node.GetCurrentTakeNode();
    double nine[9];
    // The default take is read by its channels' own values, whatever the time; another take is
    // evaluated at the time. With no current take the values are zero translation and rotation and
    // a scaling of 1.
    TakeValues(take, take == node.GetDefaultTakeNode() ? nullptr : &time, nine);
    return YRyxLocalPlacement(node, nine, nine + 3, nine + 6);
}

YRyxXMatrix YRyxWorldPlacement(YRyxNode& node, const YTime* time)
{
    // From the top down; a loop, since a file can hold hierarchies deeper than the call stack.
    std::vector<YRyxNode*> chain;
    for (YRyxNode* at = &node; at; at = at->GetParent())
        chain.push_back(at);
    YRyxXMatrix world;
    // Ancestors stand on the left of the product, the topmost first, so the chain is walked
    // backwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        world = world * (time ? YRyxTakeLocalPlacement(**it, *time) : YRyxDefaultLocalPlacement(**it));
    return world;
}

YRyxXMatrix YRyxGeometricPlacement(YRyxNode& node)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    node.GetPivotState(set, state);
    YRyxXMatrix out;
    if (state != YRyxNode::ePivotActive) return out;
    const YRyxVector4 t = node.GetGeometricTranslation(set);
    const YRyxVector4 r = node.GetGeometricRotation(set);
    const YRyxVector4 s = node.GetGeometricScaling(set);
    double m[16];
    YRyxOrderedRotation(m, r.mData, 0);
    // Multiplying rows puts the scaling before the rotation, and the translation is written
    // afterwards so that the scaling does not touch it. Without rotation, a factor of 2 and a
    // translation of 5 take a point at 1 to 7.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[4 * row + c] *= s[row];
    for (int c = 0; c < 3; ++c)
        m[12 + c] = t[c];
    for (int i = 0; i < 16; ++i)
        out.mMatrix.mData[i] = m[i];
    return out;
}

// A diagonal of 2, 3 and -1 with zeros elsewhere gives -6.
double YRyxDeterminant(const YRyxXMatrix& m)
{
    const double* a = m.mMatrix.mData;
    return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
           a[2] * (a[4] * a[9] - a[5] * a[8]);
}

YRyxXMatrix YRyxAffineInverse(const YRyxXMatrix& m)
{
    const double* a = m.mMatrix.mData;
    // the 3x3 block's cofactors over its determinant, row-vector convention
    const double det = YRyxDeterminant(m);
    // Starts as the identity, and the fourth column is left so; the input's own fourth column is
    // not read.
    YRyxXMatrix out;
    double* b = out.mMatrix.mData;
    b[0] = (a[5] * a[10] - a[6] * a[9]) / det;
    b[1] = (a[2] * a[9] - a[1] * a[10]) / det;
    b[2] = (a[1] * a[6] - a[2] * a[5]) / det;
    b[4] = (a[6] * a[8] - a[4] * a[10]) / det;
    b[5] = (a[0] * a[10] - a[2] * a[8]) / det;
    b[6] = (a[2] * a[4] - a[0] * a[6]) / det;
    b[8] = (a[4] * a[9] - a[5] * a[8]) / det;
    b[9] = (a[1] * a[8] - a[0] * a[9]) / det;
    b[10] = (a[0] * a[5] - a[1] * a[4]) / det;
    // Needs the finished 3x3 block, since the inverse translation is the old one negated and taken
    // through it. Scaling 2 with translation 6 gives 0.5 and -3, so a point at 10 returns to 2.
    for (int c = 0; c < 3; ++c)
        b[12 + c] = -(a[12] * b[c] + a[13] * b[4 + c] + a[14] * b[8 + c]);
    return out;
}

} // namespace ryxsdk_600
