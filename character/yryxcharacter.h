// YRyxCharacter: how a skeleton maps onto the character solver's body model: one link per body
// part (the node that plays it, a template name, offsets) and the character's control set. Each
// node a link names carries a back-reference to the character, so that a node that goes clears
// the link.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YPropertyObjectList;
class YRyxControlSet;
class YRyxFilterSet;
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

    ENameSpace GetNameSpace() const override { return eCharacter; }
    YString GetTypeName() override { return YString("Character"); }
    void GetTypeFlags(YStringList& flags) override;
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    // Empties the name, the input and every link (their link properties go too) and resets the
    // control set; the parameters stay.
    void Reset();

    // The type is stored as given; the object is kept only for an actor with type 0, or another
    // character with type 1.
    void SetInput(int type, YRyxObject* object);
    int GetInputType() const { return m_inputType; }
    YRyxObject* GetInputObject() const { return m_inputObject; }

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

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // Whether an input object qualifies for a type.
    bool IsInput(int type, const YRyxObject* object) const;

    YError m_error;
    int m_inputType = eCharacterInputNone;
    YRyxObject* m_inputObject = nullptr;
    YRyxCharacterLink m_links[kCharacterNodeIdCount];
    YRyxControlSet* m_controlSet;
    YRyxFilterSet* m_filterSet;
};

} // namespace ryxsdk_600
