// The process-wide settings registry.
#include "foundation/yregistry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace ryxsdk_600
{

namespace
{
// Constant-initialised, so it exists before any static initialiser that loads settings and is
// destroyed after every static finaliser that saves them.
constinit YRegistry gSettingsRegistry;

// The leading number of a text, read as "%d" or "%f" would read it (white space and a "+" sign
// first) but whatever the locale.
template <class T> bool ParseNumber(const char* text, T& value)
{
    while (*text && std::isspace((unsigned char)*text))
        ++text;
    if (text[0] == '+' && text[1] != '-') ++text;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc();
}

bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

YRegistry::~YRegistry()
{
    delete m_file;
}

YRegistry* YRegistry::Instance()
{
    return &gSettingsRegistry;
}

bool YRegistry::Connect(const char* fileName, const char* section, EMode mode)
{
    m_fileName = fileName;
    m_section = section;
    delete m_file;
    const bool inMemory = mode == eOwnFileInMemory;
    m_file = new (std::nothrow) YConfigFile(fileName, inMemory, inMemory);
    // A path too long to be built is refused, and nothing stays connected.
    if (m_file && !m_file->GetPath().IsOK()) Close();
    return m_file != nullptr;
}

bool YRegistry::Close()
{
    delete m_file;
    m_file = nullptr;
    return true;
}

const char* YRegistry::Find(const char* key)
{
    return m_file ? m_file->GetWholeKey(m_section, key, nullptr) : nullptr;
}

const char* YRegistry::GetText(const char*, const char* key)
{
    return Find(key);
}

int YRegistry::ReadInt(const char*, const char* key, int defaultValue)
{
    const char* text = Find(key);
    int value = 0;
    return text && ParseNumber(text, value) ? value : defaultValue;
}

float YRegistry::ReadFloat(const char*, const char* key, float defaultValue)
{
    const char* text = Find(key);
    float value = 0;
    return text && ParseNumber(text, value) ? value : defaultValue;
}

YString& YRegistry::ReadString(const char*, const char* key, const char* defaultValue, YString& result)
{
    const char* text = Find(key);
    result = text ? text : defaultValue;
    return result;
}

bool YRegistry::Put(const char* key, const char* text)
{
    if (!m_file) return false;
    // In memory, a value written as it stands changes nothing, so the file is not written for it.
    if (m_file->IsVirtual())
        if (const char* old = Find(key); old && std::strcmp(old, text) == 0) return true;
    return m_file->Set(m_section, key, text);
}

bool YRegistry::WriteInt(const char*, const char* key, int value)
{
    return Put(key, YString(value));
}

bool YRegistry::WriteFloat(const char*, const char* key, float value)
{
    if (!m_file) return false;
    // "%f" as always, unless its six decimals would not read back as the same float (0.0000001,
    // 0.1234567): then the shortest text that does.
    YString text(value);
    float back = 0;
    if (!ParseNumber(text.ToChars(), back) || !SameFloat(back, value))
    {
        char shortest[64];
        auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest - 1, value);
        *end = '\0';
        text = shortest;
    }
    return Put(key, text);
}

bool YRegistry::WriteString(const char*, const char* key, const char* value)
{
    return Put(key, value ? value : "");
}

} // namespace ryxsdk_600
