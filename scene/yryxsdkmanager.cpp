// The SDK manager: lists, allocators, create and destroy, lookups, and the SDK use count.
#include "scene/yryxsdkmanager.h"

#include <cstring>
#include <vector>

#include "foundation/ybaselib.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yryxuserproperty.h"
#include "geometry/yryxdeformer.h"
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
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxskeleton.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorTable[] = {"Object not found"};

// Managers and the library's hold; a plain integer, used on the loading thread only.
int gSdkUseCount = 0;
} // namespace

YRyxSdkManager* YRyxSdkManager::CreateYRyxSdkManager()
{
    return new YRyxSdkManager();
}

YRyxSdkManager::YRyxSdkManager() : m_error(kErrorTable, int(sizeof(kErrorTable) / sizeof(kErrorTable[0])))
{
    if (gSdkUseCount == 0) YBaseLib_Init();
    ++gSdkUseCount;
}

YRyxSdkManager::~YRyxSdkManager()
{
    // The base's Clear: a derived manager's own state is already gone.
    YRyxSdkManager::Clear();
    if (gSdkUseCount > 0 && --gSdkUseCount == 0) YBaseLib_Terminate();
}

int YRyxSdkManager::GetSdkUseCount()
{
    return gSdkUseCount;
}

void YRyxSdkManager::LibraryLoadInit()
{
    YBaseLib_Init();
    ++gSdkUseCount;
}

void YRyxSdkManager::LibraryUnloadTerminate()
{
    if (gSdkUseCount <= 0) return;
    --gSdkUseCount;
    YBaseLib_Terminate();
}

YString YRyxSdkManager::PrefixName(const char* prefix, const char* name)
{
    return YRyxPrefixName(prefix, name);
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
    YRyxNode* node = AllocateYRyxNode(PrefixName("Model::", name));
    if (node) m_nodes.Add(node);
    return node;
}

template <class T> T* YRyxSdkManager::Listed(YRyxSdkObjectList<T>& list, T* object)
{
    if (object) list.Add(object);
    return object;
}

