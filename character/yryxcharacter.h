// YRyxCharacter: how a skeleton maps onto the character solver's body model: one link per body
// part (the node that plays it, a template name, offsets) and the character's control set. Each
// node a link names carries a back-reference to the character, so that a node that goes clears
// the link.
// YRyxCharacterProperties: the character's property object, which shows its solver settings as
// typed properties and its links as object lists.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "character/yryxfilterset.h"
#include "foundation/yerror.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxobjectref.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxCharacterProperties;
class YRyxControlSet;
class YRyxNode;

// Body parts of the solver's body model. The four floor contacts have no name in any table.
enum ECharacterNodeId : int32_t
{
    eCharacterFirstNodeId = 0,
    eCharacterHips = 0,
    eCharacterLeftUpLeg = 1,
    eCharacterLeftLeg = 2,
    eCharacterLeftFoot = 3,
    eCharacterLeftToeBase = 4,
    eCharacterRightUpLeg = 5,
    eCharacterRightLeg = 6,
    eCharacterRightFoot = 7,
    eCharacterRightToeBase = 8,
    eCharacterSpine = 9,
    eCharacterSpine1 = 10,
    eCharacterLeftShoulder = 11,
    eCharacterLeftArm = 12,
    eCharacterLeftForeArm = 13,
    eCharacterLeftHand = 14,
    eCharacterRightShoulder = 15,
    eCharacterRightArm = 16,
    eCharacterRightForeArm = 17,
    eCharacterRightHand = 18,
    eCharacterNeck = 19,
    eCharacterHead = 20,
    eCharacterLeftUpLegRoll = 21,
    eCharacterLeftLegRoll = 22,
    eCharacterRightUpLegRoll = 23,
    eCharacterRightLegRoll = 24,
    eCharacterLeftArmRoll = 25,
    eCharacterLeftForeArmRoll = 26,
    eCharacterRightArmRoll = 27,
    eCharacterRightForeArmRoll = 28,
    eCharacterSpine2 = 29,
    eCharacterSpine3 = 30,
    eCharacterSpine4 = 31,
    eCharacterSpine5 = 32,
    eCharacterSpine6 = 33,
    eCharacterSpine7 = 34,
    eCharacterSpine8 = 35,
    eCharacterSpine9 = 36,
    eCharacterLeftHandThumb1 = 37,
    eCharacterLeftHandThumb2 = 38,
    eCharacterLeftHandThumb3 = 39,
    eCharacterLeftHandIndex1 = 40,
    eCharacterLeftHandIndex2 = 41,
    eCharacterLeftHandIndex3 = 42,
    eCharacterLeftHandMiddle1 = 43,
    eCharacterLeftHandMiddle2 = 44,
    eCharacterLeftHandMiddle3 = 45,
    eCharacterLeftHandRing1 = 46,
    eCharacterLeftHandRing2 = 47,
    eCharacterLeftHandRing3 = 48,
    eCharacterLeftHandPinky1 = 49,
    eCharacterLeftHandPinky2 = 50,
    eCharacterLeftHandPinky3 = 51,
    eCharacterRightHandThumb1 = 52,
    eCharacterRightHandThumb2 = 53,
    eCharacterRightHandThumb3 = 54,
    eCharacterRightHandIndex1 = 55,
    eCharacterRightHandIndex2 = 56,
    eCharacterRightHandIndex3 = 57,
    eCharacterRightHandMiddle1 = 58,
    eCharacterRightHandMiddle2 = 59,
    eCharacterRightHandMiddle3 = 60,
    eCharacterRightHandRing1 = 61,
    eCharacterRightHandRing2 = 62,
    eCharacterRightHandRing3 = 63,
    eCharacterRightHandPinky1 = 64,
    eCharacterRightHandPinky2 = 65,
    eCharacterRightHandPinky3 = 66,
    eCharacterReference = 67,
    eCharacterLeftFloorContact = 68,
    eCharacterRightFloorContact = 69,
    eCharacterHipsTranslation = 70,
    eCharacterProps0 = 71,
    eCharacterProps1 = 72,
    eCharacterProps2 = 73,
    eCharacterProps3 = 74,
    eCharacterProps4 = 75,
    eCharacterGameModeParentLeftHipRoll = 76,
    eCharacterGameModeParentLeftKnee = 77,
    eCharacterGameModeParentLeftKneeRoll = 78,
    eCharacterGameModeParentRightHipRoll = 79,
    eCharacterGameModeParentRightKnee = 80,
    eCharacterGameModeParentRightKneeRoll = 81,
    eCharacterGameModeParentLeftShoulderRoll = 82,
    eCharacterGameModeParentLeftElbow = 83,
    eCharacterGameModeParentLeftElbowRoll = 84,
    eCharacterGameModeParentRightShoulderRoll = 85,
    eCharacterGameModeParentRightElbow = 86,
    eCharacterGameModeParentRightElbowRoll = 87,
    eCharacterLeftHandFloorContact = 88,
    eCharacterRightHandFloorContact = 89,
    eCharacterLeftFingerBase = 90,
    eCharacterRightFingerBase = 91,
    eCharacterNeck1 = 92,
    eCharacterNeck2 = 93,
    eCharacterNeck3 = 94,
    eCharacterNeck4 = 95,
    eCharacterNeck5 = 96,
    eCharacterNeck6 = 97,
    eCharacterNeck7 = 98,
    eCharacterNeck8 = 99,
    eCharacterNeck9 = 100,
    eCharacterLeftInHandThumb = 101,
    eCharacterLeftHandThumb4 = 102,
    eCharacterLeftInHandIndex = 103,
    eCharacterLeftHandIndex4 = 104,
    eCharacterLeftInHandMiddle = 105,
    eCharacterLeftHandMiddle4 = 106,
    eCharacterLeftInHandRing = 107,
    eCharacterLeftHandRing4 = 108,
    eCharacterLeftInHandPinky = 109,
    eCharacterLeftHandPinky4 = 110,
    eCharacterLeftInHandExtraFinger = 111,
    eCharacterLeftHandExtraFinger1 = 112,
    eCharacterLeftHandExtraFinger2 = 113,
    eCharacterLeftHandExtraFinger3 = 114,
    eCharacterLeftHandExtraFinger4 = 115,
    eCharacterRightInHandThumb = 116,
    eCharacterRightHandThumb4 = 117,
    eCharacterRightInHandIndex = 118,
    eCharacterRightHandIndex4 = 119,
    eCharacterRightInHandMiddle = 120,
    eCharacterRightHandMiddle4 = 121,
    eCharacterRightInHandRing = 122,
    eCharacterRightHandRing4 = 123,
    eCharacterRightInHandPinky = 124,
    eCharacterRightHandPinky4 = 125,
    eCharacterRightInHandExtraFinger = 126,
    eCharacterRightHandExtraFinger1 = 127,
    eCharacterRightHandExtraFinger2 = 128,
    eCharacterRightHandExtraFinger3 = 129,
    eCharacterRightHandExtraFinger4 = 130,
    eCharacterLeftInFootThumb = 131,
    eCharacterLeftFootThumb1 = 132,
    eCharacterLeftFootThumb2 = 133,
    eCharacterLeftFootThumb3 = 134,
    eCharacterLeftFootThumb4 = 135,
    eCharacterLeftInFootIndex = 136,
    eCharacterLeftFootIndex1 = 137,
    eCharacterLeftFootIndex2 = 138,
    eCharacterLeftFootIndex3 = 139,
    eCharacterLeftFootIndex4 = 140,
    eCharacterLeftInFootMiddle = 141,
    eCharacterLeftFootMiddle1 = 142,
    eCharacterLeftFootMiddle2 = 143,
    eCharacterLeftFootMiddle3 = 144,
    eCharacterLeftFootMiddle4 = 145,
    eCharacterLeftInFootRing = 146,
    eCharacterLeftFootRing1 = 147,
    eCharacterLeftFootRing2 = 148,
    eCharacterLeftFootRing3 = 149,
    eCharacterLeftFootRing4 = 150,
    eCharacterLeftInFootPinky = 151,
    eCharacterLeftFootPinky1 = 152,
    eCharacterLeftFootPinky2 = 153,
    eCharacterLeftFootPinky3 = 154,
    eCharacterLeftFootPinky4 = 155,
    eCharacterLeftInFootExtraFinger = 156,
    eCharacterLeftFootExtraFinger1 = 157,
    eCharacterLeftFootExtraFinger2 = 158,
    eCharacterLeftFootExtraFinger3 = 159,
    eCharacterLeftFootExtraFinger4 = 160,
    eCharacterRightInFootThumb = 161,
    eCharacterRightFootThumb1 = 162,
    eCharacterRightFootThumb2 = 163,
    eCharacterRightFootThumb3 = 164,
    eCharacterRightFootThumb4 = 165,
    eCharacterRightInFootIndex = 166,
    eCharacterRightFootIndex1 = 167,
    eCharacterRightFootIndex2 = 168,
    eCharacterRightFootIndex3 = 169,
    eCharacterRightFootIndex4 = 170,
    eCharacterRightInFootMiddle = 171,
    eCharacterRightFootMiddle1 = 172,
    eCharacterRightFootMiddle2 = 173,
    eCharacterRightFootMiddle3 = 174,
    eCharacterRightFootMiddle4 = 175,
    eCharacterRightInFootRing = 176,
    eCharacterRightFootRing1 = 177,
    eCharacterRightFootRing2 = 178,
    eCharacterRightFootRing3 = 179,
    eCharacterRightFootRing4 = 180,
    eCharacterRightInFootPinky = 181,
    eCharacterRightFootPinky1 = 182,
    eCharacterRightFootPinky2 = 183,
    eCharacterRightFootPinky3 = 184,
    eCharacterRightFootPinky4 = 185,
    eCharacterRightInFootExtraFinger = 186,
    eCharacterRightFootExtraFinger1 = 187,
    eCharacterRightFootExtraFinger2 = 188,
    eCharacterRightFootExtraFinger3 = 189,
    eCharacterRightFootExtraFinger4 = 190,
    eCharacterLastNodeId = 190,
};
inline constexpr int kCharacterNodeIdCount = 191;

