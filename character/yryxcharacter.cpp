// Characters: body-part links and their node back-references.
#include "character/yryxcharacter.h"

#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Links the body parts of a character to scene nodes and keeps its solver parameters in step with
// its properties. Fixed tables give body-part ids their names, groups and versions. A link set by
// SetCharacterLink lands in m_links, is registered with the node and can be mirrored in a property
// list; a connection made on that list comes back through PlugNotify into the same method.
// Property setters with a parameter behind them write on to the filter set, while
// FilterSetToProperties and PropertiesToFilterSet copy in bulk. Notifications may destroy the
// character, so code that raises them takes a Hold first.
const char* const kCharacterErrorTable[] = {"internal error"};

// Guards m_links: ids handed in by callers are checked here before they serve as an index.
bool IsNodeId(int id)
{
    return id >= 0 && id < kCharacterNodeIdCount;
}

// One body part of a group: its id, its name and the definition version that brought it.
struct GroupEntry
{
    // Also the index into a character's m_links, so it has to stay below kCharacterNodeIdCount to
    // be usable there.
    int id;
    const char* name;
    int version;
};
struct Group
{
    // Points at one of the static arrays above, whose lengths differ, hence the count beside it.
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
// The position is the group number, so the order must follow the numbers written above the arrays.
// Counts come from std::size, so a new entry in an array needs no second edit here.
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

// This name stands in no group array, so the lookups by id and by name handle it as a case of its
// own after the tables have failed.
const char* const kReferenceName = "Reference";
constexpr int kReferenceVersion = 4000;

// Tests the group before reading its count, so one condition covers bad groups and bad indexes.
// The public getters turn the null into their own answer for not found.
const GroupEntry* Entry(int group, int index)
{
    if (group < 0 || group >= kCharacterGroupCount || index < 0 || index >= kGroups[group].count) return nullptr;
    return &kGroups[group].entries[index];
}

// Goes from the id to its place and from there to the entry. An id that no group lists, such as
// 67, gives null.
const GroupEntry* EntryOf(int id)
{
    int group = 0, index = 0;
    return YRyxCharacter::GetCharacterGroupIndexByElement(id, &group, &index) ? Entry(group, index) : nullptr;
}
} // namespace

// Leaves out mPropertyLink: the property list belongs to one slot of one character, so a copy of
// the link does not take it along.
YRyxCharacterLink::YRyxCharacterLink(const YRyxCharacterLink& other)
    : mNode(other.mNode), mTemplateName(other.mTemplateName), mOffsetT(other.mOffsetT), mOffsetR(other.mOffsetR),
      mOffsetS(other.mOffsetS)
{
}

// Keeps the target's own mPropertyLink. SetCharacterLink relies on this: after it assigns a
// caller's link to a slot, the slot still knows which list to update.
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
    // The assignment above does not touch this pointer, so it has to be cleared by hand.
    mPropertyLink = nullptr;
}

// The control set and filter set exist before the body makes the property object, whose
// constructor reads the filter set to fill its properties and stores its link lists in m_links.
YRyxCharacter::YRyxCharacter(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kCharacterErrorTable, 1),
      m_controlSet(new YRyxControlSet(*this)), m_filterSet(new YRyxFilterSet)
{
    // The default take's channels come from the property object's animatable properties.
    m_properties = new YRyxCharacterProperties(this);
    Init();
}

YRyxCharacter::~YRyxCharacter()
{
    // Notifications of the property object's end no longer reach the character.
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
    m_properties = nullptr;
    // Runs while the control set still exists, since Reset resets that too. It also takes this
    // character's body-part links off their nodes.
    Reset();
    // Records that someone else added for this character go too.
    const std::unordered_map<YRyxNode*, int> referencedBy = std::move(m_referencedBy);
    // The records were moved to a local, so a change to the member while nodes drop their links
    // cannot disturb the loop. A moved-from map has no promised content, and the clear makes it
    // empty for certain.
    m_referencedBy.clear();
    for (const auto& [node, count] : referencedBy)
        node->DropCharacterLinks(this);
    delete m_controlSet;
    delete m_filterSet;
}

