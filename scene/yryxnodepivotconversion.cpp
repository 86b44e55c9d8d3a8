// Pivot animation conversion: a node's animation re-expressed from one pivot set into the other,
// translation offsets shifted directly and everything else handed to the matrix converter.
#include <cmath>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxgeometry.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodemath.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

using Converter = YFCurveFilterMatrixConverter;

YRyxNode::EPivotSet Other(YRyxNode::EPivotSet set)
{
    return set == YRyxNode::eSourceSet ? YRyxNode::eDestinationSet : YRyxNode::eSourceSet;
}

// The pivot values a conversion reads of one set: those of an active set, zeros otherwise.
struct SetValues
{
    bool active = false;
    bool limitOnly = false;
    int order = 0;
    YRyxVector4 rotationPivot, rotationOffset, scalingPivot, scalingOffset, pre, post;
    YRyxVector4 geometricTranslation, geometricRotation, geometricScaling{1.0, 1.0, 1.0};
};

// The order and the limits-only flag are read whether or not the set is active, as the recursive
// conversion compares orders in both cases. For an inactive set the early return leaves pivots,
// offsets and rotations at zero and the geometric scaling at 1, so it takes part in the
// differences as a set of zeros.
SetValues ValuesOf(YRyxNode& node, YRyxNode::EPivotSet set)
{
    SetValues v;
    YRyxNode::EPivotState state;
    node.GetPivotState(set, state);
    ERotationOrder order;
    node.GetRotationOrder(set, order);
    v.limitOnly = node.GetUseRotationSpaceForLimitOnly(set);
    v.order = int(order);
    v.active = state == YRyxNode::ePivotActive;
    if (!v.active) return v;
    v.rotationPivot = node.GetRotationPivot(set);
    v.rotationOffset = node.GetRotationOffset(set);
    v.scalingPivot = node.GetScalingPivot(set);
    v.scalingOffset = node.GetScalingOffset(set);
    v.pre = node.GetPreRotation(set);
    v.post = node.GetPostRotation(set);
    v.geometricTranslation = node.GetGeometricTranslation(set);
    v.geometricRotation = node.GetGeometricRotation(set);
    v.geometricScaling = node.GetGeometricScaling(set);
    return v;
}

// Drops the fourth component: a reset pivot value carries 1.0 there, which must not travel into
// the sums and negations.
YRyxVector4 XYZ(const YRyxVector4& v)
{
    return YRyxVector4(v[0], v[1], v[2], 0.0);
}

// The comparison is exact, so a rotation of 1e-9 degrees still counts and gets a matrix built for
// it; BeyondTolerance is the lenient test.
bool IsZero(const YRyxVector4& v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

// A component of 5e-7 is ignored, one of 2e-6 counts. A NaN fails the comparison and so reads as
// within the tolerance.
bool BeyondTolerance(const YRyxVector4& v)
{
    return std::fabs(v[0]) > 1e-6 || std::fabs(v[1]) > 1e-6 || std::fabs(v[2]) > 1e-6;
}

// Starts from the default matrix, the identity, and writes elements 12 to 14, where the row-vector
// layout keeps the translation.
YgeAMatrix Translation(const YRyxVector4& v)
{
    YgeAMatrix m;
    for (int c = 0; c < 3; ++c)
        m.mData[12 + c] = v[c];
    return m;
}

// XYZ order whatever the node's own rotation order is: pre-, post- and geometric rotations come
// through here.
YgeAMatrix Euler(const YRyxVector4& angles)
{
    YgeAMatrix m;
    YRyxEulerXYZ(m.mData, angles);
    return m;
}

// The transpose undoes a matrix only when it is a pure rotation, so pass results of Euler() and
// nothing that holds scaling.
YgeAMatrix Transposed(const YgeAMatrix& rotation)
{
    YgeAMatrix m;
    YmRi(m.mData, rotation.mData);
    return m;
}

// a after b: b applies first.
YgeAMatrix After(const YgeAMatrix& a, const YgeAMatrix& b)
{
    YgeAMatrix m;
    YmAA(m.mData, a.mData, b.mData);
    return m;
}

// Translation, then rotation, then scaling of a set's geometric transform (identity when the set
// is not active), or its inverse; a zero scaling factor inverts to 0 rather than to infinity.
YgeAMatrix Geometric(const SetValues& v, bool inverse)
{
    if (!v.active) return YgeAMatrix();
    YgeAMatrix scaling;
    for (int k = 0; k < 3; ++k)
    {
        const double s = v.geometricScaling[k];
        // Elements 0, 5 and 10 are the diagonal. A factor of 4 inverts to 0.25; a factor of 0
        // stays 0, so the inverse flattens that axis.
        scaling.mData[5 * k] = !inverse ? s : (s != 0.0 ? 1.0 / s : 0.0);
    }
    const YgeAMatrix rotation = Euler(v.geometricRotation);
    const YgeAMatrix translation = Translation(v.geometricTranslation);
    if (!inverse) return After(translation, After(rotation, scaling));
    // Undoing runs in reverse: the translation is taken away first, then the rotation, then the
    // scaling. In another order the three would not cancel the forward transform.
    return After(scaling, After(Transposed(rotation), Translation(-XYZ(v.geometricTranslation))));
}

// True when the rotation rebuilt from q's normalised rows lies within 1e-6 of the identity.
bool RotationIsIdentity(const YgeAMatrix& q)
{
    double lengths[3];
    const YgeRMatrix rebuilt = YRyxPureRotation(lengths, q);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(rebuilt.mData[4 * r + c] - (r == c ? 1.0 : 0.0)) > 1e-6) return false;
    return true;
}

