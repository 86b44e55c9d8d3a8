// The node: construction and destruction, hierarchy through the property objects, attribute,
// targets, display, child names, character back-references, selection, channels and reset.
#include "scene/yryxnode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <typeinfo>

#include "character/yryxcharacter.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yslabpool.h"
#include "scene/yryxattributechannels.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodefinder.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxfile/yryx.h"

namespace ryxsdk_600
{

namespace
{

const char* const kNodeErrorTable[] = {
    "Take node error",
    "Node name clash",
    "Material name clash",
    "Texture name clash",
    "Video name clash",
    "Target node is not a child of this object",
    "Operation with a target of the entity would generate a cyclic graph",
    "Index out of range",
};
constexpr int kNodeErrorCount = int(sizeof(kNodeErrorTable) / sizeof(kNodeErrorTable[0]));

// Handle slots taken at once for a node's property object: its properties and itself (55), with
// room to spare; those left over go back.
constexpr int kPropertyObjectPlugs = 64;

// The node whose property object a plug of a node-filtered list is.
YRyxNode* NodeOf(YPlug* plug)
{
    return plug ? static_cast<YRyxNodeProperties*>(plug)->GetYRyxNode() : nullptr;
}

// The animatable properties whose channels the node builds itself.
const char* const kOwnChannelProperties[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};

bool IsOwnChannelProperty(const char* name)
{
    for (const char* own : kOwnChannelProperties)
        if (std::strcmp(own, name) == 0) return true;
    return false;
}

// The "Transform" channel (T, R and S, each with X, Y and Z) and the "Visibility" channel, as
// AddChannels builds them.
struct TransformChannel
{
    const char* name;
    YRyxNodeProperties::EAnimatable property;
    YDataType* type;
    int layerType;
    double start;
};
const TransformChannel* TransformChannels()
{
    static const TransformChannel channels[] = {
        {"T", YRyxNodeProperties::eLclTranslation, YDataTypeLclTranslation::DataType, YFCurveNode::eLAYER_ADDITIVE,
         0.0},
        {"R", YRyxNodeProperties::eLclRotation, YDataTypeLclRotation::DataType, YFCurveNode::eLAYER_EULER_ROTATION,
         0.0},
        {"S", YRyxNodeProperties::eLclScaling, YDataTypeLclScaling::DataType, YFCurveNode::eLAYER_MULTIPLICATIVE,
         1.0},
    };
    return channels;
}

YFCurveNode* ChannelWithCurve(const char* name, YDataType* type, int layerType, double value, const float* color)
{
    YFCurveNode* channel = YFCurveNodeCreate(name, type, layerType, 0);
    YFCurve* curve = YFCurveCreate();
    curve->SetValue(value);
    curve->SetColor(color);
    channel->FCurveSet(curve, false);
    return channel;
}

// Made on first use and kept to the end: one may go after everything else, from any thread.
YSlabPool& NodePool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(YRyxNode), alignof(YRyxNode), true);
    return *pool;
}

} // namespace

void* YRyxNode::operator new(std::size_t size)
{
    return NodePool().AllocateSized(size);
}

