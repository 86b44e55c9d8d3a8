/*
 * Reads and edits the keys, tangents and infinities of an animation curve stored in a scene node,
 * and makes such nodes. Constructors and create settle which node the object is attached to; after
 * that the methods reach the curve through data() and single keys through key(), which give null
 * when there is nothing to work on. Every edit goes straight into the node's data, so function
 * sets attached to the same node see each other's changes. Times are converted to seconds on the
 * way in.
 */
#include "sornapi/hfnanimcurve.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

#include <cmath>

namespace
{
bool validType(int type)
{
    // The test relies on the tangent types being numbered without gaps from 0 to 9; a number cast
    // to the enum from outside that range is refused before it reaches a key.
    return type >= HFnAnimCurve::kTangentGlobal && type <= HFnAnimCurve::kTangentPlateau;
}
} // namespace

HFnAnimCurve::HFnAnimCurve(const HObject& curve, HStatus* status)
{
    attach(curve, status);
}

HFnAnimCurve::HFnAnimCurve(const HPlug& plug, HStatus* status)
{
    HPlug source;
    // Only a top-level attribute passes, since an element or child plug has more than one step.
    // The name does not prove that the node is a curve; accepts tests for that.
    const bool driven = hostScene().sourceOf(plug, source) && source.steps().size() == 1 &&
                        source.steps().front().attribute->longName == "output";
    attach(driven ? source.node() : HObject(), status);
    // This has to follow attach, which writes a status of its own for the null object. That status
    // is replaced only when the plug has no source at all.
    if (status && !driven && !hostScene().sourceOf(plug, source)) *status = HStatus::kNotFound;
}

bool HFnAnimCurve::accepts(const HObject& object) const
{
    // A node qualifies by carrying curve data, whatever its node type.
    const HSceneNode* n = hostScene().node(object);
    return n && n->curve;
}

HAnimCurveData* HFnAnimCurve::data() const
{
    // The node keeps ownership of the data. It is looked up again on each call, so callers test
    // the result for null each time.
    HSceneNode* n = sceneNode();
    return n ? n->curve.get() : nullptr;
}

HAnimKey* HFnAnimCurve::key(unsigned index) const
{
    // The result points into the keys vector, so adding or erasing a key can invalidate it. A
    // non-null result also proves that data() is non-null, which several methods below rely on.
    HAnimCurveData* curve = data();
    return curve && index < curve->keys.size() ? &curve->keys[index] : nullptr;
}

HObject HFnAnimCurve::create(const HPlug& plug, HStatus* status)
{
    HPlug source;
    // The plug is validated before its last step is read; an invalid one leaves attribute null and
    // ends in the refusal below.
    const HSceneNode* target = hostScene().validPlug(plug) ? hostScene().node(plug.node().serial()) : nullptr;
    const HAttribute* attribute = target ? plug.steps().back().attribute.get() : nullptr;
    if (!attribute || (attribute->kind != HAttribute::Kind::Numeric && attribute->kind != HAttribute::Kind::Enum) ||
        plug.isArray() ||
        hostScene().sourceOf(plug, source))
    {
        attach(HObject(), status);
        return HObject();
    }
    // Only the four types driven by time can come out of this choice; the others need an overload
    // that takes a type.
    const AnimCurveType type = attribute->unit == HAttribute::Unit::Angle      ? kAnimCurveTA
                               : attribute->unit == HAttribute::Unit::Distance ? kAnimCurveTL
                               : attribute->unit == HAttribute::Unit::Time     ? kAnimCurveTT
                                                                               : kAnimCurveTU;
    std::string error;
    HSceneNode* made =
        hostScene().create(HFn::kAnimCurve, target->name + "_" + attribute->longName, 0, false, error);
    made->curve->curveType = type;
    if (!hostScene().connect(HPlug(made->object(), HPlug::stepsTo(made->findAttribute("output"))), plug,
                             error))
    {
        // The curve node must exist before it can be connected, so a refused connection has to
        // remove it again or a stray curve would stay in the scene. The error text is dropped, and
        // made must not be used after this.
        hostScene().remove(made->serial);
        attach(HObject(), status);
        return HObject();
    }
    attach(made->object(), status);
    return mObject;
}

HObject HFnAnimCurve::create(AnimCurveType type, HStatus* status)
{
    std::string error;
    // A type outside 0 to 8 makes no node, and a null object is attached instead. The new curve
    // drives nothing until its output is connected.
    HSceneNode* made = type >= kAnimCurveTA && type <= kAnimCurveUnknown
                           ? hostScene().create(HFn::kAnimCurve, "", 0, false, error)
                           : nullptr;
    if (made) made->curve->curveType = type;
    attach(made ? made->object() : HObject(), status);
    return mObject;
}

