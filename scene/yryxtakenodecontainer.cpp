// The take node container: takes, property channels, and the default-take callbacks that keep
// property values and default-take curves in step.
#include "scene/yryxtakenodecontainer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yslabpool.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// Member channels by member index.
const char* const kMemberNames[] = {"X", "Y", "Z", "toto"};
constexpr int kMemberNameCount = int(sizeof(kMemberNames) / sizeof(kMemberNames[0]));

// Values of these types are at most four doubles and travel as four.
bool IsVectorType(yPropertyType type)
{
    return type == ePropertyVector4D || type == ePropertyVector3D || type == ePropertyColorRGB ||
           type == ePropertyColorRGBA;
}

// The data type's member count (0 for a plain number); without one, by property type.
int MemberCount(YProperty* property)
{
    if (YDataType* type = property->GetPropertyDataType()) return type->GetMemberCount();
    switch (property->GetPropertyType())
    {
    case ePropertyVector3D:
    case ePropertyColorRGB:
        return 3;
    case ePropertyVector4D:
    case ePropertyColorRGBA:
        return 4;
    default:
        return 1;
    }
}

// A value wider than four doubles (the matrices) is never written in either direction.
bool FitsFourDoubles(YProperty* property)
{
    YDataType* type = property->GetPropertyDataType();
    return !type || type->SizeOf() <= int(4 * sizeof(double));
}

// Sets a curve's default value without its callbacks hearing it.
void WriteCurve(YFCurve* curve, double value)
{
    curve->CallbackEnable(false);
    curve->SetValue(value);
    curve->CallbackClear();
    curve->CallbackEnable(true);
}

// A property's value into its channel: members into the children's curves, a single value into
// the channel's own curve. A single value is read through the property's double conversion, so
// an int or bool property gives its number.
void WritePropertyIntoChannel(YProperty* property, YFCurveNode* channel)
{
    if (!FitsFourDoubles(property)) return;
    const int count = MemberCount(property);
    if (count == 3 || count == 4)
    {
        if (!IsVectorType(property->GetPropertyType())) return;
        double value[4] = {0.0, 0.0, 0.0, 0.0};
        property->GetData(value, 0, nullptr, nullptr);
        for (int i = 0; i < count; ++i)
            if (YFCurveNode* child = channel->Get(i))
                if (YFCurve* curve = child->FCurveGet()) WriteCurve(curve, value[i]);
    }
    else if (YFCurve* curve = channel->FCurveGet())
    {
        WriteCurve(curve, property->AsDouble());
    }
}

YFCurve* CurveOf(YFCurveNode* node)
{
    if (!node->FCurveGet()) node->FCurveSet(YFCurveCreate(), false);
    return node->FCurveGet();
}

// A user property's default value into its channel, making the member channels and curves that
// are missing.
void WriteUserPropertyIntoChannel(YRyxUserProperty* property, YFCurveNode* channel)
{
    const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
    if (type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor)
    {
        double value[3] = {0.0, 0.0, 0.0};
        property->GetDefaultValue(value[0], value[1], value[2]);
        for (int i = 0; i < 3; ++i)
        {
            YFCurveNode* child = channel->Get(i);
            if (!child)
            {
                child = YFCurveNodeCreate(kMemberNames[i], static_cast<YDataType*>(nullptr));
                channel->Add(child);
            }
            WriteCurve(CurveOf(child), value[i]);
        }
    }
    else
    {
        double value = 0.0;
        property->GetDefaultValue(value);
        WriteCurve(CurveOf(channel), value);
    }
}

