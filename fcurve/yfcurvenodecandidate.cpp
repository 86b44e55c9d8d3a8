// YFCurveNode candidates: total and specific candidates over the layer chain, the layer values that
// make the layers combine to a total candidate, keying candidates into a layer, clearing them, and
// saving and restoring the whole candidate state of a tree.
#include "fcurve/yfcurvenode.h"

#include "fcurve/yfcurverotation.h"
#include "foundation/ytrace.h"

#include <algorithm>
#include <string>

namespace ryxsdk_600
{

namespace
{

// Size of the local value buffers below and the upper bound when slots of a total candidate are
// counted or copied. The quaternion code fills four slots, so it must not drop below 4.
constexpr int kCandidateMax = YFCurveNode::kMaxLayerValues;

// Negates X, Y and Z and keeps W. For a unit quaternion this is the inverse, which is how
// ComputeCandidateForLayer cancels the layers around the one it solves for.
void Conjugate(double* q)
{
    q[0] = -q[0];
    q[1] = -q[1];
    q[2] = -q[2];
}

// The sign is what matters here: a negative product means the two quaternions lie on opposite
// sides, although q and -q are the same rotation.
double Dot4(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Setting and reading candidates

int YFCurveNode::TotalCandidateCount()
{
    // Slot 0 belongs to the node's own curve when it has one, and the children follow. A
    // quaternion node counts three slots, not four, because its total is kept as angles.
    const int own = mFCurve ? 1 : 0;
    return std::min(own + (mLayerType == eLAYER_QUATERNION_ROTATION ? 3 : GetCount()), kCandidateMax);
}

// Consumes this subtree's values from the array and returns the pointer just past them, so a
// parent can hand the rest to its next child. The layer id matters only for keyless channels; the
// total itself is stored on the base layer's nodes.
const double* YFCurveNode::CandidateSet(YTime time, const double* values, int layerId, int /*childIndex*/)
{
    // Returning the pointer unmoved tells the caller that nothing was consumed. Nodes of upper
    // layers take this exit, since a total candidate lives on layer 0.
    if (!values || mLayerId != 0) return values;
    Hold hold(this);
    const int id = GetCorrectLayerID(layerId);
    time = WarpedTime(time, true);

    // Channels without a key in any layer take their part of the value directly.
    const bool ownKeyless = !mParent && mFCurve && KeyGetCount(true) == 0;
    std::vector<int> keyless;
    for (int i = 0; i < GetCount(); ++i)
        if (KeyGetCountOnChild(i) == 0) keyless.push_back(i);
    if (ownKeyless || !keyless.empty())
    {
        // Solves for what the chosen layer must hold so that all layers together give the total.
        // With a count of 0, no layer is created and no curve value is written.
        double layerValues[kCandidateMax];
        const int n = ComputeCandidateForLayer(layerValues, values, time, id);
        YFCurveNode* layer = n > 0 ? LayerGet(id) : nullptr;
        if (n > 0 && !layer)
        {
            CreateLayerAt(id);
            layer = LayerGet(id);
        }
        Hold holdLayer(layer);
        const int own = mFCurve ? 1 : 0;
        // A channel with no key gets the solved number as the plain value of its curve, and the
        // curve's own candidate is dropped.
        const auto setDefault = [](YFCurve* curve, double value)
        {
            if (!curve) return;
            curve->SetValue(static_cast<float>(value));
            curve->CandidateClear();
        };
        if (layer && ownKeyless) setDefault(layer->mFCurve, layerValues[0]);
        // Slots at or beyond n were not filled by the solver, so children past that count are
        // skipped.
        for (int i : keyless)
            if (YFCurveNode* child = layer && own + i < n ? layer->Get(i) : nullptr)
                setDefault(child->mFCurve, layerValues[own + i]);
    }

    // The two method fields carry the state. 2 in both means a total is set and no layer has been
    // solved from it yet; 3 as the specific method means the total has been solved into a layer; 1
    // means the curves' own candidates count, or that all was cleared.
    mSpecificCandidateMethod = 2;
    mTotalCandidateMethod = 2;
    mCandidateTotalTime = time;
    const int own = mFCurve ? 1 : 0;
    if (mFCurve) mCandidateTotalValue[0] = *values++;
    if (mLayerType == eLAYER_QUATERNION_ROTATION)
    {
        // The total candidate keeps the angles; the children take the quaternion's components.
        for (int i = 0; i < 3 && own + i < kCandidateMax; ++i)
            mCandidateTotalValue[own + i] = values[i];
        // Four component children are written from three angles. Their return values are ignored,
        // and the function advances by 3 because only the angles came from the caller's array.
        double q[4];
        QuaternionOfAnglesXYZ(q, values);
        for (int i = 0; i < 4 && i < GetCount(); ++i)
            if (YFCurveNode* child = Get(i)) child->CandidateSet(time, q + i, 0, i);
        return values + 3;
    }
    for (int i = 0; i < GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        if (!child) continue;
        // The returned pointer shows whether the child consumed anything. It also becomes the
        // start of the next child's values, so the order of children fixes the layout of the
        // array.
        const double* next = child->CandidateSet(time, values, 0, i);
        // A child that takes nothing has no value here to keep.
        if (next != values && own + i < kCandidateMax) mCandidateTotalValue[own + i] = *values;
        values = next;
    }
    return values;
}

// Entry point for times not yet remapped for this node. Code that already holds this node's warped
// time must call SetSpecificLayerAt instead, or the warp would be applied twice.
const double* YFCurveNode::CandidateSetSpecificLayer(YTime time, const double* values, int layerId)
{
    return SetSpecificLayerAt(WarpedTime(time, true), values, layerId);
}

// The time is already this node's: the callers inside the chain remapped it once.
const double* YFCurveNode::SetSpecificLayerAt(YTime time, const double* values, int layerId)
{
    // Walks up the chain to the requested layer, creating it if needed, and stores the values as
    // candidates of that layer's curves. Returns the pointer past the consumed values, or the same
    // pointer if nothing was stored.
    if (!values) return values;
    Hold hold(this);
    const int id = GetCorrectLayerID(layerId);
    // Set on each node the walk passes, not just on the target, so a total candidate stored on the
    // base no longer counts as the source. FromTotalCandidateToSpecificCandidate has to put its
    // own methods back afterwards for this reason.
    mSpecificCandidateMethod = 1;
    mTotalCandidateMethod = 1;
    if (mLayerId == id)
    {
        if (YFCurve* curve = mFCurve)
        {
            const double value = *values++;
            curve->CandidateSet(time, value);
            // A curve without keys takes the number as its plain value as well as its candidate.
            // GetCandidateState saves that value separately so that it can be undone.
            if (curve->KeyGetCount() == 0) curve->SetValue(static_cast<float>(value));
        }
        for (int i = 0; i < GetCount(); ++i)
            if (YFCurveNode* child = Get(i)) values = child->CandidateSetSpecificLayer(time, values, layerId);
        return values;
    }
    if (mLayerId > id) return values; // the chain ascends: that layer cannot follow this one
    YFCurveNode* next = mNextLayer;
    // Moves on while the next layer is not above the target. With layers 0 and 2 and a request for
    // 1, node 0 stops here, because 2 > 1, and the new layer goes between them.
    if (next && next->mLayerId <= id) return next->SetSpecificLayerAt(time, values, layerId);

    // A new layer after this node, linked whole before the layer events.
    YFCurveNode* layer = NewLayer(id);
    if (!layer) return values;
    Hold holdLayer(layer);
    // The new node must point at the rest of the chain before LayerSet attaches it, otherwise the
    // layers above would be cut off.
    layer->mNextLayer = next;
    LayerSet(layer, false);
    // A layer inserted before an existing one raises its event before the values are stored; one
    // appended at the end raises it afterwards, below.
    if (next && mObjectLayer) mObjectLayer->CallbackAddEvent(YFCurveNodeEvent::eLAYER);
    values = layer->SetSpecificLayerAt(time, values, layerId);
    if (!next && mObjectLayer) mObjectLayer->CallbackAddEvent(YFCurveNodeEvent::eLAYER);
    return values;
}

// Writes nothing and returns the pointer unmoved when there is no candidate, so the caller can
// tell by comparing pointers. A quaternion node yields angles here, not components.
double* YFCurveNode::CandidateGet(double* out, int /*layerId*/)
{
    if (!IsCandidate()) return out;
    const int n = TotalCandidateCount();
    return std::copy(mCandidateTotalValue, mCandidateTotalValue + n, out);
}

// Copies the whole array whatever the number of channels and without checking for a candidate, so
// the output must have room for every slot.
void YFCurveNode::CandidateGetTotalCandidate(double* out, YTime& time)
{
    std::copy(std::begin(mCandidateTotalValue), std::end(mCandidateTotalValue), out);
    time = mCandidateTotalTime;
}

// Collects the curves' own candidates depth first, own curve before children. The time returned is
// that of the last curve visited, and it stays untouched if the subtree has no curve.
double* YFCurveNode::CandidateGetWithTime(double* out, YTime& time)
{
    if (mFCurve)
    {
        *out++ = mFCurve->CandidateGet();
        time = mFCurve->CandidateGetTime();
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) out = child->CandidateGetWithTime(out, time);
    return out;
}

// Reads one layer's candidate, solving it from the total first when that has not been done. Three
// outcomes are possible: the layer's curves are read, the values are computed without creating the
// layer, or neutral values are returned.
double* YFCurveNode::CandidateGetSpecificLayer(double* out, YTime& time, int layerId)
{
    Hold hold(this);
    const int id = GetCorrectLayerID(layerId);
    if (mSpecificCandidateMethod == 2)
    {
        if (mLayerId == id)
        {
            // Stores the solved values in the curves, so that the read further down finds them
            // there.
            FromTotalCandidateToSpecificCandidate(layerId);
        }
        else if (!mNextLayer)
        {
            // The end of the chain was reached without finding the layer. The answer is computed
            // into a local buffer, so that a mere read does not add a layer to the tree.
            double layerValues[kCandidateMax];
            const int n =
                ComputeCandidateForLayer(layerValues, mCandidateTotalValue, mCandidateTotalTime, id);
            time = mCandidateTotalTime;
            return std::copy(layerValues, layerValues + n, out);
        }
    }
    if (mLayerId == id) return CandidateGetWithTime(out, time);
    if (mNextLayer && mNextLayer->mLayerId <= id)
        return mNextLayer->CandidateGetSpecificLayer(out, time, layerId);
    // The layer does not exist and there is no unsolved total on this node, so the layer
    // contributes only its neutral values.
    if (GetCount() > kCandidateMax) return out;
    return out + GetZeroValues(out);
}

void YFCurveNode::FromTotalCandidateToSpecificCandidate(int layerId)
{
    // Runs on the base layer and only while the total is unsolved. Once the specific method is 3,
    // a repeated call does nothing.
    if (mLayerId != 0 || mTotalCandidateMethod != 2 || mSpecificCandidateMethod != 2) return;
    Hold hold(this);
    double layerValues[kCandidateMax];
    if (ComputeCandidateForLayer(layerValues, mCandidateTotalValue, mCandidateTotalTime, layerId) == 0)
        return;
    // The stored total time was warped when the candidate was set, so it goes straight to
    // SetSpecificLayerAt. That call resets both methods to 1, which is why they are assigned after
    // it and not before.
    SetSpecificLayerAt(mCandidateTotalTime, layerValues, layerId);
    mTotalCandidateMethod = 2;
    mSpecificCandidateMethod = 3;
}

// ---------------------------------------------------------------------------------------------
// Layer inversion

int YFCurveNode::ComputeCandidateForLayer(double* out, const double* total, YTime time, int layerId,
                                          int* index)
{
    const int n = GetLayerValueCount();
    // Returns 0 for missing arrays or a channel count the buffers cannot hold. Callers take 0 as
    // "nothing solved" and must then not read the output.
    if (!out || !total || n <= 0 || n > kCandidateMax) return 0;
    const int id = GetCorrectLayerID(layerId);
    // The other layers are gathered from the start of the chain, so a call on an upper layer's
    // node still accounts for the layers below it.
    YFCurveNode* base = mObjectLayer ? mObjectLayer : this;
    switch (mLayerType)
    {
    case eLAYER_NONE:
    case eLAYER_ADDITIVE:
    {
        // The layer gets what the others leave over: with a total of 10 and other layers at 3 and
        // 2, the sum is 5 and the result is 5.
        double sum[kCandidateMax] = {0.0, 0.0, 0.0, 0.0};
        base->EvaluateCurvesExceptLayerRecursiveAdd(sum, time, id, index);
        for (int i = 0; i < n; ++i)
            out[i] = total[i] - sum[i];
        return n;
    }
    case eLAYER_MULTIPLICATIVE:
    {
        // Starts at 1, the neutral factor. With a total of 12 and other layers at 2 and 3, the
        // product is 6 and the layer needs 2.
        double product[kCandidateMax] = {1.0, 1.0, 1.0, 1.0};
        base->EvaluateCurvesExceptLayerRecursiveMult(product, time, id, index);
        for (int i = 0; i < n; ++i)
            out[i] = total[i] / product[i];
        return n;
    }
    case eLAYER_EULER_ROTATION:
        if (n == 3 && !mFCurve)
        {
            // The chain combines as below * layer * above, so the layer is inverse(below) * total
            // * inverse(above). The sides matter because rotations do not commute. About a single
            // axis, with 30 degrees below, 20 above and a total of 90, the layer gets 40.
            YgeRMatrix below, above, result;
            base->EvaluateCurvesBeforeLayerRecursiveEulerXYZ(below, time, id, index);
            base->EvaluateCurvesAfterLayerRecursiveEulerXYZ(above, time, id, index);
            YmRi(below.mData, below.mData);
            YmRi(above.mData, above.mData);
            YmRR(result.mData, below.mData, RotationOfAngles(total, mRotationOrder).mData);
            YmRR(result.mData, result.mData, above.mData);
            AnglesOfRotation(out, result, mRotationOrder);
            return 3;
        }
        break;
    case eLAYER_QUATERNION_ROTATION:
        if (n == 4 && !mFCurve)
        {
            // The total holds X, Y, Z angles; its quaternion takes the base layer's side.
            double q[4];
            QuaternionOfAnglesXYZ(q, total);
            double current[4] = {0.0, 0.0, 0.0, 1.0};
            // The identity set just before stands in for components the evaluation does not write.
            // Flipping all four components of q keeps the rotation but puts it on the same side as
            // the base layer's present value, avoiding a sign jump between the two.
            base->EvaluateSpecificLayer(current, 4, time, 0, index);
            if (Dot4(q, current) < 0.0)
                for (double& c : q)
                    c = -c;
            YgeQuaternion below, above;
            base->EvaluateCurvesBeforeLayerRecursiveQuat(below, time, id, index);
            base->EvaluateCurvesAfterLayerRecursiveQuat(above, time, id, index);
            double b[4] = {below.X, below.Y, below.Z, below.W};
            double a[4] = {above.X, above.Y, above.Z, above.W};
            // Conjugates serve as inverses, which relies on unit quaternions. The order of the
            // products is the same as in the Euler case: below, total, above.
            Conjugate(b);
            Conjugate(a);
            YmQQ(out, b, q);
            YmQQ(out, out, a);
            return 4;
        }
        break;
    default:
        break;
    }
    // Reached by other layer types and by rotation nodes whose channel count or own curve does not
    // fit the rotation math. The total passes through with no other layer removed.
    std::copy(total, total + n, out);
    return n;
}

namespace
{

// Folds the raw values of every layer of the chain but one into the values.
template <class Fold>
void FoldOtherLayers(YFCurveNode* chain, double* values, YTime time, int layerId, int* index, Fold fold)
{
    // Adds to what the caller already put in values, so the caller must start with the fold's
    // neutral element: 0 for sums, 1 for products.
    for (YFCurveNode* layer = chain; layer; layer = layer->LayerGet())
    {
        if (layer->GetLayerId() == layerId) continue;
        double raw[kCandidateMax];
        // Only the slots actually evaluated are folded, since raw is not initialised; the clamp
        // keeps the loop within the buffer.
        const int n = std::min(layer->EvaluateSpecificLayer(raw, kCandidateMax, time, layer->GetLayerId(), index), kCandidateMax);
        for (int i = 0; i < n; ++i)
            fold(values[i], raw[i]);
    }
}

} // namespace

void YFCurveNode::EvaluateCurvesExceptLayerRecursiveAdd(double* values, YTime time, int layerId, int* index)
{
    FoldOtherLayers(this, values, time, layerId, index, [](double& v, double raw) { v += raw; });
}

void YFCurveNode::EvaluateCurvesExceptLayerRecursiveMult(double* values, YTime time, int layerId, int* index)
{
    FoldOtherLayers(this, values, time, layerId, index, [](double& v, double raw) { v *= raw; });
}

void YFCurveNode::LayerRotation(YgeRMatrix& matrix, YTime time, int* index)
{
    // Angles that the evaluation does not fill stay at zero. Each layer is converted with its own
    // rotation order, not that of the node being solved.
    double angles[3] = {0.0, 0.0, 0.0};
    EvaluateSpecificLayer(angles, 3, time, mLayerId, index);
    matrix = RotationOfAngles(angles, mRotationOrder);
}

void YFCurveNode::LayerQuaternion(double* q, YTime time, int* index)
{
    // Starts from the identity quaternion, so a layer that evaluates to nothing leaves the product
    // unchanged.
    q[0] = q[1] = q[2] = 0.0;
    q[3] = 1.0;
    EvaluateSpecificLayer(q, 4, time, mLayerId, index);
}

void YFCurveNode::EvaluateCurvesBeforeLayerRecursiveEulerXYZ(YgeRMatrix& matrix, YTime time, int layerId,
                                                             int* index)
{
    // Multiplies each layer onto the right in ascending order. The loop can stop at the first
    // layer that is not below the target because the chain is sorted by id.
    for (YFCurveNode* layer = this; layer && layer->mLayerId < layerId; layer = layer->mNextLayer)
    {
        YgeRMatrix rotation;
        layer->LayerRotation(rotation, time, index);
        YmRR(matrix.mData, matrix.mData, rotation.mData);
    }
}

void YFCurveNode::EvaluateCurvesAfterLayerRecursiveEulerXYZ(YgeRMatrix& matrix, YTime time, int layerId,
                                                            int* index)
{
    for (YFCurveNode* layer = this; layer; layer = layer->mNextLayer)
    {
        // Lower layers and the target itself are skipped rather than ending the walk, since the
        // layers wanted here come after them.
        if (layer->mLayerId <= layerId) continue;
        YgeRMatrix rotation;
        layer->LayerRotation(rotation, time, index);
        YmRR(matrix.mData, matrix.mData, rotation.mData);
    }
}

namespace
{

// Multiplies on the right, so successive calls build the product in chain order, as the matrix
// versions do.
void MultiplyInto(YgeQuaternion& q, const double* by)
{
    double r[4] = {q.X, q.Y, q.Z, q.W};
    YmQQ(r, r, by);
    q.X = r[0];
    q.Y = r[1];
    q.Z = r[2];
    q.W = r[3];
}

} // namespace

void YFCurveNode::EvaluateCurvesBeforeLayerRecursiveQuat(YgeQuaternion& q, YTime time, int layerId,
                                                         int* index)
{
    // Same ascending walk and early stop as the Euler version; the target layer is left out.
    for (YFCurveNode* layer = this; layer && layer->mLayerId < layerId; layer = layer->mNextLayer)
    {
        double rotation[4];
        layer->LayerQuaternion(rotation, time, index);
        MultiplyInto(q, rotation);
    }
}

void YFCurveNode::EvaluateCurvesAfterLayerRecursiveQuat(YgeQuaternion& q, YTime time, int layerId, int* index)
{
    for (YFCurveNode* layer = this; layer; layer = layer->mNextLayer)
    {
        if (layer->mLayerId <= layerId) continue;
        double rotation[4];
        layer->LayerQuaternion(rotation, time, index);
        MultiplyInto(q, rotation);
    }
}

// ---------------------------------------------------------------------------------------------
// Clearing and keying

void YFCurveNode::CandidateClear(int layerId, bool withFollowingLayers)
{
    const int id = GetCorrectLayerID(layerId);
    // Passes the request up the chain. If the chain has no such layer, nothing is cleared.
    if (mLayerId != id)
    {
        if (mNextLayer && mNextLayer->mLayerId <= id)
            mNextLayer->CandidateClear(layerId, withFollowingLayers);
        return;
    }
    if (mFCurve) mFCurve->CandidateClear();
    mSpecificCandidateMethod = 1;
    mTotalCandidateMethod = 1;
    // Plus infinity stands for "no time": CandidateKey tests for it to decide whether the
    // candidate comes with a time of its own.
    mCandidateTotalTime = YTime::kPlusInfinity;
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->CandidateClear(layerId, withFollowingLayers);
    if (withFollowingLayers) CandidateClearSubLayers();
}

void YFCurveNode::CandidateClearSubLayers()
{
    if (!mNextLayer) return;
    // Recurses first, so with layers 0, 1 and 2 a call on the base clears 2 and then 1. Passing
    // false keeps each layer from clearing its followers again.
    mNextLayer->CandidateClearSubLayers();
    mNextLayer->CandidateClear(mNextLayer->mLayerId, false);
}

// Turns the current candidate, or the evaluated value if there is none, into keys on one layer. It
// gathers the total, solves it for the layer, stores the result as that layer's candidate, keys
// the curves and finally clears the candidates of the whole chain.
int YFCurveNode::CandidateKey(int* index, int layerId, const bool* channels, bool keyNeutral,
                              unsigned interpolation, unsigned tangentMode, bool brk, bool overwrite,
                              YTime time, double tolerance)
{
    Hold hold(this);
    YFCurveNode* base = mObjectLayer ? mObjectLayer : this;
    Hold holdBase(base);
    const int n = GetLayerValueCount();
    // Nodes with no channels or too many skip the keying but still have their candidates cleared
    // at the end.
    if (n > 0 && n <= kCandidateMax && GetCount() <= kCandidateMax)
    {
        double neutral[kCandidateMax] = {0.0, 0.0, 0.0, 0.0};
        GetZeroValues(neutral);
        const int id = GetCorrectLayerID(layerId);
        const int own = mFCurve ? 1 : 0;
        const bool quaternion = mLayerType == eLAYER_QUATERNION_ROTATION;

        // The candidate: the total one (or, with method 1, each curve's own), else the evaluation.
        double values[kCandidateMax] = {0.0, 0.0, 0.0, 0.0};
        YTime candidateTime = YTime::kPlusInfinity;
        const auto evaluate = [&](YTime t)
        {
            ValueSink sink{values, kCandidateMax};
            GeneralEvaluateTo(sink, t, index, true);
        };
        if (IsCandidate())
        {
            candidateTime = mCandidateTotalTime;
            std::copy(std::begin(mCandidateTotalValue), std::end(mCandidateTotalValue), values);
            // With method 1 the stored total may be older than the curves' candidates, so the
            // values are taken from the curves instead.
            if (mSpecificCandidateMethod == 1)
            {
                if (mFCurve) values[0] = mFCurve->CandidateGet();
                if (quaternion)
                {
                    // The children hold quaternion components while the total layout expects
                    // angles, hence the conversion. A child without a curve leaves its identity
                    // component in place.
                    double q[4] = {0.0, 0.0, 0.0, 1.0};
                    for (int i = 0; i < 4 && i < GetCount(); ++i)
                        if (YFCurve* curve = Get(i)->mFCurve) q[i] = curve->CandidateGet();
                    if (own + 3 <= kCandidateMax) AnglesXYZOfQuaternion(values + own, q);
                }
                else
                {
                    for (int i = 0; i < GetCount() && own + i < kCandidateMax; ++i)
                        if (YFCurve* curve = Get(i)->mFCurve) values[own + i] = curve->CandidateGet();
                }
            }
        }
        else
        {
            evaluate(time);
        }
        // A time the caller gives is mapped through the warp; a candidate's time already was.
        if (time == YTime::kPlusInfinity)
        {
            time = candidateTime;
        }
        else
        {
            // Also reached by a candidate set only on a specific layer, since that does not record
            // a total time; the evaluation then replaces the values read above. It has to run
            // before the next step, because it takes the caller's time and not the warped one.
            if (candidateTime == YTime::kPlusInfinity)
            {
                candidateTime = time;
                evaluate(time);
            }
            time = base->WarpedTime(time, true);
        }

        // May be null at this point: a missing layer is created only when the values are stored
        // below. The uses before that therefore test it first.
        YFCurveNode* layer = LayerGet(id);
        const bool euler = mLayerType == eLAYER_EULER_ROTATION;
        const bool derived = mSpecificCandidateMethod == 2 || mSpecificCandidateMethod == 3;
        // The equivalent angles closest to the layer's present ones (not for the spheric order).
        const auto closestToPresent = [&](double* angles)
        {
            // Many angle triples describe the same rotation, and the matrix solution returns just
            // one of them. If the layer is at 350 degrees and the solution is -10, keying 350
            // avoids a full turn between neighbouring keys.
            const int* axes = EulerAxesOfOrder(mRotationOrder);
            double present[3] = {0.0, 0.0, 0.0};
            if (!axes || layer->EvaluateSpecificLayer(present, 3, time, id, index) < 3) return;
            YVNGetContinuousRotation(angles, angles, present, axes);
        };
        double layerValues[kCandidateMax] = {0.0, 0.0, 0.0, 0.0};
        bool key = false;
        if (!keyNeutral && candidateTime != YTime::kPlusInfinity)
        {
            // Solved even with method 1, because the count decides whether to key. The layer's own
            // evaluation then overwrites the solved values, so a specific candidate is not put
            // through the inversion.
            key = ComputeCandidateForLayer(layerValues, values, time, id, index) > 0;
            if (layer && mSpecificCandidateMethod == 1)
                layer->EvaluateSpecificLayer(layerValues, kCandidateMax, time, id, index, true);
            else if (layer && euler && derived)
                closestToPresent(layerValues);
        }
        else if (keyNeutral && time != YTime::kPlusInfinity)
        {
            // Keying neutral values needs a time but no candidate. If neither the caller nor the
            // candidate gives a time, key stays false and nothing is written.
            std::copy(neutral, neutral + kCandidateMax, layerValues);
            if (layer && euler && derived) closestToPresent(layerValues);
            key = true;
        }
        if (key)
        {
            // Must come before the keying: it creates the layer if it is missing and gives the
            // curves the candidates that CandidateKeySpecificLayer turns into keys.
            SetSpecificLayerAt(time, layerValues, layerId);
            CandidateKeySpecificLayer(index, layerId, channels, interpolation, tangentMode, brk, overwrite,
                                      time, tolerance);
        }
    }
    // Runs whether or not anything was keyed, and from the base, so no layer keeps a leftover
    // candidate.
    base->CandidateClear(0, true);
    return 0;
}

int YFCurveNode::CandidateKeySpecificLayer(int* index, int layerId, const bool* channels,
                                           unsigned interpolation, unsigned tangentMode, bool brk,
                                           bool overwrite, YTime time, double tolerance)
{
    Hold hold(this);
    const int id = GetCorrectLayerID(layerId);
    if (mLayerId != id)
    {
        // Unlike SetSpecificLayerAt, this does not create a missing layer; nothing is keyed in
        // that case.
        if (mNextLayer && mNextLayer->mLayerId <= id)
            mNextLayer->CandidateKeySpecificLayer(index, layerId, channels, interpolation, tangentMode, brk,
                                                  overwrite, time, tolerance);
        return 0;
    }
    if (mFCurve && ChannelEnabled(channels, 0))
        mFCurve->CandidateKey(index, interpolation, tangentMode, brk, overwrite, time, tolerance);
    // Flag i decides on child i, and the flags are then rebased because a child tests its own
    // curve against flag 0. The flag at index 2 here is what child 2 sees at index 0.
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && ChannelEnabled(channels, i))
            child->CandidateKeySpecificLayer(index, layerId, ChannelsFrom(channels, i), interpolation,
                                             tangentMode, brk, overwrite, time, tolerance);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Candidate state

void YFCurveNode::GetCandidateState(YFCurveNodeCandidateState& state)
{
    // Follows the layers in a loop and the children by recursion, so each child's state carries
    // its own layer chain.
    YFCurveNodeCandidateState* s = &state;
    for (YFCurveNode* node = this; node; node = node->mNextLayer)
    {
        // Drops anything left from an earlier use of the same state object, so the saved tree
        // matches the present one.
        s->mSubStates.clear();
        s->mLayerState.reset();
        s->mLayerId = node->mLayerId;
        s->mSpecificCandidateMethod = node->mSpecificCandidateMethod;
        s->mTotalCandidateMethod = node->mTotalCandidateMethod;
        std::copy(std::begin(node->mCandidateTotalValue), std::end(node->mCandidateTotalValue),
                  s->mCandidateTotalValue);
        s->mCandidateTotalTime = node->mCandidateTotalTime;
        // Without a curve, the three curve fields keep whatever the state held before; the restore
        // reads them only for nodes that have a curve.
        if (YFCurve* curve = node->mFCurve)
        {
            s->mCandidateSpecificValue = curve->CandidateGet();
            s->mCandidateSpecificTime = curve->CandidateGetTime();
            s->mFCurveValue = curve->GetValue();
        }
        for (int i = 0; i < node->GetCount(); ++i)
        {
            // A state is added even for a missing child, so that index i in the list always means
            // child i.
            auto sub = std::make_unique<YFCurveNodeCandidateState>();
            if (YFCurveNode* child = node->Get(i)) child->GetCandidateState(*sub);
            s->mSubStates.push_back(std::move(sub));
        }
        if (!node->mNextLayer) break;
        s->mLayerState = std::make_unique<YFCurveNodeCandidateState>();
        s = s->mLayerState.get();
    }
}

void YFCurveNode::RestoreCandidateState(const YFCurveNodeCandidateState& state)
{
    mSpecificCandidateMethod = state.mSpecificCandidateMethod;
    mTotalCandidateMethod = state.mTotalCandidateMethod;
    std::copy(std::begin(state.mCandidateTotalValue), std::end(state.mCandidateTotalValue),
              mCandidateTotalValue);
    mCandidateTotalTime = state.mCandidateTotalTime;
    if (YFCurve* curve = mFCurve)
    {
        curve->CandidateSet(state.mCandidateSpecificTime, state.mCandidateSpecificValue);
        // The plain value is put back too, because setting candidates on a curve without keys
        // changes it.
        curve->SetValue(static_cast<float>(state.mFCurveValue));
    }
    // Children and saved states are matched by index up to the shorter count. Passing false
    // restores the layers of a child without removing any.
    const int subStates = static_cast<int>(state.mSubStates.size());
    for (int i = 0; i < GetCount() && i < subStates; ++i)
        if (YFCurveNode* child = Get(i); child && state.mSubStates[static_cast<std::size_t>(i)])
            child->SetCandidateState(*state.mSubStates[static_cast<std::size_t>(i)], false);
}

void YFCurveNode::SetCandidateState(const YFCurveNodeCandidateState& state, bool removeLayers)
{
    Hold hold(this);
    // Only the base removes layers, namely those that did not exist when the state was saved. With
    // saved layers 1 and 3 and present layers 1, 2 and 3, layer 2 goes.
    if (mLayerId == 0 && removeLayers)
    {
        // Both chains ascend: each following layer meets the first layer state not below it.
        const YFCurveNodeCandidateState* s = state.mLayerState.get();
        YFCurveNode* layer = mNextLayer;
        while (layer)
        {
            while (s && s->mLayerId < layer->mLayerId)
                s = s->mLayerState.get();
            // The successor is fetched and held first, since the current layer may be removed
            // before the loop moves on.
            YFCurveNode* next = layer->mNextLayer;
            Hold holdNext(next);
            if (!s || s->mLayerId != layer->mLayerId) RemoveLayer(layer->mLayerId, true);
            layer = next;
        }
    }
    const YFCurveNodeCandidateState* s = &state;
    // Pairs nodes and states by position along the two chains and stops at the end of the shorter
    // one.
    for (YFCurveNode* node = this; node && s; node = node->mNextLayer, s = s->mLayerState.get())
    {
        Hold holdNode(node);
        node->RestoreCandidateState(*s);
    }
}

void YFCurveNodeCandidateState::Dump(int depth) const
{
    // One space per level. A negative depth is treated as 0, since the cast would otherwise turn
    // it into a huge length.
    const std::string pad(static_cast<std::size_t>(std::max(depth, 0)), ' ');
    const char* p = pad.c_str();
    YNoTraceFnc("%smSpecificCandidateMethod = %d\n", p, mSpecificCandidateMethod);
    YNoTraceFnc("%smTotalCandidateMethod = %d\n", p, mTotalCandidateMethod);
    YNoTraceFnc("%smCandidateTotalValue = %f, %f, %f, %f\n", p, mCandidateTotalValue[0],
                mCandidateTotalValue[1], mCandidateTotalValue[2], mCandidateTotalValue[3]);
    YNoTraceFnc("%smCandidateTotalTime = %f\n", p, mCandidateTotalTime.GetSecondDouble());
    YNoTraceFnc("%smCandidateSpecificValue = %f\n", p, mCandidateSpecificValue);
    YNoTraceFnc("%smFCurveValue = %f\n", p, mFCurveValue);
    YNoTraceFnc("%smCandidateSpecificTime = %f\n", p, mCandidateSpecificTime.GetSecondDouble());
    YNoTraceFnc("%smLayerState:\n", p);
    // The following layer prints one level deeper, so a chain of layers shows as growing
    // indentation, just as nested children do.
    if (mLayerState) mLayerState->Dump(depth + 1);
    for (std::size_t i = 0; i < mSubStates.size(); ++i)
    {
        YNoTraceFnc("%smSubStates[%d]:\n", p, static_cast<int>(i));
        if (mSubStates[i]) mSubStates[i]->Dump(depth + 1);
    }
}

} // namespace ryxsdk_600
