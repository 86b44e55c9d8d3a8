// YSet: a lazily sorted set of (unsigned integer key, value) records with binary search. A value
// of 0 means absent. Its int results are 0 for success and 1 for failure.
#pragma once

#include "foundation/ysortedrecords.h"

#include <cstdint>

namespace ryxsdk_600
{

class YSet
{
public:
    // Keys and values are pointer-wide: owners map pointers to pointers as well as integers.
    struct Record
    {
        uintptr_t key;
        uintptr_t value;
    };

    explicit YSet(int recordsPerBlock = 20);
    YSet(const YSet& other);
    YSet& operator=(const YSet& other);
    ~YSet();

    int GetCount() const { return m_records.Count(); }

    void Clear();
    // Appends without a duplicate check; 0, or 1 when the heap refuses to grow.
    int Add(uintptr_t key, uintptr_t value);
    // The value of a record with that key (0 when absent); index gets its sorted position or -1.
    uintptr_t Get(uintptr_t key, int* index = nullptr) const;
    // Replaces the value of an existing key; 1 when the key is missing.
    int SetItem(uintptr_t key, uintptr_t value);
    int Remove(uintptr_t key);
    // Removes every record holding value; 1 when there was none.
    int RemoveItem(uintptr_t value);
    // Removes by position in the current order (sorted up to the last lookup, then insertion order).
    int RemoveFromIndex(int index);
    // 0 (and key untouched) for an index outside the set.
    uintptr_t GetFromIndex(int index, uintptr_t* key = nullptr) const;
    // Exchanges keys and values, turning a key-to-value map into a value-to-key map.
    int Swap();
    void Sort() const;
    const Record* FindEqual(uintptr_t key) const;

private:
    static int Compare(const Record& a, const Record& b)
    {
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
    void AddAll(const YSet& other);

    mutable detail::YSortedRecords<Record> m_records;
};

} // namespace ryxsdk_600
