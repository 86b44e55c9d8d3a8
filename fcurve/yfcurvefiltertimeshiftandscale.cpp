// YFCurveFilterTimeShiftAndScale: the key times of a curve shifted, then scaled.
#include "fcurve/yfcurvefiltertimeshiftandscale.h"

#include <cstdint>
#include <iterator>

namespace ryxsdk_600
{

// Moves the keys of a curve to new times, shift first and scale second: with a shift of 1 s and a
// scale of 2, a key at 1 s goes to 4 s, not 3 s. The node and array forms hand over to the base
// class; the key times are changed in the single-curve form. That form runs Map over the keys
// twice, first only to check range and order, then to write, so a refusal comes before the first
// change.
YFCurveFilterTimeShiftAndScale::YFCurveFilterTimeShiftAndScale()
    : YFCurveFilter(kYFCurveFilterTimeShiftAndScaleName, kYFCurveFilterTimeShiftAndScaleMessages,
                    static_cast<int>(std::size(kYFCurveFilterTimeShiftAndScaleMessages))),
      mShift(0)
{
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurveNode& node, bool recursive)
{
    return YFCurveFilter::Apply(node, recursive);
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve** curves, int count)
{
    return YFCurveFilter::Apply(curves, count);
}

bool YFCurveFilterTimeShiftAndScale::Map(YTime time, YTime& mapped) const
{
    std::int64_t shifted;
    if (__builtin_add_overflow(time.Get(), mShift.Get(), &shifted)) return false;
    mapped = YTime(shifted);
    if (mScale > 0.0 && mScale != 1.0)
    {
        const double seconds = mapped.GetSecondDouble() * mScale;
        const double ticks = seconds * static_cast<double>(YTime::kTicksPerSecond);
        // The negated test refuses NaN as well, such as time 0 times an infinite scale. The limits
        // are plus and minus 2^63, tested before the value becomes a tick count.
        if (!(ticks > -9223372036854775808.0 && ticks < 9223372036854775808.0)) return false;
        mapped.SetSecondDouble(seconds);
    }
    return true;
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve& curve)
{
    const auto nothingChanged = [this]
    {
        mError.SetLastError(1, "TimeShiftAndScaleFilter, No key were changed by filter.");
        return false;
    };
    // Must stay the same test as in Map, or a curve could be reported as moved with its times
    // unchanged.
    const bool scaled = mScale > 0.0 && mScale != 1.0;
    if (!scaled && mShift.Get() == 0) return nothingChanged();
    const int n = curve.KeyGetCount();
    if (n == 0)
    {
        mError.SetLastError(0, "TimeShiftAndScaleFilter, No key to be filtered.");
        return false;
    }
    // Keys pushed past the tick range, or so close together that they would share a tick, would
    // break the curve's time order: such a curve is refused whole.
    YTime previous;
    for (int i = 0; i < n; ++i)
    {
        YTime mapped;
        if (!Map(curve.KeyGetTime(i), mapped) || (i > 0 && !(mapped > previous))) return nothingChanged();
        previous = mapped;
    }
    curve.KeyModifyBegin();
    for (int i = 0; i < n; ++i)
    {
        YTime mapped;
        // The result needs no check, since the loop above mapped this same time with the same
        // shift and scale.
        Map(curve.KeyGetTime(i), mapped);
        curve.KeySetTime(i, mapped);
    }
    curve.CallbackAddEvent(YFCurveEvent::eKEY, -1);
    curve.KeyModifyEnd();
    return true;
}

} // namespace ryxsdk_600
