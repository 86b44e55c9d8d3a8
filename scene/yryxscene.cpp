// The scene: construction and destruction orders, Clear, the registry forwarding, characters and
// poses, and the scene-wide take operations.
#include "scene/yryxscene.h"

#include <deque>
#include <string>
#include <unordered_set>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{
const char* const kSceneErrors[] = {"Take error."};
const char kCameraSwitcherName[] = "Camera Switcher";

template <class T> T* ItemOrNull(const YArrayTemplate<T*>& list, int index)
{
    return list.ValidateIndex(index) ? list[index] : nullptr;
}

// Take-node containers (characters, control-set plugs) go through Destroy, which waits for a
// running operation of their own; character poses are plain objects.
void DeleteOwned(YRyxTakeNodeContainer* container)
{
    container->Destruct();
    container->Destroy();
}

void DeleteOwned(YRyxCharacterPose* pose)
{
    pose->Destruct();
    delete pose;
}

template <class T> void DestroyAll(YArrayTemplate<T*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        DeleteOwned(list[i]);
    list.Clear();
}

template <class T> void DestroyAt(YArrayTemplate<T*>& list, int index)
{
    if (!list.ValidateIndex(index)) return;
    DeleteOwned(list.RemoveAt(index));
}

template <class T> int Append(YArrayTemplate<T*>& list, T* object)
{
    list.Add(object);
    return list.GetCount() - 1;
}
} // namespace

YRyxScene::YRyxScene(YRyxSdkManager& manager) : m_manager(manager), m_error(kSceneErrors, 1)
{
    m_entity = new YRyxEntity(manager);
    m_cameraSwitcher = manager.CreateYRyxNode(kCameraSwitcherName);
    ResetCameraSwitcher();
    m_lightSettings = new YRyxGlobalLightSettings;
    m_timeSettings = new YRyxGlobalTimeSettings;
}

YRyxScene::~YRyxScene()
{
    delete m_entity;
    m_entity = nullptr;
    if (m_cameraSwitcher) m_manager.DestroyYRyxNode(m_cameraSwitcher, true);
    if (m_sceneInfo) m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
    DestroyOwnedObjects();
    delete m_lightSettings;
    delete m_timeSettings;
    DeleteTakeInfos();
}

void YRyxScene::ResetCameraSwitcher()
{
    if (!m_cameraSwitcher) return;
    m_cameraSwitcher->SetVisibility(false);
    m_cameraSwitcher->SetShadingMode(YRyxNode::eShadingWire);
}

void YRyxScene::DestroyOwnedObjects()
{
    DestroyAll(m_characters);
    DestroyAll(m_controlSetPlugs);
    DestroyAll(m_characterPoses);
    m_poses.Clear();
}

void YRyxScene::DeleteTakeInfos()
{
    for (int i = m_takeInfos.GetCount() - 1; i >= 0; --i)
        delete m_takeInfos[i];
    m_takeInfos.Clear();
}

void YRyxScene::Clear()
{
    YRyxNode* root = GetRootNode();
    if (root)
    {
        while (root->GetChildCount(false) > 0)
        {
            YRyxNode* child = root->GetChild(root->GetChildCount(false) - 1);
            root->RemoveChild(child);
            m_manager.DestroyYRyxNode(child, true);
        }
        while (root->GetTakeNodeCount() > 1)
            root->RemoveTakeNode(root->GetTakeNodeCount() - 1);
    }
    if (m_cameraSwitcher)
    {
        m_cameraSwitcher->SetName(kCameraSwitcherName);
        ResetCameraSwitcher();
        while (m_cameraSwitcher->GetTakeNodeCount() > 1)
            m_cameraSwitcher->RemoveTakeNode(m_cameraSwitcher->GetTakeNodeCount() - 1);
    }
    if (m_sceneInfo)
    {
        m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
        m_sceneInfo = nullptr;
    }
    DestroyOwnedObjects();
    while (m_entity->GetGenericNodeCount() > 0)
    {
        YRyxGenericNode* genericNode = m_entity->GetGenericNode(0);
        RemoveGenericNode(genericNode);
        // A generic node added more than once stays listed after one removal: take out every
        // count before it goes, so that nothing destroyed stays listed.
        while (m_entity->GetGenericNodeCount() > 0 && m_entity->GetGenericNode(0) == genericNode)
            m_entity->RemoveGenericNode(genericNode);
        m_manager.DestroyYRyxGenericNode(genericNode);
    }
    m_lightSettings->RestoreDefaultSettings();
    m_timeSettings->RestoreDefaultSettings();
    m_currentTakeName = "";
    DeleteTakeInfos();
}

