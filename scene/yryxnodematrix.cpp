// The node's matrices: pivot-set global matrices over a whole hierarchy, the default-take and
// current-take matrices with their caches, the Ryx-style and Dorvane-style combinations and the
// local and global states.
#include <cmath>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodemath.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

using Pivot = YRyxNodeProperties::YRyxPivot;

bool Active(const Pivot& pivot)
{
    return pivot.mPivotState == YRyxNode::ePivotActive;
}

// The point transformed by the inverse of m (orthogonal rows); a row of no length contributes 0
// instead of dividing by zero.
YRyxVector4 InversePoint(const YgeAMatrix& m, const double* point)
{
    YRyxVector4 out;
    for (int i = 0; i < 3; ++i)
    {
        const double* row = m.mData + 4 * i;
        const double squared = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        double dot = 0.0;
        for (int c = 0; c < 3; ++c)
            dot += (point[c] - m.mData[12 + c]) * row[c];
        out[i] = squared > 0.0 ? dot / squared : 0.0;
    }
    return out;
}

// Row i of the rotation times scaling i, and the translation.
void Assemble(YRyxXMatrix& out, const double* rotation, const double* scaling, const YRyxVector4& translation)
{
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            out.mMatrix.mData[4 * i + c] = rotation[4 * i + c] * scaling[i];
    for (int c = 0; c < 3; ++c)
        out.mMatrix.mData[12 + c] = translation[c];
}

// The 3x3 part and the translation of the source into the identity.
void CopyAffine(YgeAMatrix& out, const double* source)
{
    out = YgeAMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.mData[4 * r + c] = source[4 * r + c];
}

// Channel values from a take's tree into the first three slots of each of t, r, s (starting values
// kept where a channel is missing). A channel holding more values than the buffer is not read: a
// file may build any tree.
constexpr int kChannelCapacity = 16;
struct ChannelValues
{
    double t[kChannelCapacity] = {0.0, 0.0, 0.0};
    double r[kChannelCapacity] = {0.0, 0.0, 0.0};
    double s[kChannelCapacity] = {1.0, 1.0, 1.0};
};

template <class Read> void ReadTransformChannels(YRyxTakeNode* take, ChannelValues& values, Read read)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    double* const slots[3] = {values.t, values.r, values.s};
    static const char* const kNames[3] = {"T", "R", "S"};
    for (int k = 0; k < 3; ++k)
    {
        YFCurveNode* channel = root->FindRecursive(kNames[k]);
        if (channel && channel->GetLayerValueCount() <= kChannelCapacity) read(k, channel, slots[k]);
    }
}

