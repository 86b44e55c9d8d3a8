// A scene noted before a read and put back after a failed one.
#include "scene/yryxscenerestore.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
template <class T> void SwapArrays(YArrayTemplate<T>& a, YArrayTemplate<T>& b)
{
    YArrayTemplate<T> kept = a;
    a = b;
    b = kept;
}

// The items of one array into another that holds none, or an exchange of the two when it holds
// some; a failure leaves both as they were.
template <class T> void MoveArray(YArrayTemplate<T>& from, YArrayTemplate<T>& to)
{
    if (to.GetCount() != 0)
    {
        SwapArrays(from, to);
        return;
    }
    if (from.GetCount() == 0) return;
    to = from;
    if (to.GetCount() != from.GetCount())
    {
        to.Clear();
        throw std::bad_alloc();
    }
    from.Clear();
}

bool SameXYZ(const YRyxVector4& a, const YRyxVector4& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Moves the generic nodes of one scene's registry into another's, each listing taken out whole.
void MoveGenericNodes(YRyxScene& from, YRyxScene& to)
{
    while (from.GetGenericNodeCount() > 0)
    {
        YRyxGenericNode* genericNode = from.GetGenericNode(0);
        to.AddGenericNode(genericNode);
        while (from.GetGenericNodeCount() > 0 && from.GetGenericNode(0) == genericNode)
            from.GetEntity()->RemoveGenericNode(genericNode);
    }
}

// Moves the deformers of one scene's registry into another's, in their order, each listing taken
// out whole.
void MoveDeformers(YRyxScene& from, YRyxScene& to)
{
    YRyxEntity& entity = *from.GetEntity();
    while (entity.GetDeformerCount(0) > 0)
    {
        YRyxDeformer* deformer = entity.GetDeformer(0, 0);
        to.AddDeformer(deformer);
        // A deformer listed more than once stays listed after one removal.
        while (entity.GetDeformerCount(0) > 0 && entity.GetDeformer(0, 0) == deformer)
            if (!entity.RemoveDeformer(deformer) && entity.GetLastErrorID() != YRyxEntity::eDeformerStillInUse) return;
    }
}

// Moves the children of one node under another, in their order.
void MoveChildren(YRyxNode* from, YRyxNode* to)
{
    if (!from || !to) return;
    YRyxTakeNodeContainer::Hold holdFrom(from);
    YRyxTakeNodeContainer::Hold holdTo(to);
    while (!from->IsDestroyPending() && !to->IsDestroyPending() && from->GetChildCount(false) > 0)
    {
        YRyxNode* child = from->GetChild(0);
        to->AddChild(child);
        // A child that would not move would be met again and again.
        if (child->GetParent() == from) break;
    }
}

template <class T> void DestroyAll(std::vector<YRyxObjectRef<T>>& objects, bool (YRyxSdkManager::*destroy)(T*),
                                   YRyxSdkManager& manager)
{
    for (const YRyxObjectRef<T>& ref : objects)
        if (T* object = ref.Get()) (manager.*destroy)(object);
}

// What the registry lists now and did not list when the scene was noted, held until it goes.
struct YRyxAddedMedia
{
    YRyxAddedMedia(YRyxEntity& entity, const std::unordered_set<const void*>& listed)
    {
        for (int i = 0; i < entity.GetMaterialCount(); ++i)
            if (!listed.count(entity.GetMaterial(i))) materials.emplace_back(entity.GetMaterial(i));
        for (int i = 0; i < entity.GetTextureCount(); ++i)
            if (!listed.count(entity.GetTexture(i))) textures.emplace_back(entity.GetTexture(i));
        for (int i = 0; i < entity.GetVideoCount(); ++i)
            if (!listed.count(entity.GetVideo(i))) videos.emplace_back(entity.GetVideo(i));
        for (int i = 0; i < entity.GetDeformerCount(0); ++i)
            if (!listed.count(entity.GetDeformer(i, 0))) deformers.emplace_back(entity.GetDeformer(i, 0));
        for (int i = 0; i < entity.GetGenericNodeCount(); ++i)
            if (!listed.count(entity.GetGenericNode(i))) genericNodes.emplace_back(entity.GetGenericNode(i));
    }

    // Each goes through the manager, which takes it out of every registry.
    void Destroy(YRyxSdkManager& manager)
    {
        DestroyAll(genericNodes, &YRyxSdkManager::DestroyYRyxGenericNode, manager);
        DestroyAll(deformers, &YRyxSdkManager::DestroyYRyxDeformer, manager);
        DestroyAll(materials, &YRyxSdkManager::DestroyYRyxMaterial, manager);
        DestroyAll(textures, &YRyxSdkManager::DestroyYRyxTexture, manager);
        DestroyAll(videos, &YRyxSdkManager::DestroyYRyxVideo, manager);
    }

    std::vector<YRyxObjectRef<YRyxMaterial>> materials;
    std::vector<YRyxObjectRef<YRyxTexture>> textures;
    std::vector<YRyxObjectRef<YRyxVideo>> videos;
    std::vector<YRyxObjectRef<YRyxDeformer>> deformers;
    std::vector<YRyxObjectRef<YRyxGenericNode>> genericNodes;
};
} // namespace

