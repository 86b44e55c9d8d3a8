/*
 * Holds a scene as nodes addressed by serial number, together with their hierarchy, names,
 * namespaces, attribute values, connections, selection and sets. A node sits in the slot "serial
 * minus first serial", and the name, sibling, set and link tables refer to it by serial, so a
 * change to a node has to be carried into those tables too. Value reads check the plug, follow
 * connections upstream and end at an animation curve, a stored value or a default; writes check
 * kind and lock and then fill the node's value tree. A connection is stored at both of its ends,
 * and the drop functions keep the two in step.
 */
#include "sornapi/hscene.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <new>
#include <unordered_set>

namespace
{
// Serials are never reused, so an object of a deleted node (or of an earlier scene) finds nothing.
std::uint64_t gNextSerial = 1;
// Raised when links or parents change, nodes are removed, or a scene is cleared or swapped.
// Creating a node or renaming it in place does not raise it. The count is shared by the scenes of
// the process, so a change in one of them shows in the others' count as well.
std::uint64_t gGraphGeneration = 1;
// Components are numbered apart from nodes, so a component and a node may carry the same number;
// lookups compare the kind as well to tell them apart.
std::uint64_t gNextComponent = 1;

// The limit on following connections, and on driven keys reading through one another. It turns a
// loop into a failed read instead of an endless walk. A straight chain is held to it as well:
// readSource gets through 63 connections in a row and refuses 64.
constexpr int kMaxHops = 64;

// The views point into the given text, which has to outlive them. "a|b" gives "a" and "b". Because
// the loop also runs with start equal to the size, "a|" gives "a" and an empty part, and an empty
// text gives one empty part.
std::vector<std::string_view> splitPath(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t bar = text.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? text.size() : bar;
        parts.push_back(text.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Takes out the first match and keeps the order of the rest; a value that is not in the list is
// passed over.
template <typename T> void eraseValue(std::vector<T>& values, const T& value)
{
    auto found = std::find(values.begin(), values.end(), value);
    if (found != values.end()) values.erase(found);
}

// An enum is called a number because checkValuePlug treats it as numeric.
const char* kindText(HAttribute::Kind kind)
{
    switch (kind)
    {
    case HAttribute::Kind::Numeric:
    case HAttribute::Kind::Enum:
        return "a number";
    case HAttribute::Kind::Compound:
        return "a compound";
    case HAttribute::Kind::String:
        return "a string";
    case HAttribute::Kind::Matrix:
        return "a matrix";
    case HAttribute::Kind::Message:
        return "a message";
    case HAttribute::Kind::Geometry:
        return "a geometry";
    }
    return "?";
}

// The position of a child among its compound's children.
int childPosition(const HAttribute& child)
{
    // The -1 of an attribute without a parent makes sourceOf give up on mapping a child to the
    // source's side.
    if (!child.parent) return -1;
    const auto& siblings = child.parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &child) return static_cast<int>(i);
    return -1;
}
} // namespace

// A deep copy: the subtrees are copied in turn, so the two trees share nothing. The elements are
// appended in the order they stand in, which keeps them ascending by index as ElementAt needs.
std::unique_ptr<HValueTree> HValueTree::copy() const
{
    auto made = std::make_unique<HValueTree>();
    made->set = set;
    made->locked = locked;
    made->number = number;
    made->text = text;
    made->matrix = matrix;
    made->children.reserve(children.size());
    for (const auto& [attribute, tree] : children)
        made->children.emplace(attribute, tree->copy());
    made->elements.reserve(elements.size());
    for (const auto& [index, tree] : elements)
        made->elements.emplace_back(index, tree->copy());
    return made;
}

// Without create, null means nothing was stored for the attribute. The subtrees are held by
// pointer, so one handed out earlier stays where it is when further children are added.
HValueTree* HValueTree::child(std::uint64_t attribute, bool create)
{
    auto found = children.find(attribute);
    if (found != children.end()) return found->second.get();
    if (!create) return nullptr;
    return children.emplace(attribute, std::make_unique<HValueTree>()).first->second.get();
}

const HValueTree* HValueTree::child(std::uint64_t attribute) const
{
    auto found = children.find(attribute);
    return found == children.end() ? nullptr : found->second.get();
}

namespace
{
// The first element at or after the index (the elements ascend by index).
template <typename Elements>
auto ElementAt(Elements& elements, int index)
{
    // A binary search, so it depends on the elements being in ascending order. What it returns may
    // be the end or an element with a higher index; callers compare the index before using it.
    return std::lower_bound(elements.begin(), elements.end(), index,
                            [](const auto& entry, int wanted) { return entry.first < wanted; });
}
} // namespace

// A new element goes in at the place the search found, which keeps the order. With elements 0, 2
// and 5, asking for 3 lands on 5 and the new one is put in front of it.
HValueTree* HValueTree::element(int index, bool create)
{
    auto at = ElementAt(elements, index);
    if (at != elements.end() && at->first == index) return at->second.get();
    if (!create) return nullptr;
    return elements.emplace(at, index, std::make_unique<HValueTree>())->second.get();
}

const HValueTree* HValueTree::element(int index) const
{
    auto at = ElementAt(elements, index);
    return at != elements.end() && at->first == index ? at->second.get() : nullptr;
}

// The other elements keep their indices: taking 2 out of 0, 2 and 5 leaves 0 and 5. An index that
// is not there changes nothing.
void HValueTree::removeElement(int index)
{
    auto at = ElementAt(elements, index);
    if (at != elements.end() && at->first == index) elements.erase(at);
}

// Walks the elements once alongside the indices, so the indices have to ascend; a repeated one is
// fine, but one lower than its predecessor would read as the default, since the walk does not go
// back. With 1 holding 5 and 4 holding 7 and a default of 0, the indices 0, 1, 4 give 0, 5, 7. One
// number is appended per index, passed through the attribute's storedNumber.
void HValueTree::numbersAt(const std::vector<unsigned>& indices, const HAttribute& attribute,
                           std::vector<double>& out) const
{
    auto at = elements.begin();
    for (unsigned index : indices)
    {
        while (at != elements.end() && at->first < static_cast<int>(index)) ++at;
        const HValueTree* cell = at != elements.end() && at->first == static_cast<int>(index) ? at->second.get() : nullptr;
        out.push_back(attribute.storedNumber(cell && cell->set ? cell->number : attribute.defaultValue));
    }
}

// The kind's own lineage is tried first, then the extra kinds given to this one node, which count
// with what they derive from.
bool HSceneNode::hasFn(HFn::Type type) const
{
    if (std::find(info->lineage.begin(), info->lineage.end(), type) != info->lineage.end()) return true;
    for (HFn::Type extra : extraKinds)
        if (HKinds::derives(extra, type)) return true;
    return false;
}

// Attributes of the kind are looked up before those added to the node, so an added one cannot hide
// them. The map of added ones is keyed by long and by short name.
HAttributePtr HSceneNode::findAttribute(std::string_view name) const
{
    if (const HAttributePtr* found = HKinds::findStatic(kind, name)) return *found;
    auto found = dynamicNames.find(std::string(name));
    return found == dynamicNames.end() ? nullptr : found->second;
}

// A dynamic attribute belongs to the node whose serial its root carries, which covers the children
// of a compound as well. A static one is tested by identity: an attribute of another kind with the
// same name does not pass.
bool HSceneNode::owns(const HAttribute& attribute) const
{
    if (attribute.dynamic) return attribute.root()->owner == serial;
    const HAttributePtr* found = HKinds::findStatic(kind, attribute.longName);
    return found && found->get() == &attribute;
}

// Built on the first call and kept in the node: static attributes first, then dynamic ones, a
// compound before its children. The methods that add or remove attributes call attributesChanged,
// and a new one that alters these lists has to do so too. An empty list stands for "not built
// yet".
const std::vector<HAttributePtr>& HSceneNode::allAttributes() const
{
    std::vector<HAttributePtr>& out = mAllAttributes;
    if (!out.empty()) return out;
    auto add = [&](auto& self, const HAttributePtr& attribute) -> void
    {
        out.push_back(attribute);
        for (const HAttributePtr& child : attribute->children)
            self(self, child);
    };
    for (const HAttributePtr& attribute : info->attributes)
        add(add, attribute);
    for (const HAttributePtr& attribute : dynamicAttributes)
        add(add, attribute);
    return out;
}

// The copy keeps the serial, so parents, links and the scene's tables hold for it unchanged in the
// copied scene. Attribute objects are shared between the two nodes, while values, curve, mesh,
// surface and set data are duplicated. The cached attribute list is not taken along and is built
// again when asked for.
std::unique_ptr<HSceneNode> HSceneNode::copy() const
{
    auto made = std::make_unique<HSceneNode>();
    made->serial = serial;
    made->kind = kind;
    made->info = info;
    made->name = name;
    made->extraKinds = extraKinds;
    made->parents = parents;
    made->children = children;
    made->dynamicAttributes = dynamicAttributes;
    made->dynamicNames = dynamicNames;
    std::unique_ptr<HValueTree> tree = values.copy();
    made->values = std::move(*tree);
    made->sources = sources;
    made->destinations = destinations;
    if (curve) made->curve = std::make_unique<HAnimCurveData>(*curve);
    if (mesh) made->mesh = std::make_unique<HMeshData>(*mesh);
    if (surface) made->surface = std::make_unique<HSurfaceData>(*surface);
    if (set) made->set = std::make_unique<HSetData>(*set);
    made->isDefault = isDefault;
    return made;
}

// The next serial is noted before the default node is made, so that node falls into the first
// slot.
HScene::HScene() : mFirstSerial(gNextSerial)
{
    makeDefaultNodes();
}

// The tables can be copied as they are because the nodes keep their serials. Empty slots are
// copied as null, otherwise the later serials would point at the wrong slot. Scene state added
// later has to be entered here and in swapState, and considered in clear.
HScene::HScene(const HScene& other, CopyTag)
    : mSettings(other.mSettings), mFirstSerial(other.mFirstSerial), mNodeCount(other.mNodeCount), mTop(other.mTop),
      mSiblings(other.mSiblings), mFreeNumbers(other.mFreeNumbers), mByName(other.mByName),
      mSelection(other.mSelection), mSelectionKeys(other.mSelectionKeys), mComponents(other.mComponents),
      mSetsOfNode(other.mSetsOfNode), mSetsOfKey(other.mSetsOfKey), mCharacters(other.mCharacters), mLinkSequence(other.mLinkSequence),
      mNamespaces(other.mNamespaces), mNamespaceSet(other.mNamespaceSet), mCurrentNamespace(other.mCurrentNamespace)
{
    mNodes.reserve(other.mNodes.size());
    for (const std::unique_ptr<HSceneNode>& node : other.mNodes)
        mNodes.push_back(node ? node->copy() : nullptr);
}

// Exchanges the same members that the copy constructor copies. The nodes themselves do not move in
// memory, so a node pointer taken before stays good but then belongs to the other scene.
void HScene::swapState(HScene& other) noexcept
{
    ++gGraphGeneration;
    std::swap(mSettings, other.mSettings);
    mNodes.swap(other.mNodes);
    std::swap(mFirstSerial, other.mFirstSerial);
    std::swap(mNodeCount, other.mNodeCount);
    mTop.swap(other.mTop);
    mSiblings.swap(other.mSiblings);
    mFreeNumbers.swap(other.mFreeNumbers);
    mByName.swap(other.mByName);
    mSelection.swap(other.mSelection);
    mSelectionKeys.swap(other.mSelectionKeys);
    mComponents.swap(other.mComponents);
    mSetsOfNode.swap(other.mSetsOfNode);
    mSetsOfKey.swap(other.mSetsOfKey);
    mCharacters.swap(other.mCharacters);
    std::swap(mLinkSequence, other.mLinkSequence);
    mNamespaces.swap(other.mNamespaces);
    mNamespaceSet.swap(other.mNamespaceSet);
    mCurrentNamespace.swap(other.mCurrentNamespace);
}

void HScene::makeDefaultNodes()
{
    std::string ignored;
    if (HSceneNode* made = create(HFn::kShaderList, "defaultShaderList1", 0, true, ignored)) made->isDefault = true;
}

// With a first serial of 10 and three slots, 10 to 12 have a slot while 9 and 13 give null. The
// lower bound is tested first because the subtraction is unsigned and would wrap. The slot of a
// removed node is found but empty, and the pointer holds only until mNodes grows.
std::unique_ptr<HSceneNode>* HScene::slot(std::uint64_t serial)
{
    if (serial < mFirstSerial || serial - mFirstSerial >= mNodes.size()) return nullptr;
    return &mNodes[serial - mFirstSerial];
}

// The first serial moves up to the next unused one, so objects from before fall below the range
// and find nothing. The default nodes come last, because create enters them into the tables
// emptied here.
void HScene::clear()
{
    ++gGraphGeneration;
    mNodes.clear();
    mNodeCount = 0;
    mFirstSerial = gNextSerial;
    mTop.clear();
    mSiblings.clear();
    mFreeNumbers.clear();
    mByName.clear();
    mSelection.clear();
    mSelectionKeys.clear();
    mComponents.clear();
    mSetsOfNode.clear();
    mSetsOfKey.clear();
    mCharacters.clear();
    mNamespaces.clear();
    mNamespaceSet.clear();
    mCurrentNamespace.clear();
    mSettings = HSceneSettings();
    HAttribute::forgetDynamic();
    makeDefaultNodes();
}

// Null for a removed node as well as for a serial this scene does not have.
HSceneNode* HScene::node(std::uint64_t serial)
{
    std::unique_ptr<HSceneNode>* at = slot(serial);
    return at ? at->get() : nullptr;
}

const HSceneNode* HScene::node(std::uint64_t serial) const
{
    // The cast is harmless because the other overload changes nothing; it just lends its lookup.
    return const_cast<HScene*>(this)->node(serial);
}

// The kind has to agree as well as the serial. A mesh data object, for example, carries its node's
// serial but not its kind, so it finds nothing here; geometryNode is the way back from such an
// object.
HSceneNode* HScene::node(const HObject& object)
{
    HSceneNode* found = object.isNull() ? nullptr : node(object.serial());
    return found && found->kind == object.apiType() ? found : nullptr;
}

// Colons are accepted after the first character without looking at the parts between them: "a:b"
// passes, while "1a", ":a" and the empty name do not.
bool HScene::validName(std::string_view name)
{
    auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto rest = [&](char c) { return start(c) || (c >= '0' && c <= '9') || c == ':'; };
    return !name.empty() && start(name.front()) && std::all_of(name.begin(), name.end(), rest);
}

namespace
{
bool nameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool nameChar(char c)
{
    return nameStart(c) || (c >= '0' && c <= '9');
}

// A namespace's own name: a letter or "_" followed by letters, digits and "_".
bool validNamespacePart(std::string_view part)
{
    return !part.empty() && nameStart(part.front()) && std::all_of(part.begin(), part.end(), nameChar);
}

// Every namespace part of a full name valid.
bool validNamespace(std::string_view full)
{
    std::size_t start = 0;
    while (true)
    {
        const std::size_t colon = full.find(':', start);
        // An empty part fails, so "a:", "a::b" and the empty text are refused.
        if (!validNamespacePart(full.substr(start, colon == std::string_view::npos ? colon : colon - start)))
            return false;
        if (colon == std::string_view::npos) return true;
        start = colon + 1;
    }
}
} // namespace

// A leading colon counts from the root, anything else from the current namespace. With "rig"
// current, "arm" gives "rig:arm", ":arm" gives "arm" and an empty name gives "rig" itself.
std::string HScene::namespaceName(std::string_view name) const
{
    if (!name.empty() && name.front() == ':') return std::string(name.substr(1));
    if (mCurrentNamespace.empty()) return std::string(name);
    return name.empty() ? mCurrentNamespace : mCurrentNamespace + ":" + std::string(name);
}

// Makes one level at a time: with the root current, "a:b" is refused until "a" exists. The checks
// come before the change, so a refusal leaves the namespaces as they were.
bool HScene::addNamespace(std::string_view name, std::string& error)
{
    const std::string full = namespaceName(name);
    if (!validNamespace(full))
    {
        error = "\"" + std::string(name) + "\" is no valid namespace name";
        return false;
    }
    if (namespaceExists(full))
    {
        error = "the namespace \"" + full + "\" exists";
        return false;
    }
    const std::size_t colon = full.rfind(':');
    if (colon != std::string::npos && !namespaceExists(full.substr(0, colon)))
    {
        error = "the namespace \"" + full.substr(0, colon) + "\" does not exist";
        return false;
    }
    // The vector keeps the namespaces in the order they were made, the set answers whether one
    // exists. Both have to receive a new one.
    mNamespaces.push_back(full);
    mNamespaceSet.insert(full);
    return true;
}

// The root is held as the empty string. Other names count from the current namespace, so with "a"
// current the name "b" leads to "a:b".
bool HScene::setCurrentNamespace(std::string_view name, std::string& error)
{
    const std::string full = name == ":" ? std::string() : namespaceName(name);
    if (!namespaceExists(full))
    {
        error = "the namespace \"" + std::string(name) + "\" does not exist";
        return false;
    }
    mCurrentNamespace = full;
    return true;
}

// Enters the namespaces a node name implies, outer ones first: "a:b:c" gives "a" and then "a:b".
// The result of the set's insert keeps one that is already known from being listed twice.
void HScene::registerNamespaces(const std::string& name)
{
    for (std::size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', colon + 1))
    {
        const std::string full = name.substr(0, colon);
        if (validNamespace(full) && mNamespaceSet.insert(full).second) mNamespaces.push_back(full);
    }
}

// Adapts a text to a usable name rather than refusing it. With "rig" current, "my node" becomes
// "rig:my_node" and "1x" becomes "rig:_1x". "arm:hand" becomes "rig:arm:hand" if "rig:arm" exists
// and "rig:arm_hand" if not.
std::string HScene::requestedName(std::string_view name) const
{
    const bool fromRoot = !name.empty() && name.front() == ':';
    std::string text(fromRoot ? name.substr(1) : name);
    for (char& c : text)
        if (!nameChar(c) && c != ':') c = '_';
    std::string space = fromRoot ? std::string() : mCurrentNamespace;
    std::string bare = text;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos)
    {
        const std::string part = text.substr(0, colon);
        const std::string full = fromRoot || space.empty() ? part : space + ":" + part;
        if (validNamespace(part) && namespaceExists(full))
        {
            space = full;
            bare = text.substr(colon + 1);
        }
        else
        {
            // no such namespace: the whole text is the name, in the current namespace
            std::replace(bare.begin(), bare.end(), ':', '_');
            space = mCurrentNamespace;
        }
    }
    // Tested once the namespace has been split off, since the part left over may be empty or begin
    // with a digit even where the whole text did not.
    if (bare.empty() || !nameStart(bare.front())) bare.insert(bare.begin(), '_');
    return space.empty() ? bare : space + ":" + bare;
}

// An exact name is taken as given or refused, any other is adapted by requestedName; an empty one
// is refused either way. Whether the name is already in use is left to the callers.
bool HScene::chooseName(const std::string& name, bool exact, std::string& chosen, std::string& error)
{
    if (exact && !validName(name))
    {
        error = name.empty() ? "a node needs a name" : "\"" + name + "\" is no valid node name";
        return false;
    }
    if (!exact && name.empty())
    {
        error = "a node needs a name";
        return false;
    }
    chosen = exact ? name : requestedName(name);
    return true;
}

// Under parent 0 the index holds the top of the hierarchy and the nodes outside it together, so
// those two groups cannot share a name.
bool HScene::nameTaken(std::uint64_t parent, const std::string& name) const
{
    return mSiblings.find(SiblingView{parent, name}) != mSiblings.end();
}

// The number returned is not marked as used: asking twice without making a node gives the same
// name, and once the node exists the next call finds it taken and moves on. Say the mark stands at
// 3 and "box2" was just removed: 2 is among the freed numbers, so "box2" comes back before "box3"
// is tried. The records are updated although the method is const.
std::string HScene::freeName(std::uint64_t parent, const std::string& base) const
{
    // the first free number: a freed one below the mark, else the first free one from the mark on
    FreeNumbers& numbers = mFreeNumbers.try_emplace(SiblingKey{parent, base}).first->second;
    while (!numbers.freed.empty())
    {
        std::string candidate = base + std::to_string(*numbers.freed.begin());
        if (!nameTaken(parent, candidate)) return candidate;
        numbers.freed.erase(numbers.freed.begin());
    }
    for (;; ++numbers.next)
    {
        std::string candidate = base + std::to_string(numbers.next);
        if (!nameTaken(parent, candidate)) return candidate;
    }
}

// "box12" may have been numbered as "box1" and 2 or as "box" and 12, so the split moves left
// through the trailing digits and tries both. At most kMaxFreed digits are tried, which is the
// size callers give the output array. Nothing is changed here; the caller puts the numbers in.
std::size_t HScene::freedNumbers(std::uint64_t parent, std::string_view name,
                                 std::pair<FreeNumbers*, std::uint64_t>* out) const
{
    // the name may be any base that freeName numbered followed by its number: that number is free again
    std::size_t count = 0;
    for (std::size_t split = name.size(); split > 0 && name.size() - split < kMaxFreed &&
                                          name[split - 1] >= '0' && name[split - 1] <= '9';)
    {
        --split;
        // A number with a leading zero cannot have come from freeName: "box02" is not what "box"
        // and 2 give.
        if (name[split] == '0') continue;
        auto numbers = mFreeNumbers.find(SiblingView{parent, name.substr(0, split)});
        if (numbers == mFreeNumbers.end()) continue;
        std::uint64_t number = 0;
        std::from_chars(name.data() + split, name.data() + name.size(), number);
        // A number at or above the mark needs no record, as freeName reaches it by counting up.
        if (number < numbers->second.next) out[count++] = {&numbers->second, number};
    }
    return count;
}

// Takes the name out of the index and gives its number back to freeName. A name that is not
// indexed returns early, so no number is freed for it.
void HScene::forgetSibling(std::uint64_t parent, std::string_view name)
{
    auto found = mSiblings.find(SiblingView{parent, name});
    if (found == mSiblings.end()) return;
    mSiblings.erase(found);
    std::pair<FreeNumbers*, std::uint64_t> freed[kMaxFreed];
    const std::size_t count = freedNumbers(parent, name, freed);
    for (std::size_t at = 0; at < count; ++at)
        freed[at].first->freed.insert(freed[at].second);
}

// A hierarchy node gets an entry under each of its parents, any other node one under 0. An
// existing entry would be overwritten, so the name has to be settled as free before this is
// called.
void HScene::indexName(HSceneNode& n)
{
    if (n.isDag())
        for (std::uint64_t parent : n.parents)
            mSiblings[SiblingKey{parent, n.name}] = n.serial;
    else
        mSiblings[SiblingKey{0, n.name}] = n.serial;
    mByName[n.name].push_back(n.serial);
}

// Has to run while the node still has the name and parents it was indexed with, which is why
// rename calls it before assigning the new name.
void HScene::unindexName(HSceneNode& n)
{
    if (n.isDag())
        for (std::uint64_t parent : n.parents)
            forgetSibling(parent, n.name);
    else
        forgetSibling(0, n.name);
    auto named = mByName.find(n.name);
    if (named == mByName.end()) return;
    eraseValue(named->second, n.serial);
    if (named->second.empty()) mByName.erase(named);
}

// Parent 0 means the top, or no place in the hierarchy for kinds that have none. With exact the
// name is used as given or the call fails; otherwise it is adapted, and numbered if it is taken.
// An empty name becomes the kind's name with a number. On failure null comes back with the error
// set.
HSceneNode* HScene::create(HFn::Type kind, const std::string& name, std::uint64_t parent, bool exact,
                           std::string& error)
{
    const HKindInfo* info = HKinds::info(kind);
    if (!info || !info->creatable)
    {
        error = "no node can be made of kind " + HKinds::name(kind);
        return nullptr;
    }
    if (parent != 0)
    {
        const HSceneNode* above = node(parent);
        if (!info->dag || !above || !above->isTransform())
        {
            error = !info->dag ? "a " + std::string(info->name) + " node has no place in the hierarchy"
                               : "only transforms take children";
            return nullptr;
        }
    }
    std::string chosen;
    if (exact)
    {
        if (!chooseName(name, true, chosen, error)) return nullptr;
        if (nameTaken(parent, chosen))
        {
            error = "the name \"" + name + "\" is taken";
            return nullptr;
        }
        // Needed for exact names only: requestedName puts a name into the current namespace or
        // into one it has found to exist.
        registerNamespaces(chosen);
    }
    else
    {
        chosen = requestedName(name.empty() ? std::string_view(info->name) : std::string_view(name));
        if (name.empty() || nameTaken(parent, chosen)) chosen = freeName(parent, chosen);
    }
    auto made = std::make_unique<HSceneNode>();
    made->serial = gNextSerial++;
    made->kind = kind;
    made->info = info;
    made->name = chosen;
    // A node at the top has the parent 0 in its list, so the list of a hierarchy node is not empty
    // and the walk in pathsTo has an end to reach.
    if (info->dag) made->parents.push_back(parent);
    if (kind == HFn::kAnimCurve) made->curve = std::make_unique<HAnimCurveData>();
    // Which of these holders exists is what later code goes by: it tests n->mesh, n->surface or
    // n->set rather than the kind.
    if (made->hasFn(HFn::kMesh)) made->mesh = std::make_unique<HMeshData>();
    if (made->hasFn(HFn::kNurbsSurface)) made->surface = std::make_unique<HSurfaceData>();
    if (made->hasFn(HFn::kSet)) made->set = std::make_unique<HSetData>();
    // Whatever takes memory comes before the node is in the scene, and what it did is taken back
    // when it finds none: a create that fails leaves the scene as it was. Every serial from
    // mFirstSerial on is this scene's, so the new one lands at the end (a slot left empty is as a
    // removed node's).
    mNodes.resize(made->serial - mFirstSerial + 1);
    std::vector<std::uint64_t>* siblings = !info->dag ? nullptr : parent == 0 ? &mTop : &node(parent)->children;
    if (siblings) siblings->push_back(made->serial);
    try
    {
        indexName(*made);
    }
    catch (const std::bad_alloc&)
    {
        // indexName may have stopped at any of its steps, so each table is looked at before
        // something is taken out. The sibling entry goes only if it carries this serial. The
        // serial itself is not handed out again.
        if (siblings) siblings->pop_back();
        if (auto sibling = mSiblings.find(SiblingView{info->dag ? parent : 0, made->name});
            sibling != mSiblings.end() && sibling->second == made->serial)
            mSiblings.erase(sibling);
        if (auto named = mByName.find(made->name); named != mByName.end())
        {
            eraseValue(named->second, made->serial);
            if (named->second.empty()) mByName.erase(named);
        }
        throw;
    }
    // The node lives on the heap, so this reference stays good when its owning pointer moves into
    // the slot.
    HSceneNode& stored = *made;
    mNodes.back() = std::move(made);
    ++mNodeCount;
    return &stored;
}

// Walks up through all parents, since a node may have several. A node counts as its own ancestor,
// and 0 counts as one for whatever hangs in the hierarchy. The set of seen nodes keeps an ancestor
// reached by several ways from being walked again.
bool HScene::isAncestor(std::uint64_t ancestor, std::uint64_t serial) const
{
    std::vector<std::uint64_t> pending = {serial};
    std::unordered_set<std::uint64_t> seen;
    while (!pending.empty())
    {
        const std::uint64_t at = pending.back();
        pending.pop_back();
        if (at == ancestor) return true;
        if (at == 0 || !seen.insert(at).second) continue;
        if (const HSceneNode* n = node(at))
            pending.insert(pending.end(), n->parents.begin(), n->parents.end());
    }
    return false;
}

// Makes the checks that adding a parent and moving a node have in common, and changes nothing.
// leaving is null when a parent is added; in a move it points to the parent being given up, which
// must be one of the child's. Name clashes are left to the callers.
bool HScene::mayTakeParent(std::uint64_t child, std::uint64_t parent, const std::uint64_t* leaving,
                           std::string& error) const
{
    const HSceneNode* c = node(child);
    const HSceneNode* p = parent == 0 ? nullptr : node(parent);
    if (!c || !c->isDag() || (parent != 0 && (!p || !p->isTransform())) ||
        (leaving && std::find(c->parents.begin(), c->parents.end(), *leaving) == c->parents.end()))
    {
        error = "only hierarchy nodes take parents, and only transforms take children";
        return false;
    }
    if (std::find(c->parents.begin(), c->parents.end(), parent) != c->parents.end())
    {
        error = "\"" + c->name + "\" already sits under that parent";
        return false;
    }
    // Also true when child and parent are the same node. Letting such a parent in would close a
    // ring, and pathsTo, which keeps no record of visited nodes, would climb it without end.
    if (isAncestor(child, parent))
    {
        error = "\"" + c->name + "\" cannot sit under itself";
        return false;
    }
    return true;
}

// Puts the same node under one more parent, with one name for all of them, so the name has to be
// free there too. The new parent goes to the end of the list, and uniqueName, which takes the
// first path, goes on using the older one.
bool HScene::addParent(std::uint64_t child, std::uint64_t parent, std::string& error)
{
    HSceneNode* c = node(child);
    HSceneNode* p = parent == 0 ? nullptr : node(parent);
    if (!mayTakeParent(child, parent, nullptr, error)) return false;
    if (nameTaken(parent, c->name))
    {
        error = "the parent already has a child named \"" + c->name + "\"";
        return false;
    }
    c->parents.push_back(parent);
    ++gGraphGeneration;
    (parent == 0 ? mTop : p->children).push_back(child);
    mSiblings[SiblingKey{parent, c->name}] = child;
    return true;
}

// A kind that is neither a transform nor outside the hierarchy gets a transform made for it when
// no parent is given or ownTransform asks for one. What is returned is the shape, not that
// transform. In the root namespace a kind named "mesh" gives a transform such as "mesh1" with the
// shape "mesh1Shape" below it.
HSceneNode* HScene::createWithParent(HFn::Type kind, std::uint64_t parent, bool ownTransform,
                                     std::string& error)
{
    const HKindInfo* info = HKinds::info(kind);
    if ((parent != 0 && !ownTransform) || !info || !info->dag || HKinds::isTransform(kind))
        return create(kind, "", parent, false, error);
    HSceneNode* above = create(HFn::kTransform, freeName(parent, info->name), parent, false, error);
    if (!above) return nullptr;
    const std::string shapeName = above->name + "Shape";
    const std::uint64_t top = above->serial;
    HSceneNode* shape = create(kind, shapeName, top, false, error);
    // Without its shape the new transform would be left over, so it goes again.
    if (!shape) remove(top);
    return shape;
}

// The last parent cannot be taken away, as the node would then hang nowhere; false comes back for
// that and for a parent it does not have. The name becomes free again under the parent it left.
bool HScene::removeParent(std::uint64_t child, std::uint64_t parent)
{
    HSceneNode* c = node(child);
    if (!c || c->parents.size() < 2) return false;
    auto found = std::find(c->parents.begin(), c->parents.end(), parent);
    if (found == c->parents.end()) return false;
    c->parents.erase(found);
    ++gGraphGeneration;
    eraseValue(parent == 0 ? mTop : node(parent)->children, child);
    forgetSibling(parent, c->name);
    return true;
}

// Moves the one instance that the path names and may rename the node in the same step. It goes in
// three stages: checks, then everything that allocates, then the change itself. A refused check or
// a failed allocation therefore leaves the scene as it was. An empty path gives child 0, which is
// no node and is refused.
bool HScene::moveNode(const HNodePath& from, std::uint64_t parent, const std::string& name, std::string& error)
{
    const std::uint64_t child = from.empty() ? 0 : from.back();
    const std::uint64_t old = from.size() > 1 ? from[from.size() - 2] : 0;
    HSceneNode* c = node(child);
    HSceneNode* p = parent == 0 ? nullptr : node(parent);
    if (!mayTakeParent(child, parent, &old, error)) return false;
    const bool renamed = name != c->name;
    if (renamed && !validName(name))
    {
        error = "\"" + name + "\" is no valid node name";
        return false;
    }
    // A node has one name under all its parents, so a new one must be free under each of them, the
    // one it leaves included.
    if (renamed && std::any_of(c->parents.begin(), c->parents.end(), [&](std::uint64_t at) { return nameTaken(at, name); }))
    {
        error = "the name \"" + name + "\" is taken";
        return false;
    }
    if (nameTaken(parent, name))
    {
        error = "the parent already has a child named \"" + name + "\"";
        return false;
    }
    // Made aside first: the node's name is indexed under its parents as a rename and the move leave it
    // (the old name under each parent it had, or the old parent alone; the new one under the others
    // and the new parent), the numbers freed on the way, the new name's namespaces, the followers.
    HNodePath to = parent == 0 ? HNodePath() : pathsTo(parent).front();
    // The new path runs through the first path of the new parent, should that have several.
    to.push_back(child);
    std::vector<std::uint64_t>& siblings = parent == 0 ? mTop : p->children;
    // Makes room now so that the push_back in the last stage does not allocate.
    siblings.reserve(siblings.size() + 1);
    const std::vector<std::uint64_t> leaving = renamed ? c->parents : std::vector<std::uint64_t>{old};
    std::vector<std::uint64_t> entering;
    if (renamed) std::copy_if(c->parents.begin(), c->parents.end(), std::back_inserter(entering),
                              [old](std::uint64_t at) { return at != old; });
    entering.push_back(parent);
    std::vector<std::pair<FreeNumbers*, std::set<std::uint64_t>::node_type>> freed;
    const auto freeing = [&](std::uint64_t at, std::string_view text)
    {
        std::pair<FreeNumbers*, std::uint64_t> numbers[kMaxFreed];
        const std::size_t count = freedNumbers(at, text, numbers);
        for (std::size_t k = 0; k < count; ++k)
        {
            // The number is put into a set of its own and taken out as a ready node. Inserting
            // that node into the freed numbers later needs no memory.
            std::set<std::uint64_t> one{numbers[k].second};
            freed.emplace_back(numbers[k].first, one.extract(one.begin()));
        }
    };
    for (const std::uint64_t at : leaving)
        freeing(at, c->name);
    // the rename indexes the new name under the old parent too, and the move takes it out again
    if (renamed) freeing(old, name);
    std::string newName = name;
    std::vector<std::string> spaces;
    if (renamed)
        for (std::size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', colon + 1))
            if (std::string full = name.substr(0, colon); validNamespace(full) && !mNamespaceSet.count(full))
                spaces.push_back(std::move(full));
    // Together with namedFresh and spacesHeld this records what the try block has put in so far,
    // so the handler takes out that much and leaves earlier entries alone.
    std::vector<const SiblingKey*> indexed;
    indexed.reserve(entering.size());
    bool namedFresh = false;
    std::size_t spacesHeld = 0;
    FollowedMove follow;
    try
    {
        for (const std::uint64_t at : entering)
        {
            const auto [entry, fresh] = mSiblings.try_emplace(SiblingKey{at, name}, child);
            if (fresh) indexed.push_back(&entry->first);
        }
        if (renamed)
        {
            const auto [named, fresh] = mByName.try_emplace(name);
            namedFresh = fresh;
            named->second.reserve(named->second.size() + 1);
            mNamespaces.reserve(mNamespaces.size() + spaces.size());
            for (; spacesHeld < spaces.size(); ++spacesHeld)
                mNamespaceSet.insert(spaces[spacesHeld]);
        }
        // The last step that may run out of memory. What it prepares in follow is either put in
        // place by commitFollow at the end or given up by dropFollow in the handler.
        stageFollow(from, to, follow);
    }
    catch (const std::bad_alloc&)
    {
        for (const SiblingKey* key : indexed)
            mSiblings.erase(mSiblings.find(SiblingView{key->parent, key->name}));
        if (auto named = mByName.find(name); namedFresh && named != mByName.end() && named->second.empty())
            mByName.erase(named);
        for (std::size_t k = 0; k < spacesHeld; ++k)
            mNamespaceSet.erase(spaces[k]);
        dropFollow(follow);
        throw;
    }
    // Put in: nothing below allocates.
    for (const std::uint64_t at : leaving)
        if (auto entry = mSiblings.find(SiblingView{at, c->name}); entry != mSiblings.end()) mSiblings.erase(entry);
    for (auto& [numbers, number] : freed)
        numbers->freed.insert(std::move(number));
    if (renamed)
    {
        if (auto named = mByName.find(c->name); named != mByName.end())
        {
            eraseValue(named->second, child);
            if (named->second.empty()) mByName.erase(named);
        }
        mByName.find(name)->second.push_back(child);
        // The old name was needed until here to find its entries in both name tables. A swap takes
        // over the text made earlier without allocating.
        c->name.swap(newName);
        for (std::string& space : spaces)
            mNamespaces.push_back(std::move(space));
    }
    // the old parent leaves the list, the new one comes last
    const auto at = std::find(c->parents.begin(), c->parents.end(), old);
    // With the parents {A, old, B} the rotation gives {A, B, old}, and the next line turns the
    // last entry into the new parent. The list does not change its size, so nothing is allocated.
    std::rotate(at, at + 1, c->parents.end());
    c->parents.back() = parent;
    eraseValue(old == 0 ? mTop : node(old)->children, child);
    siblings.push_back(child);
    ++gGraphGeneration;
    commitFollow(follow);
    return true;
}

// The node's own entries are taken out of the index first, so they do not count as a clash with
// the new name. If an exact name turns out to be taken, they are put back and the node keeps its
// name. Asking for the name it already has succeeds at once.
bool HScene::rename(std::uint64_t serial, const std::string& name, bool exact, std::string& error)
{
    HSceneNode* n = node(serial);
    std::string asked;
    if (!n || !chooseName(name, exact, asked, error))
    {
        if (!n) error = "\"" + name + "\" is no valid node name";
        return false;
    }
    if (n->name == asked) return true;
    unindexName(*n);
    std::string chosen = asked;
    const std::vector<std::uint64_t> parents = n->isDag() ? n->parents : std::vector<std::uint64_t>{0};
    const bool taken =
        std::any_of(parents.begin(), parents.end(), [&](std::uint64_t p) { return nameTaken(p, asked); });
    if (taken && exact)
    {
        indexName(*n);
        error = "the name \"" + name + "\" is taken";
        return false;
    }
    // Under one parent freeName picks the number. Under several, one number has to be free beneath
    // all of them, so they are tried from 1 up: if "leg1" is taken under either parent, "leg2" is
    // next. When the name is not taken, the loop does not run.
    if (taken && parents.size() == 1)
        chosen = freeName(parents.front(), asked);
    else
        for (std::uint64_t n2 = 1; taken; ++n2)
        {
            chosen = asked + std::to_string(n2);
            if (std::none_of(parents.begin(), parents.end(),
                             [&](std::uint64_t p) { return nameTaken(p, chosen); }))
                break;
        }
    n->name = chosen;
    if (exact) registerNamespaces(chosen);
    indexName(*n);
    return true;
}

// Removes a link at both ends, starting with the source's list and then this node's entry, which
// is what leads to the other end. A list that becomes empty is erased, so a key in destinations
// means there is a link.
void HScene::dropIncoming(HSceneNode& n, const std::string& key)
{
    auto found = n.sources.find(key);
    if (found == n.sources.end()) return;
    ++gGraphGeneration;
    if (HSceneNode* other = node(found->second.node))
        if (auto list = other->destinations.find(found->second.key); list != other->destinations.end())
        {
            std::erase_if(list->second,
                          [&](const HLink& back) { return back.node == n.serial && back.key == key; });
            if (list->second.empty()) other->destinations.erase(list);
        }
    n.sources.erase(found);
}

// The counterpart from the source's side: it takes all links leaving the plug. A destination's
// entry is erased only if it names this very plug as its source.
void HScene::dropOutgoing(HSceneNode& n, const std::string& key)
{
    auto found = n.destinations.find(key);
    if (found == n.destinations.end()) return;
    ++gGraphGeneration;
    for (const HLink& link : found->second)
        if (HSceneNode* other = node(link.node))
            if (auto back = other->sources.find(link.key);
                back != other->sources.end() && back->second.node == n.serial && back->second.key == key)
                other->sources.erase(back);
    n.destinations.erase(found);
}

// The keys are copied first because dropping a link erases from the maps being walked. The
// outgoing ones are collected after the incoming ones are gone, since a link between two plugs of
// the same node has then left both maps.
void HScene::dropLinks(HSceneNode& n, const std::function<bool(const std::string&)>& which)
{
    std::vector<std::string> keys;
    for (const auto& entry : n.sources)
        if (which(entry.first)) keys.push_back(entry.first);
    for (const std::string& key : keys)
        dropIncoming(n, key);
    keys.clear();
    for (const auto& entry : n.destinations)
        if (which(entry.first)) keys.push_back(entry.first);
    for (const std::string& key : keys)
        dropOutgoing(n, key);
}

void HScene::remove(std::uint64_t serial)
{
    remove(std::vector<std::uint64_t>{serial});
}

// Works in bulk, so that long lists are walked once rather than once per node. The nodes stay in
// their slots until the last loop, because the steps before it still read their names, parents and
// links. Serials that are unknown or named twice are skipped.
void HScene::remove(const std::vector<std::uint64_t>& serials)
{
    // what goes: the nodes asked for, and every hierarchy child whose parents all go; a child with a
    // parent that stays only loses its links to those that go
    std::unordered_set<std::uint64_t> going;
    std::vector<std::uint64_t> order;
    std::unordered_map<std::uint64_t, std::size_t> parentsGone;
    std::vector<std::uint64_t> pending;
    // Pushed in reverse so that the stack hands them out in the order given; the children below
    // are treated the same way.
    for (auto at = serials.rbegin(); at != serials.rend(); ++at)
        pending.push_back(*at);
    while (!pending.empty())
    {
        const std::uint64_t serial = pending.back();
        pending.pop_back();
        HSceneNode* n = node(serial);
        if (!n || !going.insert(serial).second) continue;
        order.push_back(serial);
        // Counts how many of a child's parents go. A child under A and B reaches 1 of 2 when A is
        // removed and stays; if B goes too, the count reaches 2 and the child follows.
        for (auto child = n->children.rbegin(); child != n->children.rend(); ++child)
            if (const HSceneNode* c = node(*child); c && ++parentsGone[*child] == c->parents.size())
                pending.push_back(*child);
    }
    if (order.empty()) return;
    ++gGraphGeneration;
    // the survivors' links to parents that go
    for (const auto& [serial, gone] : parentsGone)
    {
        HSceneNode* c = node(serial);
        // Nodes that go keep their parent lists for now, as these are needed below to clean the
        // parents' lists and the sibling index.
        if (going.count(serial) || !c) continue;
        std::erase_if(c->parents, [&](std::uint64_t parent) {
            if (!going.count(parent)) return false;
            forgetSibling(parent, c->name);
            return true;
        });
    }
    // the lists of parents that stay, each walked once
    std::unordered_set<std::uint64_t> staying;
    for (std::uint64_t serial : order)
        for (std::uint64_t parent : node(serial)->parents)
            if (!going.count(parent)) staying.insert(parent);
    for (std::uint64_t parent : staying)
    {
        HSceneNode* p = parent == 0 ? nullptr : node(parent);
        if (parent == 0 || p)
            std::erase_if(parent == 0 ? mTop : p->children, [&](std::uint64_t child) { return going.count(child) != 0; });
    }
    // names: the sibling index one by one, each name's list once
    std::unordered_set<std::string_view> names;
    for (std::uint64_t serial : order)
    {
        HSceneNode& n = *node(serial);
        if (n.isDag())
            for (std::uint64_t parent : n.parents)
                forgetSibling(parent, n.name);
        else
            forgetSibling(0, n.name);
        // The views point at the nodes' own names, which last until the slots are emptied at the
        // end.
        names.insert(n.name);
    }
    for (std::string_view name : names)
        if (auto named = mByName.find(std::string(name)); named != mByName.end())
        {
            std::erase_if(named->second, [&](std::uint64_t serial) { return going.count(serial) != 0; });
            if (named->second.empty()) mByName.erase(named);
        }
    // incoming links: each source plug's list of destinations walked once, however many of its
    // destinations go (dropIncoming per node would walk it once per node)
    std::unordered_map<std::uint64_t, std::unordered_set<std::string_view>> fed;
    // The views point into the sources of the nodes that go, so those maps must not be cleared
    // before the next loop is through.
    for (std::uint64_t serial : order)
        for (const auto& [key, link] : node(serial)->sources)
            fed[link.node].insert(link.key);
    for (const auto& fedBy : fed)
    {
        // named, not a structured binding: the lambda below captures it
        const std::uint64_t source = fedBy.first;
        const auto& keys = fedBy.second;
        HSceneNode* s = node(source);
        if (!s) continue;
        for (std::string_view key : keys)
        {
            auto list = s->destinations.find(std::string(key));
            if (list == s->destinations.end()) continue;
            // An entry goes when its destination is being removed and that destination's own
            // record names this plug as its source.
            std::erase_if(list->second, [&](const HLink& back) {
                if (!going.count(back.node)) return false;
                const HSceneNode& d = *node(back.node);
                const auto in = d.sources.find(back.key);
                return in != d.sources.end() && in->second.node == source && in->second.key == list->first;
            });
            if (list->second.empty()) s->destinations.erase(list);
        }
    }
    for (std::uint64_t serial : order)
    {
        HSceneNode& n = *node(serial);
        // The source ends of these links were dealt with above, so the records can simply be
        // cleared. That leaves dropLinks just the outgoing links to surviving nodes.
        n.sources.clear();
        dropLinks(n, [](const std::string&) { return true; });
    }
    std::vector<HSelectionItem> kept;
    // An item drops out when its node goes or when any node along its path does.
    for (const HSelectionItem& item : mSelection)
        if (!going.count(item.node) &&
            std::none_of(item.path.begin(), item.path.end(), [&](std::uint64_t at) { return going.count(at) != 0; }))
            kept.push_back(item);
    if (kept.size() != mSelection.size()) setSelection(kept);
    for (std::uint64_t serial : order)
    {
        HSceneNode& n = *node(serial);
        for (const HAttributePtr& attribute : n.dynamicAttributes)
        {
            // Attribute objects are shared pointers and may be held elsewhere, so one that
            // outlives the node must no longer name it as owner.
            attribute->owner = 0;
            HAttribute::forget(attribute->object());
        }
        // the sets holding the node keep its entries, which no longer exist; a set's members forget it
        mSetsOfNode.erase(serial);
        if (n.set)
            for (const HSelectionItem& item : n.set->members)
            {
                if (auto holding = mSetsOfNode.find(item.node); holding != mSetsOfNode.end())
                    eraseValue(holding->second, serial);
                forgetSetOfKey(selectionKey(item), serial);
            }
    }
    for (std::uint64_t serial : order)
    {
        // The slot is emptied rather than erased, which keeps the position of the other serials.
        slot(serial)->reset();
        --mNodeCount;
    }
}

std::uint64_t HScene::graphGeneration()
{
    return gGraphGeneration;
}

// Two items are the same when their keys are. Node 12 reached through 5 starts with "12:5|12|",
// followed by the component's type, "#" and its number. One node reached by two paths therefore
// makes two different items.
std::string HScene::selectionKey(const HSelectionItem& item)
{
    std::string key = std::to_string(item.node) + ":";
    for (std::uint64_t serial : item.path)
        key += std::to_string(serial) + "|";
    return key + std::to_string(item.component.apiType()) + "#" + std::to_string(item.component.serial());
}

// An item that is already selected counts as success and is not added twice. False means that the
// node does not exist or the path does not hold.
bool HScene::select(const HSelectionItem& item)
{
    if (!node(item.node) || (!item.path.empty() && !validPath(item.path))) return false;
    if (mSelectionKeys.insert(selectionKey(item)).second) mSelection.push_back(item);
    return true;
}

// Items that select refuses are left out without a word and duplicates fall together, so the
// result may be shorter than the list given. The selection is emptied first, so the argument must
// not be the scene's own selection.
void HScene::setSelection(const std::vector<HSelectionItem>& items)
{
    mSelection.clear();
    mSelectionKeys.clear();
    for (const HSelectionItem& item : items)
        select(item);
}

// The order is that of the slots, hence of creation, without the slots of removed nodes.
std::vector<std::uint64_t> HScene::nodes() const
{
    std::vector<std::uint64_t> out;
    out.reserve(mNodeCount);
    for (const std::unique_ptr<HSceneNode>& n : mNodes)
        if (n) out.push_back(n->serial);
    return out;
}

// Parent 0 gives the top of the hierarchy, and a parent that does not exist a shared empty list.
// The result refers to the scene's own list and changes along with it.
const std::vector<std::uint64_t>& HScene::children(std::uint64_t parent) const
{
    static const std::vector<std::uint64_t> kNone;
    if (parent == 0) return mTop;
    const HSceneNode* p = node(parent);
    return p ? p->children : kNone;
}

bool HScene::hasChildNamed(std::uint64_t parent, std::string_view name) const
{
    // the top shares its index with the nodes outside the hierarchy
    auto found = mSiblings.find(SiblingView{parent, name});
    return found != mSiblings.end() && (parent != 0 || node(found->second)->isDag());
}

std::vector<HNodePath> HScene::pathsTo(std::uint64_t serial) const
{
    // Walks up with a stack of (node, next parent to try) instead of calling itself per level, so a
    // hierarchy as deep as a file makes it cannot run out of stack. The paths come out in the order of
    // the first parent of the node, then of that parent's first parent, and so on.
    std::vector<HNodePath> out;
    const HSceneNode* n = node(serial);
    if (!n || !n->isDag()) return out;
    struct Step
    {
        const HSceneNode* node;
        std::size_t next;
    };
    std::vector<Step> up{{n, 0}};
    while (!up.empty())
    {
        Step& step = up.back();
        if (step.next == step.node->parents.size())
        {
            up.pop_back();
            continue;
        }
        // The counter moves on before the push_back below, which may move the stack's storage and
        // leave the step reference invalid.
        const std::uint64_t parent = step.node->parents[step.next++];
        if (parent != 0)
        {
            const HSceneNode* above = node(parent);
            if (above && above->isDag()) up.push_back({above, 0});
            continue;
        }
        // At parent 0 the stack holds the whole way from the asked node up to the top, so reading
        // it backwards gives the path. A node under two top nodes A and B gives A|node and then
        // B|node.
        HNodePath& path = out.emplace_back();
        path.reserve(up.size());
        for (auto at = up.rbegin(); at != up.rend(); ++at)
            path.push_back(at->node->serial);
    }
    return out;
}

// The first node must have 0 among its parents and each later one the node before it. An empty
// path passes, so callers that need a node test for that themselves.
bool HScene::validPath(const HNodePath& path) const
{
    std::uint64_t parent = 0;
    for (std::uint64_t serial : path)
    {
        const HSceneNode* n = node(serial);
        if (!n || !n->isDag() || std::find(n->parents.begin(), n->parents.end(), parent) == n->parents.end())
            return false;
        parent = serial;
    }
    return true;
}

// A serial without a node leaves an empty name after its bar.
std::string HScene::fullPathName(const HNodePath& path) const
{
    std::string out;
    for (std::uint64_t serial : path)
    {
        const HSceneNode* n = node(serial);
        out += '|';
        out += n ? n->name : std::string();
    }
    return out;
}

// Compares from the end: for the path a|b|c and the names b, c the offset is 1, so b and c are
// compared. A path shorter than the names cannot match. The nodes of the path have to exist.
bool HScene::pathMatchesTail(const HNodePath& path, const std::vector<std::string_view>& names) const
{
    if (path.size() < names.size()) return false;
    const std::size_t offset = path.size() - names.size();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (node(path[offset + i])->name != names[i]) return false;
    return true;
}

// Counts the paths that end with the given names and stops at the limit; the callers here pass 2,
// which is enough to tell one match from several. The list of names must not be empty. It starts
// from whichever end has fewer nodes of that name, so a common name such as that of many shapes is
// not searched through needlessly. first receives the first match.
std::size_t HScene::tailMatches(const std::vector<std::string_view>& names, std::size_t limit,
                                HNodePath* first) const
{
    auto top = mByName.find(std::string(names.front()));
    auto end = mByName.find(std::string(names.back()));
    if (top == mByName.end() || end == mByName.end()) return 0;
    std::size_t matches = 0;
    if (names.size() > 1 && top->second.size() < end->second.size())
    {
        // from the nodes bearing the top name down through the sibling index: each such chain
        // counts once per path to its top node
        for (std::uint64_t candidate : top->second)
        {
            if (!node(candidate)->isDag()) continue;
            HNodePath chain = {candidate};
            for (std::size_t i = 1; i < names.size(); ++i)
            {
                // A name occurs at most once under a parent, so going down there is a single chain
                // to follow for each start.
                auto below = mSiblings.find(SiblingView{chain.back(), names[i]});
                if (below == mSiblings.end()) break;
                chain.push_back(below->second);
            }
            if (chain.size() != names.size()) continue;
            for (HNodePath& p : pathsTo(candidate))
            {
                if (++matches == 1 && first)
                {
                    // The path leads to the chain's top node, and the rest of the chain completes
                    // it.
                    p.insert(p.end(), chain.begin() + 1, chain.end());
                    *first = std::move(p);
                }
                if (matches >= limit) return matches;
            }
        }
        return matches;
    }
    for (std::uint64_t candidate : end->second)
    {
        if (!node(candidate)->isDag()) continue;
        for (HNodePath& p : pathsTo(candidate))
            if (pathMatchesTail(p, names))
            {
                if (++matches == 1 && first) *first = std::move(p);
                if (matches >= limit) return matches;
            }
    }
    return matches;
}

std::string HScene::partialPathName(const HNodePath& path) const
{
    if (!validPath(path) || path.empty()) return std::string();
    // the tail grows by one name a round until no other path ends with it; a node outside the
    // hierarchy bearing the bare name makes the bare name ambiguous too
    const std::string& last = node(path.back())->name;
    auto outside = mSiblings.find(SiblingView{0, last});
    const bool other = outside != mSiblings.end() && !node(outside->second)->isDag();
    std::vector<std::string_view> names;
    for (std::size_t k = 1; k <= path.size(); ++k)
    {
        names.insert(names.begin(), node(path[path.size() - k])->name);
        if (k == 1 && other) continue;
        // With a|c and b|c in the scene, "c" matches two paths, so the next round tries "a|c" and
        // returns that.
        if (tailMatches(names, 2, nullptr) == 1)
        {
            std::string tail(names.front());
            for (std::size_t i = 1; i < names.size(); ++i)
                (tail += '|') += names[i];
            return tail;
        }
    }
    // Reached when even all the names together fit another path: a|c is also the tail of x|a|c.
    // The leading bar of the full path tells them apart.
    return fullPathName(path);
}

// A node outside the hierarchy is named by its bare name. One with several paths is named by the
// first of them.
std::string HScene::uniqueName(std::uint64_t serial) const
{
    const HSceneNode* n = node(serial);
    if (!n) return std::string();
    if (!n->isDag()) return n->name;
    const std::vector<HNodePath> paths = pathsTo(serial);
    return paths.empty() ? n->name : partialPathName(paths.front());
}

// A leading bar means a full path, walked down from the top; any other text is matched against the
// ends of paths. Empty names, as in "a||b" or "a|", are refused. The path stays empty for a node
// outside the hierarchy, and on failure as well.
bool HScene::resolve(std::string_view text, std::uint64_t& serial, HNodePath& path, std::string& error) const
{
    path.clear();
    const bool full = !text.empty() && text.front() == '|';
    const std::string_view namesText = full ? text.substr(1) : text;
    if (namesText.empty() || namesText.front() == '|' || namesText.back() == '|' ||
        namesText.find("||") != std::string_view::npos)
    {
        error = "\"" + std::string(text) + "\" names no object";
        return false;
    }
    if (full)
    {
        // one sibling lookup per name; only the top holds nodes outside the hierarchy
        std::uint64_t parent = 0;
        // For "a|bc" the bar is found at 1, then start is 2 and the end of the text stands in for
        // a bar at 4, after which start is 5 and the loop ends.
        for (std::size_t start = 0; start <= namesText.size();)
        {
            const std::size_t bar = std::min(namesText.find('|', start), namesText.size());
            auto found = mSiblings.find(SiblingView{parent, namesText.substr(start, bar - start)});
            if (found == mSiblings.end() || (parent == 0 && !node(found->second)->isDag()))
            {
                error = "no object matches name \"" + std::string(text) + "\"";
                path.clear();
                return false;
            }
            parent = found->second;
            path.push_back(parent);
            start = bar + 1;
        }
        serial = parent;
        return true;
    }
    const std::vector<std::string_view> names = splitPath(namesText);
    if (names.size() == 1)
    {
        // names outside the hierarchy are unique, so such a name is that node
        auto outside = mSiblings.find(SiblingView{0, names.front()});
        if (outside != mSiblings.end() && !node(outside->second)->isDag())
        {
            serial = outside->second;
            return true;
        }
    }
    const std::size_t matches = tailMatches(names, 2, &path);
    if (matches == 1)
    {
        serial = path.back();
        return true;
    }
    error = matches == 0 ? "no object matches name \"" + std::string(text) + "\""
                         : "more than one object matches name \"" + std::string(text) + "\"";
    // With more than one match tailMatches has already filled in the first, which must not be
    // taken for an answer.
    path.clear();
    return false;
}

// Reads the attributes through readNumber, so connections and animation curves count. A value that
// cannot be read counts as 0, and a node that is no transform gives a default transformation.
HTransformationMatrix HScene::transformation(std::uint64_t serial) const
{
    HTransformationMatrix out;
    const HSceneNode* n = node(serial);
    if (!n || !n->isTransform()) return out;
    auto read = [&](const char* name)
    {
        double value = 0.0;
        std::string ignored;
        readNumber(HPlug(n->object(), HPlug::stepsTo(n->findAttribute(name))), value, ignored);
        return value;
    };
    auto triple = [&](const char* x, const char* y, const char* z)
    { return HVector(read(x), read(y), read(z)); };
    const auto order = static_cast<HEulerRotation::RotationOrder>(static_cast<int>(read("rotateOrder")));
    HEulerRotation rotation(triple("rotateX", "rotateY", "rotateZ"), order);
    // A joint has an orientation of its own, multiplied in after its rotation. The product is
    // taken apart again in the node's rotate order, so that it fits the rotation of the result.
    if (n->hasFn(HFn::kJoint))
    {
        const HEulerRotation orient(triple("jointOrientX", "jointOrientY", "jointOrientZ"));
        rotation = HEulerRotation::decompose(rotation.asMatrix() * orient.asMatrix(), order);
    }
    out.setRotation(rotation);
    out.setTranslation(triple("translateX", "translateY", "translateZ"));
    const double scale[3] = {read("scaleX"), read("scaleY"), read("scaleZ")};
    out.setScale(scale);
    out.setRotateOrientation(
        HEulerRotation(triple("rotateAxisX", "rotateAxisY", "rotateAxisZ")).asQuaternion());
    out.setRotatePivot(HPoint(triple("rotatePivotX", "rotatePivotY", "rotatePivotZ")));
    out.setRotatePivotTranslation(
        triple("rotatePivotTranslateX", "rotatePivotTranslateY", "rotatePivotTranslateZ"));
    out.setScalePivot(HPoint(triple("scalePivotX", "scalePivotY", "scalePivotZ")));
    out.setScalePivotTranslation(
        triple("scalePivotTranslateX", "scalePivotTranslateY", "scalePivotTranslateZ"));
    return out;
}

// Multiplies from the deepest node up to the top: for a|b|c and a count of 2 that is b's matrix
// times a's. One less than the path's length thus gives the matrix above the last node. A count
// that is too large is cut to the path.
HMatrix HScene::pathMatrix(const HNodePath& path, std::size_t count) const
{
    HMatrix out;
    for (std::size_t i = std::min(count, path.size()); i > 0; --i)
        out *= transformation(path[i - 1]).asMatrix();
    return out;
}

// Builds the key of the link tables from attribute serials and indices: attribute 41 with index 3
// and its child 42 give "41[3].42". A smaller count gives the key of a step above, which sourceOf
// uses. removeAttribute relies on the key starting with the root attribute's serial.
std::string HScene::plugKey(const std::vector<HPlugStep>& steps, std::size_t count) const
{
    std::string key;
    char buffer[24];
    for (std::size_t i = 0; i < count && i < steps.size(); ++i)
    {
        if (i > 0) key += '.';
        key.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, steps[i].attribute->serial).ptr);
        if (steps[i].index >= 0)
        {
            key += '[';
            key.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, steps[i].index).ptr);
            key += ']';
        }
    }
    return key;
}

