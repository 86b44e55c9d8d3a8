// The SDK manager's index of objects by full name.
#include "scene/yryxsdknameindex.h"

#include <memory>

#include <algorithm>
#include <bit>
#include <functional>

#include "objectmodel/yryxobject.h"

namespace ryxsdk_600
{

namespace
{

// Spreads a hash over the high bits a table's home is taken from, so that a weak hash (a test's)
// or aligned pointers still scatter.
constexpr uint64_t kSpread = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kFirstSlots = 16;

std::size_t StandardHash(std::string_view name)
{
    return std::hash<std::string_view>()(name);
}

// The table's size for that many entries at most three quarters full.
std::size_t SlotsFor(std::size_t count, std::size_t slots)
{
    if (slots == 0) slots = kFirstSlots;
    while (count * 4 > slots * 3)
        slots *= 2;
    return slots;
}

bool CompareOrder(const auto& entry, uint64_t order)
{
    return entry.order < order;
}

} // namespace

YRyxSdkNameIndex::YRyxSdkNameIndex(Hasher hasher) : m_hasher(hasher ? hasher : &StandardHash) {}

YRyxSdkNameIndex::~YRyxSdkNameIndex()
{
    FreeGroups();
}

void YRyxSdkNameIndex::Add(YRyxObject* object)
{
    File(object, m_nextOrder++);
}

bool YRyxSdkNameIndex::Remove(YRyxObject* object)
{
    const std::size_t at = FindObject(object);
    if (at == kNone) return false;
    Unfile(at);
    return true;
}

bool YRyxSdkNameIndex::Renamed(YRyxObject* object)
{
    const std::size_t at = FindObject(object);
    if (at == kNone) return false;
    const uint64_t order = m_objects[at].order;
    Unfile(at);
    File(object, order);
    return true;
}

YRyxObject* YRyxSdkNameIndex::Find(const char* name, int index)
{
    if (!name || index < 0 || m_nameCount == 0) return nullptr;
    const std::string_view text(name);
    const std::size_t at = FindName(Hash(text), text);
    if (at == kNone) return nullptr;
    const uintptr_t value = m_names[at].value;
    if (!IsGroup(value)) return index == 0 ? ObjectOf(value) : nullptr;
    Group& group = *GroupOf(value);
    if (std::size_t(index) >= group.live) return nullptr;
    if (group.entries.size() - group.head != group.live) Compact(group);
    return group.entries[group.head + std::size_t(index)].object;
}

void YRyxSdkNameIndex::Clear()
{
    FreeGroups();
    std::fill(m_names.begin(), m_names.end(), NameSlot{});
    std::fill(m_objects.begin(), m_objects.end(), ObjectSlot{});
    m_nameCount = 0;
    m_objectCount = 0;
}

const char* YRyxSdkNameIndex::NameOf(const NameSlot& slot)
{
    if (!IsGroup(slot.value)) return ObjectOf(slot.value)->GetName();
    const Group& group = *GroupOf(slot.value);
    return group.entries[group.head].object->GetName();
}

std::size_t YRyxSdkNameIndex::Hash(std::string_view name) const
{
    return m_hasher(name);
}

std::size_t YRyxSdkNameIndex::NameHome(std::size_t hash) const
{
    return std::size_t((uint64_t(hash) * kSpread) >> m_nameShift);
}

std::size_t YRyxSdkNameIndex::ObjectHome(const YRyxObject* object) const
{
    return std::size_t((uint64_t(reinterpret_cast<uintptr_t>(object)) * kSpread) >> m_objectShift);
}

std::size_t YRyxSdkNameIndex::FindName(std::size_t hash, std::string_view name) const
{
    if (m_names.empty()) return kNone;
    const std::size_t mask = m_names.size() - 1;
    for (std::size_t at = NameHome(hash);; at = (at + 1) & mask)
    {
        const NameSlot& slot = m_names[at];
        if (!slot.value) return kNone;
        if (slot.hash == hash && std::string_view(NameOf(slot)) == name) return at;
    }
}

std::size_t YRyxSdkNameIndex::FindObject(const YRyxObject* object) const
{
    if (m_objectCount == 0) return kNone;
    const std::size_t mask = m_objects.size() - 1;
    for (std::size_t at = ObjectHome(object);; at = (at + 1) & mask)
    {
        const ObjectSlot& slot = m_objects[at];
        if (slot.object == object) return at;
        if (!slot.object) return kNone;
    }
}

std::size_t YRyxSdkNameIndex::FindFiled(std::size_t hash, const YRyxObject* object, uint64_t order) const
{
    // By the hash and the object alone: its name may have changed since it was filed.
    const std::size_t mask = m_names.size() - 1;
    for (std::size_t at = NameHome(hash);; at = (at + 1) & mask)
    {
        const NameSlot& slot = m_names[at];
        // Probing never passes a free slot: removals close up behind them.
        if (!slot.value) return kNone;
        if (slot.hash != hash) continue;
        if (!IsGroup(slot.value))
        {
            if (ObjectOf(slot.value) == object) return at;
            continue;
        }
        const Group& group = *GroupOf(slot.value);
        const auto found = std::lower_bound(group.entries.begin() + std::ptrdiff_t(group.head), group.entries.end(),
                                            order, CompareOrder<Entry>);
        if (found != group.entries.end() && found->order == order && found->object == object) return at;
    }
}

template <class Slot> std::size_t YRyxSdkNameIndex::FreeFrom(const std::vector<Slot>& slots, std::size_t at)
{
    const std::size_t mask = slots.size() - 1;
    while (!IsFree(slots[at]))
        at = (at + 1) & mask;
    return at;
}

template <class Slot> void YRyxSdkNameIndex::Reserve(std::vector<Slot>& slots, std::size_t count, unsigned& shift)
{
    if (count * 4 <= slots.size() * 3) return;
    std::vector<Slot> old(SlotsFor(count, slots.size()));
    old.swap(slots);
    shift = 64 - unsigned(std::countr_zero(slots.size()));
    for (const Slot& slot : old)
        if (!IsFree(slot)) slots[FreeFrom(slots, Home(slot))] = slot;
}

template <class Slot> void YRyxSdkNameIndex::CloseUp(std::vector<Slot>& slots, std::size_t at)
{
    const std::size_t mask = slots.size() - 1;
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask; !IsFree(slots[next]); next = (next + 1) & mask)
        if (((next - Home(slots[next])) & mask) >= ((next - hole) & mask))
        {
            slots[hole] = slots[next];
            hole = next;
        }
    slots[hole] = Slot{};
}

