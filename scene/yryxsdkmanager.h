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
//
// Kinds found by name also keep a YRyxSdkNameIndex beside their list, kept in step with renames,
// so that finding or destroying many objects one by one stays near-linear; every answer is the
// one a walk of the list from the front would give.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "objectmodel/yslabpool.h"
#include "scene/yryxsdknameindex.h"
#include "scene/yryxsdkobjectlist.h"

namespace ryxsdk_600
{

class YProperty;
class YRyxBindPoseIndex;
class YRenamingStrategy;
class YRyxObject;
class YRyxCamera;
class YRyxCameraSwitcher;
class YRyxDeformer;
class YRyxLayerContainer;
class YRyxLight;
class YRyxExporter;
class YRyxLink;
class YRyxGenericNode;
class YRyxGeometryConverter;
class YRyxImageConverter;
class YRyxImporter;
class YRyxMarker;
class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxNodeAttribute;
class YRyxNull;
class YRyxNurb;
class YRyxOpticalReference;
class YRyxPatch;
class YRyxScene;
class YRyxSceneInfo;
class YRyxPose;
class YRyxShape;
class YRyxSkeleton;
class YRyxTakeNodeContainer;
class YRyxTexture;
class YRyxThumbnail;
class YRyxUserProperty;
class YRyxVideo;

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
    // Clear, then the renaming strategies are deleted, then the last user of the SDK stops the
    // foundation library.
    virtual ~YRyxSdkManager();

    // Allocators: a new object of the kind, or null.
    // The name is used as given (the create operation prefixed it).
    virtual YRyxNode* AllocateYRyxNode(const char* name);
    virtual YRyxMarker* AllocateYRyxMarker();
    virtual YRyxNull* AllocateYRyxNull();
    virtual YRyxSkeleton* AllocateYRyxSkeleton();
    virtual YRyxOpticalReference* AllocateYRyxOpticalReference();
    virtual YRyxCamera* AllocateYRyxCamera();
    virtual YRyxLight* AllocateYRyxLight();
    virtual YRyxMesh* AllocateYRyxMesh();
    virtual YRyxNurb* AllocateYRyxNurb();
    virtual YRyxPatch* AllocateYRyxPatch();
    virtual YRyxShape* AllocateYRyxShape();
    virtual YRyxLink* AllocateYRyxLink();
    virtual YRyxMaterial* AllocateYRyxMaterial(const char* name);
    virtual YRyxTexture* AllocateYRyxTexture(const char* name);
    virtual YRyxVideo* AllocateYRyxVideo(const char* name);
    // Null when the name or the type name is null.
    virtual YRyxDeformer* AllocateYRyxDeformer(const char* name, const char* typeName);
    // A bind pose when the flag is set, else a rest pose.
    virtual YRyxPose* AllocateYRyxPose(const char* name, bool bindPose);
    // Null when the name or the label is null; a null type name makes an "Unidentified" one.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                       const char* label);
    // Null for a null property.
    virtual YRyxUserProperty* AllocateYRyxUserProperty(YProperty* property);
    // Null for a null name.
    virtual YRyxGenericNode* AllocateYRyxGenericNode(const char* name);
    virtual YRyxScene* AllocateYRyxScene();
    virtual YRyxThumbnail* AllocateYRyxThumbnail();
    virtual YRyxSceneInfo* AllocateYRyxSceneInfo();
    virtual YRyxGeometryConverter* AllocateYRyxGeometryConverter();
    virtual YRyxImageConverter* AllocateYRyxImageConverter();
    // Through the constructors the I/O library registers (at its first CreateYRyxExporter or
    // CreateYRyxImporter); null while none is registered.
    virtual YRyxExporter* AllocateYRyxExporter();
    virtual YRyxImporter* AllocateYRyxImporter();

