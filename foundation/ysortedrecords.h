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
//
// Removal by Kill only marks a record, so that removing many in a row moves nothing; a tree of
// counts over the marks (a Fenwick tree) turns positions among the live records into slots in
// logarithmic time. Marked records keep their keys, so the runs stay searchable, and they are
// dropped for good (Compact) before anything moves records: sorting, merging, rewriting keys.
template <class R> class YSortedRecords
{
public:
    explicit YSortedRecords(int perBlock) : m_perBlock(perBlock > 0 ? perBlock : 1) {}
    ~YSortedRecords()
    {
        std::free(m_records);
        FreeMarks();
    }
    YSortedRecords(const YSortedRecords&) = delete;
    YSortedRecords& operator=(const YSortedRecords&) = delete;

    // Live records; At takes physical slots, which equal positions while nothing is marked.
    int Count() const { return m_count - m_deadCount; }
    int PerBlock() const { return m_perBlock; }
    R& At(int slot) const { return m_records[slot]; }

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
        FreeMarks();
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
    void MarkAllUnsorted()
    {
        Compact();
        m_main = m_tail = 0;
    }

    // Makes the array searchable by Lookup: new records are sorted into the tail, and the tail
    // into the main run once it grows past a share of the count.
    template <class Cmp> void Prepare(Cmp cmp)
    {
        if (m_tail < m_count)
        {
            Compact();
            std::sort(m_records + m_tail, m_records + m_count, Less(cmp));
            Merge(m_main, m_tail, m_count, cmp);
            m_tail = m_count;
        }
        int tailLen = m_tail - m_main;
        if (tailLen > 0 && (m_main == 0 || tailLen > TailLimit()))
        {
            Compact();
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
            Compact();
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
            Compact();
            Merge(0, m_main, m_tail, cmp);
            m_main = m_tail;
        }
    }

    // After Prepare: the physical slot of a live record whose key compares equal to probe, or -1;
    // sortedIndex receives its position among the live records in the fully merged order.
    template <class Cmp> int Lookup(const R& probe, Cmp cmp, int& sortedIndex) const
    {
        auto less = Less(cmp);
        int inMain = int(std::lower_bound(m_records, m_records + m_main, probe, less) - m_records);
        int inTail = int(std::lower_bound(m_records + m_main, m_records + m_tail, probe, less) - m_records);
        const int liveMain = LiveBefore(m_main);
        int slot = NextLive(inMain);
        if (slot < m_main && cmp(m_records[slot], probe) == 0)
        {
            sortedIndex = LiveBefore(slot) + LiveBefore(inTail) - liveMain;
            return slot;
        }
        slot = NextLive(inTail);
        if (slot < m_tail && cmp(m_records[slot], probe) == 0)
        {
            sortedIndex = LiveBefore(inMain) + LiveBefore(slot) - liveMain;
            return slot;
        }
        sortedIndex = -1;
        return -1;
    }

    // The slot of the live record at a position in physical order.
    int SlotOfLive(int position) const
    {
        if (m_deadCount == 0) return position;
        // Descends the tree to the last prefix holding at most position live records.
        int slot = 0, live = 0;
        for (int step = HighestBit(m_marked); step > 0; step >>= 1)
        {
            const int next = slot + step;
            if (next <= m_marked && live + step - m_tree[next] <= position)
            {
                slot = next;
                live += step - m_tree[next];
            }
        }
        return slot + (position - live);
    }

    // Marks the live record at a physical slot removed, keeping every run's order.
    void Kill(int slot)
    {
        if (slot >= m_marked)
        {
            // A record appended since the marks began: drop the marked ones and mark afresh.
            slot = LiveBefore(slot);
            Compact();
            if (!StartMarks())
            {
                EraseAt(slot);
                return;
            }
        }
        m_dead[slot] = 1;
        ++m_deadCount;
        for (int i = slot + 1; i <= m_marked; i += i & -i)
            ++m_tree[i];
    }

    // Drops the marked records for good, in one pass.
    void Compact()
    {
        if (m_deadCount == 0)
        {
            FreeMarks();
            return;
        }
        const int main = LiveBefore(m_main);
        const int tail = LiveBefore(m_tail);
        int kept = 0;
        for (int slot = 0; slot < m_count; ++slot)
            if (slot >= m_marked || !m_dead[slot]) m_records[kept++] = m_records[slot];
        m_count = kept;
        m_main = main;
        m_tail = tail;
        FreeMarks();
    }

    // Drops the marked records and those the predicate picks; the number it picked.
    template <class Pred> int RemoveIf(Pred pred)
    {
        Compact();
        int kept = 0, main = 0, tail = 0;
        for (int slot = 0; slot < m_count; ++slot)
        {
            if (pred(m_records[slot])) continue;
            if (slot < m_main) ++main;
            if (slot < m_tail) ++tail;
            m_records[kept++] = m_records[slot];
        }
        const int removed = m_count - kept;
        m_count = kept;
        m_main = main;
        m_tail = tail;
        return removed;
    }

    // Removes the record at a physical slot at once, keeping every run's order; only while
    // nothing is marked.
    void EraseAt(int slot)
    {
        std::memmove(m_records + slot, m_records + slot + 1, size_t(m_count - slot - 1) * sizeof(R));
        --m_count;
        if (slot < m_main) --m_main;
        if (slot < m_tail) --m_tail;
    }

private:
    static int HighestBit(int n)
    {
        int bit = 1;
        while (bit <= n / 2)
            bit <<= 1;
        return n > 0 ? bit : 0;
    }

    // Marked records before a slot, and the live ones.
    int DeadBefore(int slot) const
    {
        int dead = 0;
        for (int i = std::min(slot, m_marked); i > 0; i -= i & -i)
            dead += m_tree[i];
        return dead;
    }
    int LiveBefore(int slot) const { return m_deadCount == 0 ? slot : slot - DeadBefore(slot); }

    // The first live slot at or after slot (the slot past the last live record when none).
    int NextLive(int slot) const
    {
        if (m_deadCount == 0 || slot >= m_marked || !m_dead[slot]) return slot;
        return SlotOfLive(LiveBefore(slot));
    }

    // Marks cover the records present now; false when the heap refuses.
    bool StartMarks()
    {
        m_dead = static_cast<unsigned char*>(std::calloc(size_t(m_count) + 1, 1));
        m_tree = static_cast<int*>(std::calloc(size_t(m_count) + 1, sizeof(int)));
        if (!m_dead || !m_tree)
        {
            FreeMarks();
            return false;
        }
        m_marked = m_count;
        return true;
    }

    void FreeMarks()
    {
        std::free(m_dead);
        std::free(m_tree);
        m_dead = nullptr;
        m_tree = nullptr;
        m_marked = m_deadCount = 0;
    }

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
    unsigned char* m_dead = nullptr; // one flag per slot below m_marked
    int* m_tree = nullptr;           // Fenwick tree of the flags, indexed from 1
    int m_marked = 0;
    int m_deadCount = 0;
};

} // namespace ryxsdk_600::detail
