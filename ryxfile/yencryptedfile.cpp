// YEncryptedFile: one plain block cached over whole-block reads and writes of the layer below.
#include "ryxfile/yencryptedfile.h"

#include <algorithm>
#include <cstring>
#include <string.h> // explicit_bzero

namespace ryxsdk_600
{

// Keeps the data of the layer below enciphered in whole blocks while callers read and write plain
// bytes at any position. One deciphered block is cached; Read and Write work through it, and it
// goes out when another block takes its place or on Close. The layer tracks its own position, and
// remembers the last block moved below so that consecutive blocks need no repositioning. Calls
// qualified with YChainedFile:: reach the enciphered bytes below; unqualified ones would come back
// into this layer.
YEncryptedFile::YEncryptedFile(const unsigned char key[kKeySize], int baseOffset, YChainedFile* next,
                               EMode mode, bool ownsNext)
    : YChainedFile(baseOffset, next, mode, ownsNext), m_position(baseOffset)
{
    InitCipher(key);
    // A next layer that is already open gets no Open call through this one, so its position and
    // block count are taken over here.
    if (mode != eClosed && next != nullptr && next->IsOpened())
    {
        m_position = next->GetPosition();
        FindLastBlockIndex();
    }
}

// explicit_bzero is used because a compiler may drop a plain memset on memory that is about to go
// away. Nothing is flushed here, so a cached change is lost unless Close ran first.
YEncryptedFile::~YEncryptedFile()
{
    // The key schedule and the plain block are the secrets this layer holds.
    explicit_bzero(&m_context, sizeof m_context);
    explicit_bzero(m_plain, sizeof m_plain);
}

void YEncryptedFile::InitCipher(const unsigned char key[kKeySize])
{
    unsigned char zero[kKeySize] = {};
    twofish128_set_key(&m_context, key != nullptr ? key : zero);
}

// The value -1 stands for no block. A cached change is dropped, not written, so Close must come
// before opening again.
void YEncryptedFile::ResetState()
{
    m_position = m_baseOffset;
    m_cachedBlock = -1;
    m_lastRawBlock = -1;
    m_lastRawOperation = eNone;
}

int YEncryptedFile::Open(const YString& name, yFileMode mode, bool text)
{
    ResetState();
    // Writing also needs read access, because changing part of a block means deciphering the rest
    // of it first.
    const int opened =
        YChainedFile::Open(name.ToChars(), mode != yFileRead ? yFileReadWrite : yFileRead, text);
    if (opened == 0)
    {
        m_lastBlock = -1;
        return 0;
    }
    FindLastBlockIndex();
    YChainedFile::SetPosition(m_baseOffset);
    return 1;
}

int YEncryptedFile::Open(const YString& name, const YString& mode)
{
    const bool reading = mode.Find('r') >= 0;
    const bool text = mode.Find('t') >= 0;
    return Open(name, reading ? yFileRead : yFileReadWrite, text);
}

void YEncryptedFile::FindLastBlockIndex()
{
    const int remembered = YChainedFile::GetPosition();
    YChainedFile::Seek(ySeekEnd, 0);
    const int size = YChainedFile::GetPosition();
    // With 16-byte blocks and a base offset of 100, a size of 132 gives 31 / 16 = 1, so blocks 0
    // and 1 exist; a size of 133 gives 2, as a partial block counts too. Without the - 1, a size
    // of 132 would name a block that is not there.
    m_lastBlock = size <= m_baseOffset ? -1 : (size - 1 - m_baseOffset) / kBlockSize;
    if (remembered >= 0) YChainedFile::SetPosition(remembered);
}

void YEncryptedFile::Fetch(int block)
{
    // A block past the end starts as zeros, so a partial write to it leaves zeros, not old plain
    // bytes, around the new data.
    if (block > m_lastBlock)
    {
        std::memset(m_plain, 0, sizeof m_plain);
        return;
    }
    if (!Follows(eRead, block)) YChainedFile::SetPosition(static_cast<int>(Boundary(block)));
    // A short last block (a damaged file) deciphers from zeros, never from a stale block.
    std::memset(m_cipher, 0, sizeof m_cipher);
    const bool whole = YChainedFile::Read(m_cipher, kBlockSize) == kBlockSize;
    m_lastRawOperation = eRead;
    // After a short read the file below stands inside a block, so -1 forces the next transfer to
    // set the position.
    m_lastRawBlock = whole ? block : -1;
    twofish_decrypt(&m_context, kBlockSize, m_plain, m_cipher);
}

void YEncryptedFile::Flush(int block)
{
    twofish_encrypt(&m_context, kBlockSize, m_cipher, m_plain);
    if (!Follows(eWrite, block)) YChainedFile::SetPosition(static_cast<int>(Boundary(block)));
    if (YChainedFile::Write(m_cipher, kBlockSize) < kBlockSize)
    {
        // The file below moved by an unknown amount: the next block repositions it.
        m_lastRawBlock = -1;
        return;
    }
    m_lastRawOperation = eWrite;
    m_lastRawBlock = block;
    // The count grows only after a whole block was written, so Fetch does not try to read one that
    // never reached the file.
    if (m_lastBlock < block) m_lastBlock = block;
}

bool YEncryptedFile::ReadBlock(int block)
{
    // A block written but not yet flushed is part of the data even before it reaches the file.
    if (block > m_lastBlock && block != m_cachedBlock) return false;
    if (block != m_cachedBlock)
    {
        // While writing, the cached block may hold changes: they go out before another block comes in.
        if (m_mode == eWriting && m_cachedBlock != -1) Flush(m_cachedBlock);
        Fetch(block);
        m_cachedBlock = block;
    }
    return true;
}

// Only makes the cache ready; Write copies the new bytes in afterwards. The old block must go out
// before Fetch overwrites m_plain.
void YEncryptedFile::WriteBlock(int block, int offset, int length)
{
    if (block == m_cachedBlock) return;
    if (m_cachedBlock != -1) Flush(m_cachedBlock);
    // A block that is replaced entirely needs no read, since no old byte of it survives.
    if (offset != 0 || length != kBlockSize) Fetch(block);
    m_cachedBlock = block;
}

unsigned YEncryptedFile::Read(void* buffer, unsigned size)
{
    if (size == 0 || buffer == nullptr || !InRegion(m_position)) return 0;
    size = std::min<unsigned>(size, static_cast<unsigned>(kMaxPosition - m_position));
    unsigned char* out = static_cast<unsigned char*>(buffer);
    unsigned copied = 0;
    while (copied < size)
    {
        const int block = BlockIndex(m_position);
        const int offset = static_cast<int>(m_position - Boundary(block));
        // Starting 10 bytes into a 16-byte block, a read of 20 takes 6 bytes from that block and
        // 14 from the next.
        const unsigned piece = std::min<unsigned>(unsigned(kBlockSize - offset), size - copied);
        if (!ReadBlock(block)) break;
        std::memcpy(out + copied, m_plain + offset, piece);
        m_position += static_cast<int>(piece);
        copied += piece;
    }
    return copied;
}

void YEncryptedFile::WriteWholeBlocks(int block, const unsigned char* plain, unsigned count)
{
    // The cached block goes out first unless these blocks replace it.
    if (m_cachedBlock != -1 && (m_cachedBlock < block || unsigned(m_cachedBlock - block) >= count))
        Flush(m_cachedBlock);
    m_cachedBlock = -1;
    unsigned char cipher[256 * kBlockSize];
    for (unsigned done = 0; done < count;)
    {
        // A run of 600 blocks goes out as 256, 256 and 88, which bounds the stack buffer.
        const unsigned blocks = std::min<unsigned>(count - done, sizeof cipher / kBlockSize);
        const unsigned bytes = blocks * kBlockSize;
        const int first = block + int(done);
        twofish_encrypt(&m_context, bytes, cipher, plain + size_t(done) * kBlockSize);
        if (!Follows(eWrite, first)) YChainedFile::SetPosition(static_cast<int>(Boundary(first)));
        // Counted before the write is checked, so the continue after a failure moves on instead of
        // repeating the same blocks for ever.
        done += blocks;
        if (YChainedFile::Write(cipher, bytes) < bytes)
        {
            // As in Flush: the next blocks reposition the file below.
            m_lastRawBlock = -1;
            continue;
        }
        m_lastRawOperation = eWrite;
        m_lastRawBlock = first + int(blocks) - 1;
        if (m_lastBlock < m_lastRawBlock) m_lastBlock = m_lastRawBlock;
    }
}

unsigned YEncryptedFile::Write(const void* buffer, unsigned size)
{
    if (size == 0 || buffer == nullptr || !InRegion(m_position)) return 0;
    size = std::min<unsigned>(size, static_cast<unsigned>(kMaxPosition - m_position));
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    unsigned done = 0;
    while (done < size)
    {
        const int block = BlockIndex(m_position);
        const int offset = static_cast<int>(m_position - Boundary(block));
        // Whole blocks with more bytes after them are enciphered and written together; the last
        // block stays cached, as a single block write leaves it.
        if (offset == 0 && size - done > unsigned(kBlockSize))
        {
            // With 16-byte blocks, 48 bytes left give 47 / 16 = 2 blocks here and a full one for
            // the cache; 49 bytes give 3 and leave 1 byte.
            const unsigned blocks = (size - done - 1) / kBlockSize;
            WriteWholeBlocks(block, in + done, blocks);
            m_position += static_cast<int>(blocks * kBlockSize);
            done += blocks * kBlockSize;
            continue;
        }
        const unsigned piece = std::min<unsigned>(unsigned(kBlockSize - offset), size - done);
        WriteBlock(block, offset, static_cast<int>(piece));
        std::memcpy(m_plain + offset, in + done, piece);
        m_position += static_cast<int>(piece);
        done += piece;
    }
    return size;
}

char* YEncryptedFile::ReadString(char* buffer, int size)
{
    if (size <= 0 || buffer == nullptr) return nullptr;
    int stored = 0;
    // One byte is kept for the terminator, so a size of 1 gives an empty string without reading.
    // Going byte by byte is cheap, as Read is served from the cached block.
    while (stored < size - 1)
    {
        char c;
        if (Read(&c, 1) != 1)
        {
            buffer[stored] = '\0';
            // A last line without a line feed is still a line.
            return stored > 0 ? buffer : nullptr;
        }
        buffer[stored++] = c;
        if (c == '\n') break;
    }
    buffer[stored] = '\0';
    return buffer;
}

void YEncryptedFile::Seek(ySeekPos origin, long offset)
{
    int64_t target;
    switch (origin)
    {
    case ySeekStart:
        target = offset;
        break;
    case ySeekCurrent:
        // Added in 64 bits, so one byte past kMaxPosition shows up as out of range instead of
        // wrapping to a negative position.
        target = int64_t(m_position) + offset;
        break;
    case ySeekEnd:
        YChainedFile::Seek(ySeekEnd, 0);
        target = int64_t(YChainedFile::GetPosition()) + offset;
        break;
    default:
        return;
    }
    if (target >= 0 && target <= kMaxPosition) SetPosition(static_cast<int>(target));
}

int YEncryptedFile::GetPosition()
{
    if (!IsOpened()) return 0;
    if (YChainedFile::GetPosition() == -1) return -1;
    // The position below follows whole block transfers, so only the layer's own count tells where
    // the caller is.
    return m_position;
}

void YEncryptedFile::SetPosition(int position)
{
    if (!IsOpened() || position < 0) return;
    // Cleared first so that the test below sees only an error from this move. The cached block
    // stays valid, as it is tied to its index and not to the position.
    YChainedFile::ClearError();
    YChainedFile::SetPosition(position);
    m_lastRawBlock = -1;
    if (YChainedFile::GetError() == 0) m_position = position;
}

void YEncryptedFile::Close()
{
    // Must run before the base Close, which closes the file below and resets the mode tested here.
    if (m_mode == eWriting && m_cachedBlock != -1) Flush(m_cachedBlock);
    m_cachedBlock = -1;
    m_lastRawBlock = -1;
    m_lastRawOperation = eNone;
    YChainedFile::Close();
}

} // namespace ryxsdk_600