    // Destroy operations: false and error 0 "Object not found" for an object not listed here
    // (already destroyed, made elsewhere, or null).
    // With the recursive flag the children (as they stand when the node's turn comes) go first,
    // each with its subtree, then the node's attribute; a child or attribute not listed here is
    // left alone and makes the answer false. The node itself goes in any case. The walk keeps its
    // own stack, so a hierarchy of any depth can go.
    virtual bool DestroyYRyxNode(YRyxNode* node, bool recursive);
    // An attribute still attached leaves its node without attribute.
    virtual bool DestroyYRyxNodeAttribute(YRyxNodeAttribute* attribute);
    // Every object of this manager that lists the property lets it go first (RemoveProperty).
    virtual bool DestroyYRyxUserProperty(YRyxUserProperty* property);
    virtual bool DestroyYRyxShape(YRyxShape* shape);
    virtual bool DestroyYRyxLink(YRyxLink* link);
    virtual bool DestroyYRyxMaterial(YRyxMaterial* material);
    virtual bool DestroyYRyxTexture(YRyxTexture* texture);
    virtual bool DestroyYRyxVideo(YRyxVideo* video);
    virtual bool DestroyYRyxDeformer(YRyxDeformer* deformer);
    virtual bool DestroyYRyxPose(YRyxPose* pose);
    // A generic node still in a registry leaves it.
    virtual bool DestroyYRyxGenericNode(YRyxGenericNode* genericNode);
    // The scene's destructor gives back its camera switcher and scene information here. With the
    // recursive flag the root node (fetched first) then goes with its subtree, and the answer is
    // that destruction's; without it the root and its hierarchy stay listed here.
    virtual bool DestroyYRyxScene(YRyxScene* scene, bool recursive);
    // The manager's scene information and its scenes' take information showing it are left without.
    virtual bool DestroyYRyxThumbnail(YRyxThumbnail* thumbnail);
    // Every scene of this manager that holds the information is left without.
    virtual bool DestroyYRyxSceneInfo(YRyxSceneInfo* sceneInfo);

    // Lookups. The object whose full name is the name given its kind's prefix, with that many
    // objects of the same full name before it in the list (0 the first); null and error 0 when
    // there is none.
    virtual YRyxNode* FindYRyxNode(const char* name, int index);
    virtual YRyxMaterial* FindYRyxMaterial(const char* name, int index);
    virtual YRyxTexture* FindYRyxTexture(const char* name, int index);
    virtual YRyxVideo* FindYRyxVideo(const char* name, int index);
    // The first whose full name is exactly the name given; null and error 0 when none is.
    virtual YRyxPose* FindYRyxPose(const char* name);
    virtual YRyxGenericNode* FindYRyxGenericNode(const char* name);
    // The first user property of exactly that name; null, with the error left alone, when none
    // has it.
    virtual YRyxUserProperty* FindYRyxUserProperty(const char* name);

    // Frees every object the manager holds, kind by kind in the freeing order: each object leaves
    // its list before it is freed, so what its destruction calls back into meets consistent
    // lists; an attribute is detached from its node first. Then the renaming strategies that are
    // set forget the names they have seen.
    virtual void Clear();

