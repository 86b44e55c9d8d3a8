// The node's transform model: pivot sets, default transform values, rotation settings and the
// synchronisation of set 0 and the limits with the properties.
#include <cmath>
#include <cstring>

#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"

namespace ryxsdk_600
{

namespace
{

using Pivot = YRyxNodeProperties::YRyxPivot;

// The set's record; a node whose property object is gone answers with a stand-in.
Pivot& PivotOf(YRyxNodeProperties* properties, YRyxNode::EPivotSet set)
{
    // One record per thread, reset on each use, so writes for a node without a property object are
    // dropped at the next such call. References handed out in that case all point at this one
    // object and show its latest contents.
    static thread_local Pivot standIn;
    if (properties) return properties->GetPivot(set);
    standIn.Reset();
    return standIn;
}

// The same for reading alone: an unmade record is not made for it.
const Pivot& ReadPivotOf(const YRyxNodeProperties* properties, YRyxNode::EPivotSet set)
{
    // FindPivot answers null for an unmade record, so reading many nodes allocates nothing. The
    // default record then supplies zero vectors, geometric scaling 1 and rotation order 0.
    const Pivot* pivot = properties ? properties->FindPivot(set) : nullptr;
    return pivot ? *pivot : YRyxNodeProperties::DefaultPivot();
}

// W is carried over as well, unlike in StoreXYZ, so a set filled from the properties has their
// fourth components too.
YRyxVector4 ToVector(const YgeTVector& v)
{
    return YRyxVector4(v.X, v.Y, v.Z, v.W);
}

// W of the property stays as it was: storing (1, 2, 3, 1) into (5, 6, 7, 0) gives (1, 2, 3, 0).
void StoreXYZ(YgeTVector& to, const YRyxVector4& from)
{
    to.X = from[0];
    to.Y = from[1];
    to.Z = from[2];
}

// An absolute tolerance per component, whatever the size of the value. A RotationPivot of (5e-7,
// 0, 0) still counts as zero and does not by itself make a pivot record.
constexpr double kPivotTolerance = 1e-6;

// A component that is no number differs from every value, so that it is kept rather than lost.
bool DiffersXYZ(const YgeTVector& a, const YRyxVector4& b)
{
    // The test is written as "not within tolerance" because a comparison with NaN is false:
    // "greater than tolerance" would report NaN as equal. Two equal infinities also count as
    // different, as their difference is NaN.
    return !(std::fabs(a.X - b[0]) <= kPivotTolerance) || !(std::fabs(a.Y - b[1]) <= kPivotTolerance) ||
           !(std::fabs(a.Z - b[2]) <= kPivotTolerance);
}

// The eleven vectors of a pivot set with their properties, in the order files store them.
struct PivotVector
{
    // Pointers to members, so that one loop can copy in either direction between a record and the
    // property object.
    YRyxVector4 Pivot::*field;
    YRyxPropertyValue<YgeTVector> YRyxNodeProperties::*property;
};
// A vector added here joins both directions of the synchronisation, the test for pivot information
// and the taking and putting back of values. That test takes zero as neutral for each entry but
// the geometric scaling, so a new vector with another neutral value needs its own case there.
const PivotVector kPivotVectors[] = {
    {&Pivot::mRotationOffset, &YRyxNodeProperties::RotationOffset},
    {&Pivot::mRotationPivot, &YRyxNodeProperties::RotationPivot},
    {&Pivot::mRotationPivotUpdateOffset, &YRyxNodeProperties::RotationPivotUpdateOffset},
    {&Pivot::mScalingOffset, &YRyxNodeProperties::ScalingOffset},
    {&Pivot::mScalingPivot, &YRyxNodeProperties::ScalingPivot},
    {&Pivot::mScalingPivotUpdateOffset, &YRyxNodeProperties::ScalingPivotUpdateOffset},
    {&Pivot::mPreRotation, &YRyxNodeProperties::PreRotation},
    {&Pivot::mPostRotation, &YRyxNodeProperties::PostRotation},
    {&Pivot::mGeometricTranslation, &YRyxNodeProperties::GeometricTranslation},
    {&Pivot::mGeometricRotation, &YRyxNodeProperties::GeometricRotation},
    {&Pivot::mGeometricScaling, &YRyxNodeProperties::GeometricScaling},
};

// One channel's limits with their mirror properties.
struct LimitProperties
{
    // The per-axis flags and the bounds are reached directly in this record; the channel's overall
    // flag goes through the two member functions below.
    YRyxLimits YRyxNodeLimits::*limits;
    bool (YRyxNodeLimits::*getActive)() const;
    // A setter rather than a plain field, since switching the rotation limits must also reach the
    // "RotationActive" property.
    void (YRyxNodeLimits::*setActive)(bool);
    YRyxPropertyValue<bool> YRyxNodeProperties::*active;
    // Indexed by axis, 0 to 2 for X, Y and Z, in step with mMinActive and mMaxActive of the
    // limits.
    YRyxPropertyValue<bool> YRyxNodeProperties::*minActive[3];
    YRyxPropertyValue<bool> YRyxNodeProperties::*maxActive[3];
    YRyxPropertyValue<YgeTVector> YRyxNodeProperties::*minimum;
    YRyxPropertyValue<YgeTVector> YRyxNodeProperties::*maximum;
};
using P = YRyxNodeProperties;
// The initialisers are positional and many neighbours share a type, so two swapped entries, such
// as a minimum and a maximum, would compile without complaint and mirror the wrong values.
const LimitProperties kLimitProperties[] = {
    {&YRyxNodeLimits::mTranslationLimits, &YRyxNodeLimits::GetTranslationLimitActive,
     &YRyxNodeLimits::SetTranslationLimitActive, &P::TranslationActive,
     {&P::TranslationMinX, &P::TranslationMinY, &P::TranslationMinZ},
     {&P::TranslationMaxX, &P::TranslationMaxY, &P::TranslationMaxZ}, &P::TranslationMin, &P::TranslationMax},
    {&YRyxNodeLimits::mRotationLimits, &YRyxNodeLimits::GetRotationLimitActive,
     &YRyxNodeLimits::SetRotationLimitActive, &P::RotationActive,
     {&P::RotationMinX, &P::RotationMinY, &P::RotationMinZ},
     {&P::RotationMaxX, &P::RotationMaxY, &P::RotationMaxZ}, &P::RotationMin, &P::RotationMax},
    {&YRyxNodeLimits::mScalingLimits, &YRyxNodeLimits::GetScalingLimitActive,
     &YRyxNodeLimits::SetScalingLimitActive, &P::ScalingActive,
     {&P::ScalingMinX, &P::ScalingMinY, &P::ScalingMinZ},
     {&P::ScalingMaxX, &P::ScalingMaxY, &P::ScalingMaxZ}, &P::ScalingMin, &P::ScalingMax},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pivot sets

void YRyxNode::SetPivotState(EPivotSet set, EPivotState state)
{
    // Writing makes the set's record if there was none, even when the value equals the default.
    PivotOf(Props(), set).mPivotState = state;
}

void YRyxNode::GetPivotState(EPivotSet set, EPivotState& state) const
{
    // Reads without making the record; an unmade one gives the state of a reset record.
    state = ReadPivotOf(Props(), set).mPivotState;
}

void YRyxNode::SetRotationOrder(EPivotSet set, ERotationOrder order)
{
    // Changes the record alone. The "RotationOrder" property follows when
    // UpdatePropertiesFromPivotsAndLimits runs, and then from the source set only.
    PivotOf(Props(), set).mRotationOrder = order;
}

void YRyxNode::GetRotationOrder(EPivotSet set, ERotationOrder& order) const
{
    order = ReadPivotOf(Props(), set).mRotationOrder;
}

void YRyxNode::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly)
{
    // Kept per set like the rotation order; the source set's flag is the one written back to the
    // properties.
    PivotOf(Props(), set).mRotationSpaceForLimitOnly = limitOnly;
}

bool YRyxNode::GetUseRotationSpaceForLimitOnly(EPivotSet set) const
{
    return ReadPivotOf(Props(), set).mRotationSpaceForLimitOnly;
}

// The setter copies all four components into the record and leaves the matching property as it is
// until the sets are written back.
#define YRYX_PIVOT_VECTOR(Name, Field)                                                                        \
    void YRyxNode::Set##Name(EPivotSet set, const YRyxVector4& vector)                                      \
    {                                                                                                        \
        PivotOf(Props(), set).Field = vector;                                                                \
    }
// The getter uses PivotOf, not ReadPivotOf, because the caller keeps a reference: it must point at
// the node's own record so that later writes show through it. A reference to the shared default
// would stop following the node once its record is made. The price is that reading makes the
// record.
#define YRYX_PIVOT_VECTOR_BY_REFERENCE(Name, Field)                                                           \
    YRYX_PIVOT_VECTOR(Name, Field)                                                                           \
    const YRyxVector4& YRyxNode::Get##Name(EPivotSet set) const                                              \
    {                                                                                                        \
        return PivotOf(Props(), set).Field;                                                                  \
    }
// A copy needs no lasting record behind it, so this getter reads through ReadPivotOf and makes
// nothing.
#define YRYX_PIVOT_VECTOR_BY_VALUE(Name, Field)                                                               \
    YRYX_PIVOT_VECTOR(Name, Field)                                                                           \
    YRyxVector4 YRyxNode::Get##Name(EPivotSet set) const                                                     \
    {                                                                                                        \
        return ReadPivotOf(Props(), set).Field;                                                              \
    }
// The choice between the two macros has to match the return type declared in YRyxNode: a reference
// for these eight, a value for the three geometric vectors.
YRYX_PIVOT_VECTOR_BY_REFERENCE(RotationOffset, mRotationOffset)
YRYX_PIVOT_VECTOR_BY_REFERENCE(RotationPivot, mRotationPivot)
YRYX_PIVOT_VECTOR_BY_REFERENCE(RotationPivotUpdateOffset, mRotationPivotUpdateOffset)
YRYX_PIVOT_VECTOR_BY_REFERENCE(PreRotation, mPreRotation)
YRYX_PIVOT_VECTOR_BY_REFERENCE(PostRotation, mPostRotation)
YRYX_PIVOT_VECTOR_BY_REFERENCE(ScalingOffset, mScalingOffset)
YRYX_PIVOT_VECTOR_BY_REFERENCE(ScalingPivot, mScalingPivot)
YRYX_PIVOT_VECTOR_BY_REFERENCE(ScalingPivotUpdateOffset, mScalingPivotUpdateOffset)
YRYX_PIVOT_VECTOR_BY_VALUE(GeometricTranslation, mGeometricTranslation)
YRYX_PIVOT_VECTOR_BY_VALUE(GeometricRotation, mGeometricRotation)
YRYX_PIVOT_VECTOR_BY_VALUE(GeometricScaling, mGeometricScaling)
#undef YRYX_PIVOT_VECTOR_BY_VALUE
#undef YRYX_PIVOT_VECTOR_BY_REFERENCE
#undef YRYX_PIVOT_VECTOR

void YRyxNode::ResetPivotSet(EPivotSet set)
{
    // Plain data: nothing here calls out.
    WalkSubtree(
        [set](YRyxNode* node)
        {
            // PivotOf makes the record where a node has none, so after this call each visited node
            // that has a property object owns a record for the set.
            Pivot& pivot = PivotOf(node->Props(), set);
            // W is 0 here, while YRyxPivot::Reset leaves it at 1. The comparison with the
            // properties and the writing back look at X, Y and Z only, so neither notices the
            // difference.
            const YRyxVector4 zero(0.0, 0.0, 0.0, 0.0);
            pivot.mRotationOrder = eEulerXYZ;
            pivot.mPreRotation = pivot.mPostRotation = pivot.mRotationPivot = pivot.mScalingPivot = zero;
            pivot.mRotationOffset = pivot.mScalingOffset = zero;
            pivot.mGeometricTranslation = pivot.mGeometricRotation = zero;
            pivot.mGeometricScaling = YRyxVector4(1.0, 1.0, 1.0, 1.0);
            // The two update offsets, the pivot state and the global matrix with its valid flag
            // are not touched; YRyxPivot::Reset is the one that clears the whole record.
            pivot.mRotationSpaceForLimitOnly = false;
            return true;
        });
}

// ---------------------------------------------------------------------------------------------
// Default transform values

YRyxUserProperty* YRyxNode::DefaultValueProperty(const char* name) const
{
    // Both lookups are kept as found: the matrices read three default values per node.
    YRyxNodeProperties* properties = Props();
    // A node without a property object has no default values: the setters below then do nothing
    // and the getters keep what they were given.
    if (!properties) return nullptr;
    for (int i = 0; i < YRyxNodeProperties::eAnimatableCount; ++i)
    {
        const auto which = YRyxNodeProperties::EAnimatable(i);
        // The four animatable names are tried first because their user properties are kept as
        // found. Another name falls through to a fresh search by name.
        if (std::strcmp(name, YRyxNodeProperties::GetAnimatableName(which)) == 0)
            return properties->FindAnimatableUserProperty(which);
    }
    // The search gives the plain property; GetProperty then finds the node's user property bound
    // to it, which is what carries the default value.
    YProperty* property = properties->FindPropertyByName(name);
    return property ? GetProperty(property) : nullptr;
}

namespace
{
void SetVectorDefault(YRyxUserProperty* property, const YRyxVector4& value)
{
    // Three components are passed on, so W of the given vector has no effect.
    if (property) property->SetDefaultValue(value[0], value[1], value[2]);
}

YRyxVector4& GetVectorDefault(const YRyxUserProperty* property, YRyxVector4& value)
{
    // When the property is missing the caller's vector comes back unchanged, so it should hold a
    // sensible value before the call. W is never written here.
    if (property) property->GetDefaultValue(value[0], value[1], value[2]);
    return value;
}
} // namespace

void YRyxNode::SetDefaultT(const YRyxVector4& translation)
{
    SetVectorDefault(DefaultValueProperty("Lcl Translation"), translation);
}

YRyxVector4& YRyxNode::GetDefaultT(YRyxVector4& translation) const
{
    // The returned reference is the caller's own argument, not storage in the node.
    return GetVectorDefault(DefaultValueProperty("Lcl Translation"), translation);
}

void YRyxNode::SetDefaultR(const YRyxVector4& rotation)
{
    SetVectorDefault(DefaultValueProperty("Lcl Rotation"), rotation);
}

YRyxVector4& YRyxNode::GetDefaultR(YRyxVector4& rotation) const
{
    return GetVectorDefault(DefaultValueProperty("Lcl Rotation"), rotation);
}

void YRyxNode::SetDefaultS(const YRyxVector4& scaling)
{
    SetVectorDefault(DefaultValueProperty("Lcl Scaling"), scaling);
}

YRyxVector4& YRyxNode::GetDefaultS(YRyxVector4& scaling) const
{
    return GetVectorDefault(DefaultValueProperty("Lcl Scaling"), scaling);
}

void YRyxNode::SetDefaultVisibility(double visibility)
{
    if (YRyxUserProperty* property = DefaultValueProperty("Visibility")) property->SetDefaultValue(visibility);
}

double YRyxNode::GetDefaultVisibility() const
{
    // Set beforehand, as the value is overwritten only if the property is found: a node without
    // "Visibility" reads as 1.
    double visibility = 1.0;
    if (YRyxUserProperty* property = DefaultValueProperty("Visibility")) property->GetDefaultValue(visibility);
    return visibility;
}

// ---------------------------------------------------------------------------------------------
// Rotation and inheritance settings

void YRyxNode::SetRotationActive(bool active)
{
    // Turned off, unmade limits stay as they read: off.
    if (YRyxNodeLimits* limits = (active || m_limits) ? GetLimits() : nullptr)
        limits->SetRotationLimitActive(active);
    else
        SetRotationActiveProperty(active);
}

void YRyxNode::SetUseQuaternionForInterpolation(bool use)
{
    if (YRyxNodeProperties* properties = Props())
    {
        // Declared before the write, so that it lasts until SetData has returned. SetData is a
        // call on the property, unlike the plain writes through Value() in the setters that
        // follow.
        YPlugHold hold(properties);
        properties->QuaternionInterpolate.SetData(&use, 0, nullptr, nullptr);
    }
}

bool YRyxNode::GetUseQuaternionForInterpolation() const
{
    bool use = false;
    // With no property object the answer stays false.
    if (YRyxNodeProperties* properties = Props()) properties->QuaternionInterpolate.GetData(&use, 0, nullptr, nullptr);
    return use;
}

void YRyxNode::SetRotationStiffness(const YRyxVector4& stiffness)
{
    if (YRyxNodeProperties* properties = Props())
    {
        // Written straight into the stored values. W is dropped, and GetRotationStiffness answers
        // 1 for it: setting (10, 20, 30, 0) reads back as (10, 20, 30, 1).
        properties->RotationStiffnessX.Value() = stiffness[0];
        properties->RotationStiffnessY.Value() = stiffness[1];
        properties->RotationStiffnessZ.Value() = stiffness[2];
    }
}

YRyxVector4 YRyxNode::GetRotationStiffness() const
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return YRyxVector4(0.0, 0.0, 0.0, 1.0);
    return YRyxVector4(properties->RotationStiffnessX.Value(), properties->RotationStiffnessY.Value(),
                       properties->RotationStiffnessZ.Value(), 1.0);
}

void YRyxNode::SetTransformationInheritType(ETransformInheritType type)
{
    if (YRyxNodeProperties* properties = Props()) properties->InheritType.Value() = type;
}

void YRyxNode::GetTransformationInheritType(ETransformInheritType& type) const
{
    // Without a property object the caller's variable keeps its old value, so it needs one before
    // the call.
    if (YRyxNodeProperties* properties = Props()) type = properties->InheritType.Value();
}

// ---------------------------------------------------------------------------------------------
// Synchronisation with the properties

void YRyxNode::UpdatePivotsAndLimitsFromProperties()
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return;
    // A rotation order other than XYZ is enough on its own to fill the source set, even with
    // neutral vectors.
    bool pivotInformation = properties->RotationOrder.Value() != eEulerXYZ;
    for (const PivotVector& vector : kPivotVectors)
    {
        const YgeTVector& value = (properties->*vector.property).Value();
        // Geometric scaling rests at 1, the other ten vectors at 0. GeometricScaling (1, 1, 1) is
        // therefore no pivot information, while RotationPivot (0, 0, 0.5) is.
        const double neutral = vector.field == &Pivot::mGeometricScaling ? 1.0 : 0.0;
        if (DiffersXYZ(value, YRyxVector4(neutral, neutral, neutral))) pivotInformation = true;
    }
    if (pivotInformation)
    {
        // One vector off its neutral value brings all eleven across, so that the set never mixes
        // new values with older ones.
        Pivot& source = properties->GetPivot(eSourceSet);
        for (const PivotVector& vector : kPivotVectors)
            source.*vector.field = ToVector((properties->*vector.property).Value());
        source.mRotationOrder = properties->RotationOrder.Value();
        source.mRotationSpaceForLimitOnly = properties->RotationSpaceForLimitOnly.Value();
        source.mPivotState = ePivotActive;
        // The stored matrix dates from before these values and must not be taken as current.
        source.mGlobalMatrixValid = false;
        // FindPivot is asked first because GetPivot would make the record only to reset it, and an
        // unmade one already reads as reset.
        if (properties->FindPivot(eDestinationSet)) properties->GetPivot(eDestinationSet).Reset();
    }
    else
    {
        // The limit-only flag is no pivot information, but set 0 keeps it all the same: the
        // properties are written back from the set, and the flag would be lost.
        const bool limitOnly = properties->RotationSpaceForLimitOnly.Value();
        // With the flag set and no record, one is made to hold it. With the flag clear and no
        // record, nothing is made, as the default reads false. An existing record takes the flag
        // either way, so an old true is cleared.
        if (limitOnly || properties->FindPivot(eSourceSet))
            properties->GetPivot(eSourceSet).mRotationSpaceForLimitOnly = limitOnly;
    }

