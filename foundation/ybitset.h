// YBitSet: a sparse set of non-negative bit positions. Positions are grouped into 32-bit units;
// storage exists only for segments (runs of touched units) listed in a segment table. Tables and
// segments are reference-counted and shared between sets, and every change copies on write.
#pragma once

#include <cstdint>

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

enum yBitwiseOperation : int
{
    yBitwiseAnd = 0,
    yBitwiseAndNot = 1,
    yBitwiseOr = 2,
    yBitwiseXor = 3
};

// A walk's callback: false stops the walk.
typedef bool (*YBitSetCallback)(int position, bool value, void* user);

// Callback of ForEachBit_FindFirstUnsetBit: stores an unset position in the int at user and stops.
bool YBitSetFindFirstUnsetBit(int position, bool value, void* user);

class YBitSet
{
public:
    static constexpr int kUnitPowerOf2 = 5;

    // A run of units.
    struct YXRange
    {
        int32_t m_firstUnit;
        int32_t m_unitCount;
    };

    struct YXFESPParam;

    // One slot of a segment table: a pointer to a segment block {first unit, unit count,
    // reference count, unit words...}, null for an empty slot.
    class YBitSegment
    {
    public:
        typedef bool (YBitSegment::*RangeOperation)(const YXRange& range, YXFESPParam& param);
        typedef bool (YBitSegment::*OtherRangeOperation)(const YXRange& range, YXFESPParam& param) const;
        typedef bool (YBitSegment::*PairOperation)(const YBitSegment& other, const YXRange& range,
                                                   YXFESPParam& param);

        bool IsEmpty() const { return m_block == nullptr; }
        YXRange GetRange() const { return YXRange{m_block[0], m_block[1]}; }
        int GetLastUnit() const { return m_block[0] + m_block[1] - 1; }
        int GetRefCount() const { return m_block[2]; }
        uint32_t* GetWords() const { return reinterpret_cast<uint32_t*>(m_block + 3); }

        // A new block for the range keeping the shared units; false (unchanged) when none can be had.
        bool Resize(const YXRange& range, bool fill);
        // False when a shared block needed copying and no block could be had.
        bool CopyOnWrite();
        void DestroyInternal();
        void DropReference();
        void ForEachBitInit(const int* start, const int* stop, int& firstWord, int& lastWord, int& position,
                            uint32_t& mask) const;

        bool IntersectionOr(const YBitSegment& other, const YXRange& range, YXFESPParam& param);
        bool IntersectionAnd(const YBitSegment& other, const YXRange& range, YXFESPParam& param);
        bool IntersectionAndNot(const YBitSegment& other, const YXRange& range, YXFESPParam& param);
        bool IntersectionXor(const YBitSegment& other, const YXRange& range, YXFESPParam& param);
        bool FillRange(const YXRange& range, YXFESPParam& param);
        bool AndRange(const YXRange& range, YXFESPParam& param);

        int32_t* m_block = nullptr;

    private:
        template <typename Op> void ChangeWords(int firstUnit, int lastUnit, YXFESPParam& param, Op op);
    };

    // The arguments of a segment-pair walk.
    struct YXFESPParam
    {
        YBitSegment::RangeOperation m_onlyThis = nullptr;
        YBitSegment::OtherRangeOperation m_onlyOther = nullptr;
        YBitSegment::PairOperation m_both = nullptr;
        YBitSet* m_bitSet = nullptr;
        uint32_t m_fill = 0;
    };

    YBitSet() = default;
    // A copy shares the table until either set changes.
    YBitSet(const YBitSet& other);
    YBitSet& operator=(const YBitSet& other);
    ~YBitSet();

    void Clear();
    int GetCountOfSetBits() const;
    void And(const YBitSet& other);
    void AndNot(const YBitSet& other);
    void Or(const YBitSet& other);
    void Xor(const YBitSet& other);
    void ApplyOp(yBitwiseOperation op, const YBitSet& other);

    // Single positions; negative positions are outside every set and change nothing.
    void SetBit(int position);
    void ClearBit(int position);
    int GetHighestSetBit() const; // -1 without set bits

    // A sought value absent visits every position, true only set ones, false only unset ones.
    // True when nothing was found (position -1), false when found.
    bool ForEachBit_FindNextSetBit(int& position, void* ignored, const int* start = nullptr,
                                   const int* stop = nullptr, const bool* value = nullptr) const;
    // True when nothing was found (the int is then untouched).
    bool ForEachBit_FindFirstUnsetBit(int* position, const int* start = nullptr, const int* stop = nullptr,
                                      const bool* value = nullptr) const;
    bool ForEachBit_PrintBit(YString* text, const int* start = nullptr, const int* stop = nullptr,
                             const bool* value = nullptr) const;
    void PrintStatistics(YString& text) const;
    void Print(YString& text) const;

    // Inner steps. Returned segments are slots of the current table: valid until the next change.
    YBitSegment* GuarantySegment(const YXRange& range);
    bool GuarantySegmentGrow(const YXRange& range, YBitSegment* segment, YBitSegment*& found);
    YBitSegment* CreateSegment(const YXRange& range, bool fill);
    void RemoveSegment(YBitSegment* segment);
    bool ForEachSegmentPair(const YBitSet& other, YXFESPParam& param);
    bool CopyOnWrite();
    void DestroyInternal();

private:
    friend class YBitSetForEachImpl;

    int GetSlotCount() const { return m_table != nullptr ? m_table[1] : 0; }
    YBitSegment* GetSlots() const { return reinterpret_cast<YBitSegment*>(m_table + 4); }
    int SlotIndexOf(const YBitSegment* segment) const;
    int NextUsedSlot(int from) const;
    bool GrowAt(const YXRange& range, int segmentIndex, int& foundIndex);
    bool RemoveSegmentAt(int index);
    // The segment at that slot made safe to write: table, then segment copied when shared.
    YBitSegment* MakeWritable(YBitSegment* segment);
    void DropTableReference();

    // Table block: {0, slot count, reference count, padding, slots...}.
    int32_t* m_table = nullptr;
    mutable int32_t m_count = -1;
};

// The general walk over positions, with a callback per visited position.
class YBitSetForEachImpl
{
public:
    static bool FEB(const YBitSet& set, YBitSetCallback callback, void* user, const int* start = nullptr,
                    const int* stop = nullptr, const bool* value = nullptr);
    static bool SegmentFEB(const YBitSet::YBitSegment& segment, YBitSetCallback callback, void* user,
                           int64_t& position, const int* stop, const bool* value);
};

} // namespace ryxsdk_600
