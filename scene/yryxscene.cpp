// The scene: construction and destruction orders, Clear, the registry forwarding, characters and
// poses, and the scene-wide take operations.
#include "scene/yryxscene.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "foundation/yarrayowned.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{
// Gives m_error its single text, under index 0. SetTakeError reports under that same index but
// passes a text of its own.
const char* const kSceneErrors[] = {"Take error."};
const char kCameraSwitcherName[] = "Camera Switcher";

// An index out of range gives null instead of reaching into the list, so callers may pass one
// unchecked and must test the answer.
template <class T> T* ItemOrNull(const YArrayTemplate<T*>& list, int index)
{
    return list.ValidateIndex(index) ? list[index] : nullptr;
}

// Take-node containers (characters, control-set plugs) go through Destroy, which waits for a
// running operation of their own; character poses are plain objects.
void DeleteOwned(YRyxTakeNodeContainer* container)
{
    // The order matters: Destroy may release the object, so nothing can be asked of the container
    // after it.
    container->Destruct();
    container->Destroy();
}

// The list helpers below call DeleteOwned by name only, and the static type of the pointer picks
// between this overload and the one for containers. A new kind of owned object needs an overload
// here before the helpers will compile for it.
void DeleteOwned(YRyxCharacterPose* pose)
{
    pose->Destruct();
    delete pose;
}

// For lists of plain pointers. The entries stay in the list while their objects are destroyed, so
// nothing may read through the list between the first deletion and the Clear at the end.
template <class T> void DestroyAll(YArrayTemplate<T*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        DeleteOwned(list[i]);
    list.Clear();
}

// An index out of range does nothing. RemoveAt hands back the pointer it takes out, so the object
// is off the list before its destruction starts.
template <class T> void DestroyAt(YArrayTemplate<T*>& list, int index)
{
    if (!list.ValidateIndex(index)) return;
    DeleteOwned(list.RemoveAt(index));
}

// Returns the index of the new entry, which is the last one: appending to a list of two gives 2.
// The list owns the object from here on.
template <class T> int Append(YArrayTemplate<T*>& list, T* object)
{
    list.Add(object);
    return list.GetCount() - 1;
}

// Destroying one object may take another of the same list with it. The reference to that one then
// gives null and is passed over, so nothing is destroyed twice.
template <class T> void DestroyAll(YRyxObjectRefList<T>& list)
{
    // taken out first: a destruction may reach the scene's lists again
    for (YRyxObjectRef<T>& ref : list.TakeAll())
        if (T* object = ref.Get()) DeleteOwned(object);
}

// A null from RemoveAt means there is nothing to destroy and the call ends quietly. Otherwise the
// reference has left the list before the object goes.
template <class T> void DestroyAt(YRyxObjectRefList<T>& list, int index)
{
    if (T* object = list.RemoveAt(index)) DeleteOwned(object);
}
} // namespace

// The catch block deletes pointers that may not have been assigned yet, so it relies on them
// starting out null. m_timeSettings is missing from it because its allocation is the last step:
// when that one throws, there is no such object to delete.
YRyxScene::YRyxScene(YRyxSdkManager& manager) : m_manager(manager), m_error(kSceneErrors, 1)
{
    // A scene that cannot be made whole takes apart what it had made, as its destructor would.
    try
    {
        m_entity = new YRyxEntity(manager);
        m_cameraSwitcher.Set(manager.CreateYRyxNode(kCameraSwitcherName));
        ResetCameraSwitcher();
        // The switcher is looked up again instead of being kept from its creation, since creating
        // it may have given null and the reset calls may have led to its destruction. In either
        // case the scene goes on without one.
        if (YRyxNode* switcher = GetCameraSwitcher()) switcher->SetNodeAttribute(manager.CreateYRyxCameraSwitcher());
        m_lightSettings = new YRyxGlobalLightSettings;
        m_cameraSettings = new YRyxGlobalCameraSettings(manager, *this);
        m_timeSettings = new YRyxGlobalTimeSettings;
    }
    catch (const std::bad_alloc&)
    {
        delete m_entity;
        m_entity = nullptr;
        if (YRyxNode* switcher = GetCameraSwitcher()) m_manager.DestroyYRyxNode(switcher, true);
        delete m_lightSettings;
        delete m_cameraSettings;
        throw;
    }
}

// The pose is told before anything is taken apart, while the scene's members are still there. The
// rest goes from the registry through the switcher, the scene info and the owned objects to the
// settings, and the take descriptions go last.
YRyxScene::~YRyxScene()
{
    if (m_pose) m_pose->SceneGone();
    delete m_entity;
    // From here on no method that goes through m_entity may be called on this scene: they use the
    // pointer without testing it, GetRootNode among them.
    m_entity = nullptr;
    if (YRyxNode* switcher = GetCameraSwitcher()) m_manager.DestroyYRyxNode(switcher, true);
    if (m_sceneInfo) m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
    DestroyOwnedObjects();
    delete m_lightSettings;
    delete m_cameraSettings;
    delete m_timeSettings;
    DeleteTakeInfos();
}

// The scene keeps a reference and not a bare pointer, so this gives null once the switcher has
// been destroyed elsewhere. Callers test the answer every time and look it up again after calls
// that may destroy nodes.
YRyxNode* YRyxScene::GetCameraSwitcher() const
{
    return m_cameraSwitcher.Get();
}

void YRyxScene::ResetCameraSwitcher()
{
    YRyxNode* switcher = GetCameraSwitcher();
    if (!switcher) return;
    // SetVisibility may lead to a call-out that destroys the switcher. The hold delays the
    // destruction until the end of this method, which is what makes it possible to ask
    // IsDestroyPending before the next call.
    YRyxTakeNodeContainer::Hold hold(switcher);
    switcher->SetVisibility(false);
    if (!switcher->IsDestroyPending()) switcher->SetShadingMode(YRyxNode::eShadingWire);
}

