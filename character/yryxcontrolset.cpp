// Control sets and control set plugs.
#include "character/yryxcontrolset.h"

#include <cstring>

#include "objectmodel/yplugfilter.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
bool IsControlSetNodeId(int id)
{
    return id >= 0 && id < kCharacterNodeIdCount;
}
bool IsEffectorId(int id)
{
    return id >= 0 && id < kEffectorNodeIdCount;
}
// Sets are counted from 1, while m_aux is indexed from 0: set 1 is slot 0 and set 14 is slot 13.
bool IsEffectorSet(int set)
{
    return set >= 1 && set <= kEffectorSetCount;
}

// File vocabulary, indexed by effector id.
const char* const kEffectorNames[kEffectorNodeIdCount] = {
    "HipsEffector",           "LeftAnkleEffector",          "RightAnkleEffector",
    "LeftWristEffector",      "RightWristEffector",         "LeftKneeEffector",
    "RightKneeEffector",      "LeftElbowEffector",          "RightElbowEffector",
    "ChestOriginEffector",    "ChestEndEffector",           "LeftFootEffector",
    "RightFootEffector",      "LeftShoulderEffector",       "RightShoulderEffector",
    "HeadEffector",           "LeftHipEffector",            "RightHipEffector",
    "LeftHandEffector",       "RightHandEffector",          "LeftHandThumbEffector",
    "LeftHandIndexEffector",  "LeftHandMiddleEffector",     "LeftHandRingEffector",
    "LeftHandPinkyEffector",  "LeftHandExtraFingerEffector", "RightHandThumbEffector",
    "RightHandIndexEffector", "RightHandMiddleEffector",    "RightHandRingEffector",
    "RightHandPinkyEffector", "RightHandExtraFingerEffector", "LeftFootThumbEffector",
    "LeftFootIndexEffector",  "LeftFootMiddleEffector",     "LeftFootRingEffector",
    "LeftFootPinkyEffector",  "LeftFootExtraFingerEffector", "RightFootThumbEffector",
    "RightFootIndexEffector", "RightFootMiddleEffector",    "RightFootRingEffector",
    "RightFootPinkyEffector", "RightFootExtraFingerEffector",
};

// The plug's property set, when the plug has one of its kind.
YRyxControlSetPlugProperties* PlugProperties(YRyxControlSetPlug& plug)
{
    // The class check has to come before the static_cast, which tests nothing itself. A null
    // result makes FromPlug and ToPlug return without changing anything.
    YRyxPropertyHandler* handler = plug.GetPropertyHandler();
    return handler && handler->Is(YRyxControlSetPlugProperties::ClassId)
               ? static_cast<YRyxControlSetPlugProperties*>(handler)
               : nullptr;
}

// The scene node whose property set is the list's entry, or null.
YRyxNode* NodeAt(YPropertyObjectList& list, int index)
{
    // Both casts are checked: an empty entry, an entry that is no property handler, or a handler
    // whose object is no node all end as null.
    auto* handler = dynamic_cast<YRyxPropertyHandler*>(list.GetAt(index));
    return handler ? dynamic_cast<YRyxNode*>(handler->GetYRyxObject()) : nullptr;
}
} // namespace

YRyxControlSet::~YRyxControlSet()
{
    // Takes this character's records off the linked nodes, which would otherwise keep pointing at
    // an owner that is going away.
    Reset();
}

// The node keeps its own record of owner, kind, id and sub-index, so the values given here must
// equal those given to Link. The sub-index is 0 except for auxiliary nodes, where it is the
// zero-based slot.
void YRyxControlSet::Unlink(YRyxNode* node, int kind, int id, int subIndex)
{
    if (node) node->RemoveCharacterLink(&m_owner, kind, id, subIndex);
}

void YRyxControlSet::Link(YRyxNode* node, int kind, int id, int subIndex)
{
    if (node) node->AddCharacterLink(&m_owner, kind, id, subIndex);
}

