// User properties of SDK objects.
#include "objectmodel/yryxuserproperty.h"

#include <cstring>
#include <limits>

#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

namespace
{

const char* const kTypeNames[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector"};
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

} // namespace

YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, const char* name, const char* typeName,
                                   const char* label)
    : YRyxUserProperty(manager, name, GetPropertyTypeFromName(typeName), label, 0)
{
}

YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, const char* name, EUserPropertyType type,
                                   const char* label, int32_t flags)
    : m_property(nullptr), m_handler(nullptr),
      m_pending(new PendingRecord{YString(name ? name : ""), type, YString(label ? label : ""),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::infinity(), flags}),
      m_manager(manager)
{
}

YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, YProperty* property)
    : m_property(nullptr), m_handler(nullptr), m_manager(manager)
{
    Bind(property);
}

YRyxUserProperty::~YRyxUserProperty() = default;

YProperty* YRyxUserProperty::Bound() const
{
    return m_property && m_propertyHandle.IsValid() ? m_property : nullptr;
}

void YRyxUserProperty::Bind(YProperty* property)
{
    m_property = property;
    m_propertyHandle = HdlYPlug(property);
}

bool YRyxUserProperty::operator==(YProperty* property) const
{
    return property && property == Bound();
}

bool YRyxUserProperty::GetFlag(EFlags flag) const
{
    if (YProperty* property = Bound())
    {
        switch (flag)
        {
        case eAnimatable:
            return property->GetFlag(YPropertyInfo::eAnimatable);
        case eUser:
            return property->GetFlag(YPropertyInfo::eUser);
        case eTemporary:
            return property->GetFlag(YPropertyInfo::eTemporary);
        default:
            return false;
        }
    }
    return m_pending && (m_pending->flags & flag) != 0;
}

YString YRyxUserProperty::GetName() const
{
    if (YProperty* property = Bound()) return YString(property->GetPropertyName());
    if (m_pending) return m_pending->name;
    return YString();
}

YString YRyxUserProperty::GetLabel(bool fallBack) const
{
    YString label;
    if (YProperty* property = Bound())
    {
        const char* text = property->GetPropertyLabel();
        label = text ? text : "";
    }
    else if (m_pending)
        label = m_pending->label;
    if (fallBack && label.IsEmpty()) return GetName();
    return label;
}

YRyxUserProperty::EUserPropertyType YRyxUserProperty::GetPropertyType() const
{
    if (YProperty* property = Bound())
    {
        switch (property->GetPropertyType())
        {
        case ePropertyInt:
            return eInteger;
        case ePropertyBool:
            return eBool;
        case ePropertyFloat:
        case ePropertyDouble:
            return eReal;
        case ePropertyVector3D:
            return eVector;
        case ePropertyColorRGB:
        case ePropertyColorRGBA:
            return eColor;
        default:
            return eUnidentified;
        }
    }
    return m_pending ? m_pending->type : eUnidentified;
}

const char* YRyxUserProperty::GetPropertyTypeName(EUserPropertyType type)
{
    return type >= 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

YRyxUserProperty::EUserPropertyType YRyxUserProperty::GetPropertyTypeFromName(const char* typeName)
{
    if (typeName)
        for (int i = 0; i < kTypeCount; i++)
            if (std::strcmp(typeName, kTypeNames[i]) == 0) return EUserPropertyType(i);
    return eUnidentified;
}

} // namespace ryxsdk_600
