// Fixed constants of the RYX container format: the binary magic, the section trailer signature,
// the section identity constants, the ASCII header lines and the key-text layout. Every writer and
// reader of the format uses these values, so they never change. None of them is a secret: they mark
// and check the structure of a file and are visible to anyone who reads one.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

// Binary header: the magic text (20 bytes, two trailing blanks), its NUL, 0x1A, the byte-order
// byte and the header version.
inline constexpr char kRyxBinaryMagic[] = "Dorvane RYX Binary  ";
inline constexpr int kRyxBinaryMagicLength = 20;
inline constexpr int kRyxBinaryHeaderSize = 27;
inline constexpr unsigned char kRyxBinaryMarkByte = 0x1A;
// Written in every file this system creates: numbers are stored most significant byte first.
inline constexpr unsigned char kRyxBigEndianOrderByte = 1;
// The header version of files whose version is below 6000.
inline constexpr uint32_t kRyxOldHeaderVersion = 3000;

// Section footer: the source check, zero padding up to a multiple of 16, the 128-byte trailer and
// the 16-byte signature that marks a trailer.
inline constexpr int kRyxSourceCheckSize = 16;
inline constexpr int kRyxTrailerSize = 128;
inline constexpr int kRyxTrailerSignatureSize = 16;
inline constexpr unsigned char kRyxTrailerSignature[kRyxTrailerSignatureSize] = {
    0xEC, 0x51, 0x35, 0xB4, 0x4B, 0xEC, 0xCA, 0xBF, 0x08, 0x8C, 0x32, 0xE6, 0x0F, 0xCD, 0xD3, 0x78};

// Section identity: "FileId" is the identity constant enciphered with the key text of the creation
// time; the source check enciphers it again with the check constant. The chained XOR starts from
// the seed byte, which also starts the password scrambling.
inline constexpr unsigned char kRyxIdentityConstant[16] = {0x72, 0x65, 0xB7, 0x61, 0x7F, 0xE4, 0x92, 0xED,
                                                           0xF5, 0x2D, 0x1D, 0xED, 0x3C, 0x01, 0xCF, 0x69};
inline constexpr unsigned char kRyxCheckConstant[16] = {0x22, 0x64, 0x34, 0x4A, 0x5C, 0xBA, 0xD8, 0x39,
                                                        0x58, 0x1A, 0x30, 0xFD, 0x56, 0xB9, 0x8D, 0x92};
inline constexpr unsigned char kRyxSeedByte = 0x8D;
// The five characters the password scrambling cycles through.
inline constexpr char kRyxPasswordKeyText[] = "94NYA";

// Key text: 16 digits made from the creation time, in this order: year (four digits), month, day,
// hour, minute, second and hundredths of a second (two digits each).
inline constexpr int kRyxKeyTextSize = 16;

// Key block of an enciphered binary file: 160 bytes after the header extension list; the cipher
// key is the 16 bytes from this offset.
inline constexpr int kRyxKeyBlockSize = 160;
inline constexpr int kRyxKeyOffsetInBlock = 28;

// ASCII header: the version line is ";", " RYX ", the version, " project file"; two notice lines
// follow (each written as ";" and the text), then ";", a blank and 52 '-', then an empty line.
inline constexpr char kRyxAsciiNoticeLine1[] = " Scene written in the RYX interchange format";
inline constexpr char kRyxAsciiNoticeLine2[] = " Text encoding of the RYX container, version line above";
inline constexpr int kRyxAsciiRuleLength = 52;

// The creator text of the header extension and of every section.
inline constexpr char kRyxCreator[] = "RYX SDK/RYX Plugins build ????????";

} // namespace ryxsdk_600
