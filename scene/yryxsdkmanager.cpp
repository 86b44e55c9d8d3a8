// The SDK manager: lists, allocators, create and destroy, lookups, and the SDK use count.
#include "scene/yryxsdkmanager.h"

#include <cstring>
#include <vector>

#include "foundation/ybaselib.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"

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

YRyxMarker* YRyxSdkManager::CreateYRyxMarker()
{
    YRyxMarker* marker = AllocateYRyxMarker();
    if (marker) m_nodeAttributes.Add(marker);
    return marker;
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
    m_nodeAttributes.Clear([](YRyxNodeAttribute* attribute) { attribute->Destroy(); });
    m_nodes.Clear(
        [](YRyxNode* node)
        {
            node->Destruct();
            node->Destroy();
        });
    m_userProperties.Clear([](YRyxUserProperty* property) { property->Destroy(); });
    m_genericNodes.Clear(
        [](YRyxGenericNode* genericNode)
        {
            genericNode->Destruct();
            genericNode->Destroy();
        });
}

} // namespace ryxsdk_600
