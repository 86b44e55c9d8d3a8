/*
 * Addresses one attribute of one node as a path of steps, outermost attribute first, where each
 * step carries an element index or -1 when no element is chosen. Navigation to children, parents,
 * arrays and elements only edits a copy of that path, while values, locks, connections and names
 * are asked of the host scene on each call. The numeric reads all pass through one conversion
 * template. Queries report through an optional status pointer and give back a default answer on
 * failure, so a caller who must tell the two apart has to pass the status.
 */
#include "sornapi/hplug.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Reads a number and converts it as a C++ cast would, integers cut toward zero.
template <typename T> HStatus readAs(const HPlug& plug, T& value)
{
    // A failed read returns before value is assigned, so the caller's variable keeps what it held.
    double number = 0.0;
    std::string ignored;
    if (!hostScene().readNumber(plug, number, ignored)) return HStatus::kFailure;
    // Clamping comes before the cast because casting an out-of-range double to an integer is
    // undefined: 70000 read as a 16-bit short gives 32767, and -3.7 gives -3. NaN and infinity
    // give 0. Bool counts as an integral type, so it is kept out of this branch; otherwise 0.5
    // would be cut to 0 and read as false.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        value = std::isfinite(number)
                    ? static_cast<T>(std::clamp(std::trunc(number),
                                                static_cast<double>(std::numeric_limits<T>::min()),
                                                static_cast<double>(std::numeric_limits<T>::max())))
                    : T();
    else if constexpr (std::is_same_v<T, bool>)
        value = number != 0.0;
    else
        value = static_cast<T>(number);
    return HStatus::kSuccess;
}

template <typename T> T asValue(const HPlug& plug, HStatus* status)
{
    T value{};
    HStatus read = readAs(plug, value);
    if (status) *status = read;
    return read ? value : T{};
}
} // namespace

// The new path chooses no elements: for a child b of a compound a it is {a, -1}, {b, -1}. A null
// attribute gives an empty path.
std::vector<HPlugStep> HPlug::stepsTo(const HAttributePtr& attribute)
{
    std::vector<HPlugStep> steps;
    if (!attribute) return steps;
    // The walk goes from the attribute up to its root, so each step is inserted at the front.
    // Parents are raw pointers, and shared_from_this turns them back into owning ones, which
    // requires every attribute to be held by a shared_ptr.
    for (const HAttribute* at = attribute.get(); at; at = at->parent)
        steps.insert(steps.begin(),
                     HPlugStep{std::const_pointer_cast<HAttribute>(at->shared_from_this()), -1});
    return steps;
}

HPlug::HPlug(const HObject& node, const HObject& attribute)
    : mNode(node), mSteps(stepsTo(HAttribute::find(attribute)))
{
    // The check needs both members filled in, so it runs in the body; a pair the scene rejects
    // collapses to the null plug.
    if (!hostScene().validPlug(*this)) *this = HPlug();
}

HObject HPlug::node(HStatus* status) const
{
    return hAnswer(status, !isNull(), mNode);
}

HObject HPlug::attribute(HStatus* status) const
{
    // Arguments are evaluated before hAnswer runs, so the inner test is what keeps back() from
    // being called on a null plug.
    return hAnswer(status, !isNull(), isNull() ? HObject() : mSteps.back().attribute->object());
}

HString HPlug::name(HStatus* status) const
{
    const bool ok = hostScene().validPlug(*this);
    return hAnswer(status, ok, ok ? HString(hostScene().plugText(*this, true, false, false)) : HString());
}

// Differs from name() only in asking for long attribute names.
HString HPlug::info(HStatus* status) const
{
    const bool ok = hostScene().validPlug(*this);
    return hAnswer(status, ok, ok ? HString(hostScene().plugText(*this, true, false, true)) : HString());
}

// The three unnamed flags are accepted but have no effect.
HString HPlug::partialName(bool includeNodeName, bool, bool, bool, bool useFullAttributePath,
                           bool useLongNames, HStatus* status) const
{
    const bool ok = hostScene().validPlug(*this);
    return hAnswer(
        status, ok,
        ok ? HString(hostScene().plugText(*this, includeNodeName, useFullAttributePath, useLongNames))
           : HString());
}

