// The Acclaim skeleton: bone frames, dummies and end sites, conversions to and from SDK nodes,
// joint limits and DOF sampling.
#include "mocap/yryxasfscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxacclaimio.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmocapregistration.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

constexpr double kCentimetresToInches = 0.39370078740157477;

// The plain product a x b of two 3x3 blocks (row vectors: a applies first).
void Mul(double* out, const double* a, const double* b)
{
    YmRR(out, b, a);
}

void Copy(double* out, const double* in)
{
    std::memcpy(out, in, sizeof(double) * 16);
}

void Identity(double* m)
{
    Copy(m, YmIdentity);
}

// v x M on the 3x3 block; W 1.
YRyxVector4 Transform(const YRyxVector4& v, const double* m)
{
    YRyxVector4 out;
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
    out[3] = 1.0;
    return out;
}

void EulerXYZ(double* angles, const double* m)
{
    YmRtoVXYZ(angles, m);
}

// Rotation of Euler XYZ angles in degrees.
void RotationXYZ(double* m, const double* angles)
{
    Identity(m);
    YmIJKtoR(m, angles[0], angles[1], angles[2], eAsfOrderXYZ);
}

// A rotation about one axis (0 X, 1 Y, 2 Z).
void AxisRotation(double* m, int axis, double degrees)
{
    double angles[3] = {0.0, 0.0, 0.0};
    angles[axis] = degrees;
    RotationXYZ(m, angles);
}

// Every node of the tree, a node before its children, without recursion.
void PreOrder(YRyxAsfNode* root, std::vector<YRyxAsfNode*>& nodes)
{
    std::vector<YRyxAsfNode*> stack{root};
    while (!stack.empty())
    {
        YRyxAsfNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it)
            stack.push_back(*it);
    }
}

YFCurveNode* ChildNamed(YFCurveNode* node, const char* name)
{
    if (!node) return nullptr;
    const int index = node->Find(name);
    return index >= 0 ? node->Get(index) : nullptr;
}

// The "X", "Y" and "Z" nodes below a channel.
void Members(YFCurveNode* channel, YFCurveNode* members[3])
{
    static const char* const kNames[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        members[i] = ChildNamed(channel, kNames[i]);
}

void NewCurves(YFCurve* curves[3])
{
    static const float kColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i)
    {
        curves[i] = new YFCurve;
        curves[i]->SetColor(kColors[i]);
    }
}

void DestroyTriple(YFCurve* curves[3])
{
    for (int i = 0; i < 3; ++i)
    {
        if (curves[i]) curves[i]->Destroy();
        curves[i] = nullptr;
    }
}

bool HasKeys(YFCurveNode* node)
{
    return node && node->KeyGetCount() > 0;
}

// Writes the defaults into the channel's members and hands the curves over to them.
void GiveChannel(YFCurveNode* channel, const double* values, YFCurve* curves[3])
{
    YFCurveNode* members[3];
    Members(channel, members);
    for (int i = 0; i < 3; ++i)
        if (members[i]) members[i]->SetValue(&values[i]);
    if (!curves[0] || !members[0] || !members[1] || !members[2]) return;
    for (int i = 0; i < 3; ++i)
    {
        YFCurve* curve = curves[i];
        curves[i] = nullptr;
        members[i]->FCurveReplace(curve);
    }
}