HObject HFnAnimCurve::create(const HPlug& plug, AnimCurveType type, HStatus* status)
{
    if (type < kAnimCurveTA || type > kAnimCurveUnknown)
    {
        attach(HObject(), status);
        return HObject();
    }
    // A local status is needed because the caller's pointer may be null, while the outcome decides
    // whether data() can be dereferenced. The type chosen from the attribute's unit is then
    // overwritten.
    HStatus made;
    create(plug, &made);
    if (made) data()->curveType = type;
    if (status) *status = made;
    return mObject;
}

HStatus HFnAnimCurve::setTime(unsigned index, const HTime& time)
{
    HAnimCurveData* curve = data();
    const double seconds = time.as(HTime::kSeconds);
    if (!key(index) || !std::isfinite(seconds)) return HStatus::kFailure;
    // The key is copied before the erase destroys it, so its value, tangents and locks travel with
    // it. Its index can change: with keys at 0, 10 and 20 seconds, moving index 0 to 15 leaves 10,
    // 15 and 20, and the moved key is now index 1. Callers must not go on using the old index.
    HAnimKey moved = curve->keys[index];
    moved.time = seconds;
    curve->keys.erase(curve->keys.begin() + index);
    curve->addKey(moved);
    return HStatus::kSuccess;
}

HFnAnimCurve::AnimCurveType HFnAnimCurve::animCurveType(HStatus* status) const
{
    // kAnimCurveUnknown is also a type a curve can really have, so only the status tells a missing
    // curve from an unknown one.
    const HAnimCurveData* curve = data();
    return hAnswer(status, curve != nullptr,
                   curve ? static_cast<AnimCurveType>(curve->curveType) : kAnimCurveUnknown);
}

bool HFnAnimCurve::isWeighted(HStatus* status) const
{
    const HAnimCurveData* curve = data();
    return hAnswer(status, curve != nullptr, curve && curve->weighted);
}

HStatus HFnAnimCurve::setIsWeighted(bool weighted)
{
    HAnimCurveData* curve = data();
    if (!curve) return HStatus::kFailure;
    // Only the flag changes; the tangents stored in the keys stay as they are.
    curve->weighted = weighted;
    return HStatus::kSuccess;
}

HFnAnimCurve::InfinityType HFnAnimCurve::preInfinityType(HStatus* status) const
{
    const HAnimCurveData* curve = data();
    return hAnswer(status, curve != nullptr,
                   curve ? static_cast<InfinityType>(curve->preInfinity) : kConstant);
}

HFnAnimCurve::InfinityType HFnAnimCurve::postInfinityType(HStatus* status) const
{
    const HAnimCurveData* curve = data();
    return hAnswer(status, curve != nullptr,
                   curve ? static_cast<InfinityType>(curve->postInfinity) : kConstant);
}

HStatus HFnAnimCurve::setPreInfinityType(InfinityType type)
{
    HAnimCurveData* curve = data();
    // The range check keeps the stored number one that preInfinityType can cast back to the enum.
    if (!curve || type < kConstant || type > kOscillate) return HStatus::kFailure;
    curve->preInfinity = type;
    return HStatus::kSuccess;
}

HStatus HFnAnimCurve::setPostInfinityType(InfinityType type)
{
    HAnimCurveData* curve = data();
    if (!curve || type < kConstant || type > kOscillate) return HStatus::kFailure;
    curve->postInfinity = type;
    return HStatus::kSuccess;
}

unsigned HFnAnimCurve::numKeys(HStatus* status) const
{
    const HAnimCurveData* curve = data();
    return hAnswer(status, curve != nullptr, curve ? static_cast<unsigned>(curve->keys.size()) : 0u);
}

unsigned HFnAnimCurve::addKey(const HTime& time, double value, TangentType inType, TangentType outType,
                              HStatus* status)
{
    HAnimCurveData* curve = data();
    const double seconds = time.as(HTime::kSeconds);
    // Everything is checked before the curve is touched. The 0 returned on failure is also a valid
    // index, so callers need the status to tell them apart.
    if (!curve || !std::isfinite(seconds) || !validType(inType) || !validType(outType))
        return hAnswer(status, false, 0u);
    HAnimKey added;
    added.time = seconds;
    added.value = value;
    added.inType = inType;
    added.outType = outType;
    return hAnswer(status, true, curve->addKey(added));
}

