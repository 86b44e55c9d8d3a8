// YRyxPivotBake: the pivots of a subtree baked into its animation for the length of a write (of a
// motion file, or of a 3DS file), and for a skeleton's file its scaling folded into the offsets; the
// caller's scene put back as it was when the write ends, by any road.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "fcurve/yfcurvenode.h"
#include "foundation/ytime.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxGeometry;

// The motion writers sample their frames from the animation with the pivots baked in
// (YRyxNode::ResetPivotSetAndConvertAnimation), which clears both pivot sets, moves mesh points and
// rewrites the curves of every take. Its conversion samples at 30 frames per second and leaves the
// rotation orders out, so the takes a writer reads (the default take, and the current take at the
// frames written) are keyed again from what each node evaluates to: its pivots, offsets, pre- and
// post-rotation and rotation order, as the values of plain Euler XYZ curves that the writers read
// exactly at their frames. The bake keeps what it would change: every transform curve of
// the subtree's takes is swapped for a working copy first, so the caller's curves are never
// touched, and the pivot sets and mesh points are noted, and the limits, which the writers' automatic
// limit update rewrites from the baked pose. Restore (or the destructor) puts the
// caller's curves back in their channels and the noted values back on the nodes still alive; a
// node, take or channel that a call-out destroyed meanwhile is left gone.
class YRyxPivotBake
{
public:
    // Nothing happens until Bake.
    YRyxPivotBake() = default;
    ~YRyxPivotBake() { Restore(); }
    YRyxPivotBake(const YRyxPivotBake&) = delete;
    YRyxPivotBake& operator=(const YRyxPivotBake&) = delete;

    // Notes the subtree of root, swaps in the working curves and bakes; the current takes are keyed
    // at the frames start + i x period, i < frames (none: the default take alone).
    void Bake(YRyxNode* root, YTime start = YTime(), YTime period = YTime(), int frames = 0);
    // For a file that holds no scaling (a skeleton's offsets and turns), after Bake: every node at or
    // below one that scales (or mirrors), at rest and at each frame, is keyed again from where it stands
    // in the world below the baked root: its offset from its parent and its turn in the parent's frame
    // without the scaling (a mirroring left as the turn that keeps the others), scaling 1; the joints
    // then come back in place, unscaled. The nodes so keyed, parents first.
    std::vector<YRyxNode*> FoldScaling(YTime start, YTime period, int frames);
    // Puts the scene back; nothing after the first call.
    void Restore();

private:
    struct PivotSetValues
    {
        YRyxNode::EPivotState state = YRyxNode::ePivotReference;
        ERotationOrder order = eEulerXYZ;
        bool limitOnly = false;
        YRyxVector4 rotationOffset, rotationPivot, rotationPivotUpdate, pre, post, scalingOffset, scalingPivot,
            scalingPivotUpdate, geometricT, geometricR, geometricS;
    };
    // A channel whose curve the bake works on: the caller's curve, out of the channel until
    // Restore.
    struct Channel
    {
        YFCurveNode* node;
        YFCurve* callers;
    };
    struct NodeValues
    {
        YRyxNode* node = nullptr;
        PivotSetValues sets[2];
        YRyxGeometry* geometry = nullptr;
        YRyxXMatrix pivot;
        std::vector<YRyxVector4> points;
        std::vector<YRyxVector4> normals;
        bool hasNormals = false;
        // Translation, rotation, scaling.
        YRyxLimits limits[3];
        bool limitsActive[3] = {false, false, false};
        std::vector<Channel> channels;
        bool rotationActive = false;
        // Nine values per sample: the default take's first, then the current take's per frame;
        // held while the node is keyed.
        std::vector<double> samples;
    };

    // The nine values (T, R as Euler XYZ, S) that a node of the noted pivot set shows for the
    // channel values t, r (in the set's rotation order) and s.
    static void Evaluated(const NodeValues& values, const double* channels, double* out);
    // Whether the noted pivot set changes what the node shows.
    static bool Shapes(const NodeValues& values);
    // The default take's values and the current take's at each frame, as the node shows them;
    // false when the node needs none.
    static bool Sample(NodeValues& values, YTime start, YTime period, int frames);
    static void PutSamples(NodeValues& values, YTime start, YTime period, int frames);

    static PivotSetValues ValuesOf(YRyxNode& node, YRyxNode::EPivotSet set);
    static void Put(YRyxNode& node, YRyxNode::EPivotSet set, const PivotSetValues& values);
    void NoteGeometry(NodeValues& values);
    void PutGeometry(const NodeValues& values);
    static void NoteLimits(NodeValues& values);
    static void PutLimits(const NodeValues& values);
    void SwapCurves(NodeValues& values);
    void PutCurves(NodeValues& values);

    // Released last to first: channels, then takes, then geometries, then nodes.
    std::deque<YRyxTakeNodeContainer::Hold> m_nodeHolds;
    std::deque<YRyxNodeAttribute::Hold> m_geometryHolds;
    std::deque<YRyxTakeNode::Hold> m_takeHolds;
    std::deque<YFCurveNode::Hold> m_channelHolds;
    std::vector<NodeValues> m_nodes;
};

} // namespace ryxsdk_600
