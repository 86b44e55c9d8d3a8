// YBufferedFile: the YFile operations over a POSIX descriptor with one buffer that serves reads and
// gathers writes, so that moving back a little to patch a few bytes (a record header) costs no
// system call. The bottom layer of every file chain that opens a named file.
#pragma once

#include <cstdint>

#include "foundation/yfile-clib.h"

namespace ryxsdk_600
{

class YBufferedFile : public YFile
{
public:
    // Bytes the buffer holds: reads and writes of this size or more go straight to the file.
    static constexpr unsigned kBufferSize = 1u << 20;

    YBufferedFile();
    // Writes back what is buffered and closes.
    ~YBufferedFile() override;

    bool Open(const char* name, yFileMode mode, bool text) override;
    // "r", "r+", "w", "w+", "a", "a+", each optionally with "b" or "t" (which change nothing here);
    // other modes are refused. An open file is closed first; the name is kept even on failure.
    bool Open(const char* name, const char* mode) override;
    // A failed write-back or close stays reported by GetError until the next open or ClearError,
    // so that a caller can tell that the file on disk is not what it wrote.
    void Close() override;
    // Takes over an open descriptor (closed with the file, also when this fails) in place of
    // opening name: the mode is read as Open reads it, and a "w" mode empties the file. False for
    // a mode Open refuses, a folder, or a descriptor that does not allow what the mode asks.
    bool OpenDescriptor(int descriptor, const char* name, const char* mode);
    unsigned Read(void* buffer, unsigned count) override;
    // One line, at most size - 1 bytes, the line feed kept; null at the end of the file before any
    // byte (the C library's fgets).
    char* ReadString(char* buffer, int size) override;
    int ReadInt32(int* value, bool swap) override;
    unsigned int ReadUInt32(unsigned int* value, bool swap) override;
    short ReadInt16(short* value, bool swap) override;
    unsigned short ReadUInt16(unsigned short* value, bool swap) override;
    char ReadChar(char* value) override;
    unsigned char ReadUChar(unsigned char* value) override;
    unsigned Write(const void* data, unsigned count) override;
    // A target before the start of the file is refused (the position stays).
    void Seek(ySeekPos origin, long offset) override;
    long GetPosition() override;
    void SetPosition(long position) override;
    bool IsOpened() override;
    YString GetFullFileName() override;
    int GetError() override;
    // The system's reason (an errno value) for the first error reported since the file was opened
    // or the error cleared; 0 when none is known.
    int GetSystemError() const { return m_systemError; }
    void ClearError() override;
    bool EndOfFile() override;
    void Format(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    int Truncate(unsigned length) override;

    // Writes the buffered changes to the file; false (and the error reported) when that fails.
    bool Flush();
    // A file opened for reading is opened again by its name for writing too, where the caller is
    // about to write: true when it is writable now, false (errno the reason, the file still open
    // for reading) when the name no longer leads to the same file or that file may not be written.
    bool GainWriting();

private:
    // Loads the buffer with bytes that hold the position (from it on, or up to the bytes held
    // before when the position lies just before them); false at the end of the file or on an
    // error (both recorded).
    bool Fill();
    template <typename T> T ReadTyped(T* value, bool swap);
    // Closes an open file and starts over with nothing read or written, under the name.
    void Restart(const char* name);
    // Records an error and, for the first one, its reason.
    void NoteError(int reason);
    // The open flags of a mode ("r", "w+b", ...); -1 for one Open refuses.
    static int ModeFlags(const char* mode);
    // Makes the descriptor, opened with the flags, this file's; false (descriptor closed) when it
    // is a folder or no buffer can be had.
    bool Adopt(int descriptor, int flags, const char* mode);

    int m_descriptor = -1;
    bool m_readable = false;
    bool m_writable = false;
    bool m_append = false;
    bool m_error = false;
    int m_systemError = 0;
    bool m_endOfFile = false;
    char* m_buffer = nullptr;
    // The buffer holds the file's bytes [m_windowStart, m_windowStart + m_windowLength), of which
    // [m_dirtyBegin, m_dirtyEnd) (offsets in the buffer) are not written back yet.
    int64_t m_windowStart = 0;
    int m_windowLength = 0;
    int m_dirtyBegin = 0;
    int m_dirtyEnd = 0;
    int64_t m_position = 0;
    // The file's length, buffered writes included.
    int64_t m_size = 0;
    YString m_name;
};

} // namespace ryxsdk_600
