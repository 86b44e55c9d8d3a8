// YFile: the SDK's polymorphic file over a buffered system stream (open modes, raw, line and
// typed reads with optional byte reversal, writes, seeks, formatted output, truncation), and ySwab.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// Fixed underlying types: a value outside the list is representable and handled, not undefined.
enum yFileMode : int
{
    yFileRead = 0,      // "r"
    yFileWrite = 1,     // "w": create or truncate
    yFileReadWrite = 2, // "w+": create or truncate, read and write
    yFileAppend = 3     // "a"
};

enum ySeekPos : int
{
    ySeekStart = 0,
    ySeekCurrent = 1,
    ySeekEnd = 2
};

// Reverses the byte order of a value; the caller decides when the file's order needs it.
template <typename T> T ySwab(T value)
{
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8),
                  "ySwab reverses 2-, 4- and 8-byte values");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        const unsigned char b = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = b;
    }
    T result;
    std::memcpy(&result, bytes, sizeof(T));
    return result;
}

// Opens name with fopen in the given mode; the stream (null on failure) goes to *stream.
bool WideCharFileOpen(FILE** stream, const char* name, const char* mode);

// The text of one printf-style call, formatted in full: in a 16,384-byte buffer when it fits
// there, else in a heap block of the exact size (so long output is never cut).
class YFormattedText
{
public:
    static constexpr int kBufferSize = 16384;

    YFormattedText(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    ~YFormattedText();
    YFormattedText(const YFormattedText&) = delete;
    YFormattedText& operator=(const YFormattedText&) = delete;

    const char* GetText() const { return m_heap != nullptr ? m_heap : m_buffer; }
    // Bytes of text without the terminating zero; 0 after a formatting error.
    unsigned GetLength() const { return m_length; }

private:
    char m_buffer[kBufferSize];
    char* m_heap = nullptr;
    unsigned m_length = 0;
};

class YFile
{
public:
    YFile();
    virtual ~YFile();
    YFile(const YFile&) = delete;
    YFile& operator=(const YFile&) = delete;

    // Builds "r", "w", "w+" or "a" followed by "t" (text) or "b" and opens with it.
    virtual bool Open(const char* name, yFileMode mode, bool text);
    // An open stream is closed first. The full file name is kept even when the open fails.
    virtual bool Open(const char* name, const char* mode);
    virtual void Close();
    virtual unsigned Read(void* buffer, unsigned count);
    // One line, at most size - 1 bytes, the line feed kept; null at the end of the file.
    virtual char* ReadString(char* buffer, int size);
    // A short read leaves the destination's other bytes as they were: check EndOfFile/GetError.
    virtual int ReadInt32(int* value, bool swap);
    virtual unsigned int ReadUInt32(unsigned int* value, bool swap);
    virtual short ReadInt16(short* value, bool swap);
    virtual unsigned short ReadUInt16(unsigned short* value, bool swap);
    virtual char ReadChar(char* value);
    virtual unsigned char ReadUChar(unsigned char* value);
    virtual unsigned Write(const void* data, unsigned count);
    virtual void Seek(ySeekPos origin, long offset);
    virtual long GetPosition();
    virtual void SetPosition(long position);
    virtual bool IsOpened();
    virtual YString GetFullFileName();
    virtual int GetError();
    virtual void ClearError();
    virtual bool EndOfFile();
    // Output longer than 16,383 characters is written in full.
    virtual void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Flushes pending output, then sets the file's length; 0 on success, -1 on failure.
    virtual int Truncate(unsigned length);

    static int Remove(const YString& name);
    static int Rename(const YString& from, const YString& to);

private:
    template <typename T> T ReadTyped(T* value, bool swap);

    FILE* m_stream = nullptr;
    int m_opened = 0;
    YString m_fullFileName;
};

} // namespace ryxsdk_600
