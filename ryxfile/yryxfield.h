// YRyxField and YRyxFieldInstance: all occurrences of one record name in a parsed record list, and
// one occurrence with its typed values (binary) or value texts (ASCII) and its block position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ryxsdk_600
{

namespace detail
{
// The C library's white space in the C locale.
inline bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A 32-bit number stored in the file's byte order, whatever the host's.
inline uint32_t LoadU32(const unsigned char* b, bool bigEndian)
{
    return bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3])
                     : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[0]);
}

// A block for values read from a file, freed with free. A large one is asked for in huge pages,
// which the system fills in a few steps instead of one step per 4 KB page as values are read in.
void* AllocateLarge(size_t size);

// Storage that a parsed list hands out in small pieces and frees all at once: the fields, their
// instances, names and value indexes of a list cost no allocation of their own.
class YArena
{
public:
    YArena() = default;
    ~YArena() { Release(); }
    YArena(const YArena&) = delete;
    YArena& operator=(const YArena&) = delete;

    // Null when the heap refuses; pieces stay valid until Reset or Release. Inline: every field,
    // instance and value index of a parsed list comes from here, mostly from the current chunk.
    void* Allocate(size_t bytes, size_t alignment = alignof(std::max_align_t))
    {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(m_next) + alignment - 1) & ~uintptr_t(alignment - 1);
        if (m_next != nullptr && at <= reinterpret_cast<uintptr_t>(m_end) &&
            bytes <= size_t(reinterpret_cast<uintptr_t>(m_end) - at))
        {
            m_next = reinterpret_cast<char*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
        return AllocateChunk(bytes, alignment);
    }
    // Forgets every piece but keeps the largest chunk for the pieces that follow, so that a list
    // parsed again and again does not go back to the heap each time.
    void Reset();
    void Release();

private:
    struct Chunk
    {
        Chunk* next;
        size_t size; // bytes after the header
    };
    static size_t HeaderSize();
    // Allocate when the current chunk has no room: a new chunk.
    void* AllocateChunk(size_t bytes, size_t alignment);
    // First chunk size, header included; each later chunk doubles, up to the largest.
    static constexpr size_t kFirstChunk = 1024;
    static constexpr size_t kLargestChunk = size_t(4) << 20;

    Chunk* m_chunks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_nextChunk = kFirstChunk;
};

// Makes room for needed items of itemSize bytes in storage that holds used items: exactly needed
// when exact is set, otherwise at least double the old capacity. From the arena when one is given
// (the old storage is left there), else with realloc. False, changing nothing, when refused.
bool GrowStorage(void*& items, int& capacity, int used, int needed, size_t itemSize, size_t alignment,
                 bool exact, YArena* arena);

// A growable array of plain items that doubles its storage (file-sized lists stay linear) and
// reports a refused allocation instead of throwing. Given an arena (while empty), it takes its
// storage from there and never frees it.
template <class T> class YGrowArray
{
public:
    YGrowArray() = default;
    ~YGrowArray()
    {
        if (m_arena == nullptr) std::free(m_items);
    }
    YGrowArray(const YGrowArray&) = delete;
    YGrowArray& operator=(const YGrowArray&) = delete;

    void SetArena(YArena* arena)
    {
        if (m_items == nullptr) m_arena = arena;
    }
    int Count() const { return m_count; }
    T* Data() const { return m_items; }
    T& operator[](int index) const { return m_items[index]; }
    // Room for count items; exact sizes the storage to count, otherwise it at least doubles.
    bool Reserve(int count, bool exact = false)
    {
        if (count <= m_capacity) return true;
        void* items = m_items;
        if (!GrowStorage(items, m_capacity, m_count, count, sizeof(T), alignof(T), exact, m_arena)) return false;
        m_items = static_cast<T*>(items);
        return true;
    }
    bool Append(const T* items, int count)
    {
        if (count < 0 || count > 0x7FFFFFFF - m_count || !Reserve(m_count + count)) return false;
        if (count > 0) std::memcpy(m_items + m_count, items, size_t(count) * sizeof(T));
        m_count += count;
        return true;
    }
    bool Append(const T& item) { return Append(&item, 1); }
    void SetCount(int count) { m_count = count; }
    void Release()
    {
        if (m_arena == nullptr) std::free(m_items);
        m_items = nullptr;
        m_count = m_capacity = 0;
    }

private:
    T* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    YArena* m_arena = nullptr;
};
} // namespace detail

