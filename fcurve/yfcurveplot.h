// Plotting in layers: a curve node's layers (all or a list), through its time warp, sampled at a
// regular period into plain curves that replace a target's curves or one layer's; the smart plot,
// which keeps keys where the sources have keys and then breaks tangents and adds keys where the
// result drifts from the dense sampling.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;

struct YSmartPlotOptions
{
    bool mEnabled = false;
    bool mBreakTangents = true;                        // YFCURVE_BreakTangents on the result
    double mBreakTolerance = 1.0;                      // slope difference above which tangents are broken
    YTime mStep = YTime(YTime::kTicksPerSecond / 120); // sampling offset around source keys, slope step
    bool mIncreaseFidelity = true;                     // YFCURVE_IncreaseFidelity on the result
    double mFidelityTolerance = 0.25;                  // value difference above which a key is added
    bool mFidelityBreakTangents = true;                // break the tangents of the keys added for fidelity
    int mSubdivisions = 2;                             // parts a span is cut into by the fidelity pass
    bool mFlag = true;                                 // not read by plotting
    bool mUsePlotResult = false;                       // hand over the dense plot instead of the smart result
};

// A merge of layers over a span; nothing in the system builds one.
struct YMergeLayerOptions
{
    YTime mStart = YTime::kMinusInfinity;
    YTime mStop = YTime::kPlusInfinity;
    YTime mPeriod = YTime(YTime::kTicksPerSecond / 30);
    YSmartPlotOptions mSmartPlotOptions;
};

// A cursor over one source curve: the curve and the index of its next key.
struct YFCurveSmartMergeInfos
{
    YFCurve* mFCurve = nullptr;
    int mIndex = 0;
};

// Flags of YFCurve_PlotInLayers.
enum : unsigned
{
    YFCURVE_PLOT_REMOVE_LAYERS = 2,  // remove the listed layers (the base layer: clear its curves)
    YFCURVE_PLOT_RESET_LAYERS = 4,   // reset layers to their neutral values over the span; suppresses 2
    YFCURVE_PLOT_MERGE_SPAN = 8,     // replace the span of layer b with the plotted curves
    YFCURVE_PLOT_REPLACE_LAYER = 16, // replace the curves of layer b; not with 8
};

// Samples the node (a base node with its layers) every period from start up to and including the
// first sample past stop, at the time warp's time when asked, into new curves: the combined value
// of the layers (all or the listed ones), or with a solve node the value that layer b must take
// for the layers to combine to the solve node's own values. The curves go to the target node, or
// to layer b (flags 8 and 16); a target and layer b together each get curves of their own, and
// curves that no destination takes are freed. Smart plot is on when options are given and enabled.
void YFCurve_PlotInLayers(YFCurveNode* node, const YArrayTemplate<int>* list, int b, unsigned flags,
                          YTime start, YTime stop, YTime period, YFCurveNode* target, YFCurveNode* solveNode,
                          bool timeWarp, const YSmartPlotOptions* options);

// The earliest next key time of all cursors (layerCount groups of four) after the time, also
// written to result; each cursor at or before the time steps to its next key. The list, when
// given, receives the cursor positions (0 to 3) that have a key at that earliest time.
YTime GetNextSmartPlotTime(YTime& result, YTime time, YFCurveSmartMergeInfos* cursors, int layerCount,
                           YArrayTemplate<int>* channels);

// Makes key i a user-break key with the reference's slopes over the step on each side when either
// differs from the key's own by more than the tolerance.
void YFCURVE_BreakTangentAt(int i, YFCurve* curve, YFCurve* reference, YTime step, double tolerance);
// The same for every key of every curve of the tree against the reference tree's matching curve.
void YFCURVE_BreakTangents(YFCurveNode* node, YFCurveNode* reference, YTime step, double tolerance);

// A key at the time with the value that keeps the curve's shape elsewhere, its tangents broken to
// the reference when asked.
void YFCURVE_IncreaseFidelityAddKey(YTime time, double value, YFCurve* curve, YFCurve* reference, bool brk,
                                    YTime step, double breakTolerance);
// Cuts the span into n parts and adds a key wherever the curve is farther than the tolerance from
// the reference (and on the siblings too), refining the parts around it; nothing when a part is
// not longer than 1/120 s.
void YFCURVE_IncreaseFidelityRecursive(YTime start, YTime stop, YFCurve* curve, YFCurve* reference,
                                       double tolerance, int n, bool brk, YTime step, double breakTolerance,
                                       bool sibling, const YArrayTemplate<YFCurve*>* siblings,
                                       const YArrayTemplate<YFCurve*>* siblingReferences);
// The same between every two keys of every curve of the tree against the reference tree.
void YFCURVE_IncreaseFidelity(YFCurveNode* node, YFCurveNode* reference, double tolerance, int n, bool brk,
                              YTime step, double breakTolerance, bool sibling);

} // namespace ryxsdk_600
