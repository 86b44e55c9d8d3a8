// YFCurveNode over all its curves at once: key counts, first, last, previous and next key times,
// animated intervals, keys at a time, keys from value arrays with Euler continuity, default values,
// copies with layers, span deletion and span replacement per layer type.
#include "fcurve/yfcurvenode.h"

#include "fcurve/yfcurverotation.h"
#include "foundation/ymathutils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ryxsdk_600
{

namespace
{

// The key of the curve at the time: its fractional position must be whole, or within the tolerance
// (key-index units) of the nearest whole number, halves rounded away from zero. -1 when none.
int KeyAtTime(YFCurve* curve, YTime time, int* index, double tolerance)
{
    // With tolerance 0.1, position 2.95 rounds to 3 and gives key 3, while 2.8 is 0.2 away and
    // gives -1. The final test rejects a position that rounds up to the key count.
    const double position = curve->KeyFind(time, index);
    if (position < 0.0) return -1;
    const double key = tolerance == 0.0 ? position : std::round(position);
    if (tolerance == 0.0 ? key != std::floor(position) : !(std::fabs(key - position) < tolerance)) return -1;
    return key < curve->KeyGetCount() ? static_cast<int>(key) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Counting and first and last keys

int YFCurveNode::KeyGetCount(bool withLayers)
{
    // Children are counted without their own layers. The next layer is asked with true and counts
    // its own children in turn, so no layer of this node is counted twice.
    int count = mFCurve ? mFCurve->KeyGetCount() : 0;
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) count += child->KeyGetCount(false);
    if (withLayers && mNextLayer) count += mNextLayer->KeyGetCount(true);
    return count;
}

// Adds up the keys of child i in this layer and in each one above it. Layers without such a child
// add nothing.
int YFCurveNode::KeyGetCountOnChild(int i)
{
    int count = 0;
    for (YFCurveNode* layer = this; layer; layer = layer->mNextLayer)
        if (YFCurveNode* child = layer->Get(i)) count += child->KeyGetCount(false);
    return count;
}

// Shared search behind KeyGetFirst and KeyGetLast. A key already passed in takes part in the
// comparison, so callers wanting a fresh search must set it to null. The comparison is strict, so
// of several keys at the same time the first one met stays.
void YFCurveNode::InternalKeyGetEnd(YFCurveKey*& key, const bool* channels, bool withLayers, bool last)
{
    if (ChannelEnabled(channels, 0) && mFCurve && mFCurve->KeyGetCount() > 0)
    {
        YFCurveKey* candidate = mFCurve->KeyGetPtr(last ? mFCurve->KeyGetCount() - 1 : 0);
        if (!key || (last ? candidate->GetTime() > key->GetTime() : candidate->GetTime() < key->GetTime()))
            key = candidate;
    }
    if (withLayers && mNextLayer) mNextLayer->InternalKeyGetEnd(key, channels, true, last);
    // A child tests its own curve as channel 0, so it is given the channel list starting at its
    // own entry.
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && ChannelEnabled(channels, i))
            child->InternalKeyGetEnd(key, ChannelsFrom(channels, i), withLayers, last);
}

void YFCurveNode::KeyGetFirst(YFCurveKey*& key, const bool* channels, bool withLayers)
{
    InternalKeyGetEnd(key, channels, withLayers, false);
}

void YFCurveNode::KeyGetLast(YFCurveKey*& key, const bool* channels, bool withLayers)
{
    InternalKeyGetEnd(key, channels, withLayers, true);
}

YTime YFCurveNode::GetFirstKeyTime(const bool* channels, bool withLayers)
{
    // Without any key the first time is minus infinity, and GetLastKeyTime answers plus infinity,
    // so the pair then spans all time instead of being empty.
    YFCurveKey* key = nullptr;
    KeyGetFirst(key, channels, withLayers);
    return key ? key->GetTime() : YTime::kMinusInfinity;
}

YTime YFCurveNode::GetLastKeyTime(const bool* channels, bool withLayers)
{
    YFCurveKey* key = nullptr;
    KeyGetLast(key, channels, withLayers);
    return key ? key->GetTime() : YTime::kPlusInfinity;
}

// ---------------------------------------------------------------------------------------------
// Intervals

bool YFCurveNode::GetAnimationIntervalRecursive(YTime& start, YTime& stop)
{
    // Only widens start and stop, and visits every child and layer even after a key is found,
    // because a later one may reach further. Keys are taken as sorted by time, so the first and
    // last of a curve are enough.
    bool found = false;
    if (mFCurve && mFCurve->KeyGetCount() > 0)
    {
        start = std::min(start, mFCurve->KeyGetTime(0));
        stop = std::max(stop, mFCurve->KeyGetTime(mFCurve->KeyGetCount() - 1));
        found = true;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && child->GetAnimationIntervalRecursive(start, stop)) found = true;
    if (mNextLayer && mNextLayer->GetAnimationIntervalRecursive(start, stop)) found = true;
    return found;
}

bool YFCurveNode::GetAnimationInterval(YTime& start, YTime& stop)
{
    // The search runs on local limits, so the caller's interval stays untouched when there are no
    // keys and is otherwise only widened: 2 to 5 seconds with keys from 3 to 9 becomes 2 to 9.
    YTime first = YTime::kPlusInfinity;
    YTime last = YTime::kMinusInfinity;
    if (!GetAnimationIntervalRecursive(first, last)) return false;
    start = std::min(start, first);
    stop = std::max(stop, last);
    return true;
}

bool YFCurveNode::GetTimeSpan(YTime& start, YTime& stop)
{
    // Unlike GetAnimationInterval, the values passed in are discarded. Without keys the result is
    // false and start stays at plus infinity, after stop.
    start = YTime::kPlusInfinity;
    stop = YTime::kMinusInfinity;
    return GetAnimationIntervalRecursive(start, stop);
}

// ---------------------------------------------------------------------------------------------
// Keys at a time

int YFCurveNode::IsKey(const YTime& time, int* index, const bool* channels, double tolerance, double minimum,
                       double maximum)
{
    // The result is 2 when every tested curve has a matching key, 1 when some do and 0 when none
    // does: two matches out of three curves give 1. With no curve tested both counts are 0, so the
    // result is 2.
    int tested = 0;
    int matched = 0;
    IsKeyRecursive(time, tested, matched, index, channels, tolerance, minimum, maximum);
    if (matched == tested) return 2;
    return matched > 0 ? 1 : 0;
}

void YFCurveNode::IsKeyRecursive(const YTime& time, int& tested, int& matched, int* index, const bool* channels,
                                 double tolerance, double minimum, double maximum)
{
    if (mFCurve && ChannelEnabled(channels, 0))
    {
        ++tested;
        const int key = KeyAtTime(mFCurve, time, index, tolerance);
        if (key >= 0)
        {
            // A key at the right time still counts as a miss when its value lies outside minimum
            // to maximum, both limits included.
            const double value = mFCurve->KeyGetValue(key);
            if (value >= minimum && value <= maximum) ++matched;
        }
    }
    // Children are entered whether or not their channel is enabled; the test on their own curve
    // decides. Further layers are not looked at.
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i))
            child->IsKeyRecursive(time, tested, matched, index, ChannelsFrom(channels, i), tolerance, minimum,
                                  maximum);
}

