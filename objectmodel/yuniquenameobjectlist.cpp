// Unique-name lists: the name pool, the byte-sum buckets and the numeric-suffix rule.
#include "objectmodel/yuniquenameobjectlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/ysystem.h"

namespace ryxsdk_600
{

namespace
{

constexpr unsigned kMaxBits = 24;
constexpr uint32_t kRemoved = 0xFFFFFFFFu;
// Places marked removed that a bucket's array keeps beyond as many as it holds slots.
constexpr size_t kBucketSlack = 8;

// Grows a malloc'd array to count items; false (array untouched) when the heap refuses.
template <class T> bool Reallocate(T*& array, size_t count)
{
    void* grown = std::realloc(array, count * sizeof(T));
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

bool EndsWith(const std::string& text, size_t end, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return n <= end && text.compare(end - n, n, suffix) == 0;
}

// Adds 1 to a decimal number held as text without leading zeros, so no name overflows an integer.
void IncrementNameDecimal(std::string& digits)
{
    size_t i = digits.size();
    while (i > 0)
    {
        --i;
        if (digits[i] != '9')
        {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Letter case is that of ASCII, whatever locale the host has set.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Order of decimal numbers written without leading zeros.
bool DecimalLess(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

} // namespace

int UnSpaceBeginEndStringAndFindDigit(const char* input, std::string& output, unsigned long& digitPosition)
{
    const char* begin = input ? input : "";
    while (*begin == ' ')
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && end[-1] == ' ')
        --end;
    output.assign(begin, end);
    if (output.empty()) output = "Default";

    size_t position = output.size();
    while (position > 0 && output[position - 1] >= '0' && output[position - 1] <= '9')
        --position;
    // 'take.mp3' keeps its extension whole: the first digit counts as part of the name.
    if (position < output.size() && position > 2 &&
        (EndsWith(output, position, ".mpg") || EndsWith(output, position, ".mp") ||
         EndsWith(output, position, ".sd")))
        ++position;
    digitPosition = position;
    return static_cast<int>(output.size());
}

void PutEndDigitString(char* buffer, unsigned long position, int number)
{
    if (buffer) itoa(number, buffer + position, 10);
}

YUniqueNameObjectList::YUniqueNameObjectList(unsigned bits, unsigned growthStep)
    : m_mask(bits == 0 ? 1u : (1u << (bits > kMaxBits ? kMaxBits : bits)) - 1u),
      m_growthStep(growthStep == 0 ? 1u : growthStep)
{
}

YUniqueNameObjectList::~YUniqueNameObjectList()
{
    ClearObject();
}

void YUniqueNameObjectList::ClearObject()
{
    m_buckets.clear();
    std::free(m_objects);
    std::free(m_nameOffsets);
    std::free(m_nameLengths);
    std::free(m_slotBuckets);
    std::free(m_slotPlaces);
    std::free(m_pool);
    m_objects = nullptr;
    m_nameOffsets = m_nameLengths = m_slotBuckets = m_slotPlaces = nullptr;
    m_pool = nullptr;
    m_entryCount = m_entryCapacity = 0;
    m_poolCapacity = m_poolUsed = 0;
    m_firstFreeHint = 0;
    m_suffixHints.clear();
    m_index.clear();
}

uint32_t YUniqueNameObjectList::BucketOf(const char* name, size_t length) const
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i++)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
    return sum & m_mask;
}

// 64-bit FNV-1a over the bucket's four bytes and the name's lower-case bytes.
uint64_t YUniqueNameObjectList::IndexHash(uint32_t bucket, const char* name, size_t length)
{
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte)
    {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (int shift = 0; shift < 32; shift += 8)
        mix(static_cast<unsigned char>(bucket >> shift));
    for (size_t i = 0; i < length; i++)
        mix(static_cast<unsigned char>(AsciiLower(name[i])));
    return hash;
}

bool YUniqueNameObjectList::SameName(uint32_t slot, uint32_t bucket, const char* name, uint32_t length) const
{
    if (m_slotBuckets[slot] != bucket || m_nameLengths[slot] != length) return false;
    const char* stored = m_pool + m_nameOffsets[slot];
    for (uint32_t i = 0; i < length; i++)
        if (AsciiLower(stored[i]) != AsciiLower(name[i])) return false;
    return true;
}

// The bucket's newest entry with the name, found through the index; the bucket array is read only
// for the position, which only a removal asks for.
int YUniqueNameObjectList::FindStringInPool(uint32_t bucket, const char* name, uint32_t length,
                                            uint32_t* position) const
{
    if (!name || length == 0 || bucket > m_mask) return -1;
    auto it = m_index.find(IndexHash(bucket, name, length));
    if (it == m_index.end()) return -1;
    const std::vector<uint32_t>& named = it->second;
    size_t at = named.size();
    while (at > 0 && !SameName(named[at - 1], bucket, name, length))
        --at;
    if (at == 0) return -1;
    const uint32_t slot = named[at - 1];
    if (position)
    {
        // The place among the bucket's entries still in use.
        const std::vector<uint32_t>& slots = m_buckets.at(bucket).slots;
        *position = static_cast<uint32_t>(std::count_if(slots.begin(), slots.begin() + m_slotPlaces[slot],
                                                        [](uint32_t s) { return s != kRemoved; }));
    }
    return static_cast<int>(slot);
}

// At least the growth step, and half again what is there, so that long lists are not copied over
// and over.
uint64_t YUniqueNameObjectList::GrowthFor(uint32_t capacity) const
{
    return std::max<uint64_t>(m_growthStep, capacity / 2);
}

bool YUniqueNameObjectList::GrowEntries()
{
    uint64_t grown = uint64_t(m_entryCapacity) + GrowthFor(m_entryCapacity);
    if (grown > 0x7FFFFFFFu) return false;
    if (!Reallocate(m_objects, grown) || !Reallocate(m_nameOffsets, grown) ||
        !Reallocate(m_nameLengths, grown) || !Reallocate(m_slotBuckets, grown) ||
        !Reallocate(m_slotPlaces, grown))
        return false;
    for (uint64_t i = m_entryCapacity; i < grown; i++)
    {
        m_objects[i] = nullptr;
        m_nameOffsets[i] = kRemoved;
        m_nameLengths[i] = kRemoved;
        m_slotBuckets[i] = kRemoved;
        m_slotPlaces[i] = kRemoved;
    }
    m_entryCapacity = static_cast<uint32_t>(grown);
    return true;
}

char* YUniqueNameObjectList::AddObjectAndStringInPool(void* object, uint32_t bucket, const char* name,
                                                      uint32_t length)
{
    if (!object || !name || length == 0 || bucket > m_mask) return nullptr;

    uint32_t slot = m_firstFreeHint < m_entryCount ? m_firstFreeHint : m_entryCount;
    while (slot < m_entryCount && m_objects[slot])
        ++slot;
    if (slot >= m_entryCapacity && !GrowEntries()) return nullptr;

    // Make room in the pool and the bucket before the entry is filled, so a refusal leaves no trace.
    if (uint64_t(m_poolCapacity) - m_poolUsed <= uint64_t(length) + 1)
    {
        const uint64_t needed = 16ull * m_growthStep * ((uint64_t(length) + 1) / m_growthStep + 1);
        uint64_t grown = uint64_t(m_poolCapacity) + std::max<uint64_t>(needed, m_poolCapacity / 2);
        if (grown > 0xFFFFFFFFull || !Reallocate(m_pool, grown)) return nullptr;
        m_poolCapacity = static_cast<uint32_t>(grown);
    }
    Bucket* held = nullptr;
    std::vector<uint32_t>* slots = nullptr;
    std::vector<uint32_t>* named = nullptr;
    try
    {
        held = &m_buckets[bucket];
        slots = &held->slots;
        if (slots->size() == slots->capacity())
        {
            const uint64_t grown = uint64_t(slots->capacity()) + GrowthFor(uint32_t(slots->capacity()));
            if (grown > 0x7FFFFFFFu) return nullptr;
            slots->reserve(grown);
        }
        // Room for the slot now, so that filing it once the entry is filled cannot fail.
        named = &m_index[IndexHash(bucket, name, length)];
        if (named->size() == named->capacity()) named->reserve(named->size() + 1 + named->size() / 2);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    if (slot + 1 > m_entryCount) m_entryCount = slot + 1;
    m_firstFreeHint = slot + 1;
    m_objects[slot] = object;
    m_nameLengths[slot] = length;
    m_nameOffsets[slot] = m_poolUsed;
    m_slotBuckets[slot] = bucket;
    m_slotPlaces[slot] = static_cast<uint32_t>(slots->size());
    char* stored = m_pool + m_poolUsed;
    std::memcpy(stored, name, length);
    stored[length] = '\0';
    m_poolUsed += length + 1;
    slots->push_back(slot);
    ++held->live;
    named->push_back(slot);
    return stored;
}

bool YUniqueNameObjectList::IsRegistered(const std::string& text) const
{
    return FindStringInPool(BucketOf(text.data(), text.size()), text.data(),
                            static_cast<uint32_t>(text.size())) >= 0;
}

char* YUniqueNameObjectList::AddObject(const char* name, void* object)
{
    if (!name || name[0] == '\0' || !object) return nullptr;

    // The work area grows with the name, so no name or suffix can overrun it.
    std::string text;
    unsigned long digitPosition = 0;
    UnSpaceBeginEndStringAndFindDigit(name, text, digitPosition);
    if (text.size() >= 0x7FFFFFF0u) return nullptr;

    std::string* hint = nullptr;
    bool fromHint = false;
    std::string number;
    if (IsRegistered(text))
    {
        if (digitPosition < text.size())
        {
            number = text.substr(digitPosition);
            size_t firstNonZero = number.find_first_not_of('0');
            number.erase(0, firstNonZero == std::string::npos ? number.size() - 1 : firstNonZero);
            IncrementNameDecimal(number);
            text.resize(digitPosition);
        }
        else
        {
            text += ' ';
            number = "1";
        }
        const std::string stem = text;
        // Suffixes below the stem's hint are known to be taken: the search starts at the hint.
        hint = &SuffixHint(stem);
        fromHint = !DecimalLess(*hint, number);
        if (fromHint) number = *hint;
        do
        {
            text = stem + number;
            IncrementNameDecimal(number);
        } while (IsRegistered(text));
    }
    uint32_t length = static_cast<uint32_t>(text.size());
    char* stored = AddObjectAndStringInPool(object, BucketOf(text.data(), length), text.data(), length);
    // Every suffix from the hint up to the one just stored is now taken.
    if (stored && fromHint) *hint = number;
    return stored;
}

std::string& YUniqueNameObjectList::SuffixHint(const std::string& stem)
{
    std::vector<std::pair<std::string, std::string>>& group = m_suffixHints[LowerCase(stem)];
    for (auto& [exact, next] : group)
        if (exact == stem) return next;
    group.emplace_back(stem, "1");
    return group.back().second;
}

// A removed name frees its suffix for every stem that could have made it: each split of its
// trailing digits into stem and number, and every stem equal to it without regard to case.
void YUniqueNameObjectList::LowerSuffixHints(const char* name, uint32_t length)
{
    if (m_suffixHints.empty()) return;
    uint32_t digits = length;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    for (uint32_t split = digits; split < length; split++)
    {
        if (name[split] == '0') continue; // made suffixes have no leading zero
        auto it = m_suffixHints.find(LowerCase(std::string(name, split)));
        if (it == m_suffixHints.end()) continue;
        const std::string number(name + split, length - split);
        for (auto& hint : it->second)
            if (DecimalLess(number, hint.second)) hint.second = number;
    }
}

int YUniqueNameObjectList::RemoveObject(const char* name, void*)
{
    if (!name || name[0] == '\0') return -1;
    size_t length = std::strlen(name);
    if (length >= 0xFFFFFFFFu) return -1;
    uint32_t bucket = BucketOf(name, length);
    int found = FindStringInPool(bucket, name, static_cast<uint32_t>(length));
    if (found < 0) return -1;
    uint32_t slot = static_cast<uint32_t>(found);

    uint32_t offset = m_nameOffsets[slot];
    uint32_t storedLength = m_nameLengths[slot];
    LowerSuffixHints(m_pool + offset, storedLength);
    auto indexed = m_index.find(IndexHash(bucket, m_pool + offset, storedLength));
    if (indexed != m_index.end())
    {
        std::vector<uint32_t>& slots = indexed->second;
        auto at = std::find(slots.rbegin(), slots.rend(), slot);
        if (at != slots.rend()) slots.erase(std::next(at).base());
        if (slots.empty()) m_index.erase(indexed);
    }
    std::memset(m_pool + offset, 0, storedLength);
    if (offset + storedLength + 1 == m_poolUsed)
    {
        // Stored names are never empty, so the last non-zero byte before the name ends a live one.
        uint32_t end = offset;
        while (end > 0 && m_pool[end - 1] == '\0')
            --end;
        m_poolUsed = end == 0 ? 0 : end + 1;
    }

    // The bucket keeps its room for the next name that falls in it.
    const auto holder = m_buckets.find(bucket);
    if (holder != m_buckets.end())
    {
        Bucket& held = holder->second;
        std::vector<uint32_t>& slots = held.slots;
        slots[m_slotPlaces[slot]] = kRemoved;
        --held.live;
        while (!slots.empty() && slots.back() == kRemoved)
            slots.pop_back();
        if (slots.size() - held.live > held.live + kBucketSlack)
        {
            size_t to = 0;
            for (size_t from = 0; from < slots.size(); from++)
                if (slots[from] != kRemoved)
                {
                    m_slotPlaces[slots[from]] = static_cast<uint32_t>(to);
                    slots[to++] = slots[from];
                }
            slots.resize(to);
        }
    }

    m_objects[slot] = nullptr;
    m_nameOffsets[slot] = kRemoved;
    m_nameLengths[slot] = kRemoved;
    m_slotBuckets[slot] = kRemoved;
    m_slotPlaces[slot] = kRemoved;
    if (slot < m_firstFreeHint) m_firstFreeHint = slot;
    while (m_entryCount > 0 && !m_objects[m_entryCount - 1])
        --m_entryCount;
    return found;
}

void* YUniqueNameObjectList::GetObjectByName(const char* name) const
{
    if (!name || name[0] == '\0') return nullptr;
    size_t length = std::strlen(name);
    if (length >= 0xFFFFFFFFu) return nullptr;
    int slot = FindStringInPool(BucketOf(name, length), name, static_cast<uint32_t>(length));
    return slot < 0 ? nullptr : m_objects[slot];
}

const char* YUniqueNameObjectList::GetNameByObject(void* object) const
{
    if (!object) return nullptr;
    for (uint32_t slot = m_entryCount; slot-- > 0;)
        if (m_objects[slot] == object) return m_pool + m_nameOffsets[slot];
    return nullptr;
}

} // namespace ryxsdk_600
