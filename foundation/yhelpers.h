// Path texts, file and directory helpers, the temporary and development directories, line reading
// with any line ending, and YPathUtilities, the conversion between the POSIX, HFS and Windows path
// styles. Slash and backslash both separate on input; paths built here use "/".
#pragma once

#include "foundation/ystringa.h"

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ryxsdk_600
{

// Size of the path buffers; a longer path keeps its first kYPathSize - 1 bytes.
constexpr int kYPathSize = 1024;

// Path texts. Null arguments read as "".
// The path when it begins with "/"; otherwise base, "/" (unless base ends with a separator) and
// path; cleaned. An empty base gives the cleaned path.
YString MakeFullPath(const char* base, const char* path);
// A relative path is put behind the current directory; cleaned.
YString YFullPath(const char* path);
// Drops "." and empty components and resolves ".."; an absolute path that climbs above "/" is "".
YString YCleanPath(const char* path);
// The path less its extension, followed by the new extension as given (with its own dot).
YString ChangeFileExtension(const char* path, const char* extension);
YString ExtractFileName(const char* path, bool keepExtension = false);
// The text after the last dot of the file-name part; "" when there is none.
YString ExtractFileExtension(const char* path);
// Cut at the last slash (the last backslash when there is no slash); the whole path without one.
YString ExtractDirectory(const char* path);
// As ExtractDirectory, but "" when the path has no separator.
YString ExtractDirectoryFromFilePath(const char* path);
// Level -1: ExtractDirectory; level n >= 0: the component after the (n + 1)-th separator.
YString ExtractParentDirectory(const char* path, int level);
// "C:" style or //SERVER/SHARE network drive in upper case; "" without one.
YString ExtractDrive(const char* path);
// The target file relative to the source file's directory; the target unchanged on another drive.
// A path without a directory stands in the current directory.
YString GetRelativePath(const char* source, const char* target);
YString GetRelativeFilePath(const char* source, const char* target);
// Moves path from the base tree to the target's folder: the path less its common prefix with base,
// behind the target up to its last "/". 1 when translated; 0 (output = path) otherwise, and 0 with
// nothing written when an argument is missing. The output holds at most outputSize - 1 bytes.
int YTranslateSubPath(char* output, const char* path, const char* base, const char* target,
                      int outputSize = kYPathSize);
// "Cube(12)" gives "Cube" and 12; a name without the trailing "(n)" gives itself and 0.
void GetNameAndIndex(const char* name, YString& baseName, int& index);
bool GetIsRelativePath(const char* path);
bool TestFileExtension(const char* path, const char* extension);
bool TestPTFileExtension(const char* path);
// Creates a new empty file (a new folder with the folder flag) whose name begins with the prefix,
// in the directory (when it is missing or not a folder: in the temporary directory, else in "/tmp/"
// when the entry cannot be made there), and returns its path; "" (errno the first folder's reason)
// when nothing could be created or the prefix holds a "/".
YString GetTempName(const char* directory, const char* prefix, bool folder = false);
// Creates a new file named prefix (which may begin with its folder) followed by six random
// characters, exclusively and never through a link, open for reading and writing and closed on
// exec, with the mode less the process's umask (open applies it; the umask is never changed).
// The descriptor, with the name in path; -1 (path emptied) when none could be made there.
int YCreateUniqueFile(const char* prefix, YString& path, unsigned mode = 0666);

// Descriptors of the SDK's own files never stand on 0, 1 or 2: a host started with one of those closed
// would read its input from, or write its answers into, the file that took the number. Moves the
// descriptor above them (closed on exec) and closes the low one; -1 stays -1, and a descriptor that
// cannot be moved is closed and gives -1 with errno the reason.
int YAboveStandardStreams(int fd);
// open(2) and openat(2), always closed on exec and above the standard streams.
int YOpen(const char* path, int flags, unsigned mode = 0);
int YOpenAt(int folder, const char* name, int flags, unsigned mode = 0);
// fopen(3) of the same modes ("r", "rb", "w+", "a", ...), its descriptor as YOpen gives it.
FILE* YFopen(const char* path, const char* mode);
// opendir(3), its descriptor as YOpen gives it.
DIR* YOpenDir(const char* path);

// How far a folder opened by YOpenFolder must be the user's own.
enum class YFolderCheck
{
    eAny,    // whoever owns it
    eOwn,    // the user's, and neither group nor others may write to it
    ePrivate // the user's, and no one else has any access to it
};
// Opens a folder as a descriptor (read only, closed on exec) without following a link in its
// place, also when the path ends with "/"; -1 when it does not open or fails the check.
int YOpenFolder(const char* path, YFolderCheck check);

// The system's text for an error number, but "Not enough memory" for ENOMEM: the one wording of a
// failure for memory, whatever the call that met it.
const char* YSystemErrorText(int error);

// Files.
// The one wording of a file that cannot be opened: 'Cannot open file "PATH" for reading (REASON).'
// (or "for writing"). REASON is the system's text for error; with error 0 the path is looked at, so a
// folder or a missing file still gets its reason ("cannot be read" when nothing explains it).
YString YFileOpenErrorText(const char* path, bool forWriting, int error);
// Opens a regular file for reading (a pipe or device neither blocks the open nor is read); null
// otherwise, with errno the system's reason (EISDIR for a folder, 0 for another kind of file).
// Its size goes to size when given.
FILE* YOpenRegularFile(const char* path, uint64_t* size = nullptr);
bool FileExist(const char* path);
// False also when the status cannot be read.
bool FileIsReadOnly(const char* path);
uint64_t GetFileSize(const char* path);
// Seconds since the epoch of the last change; 0 when unknown.
int64_t GetFileLastDate(const char* path);
// "%d bytes", "%d KB" (rounded up), "%.1f MB" or "%.1f GB"; with the numeric flag the byte count.
YString GetFileSizeString(const char* path, bool numeric);
// The platform's short local date of the last change; "" when unknown.
YString GetFileLastDateString(const char* path);
// True when the file name less its extension is empty or begins with ".".
bool IsPathHidden(const char* path);
// Copies source to destination through a temporary file beside the destination; true only when
// every byte was written, both files closed and the copy put in place.
bool YCopyFile(const char* destination, const char* source);
// Reads one line ending in LF, CR or CR LF (the ending kept); null at the end of the stream before
// any byte, or for a size of 0 or less.
char* YFgets(char* buffer, int size, FILE* stream);

// Directories.
// The current folder; an invalid string when there was no memory for it, "" when it cannot be had.
YString YGetCurrentDirectory();
YString YGetCurrentDirectoryWithHostName();
// True for an empty path, or when the directory opens.
bool YDirectoryExist(const char* path);
// 0 when renamed, 1 otherwise.
int YDirectoryRename(const char* from, const char* to);
// Removes the files in the directory (with the flag, its subdirectories too) and then the
// directory; symbolic links are removed, never followed, also when the path itself is one (with
// or without a trailing "/"). 0 when the directory itself went, else 1.
int YDirectoryRemove(const char* path, bool recursive);
// Creates the directory part of the file path (up to its last "/") with every missing parent;
// true when that directory exists afterwards.
bool YEnsureDirectoryExistance(const char* filePath);
// $TMPDIR with a trailing "/", or "/tmp/"; the length written, 0 (nothing written) when it does
// not fit below the size.
int GetTempPath(int size, char* buffer);
// As GetTempPath, but "/" without the variable.
int GetDevPath(int size, char* buffer);

// A name as messages show it, in double quotes, so that any name stays on its line and reads
// back: a quote and a backslash escaped, a tab, line feed and carriage return as \t, \n and \r,
// other control bytes and bytes that are no part of a UTF-8 character as \xNN; whole UTF-8
// characters as they are.
std::string YQuotedName(const char* text, size_t length);
std::string YQuotedName(const char* text);
// The bytes of the text's longest beginning of at most limit bytes that ends between two UTF-8
// characters (a byte that is not UTF-8 counts as a character of its own).
size_t YUtf8Prefix(const char* text, size_t length, size_t limit);

// The one wording of a write that did not reach a file: 'Cannot write file "PATH" (REASON).', REASON
// the system's text for error ("not all of it could be written" for 0).
YString YFileWriteErrorText(const char* path, int error);

// The one road by which a file of the user's is written: a new file made beside the file replaced,
// written, and renamed over it only once it is complete, so that a failed or interrupted write never
// loses the old file.
// - The new file is private from its creation (made exclusively, never through a link, mode 0600);
//   only once its content is complete does it get the old file's mode, owner and group (the group
//   bits dropped when the group cannot be kept, so never wider than the old file), or, for a new
//   file, the mode a plain create gives (0666 under the umask).
// - A symbolic link is resolved: the file it points to is replaced, in its own folder (so on its own
//   file system), and the link stays. A link whose file is missing is refused (ENOENT): nothing is
//   made where it points, and the link is not replaced.
// - Refused, with errno the reason, before anything is made: a folder (EISDIR), a name that is no
//   regular file (0), a file with further hard links (EMLINK: a rename would break them), a file
//   the user may not write (EACCES, also for root when nobody may write it; EROFS).
// - The new file is named "." NAME ".ryxpart-" and six characters (NAME cut to fit), and held under
//   an exclusive lock while it lives; Open first removes every such file of the same NAME that no
//   live writer holds and that is the user's own, which is what an interrupted run (SIGINT, SIGTERM,
//   SIGKILL) left.
class YFileReplacer
{
public:
    YFileReplacer() = default;
    ~YFileReplacer();
    YFileReplacer(const YFileReplacer&) = delete;
    YFileReplacer& operator=(const YFileReplacer&) = delete;

    // Opens the replacement of target; false when it cannot be, with errno (and GetError) the reason.
    bool Open(const char* target);
    // As Open(target): the prefix names nothing any more (the new file's name is made from the
    // target's, so that the next run finds what an interrupted one left).
    bool Open(const char* prefix, const char* target);
    // As Open, for a target that must not exist: refused (EEXIST) when it does, and Commit never
    // replaces a file that appeared meanwhile (EEXIST).
    bool OpenNew(const char* target);
    // As Open, for the file name (one component) in a folder the caller opened and checked; a link
    // in its place is refused (ELOOP), or with replaceLink replaced by the new file (the file it
    // names left alone). shownPath is the name errors give.
    bool OpenAt(int folder, const char* name, const char* shownPath, bool replaceLink = false);
    // False once any write failed; later writes do nothing.
    bool Write(const void* data, size_t count);
    bool Write(const char* text);
    bool IsOK() const { return m_fd >= 0 && m_ok; }
    // The new file's descriptor (read and write), for writers that need one (-1 when none is open);
    // it stays the replacer's: a writer that keeps or closes it dups it first.
    int GetDescriptor() const { return m_fd; }
    // Hands every byte written to the file, so that what can fail has failed before a Commit (a
    // writer of two files finishes both before it puts either in place); false once a write failed.
    bool Finish();
    // Gives the new file the old one's mode and renames it over the target; on any failure removes
    // it and gives false, with errno and GetError the reason.
    bool Commit();
    // Closes and removes the new file.
    void Abandon();
    // Notes a failure of the caller's own writes through the descriptor: Commit then fails.
    void SetFailed(int error);
    // Bounds the mode the file gets at Commit (a file made beside another, as private as that one).
    void LimitMode(unsigned mode) { m_modeLimit = mode & 0777; }

    // The system's reason of the first failure of Open, Write or Commit; 0 when none (or when the
    // target is no regular file).
    int GetError() const { return m_error; }
    // That failure in words, once for every writer: 'Cannot open file "PATH" for writing (REASON).'
    // when Open failed, else 'Cannot write file "PATH" (REASON).'; PATH as the caller named it.
    YString GetErrorText() const;
    // The file replaced: the target as named, or the file its link points to.
    const YString& GetReplacedPath() const { return m_replaced; }

    // Removes what interrupted replacements of the file name left in its folder (the user's own
    // files of the replacer's naming that no live writer holds); the count removed.
    static int CleanLeftovers(const char* target);

private:
    void Start(const char* shownPath);
    bool OpenPath(const char* target, bool mustBeNew);
    bool OpenIn(int folder, const std::string& name, bool mustBeNew, bool followLinks, bool replaceLink);
    bool Fail(int error);

    int m_fd = -1;
    int m_folder = -1;
    FILE* m_stream = nullptr;
    bool m_ok = false;
    bool m_openFailed = false;
    bool m_new = false;       // no file was there at Open
    bool m_mustBeNew = false; // OpenNew: never replace
    int m_error = 0;
    unsigned m_mode = 0;      // the old file's mode
    unsigned m_modeLimit = 0777;
    unsigned m_owner = 0, m_group = 0;
    std::string m_tempName;   // in m_folder
    std::string m_name;       // the file replaced, in m_folder
    YString m_shown;          // the target as the caller named it
    YString m_replaced;       // the file replaced, as a path
};

// A second name for a file whose replacement may have to be undone (the material file an OBJ
// export replaces before its OBJ file): a hard link named as the file's replacer names its new
// file, locked while held, so that the next replacement of the file removes it after an
// interrupted run.
class YFileAside
{
public:
    YFileAside() = default;
    ~YFileAside() { Drop(); }
    YFileAside(const YFileAside&) = delete;
    YFileAside& operator=(const YFileAside&) = delete;
    // Links the file at path aside; false when it cannot be.
    bool Make(const char* path);
    // Puts it back over path; false when it cannot be (it is then dropped).
    bool Restore();
    // Removes the second name.
    void Drop();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_path, m_aside;
};

// Conversion of path texts between the three path styles. POSIX "/Vol/a/b", HFS "Vol:a:b" and
// Windows "\Vol\a\b" name the same file; relative paths are ":a:b" in HFS. A "/" inside an HFS name
// is a ":" inside a POSIX name and the other way round; Windows drives ("C:") and the HFS parent
// mark ("::") carry over. HFS texts are in Mac OS Roman, POSIX and Windows texts in Windows Latin 1
// (the C library's "MACINTOSH" and "CP1252"): a conversion recodes the text from the input encoding
// to the output encoding, and fails for a byte that has no equivalent.
class YPathUtilities
{
public:
    enum EPathStyle
    {
        ePOSIXStyle = 0,
        eHFSStyle = 1,
        eWindowsStyle = 2
    };
    enum ETextEncoding : uint32_t
    {
        eMacRoman = 0,
        eWindowsLatin1 = 0x0500
    };

    // False for a null text, an unknown style or encoding, or a byte the output encoding lacks.
    static bool ConvertStyle(const char* text, uint32_t inputEncoding, int inputStyle,
                             uint32_t outputEncoding, int outputStyle, YString& result);
    // A text without a colon is taken as a POSIX path relative to the current directory.
    static bool ConvertFromHFSToPOSIX(const char* text, YString& result);
    static bool ConvertFromHFSToWindows(const char* text, YString& result);
    static bool ConvertFromPOSIXToHFS(const char* text, YString& result);
    static bool ConvertFromPOSIXToWindows(const char* text, YString& result);
    static bool ConvertFromWindowsToHFS(const char* text, YString& result);
    static bool ConvertFromWindowsToPOSIX(const char* text, YString& result);
};

} // namespace ryxsdk_600
