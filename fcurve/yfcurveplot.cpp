// Plotting in layers and the smart plot: sampling a node's layers into plain curves, handing them to
// their destinations, resetting or removing the merged layers, and the smart plot's repairs
// (broken tangents where the slopes disagree, keys added where the values drift).
#include "fcurve/yfcurveplot.h"

#include "fcurve/yfcurvelayers.h"
#include "fcurve/yfcurvenode.h"
#include "fcurve/yfcurverotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ryxsdk_600
{

namespace
{

// Sizes the per-channel arrays in this code. YFCurve_PlotInLayers turns away nodes with more
// channels or layer values than this, so channel indexes stay inside those arrays.
constexpr int kPlotMax = YFCurveNode::kMaxLayerValues;
// The stride of the flat cursor array: channel j of layer i sits at i * 4 + j. MakeCursors fills
// that layout and GetNextSmartPlotTime reads it, so both must change together.
constexpr int kCursorsPerLayer = 4;

bool IsInfinite(YTime time)
{
    return time <= YTime::kMinusInfinity || time >= YTime::kPlusInfinity;
}

// The node of channel j: the node itself when it has no children, else child j.
YFCurveNode* ChannelNode(YFCurveNode* node, int j)
{
    // A childless node has channel 0 alone; another index gives null, which callers test for.
    return node->GetCount() == 0 ? (j == 0 ? node : nullptr) : node->Get(j);
}

YFCurve* ChannelCurve(YFCurveNode* node, int j)
{
    YFCurveNode* channel = ChannelNode(node, j);
    return channel ? channel->FCurveGet() : nullptr;
}

// The first curve of a tree depth-first: the one whose value an evaluation writes first.
YFCurve* FirstCurve(YFCurveNode* node)
{
    if (!node) return nullptr;
    // A node's own curve wins over those of its children.
    if (YFCurve* curve = node->FCurveGet()) return curve;
    for (int i = 0; i < node->GetCount(); ++i)
        if (YFCurve* curve = FirstCurve(node->Get(i))) return curve;
    return nullptr;
}

// A tree of the node's shape (no layers, no curves), destroyed at the end of the call; none
// without a node.
struct ScratchTree
{
    YFCurveNode* mTree;
    // A null node makes an empty holder, which is how a plain plot goes without a smart tree.
    explicit ScratchTree(YFCurveNode* node)
        : mTree(node ? node->CloneTemplate(false, false, false, -1) : nullptr)
    {
    }
    ~ScratchTree()
    {
        if (mTree) mTree->Destroy();
    }
    // A copy would destroy the same tree a second time.
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;
};

// The plotted curves of each channel until a destination owns them; the others are freed.
struct Results
{
    // These pointers have been detached from the scratch trees, so nothing else frees them. An
    // early return after sampling therefore leaks nothing: the destructor destroys whatever was
    // not handed over.
    YFCurve* mCurves[kPlotMax] = {nullptr, nullptr, nullptr, nullptr};
    bool mOwned[kPlotMax] = {false, false, false, false};
    ~Results()
    {
        for (int j = 0; j < kPlotMax; ++j)
            if (mCurves[j] && !mOwned[j]) mCurves[j]->Destroy();
    }
};

// Four cursors per layer of the chain: a layer's first four children's curves, or its own curve.
std::vector<YFCurveSmartMergeInfos> MakeCursors(YFCurveNode* node, YTime start, int& layers)
{
    // KeyFind can give a position between two keys, so it is rounded up: 2.3 starts the cursor at
    // key 3, while an exact 2.0 stays at key 2. A negative position becomes 0.
    std::vector<YFCurveSmartMergeInfos> cursors;
    layers = 0;
    for (YFCurveNode* layer = node; layer; layer = layer->LayerGet(), ++layers)
    {
        // The third layer of the chain, for instance, starts at cursor 8. A layer with more than
        // four children still takes up its four places, but no curve is assigned to them, so the
        // stride holds.
        const std::size_t first = cursors.size();
        cursors.resize(first + kCursorsPerLayer);
        if (layer->GetCount() == 0)
            cursors[first].mFCurve = layer->FCurveGet();
        else if (layer->GetCount() <= kCursorsPerLayer)
            for (int k = 0; k < layer->GetCount(); ++k)
                cursors[first + std::size_t(k)].mFCurve = layer->Get(k)->FCurveGet();
        // Each cursor starts at its first key not before start, so that keys before the span
        // cannot hold it back.
        for (std::size_t k = first; k < cursors.size(); ++k)
            if (YFCurve* curve = cursors[k].mFCurve)
                cursors[k].mIndex = std::max(0, static_cast<int>(std::ceil(curve->KeyFind(start))));
    }
    return cursors;
}

// Resets each child curve of the layer to the neutral value over the span, keeping the keys
// outside it.
void ResetLayer(YFCurveNode* layer, const double* neutral, YTime start, YTime stop)
{
    YFCurveNode::Hold hold(layer);
    // One keyless curve serves the whole loop; its constant value is set anew for each channel
    // before it replaces the span.
    YFCurve scratch;
    for (int i = 0; i < layer->GetCount() && i < kPlotMax; ++i)
    {
        YFCurveNode* child = layer->Get(i);
        YFCurve* curve = child ? child->FCurveGet() : nullptr;
        if (!curve) continue;
        scratch.SetValue(static_cast<float>(neutral[i]));
        curve->Replace(&scratch, start, stop, false, true);
    }
}

// Gives each channel of the destination its result curve; a destination that takes copies leaves
// the results to the next one.
void HandOver(YFCurveNode* destination, Results& results, int channels, bool copies, YFCurveNode* colourFrom)
{
    // Replacing curves can call listeners that destroy the destination; the hold keeps the node
    // usable until the loop ends.
    YFCurveNode::Hold hold(destination);
    for (int j = 0; j < channels; ++j)
    {
        YFCurve* result = results.mCurves[j];
        YFCurveNode* channel = ChannelNode(destination, j);
        // A result with no channel to go to stays unowned, and Results frees it.
        if (!result || !channel) continue;
        // The old curve's colour and data mark must be read before FCurveReplace puts the result
        // in its place.
        if (colourFrom)
            if (YFCurve* old = ChannelCurve(colourFrom, j))
            {
                result->SetColor(old->GetColor());
                result->SetWasData(old->GetWasData());
            }
        if (copies)
        {
            channel->FCurveReplace(result->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity));
        }
        else
        {
            // Ownership is recorded before the curve is passed on. The pointer stays in mCurves,
            // so handing the same results over again without copies would give a curve two owners.
            results.mOwned[j] = true;
            channel->FCurveReplace(result);
        }
    }
}

} // namespace

