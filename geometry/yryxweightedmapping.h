// YRyxWeightedMapping: a weighted many-to-many relation between two numbered sets of elements
// (source and destination), kept on both sides so that either side can be read and normalised.
#pragma once

#include "foundation/yarrayul.h"

#include <utility>
#include <vector>

namespace ryxsdk_600
{

class YRyxWeightedMapping
{
public:
    enum ESet
    {
        eSource = 0,
        eDestination = 1,
    };

    // One relation as seen from one element: the element at the other end and the weight.
    struct YRelation
    {
        int mIndex;

    private:
        friend class YRyxWeightedMapping;
        // Position of the record made by the same Add in the other element's list.
        int mTwin;

    public:
        double mWeight;
    };

    YRyxWeightedMapping(int sourceCount, int destinationCount);
    ~YRyxWeightedMapping();
    YRyxWeightedMapping(const YRyxWeightedMapping&) = delete;
    YRyxWeightedMapping& operator=(const YRyxWeightedMapping&) = delete;

    // Clear, then one empty relation list per element; a negative count counts as 0, and a count
    // the heap refuses leaves both sets empty.
    void Reset(int sourceCount, int destinationCount);
    void Clear();
    // Relates two elements with one weight, on both sides. An element outside its set (numbers
    // can come from a file) is refused: false and nothing added.
    bool Add(int source, int destination, double weight);

    int GetElementCount(ESet set) const;
    // Elements and positions outside the sets answer 0, null and -1.
    int GetRelationCount(ESet set, int element) const;
    YRelation* GetRelation(ESet set, int element, int i);
    int GetRelationIndex(ESet set, int element, int otherIndex) const;
    double GetRelationSum(ESet set, int element, bool absolute) const;
    // Divides the weights of every element of the set by their sum and writes each new weight to
    // the first relation of the other side that points back.
    void Normalize(ESet set, bool absolute);

private:
    // A growable list of relations. Its first block of 16 comes from the mapping's pool (most
    // lists never grow further, and one heap block per element would make the heap the cost of a
    // large mapping); past 16 the list moves to a heap block that doubles.
    struct RelationList
    {
        YRelation* mItems;
        int mCount;
        int mCapacity;
    };
    static constexpr int kFirstBlock = 16;
    static constexpr int kPoolChunk = 8192; // relations per pool chunk

    RelationList* List(ESet set, int element) const;
    bool Append(RelationList& list, int index, int twin, double weight);
    YRelation* TakeFirstBlock();
    // For every relation of the list, the position of the first relation with the same index.
    static void FirstPositions(const RelationList& list, std::vector<int>& first,
                               std::vector<std::pair<int, int>>& scratch);

    YArrayTemplate<RelationList> mSets[2];
    YArrayTemplate<YRelation*> mPoolChunks;
    int mPoolUsed = kPoolChunk; // relations taken from the last chunk
};

} // namespace ryxsdk_600
