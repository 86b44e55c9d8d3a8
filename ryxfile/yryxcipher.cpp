// YRyx: enciphered binary files (the key block after the header extension and the cipher layer
// over it) and the whole-file CRC check. The key travels in the file: this is obfuscation, not
// protection.
#include "ryxfile/yryx.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string.h> // explicit_bzero
#include <sys/random.h>

#include "ryxfile/ycrcfile.h"
#include "ryxfile/yencryptedfile.h"
#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

static_assert(kRyxKeyOffsetInBlock + YEncryptedFile::kKeySize <= kRyxKeyBlockSize);

bool YRyx::OpenCipherLayer(bool writing, bool checkCRC)
{
    // What is staged belongs below the cipher layer.
    if (!FlushStage()) return false;
    unsigned char key[YEncryptedFile::kKeySize];
    if (writing)
    {
        if (!WriteEncryptionKey(key) || !FlushStage()) return false;
    }
    else
    {
        if (checkCRC && !CheckCRC()) return false;
        const int blockAt = m_top->GetPosition();
        if (!ReadEncryptionKey(key))
        {
            NoteParseFailure(("the key block at offset " + std::to_string(blockAt) + " is cut short").c_str(), false);
            return false;
        }
    }
    YEncryptedFile* cipher = new (std::nothrow) YEncryptedFile(
        key, m_top->GetPosition(), m_top, writing ? YChainedFile::eWriting : YChainedFile::eReading, true);
    explicit_bzero(key, sizeof key);
    // Only memory keeps the layer from being made: as a failed operator new.
    if (cipher == nullptr) throw std::bad_alloc();
    m_top = cipher;
    return true;
}

bool YRyx::WriteEncryptionKey(unsigned char key[16])
{
    unsigned char block[kRyxKeyBlockSize];
    size_t filled = PinnedKeyBlock(block, sizeof block) ? sizeof block : 0;
    while (filled < sizeof block)
    {
        const ssize_t got = getrandom(block + filled, sizeof block - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
        {
            m_error.SetLastError(eFileNotCreated,
                                 (std::string("Unable to create file ") + m_filePath.ToChars()).c_str());
            return false;
        }
        filled += size_t(got);
    }
    std::memcpy(key, block + kRyxKeyOffsetInBlock, YEncryptedFile::kKeySize);
    const bool written = WriteBytes(block, sizeof block);
    explicit_bzero(block, sizeof block);
    return written;
}

bool YRyx::ReadEncryptionKey(unsigned char key[16])
{
    unsigned char block[kRyxKeyBlockSize];
    const bool complete = m_top != nullptr && m_top->Read(block, sizeof block) == sizeof block;
    if (complete) std::memcpy(key, block + kRyxKeyOffsetInBlock, YEncryptedFile::kKeySize);
    explicit_bzero(block, sizeof block);
    return complete;
}

bool YRyx::CheckCRC()
{
    if (m_openMode == eOpenCreated || !m_binary || !m_enciphered || m_bottom == nullptr ||
        !m_bottom->IsOpened())
        return true;
    // Over the bottom layer, not owning it: the chain stays as it was.
    YCrcFile crc(0, m_bottom, YChainedFile::eReading, false);
    if (crc.CheckCrc()) return true;
    m_error.SetLastErrorID(eCRCCheckFailed);
    return false;
}

} // namespace ryxsdk_600
