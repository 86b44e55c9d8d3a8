// YBufferedFile: positioned reads and writes through one window buffer.
#include "ryxfile/ybufferedfile.h"

#include "foundation/yhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ryxsdk_600
{

namespace
{
// Every byte or an error (-1); fewer bytes only at the end of the file.
int64_t ReadAll(int descriptor, char* buffer, size_t count, int64_t position)
{
    // pread may deliver less than asked, so the loop goes on behind the bytes it has. An error
    // after a partial read still gives -1, and the partial count is lost.
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = pread(descriptor, buffer + done, count - done, off_t(position + int64_t(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += size_t(got);
    }
    return int64_t(done);
}

// Returns false with the reason in errno; part of the data may already be in the file by then.
bool WriteAll(int descriptor, const char* buffer, size_t count, int64_t position)
{
    size_t done = 0;
    while (done < count)
    {
        const ssize_t put = pwrite(descriptor, buffer + done, count - done, off_t(position + int64_t(done)));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno. Giving it one and stopping keeps the loop from
        // spinning and the caller from noting a stale reason.
        if (put == 0) errno = EIO;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}
} // namespace

// The buffer holds the file's bytes from m_windowStart on, m_windowLength of them. m_dirtyBegin
// and m_dirtyEnd are offsets into the buffer and bound what Flush still has to write. m_position
// moves freely and may lie outside the window; m_size also counts bytes that are not flushed yet.
YBufferedFile::YBufferedFile() = default;

YBufferedFile::~YBufferedFile()
{
    // Must come before the free, since closing flushes out of the buffer.
    Close();
    std::free(m_buffer);
}

bool YBufferedFile::Open(const char* name, yFileMode mode, bool text)
{
    static const char* const kModes[] = {"r", "w", "w+", "a"};
    // The mode is an index into the table above, so the table has to keep the order of the
    // enumeration.
    if (mode < yFileRead || mode > yFileAppend) return false;
    return Open(name, kModes[mode]);
}

// Turns an fopen-style mode into open flags, or -1 if it is malformed. After the first letter,
// '+', 'b' and 't' may come in any order, so "rb+" and "r+b" are equal; 'b' and 't' change
// nothing.
int YBufferedFile::ModeFlags(const char* mode)
{
    if (mode == nullptr || *mode == '\0') return -1;
    bool plus = false;
    for (const char* m = mode + 1; *m != '\0'; ++m)
    {
        if (*m == '+')
            plus = true;
        else if (*m != 'b' && *m != 't')
            return -1;
    }
    switch (mode[0])
    {
    case 'r':
        return O_CLOEXEC | (plus ? O_RDWR : O_RDONLY);
    case 'w':
        return O_CLOEXEC | (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        // O_APPEND is left out on purpose of positioned writing: on Linux pwrite ignores its
        // offset on such a descriptor. Write moves to m_size itself instead.
        return O_CLOEXEC | (plus ? O_RDWR : O_WRONLY) | O_CREAT;
    default:
        return -1;
    }
}

void YBufferedFile::NoteError(int reason)
{
    m_error = true;
    // The first reason is kept, as later failures often follow from it. Zero means that none is
    // noted, so an unknown reason becomes EIO.
    if (m_systemError == 0) m_systemError = reason != 0 ? reason : EIO;
}

void YBufferedFile::Restart(const char* name)
{
    // Closing comes first because it flushes with the old window and descriptor. The resets below
    // also wipe an error noted by that close, so a caller who needs it must ask before reopening.
    // The buffer itself is kept for the next file.
    Close();
    m_name = name != nullptr ? name : "";
    m_error = m_endOfFile = false;
    m_systemError = 0;
    m_windowStart = m_position = m_size = 0;
    m_windowLength = m_dirtyBegin = m_dirtyEnd = 0;
}

bool YBufferedFile::Open(const char* name, const char* mode)
{
    Restart(name);
    const int flags = ModeFlags(mode);
    if (name == nullptr || flags < 0) return false;
    int descriptor;
    do
        descriptor = YOpen(name, flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    return Adopt(descriptor, flags, mode);
}

// Takes ownership of the descriptor: it is closed on failure too, so the caller must not close it
// in either case. The name is not opened here, but GainWriting reopens the file by it.
bool YBufferedFile::OpenDescriptor(int descriptor, const char* name, const char* mode)
{
    Restart(name);
    const int flags = ModeFlags(mode);
    const int given = descriptor >= 0 ? fcntl(descriptor, F_GETFL) : -1;
    const int access = flags & O_ACCMODE;
    // The descriptor must allow every access the mode asks for.
    const bool fits =
        flags >= 0 && given >= 0 && ((given & O_ACCMODE) == O_RDWR || (given & O_ACCMODE) == access);
    // No open call applies O_TRUNC here, so the file is emptied by hand, and only once the access
    // is known to fit.
    if (!fits || ((flags & O_TRUNC) != 0 && ftruncate(descriptor, 0) != 0))
    {
        if (descriptor >= 0) close(descriptor);
        return false;
    }
    return Adopt(descriptor, flags, mode);
}

bool YBufferedFile::Adopt(int descriptor, int flags, const char* mode)
{
    if (m_buffer == nullptr) m_buffer = static_cast<char*>(std::malloc(kBufferSize));
    struct stat status;
    // A directory can be opened for reading, so it has to be turned away here. On every failure
    // the descriptor is closed, which both callers rely on.
    if (m_buffer == nullptr || fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode))
    {
        close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    const int access = flags & O_ACCMODE;
    m_readable = access != O_WRONLY;
    m_writable = access != O_RDONLY;
    m_append = mode[0] == 'a';
    m_size = status.st_size;
    return true;
}

// Lets a file opened for reading be written as well, keeping position and window. The file is
// reopened by name, and device and inode must match the open one; if another file has taken the
// name, the result is false with ESTALE and the old descriptor stays in use.
bool YBufferedFile::GainWriting()
{
    if (m_writable) return true;
    if (m_descriptor < 0)
    {
        errno = EBADF;
        return false;
    }
    int descriptor;
    do
        descriptor = YOpen(m_name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    struct stat read, written;
    if (fstat(m_descriptor, &read) != 0 || fstat(descriptor, &written) != 0 || read.st_dev != written.st_dev ||
        read.st_ino != written.st_ino)
    {
        close(descriptor);
        errno = ESTALE;
        return false;
    }
    // Non-blocking mode was wanted for the open alone, which could otherwise wait on a device;
    // reads and writes expect the normal mode.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // Reads and writes are positioned: the new descriptor carries on where the old one was.
    close(m_descriptor);
    m_descriptor = descriptor;
    m_writable = true;
    return true;
}

void YBufferedFile::Close()
{
    if (m_descriptor < 0) return;
    Flush(); // a failed flush has noted its error
    const bool closed = close(m_descriptor) == 0;
    // Saved at once, before another call can overwrite errno.
    const int reason = errno;
    // Given up even if close failed, so a second Close does nothing. The error flags stay readable
    // afterwards.
    m_descriptor = -1;
    m_windowLength = 0;
    if (!closed) NoteError(reason);
}

// Writes just the changed span. With the window at 1000 and offsets 10 to 30 changed, 20 bytes go
// to file position 1010.
bool YBufferedFile::Flush()
{
    if (m_dirtyEnd <= m_dirtyBegin) return true;
    const bool written = m_descriptor >= 0 && WriteAll(m_descriptor, m_buffer + m_dirtyBegin,
                                                       size_t(m_dirtyEnd - m_dirtyBegin),
                                                       m_windowStart + m_dirtyBegin);
    // Emptied after a failed write too: a later Flush does not try these bytes again, and the
    // noted error is the sign of it.
    m_dirtyBegin = m_dirtyEnd = 0;
    if (!written) NoteError(m_descriptor >= 0 ? errno : EBADF);
    return written;
}

// Loads the window so that it covers m_position; false on an error or at the end of the file. It
// overwrites the buffer, so callers must Flush first.
bool YBufferedFile::Fill()
{
    // Just before the bytes held: the buffer ends where they began, so that a walk back through
    // the file (the section trailers) reads each byte once.
    int64_t start = m_position;
    // With a buffer of 4096 bytes, a window at 10000 and the position at 9990, loading starts at
    // 5904 and ends just before 10000. A position further back than one buffer starts its own
    // window.
    if (m_windowLength > 0 && m_position < m_windowStart && m_windowStart - m_position <= int64_t(kBufferSize))
        start = std::max<int64_t>(0, m_windowStart - int64_t(kBufferSize));
    m_windowStart = start;
    // Set to zero before reading, so a failed read leaves an empty window rather than old bytes
    // under a new start.
    m_windowLength = 0;
    const int64_t got = ReadAll(m_descriptor, m_buffer, kBufferSize, start);
    if (got < 0)
    {
        NoteError(errno);
        return false;
    }
    m_windowLength = static_cast<int>(got);
    if (m_position >= start + got)
    {
        m_endOfFile = true;
        return false;
    }
    return true;
}

// Returns the bytes delivered. With 4 bytes left, asking for 10 gives 4 and sets the end-of-file
// flag; asking for exactly 4 does not set it.
unsigned YBufferedFile::Read(void* buffer, unsigned count)
{
    if (m_descriptor < 0 || buffer == nullptr) return 0;
    if (!m_readable)
    {
        NoteError(EBADF);
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    unsigned done = 0;
    while (done < count)
    {
        const int64_t windowEnd = m_windowStart + m_windowLength;
        if (m_position >= m_windowStart && m_position < windowEnd)
        {
            const unsigned n = unsigned(std::min<int64_t>(count - done, windowEnd - m_position));
            std::memcpy(out + done, m_buffer + (m_position - m_windowStart), n);
            m_position += n;
            done += n;
            continue;
        }
        // Needed before either path below: Fill reuses the buffer, and a direct read must find the
        // buffered changes in the file.
        if (!Flush()) break;
        const unsigned left = count - done;
        if (left >= kBufferSize)
        {
            // Large reads go straight into the caller's memory.
            const int64_t got = ReadAll(m_descriptor, out + done, left, m_position);
            if (got < 0)
            {
                NoteError(errno);
                break;
            }
            m_position += got;
            done += unsigned(got);
            if (unsigned(got) < left) m_endOfFile = true;
            break;
        }
        if (!Fill()) break;
    }
    return done;
}

// Works like fgets: the line end is kept, size includes the closing null, and a longer line is
// continued by the next call.
char* YBufferedFile::ReadString(char* buffer, int size)
{
    if (m_descriptor < 0 || buffer == nullptr || size < 1) return nullptr;
    if (!m_readable)
    {
        NoteError(EBADF);
        return nullptr;
    }
    // A line ends at a line feed, or at a carriage return that no line feed follows (the line end
    // of other systems); a return ending a window is decided by the next window's first byte.
    int done = 0;
    bool afterReturn = false;
    while (done < size - 1)
    {
        const int64_t windowEnd = m_windowStart + m_windowLength;
        if (m_position < m_windowStart || m_position >= windowEnd)
        {
            if (!Flush() || !Fill()) break;
            continue;
        }
        const char* from = m_buffer + (m_position - m_windowStart);
        if (afterReturn)
        {
            if (*from == '\n')
            {
                buffer[done++] = '\n';
                ++m_position;
            }
            break;
        }
        const size_t available = size_t(std::min<int64_t>(size - 1 - done, windowEnd - m_position));
        const char* lineEnd = static_cast<const char*>(std::memchr(from, '\n', available));
        size_t n = lineEnd != nullptr ? size_t(lineEnd - from) + 1 : available;
        const char* lineReturn = static_cast<const char*>(std::memchr(from, '\r', n));
        bool ended = lineEnd != nullptr;
        // In "ab\rcd\n" the return is followed by 'c', so "ab\r" is the line. In "ab\r\n" the pair
        // stays together. A return that is the last byte available leaves ended false, and the
        // next pass looks at the byte after it.
        if (lineReturn != nullptr && (lineReturn + 1 == from + n || lineReturn[1] != '\n'))
        {
            n = size_t(lineReturn - from) + 1;
            ended = lineReturn + 1 < from + available;
            afterReturn = !ended;
        }
        std::memcpy(buffer + done, from, n);
        done += int(n);
        m_position += int64_t(n);
        if (ended) break;
    }
    // Nothing read means end of file or an error. A size of 1 has room for the null alone and
    // gives an empty string.
    if (done == 0 && size > 1) return nullptr;
    buffer[done] = '\0';
    return buffer;
}

// A short read leaves the remaining bytes of value as they were, and the result does not show it;
// EndOfFile and GetError do.
template <typename T> T YBufferedFile::ReadTyped(T* value, bool swap)
{
    if (value == nullptr) return 0;
    Read(value, sizeof(T));
    if (swap) *value = ySwab(*value);
    return *value;
}

int YBufferedFile::ReadInt32(int* value, bool swap)
{
    return ReadTyped(value, swap);
}

unsigned int YBufferedFile::ReadUInt32(unsigned int* value, bool swap)
{
    return ReadTyped(value, swap);
}

short YBufferedFile::ReadInt16(short* value, bool swap)
{
    return ReadTyped(value, swap);
}

unsigned short YBufferedFile::ReadUInt16(unsigned short* value, bool swap)
{
    return ReadTyped(value, swap);
}

char YBufferedFile::ReadChar(char* value)
{
    if (value == nullptr) return 0;
    Read(value, 1);
    return *value;
}

unsigned char YBufferedFile::ReadUChar(unsigned char* value)
{
    if (value == nullptr) return 0;
    Read(value, 1);
    return *value;
}

// Counts bytes accepted, which may still sit in the buffer. A failure to store them shows up in
// GetError after a later Flush or Close.
unsigned YBufferedFile::Write(const void* data, unsigned count)
{
    if (m_descriptor < 0 || data == nullptr) return 0;
    if (!m_writable)
    {
        NoteError(EBADF);
        return 0;
    }
    if (m_append) m_position = m_size;
    const char* in = static_cast<const char*>(data);
    unsigned done = 0;
    while (done < count)
    {
        // Inside the buffered bytes or right behind them, with room left: copy.
        if (m_position >= m_windowStart && m_position <= m_windowStart + m_windowLength &&
            m_position < m_windowStart + int64_t(kBufferSize))
        {
            const int offset = static_cast<int>(m_position - m_windowStart);
            const unsigned n = std::min<unsigned>(count - done, kBufferSize - unsigned(offset));
            std::memcpy(m_buffer + offset, in + done, n);
            if (m_dirtyEnd <= m_dirtyBegin)
            {
                m_dirtyBegin = offset;
                m_dirtyEnd = offset + int(n);
            }
            else
            {
                // One span covers all changes. Joining 10 to 20 with 50 to 60 gives 10 to 60; the
                // bytes between are valid window contents, because a write never starts beyond the
                // window's end.
                m_dirtyBegin = std::min(m_dirtyBegin, offset);
                m_dirtyEnd = std::max(m_dirtyEnd, offset + int(n));
            }
            m_windowLength = std::max(m_windowLength, offset + int(n));
            m_position += n;
            done += n;
            // Grows before the flush, so appending and seeking from the end count buffered bytes.
            m_size = std::max(m_size, m_position);
            continue;
        }
        if (!Flush()) break;
        const unsigned left = count - done;
        if (left >= kBufferSize)
        {
            // Large writes go straight to the file; the buffer may hold some of those bytes.
            m_windowLength = 0;
            if (!WriteAll(m_descriptor, in + done, left, m_position))
            {
                NoteError(errno);
                break;
            }
            m_position += left;
            done += left;
            m_size = std::max(m_size, m_position);
            break;
        }
        // A new, empty buffer from the position on.
        m_windowStart = m_position;
        // With start equal to position, the next pass takes the copy branch. Nothing is read from
        // the file for this.
        m_windowLength = 0;
    }
    return done;
}

void YBufferedFile::Seek(ySeekPos origin, long offset)
{
    if (m_descriptor < 0) return;
    const int64_t base = origin == ySeekCurrent ? m_position : origin == ySeekEnd ? m_size : 0;
    // A target below zero or above the 64-bit range is ignored and the position stays. From 100,
    // an offset of -100 reaches 0 and -101 is refused. Going past the end is allowed.
    if (offset < 0 ? base < -int64_t(offset) : base > INT64_MAX - offset) return;
    m_position = base + offset;
    m_endOfFile = false;
}

long YBufferedFile::GetPosition()
{
    return m_descriptor >= 0 ? long(m_position) : 0;
}

void YBufferedFile::SetPosition(long position)
{
    if (m_descriptor < 0 || position < 0) return;
    m_position = position;
    m_endOfFile = false;
}

bool YBufferedFile::IsOpened()
{
    return m_descriptor >= 0;
}

YString YBufferedFile::GetFullFileName()
{
    return m_name;
}

int YBufferedFile::GetError()
{
    return m_error ? 1 : 0;
}

void YBufferedFile::ClearError()
{
    // The reason must go with the flag, or NoteError would keep the old one at the next failure.
    m_error = false;
    m_systemError = 0;
    m_endOfFile = false;
}

bool YBufferedFile::EndOfFile()
{
    return m_descriptor >= 0 && m_endOfFile;
}

void YBufferedFile::Format(const char* format, ...)
{
    if (m_descriptor < 0) return;
    va_list args;
    va_start(args, format);
    YFormattedText text(format, args);
    va_end(args);
    Write(text.GetText(), text.GetLength());
}

int YBufferedFile::Truncate(unsigned length)
{
    // Flushing first keeps buffered bytes beyond the cut from being written later and growing the
    // file again.
    if (m_descriptor < 0 || !Flush()) return -1;
    if (ftruncate(m_descriptor, off_t(length)) != 0) return -1;
    m_size = length;
    // A window at 1000 holding 500 bytes keeps 200 after a cut at 1200 and none after a cut at
    // 900. The position is not moved and may now lie past the end.
    if (m_windowStart + m_windowLength > int64_t(length))
        m_windowLength = m_windowStart < int64_t(length) ? int(int64_t(length) - m_windowStart) : 0;
    return 0;
}

} // namespace ryxsdk_600
