// YObject's property list: properties entering and leaving it with their notifications, dynamic
// properties made from a type, user and reference properties, transfers between objects and merges.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yworld.h"

namespace ryxsdk_600
{

namespace
{

// True when a hold of the property holds everything a hold of its owner object would: the object
// owns it, and the object's chain of owners ends within the hold's reach from the property.
bool HeldThroughProperty(YObject* object, YProperty* property)
{
    if (property->GetOwnerPlug() != object) return false;
    YPlug* beyond = object;
    for (int level = 1; beyond && level < YPlugHold::kLevels; level++)
        beyond = beyond->GetOwnerPlug();
    return beyond == nullptr;
}

// Properties on their way out of a list. Two properties that follow each other would otherwise
// clean each other up without end; a property already leaving is not removed a second time. The
// first ones take a fixed room: taking an object apart asks for no memory, as it may have to when
// memory has run out. One list per thread: managers on other threads take their own objects apart
// at the same time.
constexpr int kLeavingRoom = 64;
thread_local YProperty* gLeavingRoom[kLeavingRoom];
thread_local int gLeavingCount = 0;
thread_local std::vector<YProperty*> gLeavingMore;
// Whether this thread's list beyond the room was ever made: the list is reached only then, since a
// thread's first reach of it registers its clean-up, which asks for memory.
thread_local bool gLeavingSpilled = false;

class Leaving
{
public:
    explicit Leaving(YProperty* property) : m_property(property)
    {
        if (gLeavingCount < kLeavingRoom)
            gLeavingRoom[gLeavingCount++] = property;
        else
        {
            gLeavingSpilled = true;
            gLeavingMore.push_back(property);
        }
    }
    ~Leaving()
    {
        // The last entry of the property, in the room or beyond it (the room fills first).
        if (gLeavingSpilled)
        {
            const auto more = std::find(gLeavingMore.rbegin(), gLeavingMore.rend(), m_property);
            if (more != gLeavingMore.rend())
            {
                gLeavingMore.erase(std::next(more).base());
                return;
            }
        }
        for (int i = gLeavingCount - 1; i >= 0; --i)
        {
            if (gLeavingRoom[i] != m_property) continue;
            std::copy(gLeavingRoom + i + 1, gLeavingRoom + gLeavingCount, gLeavingRoom + i);
            --gLeavingCount;
            // The next entry beyond the room takes its place, in order.
            if (gLeavingSpilled && !gLeavingMore.empty())
            {
                gLeavingRoom[gLeavingCount++] = gLeavingMore.front();
                gLeavingMore.erase(gLeavingMore.begin());
            }
            return;
        }
    }
    Leaving(const Leaving&) = delete;
    Leaving& operator=(const Leaving&) = delete;

