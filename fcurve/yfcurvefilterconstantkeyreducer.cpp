// YFCurveFilterConstantKeyReducer: tolerance by channel kind and the removal of runs of keys
// that lie within a value band.
#include "fcurve/yfcurvefilterconstantkeyreducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace ryxsdk_600
{

namespace
{

constexpr double kDefaultTolerance = 0.009;
constexpr double kDefaultScalingThreshold = 0.004;

// Passes of the plan that protect one key per failing stretch; after them a failing stretch keeps
// all its keys, so that the plan ends within as many passes again as there are stretches.
constexpr int kOneKeyPasses = 64;

// Key i may go when it is not a hand-shaped cubic key, not one the plan keeps, and the keys up to
// two away on each side within first..last hold values in the band (a NaN value is outside every
// band).
bool IsKeyConstant(YFCurve& curve, int i, int first, int last, double low, double high,
                   const std::vector<YTime>& kept)
{
    if ((curve.KeyGetInterpolation(i) & YFCURVE_INTERPOLATION_CUBIC) &&
        !curve.IsKeyInterpolationPureCubicAuto(i))
        return false;
    if (!kept.empty() && std::binary_search(kept.begin(), kept.end(), curve.KeyGetTime(i))) return false;
    for (int j = i + 2; j >= i - 2; --j)
    {
        if (j < first || j > last) continue;
        const double value = curve.KeyGetValueD(j);
        if (!(value >= low && value <= high)) return false;
    }
    return true;
}

// Whether the segment from key k to the next one lies within [low, high] all along: a cubic segment
// lies within its control values, a linear or constant one within its two keys. Weighted segments
// are not judged here.
bool SegmentWithin(YFCurve& curve, int k, double low, double high)
{
    const unsigned interpolation = curve.KeyGetInterpolation(k);
    double values[4] = {curve.KeyGetValueD(k), curve.KeyGetValueD(k + 1), curve.KeyGetValueD(k),
                        curve.KeyGetValueD(k + 1)};
    if (interpolation & YFCURVE_INTERPOLATION_CUBIC)
    {
        if (curve.KeyIsRightTangeantWeighted(k) || curve.KeyIsLeftTangeantWeighted(k + 1)) return false;
        values[2] = curve.KeyGetRightBezierTangeant(k);
        values[3] = curve.KeyGetLeftBezierTangeant(k + 1);
    }
    else if (!(interpolation & (YFCURVE_INTERPOLATION_LINEAR | YFCURVE_INTERPOLATION_CONSTANT)))
        return false;
    for (const double value : values)
        if (!(value >= low && value <= high)) return false;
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
    std::vector<YTime> kept;
    bool removes = false;
    // Without memory for the plan's copy nothing goes: the curve keeps its keys.
    if (!PlanKeptKeys(curve, kept, removes)) return FailOutOfMemory(1);
    if (removes) RemoveRuns(curve, keyByKey, kept, nullptr);
    return true;
}

bool YFCurveFilterConstantKeyReducer::PlanKeptKeys(YFCurve& curve, std::vector<YTime>& kept, bool& removes)
{
    // The runs are tried on a copy; a removed key whose value the copy no longer passes within the
    // tolerance (the kept keys' tangents reach further across a longer segment, or the
    // extrapolation takes over) makes a key of its stretch stay, and the runs are tried again.
    const int count = curve.KeyGetCount();
    for (int pass = 0;; ++pass)
    {
        const std::unique_ptr<YFCurve, void (*)(YFCurve*)> copy(curve.NewCopy(),
                                                                [](YFCurve* c) { c->Destroy(); });
        if (copy->KeyGetCount() != count) return false;
        std::vector<std::pair<int, int>> runs;
        RemoveRuns(*copy, false, kept, &runs);
        // The removed keys in order, as stretches between two keys that stay.
        std::sort(runs.begin(), runs.end());
        removes = !runs.empty();
        std::vector<YTime> added;
        int hint = 0;
        int removedBefore = 0;
        for (size_t r = 0; r < runs.size();)
        {
            const int from = runs[r].first;
            int to = runs[r].first + runs[r].second;
            for (++r; r < runs.size() && runs[r].first == to; ++r)
                to += runs[r].second;
            // Between two kept keys, a segment that stays within the tolerance of every removed
            // value passes them all.
            bool within = false;
            if (from > 0 && to < count)
            {
                double low = HUGE_VAL, high = -HUGE_VAL;
                for (int i = from; i < to; ++i)
                {
                    low = std::min(low, curve.KeyGetValueD(i));
                    high = std::max(high, curve.KeyGetValueD(i));
                }
                within = std::isfinite(low) && std::isfinite(high) &&
                         SegmentWithin(*copy, from - 1 - removedBefore, high - mValueTolerance,
                                       low + mValueTolerance);
            }
            removedBefore += to - from;
            int worst = -1;
            double worstOff = 0.0;
            for (int i = within ? to : from; i < to; ++i)
            {
                const double value = curve.KeyGetValueD(i);
                const double reduced = copy->Evaluate(curve.KeyGetTime(i), &hint);
                // The curve's values are single precision: a step of the last bit is no change. An
                // infinite value is passed only by itself.
                const double off = std::fabs(reduced - value);
                if (std::isfinite(value) ? off <= mValueTolerance + std::ldexp(std::fabs(value), -23)
                                         : reduced == value)
                    continue;
                if (worst < 0 || off > worstOff || std::isnan(off))
                {
                    worst = i;
                    worstOff = std::isnan(off) ? HUGE_VAL : off;
                }
            }
            if (worst < 0) continue;
            // Beyond the last kept key the extrapolation rules: the end key stays instead.
            if (from == 0)
                worst = 0;
            else if (to == count)
                worst = count - 1;
            if (pass < kOneKeyPasses)
                added.push_back(curve.KeyGetTime(worst));
            else
                for (int i = from; i < to; ++i)
                    added.push_back(curve.KeyGetTime(i));
        }
        if (added.empty()) return true;
        kept.insert(kept.end(), added.begin(), added.end());
        std::sort(kept.begin(), kept.end());
    }
}

void YFCurveFilterConstantKeyReducer::RemoveRuns(YFCurve& curve, bool keyByKey,
                                                 const std::vector<YTime>& kept,
                                                 std::vector<std::pair<int, int>>* runs)
{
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
            const bool constant = IsKeyConstant(curve, i, first, last, low, high, kept);
            --i;
            if (!constant) break;
            lowest = i + 1;
            ++run;
        }
        if (run == 0) continue;
        const int count = tail.GetCount();
        // With one key kept of a whole flat curve, the keys after the first go.
        const bool keepsFirst = run == count && mKeepOneKey;
        if (runs) runs->emplace_back(keepsFirst ? first + 1 : lowest, keepsFirst ? last - first : run);
        if (run == count)
        {
            if (mKeepOneKey)
            {
                curve.Delete(first + 1, last);
                if (takenAway(1)) return;
            }
            else
            {
                const double firstValue = curve.KeyGetValueD(0);
                curve.KeyClear();
                if (takenAway(0)) return;
                curve.SetValue(firstValue);
            }
        }
        else
        {
            if (setAside) tail.SetAsideFrom(lowest + run + YFCurve::KeyAside::kWindow);
            curve.Delete(lowest, lowest + run - 1);
            if (!setAside && takenAway(count - run)) return;
        }
        last -= run;
    }
    tail.Restore();
}

} // namespace ryxsdk_600