// Checks that the node still exists with the same kind, that the first step is a root attribute of
// that node, that each later step is a child of the one before, and that indices stand on arrays
// only. An array without an index passes; tree and checkValuePlug deal with that.
bool HScene::validPlug(const HPlug& plug) const
{
    const HSceneNode* n = node(plug.node().serial());
    if (!n || n->kind != plug.node().apiType() || plug.isNull()) return false;
    const std::vector<HPlugStep>& steps = plug.steps();
    if (steps.front().attribute->parent || !n->owns(*steps.front().attribute)) return false;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        if (steps[i].index >= 0 && !steps[i].attribute->array) return false;
        if (i > 0 && steps[i].attribute->parent != steps[i - 1].attribute.get()) return false;
    }
    return true;
}

// Goes down the node's value tree, one level per attribute and one more for an array's index. An
// array without an index is accepted as the last step, where the whole array is meant, and gives
// null further up. With create the missing levels are made; without it null may also mean that
// nothing was stored yet.
HValueTree* HScene::tree(const HPlug& plug, bool create)
{
    if (!validPlug(plug)) return nullptr;
    HValueTree* at = &node(plug.node().serial())->values;
    const std::vector<HPlugStep>& steps = plug.steps();
    for (std::size_t i = 0; at && i < steps.size(); ++i)
    {
        at = at->child(steps[i].attribute->serial, create);
        if (at && steps[i].attribute->array)
        {
            if (steps[i].index < 0) return i + 1 == steps.size() ? at : nullptr;
            at = at->element(steps[i].index, create);
        }
    }
    return at;
}