std::size_t YRyxSceneRestore::RoomFor(std::size_t takeObjects)
{
    constexpr std::size_t kBase = std::size_t(1) << 20;
    constexpr std::size_t kPerObject = 256;
    constexpr std::size_t kMost = std::size_t(64) << 20;
    return std::min(kMost, kBase + kPerObject * takeObjects);
}

YRyxSceneRestore::YRyxSceneRestore(YRyxScene& scene) : m_manager(scene.GetSdkManager()), m_scene(&scene)
{
    YRyxEntity* entity = scene.GetEntity();
    m_nodes.reserve(std::size_t(entity->GetNodeCount()));
    for (int i = 0; i < entity->GetNodeCount(); ++i)
        m_nodes.insert(entity->GetNode(i));
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
    {
        YRyxMaterial* material = entity->GetMaterial(i);
        m_listed.insert(material);
        m_materialOrder.emplace_back(material->GetName());
    }
    for (int i = 0; i < entity->GetTextureCount(); ++i)
    {
        YRyxTexture* texture = entity->GetTexture(i);
        m_listed.insert(texture);
        m_textureOrder.emplace_back(texture->GetName());
    }
    for (int i = 0; i < entity->GetVideoCount(); ++i)
    {
        YRyxVideo* video = entity->GetVideo(i);
        m_listed.insert(video);
        m_videoOrder.emplace_back(video->GetName());
    }
    for (int i = 0; i < entity->GetDeformerCount(0); ++i)
        m_listed.insert(entity->GetDeformer(i, 0));
    for (int i = 0; i < entity->GetGenericNodeCount(); ++i)
        m_listed.insert(entity->GetGenericNode(i));

    const std::vector<YRyxTakeNodeContainer*> objects = scene.TakeObjects(true);
    m_takes.reserve(objects.size());
    for (YRyxTakeNodeContainer* object : objects)
    {
        TakeState state{YRyxObjectRef<YRyxTakeNodeContainer>(object), object->GetTakeNodeCount(),
                        object->GetCurrentTakeNodeIndex(), object->GetPropertyCount(), false, {}, {}};
        if (auto* node = dynamic_cast<YRyxNode*>(object))
        {
            state.node = true;
            YRyxVector4 value;
            node->GetDefaultT(value);
            std::copy(value.mData, value.mData + 3, state.translation);
            node->GetDefaultR(value);
            std::copy(value.mData, value.mData + 3, state.rotation);
        }
        m_takes.push_back(std::move(state));
    }

    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        m_owned.insert(scene.GetCharacter(i));
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
        m_owned.insert(scene.GetControlSetPlug(i));
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
        m_owned.insert(scene.GetCharacterPose(i));
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (YRyxPose* pose = scene.GetPose(i)) m_poses.emplace_back(pose);
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i)
        m_takeInfos.push_back(*scene.GetTakeInfo(i));
    m_currentTake = scene.m_currentTakeName;

    const auto note = [this](int count, auto get)
    {
        for (int i = 0; i < count; ++i)
            m_managerObjects.push_back(get(i));
    };
    YRyxSdkManager& manager = m_manager;
    m_managerObjects.reserve(std::size_t(manager.GetYRyxNodeCount() + manager.GetYRyxMaterialCount() +
                                         manager.GetYRyxTextureCount() + manager.GetYRyxVideoCount() +
                                         manager.GetYRyxPoseCount()));
    note(manager.GetYRyxNodeCount(), [&manager](int i) { return manager.GetYRyxNode(i); });
    note(manager.GetYRyxMaterialCount(), [&manager](int i) { return manager.GetYRyxMaterial(i); });
    note(manager.GetYRyxTextureCount(), [&manager](int i) { return manager.GetYRyxTexture(i); });
    note(manager.GetYRyxVideoCount(), [&manager](int i) { return manager.GetYRyxVideo(i); });
    note(manager.GetYRyxPoseCount(), [&manager](int i) { return manager.GetYRyxPose(i); });
    std::sort(m_managerObjects.begin(), m_managerObjects.end());

    m_room.reset(new char[RoomFor(m_takes.size())]);

    // The settings' copies live in a scene of their own: the camera settings need one.
    m_held = m_manager.CreateYRyxScene();
    if (!m_held) return;
    try
    {
        *m_held->m_lightSettings = *scene.m_lightSettings;
        *m_held->m_cameraSettings = *scene.m_cameraSettings;
        *m_held->m_timeSettings = *scene.m_timeSettings;
    }
    catch (...)
    {
        // No destructor runs for a constructor that throws.
        m_manager.DestroyYRyxScene(m_held, true);
        throw;
    }
}