// Finds the earliest key after the given time among the cursors, and the channels that have a key
// there. A cursor moves by at most one key per call, so the caller must not step past a key
// between calls. With keys at 10 in channel 0 of two layers and at 12 in channel 1, the result is
// 10 and the list holds 0 once.
YTime GetNextSmartPlotTime(YTime& result, YTime time, YFCurveSmartMergeInfos* cursors, int layerCount,
                           YArrayTemplate<int>* channels)
{
    YTime next = YTime::kPlusInfinity;
    bool marked[kCursorsPerLayer] = {false, false, false, false};
    for (int i = 0; i < layerCount; ++i)
    {
        for (int j = 0; j < kCursorsPerLayer; ++j)
        {
            YFCurveSmartMergeInfos& cursor = cursors[i * kCursorsPerLayer + j];
            YFCurve* curve = cursor.mFCurve;
            // A cursor that has run past its last key stays there and is passed over in later
            // calls.
            if (!curve || cursor.mIndex < 0 || cursor.mIndex >= curve->KeyGetCount()) continue;
            YTime keyTime = curve->KeyGetTime(cursor.mIndex);
            if (keyTime <= time)
            {
                if (++cursor.mIndex >= curve->KeyGetCount()) continue;
                keyTime = curve->KeyGetTime(cursor.mIndex);
            }
            // A strictly earlier key makes the channels gathered so far obsolete, so both the list
            // and its marks start again.
            if (keyTime < next)
            {
                next = keyTime;
                if (channels) channels->Empty();
                std::fill(std::begin(marked), std::end(marked), false);
            }
            // Also reached right after the reset above, so the key that set the new minimum adds
            // its own channel. The mark stops a second layer from adding that channel again.
            if (keyTime == next && !marked[j])
            {
                if (channels) channels->Add(j);
                marked[j] = true;
            }
        }
    }
    // With no key left this is plus infinity, and the channel list keeps its previous content.
    result = next;
    return next;
}

