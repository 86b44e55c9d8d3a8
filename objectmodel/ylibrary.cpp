// Module loading, the class-factory registry and the non-managed persistent classes.
#include "objectmodel/ylibrary.h"
#include "objectmodel/yprogress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "foundation/yhelpers.h"
#include "foundation/yset.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600
{

namespace
{

// ---- modules

// Path to loaded module. Paths name files on a case-sensitive file system, so keys keep their case.
YCharPtrSet* gModules = nullptr;

// Object_LibraryGetProc tries these in order, so a .dylib is preferred to a .so of the same name.
const char* const kModuleSuffixes[] = {".dylib", ".so"};

bool EndsWith(const char* text, const char* suffix)
{
    // The text must be strictly longer than the suffix, so a file called just ".so" does not count
    // as a module.
    size_t n = std::strlen(text), m = std::strlen(suffix);
    return n > m && std::strcmp(text + n - m, suffix) == 0;
}

bool HasModuleSuffix(const char* name)
{
    for (const char* suffix : kModuleSuffixes)
        if (EndsWith(name, suffix)) return true;
    return false;
}

bool NotWritableByOthers(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The real path of a module the rules allow to be loaded, or "" (see the header).
std::string CheckedModulePath(const char* path)
{
    // A bare name without a slash is refused. The suffix is tested on the name as given, not on
    // the resolved one, so a link x.so that leads to x.so.1 passes this step.
    const char* slash = std::strrchr(path, '/');
    if (!slash || !HasModuleSuffix(slash + 1)) return {};
    char* resolved = realpath(path, nullptr);
    if (!resolved) return {};
    std::string real(resolved);
    std::free(resolved);

    struct stat file;
    // Tested on the resolved path: a regular file, not writable by group or others, owned by the
    // effective user or root.
    if (stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !NotWritableByOthers(file) ||
        (file.st_uid != geteuid() && file.st_uid != 0))
        return {};
    std::string folder = real.substr(0, real.rfind('/'));
    struct stat dir;
    // The folder must belong to the effective user, so one owned by root passes only when running
    // as root. For /x.so the folder text is empty and "/" is tested instead.
    if (stat(folder.empty() ? "/" : folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
        dir.st_uid != geteuid() || !NotWritableByOthers(dir))
        return {};
    return real;
}

// "%s/%s" of folder and name; "" when it does not fit a path buffer (a cut path names another file).
std::string JoinPath(const char* folder, const char* name, const char* suffix = "")
{
    char buffer[kYPathSize];
    int n = std::snprintf(buffer, sizeof buffer, "%s/%s%s", folder, name, suffix);
    // snprintf returns the length it needed without the terminator, so n equal to the buffer size
    // already means a cut path.
    return n < 0 || n >= int(sizeof buffer) ? std::string() : std::string(buffer);
}

// Calls the function for each module file of the folder in listing order until it returns false;
// false when the folder cannot be opened.
template <class F> bool ForEachModuleFile(const char* folder, F&& visit)
{
    if (!folder) return false;
    DIR* dir = YOpenDir(folder);
    if (!dir) return false;
    while (dirent* entry = readdir(dir))
    {
        // Other files do not reach the visitor. The name belongs to the directory entry, so a
        // visitor that keeps it must copy it.
        if (HasModuleSuffix(entry->d_name) && !visit(entry->d_name)) break;
    }
    closedir(dir);
    return true;
}

// ---- factory registry

struct GroupRecord
{
    explicit GroupRecord(const char* path) : name(path), entries(20) {}
    YString name;
    YCharPtrSet entries; // entry name to the first entry of that name
};

YCharPtrSet* gGroups = nullptr; // group path to GroupRecord
YString gModuleName;            // copied into every entry; nothing sets it

GroupRecord* GroupAt(int index)
{
    return gGroups ? reinterpret_cast<GroupRecord*>(gGroups->GetFromIndex(index)) : nullptr;
}

GroupRecord* FindGroup(const char* path)
{
    return gGroups && path ? reinterpret_cast<GroupRecord*>(gGroups->Get(path)) : nullptr;
}

// Expects gGroups to exist already; FileEntry creates it before calling here.
GroupRecord* FindOrMakeGroup(const char* path)
{
    if (GroupRecord* group = FindGroup(path)) return group;
    auto* group = new GroupRecord(path);
    gGroups->Add(path, reinterpret_cast<uintptr_t>(group));
    return group;
}

void DestroyChain(YObjectFactoryEntry* entry)
{
    while (entry)
    {
        YObjectFactoryEntry* next = entry->next;
        delete entry;
        entry = next;
    }
}

// Frees the entries and the record but leaves the group's pointer in gGroups, so the caller has to
// deal with the set.
void DestroyGroup(GroupRecord* group)
{
    for (int i = 0; i < group->entries.GetCount(); i++)
        DestroyChain(reinterpret_cast<YObjectFactoryEntry*>(group->entries.GetFromIndex(i)));
    delete group;
}

void FileEntry(const char* groupPath, const char* name, const char* description, YObjectCreatorFnc creator,
               int multiplicity, const char* iconName, const HdlYObject& icon)
{
    if (!groupPath || !name) return;
    if (!gGroups) gGroups = new YCharPtrSet(21);
    // Registering under A/B/C makes the groups A and A/B too.
    std::string path(groupPath);
    // The last character is not looked at, so a trailing slash adds no extra group: A/B/ makes A
    // here and then A/B/ itself below.
    for (size_t i = 0; i + 1 < path.size(); i++)
        if (path[i] == '/') FindOrMakeGroup(path.substr(0, i).c_str());
    GroupRecord* group = FindOrMakeGroup(groupPath);

    // The values are given by position and must follow the order of the struct's fields.
    auto* entry = new YObjectFactoryEntry{name,        description ? description : "",
                                          gModuleName, iconName ? iconName : "",
                                          icon,        HdlNull,
                                          nullptr,     multiplicity,
                                          creator,     nullptr};
    auto* first = reinterpret_cast<YObjectFactoryEntry*>(group->entries.Get(name));
    if (!first)
    {
        group->entries.Add(name, reinterpret_cast<uintptr_t>(entry));
        return;
    }
    // A name already in use is no error: the new entry joins the end of its chain, and its place
    // there is its alternative number. The third registration of a name becomes alternative 2.
    while (first->next)
        first = first->next;
    first->next = entry;
}

// ---- persistent classes

YSet* gPersistentIds = nullptr;
// Names are copied: a caller's text need not outlive its registration.
std::vector<std::string>* gPendingNames = nullptr;

void ResolvePendingNames()
{
    // Turns queued names into class ids, at the first query that needs them. The whole queue is
    // discarded afterwards, so a name whose class is still unknown has to be registered again to
    // count.
    if (!gPendingNames) return;
    std::vector<std::string>* pending = gPendingNames;
    // Detached before the loop, so a name queued while ids are being looked up starts a new list
    // instead of changing the one being walked.
    gPendingNames = nullptr;
    for (const std::string& name : *pending)
    {
        // A name no class carries has no id to record.
        if (int id = YPlug_GetClassId(name.c_str())) RegisterNonManagedPersistentClass(id);
    }
    delete pending;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------------------------

void* YNSModuleOpen(const char* path)
{
    if (!path || !*path) return nullptr;
    if (!gModules)
    {
        gModules = new YCharPtrSet(20);
        gModules->SetCaseSensitive(1);
    }
    // The key is the path as the caller wrote it. Opening the same text again adds no dlopen
    // reference, so one YNSModuleClose undoes any number of opens; another spelling of the same
    // file gets its own entry.
    if (uintptr_t cached = gModules->Get(path)) return reinterpret_cast<void*>(cached);
    std::string real = CheckedModulePath(path);
    if (real.empty()) return nullptr;
    // RTLD_NOW makes an unresolved function fail the load here rather than at its first call.
    // RTLD_LOCAL keeps the module's symbols from resolving references in modules loaded later, so
    // callers fetch them through YNSGetProc.
    void* module = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) gModules->Add(path, reinterpret_cast<uintptr_t>(module));
    return module;
}

int YNSModuleClose(const char* path)
{
    if (!gModules || !path) return 1;
    int index = -1;
    if (uintptr_t module = gModules->Get(path, &index))
    {
        // Taken out of the cache first, because dlclose may run the module's own teardown code,
        // which must not find the old handle there.
        gModules->RemoveFromIndex(index);
        dlclose(reinterpret_cast<void*>(module));
    }
    return 1;
}

void* YNSGetProc(void* module, const char* name)
{
    // A null module is a normal input, passed on by Object_LibraryGetProcAddress after a failed
    // open. It must stop here: on Linux dlsym takes a null handle as RTLD_DEFAULT and searches the
    // whole process.
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

int Object_LibraryInit(const char* path, IError* error)
{
    void* module = YNSModuleOpen(path);
    if (!module) return 0;
    // A module without LIBRARY_INIT counts as initialised and gives 1; otherwise its own result is
    // returned. The function runs on each call, even when the module was already open.
    auto init = reinterpret_cast<YLibraryInitFnc>(YNSGetProc(module, "LIBRARY_INIT"));
    return init ? init(error) : 1;
}

int Object_LibraryLoad(const char* path)
{
    // Zero means success here, whereas Object_LibraryInit returns 0 when the module cannot be
    // opened.
    return YNSModuleOpen(path) ? 0 : 1;
}

void* Object_LibraryGetProcAddress(const char* path, const char* symbol)
{
    return YNSGetProc(YNSModuleOpen(path), symbol);
}

int Object_LibraryFree(const char* path)
{
    YNSModuleClose(path);
    return 0;
}

bool Object_LibrariesInit(const char* folder, IError* error)
{
    // Becomes true once one module's Object_LibraryInit gives exactly 1. A module that fails does
    // not stop the others.
    bool initialised = false;
    bool opened = ForEachModuleFile(folder,
                                    [&](const char* name)
                                    {
                                        std::string path = JoinPath(folder, name);
                                        YString text("Initialization... (");
                                        text += name;
                                        text += ")";
                                        YGetGlobalProgress()->SetProgressInfo(text, "Please wait!", 0);
                                        if (!path.empty() && Object_LibraryInit(path.c_str(), error) == 1)
                                            initialised = true;
                                        return true;
                                    });
    return opened && initialised;
}

const char* Object_LibraryGet(const char* folder, int n, IError*)
{
    // The result points into this one buffer, which the next successful call overwrites on
    // whatever thread, so callers must copy a name they want to keep.
    static char name[kYPathSize];
    const char* result = nullptr;
    int index = 0;
    ForEachModuleFile(folder,
                      [&](const char* entry)
                      {
                          // Only module files are counted, from 0 and in listing order. A negative
                          // n, or one past the last module, matches none and leaves the result
                          // null.
                          if (index++ != n) return true;
                          std::snprintf(name, sizeof name, "%s", entry);
                          result = name;
                          return false;
                      });
    return result;
}

void* Object_LibraryGetProc(const char* folder, const char* moduleName, const char* symbol)
{
    if (!folder || !moduleName) return nullptr;
    if (HasModuleSuffix(moduleName))
    {
        std::string path = JoinPath(folder, moduleName);
        return path.empty() ? nullptr : Object_LibraryGetProcAddress(path.c_str(), symbol);
    }
    for (const char* suffix : kModuleSuffixes)
    {
        std::string path = JoinPath(folder, moduleName, suffix);
        // The first file that opens decides, even if it lacks the symbol. The second open inside
        // Object_LibraryGetProcAddress is answered from the cache.
        if (!path.empty() && YNSModuleOpen(path.c_str()))
            return Object_LibraryGetProcAddress(path.c_str(), symbol);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Factory registry
// ---------------------------------------------------------------------------------------------

int Object_Register(const char*, const char*, const char*)
{
    return 0;
}

int Object_Register(const char* groupPath, const char* name, const char* description,
                    YObjectCreatorFnc creator, int multiplicity, const char* iconName, const HdlYObject& icon)
{
    FileEntry(groupPath, name, description, creator, multiplicity, iconName, icon);
    return 0;
}

int Object_Register(const char* groupPath, const char* name, const char* description,
                    const char* creatorGroupPath, const char* creatorName, const char* iconName,
                    const HdlYObject& icon)
{
    // Borrows the creator of an entry filed earlier, taking the first alternative of that name.
    // The pointer is copied now, so later changes to that entry have no effect here. If the entry
    // is not found, this one is still filed with a null creator, and Object_Create returns null
    // for it.
    YObjectCreatorFnc creator = nullptr;
    if (GroupRecord* group = FindGroup(creatorGroupPath))
        if (auto* entry =
                reinterpret_cast<YObjectFactoryEntry*>(creatorName ? group->entries.Get(creatorName) : 0))
            creator = entry->creator;
    FileEntry(groupPath, name, description, creator, 0, iconName, icon);
    return 0;
}

int Object_Unregister(const char* groupPath, const char* name, int alternative)
{
    // Returns 1 for an unknown group or an alternative that does not exist, but 0 for a name the
    // group does not hold.
    GroupRecord* group = FindGroup(groupPath);
    if (!group) return 1;
    int index = -1;
    auto* first = reinterpret_cast<YObjectFactoryEntry*>(name ? group->entries.Get(name, &index) : 0);
    if (!first) return 0;
    if (!first->next)
    {
        if (alternative != 0) return 1;
        group->entries.RemoveFromIndex(index);
        delete first;
        // A group that loses its last entry goes as well. Groups made only as parents stay, since
        // they had no entry to lose.
        if (group->entries.GetCount() == 0)
        {
            int groupIndex = -1;
            gGroups->Get(groupPath, &groupIndex);
            gGroups->RemoveFromIndex(groupIndex);
            delete group;
        }
        return 0;
    }
    if (alternative == 0)
    {
        // The next entry takes over the head's place in the set, so the name keeps its index while
        // each later alternative moves down by one.
        group->entries[index] = reinterpret_cast<uintptr_t>(first->next);
        delete first;
        return 0;
    }
    if (alternative < 0) return 1;
    YObjectFactoryEntry* before = first;
    // Stops at the entry in front of the wanted one: for alternative 2 it steps once, to
    // alternative 1, and the victim is the one after it. If the chain is too short, the walk ends
    // at its last entry and the victim is null.
    for (int i = 1; i < alternative && before->next; i++)
        before = before->next;
    YObjectFactoryEntry* victim = before->next;
    if (!victim) return 1;
    before->next = victim->next;
    delete victim;
    return 0;
}

int Object_UnregisterAll()
{
    UnregisterAllNonManagedPersistentClasses();
    if (gGroups)
    {
        // The set holds only integers, so the records are deleted before it. Entry pointers handed
        // out by Object_FindEntry dangle after this; a later registration starts a new set.
        for (int i = 0; i < gGroups->GetCount(); i++)
            DestroyGroup(GroupAt(i));
        delete gGroups;
        gGroups = nullptr;
    }
    return 0;
}

int Object_GetGroupIndex(const char* groupPath)
{
    int index = -1;
    if (!gGroups || !groupPath || gGroups->Get(groupPath, &index) == 0) return -1;
    return index;
}

int Object_GetEntryIndex(int groupIndex, const char* name)
{
    GroupRecord* group = GroupAt(groupIndex);
    int index = -1;
    if (!group || !name || group->entries.Get(name, &index) == 0) return -1;
    return index;
}

const char* Object_GetGroupName(int groupIndex)
{
    GroupRecord* group = GroupAt(groupIndex);
    return group ? group->name.ToChars() : nullptr;
}

int Object_GetEntryCount(int groupIndex)
{
    GroupRecord* group = GroupAt(groupIndex);
    return group ? group->entries.GetCount() : 0;
}

YObjectFactoryEntry* Object_FindEntry(int groupIndex, int entryIndex, int alternative)
{
    GroupRecord* group = GroupAt(groupIndex);
    // The other lookups by index rely on these checks for their null or zero results. An
    // alternative past the end of the chain also gives null, as the walk below runs off it.
    if (!group || entryIndex < 0 || entryIndex >= group->entries.GetCount() || alternative < 0)
        return nullptr;
    auto* entry = reinterpret_cast<YObjectFactoryEntry*>(group->entries.GetFromIndex(entryIndex));
    for (int i = 0; i < alternative && entry; i++)
        entry = entry->next;
    return entry;
}

const char* Object_GetEntryName(int groupIndex, int entryIndex)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, 0);
    return entry ? entry->name.ToChars() : nullptr;
}

const char* Object_GetEntryDescription(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->description.ToChars() : nullptr;
}

const char* Object_GetEntryDLLName(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->moduleName.ToChars() : nullptr;
}

const char* Object_GetIconName(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->iconName.ToChars() : nullptr;
}

YObjectCreatorFnc Object_GetEntryCreatorFunction(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->creator : nullptr;
}

int Object_GetMultiplicity(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->multiplicity : 0;
}

HdlYObject Object_GetIcon(int groupIndex, int entryIndex, int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    return entry ? entry->icon : HdlNull;
}

IYObject* Object_Create(const char* groupPath, const char* name, IYObject* owner, const char* objectName,
                        void* data, int alternative)
{
    int groupIndex = Object_GetGroupIndex(groupPath);
    // An unknown group stops here, so that -1 is not used as an index into the group set.
    int entryIndex = groupIndex < 0 ? -1 : Object_GetEntryIndex(groupIndex, name);
    if (entryIndex < 0) return nullptr;
    return Object_Create(groupIndex, entryIndex, owner, objectName, data, alternative);
}

IYObject* Object_Create(int groupIndex, int entryIndex, IYObject* owner, const char* objectName, void* data,
                        int alternative)
{
    YObjectFactoryEntry* entry = Object_FindEntry(groupIndex, entryIndex, alternative);
    if (!entry || !entry->creator) return nullptr;
    // The entry is written to after the creator returns, so a creator must not unregister the
    // entry it was called through.
    IYObject* object = entry->creator(owner, objectName, data);
    entry->lastObject = object;
    auto* asObject = static_cast<YObject*>(IQUERYFNC(object, IID_YObject, 0));
    // The handle reads null once the object is destroyed, which the raw pointer in lastObject does
    // not. An object that does not answer for IID_YObject leaves the null handle here.
    entry->instance = asObject ? HdlYObject(asObject) : HdlNull;
    return object;
}

// ---------------------------------------------------------------------------------------------
// Persistent classes
// ---------------------------------------------------------------------------------------------

int RegisterNonManagedPersistentClass(int classId)
{
    if (!gPersistentIds) gPersistentIds = new YSet(20);
    // The id is both key and value. Going through uint32_t keeps a negative id from being
    // sign-extended to 64 bits: -1 is stored as 4294967295, and GetNthNonManagedPersistentClass
    // turns it back into -1.
    return gPersistentIds->Add(uintptr_t(uint32_t(classId)), uintptr_t(uint32_t(classId)));
}

int RegisterNonManagedPersistentClass(const char* className)
{
    // The name is only queued, so it can be registered before its class exists. The return value 0
    // means queued, not that the class was found.
    if (!className) return 1;
    if (!gPendingNames) gPendingNames = new std::vector<std::string>;
    gPendingNames->emplace_back(className);
    return 0;
}

bool IsNonManagedPersistentClass(int classId)
{
    ResolvePendingNames();
    return gPersistentIds && gPersistentIds->Get(uintptr_t(uint32_t(classId))) != 0;
}

int GetNumNonManagedPersistentClasses()
{
    ResolvePendingNames();
    return gPersistentIds ? gPersistentIds->GetCount() : 0;
}

int GetNthNonManagedPersistentClass(int n)
{
    uintptr_t key = 0;
    // Queued names are not resolved here, so a loop over the ids has to call
    // GetNumNonManagedPersistentClasses first.
    if (!gPersistentIds || gPersistentIds->GetFromIndex(n, &key) == 0) return 0;
    return int(uint32_t(key));
}

int UnregisterAllNonManagedPersistentClasses()
{
    delete gPersistentIds;
    gPersistentIds = nullptr;
    // Names still waiting are dropped without being looked up.
    delete gPendingNames;
    gPendingNames = nullptr;
    return 0;
}

} // namespace ryxsdk_600
