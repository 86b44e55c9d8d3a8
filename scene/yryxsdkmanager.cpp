// The SDK manager: lists, allocators, create and destroy, lookups, and the SDK use count.
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "character/yryxbindposeindex.h"
#include "character/yryxpose.h"
#include "foundation/ybaselib.h"
#include "objectmodel/yfileobjectevents.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yryxuserproperty.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryximageconverter.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxthumbnail.h"
#include "scene/yrenamingstrategy.h"
#include "scene/yryxskeleton.h"

namespace ryxsdk_600
{

namespace
{
const char* const kManagerErrorTable[] = {"Object not found"};

// Managers and the library's hold, and managers alive without the library's hold: managers are
// made and destroyed on any thread, so both change under SdkCountLock, with the start and stop of
// the foundation library they lead to. Recursive: the clean-up event of the last manager calls out.
int gSdkUseCount = 0;
int gLiveManagers = 0;
std::recursive_mutex& SdkCountLock()
{
    // Never destroyed: a manager destroyed by a static destructor still finds it.
    static auto* const lock = new std::recursive_mutex;
    return *lock;
}
// The file-object event code that has the temporary-file manager clean up its records.
constexpr int kCleanTemporaryFilesEvent = 15;

// Filled by the I/O library when it first makes an importer or exporter; constant-initialised, so
// its order against static initialisers does not matter.
constinit YRyxSdkManager::IOConstructors gIOConstructors{};

// The library's hold on the SDK while it is loaded, in the manager's own unit so that every program
// that makes a manager has it, however it was linked. The foundation library takes its object layer
// at any point of start-up, so the order of static initialisers does not matter.
struct SdkLoadHold
{
    SdkLoadHold() { YRyxSdkManager::LibraryLoadInit(); }
    ~SdkLoadHold() { YRyxSdkManager::LibraryUnloadTerminate(); }
    SdkLoadHold(const SdkLoadHold&) = delete;
    SdkLoadHold& operator=(const SdkLoadHold&) = delete;
} gSdkLoadHold;

// Starts the foundation library with its object layer registered, so that the layer starts first
// even when no plug has been made yet.
void StartFoundation()
{
    YPlug_RegisterObjectLayer();
    YBaseLib_Init();
}
} // namespace

YRyxSdkManager* YRyxSdkManager::CreateYRyxSdkManager()
{
    return new YRyxSdkManager();
}

YRyxSdkManager::YRyxSdkManager()
    : m_bindPoseIndex(std::make_unique<YRyxBindPoseIndex>()),
      m_error(kManagerErrorTable, int(sizeof(kManagerErrorTable) / sizeof(kManagerErrorTable[0]))),
      m_userPropertyPool(sizeof(YRyxUserProperty), alignof(YRyxUserProperty))
{
    {
        const std::lock_guard<std::recursive_mutex> counting(SdkCountLock());
        if (gSdkUseCount == 0) StartFoundation();
        ++gSdkUseCount;
        ++gLiveManagers;
    }
    YRyxObject::SetNameChangedHook(&YRyxSdkManager::ObjectRenamed);
    YRyxObject::SetListedAsideHook(&YRyxSdkManager::PropertyListedAside);
}

YRyxSdkManager::~YRyxSdkManager()
{
    // The base's Clear: a derived manager's own state is already gone.
    YRyxSdkManager::Clear();
    for (YRenamingStrategy** strategy : {&m_nodeRenamingStrategy, &m_materialRenamingStrategy,
                                         &m_textureRenamingStrategy, &m_videoRenamingStrategy})
    {
        delete *strategy;
        *strategy = nullptr;
    }
    // With the last manager gone no SDK object refers to the media files extracted so far: their
    // records go (the files stay unless the keep-all override was cleared), so that a process
    // reading file after file does not keep one record per extracted file.
    const std::lock_guard<std::recursive_mutex> counting(SdkCountLock());
    if (--gLiveManagers == 0) YRyxObject_GenerateEvent(nullptr, kCleanTemporaryFilesEvent);
    if (gSdkUseCount > 0 && --gSdkUseCount == 0) YBaseLib_Terminate();
}

int YRyxSdkManager::GetSdkUseCount()
{
    const std::lock_guard<std::recursive_mutex> counting(SdkCountLock());
    return gSdkUseCount;
}

void YRyxSdkManager::LibraryLoadInit()
{
    const std::lock_guard<std::recursive_mutex> counting(SdkCountLock());
    StartFoundation();
    ++gSdkUseCount;
}

void YRyxSdkManager::LibraryUnloadTerminate()
{
    const std::lock_guard<std::recursive_mutex> counting(SdkCountLock());
    if (gSdkUseCount <= 0) return;
    --gSdkUseCount;
    YBaseLib_Terminate();
}

YString YRyxSdkManager::PrefixName(const char* prefix, const char* name)
{
    return YRyxPrefixName(prefix, name);
}

// ---------------------------------------------------------------------------------------------
// Listing, unlisting and finding

void YRyxSdkManager::ObjectRenamed(YRyxObject& object)
{
    // The scene registries listing a material, texture or clip look them up by name too.
    YRyxEntity::ObjectRenamed(object);
    YRyxSdkManager& manager = object.GetSdkManager();
    for (YRyxSdkNameIndex* names : {&manager.m_nodeNames, &manager.m_materialNames, &manager.m_textureNames,
                                    &manager.m_videoNames, &manager.m_poseNames, &manager.m_genericNodeNames})
        if (names->Renamed(&object)) return;
}

template <class T>
T* YRyxSdkManager::ListedNamed(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names,
                               YRenamingStrategy* strategy, T* object)
{
    if (!object) return nullptr;
    // Listed whole or not at all: an object made when the lists cannot take it goes again, as one
    // a failed operator new never made.
    try
    {
        if (strategy) strategy->Rename(object->m_name);
        list.Add(object);
    }
    catch (...)
    {
        object->Destruct();
        object->Destroy();
        throw;
    }
    try
    {
        names.Add(object);
    }
    catch (...)
    {
        list.Remove(object);
        object->Destruct();
        object->Destroy();
        throw;
    }
    return object;
}

template <class T> bool YRyxSdkManager::Unlist(YRyxSdkObjectList<T>& list, T* object)
{
    if (list.Remove(object)) return true;
    m_error.SetLastErrorID(eObjectNotFound);
    return false;
}

template <class T> bool YRyxSdkManager::Unlist(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names, T* object)
{
    if (!Unlist(list, object)) return false;
    names.Remove(object);
    return true;
}

template <class T> T* YRyxSdkManager::FindNamed(YRyxSdkNameIndex& names, const char* fullName, int index)
{
    if (YRyxObject* found = names.Find(fullName, index)) return static_cast<T*>(found);
    m_error.SetLastErrorID(eObjectNotFound);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Nodes and node attributes

YRyxNode* YRyxSdkManager::AllocateYRyxNode(const char* name)
{
    return new YRyxNode(*this, name);
}

YRyxMarker* YRyxSdkManager::AllocateYRyxMarker()
{
    return new YRyxMarker(*this);
}

YRyxNode* YRyxSdkManager::CreateYRyxNode(const char* name)
{
    return ListedNamed(m_nodes, m_nodeNames, m_nodeRenamingStrategy,
                       AllocateYRyxNode(PrefixName("Model::", name)));
}

YRyxNode* YRyxSdkManager::FindYRyxNode(const char* name, int index)
{
    return FindNamed<YRyxNode>(m_nodeNames, PrefixName("Model::", name), index);
}

template <class T> T* YRyxSdkManager::ListedAttribute(T* attribute)
{
    if (attribute)
    {
        try
        {
            m_nodeAttributes.Add(attribute);
        }
        catch (...)
        {
            attribute->Destroy();
            throw;
        }
        attribute->m_listed = true;
    }
    return attribute;
}

YRyxMarker* YRyxSdkManager::CreateYRyxMarker()
{
    return ListedAttribute(AllocateYRyxMarker());
}

YRyxNull* YRyxSdkManager::AllocateYRyxNull()
{
    return new YRyxNull(*this);
}

YRyxSkeleton* YRyxSdkManager::AllocateYRyxSkeleton()
{
    return new YRyxSkeleton(*this);
}

YRyxOpticalReference* YRyxSdkManager::AllocateYRyxOpticalReference()
{
    return new YRyxOpticalReference(*this);
}

YRyxCamera* YRyxSdkManager::AllocateYRyxCamera()
{
    return new YRyxCamera(*this);
}

YRyxLight* YRyxSdkManager::AllocateYRyxLight()
{
    return new YRyxLight(*this);
}

YRyxMesh* YRyxSdkManager::AllocateYRyxMesh()
{
    return new YRyxMesh(*this);
}

YRyxNurb* YRyxSdkManager::AllocateYRyxNurb()
{
    return new YRyxNurb(*this);
}

YRyxPatch* YRyxSdkManager::AllocateYRyxPatch()
{
    return new YRyxPatch(*this);
}

YRyxNull* YRyxSdkManager::CreateYRyxNull()
{
    return ListedAttribute(AllocateYRyxNull());
}

YRyxSkeleton* YRyxSdkManager::CreateYRyxSkeleton()
{
    return ListedAttribute(AllocateYRyxSkeleton());
}

YRyxOpticalReference* YRyxSdkManager::CreateYRyxOpticalReference()
{
    return ListedAttribute(AllocateYRyxOpticalReference());
}

YRyxCamera* YRyxSdkManager::CreateYRyxCamera()
{
    return ListedAttribute(AllocateYRyxCamera());
}

YRyxLight* YRyxSdkManager::CreateYRyxLight()
{
    return ListedAttribute(AllocateYRyxLight());
}

YRyxCameraSwitcher* YRyxSdkManager::CreateYRyxCameraSwitcher()
{
    return ListedAttribute(new YRyxCameraSwitcher(*this));
}

YRyxMesh* YRyxSdkManager::CreateYRyxMesh()
{
    return ListedAttribute(AllocateYRyxMesh());
}

YRyxNurb* YRyxSdkManager::CreateYRyxNurb()
{
    return ListedAttribute(AllocateYRyxNurb());
}

YRyxPatch* YRyxSdkManager::CreateYRyxPatch()
{
    return ListedAttribute(AllocateYRyxPatch());
}

bool YRyxSdkManager::DestroyYRyxNodeAttribute(YRyxNodeAttribute* attribute)
{
    if (!Unlist(m_nodeAttributes, attribute)) return false;
    attribute->m_listed = false;
    attribute->Destroy();
    return true;
}

void YRyxSdkManager::ForgetNodeAttribute(YRyxNodeAttribute* attribute)
{
    attribute->m_listed = false;
    m_nodeAttributes.Remove(attribute);
}

bool YRyxSdkManager::DestroyNodeAndAttribute(YRyxNode* node)
{
    bool result = true;
    if (YRyxNodeAttribute* attribute = node->GetNodeAttribute())
    {
        node->SetNodeAttribute(nullptr);
        result = DestroyYRyxNodeAttribute(attribute);
    }
    node->Destruct();
    node->Destroy();
    return result;
}

bool YRyxSdkManager::DestroyYRyxNode(YRyxNode* node, bool recursive)
{
    if (!recursive)
    {
        if (!Unlist(m_nodes, m_nodeNames, node)) return false;
        node->Destruct();
        node->Destroy();
        return true;
    }
    // Depth first, as a recursion would go: a node leaves the list when its turn comes, its
    // children (taken as they stand then) go one subtree after the other, then its attribute and
    // the node itself. The room for the walk is had before anything leaves: destroying runs when
    // memory has run out too, and a subtree half gone could not be destroyed again.
    struct Frame
    {
        YRyxNode* node;
        std::size_t first; // the node's children in the shared list: first to end
        std::size_t next;
        std::size_t end;
    };
    // A node that is not listed (destroyed already) is not read.
    if (!m_nodes.Contains(node))
    {
        m_error.SetLastErrorID(eObjectNotFound);
        return false;
    }
    // A leaf needs no walk: destroying one takes no memory (scenes destroy their nodes in destructors).
    if (node->GetChildCount(false) == 0)
        return Unlist(m_nodes, m_nodeNames, node) && DestroyNodeAndAttribute(node);
    std::vector<YRyxNode*> children;
    std::vector<Frame> stack;
    try
    {
        const std::size_t count = std::size_t(node->GetChildCount(true)) + 1;
        children.reserve(count);
        stack.reserve(count);
    }
    catch (const std::bad_alloc&)
    {
        // No room for the walk: the last leaf of the subtree goes, one after the other, until the
        // node is a leaf itself. A child count that cannot be had (it builds a filtered list) leaves
        // the rest of that subtree listed, unparented: the manager destroys it with the others.
        bool result = true;
        for (;;)
        {
            YRyxNode* leaf = node;
            try
            {
                while (leaf->GetChildCount(false) > 0)
                    leaf = leaf->GetChild(leaf->GetChildCount(false) - 1);
            }
            catch (const std::bad_alloc&)
            {
                result = false;
                leaf = node;
            }
            if (leaf == node || !Unlist(m_nodes, m_nodeNames, leaf)) break;
            result = DestroyNodeAndAttribute(leaf) && result;
        }
        return Unlist(m_nodes, m_nodeNames, node) && DestroyNodeAndAttribute(node) && result;
    }
    if (!Unlist(m_nodes, m_nodeNames, node)) return false;
    // Within the room unless a call-out added nodes to the subtree meanwhile.
    const auto push = [&](YRyxNode* parent)
    {
        const std::size_t first = children.size();
        for (int i = 0; i < parent->GetChildCount(false); ++i)
            children.push_back(parent->GetChild(i));
        stack.push_back({parent, first, first, children.size()});
    };
    bool result = true;
    push(node);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.end)
        {
            YRyxNode* done = top.node;
            // The deepest frame's children are the last of the list.
            children.resize(top.first);
            stack.pop_back();
            result = DestroyNodeAndAttribute(done) && result;
            continue;
        }
        YRyxNode* child = children[top.next++];
        if (Unlist(m_nodes, m_nodeNames, child))
            push(child);
        else
            result = false;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Shapes, links, materials, textures, videos and deformers

YRyxShape* YRyxSdkManager::AllocateYRyxShape()
{
    return new YRyxShape(*this);
}

YRyxLink* YRyxSdkManager::AllocateYRyxLink()
{
    return new YRyxLink;
}

YRyxMaterial* YRyxSdkManager::AllocateYRyxMaterial(const char* name)
{
    return new YRyxMaterial(*this, name);
}

YRyxTexture* YRyxSdkManager::AllocateYRyxTexture(const char* name)
{
    return new YRyxTexture(*this, name);
}

YRyxVideo* YRyxSdkManager::AllocateYRyxVideo(const char* name)
{
    return new YRyxVideo(*this, name);
}

YRyxDeformer* YRyxSdkManager::AllocateYRyxDeformer(const char* name, const char* typeName)
{
    if (!name || !typeName) return nullptr;
    return new YRyxDeformer(*this, name, typeName);
}

YRyxPose* YRyxSdkManager::AllocateYRyxPose(const char* name, bool bindPose)
{
    return new YRyxPose(*this, name, bindPose);
}

YRyxShape* YRyxSdkManager::CreateYRyxShape()
{
    // Constructed directly: a derived manager's shape allocator is not used here.
    return Listed(m_shapes, new YRyxShape(*this), [](YRyxShape* shape) { shape->Destroy(); });
}

YRyxLink* YRyxSdkManager::CreateYRyxLink()
{
    return Listed(m_links, AllocateYRyxLink(), [](YRyxLink* link) { delete link; });
}

YRyxMaterial* YRyxSdkManager::CreateYRyxMaterial(const char* name)
{
    return ListedNamed(m_materials, m_materialNames, m_materialRenamingStrategy,
                       AllocateYRyxMaterial(PrefixName("Material::", name)));
}

YRyxTexture* YRyxSdkManager::CreateYRyxTexture(const char* name)
{
    return ListedNamed(m_textures, m_textureNames, m_textureRenamingStrategy,
                       AllocateYRyxTexture(PrefixName("Texture::", name)));
}

YRyxVideo* YRyxSdkManager::CreateYRyxVideo(const char* name)
{
    return ListedNamed(m_videos, m_videoNames, m_videoRenamingStrategy,
                       AllocateYRyxVideo(PrefixName("Video::", name)));
}

YRyxDeformer* YRyxSdkManager::CreateYRyxDeformer(const char* name, const char* typeName)
{
    const char* prefix = YRyxDeformer::IsClusterTypeName(typeName) ? "SubDeformer::" : "Deformer::";
    const YString fullName = PrefixName(prefix, name);
    return Listed(m_deformers, AllocateYRyxDeformer(name ? fullName.ToChars() : nullptr, typeName),
                  [](YRyxDeformer* deformer)
                  {
                      deformer->Destruct();
                      deformer->Destroy();
                  });
}

YRyxPose* YRyxSdkManager::CreateYRyxPose(const char* name, bool bindPose)
{
    return ListedNamed(m_poses, m_poseNames, nullptr, AllocateYRyxPose(PrefixName("Pose::", name), bindPose));
}

YRyxMaterial* YRyxSdkManager::FindYRyxMaterial(const char* name, int index)
{
    return FindNamed<YRyxMaterial>(m_materialNames, PrefixName("Material::", name), index);
}

YRyxTexture* YRyxSdkManager::FindYRyxTexture(const char* name, int index)
{
    return FindNamed<YRyxTexture>(m_textureNames, PrefixName("Texture::", name), index);
}

YRyxVideo* YRyxSdkManager::FindYRyxVideo(const char* name, int index)
{
    return FindNamed<YRyxVideo>(m_videoNames, PrefixName("Video::", name), index);
}

YRyxPose* YRyxSdkManager::FindYRyxPose(const char* name)
{
    return FindNamed<YRyxPose>(m_poseNames, name, 0);
}

bool YRyxSdkManager::DestroyYRyxShape(YRyxShape* shape)
{
    if (!Unlist(m_shapes, shape)) return false;
    shape->Destroy();
    return true;
}

bool YRyxSdkManager::DestroyYRyxLink(YRyxLink* link)
{
    if (!Unlist(m_links, link)) return false;
    delete link;
    return true;
}

template <class T> bool YRyxSdkManager::DestroyContainer(YRyxSdkObjectList<T>& list, T* object)
{
    if (!Unlist(list, object)) return false;
    object->Destruct();
    object->Destroy();
    return true;
}

template <class T>
bool YRyxSdkManager::DestroyContainer(YRyxSdkObjectList<T>& list, YRyxSdkNameIndex& names, T* object)
{
    if (!Unlist(list, names, object)) return false;
    object->Destruct();
    object->Destroy();
    return true;
}

bool YRyxSdkManager::DestroyYRyxMaterial(YRyxMaterial* material)
{
    return DestroyContainer(m_materials, m_materialNames, material);
}

bool YRyxSdkManager::DestroyYRyxTexture(YRyxTexture* texture)
{
    return DestroyContainer(m_textures, m_textureNames, texture);
}

bool YRyxSdkManager::DestroyYRyxVideo(YRyxVideo* video)
{
    return DestroyContainer(m_videos, m_videoNames, video);
}

bool YRyxSdkManager::DestroyYRyxDeformer(YRyxDeformer* deformer)
{
    return DestroyContainer(m_deformers, deformer);
}

bool YRyxSdkManager::DestroyYRyxPose(YRyxPose* pose)
{
    return DestroyContainer(m_poses, m_poseNames, pose);
}

// ---------------------------------------------------------------------------------------------
// User properties

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                           const char* label)
{
    if (!name || !label) return nullptr;
    return new (m_userPropertyPool) YRyxUserProperty(*this, name, typeName, label);
}

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(YProperty* property)
{
    return property ? new (m_userPropertyPool) YRyxUserProperty(*this, property) : nullptr;
}

void YRyxSdkManager::DisposeUnlisted(YRyxUserProperty* property)
{
    property->Destroy();
}

YRyxUserProperty* YRyxSdkManager::CreateYRyxUserProperty(const char* name, const char* typeName,
                                                         const char* label)
{
    return Listed(m_userProperties, AllocateYRyxUserProperty(name, typeName, label), DisposeUnlisted);
}

bool YRyxSdkManager::DestroyYRyxUserProperty(YRyxUserProperty* property)
{
    if (!Unlist(m_userProperties, property)) return false;
    DetachUserProperty(*property);
    property->Destroy();
    return true;
}

void YRyxSdkManager::DetachUserProperty(YRyxUserProperty& property)
{
    // Letting go calls out: the property stays until the hold ends, and each object is found
    // afresh (one destroyed meanwhile has left the table, and its handler forgot it).
    const YRyxUserProperty::Hold hold(&property);
    if (YRyxPropertyHandler* handler = property.GetPropertyHandler())
        if (YRyxObject* owner = handler->GetYRyxObject()) owner->RemoveProperty(&property);
    for (auto listers = m_listersAside.find(&property); listers != m_listersAside.end();
         listers = m_listersAside.find(&property))
    {
        if (listers->second.empty())
        {
            m_listersAside.erase(listers);
            break;
        }
        YRyxObject* object = listers->second.back();
        listers->second.pop_back();
        if (auto listed = m_listedAside.find(object); listed != m_listedAside.end())
        {
            std::erase(listed->second, &property);
            if (listed->second.empty()) m_listedAside.erase(listed);
        }
        object->RemoveProperty(&property);
    }
}

void YRyxSdkManager::PropertyListedAside(YRyxObject& object, YRyxUserProperty* property)
{
    YRyxSdkManager& manager = object.GetSdkManager();
    if (property)
    {
        std::vector<YRyxObject*>& listers = manager.m_listersAside[property];
        if (std::find(listers.begin(), listers.end(), &object) != listers.end()) return;
        listers.push_back(&object);
        manager.m_listedAside[&object].push_back(property);
        return;
    }
    const auto listed = manager.m_listedAside.find(&object);
    if (listed == manager.m_listedAside.end()) return;
    for (const YRyxUserProperty* gone : listed->second)
        if (auto listers = manager.m_listersAside.find(gone); listers != manager.m_listersAside.end())
        {
            std::erase(listers->second, &object);
            if (listers->second.empty()) manager.m_listersAside.erase(listers);
        }
    manager.m_listedAside.erase(listed);
}

YRyxUserProperty* YRyxSdkManager::FindYRyxUserProperty(const char* name)
{
    if (!name) return nullptr;
    return m_userProperties.FindFirst([name](YRyxUserProperty* property)
                                      { return std::strcmp(property->GetName(), name) == 0; });
}

// ---------------------------------------------------------------------------------------------
// Generic nodes

YRyxGenericNode* YRyxSdkManager::AllocateYRyxGenericNode(const char* name)
{
    return name ? new YRyxGenericNode(*this, name) : nullptr;
}

YRyxGenericNode* YRyxSdkManager::CreateYRyxGenericNode(const char* name)
{
    return ListedNamed(m_genericNodes, m_genericNodeNames, nullptr, AllocateYRyxGenericNode(name));
}

bool YRyxSdkManager::DestroyYRyxGenericNode(YRyxGenericNode* genericNode)
{
    return DestroyContainer(m_genericNodes, m_genericNodeNames, genericNode);
}

YRyxGenericNode* YRyxSdkManager::FindYRyxGenericNode(const char* name)
{
    return FindNamed<YRyxGenericNode>(m_genericNodeNames, name, 0);
}

// ---------------------------------------------------------------------------------------------
// Scenes, thumbnails and scene information records

YRyxScene* YRyxSdkManager::AllocateYRyxScene()
{
    return new YRyxScene(*this);
}

YRyxThumbnail* YRyxSdkManager::AllocateYRyxThumbnail()
{
    return new YRyxThumbnail;
}

YRyxSceneInfo* YRyxSdkManager::AllocateYRyxSceneInfo()
{
    return new YRyxSceneInfo;
}

YRyxScene* YRyxSdkManager::CreateYRyxScene()
{
    // The nodes a scene makes (its root, switcher and cameras) go with a scene that could not be made.
    const int nodes = GetYRyxNodeCount();
    YRyxScene* scene = nullptr;
    try
    {
        scene = AllocateYRyxScene();
        m_scenes.Add(scene);
        return scene;
    }
    catch (const std::bad_alloc&)
    {
        delete scene;
        for (int i = GetYRyxNodeCount(); i-- > nodes;)
            if (YRyxNode* node = GetYRyxNode(i)) DestroyYRyxNode(node, true);
        throw;
    }
}

YRyxThumbnail* YRyxSdkManager::CreateYRyxThumbnail()
{
    return Listed(m_thumbnails, AllocateYRyxThumbnail(), [](YRyxThumbnail* thumbnail) { delete thumbnail; });
}

YRyxSceneInfo* YRyxSdkManager::CreateYRyxSceneInfo()
{
    return Listed(m_sceneInfos, AllocateYRyxSceneInfo(), [](YRyxSceneInfo* sceneInfo) { delete sceneInfo; });
}

bool YRyxSdkManager::DestroyYRyxScene(YRyxScene* scene, bool recursive)
{
    if (!Unlist(m_scenes, scene)) return false;
    YRyxNode* root = recursive ? scene->GetRootNode() : nullptr;
    delete scene;
    return root ? DestroyYRyxNode(root, true) : true;
}

bool YRyxSdkManager::DestroyYRyxThumbnail(YRyxThumbnail* thumbnail)
{
    if (!Unlist(m_thumbnails, thumbnail)) return false;
    // Scene and take information showing it are left without rather than with a freed one.
    for (int i = 0; i < m_sceneInfos.GetCount(); ++i)
        if (YRyxSceneInfo* info = m_sceneInfos.Get(i); info->GetSceneThumbnail() == thumbnail)
            info->SetSceneThumbnail(nullptr);
    for (int i = 0; i < m_scenes.GetCount(); ++i)
        m_scenes.Get(i)->ForgetThumbnail(thumbnail);
    delete thumbnail;
    return true;
}

bool YRyxSdkManager::DestroyYRyxSceneInfo(YRyxSceneInfo* sceneInfo)
{
    if (!Unlist(m_sceneInfos, sceneInfo)) return false;
    // A scene that holds it is left without information rather than with a freed one.
    for (int i = 0; i < m_scenes.GetCount(); ++i)
        if (YRyxScene* scene = m_scenes.Get(i); scene->GetSceneInfo() == sceneInfo) scene->SetSceneInfo(nullptr);
    delete sceneInfo;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Exporters and importers

void YRyxSdkManager::SetIOConstructors(const IOConstructors& constructors)
{
    gIOConstructors = constructors;
}

YRyxExporter* YRyxSdkManager::AllocateYRyxExporter()
{
    return gIOConstructors.newExporter ? gIOConstructors.newExporter(*this) : nullptr;
}

YRyxImporter* YRyxSdkManager::AllocateYRyxImporter()
{
    return gIOConstructors.newImporter ? gIOConstructors.newImporter(*this) : nullptr;
}

// Only the I/O library makes these objects, so its deleters are registered whenever one exists.
bool YRyxSdkManager::DestroyYRyxExporter(YRyxExporter* exporter)
{
    if (!Unlist(m_exporters, exporter)) return false;
    gIOConstructors.deleteExporter(exporter);
    return true;
}

bool YRyxSdkManager::DestroyYRyxImporter(YRyxImporter* importer)
{
    if (!Unlist(m_importers, importer)) return false;
    gIOConstructors.deleteImporter(importer);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Geometry converters

YRyxGeometryConverter* YRyxSdkManager::AllocateYRyxGeometryConverter()
{
    return new YRyxGeometryConverter(*this);
}

YRyxGeometryConverter* YRyxSdkManager::CreateYRyxGeometryConverter()
{
    return Listed(m_geometryConverters, AllocateYRyxGeometryConverter(),
                  [](YRyxGeometryConverter* converter) { delete converter; });
}

bool YRyxSdkManager::DestroyYRyxGeometryConverter(YRyxGeometryConverter* converter)
{
    if (!Unlist(m_geometryConverters, converter)) return false;
    delete converter;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Image converters

YRyxImageConverter* YRyxSdkManager::AllocateYRyxImageConverter()
{
    return new YRyxImageConverter(*this);
}

YRyxImageConverter* YRyxSdkManager::CreateYRyxImageConverter()
{
    return Listed(m_imageConverters, AllocateYRyxImageConverter(),
                  [](YRyxImageConverter* converter) { delete converter; });
}

bool YRyxSdkManager::DestroyYRyxImageConverter(YRyxImageConverter* converter)
{
    if (!Unlist(m_imageConverters, converter)) return false;
    delete converter;
    return true;
}

// ---------------------------------------------------------------------------------------------

void YRyxSdkManager::DetachAndDestroy(YRyxNodeAttribute* attribute)
{
    // Clear took it out of the list. Leaving the node calls out; the attribute stays until the hold
    // ends.
    attribute->m_listed = false;
    YRyxNodeAttribute::Hold hold(attribute);
    if (YRyxNode* node = attribute->GetNode())
        if (node->GetNodeAttribute() == attribute) node->SetNodeAttribute(nullptr);
    attribute->Destroy();
}

void YRyxSdkManager::Clear()
{
    // A user property that an object of another manager lists is let go there first: that object
    // outlives this manager's objects.
    for (int i = m_userProperties.GetCount(); i-- > 0;)
        if (YRyxUserProperty* property = m_userProperties.Get(i))
            if (YRyxPropertyHandler* handler = property->GetPropertyHandler())
                if (YRyxObject* owner = handler->GetYRyxObject(); owner && &owner->GetSdkManager() != this)
                    DetachUserProperty(*property);
    // Each object leaves its list (and its name index) before it is freed, so that what its
    // destruction calls back into meets consistent lists.
    auto destroyNamed = [](YRyxSdkNameIndex& names)
    {
        return [&names](YRyxTakeNodeContainer* container)
        {
            names.Remove(container);
            container->Destruct();
            container->Destroy();
        };
    };
    auto destroyContainer = [](YRyxTakeNodeContainer* container)
    {
        container->Destruct();
        container->Destroy();
    };
    // Scenes first: their destructors give back their camera switchers and scene information.
    m_scenes.Clear([](YRyxScene* scene) { delete scene; });
    m_nodeAttributes.Clear(&YRyxSdkManager::DetachAndDestroy);
    m_nodes.Clear(destroyNamed(m_nodeNames));
    m_links.Clear([](YRyxLink* link) { delete link; });
    m_materials.Clear(destroyNamed(m_materialNames));
    m_shapes.Clear([](YRyxShape* shape) { shape->Destroy(); });
    m_textures.Clear(destroyNamed(m_textureNames));
    m_videos.Clear(destroyNamed(m_videoNames));
    m_poses.Clear(destroyNamed(m_poseNames));
    m_userProperties.Clear([](YRyxUserProperty* property) { property->Destroy(); });
    m_genericNodes.Clear(destroyNamed(m_genericNodeNames));
    m_thumbnails.Clear([](YRyxThumbnail* thumbnail) { delete thumbnail; });
    m_sceneInfos.Clear([](YRyxSceneInfo* sceneInfo) { delete sceneInfo; });
    m_deformers.Clear(destroyContainer);
    m_geometryConverters.Clear([](YRyxGeometryConverter* converter) { delete converter; });
    m_imageConverters.Clear([](YRyxImageConverter* converter) { delete converter; });
    // Last: an importer's scene information, already freed above, is given back by pointer only.
    m_exporters.Clear([](YRyxExporter* exporter) { gIOConstructors.deleteExporter(exporter); });
    m_importers.Clear([](YRyxImporter* importer) { gIOConstructors.deleteImporter(importer); });
    m_listersAside.clear();
    m_listedAside.clear();
    for (YRenamingStrategy* strategy : {m_nodeRenamingStrategy, m_materialRenamingStrategy,
                                        m_textureRenamingStrategy, m_videoRenamingStrategy})
        if (strategy) strategy->Clear();
}

} // namespace ryxsdk_600
