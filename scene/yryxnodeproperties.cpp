// The node's property object: built-in properties with their accessors, the animatable ones, the
// pivot records and the connection checks between nodes.
#include "scene/yryxnodeproperties.h"

#include <atomic>
#include <cstring>

#include "objectmodel/ydatatypes.h"
#include "objectmodel/yplugfilter.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxNodeProperties, YRyxPropertyHandler)

namespace
{

// The animatable properties, made after the built-in ones.
YDataType* const* AnimatableTypes()
{
    // The pointers are read once, on the first call, and kept, so the DataType members have to be
    // set by then. The constructor gets here after YRyxSceneModel_RegisterClasses().
    static YDataType* const types[] = {YDataTypeLclTranslation::DataType, YDataTypeLclRotation::DataType,
                                       YDataTypeLclScaling::DataType, YDataTypeVisibility::DataType};
    return types;
}
// Indexed by EAnimatable and in step with AnimatableTypes(): a new entry needs the same position
// in both and in the enumeration.
const char* const kAnimatableNames[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};

} // namespace

// Exact, and the fourth component counts: a zero vector with W of 0 differs from the zeros of a
// reset pivot, whose W is 1.
bool operator!=(const YgeTVector& a, const YRyxVector4& b)
{
    return a.X != b[0] || a.Y != b[1] || a.Z != b[2] || a.W != b[3];
}

void YRyxNodeProperties::YRyxPivot::Reset()
{
    const YRyxVector4 zero(0.0, 0.0, 0.0, 1.0);
    mRotationOffset = mRotationPivot = mRotationPivotUpdateOffset = zero;
    mPreRotation = mPostRotation = zero;
    mScalingOffset = mScalingPivot = mScalingPivotUpdateOffset = zero;
    mGeometricTranslation = mGeometricRotation = zero;
    mGeometricScaling = YRyxVector4(1.0, 1.0, 1.0, 1.0);
    mRotationOrder = eEulerXYZ;
    mRotationSpaceForLimitOnly = false;
    mGlobalMatrix = YRyxMatrix();
    // The matrix was just replaced by a default one, so it must not be taken for a computed
    // result.
    mGlobalMatrixValid = false;
    // A set in this state is not active, so readers such as ValuesOf and YRyxLocalPlacement pass
    // over its pivot values.
    mPivotState = YRyxNode::ePivotReference;
}

// Creates the record on first request, so even a caller that just wants to read allocates one
// here. A set other than the destination set falls to slot 0.
YRyxNodeProperties::YRyxPivot& YRyxNodeProperties::GetPivot(YRyxNode::EPivotSet set)
{
    std::unique_ptr<YRyxPivot>& pivot = m_pivots[set == YRyxNode::eDestinationSet ? 1 : 0];
    if (!pivot) pivot = std::make_unique<YRyxPivot>();
    return *pivot;
}

// One read-only record for the whole program, made on the first call, holding the values of a
// pivot without needing a record in a node.
const YRyxNodeProperties::YRyxPivot& YRyxNodeProperties::DefaultPivot()
{
    static const YRyxPivot reset;
    return reset;
}

// ---------------------------------------------------------------------------------------------
// Accessors

#define YRYX_NODE_ACCESSORS(Type, Name, PropertyType, Flags) YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxNodeProperties, Type, Name)
// The same two property lists drive the accessors here and the count and the registration in the
// constructor, so an entry added to a list reaches the three together.
YRYX_NODE_PROPERTIES_BEFORE_LISTS(YRYX_NODE_ACCESSORS)
YRYX_NODE_PROPERTIES_AFTER_LISTS(YRYX_NODE_ACCESSORS)
#undef YRYX_NODE_ACCESSORS

