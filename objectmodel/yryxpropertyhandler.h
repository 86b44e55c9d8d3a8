// YRyxPropertyHandler: the object that holds an SDK object's typed values. It turns the object's
// user properties into real properties on demand and destroys them again.
#pragma once

#include "objectmodel/yobject.h"

namespace ryxsdk_600
{

class YRyxObject;
class YRyxUserProperty;

class YRyxPropertyHandler : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxPropertyHandler() = default;
    ~YRyxPropertyHandler() override = default;

    // Makes the property as not animatable and sets the animatable flag afterwards, so that the
    // property events see it before it is animatable.
    YProperty* CreatePropertyFromType(const char* name, yPropertyType type, YDataType* dataType,
                                      bool animatable, bool user, YProperty* referenced) override;

    // The user property's default value has changed.
    virtual void DefaultValueChanged(YRyxUserProperty* property) = 0;
    // The SDK object the handler belongs to.
    virtual YRyxObject* GetYRyxObject() = 0;

    // Makes and binds the property behind an unbound user property, from its type name, flags and
    // label; false for null, a bound user property, a type name that names no data type, or a
    // type that makes nothing.
    bool CreateYProperty(YRyxUserProperty* userProperty);
    // Destroys the bound property and unbinds the user property; false for null or unbound.
    bool DestroyYProperty(YRyxUserProperty* userProperty);
};

} // namespace ryxsdk_600
