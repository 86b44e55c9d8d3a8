// YRyxControlSet: a character's control rig: one control-set link per body part, 44 effectors and
// 14 auxiliary effector nodes per effector. Each node named carries a back-reference to the owning
// character. YRyxControlSetPlug: the scene object that carries a control set as properties.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "character/yryxcharacter.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YPropertyObjectList;
class YRyxControlSetPlug;
class YRyxNode;

// Effectors of a control set.
enum EEffectorNodeId : int32_t
{
    eEffectorFirstNodeId = 0,
    eHipsEffector = 0,
    eLeftAnkleEffector,
    eRightAnkleEffector,
    eLeftWristEffector,
    eRightWristEffector,
    eLeftKneeEffector,
    eRightKneeEffector,
    eLeftElbowEffector,
    eRightElbowEffector,
    eChestOriginEffector,
    eChestEndEffector,
    eLeftFootEffector,
    eRightFootEffector,
    eLeftShoulderEffector,
    eRightShoulderEffector,
    eHeadEffector,
    eLeftHipEffector,
    eRightHipEffector,
    eLeftHandEffector,
    eRightHandEffector,
    eLeftHandThumbEffector,
    eLeftHandIndexEffector,
    eLeftHandMiddleEffector,
    eLeftHandRingEffector,
    eLeftHandPinkyEffector,
    eLeftHandExtraFingerEffector,
    eRightHandThumbEffector,
    eRightHandIndexEffector,
    eRightHandMiddleEffector,
    eRightHandRingEffector,
    eRightHandPinkyEffector,
    eRightHandExtraFingerEffector,
    eLeftFootThumbEffector,
    eLeftFootIndexEffector,
    eLeftFootMiddleEffector,
    eLeftFootRingEffector,
    eLeftFootPinkyEffector,
    eLeftFootExtraFingerEffector,
    eRightFootThumbEffector,
    eRightFootIndexEffector,
    eRightFootMiddleEffector,
    eRightFootRingEffector,
    eRightFootPinkyEffector,
    eRightFootExtraFingerEffector,
    eEffectorLastNodeId = 43,
};
inline constexpr int kEffectorNodeIdCount = 44;
// Auxiliary effector sets are numbered 1 to 14.
inline constexpr int kEffectorSetCount = 14;

// A body part's control-set link: present when it has a node or a template name.
struct YRyxControlSetLink
{
    void Reset() { *this = YRyxControlSetLink(); }
    bool IsPresent() const { return mNode || !mTemplateName.IsEmpty(); }

    YRyxNode* mNode = nullptr;
    YString mTemplateName;
};

// An effector: present when it has a node.
struct YRyxEffector
{
    void Reset() { *this = YRyxEffector(); }
    bool IsPresent() const { return mNode != nullptr; }

    YRyxNode* mNode = nullptr;
    bool mShow = true;
    bool mTActive = false;
    bool mRActive = false;
    bool mCandidateTActive = false;
    bool mCandidateRActive = false;
};

class YRyxControlSet
{
public:
    // A code carried between plugs, files and characters; nothing here interprets it.
    enum EType : int32_t
    {
        eDefaultType = 0,
    };

    explicit YRyxControlSet(YRyxCharacter& owner) : m_owner(owner) {}
    YRyxControlSet(const YRyxControlSet&) = delete;
    YRyxControlSet& operator=(const YRyxControlSet&) = delete;
    // Reset: every node named loses its back-reference.
    ~YRyxControlSet();

    // Type 0 and both locks off; links with a node, effectors and auxiliary nodes are cleared,
    // their nodes losing their back-references. The use-axis flag stays, and so does a link with
    // only a template name.
    void Reset();

    void SetType(EType type) { m_type = type; }
    EType GetType() const { return m_type; }
    void SetUseAxis(bool useAxis) { m_useAxis = useAxis; }
    bool GetUseAxis() const { return m_useAxis; }
    void SetLockTransform(bool lock) { m_lockTransform = lock; }
    bool GetLockTransform() const { return m_lockTransform; }
    void SetLock3DPick(bool lock) { m_lock3DPick = lock; }
    bool GetLock3DPick() const { return m_lock3DPick; }

