// RyxLogFile: the messages of one import, export or notification run, written to a log file in the
// master directory (or a given folder) as one dated block.
#pragma once

#include <string>

#include "foundation/yhelpers.h"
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
    // The file is the name in the given folder, whatever the master directory is. The name is one
    // path component: its last one is taken (a name that ends in "/", ".", ".." or is empty gets no
    // log). With a check other than eAny the folder is checked (YOpenFolder) each time the log is
    // written, and the log is written through the checked folder's descriptor: a folder that fails
    // the check gets nothing.
    RyxLogFile(const char* folder, const char* fileName, const char* header, bool append, bool writeOnDestroy,
               YFolderCheck check = YFolderCheck::eAny);
    // Writes the log when asked to at construction.
    ~RyxLogFile();
    RyxLogFile(const RyxLogFile&) = delete;
    RyxLogFile& operator=(const RyxLogFile&) = delete;

    RyxLogFile& operator+=(const char* text);
    // Appends (after two line feeds) or rewrites one block: "Date: d/m/yyyy h:m", the header, an
    // empty line and one tab-indented line per message. Without messages nothing is written. An
    // appended block goes at the log's end under an exclusive lock, so that logs written at once keep
    // each block whole, and is taken out again when not all of it went in; a rewritten log is replaced
    // whole through YFileReplacer. Either way a write that fails leaves the log as it was, and a
    // symbolic link in the file's place is refused, not followed. False when the block could not be
    // written, GetLastError saying why.
    bool OutputLog();
    // Why the last OutputLog wrote nothing ('Cannot write file "PATH" (REASON).' and the like);
    // empty after one that wrote its block or had nothing to write.
    const YString& GetLastError() const { return m_lastError; }

    const YString& GetPath() const { return m_path; }
    // Moves a log made with a folder to another folder (the same check applies there).
    void SetFolder(const char* folder);
    int GetLineCount() const { return m_lines.GetCount(); }
    // The text of a message, for a caller that shows the messages when the log cannot take them.
    const char* GetLine(int index) const { return m_lines.GetStringAt(index); }

private:
    // Writes the block through the folder's descriptor, in a new file renamed over the log.
    bool WriteAt(int folder, const std::string& name, const std::string& block);
    bool Failed(int error);

    YString m_path;
    YString m_header;
    bool m_append;
    bool m_writeOnDestroy;
    // The folder form: the folder, the name in it, and how the folder is checked.
    YString m_folder;
    YString m_name;
    bool m_inFolder = false;
    YFolderCheck m_check = YFolderCheck::eAny;
    YStringList m_lines;
    YString m_lastError;
};

} // namespace ryxsdk_600
