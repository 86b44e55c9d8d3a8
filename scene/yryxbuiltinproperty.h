// Built-in properties of the scene model's property objects: each a member holding its own value,
// with an accessor pair on its object bound into it (so the property's data operations go through
// the accessors), and helpers that declare, define and register them from one list per class.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/ymathutils.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

// A built-in property whose owner reads and writes the value directly (without notifications)
// through Value.
template <class T> class YRyxPropertyValue : public YPropertyTemplate<T>
{
public:
    T& Value() { return this->mValue; }
    const T& Value() const { return this->mValue; }
    yDataNotifyKind GetDataNotifyKind() const override { return YPlugDataNotifyKindOf(*this); }
};

// Setters store X, Y and Z of a vector and R, G and B of a colour; getters give vectors W = 1.
template <class T> void YRyxStoreValue(T& to, const T& from)
{
    to = from;
}
inline void YRyxStoreValue(YgeTVector& to, const YgeTVector& from)
{
    to.X = from.X;
    to.Y = from.Y;
    to.Z = from.Z;
}
inline void YRyxStoreValue(YgeRGBVector& to, const YgeRGBVector& from)
{
    to.R = from.R;
    to.G = from.G;
    to.B = from.B;
}
template <class T> T YRyxLoadValue(const T& value)
{
    return value;
}
inline YgeTVector YRyxLoadValue(const YgeTVector& value)
{
    return YgeTVector{value.X, value.Y, value.Z, 1.0};
}

// Binds the property to its owner and accessors, sets its type and flags, and lists it.
void YRyxRegisterBuiltInProperty(YObject* owner, YProperty& property, const char* name, YPropertyGetFunc getter,
                                 YPropertySetFunc setter, yPropertyType type, uint32_t flags);
// The same with the description every instance of the class shares for the property, from the
// constructor of Class (the owner's class while it runs).
template <class Class, class Property>
void YRyxRegisterBuiltInProperty(Class* owner, Property& property, const YPropertyInfo* shared, uint32_t flags)
{
    // The property is a member of the owner, of its own class: its SetOwnerPlug is Property's.
    if constexpr (std::is_same_v<decltype(&Class::ConnectOwnedPlug), decltype(&YPlug::ConnectOwnedPlug)> &&
                  std::is_same_v<decltype(&Property::SetOwnerPlug), decltype(&YPlug::SetOwnerPlug)>)
        property.SetSharedPropertyInfoWhileMade(shared, owner);
    else
        property.SetSharedPropertyInfo(shared, owner);
    property.SetPropertyFlag(flags);
    owner->template PropertyAddToListWhileMade<Class>(&property);
}
// Appends every property of the owner, in list order, to a YArrayTemplate<YProperty*> (null:
// nothing); the attributes' FillPropertyList.
void YRyxAppendProperties(YObject* owner, void* list);
// A dynamic property of the owner with the data type of that name (its property type derived from
// it), animatable and animated; null when the owner refuses it.
YProperty* YRyxAddAnimatedProperty(YObject* owner, const char* name, const char* dataTypeName);
// The same for one of the class's own animated properties, which the constructor of Self adds under
// a name known to be free: the first owner makes it from the data type and files its description in
// shared; the owners after it make theirs from that description, copying nothing, listed as
// CreateFixedPropertyFromSharedWhileMade lists.
YProperty* YRyxAddFirstAnimatedProperty(YObject* owner, const char* name, const char* dataTypeName,
                                        std::atomic<const YPropertyInfo*>& shared);
template <class Self>
YProperty* YRyxAddAnimatedProperty(Self* owner, const char* name, const char* dataTypeName,
                                   std::atomic<const YPropertyInfo*>& shared)
{
    const YPropertyInfo* model = shared.load(std::memory_order_acquire);
    if (!model) return YRyxAddFirstAnimatedProperty(owner, name, dataTypeName, shared);
    YProperty* property = owner->template CreateFixedPropertyFromSharedWhileMade<Self>(model);
    if (property) property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    return property;
}

// The text of an enumeration value from its table; null outside it.
template <std::size_t N> const char* YRyxEnumText(const char* const (&texts)[N], int value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? texts[value] : nullptr;
}

// For a list X(value type, name, property type, property flags): the accessor pair, the member
// (named like the property), the definitions of the accessors and the registration. The
// registration marks the setter as one that only stores: its property must have its accessors
// from YRYX_DEFINE_PROPERTY_ACCESSORS.
#define YRYX_DECLARE_PROPERTY_ACCESSORS(Type, Name, PropertyType, Flags)                                     \
    virtual void Set##Name(Type value);                                                                      \
    virtual Type Get##Name();
#define YRYX_DECLARE_PROPERTY_MEMBER(Type, Name, PropertyType, Flags) YRyxPropertyValue<Type> Name;
#define YRYX_DEFINE_PROPERTY_ACCESSORS(Class, Type, Name)                                                    \
    void Class::Set##Name(Type value)                                                                        \
    {                                                                                                        \
        YRyxStoreValue(Name.Value(), value);                                                                 \
    }                                                                                                        \
    Type Class::Get##Name()                                                                                  \
    {                                                                                                        \
        return YRyxLoadValue(Name.Value());                                                                  \
    }
#define YRYX_REGISTER_PROPERTY(Class, Type, Name, PropertyType, Flags)                                       \
    {                                                                                                        \
        static const YPropertyInfo* const shared##Name = YPropertyInfo::MakeShared(                          \
            #Name, YPropertyGetter(&Class::Get##Name), YPropertySetter(&Class::Set##Name), PropertyType, 0,  \
            &typeid(Class));                                                                                 \
        YRyxRegisterBuiltInProperty<Class>(this, Name, shared##Name, Flags);                                        \
    }

} // namespace ryxsdk_600
