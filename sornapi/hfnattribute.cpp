/*
 * Lets a caller make attributes and read or change their names, flags, defaults, limits and enum
 * fields through a small handle. The handle gets its attribute either from setObject, which looks
 * it up and asks the class's accepts, or from a create method, which passes a fresh one to adopt.
 * The methods then work on mAttribute; while it is null they report failure or give back a neutral
 * value. Queries answer through hAnswer, setters return a HStatus. A three-value attribute keeps
 * its numeric defaults and limits in its children, and numericParts spares the setters that
 * difference.
 */
#include "sornapi/hfnattribute.h"

#include "sornapi/hscene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool validNames(const HString& longName, const HString& shortName)
{
    return HScene::validName(longName.str()) && (shortName.isEmpty() || HScene::validName(shortName.str()));
}

bool isTriple(const HAttribute& attribute)
{
    return attribute.apiType == HFn::kTripleAttribute || attribute.apiType == HFn::kTripleAttributeAlt;
}

// The attributes that hold a numeric setting: a triple's three children, else the attribute itself.
std::vector<HAttribute*> numericParts(HAttribute& attribute)
{
    // The pointers are borrowed from the attribute and its children, so the list must not outlive
    // them.
    std::vector<HAttribute*> parts;
    if (isTriple(attribute))
        for (const HAttributePtr& child : attribute.children)
            parts.push_back(child.get());
    else
        parts.push_back(&attribute);
    return parts;
}
} // namespace

// The virtual accepts reached through attach resolves to the class whose constructor body is
// running. Here that is the base version, which takes every attribute, so the derived classes
// attach in their own constructor bodies instead of handing the object to this one.
HFnAttribute::HFnAttribute(const HObject& attribute, HStatus* status)
{
    attach(attribute, status);
}

HObject HFnAttribute::object(HStatus* status) const
{
    // Arguments are evaluated before hAnswer runs, so the value needs a null test of its own; the
    // success flag would not stop the dereference.
    return hAnswer(status, mAttribute != nullptr, mAttribute ? mAttribute->object() : HObject());
}

// An object that is not found or not accepted also drops the attribute held before: after a
// failure the function set is detached, not left on its old target.
HStatus HFnAttribute::setObject(const HObject& attribute)
{
    HAttributePtr found = HAttribute::find(attribute);
    mAttribute = found && accepts(*found) ? found : nullptr;
    return mAttribute ? HStatus::kSuccess : HStatus::kFailure;
}

void HFnAttribute::attach(const HObject& attribute, HStatus* status)
{
    HStatus attached = setObject(attribute);
    if (status) *status = attached;
}

// made must not be null, as it is used at once. accepts is not asked here, so a create method has
// to pass a kind of attribute that its own class would accept.
HObject HFnAttribute::adopt(const HAttributePtr& made, HStatus* status)
{
    made->markDynamic();
    mAttribute = made;
    return hAnswer(status, true, made->object());
}

HString HFnAttribute::name(HStatus* status) const
{
    return hAnswer(status, mAttribute != nullptr, mAttribute ? HString(mAttribute->longName) : HString());
}

HString HFnAttribute::shortName(HStatus* status) const
{
    return hAnswer(status, mAttribute != nullptr, mAttribute ? HString(mAttribute->shortName) : HString());
}

// A top-level attribute has no parent, and that counts as a failure, just like having nothing
// attached.
HObject HFnAttribute::parent(HStatus* status) const
{
    const bool ok = mAttribute && mAttribute->parent;
    return hAnswer(status, ok, ok ? mAttribute->parent->object() : HObject());
}

// The pointer to member picks which bool is read, so the flag getters share one null check. With
// nothing attached the answer is false, which a caller who passes no status cannot tell from a
// flag that is off.
bool HFnAttribute::flag(bool HAttribute::*member, HStatus* status) const
{
    return hAnswer(status, mAttribute != nullptr, mAttribute && (*mAttribute).*member);
}

// Changes the attribute itself and not its children, so a flag set on a triple stays on the
// triple.
HStatus HFnAttribute::setFlag(bool HAttribute::*member, bool on)
{
    if (!mAttribute) return HStatus::kFailure;
    (*mAttribute).*member = on;
    return HStatus::kSuccess;
}

bool HFnAttribute::isUsedAsColor(HStatus* status) const
{
    return flag(&HAttribute::usedAsColor, status);
}

HStatus HFnAttribute::setUsedAsColor(bool on)
{
    return setFlag(&HAttribute::usedAsColor, on);
}

bool HFnAttribute::isHidden(HStatus* status) const
{
    return flag(&HAttribute::hidden, status);
}