// Copies input, links, parameters and rig in that order and gives up between steps if either
// character is being destroyed. Links that the source lacks are not written, so the target's own
// link for such an id stays.
YRyxCharacter& YRyxCharacter::operator=(const YRyxCharacter& other)
{
    if (&other == this) return *this;
    // Setting a link notifies its link property's listeners, which may destroy either character.
    Hold hold(this);
    // The source is const but can be destroyed by a listener just like the target, so it needs a
    // hold too; the cast serves only that.
    Hold holdOther(const_cast<YRyxCharacter*>(&other));
    const auto gone = [&] { return IsDestroyPending() || other.IsDestroyPending(); };
    YRyxObject::operator=(other);
    // SetInput runs the check again for this character. If the source has this very character as
    // its input, the type is taken over but the object becomes null, as a character cannot be its
    // own input.
    SetInput(other.m_inputType, other.GetInputObject());
    for (int id = 0; id < kCharacterNodeIdCount && !gone(); ++id)
        if (other.m_links[id].IsPresent()) SetCharacterLink(id, other.m_links[id], true);
    if (gone()) return *this;
    for (int i = 0; i < YRyxFilterSet::GetParameterCount(); ++i)
    {
        // Mode and value are separate in the filter set, so both have to be copied for a parameter
        // to behave the same.
        m_filterSet->SetParameterMode(i, other.m_filterSet->GetParameterMode(i));
        m_filterSet->SetParameterValue(i, other.m_filterSet->GetParameterValue(i));
    }
    m_controlSet->CopyRig(*other.m_controlSet);
    return *this;
}

// Clears name, input, links and control set. The filter set is not touched, so parameters survive
// a reset.
void YRyxCharacter::Reset()
{
    SetInitialName("");
    m_inputType = eCharacterInputNone;
    m_inputObject.Set(nullptr);
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        // The node has to hear of it first, because resetting the slot loses the pointer to it.
        if (m_links[id].mNode) m_links[id].mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
        m_links[id].Reset();
    }
    m_controlSet->Reset();
}

// An actor input has to be in the constraint name space, a character input in the character name
// space and not this character. A null object or any other type is refused.
bool YRyxCharacter::IsInput(int type, const YRyxObject* object) const
{
    if (!object) return false;
    if (type == eCharacterInputActor) return object->GetNameSpace() == eConstraint;
    return type == eCharacterInputCharacter && object->GetNameSpace() == eCharacter && object != this;
}

void YRyxCharacter::SetInput(int type, YRyxObject* object)
{
    // The type is kept even when the object is refused, so a type without an object is a possible
    // state.
    m_inputType = type;
    // An object's name space never changes, so the check made here holds for the getter.
    m_inputObject.Set(IsInput(type, object) ? object : nullptr);
}

YStringList YRyxCharacter::GetTypeFlags()
{
    return YStringListOf({"Character"});
}

void YRyxCharacter::Destruct()
{
    m_properties->Destruct();
}

YRyxPropertyHandler* YRyxCharacter::GetPropertyHandler()
{
    return m_properties;
}

void YRyxCharacter::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxCharacter::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

// Replaces the slot's content and moves the registration from the old node to the new one. With
// updateProperty the slot's list is made to show the new node as well. PlugNotify passes false,
// because there the list is where the change came from, and so a change that echoes back through
// it goes no further.
bool YRyxCharacter::SetCharacterLink(int id, const YRyxCharacterLink& link, bool updateProperty)
{
    if (!IsNodeId(id)) return false;
    YRyxCharacterLink& slot = m_links[id];
    // Must precede the assignment, which overwrites the only pointer to the old node. Setting the
    // same node again removes and re-adds its registration.
    if (slot.mNode) slot.mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    slot = link;
    if (slot.mNode) slot.mNode->AddCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    if (updateProperty && slot.mPropertyLink)
    {
        // The list notifies its listeners, which may destroy this character.
        Hold hold(this);
        // The list holds property handlers, not nodes. With no node, or a node without a handler,
        // the list is emptied so that it shows no stale link.
        YRyxPropertyHandler* handler = slot.mNode ? slot.mNode->GetPropertyHandler() : nullptr;
        if (handler)
            slot.mPropertyLink->SetAt(0, handler);
        else
            slot.mPropertyLink->Clear();
    }
    // The hold ends with the block above and the character may go with it, so no member is touched
    // from here on.
    return true;
}

// A null link turns the call into a test for presence. On false the caller's link is left as it
// was, and on true its mPropertyLink still is.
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

// Group 1 at index 0 gives id 4, LeftToeBase. Since 0 is a real id, Hips, not found has to be -1.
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

// Gives 0 outside the tables, which cannot be taken for a real version, as those are 4000 or 4500.
int YRyxCharacter::GetCharacterGroupVersionByIndex(int group, int index)
{
    const GroupEntry* entry = Entry(group, index);
    return entry ? entry->version : 0;
}