YRyxSceneRestore::~YRyxSceneRestore()
{
    if (m_done) return;
    // Putting the scene back may itself run short of memory: what is left stays as it is.
    try
    {
        Restore();
    }
    catch (...)
    {
    }
}

bool YRyxSceneRestore::Alive(const YRyxScene* scene) const
{
    if (!scene) return false;
    for (int i = 0; i < m_manager.GetYRyxSceneCount(); ++i)
        if (m_manager.GetYRyxScene(i) == scene) return true;
    return false;
}

void YRyxSceneRestore::SetAside()
{
    if (m_setAside || !m_held) return;
    YRyxScene& scene = *m_scene;
    YRyxScene& held = *m_held;
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* heldRoot = held.GetRootNode();
    // Copied first: a failure there leaves the scene untouched.
    if (root && heldRoot) *heldRoot = *root;
    MoveChildrenOrPutBack(root, heldRoot);
    m_setAside = true;
    // The switcher itself is set aside, the held scene's new one standing in: the read may replace
    // the scene's switcher (destroying it), and a failure gives back the node the caller had.
    if (scene.GetCameraSwitcher() && held.GetCameraSwitcher())
    {
        std::swap(scene.m_cameraSwitcher, held.m_cameraSwitcher);
        m_switcherAside = true;
        m_standIn = scene.GetCameraSwitcher();
    }
    std::swap(scene.m_characters, held.m_characters);
    std::swap(scene.m_controlSetPlugs, held.m_controlSetPlugs);
    std::swap(scene.m_sceneInfo, held.m_sceneInfo);
    // Each step goes on where a failure stopped it: after one, the room held for putting back is
    // given up and the steps run again, so that the scene is set aside whole when it is put back.
    const auto moveRest = [&]
    {
        MoveArray(scene.m_characterPoses, held.m_characterPoses);
        scene.DropDestroyedPoses();
        while (scene.GetPoseCount() > 0)
        {
            m_posesAside.emplace_back(scene.GetPose(0));
            scene.RemovePose(0);
        }
        MoveGenericNodes(scene, held);
        // The RYX reader destroys the deformers it finds listed once it has made its links.
        MoveDeformers(scene, held);
        MoveArray(scene.m_takeInfos, held.m_takeInfos);
        if (held.m_currentTakeName.IsEmpty() && !scene.m_currentTakeName.IsEmpty())
        {
            held.m_currentTakeName = scene.m_currentTakeName;
            scene.m_currentTakeName = "";
        }
    };
    try
    {
        moveRest();
    }
    catch (...)
    {
        m_room.reset();
        moveRest();
        throw;
    }
}

void YRyxSceneRestore::MoveChildrenOrPutBack(YRyxNode* from, YRyxNode* to)
{
    if (!from || !to) return;
    YRyxNode* moving = nullptr;
    try
    {
        YRyxTakeNodeContainer::Hold holdFrom(from);
        YRyxTakeNodeContainer::Hold holdTo(to);
        while (!from->IsDestroyPending() && !to->IsDestroyPending() && from->GetChildCount(false) > 0)
        {
            moving = from->GetChild(0);
            to->AddChild(moving);
            // A child that would not move would be met again and again.
            if (moving->GetParent() == from) break;
        }
        // The list of the children is made on its first asking: asked here, where a failure puts
        // them back, and not first when they are destroyed after a read that succeeded.
        moving = nullptr;
        to->GetChildCount(false);
    }
    catch (...)
    {
        // The children go back in their order, the room held for putting back given up first: those
        // moved (and the one under way, wherever it was left) come after those that stayed, which
        // then move behind them.
        m_room.reset();
        if (moving && !moving->GetParent()) to->AddChild(moving);
        const int stayed = from->GetChildCount(false);
        MoveChildren(to, from);
        for (int i = 0; i < stayed; ++i)
        {
            YRyxNode* child = from->GetChild(0);
            to->AddChild(child);
            from->AddChild(child);
        }
        throw;
    }
}