class YRyxFieldInstance
{
public:
    // The value index and value texts come from the arena when one is given (a parsed list's).
    explicit YRyxFieldInstance(detail::YArena* arena = nullptr) : m_arena(arena) {}
    // Inline: a parsed list ends every instance it made, and one of an arena owns nothing there.
    ~YRyxFieldInstance()
    {
        if (m_ownsBuffer) std::free(m_buffer);
        if (m_arena == nullptr)
        {
            std::free(m_offsets);
            std::free(m_scratch);
        }
    }
    YRyxFieldInstance(const YRyxFieldInstance&) = delete;
    YRyxFieldInstance& operator=(const YRyxFieldInstance&) = delete;

    // File offset of the instance's block, 0 when it has none.
    void SetExtensionPosition(int position) { m_extensionPosition = position; }
    int GetExtensionPosition() const { return m_extensionPosition; }
    // Binary: the end offset of the record, which bounds its block; 0 when not known (ASCII).
    void SetExtensionEnd(int end) { m_extensionEnd = end; }
    int GetExtensionEnd() const { return m_extensionEnd; }

    // Index of the next value a reader takes.
    int GetValueCursor() const { return m_valueCursor; }
    void SetValueCursor(int index) { m_valueCursor = index; }

    int GetValueCount() const { return m_valueCount; }
    bool IsBinary() const { return m_binary; }
    // Appends a copy of an ASCII value; nothing for a binary instance or a null text.
    void AddValue(const char* text);
    // Sizes the ASCII value storage for count more values holding textBytes bytes with their
    // terminators, so that the AddValue calls that follow do not reallocate.
    void ReserveValues(int count, int textBytes);
    // Indexes count binary values in valueBytes bytes. False (keeping only the values indexed
    // before the fault) when a value runs past the value bytes, a type code is unknown, the count
    // cannot fit (more than valueBytes / 2) or the index cannot be allocated; false too, with every
    // value kept, when the values end before the value bytes do. An owned buffer is freed with the
    // instance whatever the result.
    bool SetBufferValues(int count, int valueBytes, char* buffer, bool bigEndian, bool ownsBuffer);

    // The type code of value i; 'S' for ASCII values and for i out of range.
    char GetValueType(int i) const
    {
        const char* value = BinaryValue(i);
        return value != nullptr ? value[-1] : 'S';
    }
    // Every access answers 0, "" or null for i out of range and never reads outside the value.
    char GetValueCH(int i, bool bigEndian);
    // Valid until the next text read of this instance or the instance's end.
    const char* GetValueC(int i, bool bigEndian);
    // Numeric values convert as numbers (saturating); 'S' and 'R' give 0.
    int GetValueI(int i, bool bigEndian);
    // 'F' as stored, 'D' narrowed, other types 0; 0 below binary exponent -125.
    float GetValueF(int i, bool bigEndian);
    // 'D' as stored, 'F' widened, other types 0; 0 below binary exponent -1021.
    double GetValueD(int i, bool bigEndian);
    // Numeric values convert as numbers (saturating); 'S' and 'R' give 0.
    int64_t GetValueLL(int i, bool bigEndian);
    // The bytes of an 'S' or 'R' value and their count; null and 0 for other types and for ASCII.
    const char* GetValueR(int i, bool bigEndian, int* length)
    {
        const char* value = BinaryValue(i);
        const uint32_t bytes = value != nullptr && (value[-1] == 'S' || value[-1] == 'R')
                                   ? detail::LoadU32(reinterpret_cast<const unsigned char*>(value), bigEndian)
                                   : 0;
        if (length != nullptr) *length = static_cast<int>(bytes);
        return bytes != 0 ? value + 4 : nullptr;
    }

private:
    friend class YRyxFieldList;

