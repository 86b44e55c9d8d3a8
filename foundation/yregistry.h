// YRegistry: the process-wide settings store over one configuration file, bound to one
// file and one section at a time; reads and writes integers, reals and texts. It keeps plain
// settings only: a password or key is never to be stored here.
#pragma once

#include "foundation/yconfigfile.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRegistry
{
public:
    constexpr YRegistry() = default;
    ~YRegistry();
    YRegistry(const YRegistry&) = delete;
    YRegistry& operator=(const YRegistry&) = delete;

    static YRegistry* Instance();

    enum EMode
    {
        // Every read reads the file, every write rewrites it.
        eDirect,
        // The file is read once, only when it is this user's own regular file (not a link), and
        // written back once by Close, only when a write changed a value.
        eOwnFileInMemory
    };
    // Binds the registry to the file (resolved as YConfigFile resolves it) and the section,
    // replacing an earlier binding; false, with nothing bound, when the file's path is refused.
    bool Connect(const char* fileName, const char* section, EMode mode = eDirect);
    bool Close();

    // Every read and write uses the connected section; the section argument is not used. A key is
    // matched whole, so a key never reads the value of a longer key it begins. Reads give the
    // default when nothing is connected, the key is missing or its value does not parse.
    int ReadInt(const char* section, const char* key, int defaultValue);
    float ReadFloat(const char* section, const char* key, float defaultValue);
    YString& ReadString(const char* section, const char* key, const char* defaultValue, YString& result);
    // Set's result: false when nothing is connected, the key or text cannot be stored or the file
    // could not be written. What is written reads back the same; a float is written as "%f" unless
    // that would not read back, and then as the shortest text that does.
    bool WriteInt(const char* section, const char* key, int value);
    bool WriteFloat(const char* section, const char* key, float value);
    bool WriteString(const char* section, const char* key, const char* value);

    // The key's text as the file holds it (in the connected section), or null when it has none.
    const char* GetText(const char* section, const char* key);

    const YString& GetFileName() const { return m_fileName; }
    const YString& GetSection() const { return m_section; }
    // The connected file (null when none), for what its load could not take and for writing it now
    // (YConfigFile::GetReadError, GetUnreadLines, Flush).
    YConfigFile* GetFile() { return m_file; }

private:
    const char* Find(const char* key);
    bool Put(const char* key, const char* text);

    YString m_fileName;
    YString m_section;
    YConfigFile* m_file = nullptr;
};

} // namespace ryxsdk_600