    static bool Contains(const YProperty* property)
    {
        // Asked for every property of an object taken apart, while almost always none is leaving.
        if (gLeavingCount == 0) return false;
        return std::find(gLeavingRoom, gLeavingRoom + gLeavingCount, property) != gLeavingRoom + gLeavingCount ||
               (gLeavingSpilled && std::find(gLeavingMore.begin(), gLeavingMore.end(), property) != gLeavingMore.end());
    }

private:
    YProperty* m_property;
};

// Without links a property has no reference property to clean up, no connection to undo and no
// listener: when its owner's property events are unheard, its removal calls nothing out.
bool WithoutLinks(const YProperty* property)
{
    return property->GetSrcCount() == 0 && property->GetDstCount() == 0 && property->GetSubPlugCount() == 0 &&
           !property->GetNotifyHandlers() && !Leaving::Contains(property);
}

bool SameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// A holder in its class's pool; null when there is no room. A constructor that throws gives the
// room back.
template <class T, class... Args> YProperty* NewHolder(Args&&... args)
{
    void* room = YPropertyTemplate<T>::NewRoom();
    if (!room) return nullptr;
    try
    {
        return ::new (room) YPropertyTemplate<T>(std::forward<Args>(args)...);
    }
    catch (...)
    {
        YSlabPool::Free(room);
        throw;
    }
}

template <class T>
YProperty* MakeHolder(YObject* owner, const char* name, YDataType* dataType, bool user, YProperty* referenced)
{
    return NewHolder<T>(owner, name, dataType, user, referenced, 0u);
}

// Calls make with a null pointer to the value type that holds the property type; null for a type
// without a holder. The enum and action types reuse the int and bool holders.
template <class Make> YProperty* ForHolderOf(yPropertyType type, Make&& make)
{
    switch (type)
    {
    case ePropertyInt:
    case ePropertyEnum:
        return make(static_cast<int*>(nullptr));
    case ePropertyBool:
    case ePropertyAction:
        return make(static_cast<bool*>(nullptr));
    case ePropertyDouble:
        return make(static_cast<double*>(nullptr));
    case ePropertyTime:
        return make(static_cast<YTime*>(nullptr));
    case ePropertyString:
        return make(static_cast<YString*>(nullptr));
    case ePropertyObject:
        return make(static_cast<YObject**>(nullptr));
    case ePropertyVector3D:
        return make(static_cast<YgeTVector*>(nullptr));
    case ePropertyColorRGB:
        return make(static_cast<YgeRGBVector*>(nullptr));
    case ePropertyColorRGBA:
        return make(static_cast<YgeRGBAVector*>(nullptr));
    case ePropertyReference:
        return make(static_cast<YProperty**>(nullptr));
    default:
        return nullptr;
    }
}

// The top of the owner-plug chain when it is an object, else null.
YObject* GetOwner(YPlug* plug)
{
    if (!plug) return nullptr;
    while (plug->GetOwnerPlug())
        plug = plug->GetOwnerPlug();
    return YObjectFromPlug(plug);
}

// Whether a peer is left to its own merge: its top owner takes part in the merge by itself.
bool TakesPartInMerge(YPlug* peer, YMergeInfo& info)
{
    YObject* owner = GetOwner(peer);
    if (!owner) return false;
    const char* fullName = owner->GetObjectFullName();
    return info.oldObjects.FindIndex(fullName) >= 0 || info.firstObjects.FindIndex(fullName) >= 0;
}

// Moves old's sources over to newPlug, last first; sources that merge by themselves or that
// newPlug already has are only disconnected from old.
void MergeSrc(YPlug* old, YPlug* newPlug, YMergeInfo& info)
{
    YPlugHold holdOld(old);
    YPlugHold holdNew(newPlug);
    const int position = newPlug->GetSrcCount();
    YObject* oldOwner = GetOwner(old);
    for (int i = old->GetSrcCount() - 1; i >= 0; i = std::min(i - 1, old->GetSrcCount() - 1))
    {
        YPlug* source = old->GetSrc(i);
        if (!source) continue;
        if (oldOwner && !oldOwner->IsMergeableSrc(source)) continue;
        if (TakesPartInMerge(source, info) || newPlug->IsConnectedSrc(source))
            old->DisconnectSrc(source);
        else
            source->ReplaceInDst(old, newPlug, position);
    }
}

// The same over old's destinations; entities keep their members.
void MergeDst(YPlug* old, YPlug* newPlug, YMergeInfo& info)
{
    YPlugHold holdOld(old);
    YPlugHold holdNew(newPlug);
    const int position = newPlug->GetDstCount();
    for (int i = old->GetDstCount() - 1; i >= 0; i = std::min(i - 1, old->GetDstCount() - 1))
    {
        YPlug* destination = old->GetDst(i);
        if (!destination) continue;
        YObject* asObject = YObjectFromPlug(destination);
        if (asObject && asObject->GetEntityInterface()) continue;
        if (TakesPartInMerge(destination, info) || newPlug->IsConnectedDst(destination))
            old->DisconnectDst(destination);
        else
            destination->ReplaceInSrc(old, newPlug, position);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The name index
// ---------------------------------------------------------------------------------------------

namespace
{
// Lists up to this size are searched by name directly; longer ones build the index once they have
// been searched this many times, when the index pays for itself (an object read from a file is
// often asked for a handful of names only).
constexpr int kNameIndexFrom = 32;
constexpr int kScansBeforeIndex = 16;

// The first listed property of that name, by a walk of the list; the first character is compared
// in place, as most names differ there.
YProperty* WalkForName(const YArrayTemplate<YPlug*>& properties, const char* name, const YProperty* except)
{
    const int count = properties.GetCount();
    for (int i = 0; i < count; i++)
    {
        auto* property = static_cast<YProperty*>(properties[i]);
        const char* own = property->GetPropertyName();
        if (own[0] == name[0] && property != except && std::strcmp(own, name) == 0) return property;
    }
    return nullptr;
}

// The number after the last blank of a name, as the unique-name step writes it ("Color 12" is base
// "Color", number 12); false for any other name.
bool SplitNumbered(const std::string& name, std::string& base, uint64_t& number)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos || blank + 1 == name.size()) return false;
    const char* first = name.data() + blank + 1;
    const char* last = name.data() + name.size();
    if (*first == '0' && last - first > 1) return false;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last) return false;
    base.assign(name, 0, blank);
    return true;
}
} // namespace

// The listed properties by name: an open-addressing table of the properties themselves, filed by
// the hash of their names, so that the index costs a word or two per property. Properties that
// share a name are told apart by their places in the list (rare: names are made unique).
struct YPropertyNameIndex
{
    explicit YPropertyNameIndex(const YObject& listOwner) : owner(listOwner) {}