// Puts back the type and both locks and empties the slots, taking the matching record off each
// node. The use-axis flag is not touched; FromPlug assigns it itself.
void YRyxControlSet::Reset()
{
    m_type = eDefaultType;
    m_lockTransform = false;
    m_lock3DPick = false;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        if (!m_links[id].mNode) continue;
        Unlink(m_links[id].mNode, eCharacterLinkControlSet, id, 0);
        m_links[id].Reset();
    }
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        // Unlink needs the pointer, so it runs before the slot is emptied. It ignores null, so
        // empty slots need no test here.
        Unlink(m_effectors[id].mNode, eCharacterLinkEffector, id, 0);
        m_effectors[id].Reset();
        for (int slot = 0; slot < kEffectorSetCount; ++slot)
        {
            Unlink(m_aux[id][slot], eCharacterLinkEffectorAux, id, slot);
            m_aux[id][slot] = nullptr;
        }
    }
}

// Keeps slot and node records in step: the old node loses its record before the new one gains it.
// Replacing node A by node B in effector 3 removes the record (effector, 3, 0) from A and adds it
// to B. Setting the same node again removes and re-adds its record, so it does not pile up. A
// value that is not present acts as a clear.
template <class Slot> void YRyxControlSet::Replace(Slot& slot, const Slot& value, int kind, int id)
{
    Unlink(slot.mNode, kind, id, 0);
    if (!value.IsPresent())
    {
        slot.Reset();
        return;
    }
    slot = value;
    Link(slot.mNode, kind, id, 0);
}

// A null out turns the call into a plain test for presence. When the slot is empty, out is left as
// it was.
template <class Slot> bool YRyxControlSet::CopyOut(const Slot& slot, Slot* out)
{
    if (!slot.IsPresent()) return false;
    if (out) *out = slot;
    return true;
}

// False means only that the id is out of range; clearing a slot with an absent link also returns
// true.
bool YRyxControlSet::SetControlSetLink(int id, const YRyxControlSetLink& link)
{
    if (!IsControlSetNodeId(id)) return false;
    Replace(m_links[id], link, eCharacterLinkControlSet, id);
    return true;
}

bool YRyxControlSet::GetControlSetLink(int id, YRyxControlSetLink* link) const
{
    // The range check must stay on the left: it keeps m_links from being indexed with a bad id.
    return IsControlSetNodeId(id) && CopyOut(m_links[id], link);
}

bool YRyxControlSet::SetEffector(int id, const YRyxEffector& effector)
{
    if (!IsEffectorId(id)) return false;
    Replace(m_effectors[id], effector, eCharacterLinkEffector, id);
    return true;
}

bool YRyxControlSet::GetEffector(int id, YRyxEffector* effector) const
{
    return IsEffectorId(id) && CopyOut(m_effectors[id], effector);
}

bool YRyxControlSet::SetEffectorAux(int id, YRyxNode* node, int set)
{
    if (!IsEffectorId(id) || !IsEffectorSet(set)) return false;
    // A reference to the stored pointer, so the assignment below changes the table itself. Set 3
    // lands in m_aux[id][2], and its node record carries sub-index 2. A null node simply empties
    // the slot.
    YRyxNode*& slot = m_aux[id][set - 1];
    Unlink(slot, eCharacterLinkEffectorAux, id, set - 1);
    slot = node;
    Link(node, eCharacterLinkEffectorAux, id, set - 1);
    return true;
}

bool YRyxControlSet::GetEffectorAux(int id, YRyxNode** node, int set) const
{
    // An empty slot counts as a failure like a bad id or set, and *node is then left unchanged.
    if (!IsEffectorId(id) || !IsEffectorSet(set) || !m_aux[id][set - 1]) return false;
    if (node) *node = m_aux[id][set - 1];
    return true;
}

const char* YRyxControlSet::GetEffectorNodeName(int id)
{
    return IsEffectorId(id) ? kEffectorNames[id] : nullptr;
}