    // Unmade limits read as all off, and are made only when the properties say otherwise.
    const YRyxNodeLimits* current = CurrentLimits();
    if (!current) return;
    // Flags are compared exactly, bounds within the pivot tolerance. For unmade limits,
    // "TranslationMinX" being true is enough to have them made.
    bool differs = false;
    for (const LimitProperties& channel : kLimitProperties)
    {
        const YRyxLimits& limits = current->*channel.limits;
        differs = differs || (current->*channel.getActive)() != (properties->*channel.active).Value();
        for (int axis = 0; axis < 3; ++axis)
            differs = differs || limits.mMinActive[axis] != (properties->*channel.minActive[axis]).Value() ||
                      limits.mMaxActive[axis] != (properties->*channel.maxActive[axis]).Value();
        differs = differs || DiffersXYZ((properties->*channel.minimum).Value(), limits.mMin) ||
                  DiffersXYZ((properties->*channel.maximum).Value(), limits.mMax);
    }
    // Leaving here keeps nodes with default limits free of a limits object.
    if (!differs) return;
    YRyxNodeLimits* made = GetLimits();
    // One difference anywhere rewrites all three channels, so the limits and the properties agree
    // as a whole afterwards.
    for (const LimitProperties& channel : kLimitProperties)
    {
        // The rotation flag is mirrored into "RotationActive", which it came from.
        (made->*channel.setActive)((properties->*channel.active).Value());
        YRyxLimits& limits = made->*channel.limits;
        for (int axis = 0; axis < 3; ++axis)
            limits.mMinActive[axis] = (properties->*channel.minActive[axis]).Value();
        for (int axis = 0; axis < 3; ++axis)
            limits.mMaxActive[axis] = (properties->*channel.maxActive[axis]).Value();
        limits.SetLimitMin(ToVector((properties->*channel.minimum).Value()));
        limits.SetLimitMax(ToVector((properties->*channel.maximum).Value()));
    }
}

