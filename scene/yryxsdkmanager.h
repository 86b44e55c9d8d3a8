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
class YRyxGenericNode;
class YRyxMarker;
class YRyxNode;
class YRyxNodeAttribute;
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
    // The name is used as given (the create operation prefixed it).
    virtual YRyxNode* AllocateYRyxNode(const char* name);
    virtual YRyxMarker* AllocateYRyxMarker();
    // Null when the name or the label is null; a null type name makes an "Unidentified" one.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                       const char* label);
    // Null for a null property.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(YProperty* property);
    // Null for a null name.
    virtual YRyxGenericNode* AllocateYRyxGenericNode(const char* name);

    // Destroy operations: false and error 0 "Object not found" for an object not listed here
    // (already destroyed, made elsewhere, or null).
    // With the recursive flag the children (as they stand when the node's turn comes) go first,
    // each with its subtree, then the node's attribute; a child or attribute not listed here is
    // left alone and makes the answer false. The node itself goes in any case. The walk keeps its
    // own stack, so a hierarchy of any depth can go.
    virtual bool DestroyYRyxNode(YRyxNode* node, bool recursive);
    // An attribute still attached leaves its node without attribute.
    virtual bool DestroyYRyxNodeAttribute(YRyxNodeAttribute* attribute);
    virtual bool DestroyYRyxUserProperty(YRyxUserProperty* property);
    // A generic node still in a registry leaves it.
    virtual bool DestroyYRyxGenericNode(YRyxGenericNode* genericNode);

    // Lookups. The first user property of exactly that name; null, with the error left alone, when
    // none has it.
    virtual YRyxUserProperty* FindYRyxUserProperty(const char* name);

    // Frees every object the manager holds, kind by kind in the freeing order.
    virtual void Clear();

    // --- create operations: null, with nothing recorded, when the allocator gives null ---
    // Named with the "Model::" prefix.
    YRyxNode* CreateYRyxNode(const char* name);
    // Unattached.
    YRyxMarker* CreateYRyxMarker();
    // The name is kept as given (user properties carry no prefix).
    YRyxUserProperty* CreateYRyxUserProperty(const char* name, const char* typeName, const char* label);
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property);
    // The name is kept as given (generic nodes carry no prefix).
    YRyxGenericNode* CreateYRyxGenericNode(const char* name);

    // Every node made here and not destroyed, in creation order; null outside 0 .. count - 1.
    int GetYRyxNodeCount() const { return m_nodes.GetCount(); }
    YRyxNode* GetYRyxNode(int index) { return m_nodes.Get(index); }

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
    // The node's attribute, if any, through DestroyYRyxNodeAttribute, then the node; false when
    // the attribute was not listed.
    bool DestroyNodeAndAttribute(YRyxNode* node);
    // Takes the object out of the list; false and error 0 when it is not listed.
    template <class T> bool Unlist(YRyxSdkObjectList<T>& list, T* object);

    YRyxSdkObjectList<YRyxNodeAttribute> m_nodeAttributes;
    YRyxSdkObjectList<YRyxNode> m_nodes;
    YRyxSdkObjectList<YRyxUserProperty> m_userProperties;
    YRyxSdkObjectList<YRyxGenericNode> m_genericNodes;
    YError m_error;
};

} // namespace ryxsdk_600