// True only for the array as a whole; once an element index is set, the same attribute answers to
// isElement() instead.
bool HPlug::isArray() const
{
    return !isNull() && mSteps.back().attribute->array && mSteps.back().index < 0;
}

bool HPlug::isElement() const
{
    return !isNull() && mSteps.back().index >= 0;
}

bool HPlug::isCompound() const
{
    return !isNull() && mSteps.back().attribute->kind == HAttribute::Kind::Compound;
}

bool HPlug::isChild() const
{
    return mSteps.size() > 1;
}

// Gives 0 for a null or non-compound plug, which is how both child() overloads come to refuse
// them.
unsigned HPlug::numChildren() const
{
    return isCompound() ? static_cast<unsigned>(mSteps.back().attribute->children.size()) : 0;
}

HPlug HPlug::child(unsigned index, HStatus* status) const
{
    if (index >= numChildren()) return hAnswer(status, false, HPlug());
    std::vector<HPlugStep> steps = mSteps;
    // The indices of the outer steps are kept, so child b of a[2] is a[2].b.
    steps.push_back({mSteps.back().attribute->children[index], -1});
    return hAnswer(status, true, HPlug(mNode, std::move(steps)));
}

HPlug HPlug::child(const HObject& attribute, HStatus* status) const
{
    for (unsigned i = 0; i < numChildren(); ++i)
        if (mSteps.back().attribute->children[i]->object() == attribute) return child(i, status);
    return hAnswer(status, false, HPlug());
}

// Drops the last step only, so the parent of a[2].b is the element a[2], not the array a.
HPlug HPlug::parent(HStatus* status) const
{
    if (!isChild()) return hAnswer(status, false, HPlug());
    return hAnswer(status, true, HPlug(mNode, std::vector<HPlugStep>(mSteps.begin(), mSteps.end() - 1)));
}

HPlug HPlug::array(HStatus* status) const
{
    if (!isElement()) return hAnswer(status, false, HPlug());
    HPlug whole = *this;
    whole.mSteps.back().index = -1;
    return hAnswer(status, true, whole);
}

unsigned HPlug::numElements(HStatus* status) const
{
    // An array with no stored values counts 0 elements and still succeeds; only a plug that is not
    // an array fails.
    const HValueTree* at = isArray() ? hostScene().tree(*this) : nullptr;
    return hAnswer(status, isArray(), at ? static_cast<unsigned>(at->elements.size()) : 0u);
}

HPlug HPlug::elementByLogicalIndex(unsigned index, HStatus* status) const
{
    // The element need not exist yet. The upper bound matters because the index is stored as an
    // int and a negative one means no element.
    if (!isArray() || index > static_cast<unsigned>(INT32_MAX)) return hAnswer(status, false, HPlug());
    HPlug element = *this;
    element.mSteps.back().index = static_cast<int>(index);
    return hAnswer(status, true, element);
}

// Counts positions among the stored elements: if those have logical indices 2 and 7, physical
// index 1 gives element [7], while logical index 1 would name [1].
HPlug HPlug::elementByPhysicalIndex(unsigned index, HStatus* status) const
{
    const HValueTree* at = isArray() ? hostScene().tree(*this) : nullptr;
    if (!at || index >= at->elements.size()) return hAnswer(status, false, HPlug());
    HPlug element = *this;
    element.mSteps.back().index = at->elements[index].first;
    return hAnswer(status, true, element);
}

unsigned HPlug::logicalIndex(HStatus* status) const
{
    return hAnswer(status, isElement(), isElement() ? static_cast<unsigned>(mSteps.back().index) : 0u);
}

// Changes this plug in place, unlike the other navigation methods. The search runs from the last
// step outward, the last included, and a null attribute matches the nearest array: index 3 on a.b,
// with a an array and b not, gives a[3].b. An index already chosen there is overwritten, and
// without a match the path stays as it was.
HStatus HPlug::selectAncestorLogicalIndex(unsigned index, const HObject& attribute)
{
    if (index > static_cast<unsigned>(INT32_MAX)) return HStatus::kFailure;
    for (auto at = mSteps.rbegin(); at != mSteps.rend(); ++at)
        if (at->attribute->array && (attribute.isNull() || at->attribute->object() == attribute))
        {
            at->index = static_cast<int>(index);
            return HStatus::kSuccess;
        }
    return HStatus::kFailure;
}