void YRyxNode::UpdatePropertiesFromPivotsAndLimits()
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return;
    // An unmade record reads as neutral, and those values overwrite the properties. Values just
    // loaded into the properties must therefore pass through UpdatePivotsAndLimitsFromProperties
    // first: a RotationPivot of (0, 0, 5) that never reached the set would be written back as (0,
    // 0, 0).
    const Pivot& source = ReadPivotOf(properties, eSourceSet);
    for (const PivotVector& vector : kPivotVectors)
        StoreXYZ((properties->*vector.property).Value(), source.*vector.field);
    properties->RotationOrder.Value() = source.mRotationOrder;
    properties->RotationSpaceForLimitOnly.Value() = source.mRotationSpaceForLimitOnly;
    // The limits are only read here, so writing the properties does not make them.
    const YRyxNodeLimits* current = CurrentLimits();
    if (!current) return;
    for (const LimitProperties& channel : kLimitProperties)
    {
        const YRyxLimits& limits = current->*channel.limits;
        (properties->*channel.active).Value() = (current->*channel.getActive)();
        for (int axis = 0; axis < 3; ++axis)
        {
            (properties->*channel.minActive[axis]).Value() = limits.mMinActive[axis];
            (properties->*channel.maxActive[axis]).Value() = limits.mMaxActive[axis];
        }
        StoreXYZ((properties->*channel.minimum).Value(), limits.mMin);
        StoreXYZ((properties->*channel.maximum).Value(), limits.mMax);
    }
}