void YRyxNode::operator delete(void* node, std::size_t size)
{
    YSlabPool::FreeSized(node, size, sizeof(YRyxNode));
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

YRyxNode::YRyxNode(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_childNames(16), m_error(kNodeErrorTable, kNodeErrorCount)
{
    try
    {
        {
            // The property object and its properties are some fifty plugs: they take their handle
            // slots under one lock.
            const YHdlSlotBatch slots(kPropertyObjectPlugs);
            m_properties = new YRyxNodeProperties(this);
        }
        m_propertiesHandle = HdlYPlug(m_properties);
        // A new property object already holds what Reset writes, but the geometric scaling; the four
        // values Reset writes with notifications are already theirs, and nothing can listen yet. It is
        // shown and fully visible already, and has no user property yet: no visibility to write.
        m_properties->SetGeometricScaling(YgeTVector{1.0, 1.0, 1.0, 1.0});
        Init();
        SetShadingMode(eShadingLit);
        PublishBuiltInProperties();
    }
    catch (...)
    {
        // No destructor runs for a node whose making failed (for memory): its property object
        // forgets it here, as the destructor has it do, or the user properties made for its
        // properties, which the manager lists, would lead to a node that was never made.
        if (YRyxNodeProperties* properties = m_properties)
        {
            m_properties = nullptr;
            properties->ForgetOwner();
            YObject::LetPropertiesLeaveQuietly(*properties);
            YObject::DestroyAfterDestruct(*properties);
        }
        throw;
    }
}

YRyxNode::~YRyxNode()
{
    // The property object and its properties give their handle slots back under one lock.
    const YHdlReleaseBatch slots;
    // Its children left with the property object's connections; the node leaves its registry.
    if (m_entity) m_entity->RemoveNode(this);
    // The characters forget this node; the records go first, so nothing finds them meanwhile.
    const std::unique_ptr<YRyxCharacterLinks> links = std::move(m_characterLinks);
    for (const YRyxLinkToCharacter& link : links ? links->GetAll() : std::vector<YRyxLinkToCharacter>())
    {
        link.character->BackReferenceRemoved(this);
        link.character->ForgetNode(this, link.kind, link.nodeId, link.subIndex);
    }
    if (m_attribute && m_attribute->m_node == this)
    {
        // The node's registry no longer counts what its geometry names.
        if (YRyxGeometry* geometry = GetGeometry()) geometry->MoveToEntity(nullptr);
        m_attribute->m_node = nullptr;
    }
    m_attribute = nullptr;
    m_limitsGone = true;
    delete m_limits;
    m_limits = nullptr;
    // The property object may outlive the node while it is notifying: it forgets the node first.
    if (YRyxNodeProperties* properties = Props())
    {
        properties->ForgetOwner();
        YObject::LetPropertiesLeaveQuietly(*properties);
        YObject::DestroyAfterDestruct(*properties);
    }
    m_properties = nullptr;
    for (int i = m_childNames.GetCount() - 1; i >= 0; --i)
        delete m_childNames[i];
    m_childNames.Clear();
}

void YRyxNode::Destruct()
{
    const YHdlReleaseBatch slots;
    if (YRyxNodeProperties* properties = Props())
    {
        YObject::LetPropertiesLeaveQuietly(*properties);
        properties->Destruct();
    }
}

// In the constructor the walk's calls are this class's: CreateYRyxUserProperty gives the manager's,
// PropertyAdded is the take container's, which does nothing for a bound property that is not
// animatable. With the manager's own AllocateYRyxUserProperty nothing calls out but PropertyAdded for
// an animatable property, so the checks of the walk are needed only after that; the user
// properties, their order, the calls made and what they hear are the walk's. Anything changed by
// that call-out, or a derived manager, leaves the rest to the walk.
void YRyxNode::PublishBuiltInProperties()
{
    YRyxSdkManager& manager = GetSdkManager();
    YRyxNodeProperties* handler = Props();
    if (!handler || typeid(manager) != typeid(YRyxSdkManager) || GetPropertyCount() != 0 || IsDestroyPending())
    {
        PublishProperties();
        return;
    }
    Hold hold(this);
    const HdlYPlug handlerHandle(handler);
    const int count = handler->GetPropertyCount();
    ReserveProperties(count);
    const uint64_t rebinds = YRyxUserProperty::GetRebindCount();
    const uint32_t listChanges = handler->GetPropertyListChangeCount();
    // The first user property bound to each animatable property, as the handler's walk would find
    // it once the list is made: kept at the end, so that the walk is not needed.
    constexpr int kAnimatable = YRyxNodeProperties::eAnimatableCount;
    YProperty* animatable[kAnimatable];
    std::copy_n(handler->AnimatableAsFound(), kAnimatable, animatable);
    YRyxUserProperty* animatableUsers[kAnimatable] = {};
    for (int i = 0; i < count; ++i)
    {
        YProperty* property = handler->GetProperty(i);
        if (!property) continue;
        YRyxUserProperty* userProperty = manager.CreateYRyxUserProperty(property);
        if (!userProperty) continue;
        userProperty->SetPropertyHandler(handler);
        if (!(*userProperty == property))
        {
            // Not bound to it: the walk searches from here on.
            AddProperty(userProperty);
            PublishPropertiesFrom(i + 1);
            return;
        }
        if (!property->GetFlag(YPropertyInfo::eAnimatable))
        {
            AttachUnattachedProperty(userProperty);
            continue;
        }
        for (int k = 0; k < kAnimatable; ++k)
            if (property == animatable[k] && !animatableUsers[k]) animatableUsers[k] = userProperty;
        const uint32_t changes = GetPropertyChangeCount() + 1;
        AddUnattachedProperty(userProperty);
        if (IsDestroyPending() || !handlerHandle.IsValid() || rebinds != YRyxUserProperty::GetRebindCount() ||
            listChanges != handler->GetPropertyListChangeCount() || changes != GetPropertyChangeCount())
        {
            PublishPropertiesFrom(i + 1);
            return;
        }
    }
    // An animatable property not flagged so was not looked at: the walk finds its user property.
    for (int k = 0; k < kAnimatable; ++k)
        if (animatable[k] && !animatableUsers[k]) return;
    handler->KeepAnimatableUserProperties(animatableUsers);
}

YRyxNodeProperties* YRyxNode::Props() const
{
    return m_propertiesHandle.IsValid() ? m_properties : nullptr;
}

YRyxNodeLimits* YRyxNode::GetLimits() const
{
    if (!m_limits && !m_limitsGone)
    {
        // As a node's own would read: all off. "RotationActive" is left as it stands: a node's own
        // wrote false there only while the node was made.
        m_limits = new YRyxNodeLimits(nullptr);
        m_limits->mLimitedNode = const_cast<YRyxNode*>(this);
    }
    return m_limits;
}

const YRyxNodeLimits* YRyxNode::CurrentLimits() const
{
    static const YRyxNodeLimits unmade(nullptr);
    if (m_limits) return m_limits;
    return m_limitsGone ? nullptr : &unmade;
}

YRyxPropertyHandler* YRyxNode::GetPropertyHandler()
{
    return Props();
}

void YRyxNode::FillPropertyList(void* list)
{
    YRyxTakeNodeContainer::FillPropertyList(list);
    if (list && m_attribute) m_attribute->FillPropertyList(list);
}

YString YRyxNode::GetTypeName()
{
    return m_attribute ? m_attribute->GetTypeName() : YString("Null");
}

YStringList YRyxNode::GetTypeFlags()
{
    return m_attribute ? m_attribute->GetTypeFlags() : YStringListOf({"Null"});
}

YRyxUserProperty* YRyxNode::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

int YRyxNode::GetClassID()
{
    YRyxSceneModel_RegisterClasses();
    return YRyxNodeProperties::ClassId;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

YRyxNode* YRyxNode::GetParent() const
{
    YRyxNodeProperties* properties = Props();
    return properties ? NodeOf(properties->GetDst(GetClassID(), 0)) : nullptr;
}

bool YRyxNode::IsSelfOrAncestor(const YRyxNode* node) const
{
    if (!node) return false;
    if (node == this) return true;
    // An ancestor has children; a childless node is none, whatever the depth.
    if (node->GetChildCount(false) == 0) return false;
    for (const YRyxNode* up = GetParent(); up; up = up->GetParent())
        if (up == node) return true;
    return false;
}

bool YRyxNode::AddChild(YRyxNode* child)
{
    if (!child || !Props() || !child->Props()) return false;
    if (IsSelfOrAncestor(child))
    {
        m_error.SetLastErrorID(eCyclicGraph);
        return false;
    }
    Hold hold(this);
    Hold holdChild(child);
    YRyxNode* parent = child->GetParent();
    std::optional<Hold> holdParent;
    int at = -1;
    if (parent)
    {
        holdParent.emplace(parent);
        for (int i = parent->GetChildCount(false); i-- > 0 && at < 0;)
            if (parent->GetChild(i) == child) at = i;
    }
    try
    {
        if (parent) parent->RemoveChild(child);
        YRyxNodeProperties* properties = Props();
        YRyxNodeProperties* childProperties = child->Props();
        if (!properties || !childProperties || !properties->ConnectSrc(childProperties, 0)) return false;
    }
    catch (const std::bad_alloc&)
    {
        // A move that ran out of memory is taken back whole: the subtree leaves this node and its
        // registry, and goes back to its place under its parent, in that parent's registry.
        // Out of every registry first (a registry refuses a parent of its own to a node it lists);
        // the walk lists the subtree's top first, so a part that joined one names it.
        if (child->GetParent() == this) RemoveChild(child);
        if (!child->GetParent() && child->m_entity) child->SetEntity(nullptr, false);
        if (parent && !child->GetParent())
            if (YRyxNodeProperties* parentProperties = parent->Props())
                parentProperties->ConnectSrcAt(at, child->Props(), 0);
        throw;
    }
    // A name clash keeps the child out of this node's registry.
    return child->m_entity == m_entity;
}

YRyxNode* YRyxNode::RemoveChild(YRyxNode* child)
{
    if (!child) return nullptr;
    YRyxNodeProperties* properties = Props();
    YRyxNodeProperties* childProperties = child->Props();
    if (properties && childProperties) properties->DisconnectSrc(childProperties);
    return child;
}

int YRyxNode::GetChildCount(bool recursive) const
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return 0;
    if (!recursive) return properties->GetSrcCount(GetClassID());
    int count = 0;
    VisitDescendants(
        [&count](YRyxNode*)
        {
            ++count;
            return true;
        });
    return count;
}

YRyxNode* YRyxNode::GetChild(int index) const
{
    YRyxNodeProperties* properties = Props();
    return properties && index >= 0 ? NodeOf(properties->GetSrc(GetClassID(), index)) : nullptr;
}

YRyxNode* YRyxNode::FindChild(const char* name, bool recursive, bool initialName) const
{
    if (!name) return nullptr;
    const YString wanted = YRyxSdkManager::PrefixName("Model::", name);
    YRyxNode* found = nullptr;
    auto matches = [&](YRyxNode* node)
    {
        const char* text = initialName ? node->GetInitialName() : node->GetName();
        if (!text || std::strcmp(text, wanted) != 0) return false;
        found = node;
        return true;
    };
    if (recursive)
    {
        VisitDescendants([&](YRyxNode* node) { return !matches(node); });
        return found;
    }
    const int count = GetChildCount(false);
    for (int i = 0; i < count; ++i)
        if (YRyxNode* child = GetChild(i); child && matches(child)) return found;
    return nullptr;
}

YRyxNode* YRyxNode::ChildNames::Find(const char* name)
{
    YRyxNodeProperties* properties = m_parent.Props();
    if (!name || !properties) return nullptr;
    const int count = properties->GetSrcCount(GetClassID());
    const uint64_t listStamp = properties->GetSrcEditStamp(GetClassID());
    const uint64_t nameCount = YRyxObject::GetNameChangeCount();
    if (!m_made || listStamp != m_listStamp || nameCount != m_nameCount || count < m_indexed)
    {
        m_first.clear();
        m_indexed = 0;
        m_listStamp = listStamp;
        m_nameCount = nameCount;
        m_made = true;
    }
    for (; m_indexed < count; ++m_indexed)
        if (YRyxNode* child = m_parent.GetChild(m_indexed))
            if (const char* text = child->GetName()) m_first.emplace(text, m_indexed);
    const YString wanted = YRyxSdkManager::PrefixName("Model::", name);
    const auto it = m_first.find(static_cast<const char*>(wanted));
    return it != m_first.end() ? m_parent.GetChild(it->second) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Attribute

YRyxNodeAttribute* YRyxNode::SetNodeAttribute(YRyxNodeAttribute* attribute)
{
    if (attribute == m_attribute) return nullptr;
    Hold hold(this);
    YRyxNodeAttribute* old = m_attribute;
    YRyxNodeAttribute::Hold holdOld(old);
    YRyxNodeAttribute::Hold holdNew(attribute);
    m_attribute = attribute;
    if (old) old->UnsetNode();
    if (attribute && m_attribute == attribute)
    {
        if (YRyxNode* other = attribute->GetNode(); other && other != this) other->SetNodeAttribute(nullptr);
        if (m_attribute == attribute && !attribute->GetNode()) attribute->SetNode(*this);
    }
    UpdateModesFromAttribute();
    // An old attribute destroyed by a call-out meanwhile is not handed back.
    return old && !old->IsDestroyPending() ? old : nullptr;
}

void YRyxNode::UpdateModesFromAttribute()
{
    const int type = m_attribute ? m_attribute->GetAttributeType() : -1;
    const int markerType = type == YRyxNodeAttribute::eMarker ? static_cast<YRyxMarker*>(m_attribute)->GetType() : -1;
    m_multiLayer = markerType == YRyxMarker::eIKEffector || markerType == YRyxMarker::eFKEffector;
    const bool singleTake = type == YRyxNodeAttribute::eLight || type == YRyxNodeAttribute::eCamera ||
                            markerType == YRyxMarker::eOpticalMarker;
    m_multiTakeMode = singleTake ? eMultiTakeOff : eMultiTakeOn;
}

namespace
{
template <class T, class... Types> T* AttributeOf(YRyxNodeAttribute* attribute, Types... types)
{
    return attribute && ((attribute->GetAttributeType() == types) || ...) ? static_cast<T*>(attribute) : nullptr;
}
} // namespace

YRyxMarker* YRyxNode::GetMarker() const
{
    return AttributeOf<YRyxMarker>(m_attribute, YRyxNodeAttribute::eMarker);
}

YRyxNull* YRyxNode::GetNull() const
{
    return AttributeOf<YRyxNull>(m_attribute, YRyxNodeAttribute::eNull);
}

YRyxSkeleton* YRyxNode::GetSkeleton() const
{
    return AttributeOf<YRyxSkeleton>(m_attribute, YRyxNodeAttribute::eSkeleton);
}

YRyxGeometry* YRyxNode::GetGeometry() const
{
    return AttributeOf<YRyxGeometry>(m_attribute, YRyxNodeAttribute::eMesh, YRyxNodeAttribute::eNurbs,
                                     YRyxNodeAttribute::ePatch);
}

YRyxMesh* YRyxNode::GetMesh() const
{
    return AttributeOf<YRyxMesh>(m_attribute, YRyxNodeAttribute::eMesh);
}

YRyxNurb* YRyxNode::GetNurb() const
{
    return AttributeOf<YRyxNurb>(m_attribute, YRyxNodeAttribute::eNurbs);
}

YRyxPatch* YRyxNode::GetPatch() const
{
    return AttributeOf<YRyxPatch>(m_attribute, YRyxNodeAttribute::ePatch);
}

YRyxOpticalReference* YRyxNode::GetOpticalReference() const
{
    return AttributeOf<YRyxOpticalReference>(m_attribute, YRyxNodeAttribute::eOpticalReference);
}

YRyxCamera* YRyxNode::GetCamera() const
{
    return AttributeOf<YRyxCamera>(m_attribute, YRyxNodeAttribute::eCamera);
}

YRyxCameraSwitcher* YRyxNode::GetCameraSwitcher() const
{
    return AttributeOf<YRyxCameraSwitcher>(m_attribute, YRyxNodeAttribute::eCameraSwitcher);
}

YRyxLight* YRyxNode::GetLight() const
{
    return AttributeOf<YRyxLight>(m_attribute, YRyxNodeAttribute::eLight);
}

// ---------------------------------------------------------------------------------------------
// Targets

void YRyxNode::ConnectTarget(YPropertyObjectList YRyxNodeProperties::*list, YRyxNode* target)
{
    YRyxNodeProperties* properties = Props();
    YRyxNodeProperties* targetProperties = target ? target->Props() : nullptr;
    if (!properties || !targetProperties) return;
    YPropertyObjectList& property = properties->*list;
    if (!property.IsConnectedSrc(targetProperties)) property.ConnectSrc(targetProperties, 0);
}

YRyxNode* YRyxNode::TargetOf(YPropertyObjectList YRyxNodeProperties::*list) const
{
    YRyxNodeProperties* properties = Props();
    return properties ? NodeOf((properties->*list).GetSrc(GetClassID(), 0)) : nullptr;
}

void YRyxNode::SetTarget(YRyxNode* target)
{
    ConnectTarget(&YRyxNodeProperties::LookAtProperty, target);
}

YRyxNode* YRyxNode::GetTarget() const
{
    return TargetOf(&YRyxNodeProperties::LookAtProperty);
}

void YRyxNode::SetTargetUp(YRyxNode* node)
{
    ConnectTarget(&YRyxNodeProperties::UpVectorProperty, node);
}

YRyxNode* YRyxNode::GetTargetUp() const
{
    return TargetOf(&YRyxNodeProperties::UpVectorProperty);
}

// ---------------------------------------------------------------------------------------------
// Display

void YRyxNode::SetVisibility(bool visible)
{
    Hold hold(this);
    if (YRyxNodeProperties* properties = Props())
    {
        properties->Show.SetData(&visible, 0, nullptr, nullptr);
    }
    if (YRyxNodeProperties* properties = Props())
    {
        if (YProperty* visibility = properties->FindAnimatable(YRyxNodeProperties::eVisibility))
            visibility->SetDouble(visible ? 1.0 : 0.0);
    }
    // The default take's channel follows, also when the property held the value already: a file
    // written from the takes must not keep the old visibility.
    YRyxNodeProperties* properties = Props();
    if (YRyxUserProperty* published =
            properties ? properties->FindAnimatableUserProperty(YRyxNodeProperties::eVisibility) : nullptr)
    {
        YRyxUserProperty::Hold holdProperty(published);
        PropertyDefaultValueChanged(published);
    }
}

bool YRyxNode::GetVisibility() const
{
    YRyxNodeProperties* properties = Props();
    YProperty* visibility = properties ? properties->FindAnimatable(YRyxNodeProperties::eVisibility) : nullptr;
    return visibility && visibility->AsDouble() != 0.0;
}

void YRyxNode::SetRotationActiveProperty(bool active)
{
    if (YRyxNodeProperties* properties = Props()) properties->SetRotationActive(active);
}

bool YRyxNode::GetRotationActive() const
{
    YRyxNodeProperties* properties = Props();
    return properties && properties->GetRotationActive();
}

// ---------------------------------------------------------------------------------------------
// Registry, child names, character back-references

bool YRyxNode::SetEntity(YRyxEntity* entity, bool asRoot)
{
    if (entity == m_entity) return true;
    // A lone node without geometry that does not become the root (a leaf added as a file is read)
    // clashes with nothing and brings no clips: it moves by itself, without a walk.
    if (!asRoot && !GetGeometry() && GetChildCount(false) == 0)
    {
        if (YRyxEntity* old = m_entity)
        {
            old->RemoveNode(this);
            m_entity = nullptr;
        }
        if (entity)
        {
            entity->AddNode(this);
            m_entity = entity;
        }
        return true;
    }
    YRyxNodeFinderDuplicateName finder(asRoot ? entity : nullptr);
    finder.Apply(this);
    // Leaving a registry clashes with nothing: a subtree whose own names repeat (renamed in
    // place) must still leave, or it would stay counted there after it was taken out.
    const std::pair<int, EError> clashes[] = {
        {finder.GetDuplicateNodeArray().GetCount(), eNodeNameClash},
        {finder.GetDuplicateTextureArray().GetCount(), eTextureNameClash},
        {finder.GetDuplicateVideoArray().GetCount(), eVideoNameClash},
        {finder.GetDuplicateMaterialArray().GetCount(), eMaterialNameClash},
    };
    for (const auto& [count, error] : clashes)
    {
        if (count > 0 && entity)
        {
            m_error.SetLastErrorID(error);
            return false;
        }
    }
    YArrayTemplate<YRyxNode*>& nodes = finder.GetNodeArray();
    // Materials and textures are counted by the geometries that name them (and their shapes),
    // which follow their nodes here; clips, which no geometry counts, move with the subtree.
    YArrayTemplate<YRyxObject*>& videos = finder.GetVideoArray();
    if (YRyxEntity* old = m_entity)
    {
        for (int i = 0; i < nodes.GetCount(); ++i)
        {
            old->RemoveNode(nodes[i]);
            nodes[i]->m_entity = nullptr;
            if (YRyxGeometry* geometry = nodes[i]->GetGeometry()) geometry->MoveToEntity(nullptr);
        }
        for (int i = 0; i < videos.GetCount(); ++i)
            old->RemoveVideo(static_cast<YRyxVideo*>(videos[i]));
    }
    if (entity)
    {
        if (asRoot)
        {
            if (YRyxNode* root = entity->GetRootNode()) root->SetEntity(nullptr, true);
            entity->Clear();
        }
        for (int i = 0; i < nodes.GetCount(); ++i)
        {
            entity->AddNode(nodes[i]);
            nodes[i]->m_entity = entity;
            if (YRyxGeometry* geometry = nodes[i]->GetGeometry()) geometry->MoveToEntity(entity);
        }
        for (int i = 0; i < videos.GetCount(); ++i)
            entity->AddVideo(static_cast<YRyxVideo*>(videos[i]));
    }
    return true;
}

int YRyxNode::AddChildName(const char* name)
{
    return m_childNames.Add(new YString(name ? name : ""));
}

const char* YRyxNode::GetChildName(unsigned index) const
{
    return index < unsigned(m_childNames.GetCount()) ? m_childNames[int(index)]->ToChars() : nullptr;
}

int YRyxNode::AddCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex)
{
    if (!character) return -1;
    if (!m_characterLinks) m_characterLinks = std::make_unique<YRyxCharacterLinks>();
    const int index = m_characterLinks->Add({character, kind, nodeId, subIndex});
    // The character learns of it, to take its records away when it goes.
    character->BackReferenceAdded(this);
    return index;
}

int YRyxNode::FindCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex) const
{
    if (!character || !m_characterLinks) return -1;
    return m_characterLinks->Find({character, kind, nodeId, subIndex});
}

int YRyxNode::RemoveCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex)
{
    if (!character || !m_characterLinks) return -1;
    const int index = m_characterLinks->Remove({character, kind, nodeId, subIndex});
    if (index >= 0) character->BackReferenceRemoved(this);
    return index;
}

