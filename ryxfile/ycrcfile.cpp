// YCrcFile: table-driven CRC-32/BZIP2 over the bytes of the layer below.
#include "ryxfile/ycrcfile.h"

#include <array>

namespace ryxsdk_600
{

namespace
{
// Table 0 is the classic byte table (entry i = i << 24 shifted eight times); table k advances a
// byte by k further zero bytes, so eight bytes are folded per step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Computes a CRC over the whole file below, to check one opened for reading or to seal one that
// was written. The tables are built at compile time and used by Update, which ReadCrc calls chunk
// by chunk from offset 0 to the end. CheckCrc compares that result with the residue, while Close
// appends its complement and must do so before the layers below are closed.
constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Entry 1 starts as 0x01000000, reaches 0x80000000 after seven shifts and becomes
        // 0x04C11DB7 on the eighth.
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        t[0][i] = r;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr CrcTables kTables = MakeTables();

inline uint32_t LoadBigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
} // namespace

YCrcFile::YCrcFile(int baseOffset, YChainedFile* next, EMode mode, bool ownsNext)
    : YChainedFile(baseOffset, next, mode, ownsNext)
{
}

YCrcFile::~YCrcFile() = default;

uint32_t YCrcFile::Update(uint32_t crc, const unsigned char* bytes, size_t count)
{
    const auto& t = kTables;
    while (count >= 8)
    {
        // The register covers the first four bytes only. The top byte of a has seven bytes after
        // it in the step, hence table 7; the last byte of b has none, hence table 0.
        const uint32_t a = crc ^ LoadBigEndian(bytes);
        const uint32_t b = LoadBigEndian(bytes + 4);
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
              t[3][b >> 24] ^ t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
        bytes += 8;
        count -= 8;
    }
    while (count-- > 0)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *bytes++];
    return crc;
}

uint32_t YCrcFile::ReadCrc()
{
    const int remembered = GetPosition();
    Seek(ySeekEnd, 0);
    const int size = GetPosition();
    SetPosition(0);
    uint32_t crc = 0xFFFFFFFFu;
    unsigned char chunk[32768];
    // A size of 70000 is read as 32768, 32768 and 4464 bytes. An empty file skips the loop and
    // gives 0xFFFFFFFF.
    for (int left = size; left > 0;)
    {
        const unsigned want = left < int(sizeof chunk) ? unsigned(left) : unsigned(sizeof chunk);
        const unsigned got = Read(chunk, want);
        crc = Update(crc, chunk, got);
        if (got < want) break;
        left -= int(got);
    }
    if (remembered >= 0) SetPosition(remembered);
    return crc;
}

bool YCrcFile::CheckCrc()
{
    return m_mode == eReading && ReadCrc() == kResidue;
}

void YCrcFile::Close()
{
    if (m_mode == eWriting)
    {
        // ReadCrc puts the position back, and the seal is written there, so the writer must leave
        // it at the end of the data. The file must also be open for reading back.
        const uint32_t seal = ~ReadCrc();
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(seal >> 24), static_cast<unsigned char>(seal >> 16),
            static_cast<unsigned char>(seal >> 8), static_cast<unsigned char>(seal)};
        Write(bytes, sizeof bytes);
    }
    YChainedFile::Close();
}

} // namespace ryxsdk_600
