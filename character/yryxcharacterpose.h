// YRyxCharacterPose: a stored posture of a character, which lives in a scene apart from the
// scene's nodes: a private scene holding copies of the nodes and one character mapped onto them.
#pragma once

#include "objectmodel/yryxobject.h"

namespace ryxsdk_600
{

class YRyxCharacter;
class YRyxNode;
class YRyxScene;

class YRyxCharacterPose : public YRyxObject
{
public:
    // The private scene comes from the manager, with the character "PoseCharacter".
    YRyxCharacterPose(YRyxSdkManager& manager, const char* name);
    // For a read into the private scene, whose clear comes before anything calls out: the fresh
    // scene alone, without the clear and the character that the read's clear would undo at once.
    struct ToBeRead
    {
    };
    YRyxCharacterPose(YRyxSdkManager& manager, const char* name, ToBeRead);
    YRyxCharacterPose(const YRyxCharacterPose&) = delete;
    // The name, then copies of the other's nodes and character beside what this pose holds.
    YRyxCharacterPose& operator=(const YRyxCharacterPose& other);
    // The manager destroys the private scene with all its nodes.
    ~YRyxCharacterPose() override;

    ENameSpace GetNameSpace() const override { return eCharacterPose; }

    // Empties the private scene and makes a fresh "PoseCharacter".
    void Reset();
    YRyxNode* GetRootNode() const;
    YRyxCharacter* GetCharacter() const;
    // The private scene, which the pose owns; the manager lists it too, and once destroyed by that
    // road the pose has none (and neither root nor character): null.
    YRyxScene* GetScene() const { return m_scene; }

    // Copies the source's children, depth first, as new children of the target; returns the
    // source's child count. Nothing is copied into the source's own subtree (it would never end).
    int CopyNode(YRyxNode* source, YRyxNode* target);
    // The source's input, its links, parameters and control set onto the target, each node
    // replaced by its namesake below root; what has no namesake is left out.
    void CopyCharacter(YRyxCharacter* source, YRyxCharacter* target, YRyxNode* root);

private:
    // The private scene being destroyed tells its pose.
    friend class YRyxScene;
    void SceneGone() { m_scene = nullptr; }

    YRyxScene* m_scene;
};

} // namespace ryxsdk_600