YRyxNode* YRyxScene::GetRootNode() const
{
    return m_entity->GetRootNode();
}

void YRyxScene::ReplaceCameraSwitcher(YRyxNode* node)
{
    // Replacing the switcher by itself would destroy the node it keeps.
    if (node == m_cameraSwitcher) return;
    if (m_cameraSwitcher) m_manager.DestroyYRyxNode(m_cameraSwitcher, true);
    m_cameraSwitcher = node;
}

// ---------------------------------------------------------------------------------------------
// The registry

bool YRyxScene::ValidateNewName(YRyxObject& object, const char* name)
{
    return m_entity->ValidateNewName(object, name);
}

void YRyxScene::FillTextureArray(YArrayTemplate<YRyxTexture*>& list)
{
    list.Clear();
    for (int i = 0; i < m_entity->GetTextureCount(); ++i)
        list.Add(static_cast<YRyxTexture*>(m_entity->GetTexture(i)));
}

void YRyxScene::FillMaterialArray(YArrayTemplate<YRyxMaterial*>& list)
{
    list.Clear();
    for (int i = 0; i < m_entity->GetMaterialCount(); ++i)
        list.Add(static_cast<YRyxMaterial*>(m_entity->GetMaterial(i)));
}

int YRyxScene::GetGenericNodeCount() const
{
    return m_entity->GetGenericNodeCount();
}

YRyxGenericNode* YRyxScene::GetGenericNode(int index)
{
    return m_entity->GetGenericNode(index);
}

bool YRyxScene::AddGenericNode(YRyxGenericNode* genericNode)
{
    return genericNode && genericNode->SetEntity(m_entity);
}

bool YRyxScene::RemoveGenericNode(YRyxGenericNode* genericNode)
{
    return genericNode && genericNode->SetEntity(nullptr);
}

YRyxDeformer* YRyxScene::GetDeformer(const char* name)
{
    return static_cast<YRyxDeformer*>(m_entity->GetDeformer(name));
}

bool YRyxScene::AddDeformer(YRyxDeformer* deformer)
{
    return m_entity->AddDeformer(deformer);
}

bool YRyxScene::RemoveDeformer(YRyxDeformer* deformer)
{
    return m_entity->RemoveDeformer(deformer);
}

// ---------------------------------------------------------------------------------------------
// Characters, control-set plugs, character poses and poses

YRyxCharacter* YRyxScene::GetCharacter(int index) const
{
    return ItemOrNull(m_characters, index);
}

int YRyxScene::CreateCharacter(const char* name)
{
    return Append(m_characters, new YRyxCharacter(m_manager, YRyxSdkManager::PrefixName("Constraint::", name)));
}

void YRyxScene::DestroyCharacter(int index)
{
    DestroyAt(m_characters, index);
}

YRyxControlSetPlug* YRyxScene::GetControlSetPlug(int index) const
{
    return ItemOrNull(m_controlSetPlugs, index);
}

int YRyxScene::CreateControlSetPlug(const char* name)
{
    return Append(m_controlSetPlugs,
                  new YRyxControlSetPlug(m_manager, YRyxSdkManager::PrefixName("ControlSetPlug::", name)));
}

void YRyxScene::DestroyControlSetPlug(int index)
{
    DestroyAt(m_controlSetPlugs, index);
}

YRyxCharacterPose* YRyxScene::GetCharacterPose(int index) const
{
    return ItemOrNull(m_characterPoses, index);
}

int YRyxScene::CreateCharacterPose(const char* name)
{
    return Append(m_characterPoses, new YRyxCharacterPose(m_manager, YRyxSdkManager::PrefixName("Pose::", name)));
}

void YRyxScene::DestroyCharacterPose(int index)
{
    DestroyAt(m_characterPoses, index);
}

YRyxPose* YRyxScene::GetPose(int index) const
{
    return ItemOrNull(m_poses, index);
}

bool YRyxScene::AddPose(YRyxPose* pose)
{
    if (m_poses.Find(pose) != -1) return false;
    m_poses.Add(pose);
    return true;
}

bool YRyxScene::RemovePose(YRyxPose* pose)
{
    return m_poses.RemoveIt(pose);
}