const char* YRyxNodeProperties::RotationOrderAsString(int value)
{
    static const char* const kTexts[] = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                         "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
    // The bound follows the table's length: values 0 to 6 have a text, while -1 or 7 gives null,
    // which callers must expect.
    return value >= 0 && value < int(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[value] : nullptr;
}

const char* YRyxNodeProperties::InheritTypeAsString(int value)
{
    if (value == eInheritRrSs || value == eInheritRSrs) return "RrSs";
    return value == eInheritRrs ? "Rrs" : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction

void YRyxRegisterBuiltInProperty(YObject* owner, YProperty& property, const char* name, YPropertyGetFunc getter,
                                 YPropertySetFunc setter, yPropertyType type, uint32_t flags)
{
    // The property is described fully before it joins the list. The list receives the address of
    // the caller's object, which must therefore stay in place for as long as it is listed.
    property.SetPropertyInfo(name, owner, getter, setter);
    property.SetPropertyType(type);
    property.SetPropertyFlag(flags);
    owner->PropertyAddToList(&property);
}

void YRyxAppendProperties(YObject* owner, void* list)
{
    if (!list) return;
    // The cast is unchecked: list has to point to an array of YProperty pointers. Properties are
    // added behind what the array already holds.
    auto* properties = static_cast<YArrayTemplate<YProperty*>*>(list);
    for (int i = 0; i < owner->GetPropertyCount(); ++i)
        YAppend(*properties, owner->GetProperty(i));
}

void YRyxNodeProperties::RegisterObjectList(YPropertyObjectList& list, const YPropertyInfo* shared)
{
    // The description Init, SetPropertyInfo (name, this) and SetPropertyType (object) give it.
    list.SetSharedPropertyInfo(shared, this);
    list.SetContentSpec(1, ClassId);
    // Filters by the class of node property objects; the checks between two particular nodes are
    // made in PlugNotify.
    list.SetFilter(YPlug_GetFilter(ClassId), yTypePlain);
    list.SetDirection(yDirectionSrc);
    list.SetPropertyFlag(ePropertyFlagBuiltIn);
    PropertyAddToListWhileMade<YRyxNodeProperties>(&list);
}

// The order of registration is the order in the property list: the built-in properties before the
// lists, the two object lists, the remaining built-in ones and last the animatable four.
YRyxNodeProperties::YRyxNodeProperties(YRyxNode* owner) : m_owner(owner)
{
    YRyxSceneModel_RegisterClasses();
    // The built-in properties, the two lists and the animatable properties: the list is made once.
#define YRYX_NODE_COUNT(Type, Name, PropertyType, Flags) +1
    // Each list entry expands to +1, so three entries add 3; the 2 stands for LookAtProperty and
    // UpVectorProperty. A property registered outside the macros has to be added to this sum, or
    // the reserved room falls short.
    ReservePropertyList(GetPropertyCount() YRYX_NODE_PROPERTIES_BEFORE_LISTS(YRYX_NODE_COUNT) + 2 +
                        YRYX_NODE_PROPERTIES_AFTER_LISTS(YRYX_NODE_COUNT) + eAnimatableCount);
#undef YRYX_NODE_COUNT
#define YRYX_NODE_REGISTER(Type, Name, PropertyType, Flags)                                                  \
    YRYX_REGISTER_PROPERTY(YRyxNodeProperties, Type, Name, PropertyType, Flags)
    YRYX_NODE_PROPERTIES_BEFORE_LISTS(YRYX_NODE_REGISTER)
    static const uint32_t kListFlags = YPropertyInfo::eList | YPropertyInfo::eObjectList;
    // Made by the first node constructed and then used by the later ones too, so it must not be
    // altered or deleted for the sake of one node.
    static const YPropertyInfo* const lookAt =
        YPropertyInfo::MakeShared("LookAtProperty", nullptr, nullptr, ePropertyObject, kListFlags);
    static const YPropertyInfo* const upVector =
        YPropertyInfo::MakeShared("UpVectorProperty", nullptr, nullptr, ePropertyObject, kListFlags);
    RegisterObjectList(LookAtProperty, lookAt);
    RegisterObjectList(UpVectorProperty, upVector);
    YRYX_NODE_PROPERTIES_AFTER_LISTS(YRYX_NODE_REGISTER)
#undef YRYX_NODE_REGISTER
    RotationOrder.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxNodeProperties::RotationOrderAsString));
    InheritType.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxNodeProperties::InheritTypeAsString));
    SetShow(true);
    SetNegativePercentShapeSupport(true);

    // Their names differ from the built-in ones': they are made without a search, and found again
    // without one.
    // Every node's are described alike: they share the descriptions of the first node's.
    static std::atomic<const YPropertyInfo*> shared[eAnimatableCount];
    for (int i = 0; i < eAnimatableCount; ++i)
    {
        // The acquire load pairs with the exchange below: a thread that sees the pointer also sees
        // the finished description behind it.
        const YPropertyInfo* model = shared[i].load(std::memory_order_acquire);
        if (model)
        {
            // Made from the shared description at once: no description or name to copy and free.
            YProperty* property = CreateFixedPropertyFromSharedWhileMade<YRyxNodeProperties>(model);
            if (property) property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
            m_animatable[i] = property;
            continue;
        }
        YDataType* type = AnimatableTypes()[i];
        YProperty* property =
            CreateFixedPropertyFromType(kAnimatableNames[i], DataTypeToPropertyType(type), type, true);
        if (property)
        {
            property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
            // Copied after name, type and the animated flag are in place, so that later nodes
            // start from a complete description.
            const YPropertyInfo* made =
                YPropertyInfo::MakeShared(*static_cast<const YProperty*>(property)->GetPropertyInfo());
            // Two threads may both build a first node. One exchange succeeds; the other fails,
            // loads the winner's pointer into model, and that thread deletes its own copy. Both
            // properties then share the same description.
            if (shared[i].compare_exchange_strong(model, made, std::memory_order_acq_rel))
                model = made;
            else
                delete made;
            property->ShareDescription(model);
        }
        // Stored even when null, which FindAnimatable takes as a known absence.
        m_animatable[i] = property;
    }
    // Taken after the last property has been added. An earlier count would already be out of date
    // and make the first FindAnimatable search by name.
    m_animatableFoundAt = GetPropertyListChangeCount();
    m_animatableFound = true;
    // Scaling and visibility start at 1, so that a new node is neither collapsed nor hidden.
    if (YProperty* scaling = FindAnimatable(eLclScaling))
    {
        YgeTVector one{1.0, 1.0, 1.0, 1.0};
        scaling->SetData(&one, 0, nullptr, nullptr);
    }
    if (YProperty* visibility = FindAnimatable(eVisibility))
    {
        // The value is passed by address, so its layout must match the property's type: one double
        // here, four components for the scaling.
        double one = 1.0;
        visibility->SetData(&one, 0, nullptr, nullptr);
    }
}

