// The plug-in log file.
#include "foundation/ryxlogfile.h"

#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "foundation/ysystemtime.h"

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
                       bool writeOnDestroy)
    : m_path(folder ? folder : ""), m_header(header), m_append(append), m_writeOnDestroy(writeOnDestroy)
{
    if (!m_path.IsEmpty() && m_path[m_path.GetLen() - 1] != '/') m_path += "/";
    m_path += fileName ? fileName : "";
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

} // namespace ryxsdk_600