HStatus HFnAnimCurve::remove(unsigned index)
{
    HAnimCurveData* curve = data();
    if (!key(index)) return HStatus::kFailure;
    // Later keys move down by one, so a loop that removes several keys should run from the highest
    // index to the lowest.
    curve->keys.erase(curve->keys.begin() + index);
    return HStatus::kSuccess;
}

HTime HFnAnimCurve::time(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, HTime(k ? k->time : 0.0, HTime::kSeconds));
}

double HFnAnimCurve::value(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, k ? k->value : 0.0);
}

HStatus HFnAnimCurve::setValue(unsigned index, double value)
{
    HAnimKey* k = key(index);
    if (!k) return HStatus::kFailure;
    // The value can be written in place because keys are ordered by time alone; setTime has to
    // take the key out and add it again.
    k->value = value;
    return HStatus::kSuccess;
}

HFnAnimCurve::TangentType HFnAnimCurve::inTangentType(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, k ? static_cast<TangentType>(k->inType) : kTangentGlobal);
}

HFnAnimCurve::TangentType HFnAnimCurve::outTangentType(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, k ? static_cast<TangentType>(k->outType) : kTangentGlobal);
}

HStatus HFnAnimCurve::setInTangentType(unsigned index, TangentType type)
{
    HAnimKey* k = key(index);
    if (!k || !validType(type)) return HStatus::kFailure;
    // Only the type of this side changes; the x and y stored by an earlier setTangent stay in the
    // key.
    k->inType = type;
    return HStatus::kSuccess;
}

HStatus HFnAnimCurve::setOutTangentType(unsigned index, TangentType type)
{
    HAnimKey* k = key(index);
    if (!k || !validType(type)) return HStatus::kFailure;
    k->outType = type;
    return HStatus::kSuccess;
}

HStatus HFnAnimCurve::getTangent(unsigned index, double& x, double& y, bool inTangent) const
{
    const HAnimCurveData* curve = data();
    if (!key(index)) return HStatus::kFailure;
    // The answer comes from the curve's tangent rules, not straight from the stored x and y. On
    // failure the caller's x and y are left untouched.
    curve->tangent(index, inTangent, x, y);
    return HStatus::kSuccess;
}

HStatus HFnAnimCurve::getTangent(unsigned index, float& x, float& y, bool inTangent) const
{
    // The double locals select the other overload; passing x and y themselves would call this one
    // again without end.
    double wideX = 0.0;
    double wideY = 0.0;
    HStatus status = getTangent(index, wideX, wideY, inTangent);
    if (status)
    {
        x = static_cast<float>(wideX);
        y = static_cast<float>(wideY);
    }
    return status;
}

HStatus HFnAnimCurve::setTangent(unsigned index, double x, double y, bool inTangent)
{
    HAnimKey* k = key(index);
    // Both numbers are checked before either is written, so a refused call never leaves a key half
    // changed. With inTangent true, inX, inY and inType are written and the out side keeps its
    // tangent, even when the tangents are locked.
    if (!k || !std::isfinite(x) || !std::isfinite(y)) return HStatus::kFailure;
    (inTangent ? k->inX : k->outX) = x;
    (inTangent ? k->inY : k->outY) = y;
    (inTangent ? k->inType : k->outType) = kTangentFixed;
    return HStatus::kSuccess;
}

bool HFnAnimCurve::tangentsLocked(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, k && k->tangentsLocked);
}

HStatus HFnAnimCurve::setTangentsLocked(unsigned index, bool locked)
{
    HAnimKey* k = key(index);
    if (!k) return HStatus::kFailure;
    k->tangentsLocked = locked;
    return HStatus::kSuccess;
}

bool HFnAnimCurve::weightsLocked(unsigned index, HStatus* status) const
{
    const HAnimKey* k = key(index);
    return hAnswer(status, k != nullptr, k && k->weightsLocked);
}

HStatus HFnAnimCurve::setWeightsLocked(unsigned index, bool locked)
{
    HAnimKey* k = key(index);
    if (!k) return HStatus::kFailure;
    k->weightsLocked = locked;
    return HStatus::kSuccess;
}

HStatus HFnAnimCurve::evaluate(const HTime& time, double& value) const
{
    const HAnimCurveData* curve = data();
    if (!curve) return HStatus::kFailure;
    // Keys hold seconds, so the time is converted to match them whatever unit it was given in.
    value = curve->evaluate(time.as(HTime::kSeconds));
    return HStatus::kSuccess;
}

double HFnAnimCurve::evaluate(const HTime& time, HStatus* status) const
{
    // The starting 0.0 is what the caller gets without a curve, since the overload called here
    // writes value only on success.
    double value = 0.0;
    HStatus evaluated = evaluate(time, value);
    if (status) *status = evaluated;
    return value;
}