// Sampling finishes and the results are detached before any layer is reset or removed, because the
// samples are read from those same layers. Results then go to the target, to layer b, or to both,
// depending on the flags.
void YFCurve_PlotInLayers(YFCurveNode* node, const YArrayTemplate<int>* list, int b, unsigned flags,
                          YTime start, YTime stop, YTime period, YFCurveNode* target, YFCurveNode* solveNode,
                          bool timeWarp, const YSmartPlotOptions* options)
{
    // Sampling needs a forward period and a finite span; nothing is changed otherwise.
    if (!node || period <= YTime(0) || IsInfinite(start) || IsInfinite(stop) || start > stop) return;
    const int childCount = node->GetCount();
    const int channels = childCount > 0 ? childCount : (node->FCurveGet() ? 1 : 0);
    // A childless node without a curve has nothing to plot. The layer value count is checked as
    // well, since evaluation may write a value for the node's own curve ahead of the children's.
    if (channels == 0 || channels > kPlotMax || node->GetLayerValueCount() > kPlotMax) return;
    YFCurveNode::Hold holdNode(node);
    YFCurveNode::Hold holdTarget(target);
    YFCurveNode::Hold holdSolve(solveNode);

    const bool smart = options && options->mEnabled;
    const YTime step = smart ? options->mStep : YTime(0);
    // Starts with all channels so that the sample at the start gives every smart curve a first
    // key. Later smart samples write to the channels GetNextSmartPlotTime lists.
    YArrayTemplate<int> channelList;
    for (int j = 0; j < channels; ++j)
        channelList.Add(j);
    int layerCount = 0;
    std::vector<YFCurveSmartMergeInfos> cursors;
    if (smart) cursors = MakeCursors(node, start, layerCount);
    ScratchTree smartTree(smart ? node : nullptr);
    ScratchTree plotTree(node);
    YFCurveNode* const smartResult = smartTree.mTree;
    YFCurveNode* const plot = plotTree.mTree;
    if (smartResult) smartResult->CreateFCurve();
    plot->CreateFCurve();

    // The warp changes the time at which the layers are evaluated, not the time of the plotted
    // key.
    YFCurve* warp = timeWarp ? FirstCurve(node->TimeWarpGet()) : nullptr;
    YArrayTemplate<YFCurveNode*> below, above;
    if (solveNode) YFCurve_PrepareForSolving(node, list, b, below, above);

    // Euler angles are kept next to the previous sample's (as stored, in single precision).
    const int own = node->FCurveGet() ? 1 : 0;
    // The angles must be exactly values 0 to 2 for this filter, hence three children and no own
    // curve, whose value would come first and shift them.
    const int* eulerAxes =
        !solveNode && plot->GetLayerType() == YFCurveNode::eLAYER_EULER_ROTATION && !own && childCount == 3
            ? EulerAxesOfOrder(plot->GetRotationOrder())
            : nullptr;
    double previousAngles[3] = {0.0, 0.0, 0.0};
    // Has no contents until the first solve; the solved flag makes that first call pass null
    // instead.
    double previousSolve[kPlotMax];
    bool solved = false;

    const YTime plusInfinity = YTime::kPlusInfinity;
    // Three sequences are merged: the regular period, the next smart key, and the times one step
    // before and after a key. Starting last one step before the start keeps smartBefore from being
    // sampled ahead of the span.
    YTime regular = start;
    YTime smartTime = start;
    YTime smartBefore = YTimeSubSat(start, step);
    YTime smartAfter = YTimeAddSat(start, step);
    YTime last = YTimeSubSat(start, step);
    // Runs until a sample lies beyond stop, so the curves have a key past the end of the span.
    // From 0 to 10 with a period of 4 and no smart plot, the keys are at 0, 4, 8 and 12.
    for (bool first = true; first || last <= stop; first = false)
    {
        YTime t = regular;
        // A candidate must be later than the last sample, which keeps the times strictly rising as
        // the appended keys need, and earlier than the regular time, so a coinciding time is
        // sampled once.
        if (smart)
            for (YTime candidate : {smartBefore, smartTime, smartAfter})
                if (candidate > last && candidate < t)
                {
                    t = candidate;
                    break;
                }
        YTime at = t;
        if (warp) at.SetSecondDouble(warp->Evaluate(t));

        double values[kPlotMax] = {0.0, 0.0, 0.0, 0.0};
        if (!solveNode)
        {
            // The neutral values go in first, and the layers are then evaluated on top of them.
            node->GetZeroValues(values);
            YFCurve_CandidateEvaluateInLayersRecursive(node, values, at, list, 0, nullptr);
        }
        else
        {
            // The values wanted come from the solve node's own layer; the solver then finds what
            // layer b must hold to reach them. The previous solution is passed along from the
            // second sample on.
            double wanted[kPlotMax] = {0.0, 0.0, 0.0, 0.0};
            solveNode->EvaluateSpecificLayer(wanted, kPlotMax, at, solveNode->GetLayerId(), nullptr);
            YFCurve_CandidateSolveInLayers(node, values, wanted, at, below, above, b, nullptr,
                                           solved ? previousSolve : nullptr);
            std::copy(values, values + kPlotMax, previousSolve);
            solved = true;
        }

        // The samples beside a key go to the plot tree alone, where they serve as reference when
        // slopes are compared.
        const bool smartSample = smart && t == smartTime;
        if (childCount == 0)
        {
            plot->FCurveGet()->KeyAppendFast(t, static_cast<float>(values[0]));
            if (smartSample) smartResult->FCurveGet()->KeyAppendFast(t, static_cast<float>(values[0]));
        }
        else
        {
            if (eulerAxes)
            {
                // The previous angles are rounded to float because that is how the keys store
                // them; the next sample is then compared with what was really written.
                YVNGetContinuousRotation(values, values, previousAngles, eulerAxes);
                for (int i = 0; i < 3; ++i)
                    previousAngles[i] = static_cast<float>(values[i]);
            }
            if (smartSample)
                for (int c = 0; c < channelList.GetCount(); ++c)
                    if (const int j = channelList[c]; j < childCount)
                        if (YFCurve* curve = smartResult->Get(j)->FCurveGet())
                            curve->KeyAppendFast(t, static_cast<float>(values[own + j]));
            plot->KeyAppend(t, values, false);
        }

        if (smart)
        {
            // Done after the sample, which still needed the old channel list. With start 0, stop
            // 10, step 1, period 4 and a single key at 10, the samples fall at 0, 1, 4, 8, 9, 10
            // and 11. Smart keys are written at 0 and 10.
            if (smartTime <= t)
            {
                GetNextSmartPlotTime(smartTime, t, cursors.data(), layerCount, &channelList);
                smartBefore = smartTime == plusInfinity ? plusInfinity : YTimeSubSat(smartTime, step);
            }
            if (smartAfter <= t)
                smartAfter = smartTime == plusInfinity ? plusInfinity : YTimeAddSat(smartTime, step);
        }
        // The sum saturates, so a time near the end of the range cannot wrap round and keep the
        // loop going.
        if (regular <= t) regular = YTimeAddSat(regular, period);
        last = t;
    }

    if (smart)
    {
        // Tangents come first, since changing them alters the curve between its keys, and the
        // fidelity pass measures drift on that shape.
        if (options->mBreakTangents) YFCURVE_BreakTangents(smartResult, plot, step, options->mBreakTolerance);
        if (options->mIncreaseFidelity)
            YFCURVE_IncreaseFidelity(smartResult, plot, options->mFidelityTolerance, options->mSubdivisions,
                                     options->mFidelityBreakTangents, step, options->mBreakTolerance, false);
    }

    // FCurveSet with null takes the curve out of the scratch tree and returns it, so the tree's
    // destruction does not take the result along.
    Results results;
    YFCurveNode* const source = smart && !options->mUsePlotResult ? smartResult : plot;
    for (int j = 0; j < channels; ++j)
        if (YFCurveNode* channel = ChannelNode(source, j))
            results.mCurves[j] = channel->FCurveSet(nullptr, false);

    const bool toLayer = (flags & (YFCURVE_PLOT_MERGE_SPAN | YFCURVE_PLOT_REPLACE_LAYER)) != 0;
    if (flags & YFCURVE_PLOT_RESET_LAYERS)
    {
        double neutral[kPlotMax] = {0.0, 0.0, 0.0, 0.0};
        node->GetZeroValues(neutral);
        if (list)
        {
            for (int i = 0; i < list->GetCount(); ++i)
                if (YFCurveNode* layer = node->LayerGet((*list)[i])) ResetLayer(layer, neutral, start, stop);
        }
        else
        {
            // Without a list the whole chain is reset, except layer b when the result is going
            // there.
            for (YFCurveNode* layer = node; layer;)
            {
                // Keeps the layer readable for the LayerGet below even if a listener destroys it
                // during the reset.
                YFCurveNode::Hold hold(layer);
                if (!(toLayer && layer->GetLayerId() == b)) ResetLayer(layer, neutral, start, stop);
                layer = layer->LayerGet();
            }
        }
    }
    else if ((flags & YFCURVE_PLOT_REMOVE_LAYERS) && list)
    {
        for (int i = 0; i < list->GetCount(); ++i)
        {
            const int id = (*list)[i];
            // A merged span needs layer b's keys outside the span, so that layer must survive.
            if ((flags & YFCURVE_PLOT_MERGE_SPAN) && id == b) continue;
            if (id != 0)
            {
                node->RemoveLayer(id, true);
                continue;
            }
            // The base layer keeps its place and loses its keys.
            for (int j = 0; j < channels; ++j)
                if (YFCurve* curve = ChannelCurve(node, j)) curve->KeyClear();
        }
    }

    // A target beside layer b gets copies: no curve ever has two owners.
    if (target) HandOver(target, results, channels, toLayer, nullptr);
    // Without a layer flag the target has taken the curves themselves. If there was no target,
    // Results frees them.
    if (!toLayer) return;

    // The walk relies on ids rising along the chain. With layers 0, 1 and 3 and b = 2 it stops at
    // 3, sees that 2 is absent and has it created.
    YFCurveNode* layer = node;
    while (layer->GetLayerId() < b && layer->LayerGet())
        layer = layer->LayerGet();
    if (layer->GetLayerId() != b)
    {
        // Layer b is made where the chain lacks it, in the middle or at the end.
        node->CreateLayerAt(b);
        layer = node->LayerGet(b);
    }
    // If the layer could not be made, nothing is written and the results are freed.
    if (!layer || layer->GetLayerId() != b) return;
    YFCurveNode::Hold holdLayer(layer);
    if (flags & YFCURVE_PLOT_MERGE_SPAN)
    {
        // The results go into a temporary tree of the layer's shape, and just the span from start
        // to stop is taken from it.
        ScratchTree copy(layer);
        HandOver(copy.mTree, results, channels, false, nullptr);
        layer->Replace(copy.mTree, start, stop, false, true);
    }
    else
    {
        HandOver(layer, results, channels, false, layer);
    }
}

