// YEncryptedFile: the cipher layer of a RYX file's chain. Everything from the base offset on is
// stored in 16-byte blocks, each enciphered alone with a 128-bit key (Twofish, no chaining, no
// initialisation vector). The key travels in the file, so this hides content from casual reading;
// it is not protection against anyone who holds the file.
#pragma once

#include <cstdint>

#include <nettle/twofish.h>

#include "foundation/ystringa.h"
#include "ryxfile/ychainedfile.h"

namespace ryxsdk_600
{

class YEncryptedFile : public YChainedFile
{
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 16;

    // When the mode is not closed and the next layer is open, the layer takes its position from it.
    YEncryptedFile(const unsigned char key[kKeySize], int baseOffset, YChainedFile* next, EMode mode,
                   bool ownsNext);
    ~YEncryptedFile() override;

    using YChainedFile::Open;
    // Opens the chain below for reading, or for reading and writing (an existing file is emptied)
    // for any other mode, and places the layer at its base offset. 1 on success, 0 on failure.
    virtual int Open(const YString& name, yFileMode mode, bool text);
    // Reading when the mode text holds "r", text mode when it holds "t".
    virtual int Open(const YString& name, const YString& mode);

    // Writing: the cached block is enciphered and written. Reading: its changes are dropped.
    void Close() override;
    // Stops short at the first block past the last block of the file.
    unsigned Read(void* buffer, unsigned size) override;
    char* ReadString(char* buffer, int size) override;
    // Bytes of a block never written read back as zero.
    unsigned Write(const void* buffer, unsigned size) override;
    // From the end: the end of the file below, which is a block boundary.
    void Seek(ySeekPos origin, long offset) override;
    int GetPosition() override;
    // Keeps the old position when the file below reports an error after positioning.
    void SetPosition(int position) override;

    // Index of the last block present below, -1 when the enciphered region is empty.
    int GetLastBlockIndex() const { return m_lastBlock; }

private:
    enum ERawOperation : int32_t
    {
        eNone = 0,
        eRead = 1,
        eWrite = 2
    };

    void InitCipher(const unsigned char key[kKeySize]);
    void ResetState();
    // False for a position before the base offset, which no block holds.
    bool InRegion(int64_t position) const { return position >= m_baseOffset; }
    int BlockIndex(int64_t position) const
    {
        return static_cast<int>((position - m_baseOffset) / kBlockSize);
    }
    int64_t Boundary(int block) const { return m_baseOffset + int64_t(kBlockSize) * block; }
    // Makes block the cached block for a read; false past the last block.
    bool ReadBlock(int block);
    // Makes block the cached block for a write of length bytes at offset.
    void WriteBlock(int block, int offset, int length);
    // Enciphers and writes count whole blocks from block on; nothing stays cached.
    void WriteWholeBlocks(int block, const unsigned char* plain, unsigned count);
    // Whether the file below stands at block because the last raw operation of this kind ended
    // just before it (a forgotten last block, -1, is never followed: block 0 is positioned too).
    bool Follows(ERawOperation operation, int block) const
    {
        return m_lastRawOperation == operation && m_lastRawBlock >= 0 && m_lastRawBlock == block - 1;
    }
    void Fetch(int block);
    void Flush(int block);
    void FindLastBlockIndex();

    ERawOperation m_lastRawOperation = eNone;
    int m_position;
    int m_cachedBlock = -1;
    int m_lastRawBlock = -1;
    int m_lastBlock = -1;
    unsigned char m_plain[kBlockSize] = {};
    unsigned char m_cipher[kBlockSize] = {};
    twofish_ctx m_context;
};

} // namespace ryxsdk_600