// Scaling first, then the rotation in the node's order, then the translation.
void LocalFromValues(YRyxXMatrix& local, const ChannelValues& values, int code)
{
    local.SetIdentity();
    double rotation[16];
    YRyxOrderedRotation(rotation, values.r, code);
    Assemble(local, rotation, values.s, YRyxVector4(values.t[0], values.t[1], values.t[2]));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pivot-set matrices

YRyxMatrix& YRyxNode::GetGlobalMatrix(EPivotSet set, bool force)
{
    YRyxNodeProperties* properties = Props();
    if (!properties)
    {
        static thread_local YRyxMatrix identity;
        identity = YRyxMatrix();
        return identity;
    }
    Pivot& pivot = properties->GetPivot(set);
    if (force || !pivot.mGlobalMatrixValid)
    {
        YRyxNode* root = this;
        while (YRyxNode* parent = root->GetParent())
            root = parent;
        root->ComputeGlobalMatrix(set);
    }
    return pivot.mGlobalMatrix;
}

void YRyxNode::ComputeGlobalMatrix(EPivotSet set)
{
    // This node's parent may compute the hierarchy first; below it every parent is done before
    // its children.
    YRyxNode* parent = GetParent();
    if (parent) parent->GetGlobalMatrix(set, false);
    WalkSubtree(
        [this, set, parent](YRyxNode* node)
        {
            node->ComputeOwnGlobalMatrix(set, node == this ? parent : node->GetParent());
            return true;
        });
}

void YRyxNode::ComputeOwnGlobalMatrix(EPivotSet set, YRyxNode* up)
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return;
    Pivot& pivot = properties->GetPivot(set);
    const bool active = Active(pivot);
    YRyxNodeProperties* upProperties = up ? up->Props() : nullptr;
    const Pivot* upPivot = upProperties ? &upProperties->GetPivot(set) : nullptr;

    double parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (upPivot)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                parent[4 * r + c] = upPivot->mGlobalMatrix.mData[4 * r + c];

    YRyxVector4 translation;
    GetDefaultT(translation);
    if (active) translation += pivot.mRotationPivot;
    if (upPivot && Active(*upPivot)) translation -= YRyxRotatedBack(upPivot->mRotationPivot, upPivot->mPostRotation);
    if (active) translation += pivot.mRotationOffset;

    // Scaling, post-rotation, rotation, pre-rotation, translation, in the order they act.
    YRyxVector4 scaling(1.0, 1.0, 1.0);
    GetDefaultS(scaling);
    YRyxVector4 angles;
    GetDefaultR(angles);
    double a[16] = {scaling[0], 0, 0, 0, 0, scaling[1], 0, 0, 0, 0, scaling[2], 0, 0, 0, 0, 1};
    double rotation[16];
    if (active)
    {
        YRyxEulerXYZ(rotation, pivot.mPostRotation);
        YmAA(a, rotation, a);
    }
    // the rotation turns in the set's order, as the host and every file of orders turn it
    ERotationOrder order = ERotationOrder(pivot.mRotationOrder);
    YRyxOrderedRotation(rotation, angles.mData,
                        pivot.mRotationSpaceForLimitOnly ? 0 : YRyxRotationOrderCode(order));
    YmAA(a, rotation, a);
    if (active)
    {
        YRyxEulerXYZ(rotation, pivot.mPreRotation);
        YmAA(a, rotation, a);
    }
    for (int c = 0; c < 3; ++c)
        a[12 + c] = translation[c];

    YRyxMatrix& global = pivot.mGlobalMatrix;
    global = YRyxMatrix();
    YmAA(global.mData, parent, a);
    pivot.mGlobalMatrixValid = true;
}

YRyxVector4 YRyxNode::GetGlobalT(EPivotSet set, bool force)
{
    const YRyxMatrix& m = GetGlobalMatrix(set, force);
    return YRyxVector4(m.mData[12], m.mData[13], m.mData[14], 0.0);
}

namespace
{
// The Euler XYZ angles of the rotation and the signed row lengths of a set matrix.
void SplitGlobal(const YRyxMatrix& global, double* angles, double* lengths)
{
    YgeAMatrix m;
    CopyAffine(m, global.mData);
    YgeRMatrix rotation;
    YRyxSplitRotation(rotation, lengths, m);
    YmRtoVXYZ(angles, rotation.mData);
}
} // namespace

YRyxVector4 YRyxNode::GetGlobalR(EPivotSet set, bool force)
{
    double angles[3];
    double lengths[3];
    SplitGlobal(GetGlobalMatrix(set, force), angles, lengths);
    return YRyxVector4(angles[0], angles[1], angles[2], 0.0);
}

YRyxVector4 YRyxNode::GetGlobalS(EPivotSet set, bool force)
{
    double angles[3];
    double lengths[3];
    SplitGlobal(GetGlobalMatrix(set, force), angles, lengths);
    return YRyxVector4(lengths[0], lengths[1], lengths[2], 0.0);
}

// ---------------------------------------------------------------------------------------------
// Take matrices

YRyxNode::YRyxNodeMatrices& YRyxNode::Matrices() const
{
    // New caches and states read as reset ones.
    if (!m_matrices) m_matrices = std::make_unique<YRyxNodeMatrices>();
    return *m_matrices;
}