// The same walk for reading, which makes no levels.
const HValueTree* HScene::tree(const HPlug& plug) const
{
    if (!validPlug(plug)) return nullptr;
    const HValueTree* at = &node(plug.node().serial())->values;
    const std::vector<HPlugStep>& steps = plug.steps();
    for (std::size_t i = 0; at && i < steps.size(); ++i)
    {
        at = at->child(steps[i].attribute->serial);
        if (at && steps[i].attribute->array)
        {
            if (steps[i].index < 0) return i + 1 == steps.size() ? at : nullptr;
            at = at->element(steps[i].index);
        }
    }
    return at;
}

// Looks for a link at the plug itself and then at the steps above it, so the nearest one wins. If
// a compound is fed and its second child is asked for, the answer is the second child of the
// source's compound. False also comes back when the source has no child in that position.
bool HScene::sourceOf(const HPlug& plug, HPlug& source) const
{
    if (!validPlug(plug)) return false;
    const HSceneNode* n = node(plug.node().serial());
    const std::vector<HPlugStep>& steps = plug.steps();
    for (std::size_t k = steps.size(); k > 0; --k)
    {
        auto found = n->sources.find(plugKey(steps, k));
        if (found == n->sources.end()) continue;
        const HSceneNode* from = node(found->second.node);
        if (!from) return false;
        std::vector<HPlugStep> mapped = found->second.steps;
        // the rest of the way follows the source's children by position
        for (std::size_t j = k; j < steps.size(); ++j)
        {
            const int position = childPosition(*steps[j].attribute);
            const auto& children = mapped.back().attribute->children;
            if (position < 0 || static_cast<std::size_t>(position) >= children.size()) return false;
            mapped.push_back({children[static_cast<std::size_t>(position)], steps[j].index});
        }
        source = HPlug(from->object(), std::move(mapped));
        return true;
    }
    return false;
}

