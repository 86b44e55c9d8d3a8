// YRyxWeightedMapping: relation lists on both sides, sums and normalisation.
#include "geometry/yryxweightedmapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ryxsdk_600
{

// Keeps weighted relations between source and destination elements, each stored twice: once in the
// source's list and once in the destination's. The two halves know each other's position through
// mTwin, which lets Normalize change one side and update the other without a search. A list starts
// in a small block cut from shared pool chunks and moves to its own heap block when it outgrows
// that. Clear releases both kinds of memory, and Reset and the destructor rely on it.
static_assert(sizeof(YRyxWeightedMapping::YRelation) == 16, "a relation is an index and a weight");

YRyxWeightedMapping::YRyxWeightedMapping(int sourceCount, int destinationCount)
{
    Reset(sourceCount, destinationCount);
}

YRyxWeightedMapping::~YRyxWeightedMapping()
{
    Clear();
}

// Drops all relations and makes empty lists. Negative counts become 0, so Reset(-1, 3) gives no
// sources and three destinations. If either resize falls short, both sets end up empty, which
// GetElementCount shows.
void YRyxWeightedMapping::Reset(int sourceCount, int destinationCount)
{
    Clear();
    const int counts[2] = {sourceCount, destinationCount};
    for (int set = 0; set < 2; ++set)
    {
        const int count = counts[set] > 0 ? counts[set] : 0;
        mSets[set].Resize(count); // new lists are zero-filled: empty, nothing allocated
        if (mSets[set].GetCount() != count)
        {
            Clear();
            return;
        }
    }
}

void YRyxWeightedMapping::Clear()
{
    for (auto& set : mSets)
    {
        // The capacity tells who owns the items: above kFirstBlock the list has its own heap
        // block, otherwise it is empty or points into a chunk, which must not be freed piecemeal.
        for (int e = set.GetCount() - 1; e >= 0; --e)
            if (set[e].mCapacity > kFirstBlock) std::free(set[e].mItems);
        set.Clear();
    }
    for (int i = mPoolChunks.GetCount() - 1; i >= 0; --i)
        std::free(mPoolChunks[i]);
    mPoolChunks.Clear();
    // Marks the pool as used up, so the next TakeFirstBlock allocates a chunk instead of reading
    // the last one of an empty array.
    mPoolUsed = kPoolChunk;
}

YRyxWeightedMapping::YRelation* YRyxWeightedMapping::TakeFirstBlock()
{
    if (mPoolUsed > kPoolChunk - kFirstBlock)
    {
        auto* chunk = static_cast<YRelation*>(std::malloc(size_t(kPoolChunk) * sizeof(YRelation)));
        if (!chunk) return nullptr;
        if (mPoolChunks.Add(chunk) < 0)
        {
            // No array entry holds the chunk, so Clear would not find it.
            std::free(chunk);
            return nullptr;
        }
        mPoolUsed = 0;
    }
    // Blocks are cut from the newest chunk. Chunks are not moved or resized, so a block stays
    // valid until Clear.
    YRelation* block = mPoolChunks.GetLast() + mPoolUsed;
    mPoolUsed += kFirstBlock;
    return block;
}

YRyxWeightedMapping::RelationList* YRyxWeightedMapping::List(ESet set, int element) const
{
    // The range check the accessors and Add share; they take null as an element that isn't there.
    if (set != eSource && set != eDestination) return nullptr;
    const auto& lists = mSets[set];
    return lists.ValidateIndex(element) ? &lists[element] : nullptr;
}

bool YRyxWeightedMapping::Append(RelationList& list, int index, int twin, double weight)
{
    if (list.mCount == list.mCapacity)
    {
        if (list.mCapacity == 0)
        {
            list.mItems = TakeFirstBlock();
            if (!list.mItems) return false;
            list.mCapacity = kFirstBlock;
        }
        else
        {
            // Keeps the doubling below from overflowing int.
            if (list.mCapacity > INT_MAX / 2) return false;
            const int capacity = list.mCapacity * 2;
            const size_t bytes = size_t(capacity) * sizeof(YRelation);
            // A list leaving its pool block copies it; the block stays with the pool.
            void* items = list.mCapacity == kFirstBlock ? std::malloc(bytes) : std::realloc(list.mItems, bytes);
            // The list is still unchanged here, and its old items remain valid even after a failed
            // realloc.
            if (!items) return false;
            if (list.mCapacity == kFirstBlock)
                std::memcpy(items, list.mItems, size_t(list.mCount) * sizeof(YRelation));
            list.mItems = static_cast<YRelation*>(items);
            list.mCapacity = capacity;
        }
    }
    YRelation& r = list.mItems[list.mCount++];
    r.mIndex = index;
    r.mTwin = twin;
    r.mWeight = weight;
    return true;
}

// Each half is given the position the other takes. If the source has 2 relations and the
// destination 3, the new ones land at 2 and 3, with twins 3 and 2. The same pair may be added
// repeatedly; relations are not merged.
bool YRyxWeightedMapping::Add(int source, int destination, double weight)
{
    RelationList* from = List(eSource, source);
    RelationList* to = List(eDestination, destination);
    if (!from || !to) return false;
    if (!Append(*from, destination, to->mCount, weight)) return false;
    if (!Append(*to, source, from->mCount - 1, weight))
    {
        --from->mCount; // both sides or neither
        return false;
    }
    return true;
}

int YRyxWeightedMapping::GetElementCount(ESet set) const
{
    return set == eSource || set == eDestination ? mSets[set].GetCount() : 0;
}

int YRyxWeightedMapping::GetRelationCount(ESet set, int element) const
{
    const RelationList* list = List(set, element);
    return list ? list->mCount : 0;
}

// The pointer leads into the list itself, so an Add that grows this list can invalidate it.
YRyxWeightedMapping::YRelation* YRyxWeightedMapping::GetRelation(ESet set, int element, int i)
{
    RelationList* list = List(set, element);
    return list && i >= 0 && i < list->mCount ? &list->mItems[i] : nullptr;
}

int YRyxWeightedMapping::GetRelationIndex(ESet set, int element, int otherIndex) const
{
    const RelationList* list = List(set, element);
    if (!list) return -1;
    for (int i = 0; i < list->mCount; ++i)
        if (list->mItems[i].mIndex == otherIndex) return i;
    return -1;
}

double YRyxWeightedMapping::GetRelationSum(ESet set, int element, bool absolute) const
{
    const RelationList* list = List(set, element);
    double sum = 0.0;
    if (!list) return sum;
    for (int i = 0; i < list->mCount; ++i)
        sum += absolute ? std::fabs(list->mItems[i].mWeight) : list->mItems[i].mWeight;
    return sum;
}

// Gives for each relation the position of the first one in the list with the same index. Indices
// 7, 3, 7 sort as (3,1), (7,0), (7,2), so the result is 0, 1, 0.
void YRyxWeightedMapping::FirstPositions(const RelationList& list, std::vector<int>& first,
                                         std::vector<std::pair<int, int>>& scratch)
{
    const int m = list.mCount;
    first.resize(size_t(m));
    bool increasing = true;
    for (int i = 0; i < m; ++i)
    {
        first[size_t(i)] = i;
        if (i > 0 && list.mItems[i].mIndex <= list.mItems[i - 1].mIndex) increasing = false;
    }
    if (increasing) return; // no index twice
    scratch.resize(size_t(m));
    for (int i = 0; i < m; ++i)
        scratch[size_t(i)] = {list.mItems[i].mIndex, i};
    // Pairs with equal indices sort by position, so each entry can take over the answer already
    // settled for its predecessor.
    std::sort(scratch.begin(), scratch.end());
    for (size_t k = 1; k < scratch.size(); ++k)
        if (scratch[k].first == scratch[k - 1].first)
            first[size_t(scratch[k].second)] = first[size_t(scratch[k - 1].second)];
}

// Relations between the same two elements are made in pairs, in the same order on both sides, so
// the first relation of element e pointing to o has, as its twin, the first relation of o pointing
// back to e: the counterpart is found without searching o's list. A twin whose index no longer
// points back (an index rewritten in place) falls back to the search.
void YRyxWeightedMapping::Normalize(ESet set, bool absolute)
{
    if (set != eSource && set != eDestination) return;
    const ESet other = set == eSource ? eDestination : eSource;
    std::vector<int> first;
    std::vector<std::pair<int, int>> scratch;
    for (int e = 0; e < mSets[set].GetCount(); ++e)
    {
        RelationList& list = mSets[set][e];
        // Taken before this list is changed. The mirrored writes below go to the other set, so
        // they don't disturb the sums still to come.
        const double sum = GetRelationSum(set, e, absolute);
        FirstPositions(list, first, scratch);
        for (int i = 0; i < list.mCount; ++i)
        {
            YRelation& r = list.mItems[i];
            // Weights 1 and 3 become 0.25 and 0.75. With 1 and -1 the signed sum is 0 and both
            // become 0, which avoids the division; with absolute set the sum is 2 and both become
            // 0.5.
            double weight = sum == 0.0 ? 0.0 : r.mWeight / sum;
            if (absolute) weight = std::fabs(weight);
            r.mWeight = weight;
            RelationList* back = List(other, r.mIndex);
            if (!back) continue;
            int c = list.mItems[first[size_t(i)]].mTwin;
            if (c < 0 || c >= back->mCount || back->mItems[c].mIndex != e)
                c = GetRelationIndex(other, r.mIndex, e);
            // The mirrored weight changes the sums on the other side, so normalising one set
            // generally undoes an earlier normalisation of the other.
            if (c >= 0) back->mItems[c].mWeight = weight;
        }
    }
}

} // namespace ryxsdk_600
