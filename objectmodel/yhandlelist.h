// An ordered list of records that each name a plug by handle, with quick lookup of the first and
// the last record naming a handle. It stores the connection lists of plugs and the entries of
// object lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

namespace detail
{

// The handle a record names: the peer's serial and slot.
struct YHandleKey
{
    int32_t serial;
    YHdlSlot* slot;
    bool operator==(const YHandleKey& other) const { return serial == other.serial && slot == other.slot; }
};

struct YHandleKeyHash
{
    size_t operator()(const YHandleKey& k) const
    {
        return std::hash<const void*>()(k.slot) ^ (size_t(uint32_t(k.serial)) * 0x9E3779B97F4A7C15ull);
    }
};

template <class H> YHandleKey HandleKeyOf(const H& handle)
{
    return YHandleKey{handle.GetSerial(), handle.GetSlot()};
}

// Small lists, and longer ones only appended to and read, are a plain array. Longer ones add, on
// the first search or edit inside, an index from handle to record and keep removed records in
// place as tombstones, counted out by a tree, so that finding, appending and removing stay cheap
// for a plug with very many connections. An insert in the middle shifts only the records between
// it and the nearest tombstone; where there is none, it opens a run of tombstones in proportion
// to the records it shifts, so repeated inserts at one place (in front, or before what was just
// inserted) cost a constant amount each. The index names records by an id that shifting leaves
// alone, so it is never rebuilt.
struct YHandleIndex;

template <class Record> class YHandleList
{
public:
    YHandleList();
    ~YHandleList();
    YHandleList(const YHandleList&) = delete;
    YHandleList& operator=(const YHandleList&) = delete;

    int Count() const { return m_live; }
    // Moves, to a value no list had before, on every change but an append to a list that has
    // records: a reader that remembers it knows the records it saw are still in place.
    uint64_t EditStamp() const { return m_editStamp; }
    // Precondition: 0 <= index < Count(). The reference lasts until the next change.
    const Record& At(int index) const;
    Record& At(int index);
    // Position clamped to [0, Count()].
    void Insert(int index, const Record& record);
    // Nothing for an index outside the list.
    void RemoveAt(int index);
    // Overwrites the record at index (0 <= index < Count()).
    void Set(int index, const Record& record);
    // Position of the last (first) record naming the handle, -1 when none does.
    int FindLast(const YHandleKey& key) const;
    int FindFirst(const YHandleKey& key) const;
    template <class H> int FindLast(const H& handle) const { return FindLast(HandleKeyOf(handle)); }
    template <class H> int FindFirst(const H& handle) const { return FindFirst(HandleKeyOf(handle)); }
    void Clear();

private:
    int SlotOf(int index) const;
    int FindSlot(const YHandleKey& key, bool last) const;
    // Made on demand, also by searches.
    void BuildIndex() const;
    void Compact();
    void InsertIndexed(int index, const Record& record);
    // Moves the records between a slot and a tombstone one step towards the tombstone, which they
    // fill; the place freed next to the slot is left for the record being inserted.
    void ShiftBetween(int tombstone, int slot);
    // Inserts a run of tombstones in front of a slot.
    void OpenGap(int slot, int size);

    void Edited();

    std::vector<Record> m_slots;
    int m_live;
    uint64_t m_editStamp = 0;
    mutable std::unique_ptr<YHandleIndex> m_index; // null while plain: every slot is then live
};

} // namespace detail

} // namespace ryxsdk_600