bool YRyxNode::SetCurrentTakeNode(int index)
{
    if (m_matrices)
    {
        m_matrices->mCurrentTake.Reset();
        m_matrices->mDefaultTake.Reset();
    }
    return YRyxTakeNodeContainer::SetCurrentTakeNode(index);
}

bool YRyxNode::SetCurrentTakeNode(const char* name)
{
    if (m_matrices)
    {
        m_matrices->mCurrentTake.Reset();
        m_matrices->mDefaultTake.Reset();
    }
    return YRyxTakeNodeContainer::SetCurrentTakeNode(name);
}

YRyxXMatrix& YRyxNode::GetLocalFromDefaultTake()
{
    YRyxTRSCache& cache = Matrices().mDefaultTake;
    if (cache.mLocalValid) return cache.mLocalMatrix;
    ChannelValues values;
    ReadTransformChannels(GetDefaultTakeNode(), values,
                          [](int, YFCurveNode* channel, double* out) { channel->GetValue(out); });
    LocalFromValues(cache.mLocalMatrix, values, YRyxRotationOrderCode(YRyxTurningOrder(*this)));
    cache.mLocalValid = true;
    return cache.mLocalMatrix;
}

YRyxXMatrix& YRyxNode::GetLocalFromCurrentTake(YTime time)
{
    YRyxTRSCache& cache = Matrices().mCurrentTake;
    if (cache.mLocalValid && cache.mLocalTime == time) return cache.mLocalMatrix;
    ChannelValues values;
    int* const hints[3] = {&cache.mTHint, &cache.mRHint, &cache.mSHint};
    ReadTransformChannels(GetCurrentTakeNode(), values, [&](int k, YFCurveNode* channel, double* out)
                          { channel->CandidateEvaluate(out, time, hints[k]); });
    LocalFromValues(cache.mLocalMatrix, values, YRyxRotationOrderCode(YRyxTurningOrder(*this)));
    cache.mLocalValid = true;
    cache.mLocalTime = time;
    return cache.mLocalMatrix;
}

YRyxXMatrix& YRyxNode::GetGlobalFromDefaultTake()
{
    if (Matrices().mDefaultTake.mGlobalValid) return Matrices().mDefaultTake.mGlobalMatrix;
    // The ancestors still to compute, nearest first; then each from its parent, top down.
    std::vector<YRyxNode*> chain{this};
    for (YRyxNode* up = GetParent(); up && !up->Matrices().mDefaultTake.mGlobalValid; up = up->GetParent())
        chain.push_back(up);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
    {
        YRyxTRSCache& cache = (*node)->Matrices().mDefaultTake;
        const YRyxXMatrix& local = (*node)->GetLocalFromDefaultTake();
        if (YRyxNode* parent = (*node)->GetParent())
            ComputeGlobalMatrixRyxStyle(cache.mGlobalMatrix, parent->Matrices().mDefaultTake.mGlobalMatrix, local);
        else
            CopyAffine(cache.mGlobalMatrix.mMatrix, local.mMatrix.mData);
        cache.mGlobalValid = true;
    }
    return Matrices().mDefaultTake.mGlobalMatrix;
}

YRyxXMatrix& YRyxNode::GetGlobalFromCurrentTake(YTime time)
{
    auto cached = [time](const YRyxNode* node)
    { return node->Matrices().mCurrentTake.mGlobalValid && node->Matrices().mCurrentTake.mGlobalTime == time; };
    if (cached(this)) return Matrices().mCurrentTake.mGlobalMatrix;
    std::vector<YRyxNode*> chain{this};
    for (YRyxNode* up = GetParent(); up && !cached(up); up = up->GetParent())
        chain.push_back(up);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
    {
        YRyxTRSCache& cache = (*node)->Matrices().mCurrentTake;
        const YRyxXMatrix& local = (*node)->GetLocalFromCurrentTake(time);
        if (YRyxNode* parent = (*node)->GetParent())
            ComputeGlobalMatrixRyxStyle(cache.mGlobalMatrix, parent->Matrices().mCurrentTake.mGlobalMatrix, local);
        else
            CopyAffine(cache.mGlobalMatrix.mMatrix, local.mMatrix.mData);
        cache.mGlobalValid = true;
        cache.mGlobalTime = time;
    }
    return Matrices().mCurrentTake.mGlobalMatrix;
}

