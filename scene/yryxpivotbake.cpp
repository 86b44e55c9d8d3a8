// The pivot bake of a write (motion files, 3DS), the scaling folded into a skeleton's offsets, and the
// scene put back after it.
#include "scene/yryxpivotbake.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "foundation/ymathutils.h"
#include "geometry/yryxgeometry.h"
#include "scene/yryxnodeplacement.h"

namespace ryxsdk_600
{

namespace
{

using Converter = YFCurveFilterMatrixConverter;

bool NonZeroVector(const YRyxVector4& v)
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

// Key index of a curve in a bulk edit, as a motion read keys its frames: the value as a float (an
// infinity of its sign beyond that range), zero slopes, weights 1/3.
void SetBakedKey(YFCurve* curve, int index, YTime time, double value)
{
    const double most = double(std::numeric_limits<float>::max());
    const float key = value > most    ? std::numeric_limits<float>::infinity()
                      : value < -most ? -std::numeric_limits<float>::infinity()
                                      : float(value);
    curve->KeySet(index, time, key, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0, 1.0f / 3.0f,
                  1.0f / 3.0f, 0.0f, 0.0f);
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

// The turn a frame keeps without its scaling and shear: its X row's direction, then the Y row's part
// across it, and Z across both (a proper rotation: a mirroring becomes the turn that keeps X and Y).
YgeRMatrix UnscaledFrame(const double* m)
{
    YgeRMatrix out;
    double x[3] = {m[0], m[1], m[2]}, y[3] = {m[4], m[5], m[6]};
    const auto unit = [](double* v)
    {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        for (int c = 0; c < 3; ++c)
            v[c] /= length;
        return true;
    };
    if (!unit(x)) return out;
    const double along = y[0] * x[0] + y[1] * x[1] + y[2] * x[2];
    for (int c = 0; c < 3; ++c)
        y[c] -= along * x[c];
    if (!unit(y)) return out;
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    for (int c = 0; c < 3; ++c)
    {
        out.mData[c] = x[c];
        out.mData[4 + c] = y[c];
        out.mData[8 + c] = z[c];
    }
    return out;
}

} // namespace

bool YRyxPivotBake::Shapes(const NodeValues& values)
{
    const PivotSetValues& v = values.sets[0];
    if (!v.limitOnly && v.order != eEulerXYZ) return true;
    if (v.state != YRyxNode::ePivotActive) return false;
    if (NonZeroVector(v.rotationPivot) || NonZeroVector(v.rotationOffset) || NonZeroVector(v.scalingPivot) ||
        NonZeroVector(v.scalingOffset))
        return true;
    return !v.limitOnly && values.rotationActive && (NonZeroVector(v.pre) || NonZeroVector(v.post));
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
        if (NonZeroVector(v.rotationPivot)) use(Converter::eRotationPivot, TranslationMatrix(v.rotationPivot));
        if (NonZeroVector(v.scalingPivot)) use(Converter::eScalingPivot, TranslationMatrix(v.scalingPivot));
        if (NonZeroVector(v.scalingOffset)) use(Converter::eRotatedOffset, TranslationMatrix(v.scalingOffset));
    }
    if (rotationSpace && NonZeroVector(v.pre)) use(Converter::eRotationOuter, EulerMatrix(v.pre, false));
    if (rotationSpace && NonZeroVector(v.post)) use(Converter::eRotationInner, EulerMatrix(v.post, true));
    // The rotation in its order, as the Euler XYZ angles of the same rotation.
    double r[3] = {channels[3], channels[4], channels[5]};
    const int code = v.limitOnly ? 0 : YRyxRotationOrderCode(v.order);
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
    // Each edit may call out and destroy the curves still to come: all nine are held, and a curve
    // destroyed meanwhile is passed over.
    YFCurve* nine[9] = {};
    if (YRyxTakeNode* defaults = node->IsDestroyPending() ? nullptr : node->GetDefaultTakeNode())
    {
        curves(defaults, nine);
        const std::deque<YFCurve::Hold> held(std::begin(nine), std::end(nine));
        for (int c = 0; c < 9; ++c)
            if (nine[c] && !nine[c]->IsDestroyPending() && !node->IsDestroyPending())
                nine[c]->SetValue(values.samples[size_t(c)]);
    }
    YRyxTakeNode* current = node->IsDestroyPending() ? nullptr : node->GetCurrentTakeNode();
    if (!current || count == 0 || count != frames) return;
    curves(current, nine);
    const std::deque<YFCurve::Hold> held(std::begin(nine), std::end(nine));
    for (int c = 0; c < 9; ++c)
    {
        YFCurve* curve = nine[c];
        // The node is asked again before the next curve.
        if (!curve || curve->IsDestroyPending() || node->IsDestroyPending()) continue;
        curve->KeyClear();
        curve->SetValue(values.samples[9 + size_t(c)]);
        if (!curve->KeyModifyBegin(count))
        {
            curve->KeyModifyEnd(0);
            continue;
        }
        for (int i = 0; i < count; ++i)
            SetBakedKey(curve, i, start + period * i, values.samples[9 * (size_t(i) + 1) + size_t(c)]);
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
    // Held until Restore: a geometry made by a call-out meanwhile cannot take its address.
    m_geometryHolds.emplace_back(geometry);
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

std::vector<YRyxNode*> YRyxPivotBake::FoldScaling(YTime start, YTime period, int frames)
{
    const size_t count = m_nodes.size();
    if (count == 0 || frames < 0) return {};
    std::unordered_map<const YRyxNode*, size_t> at;
    for (size_t i = 0; i < count; ++i)
        at[m_nodes[i].node] = i;
    // the parent within the baked subtree, nodes parents first
    std::vector<long> parent(count, -1);
    for (size_t i = 0; i < count; ++i)
        if (const auto found = at.find(m_nodes[i].node->GetParent()); i > 0 && found != at.end())
            parent[i] = long(found->second);
    const size_t samples = size_t(frames) + 1;
    std::vector<std::vector<double>> nine(count, std::vector<double>(9 * samples, 0.0));
    std::vector<char> folded(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        YRyxNode* node = m_nodes[i].node;
        if (node->IsDestroyPending()) continue;
        TakeChannels(node->GetDefaultTakeNode()).Read(nine[i].data(), nullptr, nullptr);
        const bool keyed = node->GetCurrentTakeNode() != node->GetDefaultTakeNode();
        const TakeChannels take(node->GetCurrentTakeNode());
        int hints[3] = {-1, -1, -1};
        for (int f = 0; f < frames; ++f)
        {
            double* values = nine[i].data() + 9 * (size_t(f) + 1);
            if (keyed)
            {
                const YTime time = start + period * f;
                take.Read(values, &time, hints);
            }
            else
                std::copy(nine[i].begin(), nine[i].begin() + 9, values);
        }
        for (size_t k = 0; k < samples && !folded[i]; ++k)
            for (int c = 6; c < 9; ++c)
                folded[i] = folded[i] || nine[i][9 * k + size_t(c)] != 1.0;
        folded[i] = folded[i] || (parent[i] >= 0 && folded[size_t(parent[i])]);
    }
    if (std::none_of(folded.begin(), folded.end(), [](char f) { return f != 0; })) return {};
    // Each sample: the world below the root, then each folded node's offset and turn in its parent's
    // unscaled frame.
    std::vector<YRyxXMatrix> world(count);
    std::vector<YgeRMatrix> frame(count);
    std::vector<std::vector<double>> out(count);
    for (size_t i = 0; i < count; ++i)
        if (folded[i]) out[i].assign(9 * samples, 0.0);
    for (size_t k = 0; k < samples; ++k)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const double* v = nine[i].data() + 9 * k;
            const YRyxXMatrix local(YRyxVector4(v[0], v[1], v[2]), YRyxVector4(v[3], v[4], v[5]),
                                    YRyxVector4(v[6], v[7], v[8]));
            world[i] = parent[i] >= 0 ? world[size_t(parent[i])] * local : local;
            frame[i] = UnscaledFrame(world[i].mMatrix.mData);
            if (!folded[i]) continue;
            const YgeRMatrix up = parent[i] >= 0 ? frame[size_t(parent[i])] : YgeRMatrix();
            const double* origin = parent[i] >= 0 ? world[size_t(parent[i])].mMatrix.mData + 12 : nullptr;
            double* made = out[i].data() + 9 * k;
            // the offset in the parent's frame, and the turn O·Oparent^T
            double turn[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            for (int r = 0; r < 3; ++r)
            {
                const double offset = world[i].mMatrix.mData[12 + r] - (origin ? origin[r] : 0.0);
                for (int c = 0; c < 3; ++c)
                {
                    made[c] += offset * up.mData[4 * c + r];
                    for (int j = 0; j < 3; ++j)
                        turn[4 * r + c] += frame[i].mData[4 * r + j] * up.mData[4 * c + j];
                }
            }
            if (parent[i] < 0)
                for (int c = 0; c < 3; ++c)
                    made[c] = v[c];
            double angles[3];
            YmRtoVXYZ(angles, turn);
            // near the sample before: no turn of 360 degrees between two frames
            const double* previous = k > 0 ? made - 9 + 3 : v + 3;
            YVNGetContinuousRotation(made + 3, angles, previous, YmEulerAxis[0]);
            made[6] = made[7] = made[8] = 1.0;
        }
    }
    std::vector<YRyxNode*> nodes;
    for (size_t i = 0; i < count; ++i)
    {
        if (!folded[i] || m_nodes[i].node->IsDestroyPending()) continue;
        m_nodes[i].samples.swap(out[i]);
        PutSamples(m_nodes[i], start, period, frames);
        m_nodes[i].samples.clear();
        m_nodes[i].samples.shrink_to_fit();
        nodes.push_back(m_nodes[i].node);
    }
    return nodes;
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
    m_geometryHolds.clear();
    m_nodeHolds.clear();
}

} // namespace ryxsdk_600
