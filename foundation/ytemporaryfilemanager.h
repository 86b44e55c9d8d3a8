// YTemporaryFileManager: the process-wide record of temporary copies the SDK wrote (extracted media),
// cleaned up on the file-object event with code 15 and again at process exit.
//
// The file-object events belong to the object model, a higher library, and calls only go downward:
// the object model hands in an attach and a detach function through SetEventHooks, and registers
// the manager as a listener for those events through them (its file-object event unit does so at
// load). A manager that already exists when the hooks arrive is attached at once.
//
// Only files the SDK made in its own folders are ever deleted: inside the temporary folder ($TMPDIR,
// or "/tmp/"), or inside a media folder (a folder named "*.rym", where extracted files go). A path
// with "." or ".." components is refused, and nothing below the own folder is followed through a
// symbolic link: a link in place of the file or of a folder is left alone.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YTemporaryFileManager
{
public:
    // A recorded file; deleting the record deletes the file when its flag is set.
    struct MyFileStruct
    {
        MyFileStruct(const YString& filePath, bool deleteIt) : path(filePath), deleteFlag(deleteIt) {}
        ~MyFileStruct();
        MyFileStruct(const MyFileStruct&) = delete;
        MyFileStruct& operator=(const MyFileStruct&) = delete;
        bool IsEqual(const YString& other) const { return path == other; }

        YString path;
        bool deleteFlag;
    };

    using EventHook = void (*)(YTemporaryFileManager* manager);
    // Installs the object model's attach and detach functions (nulls remove them).
    static void SetEventHooks(EventHook attach, EventHook detach);

    YTemporaryFileManager();
    virtual ~YTemporaryFileManager();
    YTemporaryFileManager(const YTemporaryFileManager&) = delete;
    YTemporaryFileManager& operator=(const YTemporaryFileManager&) = delete;

    virtual void Destroy(int) { delete this; }

    void SetKeepAllFileOverride(bool keepAll) { m_keepAll.store(keepAll, std::memory_order_relaxed); }
    bool GetKeepAllFileOverride() const { return m_keepAll.load(std::memory_order_relaxed); }
    // Records the path once; a path already recorded (exact comparison) keeps its first flag. Reads
    // on any thread record here; the records change under the manager's lock.
    void AddFile(const YString& path, bool deleteFlag);
    // The code of a file-object event: 15 cleans up, any other code is ignored.
    void FileNewEvent(int code);
    // Forgets every record in order, deleting the flagged files unless the keep-all override is on.
    void CleanAllFile();

    int GetFileCount() const { return m_files.GetCount(); }
    const MyFileStruct* GetFile(int index) const
    {
        return m_files.ValidateIndex(index) ? m_files[index] : nullptr;
    }

    // The object model's per-manager data (its listener), kept for the detach hook.
    void* hookData = nullptr;

private:
    void Attach();
    void Detach();

    std::atomic<bool> m_keepAll;
    std::mutex m_lock; // guards the records
    YArrayTemplate<MyFileStruct*> m_files;
    std::unordered_set<std::string> m_paths; // lookup for AddFile
    bool m_attached = false;
};

// The process-wide manager, made by the first call and destroyed at process exit (null after that).
YTemporaryFileManager* GetTempFileManager();

// Deletes a regular file that the SDK made in one of its own folders (see above), and then the
// file's folder when it is left empty and is not the temporary folder itself. False when the file
// was not deleted.
bool YTemporaryFileRemove(const char* path);

} // namespace ryxsdk_600
