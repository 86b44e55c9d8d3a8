// YFCurveFilterKeySync: gives up to 20 curves keys at the same times, each added key taking its
// own curve's value there.
#pragma once

#include "fcurve/yfcurvefilter.h"

#include <vector>

namespace ryxsdk_600
{

// Every curve of the group gets a key at each time at which one of them has a key in the span.
// The time steps one tick past each time it synchronised, so a key one tick after such a time
// stays in its own curve only. The node forms take the curves of the node's direct children.
class YFCurveFilterKeySync : public YFCurveFilter
{
public:
    static constexpr int kMaxCurves = 20;

    YFCurveFilterKeySync();

    // Refuses more than 20 children; true (with error 2 or 3) when the children's curves differ
    // in key count or key times.
    bool NeedApply(YFCurveNode& node, bool recursive) override;
    bool NeedApply(YFCurve** curves, int count) override;
    // A single curve has nothing to synchronise with: error 1, false.
    bool NeedApply(YFCurve& curve) override;
    bool Apply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve** curves, int count) override;
    bool Apply(YFCurve& curve) override;

protected:
    // keyByKey: each time is keyed into every curve before the next time, the tail of each curve
    // moving at every added key. Otherwise each curve gets its keys in one pass with its tail set
    // aside. Keys, events and update ids are the same either way. False, with error 3 and the
    // out-of-memory flag, when a copy or a key could not have its memory: the curves keep their
    // shapes, not all of their keys synchronised.
    bool Synchronize(YFCurve** curves, int count, bool keyByKey);

private:
    // The curves of the node's direct children (those that have one); false, with error 4, for
    // more than 20 children.
    bool ChildCurves(YFCurveNode& node, std::vector<YFCurve*>& curves);
    void RefuseSingleCurve();
};

} // namespace ryxsdk_600
