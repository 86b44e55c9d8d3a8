// Directory enumeration and the directory operations of YDir.
#include "foundation/ydirent.h"

#include "foundation/yhelpers.h"

#include <cstring>
#include <sys/stat.h>

namespace ryxsdk_600
{

YDir::~YDir()
{
    if (m_stream) Close();
}

namespace
{
// An old colon-style path (a colon and no "/") loses its volume prefix; a bare volume is "/".
const char* WithoutVolume(const char* path)
{
    const char* p = path ? path : "";
    const char* colon = std::strchr(p, ':');
    if (colon && !std::strchr(p, '/'))
    {
        p = colon + 1;
        if (!*p) p = "/";
    }
    return p;
}
} // namespace

bool YDir::Open(const char* path)
{
    if (m_stream) Close();
    m_path = WithoutVolume(path);
    m_stream = YOpenDir(m_path);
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
    Close();
    m_path = WithoutVolume(path);
    // Through descriptors that never follow a link: a link in the directory's place is not entered,
    // so its target and the files in it stay.
    return YDirectoryRemove(m_path, false) == 0 ? 0 : -1;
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