// Groups of body parts, as the format stores them.
enum ECharacterGroupId : int32_t
{
    eCharacterGroupBase,
    eCharacterGroupAuxiliary,
    eCharacterGroupSpine,
    eCharacterGroupRoll,
    eCharacterGroupSpecial,
    eCharacterGroupLeftHand,
    eCharacterGroupRightHand,
    eCharacterGroupProps,
    eCharacterGroupGameModeParent,
    eCharacterGroupNeck,
    eCharacterGroupLeftFoot,
    eCharacterGroupRightFoot,
};
inline constexpr int kCharacterGroupCount = 12;

// Where a character's input comes from; other codes are stored as given, without an object.
enum ECharacterInputType : int32_t
{
    eCharacterInputActor = 0,
    eCharacterInputCharacter = 1,
    eCharacterInputNone = 4,
};

// The kinds of back-reference a node holds to a character.
enum ECharacterLinkKind : int32_t
{
    eCharacterLinkBodyPart = 0,
    eCharacterLinkControlSet = 1,
    eCharacterLinkEffector = 2,
    eCharacterLinkEffectorAux = 3,
};

// One body part's link. Present when it has a node or a template name. Copies take the node, the
// template name and the offsets; the link property stays with its link.
class YRyxCharacterLink
{
public:
    YRyxCharacterLink() = default;
    YRyxCharacterLink(const YRyxCharacterLink& other);
    YRyxCharacterLink& operator=(const YRyxCharacterLink& other);