// The logical indices come in stored order, so position i in the list matches
// elementByPhysicalIndex(i).
int HPlug::getExistingArrayAttributeIndices(HIntArray& indices, HStatus* status) const
{
    indices.clear();
    const HValueTree* at = isArray() ? hostScene().tree(*this) : nullptr;
    if (at)
        for (const auto& element : at->elements)
            indices.append(element.first);
    return hAnswer(status, isArray(), static_cast<int>(indices.length()));
}

// The return value tells whether anything was found, the status whether the plug was valid; an
// unconnected valid plug gives false with success.
bool HPlug::connectedTo(HPlugArray& plugs, bool asDestination, bool asSource, HStatus* status) const
{
    plugs.clear();
    for (const HPlug& other : hostScene().connections(*this, asDestination, asSource))
        plugs.append(other);
    return hAnswer(status, hostScene().validPlug(*this), plugs.length() > 0);
}

bool HPlug::isConnected(HStatus* status) const
{
    return hAnswer(status, hostScene().validPlug(*this), !hostScene().connections(*this, true, true).empty());
}

bool HPlug::isSource(HStatus* status) const
{
    return hAnswer(status, hostScene().validPlug(*this),
                   !hostScene().connections(*this, false, true).empty());
}

bool HPlug::isDestination(HStatus* status) const
{
    return hAnswer(status, hostScene().validPlug(*this),
                   !hostScene().connections(*this, true, false).empty());
}

HStatus HPlug::getValue(double& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(float& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(int& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(short& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(char& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(bool& value) const
{
    return readAs(*this, value);
}

HStatus HPlug::getValue(HString& value) const
{
    std::string text;
    std::string ignored;
    // Reading into a local first leaves the caller's string untouched on failure.
    if (!hostScene().readText(*this, text, ignored)) return HStatus::kFailure;
    value = HString(text);
    return HStatus::kSuccess;
}

HStatus HPlug::getValue(HMatrix& value) const
{
    std::string ignored;
    return hostScene().readMatrix(*this, value, ignored) ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HPlug::getValue(HObject& value) const
{
    HObject data;
    if (!hostScene().geometry(*this, data)) return HStatus::kFailure;
    value = data;
    return HStatus::kSuccess;
}

bool HPlug::isLocked(HStatus* status) const
{
    return hAnswer(status, hostScene().validPlug(*this), hostScene().isLocked(*this));
}

HStatus HPlug::setLocked(bool locked)
{
    return hostScene().setLocked(*this, locked) ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HPlug::setValue(double value)
{
    // The scene's error text is dropped; callers learn only that the write failed.
    std::string ignored;
    return hostScene().writeNumber(*this, value, ignored) ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HPlug::setValue(const HString& value)
{
    std::string ignored;
    return hostScene().writeText(*this, value.str(), ignored) ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HPlug::setValue(const HMatrix& value)
{
    std::string ignored;
    return hostScene().writeMatrix(*this, value, ignored) ? HStatus::kSuccess : HStatus::kFailure;
}

// Without a status, a failed read cannot be told from a stored 0; the same holds for the other
// numeric forms below.
double HPlug::asDouble(HStatus* status) const
{
    return asValue<double>(*this, status);
}

float HPlug::asFloat(HStatus* status) const
{
    return asValue<float>(*this, status);
}

int HPlug::asInt(HStatus* status) const
{
    return asValue<int>(*this, status);
}

short HPlug::asShort(HStatus* status) const
{
    return asValue<short>(*this, status);
}

char HPlug::asChar(HStatus* status) const
{
    return asValue<char>(*this, status);
}

bool HPlug::asBool(HStatus* status) const
{
    return asValue<bool>(*this, status);
}

HString HPlug::asString(HStatus* status) const
{
    // Stays default-constructed if getValue fails, and is then what the caller receives.
    HString value;
    HStatus read = getValue(value);
    if (status) *status = read;
    return value;
}
