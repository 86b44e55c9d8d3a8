// YRyx: field writing in the binary and ASCII encodings (records with headers filled in when the
// next record of their level starts, values, blocks and comments).
#include "ryxfile/yryx.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace ryxsdk_600
{

namespace
{
constexpr char kFieldNotOpened[] = "Write field error : Field not opened";
constexpr char kNullValue[] = "Write field error : Y_NULL value";

// Characters that make an ASCII name need quotes (braces would open or close a block).
constexpr char kNameSpecials[] = "@:;,{} \t\n\r";
// Those and the characters an ASCII text cannot hold.
constexpr char kPlainNameStops[] = "@:;,{} \t\n\r\"";

constexpr char kTextTooLong[] = "Write field error : text too long";

void StoreWord(unsigned char* bytes, uint32_t value, bool swap)
{
    const uint32_t stored = swap ? __builtin_bswap32(value) : value;
    std::memcpy(bytes, &stored, sizeof stored);
}

// A binary number value: type code and bits (4 or 8 bytes), a 64-bit value as two words in the
// file's order. out holds bytes + 1 bytes.
void StoreNumber(unsigned char* out, char type, uint64_t bits, int bytes, bool bigEndian, bool swap)
{
    out[0] = static_cast<unsigned char>(type);
    const uint32_t low = static_cast<uint32_t>(bits);
    if (bytes == 4)
    {
        StoreWord(out + 1, low, swap);
        return;
    }
    const uint32_t high = static_cast<uint32_t>(bits >> 32);
    StoreWord(out + 1, bigEndian ? high : low, swap);
    StoreWord(out + 5, bigEndian ? low : high, swap);
}

// A binary text value: type code, size, text with "Class::Name" stored as Name, 0x00, 0x01, Class.
// out holds length + 5 bytes.
void StoreText(unsigned char* out, const char* text, size_t length, bool swap)
{
    out[0] = 'S';
    StoreWord(out + 1, uint32_t(length), swap);
    const size_t before = std::string_view(text, length).find("::");
    if (before == std::string_view::npos)
    {
        std::memcpy(out + 5, text, length);
        return;
    }
    const size_t after = length - before - 2;
    std::memcpy(out + 5, text + before + 2, after);
    out[5 + after] = 0;
    out[6 + after] = 1;
    std::memcpy(out + 7 + after, text, before);
}

// The ASCII text of a number value; each returns the text's end.
template <class Int> char* IntTextEnd(char* first, char* last, Int value)
{
    return std::to_chars(first, last, value).ptr;
}

// The fewest significant digits that read back as the same double, laid out as "%.15g" lays out
// a number (as "%.16g" or "%.17g" where 15 digits would not read back): a value that 15 digits
// hold keeps its text exactly. The buffer holds 32 characters.
char* DoubleTextEnd(char* first, double value)
{
    char* const end = std::to_chars(first, first + 32, value, std::chars_format::scientific).ptr;
    const char* const e = static_cast<const char*>(std::memchr(first, 'e', size_t(end - first)));
    if (e == nullptr) return end; // "inf", "-inf", "nan", "-nan"
    // The digits, the first before the point and the rest after it, then the exponent.
    const bool negative = first[0] == '-';
    char digits[20];
    int count = 0;
    for (const char* p = first + (negative ? 1 : 0); p < e; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    const int precision = count > 15 ? count : 15;
    if (exponent < -4 || exponent >= precision) return end;
    char* out = first + (negative ? 1 : 0);
    if (exponent < 0)
    {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    // exponent + 1 digits before the point, zeros where the digits end first.
    const int whole = exponent + 1;
    out = std::copy(digits, digits + std::min(whole, count), out);
    if (whole >= count) return std::fill_n(out, whole - count, '0');
    *out++ = '.';
    return std::copy(digits + whole, digits + count, out);
}

constexpr char kBlanks[] = "                                                                ";

// Whether a float's text reads back as the float, as the reader reads it: as a double, narrowed.
bool ReadsBackAsFloat(const char* first, const char* end, float value)
{
    double read = 0.0;
    const auto parsed = std::from_chars(first, end, read);
    if (parsed.ec != std::errc() || parsed.ptr != end) return false;
    if (std::isnan(value)) return std::isnan(read);
    constexpr double overflow = 0x1.ffffffp127; // halfway between the largest float and 2^128
    const float back = std::fabs(read) < overflow ? float(read) : read < 0 ? -HUGE_VALF : HUGE_VALF;
    return std::memcmp(&back, &value, sizeof value) == 0;
}

// "%f" of a float with its trailing zeros and point removed, kept when it reads back as the same
// float; otherwise the fewest digits that do ("%.9g" in the rare case that the reader's rounding
// through a double takes those elsewhere). Returns the end of the text.
char* FloatTextEnd(char* buffer, char* last, float value)
{
    char* end = std::to_chars(buffer, last, double(value), std::chars_format::fixed, 6).ptr;
    if (std::memchr(buffer, '.', size_t(end - buffer)) != nullptr)
    {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.') --end;
    }
    if (ReadsBackAsFloat(buffer, end, value)) return end;
    end = std::to_chars(buffer, last, value).ptr;
    if (ReadsBackAsFloat(buffer, end, value)) return end;
    return std::to_chars(buffer, last, double(value), std::chars_format::general, 9).ptr;
}
} // namespace

// ---- writing primitives ----

bool YRyx::CanWrite() const
{
    return GetLastErrorID() == -1 && m_top != nullptr && m_top->IsOpened();
}

bool YRyx::FailWrite()
{
    m_writeFailed = true;
    if (GetLastErrorID() == -1) SetWriteError();
    return false;
}

void YRyx::SetWriteError()
{
    if (!m_tooLarge.IsEmpty())
    {
        m_error.SetLastError(eNoSpaceLeftOnDevice, m_tooLarge);
        return;
    }
    // The system's reason when the file layer knows it (a full disk, a size limit, an I/O error).
    const int reason = m_top != nullptr ? m_top->GetSystemError() : 0;
    if (reason == 0)
    {
        m_error.SetLastErrorID(eNoSpaceLeftOnDevice);
        return;
    }
    m_error.SetLastError(eNoSpaceLeftOnDevice, YFileWriteErrorText(m_filePath, reason));
}

bool YRyx::FailWriteTooLarge(const YString& text)
{
    m_tooLarge = text;
    m_writeFailed = true;
    m_error.SetLastError(eNoSpaceLeftOnDevice, m_tooLarge);
    return false;
}

bool YRyx::WriteThrough(const void* data, unsigned size)
{
    // Every position is a signed 32-bit offset: the layers write nothing past the last one, which
    // is said as what it is rather than as a full disk. An enciphered file ends on a whole block.
    int64_t limit = MaxFileSize();
    if (m_top != m_bottom)
    {
        const int64_t base = m_top->GetBaseOffset();
        if (limit > base) limit = base + (limit - base) / 16 * 16;
    }
    const int at = m_top->GetPosition();
    if (at < 0 || int64_t(at) > limit - int64_t(size))
        return FailWriteTooLarge(("Cannot write file \"" + std::string(m_filePath.ToChars()) +
                                  "\": it would be larger than " + std::to_string(limit) +
                                  " bytes, the most a RYX file can hold.")
                                     .c_str());
    if (m_top->Write(data, size) != size || m_top->GetError() != 0) return FailWrite();
    return true;
}

bool YRyx::FlushStage()
{
    if (m_stageLength == 0) return true;
    const unsigned length = unsigned(m_stageLength);
    m_stageLength = 0;
    return m_top != nullptr && WriteThrough(m_stage, length);
}

int YRyx::WritePosition() const
{
    if (m_stageLength == 0) return m_top->GetPosition();
    const int64_t position = m_stageStart + m_stageLength;
    return position > YChainedFile::kMaxPosition ? -1 : int(position);
}

bool YRyx::WriteBytes(const void* data, unsigned size)
{
    // Most values join a stage already begun (its start checked then) and fit.
    if (m_stageLength > 0 && size <= unsigned(kStageSize - m_stageLength))
    {
        std::memcpy(m_stage + m_stageLength, data, size);
        m_stageLength += int(size);
        return true;
    }
    if (size == 0) return true;
    if (unsigned(m_stageLength) + size > unsigned(kStageSize) && !FlushStage()) return false;
    if (size >= unsigned(kStageSize)) return WriteThrough(data, size);
    if (m_stage == nullptr)
    {
        m_stage = static_cast<char*>(std::malloc(kStageSize));
        if (m_stage == nullptr) return WriteThrough(data, size);
    }
    if (m_stageLength == 0) m_stageStart = m_top->GetPosition();
    if (m_stageStart < 0) return FailWrite(); // past the 32-bit range
    std::memcpy(m_stage + m_stageLength, data, size);
    m_stageLength += int(size);
    return true;
}

void YRyx::Store32(unsigned char* bytes, uint32_t value) const
{
    // Read once: the bytes written could alias the flag. One swap where the file's order is not
    // the host's.
    StoreWord(bytes, value, BigEndian() != (std::endian::native == std::endian::big));
}

bool YRyx::WriteU32(uint32_t value)
{
    unsigned char bytes[4];
    Store32(bytes, value);
    return WriteBytes(bytes, 4);
}

void YRyx::AsciiWriteClean(const char* text, size_t length)
{
    if (length == 0) return;
    // Each character to replace is searched for on its own, from the last one found, so the text
    // goes out in runs between them.
    constexpr char kUnclean[3] = {'"', '\n', '\r'};
    const char* const end = text + length;
    const auto search = [end](const char* from, char c)
    {
        const void* found = std::memchr(from, c, size_t(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* next[3] = {search(text, kUnclean[0]), search(text, kUnclean[1]), search(text, kUnclean[2])};
    const char* start = text;
    for (;;)
    {
        int k = next[1] < next[0] ? 1 : 0;
        if (next[2] < next[k]) k = 2;
        const char* const hit = next[k];
        if (hit == end) break;
        WriteBytes(start, unsigned(hit - start));
        const char replacement = k == 0 ? '\'' : ' ';
        WriteBytes(&replacement, 1);
        ++m_replacedCharacters;
        start = hit + 1;
        next[k] = search(start, kUnclean[k]);
    }
    WriteBytes(start, unsigned(end - start));
}

void YRyx::AsciiWriteBlanks(int count)
{
    constexpr int kPiece = int(sizeof kBlanks) - 1;
    for (; count > 0; count -= kPiece)
        WriteBytes(kBlanks, unsigned(count < kPiece ? count : kPiece));
}

void YRyx::AsciiWriteIndent()
{
    AsciiWriteBlanks(4 * m_depth);
}

void YRyx::AsciiEndValue(unsigned length)
{
    m_asciiLineLength += int(length);
    if (m_asciiLineLength <= kAsciiWrapColumn) return;
    WriteBytes("\n", 1);
    AsciiWriteBlanks(m_asciiIndent);
    m_asciiLineLength = m_asciiIndent;
}

void YRyx::AsciiWriteValue(const char* text, unsigned length)
{
    WriteBytes(text, length);
    AsciiEndValue(length);
}

bool YRyx::CheckRawComplete()
{
    if (m_rawRemaining == 0) return GetLastErrorID() == -1;
    // The missing bytes are written as zeros, so that the record still holds what its header
    // counts and the file stays readable; the error says the value is incomplete.
    static const char kZeros[4096] = {};
    while (m_rawRemaining > 0 && m_binary && m_top != nullptr && m_top->IsOpened())
    {
        const unsigned piece = unsigned(m_rawRemaining < int64_t(sizeof kZeros) ? m_rawRemaining : sizeof kZeros);
        if (!WriteBytes(kZeros, piece)) break;
        m_rawRemaining -= piece;
    }
    m_rawRemaining = 0;
    if (GetLastErrorID() == -1) m_error.SetLastError(eInvalidData, "Write field error : raw value shorter than its size");
    return false;
}

bool YRyx::CountValue(int valueBytes)
{
    return CanWrite() && CountWritableValue(valueBytes);
}

bool YRyx::CountWritableValue(int valueBytes)
{
    if (!CheckRawComplete()) return false;
    // The value is still written: the error stops what follows.
    if (m_openFields == 0) m_error.SetLastError(eInvalidData, kFieldNotOpened);
    if (!m_binary) return true;
    PendingRecord& pending = m_pending[m_level];
    pending.count += 1;
    pending.bytes += valueBytes;
    return true;
}

bool YRyx::BeginValue(char type, int valueBytes)
{
    return CountValue(valueBytes) && (!m_binary || WriteBytes(&type, 1));
}

// ---- fields and values ----

void YRyx::BinaryBeginField(const char* name, size_t length)
{
    // Surrounding quotes are not part of a binary name.
    const char* stored = name;
    size_t storedLength = length;
    if (length > 0 && name[0] == '"')
    {
        ++stored;
        --storedLength;
        if (storedLength > 0 && stored[storedLength - 1] == '"') --storedLength;
    }
    if (storedLength > 255 || (length == 1 && name[0] == '"'))
    {
        m_error.SetLastError(eInvalidData, "Write field error : invalid field name");
        return;
    }
    if (m_openFields != 0) m_error.SetLastError(eInvalidData, "Begin Field error last field not closed");
    m_openFields = 1;
    const int position = WritePosition();
    if (position < 0)
    {
        FailWrite();
        return;
    }
    CompleteLastField(position);
    m_pending[m_level] = {position, 0, 0, 0};
    // Header placeholders, name length and name in one write.
    unsigned char header[12 + 1 + 255];
    std::memset(header, 0, 12);
    header[12] = static_cast<unsigned char>(storedLength);
    std::memcpy(header + 13, stored, storedLength);
    WriteBytes(header, unsigned(13 + storedLength));
}

[[gnu::always_inline]] inline bool YRyx::BeginField(const char* name)
{
    if (!CanWrite() || !CheckRawComplete()) return false;
    if (name == nullptr)
    {
        m_error.SetLastError(eInvalidData, kNullValue);
        return false;
    }
    const size_t length = std::strlen(name);
    if (m_depth == 0) ++m_topLevelRecords;
    if (m_binary)
        BinaryBeginField(name, length);
    else
        AsciiBeginField(name, length);
    m_asciiLineLength = m_asciiIndent = m_depth * m_depth + 4;
    return GetLastErrorID() == -1;
}

void YRyx::FieldWriteBegin(const char* name)
{
    BeginField(name);
}

void YRyx::NoteReplacedText(const std::string& field, const char* text, size_t length)
{
    std::string given(text, length);
    if (m_replacedSeen.insert(given).second) m_replacedTexts.emplace_back(field, std::move(given));
}

void YRyx::AsciiBeginField(const char* name, size_t length)
{
    m_asciiField.assign(name, length);
    if (m_openFields != 0) m_error.SetLastError(eInvalidData, "Begin Field error last field not closed");
    m_openFields = 1;
    const size_t indent = size_t(4 * m_depth);
    char line[256];
    // A name that needs neither quotes nor cleaning goes out with its indent and separator in
    // one write.
    if (length > 0 && name[0] != '"' && name[length - 1] != '"' && indent <= sizeof line &&
        length + 2 <= sizeof line - indent && std::strcspn(name, kPlainNameStops) == length)
    {
        std::memset(line, ' ', indent);
        std::memcpy(line + indent, name, length);
        std::memcpy(line + indent + length, ": ", 2);
        WriteBytes(line, unsigned(indent + length + 2));
    }
    else
    {
        // The quotes a name starts or ends with are kept (and completed); a name with
        // characters that would split it gets them.
        const bool leading = length > 0 && name[0] == '"';
        const bool trailing = length > 1 && name[length - 1] == '"';
        const char* core = name + (leading ? 1 : 0);
        const size_t coreLength = length - (leading ? 1 : 0) - (trailing ? 1 : 0);
        bool quoted = leading || trailing || coreLength == 0;
        // Unquoted, the core runs to the name's end.
        if (!quoted) quoted = std::strcspn(core, kNameSpecials) < coreLength;
        AsciiWriteIndent();
        if (quoted) WriteBytes("\"", 1);
        AsciiWriteClean(core, coreLength);
        WriteBytes(quoted ? "\": " : ": ", quoted ? 3 : 2);
    }
}

void YRyx::FieldWriteCH(char value)
{
    if (!BeginValue('C', 2)) return;
    if (m_binary)
    {
        WriteBytes(&value, 1);
    }
    else
    {
        const bool first = m_openFields <= 1;
        if (!first) WriteBytes(",", 1);
        AsciiWriteClean(&value, 1);
        AsciiEndValue(first ? 1 : 2);
    }
    EndValue();
}

void YRyx::FieldWriteC(const char* text)
{
    if (!CanWrite()) return;
    if (text == nullptr)
    {
        m_error.SetLastError(eInvalidData, kNullValue);
        return;
    }
    const size_t length = std::strlen(text);
    if (length > 0x7FFFFFFF - 5u)
    {
        m_error.SetLastError(eInvalidData, kTextTooLong);
        return;
    }
    if (!CountWritableValue(int(length) + 5)) return;
    if (m_binary)
    {
        // A short value goes out in one write, a long one in pieces.
        unsigned char value[256];
        if (length <= sizeof value - 5)
        {
            BinaryTextValue(value, text, length);
            if (!WriteBytes(value, unsigned(length + 5))) return;
        }
        else
        {
            value[0] = 'S';
            Store32(value + 1, uint32_t(length));
            if (!WriteBytes(value, 5)) return;
            const char* split = std::strstr(text, "::");
            if (split == nullptr)
            {
                WriteBytes(text, unsigned(length));
            }
            else
            {
                const size_t before = size_t(split - text);
                WriteBytes(split + 2, unsigned(length - before - 2));
                WriteBytes("\0\x01", 2);
                WriteBytes(text, unsigned(before));
            }
        }
    }
    else
    {
        const bool first = m_openFields <= 1;
        WriteBytes(first ? "\"" : ", \"", first ? 1 : 3);
        const int replacedBefore = m_replacedCharacters;
        AsciiWriteClean(text, length);
        if (m_replacedCharacters != replacedBefore) NoteReplacedText(m_asciiField, text, length);
        WriteBytes("\"", 1);
        AsciiEndValue(unsigned(length) + (first ? 2 : 4));
    }
    EndValue();
}

void YRyx::BinaryTextValue(unsigned char* out, const char* text, size_t length) const
{
    StoreText(out, text, length, BigEndian() != (std::endian::native == std::endian::big));
}

void YRyx::FieldWriteBeginWithTexts(const char* name, const char* const* texts, int count)
{
    FieldWriteBegin(name);
    int written = 0;
    if (m_binary && m_rawRemaining == 0 && CanWrite())
    {
        // Values that all fit are counted and written together.
        unsigned char values[512];
        size_t used = 0;
        bool fit = true;
        for (int i = 0; i < count && fit; ++i)
        {
            const size_t length = texts[i] != nullptr ? std::strlen(texts[i]) : sizeof values;
            fit = length + 5 <= sizeof values - used;
            if (fit)
            {
                BinaryTextValue(values + used, texts[i], length);
                used += length + 5;
            }
        }
        if (fit)
        {
            PendingRecord& pending = m_pending[m_level];
            pending.count += count;
            pending.bytes += int64_t(used);
            m_openFields += count;
            WriteBytes(values, unsigned(used));
            written = count;
        }
    }
    else if (!m_binary && m_rawRemaining == 0 && m_openFields != 0 && CanWrite())
    {
        // Values that need no cleaning and fit go out in one write, wrapped as one by one would.
        char values[512];
        size_t used = 0;
        int lineLength = m_asciiLineLength;
        bool fit = true;
        for (int i = 0; i < count && fit; ++i)
        {
            const char* text = texts[i];
            const size_t length = text != nullptr ? std::strlen(text) : sizeof values;
            fit = length + 4 <= sizeof values - used && std::strcspn(text, "\"\n\r") == length;
            if (!fit) break;
            const bool first = m_openFields + i <= 1;
            std::memcpy(values + used, first ? "\"" : ", \"", first ? 1 : 3);
            used += first ? 1 : 3;
            std::memcpy(values + used, text, length);
            used += length;
            values[used++] = '"';
            lineLength += int(length) + (first ? 2 : 4);
            if (lineLength <= kAsciiWrapColumn) continue;
            fit = size_t(m_asciiIndent) + 1 <= sizeof values - used;
            if (!fit) break;
            values[used++] = '\n';
            std::memset(values + used, ' ', size_t(m_asciiIndent));
            used += size_t(m_asciiIndent);
            lineLength = m_asciiIndent;
        }
        if (fit)
        {
            m_openFields += count;
            m_asciiLineLength = lineLength;
            WriteBytes(values, unsigned(used));
            written = count;
        }
    }
    for (int i = written; i < count; ++i)
        FieldWriteC(texts[i]);
}

YRyx::RecordValues::RecordValues(const YRyx& file)
    : m_binary(file.m_binary), m_swap(file.BigEndian() != (std::endian::native == std::endian::big)), m_bigEndian(file.BigEndian()),
      m_ticks(file.SectionVersion() > 2000), m_capacity(sizeof m_inline)
{
}

void YRyx::RecordValues::ClearReplaced()
{
    m_replacedTexts.clear();
    m_replaced = 0;
}

unsigned char* YRyx::RecordValues::Append(size_t bytes)
{
    if (m_refused != nullptr) return nullptr;
    if (bytes > m_capacity - m_size)
    {
        const size_t capacity = std::max(m_capacity * 2, m_size + bytes);
        auto grown = std::make_unique<unsigned char[]>(capacity);
        std::memcpy(grown.get(), m_heap ? m_heap.get() : m_inline, m_size);
        m_heap = std::move(grown);
        m_capacity = capacity;
    }
    unsigned char* at = (m_heap ? m_heap.get() : m_inline) + m_size;
    m_size += bytes;
    ++m_count;
    return at;
}

void YRyx::RecordValues::Text(const char* text)
{
    if (m_refused != nullptr) return;
    if (text == nullptr)
    {
        m_refused = kNullValue;
        return;
    }
    const size_t length = std::strlen(text);
    if (length > 0x7FFFFFFF - 5u)
    {
        m_refused = kTextTooLong;
        return;
    }
    if (m_binary)
        StoreText(Append(length + 5), text, length, m_swap);
    else
        AsciiText(text, length);
}

void YRyx::RecordValues::Number(char type, uint64_t bits, int bytes)
{
    unsigned char* out = Append(size_t(bytes) + 1);
    if (out != nullptr) StoreNumber(out, type, bits, bytes, m_bigEndian, m_swap);
}

void YRyx::RecordValues::AsciiNumber(const char* text, size_t length)
{
    unsigned char* out = Append(1 + length);
    if (out == nullptr) return;
    out[0] = ',';
    std::memcpy(out + 1, text, length);
}

void YRyx::RecordValues::AsciiText(const char* text, size_t length)
{
    unsigned char* out = Append(4 + length);
    if (out == nullptr) return;
    std::memcpy(out, ", \"", 3);
    char* const at = reinterpret_cast<char*>(out + 3);
    std::memcpy(at, text, length);
    at[length] = '"';
    // What AsciiWriteClean replaces, and counts; text ends at length (the caller measured it).
    const int replacedBefore = m_replaced;
    for (size_t i = std::strcspn(text, "\"\n\r"); i < length; i += 1 + std::strcspn(text + i + 1, "\"\n\r"))
    {
        at[i] = text[i] == '"' ? '\'' : ' ';
        ++m_replaced;
    }
    if (m_replaced != replacedBefore) m_replacedTexts.emplace_back(text, length);
}

void YRyx::RecordValues::Int(int32_t value)
{
    if (m_binary) return Number('I', static_cast<uint32_t>(value), 4);
    char text[16];
    AsciiNumber(text, size_t(IntTextEnd(text, text + sizeof text, value) - text));
}

void YRyx::RecordValues::Double(double value)
{
    if (m_binary) return Number('D', std::bit_cast<uint64_t>(value), 8);
    char text[64];
    AsciiNumber(text, size_t(DoubleTextEnd(text, value) - text));
}

void YRyx::RecordValues::Time(YTime time)
{
    if (!m_ticks)
        Double(time.GetSecondDouble());
    else if (m_binary)
        Number('L', static_cast<uint64_t>(time.Get()), 8);
    else
    {
        char text[32];
        AsciiNumber(text, size_t(IntTextEnd(text, text + sizeof text, time.Get()) - text));
    }
}

void YRyx::AsciiWriteRecord(const char* name, const RecordValues& values)
{
    // The file checked once, as in BinaryWriteRecord.
    if (m_binary || values.m_binary || !BeginField(name)) return;
    const char* data = reinterpret_cast<const char*>(values.m_heap ? values.m_heap.get() : values.m_inline);
    const char* const end = data + values.m_size;
    // The record's first value goes without its separator.
    if (data < end) data += data[1] == ' ' ? 2 : 1;
    if (m_asciiLineLength + (end - data) <= kAsciiWrapColumn)
    {
        // No value reaches past the wrap column: all in one write.
        WriteBytes(data, unsigned(end - data));
        m_asciiLineLength += int(end - data);
    }
    else
    {
        // Runs of values up to each wrap.
        const char* run = data;
        for (const char* at = data; at < end && GetLastErrorID() == -1;)
        {
            // A text runs to its closing quote, a number to the next separator.
            const char* next = at + 1;
            if (*at == '"' || (at + 1 < end && at[1] == ' '))
            {
                const char* text = at + (*at == '"' ? 1 : 3);
                next = static_cast<const char*>(std::memchr(text, '"', size_t(end - text))) + 1;
            }
            else
            {
                while (next < end && *next != ',')
                    ++next;
            }
            m_asciiLineLength += int(next - at);
            at = next;
            if (m_asciiLineLength <= kAsciiWrapColumn) continue;
            WriteBytes(run, unsigned(at - run));
            run = at;
            WriteBytes("\n", 1);
            AsciiWriteBlanks(m_asciiIndent);
            m_asciiLineLength = m_asciiIndent;
        }
        WriteBytes(run, unsigned(end - run));
    }
    m_replacedCharacters += values.m_replaced;
    for (const std::string& text : values.m_replacedTexts)
        NoteReplacedText(name, text.data(), text.size());
    m_openFields += values.m_count;
    if (GetLastErrorID() != -1) return;
    if (values.m_refused != nullptr)
    {
        m_error.SetLastError(eInvalidData, values.m_refused);
        return;
    }
    WriteBytes("\n", 1); // FieldWriteEnd
    m_openFields = 0;
}

void YRyx::BinaryWriteRecord(const char* name, const RecordValues& values)
{
    // The file checked once, as FieldWriteBegin does: nothing below closes it, and an error stops
    // the rest as each FieldWrite call's own check would.
    if (!m_binary || !values.m_binary || !BeginField(name)) return;
    PendingRecord& pending = m_pending[m_level];
    pending.count += values.m_count;
    pending.bytes += int64_t(values.m_size);
    m_openFields += values.m_count;
    // In pieces that a 32-bit size holds.
    const unsigned char* data = values.m_heap ? values.m_heap.get() : values.m_inline;
    constexpr size_t kPiece = size_t(1) << 30;
    if (values.m_size <= kPiece)
        WriteBytes(data, unsigned(values.m_size));
    else
        for (size_t left = values.m_size; left > 0 && GetLastErrorID() == -1;)
        {
            const size_t piece = std::min(left, kPiece);
            WriteBytes(data, unsigned(piece));
            data += piece;
            left -= piece;
        }
    if (GetLastErrorID() != -1) return;
    if (values.m_refused != nullptr)
    {
        m_error.SetLastError(eInvalidData, values.m_refused);
        return;
    }
    m_openFields = 0; // FieldWriteEnd
}

template <class Format> void YRyx::WriteNumberValue(char type, uint64_t bits, int bytes, Format format)
{
    if (!CountValue(bytes + 1)) return;
    if (m_binary)
    {
        // Type code and bits in one write.
        unsigned char value[9];
        const bool big = BigEndian();
        StoreNumber(value, type, bits, bytes, big, big != (std::endian::native == std::endian::big));
        if (!WriteBytes(value, unsigned(bytes + 1))) return;
    }
    else
    {
        char text[80] = {','};
        const char* end = format(text + 1, text + sizeof text);
        const bool first = m_openFields <= 1;
        AsciiWriteValue(text + (first ? 1 : 0), unsigned(end - text) - (first ? 1 : 0));
    }
    EndValue();
}

void YRyx::FieldWriteI(int32_t value)
{
    WriteNumberValue('I', static_cast<uint32_t>(value), 4,
                     [value](char* first, char* last) { return IntTextEnd(first, last, value); });
}

void YRyx::FieldWriteLL(int64_t value)
{
    WriteNumberValue('L', static_cast<uint64_t>(value), 8,
                     [value](char* first, char* last) { return IntTextEnd(first, last, value); });
}

void YRyx::FieldWriteF(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteNumberValue('F', bits, 4, [value](char* first, char* last) { return FloatTextEnd(first, last, value); });
}

void YRyx::FieldWriteD(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteNumberValue('D', bits, 8, [value](char* first, char*) { return DoubleTextEnd(first, value); });
}

void YRyx::FieldWriteR(const void* buffer, int length)
{
    if (!m_binary) return;
    if (BinaryWriteRawSize(length)) BinaryWriteRawBlock(buffer, length);
}

void YRyx::FieldWriteT(YTime time)
{
    if (SectionVersion() > 2000)
        FieldWriteLL(time.Get());
    else
        FieldWriteD(time.GetSecondDouble());
}

void YRyx::FieldWriteTS(YTimeSpan span)
{
    FieldWriteT(span.GetStart());
    FieldWriteT(span.GetStop());
}

bool YRyx::BinaryWriteRawSize(int length)
{
    if (!CanWrite() || !CheckRawComplete()) return false;
    if (m_openFields == 0 || length < 0)
    {
        m_error.SetLastError(eInvalidData, m_openFields == 0 ? kFieldNotOpened : "Write field error : negative length");
        return false;
    }
    if (m_binary)
    {
        PendingRecord& pending = m_pending[m_level];
        pending.count += 1;
        pending.bytes += int64_t(length) + 5;
        const char type = 'R';
        if (WriteBytes(&type, 1) && WriteU32(uint32_t(length))) m_rawRemaining = length;
    }
    ++m_openFields;
    return GetLastErrorID() == -1;
}

bool YRyx::BinaryWriteRawBlock(const void* buffer, int length)
{
    // Written even after an error (like the other operations that end records), but never more
    // bytes than the raw value announced.
    if (length < 0 || (buffer == nullptr && length > 0))
    {
        if (GetLastErrorID() == -1) m_error.SetLastError(eInvalidData, kNullValue);
        return false;
    }
    if (!m_binary || length == 0) return true;
    if (m_top == nullptr || !m_top->IsOpened()) return false;
    if (length > m_rawRemaining)
    {
        if (GetLastErrorID() == -1) m_error.SetLastError(eInvalidData, "Write field error : raw value longer than its size");
        return false;
    }
    m_rawRemaining -= length;
    return WriteBytes(buffer, unsigned(length));
}

void YRyx::FieldWriteEnd()
{
    if (!CanWrite() || !CheckRawComplete()) return;
    if (!m_binary) WriteBytes("\n", 1);
    m_openFields = 0;
}

void YRyx::FieldWriteBlockBegin()
{
    if (!CanWrite() || !CheckRawComplete()) return;
    if (m_openFields == 0) m_error.SetLastError(eInvalidData, kFieldNotOpened);
    if (m_depth >= kMaxLevels - 1)
    {
        m_error.SetLastError(eInvalidData, "Write field error : blocks nested too deep");
        return;
    }
    m_openFields = 0;
    if (m_binary)
    {
        ++m_level;
        m_pending[m_level] = {};
    }
    else
    {
        WriteBytes(" {\n", 3);
    }
    ++m_depth;
}

void YRyx::FieldWriteBlockEnd()
{
    if (!CanWrite() || !CheckRawComplete()) return;
    if (m_depth == 0)
    {
        m_error.SetLastError(eInvalidData, "Write field error : no block open");
        return;
    }
    --m_depth;
    if (m_binary)
    {
        BinaryCloseFieldList();
        --m_level;
    }
    else
    {
        AsciiWriteIndent();
        WriteBytes("}", 1);
        m_openFields = 0;
    }
}

void YRyx::FieldWriteObjectBegin(const char* name, const char* objectName, const char* type)
{
    FieldWriteBegin(name);
    FieldWriteC(objectName);
    FieldWriteBlockBegin();
    if (type == nullptr) return;
    FieldWriteBegin("Type");
    FieldWriteC(type);
    FieldWriteEnd();
}

void YRyx::FieldWriteObjectEnd()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

void YRyx::WriteComments(const char* text)
{
    if (GetLastErrorID() != -1) return;
    if (m_top == nullptr || !m_top->IsOpened())
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return;
    }
    if (m_binary) return;
    if (text == nullptr || *text == '\0')
    {
        WriteBytes("\n", 1);
        return;
    }
    // A line end would turn the rest of the text into records.
    AsciiWriteIndent();
    WriteBytes(";", 1);
    AsciiWriteClean(text, std::strlen(text));
    WriteBytes("\n", 1);
}

void YRyx::BinaryCompleteLastField(int endOffset)
{
    if (!m_binary || m_top == nullptr || !m_top->IsOpened()) return;
    CompleteLastField(endOffset);
}

void YRyx::CompleteLastField(int endOffset)
{
    PendingRecord& pending = m_pending[m_level];
    if (pending.start == 0) return;
    pending.end = endOffset;
    unsigned char header[12];
    Store32(header, uint32_t(endOffset));
    Store32(header + 4, uint32_t(pending.count));
    Store32(header + 8, uint32_t(pending.bytes));
    // Most records are still in the stage: filled in there.
    if (m_stageLength > 0 && pending.start >= m_stageStart &&
        pending.start + int64_t(sizeof header) <= m_stageStart + m_stageLength)
    {
        std::memcpy(m_stage + (pending.start - m_stageStart), header, sizeof header);
        return;
    }
    if (!FlushStage()) return;
    const int here = m_top->GetPosition();
    m_top->SetPosition(pending.start);
    if (m_top->GetPosition() != pending.start)
    {
        FailWrite();
        return;
    }
    WriteThrough(header, sizeof header);
    m_top->SetPosition(here);
}

void YRyx::BinaryCloseFieldList()
{
    if (!m_binary || m_top == nullptr || !m_top->IsOpened()) return;
    const int position = WritePosition();
    if (position < 0)
    {
        FailWrite();
        return;
    }
    BinaryCompleteLastField(position);
    // The null record is never completed into a real record: the level forgets it.
    m_pending[m_level] = {};
    static const unsigned char kNullRecord[13] = {};
    WriteBytes(kNullRecord, sizeof kNullRecord);
}

} // namespace ryxsdk_600
