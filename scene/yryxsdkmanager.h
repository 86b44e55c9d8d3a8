// YRyxSdkManager: the factory and owner of the SDK's objects. Each kind is made by a create
// operation through a virtual allocator (a derived manager may make its own subclass), listed, and
// given back through a destroy operation; whatever is left is freed by Clear and the destructor.
// Managers also keep the process-wide SDK use count that starts and stops the foundation library.
//
// Adding a kind: a list member (YRyxSdkObjectList), a virtual allocator, the create operation
// (name through PrefixName where the kind has a prefix), a virtual destroy operation, and a line in
// Clear at the kind's place in the freeing order (scenes, node attributes, nodes, links, materials,
// shapes, textures, videos, poses, user properties, generic nodes, thumbnails, scene informations,
// deformers, geometry converters, image converters, exporters, importers).
#pragma once

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "scene/yryxsdkobjectlist.h"

namespace ryxsdk_600
{

class YProperty;
class YRyxUserProperty;

class YRyxSdkManager
{
public:
    // The manager's error ids.
    enum EError
    {
        eObjectNotFound = 0,
    };

    // A new manager on the heap; the caller deletes it.
    static YRyxSdkManager* CreateYRyxSdkManager();

    // The first manager alive starts the foundation library (unless the library's own hold keeps
    // it started).
    YRyxSdkManager();
    YRyxSdkManager(const YRyxSdkManager&) = delete;
    YRyxSdkManager& operator=(const YRyxSdkManager&) = delete;

    // --- virtual operations, in slot order ---
    // Clear, then the last user of the SDK stops the foundation library.
    virtual ~YRyxSdkManager();

    // Allocators: a new object of the kind, or null.
    // Null when the name or the label is null; a null type name makes an "Unidentified" one.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                       const char* label);
    // Null for a null property.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(YProperty* property);

    // Destroy operations: false and error 0 "Object not found" for an object not listed here
    // (already destroyed, made elsewhere, or null).
    virtual bool DestroyYRyxUserProperty(YRyxUserProperty* property);

    // Lookups. The first user property of exactly that name; null, with the error left alone, when
    // none has it.
    virtual YRyxUserProperty* FindYRyxUserProperty(const char* name);

    // Frees every object the manager holds, kind by kind in the freeing order.
    virtual void Clear();

    // --- create operations: null, with nothing recorded, when the allocator gives null ---
    // The name is kept as given (user properties carry no prefix).
    YRyxUserProperty* CreateYRyxUserProperty(const char* name, const char* typeName, const char* label);
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

    // The name without anything up to and including its first "::" ("Name" when nothing is left),
    // with the prefix in front when it is neither null nor empty.
    static YString PrefixName(const char* prefix, const char* name);

    // The process-wide SDK use count: one per live manager, plus the library's own hold.
    static int GetSdkUseCount();
    // The library's own hold on the SDK, taken when the library is loaded and given back when it
    // is unloaded: it starts the foundation library and keeps it started between managers. The
    // host plug-in's load and unload hooks call these.
    static void LibraryLoadInit();
    static void LibraryUnloadTerminate();

private:
    YRyxSdkObjectList<YRyxUserProperty> m_userProperties;
    YError m_error;
};

} // namespace ryxsdk_600
