// Lights: type, drawing flags, file name, channels and their default-take values.
#include "scene/yryxlight.h"

#include "fcurve/yfcurve.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxattributechannels.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxLightProperties, YObject)

namespace
{

const float kIntensityColor[3] = {0.97f, 0.91f, 0.11f};
const float kConeAngleColor[3] = {0.82f, 0.1f, 0.71f};
const float kFogColor[3] = {0.82f, 0.38f, 0.1f};

// AddChannels and RemoveChannels share this table, so what one adds the other takes away. The
// property names must equal those given to AddAnimatedProperty, and the values 1, 100, 45 and 50
// repeat the defaults set in the light's constructor; change them together.
const YRyxChannelSpec kLightChannels[] = {
    {"Color", "X", "Color", 0, 1.0, kYRyxChannelRed},
    {"Color", "Y", "Color", 1, 1.0, kYRyxChannelGreen},
    {"Color", "Z", "Color", 2, 1.0, kYRyxChannelBlue},
    {nullptr, "Intensity", "Intensity", 0, 100.0, kIntensityColor},
    {nullptr, "Cone angle", "Cone angle", 0, 45.0, kConeAngleColor},
    {nullptr, "Fog", "Fog", 0, 50.0, kFogColor},
};
constexpr int kLightChannelCount = int(sizeof(kLightChannels) / sizeof(kLightChannels[0]));

} // namespace

// ---------------------------------------------------------------------------------------------
// Properties

#define YRYX_LIGHT_ACCESSORS(Type, Name, PropertyType, Flags)                                                \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxLightProperties, Type, Name)
// The same list declares the members and accessors, defines them here and registers them in the
// constructor, so a new entry in YRYX_LIGHT_PROPERTIES is carried through all of these places.
YRYX_LIGHT_PROPERTIES(YRYX_LIGHT_ACCESSORS)
#undef YRYX_LIGHT_ACCESSORS

YRyxLightProperties::YRyxLightProperties()
{
    // Runs before ClassId is used for the filter and content specification of GoboProperty.
    YRyxSceneModel_RegisterClasses();
#define YRYX_LIGHT_REGISTER(Type, Name, PropertyType, Flags)                                                 \
    YRYX_REGISTER_PROPERTY(YRyxLightProperties, Type, Name, PropertyType, Flags)
    YRYX_LIGHT_PROPERTIES(YRYX_LIGHT_REGISTER)
#undef YRYX_LIGHT_REGISTER
    LightType.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxLightProperties::LightTypeAsString));

    // The list keeps its objects as sources, filtered to this class.
    PropertyAddToList(&GoboProperty);
    // Set up by hand because an object list has no value type and does not fit the entries of
    // YRYX_LIGHT_PROPERTIES.
    GoboProperty.Init(nullptr);
    GoboProperty.SetPropertyInfo("GoboProperty", this);
    GoboProperty.SetFilter(YPlug_GetFilter(ClassId), yTypePlain);
    GoboProperty.SetPropertyType(ePropertyObject);
    GoboProperty.SetContentSpec(1, ClassId);
    GoboProperty.SetDirection(yDirectionSrc);

    // These names are lookup keys: the default-value methods find the properties by them, so a
    // changed spelling here would make those lookups miss without an error.
    AddAnimatedProperty("Color");
    AddAnimatedProperty("Intensity");
    AddAnimatedProperty("Cone angle");
    AddAnimatedProperty("Fog");
}

