// Path texts, file and directory helpers, temporary directories, line reading and path styles.
#include "foundation/yhelpers.h"

#include "foundation/yfile-clib.h"
#include "foundation/ysystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ryxsdk_600
{

namespace
{
// Lets the path functions accept null as an empty text, since a string_view must not be built from
// a null pointer.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

bool IsSep(char c)
{
    return c == '/' || c == '\\';
}

// The length is passed along because a view into a longer path has no terminator of its own.
YString ToYString(std::string_view text)
{
    return YString(text.data(), unsigned(text.size()));
}

// Position of the last slash or backslash, npos without one.
size_t LastSep(std::string_view p)
{
    return p.find_last_of("/\\");
}

// The non-empty runs between separators.
std::vector<std::string_view> Components(std::string_view p)
{
    // The parts are views into the caller's text, which must outlive them. Repeated, leading and
    // trailing separators leave no empty part: "/a//b/" gives "a" and "b".
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < p.size())
    {
        while (i < p.size() && IsSep(p[i]))
            ++i;
        size_t start = i;
        while (i < p.size() && !IsSep(p[i]))
            ++i;
        if (i > start) parts.push_back(p.substr(start, i - start));
    }
    return parts;
}

// ExtractDrive passes its result through here, so that GetRelativePath can compare two drives with
// a plain != whatever their case.
std::string Upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = YAsciiToUpper(c);
    return s;
}

// As the strings around it, a failure for memory is std::bad_alloc: "" would read as the root.
std::string CurrentDirectory()
{
    // With a null buffer getcwd allocates one of the size it needs by malloc, so the owner must
    // release it with free.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd && errno == ENOMEM) throw std::bad_alloc();
    return cwd ? std::string(cwd.get()) : std::string();
}

// The directory of a file path with a trailing "/", less its drive; the current directory when the
// path has no separator.
std::string DirectoryForRelative(std::string_view path)
{
    size_t sep = LastSep(path);
    if (sep == std::string_view::npos) return CurrentDirectory() + "/";
    // The view may not be terminated, so a temporary std::string carries it into the function that
    // takes a C string. The path holds a separator here, so it is not empty and front() below is
    // valid.
    std::string dir(ExtractDirectoryFromFilePath(std::string(path).c_str()).ToChars());
    dir += '/';
    size_t drive = ExtractDrive(std::string(path).c_str()).GetLen();
    // A relative folder ("textures/") starts at the current directory, as a bare name does; taken
    // as it stands it would be compared as if it began at the root.
    if (drive == 0 && !IsSep(path.front())) return CurrentDirectory() + "/" + dir;
    // For "C:\a\f.txt" dir is "C:\a/" and the drive "C:" has two characters, which leaves "\a/".
    // The bound matters for "//server/share": its drive is the whole text, longer than the dir
    // "//server/", and substr would throw past the end.
    return dir.substr(drive < dir.size() ? drive : dir.size());
}

// Copies text into a buffer of size bytes, cut to size - 1 and terminated.
void CopyBounded(char* out, int size, std::string_view text)
{
    if (size <= 0) return;
    // One byte is kept for the terminator, so a size of 1 yields an empty text.
    size_t n = text.size() < size_t(size) - 1 ? text.size() : size_t(size) - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool IsDirectory(const char* path)
{
    // stat follows links, so a link that leads to a directory counts as one.
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A xorshift generator with its own state in each thread, so no lock is needed. YCreateUniqueFile
// draws the letters of its names from it.
unsigned NextRandom()
{
    // Unpredictability is not needed: O_EXCL settles collisions.
    thread_local uint64_t state = 0;
    // Zero is the one state the shifts below can never leave, so it doubles as the mark for "not
    // seeded". The address of state differs between live threads, which keeps two threads seeded
    // in the same second from drawing the same names.
    if (state == 0)
        state = (uint64_t(getpid()) << 32) ^ uint64_t(std::time(nullptr)) ^ uint64_t(uintptr_t(&state)) ^
                0x9E3779B97F4A7C15ULL;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return unsigned(state >> 16);
}
} // namespace

// ---- path texts

YString YCleanPath(const char* path)
{
    // The path is cleaned as text only, without asking the file system: "a/./b//../c" becomes
    // "a/c", and a link before ".." is not resolved. Null, an empty path and a relative one that
    // cancels out, such as "a/..", all give "".
    std::string_view p = OrEmpty(path);
    const bool absolute = !p.empty() && p[0] == '/';
    std::vector<std::string_view> kept;
    // Counts the ".." that found no name to remove. Such a climb can only happen while kept is
    // empty, so all of them belong before the kept names: "a/../../b" gives "../b".
    size_t ups = 0;
    for (std::string_view c : Components(p))
    {
        if (c == ".") continue;
        if (c == "..")
        {
            if (!kept.empty())
                kept.pop_back();
            else
                ++ups;
            continue;
        }
        kept.push_back(c);
    }
    std::string out;
    if (absolute)
    {
        // Climbing above the root has no answer.
        if (ups > 0) return YString("");
        out = "/";
    }
    else
    {
        for (size_t i = 0; i < ups; ++i)
            out += i == 0 ? ".." : "/..";
        // The slash between the climbs and the names is added only when both are present, so ".."
        // alone gets no trailing slash.
        if (ups > 0 && !kept.empty()) out += '/';
    }
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return ToYString(out);
}

// Base is taken as a folder, even if it names a file: "/a/b" with "../c" gives "/a/c". An absolute
// path, or an empty base, leaves just the cleaned path.
YString MakeFullPath(const char* base, const char* path)
{
    std::string_view b = OrEmpty(base);
    std::string_view p = OrEmpty(path);
    if ((!p.empty() && p[0] == '/') || b.empty()) return YCleanPath(path);
    std::string joined(b);
    if (!IsSep(joined.back())) joined += '/';
    joined += p;
    return YCleanPath(joined.c_str());
}

YString YFullPath(const char* path)
{
    // Null does not count as relative and ends as "" here, whereas "" does count as relative and
    // gives the current directory.
    if (!GetIsRelativePath(path)) return YCleanPath(path);
    std::string full = CurrentDirectory();
    if (full.empty() || !IsSep(full.back())) full += '/';
    full += path;
    return YCleanPath(full.c_str());
}

// The extension must bring its own dot: "a.txt" with ".bak" gives "a.bak". An empty or null one
// just removes the old extension.
YString ChangeFileExtension(const char* path, const char* extension)
{
    std::string_view p = OrEmpty(path);
    size_t dot = p.rfind('.');
    size_t sep = LastSep(p);
    // A dot counts only behind the last separator, so the folder in "a.b/c" keeps its name.
    if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) p = p.substr(0, dot);
    std::string out(p);
    out += OrEmpty(extension);
    return ToYString(out);
}

