// The plug-in log file.
#include "foundation/ryxlogfile.h"

#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "foundation/ysystemtime.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>

namespace ryxsdk_600
{

RyxLogFile::RyxLogFile(const char* fileName, const char* header, bool append, bool writeOnDestroy)
    : m_path(YString(YLib_GetMasterDirectory()) + (fileName ? fileName : "")), m_header(header),
      m_append(append), m_writeOnDestroy(writeOnDestroy)
{
}

RyxLogFile::RyxLogFile(const char* folder, const char* fileName, const char* header, bool append,
                       bool writeOnDestroy, YFolderCheck check)
    : m_header(header), m_append(append), m_writeOnDestroy(writeOnDestroy), m_inFolder(true), m_check(check)
{
    // One path component: nothing before its last "/" can lead the log out of the folder.
    const std::string name = fileName ? fileName : "";
    const std::string last = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (last != "." && last != "..") m_name = last.c_str();
    SetFolder(folder);
}

void RyxLogFile::SetFolder(const char* folder)
{
    if (!m_inFolder) return;
    m_folder = folder ? folder : "";
    m_path = m_folder;
    if (!m_path.IsEmpty() && m_path[m_path.GetLen() - 1] != '/') m_path += "/";
    m_path += m_name;
}

RyxLogFile::~RyxLogFile()
{
    if (m_writeOnDestroy) OutputLog();
}

RyxLogFile& RyxLogFile::operator+=(const char* text)
{
    m_lines.Add(text, 0);
    return *this;
}

void RyxLogFile::OutputLog()
{
    if (m_lines.GetCount() == 0) return;
    yLocalTime now;
    YLib_GetCurrentLocalTime(now);
    // Whole numbers only, so the locale cannot change the text.
    std::string block = m_append ? "\n\n" : "";
    block += "Date: " + std::to_string(now.day) + "/" + std::to_string(now.month) + "/" +
             std::to_string(now.year) + " " + std::to_string(now.hour) + ":" + std::to_string(now.minute) +
             "\n";
    block += m_header.ToChars();
    block += "\n\n";
    for (int i = 0; i < m_lines.GetCount(); ++i)
    {
        block += '\t';
        block += m_lines.GetStringAt(i);
        block += '\n';
    }
    if (m_inFolder && m_name.IsEmpty()) return;
    if (m_inFolder && m_check != YFolderCheck::eAny)
    {
        WriteInFolder(block);
        return;
    }
    if (m_append)
    {
        const int fd = open(m_path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return;
        FILE* f = fdopen(fd, "a");
        if (!f)
        {
            close(fd);
            return;
        }
        std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
        return;
    }
    // A rewrite replaces the old log only once the new one is complete.
    YFileReplacer out;
    if (out.Open(m_path, m_path) && out.Write(block.data(), block.size())) out.Commit();
}

namespace
{
bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}
} // namespace

void RyxLogFile::WriteInFolder(const std::string& block)
{
    const int folder = YOpenFolder(m_folder, m_check);
    if (folder < 0) return;
    const std::string name = m_name.ToChars();
    if (m_append)
    {
        const int fd =
            openat(folder, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            WriteAll(fd, block);
            close(fd);
        }
        close(folder);
        return;
    }
    // A rewrite replaces the old log only once the new one is complete.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string temporary =
            "." + name + "." + std::to_string(getpid()) + "." + std::to_string(attempt);
        const int fd =
            openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        const bool written = WriteAll(fd, block);
        if (close(fd) != 0 || !written || renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
            unlinkat(folder, temporary.c_str(), 0);
        break;
    }
    close(folder);
}

} // namespace ryxsdk_600
