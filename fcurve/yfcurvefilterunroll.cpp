// YFCurveFilterUnroll: checks of the rotation node, the unroll of a key-synchronised copy and its
// span copied back, and the path quality of a step between two angle triples.
#include "fcurve/yfcurvefilterunroll.h"

#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurverotation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ryxsdk_600
{

namespace
{

constexpr const char* kNotRotation = "Unroll Filter, Works only on rotation CurveNodes.";
constexpr const char* kNoKey = "Unroll Filter, No key to be filtered.";
// Without memory the node is left unchanged.
constexpr int kUnrollOutOfMemory = 1;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The curves of children 0 to 2; false when one of them is missing.
bool ChildCurves(YFCurveNode& node, YFCurve* curves[3])
{
    for (int k = 0; k < 3; ++k)
    {
        YFCurveNode* child = node.Get(k);
        curves[k] = child ? child->FCurveGet() : nullptr;
        if (!curves[k]) return false;
    }
    return true;
}

} // namespace

YFCurveFilterUnroll::YFCurveFilterUnroll()
    : YFCurveFilter(kYFCurveFilterUnrollName, kYFCurveFilterUnrollMessages,
                    static_cast<int>(std::size(kYFCurveFilterUnrollMessages)))
{
    Reset();
}

void YFCurveFilterUnroll::Reset()
{
    mQualityTolerance = YFCURVE_GetRotationFilterUnrollQuality();
    mTestForPath = YFCURVE_GetRotationFilterUnrollTestForPath();
    YFCurveFilter::Reset();
}

void YFCurveFilterUnroll::RefuseNode()
{
    mError.SetLastError(2, kNotRotation);
}

bool YFCurveFilterUnroll::Apply(YFCurveNode& node, bool)
{
    if (node.GetLayerType() != YFCurveNode::eLAYER_EULER_ROTATION)
    {
        RefuseNode();
        return false;
    }
    for (const char* axis : {"X", "Y", "Z"})
    {
        YFCurveNode* child = node.FindRecursive(axis);
        if (child && !child->FCurveGet())
        {
            RefuseNode();
            return false;
        }
    }
    return DoUnroll(node);
}

bool YFCurveFilterUnroll::Apply(YFCurve** curves, int count)
{
    if (count != 3 || !curves || !curves[0] || !curves[1] || !curves[2])
    {
        RefuseNode();
        return false;
    }
    return ApplyToRotationCurves(curves);
}

bool YFCurveFilterUnroll::Apply(YFCurve&)
{
    RefuseNode();
    return false;
}

bool YFCurveFilterUnroll::DoUnroll(YFCurveNode& node)
{
    YFCurve* curves[3];
    // Children 0 to 2 are read as the X, Y and Z curves: a child without curve is refused too.
    if (node.GetCount() != 3 || node.GetLayerType() != YFCurveNode::eLAYER_EULER_ROTATION ||
        !ChildCurves(node, curves))
    {
        RefuseNode();
        return false;
    }
    if (node.KeyGetCount() == 0)
    {
        mError.SetLastError(0, kNoKey);
        return false;
    }
    YTime first = YTime::kPlusInfinity;
    YTime last = YTime::kMinusInfinity;
    for (YFCurve* curve : curves)
    {
        const int n = curve->KeyGetCount();
        if (n == 0) continue;
        first = std::min(first, curve->KeyGetTime(0));
        last = std::max(last, curve->KeyGetTime(n - 1));
    }
    const YTime start = std::max(GetStartTime(), first);
    const YTime stop = std::min(GetStopTime(), last);

    // The copy belongs to nobody else: no call-out until its span is copied back. It goes on every
    // way out, a failed allocation included.
    const YFCurveNode::Hold hold(&node);
    YFCurveNode* clone = CloneOrNull(node);
    if (!clone) return FailOutOfMemory(kUnrollOutOfMemory);
    const YFCurveNode::Hold holdClone(clone);
    struct DestroyClone
    {
        YFCurveNode* clone;
        ~DestroyClone() { clone->Destroy(); }
    } destroyClone{clone};
    YFCurve* copies[3];
    ChildCurves(*clone, copies);
    // A copy without the memory for its keys, or keys the sync could not add, would be read past
    // their pages and copied back over the node's keys: the node stays as it is.
    for (int k = 0; k < 3; ++k)
        if (copies[k]->KeyGetCount() != curves[k]->KeyGetCount()) return FailOutOfMemory(kUnrollOutOfMemory);
    YFCurveFilterKeySync sync;
    sync.SetStartTime(GetStartTime());
    sync.SetStopTime(GetStopTime());
    if (sync.NeedApply(copies, 3)) sync.Apply(copies, 3);
    if (sync.IsOutOfMemory()) return FailOutOfMemory(kUnrollOutOfMemory);

    int hint = -1;
    const int i0 = static_cast<int>(copies[0]->KeyFind(start, &hint));
    const int i1 = static_cast<int>(copies[0]->KeyFind(stop, &hint));
    if (i0 == -1)
    {
        mError.SetLastError(0, kNoKey);
        return false;
    }
    const int* axes = node.GetRotationOrder() == 12 ? nullptr : EulerAxesOfOrder(node.GetRotationOrder());
    double previous[3] = {0.0, 0.0, 0.0};
    if (i0 > 0)
        for (int k = 0; k < 3; ++k)
            previous[k] = copies[k]->KeyGetValue(i0);
    for (int i = i0; i <= i1; ++i)
    {
        double angles[3];
        for (int k = 0; k < 3; ++k)
            angles[k] = copies[k]->KeyGetValue(i);
        // The spheric order (and an order outside the table) keeps the angles as they are.
        if (axes) YVNGetContinuousRotation(angles, angles, previous, axes);
        for (int k = 0; k < 3; ++k)
            copies[k]->KeyGetPtr(i)->SetValue(static_cast<float>(angles[k]));
        if (!mTestForPath || InterpolationQualityFactor(previous, angles) >= mQualityTolerance)
            std::copy(angles, angles + 3, previous);
    }
    if (i0 == i1) return true;
    return ReplaceOrKeep(node, *clone, start, stop) || FailOutOfMemory(kUnrollOutOfMemory);
}

double YFCurveFilterUnroll::InterpolationQualityFactor(const double* a, const double* b)
{
    const YgeRMatrix ra = RotationOfAngles(a, 0);
    const YgeRMatrix rb = RotationOfAngles(b, 0);
    YgeRMatrix relative;
    YmRiR(relative.mData, ra.mData, rb.mData);
    double q[4];
    YmRtoQ(q, relative.mData);
    // A rounding step past 1 would give no angle at all.
    const double angle = 2.0 * std::acos(std::clamp(q[3], -1.0, 1.0)) * kRadiansToDegrees;
    const double d2 = AnglesDistance2(a, b);
    return d2 > 2.220446049250313e-16 ? angle * angle / d2 : 100.0;
}

} // namespace ryxsdk_600
