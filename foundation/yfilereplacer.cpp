// The one road by which a file of the user's is written (YFileReplacer), the second name that
// keeps a replaced file until its replacement is settled (YFileAside), and the wording of a write
// that did not reach its file.
#include "foundation/yhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ryxsdk_600
{

namespace
{
constexpr char kPartMark[] = ".ryxpart-"; // a new file being written, locked by its writer
constexpr char kNewMark[] = ".ryxnew-";   // a new file in the instant before it is locked
constexpr size_t kRandomLength = 6;
constexpr size_t kNameMax = 255;
constexpr char kRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A ".ryxnew-" file older than this, empty and unlocked, was left by a run stopped at its creation.
constexpr time_t kNewFileAge = 60;
constexpr int kMaxLinkHops = 40;

unsigned NextReplacerRandom()
{
    // Unpredictability is not needed: O_EXCL settles collisions.
    thread_local uint64_t state = 0;
    thread_local pid_t owner = 0;
    if (state == 0 || owner != getpid())
    {
        owner = getpid();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        state = (uint64_t(owner) << 32) ^ uint64_t(now.tv_nsec) ^ uint64_t(now.tv_sec) ^
                uint64_t(uintptr_t(&state)) ^ 0x9E3779B97F4A7C15ULL;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return unsigned(state >> 16);
}

std::string RandomPart()
{
    std::string text;
    for (size_t i = 0; i < kRandomLength; ++i)
        text += kRandomChars[NextReplacerRandom() % (sizeof kRandomChars - 1)];
    return text;
}

// "." NAME MARK, NAME cut so that the whole name with its random part fits a file name.
std::string Stem(const std::string& name, const char* mark)
{
    const size_t room = kNameMax - 1 - std::strlen(mark) - kRandomLength;
    return "." + name.substr(0, std::min(name.size(), room)) + mark;
}

bool IsRandomPart(const char* text)
{
    if (std::strlen(text) != kRandomLength) return false;
    for (const char* c = text; *c; ++c)
        if (!std::strchr(kRandomChars, *c)) return false;
    return true;
}

// The mode a plain create gives: 0666 under the umask, read without changing it; private when it
// cannot be read.
mode_t CreationMode()
{
    mode_t mask = 077;
    // Read into a buffer of its own: the mode must not depend on memory the heap may refuse.
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        char text[8192];
        size_t filled = 0;
        for (ssize_t n; filled < sizeof text - 1 && (n = read(fd, text + filled, sizeof text - 1 - filled)) != 0;)
        {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            filled += size_t(n);
        }
        close(fd);
        text[filled] = '\0';
        if (const char* line = std::strstr(text, "\nUmask:")) mask = mode_t(std::strtoul(line + 7, nullptr, 8)) & 0777;
    }
    return mode_t(0666) & ~mask;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Splits a path into its folder ("." for none) and last name.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        name = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// The file a path names once the links in its last place are followed: false with errno when it
// cannot be told (ENOENT for a link whose file is missing, ELOOP for a cycle).
bool ResolveLinks(const std::string& target, std::string& resolved)
{
    resolved = target;
    bool viaLink = false;
    for (int hop = 0;; ++hop)
    {
        struct stat status;
        if (lstat(resolved.c_str(), &status) != 0)
        {
            // A missing name is a new file; a missing file behind a link is refused.
            if (errno == ENOENT && !viaLink) return true;
            return false;
        }
        if (!S_ISLNK(status.st_mode)) return true;
        if (hop >= kMaxLinkHops)
        {
            errno = ELOOP;
            return false;
        }
        std::vector<char> text(size_t(status.st_size > 0 ? status.st_size : 255) + 2);
        const ssize_t length = readlink(resolved.c_str(), text.data(), text.size() - 1);
        if (length < 0) return false;
        if (size_t(length) >= text.size() - 1)
        {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(text.data(), size_t(length));
        if (link.empty())
        {
            errno = ENOENT;
            return false;
        }
        if (link[0] == '/')
            resolved = link;
        else
        {
            const size_t slash = resolved.rfind('/');
            resolved = slash == std::string::npos ? link : resolved.substr(0, slash + 1) + link;
        }
        viaLink = true;
    }
}

// Removes, in the folder, every file of the replacer's naming for the name that is the user's own
// and that no live writer holds locked.
int CleanIn(int folder, const std::string& name)
{
    const std::string part = Stem(name, kPartMark);
    const std::string fresh = Stem(name, kNewMark);
    // A folder the user may write but not list keeps what it holds unlisted: nothing is cleaned there.
    const int listing = YOpenAt(folder, ".", O_RDONLY | O_DIRECTORY);
    if (listing < 0) return 0;
    DIR* dir = fdopendir(listing);
    if (!dir)
    {
        close(listing);
        return 0;
    }
    std::vector<std::pair<std::string, bool>> found; // the name, and whether it is a ".ryxnew-" one
    while (dirent* entry = readdir(dir))
    {
        const char* n = entry->d_name;
        if (std::strncmp(n, part.c_str(), part.size()) == 0 && IsRandomPart(n + part.size()))
            found.emplace_back(n, false);
        else if (std::strncmp(n, fresh.c_str(), fresh.size()) == 0 && IsRandomPart(n + fresh.size()))
            found.emplace_back(n, true);
    }
    closedir(dir);
    int removed = 0;
    const time_t now = std::time(nullptr);
    for (const auto& [leftover, isFresh] : found)
    {
        const int fd = YOpenAt(folder, leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held, there;
        bool remove = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
                      (!isFresh || (held.st_size == 0 && now - held.st_mtime > kNewFileAge));
        // A live writer holds its file locked from before it has this name until it is gone.
        remove = remove && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                 fstatat(folder, leftover.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, there);
        if (remove && unlinkat(folder, leftover.c_str(), 0) == 0) ++removed;
        close(fd);
    }
    return removed;
}

// A new file made in the folder without a name and locked, then named ".NAME.ryxpart-" and six
// characters (put in part); -1 where the file system cannot make one, or /proc is not there to name it.
int OpenNameless(int folder, const std::string& name, std::string& part)
{
#ifdef O_TMPFILE
    const int fd = YOpenAt(folder, ".", O_TMPFILE | O_RDWR, 0600);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX | LOCK_NB);
    // The names are made before the file takes one: nothing is left when they cannot be had.
    try
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            part = Stem(name, kPartMark) + RandomPart();
            if (linkat(AT_FDCWD, self.c_str(), folder, part.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
            if (errno != EEXIST) break;
        }
    }
    catch (const std::bad_alloc&)
    {
        close(fd);
        throw;
    }
    close(fd);
#else
    (void)folder;
    (void)name;
    (void)part;
#endif
    return -1;
}

// Renames within the folder without replacing a file there; false with errno (EEXIST when one is).
bool RenameNoReplace(int folder, const char* from, const char* to)
{
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without that rename: a link fails the same way when the name is taken.
    if (linkat(folder, from, folder, to, 0) != 0) return false;
    unlinkat(folder, from, 0);
    return true;
}
} // namespace

YString YFileWriteErrorText(const char* path, int error)
{
    YString text = "Cannot write file \"";
    text += path ? path : "";
    text += "\" (";
    text += error != 0 ? YSystemErrorText(error) : "not all of it could be written";
    text += ").";
    return text;
}

// ---- YFileReplacer

YFileReplacer::~YFileReplacer()
{
    Abandon();
}

bool YFileReplacer::Fail(int error)
{
    if (m_error == 0) m_error = error;
    m_ok = false;
    errno = error;
    return false;
}

bool YFileReplacer::Open(const char* prefix, const char* target)
{
    (void)prefix;
    return Open(target);
}

void YFileReplacer::Start(const char* shownPath)
{
    Abandon();
    m_error = 0;
    m_modeLimit = 0777;
    m_openFailed = true;
    m_shown = shownPath ? shownPath : "";
    m_replaced = m_shown;
}

bool YFileReplacer::OpenPath(const char* target, bool mustBeNew)
{
    Start(target);
    if (!target || !*target) return Fail(ENOENT);
    // A new file only is never looked for behind a link: the name itself must be free.
    std::string resolved = target;
    if (!mustBeNew && !ResolveLinks(target, resolved))
    {
        m_replaced = resolved.c_str();
        return Fail(errno);
    }
    m_replaced = resolved.c_str();
    std::string folderPath, name;
    SplitPath(resolved, folderPath, name);
    if (name.empty() || name == "." || name == "..") return Fail(EISDIR);
    // Only a path to the folder: a write needs no right to list it.
    const int folder = YOpen(folderPath.c_str(), O_PATH | O_DIRECTORY);
    if (folder < 0) return Fail(errno);
    return OpenIn(folder, name, mustBeNew, !mustBeNew, false);
}

bool YFileReplacer::Open(const char* target)
{
    return OpenPath(target, false);
}

bool YFileReplacer::OpenNew(const char* target)
{
    return OpenPath(target, true);
}

bool YFileReplacer::OpenAt(int folder, const char* name, const char* shownPath, bool replaceLink)
{
    Start(shownPath ? shownPath : name);
    const std::string n = name ? name : "";
    if (n.empty() || n.find('/') != std::string::npos) return Fail(ENOENT);
    if (n == "." || n == "..") return Fail(EISDIR);
    const int own = folder >= 0 ? fcntl(folder, F_DUPFD_CLOEXEC, 3) : -1;
    if (own < 0) return Fail(folder >= 0 ? errno : EBADF);
    return OpenIn(own, n, false, false, replaceLink);
}

bool YFileReplacer::OpenIn(int folder, const std::string& name, bool mustBeNew, bool followLinks, bool replaceLink)
{
    m_folder = folder;
    m_name = name;
    m_mustBeNew = mustBeNew;
    struct stat status;
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (mustBeNew) return Fail(EEXIST);
        // A link that appeared since it was resolved, or one where none is followed.
        if (S_ISLNK(status.st_mode) && !replaceLink) return Fail(followLinks ? EAGAIN : ELOOP);
        if (S_ISLNK(status.st_mode))
            m_new = true; // the link goes, as a name of the folder's; its file is not touched
        else if (S_ISDIR(status.st_mode)) return Fail(EISDIR);
        else if (!S_ISREG(status.st_mode)) return Fail(0);
        // A rename would leave the file's other names with the old content.
        else if (status.st_nlink > 1) return Fail(EMLINK);
        // A file the user may not write is not theirs to replace; for root, one nobody may write.
        else if (geteuid() == 0 ? (status.st_mode & 0222) == 0
                                : faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
            return Fail(geteuid() == 0 ? EACCES : errno);
        else
        {
            m_new = false;
            m_mode = unsigned(status.st_mode & 07777);
            m_owner = unsigned(status.st_uid);
            m_group = unsigned(status.st_gid);
        }
    }
    else if (errno == ENOENT)
        m_new = true;
    else
        return Fail(errno);

    CleanIn(folder, name);

    // Private from its creation; locked before it takes the name by which a later run knows it.
    // Made without a name where the file system can, so that a run stopped before the name was given
    // leaves nothing; else under a ".ryxnew-" name for that instant.
    int fd = -1;
    if (std::string part; (fd = OpenNameless(folder, name, part)) >= 0)
    {
        m_tempName.swap(part);
        m_fd = fd;
        m_ok = true;
        m_openFailed = false;
        return true;
    }
    std::string fresh;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        fresh = Stem(name, kNewMark) + RandomPart();
        fd = YOpenAt(folder, fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0 && errno != EEXIST) return Fail(errno);
    }
    if (fd < 0) return Fail(EEXIST);
    flock(fd, LOCK_EX | LOCK_NB);
    try
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::string part = Stem(name, kPartMark) + RandomPart();
            if (RenameNoReplace(folder, fresh.c_str(), part.c_str()))
            {
                fresh.swap(part);
                break;
            }
            if (errno != EEXIST) break; // it keeps its first name, which a later run also knows
        }
    }
    catch (const std::bad_alloc&)
    {
        // No name for the rename: the file made goes, under the name it has.
        unlinkat(folder, fresh.c_str(), 0);
        close(fd);
        throw;
    }
    m_tempName.swap(fresh);
    m_fd = fd;
    m_ok = true;
    m_openFailed = false;
    return true;
}