// An enum passes for a number. An array without an index is refused, at the end or on the way.
// After a success tree with create cannot give null, which the write methods rely on when they use
// its result untested.
bool HScene::checkValuePlug(const HPlug& plug, HAttribute::Kind kind, std::string& error) const
{
    if (!validPlug(plug))
    {
        error = "the plug names no attribute of an existing node";
        return false;
    }
    const HPlugStep& last = plug.steps().back();
    const HAttribute::Kind have =
        last.attribute->kind == HAttribute::Kind::Enum ? HAttribute::Kind::Numeric : last.attribute->kind;
    std::string problem;
    if (last.attribute->array && last.index < 0)
        problem = "is an array: name one of its elements";
    else if (have != kind)
        problem = std::string("holds ") + kindText(last.attribute->kind) + ", not " + kindText(kind);
    else
        for (std::size_t i = 0; i + 1 < plug.steps().size(); ++i)
            if (plug.steps()[i].attribute->array && plug.steps()[i].index < 0)
                problem = "needs an index for its array \"" + plug.steps()[i].attribute->longName + "\"";
    if (problem.empty()) return true;
    error = "\"" + plugText(plug, true, false, true) + "\" " + problem;
    return false;
}

// Follows links upstream until a plug has no source, which is then stored, or until a curve's
// output feeds it. In the second case curve is set and stored is the plug the curve feeds. A
// failure means that the hop limit was reached.
bool HScene::readSource(const HPlug& plug, HPlug& stored, const HAnimCurveData*& curve,
                        std::string& error, std::uint64_t* curveNode) const
{
    curve = nullptr;
    stored = plug;
    for (int hop = 0; hop < kMaxHops; ++hop)
    {
        HPlug next;
        if (!sourceOf(stored, next)) return true;
        const HSceneNode* from = node(next.node().serial());
        if (from->curve && next.steps().size() == 1 && next.steps().front().attribute->longName == "output")
        {
            curve = from->curve.get();
            if (curveNode) *curveNode = from->serial;
            return true;
        }
        stored = next;
    }
    error = "\"" + plugText(plug, true, false, true) + "\" reads through a loop of connections";
    return false;
}