// The rate must have passed UsableRate, since the period is its reciprocal: 30 gives samples 1/30
// second apart. Translation resampling is off; ConvertTakes shifts the keys of those curves
// itself.
void Configure(Converter& converter, double frameRate, bool reduceKeys)
{
    YTime period;
    period.SetSecondDouble(1.0 / frameRate);
    converter.SetResamplingPeriod(period);
    converter.SetGenerateLastKeyExactlyAtEndTime(true);
    converter.SetApplyUnroll(true);
    converter.SetApplyConstantKeyReducer(reduceKeys);
    converter.SetResampleTranslation(false);
}

// A rate the converter can sample at; anything else would never end.
bool UsableRate(double frameRate)
{
    // Zero, negative rates and NaN fail the first comparison. Infinity passes it and is caught by
    // isfinite, as its reciprocal would be a period of 0.
    return frameRate > 0.0 && std::isfinite(frameRate);
}

} // namespace

// Adds offset to the T curves of the takes one by one and then runs the converter on the take's
// whole curve node; a null converter leaves it at the shift. The shift comes first, so the
// converter meets translations that already include the offset.
void YRyxNode::ConvertTakes(const YRyxVector4& offset, YFCurveFilterMatrixConverter* converter)
{
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    // Curve callbacks and the converter call out: takes and curves are looked up again after
    // each call, and a node destroyed meanwhile stops.
    for (int i = 0; i < GetTakeNodeCount() && !IsDestroyPending(); ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            YRyxTakeNode* take = GetTakeNode(i);
            YFCurve* curve = take ? take->GetYFCurve("Transform", "T", kAxes[k]) : nullptr;
            // A take may lack the channel or one of its axes; the other axes are still shifted.
            if (!curve) continue;
            // in double precision, as the curve keeps its values
            const double delta = offset[k];
            // The curve's own value and its keys are separate and both move: with a delta of 2.5,
            // a value of 10 becomes 12.5 and a key of 4 becomes 6.5.
            curve->SetValue(curve->GetValueD() + delta);
            // SetValue may have led to the node being destroyed, the take dropped or the curve
            // replaced. The old pointer is used further only if the lookup gives the same curve
            // again.
            take = IsDestroyPending() ? nullptr : GetTakeNode(i);
            if (!take || take->GetYFCurve("Transform", "T", kAxes[k]) != curve) continue;
            // One bracket: the keys move together and the callbacks hear one event.
            curve->KeyModifyBegin();
            for (int key = 0; key < curve->KeyGetCount(); ++key)
                curve->KeyIncValue(key, delta);
            curve->KeyModifyEnd();
        }
        if (!converter || IsDestroyPending()) continue;
        if (YRyxTakeNode* take = GetTakeNode(i); take && take->GetYFCurveNode())
            converter->Apply(*take->GetYFCurveNode(), true);
    }
}