bool YFCurveNode::DeleteKey(const YTime& time, const bool* channels, double tolerance)
{
    Hold hold(this);
    bool removed = false;
    if (mFCurve && ChannelEnabled(channels, 0))
    {
        const int key = KeyAtTime(mFCurve, time, nullptr, tolerance);
        // A result of 0 from KeyRemove is taken as success; anything else does not count as a
        // removal.
        if (key >= 0 && mFCurve->KeyRemove(key) == 0) removed = true;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && ChannelEnabled(channels, i) &&
                                         child->DeleteKey(time, ChannelsFrom(channels, i), tolerance))
            removed = true;
    // Cached candidate totals may have been computed with the removed key, so they are cleared
    // from the object layer, reached through the parent when there is one. If nothing was removed
    // the caches stay.
    if (removed)
    {
        YFCurveNode* owner = mParent ? mParent : this;
        if (YFCurveNode* base = owner->mObjectLayer) base->CandidateClear(0, true);
    }
    return removed;
}

// The neighbouring key is looked at as well: a time a hair past a key (less than a millionth of the
// segment) would otherwise give the key before it.
YTime YFCurveNode::GetPrevKeyTime(YTime time, const bool* channels)
{
    // The time itself stands for "no earlier key", so callers compare the result with what they
    // passed in.
    YTime result = time;
    if (mFCurve && ChannelEnabled(channels, 0) && mFCurve->KeyGetCount() > 0)
    {
        const int count = mFCurve->KeyGetCount();
        // The small step down moves a time exactly on a key to the key before it: position 3
        // becomes 2.999999 and gives key 2, while 3.4 gives key 3.
        const double k = std::floor(mFCurve->KeyFind(time) - 0.000001);
        // A k of -1 is let through because key 0, its right neighbour, may still lie before the
        // time.
        if (k >= -1.0 && k < count)
        {
            int key = static_cast<int>(k);
            if (key + 1 < count && mFCurve->KeyGetTime(key + 1) < time) ++key;
            if (key >= 0 && mFCurve->KeyGetTime(key) < time) result = mFCurve->KeyGetTime(key);
        }
    }
    for (int i = 0; i < GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        if (!child || !ChannelEnabled(channels, i)) continue;
        const YTime t = child->GetPrevKeyTime(time, ChannelsFrom(channels, i));
        // A child that returns the time has found nothing. Among real results the latest wins, as
        // it is the nearest before the time.
        if (t < time && (result == time || t > result)) result = t;
    }
    return result;
}

