// YRyxControlSet: a character's control rig: one control-set link per body part, 44 effectors and
// 14 auxiliary effector nodes per effector. Each node named carries a back-reference to the owning
// character. YRyxControlSetPlug: the scene object that carries a control set as properties.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "character/yryxcharacter.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxNode;

// Effectors of a control set.
enum EEffectorNodeId : int32_t
{
    eEffectorFirstNodeId = 0,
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
    explicit YRyxControlSet(YRyxCharacter& owner) : m_owner(owner) {}
    YRyxControlSet(const YRyxControlSet&) = delete;
    YRyxControlSet& operator=(const YRyxControlSet&) = delete;
    // Reset: every node named loses its back-reference.
    ~YRyxControlSet();

    // Links with a node, effectors and auxiliary nodes are cleared, their nodes losing their
    // back-references; a link with only a template name keeps it.
    void Reset();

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
    YRyxControlSetLink m_links[kCharacterNodeIdCount];
    YRyxEffector m_effectors[kEffectorNodeIdCount];
    YRyxNode* m_aux[kEffectorNodeIdCount][kEffectorSetCount] = {};
};

class YRyxControlSetPlug : public YRyxTakeNodeContainer
{
public:
    YRyxControlSetPlug(YRyxSdkManager& manager, const char* name);
    YRyxControlSetPlug(const YRyxControlSetPlug&) = delete;
    YRyxControlSetPlug& operator=(const YRyxControlSetPlug&) = delete;

    ENameSpace GetNameSpace() const override { return eControlSetPlug; }
    YString GetTypeName() override { return YString("ControlSetPlug"); }
    void GetTypeFlags(YStringList& flags) override;
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YError m_error;
};

} // namespace ryxsdk_600