void YRyxSdkNameIndex::File(YRyxObject* object, uint64_t order)
{
    Reserve(m_names, m_nameCount + 1, m_nameShift);
    Reserve(m_objects, m_objectCount + 1, m_objectShift);
    const std::string_view name(object->GetName());
    const std::size_t hash = Hash(name);
    std::size_t at = FindName(hash, name);
    if (at == kNone)
    {
        m_names[FreeFrom(m_names, NameHome(hash))] = NameSlot{hash, reinterpret_cast<uintptr_t>(object)};
        ++m_nameCount;
    }
    else
    {
        uintptr_t& value = m_names[at].value;
        if (!IsGroup(value))
        {
            // A second object of the name: the name gets a group.
            // Room for both entries first: a group that could not take the second would hold one
            // object, which a group never does.
            YRyxObject* first = ObjectOf(value);
            auto group = std::make_unique<Group>();
            group->entries.reserve(2);
            group->entries.push_back(Entry{m_objects[FindObject(first)].order, first});
            group->live = 1;
            value = reinterpret_cast<uintptr_t>(group.release()) | 1;
        }
        Group& group = *GroupOf(value);
        std::vector<Entry>& entries = group.entries;
        const Entry entry{order, object};
        if (entries.back().order < order)
            entries.push_back(entry);
        else
        {
            // An object renamed into a name that later objects have: its place by listing order. A
            // gap on either side of that place takes it without moving the later entries, so that
            // objects given their name again one by one cost no move of the whole group each.
            const auto first = entries.begin() + std::ptrdiff_t(group.head);
            const auto at = std::lower_bound(first, entries.end(), order, CompareOrder<Entry>);
            if (!at->object)
                *at = entry;
            else if (at != entries.begin() && !std::prev(at)->object)
            {
                *std::prev(at) = entry;
                if (at == first) --group.head;
            }
            else
                entries.insert(at, entry);
        }
        ++group.live;
    }
    m_objects[FreeFrom(m_objects, ObjectHome(object))] = ObjectSlot{object, order, hash};
    ++m_objectCount;
}

void YRyxSdkNameIndex::Unfile(std::size_t objectSlot)
{
    const ObjectSlot filed = m_objects[objectSlot];
    CloseUp(m_objects, objectSlot);
    --m_objectCount;
    const std::size_t at = FindFiled(filed.hash, filed.object, filed.order);
    if (at == kNone) return;
    uintptr_t& value = m_names[at].value;
    if (!IsGroup(value))
    {
        CloseUp(m_names, at);
        --m_nameCount;
        return;
    }
    Group& group = *GroupOf(value);
    std::vector<Entry>& entries = group.entries;
    std::lower_bound(entries.begin() + std::ptrdiff_t(group.head), entries.end(), filed.order, CompareOrder<Entry>)
        ->object = nullptr;
    --group.live;
    // Gaps at either end go at once, the rest when the dead outnumber the live entries.
    while (!entries[group.head].object)
        ++group.head;
    while (!entries.back().object)
        entries.pop_back();
    if (group.live == 1)
    {
        // One object left: the name holds it without a group.
        value = reinterpret_cast<uintptr_t>(entries[group.head].object);
        delete &group;
        return;
    }
    if (entries.size() > 2 * group.live + kSlack) Compact(group);
}

void YRyxSdkNameIndex::Compact(Group& group)
{
    std::size_t to = 0;
    for (std::size_t from = group.head; from < group.entries.size(); ++from)
        if (group.entries[from].object) group.entries[to++] = group.entries[from];
    group.entries.resize(to);
    group.head = 0;
}

void YRyxSdkNameIndex::FreeGroups()
{
    for (const NameSlot& slot : m_names)
        if (IsGroup(slot.value)) delete GroupOf(slot.value);
}

} // namespace ryxsdk_600