// Returns the first exact match in group order and writes the outputs only on success. With
// limitToGroup, group is read as well as written, so it must hold a value before the call.
bool YRyxCharacter::FindCharacterGroupIndexByName(const char* name, bool limitToGroup, int* group, int* index)
{
    if (!name) return false;
    int last = kCharacterGroupCount - 1;
    // The limit is the last group searched, not the only one: with 1 in *group, groups 0 and 1 are
    // searched and Spine1, in group 2, is not found. A number past the last group is cut down, and
    // a negative one leaves nothing to search.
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
    // Where each id first appears in the groups, found once: a character asks for every id.
    struct Place
    {
        // Stays -1 for an id that falls in a gap between listed ones.
        int group = -1;
        int index = -1;
    };
    static const std::vector<Place> places = []
    {
        std::vector<Place> found;
        // Walks backwards so that the earliest place of an id is written last and wins, the same
        // place that a forward search would find first.
        for (int g = kCharacterGroupCount; g-- > 0;)
            for (int i = kGroups[g].count; i-- > 0;)
            {
                const int at = kGroups[g].entries[i].id;
                if (at < 0) continue;
                // The walk starts at the last entry of group 11, id 190, so the vector grows to
                // 191 places on the first step and no later id is higher.
                if (size_t(at) >= found.size()) found.resize(size_t(at) + 1);
                found[size_t(at)] = {g, i};
            }
        return found;
    }();
    // There are three ways to miss: a negative id, one above 190, and a gap such as 67, whose
    // place still has group -1. Id 29 gives group 2, index 1.
    if (id < 0 || size_t(id) >= places.size() || places[size_t(id)].group < 0) return false;
    if (group) *group = places[size_t(id)].group;
    if (index) *index = places[size_t(id)].index;
    return true;
}

// A null name makes this a plain test of whether the id has a name, which the property constructor
// uses to skip ids without one.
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

// Tries the group tables first and the Reference name last. A null name finds nothing in either,
// and id is written only on success.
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

// Counts instead of just noting the node, since one node may stand behind several links of this
// character and must stay known until the last of them is gone.
void YRyxCharacter::BackReferenceAdded(YRyxNode* node)
{
    ++m_referencedBy[node];
}

// A node that was never recorded is ignored, and the entry goes when its count reaches 0, so the
// destructor meets only nodes that still have links.
void YRyxCharacter::BackReferenceRemoved(YRyxNode* node)
{
    const auto found = m_referencedBy.find(node);
    if (found != m_referencedBy.end() && --found->second <= 0) m_referencedBy.erase(found);
}

// Clears the pointer without calling the node back. The comparison matters when the slot has moved
// on to another node in the meantime: the new link then stays. Kinds other than body parts belong
// to the control set.
void YRyxCharacter::ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex)
{
    if (kind != eCharacterLinkBodyPart)
        m_controlSet->ForgetNode(node, kind, nodeId, subIndex);
    else if (IsNodeId(nodeId) && m_links[nodeId].mNode == node)
        m_links[nodeId].mNode = nullptr;
}

} // namespace ryxsdk_600

// ---------------------------------------------------------------------------------------------
// Character properties

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxCharacterProperties, YRyxPropertyHandler)

namespace
{
// Places of the typed properties in the property list.
#define YRYX_CHARACTER_BUILD_INDEX(Name, Type, Setter, Copy, Param, Flags, Build) kBuild##Name = Build - 1,
// Build numbers start at 1, so the constant is the index of the property's row. It lets the text
// functions find their row by name.
enum : int
{
    YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_BUILD_INDEX)
};
#undef YRYX_CHARACTER_BUILD_INDEX
#define YRYX_CHARACTER_COUNT(Name, Type, Setter, Copy, Param, Flags, Build) +1
// Each property in the list expands to +1, so the sum is the number of properties.
constexpr int kTypedPropertyCount = 0 YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_COUNT);
#undef YRYX_CHARACTER_COUNT
// Stops the build when the property list changes length without this number being changed too.
// Build numbers have to run from 1 to 191 without a repeat, because each one selects the row it
// fills and a skipped one would leave a row with no member function.
static_assert(kTypedPropertyCount == 191);

enum : uint32_t
{
    kRowReadOnly = 1,
    kRowAnimatable = 2,
    // The endings P, A and RA are pasted on from the Flags column of the property list, so a new
    // ending there needs a constant here.
    kRowFlagsP = 0,
    kRowFlagsA = kRowAnimatable,
    kRowFlagsRA = kRowReadOnly | kRowAnimatable,
};

// Whatever is not bool, double or YgeTVector counts as an enumeration, so a property of a further
// type needs its own branch before the last one.
template <class T> constexpr yPropertyType PropertyTypeOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return ePropertyBool;
    else if constexpr (std::is_same_v<T, double>)
        return ePropertyDouble;
    else if constexpr (std::is_same_v<T, YgeTVector>)
        return ePropertyVector3D;
    else
        return ePropertyEnum;
}

