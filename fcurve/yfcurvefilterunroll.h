// YFCurveFilterUnroll: rewrites the X, Y, Z keys of an Euler rotation channel so that each key's
// angles are the equivalent ones closest to the previous key's, removing flips and whole turns.
#pragma once

#include "fcurve/yfcurvefilter.h"

namespace ryxsdk_600
{

// Works on a key-synchronised copy of the rotation node and copies its span back. With the test
// for path on, a key whose angles travel far for a small real rotation (quality below the
// tolerance) does not become the reference of the next key.
class YFCurveFilterUnroll : public YFCurveFilter
{
public:
    YFCurveFilterUnroll();

    // The node must be an Euler rotation channel (layer type 2) whose children 0 to 2 hold the X,
    // Y and Z curves; the recursive flag is not used. Error 2 for any other node, error 0 without
    // keys, false either way and nothing changed. Error 1 and the out-of-memory flag when the copy or
    // its synchronised keys could not have their memory, the node's keys left as they were.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // Three curves, X, Y and Z, wrapped in a temporary rotation node; error 2 for another count.
    bool Apply(YFCurve** curves, int count) override;
    // Refused: error 2.
    bool Apply(YFCurve& curve) override;
    // Quality tolerance and test for path from the global settings, then the infinite span.
    void Reset() override;

    void SetQualityTolerance(double tolerance) { mQualityTolerance = tolerance; }
    double GetQualityTolerance() const { return mQualityTolerance; }
    void SetTestForPath(bool test) { mTestForPath = test; }
    bool GetTestForPath() const { return mTestForPath; }

    // How well the step from the angles a to the angles b (Euler XYZ, degrees) follows the real
    // rotation: the rotation's angle squared over the angles' squared distance, near 1 for a
    // straight path, small when the angles travel far for a small rotation; 100 for equal angles.
    static double InterpolationQualityFactor(const double* a, const double* b);

private:
    bool DoUnroll(YFCurveNode& node);
    void RefuseNode();

    double mQualityTolerance = 0.25;
    bool mTestForPath = false;
};

} // namespace ryxsdk_600
