// RyxLogFile: the messages of one import, export or notification run, written to a log file in the
// master directory (or a given folder) as one dated block.
#pragma once

#include "foundation/ystringa.h"
#include "foundation/ystringlist.h"

namespace ryxsdk_600
{

class RyxLogFile
{
public:
    // The file is the master directory followed directly by the name (set the directory with its
    // trailing "/"). Nothing is touched until the log is written.
    RyxLogFile(const char* fileName, const char* header, bool append, bool writeOnDestroy);
    // The file is the name in the given folder, whatever the master directory is.
    RyxLogFile(const char* folder, const char* fileName, const char* header, bool append, bool writeOnDestroy);
    // Writes the log when asked to at construction.
    ~RyxLogFile();
    RyxLogFile(const RyxLogFile&) = delete;
    RyxLogFile& operator=(const RyxLogFile&) = delete;

    RyxLogFile& operator+=(const char* text);
    // Appends (after two line feeds) or rewrites one block: "Date: d/m/yyyy h:m", the header, an
    // empty line and one tab-indented line per message. Without messages nothing is written, and
    // a file that cannot be opened gets nothing; a symbolic link in the file's place is not followed.
    void OutputLog();

    const YString& GetPath() const { return m_path; }
    int GetLineCount() const { return m_lines.GetCount(); }

private:
    YString m_path;
    YString m_header;
    bool m_append;
    bool m_writeOnDestroy;
    YStringList m_lines;
};

} // namespace ryxsdk_600
