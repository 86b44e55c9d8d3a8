// Objects: life cycle, flags and selection, relations, notifications, names, evaluation states;
// object lists and the collectors that fill them.
#include "objectmodel/yobject.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "objectmodel/yplugfilter.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yworld.h"

namespace ryxsdk_600
{

namespace
{

// Wraps like the 32-bit counter it is, without signed overflow. Objects of every thread count here:
// atomic, so that each manager's selections still come in order.
std::atomic<uint32_t> gSelectionCounter{1};
bool gProjectModified = false;

// Missing storage reads as an empty string, so callers get a usable pointer either way. The text
// still belongs to the YString and is gone once that name is replaced or freed.
const char* TextOf(const std::unique_ptr<YString>& s)
{
    return s ? s->ToChars() : "";
}

// Only the space character counts as blank: an empty text and three spaces answer true, while a
// tab or " a" answers false.
bool IsBlankOrEmpty(const char* text)
{
    for (; *text; text++)
        if (*text != ' ') return false;
    return true;
}

// Notification data travels as void pointers. The text is lent, not handed over: the callers pass
// local strings that end with the calling function.
void* AsData(const YString& text)
{
    return const_cast<char*>(text.ToChars());
}

// The first destination of the object's sub-plug for a prefix class, when it is an object.
YObject* PrefixParentOf(YObject* object, int prefixClassId)
{
    return YObjectFromPlug(object->GetDst(prefixClassId, 0));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class information
// ---------------------------------------------------------------------------------------------

int32_t YObject::ClassId = 1;
// The id is given by address, so a reader of the definition sees whatever ClassId holds at that
// moment. The second entry links to the base class's definition.
YClassDefinition YObject::ClassDefinition = {&YObject::ClassId, &YPlug::ClassDefinition, "YObject", nullptr};

bool YObject::Is(int classId) const
{
    return classId == ClassId || YPlug::Is(classId);
}

int YObject::GetClassId() const
{
    return ClassId;
}

const char* YObject::GetClassIdName() const
{
    return ClassDefinition.name;
}

YClassDefinition* YObject::GetClassDefinition() const
{
    return &ClassDefinition;
}

yDataNotifyKind YObject::GetDataNotifyKind() const
{
    return YPlugDataNotifyKindOf(*this);
}

int YObject::GetClassGroupId() const
{
    return 1;
}

const char* YObject::GetClassGroupName() const
{
    return "";
}

// -1 stands for not known yet. As long as the lookup by name answers -1 the next call asks again,
// and any other answer is kept for the rest of the process.
int YObject::GetComponentClassId()
{
    static int32_t cached = -1;
    if (cached == -1) cached = YPlug_GetClassId("YComponent");
    return cached;
}

bool Object_GetProjectModified()
{
    return gProjectModified;
}

void Object_SetProjectModified(bool modified)
{
    gProjectModified = modified;
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

YObject::YObject()
    : m_worldObjectId(-2), m_fullNameDirty(1), m_active(0), m_objectFlags(kObjectFlagsDefault), m_statusFlags(0),
      m_softClassId(0), m_selectFlags(0), m_selectionSerial(0), m_stateLength(0), m_resetWord(0), m_world(nullptr),
      m_eventList(nullptr), m_properties(kPropertyListBlock)
{
}

// The names are set before the object joins the entity, so no entity hears of them. Virtual calls
// made here reach YObject's own versions, whose GetPrefixClassId answers -1, so the prefix is
// stored as given.
YObject::YObject(const char* fullName, const HdlYObjectTemplate<YEntity>& entity) : YObject()
{
    SetObjectFullName(fullName);
    // The entity sets the entity field itself when it takes the object.
    if (YPlug* e = entity.GetPlug()) e->ConnectSrc(this, 0);
}

// The order matters: the selection is cleared while the entity link can still report it, children
// are let go before the entity connection, and names and states go last because the notices sent
// earlier may still lead to reads of them.
YObject::~YObject()
{
    // Nothing done while taking the object apart may destroy it a second time.
    SetPostponedDestroyCount(std::max(GetPostponedDestroyCount(), 1));
    // An object deleted without Destroy (on the stack, as a member) ends as Destruct leaves one:
    // out of its entity's selection, its dynamic properties destroyed, its ids back with the world.
    if (m_selectFlags & kSelectFlagSelected) SetSelectFlag(m_selectFlags & ~kSelectFlagSelected);
    // The callbacks go before the children do, so ObjectTreeNotify finds no list and calls nobody
    // while ClearChildren takes the connections apart.
    delete m_eventList;
    m_eventList = nullptr;
    if (GetSrcCount() > 0) ClearChildren();
    if (YPlug* entity = m_entity.GetPlug()) entity->DisconnectSrc(this);
    DestructProperties();
    WorldDetach();
    m_softClassName.reset();
    m_name.reset();
    m_originalName.reset();
    m_prefixName.reset();
    m_originalPrefixName.reset();
    m_fullName.reset();
    // The derived parts are gone by now, so EvaluationStateFree here is YObject's own, which does
    // nothing. A derived class whose blocks own something has to release it in its own destructor.
    ClearStates();
}

// The cast settles which address leaves through the void pointer. The caller turns it back into a
// YObject pointer, which is right only if it was one when it was converted.
void* YObject::IQuery(uint32_t interfaceId, int param)
{
    if (interfaceId == IID_YObject) return static_cast<YObject*>(this);
    return YPlug::IQuery(interfaceId, param);
}

// Registration comes first, so whatever the base class sets off already finds the object in its
// world. A null world is allowed and just skips that step.
void YObject::Construct(YWorld* world)
{
    if (world) world->RegisterObject(this);
    YPlug::Construct(nullptr);
}

// The destroying flag is raised first because PlugNotify reads it to drop the closing notices of
// property disconnections. Deselection and the Destruct event follow while the connections still
// stand, so the entity and the object sets can be reached; only then are connections, properties
// and the world registration given up.
void YObject::Destruct()
{
    YPlugHold hold(this);
    m_statusFlags |= kObjectStatusDestroying;
    SetSelectFlag(m_selectFlags & ~kSelectFlagSelected);
    EntityNotify(yEntityEventType::Destruct, HdlNull, nullptr, -1);
    DisconnectAll();
    DestructProperties();
    WorldDetach();
    YPlug::Destruct();
}

// True only once Destruct has begun and everything it gives back is really gone; a single
// remaining hold, property, connection or handler makes it false. State added to the object that
// Destruct must release needs a term here as well.
bool YObject::NothingLeftToDestruct() const
{
    return (m_statusFlags & kObjectStatusDestroying) && GetPostponedDestroyCount() == 0 &&
           !(m_selectFlags & kSelectFlagSelected) && m_properties.GetCount() == 0 && !m_world &&
           GetSrcCount() == 0 && GetDstCount() == 0 && GetSubPlugCount() == 0 && !GetNotifyHandlers() &&
           !RoutingOwner() && !EntityLink();
}

void YObject::WorldDetach()
{
    if (m_world) m_world->UnregisterObject(this);
}

void YObject::DestructProperties()
{
    // Every property goes: a quiet object drops its name index at once rather than take each
    // property out of it. A search from a call-out meanwhile makes it again from what is left.
    if (m_propertyEventsUnheard) m_nameIndex.reset();
    // Destroying one property may take others along, so the index is pulled back to the current
    // count before it steps down. After index 7, with 7 entries left, the next is 6; with only 4
    // left it is 3.
    for (int i = m_properties.GetCount() - 1; i >= 0; i = std::min(i, m_properties.GetCount()) - 1)
    {
        // An answer of i or less is taken as the start of a run that has left the list. If entries
        // 4 to 9 went, i becomes 4 and the loop goes on at 3. A larger answer means nothing was
        // taken off, and the property is destroyed singly below.
        if (m_propertyEventsUnheard)
            if (const int first = UnlistQuietBuiltIns(i); first <= i)
            {
                i = first;
                continue;
            }
        PropertyIndexDestroy(i);
    }
}

// Properties let go first, from the last to the first, then the object's own sources, then its
// destinations. The hold spans all the call-outs this sets off.
void YObject::DisconnectAll()
{
    YPlugHold hold(this);
    for (int i = m_properties.GetCount() - 1; i >= 0; i = std::min(i, m_properties.GetCount()) - 1)
    {
        // A property without connections has nothing to let go and calls nothing out: most of them.
        if (const auto* listed = static_cast<const YProperty*>(m_properties[i]);
            listed->GetSrcCount() == 0 && listed->GetDstCount() == 0)
            continue;
        // Letting the sources go may end the property, so it is looked up through the handle again
        // before its destinations are touched.
        HdlYPlug property(m_properties[i]);
        if (YPlug* p = property.GetPlug()) p->DisconnectAllSrc();
        if (YPlug* p = property.GetPlug()) p->DisconnectAllDst();
    }
    DisconnectAllSrc();
    // The connection to the own entity stays: the entity lets the object go itself.
    int i = GetDstCount() - 1;
    // The entity's connection is passed over and stays in the list, so the index has to step past
    // it. With three destinations and the entity at 1, the loop drops 2, skips 1 and drops 0.
    // Bounding by the count covers a call that removes several at once.
    while (i >= 0)
    {
        YPlug* destination = GetDst(i);
        if (destination && destination != m_entity.GetPlug()) DisconnectDst(destination);
        i = std::min(i - 1, GetDstCount() - 1);
    }
}

// Only the selected bit is cleared; the other select flags stay, as do names, properties and
// connections.
void YObject::ResetToDefault()
{
    SetSelectFlag(m_selectFlags & ~kSelectFlagSelected);
    m_resetWord = 0;
}

YObject* YObject::ObjectClone(const char*, bool, bool)
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Flags, selection, activity
// ---------------------------------------------------------------------------------------------

void YObject::SetObjectStatusFlag(yObjectStatusFlags flags, bool set)
{
    if (set)
        m_statusFlags |= flags;
    else
        m_statusFlags &= ~flags;
}

// The argument replaces the whole flag word, so callers pass the current flags with one bit
// changed. The answer tells whether the word changed. In each step the entity and object sets hear
// of it before the plug listeners.
bool YObject::SetSelectFlag(int flags)
{
    YPlugHold hold(this);
    const int old = m_selectFlags;
    if (flags == old)
    {
        // Setting the same flags on a selected object is reported as a reselection but keeps its
        // serial. On an unselected object nothing is sent.
        if (old & kSelectFlagSelected)
        {
            EntityNotify(yEntityEventType::SelectedAgain, HdlNull, nullptr, -1);
            PlugStateNotify(nullptr, yReselected, this, nullptr, nullptr, 0);
        }
        return false;
    }
    // The new flags are stored before any notice goes out, so a listener that asks sees the new
    // state. The branches below use the local copies and are not disturbed by a nested call.
    m_selectFlags = flags;
    const int changed = flags ^ old;
    if (changed & kSelectFlagSelected)
    {
        if (flags & kSelectFlagSelected)
        {
            // The counter starts at 1 and is raised before use, so the first selection gets serial
            // 2. The initial 0 therefore marks an object not selected so far, until the counter
            // wraps.
            m_selectionSerial = int32_t(++gSelectionCounter);
            EntityNotify(yEntityEventType::Selected, HdlNull, nullptr, -1);
            PlugStateNotify(nullptr, ySelected, this, nullptr, nullptr, 0);
        }
        else
        {
            EntityNotify(yEntityEventType::Unselected, HdlNull, nullptr, -1);
            PlugStateNotify(nullptr, yUnselected, this, nullptr, nullptr, 0);
        }
    }
    else if (flags & kSelectFlagSelected)
    {
        // The object stayed selected while another flag changed, which counts as a newer
        // selection. Adding the second flag to a selected object thus gives a new serial,
        // SelectedAgain, and then SecondSelectSet below.
        m_selectionSerial = int32_t(++gSelectionCounter);
        EntityNotify(yEntityEventType::SelectedAgain, HdlNull, nullptr, -1);
        PlugStateNotify(nullptr, yReselected, this, nullptr, nullptr, 0);
    }
    if (changed & kSelectFlagSecond)
        EntityNotify((flags & kSelectFlagSecond) ? yEntityEventType::SecondSelectSet
                                                 : yEntityEventType::SecondSelectCleared,
                     HdlNull, nullptr, -1);
    return true;
}

// The HardSelect event follows even when the object was selected before; SetSelectFlag then
// reports a reselection first. The other select flags are kept.
void YObject::HardSelect()
{
    YPlugHold hold(this);
    SetSelectFlag(m_selectFlags | kSelectFlagSelected);
    EntityNotify(yEntityEventType::HardSelect, HdlNull, nullptr, -1);
}

// The focus is held by the entity, not by the object. Without an entity this does nothing, and
// IsFocused answers false.
void YObject::Focus()
{
    if (IObjectEntity* entity = EntityLink()) entity->SetFocus(HdlYObject(this));
}

bool YObject::IsFocused()
{
    IObjectEntity* entity = EntityLink();
    return entity && entity->GetFocus().GetPlug() == this;
}

// Setting the state it already has sends nothing, so each notice stands for a real change. The new
// state is stored before the entity hears of it.
void YObject::SetObjectActive(bool active)
{
    if (active == (m_active != 0)) return;
    m_active = active ? 1 : 0;
    EntityNotify(active ? yEntityEventType::MadeActive : yEntityEventType::MadeInactive, HdlNull, nullptr,
                 -1);
}

// Storage for the name is made at the first call, so objects without a soft class carry only an
// empty pointer. A null name is stored as empty text.
void YObject::SetSoftClassId(int id, const char* name)
{
    if (!m_softClassName) m_softClassName = std::make_unique<YString>();
    *m_softClassName = name ? name : "";
    m_softClassId = id;
}

YString YObject::GetSoftClassName() const
{
    return m_softClassName ? *m_softClassName : YString();
}

// The class id fills the upper 16 bits and the soft class id the lower ones: class 3 with soft
// class 5 gives 196613. Soft ids must stay within 0 to 65535, or they run into the class id's
// bits. The unsigned arithmetic avoids a signed shift.
int YObject::GetFullSoftClassId() const
{
    return int(uint32_t(GetClassId()) << 16 | uint32_t(m_softClassId));
}

void YObject::ObjectTransactionBegin()
{
    EntityNotify(yEntityEventType::TransactionBegin, HdlNull, nullptr, -1);
}

void YObject::ObjectTransactionEnd()
{
    EntityNotify(yEntityEventType::TransactionEnd, HdlNull, nullptr, -1);
}

// ---------------------------------------------------------------------------------------------
// Entity, world and relations
// ---------------------------------------------------------------------------------------------

YObject* YObject::EntityObject() const
{
    return YObjectFromPlug(m_entity.GetPlug());
}

// Null has two causes: the object has no living entity, or the entity object offers no entity
// interface. Callers need not tell them apart.
IObjectEntity* YObject::EntityLink() const
{
    YObject* entity = EntityObject();
    return entity ? entity->GetEntityInterface() : nullptr;
}

// Only records the handle. It makes no connection and sends no notice; the connection comes from
// the entity's ConnectSrc.
void YObject::EntitySet(const HdlYObjectTemplate<YEntity>& entity)
{
    m_entity = entity;
}

// A null handle asks for no particular entity and is answered with true. The search starts at the
// object's entity, not at the object, so an entity is not part of itself unless the chain loops
// back to it.
bool YObject::IsPartOfEntity(const HdlYObjectTemplate<YEntity>& entity) const
{
    YPlug* target = entity.GetPlug();
    if (!target) return true;
    // Entities of entities, each once: a chain that loops ends.
    std::unordered_set<const YObject*> seen;
    for (YObject* e = EntityObject(); e && seen.insert(e).second; e = e->EntityObject())
        if (e == target) return true;
    return false;
}

// Only sources that are objects are let go; plugs of other kinds stay connected. Bounding the
// index by the count covers a notice that removes further children.
void YObject::ClearChildren()
{
    YPlugHold hold(this);
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1)
        if (YObject* child = YObjectFromPlug(GetSrc(i))) DisconnectSrc(child);
}

// Each parent that is an object is asked to let this one go. Unlike DisconnectAll, no exception is
// made for the own entity.
void YObject::ObjectDetachParents()
{
    YPlugHold hold(this);
    for (int i = GetDstCount() - 1; i >= 0; i = std::min(i, GetDstCount()) - 1)
        if (YObject* parent = YObjectFromPlug(GetDst(i))) parent->DisconnectSrc(this);
}

void YObject::ObjectDestroyChildren()
{
    YPlugHold hold(this);
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1)
    {
        YObject* child = YObjectFromPlug(GetSrc(i));
        if (!child) continue;
        // The handle is taken before the connection is cut, because cutting it may already end the
        // child. Destroy is then called only on a child that is still there.
        HdlYPlug h(child);
        DisconnectSrc(child);
        if (YPlug* alive = h.GetPlug()) alive->Destroy(0);
    }
}

// The serial and slot are compared first, and the record is resolved only on a match. The index
// counts every source, objects or not, so it can be passed to GetSrc. A handle whose object is
// gone gives -1.
int YObject::ObjectFindIndex(const HdlYObject& object) const
{
    for (int i = 0; i < GetSrcCount(); i++)
    {
        const YConnectionRecord* record = GetSrcRecord(i);
        if (record->serial == object.GetSerial() && record->slot == object.GetSlot() &&
            YObjectFromPlug(record->Resolve()))
            return i;
    }
    return -1;
}

// Names are compared exactly, including case, and the first match in connection order wins. Find
// types other than the two name types get a null handle.
HdlYObject YObject::Find(const char* text, yObjectSetFindType type, int classId)
{
    if (!text || (type != yFindByName && type != yFindByFullName)) return HdlNull;
    const int count = GetSrcCount(classId);
    for (int i = 0; i < count; i++)
    {
        YObject* object = YObjectFromPlug(GetSrc(classId, i));
        if (!object) continue;
        const char* name = type == yFindByName ? object->GetObjectName() : object->GetObjectFullName();
        if (std::strcmp(name, text) == 0) return HdlYObject(object);
    }
    return HdlNull;
}

// An object is an orphan with no destination at all, or with its entity as the only one. Two
// destinations mean it is in use, even if one of them is the entity.
bool YObject::IsOrphan() const
{
    const int count = GetDstCount();
    if (count == 0) return true;
    YObject* parent = YObjectFromPlug(GetDst(0));
    // The test for a parent is needed: a destination that is no object and a missing entity are
    // both null and would otherwise compare equal.
    return count == 1 && parent && parent == m_entity.GetPlug();
}

// Answers whether this object is reached from the child by going up its parents. Each object is
// searched once: a second path to it finds nothing the first did not, and a cycle ends there.
bool YObject::IsParentOf(const HdlYObject& child, int type, int classId, YStackItem* stack)
{
    YObject* start = YObjectFromPlug(child.GetPlug());
    if (!start) return false;
    std::unordered_set<YObject*> seen;
    // Objects on the caller's stack count as searched already, so a walk nested in another does
    // not go over them again. If the child itself is among them, the answer is false at once.
    for (YStackItem* item = stack; item; item = item->previous)
        seen.insert(item->object);
    if (seen.count(start)) return false;
    const bool isOfClass = classId == -1 || Is(classId);

    // One level of the walk: an object, how its parents are to be judged, and the next of them to
    // look at. Keeping the levels in a vector instead of recursing means a deep graph cannot
    // exhaust the call stack.
    struct Frame
    {
        YObject* object;
        int type;
        int walkClassId;
        int next;
        int count;
    };
    std::vector<Frame> frames;
    auto enter = [&](YObject* object, int t)
    {
        seen.insert(object);
        // A walk class of -1 goes over all parents. The flag to ignore the class filter holds for
        // the starting level; the levels entered further down are not given it and filter by class
        // again.
        const int walk = (classId == -1 || (t & yParentIgnoreClassFilter)) ? -1 : classId;
        frames.push_back({object, t, walk, 0, object->GetDstCount(walk)});
    };
    enter(start, type);
    while (!frames.empty())
    {
        Frame& f = frames.back();
        if (f.next >= f.count)
        {
            frames.pop_back();
            continue;
        }
        // The position is advanced here, before a parent is entered. Entering pushes a frame,
        // which may move the vector's storage and leave f dangling, so f must not be used after
        // that call.
        YObject* parent = YObjectFromPlug(f.object->GetDst(f.walkClassId, f.next++));
        if (!parent) continue;
        // This test comes before the check for objects already searched. With search-up alone,
        // this object does not count as the child's direct parent and is merely entered, yet it is
        // still found when another parent of the child leads to it.
        if (parent == this && (f.type & yParentDirect) && isOfClass) return true;
        if ((f.type & yParentSearchUp) && !seen.count(parent)) enter(parent, yParentDirect | yParentSearchUp);
    }
    return false;
}

// The connections of the properties count like the object's own. The entity's connection is a
// destination too, so an object inside an entity answers true for that direction.
bool YObject::HasConnection(uint32_t direction)
{
    const bool sources = direction & yDirectionSrc;
    const bool destinations = direction & yDirectionDst;
    if ((sources && GetSrcCount() > 0) || (destinations && GetDstCount() > 0)) return true;
    for (int i = 0; i < m_properties.GetCount(); i++)
    {
        YPlug* property = m_properties[i];
        if ((sources && property->GetSrcCount() > 0) || (destinations && property->GetDstCount() > 0))
            return true;
    }
    return false;
}

// Only state 0 is answered here: the object is unused. It may have no sources and no connected
// property, and a single destination is accepted only when it has an entity to account for it.
bool YObject::IsInState(yPlugState state)
{
    if (state != 0 || GetSrcCount() != 0 || GetDstCount() > 1) return false;
    if (GetDstCount() == 1 && !m_entity.IsValid()) return false;
    for (int i = 0; i < m_properties.GetCount(); i++)
        if (m_properties[i]->GetSrcCount() > 0 || m_properties[i]->GetDstCount() > 0) return false;
    return true;
}

int YObject::GetOwnedPlugCount()
{
    return m_properties.GetCount();
}

// The owned plugs are the properties, so the index is a property index. Out of range gives null.
YPlug* YObject::GetOwnedPlug(int index)
{
    return m_properties.ValidateIndex(index) ? m_properties[index] : nullptr;
}

// Made on first use, so an object without replacements or evaluation states pays for one pointer.
// The allocation does not throw: callers must be ready for null.
YObject::SideLists* YObject::Side()
{
    if (!m_side) m_side.reset(new (std::nothrow) SideLists);
    return m_side.get();
}

// The pair matches in either order, since the caller may look at the connection from its other
// end.
bool YObject::IsInReplace(YPlug* a, YPlug* b)
{
    if (!m_side) return false;
    const YArrayTemplate<YReplaceActionInfo>& records = m_side->replaceRecords;
    for (int i = 0; i < records.GetCount(); i++)
    {
        const YReplaceActionInfo& r = records[i];
        if ((r.plug == a && r.peer == b) || (r.plug == b && r.peer == a)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Notifications and callbacks
// ---------------------------------------------------------------------------------------------

bool YObject::Register(ICallback* object, YCallbackFnc function)
{
    if (!m_eventList) m_eventList = new RegisterEntryList;
    m_eventList->Add(object, function, kYEventMaskAll);
    // The list exists only while it has entries, so a non-null m_eventList means there is somebody
    // to call. If Add took nothing into a new list, it goes again; Unregister keeps the same rule.
    if (m_eventList->GetCount() == 0)
    {
        delete m_eventList;
        m_eventList = nullptr;
    }
    return true;
}

bool YObject::Unregister(ICallback* object, YCallbackFnc function)
{
    if (!m_eventList) return true;
    m_eventList->Remove(object, function);
    if (m_eventList->GetCount() == 0)
    {
        // Safe from inside a callback of this list: a running call notices the list is gone.
        delete m_eventList;
        m_eventList = nullptr;
    }
    return true;
}

bool YObject::EntityNotify(yEntityEventType type, const HdlYObject& other, const char* text, int index)
{
    YPlugHold hold(this);
    // Plug listeners hear of the destruction before the entity and the object sets get the event,
    // so they are told while neither has yet reacted to it.
    if (type == yEntityEventType::Destruct) PlugStateNotify(nullptr, yDestruct, this, nullptr, nullptr, 0);
    const HdlYObject self(this);
    if (IObjectEntity* entity = EntityLink()) entity->EntityNotify(self, type, other, text, index);
    // The object sets that hold this object are its destinations that are objects (the same ones,
    // in the same order, as in its sub-plug for objects, which need not be made for this).
    for (int i = 0; i < GetDstCount(); i++)
        if (YObject* set = YObjectFromPlug(GetDst(i))) set->ObjectSetNotify(type, self, other, text);
    return true;
}

bool YObject::ObjectSetNotify(yEntityEventType, const HdlYObject&, const HdlYObject&, const char*)
{
    return false;
}

bool YObject::ListNotify(YObject*, yObjectListEvent, const HdlYObject&, int)
{
    return true;
}

// Only changes of this object itself reach the registered callbacks. PlugNotify also brings
// changes of its properties here, and this version accepts those without calling anyone.
bool YObject::ObjectTreeNotify(YPlug* plug, yObjectListEvent event, const HdlYObject& other, int)
{
    if (plug != this) return true;
    if (m_eventList)
    {
        // The record lives on the stack for the length of the call, so a callback that needs it
        // later has to copy it.
        YObjectTreeEvent record(plug, HdlYObject(this), other, event);
        m_eventList->Call(nullptr, &record);
    }
    return true;
}

bool YObject::ChildrenListNotify(yObjectListEvent event, const HdlYObject& child, int index)
{
    YPlugHold hold(this);
    switch (event)
    {
    case yObjectListEvent::AddBegin:
        if (child.IsValid()) EntityNotify(yEntityEventType::ChildAdding, child, nullptr, -1);
        break;
    case yObjectListEvent::RemoveBegin:
        if (child.IsValid()) EntityNotify(yEntityEventType::ChildRemoving, child, nullptr, -1);
        break;
    case yObjectListEvent::Added:
        EntityNotify(yEntityEventType::ChildAdded, child, nullptr, index);
        // The prefix is adopted between the two events: receivers of ChildAdded may still see the
        // child's old prefix, receivers of ChildrenChanged see the final one.
        AdoptChildPrefix(child);
        EntityNotify(yEntityEventType::ChildrenChanged, child, nullptr, index);
        break;
    case yObjectListEvent::Removed:
        EntityNotify(yEntityEventType::ChildRemoved, child, nullptr, -1);
        EntityNotify(yEntityEventType::ChildrenChanged, child, nullptr, index);
        break;
    case yObjectListEvent::MoveBegin:
    case yObjectListEvent::MoveEnd:
        if (child.IsValid())
            EntityNotify(event == yObjectListEvent::MoveBegin ? yEntityEventType::ChildMoving
                                                              : yEntityEventType::ChildMoved,
                         child, nullptr, index);
        break;
    default:
        break;
    }
    return true;
}

bool YObject::ParentListNotify(yObjectListEvent, const HdlYObject&, int)
{
    return true;
}

bool YObject::PropertyNotify(yObjectListEvent, YProperty*, bool, const char*)
{
    return true;
}

// Works in stages: note replacements under way, pass the change to the hook for children, parents
// or properties, ask the entity, then go on to the base class. A hook or entity that refuses makes
// the answer 0, and the later stages are skipped.
int YObject::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                        yConnectionType type, YPlug* third)
{
    YPlugHold hold(this);
    YObject* otherObject = YObjectFromPlug(other);
    // The handle stays empty when the other end is not an object, as between two properties. The
    // branches below depend on that.
    const HdlYObject h = otherObject ? HdlYObject(otherObject) : HdlYObject();

    // Replacements under way, so that IsInReplace can tell a replaced connection from a lost one.
    auto removeRecord = [&](bool sourceSide)
    {
        if (!m_side) return;
        YArrayTemplate<YReplaceActionInfo>& records = m_side->replaceRecords;
        for (int i = 0; i < records.GetCount(); i++)
        {
            const YReplaceActionInfo& r = records[i];
            // The end of a replacement has to name the same plug, peer and side as its beginning.
            // Only the first match is removed, so two equal records need two ends.
            if (r.plug == plug && r.peer == other && (r.sourceSide != 0) == sourceSide)
            {
                records.RemoveAt(i);
                // Replacements are brief; an object merged once keeps no block for them.
                if (records.GetCount() == 0) records.Clear();
                return;
            }
        }
    };
    switch (action)
    {
    case yReplaceDstBegin:
        if (SideLists* side = Side()) side->replaceRecords.Add(YReplaceActionInfo(plug, other, third, true));
        break;
    case yReplaceSrcBegin:
        if (SideLists* side = Side()) side->replaceRecords.Add(YReplaceActionInfo(plug, other, third, false));
        break;
    case yReplaceDstEnd:
        removeRecord(true);
        break;
    case yReplaceSrcEnd:
        removeRecord(false);
        break;
    default:
        break;
    }

    bool result = true;
    if (h.IsValid() && plug == this)
    {
        auto children = [&](yObjectListEvent event)
        {
            // The tree hook is called first and its answer kept aside, so ChildrenListNotify runs
            // even when the tree hook refuses. Both must agree for the change to go on.
            const bool tree = ObjectTreeNotify(this, event, h, index);
            return ChildrenListNotify(event, h, index) && tree;
        };
        switch (action)
        {
        case yConnectSrcBegin:
            result = children(yObjectListEvent::AddBegin);
            break;
        case yConnectDstBegin:
            result = ParentListNotify(yObjectListEvent::AddBegin, h, index);
            break;
        case yConnectSrcEnd:
            result = children(yObjectListEvent::Added);
            break;
        case yConnectDstEnd:
            result = ParentListNotify(yObjectListEvent::Added, h, index);
            break;
        case yDisconnectSrcBegin:
            result = children(yObjectListEvent::RemoveBegin);
            break;
        case yDisconnectDstBegin:
            result = ParentListNotify(yObjectListEvent::RemoveBegin, h, index);
            break;
        case yDisconnectSrcEnd:
            result = children(yObjectListEvent::Removed);
            break;
        case yDisconnectDstEnd:
            result = ParentListNotify(yObjectListEvent::Removed, h, index);
            break;
        case yMoveSrcBegin:
            // Moves go to ChildrenListNotify alone; ObjectTreeNotify, and so the registered
            // callbacks, is not called for them.
            result = ChildrenListNotify(yObjectListEvent::MoveBegin, h, index);
            break;
        case yMoveSrcEnd:
            result = ChildrenListNotify(yObjectListEvent::MoveEnd, h, index);
            break;
        default:
            break;
        }
    }
    else if (h.IsValid())
    {
        // A property's (or owned plug's) change of children reaches its owner here.
        switch (action)
        {
        case yConnectSrcBegin:
            result = ObjectTreeNotify(plug, yObjectListEvent::AddBegin, h, index);
            break;
        case yConnectSrcEnd:
            result = ObjectTreeNotify(plug, yObjectListEvent::Added, h, index);
            break;
        case yDisconnectSrcBegin:
            result = ObjectTreeNotify(plug, yObjectListEvent::RemoveBegin, h, index);
            break;
        case yDisconnectSrcEnd:
            // While the object is being destroyed, the end of a property's disconnection is kept
            // quiet, though its beginning is still reported.
            if (!(m_statusFlags & kObjectStatusDestroying))
                result = ObjectTreeNotify(plug, yObjectListEvent::Removed, h, index);
            break;
        default:
            break;
        }
    }
    else if (action == yDisconnectDstBegin)
    {
        // A reference property dies when the property it refers to is about to let it go, unless
        // the connection is only being replaced.
        if (plug && other && plug->Is(YProperty::ClassId) && other->Is(YProperty::ClassId) &&
            !IsInReplace(plug, other))
        {
            auto* reference = static_cast<YProperty*>(other);
            // The reference property is destroyed through its own owner, which need not be the
            // object being notified here.
            if (reference->IsReferenceProperty())
                if (YObject* owner = reference->GetOwnerObject()) owner->PropertyDestroy(reference);
        }
    }
    else if (action == yBeginChange)
    {
        result = ObjectTreeNotify(plug, yObjectListEvent::ChangeBegin, h, index);
    }
    else if (action == yEndChange)
    {
        result = ObjectTreeNotify(plug, yObjectListEvent::ChangeEnd, h, index);
    }

    if (result)
        if (IObjectEntity* entity = EntityLink())
            result = entity->EntityPlugNotify(callstack, action, plug, index, other, type, third) != 0;
    if (!result) return 0;
    return YPlug::PlugNotify(callstack, action, plug, index, other, type, third);
}

// The entity is told first, but its answer is not used, so it cannot stop a data change. The
// result comes from the base class alone.
int YObject::PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                            void* data2, int value)
{
    YPlugHold hold(this);
    if (IObjectEntity* entity = EntityLink())
        entity->EntityPlugDataNotify(callstack, action, plug, data1, data2, value);
    return YPlug::PlugDataNotify(callstack, action, plug, data1, data2, value);
}

// An answer of 0 is a refusal, which the name setters act on. It can come only from the base
// class's part: what the entity says is not used, and with nobody to ask the answer is 1.
int YObject::PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                             void* data2, int value)
{
    IObjectEntity* entity = EntityLink();
    // Without an entity, an owner to pass it to or a listener, nothing would be called out (the
    // destructions of most objects and properties): no hold is needed.
    if (!entity && !RoutingOwner() && !GetNotifyHandlers()) return 1;
    YPlugHold hold(this);
    if (entity) entity->EntityPlugStateNotify(callstack, action, plug, data1, data2, value);
    return YPlug::PlugStateNotify(callstack, action, plug, data1, data2, value);
}

// ---------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------

int YObject::GetPrefixClassId()
{
    // -1 stands for no prefix class: the prefix is then stored as given, and the object takes no
    // part in the walks up and down the prefix tree.
    return -1;
}

const char* YObject::GetObjectName()
{
    return TextOf(m_name);
}

const char* YObject::GetObjectPrefixName() const
{
    return TextOf(m_prefixName);
}

const char* YObject::GetObjectOriginalName() const
{
    return TextOf(m_originalName);
}

const char* YObject::GetObjectOriginalPrefixName() const
{
    return TextOf(m_originalPrefixName);
}

namespace
{
// The name's storage, made when missing: a call-out may have freed it by emptying the name.
YString& Made(std::unique_ptr<YString>& name)
{
    if (!name) name = std::make_unique<YString>();
    return *name;
}
} // namespace

// Run after the last notice, since the setters fill the storage before it. Missing and empty names
// read the same through TextOf, so freeing them changes no answer.
void YObject::FreeEmptyNames()
{
    for (std::unique_ptr<YString>* s : {&m_name, &m_originalName, &m_prefixName, &m_originalPrefixName})
        if (*s && (*s)->IsEmpty()) s->reset();
}

void YObject::SetObjectName(const char* name)
{
    // Copied first: the text may be one of this object's own names.
    YString given(name ? name : "");
    // Compared before blanks are replaced, so an unnamed object given an empty name stays unnamed.
    // An object named "A" that is given only spaces becomes "1".
    if (given == GetObjectName()) return;
    if (IsBlankOrEmpty(given)) given = "1";
    YPlugHold hold(this);
    const YString old(GetObjectName());
    EntityNotify(yEntityEventType::NameChanging, HdlNull, given, -1);
    if (PlugStateNotify(nullptr, yNameChanging, this, AsData(given), AsData(old), 0) == 0)
    {
        // Refused: the entity hears the bracket closed on the name kept, so what it took out for
        // the change it puts back.
        EntityNotify(yEntityEventType::NameChanged, HdlNull, old, -1);
        FreeEmptyNames();
        return;
    }
    // The original name follows the name here. SetObjectUniqueName changes the name alone, so the
    // original keeps what was last asked for through this function.
    Made(m_originalName) = given;
    Made(m_name) = given;
    // Marked before the closing notices, so a receiver that asks for the full name gets the new
    // one and not the cached text.
    SetDirtyName(false);
    EntityNotify(yEntityEventType::NameChanged, HdlNull, given, -1);
    PlugStateNotify(nullptr, yNameChanged, this, AsData(given), AsData(old), 0);
    FreeEmptyNames();
}

// Changes the name in use and leaves the original name alone. Empty text is taken as it is,
// without the "1" that SetObjectName puts in. The entity hears separate events for it; plug
// listeners hear the usual ones, with no old name in the last.
void YObject::SetObjectUniqueName(const char* name)
{
    const YString given(name ? name : "");
    if (m_name && *m_name == given) return;
    YPlugHold hold(this);
    const YString old(GetObjectName());
    EntityNotify(yEntityEventType::UniqueNameChanging, HdlNull, given, -1);
    if (PlugStateNotify(nullptr, yNameChanging, this, AsData(given), AsData(old), 0) == 0)
    {
        EntityNotify(yEntityEventType::UniqueNameChanged, HdlNull, old, -1);
        FreeEmptyNames();
        return;
    }
    Made(m_name) = given;
    SetDirtyName(false);
    EntityNotify(yEntityEventType::UniqueNameChanged, HdlNull, given, -1);
    PlugStateNotify(nullptr, yNameChanged, this, AsData(given), nullptr, 0);
    FreeEmptyNames();
}

void YObject::SetObjectPrefixName(const char* prefix)
{
    const YString given(prefix ? prefix : "");
    if (given == GetObjectPrefixName()) return;
    YPlugHold hold(this);
    YString stored(given);
    const int prefixClassId = GetPrefixClassId();
    if (prefixClassId != -1)
    {
        if (YObject* parent = PrefixParentOf(this, prefixClassId))
        {
            // Made relative to the parent's full prefix when it starts with it at a ':' boundary.
            const YString parentPrefix = parent->GetObjectFullPrefixName();
            const unsigned length = parentPrefix.GetLen();
            // With a parent prefix of "A:B", "A:B:C" is stored as "C" and "A:B" as empty text,
            // while "A:BC" stays whole because no ':' follows the match. Storing the full text
            // would repeat the parent's part when the full prefix is joined.
            if (std::strncmp(given, parentPrefix, length) == 0 &&
                (given.GetLen() <= length || given[length] == ':'))
            {
                unsigned at = length;
                while (at < given.GetLen() && given[at] == ':')
                    at++;
                stored = given.Mid(at);
            }
        }
    }
    const YString old(GetObjectPrefixName());
    EntityNotify(yEntityEventType::PrefixChanging, HdlNull, given, -1);
    // The answer is not looked at: a listener can refuse a name but not a prefix. Listeners get
    // the relative prefix as stored, while the entity's events carry the prefix as given.
    PlugStateNotify(nullptr, yPrefixChanging, this, AsData(stored), AsData(old), 0);
    Made(m_prefixName) = stored;
    Made(m_originalPrefixName) = stored;
    // The full names of everything below in the prefix tree contain this prefix, so their cached
    // texts have to go as well.
    SetDirtyName(true);
    EntityNotify(yEntityEventType::PrefixChanged, HdlNull, given, -1);
    PlugStateNotify(nullptr, yNameChanged, this, AsData(stored), nullptr, 0);
    FreeEmptyNames();
}

// Stores the prefix exactly as given, neither shortened against the parent nor compared with the
// current one, and leaves the original prefix alone.
void YObject::SetObjectUniquePrefixName(const char* prefix)
{
    const YString given(prefix ? prefix : "");
    YPlugHold hold(this);
    const YString old(GetObjectPrefixName());
    EntityNotify(yEntityEventType::UniquePrefixChanging, HdlNull, given, -1);
    PlugStateNotify(nullptr, yPrefixChanging, this, AsData(given), AsData(old), 0);
    Made(m_prefixName) = given;
    SetDirtyName(true);
    EntityNotify(yEntityEventType::UniquePrefixChanged, HdlNull, given, -1);
    PlugStateNotify(nullptr, yPrefixChanging, this, AsData(given), nullptr, 0);
    FreeEmptyNames();
}

// Only the prefix and the name are used; entity and class parts are dropped. "A:B:x" gives prefix
// "A:B" and name "x", while a plain "x" also clears the prefix.
void YObject::SetObjectFullName(const char* fullName)
{
    YString entity, className, prefix, name;
    ExtractNameParts(fullName, entity, className, prefix, name);
    SetObjectPrefixName(prefix);
    SetObjectName(name);
}

// With children, the whole prefix subtree is marked too, each object once, so a loop in the
// connections cannot keep the walk going.
void YObject::SetDirtyName(bool children)
{
    m_fullNameDirty = 1;
    if (!children || GetPrefixClassId() == -1) return;
    std::unordered_set<YObject*> seen{this};
    std::vector<YObject*> pending{this};
    while (!pending.empty())
    {
        YObject* node = pending.back();
        pending.pop_back();
        // Each object is asked for its own prefix class, so the walk follows what that object
        // names, not what the starting one does.
        const int prefixClassId = node->GetPrefixClassId();
        if (prefixClassId == -1) continue;
        const int count = node->GetSrcCount(prefixClassId);
        for (int i = 0; i < count; i++)
        {
            YObject* child = YObjectFromPlug(node->GetSrc(prefixClassId, i));
            if (!child || !seen.insert(child).second) continue;
            // With false the child marks just itself; the descent is left to this loop, which
            // keeps the check for objects already seen in one place.
            child->SetDirtyName(false);
            pending.push_back(child);
        }
    }
}

YString YObject::GetObjectFullPrefixName()
{
    // The chain of prefix parents, each once; the full prefix joins their prefixes from the top.
    std::vector<YObject*> chain{this};
    std::unordered_set<YObject*> seen{this};
    for (YObject* node = this;;)
    {
        const int prefixClassId = node->GetPrefixClassId();
        if (prefixClassId == -1) break;
        YObject* parent = PrefixParentOf(node, prefixClassId);
        if (!parent || !seen.insert(parent).second) break;
        chain.push_back(parent);
        node = parent;
    }
    YString result(chain.back()->GetObjectPrefixName());
    // The topmost ancestor, last in the chain, has already given the start of the result; the loop
    // goes from the one below it down to this object. Prefixes "A", "B" and an empty one give
    // "A:B", as an empty prefix adds no separator.
    for (size_t i = chain.size() - 1; i-- > 0;)
        result = ConcatPrefixes(result, chain[i]->GetObjectPrefixName());
    return result;
}

// The text is built on demand and kept until SetDirtyName marks it old, so a change to anything it
// is made of must set that mark. The pointer refers to this cache and should not be kept across a
// rename.
const char* YObject::GetObjectFullName()
{
    if (m_fullNameDirty)
    {
        YString full = MakeFullName("", GetClassGroupName(), GetObjectFullPrefixName(), GetObjectName());
        if (full.IsEmpty())
            m_fullName.reset();
        else if (m_fullName)
            *m_fullName = full;
        else
            m_fullName = std::make_unique<YString>(full);
        m_fullNameDirty = 0;
    }
    return TextOf(m_fullName);
}

// Built anew at each call and without a class part. For name "x" and prefix "B" under a parent
// with prefix "A", the full form is "A:B:x" and the short one "B:x".
YString YObject::GetObjectLabelName(bool full)
{
    const YString prefix = full ? GetObjectFullPrefixName() : YString(GetObjectPrefixName());
    return MakeFullName("", "", prefix, GetObjectName());
}

YString YObject::GetObjectReferenceName()
{
    return YString(GetObjectFullName());
}

const char* YObject::GetObjectEntityName()
{
    YObject* entity = EntityObject();
    return entity ? entity->GetObjectFullName() : "";
}

void YObject::AdoptChildPrefix(const HdlYObject& child)
{
    YObject* object = YObjectFromPlug(child.GetPlug());
    if (!object) return;
    const int prefixClassId = object->GetPrefixClassId();
    // Nothing is adopted unless the child came with a prefix of its own and both ends belong to
    // the child's prefix class.
    if (prefixClassId == -1 || !*object->GetObjectOriginalPrefixName() || !Is(prefixClassId) ||
        !object->Is(prefixClassId))
        return;
    // The original prefixes from the topmost prefix ancestor down to this object.
    YString path;
    std::unordered_set<YObject*> seen;
    // Goes upward from this object and puts each ancestor's prefix in front, so the path reads
    // from the top although it is gathered from the bottom.
    for (YObject* node = this; node && seen.insert(node).second; node = PrefixParentOf(node, prefixClassId))
        path = ConcatPrefixes(node->GetObjectOriginalPrefixName(), path);
    YString relative;
    ExtractUniqueChildPrefix(path, YString(object->GetObjectOriginalPrefixName()), relative);
    // Set through the ordinary setter, so the notices go out and cached names are marked. A
    // changed prefix also becomes the child's new original prefix.
    object->SetObjectPrefixName(relative);
}

// Looks for the longest leading part of the child's prefix that the parent path ends with, and
// keeps what follows. For path "A:B", child "B:C" is tried whole, then as "B", which matches,
// leaving "C". Child "B" leaves nothing, and child "X:C" finds no match and is kept whole.
void YObject::ExtractUniqueChildPrefix(const YString& parentPath, const YString& childPrefix, YString& result)
{
    const std::string_view path(parentPath.ToChars(), parentPath.GetLen());
    const std::string_view child(childPrefix.ToChars(), childPrefix.GetLen());
    std::string_view t = child;
    while (!t.empty())
    {
        if (path.size() >= t.size() && path.substr(path.size() - t.size()) == t) break;
        size_t cut = 0;
        // The search stops before position 0: the unsigned index cannot wrap, and text without a
        // further ':' is cut to nothing, which ends the outer loop.
        for (size_t at = t.size() - 1; at >= 1; at--)
            if (t[at] == ':')
            {
                cut = at;
                break;
            }
        t = t.substr(0, cut);
    }
    if (t.empty())
        result = childPrefix;
    else if (t.size() < child.size())
        result = YString(child.data() + t.size() + 1, unsigned(child.size() - t.size() - 1));
    else
        result = "";
}

// Each step splits at the last occurrence of its separator. "E:::K::A:B:x" gives entity "E", class
// "K", prefix "A:B" and name "x". A missing separator leaves its part empty, and null text leaves
// all four empty.
void ExtractNameParts(const char* fullName, YString& entity, YString& className, YString& prefix,
                      YString& name)
{
    std::string_view rest(fullName ? fullName : "");
    auto split = [&rest](std::string_view separator, YString& part)
    {
        const size_t at = rest.rfind(separator);
        if (at == std::string_view::npos)
        {
            part = "";
            return;
        }
        part = YString(rest.data(), unsigned(at));
        rest.remove_prefix(at + separator.size());
    };
    // The longest separator has to go first, because ":::" contains both shorter ones and would
    // otherwise be split in its middle.
    split(":::", entity);
    split("::", className);
    split(":", prefix);
    name = YString(rest.data(), unsigned(rest.size()));
}

// The first parameter, the entity's place, is not used. Class "K", prefix "A:B" and name "x" give
// "K::A:B:x"; an empty part is left out together with its separator.
YString MakeFullName(const char*, const char* className, const char* prefix, const char* name)
{
    YString full;
    if (className && *className)
    {
        full += className;
        full += "::";
    }
    if (prefix && *prefix)
    {
        full += prefix;
        full += ":";
    }
    full += name ? name : "";
    return full;
}

void MakeFullEntityName(YObject*, YString& name)
{
    name = "";
}

// Joins with one ':' unless the second part brings its own: "A" with "B" or with ":B" gives "A:B".
// An empty first part drops the second's leading ':', and one ':' at the end of the result is
// removed.
YString ConcatPrefixes(const char* first, const char* second)
{
    const std::string_view a(first ? first : "");
    std::string_view b(second ? second : "");
    std::string joined;
    if (a.empty())
    {
        if (!b.empty() && b.front() == ':') b.remove_prefix(1);
        joined = b;
    }
    else if (b.empty())
        joined = a;
    else if (b.front() == ':')
        joined = std::string(a) + std::string(b);
    else
        joined = std::string(a) + ":" + std::string(b);
    if (!joined.empty() && joined.back() == ':') joined.pop_back();
    return YString(joined.data(), unsigned(joined.size()));
}

// ---------------------------------------------------------------------------------------------
// Evaluation states
// ---------------------------------------------------------------------------------------------

bool YObject::EvaluationStateInit(YEvaluationState*, YEvaluationState*)
{
    return true;
}

bool YObject::EvaluationStateFree(YEvaluationState*)
{
    return true;
}

// Header and data share one allocation, so a single free releases both. The memory comes zeroed,
// which is the starting value of every member, and the id -1 marks a block not yet tied to an
// evaluation. Null when memory runs out.
YEvaluationState* YObject::NewStateBlock(int length) const
{
    auto* block =
        static_cast<YEvaluationState*>(std::calloc(1, sizeof(YEvaluationState) + size_t(length) + 8));
    if (!block) return nullptr;
    block->evaluationId = -1;
    block->data = reinterpret_cast<uint8_t*>(block + 1);
    return block;
}

// The list has no gaps: asking for index 3 when one block exists makes blocks 1, 2 and 3. A
// negative index or failed allocation gives null, and blocks added before the failure stay.
YEvaluationState* YObject::AllocState(int index)
{
    if (index < 0 || !Side()) return nullptr;
    while (m_side->states.GetCount() <= index)
    {
        YEvaluationState* block = NewStateBlock(m_stateLength);
        if (!block) return nullptr;
        EvaluationStateInit(block, nullptr);
        // The init hook may have changed the object, so the side block is checked again. Until Add
        // succeeds the new block belongs to this function, which has to free it.
        if (!m_side || m_side->states.Add(block) < 0)
        {
            std::free(block);
            return nullptr;
        }
    }
    return m_side->states[index];
}

YEvaluationState* YObject::GetEvaluationState(int index)
{
    return m_side && m_side->states.ValidateIndex(index) ? m_side->states[index] : AllocState(index);
}

// Without a member, or with one not kept per evaluation, block 0 is shared by all evaluations.
// Otherwise the context chooses the block, and a null info falls back on the global display
// context.
YEvaluationState* YObject::GetEvaluationState(YEvaluateInfo* info, YStateMember* member)
{
    if (!member || member->perEvaluation == 0) return GetEvaluationState(0);
    const YEvaluateInfo& context = info ? *info : GlobalDisplayEvaluateInfo;
    YEvaluationState* block = GetEvaluationState(context.stateIndex);
    // A block that already carries this evaluation's id is used as it stands. Any other id means
    // its contents come from another evaluation, or from none, and it is initialised from the
    // source block first.
    if (!block || block->evaluationId == context.evaluationId) return block;
    YEvaluationState* source = GetEvaluationState(context.sourceStateIndex);
    EvaluationStateInit(block, source);
    // Read again: the hook may have added a member, which replaces every block.
    block = GetEvaluationState(context.stateIndex);
    if (block) block->evaluationId = context.evaluationId;
    return block;
}

// Frees the blocks but keeps the layout: the state length and the members' offsets stay valid, and
// later requests make fresh blocks of the same size.
void YObject::ClearStates()
{
    if (!m_side) return;
    YArrayTemplate<YEvaluationState*>& states = m_side->states;
    for (int i = states.GetCount() - 1; i >= 0; i--)
    {
        YEvaluationState* block = states[i];
        EvaluationStateFree(block);
        std::free(block);
    }
    states.Clear();
}

// Appends a member to the layout and enlarges every existing block to match; -1 means nothing
// changed. The 32 bytes held back in the size check cover the most that alignment, rounding and
// the tail can add: 7, 3 and 12.
int YObject::StateMemberAdd(YStateMember* member, int size, int& end)
{
    // The data area must stay addressable by an int.
    if (!member || size < 0 || size > INT32_MAX - m_stateLength - 32) return -1;
    int offset = m_stateLength;
    // The alignment is read off the size: 16 bytes get 8, 12 get 4, 6 get 2 and 5 get 1.
    int alignment = (size % 8 == 0) ? 8 : (size % 4 == 0) ? 4 : (size % 2 != 0) ? 1 : 2;
    offset = (offset + alignment - 1) / alignment * alignment;
    // The end is rounded up to a multiple of 4 and 12 bytes are added. A first member of 4 bytes
    // sits at 0 and makes the length 16; a next one of 8 bytes sits at 16 and makes it 36, with
    // end set to 24.
    const int length = (offset + size + 3) / 4 * 4 + 12;
    // Every new block is made before any old one goes, so a refused allocation changes nothing.
    std::vector<YEvaluationState*> blocks;
    const int count = GetStateCount();
    for (int i = 0; i < count; i++)
    {
        YEvaluationState* block = NewStateBlock(length);
        if (!block)
        {
            for (YEvaluationState* made : blocks)
                std::free(made);
            return -1;
        }
        // Earlier members keep their offsets and values, and the new one starts as zeros. The
        // length must still be the old one here. The evaluation id is not copied, so the block
        // counts as not yet evaluated.
        std::memcpy(block->data, m_side->states[i]->data, size_t(m_stateLength));
        blocks.push_back(block);
    }
    for (int i = 0; i < count; i++)
    {
        // Pointers to blocks obtained before this call end here, so callers have to ask for their
        // state again after adding a member.
        std::free(m_side->states[i]);
        m_side->states[i] = blocks[size_t(i)];
    }
    m_stateLength = length;
    end = length - 12;
    member->offset = offset;
    return offset;
}

// ---------------------------------------------------------------------------------------------
// Object lists
// ---------------------------------------------------------------------------------------------

YPLUG_CLASS_INFO_DEFINE(YGenericObjectList, YObject)

YPLUG_CLASS_INFO_DEFINE(YObjectList, YGenericObjectList)

YGenericObjectList::YGenericObjectList() : m_target(this) {}

YGenericObjectList::~YGenericObjectList()
{
    SetPostponedDestroyCount(std::max(GetPostponedDestroyCount(), 1));
    // Forgets the entries without destroying the objects. A list with entries still notifies its
    // target here, so a target other than the list itself must outlive it.
    Clear(false);
}

bool YGenericObjectList::Notify(yObjectListEvent event, const HdlYObject& object, int index)
{
    return m_target->ListNotify(this, event, object, index);
}

// The pointer leads into the list's own storage, so it should not be kept across a change of the
// list.
HdlYObject* YGenericObjectList::InternalGet(int index)
{
    return index >= 0 && index < m_handles.Count() ? &m_handles.At(index) : nullptr;
}

// The target may refuse at AddBegin, which gives -1; its answer to Added is not used. Both notices
// carry index 0, so the entry's place is known only from the result.
int YGenericObjectList::InternalAdd(const HdlYObject& object)
{
    YPlugHold hold(this);
    const HdlYObject h = object; // the argument may be an entry of this list
    if (!Notify(yObjectListEvent::AddBegin, h, 0)) return -1;
    // Read after the target was asked, since it may have changed the list in the meantime.
    const int index = m_handles.Count();
    m_handles.Insert(index, h);
    Notify(yObjectListEvent::Added, h, 0);
    return index;
}

int YGenericObjectList::InternalAddList(YGenericObjectList& other)
{
    YPlugHold hold(this);
    HdlYPlug otherHandle(&other);
    // The count is fixed at the start, so adding a list to itself ends: three entries become six.
    // The other list is checked again at each step because a notice may shorten or destroy it.
    const int count = other.GetCount();
    int accepted = 0;
    for (int i = 0; i < count && otherHandle.IsValid() && i < other.GetCount(); i++)
        if (InternalAdd(other.m_handles.At(i)) >= 0) accepted++;
    return accepted;
}

// The target hears only of the new entry; the one overwritten is not reported as removed. The
// index is checked a second time because the list may have shrunk while the target was asked.
int YGenericObjectList::InternalSetAt(int index, const HdlYObject& object)
{
    if (index < 0 || index >= m_handles.Count()) return -1;
    YPlugHold hold(this);
    const HdlYObject h = object;
    if (!Notify(yObjectListEvent::AddBegin, h, 0) || index >= m_handles.Count()) return -1;
    m_handles.Set(index, h);
    Notify(yObjectListEvent::Added, h, 0);
    return index;
}

int YGenericObjectList::InternalInsertAt(int index, const HdlYObject& object)
{
    YPlugHold hold(this);
    const HdlYObject h = object;
    if (!Notify(yObjectListEvent::AddBegin, h, 0)) return -1;
    // Limited after the target was asked, against the count of that moment. In a list of three,
    // index 10 becomes 3 and -5 becomes 0, and the result tells the place really used.
    const int at = std::clamp(index, 0, m_handles.Count());
    m_handles.Insert(at, h);
    Notify(yObjectListEvent::Added, h, 0);
    return at;
}

bool YGenericObjectList::InternalRemove(int index)
{
    if (index < 0 || index >= m_handles.Count()) return false;
    YPlugHold hold(this);
    const HdlYObject entry = m_handles.At(index);
    if (!Notify(yObjectListEvent::RemoveBegin, entry, index)) return false;
    // The target may have changed the list while it was asked.
    if (index >= m_handles.Count() || !(m_handles.At(index) == entry)) return false;
    m_handles.RemoveAt(index);
    // The result is the target's answer to Removed, so false does not prove that the entry is
    // still there.
    return Notify(yObjectListEvent::Removed, entry, index);
}

// Takes out the last matching entry; earlier duplicates stay. The handle is copied because the
// argument may be the very entry being removed.
bool YGenericObjectList::InternalRemove(const HdlYObject& object)
{
    const HdlYObject h = object;
    int index = m_handles.FindLast(h);
    if (index < 0) return false;
    YPlugHold hold(this);
    if (!Notify(yObjectListEvent::RemoveBegin, h, index)) return false;
    // The target may have moved the entry while it was asked, so it is searched for again instead
    // of removing whatever now stands at the old index.
    if (index >= m_handles.Count() || !(m_handles.At(index) == h)) index = m_handles.FindLast(h);
    if (index < 0) return false;
    m_handles.RemoveAt(index);
    Notify(yObjectListEvent::Removed, h, index);
    return true;
}

// The target is asked once for the whole list and can refuse it; single entries are not reported.
// An empty list sends nothing.
void YGenericObjectList::Clear(bool destroy)
{
    if (m_handles.Count() == 0) return;
    YPlugHold hold(this);
    if (!Notify(yObjectListEvent::Clear, HdlNull, 0)) return;
    if (destroy)
    {
        // Destroying an object may set off calls that shorten this list, hence the bound on the
        // index. Entries whose object is already gone are passed over.
        for (int i = m_handles.Count() - 1; i >= 0; i = std::min(i, m_handles.Count()) - 1)
            if (YPlug* object = m_handles.At(i).GetPlug()) object->Destroy(0);
    }
    m_handles.Clear();
}

// Drops entries whose object is gone, without telling the target. Going from the end keeps the
// indices still to be visited unchanged.
bool YGenericObjectList::Cleanup()
{
    bool removed = false;
    for (int i = m_handles.Count() - 1; i >= 0; i--)
    {
        if (!m_handles.At(i).IsValid())
        {
            m_handles.RemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

int YGenericObjectList::FindIndex(const char* fullName)
{
    if (!fullName) return -1;
    for (int i = 0; i < m_handles.Count(); i++)
    {
        YObject* object = YObjectFromPlug(m_handles.At(i).GetPlug());
        if (object && std::strcmp(object->GetObjectFullName(), fullName) == 0) return i;
    }
    return -1;
}

// The reference leads to the entry itself or to the shared null handle, so copy it before changing
// the list.
const HdlYObject& YGenericObjectList::Find(const char* fullName)
{
    const int index = FindIndex(fullName);
    return index >= 0 ? m_handles.At(index) : HdlNull;
}

int YGenericObjectList::FindIndex(const HdlYObject& object)
{
    // A live handle matches only live entries.
    return object.IsValid() ? m_handles.FindFirst(object) : -1;
}

const HdlYObject& YGenericObjectList::Find(const HdlYObject& object)
{
    const int index = FindIndex(object);
    return index >= 0 ? m_handles.At(index) : HdlNull;
}

namespace
{

// Depth-first from the start object, parents before children, sources in connection order; each
// object once, where the walk first meets it. The list's notifications may change the graph: the
// walk keeps handles, and holds the list.
void CollectBelow(YObject* start, YObjectList& list, int classId, bool addStart)
{
    YPlugHold holdList(&list);
    std::vector<std::pair<HdlYObject, int>> path; // an object and its next source
    std::unordered_set<detail::YHandleKey, detail::YHandleKeyHash> visited;
    auto enter = [&](YObject* object, bool add)
    {
        const HdlYObject h(object);
        path.push_back({h, 0});
        // An object of another class is not listed, but the walk still goes on below it.
        if (add && object->Is(classId)) list.Add(h);
    };
    visited.insert(detail::HandleKeyOf(HdlYObject(start)));
    enter(start, addStart);
    while (!path.empty())
    {
        // Both names refer into the path, whose storage may move when a child is entered, so
        // neither may be used after that call. An object that a notice has destroyed resolves to
        // null and its level is dropped.
        auto& [handle, next] = path.back();
        YObject* object = handle.Get();
        if (!object || next >= object->GetSrcCount())
        {
            path.pop_back();
            continue;
        }
        YObject* child = YObjectFromPlug(object->GetSrc(next++));
        if (child && visited.insert(detail::HandleKeyOf(HdlYObject(child))).second) enter(child, true);
    }
}

} // namespace

void ObjectListGet(YObject* object, YObjectList& list, int classId)
{
    if (object) CollectBelow(object, list, classId, true);
}

// The selection decides only whether the start object itself is listed. Everything of the class
// below it is listed, selected or not.
void SelectedObjectListGet(YObject* object, YObjectList& list, int classId)
{
    if (object) CollectBelow(object, list, classId, (object->GetSelectFlag() & kSelectFlagSelected) != 0);
}

} // namespace ryxsdk_600
