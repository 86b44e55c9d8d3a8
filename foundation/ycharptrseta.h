// YCharPtrSet: a lazily sorted set of (text key, value) records with binary search; keys compare
// ignoring case unless the owner sets the case flag. A value of 0 means absent.
#pragma once

#include "foundation/ysortedrecords.h"

#include <cstdint>

namespace ryxsdk_600
{

class YCharPtrSet
{
public:
    // Values are pointer-wide: owners store pointers as well as integers.
    struct Record
    {
        char* key; // the set's own copy
        uintptr_t value;
    };

    explicit YCharPtrSet(int recordsPerBlock = 20);
    ~YCharPtrSet();
    YCharPtrSet(const YCharPtrSet&) = delete;
    YCharPtrSet& operator=(const YCharPtrSet&) = delete;

    // Set before the first insertion; 0 (the default) compares ignoring case.
    void SetCaseSensitive(int caseSensitive);
    int IsCaseSensitive() const { return m_caseSensitive; }
    int GetCount() const { return m_records.Count(); }

    void Clear();
    // Appends a copy of the key without a duplicate check; a null key is not stored. False when
    // there was no memory for the record.
    bool Add(const char* key, uintptr_t value);
    // The value of a record with that key (0 when absent); index gets its sorted position or -1.
    uintptr_t Get(const char* key, int* index = nullptr) const;
    // The matching record, or null.
    Record* FindEqual(const char* key) const;
    // 1 when a record with a non-zero value was removed, 0 otherwise.
    int Remove(const char* key);
    void RemoveFromIndex(int index);
    // 0 (and key untouched) for an index outside the set.
    uintptr_t GetFromIndex(int index, const char** key = nullptr) const;
    uintptr_t& operator[](int index);
    void Sort() const;

private:
    int Compare(const Record& a, const Record& b) const;
    auto Cmp() const
    {
        return [this](const Record& a, const Record& b) { return Compare(a, b); };
    }

    // Lookups reorder the records, which changes no observable content.
    mutable detail::YSortedRecords<Record> m_records;
    int m_caseSensitive = 0;
};

} // namespace ryxsdk_600
