// The pivot bake of a motion write and the scene put back after it.
#include "mocap/yryxpivotbake.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "fcurve/yfcurve.h"
#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

YRyxPivotBake::PivotSetValues YRyxPivotBake::ValuesOf(YRyxNode& node, YRyxNode::EPivotSet set)
{
    PivotSetValues v;
    node.GetPivotState(set, v.state);
    node.GetRotationOrder(set, v.order);
    v.limitOnly = node.GetUseRotationSpaceForLimitOnly(set);
    v.rotationOffset = node.GetRotationOffset(set);
    v.rotationPivot = node.GetRotationPivot(set);
    v.rotationPivotUpdate = node.GetRotationPivotUpdateOffset(set);
    v.pre = node.GetPreRotation(set);
    v.post = node.GetPostRotation(set);
    v.scalingOffset = node.GetScalingOffset(set);
    v.scalingPivot = node.GetScalingPivot(set);
    v.scalingPivotUpdate = node.GetScalingPivotUpdateOffset(set);
    v.geometricT = node.GetGeometricTranslation(set);
    v.geometricR = node.GetGeometricRotation(set);
    v.geometricS = node.GetGeometricScaling(set);
    return v;
}

// Plain data: nothing here calls out.
void YRyxPivotBake::Put(YRyxNode& node, YRyxNode::EPivotSet set, const PivotSetValues& v)
{
    node.SetPivotState(set, v.state);
    node.SetRotationOrder(set, v.order);
    node.SetUseRotationSpaceForLimitOnly(set, v.limitOnly);
    node.SetRotationOffset(set, v.rotationOffset);
    node.SetRotationPivot(set, v.rotationPivot);
    node.SetRotationPivotUpdateOffset(set, v.rotationPivotUpdate);
    node.SetPreRotation(set, v.pre);
    node.SetPostRotation(set, v.post);
    node.SetScalingOffset(set, v.scalingOffset);
    node.SetScalingPivot(set, v.scalingPivot);
    node.SetScalingPivotUpdateOffset(set, v.scalingPivotUpdate);
    node.SetGeometricTranslation(set, v.geometricT);
    node.SetGeometricRotation(set, v.geometricR);
    node.SetGeometricScaling(set, v.geometricS);
}

// The bake applies a geometry's pivot to its points and first-layer normals and clears it.
void YRyxPivotBake::NoteGeometry(NodeValues& values)
{
    YRyxGeometry* geometry = values.node->GetGeometry();
    values.geometry = geometry;
    if (!geometry) return;
    geometry->GetPivot(values.pivot);
    const YRyxVector4* points = geometry->GetControlPoints();
    values.points.assign(points, points + geometry->GetControlPointsCount());
    if (auto* normals = geometry->GetNormalsElement())
    {
        values.hasNormals = true;
        for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
            values.normals.push_back(normals->mDirectArray[i]);
    }
}

void YRyxPivotBake::PutGeometry(const NodeValues& values)
{
    YRyxGeometry* geometry = values.node->GetGeometry();
    // A geometry that a call-out replaced is not the one noted.
    if (!geometry || geometry != values.geometry) return;
    geometry->SetPivot(values.pivot);
    if (size_t(geometry->GetControlPointsCount()) == values.points.size())
        std::copy(values.points.begin(), values.points.end(), geometry->GetControlPoints());
    auto* normals = geometry->GetNormalsElement();
    if (values.hasNormals && normals && size_t(normals->mDirectArray.GetCount()) == values.normals.size())
        for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
            normals->mDirectArray[i] = values.normals[size_t(i)];
}

// The limits as plain data; made on request as all off, which is how unmade limits read.
void YRyxPivotBake::NoteLimits(NodeValues& values)
{
    const YRyxNodeLimits* limits = values.node->GetLimits();
    if (!limits) return;
    values.limits[0] = limits->mTranslationLimits;
    values.limits[1] = limits->mRotationLimits;
    values.limits[2] = limits->mScalingLimits;
    values.limitsActive[0] = limits->GetTranslationLimitActive();
    values.limitsActive[1] = limits->GetRotationLimitActive();
    values.limitsActive[2] = limits->GetScalingLimitActive();
}

