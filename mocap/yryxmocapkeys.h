// Helpers the motion formats share: the key room of a read, one cubic auto key, the rotation
// filter of the global setting on three Euler curves, the constant-key reducer of a read, the
// selected nodes a writer lists and the states it prepares for a frame.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/yryxxmatrix.h"
#include "mocap/iyryxfilemotionbase.h"
#include "scene/yryxnode.h"

#include <cmath>
#include <vector>

namespace ryxsdk_600
{

// Opens the bulk edit of each curve (null ones passed over) with room for n keys; false when memory
// for them cannot be had. The brackets are open either way; after false no key may be set.
inline bool YRyxBeginMotionKeys(YFCurve* const* curves, int count, int n)
{
    bool room = true;
    for (int c = 0; c < count; ++c)
        if (curves[c] && !curves[c]->KeyModifyBegin(n)) room = false;
    return room;
}

// Key index of a curve in a bulk edit: the value as a float, zero slopes, weights 1/3.
inline void YRyxSetMotionKey(YFCurve* curve, int index, YTime time, double value,
                             unsigned interpolation = YFCURVE_INTERPOLATION_CUBIC)
{
    if (!curve) return;
    curve->KeySet(index, time, YRyxToKeyValue(value), interpolation, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
                  1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
}

// 2 unroll, 1 gimbal killer, 0 nothing. False when the filter ran out of memory (the curves keep
// their shapes): the read fails for memory.
[[nodiscard]] inline bool YRyxApplyRotationFilter(YFCurve** curves)
{
    switch (YFCURVE_GetRotationFilterToApply())
    {
    case 1:
    {
        YFCurveFilterGimbleKiller killer;
        killer.Apply(curves, 3);
        return !killer.IsOutOfMemory();
    }
    case 2:
    {
        YFCurveFilterUnroll unroll;
        unroll.Apply(curves, 3);
        return !unroll.IsOutOfMemory();
    }
    default: return true;
    }
}

// The constant-key reducer, when the global setting asks for it, over curves a read keyed. A curve
// of a single key keeps it: alone, the key always lies in its own band and would go, and a file of
// one frame would come back without any. False when the reducer had no memory for its plan (the
// curves keep their keys): the read fails for memory.
[[nodiscard]] inline bool YRyxReduceMotionKeys(YFCurve* const* curves, int count)
{
    if (!YFCURVE_GetUseConstantKeyReducer()) return true;
    std::vector<YFCurve*> reduced(curves, curves + count);
    for (YFCurve*& curve : reduced)
        if (curve && curve->KeyGetCount() < 2) curve = nullptr;
    YFCurveFilterConstantKeyReducer reducer;
    reducer.Apply(reduced.data(), count);
    return !reducer.IsOutOfMemory();
}

// Lengths of the three rotation rows of a 4x4 matrix, all negated when its determinant is negative.
inline void YRyxSignedScale(double* scale, const double* m)
{
    const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                       m[2] * (m[4] * m[9] - m[5] * m[8]);
    for (int r = 0; r < 3; ++r)
    {
        scale[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] + m[4 * r + 2] * m[4 * r + 2]);
        if (det < 0.0) scale[r] = -scale[r];
    }
}

// The rotation rows divided by the signed scale; a zero row stays.
inline void YRyxNormalizeRotationRows(double* m)
{
    double scale[3];
    YRyxSignedScale(scale, m);
    for (int r = 0; r < 3; ++r)
        if (scale[r] != 0.0)
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] /= scale[r];
}

// The take matrices of the tree computed again: a node caches its takes' matrices when asked (binding
// a skin asks, and so does a viewer), and values set since (the user's, the bake's) would not reach
// the file.
inline void YRyxForgetTakeMatrices(YRyxNode* top)
{
    for (std::vector<YRyxNode*> stack{top}; !stack.empty();)
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        node->SetCurrentTakeNode(node->GetCurrentTakeNodeIndex());
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
    }
}

// Puts the node's rotation space (pre- and post-rotation, rotation order) back when it goes. A
// limits update keeps its values there, which turns the node too unless that space serves the
// limits only: a writer reads the limits within its life and writes the frames as the node turns.
class YRyxKeptRotationSpace
{
public:
    explicit YRyxKeptRotationSpace(YRyxNode* node)
        : m_node(node), m_pre(node->GetPreRotation(YRyxNode::eSourceSet)),
          m_post(node->GetPostRotation(YRyxNode::eSourceSet))
    {
        node->GetRotationOrder(YRyxNode::eSourceSet, m_order);
    }
    ~YRyxKeptRotationSpace()
    {
        m_node->SetPreRotation(YRyxNode::eSourceSet, m_pre);
        m_node->SetPostRotation(YRyxNode::eSourceSet, m_post);
        m_node->SetRotationOrder(YRyxNode::eSourceSet, m_order);
    }
    YRyxKeptRotationSpace(const YRyxKeptRotationSpace&) = delete;
    YRyxKeptRotationSpace& operator=(const YRyxKeptRotationSpace&) = delete;

private:
    YRyxNode* m_node;
    YRyxVector4 m_pre, m_post;
    ERotationOrder m_order = eEulerXYZ;
};

// The root's tree takes its local states from the current take at the time and the root becomes
// the identity, so that global states are relative to it.
inline void YRyxPrepareFrameStates(YRyxNode* root, YTime time)
{
    root->SetLocalStateFromCurrentTake(time, true);
    root->SetGlobalState(YRyxXMatrix());
    root->SetGlobalStateId(0, true);
    root->SetGlobalStateId(1, false);
}

} // namespace ryxsdk_600