// Ends at a curve, a stored value or a default, and passes the result through the storedNumber of
// the attribute asked for, not of the one that supplied it. A curve is evaluated at the current
// time in seconds unless its input is connected.
bool HScene::readNumber(const HPlug& plug, double& value, std::string& error) const
{
    if (!checkValuePlug(plug, HAttribute::Kind::Numeric, error)) return false;
    HPlug stored;
    const HAnimCurveData* curve = nullptr;
    std::uint64_t curveNode = 0;
    if (!readSource(plug, stored, curve, error, &curveNode)) return false;
    const HAttribute& attribute = *plug.steps().back().attribute;
    if (curve)
    {
        // a driven key reads at its input's value (a loop of drivers ends at the hop limit)
        double at = mSettings.currentTime.as(HTime::kSeconds);
        const HSceneNode* driven = node(curveNode);
        const HPlug input(driven->object(), HPlug::stepsTo(driven->findAttribute("input")));
        HPlug driver;
        if (sourceOf(input, driver))
        {
            if (mDrivenDepth >= kMaxHops)
            {
                error = "\"" + plugText(plug, true, false, true) + "\" reads through a loop of driven keys";
                return false;
            }
            // Each nested call starts its own hop count, so drivers reading one another need this
            // separate one. It is taken back before the result is tested, so that a failed read
            // leaves it right for the next.
            ++mDrivenDepth;
            const bool read = readNumber(input, at, error);
            --mDrivenDepth;
            if (!read) return false;
        }
        value = attribute.storedNumber(curve->evaluate(at));
        return true;
    }
    std::string ignored;
    if (!checkValuePlug(stored, HAttribute::Kind::Numeric, ignored))
    {
        // The message names the plug that was asked for and then the one upstream that could not
        // supply a number.
        error = "\"" + plugText(plug, true, false, true) + "\" reads " + ignored;
        return false;
    }
    const HValueTree* at = tree(stored);
    // An unset value falls back to the default of the plug at the end of the chain, not to that of
    // the plug asked for.
    value =
        attribute.storedNumber(at && at->set ? at->number : stored.steps().back().attribute->defaultValue);
    return true;
}

