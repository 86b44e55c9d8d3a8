// The SDK objects' property handler.
#include "objectmodel/yryxpropertyhandler.h"

#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxuserproperty.h"

namespace ryxsdk_600
{

// Turns the description kept in a user property into a real property and takes it away again.
// CreateYProperty goes from type name to data type to property type, makes the property through
// CreatePropertyFromType, copies flags and label onto it, and binds it last. DestroyYProperty ends
// the binding, but leaves this handler set on the user property.
YPLUG_CLASS_INFO_DEFINE(YRyxPropertyHandler, YObject)

YProperty* YRyxPropertyHandler::CreatePropertyFromType(const char* name, yPropertyType type,
                                                       YDataType* dataType, bool animatable, bool user,
                                                       YProperty* referenced)
{
    YProperty* property = YObject::CreatePropertyFromType(name, type, dataType, false, user, referenced);
    if (property && animatable) property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    return property;
}

bool YRyxPropertyHandler::CreateYProperty(YRyxUserProperty* userProperty)
{
    if (!userProperty || userProperty->Bound()) return false;
    const char* typeName = YRyxUserProperty::GetPropertyTypeName(userProperty->GetPropertyType());
    YDataType* dataType = typeName ? YDataTypeGet(typeName) : nullptr;
    if (!dataType) return false;
    const yPropertyType type = DataTypeToPropertyType(dataType);
    const YString name = userProperty->GetName();
    YProperty* property = CreatePropertyFromType(name, type, dataType, false, false, nullptr);
    if (!property) return false;

    YPropertyInfo* info = property->GetPropertyInfo();
    if (userProperty->GetFlag(YRyxUserProperty::eAnimatable))
    {
        info->ModifyFlag(YPropertyInfo::eAnimatable, true);
        property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    }
    if (userProperty->GetFlag(YRyxUserProperty::eUser)) info->ModifyFlag(YPropertyInfo::eUser, true);
    if (userProperty->GetFlag(YRyxUserProperty::eTemporary))
        info->ModifyFlag(YPropertyInfo::eTemporary, true);
    // With the fallback on, an empty label yields the name, so the property goes unlabelled only
    // when both are empty.
    const YString label = userProperty->GetLabel(true);
    if (!label.IsEmpty()) property->SetPropertyLabel(label);

    // Bind comes after all the reads above: once bound, the user property's getters answer from
    // the property, no longer from its own description.
    userProperty->Bind(property);
    userProperty->SetPropertyHandler(this);
    return true;
}

bool YRyxPropertyHandler::DestroyYProperty(YRyxUserProperty* userProperty)
{
    if (!userProperty) return false;
    YProperty* property = userProperty->Bound();
    if (!property) return false;
    PropertyDestroy(property);
    // Clears the kept handle and counts the rebinding.
    userProperty->Bind(nullptr);
    return true;
}

} // namespace ryxsdk_600