void YRyxSceneRestore::Keep()
{
    if (m_done) return;
    m_room.reset();
    // The deformers, which a clear leaves, come back before the read's own, as a clear and the
    // read would list them. A failed allocation there is the read's: the scene can still be put
    // back (the read's deformers moved aside go with it).
    if (m_setAside && Alive(m_scene) && Alive(m_held))
    {
        MoveDeformers(*m_scene, *m_held);
        MoveDeformers(*m_held, *m_scene);
    }
    m_done = true;
    m_posesAside.clear();
    // What was set aside goes, as a clear takes it. A failed allocation on the way leaves the rest
    // to the manager, and the read stands.
    try
    {
        if (m_setAside && Alive(m_scene) && Alive(m_held))
        {
            // A read that installed no switcher of its own leaves the caller's, as it left it.
            YRyxNode* stand = m_scene->GetCameraSwitcher();
            YRyxNode* own = m_held->GetCameraSwitcher();
            if (m_switcherAside && stand && own && stand == m_standIn)
            {
                YRyxTakeNodeContainer::Hold hold(own);
                *own = *stand;
                if (!own->IsDestroyPending()) own->SetName(stand->GetName());
                std::swap(m_scene->m_cameraSwitcher, m_held->m_cameraSwitcher);
            }
        }
    }
    catch (...)
    {
    }
    try
    {
        DestroyHeld();
    }
    catch (...)
    {
    }
}

void YRyxSceneRestore::Restore()
{
    if (m_done) return;
    m_done = true;
    m_room.reset();
    if (Alive(m_scene))
    {
        if (m_setAside && Alive(m_held))
            RestoreSetAside();
        else
            RestoreAdded();
    }
    m_posesAside.clear();
    DestroyHeld();
    DestroyStrays();
}

bool YRyxSceneRestore::Noted(const void* object) const
{
    return std::binary_search(m_managerObjects.begin(), m_managerObjects.end(), object);
}

void YRyxSceneRestore::DestroyStrays()
{
    YRyxSdkManager& manager = m_manager;
    // What the scene put back holds stays (a camera switcher made anew, say). The scene is asked
    // again after each destruction, which may call out and destroy it.
    const auto entityNow = [this]() -> YRyxEntity* { return Alive(m_scene) ? m_scene->GetEntity() : nullptr; };
    YRyxEntity* entity = entityNow();
    std::unordered_set<const void*> inScene;
    if (entity)
    {
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            inScene.insert(entity->GetMaterial(i));
        for (int i = 0; i < entity->GetTextureCount(); ++i)
            inScene.insert(entity->GetTexture(i));
        for (int i = 0; i < entity->GetVideoCount(); ++i)
            inScene.insert(entity->GetVideo(i));
        for (int i = 0; i < m_scene->GetPoseCount(); ++i)
            inScene.insert(m_scene->GetPose(i));
    }
    // The nodes each scene owns itself, which no registry lists.
    for (int s = 0; s < manager.GetYRyxSceneCount(); ++s)
    {
        YRyxScene* scene = manager.GetYRyxScene(s);
        if (!scene) continue;
        inScene.insert(scene->GetRootNode());
        inScene.insert(scene->GetCameraSwitcher());
        if (YRyxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings())
            for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
                inScene.insert(cameras->GetCameraProducerNode(YRyxGlobalCameraSettings::EProducer(i)));
    }
    const auto stray = [&](const void* object) { return object && !Noted(object) && !inScene.count(object); };
    // Each destruction may call out and take others with it: the lists are read afresh each time.
    for (int i = manager.GetYRyxNodeCount(); i-- > 0;)
        if (YRyxNode* node = manager.GetYRyxNode(i); stray(node) && !node->IsDestroyPending())
            if (YRyxEntity* now = entityNow(); !(now && now->HasNode(node))) manager.DestroyYRyxNode(node, false);
    for (int i = manager.GetYRyxPoseCount(); i-- > 0;)
        if (YRyxPose* pose = manager.GetYRyxPose(i); stray(pose)) manager.DestroyYRyxPose(pose);
    for (int i = manager.GetYRyxMaterialCount(); i-- > 0;)
        if (YRyxMaterial* material = manager.GetYRyxMaterial(i); stray(material)) manager.DestroyYRyxMaterial(material);
    for (int i = manager.GetYRyxTextureCount(); i-- > 0;)
        if (YRyxTexture* texture = manager.GetYRyxTexture(i); stray(texture)) manager.DestroyYRyxTexture(texture);
    for (int i = manager.GetYRyxVideoCount(); i-- > 0;)
        if (YRyxVideo* video = manager.GetYRyxVideo(i); stray(video)) manager.DestroyYRyxVideo(video);
}