// ---------------------------------------------------------------------------------------------
// Combinations

void YRyxNode::ComputeGlobalMatrixRyxStyle(YRyxXMatrix& global, const YRyxXMatrix& parentGlobal,
                                           const YRyxXMatrix& local)
{
    YmAA(global.mMatrix.mData, parentGlobal.mMatrix.mData, local.mMatrix.mData);
}

void YRyxNode::ComputeLocalMatrixRyxStyle(YRyxXMatrix& local, const YRyxXMatrix& parentGlobal,
                                          const YRyxXMatrix& global)
{
    YmAiA(local.mMatrix.mData, parentGlobal.mMatrix.mData, global.mMatrix.mData);
}

namespace
{
// The rotations of the parent and of the other matrix, rebuilt from their angles, composed (the
// other's first, then the parent's or its inverse), each row scaled by the product or the ratio
// of the signed row lengths; then the translation. A parent axis of no length gives a ratio of 0
// rather than an infinite one.
void CombineApart(YRyxXMatrix& out, const YgeAMatrix& parent, const YgeAMatrix& other, bool undoParent,
                  const YRyxVector4& translation)
{
    double parentLengths[3];
    double otherLengths[3];
    const YgeRMatrix parentRotation = YRyxPureRotation(parentLengths, parent);
    const YgeRMatrix otherRotation = YRyxPureRotation(otherLengths, other);
    double rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double scaling[3];
    if (undoParent)
    {
        YmRiR(rotation, parentRotation.mData, otherRotation.mData);
        for (int i = 0; i < 3; ++i)
            scaling[i] = parentLengths[i] != 0.0 ? otherLengths[i] / parentLengths[i] : 0.0;
    }
    else
    {
        YmRR(rotation, parentRotation.mData, otherRotation.mData);
        for (int i = 0; i < 3; ++i)
            scaling[i] = parentLengths[i] * otherLengths[i];
    }
    Assemble(out, rotation, scaling, translation);
}
} // namespace

void YRyxNode::ComputeGlobalMatrixDorvaneStyle(YRyxXMatrix& global, const YRyxXMatrix& parentGlobal,
                                               const YRyxXMatrix& local)
{
    const double* t = local.mMatrix.mData + 12;
    CombineApart(global, parentGlobal.mMatrix, local.mMatrix, false,
                 parentGlobal.MultT(YRyxVector4(t[0], t[1], t[2], 1.0)));
}

void YRyxNode::ComputeLocalMatrixDorvaneStyle(YRyxXMatrix& local, const YRyxXMatrix& parentGlobal,
                                              const YRyxXMatrix& global)
{
    CombineApart(local, parentGlobal.mMatrix, global.mMatrix, true,
                 InversePoint(parentGlobal.mMatrix, global.mMatrix.mData + 12));
}

// ---------------------------------------------------------------------------------------------
// States

void YRyxNode::SetLocalStateId(unsigned id, bool recursive)
{
    WalkSubtree(
        [id, recursive](YRyxNode* node)
        {
            node->Matrices().mLocal.mId = id;
            return recursive;
        });
}

void YRyxNode::SetGlobalStateId(unsigned id, bool recursive)
{
    WalkSubtree(
        [id, recursive](YRyxNode* node)
        {
            node->Matrices().mGlobal.mId = id;
            return recursive;
        });
}

void YRyxNode::SetLocalStateFromDefaultTake(bool recursive)
{
    WalkSubtree(
        [recursive](YRyxNode* node)
        {
            node->Matrices().mLocal.mMatrix = node->GetLocalFromDefaultTake();
            return recursive;
        });
}