YRyxLightProperties::~YRyxLightProperties()
{
    // The built-in members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YProperty* YRyxLightProperties::AddAnimatedProperty(const char* name)
{
    // The name goes in twice, once for the property and once for its data type.
    return YRyxAddAnimatedProperty(this, name, name);
}

const char* YRyxLightProperties::LightTypeAsString(int value)
{
    // The order follows ELightType: 0 point, 1 infinite, 2 spot.
    static const char* const kTexts[] = {"Point Light", "Infinite Light", "Spot Light"};
    return YRyxEnumText(kTexts, value);
}

// ---------------------------------------------------------------------------------------------
// Light

YRyxLight::YRyxLight(YRyxSdkManager& manager)
    : YRyxNodeAttribute(manager), m_properties(new YRyxLightProperties)
{
    // The properties already exist from the initialiser list, so the setters can write at once.
    // With no node attached there is no take curve, and the four default values go to the
    // properties alone.
    SetCastLight(true);
    SetLightType(ePoint);
    SetDefaultColor(YRyxColor(1.0, 1.0, 1.0, 1.0));
    SetDefaultIntensity(100.0);
    SetDefaultConeAngle(45.0);
    SetDefaultFog(50.0);
    SetGroundProjection(true);
    SetVolumetricProjection(true);
    SetFrontVolumetricProjection(false);
}

YRyxLight::~YRyxLight()
{
    // Channels kept for the node bind to the properties: they are added before these go.
    BuildKeptChannels();
    // Has to come before Destroy, while the properties object still exists.
    YObject::LetPropertiesLeaveQuietly(*m_properties);
    m_properties->Destroy(0);
}

YRyxLight& YRyxLight::operator=(const YRyxLight& other)
{
    if (&other == this) return *this;
    YRyxNodeAttribute::operator=(other);
    // Setting the values writes curves whose listeners may destroy either light: both are held.
    Hold hold(this);
    Hold holdOther(const_cast<YRyxLight*>(&other));
    // All animated values are read before the first write, so a listener set off by one write
    // cannot alter what the next one copies.
    YRyxColor color;
    other.GetDefaultColor(color);
    const double intensity = other.GetDefaultIntensity(), cone = other.GetDefaultConeAngle(),
                 fog = other.GetDefaultFog();
    SetLightType(other.GetLightType());
    SetCastLight(other.GetCastLight());
    m_fileName = other.m_fileName;
    SetGroundProjection(other.GetGroundProjection());
    SetVolumetricProjection(other.GetVolumetricProjection());
    SetFrontVolumetricProjection(other.GetFrontVolumetricProjection());
    SetDefaultColor(color);
    // Each earlier write may have led a listener to ask for this light's destruction, so the state
    // is checked again before every further value. The first colour write needs no such check,
    // since the plain setters above it run no listeners.
    if (!IsDestroyPending()) SetDefaultIntensity(intensity);
    if (!IsDestroyPending()) SetDefaultConeAngle(cone);
    if (!IsDestroyPending()) SetDefaultFog(fog);
    return *this;
}

// Defines one setter and getter pair over a property. Assigning through Value() goes round the
// property's notification, and the value is stored unchecked, so GetLightType may return a number
// outside ELightType.
#define YRYX_LIGHT_PLAIN_PAIR(Type, Set, Get, Property)                                                      \
    void YRyxLight::Set(Type value)                                                                          \
    {                                                                                                        \
        m_properties->Property.Value() = value;                                                              \
    }                                                                                                        \
    Type YRyxLight::Get() const                                                                              \
    {                                                                                                        \
        return m_properties->Property.Value();                                                               \
    }
YRYX_LIGHT_PLAIN_PAIR(YRyxLight::ELightType, SetLightType, GetLightType, LightType)
YRYX_LIGHT_PLAIN_PAIR(bool, SetCastLight, GetCastLight, CastLightOnObject)
YRYX_LIGHT_PLAIN_PAIR(bool, SetVolumetricProjection, GetVolumetricProjection, DrawVolumetricLight)
YRYX_LIGHT_PLAIN_PAIR(bool, SetGroundProjection, GetGroundProjection, DrawGroundProjection)
YRYX_LIGHT_PLAIN_PAIR(bool, SetFrontVolumetricProjection, GetFrontVolumetricProjection,
                      DrawFrontFacingVolumetricLight)
#undef YRYX_LIGHT_PLAIN_PAIR

bool YRyxLight::SetFileName(const char* name)
{
    // Null and the empty string are stored alike, and GetFileName gives null for both.
    m_fileName = name ? name : "";
    return true;
}

const char* YRyxLight::GetFileName() const
{
    // The pointer comes from m_fileName, so it should not be kept across SetFileName, an
    // assignment or the light's end.
    return m_fileName.IsEmpty() ? nullptr : static_cast<const char*>(m_fileName);
}

// ---------------------------------------------------------------------------------------------
// Default-take values

void YRyxLight::SetDefaultValue(const char* name, CurveGetter getter, double value)
{
    // The curve's callback writes the property, whose listeners may destroy this light.
    Hold hold(this);
    // The curve goes first because its callback passes the rounded float on to the property; the
    // SetDouble below then restores the full value. For 0.1 the curve holds about 0.1000000015 and
    // the property ends at 0.1.
    if (YFCurve* curve = YRyxDefaultTakeCurve(*this, getter)) curve->SetValue(static_cast<float>(value));
    // The hold keeps the object in memory, but once destruction is pending the property is left
    // alone.
    if (IsDestroyPending()) return;
    if (YProperty* property = m_properties->FindPropertyByName(name)) property->SetDouble(value);
}

double YRyxLight::GetDefaultValue(const char* name, CurveGetter getter) const
{
    // The curve wins when there is one, so an attached light returns the single-precision value
    // even though the property holds the exact one. A name that matches no property gives 0.
    if (YFCurve* curve = YRyxDefaultTakeCurve(*this, getter)) return curve->GetValue();
    YProperty* property = m_properties->FindPropertyByName(name);
    return property ? property->AsDouble() : 0.0;
}

void YRyxLight::SetDefaultColor(const YRyxColor& color)
{
    Hold hold(this);
    // The colour's own alpha is dropped; the property is written with 1.0 in its place.
    YgeRGBVector value{color.mRed, color.mGreen, color.mBlue, 1.0};
    // The order has to match the members array below, as both are read with the same index.
    static const CurveGetter kGetters[3] = {&YRyxTakeNode::GetColorR, &YRyxTakeNode::GetColorG,
                                            &YRyxTakeNode::GetColorB};
    const double members[3] = {value.R, value.G, value.B};
    // Destruction is checked before each component, since writing red may already have set off a
    // listener that ends the light. A component without a curve is skipped.
    for (int i = 0; i < 3 && !IsDestroyPending(); ++i)
        if (YFCurve* curve = YRyxDefaultTakeCurve(*this, kGetters[i]))
            curve->SetValue(static_cast<float>(members[i]));
    if (IsDestroyPending()) return;
    // Written once with all three components, after the curves, so the exact doubles replace what
    // the curve callbacks left.
    if (YProperty* property = m_properties->FindPropertyByName("Color"))
        property->SetData(&value, 0, nullptr, nullptr);
}

YRyxColor& YRyxLight::GetDefaultColor(YRyxColor& color) const
{
    YFCurve* red = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetColorR);
    YFCurve* green = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetColorG);
    YFCurve* blue = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetColorB);
    // The curves count only as a full set: if one is missing, all three components come from the
    // property, so the two sources are never mixed. With neither source the caller's colour stays
    // unchanged.
    if (red && green && blue)
    {
        color.mRed = red->GetValue();
        color.mGreen = green->GetValue();
        color.mBlue = blue->GetValue();
    }
    else if (YProperty* property = m_properties->FindPropertyByName("Color"))
    {
        YgeRGBVector value;
        property->GetData(&value, 0, nullptr, nullptr);
        color.mRed = value.R;
        color.mGreen = value.G;
        color.mBlue = value.B;
    }
    return color;
}

