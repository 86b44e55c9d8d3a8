// The pivot bake of a motion write and the scene put back after it.
#include "mocap/yryxpivotbake.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "foundation/ymathutils.h"
#include "geometry/yryxgeometry.h"
#include "mocap/yryxmocapkeys.h"

namespace ryxsdk_600
{

namespace
{

using Converter = YFCurveFilterMatrixConverter;

bool NonZero(const YRyxVector4& v)
{
    return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0;
}

YgeAMatrix TranslationMatrix(const YRyxVector4& v)
{
    YgeAMatrix m;
    for (int c = 0; c < 3; ++c)
        m.mData[12 + c] = v[c];
    return m;
}

YgeAMatrix EulerMatrix(const YRyxVector4& angles, bool inverse)
{
    YgeRMatrix r;
    YPTRotationOrder{0}.V2M(r, YgeRVector{angles[0], angles[1], angles[2], 0.0});
    YgeAMatrix m;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m.mData[4 * row + c] = inverse ? r.mData[4 * c + row] : r.mData[4 * row + c];
    return m;
}

// The order's code of the rotation-order table; the spheric order has its own.
int OrderCode(ERotationOrder order)
{
    return order == eSphericXYZ ? 12 : int(order) >= 0 && int(order) < 6 ? 2 * int(order) : 0;
}

// The three channels "T", "R" and "S" of a take.
struct TakeChannels
{
    YFCurveNode* channels[3] = {nullptr, nullptr, nullptr};
    explicit TakeChannels(YRyxTakeNode* take)
    {
        YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
        if (!root) return;
        static const char* const kNames[3] = {"T", "R", "S"};
        for (int k = 0; k < 3; ++k)
        {
            YFCurveNode* channel = root->FindRecursive(kNames[k]);
            // A channel of more values than a transform's (a file may build any tree) is not read.
            if (channel && channel->GetLayerValueCount() <= 16) channels[k] = channel;
        }
    }
    // The nine values at the time, or the channels' own values without one; missing channels
    // give 0 for T and R, 1 for S.
    void Read(double* nine, const YTime* time, int* hints) const
    {
        for (int k = 0; k < 3; ++k)
        {
            double values[16] = {k == 2 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
            if (channels[k])
            {
                if (time)
                    channels[k]->CandidateEvaluate(values, *time, hints + k);
                else
                    channels[k]->GetValue(values);
            }
            for (int c = 0; c < 3; ++c)
                nine[3 * k + c] = values[c];
        }
    }
};

} // namespace

bool YRyxPivotBake::Shapes(const NodeValues& values)
{
    const PivotSetValues& v = values.sets[0];
    if (!v.limitOnly && v.order != eEulerXYZ) return true;
    if (v.state != YRyxNode::ePivotActive) return false;
    if (NonZero(v.rotationPivot) || NonZero(v.rotationOffset) || NonZero(v.scalingPivot) ||
        NonZero(v.scalingOffset))
        return true;
    return !v.limitOnly && values.rotationActive && (NonZero(v.pre) || NonZero(v.post));
}

// The transform model of the pivot conversion (YRyxNode::ConvertPivotAnimationRecursive), which
// stands behind what every writer of the scene writes, with the rotation in the set's order:
// translation and rotation offset, rotation pivot, pre-rotation, rotation, post-rotation undone,
// the pivot undone, and the scaling about its pivot, the scaling offset carried through the
// rotation.
void YRyxPivotBake::Evaluated(const NodeValues& values, const double* channels, double* out)
{
    const PivotSetValues& v = values.sets[0];
    const bool active = v.state == YRyxNode::ePivotActive;
    const bool rotationSpace = active && !v.limitOnly && values.rotationActive;
    Converter::Cell block;
    const auto use = [&block](Converter::EMatrixID id, const YgeAMatrix& matrix)
    {
        block.mMatrix[id] = matrix;
        block.mIsIdentity[id] = 0;
        block.mAllIdentity = 0;
    };
    double t[3] = {channels[0], channels[1], channels[2]};
    if (active)
    {
        for (int c = 0; c < 3; ++c)
            t[c] += v.rotationOffset[c];
        if (NonZero(v.rotationPivot)) use(Converter::eRotationPivot, TranslationMatrix(v.rotationPivot));
        if (NonZero(v.scalingPivot)) use(Converter::eScalingPivot, TranslationMatrix(v.scalingPivot));
        if (NonZero(v.scalingOffset)) use(Converter::eRotatedOffset, TranslationMatrix(v.scalingOffset));
    }
    if (rotationSpace && NonZero(v.pre)) use(Converter::eRotationOuter, EulerMatrix(v.pre, false));
    if (rotationSpace && NonZero(v.post)) use(Converter::eRotationInner, EulerMatrix(v.post, true));
    // The rotation in its order, as the Euler XYZ angles of the same rotation.
    double r[3] = {channels[3], channels[4], channels[5]};
    const int code = v.limitOnly ? 0 : OrderCode(v.order);
    if (code != 0)
    {
        YgeRMatrix rotation;
        YPTRotationOrder{code}.V2M(rotation, YgeRVector{r[0], r[1], r[2], 0.0});
        YmRtoVXYZ(r, rotation.mData);
    }
    Converter converter;
    YgeAMatrix total;
    converter.ComputeTotalMatrix(total, block, t, r, channels + 6);
    Converter::ExtractTransforms(out, out + 3, out + 6, total, Converter::Cell());
}

bool YRyxPivotBake::Sample(NodeValues& values, YTime start, YTime period, int frames)
{
    YRyxNode* node = values.node;
    if (node->IsDestroyPending() || !Shapes(values)) return false;
    YRyxTakeNode* current = node->GetCurrentTakeNode();
    YRyxTakeNode* defaults = node->GetDefaultTakeNode();
    if (current == defaults) frames = 0;
    values.samples.assign(size_t(9) * (size_t(frames) + 1), 0.0);
    double nine[9];
    TakeChannels(defaults).Read(nine, nullptr, nullptr);
    Evaluated(values, nine, values.samples.data());
    const TakeChannels take(current);
    int hints[3] = {-1, -1, -1};
    for (int i = 0; i < frames; ++i)
    {
        const YTime time = start + period * i;
        take.Read(nine, &time, hints);
        Evaluated(values, nine, values.samples.data() + 9 * (size_t(i) + 1));
    }
    return true;
}

// The default take's values, and a key at each frame of the current take, on the working curves:
// the writers read them at those frames and nowhere else.
void YRyxPivotBake::PutSamples(NodeValues& values, YTime start, YTime period, int frames)
{
    YRyxNode* node = values.node;
    const int count = int(values.samples.size() / 9) - 1;
    if (count < 0) return;
    const auto curves = [](YRyxTakeNode* take, YFCurve** out)
    {
        YFCurve* found[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                             take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                             take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
        std::copy(std::begin(found), std::end(found), out);
    };
    YFCurve* nine[9] = {};
    if (YRyxTakeNode* defaults = node->IsDestroyPending() ? nullptr : node->GetDefaultTakeNode())
    {
        curves(defaults, nine);
        for (int c = 0; c < 9; ++c)
            if (nine[c]) nine[c]->SetValue(values.samples[size_t(c)]);
    }
    YRyxTakeNode* current = node->IsDestroyPending() ? nullptr : node->GetCurrentTakeNode();
    if (!current || count == 0 || count != frames) return;
    curves(current, nine);
    for (int c = 0; c < 9; ++c)
    {
        YFCurve* curve = nine[c];
        // Each edit may call out: the node is asked again before the next curve.
        if (!curve || node->IsDestroyPending()) continue;
        curve->KeyClear();
        curve->SetValue(values.samples[9 + size_t(c)]);
        if (!curve->KeyModifyBegin(count))
        {
            curve->KeyModifyEnd(0);
            continue;
        }
        for (int i = 0; i < count; ++i)
            YRyxSetMotionKey(curve, i, start + period * i, values.samples[9 * (size_t(i) + 1) + size_t(c)]);
        curve->KeyModifyEnd(count);
    }
}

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
    // Room first: a curve swapped is always noted, whatever runs out of memory after it.
    values.channels.reserve(values.channels.size() + channels.size());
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

void YRyxPivotBake::Bake(YRyxNode* root, YTime start, YTime period, int frames)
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
        values.rotationActive = node->GetRotationActive();
        NoteGeometry(values);
        NoteLimits(values);
        m_nodes.push_back(std::move(values));
    }
    for (NodeValues& values : m_nodes)
        SwapCurves(values);
    // A node that shows more than its channels is keyed as it shows, then its pivot set is made
    // plain, so that the conversion below leaves it as keyed; one node's samples at a time.
    for (NodeValues& values : m_nodes)
    {
        if (!Sample(values, start, period, std::max(frames, 0))) continue;
        PutSamples(values, start, period, std::max(frames, 0));
        values.samples.clear();
        values.samples.shrink_to_fit();
        if (values.node->IsDestroyPending()) continue;
        PivotSetValues plain = values.sets[0];
        plain.order = eEulerXYZ;
        plain.rotationOffset = plain.rotationPivot = plain.pre = plain.post = plain.scalingOffset =
            plain.scalingPivot = YRyxVector4(0.0, 0.0, 0.0, 0.0);
        Put(*values.node, YRyxNode::eSourceSet, plain);
    }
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