// A path that ends in a separator has an empty name. Without the extension the cut is at the last
// dot, so "a.tar.gz" gives "a.tar" and ".profile" gives "".
YString ExtractFileName(const char* path, bool keepExtension)
{
    std::string_view p = OrEmpty(path);
    size_t sep = LastSep(p);
    std::string_view name = sep == std::string_view::npos ? p : p.substr(sep + 1);
    if (!keepExtension)
    {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) name = name.substr(0, dot);
    }
    return ToYString(name);
}

// The result comes without the dot, so "a." and "a" both give "".
YString ExtractFileExtension(const char* path)
{
    std::string_view p = OrEmpty(path);
    size_t dot = p.rfind('.');
    size_t sep = LastSep(p);
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return YString("");
    return ToYString(p.substr(dot + 1));
}

YString ExtractDirectory(const char* path)
{
    std::string_view p = OrEmpty(path);
    // A "/" is preferred wherever it stands, and a backslash is looked for only when there is
    // none: "a/b\c" gives "a". A path without either is returned whole, and "/f" gives "".
    size_t cut = p.rfind('/');
    if (cut == std::string_view::npos) cut = p.rfind('\\');
    return ToYString(cut == std::string_view::npos ? p : p.substr(0, cut));
}

YString ExtractDirectoryFromFilePath(const char* path)
{
    std::string_view p = OrEmpty(path);
    // This is the difference from ExtractDirectory: a bare file name has no directory, so it gives
    // "" and not the name itself.
    if (LastSep(p) == std::string_view::npos) return YString("");
    return ExtractDirectory(path);
}

// Returns a single name, counted from the front by separators: in "/a/b/c" level 0 is "a" and
// level 1 is "b". Level -1 asks for the whole directory, and a level past the end gives "".
YString ExtractParentDirectory(const char* path, int level)
{
    if (level == -1) return ExtractDirectory(path);
    if (level < 0) return YString("");
    std::string_view p = OrEmpty(path);
    size_t i = 0;
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\')
    {
        // A network path counts from behind its server and share names.
        i = 2;
        for (int skip = 0; skip < 2; ++skip)
        {
            size_t bs = p.find('\\', i);
            if (bs == std::string_view::npos) return YString("");
            // After the server the index moves past the backslash, but after the share it stays on
            // it, because the loop below consumes one separator for level 0. So level 0 of
            // "\\srv\share\x" is "x".
            i = skip == 0 ? bs + 1 : bs;
        }
    }
    for (int passed = 0; passed <= level; ++passed)
    {
        while (i < p.size() && !IsSep(p[i]))
            ++i;
        if (i >= p.size()) return YString("");
        ++i;
    }
    size_t end = i;
    while (end < p.size() && !IsSep(p[end]))
        ++end;
    return ToYString(p.substr(i, end - i));
}

YString ExtractDrive(const char* path)
{
    std::string_view p = OrEmpty(path);
    // The last colon decides, before the network form is considered. The drive may therefore be
    // longer than one letter, such as the host prefix that YGetCurrentDirectoryWithHostName
    // writes.
    size_t colon = p.rfind(':');
    if (colon != std::string_view::npos) return ToYString(Upper(p.substr(0, colon + 1)));
    if (p.size() > 2 && ((p[0] == '/' && p[1] == '/') || (p[0] == '\\' && p[1] == '\\')))
    {
        int seps = 0;
        // The fourth separator ends the share name: "\\srv\share\x" gives "\\SRV\SHARE". With
        // fewer separators the whole text is the drive.
        for (size_t i = 0; i < p.size(); ++i)
            if (IsSep(p[i]) && ++seps == 4) return ToYString(Upper(p.substr(0, i)));
        return ToYString(Upper(p));
    }
    return YString("");
}

