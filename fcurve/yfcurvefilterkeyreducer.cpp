// YFCurveFilterKeyReducer: the recursive Bezier fit of a curve's keys and the optional key
// synchronisation of the reduced curves.
#include "fcurve/yfcurvefilterkeyreducer.h"

#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurveutils.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace ryxsdk_600
{

YFCurveFilterKeyReducer::YFCurveFilterKeyReducer()
    : YFCurveFilter(kYFCurveFilterKeyReducerName, kYFCurveFilterKeyReducerMessages,
                    static_cast<int>(std::size(kYFCurveFilterKeyReducerMessages)))
{
    Reset();
}

void YFCurveFilterKeyReducer::Reset()
{
    mPrecision = 1.0;
    mKeySync = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    NodeHold hold(&node);
    // Nested nodes are reduced without synchronising on their own.
    const bool keySync = std::exchange(mKeySync, false);
    const bool result = YFCurveFilter::Apply(node, recursive);
    if (keySync && node.GetCount() > 1)
    {
        YFCurveFilterKeySync sync;
        sync.SetStartTime(GetStartTime());
        sync.SetStopTime(GetStopTime());
        sync.Apply(node, recursive);
    }
    mKeySync = keySync;
    return result;
}

bool YFCurveFilterKeyReducer::Apply(YFCurve** curves, int count)
{
    const bool keySync = std::exchange(mKeySync, false);
    const bool synchronize = keySync && count > 1;
    // A listener of one curve may destroy another before the synchronisation.
    YFCurveWatch watch;
    if (synchronize && YFCurveAnyHeard(curves, count))
        for (int i = 0; i < count; ++i)
            watch.Watch(curves[i]);
    const bool result = YFCurveFilter::Apply(curves, count);
    if (synchronize)
    {
        std::vector<YFCurve*> alive;
        for (int i = 0; i < count; ++i)
            if (curves[i] && !watch.IsDestroyed(curves[i])) alive.push_back(curves[i]);
        YFCurveFilterKeySync sync;
        sync.SetStartTime(GetStartTime());
        sync.SetStopTime(GetStopTime());
        sync.Apply(alive.data(), static_cast<int>(alive.size()));
    }
    mKeySync = keySync;
    return result;
}

bool YFCurveFilterKeyReducer::Apply(YFCurve& curve)
{
    const int n = curve.KeyGetCount();
    if (n < 2)
    {
        mError.SetLastError(1, "KeyReducer, No key were changed by filter.");
        return false;
    }
    const YTime start = std::max(GetStartTime(), curve.KeyGetTime(0));
    const YTime stop = std::min(GetStopTime(), curve.KeyGetTime(n - 1));
    if (!(YTimeSecondsBetween(start, stop) > 0.0))
    {
        mError.SetLastError(1, "KeyReducer, Invalid Time Span. No key were changed by filter.");
        return false;
    }
    YFCurve reduced;
    reduced.CopyFrom(curve, false);
    KeyReducer(curve, reduced, start, stop);
    YFCurve withKeys;
    withKeys.CopyFrom(curve, true);
    YFCurveUtils::Merge(withKeys, reduced, curve);
    return true;
}

void YFCurveFilterKeyReducer::KeyReducer(YFCurve& source, YFCurve& reduced, YTime start, YTime stop)
{
    mDepth = 0;
    const int i0 = static_cast<int>(std::floor(source.KeyFind(start)));
    const int i1 = static_cast<int>(std::ceil(source.KeyFind(stop)));
    YFCurveKey key;
    key.Set(source.KeyGetTime(i0), source.KeyGetValue(i0), YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER,
            source.KeyGetRightDerivative(i0), source.KeyGetLeftDerivative(i1));
    reduced.KeyAdd(key.GetTime(), key);
    key.Set(source.KeyGetTime(i1), source.KeyGetValue(i1), YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO);
    reduced.KeyAdd(key.GetTime(), key);
    Subdivise(source, reduced, i0, i1);
}

void YFCurveFilterKeyReducer::Subdivise(YFCurve& source, YFCurve& reduced, int a, int b)
{
    // One subdivision between source keys a and b: its worst key m, and whether it went on into
    // the left (a, m) and right (m, b) halves.
    struct Step
    {
        int a, b;
        int m = -1;
        int stage = 0; // 0 to fit, 1 after the left half, 2 after the right half
        bool left = false;
        bool right = false;
    };
    const double limit = mPrecision * mPrecision;
    std::vector<Step> stack{{a, b}};
    while (!stack.empty())
    {
        Step& step = stack.back();
        if (step.stage == 0)
        {
            int m = -1;
            const double error = FindMaxError(source, reduced, step.a, step.b, m);
            if (m < 0 || error <= limit)
            {
                stack.pop_back();
                continue;
            }
            ++mDepth;
            // The new key takes over the slope that arrived at the next reduced key; the slope
            // arriving at it is the source's left derivative there.
            const YTime t = source.KeyGetTime(m);
            const float right = source.KeyGetRightDerivative(m);
            const float left = source.KeyGetLeftDerivative(m);
            const unsigned mode = right == left ? YFCURVE_TANGEANT_USER : YFCURVE_TANGEANT_USER_BREAK;
            YFCurveKey key;
            key.Set(t, source.KeyGetValue(m), YFCURVE_INTERPOLATION_CUBIC, mode, right);
            const int k = reduced.KeyAdd(t, key);
            if (k > 0)
            {
                reduced.KeySetDataDouble(k, eNEXT_LEFT_SLOPE, reduced.KeyGetDataDouble(k - 1, eNEXT_LEFT_SLOPE));
                reduced.KeySetDataDouble(k - 1, eNEXT_LEFT_SLOPE, left);
            }
            step.m = m;
            step.stage = 1;
            if (m - step.a > 1)
            {
                step.left = true;
                stack.push_back({step.a, m}); // step is not used after this
            }
        }
        else if (step.stage == 1)
        {
            // Progress is reported once per half for the first ten levels.
            if (step.left && mDepth <= 9) UpdateProgressInformation(YTime(step.a), YTime(step.m));
            step.stage = 2;
            if (step.b - step.m > 1)
            {
                step.right = true;
                stack.push_back({step.m, step.b});
            }
        }
        else
        {
            if (step.right && mDepth <= 9) UpdateProgressInformation(YTime(step.m), YTime(step.b));
            --mDepth;
            stack.pop_back();
        }
    }
}

double YFCurveFilterKeyReducer::FindMaxError(YFCurve& source, YFCurve& reduced, int a, int b, int& m)
{
    // The reduced curve has a key at source key a, whose error is 0: the search starts after it,
    // so that every subdivision adds a key strictly inside. An error that is NaN never counts,
    // else a NaN value would be chosen again and again.
    double worst = 0.0;
    m = -1;
    int hint = -1;
    for (int i = a + 1; i < b; ++i)
    {
        const double difference =
            static_cast<double>(reduced.Evaluate(source.KeyGetTime(i), &hint)) - source.KeyGetValue(i);
        const double error = difference * difference;
        if (error > worst)
        {
            worst = error;
            m = i;
        }
    }
    return worst;
}

} // namespace ryxsdk_600
