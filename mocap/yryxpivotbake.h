// YRyxPivotBake: the pivots of a subtree baked into its animation for the length of a write, the
// caller's scene put back as it was when the write ends, by any road.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "fcurve/yfcurvenode.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxGeometry;

// The motion writers sample their frames from the animation with the pivots baked in
// (YRyxNode::ResetPivotSetAndConvertAnimation), which clears both pivot sets, moves mesh points and
// rewrites the curves of every take. The bake keeps what it would change: every transform curve of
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

    // Notes the subtree of root, swaps in the working curves and bakes.
    void Bake(YRyxNode* root);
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
    };

    static PivotSetValues ValuesOf(YRyxNode& node, YRyxNode::EPivotSet set);
    static void Put(YRyxNode& node, YRyxNode::EPivotSet set, const PivotSetValues& values);
    void NoteGeometry(NodeValues& values);
    void PutGeometry(const NodeValues& values);
    static void NoteLimits(NodeValues& values);
    static void PutLimits(const NodeValues& values);
    void SwapCurves(NodeValues& values);
    void PutCurves(NodeValues& values);

    // Released last to first: channels, then takes, then nodes.
    std::deque<YRyxTakeNodeContainer::Hold> m_nodeHolds;
    std::deque<YRyxTakeNode::Hold> m_takeHolds;
    std::deque<YFCurveNode::Hold> m_channelHolds;
    std::vector<NodeValues> m_nodes;
};

} // namespace ryxsdk_600
