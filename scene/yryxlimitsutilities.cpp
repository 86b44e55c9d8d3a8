// Limits utilities: the channel view over a node's limits and its automatic update from the
// default-take pose.
#include "scene/yryxlimitsutilities.h"

#include <cmath>

#include "foundation/ymathutils.h"
#include "geometry/yryxgeometry.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxskeleton.h"

namespace ryxsdk_600
{

namespace
{

double Length3(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Cross3(double* out, const double* a, const double* b)
{
    // The results wait in locals until all three are known, so out may be the same array as a or
    // b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The axis rows of the matrix, each normalised.
YgeRMatrix RotationOf(const YRyxXMatrix& m)
{
    YgeRMatrix rotation;
    YgeSetRM(rotation, m.mMatrix);
    return rotation;
}

YRyxVector4 AnglesOf(const double* rotation)
{
    // Both the pre-rotation and the post-rotation of UpdateAutomatic pass through here, which
    // keeps them in one angle convention.
    double angles[3];
    YmRtoVXYZ(angles, rotation);
    return YRyxVector4(angles[0], angles[1], angles[2]);
}

// The longest of a kind among the children; a later one wins only when strictly longer.
struct Longest
{
    YRyxVector4 translation{0.0, 0.0, 0.0, 1.0};
    double length = 0.0;

    void Offer(const YRyxVector4& candidate, double candidateLength)
    {
        // Since length starts at 0, a child at zero distance is never taken, and a length still at
        // 0 means that nothing was found. Of lengths 3, 5 and 5 the first 5 stays.
        if (candidateLength <= length) return;
        translation = candidate;
        length = candidateLength;
    }
};

} // namespace

// The limits are only pointed to, not owned, and may be null: setters then do nothing and getters
// return fixed fallbacks.
YRyxLimitsUtilities::YRyxLimitsUtilities(YRyxNodeLimits* limits) : mNodeLimits(limits) {}

// Gives the address of the member inside the node limits, not a copy, so writes through it change
// the node's limits directly. Callers have to test for null.
YRyxLimits* YRyxLimitsUtilities::Limits(ELimitType type) const
{
    if (!mNodeLimits) return nullptr;
    switch (type)
    {
    case eTranslation: return &mNodeLimits->mTranslationLimits;
    case eRotation: return &mNodeLimits->mRotationLimits;
    case eScaling: return &mNodeLimits->mScalingLimits;
    }
    return nullptr;
}

YRyxNode* YRyxLimitsUtilities::Node() const
{
    return mNodeLimits ? mNodeLimits->GetLimitedNode() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Channels

void YRyxLimitsUtilities::SetAuto(ELimitType type, bool automatic)
{
    if (!mNodeLimits) return;
    switch (type)
    {
    // Automatic is not stored by itself: it is the inverse of the limit's active flag, so
    // activating a limit elsewhere also ends its automatic update.
    case eTranslation: mNodeLimits->SetTranslationLimitActive(!automatic); break;
    case eRotation:
        mNodeLimits->SetRotationLimitActive(!automatic);
        // Leaving automatic rotation also sets this option on the node's source set; going back to
        // automatic does not clear it.
        if (!automatic)
            if (YRyxNode* node = Node()) node->SetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet, true);
        break;
    case eScaling: mNodeLimits->SetScalingLimitActive(!automatic); break;
    }
}

bool YRyxLimitsUtilities::GetAuto(ELimitType type) const
{
    if (!mNodeLimits) return true;
    switch (type)
    {
    case eTranslation: return !mNodeLimits->GetTranslationLimitActive();
    case eRotation: return !mNodeLimits->GetRotationLimitActive();
    case eScaling: return !mNodeLimits->GetScalingLimitActive();
    }
    return true;
}

void YRyxLimitsUtilities::SetEnable(ELimitType type, bool enable)
{
    YRyxLimits* limits = Limits(type);
    // Nothing is written when the reported state already agrees, so enabling limits that count as
    // active keeps their per-axis flags instead of switching every axis on.
    if (!limits || limits->GetLimitSomethingActive() == enable) return;
    limits->SetLimitMinActive(enable, enable, enable);
    limits->SetLimitMaxActive(enable, enable, enable);
}

bool YRyxLimitsUtilities::GetEnable(ELimitType type) const
{
    const YRyxLimits* limits = Limits(type);
    return limits && limits->GetLimitSomethingActive();
}

void YRyxLimitsUtilities::SetDefault(ELimitType type, const YRyxVector4& value)
{
    // A rotation default is the node's pre-rotation and leaves the rotation limits' minimum and
    // maximum alone, unlike the other two kinds.
    if (type == eRotation)
    {
        if (YRyxNode* node = Node()) node->SetPreRotation(YRyxNode::eSourceSet, value);
        return;
    }
    if (YRyxLimits* limits = Limits(type))
    {
        // Translation and scaling have no separate default: it is held as equal bounds. GetDefault
        // reads the minimum back, so a later SetMin changes the default as well.
        limits->SetLimitMin(value);
        limits->SetLimitMax(value);
    }
}

YRyxVector4 YRyxLimitsUtilities::GetDefault(ELimitType type) const
{
    if (type == eRotation)
    {
        YRyxNode* node = Node();
        return node ? node->GetPreRotation(YRyxNode::eSourceSet) : YRyxVector4();
    }
    const YRyxLimits* limits = Limits(type);
    return limits ? limits->GetLimitMin() : YRyxVector4();
}

void YRyxLimitsUtilities::SetMin(ELimitType type, const YRyxVector4& minimum)
{
    if (YRyxLimits* limits = Limits(type)) limits->SetLimitMin(minimum);
}

YRyxVector4 YRyxLimitsUtilities::GetMin(ELimitType type) const
{
    const YRyxLimits* limits = Limits(type);
    return limits ? limits->GetLimitMin() : YRyxVector4();
}

void YRyxLimitsUtilities::SetMax(ELimitType type, const YRyxVector4& maximum)
{
    if (YRyxLimits* limits = Limits(type)) limits->SetLimitMax(maximum);
}

YRyxVector4 YRyxLimitsUtilities::GetMax(ELimitType type) const
{
    const YRyxLimits* limits = Limits(type);
    return limits ? limits->GetLimitMax() : YRyxVector4();
}

// ---------------------------------------------------------------------------------------------
// Rotation

void YRyxLimitsUtilities::SetRotationType(ERotationType type)
{
    if (YRyxNode* node = Node())
        node->SetRotationOrder(YRyxNode::eSourceSet, type == eRotationSpheric ? eSphericXYZ : eEulerXYZ);
}

YRyxLimitsUtilities::ERotationType YRyxLimitsUtilities::GetRotationType() const
{
    ERotationOrder order = eEulerXYZ;
    // The preset Euler order stands when there is no node. Any order other than eSphericXYZ is
    // also reported as Euler.
    if (YRyxNode* node = Node()) node->GetRotationOrder(YRyxNode::eSourceSet, order);
    return order == eSphericXYZ ? eRotationSpheric : eRotationEuler;
}

// Stores nothing: GetRotationClampType derives the clamp type from the rotation type, so that is
// the setting to change.
void YRyxLimitsUtilities::SetRotationClampType(ERotationClampType) {}

YRyxLimitsUtilities::ERotationClampType YRyxLimitsUtilities::GetRotationClampType() const
{
    return GetRotationType() == eRotationSpheric ? eRotationClampSpheric : eRotationClampEuler;
}

void YRyxLimitsUtilities::SetRotationAxis(const YRyxVector4& axis)
{
    // The rotation axis is kept as the node's post-rotation, next to the pre-rotation that serves
    // as the default.
    if (YRyxNode* node = Node()) node->SetPostRotation(YRyxNode::eSourceSet, axis);
}

YRyxVector4 YRyxLimitsUtilities::GetRotationAxis() const
{
    YRyxNode* node = Node();
    return node ? node->GetPostRotation(YRyxNode::eSourceSet) : YRyxVector4();
}

// ---------------------------------------------------------------------------------------------
// Automatic update

void YRyxLimitsUtilities::UpdateAutomatic(YRyxNode* node)
{
    // The pose is measured on the node passed in, while the results go through mNodeLimits, so the
    // caller should pass the node those limits belong to. A node without a parent is left as it
    // is.
    YRyxNode* parent = node ? node->GetParent() : nullptr;
    if (!parent || (!GetAuto(eTranslation) && !GetAuto(eRotation) && !GetAuto(eScaling))) return;
    // Copies: the matrices live in the nodes' caches.
    const YRyxXMatrix p = parent->GetGlobalFromDefaultTake();
    const YRyxXMatrix g = node->GetGlobalFromDefaultTake();
    const YRyxXMatrix l = node->GetLocalFromDefaultTake();
    const double* local = l.mMatrix.mData;

    // Elements 12 to 14 are the matrix's translation row.
    if (GetAuto(eTranslation)) SetDefault(eTranslation, YRyxVector4(local[12], local[13], local[14], 0.0));

    if (GetAuto(eRotation))
    {
        const YRyxVector4 end = GetEndPointTranslation(node);
        const double len = Length3(end.mData);
        double d[3];
        // The offset from the parent's global position to the node's; its length later picks the
        // rotation type.
        for (int c = 0; c < 3; ++c)
            d[c] = g.mMatrix.mData[12 + c] - p.mMatrix.mData[12 + c];
        const double dist = Length3(d);
        const YgeRMatrix rn = RotationOf(g);
        const YgeRMatrix rp = RotationOf(p);
        // With no end point the node's own rotation stays, which makes the rotation axis computed
        // below zero.
        YgeRMatrix r = rn;
        if (len > 0.0)
        {
            // The bone direction in global axes.
            double v[3];
            // Rows of rn are the node's axes, so this turns the local end point into a global unit
            // vector. An end of (0, 2, 0) has length 2 and gives the node's Y axis.
            for (int c = 0; c < 3; ++c)
                v[c] = (end[0] * rn.mData[c] + end[1] * rn.mData[4 + c] + end[2] * rn.mData[8 + c]) / len;
            double n[3] = {0.0, 0.0, 0.0};
            double a = 0.0;
            // Without a parent offset there is no incoming direction, and a stays 0, as it does
            // when the two bones lie on one line.
            if (dist > 0.0)
            {
                const double u[3] = {d[0] / dist, d[1] / dist, d[2] / dist};
                Cross3(n, u, v);
                a = Length3(n);
            }
            // The two bones span a plane: X follows the bone, Z is the plane's normal, and Y is Z
            // cross X, which keeps the frame right-handed. For u = (1, 0, 0) and v = (0, 1, 0), X
            // is (0, 1, 0), Z is (0, 0, 1) and Y is (-1, 0, 0). Dividing by a makes the normal
            // unit length.
            if (a > 0.0)
            {
                for (int c = 0; c < 3; ++c)
                {
                    r.mData[c] = v[c];
                    r.mData[8 + c] = n[c] / a;
                }
                Cross3(r.mData + 4, r.mData + 8, r.mData);
            }
            else
            {
                // The shortest turn of the node's X axis onto the bone.
                YgeQuaternion q;
                GetQuaternionFromPositionToPosition(q, YgeTVector{rn.mData[0], rn.mData[1], rn.mData[2], 1.0},
                                                    YgeTVector{v[0], v[1], v[2], 1.0});
                YgeRMatrix turn;
                YmQtoR(turn.mData, q);
                // The turn is applied to the whole frame, so Y and Z follow X.
                YmRR(r.mData, turn.mData, rn.mData);
            }
        }
        YgeRMatrix relative;
        // First the new frame relative to the parent, stored as the default, then relative to the
        // node's own rotation, stored as the axis.
        YmRiR(relative.mData, rp.mData, r.mData);
        SetDefault(eRotation, AnglesOf(relative.mData));
        YmRiR(relative.mData, rn.mData, r.mData);
        SetRotationAxis(AnglesOf(relative.mData));
        SetAxisLength(len);
        // A node lying exactly on its parent gets the spheric type, any other the Euler type.
        SetRotationType(dist > 0.0 ? eRotationEuler : eRotationSpheric);
        SetRotationClampType(dist > 0.0 ? eRotationClampEuler : eRotationClampSpheric);
    }

    if (GetAuto(eScaling))
    {
        // The lengths of the axis rows are the scale factors, but they lose the sign. A negative
        // triple product shows a mirrored matrix, and then all three are negated: rows (2, 0, 0),
        // (0, 3, 0), (0, 0, -4) give -24 and so (-2, -3, -4).
        YRyxVector4 s(Length3(local), Length3(local + 4), Length3(local + 8), 0.0);
        double c[3];
        Cross3(c, local, local + 4);
        if (c[0] * local[8] + c[1] * local[9] + c[2] * local[10] < 0.0) s = -s;
        SetDefault(eScaling, s);
    }
}

YRyxVector4 YRyxLimitsUtilities::GetEndPointTranslation(YRyxNode* node)
{
    if (!node) return YRyxVector4(0.0, 0.0, 0.0, 1.0);
    // One pass keeps the longest child overall and per kind. A child with some other attribute
    // counts only in the overall one.
    Longest all, markers, limbs, roots, plain;
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        if (!child) continue;
        const double* t = child->GetLocalFromDefaultTake().mMatrix.mData + 12;
        const YRyxVector4 c(t[0], t[1], t[2], 1.0);
        const double length = Length3(c.mData);
        all.Offer(c, length);
        if (child->GetMarker())
            markers.Offer(c, length);
        else if (YRyxSkeleton* skeleton = child->GetSkeleton())
            (skeleton->GetSkeletonType() != YRyxSkeleton::eRoot ? limbs : roots).Offer(c, length);
        else if (!child->GetNodeAttribute())
            plain.Offer(c, length);
    }
    // A child of the node's own kind is preferred even when another is farther away: a limb with a
    // limb child at 5 and a marker child at 9 ends at 5. Only when that kind has no length does
    // the overall longest count, and after it the geometry.
    const Longest* kind = nullptr;
    if (YRyxSkeleton* skeleton = node->GetSkeleton())
        kind = skeleton->GetSkeletonType() != YRyxSkeleton::eRoot ? &limbs : &roots;
    else if (node->GetMarker())
        kind = &markers;
    else if (!node->GetNodeAttribute())
        kind = &plain;
    if (kind && kind->length > 0.0) return kind->translation;
    if (all.length > 0.0) return all.translation;
    return GetEndSite(node);
}

YRyxVector4 YRyxLimitsUtilities::GetEndSite(YRyxNode* node)
{
    YRyxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    const int count = geometry ? geometry->GetControlPointsCount() : 0;
    // No geometry or no points gives the origin, which UpdateAutomatic sees as length 0 and so as
    // no bone direction.
    if (count <= 0) return YRyxVector4(0.0, 0.0, 0.0, 1.0);
    const YRyxVector4* points = geometry->GetControlPoints();
    // Starts from point 0 and moves on only for a strictly longer one, so the first of equally far
    // points is returned.
    int farthest = 0;
    for (int i = 1; i < count; ++i)
        if (points[i].Length() > points[farthest].Length()) farthest = i;
    return points[farthest];
}

} // namespace ryxsdk_600
