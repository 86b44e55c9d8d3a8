// YCrcFile: a layer that checks or seals a whole file with CRC-32/BZIP2 (polynomial 0x04C11DB7,
// most significant bit first, register started at all ones, no final complement).
#pragma once

#include <cstdint>

#include "ryxfile/ychainedfile.h"

namespace ryxsdk_600
{

class YCrcFile : public YChainedFile
{
public:
    // The register after a file that ends with its own complemented CRC, most significant byte first.
    static constexpr uint32_t kResidue = 0xC704DD7Bu;

    YCrcFile(int baseOffset, YChainedFile* next, EMode mode, bool ownsNext);
    ~YCrcFile() override;

    // True when reading and the register over every byte of the file equals the residue.
    bool CheckCrc();
    // The register over every byte of the file below; the position is kept.
    uint32_t ReadCrc();
    // Writing: appends the complemented register, most significant byte first, then closes.
    void Close() override;

    // Continues a register over more bytes (exposed for tests and for callers that stream).
    static uint32_t Update(uint32_t crc, const unsigned char* bytes, size_t count);
};

} // namespace ryxsdk_600