    const YObject& owner;
    // Searches by a walk of the list so far; the table is filed once they reach kScansBeforeIndex.
    int scans = 0;
    bool built = false;
    std::vector<YProperty*> slots; // null: free; kRemoved: a property taken out
    size_t filed = 0;
    size_t removed = 0;
    YProperty* renaming = nullptr; // taken out under its old name, to be filed under the new one
    // For the unique-name step: below this counter every "base n" is taken. Made by that step.
    std::unique_ptr<std::unordered_map<std::string, uint64_t>> takenBelow;

    static YProperty* Removed()
    {
        static char mark;
        return reinterpret_cast<YProperty*>(&mark);
    }
    static size_t Hash(const char* name) { return std::hash<std::string_view>{}(std::string_view(name)); }
    size_t Mask() const { return slots.size() - 1; }

    void Add(YProperty* property)
    {
        if ((filed + removed + 1) * 2 > slots.size()) Refile(filed + 1);
        Enter(property);
        filed++;
    }

    void Enter(YProperty* property)
    {
        size_t i = Hash(property->GetPropertyName()) & Mask();
        while (slots[i] && slots[i] != Removed())
            i = (i + 1) & Mask();
        if (slots[i] == Removed()) removed--;
        slots[i] = property;
    }

    // A table at most a quarter full for that many properties, with the live ones filed again.
    void Refile(size_t count)
    {
        std::vector<YProperty*> live;
        live.reserve(filed);
        for (YProperty* property : slots)
            if (property && property != Removed()) live.push_back(property);
        size_t size = 16;
        while (size < 4 * count)
            size *= 2;
        slots.assign(size, nullptr);
        removed = 0;
        for (YProperty* property : live)
            Enter(property);
    }

    void TakeOut(size_t at)
    {
        slots[at] = Removed();
        removed++;
        filed--;
    }

    // Takes the property out; false when it is not filed. A property whose name was changed
    // behind its back (through its description) is found by a walk of the whole table.
    bool Remove(const YProperty* property)
    {
        const char* name = property->GetPropertyName();
        if (!slots.empty())
        {
            for (size_t i = Hash(name) & Mask(); slots[i]; i = (i + 1) & Mask())
            {
                if (slots[i] != property) continue;
                TakeOut(i);
                GiveUpNumber(name);
                return true;
            }
        }
        for (size_t i = 0; i < slots.size(); i++)
        {
            if (slots[i] != property) continue;
            TakeOut(i);
            return true;
        }
        return false;
    }

    // A number given up may be handed out again.
    void GiveUpNumber(const char* name)
    {
        if (!takenBelow) return;
        std::string base;
        uint64_t number = 0;
        if (SplitNumbered(name, base, number))
            if (auto taken = takenBelow->find(base); taken != takenBelow->end() && taken->second > number)
                taken->second = number;
    }

    // Whether a search for the property's present name meets it at slot at: not when its name was
    // changed behind its back.
    bool FiledUnderItsName(const YProperty* property, size_t at) const
    {
        for (size_t i = Hash(property->GetPropertyName()) & Mask(); i != at; i = (i + 1) & Mask())
            if (!slots[i]) return false;
        return true;
    }

    // The first listed property of that name; null when none. Stale is set when the search met a
    // property renamed behind its back: the index must then be made again.
    YProperty* First(const char* name, bool& stale) const
    {
        stale = false;
        if (slots.empty()) return nullptr;
        YProperty* first = nullptr;
        int firstAt = -1;
        for (size_t i = Hash(name) & Mask(); slots[i]; i = (i + 1) & Mask())
        {
            YProperty* property = slots[i];
            if (property == Removed()) continue;
            if (std::strcmp(property->GetPropertyName(), name) != 0)
            {
                stale = stale || !FiledUnderItsName(property, i);
                continue;
            }
            if (!first)
            {
                first = property;
                continue;
            }
            if (firstAt < 0) firstAt = owner.ListedAt(first);
            const int at = owner.ListedAt(property);
            if (at < firstAt)
            {
                first = property;
                firstAt = at;
            }
        }
        return first;
    }

