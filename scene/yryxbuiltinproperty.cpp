// Animated properties of the scene model's property objects.
#include "scene/yryxbuiltinproperty.h"

#include "objectmodel/ydatatypes.h"

#include <utility>

namespace ryxsdk_600
{

// Creates a dynamic property from a data type name and marks both its description and the property
// itself as animated, and lets the first such property of a class leave a description in an atomic
// slot for later owners.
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

YProperty* YRyxAddFirstAnimatedProperty(YObject* owner, const char* name, const char* dataTypeName,
                                        std::atomic<const YPropertyInfo*>& shared)
{
    const YPropertyInfo* model = nullptr;
    YProperty* property = YRyxAddAnimatedProperty(owner, name, dataTypeName);
    if (!property) return nullptr;
    const YPropertyInfo* made = YPropertyInfo::MakeShared(*std::as_const(*property).GetPropertyInfo());
    // Two threads may both get here first. The exchange lets one description in; on failure it
    // loads the winner's pointer into model, so the loser deletes its own copy and shares the
    // winner's.
    if (shared.compare_exchange_strong(model, made, std::memory_order_acq_rel))
        model = made;
    else
        delete made;
    property->ShareDescription(model);
    return property;
}

} // namespace ryxsdk_600
