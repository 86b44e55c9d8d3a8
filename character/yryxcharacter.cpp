// Characters: body-part links and their node back-references.
#include "character/yryxcharacter.h"

#include <cstring>
#include <iterator>

#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorTable[] = {"internal error"};

bool IsNodeId(int id)
{
    return id >= 0 && id < kCharacterNodeIdCount;
}

// One body part of a group: its id, its name and the definition version that brought it.
struct GroupEntry
{
    int id;
    const char* name;
    int version;
};
struct Group
{
    const GroupEntry* entries;
    int count;
};

// Names are file vocabulary.
// 0 Base
const GroupEntry kGroup0[] = {
    {0, "Hips", 4000},
    {1, "LeftUpLeg", 4000},
    {2, "LeftLeg", 4000},
    {3, "LeftFoot", 4000},
    {5, "RightUpLeg", 4000},
    {6, "RightLeg", 4000},
    {7, "RightFoot", 4000},
    {9, "Spine", 4000},
    {12, "LeftArm", 4000},
    {13, "LeftForeArm", 4000},
    {14, "LeftHand", 4000},
    {16, "RightArm", 4000},
    {17, "RightForeArm", 4000},
    {18, "RightHand", 4000},
    {20, "Head", 4000},
};
// 1 Auxiliary
const GroupEntry kGroup1[] = {
    {4, "LeftToeBase", 4000},
    {8, "RightToeBase", 4000},
    {11, "LeftShoulder", 4000},
    {15, "RightShoulder", 4000},
    {19, "Neck", 4000},
    {90, "LeftFingerBase", 4500},
    {91, "RightFingerBase", 4500},
};
// 2 Spine
const GroupEntry kGroup2[] = {
    {10, "Spine1", 4000},
    {29, "Spine2", 4000},
    {30, "Spine3", 4000},
    {31, "Spine4", 4000},
    {32, "Spine5", 4000},
    {33, "Spine6", 4000},
    {34, "Spine7", 4000},
    {35, "Spine8", 4000},
    {36, "Spine9", 4000},
};
// 3 Roll
const GroupEntry kGroup3[] = {
    {21, "LeftUpLegRoll", 4000},
    {22, "LeftLegRoll", 4000},
    {23, "RightUpLegRoll", 4000},
    {24, "RightLegRoll", 4000},
    {25, "LeftArmRoll", 4000},
    {26, "LeftForeArmRoll", 4000},
    {27, "RightArmRoll", 4000},
    {28, "RightForeArmRoll", 4000},
};
// 4 Special
const GroupEntry kGroup4[] = {
    {70, "HipsTranslation", 4000},
};
// 5 Left hand
const GroupEntry kGroup5[] = {
    {37, "LeftHandThumb1", 4000},
    {38, "LeftHandThumb2", 4000},
    {39, "LeftHandThumb3", 4000},
    {40, "LeftHandIndex1", 4000},
    {41, "LeftHandIndex2", 4000},
    {42, "LeftHandIndex3", 4000},
    {43, "LeftHandMiddle1", 4000},
    {44, "LeftHandMiddle2", 4000},
    {45, "LeftHandMiddle3", 4000},
    {46, "LeftHandRing1", 4000},
    {47, "LeftHandRing2", 4000},
    {48, "LeftHandRing3", 4000},
    {49, "LeftHandPinky1", 4000},
    {50, "LeftHandPinky2", 4000},
    {51, "LeftHandPinky3", 4000},
    {101, "LeftInHandThumb", 4500},
    {102, "LeftHandThumb4", 4500},
    {103, "LeftInHandIndex", 4500},
    {104, "LeftHandIndex4", 4500},
    {105, "LeftInHandMiddle", 4500},
    {106, "LeftHandMiddle4", 4500},
    {107, "LeftInHandRing", 4500},
    {108, "LeftHandRing4", 4500},
    {109, "LeftInHandPinky", 4500},
    {110, "LeftHandPinky4", 4500},
    {111, "LeftInHandExtraFinger", 4500},
    {112, "LeftHandExtraFinger1", 4500},
    {113, "LeftHandExtraFinger2", 4500},
    {114, "LeftHandExtraFinger3", 4500},
    {115, "LeftHandExtraFinger4", 4500},
};
// 6 Right hand
const GroupEntry kGroup6[] = {
    {52, "RightHandThumb1", 4000},
    {53, "RightHandThumb2", 4000},
    {54, "RightHandThumb3", 4000},
    {55, "RightHandIndex1", 4000},
    {56, "RightHandIndex2", 4000},
    {57, "RightHandIndex3", 4000},
    {58, "RightHandMiddle1", 4000},
    {59, "RightHandMiddle2", 4000},
    {60, "RightHandMiddle3", 4000},
    {61, "RightHandRing1", 4000},
    {62, "RightHandRing2", 4000},
    {63, "RightHandRing3", 4000},
    {64, "RightHandPinky1", 4000},
    {65, "RightHandPinky2", 4000},
    {66, "RightHandPinky3", 4000},
    {116, "RightInHandThumb", 4500},
    {117, "RightHandThumb4", 4500},
    {118, "RightInHandIndex", 4500},
    {119, "RightHandIndex4", 4500},
    {120, "RightInHandMiddle", 4500},
    {121, "RightHandMiddle4", 4500},
    {122, "RightInHandRing", 4500},
    {123, "RightHandRing4", 4500},
    {124, "RightInHandPinky", 4500},
    {125, "RightHandPinky4", 4500},
    {126, "RightInHandExtraFinger", 4500},
    {127, "RightHandExtraFinger1", 4500},
    {128, "RightHandExtraFinger2", 4500},
    {129, "RightHandExtraFinger3", 4500},
    {130, "RightHandExtraFinger4", 4500},
};
// 7 Props
const GroupEntry kGroup7[] = {
    {71, "Props0", 4000},
    {72, "Props1", 4000},
    {73, "Props2", 4000},
    {74, "Props3", 4000},
    {75, "Props4", 4000},
};
// 8 Game-mode parent
const GroupEntry kGroup8[] = {
    {76, "GameModeParentLeftHipRoll", 4000},
    {77, "GameModeParentLeftKnee", 4000},
    {78, "GameModeParentLeftKneeRoll", 4000},
    {79, "GameModeParentRightHipRoll", 4000},
    {80, "GameModeParentRightKnee", 4000},
    {81, "GameModeParentRightKneeRoll", 4000},
    {82, "GameModeParentLeftShoulderRoll", 4000},
    {83, "GameModeParentLeftElbow", 4000},
    {84, "GameModeParentLeftElbowRoll", 4000},
    {85, "GameModeParentRightShoulderRoll", 4000},
    {86, "GameModeParentRightElbow", 4000},
    {87, "GameModeParentRightElbowRoll", 4000},
};
// 9 Neck
const GroupEntry kGroup9[] = {
    {92, "Neck1", 4500},
    {93, "Neck2", 4500},
    {94, "Neck3", 4500},
    {95, "Neck4", 4500},
    {96, "Neck5", 4500},
    {97, "Neck6", 4500},
    {98, "Neck7", 4500},
    {99, "Neck8", 4500},
    {100, "Neck9", 4500},
};
// 10 Left foot
const GroupEntry kGroup10[] = {
    {131, "LeftInFootThumb", 4500},
    {132, "LeftFootThumb1", 4500},
    {133, "LeftFootThumb2", 4500},
    {134, "LeftFootThumb3", 4500},
    {135, "LeftFootThumb4", 4500},
    {136, "LeftInFootIndex", 4500},
    {137, "LeftFootIndex1", 4500},
    {138, "LeftFootIndex2", 4500},
    {139, "LeftFootIndex3", 4500},
    {140, "LeftFootIndex4", 4500},
    {141, "LeftInFootMiddle", 4500},
    {142, "LeftFootMiddle1", 4500},
    {143, "LeftFootMiddle2", 4500},
    {144, "LeftFootMiddle3", 4500},
    {145, "LeftFootMiddle4", 4500},
    {146, "LeftInFootRing", 4500},
    {147, "LeftFootRing1", 4500},
    {148, "LeftFootRing2", 4500},
    {149, "LeftFootRing3", 4500},
    {150, "LeftFootRing4", 4500},
    {151, "LeftInFootPinky", 4500},
    {152, "LeftFootPinky1", 4500},
    {153, "LeftFootPinky2", 4500},
    {154, "LeftFootPinky3", 4500},
    {155, "LeftFootPinky4", 4500},
    {156, "LeftInFootExtraFinger", 4500},
    {157, "LeftFootExtraFinger1", 4500},
    {158, "LeftFootExtraFinger2", 4500},
    {159, "LeftFootExtraFinger3", 4500},
    {160, "LeftFootExtraFinger4", 4500},
};
// 11 Right foot
const GroupEntry kGroup11[] = {
    {161, "RightInFootThumb", 4500},
    {162, "RightFootThumb1", 4500},
    {163, "RightFootThumb2", 4500},
    {164, "RightFootThumb3", 4500},
    {165, "RightFootThumb4", 4500},
    {166, "RightInFootIndex", 4500},
    {167, "RightFootIndex1", 4500},
    {168, "RightFootIndex2", 4500},
    {169, "RightFootIndex3", 4500},
    {170, "RightFootIndex4", 4500},
    {171, "RightInFootMiddle", 4500},
    {172, "RightFootMiddle1", 4500},
    {173, "RightFootMiddle2", 4500},
    {174, "RightFootMiddle3", 4500},
    {175, "RightFootMiddle4", 4500},
    {176, "RightInFootRing", 4500},
    {177, "RightFootRing1", 4500},
    {178, "RightFootRing2", 4500},
    {179, "RightFootRing3", 4500},
    {180, "RightFootRing4", 4500},
    {181, "RightInFootPinky", 4500},
    {182, "RightFootPinky1", 4500},
    {183, "RightFootPinky2", 4500},
    {184, "RightFootPinky3", 4500},
    {185, "RightFootPinky4", 4500},
    {186, "RightInFootExtraFinger", 4500},
    {187, "RightFootExtraFinger1", 4500},
    {188, "RightFootExtraFinger2", 4500},
    {189, "RightFootExtraFinger3", 4500},
    {190, "RightFootExtraFinger4", 4500},
};
const Group kGroups[kCharacterGroupCount] = {
    {kGroup0, int(std::size(kGroup0))},
    {kGroup1, int(std::size(kGroup1))},
    {kGroup2, int(std::size(kGroup2))},
    {kGroup3, int(std::size(kGroup3))},
    {kGroup4, int(std::size(kGroup4))},
    {kGroup5, int(std::size(kGroup5))},
    {kGroup6, int(std::size(kGroup6))},
    {kGroup7, int(std::size(kGroup7))},
    {kGroup8, int(std::size(kGroup8))},
    {kGroup9, int(std::size(kGroup9))},
    {kGroup10, int(std::size(kGroup10))},
    {kGroup11, int(std::size(kGroup11))},
};

