// YFCurveFilterResample: the span of a curve resampled at the period and merged back.
#include "fcurve/yfcurvefilterresample.h"

#include "fcurve/yfcurveutils.h"

#include <cstdint>
#include <iterator>

namespace ryxsdk_600
{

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
    return true;
}

} // namespace ryxsdk_600
