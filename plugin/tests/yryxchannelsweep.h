// The channel sweep's keys that its lists decide: an animatable user property of each type the SDK
// makes, and keys on every curve of every animatable property an object lists. The scene fuzzer
// keys its objects through them too.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/tests/yryxroadsweep.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <string>
#include <vector>

namespace ryxchannel
{
using namespace ryxsdk_600;

// An animatable user property of each type the SDK makes.
inline void ChannelUserProperties(YRyxSdkManager& manager, YRyxTakeNodeContainer& object)
{
    for (int type = YRyxUserProperty::eBool; type <= YRyxUserProperty::eVector; ++type)
    {
        const std::string name = "Own" + std::to_string(type);
        YRyxUserProperty* property =
            manager.CreateYRyxUserProperty(name.c_str(), YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::EUserPropertyType(type)), "");
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        object.AddProperty(property);
    }
}

// Keys on every curve of every animatable property the object lists (its own and its users'),
// as ryxroad::RoadPropertyKeys keys a property by its type.
inline void ChannelListedKeys(YRyxTakeNodeContainer& object, YRyxTakeNode& take, int variant)
{
    YRyxPropertyHandler* handler = object.GetPropertyHandler();
    for (int i = 0; handler && i < handler->GetPropertyCount(); ++i)
        if (YProperty* property = handler->GetProperty(i); property && property->IsAnimatable())
            ryxroad::RoadPropertyKeys(object, take, *property, variant);
}

} // namespace ryxchannel
