// YTextFile: the line-oriented reader and writer that every text-based motion-capture file class
// derives from (blank and comment lines, tokens, numbers, messages, indented printing); YToken, the
// entry of a keyword table; YTextFileAppend, the growth of a read's arrays.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "foundation/yarrayul.h"
#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// Appends an item a read made to one of its arrays; an array that cannot grow throws
// std::bad_alloc, as a container does, rather than leaving the item out unsaid.
template <class T> void YTextFileAppend(YArrayTemplate<T>& array, T item)
{
    if (array.Add(item) < 0) throw std::bad_alloc();
}

// A keyword and the number of times Handle matched it; a table ends with an empty keyword.
struct YToken
{
    const char* mToken;
    int mCount;
};

// Receives a finished message text.
using YTextFileCallback = void (*)(const char* message);

class YTextFile
{
public:
    static constexpr size_t kBufferStep = 10240;

    // The four texts are kept by pointer (string literals); a null comment set means none.
    YTextFile(const char* formatName, const char* delimiters, const char* comments, bool exactCaseInfinity,
              bool messagesEnabled);
    virtual ~YTextFile();
    YTextFile(const YTextFile&) = delete;
    YTextFile& operator=(const YTextFile&) = delete;

    // "r" modes read a regular file and stand on its first content line; "w" modes write a new
    // file that replaces the path only when Close succeeds (destroyed unclosed, it leaves the path
    // as it was). 0 on success, 1 on failure. A file still open is closed first.
    int Open(const char* path, const char* mode);
    // 1 when nothing was open or the file could not be closed (for a written file: flushed,
    // checked and moved into place), else 0. The object is closed afterwards in every case.
    int Close();
    // The system's reason (errno) why the file being written, or closed last, could not all be
    // written or put in place: the first failure's; 0 while none is known.
    int GetWriteError() const { return m_writeError; }

    // Each returns the previous set.
    const char* SetDel(const char* set);
    const char* SetStringDel(const char* set);
    const char* GetDel() const { return m_delimiters; }
    // The characters that start a comment line ("" for none).
    const char* GetComments() const { return m_comments; }
    // The text past its leading delimiters; null for null.
    const char* Strip(const char* text) const;
    // The set's characters are lowered before the comparison, c is taken as given.
    static bool Find(const char* set, char c);
    // Case-insensitive prefix match: the position in text after the token, or null.
    static const char* CmpTok(const char* text, const char* token);

    // Reads one physical line at offset of the buffer, growing it for long lines; false when
    // nothing could be read. A buffer that cannot grow throws std::bad_alloc, as a container does.
    bool LoadLineInBuffer(size_t offset);
    // Rewinds and reads the first content line; false when the file cannot be rewound or has none.
    bool FirstLine();
    // The next line that is neither blank nor a comment; false (at end, empty line) when none is left.
    bool NextLine();

    static void InitTokens(YToken* table);
    // Index of the first token matching at the cursor, which moves past it and its delimiters; -1.
    int Handle(YToken* table);
    // As Handle, without moving or counting.
    int Check(const YToken* table) const;

    bool PeakChar(char& c) const;
    bool GetChar(char& c);
    // Copies up to length characters (the buffer holds length + 1) up to a string delimiter.
    bool GetString(char* buffer, int length);
    // The whole word.
    bool GetString(YString& text);
    bool GetInteger(int& value);
    // The infinity words are taken only as the whole rest of the line; numbers are scaled.
    bool GetDouble(double& value, double scale);
    bool GetPair(double* pair, double scale);
    bool GetVector(double* vector, double scale);