// Both the plug asked for and the one at the end of its connections have to hold text. A curve
// yields numbers, so one found on the way is not evaluated. Text that was not set reads as the
// attribute's default.
bool HScene::readText(const HPlug& plug, std::string& value, std::string& error) const
{
    HPlug stored;
    const HAnimCurveData* curve = nullptr;
    if (!checkValuePlug(plug, HAttribute::Kind::String, error) || !readSource(plug, stored, curve, error) ||
        !checkValuePlug(stored, HAttribute::Kind::String, error))
        return false;
    const HValueTree* at = tree(stored);
    value = at && at->set ? at->text : stored.steps().back().attribute->defaultText;
    return true;
}

bool HScene::readMatrix(const HPlug& plug, HMatrix& value, std::string& error) const
{
    HPlug stored;
    const HAnimCurveData* curve = nullptr;
    if (!checkValuePlug(plug, HAttribute::Kind::Matrix, error) || !readSource(plug, stored, curve, error) ||
        !checkValuePlug(stored, HAttribute::Kind::Matrix, error))
        return false;
    const HValueTree* at = tree(stored);
    value = HMatrix();
    // Anything but a full set of 16 numbers leaves the default matrix. The numbers are stored row
    // by row: number 7 goes to row 1, column 3.
    if (at && at->matrix.size() == 16)
        for (int i = 0; i < 16; ++i)
            value(static_cast<unsigned>(i / 4), static_cast<unsigned>(i % 4)) =
                at->matrix[static_cast<std::size_t>(i)];
    return true;
}

// A lock on a step above covers what lies below, so each leading part of the plug, with its
// indices, is looked up in turn.
bool HScene::isLocked(const HPlug& plug) const
{
    if (!validPlug(plug)) return false;
    const std::vector<HPlugStep>& steps = plug.steps();
    for (std::size_t k = 1; k <= steps.size(); ++k)
    {
        const HValueTree* at =
            tree(HPlug(plug.node(), std::vector<HPlugStep>(steps.begin(), steps.begin() + k)));
        if (at && at->locked) return true;
    }
    return false;
}

bool HScene::setLocked(const HPlug& plug, bool locked)
{
    // The value tree is made for locking only; where nothing is stored there is no lock to take
    // off.
    HValueTree* at = tree(plug, locked);
    if (!validPlug(plug)) return false;
    if (at) at->locked = locked;
    return true;
}