    // No node, no template name, offsets (0, 0, 0, 1), (0, 0, 0, 1), (1, 1, 1, 1), no link property.
    void Reset();
    bool IsPresent() const { return mNode || !mTemplateName.IsEmpty(); }

    YRyxNode* mNode = nullptr;
    YString mTemplateName;
    YRyxVector4 mOffsetT{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mOffsetR{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mOffsetS{1.0, 1.0, 1.0, 1.0};
    YPropertyObjectList* mPropertyLink = nullptr;
};

class YRyxCharacter : public YRyxTakeNodeContainer
{
public:
    // Input type 4 without object, every link reset, a control set it owns and a filter set at its
    // defaults, then the "Default" take.
    YRyxCharacter(YRyxSdkManager& manager, const char* name);
    YRyxCharacter(const YRyxCharacter&) = delete;
    // Copies the name, the input, the present links (links the other lacks stay), every
    // parameter, and the control set's type, present links, effectors and auxiliary set 1.
    YRyxCharacter& operator=(const YRyxCharacter& other);
    // The nodes of its links and of its control set lose their back-references.
    ~YRyxCharacter() override;

    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eCharacter; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    YString GetTypeName() override { return YString("Character"); }
    YStringList GetTypeFlags() override;
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    // Empties the name, the input and every link (their link properties go too) and resets the
    // control set; the parameters stay.
    void Reset();

    // The type is stored as given; the object is kept only for an actor with type 0, or another
    // character with type 1.
    void SetInput(int type, YRyxObject* object);
    int GetInputType() const { return m_inputType; }
    // Null once the object was destroyed.
    YRyxObject* GetInputObject() const { return m_inputObject.Get(); }

    // False for an id outside 0 .. 190. The node linked before loses its back-reference and the
    // new one gets one. With updateProperty, the body part's link property (when the link has
    // one) lists the new node's property handler, or nothing.
    bool SetCharacterLink(int id, const YRyxCharacterLink& link, bool updateProperty = true);
    // False for an id outside 0 .. 190 or a link not present; the link is copied out when asked.
    bool GetCharacterLink(int id, YRyxCharacterLink* link) const;
    YRyxControlSet& GetControlSet() { return *m_controlSet; }
    const YRyxControlSet& GetControlSet() const { return *m_controlSet; }
    YRyxFilterSet& GetFilterSet() { return *m_filterSet; }
    const YRyxFilterSet& GetFilterSet() const { return *m_filterSet; }

    // The group tables. Outside a group's range the entry lookups give -1, null or 0.
    static int GetCharacterGroupCount(int group);
    static int GetCharacterGroupElementByIndex(int group, int index);
    static const char* GetCharacterGroupNameByIndex(int group, int index);
    static int GetCharacterGroupVersionByIndex(int group, int index);
    // Exact name; with limitToGroup the groups 0 up to the one passed in are searched, else all.
    // Out-arguments change only on a match.
    static bool FindCharacterGroupIndexByName(const char* name, bool limitToGroup, int* group, int* index);
    static bool GetCharacterGroupIndexByElement(int id, int* group, int* index);
    // 67 is "Reference" (version 4000) in no group; the floor contacts have neither.
    static bool GetCharacterNodeNameFromNodeId(int id, const char** name);
    static bool GetCharacterGroupVersionByElement(int id, int* version);
    static bool GetCharacterNodeIdFromNodeName(const char* name, int* id);

    // A node being destroyed clears the reference its back-reference names, when it still names
    // the node.
    void ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex);
    // A node's back-reference to this character was added or removed (the node's
    // AddCharacterLink and RemoveCharacterLink call these): the character keeps count of the nodes
    // whose records name it and takes them away when it is destroyed.
    void BackReferenceAdded(YRyxNode* node);
    void BackReferenceRemoved(YRyxNode* node);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // The property object reads and writes the links and their link properties.
    friend class YRyxCharacterProperties;

    // Whether an input object qualifies for a type.
    bool IsInput(int type, const YRyxObject* object) const;

    YError m_error;
    int m_inputType = eCharacterInputNone;
    YRyxObjectRef<YRyxObject> m_inputObject;
    YRyxCharacterLink m_links[kCharacterNodeIdCount];
    YRyxControlSet* m_controlSet;
    YRyxFilterSet* m_filterSet;
    YRyxCharacterProperties* m_properties = nullptr;
    // The nodes whose back-references name this character, with their number of records.
    std::unordered_map<YRyxNode*, int> m_referencedBy;
};

// Value types of the character's typed properties, named by the tokens of the list below.
namespace character_property
{
using Bool = bool;
using Double = double;
using Vector = YgeTVector;
using Posture = yCharacterPosture;
using OffAutoUser = yCharacterOffAutoUser;
using AutoUser = yCharacterAutoUser;
using RollExtractionMode = yCharacterRollExtractionMode;
using FloorPivot = yCharacterFloorPivot;
using FloorContactType = yCharacterFloorContactType;
using FingerContactMode = yCharacterFingerContactMode;
using HipsTranslationMode = yCharacterHipsTranslationMode;
using ContactBehaviour = yCharacterContactBehaviour;
} // namespace character_property

// The character's typed properties in declaration order: X(name, value type, what the setter
// writes, what FilterSetToProperties copies, parameter, flags, place in the property list).
// Setters: Store keeps the value only; ModeBool sets the mode to 1 or 0; ModeEnum sets the mode to
// the enumerator; ValueEnum sets the value to the enumerator; ClampCount and ClampLength clamp to
// 0 .. 30 and 0.01 .. 1000 and set the value; ReadOnly has no setter. Copies: CountStored and
// LengthStored write the value clamped as their setters clamp it, ModeStored the mode directly,
// Truncated the value toward zero, NonZero whether the mode is not 0; SetData and ModeSetData go
// through SetData, Vector with the parameter and the next two.
// Flags: P plain, A animatable, RA read-only and animatable.
#define YRYX_CHARACTER_PROPERTIES(X)                                                                         \
    X(Active, Bool, Store, None, 0, P, 1)                                                                     \
    X(Lock, Bool, Store, None, 0, P, 2)                                                                       \
    X(Weight, Double, Store, None, 0, A, 3)                                                                   \
    X(PullIterationCount, Double, ClampCount, CountStored, 0, P, 4)                                           \
    X(Posture, Posture, ValueEnum, Truncated, 1, P, 5)                                                        \
    X(ForceActorSpace, Bool, ModeBool, NonZero, 2, P, 6)                                                      \
    X(ScaleCompensation, Double, Store, None, 0, A, 7)                                                        \
    X(ScaleCompensationMode, OffAutoUser, ModeEnum, ModeStored, 3, P, 8)                                      \
    X(HipsHeightCompensation, Double, Store, None, 0, A, 9)                                                   \
    X(HipsHeightCompensationMode, OffAutoUser, ModeEnum, ModeStored, 4, P, 10)                                \
    X(AnkleHeightCompensation, Double, Store, None, 0, A, 11)                                                 \
    X(AnkleHeightCompensationMode, OffAutoUser, ModeEnum, ModeStored, 5, P, 12)                               \
    X(AnkleProximityCompensation, Double, Store, None, 0, A, 13)                                              \
    X(AnkleProximityCompensationMode, OffAutoUser, ModeEnum, ModeStored, 6, P, 14)                            \
    X(MassCenterCompensation, Double, ReadOnly, SetData, 7, RA, 15)                                           \
    X(ApplyLimits, Bool, ModeBool, NonZero, 8, P, 16)                                                         \
    X(ChestReduction, Double, ReadOnly, SetData, 9, RA, 17)                                                   \
    X(CollarReduction, Double, ReadOnly, SetData, 10, RA, 18)                                                 \
    X(NeckReduction, Double, ReadOnly, SetData, 11, RA, 19)                                                   \
    X(HeadReduction, Double, ReadOnly, SetData, 12, RA, 20)                                                   \
    X(ReachActorLeftAnkle, Double, ReadOnly, SetData, 13, RA, 21)                                             \
    X(ReachActorRightAnkle, Double, ReadOnly, SetData, 14, RA, 22)                                            \
    X(ReachActorLeftKnee, Double, ReadOnly, SetData, 15, RA, 23)                                              \
    X(ReachActorRightKnee, Double, ReadOnly, SetData, 16, RA, 24)                                             \
    X(ReachActorChest, Double, ReadOnly, SetData, 17, RA, 25)                                                 \
    X(ReachActorHead, Double, ReadOnly, SetData, 18, RA, 26)                                                  \
    X(ReachActorLeftWrist, Double, ReadOnly, SetData, 19, RA, 27)                                             \
    X(ReachActorRightWrist, Double, ReadOnly, SetData, 20, RA, 28)                                            \
    X(ReachActorLeftElbow, Double, ReadOnly, SetData, 21, RA, 29)                                             \
    X(ReachActorRightElbow, Double, ReadOnly, SetData, 22, RA, 30)                                            \
    X(ReachActorLeftFingerBase, Double, ReadOnly, SetData, 23, RA, 31)                                        \
    X(ReachActorRightFingerBase, Double, ReadOnly, SetData, 24, RA, 32)                                       \
    X(ReachActorLeftToesBase, Double, ReadOnly, SetData, 25, RA, 33)                                          \
    X(ReachActorRightToesBase, Double, ReadOnly, SetData, 26, RA, 34)                                         \
    X(ReachActorLeftFingerBaseRotation, Double, ReadOnly, SetData, 27, RA, 35)                                \
    X(ReachActorRightFingerBaseRotation, Double, ReadOnly, SetData, 28, RA, 36)                               \
    X(ReachActorLeftToesBaseRotation, Double, ReadOnly, SetData, 29, RA, 37)                                  \
    X(ReachActorRightToesBaseRotation, Double, ReadOnly, SetData, 30, RA, 38)                                 \
    X(ReachActorLeftAnkleRotation, Double, ReadOnly, SetData, 31, RA, 39)                                     \
    X(ReachActorRightAnkleRotation, Double, ReadOnly, SetData, 32, RA, 40)                                    \
    X(ReachActorHeadRotation, Double, ReadOnly, SetData, 33, RA, 41)                                          \
    X(ReachActorLeftWristRotation, Double, ReadOnly, SetData, 34, RA, 42)                                     \
    X(ReachActorRightWristRotation, Double, ReadOnly, SetData, 35, RA, 43)                                    \
    X(ReachActorChestRotation, Double, ReadOnly, SetData, 36, RA, 44)                                         \
    X(ReachActorLowerChestRotation, Double, ReadOnly, SetData, 37, RA, 45)                                    \
    X(HipsTOffset, Vector, ReadOnly, Vector, 38, RA, 46)                                                      \
    X(ChestTOffset, Vector, ReadOnly, Vector, 41, RA, 47)                                                     \
    X(RollExtractionMode, RollExtractionMode, ValueEnum, Truncated, 66, P, 64)                                \
    X(LeftUpLegRoll, Double, Store, SetData, 67, A, 48)                                                       \
    X(LeftUpLegRollMode, Bool, ModeBool, NonZero, 67, P, 49)                                                  \
    X(LeftLegRoll, Double, Store, SetData, 68, A, 50)                                                         \
    X(LeftLegRollMode, Bool, ModeBool, NonZero, 68, P, 51)                                                    \
    X(RightUpLegRoll, Double, Store, SetData, 69, A, 52)                                                      \
    X(RightUpLegRollMode, Bool, ModeBool, NonZero, 69, P, 53)                                                 \
    X(RightLegRoll, Double, Store, SetData, 70, A, 54)                                                        \
    X(RightLegRollMode, Bool, ModeBool, NonZero, 70, P, 55)                                                   \
    X(LeftArmRoll, Double, Store, SetData, 71, A, 56)                                                         \
    X(LeftArmRollMode, Bool, ModeBool, NonZero, 71, P, 57)                                                    \
    X(LeftForeArmRoll, Double, Store, SetData, 72, A, 58)                                                     \
    X(LeftForeArmRollMode, Bool, ModeBool, NonZero, 72, P, 59)                                                \
    X(RightArmRoll, Double, Store, SetData, 73, A, 60)                                                        \
    X(RightArmRollMode, Bool, ModeBool, NonZero, 73, P, 61)                                                   \
    X(RightForeArmRoll, Double, Store, SetData, 74, A, 62)                                                    \
    X(RightForeArmRollMode, Bool, ModeBool, NonZero, 74, P, 63)                                               \
    X(ContactBehaviour, ContactBehaviour, ValueEnum, Truncated, 174, P, 191)                                  \
    X(FootFloorContact, Bool, ModeBool, NonZero, 44, P, 65)                                                   \
    X(FootAutomaticToes, Bool, ModeBool, NonZero, 52, P, 66)                                                  \
    X(FootFloorPivot, FloorPivot, ValueEnum, Truncated, 53, P, 67)                                            \
    X(FootBottomToAnkle, Double, ClampLength, LengthStored, 45, P, 68)                                        \
    X(FootBackToAnkle, Double, ClampLength, LengthStored, 46, P, 69)                                          \
    X(FootMiddleToAnkle, Double, ClampLength, LengthStored, 47, P, 70)                                        \
    X(FootFrontToMiddle, Double, ClampLength, LengthStored, 48, P, 71)                                        \
    X(FootInToAnkle, Double, ClampLength, LengthStored, 49, P, 72)                                            \
    X(FootOutToAnkle, Double, ClampLength, LengthStored, 50, P, 73)                                           \
    X(FootContactSize, Double, ClampLength, LengthStored, 51, P, 74)                                          \
    X(FootFingerContact, Bool, ModeBool, NonZero, 171, P, 185)                                                \
    X(FootContactType, FloorContactType, ValueEnum, Truncated, 170, P, 186)                                   \
    X(FootFingerContactMode, FingerContactMode, ValueEnum, Truncated, 172, P, 187)                            \
    X(FootContactStiffness, Double, ReadOnly, SetData, 54, RA, 75)                                            \
    X(FootFingerContactRollStiffness, Double, ReadOnly, SetData, 173, RA, 76)                                 \
    X(HandFloorContact, Bool, ModeBool, NonZero, 55, P, 77)                                                   \
    X(HandAutomaticFingers, Bool, ModeBool, NonZero, 63, P, 78)                                               \
    X(HandFloorPivot, FloorPivot, ValueEnum, Truncated, 64, P, 79)                                            \
    X(HandBottomToWrist, Double, ClampLength, LengthStored, 56, P, 80)                                        \
    X(HandBackToWrist, Double, ClampLength, LengthStored, 57, P, 81)                                          \
    X(HandMiddleToWrist, Double, ClampLength, LengthStored, 58, P, 82)                                        \
    X(HandFrontToMiddle, Double, ClampLength, LengthStored, 59, P, 83)                                        \
    X(HandInToWrist, Double, ClampLength, LengthStored, 60, P, 84)                                            \
    X(HandOutToWrist, Double, ClampLength, LengthStored, 61, P, 85)                                           \
    X(HandContactSize, Double, ClampLength, LengthStored, 62, P, 86)                                          \
    X(HandFingerContact, Bool, ModeBool, NonZero, 167, P, 188)                                                \
    X(HandContactType, FloorContactType, ValueEnum, Truncated, 166, P, 189)                                   \
    X(HandFingerContactMode, FingerContactMode, ValueEnum, Truncated, 168, P, 190)                            \
    X(HandContactStiffness, Double, ReadOnly, SetData, 65, RA, 87)                                            \
    X(HandFingerContactRollStiffness, Double, ReadOnly, SetData, 169, RA, 88)                                 \
    X(LeftHandThumbTip, Double, ClampLength, LengthStored, 141, P, 160)                                       \
    X(LeftHandIndexTip, Double, ClampLength, LengthStored, 142, P, 161)                                       \
    X(LeftHandMiddleTip, Double, ClampLength, LengthStored, 143, P, 162)                                      \
    X(LeftHandRingTip, Double, ClampLength, LengthStored, 144, P, 163)                                        \
    X(LeftHandPinkyTip, Double, ClampLength, LengthStored, 145, P, 164)                                       \
    X(LeftHandExtraFingerTip, Double, ClampLength, LengthStored, 146, P, 165)                                 \
    X(RightHandThumbTip, Double, ClampLength, LengthStored, 147, P, 166)                                      \
    X(RightHandIndexTip, Double, ClampLength, LengthStored, 148, P, 167)                                      \
    X(RightHandMiddleTip, Double, ClampLength, LengthStored, 149, P, 168)                                     \
    X(RightHandRingTip, Double, ClampLength, LengthStored, 150, P, 169)                                       \
    X(RightHandPinkyTip, Double, ClampLength, LengthStored, 151, P, 170)                                      \
    X(RightHandExtraFingerTip, Double, ClampLength, LengthStored, 152, P, 171)                                \
    X(LeftFootThumbTip, Double, ClampLength, LengthStored, 153, P, 172)                                       \
    X(LeftFootIndexTip, Double, ClampLength, LengthStored, 154, P, 173)                                       \
    X(LeftFootMiddleTip, Double, ClampLength, LengthStored, 155, P, 174)                                      \
    X(LeftFootRingTip, Double, ClampLength, LengthStored, 156, P, 175)                                        \
    X(LeftFootPinkyTip, Double, ClampLength, LengthStored, 157, P, 176)                                       \
    X(LeftFootExtraFingerTip, Double, ClampLength, LengthStored, 158, P, 177)                                 \
    X(RightFootThumbTip, Double, ClampLength, LengthStored, 159, P, 178)                                      \
    X(RightFootIndexTip, Double, ClampLength, LengthStored, 160, P, 179)                                      \
    X(RightFootMiddleTip, Double, ClampLength, LengthStored, 161, P, 180)                                     \
    X(RightFootRingTip, Double, ClampLength, LengthStored, 162, P, 181)                                       \
    X(RightFootPinkyTip, Double, ClampLength, LengthStored, 163, P, 182)                                      \
    X(RightFootExtraFingerTip, Double, ClampLength, LengthStored, 164, P, 183)                                \
    X(FingerSolving, Bool, ModeBool, NonZero, 165, P, 184)                                                    \
    X(CtrlPullLeftToeBase, Double, ReadOnly, SetData, 89, RA, 89)                                             \
    X(CtrlPullLeftFoot, Double, ReadOnly, SetData, 90, RA, 90)                                                \
    X(CtrlPullLeftKnee, Double, ReadOnly, SetData, 91, RA, 91)                                                \
    X(CtrlPullRightToeBase, Double, ReadOnly, SetData, 92, RA, 92)                                            \
    X(CtrlPullRightFoot, Double, ReadOnly, SetData, 93, RA, 93)                                               \
    X(CtrlPullRightKnee, Double, ReadOnly, SetData, 94, RA, 94)                                               \
    X(CtrlPullLeftFingerBase, Double, ReadOnly, SetData, 95, RA, 95)                                          \
    X(CtrlPullLeftHand, Double, ReadOnly, SetData, 96, RA, 96)                                                \
    X(CtrlPullLeftElbow, Double, ReadOnly, SetData, 97, RA, 97)                                               \
    X(CtrlPullRightFingerBase, Double, ReadOnly, SetData, 98, RA, 98)                                         \
    X(CtrlPullRightHand, Double, ReadOnly, SetData, 99, RA, 99)                                               \
    X(CtrlPullRightElbow, Double, ReadOnly, SetData, 100, RA, 100)                                            \
    X(CtrlChestPullLeftHand, Double, ReadOnly, SetData, 101, RA, 101)                                         \
    X(CtrlChestPullRightHand, Double, ReadOnly, SetData, 102, RA, 102)                                        \
    X(CtrlPullHead, Double, ReadOnly, SetData, 103, RA, 103)                                                  \
    X(CtrlResistHipsPosition, Double, ReadOnly, SetData, 104, RA, 104)                                        \
    X(CtrlEnforceGravity, Double, ReadOnly, SetData, 105, RA, 105)                                            \
    X(CtrlResistHipsOrientation, Double, ReadOnly, SetData, 106, RA, 106)                                     \
    X(CtrlResistChestPosition, Double, ReadOnly, SetData, 107, RA, 107)                                       \
    X(CtrlResistChestOrientation, Double, ReadOnly, SetData, 108, RA, 108)                                    \
    X(CtrlResistLeftCollar, Double, ReadOnly, SetData, 109, RA, 109)                                          \
    X(CtrlResistRightCollar, Double, ReadOnly, SetData, 110, RA, 110)                                         \
    X(CtrlResistLeftKnee, Double, ReadOnly, SetData, 111, RA, 111)                                            \
    X(CtrlResistMaximumExtensionLeftKnee, Double, ReadOnly, SetData, 112, RA, 112)                            \
    X(CtrlResistCompressionFactorLeftKnee, Double, ReadOnly, SetData, 113, RA, 113)                           \
    X(CtrlResistRightKnee, Double, ReadOnly, SetData, 114, RA, 114)                                           \
    X(CtrlResistMaximumExtensionRightKnee, Double, ReadOnly, SetData, 115, RA, 115)                           \
    X(CtrlResistCompressionFactorRightKnee, Double, ReadOnly, SetData, 116, RA, 116)                          \
    X(CtrlResistLeftElbow, Double, ReadOnly, SetData, 117, RA, 117)                                           \
    X(CtrlResistMaximumExtensionLeftElbow, Double, ReadOnly, SetData, 118, RA, 118)                           \
    X(CtrlResistCompressionFactorLeftElbow, Double, ReadOnly, SetData, 119, RA, 119)                          \
    X(CtrlResistRightElbow, Double, ReadOnly, SetData, 120, RA, 120)                                          \
    X(CtrlResistMaximumExtensionRightElbow, Double, ReadOnly, SetData, 121, RA, 121)                          \
    X(CtrlResistCompressionFactorRightElbow, Double, ReadOnly, SetData, 122, RA, 122)                         \
    X(CtrlSpineStiffness, Double, ReadOnly, SetData, 123, RA, 123)                                            \
    X(CtrlNeckStiffness, Double, ReadOnly, SetData, 124, RA, 124)                                             \
    X(MirrorMode, Bool, ModeBool, NonZero, 125, P, 125)                                                       \
    X(ShoulderCorrection, Double, ReadOnly, SetData, 127, RA, 126)                                            \
    X(LeftKneeKillPitch, Bool, ModeBool, NonZero, 128, P, 127)                                                \
    X(RightKneeKillPitch, Bool, ModeBool, NonZero, 129, P, 128)                                               \
    X(LeftElbowKillPitch, Bool, ModeBool, NonZero, 130, P, 129)                                               \
    X(RightElbowKillPitch, Bool, ModeBool, NonZero, 131, P, 130)                                              \
    X(HipsTranslationMode, HipsTranslationMode, ValueEnum, Truncated, 132, P, 131)                            \
    X(WriteReference, Bool, ModeBool, NonZero, 175, P, 132)                                                   \
    X(SyncMode, Bool, ModeBool, NonZero, 176, P, 133)                                                         \
    X(Damping, Double, ReadOnly, SetData, 75, RA, 134)                                                        \
    X(OrientationDamping, Double, Store, SetData, 76, A, 135)                                                 \
    X(OrientationDampingMode, OffAutoUser, ModeEnum, ModeSetData, 76, P, 136)                                 \
    X(DisplacementDamping, Double, Store, SetData, 77, A, 137)                                                \
    X(DisplacementDampingMode, OffAutoUser, ModeEnum, ModeSetData, 77, P, 138)                                \
    X(DisplacementMemory, Double, Store, SetData, 78, A, 139)                                                 \
    X(DisplacementMemoryMode, AutoUser, ModeEnum, ModeSetData, 78, P, 140)                                    \
    X(HipsDisplacementDamping, Double, Store, SetData, 79, A, 141)                                            \
    X(HipsDisplacementDampingMode, AutoUser, ModeEnum, ModeSetData, 79, P, 142)                               \
    X(AnkleDisplacementDamping, Double, Store, SetData, 80, A, 143)                                           \
    X(AnkleDisplacementDampingMode, AutoUser, ModeEnum, ModeSetData, 80, P, 144)                              \
    X(WristDisplacementDamping, Double, Store, SetData, 81, A, 145)                                           \
    X(WristDisplacementDampingMode, AutoUser, ModeEnum, ModeSetData, 81, P, 146)                              \
    X(Stabilization, Double, ReadOnly, SetData, 82, RA, 147)                                                  \
    X(AnkleStabilizationTime, Double, Store, SetData, 83, A, 148)                                             \
    X(AnkleStabilizationTimeMode, AutoUser, ModeEnum, ModeSetData, 83, P, 149)                                \
    X(AnkleStabilizationPerimeter, Double, Store, SetData, 84, A, 150)                                        \
    X(AnkleStabilizationPerimeterMode, AutoUser, ModeEnum, ModeSetData, 84, P, 151)                           \
    X(AnkleStabilizationAngularPerimeter, Double, Store, SetData, 85, A, 152)                                 \
    X(AnkleStabilizationAngularPerimeterMode, OffAutoUser, ModeEnum, ModeSetData, 85, P, 153)                 \
    X(AnkleStabilizationFloorProximity, Double, Store, SetData, 86, A, 154)                                   \
    X(AnkleStabilizationFloorProximityMode, OffAutoUser, ModeEnum, ModeSetData, 86, P, 155)                   \
    X(AnkleStabilizationDamping, Double, Store, SetData, 87, A, 156)                                          \
    X(AnkleStabilizationDampingMode, OffAutoUser, ModeEnum, ModeSetData, 87, P, 157)                          \
    X(AnkleStabilizationRecoveryTime, Double, Store, SetData, 88, A, 158)                                     \
    X(AnkleStabilizationRecoveryTimeMode, OffAutoUser, ModeEnum, ModeSetData, 88, P, 159)                    

// The enumeration properties and the functions that name their values.
#define YRYX_CHARACTER_ENUM_PROPERTIES(X)                                                                    \
    X(Posture, YCharacter_GetPostureString)                                                                   \
    X(ScaleCompensationMode, YCharacter_GetOffAutoUserModeString)                                             \
    X(HipsHeightCompensationMode, YCharacter_GetOffAutoUserModeString)                                        \
    X(AnkleHeightCompensationMode, YCharacter_GetOffAutoUserModeString)                                       \
    X(AnkleProximityCompensationMode, YCharacter_GetOffAutoUserModeString)                                    \
    X(RollExtractionMode, YCharacter_GetRollExtractionModeString)                                             \
    X(ContactBehaviour, YCharacter_GetContactBehaviourString)                                                 \
    X(FootFloorPivot, YCharacter_GetFootFloorPivotString)                                                     \
    X(FootContactType, YCharacter_GetFootContactTypeString)                                                   \
    X(FootFingerContactMode, YCharacter_GetFingerContactModeString)                                           \
    X(HandFloorPivot, YCharacter_GetHandFloorPivotString)                                                     \
    X(HandContactType, YCharacter_GetHandContactTypeString)                                                   \
    X(HandFingerContactMode, YCharacter_GetFingerContactModeString)                                           \
    X(HipsTranslationMode, YCharacter_GetHipsTranslationModeString)                                           \
    X(OrientationDampingMode, YCharacter_GetOffAutoUserModeString)                                            \
    X(DisplacementDampingMode, YCharacter_GetOffAutoUserModeString)                                           \
    X(DisplacementMemoryMode, YCharacter_GetAutoUserModeString)                                               \
    X(HipsDisplacementDampingMode, YCharacter_GetAutoUserModeString)                                          \
    X(AnkleDisplacementDampingMode, YCharacter_GetAutoUserModeString)                                         \
    X(WristDisplacementDampingMode, YCharacter_GetAutoUserModeString)                                         \
    X(AnkleStabilizationTimeMode, YCharacter_GetAutoUserModeString)                                           \
    X(AnkleStabilizationPerimeterMode, YCharacter_GetAutoUserModeString)                                      \
    X(AnkleStabilizationAngularPerimeterMode, YCharacter_GetOffAutoUserModeString)                            \
    X(AnkleStabilizationFloorProximityMode, YCharacter_GetOffAutoUserModeString)                              \
    X(AnkleStabilizationDampingMode, YCharacter_GetOffAutoUserModeString)                                     \
    X(AnkleStabilizationRecoveryTimeMode, YCharacter_GetOffAutoUserModeString)                               

#define YRYX_CHARACTER_SETTER_Store(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ModeBool(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ModeEnum(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ValueEnum(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ClampCount(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ClampLength(Name, Type) virtual void Name##Set(Type value);
#define YRYX_CHARACTER_SETTER_ReadOnly(Name, Type)
#define YRYX_CHARACTER_DECLARE_ACCESSORS(Name, Type, Setter, Copy, Param, Flags, Build)                      \
    YRYX_CHARACTER_SETTER_##Setter(Name, character_property::Type) virtual character_property::Type Name##Get();
#define YRYX_CHARACTER_DECLARE_MEMBER(Name, Type, Setter, Copy, Param, Flags, Build)                         \
    YRyxPropertyValue<character_property::Type> Name;
#define YRYX_CHARACTER_DECLARE_AS_STRING(Name, Text) const char* Name##AsString(int value);

// YRyxCharacterProperties: the character's property object. Its typed properties mirror the
// filter set (setters write most of them back into it), one object list per named body part links
// a node by its property handler, and "ControlSet" loads the control set from a connected plug.
class YRyxCharacterProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // The 191 typed properties in list order, the link lists by body part, then the five lists;
    // the typed properties are filled from the character's filter set.
    explicit YRyxCharacterProperties(YRyxCharacter* character);
    ~YRyxCharacterProperties() override;

