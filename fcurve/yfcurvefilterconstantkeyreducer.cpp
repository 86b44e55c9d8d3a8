// YFCurveFilterConstantKeyReducer: tolerance by channel kind and the removal of runs of keys
// that lie within a value band.
#include "fcurve/yfcurvefilterconstantkeyreducer.h"

#include <cstring>
#include <iterator>

namespace ryxsdk_600
{

namespace
{

constexpr double kDefaultTolerance = 0.009;
constexpr double kDefaultScalingThreshold = 0.004;

// Key i may go when it is not a hand-shaped cubic key and the keys up to two away on each side
// within first..last hold values in the band (a NaN value is outside every band).
bool IsKeyConstant(YFCurve& curve, int i, int first, int last, double low, double high)
{
    if ((curve.KeyGetInterpolation(i) & YFCURVE_INTERPOLATION_CUBIC) && !curve.IsKeyInterpolationPureCubicAuto(i))
        return false;
    for (int j = i + 2; j >= i - 2; --j)
    {
        if (j < first || j > last) continue;
        const double value = curve.KeyGetValueD(j);
        if (!(value >= low && value <= high)) return false;
    }
    return true;
}

} // namespace

YFCurveFilterConstantKeyReducer::YFCurveFilterConstantKeyReducer()
    : YFCurveFilter(kYFCurveFilterConstantKeyReducerName, kYFCurveFilterConstantKeyReducerMessages,
                    static_cast<int>(std::size(kYFCurveFilterConstantKeyReducerMessages)))
{
    Reset();
}

void YFCurveFilterConstantKeyReducer::Reset()
{
    mDerivativeTolerance = kDefaultTolerance;
    mValueTolerance = kDefaultTolerance;
    mTranslationThreshold = kDefaultTolerance;
    mRotationThreshold = kDefaultTolerance;
    mScalingThreshold = kDefaultScalingThreshold;
    mDefaultThreshold = kDefaultTolerance;
    mKeepFirstAndLastKeys = false;
    mKeepOneKey = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    const double derivativeTolerance = mDerivativeTolerance;
    const double valueTolerance = mValueTolerance;
    const char* name = node.GetName();
    YFCurveNode* parent = node.ParentGet();
    const char* parentName = parent ? parent->GetName() : "";
    const auto named = [&](const char* shortName, const char* longName)
    {
        for (const char* n : {name, parentName})
            if (std::strcmp(n, shortName) == 0 || std::strcmp(n, longName) == 0) return true;
        return false;
    };
    double threshold = mDefaultThreshold;
    if (named("R", "Lcl Rotation"))
        threshold = mRotationThreshold;
    else if (named("S", "Lcl Scaling"))
        threshold = mScalingThreshold;
    else if (named("T", "Lcl Translation"))
        threshold = mTranslationThreshold;
    // Only a tolerance still at its default is replaced: a caller's or an enclosing node's stays.
    if (mDerivativeTolerance == kDefaultTolerance) mDerivativeTolerance = threshold;
    if (mValueTolerance == kDefaultTolerance) mValueTolerance = threshold;
    const bool result = YFCurveFilter::Apply(node, recursive);
    mDerivativeTolerance = derivativeTolerance;
    mValueTolerance = valueTolerance;
    return result;
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve** curves, int count)
{
    return YFCurveFilter::Apply(curves, count);
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve& curve)
{
    return Reduce(curve, false);
}

bool YFCurveFilterConstantKeyReducer::Reduce(YFCurve& curve, bool keyByKey)
{
    if (curve.KeyGetCount() == 0)
    {
        mError.SetLastError(0, "ConstantKeyReducer, No key to be filtered.");
        return false;
    }
    // A listener may see the curve between two deletions, and may destroy it: held, it goes when
    // the filter is done with it.
    YFCurve::Hold hold(&curve);
    const bool heard = curve.CallbackIsEnable() && IsHeard(curve);
    const bool setAside = !keyByKey && !heard;
    // After a deletion heard by a listener: whether the filter must leave the curve alone, because
    // the listener destroyed it or changed its keys under the scan.
    const auto takenAway = [&](int expectedCount)
    { return curve.IsDestroyPending() || curve.KeyGetCount() != expectedCount; };

    YFCurve::KeyAside tail(curve);
    const int first = GetStartKey(curve);
    int last = GetStopKey(curve) - 1;
    int i = last;
    while (i >= first)
    {
        // Keys keep their values in double precision: so does the band, so that a move smaller
        // than a float's step far from 0 is no flat stretch.
        const double value = curve.KeyGetValueD(i);
        const double low = value - mValueTolerance;
        const double high = value + mValueTolerance;
        int run = 0;
        int lowest = i;
        while (i >= first)
        {
            // The key that fails the test ends the run and never starts the next one.
            const bool constant = IsKeyConstant(curve, i, first, last, low, high);
            --i;
            if (!constant) break;
            lowest = i + 1;
            ++run;
        }
        if (run == 0) continue;
        const int count = tail.GetCount();
        if (run == count)
        {
            if (mKeepOneKey)
            {
                curve.Delete(first + 1, last);
                if (takenAway(1)) return true;
            }
            else
            {
                const double firstValue = curve.KeyGetValueD(0);
                curve.KeyClear();
                if (takenAway(0)) return true;
                curve.SetValue(firstValue);
            }
        }
        else
        {
            if (setAside) tail.SetAsideFrom(lowest + run + YFCurve::KeyAside::kWindow);
            curve.Delete(lowest, lowest + run - 1);
            if (!setAside && takenAway(count - run)) return true;
        }
        last -= run;
    }
    tail.Restore();
    return true;
}

} // namespace ryxsdk_600
