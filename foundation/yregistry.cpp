// The process-wide settings registry.
#include "foundation/yregistry.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <new>

namespace ryxsdk_600
{

namespace
{
// Constant-initialised, so it exists before any static initialiser that loads settings and is
// destroyed after every static finaliser that saves them.
constinit YRegistry gRegistry;

// Leading white space and a "+" sign as the C library's number scanning accepts them.
const char* SkipToNumber(const char* text)
{
    while (*text && std::isspace((unsigned char)*text))
        ++text;
    if (text[0] == '+' && text[1] != '-') ++text;
    return text;
}
} // namespace

YRegistry::~YRegistry()
{
    delete m_file;
}

YRegistry* YRegistry::Instance()
{
    return &gRegistry;
}

bool YRegistry::Connect(const char* fileName, const char* section)
{
    m_fileName = fileName;
    m_section = section;
    delete m_file;
    m_file = new (std::nothrow) YConfigFile(fileName, false);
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

int YRegistry::ReadInt(const char*, const char* key, int defaultValue)
{
    const char* text = Find(key);
    if (!text) return defaultValue;
    // Locale-independent, reading the leading number as "%d" does.
    text = SkipToNumber(text);
    int value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc() ? value : defaultValue;
}

float YRegistry::ReadFloat(const char*, const char* key, float defaultValue)
{
    const char* text = Find(key);
    if (!text) return defaultValue;
    text = SkipToNumber(text);
    float value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc() ? value : defaultValue;
}

YString& YRegistry::ReadString(const char*, const char* key, const char* defaultValue, YString& result)
{
    const char* text = Find(key);
    result = text ? text : defaultValue;
    return result;
}

bool YRegistry::WriteInt(const char*, const char* key, int value)
{
    return m_file && m_file->Set(m_section, key, YString(value));
}

bool YRegistry::WriteFloat(const char*, const char* key, float value)
{
    return m_file && m_file->Set(m_section, key, YString(value));
}

bool YRegistry::WriteString(const char*, const char* key, const char* value)
{
    return m_file && m_file->Set(m_section, key, value);
}

} // namespace ryxsdk_600
