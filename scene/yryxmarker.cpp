// Markers: type, display values, channels per type and their default-take values.
#include "scene/yryxmarker.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/ydatatypes.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Implements markers in two parts: a property object that holds the display values, and the
// marker, which adds and removes type-dependent channels in the takes of its node. One table,
// ChannelsOf, decides which channels a type has, and both adding and removing consult it with the
// current m_type. The type may therefore change only between a removal and an addition, which is
// the order SetType keeps. The default-take accessors go through DefaultCurve, which yields a
// curve only when the type matches and a node is attached.
YPLUG_CLASS_INFO_DEFINE(YRyxMarkerProperties, YObject)

namespace
{

struct Channel
{
    // The name only labels a new channel; existing ones are looked up by data type.
    const char* name;
    YDataType* type;
    int layerType;
};

// The channels a marker of the type adds to each take; their count.
int ChannelsOf(YRyxMarker::EType type, Channel channels[2])
{
    // Only the entries below the returned count are filled in; the rest stay uninitialised. Two is
    // the largest count, so a type with more channels needs larger arrays here and in both
    // callers.
    switch (type)
    {
    case YRyxMarker::eOpticalMarker:
        channels[0] = {"Occlusion", YDataTypeOcclusion::DataType, YFCurveNode::eLAYER_NONE};
        return 1;
    case YRyxMarker::eIKEffector:
        channels[0] = {"IK Reach Translation", YDataTypeIKReachTranslation::DataType, YFCurveNode::eLAYER_ADDITIVE};
        channels[1] = {"IK Reach Rotation", YDataTypeIKReachRotation::DataType, YFCurveNode::eLAYER_ADDITIVE};
        return 2;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Properties

#define YRYX_MARKER_ACCESSORS(Type, Name, PropertyType, Flags)                                               \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxMarkerProperties, Type, Name)
// The property list is expanded here for the accessors and again in the constructor for
// registration, so a property added to the list gets both.
YRYX_MARKER_PROPERTIES(YRYX_MARKER_ACCESSORS)
#undef YRYX_MARKER_ACCESSORS

YRyxMarkerProperties::YRyxMarkerProperties()
{
    YRyxSceneModel_RegisterClasses();
#define YRYX_MARKER_REGISTER(Type, Name, PropertyType, Flags)                                                \
    YRYX_REGISTER_PROPERTY(YRyxMarkerProperties, Type, Name, PropertyType, Flags)
    YRYX_MARKER_PROPERTIES(YRYX_MARKER_REGISTER)
#undef YRYX_MARKER_REGISTER
    Look.SetAsStringFunc(static_cast<YPropertyAsStringFunc>(&YRyxMarkerProperties::LookAsString));
}

YRyxMarkerProperties::~YRyxMarkerProperties()
{
    // The built-in members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

const char* YRyxMarkerProperties::LookAsString(int value)
{
    // Indexed by the ELook value, so the texts must stay in the enum's order: 3 gives "Sphere",
    // while 4 or -1 gives null.
    static const char* const kTexts[] = {"Cube", "Hard Cross", "Light Cross", "Sphere"};
    return value >= 0 && value < int(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[value] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Marker

YRyxMarker::YRyxMarker(YRyxSdkManager& manager)
    : YRyxNodeAttribute(manager), m_properties(new YRyxMarkerProperties)
{
    // Reset writes through m_properties, which the initialiser list has already made.
    Reset();
}

YRyxMarker::~YRyxMarker()
{
    m_properties->Destroy(0);
}

YRyxMarker& YRyxMarker::operator=(const YRyxMarker& other)
{
    if (&other == this) return *this;
    YRyxNodeAttribute::operator=(other);
    m_type = other.m_type;
    SetLook(other.GetLook());
    SetSize(other.GetSize());
    SetColor(other.GetColor());
    SetShowLabel(other.GetShowLabel());
    return *this;
}

void YRyxMarker::Reset()
{
    // Set directly, not through SetType, which would detach and reattach an attached marker.
    m_type = eMarker;
    SetLook(eCube);
    SetSize(100.0);
    SetColor(YRyxColor(1.0, 0.0, 0.0));
    SetShowLabel(false);
    SetIKPivot(YRyxVector4(0.0, 0.0, 0.0, 1.0));
}

void YRyxMarker::SetType(EType type)
{
    // Returning early keeps the existing channels and their values; going on would remove and
    // remake them.
    if (type == m_type) return;
    YRyxNode* node = GetNode();
    if (!node)
    {
        m_type = type;
        return;
    }
    // The channels of the old type go under the old type, then the new type's arrive.
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(node);
    // Must come before the assignment to m_type: RemoveChannels picks the channels to delete by
    // the current type, so the old ones would otherwise stay behind.
    UnsetNode();
    m_type = type;
    // Call-outs during the detaching may have changed things. The marker goes back only if it has
    // no node by now, the old node still names it as its attribute, and that node is not being
    // destroyed.
    if (!GetNode() && node->GetNodeAttribute() == this && !node->IsDestroyPending()) SetNode(*node);
}

void YRyxMarker::SetLook(ELook look)
{
    m_properties->SetLook(look);
}

YRyxMarker::ELook YRyxMarker::GetLook() const
{
    return m_properties->GetLook();
}

void YRyxMarker::SetSize(double size)
{
    m_properties->SetSize(size);
}

double YRyxMarker::GetSize() const
{
    return m_properties->GetSize();
}

void YRyxMarker::SetColor(const YRyxColor& color)
{
    m_properties->SetColor(YgeRGBVector{color.mRed, color.mGreen, color.mBlue, 1.0});
}

YRyxColor YRyxMarker::GetColor() const
{
    const YgeRGBVector color = m_properties->GetColor();
    return YRyxColor(color.R, color.G, color.B, 1.0);
}

void YRyxMarker::SetShowLabel(bool show)
{
    m_properties->SetShowLabel(show);
}

bool YRyxMarker::GetShowLabel() const
{
    return m_properties->GetShowLabel();
}

void YRyxMarker::SetIKPivot(const YRyxVector4& pivot)
{
    m_properties->SetIKPivot(YgeTVector{pivot[0], pivot[1], pivot[2], 1.0});
}

YRyxVector4 YRyxMarker::GetIKPivot() const
{
    const YgeTVector pivot = m_properties->GetIKPivot();
    return YRyxVector4(pivot.X, pivot.Y, pivot.Z, pivot.W);
}

// ---------------------------------------------------------------------------------------------
// Default-take values

YFCurve* YRyxMarker::DefaultCurve(EType type, YFCurve* (*find)(YRyxTakeNode*)) const
{
    // One guard for all six default-value accessors; find is called only with a take that exists.
    if (m_type != type || !GetNode()) return nullptr;
    YRyxTakeNode* take = GetNode()->GetDefaultTakeNode();
    return take ? find(take) : nullptr;
}

namespace
{
YFCurve* Occlusion(YRyxTakeNode* take)
{
    return take->GetOcclusion();
}
YFCurve* ReachTranslation(YRyxTakeNode* take)
{
    return take->GetIKReachTranslation();
}
YFCurve* ReachRotation(YRyxTakeNode* take)
{
    return take->GetIKReachRotation();
}
double ValueOf(YFCurve* curve)
{
    return curve ? double(curve->GetValue()) : 0.0;
}
void SetValueOf(YFCurve* curve, double value)
{
    // The value is narrowed to float, so 0.1 reads back as about 0.1000000015.
    if (curve) curve->SetValue(float(value));
}
} // namespace

double YRyxMarker::GetDefaultOcclusion() const
{
    return ValueOf(DefaultCurve(eOpticalMarker, &Occlusion));
}

void YRyxMarker::SetDefaultOcclusion(double value)
{
    SetValueOf(DefaultCurve(eOpticalMarker, &Occlusion), value);
}

double YRyxMarker::GetDefaultIKReachTranslation() const
{
    return ValueOf(DefaultCurve(eIKEffector, &ReachTranslation));
}

void YRyxMarker::SetDefaultIKReachTranslation(double value)
{
    SetValueOf(DefaultCurve(eIKEffector, &ReachTranslation), value);
}

double YRyxMarker::GetDefaultIKReachRotation() const
{
    return ValueOf(DefaultCurve(eIKEffector, &ReachRotation));
}

void YRyxMarker::SetDefaultIKReachRotation(double value)
{
    SetValueOf(DefaultCurve(eIKEffector, &ReachRotation), value);
}

// ---------------------------------------------------------------------------------------------
// Attribute operations

void YRyxMarker::AddChannels(YRyxTakeNode* take)
{
    YRyxNodeAttribute::AddChannels(take);
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    // Adding calls out to the root's callbacks, which may destroy the take.
    YFCurveNode::Hold holdRoot(root);
    Channel channels[2];
    const int count = ChannelsOf(m_type, channels);
    static const float kColor[3] = {0.75f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
    {
        // A channel already present keeps its curve and value, so calling this again adds no
        // duplicate. An IK effector's take that has only the translation channel gains just the
        // rotation one.
        if (root->Find(channels[i].type)) continue;
        YFCurveNode* channel = YFCurveNodeCreate(channels[i].name, channels[i].type, channels[i].layerType, 0);
        YFCurve* curve = YFCurveCreate();
        curve->SetValue(0.0f);
        curve->SetColor(kColor);
        channel->FCurveSet(curve, false);
        // Added last, so that the root's callbacks meet a channel that already has its curve,
        // value and colour.
        root->Add(channel);
    }
}

// Undoes AddChannels in reverse: the marker's own channels go first, then the base class's.
void YRyxMarker::RemoveChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (root)
    {
        YFCurveNode::Hold holdRoot(root);
        Channel channels[2];
        const int count = ChannelsOf(m_type, channels);
        // Found by data type, so a channel that was in the take before AddChannels ran is deleted
        // too.
        for (int i = 0; i < count; ++i)
            if (YFCurveNode* channel = root->Find(channels[i].type)) root->Delete(channel);
    }
    YRyxNodeAttribute::RemoveChannels(take);
}

void YRyxMarker::FillPropertyList(void* list)
{
    YRyxAppendProperties(m_properties, list);
}

YString YRyxMarker::GetTypeName()
{
    switch (m_type)
    {
    case eOpticalMarker:
        return YString("OpticalMarker");
    case eIKEffector:
        return YString("IKEffector");
    case eFKEffector:
        return YString("FKEffector");
    // Covers plain markers and also type values outside the enum, which a file may hold.
    default:
        return YString("Marker");
    }
}

YStringList YRyxMarker::GetTypeFlags()
{
    return YStringListOf({"Marker"});
}

} // namespace ryxsdk_600
