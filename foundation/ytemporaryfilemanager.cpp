// The temporary-file manager and the guarded removal of the files it recorded.
#include "foundation/ytemporaryfilemanager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/yhelpers.h"

namespace ryxsdk_600
{

namespace
{

YTemporaryFileManager::EventHook gAttachHook = nullptr;
YTemporaryFileManager::EventHook gDetachHook = nullptr;

// Live managers, so that hooks installed after a manager was made still reach it; changed and
// walked under LiveLock.
std::vector<YTemporaryFileManager*>& LiveManagers()
{
    static auto* live = new std::vector<YTemporaryFileManager*>;
    return *live;
}

std::mutex& LiveLock()
{
    static auto* const lock = new std::mutex;
    return *lock;
}

YTemporaryFileManager* gTempFileManager = nullptr;

void DestroyTempFileManagerAtExit()
{
    YTemporaryFileManager* manager = gTempFileManager;
    gTempFileManager = nullptr;
    if (manager) manager->Destroy(0);
}

// Path components as the system resolves them: only '/' separates (a backslash is part of a
// name, as it is for the removal itself); empty components are dropped.
std::vector<std::string> Components(const char* path, bool& absolute)
{
    std::vector<std::string> parts;
    absolute = path[0] == '/';
    std::string part;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\0')
        {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        }
        else
            part += *p;
    }
    return parts;
}

bool EndsWithMediaFolder(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".rym") == 0;
}

std::string JoinRoot(const std::vector<std::string>& parts, size_t count, bool absolute)
{
    std::string root = absolute ? "/" : "";
    for (size_t i = 0; i < count; i++)
    {
        root += parts[i];
        root += '/';
    }
    return root.empty() ? "." : root;
}

// Closes every descriptor it was given.
struct FdStack
{
    std::vector<int> fds;
    ~FdStack()
    {
        for (int fd : fds)
            close(fd);
    }
};

} // namespace

bool YTemporaryFileRemove(const char* path)
{
    // A path that ends in "/" names a folder, never the file of that name.
    if (!path || !*path || path[std::strlen(path) - 1] == '/') return false;
    bool absolute = false;
    std::vector<std::string> parts = Components(path, absolute);
    if (parts.empty()) return false;
    for (const std::string& part : parts)
        if (part == "." || part == "..") return false;

    // The own folder the path lies in: the temporary folder (never "/" itself), else the first
    // media folder on the way to the file.
    size_t rootCount = parts.size();
    char tempBuffer[kYPathSize];
    if (GetTempPath(kYPathSize, tempBuffer) > 0)
    {
        bool tempAbsolute = false;
        std::vector<std::string> temp = Components(tempBuffer, tempAbsolute);
        if (!temp.empty() && tempAbsolute == absolute && temp.size() < parts.size() &&
            std::equal(temp.begin(), temp.end(), parts.begin()))
            rootCount = temp.size();
    }
    if (rootCount == parts.size())
    {
        for (size_t i = 0; i + 1 < parts.size(); i++)
            if (EndsWithMediaFolder(parts[i]))
            {
                rootCount = i;
                break;
            }
    }
    if (rootCount == parts.size()) return false;

    // The own folder is reached as named; every step below it refuses symbolic links.
    FdStack stack;
    int fd = YOpen(JoinRoot(parts, rootCount, absolute).c_str(), O_PATH | O_DIRECTORY);
    if (fd < 0) return false;
    stack.fds.push_back(fd);
    for (size_t i = rootCount; i + 1 < parts.size(); i++)
    {
        fd = YOpenAt(stack.fds.back(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        if (fd < 0) return false;
        stack.fds.push_back(fd);
    }

    const std::string& fileName = parts.back();
    struct stat info;
    bool removed = fstatat(stack.fds.back(), fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(info.st_mode) && unlinkat(stack.fds.back(), fileName.c_str(), 0) == 0;

    // The file's folder goes when nothing is left in it; the removal itself refuses a folder that
    // is not empty or is a link. The own temporary folder stays.
    if (stack.fds.size() >= 2)
        unlinkat(stack.fds[stack.fds.size() - 2], parts[parts.size() - 2].c_str(), AT_REMOVEDIR);
    return removed;
}

YTemporaryFileManager::MyFileStruct::~MyFileStruct()
{
    if (deleteFlag) YTemporaryFileRemove(path.ToChars());
}

void YTemporaryFileManager::SetEventHooks(EventHook attach, EventHook detach)
{
    const std::lock_guard<std::mutex> lock(LiveLock());
    std::vector<YTemporaryFileManager*>& live = LiveManagers();
    for (YTemporaryFileManager* manager : live)
        manager->Detach();
    gAttachHook = attach;
    gDetachHook = detach;
    for (YTemporaryFileManager* manager : live)
        manager->Attach();
}

void YTemporaryFileManager::Attach()
{
    if (!m_attached && gAttachHook)
    {
        m_attached = true;
        gAttachHook(this);
    }
}

void YTemporaryFileManager::Detach()
{
    if (m_attached)
    {
        m_attached = false;
        if (gDetachHook) gDetachHook(this);
    }
}

YTemporaryFileManager::YTemporaryFileManager() : m_keepAll(true), m_files(16)
{
    const std::lock_guard<std::mutex> lock(LiveLock());
    LiveManagers().push_back(this);
    Attach();
}

YTemporaryFileManager::~YTemporaryFileManager()
{
    {
        const std::lock_guard<std::mutex> lock(LiveLock());
        Detach();
        std::vector<YTemporaryFileManager*>& live = LiveManagers();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    CleanAllFile();
}

void YTemporaryFileManager::AddFile(const YString& path, bool deleteFlag)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    std::string key(path.ToChars(), path.GetLen());
    if (!m_paths.insert(key).second) return;
    m_files.Add(new MyFileStruct(path, deleteFlag));
}

void YTemporaryFileManager::FileNewEvent(int code)
{
    if (code == 15) CleanAllFile();
}

void YTemporaryFileManager::CleanAllFile()
{
    // The records are taken off first, under the lock, so the list is empty whatever a removal
    // does; the files are removed outside it.
    YArrayTemplate<MyFileStruct*> files(16);
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        files = m_files;
        m_files.Clear();
        m_paths.clear();
    }
    const bool keepAll = m_keepAll.load(std::memory_order_relaxed);
    for (int i = 0; i < files.GetCount(); i++)
    {
        MyFileStruct* file = files[i];
        if (keepAll) file->deleteFlag = false;
        delete file;
    }
}

YTemporaryFileManager* GetTempFileManager()
{
    // Made once, by whichever thread asks first.
    static const bool made = []
    {
        gTempFileManager = new YTemporaryFileManager;
        std::atexit(DestroyTempFileManagerAtExit);
        return true;
    }();
    (void)made;
    return gTempFileManager;
}

} // namespace ryxsdk_600
