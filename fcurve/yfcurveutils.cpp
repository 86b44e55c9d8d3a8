// YFCurveUtils: curve comparison, interpolation kinds and counts, conversion, the three
// resamplings, merging and the offsets to the end keys.
#include "fcurve/yfcurveutils.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ryxsdk_600
{

namespace
{

// GetError hands this table to YError, and the functions below report by position in it: 0 for a
// curve without keys, 1 for mixed kinds, 4 for a refused conversion. Reordering the entries would
// change what those numbers mean.
constexpr const char* kMessages[] = {"No key", "Multiple interpolation or tangeants types", "Multiple key count",
                                     "Unsynched keys", "Left unchanged"};

// The tolerance is absolute, not scaled to the values. Near 1 it is far below the spacing of
// floats, so 1 and the next float above it count as different; only very small values gain real
// slack.
constexpr double kCompareTolerance = 2.220446049250313e-16; // 2^-52

bool Close(double a, double b)
{
    // A NaN on either side makes the comparison false, so a curve holding a NaN value does not
    // even equal itself.
    return std::fabs(a - b) <= kCompareTolerance;
}

bool IsAutoTangentMode(unsigned mode)
{
    return mode == YFCURVE_TANGEANT_AUTO || mode == YFCURVE_TANGEANT_AUTO_BREAK;
}

// These are the modes whose stored slopes matter: CompareCurve checks the slopes only for them,
// and Resample computes slopes only for them.
bool IsUserOrBreak(unsigned mode)
{
    return mode == YFCURVE_TANGEANT_USER || mode == YFCURVE_TANGEANT_USER_BREAK;
}

bool IsCubicUserOrBreak(const YFCurveKey& key)
{
    return key.GetInterpolation() == YFCURVE_INTERPOLATION_CUBIC && IsUserOrBreak(key.GetTangeantMode());
}

YFCurveKey MakeKey(YTime time, float value, unsigned interpolation, unsigned tangeantMode, float rightSlope = 0.0f,
                   float nextLeftSlope = 0.0f)
{
    YFCurveKey key; // no weights, no velocities
    key.Set(time, value, interpolation, tangeantMode, rightSlope, nextLeftSlope);
    return key;
}

// New keys for a curve, appended in time order aside and then given to the curve in one bulk edit,
// with the settings (default value, extrapolation and the rest) of the curve or of another one.
// When memory runs short the curve is left as it was.
class KeyBuilder
{
public:
    // With one argument the curve keeps its own settings. ConvertCurve passes two, so its target
    // takes over the settings of the source.
    explicit KeyBuilder(YFCurve& curve) : KeyBuilder(curve, curve) {}
    KeyBuilder(YFCurve& curve, YFCurve& settings) : mCurve(curve) { mBuilt.CopyFrom(settings, false); }
    // The key's own time is its place; false when memory could not be had.
    bool Append(const YFCurveKey& key)
    {
        // The append only reserves the place, with a value of 0. The whole key is then written
        // over it, carrying the same time, so the order stays right as long as callers append in
        // time order.
        const int index = mBuilt.KeyAppendFast(key.GetTime(), 0.0f);
        // One failure is remembered for good and turns Commit into a no-op. That lets ConvertCurve
        // ignore the result of each Append and still never commit a partial curve.
        if (index < 0) return mComplete = false;
        *mBuilt.KeyGetPtr(index) = key;
        return true;
    }
    // The index must belong to a key already appended. Merge uses this to adjust slopes before the
    // commit.
    YFCurveKey& operator[](int index) { return *mBuilt.KeyGetPtr(index); }
    void Commit()
    {
        // Until this call the curve has not been touched, so it may also be the one the keys were
        // read from.
        if (mComplete) mCurve.CopyFrom(mBuilt, true);
    }

private:
    YFCurve& mCurve;
    YFCurve mBuilt;
    bool mComplete = true;
};

// Sample times start + i * period up to the stop, with one more at the stop when includeStop is set
// and the span is not a whole number of periods; false when there is nothing to sample or too much.
struct Samples
{
    YTime start;
    std::uint64_t period = 0;
    std::uint64_t count = 0; // times on the period
    bool stopToo = false;
    YTime stop;

    bool Plan(YTime from, YTime to, YTime step, bool includeStop)
    {
        // A step of zero or less is refused here, before it is turned into an unsigned divisor. An
        // empty or reversed range is refused too.
        if (!(from < to) || step.Get() <= 0) return false;
        start = from;
        stop = to;
        period = static_cast<std::uint64_t>(step.Get());
        // Exact in unsigned ticks even from minus to plus infinity.
        const std::uint64_t span = static_cast<std::uint64_t>(to.Get()) - static_cast<std::uint64_t>(from.Get());
        // Checked before adding the first time: span / period + 1 wraps for a span of 2^64 - 1.
        if (span / period >= static_cast<std::uint64_t>(YFCurveUtils::GetMaxSampleCount() - 1)) return false;
        // From 0 to 25 with a step of 10 this gives 3 times (0, 10, 20), and includeStop adds a
        // fourth at 25. From 0 to 20 the third time already is the stop, so nothing is added. The
        // limit above is one lower than the maximum so that the extra sample still fits.
        count = span / period + 1;
        stopToo = includeStop && span % period != 0;
        return true;
    }
    std::uint64_t Total() const { return count + (stopToo ? 1 : 0); }
    // i below Total(); i * period never passes the span, so the sum stays in range.
    YTime At(std::uint64_t i) const
    {
        if (i >= count) return stop;
        // The addition is done unsigned so that a negative start works by wrapping: a start of
        // -30, a period of 10 and i = 2 come back as -10 after the cast.
        return YTime(static_cast<std::int64_t>(static_cast<std::uint64_t>(start.Get()) + i * period));
    }
};

// keyAt turns the source, a time and the running hint into one finished key. The overloads of
// Resample that use this differ only in how they choose the kind and slopes of that key.
template <class KeyAt>
void ResampleInto(YFCurve& source, YFCurve& target, const Samples& samples, KeyAt keyAt)
{
    // The target changes only once every sample is read, also when it is the source.
    KeyBuilder keys(target);
    // The hint is carried from one sample to the next, since the times only move forward; -1 means
    // there is no earlier position to start from.
    int hint = -1;
    for (std::uint64_t i = 0; i < samples.Total(); ++i)
        if (!keys.Append(keyAt(source, samples.At(i), &hint))) return;
    keys.Commit();
}

} // namespace

int YFCurveUtils::GetMaxSampleCount()
{
    // Dividing before multiplying rounds the largest int down to whole blocks. If a block held 100
    // keys, 2147483647 would become 2147483600.
    return std::numeric_limits<int>::max() / YFCurve::kKeysPerBlock * YFCurve::kKeysPerBlock;
}

// The functions here do not clear the error when they succeed, so it may still describe an earlier
// call. Check the return value first where there is one.
YError& YFCurveUtils::GetError()
{
    // The calling thread's: the error of its own last call.
    static thread_local YError smError(kMessages, static_cast<int>(std::size(kMessages)));
    return smError;
}

// ---------------------------------------------------------------------------------------------
// Comparison, kinds and counts

bool YFCurveUtils::CompareCurve(YFCurve* a, YFCurve* b)
{
    // Two null pointers count as equal; a null and a curve do not.
    if (!a || !b) return a == b;
    if (!Close(a->GetValue(), b->GetValue())) return false;
    const int n = a->KeyGetCount();
    if (b->KeyGetCount() != n) return false;
    for (int i = 0; i < n; ++i)
    {
        const YFCurveKey* ka = a->KeyGetPtr(i);
        const YFCurveKey* kb = b->KeyGetPtr(i);
        // Times must match exactly, while values may differ by the tolerance.
        if (ka->GetTime() != kb->GetTime() || !Close(ka->GetValue(), kb->GetValue())) return false;
        if (ka->GetInterpolation() != kb->GetInterpolation()) return false;
        // The tangent mode matters only for cubic keys, so constant or linear keys that differ
        // just in their mode still compare equal.
        if (ka->GetInterpolation() != YFCURVE_INTERPOLATION_CUBIC) continue;
        const unsigned mode = ka->GetTangeantMode();
        if (mode != kb->GetTangeantMode()) return false;
        if (mode == YFCURVE_TANGEANT_TCB)
        {
            for (EYFCurveDataIndex d : {eTCB_TENSION, eTCB_CONTINUITY, eTCB_BIAS})
                if (!Close(ka->GetDataFloat(d), kb->GetDataFloat(d))) return false;
        }
        else if (IsUserOrBreak(mode))
        {
            // Auto keys are matched by mode alone, without looking at stored slopes. Weights and
            // velocities are not compared for any key.
            for (EYFCurveDataIndex d : {eRIGHT_SLOPE, eNEXT_LEFT_SLOPE})
                if (!Close(ka->GetDataDouble(d), kb->GetDataDouble(d))) return false;
        }
    }
    return true;
}

namespace
{

// The result is the bitwise OR of the kinds of all keys, so a mixed curve yields a combined value
// and not one single kind. Mixed kinds record error 1 but still return true; only a curve without
// keys returns false.
template <class KindOf> bool GlobalKind(unsigned& result, YFCurve& curve, const char* mixedText, KindOf kindOf)
{
    result = 0;
    const int n = curve.KeyGetCount();
    if (n == 0)
    {
        YFCurveUtils::GetError().SetLastError(0, "YFCurveFilter, No key to be filtered.");
        return false;
    }
    result = kindOf(0);
    // Once kinds are mixed, the accumulated result can differ from every later key, so without
    // this flag the same error would be set again and again.
    bool reported = false;
    for (int i = 1; i < n; ++i)
    {
        const unsigned kind = kindOf(i);
        if (kind != result && !reported)
        {
            YFCurveUtils::GetError().SetLastError(1, mixedText);
            reported = true;
        }
        result |= kind;
    }
    return true;
}

} // namespace

bool YFCurveUtils::GetGlobalInterpolation(unsigned& result, YFCurve& curve)
{
    return GlobalKind(result, curve, "YFCurveFilter, No single interpolation type.",
                      [&](int i) { return curve.KeyGetInterpolation(i); });
}

bool YFCurveUtils::GetGlobalTangeant(unsigned& result, YFCurve& curve)
{
    // The mode is read from every key, whatever its interpolation, so constant and linear keys
    // contribute to the result as well.
    return GlobalKind(result, curve, "YFCurveFilter, No single tangeant mode.",
                      [&](int i) { return curve.KeyGetTangeantMode(i); });
}

bool YFCurveUtils::GetInterpolationAndTangeantCount(YFCurve& curve, int counts[eKIND_COUNT])
{
    // Clearing first means a curve without keys reports zero for every kind, whatever the caller's
    // array held.
    for (int k = 0; k < eKIND_COUNT; ++k)
        counts[k] = 0;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
    {
        switch (curve.KeyGetInterpolation(i))
        {
        case YFCURVE_INTERPOLATION_CONSTANT:
            ++counts[eCONSTANT];
            break;
        case YFCURVE_INTERPOLATION_LINEAR:
            ++counts[eLINEAR];
            break;
        case YFCURVE_INTERPOLATION_CUBIC:
            switch (curve.KeyGetTangeantMode(i))
            {
            case YFCURVE_TANGEANT_AUTO:
                ++counts[eCUBIC_AUTO];
                break;
            case YFCURVE_TANGEANT_AUTO_BREAK:
                ++counts[eCUBIC_AUTO_BREAK];
                break;
            case YFCURVE_TANGEANT_USER:
                ++counts[eCUBIC_USER];
                break;
            case YFCURVE_TANGEANT_USER_BREAK:
                ++counts[eCUBIC_BREAK];
                break;
            case YFCURVE_TANGEANT_TCB:
                ++counts[eCUBIC_TCB];
                break;
            // A cubic key with another mode is counted nowhere, as is a key with another
            // interpolation below, so the counts can add up to less than the number of keys.
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Conversion

void YFCurveUtils::ConvertCurveInterpolationRecursive(unsigned interpolation, unsigned tangeantMode,
                                                      YFCurveNode& node)
{
    // The whole subtree is converted before the node's own curve, and empty child slots are
    // skipped.
    for (int i = 0; i < node.GetCount(); ++i)
        if (YFCurveNode* child = node.Get(i)) ConvertCurveInterpolationRecursive(interpolation, tangeantMode, *child);
    if (YFCurve* curve = node.FCurveGet())
        for (int k = 0; k < curve->KeyGetCount(); ++k)
        {
            // Keys are relabelled in place: none are added and no values are computed, so the
            // shape between keys may change. ConvertCurve is the one that samples the source to
            // follow its shape.
            curve->KeySetInterpolation(k, interpolation);
            curve->KeySetTangeantMode(k, tangeantMode);
        }
}

// Each source key goes one of three ways: copied unchanged, rewritten with its slopes when the new
// mode can hold them, or replaced by samples up to the next key. A refused conversion sets error 4
// and returns the target untouched.
YFCurve& YFCurveUtils::ConvertCurve(YFCurve& source, YFCurve& target, unsigned interpolation,
                                    unsigned tangeantMode, YTime step)
{
    if (step.Get() <= 0)
    {
        GetError().SetLastErrorID(4);
        return target;
    }
    const int n = source.KeyGetCount();
    const bool cubic = interpolation == YFCURVE_INTERPOLATION_CUBIC;
    // For a constant or linear result the requested tangent mode is ignored, so a key that already
    // has that interpolation keeps its own mode.
    const auto keptAsIs = [&](const YFCurveKey& key)
    {
        return key.GetInterpolation() == interpolation && (!cubic || key.GetTangeantMode() == tangeantMode);
    };
    // Auto modes can become user or user break, and user can become user break. Going from user
    // break to user is not listed, so such a key is sampled.
    const auto slopesKept = [&](const YFCurveKey& key)
    {
        if (!cubic || key.GetInterpolation() != YFCURVE_INTERPOLATION_CUBIC) return false;
        const unsigned from = key.GetTangeantMode();
        return (IsAutoTangentMode(from) && tangeantMode == YFCURVE_TANGEANT_USER) ||
               ((IsAutoTangentMode(from) || from == YFCURVE_TANGEANT_USER) && tangeantMode == YFCURVE_TANGEANT_USER_BREAK);
    };
    // The samples of each key: one at its time and one every step until the next key.
    const auto samplesOf = [&](int i) -> std::uint64_t
    {
        if (i + 1 >= n) return 1;
        const std::uint64_t span = static_cast<std::uint64_t>(source.KeyGetTime(i + 1).Get()) -
                                   static_cast<std::uint64_t>(source.KeyGetTime(i).Get());
        const auto period = static_cast<std::uint64_t>(step.Get());
        // This rounds up: a span of 25 with a step of 10 takes 3 samples, at 0, 10 and 20. A span
        // of 20 takes 2, because the time at 20 belongs to the next key.
        return span / period + (span % period != 0 ? 1 : 0);
    };
    // The samples are counted before anything is built, so a step too small for the span is
    // refused without first filling memory.
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i)
        if (!keptAsIs(*source.KeyGetPtr(i)) && !slopesKept(*source.KeyGetPtr(i))) total += samplesOf(i);
    if (total > static_cast<std::uint64_t>(GetMaxSampleCount()))
    {
        GetError().SetLastErrorID(4);
        return target;
    }

    // Every key of the result comes in time order: built aside and given to the target at the end,
    // so that its listeners hear one change and a curve converted into itself is read whole.
    KeyBuilder keys(target, source);
    for (int i = 0; i < n; ++i)
    {
        const YFCurveKey key = source.KeyGet(i);
        const YTime t = key.GetTime();
        if (keptAsIs(key))
        {
            keys.Append(key);
        }
        else if (slopesKept(key))
        {
            // A key stores the slope arriving at its successor, so this is read from the following
            // key. The last key has none and gets 0.
            const float nextLeft = i + 1 < n ? source.KeyGetLeftDerivative(i + 1) : 0.0f;
            keys.Append(
                MakeKey(t, key.GetValue(), interpolation, tangeantMode, source.KeyGetRightDerivative(i), nextLeft));
        }
        else
        {
            const YTime end = i + 1 < n ? source.KeyGetTime(i + 1) : t;
            int hint = i;
            YTime s = t;
            // The body runs at least once because the last key has its end equal to its own time
            // and still needs one sample. The saturating addition keeps a step near the end of the
            // time range from overflowing, so the loop ends.
            do
            {
                keys.Append(MakeKey(s, source.Evaluate(s, &hint), interpolation, tangeantMode));
                s = YTimeAddSat(s, step);
            } while (s < end);
        }
    }
    keys.Commit();
    return target;
}

// ---------------------------------------------------------------------------------------------
// Resampling

void YFCurveUtils::Resample(YFCurve& source, YFCurve& target, YTime& start, YTime& stop, YTime& period,
                            unsigned interpolation, unsigned tangeantMode, bool includeStop)
{
    Samples samples;
    // A refused plan leaves the target as it was and sets no error.
    if (!samples.Plan(start, stop, period, includeStop)) return;
    ResampleInto(source, target, samples,
                 [&](YFCurve& from, YTime t, int* hint)
                 { return MakeKey(t, from.Evaluate(t, hint), interpolation, tangeantMode); });
}

void YFCurveUtils::Resample(YFCurve& source, YFCurve& target, YTime& start, YTime& stop, YTime& period,
                            bool includeStop)
{
    Samples samples;
    if (!samples.Plan(start, stop, period, includeStop)) return;
    ResampleInto(source, target, samples,
                 [&](YFCurve& from, YTime t, int* hint)
                 {
                     const float value = from.Evaluate(t, hint);
                     const int n = from.KeyGetCount();
                     // The searches below use a copy of the hint, so the next sample starts from
                     // the one Evaluate left.
                     int findHint = *hint;
                     const double f = n > 0 ? from.KeyFind(t, &findHint) : -1.0;
                     // Before the first or after the last key: cubic auto.
                     if (!(f >= 0.0 && f <= n - 1))
                         return MakeKey(t, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO);
                     // The whole part of the position names the key that governs the segment: at
                     // 2.4 the sample takes the kind of key 2.
                     const YFCurveKey* at = from.KeyGetPtr(static_cast<int>(std::floor(f)));
                     const unsigned interpolation = at->GetInterpolation();
                     unsigned mode = at->GetTangeantMode();
                     if (interpolation == YFCURVE_INTERPOLATION_CUBIC)
                     {
                         // MakeKey carries no tension, continuity or bias, so a TCB segment is
                         // sampled as auto.
                         if (mode == YFCURVE_TANGEANT_TCB) mode = YFCURVE_TANGEANT_AUTO;
                         if (IsUserOrBreak(mode))
                             return MakeKey(t, value, interpolation, mode, from.EvaluateRightDerivative(t, &findHint),
                                            from.EvaluateLeftDerivative(t, &findHint));
                     }
                     return MakeKey(t, value, interpolation, mode);
                 });
}

// This overload works in place and hands only the range from start to stop to Replace, where the
// other two rebuild the whole target.
void YFCurveUtils::Resample(YFCurve& curve, YTime start, YTime stop, YTime period, bool alignToPeriod)
{
    if (!(start < stop) || period.Get() <= 0) return;
    const int n = curve.KeyGetCount();
    // Infinite ends shrink to the first and last key. Without keys an infinite stop becomes the
    // start, and Plan then refuses the empty range.
    if (start <= YTime::kMinusInfinity) start = n > 0 ? curve.KeyGetTime(0) : YTime(0);
    if (stop >= YTime::kPlusInfinity) stop = n > 0 ? curve.KeyGetTime(n - 1) : start;
    YTime first = start;
    if (alignToPeriod && start.Get() % period.Get() != 0)
    {
        // With a start of 25 and a period of 10 this is 20, and the first sample moves up to 30,
        // so none falls before the requested start.
        const YTime below(start.Get() / period.Get() * period.Get());
        if (below.Get() > 0) first = YTimeAddSat(below, period);
    }
    Samples samples;
    if (!samples.Plan(first, stop, period, false)) return;
    // The samples are collected aside because every Evaluate must still see the original keys.
    YFCurve samplesCurve;
    int hint = -1;
    for (std::uint64_t i = 0; i < samples.Total(); ++i)
    {
        const YTime t = samples.At(i);
        // Short of memory the curve is left as it was rather than replaced by part of its samples.
        if (samplesCurve.KeyAppendFast(t, curve.Evaluate(t, &hint)) < 0) return;
    }
    curve.Replace(&samplesCurve, start, stop, true, true);
}

// ---------------------------------------------------------------------------------------------
// Merging and offsets

void YFCurveUtils::Merge(YFCurve& base, YFCurve& span, YFCurve& result)
{
    const int baseCount = base.KeyGetCount();
    const int spanCount = span.KeyGetCount();
    if (baseCount == 0)
    {
        // The identity check avoids copying a curve onto itself. When both inputs are empty the
        // result is left alone.
        if (spanCount > 0 && &result != &span) result.CopyFrom(span, true);
        return;
    }
    if (spanCount == 0)
    {
        if (&result != &base) result.CopyFrom(base, true);
        return;
    }
    const YTime spanFirst = span.KeyGetTime(0);
    const YTime spanLast = span.KeyGetTime(spanCount - 1);
    // Base keys before s and after e survive; those between give way to the span. With base keys
    // at 0, 10, 20 and 30 and a span from 12 to 20, s is 2 and e is 2, so keys 0, 1 and 3 stay and
    // the span's key at 20 replaces the base's.
    const int s = static_cast<int>(std::ceil(base.KeyFind(spanFirst)));
    const int e = static_cast<int>(std::floor(base.KeyFind(spanLast)));

    // The result may be the base or the span itself, since both are read in full before the
    // commit.
    KeyBuilder keys(result);
    bool complete = true;
    for (int i = 0; i < s; ++i)
        complete = complete && keys.Append(base.KeyGet(i));
    for (int i = 0; i < spanCount; ++i)
        complete = complete && keys.Append(span.KeyGet(i));
    for (int i = e + 1; i < baseCount; ++i)
        complete = complete && keys.Append(base.KeyGet(i));
    if (!complete) return;

    // The slopes that leave the base before the span and enter it after the span are the base's.
    if (s > 0 && s < baseCount && IsCubicUserOrBreak(base.KeyGet(s - 1)))
        keys[s - 1].SetDataDouble(eNEXT_LEFT_SLOPE, base.EvaluateRightDerivative(spanFirst));
    if (e >= 0 && e < baseCount - 1 && IsCubicUserOrBreak(base.KeyGet(e)))
    {
        // The span's keys follow s base keys, so its last one sits here: with s = 2 and three span
        // keys, at index 4.
        YFCurveKey& last = keys[s + spanCount - 1];
        last.SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
        last.SetTangeantMode(YFCURVE_TANGEANT_USER_BREAK);
        last.SetDataDouble(eRIGHT_SLOPE, base.EvaluateLeftDerivative(spanLast));
        last.SetDataDouble(eNEXT_LEFT_SLOPE, base.KeyGetDataDouble(e, eNEXT_LEFT_SLOPE));
    }
    keys.Commit();
}

// Returns what must be added to the time to reach the first key: 60 for a time of 40 and a first
// key at 100. It is 0 when the time is not before that key or the curve has no keys.
YTime YFCurveUtils::FindTimeOffsetBefore(YFCurve& curve, YTime& time)
{
    if (curve.KeyGetCount() == 0) return YTime(0);
    const YTime first = curve.KeyGetTime(0);
    return time < first ? YTimeSubSat(first, time) : YTime(0);
}

YTime YFCurveUtils::FindTimeOffsetAfter(YFCurve& curve, YTime& time)
{
    const int n = curve.KeyGetCount();
    if (n == 0) return YTime(0);
    const YTime last = curve.KeyGetTime(n - 1);
    // The offset is negative, leading back to the last key: a time of 250 and a last key at 200
    // give -50. The saturating subtraction keeps extreme times from overflowing.
    return time > last ? YTimeSubSat(last, time) : YTime(0);
}

} // namespace ryxsdk_600