// A parameter value toward zero; a value outside the int range (a file may hold any double) gives
// the nearest end, and NaN gives 0.
int Truncated(double value)
{
    // Only NaN differs from itself. The range tests below also have to precede the cast, since
    // converting a double that does not fit an int is undefined. Thus 2.9 gives 2, -2.9 gives -2
    // and 1e12 gives INT_MAX.
    if (!(value == value)) return 0;
    if (value <= double(INT_MIN)) return INT_MIN;
    if (value >= double(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

double Clamped(double value, double low, double high)
{
    if (!(value >= low)) return low; // NaN included: a clamped value is always in range
    if (value > high) return high;
    return value;
}

// Used by both the setter and the copy from the filter set, so the property ends up the same
// whichever way the number comes in.
constexpr double kPullCountMin = 0.0;
constexpr double kPullCountMax = 30.0;
// The lower end is above 0, so a length of 0 becomes 0.01.
constexpr double kLengthMin = 0.01;
constexpr double kLengthMax = 1000.0;

// What FilterSetToProperties does per copy kind. The filter set keeps any value; a clamping
// property holds what its setter would, as a reader's setter call makes it.
template <class T> void CopyCountStored(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    // Writes the value directly instead of calling the setter, which would write the clamped
    // number back: with 45 in the filter set the property shows 30 and the filter set keeps 45.
    property.Value() = Clamped(filters.GetParameterValue(parameter), kPullCountMin, kPullCountMax);
}
template <class T> void CopyLengthStored(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    property.Value() = Clamped(filters.GetParameterValue(parameter), kLengthMin, kLengthMax);
}
template <class T> void CopyTruncated(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    // Parameters are doubles, so a choice is cut to a whole number first: 1.9 becomes choice 1.
    property.Value() = static_cast<T>(Truncated(filters.GetParameterValue(parameter)));
}
template <class T> void CopyModeStored(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    property.Value() = static_cast<T>(filters.GetParameterMode(parameter));
}
template <class T> void CopyNonZero(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    // Modes 1 and 2 both read as true; RestoreNonZero takes care not to lose the difference on the
    // way back.
    property.Value() = filters.GetParameterMode(parameter) != 0;
}
template <class T> void CopySetData(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    T value = filters.GetParameterValue(parameter);
    // Goes through SetData and not Value, so listeners hear of it and may act on the character;
    // FilterSetToProperties checks for that between rows.
    property.SetData(&value, 0, nullptr, nullptr);
}
template <class T> void CopyModeSetData(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    T value = static_cast<T>(filters.GetParameterMode(parameter));
    property.SetData(&value, 0, nullptr, nullptr);
}
template <class T> void CopyVector(YRyxPropertyValue<T>& property, const YRyxFilterSet& filters, int parameter)
{
    // Takes three parameters in a row, so the one named in the property list is the X of the
    // triple: 38 would read 38, 39 and 40. The fourth component is fixed at 1 and has no
    // parameter.
    T value{filters.GetParameterValue(parameter), filters.GetParameterValue(parameter + 1),
            filters.GetParameterValue(parameter + 2), 1.0};
    property.SetData(&value, 0, nullptr, nullptr);
}

// What PropertiesToFilterSet does per copy kind: the inverse of the copy.
template <class T> void RestoreValue(YRyxPropertyValue<T>& property, YRyxFilterSet& filters, int parameter)
{
    // Writes the value only and leaves the parameter's mode alone. A number that was clamped or
    // cut on the way out comes back in that form: 2.7 shown as choice 2 returns as 2.0.
    filters.SetParameterValue(parameter, static_cast<double>(property.Value()));
}
template <class T> void RestoreMode(YRyxPropertyValue<T>& property, YRyxFilterSet& filters, int parameter)
{
    filters.SetParameterMode(parameter, static_cast<int>(property.Value()));
}
// The property only tells whether the mode is 0: a mode that agrees is kept as it is.
template <class T> void RestoreNonZero(YRyxPropertyValue<T>& property, YRyxFilterSet& filters, int parameter)
{
    const bool on = static_cast<bool>(property.Value());
    // With mode 2 and the property true, nothing is written and the mode stays 2. False turns it
    // to 0, and true over a mode 0 gives 1.
    if ((filters.GetParameterMode(parameter) != 0) != on) filters.SetParameterMode(parameter, on ? 1 : 0);
}
template <class T> void RestoreVector(YRyxPropertyValue<T>& property, YRyxFilterSet& filters, int parameter)
{
    const T value = property.Value();
    // The same consecutive places that CopyVector reads; the fourth component is dropped.
    filters.SetParameterValue(parameter, value.X);
    filters.SetParameterValue(parameter + 1, value.Y);
    filters.SetParameterValue(parameter + 2, value.Z);
}
} // namespace

// One typed property: how to reach its member, its binding and what FilterSetToProperties does.
struct YRyxCharacterProperties::Row
{
    // A function instead of a pointer to the member, because the one row table serves all
    // characters and each call names the object to reach into.
    YProperty& (*member)(YRyxCharacterProperties& properties);
    const char* name;
    YPropertyGetFunc getter;
    // Null for a read-only property, which has no setter function at all.
    YPropertySetFunc setter;
    yPropertyType type;
    uint32_t flags;
    // Set only for enumerations that have a text function. The constructor gives a property its
    // enumeration type on the strength of this pointer.
    YPropertyAsStringFunc asString;
    // Null for a property the filter set does not fill.
    void (*copy)(YRyxCharacterProperties& properties, const YRyxFilterSet& filters);
    // The inverse of copy; null with it.
    void (*restore)(YRyxCharacterProperties& properties, YRyxFilterSet& filters);
};

// Accessors.
template <class T> void YRyxCharacterProperties::Store(YRyxPropertyValue<T>& property, T value)
{
    YRyxStoreValue(property.Value(), value);
}

// Without a character behind the object the write is dropped, while the property itself has
// already taken the new value.
void YRyxCharacterProperties::WriteMode(int parameter, int mode)
{
    if (YRyxCharacter* character = GetYRyxCharacter()) character->GetFilterSet().SetParameterMode(parameter, mode);
}

void YRyxCharacterProperties::WriteValue(int parameter, double value)
{
    if (YRyxCharacter* character = GetYRyxCharacter()) character->GetFilterSet().SetParameterValue(parameter, value);
}

// The macros up to ReadOnly write one setter body each. The Setter column of the property list
// picks the macro by name; this plainest kind changes the property and leaves the filter set
// alone.
#define YRYX_CHARACTER_SET_Store(Name, T, Param)                                                             \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        Store(Name, value);                                                                                  \
    }
// On and off are kept as the parameter's mode, 1 or 0, and its value is not touched.
#define YRYX_CHARACTER_SET_ModeBool(Name, T, Param)                                                          \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        Store(Name, value);                                                                                  \
        WriteMode(Param, value ? 1 : 0);                                                                     \
    }
