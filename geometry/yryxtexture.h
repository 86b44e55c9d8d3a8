// YRyxTexture: an image texture, animatable, referenced from the textures element of geometry
// layers: its file, the clip it plays from, mapping, blending, wrapping, cropping and an animated
// UV transform and alpha. Its file name and relative file name stay equal to those of its clip.
// The names are stored as given: whoever opens or passes them on confines or quotes them.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxentitymembership.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxTextureProperties;
class YRyxVideo;

class YRyxTexture : public YRyxTakeNodeContainer
{
public:
    enum EAlphaSource : int32_t
    {
        eNone = 0,
        eRGBIntensity = 1,
        eBlack = 2,
    };
    enum EMappingType : int32_t
    {
        eNull = 0,
        ePlanar = 1,
        eSpherical = 2,
        eCylindrical = 3,
        eBox = 4,
        eFace = 5,
        eUV = 6,
        eEnvironment = 7,
    };
    enum EPlanarMappingNormal : int32_t
    {
        ePlanarNormalX = 0,
        ePlanarNormalY = 1,
        ePlanarNormalZ = 2,
    };
    // The numbering of the "TextureTypeUse" property.
    enum ETextureUse6 : int32_t
    {
        eColor6 = 0,
        eSphericalReflectionMap6 = 1,
        eSphereMap6 = 2,
        eShadowMap6 = 3,
        eLightMap6 = 4,
        eBumpNormalMap6 = 5,
    };
    // The numbering the setters take.
    enum ETextureUse : int32_t
    {
        eStandard = 0,
        eShadowMap = 1,
        eLightMap = 2,
        eSphericalReflexionMap = 3,
        eSphereReflexionMap = 4,
        eBumpNormalMap = 5,
    };
    enum EMaterialUse : int32_t
    {
        eModelMaterial = 0,
        eDefaultMaterial = 1,
    };
    enum EBlendMode : int32_t
    {
        eTranslucent = 0,
        eAdditive = 1,
        eModulate = 2,
        eModulate2 = 3,
    };
    // The numbering of "CurrentMappingType".
    enum EUnifiedMappingType : int32_t
    {
        eUMT_UV = 0,
        eUMT_XY = 1,
        eUMT_YZ = 2,
        eUMT_XZ = 3,
        eUMT_SPHERICAL = 4,
        eUMT_CYLINDRICAL = 5,
        eUMT_ENVIRONMENT = 6,
        eUMT_PROJECTION = 7,
        eUMT_BOX = 8,
        eUMT_FACE = 9,
        eUMT_NO_MAPPING = 10,
    };
    enum EWrapMode : int32_t
    {
        eRepeat = 0,
        eClamp = 1,
    };

    // Named as given (the manager prefixes it); one "Default" take; blend mode additive.
    YRyxTexture(YRyxSdkManager& manager, const char* name);
    YRyxTexture(const YRyxTexture&) = delete;
    // The other's takes, file name (an empty one leaves this one's), media name, settings, type
    // and UV transform; not the relative file name.
    YRyxTexture& operator=(const YRyxTexture& other);
    ~YRyxTexture() override;
    // Names equal once trailing digits and blanks are dropped, and the transform, alpha, cropping,
    // mapping, uses, swap, file and media names, type and UV transform equal; not the relative file
    // name, blend and wrap modes, mipmap or pivots.
    bool operator==(const YRyxTexture& other) const;
    bool operator!=(const YRyxTexture& other) const { return !(*this == other); }

    // Every default of a new texture (blend mode additive).
    void Init();
    // The takes made anew, then Init; names and what Init leaves alone stay.
    void Reset();

