// Generic nodes and their property handler.
#include "scene/yryxgenericnode.h"

#include "foundation/ystringlist.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxentity.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxGenericNodeProperties, YRyxPropertyHandler)

namespace
{

const char* const kGenericNodeErrorTable[] = {"Error"};

} // namespace

void YRyxGenericNodeProperties::DefaultValueChanged(YRyxUserProperty* property)
{
    if (m_owner) m_owner->PropertyDefaultValueChanged(property);
}

YRyxObject* YRyxGenericNodeProperties::GetYRyxObject()
{
    return m_owner;
}

YRyxGenericNode::YRyxGenericNode(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kGenericNodeErrorTable, 1)
{
    m_properties = new YRyxGenericNodeProperties(this);
    m_propertiesHandle = HdlYPlug(m_properties);
    InitOrDropProperties(m_properties);
}

YRyxGenericNode::~YRyxGenericNode()
{
    while (!m_listedIn.empty())
        m_listedIn.back()->DropGenericNode(this);
    // The handler may outlive the generic node while it is notifying: it forgets its owner first.
    if (YRyxGenericNodeProperties* properties = Props())
    {
        properties->ForgetOwner();
        properties->Destroy(0);
    }
}

YRyxGenericNodeProperties* YRyxGenericNode::Props() const
{
    return m_propertiesHandle.IsValid() ? m_properties : nullptr;
}

void YRyxGenericNode::Destruct()
{
    if (YRyxGenericNodeProperties* properties = Props()) properties->Destruct();
}

YRyxPropertyHandler* YRyxGenericNode::GetPropertyHandler()
{
    return Props();
}

YStringList YRyxGenericNode::GetTypeFlags()
{
    return YStringListOf({"GenericNode"});
}

void YRyxGenericNode::AddChannels(YRyxTakeNode* take)
{
    if (!take) return;
    Hold hold(this);
    const HdlYPlug handle(m_properties);
    // Each channel calls out: the handler and its list are read again every step.
    for (int i = 0; handle.IsValid() && i < m_properties->GetPropertyCount(); ++i)
    {
        YProperty* property = m_properties->GetProperty(i);
        if (property && property->IsAnimatable()) CreateChannelsForProperty(property, take);
    }
}

YRyxUserProperty* YRyxGenericNode::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

void YRyxGenericNode::Unlisted(YRyxEntity* entity)
{
    std::erase(m_listedIn, entity);
}

bool YRyxGenericNode::SetEntity(YRyxEntity* entity)
{
    if (entity == m_entity) return true;
    // Listed in the new entity before it leaves the old one: a listing that finds no memory leaves
    // the node where it was, not in neither.
    if (entity) entity->AddGenericNode(this);
    if (m_entity) m_entity->RemoveGenericNode(this);
    m_entity = entity;
    return true;
}

} // namespace ryxsdk_600