// Exact, case-sensitive search that returns the position in the table: "LeftWristEffector" gives
// 3. Null and unknown names give -1, which the id checks of the other methods refuse.
int YRyxControlSet::GetEffectorNodeId(const char* name)
{
    if (!name) return -1;
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
        if (std::strcmp(kEffectorNames[id], name) == 0) return id;
    return -1;
}

// Merges rather than replaces: entries absent in the other set leave this one's in place. The
// nodes are shared, not looked up by name, and each gains a record for this owner through the
// setters. The locks, the use-axis flag and the auxiliary sets above 1 are not taken over.
void YRyxControlSet::CopyRig(const YRyxControlSet& other)
{
    if (&other == this) return;
    m_type = other.m_type;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
        if (other.m_links[id].IsPresent()) SetControlSetLink(id, other.m_links[id]);
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        if (other.m_effectors[id].IsPresent()) SetEffector(id, other.m_effectors[id]);
        if (other.m_aux[id][0]) SetEffectorAux(id, other.m_aux[id][0], 1);
    }
}

void YRyxControlSet::FromPlug(YRyxControlSetPlug& plug)
{
    YRyxControlSetPlugProperties* properties = PlugProperties(plug);
    if (!properties) return;
    // Reading a list entry calls out to it: the plug and the character are kept until the end,
    // and the walk stops once either is being destroyed.
    YRyxTakeNodeContainer::Hold holdPlug(&plug);
    YRyxTakeNodeContainer::Hold holdOwner(&m_owner);
    const auto gone = [&] { return plug.IsDestroyPending() || m_owner.IsDestroyPending(); };
    // Clears the old links first, so nothing from before survives beside the plug's entries. The
    // locks end up false, because nothing is read for them from the plug.
    Reset();
    m_type = properties->GetControlSetType();
    m_useAxis = properties->GetUseAxis();
    for (int i = 0; i < YRyxControlSetPlugProperties::kBodyPartListCount && !gone(); ++i)
    {
        YPropertyObjectList* list = properties->GetBodyPartList(i);
        YRyxControlSetLink link;
        // Only the first entry matters for a body part. An empty list leaves the link without a
        // node.
        if (list && list->GetCount() > 0) link.mNode = NodeAt(*list, 0);
        // Checked again because NodeAt may have called out since the loop condition was tested.
        if (!gone()) SetControlSetLink(properties->GetBodyPartListId(i), link);
    }
    for (int id = 0; id < kEffectorNodeIdCount && !gone(); ++id)
    {
        YPropertyObjectList* list = properties->GetEffectorList(id);
        // Entries past the 14 auxiliary sets would be refused.
        for (int k = 0; list && k < list->GetCount() && k <= kEffectorSetCount; ++k)
        {
            YRyxNode* node = NodeAt(*list, k);
            if (gone()) break;
            // The position in the list decides the role: entry 0 is the effector itself and entry
            // k the node of auxiliary set k. A list of three nodes fills the effector, set 1 and
            // set 2.
            if (k == 0)
            {
                YRyxEffector effector;
                effector.mNode = node;
                SetEffector(id, effector);
            }
            else
                SetEffectorAux(id, node, k);
        }
    }
}