// Source is a file path, or a folder when it ends in a separator. From "/a/b/f.txt" to
// "/a/c/g.txt" the folder "a" is shared, so one "../" leaves "b" and the result is "../c/g.txt".
YString GetRelativePath(const char* source, const char* target)
{
    std::string_view s = OrEmpty(source);
    std::string_view t = OrEmpty(target);
    // No relative path leads from one drive to another, so the target is returned as given.
    if (ExtractDrive(source) != ExtractDrive(target)) return ToYString(t);
    // These strings must stay alive as long as from and to, which hold views into them.
    const std::string sourceDir = DirectoryForRelative(s);
    const std::string targetDir = DirectoryForRelative(t);
    const auto from = Components(sourceDir);
    const auto to = Components(targetDir);
    size_t shared = 0;
    // The sizes are compared first because the views are not terminated, and the second length
    // must be known to cover the characters compared. Names that differ only in case count as
    // shared.
    while (shared < from.size() && shared < to.size() && from[shared].size() == to[shared].size() &&
           YAsciiCaseCompareN(from[shared].data(), to[shared].data(), from[shared].size()) == 0)
        ++shared;
    std::string out;
    for (size_t i = shared; i < from.size(); ++i)
        out += "../";
    for (size_t i = shared; i < to.size(); ++i)
    {
        out += to[i];
        out += '/';
    }
    out += ExtractFileName(target, true).ToChars();
    return ToYString(out);
}

YString GetRelativeFilePath(const char* source, const char* target)
{
    std::string_view t = OrEmpty(target);
    std::string targetDir;
    if (LastSep(t) == std::string_view::npos)
        targetDir = CurrentDirectory() + "/";
    else
        targetDir = std::string(t.substr(0, LastSep(t) + 1));
    // targetDir ends in a separator, so GetRelativePath finds no file name and returns only the
    // way to the folder. When both folders are the same that is "", and MakeFullPath then returns
    // the bare name.
    YString relative = GetRelativePath(source, targetDir.c_str());
    return MakeFullPath(relative, ExtractFileName(target, true));
}

// Carries a path from beside base to beside target: "/a/b/c.txt" with base "/a/b/x.ryx" and target
// "/z/y.ryx" gives "/z/c.txt". Returns 1 when it was translated. With a null or empty argument it
// returns 0 and leaves output untouched.
int YTranslateSubPath(char* output, const char* path, const char* base, const char* target, int outputSize)
{
    if (!output || !path || !base || !target || outputSize <= 0) return 0;
    if (!*path || !*base || !*target) return 0;
    std::string_view p = path, b = base, t = target;
    size_t common = 0;
    while (common < p.size() && common < b.size() && p[common] == b[common])
        ++common;
    size_t slash = t.rfind('/');
    // A target needs both a folder and a file name to give a new place. Otherwise the path is
    // copied unchanged and 0 returned, so here output is valid despite the 0.
    if (slash == std::string_view::npos || slash + 1 == t.size())
    {
        CopyBounded(output, outputSize, p);
        return 0;
    }
    std::string out(t.substr(0, slash + 1));
    out += p.substr(common);
    CopyBounded(output, outputSize, out);
    return 1;
}