    // --- create operations: null, with nothing recorded, when the allocator gives null ---
    // Named with the "Model::" prefix. Nodes, materials, textures and videos then have their name
    // handed to the kind's renaming strategy, when one is set, before they are listed.
    YRyxNode* CreateYRyxNode(const char* name);
    // Unattached, unnamed node attributes.
    YRyxMarker* CreateYRyxMarker();
    YRyxNull* CreateYRyxNull();
    YRyxSkeleton* CreateYRyxSkeleton();
    YRyxOpticalReference* CreateYRyxOpticalReference();
    YRyxCamera* CreateYRyxCamera();
    YRyxLight* CreateYRyxLight();
    // Constructed here directly, without an allocator.
    YRyxCameraSwitcher* CreateYRyxCameraSwitcher();
    YRyxMesh* CreateYRyxMesh();
    YRyxNurb* CreateYRyxNurb();
    YRyxPatch* CreateYRyxPatch();
    // A blend-shape target for a geometry's AddShape; the geometry destroys it through here.
    // Constructed here directly, without the allocator.
    YRyxShape* CreateYRyxShape();
    // A link in its reset state for a geometry's AddLink; the geometry destroys it through here.
    YRyxLink* CreateYRyxLink();
    // Named with the "Material::", "Texture::" and "Video::" prefixes.
    YRyxMaterial* CreateYRyxMaterial(const char* name);
    YRyxTexture* CreateYRyxTexture(const char* name);
    YRyxVideo* CreateYRyxVideo(const char* name);
    // A cluster for the type name "Cluster" (any letter case), named "SubDeformer::"; otherwise a
    // skin, named "Deformer::". A null name or type name reaches the allocator as null.
    YRyxDeformer* CreateYRyxDeformer(const char* name, const char* typeName);
    // Named with the "Pose::" prefix.
    YRyxPose* CreateYRyxPose(const char* name, bool bindPose);
    // The name is kept as given (user properties carry no prefix).
    YRyxUserProperty* CreateYRyxUserProperty(const char* name, const char* typeName, const char* label);
    // Inline: every node made asks it for each of its some fifty built-in properties.
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property)
    {
        return Listed(m_userProperties, AllocateYRyxUserProperty(property), DisposeUnlisted);
    }
    // The name is kept as given (generic nodes carry no prefix).
    YRyxGenericNode* CreateYRyxGenericNode(const char* name);
    YRyxScene* CreateYRyxScene();
    YRyxThumbnail* CreateYRyxThumbnail();
    YRyxSceneInfo* CreateYRyxSceneInfo();
    // A converter working through this manager.
    YRyxGeometryConverter* CreateYRyxGeometryConverter();
    // False and error 0 for one not listed here.
    bool DestroyYRyxGeometryConverter(YRyxGeometryConverter* converter);
    // An empty converter registry; the host registers its functions with it.
    YRyxImageConverter* CreateYRyxImageConverter();
    // False and error 0 for one not listed here.
    bool DestroyYRyxImageConverter(YRyxImageConverter* converter);
    // Defined by the I/O library, to which the importer and the exporter belong (io/yryxio.cpp): a
    // program that calls them links it, and the call registers how they are made and deleted.
    YRyxExporter* CreateYRyxExporter();
    YRyxImporter* CreateYRyxImporter();
    // False and error 0 for one not listed here.
    bool DestroyYRyxExporter(YRyxExporter* exporter);
    bool DestroyYRyxImporter(YRyxImporter* importer);

    // The importer and exporter live in the I/O library above this one, which registers how to
    // make and delete them before it makes the first.
    struct IOConstructors
    {
        YRyxExporter* (*newExporter)(YRyxSdkManager& manager) = nullptr;
        void (*deleteExporter)(YRyxExporter* exporter) = nullptr;
        YRyxImporter* (*newImporter)(YRyxSdkManager& manager) = nullptr;
        void (*deleteImporter)(YRyxImporter* importer) = nullptr;
    };
    static void SetIOConstructors(const IOConstructors& constructors);

    // Every node made here and not destroyed, in creation order; null outside 0 .. count - 1.
    int GetYRyxNodeCount() const { return m_nodes.GetCount(); }
    YRyxNode* GetYRyxNode(int index) { return m_nodes.Get(index); }
    // The same for materials, textures, videos, poses and links.
    int GetYRyxMaterialCount() const { return m_materials.GetCount(); }
    YRyxMaterial* GetYRyxMaterial(int index) { return m_materials.Get(index); }
    int GetYRyxTextureCount() const { return m_textures.GetCount(); }
    YRyxTexture* GetYRyxTexture(int index) { return m_textures.Get(index); }
    int GetYRyxVideoCount() const { return m_videos.GetCount(); }
    YRyxVideo* GetYRyxVideo(int index) { return m_videos.Get(index); }
    // The image converters in creation order, which the scene readers and writers try in turn.
    int GetYRyxImageConverterCount() const { return m_imageConverters.GetCount(); }
    YRyxImageConverter* GetYRyxImageConverter(int index) { return m_imageConverters.Get(index); }
    // The scenes in creation order, which pose lookups search; null outside 0 .. count - 1.
    int GetYRyxSceneCount() const { return m_scenes.GetCount(); }
    YRyxScene* GetYRyxScene(int index) { return m_scenes.Get(index); }
    int GetYRyxPoseCount() const { return m_poses.GetCount(); }
    YRyxPose* GetYRyxPose(int index) { return m_poses.Get(index); }
    // The first entries of the bind poses that this manager's scenes list, kept by the scenes and
    // poses themselves; what a bind pose's new entry is checked against.
    YRyxBindPoseIndex& GetBindPoseIndex() { return *m_bindPoseIndex; }
    int GetYRyxLinkCount() const { return m_links.GetCount(); }
    YRyxLink* GetYRyxLink(int index) { return m_links.Get(index); }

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
    // load-time hold in the manager's own unit calls these.
    static void LibraryLoadInit();
    static void LibraryUnloadTerminate();

protected:
    // Renaming strategies for new nodes, materials, textures and videos; null after construction.
    // A derived manager installs them here. The manager deletes those still set when it is
    // destroyed; one that a derived manager installs for a while, it deletes and resets itself.
    YRenamingStrategy* m_nodeRenamingStrategy = nullptr;
    YRenamingStrategy* m_materialRenamingStrategy = nullptr;
    YRenamingStrategy* m_textureRenamingStrategy = nullptr;
    YRenamingStrategy* m_videoRenamingStrategy = nullptr;