void YRyxControlSet::ToPlug(YRyxControlSetPlug& plug) const
{
    YRyxControlSetPlugProperties* properties = PlugProperties(plug);
    if (!properties) return;
    // List changes notify the entries and their owners: as in FromPlug.
    YRyxTakeNodeContainer::Hold holdPlug(&plug);
    YRyxTakeNodeContainer::Hold holdOwner(&m_owner);
    const auto gone = [&] { return plug.IsDestroyPending() || m_owner.IsDestroyPending(); };
    properties->SetControlSetType(m_type);
    properties->SetUseAxis(m_useAxis);
    // The handler of a node, or null; read after every call-out since a node may go meanwhile.
    const auto handlerOf = [](YRyxNode* node) { return node ? node->GetPropertyHandler() : nullptr; };
    for (int i = 0; i < YRyxControlSetPlugProperties::kBodyPartListCount && !gone(); ++i)
    {
        YPropertyObjectList* list = properties->GetBodyPartList(i);
        if (!list) continue;
        // Clearing may call out, so the slot is read only afterwards; a handler fetched before it
        // could belong to a node that has gone.
        list->Clear();
        YRyxPropertyHandler* handler = gone() ? nullptr : handlerOf(m_links[properties->GetBodyPartListId(i)].mNode);
        // A slot without a node leaves its list empty, which FromPlug reads back as a link without
        // a node.
        if (handler) list->SetAt(0, handler);
    }
    for (int id = 0; id < kEffectorNodeIdCount && !gone(); ++id)
    {
        YPropertyObjectList* list = properties->GetEffectorList(id);
        if (!list) continue;
        list->Clear();
        // The bound is inclusive: k runs over 15 values, 0 for the effector and 1 to 14 for the
        // auxiliary slots 0 to 13.
        for (int k = 0; k <= kEffectorSetCount && !gone(); ++k)
        {
            YRyxPropertyHandler* handler = handlerOf(k == 0 ? m_effectors[id].mNode : m_aux[id][k - 1]);
            if (handler) list->Add(handler);
        }
    }
}

// The counterpart of Link seen from the node: it empties the slot that a record names, without
// calling RemoveCharacterLink on the node again. Here subIndex is the zero-based slot, not the set
// number that SetEffectorAux takes. Unknown kinds and ids out of range are ignored.
void YRyxControlSet::ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex)
{
    YRyxNode** slot = nullptr;
    if (kind == eCharacterLinkControlSet && IsControlSetNodeId(nodeId))
        slot = &m_links[nodeId].mNode;
    else if (kind == eCharacterLinkEffector && IsEffectorId(nodeId))
        slot = &m_effectors[nodeId].mNode;
    else if (kind == eCharacterLinkEffectorAux && IsEffectorId(nodeId) && subIndex >= 0 && subIndex < kEffectorSetCount)
        slot = &m_aux[nodeId][subIndex];
    // Clears only if the slot still holds this very node, so a notice about a former node cannot
    // wipe out its successor. Only the pointer is cleared; the other fields of the link or
    // effector stay.
    if (slot && *slot == node) *slot = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Control set plug

namespace
{
const char* const kPlugErrorTable[] = {"Error"};
} // namespace

// Bases are built before members, so the base constructor receives the address of an m_error that
// does not exist yet; it may keep the pointer but must not use the object there. The property set
// is allocated separately and released in the destructor.
YRyxControlSetPlug::YRyxControlSetPlug(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kPlugErrorTable, 1),
      m_properties(new YRyxControlSetPlugProperties(this))
{
    Init();
}

YRyxControlSetPlug::~YRyxControlSetPlug()
{
    // The property set is detached from the plug before it is destroyed, so its teardown does not
    // reach back into an owner that is already in its destructor.
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

void YRyxControlSetPlug::Destruct()
{
    // Takes down the property set's contents but must leave the object itself alive, since the
    // plug's destructor still calls into m_properties.
    m_properties->Destruct();
}

YRyxPropertyHandler* YRyxControlSetPlug::GetPropertyHandler()
{
    return m_properties;
}

int YRyxControlSetPlug::GetClassID()
{
    // Registration runs before the id is read, so the id can be asked for before any plug has been
    // created.
    YRyxSceneModel_RegisterClasses();
    return YRyxControlSetPlugProperties::ClassId;
}

YStringList YRyxControlSetPlug::GetTypeFlags()
{
    return YStringListOf({"ControlSetPlug"});
}

void YRyxControlSetPlug::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxControlSetPlug::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

// ---------------------------------------------------------------------------------------------
// Control set plug properties

YPLUG_CLASS_INFO_DEFINE(YRyxControlSetPlugProperties, YRyxPropertyHandler)

#define YRYX_CONTROL_SET_PLUG_ACCESSORS(Type, Name, PropertyType, Flags)                                     \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxControlSetPlugProperties, Type, Name)
YRYX_CONTROL_SET_PLUG_PROPERTIES(YRYX_CONTROL_SET_PLUG_ACCESSORS)
#undef YRYX_CONTROL_SET_PLUG_ACCESSORS

YRyxControlSetPlugProperties::YRyxControlSetPlugProperties(YRyxControlSetPlug* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
#define YRYX_CONTROL_SET_PLUG_REGISTER(Type, Name, PropertyType, Flags)                                      \
    YRYX_REGISTER_PROPERTY(YRyxControlSetPlugProperties, Type, Name, PropertyType, Flags)
    // The same property list macro drives the accessors above and the registration here, so a
    // property added to the list gets both.
    YRYX_CONTROL_SET_PLUG_PROPERTIES(YRYX_CONTROL_SET_PLUG_REGISTER)
#undef YRYX_CONTROL_SET_PLUG_REGISTER
    UseAxis.Value() = true;
    ControlSetType.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxControlSetPlugProperties::ControlSetTypeAsString));
    // Body-part lists hold one node, effector lists the effector and its auxiliary nodes.
    constexpr uint32_t kDirection = 3;
    // Counts the lists made, which can fall behind id because ids without a name are skipped. If
    // id 2 had no name, id 3 would get list 2; m_bodyPartIds keeps the way back from list to id.
    // The bound on made keeps both arrays from being overrun.
    int made = 0;
    for (int id = 0; id < kCharacterNodeIdCount && made < kBodyPartListCount; ++id)
    {
        const char* name = nullptr;
        if (!YRyxCharacter::GetCharacterNodeNameFromNodeId(id, &name)) continue;
        m_bodyPartIds[made] = id;
        m_bodyPartLists[made++] =
            YPropertyObjectList::Create(this, name, YPlug::yTypePlain, kClassIdAny, 1, kDirection, 0);
    }
    // Effector lists need no such mapping, as their index is the effector id. The limit of 1 + 14
    // = 15 entries matches what ToPlug may add.
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
        m_effectorLists[id] = YPropertyObjectList::Create(this, YRyxControlSet::GetEffectorNodeName(id),
                                                          YPlug::yTypePlain, kClassIdAny, 1 + kEffectorSetCount,
                                                          kDirection, 0);
}

