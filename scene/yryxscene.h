// YRyxScene: the in-memory scene that readers fill and writers walk: its registry with the root
// node, the camera-switcher node kept outside the hierarchy, characters, control-set plugs,
// character poses, poses, take descriptions, scene information and the scene-wide time, light and
// camera settings. Takes live on the objects; the scene creates, removes and selects a take on all
// of its animatable objects at once. Made and destroyed through the SDK manager.
#pragma once

#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "scene/yryxobjectref.h"

namespace ryxsdk_600
{

class YRyxCharacter;
class YRyxCharacterPose;
class YRyxControlSetPlug;
class YRyxDeformer;
class YRyxEntity;
class YRyxGenericNode;
class YRyxGlobalCameraSettings;
class YRyxGlobalLightSettings;
class YRyxGlobalTimeSettings;
class YRyxLayer;
class YRyxMaterial;
class YRyxNode;
class YRyxObject;
class YRyxPose;
class YRyxSceneInfo;
class YRyxSdkManager;
class YRyxTakeInfo;
class YRyxTakeNodeContainer;
class YRyxTexture;
class YRyxThumbnail;

class YRyxScene
{
public:
    explicit YRyxScene(YRyxSdkManager& manager);
    YRyxScene(const YRyxScene&) = delete;
    YRyxScene& operator=(const YRyxScene&) = delete;
    // Destroys the registry, the camera switcher and the scene information; the registry's nodes
    // stay with the manager.
    ~YRyxScene();

    // Back to the state after construction; the root node and the registry's materials, textures,
    // videos and deformers stay.
    void Clear();

    YRyxSdkManager& GetSdkManager() const { return m_manager; }
    YRyxNode* GetRootNode() const;
    YRyxEntity* GetEntity() const { return m_entity; }
    // Null once the switcher node was destroyed, by whatever road (through the manager, with the
    // hierarchy it was put in, or with another scene that held it too).
    YRyxNode* GetCameraSwitcher() const;
    // The current switcher node is destroyed (recursively) and the node takes its place; the
    // current node itself is left as it is.
    void ReplaceCameraSwitcher(YRyxNode* node);
    YRyxGlobalLightSettings* GetGlobalLightSettings() const { return m_lightSettings; }
    YRyxGlobalCameraSettings* GetGlobalCameraSettings() const { return m_cameraSettings; }
    YRyxGlobalTimeSettings* GetGlobalTimeSettings() const { return m_timeSettings; }
    // The manager's DestroyYRyxSceneInfo clears it.
    YRyxSceneInfo* GetSceneInfo() const { return m_sceneInfo; }
    // The scene owns the information from then on.
    void SetSceneInfo(YRyxSceneInfo* sceneInfo) { m_sceneInfo = sceneInfo; }

    // --- the registry ---
    bool ValidateNewName(YRyxObject& object, const char* name);
    // Empty the list, then every texture (material) of the registry in registry order.
    void FillTextureArray(YArrayTemplate<YRyxTexture*>& list);
    void FillMaterialArray(YArrayTemplate<YRyxMaterial*>& list);
    int GetGenericNodeCount() const;
    YRyxGenericNode* GetGenericNode(int index);
    // False for null; otherwise the generic node moves into (out of) this scene's registry.
    bool AddGenericNode(YRyxGenericNode* genericNode);
    bool RemoveGenericNode(YRyxGenericNode* genericNode);
    YRyxDeformer* GetDeformer(const char* name);
    // Type 0 every deformer, 1 skins, 2 clusters; null for a type or index out of range.
    int GetDeformerCount(int type = 0) const;
    YRyxDeformer* GetDeformer(int index, int type = 0);
    bool AddDeformer(YRyxDeformer* deformer);
    bool RemoveDeformer(YRyxDeformer* deformer);

    // --- characters, control-set plugs and character poses (owned) ---
    // Create names the object with the kind's prefix and returns its index; destroy ignores an
    // index outside the list.
    int GetCharacterCount() const;
    YRyxCharacter* GetCharacter(int index) const;
    int CreateCharacter(const char* name);
    void DestroyCharacter(int index);
    int GetControlSetPlugCount() const;
    YRyxControlSetPlug* GetControlSetPlug(int index) const;
    int CreateControlSetPlug(const char* name);
    void DestroyControlSetPlug(int index);
    int GetCharacterPoseCount() const { return m_characterPoses.GetCount(); }
    YRyxCharacterPose* GetCharacterPose(int index) const;
    int CreateCharacterPose(const char* name);
    // A pose whose private scene a read clears before anything calls out: without its character,
    // which that clear would destroy at once. For readers only.
    int CreateCharacterPoseToRead(const char* name);
    void DestroyCharacterPose(int index);

    // --- poses (listed, not owned) ---
    int GetPoseCount() const;
    YRyxPose* GetPose(int index) const;
    // False when already listed.
    bool AddPose(YRyxPose* pose);
    // False when not listed (out of range); the pose is not destroyed.
    bool RemovePose(YRyxPose* pose);
    bool RemovePose(int index);
    // A pose being destroyed calls it: its entry goes (it already reads null).
    void DropDestroyedPoses();