HStatus HFnAttribute::setHidden(bool on)
{
    return setFlag(&HAttribute::hidden, on);
}

bool HFnAttribute::isConnectable(HStatus* status) const
{
    return flag(&HAttribute::connectable, status);
}

HStatus HFnAttribute::setConnectable(bool on)
{
    return setFlag(&HAttribute::connectable, on);
}

bool HFnAttribute::isStorable(HStatus* status) const
{
    return flag(&HAttribute::storable, status);
}

HStatus HFnAttribute::setStorable(bool on)
{
    return setFlag(&HAttribute::storable, on);
}

bool HFnAttribute::isKeyable(HStatus* status) const
{
    return flag(&HAttribute::keyable, status);
}

HStatus HFnAttribute::setKeyable(bool on)
{
    return setFlag(&HAttribute::keyable, on);
}

bool HFnAttribute::isInternal(HStatus* status) const
{
    return flag(&HAttribute::internal, status);
}

HStatus HFnAttribute::setInternal(bool on)
{
    return setFlag(&HAttribute::internal, on);
}

bool HFnAttribute::isArray(HStatus* status) const
{
    return flag(&HAttribute::array, status);
}

// The owner is read from the root, so a child of a compound is frozen too once its compound is on
// a node. With nothing attached the test is skipped and setFlag reports the failure.
HStatus HFnAttribute::setArray(bool on)
{
    // an attribute already on a node keeps its shape
    if (mAttribute && mAttribute->root()->owner != 0) return HStatus::kFailure;
    return setFlag(&HAttribute::array, on);
}

bool HFnAttribute::isReadable(HStatus* status) const
{
    return flag(&HAttribute::readable, status);
}

HStatus HFnAttribute::setReadable(bool on)
{
    return setFlag(&HAttribute::readable, on);
}

bool HFnAttribute::isWritable(HStatus* status) const
{
    return flag(&HAttribute::writable, status);
}

HStatus HFnAttribute::setWritable(bool on)
{
    return setFlag(&HAttribute::writable, on);
}

HFnNumericAttribute::HFnNumericAttribute(const HObject& attribute, HStatus* status)
{
    attach(attribute, status);
}

bool HFnNumericAttribute::accepts(const HAttribute& attribute) const
{
    return attribute.apiType == HFn::kNumericAttribute || isTriple(attribute);
}

HObject HFnNumericAttribute::create(const HString& longName, const HString& shortName,
                                    HFnNumericData::Type type, double defaultValue, HStatus* status)
{
    // Detaching first means that a refused name or type leaves the function set on nothing, not on
    // the result of an earlier create.
    mAttribute = nullptr;
    if (!validNames(longName, shortName)) return hAnswer(status, false, HObject());
    switch (type)
    {
    case HFnNumericData::kBoolean:
    case HFnNumericData::kByte:
    case HFnNumericData::kChar:
    case HFnNumericData::kShort:
    case HFnNumericData::kInt:
    case HFnNumericData::kFloat:
    case HFnNumericData::kDouble:
        return adopt(HAttribute::numeric(longName.str(), shortName.str(), type, defaultValue), status);
    case HFnNumericData::k3Float:
    case HFnNumericData::k3Double:
        return adopt(HAttribute::triple(longName.str(), shortName.str(), type, false, defaultValue), status);
    default:
        return hAnswer(status, false, HObject());
    }
}

HObject HFnNumericAttribute::createColor(const HString& longName, const HString& shortName, HStatus* status)
{
    mAttribute = nullptr;
    if (!validNames(longName, shortName)) return hAnswer(status, false, HObject());
    return adopt(HAttribute::triple(longName.str(), shortName.str(), HFnNumericData::k3Float, true), status);
}

HObject HFnNumericAttribute::createPoint(const HString& longName, const HString& shortName, HStatus* status)
{
    return create(longName, shortName, HFnNumericData::k3Double, 0.0, status);
}

// Reads the attribute's own type, so a triple answers with its three-value type and not with that
// of its children.
HFnNumericData::Type HFnNumericAttribute::unitType(HStatus* status) const
{
    return hAnswer(status, mAttribute != nullptr,
                   mAttribute ? mAttribute->numericType : HFnNumericData::kInvalid);
}

// A triple has three defaults and no single answer, so this overload refuses it; the three-value
// overloads refuse the opposite case. On failure value is left as it was.
HStatus HFnNumericAttribute::getDefault(double& value) const
{
    if (!mAttribute || isTriple(*mAttribute)) return HStatus::kFailure;
    value = mAttribute->defaultValue;
    return HStatus::kSuccess;
}