void CopyName(char* out, const char* name)
{
    std::snprintf(out, YRyxAsfNode::kNameSize, "%s", name ? name : "");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// YRyxAsfNode
// ---------------------------------------------------------------------------------------------

YRyxAsfNode::YRyxAsfNode()
{
    Identity(mAxisMatrix);
    Identity(mAxisMatrixInverse);
    Identity(mParentAxisMatrix);
    Identity(mParentAxisMatrixInverse);
}

YRyxAsfNode::~YRyxAsfNode()
{
    DestroyCurves();
    // Without recursion: a skeleton being built may still be deep. The walk's stack is had when
    // memory allows; without it, the subtrees go leaf by leaf, which takes none.
    std::vector<YRyxAsfNode*> stack;
    try
    {
        stack = mChildren;
        mChildren.clear();
        while (!stack.empty())
        {
            YRyxAsfNode* node = stack.back();
            stack.insert(stack.end() - 1, node->mChildren.begin(), node->mChildren.end());
            stack.pop_back();
            node->mChildren.clear();
            delete node;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The last leaf under each subtree's top goes, until the top is a leaf itself.
        const auto destroyInPlace = [](YRyxAsfNode* top)
        {
            while (!top->mChildren.empty())
            {
                YRyxAsfNode* parent = top;
                while (!parent->mChildren.back()->mChildren.empty())
                    parent = parent->mChildren.back();
                delete parent->mChildren.back();
                parent->mChildren.pop_back();
            }
            delete top;
        };
        for (YRyxAsfNode* top : stack)
            destroyInPlace(top);
        for (YRyxAsfNode* top : mChildren)
            destroyInPlace(top);
        mChildren.clear();
    }
}

void YRyxAsfNode::DestroyCurves()
{
    DestroyTriple(mTCurves);
    DestroyTriple(mRCurves);
}

void YRyxAsfNode::SetName(const char* name)
{
    CopyName(mName, name);
}

void YRyxAsfNode::AddDof(int code)
{
    if (mDofCount < kMaxDofs) mDofs[mDofCount++] = code;
}

YRyxAsfNode* YRyxAsfNode::Find(const char* name)
{
    if (!name) return nullptr;
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    for (YRyxAsfNode* node : nodes)
        if (std::strcmp(node->mName, name) == 0) return node;
    return nullptr;
}

void YRyxAsfNode::AddChild(YRyxAsfNode* node)
{
    if (!node) return;
    node->mParent = this;
    mChildren.push_back(node);
}

void YRyxAsfNode::RemoveChild(YRyxAsfNode* node)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (*it == node)
        {
            mChildren.erase(it);
            node->mParent = nullptr;
            return;
        }
}

int YRyxAsfNode::GetHeight() const
{
    struct Frame
    {
        const YRyxAsfNode* node;
        int depth;
    };
    int height = 0;
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty())
    {
        const Frame frame = stack.back();
        stack.pop_back();
        if (frame.depth > height) height = frame.depth;
        for (const YRyxAsfNode* child : frame.node->mChildren)
            stack.push_back({child, frame.depth + 1});
    }
    return height;
}

bool YRyxAsfNode::HasTranslationDof() const
{
    for (int i = 0; i < mDofCount; ++i)
        if (mDofs[i] <= eAsfTz) return true;
    return false;
}

int YRyxAsfNode::GetRotationDofCount() const
{
    int count = 0;
    for (int i = 0; i < mDofCount; ++i)
        if (mDofs[i] >= eAsfRz) ++count;
    return count;
}

int YRyxAsfNode::GetDofRotationOrder() const
{
    int a = 2, b = 1;
    int found = 0;
    for (int i = mDofCount - 1; i >= 0 && found < 2; --i)
    {
        if (mDofs[i] < eAsfRz) continue;
        (found == 0 ? a : b) = 5 - mDofs[i];
        ++found;
    }
    // Rows: the last rotation's axis; columns: the axis of the one before it.
    static const int kOrder[3][3] = {{10, 10, 4}, {8, 8, 2}, {6, 0, 0}};
    return kOrder[a][b];
}

void YRyxAsfNode::SetupPosition()
{
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    for (YRyxAsfNode* node : nodes)
    {
        double local[16];
        if (YRyxAsfNode* parent = node->mParent)
        {
            node->mOffset = node->mDirection * node->mLength;
            node->mOffset[3] = 1.0;
            // The root's position places the root alone: its bones start where it stands.
            node->mParentOffset = parent->mParent ? parent->mOffset : YRyxVector4(0.0, 0.0, 0.0, 1.0);
            Copy(node->mParentAxisMatrix, parent->mAxisMatrix);
            Copy(node->mParentAxisMatrixInverse, parent->mAxisMatrixInverse);
            node->mDefaultT = Transform(node->mParentOffset, node->mParentAxisMatrixInverse);
            Identity(local);
            Mul(local, node->mAxisMatrix, node->mParentAxisMatrixInverse);
            EulerXYZ(node->mDefaultR, local);
        }
        else
        {
            node->mDefaultT = node->mOffset;
            node->mDefaultT[3] = 1.0;
            EulerXYZ(node->mDefaultR, node->mAxisMatrix);
        }
    }
}

void YRyxAsfNode::RemoveDummy()
{
    // Without recursion, every bone after the bones below it (pre-order reversed): a dummy's
    // children are settled before they move up to its parent.
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    for (auto at = nodes.rbegin(); at != nodes.rend(); ++at)
    {
        YRyxAsfNode* node = *at;
        for (int i = int(node->mChildren.size()) - 1; i >= 0; --i)
        {
            YRyxAsfNode* child = node->mChildren[size_t(i)];
            if (child->mDofCount != 0) continue;
            for (int j = int(child->mChildren.size()) - 1; j >= 0; --j)
            {
                YRyxAsfNode* grandChild = child->mChildren[size_t(j)];
                Copy(grandChild->mParentAxisMatrix, child->mParentAxisMatrix);
                Copy(grandChild->mParentAxisMatrixInverse, child->mParentAxisMatrixInverse);
                for (int c = 0; c < 3; ++c)
                    grandChild->mParentOffset[c] += child->mParentOffset[c];
                grandChild->mDefaultT = Transform(grandChild->mParentOffset, grandChild->mParentAxisMatrixInverse);
                node->AddChild(grandChild);
            }
            child->mChildren.clear();
            node->mChildren.erase(node->mChildren.begin() + i);
            delete child;
        }
    }
}

