// YMemoryFile over a caller's memory block.
#include "foundation/ymemoryfile.h"

#include <algorithm>
#include <cstring>

namespace ryxsdk_600
{

// Presents a caller's memory block as a file, with a pointer, a size and a position as its whole
// state. Opening a block sets all three. Typed and raw reads go through one bounded copy, while
// line reads and writes do their own, and each moves the position on by what it copied. The
// position stays within 0 to the size, so the count of bytes left never wraps below zero. With no
// block open, reads and writes give 0 or null.
YMemoryFile::YMemoryFile() = default;

YMemoryFile::~YMemoryFile() = default;

bool YMemoryFile::Open(void* buffer, unsigned size)
{
    if (buffer == nullptr) return false;
    m_buffer = static_cast<unsigned char*>(buffer);
    m_size = size;
    m_position = 0;
    return true;
}

bool YMemoryFile::Open(const YString&, yFileMode, bool)
{
    return false;
}

bool YMemoryFile::Open(const YString&, const YString&)
{
    return false;
}

void YMemoryFile::Close()
{
    // The block stays the caller's, so it is only forgotten here, not freed.
    m_buffer = nullptr;
    m_size = 0;
    m_position = 0;
}

unsigned YMemoryFile::ReadBytes(void* destination, unsigned count, bool allOrNothing)
{
    if (destination == nullptr || m_buffer == nullptr) return 0;
    const uint32_t remaining = m_size - static_cast<uint32_t>(m_position);
    if (count > remaining)
    {
        // With 3 bytes left, a 4-byte typed read gives 0 and leaves the position alone, while Read
        // takes the 3.
        if (allOrNothing) return 0;
        count = remaining;
    }
    // The destination may lie inside the block itself; memmove allows that overlap.
    std::memmove(destination, m_buffer + m_position, count);
    m_position += count;
    return count;
}

unsigned YMemoryFile::Read(void* buffer, unsigned count)
{
    return ReadBytes(buffer, count, false);
}

char* YMemoryFile::ReadString(char* buffer, int size)
{
    if (buffer == nullptr || m_buffer == nullptr || size < 1) return nullptr;
    // One place is kept for the terminator, so a size of 1 gives an empty string and moves
    // nothing.
    const int64_t limit = static_cast<int64_t>(size) - 1;
    int64_t copied = 0;
    while (copied < limit && m_position + copied < m_size)
    {
        const unsigned char byte = m_buffer[m_position + copied];
        buffer[copied++] = static_cast<char>(byte);
        // A line ends at a line feed, or at a carriage return that no line feed follows.
        if (byte == '\n') break;
        // copied already counts this byte, so the test looks at the one after it: "a\r\nb" gives
        // "a\r\n", but "a\rb" gives "a\r".
        if (byte == '\r' && (m_position + copied >= m_size || m_buffer[m_position + copied] != '\n')) break;
    }
    buffer[copied] = '\0';
    m_position += copied;
    return buffer;
}

template <typename T> T YMemoryFile::ReadTyped(T* value, bool swap)
{
    T read;
    // A short block leaves *value untouched, so a 0 returned may be a stored zero or a failed
    // read.
    if (ReadBytes(&read, sizeof(T), true) != sizeof(T) || value == nullptr) return 0;
    *value = swap ? ySwab(read) : read;
    return *value;
}

int YMemoryFile::ReadInt32(int* value, bool swap)
{
    return value != nullptr ? ReadTyped(value, swap) : 0;
}

unsigned int YMemoryFile::ReadUInt32(unsigned int* value, bool swap)
{
    return value != nullptr ? ReadTyped(value, swap) : 0;
}

short YMemoryFile::ReadInt16(short* value, bool swap)
{
    return value != nullptr ? ReadTyped(value, swap) : 0;
}

unsigned short YMemoryFile::ReadUInt16(unsigned short* value, bool swap)
{
    return value != nullptr ? ReadTyped(value, swap) : 0;
}

char YMemoryFile::ReadChar(char* value)
{
    // ReadBytes gives 0 for a null value, so *value is read only once a byte is stored there.
    return ReadBytes(value, 1, true) == 1 ? *value : 0;
}

unsigned char YMemoryFile::ReadUChar(unsigned char* value)
{
    return ReadBytes(value, 1, true) == 1 ? *value : 0;
}

unsigned YMemoryFile::Write(const void* data, unsigned count)
{
    if (data == nullptr || m_buffer == nullptr) return 0;
    const uint32_t remaining = m_size - static_cast<uint32_t>(m_position);
    const unsigned written = std::min<uint32_t>(count, remaining);
    std::memmove(m_buffer + m_position, data, written);
    m_position += written;
    return written;
}

void YMemoryFile::Seek(ySeekPos origin, long offset)
{
    // A block is at most 2^32 bytes, so cutting the offset to +-2^40 changes no result and
    // keeps the sums below from overflowing.
    const int64_t limit = int64_t(1) << 40;
    const int64_t delta = std::clamp<int64_t>(offset, -limit, limit);
    int64_t position;
    switch (origin)
    {
    case ySeekStart:
        position = delta;
        break;
    case ySeekCurrent:
        position = m_position + delta;
        break;
    case ySeekEnd:
        // In a block of 100, an offset of 10 gives 90, and -5 gives 105, which the clamp below
        // brings back to 100.
        position = static_cast<int64_t>(m_size) - delta;
        break;
    default:
        position = 0;
        break;
    }
    m_position = std::clamp<int64_t>(position, 0, m_size);
}

long YMemoryFile::GetPosition()
{
    return m_buffer != nullptr ? static_cast<long>(m_position) : 0;
}

void YMemoryFile::SetPosition(long position)
{
    if (position >= 0 && position <= static_cast<int64_t>(m_size)) m_position = position;
}

bool YMemoryFile::IsOpened()
{
    return m_buffer != nullptr;
}

int YMemoryFile::GetError()
{
    return 0;
}

void YMemoryFile::ClearError() {}

bool YMemoryFile::EndOfFile()
{
    return m_buffer == nullptr || m_position >= m_size;
}

void YMemoryFile::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    YFormattedText text(format, args);
    va_end(args);
    Write(text.GetText(), text.GetLength());
}

} // namespace ryxsdk_600