// ---------------------------------------------------------------------------------------------
// Smart plot repairs

void YFCURVE_BreakTangentAt(int i, YFCurve* curve, YFCurve* reference, YTime step, double tolerance)
{
    // Compares the key's slopes with those of the reference over one step on either side. The step
    // must be positive because it is the divisor.
    if (!curve || !reference || step <= YTime(0) || i < 0 || i >= curve->KeyGetCount()) return;
    YFCurve::Hold hold(curve);
    const int count = curve->KeyGetCount();
    const YTime t = curve->KeyGetTime(i);
    const double v = curve->KeyGetValue(i);
    const double d = step.GetSecondDouble();
    double left = 0.0;
    double right = 0.0;
    bool disagree = false;
    if (i > 0)
    {
        // The slope is per second: a key of value 5, a reference of 4 one step earlier and a step
        // of 0.5 s give a left slope of 2.
        left = (v - reference->Evaluate(YTimeSubSat(t, step))) / d;
        disagree = std::fabs(left - curve->KeyGetLeftDerivative(i)) > tolerance;
    }
    if (i < count - 1)
    {
        right = (reference->Evaluate(YTimeAddSat(t, step)) - v) / d;
        disagree = disagree || std::fabs(right - curve->KeyGetRightDerivative(i)) > tolerance;
    }
    // Disagreement on one side is enough to rewrite both. The first key's left slope and the last
    // key's right slope have no neighbour to measure and are written as 0.
    if (!disagree) return;
    // The mode is set first, since a broken tangent is what lets the two slopes differ.
    curve->KeySetTangeantMode(i, YFCURVE_TANGEANT_USER_BREAK);
    curve->KeySetLeftDerivative(i, static_cast<float>(left));
    curve->KeySetRightDerivative(i, static_cast<float>(right));
}

