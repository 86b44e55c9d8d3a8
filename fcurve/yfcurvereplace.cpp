// YFCurve span replacement: the keys of a source curve replace a span of this curve, keeping the
// outer slopes at both ends; the Euler form offsets or mirrors values inside and after the span,
// the quaternion form scales them by a factor blended across the span.
#include "fcurve/yfcurve.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ryxsdk_600
{

namespace
{

bool IsMinusInfinity(YTime time)
{
    return time <= YTime::kMinusInfinity;
}

bool IsPlusInfinity(YTime time)
{
    return time >= YTime::kPlusInfinity;
}

// Signed tick distance as a double, exact in unsigned ticks so that the infinities do not wrap.
double TicksBetween(YTime from, YTime to)
{
    const auto f = static_cast<std::uint64_t>(from.Get());
    const auto t = static_cast<std::uint64_t>(to.Get());
    return to >= from ? static_cast<double>(t - f) : -static_cast<double>(f - t);
}

bool IsUserMode(const YFCurveKey* key)
{
    const unsigned mode = key->GetTangeantMode();
    return mode == YFCURVE_TANGEANT_USER || mode == YFCURVE_TANGEANT_USER_BREAK;
}

bool HasUserOrAutoBit(const YFCurveKey* key)
{
    return (key->GetTangeantMode() & (YFCURVE_TANGEANT_USER | YFCURVE_TANGEANT_AUTO)) != 0;
}

void NegateSlopes(YFCurveKey* key)
{
    key->SetDataFloat(eRIGHT_SLOPE, -key->GetDataFloat(eRIGHT_SLOPE));
    key->SetDataFloat(eNEXT_LEFT_SLOPE, -key->GetDataFloat(eNEXT_LEFT_SLOPE));
}

void NegateNextLeftSlope(YFCurveKey* key)
{
    key->SetDataFloat(eNEXT_LEFT_SLOPE, -key->GetDataFloat(eNEXT_LEFT_SLOPE));
}

constexpr double kOffsetThreshold = 1e-7;

} // namespace

void YFCurve::Replace(YFCurve* source, YTime start, YTime stop, bool exactSpan, bool keyKeylessSource)
{
    ReplaceOptions options;
    options.mExactSpan = exactSpan;
    options.mKeyKeylessSource = keyKeylessSource;
    ReplaceSpan(source, start, stop, options);
}

void YFCurve::ReplaceForEulerXYZ(YFCurve* source, YTime start, YTime stop, float insideOffset,
                                 float afterOffset, bool mirrorInside, bool mirrorAfter, bool exactSpan,
                                 bool keyKeylessSource)
{
    ReplaceOptions options;
    options.mKind = ReplaceOptions::eEuler;
    options.mInsideOffset = insideOffset;
    options.mAfterOffset = afterOffset;
    options.mMirrorInside = mirrorInside;
    options.mMirrorAfter = mirrorAfter;
    options.mExactSpan = exactSpan;
    options.mKeyKeylessSource = keyKeylessSource;
    ReplaceSpan(source, start, stop, options);
}

void YFCurve::ReplaceForQuaternion(YFCurve* source, YTime start, YTime stop, float startFactor,
                                   float stopFactor, bool exactSpan, bool keyKeylessSource)
{
    ReplaceOptions options;
    options.mKind = ReplaceOptions::eQuaternion;
    options.mStartFactor = startFactor;
    options.mStopFactor = stopFactor;
    options.mExactSpan = exactSpan;
    options.mKeyKeylessSource = keyKeylessSource;
    ReplaceSpan(source, start, stop, options);
}

void YFCurve::ReplaceSpan(YFCurve* source, YTime start, YTime stop, const ReplaceOptions& options,
                          bool bulkInsert)
{
    Hold hold(this);
    Hold holdSource(source);
    if (!source) return;
    if (source == this)
    {
        // The deletion would remove source keys: work from a copy.
        YFCurve copy;
        copy.CopyFrom(*this, true);
        ReplaceSpan(&copy, start, stop, options, bulkInsert);
        return;
    }
    const YTime tick(1);
    const bool euler = options.mKind == ReplaceOptions::eEuler;
    const bool quaternion = options.mKind == ReplaceOptions::eQuaternion;
    const int sourceCount = source->mKeyCount;

    // First source key at or after a time (the count when none) and last at or before (-1).
    const auto atOrAfter = [source](YTime time)
    {
        int index;
        bool exact;
        source->FindKey(time, nullptr, index, exact);
        return index;
    };
    const auto atOrBefore = [source](YTime time)
    {
        int index;
        bool exact;
        source->FindKey(time, nullptr, index, exact);
        return exact ? index : index - 1;
    };

    KeyModifyBegin();

    bool replace = true;
    if (sourceCount > 0 && !options.mExactSpan)
    {
        const YTime s = IsMinusInfinity(start) ? source->KeyGetTime(0) : start;
        const YTime e = IsPlusInfinity(stop) ? source->KeyGetTime(sourceCount - 1) : stop;
        int first, last;
        if (quaternion)
        {
            first = atOrAfter(YTimeSubSat(s, tick));
            last = std::min(atOrAfter(e), sourceCount - 1);
        }
        else
        {
            first = atOrAfter(s);
            last = atOrBefore(e);
        }
        // A snapped span without a source key in it replaces nothing.
        if (first >= sourceCount || last < 0 || first > last)
        {
            replace = false;
        }
        else
        {
            start = source->KeyGetTime(first);
            stop = source->KeyGetTime(last);
        }
    }

    if (replace)
    {
        const bool fromMinusInfinity = IsMinusInfinity(start);
        const bool toPlusInfinity = IsPlusInfinity(stop);
        int destIndex = 0;
        if (mKeyCount > 0)
        {
            bool exact;
            FindKey(start, nullptr, destIndex, exact);
        }
        const float leftSlope = EvaluateLeftDerivative(start);
        const float rightSlope = EvaluateRightDerivative(stop);
        // Saturating: an infinite end stays infinite instead of wrapping to the other one.
        // Deleting every key would make the first one's value the default: a replace keeps it.
        const float defaultValue = GetValue();
        // The keys a keyless source sets one tick outside the span keep the values the curve had
        // there before the deletion.
        const bool keyKeyless = sourceCount == 0 && options.mKeyKeylessSource;
        const float valueBefore = keyKeyless ? Evaluate(YTimeSubSat(start, tick)) : 0.0f;
        const float valueAfter = keyKeyless ? Evaluate(YTimeAddSat(stop, tick)) : 0.0f;
        Delete(quaternion ? start : YTimeSubSat(start, tick), YTimeAddSat(stop, tick));
        mValue = defaultValue;

        if (sourceCount > 0)
        {
            CandidateClear();
            const bool inside = euler && std::fabs(options.mInsideOffset) > kOffsetThreshold;
            const auto factorAt = [&](YTime time)
            {
                if (stop == start) return options.mStartFactor;
                const float w = static_cast<float>(TicksBetween(start, time)) /
                                static_cast<float>(TicksBetween(start, stop));
                return (1.0f - w) * options.mStartFactor + w * options.mStopFactor;
            };
            // The change each copied key receives right after it is copied.
            const auto adjust = [&](int index)
            {
                YFCurveKey* key = KeyGetPtr(index);
                if (inside)
                {
                    if (!options.mMirrorInside)
                    {
                        key->SetValue(key->GetValue() + options.mInsideOffset);
                    }
                    else
                    {
                        key->SetValue(options.mInsideOffset - key->GetValue());
                        if (IsUserMode(key)) NegateSlopes(key);
                    }
                }
                if (quaternion) key->MultValue(factorAt(key->GetTime()));
            };

            // The copy loop takes the source keys from start up to and including the first one
            // after stop.
            int lastCopied = -1;
            const int i0 = atOrAfter(start);
            if (i0 < sourceCount && source->KeyGetTime(i0) <= stop)
            {
                int i1 = i0;
                while (source->KeyGetTime(i1) <= stop && i1 + 1 < sourceCount)
                    ++i1;
                int mirrorIndex = 0;
                if (inside && options.mMirrorInside)
                {
                    bool exact;
                    FindKey(source->KeyGetTime(i0), nullptr, mirrorIndex, exact);
                }
                int hint = 0;
                int i = i0;
                while (i <= i1)
                {
                    // Keys that fall between the same two remaining keys go in as one block, with
                    // the events and update ids of as many single additions.
                    int m = 0;
                    int at = 0;
                    if (bulkInsert)
                    {
                        bool exact;
                        FindKey(source->KeyGetTime(i), &hint, at, exact);
                        const bool open = at >= mKeyCount;
                        if (!exact)
                            while (i + m <= i1 && (open || source->KeyGetTime(i + m) < KeyGetTime(at)))
                                ++m;
                    }
                    const long long total = static_cast<long long>(mKeyCount) + m;
                    if (m > 1 && total <= INT_MAX && ReservePages(static_cast<int>(total)))
                    {
                        MoveKeysUp(at, m);
                        for (int q = 0; q < m; ++q)
                            *KeyGetPtr(at + q) = *source->KeyGetPtr(i + q);
                        mKeyCount += m;
                        for (int q = 0; q < m; ++q)
                        {
                            ++mUpdateId;
                            CallbackAddEvent(YFCurveEvent::eKEY, at + q);
                            adjust(at + q);
                        }
                        lastCopied = at + m - 1;
                        hint = lastCopied;
                        i += m;
                        continue;
                    }
                    const int index = KeyAdd(source->KeyGetTime(i), *source->KeyGetPtr(i), &hint);
                    if (index >= 0)
                    {
                        adjust(index);
                        lastCopied = index;
                    }
                    ++i;
                }
                // The key before the span holds the first copied key's left slope.
                if (inside && options.mMirrorInside && mirrorIndex > 0 &&
                    IsUserMode(KeyGetPtr(mirrorIndex - 1)))
                    NegateNextLeftSlope(KeyGetPtr(mirrorIndex - 1));
            }

            // Left end: the first new key keeps the old left slope at start.
            if (!fromMinusInfinity && mKeyCount > 0 && destIndex < mKeyCount &&
                (quaternion || KeyGetTime(destIndex) <= stop))
            {
                int k = destIndex;
                if (KeyGetTime(k) < start) ++k;
                if (k < mKeyCount && (quaternion || HasUserOrAutoBit(KeyGetPtr(k))))
                    KeySetLeftDerivative(k, leftSlope);
            }
            // Right end: the last copied key leaves with the old right slope at stop.
            if (!toPlusInfinity && lastCopied >= 0 && HasUserOrAutoBit(KeyGetPtr(lastCopied)))
                KeySetRightDerivative(lastCopied, rightSlope);

            if (euler && std::fabs(options.mAfterOffset) > kOffsetThreshold)
            {
                // Every key after the copied ones; with nothing copied, every key after stop.
                int firstAfter = lastCopied + 1;
                if (lastCopied < 0)
                {
                    bool exact;
                    FindKey(stop, nullptr, firstAfter, exact);
                    if (exact) ++firstAfter;
                }
                for (int k = firstAfter; k < mKeyCount; ++k)
                {
                    YFCurveKey* key = KeyGetPtr(k);
                    if (!options.mMirrorAfter)
                    {
                        key->SetValue(key->GetValue() + options.mAfterOffset);
                    }
                    else
                    {
                        key->SetValue(options.mAfterOffset - key->GetValue());
                        if (IsUserMode(key)) NegateSlopes(key);
                    }
                }
                if (options.mMirrorAfter && firstAfter > 0 && IsUserMode(KeyGetPtr(firstAfter - 1)))
                    NegateNextLeftSlope(KeyGetPtr(firstAfter - 1));
            }
        }
        else if (keyKeyless)
        {
            int hint = 0;
            const auto keyCandidate = [&]
            {
                CandidateKey(&hint, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER, false, true,
                             YTime::kPlusInfinity, 0.0);
            };
            if (!fromMinusInfinity)
            {
                CandidateSet(YTimeSubSat(start, tick), valueBefore);
                keyCandidate();
            }
            if (!toPlusInfinity)
            {
                CandidateSet(YTimeAddSat(stop, tick), valueAfter);
                keyCandidate();
            }
            CandidateSet(start, source->mValue);
            keyCandidate();
            CandidateSet(stop, source->mValue);
            keyCandidate();
            // A keyless source is flat: both slopes of the keys at start and stop become 0.
            const auto flatten = [&](YTime time)
            {
                int index;
                bool exact;
                FindKey(time, nullptr, index, exact);
                if (!exact) return;
                KeyGetPtr(index)->SetDataFloat(eRIGHT_SLOPE, 0.0f);
                if (index > 0) KeyGetPtr(index - 1)->SetDataFloat(eNEXT_LEFT_SLOPE, 0.0f);
            };
            if (!fromMinusInfinity) flatten(start);
            if (!toPlusInfinity) flatten(stop);
        }
    }

    CallbackAddEvent(YFCurveEvent::eKEY, -1);
    KeyModifyEnd();
}

} // namespace ryxsdk_600