void YRyxAsfNode::RemoveEndSite()
{
    // Without recursion: each bone's end sites go, then its remaining children are visited.
    std::vector<YRyxAsfNode*> pending{this};
    while (!pending.empty())
    {
        YRyxAsfNode* node = pending.back();
        pending.pop_back();
        const std::string end = std::string(node->mName) + "_End";
        for (int i = int(node->mChildren.size()) - 1; i >= 0; --i)
        {
            YRyxAsfNode* child = node->mChildren[size_t(i)];
            // The end a reader gives a bone bears the bone's name: a leaf of any other name is the
            // user's, and stays a bone.
            if (!child->mChildren.empty() || child->mLength != 0.0 || HasKeys(child->mTCurveNode) ||
                HasKeys(child->mRCurveNode) || end != child->mName)
                continue;
            node->mChildren.erase(node->mChildren.begin() + i);
            delete child;
        }
        pending.insert(pending.end(), node->mChildren.begin(), node->mChildren.end());
    }
}

YRyxNode* YRyxAsfNode::ConvertOne(YRyxSdkManager& manager, const char* takeName, bool limits)
{
    YRyxNode* node = manager.CreateYRyxNode(mName);
    if (!node) return nullptr;
    if (YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton())
    {
        skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
        node->SetNodeAttribute(skeleton);
    }
    SetYFCurvePointers(node, takeName);
    if (limits) SetLimits(node);
    return node;
}

YRyxNode* YRyxAsfNode::ASFToRYX(YRyxSdkManager& manager, const char* takeName, bool limits)
{
    // Without recursion, the nodes made in pre-order, each added to its parent's node as it is
    // made; every node made is held until the whole tree is.
    YRyxNode* top = ConvertOne(manager, takeName, limits);
    if (!top) return nullptr;
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    holds.emplace_back(top);
    struct Pending
    {
        YRyxAsfNode* bone;
        YRyxNode* parent;
    };
    std::vector<Pending> pending;
    const auto children = [&pending](YRyxAsfNode* bone, YRyxNode* node)
    {
        for (auto child = bone->mChildren.rbegin(); child != bone->mChildren.rend(); ++child)
            pending.push_back({*child, node});
    };
    const auto finish = [&manager](YRyxAsfNode* bone, YRyxNode* node)
    {
        if (!bone->mChildren.empty() || !(bone->mLength > 0.0) || node->IsDestroyPending()) return;
        const std::string name = std::string(bone->mName) + "_End";
        if (YRyxNode* end = manager.CreateYRyxNode(name.c_str()))
        {
            if (YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton())
            {
                skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
                end->SetNodeAttribute(skeleton);
            }
            end->SetDefaultT(Transform(bone->mOffset, bone->mAxisMatrixInverse));
            if (!node->IsDestroyPending()) node->AddChild(end);
        }
    };
    finish(this, top);
    children(this, top);
    while (!pending.empty())
    {
        const Pending at = pending.back();
        pending.pop_back();
        YRyxNode* node = at.bone->ConvertOne(manager, takeName, limits);
        if (!node) continue;
        holds.emplace_back(node);
        if (!at.parent->IsDestroyPending()) at.parent->AddChild(node);
        finish(at.bone, node);
        children(at.bone, node);
    }
    return top->IsDestroyPending() ? nullptr : top;
}

int YRyxAsfNode::MergeASFToRYX(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName, bool limits)
{
    if (!parent) return 0;
    return MergeOnto(manager, parent, parent->FindChild(mName, false), takeName, limits);
}

int YRyxAsfNode::MergeOnto(YRyxSdkManager& manager, YRyxNode* parent, YRyxNode* found, const char* takeName,
                           bool limits)
{
    // Without recursion, in pre-order; the result is that of the last bone handled, a bone of no
    // node of its name making its whole subtree. A bone looks its node up when its turn comes, so
    // that it finds what the bones before it made or changed.
    struct Pending
    {
        YRyxAsfNode* bone;
        YRyxNode* parent;
        YRyxNode::ChildNames* children; // the parent's children, or null with found given
        YRyxNode* found;
    };
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    // One table per parent for all the bones below it: a scan per bone is quadratic in a wide
    // skeleton.
    std::deque<std::unique_ptr<YRyxNode::ChildNames>> tables;
    std::vector<Pending> pending{{this, parent, nullptr, found}};
    int result = 0;
    while (!pending.empty())
    {
        Pending at = pending.back();
        pending.pop_back();
        if (at.children)
        {
            if (at.parent->IsDestroyPending()) return 0;
            at.found = at.children->Find(at.bone->mName);
        }
        if (!at.found || !at.found->GetSkeleton())
        {
            YRyxNode* made = at.bone->ASFToRYX(manager, takeName, limits);
            result = made && !at.parent->IsDestroyPending() && at.parent->AddChild(made) ? 1 : 0;
            continue;
        }
        holds.emplace_back(at.found);
        result = at.bone->SetYFCurvePointers(at.found, takeName);
        if (at.bone->mChildren.empty()) continue;
        tables.push_back(std::make_unique<YRyxNode::ChildNames>(*at.found));
        for (auto child = at.bone->mChildren.rbegin(); child != at.bone->mChildren.rend(); ++child)
            pending.push_back({*child, at.found, tables.back().get(), nullptr});
    }
    return result;
}

