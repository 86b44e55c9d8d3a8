// YFCurve evaluation: mapping times through the extrapolation, values and slopes at a time or a
// fractional index (weighted cubics through CubicWarp and rtsec), extrema of a segment, the
// all-keys list and the key-spacing queries.
#include "fcurve/yfcurve.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ryxsdk_600
{

namespace
{

constexpr std::uint32_t kUnlimited = 0xFFFFFFFFu;
constexpr double kTwoTo63 = 9223372036854775808.0;

// Repeated linear interpolation in single precision.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float Bezier(float p0, float p1, float p2, float p3, float t)
{
    const float a = Lerp(p0, p1, t);
    const float b = Lerp(p1, p2, t);
    const float c = Lerp(p2, p3, t);
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

bool IsOdd(std::int64_t v)
{
    return v % 2 != 0;
}

// Earliest time the pre-extrapolation reaches: t0 - span x count in double. Below the 64-bit range
// it is t0 + span x (k + 1) with k = (-2^63 - t0) / span truncated toward zero, which is
// -2^63 + ((t0 + 2^63) mod span) + span, computed in unsigned ticks so nothing overflows.
YTime PreLimit(YTime t0, YTime span, std::uint32_t count)
{
    const double limit = static_cast<double>(t0.Get()) - static_cast<double>(span.Get()) * count;
    if (limit < -kTwoTo63)
    {
        const std::uint64_t fromMin =
            static_cast<std::uint64_t>(t0.Get()) - static_cast<std::uint64_t>(INT64_MIN);
        const auto rest = static_cast<std::int64_t>(fromMin % static_cast<std::uint64_t>(span.Get()));
        return YTimeAddSat(YTime(INT64_MIN + rest), span);
    }
    return YTimeFromTicksSat(limit);
}

// Latest time the post-extrapolation reaches: tl + span x count in double, clamped to the range.
YTime PostLimit(YTime tl, YTime span, std::uint32_t count)
{
    return YTimeFromTicksSat(static_cast<double>(tl.Get()) + static_cast<double>(span.Get()) * count);
}

// Whole spans and remainder of the distance between two times, from < to; exact in unsigned
// ticks so that the remainder always lies in [0, span).
std::pair<std::uint64_t, std::int64_t> SpansBetween(YTime from, YTime to, YTime span)
{
    const std::uint64_t distance =
        static_cast<std::uint64_t>(to.Get()) - static_cast<std::uint64_t>(from.Get());
    const auto s = static_cast<std::uint64_t>(span.Get());
    return {distance / s, static_cast<std::int64_t>(distance % s)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Weighted parameter search

float CubicWarp(float x, float u, float rightWeight, float leftWeight)
{
    return Bezier(1.0f, 1.0f - leftWeight, rightWeight, 0.0f, x) - u;
}

float rtsec(float (*function)(float, float, float, float), float x1, float x2, float a, float b, float c)
{
    float fl = function(x1, a, b, c);
    float f = function(x2, a, b, c);
    float r, xl;
    if (std::fabs(fl) < std::fabs(f))
    {
        r = x1;
        xl = x2;
        std::swap(fl, f);
    }
    else
    {
        xl = x1;
        r = x2;
    }
    for (int step = 0; step < 15; ++step)
    {
        // A flat secant has no next step; dividing by zero would turn the estimate into NaN.
        if (f == fl) break;
        const float dx = (xl - r) * f / (f - fl);
        xl = r;
        fl = f;
        r += dx;
        f = function(r, a, b, c);
        if (std::fabs(dx) < 1e-6 || f == 0.0f) break;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Mapping and evaluation

double YFCurve::KeyFindAll(YTime time, int* hint)
{
    const int n = mKeyCount;
    if (n == 0) return -1.0;
    int& h = hint ? *hint : mFindHint;
    const YTime t0 = KeyGetTime(0);
    const YTime tl = KeyGetTime(n - 1);
    const YTime span = YTimeSubSat(tl, t0);

    if (time < t0)
    {
        // A span of 0 (one key) cycles nothing.
        if (mPreExtrapolation == YFCURVE_EXTRAPOLATION_CONSTANT || span.Get() <= 0 ||
            time <= PreLimit(t0, span, mPreExtrapolationCount))
        {
            h = 0;
            return 0.0;
        }
        // m whole spans back from t0 and an offset in (-span, 0]: the offset is -rest.
        const auto [m, rest] = SpansBetween(time, t0, span);
        switch (mPreExtrapolation)
        {
        case YFCURVE_EXTRAPOLATION_REPETITION:
            return KeyFind(YTimeSubSat(tl, YTime(rest)), hint);
        case YFCURVE_EXTRAPOLATION_MIRROR:
            return KeyFind(m % 2 ? YTimeSubSat(tl, YTime(rest)) : YTimeAddSat(t0, YTime(rest)), hint);
        default:
            return KeyFind(time, hint);
        }
    }
    if (time > tl)
    {
        if (mPostExtrapolation == YFCURVE_EXTRAPOLATION_CONSTANT || span.Get() <= 0 ||
            time >= PostLimit(tl, span, mPostExtrapolationCount))
        {
            h = n - 1;
            return n - 1;
        }
        const auto [q, offset] = SpansBetween(tl, time, span);
        switch (mPostExtrapolation)
        {
        case YFCURVE_EXTRAPOLATION_REPETITION:
            return KeyFind(YTimeAddSat(t0, YTime(offset)), hint);
        case YFCURVE_EXTRAPOLATION_MIRROR:
            return KeyFind(q % 2 ? YTimeAddSat(t0, YTime(offset)) : YTimeSubSat(tl, YTime(offset)), hint);
        default:
            return KeyFind(time, hint);
        }
    }
    return KeyFind(time, hint);
}

float YFCurve::Evaluate(YTime time, int* hint)
{
    YFCurveSegment segment;
    return Evaluate(time, hint, segment);
}

float YFCurve::Evaluate(YTime time, int* hint, YFCurveSegment& segment)
{
    const int n = mKeyCount;
    if (n >= 2)
    {
        // Keep slope: a line along the end tangent, level beyond count spans. The limit is taken
        // in double and clamped, and the count is unsigned as in KeyFindAll.
        const YTime t0 = KeyGetTime(0);
        const YTime tl = KeyGetTime(n - 1);
        if (mPreExtrapolation == YFCURVE_EXTRAPOLATION_KEEP_SLOPE && time < t0)
        {
            const YTime span = YTimeSubSat(tl, t0);
            const YTime limit = YTimeFromTicksSat(static_cast<double>(t0.Get()) -
                                                  static_cast<double>(span.Get()) * mPreExtrapolationCount);
            const YTime end = (time >= limit || mPreExtrapolationCount == kUnlimited) ? time : limit;
            const float rise = static_cast<float>(YTimeSecondsBetween(t0, end) * KeyGetRightDerivative(0));
            return KeyGetValue(0) + rise;
        }
        if (mPostExtrapolation == YFCURVE_EXTRAPOLATION_KEEP_SLOPE && time > tl)
        {
            const YTime span = YTimeSubSat(tl, t0);
            const YTime limit = PostLimit(tl, span, mPostExtrapolationCount);
            const YTime end = (time <= limit || mPostExtrapolationCount == kUnlimited) ? time : limit;
            const float rise = static_cast<float>(YTimeSecondsBetween(tl, end) * KeyGetLeftDerivative(n - 1));
            return KeyGetValue(n - 1) + rise;
        }
    }
    return EvaluateIndex(KeyFindAll(time, hint), segment);
}

float YFCurve::EvaluateIndex(double index)
{
    YFCurveSegment segment;
    return EvaluateIndex(index, segment);
}

float YFCurve::EvaluateIndex(double index, YFCurveSegment& segment)
{
    const int n = mKeyCount;
    if (n == 0) return mValue;
    // Before the first key (an extrapolation mode outside 1 to 4) the first value holds, after the
    // last the last value; NaN reads as before.
    if (n == 1 || !(index >= 0.0)) return KeyGetValue(0);
    if (index >= n - 1) return KeyGetValue(n - 1);
    int i = static_cast<int>(std::floor(index));
    const int j = static_cast<int>(std::ceil(index));
    if (i == j)
    {
        // Keys sharing a time make a jump: the time reads as the last of them, as the times after
        // it do, whichever of them the search stopped at.
        while (i + 1 < n && KeyGetTime(i + 1) == KeyGetTime(i))
            ++i;
        return KeyGetValue(i);
    }

    if (segment.mIndex != i)
    {
        const YFCurveKey* k = KeyGetPtr(i);
        const YFCurveKey* next = KeyGetPtr(j);
        segment.mIndex = i;
        segment.mInterpolation = k->GetInterpolation();
        segment.mValue = k->GetValue();
        segment.mNextValue = next->GetValue();
        segment.mWeighted = false;
        switch (segment.mInterpolation)
        {
        case YFCURVE_INTERPOLATION_CONSTANT:
            if (k->GetConstantMode() == YFCURVE_CONSTANT_NEXT) segment.mValue = segment.mNextValue;
            break;
        case YFCURVE_INTERPOLATION_CUBIC:
        {
            const float vK = segment.mValue;
            const float vN = segment.mNextValue;
            const float dt = static_cast<float>(YTimeSecondsBetween(k->GetTime(), next->GetTime()));
            const float sR = KeyGetRightDerivative(i);
            const float sL = KeyGetLeftDerivative(j);
            segment.mWeighted = k->GetTangeantWeightMode() != 0;
            if (segment.mWeighted)
            {
                const float wR = KeyGetRightTangeantWeight(i);
                const float wL = KeyGetLeftTangeantWeight(j);
                segment.mWeight = wR;
                segment.mNextWeight = wL;
                segment.mHandle = vK + sR * dt * wR;
                segment.mNextHandle = vN - sL * dt * wL;
            }
            else
            {
                segment.mHandle = vK + sR * dt / 3.0f;
                segment.mNextHandle = vN - sL * dt / 3.0f;
            }
            break;
        }
        default:
            break;
        }
    }
    const float u = static_cast<float>(index - i);
    switch (segment.mInterpolation)
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        return segment.mValue;
    case YFCURVE_INTERPOLATION_LINEAR:
        return segment.mValue + (segment.mNextValue - segment.mValue) * u;
    case YFCURVE_INTERPOLATION_CUBIC:
    {
        const float p = segment.mWeighted
                            ? 1.0f - rtsec(CubicWarp, 0.0f, 1.0f, u, segment.mWeight, segment.mNextWeight)
                            : u;
        return Bezier(segment.mValue, segment.mHandle, segment.mNextHandle, segment.mNextValue, p);
    }
    default:
        return 0.0f;
    }
}

namespace
{

enum class Side
{
    eLeft,
    eRight
};

} // namespace

static float EvaluateDerivative(YFCurve& curve, YTime time, int* hint, Side side)
{
    const int n = curve.KeyGetCount();
    if (n < 2) return 0.0f;
    const double x = curve.KeyFind(time, hint);
    const int i = static_cast<int>(std::floor(x));
    const int j = static_cast<int>(std::ceil(x));
    if (i == j) return side == Side::eLeft ? curve.KeyGetLeftDerivative(i) : curve.KeyGetRightDerivative(i);
    if (i < 0 || j > n - 1) return 0.0f;
    const YFCurveKey* k = curve.KeyGetPtr(i);
    const YFCurveKey* next = curve.KeyGetPtr(j);
    const float vK = k->GetValue();
    const float vN = next->GetValue();
    const float dt = static_cast<float>(YTimeSecondsBetween(k->GetTime(), next->GetTime()));
    switch (k->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_LINEAR:
        return (vN - vK) / dt;
    case YFCURVE_INTERPOLATION_CUBIC:
    {
        // The unweighted Bezier's slope: control-value differences interpolated twice, times 3.
        const float u = static_cast<float>(x - i);
        const float p1 = vK + curve.KeyGetRightDerivative(i) * dt / 3.0f;
        const float p2 = vN - curve.KeyGetLeftDerivative(j) * dt / 3.0f;
        const float d0 = p1 - vK;
        const float d1 = p2 - p1;
        const float d2 = vN - p2;
        return 3.0f * Lerp(Lerp(d0, d1, u), Lerp(d1, d2, u), u) / dt;
    }
    default:
        return 0.0f;
    }
}

float YFCurve::EvaluateLeftDerivative(YTime time, int* hint)
{
    return EvaluateDerivative(*this, time, hint, Side::eLeft);
}

float YFCurve::EvaluateRightDerivative(YTime time, int* hint)
{
    return EvaluateDerivative(*this, time, hint, Side::eRight);
}

// ---------------------------------------------------------------------------------------------
// Extrema

int YFCurve::FindPeaks(int index, YTime& time1, YTime& time2)
{
    if (index < 0 || index + 1 >= mKeyCount) return 0;
    const YTime tK = KeyGetTime(index);
    const YTime tN = KeyGetTime(index + 1);
    const double startSeconds = tK.GetSecondDouble();
    const double dt = tN.GetSecondDouble() - startSeconds;
    const float fdt = static_cast<float>(dt);
    const float p0 = KeyGetValue(index);
    const float p3 = KeyGetValue(index + 1);
    const float p1 = p0 + KeyGetRightDerivative(index) * fdt / 3.0f;
    const float p2 = p3 - KeyGetLeftDerivative(index + 1) * fdt / 3.0f;
    // The parameter derivative is proportional to a u^2 + b u + c.
    const float a = 3.0f * p3 - 9.0f * p2 + 9.0f * p1 - 3.0f * p0;
    const float b = 6.0f * p0 - 12.0f * p1 + 6.0f * p2;
    const float c = 3.0f * p1 - 3.0f * p0;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return 0;

    const auto timeAt = [&](float u)
    {
        YTime t;
        t.SetSecondDouble(startSeconds + dt * u);
        return t;
    };
    const auto inside = [&](YTime t) { return t > tK && t < tN; };

    if (a == 0.0f)
    {
        // Linear slope: none on a straight segment, else its single root when strictly inside.
        if (b == 0.0f) return 0;
        const YTime t = timeAt(-c / b);
        if (!inside(t)) return 0;
        time1 = t;
        time2 = t;
        return 1;
    }
    // A discriminant of exactly 0: the slope touches zero without changing sign.
    if (disc == 0.0f) return 0;
    const float root = std::sqrt(disc);
    float u1 = (-b - root) / (2.0f * a);
    float u2 = (-b + root) / (2.0f * a);
    if (u2 < u1) std::swap(u1, u2);
    time1 = timeAt(u1);
    time2 = timeAt(u2);
    const bool first = inside(time1);
    const bool second = inside(time2);
    if (first && second) return 2;
    if (first) return 1;
    if (second)
    {
        time1 = time2;
        return 1;
    }
    return 0;
}

int YFCurve::FindPeaks(int index, float& value1, float& value2)
{
    YTime t1, t2;
    return FindPeaks(index, t1, value1, t2, value2);
}

int YFCurve::FindPeaks(int index, YTime& time1, float& value1, YTime& time2, float& value2)
{
    const int count = FindPeaks(index, time1, time2);
    if (count >= 1) value1 = Evaluate(time1, nullptr);
    if (count == 2) value2 = Evaluate(time2, nullptr);
    return count;
}

// ---------------------------------------------------------------------------------------------
// The all-keys list

int YFCurve::KeyGetCountAll() const
{
    const int n = mKeyCount;
    if (n == 0) return 0;
    // Unlimited counts make the list longer than an int: it reads as the largest int.
    const std::int64_t d = n - 1;
    const std::int64_t all =
        n + d * (static_cast<std::int64_t>(mPreExtrapolationCount) + mPostExtrapolationCount);
    return all > INT_MAX ? INT_MAX : static_cast<int>(all);
}

int YFCurve::MapIndexAll(int index, int& region) const
{
    const int n = mKeyCount;
    if (n == 0 || index < 0)
    {
        region = 0;
        return 0;
    }
    const std::int64_t d = n - 1;
    const std::int64_t a = index;
    const std::int64_t pre = d * mPreExtrapolationCount; // below 2^63: d < 2^31, count < 2^32
    if (a < pre)
    {
        region = 1;
        switch (mPreExtrapolation)
        {
        case YFCURVE_EXTRAPOLATION_CONSTANT:
            return 0;
        case YFCURVE_EXTRAPOLATION_REPETITION:
            return static_cast<int>(a % d);
        case YFCURVE_EXTRAPOLATION_MIRROR:
        {
            const int r = static_cast<int>(a % d);
            return IsOdd(mPreExtrapolationCount - a / d) ? n - 1 - r : r;
        }
        default:
            return index;
        }
    }
    if (a - pre < n)
    {
        region = 2;
        return static_cast<int>(a - pre);
    }
    if (a - pre - n < d * mPostExtrapolationCount)
    {
        region = 3;
        const std::int64_t g = a - pre + n - 1;
        switch (mPostExtrapolation)
        {
        case YFCURVE_EXTRAPOLATION_CONSTANT:
            return static_cast<int>(d);
        case YFCURVE_EXTRAPOLATION_REPETITION:
            return static_cast<int>(g % d);
        case YFCURVE_EXTRAPOLATION_MIRROR:
        {
            const int r = static_cast<int>(g % d);
            return IsOdd(mPostExtrapolationCount - g / d) ? r : n - 1 - r;
        }
        default:
            return index;
        }
    }
    region = 4;
    return static_cast<int>(d);
}

YFCurveKey* YFCurve::KeyGetRawAll(int index)
{
    const int n = mKeyCount;
    if (n == 0) return nullptr;
    int region;
    int e = MapIndexAll(index, region);
    // Keep slope (or an unknown mode) has no key copies in its cycles: the end keys stand in.
    const auto copies = [](unsigned mode)
    { return mode >= YFCURVE_EXTRAPOLATION_CONSTANT && mode <= YFCURVE_EXTRAPOLATION_MIRROR; };
    if (region == 1 && !copies(mPreExtrapolation)) e = 0;
    if (region == 3 && !copies(mPostExtrapolation)) e = n - 1;
    return KeyGetPtr(e);
}

YTime YFCurve::KeyGetTimeAll(int index) const
{
    const int n = mKeyCount;
    if (n == 0) return YTime();
    int region;
    const int e = MapIndexAll(index, region);
    if (region == 2) return KeyGetTime(e);
    const std::int64_t d = n - 1;
    if (d == 0) return KeyGetTime(0); // one key: every index is that key
    const YTime t0 = KeyGetTime(0);
    const YTime tl = KeyGetTime(n - 1);
    const YTime span = YTimeSubSat(tl, t0);
    const std::int64_t a = index;
    // t0 - span x P + span x (a div d), as one product so that no partial sum saturates early.
    const YTime base =
        YTimeAddSat(t0, YTimeMulSat(span, a / d - static_cast<std::int64_t>(mPreExtrapolationCount)));
    YTime delta;
    const auto fromStart = [&] { return YTimeSubSat(KeyGetTime(e), t0); };
    const auto toEnd = [&] { return YTimeSubSat(tl, KeyGetTime(e)); };
    if (region == 1)
    {
        if (mPreExtrapolation == YFCURVE_EXTRAPOLATION_REPETITION)
            delta = fromStart();
        else if (mPreExtrapolation == YFCURVE_EXTRAPOLATION_MIRROR)
            delta = IsOdd(mPreExtrapolationCount - a / d) ? toEnd() : fromStart();
    }
    else if (region == 3)
    {
        const std::int64_t g = a - d * mPreExtrapolationCount + n - 1;
        if (mPostExtrapolation == YFCURVE_EXTRAPOLATION_REPETITION)
            delta = fromStart();
        else if (mPostExtrapolation == YFCURVE_EXTRAPOLATION_MIRROR)
            delta = IsOdd(mPostExtrapolationCount - g / d) ? fromStart() : toEnd();
    }
    return YTimeAddSat(base, delta);
}

// ---------------------------------------------------------------------------------------------
// Key spacing

YTime YFCurve::KeyGetAverageRate(bool* regular, YTime* regularInterval, YTime* largest)
{
    YTime average;
    if (regular) *regular = false;
    if (largest) *largest = YTime();
    YTime band;
    band.SetSecondDouble(1e-4);
    YTime sum;
    std::int64_t count = 0;
    for (int k = 1; k < mKeyCount; ++k)
    {
        const YTime interval = YTimeSubSat(KeyGetTime(k), KeyGetTime(k - 1));
        sum = YTimeAddSat(sum, interval);
        ++count;
        average = YTime(sum.Get() / count);
        if (regular)
        {
            // Each interval overwrites the flag: at the end it tells about the last one.
            *regular = YTimeSubSat(average, band) < interval && interval < YTimeAddSat(average, band);
            if (*regular && regularInterval) *regularInterval = interval;
        }
        if (largest && interval > *largest) *largest = interval;
    }
    return average;
}

int YFCurve::GuessWasData(YTime* start, YTime* period)
{
    const int n = mKeyCount;
    int result = n >= 2 ? 2 : 1;
    // Missing keys give 0 times rather than leaving the outputs unset.
    const YTime first = n >= 2 ? YTimeSubSat(KeyGetTime(1), KeyGetTime(0)) : YTime();
    if (start) *start = n >= 1 ? KeyGetTime(0) : YTime();
    if (period) *period = first;
    for (int k = 1; k < n; ++k)
    {
        const YFCurveKey* key = KeyGetPtr(k);
        const unsigned interpolation = key->GetInterpolation();
        if (interpolation != KeyGetPtr(k - 1)->GetInterpolation()) return 0;
        const unsigned mode = key->GetTangeantMode();
        if (interpolation == YFCURVE_INTERPOLATION_CUBIC && mode != YFCURVE_TANGEANT_AUTO &&
            mode != YFCURVE_TANGEANT_AUTO_BREAK)
            return 0;
        const YTime difference = YTimeSubSat(YTimeSubSat(KeyGetTime(k), KeyGetTime(k - 1)), first);
        if (difference.Get() > 1 || difference.Get() < -1) result = 1;
    }
    return result;
}

} // namespace ryxsdk_600