// Re-expresses the subtree's animation so that it fits set, taking the curves to fit the other set
// beforehand. Differences are therefore other minus set: a rotation offset of 5 there and 2 here
// adds 3 to T. The geometry is compensated through its pivot matrix, which is not applied to the
// points here. An unusable rate returns before a node is touched.
void YRyxNode::ConvertPivotAnimation(EPivotSet set, double frameRate, bool reduceKeys)
{
    if (!UsableRate(frameRate)) return;
    const EPivotSet other = Other(set);
    WalkSubtree(
        [&](YRyxNode* node)
        {
            const SetValues s = ValuesOf(*node, set);
            const SetValues o = ValuesOf(*node, other);
            // Holds the rotation pivot difference alone until the geometry has been dealt with;
            // the rotation offset joins it afterwards and so stays out of the geometry's pivot.
            YRyxVector4 v = XYZ(o.rotationPivot - s.rotationPivot);
            if (YRyxGeometry* geometry = node->GetGeometry())
            {
                YRyxVector4 scaling(1.0, 1.0, 1.0);
                node->GetDefaultS(scaling);
                YRyxVector4 w;
                // Moves the geometry against the pivot shift, measured before the node's scaling:
                // a shift of 6 with a default scaling of 2 gives -3. A scaling of 0 is taken as 1
                // to avoid dividing by zero.
                for (int k = 0; k < 3; ++k)
                    w[k] = -v[k] / (scaling[k] == 0.0 ? 1.0 : scaling[k]);
                if (o.active) w = YRyxRotatedBack(w, o.post);
                YRyxXMatrix pivot;
                geometry->GetPivot(pivot);
                for (int k = 0; k < 3; ++k)
                    pivot.mMatrix.mData[12 + k] += w[k];
                geometry->SetPivot(pivot);
            }
            v += XYZ(o.rotationOffset - s.rotationOffset);
            // The parent's rotation pivots enter too: the other set's is taken off and this set's
            // added. They are read from the pivot sets, not from converted curves, so the result
            // does not depend on the parent's curves having been converted first.
            if (YRyxNode* parent = node->GetParent())
            {
                const SetValues parentO = ValuesOf(*parent, other);
                const SetValues parentS = ValuesOf(*parent, set);
                if (parentO.active) v -= YRyxRotatedBack(parentO.rotationPivot, parentO.post);
                if (parentS.active) v += YRyxRotatedBack(parentS.rotationPivot, parentS.post);
            }

            // Made anew for each node, so the matrices of one node cannot reach the next.
            Converter converter;
            bool convert = false;
            if (!IsZero(o.pre) || !IsZero(s.pre))
            {
                // The other set's pre-rotation applies first and this set's is then undone: 90
                // degrees about X there and 30 here leave 60 about X as the outer rotation.
                converter.SetSourceMatrix(Converter::eRotationOuter, After(Transposed(Euler(s.pre)), Euler(o.pre)));
                convert = true;
            }
            if (!IsZero(o.post) || !IsZero(s.post))
            {
                converter.SetSourceMatrix(Converter::eRotationInner, After(Euler(o.post), Transposed(Euler(s.post))));
                convert = true;
            }
            Configure(converter, frameRate, reduceKeys);
            node->ConvertTakes(v, convert ? &converter : nullptr);
            return true;
        });
}