    // SetBufferValues for a parsed list's fresh instance, whose record header was checked (a
    // positive count of at most valueBytes / 2): inline, since every record of a parse comes here.
    // False when refused; outOfMemory tells no room for the index from values that do not match.
    bool SetParsedValues(int count, int valueBytes, char* buffer, bool bigEndian, bool& outOfMemory)
    {
        m_buffer = buffer;
        m_binary = true;
        m_bytes = valueBytes;
        outOfMemory = !TakeOffsets(count);
        return !outOfMemory && IndexValues(count, bigEndian);
    }
    // The index of count values, one exact piece; false when refused.
    bool TakeOffsets(int count)
    {
        const size_t bytes = size_t(count) * sizeof(int32_t);
        void* offsets = m_arena != nullptr ? m_arena->Allocate(bytes, alignof(int32_t)) : std::malloc(bytes);
        if (offsets == nullptr) return false;
        m_offsets = static_cast<int32_t*>(offsets);
        m_offsetCapacity = count;
        return true;
    }
    // Indexes count values of the m_bytes bytes at m_buffer into m_offsets (room for count); false
    // at the first value that does not fit or has an unknown type, with the count at the values
    // before it, and false when the values do not fill the m_bytes bytes. Out of line: a mesh's records hold millions of values, and the walk wants every
    // register.
    bool IndexValues(int count, bool bigEndian);
    // The bytes of binary value i after its type code, or null when i is out of range.
    const char* BinaryValue(int i) const
    {
        if (!m_binary || i < 0 || i >= m_valueCount) return nullptr;
        return m_buffer + m_offsets[i];
    }
    const char* AsciiValue(int i) const
    {
        if (m_binary || i < 0 || i >= m_valueCount) return nullptr;
        return m_buffer + m_offsets[i];
    }
    // A numeric binary value converted as a number (saturating); 0 for texts and raw bytes.
    template <class Int> Int BinaryNumber(int i, bool bigEndian) const;
    // Room for a text of that length and its terminator: the inline buffer for a short one (most
    // names), else a buffer (from the arena when there is one) kept for the texts that follow;
    // null when it cannot be had.
    char* Scratch(size_t length);
    // Drops the values and their index.
    void ReleaseValues();
    bool ReserveOffsets(int count, bool exact);
    bool ReserveTexts(int bytes, bool exact);

    int m_extensionPosition = 0;
    int m_extensionEnd = 0;
    int m_valueCursor = 0;
    int m_valueCount = 0;
    // Binary: the values, m_bytes of them, owned or not. ASCII: the value texts, each
    // NUL-terminated, m_bytes used of m_capacity, owned unless they live in the arena.
    char* m_buffer = nullptr;
    // Offsets of the values in m_buffer: binary, just past each type code; ASCII, each text.
    int32_t* m_offsets = nullptr;
    int m_bytes = 0;
    int m_capacity = 0;
    int m_offsetCapacity = 0;
    bool m_binary = false;
    bool m_ownsBuffer = false;
    // The last text built from a binary value lies in m_shortText or in m_scratch.
    char* m_scratch = nullptr;
    size_t m_scratchCapacity = 0;
    char m_shortText[24] = {};
    detail::YArena* m_arena;
};

class YRyxField
{
public:
    // Instances come from the arena when one is given (a parsed list's).
    explicit YRyxField(detail::YArena* arena = nullptr) : m_first(arena), m_arena(arena) { m_more.SetArena(arena); }
    ~YRyxField()
    {
        if (m_more.Count() > 0) DestroyMore();
    }
    YRyxField(const YRyxField&) = delete;
    YRyxField& operator=(const YRyxField&) = delete;

    int GetInstanceCount() const { return m_count; }
    // Adds an instance and makes it current; its index, or -1 when memory is refused.
    int AddInstance()
    {
        if (m_count != 0) return AddMore();
        m_current = 0;
        m_count = 1;
        return 0;
    }
    // Null for an index out of range.
    YRyxFieldInstance* GetInstance(int index) const
    {
        if (index < 0 || index >= m_count) return nullptr;
        return index == 0 ? &m_first : m_more[index - 1];
    }
    // Read cursor and current instance back to the first instance.
    void ResetPosition();
    void SetCurrent(int index) { m_current = index; }
    YRyxFieldInstance* GetCurrent() const { return GetInstance(m_current); }
    // The read cursor: which instance the next read uses.
    void SetReadCurrent(int index) { m_readCursor = index; }
    void IncReadCurrent() { ++m_readCursor; }
    int GetReadCursor() const { return m_readCursor; }
    YRyxFieldInstance* GetReadCurrent() const { return GetInstance(m_readCursor); }

private:
    friend class YRyxFieldList;

    // AddInstance past the first instance, which lives in the field.
    int AddMore();
    void DestroyMore();

    // Most fields occur once: the first instance lives in the field, later ones behind pointers.
    mutable YRyxFieldInstance m_first;
    detail::YGrowArray<YRyxFieldInstance*> m_more;
    int m_count = 0;
    int m_readCursor = 0;
    int m_current = -1;
    detail::YArena* m_arena;
    // Kept by the list that holds the field: the name as first seen, its length and its
    // case-folded hash (set once the list indexes its fields by hash).
    const char* m_name = "";
    size_t m_nameLength = 0;
    uint32_t m_hash = 0;
};

} // namespace ryxsdk_600