    // Whether a property other than `except` has the name.
    bool HasOther(const char* name, const YProperty* except) const
    {
        if (slots.empty()) return false;
        for (size_t i = Hash(name) & Mask(); slots[i]; i = (i + 1) & Mask())
            if (slots[i] != Removed() && slots[i] != except && std::strcmp(slots[i]->GetPropertyName(), name) == 0)
                return true;
        return false;
    }
};

void YPropertyNameIndexDeleter::operator()(YPropertyNameIndex* index) const
{
    delete index;
}

YPropertyNameIndex* YObject::NameIndex()
{
    if (m_nameIndex && m_nameIndex->built) return m_nameIndex.get();
    if (m_properties.GetCount() <= kNameIndexFrom) return nullptr;
    // Until the table is filed the index only counts the walks; nothing else reads or fills it.
    if (!m_nameIndex) m_nameIndex.reset(new YPropertyNameIndex(*this));
    if (m_nameIndex->scans < kScansBeforeIndex)
    {
        ++m_nameIndex->scans;
        return nullptr;
    }
    // Filed from nothing, and taken as built only once whole (a filing that ran out of memory is
    // started again by the next search).
    m_nameIndex->slots.clear();
    m_nameIndex->filed = m_nameIndex->removed = 0;
    m_nameIndex->Refile(size_t(m_properties.GetCount()));
    for (int i = 0; i < m_properties.GetCount(); i++)
        m_nameIndex->Add(GetProperty(i));
    m_nameIndex->built = true;
    return m_nameIndex.get();
}

void YObject::PropertyRenaming(YProperty* property)
{
    if (m_nameIndex && m_nameIndex->built)
        m_nameIndex->renaming = m_nameIndex->Remove(property) ? property : nullptr;
}

void YObject::PropertyRenamed(YProperty* property)
{
    ++m_propertyListChanges;
    if (!m_nameIndex || !m_nameIndex->built || m_nameIndex->renaming != property) return;
    m_nameIndex->Add(property);
    m_nameIndex->renaming = nullptr;
}

int YObject::ListedAt(const YProperty* property) const
{
    if (!property || property->mListHint < 0) return -1;
    for (int i = std::min(int(property->mListHint), m_properties.GetCount() - 1); i >= 0; i--)
        if (m_properties[i] == property) return i;
    return -1;
}

int YObject::FindListed(const YProperty* property) const
{
    for (int i = m_properties.GetCount() - 1; i >= 0; i--)
        if (m_properties[i] == property) return i;
    return -1;
}

void YObject::RemoveListed(int index)
{
    Unlisted(static_cast<YProperty*>(m_properties.RemoveAt(index)));
}

void YObject::Unlisted(YProperty* property)
{
    ++m_propertyListChanges;
    property->mListHint = -1;
    if (m_nameIndex && m_nameIndex->built) m_nameIndex->Remove(property);
    if (m_world) m_world->UnregisterProperty(property);
}

bool YObject::HasOtherPropertyNamed(const char* name, const YProperty* except)
{
    if (const YPropertyNameIndex* index = NameIndex()) return index->HasOther(name, except);
    return WalkForName(m_properties, name ? name : "", except) != nullptr;
}

YString YObject::UniquePropertyName(const char* name)
{
    if (!FindPropertyByName(name)) return YString(name);
    // Counters below the remembered one are all taken; a name given up lowers it again. Only a
    // filed index keeps them in step with removals.
    const auto filed = [this] { return m_nameIndex && m_nameIndex->built ? m_nameIndex.get() : nullptr; };
    YPropertyNameIndex* index = filed();
    if (index && !index->takenBelow) index->takenBelow = std::make_unique<std::unordered_map<std::string, uint64_t>>();
    uint64_t counter = index ? (*index->takenBelow)[name] : 0;
    std::string candidate;
    for (;; counter++)
    {
        candidate = std::string(name) + " " + std::to_string(counter);
        if (!FindPropertyByName(candidate.c_str())) break;
    }
    // The walks above may have filed the index, or a stale one may have been made again.
    if ((index = filed()) != nullptr)
    {
        if (!index->takenBelow) index->takenBelow = std::make_unique<std::unordered_map<std::string, uint64_t>>();
        (*index->takenBelow)[name] = counter;
    }
    return YString(candidate.c_str());
}

// ---------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------

YProperty* YObject::FindPropertyByName(const char* name)
{
    if (!name) return nullptr;
    if (const YPropertyNameIndex* index = NameIndex())
    {
        bool stale = false;
        YProperty* first = index->First(name, stale);
        if (!stale) return first;
        // Renamed behind the property's back (through its info): the index is made again.
        m_nameIndex.reset();
        return FindPropertyByName(name);
    }
    return WalkForName(m_properties, name, nullptr);
}

YProperty* YObject::CreatePropertyFromType(const char* name, yPropertyType type, YDataType* dataType,
                                           bool animatable, bool user, YProperty* referenced)
{
    if (HasObjectFlags(kObjectFlagNoUserProperties) && user) return nullptr;
    HdlYPlug made;
    {
        // Listeners of the notifications of the property's construction may destroy it, or this
        // object: the steps below then stop, and the destruction completes when the holds end.
        YPlugHold hold(this);
        // The stored name loses its double quotes: it is made unique without them.
        std::string filtered;
        for (const char* c = name ? name : ""; *c; ++c)
            if (YPropertyInfo::PropertyNameCharIsValid(*c)) filtered += *c;
        made = MakeDynamicProperty(UniquePropertyName(filtered.c_str()), type, dataType, animatable, user, referenced);
    }
    return static_cast<YProperty*>(made.GetPlug());
}

YProperty* YObject::CreateFixedPropertyFromType(const char* name, yPropertyType type, YDataType* dataType,
                                                bool animatable)
{
    HdlYPlug made;
    {
        YPlugHold hold(this);
        made = MakeDynamicProperty(name, type, dataType, animatable, false, nullptr);
    }
    return static_cast<YProperty*>(made.GetPlug());
}

YProperty* YObject::NewFixedPropertyFromShared(const YPropertyInfo* shared)
{
    if (!shared || !shared->IsShared() || shared->mType == ePropertyReference) return nullptr;
    YProperty* property = ForHolderOf(shared->mType,
                                      [](auto* value) -> YProperty*
                                      {
                                          using T = std::remove_pointer_t<decltype(value)>;
                                          return NewHolder<T>();
                                      });
    // Not listed yet: taking this object as owner and the description tells no one.
    if (property) property->SetSharedPropertyInfo(shared, this);
    return property;
}

YProperty* YObject::CreateFixedPropertyFromShared(const YPropertyInfo* shared)
{
    HdlYPlug made;
    {
        // As CreateFixedPropertyFromType: listeners of the notifications below may destroy the
        // property or this object; the destruction then completes when the holds end.
        YPlugHold hold(this);
        YProperty* property = NewFixedPropertyFromShared(shared);
        if (!property) return nullptr;
        made = HdlYPlug(property);
        YPlugHold holdProperty(property);
        PropertyAddToList(property);
    }
    return static_cast<YProperty*>(made.GetPlug());
}

HdlYPlug YObject::MakeDynamicProperty(const char* unique, yPropertyType type, YDataType* dataType,
                                      bool animatable, bool user, YProperty* referenced)
{
    HdlYPlug made;
    {
        YProperty* property =
            ForHolderOf(type,
                        [&](auto* value)
                        {
                            using T = std::remove_pointer_t<decltype(value)>;
                            return MakeHolder<T>(this, unique, dataType, user,
                                                 type == ePropertyReference ? referenced : nullptr);
                        });
        if (!property) return HdlYPlug();
        made = HdlYPlug(property);
        YPlugHold holdProperty(property);
        if (property->IsDestroyPending() || IsDestroyPending()) return HdlYPlug();
        // The enum and action types reuse the int and bool holders.
        if (type == ePropertyEnum || type == ePropertyAction) property->SetPropertyType(type);
        property->GetPropertyInfo()->mMin = 0.0;
        property->GetPropertyInfo()->mMax = 100.0;
        if (animatable) property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    }
    return made;
}

bool YObject::PropertyAddToList(YProperty* property)
{
    // Listed once: a second entry would be destroyed twice.
    if (!property || ListedAt(property) >= 0) return true;
    // The property's hold reaches this object and its first owners when this object owns it (a
    // built-in property): a hold of this object's own is needed only for an owner beyond that reach.
    // Released in the same order either way: the property first, then its owners.
    std::optional<YPlugHold> hold;
    if (!HeldThroughProperty(this, property)) hold.emplace(this);
    YPlugHold holdProperty(property);
    const bool dynamic = property->IsDynamic();
    // The room first: a list that cannot take the property fails before anyone is told of it.
    ReserveListed();
    PropertyNotify(yObjectListEvent::PropertyAddBegin, property, dynamic, nullptr);
    AppendListed(property);
    PropertyNotify(yObjectListEvent::PropertyAdded, property, dynamic, nullptr);
    return true;
}

void YObject::ReserveListed()
{
    // The list grows geometrically: objects with very many properties are built in linear time.
    if (m_properties.GetCount() < m_properties.GetCapacity()) return;
    m_properties.Reserve(std::max(2 * m_properties.GetCount(), 1));
    // As a failed operator new: the property is not listed, and the object is as it was.
    YRequireGrowth(m_properties.GetCount() < m_properties.GetCapacity());
}

void YObject::AppendListed(YProperty* property)
{
    ReserveListed();
    property->mListHint = m_properties.Add(property);
    ++m_propertyListChanges;
    if (!m_nameIndex || !m_nameIndex->built) return;
    try
    {
        m_nameIndex->Add(property);
    }
    catch (const std::bad_alloc&)
    {
        // The index is filed again, whole, by the next search that needs it.
        m_nameIndex->built = false;
    }
}

int YObject::PropertyRemoveFromList(YProperty* property)
{
    return PropertyIndexRemoveFromList(FindListed(property));
}

bool YObject::LeavesQuietly(const YProperty* property) const
{
    return m_propertyEventsUnheard && WithoutLinks(property);
}

int YObject::UnlistQuietBuiltIns(int last)
{
    // Each is unlisted as RemoveListed would, the list cut once at the end: nothing is called out
    // meanwhile, so the name index and the world found here stay for the whole run.
    int first = last + 1;
    if (!m_propertyEventsUnheard) return first;
    const bool plain = !m_nameIndex && !m_world;
    while (first > 0)
    {
        auto* property = static_cast<YProperty*>(m_properties[first - 1]);
        if (property->IsDynamic() || !WithoutLinks(property)) break;
        if (plain)
            property->mListHint = -1;
        else
            Unlisted(property);
        --first;
    }
    if (first <= last)
    {
        if (plain) m_propertyListChanges += uint32_t(last + 1 - first);
        m_properties.SetCount(first);
    }
    return first;
}

int YObject::PropertyIndexRemoveFromList(int index)
{
    YProperty* property = GetProperty(index);
    if (!property) return 1;
    if (LeavesQuietly(property))
    {
        RemoveListed(index);
        return 0;
    }
    if (Leaving::Contains(property)) return 1;
    Leaving leaving(property);
    // As when adding: the property's hold reaches this object when this object owns it.
    std::optional<YPlugHold> holdObject;
    if (!HeldThroughProperty(this, property)) holdObject.emplace(this);
    YPlugHold holdProperty(property);
    const bool dynamic = property->IsDynamic();
    PropertyNotify(yObjectListEvent::PropertyRemoveBegin, property, dynamic, nullptr);
    CleanUpPropertyBeforeRemove(property);
    // The notification and the clean-up may have removed other entries before this one.
    const int at =
        index < m_properties.GetCount() && m_properties[index] == property ? index : ListedAt(property);
    if (at >= 0) RemoveListed(at);
    PropertyNotify(yObjectListEvent::PropertyRemoved, property, dynamic, nullptr);
    return 0;
}

void YObject::CleanUpPropertyBeforeRemove(YProperty* property)
{
    if (!property || property->IsReferenceProperty()) return;
    for (int i = property->GetReferencePropertyCount() - 1; i >= 0;
         i = std::min(i, property->GetReferencePropertyCount()) - 1)
    {
        YProperty* reference = property->GetReferenceProperty(i);
        if (!reference) continue;
        if (YObject* owner = reference->GetOwnerObject()) owner->PropertyDestroy(reference);
    }
}

int YObject::PropertyDestroy(YProperty* property)
{
    const int index = FindListed(property);
    if (index < 0) return 1;
    return PropertyIndexDestroy(index);
}

int YObject::PropertyIndexDestroy(int index)
{
    YProperty* property = GetProperty(index);
    if (!property) return 1;
    if (LeavesQuietly(property))
    {
        // A built-in property has nothing to let go; a dynamic one announces its own destruction.
        const bool dynamic = property->IsDynamic();
        RemoveListed(index);
        if (dynamic) property->Destroy(0);
        return 0;
    }
    HdlYPlug handle(property);
    const bool dynamic = property->IsDynamic();
    if (PropertyIndexRemoveFromList(index) != 0) return 1;
    if (!handle.IsValid()) return 0;
    if (dynamic)
    {
        property->Destroy(0);
        return 0;
    }
    property->DisconnectAllSrc();
    if (handle.IsValid()) property->DisconnectAllDst();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// User properties
// ---------------------------------------------------------------------------------------------

int YObject::GetUserPropertyCount() const
{
    int count = 0;
    for (int i = 0; i < m_properties.GetCount(); i++)
        if (GetProperty(i)->IsUserProperty()) count++;
    return count;
}

YProperty* YObject::GetUserProperty(int index) const
{
    if (index < 0) return nullptr;
    for (int i = 0; i < m_properties.GetCount(); i++)
    {
        YProperty* property = GetProperty(i);
        if (property->IsUserProperty() && index-- == 0) return property;
    }
    return nullptr;
}

void YObject::RemoveUserProperty(int index)
{
    if (YProperty* property = GetUserProperty(index)) PropertyDestroy(property);
}

void YObject::RemoveUserProperty(YProperty* property)
{
    if (FindListed(property) >= 0 && property->IsUserProperty()) PropertyDestroy(property);
}

YProperty* YObject::AddUserReferenceProperty(YProperty* referenced, const char* name)
{
    if (!referenced || referenced->GetPropertyType() == ePropertyObject) return nullptr;
    YString text;
    if (name)
        text = name;
    else
    {
        YObject* owner = referenced->GetOwnerObject();
        text = owner ? owner->GetObjectName() : "";
        text += ".";
        text += referenced->GetPropertyName();
    }
    YProperty* property = CreatePropertyFromType(text, ePropertyReference, nullptr,
                                                 referenced->IsAnimatable(), true, referenced);
    if (!property) return nullptr;
    if (property->IsConnectedSrc(referenced))
    {
        if (name) property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eNoAutomaticRename, true);
        property->SetPropertyMinMax(referenced->GetPropertyMin(), referenced->GetPropertyMax());
        return property;
    }
    RemoveUserProperty(property);
    return nullptr;
}

YProperty* YObject::CloneUserProperty(YProperty* source)
{
    if (!source) return nullptr;
    YProperty* referenced = source->IsReferenceProperty() ? source->GetRefProperty() : nullptr;
    yPropertyType type = source->GetPropertyType();
    YDataType* dataType = nullptr;
    if (source->IsAnimatable())
    {
        dataType = source->GetPropertyDataType();
        type = DataTypeToPropertyType(dataType);
    }
    YProperty* property =
        CreatePropertyFromType(source->GetPropertyName(), type, dataType, source->IsAnimatable(),
                               source->IsUserProperty(), referenced);
    if (property) property->SetPropertyMinMax(source->GetPropertyMin(), source->GetPropertyMax());
    return property;
}

void YObject::CloneUserProperties(YObject* source)
{
    if (!source) return;
    // Taken first: cloning from this object itself adds to the list being read.
    std::vector<YProperty*> users;
    for (int i = 0; i < source->m_properties.GetCount(); i++)
        if (YProperty* property = source->GetProperty(i); property->IsUserProperty())
            users.push_back(property);
    for (YProperty* property : users)
        CloneUserProperty(property);
}

int YObject::GetUserReferencePropertyIndexBasedOnOriginal(YProperty* original) const
{
    int userIndex = GetUserPropertyCount();
    for (int i = m_properties.GetCount() - 1; i >= 0; i--)
    {
        YProperty* property = GetProperty(i);
        if (!property->IsUserProperty()) continue;
        userIndex--;
        if (property->GetRefProperty() == original) return userIndex;
    }
    return -1;
}

YProperty* YObject::GetUserReferencePropertyBasedOnOriginal(YProperty* original) const
{
    for (int i = m_properties.GetCount() - 1; i >= 0; i--)
    {
        YProperty* property = GetProperty(i);
        if (!property->IsUserProperty()) continue;
        const int count = property->GetSrcCount(YProperty::ClassId);
        for (int j = 0; j < count; j++)
            if (property->GetSrc(YProperty::ClassId, j) == original) return property;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Transfers
// ---------------------------------------------------------------------------------------------

void YObject::TransferPropertiesFrom(YObject& source, uint32_t transferType)
{
    if (transferType & yTransferStatic) TransferStaticPropertiesFrom(source);
    if (transferType & yTransferCloneUser) CloneUserProperties(&source);
    if (transferType & yTransferUser) TransferUserPropertiesFrom(source);
}

void YObject::TransferStaticPropertiesFrom(YObject& source)
{
    if (&source == this || !Is(source.GetClassId())) return;
    for (int i = 0; i < m_properties.GetCount() && i < source.m_properties.GetCount(); i++)
    {
        YProperty* mine = GetProperty(i);
        YProperty* theirs = source.GetProperty(i);
        if (!mine || !theirs || mine->IsAnimatable() || theirs->IsAnimatable()) continue;
        if (SameText(mine->GetPropertyName(), theirs->GetPropertyName())) mine->CopyAnimationFrom(theirs);
    }
}

void YObject::TransferUserPropertiesFrom(YObject& source)
{
    if (&source == this || !Is(source.GetClassId())) return;
    // This object's properties by name, the first of each name, so that many properties stay cheap.
    std::unordered_map<std::string, YProperty*> byName;
    for (int i = 0; i < m_properties.GetCount(); i++)
        byName.emplace(GetProperty(i)->GetPropertyName(), GetProperty(i));
    for (int i = 0; i < source.m_properties.GetCount(); i++)
    {
        YProperty* theirs = source.GetProperty(i);
        if (!theirs->IsUserProperty()) continue;
        auto found = byName.find(theirs->GetPropertyName());
        if (found != byName.end() && found->second->IsUserProperty())
            found->second->CopyAnimationFrom(theirs);
    }
}

// ---------------------------------------------------------------------------------------------
// Merging
// ---------------------------------------------------------------------------------------------

bool YObject::EditMergeConflicts(IMergeManager&)
{
    return false;
}

bool YObject::CanMergeOverNow(YObject&, IMergeManager&, YString*)
{
    return true;
}

bool YObject::MergeOver(YObject& other, uint32_t passes, IApplyManager& apply, YMergeInfo& info)
{
    // An object cannot take itself over: it would lose its connections and destroy itself.
    if (&other == this) return false;
    YPlugHold hold(this);
    bool result = false;
    if (passes & yMergeValues)
    {
        other.TransferStaticPropertiesFrom(*this);
        result = true;
    }
    if (passes & yMergeDestinations) SubstituteRelation(yRelationDestinations, *this, other, info);
    if (passes & yMergeSources) SubstituteRelation(yRelationSources, *this, other, info);
    if (passes & yMergeReplace)
    {
        const YString name(other.GetObjectName());
        const YString prefix(other.GetObjectPrefixName());
        other.MergeCleanup(apply);
        other.Destroy(0);
        SetObjectPrefixName(prefix);
        SetObjectName(name);
        result = true;
    }
    return result;
}

bool YObject::MergeOverCustom(bool, IApplyManager&, YMergeInfo&)
{
    return false;
}

bool YObject::SubstituteRelation(yRelation relation, YObject&, YObject& other, YMergeInfo& info)
{
    if ((relation != yRelationSources && relation != yRelationDestinations) || &other == this) return true;
    auto merge = relation == yRelationSources ? MergeSrc : MergeDst;
    YPlugHold hold(this);
    YPlugHold holdOther(&other);
    merge(this, &other, info);
    // Moving connections may destroy reference properties on either side: both lists are taken
    // first and each property is checked before it is used.
    std::unordered_map<std::string, HdlYPlug> partners;
    for (int i = 0; i < other.m_properties.GetCount(); i++)
        partners.emplace(other.GetProperty(i)->GetPropertyName(), HdlYPlug(other.GetProperty(i)));
    std::vector<HdlYPlug> mine;
    for (int i = 0; i < m_properties.GetCount(); i++)
        if (!GetProperty(i)->IsSubPlug()) mine.push_back(HdlYPlug(GetProperty(i)));
    for (const HdlYPlug& handle : mine)
    {
        auto* property = static_cast<YProperty*>(handle.GetPlug());
        if (!property) continue;
        auto found = partners.find(property->GetPropertyName());
        if (found == partners.end()) continue;
        if (YPlug* partner = found->second.GetPlug()) merge(property, partner, info);
    }
    return true;
}

void YObject::MergeCleanup(IApplyManager&) {}

bool YObject::IsMergeableSrc(YPlug*)
{
    return true;
}

bool YObject::IsMergeable()
{
    const int count = GetDstCount();
    for (int i = 0; i < count; i++)
    {
        YPlug* destination = GetDst(i);
        if (!destination) continue;
        YPlug* owner = destination->GetOwnerPlug() ? destination->GetOwnerPlug() : destination;
        YObject* object = YObjectFromPlug(owner);
        if (object && !object->IsMergeableSrc(this)) return false;
    }
    return true;
}

bool YObject::CustomConflict()
{
    return false;
}

void YObject::FillOldToNewSet(YMergeInfo& info)
{
    if (info.oldToNew.GetCount() != 0) return;
    for (int i = 0; i < info.newObjects.GetCount(); i++)
    {
        HdlYObject* oldEntry = info.oldObjects.InternalGet(i);
        HdlYObject* newEntry = info.newObjects.InternalGet(i);
        YObject* oldObject = oldEntry ? YObjectFromPlug(oldEntry->GetPlug()) : nullptr;
        YObject* newObject = newEntry ? YObjectFromPlug(newEntry->GetPlug()) : nullptr;
        info.oldToNew.Add(reinterpret_cast<uintptr_t>(oldObject), reinterpret_cast<uintptr_t>(newObject));
    }
}

} // namespace ryxsdk_600
