// YRyxSdkObjectList: the list the SDK manager keeps of each kind it makes, in creation order.
// Destroying finds an object by pointer through an index, and a removal leaves a gap that the list
// closes only when an indexed read or the gaps' number asks for it, so creating, destroying and
// reading many objects in any order stays near-linear. The index is made at the first removal: a
// list that only grows (a file being read) never pays for it. The slots are kept in chunks of a fixed
// number of entries, so that a list of millions grows without copying what it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace ryxsdk_600
{

namespace detail
{
// A vector's few operations over chunks of 2^shift entries: growing never moves an entry. A list
// that grew by copying touched new pages for every copy, a few times its own size (user properties
// are 54 a node); the chunks are written once. The first chunk grows as a vector does, so a short
// list takes no more than a vector would.
template <class T, unsigned shift> class YChunkedSlots
{
public:
    static constexpr std::size_t kChunk = std::size_t(1) << shift;

    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_chunks[i >> shift][i & (kChunk - 1)]; }
    const T& operator[](std::size_t i) const { return m_chunks[i >> shift][i & (kChunk - 1)]; }
    T& back() { return (*this)[m_size - 1]; }

    void push_back(T value)
    {
        if (m_size == m_capacity) Grow();
        (*this)[m_size++] = value;
    }
    void pop_back() { --m_size; }
    // Shrinks to size entries; the room is kept, as a vector's is.
    void shrink(std::size_t size) { m_size = size; }
    void clear() { m_size = 0; }

private:
    void Grow()
    {
        if (m_capacity < kChunk)
        {
            const std::size_t capacity = std::min(kChunk, m_capacity + m_capacity / 4 + 16);
            std::unique_ptr<T[]> first(new T[capacity]);
            if (m_chunks.empty())
                m_chunks.push_back(std::move(first));
            else
            {
                std::copy(m_chunks[0].get(), m_chunks[0].get() + m_size, first.get());
                m_chunks[0] = std::move(first);
            }
            m_capacity = capacity;
            return;
        }
        std::unique_ptr<T[]> chunk(new T[kChunk]);
        m_chunks.push_back(std::move(chunk));
        m_capacity += kChunk;
    }

    // Each chunk holds kChunk entries, but the first while it is the only one (m_capacity); the
    // entries from m_size on are room.
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
} // namespace detail

// The slots' chunks hold 2^chunkShift entries (32 KB for the default).
template <class T, unsigned chunkShift = 12> class YRyxSdkObjectList
{
public:
    int GetCount() const { return static_cast<int>(m_live); }

    // Null outside 0 .. count - 1.
    T* Get(int index)
    {
        if (index < 0 || index >= GetCount()) return nullptr;
        if (HasGaps()) Compact();
        return m_slots[m_head + static_cast<std::size_t>(index)];
    }

    void Add(T* object)
    {
        m_slots.push_back(object);
        ++m_live;
        if (!m_table.empty()) File(m_slots.size() - 1);
    }

    // False when the object is not listed. Allocates nothing that it cannot do without: an object
    // is destroyed, and so removed, when memory has run out too.
    bool Remove(T* object)
    {
        if (m_table.empty() && m_live > 0) Rebuild();
        std::size_t slot = kNone;
        if (!m_table.empty())
        {
            const std::size_t entry = FindEntry(object);
            if (entry == kNone) return false;
            slot = m_table[entry] - 1;
            m_table[entry] = kTombstone;
            ++m_tombstones;
        }
        else
        {
            // No memory for the index: the slots are walked.
            for (std::size_t i = m_head; i < m_slots.size() && slot == kNone; ++i)
                if (object && m_slots[i] == object) slot = i;
            if (slot == kNone) return false;
        }
        m_slots[slot] = nullptr;
        --m_live;
        if (!DropEndGaps() && m_slots.size() - m_live > m_live + kSlack) Compact();
        return true;
    }

    // Whether the object is listed; the object is not read.
    bool Contains(const T* object)
    {
        if (!object) return false;
        if (m_table.empty() && m_live > 0) Rebuild();
        if (!m_table.empty()) return FindEntry(object) != kNone;
        for (std::size_t i = m_head; i < m_slots.size(); ++i)
            if (m_slots[i] == object) return true;
        return false;
    }

    // The first object, in list order, for which the test is true; null when none is.
    template <class Test> T* FindFirst(Test test) const
    {
        for (std::size_t i = m_head; i < m_slots.size(); ++i)
            if (m_slots[i] && test(m_slots[i])) return m_slots[i];
        return nullptr;
    }

    // Takes the objects out one by one, first to last, and hands each to destroy, until the list
    // is empty: destroy may make or destroy other objects of the list. Clearing allocates nothing
    // of its own (it also runs when memory has run out).
    template <class Destroy> void Clear(Destroy destroy)
    {
        // The first object needs no lookup: the table is dropped and made again only when destroy
        // removes an object by pointer, so a list emptied as a whole never walks it at random.
        m_table.clear();
        m_tombstones = 0;
        while (m_live > 0)
        {
            T* first = m_slots[m_head];
            if (m_table.empty())
                RemoveFirst();
            else
                Remove(first);
            destroy(first);
        }
    }

private:
    static constexpr std::size_t kSlack = 32;
    // Table entries: 0 free, kTombstone for a removed object, else the slot number plus one.
    static constexpr uint32_t kTombstone = UINT32_MAX;
    static constexpr std::size_t kNone = SIZE_MAX;

    // Remove for the first object while there is no table. The slots before m_head are dead, so
    // the first needs no clearing; the last slot stays live unless the list empties.
    void RemoveFirst()
    {
        --m_live;
        do
            ++m_head;
        while (m_head < m_slots.size() && !m_slots[m_head]);
        if (m_head == m_slots.size()) Reset();
    }

    // Gaps at either end are dropped at once; those inside wait for a compaction. True when the
    // list is left empty (and reset).
    bool DropEndGaps()
    {
        while (m_head < m_slots.size() && !m_slots[m_head])
            ++m_head;
        while (m_slots.size() > m_head && !m_slots.back())
            m_slots.pop_back();
        if (m_head != m_slots.size()) return false;
        Reset();
        return true;
    }

    void Reset()
    {
        m_slots.clear();
        m_head = 0;
        m_table.clear();
        m_tombstones = 0;
    }

    bool HasGaps() const { return m_slots.size() - m_head != m_live; }

    std::size_t Home(const T* object) const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(object);
        return static_cast<std::size_t>((uint64_t(bits >> 4) * 0x9E3779B97F4A7C15ull) >> 32) & (m_table.size() - 1);
    }

    std::size_t FindEntry(const T* object) const
    {
        if (m_table.empty() || !object) return kNone;
        for (std::size_t i = Home(object);; i = (i + 1) & (m_table.size() - 1))
        {
            const uint32_t entry = m_table[i];
            if (entry == 0) return kNone;
            if (entry != kTombstone && m_slots[entry - 1] == object) return i;
        }
    }

    // Enters slot number slot into the table, which stays at most three quarters full.
    void File(std::size_t slot)
    {
        if ((m_live + m_tombstones) * 4 > m_table.size() * 3)
            Rebuild();
        else
            Enter(slot);
    }

    void Enter(std::size_t slot)
    {
        std::size_t i = Home(m_slots[slot]);
        while (m_table[i] != 0 && m_table[i] != kTombstone)
            i = (i + 1) & (m_table.size() - 1);
        if (m_table[i] == kTombstone) --m_tombstones;
        m_table[i] = static_cast<uint32_t>(slot + 1);
    }

    // A table for the live objects at their present slots, at most half full; none (an empty table,
    // which lookups walk the slots for) when its memory cannot be had.
    void Rebuild()
    {
        std::size_t size = 16;
        while (size < 2 * m_live)
            size *= 2;
        m_tombstones = 0;
        try
        {
            m_table.assign(size, 0);
        }
        catch (const std::bad_alloc&)
        {
            m_table.clear();
            return;
        }
        for (std::size_t i = m_head; i < m_slots.size(); ++i)
            if (m_slots[i]) Enter(i);
    }

    void Compact()
    {
        std::size_t to = 0;
        for (std::size_t from = m_head; from < m_slots.size(); ++from)
            if (m_slots[from]) m_slots[to++] = m_slots[from];
        m_slots.shrink(to);
        m_head = 0;
        Rebuild();
    }

    // Live objects and gaps (null); the slots before m_head are dead.
    detail::YChunkedSlots<T*, chunkShift> m_slots;
    std::size_t m_head = 0;
    std::size_t m_live = 0;
    // Object -> its slot, by open addressing on the object's address.
    std::vector<uint32_t> m_table;
    std::size_t m_tombstones = 0;
};

} // namespace ryxsdk_600