#define YRYX_CHARACTER_SET_ModeEnum(Name, T, Param)                                                          \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        Store(Name, value);                                                                                  \
        WriteMode(Param, static_cast<int>(value));                                                           \
    }
// Here the choice is the parameter's value, not its mode, so it is stored as a double;
// CopyTruncated is able to read it back as a choice.
#define YRYX_CHARACTER_SET_ValueEnum(Name, T, Param)                                                         \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        Store(Name, value);                                                                                  \
        WriteValue(Param, static_cast<double>(value));                                                       \
    }
// Clamps before both writes, so the property and the filter set agree: a count of 45 is stored as
// 30 in each, and NaN as 0.
#define YRYX_CHARACTER_SET_ClampCount(Name, T, Param)                                                        \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        value = Clamped(value, kPullCountMin, kPullCountMax);                                                \
        Store(Name, value);                                                                                  \
        WriteValue(Param, value);                                                                            \
    }
#define YRYX_CHARACTER_SET_ClampLength(Name, T, Param)                                                       \
    void YRyxCharacterProperties::Name##Set(T value)                                                         \
    {                                                                                                        \
        value = Clamped(value, kLengthMin, kLengthMax);                                                      \
        Store(Name, value);                                                                                  \
        WriteValue(Param, value);                                                                            \
    }
// Expands to nothing, so no setter exists and YRYX_CHARACTER_SETTER_OF_ReadOnly has to answer
// nullptr instead of naming one.
#define YRYX_CHARACTER_SET_ReadOnly(Name, T, Param)
// Writes the setter of the chosen kind and, whatever the kind, a getter.
#define YRYX_CHARACTER_DEFINE_ACCESSORS(Name, Type, Setter, Copy, Param, Flags, Build)                       \
    YRYX_CHARACTER_SET_##Setter(Name, character_property::Type, Param)                                       \
    character_property::Type YRyxCharacterProperties::Name##Get()                                            \
    {                                                                                                        \
        return YRyxLoadValue(Name.Value());                                                                  \
    }
YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_DEFINE_ACCESSORS)
#undef YRYX_CHARACTER_DEFINE_ACCESSORS

#define YRYX_CHARACTER_DEFINE_AS_STRING(Name, Text)                                                          \
    const char* YRyxCharacterProperties::Name##AsString(int value)                                           \
    {                                                                                                        \
        return Text(value);                                                                                  \
    }
YRYX_CHARACTER_ENUM_PROPERTIES(YRYX_CHARACTER_DEFINE_AS_STRING)
#undef YRYX_CHARACTER_DEFINE_AS_STRING

