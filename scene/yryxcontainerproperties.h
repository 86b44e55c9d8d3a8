// YRyxContainerProperties: the property handler that an animatable SDK object (texture, material,
// clip, deformer) owns; default-value changes go to its owner, and the owner's takes get a channel
// for each animatable property.
#pragma once

#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxobjectref.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxContainerProperties : public YRyxPropertyHandler
{
public:
    explicit YRyxContainerProperties(YRyxTakeNodeContainer* owner) : m_owner(owner) {}

    void DefaultValueChanged(YRyxUserProperty* property) override
    {
        if (m_owner) m_owner->PropertyDefaultValueChanged(property);
    }
    // Null once the owner is gone.
    YRyxObject* GetYRyxObject() override { return m_owner; }
    // The owner calls it as it goes: the handler may outlive it while notifying. Lists of
    // references to such owners prune when the count moves, so it moves first.
    void ForgetOwner()
    {
        NoteYRyxOwnerForgotten();
        m_owner = nullptr;
    }

    // The channels of every animatable property in the owner's take, in list order.
    void AddChannels(YRyxTakeNode* take)
    {
        if (!m_owner) return;
        YRyxTakeNodeContainer* owner = m_owner;
        YRyxTakeNodeContainer::Hold hold(owner);
        for (int i = 0; m_owner == owner && !owner->IsDestroyPending() && i < GetPropertyCount(); ++i)
        {
            YProperty* property = GetProperty(i);
            if (property && property->IsAnimatable()) owner->CreateChannelsForProperty(property, take);
        }
    }

private:
    YRyxTakeNodeContainer* m_owner;
};

} // namespace ryxsdk_600