void YFileReplacer::SetFailed(int error)
{
    Fail(error != 0 ? error : EIO);
}

bool YFileReplacer::Write(const void* data, size_t count)
{
    if (m_fd < 0 || !m_ok) return false;
    if (count == 0) return true;
    if (!m_stream)
    {
        const int own = fcntl(m_fd, F_DUPFD_CLOEXEC, 3);
        m_stream = own >= 0 ? fdopen(own, "w") : nullptr;
        if (!m_stream)
        {
            const int error = errno != 0 ? errno : ENOMEM;
            if (own >= 0) close(own);
            return Fail(error);
        }
    }
    errno = 0;
    if (std::fwrite(data, 1, count, m_stream) != count) return Fail(errno != 0 ? errno : EIO);
    return true;
}

bool YFileReplacer::Write(const char* text)
{
    return Write(text, text ? std::strlen(text) : 0);
}

bool YFileReplacer::Finish()
{
    if (m_fd < 0) return false;
    errno = 0;
    if (m_stream && m_ok && (std::fflush(m_stream) != 0 || std::ferror(m_stream))) Fail(errno != 0 ? errno : EIO);
    return m_ok;
}

bool YFileReplacer::Commit()
{
    if (m_fd < 0)
    {
        errno = m_error != 0 ? m_error : EBADF;
        return false;
    }
    if (m_stream)
    {
        errno = 0;
        if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) Fail(errno != 0 ? errno : EIO);
        errno = 0;
        if (std::fclose(m_stream) != 0) Fail(errno != 0 ? errno : EIO);
        m_stream = nullptr;
    }
    // Complete: only now does it get the old file's owner, group and mode.
    if (m_ok)
    {
        mode_t mode = (m_new ? CreationMode() : mode_t(m_mode & 0777)) & mode_t(m_modeLimit);
        struct stat made;
        if (!m_new && fstat(m_fd, &made) == 0 && (made.st_uid != m_owner || made.st_gid != m_group) &&
            fchown(m_fd, m_owner, m_group) != 0 && fchown(m_fd, uid_t(-1), m_group) != 0 && made.st_gid != m_group)
            mode &= ~mode_t(070); // the group's rights would go to another group
        if (fchmod(m_fd, mode) != 0) Fail(errno);
    }
    // The name must still be the file written: one put in its place is never renamed over the target.
    struct stat mine, there;
    if (m_ok && (fstat(m_fd, &mine) != 0 || fstatat(m_folder, m_tempName.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                 !SameFile(mine, there)))
        Fail(EEXIST);
    if (m_ok)
    {
        const bool renamed = m_mustBeNew ? RenameNoReplace(m_folder, m_tempName.c_str(), m_name.c_str())
                                         : renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) == 0;
        if (!renamed) Fail(errno);
    }
    if (!m_ok)
    {
        const int error = m_error != 0 ? m_error : EIO;
        Abandon();
        errno = error;
        return false;
    }
    m_tempName.clear();
    close(m_fd);
    m_fd = -1;
    close(m_folder);
    m_folder = -1;
    m_ok = false;
    return true;
}

