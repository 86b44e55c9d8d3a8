// Control sets and control set plugs.
#include "character/yryxcontrolset.h"

#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
bool IsNodeId(int id)
{
    return id >= 0 && id < kCharacterNodeIdCount;
}
bool IsEffectorId(int id)
{
    return id >= 0 && id < kEffectorNodeIdCount;
}
bool IsEffectorSet(int set)
{
    return set >= 1 && set <= kEffectorSetCount;
}
} // namespace

YRyxControlSet::~YRyxControlSet()
{
    Reset();
}

void YRyxControlSet::Unlink(YRyxNode* node, int kind, int id, int subIndex)
{
    if (node) node->RemoveCharacterLink(&m_owner, kind, id, subIndex);
}

void YRyxControlSet::Link(YRyxNode* node, int kind, int id, int subIndex)
{
    if (node) node->AddCharacterLink(&m_owner, kind, id, subIndex);
}

void YRyxControlSet::Reset()
{
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        if (!m_links[id].mNode) continue;
        Unlink(m_links[id].mNode, eCharacterLinkControlSet, id, 0);
        m_links[id].Reset();
    }
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        Unlink(m_effectors[id].mNode, eCharacterLinkEffector, id, 0);
        m_effectors[id].Reset();
        for (int slot = 0; slot < kEffectorSetCount; ++slot)
        {
            Unlink(m_aux[id][slot], eCharacterLinkEffectorAux, id, slot);
            m_aux[id][slot] = nullptr;
        }
    }
}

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

template <class Slot> bool YRyxControlSet::CopyOut(const Slot& slot, Slot* out)
{
    if (!slot.IsPresent()) return false;
    if (out) *out = slot;
    return true;
}

bool YRyxControlSet::SetControlSetLink(int id, const YRyxControlSetLink& link)
{
    if (!IsNodeId(id)) return false;
    Replace(m_links[id], link, eCharacterLinkControlSet, id);
    return true;
}

bool YRyxControlSet::GetControlSetLink(int id, YRyxControlSetLink* link) const
{
    return IsNodeId(id) && CopyOut(m_links[id], link);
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
    YRyxNode*& slot = m_aux[id][set - 1];
    Unlink(slot, eCharacterLinkEffectorAux, id, set - 1);
    slot = node;
    Link(node, eCharacterLinkEffectorAux, id, set - 1);
    return true;
}

bool YRyxControlSet::GetEffectorAux(int id, YRyxNode** node, int set) const
{
    if (!IsEffectorId(id) || !IsEffectorSet(set) || !m_aux[id][set - 1]) return false;
    if (node) *node = m_aux[id][set - 1];
    return true;
}

void YRyxControlSet::ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex)
{
    YRyxNode** slot = nullptr;
    if (kind == eCharacterLinkControlSet && IsNodeId(nodeId))
        slot = &m_links[nodeId].mNode;
    else if (kind == eCharacterLinkEffector && IsEffectorId(nodeId))
        slot = &m_effectors[nodeId].mNode;
    else if (kind == eCharacterLinkEffectorAux && IsEffectorId(nodeId) && subIndex >= 0 && subIndex < kEffectorSetCount)
        slot = &m_aux[nodeId][subIndex];
    if (slot && *slot == node) *slot = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Control set plug

namespace
{
const char* const kPlugErrorTable[] = {"Error"};
} // namespace

YRyxControlSetPlug::YRyxControlSetPlug(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kPlugErrorTable, 1)
{
    Init();
}

void YRyxControlSetPlug::GetTypeFlags(YStringList& flags)
{
    flags.Add("ControlSetPlug");
}

void YRyxControlSetPlug::AddChannels(YRyxTakeNode* /*take*/)
{
    // The plug's values live in its property object, which it does not have yet.
}

YRyxUserProperty* YRyxControlSetPlug::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600