    // False for an id outside 0 .. 190. A present link is copied in (its node gets a
    // back-reference), any other clears the slot; the node named before loses its back-reference.
    bool SetControlSetLink(int id, const YRyxControlSetLink& link);
    // False for an id outside 0 .. 190 or a link not present; copied out when asked.
    bool GetControlSetLink(int id, YRyxControlSetLink* link) const;
    // False for an id outside 0 .. 43. An effector with a node is copied in (the node gets a
    // back-reference), one without resets the slot.
    bool SetEffector(int id, const YRyxEffector& effector);
    // False for an id outside 0 .. 43 or an effector without node; copied out when asked.
    bool GetEffector(int id, YRyxEffector* effector) const;
    // False for an id outside 0 .. 43 or a set outside 1 .. 14. Stores the node (null clears),
    // which gets a back-reference.
    bool SetEffectorAux(int id, YRyxNode* node, int set);
    // False for an id or set out of range or an empty slot; the node is stored when asked.
    bool GetEffectorAux(int id, YRyxNode** node, int set) const;

    // The effector's name, or null outside 0 .. 43.
    static const char* GetEffectorNodeName(int id);
    // The id of the effector of this exact name, or -1.
    static int GetEffectorNodeId(const char* name);

    // Reset, then the plug's type, use-axis flag and nodes: entry 0 of a body-part list links the
    // part; entry 0 of an effector list is the effector (default flags), entries 1 to 14 its
    // auxiliary sets.
    void FromPlug(YRyxControlSetPlug& plug);
    // The type, use-axis flag and nodes into the plug's lists; an effector list holds the
    // effector's node and then its auxiliary nodes, absent ones skipped.
    void ToPlug(YRyxControlSetPlug& plug) const;

    // What a character's assignment copies: the type, the other's present links, its effectors
    // and its auxiliary set 1.
    void CopyRig(const YRyxControlSet& other);

    YRyxCharacter& GetOwner() const { return m_owner; }
    // A node being destroyed clears the reference its back-reference of kind 1, 2 or 3 names,
    // when it still names the node.
    void ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex);

private:
    void Unlink(YRyxNode* node, int kind, int id, int subIndex);
    void Link(YRyxNode* node, int kind, int id, int subIndex);
    // A present value is copied into the slot, which links its node; any other resets the slot.
    // The node named before is unlinked either way.
    template <class Slot> void Replace(Slot& slot, const Slot& value, int kind, int id);
    // False for a slot not present; copied out when asked.
    template <class Slot> static bool CopyOut(const Slot& slot, Slot* out);

    YRyxCharacter& m_owner;
    EType m_type = eDefaultType;
    bool m_useAxis = false;
    bool m_lockTransform = false;
    bool m_lock3DPick = false;
    YRyxControlSetLink m_links[kCharacterNodeIdCount];
    YRyxEffector m_effectors[kEffectorNodeIdCount];
    YRyxNode* m_aux[kEffectorNodeIdCount][kEffectorSetCount] = {};
};

class YRyxControlSetPlugProperties;

class YRyxControlSetPlug : public YRyxTakeNodeContainer
{
public:
    YRyxControlSetPlug(YRyxSdkManager& manager, const char* name);
    YRyxControlSetPlug(const YRyxControlSetPlug&) = delete;
    YRyxControlSetPlug& operator=(const YRyxControlSetPlug&) = delete;
    ~YRyxControlSetPlug() override;

    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eControlSetPlug; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    YString GetTypeName() override { return YString("ControlSetPlug"); }
    YStringList GetTypeFlags() override;
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YError m_error;
    YRyxControlSetPlugProperties* m_properties = nullptr;
};

// The plug's properties before its object lists, in list order.
#define YRYX_CONTROL_SET_PLUG_PROPERTIES(X)                                                                  \
    X(bool, UseAxis, ePropertyBool, 0)                                                                       \
    X(YRyxControlSet::EType, ControlSetType, ePropertyEnum, 0)

// The plug's property set: "UseAxis", "ControlSetType", then one object list per named body part
// (187, rising ids) and one per effector (44: the effector and its 14 auxiliary nodes).
class YRyxControlSetPlugProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    static constexpr int kBodyPartListCount = 187;

    explicit YRyxControlSetPlugProperties(YRyxControlSetPlug* owner);
    ~YRyxControlSetPlugProperties() override;

    YRyxControlSetPlug* GetYRyxControlSetPlug();
    // No type code has a text.
    const char* ControlSetTypeAsString(int value);

    // The lists in property order; null outside them. The ids are body-part and effector ids.
    YPropertyObjectList* GetBodyPartList(int index) const;
    int GetBodyPartListId(int index) const;
    YPropertyObjectList* GetEffectorList(int id) const;

    YRYX_CONTROL_SET_PLUG_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_CONTROL_SET_PLUG_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)

private:
    YPropertyObjectList* m_bodyPartLists[kBodyPartListCount] = {};
    int m_bodyPartIds[kBodyPartListCount] = {};
    YPropertyObjectList* m_effectorLists[kEffectorNodeIdCount] = {};
};

} // namespace ryxsdk_600
