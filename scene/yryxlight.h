// YRyxLight: the node attribute that makes a node a point, infinite or spot light. Its settings
// live in YRyxLightProperties (type, drawing flags, the "GoboProperty" object list and the four
// animated values); attached, it adds its channels to every take of the node and binds the default
// take's curves to the animated properties.
#pragma once

#include <cstdint>

#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "objectmodel/yobject.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxLightProperties;

class YRyxLight : public YRyxNodeAttribute
{
public:
    // Stored as a 32-bit integer: a file may hold any value.
    enum ELightType : int32_t
    {
        ePoint = 0,
        eInfinite = 1,
        eSpot = 2,
    };
    using CurveGetter = YFCurve* (YRyxTakeNode::*)();

    // A white point light of intensity 100, cone angle 45 and fog 50, unattached.
    explicit YRyxLight(YRyxSdkManager& manager);
    ~YRyxLight() override;
    // The type, the cast-light flag, the file name and the drawing flags; not the animated values.
    YRyxLight& operator=(const YRyxLight& other);

    // Written without notifications.
    void SetLightType(ELightType type);
    ELightType GetLightType() const;
    void SetCastLight(bool cast);
    bool GetCastLight() const;
    void SetVolumetricProjection(bool draw);
    bool GetVolumetricProjection() const;
    void SetGroundProjection(bool draw);
    bool GetGroundProjection() const;
    void SetFrontVolumetricProjection(bool draw);
    bool GetFrontVolumetricProjection() const;
    // Always true; null reads back as null.
    bool SetFileName(const char* name);
    // Null when empty.
    const char* GetFileName() const;

    // Setters write the default take's curve in single precision (attached), then the property,
    // which ends exact. Getters read the curves; unattached (or without the curve), the property.
    void SetDefaultColor(const YRyxColor& color);
    // Red, green and blue; the alpha is left as it was.
    YRyxColor& GetDefaultColor(YRyxColor& color) const;
    void SetDefaultIntensity(double intensity);
    double GetDefaultIntensity() const;
    void SetDefaultConeAngle(double angle);
    double GetDefaultConeAngle() const;
    void SetDefaultFog(double fog);
    double GetDefaultFog() const;

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eLight; }
    // "Color" with "X", "Y", "Z", "Intensity", "Cone angle" and "Fog"; on the default take their
    // curves are bound to the properties.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;
    void FillPropertyList(void* list) override;
    // "Light".
    YString GetTypeName() override { return YString("Light"); }
    // "Light".
    YStringList GetTypeFlags() override;
    YRyxLightProperties* GetPropertyHandler() const { return m_properties; }

private:
    void SetDefaultValue(const char* name, CurveGetter getter, double value);
    double GetDefaultValue(const char* name, CurveGetter getter) const;

    YString m_fileName;
    YRyxLightProperties* m_properties;
};

// The light's static properties, in list order; "GoboProperty" and the animated ones follow.
#define YRYX_LIGHT_PROPERTIES(X)                                                                             \
    X(YRyxLight::ELightType, LightType, ePropertyEnum, 0)                                                    \
    X(bool, CastLightOnObject, ePropertyBool, 0)                                                             \
    X(bool, DrawVolumetricLight, ePropertyBool, 0)                                                           \
    X(bool, DrawGroundProjection, ePropertyBool, 0)                                                          \
    X(bool, DrawFrontFacingVolumetricLight, ePropertyBool, 0)

class YRyxLightProperties : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxLightProperties();
    ~YRyxLightProperties() override;

    // A property of the data type of the same name, animatable and animated, appended to the list.
    YProperty* AddAnimatedProperty(const char* name);

    YRYX_LIGHT_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    // "Point Light", "Infinite Light", "Spot Light"; null for any other value.
    const char* LightTypeAsString(int value);

    YRYX_LIGHT_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
    // Objects of the light's property class; the light itself never reads or writes it.
    YPropertyObjectList GoboProperty;
};

} // namespace ryxsdk_600