const char* const kReferenceName = "Reference";
constexpr int kReferenceVersion = 4000;

const GroupEntry* Entry(int group, int index)
{
    if (group < 0 || group >= kCharacterGroupCount || index < 0 || index >= kGroups[group].count) return nullptr;
    return &kGroups[group].entries[index];
}

const GroupEntry* EntryOf(int id)
{
    int group = 0, index = 0;
    return YRyxCharacter::GetCharacterGroupIndexByElement(id, &group, &index) ? Entry(group, index) : nullptr;
}
} // namespace

YRyxCharacterLink::YRyxCharacterLink(const YRyxCharacterLink& other)
    : mNode(other.mNode), mTemplateName(other.mTemplateName), mOffsetT(other.mOffsetT), mOffsetR(other.mOffsetR),
      mOffsetS(other.mOffsetS)
{
}

YRyxCharacterLink& YRyxCharacterLink::operator=(const YRyxCharacterLink& other)
{
    mNode = other.mNode;
    mTemplateName = other.mTemplateName;
    mOffsetT = other.mOffsetT;
    mOffsetR = other.mOffsetR;
    mOffsetS = other.mOffsetS;
    return *this;
}

void YRyxCharacterLink::Reset()
{
    *this = YRyxCharacterLink();
    mPropertyLink = nullptr;
}

