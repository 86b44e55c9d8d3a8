// YFCurveFilterResample: replaces the keys of a curve inside the filter's span by keys sampled at
// a fixed period, keeping the keys outside the span.
#pragma once

#include "fcurve/yfcurvefilter.h"

namespace ryxsdk_600
{

// An infinite span end stands for the curve's first or last key. With keys on frame the sampling
// starts on the next multiple of the period above a positive start; in intelligent mode each
// sample takes the kind of the source key at or before it, else every sample is cubic auto. A
// span that is not a whole number of periods also gets a key at its stop.
class YFCurveFilterResample : public YFCurveFilter
{
public:
    YFCurveFilterResample();

    bool Apply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve** curves, int count) override;
    // False with error 0 for a period not above 0, error 1 for an interval that is infinite, empty
    // or needs more samples than a curve holds.
    bool Apply(YFCurve& curve) override;
    // Keys on frame off, one frame of the default time mode, intelligent mode off, infinite span.
    void Reset() override;

    virtual void SetKeysOnFrame(bool onFrame) { mKeysOnFrame = onFrame; }
    virtual bool GetKeysOnFrame() { return mKeysOnFrame; }
    virtual YTime GetPeriodTime() { return mPeriod; }
    virtual void SetPeriodTime(YTime& period) { mPeriod = period; }
    void SetIntelligentMode(bool intelligent) { mIntelligentMode = intelligent; }
    bool GetIntelligentMode() const { return mIntelligentMode; }

private:
    bool mKeysOnFrame = false;
    YTime mPeriod;
    bool mIntelligentMode = false;
};

} // namespace ryxsdk_600
