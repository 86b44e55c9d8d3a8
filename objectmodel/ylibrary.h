// Run-time extension services: module loading through the dynamic loader (cached by path), the
// class-factory registry (creators filed under slash-separated group paths) and the set of
// non-managed persistent classes.
//
// This unit sits in the object model, not the foundation library: factory entries hold object
// handles, Object_Create asks new objects for the YObject interface, and persistent classes are
// resolved through the class registry, all of which live here.
//
// Modules: a module file's name ends in ".dylib", the suffix the module folders have always used,
// or in ".so", the platform's own. A module is loaded only from a folder named in its path, after
// links are resolved, that is owned by the user and not writable by group or others, and only when
// the file itself is a regular file not writable by group or others. Symbol names are looked up as
// given (no "_" prefix on this platform).
#pragma once

#include <cstdint>

#include "objectmodel/yevent.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

class IError;

// Module loading. Module handles are the dynamic loader's.
void* YNSModuleOpen(const char* path);
// Unloads the module cached for the path; always 1.
int YNSModuleClose(const char* path);
void* YNSGetProc(void* module, const char* name);

// A module's optional entry "LIBRARY_INIT": called with the caller's error interface.
using YLibraryInitFnc = int (*)(IError* error);

// The result of "LIBRARY_INIT", 1 without one, 0 (not initialised) when the module cannot be loaded.
int Object_LibraryInit(const char* path, IError* error);
// 0 when the module is (or was already) loaded, 1 when it cannot be.
int Object_LibraryLoad(const char* path);
void* Object_LibraryGetProcAddress(const char* path, const char* symbol);
// Unloads the module; 0.
int Object_LibraryFree(const char* path);
// Initialises every module of the folder; false when the folder cannot be opened or no module
// answered 1.
bool Object_LibrariesInit(const char* folder, IError* error);
// The name of the folder's n-th module file (from 0, in the platform's listing order), in a
// process-wide buffer that the next call overwrites; null when there are fewer.
const char* Object_LibraryGet(const char* folder, int n, IError* error);
// A symbol of the folder's module: the module name as given when it carries a module suffix, else
// with ".dylib" added (then ".so" when that cannot be loaded).
void* Object_LibraryGetProc(const char* folder, const char* moduleName, const char* symbol);

// The class-factory registry.
using YObjectCreatorFnc = IYObject* (*)(IYObject* owner, const char* objectName, void* data);

struct YObjectFactoryEntry
{
    YString name;
    YString description;
    YString moduleName;
    YString iconName;
    HdlYObject icon;
    HdlYObject instance;  // the object Object_Create made last, when it is a YObject
    IYObject* lastObject; // that object, whatever it is
    int multiplicity;
    YObjectCreatorFnc creator;
    YObjectFactoryEntry* next; // the next alternative of the same group and name
};

// Does nothing; 0.
int Object_Register(const char* groupPath, const char* name, const char* description);
// Files a new entry (an alternative when the name is taken); 0.
int Object_Register(const char* groupPath, const char* name, const char* description,
                    YObjectCreatorFnc creator, int multiplicity, const char* iconName,
                    const HdlYObject& icon);
// Files an entry with the creator of the first alternative of another entry (null when that is
// not registered) and multiplicity 0; 0.
int Object_Register(const char* groupPath, const char* name, const char* description,
                    const char* creatorGroupPath, const char* creatorName, const char* iconName,
                    const HdlYObject& icon);
// Removes alternative n of the name: 0 when removed or the name is not registered in the group, 1
// when the group is not registered or there is no alternative n.
int Object_Unregister(const char* groupPath, const char* name, int alternative);
// Clears the persistent classes and the whole registry; 0.
int Object_UnregisterAll();

// Indices are positions in sorted order; -1, 0 and null for whatever is not registered.
int Object_GetGroupIndex(const char* groupPath);
int Object_GetEntryIndex(int groupIndex, const char* name);
const char* Object_GetGroupName(int groupIndex);
int Object_GetEntryCount(int groupIndex);
YObjectFactoryEntry* Object_FindEntry(int groupIndex, int entryIndex, int alternative);
const char* Object_GetEntryName(int groupIndex, int entryIndex);
const char* Object_GetEntryDescription(int groupIndex, int entryIndex, int alternative);
const char* Object_GetEntryDLLName(int groupIndex, int entryIndex, int alternative);
const char* Object_GetIconName(int groupIndex, int entryIndex, int alternative);
YObjectCreatorFnc Object_GetEntryCreatorFunction(int groupIndex, int entryIndex, int alternative);
int Object_GetMultiplicity(int groupIndex, int entryIndex, int alternative);
HdlYObject Object_GetIcon(int groupIndex, int entryIndex, int alternative);

// Calls the entry's creator and remembers what it made; null when nothing is registered there.
IYObject* Object_Create(const char* groupPath, const char* name, IYObject* owner, const char* objectName,
                        void* data, int alternative);
IYObject* Object_Create(int groupIndex, int entryIndex, IYObject* owner, const char* objectName, void* data,
                        int alternative);

// Non-managed persistent classes. A class named before its class is registered is resolved to
// its id by the next query that resolves names.
int RegisterNonManagedPersistentClass(int classId);
int RegisterNonManagedPersistentClass(const char* className);
bool IsNonManagedPersistentClass(int classId);
int GetNumNonManagedPersistentClasses();
// The n-th id in sorted order (names still pending are not resolved first); 0 when there is none.
int GetNthNonManagedPersistentClass(int n);
int UnregisterAllNonManagedPersistentClasses();

} // namespace ryxsdk_600