YTime YFCurveNode::GetNextKeyTime(YTime time, const bool* channels)
{
    // Mirrors GetPrevKeyTime: an unchanged time means that no later key exists.
    YTime result = time;
    if (mFCurve && ChannelEnabled(channels, 0) && mFCurve->KeyGetCount() > 0)
    {
        const int count = mFCurve->KeyGetCount();
        // Here the small step goes up, so position 3 gives key 4. A time a hair before key 3 would
        // also give 4, which is why the key before is checked next. A k equal to the key count is
        // let through for the same check on the last key.
        const double k = std::ceil(mFCurve->KeyFind(time) + 0.000001);
        if (k >= 0.0 && k <= count)
        {
            int key = static_cast<int>(k);
            if (key - 1 >= 0 && mFCurve->KeyGetTime(key - 1) > time) --key;
            if (key < count && mFCurve->KeyGetTime(key) > time) result = mFCurve->KeyGetTime(key);
        }
    }
    for (int i = 0; i < GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        if (!child || !ChannelEnabled(channels, i)) continue;
        const YTime t = child->GetNextKeyTime(time, ChannelsFrom(channels, i));
        // The earliest of the later times is the nearest one.
        if (t > time && (result == time || t < result)) result = t;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Keys from values

const double* YFCurveNode::KeyAdd(YTime time, const double* values)
{
    // The array is read depth first, one value per curve, and the returned pointer is where the
    // next node goes on reading. Null is handed straight back, and nothing is added.
    if (!values) return values;
    Hold hold(this);
    if (mFCurve)
    {
        // Values are narrowed to float. The new key is cubic with automatic tangents, so its
        // slopes do not have to be supplied.
        YFCurveKey key;
        key.Set(time, static_cast<float>(*values++), YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f,
                0, YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT, 0.0f, 0.0f);
        mFCurve->KeyAdd(time, key);
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) values = child->KeyAdd(time, values);
    return values;
}

// True for a node without a curve of its own whose three children are each a single curve, the
// shape in which three consecutive values form one rotation.
bool YFCurveNode::IsEulerShape()
{
    if (mFCurve || GetCount() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (YFCurveNode* child = Get(i); !child || !child->mFCurve || child->GetCount() != 0) return false;
    return true;
}

const double* YFCurveNode::KeyAppend(YTime time, const double* values, bool continuousRotation)
{
    if (!values) return values;
    if (mFCurve) mFCurve->KeyAppendFast(time, static_cast<float>(*values++));
    // The three angles have to be adjusted together, so this happens on the node that holds them,
    // and the children are called with false. Any other shape takes the values as they are.
    if (continuousRotation && IsEulerShape())
    {
        double angles[3];
        GetContinuousRotation(angles, values, time);
        for (int i = 0; i < 3; ++i)
            Get(i)->mFCurve->KeyAppendFast(time, static_cast<float>(angles[i]));
        return values + 3;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) values = child->KeyAppend(time, values, false);
    return values;
}

void YFCurveNode::GetContinuousRotation(double* out, const double* values, YTime time)
{
    // Without the Euler shape or known axes for the rotation order, the three values are copied
    // unchanged.
    const int* axes = EulerAxesOfOrder(mRotationOrder);
    if (!IsEulerShape() || !axes)
    {
        std::copy(values, values + 3, out);
        return;
    }
    double previous[3];
    // The reference is the rotation at the previous key of any of the three curves. When there is
    // none, GetPrevKeyTime returns the time itself and the curves' values there serve instead.
    ChildAngles(previous, GetPrevKeyTime(time, nullptr));
    YVNGetContinuousRotation(out, values, previous, axes);
}

// Finds what to add to each angle so that the triple continues previous, and returns whether the
// flipped form was used. On a flip the middle angle is negated before its offset is added: 10,
// 100, 20 next to 190, 80, 200 gives offsets of 180 each, and 180 - 100 is 80.
bool YFCurveNode::GetContinuousOffset(double* out, const double* values, const double* previous)
{
    bool flip = false;
    if (const int* axes = EulerAxesOfOrder(mRotationOrder))
    {
        double closest[3];
        flip = YVNGetContinuousRotation(closest, values, previous, axes);
    }
    const double v[3] = {flip ? values[0] + 180.0 : values[0], flip ? 180.0 - values[1] : values[1],
                         flip ? values[2] + 180.0 : values[2]};
    for (int i = 0; i < 3; ++i)
    {
        // Whole turns are rounded to the nearest, so each angle ends within half a turn of the
        // previous one. From 5 with previous 350, 345 / 360 is about 0.96, k becomes 1 and the
        // offset 360 gives 365. The limit just above 0.5 keeps an exact half turn from being
        // rounded up.
        const double turns = (previous[i] - v[i]) / 360.0;
        double k = std::trunc(turns);
        const double fraction = turns - k;
        if (fraction > 0.5000000000000002)
            k += 1.0;
        else if (fraction < -0.5000000000000002)
            k -= 1.0;
        out[i] = 360.0 * k + (flip ? 180.0 : 0.0);
    }
    return flip;
}

// Returns the curves' own stored values, not an evaluation at a time. The pointer returned is just
// past the last one written.
double* YFCurveNode::GetValue(double* out)
{
    if (mFCurve) *out++ = mFCurve->GetValue();
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) out = child->GetValue(out);
    return out;
}

const double* YFCurveNode::SetValue(const double* values)
{
    if (!values) return values;
    Hold hold(this);
    // Same order as GetValue, so an array filled there can be handed back here. Values are
    // narrowed to float on the way.
    if (mFCurve) mFCurve->SetValue(static_cast<float>(*values++));
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) values = child->SetValue(values);
    return values;
}

// ---------------------------------------------------------------------------------------------
// Copies

void YFCurveNode::SingleLayerCopyFrom(YFCurveNode* source, bool move)
{
    // Copying a node onto itself stops here, before a move could detach its own curve.
    if (!source || source == this) return;
    Hold hold(this);
    Hold holdSource(source);
    mSpecificCandidateMethod = source->mSpecificCandidateMethod;
    mTotalCandidateMethod = source->mTotalCandidateMethod;
    std::copy(std::begin(source->mCandidateTotalValue), std::end(source->mCandidateTotalValue),
              mCandidateTotalValue);
    mCandidateTotalTime = source->mCandidateTotalTime;
    // A source without a curve leaves this node's curve in place.
    if (YFCurve* curve = source->mFCurve)
    {
        if (move)
        {
            // Detached from the source before it is attached here, so the curve never belongs to
            // two nodes at once. The source is left without a curve.
            source->FCurveSet(nullptr, false);
            FCurveSet(curve, true);
        }
        else if (mFCurve)
        {
            // The node keeps its own curve object and takes over the content, so no new curve has
            // to be attached.
            mFCurve->CopyFrom(*curve, true);
        }
        else
        {
            FCurveSet(curve->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity), true);
        }
    }
    SetLayerType(source->mLayerType, nullptr);
    // Children are matched by position up to the shorter list, and extra ones on either side are
    // left alone. CopyFrom brings each child's own layers along, even though this node's layers
    // are not copied here.
    for (int i = 0; i < GetCount() && i < source->GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        YFCurveNode* sourceChild = source->Get(i);
        if (child && sourceChild) child->CopyFrom(sourceChild, move);
    }
}