    // --- names and files ---
    // Null or empty names are refused (false). A clip with another name receives the new one.
    bool SetFileName(const char* name);
    bool SetRelativeFileName(const char* name);
    const char* GetFileName() const { return m_fileName; }
    const char* GetRelativeFileName() const { return m_relativeFileName; }
    // The name of the clip the texture plays from.
    void SetMediaName(const char* name) { m_mediaName = name ? name : ""; }
    const char* GetMediaName() const { return m_mediaName; }
    const char* GetTextureType() const { return m_textureType; }
    // The clip whose property set is the first source of the texture's; null when none.
    YRyxVideo* GetVideo() const;
    // Passes the name to the clip when the clip holds another.
    void SyncVideoFileName(const char* name);
    void SyncVideoRelativeFileName(const char* name);
    // Puts back the names the texture had before something gave it others (a writer connecting
    // a clip for the write), empty ones included; nothing reaches a clip.
    void RestoreNames(const YString& fileName, const YString& relativeFileName, const YString& mediaName)
    {
        m_fileName = fileName;
        m_relativeFileName = relativeFileName;
        m_mediaName = mediaName;
    }

    // --- mapping and use: the property values, written without notifications ---
    // Both keep "CurrentMappingType" in step.
    void SetMappingType(EMappingType type);
    EMappingType GetMappingType() const { return m_mappingType; }
    void SetPlanarMappingNormal(EPlanarMappingNormal normal);
    EPlanarMappingNormal GetPlanarMappingNormal() const { return m_planarMappingNormal; }
    void SetTextureUse(ETextureUse use);
    ETextureUse GetTextureUse() const;
    void SetMaterialUse(EMaterialUse use);
    EMaterialUse GetMaterialUse() const;
    void SetBlendMode(EBlendMode mode);
    EBlendMode GetBlendMode() const;
    void SetWrapMode(EWrapMode u, EWrapMode v);
    EWrapMode GetWrapModeU() const;
    EWrapMode GetWrapModeV() const;
    void SetSwapUV(bool swap);
    bool GetSwapUV() const;
    void SetAlphaSource(EAlphaSource source) { m_alphaSource = source; }
    EAlphaSource GetAlphaSource() const { return m_alphaSource; }
    void SetCropping(int left, int top, int right, int bottom);
    int GetCroppingLeft() const { return m_cropping[0]; }
    int GetCroppingRight() const { return m_cropping[1]; }
    int GetCroppingTop() const { return m_cropping[2]; }
    int GetCroppingBottom() const { return m_cropping[3]; }
    void SetUVTranslation(const YRyxVector2& translation) { m_uvTranslation = translation; }
    YRyxVector2& GetUVTranslation() { return m_uvTranslation; }
    void SetUVScaling(const YRyxVector2& scaling) { m_uvScaling = scaling; }
    YRyxVector2& GetUVScaling() { return m_uvScaling; }

    // --- animated transform and alpha: the default take's curves and the properties ---
    void SetDefaultT(const YRyxVector4& translation);
    YRyxVector4& GetDefaultT(YRyxVector4& translation) const;
    void SetDefaultR(const YRyxVector4& rotation);
    YRyxVector4& GetDefaultR(YRyxVector4& rotation) const;
    void SetDefaultS(const YRyxVector4& scaling);
    YRyxVector4& GetDefaultS(YRyxVector4& scaling) const;
    // The curve holds single precision; the property, which the getter reads, the value given.
    void SetDefaultAlpha(double alpha);
    double GetDefaultAlpha() const;
    void SetTranslation(double u, double v) { SetDefaultT(YRyxVector4(u, v, 0.0)); }
    void SetRotation(double u, double v, double w) { SetDefaultR(YRyxVector4(u, v, w)); }
    void SetScale(double u, double v) { SetDefaultS(YRyxVector4(u, v, 1.0)); }
    double GetTranslationU() const { return Member(&YRyxTexture::GetDefaultT, 0); }
    double GetTranslationV() const { return Member(&YRyxTexture::GetDefaultT, 1); }
    double GetRotationU() const { return Member(&YRyxTexture::GetDefaultR, 0); }
    double GetRotationV() const { return Member(&YRyxTexture::GetDefaultR, 1); }
    double GetRotationW() const { return Member(&YRyxTexture::GetDefaultR, 2); }
    double GetScaleU() const { return Member(&YRyxTexture::GetDefaultS, 0); }
    double GetScaleV() const { return Member(&YRyxTexture::GetDefaultS, 1); }