// The index is not checked: which must be below eAnimatableCount.
const char* YRyxNodeProperties::GetAnimatableName(EAnimatable which)
{
    return kAnimatableNames[which];
}

YProperty* YRyxNodeProperties::FindAnimatable(EAnimatable which)
{
    // A name changed behind the list's back (through the description) is searched for again.
    YProperty* kept = m_animatable[which];
    // The change count is compared before the name is read, so a pointer kept from an older list
    // is not followed. A null is trusted as well while the list is unchanged, which spares a
    // search for a missing property.
    if (m_animatableFound && m_animatableFoundAt == GetPropertyListChangeCount() &&
        (!kept || std::strcmp(kept->GetPropertyName(), kAnimatableNames[which]) == 0))
        return kept;
    // One count stands for the four entries, so they are looked up together; refreshing just the
    // requested one would mark the others as current too.
    for (int i = 0; i < eAnimatableCount; ++i)
        m_animatable[i] = FindPropertyByName(kAnimatableNames[i]);
    m_animatableFoundAt = GetPropertyListChangeCount();
    m_animatableFound = true;
    // The kept user properties were matched to the old pointers and have to be found again.
    m_userPropertiesFound = false;
    return m_animatable[which];
}

YRyxUserProperty* YRyxNodeProperties::FindAnimatableUserProperty(EAnimatable which)
{
    // Comes first because it can clear m_userPropertiesFound, which the check below relies on.
    YProperty* property = FindAnimatable(which);
    if (!m_owner || !property) return nullptr;
    // The kept results hold while the owner's property list and the rebind count are unchanged.
    // The rebind count belongs to the class and not to one node, so a rebinding elsewhere can
    // cause a new search here as well.
    if (!m_userPropertiesFound || m_userPropertiesFoundAt != m_owner->GetPropertyChangeCount() ||
        m_userPropertiesRebinds != YRyxUserProperty::GetRebindCount())
    {
        FindAnimatableUserProperties();
        m_userPropertiesFoundAt = m_owner->GetPropertyChangeCount();
        m_userPropertiesRebinds = YRyxUserProperty::GetRebindCount();
        m_userPropertiesFound = true;
    }
    // Kept only while bound to it: a property destroyed since reads as unbound.
    YRyxUserProperty* kept = m_animatableUserProperties[which];
    // If the kept one is null or no longer bound to this property, the owner is asked directly;
    // the result is returned without being kept.
    return kept && *kept == property ? kept : m_owner->GetProperty(property);
}

// Takes over results the caller already has, saving the search. found must hold eAnimatableCount
// entries in the order of EAnimatable. They are not checked here: FindAnimatableUserProperty tests
// the binding on use, and a null entry makes it ask the owner.
void YRyxNodeProperties::KeepAnimatableUserProperties(YRyxUserProperty* const* found)
{
    if (!m_owner) return;
    for (int i = 0; i < eAnimatableCount; ++i)
        m_animatableUserProperties[i] = found[i];
    m_userPropertiesFoundAt = m_owner->GetPropertyChangeCount();
    m_userPropertiesRebinds = YRyxUserProperty::GetRebindCount();
    m_userPropertiesFound = true;
}

