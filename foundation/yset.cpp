// YSet: integer-keyed set with lazy sorting and binary search.
#include "foundation/yset.h"

#include <utility>

namespace ryxsdk_600
{

// Keeps (key, value) records that are appended unsorted and put in order only when a lookup or
// positional access needs it. This happens even in const methods, because m_records is mutable. A
// position from Get therefore holds only until the set changes, and a pointer from FindEqual only
// until a call that may move records. Removal by key or position just marks a slot, so loops over
// raw slots compact first.
YSet::YSet(int recordsPerBlock) : m_records(recordsPerBlock) {}

YSet::YSet(const YSet& other) : m_records(other.m_records.PerBlock())
{
    AddAll(other);
}

YSet& YSet::operator=(const YSet& other)
{
    if (this == &other) return *this;
    // Must precede SetPerBlock, which takes effect only while no block is allocated.
    Clear();
    // Takes the other set's growth step, as a copy does.
    m_records.SetPerBlock(other.m_records.PerBlock());
    AddAll(other);
    return *this;
}

YSet::~YSet() = default;

void YSet::AddAll(const YSet& other)
{
    other.Sort();
    other.m_records.Compact();
    for (int i = 0; i < other.m_records.Count(); ++i)
        Add(other.m_records.At(i).key, other.m_records.At(i).value);
}

void YSet::Clear()
{
    m_records.Release();
}

int YSet::Add(uintptr_t key, uintptr_t value)
{
    return m_records.Append(Record{key, value}) ? 0 : 1;
}

uintptr_t YSet::Get(uintptr_t key, int* index) const
{
    int sorted = -1;
    int slot = -1;
    if (m_records.Count() > 0)
    {
        m_records.Prepare(Compare);
        slot = m_records.Lookup(Record{key, 0}, Compare, sorted);
    }
    if (index) *index = sorted;
    return slot >= 0 ? m_records.At(slot).value : 0;
}

int YSet::SetItem(uintptr_t key, uintptr_t value)
{
    Record* record = const_cast<Record*>(FindEqual(key));
    if (!record) return 1;
    record->value = value;
    return 0;
}

int YSet::Remove(uintptr_t key)
{
    int index;
    // Get has just sorted all records, so its position matches the order RemoveFromIndex uses. A
    // record whose stored value is 0 counts as absent and stays.
    if (Get(key, &index) == 0) return 1;
    return RemoveFromIndex(index);
}

int YSet::RemoveItem(uintptr_t value)
{
    m_records.SortAll(Compare);
    return m_records.RemoveIf([value](const Record& r) { return r.value == value; }) ? 0 : 1;
}

// Only marks the record (the storage drops marked records before it next moves any), so removing
// many records in a row stays near-linear.
int YSet::RemoveFromIndex(int index)
{
    if (index < 0 || index >= m_records.Count()) return 1;
    m_records.Consolidate(Compare);
    m_records.Kill(m_records.SlotOfLive(index));
    return 0;
}

uintptr_t YSet::GetFromIndex(int index, uintptr_t* key) const
{
    if (index < 0 || index >= m_records.Count()) return 0;
    m_records.SortAll(Compare);
    const Record& record = m_records.At(m_records.SlotOfLive(index));
    if (key) *key = record.key;
    return record.value;
}

int YSet::Swap()
{
    // With marked records gone, slots 0 to Count() - 1 are exactly the live ones. The pairs (1, 7)
    // and (2, 5) end as (5, 2) and (7, 1); equal values become duplicate keys.
    m_records.Compact();
    for (int i = 0; i < m_records.Count(); ++i)
        std::swap(m_records.At(i).key, m_records.At(i).value);
    m_records.MarkAllUnsorted();
    m_records.SortAll(Compare);
    return 0;
}

void YSet::Sort() const
{
    m_records.SortAll(Compare);
}

const YSet::Record* YSet::FindEqual(uintptr_t key) const
{
    if (m_records.Count() == 0) return nullptr;
    int sorted;
    m_records.Prepare(Compare);
    int slot = m_records.Lookup(Record{key, 0}, Compare, sorted);
    return slot >= 0 ? &m_records.At(slot) : nullptr;
}

} // namespace ryxsdk_600