namespace
{
// Every value UpdatePropertiesFromPivotsAndLimits sets, in one order, for taking and putting back.
template <class Vector, class Flag, class Order>
void ForEachPivotAndLimitProperty(YRyxNodeProperties& properties, Vector&& vector, Flag&& flag, Order&& order)
{
    // The order below is the layout of the saved lists: eleven pivot vectors, then minimum and
    // maximum for each of three channels, 17 vectors or 68 numbers. The flags are the limit-only
    // one and seven per channel, 22 in all. Taking and putting back both walk through here, so a
    // change of order stays consistent between them, but values taken under one order cannot be
    // put back under another.
    for (const PivotVector& pivot : kPivotVectors)
        vector((properties.*pivot.property).Value());
    order(properties.RotationOrder.Value());
    flag(properties.RotationSpaceForLimitOnly.Value());
    for (const LimitProperties& channel : kLimitProperties)
    {
        flag((properties.*channel.active).Value());
        for (int axis = 0; axis < 3; ++axis)
        {
            // Minimum and maximum alternate by axis: flag 0 is limit-only, 1 is
            // "TranslationActive", 2 is "TranslationMinX" and 3 is "TranslationMaxX".
            flag((properties.*channel.minActive[axis]).Value());
            flag((properties.*channel.maxActive[axis]).Value());
        }
        vector((properties.*channel.minimum).Value());
        vector((properties.*channel.maximum).Value());
    }
}
} // namespace

