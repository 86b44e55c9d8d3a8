// Directory enumeration and the directory operations of YDir.
#include "foundation/ydirent.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ryxsdk_600
{

YDir::~YDir()
{
    if (m_stream) Close();
}

bool YDir::Open(const char* path)
{
    if (m_stream) Close();
    const char* p = path ? path : "";
    const char* colon = std::strchr(p, ':');
    if (colon && !std::strchr(p, '/'))
    {
        p = colon + 1;
        if (!*p) p = "/";
    }
    m_path = p;
    m_stream = opendir(p);
    return Next();
}

bool YDir::Next()
{
    m_entry = m_stream ? readdir(m_stream) : nullptr;
    m_valid = m_entry != nullptr;
    return m_valid != 0;
}

void YDir::Close()
{
    if (m_stream) closedir(m_stream);
    m_stream = nullptr;
    m_entry = nullptr;
    m_valid = 0;
}

const char* YDir::Name() const
{
    return m_valid ? m_entry->d_name : "";
}

bool YDir::GetType() const
{
    if (!m_valid) return false;
    YString full = m_path + "/" + m_entry->d_name;
    struct stat st;
    return stat(full, &st) == 0 && S_ISDIR(st.st_mode);
}

YString YDir::GetExt() const
{
    const char* name = Name();
    const char* dot = std::strrchr(name, '.');
    return YString(dot ? dot + 1 : "");
}

bool YDir::Create(const char* path)
{
    if (path) mkdir(path, 0770);
    return Open(path);
}

int YDir::Delete(const char* path)
{
    Open(path);
    if (m_stream)
    {
        // Names first: removing while reading the stream leaves the listing unspecified.
        std::vector<std::string> names;
        for (; m_valid; Next())
            names.emplace_back(Name());
        int fd = dirfd(m_stream);
        for (const std::string& name : names)
        {
            struct stat st;
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                unlinkat(fd, name.c_str(), 0);
        }
        Close();
    }
    return rmdir(m_path);
}

bool YDir::IsEmpty(const char* path)
{
    bool empty = true;
    for (bool more = Open(path); more; more = Next())
        if (std::strcmp(Name(), ".") != 0 && std::strcmp(Name(), "..") != 0)
        {
            empty = false;
            break;
        }
    Close();
    return empty;
}

} // namespace ryxsdk_600
