// YRyxFieldList: binary record parsing against the bytes that remain, and the ASCII reader that
// gathers one list level into statements and tokenizes them.
#include "ryxfile/yryxfieldlist.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

namespace ryxsdk_600
{

struct YRyxFieldList::RecordHeader
{
    int position;
    uint32_t end;
    uint32_t count;
    uint32_t bytes;
    uint32_t nameLength;
};

struct YRyxFieldList::Token
{
    enum EKind
    {
        eName,
        eValue,
        eBlockPosition
    };
    const char* text; // NUL-terminated inside the statement buffer
    int length;
    EKind kind;
    bool emptyQuoted;
};

namespace
{
// Characters that end an unquoted token (a blank ends a value unless a name follows, see below).
bool EndsToken(char c)
{
    return c == ':' || c == ',' || c == '@' || c == '\n' || c == '\r' || c == '\0' || c == ' ';
}

// Characters that stop the look-ahead from a blank to the colon of a name with blanks.
bool StopsNameLookAhead(char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == '"' || c == ',' || c == '@';
}

// A record name from the file as a failure shows it, in quotes: printable characters as they are,
// a backslash doubled, any other byte as \xNN, so that a damaged name (a NUL byte, a line end)
// neither cuts the text short nor breaks it.
std::string QuotedName(const char* name, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown = " \"";
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\')
            shown += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            shown += char(c);
        else
            shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
    return shown + "\"";
}

// Longest piece of a line read at once: a longer line comes in several pieces.
constexpr int kLinePiece = 4095;

// Names compare and hash with ASCII letters folded to lower case, as strcasecmp does in the C locale;
// by table, since every field lookup folds each letter of the name twice.
struct FoldTable
{
    unsigned char folded[256];
    constexpr FoldTable() : folded()
    {
        for (int c = 0; c < 256; ++c)
            folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
};
constexpr FoldTable kFoldTable;

unsigned char Fold(char c)
{
    return kFoldTable.folded[static_cast<unsigned char>(c)];
}

int FoldCompare(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int difference = int(Fold(*a)) - int(Fold(*b));
        if (difference != 0 || *a == '\0') return difference;
    }
}

// Equal under case folding, n bytes each. Readers mostly ask in the case the file has: names equal
// as they stand are told by a few word compares (overlapping at the end), the rest letter by letter.
bool FoldEqual(const char* a, const char* b, size_t n)
{
    auto load64 = [](const char* p)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    auto load32 = [](const char* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    if (n >= 8)
    {
        size_t i = 0;
        while (n - i > 8 && load64(a + i) == load64(b + i))
            i += 8;
        if (n - i <= 8 && load64(a + n - 8) == load64(b + n - 8)) return true;
    }
    else if (n >= 4)
    {
        if (load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4)) return true;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

uint32_t FoldHash(const char* name, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ Fold(name[i])) * 16777619u;
    // The table takes the low bits: mix the high ones down (names that differ in their last digits
    // otherwise crowd together).
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    return hash;
}

// The bit of a name in a list's field shapes: equal under case folding, equal bits.
unsigned ShapeBit(const char* name, size_t length)
{
    const uint32_t first = length > 0 ? Fold(name[0]) : 0;
    const uint32_t last = length > 0 ? Fold(name[length - 1]) : 0;
    return (uint32_t(length) * 0x9E3779B1u ^ first * 0x85EBCA6Bu ^ last * 0xC2B2AE35u) * 0x27D4EB2Fu >> 24;
}

} // namespace

YRyxFieldList::YRyxFieldList(YChainedFile* file, int startOffset, bool binary, bool bigEndian, char* buffer,
                             int capacity)
    : m_file(file), m_startOffset(startOffset), m_binary(binary), m_bigEndian(bigEndian),
      m_buffer(binary ? buffer : nullptr), m_ownsBuffer(false),
      m_capacity(binary && buffer != nullptr && capacity > 0 ? capacity : 0)
{
    if (m_capacity == 0) m_buffer = nullptr;
}

YRyxFieldList::~YRyxFieldList()
{
    Clear(false);
    delete m_spareChild;
}

void YRyxFieldList::Clear(bool keepStorage)
{
    DeleteChildFieldList();
    for (int i = 0; i < m_fields.Count(); ++i)
        m_fields[i]->~YRyxField();
    // A small table is cheaper to clear than to make again; a large one would make every later
    // small list pay for it.
    constexpr uint32_t kKeptTable = 4096;
    if (keepStorage && m_tableSize <= kKeptTable)
    {
        m_fields.SetCount(0);
        m_sorted.SetCount(0);
        m_headers.SetCount(0);
        // The table is all zeros whenever the list is not indexed.
        if (m_indexed) std::memset(m_table, 0, size_t(m_tableSize) * sizeof(Slot));
        m_arena.Reset();
    }
    else
    {
        m_fields.Release();
        m_sorted.Release();
        m_headers.Release();
        std::free(m_table);
        m_table = nullptr;
        m_tableSize = 0;
        if (keepStorage)
            m_arena.Reset();
        else
            m_arena.Release();
    }
    m_indexed = false;
    m_currentField = 0;
    m_currentFieldPointer = nullptr;
    m_nextGuess = 0;
    std::memset(m_shapes, 0, sizeof m_shapes);
    std::memset(m_initials, 0, sizeof m_initials);
    m_endOffset = 0;
    m_failure.clear();
    m_outOfMemory = false;
    m_blockSpans.SetCount(0);
    m_fill = 0;
    m_memory = nullptr;
    m_memoryStart = m_memoryEnd = 0;
    if (m_ownsBuffer)
    {
        std::free(m_buffer);
        m_buffer = nullptr;
        m_capacity = 0;
        m_ownsBuffer = false;
    }
    ReleaseStatements();
    m_cleared = true;
}

bool YRyxFieldList::Parse()
{
    // A list cleared since its last parse (a reused child) is not cleared again; only the field
    // selected on entering it is set as a clear sets it.
    if (m_cleared)
        SetCurrentField(0);
    else
        Clear(true);
    m_cleared = false;
    return m_binary ? BinaryParse() : AsciiParse();
}

bool YRyxFieldList::SetPositionToFirstBlock(const char* name, int& after)
{
    if (name == nullptr) return false;
    m_cleared = false;
    return m_binary ? BinaryFirstBlock(name, after) : AsciiFirstBlock(name);
}

bool YRyxFieldList::NameLess(const YRyxField* a, const YRyxField* b)
{
    return FoldCompare(a->m_name, b->m_name) < 0;
}

bool YRyxFieldList::SortFields() const
{
    const int sorted = m_sorted.Count();
    const int count = m_fields.Count();
    if (sorted == count) return true;
    if (!m_sorted.Append(m_fields.Data() + sorted, count - sorted)) return false;
    YRyxField** all = m_sorted.Data();
    std::sort(all + sorted, all + count, NameLess);
    std::inplace_merge(all, all + sorted, all + count, NameLess);
    return true;
}

YRyxField* YRyxFieldList::FieldAt(int index) const
{
    return GetField(index);
}

const char* YRyxFieldList::GetFieldName(int index) const
{
    const YRyxField* field = GetField(index);
    return field != nullptr ? field->m_name : "";
}

uint32_t YRyxFieldList::FindSlot(const char* name, size_t length, uint32_t hash) const
{
    const uint32_t mask = m_tableSize - 1;
    uint32_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask)
    {
        const Slot& entry = m_table[slot];
        if (entry.field == 0) return slot;
        if (entry.hash != hash) continue;
        const YRyxField* field = m_fields[int(entry.field - 1)];
        if (field->m_nameLength == length && FoldEqual(field->m_name, name, length)) return slot;
    }
}

int YRyxFieldList::FindLinear(const char* name, size_t length) const
{
    for (int i = 0; i < m_fields.Count(); ++i)
    {
        const YRyxField* field = m_fields[i];
        if (field->m_nameLength == length && FoldEqual(field->m_name, name, length)) return i;
    }
    return -1;
}

bool YRyxFieldList::GrowTable()
{
    const uint32_t size = m_tableSize == 0 ? 16 : m_tableSize * 2;
    if (size == 0 || size > (uint32_t(1) << 31)) return false;
    Slot* table = static_cast<Slot*>(std::calloc(size, sizeof(Slot)));
    if (table == nullptr) return false;
    std::free(m_table);
    m_table = table;
    m_tableSize = size;
    for (int i = 0; i < m_fields.Count(); ++i)
    {
        const YRyxField* field = m_fields[i];
        m_table[FindSlot(field->m_name, field->m_nameLength, field->m_hash)] = {uint32_t(i) + 1, field->m_hash};
    }
    return true;
}

bool YRyxFieldList::IndexFields()
{
    const uint64_t needed = uint64_t(m_fields.Count()) * 2 + 2;
    if (m_tableSize < needed)
    {
        uint64_t size = m_tableSize == 0 ? 16 : m_tableSize;
        while (size < needed)
            size *= 2;
        if (size > (uint64_t(1) << 31)) return false;
        Slot* table = static_cast<Slot*>(std::calloc(size_t(size), sizeof(Slot)));
        if (table == nullptr) return false;
        std::free(m_table);
        m_table = table;
        m_tableSize = uint32_t(size);
    }
    for (int i = 0; i < m_fields.Count(); ++i)
    {
        YRyxField* field = m_fields[i];
        field->m_hash = FoldHash(field->m_name, field->m_nameLength);
        m_table[FindSlot(field->m_name, field->m_nameLength, field->m_hash)] = {uint32_t(i) + 1, field->m_hash};
    }
    m_indexed = true;
    return true;
}

YRyxField* YRyxFieldList::SearchField(const char* name, int* index) const
{
    YRyxField* field = nullptr;
    // A name whose first letter no field has is told absent before it is measured.
    if (name != nullptr && m_fields.Count() != 0 && MayHoldInitial(name[0]))
    {
        const size_t length = std::strlen(name);
        // A field's name is the only one of the list that folds to it: a match is the answer.
        const int guess = m_nextGuess;
        if (guess < m_fields.Count() && m_fields[guess]->m_nameLength == length &&
            FoldEqual(m_fields[guess]->m_name, name, length))
        {
            field = m_fields[guess];
            m_nextGuess = guess + 1;
        }
        // A name asked for again (the instances of a field read one after another) is the one
        // found last.
        else if (guess > 0 && m_fields[guess - 1]->m_nameLength == length &&
                 FoldEqual(m_fields[guess - 1]->m_name, name, length))
        {
            field = m_fields[guess - 1];
        }
        else if (const unsigned bit = ShapeBit(name, length); (m_shapes[bit / 64] >> (bit % 64) & 1) != 0)
        {
            const int found = m_indexed ? int(m_table[FindSlot(name, length, FoldHash(name, length))].field) - 1
                                        : FindLinear(name, length);
            if (found >= 0)
            {
                field = m_fields[found];
                m_nextGuess = found + 1;
            }
        }
    }
    if (index != nullptr)
    {
        *index = -1;
        if (field != nullptr && SortFields())
        {
            YRyxField** all = m_sorted.Data();
            *index = static_cast<int>(std::lower_bound(all, all + m_sorted.Count(), field, NameLess) - all);
        }
    }
    return field;
}

YRyxField* YRyxFieldList::AddField(const char* name)
{
    if (name == nullptr) name = "";
    m_cleared = false;
    return AddField(name, std::strlen(name));
}

YRyxField* YRyxFieldList::AddField(const char* name, size_t length)
{
    const unsigned bit = ShapeBit(name, length);
    YRyxField* field = nullptr;
    uint32_t hash = 0;
    uint32_t slot = 0;
    if (!m_indexed && m_fields.Count() >= kLinearFields && !IndexFields()) return nullptr;
    if (m_indexed)
    {
        if (uint64_t(m_fields.Count()) * 2 + 2 > m_tableSize && !GrowTable()) return nullptr;
        hash = FoldHash(name, length);
        slot = FindSlot(name, length, hash);
        if (m_table[slot].field != 0) field = m_fields[int(m_table[slot].field - 1)];
    }
    else if ((m_shapes[bit / 64] >> (bit % 64) & 1) != 0)
    {
        const int found = FindLinear(name, length);
        if (found >= 0) field = m_fields[found];
    }
    if (field == nullptr)
    {
        // The field and its name in one piece, the name behind the field.
        if (length > SIZE_MAX - sizeof(YRyxField) - 1) return nullptr;
        void* place = m_arena.Allocate(sizeof(YRyxField) + length + 1, alignof(YRyxField));
        if (place == nullptr) return nullptr;
        char* copy = static_cast<char*>(place) + sizeof(YRyxField);
        field = new (place) YRyxField(&m_arena);
        if (!m_fields.Append(field))
        {
            field->~YRyxField();
            return nullptr;
        }
        std::memcpy(copy, name, length);
        copy[length] = '\0';
        field->m_name = copy;
        field->m_nameLength = length;
        field->m_hash = hash;
        m_shapes[bit / 64] |= uint64_t(1) << (bit % 64);
        const unsigned initial = length > 0 ? Fold(name[0]) : 0;
        m_initials[initial / 64] |= uint64_t(1) << (initial % 64);
        if (m_indexed) m_table[slot] = {uint32_t(m_fields.Count()), hash};
    }
    return field->AddInstance() >= 0 ? field : nullptr;
}

void YRyxFieldList::ResetPosition()
{
    DeleteChildFieldList();
    SetCurrentField(0);
    for (int i = 0; i < m_fields.Count(); ++i)
        m_fields[i]->ResetPosition();
}

YRyxFieldList* YRyxFieldList::CreateChildFieldList(int position, int end)
{
    if (m_depth >= kMaxDepth) return nullptr;
    DeleteChildFieldList();
    // A binary child stores its values in the free tail of this list's buffer.
    char* tail = m_binary && m_buffer != nullptr ? m_buffer + m_fill : nullptr;
    const int capacity = tail != nullptr ? m_capacity - m_fill : 0;
    if (m_spareChild != nullptr)
    {
        m_child = m_spareChild;
        m_spareChild = nullptr;
        m_child->m_startOffset = position;
        m_child->m_buffer = tail != nullptr && capacity > 0 ? tail : nullptr;
        m_child->m_capacity = m_child->m_buffer != nullptr ? capacity : 0;
        m_child->m_ownsBuffer = false;
    }
    else
    {
        m_child = new (std::nothrow) YRyxFieldList(m_file, position, m_binary, m_bigEndian, tail, capacity);
        if (m_child == nullptr) return nullptr;
    }
    m_child->SetParentFieldList(this);
    m_child->m_endBound = end > 0 ? end : m_endBound;
    m_child->m_inBlock = true;
    return m_child;
}

void YRyxFieldList::DeleteChildFieldList()
{
    if (m_child == nullptr) return;
    m_child->Clear(true);
    delete m_spareChild;
    m_spareChild = m_child;
    m_child = nullptr;
}

void YRyxFieldList::SetParentFieldList(YRyxFieldList* parent)
{
    m_parent = parent;
    m_depth = parent != nullptr ? parent->m_depth + 1 : 0;
}

// ---- binary ----

int YRyxFieldList::FileEnd()
{
    if (m_endBound > 0) return m_endBound;
    const int here = m_file->GetPosition();
    m_file->Seek(ySeekEnd, 0);
    const int size = m_file->GetPosition();
    if (here >= 0) m_file->SetPosition(here);
    return size;
}

bool YRyxFieldList::ReadAt(int position, void* buffer, int size)
{
    if (m_memory != nullptr && position >= m_memoryStart && size >= 0 && size <= m_memoryEnd - position)
    {
        std::memcpy(buffer, m_memory + (position - m_memoryStart), size_t(size));
        return true;
    }
    m_file->SetPosition(position);
    return m_file->GetPosition() == position && m_file->Read(buffer, unsigned(size)) == unsigned(size);
}

bool YRyxFieldList::Fail(std::string text)
{
    m_failure = std::move(text);
    return false;
}

bool YRyxFieldList::FailForMemory(std::string text)
{
    m_outOfMemory = true;
    return Fail(std::move(text));
}

std::string YRyxFieldList::RecordName(int position, uint32_t nameLength)
{
    char name[256];
    if (nameLength == 0 || !ReadAt(position + kRecordHeaderSize, name, int(nameLength))) return "";
    return QuotedName(name, nameLength);
}

bool YRyxFieldList::ReadHeader(int position, int bound, RecordHeader& header, bool& isNull)
{
    isNull = false;
    // Failure texts only: a record read well builds none.
    auto at = [position] { return " at offset " + std::to_string(position); };
    const char* const enclosing = m_endBound > 0 ? "its block" : "the file";
    if (position < 0 || bound - position < 4 || position >= FileEnd())
        return Fail("the record list ends without its null record" + at() + ", past the end of " + enclosing);
    unsigned char copy[kRecordHeaderSize];
    const int available = bound - position < kRecordHeaderSize ? bound - position : kRecordHeaderSize;
    // A header inside the block in memory is read where it is (ReadAt would copy it).
    const unsigned char* raw = copy;
    if (m_memory != nullptr && position >= m_memoryStart && available <= m_memoryEnd - position)
        raw = reinterpret_cast<const unsigned char*>(m_memory + (position - m_memoryStart));
    else if (!ReadAt(position, copy, available))
        return Fail("the record" + at() + " is cut short by the end of the file");
    header.position = position;
    header.end = detail::LoadU32(raw, m_bigEndian);
    if (header.end == 0)
    {
        isNull = true;
        return true;
    }
    if (available < kRecordHeaderSize) return Fail("the record" + at() + " runs past the end of " + enclosing);
    header.count = detail::LoadU32(raw + 4, m_bigEndian);
    header.bytes = detail::LoadU32(raw + 8, m_bigEndian);
    header.nameLength = raw[12];
    // A record moves forward, ends inside what encloses it and holds its header, name and values.
    if (header.end <= uint32_t(position))
        return Fail("the record" + RecordName(position, header.nameLength) + at() + " ends before it starts");
    if (header.end > uint32_t(bound))
        return Fail("the record" + RecordName(position, header.nameLength) + at() + " ends at offset " +
                    std::to_string(header.end) + ", past the end of " + enclosing + " (offset " +
                    std::to_string(bound) + ")");
    const uint64_t needed = uint64_t(kRecordHeaderSize) + header.nameLength + header.bytes;
    if (uint64_t(header.end) - uint32_t(position) < needed)
        return Fail("the values of record" + RecordName(position, header.nameLength) + at() + " (" +
                    std::to_string(header.bytes) + " bytes) run past the record's end");
    if (header.count > header.bytes / 2)
        return Fail("the record" + RecordName(position, header.nameLength) + at() + " counts " +
                    std::to_string(header.count) + " values in " + std::to_string(header.bytes) + " bytes");
    return true;
}

inline bool YRyxFieldList::ReadHeaderInMemory(int position, int bound, RecordHeader& header, bool& isNull)
{
    if (position >= m_memoryStart && bound - position >= kRecordHeaderSize &&
        m_memoryEnd - position >= kRecordHeaderSize)
    {
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(m_memory + (position - m_memoryStart));
        const uint32_t end = detail::LoadU32(raw, m_bigEndian);
        const uint32_t count = detail::LoadU32(raw + 4, m_bigEndian);
        const uint32_t bytes = detail::LoadU32(raw + 8, m_bigEndian);
        const uint32_t nameLength = raw[12];
        header.position = position;
        header.end = end;
        isNull = end == 0;
        if (isNull) return true;
        if (end > uint32_t(position) && end <= uint32_t(bound) &&
            uint64_t(end) - uint32_t(position) >= uint64_t(kRecordHeaderSize) + nameLength + bytes &&
            count <= bytes / 2)
        {
            header.count = count;
            header.bytes = bytes;
            header.nameLength = nameLength;
            return true;
        }
    }
    return ReadHeader(position, bound, header, isNull);
}

bool YRyxFieldList::TakeBlockBytes()
{
    m_memory = nullptr;
    m_memoryStart = m_memoryEnd = 0;
    if (m_endBound <= 0 || m_startOffset < 0 || m_startOffset >= m_endBound) return false;
    const YRyxFieldList* parent = m_parent;
    if (parent != nullptr && parent->m_memory != nullptr && m_startOffset >= parent->m_memoryStart &&
        m_endBound <= parent->m_memoryEnd)
    {
        m_memory = parent->m_memory;
        m_memoryStart = parent->m_memoryStart;
        m_memoryEnd = parent->m_memoryEnd;
        return true;
    }
    const int size = m_endBound - m_startOffset;
    if (size > kWholeBlockLimit) return false;
    char* bytes;
    if (m_buffer != nullptr && size <= m_capacity - m_fill)
        bytes = m_buffer + m_fill;
    else
    {
        if (m_ownsBuffer) std::free(m_buffer);
        m_buffer = static_cast<char*>(detail::AllocateLarge(size_t(size)));
        m_ownsBuffer = m_buffer != nullptr;
        m_capacity = m_buffer != nullptr ? size : 0;
        m_fill = 0;
        if (m_buffer == nullptr) return false;
        bytes = m_buffer;
    }
    m_file->SetPosition(m_startOffset);
    // A block the file cuts short goes the record-by-record way, which says where it breaks.
    if (m_file->GetPosition() != m_startOffset || m_file->Read(bytes, unsigned(size)) != unsigned(size)) return false;
    m_fill += size;
    m_memory = bytes;
    m_memoryStart = m_startOffset;
    m_memoryEnd = m_endBound;
    return true;
}

bool YRyxFieldList::BinaryParse()
{
    if (m_file == nullptr || !m_file->IsOpened()) return true;
    const int bound = FileEnd();
    if (bound <= 0) return Fail("the file is empty");
    // A small block is read at once (or is already in memory, read with the block around it): its
    // records are parsed from there and their values stay there.
    const bool inMemory = TakeBlockBytes();

    // The extent: every record header of this level, up to the null record.
    detail::YGrowArray<RecordHeader>& headers = m_headers;
    int position = m_startOffset;
    for (;;)
    {
        RecordHeader header;
        bool isNull;
        if (!(inMemory ? ReadHeaderInMemory(position, bound, header, isNull) : ReadHeader(position, bound, header, isNull)))
            return false;
        if (isNull) break;
        if (!headers.Append(header)) return FailForMemory("not enough memory for the records at offset " + std::to_string(position));
        position = static_cast<int>(header.end);
    }
    const uint32_t size = uint32_t(position - m_startOffset) + 1;
    if (!inMemory && size <= kSharedBufferLimit && m_buffer == nullptr)
    {
        // Sized to the extent, for the nested blocks read into its tail, but mostly untouched when
        // the list's own values are few (a section's list): there a huge page would be made (and
        // perhaps memory compacted first) for each few bytes used, so plain pages are asked for.
        uint64_t values = 0;
        for (int r = 0; r < headers.Count(); ++r)
            values += headers[r].bytes;
        m_buffer = static_cast<char*>(values < kFewValueBytes ? std::malloc(size)
                                                              : detail::AllocateLarge(size));
        m_ownsBuffer = m_buffer != nullptr;
        m_capacity = m_buffer != nullptr ? static_cast<int>(size) : 0;
    }
    const bool shared = size <= kSharedBufferLimit && m_buffer != nullptr;

    YRyxField* previous = nullptr;
    for (int r = 0; r < headers.Count(); ++r)
    {
        const RecordHeader& header = headers[r];
        // Failure texts only: a record read well builds none.
        auto at = [&header] { return " at offset " + std::to_string(header.position); };
        const int nameAt = header.position + kRecordHeaderSize;
        char copy[256];
        const char* name = copy;
        if (inMemory && nameAt >= m_memoryStart && int(header.nameLength) <= m_memoryEnd - nameAt)
            name = m_memory + (nameAt - m_memoryStart);
        else if (!ReadAt(nameAt, copy, int(header.nameLength)))
            return Fail("the record" + at() + " is cut short by the end of the file");
        // Records of one name mostly come together: the same name as the record before needs no
        // lookup. A stored name holds no zero byte, so one equal (case ignored) to the whole name
        // read is that field's; any other is taken as a C string, up to a zero byte that it may hold.
        YRyxField* field = nullptr;
        size_t nameLength = header.nameLength;
        if (previous != nullptr && previous->m_nameLength == nameLength &&
            FoldEqual(previous->m_name, name, nameLength))
        {
            field = previous->AddInstance() >= 0 ? previous : nullptr;
        }
        else
        {
            if (const void* zero = std::memchr(name, '\0', nameLength))
                nameLength = size_t(static_cast<const char*>(zero) - name);
            field = AddField(name, nameLength);
        }
        auto quoted = [&header, name] { return QuotedName(name, header.nameLength); };
        if (field == nullptr) return FailForMemory("not enough memory for record" + quoted() + at());
        previous = field;
        YRyxFieldInstance* instance = field->GetCurrent();
        if (header.count != 0)
        {
            const int valuesAt = header.position + kRecordHeaderSize + int(header.nameLength);
            char* values;
            if (inMemory)
                values = m_memory + (valuesAt - m_memoryStart);
            else if (shared)
            {
                if (header.bytes > uint32_t(m_capacity - m_fill))
                    return Fail("the values of record" + quoted() + at() + " do not fit the list");
                values = m_buffer + m_fill;
                m_fill += static_cast<int>(header.bytes);
            }
            else
            {
                // A list too large for one buffer: each record's values get their own piece, from
                // the arena (a large piece is an allocation of its own there).
                values = static_cast<char*>(m_arena.Allocate(header.bytes, 1));
                if (values == nullptr) return FailForMemory("not enough memory for the values of record" + quoted() + at());
            }
            if (!inMemory && !ReadAt(valuesAt, values, int(header.bytes)))
                return Fail("the values of record" + quoted() + at() +
                            " are cut short by the end of the file");
            bool outOfMemory = false;
            if (!instance->SetParsedValues(int(header.count), int(header.bytes), values, m_bigEndian,
                                           outOfMemory))
                return outOfMemory
                           ? FailForMemory("not enough memory for the values of record" + quoted() + at())
                           : Fail("the values of record" + quoted() + at() + " do not match its " +
                                  std::to_string(header.bytes) +
                                  " value bytes (an unknown type code, or a value past or short of their "
                                  "end)");
        }
        const uint32_t valuesEnd =
            uint32_t(header.position) + kRecordHeaderSize + header.nameLength + header.bytes;
        if (valuesEnd < header.end)
        {
            instance->SetExtensionPosition(static_cast<int>(valuesEnd));
            instance->SetExtensionEnd(static_cast<int>(header.end));
        }
    }
    m_endOffset = position <= 0x7FFFFFFF - kRecordHeaderSize ? position + kRecordHeaderSize : 0x7FFFFFFF;
    return true;
}

bool YRyxFieldList::BinaryFirstBlock(const char* name, int& after)
{
    if (m_file == nullptr || !m_file->IsOpened()) return false;
    const int bound = FileEnd();
    RecordHeader header;
    bool isNull;
    if (!ReadHeader(m_startOffset, bound, header, isNull) || isNull) return false;
    char recordName[256];
    if (!ReadAt(m_startOffset + kRecordHeaderSize, recordName, int(header.nameLength))) return false;
    if (std::strlen(name) != header.nameLength || std::memcmp(recordName, name, header.nameLength) != 0)
        return false;
    const uint32_t valuesEnd = uint32_t(m_startOffset) + kRecordHeaderSize + header.nameLength + header.bytes;
    if (valuesEnd >= header.end) return false;
    m_startOffset = static_cast<int>(valuesEnd);
    m_endBound = static_cast<int>(header.end);
    m_inBlock = true;
    after = static_cast<int>(header.end);
    unsigned char word[4];
    if (bound - int(header.end) >= 4 && ReadAt(int(header.end), word, 4) &&
        detail::LoadU32(word, m_bigEndian) == 0)
        after = static_cast<int>(header.end) + kRecordHeaderSize;
    return true;
}

// ---- ASCII ----

void YRyxFieldList::ReleaseStatements()
{
    // A binary list never has any: no call to free for nothing.
    if (m_statements.Data() != nullptr) m_statements.Release();
    if (m_blockPositions.Data() != nullptr) m_blockPositions.Release();
    m_cursor = 0;
    m_blocksTaken = 0;
    m_noColonBefore = 0;
}

bool YRyxFieldList::AppendStatement(const char* text, int length)
{
    return m_statements.Append(text, length);
}

int YRyxFieldList::LineAt(int offset)
{
    const int here = m_file->GetPosition();
    m_file->SetPosition(0);
    // Lines end in a line feed, or in a carriage return that no line feed follows.
    int line = 1;
    char chunk[4096];
    bool afterReturn = false;
    for (int done = 0; done < offset;)
    {
        const int want = offset - done < int(sizeof chunk) ? offset - done : int(sizeof chunk);
        const unsigned got = m_file->Read(chunk, unsigned(want));
        if (got == 0) break;
        for (unsigned i = 0; i < got; ++i)
        {
            line += chunk[i] == '\n' || (afterReturn && chunk[i] != '\n') ? 1 : 0;
            afterReturn = chunk[i] == '\r';
        }
        done += int(got);
    }
    if (afterReturn) ++line;
    if (here >= 0) m_file->SetPosition(here);
    return line;
}

std::string YRyxFieldList::AsciiNameAt(int offset)
{
    char line[kLinePiece + 1];
    m_file->SetPosition(offset);
    if (m_file->GetPosition() != offset || m_file->ReadString(line, sizeof line) == nullptr) return "";
    std::string text(line);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    const std::size_t colon = text.find(':');
    if (start == std::string::npos || colon == std::string::npos || colon <= start) return "";
    std::string name = text.substr(start, colon - start);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return QuotedName(name.data(), name.size());
}

bool YRyxFieldList::Gather(bool stopAtBlock)
{
    ReleaseStatements();
    m_endOfList = false;
    m_file->SetPosition(m_startOffset);
    int position = m_file->GetPosition();
    bool ok = position == m_startOffset;
    // An append that found no memory: the list would read as shorter than the file's.
    bool refused = false;
    const auto room = [&refused](bool appended)
    {
        refused = refused || !appended;
        return appended;
    };
    bool stop = false;
    int depth = 0;
    // The start of the line of each block open at this level, outermost first.
    detail::YGrowArray<int32_t> opened;
    // The outermost list notes where its blocks end; the lists inside it pass them at once.
    const YRyxFieldList* outermost = this;
    while (outermost->m_parent != nullptr)
        outermost = outermost->m_parent;
    bool noting = outermost == this && !stopAtBlock;
    if (noting) m_blockSpans.SetCount(0);
    // A list that reads a whole file (a section's top list, from the file's start) sees every
    // line: there a '}' that closes no block, or a quote left open, is damage that would otherwise
    // end the list early or run a text into the fields after it. A text may run over several
    // lines, so quotes are counted over the whole file; the last line with an odd count is where
    // one is missing.
    const bool whole = m_parent == nullptr && !m_inBlock && !stopAtBlock && m_startOffset == 0;
    int strayClose = -1;
    bool oddQuotes = false;
    int oddQuoteLine = -1;
    int lineFirstPiece = position;
    detail::YGrowArray<int32_t> openSpans;
    // Past the end of the first line: from there on every list reads the lines alike.
    bool pastFirstLine = false;
    // State of one line across its pieces: a piece that does not end the line is continued by the
    // next one, with its quotes, its comment mark and its open statement.
    bool continues = false;
    bool quoted = false;
    bool comment = false;
    bool leading = true;
    bool statementOpen = false;
    char line[kLinePiece + 1];
    while (ok && !stop)
    {
        const int lineStart = position;
        if (m_file->ReadString(line, sizeof line) == nullptr) break;
        position = m_file->GetPosition();
        if (position < lineStart) break;
        const int length = static_cast<int>(std::strlen(line));
        const bool afterFirstLine = pastFirstLine;
        // a line ends in a line feed, or in a carriage return alone
        const bool ended = length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r');
        if (ended) pastFirstLine = true;
        if (length == 0)
        {
            if (position == lineStart || m_file->EndOfFile()) break;
            continues = false;
            continue;
        }
        if (!continues)
        {
            quoted = comment = statementOpen = false;
            leading = true;
            lineFirstPiece = lineStart;
        }
        continues = length == kLinePiece && !ended;
        if (comment) continue;
        int i = 0;
        if (leading)
        {
            while (i < length && detail::IsCSpace(line[i]))
                ++i;
            if (i == length) continue;
            leading = false;
            if (line[i] == ';')
            {
                comment = true;
                continue;
            }
        }
        // Appends line[from, to) to the open statement, opening one (a blank first) when needed.
        auto take = [&](int from, int to)
        {
            if (!statementOpen) ok = ok && room(AppendStatement(" ", 1));
            statementOpen = true;
            ok = ok && room(AppendStatement(line + from, to - from));
        };
        int segment = i;
        int skipTo = 0;
        for (; i < length && ok; ++i)
        {
            // Only quotes and braces change anything here: the bytes between them are passed at once.
            i += int(std::strcspn(line + i, "\"{}"));
            if (i >= length) break;
            const char c = line[i];
            if (c == '"') quoted = !quoted;
            if (quoted || (c != '{' && c != '}')) continue;
            if (c == '{') ok = ok && room(opened.Append(lineStart));
            if (noting)
            {
                // Blocks opened on the first line are followed, not noted; a failed note leaves
                // every block to be read through.
                if (c == '{')
                {
                    const int32_t span = afterFirstLine ? m_blockSpans.Count() : -1;
                    noting = (span < 0 || m_blockSpans.Append(BlockSpan{lineStart + i + 1, 0})) &&
                             openSpans.Append(span);
                }
                else if (openSpans.Count() > 0)
                {
                    const int32_t span = openSpans[openSpans.Count() - 1];
                    if (span >= 0) m_blockSpans[span].end = lineStart + i + 1;
                    openSpans.SetCount(openSpans.Count() - 1);
                }
                if (!noting) m_blockSpans.SetCount(0);
            }
            if (c == '}')
            {
                if (depth == 0)
                {
                    if (whole) strayClose = lineFirstPiece;
                    m_endOfList = stop = true;
                    break;
                }
                --depth;
                opened.SetCount(depth);
            }
            else if (depth++ == 0)
            {
                // The block's position: the offset just after its brace.
                const int blockPosition = lineStart + i + 1;
                char marker[16];
                marker[0] = ' ';
                char* end = std::to_chars(marker + 1, marker + sizeof marker - 1, blockPosition).ptr;
                *end++ = '@';
                take(segment, i);
                ok = ok && room(AppendStatement(marker, int(end - marker))) &&
                     room(m_blockPositions.Append(blockPosition));
                if (stopAtBlock)
                {
                    stop = true;
                    break;
                }
                if (afterFirstLine && outermost != this)
                    if ((skipTo = outermost->KnownBlockEnd(blockPosition)) > 0)
                    {
                        depth = 0;
                        opened.SetCount(0);
                        break;
                    }
            }
            segment = i + 1;
            statementOpen = false;
        }
        if (skipTo > 0)
        {
            // On from just after the block's closing brace, within its line.
            m_file->SetPosition(skipTo);
            position = m_file->GetPosition();
            ok = ok && position == skipTo;
            continues = true;
            quoted = comment = leading = statementOpen = false;
            continue;
        }
        if (!stop && depth == 0 && segment < length) take(segment, length);
        // The line's own quotes, counted once it ends.
        if (quoted && !continues && !stop)
        {
            oddQuotes = !oddQuotes;
            oddQuoteLine = lineFirstPiece;
        }
    }
    // The text ended: inside a block of this level, or inside the block this list is.
    const bool unclosed = ok && !stop && (depth > 0 || (m_inBlock && !stopAtBlock));
    ok = ok && room(AppendStatement("", 1));
    if (!ok) ReleaseStatements();
    if (refused) return FailForMemory("not enough memory for the records from line " + std::to_string(LineAt(m_startOffset)));
    // A quote left open hides the braces after it on its line: it is the damage to name.
    if (whole && oddQuotes)
        return Fail("the quoted text that starts on line " + std::to_string(LineAt(oddQuoteLine)) +
                    " is not closed");
    if (strayClose >= 0) return Fail("the '}' on line " + std::to_string(LineAt(strayClose)) + " closes no block");
    if (!unclosed) return true;
    const int from = depth > 0 ? opened[depth - 1] : m_startOffset;
    const std::string name = depth > 0 ? AsciiNameAt(from) : "";
    return Fail("the block" + name + (depth > 0 ? " opened on line " : " that starts on line ") +
                std::to_string(LineAt(from)) + " is not closed before the end of the file");
}

int YRyxFieldList::KnownBlockEnd(int start) const
{
    const BlockSpan* first = m_blockSpans.Data();
    const BlockSpan* last = first + m_blockSpans.Count();
    const BlockSpan* found =
        std::lower_bound(first, last, start, [](const BlockSpan& span, int at) { return span.start < at; });
    return found != last && found->start == start ? found->end : 0;
}

int YRyxFieldList::TakeBlockPosition(const char* text, int length)
{
    int position = 0;
    std::from_chars(text, text + length, position);
    // Only the blocks this level opened, each once and in order: a number written as a block
    // position in the text never sends a reader elsewhere.
    if (m_blocksTaken >= m_blockPositions.Count() || position != m_blockPositions[m_blocksTaken]) return 0;
    ++m_blocksTaken;
    return position;
}

bool YRyxFieldList::NextToken(Token& token)
{
    char* s = m_statements.Data();
    if (s == nullptr) return false;
    int c = m_cursor;
    for (;;)
    {
        while (detail::IsCSpace(s[c]))
            ++c;
        if (s[c] == '\0')
        {
            m_cursor = c;
            return false;
        }
        int start;
        int end;
        int separator;
        token.emptyQuoted = false;
        if (s[c] == '"')
        {
            start = c + 1;
            end = start;
            while (s[end] != '"' && s[end] != '\0')
                ++end;
            token.emptyQuoted = end == start;
            // What follows the closing quote decides the kind; a blank there ends a value, unless
            // blanks alone stand between the quote and a colon: a name written "Name" : value.
            separator = s[end] == '"' ? end + 1 : end;
            int colon = separator;
            while (s[colon] == ' ' || s[colon] == '\t')
                ++colon;
            if (s[colon] == ':') separator = colon;
            while (!EndsToken(s[separator]))
                ++separator;
        }
        else
        {
            start = c;
            end = c;
            while (!EndsToken(s[end]))
                ++end;
            separator = end;
            if (end == start)
            {
                c = end + 1; // nothing before ',', ':' or '@'
                continue;
            }
            if (s[end] == ' ' && end >= m_noColonBefore)
            {
                // A word followed by a blank starts a name with blanks when only name characters
                // lie between it and the next colon.
                int k = end;
                while (s[k] != ':' && !StopsNameLookAhead(s[k]))
                    ++k;
                if (s[k] == ':')
                    end = separator = k;
                else
                    m_noColonBefore = k; // later words before k need not look again
            }
        }
        const char kind = s[separator];
        token.kind = kind == ':' ? Token::eName : kind == '@' ? Token::eBlockPosition : Token::eValue;
        // An unquoted name ends at its last word: blanks before its colon ("Name : value", as
        // people type it) are no part of it. A name that ends in a blank is written in quotes.
        if (kind == ':' && s[c] != '"')
            while (end > start && (s[end - 1] == ' ' || s[end - 1] == '\t'))
                --end;
        m_cursor = kind == '\0' ? separator : separator + 1;
        s[end] = '\0';
        token.text = s + start;
        token.length = end - start;
        return true;
    }
}

bool YRyxFieldList::AsciiParse()
{
    if (m_file == nullptr || !m_file->IsOpened()) return true;
    const bool closed = Gather(false);
    YRyxFieldInstance* current = nullptr;
    // Token texts stay in the statement buffer until the end of the parse.
    const char* name = "";
    // The values of the current instance are handed over together, in one allocation.
    detail::YGrowArray<const char*> pending;
    int pendingBytes = 0;
    // A record or a value that found no memory: the list would read as shorter than the file's.
    bool refused = false;
    auto handOver = [&]()
    {
        if (current != nullptr && pending.Count() > 0)
        {
            const int before = current->GetValueCount();
            current->ReserveValues(pending.Count(), pendingBytes);
            for (int v = 0; v < pending.Count(); ++v)
                current->AddValue(pending[v]);
            if (current->GetValueCount() != before + pending.Count()) refused = true;
        }
        pending.SetCount(0);
        pendingBytes = 0;
    };
    // Values and block positions before any name go to the field of the current name ("").
    auto ensureInstance = [&]()
    {
        if (current == nullptr)
            if (YRyxField* field = AddField(name)) current = field->GetCurrent();
        if (current == nullptr) refused = true;
        return current != nullptr;
    };
    Token token;
    while (NextToken(token))
    {
        switch (token.kind)
        {
        case Token::eName:
            handOver();
            name = token.text;
            current = nullptr;
            ensureInstance();
            break;
        case Token::eValue:
            if ((token.length != 0 || token.emptyQuoted) && ensureInstance())
            {
                if (pending.Append(token.text))
                    pendingBytes += token.length + 1;
                else
                    refused = true;
            }
            break;
        case Token::eBlockPosition:
            if (const int position = TakeBlockPosition(token.text, token.length))
                if (ensureInstance()) current->SetExtensionPosition(position);
            break;
        }
    }
    handOver();
    ReleaseStatements();
    if (refused) return FailForMemory("not enough memory for the records from line " + std::to_string(LineAt(m_startOffset)));
    return closed;
}

bool YRyxFieldList::AsciiFirstBlock(const char* name)
{
    if (m_file == nullptr || !m_file->IsOpened()) return false;
    Gather(true);
    bool named = false;
    bool matches = false;
    bool found = false;
    Token token;
    while (NextToken(token))
    {
        if (token.kind == Token::eName)
        {
            if (named) break;
            named = true;
            matches = std::strcmp(token.text, name) == 0;
        }
        else if (token.kind == Token::eBlockPosition)
        {
            const int position = TakeBlockPosition(token.text, token.length);
            if (position == 0) continue;
            if (matches)
            {
                m_startOffset = position;
                m_inBlock = found = true;
            }
            break;
        }
    }
    ReleaseStatements();
    return found;
}

} // namespace ryxsdk_600