// Characters, control-set plugs and character poses belong to the scene and are destroyed. The
// entries of m_poses are only listed by it, so those poses live on and are merely told that the
// scene no longer lists them.
void YRyxScene::DestroyOwnedObjects()
{
    DestroyAll(m_characters);
    DestroyAll(m_controlSetPlugs);
    DestroyAll(m_characterPoses);
    std::vector<YRyxObjectRef<YRyxPose>> poses;
    // The member list is emptied before the first UnlistedBy call. Code that comes back to the
    // scene from there finds no poses, and the vector being walked cannot change under the loop.
    poses.swap(m_poses);
    for (const YRyxObjectRef<YRyxPose>& ref : poses)
        if (YRyxPose* pose = ref.Get()) pose->UnlistedBy(this);
}

// Leaves an empty list behind, so it serves both the destructor and Clear, after which the scene
// goes on being used. Pointers handed out by GetTakeInfo end here.
void YRyxScene::DeleteTakeInfos()
{
    for (int i = m_takeInfos.GetCount() - 1; i >= 0; --i)
        delete m_takeInfos[i];
    m_takeInfos.Clear();
}

// Brings the scene back to a bare state without replacing its lasting parts: the registry, the
// root node, the switcher (if it is still there) and the three settings objects stay and are
// emptied or reset in place. Scene info, owned objects, generic nodes and take descriptions are
// destroyed.
void YRyxScene::Clear()
{
    YRyxNode* root = GetRootNode();
    if (root)
    {
        // The count is read again on each pass because destroying one child may change what else
        // hangs under the root. A child is detached from the root before it is destroyed.
        while (root->GetChildCount(false) > 0)
        {
            YRyxNode* child = root->GetChild(root->GetChildCount(false) - 1);
            root->RemoveChild(child);
            m_manager.DestroyYRyxNode(child, true);
        }
        // Takes are removed from the end and the loop stops at one, so take 0 survives. With three
        // takes, index 2 goes first and then index 1.
        while (root->GetTakeNodeCount() > 1)
            root->RemoveTakeNode(root->GetTakeNodeCount() - 1);
    }
    // Looked up after the children went: a switcher put among them went too.
    if (YRyxNode* node = GetCameraSwitcher())
    {
        // Each of the following calls may lead to the switcher's destruction. The hold keeps the
        // node valid until the block ends, so the checks for a pending destruction can still be
        // made on it.
        YRyxTakeNodeContainer::Hold hold(node);
        node->SetName(kCameraSwitcherName);
        ResetCameraSwitcher();
        if (YRyxCameraSwitcher* switcher = node->IsDestroyPending() ? nullptr : node->GetCameraSwitcher())
            switcher->SetDefaultCameraIndex(0);
        // The pending check comes first on every pass, as a removal may itself have marked the
        // node, and a marked node is left alone.
        while (!node->IsDestroyPending() && node->GetTakeNodeCount() > 1)
            node->RemoveTakeNode(node->GetTakeNodeCount() - 1);
    }
    if (m_sceneInfo)
    {
        m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
        // The scene lives on after Clear, and a second Clear, the destructor and ForgetThumbnail
        // all test this pointer before using it.
        m_sceneInfo = nullptr;
    }
    DestroyOwnedObjects();
    // Index 0 is read afresh each time because the list shrinks under the loop. The loop ends only
    // when the count reaches zero, so a pass has to get its node off the list.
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
    // The settings are reset in place and not made anew, so pointers to these three objects remain
    // valid across a Clear.
    m_lightSettings->RestoreDefaultSettings();
    m_cameraSettings->RestoreDefaultSettings();
    m_timeSettings->RestoreDefaultSettings();
    m_currentTakeName = "";
    DeleteTakeInfos();
}

YRyxNode* YRyxScene::GetRootNode() const
{
    return m_entity->GetRootNode();
}

// The scene takes the node over and destroys it when it ends or when another one replaces it. Null
// is allowed and leaves the scene without a switcher.
void YRyxScene::ReplaceCameraSwitcher(YRyxNode* node)
{
    YRyxNode* current = GetCameraSwitcher();
    // Replacing the switcher by itself would destroy the node it keeps.
    if (node == current) return;
    // The new node may sit in the old one's subtree and go with it.
    const YRyxObjectRef<YRyxNode> replacement(node);
    // If the new node goes along with the old one, the reference gives null afterwards and the
    // scene has no switcher, instead of a pointer to a destroyed node.
    if (current) m_manager.DestroyYRyxNode(current, true);
    m_cameraSwitcher.Set(replacement.Get());
}

// ---------------------------------------------------------------------------------------------
// The registry

bool YRyxScene::ValidateNewName(YRyxObject& object, const char* name)
{
    return m_entity->ValidateNewName(object, name);
}

// The caller's list is emptied and filled with the registry's own pointers. They are borrowed: the
// caller must not delete them, and the list does not follow later changes of the registry.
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

// The registration is made from the node's side by giving it the scene's registry, so the answer
// is that of SetEntity. Null is refused with false.
bool YRyxScene::AddGenericNode(YRyxGenericNode* genericNode)
{
    return genericNode && genericNode->SetEntity(m_entity);
}

// Takes the node off without destroying it. Clear relies on this and destroys the node itself
// afterwards. One call may leave a node listed that was added more than once.
bool YRyxScene::RemoveGenericNode(YRyxGenericNode* genericNode)
{
    return genericNode && genericNode->SetEntity(nullptr);
}

YRyxDeformer* YRyxScene::GetDeformer(const char* name)
{
    return static_cast<YRyxDeformer*>(m_entity->GetDeformer(name));
}

int YRyxScene::GetDeformerCount(int type) const
{
    return m_entity->GetDeformerCount(type);
}

YRyxDeformer* YRyxScene::GetDeformer(int index, int type)
{
    return m_entity->GetDeformer(index, type);
}

bool YRyxScene::AddDeformer(YRyxDeformer* deformer)
{
    return m_entity->AddDeformer(deformer);
}

