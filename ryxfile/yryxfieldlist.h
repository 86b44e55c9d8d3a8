// YRyxFieldList: one level of a RYX file's tree of records, parsed from the binary or the ASCII
// encoding. A list notes where each nested block starts; a block is parsed when it is entered.
#pragma once

#include <cstdint>
#include <string>

#include "ryxfile/ychainedfile.h"
#include "ryxfile/yryxfield.h"

namespace ryxsdk_600
{

class YRyxFieldList
{
public:
    // Deepest block a list tree enters; a deeper child list is refused.
    static constexpr int kMaxDepth = 200;
    // Largest binary list whose values share one allocation; larger lists allocate per record.
    static constexpr uint32_t kSharedBufferLimit = 0xFA00000u;
    // Bytes of a binary record before its name: end offset, value count, value bytes, name length.
    static constexpr int kRecordHeaderSize = 13;
    // Largest binary block read whole before its records are parsed; a larger one is read record
    // by record, so that a large file never sits in memory beside what it is read into.
    static constexpr int kWholeBlockLimit = 1 << 20;
    // Below this many value bytes, a list's shared buffer is not asked for in huge pages.
    static constexpr uint64_t kFewValueBytes = uint64_t(2) << 20;

    // bigEndian follows the file's byte-order byte (1 means big-endian). A binary list given a
    // buffer stores its values there (capacity bytes, not owned); otherwise it allocates its own.
    YRyxFieldList(YChainedFile* file, int startOffset, bool binary, bool bigEndian, char* buffer = nullptr,
                  int capacity = 0);
    ~YRyxFieldList();
    YRyxFieldList(const YRyxFieldList&) = delete;
    YRyxFieldList& operator=(const YRyxFieldList&) = delete;

    // False when the records are damaged (the fields read so far stay), with GetFailure saying
    // where: binary, a record that runs past its block or the file, or values past their record;
    // ASCII, a block the text never closes.
    bool Parse();
    // What the last failed Parse found and where (offset and record, or line); "" otherwise.
    const char* GetFailure() const { return m_failure.c_str(); }
    // The last Parse failed for want of memory, not for damage.
    bool IsOutOfMemory() const { return m_outOfMemory; }
    // When the list's first field has this name (case counts) and a block, the list moves into
    // that block. Binary: after gets the offset behind the record, or behind the null record that
    // follows it; ASCII: after is left as it is.
    bool SetPositionToFirstBlock(const char* name, int& after);

    // Fields are indexed in case-insensitive sorted order, not in file order.
    int GetFieldCount() const { return m_fields.Count(); }
    YRyxField* GetField(int index) const
    {
        if (index < 0 || index >= m_fields.Count()) return nullptr;
        // Records read by index mostly find the sorted view already up to date.
        if (m_sorted.Count() != m_fields.Count() && !SortFields()) return nullptr;
        return m_sorted[index];
    }
    const char* GetFieldName(int index) const;
    YRyxField* FindField(const char* name, int* index = nullptr) const
    {
        // Most names a reader asks for and a list lacks start with a letter none of its fields
        // starts with: told absent here, without a call.
        if (index == nullptr && (name == nullptr || !MayHoldInitial(name[0]))) return nullptr;
        return SearchField(name, index);
    }
    // The field of that name (case ignored), made when absent, with a new current instance; null
    // when memory is refused.
    YRyxField* AddField(const char* name);
    // The current field, by sorted index or by the field itself (no sorting needed).
    void SetCurrentField(int index)
    {
        m_currentField = index;
        m_currentFieldPointer = nullptr;
    }
    void SetCurrentField(YRyxField* field)
    {
        m_currentField = -1;
        m_currentFieldPointer = field;
    }
    YRyxField* GetCurrentField() const
    {
        return m_currentFieldPointer != nullptr ? m_currentFieldPointer : FieldAt(m_currentField);
    }
    // Rewinds every field and deletes the child list.
    void ResetPosition();