YRyxCharacter::YRyxCharacter(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kErrorTable, 1),
      m_controlSet(new YRyxControlSet(*this)), m_filterSet(new YRyxFilterSet)
{
    Init();
}

YRyxCharacter::~YRyxCharacter()
{
    Reset();
    delete m_controlSet;
    delete m_filterSet;
}

YRyxCharacter& YRyxCharacter::operator=(const YRyxCharacter& other)
{
    if (&other == this) return *this;
    YRyxObject::operator=(other);
    SetInput(other.m_inputType, other.m_inputObject);
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
        if (other.m_links[id].IsPresent()) SetCharacterLink(id, other.m_links[id], true);
    for (int i = 0; i < YRyxFilterSet::GetParameterCount(); ++i)
    {
        m_filterSet->SetParameterMode(i, other.m_filterSet->GetParameterMode(i));
        m_filterSet->SetParameterValue(i, other.m_filterSet->GetParameterValue(i));
    }
    m_controlSet->CopyRig(*other.m_controlSet);
    return *this;
}

void YRyxCharacter::Reset()
{
    SetInitialName("");
    m_inputType = eCharacterInputNone;
    m_inputObject = nullptr;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        if (m_links[id].mNode) m_links[id].mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
        m_links[id].Reset();
    }
    m_controlSet->Reset();
}

bool YRyxCharacter::IsInput(int type, const YRyxObject* object) const
{
    if (!object) return false;
    if (type == eCharacterInputActor) return object->GetNameSpace() == eConstraint;
    return type == eCharacterInputCharacter && object->GetNameSpace() == eCharacter && object != this;
}