// False does not have to mean that the deformer was unknown: one added several times stays listed
// until every count is taken out. RemoveAndDestroyDeformer tells the two apart by the registry's
// last error.
bool YRyxScene::RemoveDeformer(YRyxDeformer* deformer)
{
    return m_entity->RemoveDeformer(deformer);
}

// ---------------------------------------------------------------------------------------------
// Characters, control-set plugs, character poses and poses

int YRyxScene::GetCharacterCount() const
{
    return m_characters.Count();
}

YRyxCharacter* YRyxScene::GetCharacter(int index) const
{
    return m_characters.Get(index);
}

// Returns the new character's index in the list, which is what GetCharacter and DestroyCharacter
// take. The prefix given to the name is "Constraint::".
int YRyxScene::CreateCharacter(const char* name)
{
    return m_characters.Append(new YRyxCharacter(m_manager, YRyxSdkManager::PrefixName("Constraint::", name)));
}

void YRyxScene::DestroyCharacter(int index)
{
    DestroyAt(m_characters, index);
}

int YRyxScene::GetControlSetPlugCount() const
{
    return m_controlSetPlugs.Count();
}

YRyxControlSetPlug* YRyxScene::GetControlSetPlug(int index) const
{
    return m_controlSetPlugs.Get(index);
}

int YRyxScene::CreateControlSetPlug(const char* name)
{
    return m_controlSetPlugs.Append(
        new YRyxControlSetPlug(m_manager, YRyxSdkManager::PrefixName("ControlSetPlug::", name)));
}

void YRyxScene::DestroyControlSetPlug(int index)
{
    DestroyAt(m_controlSetPlugs, index);
}

// Character poses sit in a list of plain pointers, unlike characters and control-set plugs, so the
// index is checked here and the pointer stays good until DestroyCharacterPose, Clear or the
// scene's end.
YRyxCharacterPose* YRyxScene::GetCharacterPose(int index) const
{
    return ItemOrNull(m_characterPoses, index);
}

int YRyxScene::CreateCharacterPose(const char* name)
{
    return Append(m_characterPoses, new YRyxCharacterPose(m_manager, YRyxSdkManager::PrefixName("Pose::", name)));
}

// The tag argument picks another constructor of the pose. The name prefix and the list are those
// of CreateCharacterPose, so indices from both methods count through one sequence.
int YRyxScene::CreateCharacterPoseToRead(const char* name)
{
    return Append(m_characterPoses, new YRyxCharacterPose(m_manager, YRyxSdkManager::PrefixName("Pose::", name),
                                                          YRyxCharacterPose::ToBeRead{}));
}

void YRyxScene::DestroyCharacterPose(int index)
{
    DestroyAt(m_characterPoses, index);
}

// Counts entries and not living poses: one that was destroyed elsewhere still counts until
// DropDestroyedPoses runs, and GetPose gives null for its index.
int YRyxScene::GetPoseCount() const
{
    return static_cast<int>(m_poses.size());
}

YRyxPose* YRyxScene::GetPose(int index) const
{
    // The test for a negative index has to come before the cast, which would turn -1 into a huge
    // unsigned value.
    return index >= 0 && index < static_cast<int>(m_poses.size()) ? m_poses[std::size_t(index)].Get() : nullptr;
}

// False has one meaning here, that the scene lists this pose already. Null and a pose under
// destruction answer true although nothing is stored, so true does not promise that GetPoseCount
// went up.
bool YRyxScene::AddPose(YRyxPose* pose)
{
    // Nothing to list: answered as a listing that the next read drops.
    if (!pose) return true;
    // A pose being destroyed is likewise answered as listed and not kept.
    if (!YRyxObjectRef<YRyxPose>(pose).Get()) return true;
    if (pose->IsListedBy(this)) return false;
    // The entry is stored before the pose is told. If the vector cannot grow and throws, the pose
    // does not believe itself listed by a scene that has no entry for it.
    m_poses.emplace_back(pose);
    pose->ListedBy(this);
    return true;
}

bool YRyxScene::RemovePose(YRyxPose* pose)
{
    auto found = std::find_if(m_poses.begin(), m_poses.end(),
                              [pose](const YRyxObjectRef<YRyxPose>& ref) { return ref.Get() == pose; });
    // The test for null is needed although the search has run: the reference to a destroyed pose
    // also gives null, so a null argument would match such an entry and the call after the erase
    // would go through a null pointer.
    if (!pose || found == m_poses.end()) return false;
    m_poses.erase(found);
    pose->UnlistedBy(this);
    return true;
}

bool YRyxScene::RemovePose(int index)
{
    // GetPose checks the range, which makes the iterator arithmetic below valid. An entry whose
    // pose was destroyed answers false and stays in place, and a removal moves the later poses
    // down by one index.
    YRyxPose* pose = GetPose(index);
    if (!pose) return false;
    m_poses.erase(m_poses.begin() + index);
    pose->UnlistedBy(this);
    return true;
}

// The poses are gone, so there is nobody to tell and UnlistedBy is not called. Later entries move
// down: of A, a destroyed one and C, C goes from index 2 to 1.
void YRyxScene::DropDestroyedPoses()
{
    std::erase_if(m_poses, [](const YRyxObjectRef<YRyxPose>& ref) { return ref.Get() == nullptr; });
}

// ---------------------------------------------------------------------------------------------
// Takes