    // --- object operations ---
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eTexture; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    YRyxTextureProperties* GetProperties() const { return m_properties; }
    // The texture type, "TextureVideoClip".
    YString GetTypeName() override { return m_textureType; }
    // Channels "Translation", "Rotation", "Scaling" (X, Y, Z) and "Alpha"; no callbacks, the
    // setters write curve and property themselves.
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    // "Texture alpha" is animated by the "Alpha" channel, which every take has.
    const char* GetTakeChannelName(const char* propertyName) const override;
    static int GetClassID();

    // The scene registries listing it, which it leaves when destroyed.
    YRyxEntityMembership& GetEntityMembership() { return m_entityMembership; }

    // Its own error holder: one shared by every texture would be written by managers on other
    // threads.
    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // Curve member 0, 1, 2 of a default-take channel group, or its own curve for -1.
    YFCurve* DefaultCurve(const char* group, int member) const;
    void SetDefaultVector(const char* group, const char* property, const YRyxVector4& value);
    YRyxVector4& GetDefaultVector(const char* group, YRyxVector4& value) const;
    double Member(YRyxVector4& (YRyxTexture::*get)(YRyxVector4&) const, int index) const
    {
        YRyxVector4 value;
        return (this->*get)(value).mData[index];
    }
    void UpdateMappingMirror();

    int m_cropping[4] = {0, 0, 0, 0}; // left, right, top, bottom
    EAlphaSource m_alphaSource = eNone;
    EMappingType m_mappingType = eUV;
    EPlanarMappingNormal m_planarMappingNormal = ePlanarNormalX;
    YString m_fileName;
    YString m_relativeFileName;
    YString m_mediaName;
    YString m_textureType;
    YRyxVector2 m_uvScaling;
    YRyxVector2 m_uvTranslation;
    YRyxTextureProperties* m_properties = nullptr;
    YRyxEntityMembership m_entityMembership;
    YError m_error;
};

// The texture's member properties after the four animated ones, in list order ("VideoProperty"
// follows them).
#define YRYX_TEXTURE_PROPERTIES(X)                                                                           \
    X(YRyxTexture::ETextureUse6, TextureTypeUse, ePropertyEnum, 0)                                           \
    X(YRyxTexture::EBlendMode, CurrentTextureBlendMode, ePropertyEnum, 0)                                    \
    X(bool, UseMaterial, ePropertyBool, 0)                                                                   \
    X(bool, UseMipMap, ePropertyBool, 0)                                                                     \
    X(YRyxTexture::EUnifiedMappingType, CurrentMappingType, ePropertyEnum, 0)                                \
    X(bool, UVSwap, ePropertyBool, 0)                                                                        \
    X(YRyxTexture::EWrapMode, WrapModeU, ePropertyEnum, 0)                                                   \
    X(YRyxTexture::EWrapMode, WrapModeV, ePropertyEnum, 0)                                                   \
    X(YgeTVector, TextureRotationPivot, ePropertyVector3D, 0)                                                \
    X(YgeTVector, TextureScalingPivot, ePropertyVector3D, 0)

class YRyxTextureProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // "Translation", "Rotation", "Scaling" and "Texture alpha" (animated), the members, then
    // "VideoProperty".
    explicit YRyxTextureProperties(YRyxTexture* owner);
    ~YRyxTextureProperties() override;

    // A dynamic property of the named data type, animatable and animated.
    YProperty* AddAnimatedProperty(const char* name, const char* typeName);
    // Connected as a source of a scene node's property set, the texture joins that scene's
    // content registry.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override;
    YRyxTexture* GetYRyxTexture();

    // The enumeration texts; null outside their tables.
    const char* TextureTypeUseAsString(int value);
    const char* CurrentTextureBlendModeAsString(int value);
    const char* CurrentMappingTypeAsString(int value);
    const char* WrapModeUAsString(int value);
    const char* WrapModeVAsString(int value);

    YRYX_TEXTURE_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_TEXTURE_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
    YPropertyObjectList VideoProperty;
};

} // namespace ryxsdk_600
