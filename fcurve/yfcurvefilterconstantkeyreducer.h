// YFCurveFilterConstantKeyReducer: removes the keys of flat stretches of a curve, where removing
// them cannot change its shape; on a channel node the tolerance follows the channel's kind.
#pragma once

#include "fcurve/yfcurvefilter.h"

#include <utility>
#include <vector>

namespace ryxsdk_600
{

// A key goes when it is not a hand-shaped cubic key, the keys up to two away on each side lie
// within the value tolerance of the key that starts its run (runs are scanned from the last key
// down), and the curve without it still passes its value within the tolerance: where the kept
// keys' tangents or the extrapolation would carry the curve off a removed value, a key of that
// stretch stays. A reduced curve evaluated at every former key time gives the former values within
// the tolerance (and a step of single precision). Only the value tolerance is read; the derivative
// tolerance and the keep-first-and-last option are kept and reported but no operation reads them.
class YFCurveFilterConstantKeyReducer : public YFCurveFilter
{
public:
    YFCurveFilterConstantKeyReducer();

    double GetDerivativeTolerance() const { return mDerivativeTolerance; }
    void SetDerivativeTolerance(double tolerance) { mDerivativeTolerance = tolerance; }
    double GetValueTolerance() const { return mValueTolerance; }
    void SetValueTolerance(double tolerance) { mValueTolerance = tolerance; }
    double GetTranslationThreshold() const { return mTranslationThreshold; }
    void SetTranslationThreshold(double threshold) { mTranslationThreshold = threshold; }
    double GetRotationThreshold() const { return mRotationThreshold; }
    void SetRotationThreshold(double threshold) { mRotationThreshold = threshold; }
    double GetScalingThreshold() const { return mScalingThreshold; }
    void SetScalingThreshold(double threshold) { mScalingThreshold = threshold; }
    double GetDefaultThreshold() const { return mDefaultThreshold; }
    void SetDefaultThreshold(double threshold) { mDefaultThreshold = threshold; }
    bool GetKeepFirstAndLastKeys() const { return mKeepFirstAndLastKeys; }
    void SetKeepFirstAndLastKeys(bool keep) { mKeepFirstAndLastKeys = keep; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool keep) { mKeepOneKey = keep; }

    // A tolerance still at its default (0.009 exactly) becomes the threshold of the kind that the
    // node's or its parent's name gives ("R"/"Lcl Rotation", "S"/"Lcl Scaling", "T"/"Lcl
    // Translation", else the default) for the node and, unless they choose again, its children.
    bool Apply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve** curves, int count) override;
    // False, with error 0, for a curve without keys; false with error 1 ("Left unchanged") and
    // IsOutOfMemory when there was no memory to try the runs on: the curve keeps its keys.
    bool Apply(YFCurve& curve) override;
    void Reset() override;

protected:
    // keyByKey deletes each run where it lies, moving the curve's tail every time; otherwise the
    // tail is set aside meanwhile. Keys, events and update ids are the same either way. The tail
    // is only set aside when nobody hears the curve.
    bool Reduce(YFCurve& curve, bool keyByKey);

private:
    // Deletes the planned runs (first key and length, from the last down) of the keys first to
    // last; wholeCurve: the one run is the whole curve.
    void RemoveRuns(YFCurve& curve, bool keyByKey, int first, int last,
                    const std::vector<std::pair<int, int>>& runs, bool wholeCurve);

    double mDerivativeTolerance = 0.0;
    double mValueTolerance = 0.0;
    double mTranslationThreshold = 0.0;
    double mRotationThreshold = 0.0;
    double mScalingThreshold = 0.0;
    double mDefaultThreshold = 0.0;
    bool mKeepFirstAndLastKeys = false;
    bool mKeepOneKey = false;
};

} // namespace ryxsdk_600