// Expects a non-null owner and an up-to-date m_animatable; FindAnimatableUserProperty sees to both
// before calling.
void YRyxNodeProperties::FindAnimatableUserProperties()
{
    // Longer lists are indexed by the node itself.
    constexpr int kWalkedUpTo = 64;
    const int count = m_owner->GetPropertyCount();
    // With 64 user properties the list is walked once; with 65 the owner is asked for each of the
    // four.
    if (count > kWalkedUpTo)
    {
        for (int i = 0; i < eAnimatableCount; ++i)
            m_animatableUserProperties[i] = m_animatable[i] ? m_owner->GetProperty(m_animatable[i]) : nullptr;
        return;
    }
    // One walk for the four: the first user property bound to each, as GetProperty finds it.
    int missing = 0;
    for (int i = 0; i < eAnimatableCount; ++i)
    {
        m_animatableUserProperties[i] = nullptr;
        // Counts the properties there is something to find for. Without this an absent animatable
        // property would keep the walk going to the end of the list.
        if (m_animatable[i]) ++missing;
    }
    for (int j = 0; j < count && missing > 0; ++j)
    {
        YRyxUserProperty* user = m_owner->GetProperty(j);
        YProperty* bound = user ? user->GetBoundProperty() : nullptr;
        if (!bound) continue;
        for (int i = 0; i < eAnimatableCount; ++i)
        {
            // An entry already filled is left alone, so the first user property in list order wins
            // when several are bound to the same property.
            if (bound != m_animatable[i] || m_animatableUserProperties[i]) continue;
            m_animatableUserProperties[i] = user;
            --missing;
        }
    }
}

YRyxNodeProperties::~YRyxNodeProperties()
{
    // Destroy takes the list apart first; a plain delete must not leave the built-in members,
    // which go with this object, in it.
    if (GetPropertyCount() > 0) DestructProperties();
}

// ---------------------------------------------------------------------------------------------
// Owner and connections

YRyxObject* YRyxNodeProperties::GetYRyxObject()
{
    return m_owner;
}

void YRyxNodeProperties::DefaultValueChanged(YRyxUserProperty* property)
{
    if (m_owner) m_owner->PropertyDefaultValueChanged(property);
}

// Keeps the node hierarchy and the registries in step with connections between property objects. A
// request that would break them is refused with 0; a finished connection or disconnection changes
// the peer's registry. What is not refused goes on to YObject.
int YRyxNodeProperties::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                   YPlug* peer, yConnectionType type, YPlug* other)
{
    YRyxNode* node = m_owner;
    YRyxNode* peerNode = nullptr;
    // The cast relies on the class test before it. For other peers, and for plugs other than this
    // object, peerNode stays null and the event passes straight to the base class.
    if (plug == this && node && peer && peer->Is(ClassId))
        peerNode = static_cast<YRyxNodeProperties*>(peer)->GetYRyxNode();
    if (peerNode)
    {
        switch (action)
        {
        case yRequestValidSrc:
        {
            // Two nodes that belong to no registry do not count as sharing one, so they can still
            // be connected.
            const bool sameRegistry = node->GetEntity() && node->GetEntity() == peerNode->GetEntity();
            // A registry's root stays the top of its scene: as a child it would leave its
            // registry without root and without nodes.
            const bool root = peerNode->GetEntity() && peerNode->GetEntity()->GetRootNode() == peerNode;
            // A node under itself or under one of its descendants would make the walks endless.
            if (sameRegistry || root || node->IsSelfOrAncestor(peerNode))
            {
                // The three refusals report the same error, so the caller cannot tell from it
                // which check failed.
                node->GetError().SetLastErrorID(YRyxNode::eCyclicGraph);
                return 0;
            }
            break;
        }
        case yConnectSrcEnd:
            // Done at the end of connecting, once the request has been accepted: the peer joins
            // the registry of its new parent, or has none if the parent has none.
            peerNode->SetEntity(node->GetEntity(), false);
            break;
        case yDisconnectSrcEnd:
            // A node taken out belongs to no registry, which lets a later connection to a node of
            // the old one pass the sameRegistry test.
            peerNode->SetEntity(nullptr, false);
            break;
        default:
            break;
        }
    }
    // An accepted request is still put to the base class, whose answer becomes the result.
    return YObject::PlugNotify(callstack, action, plug, index, peer, type, other);
}

} // namespace ryxsdk_600