    // Formed only when messages are enabled and the callback is set. Error returns 1, the others 0;
    // Error also records its text as the failure's cause (see Fail).
    int Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Two blanks per indent level, then the formatted text; the formatted text's length, or -1
    // when nothing is open for writing. Numbers go in as text (PrintNumber) so that the process
    // locale never reaches the file.
    int Print(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));

    void SetDebugCallback(YTextFileCallback callback) { m_debugCallback = callback; }
    void SetWarningCallback(YTextFileCallback callback) { m_warningCallback = callback; }
    void SetErrorCallback(YTextFileCallback callback) { m_errorCallback = callback; }

    // Records why reading failed and the line it failed on; the first cause stands until
    // ClearFailure (or the next Open). Returns 0, so that a parser can "return Fail(...)".
    // A cause about the file as a whole (withLine false) names no line.
    int Fail(const char* cause, bool withLine = true);
    // As Fail, for a failure before anything showed the file to be of this format (its signature
    // missing): the reader then calls it a file of another kind, not a damaged one.
    int FailOtherKind(const char* cause, bool withLine = true);
    // Marks the failure recorded (if any) as FailOtherKind would.
    void MarkOtherKind();
    bool IsOtherKind() const { return m_otherKind; }
    // Records that memory for what the file holds (its keys) could not be had; 0. A reader reports
    // it as the out-of-memory error, not as damage.
    int FailOutOfMemory();
    bool IsOutOfMemory() const { return m_outOfMemory; }
    void ClearFailure();
    // Empty while no cause was recorded.
    const YString& GetFailure() const { return m_failure; }
    int GetFailureLine() const { return m_failureLine; }

    int GetLineNumber() const { return m_lineNumber; }
    bool IsAtEnd() const { return m_atEnd; }
    bool IsOpen() const { return m_file != nullptr || m_writing; }
    bool IsWriting() const { return m_writing; }
    const char* GetLine() const { return m_buffer; }
    const char* GetCursor() const { return m_cursor; }
    size_t GetBufferSize() const { return m_bufferSize; }
    const char* GetFormatName() const { return m_formatName; }
    // Bytes of a file open for reading that lie after what has been read; 0 otherwise.
    uint64_t GetRemainingBytes() const;
    // The size a file open for reading had when it was opened.
    uint64_t GetFileSize() const { return m_fileSize; }

    // "%lf" and "%d" without the process locale: leading white space, a sign, the number (decimal
    // or hexadecimal, inf and nan included); the position after it, or null when nothing converted.
    // An integer out of range converts nothing; a real out of range becomes an infinity or zero.
    static const char* ScanDouble(const char* text, double& value);
    static const char* ScanInteger(const char* text, int& value);
    // The number as "%g" (format 'g', precision 6 unless given) or "%.Nf" (format 'f') would print
    // it; out must hold kNumberTextSize characters. Returns out.
    static constexpr size_t kNumberTextSize = 400;
    static const char* PrintNumber(char* out, double value, char format, int precision);
    // The same when that text reads back as the value, else the shortest text that does: a rate or
    // a time keeps its usual form where it is whole in it, and every digit it needs elsewhere.
    static const char* PrintExactNumber(char* out, double value, char format, int precision);

protected:
    // C white space, without the process locale.
    static bool IsWhite(char c);
    void SkipDelimiters();
    int Message(YTextFileCallback callback, const char* kind, int result, const char* format, va_list args);
    // Appends to a file open for writing; false once any write failed.
    bool WriteText(const char* text, size_t length);

    const char* m_formatName;
    const char* m_delimiters;
    const char* m_stringDelimiters;
    const char* m_comments;
    bool m_exactCaseInfinity;
    bool m_messagesEnabled;

    FILE* m_file = nullptr;
    YFileReplacer m_writer;
    bool m_writing = false;
    int m_writeError = 0;
    // Reused by Print.
    std::string m_printText;
    uint64_t m_fileSize = 0;
    int m_lineNumber = 0;
    size_t m_bufferSize = kBufferStep;
    char* m_buffer = nullptr;
    char* m_cursor = nullptr;
    bool m_atEnd = true;

    YString m_failure;
    int m_failureLine = 0;
    bool m_outOfMemory = false;
    bool m_otherKind = false;

    YTextFileCallback m_debugCallback = nullptr;
    YTextFileCallback m_warningCallback = nullptr;
    YTextFileCallback m_errorCallback = nullptr;

private:
    // Lowered membership tables of the three sets, rebuilt when a set changes.
    static void FillTable(bool* table, const char* set);
    bool m_isDelimiter[256] = {};
    bool m_isStringDelimiter[256] = {};
    bool m_isComment[256] = {};
};

} // namespace ryxsdk_600
