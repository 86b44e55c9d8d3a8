// YRyxSceneRestore: a scene noted before a read, so that a read that fails leaves the scene as it
// was: what the read added goes, what it changed or cleared comes back.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/ystringa.h"
#include "scene/yryxobjectref.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxPose;
class YRyxScene;
class YRyxSdkManager;
class YRyxTakeNodeContainer;

class YRyxSceneRestore
{
public:
    // Notes what the scene holds: its nodes, media, deformers, generic nodes, characters and poses,
    // the takes and user property count of each animatable object, each node's default translation
    // and rotation (what a read that merges onto existing nodes changes), the take descriptions,
    // the current take and the settings. Nothing in the scene changes.
    explicit YRyxSceneRestore(YRyxScene& scene);
    YRyxSceneRestore(const YRyxSceneRestore&) = delete;
    YRyxSceneRestore& operator=(const YRyxSceneRestore&) = delete;
    // Restores the scene unless Keep or Restore was called.
    ~YRyxSceneRestore();

    // Room, in bytes, held from the note until the scene is put back or kept: a read that runs out
    // of memory leaves none for putting the scene back, which then has this room to itself. It grows
    // with what the scene held (its take objects), within a bound.
    static std::size_t RoomFor(std::size_t takeObjects);

    // For a read that clears the scene before it fills it: what the scene's Clear would destroy
    // (the root's children, generic nodes, characters, control-set plugs, character poses, poses,
    // take descriptions, current take and scene information) moves out of the scene, with the
    // registry's deformers (which the RYX reader destroys once it has made its links), and the
    // root, the camera switcher and the settings are copied, so that a failure can give them back.
    void SetAside();
    // The read succeeded: what was set aside goes, as the scene's Clear would have taken it; the
    // deformers, which the Clear leaves, come back. Throws std::bad_alloc when they find no memory
    // to come back, and Restore then puts the scene back.
    void Keep();
    // The read failed: the scene as it was noted. What the read made goes, objects it destroyed
    // that were not set aside stay lost.
    void Restore();

private:
    // What a read may change in an object that was in the scene: takes, user properties and, for
    // a node, its default translation and rotation.
    struct TakeState
    {
        YRyxObjectRef<YRyxTakeNodeContainer> object;
        int count;
        int current;
        int properties;
        bool node;
        double translation[3];
        double rotation[3];
    };

    // The scene and the holding scene are still the manager's (a call-out may have destroyed them).
    bool Alive(const YRyxScene* scene) const;
    // The children of one node under another, in their order; a failure part-way puts back those
    // that moved and throws.
    void MoveChildrenOrPutBack(YRyxNode* from, YRyxNode* to);
    void RestoreAdded();
    void RestoreSetAside();
    void RestoreTakes();
    static void RestoreNodeValues(YRyxTakeNodeContainer& object, const TakeState& state);
    void RestoreOrder();
    void DestroyHeld();
    // The manager's nodes, media and poses made since the note and left in no scene (what a read
    // that failed part-way had made) go, last made first.
    void DestroyStrays();
    bool Noted(const void* object) const;

    YRyxSdkManager& m_manager;
    YRyxScene* m_scene;
    // Never written: its pages are not even given until the room is handed back.
    std::unique_ptr<char[]> m_room;
    // Holds copies of the settings and, set aside, what the scene's Clear would destroy.
    YRyxScene* m_held = nullptr;
    bool m_setAside = false;
    bool m_done = false;

    // What the registry listed.
    std::unordered_set<const void*> m_nodes;
    std::unordered_set<const void*> m_listed;
    std::vector<std::string> m_materialOrder;
    std::vector<std::string> m_textureOrder;
    std::vector<std::string> m_videoOrder;
    std::vector<TakeState> m_takes;
    std::unordered_set<const void*> m_owned;
    std::vector<YRyxObjectRef<YRyxPose>> m_poses;
    std::vector<YRyxTakeInfo> m_takeInfos;
    YString m_currentTake;
    // The scene's camera switcher was set aside in the held scene, whose own stood in (m_standIn).
    bool m_switcherAside = false;
    const void* m_standIn = nullptr;
    // Poses taken out of the scene by SetAside, listed in no scene meanwhile as after a Clear.
    std::vector<YRyxObjectRef<YRyxPose>> m_posesAside;
    // The manager's nodes, materials, textures, videos and poses at the note, sorted.
    std::vector<const void*> m_managerObjects;
};

} // namespace ryxsdk_600
