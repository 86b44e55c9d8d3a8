// YBaseArray and YArrayTemplate: growable arrays of plain fixed-size items whose capacity grows one
// block of items at a time; QSortArrayTemplate and BSearchArrayTemplate for sorted 32-bit integer
// arrays. Behind the capacity, the buffer of a large array grows geometrically, so appending one
// item at a time costs constant time per item at any size.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ryxsdk_600
{

// Orders two 32-bit items as unsigned integers (a negative int sorts after every non-negative one).
int ArrayTemplateCompareFctU32(const void* first, const void* second);

class YBaseArray
{
public:
    YBaseArray(int itemsPerBlock, int itemSize);
    ~YBaseArray();
    YBaseArray(const YBaseArray&) = delete;
    YBaseArray& operator=(const YBaseArray&) = delete;

    int GetCount() const { return m_count; }
    bool ValidateIndex(int index) const { return index >= 0 && index < m_count; }
    // Copies one item from item into place index (clamped to the count); the item must not lie in
    // this array's buffer. Returns the index used, or -1 when the buffer could not grow.
    int InsertAt(int index, const void* item);
    void RemoveAt(int index);
    void Clear();
    void Empty() { m_count = 0; }
    int Reserve(int count);
    // The growths answer whether the count is now the one asked: false when the buffer could not
    // grow, the array then as it was.
    bool Resize(int count);
    bool AddMultiple(int count);
    bool SetCount(int count);

    // Capacity bookkeeping, for owners that size their arrays: the capacity grows and shrinks in
    // whole blocks as the operations say, whatever room the buffer keeps beyond it.
    int GetBlockCount() const { return m_blockCount; }
    int GetItemsPerBlock() const { return m_itemsPerBlock; }
    int GetCapacity() const { return m_blockCount * m_itemsPerBlock; }

protected:
    // Blocks that n items need, at least one.
    unsigned BlocksFor(unsigned count) const;
    // Sets the capacity to the given number of blocks; false (and nothing changed) when the heap
    // refuses. Growth with the ahead flag leaves the buffer room for half as many items again, once
    // the buffer is large, so that a run of appends reallocates a logarithmic number of times;
    // otherwise the buffer holds the capacity exactly.
    bool Reallocate(unsigned blocks, bool ahead = false);
    char* ItemAddress(int index) const { return m_buffer + size_t(index) * size_t(m_itemSize); }

    int m_count;
    int m_blockCount;
    int m_itemsPerBlock;
    int m_itemSize;
    char* m_buffer;
    // Items the buffer has room for: the capacity or more.
    int m_allocated = 0;
};

template <class T> class YArrayTemplate : public YBaseArray
{
public:
    explicit YArrayTemplate(int itemsPerBlock = 16) : YBaseArray(itemsPerBlock, int(sizeof(T))) {}
    YArrayTemplate(const YArrayTemplate& other) : YBaseArray(other.m_itemsPerBlock, int(sizeof(T)))
    {
        *this = other;
    }
    ~YArrayTemplate() = default;

    YArrayTemplate& operator=(const YArrayTemplate& other)
    {
        if (this == &other) return *this;
        Clear();
        m_itemsPerBlock = other.m_itemsPerBlock;
        // The blocks the items need, at once: adding them one by one would reallocate per block.
        Reserve(other.m_count);
        for (int i = 0; i < other.m_count; ++i)
            Add(other.GetArray()[i]);
        return *this;
    }

    int InsertAt(int index, T item) { return YBaseArray::InsertAt(index, &item); }
    // An append within the capacity is done here, without the general insert's call and moves.
    int Add(T item)
    {
        if (m_count >= GetCapacity()) return YBaseArray::InsertAt(m_count, &item);
        std::memcpy(ItemAddress(m_count), &item, sizeof(T));
        return m_count++;
    }
    int AddUnique(T item)
    {
        int i = Find(item);
        return i != -1 ? i : Add(item);
    }
    bool AddMultiple(int count, unsigned /*unused*/ = 0) { return YBaseArray::AddMultiple(count); }

    T GetAt(int index) const { return GetArray()[index]; }
    T& operator[](int index) const { return GetArray()[index]; }
    void SetAt(int index, T item) { GetArray()[index] = item; }
    T GetFirst() const { return GetArray()[0]; }
    T GetLast() const { return GetArray()[m_count - 1]; }
    void SetLast(T item) { GetArray()[m_count - 1] = item; }

    T RemoveAt(int index)
    {
        if (!ValidateIndex(index)) return T{};
        T item = GetArray()[index];
        YBaseArray::RemoveAt(index);
        return item;
    }
    T RemoveLast() { return RemoveAt(m_count - 1); }

    int Find(T item) const { return FindAfter(-1, item); }
    int FindAfter(int after, T item) const
    {
        const T* items = GetArray();
        for (int i = after < -1 ? 0 : after + 1; i < m_count; ++i)
            if (items[i] == item) return i;
        return -1;
    }
    int FindBefore(int before, T item) const
    {
        const T* items = GetArray();
        if (before > m_count) before = m_count;
        for (int i = before - 1; i >= 0; --i)
            if (items[i] == item) return i;
        return -1;
    }
    bool RemoveIt(T item)
    {
        int i = Find(item);
        if (i == -1) return false;
        YBaseArray::RemoveAt(i);
        return true;
    }

    void AddArray(const YArrayTemplate& other)
    {
        int n = other.m_count;
        if (n == 0) return;
        int first = m_count;
        YBaseArray::AddMultiple(n);
        if (m_count != first + n) return; // the buffer could not grow
        // Reads through other's buffer after growth, so appending an array to itself doubles it.
        for (int i = 0; i < n; ++i)
            GetArray()[first + i] = other.GetArray()[i];
    }
    void AddArrayNoDuplicate(const YArrayTemplate& other)
    {
        int n = other.m_count;
        for (int i = 0; i < n; ++i)
        {
            T item = other.GetArray()[i];
            if (Find(item) == -1) Add(item);
        }
    }
    void RemoveArray(const YArrayTemplate& other)
    {
        int n = other.m_count;
        for (int i = 0; i < n && i < other.m_count; ++i)
            RemoveIt(other.GetArray()[i]);
    }

    T* GetArray() const { return reinterpret_cast<T*>(m_buffer); }
    operator T*() const { return GetArray(); }
};

// Sorts a 32-bit integer array in ascending unsigned order.
template <class T> void QSortArrayTemplate(YArrayTemplate<T>& array)
{
    static_assert(sizeof(T) == 4, "sorted arrays hold 32-bit integers");
    if (array.GetCount() > 0)
        std::qsort(array.GetArray(), size_t(array.GetCount()), sizeof(T), ArrayTemplateCompareFctU32);
}

// True when an array sorted by QSortArrayTemplate holds item.
template <class T> bool BSearchArrayTemplate(const YArrayTemplate<T>& array, T item)
{
    static_assert(sizeof(T) == 4, "sorted arrays hold 32-bit integers");
    if (array.GetCount() <= 0) return false;
    return std::bsearch(&item, array.GetArray(), size_t(array.GetCount()), sizeof(T),
                        ArrayTemplateCompareFctU32) != nullptr;
}

// For code that answers a failure for memory as a failed operator new does, with std::bad_alloc (a
// read or a write, which the importer or exporter turns into "Not enough memory"; an object's
// construction): a growth's result, checked.
inline void YRequireGrowth(bool grown)
{
    if (!grown) throw std::bad_alloc();
}
template <class T> int YAppend(YArrayTemplate<T>& array, T item)
{
    const int at = array.Add(item);
    if (at < 0) throw std::bad_alloc();
    return at;
}

// Appends, doubling the capacity when it is full: a long run of appends then copies the items a
// logarithmic number of times instead of once every block. The block size stays as it is.
template <class T> int AddDoubling(YArrayTemplate<T>& array, T item)
{
    if (array.GetCount() > 0 && array.GetCount() == array.GetCapacity()) array.Reserve(array.GetCount() * 2);
    return array.Add(item);
}
// AddDoubling for code that answers a failure for memory with std::bad_alloc: the item's index.
template <class T> int YAppendDoubling(YArrayTemplate<T>& array, T item)
{
    const int at = AddDoubling(array, item);
    if (at < 0) throw std::bad_alloc();
    return at;
}

} // namespace ryxsdk_600