HStatus HFnNumericAttribute::getDefault(float& value) const
{
    double wide = 0.0;
    HStatus status = getDefault(wide);
    if (status) value = static_cast<float>(wide);
    return status;
}

namespace
{
// A default as an integer type, cut toward zero and clamped to the type's range.
template <typename T> HStatus integerDefault(const HFnNumericAttribute& fn, T& value)
{
    // wide has to be a double to pick the double overload; a variable of type T would call back
    // into the overload that came here.
    double wide = 0.0;
    HStatus status = fn.getDefault(wide);
    // Casting a floating value outside the target's range is undefined in C++, hence the clamp
    // before the cast; infinities and NaN become 0. As an int, -2.9 gives -2; as a signed 8-bit
    // char, 300.7 is cut to 300 and clamped to 127. The limits of a 32-bit int and a char are
    // exact as doubles, which would not hold for a 64-bit type.
    if (status)
        value = std::isfinite(wide)
                    ? static_cast<T>(std::clamp(std::trunc(wide),
                                                static_cast<double>(std::numeric_limits<T>::min()),
                                                static_cast<double>(std::numeric_limits<T>::max())))
                    : T();
    return status;
}
} // namespace

HStatus HFnNumericAttribute::getDefault(int& value) const
{
    return integerDefault(*this, value);
}

HStatus HFnNumericAttribute::getDefault(char& value) const
{
    return integerDefault(*this, value);
}

HStatus HFnNumericAttribute::getDefault(bool& value) const
{
    double wide = 0.0;
    HStatus status = getDefault(wide);
    // There is no cut toward zero here: 0.5 is true, although the int overload answers 0 for it.
    if (status) value = wide != 0.0;
    return status;
}

// Counts on a triple having three children, in the order x, y, z. The outputs are written after
// the check, so a failure leaves them alone.
HStatus HFnNumericAttribute::getDefault(double& x, double& y, double& z) const
{
    if (!mAttribute || !isTriple(*mAttribute)) return HStatus::kFailure;
    x = mAttribute->children[0]->defaultValue;
    y = mAttribute->children[1]->defaultValue;
    z = mAttribute->children[2]->defaultValue;
    return HStatus::kSuccess;
}

HStatus HFnNumericAttribute::getDefault(float& x, float& y, float& z) const
{
    double values[3];
    HStatus status = getDefault(values[0], values[1], values[2]);
    if (status)
    {
        x = static_cast<float>(values[0]);
        y = static_cast<float>(values[1]);
        z = static_cast<float>(values[2]);
    }
    return status;
}

// On a triple the one value goes to all three children, although the single-value getDefault
// refuses a triple. What is kept is each part's storedNumber answer, not value itself.
HStatus HFnNumericAttribute::setDefault(double value)
{
    if (!mAttribute) return HStatus::kFailure;
    for (HAttribute* part : numericParts(*mAttribute))
        part->defaultValue = part->storedNumber(value);
    return HStatus::kSuccess;
}

HStatus HFnNumericAttribute::setDefault(double x, double y, double z)
{
    if (!mAttribute || !isTriple(*mAttribute)) return HStatus::kFailure;
    const double values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        mAttribute->children[static_cast<std::size_t>(i)]->defaultValue =
            mAttribute->children[static_cast<std::size_t>(i)]->storedNumber(values[i]);
    return HStatus::kSuccess;
}

namespace
{
// Asks the first part alone: setLimit writes the same limit to each part, so child 0 can speak for
// a triple. A limit set on another child by itself does not show here.
bool hasLimit(const HAttributePtr& attribute, bool HAttribute::*has)
{
    return attribute && (*numericParts(*attribute).front()).*has;
}

// The has flag decides, not the number: without it the call fails and value stays untouched.
HStatus getLimit(const HAttributePtr& attribute, bool HAttribute::*has, double HAttribute::*limit,
                 double& value)
{
    if (!hasLimit(attribute, has)) return HStatus::kFailure;
    value = (*numericParts(*attribute).front()).*limit;
    return HStatus::kSuccess;
}

// The two member pointers must name a matching pair, such as hasMin with min, because the flag is
// what makes getLimit give out the number.
HStatus setLimit(const HAttributePtr& attribute, bool HAttribute::*has, double HAttribute::*limit,
                 double value)
{
    if (!attribute) return HStatus::kFailure;
    for (HAttribute* part : numericParts(*attribute))
    {
        part->*has = true;
        part->*limit = value;
    }
    return HStatus::kSuccess;
}
} // namespace

bool HFnNumericAttribute::hasMin() const
{
    return hasLimit(mAttribute, &HAttribute::hasMin);
}

