// The plug-in log file.
#include "foundation/ryxlogfile.h"

#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "foundation/ysystemtime.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

bool RyxLogFile::OutputLog()
{
    m_lastError.Empty();
    if (m_lines.GetCount() == 0) return true;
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
    if (m_inFolder && m_name.IsEmpty()) return Failed(ENOENT);
    int folder = -1;
    std::string name;
    if (m_inFolder && m_check != YFolderCheck::eAny)
    {
        folder = YOpenFolder(m_folder, m_check);
        if (folder < 0) return Failed(errno != 0 ? errno : EACCES);
        name = m_name.ToChars();
    }
    else
    {
        const std::string path = m_path.ToChars();
        const size_t slash = path.rfind('/');
        const std::string where = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        folder = YOpen(where.c_str(), O_PATH | O_DIRECTORY);
        if (folder < 0) return Failed(errno);
    }
    const bool written = WriteAt(folder, name, block);
    close(folder);
    return written;
}

bool RyxLogFile::Failed(int error)
{
    m_lastError = YFileOpenErrorText(m_path, true, error);
    return false;
}

bool RyxLogFile::WriteAt(int folder, const std::string& name, const std::string& block)
{
    if (m_append)
    {
        // Appended in place, so that a message costs what it holds whatever the log's size; never
        // through a link. Sessions appending at once take turns, and a block that did not all go in
        // is taken out again (with the log, when this write made it), so the log is whole or as it was.
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
            bool created = false;
            int fd = YOpenAt(folder, name.c_str(), flags);
            if (fd < 0 && errno == ENOENT)
            {
                fd = YOpenAt(folder, name.c_str(), flags | O_CREAT | O_EXCL, 0666);
                created = fd >= 0;
                if (fd < 0 && errno == EEXIST) continue; // made meanwhile by another session
            }
            if (fd < 0) return Failed(errno);
            struct stat status{};
            if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            {
                const int error = S_ISREG(status.st_mode) ? errno : 0;
                close(fd);
                return Failed(error);
            }
            flock(fd, LOCK_EX);
            // A log another session made and removed again, its block failing, is looked for anew.
            if (fstat(fd, &status) == 0 && status.st_nlink == 0)
            {
                close(fd);
                continue;
            }
            const off_t before = lseek(fd, 0, SEEK_END);
            size_t done = 0;
            int error = 0;
            while (done < block.size())
            {
                const ssize_t n = write(fd, block.data() + done, block.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                {
                    error = n < 0 ? errno : ENOSPC;
                    break;
                }
                done += size_t(n);
            }
            if (error != 0 && created && before == 0)
                unlinkat(folder, name.c_str(), 0);
            else if (error != 0 && before >= 0)
                (void)!ftruncate(fd, before);
            if (close(fd) != 0 && error == 0) error = errno;
            if (error != 0) return Failed(error);
            m_lastError.Empty();
            return true;
        }
        return Failed(EAGAIN);
    }
    // Rewritten whole through a new file renamed over the log, so a write that fails leaves it as it was;
    // not through a link in the log's place (refused), nor onto a file of others.
    YFileReplacer out;
    if (out.OpenAt(folder, name.c_str(), m_path) && out.Write(block.data(), block.size()) && out.Commit())
    {
        m_lastError.Empty();
        return true;
    }
    m_lastError = out.GetErrorText();
    return false;
}

} // namespace ryxsdk_600
