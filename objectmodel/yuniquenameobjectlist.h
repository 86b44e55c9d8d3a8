// YUniqueNameObjectList: objects registered under names that it keeps unique by adding or raising a
// number at their end. Names live one after another in a single character pool, found through a
// byte-sum hash of 2^bits buckets; objects are opaque pointers the list never dereferences. Two
// names are the same name when they fall in one bucket and differ at most in ASCII letter case.
// Only the buckets that hold a name take memory, so a list costs what it holds, whatever its bits.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ryxsdk_600
{

class YUniqueNameObjectList
{
public:
    // bits 0 gives two buckets; bits above 24 are taken as 24. A growth step of 0 is taken as 1.
    YUniqueNameObjectList(unsigned bits, unsigned growthStep);
    ~YUniqueNameObjectList();
    YUniqueNameObjectList(const YUniqueNameObjectList&) = delete;
    YUniqueNameObjectList& operator=(const YUniqueNameObjectList&) = delete;

    // Empties the list; it stays usable.
    void ClearObject();

    // Registers the object under the cleaned name, or under a derived free one, and returns the
    // stored name (valid until the next addition, removal or clear). Null for an empty name, a
    // null object or when memory is short.
    char* AddObject(const char* name, void* object);
    // Removes the entry registered under the name, whatever object it holds; its
    // slot number, or -1 when the name is not registered.
    int RemoveObject(const char* name, void* object);
    // The object registered under the name as given (no trimming), or null.
    void* GetObjectByName(const char* name) const;
    // The stored name of the most recently filled slot holding the object, or null.
    const char* GetNameByObject(void* object) const;

    // The bucket of a name: the sum of its bytes as signed 8-bit values, masked.
    uint32_t BucketOf(const char* name, size_t length) const;
    // The slot of the newest entry in that bucket (which must be the name's) whose name equals the
    // name without regard to ASCII case, or -1. position receives the entry's place in the bucket.
    int FindStringInPool(uint32_t bucket, const char* name, uint32_t length,
                         uint32_t* position = nullptr) const;
    // Stores an entry without any uniqueness test; the stored name, or null for a null object, an
    // empty name or a bucket out of range, or when memory is short.
    char* AddObjectAndStringInPool(void* object, uint32_t bucket, const char* name, uint32_t length);

    // Inspection.
    uint32_t GetMask() const { return m_mask; }
    uint32_t GetEntryCount() const { return m_entryCount; }
    uint32_t GetPoolUsed() const { return m_poolUsed; }
    const char* GetPool() const { return m_pool; }

private:
    uint64_t GrowthFor(uint32_t capacity) const;
    bool GrowEntries();
    bool IsRegistered(const std::string& text) const;
    std::string& SuffixHint(const std::string& stem);
    static uint64_t IndexHash(uint32_t bucket, const char* name, size_t length);
    bool SameName(uint32_t slot, uint32_t bucket, const char* name, uint32_t length) const;
    void LowerSuffixHints(const char* name, uint32_t length);

    uint32_t m_mask;
    uint32_t m_entryCount = 0;
    void** m_objects = nullptr;
    uint32_t m_entryCapacity = 0;
    uint32_t* m_nameOffsets = nullptr;
    uint32_t* m_nameLengths = nullptr;
    uint32_t* m_slotBuckets = nullptr; // the bucket each slot was stored in
    uint32_t* m_slotPlaces = nullptr;  // its place in that bucket's array
    char* m_pool = nullptr;
    uint32_t m_poolCapacity = 0;
    uint32_t m_poolUsed = 0;
    // Per bucket that got a name, its slots in the order they were added. Not a table of every
    // bucket: one of 2^24, made and zeroed with the list, would cost more than most lists hold.
    // A removal marks its place and the array closes up once the marks outnumber the slots, so
    // that removing from a crowded bucket moves nothing each time.
    struct Bucket
    {
        std::vector<uint32_t> slots;
        uint32_t live = 0;
    };
    std::unordered_map<uint32_t, Bucket> m_buckets;
    uint32_t m_growthStep;
    // Lowest slot that may be free, so that filling the first free slot does not rescan from 0.
    uint32_t m_firstFreeHint = 0;
    // Per stem that needed a suffix, the lowest suffix not known to be taken, so that adding the
    // same name many times does not try every taken suffix again. Grouped by the stem's lower-case
    // form: a removal frees a suffix for every stem equal to it without regard to case.
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> m_suffixHints;
    // A hash of bucket and lower-case name to the slots holding a name of that hash, oldest first:
    // the byte sums of similar names crowd into few buckets, so buckets are not searched one entry
    // at a time. Keyed by the hash alone, so that a lookup builds no key; the slots' names are
    // compared.
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_index;
};

// The cleaning step of AddObject: leading and trailing spaces go, an empty result becomes
// "Default". digitPosition receives the number of characters before the trailing number (the
// length when there is none); an extension ".mpg", ".mp" or ".sd" right before the digits keeps
// the first digit with the name. Returns the cleaned length. The output grows as needed.
int UnSpaceBeginEndStringAndFindDigit(const char* input, std::string& output, unsigned long& digitPosition);

// Writes the number in decimal, terminated, at the position of the buffer (which needs 12 bytes
// from there).
void PutEndDigitString(char* buffer, unsigned long position, int number);

} // namespace ryxsdk_600