void YRyxCharacter::SetInput(int type, YRyxObject* object)
{
    m_inputType = type;
    // An object's name space never changes, so the check made here holds for the getter.
    m_inputObject = IsInput(type, object) ? object : nullptr;
}

void YRyxCharacter::GetTypeFlags(YStringList& flags)
{
    flags.Add("Character");
}

void YRyxCharacter::AddChannels(YRyxTakeNode* /*take*/)
{
    // A character's animatable values live in its property object, which it does not have yet.
}

YRyxUserProperty* YRyxCharacter::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

bool YRyxCharacter::SetCharacterLink(int id, const YRyxCharacterLink& link, bool updateProperty)
{
    if (!IsNodeId(id)) return false;
    YRyxCharacterLink& slot = m_links[id];
    if (slot.mNode) slot.mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    slot = link;
    if (slot.mNode) slot.mNode->AddCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    if (updateProperty && slot.mPropertyLink)
    {
        YRyxPropertyHandler* handler = slot.mNode ? slot.mNode->GetPropertyHandler() : nullptr;
        if (handler)
            slot.mPropertyLink->SetAt(0, handler);
        else
            slot.mPropertyLink->Clear();
    }
    return true;
}

bool YRyxCharacter::GetCharacterLink(int id, YRyxCharacterLink* link) const
{
    if (!IsNodeId(id) || !m_links[id].IsPresent()) return false;
    if (link) *link = m_links[id];
    return true;
}

int YRyxCharacter::GetCharacterGroupCount(int group)
{
    return group >= 0 && group < kCharacterGroupCount ? kGroups[group].count : 0;
}

int YRyxCharacter::GetCharacterGroupElementByIndex(int group, int index)
{
    const GroupEntry* entry = Entry(group, index);
    return entry ? entry->id : -1;
}

const char* YRyxCharacter::GetCharacterGroupNameByIndex(int group, int index)
{
    const GroupEntry* entry = Entry(group, index);
    return entry ? entry->name : nullptr;
}

int YRyxCharacter::GetCharacterGroupVersionByIndex(int group, int index)
{
    const GroupEntry* entry = Entry(group, index);
    return entry ? entry->version : 0;
}

bool YRyxCharacter::FindCharacterGroupIndexByName(const char* name, bool limitToGroup, int* group, int* index)
{
    if (!name) return false;
    int last = kCharacterGroupCount - 1;
    if (limitToGroup && group) last = *group < last ? *group : last;
    for (int g = 0; g <= last; ++g)
        for (int i = 0; i < kGroups[g].count; ++i)
        {
            if (std::strcmp(kGroups[g].entries[i].name, name) != 0) continue;
            if (group) *group = g;
            if (index) *index = i;
            return true;
        }
    return false;
}

bool YRyxCharacter::GetCharacterGroupIndexByElement(int id, int* group, int* index)
{
    for (int g = 0; g < kCharacterGroupCount; ++g)
        for (int i = 0; i < kGroups[g].count; ++i)
        {
            if (kGroups[g].entries[i].id != id) continue;
            if (group) *group = g;
            if (index) *index = i;
            return true;
        }
    return false;
}

bool YRyxCharacter::GetCharacterNodeNameFromNodeId(int id, const char** name)
{
    const GroupEntry* entry = EntryOf(id);
    if (!entry && id != eCharacterReference) return false;
    if (name) *name = entry ? entry->name : kReferenceName;
    return true;
}

bool YRyxCharacter::GetCharacterGroupVersionByElement(int id, int* version)
{
    const GroupEntry* entry = EntryOf(id);
    if (!entry && id != eCharacterReference) return false;
    if (version) *version = entry ? entry->version : kReferenceVersion;
    return true;
}

bool YRyxCharacter::GetCharacterNodeIdFromNodeName(const char* name, int* id)
{
    int group = 0, index = 0;
    int found = -1;
    if (FindCharacterGroupIndexByName(name, false, &group, &index))
        found = kGroups[group].entries[index].id;
    else if (name && std::strcmp(name, kReferenceName) == 0)
        found = eCharacterReference;
    if (found < 0) return false;
    if (id) *id = found;
    return true;
}

void YRyxCharacter::ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex)
{
    if (kind != eCharacterLinkBodyPart)
        m_controlSet->ForgetNode(node, kind, nodeId, subIndex);
    else if (IsNodeId(nodeId) && m_links[nodeId].mNode == node)
        m_links[nodeId].mNode = nullptr;
}

} // namespace ryxsdk_600
