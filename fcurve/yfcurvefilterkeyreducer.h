// YFCurveFilterKeyReducer: replaces a densely keyed curve by a sparse cubic curve that stays
// within a precision of its keys, optionally synchronising the keys of the curves it reduced.
#pragma once

#include "fcurve/yfcurvefilter.h"

namespace ryxsdk_600
{

// Starting from the two end keys of the span, the source key that fits worst is added, with
// tangents taken from the source, until every source key lies within the precision; the curve
// keeps its keys outside the span. Progress goes through UpdateProgressInformation with key
// indices as tick counts, for the first ten levels of subdivision.
class YFCurveFilterKeyReducer : public YFCurveFilter
{
public:
    YFCurveFilterKeyReducer();

    void SetPrecision(double precision) { mPrecision = precision; }
    double GetPrecision() const { return mPrecision; }
    void SetKeySync(bool keySync) { mKeySync = keySync; }
    bool GetKeySync() const { return mKeySync; }

    // With key sync on, the reduced curves (or the node's children) are then synchronised.
    bool Apply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve** curves, int count) override;
    // False, with error 1, for fewer than 2 keys or a span without length.
    bool Apply(YFCurve& curve) override;
    // Precision 1.0, key sync off, infinite span.
    void Reset() override;

private:
    // The reduced curve of the source between start and stop.
    void KeyReducer(YFCurve& source, YFCurve& reduced, YTime start, YTime stop);
    // Adds the worst-fitting source key between source keys a and b, then works on both halves;
    // the halves wait on a stack of their own, so that no curve can exhaust the call stack.
    void Subdivise(YFCurve& source, YFCurve& reduced, int a, int b);
    // The largest squared error of the reduced curve at source keys a to b - 1 and the first key
    // where it occurs (-1 when no error is above 0).
    double FindMaxError(YFCurve& source, YFCurve& reduced, int a, int b, int& m);

    double mPrecision = 1.0;
    int mDepth = 0;
    bool mKeySync = false;
};

} // namespace ryxsdk_600
