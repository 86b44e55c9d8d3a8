// YMemoryFile: the YFile operations over a memory block the caller owns. Reads, writes and
// seeks never leave the block: typed reads are all-or-nothing, writes are cut at its end.
#pragma once

#include <cstdint>

#include "foundation/yfile-clib.h"

namespace ryxsdk_600
{

class YMemoryFile : public YFile
{
public:
    YMemoryFile();
    ~YMemoryFile() override;

    using YFile::Open;
    void Close() override;
    unsigned Read(void* buffer, unsigned count) override;
    // At the end of the block the buffer comes back holding an empty string, not null.
    char* ReadString(char* buffer, int size) override;
    int ReadInt32(int* value, bool swap) override;
    unsigned int ReadUInt32(unsigned int* value, bool swap) override;
    short ReadInt16(short* value, bool swap) override;
    unsigned short ReadUInt16(unsigned short* value, bool swap) override;
    char ReadChar(char* value) override;
    unsigned char ReadUChar(unsigned char* value) override;
    unsigned Write(const void* data, unsigned count) override;
    // From the end the position is size - offset; the result is clamped to 0..size.
    void Seek(ySeekPos origin, long offset) override;
    long GetPosition() override;
    // A position above the size, or a negative one, is ignored.
    void SetPosition(long position) override;
    bool IsOpened() override;
    int GetError() override;
    void ClearError() override;
    bool EndOfFile() override;
    // Formats in full, then passes the text to Write, so it is cut at the end of the block.
    void Format(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // A null buffer gives false and changes nothing; an open block is simply replaced.
    virtual bool Open(void* buffer, unsigned size);
    // A memory file opens no named files.
    virtual bool Open(const YString& name, yFileMode mode, bool text);
    virtual bool Open(const YString& name, const YString& mode);

private:
    // Copies up to count bytes at the position; with allOrNothing a short block gives 0.
    unsigned ReadBytes(void* destination, unsigned count, bool allOrNothing);
    template <typename T> T ReadTyped(T* value, bool swap);

    unsigned char* m_buffer = nullptr;
    uint32_t m_size = 0;
    int64_t m_position = 0; // within 0..m_size after every operation
};

} // namespace ryxsdk_600
