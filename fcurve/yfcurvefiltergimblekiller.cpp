// YFCurveFilterGimbleKiller: continuity and quaternion-blended intermediate keys built into three
// new curves, whose span then replaces the node's; the rotation filter of the global settings.
#include "fcurve/yfcurvefiltergimblekiller.h"

#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurverotation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <utility>

namespace ryxsdk_600
{

namespace
{

constexpr double kLargeJump = 75.0;                        // square degrees
constexpr double kMinimumStep = 0.0008333333333333334;     // seconds, 1/1200
// Keys added between two source keys at most: far more than any rotation needs at steps of
// about 8 degrees; keys hours apart whose angles never settle cannot fill memory.
constexpr int kMaxAddedPerInterval = 1 << 16;
constexpr const char* kAxes[] = {"X", "Y", "Z"};
// Without memory the node is left unchanged.
constexpr int kOutOfMemory = 1;

// The X, Y, Z curves below the node, null where one is missing.
void AxisCurves(YFCurveNode& node, YFCurve* curves[3])
{
    for (int k = 0; k < 3; ++k)
    {
        YFCurveNode* axis = node.FindRecursive(kAxes[k]);
        curves[k] = axis ? axis->FCurveGet() : nullptr;
    }
}

// The three output curves, copies of the sources without keys, given to the clone's children or
// destroyed.
struct Outputs
{
    YFCurve* mCurves[3] = {nullptr, nullptr, nullptr};
    bool mFailed = false; // a key could not be had
    int mReserved = 0;    // keys each output has room for

    ~Outputs()
    {
        for (YFCurve* curve : mCurves)
            if (curve) curve->Destroy();
    }