    // The filter set's values and modes into the properties that mirror them.
    void FilterSetToProperties();
    // The other way: the mirrored values and modes into the filter set, for a reader that filled
    // the properties (most of them have no setter that writes the filter set).
    void PropertiesToFilterSet();
    // Connecting a node's handler to a link list links the node; disconnecting unlinks it.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                   yConnectionType type, YPlug* third) override;
    // A link list taken off the list is forgotten by the character.
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override;

    // Null once the character has gone.
    YRyxCharacter* GetYRyxCharacter();
    // The body part of a link list of this object; -1 for anything else.
    int GetLinkListId(const YPlug* plug) const;

    YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_DECLARE_ACCESSORS)
    YRYX_CHARACTER_ENUM_PROPERTIES(YRYX_CHARACTER_DECLARE_AS_STRING)

    YRYX_CHARACTER_PROPERTIES(YRYX_CHARACTER_DECLARE_MEMBER)
    YPropertyObjectList SourceObject;
    YPropertyObjectList DestinationObject;
    YPropertyObjectList Actor;
    YPropertyObjectList Character;
    YPropertyObjectList ControlSet;

private:
    struct Row;
    // The typed properties in list order.
    static const Row* Rows();

    template <class T> void Store(YRyxPropertyValue<T>& property, T value);
    void WriteMode(int parameter, int mode);
    void WriteValue(int parameter, double value);
    // The node or control set plug behind a connected property handler; null for anything else.
    template <class T> T* ObjectBehind(YPlug* plug);

    std::unordered_map<const YPlug*, int> m_linkIds;
};

} // namespace ryxsdk_600
