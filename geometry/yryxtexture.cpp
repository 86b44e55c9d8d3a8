// Textures: property set, file names kept equal to the clip's, mapping mirror and use tables,
// animated transform and alpha on the default take, equality.
#include "geometry/yryxtexture.h"

#include <cstring>
#include <string_view>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxchannelgroup.h"
#include "geometry/yryxlayercontainer.h"
#include "geometry/yryxsceneregistration.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yplugfilter.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Implements a texture whose state is split between plain members (names, cropping, mapping, UV
// scaling) and a property set that the constructor creates and the destructor destroys. Simple
// settings are written straight into property values. Transform and alpha are written twice, to
// the default take's curves and to properties found by name; the vector getters then read the
// curves, the alpha getter the property. The take must therefore have its channels, and the
// property set must exist, before Init runs. Steps that can call out to listeners run under a
// Hold, and the transform, alpha, channel and copy code tests IsDestroyPending before it goes on.
YPLUG_CLASS_INFO_DEFINE(YRyxTextureProperties, YRyxPropertyHandler)

namespace
{

const char* const kTextureAxes[3] = {"X", "Y", "Z"};

// N is deduced from the table, so the bound follows its length: a wrap mode of 2 gives null, since
// that table has two entries. Each table must keep the order of the enumeration that indexes it.
template <std::size_t N> const char* TextOf(const char* const (&texts)[N], int value)
{
    return value >= 0 && value < int(N) ? texts[value] : nullptr;
}

// Indexed by ETextureUse6, the numbering the property stores, not by the ETextureUse the setters
// take: 3 is the shadow map here.
const char* const kTextureUseTexts[] = {"Color",     "Spherical Reflection Map", "Sphere Map",
                                        "Shadow Map", "Light Map",                "Bump Map (NormalMap)"};
const char* const kBlendModeTexts[] = {"Translucent", "Additive", "Modulate", "Modulate2"};
// Indexed by EUnifiedMappingType. The planar entries name the axis of the normal, not the plane: 1
// (eUMT_XY) reads "Z", 2 (eUMT_YZ) reads "X" and 3 (eUMT_XZ) reads "Y".
const char* const kMappingTypeTexts[] = {"UV",          "Z",           "X",          "Y",   "Spherical", "Cylindrical",
                                         "Environment", "Projection", "Box", "Face",      "None"};
const char* const kWrapModeTexts[] = {"Repeat", "Clamp"};

// ETextureUse to the "TextureTypeUse" numbering; the table is its own inverse.
int TextureUseSwap(int value)
{
    // Shadow map 1 becomes 3 and 3 becomes 1; light map 2 becomes 4 and 4 becomes 2; 0 and 5 stay.
    // One table can serve both directions only while this symmetry holds. Values outside 0 to 5
    // become 0, the standard use.
    static const int kTable[] = {0, 3, 4, 1, 2, 5};
    return value >= 0 && value < 6 ? kTable[value] : 0;
}

// The name without its trailing run of digits and blanks.
std::string_view NameStem(const char* name)
{
    std::string_view stem(name ? name : "");
    // "Map2 01" loses "1", "0", the blank and "2" and ends as "Map". A name made only of digits
    // ends empty, so "12" and "7" have equal stems.
    while (!stem.empty() && (std::strchr("0123456789 \t\n\v\f\r", stem.back()) != nullptr))
        stem.remove_suffix(1);
    // The view points into the caller's characters and is valid only as long as that name is
    // neither changed nor freed.
    return stem;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Property set

#define YRYX_TEXTURE_ACCESSORS(Type, Name, PropertyType, Flags)                                              \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxTextureProperties, Type, Name)
// The same list declares the members, defines their accessors here and registers them in the
// constructor, so a new entry in it reaches all three places.
YRYX_TEXTURE_PROPERTIES(YRYX_TEXTURE_ACCESSORS)
#undef YRYX_TEXTURE_ACCESSORS

YRyxTextureProperties::YRyxTextureProperties(YRyxTexture* owner) : YRyxContainerProperties(owner)
{
    // Runs before ClassId is read below for the content spec and the filter, the same order
    // GetClassID keeps.
    YRyxSceneModel_RegisterClasses();
    // The texture finds these four by exactly these strings when it sets transform and alpha, so a
    // renamed property would no longer be found and only its curve would be written.
    AddAnimatedProperty("Translation", "Vector");
    AddAnimatedProperty("Rotation", "Vector");
    AddAnimatedProperty("Scaling", "Vector");
    AddAnimatedProperty("Texture alpha", "Number");
#define YRYX_TEXTURE_REGISTER(Type, Name, PropertyType, Flags)                                               \
    YRYX_REGISTER_PROPERTY(YRyxTextureProperties, Type, Name, PropertyType, Flags)
    YRYX_TEXTURE_PROPERTIES(YRYX_TEXTURE_REGISTER)
#undef YRYX_TEXTURE_REGISTER
    // The object list reads and writes through its own GetAt and SetAt.
    VideoProperty.Init(nullptr);
    VideoProperty.SetPropertyInfo("VideoProperty", this);
    VideoProperty.SetPropertyType(ePropertyObject);
    VideoProperty.SetContentSpec(1, ClassId);
    VideoProperty.SetFilter(YPlug_GetFilter(ClassId), yTypePlain);
    VideoProperty.SetDirection(yDirectionSrc);
    PropertyAddToList(&VideoProperty);

    // Pairs each enumerated property with the function that turns its value into text; the boolean
    // and vector properties have none. The casts turn members of this class into the general
    // function type, so the functions must be called on a YRyxTextureProperties object.
    const struct
    {
        YProperty& property;
        YPropertyAsStringFunc text;
    } texts[] = {
        {TextureTypeUse, static_cast<YPropertyAsStringFunc>(&YRyxTextureProperties::TextureTypeUseAsString)},
        {CurrentTextureBlendMode,
         static_cast<YPropertyAsStringFunc>(&YRyxTextureProperties::CurrentTextureBlendModeAsString)},
        {CurrentMappingType, static_cast<YPropertyAsStringFunc>(&YRyxTextureProperties::CurrentMappingTypeAsString)},
        {WrapModeU, static_cast<YPropertyAsStringFunc>(&YRyxTextureProperties::WrapModeUAsString)},
        {WrapModeV, static_cast<YPropertyAsStringFunc>(&YRyxTextureProperties::WrapModeVAsString)},
    };
    for (const auto& t : texts)
        t.property.SetAsStringFunc(t.text);
}

YRyxTextureProperties::~YRyxTextureProperties()
{
    // The members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YProperty* YRyxTextureProperties::AddAnimatedProperty(const char* name, const char* typeName)
{
    YDataType* type = YDataTypeGet(typeName);
    YProperty* property = CreatePropertyFromType(name, DataTypeToPropertyType(type), type, false, false, nullptr);
    // After a failure the property is simply absent: the texture's setters skip it, and
    // GetDefaultAlpha then answers 0.0.
    if (!property) return nullptr;
    property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    return property;
}

YRyxTexture* YRyxTextureProperties::GetYRyxTexture()
{
    // The downcast holds because the constructor accepts only a YRyxTexture as owner.
    return static_cast<YRyxTexture*>(GetYRyxObject());
}

int YRyxTextureProperties::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                      YPlug* peer, yConnectionType type, YPlug* other)
{
    // Acts only when this set is itself the plug being connected; other notifications just pass
    // through. The call below goes directly to YObject's handler, so one added to a class in
    // between would not run for textures.
    if (action == yConnectDstEnd && plug == this)
        YRyxRegisterInScene(YRyxNodeOfPropertySet(peer), GetYRyxTexture(), &YRyxEntity::GetTexture,
                            &YRyxEntity::AddTexture);
    return YObject::PlugNotify(callstack, action, plug, index, peer, type, other);
}

const char* YRyxTextureProperties::TextureTypeUseAsString(int value)
{
    return TextOf(kTextureUseTexts, value);
}

const char* YRyxTextureProperties::CurrentTextureBlendModeAsString(int value)
{
    return TextOf(kBlendModeTexts, value);
}

const char* YRyxTextureProperties::CurrentMappingTypeAsString(int value)
{
    return TextOf(kMappingTypeTexts, value);
}

const char* YRyxTextureProperties::WrapModeUAsString(int value)
{
    return TextOf(kWrapModeTexts, value);
}

const char* YRyxTextureProperties::WrapModeVAsString(int value)
{
    return TextOf(kWrapModeTexts, value);
}

// ---------------------------------------------------------------------------------------------
// Texture

namespace
{
const char* const kTextureErrorTable[] = {"Take node error"};
} // namespace

// The property set is created in the initialiser list because Init writes into it. The base Init
// comes first so that the default take is there when Init sets its curves. Both run in the body,
// where virtual calls already reach this class's overrides, AddChannels among them.
YRyxTexture::YRyxTexture(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_textureType("TextureVideoClip"), m_uvScaling(1.0, 1.0),
      m_properties(new YRyxTextureProperties(this)), m_error(kTextureErrorTable, 1)
{
    YRyxTakeNodeContainer::Init();
    Init();
}

YRyxTexture::~YRyxTexture()
{
    // Nothing keeps a destroyed texture: the registries and the layers naming it let go.
    m_entityMembership.LeaveAll(this);
    YRyxLayerContainer::ForgetObject(GetSdkManager(), this);
    // The set drops its owner before it is destroyed, so that its teardown does not lead back to a
    // texture already being destroyed.
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

YRyxPropertyHandler* YRyxTexture::GetPropertyHandler()
{
    return m_properties;
}

// Leaves the file names, the media name, UseMipMap and the two pivots as they are, so a Reset
// keeps them too. m_uvScaling and m_uvTranslation are separate from the animated Scaling and
// Translation, and both pairs are set here.
void YRyxTexture::Init()
{
    for (int& edge : m_cropping)
        edge = 0;
    m_alphaSource = eNone;
    m_mappingType = eUV;
    m_planarMappingNormal = ePlanarNormalX;
    m_textureType = "TextureVideoClip";
    m_uvScaling = YRyxVector2(1.0, 1.0);
    m_uvTranslation = YRyxVector2(0.0, 0.0);
    SetDefaultT(YRyxVector4(0.0, 0.0, 0.0));
    SetDefaultR(YRyxVector4(0.0, 0.0, 0.0));
    SetDefaultS(YRyxVector4(1.0, 1.0, 1.0));
    SetDefaultAlpha(1.0);
    m_properties->UseMaterial.Value() = false;
    m_properties->UVSwap.Value() = false;
    // Written in the property's own numbering, without TextureUseSwap; it reads back as eStandard
    // because 0 maps to 0.
    m_properties->TextureTypeUse.Value() = eColor6;
    m_properties->CurrentTextureBlendMode.Value() = eAdditive;
    m_properties->WrapModeU.Value() = eRepeat;
    m_properties->WrapModeV.Value() = eRepeat;
    // Must agree with what UpdateMappingMirror gives for the eUV set above, since that method is
    // not called here.
    m_properties->CurrentMappingType.Value() = eUMT_UV;
}

void YRyxTexture::Reset()
{
    // Has to come before Init, which writes its defaults into the curves of the new takes.
    YRyxTakeNodeContainer::Reset();
    Init();
}

YRyxTexture& YRyxTexture::operator=(const YRyxTexture& other)
{
    if (&other == this) return *this;
    Hold hold(this);
    // Taken first: the copy of the takes calls out, and the other may change meanwhile.
    const YString fileName = other.m_fileName, mediaName = other.m_mediaName, type = other.m_textureType;
    const bool swap = other.GetSwapUV();
    const EAlphaSource alpha = other.m_alphaSource;
    const int left = other.m_cropping[0], right = other.m_cropping[1], top = other.m_cropping[2],
              bottom = other.m_cropping[3];
    const EMappingType mapping = other.m_mappingType;
    const EPlanarMappingNormal normal = other.m_planarMappingNormal;
    const EMaterialUse materialUse = other.GetMaterialUse();
    const ETextureUse textureUse = other.GetTextureUse();
    const EBlendMode blend = other.GetBlendMode();
    const EWrapMode u = other.GetWrapModeU(), v = other.GetWrapModeV();
    const YRyxVector2 scaling = other.m_uvScaling, translation = other.m_uvTranslation;
    // Read from the property, which keeps the double; the curve copied with the takes has only
    // single precision.
    const double alphaValue = other.GetDefaultAlpha();
    const bool mipMap = other.m_properties->UseMipMap.Value();
    // Kept apart from the mapping type because it can hold a value that no mapping type produces,
    // such as eUMT_PROJECTION.
    const EUnifiedMappingType current = other.m_properties->CurrentMappingType.Value();

    YRyxTakeNodeContainer::operator=(other);
    // The Hold keeps the object's memory valid, but a listener may have asked for its destruction
    // during the copy; nothing more is written then.
    if (IsDestroyPending()) return *this;
    SetFileName(fileName);
    m_mediaName = mediaName;
    SetSwapUV(swap);
    SetAlphaSource(alpha);
    // m_cropping is stored as left, right, top, bottom while this call takes left, top, right,
    // bottom, which is why the four values were read into named variables.
    SetCropping(left, top, right, bottom);
    SetMappingType(mapping);
    SetPlanarMappingNormal(normal);
    SetMaterialUse(materialUse);
    SetTextureUse(textureUse);
    SetBlendMode(blend);
    SetWrapMode(u, v);
    m_textureType = type;
    m_uvScaling = scaling;
    m_uvTranslation = translation;
    m_properties->UseMipMap.Value() = mipMap;
    // Set after the mapping, which writes its own mirror of it.
    m_properties->CurrentMappingType.Value() = current;
    // The copied curve holds the alpha; the property follows it.
    SetDefaultAlpha(alphaValue);
    return *this;
}

bool YRyxTexture::operator==(const YRyxTexture& other) const
{
    if (NameStem(GetName()) != NameStem(other.GetName())) return false;
    YRyxVector4 t, ot, r, orr, s, os;
    GetDefaultT(t), other.GetDefaultT(ot), GetDefaultR(r), other.GetDefaultR(orr), GetDefaultS(s), other.GetDefaultS(os);
    // The third component counts only for rotation: translations (1, 2, 0) and (1, 2, 5) compare
    // equal. The setters store curve values in single precision, so transforms set to 0.1 and
    // 0.100000000001 are equal as well, while the alpha below is compared as a double.
    if (t.mData[0] != ot.mData[0] || t.mData[1] != ot.mData[1] || r.mData[0] != orr.mData[0] ||
        r.mData[1] != orr.mData[1] || r.mData[2] != orr.mData[2] || s.mData[0] != os.mData[0] ||
        s.mData[1] != os.mData[1])
        return false;
    if (GetDefaultAlpha() != other.GetDefaultAlpha()) return false;
    // Comparing bytes is exact here, since an array of int has no padding.
    if (std::memcmp(m_cropping, other.m_cropping, sizeof m_cropping) != 0 || m_alphaSource != other.m_alphaSource ||
        m_mappingType != other.m_mappingType || m_planarMappingNormal != other.m_planarMappingNormal)
        return false;
    const YRyxTextureProperties& a = *m_properties;
    const YRyxTextureProperties& b = *other.m_properties;
    if (a.UseMaterial.Value() != b.UseMaterial.Value() || a.TextureTypeUse.Value() != b.TextureTypeUse.Value() ||
        a.UVSwap.Value() != b.UVSwap.Value())
        return false;
    if (m_fileName != other.m_fileName || m_mediaName != other.m_mediaName || m_textureType != other.m_textureType)
        return false;
    return m_uvScaling.mData[0] == other.m_uvScaling.mData[0] && m_uvScaling.mData[1] == other.m_uvScaling.mData[1] &&
           m_uvTranslation.mData[0] == other.m_uvTranslation.mData[0] &&
           m_uvTranslation.mData[1] == other.m_uvTranslation.mData[1];
}

void YRyxTexture::Destruct()
{
    m_properties->Destruct();
}

int YRyxTexture::GetClassID()
{
    // Registering first makes the identifier usable even before any texture has been created.
    YRyxSceneModel_RegisterClasses();
    return YRyxTextureProperties::ClassId;
}

YRyxUserProperty* YRyxTexture::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

// ---------------------------------------------------------------------------------------------
// Files and the clip

YRyxVideo* YRyxTexture::GetVideo() const
{
    // Only source 0 is looked at; a clip connected at a later index is not found.
    YPlug* source = m_properties->GetSrcCount() > 0 ? m_properties->GetSrc(0) : nullptr;
    // The class check makes the cast to the video property set valid. The namespace check after it
    // confirms that the owner is a clip before the second cast; a set without an owner gives null.
    if (!source || !source->Is(YRyxVideo::GetClassID())) return nullptr;
    YRyxObject* owner = static_cast<YRyxVideoProperties*>(source)->GetYRyxObject();
    return owner && owner->GetNameSpace() == eClip ? static_cast<YRyxVideo*>(owner) : nullptr;
}

bool YRyxTexture::SetFileName(const char* name)
{
    if (!name || !*name) return false;
    // A name that cannot be held (no memory for it) leaves the one there was.
    YString held(name);
    if (!held.IsOK()) return false;
    // The copy was completed before the old name is replaced, so the argument may be this
    // texture's own GetFileName().
    m_fileName = std::move(held);
    // The clip passes the name back to its textures; it ends here, since this one holds it.
    Hold hold(this);
    SyncVideoFileName(m_fileName);
    return true;
}

bool YRyxTexture::SetRelativeFileName(const char* name)
{
    if (!name || !*name) return false;
    YString held(name);
    if (!held.IsOK()) return false;
    // Stored before the clip is told, as in SetFileName, so that a name passed back finds this
    // texture already holding it.
    m_relativeFileName = std::move(held);
    Hold hold(this);
    SyncVideoRelativeFileName(m_relativeFileName);
    return true;
}

void YRyxTexture::SyncVideoFileName(const char* name)
{
    YRyxVideo* video = GetVideo();
    const char* held = video ? video->GetFileName() : nullptr;
    // The comparison is what ends the exchange between clip and texture. Going from "a.png" to
    // "b.png", the clip still holds "a.png" and is told; when the name comes back, both hold
    // "b.png" and no further call is made. A clip without a name counts as different.
    if (video && (!held || std::strcmp(held, name) != 0)) video->SetFileName(name);
}

void YRyxTexture::SyncVideoRelativeFileName(const char* name)
{
    YRyxVideo* video = GetVideo();
    if (video && std::strcmp(video->GetRelativeFileName(), name) != 0) video->SetRelativeFileName(name);
}

// ---------------------------------------------------------------------------------------------
// Mapping and use

void YRyxTexture::UpdateMappingMirror()
{
    // A reference into the property's storage, so the assignments below change the property
    // without notifying anyone.
    EUnifiedMappingType& mirror = m_properties->CurrentMappingType.Value();
    switch (m_mappingType)
    {
    case ePlanar:
        // A planar mapping is named by the plane perpendicular to its normal: normal X gives YZ. A
        // normal outside the three values leaves the mirror as it was.
        if (m_planarMappingNormal == ePlanarNormalX) mirror = eUMT_YZ;
        if (m_planarMappingNormal == ePlanarNormalY) mirror = eUMT_XZ;
        if (m_planarMappingNormal == ePlanarNormalZ) mirror = eUMT_XY;
        break;
    case eSpherical: mirror = eUMT_SPHERICAL; break;
    case eCylindrical: mirror = eUMT_CYLINDRICAL; break;
    case eBox: mirror = eUMT_BOX; break;
    case eFace: mirror = eUMT_FACE; break;
    case eUV: mirror = eUMT_UV; break;
    case eEnvironment: mirror = eUMT_ENVIRONMENT; break;
    // Reached by eNull and by values outside the enumeration.
    default: mirror = eUMT_NO_MAPPING; break;
    }
}

void YRyxTexture::SetMappingType(EMappingType type)
{
    m_mappingType = type;
    UpdateMappingMirror();
}

void YRyxTexture::SetPlanarMappingNormal(EPlanarMappingNormal normal)
{
    m_planarMappingNormal = normal;
    // With a UV mapping the normal is only remembered and the mirror stays eUMT_UV. If the normal
    // was set to Z, a later SetMappingType(ePlanar) picks it up and the mirror becomes eUMT_XY.
    if (m_mappingType == ePlanar) UpdateMappingMirror();
}

void YRyxTexture::SetTextureUse(ETextureUse use)
{
    // eLightMap (2) is stored as eLightMap6 (4), and GetTextureUse turns the 4 back into 2. A use
    // outside the range is stored as 0.
    m_properties->TextureTypeUse.Value() = ETextureUse6(TextureUseSwap(use));
}

YRyxTexture::ETextureUse YRyxTexture::GetTextureUse() const
{
    return ETextureUse(TextureUseSwap(m_properties->TextureTypeUse.Value()));
}

void YRyxTexture::SetMaterialUse(EMaterialUse use)
{
    // The boolean is the reverse of the enumeration's numbers: eModelMaterial is 0 but is stored
    // as true, so a plain cast would swap the two.
    m_properties->UseMaterial.Value() = use == eModelMaterial;
}

YRyxTexture::EMaterialUse YRyxTexture::GetMaterialUse() const
{
    return m_properties->UseMaterial.Value() ? eModelMaterial : eDefaultMaterial;
}

void YRyxTexture::SetBlendMode(EBlendMode mode)
{
    m_properties->CurrentTextureBlendMode.Value() = mode;
}

YRyxTexture::EBlendMode YRyxTexture::GetBlendMode() const
{
    // The answer if GetData leaves the variable unwritten; it differs from the additive mode that
    // Init sets.
    EBlendMode mode = eTranslucent;
    m_properties->CurrentTextureBlendMode.GetData(&mode, 0, nullptr, nullptr);
    return mode;
}

void YRyxTexture::SetWrapMode(EWrapMode u, EWrapMode v)
{
    m_properties->WrapModeU.Value() = u;
    m_properties->WrapModeV.Value() = v;
}

YRyxTexture::EWrapMode YRyxTexture::GetWrapModeU() const
{
    return m_properties->WrapModeU.Value();
}

YRyxTexture::EWrapMode YRyxTexture::GetWrapModeV() const
{
    return m_properties->WrapModeV.Value();
}

void YRyxTexture::SetSwapUV(bool swap)
{
    m_properties->UVSwap.Value() = swap;
}

bool YRyxTexture::GetSwapUV() const
{
    return m_properties->UVSwap.Value();
}

void YRyxTexture::SetCropping(int left, int top, int right, int bottom)
{
    // The parameter order differs from the storage order: SetCropping(1, 2, 3, 4) stores {1, 3, 2,
    // 4}. The getters and operator= rely on this layout.
    m_cropping[0] = left;
    m_cropping[1] = right;
    m_cropping[2] = top;
    m_cropping[3] = bottom;
}

// ---------------------------------------------------------------------------------------------
// Animated transform and alpha

void YRyxTexture::AddChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    Hold hold(this);
    // The root is held as well as the texture, because listeners called by Add could otherwise
    // destroy the node while channels are still being added.
    YFCurveNode::Hold holdRoot(root);
    // Scaling starts at one, the neutral value of its multiplicative layering; translation and
    // rotation start at zero.
    const double zero[3] = {0.0, 0.0, 0.0}, one[3] = {1.0, 1.0, 1.0};
    // Adding calls out to the root's listeners, which may destroy the texture.
    root->Add(YRyxCreateVectorChannel("Translation", "Translation", YFCurveNode::eLAYER_ADDITIVE, zero));
    if (!IsDestroyPending())
        root->Add(YRyxCreateVectorChannel("Rotation", "Rotation", YFCurveNode::eLAYER_EULER_ROTATION, zero));
    if (!IsDestroyPending())
        root->Add(YRyxCreateVectorChannel("Scaling", "Scaling", YFCurveNode::eLAYER_MULTIPLICATIVE, one));
    if (!IsDestroyPending()) root->Add(YRyxCreateNumberChannel("Alpha", "Number", YFCurveNode::eLAYER_ADDITIVE, 1.0));
    // Animatable user properties get their channels as in any container.
    for (int i = 0; !IsDestroyPending() && i < m_properties->GetPropertyCount(); ++i)
    {
        YProperty* property = m_properties->GetProperty(i);
        // Limited to user properties, since the channels for transform and alpha were added above.
        // The count and the pending destruction are tested again on each turn because creating
        // channels may call out.
        if (property && property->IsAnimatable() && property->IsUserProperty()) CreateChannelsForProperty(property, take);
    }
}

const char* YRyxTexture::GetTakeChannelName(const char* propertyName) const
{
    // Without this mapping a lookup would search for a channel called "Texture alpha", which
    // AddChannels does not create.
    if (propertyName != nullptr && std::strcmp(propertyName, "Texture alpha") == 0) return "Alpha";
    return YRyxTakeNodeContainer::GetTakeChannelName(propertyName);
}

YFCurve* YRyxTexture::DefaultCurve(const char* group, int member) const
{
    YRyxTakeNode* take = GetDefaultTakeNode();
    if (!take) return nullptr;
    // A negative member means the group is a single curve, as for "Alpha". Otherwise member picks
    // the axis and must be 0, 1 or 2: ("Translation", 1) is the "Y" curve.
    return member < 0 ? take->GetYFCurve(nullptr, nullptr, group) : take->GetYFCurve(nullptr, group, kTextureAxes[member]);
}

void YRyxTexture::SetDefaultVector(const char* group, const char* property, const YRyxVector4& value)
{
    Hold hold(this);
    // A missing curve is skipped and the rest are still set. The pending destruction is tested
    // before each curve, as setting a value may reach listeners.
    for (int i = 0; i < 3 && !IsDestroyPending(); ++i)
        if (YFCurve* curve = DefaultCurve(group, i)) curve->SetValue(float(value.mData[i]));
    YProperty* target = IsDestroyPending() ? nullptr : m_properties->FindPropertyByName(property);
    // The property receives the full doubles, the curves above only floats. The fourth component
    // is fixed at 1.0, whatever the argument holds.
    YgeTVector vector{value.mData[0], value.mData[1], value.mData[2], 1.0};
    if (target) target->SetData(&vector, 0, nullptr, nullptr);
}

YRyxVector4& YRyxTexture::GetDefaultVector(const char* group, YRyxVector4& value) const
{
    // Components without a curve, and the fourth one, keep what the caller passed in, so the
    // vector should be initialised beforehand. Values come back in the curves' precision: 0.1 set
    // through SetDefaultVector reads as about 0.1000000015.
    for (int i = 0; i < 3; ++i)
        if (YFCurve* curve = DefaultCurve(group, i)) value.mData[i] = curve->GetValue();
    return value;
}

// For the three vectors the channel group and the property share one name, so the same string is
// passed twice; only alpha uses two different names.
void YRyxTexture::SetDefaultT(const YRyxVector4& translation) { SetDefaultVector("Translation", "Translation", translation); }
YRyxVector4& YRyxTexture::GetDefaultT(YRyxVector4& translation) const { return GetDefaultVector("Translation", translation); }
void YRyxTexture::SetDefaultR(const YRyxVector4& rotation) { SetDefaultVector("Rotation", "Rotation", rotation); }
YRyxVector4& YRyxTexture::GetDefaultR(YRyxVector4& rotation) const { return GetDefaultVector("Rotation", rotation); }
void YRyxTexture::SetDefaultS(const YRyxVector4& scaling) { SetDefaultVector("Scaling", "Scaling", scaling); }
YRyxVector4& YRyxTexture::GetDefaultS(YRyxVector4& scaling) const { return GetDefaultVector("Scaling", scaling); }

void YRyxTexture::SetDefaultAlpha(double alpha)
{
    Hold hold(this);
    if (YFCurve* curve = DefaultCurve("Alpha", -1)) curve->SetValue(float(alpha));
    // The property is looked up only after the curve has been set, because that call may have led
    // to the texture's destruction.
    YProperty* property = IsDestroyPending() ? nullptr : m_properties->FindPropertyByName("Texture alpha");
    if (property) property->SetDouble(alpha);
}

double YRyxTexture::GetDefaultAlpha() const
{
    // A change made directly on the "Alpha" curve does not show here; SetDefaultAlpha is what
    // keeps the two together.
    YProperty* property = m_properties->FindPropertyByName("Texture alpha");
    return property ? property->AsDouble() : 0.0;
}

} // namespace ryxsdk_600
