// YFCurveFilterResample: the span of a curve resampled at the period and merged back.
#include "fcurve/yfcurvefilterresample.h"

#include "fcurve/yfcurveutils.h"

#include <cstdint>
#include <iterator>

namespace ryxsdk_600
{

namespace
{

// A curve that keeps its slope beyond its keys goes on along the same lines once resampled: an end
// key the samples made at the end key's time takes the slope the curve had there (a cubic one as a
// user key with a break; the samples keep their values at their times either way).
void KeepEndSlopes(YFCurve& source, YFCurve& curve)
{
    const int n = curve.KeyGetCount(), m = source.KeyGetCount();
    if (n < 2 || m < 2) return;
    const auto keeps = [](unsigned mode, unsigned long count)
    { return mode == YFCURVE_EXTRAPOLATION_KEEP_SLOPE && count != 0; };
    if (keeps(curve.GetPreExtrapolation(), curve.GetPreExtrapolationCount()) &&
        curve.KeyGetTime(0) == source.KeyGetTime(0) &&
        curve.KeyGetInterpolation(0) == YFCURVE_INTERPOLATION_CUBIC)
    {
        const float slope = source.KeyGetRightDerivative(0);
        if (curve.KeyGetRightDerivative(0) != slope)
        {
            curve.KeySetTangeantMode(0, YFCURVE_TANGEANT_USER_BREAK);
            curve.KeySetRightDerivative(0, slope);
        }
    }
    if (keeps(curve.GetPostExtrapolation(), curve.GetPostExtrapolationCount()) &&
        curve.KeyGetTime(n - 1) == source.KeyGetTime(m - 1) &&
        curve.KeyGetInterpolation(n - 2) == YFCURVE_INTERPOLATION_CUBIC)
    {
        const float slope = source.KeyGetLeftDerivative(m - 1);
        if (curve.KeyGetLeftDerivative(n - 1) != slope)
        {
            curve.KeySetInterpolation(n - 1, YFCURVE_INTERPOLATION_CUBIC);
            curve.KeySetTangeantMode(n - 1, YFCURVE_TANGEANT_USER_BREAK);
            curve.KeySetLeftDerivative(n - 1, slope);
        }
    }
}

} // namespace

YFCurveFilterResample::YFCurveFilterResample()
    : YFCurveFilter(kYFCurveFilterResampleName, kYFCurveFilterResampleMessages,
                    static_cast<int>(std::size(kYFCurveFilterResampleMessages))),
      mPeriod(0)
{
    Reset();
}

void YFCurveFilterResample::Reset()
{
    mKeysOnFrame = false;
    mPeriod.SetTime(0, 0, 0, 1, 0, YTime::eModeGlobal);
    mIntelligentMode = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterResample::Apply(YFCurveNode& node, bool recursive)
{
    return YFCurveFilter::Apply(node, recursive);
}

bool YFCurveFilterResample::Apply(YFCurve** curves, int count)
{
    return YFCurveFilter::Apply(curves, count);
}

bool YFCurveFilterResample::Apply(YFCurve& curve)
{
    if (mPeriod.Get() <= 0)
    {
        mError.SetLastError(0, "Bad Period");
        return false;
    }
    const int n = curve.KeyGetCount();
    YTime start = GetStartTime();
    YTime stop = GetStopTime();
    if (start <= YTime::kMinusInfinity && n > 0) start = curve.KeyGetTime(0);
    if (stop >= YTime::kPlusInfinity && n > 0) stop = curve.KeyGetTime(n - 1);
    const auto badInterval = [this]
    {
        mError.SetLastError(1, "Bad Interval");
        return false;
    };
    if (start <= YTime::kMinusInfinity || stop >= YTime::kPlusInfinity) return badInterval();
    if (mKeysOnFrame && start.Get() % mPeriod.Get() != 0)
    {
        const YTime below(start.Get() / mPeriod.Get() * mPeriod.Get());
        if (below.Get() > 0) start = YTimeAddSat(below, mPeriod);
    }
    if (!(stop > start)) return badInterval();
    // More samples than a curve can hold: refused rather than left half done.
    const std::uint64_t span = static_cast<std::uint64_t>(stop.Get()) - static_cast<std::uint64_t>(start.Get());
    if (span / static_cast<std::uint64_t>(mPeriod.Get()) >= static_cast<std::uint64_t>(YFCurveUtils::GetMaxSampleCount() - 1))
        return badInterval();

    YFCurve withKeys;
    withKeys.CopyFrom(curve, true);
    YFCurve samples;
    samples.CopyFrom(curve, false);
    if (mIntelligentMode)
        YFCurveUtils::Resample(withKeys, samples, start, stop, mPeriod, true);
    else
        YFCurveUtils::Resample(withKeys, samples, start, stop, mPeriod, YFCURVE_INTERPOLATION_CUBIC,
                               YFCURVE_TANGEANT_AUTO, true);
    YFCurveUtils::Merge(withKeys, samples, curve);
    KeepEndSlopes(withKeys, curve);
    return true;
}

} // namespace ryxsdk_600