bool HScene::checkUnlocked(const HPlug& plug, std::string& error) const
{
    if (!isLocked(plug)) return true;
    error = "\"" + plugText(plug, true, false, true) + "\" is locked";
    return false;
}

// An incoming connection does not stop the write. The value is kept, but reads follow the link for
// as long as it exists.
bool HScene::writeNumber(const HPlug& plug, double value, std::string& error)
{
    if (!checkValuePlug(plug, HAttribute::Kind::Numeric, error) || !checkUnlocked(plug, error)) return false;
    HValueTree* at = tree(plug, true);
    at->set = true;
    at->number = plug.steps().back().attribute->storedNumber(value);
    return true;
}

bool HScene::writeText(const HPlug& plug, const std::string& value, std::string& error)
{
    if (!checkValuePlug(plug, HAttribute::Kind::String, error) || !checkUnlocked(plug, error)) return false;
    HValueTree* at = tree(plug, true);
    at->set = true;
    at->text = value;
    return true;
}

bool HScene::writeMatrix(const HPlug& plug, const HMatrix& value, std::string& error)
{
    if (!checkValuePlug(plug, HAttribute::Kind::Matrix, error) || !checkUnlocked(plug, error)) return false;
    HValueTree* at = tree(plug, true);
    at->set = true;
    // The 16 numbers are copied row by row, in the order in which readMatrix takes them out.
    at->matrix.assign(&value.matrix[0][0], &value.matrix[0][0] + 16);
    return true;
}

// A plug takes one incoming link while a source may feed many. The kinds of the two attributes are
// not compared here; a mismatch shows when the value is read. The checks are through before
// anything is made, so a refusal leaves both nodes as they were.
bool HScene::connect(const HPlug& source, const HPlug& destination, std::string& error)
{
    if (!validPlug(source) || !validPlug(destination))
    {
        error = "a connection needs two plugs of existing nodes";
        return false;
    }
    // names for the messages, made only when one is needed
    auto from = [&] { return plugText(source, true, false, true); };
    auto to = [&] { return plugText(destination, true, false, true); };
    if (!source.steps().back().attribute->connectable || !destination.steps().back().attribute->connectable)
    {
        error = "\"" + from() + "\" and \"" + to() + "\" cannot both be connected";
        return false;
    }
    if (source == destination)
    {
        error = "\"" + from() + "\" cannot feed itself";
        return false;
    }
    HSceneNode* dst = node(destination.node().serial());
    HSceneNode* src = node(source.node().serial());
    const std::string dstKey = plugKey(destination.steps(), destination.steps().size());
    const std::string srcKey = plugKey(source.steps(), source.steps().size());
    if (dst->sources.count(dstKey))
    {
        error = "\"" + to() + "\" already has an incoming connection";
        return false;
    }
    if (!checkUnlocked(destination, error)) return false;
    // a connected element exists from now on
    tree(source, true);
    tree(destination, true);
    // Both records of a link carry the same number. connections and nodeLinks sort by it to give
    // links in the order they were made.
    const std::uint64_t sequence = ++mLinkSequence;
    ++gGraphGeneration;
    // Each end records the other end's node, steps and key, and its own steps last.
    dst->sources[dstKey] = HLink{src->serial, source.steps(), srcKey, sequence, destination.steps()};
    src->destinations[srcKey].push_back(
        HLink{dst->serial, destination.steps(), dstKey, sequence, source.steps()});
    return true;
}

// Breaks a link between exactly these two plugs. One that sits on a compound above them is not
// touched, and false comes back.
bool HScene::disconnect(const HPlug& source, const HPlug& destination)
{
    HSceneNode* dst = validPlug(destination) ? node(destination.node().serial()) : nullptr;
    HSceneNode* src = validPlug(source) ? node(source.node().serial()) : nullptr;
    if (!dst || !src) return false;
    const std::string dstKey = plugKey(destination.steps(), destination.steps().size());
    const std::string srcKey = plugKey(source.steps(), source.steps().size());
    auto found = dst->sources.find(dstKey);
    if (found == dst->sources.end() || found->second.node != src->serial || found->second.key != srcKey)
        return false;
    dropIncoming(*dst, dstKey);
    return true;
}

// Gives the links made at this very plug, not those at a compound above or a child below it, in
// the order they were made.
std::vector<HPlug> HScene::connections(const HPlug& plug, bool asDestination, bool asSource) const
{
    std::vector<std::pair<std::uint64_t, HPlug>> found;
    const HSceneNode* n = validPlug(plug) ? node(plug.node().serial()) : nullptr;
    if (!n) return {};
    const std::string key = plugKey(plug.steps(), plug.steps().size());
    auto add = [&](const HLink& link)
    {
        if (const HSceneNode* other = node(link.node))
            found.emplace_back(link.sequence, HPlug(other->object(), link.steps));
    };
    if (asDestination)
        if (auto source = n->sources.find(key); source != n->sources.end()) add(source->second);
    if (asSource)
        if (auto list = n->destinations.find(key); list != n->destinations.end())
            for (const HLink& link : list->second)
                add(link);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HPlug> out;
    for (auto& entry : found)
        out.push_back(std::move(entry.second));
    return out;
}

// The flag is true for outgoing links. The result points into the node's link tables, so it must
// not be used once links have changed. A link between two plugs of the same node shows up twice,
// once from each side.
std::vector<HScene::NodeLink> HScene::nodeLinks(const HSceneNode& n) const
{
    std::vector<NodeLink> out;
    for (const auto& [key, link] : n.sources)
        out.push_back({key, false, &link});
    for (const auto& [key, list] : n.destinations)
        for (const HLink& link : list)
            out.push_back({key, true, &link});
    std::sort(out.begin(), out.end(),
              [](const NodeLink& a, const NodeLink& b) { return a.other->sequence < b.other->sequence; });
    return out;
}

// Takes a dynamic root attribute that has no owner yet. The names of the attribute and of all
// below it are tested before anything changes, so a clash gives kInvalidParameter and an unchanged
// node.
HStatus HScene::addAttribute(std::uint64_t serial, const HAttributePtr& attribute)
{
    HSceneNode* n = node(serial);
    if (!n || !attribute || !attribute->dynamic || attribute->owner != 0 || attribute->parent)
        return HStatus::kFailure;
    std::vector<const HAttribute*> all;
    auto collect = [&](auto& self, const HAttribute& at) -> void
    {
        all.push_back(&at);
        for (const HAttributePtr& child : at.children)
            self(self, *child);
    };
    collect(collect, *attribute);
    for (const HAttribute* at : all)
        if (n->findAttribute(at->longName) || n->findAttribute(at->shortName))
            return HStatus::kInvalidParameter;
    attribute->owner = serial;
    n->dynamicAttributes.push_back(attribute);
    n->attributesChanged();
    for (const HAttribute* at : all)
    {
        // Gives a shared pointer that joins the attribute's existing owners; a new one made from
        // the plain pointer would delete it a second time.
        HAttributePtr shared = std::const_pointer_cast<HAttribute>(at->shared_from_this());
        n->dynamicNames.emplace(at->longName, shared);
        n->dynamicNames.emplace(at->shortName, shared);
    }
    return HStatus::kSuccess;
}

HStatus HScene::removeAttribute(std::uint64_t serial, const HAttributePtr& attribute)
{
    HSceneNode* n = node(serial);
    if (!n || !attribute || attribute->parent || !attribute->dynamic || attribute->owner != serial)
        return HStatus::kFailure;
    // connections through the attribute go with it
    const std::string id = std::to_string(attribute->serial);
    dropLinks(*n,
              [&](const std::string& key)
              {
                  // The character after the serial is tested too, otherwise attribute 41 would
                  // take the links of attribute 412 with it.
                  return key.compare(0, id.size(), id) == 0 &&
                         (key.size() == id.size() || key[id.size()] == '[' || key[id.size()] == '.');
              });
    n->values.children.erase(attribute->serial);
    // Compared by root, so the long and short names of the attribute's children go as well.
    std::erase_if(n->dynamicNames,
                  [&](const auto& entry) { return entry.second->root() == attribute.get(); });
    eraseValue(n->dynamicAttributes, attribute);
    n->attributesChanged();
    attribute->owner = 0;
    return HStatus::kSuccess;
}

// Works like plugFromText, except that a joint's "bindPose" (short "bps") is added as a matrix
// attribute when it is first asked for. In other cases the error of the first lookup stands, which
// is why the attempts in between report into a string of their own.
bool HScene::plugToSet(std::string_view text, HPlug& plug, std::string& error)
{
    if (plugFromText(text, plug, error)) return true;
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view name = text.substr(dot + 1);
    if (name != "bindPose" && name != "bps") return false;
    std::uint64_t serial = 0;
    HNodePath path;
    std::string ignored;
    const HSceneNode* n = resolve(text.substr(0, dot), serial, path, ignored) ? node(serial) : nullptr;
    if (!n || !n->hasFn(HFn::kJoint) || n->findAttribute("bindPose") || n->findAttribute("bps")) return false;
    const HAttributePtr made = HAttribute::matrix("bindPose", "bps");
    made->markDynamic();
    if (!addAttribute(serial, made))
    {
        HAttribute::forget(made->object());
        return false;
    }
    // The first lookup failed and left its message, which no longer applies.
    error.clear();
    return plugFromText(text, plug, error);
}

// The text up to the first dot names the node, the rest is read part by part as attributes with an
// optional index. A part's index is checked before its attribute is looked up. plug is assigned
// only on success.
bool HScene::plugFromText(std::string_view text, HPlug& plug, std::string& error) const
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    {
        error = "\"" + std::string(text) + "\" is no plug name (node.attribute)";
        return false;
    }
    std::uint64_t serial = 0;
    HNodePath path;
    if (!resolve(text.substr(0, dot), serial, path, error)) return false;
    const HSceneNode* n = node(serial);
    std::vector<HPlugStep> steps;
    std::string_view rest = text.substr(dot + 1);
    while (true)
    {
        const std::size_t next = rest.find('.');
        std::string_view part = rest.substr(0, next);
        int index = -1;
        const std::size_t open = part.find('[');
        if (open != std::string_view::npos)
        {
            // "a[3]" has the bracket at 1 and a size of 4, so one character from position 2 is
            // taken, the "3". The test after the parse refuses text that is not a number through
            // to the end, such as "3x", as well as a missing bracket or a negative index.
            const std::string_view digits = part.substr(open + 1, part.size() - open - 2);
            auto done = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (part.back() != ']' || digits.empty() || done.ec != std::errc() ||
                done.ptr != digits.data() + digits.size() || index < 0)
            {
                error = "\"" + std::string(text) + "\": \"" + std::string(part) + "\" is no attribute index";
                return false;
            }
            part = part.substr(0, open);
        }
        HAttributePtr attribute;
        if (steps.empty())
            attribute = n->findAttribute(part);
        else
            for (const HAttributePtr& child : steps.back().attribute->children)
                if (child->hasName(std::string(part))) attribute = child;
        if (!attribute)
        {
            error = "\"" + std::string(text) + "\": " + HKinds::name(n->kind) + " \"" + n->name +
                    "\" has no attribute \"" + std::string(part) + "\"";
            return false;
        }
        if (index >= 0 && !attribute->array)
        {
            error = "\"" + std::string(text) + "\": \"" + std::string(part) + "\" is no array";
            return false;
        }
        // The first part may name a nested attribute directly; stepsTo then fills in the compounds
        // above it. Later parts are looked up among the children of the step before, so one step
        // is enough.
        if (steps.empty())
            steps = HPlug::stepsTo(attribute);
        else
            steps.push_back({attribute, -1});
        steps.back().index = index;
        if (next == std::string_view::npos) break;
        rest = rest.substr(next + 1);
    }
    plug = HPlug(n->object(), std::move(steps));
    return true;
}