void YFCurveNode::CopyFrom(YFCurveNode* source, bool move)
{
    Hold hold(this);
    SingleLayerCopyFrom(source, move);
    LayerCopyFromRecursive(source, move);
}

void YFCurveNode::LayerCopyFromRecursive(YFCurveNode* source, bool move)
{
    if (!source || source == this) return;
    Hold hold(this);
    YFCurveNode* sourceLayer = source->mNextLayer;
    if (!sourceLayer)
    {
        // A source without further layers means that this node must not have any either. The link
        // is cleared before the layer is destroyed, so the node never points to a dead layer.
        DestroyNode(std::exchange(mNextLayer, nullptr));
        return;
    }
    Hold holdSource(sourceLayer);
    const int id = sourceLayer->mLayerId;
    // Makes the next layer carry the source layer's id, relying on rising ids. With layers 1 and 3
    // here and 2 in the source, layer 1 is removed, a new layer 2 is linked before 3, and the loop
    // ends.
    for (;;)
    {
        YFCurveNode* layer = mNextLayer;
        if (layer && layer->mLayerId == id) break;
        if (!layer || id < layer->mLayerId)
        {
            // A layer with the source's id, linked before the present next layer.
            YFCurveNode* created = NewLayer(id);
            if (!created) return;
            // The rest of the chain is attached to the new layer first; otherwise it would be lost
            // when the new one takes its place.
            created->mNextLayer = layer;
            LayerSet(created, false);
        }
        else
        {
            // The layers above are taken over before this one is destroyed, and its own link is
            // cut so that they do not go with it.
            mNextLayer = std::exchange(layer->mNextLayer, nullptr);
            DestroyNode(layer);
        }
    }
    // CopyFrom on the matched layer treats the layers above it in the same way, so one step per
    // call covers the whole chain.
    mNextLayer->CopyFrom(sourceLayer, move);
}