private:
    // Keeps the name indexes in step with an object's new name (the objects' name hook).
    static void ObjectRenamed(YRyxObject& object);
    // Notes the object as listing the user property, or forgets it for null (the objects'
    // listed-aside hook).
    static void PropertyListedAside(YRyxObject& object, YRyxUserProperty* property);
    // Takes the user property off every list of this manager's objects that holds it.
    void DetachUserProperty(YRyxUserProperty& property);
    // The named kind's object with that full name and that many of the same name before it; null
    // and error 0 when there is none.
    template <class T> T* FindNamed(YRyxSdkNameIndex& names, const char* fullName, int index);
    // Hands a new object's name to the strategy, when set, then lists and files it.
    template <class T>
    T* ListedNamed(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names, YRenamingStrategy* strategy,
                   T* object);
    template <class T> bool Unlist(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names, T* object);
    template <class T> bool DestroyContainer(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names, T* object);
    // Detaches an attribute from its node, if any, and destroys it; the caller has unlisted it.
    static void DetachAndDestroy(YRyxNodeAttribute* attribute);
    // Called by a listed attribute that goes by its own Destroy.
    void ForgetNodeAttribute(YRyxNodeAttribute* attribute);
    friend class YRyxNodeAttribute;

    // The node's attribute, if any, through DestroyYRyxNodeAttribute, then the node; false when
    // the attribute was not listed.
    bool DestroyNodeAndAttribute(YRyxNode* node);
    // Takes the object out of the list; false and error 0 when it is not listed.
    template <class T> bool Unlist(YRyxSdkObjectList<T>& list, T* object);
    // Lists the object; one the list cannot take is disposed of and the failure thrown on (as one a
    // failed operator new never made).
    template <class T, class Dispose> T* Listed(YRyxSdkObjectList<T>& list, T* object, Dispose dispose)
    {
        if (!object) return nullptr;
        try
        {
            list.Add(object);
        }
        catch (...)
        {
            dispose(object);
            throw;
        }
        return object;
    }
    template <class T> T* ListedAttribute(T* attribute);
    // A user property the list could not take: made just now, held by nothing.
    static void DisposeUnlisted(YRyxUserProperty* property);
    // Takes an animatable object out of its list and destroys it (Destruct, then Destroy).
    template <class T> bool DestroyContainer(YRyxSdkObjectList<T>& list, T* object);

    YRyxSdkObjectList<YRyxScene> m_scenes;
    YRyxSdkObjectList<YRyxNodeAttribute> m_nodeAttributes;
    YRyxSdkObjectList<YRyxNode> m_nodes;
    YRyxSdkObjectList<YRyxLink> m_links;
    YRyxSdkObjectList<YRyxMaterial> m_materials;
    YRyxSdkObjectList<YRyxShape> m_shapes;
    YRyxSdkObjectList<YRyxTexture> m_textures;
    YRyxSdkObjectList<YRyxVideo> m_videos;
    YRyxSdkObjectList<YRyxUserProperty> m_userProperties;
    YRyxSdkObjectList<YRyxDeformer> m_deformers;
    YRyxSdkObjectList<YRyxGenericNode> m_genericNodes;
    YRyxSdkObjectList<YRyxThumbnail> m_thumbnails;
    YRyxSdkObjectList<YRyxSceneInfo> m_sceneInfos;
    YRyxSdkObjectList<YRyxGeometryConverter> m_geometryConverters;
    YRyxSdkObjectList<YRyxImageConverter> m_imageConverters;
    YRyxSdkObjectList<YRyxExporter> m_exporters;
    YRyxSdkObjectList<YRyxImporter> m_importers;
    YRyxSdkObjectList<YRyxPose> m_poses;
    std::unique_ptr<YRyxBindPoseIndex> m_bindPoseIndex;
    YRyxSdkNameIndex m_nodeNames;
    YRyxSdkNameIndex m_materialNames;
    YRyxSdkNameIndex m_textureNames;
    YRyxSdkNameIndex m_videoNames;
    YRyxSdkNameIndex m_poseNames;
    YRyxSdkNameIndex m_genericNodeNames;
    YError m_error;
    // The objects listing a user property that their handler does not tie to them (unbound, or
    // bound through another object), by property and by object: a few at most.
    std::unordered_map<const YRyxUserProperty*, std::vector<YRyxObject*>> m_listersAside;
    std::unordered_map<const YRyxObject*, std::vector<const YRyxUserProperty*>> m_listedAside;
    // The live layer containers it made, each knowing its place here: a destroyed material or
    // texture is taken out of them all. Per manager, so that managers on other threads never meet.
    std::vector<YRyxLayerContainer*> m_layerContainers;
    friend class YRyxLayerContainer;
    // The room of the user properties made by the allocators here (every node publishes its
    // properties as user properties: tens of them per node). Declared last, so it goes after
    // Clear; one still held then keeps its slab until it goes.
    YSlabPool m_userPropertyPool;
};

} // namespace ryxsdk_600
