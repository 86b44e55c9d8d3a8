// YString: the SDK's byte string with a 64-byte inline buffer and an invalid state in place of
// exceptions; also UTF8_to_ANSI and the process-wide empty string yStringEmpty.
#pragma once

#include <cstdint>
#include <new>

namespace ryxsdk_600
{

// ASCII letter classification and case, independent of the process locale (bytes above 0x7F are
// neither letters nor digits).
constexpr bool YAsciiIsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool YAsciiIsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool YAsciiIsAlnum(char c) { return YAsciiIsUpper(c) || YAsciiIsLower(c) || (c >= '0' && c <= '9'); }
constexpr char YAsciiToUpper(char c) { return YAsciiIsLower(c) ? char(c - 'a' + 'A') : c; }
constexpr char YAsciiToLower(char c) { return YAsciiIsUpper(c) ? char(c - 'A' + 'a') : c; }

// The order of strcmp of both texts upper-cased (ASCII letters only), without building the copies;
// only the sign matters. A null text reads as "".
int YCompareNoCase(const char* a, const char* b);
// strcasecmp and strncasecmp as they are in the C locale (ASCII letters folded to lower case), whatever
// the process locale: in a Turkish one the C library's do not take "I" for "i". Only the sign matters.
int YAsciiCaseCompare(const char* a, const char* b);
int YAsciiCaseCompareN(const char* a, const char* b, unsigned long n);

class YString
{
public:
    enum PaddingType
    {
        ePadEnd = 0,
        ePadStart = 1,
        ePadBoth = 2
    };

    // Texts of up to kInlineMax bytes live inside the object; longer ones on the heap.
    static constexpr unsigned kInlineSize = 64;
    static constexpr unsigned kInlineMax = kInlineSize - 2;

    // Constant-initialised so that a static string of another unit may rely on it at load time.
    constexpr YString() noexcept : m_text(const_cast<char*>(kEmptyWord)), m_len(0), m_alloc(0), m_inline{} {}
    YString(const YString& other);
    YString(YString&& other) noexcept;
    YString(const char* text);
    YString(const char* text, unsigned count);
    YString(char c, unsigned count);
    YString(int value);
    YString(float value);
    YString(double value);
    ~YString();

    YString& operator=(const YString& other);
    YString& operator=(YString&& other) noexcept;
    YString& operator=(const char* text);
    YString& operator=(char c);
    YString& operator=(int value);
    YString& operator=(float value);
    YString& operator=(double value);
    // The first min(count, strlen(text)) bytes; a negative count or a null text makes it invalid.
    YString& Copy(int count, const char* text);

    // Storage primitives. The int results are 0 on success and 1 on failure.
    void FreeBuffer();
    void Invalidate();
    bool IsOK() const { return m_text != kInvalidWord; }
    int AllocBuffer(unsigned count);
    int AssignCopy(unsigned count, const char* source);
    int ConcatCopy(unsigned count1, const char* source1, unsigned count2, const char* source2);
    int ConcatInPlace(unsigned count, const char* source);
    int AllocCopy(YString& dest, unsigned count, unsigned start) const;
    static bool IsIn(char c, const char* set);

    // Appending.
    YString& operator+=(const YString& other);
    YString& operator+=(const char* text);
    YString& operator+=(char c);
    YString& operator+=(int value);
    YString& operator+=(float value);
    YString& Append(const char* text);
    // Up to count bytes or up to the source's first NUL; a null source or a count of 0 invalidates.
    YString& AppendN(const char* source, unsigned count);

    // Access.
    unsigned GetLen() const { return m_len; }
    bool IsEmpty() const { return m_len == 0; }
    void Empty() { FreeBuffer(); }
    operator const char*() const { return m_text; }
    const char* ToChars() const { return m_text; }
    // Writable only within the length. An empty string first moves to its own inline buffer, so a
    // stray write changes no other string; the invalid word is read-only, so one faults.
    char* Buffer() { return OwnText(); }
    char* GetBuffer() { return OwnText(); }
    char& operator[](unsigned index);
    char operator[](unsigned index) const { return index < m_len ? m_text[index] : '\0'; }