template <class T> T* YRyxSdkManager::ListedAttribute(T* attribute)
{
    if (attribute) m_nodeAttributes.Add(attribute);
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

template <class T> bool YRyxSdkManager::Unlist(YRyxSdkObjectList<T>& list, T* object)
{
    if (list.Remove(object)) return true;
    m_error.SetLastErrorID(eObjectNotFound);
    return false;
}

bool YRyxSdkManager::DestroyYRyxNodeAttribute(YRyxNodeAttribute* attribute)
{
    if (!Unlist(m_nodeAttributes, attribute)) return false;
    attribute->Destroy();
    return true;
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
    if (!Unlist(m_nodes, node)) return false;
    if (!recursive)
    {
        node->Destruct();
        node->Destroy();
        return true;
    }
    // Depth first, as a recursion would go: a node leaves the list when its turn comes, its
    // children (taken as they stand then) go one subtree after the other, then its attribute and
    // the node itself.
    struct Frame
    {
        YRyxNode* node;
        std::vector<YRyxNode*> children;
        std::size_t next;
    };
    auto childrenOf = [](YRyxNode* parent)
    {
        std::vector<YRyxNode*> children(std::size_t(parent->GetChildCount(false)));
        for (std::size_t i = 0; i < children.size(); ++i)
            children[i] = parent->GetChild(int(i));
        return children;
    };
    bool result = true;
    std::vector<Frame> stack;
    stack.push_back({node, childrenOf(node), 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.children.size())
        {
            YRyxNode* done = top.node;
            stack.pop_back();
            result = DestroyNodeAndAttribute(done) && result;
            continue;
        }
        YRyxNode* child = top.children[top.next++];
        if (Unlist(m_nodes, child))
            stack.push_back({child, childrenOf(child), 0});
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
    return new YRyxDeformer(*this, name, typeName);
}

YRyxShape* YRyxSdkManager::CreateYRyxShape()
{
    return Listed(m_shapes, AllocateYRyxShape());
}

YRyxLink* YRyxSdkManager::CreateYRyxLink()
{
    return Listed(m_links, AllocateYRyxLink());
}

YRyxMaterial* YRyxSdkManager::CreateYRyxMaterial(const char* name)
{
    return Listed(m_materials, AllocateYRyxMaterial(PrefixName("Material::", name)));
}

YRyxTexture* YRyxSdkManager::CreateYRyxTexture(const char* name)
{
    return Listed(m_textures, AllocateYRyxTexture(PrefixName("Texture::", name)));
}

YRyxVideo* YRyxSdkManager::CreateYRyxVideo(const char* name)
{
    return Listed(m_videos, AllocateYRyxVideo(PrefixName("Video::", name)));
}

YRyxDeformer* YRyxSdkManager::CreateYRyxDeformer(const char* name, const char* typeName)
{
    const char* prefix = YRyxDeformer::IsClusterTypeName(typeName) ? "SubDeformer::" : "Deformer::";
    return Listed(m_deformers, AllocateYRyxDeformer(PrefixName(prefix, name), typeName));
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

bool YRyxSdkManager::DestroyYRyxMaterial(YRyxMaterial* material)
{
    return DestroyContainer(m_materials, material);
}

bool YRyxSdkManager::DestroyYRyxTexture(YRyxTexture* texture)
{
    return DestroyContainer(m_textures, texture);
}

bool YRyxSdkManager::DestroyYRyxVideo(YRyxVideo* video)
{
    return DestroyContainer(m_videos, video);
}

bool YRyxSdkManager::DestroyYRyxDeformer(YRyxDeformer* deformer)
{
    return DestroyContainer(m_deformers, deformer);
}

// ---------------------------------------------------------------------------------------------
// User properties

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                           const char* label)
{
    if (!name || !label) return nullptr;
    return new YRyxUserProperty(*this, name, typeName, label);
}

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(YProperty* property)
{
    return property ? new YRyxUserProperty(*this, property) : nullptr;
}

YRyxUserProperty* YRyxSdkManager::CreateYRyxUserProperty(const char* name, const char* typeName,
                                                         const char* label)
{
    YRyxUserProperty* property = AllocateYRyxUserProperty(name, typeName, label);
    if (property) m_userProperties.Add(property);
    return property;
}

YRyxUserProperty* YRyxSdkManager::CreateYRyxUserProperty(YProperty* property)
{
    YRyxUserProperty* userProperty = AllocateYRyxUserProperty(property);
    if (userProperty) m_userProperties.Add(userProperty);
    return userProperty;
}

bool YRyxSdkManager::DestroyYRyxUserProperty(YRyxUserProperty* property)
{
    if (!Unlist(m_userProperties, property)) return false;
    property->Destroy();
    return true;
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
    YRyxGenericNode* genericNode = AllocateYRyxGenericNode(name);
    if (genericNode) m_genericNodes.Add(genericNode);
    return genericNode;
}

bool YRyxSdkManager::DestroyYRyxGenericNode(YRyxGenericNode* genericNode)
{
    if (!Unlist(m_genericNodes, genericNode)) return false;
    genericNode->Destruct();
    genericNode->Destroy();
    return true;
}

// ---------------------------------------------------------------------------------------------

void YRyxSdkManager::Clear()
{
    auto destroyContainer = [](YRyxTakeNodeContainer* container)
    {
        container->Destruct();
        container->Destroy();
    };
    m_nodeAttributes.Clear([](YRyxNodeAttribute* attribute) { attribute->Destroy(); });
    m_nodes.Clear(destroyContainer);
    m_links.Clear([](YRyxLink* link) { delete link; });
    m_materials.Clear(destroyContainer);
    m_shapes.Clear([](YRyxShape* shape) { shape->Destroy(); });
    m_textures.Clear(destroyContainer);
    m_videos.Clear(destroyContainer);
    m_userProperties.Clear([](YRyxUserProperty* property) { property->Destroy(); });
    m_deformers.Clear(destroyContainer);
    m_genericNodes.Clear(
        [](YRyxGenericNode* genericNode)
        {
            genericNode->Destruct();
            genericNode->Destroy();
        });
}

} // namespace ryxsdk_600
