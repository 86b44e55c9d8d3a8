// YFile over the system library's buffered streams.
#include "foundation/yfile-clib.h"

#include "foundation/yhelpers.h"

#include <cstdlib>
#include <unistd.h>

namespace ryxsdk_600
{

// The output is assigned on both paths, so a null name or mode leaves a null stream there, never a
// stale one.
bool WideCharFileOpen(FILE** stream, const char* name, const char* mode)
{
    *stream = (name != nullptr && mode != nullptr) ? YFopen(name, mode) : nullptr;
    return *stream != nullptr;
}

YFormattedText::YFormattedText(const char* format, va_list args)
{
    m_buffer[0] = '\0';
    if (format == nullptr) return;
    va_list again;
    // Formatting uses up args, so a possible second pass needs its own copy, taken before the
    // first.
    va_copy(again, args);
    const int needed = std::vsnprintf(m_buffer, sizeof(m_buffer), format, args);
    if (needed < 0)
    {
        // After a formatting error the buffer's content is not dependable; emptying it keeps
        // GetText in step with the length of 0.
        m_buffer[0] = '\0';
    }
    else if (needed < kBufferSize)
    {
        // The count leaves out the terminating zero: 16,383 characters still fit here, while
        // 16,384 go to the heap.
        m_length = static_cast<unsigned>(needed);
    }
    else
    {
        m_heap = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
        if (m_heap != nullptr &&
            std::vsnprintf(m_heap, static_cast<size_t>(needed) + 1, format, again) == needed)
        {
            m_length = static_cast<unsigned>(needed);
        }
        else
        {
            // No room for the whole text: write what the fixed buffer holds rather than nothing.
            std::free(m_heap);
            m_heap = nullptr;
            // The first pass already left this many bytes and a zero in the fixed buffer, which
            // GetText returns while m_heap is null.
            m_length = kBufferSize - 1;
        }
    }
    va_end(again);
}

YFormattedText::~YFormattedText()
{
    std::free(m_heap);
}

YFile::YFile() = default;

YFile::~YFile()
{
    if (m_stream != nullptr) std::fclose(m_stream);
}

bool YFile::Open(const char* name, yFileMode mode, bool text)
{
    // Indexed by the yFileMode value, so the order must follow the enum.
    static const char* const kModes[] = {"r", "w", "w+", "a"};
    // A refused mode returns before the other overload runs, so a stream already open stays open.
    if (mode < yFileRead || mode > yFileAppend) return false;
    // The longest result, "w+b" or "w+t", fills the four bytes with its terminating zero.
    char modeText[4];
    std::snprintf(modeText, sizeof(modeText), "%s%s", kModes[mode], text ? "t" : "b");
    return Open(name, modeText);
}

bool YFile::Open(const char* name, const char* mode)
{
    if (m_stream != nullptr)
    {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    // Nonzero exactly when m_stream is set; the other methods test this flag before they use the
    // stream.
    m_opened = WideCharFileOpen(&m_stream, name, mode) ? 1 : 0;
    m_fullFileName = name != nullptr ? name : "";
    return m_opened != 0;
}

void YFile::Close()
{
    if (!m_opened) return;
    m_opened = 0;
    std::fclose(m_stream);
    m_stream = nullptr;
}

unsigned YFile::Read(void* buffer, unsigned count)
{
    if (!m_opened || buffer == nullptr) return 0;
    return static_cast<unsigned>(std::fread(buffer, 1, count, m_stream));
}

char* YFile::ReadString(char* buffer, int size)
{
    if (!m_opened || buffer == nullptr || size < 1) return nullptr;
    return std::fgets(buffer, size, m_stream);
}

// The bytes are taken in the machine's own order and then reversed on request: on a little-endian
// machine 00 00 01 02 reads as 0x02010000, and swap makes it 0x00000102, 258.
template <typename T> T YFile::ReadTyped(T* value, bool swap)
{
    if (!m_opened || value == nullptr) return 0;
    std::fread(value, 1, sizeof(T), m_stream);
    if (swap) *value = ySwab(*value);
    return *value;
}

int YFile::ReadInt32(int* value, bool swap)
{
    return ReadTyped(value, swap);
}

unsigned int YFile::ReadUInt32(unsigned int* value, bool swap)
{
    return ReadTyped(value, swap);
}

short YFile::ReadInt16(short* value, bool swap)
{
    return ReadTyped(value, swap);
}

unsigned short YFile::ReadUInt16(unsigned short* value, bool swap)
{
    return ReadTyped(value, swap);
}

char YFile::ReadChar(char* value)
{
    if (!m_opened || value == nullptr) return 0;
    std::fread(value, 1, 1, m_stream);
    return *value;
}

unsigned char YFile::ReadUChar(unsigned char* value)
{
    if (!m_opened || value == nullptr) return 0;
    std::fread(value, 1, 1, m_stream);
    return *value;
}

unsigned YFile::Write(const void* data, unsigned count)
{
    if (!m_opened || data == nullptr) return 0;
    return static_cast<unsigned>(std::fwrite(data, 1, count, m_stream));
}

void YFile::Seek(ySeekPos origin, long offset)
{
    if (!m_opened) return;
    // An origin outside the enum counts as the start of the file.
    const int whence = origin == ySeekCurrent ? SEEK_CUR : origin == ySeekEnd ? SEEK_END : SEEK_SET;
    std::fseek(m_stream, offset, whence);
}

long YFile::GetPosition()
{
    return m_opened ? std::ftell(m_stream) : 0;
}

void YFile::SetPosition(long position)
{
    if (m_opened) std::fseek(m_stream, position, SEEK_SET);
}

bool YFile::IsOpened()
{
    return m_opened != 0;
}

YString YFile::GetFullFileName()
{
    return m_fullFileName;
}

int YFile::GetError()
{
    return m_opened ? std::ferror(m_stream) : 0;
}

void YFile::ClearError()
{
    if (m_opened) std::clearerr(m_stream);
}

bool YFile::EndOfFile()
{
    // The flag is set by a read that runs into the end, so it is still false just after the last
    // byte has been read exactly.
    return m_opened && std::feof(m_stream) != 0;
}

void YFile::Format(const char* format, ...)
{
    if (!m_opened) return;
    va_list args;
    va_start(args, format);
    YFormattedText text(format, args);
    va_end(args);
    // Written by length, so a zero byte put in by %c does not end the output early.
    std::fwrite(text.GetText(), 1, text.GetLength(), m_stream);
}

int YFile::Truncate(unsigned length)
{
    if (!m_opened) return -1;
    // Output still in the stream's buffer would otherwise land after the cut and regrow the file.
    if (std::fflush(m_stream) != 0) return -1;
    // The stream's position does not move: cut from 100 bytes to 40 while at 100, a file not
    // opened for append gets its next write at 100, with zeros between.
    return ftruncate(fileno(m_stream), static_cast<off_t>(length)) == 0 ? 0 : -1;
}

int YFile::Remove(const YString& name)
{
    return std::remove(name.ToChars());
}

int YFile::Rename(const YString& from, const YString& to)
{
    // An existing file under the new name is replaced; the result is 0 on success.
    return std::rename(from.ToChars(), to.ToChars());
}

} // namespace ryxsdk_600