bool YRyxScene::RemovePose(int index)
{
    if (!m_poses.ValidateIndex(index)) return false;
    m_poses.RemoveAt(index);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Takes

std::vector<YRyxTakeNodeContainer*> YRyxScene::TakeObjects(bool withGenericNodes) const
{
    std::vector<YRyxTakeNodeContainer*> objects;
    objects.reserve(std::size_t(1 + m_entity->GetNodeCount() + m_entity->GetTextureCount() +
                                m_entity->GetMaterialCount() + m_entity->GetGenericNodeCount()));
    if (m_cameraSwitcher) objects.push_back(m_cameraSwitcher);
    for (int i = 0; i < m_entity->GetNodeCount(); ++i)
        objects.push_back(m_entity->GetNode(i));
    for (int i = 0; i < m_entity->GetTextureCount(); ++i)
        objects.push_back(static_cast<YRyxTexture*>(m_entity->GetTexture(i)));
    for (int i = 0; i < m_entity->GetMaterialCount(); ++i)
        objects.push_back(static_cast<YRyxMaterial*>(m_entity->GetMaterial(i)));
    if (withGenericNodes)
        for (int i = 0; i < m_entity->GetGenericNodeCount(); ++i)
            objects.push_back(m_entity->GetGenericNode(i));
    return objects;
}

// Every object is held for the whole walk, so a call-out that destroys one of them (or one
// still to come) only marks it; marked objects are passed over and go when the walk ends.
template <class Operation> bool YRyxScene::ForEachTakeObject(bool withGenericNodes, Operation operation)
{
    const std::vector<YRyxTakeNodeContainer*> objects = TakeObjects(withGenericNodes);
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    for (YRyxTakeNodeContainer* object : objects)
        holds.emplace_back(object);
    bool result = true;
    for (YRyxTakeNodeContainer* object : objects)
        if (!object->IsDestroyPending() && !operation(object)) result = false;
    return result;
}

void YRyxScene::SetTakeError(const char* text, const char* name)
{
    YString message(text);
    if (name) message += name;
    m_error.SetLastError(0, message.ToChars());
}

bool YRyxScene::CreateTake(const char* name)
{
    const bool result =
        ForEachTakeObject(false, [name](YRyxTakeNodeContainer* object) { return object->CreateTakeNode(name) != nullptr; });
    if (!result)
        SetTakeError("At least one node, texture or material already has a take called ", name);
    return result;
}

bool YRyxScene::RemoveTake(const char* name)
{
    const bool result =
        ForEachTakeObject(false, [name](YRyxTakeNodeContainer* object) { return object->RemoveTakeNode(name); });
    if (!result)
        SetTakeError("Not all nodes, textures and materials have a take called ", name);
    return result;
}

bool YRyxScene::SetCurrentTake(const char* name)
{
    m_currentTakeName = name;
    const bool result =
        ForEachTakeObject(true, [name](YRyxTakeNodeContainer* object) { return object->SetCurrentTakeNode(name); });
    if (!result) SetTakeError("Not all nodes have a take node called ", name);
    return result;
}

void YRyxScene::FillTakeNameArray(YArrayTemplate<YString*>& list)
{
    for (int i = list.GetCount() - 1; i >= 0; --i)
        delete list[i];
    list.Clear();
    std::unordered_set<std::string> seen;
    for (YRyxTakeNodeContainer* object : TakeObjects(true))
    {
        for (int take = 0; take < object->GetTakeNodeCount(); ++take)
        {
            const char* takeName = object->GetTakeNodeName(take);
            if (seen.insert(takeName).second) list.Add(new YString(takeName));
        }
    }
}

bool YRyxScene::FindTakeName(const YString& name)
{
    YArrayTemplate<YString*> names;
    FillTakeNameArray(names);
    bool found = false;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        if (*names[i] == name) found = true;
        delete names[i];
    }
    return found;
}

bool YRyxScene::SetTakeInfo(const YRyxTakeInfo& takeInfo)
{
    if (!FindTakeName(takeInfo.mName)) return false;
    if (YRyxTakeInfo* stored = GetTakeInfo(takeInfo.mName))
        *stored = takeInfo;
    else
        m_takeInfos.Add(new YRyxTakeInfo(takeInfo));
    return true;
}

YRyxTakeInfo* YRyxScene::GetTakeInfo(const YString& name) const
{
    for (int i = 0; i < m_takeInfos.GetCount(); ++i)
        if (m_takeInfos[i]->mName == name) return m_takeInfos[i];
    return nullptr;
}

} // namespace ryxsdk_600