void YRyxNode::DropCharacterLinks(const YRyxCharacter* character)
{
    if (m_characterLinks) m_characterLinks->RemoveAll(character);
}

bool YRyxNode::GetCharacterLink(int index, YRyxCharacter** character, int* kind, int* nodeId, int* subIndex) const
{
    if (index < 0 || index >= GetCharacterLinkCount() || !character || !kind || !nodeId || !subIndex) return false;
    const YRyxLinkToCharacter& link = m_characterLinks->At(index);
    *character = link.character;
    *kind = link.kind;
    *nodeId = link.nodeId;
    *subIndex = link.subIndex;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection and animation interval

void YRyxNode::SetSelected(bool selected, bool recursive)
{
    m_selected = selected;
    if (!recursive) return;
    VisitDescendants(
        [selected](YRyxNode* node)
        {
            node->m_selected = selected;
            return true;
        });
}

bool YRyxNode::GetSelected(bool recursive) const
{
    if (m_selected || !recursive) return m_selected;
    return !VisitDescendants([](YRyxNode* node) { return !node->m_selected; });
}

bool YRyxNode::GetAnimationIntervalRecursive(YTime& start, YTime& stop)
{
    bool any = YRyxTakeNodeContainer::GetAnimationInterval(start, stop);
    VisitDescendants(
        [&](YRyxNode* node)
        {
            any = node->YRyxTakeNodeContainer::GetAnimationInterval(start, stop) || any;
            return true;
        });
    return any;
}

bool YRyxNode::GetAnimationInterval(YTime& start, YTime& stop)
{
    YTime first = YTime::kPlusInfinity;
    YTime last = YTime::kMinusInfinity;
    if (!GetAnimationIntervalRecursive(first, last)) return false;
    start = std::min(start, first);
    stop = std::max(stop, last);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Channels

void YRyxNode::AddChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    Hold hold(this);
    YFCurveNode::Hold holdRoot(root);
    const bool isDefault = YString(take->GetName()).CompareNoCase("Default") == 0;

    double values[10];
    ReadTransformValues(values);
    AddTransformChannels(root, values, isDefault);

    YRyxNodeProperties* properties = nullptr;

    for (int i = 0; (properties = Props()) && i < properties->GetPropertyCount(); ++i)
    {
        YProperty* property = properties->GetProperty(i);
        if (property && property->IsAnimatable() && !IsOwnChannelProperty(property->GetPropertyName()))
            CreateChannelsForProperty(property, take);
    }
    if (YRyxNodeAttribute* attribute = m_attribute)
    {
        YRyxNodeAttribute::Hold holdAttribute(attribute);
        attribute->AddChannels(take);
    }
}

void YRyxNode::ReadTransformValues(double values[10])
{
    YRyxNodeProperties* properties = Props();
    for (int c = 0; c < 3; ++c)
    {
        const TransformChannel& channel = TransformChannels()[c];
        double read[4] = {channel.start, channel.start, channel.start, 1.0};
        if (YProperty* property = properties ? properties->FindAnimatable(channel.property) : nullptr)
            property->GetData(read, 0, nullptr, nullptr);
        for (int axis = 0; axis < 3; ++axis)
            values[3 * c + axis] = read[axis];
    }
    YProperty* visibility = properties ? properties->FindAnimatable(YRyxNodeProperties::eVisibility) : nullptr;
    values[9] = visibility ? visibility->AsDouble() : 1.0;
}

void YRyxNode::AddTransformChannels(YFCurveNode* root, const double values[10], bool isDefault)
{
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    static const float kAxisColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    static const float kVisibilityColor[3] = {0.75f, 0.0f, 0.0f};

    // Built apart, then added: only the additions call out. The properties are looked up only for
    // the default take's callbacks.
    YRyxNodeProperties* properties = isDefault ? Props() : nullptr;
    YFCurveNode* transform = YFCurveNodeCreate("Transform", static_cast<YDataType*>(nullptr), 0, 0);
    for (int c = 0; c < 3; ++c)
    {
        const TransformChannel& t = TransformChannels()[c];
        YProperty* property = properties ? properties->FindAnimatable(t.property) : nullptr;
        YFCurveNode* channel = YFCurveNodeCreate(t.name, t.type, t.layerType, 0);
        for (int axis = 0; axis < 3; ++axis)
        {
            YFCurveNode* member = ChannelWithCurve(kAxes[axis], static_cast<YDataType*>(nullptr), 0,
                                                   values[3 * c + axis], kAxisColors[axis]);
            if (isDefault && property) RegisterDefaultTakeCallback(property, axis, member->FCurveGet());
            channel->Add(member);
        }
        transform->Add(channel);
    }
    YProperty* visibilityProperty =
        properties ? properties->FindAnimatable(YRyxNodeProperties::eVisibility) : nullptr;
    YFCurveNode* visibility = ChannelWithCurve("Visibility", YDataTypeVisibility::DataType,
                                               YFCurveNode::eLAYER_ADDITIVE, values[9], kVisibilityColor);
    if (isDefault && visibilityProperty) RegisterDefaultTakeCallback(visibilityProperty, 0, visibility->FCurveGet());
    root->Add(transform);
    root->Add(visibility);
}

// ---------------------------------------------------------------------------------------------
// The default take built at its first request

bool YRyxNode::DeferDefaultChannels()
{
    // Only the channels AddChannels makes itself are kept unbuilt: with an attribute or another
    // animatable property it builds more, and the take is built now.
    YRyxNodeProperties* properties = Props();
    if (!properties || m_attribute) return false;
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
    {
        YProperty* property = properties->GetProperty(i);
        if (property && property->IsAnimatable() && !IsOwnChannelProperty(property->GetPropertyName()))
            return false;
    }
    ReadTransformValues(m_deferredValues);
    m_keptChannels.reset();
    return true;
}

void YRyxNode::BuildDeferredChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take->GetYFCurveNode();
    if (!root) return;
    YFCurveNode::Hold holdRoot(root);
    // A take copied from the unbuilt default take gets the same tree, without its callbacks
    // (a node whose attribute keeps channels has its default take built for a copy).
    const bool isDefault = take == GetDefaultTakeNode();
    AddTransformChannels(root, m_deferredValues, isDefault);
    if (isDefault && m_attribute && m_attribute->GetNode() == this) YRyxAddKeptAttributeChannels(*m_attribute, root);
    AddKeptChannels(root, isDefault);
}

