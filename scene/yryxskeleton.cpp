// Skeletons: segment type, limb length, limb node size and colour, and their is-set flags.
#include "scene/yryxskeleton.h"

#include "objectmodel/yproperty.h"
#include "scene/yryxsceneclasses.h"

namespace ryxsdk_600
{

// Keeps a skeleton segment's type beside three values held in a separate property object, and lets
// the type decide which writes are accepted. The length and colour setters test the current type,
// so the type has to be set before them. An accepted write raises its is-set flag and Reset lowers
// all four, while the getters read the values whatever the type or flags say.
YPLUG_CLASS_INFO_DEFINE(YRyxSkeletonProperties, YObject)

#define YRYX_SKELETON_ACCESSORS(Type, Name, PropertyType, Flags)                                             \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxSkeletonProperties, Type, Name)
YRYX_SKELETON_PROPERTIES(YRYX_SKELETON_ACCESSORS)
#undef YRYX_SKELETON_ACCESSORS

YRyxSkeletonProperties::YRyxSkeletonProperties()
{
    YRyxSceneModel_RegisterClasses();
#define YRYX_SKELETON_REGISTER(Type, Name, PropertyType, Flags)                                              \
    YRYX_REGISTER_PROPERTY(YRyxSkeletonProperties, Type, Name, PropertyType, Flags)
    // The same list also generates the accessors above and the class's members, so an entry added
    // to it reaches all three.
    YRYX_SKELETON_PROPERTIES(YRYX_SKELETON_REGISTER)
#undef YRYX_SKELETON_REGISTER
}

YRyxSkeletonProperties::~YRyxSkeletonProperties()
{
    // The built-in members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

namespace
{
// Both the colour setter and the not-stored flag rely on this test, which keeps them in agreement.
bool HasColor(YRyxSkeleton::ESkeletonType type)
{
    return type == YRyxSkeleton::eLimb || type == YRyxSkeleton::eLimbNode;
}
} // namespace

YRyxSkeleton::YRyxSkeleton(YRyxSdkManager& manager)
    : YRyxNodeAttribute(manager), m_properties(new YRyxSkeletonProperties)
{
    Reset();
}

YRyxSkeleton::~YRyxSkeleton()
{
    // Assignment copies values and not this pointer, so each side still has its own property
    // object to destroy.
    m_properties->Destroy(0);
}

YRyxSkeleton& YRyxSkeleton::operator=(const YRyxSkeleton& other)
{
    // Self-assignment has to leave before Reset, which would wipe the very values to be copied.
    if (&other == this) return *this;
    YRyxNodeAttribute::operator=(other);
    Reset();
    // Comes before the values: Reset has just made this a root, and SetLimbLength would refuse a
    // limb's length.
    SetSkeletonType(other.m_type);
    SetLimbNodeSize(other.GetLimbNodeSize());
    if (other.m_type == eLimb) SetLimbLength(other.GetLimbLength());
    if (HasColor(other.m_type)) SetLimbNodeColor(other.GetLimbNodeColor());
    // The setters above raise flags even for defaults: copying an unset size of 100.0 marks it as
    // set, so the source's flags go in last.
    m_limbLengthIsSet = other.m_limbLengthIsSet;
    m_limbNodeSizeIsSet = other.m_limbNodeSizeIsSet;
    m_limbNodeColorIsSet = other.m_limbNodeColorIsSet;
    m_typeIsSet = other.m_typeIsSet;
    return *this;
}

void YRyxSkeleton::Reset()
{
    m_type = GetSkeletonTypeDefaultValue();
    const YRyxColor color = GetLimbNodeColorDefaultValue();
    m_properties->Color.Value() = YgeRGBVector{color.mRed, color.mGreen, color.mBlue};
    m_properties->Color.ModifyPropertyFlag(ePropertyFlagNotStored, !HasColor(m_type));
    m_properties->Size.Value() = GetLimbNodeSizeDefaultValue();
    m_properties->LimbLength.Value() = GetLimbLengthDefaultValue();
    m_limbLengthIsSet = m_limbNodeSizeIsSet = m_limbNodeColorIsSet = m_typeIsSet = false;
}

void YRyxSkeleton::SetSkeletonType(ESkeletonType type)
{
    m_type = type;
    m_typeIsSet = true;
    // Only the storage flag follows the type; the colour itself stays, so a limb turned into a
    // root and back still has it.
    m_properties->Color.ModifyPropertyFlag(ePropertyFlagNotStored, !HasColor(type));
}

bool YRyxSkeleton::SetLimbLength(double length)
{
    if (m_type != eLimb) return false;
    m_properties->LimbLength.Value() = length;
    m_limbLengthIsSet = true;
    return true;
}

double YRyxSkeleton::GetLimbLength() const
{
    return m_properties->LimbLength.Value();
}

bool YRyxSkeleton::SetLimbNodeSize(double size)
{
    m_properties->Size.Value() = size;
    m_limbNodeSizeIsSet = true;
    return true;
}

double YRyxSkeleton::GetLimbNodeSize() const
{
    return m_properties->Size.Value();
}

bool YRyxSkeleton::SetLimbNodeColor(const YRyxColor& color)
{
    if (!HasColor(m_type)) return false;
    m_properties->Color.Value() = YgeRGBVector{color.mRed, color.mGreen, color.mBlue};
    m_limbNodeColorIsSet = true;
    return true;
}

YRyxColor YRyxSkeleton::GetLimbNodeColor() const
{
    const YgeRGBVector& color = m_properties->Color.Value();
    return YRyxColor(color.R, color.G, color.B, 1.0);
}

void YRyxSkeleton::FillPropertyList(void* list)
{
    YRyxAppendProperties(m_properties, list);
}

YString YRyxSkeleton::GetTypeName()
{
    switch (m_type)
    {
    case eRoot:
    case eEffector:
        return YString("Root");
    case eLimb:
        return YString("Limb");
    case eLimbNode:
        return YString("LimbNode");
    }
    // Reached when the type is outside the four enumerators, which SetSkeletonType stores
    // unchecked.
    return YString();
}

YStringList YRyxSkeleton::GetTypeFlags()
{
    switch (m_type)
    {
    case eLimb:
    case eLimbNode:
        return YStringListOf({"Skeleton"});
    case eRoot:
    case eEffector:
        return YStringListOf({"Null", "Skeleton", "Root"});
    }
    return YStringList();
}

} // namespace ryxsdk_600
