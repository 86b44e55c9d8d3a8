// YChainedFile: one layer of a RYX file's chain of file layers. A layer forwards every operation to
// the layer below it, or, at the bottom of the chain, to its own buffered or memory file.
#pragma once

#include <cstdint>

#include "foundation/yfile-clib.h"

namespace ryxsdk_600
{

class YChainedFile
{
public:
    enum EMode : int32_t
    {
        eClosed = 0,
        eReading = 1,
        eWriting = 2
    };

    // Positions are 32-bit in every layer: no transfer or seek goes past this offset.
    static constexpr int kMaxPosition = 0x7FFFFFFF;

    YChainedFile(int baseOffset, YChainedFile* next, EMode mode, bool ownsNext);
    // Does not close or flush: callers close first.
    virtual ~YChainedFile();
    YChainedFile(const YChainedFile&) = delete;
    YChainedFile& operator=(const YChainedFile&) = delete;

    // Non-zero on success; the mode follows the open mode, a failure leaves the layer closed.
    virtual int Open(const char* name, yFileMode mode, bool text);
    // Reading when the mode text holds "r" (so "r+b" counts as reading), writing otherwise.
    virtual int Open(const char* name, const char* mode);
    // A memory file over the caller's block, which must outlive the layer's use of it.
    virtual int Open(void* buffer, unsigned size);
    // An open descriptor (the layer's to close, also on failure) in place of opening name, with
    // the mode text as above; a layer with a next layer hands it down.
    int OpenDescriptor(int descriptor, const char* name, const char* mode);
    virtual void Close();
    virtual unsigned Read(void* buffer, unsigned size);
    virtual char* ReadString(char* buffer, int size);
    virtual unsigned Write(const void* buffer, unsigned size);
    virtual void Seek(ySeekPos origin, long offset);
    virtual int GetPosition();
    virtual void SetPosition(int position);
    virtual bool IsOpened();
    virtual int GetError();
    // The system's reason (errno) for the bottom file's first error; 0 when none is known.
    int GetSystemError();
    virtual void ClearError();
    virtual bool EndOfFile();
    // printf rules; the text goes through this layer's own Write, so a cipher layer enciphers it.
    virtual void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 0 on success, -1 on failure.
    virtual int Truncate(unsigned size);
    // A named file opened for reading opens for writing too, just before a write in place (see
    // YBufferedFile::GainWriting); a memory file always may be written. False, errno the reason,
    // when it cannot.
    bool GainWriting();

    EMode GetMode() const { return m_mode; }
    int GetBaseOffset() const { return m_baseOffset; }
    YChainedFile* GetNext() const { return m_next; }

protected:
    int m_baseOffset;
    YChainedFile* m_next;
    EMode m_mode;
    bool m_ownsNext;
    YFile* m_ownFile = nullptr; // bottom layer only, owned

private:
    // Largest transfer from the own file's position that stays within kMaxPosition.
    unsigned CapTransfer(unsigned size);
};

} // namespace ryxsdk_600