void YRyxPivotBake::PutLimits(const NodeValues& values)
{
    YRyxNodeLimits* limits = values.node->GetLimits();
    if (!limits) return;
    limits->mTranslationLimits = values.limits[0];
    limits->mRotationLimits = values.limits[1];
    limits->mScalingLimits = values.limits[2];
    limits->SetTranslationLimitActive(values.limitsActive[0]);
    // Writes "RotationActive" too: only when it changed.
    if (limits->GetRotationLimitActive() != values.limitsActive[1]) limits->SetRotationLimitActive(values.limitsActive[1]);
    limits->SetScalingLimitActive(values.limitsActive[2]);
}

// The transform channels of every take of the node (those the bake reads and rewrites: the
// translation, rotation and scaling axes) get copies of their curves; the caller's curves wait
// outside, untouched, for Restore. Each swap calls out: the takes and channels are held, and a node
// that a call-out destroys stops the swaps.
void YRyxPivotBake::SwapCurves(NodeValues& values)
{
    YRyxNode* node = values.node;
    std::vector<YFCurveNode*> channels;
    std::unordered_set<YFCurveNode*> seen;
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
    {
        YRyxTakeNode* take = node->GetTakeNode(i);
        YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
        if (!root) continue;
        m_takeHolds.emplace_back(take);
        YFCurveNode* axes[9] = {};
        root->GetTransformNodes(axes, axes + 3, axes + 6);
        std::vector<YFCurveNode*> stack{root->FindRecursive("T"),
                                        root->FindRecursive("R"), root->FindRecursive("S")};
        stack.insert(stack.end(), std::begin(axes), std::end(axes));
        while (!stack.empty())
        {
            YFCurveNode* channel = stack.back();
            stack.pop_back();
            if (!channel || !seen.insert(channel).second) continue;
            if (channel->FCurveGet()) channels.push_back(channel);
            for (int k = 0; k < channel->GetCount(); ++k)
                stack.push_back(channel->Get(k));
        }
    }
    for (YFCurveNode* channel : channels)
        m_channelHolds.emplace_back(channel);
    for (YFCurveNode* channel : channels)
    {
        if (node->IsDestroyPending()) return;
        YFCurve* callers = channel->FCurveGet();
        if (!callers) continue;
        YFCurve* copy = callers->NewCopy();
        values.channels.push_back({channel, callers});
        channel->FCurveSet(copy, false);
    }
}

// The caller's curves go back in their channels, the working ones go; a caller's curve whose
// channel or node a call-out destroyed goes with it.
void YRyxPivotBake::PutCurves(NodeValues& values)
{
    for (const Channel& channel : values.channels)
    {
        if (values.node->IsDestroyPending())
            channel.callers->Destroy();
        else
            channel.node->FCurveSet(channel.callers, true);
    }
    values.channels.clear();
}

void YRyxPivotBake::Bake(YRyxNode* root)
{
    if (!root) return;
    std::vector<YRyxNode*> nodes;
    for (std::vector<YRyxNode*> stack{root}; !stack.empty();)
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    m_nodes.reserve(nodes.size());
    for (YRyxNode* node : nodes)
    {
        m_nodeHolds.emplace_back(node);
        NodeValues values;
        values.node = node;
        values.sets[0] = ValuesOf(*node, YRyxNode::eSourceSet);
        values.sets[1] = ValuesOf(*node, YRyxNode::eDestinationSet);
        NoteGeometry(values);
        NoteLimits(values);
        m_nodes.push_back(std::move(values));
    }
    for (NodeValues& values : m_nodes)
        SwapCurves(values);
    if (!root->IsDestroyPending()) root->ResetPivotSetAndConvertAnimation();
}

void YRyxPivotBake::Restore()
{
    for (NodeValues& values : m_nodes)
    {
        PutCurves(values);
        if (values.node->IsDestroyPending()) continue;
        Put(*values.node, YRyxNode::eSourceSet, values.sets[0]);
        Put(*values.node, YRyxNode::eDestinationSet, values.sets[1]);
        PutGeometry(values);
        PutLimits(values);
    }
    m_nodes.clear();
    m_channelHolds.clear();
    m_takeHolds.clear();
    m_nodeHolds.clear();
}

} // namespace ryxsdk_600