// Splits "Cube(12)" into "Cube" and 12. A name that does not end in ")" or has no "(" is kept
// whole with index 0, and "Cube()" gives "Cube" and 0.
void GetNameAndIndex(const char* name, YString& baseName, int& index)
{
    std::string_view n = OrEmpty(name);
    size_t open = n.rfind('(');
    if (n.empty() || n.back() != ')' || open == std::string_view::npos)
    {
        baseName = OrEmpty(name);
        index = 0;
        return;
    }
    baseName = ToYString(n.substr(0, open));
    // Read as atoi does: blanks, a sign, digits; saturated where atoi would overflow.
    std::string_view digits = n.substr(open + 1, n.size() - open - 2);
    size_t i = 0;
    while (i < digits.size() && isspace((unsigned char)digits[i]))
        ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    long long value = 0;
    while (i < digits.size() && isdigit((unsigned char)digits[i]))
    {
        value = value * 10 + (digits[i++] - '0');
        // Stopping at the first value above INT_MAX keeps it at no more than 21474836479, far
        // within long long. The sign is applied afterwards, so "-2147483648" still comes out
        // exactly as INT_MIN.
        if (value > INT_MAX) break;
    }
    if (negative) value = -value;
    index = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

bool GetIsRelativePath(const char* path)
{
    // Only a leading "/" makes a path absolute here, so "C:\a" counts as relative. Null is not
    // relative, but an empty path is.
    return path && path[0] != '/';
}

bool TestFileExtension(const char* path, const char* extension)
{
    // The extension is given without its dot and compared without regard to case. An empty or null
    // one matches a path that has no extension.
    return YAsciiCaseCompare(ExtractFileExtension(path), OrEmpty(extension)) == 0;
}

bool TestPTFileExtension(const char* path)
{
    return TestFileExtension(path, "ryx");
}

YString GetTempName(const char* directory, const char* prefix, bool folder)
{
    // The name is made inside the folder, never in another one that the prefix names.
    if (prefix && std::strchr(prefix, '/')) return YString("");
    // A folder given is the only one tried. Else the temporary folder: TMPDIR's when the entry can
    // be made there, then "/tmp/", so that a TMPDIR that is missing, unwritable, a file or too long
    // does not leave the caller without one. A relative TMPDIR is taken from the current folder
    // and kept whole, so that the name still reaches the entry when the current folder changes.
    std::vector<std::string> candidates;
    // A directory that is named but does not exist is passed over in favour of the temporary
    // folder.
    if (directory && *directory && IsDirectory(directory))
        candidates.push_back(directory);
    else
    {
        char temp[kYPathSize];
        // GetTempPath returns 0 when TMPDIR does not fit, which leaves only "/tmp/". The
        // comparison keeps "/tmp/" from being tried twice.
        if (GetTempPath(kYPathSize, temp) > 0 && std::strcmp(temp, "/tmp/") != 0)
        {
            std::string dir = temp;
            if (dir[0] != '/')
            {
                char current[kYPathSize];
                dir = getcwd(current, sizeof current) ? std::string(current) + "/" + dir : std::string();
            }
            if (!dir.empty()) candidates.push_back(dir);
        }
        candidates.push_back("/tmp/");
    }
    int error = 0;
    for (std::string dir : candidates)
    {
        if (dir.back() != '/') dir += '/';
        // The six X are a template that mkdtemp and mkostemp overwrite in place, which is why the
        // call gets name.data() and the same string is returned.
        std::string name = dir + OrEmpty(prefix) + "XXXXXX";
        if (folder)
        {
            if (mkdtemp(name.data())) return ToYString(name);
        }
        else
        {
            const int fd = mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
            {
                // Only the descriptor is closed. The empty file stays on disk to hold the name,
                // and removing it is left to the caller.
                close(fd);
                return ToYString(name);
            }
        }
        if (error == 0) error = errno;
    }
    // The first folder's reason: TMPDIR's when it was tried.
    errno = error;
    return YString("");
}

int YCreateUniqueFile(const char* prefix, YString& path, unsigned mode)
{
    // Emptied first, so after a failure path never shows a name that was not created.
    path.Empty();
    if (!prefix) return -1;
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = prefix;
        // The size of kChars includes its terminator, which the -1 leaves out. That gives 62
        // characters, about 56.8 billion names for one prefix.
        for (int i = 0; i < 6; ++i)
            name += kChars[NextRandom() % (sizeof kChars - 1)];
        // O_EXCL never follows a link in the name's place; open applies the umask to the mode.
        const int fd =
            YOpen(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode & 07777);
        if (fd >= 0)
        {
            path = name.c_str();
            return fd;
        }
        // Only a name already taken is worth another try; a missing folder or a lack of rights
        // would fail the same way each time. After 100 taken names errno is still EEXIST.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Takes over fd and returns one above 2. In a process started with a standard stream closed, open
// would hand out that number, and text meant for the stream would then land in the file.
int YAboveStandardStreams(int fd)
{
    if (fd < 0 || fd > 2) return fd;
    // Picks the lowest free descriptor from 3 up. If that fails the result is -1 and fd is closed
    // all the same, with the errno of fcntl kept over the close.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

int YOpen(const char* path, int flags, unsigned mode)
{
    // O_CLOEXEC is set in the open itself, so no other thread can start a program between the open
    // and the setting. The mode matters only when flags hold O_CREAT.
    return YAboveStandardStreams(open(path, flags | O_CLOEXEC, mode_t(mode)));
}

int YOpenAt(int folder, const char* name, int flags, unsigned mode)
{
    return YAboveStandardStreams(openat(folder, name, flags | O_CLOEXEC, mode_t(mode)));
}

// Does the work of fopen through YOpen, so that the file also gets a descriptor above the standard
// streams and is closed on exec.
FILE* YFopen(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    int flags = 0;
    bool plus = false;
    for (const char* m = mode + 1; *m; ++m)
        plus = plus || *m == '+';
    switch (mode[0])
    {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    // The truncation has to be asked for here, because fdopen with "w" does not truncate a file
    // that is already open.
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    const int fd = YOpen(path, flags, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file)
    {
        // A failed fdopen does not take the descriptor, so it is closed here, with the errno of
        // fdopen kept for the caller.
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

DIR* YOpenDir(const char* path)
{
    const int fd = path ? YOpen(path, O_RDONLY | O_DIRECTORY) : -1;
    // On success the descriptor belongs to the DIR, and closedir closes both.
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (fd >= 0 && !dir)
    {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return dir;
}

int YOpenFolder(const char* path, YFolderCheck check)
{
    if (!path || !*path) return -1;
    // A trailing "/" would make the system follow a link in the last place.
    std::string p(path);
    // The size test leaves "/" itself intact.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const int fd = YOpen(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0 || check == YFolderCheck::eAny) return fd;
    struct stat st;
    // The bits that group and others must not have. A folder of mode 0755 has 055 in common with
    // 077 and is refused as private, but nothing in common with 022, so the other check accepts
    // it.
    const mode_t others = check == YFolderCheck::ePrivate ? mode_t(077) : mode_t(022);
    // The owner and mode are read from the open descriptor, not from the path, so they belong to
    // the very folder that is returned even if the name is changed meanwhile.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & others) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// ---- files

const char* YSystemErrorText(int error)
{
    return error == ENOMEM ? "Not enough memory" : std::strerror(error);
}

YString YFileOpenErrorText(const char* path, bool forWriting, int error)
{
    const char* name = path ? path : "";
    bool isRegular = false;
    // Zero means that the caller has no reason to give, as YOpenRegularFile reports for a pipe or
    // a device. The reason is then looked up from the path, and isRegular chooses the wording if
    // none is found.
    if (error == 0)
    {
        struct stat info;
        if (!*name) error = ENOENT;
        else if (stat(name, &info) != 0) error = errno;
        else if (S_ISDIR(info.st_mode)) error = EISDIR;
        else isRegular = S_ISREG(info.st_mode);
    }
    YString text = "Cannot open file \"";
    text += name;
    text += forWriting ? "\" for writing (" : "\" for reading (";
    struct stat info;
    if (forWriting && error == EMLINK && stat(name, &info) == 0 && info.st_nlink > 1)
    {
        // No reason of the system's: a replacement would leave the other names with the old file.
        text += "it has ";
        // The count leaves out the name being written: a link count of 3 reads "it has 2 further
        // hard links".
        text += int(info.st_nlink - 1);
        text += info.st_nlink == 2 ? " further hard link" : " further hard links";
        text += ", which replacing it would break).";
        return text;
    }
    if (error != 0) text += YSystemErrorText(error);
    else text += isRegular ? "cannot be read" : "not a regular file";
    // lstat looks at the link itself. If the link exists while the open found nothing, it is the
    // file it names that is missing.
    if (forWriting && error == ENOENT && lstat(name, &info) == 0 && S_ISLNK(info.st_mode))
    {
        char link[kYPathSize];
        // readlink writes no terminator, so one byte is held back for it.
        const ssize_t length = readlink(name, link, sizeof link - 1);
        if (length >= 0)
        {
            link[length] = '\0';
            text += ": the file its link names, \"";
            text += link;
            text += "\", is missing";
        }
    }
    else if (forWriting && (error == EACCES || error == EPERM) && stat(name, &info) == 0 &&
             S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
        text += ": the file is read-only";
    text += ").";
    return text;
}

FILE* YOpenRegularFile(const char* path, uint64_t* size)
{
    errno = 0;
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe. Such a file
    // is turned away below, after fstat.
    const int fd = path && *path ? YOpen(path, O_RDONLY | O_NONBLOCK) : -1;
    if (fd < 0)
    {
        if (errno == 0) errno = ENOENT;
        return nullptr;
    }
    struct stat info;
    // Stays 0 when the path opens but is neither a directory nor a regular file. The caller gets
    // null with errno 0, which YFileOpenErrorText turns into its "not a regular file" wording.
    int reason = 0;
    FILE* file = nullptr;
    if (fstat(fd, &info) != 0)
        reason = errno;
    else if (S_ISDIR(info.st_mode))
        reason = EISDIR;
    else if (S_ISREG(info.st_mode) && !(file = fdopen(fd, "r")))
        reason = errno;
    if (!file)
    {
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    // The size comes from the opened file, not from a second look at the path. On failure it is
    // left untouched.
    if (size) *size = uint64_t(info.st_size);
    return file;
}

bool FileExist(const char* path)
{
    // A file counts as existing only if it can be opened for reading.
    if (!path || !*path) return false;
    YFile file;
    if (!file.Open(path, "rb")) return false;
    file.Close();
    return true;
}

bool FileIsReadOnly(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    // Looks only at the owner's write bit, not at whether this process may write. A missing file
    // gives false.
    return (st.st_mode & S_IWUSR) == 0;
}

uint64_t GetFileSize(const char* path)
{
    struct stat st;
    // A missing file and an empty one both give 0.
    if (!path || stat(path, &st) != 0) return 0;
    return uint64_t(st.st_size);
}

int64_t GetFileLastDate(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return 0;
    return int64_t(st.st_mtime);
}

YString GetFileSizeString(const char* path, bool numeric)
{
    const uint64_t bytes = GetFileSize(path);
    const double size = double(bytes);
    char text[64];
    char* end = text;
    const char* unit = "";
    if (numeric)
        end = std::to_chars(text, text + sizeof text, bytes).ptr;
    else if (bytes < 1024)
    {
        end = std::to_chars(text, text + sizeof text, bytes).ptr;
        unit = " bytes";
    }
    else if (bytes < 1048576)
    {
        // Kilobytes are rounded up, so 1024 bytes give "1 KB" and 1025 give "2 KB". Megabytes and
        // gigabytes are rounded to one decimal instead: 1572864 bytes give "1.5 MB".
        end = std::to_chars(text, text + sizeof text, (bytes + 1023) / 1024).ptr;
        unit = " KB";
    }
    else if (bytes < (uint64_t(1) << 30))
    {
        // Fixed notation without the locale's decimal mark.
        end = std::to_chars(text, text + sizeof text, size / 1048576.0, std::chars_format::fixed, 1).ptr;
        unit = " MB";
    }
    else
    {
        end = std::to_chars(text, text + sizeof text, size / 1073741824.0, std::chars_format::fixed, 1).ptr;
        unit = " GB";
    }
    std::string out(text, end);
    out += unit;
    return ToYString(out);
}

YString GetFileLastDateString(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return YString("");
    std::tm local;
    time_t when = st.st_mtime;
    if (!localtime_r(&when, &local)) return YString("");
    char text[128];
    // "%x" is the date in the form of the current locale, without the time of day.
    size_t n = std::strftime(text, sizeof text, "%x", &local);
    return n == 0 ? YString("") : YString(text, unsigned(n));
}

bool IsPathHidden(const char* path)
{
    // This platform keeps no invisible mark beside the leading dot.
    YString name = ExtractFileName(path, false);
    // Without its extension ".profile" is an empty name, so the empty test catches it, while
    // ".a.b" becomes ".a" and is caught by the dot. The order also keeps name[0u] from being read
    // in an empty string.
    return name.IsEmpty() || name[0u] == '.';
}

bool YCopyFile(const char* destination, const char* source)
{
    if (!destination || !*destination || !source || !*source) return false;
    FILE* in = YFopen(source, "rb");
    if (!in) return false;
    YFileReplacer out;
    bool ok = out.Open(destination);
    constexpr size_t kChunk = 1048576;
    std::unique_ptr<char[]> chunk(ok ? new (std::nothrow) char[kChunk] : nullptr);
    ok = ok && chunk;
    while (ok)
    {
        size_t n = std::fread(chunk.get(), 1, kChunk, in);
        if (n > 0) ok = out.Write(chunk.get(), n);
        // A short read means either the end or an error, and only ferror tells which. A source of
        // exactly 1048576 bytes takes a second read that returns 0.
        if (n < kChunk)
        {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    if (std::fclose(in) != 0) ok = false;
    // Commit is reached only once the whole source has been read, written and closed. Each failure
    // before that goes through Abandon.
    if (!ok)
    {
        out.Abandon();
        return false;
    }
    return out.Commit();
}

// Reads a line that ends in "\n", "\r\n" or a lone "\r", and keeps the ending in the buffer. A
// line longer than size - 1 is returned in pieces over several calls.
char* YFgets(char* buffer, int size, FILE* stream)
{
    if (!buffer || size <= 0 || !stream) return nullptr;
    int n = 0;
    bool ended = false;
    while (n < size - 1)
    {
        int c = std::getc(stream);
        if (c == EOF)
        {
            ended = true;
            break;
        }
        buffer[n++] = char(c);
        if (c == '\n') break;
        if (c == '\r')
        {
            // Only the next character tells "\r\n" from a lone "\r". One that does not belong to
            // the ending, or has no room, is pushed back for the next call.
            int next = std::getc(stream);
            if (next == '\n' && n < size - 1)
                buffer[n++] = '\n';
            else if (next != EOF)
                std::ungetc(next, stream);
            break;
        }
    }
    buffer[n] = '\0';
    // Null means that the stream ended before any character. A last line without an ending is
    // still returned, and the call after it gives null.
    return n == 0 && ended ? nullptr : buffer;
}

// ---- directories

YString YGetCurrentDirectory()
{
    // A folder that did not fit in memory is an invalid string, not an empty one: "" reads as "here".
    YString folder;
    try
    {
        folder = ToYString(CurrentDirectory());
    }
    catch (const std::bad_alloc&)
    {
        folder.Invalidate();
    }
    return folder;
}

YString YGetCurrentDirectoryWithHostName()
{
    char host[256];
    // "?" stands in when the computer name cannot be had, so there is always a prefix up to the
    // first ":".
    std::string out = YLib_GetComputerName(host, sizeof host) ? std::string(host) + ":" : std::string("?:");
    out += CurrentDirectory();
    return ToYString(out);
}

bool YDirectoryExist(const char* path)
{
    if (!path) return false;
    // An empty path stands for the current directory. Any other must open for reading, so a folder
    // without read permission gives false.
    if (!*path) return true;
    DIR* dir = YOpenDir(path);
    if (!dir) return false;
    closedir(dir);
    return true;
}

int YDirectoryRename(const char* from, const char* to)
{
    if (!from || !to) return 1;
    // Returns 0 for success and 1 for failure. std::rename does not move between file systems, so
    // that also gives 1.
    return std::rename(from, to) == 0 ? 0 : 1;
}

namespace
{
// Removes the entries of the directory name (relative to parent) and then the directory. Works
// through descriptors and never follows a symbolic link, so a link swapped in meanwhile cannot
// lead the removal outside the tree.
bool RemoveTree(int parent, const char* name, bool recursive)
{
    int fd = YOpenAt(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        close(fd);
        return false;
    }
    // The names are collected before anything is removed, because what readdir returns for a
    // directory that changes meanwhile is not specified.
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.emplace_back(entry->d_name);
    for (const std::string& entry : entries)
    {
        struct stat st;
        if (fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Files and links are removed even when recursive is false; only subfolders are then left
        // alone.
        if (!S_ISDIR(st.st_mode))
            unlinkat(fd, entry.c_str(), 0);
        else if (recursive)
            RemoveTree(fd, entry.c_str(), true);
    }
    // This also closes fd, so it has to come after the last entry that is removed relative to it.
    closedir(dir);
    // Failures on single entries are ignored above because this call settles the result: a
    // directory with anything left in it cannot be removed.
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
} // namespace

int YDirectoryRemove(const char* path, bool recursive)
{
    if (!path || !*path) return 1;
    // A trailing "/" would make the system follow a link in the last place.
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return RemoveTree(AT_FDCWD, p.c_str(), recursive) ? 0 : 1;
}

bool YEnsureDirectoryExistance(const char* filePath)
{
    if (!filePath) return false;
    std::string_view p = filePath;
    size_t slash = p.rfind('/');
    // What follows the last "/" is taken as the file name and never made: "a/b/f.txt" makes "a"
    // and "a/b", and so does "a/b/".
    if (slash == std::string_view::npos || slash == 0) return true; // no directory part to make
    std::string dir(p.substr(0, slash));
    if (YDirectoryExist(dir.c_str())) return true;
    // Each missing level in turn, as "mkdir -p" would; one that exists already is fine.
    for (size_t i = 1; i <= dir.size(); ++i)
    {
        // Stops at each "/" and at the end: for "/x/y" the levels are "/x" at i = 2 and "/x/y" at
        // i = 4. A doubled slash yields a level that ends in "/", which is skipped.
        if (i < dir.size() && dir[i] != '/') continue;
        std::string level = dir.substr(0, i);
        if (level.back() == '/') continue;
        mkdir(level.c_str(), 0777);
    }
    // The results of mkdir are ignored, so this last look decides. It also gives false when a file
    // stands in the directory's place.
    return IsDirectory(dir.c_str());
}

namespace
{
// Returns the length without the terminator, or 0 with the buffer untouched when the text does not
// fit. A trailing "/" is added to TMPDIR if missing.
int WriteDirectory(int size, char* buffer, const char* fallback)
{
    if (!buffer || size <= 0) return 0;
    const char* env = std::getenv("TMPDIR");
    // An empty variable would name the root as the temporary directory.
    if (env && *env)
    {
        size_t len = std::strlen(env);
        bool addSlash = env[len - 1] != '/';
        size_t total = len + (addSlash ? 1 : 0);
        // The terminator needs a byte as well: "/var/t" becomes 7 characters with its slash and
        // needs a size of 8. A TMPDIR that does not fit gives 0, not the fallback.
        if (total >= size_t(size)) return 0;
        std::memcpy(buffer, env, len);
        if (addSlash) buffer[len] = '/';
        buffer[total] = '\0';
        return int(total);
    }
    size_t len = std::strlen(fallback);
    if (size_t(size) <= len) return 0;
    std::memcpy(buffer, fallback, len + 1);
    return int(len);
}
} // namespace

int GetTempPath(int size, char* buffer)
{
    return WriteDirectory(size, buffer, "/tmp/");
}

int GetDevPath(int size, char* buffer)
{
    // TMPDIR is used here too when it is set; only the fallback differs from GetTempPath.
    return WriteDirectory(size, buffer, "/");
}

// ---- path styles

namespace
{
// A path as a list of names (a name may hold ":" but never "/"; ".." is the parent).
struct StylePath
{
    bool absolute = false;
    std::vector<std::string> names;
};

// An HFS name may hold "/" and a POSIX name ":", each being the separator of the other style.
// Parse and Emit exchange the two, so that such a character is not taken for a separator.
std::string Swap(std::string_view name, char from, char to)
{
    std::string s(name);
    for (char& c : s)
        if (c == from) c = to;
    return s;
}

bool IsDriveName(std::string_view name)
{
    return name.size() == 2 && name[1] == ':' && (YAsciiIsUpper(name[0]) || YAsciiIsLower(name[0]));
}

StylePath Parse(std::string_view text, int style)
{
    StylePath path;
    if (style == YPathUtilities::eHFSStyle)
    {
        // "Vol:a:b" is absolute; ":a:b" relative; "::" climbs one level.
        if (text.find(':') == std::string_view::npos)
        {
            if (!text.empty()) path.names.push_back(Swap(text, '/', ':'));
            return path;
        }
        path.absolute = text[0] != ':';
        std::vector<std::string_view> parts;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == ':')
            {
                parts.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        // An absolute path starts with its volume, a relative one with the empty part before its
        // first colon, which is skipped. In "::b" the next empty part is a climb, giving ".." and
        // "b". An empty last part, as in "Vol:", is just the closing colon.
        for (size_t i = path.absolute ? 0 : 1; i < parts.size(); ++i)
        {
            if (!parts[i].empty())
                path.names.push_back(Swap(parts[i], '/', ':'));
            else if (i + 1 < parts.size())
                path.names.push_back("..");
        }
        return path;
    }
    const bool windows = style == YPathUtilities::eWindowsStyle;
    // A drive makes a Windows path absolute and stays as its first name: "C:\a" becomes "C:" and
    // "a".
    path.absolute =
        !text.empty() && (text[0] == '/' || (windows && (text[0] == '\\' || IsDriveName(text.substr(0, 2)))));
    size_t i = 0;
    while (i < text.size())
    {
        auto isSep = [&](char c) { return c == '/' || (windows && c == '\\'); };
        while (i < text.size() && isSep(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !isSep(text[i]))
            ++i;
        if (i > start) path.names.emplace_back(text.substr(start, i - start));
    }
    return path;
}

std::string Emit(const StylePath& path, int style)
{
    std::string out;
    if (style == YPathUtilities::eHFSStyle)
    {
        if (!path.absolute) out = ":";
        for (size_t i = 0; i < path.names.size(); ++i)
        {
            if (i > 0) out += ':';
            // A climb is written as an empty name between two colons, so ".." and "b" give "::b",
            // the reverse of Parse.
            if (path.names[i] != "..") out += Swap(path.names[i], ':', '/');
        }
        // A lone volume keeps its colon.
        if (path.absolute && path.names.size() == 1) out += ':';
        return out;
    }
    const char sep = style == YPathUtilities::eWindowsStyle ? '\\' : '/';
    // A drive takes no separator in front, so the names "C:" and "a" give "C:\a". In the POSIX
    // style the same names give "/C:/a", which converts back to the same drive path.
    const bool drive = style == YPathUtilities::eWindowsStyle && path.absolute && !path.names.empty() &&
                       IsDriveName(path.names[0]);
    if (path.absolute && !drive) out += sep;
    for (size_t i = 0; i < path.names.size(); ++i)
    {
        if (i > 0) out += sep;
        out += path.names[i];
    }
    if (drive && path.names.size() == 1) out += sep;
    return out;
}

// Parse and Emit treat any other number as the POSIX style, so ConvertStyle has to turn it away
// first.
bool KnownStyle(int style)
{
    return style == YPathUtilities::ePOSIXStyle || style == YPathUtilities::eHFSStyle ||
           style == YPathUtilities::eWindowsStyle;
}

const char* CharsetOf(uint32_t encoding)
{
    switch (encoding)
    {
    case YPathUtilities::eMacRoman:
        return "MACINTOSH";
    case YPathUtilities::eWindowsLatin1:
        return "CP1252";
    default:
        return nullptr;
    }
}

// The text in the other encoding; false for an unknown encoding or a byte that has no equivalent.
bool Recode(const std::string& text, uint32_t from, uint32_t to, std::string& out)
{
    const char* fromSet = CharsetOf(from);
    const char* toSet = CharsetOf(to);
    if (!fromSet || !toSet) return false;
    // With equal encodings the bytes are copied as they are, without a check that they are valid.
    if (from == to)
    {
        out = text;
        return true;
    }
    iconv_t cd = iconv_open(toSet, fromSet);
    if (cd == iconv_t(-1)) return false;
    // Both are single-byte encodings, so the text keeps its length.
    out.assign(text.size(), '\0');
    // iconv takes a pointer to non-const text but does not write to it.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &at, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return ok;
}
} // namespace

// Splits the text by the input style, joins it by the output style and then recodes it. The result
// is assigned only after the recoding has succeeded, so an earlier failure leaves it as it was.
bool YPathUtilities::ConvertStyle(const char* text, uint32_t inputEncoding, int inputStyle,
                                  uint32_t outputEncoding, int outputStyle, YString& result)
{
    if (!text || !KnownStyle(inputStyle) || !KnownStyle(outputStyle)) return false;
    // The separators are the same bytes in both encodings, so the names are recoded whole.
    std::string recoded;
    if (!Recode(Emit(Parse(text, inputStyle), outputStyle), inputEncoding, outputEncoding, recoded)) return false;
    result = ToYString(recoded);
    return result.IsOK();
}

bool YPathUtilities::ConvertFromHFSToPOSIX(const char* text, YString& result)
{
    if (!text) return false;
    // A text without a colon is treated as a POSIX path and set on the current directory, without
    // being recoded.
    if (!std::strchr(text, ':'))
    {
        result = MakeFullPath(CurrentDirectory().c_str(), text);
        return result.IsOK();
    }
    return ConvertStyle(text, eMacRoman, eHFSStyle, eWindowsLatin1, ePOSIXStyle, result);
}

bool YPathUtilities::ConvertFromHFSToWindows(const char* text, YString& result)
{
    if (!text) return false;
    if (!std::strchr(text, ':'))
    {
        // The current directory is put in front first, so a bare name also becomes a full path. It
        // is then split in the POSIX style, not the HFS one.
        YString full = MakeFullPath(CurrentDirectory().c_str(), text);
        return ConvertStyle(full, eMacRoman, ePOSIXStyle, eWindowsLatin1, eWindowsStyle, result);
    }
    return ConvertStyle(text, eMacRoman, eHFSStyle, eWindowsLatin1, eWindowsStyle, result);
}

bool YPathUtilities::ConvertFromPOSIXToHFS(const char* text, YString& result)
{
    return ConvertStyle(text, eWindowsLatin1, ePOSIXStyle, eMacRoman, eHFSStyle, result);
}

bool YPathUtilities::ConvertFromPOSIXToWindows(const char* text, YString& result)
{
    // Both sides have the same encoding, so Recode only copies and the separators are all that
    // changes.
    return ConvertStyle(text, eWindowsLatin1, ePOSIXStyle, eWindowsLatin1, eWindowsStyle, result);
}

bool YPathUtilities::ConvertFromWindowsToHFS(const char* text, YString& result)
{
    return ConvertStyle(text, eWindowsLatin1, eWindowsStyle, eMacRoman, eHFSStyle, result);
}

bool YPathUtilities::ConvertFromWindowsToPOSIX(const char* text, YString& result)
{
    return ConvertStyle(text, eWindowsLatin1, eWindowsStyle, eWindowsLatin1, ePOSIXStyle, result);
}

namespace
{
// The bytes of the UTF-8 character at the start of the text, 0 when it starts with no whole one
// (a continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
size_t Utf8CharacterLength(const unsigned char* text, size_t length)
{
    // The first byte is read before the length is tested, so length must be at least 1. Both
    // callers make sure of it through their loop conditions.
    const unsigned char c = text[0];
    size_t size = 0;
    unsigned least = 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        size = 2, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        size = 3, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        size = 4, least = 0x10000;
    else
        return 0;
    if (length < size) return 0;
    // Keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // E2 82 AC goes from 2 to 0x82 to 0x20AC and has length 3.
    unsigned code = c & (0x3Fu >> (size - 1));
    for (size_t i = 1; i < size; ++i)
    {
        if ((text[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (text[i] & 0x3Fu);
    }
    // least is the smallest code that needs this many bytes. E0 80 80 decodes to 0, below 0x800,
    // and is refused as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return size;
}
} // namespace

// Whole UTF-8 characters are shown as they are, while control bytes and broken sequences become
// escapes such as \x07. The backslash is escaped too, so a name that really contains "\n" as two
// characters stays distinct from a line break.
std::string YQuotedName(const char* text, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    if (!text) length = 0;
    for (size_t i = 0; i < length;)
    {
        const unsigned char c = bytes[i];
        if (c == '"' || c == '\\')
            shown += {'\\', char(c)};
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c >= 0x20 && c < 0x7F)
            shown += char(c);
        else if (const size_t size = c < 0x80 ? 0 : Utf8CharacterLength(bytes + i, length - i); size > 0)
        {
            shown.append(text + i, size);
            i += size;
            continue;
        }
        else
            shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        ++i;
    }
    return shown + "\"";
}

std::string YQuotedName(const char* text)
{
    // Stops at the first zero byte. The overload with a length shows zero bytes inside the text as
    // \x00.
    return YQuotedName(text, text ? std::strlen(text) : 0);
}

// Returns how many bytes, at most limit, can be kept without cutting a character: "aé" has 3
// bytes, and a limit of 2 gives 1.
size_t YUtf8Prefix(const char* text, size_t length, size_t limit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t end = 0;
    while (end < length)
    {
        // A byte that starts no whole character counts as one, so the loop always moves on through
        // broken text.
        const size_t size = std::max<size_t>(1, Utf8CharacterLength(bytes + end, length - end));
        if (end + size > limit) break;
        end += size;
    }
    return end;
}

} // namespace ryxsdk_600
