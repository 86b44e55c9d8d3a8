// YRyx: the section password. It is stored scrambled with a fixed text, so the scramble hides it
// from casual reading only. What is wiped: the scrambles made here (the password being written,
// the candidate being checked), the copy of the stored scramble kept while the section is
// protected, and, once a check succeeds, the record's value in the parsed section. Not wiped: the
// file itself, the file layer's read buffer, and a text read from the record by the caller. The
// password never goes into a message.
#include "ryxfile/yryx.h"

#include <algorithm>
#include <string.h> // explicit_bzero

#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

namespace
{
constexpr size_t kPasswordKeyLength = sizeof kRyxPasswordKeyText - 1;

void Wipe(std::string& bytes)
{
    explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

// The text a reader makes of stored text bytes: "Class::Name" is stored as Name, 0x00, 0x01,
// Class. Done in place (no copy of the password is left behind).
void AsRead(std::string& bytes)
{
    for (size_t k = 0; k + 1 < bytes.size(); ++k)
    {
        if (bytes[k] != '\0' || bytes[k + 1] != '\x01') continue;
        const size_t classLength = bytes.size() - k - 2;
        bytes[k] = bytes[k + 1] = ':';
        // Name "::" Class reversed is Class' "::" Name'; reversing each part gives Class "::" Name.
        std::reverse(bytes.begin(), bytes.end());
        std::reverse(bytes.begin(), bytes.begin() + std::ptrdiff_t(classLength));
        std::reverse(bytes.begin() + std::ptrdiff_t(classLength + 2), bytes.end());
        return;
    }
}

// Equal lengths and bytes, every byte looked at whatever the differences.
bool SameBytes(const std::string& a, const std::string& b)
{
    const size_t length = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}
} // namespace

void YRyx::EncryptPasswordV1(std::string_view in, std::string& out)
{
    // The empty password is scrambled with its terminator: one byte.
    const std::string_view text = in.empty() ? std::string_view("", 1) : in;
    out.resize(text.size());
    unsigned char previous = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char scrambled =
            i == 0 ? c ^ kRyxSeedByte
                   : static_cast<unsigned char>(kRyxPasswordKeyText[i % kPasswordKeyLength]) ^ c ^ previous;
        out[i] = static_cast<char>(scrambled);
        previous = scrambled;
    }
}

void YRyx::DecryptPasswordV1(std::string_view in, std::string& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        out[i] = static_cast<char>(
            i == 0 ? c ^ kRyxSeedByte
                   : static_cast<unsigned char>(kRyxPasswordKeyText[i % kPasswordKeyLength]) ^ c ^
                         static_cast<unsigned char>(in[i - 1]));
    }
    if (out.size() == 1 && out[0] == '\0') out.clear();
}

bool YRyx::CanTakePassword() const
{
    // A reader looks for the password in the section's top-level list only: written anywhere
    // else, it would mark the section protected while the file opens without it.
    return !m_passwordProtected && m_binary && m_writingSection && m_currentSection != -1 && m_level == 0 &&
           m_depth == 0 && m_openFields == 0;
}

bool YRyx::WritePassword(const char* password)
{
    if (!CanTakePassword() || password == nullptr) return false;
    std::string scrambled;
    EncryptPasswordV1(password, scrambled);
    if (scrambled.size() > size_t(0x7FFFFFFF - 5))
    {
        Wipe(scrambled);
        return false;
    }
    // The stored bytes with their length: a scrambled byte may be 0, and "::" stays as it is.
    FieldWriteBegin("NodeId");
    if (BeginValue('S', int(scrambled.size()) + 5))
    {
        WriteU32(uint32_t(scrambled.size()));
        WriteBytes(scrambled.data(), unsigned(scrambled.size()));
        EndValue();
    }
    FieldWriteEnd();
    Wipe(scrambled);
    if (GetLastErrorID() != -1) return false;
    m_passwordProtected = true;
    return true;
}

void YRyx::BinaryReadSectionPassword()
{
    // A section being written keeps the state its writer gave it.
    if (m_writingSection) return;
    ForgetPassword();
    if (!m_binary || m_sectionList == nullptr || m_currentSection == -1) return;
    YRyxField* field = m_sectionList->FindField("NodeId");
    if (field == nullptr) field = m_sectionList->FindField("Param2a");
    if (field == nullptr) return;
    // A value that is no text leaves nothing any password matches.
    YRyxFieldInstance* instance = field->GetInstance(0);
    int length = 0;
    const char* bytes =
        instance != nullptr && instance->GetValueCount() > 0 && instance->GetValueType(0) == 'S'
            ? instance->GetValueR(0, BigEndian(), &length)
            : nullptr;
    if (bytes != nullptr && length > 0)
    {
        m_storedPassword.assign(bytes, size_t(length));
        AsRead(m_storedPassword);
    }
    m_passwordProtected = true;
}

bool YRyx::CheckPassword(const char* password)
{
    if (!m_passwordProtected) return true;
    // The candidate is scrambled and read as the stored one was: the same bytes only for the
    // same password.
    std::string candidate;
    EncryptPasswordV1(password != nullptr ? password : "", candidate);
    AsRead(candidate);
    const bool same = SameBytes(candidate, m_storedPassword);
    Wipe(candidate);
    if (!same) return false;
    ForgetPassword();
    WipeStoredPasswordRecord();
    return true;
}

void YRyx::WipeStoredPasswordRecord()
{
    if (m_sectionList == nullptr) return;
    YRyxField* field = m_sectionList->FindField("NodeId");
    if (field == nullptr) field = m_sectionList->FindField("Param2a");
    YRyxFieldInstance* instance = field != nullptr ? field->GetInstance(0) : nullptr;
    if (instance == nullptr || instance->GetValueCount() == 0 || instance->GetValueType(0) != 'S') return;
    int length = 0;
    // The parsed values are the list's own copy of the file's bytes.
    char* bytes = const_cast<char*>(instance->GetValueR(0, BigEndian(), &length));
    if (bytes != nullptr && length > 0) explicit_bzero(bytes, size_t(length));
    // The main section's list is kept for the next opening, which must find the password again:
    // that opening parses the section anew.
    if (m_sectionList == m_keptMainList) m_mainListKept = false;
}

void YRyx::ForgetPassword()
{
    m_passwordProtected = false;
    Wipe(m_storedPassword);
}

} // namespace ryxsdk_600
