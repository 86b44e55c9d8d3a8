// YConfigFile: INI-style configuration files of "[section]" headers and "key = value" lines with
// ";" comments, read and written in the configuration directory, either directly (every Get reads
// the file, every Set rewrites it) or in memory (loaded once, written back sorted when changed).
//
// A line is a header when its first non-blank byte is "[" and its last (before any comment) is "]".
// ";" starts a comment wherever it stands, as it always has, so Set refuses a ";" in a section,
// key or value rather than write what would read back cut. Set also refuses whatever else would not
// read back as written: a line feed anywhere, "]" in a section name or one too long for its header
// line, "=" in a key, a key that is
// empty, starts with "[" or has blanks at its ends, a value with blanks at its ends or starting
// with "=" (a blank is any byte from 1 to 32; bytes from 128 up are
// text, so UTF-8 values keep their last character).
#pragma once

#include <cstdio>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YFileReplacer;

class YConfigFile
{
public:
    // A line is taken 4095 bytes at a time; a new line that would not fit is refused.
    static constexpr int kLineSize = 4096;

    // Resolved in the configuration directory; a name beginning with "@" is per-computer and gets the
    // computer's name and a dot in front. The virtual flag loads the file into memory. A path of
    // 1024 bytes or more is refused: the object then reads defaults and writes nothing. While the
    // configuration directory is unset (""), files resolve in the user's configuration folder,
    // $XDG_CONFIG_HOME or else ~/.config (made, owner only, when missing); with neither known the
    // path is refused. A missing file is created exclusively, never through a link in its place.
    // With ownFileOnly the file is read only when it is a regular file of this user's and not a
    // link: anything else in its place (planted in a folder others can write to) reads as absent.
    YConfigFile(const char* name, bool isVirtual = false, bool ownFileOnly = false);
    // Resolved in the given directory (the configuration directory for null, the user's
    // configuration folder for ""); always direct.
    YConfigFile(const char* name, const char* directory);
    // In memory: writes the sections back when a Set changed them.
    ~YConfigFile();
    YConfigFile(const YConfigFile&) = delete;
    YConfigFile& operator=(const YConfigFile&) = delete;

    // The value of the key, else the default (null without one). Direct reads take the first
    // matching line in file order, a header matches every section whose name begins with the
    // sought one and a key line matches when it begins with the sought key; a line holding the whole
    // key (followed by a blank, "=" or nothing) wins over one that only begins with it, and the line
    // Set writes (the exactly named section, the whole text before "=") wins over both. The result
    // stays valid until the next Get.
    const char* Get(const char* section, const char* key, const char* defaultValue = nullptr);
    // As Get, but only a line holding the whole key matches, so that a key never reads the value of
    // a longer key it begins.
    const char* GetWholeKey(const char* section, const char* key, const char* defaultValue = nullptr);
    // Writes "key = value" (with " ; " and the comment when given) into the section, replacing the
    // key's line, all of it; false when the file cannot be written, the line would not fit into 4095
    // bytes or a text cannot be stored (above). A failed write leaves the file as it was, and what a
    // successful one wrote reads back the same, also after the file is opened again.
    bool Set(const char* section, const char* key, const char* value, const char* comment = nullptr);
    // True without writing when the key is present; otherwise Set.
    bool GetOrSet(const char* section, const char* key, const char* value, const char* comment = nullptr);
    // In memory: forgets every section (the file stays unless a later Set marks it changed).
    // Direct: empties the file.
    void ClearFile();

    bool IsVirtual() const { return m_sections != nullptr; }
    // Invalid (reads as "") when the path was refused.
    const YString& GetPath() const { return m_path; }

    // In memory, what the load could not take, so that a caller can say it rather than let the
    // defaults stand in silence. GetReadError: why a file that is there was not read ('Cannot open
    // file "PATH" for reading (REASON).', or what stands in its place: a link, a folder, another
    // user's file); empty when it was read, or is missing. GetUnreadLines: the lines (from 1) of a
    // file read that are neither blank, a comment, a header nor a key line of a section, and those
    // holding a NUL byte.
    const YString& GetReadError() const { return m_readError; }
    const std::vector<int>& GetUnreadLines() const { return m_unreadLines; }
    // In memory: writes the sections now when a Set changed them; false, with GetWriteError saying
    // why, when they could not be written (the old file then stays, and the changes wait for the
    // next Flush or the destructor).
    bool Flush();
    const YString& GetWriteError() const { return m_writeError; }

    // The in-memory steps over a set of sections (section name -> YCharPtrSet* of key -> value).
    // Loading, a section that comes again continues the first and a key's first line wins.
    void VirtualFileLoad(YCharPtrSet* sections);
    // False when the file could not be written; the old file then stays.
    bool VirtualFileDump(YCharPtrSet* sections);
    const char* VirtualFileGet(YCharPtrSet* sections, const char* section, const char* key,
                               const char* defaultValue);
    // False, with nothing changed, for what Set refuses: a text that cannot be stored or a line
    // that would not fit into 4095 bytes.
    bool VirtualFileSet(YCharPtrSet* sections, const char* section, const char* key, const char* value);
    void VirtualFileClear(YCharPtrSet* sections);

private:
    void ResolvePaths(const char* name, const char* directory);
    // The file opened for reading (see ownFileOnly); null, with errno set, when it is not.
    FILE* OpenToRead() const;
    const char* DirectGet(const char* section, const char* key, const char* defaultValue, bool wholeKeyOnly);
    bool DirectSet(const char* section, const char* key, const char* line);
    // The replacement of the file opened (through a link only when followLink is set and without
    // ownFileOnly); false, with errno set, when it cannot be.
    bool OpenReplacement(YFileReplacer& out, bool followLink) const;

    YString m_path;
    YString m_backupPath; // the backup file's path; the file is replaced through YFileReplacer
    char m_value[kLineSize];
    YCharPtrSet* m_sections = nullptr;
    int m_dirty = 0;
    bool m_ownFileOnly = false;
    YString m_readError;
    std::vector<int> m_unreadLines;
    YString m_writeError;
};

} // namespace ryxsdk_600
