// YBitSet: segments, segment tables, copy on write, bitwise operations, walks and printing.
#include "foundation/ybitset.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "foundation/ymemory.h"

namespace ryxsdk_600
{

namespace
{

// Segments within this many units of a range are merged into it; windows span at least kMinWindow.
constexpr int kMergeSlack = (256 >> YBitSet::kUnitPowerOf2) + 1;
constexpr int kMinWindow = (64 >> YBitSet::kUnitPowerOf2) + 1;
constexpr int kUnitBits = 1 << YBitSet::kUnitPowerOf2;
constexpr int kUnitMask = kUnitBits - 1;

// A segment block is an array of 32-bit integers: [0] is its first unit, [1] its number of units,
// [2] the count of slots that share it, and the bit words follow. The table has a header of four:
// [0] and [3] start as 0, [1] is the number of slots, [2] the count of sets that share it, and the
// slots follow.
constexpr size_t kSegmentHeaderWords = 3;
constexpr size_t kTableHeaderBytes = 4 * sizeof(int32_t);

// The bit sets' own pool, made on first use. A pool is destroyed with the registry that made it,
// so a pointer kept from an earlier registry is dropped and a new pool made.
YMemoryReusePool* BitSetPool()
{
    static YMemoryReusePool* pool = nullptr;
    static unsigned generation = 0;
    if (pool == nullptr || generation != YMemoryReusePool::GetRegistryGeneration())
    {
        pool = YMemoryReusePool::Create(131072, 2, 0, 2097152);
        generation = YMemoryReusePool::GetRegistryGeneration();
    }
    return pool;
}

// Null stands for no memory as well as for no pool. The callers test for it before they give up
// the old block.
int32_t* PoolAlloc(size_t bytes)
{
    YMemoryReusePool* pool = BitSetPool();
    if (pool == nullptr) return nullptr;
    YMemoryReusePool::YXAllocStd fallback;
    return static_cast<int32_t*>(pool->Alloc(fallback, bytes));
}

// CreateSegment passes a null block for a set's first table, so this also serves as the first
// allocation.
int32_t* PoolRealloc(int32_t* block, size_t bytes)
{
    YMemoryReusePool* pool = BitSetPool();
    if (pool == nullptr) return nullptr;
    YMemoryReusePool::YXAllocStd fallback;
    return static_cast<int32_t*>(pool->Realloc(fallback, block, bytes));
}

void PoolFree(int32_t* block)
{
    YMemoryReusePool::YXAllocStd fallback;
    if (YMemoryReusePool* pool = BitSetPool())
    {
        pool->Free(fallback, block);
        return;
    }
    // Library stopped: a pool that lists nothing hands the block straight back to the heap.
    YMemoryReusePool spare(0, 0, 0, 0);
    spare.Free(fallback, block);
}

// One unit takes (1 + 3) * 4 = 16 bytes.
size_t SegmentBytes(int unitCount)
{
    return (static_cast<size_t>(unitCount) + kSegmentHeaderWords) * sizeof(int32_t);
}

size_t TableBytes(int slotCount)
{
    return kTableHeaderBytes + static_cast<size_t>(slotCount) * sizeof(YBitSet::YBitSegment);
}

// The last unit is inclusive: first unit 4 with 3 units ends at 6. A count of 0 gives a last unit
// in front of the first, which a loop over units takes as nothing to do.
int LastUnit(const YBitSet::YXRange& r)
{
    return r.m_firstUnit + r.m_unitCount - 1;
}

bool Covers(const YBitSet::YXRange& outer, const YBitSet::YXRange& inner)
{
    return outer.m_firstUnit <= inner.m_firstUnit && LastUnit(inner) <= LastUnit(outer);
}

// Ranges that merely touch do not overlap: for units 0 to 1 and unit 2, 0 <= 2 holds but 2 <= 1
// does not.
bool Overlaps(const YBitSet::YXRange& a, const YBitSet::YXRange& b)
{
    return a.m_firstUnit <= LastUnit(b) && b.m_firstUnit <= LastUnit(a);
}

// Returning false ends the walk, so the first position reported is the one that stays.
bool StoreFirstPosition(int position, bool, void* user)
{
    *static_cast<int*>(user) = position;
    return false;
}

bool AppendBit(int, bool value, void* user)
{
    *static_cast<YString*>(user) += value ? "1" : "0";
    return true;
}

} // namespace

// A set bit lets the walk go on; the first unset one is stored and ends it.
bool YBitSetFindFirstUnsetBit(int position, bool value, void* user)
{
    if (value) return true;
    *static_cast<int*>(user) = position;
    return false;
}

// ---------------------------------------------------------------------------------------------
// YBitSegment

bool YBitSet::YBitSegment::Resize(const YXRange& range, bool fill)
{
    // The words go into a new block with a count of 1 even when the old one is not shared, so
    // other slots that hold the old block see no change and a failed allocation leaves this
    // segment as it was. Units the old range lacked get the fill value.
    if (range.m_firstUnit < 0 || range.m_unitCount < 1) return false;
    const size_t bytes = SegmentBytes(range.m_unitCount);
    int32_t* block = PoolAlloc(bytes);
    if (block == nullptr) return false;
    std::memset(block, fill ? 0xFF : 0, bytes);
    block[0] = range.m_firstUnit;
    block[1] = range.m_unitCount;
    block[2] = 1;
    if (m_block != nullptr)
    {
        // The units common to both ranges are carried over. Growing units 4 to 5 to the range 2 to
        // 6 gives low 4 and high 5: two words go from offset 0 of the old block to offset 2 of the
        // new one.
        const int low = std::max(range.m_firstUnit, m_block[0]);
        const int high = std::min(LastUnit(range), GetLastUnit());
        if (low <= high)
            std::memcpy(reinterpret_cast<uint32_t*>(block + kSegmentHeaderWords) + (low - range.m_firstUnit),
                        GetWords() + (low - m_block[0]),
                        static_cast<size_t>(high - low + 1) * sizeof(uint32_t));
        DropReference();
    }
    m_block = block;
    return true;
}

bool YBitSet::YBitSegment::CopyOnWrite()
{
    if (m_block == nullptr || m_block[2] <= 1) return true;
    const size_t bytes = SegmentBytes(m_block[1]);
    int32_t* block = PoolAlloc(bytes);
    if (block == nullptr) return false;
    std::memcpy(block, m_block, bytes);
    block[2] = 1;
    // At least two slots held the block, so this cannot bring the count to 0 and nothing has to be
    // freed.
    --m_block[2];
    m_block = block;
    return true;
}

void YBitSet::YBitSegment::DestroyInternal()
{
    if (m_block != nullptr && m_block[2] == 0)
    {
        PoolFree(m_block);
        m_block = nullptr;
    }
}

// The slot forgets the block in any case; the block itself is freed once its last slot lets go.
void YBitSet::YBitSegment::DropReference()
{
    if (m_block == nullptr) return;
    if (--m_block[2] == 0) DestroyInternal();
    m_block = nullptr;
}

void YBitSet::YBitSegment::ForEachBitInit(const int* start, const int* stop, int& firstWord, int& lastWord,
                                          int& position, uint32_t& mask) const
{
    // A start in or after the first unit is turned into a word and a bit: with a segment from unit
    // 1, position 70 is in unit 2, so word 1 with mask 1 << 6. A start past the last unit gives a
    // first word beyond the last, and the caller's loop does nothing. An earlier or null start
    // begins at the segment's first bit.
    if (start != nullptr && (*start >> kUnitPowerOf2) >= m_block[0])
    {
        firstWord = (*start >> kUnitPowerOf2) - m_block[0];
        position = *start;
        mask = 1u << (*start & kUnitMask);
    }
    else
    {
        firstWord = 0;
        position = m_block[0] << kUnitPowerOf2;
        mask = 1;
    }
    lastWord = m_block[1] - 1;
    // The stop is cut down to its unit, so the word that holds it is walked to its last bit. A
    // stop in a unit before the segment gives a negative last word, hence no words.
    if (stop != nullptr) lastWord = std::min(lastWord, (*stop >> kUnitPowerOf2) - m_block[0]);
}

// Applies op to the words of the units firstUnit..lastUnit. Shared storage is copied only at the
// first word that op changes (the table first, then the segment); from then on words are written.
template <typename Op>
void YBitSet::YBitSegment::ChangeWords(int firstUnit, int lastUnit, YXFESPParam& param, Op op)
{
    // After MakeWritable the words may belong to a slot in a new table while this still names the
    // slot in the shared one, so the loop goes through the local pointer. The copy has the same
    // range, so the index k stays right.
    YBitSegment* segment = this;
    bool writable = false;
    for (int unit = firstUnit; unit <= lastUnit; ++unit)
    {
        const int k = unit - segment->m_block[0];
        const uint32_t word = segment->GetWords()[k];
        const uint32_t changed = op(unit, word);
        // As long as op leaves the words alone, the storage stays shared; once it is writable,
        // unchanged words are simply stored again.
        if (changed == word && !writable) continue;
        if (!writable)
        {
            segment = param.m_bitSet->MakeWritable(segment);
            if (segment == nullptr) return; // no memory for the copy: the set stays as it was from here on
            writable = true;
        }
        segment->GetWords()[k] = changed;
    }
}

bool YBitSet::YBitSegment::IntersectionOr(const YBitSegment& other, const YXRange& range, YXFESPParam& param)
{
    // Or-ing a word with itself changes nothing, so two slots with one shared block need no walk.
    if (this == &other || m_block == other.m_block) return true;
    // Units are absolute, while each segment's words start at its own first unit. The common part
    // is cut from all three ranges, and the lambda turns the unit into an index into the other's
    // words.
    const int first = std::max({range.m_firstUnit, m_block[0], other.m_block[0]});
    const int last = std::min({LastUnit(range), GetLastUnit(), other.GetLastUnit()});
    ChangeWords(first, last, param,
                [&](int unit, uint32_t word) { return word | other.GetWords()[unit - other.m_block[0]]; });
    return true;
}

bool YBitSet::YBitSegment::IntersectionAnd(const YBitSegment& other, const YXRange& range, YXFESPParam& param)
{
    if (this == &other || m_block == other.m_block) return true;
    const int first = std::max({range.m_firstUnit, m_block[0], other.m_block[0]});
    const int last = std::min({LastUnit(range), GetLastUnit(), other.GetLastUnit()});
    ChangeWords(first, last, param,
                [&](int unit, uint32_t word) { return word & other.GetWords()[unit - other.m_block[0]]; });
    return true;
}

bool YBitSet::YBitSegment::IntersectionAndNot(const YBitSegment& other, const YXRange& range,
                                              YXFESPParam& param)
{
    // The other's words are read from its own block, which a copy of this segment leaves intact.
    const int32_t* otherBlock = other.m_block;
    // There is no shortcut for a shared block here: word & ~word is 0, so the walk has to run and
    // clear the words.
    const uint32_t* otherWords = reinterpret_cast<const uint32_t*>(otherBlock + kSegmentHeaderWords);
    const int first = std::max({range.m_firstUnit, m_block[0], otherBlock[0]});
    const int last = std::min({LastUnit(range), GetLastUnit(), otherBlock[0] + otherBlock[1] - 1});
    ChangeWords(first, last, param,
                [&](int unit, uint32_t word) { return word & ~otherWords[unit - otherBlock[0]]; });
    return true;
}

bool YBitSet::YBitSegment::IntersectionXor(const YBitSegment& other, const YXRange& range, YXFESPParam& param)
{
    // A shared block is walked here too, since word ^ word has to give 0. The raw block pointer
    // stays valid after this segment has been copied, because the other slot still holds its
    // reference.
    const int32_t* otherBlock = other.m_block;
    const uint32_t* otherWords = reinterpret_cast<const uint32_t*>(otherBlock + kSegmentHeaderWords);
    const int first = std::max({range.m_firstUnit, m_block[0], otherBlock[0]});
    const int last = std::min({LastUnit(range), GetLastUnit(), otherBlock[0] + otherBlock[1] - 1});
    ChangeWords(first, last, param,
                [&](int unit, uint32_t word) { return word ^ otherWords[unit - otherBlock[0]]; });
    return true;
}

bool YBitSet::YBitSegment::FillRange(const YXRange& range, YXFESPParam& param)
{
    // A range that reaches outside the segment is left undone; the answer is still true, so the
    // pair walk goes on.
    if (range.m_unitCount < 0 || !Covers(GetRange(), range)) return true;
    const uint32_t fill = param.m_fill;
    ChangeWords(range.m_firstUnit, LastUnit(range), param, [fill](int, uint32_t) { return fill; });
    return true;
}

bool YBitSet::YBitSegment::AndRange(const YXRange& range, YXFESPParam& param)
{
    // With a mask of all ones no word changes, so nothing is copied; this is how AndNot keeps the
    // units that the other set lacks.
    if (range.m_unitCount < 0 || !Covers(GetRange(), range)) return true;
    const uint32_t fill = param.m_fill;
    ChangeWords(range.m_firstUnit, LastUnit(range), param,
                [fill](int, uint32_t word) { return word & fill; });
    return true;
}

// ---------------------------------------------------------------------------------------------
// YBitSet: storage

YBitSet::YBitSet(const YBitSet& other) : m_table(other.m_table), m_count(other.m_count)
{
    // Only the table's count rises: segments are counted per table slot that holds them, not per
    // set.
    if (m_table != nullptr) ++m_table[2];
}

YBitSet& YBitSet::operator=(const YBitSet& other)
{
    if (this == &other) return *this;
    // Both sets then use one table until one of them changes. The cached bit count describes the
    // same content, so it is taken over with the table.
    if (other.m_table != nullptr) ++other.m_table[2];
    if (m_table != nullptr) DropTableReference();
    m_table = other.m_table;
    m_count = other.m_count;
    return *this;
}

YBitSet::~YBitSet()
{
    if (m_table != nullptr) DropTableReference();
}

void YBitSet::DropTableReference()
{
    if (--m_table[2] == 0) DestroyInternal();
    m_table = nullptr;
}

void YBitSet::DestroyInternal()
{
    // Each used slot gives up one reference, so a segment that a copied table also uses outlives
    // this table.
    if (m_table == nullptr || m_table[2] != 0) return;
    YBitSegment* slots = GetSlots();
    for (int i = 0; i < GetSlotCount(); ++i)
        slots[i].DropReference();
    PoolFree(m_table);
    m_table = nullptr;
}

bool YBitSet::CopyOnWrite()
{
    // Only the table is copied here. The new one points at the same segment blocks, so each used
    // slot adds a reference; without that, the first table to go could free blocks the other still
    // uses. MakeWritable copies a segment separately, when it is to be written.
    if (m_table == nullptr || m_table[2] <= 1) return true;
    const size_t bytes = TableBytes(GetSlotCount());
    int32_t* table = PoolAlloc(bytes);
    if (table == nullptr) return false;
    std::memcpy(table, m_table, bytes);
    --m_table[2];
    m_table = table;
    m_table[0] = 0;
    m_table[2] = 1;
    YBitSegment* slots = GetSlots();
    for (int i = 0; i < GetSlotCount(); ++i)
        if (!slots[i].IsEmpty()) ++slots[i].m_block[2];
    return true;
}

// Gives -1 for a pointer outside the current table, such as one taken before CopyOnWrite replaced
// it.
int YBitSet::SlotIndexOf(const YBitSegment* segment) const
{
    const int count = GetSlotCount();
    if (count == 0 || segment < GetSlots() || segment >= GetSlots() + count) return -1;
    return static_cast<int>(segment - GetSlots());
}

// Returns the slot count when no used slot is left, which the pair walk takes as the end.
int YBitSet::NextUsedSlot(int from) const
{
    const int count = GetSlotCount();
    while (from < count && GetSlots()[from].IsEmpty())
        ++from;
    return from;
}

YBitSet::YBitSegment* YBitSet::MakeWritable(YBitSegment* segment)
{
    // The index has to be taken before the table is copied: afterwards segment still points into
    // the table that the other sets keep, and writing there would change them. Callers must go on
    // with the returned pointer, not the one they passed.
    const int index = SlotIndexOf(segment);
    if (index >= 0 && m_table[2] > 1)
    {
        if (!CopyOnWrite()) return nullptr;
        segment = &GetSlots()[index];
    }
    return segment->CopyOnWrite() ? segment : nullptr;
}

YBitSet::YBitSegment* YBitSet::GuarantySegment(const YXRange& range)
{
    // Finds or makes one segment that covers the range. A segment that already covers it is
    // returned; one close by is grown to reach it and then swallows later ones that come close;
    // with none near, a new one is made. Null means a bad range or no memory.
    if (range.m_firstUnit < 0 || range.m_unitCount < 1) return nullptr;
    int found = -1;
    bool haveWindow = false;
    YXRange window{0, 0};
    int count = GetSlotCount();
    for (int i = 0; i < count; ++i)
    {
        if (GetSlots()[i].IsEmpty()) continue;
        const YXRange segmentRange = GetSlots()[i].GetRange();
        // Once a segment was found and grown it covers the range; any other covering one is merged.
        if (found < 0 && Covers(segmentRange, range)) return &GetSlots()[i];
        if (!haveWindow)
        {
            const YXRange base = found >= 0 ? GetSlots()[found].GetRange() : range;
            // With 32 bits to a unit the slack is 256 / 32 + 1 = 9 units. For the single unit 20
            // the window is 11 to 29: a segment ending at unit 11 is grown to 20, while one ending
            // at 10 is left alone and a new segment is made. The cut at 0 moves the start only;
            // the length stays 19.
            window.m_firstUnit = std::max(0, base.m_firstUnit - kMergeSlack);
            window.m_unitCount = std::max(kMinWindow, base.m_unitCount + 2 * kMergeSlack);
            haveWindow = true;
        }
        if (Overlaps(segmentRange, window))
        {
            const bool merging = found >= 0;
            if (!GrowAt(range, i, found)) break;
            // The grown segment can reach further than before, so the next slot is compared with a
            // window built anew around it.
            haveWindow = false;
            if (merging)
            {
                // The merged segment left the table and the later slots moved down.
                --i;
                --count;
            }
        }
    }
    if (found < 0) return CreateSegment(range, false);
    YBitSegment* segment = &GetSlots()[found];
    // When growth broke off for lack of memory, the segment is still good if it covers the range.
    return Covers(segment->GetRange(), range) ? segment : nullptr;
}

bool YBitSet::GrowAt(const YXRange& range, int segmentIndex, int& foundIndex)
{
    // With no found segment yet, the segment is stretched over itself and the range. With one, the
    // found segment is stretched over both, takes the other's bits, and the other's slot is
    // removed. Units 2 to 4 and a range of unit 9 give the hull 2 to 9, that is {2, 8}.
    const bool merging = foundIndex >= 0;
    const YXRange base = merging ? GetSlots()[foundIndex].GetRange() : range;
    if (!merging) foundIndex = segmentIndex;
    const YXRange segmentRange = GetSlots()[segmentIndex].GetRange();
    const int first = std::min(segmentRange.m_firstUnit, base.m_firstUnit);
    const int last = std::max(LastUnit(segmentRange), LastUnit(base));
    const YXRange hull{first, last - first + 1};
    const bool covered = Covers(GetSlots()[foundIndex].GetRange(), hull);
    // Resize puts a new block into a slot and a merge removes a slot, and either would show in the
    // other sets that share the table. Copying here also keeps the two slots used below in place
    // while their words are combined.
    if (m_table[2] >= 2 && (!covered || merging) && !CopyOnWrite()) return false;
    if (!covered && !GetSlots()[foundIndex].Resize(hull, false)) return false;
    if (foundIndex != segmentIndex)
    {
        YXFESPParam param;
        param.m_bitSet = this;
        // Resize filled the added units with zeros, so the segment's bits have to be brought in
        // before its slot goes.
        GetSlots()[foundIndex].IntersectionOr(GetSlots()[segmentIndex], segmentRange, param);
    }
    if (merging) return RemoveSegmentAt(segmentIndex);
    return true;
}

bool YBitSet::GuarantySegmentGrow(const YXRange& range, YBitSegment* segment, YBitSegment*& found)
{
    const int segmentIndex = SlotIndexOf(segment);
    if (segmentIndex < 0 || segment->IsEmpty()) return false;
    int foundIndex = found != nullptr ? SlotIndexOf(found) : -1;
    const bool ok = GrowAt(range, segmentIndex, foundIndex);
    // Looked up again by index, since GrowAt may have put the slots into a new table.
    found = foundIndex >= 0 ? &GetSlots()[foundIndex] : nullptr;
    return ok;
}

YBitSet::YBitSegment* YBitSet::CreateSegment(const YXRange& range, bool fill)
{
    // Slots are shifted and the table may be reallocated below, so it must first belong to this
    // set alone.
    if (range.m_firstUnit < 0 || range.m_unitCount < 1 || !CopyOnWrite()) return nullptr;
    const int count = GetSlotCount();
    int index = count;
    // Used slots stay in ascending order of first unit, on which the pair walk, GetHighestSetBit
    // and the bit walk rely.
    for (int i = 0; i < count; ++i)
    {
        if (!GetSlots()[i].IsEmpty() && GetSlots()[i].m_block[0] >= range.m_firstUnit)
        {
            index = i;
            break;
        }
    }
    // The slots double when the new segment belongs at the end or the last slot is taken: 1, 2, 4
    // and so on. An append does this even when the last slots are empty, so used slots need not be
    // contiguous and walks have to test for empty ones.
    if (index == count || (count > 0 && !GetSlots()[count - 1].IsEmpty()))
    {
        const int newCount = count == 0 ? 1 : count * 2;
        const bool fresh = m_table == nullptr;
        int32_t* table = PoolRealloc(m_table, TableBytes(newCount));
        if (table == nullptr) return nullptr;
        m_table = table;
        if (fresh)
        {
            m_table[0] = 0;
            m_table[2] = 1;
            m_table[3] = 0;
        }
        m_table[1] = newCount;
        // The added slots must read as empty before a walk sees them; the memmove then opens the
        // gap at index. Slots move as plain bytes, which leaves the reference counts right, as
        // each block still has the same number of holders.
        std::memset(static_cast<void*>(GetSlots() + count), 0,
                    static_cast<size_t>(newCount - count) * sizeof(YBitSegment));
        std::memmove(static_cast<void*>(GetSlots() + index + 1), GetSlots() + index,
                     static_cast<size_t>(count - index) * sizeof(YBitSegment));
    }
    else
    {
        // The empty last slot is overwritten: with 4 slots and index 1, slots 1 and 2 move to 2
        // and 3.
        std::memmove(static_cast<void*>(GetSlots() + index + 1), GetSlots() + index,
                     static_cast<size_t>(count - 1 - index) * sizeof(YBitSegment));
    }
    YBitSegment* segment = &GetSlots()[index];
    // The slot may still hold the pointer that was moved up by one. It is cleared without dropping
    // a reference; otherwise Resize would take over that segment's words and release a block the
    // next slot still uses.
    segment->m_block = nullptr;
    // On failure the slot stays empty, which every walk skips.
    return segment->Resize(range, fill) ? segment : nullptr;
}

bool YBitSet::RemoveSegmentAt(int index)
{
    if (!CopyOnWrite()) return false;
    YBitSegment* slots = GetSlots();
    const int count = GetSlotCount();
    slots[index].DropReference();
    // The later slots close the gap, and the last one, whose pointer has moved down, is cleared
    // without dropping a reference. The slot count stays, so the table keeps its room.
    std::memmove(static_cast<void*>(slots + index), slots + index + 1,
                 static_cast<size_t>(count - 1 - index) * sizeof(YBitSegment));
    slots[count - 1].m_block = nullptr;
    return true;
}

void YBitSet::RemoveSegment(YBitSegment* segment)
{
    const int index = SlotIndexOf(segment);
    if (index >= 0 && !segment->IsEmpty()) RemoveSegmentAt(index);
}

// ---------------------------------------------------------------------------------------------
// YBitSet: whole-set operations

void YBitSet::Clear()
{
    // A count of -1 means unknown. The table is given up rather than wiped, so sets that share it
    // keep their bits.
    m_count = -1;
    if (m_table != nullptr && GetSlotCount() >= 1) DropTableReference();
}

int YBitSet::GetCountOfSetBits() const
{
    // The count is kept until a change sets it back to -1. A method that writes words has to do
    // that, or And, Or and the others would decide from an old count.
    if (m_count >= 0) return m_count;
    int total = 0;
    for (int i = 0; i < GetSlotCount(); ++i)
    {
        const YBitSegment& segment = GetSlots()[i];
        if (segment.IsEmpty()) continue;
        for (int k = 0; k < segment.m_block[1]; ++k)
            total += std::popcount(segment.GetWords()[k]);
    }
    m_count = total;
    return total;
}

// Walks both sorted slot lists like a merge and hands each stretch of units to one of three
// operations. With units 2 to 6 here and 4 to 9 in the other, 2 to 3 goes to m_onlyThis, 4 to 6 to
// m_both and 7 to 9 to m_onlyOther. A null operation skips its stretch; one that returns false
// ends the walk.
bool YBitSet::ForEachSegmentPair(const YBitSet& other, YXFESPParam& param)
{
    // Slots are addressed by index: an operation may give this set a new table.
    int i = NextUsedSlot(0);
    int j = other.NextUsedSlot(0);
    // These two hold the first unit not yet handled in the current segments; after an overlap they
    // can lie inside a segment.
    int thisUnit = i < GetSlotCount() ? GetSlots()[i].m_block[0] : 0;
    int otherUnit = j < other.GetSlotCount() ? other.GetSlots()[j].m_block[0] : 0;
    auto onlyThis = [&](int first, int last)
    {
        return param.m_onlyThis == nullptr ||
               (GetSlots()[i].*param.m_onlyThis)({first, last - first + 1}, param);
    };
    auto onlyOther = [&](int first, int last)
    {
        return param.m_onlyOther == nullptr ||
               (other.GetSlots()[j].*param.m_onlyOther)({first, last - first + 1}, param);
    };
    auto nextThis = [&]
    {
        i = NextUsedSlot(i + 1);
        if (i < GetSlotCount()) thisUnit = GetSlots()[i].m_block[0];
    };
    auto nextOther = [&]
    {
        j = other.NextUsedSlot(j + 1);
        if (j < other.GetSlotCount()) otherUnit = other.GetSlots()[j].m_block[0];
    };

    while (i < GetSlotCount() && j < other.GetSlotCount())
    {
        const int thisLast = GetSlots()[i].GetLastUnit();
        const int otherLast = other.GetSlots()[j].GetLastUnit();
        const int overlapFirst = std::max(thisUnit, otherUnit);
        const int overlapLast = std::min(thisLast, otherLast);
        if (overlapFirst <= overlapLast)
        {
            if (thisUnit < overlapFirst && !onlyThis(thisUnit, overlapFirst - 1)) return false;
            if (otherUnit < overlapFirst && !onlyOther(otherUnit, overlapFirst - 1)) return false;
            if (param.m_both != nullptr &&
                !(GetSlots()[i].*param.m_both)(other.GetSlots()[j],
                                               {overlapFirst, overlapLast - overlapFirst + 1}, param))
                return false;
            // The segment that ends with the overlap is done, and the longer one goes on behind
            // it; with equal ends both move on.
            if (thisLast == overlapLast)
                nextThis();
            else
                thisUnit = overlapLast + 1;
            if (otherLast == overlapLast)
                nextOther();
            else
                otherUnit = overlapLast + 1;
        }
        else if (thisUnit < otherUnit)
        {
            // Without an overlap, the rest of the segment that starts first lies wholly in front
            // of the other.
            if (!onlyThis(thisUnit, thisLast)) return false;
            nextThis();
        }
        else
        {
            if (!onlyOther(otherUnit, otherLast)) return false;
            nextOther();
        }
    }
    for (; i < GetSlotCount(); nextThis())
        if (!onlyThis(thisUnit, GetSlots()[i].GetLastUnit())) return false;
    for (; j < other.GetSlotCount(); nextOther())
        if (!onlyOther(otherUnit, other.GetSlots()[j].GetLastUnit())) return false;
    return true;
}

void YBitSet::And(const YBitSet& other)
{
    // A shared table means equal bits, so the result is the set itself.
    if (this == &other || (m_table != nullptr && m_table == other.m_table)) return;
    if (GetCountOfSetBits() == 0) return;
    if (other.GetCountOfSetBits() == 0)
    {
        Clear();
        return;
    }
    m_count = -1;
    YXFESPParam param;
    // Units that the other set lacks read as 0 there, so this set's words are filled with 0. Units
    // that only the other has cannot add a bit and are skipped.
    param.m_onlyThis = &YBitSegment::FillRange;
    param.m_both = &YBitSegment::IntersectionAnd;
    param.m_bitSet = this;
    param.m_fill = 0;
    ForEachSegmentPair(other, param);
}

void YBitSet::AndNot(const YBitSet& other)
{
    if (this == &other || (m_table != nullptr && m_table == other.m_table))
    {
        Clear();
        return;
    }
    if (GetCountOfSetBits() == 0 || other.GetCountOfSetBits() == 0) return;
    m_count = -1;
    YXFESPParam param;
    param.m_onlyThis = &YBitSegment::AndRange;
    param.m_both = &YBitSegment::IntersectionAndNot;
    param.m_bitSet = this;
    param.m_fill = 0xFFFFFFFFu;
    ForEachSegmentPair(other, param);
}

void YBitSet::Or(const YBitSet& other)
{
    if (this == &other || (m_table != nullptr && m_table == other.m_table)) return;
    if (other.GetCountOfSetBits() == 0) return;
    m_count = -1;
    // Segments that cover the other's ranges are made first, zero-filled where new, so the walk
    // then meets the other's units through m_both and needs no m_onlyOther.
    for (int j = 0; j < other.GetSlotCount(); ++j)
        if (!other.GetSlots()[j].IsEmpty()) GuarantySegment(other.GetSlots()[j].GetRange());
    YXFESPParam param;
    param.m_both = &YBitSegment::IntersectionOr;
    param.m_bitSet = this;
    ForEachSegmentPair(other, param);
}

void YBitSet::Xor(const YBitSet& other)
{
    if (this == &other || (m_table != nullptr && m_table == other.m_table))
    {
        Clear();
        return;
    }
    if (other.GetCountOfSetBits() == 0) return;
    m_count = -1;
    // New units start as 0 and 0 ^ word is word, so the other's bits arrive unchanged where this
    // set had no segment. Units held only here stay as they are.
    for (int j = 0; j < other.GetSlotCount(); ++j)
        if (!other.GetSlots()[j].IsEmpty()) GuarantySegment(other.GetSlots()[j].GetRange());
    YXFESPParam param;
    param.m_both = &YBitSegment::IntersectionXor;
    param.m_bitSet = this;
    ForEachSegmentPair(other, param);
}

void YBitSet::ApplyOp(yBitwiseOperation op, const YBitSet& other)
{
    switch (op)
    {
    case yBitwiseAnd:
        And(other);
        break;
    case yBitwiseAndNot:
        AndNot(other);
        break;
    case yBitwiseOr:
        Or(other);
        break;
    case yBitwiseXor:
        Xor(other);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// YBitSet: single positions

void YBitSet::SetBit(int position)
{
    if (position < 0) return;
    // Position 70 lies in unit 2 at bit 6, as 70 = 2 * 32 + 6.
    const int unit = position >> kUnitPowerOf2;
    YBitSegment* segment = GuarantySegment({unit, 1});
    m_count = -1;
    if (segment == nullptr) return;
    const int k = unit - segment->m_block[0];
    const uint32_t word = segment->GetWords()[k];
    const uint32_t changed = word | (1u << (position & kUnitMask));
    // A bit that is already set returns before MakeWritable, so shared storage is not copied for
    // nothing.
    if (changed == word) return;
    segment = MakeWritable(segment);
    if (segment != nullptr) segment->GetWords()[k] = changed;
}

void YBitSet::ClearBit(int position)
{
    if (position < 0) return;
    const int unit = position >> kUnitPowerOf2;
    // No segment is made for a position outside them, since it reads as unset already. A word that
    // becomes 0 stays in its segment.
    for (int i = GetSlotCount() - 1; i >= 0; --i)
    {
        YBitSegment* segment = &GetSlots()[i];
        if (segment->IsEmpty() || unit < segment->m_block[0] || unit > segment->GetLastUnit()) continue;
        m_count = -1;
        const int k = unit - segment->m_block[0];
        const uint32_t word = segment->GetWords()[k];
        const uint32_t changed = word & ~(1u << (position & kUnitMask));
        if (changed == word) return;
        segment = MakeWritable(segment);
        if (segment != nullptr) segment->GetWords()[k] = changed;
        return;
    }
}

int YBitSet::GetHighestSetBit() const
{
    // Slots ascend by unit, so the first non-zero word from the back holds the answer. Word 0x40
    // in unit 2 gives 64 + (31 - 25) = 70; -1 means that no bit is set.
    for (int i = GetSlotCount() - 1; i >= 0; --i)
    {
        const YBitSegment& segment = GetSlots()[i];
        if (segment.IsEmpty()) continue;
        for (int k = segment.m_block[1] - 1; k >= 0; --k)
        {
            const uint32_t word = segment.GetWords()[k];
            if (word != 0) return ((segment.m_block[0] + k) << kUnitPowerOf2) + (31 - std::countl_zero(word));
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Walks and printing

bool YBitSetForEachImpl::SegmentFEB(const YBitSet::YBitSegment& segment, YBitSetCallback callback, void* user,
                                    int64_t& position, const int* stop, const bool* value)
{
    int firstWord;
    int lastWord;
    int first;
    uint32_t mask;
    const int start = static_cast<int>(position); // the caller keeps it within the segment
    segment.ForEachBitInit(&start, stop, firstWord, lastWord, first, mask);
    int64_t p = first;
    // The start's mask applies to the first word only; later words begin at bit 0. Shifting the
    // mask out of its 32 bits makes it 0, which ends a word.
    for (int k = firstWord; k <= lastWord; ++k, mask = 1)
    {
        const uint32_t word = segment.GetWords()[k];
        for (; mask != 0; mask <<= 1, ++p)
        {
            const bool bit = (word & mask) != 0;
            if ((value == nullptr || *value == bit) && !callback(static_cast<int>(p), bit, user))
            {
                // A callback that returns false leaves its own position here, and the false
                // travels up to the caller of the walk.
                position = p;
                return false;
            }
        }
    }
    position = p;
    return true;
}

bool YBitSetForEachImpl::FEB(const YBitSet& set, YBitSetCallback callback, void* user, const int* start,
                             const int* stop, const bool* value)
{
    // Positions run in 64 bits: one past the last position of the highest unit exceeds an int.
    int64_t position = start != nullptr ? std::max(0, *start) : 0;
    for (int i = 0; i < set.GetSlotCount(); ++i)
    {
        const YBitSet::YBitSegment& segment = set.GetSlots()[i];
        if (segment.IsEmpty()) continue;
        const int64_t firstPosition = int64_t(segment.m_block[0]) << YBitSet::kUnitPowerOf2;
        const int64_t lastPosition = ((int64_t(segment.GetLastUnit())) << YBitSet::kUnitPowerOf2) + kUnitMask;
        if (lastPosition < position) continue;
        // When only set bits are asked for, a gap has none to report. The position then stays in
        // front of the segment, and ForEachBitInit starts at the segment's first bit.
        if (value == nullptr || !*value)
        {
            // Positions in front of a segment read as unset.
            for (; position < firstPosition; ++position)
            {
                if (stop != nullptr && position >= *stop) return true;
                if (!callback(static_cast<int>(position), false, user)) return false;
            }
        }
        if (!SegmentFEB(segment, callback, user, position, stop, value)) return false;
        position = lastPosition + 1;
        if (stop != nullptr && position >= *stop) return true;
    }
    // Positions behind the last segment are not reported as unset, so a set without segments makes
    // no callback at all.
    return true;
}

bool YBitSet::ForEachBit_FindNextSetBit(int& position, void*, const int* start, const int* stop,
                                        const bool* value) const
{
    // FEB answers true when no callback stopped it, so true here means that nothing was found and
    // the position is -1. What counts as found is up to the value filter: StoreFirstPosition takes
    // the first position reported, set or not.
    int found = -1;
    const bool nothing = YBitSetForEachImpl::FEB(*this, StoreFirstPosition, &found, start, stop, value);
    position = nothing ? -1 : found;
    return nothing;
}

bool YBitSet::ForEachBit_FindFirstUnsetBit(int* position, const int* start, const int* stop,
                                           const bool* value) const
{
    // True means that no unset bit was met; the position is then left as the caller had it.
    if (position == nullptr) return true;
    return YBitSetForEachImpl::FEB(*this, YBitSetFindFirstUnsetBit, position, start, stop, value);
}

bool YBitSet::ForEachBit_PrintBit(YString* text, const int* start, const int* stop, const bool* value) const
{
    // Appends one digit for each position reported. Without a filter, gaps in front of a segment
    // print as 0, and the text runs to the end of the last segment unless a stop ends it earlier.
    if (text == nullptr) return true;
    return YBitSetForEachImpl::FEB(*this, AppendBit, text, start, stop, value);
}

void YBitSet::PrintStatistics(YString& text) const
{
    // The memory figure counts 32-bit slots, as the text has always reported it.
    const int slotCount = GetSlotCount();
    // The sum is 8 for the set, 12 for the table plus 4 for each slot, and 12 for each segment
    // plus 4 for each of its units. One slot with a segment of 2 units gives 8 + 16 + 20 = 44.
    // Empty slots count too, here and in SegmentsCount.
    long long memory = 8;
    if (m_table != nullptr)
    {
        memory += (static_cast<long long>(slotCount) + 3) * 4;
        for (int i = 0; i < slotCount; ++i)
            if (!GetSlots()[i].IsEmpty()) memory += static_cast<long long>(GetSlots()[i].m_block[1]) * 4 + 12;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "this:%p, SegmentsCount:%d, BitsCount:%d, MemUsage:%d bytes",
                  static_cast<const void*>(this), slotCount, GetCountOfSetBits(), static_cast<int>(memory));
    text += line;
}

void YBitSet::Print(YString& text) const
{
    PrintStatistics(text);
    text += " {\n";
    ForEachBit_PrintBit(&text);
    text += "\n}";
}

} // namespace ryxsdk_600