void YFCURVE_BreakTangents(YFCurveNode* node, YFCurveNode* reference, YTime step, double tolerance)
{
    // Both trees must have the same shape, as children are paired by index. Null children met in
    // the recursion also end here.
    if (!node || !reference || step <= YTime(0) || node->GetCount() != reference->GetCount()) return;
    YFCurveNode::Hold hold(node);
    if (YFCurve* curve = node->FCurveGet())
    {
        YFCurve* referenceCurve = reference->FCurveGet();
        if (!referenceCurve) return;
        YFCurve::Hold holdCurve(curve);
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            YFCURVE_BreakTangentAt(i, curve, referenceCurve, step, tolerance);
        return;
    }
    for (int i = 0; i < node->GetCount() && i < reference->GetCount(); ++i)
        YFCURVE_BreakTangents(node->Get(i), reference->Get(i), step, tolerance);
}

void YFCURVE_IncreaseFidelityAddKey(YTime time, double value, YFCurve* curve, YFCurve* reference, bool brk,
                                    YTime step, double breakTolerance)
{
    if (!curve) return;
    YFCurve::Hold hold(curve);
    // The value must be set before the tangents are broken, because YFCURVE_BreakTangentAt reads
    // it back from the key.
    const int index = curve->KeyInsert(time);
    if (index < 0) return;
    curve->KeySetValue(index, static_cast<float>(value));
    if (brk) YFCURVE_BreakTangentAt(index, curve, reference, step, breakTolerance);
}