YFCurveNode* YFCurveNode::InsertOrCopyLayer(int id, YFCurveNode* source)
{
    // Copies into one layer and leaves those above it alone. A null source just makes sure the
    // layer exists, and the result is null if it could not be created.
    Hold hold(this);
    YFCurveNode* layer = LayerGet(id);
    if (!layer)
    {
        CreateLayerAt(id);
        layer = LayerGet(id);
    }
    if (layer && source) layer->SingleLayerCopyFrom(source, false);
    return layer;
}

YFCurveNode* YFCurveNode::SingleLayerCopy(YTime start, YTime stop)
{
    // The caller receives a new node and has to dispose of it. The curves take the keys from start
    // to stop, while the candidate state is copied whole.
    auto* copy = new YFCurveNode(GetName(), GetTimeWarpName(), GetDataType(), mLayerType, mLayerId);
    copy->mSpecificCandidateMethod = mSpecificCandidateMethod;
    copy->mTotalCandidateMethod = mTotalCandidateMethod;
    std::copy(std::begin(mCandidateTotalValue), std::end(mCandidateTotalValue), copy->mCandidateTotalValue);
    copy->mCandidateTotalTime = mCandidateTotalTime;
    if (mFCurve) copy->mFCurve = mFCurve->Copy(start, stop);
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) copy->Add(child->Copy(start, stop));
    return copy;
}

YFCurveNode* YFCurveNode::Copy(YTime start, YTime stop)
{
    YFCurveNode* copy = SingleLayerCopy(start, stop);
    if (mNextLayer)
    {
        // The first upper layer is created in advance so that its flags can be set.
        // LayerCopyFromRecursive then finds a layer with the right id and fills it.
        if (YFCurveNode* layer = copy->LayerCreate(mNextLayer->mLayerId, true))
        {
            layer->mFlags = mNextLayer->mFlags;
            copy->LayerCopyFromRecursive(this, false);
        }
    }
    return copy;
}

void YFCurveNode::Delete(YTime start, YTime stop)
{
    Hold hold(this);
    // Removes keys from this node's curve and its children's; the layers above keep theirs.
    if (mFCurve) mFCurve->Delete(start, stop);
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->Delete(start, stop);
}

// ---------------------------------------------------------------------------------------------
// Replacement