// Properties already taken down by an earlier Destruct leave a count of zero, so the teardown is
// not run twice.
YRyxControlSetPlugProperties::~YRyxControlSetPlugProperties()
{
    // The members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YRyxControlSetPlug* YRyxControlSetPlugProperties::GetYRyxControlSetPlug()
{
    // The unchecked cast holds because the constructor accepts only a YRyxControlSetPlug as owner.
    return static_cast<YRyxControlSetPlug*>(GetYRyxObject());
}

// Gives null for every value, so the control set type has no text form from here.
const char* YRyxControlSetPlugProperties::ControlSetTypeAsString(int /*value*/)
{
    return nullptr;
}

// The index is the position among the lists made, not a character node id; GetBodyPartListId
// translates it. Outside the range the result is null here and -1 there.
YPropertyObjectList* YRyxControlSetPlugProperties::GetBodyPartList(int index) const
{
    return index >= 0 && index < kBodyPartListCount ? m_bodyPartLists[index] : nullptr;
}

int YRyxControlSetPlugProperties::GetBodyPartListId(int index) const
{
    return index >= 0 && index < kBodyPartListCount ? m_bodyPartIds[index] : -1;
}

YPropertyObjectList* YRyxControlSetPlugProperties::GetEffectorList(int id) const
{
    // Indexed by effector id directly, so an id from GetEffectorNodeId can be passed on as it is;
    // its -1 for an unknown name gives null.
    return IsEffectorId(id) ? m_effectorLists[id] : nullptr;
}

} // namespace ryxsdk_600