YRyxTakeNodeContainer::DeferredChannel YRyxNode::FindDeferredChannel(const char* name)
{
    // What FindRecursive finds from the root of the tree AddTransformChannels builds: the kept
    // channels T, R, S and Visibility (by name, ignoring case); "Transform" and the member
    // channels X, Y and Z, or a path, without kept values.
    // The names are ASCII and compared ignoring ASCII case only, so a match has their length: the
    // read asks this for every property, nearly all of other lengths.
    DeferredChannel found;
    if (!name) return DeferredChannel{nullptr, false, false};
    const std::size_t length = std::strlen(name);
    if (std::memchr(name, '/', length)) return found;
    if (length == 1)
    {
        const char upper = YAsciiToUpper(name[0]);
        if (upper == 'X' || upper == 'Y' || upper == 'Z') return found;
        for (int c = 0; c < 3; ++c)
            if (TransformChannels()[c].name[0] == upper) return DeferredChannel{&m_deferredValues[3 * c], true, true};
    }
    else if (length == 9 && YCompareNoCase("Transform", name) == 0)
    {
        return found;
    }
    else if (length == 10 && YCompareNoCase("Visibility", name) == 0)
    {
        return DeferredChannel{&m_deferredValues[9], false, true};
    }
    if (m_attribute && YRyxIsKeptAttributeChannel(*m_attribute, name)) return DeferredChannel{nullptr, false, true};
    if (KeptChannel* kept = FindKeptChannel(name)) return DeferredChannel{kept->values, kept->members, true};
    return DeferredChannel{nullptr, false, false};
}

