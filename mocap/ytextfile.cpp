// The text file reader and writer of the motion-capture formats.
#include "mocap/ytextfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace ryxsdk_600
{

namespace
{

bool EqualsNoCase(const char* text, const char* word)
{
    // A text shorter than the word ends the loop too, since its NUL differs from the word's next
    // character, so nothing past the text's end is read.
    for (; *word; ++text, ++word)
        if (YAsciiToLower(*text) != YAsciiToLower(*word)) return false;
    // The text must end where the word does: "INF" equals "inf", "inf 2" does not.
    return *text == '\0';
}

// Characters that can belong to a number's text: digits, letters (exponents, hexadecimal digits,
// inf, nan), the point, signs, and the parentheses and underscore of "nan(...)".
bool IsNumberChar(char c)
{
    return YAsciiIsAlnum(c) || c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

// The value a conversion out of range stands for: an infinity when the magnitude was too large,
// zero when too small (the exponent's sign, or without one, whether a digit other than 0 comes
// before the point).
double OutOfRange(const char* first, const char* last, bool hex)
{
    // A hexadecimal number marks its exponent with p, because e is one of its digits.
    const char exponentLower = hex ? 'p' : 'e';
    // With an exponent its sign decides: "1e-400" becomes 0 and "1e400" an infinity. The number's
    // own sign is left to the caller.
    for (const char* p = first; p < last; ++p)
        if (YAsciiToLower(*p) == exponentLower)
            return p + 1 < last && p[1] == '-' ? 0.0 : std::numeric_limits<double>::infinity();
    for (const char* p = first; p < last && *p != '.'; ++p)
        if (*p != '0') return std::numeric_limits<double>::infinity();
    return 0.0;
}

} // namespace

// The string delimiters start out equal to the delimiters. Their initializer reads m_delimiters,
// so that member must stay declared before m_stringDelimiters. Null texts become "", which leaves
// the pointers usable without a test.
YTextFile::YTextFile(const char* formatName, const char* delimiters, const char* comments,
                     bool exactCaseInfinity, bool messagesEnabled)
    : m_formatName(formatName ? formatName : ""), m_delimiters(delimiters ? delimiters : ""),
      m_stringDelimiters(m_delimiters), m_comments(comments ? comments : ""),
      m_exactCaseInfinity(exactCaseInfinity), m_messagesEnabled(messagesEnabled)
{
    m_buffer = static_cast<char*>(std::malloc(m_bufferSize));
    // As a failed operator new: the read or write that makes the file fails for memory.
    if (!m_buffer) throw std::bad_alloc();
    // The cursor points at a terminated text from here on, so the readers can test *m_cursor even
    // when no file is open.
    m_buffer[0] = '\0';
    m_cursor = m_buffer;
    FillTable(m_isDelimiter, m_delimiters);
    FillTable(m_isStringDelimiter, m_stringDelimiters);
    FillTable(m_isComment, m_comments);
}

YTextFile::~YTextFile()
{
    // A file being written that was never closed is an unfinished write: the target stays as it was.
    if (m_writing) m_writer.Abandon();
    // Close commits whenever m_writing is set, so the flag must be cleared first or the abandoned
    // file would go through Commit.
    m_writing = false;
    Close();
    std::free(m_buffer);
}

void YTextFile::FillTable(bool* table, const char* set)
{
    // The entry for NUL is never set, because the loop stops at the set's end. Every loop that
    // skips delimiters by this table relies on that to stop at the end of the line. Lookups use
    // the character as it stands, so a letter in a set matches in its lower-case form.
    std::fill(table, table + 256, false);
    for (const char* p = set; p && *p; ++p)
        table[static_cast<unsigned char>(YAsciiToLower(*p))] = true;
}

bool YTextFile::IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int YTextFile::Fail(const char* cause, bool withLine)
{
    if (m_failure.IsEmpty() && cause && *cause)
    {
        m_failure = cause;
        m_failureLine = withLine ? m_lineNumber : 0;
    }
    return 0;
}

int YTextFile::FailOtherKind(const char* cause, bool withLine)
{
    // This must be read before Fail, after which the text may be set either way. A later call then
    // cannot turn an earlier failure of another sort into a wrong-format one.
    const bool first = m_failure.IsEmpty();
    Fail(cause, withLine);
    if (first && !m_failure.IsEmpty()) m_otherKind = true;
    return 0;
}

void YTextFile::MarkOtherKind()
{
    if (!m_failure.IsEmpty()) m_otherKind = true;
}

int YTextFile::FailOutOfMemory()
{
    // The flag is set even when an earlier cause keeps its text, so IsOutOfMemory can be true
    // beside a different message.
    m_outOfMemory = true;
    return Fail("not enough memory");
}

void YTextFile::ClearFailure()
{
    m_failure.Empty();
    m_failureLine = 0;
    m_outOfMemory = false;
    m_otherKind = false;
}

int YTextFile::Open(const char* path, const char* mode)
{
    // Closing comes before the resets, because Close commits a file still being written and may
    // set m_writeError, which has to start at 0 for the new file.
    if (IsOpen()) Close();
    ClearFailure();
    m_writeError = 0;
    m_lineNumber = 0;
    // The object counts as at its end until the open succeeds, so each early return leaves it in
    // that state.
    m_atEnd = true;
    if (!path || !*path || !mode || std::strchr(mode, '+')) return 1;
    if (mode[0] == 'r')
    {
        // Only a regular file has a known size, which bounds the line buffer and the counts a
        // header may claim.
        m_file = YOpenRegularFile(path, &m_fileSize);
        if (!m_file) return 1;
    }
    else if (mode[0] == 'w')
    {
        if (!m_writer.Open(path, path)) return 1;
        m_writing = true;
    }
    else
        return 1;
    m_atEnd = false;
    // The result is not an error of Open: a file with nothing but blank and comment lines opens
    // with 0 and IsAtEnd true. For a file being written m_file is null, so this call just empties
    // the line and sets m_atEnd again.
    FirstLine();
    return 0;
}

int YTextFile::Close()
{
    int result = 1;
    if (m_file)
    {
        result = std::fclose(m_file) == 0 ? 0 : 1;
        m_file = nullptr;
    }
    else if (m_writing)
    {
        // Without this, an errno left by some earlier call could be taken for the reason of a
        // failed commit. A reason already kept from a failed write is not replaced.
        errno = 0;
        result = m_writer.Commit() ? 0 : 1;
        if (result != 0 && m_writeError == 0) m_writeError = errno;
    }
    // The reading state is reset, but the recorded failure and m_writeError stay, so a caller can
    // still ask for them after closing.
    m_writing = false;
    m_fileSize = 0;
    m_atEnd = true;
    m_lineNumber = 0;
    m_buffer[0] = '\0';
    m_cursor = m_buffer;
    return result;
}

const char* YTextFile::SetDel(const char* set)
{
    // The string delimiters do not follow this change: GetString still ends a word at its own set,
    // then skips what this one holds. The returned pointer can be passed back to restore the
    // former set.
    const char* previous = m_delimiters;
    m_delimiters = set ? set : "";
    FillTable(m_isDelimiter, m_delimiters);
    return previous;
}

const char* YTextFile::SetStringDel(const char* set)
{
    const char* previous = m_stringDelimiters;
    m_stringDelimiters = set ? set : "";
    FillTable(m_isStringDelimiter, m_stringDelimiters);
    return previous;
}

const char* YTextFile::Strip(const char* text) const
{
    if (!text) return nullptr;
    while (m_isDelimiter[static_cast<unsigned char>(*text)])
        ++text;
    return text;
}

bool YTextFile::Find(const char* set, char c)
{
    for (const char* p = set; p && *p; ++p)
        if (YAsciiToLower(*p) == c) return true;
    return false;
}

const char* YTextFile::CmpTok(const char* text, const char* token)
{
    // This is a prefix match, so "Frame" also matches the start of "FrameRate", and an empty token
    // matches at once and returns text itself.
    if (!text || !token) return nullptr;
    for (; *token; ++text, ++token)
        if (YAsciiToLower(*text) != YAsciiToLower(*token)) return nullptr;
    return text;
}

void YTextFile::SkipDelimiters()
{
    while (m_isDelimiter[static_cast<unsigned char>(*m_cursor)])
        ++m_cursor;
}

bool YTextFile::LoadLineInBuffer(size_t offset)
{
    if (!m_file || offset >= m_bufferSize) return false;
    // Text before offset is kept, and length counts the characters held so far, without the NUL.
    size_t length = offset;
    for (;;)
    {
        if (m_bufferSize - length < 2)
        {
            // Grown geometrically, but never past what the whole file needs.
            size_t grown = std::max(length + kBufferStep, m_bufferSize * 2);
            // The 2 extra bytes are for the NUL and for the read that meets the end of the file. A
            // 12000-byte file whose line fills the first 10240 bytes gets a buffer of 12002, not
            // 20480.
            if (m_fileSize + 2 < grown) grown = size_t(m_fileSize + 2);
            // A file that grew since it was opened: the rest of the line comes as the next one.
            if (grown <= m_bufferSize) return true;
            char* bigger = static_cast<char*>(std::realloc(m_buffer, grown));
            // A line cut where memory ran out would read as a shorter one: the read fails as it
            // does when any of its containers cannot grow.
            if (!bigger) throw std::bad_alloc();
            m_buffer = bigger;
            // The block may have moved, so the cursor is set to its new start. Pointers taken
            // earlier from GetLine or GetCursor are no longer valid.
            m_cursor = m_buffer;
            m_bufferSize = grown;
        }
        // A line ends at a line feed, or at a carriage return that no line feed follows (the line
        // end of other systems), which stays in the line as a delimiter. A NUL byte inside the
        // line ends its text, as it would for the C library's line reader.
        const size_t room = m_bufferSize - length;
        size_t got = 0;
        bool complete = false, ended = false;
        // One place is kept for the NUL. When the room runs out before the line ends, the outer
        // loop enlarges the buffer and goes on from length.
        while (!complete && got + 1 < room)
        {
            const int c = getc_unlocked(m_file);
            if (c == EOF)
            {
                complete = ended = true;
                break;
            }
            m_buffer[length + got++] = char(c);
            if (c == '\n') complete = true;
            if (c == '\r')
            {
                // The character after a carriage return is looked at and put back. If it is a line
                // feed, the loop goes on to read it, so the pair ends one line and not two.
                const int next = getc_unlocked(m_file);
                if (next != EOF) ungetc(next, m_file);
                complete = next != '\n';
            }
        }
        m_buffer[length + got] = '\0';
        length += got;
        // Only an end of file with nothing read is a failure; a last line without a line end is
        // still delivered.
        if (ended && length == offset) return false;
        if (complete) return true;
    }
}

bool YTextFile::FirstLine()
{
    if (!m_file || std::fseek(m_file, 0, SEEK_SET) != 0)
    {
        m_atEnd = true;
        m_buffer[0] = '\0';
        m_cursor = m_buffer;
        return false;
    }
    return NextLine();
}

bool YTextFile::NextLine()
{
    while (LoadLineInBuffer(0))
    {
        // Blank and comment lines are counted as well, so the number in a message is that of the
        // physical line. The count stops at INT_MAX instead of overflowing.
        if (m_lineNumber < INT_MAX) ++m_lineNumber;
        char* p = m_buffer;
        while (m_isDelimiter[static_cast<unsigned char>(*p)])
            ++p;
        // A line is blank when it holds nothing but delimiters, so the line-end characters must be
        // in the delimiter set for empty lines to be passed over.
        if (*p == '\0' || m_isComment[static_cast<unsigned char>(*p)]) continue;
        char* end = p + std::strlen(p);
        // The text at p is not empty here, so end[-1] exists.
        if (end[-1] == '\n') end[-1] = '\0';
        m_cursor = p;
        m_atEnd = false;
        return true;
    }
    m_atEnd = true;
    m_buffer[0] = '\0';
    m_cursor = m_buffer;
    return false;
}

void YTextFile::InitTokens(YToken* table)
{
    for (int i = 0; table && table[i].mToken && table[i].mToken[0]; ++i)
        table[i].mCount = 0;
}

int YTextFile::Handle(YToken* table)
{
    // The first matching entry wins and the match is by prefix, so a longer keyword must stand
    // before a shorter one that begins it.
    for (int i = 0; table && table[i].mToken && table[i].mToken[0]; ++i)
        if (const char* after = CmpTok(m_cursor, table[i].mToken))
        {
            // Adding the distance moves the non-const cursor without casting away the const of the
            // returned pointer.
            m_cursor += after - m_cursor;
            SkipDelimiters();
            ++table[i].mCount;
            return i;
        }
    return -1;
}

int YTextFile::Check(const YToken* table) const
{
    for (int i = 0; table && table[i].mToken && table[i].mToken[0]; ++i)
        if (CmpTok(m_cursor, table[i].mToken)) return i;
    return -1;
}

bool YTextFile::PeakChar(char& c) const
{
    if (*m_cursor == '\0') return false;
    c = *m_cursor;
    return true;
}

bool YTextFile::GetChar(char& c)
{
    if (*m_cursor == '\0') return false;
    c = *m_cursor++;
    return true;
}

bool YTextFile::GetString(char* buffer, int length)
{
    if (!buffer || *m_cursor == '\0') return false;
    int n = 0;
    // A word longer than length is split, not skipped: with length 4, "Spine1" gives "Spin" and
    // the next call starts at "e1". A string delimiter at the cursor gives an empty word and still
    // returns true.
    while (n < length && m_cursor[n] != '\0' && !m_isStringDelimiter[static_cast<unsigned char>(m_cursor[n])])
    {
        buffer[n] = m_cursor[n];
        ++n;
    }
    buffer[n] = '\0';
    m_cursor += n;
    SkipDelimiters();
    return true;
}

bool YTextFile::GetString(YString& text)
{
    if (*m_cursor == '\0') return false;
    // The whole word, however long: a name cut short would lose its end, and the end would read as
    // the next word.
    size_t n = 0;
    while (m_cursor[n] != '\0' && !m_isStringDelimiter[static_cast<unsigned char>(m_cursor[n])])
        ++n;
    text = YString(m_cursor, unsigned(n));
    m_cursor += n;
    SkipDelimiters();
    return true;
}

bool YTextFile::GetInteger(int& value)
{
    if (*m_cursor == '\0') return false;
    // The number is read into a local, so value keeps its content when nothing converts. The scan
    // stops at the first character that is not a digit: "12.5" gives 12 and leaves ".5" at the
    // cursor.
    int read = 0;
    const char* after = ScanInteger(m_cursor, read);
    if (!after) return false;
    value = read;
    m_cursor += after - m_cursor;
    SkipDelimiters();
    return true;
}

bool YTextFile::GetDouble(double& value, double scale)
{
    if (*m_cursor == '\0') return false;
    // The word must be all that is left of the line. Other spellings go on to ScanDouble, whose
    // result is multiplied by the scale, while the two words here are not.
    auto rest = [this](const char* word)
    { return m_exactCaseInfinity ? std::strcmp(m_cursor, word) == 0 : EqualsNoCase(m_cursor, word); };
    if (rest("-inf"))
    {
        value = -std::numeric_limits<double>::infinity();
        m_cursor += 4;
    }
    else if (rest("inf"))
    {
        value = std::numeric_limits<double>::infinity();
        m_cursor += 3;
    }
    else
    {
        double read = 0.0;
        const char* after = ScanDouble(m_cursor, read);
        if (!after) return false;
        value = read * scale;
        m_cursor += after - m_cursor;
    }
    SkipDelimiters();
    return true;
}

bool YTextFile::GetPair(double* pair, double scale)
{
    if (!pair) return false;
    // Reading goes through a local pointer and array, so a failure at the second number leaves
    // both pair and the cursor as they were.
    const char* p = m_cursor;
    double values[2];
    for (double& v : values)
    {
        // Unlike in GetDouble, the word may be followed by more text, as the first of two values
        // must be. With a scale of 0.5, "-inf 90" gives minus infinity and 45.
        if (p[0] == '-' && CmpTok(p + 1, "inf"))
        {
            v = -std::numeric_limits<double>::infinity();
            p += 4;
        }
        else if (CmpTok(p, "inf"))
        {
            v = std::numeric_limits<double>::infinity();
            p += 3;
        }
        else
        {
            double read = 0.0;
            const char* after = ScanDouble(p, read);
            if (!after) return false;
            v = read * scale;
            p = after;
        }
        while (m_isDelimiter[static_cast<unsigned char>(*p)])
            ++p;
    }
    pair[0] = values[0];
    pair[1] = values[1];
    m_cursor += p - m_cursor;
    return true;
}

bool YTextFile::GetVector(double* vector, double scale)
{
    if (!vector) return false;
    const char* p = m_cursor;
    double values[3];
    for (double& v : values)
    {
        // Between the numbers just white space is passed over, by ScanDouble, and not the
        // delimiter set: "1 2 3" reads, while "1, 2, 3" fails at the first comma. On failure the
        // vector and the cursor are unchanged.
        double read = 0.0;
        const char* after = ScanDouble(p, read);
        if (!after) return false;
        v = read * scale;
        p = after;
    }
    std::copy(values, values + 3, vector);
    m_cursor += p - m_cursor;
    SkipDelimiters();
    return true;
}

uint64_t YTextFile::GetRemainingBytes() const
{
    if (!m_file) return 0;
    // The current line is already in the buffer, so the position lies behind it and its unread
    // part is not counted.
    const long position = std::ftell(m_file);
    if (position < 0) return 0;
    // The comparison keeps the unsigned difference from wrapping when the file has grown past its
    // size at opening.
    return m_fileSize > uint64_t(position) ? m_fileSize - uint64_t(position) : 0;
}

const char* YTextFile::ScanDouble(const char* text, double& value)
{
    if (!text) return nullptr;
    const char* p = text;
    while (IsWhite(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // The sign was taken by hand because from_chars refuses a plus. It does accept a minus, so
    // without this test "--5" would convert.
    if (*p == '+' || *p == '-') return nullptr;
    // This only bounds what from_chars may look at; where the number ends is its decision, as in
    // "1.5abc", which stops after 1.5.
    const char* last = p;
    while (IsNumberChar(*last))
        ++last;
    double v = 0.0;
    std::from_chars_result result{nullptr, std::errc::invalid_argument};
    bool hex = false;
    // from_chars does not accept the 0x prefix, so it is skipped here: "0x1p4" gives 16. When no
    // hexadecimal digit follows, as in "0xg", the decimal conversion below reads the 0 and stops
    // at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p + 2 < last && p[2] != '+' && p[2] != '-')
    {
        result = std::from_chars(p + 2, last, v, std::chars_format::hex);
        hex = result.ec != std::errc::invalid_argument;
    }
    if (!hex) result = std::from_chars(p, last, v, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return nullptr;
    // from_chars leaves v untouched when the value is out of range, so it would stay 0 even for a
    // number that is too large.
    if (result.ec == std::errc::result_out_of_range) v = OutOfRange(hex ? p + 2 : p, result.ptr, hex);
    // Negating last gives "-1e400" minus infinity and keeps the sign of "-0".
    value = negative ? -v : v;
    return result.ptr;
}

const char* YTextFile::ScanInteger(const char* text, int& value)
{
    if (!text) return nullptr;
    const char* p = text;
    while (IsWhite(*p))
        ++p;
    if (*p == '+') ++p;
    // The end is found by hand since from_chars needs a range. A lone minus or a number such as
    // 2147483648 converts nothing, and value is left alone.
    const char* last = *p == '-' ? p + 1 : p;
    while (*last >= '0' && *last <= '9')
        ++last;
    int v = 0;
    const std::from_chars_result result = std::from_chars(p, last, v);
    if (result.ec != std::errc()) return nullptr;
    value = v;
    return result.ptr;
}

const char* YTextFile::PrintNumber(char* out, double value, char format, int precision)
{
    const std::chars_format kind = format == 'f' ? std::chars_format::fixed : std::chars_format::general;
    if (precision < 0) precision = 6;
    // One character is held back for the NUL, which to_chars does not write. If the text does not
    // fit, the result is an empty string.
    const std::to_chars_result result = std::to_chars(out, out + kNumberTextSize - 1, value, kind, precision);
    *(result.ec == std::errc() ? result.ptr : out) = '\0';
    return out;
}

const char* YTextFile::PrintExactNumber(char* out, double value, char format, int precision)
{
    // The usual form is tried first and kept if it loses nothing: with 'g' and 6 digits, 29.97
    // stays "29.97", but 23.976023976 would print as "23.976" and so takes the shortest exact text
    // below.
    PrintNumber(out, value, format, precision);
    double back = 0.0;
    const char* end = out + std::strlen(out);
    if (std::from_chars(out, end, back).ptr == end && back == value) return out;
    const std::to_chars_result result = std::to_chars(out, out + kNumberTextSize - 1, value);
    *(result.ec == std::errc() ? result.ptr : out) = '\0';
    return out;
}

bool YTextFile::WriteText(const char* text, size_t length)
{
    if (!m_writing) return false;
    // The first failure's reason stands: later writes fail for the same one.
    errno = 0;
    if (m_writer.Write(text, length)) return true;
    if (m_writeError == 0) m_writeError = errno;
    return false;
}

int YTextFile::Print(int indent, const char* format, ...)
{
    if (!m_writing || !format) return -1;
    for (int i = 0; i < indent; ++i)
        WriteText("  ", 2);
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    if (m_printText.size() < 256) m_printText.resize(256);
    int length = std::vsnprintf(m_printText.data(), m_printText.size(), format, args);
    // vsnprintf returns the full length without the NUL, so a length equal to the buffer's size is
    // already cut. The larger buffer is kept for later calls.
    if (length >= 0 && size_t(length) >= m_printText.size())
    {
        m_printText.resize(size_t(length) + 1);
        length = std::vsnprintf(m_printText.data(), m_printText.size(), format, again);
    }
    va_end(again);
    va_end(args);
    if (length < 0 || !WriteText(m_printText.data(), size_t(length))) return -1;
    return length;
}

int YTextFile::Message(YTextFileCallback callback, const char* kind, int result, const char* format,
                       va_list args)
{
    if (!m_messagesEnabled || !callback || !format) return result;
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, " read %s (line %d): ", kind, m_lineNumber);
    std::string text = std::string(m_formatName) + prefix;
    va_list again;
    va_copy(again, args);
    // This pass only measures, and it uses up args; the text is formed from the copy.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0)
    {
        const size_t start = text.size();
        // The extra character is room for the NUL that vsnprintf writes, and the last resize takes
        // it off again.
        text.resize(start + size_t(length) + 1);
        std::vsnprintf(text.data() + start, size_t(length) + 1, format, again);
        text.resize(start + size_t(length));
    }
    va_end(again);
    // The text lives until this call returns, so a callback that needs it longer must copy it.
    callback(text.c_str());
    return result;
}

int YTextFile::Debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Message(m_debugCallback, "debug", 0, format, args);
    va_end(args);
    return result;
}

int YTextFile::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Message(m_warningCallback, "warning", 0, format, args);
    va_end(args);
    return result;
}

int YTextFile::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The cause of a refused read is kept whether or not messages are on.
    if (m_failure.IsEmpty() && format)
    {
        // Message still needs args after this, so the cause is formed from a copy. It is cut at
        // 511 characters.
        va_list again;
        va_copy(again, args);
        char cause[512];
        std::vsnprintf(cause, sizeof cause, format, again);
        va_end(again);
        // Messages may end in a line feed or blanks; these are taken off the cause, and the
        // callback still gets them.
        size_t length = std::strlen(cause);
        while (length > 0 && (cause[length - 1] == '\n' || cause[length - 1] == ' '))
            cause[--length] = '\0';
        Fail(cause);
    }
    const int result = Message(m_errorCallback, "error", 1, format, args);
    va_end(args);
    return result;
}

} // namespace ryxsdk_600