    // Search: positions from the start of the text, -1 when nothing is found.
    int Find(char c, unsigned start = 0) const;
    int ReverseFind(char c) const;
    int Find(const char* pattern, unsigned start = 0) const;
    int FindOneOf(const char* set, unsigned start = 0) const;
    // Replaces the first occurrence at or after start; 1 when replaced, 0 otherwise.
    int FindAndReplace(const char* find, const char* replacement, unsigned start = 0);

    // Tokens: maximal runs of bytes outside the delimiter set.
    int GetTokenCount(const char* delimiters) const;
    YString GetToken(int index, const char* delimiters) const;

    // Comparison (byte order; only the sign matters).
    int Compare(const char* text) const;
    // Letter case folds for ASCII letters only, whatever the process locale.
    int CompareNoCase(const char* text) const;
    bool operator==(const YString& other) const { return Compare(other.m_text) == 0; }
    bool operator!=(const YString& other) const { return Compare(other.m_text) != 0; }
    bool operator<(const YString& other) const { return Compare(other.m_text) < 0; }
    bool operator<=(const YString& other) const { return Compare(other.m_text) <= 0; }
    bool operator>(const YString& other) const { return Compare(other.m_text) > 0; }
    bool operator>=(const YString& other) const { return Compare(other.m_text) >= 0; }
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator!=(const char* text) const { return Compare(text) != 0; }
    bool operator<(const char* text) const { return Compare(text) < 0; }
    bool operator<=(const char* text) const { return Compare(text) <= 0; }
    bool operator>(const char* text) const { return Compare(text) > 0; }
    bool operator>=(const char* text) const { return Compare(text) >= 0; }

    // Substrings and transformations, each a new string.
    YString Mid(unsigned start, unsigned count) const;
    YString Mid(unsigned start) const;
    YString Left(unsigned count) const;
    YString Right(unsigned count) const;
    // ASCII letters only; other bytes are kept, whatever the process locale.
    YString Upper() const;
    YString Lower() const;
    YString Reverse() const;
    YString Pad(PaddingType type, unsigned width, char fill) const;
    YString UnPad(PaddingType type) const;
    YString ConvertToUnix() const;
    YString ConvertToWindows() const;

protected:
    void Init()
    {
        m_text = const_cast<char*>(kEmptyWord);
        m_len = 0;
        m_alloc = 0;
    }
    // Hands a heap block to the caller (null otherwise), then Init.
    void FreeBuffer(char*& oldBlock);
    int AllocBuffer(unsigned count, char*& oldBlock);

private:
    bool IsOnHeap() const { return m_text != kEmptyWord && m_text != kInvalidWord && m_text != m_inline; }
    char* OwnText()
    {
        if (m_text == kEmptyWord)
        {
            m_inline[0] = '\0';
            m_text = m_inline;
            m_alloc = kInlineMax;
        }
        return m_text;
    }
    // Builds first then second into fresh storage; both may lie in this string's own text.
    int Build(unsigned count1, const char* source1, unsigned count2, const char* source2);

    // Process-wide words that read as "", in read-only storage: no string ever writes them.
    static constexpr char kEmptyWord[4] = {};
    static constexpr char kInvalidWord[4] = {};

    char* m_text;
    unsigned m_len;
    unsigned m_alloc; // capacity of the current storage, at least m_len
    char m_inline[kInlineSize];
};

YString operator+(const YString& left, const YString& right);
YString operator+(const YString& left, char c);
YString operator+(const YString& left, const char* text);
YString operator+(const YString& left, int value);
YString operator+(const YString& left, float value);

// Copies source to dest, replacing each multi-byte UTF-8 sequence by one replacement byte;
// writes at most size - 1 bytes and a NUL, nothing when size is below 1.
void UTF8_to_ANSI(const char* source, char* dest, int size, char replacement);

extern YString yStringEmpty;

// For code that answers a failure for memory with std::bad_alloc, as a failed operator new does: a
// string that could not hold its text (invalid) is that failure.
inline const YString& YRequireString(const YString& text)
{
    if (!text.IsOK()) throw std::bad_alloc();
    return text;
}

} // namespace ryxsdk_600