    void Append(const YTime* times, const double* values)
    {
        const int count = mCurves[0]->KeyGetCount();
        if (count >= mReserved)
        {
            // By 250 keys at least, doubling beyond: a room grown by a fixed step copies the page
            // table over and over as intermediate keys pile up. A room that cannot be had is
            // left to the append, which asks for one key only.
            mReserved = static_cast<int>(std::min<long long>(std::max(count + 250LL, 2LL * count), INT_MAX));
            for (YFCurve* curve : mCurves)
                (void)curve->KeyModifyBegin(mReserved);
        }
        for (int k = 0; k < 3; ++k)
            if (mCurves[k]->KeyAppendFast(times[k], static_cast<float>(values[k])) < 0) mFailed = true;
    }
};

} // namespace

YFCurveFilterGimbleKiller::YFCurveFilterGimbleKiller()
    : YFCurveFilter(kYFCurveFilterGimbleKillerName, kYFCurveFilterGimbleKillerMessages,
                    static_cast<int>(std::size(kYFCurveFilterGimbleKillerMessages)))
{
    Reset();
}

void YFCurveFilterGimbleKiller::Reset()
{
    mApplyKeySync = true;
    YFCurveFilter::Reset();
}

bool YFCurveFilterGimbleKiller::Apply(YFCurveNode& node, bool)
{
    if (node.GetCount() != 3)
    {
        mError.SetLastError(2, "Gimble Killer. ioCurveNode does not have 3 childs.");
        return false;
    }
    if (node.GetLayerType() != YFCurveNode::eLAYER_EULER_ROTATION)
    {
        mError.SetLastError(3, "Gimble Killer. Not a Rotation node!");
        return false;
    }
    YFCurve* c[3];
    AxisCurves(node, c);
    if (!c[0] || !c[1] || !c[2])
    {
        mError.SetLastErrorID(2);
        return false;
    }
    const int n = c[0]->KeyGetCount();
    if (n == 0)
    {
        mError.SetLastErrorID(0);
        return false;
    }

    // The key sync and the replacement call out to the curves' and the node's listeners.
    const YFCurveNode::Hold hold(&node);
    const YFCurve::Hold hold0(c[0]), hold1(c[1]), hold2(c[2]);
    if (mApplyKeySync)
    {
        YFCurveFilterKeySync sync;
        if (sync.NeedApply(c, 3))
        {
            sync.SetStartTime(GetStartTime());
            sync.SetStopTime(GetStopTime());
            sync.Apply(c, 3);
            // The curves keep their shapes, not all of their keys synchronised.
            if (sync.IsOutOfMemory()) return FailOutOfMemory(kOutOfMemory);
        }
        // A listener of the synchronised curves may have taken them away.
        YFCurve* now[3];
        AxisCurves(node, now);
        for (int k = 0; k < 3; ++k)
            if (now[k] != c[k] || c[k]->IsDestroyPending())
            {
                mError.SetLastErrorID(1);
                return false;
            }
    }
    // Key j of each curve is read: curves of different key counts (not synchronised) are refused.
    const int count = c[0]->KeyGetCount();
    if (c[1]->KeyGetCount() != count || c[2]->KeyGetCount() != count)
    {
        mError.SetLastError(1, "Gimble Killer. Key count is different in the 3 curves.");
        return false;
    }

    const int first = GetStartKey(*c[0]);
    // Every later key with the infinite span; the key count before the synchronisation otherwise.
    const int end = std::min(std::max(GetStopKey(*c[0]), n), count);
    const int order = node.GetRotationOrder();
    const int* axes = order == 12 ? nullptr : EulerAxesOfOrder(order);

    Outputs out;
    for (int k = 0; k < 3; ++k)
    {
        out.mCurves[k] = YFCurveCreate();
        out.mCurves[k]->CopyFrom(*c[k], false);
        (void)out.mCurves[k]->KeyModifyBegin(n); // room ahead: the appends check their own
        out.mReserved = n;
        if (out.mCurves[k]->KeyAppendFast(c[k]->KeyGetTime(first), 0.0f) < 0)
            out.mFailed = true;
        else
            *out.mCurves[k]->KeyGetPtr(0) = c[k]->KeyGet(first);
    }
    double previous[3];
    for (int k = 0; k < 3; ++k)
        previous[k] = c[k]->KeyGetValue(first);
    double tprev = c[0]->KeyGetTime(first).GetSecondDouble();

    for (int j = first + 1; j < end && !out.mFailed; ++j)
    {
        double current[3];
        YTime times[3];
        for (int k = 0; k < 3; ++k)
        {
            current[k] = c[k]->KeyGetValue(j);
            times[k] = c[k]->KeyGetTime(j);
        }
        const double tcur = times[0].GetSecondDouble();
        const YgeRMatrix rcur = RotationOfAngles(current, order);
        for (int added = 0; !out.mFailed; ++added)
        {
            if (axes) YVNGetContinuousRotation(current, current, previous, axes);
            const double d2 = AnglesDistance2(current, previous);
            // Angles that are no numbers (or too large to square) have no rotation to blend.
            if (!(d2 >= kLargeJump) || !std::isfinite(d2) || tcur - tprev < kMinimumStep ||
                added == kMaxAddedPerInterval)
            {
                out.Append(times, current);
                std::copy(current, current + 3, previous);
                tprev = tcur;
                break;
            }
            const YgeRMatrix rprev = RotationOfAngles(previous, order);
            YgeRMatrix relative;
            YmRiR(relative.mData, rprev.mData, rcur.mData);
            double q[4];
            YmRtoQ(q, relative.mData);
            double s = 0.5;
            double middle[3];
            double tmid;
            for (;;)
            {
                const double blend[4] = {s * q[0], s * q[1], s * q[2], s * q[3] + 1.0 - s};
                tmid = (1.0 - s) * tprev + s * tcur;
                YgeRMatrix step;
                YmQtoR(step.mData, blend);
                YgeRMatrix rmid;
                YmRR(rmid.mData, rprev.mData, step.mData);
                AnglesOfRotation(middle, rmid, order);
                if (axes) YVNGetContinuousRotation(middle, middle, previous, axes);
                if (AnglesDistance2(middle, previous) < kLargeJump || tmid - tprev < kMinimumStep) break;
                s /= 2.0;
            }
            YTime at;
            at.SetSecondDouble(tmid);
            const YTime midTimes[3] = {at, at, at};
            out.Append(midTimes, middle);
            std::copy(middle, middle + 3, previous);
            tprev = tmid;
        }
    }
    for (YFCurve* curve : out.mCurves)
        curve->KeyModifyEnd();
    if (out.mFailed) return FailOutOfMemory(kOutOfMemory);

    YFCurveNode* clone = node.CloneTemplate(false, false, false, -1);
    const YFCurveNode::Hold holdClone(clone);
    struct DestroyClone
    {
        YFCurveNode* clone;
        ~DestroyClone() { clone->Destroy(); }
    } destroyClone{clone};
    for (int k = 0; k < 3; ++k)
        if (YFCurveNode* child = clone->Get(k)) child->FCurveReplace(std::exchange(out.mCurves[k], nullptr));
    return ReplaceOrKeep(node, *clone, GetStartTime(), GetStopTime()) || FailOutOfMemory(kOutOfMemory);
}

bool YFCurveFilterGimbleKiller::Apply(YFCurve** curves, int count)
{
    if (count != 3 || !curves || !curves[0] || !curves[1] || !curves[2])
    {
        mError.SetLastError(2, "Need 3 YFCurve to apply a gimble killer filter.");
        return false;
    }
    return ApplyToRotationCurves(curves);
}

bool YFCurveFilterGimbleKiller::Apply(YFCurve&)
{
    mError.SetLastErrorID(2);
    return false;
}

bool YFCURVE_ApplyRotationFilter(YFCurveNode* node, YTime start, YTime stop)
{
    if (!node) return true;
    const auto apply = [&](YFCurveFilter& filter)
    {
        filter.SetStartTime(start);
        filter.SetStopTime(stop);
        filter.Apply(*node, true);
        return !filter.IsOutOfMemory();
    };
    switch (YFCURVE_GetRotationFilterToApply())
    {
    case 1:
    {
        YFCurveFilterGimbleKiller killer;
        return apply(killer);
    }
    case 2:
    {
        YFCurveFilterUnroll unroll;
        return apply(unroll);
    }
    default: return true;
    }
}

} // namespace ryxsdk_600