// WritePropertyIntoChannel for a channel of an unbuilt tree, into its kept values.
void WritePropertyIntoKept(YProperty* property, const YRyxTakeNodeContainer::DeferredChannel& channel)
{
    if (!FitsFourDoubles(property)) return;
    const int count = MemberCount(property);
    if (count == 3 || count == 4)
    {
        if (!IsVectorType(property->GetPropertyType()) || !channel.members) return;
        double value[4] = {0.0, 0.0, 0.0, 0.0};
        property->GetData(value, 0, nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            channel.values[i] = value[i];
    }
    else if (!channel.members)
    {
        channel.values[0] = property->AsDouble();
    }
}

// WriteUserPropertyIntoChannel for a channel of an unbuilt tree, into its kept values; false,
// with nothing written, when the write would add curves or member channels.
bool WriteUserPropertyIntoKept(YRyxUserProperty* property, const YRyxTakeNodeContainer::DeferredChannel& channel)
{
    const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
    const bool members = type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor;
    if (members != channel.members) return false;
    if (members)
    {
        double value[3] = {0.0, 0.0, 0.0};
        property->GetDefaultValue(value[0], value[1], value[2]);
        for (int i = 0; i < 3; ++i)
            channel.values[i] = value[i];
    }
    else
    {
        double value = 0.0;
        property->GetDefaultValue(value);
        channel.values[0] = value;
    }
    return true;
}

// A default-take curve's value into its member of the property. A plain number's data type counts
// no members: it holds one value. Int, bool and enum properties take the value truncated toward
// zero; vectors and colours change the one member.
void WriteCurveIntoProperty(YProperty* property, int member, double value)
{
    if (!FitsFourDoubles(property)) return;
    const bool vector = IsVectorType(property->GetPropertyType());
    int count = vector ? 4 : 1;
    if (YDataType* type = property->GetPropertyDataType()) count = std::max(1, type->GetMemberCount());
    if (member < 0 || member >= count) return;
    if (vector)
    {
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        property->GetData(values, 0, nullptr, nullptr);
        values[member] = value;
        property->SetData(values, 0, nullptr, nullptr);
    }
    else if (count == 1)
    {
        property->SetDouble(value);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Default-take callbacks

void DefaultTakeValueChangedCallback(YFCurve* curve, YFCurveEvent* event, void* data)
{
    if (!curve || !event || !data) return;
    auto* record = static_cast<YRyxDefaultTakeCallback*>(data);
    // Everything the write needs is taken first: the record may be freed below, and the write
    // calls out to listeners that may destroy anything.
    const bool write = (event->mType & YFCurveEvent::eDEFAULT_VALUE) != 0;
    YProperty* property = record->property;
    const HdlYPlug propertyHandle = record->propertyHandle;
    const int member = record->member;
    const double value = record->curve ? record->curve->GetValueD() : curve->GetValueD();
    if (event->mType & YFCurveEvent::eDESTROY) record->container->UnregisterDefaultTakeCallback(record);
    if (write && property && propertyHandle.IsValid()) WriteCurveIntoProperty(property, member, value);
}

void YRyxWriteDefaultTakeValue(YProperty* property, int member, double value)
{
    if (property) WriteCurveIntoProperty(property, member, value);
}

namespace
{
// Made on first use and kept to the end: a record may outlive its container's manager.
YSlabPool& DefaultTakeRecordPool()
{
    static YSlabPool* const pool =
        new YSlabPool(sizeof(YRyxDefaultTakeCallback), alignof(YRyxDefaultTakeCallback), true);
    return *pool;
}
} // namespace

// Never derived from: the size asked is always the pool's.
void* YRyxDefaultTakeCallback::operator new(std::size_t)
{
    void* record = DefaultTakeRecordPool().Allocate();
    if (!record) throw std::bad_alloc();
    return record;
}

void YRyxDefaultTakeCallback::operator delete(void* record)
{
    YSlabPool::Free(record);
}

namespace
{
constexpr std::size_t kNotListed = std::size_t(-1);
// A built default take registers its transform's ten channels and most often a few user
// properties' besides: the list starts with room for them rather than growing one by one.
constexpr std::size_t kFirstCallbackRoom = 16;
} // namespace

std::size_t YRyxTakeNodeContainer::FindCallback(const YRyxDefaultTakeCallback* record) const
{
    const std::size_t place = record->place;
    return place < m_callbacks.size() && m_callbacks[place] == record ? place : kNotListed;
}

void YRyxTakeNodeContainer::RegisterDefaultTakeCallback(YProperty* property, int member, YFCurve* curve)
{
    if (!property || !curve) return;
    RegisterDefaultTakeCallback(property, HdlYPlug(property), member, curve);
}

void YRyxTakeNodeContainer::RegisterDefaultTakeCallback(YProperty* property, const HdlYPlug& handle, int member,
                                                        YFCurve* curve)
{
    if (!property || !curve) return;
    if (m_callbacks.capacity() == 0) m_callbacks.reserve(kFirstCallbackRoom);
    auto* record = new YRyxDefaultTakeCallback{property, member, curve, this, handle, m_callbacks.size()};
    m_callbacks.push_back(record);
    curve->CallbackRegister(&DefaultTakeValueChangedCallback, record);
}

void YRyxTakeNodeContainer::UnregisterDefaultTakeCallback(YRyxDefaultTakeCallback*& record)
{
    if (!record) return;
    const std::size_t place = FindCallback(record);
    if (place == kNotListed) return;
    if (record->curve) record->curve->CallbackUnregister(&DefaultTakeValueChangedCallback, record);
    // The last record takes the freed place.
    YRyxDefaultTakeCallback* last = m_callbacks.back();
    m_callbacks[place] = last;
    last->place = place;
    m_callbacks.pop_back();
    delete record;
    record = nullptr;
}

void YRyxTakeNodeContainer::UnregisterAllDefaultTakeCallback()
{
    // The records of an unbuilt tree are made first, so that none is left once it is built.
    if (YRyxTakeNode* take = DeferredDefaultTake()) take->GetYFCurveNode();
    while (!m_callbacks.empty())
    {
        YRyxDefaultTakeCallback* record = m_callbacks.front();
        UnregisterDefaultTakeCallback(record);
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and lifetime

// Most objects have one or two takes; a long list grows ahead of its need once it is large.
constexpr int kTakesPerBlock = 4;
// Up to this many takes a search by name reads the list: an index would cost more.
constexpr int kTakesSearchedInOrder = 8;

struct YRyxTakeNodeContainer::TakeNameIndex
{
    // Views of the takes' own names, which stay while no take is renamed or destroyed.
    std::unordered_map<std::string_view, int> first;
    // The takes indexed, from the first; the renames counted when it was made.
    int count = 0;
    uint64_t renames = 0;
};

YRyxTakeNodeContainer::YRyxTakeNodeContainer(YRyxSdkManager& manager, const char* name, YError* error)
    : YRyxObject(manager, name), m_takeNodes(kTakesPerBlock), m_currentTake(-1), m_error(error)
{
}

YRyxTakeNodeContainer::~YRyxTakeNodeContainer()
{
    m_destroying = true;
    // The records and every take's curves and name records go back to their pools together.
    const YSlabPool::FreeBatch batch;
    // The records hear the default take's curves cleared, which they ignore, and destroyed, which
    // frees them. Once the other takes are gone, when nobody else listens to the default take the
    // records go first and its tree comes apart without events. A record, whoever's, writes a
    // property only for a default-value event, which a curve delivering at once holds none of.
    DestroyAllTakeNodes(1);
    if (!m_callbacks.empty() && m_takeNodes.GetCount() == 1 && !m_takeNodes[0]->m_deferredOwner &&
        m_takeNodes[0]->m_root && m_takeNodes[0]->m_root->IsHeardOnlyBy(&DefaultTakeValueChangedCallback))
    {
        for (YRyxDefaultTakeCallback* record : m_callbacks)
        {
            if (record->curve) record->curve->CallbackUnregister(&DefaultTakeValueChangedCallback, record);
            delete record;
        }
        m_callbacks.clear();
    }
    DestroyAllTakeNodes();
    m_currentTake = -1;
    UnregisterAllDefaultTakeCallback();
}

void YRyxTakeNodeContainer::Destroy()
{
    if (m_destroying) return;
    if (m_holdCount > 0)
    {
        if (!m_destroyPending) s_deferredDestroys.fetch_add(1, std::memory_order_relaxed);
        m_destroyPending = true;
    }
    else
        delete this;
}

YRyxTakeNodeContainer::Hold::~Hold()
{
    if (--m_container->m_holdCount == 0 && m_container->m_destroyPending && !m_container->m_destroying)
        delete m_container;
}

void YRyxTakeNodeContainer::SetError(const char* text)
{
    if (m_error) m_error->SetLastError(0, text);
}

int YRyxTakeNodeContainer::FindTakeNodeIndex(const char* name) const
{
    if (!name) return -1;
    const int count = m_takeNodes.GetCount();
    if (count <= kTakesSearchedInOrder)
    {
        for (int i = 0; i < count; ++i)
            if (std::strcmp(m_takeNodes[i]->GetName(), name) == 0) return i;
        return -1;
    }
    if (!m_takeNames || m_takeNames->renames != YRyxTakeNode::Renames() || m_takeNames->count > count)
        m_takeNames = std::make_unique<TakeNameIndex>();
    TakeNameIndex& index = *m_takeNames;
    if (index.count == 0) index.renames = YRyxTakeNode::Renames();
    // takes appended since the last search join it; the first of a name keeps its place
    for (; index.count < count; ++index.count)
        index.first.emplace(m_takeNodes[index.count]->GetName(), index.count);
    const auto found = index.first.find(name);
    return found == index.first.end() ? -1 : found->second;
}

void YRyxTakeNodeContainer::DestroyAllTakeNodes(int keep)
{
    m_takeNames.reset();
    // Each leaves the list before it goes, so the callbacks its curves call see a sound list. An
    // unbuilt tree stays unbuilt (a take held beyond its owner finds no tree).
    while (m_takeNodes.GetCount() > keep)
    {
        YRyxTakeNode* take = m_takeNodes.RemoveLast();
        take->m_deferredOwner = nullptr;
        take->Destroy();
    }
}

int YRyxTakeNodeContainer::GetDefaultTakeCallbackCount() const
{
    if (YRyxTakeNode* take = DeferredDefaultTake()) take->GetYFCurveNode();
    return static_cast<int>(m_callbacks.size());
}

YRyxTakeNode* YRyxTakeNodeContainer::DeferredDefaultTake() const
{
    YRyxTakeNode* take = m_takeNodes.GetCount() > 0 ? m_takeNodes[0] : nullptr;
    return take && take->m_deferredOwner ? take : nullptr;
}

void YRyxTakeNodeContainer::BuildDeferredDefaultTake(YRyxTakeNode* take)
{
    Hold hold(this);
    BuildDeferredChannels(take);
}

bool YRyxTakeNodeContainer::WroteIntoKept(YRyxTakeNode* take, YRyxUserProperty* userProperty,
                                          const char* channelName, bool missingIsMade)
{
    if (!take->m_deferredOwner) return false;
    DeferredChannel kept = FindDeferredChannel(channelName);
    if (!kept.found && missingIsMade && KeepDeferredChannel(userProperty, channelName))
        kept = FindDeferredChannel(channelName);
    if (kept.values) return WriteUserPropertyIntoKept(userProperty, kept);
    return !kept.found && !missingIsMade;
}

// Inline: asked for each property of each node read, and nearly always answered by the unbuilt tree.
inline YFCurveNode* YRyxTakeNodeContainer::FindTakeChannel(int index, const char* name, DeferredChannel& deferred)
{
    deferred = DeferredChannel();
    YRyxTakeNode* take = m_takeNodes[index];
    if (!name) return nullptr;
    if (take->m_deferredOwner)
    {
        const DeferredChannel found = FindDeferredChannel(name);
        if (found.values) deferred = found;
        if (found.values || !found.found) return nullptr;
    }
    YFCurveNode* root = take->GetYFCurveNode();
    return root ? root->FindRecursive(name) : nullptr;
}

void YRyxTakeNodeContainer::Init()
{
    CreateTakeNode("Default");
    m_currentTake = 0;
}

void YRyxTakeNodeContainer::Reset()
{
    Hold hold(this);
    DestroyAllTakeNodes();
    Init();
}

YRyxTakeNodeContainer& YRyxTakeNodeContainer::operator=(const YRyxTakeNodeContainer& source)
{
    if (&source == this) return *this;
    YRyxObject::operator=(source);
    CopyTakeNodes(source);
    return *this;
}

void YRyxTakeNodeContainer::CopyTakeNodes(const YRyxTakeNodeContainer& source)
{
    if (&source == this) return;
    Hold hold(this);
    // The copies are made before the own takes go: their curves' callbacks may destroy the source.
    std::vector<YRyxTakeNode*> copies;
    copies.reserve(std::size_t(source.GetTakeNodeCount()));
    for (int i = 0; i < source.GetTakeNodeCount(); ++i)
        copies.push_back(new YRyxTakeNode(*source.m_takeNodes[i]));
    const int current = source.m_currentTake;
    DestroyAllTakeNodes();
    m_takeNames.reset();
    for (YRyxTakeNode* take : copies)
        m_takeNodes.Add(take);
    m_currentTake = current;
}

// ---------------------------------------------------------------------------------------------
// Takes

YRyxTakeNode* YRyxTakeNodeContainer::GetTakeNode(int index)
{
    if (m_takeNodes.ValidateIndex(index)) return m_takeNodes[index];
    SetError("Take node does not exist");
    return nullptr;
}

const char* YRyxTakeNodeContainer::GetTakeNodeName(int index)
{
    YRyxTakeNode* take = GetTakeNode(index);
    return take ? take->GetName() : nullptr;
}

YRyxTakeNode* YRyxTakeNodeContainer::GetDefaultTakeNode() const
{
    return m_takeNodes.GetCount() > 0 ? m_takeNodes[0] : nullptr;
}

YRyxTakeNode* YRyxTakeNodeContainer::GetCurrentTakeNode()
{
    return GetTakeNode(m_currentTake);
}

const char* YRyxTakeNodeContainer::GetCurrentTakeNodeName()
{
    return GetTakeNodeName(m_currentTake);
}

bool YRyxTakeNodeContainer::SetCurrentTakeNode(int index)
{
    if (m_takeNodes.ValidateIndex(index))
    {
        m_currentTake = index;
        return true;
    }
    SetError("Index out of range");
    m_currentTake = 0;
    return false;
}

bool YRyxTakeNodeContainer::SetCurrentTakeNode(const char* name)
{
    if (const int found = FindTakeNodeIndex(name); found >= 0)
    {
        m_currentTake = found;
        return true;
    }
    SetError("Unknown take node name");
    m_currentTake = 0;
    return false;
}

YRyxTakeNode* YRyxTakeNodeContainer::CreateTakeNode(const char* name)
{
    if (!name) name = "";
    if (FindTakeNodeIndex(name) >= 0)
    {
        SetError("Take node already exists");
        return nullptr;
    }
    Hold hold(this);
    YRyxTakeNode* take = nullptr;
    // A take whose channels find no memory goes again, as one never made.
    try
    {
        if (DeferredDefaultTake() && CopiesFromKeptState())
        {
            // The tree the built default take would give its copy, built for the copy alone.
            take = new YRyxTakeNode(name);
            BuildDeferredChannels(take);
        }
        else if (YRyxTakeNode* defaultTake = GetDefaultTakeNode())
        {
            take = new YRyxTakeNode(*defaultTake);
            // named before it is listed anywhere: no index of names needs making again
            take->m_name = name;
        }
        else if (DeferDefaultChannels())
        {
            take = new YRyxTakeNode(name, this, YRyxTakeNode::Deferred());
        }
        else
        {
            take = new YRyxTakeNode(name);
            AddChannels(take);
        }
    }
    catch (...)
    {
        if (take) take->Destroy();
        throw;
    }
    // Listed even when AddChannels destroyed the container: it then goes with the container. A
    // take that could not be listed fails as its allocation would have (an object without its
    // default take is no object).
    if (m_takeNodes.Add(take) < 0)
    {
        take->Destroy();
        throw std::bad_alloc();
    }
    return take;
}

bool YRyxTakeNodeContainer::RemoveTakeNodeAt(int index)
{
    // The current take stays the take it was; when it is the one removed, the one before it.
    if (index <= m_currentTake) --m_currentTake;
    Hold hold(this);
    m_takeNames.reset();
    m_takeNodes.RemoveAt(index)->Destroy();
    return true;
}

bool YRyxTakeNodeContainer::RemoveTakeNode(int index)
{
    if (index == 0)
    {
        SetError("Cannot remove default take node");
        return false;
    }
    if (!m_takeNodes.ValidateIndex(index))
    {
        SetError("Index out of range");
        return false;
    }
    return RemoveTakeNodeAt(index);
}

bool YRyxTakeNodeContainer::RemoveTakeNode(const char* name)
{
    if (const int i = FindTakeNodeIndex(name); i >= 0)
    {
        if (i == 0)
        {
            SetError("Cannot remove default take node");
            return false;
        }
        return RemoveTakeNodeAt(i);
    }
    SetError("Unknown take node name");
    return false;
}

bool YRyxTakeNodeContainer::IsChannelAnimated(const char* first, const char* second, const char* third)
{
    for (int i = 1; i < m_takeNodes.GetCount(); ++i)
        if (m_takeNodes[i]->IsChannelAnimated(first, second, third)) return true;
    return false;
}

bool YRyxTakeNodeContainer::IsChannelAnimated(const char* first, const char* second, YDataType* type)
{
    for (int i = 1; i < m_takeNodes.GetCount(); ++i)
        if (m_takeNodes[i]->IsChannelAnimated(first, second, type)) return true;
    return false;
}

bool YRyxTakeNodeContainer::GetAnimationInterval(YTime& start, YTime& stop)
{
    if (!m_takeNodes.ValidateIndex(m_currentTake)) return false;
    YTime first = YTime::kPlusInfinity;
    YTime last = YTime::kMinusInfinity;
    if (!m_takeNodes[m_currentTake]->GetAnimationInterval(first, last)) return false;
    start = std::min(start, first);
    stop = std::max(stop, last);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Properties and channels

void YRyxTakeNodeContainer::FillPropertyList(void* list)
{
    YRyxPropertyHandler* handler = GetPropertyHandler();
    if (!list || !handler) return;
    auto* properties = static_cast<YArrayTemplate<YProperty*>*>(list);
    // Sized once and filled in place: objects list some fifty. A list that cannot grow is a failed
    // allocation, as a container's: none is left out unsaid.
    const int start = properties->GetCount();
    const int count = handler->GetPropertyCount();
    YRequireGrowth(properties->AddMultiple(count));
    for (int i = 0; i < count; ++i)
        (*properties)[start + i] = handler->GetProperty(i);
}

void YRyxTakeNodeContainer::PublishProperties()
{
    PublishPropertiesFrom(0);
}

void YRyxTakeNodeContainer::PublishPropertiesFrom(int first)
{
    YRyxPropertyHandler* handler = GetPropertyHandler();
    if (!handler) return;
    Hold hold(this);
    const HdlYPlug handlerHandle(handler);
    // While the object had no user property when the walk began, and nothing but the walk attaches
    // or binds user properties or changes the handler's list (whose properties are distinct), the
    // user properties attached are those made here for the properties walked so far: a property not
    // walked yet has none, and needs no search.
    bool onlyOwn = first == 0 && GetPropertyCount() == 0;
    if (onlyOwn) ReserveProperties(handler->GetPropertyCount());
    const uint64_t rebinds = YRyxUserProperty::GetRebindCount();
    const uint32_t listChanges = handler->GetPropertyListChangeCount();
    uint32_t changes = GetPropertyChangeCount();
    // Otherwise a property is looked for among the attached user properties' bound properties, in
    // list order: they stay right while nothing but the walk attaches (for properties already walked,
    // never asked for again), binds or changes the handler's list; else they are taken anew. A list
    // made by an earlier walk holds them in the handler's order, so a cursor that moves on with each
    // match answers without a search: the one at the cursor is attached, and once every one has
    // been matched to a property walked before, the rest are not. Out of order, a sorted copy does.
    std::vector<const YProperty*> bound;
    std::vector<const YProperty*> sorted;
    std::size_t next = 0;
    bool boundValid = false;
    uint64_t boundRebinds = 0;
    uint32_t boundListChanges = 0;
    uint32_t boundChanges = 0;
    auto refresh = [&]
    {
        if (!boundValid || boundRebinds != YRyxUserProperty::GetRebindCount() ||
            boundListChanges != handler->GetPropertyListChangeCount() ||
            boundChanges != GetPropertyChangeCount())
        {
            bound.clear();
            sorted.clear();
            next = 0;
            bound.reserve(std::size_t(GetPropertyCount()));
            for (int k = 0; k < GetPropertyCount(); ++k)
                if (const YProperty* to = GetProperty(k)->GetBoundProperty()) bound.push_back(to);
            boundValid = true;
            boundRebinds = YRyxUserProperty::GetRebindCount();
            boundListChanges = handler->GetPropertyListChangeCount();
            boundChanges = GetPropertyChangeCount();
        }
    };
    auto attached = [&](const YProperty* property)
    {
        refresh();
        if (next < bound.size() && bound[next] == property)
        {
            ++next;
            return true;
        }
        if (next == bound.size()) return false;
        if (sorted.empty())
        {
            sorted = bound;
            std::sort(sorted.begin(), sorted.end());
        }
        return std::binary_search(sorted.begin(), sorted.end(), property);
    };
    // Published again (a read publishes once more after adding the properties it read), the list
    // starts with the user properties of the handler's first properties, in its order: that run is
    // matched in one pass, as the walk's cursor would match it, with nothing called out.
    int start = std::max(first, 0);
    if (!onlyOwn && handler->GetPropertyCount() > 0)
    {
        refresh();
        int matched = 0;
        while (next < bound.size() && matched < handler->GetPropertyCount() &&
               bound[next] == handler->GetProperty(matched))
        {
            ++next;
            ++matched;
        }
        start = std::max(start, matched);
    }
    for (int i = start; !m_destroyPending && handlerHandle.IsValid() && i < handler->GetPropertyCount(); ++i)
    {
        YProperty* property = handler->GetProperty(i);
        if (!property) continue;
        onlyOwn = onlyOwn && rebinds == YRyxUserProperty::GetRebindCount() &&
                  listChanges == handler->GetPropertyListChangeCount() && changes == GetPropertyChangeCount();
        if (!onlyOwn && attached(property)) continue;
        YRyxUserProperty* userProperty = CreateYRyxUserProperty(property);
        if (!userProperty || !handlerHandle.IsValid()) continue;
        // One made for another property would have to be found when that one's turn comes. One made
        // for this property is not attached yet: those attached are bound to other properties.
        const bool forThis = *userProperty == property;
        onlyOwn = onlyOwn && rebinds == YRyxUserProperty::GetRebindCount() &&
                  changes == GetPropertyChangeCount() && forThis;
        const bool boundStays = boundValid && forThis && boundChanges == GetPropertyChangeCount() &&
                                boundRebinds == YRyxUserProperty::GetRebindCount();
        // Bound to a property that nothing attached answered for, with nothing changed since: it is
        // not attached either.
        const bool unattached = onlyOwn || (boundStays && boundListChanges == handler->GetPropertyListChangeCount());
        // The handler is set first: attaching calls out, and the user property may not outlive it.
        userProperty->SetPropertyHandler(handler);
        if (unattached)
            AddUnattachedProperty(userProperty);
        else
            AddProperty(userProperty);
        ++changes;
        // This walk's own attachment, bound to a property it will not ask for again.
        if (boundStays && boundChanges + 1 == GetPropertyChangeCount()) ++boundChanges;
    }
}

void YRyxTakeNodeContainer::CreateChannelsForProperty(YProperty* property, YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!property || !root) return;
    const bool isDefault = YString(take->GetName()).CompareNoCase("Default") == 0;
    const char* name = property->GetPropertyName();
    if (root->FindRecursive(name)) return;

    const int count = MemberCount(property);
    YFCurveNode* channel;
    if (count < 2)
    {
        channel = root->FindOrCreate(name, true);
        if (isDefault) RegisterDefaultTakeCallback(property, 0, channel->FCurveGet());
    }
    else
    {
        channel = root->FindOrCreate(name, false);
        // A property of more members than names (the matrices) gets no member channels.
        for (int i = 0; count <= kMemberNameCount && i < count; ++i)
        {
            YFCurveNode* child = channel->Get(i);
            if (!child) child = channel->FindOrCreate(kMemberNames[i], true);
            if (isDefault) RegisterDefaultTakeCallback(property, i, child->FCurveGet());
        }
    }
    WritePropertyIntoChannel(property, channel);
}

const char* YRyxTakeNodeContainer::GetTakeChannelName(const char* propertyName) const
{
    return YRyxTakeChannelName(propertyName);
}

void YRyxTakeNodeContainer::UpdateDefaultTakeFromProperties()
{
    YRyxTakeNode* take = GetDefaultTakeNode();
    if (!take || (!take->m_deferredOwner && !take->GetYFCurveNode())) return;
    YArrayTemplate<YProperty*> properties;
    FillPropertyList(&properties);
    for (int i = 0; i < properties.GetCount() && GetTakeNodeCount() > 0; ++i)
    {
        YProperty* property = properties[i];
        if (!property) continue;
        // A write may build the tree: the take is asked again for each property.
        DeferredChannel kept;
        YFCurveNode* channel = FindTakeChannel(0, GetTakeChannelName(property->GetPropertyName()), kept);
        if (kept.values)
            WritePropertyIntoKept(property, kept);
        else if (channel)
            WritePropertyIntoChannel(property, channel);
    }
}

YFCurveNode* YRyxTakeNodeContainer::UserPropertyChannel(YRyxUserProperty* userProperty, int index)
{
    YFCurveNode* root = m_takeNodes[index]->GetYFCurveNode();
    if (!root) return nullptr;
    const YString name = userProperty->GetName();
    const char* channelName = GetTakeChannelName(name);
    // A channel named otherwise than its property (the local transform's) is found, never made.
    if (channelName != static_cast<const char*>(name)) return root->FindRecursive(channelName);
    if (YFCurveNode* channel = root->FindRecursive(name)) return channel;

    const YRyxUserProperty::EUserPropertyType type = userProperty->GetPropertyType();
    const bool members = type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor;
    // A plain name the search did not find is no child of the root either: the channel and its
    // members are new, and made without looking again.
    const bool fresh = !std::strchr(static_cast<const char*>(name), '/');
    YFCurveNode* channel = fresh ? root->CreateChild(name, !members) : root->FindOrCreate(name, !members);
    YProperty* property = userProperty->GetBoundProperty();
    if (index != 0 || !property) return channel;
    if (!members)
    {
        RegisterDefaultTakeCallback(property, 0, channel->FCurveGet());
        return channel;
    }
    for (int i = 0; i < 3; ++i)
    {
        YFCurveNode* child = channel->Get(i);
        if (!child) child = fresh ? channel->CreateChild(kMemberNames[i], true) : channel->FindOrCreate(kMemberNames[i], true);
        RegisterDefaultTakeCallback(property, i, child->FCurveGet());
    }
    return channel;
}

void YRyxTakeNodeContainer::PropertyAdded(YRyxUserProperty* userProperty)
{
    if (!userProperty) return;
    // Bound already (a published built-in property) and not animatable: there is nothing to make,
    // nor anything to call out to.
    if (const YProperty* bound = userProperty->GetBoundProperty(); bound && !bound->GetFlag(YPropertyInfo::eAnimatable))
        return;
    // A node publishes some fifty built-in properties, nearly all of them not animatable: the
    // work for the others is a call of its own, so that their passage here stays short.
    PropertyAddedMade(userProperty);
}

void YRyxTakeNodeContainer::PropertyAddedMade(YRyxUserProperty* userProperty)
{
    Hold hold(this);
    YRyxUserProperty::Hold holdProperty(userProperty);
    if (YRyxPropertyHandler* handler = GetPropertyHandler()) handler->CreateYProperty(userProperty);
    if (m_destroyPending || !userProperty->GetFlag(YRyxUserProperty::eAnimatable)) return;
    if (YProperty* property = userProperty->GetBoundProperty())
        property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    for (int i = 0; !m_destroyPending && i < m_takeNodes.GetCount(); ++i)
    {
        // A channel missing from the tree is made, but for those named otherwise than their property.
        // A bound property's name is read in place: nothing calls out before its last use here.
        YString copied;
        const YProperty* bound = userProperty->GetBoundProperty();
        const char* name = bound ? bound->GetPropertyName() : nullptr;
        if (!name)
        {
            copied = userProperty->GetName();
            name = copied;
        }
        const char* channelName = GetTakeChannelName(name);
        if (WroteIntoKept(m_takeNodes[i], userProperty, channelName, channelName == name)) continue;
        if (YFCurveNode* channel = UserPropertyChannel(userProperty, i))
            WriteUserPropertyIntoChannel(userProperty, channel);
    }
}

void YRyxTakeNodeContainer::PropertyRemoved(YRyxUserProperty* userProperty)
{
    if (!userProperty) return;
    Hold hold(this);
    YRyxUserProperty::Hold holdProperty(userProperty);
    const YString name = userProperty->GetName();
    for (int i = 0; i < m_takeNodes.GetCount(); ++i)
    {
        // An unbuilt tree without the channel stays unbuilt.
        if (m_takeNodes[i]->m_deferredOwner && !FindDeferredChannel(name).found) continue;
        YFCurveNode* root = m_takeNodes[i]->GetYFCurveNode();
        YFCurveNode* channel = root ? root->FindRecursive(name) : nullptr;
        YFCurveNode* parent = channel ? channel->ParentGet() : nullptr;
        const int place = parent ? parent->Find(channel) : -1;
        if (place < 0) continue;
        // Out of the tree and destroyed; its curves' destruction frees their callback records.
        parent->Remove(place);
        channel->Destroy();
    }
    if (YRyxPropertyHandler* handler = GetPropertyHandler()) handler->DestroyYProperty(userProperty);
}

void YRyxTakeNodeContainer::PropertyDefaultValueChanged(YRyxUserProperty* userProperty)
{
    if (!userProperty || !userProperty->GetFlag(YRyxUserProperty::eAnimatable)) return;
    Hold hold(this);
    YRyxUserProperty::Hold holdProperty(userProperty);
    const YString name = userProperty->GetName();
    const char* channelName = GetTakeChannelName(name);
    // The current take, then the default take (the same take is written twice).
    for (int pass = 0; pass < 2; ++pass)
    {
        const int index = pass == 0 ? m_currentTake : 0;
        if (!m_takeNodes.ValidateIndex(index)) return;
        YRyxTakeNode* take = m_takeNodes[index];
        if (WroteIntoKept(take, userProperty, channelName, false)) continue;
        YFCurveNode* root = take->GetYFCurveNode();
        if (!root) return;
        if (YFCurveNode* channel = root->FindRecursive(channelName))
            WriteUserPropertyIntoChannel(userProperty, channel);
    }
}

} // namespace ryxsdk_600