void YFileReplacer::Abandon()
{
    const int saved = errno;
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
    if (m_fd >= 0 && !m_tempName.empty())
    {
        struct stat mine, there;
        if (fstat(m_fd, &mine) == 0 && fstatat(m_folder, m_tempName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(mine, there))
            unlinkat(m_folder, m_tempName.c_str(), 0);
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_folder >= 0) close(m_folder);
    m_folder = -1;
    m_tempName.clear();
    m_ok = false;
    errno = saved;
}

YString YFileReplacer::GetErrorText() const
{
    return m_openFailed ? YFileOpenErrorText(m_shown, true, m_error) : YFileWriteErrorText(m_shown, m_error);
}

int YFileReplacer::CleanLeftovers(const char* target)
{
    if (!target || !*target) return 0;
    std::string resolved;
    if (!ResolveLinks(target, resolved)) resolved = target;
    std::string folderPath, name;
    SplitPath(resolved, folderPath, name);
    if (name.empty()) return 0;
    const int folder = YOpen(folderPath.c_str(), O_PATH | O_DIRECTORY);
    if (folder < 0) return 0;
    const int removed = CleanIn(folder, name);
    close(folder);
    return removed;
}

// ---- YFileAside

bool YFileAside::Make(const char* path)
{
    Drop();
    if (!path || !*path) return false;
    std::string folder, name;
    SplitPath(path, folder, name);
    const int fd = YOpen(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    flock(fd, LOCK_EX | LOCK_NB);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string aside = (folder == "." ? std::string() : folder + "/") + Stem(name, kPartMark) + RandomPart();
        if (link(path, aside.c_str()) == 0)
        {
            m_fd = fd;
            m_path = path;
            m_aside = aside;
            return true;
        }
        if (errno != EEXIST) break;
    }
    close(fd);
    return false;
}

bool YFileAside::Restore()
{
    if (m_fd < 0) return false;
    const bool restored = std::rename(m_aside.c_str(), m_path.c_str()) == 0;
    if (restored) m_aside.clear();
    Drop();
    return restored;
}

void YFileAside::Drop()
{
    if (m_fd < 0) return;
    struct stat mine, there;
    if (!m_aside.empty() && fstat(m_fd, &mine) == 0 && lstat(m_aside.c_str(), &there) == 0 && SameFile(mine, there))
        unlink(m_aside.c_str());
    close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_aside.clear();
}

} // namespace ryxsdk_600
