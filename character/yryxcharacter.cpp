// Characters: body-part links and their node back-references.
#include "character/yryxcharacter.h"

#include "character/yryxcontrolset.h"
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
      m_controlSet(new YRyxControlSet(*this))
{
    Init();
}

YRyxCharacter::~YRyxCharacter()
{
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        if (m_links[id].mNode) m_links[id].mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
        m_links[id].Reset();
    }
    delete m_controlSet;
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

bool YRyxCharacter::SetCharacterLink(int id, const YRyxCharacterLink& link, bool /*updateProperty*/)
{
    if (!IsNodeId(id)) return false;
    YRyxCharacterLink& slot = m_links[id];
    if (slot.mNode) slot.mNode->RemoveCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    slot = link;
    if (slot.mNode) slot.mNode->AddCharacterLink(this, eCharacterLinkBodyPart, id, 0);
    return true;
}

bool YRyxCharacter::GetCharacterLink(int id, YRyxCharacterLink* link) const
{
    if (!IsNodeId(id) || !m_links[id].IsPresent()) return false;
    if (link) *link = m_links[id];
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
