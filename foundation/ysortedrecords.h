// Record storage shared by the lazily sorted sets (YCharPtrSet, YSet): appends in any order and
// sorts on demand, keeping a small sorted tail beside the sorted main run so that interleaved
// insertions and lookups do not re-sort the whole array each time.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ryxsdk_600::detail
{

// Records [0, main) are sorted, [main, tail) are sorted, [tail, count) are in insertion order.
// Positions seen by callers are those of the fully merged order, in which a tail record follows
// the main records with an equal key.
template <class R> class YSortedRecords
{
public:
    explicit YSortedRecords(int perBlock) : m_perBlock(perBlock > 0 ? perBlock : 1) {}
    ~YSortedRecords() { std::free(m_records); }
    YSortedRecords(const YSortedRecords&) = delete;
    YSortedRecords& operator=(const YSortedRecords&) = delete;

    int Count() const { return m_count; }
    int PerBlock() const { return m_perBlock; }
    R* Records() const { return m_records; }
    R& At(int i) const { return m_records[i]; }
    bool FullySorted() const { return m_main == m_count; }

    // Only while empty, so that the capacity stays whole blocks.
    void SetPerBlock(int perBlock)
    {
        if (m_blocks == 0) m_perBlock = perBlock > 0 ? perBlock : 1;
    }

    void Release()
    {
        std::free(m_records);
        m_records = nullptr;
        m_count = m_blocks = m_main = m_tail = 0;
    }

    // Appends one record; false when the heap refuses to grow.
    bool Append(const R& record)
    {
        if (m_count == m_blocks * m_perBlock)
        {
            // Whole blocks, doubling: growth stays amortised constant for large sets.
            int maxBlocks = 0x7FFFFFFF / m_perBlock;
            if (m_blocks >= maxBlocks) return false;
            int blocks = m_blocks == 0 ? 1 : (m_blocks > maxBlocks / 2 ? maxBlocks : m_blocks * 2);
            void* grown = std::realloc(m_records, size_t(blocks) * size_t(m_perBlock) * sizeof(R));
            if (!grown) return false;
            m_records = static_cast<R*>(grown);
            m_blocks = blocks;
        }
        m_records[m_count++] = record;
        return true;
    }

    // Forgets every ordering, as after a change to the keys or their comparison.
    void MarkAllUnsorted() { m_main = m_tail = 0; }

    // Makes the array searchable by Lookup: new records are sorted into the tail, and the tail
    // into the main run once it grows past a share of the count.
    template <class Cmp> void Prepare(Cmp cmp)
    {
        if (m_tail < m_count)
        {
            std::sort(m_records + m_tail, m_records + m_count, Less(cmp));
            Merge(m_main, m_tail, m_count, cmp);
            m_tail = m_count;
        }
        int tailLen = m_tail - m_main;
        if (tailLen > 0 && (m_main == 0 || tailLen > TailLimit()))
        {
            Merge(0, m_main, m_tail, cmp);
            m_main = m_tail;
        }
    }

    // The fully sorted order, for positional access.
    template <class Cmp> void SortAll(Cmp cmp)
    {
        Prepare(cmp);
        if (m_main < m_count)
        {
            Merge(0, m_main, m_count, cmp);
            m_main = m_tail = m_count;
        }
    }

    // Merges the tail into the main run and leaves records added since the last lookup in
    // insertion order behind it: the order an array sorted at that lookup would have now.
    template <class Cmp> void Consolidate(Cmp cmp)
    {
        if (m_main < m_tail)
        {
            Merge(0, m_main, m_tail, cmp);
            m_main = m_tail;
        }
    }

    // After Prepare: the physical slot of a record whose key compares equal to probe, or -1;
    // sortedIndex receives its position in the fully merged order.
    template <class Cmp> int Lookup(const R& probe, Cmp cmp, int& sortedIndex) const
    {
        auto less = Less(cmp);
        R* mainEnd = m_records + m_main;
        R* tailEnd = m_records + m_tail;
        R* inMain = std::lower_bound(m_records, mainEnd, probe, less);
        R* inTail = std::lower_bound(mainEnd, tailEnd, probe, less);
        int belowMain = int(inMain - m_records);
        int belowTail = int(inTail - mainEnd);
        if (inMain != mainEnd && cmp(*inMain, probe) == 0)
        {
            sortedIndex = belowMain + belowTail;
            return belowMain;
        }
        if (inTail != tailEnd && cmp(*inTail, probe) == 0)
        {
            sortedIndex = belowMain + belowTail;
            return int(inTail - m_records);
        }
        sortedIndex = -1;
        return -1;
    }

    // Removes the record at a physical slot, keeping every run's order.
    void EraseAt(int slot)
    {
        std::memmove(m_records + slot, m_records + slot + 1, size_t(m_count - slot - 1) * sizeof(R));
        --m_count;
        if (slot < m_main) --m_main;
        if (slot < m_tail) --m_tail;
    }

private:
    template <class Cmp> static auto Less(Cmp cmp)
    {
        return [cmp](const R& a, const R& b) { return cmp(a, b) < 0; };
    }

    int TailLimit() const
    {
        int limit = 32;
        while (limit * limit < m_count)
            limit *= 2;
        return limit;
    }

    // Merges the sorted run [mid, end) into the sorted run [begin, mid); a record of the later
    // run goes behind the records of the earlier one with an equal key.
    template <class Cmp> void Merge(int begin, int mid, int end, Cmp cmp)
    {
        if (mid == begin || mid == end) return;
        int n = end - mid;
        R* later = static_cast<R*>(std::malloc(size_t(n) * sizeof(R)));
        if (!later)
        {
            std::inplace_merge(m_records + begin, m_records + mid, m_records + end, Less(cmp));
            return;
        }
        std::memcpy(later, m_records + mid, size_t(n) * sizeof(R));
        auto less = Less(cmp);
        int earlierEnd = mid;
        int write = end;
        // From the largest later record down: each earlier record moves at most once.
        for (int j = n - 1; j >= 0; --j)
        {
            int pos =
                int(std::upper_bound(m_records + begin, m_records + earlierEnd, later[j], less) - m_records);
            int moved = earlierEnd - pos;
            if (moved) std::memmove(m_records + write - moved, m_records + pos, size_t(moved) * sizeof(R));
            write -= moved;
            earlierEnd = pos;
            m_records[--write] = later[j];
        }
        std::free(later);
    }

    R* m_records = nullptr;
    int m_count = 0;
    int m_blocks = 0;
    int m_perBlock;
    int m_main = 0;
    int m_tail = 0;
};

} // namespace ryxsdk_600::detail
