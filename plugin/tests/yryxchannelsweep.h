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

// Keys on every curve of every animatable property the object lists (its own and its users'), by
// the property's type: flags 0 and 1, whole numbers for integers, fractions for the rest (colours,
// factors, alpha and placements alike).
inline void ChannelListedKeys(YRyxTakeNodeContainer& object, YRyxTakeNode& take, int variant)
{
    YRyxPropertyHandler* handler = object.GetPropertyHandler();
    YFCurveNode* root = take.GetYFCurveNode();
    for (int i = 0; handler && root && i < handler->GetPropertyCount(); ++i)
    {
        YProperty* property = handler->GetProperty(i);
        if (!property || !property->IsAnimatable()) continue;
        YFCurveNode* group = root->FindRecursive(object.GetTakeChannelName(property->GetPropertyName()));
        if (!group) continue;
        std::vector<YFCurve*> curves;
        if (group->FCurveGet()) curves.push_back(group->FCurveGet());
        for (int m = 0; m < group->GetCount(); ++m)
            if (YFCurve* curve = group->Get(m) ? group->Get(m)->FCurveGet() : nullptr) curves.push_back(curve);
        const yPropertyType type = property->GetPropertyType();
        for (size_t m = 0; m < curves.size(); ++m)
        {
            if (type == ePropertyBool)
                ryxroad::RoadKeys(curves[m], {{10, 1.0}, {20 + variant, 0.0}, {40, 1.0}});
            else if (type == ePropertyInt || type == ePropertyEnum)
                ryxroad::RoadKeys(curves[m], {{10, 1.0 + variant}, {20, 3.0}, {40, 2.0}});
            else
                ryxroad::RoadKeys(curves[m], {{10, 0.2 + 0.1 * double(m) + 0.05 * variant}, {20, 0.6}, {40, 0.4 - 0.1 * double(m)}});
            if (type == ePropertyBool || type == ePropertyInt || type == ePropertyEnum)
                for (int k = 0; k < curves[m]->KeyGetCount(); ++k)
                    curves[m]->KeySetInterpolation(k, YFCURVE_INTERPOLATION_CONSTANT);
        }
    }
}

} // namespace ryxchannel
