// YRyx: the creation time, its key text, and the identity and source check of binary sections.
#include "ryxfile/yryx.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

// Turns a creation time into sixteen digits and uses them as the key of a chained XOR that yields
// a binary section's identity and source check. The time is kept in m_creationTime, which the key,
// identity and check methods all read, so it must be set before any of them runs. The section
// header stores the time as text beside the identity, and parsing that text back restores the key
// needed to test a check.
yLocalTime YRyx::CurrentLocalTime()
{
    yLocalTime now;
    if (PinnedCreationTime(now)) return now;
    timespec clock;
    std::tm local;
    if (clock_gettime(CLOCK_REALTIME, &clock) != 0 || localtime_r(&clock.tv_sec, &local) == nullptr) return now;
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    now.second = local.tm_sec;
    now.millisecond = static_cast<int>(clock.tv_nsec / 1000000);
    return now;
}

YString YRyx::GetCreationTime() const
{
    const yLocalTime& t = m_creationTime;
    // Seven ints of at most 11 characters, six separators and the NUL take 84 bytes, so even
    // extreme values are not cut.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return YString(text);
}

// Fields are stored as they are parsed, so text that stops matching leaves the later ones
// unchanged: "2024-03-05" sets year, month and day only. Null changes nothing.
void YRyx::SetCreationTime(const char* text)
{
    if (text == nullptr) return;
    int* const fields[] = {&m_creationTime.year,   &m_creationTime.month,  &m_creationTime.day,
                           &m_creationTime.hour,   &m_creationTime.minute, &m_creationTime.second,
                           &m_creationTime.millisecond};
    // What must come before each field: "%d-%d-%d %d:%d:%d:%d" (a blank matches any white space,
    // and "%d" skips white space itself).
    static const char kBefore[] = {'\0', '-', '-', ' ', ':', ':', ':'};
    const char* p = text;
    for (int f = 0; f < 7; ++f)
    {
        if (kBefore[f] != '\0' && kBefore[f] != ' ')
        {
            if (*p != kBefore[f]) return;
            ++p;
        }
        while (detail::IsCSpace(*p))
            ++p;
        const char* digits = p;
        const bool negative = *digits == '-';
        if (*digits == '-' || *digits == '+') ++digits;
        if (*digits < '0' || *digits > '9') return;
        int64_t value = 0;
        // Digits past the limit are skipped without being added, so the 64-bit value cannot
        // overflow however long the number is.
        for (; *digits >= '0' && *digits <= '9'; ++digits)
            if (value <= INT32_MAX) value = value * 10 + (*digits - '0');
        // The negative limit is one larger, so that negating it gives INT32_MIN.
        if (value > INT32_MAX) value = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
        *fields[f] = static_cast<int>(negative ? -value : value);
        p = digits;
    }
}

// Fills exactly 16 characters with no NUL. 2024-03-05 07:08:09:123 gives "2024030507080912"; the
// last millisecond digit is dropped.
void YRyx::GetKeyText(char key[16]) const
{
    const yLocalTime& t = m_creationTime;
    const int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond / 10};
    int at = 0;
    for (int f = 0; f < 7; ++f)
    {
        const int width = f == 0 ? 4 : 2;
        const int modulus = f == 0 ? 10000 : 100;
        int value = values[f] % modulus;
        // The remainder of a negative number is negative, which would give characters outside '0'
        // to '9'; -5 in a two-digit field becomes 95.
        if (value < 0) value += modulus;
        for (int d = width - 1; d >= 0; --d)
        {
            key[at + d] = char('0' + value % 10);
            value /= 10;
        }
        at += width;
    }
}

void YRyx::EncryptSourceCheck(unsigned char block[16], const unsigned char key[16])
{
    unsigned char c = kRyxSeedByte;
    for (int i = 0; i < 16; ++i)
    {
        // Each result feeds the next byte. With block byte 0x72 and key '2' (0x32), the first is
        // 0x8D ^ 0x72 ^ 0x32 = 0xCD.
        c = static_cast<unsigned char>(c ^ block[i] ^ key[i]);
        block[i] = c;
    }
}

void YRyx::DecryptSourceCheck(unsigned char block[16], const unsigned char key[16])
{
    unsigned char c = kRyxSeedByte;
    for (int i = 0; i < 16; ++i)
    {
        // Kept before it is overwritten, because the chain continues from the enciphered byte, not
        // the plain one.
        const unsigned char b = block[i];
        block[i] = static_cast<unsigned char>(c ^ b ^ key[i]);
        c = b;
    }
}

void YRyx::CreateIdentity(unsigned char identity[16]) const
{
    unsigned char key[16];
    GetKeyText(reinterpret_cast<char*>(key));
    std::memcpy(identity, kRyxIdentityConstant, 16);
    EncryptSourceCheck(identity, key);
}

void YRyx::CreateSourceCheck(unsigned char check[16]) const
{
    unsigned char key[16];
    GetKeyText(reinterpret_cast<char*>(key));
    std::memcpy(check, kRyxIdentityConstant, 16);
    // This first pass gives the same bytes as CreateIdentity; the next two turn them into the
    // check.
    EncryptSourceCheck(check, key);
    EncryptSourceCheck(check, kRyxCheckConstant);
    EncryptSourceCheck(check, key);
}

bool YRyx::TestSourceCheck(const unsigned char check[16], const unsigned char identity[16]) const
{
    unsigned char key[16];
    GetKeyText(reinterpret_cast<char*>(key));
    unsigned char plainCheck[16];
    unsigned char plainIdentity[16];
    std::memcpy(plainCheck, check, 16);
    std::memcpy(plainIdentity, identity, 16);
    // The passes are undone last to first; key, constant, key reads the same both ways.
    DecryptSourceCheck(plainCheck, key);
    DecryptSourceCheck(plainCheck, kRyxCheckConstant);
    DecryptSourceCheck(plainCheck, key);
    DecryptSourceCheck(plainIdentity, key);
    // The two are compared with each other, not with the identity constant.
    return std::memcmp(plainCheck, plainIdentity, 16) == 0;
}

bool YRyx::ProjectWriteSectionHeader()
{
    if (m_binary)
    {
        unsigned char identity[16];
        CreateIdentity(identity);
        FieldWriteBegin("FileId");
        FieldWriteR(identity, sizeof identity);
        FieldWriteEnd();
    }
    FieldWriteBegin("CreationTime");
    FieldWriteC(GetCreationTime());
    FieldWriteEnd();
    FieldWriteBegin("Creator");
    FieldWriteC(kRyxCreator);
    FieldWriteEnd();
    // -1 means that no error is recorded.
    return GetLastErrorID() == -1;
}

} // namespace ryxsdk_600