// Converts towards set like ConvertPivotAnimation, but also takes in scaling pivots and offsets,
// the geometric transform and the rotation orders, and leaves the parent's pivots out. The
// rotation offset goes straight into the T curves, the other pivots and offsets become matrices of
// the converter, and the geometric change ends up in the geometry's points.
void YRyxNode::ConvertPivotAnimationRecursive(EPivotSet set, double frameRate, bool reduceKeys)
{
    if (!UsableRate(frameRate)) return;
    const EPivotSet other = Other(set);
    WalkSubtree(
        [&](YRyxNode* node)
        {
            const SetValues s = ValuesOf(*node, set);
            const SetValues o = ValuesOf(*node, other);
            Converter converter;
            bool convert = false;

            const YRyxVector4 rp = XYZ(o.rotationPivot - s.rotationPivot);
            // Tested exactly, unlike the scaling pivot and offset below: a rotation pivot
            // difference of 1e-9 still starts the converter.
            if (!IsZero(rp))
            {
                converter.SetSourceMatrix(Converter::eRotationPivot, Translation(rp));
                convert = true;
            }
            if (YRyxGeometry* geometry = node->GetGeometry())
            {
                YRyxXMatrix pivot;
                geometry->GetPivot(pivot);
                // With set not active its inverse is the identity, and the change is the other
                // set's geometric transform alone.
                const YgeAMatrix change = After(Geometric(o, false), Geometric(s, true));
                // The change applies before the pivot the geometry already has.
                YmAA(pivot.mMatrix.mData, pivot.mMatrix.mData, change.mData);
                geometry->SetPivot(pivot);
                geometry->ApplyPivot();
                // Applying leaves the geometry's pivot as it was; once in the points it is gone.
                geometry->SetPivot(YRyxXMatrix());
            }
            const YRyxVector4 sp = XYZ(o.scalingPivot - s.scalingPivot);
            if (BeyondTolerance(sp))
            {
                converter.SetSourceMatrix(Converter::eScalingPivot, Translation(sp));
                convert = true;
            }
            const YRyxVector4 ro = XYZ(o.rotationOffset - s.rotationOffset);
            const YRyxVector4 so = XYZ(o.scalingOffset - s.scalingOffset);
            if (BeyondTolerance(so))
            {
                converter.SetSourceMatrix(Converter::eRotatedOffset, Translation(so));
                convert = true;
            }

            // Pre- and post-rotations of a set count when it is active and not for limits only.
            const bool oCounts = o.active && !o.limitOnly;
            const bool sCounts = s.active && !s.limitOnly;
            const YRyxVector4 zero;
            const YRyxVector4& oPre = oCounts ? o.pre : zero;
            const YRyxVector4& sPre = sCounts ? s.pre : zero;
            const YRyxVector4& oPost = oCounts ? o.post : zero;
            const YRyxVector4& sPost = sCounts ? s.post : zero;
            // Pre-rotation: S's undone after O's; post-rotation: O's undone after S's. A pair that
            // comes out as no rotation stands in the rotated offset instead.
            const auto rotationPair = [&](const YRyxVector4& oAngles, const YRyxVector4& sAngles, bool pre)
            {
                if (IsZero(oAngles) && IsZero(sAngles)) return;
                const YgeAMatrix first = Euler(pre ? oAngles : sAngles);
                const YgeAMatrix q = After(Transposed(Euler(pre ? sAngles : oAngles)), first);
                // With a pre-rotation of 40 degrees about X in the other set and 10 in this one, q
                // is 30 about X and becomes the outer rotation. With 90 in both, q is the identity
                // and the pair goes to the offset rotation.
                if (!RotationIsIdentity(q))
                {
                    converter.SetSourceMatrix(pre ? Converter::eRotationOuter : Converter::eRotationInner, q);
                    convert = true;
                }
                else if (pre)
                {
                    // convert stays as it was: a pair that cancels does not start the converter by
                    // itself, but its rotation is in place if another difference does.
                    converter.SetSourceMatrix(Converter::eOffsetRotationOuter, first);
                }
                else
                {
                    converter.SetSourceMatrix(Converter::eOffsetRotationInner, Transposed(first));
                }
            };
            // Pre- and post-rotation have no part in a node whose rotation is not active, the same
            // condition YRyxLocalPlacement applies.
            if (node->GetRotationActive())
            {
                rotationPair(oPre, sPre, true);
                rotationPair(oPost, sPost, false);
            }
            Configure(converter, frameRate, reduceKeys);
            // A set that serves the limits only counts as order 0, Euler XYZ, as in
            // YRyxTurningOrder. Differing orders are enough to run the converter, even with no
            // matrix set.
            const int oOrder = o.limitOnly ? 0 : o.order;
            const int sOrder = s.limitOnly ? 0 : s.order;
            if (oOrder != sOrder) convert = true;
            node->ConvertTakes(ro, convert ? &converter : nullptr);
            return true;
        });
}

// The order matters: the destination set is reset to receive the animation, while the source set
// must keep its values until the conversion has read them and is reset last. Resampling is at 30
// per second, without key reduction.
void YRyxNode::ResetPivotSetAndConvertAnimation()
{
    ResetPivotSet(eDestinationSet);
    ConvertPivotAnimationRecursive(eDestinationSet, 30.0, false);
    ResetPivotSet(eSourceSet);
}

} // namespace ryxsdk_600
