// YFCurveFilterTimeShiftAndScale: moves every key of a curve in time, adding a shift and then
// multiplying the shifted time by a scale.
#pragma once

#include "fcurve/yfcurvefilter.h"

namespace ryxsdk_600
{

// The filter's span is not used, and the constructor leaves it at 0..0. A scale of 0 or below, or
// of exactly 1, has no effect. Keys keep their values, tangents and order.
class YFCurveFilterTimeShiftAndScale : public YFCurveFilter
{
public:
    YFCurveFilterTimeShiftAndScale();

    bool Apply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve** curves, int count) override;
    // True once the keys moved. False, with error 1, when nothing would move or when a key would
    // leave the tick range or meet its neighbour; with error 0 for a curve without keys. A refused
    // curve is left unchanged.
    bool Apply(YFCurve& curve) override;

    virtual YTime GetShift() { return mShift; }
    virtual void SetShift(YTime& shift) { mShift = shift; }
    virtual double GetScale() { return mScale; }
    virtual void SetScale(double scale) { mScale = scale; }

private:
    // The key's new time; false when it leaves the tick range.
    bool Map(YTime time, YTime& mapped) const;

    YTime mShift;
    double mScale = 1.0;
};

} // namespace ryxsdk_600