YRyxNode::PivotAndLimitPropertyValues YRyxNode::GetPivotAndLimitPropertyValues() const
{
    PivotAndLimitPropertyValues values;
    YRyxNodeProperties* properties = Props();
    if (!properties) return values;
    // Marks that there was a property object to read; SetPivotAndLimitPropertyValues ignores
    // values without this mark.
    values.valid = true;
    // All four components are taken, W included, so that putting them back restores a vector
    // completely. These are the property values, which may differ from the pivot sets and limits
    // at that moment.
    ForEachPivotAndLimitProperty(
        *properties,
        [&values](const YgeTVector& vector)
        { values.numbers.insert(values.numbers.end(), {vector.X, vector.Y, vector.Z, vector.W}); },
        [&values](bool flag) { values.flags.push_back(flag); },
        [&values](ERotationOrder order) { values.order = order; });
    return values;
}

void YRyxNode::SetPivotAndLimitPropertyValues(const PivotAndLimitPropertyValues& values)
{
    YRyxNodeProperties* properties = Props();
    if (!properties || !values.valid) return;
    // Running positions in the two lists; they advance only as values are used, in step with the
    // walk.
    std::size_t number = 0, flag = 0;
    // Writes the properties alone. The pivot sets and limits keep their contents until
    // UpdatePivotsAndLimitsFromProperties is called.
    ForEachPivotAndLimitProperty(
        *properties,
        [&](YgeTVector& vector)
        {
            // A vector is put back whole or not at all: from a list of 14 numbers the first three
            // vectors are filled, and the rest keep their values.
            if (number + 4 > values.numbers.size()) return;
            vector.X = values.numbers[number++];
            vector.Y = values.numbers[number++];
            vector.Z = values.numbers[number++];
            vector.W = values.numbers[number++];
        },
        [&](bool& value)
        {
            // When the list runs out, the remaining flags stay as they are.
            if (flag < values.flags.size()) value = values.flags[flag++];
        },
        [&](ERotationOrder& order) { order = values.order; });
}

} // namespace ryxsdk_600
