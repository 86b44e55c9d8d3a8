// YFCurveFilterGimbleKiller: makes the Euler angles of a rotation channel continuous and adds keys
// blended through quaternions where two keys lie far apart, and YFCURVE_ApplyRotationFilter,
// which applies the rotation filter chosen by the global curve settings.
#pragma once

#include "fcurve/yfcurvefilter.h"

namespace ryxsdk_600
{

// Each key is brought to the angles closest to the previous key's; while the step to it stays
// large (squared distance of 75 square degrees or more, keys at least 1/1200 s apart) a key is
// added at a fraction of the relative rotation, halved from 1/2 until the step to it is small.
class YFCurveFilterGimbleKiller : public YFCurveFilter
{
public:
    YFCurveFilterGimbleKiller();

    // The node must be an Euler rotation channel of three children with "X", "Y" and "Z" curves
    // below it: error 2 for another child count or a missing curve, error 3 for another layer
    // type, error 0 when the X curve has no key; false and nothing changed. With key sync on the
    // three curves first get keys at each other's key times. The recursive flag is not used. Error
    // 1 and the out-of-memory flag when a key could not have its memory.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // Three curves, X, Y and Z, wrapped in a temporary rotation node; error 2 for another count.
    bool Apply(YFCurve** curves, int count) override;
    // Refused: error 2.
    bool Apply(YFCurve& curve) override;
    // Key sync on and the infinite span.
    void Reset() override;

    void SetApplyKeySyncFilter(bool apply) { mApplyKeySync = apply; }
    bool GetApplyKeySyncFilter() const { return mApplyKeySync; }

private:
    bool mApplyKeySync = true;
};

// By the global rotation filter setting: 1 applies a gimbal killer, 2 an unroll filter over the
// span to the rotation node (with recursion); any other setting does nothing. False when the filter
// ran out of memory (the node's keys left as they were).
bool YFCURVE_ApplyRotationFilter(YFCurveNode* node, YTime start, YTime stop);

} // namespace ryxsdk_600
