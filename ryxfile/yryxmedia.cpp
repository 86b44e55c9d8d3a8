// YRyx: embedded media (a file copied into a raw value, and extracted again into the media folder
// beside the file, a caller's folder or a private temporary folder), the paths relative to the
// project folder, and the save through a ".tmp" twin.
//
// Extraction only ever creates: a file is written without a name and then linked to its name
// relative to its folder's descriptor (made with O_CREAT | O_EXCL | O_NOFOLLOW where the file system
// cannot), so an entry already there (a file, a planted link) is never followed, truncated or
// overwritten, and a read stopped halfway leaves no cut copy. A name that holds the value whole is
// used again; another taken name moves to a numbered subfolder instead. Names from the
// file keep only their last component, and one that is no plain name is replaced by a generated
// one, so nothing is written outside the target folder.
#include "ryxfile/yryx.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

namespace
{
constexpr int kEmbedPiece = 512 * 1024;
// Longest file name a folder takes.
constexpr size_t kMaxNameLength = 255;
// Longest extension kept on a generated name.
constexpr size_t kMaxExtensionLength = 16;
// Creations that may find their name taken since it was checked before extraction gives up.
constexpr int kMaxRaces = 64;

std::string TextOrEmpty(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// Closes the descriptor it holds when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A folder's path ends with "/": a backslash is a character of a name on this platform.
bool EndsWithSeparator(const YString& path)
{
    const unsigned length = path.GetLen();
    return length > 0 && path[length - 1] == '/';
}

// The folder's path without the separator it ends with, so that O_NOFOLLOW applies to the folder
// itself (a trailing "/" would make the kernel follow a link).
std::string WithoutSeparator(const YString& folder)
{
    std::string path = TextOrEmpty(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

YString NumberedPath(const YString& folder, const YString& name, int number)
{
    if (number == 0) return folder + name;
    return folder + std::to_string(number).c_str() + "/" + name;
}

// The caller's own folder for extraction, a link in its place followed as the caller asked.
int OpenGivenFolder(const YString& folder)
{
    return YOpen(WithoutSeparator(folder).c_str(), O_RDONLY | O_DIRECTORY);
}

bool IsRegularAt(int folderFd, const YString& name)
{
    struct stat status;
    return folderFd >= 0 && fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

bool WriteFully(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Reads from the offset until the buffer is full or the file ends or fails; the bytes read.
size_t ReadFullyAt(int fd, char* buffer, size_t size, int64_t offset)
{
    size_t total = 0;
    while (total < size)
    {
        const ssize_t got = pread(fd, buffer + total, size - total, off_t(offset + int64_t(total)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += size_t(got);
    }
    return total;
}

// A source to embed: a regular file only (a pipe or a device would never end), opened without
// waiting for a writer.
int OpenSource(const char* path, struct stat& status)
{
    if (path == nullptr || *path == '\0') return -1;
    const int fd = YOpen(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// ---- project paths ----

// Names of this machine's files, as the project folder reaches them: a backslash is a character of
// a folder's name, not a step to another.
const char* YRyx::GetRelativePath(const char* folder)
{
    m_scratchPath = YPosixRelativePath(m_projectFolder.ToChars(), folder != nullptr ? folder : "");
    return m_scratchPath;
}

const char* YRyx::GetRelativeFilePath(const char* file)
{
    m_scratchPath = YPosixRelativePath(m_projectFolder.ToChars(), file != nullptr ? file : "");
    return m_scratchPath;
}

const char* YRyx::GetFullPath(const char* path)
{
    m_scratchPath = YPosixFullPath(m_projectFolder, path != nullptr ? path : "");
    return m_scratchPath;
}

const char* YRyx::GetFullFilePath(const char* path)
{
    return GetFullPath(path);
}

// ---- embedding ----

bool YRyx::FieldWriteEmbeddedFile(YString fileName, YString relativeFileName)
{
    if (!m_binary) return false;
    struct stat status;
    Descriptor source(OpenSource(fileName, status));
    if (source.Get() < 0) source.Reset(OpenSource(relativeFileName, status));
    if (source.Get() < 0) return false;
    return FieldWriteEmbeddedDescriptor(source.Get(), fileName);
}

bool YRyx::FieldWriteEmbeddedDescriptor(int fd, const YString& fileName)
{
    struct stat status;
    if (!m_binary || fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (m_embeddedNames.Get(fileName) != 0) return true;
    // The length of a raw value is a signed 32-bit count: a larger source fails the write before
    // anything of it is written, since the file would go without it.
    const int64_t size = status.st_size;
    if (size > MaxEmbeddedSize())
        return FailWriteTooLarge(("Cannot embed \"" + TextOrEmpty(fileName) + "\" in \"" + TextOrEmpty(m_filePath) +
                                  "\": it holds " + std::to_string(size) + " bytes, more than the " +
                                  std::to_string(MaxEmbeddedSize()) + " a RYX file can embed.")
                                     .c_str());
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size < kEmbedPiece ? size : kEmbedPiece) + 1]);
    if (buffer == nullptr || !BinaryWriteRawSize(int(size))) return false;
    for (int64_t remaining = size; remaining > 0;)
    {
        const size_t piece = size_t(remaining < kEmbedPiece ? remaining : kEmbedPiece);
        const size_t got = ReadFullyAt(fd, buffer.get(), piece, size - remaining);
        if (got > 0 && !BinaryWriteRawBlock(buffer.get(), int(got))) return false;
        if (got < piece)
        {
            // The source shrank or failed: the value would be short, so the file is not kept.
            m_writeFailed = true;
            if (GetLastErrorID() == -1)
                m_error.SetLastError(eNoSpaceLeftOnDevice, ("Unable to read the embedded file " + TextOrEmpty(fileName)).c_str());
            return false;
        }
        remaining -= int64_t(piece);
    }
    YRequireGrowth(m_embeddedNames.Add(fileName, 1));
    return true;
}

// ---- extraction ----

std::string YRyx::EmbeddedKey(const char* path)
{
    std::string key = TextOrEmpty(path);
    for (char& c : key)
        c = ryxsdk_600::YAsciiToLower(c);
    return key;
}

YString YRyx::EmbeddedShortName(const char* fileName)
{
    const char* text = fileName != nullptr ? fileName : "";
    const char* last = text;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    const std::string name(last);
    bool plain = !name.empty() && name != "." && name != ".." && name.size() <= kMaxNameLength;
    for (unsigned char c : name)
        plain = plain && c >= 0x20 && c != 0x7F;
    if (plain) return YString(name.c_str());
    // A generated name keeps the extension when that is letters and digits.
    std::string extension;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size() && name.size() - dot - 1 <= kMaxExtensionLength)
    {
        extension = name.substr(dot);
        for (size_t i = 1; i < extension.size(); ++i)
            if (!YAsciiIsAlnum(extension[i])) extension.clear();
    }
    return YString(("media" + std::to_string(++m_generatedNames) + extension).c_str());
}

int YRyx::UnusedEmbeddedNumber(const YString& folder, const YString& name, int first)
{
    // The leading numbers known to be embedded names stay so until the names are cleared, so the
    // count starts after them: many sources with one short name cost no quadratic search.
    int& known = m_takenNumbers[EmbeddedKey(folder + name)];
    for (int number = first > known ? first : known; number < INT_MAX; ++number)
    {
        const YString path = NumberedPath(folder, name, number);
        if (m_embeddedNames.Get(path) != 0)
        {
            if (number == known) known = number + 1;
            continue;
        }
        struct stat status;
        if (number > 0)
        {
            const YString subfolder = folder + std::to_string(number).c_str();
            if (lstat(subfolder, &status) == 0 && !S_ISDIR(status.st_mode)) continue;
        }
        // An entry there is taken; any other answer than "absent" is left to the creation to
        // report, so that an unreadable folder ends the search.
        if (lstat(path, &status) == 0) continue;
        return number;
    }
    return INT_MAX;
}

void YRyx::GetUnusedEmbeddedName(YString& folder, YString& name, YString& outPath, bool createFolder)
{
    const int number = UnusedEmbeddedNumber(folder, name, 0);
    outPath = NumberedPath(folder, name, number);
    if (number > 0 && createFolder) mkdir(folder + std::to_string(number).c_str(), 0777);
}

YString YRyx::PrivateMediaFolder()
{
    if (!m_privateMediaFolder.IsEmpty())
    {
        const Descriptor still(YOpenFolder(m_privateMediaFolder, YFolderCheck::ePrivate));
        if (still.Get() >= 0) return m_privateMediaFolder;
    }
    // Made by mkdtemp (mode 0700) inside the temporary folder.
    const YString made = GetTempName(nullptr, "ryxmedia.", true);
    m_privateMediaFolder = made.IsEmpty() ? YString() : made + "/";
    return m_privateMediaFolder;
}

namespace
{
// Whether the name in the folder is a regular file of the user's that holds the value whole.
bool HoldsWhole(int folderFd, const char* name, const char* value, size_t length)
{
    Descriptor fd(YOpenAt(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat status;
    if (fd.Get() < 0 || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        uint64_t(status.st_size) != length)
        return false;
    char buffer[65536];
    for (size_t done = 0; done < length;)
    {
        const size_t piece = length - done < sizeof buffer ? length - done : sizeof buffer;
        if (ReadFullyAt(fd.Get(), buffer, piece, int64_t(done)) != piece || std::memcmp(buffer, value + done, piece) != 0)
            return false;
        done += piece;
    }
    return true;
}
} // namespace

int YRyx::ExtractInto(int folderFd, const YString& folder, const YString& name, YString& target)
{
    int length = 0;
    const char* value = FieldReadR(length);
    if (value == nullptr || length <= 0) return 0;
    int first = 0;
    for (int race = 0; race < kMaxRaces; ++race)
    {
        const int number = UnusedEmbeddedNumber(folder, name, first);
        if (number == INT_MAX) return -1;
        // The copies on disk before that number that no source of this file took: one that holds the
        // value whole (an earlier read's extraction) is used again rather than copied once more.
        for (int taken = first; taken < number; ++taken)
        {
            const YString path = NumberedPath(folder, name, taken);
            if (m_embeddedNames.Get(path) != 0) continue;
            Descriptor sub(taken > 0 ? YOpenAt(folderFd, std::to_string(taken).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW) : -1);
            if (taken > 0 && sub.Get() < 0) continue;
            if (HoldsWhole(taken > 0 ? sub.Get() : folderFd, name, value, size_t(length)))
            {
                target = path;
                return 2;
            }
        }
        first = number + 1;
        const std::string subfolder = std::to_string(number);
        Descriptor sub;
        bool madeSubfolder = false;
        int at = folderFd;
        if (number > 0)
        {
            madeSubfolder = mkdirat(folderFd, subfolder.c_str(), 0777) == 0;
            if (!madeSubfolder && errno != EEXIST) return -1;
            sub.Reset(YOpenAt(folderFd, subfolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
            if (sub.Get() < 0) continue; // a link or a file took its place
            at = sub.Get();
        }
        // Written whole before it takes its name, so that a read stopped meanwhile leaves no cut copy
        // that a later read would take for the image; where the file system cannot make a file
        // without a name, it is made under its name and removed when it cannot be written whole.
        int fd = -1;
#ifdef O_TMPFILE
        fd = YOpenAt(at, ".", O_TMPFILE | O_WRONLY | O_NOCTTY, 0666);
#endif
        const bool nameless = fd >= 0;
        if (!nameless) fd = YOpenAt(at, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0)
        {
            const int error = errno;
            if (madeSubfolder) unlinkat(folderFd, subfolder.c_str(), AT_REMOVEDIR);
            if (error == EEXIST) continue; // made since it was checked
            return -1;
        }
        const bool written = WriteFully(fd, value, size_t(length));
        bool named = !nameless;
        int linkError = 0;
        if (written && nameless)
        {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            named = linkat(AT_FDCWD, self.c_str(), at, name, AT_SYMLINK_FOLLOW) == 0;
            if (!named) linkError = errno;
        }
        const bool closed = close(fd) == 0;
        if (written && named && closed)
        {
            target = NumberedPath(folder, name, number);
            return 1;
        }
        // Only what this call made goes: the file, and its numbered subfolder.
        if (named) unlinkat(at, name, 0);
        if (madeSubfolder) unlinkat(folderFd, subfolder.c_str(), AT_REMOVEDIR);
        // Made meanwhile by another read: looked at again as a copy that may be whole.
        if (linkError == EEXIST)
        {
            first = number;
            continue;
        }
        return 0;
    }
    return -1;
}

bool YRyx::FieldReadEmbeddedFile(YString& fileName, YString& relativeFileName, const char* folder, bool* extracted)
{
    if (extracted != nullptr) *extracted = false;
    // The target folder: the caller's (made when missing), else the media folder beside the file,
    // else the private temporary folder.
    YString targetFolder;
    Descriptor folderFd;
    if (folder != nullptr && *folder != '\0')
    {
        targetFolder = folder;
        if (!EndsWithSeparator(targetFolder)) targetFolder += "/";
        YEnsureDirectoryExistance(targetFolder);
        folderFd.Reset(OpenGivenFolder(targetFolder));
    }
    else if (!m_fullName.IsEmpty())
    {
        // The media folder only when it is the user's own (checked again on the descriptor used,
        // as it could have been swapped since); another one is passed over as if absent.
        targetFolder = GetMediaDirectory(true);
        if (!targetFolder.IsEmpty()) folderFd.Reset(YOpenFolder(targetFolder, YFolderCheck::eOwn));
        if (!targetFolder.IsEmpty() && folderFd.Get() < 0 && GetLastErrorID() == -1)
            NoteUnusedFolder(targetFolder);
    }
    else
    {
        // Its name in the shared temporary folder could have been taken over: checked again.
        targetFolder = PrivateMediaFolder();
        if (!targetFolder.IsEmpty()) folderFd.Reset(YOpenFolder(targetFolder, YFolderCheck::ePrivate));
    }

    YString used;
    bool wrote = false;
    if (m_embeddedNames.Get(fileName) != 0)
    {
        // Extracted before: the file this source went to.
        const auto known = m_extractedTargets.find(EmbeddedKey(fileName));
        used = known != m_extractedTargets.end() ? YString(known->second.c_str())
                                                 : targetFolder + EmbeddedShortName(fileName);
    }
    else
    {
        const YString shortName = EmbeddedShortName(fileName);
        YString target;
        int result = folderFd.Get() >= 0 ? ExtractInto(folderFd.Get(), targetFolder, shortName, target) : -1;
        if (result < 0)
        {
            // Nothing could be made there: the file already there, a private folder, or the files
            // the names give, whichever comes first.
            m_error.ClearLastError();
            if (IsRegularAt(folderFd.Get(), shortName))
            {
                used = targetFolder + shortName;
            }
            else if (const YString privateFolder = PrivateMediaFolder(); !privateFolder.IsEmpty())
            {
                Descriptor privateFd(YOpenFolder(privateFolder, YFolderCheck::ePrivate));
                if (privateFd.Get() >= 0) result = ExtractInto(privateFd.Get(), privateFolder, shortName, target);
                if (result < 0 && IsRegularAt(privateFd.Get(), shortName)) used = privateFolder + shortName;
            }
            if (result < 0 && used.IsEmpty())
            {
                const YString full = GetFullFilePath(relativeFileName);
                if (FileExist(fileName))
                    used = fileName;
                else if (!relativeFileName.IsEmpty() && FileExist(full))
                    used = full;
            }
        }
        if (result == 0) return false;
        if (result >= 1)
        {
            YRequireGrowth(m_embeddedNames.Add(fileName, 1));
            YRequireGrowth(m_embeddedNames.Add(target, 1));
            m_extractedTargets[EmbeddedKey(fileName)] = TextOrEmpty(target);
            used = target;
            wrote = result == 1;
        }
        if (used.IsEmpty()) return false;
    }
    fileName = used;
    relativeFileName = GetRelativeFilePath(used);
    if (extracted != nullptr) *extracted = wrote;
    return true;
}

// ---- saving through a ".tmp" twin ----

const char* YRyx::GetTmpProjectName(const char* name)
{
    // The calling thread's: the text lives until its next call.
    thread_local YString text;
    YString project = name != nullptr ? name : "";
    if (!TestFileExtension(project, "ryx")) project += ".ryx";
    text = YPosixChangeExtension(project, ".tmp");
    return text;
}

int YRyx::SwapFromTmpProject(const char* name, YString* message)
{
    YString target = name != nullptr ? name : "";
    if (!TestFileExtension(target, "ryx")) target += ".ryx";
    const YString temporary = GetTmpProjectName(name);
    auto fail = [message](const std::string& reason)
    {
        if (message != nullptr) *message = reason.c_str();
        return 1;
    };
    struct stat status;
    if (lstat(target, &status) != 0)
    {
        if (lstat(temporary, &status) == 0 && std::rename(temporary, target) == 0) return 0;
        return fail("Failed at renaming the new saved " + TextOrEmpty(temporary) + " file to " + TextOrEmpty(target) +
                    "   Current saved file will be named " + TextOrEmpty(temporary));
    }
    const YString older = OlderProjectFolder(target);
    if (!older.IsOK()) return fail("Not enough memory to put " + TextOrEmpty(target) + " in place");
    // One rename over the target, never a removal first: a failure leaves both files as they were.
    if (std::rename(temporary, target) != 0) return fail("Can't overwrite " + TextOrEmpty(target) + ". File is read-only.");
    YString removal;
    if (!RemoveOlderProjectVersion(older, removal)) return fail(removal.ToChars());
    return 0;
}

namespace
{
// A file of the RYX format by its first line: the binary header's magic text, or an ASCII header's
// first comment line, "; RYX ... project file".
bool StartsAsRyxFile(int fd)
{
    char head[64] = {};
    ssize_t got;
    do
        got = pread(fd, head, sizeof head - 1, 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    if (size_t(got) >= size_t(kRyxBinaryMagicLength) && YAsciiCaseCompareN(head, kRyxBinaryMagic, kRyxBinaryMagicLength) == 0)
        return true;
    std::string line(head, size_t(got));
    line = line.substr(0, line.find_first_of("\r\n"));
    const std::string tail = " project file";
    return !line.empty() && line[0] == ';' && line.size() > tail.size() &&
           YAsciiCaseCompare(line.c_str() + line.size() - tail.size(), tail.c_str()) == 0;
}
} // namespace

YString YRyx::OlderProjectFolder(const char* target)
{
    return YPosixChangeExtension(target, ".ryd");
}

bool YRyx::RemoveOlderProjectVersion(const YString& folder, YString& message)
{
    // Only the user's own real folder: a link there, or another user's folder, was never this
    // file's and is left alone.
    const int folderFd = YOpen(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folderFd < 0) return true;
    Descriptor held(folderFd);
    struct stat status;
    if (fstat(folderFd, &status) != 0 || status.st_uid != geteuid()) return true;
    for (const char* project : {"Project.txt", "Project.bin"})
    {
        const int fd = YOpenAt(folderFd, project, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        Descriptor file(fd);
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() || !StartsAsRyxFile(fd))
            continue;
        if (unlinkat(folderFd, project, 0) != 0 && errno != ENOENT)
        {
            message = ("Failed at remove the older version of the file " + TextOrEmpty(folder) + "/" + project + " (" +
                       YSystemErrorText(errno) + "). File will remain on disk")
                          .c_str();
            return false;
        }
    }
    // Emptied, the folder goes; holding anything else (ENOTEMPTY), it stays as it is.
    rmdir(folder);
    return true;
}

} // namespace ryxsdk_600