// ---------------------------------------------------------------------------------------------
// Reset

bool YRyxNode::Reset()
{
    YRyxNodeProperties* properties = Props();
    if (!properties) return true;
    using P = YRyxNodeProperties;
    static void (P::*const kZeroVectors[])(YgeTVector) = {
        &P::SetRotationOffset, &P::SetRotationPivot,   &P::SetRotationPivotUpdateOffset,
        &P::SetScalingOffset,  &P::SetScalingPivot,    &P::SetScalingPivotUpdateOffset,
        &P::SetTranslationMin, &P::SetTranslationMax,  &P::SetPreRotation,
        &P::SetPostRotation,   &P::SetRotationMin,     &P::SetRotationMax,
        &P::SetScalingMin,     &P::SetScalingMax,      &P::SetGeometricTranslation,
        &P::SetGeometricRotation,
    };
    static void (P::*const kFalseFlags[])(bool) = {
        &P::SetTranslationActive, &P::SetRotationActive, &P::SetScalingActive,   &P::SetTranslationMinX,
        &P::SetTranslationMinY,   &P::SetTranslationMinZ, &P::SetTranslationMaxX, &P::SetTranslationMaxY,
        &P::SetTranslationMaxZ,   &P::SetRotationMinX,    &P::SetRotationMinY,    &P::SetRotationMinZ,
        &P::SetRotationMaxX,      &P::SetRotationMaxY,    &P::SetRotationMaxZ,    &P::SetScalingMinX,
        &P::SetScalingMinY,       &P::SetScalingMinZ,     &P::SetScalingMaxX,     &P::SetScalingMaxY,
        &P::SetScalingMaxZ,       &P::SetRotationSpaceForLimitOnly,
    };
    for (auto setter : kZeroVectors)
        (properties->*setter)(YgeTVector{0.0, 0.0, 0.0, 1.0});
    properties->SetGeometricScaling(YgeTVector{1.0, 1.0, 1.0, 1.0});
    for (auto setter : kFalseFlags)
        (properties->*setter)(false);
    properties->SetRotationOrder(eEulerXYZ);
    properties->SetAxisLen(0.0);
    properties->SetInheritType(eInheritRrSs);

    // These four are written with their notifications, whose listeners may destroy anything.
    Hold hold(this);
    YPlugHold holdProperties(properties);
    properties->QuaternionInterpolate.Set(false);
    properties->RotationStiffnessX.Set(0.0);
    properties->RotationStiffnessY.Set(0.0);
    properties->RotationStiffnessZ.Set(0.0);
    // An unmade pivot record reads as a reset one already.
    for (EPivotSet set : {eSourceSet, eDestinationSet})
        if (properties->FindPivot(set)) properties->GetPivot(set).Reset();
    return true;
}