int YRyxAsfNode::SetYFCurvePointers(YRyxNode* node, const char* takeName)
{
    if (!node) return 0;
    YRyxTakeNodeContainer::Hold hold(node);
    // An empty take name keeps the node on its default take.
    if (takeName && takeName[0])
    {
        node->CreateTakeNode(takeName);
        node->SetCurrentTakeNode(takeName);
    }
    else
        node->SetCurrentTakeNode(0);
    const double defaultT[3] = {mDefaultT[0], mDefaultT[1], mDefaultT[2]};
    if (node->IsDestroyPending()) return 0;
    node->SetDefaultT(YRyxVector4(defaultT[0], defaultT[1], defaultT[2], 1.0));
    node->SetDefaultR(YRyxVector4(mDefaultR[0], mDefaultR[1], mDefaultR[2], 0.0));
    YRyxTakeNode* take = node->IsDestroyPending() ? nullptr : node->GetCurrentTakeNode();
    if (!take) return 0;
    YRyxTakeNode::Hold holdTake(take);
    YFCurveNode* transform = take->GetYFCurveNode() ? take->GetYFCurveNode()->FindRecursive("Transform") : nullptr;
    if (!transform) return 0;
    GiveChannel(ChildNamed(transform, "T"), defaultT, mTCurves);
    GiveChannel(ChildNamed(transform, "R"), mDefaultR, mRCurves);
    return 1;
}

void YRyxAsfNode::GetYFCurvePointers(YRyxNode* node)
{
    // A node on its default take (a still joint, one without a node of the take written) gives that
    // take's curves, which hold where it stands: without them its frames would be written at rest.
    if (!node) return;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode* transform = root ? root->FindRecursive("Transform") : nullptr;
    if (!transform) return;
    mTCurveNode = ChildNamed(transform, "T");
    mRCurveNode = ChildNamed(transform, "R");
    mSCurveNode = ChildNamed(transform, "S");
}

void YRyxAsfNode::SetLimits(YRyxNode* node)
{
    if (!mParent || !node || !node->GetLimits()) return;
    double local[16], axes[16], pre[16];
    Identity(local);
    Mul(local, mAxisMatrix, mParentAxisMatrixInverse);
    const int code = GetDofRotationOrder();
    Identity(axes);
    const int first = YmEulerAxis[code][0], second = YmEulerAxis[code][1];
    YRyxVector4 u, v;
    u[first] = 1.0;
    v[second] = 1.0;
    const YRyxVector4 w = u.CrossProduct(v);
    for (int c = 0; c < 3; ++c)
    {
        axes[c] = u[c];
        axes[4 + c] = v[c];
        axes[8 + c] = w[c];
    }
    Identity(pre);
    Mul(pre, axes, local);
    double preRotation[3], postRotation[3];
    EulerXYZ(preRotation, pre);
    EulerXYZ(postRotation, axes);
    YRyxVector4 minimum, maximum;
    int k = 0;
    for (int i = 0; i < mDofCount && k < 3; ++i)
    {
        if (mDofs[i] < eAsfRz) continue;
        minimum[2 - k] = -180.0;
        maximum[2 - k] = 180.0;
        ++k;
    }
    YRyxLimitsUtilities utilities(node->GetLimits());
    if (!HasTranslationDof())
    {
        utilities.SetAuto(YRyxLimitsUtilities::eTranslation, false);
        utilities.SetEnable(YRyxLimitsUtilities::eTranslation, true);
        utilities.SetDefault(YRyxLimitsUtilities::eTranslation, mDefaultT);
    }
    if (GetRotationDofCount() <= 2)
    {
        utilities.SetAuto(YRyxLimitsUtilities::eRotation, false);
        utilities.SetEnable(YRyxLimitsUtilities::eRotation, true);
        utilities.SetDefault(YRyxLimitsUtilities::eRotation,
                             YRyxVector4(preRotation[0], preRotation[1], preRotation[2], 0.0));
        utilities.SetMin(YRyxLimitsUtilities::eRotation, minimum);
        utilities.SetMax(YRyxLimitsUtilities::eRotation, maximum);
        utilities.SetRotationAxis(YRyxVector4(postRotation[0], postRotation[1], postRotation[2], 0.0));
        utilities.SetAxisLength(mLength);
    }
}