    // Makes the child list at position (replacing any child). end bounds a binary block (the end
    // offset of the record that holds it; 0 means this list's own bound). Null when the child
    // would nest deeper than kMaxDepth or memory is refused. A deleted child's storage is reused.
    YRyxFieldList* CreateChildFieldList(int position, int end = 0);
    void DeleteChildFieldList();
    YRyxFieldList* GetChildFieldList() const { return m_child; }
    YRyxFieldList* GetParentFieldList() const { return m_parent; }
    void SetParentFieldList(YRyxFieldList* parent);

    int GetStartOffset() const { return m_startOffset; }
    bool IsBinary() const { return m_binary; }
    bool IsBigEndian() const { return m_bigEndian; }
    // 0 for a top list, one more per block level.
    int GetDepth() const { return m_depth; }
    // Binary: no record of the list may end past this offset (0: the end of the file).
    void SetEndBound(int end) { m_endBound = end; }
    // Binary, after a successful Parse: the offset just past the list's null record; 0 otherwise.
    int GetEndOffset() const { return m_endOffset; }
    // The 1-based line of an offset of an ASCII file (the file's position is kept).
    int LineAt(int offset);

private:
    struct Token;
    struct RecordHeader;

    // Empties the list; with keepStorage the arena's largest chunk and a small lookup table stay
    // for the next parse.
    void Clear(bool keepStorage);
    bool MayHoldInitial(char first) const
    {
        const unsigned folded = first >= 'A' && first <= 'Z' ? unsigned(first - 'A' + 'a') : (unsigned char)first;
        return (m_initials[folded / 64] >> (folded % 64) & 1) != 0;
    }
    YRyxField* SearchField(const char* name, int* index) const;
    static bool NameLess(const YRyxField* a, const YRyxField* b);
    // Sorts the fields added since the last enumeration into the sorted view; false when memory
    // is refused.
    bool SortFields() const;
    // GetField out of line, for the readers of the current field: their hot path has the pointer.
    YRyxField* FieldAt(int index) const;
    // The field of that name (length bytes, case ignored) made when absent, with a new current
    // instance; null when memory is refused.
    YRyxField* AddField(const char* name, size_t length);
    // The index of the field of that name in a list not indexed by hash, compared one by one; -1
    // when none.
    int FindLinear(const char* name, size_t length) const;
    // The slot of the hash table that holds the name, or the empty slot where it would go.
    uint32_t FindSlot(const char* name, size_t length, uint32_t hash) const;
    bool GrowTable();
    // Puts every field in the hash table, which then indexes the fields added after; false when
    // memory is refused.
    bool IndexFields();
    int FileEnd();
    bool ReadAt(int position, void* buffer, int size);
    // False, with the failure told, for a header that does not fit where it stands.
    bool ReadHeader(int position, int bound, RecordHeader& header, bool& isNull);
    // ReadHeader for a whole header inside the block in memory and sound; anything else is left
    // to ReadHeader, which tells what is wrong.
    bool ReadHeaderInMemory(int position, int bound, RecordHeader& header, bool& isNull);
    bool Fail(std::string text);
    // The same for a failure for want of memory.
    bool FailForMemory(std::string text);
    // The record's name as far as it can be read, quoted, for a failure; "" when none can.
    std::string RecordName(int position, uint32_t nameLength);
    // The field name on the line at an offset of an ASCII file.
    std::string AsciiNameAt(int offset);
    // Binary: makes the bytes of a block of at most kWholeBlockLimit bytes (this list's bound)
    // readable in memory, from the enclosing list's when they are there, else read at once into
    // the buffer; false leaves the list to read its records from the file.
    bool TakeBlockBytes();
    bool BinaryParse();
    bool BinaryFirstBlock(const char* name, int& after);
    bool AsciiParse();
    bool AsciiFirstBlock(const char* name);
    // Reads this level's lines into statements; with stopAtBlock it stops after the first block.
    // False, with the failure told, when the text ends inside a block.
    bool Gather(bool stopAtBlock);
    // The end of a block the outermost list saw whole, from the offset after its opening brace; 0
    // when none is known.
    int KnownBlockEnd(int start) const;
    bool AppendStatement(const char* text, int length);
    bool NextToken(Token& token);
    // The position of a block-position token, or 0 when it names no block this level opened.
    int TakeBlockPosition(const char* text, int length);
    void ReleaseStatements();