// ---------------------------------------------------------------------------------------------
// User properties' channels and the file's default channels, kept for an unbuilt default take

namespace
{
// Member channels by member index, as user properties' channels name them.
const char* const kKeptMemberNames[3] = {"X", "Y", "Z"};
// The first kept value of the user properties' channels (three each); those before are the
// transform's nine and visibility.
constexpr int kFirstKeptUserValue = 10;

// A channel of the unbuilt tree as reading a default block into the built tree meets it. No
// member initialisers: a read sets up only the slots the node has.
struct KeptSlot
{
    const char* name;
    YDataType* type;
    int layerType;
    // The kept value of its curve; -1 for a channel without a curve (it has children).
    int value;
    KeptSlot* children;
    int childCount;
};

// The values a default block gives, in the order the built tree's curves would take them.
constexpr int kMostKeptWrites = 64;
struct KeptWrites
{
    int value[kMostKeptWrites];
    double read[kMostKeptWrites];
    int count = 0;
};
// Each user property's channel kept has room for one value of each of its members.
constexpr int kMostKeptChannels = (kMostKeptWrites - kFirstKeptUserValue) / 3;

// The child that a stored channel of that name stands for: by data type for "T", "R" and "S",
// by name ignoring case, then by the name without a suffix in parentheses.
KeptSlot* MatchKept(const KeptSlot& parent, const char* stored)
{
    YDataType* type = nullptr;
    if (std::strcmp(stored, "T") == 0) type = YDataTypeLclTranslation::DataType;
    if (std::strcmp(stored, "R") == 0) type = YDataTypeLclRotation::DataType;
    if (std::strcmp(stored, "S") == 0) type = YDataTypeLclScaling::DataType;
    for (int i = 0; type && i < parent.childCount; ++i)
        if (parent.children[i].type == type) return &parent.children[i];
    for (int i = 0; i < parent.childCount; ++i)
        if (YCompareNoCase(parent.children[i].name, stored) == 0) return &parent.children[i];
    if (const char* open = std::strchr(stored, '('))
    {
        std::size_t end = std::size_t(open - stored);
        for (int blanks = 0; blanks < 2 && end > 0 && stored[end - 1] == ' '; ++blanks)
            --end;
        const std::string base(stored, end);
        for (int i = 0; i < parent.childCount; ++i)
            if (YCompareNoCase(parent.children[i].name, base.c_str()) == 0) return &parent.children[i];
    }
    return nullptr;
}

// The next "Channel" with a block; one without is passed over, as the channel reader does.
bool BeginNextKeptChannel(YRyx& file)
{
    while (file.FieldReadBegin("Channel"))
    {
        if (file.FieldReadIsBlock()) return true;
        file.FieldReadEnd();
    }
    return false;
}

// The block of the stored channel that slot stands for, read as the built tree would take it:
// false when the tree would change otherwise than in its curves' values.
bool ReadKeptBlock(YRyx& file, const KeptSlot& slot, KeptWrites& writes)
{
    // A block that does not parse leaves the channel as it was.
    if (!file.FieldReadBlockBegin()) return true;
    const char* userName = file.FieldReadC("UserName", "");
    bool ok = !userName || !*userName;
    if (ok && slot.value >= 0 && file.FieldReadBegin("Default"))
    {
        const double value = file.FieldReadD();
        file.FieldReadEnd();
        ok = writes.count < kMostKeptWrites;
        if (ok)
        {
            writes.value[writes.count] = slot.value;
            writes.read[writes.count] = value;
            ++writes.count;
        }
    }
    // A "Default" on a channel with children makes a curve that goes at once.
    ok = ok && file.FieldReadI("LayerID", 0) == 0 && file.FieldReadI("LayerType", 0) == slot.layerType;
    while (ok && BeginNextKeptChannel(file))
    {
        const char* text = file.FieldReadC();
        const std::string stored(text ? text : "");
        if (const KeptSlot* child = MatchKept(slot, stored.c_str()))
            ok = ReadKeptBlock(file, *child, writes);
        else
            ok = slot.value >= 0; // skipped below a curve, made below a channel without one
        file.FieldReadEnd();
    }
    ok = ok && file.FieldGetInstanceCount("LayerChannel") == 0 && file.FieldReadI("TimeWarpID", 0) == 0;
    file.FieldReadBlockEnd();
    return ok;
}
} // namespace

