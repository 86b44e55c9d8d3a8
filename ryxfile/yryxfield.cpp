// YRyxField and YRyxFieldInstance: value indexing, typed access in either byte order, and the
// locale-independent conversions of ASCII value texts.
#include "ryxfile/yryxfield.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace ryxsdk_600
{

namespace
{
uint32_t LoadU32(const char* p, bool bigEndian)
{
    return detail::LoadU32(reinterpret_cast<const unsigned char*>(p), bigEndian);
}

// Inline, with the two below: every number a read takes comes through here.
[[gnu::always_inline]] inline uint64_t LoadU64(const char* p, bool bigEndian)
{
    const uint64_t first = LoadU32(p, bigEndian);
    const uint64_t second = LoadU32(p + 4, bigEndian);
    return bigEndian ? first << 32 | second : second << 32 | first;
}

[[gnu::always_inline]] inline float LoadFloat(const char* p, bool bigEndian)
{
    const uint32_t bits = LoadU32(p, bigEndian);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

[[gnu::always_inline]] inline double LoadDouble(const char* p, bool bigEndian)
{
    const uint64_t bits = LoadU64(p, bigEndian);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bytes of a value's data after its type code that come before any length-counted bytes;
// -1 for an unknown code.
constexpr int FixedSize(char type)
{
    switch (type)
    {
    case 'C':
        return 1;
    case 'I':
    case 'F':
        return 4;
    case 'D':
    case 'L':
        return 8;
    case 'S':
    case 'R':
        return 4;
    default:
        return -1;
    }
}

template <class Int> Int SaturateReal(double value)
{
    constexpr double top = -double(std::numeric_limits<Int>::min()); // 2^31 or 2^63, exact
    if (std::isnan(value)) return 0;
    if (value >= top) return std::numeric_limits<Int>::max();
    if (value < -top) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// Narrows with IEEE rounding: values that round past the largest float become infinities.
float NarrowToFloat(double value)
{
    constexpr double overflow = 0x1.ffffffp127; // halfway between the largest float and 2^128
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Below binary exponent -125 (what logb would give), by magnitude: no library call per value.
// Zero keeps its sign; NaN and the infinities pass.
float DropTinyFloat(float value)
{
    return value != 0.0f && std::fabs(value) < 0x1p-125f ? 0.0f : value;
}

// Below binary exponent -1021, as for floats.
double DropTinyDouble(double value)
{
    return value != 0.0 && std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

const char* SkipSpaceAndSign(const char* p, bool* negative)
{
    while (detail::IsCSpace(*p))
        ++p;
    *negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    return p;
}

// A decimal integer under the rules of strtoll ("%lld", atoi): leading white space, an optional
// sign, digits; saturates on overflow; 0 when no digit follows.
int64_t TextToInt64(const char* text)
{
    bool negative;
    const char* p = SkipSpaceAndSign(text, &negative);
    if (*p < '0' || *p > '9') return 0;
    const char* end = p;
    while (*end >= '0' && *end <= '9')
        ++end;
    uint64_t magnitude = 0;
    const auto result = std::from_chars(p, end, magnitude);
    constexpr uint64_t maxMagnitude = uint64_t(std::numeric_limits<int64_t>::max());
    if (result.ec == std::errc::result_out_of_range || magnitude > maxMagnitude + (negative ? 1 : 0))
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (negative)
        return magnitude == maxMagnitude + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    return int64_t(magnitude);
}

int TextToInt(const char* text)
{
    const int64_t value = TextToInt64(text);
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool IsDigitOf(char c, bool hex)
{
    if (c >= '0' && c <= '9') return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether a number text that does not fit a double lies above its range (true) or below it, from
// the position of its first significant digit and its exponent.
bool AboveRange(const char* p, bool hex)
{
    int64_t magnitude = 0;
    bool seenSignificant = false;
    bool afterPoint = false;
    for (;; ++p)
    {
        if (*p == '.' && !afterPoint)
        {
            afterPoint = true;
            continue;
        }
        if (!IsDigitOf(*p, hex)) break;
        if (*p != '0') seenSignificant = true;
        if (!afterPoint && seenSignificant) magnitude += hex ? 4 : 1;
        if (afterPoint && !seenSignificant) magnitude -= hex ? 4 : 1;
    }
    if (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))
    {
        const int64_t exponent = TextToInt64(p + 1);
        magnitude = exponent > 0 && magnitude > std::numeric_limits<int64_t>::max() - exponent
                        ? std::numeric_limits<int64_t>::max()
                    : exponent < 0 && magnitude < std::numeric_limits<int64_t>::min() - exponent
                        ? std::numeric_limits<int64_t>::min()
                        : magnitude + exponent;
    }
    return magnitude > 0;
}

// A real number under the rules of strtod (atof) in the C locale: leading white space, an optional
// sign, a decimal or "0x" hexadecimal number, "inf" or "nan"; overflow gives an infinity and
// underflow 0; 0 when nothing converts.
double TextToDouble(const char* text)
{
    bool negative;
    const char* p = SkipSpaceAndSign(text, &negative);
    if (*p == '-' || *p == '+') return 0.0;
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (IsDigitOf(p[2], true) || p[2] == '.');
    const char* start = hex ? p + 2 : p;
    const char* end = start + std::strlen(start);
    double value = 0.0;
    const auto result =
        std::from_chars(start, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = AboveRange(start, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}
} // namespace

namespace detail
{
void* AllocateLarge(size_t size)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (size < kHugePage) return std::malloc(size);
    const size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    if (rounded < size) return nullptr;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

size_t YArena::HeaderSize()
{
    return (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

void* YArena::AllocateChunk(size_t bytes, size_t alignment)
{
    // A piece larger than a quarter of the next chunk gets a chunk of its own, so that the current
    // chunk's free tail is not lost.
    const size_t header = HeaderSize();
    const bool alone = bytes > m_nextChunk / 4;
    const size_t room = alone ? bytes + alignment : m_nextChunk - header;
    if (room < bytes || room > SIZE_MAX - header) return nullptr;
    // A piece alone is filled at once (a large value block): huge pages when large. A chunk of the
    // doubling is filled as the parse goes and the last one mostly in part: plain pages, so that
    // no 2 MB page is made (perhaps after compacting memory) for a few pieces.
    void* block = alone ? AllocateLarge(header + room) : std::malloc(header + room);
    Chunk* chunk = static_cast<Chunk*>(block);
    if (chunk == nullptr) return nullptr;
    chunk->size = room;
    char* start = reinterpret_cast<char*>(chunk) + header;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(start) + alignment - 1) & ~uintptr_t(alignment - 1);
    if (alone)
    {
        // Behind the current chunk in the list: the current chunk keeps serving small pieces.
        chunk->next = m_chunks != nullptr ? m_chunks->next : nullptr;
        if (m_chunks != nullptr)
            m_chunks->next = chunk;
        else
            m_chunks = chunk;
        return reinterpret_cast<void*>(aligned);
    }
    chunk->next = m_chunks;
    m_chunks = chunk;
    m_next = reinterpret_cast<char*>(aligned + bytes);
    m_end = start + room;
    if (m_nextChunk < kLargestChunk) m_nextChunk *= 2;
    return reinterpret_cast<void*>(aligned);
}

void YArena::Reset()
{
    // One chunk, not one made for a large piece: it stays as it is.
    if (m_chunks != nullptr && m_chunks->next == nullptr && m_chunks->size + HeaderSize() <= kLargestChunk)
    {
        m_next = reinterpret_cast<char*>(m_chunks) + HeaderSize();
        m_end = m_next + m_chunks->size;
        m_nextChunk = std::min((m_chunks->size + HeaderSize()) * 2, kLargestChunk);
        return;
    }
    Chunk* keep = nullptr;
    while (m_chunks != nullptr)
    {
        Chunk* next = m_chunks->next;
        if (keep == nullptr || m_chunks->size > keep->size)
        {
            std::free(keep);
            keep = m_chunks;
        }
        else
        {
            std::free(m_chunks);
        }
        m_chunks = next;
    }
    // A chunk made for one large piece is not worth keeping.
    if (keep != nullptr && keep->size + HeaderSize() > kLargestChunk)
    {
        std::free(keep);
        keep = nullptr;
    }
    m_chunks = keep;
    m_next = keep != nullptr ? reinterpret_cast<char*>(keep) + HeaderSize() : nullptr;
    m_end = keep != nullptr ? m_next + keep->size : nullptr;
    m_nextChunk = keep == nullptr ? kFirstChunk : std::min((keep->size + HeaderSize()) * 2, kLargestChunk);
    if (keep != nullptr) keep->next = nullptr;
}

void YArena::Release()
{
    while (m_chunks != nullptr)
    {
        Chunk* next = m_chunks->next;
        std::free(m_chunks);
        m_chunks = next;
    }
    m_next = m_end = nullptr;
    m_nextChunk = kFirstChunk;
}

bool GrowStorage(void*& items, int& capacity, int used, int needed, size_t itemSize, size_t alignment,
                 bool exact, YArena* arena)
{
    if (needed <= capacity) return true;
    int64_t grown = exact ? 0 : capacity < 4 ? 4 : int64_t(capacity) * 2;
    if (grown < needed) grown = needed;
    if (grown > 0x7FFFFFFF) grown = 0x7FFFFFFF;
    void* storage;
    if (arena != nullptr)
    {
        storage = arena->Allocate(size_t(grown) * itemSize, alignment);
        if (storage != nullptr && used > 0) std::memcpy(storage, items, size_t(used) * itemSize);
    }
    else
    {
        storage = std::realloc(items, size_t(grown) * itemSize);
    }
    if (storage == nullptr) return false;
    items = storage;
    capacity = static_cast<int>(grown);
    return true;
}
} // namespace detail

void YRyxFieldInstance::ReleaseValues()
{
    if (m_ownsBuffer) std::free(m_buffer);
    if (m_arena == nullptr) std::free(m_offsets);
    m_buffer = nullptr;
    m_offsets = nullptr;
    m_ownsBuffer = false;
    m_binary = false;
    m_bytes = m_capacity = m_offsetCapacity = m_valueCount = 0;
}

bool YRyxFieldInstance::ReserveOffsets(int count, bool exact)
{
    void* items = m_offsets;
    if (!detail::GrowStorage(items, m_offsetCapacity, m_valueCount, count, sizeof(int32_t), alignof(int32_t),
                             exact, m_arena))
        return false;
    m_offsets = static_cast<int32_t*>(items);
    return true;
}

bool YRyxFieldInstance::ReserveTexts(int bytes, bool exact)
{
    void* items = m_buffer;
    if (!detail::GrowStorage(items, m_capacity, m_bytes, bytes, 1, 1, exact, m_arena)) return false;
    m_buffer = static_cast<char*>(items);
    m_ownsBuffer = m_arena == nullptr;
    return true;
}

void YRyxFieldInstance::AddValue(const char* text)
{
    if (m_binary || text == nullptr) return;
    const int length = static_cast<int>(std::strlen(text));
    const int32_t offset = m_bytes;
    if (length >= 0x7FFFFFFF - offset || m_valueCount == 0x7FFFFFFF || !ReserveOffsets(m_valueCount + 1, false) ||
        !ReserveTexts(offset + length + 1, false))
        return;
    std::memcpy(m_buffer + offset, text, size_t(length) + 1);
    m_bytes = offset + length + 1;
    m_offsets[m_valueCount++] = offset;
}

void YRyxFieldInstance::ReserveValues(int count, int textBytes)
{
    if (m_binary || count <= 0 || textBytes <= 0 || count > 0x7FFFFFFF - m_valueCount ||
        textBytes > 0x7FFFFFFF - m_bytes)
        return;
    ReserveOffsets(m_valueCount + count, true);
    ReserveTexts(m_bytes + textBytes, true);
}

bool YRyxFieldInstance::SetBufferValues(int count, int valueBytes, char* buffer, bool bigEndian,
                                        bool ownsBuffer)
{
    // An instance given values again lets the old ones go first.
    if (m_buffer != nullptr || m_offsets != nullptr) ReleaseValues();
    m_buffer = buffer;
    m_ownsBuffer = ownsBuffer && buffer != nullptr;
    m_binary = buffer != nullptr;
    m_bytes = valueBytes;
    if (buffer == nullptr || count < 0 || valueBytes < 0 || count > valueBytes / 2) return false;
    // Released above: the offsets are one exact piece, taken directly.
    if (count > 0 && !TakeOffsets(count)) return false;
    return IndexValues(count, bigEndian);
}

bool YRyxFieldInstance::IndexValues(int count, bool bigEndian)
{
    // Every record's values pass here: the walk keeps its state in locals (a store through the
    // offsets may alias the members) and finds a type's size in a table. Unknown types (-1) and
    // the counted 'R' and 'S' (-2) fail the unsigned comparison with any room left, so that a
    // fixed-size value that fits takes one test; a value that fails leaves the count at the values
    // before it.
    constexpr int8_t kCounted = -2;
    static constexpr auto kSizes = []
    {
        std::array<int8_t, 256> sizes{};
        for (int type = 0; type < 256; ++type)
            sizes[std::size_t(type)] = type == 'R' || type == 'S' ? kCounted : int8_t(FixedSize(char(type)));
        return sizes;
    }();
    int32_t* const offsets = m_offsets;
    const char* const buffer = m_buffer;
    const int valueBytes = m_bytes;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(buffer);
    int at = 0;
    for (int k = 0; k < count; ++k)
    {
        if (at >= valueBytes)
        {
            m_valueCount = k;
            return false;
        }
        const int data = at + 1;
        const int fixed = kSizes[bytes[at]];
        if (uint32_t(fixed) > uint32_t(valueBytes - data))
        {
            // Its byte count follows the code.
            constexpr int kCountBytes = FixedSize('S');
            const uint32_t length =
                fixed == kCounted && valueBytes - data >= kCountBytes ? LoadU32(buffer + data, bigEndian) : 0;
            if (fixed != kCounted || valueBytes - data < kCountBytes ||
                length > uint32_t(valueBytes - data - kCountBytes))
            {
                m_valueCount = k;
                return false;
            }
            offsets[k] = data;
            at = data + kCountBytes + static_cast<int>(length);
            continue;
        }
        offsets[k] = data;
        at = data + fixed;
    }
    m_valueCount = count;
    // The values fill the record's value bytes: a shorter walk means a type code or a length that
    // does not belong there, which would read what follows as other values.
    return at == valueBytes;
}

char YRyxFieldInstance::GetValueCH(int i, bool)
{
    if (const char* text = AsciiValue(i)) return text[0];
    const char* value = BinaryValue(i);
    return value != nullptr && value[-1] == 'C' ? value[0] : 0;
}

char* YRyxFieldInstance::Scratch(size_t length)
{
    if (length < sizeof(m_shortText)) return m_shortText;
    if (length >= m_scratchCapacity)
    {
        // A parsed list's instance takes it from the list's arena, freed with the list; it at
        // least doubles, so that texts growing one by one leave little behind there.
        const size_t capacity = std::max(length + 1, m_scratchCapacity * 2);
        char* grown = static_cast<char*>(m_arena != nullptr ? m_arena->Allocate(capacity, 1) : std::malloc(capacity));
        if (grown == nullptr) return nullptr;
        if (m_arena == nullptr) std::free(m_scratch);
        m_scratch = grown;
        m_scratchCapacity = capacity;
    }
    return m_scratch;
}

const char* YRyxFieldInstance::GetValueC(int i, bool bigEndian)
{
    if (const char* text = AsciiValue(i)) return text;
    const char* value = BinaryValue(i);
    if (value == nullptr || value[-1] != 'S') return "";
    const uint32_t length = LoadU32(value, bigEndian);
    if (length == 0) return "";
    const char* bytes = value + 4;
    // "Class::Name" is stored as Name, 0x00, 0x01, Class. The zero bytes are found with memchr:
    // most texts have none.
    for (const char* zero = static_cast<const char*>(std::memchr(bytes, '\0', length - 1)); zero != nullptr;
         zero = static_cast<const char*>(std::memchr(zero + 1, '\0', length - 1 - uint32_t(zero + 1 - bytes))))
    {
        const uint32_t k = uint32_t(zero - bytes);
        if (bytes[k + 1] != '\x01') continue;
        const size_t nameLength = k;
        const size_t classLength = length - k - 2;
        char* rebuilt = Scratch(classLength + 2 + nameLength);
        if (rebuilt == nullptr) return "";
        std::memcpy(rebuilt, bytes + k + 2, classLength);
        std::memcpy(rebuilt + classLength, "::", 2);
        std::memcpy(rebuilt + classLength + 2, bytes, nameLength);
        rebuilt[classLength + 2 + nameLength] = '\0';
        return rebuilt;
    }
    char* copy = Scratch(length);
    if (copy == nullptr) return "";
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

template <class Int> Int YRyxFieldInstance::BinaryNumber(int i, bool bigEndian) const
{
    const char* value = BinaryValue(i);
    if (value == nullptr) return 0;
    switch (value[-1])
    {
    case 'C':
        return static_cast<unsigned char>(value[0]);
    case 'I':
        return static_cast<int32_t>(LoadU32(value, bigEndian));
    case 'L':
    {
        const int64_t v = static_cast<int64_t>(LoadU64(value, bigEndian));
        return v > std::numeric_limits<Int>::max()   ? std::numeric_limits<Int>::max()
               : v < std::numeric_limits<Int>::min() ? std::numeric_limits<Int>::min()
                                                     : static_cast<Int>(v);
    }
    case 'F':
        return SaturateReal<Int>(LoadFloat(value, bigEndian));
    case 'D':
        return SaturateReal<Int>(LoadDouble(value, bigEndian));
    default:
        return 0;
    }
}

int YRyxFieldInstance::GetValueI(int i, bool bigEndian)
{
    if (const char* text = AsciiValue(i)) return TextToInt(text);
    return BinaryNumber<int>(i, bigEndian);
}

int64_t YRyxFieldInstance::GetValueLL(int i, bool bigEndian)
{
    if (const char* text = AsciiValue(i)) return TextToInt64(text);
    return BinaryNumber<int64_t>(i, bigEndian);
}

float YRyxFieldInstance::GetValueF(int i, bool bigEndian)
{
    if (const char* text = AsciiValue(i)) return DropTinyFloat(NarrowToFloat(TextToDouble(text)));
    const char* value = BinaryValue(i);
    if (value == nullptr) return 0.0f;
    if (value[-1] == 'F') return DropTinyFloat(LoadFloat(value, bigEndian));
    if (value[-1] == 'D') return DropTinyFloat(NarrowToFloat(LoadDouble(value, bigEndian)));
    return 0.0f;
}

double YRyxFieldInstance::GetValueD(int i, bool bigEndian)
{
    if (const char* text = AsciiValue(i)) return DropTinyDouble(TextToDouble(text));
    const char* value = BinaryValue(i);
    if (value == nullptr) return 0.0;
    if (value[-1] == 'D') return DropTinyDouble(LoadDouble(value, bigEndian));
    if (value[-1] == 'F') return DropTinyDouble(LoadFloat(value, bigEndian));
    return 0.0;
}

void YRyxField::DestroyMore()
{
    for (int i = 0; i < m_more.Count(); ++i)
    {
        if (m_arena != nullptr)
            m_more[i]->~YRyxFieldInstance();
        else
            delete m_more[i];
    }
}

int YRyxField::AddMore()
{
    if (m_count == 0x7FFFFFFF) return -1;
    YRyxFieldInstance* instance;
    if (m_arena != nullptr)
    {
        void* place = m_arena->Allocate(sizeof(YRyxFieldInstance), alignof(YRyxFieldInstance));
        instance = place != nullptr ? new (place) YRyxFieldInstance(m_arena) : nullptr;
    }
    else
    {
        instance = new (std::nothrow) YRyxFieldInstance();
    }
    if (instance == nullptr) return -1;
    if (!m_more.Append(instance))
    {
        if (m_arena != nullptr)
            instance->~YRyxFieldInstance();
        else
            delete instance;
        return -1;
    }
    m_current = m_count++;
    return m_current;
}

void YRyxField::ResetPosition()
{
    m_readCursor = 0;
    m_current = 0;
}

} // namespace ryxsdk_600