void YFCurveNode::Replace(YFCurveNode* source, YTime start, YTime stop, bool exactSpan, bool keyKeylessSource)
{
    if (!source) return;
    Hold hold(this);
    Hold holdSource(source);
    if (mLayerType == eLAYER_EULER_ROTATION && GetCount() >= 3 && source->GetCount() >= 3)
    {
        // Keys before start: the source is turned to continue the node's angles there.
        double last = -1.0;
        // A key position above 0 means that at least one of the three curves has a key before
        // start. Without one there is nothing to continue, and the source keeps its own angles.
        for (int i = 0; i < 3; ++i)
            if (YFCurve* curve = Get(i)->mFCurve) last = std::max(last, curve->KeyFind(start));
        // All four rotations are read before any curve is changed, because the replacement alters
        // the values at both ends.
        double nodeStart[3], nodeStop[3], sourceStart[3], sourceStop[3];
        ChildAngles(nodeStart, start);
        ChildAngles(nodeStop, stop);
        source->ChildAngles(sourceStart, start);
        source->ChildAngles(sourceStop, stop);
        double startOffset[3] = {0.0, 0.0, 0.0};
        bool startFlip = false;
        if (last > 0.0)
        {
            startFlip = GetContinuousOffset(startOffset, sourceStart, nodeStart);
            // The source's end is moved just as its keys will be, so the stop offset is measured
            // from where the source really ends. With node 350 and source 5 at start, the offset
            // is 360 and a source end of 50 becomes 410; a node value of 30 at stop then also gets
            // 360.
            sourceStop[0] += startOffset[0];
            sourceStop[1] = startFlip ? startOffset[1] - sourceStop[1] : sourceStop[1] + startOffset[1];
            sourceStop[2] += startOffset[2];
        }
        // The node's keys after stop continue the moved source.
        double stopOffset[3];
        const bool stopFlip = GetContinuousOffset(stopOffset, nodeStop, sourceStop);
        for (int i = 0; i < 3 && i < GetCount() && i < source->GetCount(); ++i)
        {
            YFCurve* curve = Get(i)->mFCurve;
            YFCurve* sourceCurve = source->Get(i)->mFCurve;
            if (!curve || !sourceCurve) continue;
            // Only the middle angle is mirrored on a flip; the other two are just shifted. The
            // offsets are passed along, so the source's curves need no change of their own.
            curve->ReplaceForEulerXYZ(sourceCurve, start, stop, static_cast<float>(startOffset[i]),
                                      static_cast<float>(stopOffset[i]), i == 1 && startFlip, i == 1 && stopFlip,
                                      exactSpan, keyKeylessSource);
        }
        return;
    }
    if (mLayerType == eLAYER_QUATERNION_ROTATION)
    {
        // Length of the node's four components at a time, read with EvaluateTo so that they are
        // not turned into angles. Both ends are measured before the replacement changes them.
        const auto norm = [this](YTime t)
        {
            double q[4] = {0.0, 0.0, 0.0, 0.0};
            ValueSink values{q, 4};
            EvaluateTo(values, t, nullptr);
            return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        };
        const double startNorm = norm(start);
        const double stopNorm = norm(stop);
        if (GetCount() == source->GetCount())
            ReplaceForQuaternion(source, start, stop, startNorm, stopNorm, exactSpan, keyKeylessSource);
        return;
    }
    if (mFCurve && source->mFCurve) mFCurve->Replace(source->mFCurve, start, stop, exactSpan, keyKeylessSource);
    // The node's own curve has already been replaced by now; the children follow only when both
    // nodes have the same number.
    if (GetCount() != source->GetCount()) return;
    for (int i = 0; i < GetCount() && i < source->GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        YFCurveNode* sourceChild = source->Get(i);
        if (child && sourceChild) child->Replace(sourceChild, start, stop, exactSpan, keyKeylessSource);
    }
}

void YFCurveNode::ReplaceForQuaternion(YFCurveNode* source, YTime start, YTime stop, double startNorm,
                                       double stopNorm, bool exactSpan, bool keyKeylessSource)
{
    if (!source) return;
    Hold hold(this);
    Hold holdSource(source);
    // The four components are replaced one by one but share the same two lengths, so they are all
    // treated alike. A component without a curve on either side is skipped.
    for (int i = 0; i < 4 && i < GetCount() && i < source->GetCount(); ++i)
    {
        YFCurve* curve = Get(i)->mFCurve;
        YFCurve* sourceCurve = source->Get(i)->mFCurve;
        if (curve && sourceCurve)
            curve->ReplaceForQuaternion(sourceCurve, start, stop, static_cast<float>(startNorm),
                                        static_cast<float>(stopNorm), exactSpan, keyKeylessSource);
    }
}

} // namespace ryxsdk_600
