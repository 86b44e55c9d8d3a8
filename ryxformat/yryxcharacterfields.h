// What the character and pose records of both versions share: the keywords of a character's link
// blocks (the five body parts with a keyword of their own, and the groups in the order the writers
// write them), the nodes of the scene being written, and the "PoseNode" entries of a pose.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "character/yryxcharacter.h"

namespace ryxsdk_600
{

class YRyxRenamedNodes;

struct YRyxCharacterSingleLink
{
    const char* keyword;
    int id;
};

inline constexpr YRyxCharacterSingleLink kRyxCharacterSingleLinks[] = {
    {"REFERENCE", eCharacterReference},
    {"LEFT_FLOOR", eCharacterLeftFloorContact},
    {"RIGHT_FLOOR", eCharacterRightFloorContact},
    {"LEFT_HANDFLOOR", eCharacterLeftHandFloorContact},
    {"RIGHT_HANDFLOOR", eCharacterRightHandFloorContact},
};

struct YRyxCharacterGroupKeyword
{
    const char* keyword;
    int group;
    // Control sets have every group but "PROPS" (and "GAMEMODEPARENT", which stands apart).
    bool inControlSet;
};

inline constexpr YRyxCharacterGroupKeyword kRyxCharacterGroups[] = {
    {"BASE", eCharacterGroupBase, true},
    {"AUXILIARY", eCharacterGroupAuxiliary, true},
    {"SPINE", eCharacterGroupSpine, true},
    {"NECK", eCharacterGroupNeck, true},
    {"ROLL", eCharacterGroupRoll, true},
    {"SPECIAL", eCharacterGroupSpecial, true},
    {"LEFTHAND", eCharacterGroupLeftHand, true},
    {"RIGHTHAND", eCharacterGroupRightHand, true},
    {"LEFTFOOT", eCharacterGroupLeftFoot, true},
    {"RIGHTFOOT", eCharacterGroupRightFoot, true},
    {"PROPS", eCharacterGroupProps, false},
};

// Version 5 writes it after the filter set.
inline constexpr const char* kRyxGameModeParentKeyword = "GAMEMODEPARENT";

// Entries of this version or lower are always written in version 5.
inline constexpr int kRyxCharacterForcedVersion = 4000;

class IRyxObject;
class YRyxPose;
class YRyxScene;

// The nodes below the root of the scene being written: a link counts only when its node is one of
// them or it has a template name.
class YRyxSceneContent
{
public:
    explicit YRyxSceneContent(YRyxScene& scene);
    bool Holds(const YRyxNode* node) const { return node != nullptr && m_nodes.count(node) != 0; }
    // The character reports the link, and its node is in the scene or it has a template name.
    bool IsUsable(const YRyxCharacter& character, int id, YRyxCharacterLink* link = nullptr) const;
    // The object's index among the scene's characters, or -1.
    int CharacterIndex(const YRyxObject* object) const;

private:
    std::unordered_set<const YRyxNode*> m_nodes;
    std::unordered_map<const YRyxObject*, int> m_characters;
};

// "NbPoseNodes" and one "PoseNode" block per entry ("Local" for a rest pose only), each naming its
// node as it is named now.
void YRyxWritePoseNodes(IRyxObject& file, YRyxPose& pose, const YRyxRenamedNodes& renamed);

} // namespace ryxsdk_600