// The short form gives just the last attribute, unless an array stands above it, since its index
// would be lost: a child x of a plain compound is written "x", a child b of the array a at index 2
// is written "a[2].b". With fullPath the whole chain is written in either case.
std::string HScene::plugText(const HPlug& plug, bool withNode, bool fullPath, bool longNames) const
{
    std::string out;
    if (withNode) out = uniqueName(plug.node().serial()) + ".";
    const std::vector<HPlugStep>& steps = plug.steps();
    std::size_t first = steps.empty() ? 0 : steps.size() - 1;
    if (!fullPath)
        for (std::size_t i = 0; i + 1 < steps.size(); ++i)
            if (steps[i].attribute->array) first = 0;
    if (fullPath) first = 0;
    for (std::size_t i = first; i < steps.size(); ++i)
    {
        if (i > first) out += '.';
        out += longNames ? steps[i].attribute->longName : steps[i].attribute->shortName;
        if (steps[i].index >= 0) out += "[" + std::to_string(steps[i].index) + "]";
    }
    return out;
}

// The child must be dynamic, without owner or parent, and the compound a dynamic one of this node
// without a numeric type. As in addAttribute the names are tested before anything changes. The
// child needs no owner entry for owns, which asks the root.
HStatus HScene::addChildAttribute(std::uint64_t serial, HAttribute& compound, const HAttributePtr& child)
{
    HSceneNode* n = node(serial);
    if (!n || !child || !child->dynamic || child->owner != 0 || child->parent || !compound.dynamic ||
        compound.kind != HAttribute::Kind::Compound || compound.numericType != HFnNumericData::kInvalid ||
        compound.root()->owner != serial)
        return HStatus::kFailure;
    // The list grows while it is walked, each attribute adding its children at the end, so the
    // loop goes by index; growth would invalidate iterators.
    std::vector<HAttributePtr> all = {child};
    for (std::size_t i = 0; i < all.size(); ++i)
        all.insert(all.end(), all[i]->children.begin(), all[i]->children.end());
    for (const HAttributePtr& at : all)
        if (n->findAttribute(at->longName) || n->findAttribute(at->shortName))
            return HStatus::kInvalidParameter;
    compound.addChild(child);
    child->markDynamic();
    for (const HAttributePtr& at : all)
    {
        n->dynamicNames.emplace(at->longName, at);
        n->dynamicNames.emplace(at->shortName, at);
    }
    n->attributesChanged();
    return HStatus::kSuccess;
}

// A node without the attribute, or one whose flag cannot be read, does not count as intermediate.
bool HScene::isIntermediate(const HSceneNode& n) const
{
    const HAttributePtr flag = n.isDag() ? n.findAttribute("intermediateObject") : nullptr;
    double value = 0.0;
    std::string ignored;
    return flag && readNumber(HPlug(n.object(), HPlug::stepsTo(flag)), value, ignored) && value != 0.0;
}

// Follows a geometry plug upstream to the node holding the mesh or surface. It goes through
// connections and through operators that pass their input on, each taking one hop of the limit.
// The result carries the data kind and the holding node's serial, which geometryNode turns back
// into the node.
bool HScene::geometry(const HPlug& start, HObject& data) const
{
    HPlug plug = start;
    for (int hop = 0; hop < kMaxHops; ++hop)
    {
        if (!validPlug(plug) || plug.steps().back().attribute->kind != HAttribute::Kind::Geometry)
            return false;
        HPlug source;
        if (sourceOf(plug, source))
        {
            plug = source;
            continue;
        }
        const HSceneNode* n = node(plug.node().serial());
        const std::vector<HPlugStep>& steps = plug.steps();
        const std::string& name = steps.back().attribute->longName;
        if ((n->mesh && name == "outMesh") || (n->surface && name == "outSurface"))
        {
            data = HObject(n->mesh ? HFn::kMeshData : HFn::kNurbsSurfaceData, n->serial);
            return true;
        }
        // what an operator passes on unchanged: a deformer's output L is its input L's geometry
        std::vector<HPlugStep> input;
        if (n->hasFn(HFn::kGeometryFilter) && name == "outputGeometry" && steps.back().index >= 0)
        {
            const HAttributePtr inputs = n->findAttribute("input");
            // The output's index picks the element of "input", and the first child of that element
            // is the geometry fed in.
            input = {{inputs, steps.back().index}, {inputs->children.front(), -1}};
        }
        else if (n->hasFn(HFn::kSmoothFacet) && name == "output")
            input = HPlug::stepsTo(n->findAttribute("input"));
        // Nodes that neither hold nor pass on geometry end the search.
        if (input.empty()) return false;
        plug = HPlug(n->object(), std::move(input));
    }
    return false;
}

// Takes a geometry data object or the object of a mesh or surface node. Data gives the node that
// holds it. For a node object the answer may be another node: if a blend shape with envelope 0
// feeds it, the geometry that goes into that blend shape is what shows.
const HSceneNode* HScene::geometryNode(const HObject& data) const
{
    const HSceneNode* n = node(data.serial());
    if (!n) return nullptr;
    if (data.apiType() == HFn::kMeshData) return n->mesh ? n : nullptr;
    if (data.apiType() == HFn::kNurbsSurfaceData) return n->surface ? n : nullptr;
    if (!(data == n->object()) || !(n->mesh || n->surface)) return nullptr;
    // A blend shape switched off (envelope 0) passes its input on: the shape shows that geometry.
    if (n->sources.empty()) return n;
    HPlug source;
    const HPlug in(n->object(), HPlug::stepsTo(n->findAttribute(n->mesh ? "inMesh" : "inSurface")));
    if (!sourceOf(in, source)) return n;
    const HSceneNode* blend = node(source.node().serial());
    const std::vector<HPlugStep>& steps = source.steps();
    if (!blend || !blend->hasFn(HFn::kBlendShape) || steps.back().attribute->longName != "outputGeometry" ||
        steps.back().index < 0)
        return n;
    double envelope = 1.0;
    std::string ignored;
    const HPlug envelopePlug(blend->object(), HPlug::stepsTo(blend->findAttribute("envelope")));
    // An envelope that cannot be read counts as switched on, which leaves the node's own geometry.
    if (!readNumber(envelopePlug, envelope, ignored) || envelope != 0.0) return n;
    const HAttributePtr inputs = blend->findAttribute("input");
    HObject fed;
    const HPlug input(blend->object(), {{inputs, steps.back().index}, {inputs->children.front(), -1}});
    const HSceneNode* shown = geometry(input, fed) ? geometryNode(fed) : nullptr;
    // A replacement counts only if it is of the same sort, mesh for mesh or surface for surface;
    // otherwise the node's own geometry stands.
    return shown && (shown->mesh != nullptr) == (n->mesh != nullptr) ? shown : n;
}

// Kinds other than the three listed give a null object and use up no number.
HObject HScene::makeComponent(HFn::Type kind)
{
    if (kind != HFn::kMeshVertexComponent && kind != HFn::kMeshPolygonComponent &&
        kind != HFn::kSurfaceCVComponent)
        return HObject();
    const std::uint64_t serial = gNextComponent++;
    mComponents[serial].kind = kind;
    return HObject(kind, serial);
}

// The kind has to match too, because node serials come from another counter and may be equal to a
// component's number.
HComponentData* HScene::component(const HObject& object)
{
    auto found = mComponents.find(object.serial());
    return found == mComponents.end() || found->second.kind != object.apiType() ? nullptr : &found->second;
}

const HComponentData* HScene::component(const HObject& object) const
{
    return const_cast<HScene*>(this)->component(object);
}

// A hierarchy node has to be given by a valid path ending in it, any other node without a path. A
// component must exist in this scene and fit the node: surface CVs need a surface, vertices and
// polygons a mesh.
bool HScene::memberExists(const HSelectionItem& item) const
{
    const HSceneNode* n = node(item.node);
    if (!n || (item.path.empty() ? n->isDag() : !validPath(item.path) || item.path.back() != item.node))
        return false;
    const HComponentData* part = item.component.isNull() ? nullptr : component(item.component);
    if (!item.component.isNull() &&
        (!part || (part->kind == HFn::kSurfaceCVComponent ? !n->surface : !n->mesh)))
        return false;
    return true;
}

// An item the set already holds counts as success and changes nothing. The two scene-wide tables
// go from a node, and from an exact item, to the sets that hold it; remove keeps them up when a
// set goes.
bool HScene::addMember(std::uint64_t set, const HSelectionItem& item, std::string& error)
{
    HSceneNode* s = node(set);
    if (!s || !s->set)
    {
        error = "only sets take members";
        return false;
    }
    if (!memberExists(item))
    {
        error = "a member must be an existing hierarchy path (with a component of its geometry) or node";
        return false;
    }
    if (item.node == set)
    {
        error = "a set cannot hold itself";
        return false;
    }
    std::string key = selectionKey(item);
    if (!s->set->keys.insert(key).second) return true;
    // Records the place the item is about to take, so this has to come before the push_back.
    s->set->byNode[item.node].push_back(s->set->members.size());
    s->set->members.push_back(item);
    for (std::vector<std::uint64_t>* holding : {&mSetsOfNode[item.node], &mSetsOfKey[std::move(key)]})
    {
        // Keeps the list of sets ascending and free of duplicates: a set holding two items of one
        // node is listed once for that node.
        const auto at = std::lower_bound(holding->begin(), holding->end(), set);
        if (at == holding->end() || *at != set) holding->insert(at, set);
    }
    return true;
}

// An emptied list is erased, so keys that no set holds do not pile up.
void HScene::forgetSetOfKey(const std::string& key, std::uint64_t set)
{
    const auto holding = mSetsOfKey.find(key);
    if (holding == mSetsOfKey.end()) return;
    eraseValue(holding->second, set);
    if (holding->second.empty()) mSetsOfKey.erase(holding);
}

// Asks for the exact item, path and component included; setsHolding below asks for the node in
// whatever form it is held.
std::vector<std::uint64_t> HScene::setsHoldingItem(const HSelectionItem& item) const
{
    const auto found = mSetsOfKey.find(selectionKey(item));
    return found == mSetsOfKey.end() ? std::vector<std::uint64_t>() : found->second;
}

// The pointers refer into the member list, so they must not be kept when members are added.
std::vector<const HSelectionItem*> HSetData::on(std::uint64_t node) const
{
    std::vector<const HSelectionItem*> out;
    if (auto found = byNode.find(node); found != byNode.end())
        for (std::size_t at : found->second)
            out.push_back(&members[at]);
    return out;
}

// Entries whose node, path or component is gone are skipped, as sets keep them after a removal.
// With flatten a nested set is replaced by its own members; without it the set itself is listed.
// An item held by several of the sets comes out once, where it was met first.
std::vector<HSelectionItem> HScene::members(std::uint64_t set, bool flatten) const
{
    std::vector<HSelectionItem> out;
    // The asked set counts as seen from the start, so a nested set that holds it again does not
    // restart the walk.
    std::unordered_set<std::uint64_t> seen = {set};
    std::unordered_set<std::string> keys;
    auto add = [&](auto& self, std::uint64_t at) -> void
    {
        const HSceneNode* s = node(at);
        for (const HSelectionItem& item : s->set->members)
        {
            if (!memberExists(item)) continue;
            const HSceneNode* member = node(item.node);
            if (flatten && member->set)
            {
                // a set met twice (or holding a set that holds it) is walked once
                if (seen.insert(item.node).second) self(self, item.node);
            }
            else if (keys.insert(selectionKey(item)).second)
                out.push_back(item);
        }
    };
    if (const HSceneNode* s = node(set); s && s->set) add(add, set);
    return out;
}

// The node counts as held whether it is a member by any of its paths or through a component.
std::vector<std::uint64_t> HScene::setsHolding(std::uint64_t serial) const
{
    auto found = mSetsOfNode.find(serial);
    return found == mSetsOfNode.end() ? std::vector<std::uint64_t>() : found->second;
}