void YRyxAsfNode::SetupNode(const YRyxVector4& translation, const double* rotation, const YRyxVector4& scale,
                            double unitLength)
{
    double m[16];
    RotationXYZ(m, rotation);
    Identity(mAxisMatrix);
    Mul(mAxisMatrix, m, mParentAxisMatrix);
    Identity(mAxisMatrixInverse);
    YmRi(mAxisMatrixInverse, mAxisMatrix);
    EulerXYZ(mAxisAngles, mAxisMatrix);
    YRyxVector4 scaled(translation[0] * scale[0], translation[1] * scale[1], translation[2] * scale[2], 1.0);
    mOffset = Transform(scaled, mAxisMatrix);
    const double length = mOffset.Length();
    if (length > 0.0)
        mDirection.Set(mOffset[0] / length, mOffset[1] / length, mOffset[2] / length, 1.0);
    else
        mDirection.Set(0.0, 0.0, 0.0, 1.0);
    mLength = length * unitLength * kCentimetresToInches;
}

void YRyxAsfNode::CreateDataFromDOF()
{
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    for (YRyxAsfNode* node : nodes)
    {
        // Curves of an earlier sampling (a failed read) go: keys are only ever appended.
        node->DestroyCurves();
        if (node->HasTranslationDof()) NewCurves(node->mTCurves);
        if (node->GetRotationDofCount() > 0) NewCurves(node->mRCurves);
    }
}

void YRyxAsfNode::StartSamplingData()
{
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    for (YRyxAsfNode* node : nodes)
        for (int i = 0; i < 3; ++i)
        {
            if (node->mTCurves[i]) node->mTCurves[i]->KeyModifyBegin();
            if (node->mRCurves[i]) node->mRCurves[i]->KeyModifyBegin();
        }
}

bool YRyxAsfNode::AddSampleFromDOF(const double* values, YTime time, double lengthFactor, double angleFactor)
{
    YRyxVector4 t(0.0, 0.0, 0.0, 1.0);
    double m[16], r[16], product[16];
    Identity(m);
    for (int i = 0; i < mDofCount; ++i)
    {
        const int code = mDofs[i];
        if (code <= eAsfTz)
        {
            t[code] += values[i] * lengthFactor;
            continue;
        }
        AxisRotation(r, 5 - code, values[i] * angleFactor);
        Identity(product);
        Mul(product, m, r);
        Copy(m, product);
    }
    YRyxVector4 moved = Transform(t, mAxisMatrix);
    for (int c = 0; c < 3; ++c)
        moved[c] += mParentOffset[c];
    const YRyxVector4 translation = Transform(moved, mParentAxisMatrixInverse);
    Identity(product);
    Mul(product, m, mAxisMatrix);
    Identity(r);
    Mul(r, product, mParentAxisMatrixInverse);
    double rotation[3];
    EulerXYZ(rotation, r);
    bool appended = true;
    for (int c = 0; c < 3; ++c)
    {
        if (mTCurves[c] && mTCurves[c]->KeyAppendFast(time, float(translation[c])) < 0) appended = false;
        if (mRCurves[c] && mRCurves[c]->KeyAppendFast(time, float(rotation[c])) < 0) appended = false;
    }
    return appended;
}

bool YRyxAsfNode::StopSamplingData()
{
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(this, nodes);
    const int rotationFilter = YFCURVE_GetRotationFilterToApply();
    bool filtered = true;
    for (YRyxAsfNode* node : nodes)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (node->mTCurves[i]) node->mTCurves[i]->KeyModifyEnd();
            if (node->mRCurves[i]) node->mRCurves[i]->KeyModifyEnd();
        }
        // A bone sampled in a single frame keeps that frame's key.
        if (node->mTCurves[0])
        {
            if (node->mTCurves[0]->KeyGetCount() < 1)
                DestroyTriple(node->mTCurves);
            else if (filtered)
                filtered = YRyxReduceMotionKeys(node->mTCurves, 3);
        }
        if (node->mRCurves[0])
        {
            if (node->mRCurves[0]->KeyGetCount() < 1)
            {
                DestroyTriple(node->mRCurves);
                continue;
            }
            // Once a filter has run out of memory the read fails: the others are spared.
            if (!filtered) continue;
            if (rotationFilter == 2)
            {
                YFCurveFilterUnroll unroll;
                unroll.Apply(node->mRCurves, 3);
                filtered = !unroll.IsOutOfMemory();
            }
            else if (rotationFilter == 1)
            {
                YFCurveFilterGimbleKiller killer;
                killer.Apply(node->mRCurves, 3);
                filtered = !killer.IsOutOfMemory();
            }
            if (filtered) filtered = YRyxReduceMotionKeys(node->mRCurves, 3);
        }
    }
    return filtered;
}