std::vector<YRyxTakeNodeContainer*> YRyxScene::TakeObjects(bool withGenericNodes) const
{
    // The order is the switcher, then nodes, textures, materials and, when asked for, generic
    // nodes. FillTakeNameArray lists take names in this order. The pointers are bare, so a caller
    // whose work may destroy objects has to hold them, as ForEachHeld does.
    std::vector<YRyxTakeNodeContainer*> objects;
    objects.reserve(std::size_t(1 + m_entity->GetNodeCount() + m_entity->GetTextureCount() +
                                m_entity->GetMaterialCount() + m_entity->GetGenericNodeCount()));
    if (YRyxNode* switcher = GetCameraSwitcher()) objects.push_back(switcher);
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
template <class Operation>
bool YRyxScene::ForEachHeld(const std::vector<YRyxTakeNodeContainer*>& objects, Operation operation)
{
    // A deque builds each hold in place and does not move the ones already there when it grows, as
    // a vector would. All holds exist before the first operation runs.
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    for (YRyxTakeNodeContainer* object : objects)
        holds.emplace_back(object);
    // One failure makes the result false but does not stop the walk, so the remaining objects
    // still get the operation. Objects passed over do not count as failures, and an empty list
    // gives true.
    bool result = true;
    for (YRyxTakeNodeContainer* object : objects)
        if (!object->IsDestroyPending() && !operation(object)) result = false;
    return result;
}

template <class Operation> bool YRyxScene::ForEachTakeObject(bool withGenericNodes, Operation operation)
{
    // The list is gathered once, before the first operation. Objects that join the scene during
    // the walk are not visited.
    return ForEachHeld(TakeObjects(withGenericNodes), operation);
}

// The text given here goes out under error index 0. A null name leaves the text without an ending.
void YRyxScene::SetTakeError(const char* text, const char* name)
{
    YString message(text);
    if (name) message += name;
    m_error.SetLastError(0, message.ToChars());
}

bool YRyxScene::CreateTake(const char* name)
{
    // Generic nodes too: SetCurrentTake makes the take theirs, and one without it would be keyed in
    // its default take instead.
    const bool result =
        ForEachTakeObject(true, [name](YRyxTakeNodeContainer* object) { return object->CreateTakeNode(name) != nullptr; });
    // Nothing is undone on failure: objects that could make the take keep it, and one refusal
    // among them is enough for false.
    if (!result)
        SetTakeError("At least one node, texture or material already has a take called ", name);
    return result;
}

// Objects that have the take lose it even when others do not have it. With the take on two of
// three objects, both lose it and the answer is still false.
bool YRyxScene::RemoveTake(const char* name)
{
    const bool result =
        ForEachTakeObject(true, [name](YRyxTakeNodeContainer* object) { return object->RemoveTakeNode(name); });
    if (!result)
        SetTakeError("Not all nodes, textures and materials have a take called ", name);
    return result;
}

bool YRyxScene::SetCurrentTake(const char* name)
{
    // The name is stored before the objects are asked and stays when some of them lack the take,
    // so false means a partial switch and not that the old take is still current.
    m_currentTakeName = name;
    const bool result =
        ForEachTakeObject(true, [name](YRyxTakeNodeContainer* object) { return object->SetCurrentTakeNode(name); });
    if (!result) SetTakeError("Not all nodes have a take node called ", name);
    return result;
}

// The empty name stands for no chosen take. The 0 is a take index and not a name: each object goes
// back to its first take, and the answers are not looked at.
void YRyxScene::ClearCurrentTake()
{
    m_currentTakeName = "";
    ForEachTakeObject(true, [](YRyxTakeNodeContainer* object) { return object->SetCurrentTakeNode(0); });
}

// The strings already in the list are deleted first, so it must be empty or hold strings made with
// new. The caller owns the new ones and has to delete them, as FindTakeName does.
void YRyxScene::FillTakeNameArray(YArrayTemplate<YString*>& list)
{
    for (int i = list.GetCount() - 1; i >= 0; --i)
        delete list[i];
    list.Clear();
    // Keeps the first appearance of each name. If the first object has the takes A and B and the
    // next one B and C, the list becomes A, B, C.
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
    // The loop does not stop at a match, because each pass also deletes one of the strings that
    // FillTakeNameArray allocated.
    bool found = false;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        if (*names[i] == name) found = true;
        delete names[i];
    }
    return found;
}

// Refuses a description for a take that no object has. A stored description of the same name is
// overwritten in place, so a pointer to it from GetTakeInfo stays valid; otherwise the scene keeps
// a copy of its own.
bool YRyxScene::SetTakeInfo(const YRyxTakeInfo& takeInfo)
{
    if (!FindTakeName(takeInfo.mName)) return false;
    if (YRyxTakeInfo* stored = GetTakeInfo(takeInfo.mName))
        *stored = takeInfo;
    else
        m_takeInfos.Add(new YRyxTakeInfo(takeInfo));
    return true;
}

// Unlike SetTakeInfo, this asks neither whether an object has the take nor whether the name is
// described already. Of two descriptions with one name, GetTakeInfo finds the one nearer the
// front.
void YRyxScene::AddTakeInfo(const YRyxTakeInfo& takeInfo)
{
    // A description the list cannot take fails as its copy would: a read that went on without it
    // would lose the take.
    YAppendOwned(m_takeInfos, std::make_unique<YRyxTakeInfo>(takeInfo));
}

// The answer still belongs to the scene and ends with DeleteTakeInfos. Null means that no
// description has this name.
YRyxTakeInfo* YRyxScene::GetTakeInfo(const YString& name) const
{
    for (int i = 0; i < m_takeInfos.GetCount(); ++i)
        if (m_takeInfos[i]->mName == name) return m_takeInfos[i];
    return nullptr;
}

