// YCharPtrSet: text-keyed set with private key copies, lazy sorting and binary search.
#include "foundation/ycharptrseta.h"

#include "foundation/ystringa.h"

#include <cstring>

namespace ryxsdk_600
{

// Keeps records in m_records, where Add appends and the lookups and indexed calls put them in
// order on demand through Cmp(). The set frees its key copies but not what a value may point to,
// so an owner storing pointers must release them before Clear or destruction.
YCharPtrSet::YCharPtrSet(int recordsPerBlock) : m_records(recordsPerBlock) {}

YCharPtrSet::~YCharPtrSet()
{
    Clear();
}

void YCharPtrSet::SetCaseSensitive(int caseSensitive)
{
    // Only zero against non-zero counts, so going from 1 to 2 keeps the order.
    if ((caseSensitive != 0) == (m_caseSensitive != 0)) return;
    m_caseSensitive = caseSensitive;
    // The stored order belongs to the other comparison.
    m_records.MarkAllUnsorted();
}

int YCharPtrSet::Compare(const Record& a, const Record& b) const
{
    return m_caseSensitive ? std::strcmp(a.key, b.key) : YAsciiCaseCompare(a.key, b.key);
}

void YCharPtrSet::Clear()
{
    for (int i = 0; i < m_records.Count(); ++i)
        std::free(m_records.At(i).key);
    m_records.Release();
}

bool YCharPtrSet::Add(const char* key, uintptr_t value)
{
    if (!key) return true;
    char* copy = strdup(key);
    if (!copy) return false;
    if (m_records.Append(Record{copy, value})) return true;
    // The record was not taken, so the copy still belongs to this call.
    std::free(copy);
    return false;
}

uintptr_t YCharPtrSet::Get(const char* key, int* index) const
{
    int sorted = -1;
    int slot = -1;
    if (key && m_records.Count() > 0)
    {
        m_records.Prepare(Cmp());
        // The probe borrows the caller's key, which Compare only reads.
        slot = m_records.Lookup(Record{const_cast<char*>(key), 0}, Cmp(), sorted);
    }
    if (index) *index = sorted;
    return slot >= 0 ? m_records.At(slot).value : 0;
}

// Tells a record holding 0 from a missing one, which Get's return value cannot.
YCharPtrSet::Record* YCharPtrSet::FindEqual(const char* key) const
{
    if (!key || m_records.Count() == 0) return nullptr;
    int sorted;
    m_records.Prepare(Cmp());
    int slot = m_records.Lookup(Record{const_cast<char*>(key), 0}, Cmp(), sorted);
    return slot >= 0 ? &m_records.At(slot) : nullptr;
}

int YCharPtrSet::Remove(const char* key)
{
    int index;
    if (Get(key, &index) == 0) return 0;
    RemoveFromIndex(index);
    return 1;
}

void YCharPtrSet::RemoveFromIndex(int index)
{
    if (index < 0 || index >= m_records.Count()) return;
    // Sorting comes first because the index means a sorted position.
    m_records.SortAll(Cmp());
    std::free(m_records.At(index).key);
    m_records.EraseAt(index);
}

uintptr_t YCharPtrSet::GetFromIndex(int index, const char** key) const
{
    if (index < 0 || index >= m_records.Count()) return 0;
    m_records.SortAll(Cmp());
    if (key) *key = m_records.At(index).key;
    return m_records.At(index).value;
}

uintptr_t& YCharPtrSet::operator[](int index)
{
    // The index is not range-checked here, unlike in GetFromIndex. Writing through the reference
    // keeps the order, since Compare looks at keys alone.
    m_records.SortAll(Cmp());
    return m_records.At(index).value;
}

void YCharPtrSet::Sort() const
{
    m_records.SortAll(Cmp());
}

} // namespace ryxsdk_600