bool HFnNumericAttribute::hasMax() const
{
    return hasLimit(mAttribute, &HAttribute::hasMax);
}

bool HFnNumericAttribute::hasSoftMin() const
{
    return hasLimit(mAttribute, &HAttribute::hasSoftMin);
}

bool HFnNumericAttribute::hasSoftMax() const
{
    return hasLimit(mAttribute, &HAttribute::hasSoftMax);
}

HStatus HFnNumericAttribute::getMin(double& value) const
{
    return getLimit(mAttribute, &HAttribute::hasMin, &HAttribute::min, value);
}

HStatus HFnNumericAttribute::getMax(double& value) const
{
    return getLimit(mAttribute, &HAttribute::hasMax, &HAttribute::max, value);
}

HStatus HFnNumericAttribute::getSoftMin(double& value) const
{
    return getLimit(mAttribute, &HAttribute::hasSoftMin, &HAttribute::softMin, value);
}

HStatus HFnNumericAttribute::getSoftMax(double& value) const
{
    return getLimit(mAttribute, &HAttribute::hasSoftMax, &HAttribute::softMax, value);
}

HStatus HFnNumericAttribute::setMin(double value)
{
    return setLimit(mAttribute, &HAttribute::hasMin, &HAttribute::min, value);
}

HStatus HFnNumericAttribute::setMax(double value)
{
    return setLimit(mAttribute, &HAttribute::hasMax, &HAttribute::max, value);
}

HStatus HFnNumericAttribute::setSoftMin(double value)
{
    return setLimit(mAttribute, &HAttribute::hasSoftMin, &HAttribute::softMin, value);
}

HStatus HFnNumericAttribute::setSoftMax(double value)
{
    return setLimit(mAttribute, &HAttribute::hasSoftMax, &HAttribute::softMax, value);
}

HFnTypedAttribute::HFnTypedAttribute(const HObject& attribute, HStatus* status)
{
    attach(attribute, status);
}

// attrType depends on this pair of kinds: it answers matrix for whatever is not a string.
bool HFnTypedAttribute::accepts(const HAttribute& attribute) const
{
    return attribute.kind == HAttribute::Kind::String || attribute.kind == HAttribute::Kind::Matrix;
}

HObject HFnTypedAttribute::create(const HString& longName, const HString& shortName, HFnData::Type type,
                                  HStatus* status)
{
    mAttribute = nullptr;
    if (!validNames(longName, shortName) || (type != HFnData::kString && type != HFnData::kMatrix))
        return hAnswer(status, false, HObject());
    return adopt(type == HFnData::kString ? HAttribute::string(longName.str(), shortName.str())
                                          : HAttribute::matrix(longName.str(), shortName.str()),
                 status);
}

HFnData::Type HFnTypedAttribute::attrType(HStatus* status) const
{
    if (!mAttribute) return hAnswer(status, false, HFnData::kInvalid);
    return hAnswer(status, true,
                   mAttribute->kind == HAttribute::Kind::String ? HFnData::kString : HFnData::kMatrix);
}

HFnEnumAttribute::HFnEnumAttribute(const HObject& attribute, HStatus* status)
{
    attach(attribute, status);
}

bool HFnEnumAttribute::accepts(const HAttribute& attribute) const
{
    return attribute.kind == HAttribute::Kind::Enum;
}

HObject HFnEnumAttribute::create(const HString& longName, const HString& shortName, short defaultValue,
                                 HStatus* status)
{
    mAttribute = nullptr;
    if (!validNames(longName, shortName)) return hAnswer(status, false, HObject());
    return adopt(HAttribute::enumeration(longName.str(), shortName.str(), defaultValue), status);
}

// Names and values are both kept unique, so that a value leads back to one name in fieldName.
// After red = 0, adding blue = 0 or red = 1 gives kInvalidParameter and leaves the list as it was.
HStatus HFnEnumAttribute::addField(const HString& name, short value)
{
    if (!mAttribute || name.isEmpty()) return HStatus::kFailure;
    for (const auto& field : mAttribute->fields)
        if (field.first == name.str() || field.second == value) return HStatus::kInvalidParameter;
    mAttribute->fields.emplace_back(name.str(), value);
    return HStatus::kSuccess;
}

// An unknown value and a missing attribute look the same here: an empty string with a failing
// status.
HString HFnEnumAttribute::fieldName(short value, HStatus* status) const
{
    if (mAttribute)
        for (const auto& field : mAttribute->fields)
            if (field.second == value) return hAnswer(status, true, HString(field.first));
    return hAnswer(status, false, HString());
}
