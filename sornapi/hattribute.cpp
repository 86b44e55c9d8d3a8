/*
 * Builds attribute definitions and keeps them in one process-wide registry keyed by serial number.
 * The makers all go through make, which hands out the serial and registers the definition; find
 * then leads from an HObject back to it. Compounds own their children through shared pointers,
 * while a child points back with a raw pointer. Dynamic definitions can be dropped from the
 * registry and put back under their old serial, which the checkpoint functions at the end rely on.
 */
#include "sornapi/hattribute.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace
{
struct Registry
{
    // Serials start at 1 and are not reused, so the default serial 0 of an unregistered definition
    // matches no entry.
    std::uint64_t next = 1;
    std::unordered_map<std::uint64_t, HAttributePtr> bySerial;
};

Registry& registry()
{
    // Built on first use, so static initialisers in other files can make attributes in any order.
    static Registry instance;
    return instance;
}

HAttributePtr make(HFn::Type apiType, HAttribute::Kind kind, const std::string& longName,
                   const std::string& shortName)
{
    auto made = std::make_shared<HAttribute>();
    Registry& r = registry();
    made->serial = r.next++;
    made->apiType = apiType;
    made->kind = kind;
    made->longName = longName;
    made->shortName = shortName.empty() ? longName : shortName;
    r.bySerial.emplace(made->serial, made);
    return made;
}

double clampTo(double value, double low, double high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

double HAttribute::storedNumber(double value) const
{
    // An enum leaves numericType at kInvalid, so it has to be handled before the switch. It gets
    // the range of a short: 3.9 becomes 3, 40000 becomes 32767, and NaN or an infinity becomes 0.
    if (kind == Kind::Enum) return std::isfinite(value) ? std::trunc(clampTo(value, -32768.0, 32767.0)) : 0.0;
    switch (numericType)
    {
    case HFnNumericData::kBoolean:
        // NaN compares unequal to 0, so without the second test it would be stored as true.
        return value != 0.0 && !std::isnan(value) ? 1.0 : 0.0;
    case HFnNumericData::kByte:
        return std::isfinite(value) ? std::trunc(clampTo(value, 0.0, 255.0)) : 0.0;
    case HFnNumericData::kChar:
        return std::isfinite(value) ? std::trunc(clampTo(value, -128.0, 127.0)) : 0.0;
    case HFnNumericData::kShort:
        return std::isfinite(value) ? std::trunc(clampTo(value, -32768.0, 32767.0)) : 0.0;
    case HFnNumericData::kInt:
        return std::isfinite(value) ? std::trunc(clampTo(value, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()))
                                    : 0.0;
    case HFnNumericData::kFloat:
        return static_cast<double>(static_cast<float>(value));
    default:
        return value;
    }
}

const HAttribute* HAttribute::root() const
{
    const HAttribute* at = this;
    while (at->parent)
        at = at->parent;
    return at;
}

HAttributePtr HAttribute::numeric(const std::string& longName, const std::string& shortName,
                                  HFnNumericData::Type type, double defaultValue)
{
    HAttributePtr made = make(HFn::kNumericAttribute, Kind::Numeric, longName, shortName);
    made->numericType = type;
    made->defaultValue = made->storedNumber(defaultValue);
    return made;
}

HAttributePtr HAttribute::triple(const std::string& longName, const std::string& shortName,
                                 HFnNumericData::Type type, bool color, double defaultValue)
{
    // Only k3Double selects doubles; whatever other type is passed, the compound and its children
    // are made as floats.
    const bool doubles = type == HFnNumericData::k3Double;
    HAttributePtr made =
        make(doubles ? HFn::kTripleAttributeAlt : HFn::kTripleAttribute, Kind::Compound, longName, shortName);
    made->numericType = doubles ? HFnNumericData::k3Double : HFnNumericData::k3Float;
    made->usedAsColor = color;
    const char* const longSuffix = color ? "RGB" : "XYZ";
    const char* const shortSuffix = color ? "rgb" : "xyz";
    // The short names build on made->shortName, which make has already filled from the long name
    // if none was given. A colour "tint" with short name "t" gets tintR/tr, tintG/tg and tintB/tb.
    for (int i = 0; i < 3; ++i)
        made->addChild(numeric(longName + longSuffix[i], made->shortName + shortSuffix[i],
                               doubles ? HFnNumericData::kDouble : HFnNumericData::kFloat, defaultValue));
    return made;
}

HAttributePtr HAttribute::compound(const std::string& longName, const std::string& shortName)
{
    return make(HFn::kCompoundAttribute, Kind::Compound, longName, shortName);
}

HAttributePtr HAttribute::string(const std::string& longName, const std::string& shortName)
{
    return make(HFn::kTypedAttribute, Kind::String, longName, shortName);
}

HAttributePtr HAttribute::enumeration(const std::string& longName, const std::string& shortName,
                                      int defaultValue)
{
    HAttributePtr made = make(HFn::kEnumAttribute, Kind::Enum, longName, shortName);
    made->defaultValue = made->storedNumber(defaultValue);
    return made;
}

HAttributePtr HAttribute::matrix(const std::string& longName, const std::string& shortName)
{
    return make(HFn::kMatrixAttribute, Kind::Matrix, longName, shortName);
}

HAttributePtr HAttribute::message(const std::string& longName, const std::string& shortName)
{
    HAttributePtr made = make(HFn::kMessageAttribute, Kind::Message, longName, shortName);
    made->storable = false;
    return made;
}

HAttributePtr HAttribute::geometry(const std::string& longName, const std::string& shortName)
{
    HAttributePtr made = make(HFn::kTypedAttribute, Kind::Geometry, longName, shortName);
    made->storable = false;
    return made;
}

void HAttribute::addChild(const HAttributePtr& child)
{
    child->parent = this;
    // Only the child itself takes over the flag; markDynamic is the one that walks a whole
    // subtree.
    child->dynamic = dynamic;
    children.push_back(child);
}

void HAttribute::markDynamic()
{
    dynamic = true;
    for (const HAttributePtr& child : children)
        child->markDynamic();
}

HAttributePtr HAttribute::find(const HObject& object)
{
    if (!object.hasFn(HFn::kAttribute)) return nullptr;
    // Serial and type must both agree, so an object that carries a known serial under another type
    // finds nothing.
    auto found = registry().bySerial.find(object.serial());
    return found == registry().bySerial.end() || found->second->apiType != object.apiType() ? nullptr
                                                                                            : found->second;
}

bool HAttribute::forget(const HObject& object)
{
    HAttributePtr attribute = find(object);
    // Static attributes, attributes owned by a node and children of a compound are refused; a
    // child goes only together with its top compound.
    if (!attribute || !attribute->dynamic || attribute->owner != 0 || attribute->parent) return false;
    // a compound takes its children with it
    std::vector<const HAttribute*> pending = {attribute.get()};
    while (!pending.empty())
    {
        const HAttribute* at = pending.back();
        pending.pop_back();
        for (const HAttributePtr& child : at->children)
            pending.push_back(child.get());
        // Erasing here cannot free a definition still waiting in pending: the local attribute
        // pointer keeps the top alive, and each compound keeps its children.
        registry().bySerial.erase(at->serial);
    }
    return true;
}

void HAttribute::forgetDynamic()
{
    // Only the registry's reference goes; a definition held elsewhere lives on, but find no longer
    // reaches it.
    std::erase_if(registry().bySerial, [](const auto& entry) { return entry.second->dynamic; });
}

std::vector<HAttributePtr> HAttribute::dynamicAttributes()
{
    std::vector<HAttributePtr> found;
    for (const auto& [serial, attribute] : registry().bySerial)
        if (attribute->dynamic) found.push_back(attribute);
    return found;
}

void HAttribute::remember(const HAttributePtr& attribute)
{
    // Replaces whatever is registered under that serial. The counter needs no change, since the
    // serial was handed out earlier.
    if (attribute) registry().bySerial[attribute->serial] = attribute;
}
