// Nulls: the display size and its is-set flag.
#include "scene/yryxnull.h"

#include "scene/yryxsceneclasses.h"

namespace ryxsdk_600
{

// The size lives in a property object that the attribute creates on construction and destroys with
// itself, while the is-set flag stays in the attribute. Reads and writes go straight to the
// property's value. The property list macro generates both accessors and registration.
YPLUG_CLASS_INFO_DEFINE(YRyxNullProperties, YObject)

#define YRYX_NULL_ACCESSORS(Type, Name, PropertyType, Flags) YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxNullProperties, Type, Name)
YRYX_NULL_PROPERTIES(YRYX_NULL_ACCESSORS)
#undef YRYX_NULL_ACCESSORS

YRyxNullProperties::YRyxNullProperties()
{
    YRyxSceneModel_RegisterClasses();
#define YRYX_NULL_REGISTER(Type, Name, PropertyType, Flags)                                                  \
    YRYX_REGISTER_PROPERTY(YRyxNullProperties, Type, Name, PropertyType, Flags)
    YRYX_NULL_PROPERTIES(YRYX_NULL_REGISTER)
#undef YRYX_NULL_REGISTER
}

YRyxNullProperties::~YRyxNullProperties()
{
    // The built-in member goes with this object: a plain delete must not leave it listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YRyxNull::YRyxNull(YRyxSdkManager& manager) : YRyxNodeAttribute(manager), m_properties(new YRyxNullProperties)
{
    Reset();
}

YRyxNull::~YRyxNull()
{
    m_properties->Destroy(0);
}

YRyxNull& YRyxNull::operator=(const YRyxNull& other)
{
    // Reset would overwrite the size with 100.0 before GetSize reads it from the same object.
    if (&other == this) return *this;
    YRyxNodeAttribute::operator=(other);
    Reset();
    SetSize(other.GetSize());
    // SetSize has just raised the flag, so the source's flag must be copied after it: an unset
    // 100.0 would otherwise arrive as set.
    m_sizeIsSet = other.m_sizeIsSet;
    return *this;
}

void YRyxNull::Reset()
{
    // Not through SetSize, which would mark the default as set.
    m_properties->Size.Value() = GetSizeDefaultValue();
    m_sizeIsSet = false;
}

void YRyxNull::SetSize(double size)
{
    m_properties->Size.Value() = size;
    m_sizeIsSet = true;
}

double YRyxNull::GetSize() const
{
    return m_properties->Size.Value();
}

void YRyxNull::FillPropertyList(void* list)
{
    YRyxAppendProperties(m_properties, list);
}

YStringList YRyxNull::GetTypeFlags()
{
    return YStringListOf({"Null"});
}

} // namespace ryxsdk_600
