// YString: storage, appending, search, tokens, transformations; UTF8_to_ANSI; yStringEmpty.
#include "foundation/ystringa.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <new>
#include <utility>

namespace ryxsdk_600
{

// Implements a byte string that keeps short text in an inline buffer and longer text in a heap
// block, with a separate invalid state in which m_text points at kInvalidWord. Copies and
// concatenations assemble their result in Build before the old storage goes, while appends go
// through ConcatInPlace, which uses spare capacity first. A null source, an oversized length or a
// failed allocation makes the string invalid instead of throwing, and appending an invalid string
// passes that state on. Searches and comparisons treat the text as NUL-terminated, whereas copying
// works by explicit length.
constinit YString yStringEmpty;

namespace
{

// Allocations of 2^31 bytes or more are refused: the length is a signed 32-bit quantity elsewhere.
constexpr uint64_t kMaxLength = 0x7FFFFFFFu;

// Written by out-of-range non-const indexing so that such a write changes no string; each thread's
// own.
thread_local char gScratchByte = 0;

// "%d" without the C library, so the process locale cannot change it.
unsigned FormatInt(int value, char* buf, unsigned size)
{
    // to_chars writes no terminator, so the returned length is the only mark of where the digits
    // end.
    auto res = std::to_chars(buf, buf + size, value);
    return static_cast<unsigned>(res.ptr - buf);
}

// "%f" (six decimals), locale-independent; the largest double needs 309 digits before the point.
constexpr unsigned kRealBufSize = 400;
unsigned FormatReal(double value, char* buf, unsigned size)
{
    // The longest result is a sign, 309 digits, the point and six decimals, 317 characters, which
    // fits kRealBufSize. For example, 2.5 becomes 2.500000.
    auto res = std::to_chars(buf, buf + size, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc()) return 0;
    return static_cast<unsigned>(res.ptr - buf);
}

bool IsSpace(char c)
{
    // isspace is undefined for negative values other than EOF, which a signed char above 0x7F
    // would produce, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

YString InvalidString()
{
    YString s;
    s.Invalidate();
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Storage primitives

void YString::FreeBuffer(char*& oldBlock)
{
    // Detaches the heap block instead of freeing it: the caller now owns it and must delete[] it.
    // Text that is not on the heap yields null, which delete[] ignores.
    oldBlock = IsOnHeap() ? m_text : nullptr;
    Init();
}

void YString::FreeBuffer()
{
    char* old;
    FreeBuffer(old);
    delete[] old;
}

void YString::Invalidate()
{
    // Release first, since overwriting m_text would lose the only pointer to a heap block.
    // kInvalidWord is const, so nothing may write through m_text while the string is in this
    // state.
    FreeBuffer();
    m_text = const_cast<char*>(kInvalidWord);
}

// Gives the string length count but writes only the terminator, so the caller has to fill the
// bytes. The previous text is detached before anything can fail; oldBlock must be deleted on
// failure too.
int YString::AllocBuffer(unsigned count, char*& oldBlock)
{
    FreeBuffer(oldBlock);
    if (count >= 0x80000000u)
    {
        m_text = const_cast<char*>(kInvalidWord);
        return 1;
    }
    if (count <= kInlineMax)
    {
        m_text = m_inline;
        m_alloc = kInlineMax;
    }
    else
    {
        char* block = new (std::nothrow) char[count + 1];
        if (!block)
        {
            m_text = const_cast<char*>(kInvalidWord);
            return 1;
        }
        m_text = block;
        m_alloc = count;
    }
    m_len = count;
    m_text[count] = '\0';
    return 0;
}

int YString::AllocBuffer(unsigned count)
{
    char* old;
    int res = AllocBuffer(count, old);
    delete[] old;
    return res;
}

int YString::Build(unsigned count1, const char* source1, unsigned count2, const char* source2)
{
    // Summed in 64 bits because two counts of 0x80000000 would wrap to 0 in 32 bits and pass the
    // limit check.
    uint64_t total = uint64_t(count1) + count2;
    if (total > kMaxLength)
    {
        Invalidate();
        return 1;
    }
    if (total <= kInlineMax)
    {
        // The sources may lie in the inline buffer itself: assemble aside first.
        char tmp[kInlineSize];
        // A zero count may come with a null source, which memcpy must not be given.
        if (count1) std::memcpy(tmp, source1, count1);
        if (count2) std::memcpy(tmp + count1, source2, count2);
        FreeBuffer();
        m_text = m_inline;
        m_alloc = kInlineMax;
        if (total) std::memcpy(m_inline, tmp, total);
    }
    else
    {
        // Allocates exactly the total, so a copy does not inherit spare capacity; only
        // ConcatInPlace reserves extra.
        char* block = new (std::nothrow) char[total + 1];
        if (!block)
        {
            Invalidate();
            return 1;
        }
        if (count1) std::memcpy(block, source1, count1);
        if (count2) std::memcpy(block + count1, source2, count2);
        // The old block is released only now: the sources may have been in it.
        FreeBuffer();
        m_text = block;
        m_alloc = static_cast<unsigned>(total);
    }
    m_len = static_cast<unsigned>(total);
    m_text[m_len] = '\0';
    return 0;
}

int YString::AssignCopy(unsigned count, const char* source)
{
    // Null with count 0 is a valid way to ask for an empty string. Otherwise exactly count bytes
    // are read without looking for a NUL, so the source must hold that many.
    if (count && !source)
    {
        Invalidate();
        return 1;
    }
    return Build(count, source, 0, nullptr);
}

int YString::ConcatCopy(unsigned count1, const char* source1, unsigned count2, const char* source2)
{
    if ((count1 && !source1) || (count2 && !source2))
    {
        Invalidate();
        return 1;
    }
    return Build(count1, source1, count2, source2);
}

int YString::ConcatInPlace(unsigned count, const char* source)
{
    // Invalidity is sticky across appends: a chain of them can be checked once at the end, and
    // only a new assignment makes the string usable again.
    if (!IsOK()) return 1;
    if (count == 0) return 0;
    if (!source)
    {
        Invalidate();
        return 1;
    }
    uint64_t total = uint64_t(m_len) + count;
    if (total > kMaxLength)
    {
        Invalidate();
        return 1;
    }
    if (total <= m_alloc)
    {
        // The source may be part of this very string, as in s += s; the text stays where it is and
        // memmove tolerates overlap.
        std::memmove(m_text + m_len, source, count);
        m_len = static_cast<unsigned>(total);
        m_text[m_len] = '\0';
        return 0;
    }
    // Every buffer taken in these methods holds at least kInlineMax, so this case is a string that
    // has no buffer yet.
    if (total <= kInlineMax) return Build(m_len, m_text, count, source);
    // Spare capacity grows geometrically so that building a long text by appends stays linear.
    uint64_t capacity = uint64_t(m_alloc) * 2;
    // From a capacity of 1000, a total of 1300 reserves 2000 and a total of 2500 reserves 2500.
    // The cap below cannot cut into the text, because total was already checked against the same
    // limit.
    if (capacity < total) capacity = total;
    if (capacity > kMaxLength) capacity = kMaxLength;
    char* block = new (std::nothrow) char[capacity + 1];
    if (!block)
    {
        Invalidate();
        return 1;
    }
    std::memcpy(block, m_text, m_len);
    std::memcpy(block + m_len, source, count);
    unsigned len = static_cast<unsigned>(total);
    // Only after both copies, since source may point into the block being freed. It also resets
    // the fields, so they are set afterwards.
    FreeBuffer();
    m_text = block;
    m_alloc = static_cast<unsigned>(capacity);
    m_len = len;
    m_text[m_len] = '\0';
    return 0;
}

int YString::AllocCopy(YString& dest, unsigned count, unsigned start) const
{
    // A start equal to the length is accepted and gives an empty string; one beyond it, or a count
    // of 0x80000000 or more, makes dest invalid.
    if (!IsOK() || count >= 0x80000000u || start > m_len)
    {
        dest.Invalidate();
        return 1;
    }
    // Clamps to the text: for "abcde", start 3 and count 10 leave 2 bytes, "de".
    if (uint64_t(start) + count > m_len) count = m_len - start;
    return dest.AssignCopy(count, m_text + start);
}

bool YString::IsIn(char c, const char* set)
{
    // strchr would find the set's own terminator for a NUL, so that character is excluded first. A
    // null set contains nothing.
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction and assignment

YString::YString(const YString& other) : YString()
{
    *this = other;
}

YString::YString(YString&& other) noexcept : YString()
{
    *this = std::move(other);
}

YString::YString(const char* text) : YString()
{
    *this = text;
}

YString::YString(const char* text, unsigned count) : YString()
{
    // Null is refused here even with count 0, unlike in AssignCopy.
    if (!text)
        Invalidate();
    else
        AssignCopy(count, text);
}

YString::YString(char c, unsigned count) : YString()
{
    // A zero count leaves the string empty, while a failed allocation leaves it invalid; in
    // neither case is there anything to fill.
    if (count == 0 || AllocBuffer(count) != 0) return;
    std::memset(m_text, static_cast<unsigned char>(c), count);
}

YString::YString(int value) : YString()
{
    *this = value;
}

YString::YString(float value) : YString()
{
    *this = static_cast<double>(value);
}

YString::YString(double value) : YString()
{
    *this = value;
}

YString::~YString()
{
    FreeBuffer();
}

YString& YString::operator=(const YString& other)
{
    if (this == &other) return *this;
    if (!other.IsOK())
        Invalidate();
    else
        AssignCopy(other.m_len, other.m_text);
    return *this;
}

YString& YString::operator=(YString&& other) noexcept
{
    if (this == &other) return *this;
    if (!other.IsOK())
        Invalidate();
    else if (other.IsOnHeap())
    {
        // Takes over the block without copying. other must then forget it through Init, or both
        // destructors would delete it. Inline text lives inside the other object, so it is copied
        // below and the source keeps its content.
        FreeBuffer();
        m_text = other.m_text;
        m_len = other.m_len;
        m_alloc = other.m_alloc;
        other.Init();
    }
    else
        AssignCopy(other.m_len, other.m_text);
    return *this;
}

YString& YString::operator=(const char* text)
{
    if (!text)
        Invalidate();
    else
        AssignCopy(static_cast<unsigned>(std::strlen(text)), text);
    return *this;
}

YString& YString::operator=(char c)
{
    // The length is passed explicitly because c has no terminator behind it; a NUL character gives
    // a string of length 1.
    AssignCopy(1, &c);
    return *this;
}

YString& YString::operator=(int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters.
    char buf[16];
    AssignCopy(FormatInt(value, buf, sizeof buf), buf);
    return *this;
}

YString& YString::operator=(float value)
{
    return *this = static_cast<double>(value);
}

YString& YString::operator=(double value)
{
    char buf[kRealBufSize];
    AssignCopy(FormatReal(value, buf, sizeof buf), buf);
    return *this;
}

YString& YString::Copy(int count, const char* text)
{
    if (!text)
    {
        Invalidate();
        return *this;
    }
    int64_t n = static_cast<int64_t>(std::strlen(text));
    // Takes the smaller of count and the text length, in signed arithmetic so that a negative
    // count stays negative and invalidates. With "hello", 3 gives "hel" and 9 gives "hello".
    if (count < n) n = count;
    if (n < 0)
        Invalidate();
    else
        AssignCopy(static_cast<unsigned>(n), text);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Appending

YString& YString::operator+=(const YString& other)
{
    if (!other.IsOK())
        Invalidate();
    else
        ConcatInPlace(other.m_len, other.m_text);
    return *this;
}

YString& YString::operator+=(const char* text)
{
    return Append(text);
}

YString& YString::operator+=(char c)
{
    ConcatInPlace(1, &c);
    return *this;
}

YString& YString::operator+=(int value)
{
    char buf[16];
    ConcatInPlace(FormatInt(value, buf, sizeof buf), buf);
    return *this;
}

YString& YString::operator+=(float value)
{
    char buf[kRealBufSize];
    ConcatInPlace(FormatReal(value, buf, sizeof buf), buf);
    return *this;
}

YString& YString::Append(const char* text)
{
    if (!text)
        Invalidate();
    else
        ConcatInPlace(static_cast<unsigned>(std::strlen(text)), text);
    return *this;
}

YString& YString::AppendN(const char* source, unsigned count)
{
    // A zero count is treated as a bad argument and invalidates the string, whereas Append with an
    // empty text leaves it unchanged.
    if (!source || count == 0)
        Invalidate();
    else
        ConcatInPlace(static_cast<unsigned>(strnlen(source, count)), source);
    // Copying stops at the first NUL or after count bytes, so source needs no terminator within
    // that range.
    return *this;
}

YString operator+(const YString& left, const YString& right)
{
    YString res;
    // Both lengths are known here, so the result is built with a single allocation at most.
    if (!left.IsOK() || !right.IsOK())
        res.Invalidate();
    else
        res.ConcatCopy(left.GetLen(), left.ToChars(), right.GetLen(), right.ToChars());
    return res;
}

YString operator+(const YString& left, char c)
{
    YString res(left);
    res += c;
    return res;
}

YString operator+(const YString& left, const char* text)
{
    YString res;
    if (!left.IsOK() || !text)
        res.Invalidate();
    else
        res.ConcatCopy(left.GetLen(), left.ToChars(), static_cast<unsigned>(std::strlen(text)), text);
    return res;
}

YString operator+(const YString& left, int value)
{
    YString res(left);
    res += value;
    return res;
}

YString operator+(const YString& left, float value)
{
    YString res(left);
    res += value;
    return res;
}

// ---------------------------------------------------------------------------------------------
// Access and search

char& YString::operator[](unsigned index)
{
    if (index < m_len) return m_text[index];
    // Cleared on each use so that an earlier stray write is not read back. Index m_len lands here
    // too, which keeps the terminator from being overwritten.
    gScratchByte = '\0';
    return gScratchByte;
}

int YString::Find(char c, unsigned start) const
{
    // A start past the end searches from the terminator, so it finds nothing, except that a NUL c
    // matches at m_len.
    if (start > m_len) start = m_len;
    const char* p = std::strchr(m_text + start, c);
    return p ? static_cast<int>(p - m_text) : -1;
}

int YString::ReverseFind(char c) const
{
    const char* p = std::strrchr(m_text, c);
    return p ? static_cast<int>(p - m_text) : -1;
}

int YString::Find(const char* pattern, unsigned start) const
{
    // A null pattern gives 0, the same result as a match at the first byte; an empty pattern
    // matches at start.
    if (!pattern) return 0;
    if (start > m_len) start = m_len;
    const char* p = std::strstr(m_text + start, pattern);
    return p ? static_cast<int>(p - m_text) : -1;
}

int YString::FindOneOf(const char* set, unsigned start) const
{
    if (!set || !*set) return -1;
    if (start > m_len) start = m_len;
    const char* p = std::strpbrk(m_text + start, set);
    return p ? static_cast<int>(p - m_text) : -1;
}

int YString::FindAndReplace(const char* find, const char* replacement, unsigned start)
{
    if (!find || !replacement) return 0;
    int pos = Find(find, start);
    // Matches beyond this position are refused, as callers have always seen.
    if (pos < 0 || pos > 4095) return 0;
    unsigned at = static_cast<unsigned>(pos);
    unsigned tail = at + static_cast<unsigned>(std::strlen(find));
    YString res;
    // In "a-b-c", replacing "-" by "+" joins "a" and "+", then appends "b-c" from offset 2, so
    // only the first match changes. Building aside lets both arguments point into this string.
    if (res.ConcatCopy(at, m_text, static_cast<unsigned>(std::strlen(replacement)), replacement) == 0)
        res.ConcatInPlace(m_len - tail, m_text + tail);
    *this = std::move(res);
    // Reports that a match was found; if building the result failed, the string is now invalid.
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Tokens

int YString::GetTokenCount(const char* delimiters) const
{
    int count = 0;
    unsigned i = 0;
    while (i < m_len)
    {
        // Runs of delimiters produce no empty tokens: ",a,,b" split at "," counts 2.
        if (!IsIn(m_text[i], delimiters))
        {
            ++count;
            while (i < m_len && !IsIn(m_text[i], delimiters))
                ++i;
        }
        while (i < m_len && IsIn(m_text[i], delimiters))
            ++i;
    }
    return count;
}

YString YString::GetToken(int index, const char* delimiters) const
{
    YString res;
    if (index < 0 || index >= GetTokenCount(delimiters)) return res;
    // Scans up to the first NUL, as the count's runs; no shared tokenizer state.
    const char* p = m_text;
    int current = -1;
    while (*p)
    {
        while (*p && IsIn(*p, delimiters))
            ++p;
        // Only trailing delimiters were left, so there is no further token.
        if (!*p) break;
        const char* begin = p;
        while (*p && !IsIn(*p, delimiters))
            ++p;
        if (++current == index)
        {
            res.AssignCopy(static_cast<unsigned>(p - begin), begin);
            break;
        }
    }
    return res;
}

// ---------------------------------------------------------------------------------------------
// Comparison

int YString::Compare(const char* text) const
{
    return std::strcmp(m_text, text ? text : "");
}

int YCompareNoCase(const char* first, const char* second)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(first ? first : "");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(second ? second : "");
    for (;; ++a, ++b)
    {
        const auto ca = static_cast<unsigned char>(YAsciiToUpper(char(*a)));
        const auto cb = static_cast<unsigned char>(YAsciiToUpper(char(*b)));
        // Bytes compare as unsigned, so those above 0x7F sort after ASCII. A shorter text reaches
        // its 0 first and sorts before a longer one it begins.
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int YAsciiCaseCompareN(const char* first, const char* second, unsigned long n)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(first ? first : "");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(second ? second : "");
    for (; n > 0; --n, ++a, ++b)
    {
        // Folds to lower case, while YCompareNoCase folds to upper, so the two order some pairs
        // differently: "a" sorts after "_" here and before it there. Data sorted with one must be
        // searched with the same one.
        const auto ca = static_cast<unsigned char>(YAsciiToLower(char(*a)));
        const auto cb = static_cast<unsigned char>(YAsciiToLower(char(*b)));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int YAsciiCaseCompare(const char* first, const char* second)
{
    // The largest count serves as no limit; the comparison ends at a difference or a common NUL.
    return YAsciiCaseCompareN(first, second, ~0ul);
}

int YString::CompareNoCase(const char* text) const
{
    return YCompareNoCase(m_text, text);
}

// ---------------------------------------------------------------------------------------------
// Substrings and transformations

YString YString::Mid(unsigned start, unsigned count) const
{
    YString res;
    AllocCopy(res, count, start);
    return res;
}

YString YString::Mid(unsigned start) const
{
    return Mid(start, m_len);
}

YString YString::Left(unsigned count) const
{
    return Mid(0, count);
}

YString YString::Right(unsigned count) const
{
    // For "abcde", a count of 2 starts at 3, while 8 starts at 0 instead of wrapping below zero.
    return Mid(count > m_len ? 0 : m_len - count, count);
}

YString YString::Upper() const
{
    YString res(*this);
    for (unsigned i = 0; i < res.m_len; ++i)
        res.m_text[i] = YAsciiToUpper(res.m_text[i]);
    return res;
}

YString YString::Lower() const
{
    YString res(*this);
    for (unsigned i = 0; i < res.m_len; ++i)
        res.m_text[i] = YAsciiToLower(res.m_text[i]);
    return res;
}

YString YString::Reverse() const
{
    YString res(*this);
    // j is one past the byte to swap, so an empty string ends the loop at once without an unsigned
    // underflow. Length 4 swaps 0 with 3 and 1 with 2.
    for (unsigned i = 0, j = res.m_len; i + 1 < j; ++i, --j)
        std::swap(res.m_text[i], res.m_text[j - 1]);
    return res;
}

YString YString::Pad(PaddingType type, unsigned width, char fill) const
{
    // Text longer than width is cut to it, and that also holds for an unknown type, which adds no
    // padding.
    YString res = Left(width);
    if (!res.IsOK() || res.m_len >= width) return res;
    unsigned k = width - res.m_len;
    unsigned front = 0;
    switch (type)
    {
    case ePadEnd:
        front = 0;
        break;
    case ePadStart:
        front = k;
        break;
    case ePadBoth:
        // "abc" padded to 8 has k = 5, giving 2 fill bytes in front and 3 behind.
        front = k / 2; // an odd k puts the extra byte at the end
        break;
    default:
        return res;
    }
    YString padded(fill, width);
    if (!padded.IsOK()) return padded;
    if (res.m_len) std::memcpy(padded.m_text + front, res.m_text, res.m_len);
    return padded;
}

YString YString::UnPad(PaddingType type) const
{
    // Without this check the constructor at the end would turn an invalid string into a valid one.
    if (!IsOK()) return InvalidString();
    unsigned begin = 0;
    unsigned end = m_len;
    if (type != ePadStart)
        while (end > 0 && IsSpace(m_text[end - 1]))
            --end;
    // The end is already trimmed, so for all-space text with both sides requested end is 0 and
    // this loop does not run.
    if (type != ePadEnd)
        while (begin < end && IsSpace(m_text[begin]))
            ++begin;
    return YString(m_text + begin, end - begin);
}

YString YString::ConvertToUnix() const
{
    YString res;
    if (!IsOK()) return res;
    unsigned from = 0;
    // Written as i + 1 < m_len because m_len - 1 would wrap for an empty string. A lone '\r' is
    // kept.
    for (unsigned i = 0; i + 1 < m_len; ++i)
    {
        if (m_text[i] == '\r' && m_text[i + 1] == '\n')
        {
            // For "a\r\nb" this appends "a" and then '\n', and from becomes 3; the append after
            // the loop adds "b".
            res.ConcatInPlace(i - from, m_text + from);
            res += '\n';
            from = i + 2;
            ++i;
        }
    }
    res.ConcatInPlace(m_len - from, m_text + from);
    return res;
}

YString YString::ConvertToWindows() const
{
    YString res;
    if (!IsOK()) return res;
    unsigned from = 0;
    for (unsigned i = 0; i < m_len; ++i)
    {
        if (m_text[i] != '\n') continue;
        // An existing "\r\n" is copied as it stands, so converting twice changes nothing more:
        // "a\nb\r\n" gives "a\r\nb\r\n" either way.
        if (i > 0 && m_text[i - 1] == '\r')
            res.ConcatInPlace(i + 1 - from, m_text + from);
        else
        {
            res.ConcatInPlace(i - from, m_text + from);
            res.ConcatInPlace(2, "\r\n");
        }
        from = i + 1;
    }
    res.ConcatInPlace(m_len - from, m_text + from);
    return res;
}

// ---------------------------------------------------------------------------------------------

void UTF8_to_ANSI(const char* source, char* dest, int size, char replacement)
{
    // size includes the terminator, so at most size - 1 characters are written. With no room even
    // for that, dest is left untouched.
    if (size < 1 || !dest) return;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source ? source : "");
    int written = 0;
    while (*s && written < size - 1)
    {
        // Plain ASCII passes through unchanged, and so do continuation bytes (0x80 to 0xBF) that
        // follow no lead byte.
        if (*s < 0xC0)
        {
            dest[written++] = static_cast<char>(*s++);
            continue;
        }
        // Lead byte of a multi-byte sequence: one replacement for the whole sequence.
        dest[written++] = replacement;
        ++s;
        // The terminating NUL is not a continuation byte, so a sequence cut off at the end of the
        // text stops here. The bytes C3 A9 become one replacement.
        while ((*s & 0xC0) == 0x80)
            ++s;
    }
    dest[written] = '\0';
}

} // namespace ryxsdk_600