    // --- takes ---
    // Each visits the camera switcher, the registry's nodes, textures and materials (and for
    // SetCurrentTake the generic nodes), goes on after a failure and answers true only when every
    // object succeeded; a failure leaves the reason in the scene's error (id 0).
    bool CreateTake(const char* name);
    bool RemoveTake(const char* name);
    // Stores the name first, whatever the result.
    bool SetCurrentTake(const char* name);
    // No take current, as in a new scene: the name empty and every object on its default take.
    void ClearCurrentTake();
    const char* GetCurrentTakeName() const { return m_currentTakeName.ToChars(); }
    // Frees the list's strings, then lists every take name of the switcher, nodes, textures,
    // materials and generic nodes once, in order of first appearance; the caller owns them.
    void FillTakeNameArray(YArrayTemplate<YString*>& list);
    bool FindTakeName(const YString& name);
    // False when no object has a take of the info's name; otherwise the stored info of that
    // name is overwritten with a copy, or a copy is appended.
    bool SetTakeInfo(const YRyxTakeInfo& takeInfo);
    // Appends a copy of the info, whatever the infos stored and the takes of the objects (a reader
    // stores the info of each take it read, which may carry another name than its take nodes).
    void AddTakeInfo(const YRyxTakeInfo& takeInfo);
    // The first stored info of that name; null when none.
    YRyxTakeInfo* GetTakeInfo(const YString& name) const;
    // The stored infos in the order they were stored; null outside 0 .. count - 1.
    int GetTakeInfoCount() const { return m_takeInfos.GetCount(); }
    YRyxTakeInfo* GetTakeInfo(int index) const
    {
        return index >= 0 && index < m_takeInfos.GetCount() ? m_takeInfos[index] : nullptr;
    }
    // The scene information and take information showing the thumbnail are left without (the
    // manager's DestroyYRyxThumbnail calls it).
    void ForgetThumbnail(const YRyxThumbnail* thumbnail);

    // --- layers, videos and deformers (the RYX writer and reader) ---
    // Writer side: each material (texture) of a direct or index-to-direct layer of a registered
    // node's geometry becomes a source of the node once; index entries past the direct array
    // become -1.
    void ConnectMaterials();
    void ConnectTextures();
    // Writer side: a video for each registered texture that names a file and has no connected
    // source object yet.
    void ConnectVideos();
    // Reader side: the direct arrays of the layers of registered nodes' geometries filled from
    // the materials (textures) connected to the node.
    void BuildMaterialLayersDirectArray();
    void BuildTextureLayersDirectArray();
    // Writer side: a registered skin per node whose geometry has links, and a registered cluster
    // per link with a link node, named "SubDeformer::Cluster <node>" with " 1", " 2" ... on a clash.
    void BuildYRyxDeformerFromYRyxLink();
    // Reader side: for each registered skin, each geometry node it is connected to gets a link per
    // cluster connected to the skin, with the cluster's node and associate model.
    void BuildYRyxLinkFromYRyxDeformer();
    // Unregisters and destroys every deformer, clusters first; one registered more than once is
    // destroyed once, after its last registration is gone.
    void RemoveYRyxDeformers();
    // Unregisters the deformer (every registration) and destroys it; one a call-out destroyed
    // already, and held, is left alone.
    void RemoveAndDestroyDeformer(YRyxDeformer* deformer);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // Notes and puts back what a read changes.
    friend class YRyxSceneRestore;
    // A character pose's private scene knows its pose, which it leaves without scene when it goes.
    friend class YRyxCharacterPose;

    // The objects the take operations visit, in their order.
    std::vector<YRyxTakeNodeContainer*> TakeObjects(bool withGenericNodes) const;
    // Calls the operation on each object, held for the whole walk; objects destroyed meanwhile are
    // passed over. True when every call answered true.
    template <class Operation>
    static bool ForEachHeld(const std::vector<YRyxTakeNodeContainer*>& objects, Operation operation);
    template <class Operation> bool ForEachTakeObject(bool withGenericNodes, Operation operation);
    std::vector<YRyxTakeNodeContainer*> RegisteredNodes() const;
    template <class Element> void ConnectLayerObjects(Element* (YRyxLayer::*element)() const);
    template <class Element>
    void BuildLayersDirectArray(Element* (YRyxLayer::*element)() const, int classId);
    void DestroyOwnedObjects();
    void RemoveAndDestroyDeformers(int type);
    void DeleteTakeInfos();
    void ResetCameraSwitcher();
    // Error 0 with the text followed by the take name.
    void SetTakeError(const char* text, const char* name);

    YRyxSdkManager& m_manager;
    YRyxEntity* m_entity = nullptr;
    YRyxObjectRef<YRyxNode> m_cameraSwitcher;
    // Characters and control-set plugs can be destroyed by other roads than the scene's calls (their
    // own Destroy, the manager's): each list drops what is gone when it is read after a destruction.
    // A pose knows the scenes that list it and leaves them as it goes, so its list holds live poses
    // only.
    mutable YRyxObjectRefList<YRyxCharacter> m_characters;
    mutable YRyxObjectRefList<YRyxControlSetPlug> m_controlSetPlugs;
    YArrayTemplate<YRyxCharacterPose*> m_characterPoses{16};
    std::vector<YRyxObjectRef<YRyxPose>> m_poses;
    YRyxGlobalLightSettings* m_lightSettings = nullptr;
    YRyxGlobalCameraSettings* m_cameraSettings = nullptr;
    YRyxGlobalTimeSettings* m_timeSettings = nullptr;
    YString m_currentTakeName;
    YArrayTemplate<YRyxTakeInfo*> m_takeInfos{16};
    YRyxSceneInfo* m_sceneInfo = nullptr;
    YRyxCharacterPose* m_pose = nullptr;
    YError m_error;
};

} // namespace ryxsdk_600