    int m_currentField = 0;
    YRyxField* m_currentFieldPointer = nullptr;
    // Fields, names, instances and value indexes of the list.
    detail::YArena m_arena;
    // The fields as they were added, and in sorted order: the sorted view is brought up to date
    // when the fields are enumerated, never while they are added.
    detail::YGrowArray<YRyxField*> m_fields;
    mutable detail::YGrowArray<YRyxField*> m_sorted;
    // Binary: the record headers of the last parse, kept for the next one's storage.
    detail::YGrowArray<RecordHeader> m_headers;
    // Most lists hold a few names: up to kLinearFields they are compared one by one, and only a
    // list with more is indexed by hash (m_indexed). Open addressing by the hash of the case-folded
    // name (a power of two of slots, at most half full): the field's index in m_fields plus one (0
    // marks an empty slot) and its hash.
    struct Slot
    {
        uint32_t field;
        uint32_t hash;
    };
    static constexpr int kLinearFields = 8;
    Slot* m_table = nullptr;
    uint32_t m_tableSize = 0;
    bool m_indexed = false;
    // Readers mostly ask for the fields in the order the file has them: the field after the one
    // found last is tried before the table.
    mutable int m_nextGuess = 0;
    // One bit per field by its length and first and last letters (case folded): most names a
    // reader asks for and the list lacks are told apart by these alone, without hashing them.
    uint64_t m_shapes[4] = {};
    // One bit per first letter (case folded) of the fields' names; 0 for the empty name.
    uint64_t m_initials[4] = {};
    YChainedFile* m_file;
    int m_startOffset;
    bool m_binary;
    bool m_bigEndian;
    int m_endBound = 0;
    int m_endOffset = 0;
    int m_depth = 0;
    // Binary: the bytes of the file from m_memoryStart to m_memoryEnd, read at once by this list
    // or an enclosing one, which keeps them until it is cleared; null when the records are read
    // from the file one by one.
    char* m_memory = nullptr;
    int m_memoryStart = 0;
    int m_memoryEnd = 0;
    // Binary: the value buffer and its fill mark.
    char* m_buffer;
    bool m_ownsBuffer;
    int m_capacity;
    int m_fill = 0;
    // ASCII: the statements of this level, the read cursor in them, the block positions the
    // statements carry (rising) and how many of those were taken.
    detail::YGrowArray<char> m_statements;
    int m_cursor = 0;
    detail::YGrowArray<int32_t> m_blockPositions;
    int m_blocksTaken = 0;
    // ASCII, a list without a parent: the blocks its last whole read passed after its first line,
    // by the offsets after their opening and closing braces (end 0 when unclosed), rising. A list
    // inside it passes such a block in one step once it is past its own first line: from there on
    // both read every line alike, so they close the block at the same brace.
    struct BlockSpan
    {
        int32_t start;
        int32_t end;
    };
    detail::YGrowArray<BlockSpan> m_blockSpans;
    // Words that end before this statement offset have no name colon ahead of them.
    int m_noColonBefore = 0;
    bool m_endOfList = false;
    // The list is a block's content: ASCII text must close it before the file ends.
    bool m_inBlock = false;
    // Nothing parsed since the last Clear (a deleted child is cleared before it is reused).
    bool m_cleared = true;
    std::string m_failure;
    bool m_outOfMemory = false;
    YRyxFieldList* m_child = nullptr;
    // The last child deleted, emptied but with its storage, for the next child to reuse.
    YRyxFieldList* m_spareChild = nullptr;
    YRyxFieldList* m_parent = nullptr;
};

} // namespace ryxsdk_600