// Cuts the span into n parts and tests the n - 1 points between them, adding a key where the curve
// drifts from its reference and then searching the neighbouring part more finely.
void YFCURVE_IncreaseFidelityRecursive(YTime start, YTime stop, YFCurve* curve, YFCurve* reference,
                                       double tolerance, int n, bool brk, YTime step, double breakTolerance,
                                       bool sibling, const YArrayTemplate<YFCurve*>* siblings,
                                       const YArrayTemplate<YFCurve*>* siblingReferences)
{
    if (!(start < stop) || !curve || !reference || n <= 1) return;
    const YTime part(YTimeSubSat(stop, start).Get() / n);
    // This limit ends the recursion. With n = 4, one second gives parts of 1/4, 1/16 and 1/64 s;
    // the next, 1/256 s, is below 1/120 s and is not searched.
    if (!(part > YTime(YTime::kTicksPerSecond / 120))) return;
    YFCurve::Hold hold(curve);
    for (int i = 0; i + 2 <= n; ++i)
    {
        // Counted from the start, not from the previous point, so keys added on the way do not
        // move the grid.
        const YTime a(start.Get() + i * part.Get());
        const YTime bTime(a.Get() + part.Get());
        // Each curve searches from its own last position: the pass walks forward in time.
        const double wanted = reference->Evaluate(bTime);
        // Written as a negation so that a difference that is not a number adds no key either.
        if (!(std::fabs(curve->Evaluate(bTime) - wanted) > tolerance)) continue;
        YFCURVE_IncreaseFidelityAddKey(bTime, wanted, curve, reference, brk, step, breakTolerance);
        // Siblings get a key at the same time with their own reference's value, without a
        // tolerance test, so the channels stay keyed together.
        if (sibling && siblings && siblingReferences)
            for (int k = 0; k < siblings->GetCount() && k < siblingReferences->GetCount(); ++k)
                if (YFCurve* other = (*siblings)[k], *otherReference = (*siblingReferences)[k];
                    other && otherReference)
                    YFCURVE_IncreaseFidelityAddKey(bTime, otherReference->Evaluate(bTime), other,
                                                   otherReference, brk, step, breakTolerance);
        YFCURVE_IncreaseFidelityRecursive(a, bTime, curve, reference, tolerance, n, brk, step, breakTolerance,
                                          sibling, siblings, siblingReferences);
        // The part after the last tested point has no later turn of the loop to search it, so it
        // is done here.
        if (i == n - 2)
            YFCURVE_IncreaseFidelityRecursive(bTime, YTime(bTime.Get() + part.Get()), curve, reference,
                                              tolerance, n, brk, step, breakTolerance, sibling, siblings,
                                              siblingReferences);
    }
}