void YRyxNode::SetLocalStateFromCurrentTake(YTime time, bool recursive)
{
    WalkSubtree(
        [time, recursive](YRyxNode* node)
        {
            const bool onDefault = node->GetCurrentTakeNodeIndex() == 0;
            node->Matrices().mLocal.mMatrix =
                onDefault ? node->GetLocalFromDefaultTake() : node->GetLocalFromCurrentTake(time);
            return recursive;
        });
}

void YRyxNode::SetDefaultTakeFromLocalState(bool recursive)
{
    // The setters notify: the walk holds what it works on.
    WalkSubtree(
        [recursive](YRyxNode* node)
        {
            const YRyxXMatrix local = node->Matrices().mLocal.mMatrix;
            node->SetDefaultT(local.GetT());
            node->SetDefaultR(local.GetR());
            node->SetDefaultS(local.GetS());
            return recursive;
        });
}

void YRyxNode::SetCurrentTakeFromLocalState(YTime time, bool recursive)
{
    WalkSubtree(
        [time, recursive](YRyxNode* node)
        {
            node->SetCurrentTakeFromLocalStateHere(time);
            return recursive;
        });
}

void YRyxNode::SetCurrentTakeFromLocalStateHere(YTime time)
{
    const YRyxXMatrix local = Matrices().mLocal.mMatrix;
    const YRyxVector4 parts[3] = {local.GetT(), local.GetR(), local.GetS()};
    // Translation X, Y, Z, rotation X, Y, Z, scaling X, Y, Z.
    static const char* const kChannels[3] = {"T", "R", "S"};
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 9; ++i)
    {
        // Taken again each time: the curves' callbacks may change the takes.
        YRyxTakeNode* take = GetCurrentTakeNode();
        YFCurve* curve = take ? take->GetYFCurve("Transform", kChannels[i / 3], kAxes[i % 3]) : nullptr;
        if (!curve || IsDestroyPending()) continue;
        const float value = static_cast<float>(parts[i / 3][i % 3]);
        if (take == GetDefaultTakeNode())
        {
            curve->SetValue(value);
        }
        else
        {
            const int key = curve->KeyInsert(time);
            if (key >= 0) curve->KeySetValue(key, value);
        }
    }
}

void YRyxNode::ComputeOwnGlobalState()
{
    if (YRyxNode* parent = GetParent())
        ComputeGlobalMatrixRyxStyle(Matrices().mGlobal.mMatrix, parent->Matrices().mGlobal.mMatrix,
                                    Matrices().mLocal.mMatrix);
    else
        Matrices().mGlobal.mMatrix = Matrices().mLocal.mMatrix;
}

void YRyxNode::ComputeGlobalState(unsigned id, bool recursive)
{
    if (Matrices().mGlobal.mId == id) return;
    // The ancestors not at the id yet, top down: each parent is computed before its child.
    std::vector<YRyxNode*> chain;
    for (YRyxNode* up = GetParent(); up && up->Matrices().mGlobal.mId != id; up = up->GetParent())
        chain.push_back(up);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
    {
        (*node)->Matrices().mGlobal.mId = id;
        (*node)->ComputeOwnGlobalState();
    }
    WalkSubtree(
        [this, id, recursive](YRyxNode* node)
        {
            // A node already at the id is left, with its subtree.
            if (node != this && node->Matrices().mGlobal.mId == id) return false;
            node->Matrices().mGlobal.mId = id;
            node->ComputeOwnGlobalState();
            return recursive;
        });
}

void YRyxNode::ComputeLocalState(unsigned id, bool recursive)
{
    WalkSubtree(
        [id, recursive](YRyxNode* node)
        {
            if (node->Matrices().mLocal.mId == id) return false;
            node->Matrices().mLocal.mId = id;
            if (YRyxNode* parent = node->GetParent())
                ComputeLocalMatrixRyxStyle(node->Matrices().mLocal.mMatrix, parent->Matrices().mGlobal.mMatrix,
                                           node->Matrices().mGlobal.mMatrix);
            else
                node->Matrices().mLocal.mMatrix = node->Matrices().mGlobal.mMatrix;
            return recursive;
        });
}

} // namespace ryxsdk_600
