// YError: last error id and text over an owner's message table.
#include "foundation/yerror.h"

#include <cstring>
#include <string>

namespace ryxsdk_600
{

YError::YError(const char* const* table, int count) : m_lastId(-1), m_count(table ? count : 0), m_table(table) {}

YError::YError(const YError& other)
    : m_lastId(other.m_lastId), m_count(other.m_count), m_table(other.m_table),
      m_lastText(other.m_lastText ? std::make_unique<YString>(*other.m_lastText) : nullptr)
{
}

YError& YError::operator=(const YError& other)
{
    if (this == &other) return *this;
    m_lastId = other.m_lastId;
    m_count = other.m_count;
    m_table = other.m_table;
    if (other.m_lastText)
        SetLastErrorString(other.m_lastText->ToChars());
    else
        m_lastText.reset();
    return *this;
}

const char* YError::GetErrorString(int id) const
{
    // Ids are the owner's; one outside its table must not read beyond it.
    if (id < 0 || id >= m_count || !m_table[id]) return "";
    return m_table[id];
}

char* YError::GetLastErrorString()
{
    // A writable text must be the record's own, never the table's or a shared empty one.
    if (!m_lastText) m_lastText = std::make_unique<YString>(GetErrorString(m_lastId));
    return m_lastText->Buffer();
}

void YError::SetLastErrorID(int id)
{
    m_lastId = id;
    m_lastText.reset();
}

void YError::SetLastErrorString(const char* text)
{
    // A null text reads as "" all the same; kept valid so that the writable text is the record's own.
    if (m_lastText)
        *m_lastText = text ? text : "";
    else
        m_lastText = std::make_unique<YString>(text ? text : "");
}

void YError::SetLastError(int id, const char* text)
{
    m_lastId = id;
    SetLastErrorString(text);
}

void YError::SetLastError(int id, std::unique_ptr<YString> text)
{
    m_lastId = id;
    m_lastText = std::move(text);
}

void YError::ClearLastError()
{
    m_lastId = -1;
    m_lastText.reset();
}

YString YRefusalText(YRefusal refusal, const char* format, const char* name, const char* cause)
{
    const std::string kind = format ? format : "";
    // "an" where the format's first letter is said with a vowel first ("an OBJ", "an HTR", "a BVH");
    // "RYX" is said as a word.
    const bool an = !kind.empty() && std::strchr("AEFHILMNOSX", kind[0]) != nullptr;
    std::string text = refusal == YRefusal::eOtherKind ? std::string("Not ") + (an ? "an " : "a ") + kind + " file"
                                                       : "Nothing the " + kind + " reader imports";
    text += name && *name ? std::string(": \"") + name + "\"" : std::string();
    if (cause && *cause) text += std::string(" (") + cause + ")";
    return YString(text.c_str());
}

} // namespace ryxsdk_600
