// Animated properties of the scene model's property objects.
#include "scene/yryxbuiltinproperty.h"

#include "objectmodel/ydatatypes.h"

namespace ryxsdk_600
{

YProperty* YRyxAddAnimatedProperty(YObject* owner, const char* name, const char* dataTypeName)
{
    YDataType* type = YDataTypeGet(dataTypeName);
    YProperty* property =
        owner->CreatePropertyFromType(name, DataTypeToPropertyType(type), type, false, false, nullptr);
    if (!property) return nullptr;
    property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    return property;
}

} // namespace ryxsdk_600