// ---------------------------------------------------------------------------------------------
// YRyxAsfScene
// ---------------------------------------------------------------------------------------------

YPLUG_CLASS_INFO_DEFINE(YRyxAsfScene, YObject)

YRyxAsfScene::YRyxAsfScene()
{
    YRyxMocap_RegisterClasses();
}

YRyxAsfScene::~YRyxAsfScene()
{
    delete mRootNode;
}

void YRyxAsfScene::SetName(const char* name)
{
    CopyName(mName, name);
}

YRyxNode* YRyxAsfScene::ASFToRYX(YRyxSdkManager& manager, const char* takeName, bool limits)
{
    return mRootNode ? mRootNode->ASFToRYX(manager, takeName, limits) : nullptr;
}

int YRyxAsfScene::MergeASFToRYX(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName, bool limits)
{
    if (!mRootNode || !parent) return 0;
    YRyxNode* found = parent->FindChild(mRootNode->mName, true);
    if (!found || !found->GetParent())
    {
        YRyxNode* made = ASFToRYX(manager, takeName, limits);
        return made && !parent->IsDestroyPending() && parent->AddChild(made) ? 1 : 0;
    }
    return mRootNode->MergeASFToRYX(manager, found->GetParent(), takeName, limits);
}

YRyxAsfNode* YRyxAsfScene::CreateRoot(YRyxNode* node)
{
    auto* root = new YRyxAsfNode;
    root->SetName("root");
    for (int code : {eAsfTx, eAsfTy, eAsfTz, eAsfRx, eAsfRy, eAsfRz})
        root->AddDof(code);
    root->GetYFCurvePointers(node);
    return root;
}

int YRyxAsfScene::RYXToASF(YRyxNode* root, bool translation, const YRyxVector4& scale)
{
    SetName("ASF");
    mUnitLength = 1.0;
    delete mRootNode;
    mRootNode = nullptr;
    if (!root) return 0;
    mRootNode = CreateRoot(root);
    if (!RecursiveCreate(root, mRootNode, translation, scale, 0))
    {
        delete mRootNode;
        mRootNode = nullptr;
        return 0;
    }
    mRootNode->RemoveEndSite();
    // The root's position is its translation in its parent, whose scaling it takes.
    YRyxVector4 t;
    root->GetDefaultT(t);
    mRootNode->mOffset.Set(t[0] * scale[0], t[1] * scale[1], t[2] * scale[2], 1.0);
    return 1;
}