bool YRyxNode::CopiesFromKeptState() const
{
    // The attribute's kept channels go into the default take's tree alone, with its callbacks.
    return !(m_attribute && m_attribute->KeepsChannels());
}

YRyxNode::KeptChannel* YRyxNode::FindKeptChannel(const char* name) const
{
    if (!m_keptChannels || !name) return nullptr;
    for (KeptChannel& kept : *m_keptChannels)
        if (YCompareNoCase(kept.name.c_str(), name) == 0) return &kept;
    return nullptr;
}

bool YRyxNode::KeepDeferredChannel(YRyxUserProperty* userProperty, const char* name)
{
    // Kept only where the built channel is plain: a single name, no name the default read would
    // give another layer type, a property bound (whose callbacks the channel gets) and room in
    // the file's read.
    YProperty* property = userProperty ? userProperty->GetBoundProperty() : nullptr;
    if (!property || !name || !*name || std::strchr(name, '/') || std::strstr(name, "Translation") ||
        std::strstr(name, "Scaling"))
        return false;
    if (!m_keptChannels)
    {
        m_keptChannels = std::make_unique<std::vector<KeptChannel>>();
        m_keptChannels->reserve(4);
    }
    if (m_keptChannels->size() >= std::size_t(kMostKeptChannels)) return false;
    const YRyxUserProperty::EUserPropertyType type = userProperty->GetPropertyType();
    KeptChannel kept;
    kept.name = name;
    kept.property = property;
    kept.propertyHandle = HdlYPlug(property);
    kept.members = type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor;
    m_keptChannels->push_back(std::move(kept));
    return true;
}

