// YFCurveNode evaluation: plain depth-first values, the general evaluation with time warp, layer
// combination by layer type, quaternion nodes written as Euler angles, quaternion interpolation of
// Euler rotation nodes and the candidate cache, and the raw values of one layer. Nothing here
// allocates: every buffer is a fixed local array.
#include "fcurve/yfcurvenode.h"

#include "fcurve/yfcurverotation.h"
#include "foundation/ymathutils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ryxsdk_600
{

namespace
{

// The rotation relative to reference: the reference transposed times it.
YgeRMatrix Relative(const YgeRMatrix& reference, const YgeRMatrix& rotation)
{
    // A rotation taken relative to itself gives the identity, which InterpolateRotation uses for
    // the key it measures everything from.
    YgeRMatrix relative;
    YmRiR(relative.mData, reference.mData, rotation.mData);
    return relative;
}

struct Quaternion
{
    double q[4];
};

Quaternion QuaternionOf(const YgeRMatrix& rotation)
{
    Quaternion result;
    YmRtoQ(result.q, rotation.mData);
    return result;
}

double Dot(const Quaternion& a, const Quaternion& b)
{
    return a.q[0] * b.q[0] + a.q[1] * b.q[1] + a.q[2] * b.q[2] + a.q[3] * b.q[3];
}

// Negates b when it lies on the far side of a, so that the pair takes the shorter path.
void Follow(const Quaternion& a, Quaternion& b)
{
    // q and -q stand for the same rotation, so the sign change alters only the path of a blend. A
    // dot product of exactly 0 leaves b as it is.
    if (Dot(a, b) < 0.0)
        for (double& c : b.q)
            c = -c;
}

Quaternion Blend(const Quaternion& a, const Quaternion& b, double u)
{
    Quaternion result;
    // The four components are mixed linearly and not normalised: halfway between two unit
    // quaternions at right angles the length is about 0.707.
    for (int c = 0; c < 4; ++c)
        result.q[c] = (1.0 - u) * a.q[c] + u * b.q[c];
    return result;
}

// (b - a) per second of dt, the plain difference when dt is not above 0.
Quaternion Slope(const Quaternion& a, const Quaternion& b, double dt)
{
    Quaternion result;
    for (int c = 0; c < 4; ++c)
        result.q[c] = dt > 0.0 ? (b.q[c] - a.q[c]) / dt : b.q[c] - a.q[c];
    return result;
}

// A key of the curve lying exactly at the time, found from the fractional position of t: the key
// at or before it (before) or at or after it (after). -1 when that key is elsewhere.
int KeyAtPositionOf(YFCurve* curve, YTime t, YTime at, bool before)
{
    // With t at position 2.4, before looks at key 2 and after at key 3, and the key counts only if
    // its time equals at exactly. The negated range test below also rejects a NaN position before
    // the cast to int.
    const double position = curve->KeyFindAll(t);
    const double k = before ? std::floor(position) : std::ceil(position);
    if (!(k >= 0.0 && k < curve->KeyGetCount())) return -1;
    const int key = static_cast<int>(k);
    return curve->KeyGetTime(key) == at ? key : -1;
}

// Combines a node's values (own value first when it has a curve) with the values of the layers
// above it, by layer type; at most four values take part.
void CombineLayer(double* values, std::size_t count, const double* upper, std::size_t upperCount, bool hasCurve,
                  int layerType, int rotationOrder)
{
    // A node with its own curve combines just that first value here, since n is cut to 1 in the
    // additive and multiplicative cases. Without a curve the first n values, those of the
    // children, are combined one by one.
    const std::size_t n = std::min({count, upperCount, std::size_t(4)});
    switch (layerType)
    {
    case YFCurveNode::eLAYER_NONE:
    case YFCurveNode::eLAYER_ADDITIVE:
        for (std::size_t i = 0; i < (hasCurve ? std::min(n, std::size_t(1)) : n); ++i)
            values[i] += upper[i];
        break;
    case YFCurveNode::eLAYER_MULTIPLICATIVE:
        for (std::size_t i = 0; i < (hasCurve ? std::min(n, std::size_t(1)) : n); ++i)
            values[i] *= upper[i];
        break;
    case YFCurveNode::eLAYER_EULER_ROTATION:
        // Angles of two layers cannot simply be added, so both triples become matrices, are
        // multiplied with this layer on the left, and are turned back into angles. Fewer than
        // three values, or a curve on the node itself, leaves the values untouched.
        if (!hasCurve && n >= 3)
        {
            YgeRMatrix rotation = RotationOfAngles(values, rotationOrder);
            const YgeRMatrix above = RotationOfAngles(upper, rotationOrder);
            YmRR(rotation.mData, rotation.mData, above.mData);
            AnglesOfRotation(values, rotation, rotationOrder);
        }
        break;
    case YFCurveNode::eLAYER_QUATERNION_ROTATION:
        // The product is written over the node's own values, with this layer as the left factor,
        // the same order as in the Euler case.
        if (!hasCurve && n >= 4) YmQQ(values, values, upper);
        break;
    default:
        break;
    }
}

// Reads as 0.0 whatever lies past the array's capacity or past the number of values produced, so
// the candidate cache is never filled from outside the buffer.
double StoredAt(const double* data, std::size_t capacity, std::size_t count, std::size_t i)
{
    return i < capacity && i < count ? data[i] : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public forms: the caller's array holds the whole tree.

double* YFCurveNode::Evaluate(double* out, YTime time, int* index)
{
    // SIZE_MAX switches the capacity limit off, so the caller must provide room for one value per
    // curve visited. The returned pointer is just past the last value.
    ValueSink sink{out, SIZE_MAX};
    EvaluateTo(sink, time, index);
    return out + sink.mCount;
}

double* YFCurveNode::GeneralEvaluate(double* out, YTime time, int* index, bool candidate)
{
    ValueSink sink{out, SIZE_MAX};
    GeneralEvaluateTo(sink, time, index, candidate);
    return out + sink.mCount;
}

double* YFCurveNode::RotationNodeEvaluate(double* out, YTime time, int* index, bool candidate)
{
    ValueSink sink{out, SIZE_MAX};
    RotationEvaluateTo(sink, time, index, candidate);
    return out + sink.mCount;
}

double* YFCurveNode::EvaluateSpecificLayer(double* out, YTime time, int layerId, int* index)
{
    ValueSink sink{out, SIZE_MAX};
    SpecificLayerTo(sink, time, layerId, index, false);
    return out + sink.mCount;
}

double* YFCurveNode::CandidateEvaluateSpecificLayer(double* out, YTime time, int layerId, int* index)
{
    ValueSink sink{out, SIZE_MAX};
    SpecificLayerTo(sink, time, layerId, index, true);
    return out + sink.mCount;
}

int YFCurveNode::EvaluateSpecificLayer(double* out, int capacity, YTime time, int layerId, int* index,
                                       bool candidate)
{
    // A negative capacity counts as 0. The result is the number of values offered to the sink,
    // limited to what an int can hold.
    ValueSink sink{out, static_cast<std::size_t>(std::max(capacity, 0))};
    SpecificLayerTo(sink, time, layerId, index, candidate);
    return static_cast<int>(std::min<std::size_t>(sink.mCount, INT_MAX));
}

// Counts this node's curve and those of its children, without following mNextLayer, so it
// describes one layer and not the sum of them.
int YFCurveNode::GetLayerValueCount()
{
    int count = mFCurve ? 1 : 0;
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) count += child->GetLayerValueCount();
    return count;
}

// ---------------------------------------------------------------------------------------------

void YFCurveNode::EvaluateTo(ValueSink& out, YTime time, int* index)
{
    // The node's own value comes before its children's, in child order. KeyAdd, GetValue and
    // SetValue walk their arrays in this same order. Time warp, further layers and candidates play
    // no part here.
    if (mFCurve) out.Put(mFCurve->Evaluate(time, index));
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->EvaluateTo(out, time, index);
}

YTime YFCurveNode::WarpedTime(YTime time, bool candidate)
{
    // The flag stops endless recursion when evaluating the warp node leads back to this node: the
    // inner call gets its time back unchanged. It must be lowered again before returning, or later
    // evaluations would skip the warp.
    if (!mTimeWarp || mWarpInProgress) return time;
    mWarpInProgress = true;
    double seconds = 0.0;
    ValueSink warp{&seconds, 1};
    mTimeWarp->GeneralEvaluateTo(warp, time, nullptr, candidate);
    mWarpInProgress = false;
    // The warp's first value is read as seconds and replaces the time. A warp node that yields no
    // value leaves the time alone.
    if (warp.mCount > 0) time.SetSecondDouble(seconds);
    return time;
}

// Reads the curves of the first three children directly, bypassing their time warp and layers. A
// missing child or curve counts as 0 degrees.
void YFCurveNode::ChildAngles(double* out, YTime time)
{
    for (int i = 0; i < 3; ++i)
    {
        YFCurveNode* child = Get(i);
        out[i] = child && child->mFCurve ? child->mFCurve->Evaluate(time) : 0.0;
    }
}

// Tells whether the cached total, at most four values, can stand for the node's whole output. That
// holds for a lone curve (one value), a quaternion node (three angles), or one to four children
// that are each a single curve, since each then gives exactly one value.
bool YFCurveNode::CandidateCacheServes() const
{
    if (mFCurve) return mChildren.empty() && mLayerType != eLAYER_QUATERNION_ROTATION;
    if (mLayerType == eLAYER_QUATERNION_ROTATION) return true;
    if (mChildren.empty() || mChildren.size() > 4) return false;
    return std::all_of(mChildren.begin(), mChildren.end(),
                       [](const YFCurveNode* child) { return child->mFCurve && child->mChildren.empty(); });
}

void YFCurveNode::GeneralEvaluateTo(ValueSink& out, YTime time, int* index, bool candidate)
{
    // The warp comes first, so the cache below is both compared and stored with the warped time.
    // Children apply their own warp on top of it.
    time = WarpedTime(time, candidate);
    const bool base = mLayerId == 0;
    // Only the base layer turns its quaternion into angles. Higher layers pass on their raw
    // components, because the layer below needs them for the quaternion product.
    const bool quaternionBase = base && mLayerType == eLAYER_QUATERNION_ROTATION;
    // Method 2 is the mark set at the end of this function when the total is stored. Any other
    // mark, another time or a higher layer leads to a full evaluation.
    if (candidate && base && mTotalCandidateMethod == 2 && mCandidateTotalTime == time && CandidateCacheServes())
    {
        const int cached = quaternionBase ? 3 : std::max(GetCount(), 1);
        for (int i = 0; i < cached; ++i)
            out.Put(mCandidateTotalValue[i]);
        return;
    }

    // The sink is shared with the nodes evaluated earlier, so start marks where this node's values
    // begin; the layer combination and the cache below work from there.
    const std::size_t start = out.mCount;
    if (mFCurve) out.Put(candidate ? mFCurve->CandidateEvaluate(time, index) : mFCurve->Evaluate(time, index));
    // Starts as the identity, so components that no child supplies keep a neutral value. The
    // children write into this local array and not into out, because out is to receive angles.
    double quaternion[4] = {0.0, 0.0, 0.0, 1.0};
    if (quaternionBase)
    {
        ValueSink q{quaternion, 4};
        for (int i = 0; i < GetCount(); ++i)
            if (YFCurveNode* child = Get(i)) child->GeneralEvaluateTo(q, time, index, candidate);
    }
    else if (mLayerType == eLAYER_EULER_ROTATION)
    {
        RotationEvaluateTo(out, time, index, candidate);
    }
    else
    {
        for (int i = 0; i < GetCount(); ++i)
            if (YFCurveNode* child = Get(i)) child->GeneralEvaluateTo(out, time, index, candidate);
    }

    if (mNextLayer)
    {
        // The next layer's values already hold every layer above it.
        double upper[4];
        // The null index keeps the caller's key hint, which belongs to this layer's curves, away
        // from those of the next layer.
        ValueSink above{upper, 4};
        mNextLayer->GeneralEvaluateTo(above, time, nullptr, candidate);
        if (quaternionBase)
            CombineLayer(quaternion, 4, upper, above.mCount, mFCurve != nullptr, mLayerType, mRotationOrder);
        else if (start < out.mCapacity)
            CombineLayer(out.mData + start, std::min(out.mCount, out.mCapacity) - start, upper, above.mCount,
                         mFCurve != nullptr, mLayerType, mRotationOrder);
    }

    double angles[3] = {0.0, 0.0, 0.0};
    if (quaternionBase)
    {
        AnglesXYZOfQuaternion(angles, quaternion);
        for (double a : angles)
            out.Put(a);
    }

    // The total is kept on the base layer alone, after the layers are combined. It is stored even
    // for shapes CandidateCacheServes refuses: a node with six children keeps four values but is
    // evaluated afresh the next time.
    if (candidate && base)
    {
        mTotalCandidateMethod = 2;
        mCandidateTotalTime = time;
        if (mLayerType == eLAYER_QUATERNION_ROTATION)
        {
            std::copy(angles, angles + 3, mCandidateTotalValue); // the fourth value is left alone
        }
        else
        {
            const int kept = std::min(GetCount() > 0 ? GetCount() : (mFCurve ? 1 : 0), 4);
            for (int i = 0; i < kept; ++i)
                mCandidateTotalValue[i] = StoredAt(out.mData, out.mCapacity, out.mCount, start + std::size_t(i));
        }
    }
}

void YFCurveNode::RotationEvaluateTo(ValueSink& out, YTime time, int* index, bool candidate)
{
    double angles[3];
    // On false the angles are not set, and the children are evaluated one by one with their own
    // layers and warps.
    if (!InterpolateRotation(angles, time, index))
    {
        for (int i = 0; i < GetCount(); ++i)
            if (YFCurveNode* child = Get(i)) child->GeneralEvaluateTo(out, time, index, candidate);
        return;
    }
    for (double a : angles)
        out.Put(a);
    if (!candidate) return;
    for (int i = 0; i < 3; ++i)
    {
        // InterpolateRotation returned true, so the first three children and their curves are
        // known to exist. It reads the curves' plain values, so their candidates are cleared and,
        // on the base layer, each child caches its blended angle to match what the node returned.
        YFCurveNode* child = Get(i);
        child->mFCurve->CandidateClear();
        if (mLayerId != 0) continue;
        child->mTotalCandidateMethod = 2;
        child->mCandidateTotalTime = time;
        child->mCandidateTotalValue[0] = angles[i];
    }
}

// Interpolates the rotation between the X curve's keys around the time as quaternions (linear, or
// a cubic Bezier whose handles follow the X key's tangent mode); false when the node does not use
// quaternion interpolation there.
bool YFCurveNode::InterpolateRotation(double* angles, YTime time, int* index)
{
    if (!mUseQuaternion || GetCount() < 3) return false;
    YFCurve* curves[3];
    for (int i = 0; i < 3; ++i)
    {
        YFCurveNode* child = Get(i);
        if (!child || !child->mFCurve) return false;
        curves[i] = child->mFCurve;
    }
    YFCurve* x = curves[0];
    const int count = x->KeyGetCount();
    if (count < 2) return false;
    const double position = x->KeyFindAll(time, index);
    const double below = std::floor(position);
    // A time exactly on an X key, or outside the keys, is left to the plain curves. With four keys
    // and position 1.25 the segment runs from key 1 to key 2 and u is 0.25.
    if (position == below || below < 0.0 || below + 1.0 > count - 1) return false;
    const int e = static_cast<int>(below);
    const int f = e + 1;

    const YTime te = x->KeyGetTime(e);
    const YTime tf = x->KeyGetTime(f);
    const YTime step = YTimeSubSat(tf, te);
    const bool hasPrevious = e > 0;
    const bool hasNext = f + 1 < count;
    // A missing neighbour is placed one segment length beyond the end, so that the slopes there
    // still have a time span to divide by.
    const YTime tp = hasPrevious ? x->KeyGetTime(e - 1) : YTimeSubSat(te, step);
    const YTime tn = hasNext ? x->KeyGetTime(f + 1) : YTimeAddSat(tf, step);
    const double dt1 = YTimeSecondsBetween(tp, te);
    const double dt2 = YTimeSecondsBetween(te, tf);
    const double dt3 = YTimeSecondsBetween(tf, tn);

    const auto rotationAt = [this](YTime t)
    {
        double a[3];
        ChildAngles(a, t);
        return RotationOfAngles(a, mRotationOrder);
    };
    // All rotations are taken relative to the one at key e, so the blend runs near the identity
    // and re is multiplied back in at the end. Y and Z are read at X's key times, where they need
    // not have keys.
    const YgeRMatrix re = rotationAt(te);
    const YgeRMatrix relativeF = Relative(re, rotationAt(tf));
    YgeRMatrix relativeP;
    // Missing neighbours continue the segment's own turn. If key f is 30 degrees from e about one
    // axis, the previous rotation becomes -30 (the inverse) and the next one 60 (the turn applied
    // twice).
    if (hasPrevious)
        relativeP = Relative(re, rotationAt(tp));
    else
        YmRi(relativeP.mData, relativeF.mData);
    YgeRMatrix relativeN;
    if (hasNext)
        relativeN = Relative(re, rotationAt(tn));
    else
        YmRR(relativeN.mData, relativeF.mData, relativeF.mData);

    const Quaternion qp = QuaternionOf(relativeP);
    Quaternion qe = QuaternionOf(Relative(re, re));
    Quaternion qf = QuaternionOf(relativeF);
    Quaternion qn = QuaternionOf(relativeN);
    // The order matters: each quaternion is aligned with the one before it after that one has
    // settled its own sign, so all four lie on one continuous path.
    Follow(qp, qe);
    Follow(qe, qf);
    Follow(qf, qn);

    const double u = position - below;
    Quaternion q;
    // Every kind of interpolation other than cubic takes the linear blend.
    if (x->KeyGetInterpolation(e) != YFCURVE_INTERPOLATION_CUBIC)
    {
        q = Blend(qe, qf, u);
    }
    else
    {
        const Quaternion d1 = Slope(qp, qe, dt1);
        const Quaternion d2 = Slope(qe, qf, dt2);
        const Quaternion d3 = Slope(qf, qn, dt3);
        // Handles of Y and Z read from their own key at the segment's end when they have one there,
        // else from their curve a third of the way along the segment.
        const YTime third(step.Get() / 3);
        const auto handles = [&](bool right)
        {
            double h[3];
            const YTime at = right ? te : tf;
            // X always has keys at both ends, because the segment was chosen from its keys; Y and
            // Z have to be searched for theirs.
            h[0] = right ? x->KeyGetRightBezierTangeant(e) : x->KeyGetLeftBezierTangeant(f);
            for (int i = 1; i < 3; ++i)
            {
                const int k = KeyAtPositionOf(curves[i], time, at, right);
                if (k >= 0)
                    h[i] = right ? curves[i]->KeyGetRightBezierTangeant(k) : curves[i]->KeyGetLeftBezierTangeant(k);
                else
                    h[i] = curves[i]->Evaluate(right ? YTimeAddSat(te, third) : YTimeSubSat(tf, third));
            }
            return QuaternionOf(Relative(re, RotationOfAngles(h, 0)));
        };
        // Auto values of Y and Z from their key at the segment's end unless it is their first
        // (right side) or last (left side) key; the fourth value is the mean of the three.
        const auto autos = [&](bool right, double* a)
        {
            const YTime at = right ? te : tf;
            a[0] = right ? x->KeyGetRightAuto(e) : x->KeyGetLeftAuto(f);
            for (int i = 1; i < 3; ++i)
            {
                const int k = KeyAtPositionOf(curves[i], time, at, right);
                const bool usable = k >= 0 && (right ? k > 0 : k < curves[i]->KeyGetCount() - 1);
                a[i] = usable ? (right ? curves[i]->KeyGetRightAuto(k) : curves[i]->KeyGetLeftAuto(k))
                              : (right ? 0.0 : a[0]);
            }
            a[3] = (a[0] + a[1] + a[2]) / 3.0;
        };
        // The control point leaving key e (right) or entering key f, by that key's tangent mode.
        const auto control = [&](bool right)
        {
            const int key = right ? e : f;
            const Quaternion& from = right ? qe : qf;
            // A cubic Bezier's inner points lie a third of the segment from its ends. For a
            // segment of 0.6 seconds this is 0.2 from key e and -0.2 from key f, which turns a
            // slope per second into an offset.
            const double toward = right ? dt2 / 3 : -dt2 / 3;
            const unsigned mode = x->KeyGetTangeantMode(key);
            Quaternion p;
            if (mode == YFCURVE_TANGEANT_TCB)
            {
                const double t = x->KeyGetDataDouble(key, eTCB_TENSION);
                const double c = x->KeyGetDataDouble(key, eTCB_CONTINUITY);
                const double b = x->KeyGetDataDouble(key, eTCB_BIAS);
                // The segment's own slope and the one beyond key e (right) or key f (left).
                const double near = right ? (1 - c) * (1 - b) : (1 - c) * (1 + b);
                const double far = right ? (1 + c) * (1 + b) : (1 + c) * (1 - b);
                const Quaternion& beyond = right ? d1 : d3;
                // Without a time span beyond the key, the segment's own slope takes the place of
                // the missing one.
                const bool hasBeyond = (right ? dt1 : dt3) > 0.0;
                for (int k = 0; k < 4; ++k)
                {
                    const double other = hasBeyond ? far * beyond.q[k] : near * d2.q[k];
                    p.q[k] = from.q[k] + (near * d2.q[k] + other) * (1 - t) / 2 * toward;
                }
            }
            else if (mode & YFCURVE_TANGEANT_AUTO)
            {
                double a[4];
                autos(right, a);
                for (int k = 0; k < 4; ++k)
                {
                    double slope;
                    // The slopes on either side of the key in question: d1 and d2 at key e, d2 and
                    // d3 at key f. Each component gets its own slope.
                    double toLeft = right ? d1.q[k] : d2.q[k];
                    double toRight = right ? d2.q[k] : d3.q[k];
                    if (right)
                        YFCURVE_ComputeRightBezierFromAuto(slope, a[k], toLeft, toRight);
                    else
                        YFCURVE_ComputeLeftBezierFromAuto(slope, a[k], toLeft, toRight);
                    p.q[k] = from.q[k] + slope * toward;
                }
            }
            else
            {
                p = handles(right);
            }
            return p;
        };

        Quaternion p1 = control(true);
        Quaternion p2 = control(false);
        Quaternion p3 = qf;
        // The control points were built separately and may have come out with opposite signs, so
        // they are aligned again in path order. The end point is a copy, so qf keeps its sign.
        Follow(qe, p1);
        Follow(p1, p2);
        Follow(p2, p3);
        // Repeated linear blends evaluate the cubic Bezier: u = 0 gives qe and u = 1 gives p3.
        const Quaternion a = Blend(qe, p1, u), b = Blend(p1, p2, u), c = Blend(p2, p3, u);
        q = Blend(Blend(a, b, u), Blend(b, c, u), u);
    }

    YgeRMatrix rotation;
    YmQtoR(rotation.mData, q.q);
    // Undoes the earlier Relative step: re times the relative rotation is the absolute one.
    YmRR(rotation.mData, re.mData, rotation.mData);
    AnglesOfRotation(angles, rotation, mRotationOrder);
    return true;
}

void YFCurveNode::SpecificLayerTo(ValueSink& out, YTime time, int layerId, int* index, bool candidate)
{
    const int id = GetCorrectLayerID(layerId);
    YFCurveNode* layer = this;
    // Layers are linked in rising id order, so the walk can stop once it has passed the id. The
    // search starts at this node; when the layer is absent nothing is written and the sink's count
    // stays as it was.
    while (layer->mLayerId != id)
    {
        layer = layer->mLayerId < id ? layer->mNextLayer : nullptr;
        if (!layer) return;
    }
    if (YFCurve* curve = layer->mFCurve)
        out.Put(candidate ? curve->CandidateEvaluate(time, index) : curve->Evaluate(time, index));
    if (layer->mLayerType == eLAYER_EULER_ROTATION)
    {
        layer->RotationEvaluateTo(out, time, index, candidate);
        return;
    }
    // The caller's layerId is handed down, not the corrected id, so each child resolves it for
    // itself.
    for (int i = 0; i < layer->GetCount(); ++i)
        if (YFCurveNode* child = layer->Get(i)) child->SpecificLayerTo(out, time, layerId, index, candidate);
}

} // namespace ryxsdk_600
