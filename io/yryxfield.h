// YRyxField and YRyxFieldInstance: all occurrences of one record name in a parsed record list, and
// one occurrence with its typed values (binary) or value texts (ASCII) and its block position.
#pragma once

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

// A growable array of plain items that doubles its storage (file-sized lists stay linear) and
// reports a refused allocation instead of throwing.
template <class T> class YGrowArray
{
public:
    YGrowArray() = default;
    ~YGrowArray() { std::free(m_items); }
    YGrowArray(const YGrowArray&) = delete;
    YGrowArray& operator=(const YGrowArray&) = delete;

    int Count() const { return m_count; }
    T* Data() const { return m_items; }
    T& operator[](int index) const { return m_items[index]; }
    // Room for count items; exact sizes the storage to count, otherwise it at least doubles.
    bool Reserve(int count, bool exact = false)
    {
        if (count <= m_capacity) return true;
        int64_t capacity = exact ? 0 : m_capacity < 4 ? 4 : int64_t(m_capacity) * 2;
        if (capacity < count) capacity = count;
        if (capacity > 0x7FFFFFFF) capacity = 0x7FFFFFFF;
        void* grown = std::realloc(m_items, size_t(capacity) * sizeof(T));
        if (grown == nullptr) return false;
        m_items = static_cast<T*>(grown);
        m_capacity = static_cast<int>(capacity);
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
        std::free(m_items);
        m_items = nullptr;
        m_count = m_capacity = 0;
    }

private:
    T* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
} // namespace detail

class YRyxFieldInstance
{
public:
    YRyxFieldInstance() = default;
    ~YRyxFieldInstance();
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
    bool IsBinary() const { return m_buffer != nullptr; }
    // Appends a copy of an ASCII value; nothing for a binary instance or a null text.
    void AddValue(const char* text);
    // Sizes the ASCII value storage for count more values holding textBytes bytes with their
    // terminators, so that the AddValue calls that follow do not reallocate.
    void ReserveValues(int count, int textBytes);
    // Indexes count binary values in valueBytes bytes. False (keeping only the values indexed
    // before the fault) when a value runs past the value bytes, a type code is unknown, the count
    // cannot fit (more than valueBytes / 2) or the index cannot be allocated. An owned buffer is
    // freed with the instance whatever the result.
    bool SetBufferValues(int count, int valueBytes, char* buffer, bool bigEndian, bool ownsBuffer);

    // The type code of value i; 'S' for ASCII values and for i out of range.
    char GetValueType(int i) const;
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
    const char* GetValueR(int i, bool bigEndian, int* length);

private:
    // The bytes of binary value i after its type code, or null when i is out of range.
    const char* BinaryValue(int i) const;
    const char* AsciiValue(int i) const;
    // A numeric binary value converted as a number (saturating); 0 for texts and raw bytes.
    template <class Int> Int BinaryNumber(int i, bool bigEndian) const;
    const char* SetScratch(const char* text, size_t length);

    int m_extensionPosition = 0;
    int m_extensionEnd = 0;
    int m_valueCursor = 0;
    int m_valueCount = 0;
    // Binary: the values and one offset per value, just past its type code.
    char* m_buffer = nullptr;
    int m_valueBytes = 0;
    bool m_ownsBuffer = false;
    // Offsets of the values: into m_buffer (binary) or into m_texts (ASCII, each NUL-terminated).
    detail::YGrowArray<int32_t> m_offsets;
    detail::YGrowArray<char> m_texts;
    // The last text built from a binary value.
    char* m_scratch = nullptr;
};

class YRyxField
{
public:
    YRyxField() = default;
    ~YRyxField();
    YRyxField(const YRyxField&) = delete;
    YRyxField& operator=(const YRyxField&) = delete;

    int GetInstanceCount() const { return m_instances.Count(); }
    // Adds an instance and makes it current; its index, or -1 when memory is refused.
    int AddInstance();
    // Null for an index out of range.
    YRyxFieldInstance* GetInstance(int index) const;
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
    detail::YGrowArray<YRyxFieldInstance*> m_instances;
    int m_readCursor = 0;
    int m_current = -1;
};

} // namespace ryxsdk_600
