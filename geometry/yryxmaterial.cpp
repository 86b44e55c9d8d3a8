// Materials: property set, default values on the default take's curves, channels, equality.
#include "geometry/yryxmaterial.h"

#include <cstring>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ystringa.h"
#include "objectmodel/yryxuserproperty.h"
#include "geometry/yryxchannelgroup.h"
#include "geometry/yryxlayercontainer.h"
#include "geometry/yryxsceneregistration.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Gives the property set its class information, including the ClassId that GetClassID hands out
// for the material.
YPLUG_CLASS_INFO_DEFINE(YRyxMaterialProperties, YRyxPropertyHandler)

namespace
{
// The constructor passes this table with a count of 1, so a message added here needs that count
// raised too.
const char* const kMaterialErrorTable[] = {"Take node error"};
// Indexed by a colour's member number: red is the curve named X, green Y, blue Z.
const char* const kAxes[3] = {"X", "Y", "Z"};

// The channel groups in take order: colours first, then the factors, each with its default.
struct MaterialChannel
{
    // Names both the property and its channel in a take; the two are matched by this one string,
    // so they must stay equal.
    const char* name;
    bool color;
    // For a colour, the value of red, green and blue alike. It is a fallback: AddChannels prefers
    // the property's current value when the property is found.
    double value;
};
// The four colours must stay in the first four rows, because operator== compares the colours by
// running over rows 0 to 3.
const MaterialChannel kMaterialChannels[] = {
    {"Emissive", true, 0.0},     {"Ambient", true, 0.2},       {"Diffuse", true, 0.8}, {"Specular", true, 0.2},
    {"Opacity", false, 1.0},     {"Reflectivity", false, 0.3}, {"Shininess", false, 6.4},
};

// Limits a value to [0, 1]: -0.5 gives 0, 1.5 gives 1. A NaN fails both comparisons and comes back
// as it is.
double ClampUnit(double value)
{
    return value < 0.0 ? 0.0 : (value >= 1.0 ? 1.0 : value);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Property set

#define YRYX_MATERIAL_ACCESSORS(Type, Name, PropertyType, Flags)                                             \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxMaterialProperties, Type, Name)
// Expands the header's list once per row, so a property added there gets its accessors here
// without further work.
YRYX_MATERIAL_PROPERTIES(YRYX_MATERIAL_ACCESSORS)
#undef YRYX_MATERIAL_ACCESSORS

YRyxMaterialProperties::YRyxMaterialProperties(YRyxMaterial* owner) : YRyxContainerProperties(owner)
{
    // Called here as well as in GetClassID, so a material made before anyone asks for the class id
    // still finds the classes registered.
    YRyxSceneModel_RegisterClasses();
#define YRYX_MATERIAL_REGISTER(Type, Name, PropertyType, Flags)                                              \
    YRYX_REGISTER_PROPERTY(YRyxMaterialProperties, Type, Name, PropertyType, Flags)
    // Registration follows the rows of the header's list, which fixes the order of the properties
    // in the set.
    YRYX_MATERIAL_PROPERTIES(YRYX_MATERIAL_REGISTER)
#undef YRYX_MATERIAL_REGISTER
    // Defaults in this order, each through SetData.
    YgeRGBVector black{0.0, 0.0, 0.0, 1.0}, dim{0.2, 0.2, 0.2, 1.0}, light{0.8, 0.8, 0.8, 1.0};
    // Shininess is on the stored scale 0 .. 128: 6.4 is the factor 0.05, since 0.05 * 128 = 6.4.
    // These defaults repeat those of kMaterialChannels, so a change to one belongs in the other.
    double opacity = 1.0, reflectivity = 0.3, shininess = 6.4;
    Emissive.SetData(&black, 0, nullptr, nullptr);
    Ambient.SetData(&dim, 0, nullptr, nullptr);
    Specular.SetData(&dim, 0, nullptr, nullptr);
    Diffuse.SetData(&light, 0, nullptr, nullptr);
    Opacity.SetData(&opacity, 0, nullptr, nullptr);
    Reflectivity.SetData(&reflectivity, 0, nullptr, nullptr);
    Shininess.SetData(&shininess, 0, nullptr, nullptr);
}

YRyxMaterialProperties::~YRyxMaterialProperties()
{
    // The members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YRyxMaterial* YRyxMaterialProperties::GetYRyxMaterial()
{
    // The constructor accepts only a YRyxMaterial as owner, which is what makes the downcast
    // valid.
    return static_cast<YRyxMaterial*>(GetYRyxObject());
}

// Acts on one case only, the set itself being connected, and then registers the material in the
// scene of the peer's node. Every notification, handled or not, still goes on to
// YObject::PlugNotify, whose result is returned.
int YRyxMaterialProperties::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                       YPlug* peer, yConnectionType type, YPlug* other)
{
    if (action == yConnectDstEnd && plug == this)
        YRyxRegisterInScene(YRyxNodeOfPropertySet(peer), GetYRyxMaterial(), &YRyxEntity::GetMaterial,
                            &YRyxEntity::AddMaterial);
    return YObject::PlugNotify(callstack, action, plug, index, peer, type, other);
}

// ---------------------------------------------------------------------------------------------
// Material

YRyxMaterial::YRyxMaterial(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kMaterialErrorTable, 1),
      m_properties(new YRyxMaterialProperties(this))
{
    // Runs in the body, once m_properties exists, because AddChannels, which fills a take, uses
    // the property set. The material's own Init hides the base's, so both are called by name.
    YRyxTakeNodeContainer::Init();
    Init();
}

YRyxMaterial::~YRyxMaterial()
{
    // Nothing keeps a destroyed material: the registries and the layers naming it let go.
    m_entityMembership.LeaveAll(this);
    YRyxLayerContainer::ForgetObject(GetSdkManager(), this);
    // The set loses its owner before it is destroyed, so that nothing it does while going can
    // reach back into a half-destructed material.
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

YRyxMaterial& YRyxMaterial::operator=(const YRyxMaterial& other)
{
    // Assigning a material to itself must not rebuild its takes.
    if (&other == this) return *this;
    // Listeners run during the copy may ask for this material to be destroyed. Under the hold that
    // shows as IsDestroyPending, which the steps below test before they go on.
    Hold hold(this);
    // Taken before the base assignment, so that nothing set off by it can change which model is
    // copied.
    const YString model = other.m_shadingModel;
    YRyxTakeNodeContainer::operator=(other);
    m_shadingModel = model;
    // The copied default take has no callbacks: bind it, and let its values reach the properties.
    if (!IsDestroyPending()) BindDefaultTake(GetDefaultTakeNode());
    for (const MaterialChannel& c : kMaterialChannels)
    {
        // Writing a curve's own value back looks idle, but it fires the default-take callback that
        // carries the value into the property. A colour runs members 0, 1 and 2; a factor runs the
        // single member -1.
        for (int member = c.color ? 0 : -1; member < (c.color ? 3 : 0) && !IsDestroyPending(); ++member)
            if (YFCurve* curve = DefaultCurve(c.name, member)) curve->SetValue(curve->GetValue());
    }
    CopyUserProperties(other);
    return *this;
}

// Works in two passes: it first takes plain copies of the other's user properties, then makes or
// updates this material's. A property already here under the same name keeps its type, label and
// flags; only its value and limits are replaced.
void YRyxMaterial::CopyUserProperties(const YRyxMaterial& other)
{
    // What the other's user properties are, taken first: adding one calls out, and the other may
    // change meanwhile.
    struct Copied
    {
        YString name, label;
        YRyxUserProperty::EUserPropertyType type;
        int32_t flags;
        // Holds the value of any type: three numbers for a colour or vector, otherwise the first
        // one alone, with a bool as 1.0 or 0.0.
        double values[3];
        double minimum, maximum;
    };
    std::vector<Copied> copied;
    for (int i = 0; i < other.GetPropertyCount(); ++i)
    {
        const YRyxUserProperty* property = other.GetProperty(i);
        if (property == nullptr || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        Copied c{property->GetName(), property->GetLabel(false), property->GetPropertyType(), 0, {}, 0.0, 0.0};
        // Only these three flags are carried over; any other flag of the source is left behind.
        for (const auto flag : {YRyxUserProperty::eAnimatable, YRyxUserProperty::eUser, YRyxUserProperty::eTemporary})
            if (property->GetFlag(flag)) c.flags |= flag;
        if (c.type == YRyxUserProperty::eColor || c.type == YRyxUserProperty::eVector)
            property->GetDefaultValue(c.values[0], c.values[1], c.values[2]);
        else if (c.type == YRyxUserProperty::eBool)
        {
            // GetDefaultValue is chosen by the type of its argument, so a bool needs a bool
            // variable to receive it. The integer case below does the same with an int.
            bool on = false;
            property->GetDefaultValue(on);
            c.values[0] = on ? 1.0 : 0.0;
        }
        else if (c.type == YRyxUserProperty::eInteger)
        {
            int number = 0;
            property->GetDefaultValue(number);
            // A double holds every 32-bit integer exactly, so the conversion back to int below
            // loses nothing.
            c.values[0] = number;
        }
        else
            property->GetDefaultValue(c.values[0]);
        c.minimum = property->GetMinLimit();
        c.maximum = property->GetMaxLimit();
        copied.push_back(c);
    }
    Hold hold(this);
    YRyxSdkManager& manager = GetSdkManager();
    for (const Copied& c : copied)
    {
        if (IsDestroyPending()) return;
        // Looked up anew for each entry, since adding or setting the one before may have changed
        // the list.
        YRyxUserProperty* property = FindPropertyByName(c.name);
        if (property == nullptr)
        {
            property = manager.CreateYRyxUserProperty(c.name, YRyxUserProperty::GetPropertyTypeName(c.type), c.label);
            if (property == nullptr) continue;
            // The flags go on before the property is added, so whatever AddProperty sets off
            // already sees it as a user property, animatable or not.
            property->ModifyFlag(c.flags, true);
            AddProperty(property);
            // A listener may have removed or replaced the new property during the add, so the
            // pointer is used further only while the name still leads to it.
            if (IsDestroyPending() || FindPropertyByName(c.name) != property) continue;
        }
        // Setting the value can call listeners too; the hold keeps the property usable for
        // SetLimits afterwards.
        YRyxUserProperty::Hold holdProperty(property);
        if (c.type == YRyxUserProperty::eColor || c.type == YRyxUserProperty::eVector)
            property->SetDefaultValue(c.values[0], c.values[1], c.values[2]);
        else if (c.type == YRyxUserProperty::eBool)
            property->SetDefaultValue(c.values[0] != 0.0);
        else if (c.type == YRyxUserProperty::eInteger)
            property->SetDefaultValue(int(c.values[0]));
        else
            property->SetDefaultValue(c.values[0]);
        if (!IsDestroyPending()) property->SetLimits(c.minimum, c.maximum);
    }
}

bool YRyxMaterial::operator==(const YRyxMaterial& other) const
{
    if (std::strcmp(GetName(), other.GetName()) != 0) return false;
    for (int i = 0; i < 4; ++i)
    {
        // A colour without a curve keeps the initial values of YRyxColor, so two materials both
        // lacking it agree on it. Alpha takes no part.
        YRyxColor a, b;
        GetDefaultColor(kMaterialChannels[i].name, a);
        other.GetDefaultColor(kMaterialChannels[i].name, b);
        if (a.mRed != b.mRed || a.mGreen != b.mGreen || a.mBlue != b.mBlue) return false;
    }
    // Shininess is compared as read back, clamped: stored values of 128 and 200 both read as 1 and
    // count as equal.
    if (GetDefaultOpacity() != other.GetDefaultOpacity() || GetDefaultShininess() != other.GetDefaultShininess() ||
        GetDefaultReflectivity() != other.GetDefaultReflectivity())
        return false;
    return m_shadingModel.Upper() == other.m_shadingModel.Upper();
}

void YRyxMaterial::Init()
{
    m_shadingModel = "phong";
    m_multiLayer = false;
}

void YRyxMaterial::Reset()
{
    YRyxTakeNodeContainer::Reset();
    Init();
}

void YRyxMaterial::Destruct()
{
    // Only the property set is asked to destruct here; leaving the registries and layers is done
    // by the destructor.
    m_properties->Destruct();
}

int YRyxMaterial::GetClassID()
{
    // Must come before ClassId is read, since the id may be asked for before the first material is
    // made.
    YRyxSceneModel_RegisterClasses();
    return YRyxMaterialProperties::ClassId;
}

YRyxUserProperty* YRyxMaterial::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

// ---------------------------------------------------------------------------------------------
// Channels

void YRyxMaterial::AddChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    // A missing take, or one without a root curve node, gets no channels.
    if (!root) return;
    Hold hold(this);
    // Adding channels calls listeners, and the loop goes on using the root, so the root is held as
    // well as the material.
    YFCurveNode::Hold holdRoot(root);
    for (const MaterialChannel& c : kMaterialChannels)
    {
        // Four numbers, because a colour property delivers alpha as well; a factor fills only the
        // first.
        double values[4] = {c.value, c.value, c.value, 1.0};
        YProperty* property = m_properties->FindPropertyByName(c.name);
        if (property)
        {
            // Replaces the table's defaults, so a new take starts from the values the material has
            // now.
            property->GetData(values, 0, nullptr, nullptr);
            property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
            property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
        }
        // Adding calls out to the root's listeners, which may destroy the material.
        if (IsDestroyPending()) return;
        root->Add(c.color ? YRyxCreateVectorChannel(c.name, "Color", YFCurveNode::eLAYER_ADDITIVE, values)
                          : YRyxCreateNumberChannel(c.name, "Number", YFCurveNode::eLAYER_ADDITIVE, values[0]));
    }
    // Comes after the loop, because binding finds the channels by name. Only the take named
    // "Default", in whatever case, drives the properties.
    if (take->GetName() && YAsciiCaseCompare(take->GetName(), "Default") == 0 && !IsDestroyPending()) BindDefaultTake(take);
    // Animatable user properties get their channels as in any container.
    for (int i = 0; !IsDestroyPending() && i < m_properties->GetPropertyCount(); ++i)
    {
        YProperty* property = m_properties->GetProperty(i);
        // The seven built-in properties are passed over here, as they got their channels above.
        if (property && property->IsAnimatable() && property->IsUserProperty()) CreateChannelsForProperty(property, take);
    }
}

// Ties each curve of the take to one component of the property of the same name, a factor's single
// curve to component 0. AddChannels calls it for a new default take, operator= for a copied one.
void YRyxMaterial::BindDefaultTake(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    for (const MaterialChannel& c : kMaterialChannels)
    {
        YProperty* property = m_properties->FindPropertyByName(c.name);
        const int position = root->Find(c.name);
        YFCurveNode* channel = position >= 0 ? root->Get(position) : nullptr;
        for (int member = c.color ? 0 : -1; member < (c.color ? 3 : 0); ++member)
            RegisterDefaultTakeCallback(property, member < 0 ? 0 : member, YRyxChannelCurve(channel, member));
    }
}

// ---------------------------------------------------------------------------------------------
// Default values

YFCurve* YRyxMaterial::DefaultCurve(const char* property, int member) const
{
    // Without a default take there is no curve; the setters then do nothing and the getters fall
    // back.
    YRyxTakeNode* take = GetDefaultTakeNode();
    if (!take) return nullptr;
    // A colour names its group and an axis, a factor only its channel: ("Diffuse", 1) asks for
    // curve "Y" of "Diffuse", ("Opacity", -1) for "Opacity" itself.
    return member < 0 ? take->GetYFCurve(nullptr, nullptr, property) : take->GetYFCurve(nullptr, property, kAxes[member]);
}

void YRyxMaterial::SetDefaultColor(const char* property, const YRyxColor& color)
{
    SetDefaultColorValues(property, color.mRed, color.mGreen, color.mBlue);
}

void YRyxMaterial::SetDefaultColorValues(const char* property, double red, double green, double blue)
{
    const double values[3] = {red, green, blue};
    // Each curve is looked up afresh: a callback's listener may remove the take.
    Hold hold(this);
    for (int i = 0; i < 3 && !IsDestroyPending(); ++i)
        if (YFCurve* curve = DefaultCurve(property, i)) curve->SetValue(float(values[i]));
}

YRyxColor& YRyxMaterial::GetDefaultColor(const char* property, YRyxColor& color) const
{
    // Writing through pointers to the components keeps a stored value such as 1.5 unclamped. A
    // component without a curve, and alpha, stay as the caller had them.
    double* values[3] = {&color.mRed, &color.mGreen, &color.mBlue};
    for (int i = 0; i < 3; ++i)
        if (YFCurve* curve = DefaultCurve(property, i)) *values[i] = curve->GetValue();
    return color;
}

void YRyxMaterial::SetDefaultFactor(const char* property, double value)
{
    // No hold is needed: nothing of the material is touched after this one call.
    if (YFCurve* curve = DefaultCurve(property, -1)) curve->SetValue(float(value));
}

double YRyxMaterial::GetDefaultFactor(const char* property) const
{
    YFCurve* curve = DefaultCurve(property, -1);
    // Without a curve every factor reads 0.0, opacity too.
    return curve ? curve->GetValue() : 0.0;
}

void YRyxMaterial::SetDefaultAmbientColor(const YRyxColor& color) { SetDefaultColor("Ambient", color); }
YRyxColor& YRyxMaterial::GetDefaultAmbientColor(YRyxColor& color) const { return GetDefaultColor("Ambient", color); }
void YRyxMaterial::SetDefaultDiffuseColor(const YRyxColor& color) { SetDefaultColor("Diffuse", color); }
YRyxColor& YRyxMaterial::GetDefaultDiffuseColor(YRyxColor& color) const { return GetDefaultColor("Diffuse", color); }
void YRyxMaterial::SetDefaultSpecularColor(const YRyxColor& color) { SetDefaultColor("Specular", color); }
YRyxColor& YRyxMaterial::GetDefaultSpecularColor(YRyxColor& color) const { return GetDefaultColor("Specular", color); }
void YRyxMaterial::SetDefaultEmissiveColor(const YRyxColor& color) { SetDefaultColor("Emissive", color); }
YRyxColor& YRyxMaterial::GetDefaultEmissiveColor(YRyxColor& color) const { return GetDefaultColor("Emissive", color); }

YRyxColor YRyxMaterial::GetAmbient() const
{
    YRyxColor color;
    return GetDefaultAmbientColor(color);
}

YRyxColor YRyxMaterial::GetDiffuse() const
{
    YRyxColor color;
    return GetDefaultDiffuseColor(color);
}

YRyxColor YRyxMaterial::GetSpecular() const
{
    YRyxColor color;
    return GetDefaultSpecularColor(color);
}

YRyxColor YRyxMaterial::GetEmissive() const
{
    YRyxColor color;
    return GetDefaultEmissiveColor(color);
}

void YRyxMaterial::SetDefaultOpacity(double opacity) { SetDefaultFactor("Opacity", ClampUnit(opacity)); }
double YRyxMaterial::GetDefaultOpacity() const { return GetDefaultFactor("Opacity"); }
void YRyxMaterial::SetDefaultReflectivity(double reflectivity) { SetDefaultFactor("Reflectivity", ClampUnit(reflectivity)); }
double YRyxMaterial::GetDefaultReflectivity() const { return GetDefaultFactor("Reflectivity"); }
// Clamped first, then scaled: 0.5 is stored as 64, and 2.0 becomes 1 and is stored as 128.
void YRyxMaterial::SetDefaultShininess(double shininess) { SetDefaultFactor("Shininess", ClampUnit(shininess) * 128.0); }
// 0.0078125 is exactly 1/128, so a stored 64 reads back as 0.5. The clamp is for curves given
// values outside 0 .. 128 by other means.
double YRyxMaterial::GetDefaultShininess() const { return ClampUnit(GetDefaultFactor("Shininess") * 0.0078125); }

} // namespace ryxsdk_600