bool YRyxAsfScene::RecursiveCreate(YRyxNode* top, YRyxAsfNode* topBone, bool translation,
                                   const YRyxVector4& scale, int topDepth)
{
    // Without recursion, each scene node with the bone made for it, the scaling it inherits and
    // its depth, in pre-order.
    struct Pending
    {
        YRyxNode* node;
        YRyxAsfNode* asf;
        YRyxVector4 inherited;
        int depth;
    };
    std::vector<Pending> pending{{top, topBone, scale, topDepth}};
    std::vector<Pending> made;
    while (!pending.empty())
    {
        const Pending at = pending.back();
        pending.pop_back();
        YRyxNode* node = at.node;
        YRyxAsfNode* asf = at.asf;
        const int n = node->GetChildCount(false);
        YRyxVector4 s;
        node->GetDefaultS(s);
        s = YRyxVector4(s[0] * at.inherited[0], s[1] * at.inherited[1], s[2] * at.inherited[2], 1.0);
        std::vector<YRyxNode*> children;
        std::vector<YRyxVector4> offsets;
        for (int i = 0; i < n; ++i)
            if (YRyxNode* child = node->GetChild(i))
            {
                children.push_back(child);
                YRyxVector4 t;
                child->GetDefaultT(t);
                offsets.push_back(t);
            }
        bool dummies = false;
        // The root has no bone: children it holds away from itself hang from dummies.
        if (asf->mParent == nullptr)
            for (size_t i = 0; i < children.size() && !dummies; ++i)
                dummies = offsets[i].Length() > 0.0;
        else
            for (size_t i = 1; i < children.size() && !dummies; ++i)
                dummies = offsets[i] != offsets[0];
        // Every bone turns its frame by the node's rotation, the root's (the file's root orientation)
        // and a leaf's (a bone of no length) included.
        {
            YRyxVector4 r;
            node->GetDefaultR(r);
            const double rotation[3] = {r[0], r[1], r[2]};
            asf->SetupNode(dummies || children.empty() ? YRyxVector4(0.0, 0.0, 0.0, 1.0) : offsets[0],
                           rotation, s, mUnitLength);
        }
        const int childDepth = at.depth + (dummies ? 2 : 1);
        if (!children.empty() && childDepth > YRyxAsfNode::kMaxDepth) return false;
        static const double kZero[3] = {0.0, 0.0, 0.0};
        made.clear();
        for (size_t i = 0; i < children.size(); ++i)
        {
            YRyxNode* child = children[i];
            const YString name = child->GetNameWithoutNameSpacePrefix();
            YRyxAsfNode* parent = asf;
            if (dummies)
            {
                auto* dummy = new YRyxAsfNode;
                dummy->mSceneName = std::string(name.ToChars()) + "Dummy";
                dummy->SetName(dummy->mSceneName.c_str());
                asf->AddChild(dummy);
                dummy->mParentOffset = asf->mOffset;
                Copy(dummy->mParentAxisMatrix, asf->mAxisMatrix);
                Copy(dummy->mParentAxisMatrixInverse, asf->mAxisMatrixInverse);
                dummy->SetupNode(offsets[i], kZero, s, mUnitLength);
                parent = dummy;
            }
            auto* bone = new YRyxAsfNode;
            // the whole name, which NameBonesForFiles gives its form in the files
            bone->mSceneName = name.ToChars();
            bone->SetName(name.ToChars());
            parent->AddChild(bone);
            bone->mParentOffset = parent->mOffset;
            Copy(bone->mParentAxisMatrix, parent->mAxisMatrix);
            Copy(bone->mParentAxisMatrixInverse, parent->mAxisMatrixInverse);
            bone->GetYFCurvePointers(child);
            if (translation)
                for (int code : {eAsfTx, eAsfTy, eAsfTz})
                    bone->AddDof(code);
            for (int code : {eAsfRx, eAsfRy, eAsfRz})
                bone->AddDof(code);
            made.push_back({child, bone, s, childDepth});
        }
        pending.insert(pending.end(), made.rbegin(), made.rend());
    }
    return true;
}

// The first node of each name in the depth-first order of a tree's descendants, and where each
// node's own descendants stand in that order: FindChild (recursive) of every bone would read the
// whole subtree below a wide joint once per bone. Answers as FindChild does while no object was
// renamed since it was made; after a rename it asks FindChild.
class YRyxDescendantNames
{
public:
    explicit YRyxDescendantNames(const YRyxNode& root) : m_names(YRyxObject::GetNameChangeCount())
    {
        // pre-order positions from 1 (the root is 0, outside its own descendants); a node's
        // descendants are the positions after its own up to its end
        struct Frame
        {
            const YRyxNode* node;
            int next;
        };
        std::vector<Frame> stack{{&root, 0}};
        m_span[&root] = {0, 0};
        int position = 0;
        while (!stack.empty())
        {
            Frame& top = stack.back();
            if (top.next >= top.node->GetChildCount(false))
            {
                m_span[top.node].second = position;
                stack.pop_back();
                continue;
            }
            const YRyxNode* child = top.node->GetChild(top.next++);
            if (!child) continue;
            m_span[child] = {++position, 0};
            if (const char* name = child->GetName()) m_byName[name].push_back(position);
            m_nodes.push_back(child);
            stack.push_back({child, 0});
        }
    }

    YRyxNode* Find(const YRyxNode& node, const char* name) const
    {
        const auto span = m_span.find(&node);
        if (!name || span == m_span.end() || YRyxObject::GetNameChangeCount() != m_names)
            return node.FindChild(name, true);
        const auto named = m_byName.find(static_cast<const char*>(YRyxSdkManager::PrefixName("Model::", name)));
        if (named == m_byName.end()) return nullptr;
        const auto [own, end] = span->second;
        const auto first = std::upper_bound(named->second.begin(), named->second.end(), own);
        return first != named->second.end() && *first <= end ? const_cast<YRyxNode*>(m_nodes[std::size_t(*first - 1)])
                                                              : nullptr;
    }

private:
    uint64_t m_names;
    std::unordered_map<const YRyxNode*, std::pair<int, int>> m_span;
    std::unordered_map<std::string, std::vector<int>> m_byName;
    std::vector<const YRyxNode*> m_nodes;
};

int YRyxAsfScene::MergeRYXToASF(YRyxNode* root)
{
    if (!mRootNode || !root) return 0;
    // Bindings of an earlier write may point at nodes gone since.
    ClearCurveNodes();
    mRootNode->GetYFCurvePointers(root);
    const YRyxDescendantNames descendants(*root);
    MergeBones(root, mRootNode, mRootNode, descendants);
    return 1;
}