void YRyxLight::SetDefaultIntensity(double intensity)
{
    // The name picks the property and the getter picks the curve; both must stand for the same
    // value, here and in the cone angle and fog methods.
    SetDefaultValue("Intensity", &YRyxTakeNode::GetLightIntensity, intensity);
}

double YRyxLight::GetDefaultIntensity() const
{
    return GetDefaultValue("Intensity", &YRyxTakeNode::GetLightIntensity);
}

void YRyxLight::SetDefaultConeAngle(double angle)
{
    SetDefaultValue("Cone angle", &YRyxTakeNode::GetLightConeAngle, angle);
}

double YRyxLight::GetDefaultConeAngle() const
{
    return GetDefaultValue("Cone angle", &YRyxTakeNode::GetLightConeAngle);
}

void YRyxLight::SetDefaultFog(double fog)
{
    SetDefaultValue("Fog", &YRyxTakeNode::GetLightFog, fog);
}

double YRyxLight::GetDefaultFog() const
{
    return GetDefaultValue("Fog", &YRyxTakeNode::GetLightFog);
}

// ---------------------------------------------------------------------------------------------
// Attribute operations

void YRyxLight::AddChannels(YRyxTakeNode* take)
{
    // The base class adds its channels first, and RemoveChannels goes the opposite way, with the
    // light's own channels removed before the base's.
    YRyxNodeAttribute::AddChannels(take);
    YRyxAddAttributeChannels(*this, m_properties, take, kLightChannels, kLightChannelCount);
}

void YRyxLight::RemoveChannels(YRyxTakeNode* take)
{
    YRyxRemoveAttributeChannels(*this, take, kLightChannels, kLightChannelCount);
    YRyxNodeAttribute::RemoveChannels(take);
}

void YRyxLight::FillPropertyList(void* list)
{
    YRyxAppendProperties(m_properties, list);
}

YStringList YRyxLight::GetTypeFlags()
{
    return YStringListOf({"Light"});
}

} // namespace ryxsdk_600