namespace
{

void IncreaseFidelityOf(YFCurveNode* node, YFCurveNode* reference, double tolerance, int n, bool brk,
                        YTime step, double breakTolerance, bool sibling,
                        const YArrayTemplate<YFCurve*>* siblings,
                        const YArrayTemplate<YFCurve*>* siblingReferences)
{
    if (!node || !reference || node->GetCount() != reference->GetCount()) return;
    YFCurveNode::Hold hold(node);
    if (YFCurve* curve = node->FCurveGet())
    {
        YFCurve* referenceCurve = reference->FCurveGet();
        if (!referenceCurve) return;
        // The count is read again each time: keys added by a pass are visited by the next ones.
        curve->ForEachKeyInterval(
            [&](int i)
            {
                YFCURVE_IncreaseFidelityRecursive(curve->KeyGetTime(i), curve->KeyGetTime(i + 1), curve,
                                                  referenceCurve, tolerance, n, brk, step, breakTolerance,
                                                  sibling, siblings, siblingReferences);
            });
        return;
    }
    for (int i = 0; i < node->GetCount(); ++i)
    {
        // The list is built anew for each child because it leaves that child out. A pair is added
        // just when both curves exist, which keeps the two arrays matched by index.
        YArrayTemplate<YFCurve*> others, otherReferences;
        if (sibling)
            for (int k = 0; k < node->GetCount(); ++k)
            {
                YFCurveNode* child = node->Get(k);
                YFCurveNode* referenceChild = reference->Get(k);
                if (k == i || !child || !referenceChild || !child->FCurveGet() ||
                    !referenceChild->FCurveGet())
                    continue;
                others.Add(child->FCurveGet());
                otherReferences.Add(referenceChild->FCurveGet());
            }
        IncreaseFidelityOf(node->Get(i), reference->Get(i), tolerance, n, brk, step, breakTolerance, sibling,
                           sibling ? &others : nullptr, sibling ? &otherReferences : nullptr);
    }
}

} // namespace

// Siblings are gathered one level down, from a node's children. A node that holds a curve itself
// therefore gets no sibling keys, even with the flag set.
void YFCURVE_IncreaseFidelity(YFCurveNode* node, YFCurveNode* reference, double tolerance, int n, bool brk,
                              YTime step, double breakTolerance, bool sibling)
{
    IncreaseFidelityOf(node, reference, tolerance, n, brk, step, breakTolerance, sibling, nullptr, nullptr);
}

} // namespace ryxsdk_600