void YRyxSceneRestore::DestroyHeld()
{
    YRyxScene* held = m_held;
    m_held = nullptr;
    if (!Alive(held)) return;
    // The nodes go first, each subtree whole without being taken off the root (which would look
    // its names over, and may take memory there is none of). Each destruction may call out and
    // destroy the root or the held scene itself: the root is held to the end, and the scene asked
    // for again after each.
    YRyxNode* root = held->GetRootNode();
    std::optional<YRyxTakeNodeContainer::Hold> hold;
    if (root) hold.emplace(root);
    for (int count = root ? root->GetChildCount(false) : 0; count > 0 && !root->IsDestroyPending();
         count = std::min(count - 1, root->GetChildCount(false)))
        if (!m_manager.DestroyYRyxNode(root->GetChild(count - 1), true)) break;
    // Then the generic nodes, which the scene's destruction leaves; it takes the rest (characters,
    // information, the root and switcher) without the memory a clear would use to rename them.
    while (Alive(held) && held->GetEntity()->GetGenericNodeCount() > 0)
        if (!m_manager.DestroyYRyxGenericNode(held->GetEntity()->GetGenericNode(0))) break;
    if (Alive(held)) m_manager.DestroyYRyxScene(held, true);
}

void YRyxSceneRestore::RestoreAdded()
{
    YRyxScene& scene = *m_scene;
    YRyxEntity* entity = scene.GetEntity();
    // New nodes go with their new subtrees, each from the topmost one.
    std::vector<YRyxObjectRef<YRyxNode>> added;
    for (int i = 0; i < entity->GetNodeCount(); ++i)
    {
        YRyxNode* node = entity->GetNode(i);
        if (m_nodes.count(node)) continue;
        YRyxNode* parent = node->GetParent();
        if (parent && !m_nodes.count(parent) && entity->HasNode(parent)) continue;
        added.emplace_back(node);
    }
    // The media the read listed are found before its nodes, which unlist theirs, go.
    YRyxAddedMedia media(*entity, m_listed);
    for (const YRyxObjectRef<YRyxNode>& ref : added)
        if (YRyxNode* node = ref.Get(); node && !node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
    media.Destroy(m_manager);

    for (int i = scene.GetCharacterCount() - 1; i >= 0; --i)
        if (!m_owned.count(scene.GetCharacter(i))) scene.DestroyCharacter(i);
    for (int i = scene.GetControlSetPlugCount() - 1; i >= 0; --i)
        if (!m_owned.count(scene.GetControlSetPlug(i))) scene.DestroyControlSetPlug(i);
    for (int i = scene.GetCharacterPoseCount() - 1; i >= 0; --i)
        if (!m_owned.count(scene.GetCharacterPose(i))) scene.DestroyCharacterPose(i);
    std::unordered_set<const void*> poses;
    for (const YRyxObjectRef<YRyxPose>& ref : m_poses)
        poses.insert(ref.Get());
    for (int i = scene.GetPoseCount() - 1; i >= 0; --i)
    {
        YRyxPose* pose = scene.GetPose(i);
        if (!pose || poses.count(pose)) continue;
        scene.RemovePose(i);
        m_manager.DestroyYRyxPose(pose);
    }

    scene.DeleteTakeInfos();
    for (const YRyxTakeInfo& info : m_takeInfos)
        scene.m_takeInfos.Add(new YRyxTakeInfo(info));
    scene.m_currentTakeName = m_currentTake;
    if (Alive(m_held))
    {
        *scene.m_lightSettings = *m_held->m_lightSettings;
        *scene.m_cameraSettings = *m_held->m_cameraSettings;
        *scene.m_timeSettings = *m_held->m_timeSettings;
    }
    RestoreTakes();
    RestoreOrder();
}

void YRyxSceneRestore::RestoreSetAside()
{
    YRyxScene& scene = *m_scene;
    YRyxScene& held = *m_held;
    // The media the read listed are found before its nodes, which unlist theirs, go; what the read
    // made goes as a clear takes it, which leaves the registry's media and deformers.
    YRyxAddedMedia media(*scene.GetEntity(), m_listed);
    scene.Clear();
    media.Destroy(m_manager);
    // The read's deformers a keeping that ran out of memory had moved aside go too.
    std::vector<YRyxObjectRef<YRyxDeformer>> movedAside;
    for (int i = 0; i < held.GetEntity()->GetDeformerCount(0); ++i)
        if (!m_listed.count(held.GetEntity()->GetDeformer(i, 0))) movedAside.emplace_back(held.GetEntity()->GetDeformer(i, 0));
    DestroyAll(movedAside, &YRyxSdkManager::DestroyYRyxDeformer, m_manager);

    YRyxNode* root = scene.GetRootNode();
    if (root && held.GetRootNode()) *root = *held.GetRootNode();
    MoveChildren(held.GetRootNode(), root);
    // The caller's switcher comes back; the read's goes with the held scene.
    if (m_switcherAside) std::swap(scene.m_cameraSwitcher, held.m_cameraSwitcher);
    std::swap(scene.m_characters, held.m_characters);
    std::swap(scene.m_controlSetPlugs, held.m_controlSetPlugs);
    SwapArrays(scene.m_characterPoses, held.m_characterPoses);
    for (const YRyxObjectRef<YRyxPose>& ref : m_posesAside)
        if (YRyxPose* pose = ref.Get()) scene.AddPose(pose);
    MoveGenericNodes(held, scene);
    MoveDeformers(held, scene);
    SwapArrays(scene.m_takeInfos, held.m_takeInfos);
    std::swap(scene.m_currentTakeName, held.m_currentTakeName);
    std::swap(scene.m_sceneInfo, held.m_sceneInfo);
    *scene.m_lightSettings = *held.m_lightSettings;
    *scene.m_cameraSettings = *held.m_cameraSettings;
    *scene.m_timeSettings = *held.m_timeSettings;
    RestoreTakes();
    RestoreOrder();
}

void YRyxSceneRestore::RestoreTakes()
{
    for (const TakeState& state : m_takes)
    {
        YRyxTakeNodeContainer* object = state.object.Get();
        if (!object || object->IsDestroyPending()) continue;
        YRyxTakeNodeContainer::Hold hold(object);
        while (!object->IsDestroyPending() && object->GetTakeNodeCount() > state.count)
            if (!object->RemoveTakeNode(object->GetTakeNodeCount() - 1)) break;
        if (!object->IsDestroyPending() && object->GetCurrentTakeNodeIndex() != state.current)
            object->SetCurrentTakeNode(state.current);
        if (!object->IsDestroyPending()) RestoreNodeValues(*object, state);
    }
}

// The user properties the read attached go (they stay the manager's, as a destroyed node's do),
// and a node's default translation and rotation come back where they differ.
void YRyxSceneRestore::RestoreNodeValues(YRyxTakeNodeContainer& object, const TakeState& state)
{
    while (!object.IsDestroyPending() && object.GetPropertyCount() > state.properties)
    {
        const int count = object.GetPropertyCount();
        object.RemoveProperty(object.GetProperty(count - 1));
        // A property that would not go would be met again and again.
        if (object.GetPropertyCount() >= count) break;
    }
    if (!state.node || object.IsDestroyPending()) return;
    auto& node = static_cast<YRyxNode&>(object);
    const YRyxVector4 translation(state.translation[0], state.translation[1], state.translation[2], 1.0);
    const YRyxVector4 rotation(state.rotation[0], state.rotation[1], state.rotation[2], 0.0);
    YRyxVector4 value;
    if (!SameXYZ(node.GetDefaultT(value), translation)) node.SetDefaultT(translation);
    if (!node.IsDestroyPending() && !SameXYZ(node.GetDefaultR(value), rotation)) node.SetDefaultR(rotation);
}

void YRyxSceneRestore::RestoreOrder()
{
    YRyxEntity* entity = m_scene->GetEntity();
    entity->OrderMaterials(m_materialOrder);
    entity->OrderTextures(m_textureOrder);
    entity->OrderVideos(m_videoOrder);
}

} // namespace ryxsdk_600