// Compares addresses and takes the thumbnail out of the scene info and of every take description
// that points to it. The thumbnail itself is not destroyed.
void YRyxScene::ForgetThumbnail(const YRyxThumbnail* thumbnail)
{
    if (m_sceneInfo && m_sceneInfo->GetSceneThumbnail() == thumbnail) m_sceneInfo->SetSceneThumbnail(nullptr);
    for (int i = 0; i < m_takeInfos.GetCount(); ++i)
        if (m_takeInfos[i]->GetTakeThumbnail() == thumbnail) m_takeInfos[i]->SetTakeThumbnail(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Layers, videos and deformers

namespace
{
// The object behind a connected plug; null when the plug is no property handler.
YRyxObject* ObjectOf(YPlug* plug)
{
    // The cast gives null for a null plug too, so the result of a source lookup can be passed in
    // without a test.
    auto* handler = dynamic_cast<YRyxPropertyHandler*>(plug);
    return handler ? handler->GetYRyxObject() : nullptr;
}

// The geometry of a node that is still there, held against a call-out that destroys it.
struct HeldGeometry
{
    // The object must be a node, as the cast is not checked. The hold keeps the geometry's memory
    // valid but does not stop its destruction from being asked for, so users still test
    // IsDestroyPending after call-outs.
    explicit HeldGeometry(YRyxTakeNodeContainer* object) : geometry(static_cast<YRyxNode*>(object)->GetGeometry())
    {
        if (geometry) hold.emplace(geometry);
    }
    YRyxGeometry* geometry;
    std::optional<YRyxNodeAttribute::Hold> hold;
};

// The element of a layer, looked up again after every call-out (a layer may go meanwhile).
template <class Element> Element* ElementOf(YRyxGeometry* geometry, int layer, Element* (YRyxLayer::*element)() const)
{
    // Null covers three cases that callers treat alike: the geometry is about to go, the layer is
    // no longer there, or the layer has no element of this kind.
    if (geometry->IsDestroyPending()) return nullptr;
    YRyxLayer* found = geometry->GetLayer(layer);
    return found ? (found->*element)() : nullptr;
}

// Which sources (by connection position) no element of the geometry holds in its direct array or
// names by an entry; none when an element with neither direct entries nor indices takes them all.
template <class Element, class Item>
std::vector<bool> UnnamedSources(YRyxGeometry* geometry, Element* (YRyxLayer::*element)() const,
                                 const std::vector<Item*>& sources)
{
    // Starts with every source unnamed and strikes out those that are used. With sources A, B, C
    // and one element whose entries are 0, 0, 2, only position 1 stays true.
    std::vector<bool> unnamed(sources.size(), true);
    std::unordered_set<const Item*> held;
    for (int layer = 0; layer < geometry->GetLayerCount(); ++layer)
    {
        const Element* found = ElementOf(geometry, layer, element);
        if (!found) continue;
        // Such an element will take all sources in BuildLayersDirectArray, so none is left over.
        // The empty vector says so, since the caller loops over its size.
        if (found->mReferenceMode == YRyxLayerElement::eDirect && found->mIndexArray.GetCount() == 0 &&
            found->mDirectArray.GetCount() == 0)
            return {};
        for (int i = 0; i < found->mDirectArray.GetCount(); ++i)
            held.insert(found->mDirectArray[i]);
        // Entries are read as connection positions. Negative ones and those past the last source
        // name nothing and are ignored, and the sign is tested before the cast.
        for (int i = 0; i < found->mIndexArray.GetCount(); ++i)
            if (const int k = found->mIndexArray[i]; k >= 0 && std::size_t(k) < sources.size()) unnamed[std::size_t(k)] = false;
    }
    // A position whose plug led to no object is struck out as well, so null is not handed out as a
    // leftover source.
    for (std::size_t k = 0; k < sources.size(); ++k)
        if (!sources[k] || held.count(sources[k])) unnamed[k] = false;
    return unnamed;
}

// The name after its first "::" (the whole name when it has none).
std::string WithoutFirstPrefix(const char* name)
{
    // A null name counts as empty. Only the first "::" is cut: "A::B::C" becomes "B::C".
    const std::string text(name ? name : "");
    const std::size_t colons = text.find("::");
    return colons == std::string::npos ? text : text.substr(colons + 2);
}
} // namespace

// Only the registry's nodes, without the separate look at the switcher that TakeObjects makes. The
// pointers are bare and are meant to go straight into ForEachHeld.
std::vector<YRyxTakeNodeContainer*> YRyxScene::RegisteredNodes() const
{
    std::vector<YRyxTakeNodeContainer*> nodes;
    nodes.reserve(std::size_t(m_entity->GetNodeCount()));
    for (int i = 0; i < m_entity->GetNodeCount(); ++i)
        nodes.push_back(m_entity->GetNode(i));
    return nodes;
}

template <class Element> void YRyxScene::ConnectLayerObjects(Element* (YRyxLayer::*element)() const)
{
    // For each node with a geometry, the objects in its layer elements' direct arrays become
    // sources of the node. BuildLayersDirectArray goes the other way and fills the arrays from the
    // sources. The operation answers true throughout, and the result of the walk is not used.
    ForEachHeld(RegisteredNodes(),
                [element](YRyxTakeNodeContainer* object)
                {
                    HeldGeometry held(object);
                    if (!held.geometry) return true;
                    for (int layer = 0; layer < held.geometry->GetLayerCount(); ++layer)
                    {
                        Element* found = ElementOf(held.geometry, layer, element);
                        const int32_t mode = found ? found->mReferenceMode : -1;
                        if (mode != YRyxLayerElement::eDirect && mode != YRyxLayerElement::eIndexToDirect) continue;
                        // The element is looked up again before each entry because the ConnectSrc
                        // of the previous pass may have changed or removed it. A null ends the
                        // loop, and found is tested again after it.
                        for (int i = 0; (found = ElementOf(held.geometry, layer, element)) &&
                                        i < found->mDirectArray.GetCount();
                             ++i)
                        {
                            YRyxTakeNodeContainer* connected = found->mDirectArray[i];
                            YRyxPropertyHandler* handler = object->GetPropertyHandler();
                            if (!connected || !handler || object->IsDestroyPending()) continue;
                            YRyxPropertyHandler* source = connected->GetPropertyHandler();
                            // The check keeps one connection per object when the same material or
                            // texture stands in several entries or layers.
                            if (source && !handler->IsConnectedSrc(source)) handler->ConnectSrc(source, 0);
                        }
                        if (mode != YRyxLayerElement::eIndexToDirect || !found) continue;
                        // Entries past the end of the direct array are set to -1, while negative
                        // ones stay as they are. With two direct entries, the indices 0, 1, 2, 5
                        // become 0, 1, -1, -1.
                        const int count = found->mDirectArray.GetCount();
                        for (int i = 0; i < found->mIndexArray.GetCount(); ++i)
                            if (found->mIndexArray[i] >= count) found->mIndexArray[i] = -1;
                    }
                    return true;
                });
}

void YRyxScene::ConnectMaterials()
{
    ConnectLayerObjects(&YRyxLayer::GetMaterials);
}

void YRyxScene::ConnectTextures()
{
    ConnectLayerObjects(&YRyxLayer::GetTextures);
}

namespace
{
// Gives the object a new clip playing the file, unless it has no file or its first source is an
// object already. The texts are copies: the clip's file name reaches the object it joins.
void ConnectNewVideo(YRyxSdkManager& manager, YRyxTakeNodeContainer* object, const char* fileName,
                     const char* relativeFileName, const YString& videoName)
{
    YRyxPropertyHandler* handler = object->GetPropertyHandler();
    // Only a null file name means no file. An empty one goes on and gets a clip whose file name is
    // left unset.
    if (!fileName || !handler) return;
    // Just the first source is looked at. One that leads to no object does not stop a new clip
    // from being connected.
    if (handler->GetSrcCount() > 0 && ObjectOf(handler->GetSrc(0))) return;
    const YString file(fileName);
    const YString relativeFile(relativeFileName ? relativeFileName : "");
    YRyxVideo* video = manager.CreateYRyxVideo(videoName.ToChars());
    if (!video) return;
    // A clip that could not take its file name ran out of memory, as a failed operator new.
    if (*fileName) YRequireGrowth(video->SetFileName(file.ToChars()));
    if (relativeFileName && *relativeFileName) YRequireGrowth(video->SetRelativeFileName(relativeFile.ToChars()));
    // Creating the clip and setting its names may have led to the object's destruction. It is
    // still held by the walk in ConnectVideos, so it can be asked, and a marked object gets no
    // connection.
    if (!object->IsDestroyPending()) handler->ConnectSrc(video->GetPropertyHandler(), 0);
}
} // namespace

void YRyxScene::ConnectVideos()
{
    std::vector<YRyxTakeNodeContainer*> textures;
    for (int i = 0; i < m_entity->GetTextureCount(); ++i)
        textures.push_back(static_cast<YRyxTexture*>(m_entity->GetTexture(i)));
    YRyxSdkManager& manager = m_manager;
    ForEachHeld(textures,
                [&manager](YRyxTakeNodeContainer* object)
                {
                    auto* texture = static_cast<YRyxTexture*>(object);
                    const char* mediaName = texture->GetMediaName();
                    // A missing or empty media name falls back to the texture's own name without
                    // its namespace prefix. Either way the text is copied before the clip is made.
                    const YString videoName = mediaName && *mediaName ? YString(mediaName)
                                                                      : texture->GetNameWithoutNameSpacePrefix();
                    ConnectNewVideo(manager, texture, texture->GetFileName(), texture->GetRelativeFileName(),
                                    videoName);
                    return true;
                });
    // Light gobos: every node the manager made, not only this scene's. The clip is named after
    // the file and gets no relative file name.
    std::vector<YRyxTakeNodeContainer*> nodes;
    for (int i = 0; i < manager.GetYRyxNodeCount(); ++i)
        nodes.push_back(manager.GetYRyxNode(i));
    ForEachHeld(nodes,
                [&manager](YRyxTakeNodeContainer* object)
                {
                    YRyxLight* light = static_cast<YRyxNode*>(object)->GetLight();
                    // A node without a light, or with a light that has no file name, ends here and
                    // gets no clip.
                    const char* fileName = light ? light->GetFileName() : nullptr;
                    if (!fileName) return true;
                    const YString file(fileName);
                    ConnectNewVideo(manager, object, file.ToChars(), nullptr, ExtractFileName(file.ToChars(), true));
                    return true;
                });
}

// Each referenced source lands once, in source order; the index entries are then renamed from
// the original values in one pass.
template <class Element>
void YRyxScene::BuildLayersDirectArray(Element* (YRyxLayer::*element)() const, int classId)
{
    using Item = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<Element>().mDirectArray[0])>>;
    // On entry the index arrays hold connection positions among the node's sources; afterwards
    // they hold positions in the element's direct array. The step is not repeatable for that
    // reason: a second run would read the new indices as connection positions.
    ForEachHeld(RegisteredNodes(),
                [element, classId](YRyxTakeNodeContainer* object)
                {
                    HeldGeometry held(object);
                    YRyxPropertyHandler* handler = object->GetPropertyHandler();
                    if (!held.geometry || !handler) return true;
                    // Positions count the sources of the given class alone, so index 0 is the
                    // first material or texture and not the node's first source of any kind. The
                    // class filter is also what the unchecked cast below rests on.
                    std::vector<Item*> sources(std::size_t(handler->GetSrcCount(classId)));
                    for (std::size_t k = 0; k < sources.size(); ++k)
                        sources[k] = static_cast<Item*>(ObjectOf(handler->GetSrc(classId, int(k))));
                    // Sources that no element holds or names (a material no polygon uses) go to the
                    // first index-to-direct element: left out, they would leave the geometry.
                    std::vector<bool> unnamed = UnnamedSources(held.geometry, element, sources);
                    for (int layer = 0; layer < held.geometry->GetLayerCount(); ++layer)
                    {
                        Element* found = ElementOf(held.geometry, layer, element);
                        if (!found) continue;
                        // With sources A, B, C and entries 2, 0 the direct array receives C, then
                        // A. A repeated entry appends its source again, and entries out of range
                        // add nothing.
                        if (found->mReferenceMode == YRyxLayerElement::eDirect && found->mIndexArray.GetCount() > 0)
                        {
                            // Entries name the connections the element holds, in its order; they
                            // go once they are used.
                            for (int i = 0; i < found->mIndexArray.GetCount(); ++i)
                            {
                                const int k = found->mIndexArray[i];
                                if (k >= 0 && std::size_t(k) < sources.size()) YAppend(found->mDirectArray, sources[std::size_t(k)]);
                            }
                            found->mIndexArray.Clear();
                        }
                        else if (found->mReferenceMode == YRyxLayerElement::eDirect)
                        {
                            // Sources are taken from the array's present length onward: one that
                            // already holds A gets B and C out of A, B, C. An array as long as the
                            // source list or longer is left alone.
                            while (std::size_t(found->mDirectArray.GetCount()) < sources.size())
                                YAppend(found->mDirectArray, sources[std::size_t(found->mDirectArray.GetCount())]);
                        }
                        else if (found->mReferenceMode == YRyxLayerElement::eIndexToDirect)
                        {
                            // the sources the entries name, in source order: taken from the entries,
                            // not from every source, since each layer of a node may name its own
                            std::vector<int> used;
                            for (int i = 0; i < found->mIndexArray.GetCount(); ++i)
                            {
                                const int k = found->mIndexArray[i];
                                if (k >= 0 && std::size_t(k) < sources.size()) used.push_back(k);
                            }
                            for (std::size_t k = 0; k < unnamed.size(); ++k)
                                if (unnamed[k]) used.push_back(int(k));
                            // Emptied after the first index-to-direct element has taken the
                            // leftovers, so later layers do not receive them a second time.
                            unnamed.clear();
                            // Sorting gives source order and brings duplicates together for the
                            // erase. The lower_bound below also needs the sorted order.
                            std::sort(used.begin(), used.end());
                            used.erase(std::unique(used.begin(), used.end()), used.end());
                            // Holds, for each used source, where it landed in the direct array,
                            // which may have had entries before. With sources A, B, C, D, entries
                            // 3, 1, 3 and no leftovers, used is 1, 3; an empty direct array
                            // becomes B, D, and the entries become 1, 0, 1.
                            std::vector<int> position(used.size());
                            for (std::size_t u = 0; u < used.size(); ++u)
                                position[u] = YAppend(found->mDirectArray, sources[std::size_t(used[u])]);
                            for (int i = 0; i < found->mIndexArray.GetCount(); ++i)
                            {
                                const int k = found->mIndexArray[i];
                                // Entries that name no source were left out of used, so the search
                                // would not find them. They keep their value.
                                if (k < 0 || std::size_t(k) >= sources.size()) continue;
                                const auto at = std::lower_bound(used.begin(), used.end(), k);
                                found->mIndexArray[i] = position[std::size_t(at - used.begin())];
                            }
                        }
                    }
                    return true;
                });
}

void YRyxScene::BuildMaterialLayersDirectArray()
{
    // The class id has to belong to the same kind of object as the element's direct array, since
    // the sources it selects are cast to that type unchecked.
    BuildLayersDirectArray(&YRyxLayer::GetMaterials, YRyxMaterial::GetClassID());
}

void YRyxScene::BuildTextureLayersDirectArray()
{
    BuildLayersDirectArray(&YRyxLayer::GetTextures, YRyxTexture::GetClassID());
}

void YRyxScene::BuildYRyxDeformerFromYRyxLink()
{
    // Names taken by the registry's deformers and those made here, and for each base name the
    // next number to try, so that many links to nodes of one name stay linear.
    std::unordered_set<std::string> taken;
    for (int i = 0; i < m_entity->GetDeformerCount(); ++i)
        if (YRyxObject* deformer = m_entity->GetDeformer(i)) taken.insert(deformer->GetName());
    std::unordered_map<std::string, int> nextNumber;
    auto clusterName = [&taken, &nextNumber](const std::string& base)
    {
        std::string name = "SubDeformer::" + base;
        int& number = nextNumber[base];
        // The first link to a base name gets the plain name, the next one " 1", then " 2". Once
        // the number is above zero the plain name is known to be taken, and counting goes on from
        // the last number instead of starting again. Names already in the registry are stepped
        // over.
        if (number > 0 || taken.count(name))
        {
            do
                name = "SubDeformer::" + base + " " + std::to_string(++number);
            while (taken.count(name));
        }
        taken.insert(name);
        return name;
    };
    YRyxSdkManager& manager = m_manager;
    YRyxEntity* entity = m_entity;
    // Each node whose geometry has links gets one skin as its source, and each link with a node
    // becomes a cluster that is a source of that skin. The link's node becomes a source of the
    // cluster, and the associate model a source of the property SrcModelReference.
    // BuildYRyxLinkFromYRyxDeformer reads the same connections back.
    ForEachHeld(
        RegisteredNodes(),
        [&](YRyxTakeNodeContainer* object)
        {
            auto* node = static_cast<YRyxNode*>(object);
            HeldGeometry held(object);
            if (!held.geometry || held.geometry->GetLinkCount() <= 0 || !node->GetPropertyHandler()) return true;
            YRyxDeformer* skin = manager.CreateYRyxDeformer(("Skin " + WithoutFirstPrefix(node->GetName())).c_str(), "Skin");
            if (!skin) return true;
            // The skin was made during the walk, so the walk's own holds do not cover it. Without
            // this one, the pending checks on it below could read a destroyed object.
            YRyxTakeNodeContainer::Hold skinHold(skin);
            entity->AddDeformer(skin);
            node->GetPropertyHandler()->ConnectSrc(skin->GetPropertyHandler(), 0);
            for (int i = 0; !held.geometry->IsDestroyPending() && i < held.geometry->GetLinkCount(); ++i)
            {
                YRyxLink* link = held.geometry->GetLink(i);
                YRyxNode* linkNode = link ? link->GetLink() : nullptr;
                // A link without a node gets no cluster and uses up no name.
                if (!linkNode) continue;
                YRyxDeformer* cluster = manager.CreateYRyxDeformer(
                    clusterName("Cluster " + WithoutFirstPrefix(linkNode->GetName())).c_str(), "Cluster");
                if (!cluster) continue;
                YRyxTakeNodeContainer::Hold clusterHold(cluster);
                entity->AddDeformer(cluster);
                *cluster = *link;
                YRyxNode* model = link->GetAssociateModel();
                // Each connection may call out, so both ends are asked again before the next one
                // is made. One that is about to go skips its own connections and the loop carries
                // on.
                if (!cluster->IsDestroyPending() && !linkNode->IsDestroyPending())
                    cluster->GetPropertyHandler()->ConnectSrc(linkNode->GetPropertyHandler(), 0);
                // A cluster without the property, or a link without an associate model, simply
                // goes without this connection.
                if (model && !cluster->IsDestroyPending() && !model->IsDestroyPending())
                    if (YProperty* reference = cluster->GetPropertyHandler()->FindPropertyByName("SrcModelReference"))
                        reference->ConnectSrc(model->GetPropertyHandler(), 0);
                if (!cluster->IsDestroyPending() && !skin->IsDestroyPending())
                    skin->GetPropertyHandler()->ConnectSrc(cluster->GetPropertyHandler(), 0);
            }
            return true;
        });
}

void YRyxScene::BuildYRyxLinkFromYRyxDeformer()
{
    std::vector<YRyxTakeNodeContainer*> skins;
    // The skins are collected before any link is made, so the walk runs over a fixed list of held
    // objects. The ++slot steps past the skin just found.
    for (std::size_t slot = 0; YRyxDeformer* skin = m_entity->NextDeformer(YRyxDeformer::eSkin, slot); ++slot)
        skins.push_back(skin);
    YRyxSdkManager& manager = m_manager;
    ForEachHeld(
        skins,
        [&manager](YRyxTakeNodeContainer* object)
        {
            YRyxPropertyHandler* skin = object->GetPropertyHandler();
            // A skin's destinations are the objects it is a source of. Those that are not nodes
            // are passed over by the checked cast below.
            for (int d = 0; skin && !object->IsDestroyPending() && d < skin->GetDstCount(); ++d)
            {
                auto* node = dynamic_cast<YRyxNode*>(ObjectOf(skin->GetDst(d)));
                if (!node) continue;
                // The walk holds the skins and not the nodes they lead to, so the node and its
                // geometry need holds of their own here.
                YRyxTakeNodeContainer::Hold nodeHold(node);
                HeldGeometry held(node);
                for (int s = 0; held.geometry && !held.geometry->IsDestroyPending() && !object->IsDestroyPending() &&
                                s < skin->GetSrcCount(YRyxDeformer::GetClassID());
                     ++s)
                {
                    auto* cluster = dynamic_cast<YRyxDeformer*>(ObjectOf(skin->GetSrc(YRyxDeformer::GetClassID(), s)));
                    // Sources of the deformer class may be of other types as well, and just the
                    // clusters become links.
                    if (!cluster || cluster->GetDeformerType() != YRyxDeformer::eCluster) continue;
                    YRyxTakeNodeContainer::Hold clusterHold(cluster);
                    YRyxLink* link = manager.CreateYRyxLink();
                    if (!link) continue;
                    *link = *cluster;
                    YRyxPropertyHandler* handler = cluster->GetPropertyHandler();
                    // The first node among the cluster's sources becomes the link's node. With no
                    // such source, SetLink is not called and the link keeps what the copy gave it.
                    if (handler && handler->GetSrcCount(YRyxNode::GetClassID()) > 0)
                        link->SetLink(dynamic_cast<YRyxNode*>(ObjectOf(handler->GetSrc(YRyxNode::GetClassID(), 0))));
                    YProperty* reference = handler ? handler->FindPropertyByName("SrcModelReference") : nullptr;
                    if (reference && reference->GetSrcCount(YRyxNode::GetClassID()) > 0)
                        link->SetAssociateModel(
                            dynamic_cast<YRyxNode*>(ObjectOf(reference->GetSrc(YRyxNode::GetClassID(), 0))));
                    // The link joins the geometry last, once its node and associate model are set.
                    // Links that the geometry already has are neither removed nor compared.
                    held.geometry->AddLink(link);
                }
            }
            return true;
        });
}

// Returns only when the registry counts no deformer of the type. A null from NextDeformer ends a
// pass and not the work: the count decides whether another pass starts from slot 0.
void YRyxScene::RemoveAndDestroyDeformers(int type)
{
    // Walked from a slot that moves on, not from the front each time, which would be quadratic in
    // the deformers; a pass that may have missed some (renumbered slots) is followed by another.
    std::size_t slot = 0;
    for (;;)
    {
        YRyxDeformer* deformer = m_entity->NextDeformer(type, slot);
        if (deformer == nullptr)
        {
            if (m_entity->GetDeformerCount(type) == 0) return;
            slot = 0;
            continue;
        }
        RemoveAndDestroyDeformer(deformer);
    }
}

// The registry answers false with eDeformerStillInUse while counts remain, so a deformer added
// three times takes three calls, the last of which gives true. Any other error ends the loop too,
// as for a deformer that is not listed.
void YRyxScene::RemoveAndDestroyDeformer(YRyxDeformer* deformer)
{
    // A deformer added more than once stays listed after one removal: take out every count
    // before it goes, so that nothing destroyed stays listed.
    while (!m_entity->RemoveDeformer(deformer) && m_entity->GetLastErrorID() == YRyxEntity::eDeformerStillInUse)
    {
    }
    m_manager.DestroyYRyxDeformer(deformer);
}

// The first run ends only when the registry counts no cluster, so the second one, with type 0,
// starts without them.
void YRyxScene::RemoveYRyxDeformers()
{
    RemoveAndDestroyDeformers(YRyxDeformer::eCluster);
    RemoveAndDestroyDeformers(0);
}

} // namespace ryxsdk_600