void YRyxNode::AddKeptChannels(YFCurveNode* root, bool isDefault)
{
    if (!m_keptChannels) return;
    for (const KeptChannel& kept : *m_keptChannels)
    {
        YFCurveNode* channel = root->CreateChild(kept.name.c_str(), !kept.members);
        for (int i = 0; i < (kept.members ? 3 : 1); ++i)
        {
            YFCurveNode* member = kept.members ? channel->CreateChild(kKeptMemberNames[i], true) : channel;
            YFCurve* curve = member->FCurveGet();
            curve->SetValue(kept.values[i]);
            if (isDefault) RegisterDefaultTakeCallback(kept.property, kept.propertyHandle, i, curve);
        }
    }
}

bool YRyxNode::ReadDeferredDefaultChannels(YRyx& file)
{
    // The kept tree below holds no attribute channels: a node whose attribute keeps some reads
    // into the built tree.
    if (!IsDefaultTakeDeferred() || (m_attribute && m_attribute->KeepsChannels())) return false;
    const int userCount = m_keptChannels ? int(m_keptChannels->size()) : 0;
    // The kept tree as the reader's matching sees it: "Transform" (T, R, S with X, Y, Z),
    // "Visibility", then the user properties' channels.
    KeptSlot members[3 * 3 + 3 * kMostKeptChannels];
    KeptSlot transform[3];
    KeptSlot top[2 + kMostKeptChannels];
    for (int c = 0; c < 3; ++c)
    {
        const TransformChannel& t = TransformChannels()[c];
        for (int axis = 0; axis < 3; ++axis)
            members[3 * c + axis] = KeptSlot{kKeptMemberNames[axis], nullptr, 0, 3 * c + axis, nullptr, 0};
        transform[c] = KeptSlot{t.name, t.type, t.layerType, -1, &members[3 * c], 3};
    }
    top[0] = KeptSlot{"Transform", nullptr, 0, -1, transform, 3};
    top[1] = KeptSlot{"Visibility", YDataTypeVisibility::DataType, YFCurveNode::eLAYER_ADDITIVE, 9, nullptr, 0};
    for (int k = 0; k < userCount; ++k)
    {
        const KeptChannel& kept = (*m_keptChannels)[std::size_t(k)];
        const int first = kFirstKeptUserValue + 3 * k;
        if (!kept.members)
        {
            top[2 + k] = KeptSlot{kept.name.c_str(), nullptr, 0, first, nullptr, 0};
            continue;
        }
        KeptSlot* axes = &members[9 + 3 * k];
        for (int axis = 0; axis < 3; ++axis)
            axes[axis] = KeptSlot{kKeptMemberNames[axis], nullptr, 0, first + axis, nullptr, 0};
        top[2 + k] = KeptSlot{kept.name.c_str(), nullptr, 0, -1, axes, 3};
    }
    const KeptSlot root{"", nullptr, 0, -1, top, 2 + userCount};

    KeptWrites writes;
    bool ok = true;
    while (ok && BeginNextKeptChannel(file))
    {
        const char* text = file.FieldReadC();
        const std::string stored(text ? text : "");
        // A channel the root lacks would be made there.
        const KeptSlot* slot = MatchKept(root, stored.c_str());
        ok = slot && ReadKeptBlock(file, *slot, writes);
        file.FieldReadEnd();
    }
    if (!ok)
    {
        // Read again into the built tree, from the first channel.
        file.FieldReadBegin("Channel", 0);
        return false;
    }
    Hold hold(this);
    for (int i = 0; i < writes.count; ++i)
        WriteKeptDefault(writes.value[i], writes.read[i]);
    return true;
}

int YRyxNode::GetKeptDefaultChannelValues(const char* name, double values[3])
{
    if (!IsDefaultTakeDeferred()) return -1;
    const DeferredChannel kept = FindDeferredChannel(name);
    if (!kept.found) return 0;
    if (!kept.values) return -1;
    const int count = kept.members ? 3 : 1;
    for (int i = 0; i < count; ++i)
        values[i] = kept.values[i];
    return count;
}

void YRyxNode::WriteKeptDefault(int index, double value)
{
    const int user = index < kFirstKeptUserValue ? -1 : (index - kFirstKeptUserValue) / 3;
    const int member = index < 9 ? index % 3 : index == 9 ? 0 : (index - kFirstKeptUserValue) % 3;
    KeptChannel* kept = user >= 0 && m_keptChannels && std::size_t(user) < m_keptChannels->size()
                            ? &(*m_keptChannels)[std::size_t(user)]
                            : nullptr;
    if (user >= 0 && !kept) return;
    if (!IsDefaultTakeDeferred())
    {
        // A call-out built the tree meanwhile: the value goes into its curve, whose callback
        // writes the property.
        YRyxTakeNode* take = GetDefaultTakeNode();
        YFCurveNode* channel = take ? take->GetYFCurveNode() : nullptr;
        if (channel && index < 9) channel = channel->FindRecursive(TransformChannels()[index / 3].name);
        if (channel && index == 9) channel = channel->FindRecursive("Visibility");
        if (channel && kept) channel = channel->FindRecursive(kept->name.c_str());
        if (channel && (index < 9 || (kept && kept->members))) channel = channel->FindRecursive(kKeptMemberNames[member]);
        YFCurve* curve = channel ? channel->FCurveGet() : nullptr;
        if (!curve) return;
        YFCurve::Hold holdCurve(curve);
        // As the curve read does it: cleared as its block begins and again as it is read.
        curve->KeyClear();
        curve->KeyClear();
        curve->SetValue(value);
        return;
    }
    YProperty* property = nullptr;
    if (kept)
    {
        kept->values[member] = value;
        if (kept->propertyHandle.IsValid()) property = kept->property;
    }
    else
    {
        m_deferredValues[index] = value;
        YRyxNodeProperties* properties = Props();
        if (properties)
            property = properties->FindAnimatable(index < 9 ? TransformChannels()[index / 3].property
                                                            : YRyxNodeProperties::eVisibility);
    }
    YRyxWriteDefaultTakeValue(property, member, value);
}

} // namespace ryxsdk_600