const YRyxCharacterProperties::Row* YRyxCharacterProperties::Rows()
{
#define YRYX_CHARACTER_SETTER_OF_ReadOnly(Name) nullptr
#define YRYX_CHARACTER_SETTER_OF_Store(Name) YPropertySetter(&YRyxCharacterProperties::Name##Set)
// Expands to the name of the Store macro, which then takes the argument in parentheses that
// follows. All kinds with a setter can share it, as the setter's name does not depend on the kind.
#define YRYX_CHARACTER_SETTER_OF_ModeBool YRYX_CHARACTER_SETTER_OF_Store
#define YRYX_CHARACTER_SETTER_OF_ModeEnum YRYX_CHARACTER_SETTER_OF_Store
#define YRYX_CHARACTER_SETTER_OF_ValueEnum YRYX_CHARACTER_SETTER_OF_Store
#define YRYX_CHARACTER_SETTER_OF_ClampCount YRYX_CHARACTER_SETTER_OF_Store
#define YRYX_CHARACTER_SETTER_OF_ClampLength YRYX_CHARACTER_SETTER_OF_Store
#define YRYX_CHARACTER_COPY_OF_None(Name, Param) nullptr
// The lambda captures nothing, so it converts to the plain function pointer that Row holds, and
// the helper's type parameter follows from the member passed in.
#define YRYX_CHARACTER_COPY(Name, Param, How)                                                                \
    [](YRyxCharacterProperties& p, const YRyxFilterSet& filters) { How(p.Name, filters, Param); }
#define YRYX_CHARACTER_COPY_OF_CountStored(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyCountStored)
#define YRYX_CHARACTER_COPY_OF_LengthStored(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyLengthStored)
#define YRYX_CHARACTER_COPY_OF_Truncated(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyTruncated)
#define YRYX_CHARACTER_COPY_OF_ModeStored(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyModeStored)
#define YRYX_CHARACTER_COPY_OF_NonZero(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyNonZero)
#define YRYX_CHARACTER_COPY_OF_SetData(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopySetData)
#define YRYX_CHARACTER_COPY_OF_ModeSetData(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyModeSetData)
#define YRYX_CHARACTER_COPY_OF_Vector(Name, Param) YRYX_CHARACTER_COPY(Name, Param, CopyVector)
#define YRYX_CHARACTER_RESTORE_OF_None(Name, Param) nullptr
#define YRYX_CHARACTER_RESTORE(Name, Param, How)                                                             \
    [](YRyxCharacterProperties& p, YRyxFilterSet& filters) { How(p.Name, filters, Param); }
// Eight copy kinds come down to four ways back: kinds that differ only in clamping, cutting or
// notifying share RestoreValue or RestoreMode. A new copy kind needs a line in both groups.
#define YRYX_CHARACTER_RESTORE_OF_CountStored(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreValue)
#define YRYX_CHARACTER_RESTORE_OF_LengthStored(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreValue)
#define YRYX_CHARACTER_RESTORE_OF_Truncated(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreValue)
#define YRYX_CHARACTER_RESTORE_OF_ModeStored(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreMode)
#define YRYX_CHARACTER_RESTORE_OF_NonZero(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreNonZero)
#define YRYX_CHARACTER_RESTORE_OF_SetData(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreValue)
#define YRYX_CHARACTER_RESTORE_OF_ModeSetData(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreMode)
#define YRYX_CHARACTER_RESTORE_OF_Vector(Name, Param) YRYX_CHARACTER_RESTORE(Name, Param, RestoreVector)
// The row's place comes from Build and not from the order of the property list. The initializers
// are positional, so they must follow the order of the fields in Row.
#define YRYX_CHARACTER_ROW(Name, Type, Setter, Copy, Param, Flags, Build)                                    \
    rows[Build - 1] = Row{[](YRyxCharacterProperties& p) -> YProperty& { return p.Name; },                   \
                          #Name,                                                                             \
                          YPropertyGetter(&YRyxCharacterProperties::Name##Get),                              \
                          YRYX_CHARACTER_SETTER_OF_##Setter(Name),                                           \
                          PropertyTypeOf<character_property::Type>(),                                        \
                          kRowFlags##Flags,                                                                  \
                          nullptr,                                                                           \
                          YRYX_CHARACTER_COPY_OF_##Copy(Name, Param),                                        \
                          YRYX_CHARACTER_RESTORE_OF_##Copy(Name, Param)};
#define YRYX_CHARACTER_AS_STRING_ROW(Name, Text)                                                             \
    rows[kBuild##Name].asString = static_cast<YPropertyAsStringFunc>(&YRyxCharacterProperties::Name##AsString);
    // Built once and shared by all characters, which works because a row holds functions and no
    // pointer into an object. The text functions go in second, since a row entry assigns the whole
    // Row and would wipe an asString set before it.
    static const std::array<Row, kTypedPropertyCount> table = []
    {
        std::array<Row, kTypedPropertyCount> rows{};
        YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_ROW)
        YRYX_CHARACTER_ENUM_PROPERTIES(YRYX_CHARACTER_AS_STRING_ROW)
        return rows;
    }();
    return table.data();
#undef YRYX_CHARACTER_AS_STRING_ROW
#undef YRYX_CHARACTER_ROW
#undef YRYX_CHARACTER_COPY
#undef YRYX_CHARACTER_RESTORE
}

// Binds the typed properties to their rows, gives them start values from the filter set and then
// makes the object lists. The character's filter set must exist by now, and m_links receives the
// pointers to the new lists.
YRyxCharacterProperties::YRyxCharacterProperties(YRyxCharacter* character) : YRyxContainerProperties(character)
{
    YRyxSceneModel_RegisterClasses();
    const Row* rows = Rows();
    for (int i = 0; i < kTypedPropertyCount; ++i)
    {
        const Row& row = rows[i];
        YProperty& property = row.member(*this);
        // Adding in row order makes a property's place among the typed ones equal to its Build
        // number less one.
        PropertyAddToList(&property);
        // An enumeration is untyped until its texts are in place.
        property.SetPropertyType(row.type == ePropertyEnum ? ePropertyUnknown : row.type);
        property.SetPropertyInfo(row.name, this, row.getter, row.setter);
        if (row.asString)
        {
            property.SetPropertyType(ePropertyEnum);
            property.SetAsStringFunc(row.asString);
        }
        if (row.flags & kRowReadOnly) property.SetReadOnly(true);
    }
    // Set before FilterSetToProperties, which goes on to overwrite any property that has a copy
    // function.
    Active.Set(true);
    Lock.Set(false);
    Weight.Set(100.0);
    for (int i = 0; i < kTypedPropertyCount; ++i)
        if (rows[i].flags & kRowAnimatable)
            rows[i].member(*this).GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    // Brings in the parameter defaults, so a new character's properties and filter set start out
    // in agreement.
    FilterSetToProperties();

    // One object list per named body part, which lists the node's handler as its source. Every
    // character names the same lists: their names are made once.
    static const std::vector<std::string> linkNames = []
    {
        // Indexed by id, so ids without a name leave an empty string that the loop below never
        // uses. Id 0 gives HipsLink.
        std::vector<std::string> names(kCharacterNodeIdCount);
        for (int id = 0; id < kCharacterNodeIdCount; ++id)
            if (const char* part = nullptr; YRyxCharacter::GetCharacterNodeNameFromNodeId(id, &part))
                names[size_t(id)] = std::string(part) + "Link";
        return names;
    }();
    constexpr uint32_t kBothDirections = 3;
    m_linkIds.reserve(kCharacterNodeIdCount);
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        // Cleared before the name test, so an id without a name or without a list ends up with
        // null and SetCharacterLink then has nothing to mirror.
        character->m_links[id].mPropertyLink = nullptr;
        if (!YRyxCharacter::GetCharacterNodeNameFromNodeId(id, nullptr)) continue;
        YPropertyObjectList* list = YPropertyObjectList::Create(this, linkNames[size_t(id)].c_str(), YPlug::yTypePlain,
                                                                kClassIdAny, 1, kBothDirections, 0);
        if (!list) continue;
        // The way back from a list to its body part, which the notifications need since they
        // receive only a pointer.
        m_linkIds[list] = id;
        character->m_links[id].mPropertyLink = list;
    }

    struct ListSpec
    {
        YPropertyObjectList& list;
        const char* name;
        YPlug::yType plugType;
        uint32_t direction;
    };
    // The lists that are members of this object, set up alike but for plug type and direction.
    // PlugNotify handles ControlSet itself and leaves the other four to the base.
    const ListSpec lists[] = {
        {SourceObject, "SourceObject", YPlug::yTypeSubPlug, YPlug::yDirectionSrc},
        {DestinationObject, "DestinationObject", YPlug::yTypeSubPlug, YPlug::yDirectionDst},
        {Actor, "Actor", YPlug::yTypePlain, YPlug::yDirectionSrc},
        {Character, "Character", YPlug::yTypePlain, YPlug::yDirectionSrc},
        {ControlSet, "ControlSet", YPlug::yTypePlain, YPlug::yDirectionSrc},
    };
    for (const ListSpec& spec : lists)
    {
        PropertyAddToList(&spec.list);
        spec.list.Init(nullptr);
        // A list has no value of its own, so nothing is bound to its data operations.
        spec.list.SetPropertyInfo(spec.name, this);
        spec.list.SetFilter(YPlug_GetFilter(kClassIdAny), spec.plugType);
        spec.list.SetPropertyType(ePropertyObject);
        spec.list.SetContentSpec(1, kClassIdAny);
        spec.list.SetDirection(spec.direction);
    }
}

YRyxCharacterProperties::~YRyxCharacterProperties()
{
    // The members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

// The cast relies on the constructor, which accepts only a YRyxCharacter as the owner. Callers
// have to expect null.
YRyxCharacter* YRyxCharacterProperties::GetYRyxCharacter()
{
    return static_cast<YRyxCharacter*>(GetYRyxObject());
}

// Looks the address up without using the plug, so any pointer may be asked about; -1 says it is no
// link list.
int YRyxCharacterProperties::GetLinkListId(const YPlug* plug) const
{
    const auto found = m_linkIds.find(plug);
    return found == m_linkIds.end() ? -1 : found->second;
}

void YRyxCharacterProperties::FilterSetToProperties()
{
    YRyxCharacter* character = GetYRyxCharacter();
    if (!character) return;
    // SetData notifies listeners, which may destroy the character: it is kept until the end, and the
    // copy stops once it is being destroyed.
    YRyxTakeNodeContainer::Hold hold(character);
    const YRyxFilterSet& filters = character->GetFilterSet();
    const Row* rows = Rows();
    for (int i = 0; i < kTypedPropertyCount && !character->IsDestroyPending(); ++i)
        if (rows[i].copy) rows[i].copy(*this, filters);
}

// Makes the properties the source of truth for parameters that have a restore function. Clamped or
// cut numbers replace the finer ones the filter set held before.
void YRyxCharacterProperties::PropertiesToFilterSet()
{
    YRyxCharacter* character = GetYRyxCharacter();
    if (!character) return;
    // The filter set calls nothing out.
    YRyxFilterSet& filters = character->GetFilterSet();
    const Row* rows = Rows();
    for (int i = 0; i < kTypedPropertyCount; ++i)
        if (rows[i].restore) rows[i].restore(*this, filters);
}

template <class T> T* YRyxCharacterProperties::ObjectBehind(YPlug* plug)
{
    // This test makes the static_cast below valid. The dynamic_cast then sorts out the kind of
    // object and gives null for a wrong kind or for no object.
    if (!plug || !plug->Is(YRyxPropertyHandler::ClassId)) return nullptr;
    return dynamic_cast<T*>(static_cast<YRyxPropertyHandler*>(plug)->GetYRyxObject());
}

// Turns connections made on the lists into changes of the character. It deals with a source
// connected to ControlSet and with sources coming to or leaving a link list; the rest goes to
// YObject. Events handled here return 0 and do not reach the base.
int YRyxCharacterProperties::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                        YPlug* other, yConnectionType type, YPlug* third)
{
    const int id = GetLinkListId(plug);
    const bool toControlSet = plug == &ControlSet && action == yConnectSrcEnd;
    // A connection is acted on once it is complete, a disconnection while it is still about to
    // happen.
    const bool toLink = id >= 0 && (action == yConnectSrcEnd || action == yDisconnectSrcBegin);
    if (!toControlSet && !toLink) return YObject::PlugNotify(callstack, action, plug, index, other, type, third);

    YRyxCharacter* character = GetYRyxCharacter();
    if (!character) return 0;
    // Asking the handler for its object calls out, which may destroy the character.
    YRyxTakeNodeContainer::Hold hold(character);
    if (toControlSet)
    {
        // Anything but a control set plug's handler leaves the control set as it is.
        YRyxControlSetPlug* controlSetPlug = ObjectBehind<YRyxControlSetPlug>(other);
        // The lookup may have called out, so the pending test has to come after it and before the
        // character is used.
        if (controlSetPlug && !character->IsDestroyPending()) character->GetControlSet().FromPlug(*controlSetPlug);
        return 0;
    }
    // Starts from a copy of the slot, so the template name and offsets survive and only the node
    // changes.
    YRyxCharacterLink link = character->m_links[id];
    if (action == yConnectSrcEnd)
    {
        // Anything but a scene node's handler leaves the link as it is.
        link.mNode = ObjectBehind<YRyxNode>(other);
        if (!link.mNode || character->IsDestroyPending()) return 0;
    }
    else
    {
        link.mNode = nullptr;
    }
    // Runs even when the node is the one already linked, and passes false so that the list being
    // changed right now is not written again.
    character->SetCharacterLink(id, link, false);
    return 0;
}

// Drops both records of a link list as soon as its removal begins, so that neither m_links nor
// m_linkIds keeps a pointer to a list that is going away.
bool YRyxCharacterProperties::PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic,
                                             const char* text)
{
    if (event == yObjectListEvent::PropertyRemoveBegin)
    {
        const auto found = m_linkIds.find(property);
        if (found != m_linkIds.end())
        {
            YRyxCharacter* character = GetYRyxCharacter();
            // The slot may have been reset by now, so it is cleared only while it still points at
            // this very list.
            if (character && character->m_links[found->second].mPropertyLink == property)
                character->m_links[found->second].mPropertyLink = nullptr;
            // Comes last, because the id used above is read from this entry.
            m_linkIds.erase(found);
        }
    }
    // The base hears of each event, including those handled here.
    return YRyxContainerProperties::PropertyNotify(event, property, dynamic, text);
}

} // namespace ryxsdk_600