std::string YRyxAsfScene::FileNameForm(const std::string& name)
{
    std::string form = name;
    for (char& c : form)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == ',' || c == '(' || c == ')') c = '_';
    }
    // a line that starts with "#" is a comment, with ":" a section or keyword, with a number a frame;
    // with "begin" or "end", in any case and however it goes on, a hierarchy's group begins or ends
    const char first = form.empty() ? '\0' : form[0];
    const auto starts = [&form](const char* word)
    {
        const size_t n = std::strlen(word);
        if (form.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (YAsciiToLower(form[i]) != word[i]) return false;
        return true;
    };
    if (form.empty() || first == '#' || first == ':' || first == '+' || first == '-' || (first >= '0' && first <= '9') ||
        starts("begin") || starts("end"))
        form.insert(0, "_");
    return form;
}

YString YRyxAsfScene::NameBonesForFiles()
{
    mRenamed.Empty();
    if (!mRootNode) return mRenamed;
    std::vector<YRyxAsfNode*> bones;
    PreOrder(mRootNode, bones);
    YRyxMotionNames names("bone", "ASF and AMC bone names hold at most 255 bytes, no blank, control character, \",\", "
                                  "\"(\" or \")\", and begin with no \"#\", \":\", sign, digit, \"begin\" or \"end\"; none is "
                                  "\"root\" or empty",
                          &FileNameForm, YRyxAsfNode::kNameSize - 1);
    names.Reserve("root");
    const auto source = [](const YRyxAsfNode* bone) { return bone->mSceneName.empty() ? std::string(bone->mName) : bone->mSceneName; };
    // The bones that move (those of the scene's joints) are named before the dummies, which take
    // what is left.
    std::vector<std::pair<YRyxAsfNode*, size_t>> named;
    for (const bool moving : {true, false})
        for (size_t i = 1; i < bones.size(); ++i)
            if ((bones[i]->mDofCount > 0) == moving) named.emplace_back(bones[i], names.Add(source(bones[i]).c_str()));
    names.Resolve();
    for (const auto& [bone, index] : named)
    {
        const std::string& written = names.Get(index);
        bone->mSceneName = written == source(bone) ? std::string() : source(bone);
        bone->SetName(written.c_str());
    }
    mRenamed = names.Message();
    return mRenamed;
}

void YRyxAsfScene::ClearCurveNodes()
{
    if (!mRootNode) return;
    std::vector<YRyxAsfNode*> nodes;
    PreOrder(mRootNode, nodes);
    for (YRyxAsfNode* node : nodes)
        node->mTCurveNode = node->mRCurveNode = node->mSCurveNode = nullptr;
}

void YRyxAsfScene::MergeBones(YRyxNode* node, YRyxAsfNode* asf, YRyxAsfNode* matched,
                              const YRyxDescendantNames& descendants)
{
    // Without recursion: each bone with the scene node its name is looked for under and the bone
    // that last found one.
    struct Pending
    {
        YRyxNode* node;
        YRyxAsfNode* asf;
        YRyxAsfNode* matched;
    };
    std::vector<Pending> pending{{node, asf, matched}};
    while (!pending.empty())
    {
        const Pending at = pending.back();
        pending.pop_back();
        for (auto it = at.asf->mChildren.rbegin(); it != at.asf->mChildren.rend(); ++it)
        {
            YRyxAsfNode* child = *it;
            YRyxNode* found =
                descendants.Find(*at.node, child->mSceneName.empty() ? child->mName : child->mSceneName.c_str());
            if (found)
            {
                Copy(child->mParentAxisMatrix, at.matched->mAxisMatrix);
                Copy(child->mParentAxisMatrixInverse, at.matched->mAxisMatrixInverse);
                child->GetYFCurvePointers(found);
                pending.push_back({found, child, child});
            }
            else
                pending.push_back({at.node, child, at.matched});
        }
    }
}

YString YRyxAcclaimRootNameText(const char* format, YRyxNode* root)
{
    const YString name = root ? root->GetNameWithoutNameSpacePrefix() : YString("root");
    if (name == "root") return YString();
    YString text = format;
    text += " files name the skeleton's root \"root\": ";
    text += name;
    text += " comes back named root.\n";
    return text;
}

YStreamOptionsMotion* YRyxAcclaimMotionOptions(YStreamOptions* options, bool skeleton)
{
    if (!options || !options->Is(YStreamOptionsMotion::ClassId)) return nullptr;
    auto* motion = static_cast<YStreamOptionsMotion*>(options);
    if (!skeleton) return motion;
    YObject* scene = motion->GetASFScene();
    return scene && scene->Is(YRyxAsfScene::ClassId) ? motion : nullptr;
}

} // namespace ryxsdk_600
