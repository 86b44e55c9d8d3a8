// YRyxMaterial: a surface material, animatable, referenced from the materials element of geometry
// layers: a shading model, four colours and three factors. The default values are those of the
// "Default" take's curves; the property set follows them through default-take callbacks.
#pragma once

#include "foundation/yerror.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxentitymembership.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxMaterial;

// The material's properties, in list order; shininess on the stored scale 0 .. 128.
#define YRYX_MATERIAL_PROPERTIES(X)                                                                          \
    X(YgeRGBVector, Emissive, ePropertyColorRGB, 0)                                                          \
    X(YgeRGBVector, Ambient, ePropertyColorRGB, 0)                                                           \
    X(YgeRGBVector, Diffuse, ePropertyColorRGB, 0)                                                           \
    X(YgeRGBVector, Specular, ePropertyColorRGB, 0)                                                          \
    X(double, Opacity, ePropertyDouble, 0)                                                                   \
    X(double, Reflectivity, ePropertyDouble, 0)                                                              \
    X(double, Shininess, ePropertyDouble, 0)

class YRyxMaterialProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // The seven properties, their defaults set through SetData (so change notifications go out).
    explicit YRyxMaterialProperties(YRyxMaterial* owner);
    ~YRyxMaterialProperties() override;

    // Connected as a source of a scene node's property set, the material joins that scene's
    // content registry.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override;
    YRyxMaterial* GetYRyxMaterial();

    YRYX_MATERIAL_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_MATERIAL_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
};

class YRyxMaterial : public YRyxTakeNodeContainer
{
public:
    // Named as given (the manager prefixes it); one "Default" take.
    YRyxMaterial(YRyxSdkManager& manager, const char* name);
    YRyxMaterial(const YRyxMaterial&) = delete;
    // The other's takes and shading model (not the multi-layer flag); the properties follow the
    // copied default take.
    YRyxMaterial& operator=(const YRyxMaterial& other);
    ~YRyxMaterial() override;
    // Full names (byte for byte), default colours, opacity, shininess and reflectivity exactly,
    // shading models without regard to case.
    bool operator==(const YRyxMaterial& other) const;
    bool operator!=(const YRyxMaterial& other) const { return !(*this == other); }

    // Shading model "phong", multi-layer off.
    void Init();
    // The takes made anew from the current properties, then Init.
    void Reset();

    // --- default values: the curves of the "Default" take (single precision) ---
    // Colours are stored as given; the getters fill red, green and blue and return the colour.
    void SetDefaultAmbientColor(const YRyxColor& color);
    YRyxColor& GetDefaultAmbientColor(YRyxColor& color) const;
    void SetDefaultDiffuseColor(const YRyxColor& color);
    YRyxColor& GetDefaultDiffuseColor(YRyxColor& color) const;
    void SetDefaultSpecularColor(const YRyxColor& color);
    YRyxColor& GetDefaultSpecularColor(YRyxColor& color) const;
    void SetDefaultEmissiveColor(const YRyxColor& color);
    YRyxColor& GetDefaultEmissiveColor(YRyxColor& color) const;
    // A colour of the named property ("Ambient", "Diffuse", "Specular", "Emissive") kept as given,
    // values outside [0, 1] included (a YRyxColor clamps them): files carry such colours.
    void SetDefaultColorValues(const char* property, double red, double green, double blue);
    // Clamped to [0, 1] when set; read back as stored.
    void SetDefaultOpacity(double opacity);
    double GetDefaultOpacity() const;
    void SetDefaultReflectivity(double reflectivity);
    double GetDefaultReflectivity() const;
    // A factor in [0, 1], stored times 128; read back divided and clamped.
    void SetDefaultShininess(double shininess);
    double GetDefaultShininess() const;

    // The same through plain names; the colour getters give alpha 1.
    void SetAmbient(YRyxColor color) { SetDefaultAmbientColor(color); }
    void SetDiffuse(YRyxColor color) { SetDefaultDiffuseColor(color); }
    void SetSpecular(YRyxColor color) { SetDefaultSpecularColor(color); }
    void SetEmissive(YRyxColor color) { SetDefaultEmissiveColor(color); }
    YRyxColor GetAmbient() const;
    YRyxColor GetDiffuse() const;
    YRyxColor GetSpecular() const;
    YRyxColor GetEmissive() const;
    void SetOpacity(double opacity) { SetDefaultOpacity(opacity); }
    double GetOpacity() const { return GetDefaultOpacity(); }
    void SetShininess(double shininess) { SetDefaultShininess(shininess); }
    double GetShininess() const { return GetDefaultShininess(); }
    void SetReflectivity(double reflectivity) { SetDefaultReflectivity(reflectivity); }
    double GetReflectivity() const { return GetDefaultReflectivity(); }

    void SetShadingModel(const char* model) { m_shadingModel = model ? model : ""; }
    const char* GetShadingModel() const { return m_shadingModel; }
    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }

    // --- object operations ---
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eMaterial; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_properties; }
    // One channel group per property (colours with X, Y, Z); on the default take each curve gets
    // a default-take callback into its property.
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    // The scene registries listing it, which it leaves when destroyed.
    YRyxEntityMembership& GetEntityMembership() { return m_entityMembership; }

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // The default take's curve of a property: member 0, 1, 2 of a colour, -1 for a factor.
    YFCurve* DefaultCurve(const char* property, int member) const;
    void SetDefaultColor(const char* property, const YRyxColor& color);
    YRyxColor& GetDefaultColor(const char* property, YRyxColor& color) const;
    void SetDefaultFactor(const char* property, double value);
    double GetDefaultFactor(const char* property) const;
    // Registers the default-take callbacks of the take's curves.
    void BindDefaultTake(YRyxTakeNode* take);
    // The other's user properties, each made here when this material has none of its name, and
    // given its value and limits.
    void CopyUserProperties(const YRyxMaterial& other);

    // Made before the property set, whose construction sends notifications.
    YError m_error;
    YRyxMaterialProperties* m_properties = nullptr;
    YString m_shadingModel;
    bool m_multiLayer = false;
    YRyxEntityMembership m_entityMembership;
};

} // namespace ryxsdk_600
