// Entities: membership, unique names, selection, focus, listeners and the entity events.
#include "objectmodel/yentity.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ryxsdk_600
{

// Makes an object set into an owner of objects: each member points back to one entity, and the
// connections to its sources and those back pointers are kept in step. Changes arrive as plug and
// child list notifications and become entity events; EntityNotify passes each event to the
// enclosing entity first, then updates the name table or the selection list, then tells the
// listeners. Names must leave the table before an object's name, prefix or owner changes and come
// back afterwards. Handlers can destroy objects, so the code holds handles across calls and looks
// the pointers up again.
YPLUG_CLASS_INFO_DEFINE(YEntity, YObjectSet)

int32_t YEntityList::ClassId = 0;
YClassDefinition YEntityList::ClassDefinition = {&YEntityList::ClassId, &YGenericObjectList::ClassDefinition,
                                                 "YEntityList", nullptr};

// Of these three handles, the functions at the end of the file set and return only the user one.
HdlYObjectTemplate<YEntity> Global_GeneralEntity;
HdlYObjectTemplate<YEntity> Global_SystemEntity;
HdlYObjectTemplate<YEntity> Global_UserEntity;

namespace
{

// Sources of a plug as handles, so a walk survives changes made by the notifications it causes.
std::vector<HdlYObject> SourceObjects(YPlug* plug, int classId)
{
    std::vector<HdlYObject> handles;
    // The count is read once, before any handle is used. Slots whose plug is not an object are
    // skipped, so the result can be shorter than the count.
    const int count = plug->GetSrcCount(classId);
    for (int i = 0; i < count; i++)
        if (YObject* source = YObjectFromPlug(plug->GetSrc(classId, i))) handles.emplace_back(source);
    return handles;
}

// The constructor calls this too, so a new entity starts with an empty list, not a null one. That
// is already right for an entity without members; null means "rebuild before use".
YPlugList* NewSelectionList()
{
    auto* list = new YPlugList;
    list->SetDirection(YPlug::yDirectionSrc | YPlug::yDirectionOneWay);
    list->Construct(nullptr);
    return list;
}

void DestroySelectionList(YPlugList*& list)
{
    // The caller's pointer is cleared before Destroy runs, so code reached from the destruction
    // finds null and not a list that is half gone. A null list is accepted.
    YPlugList* dropped = list;
    list = nullptr;
    if (dropped) dropped->Destroy(0);
}

// Destination-side actions, which the entity does not hand on.
bool IsDestinationSide(yPlugAction action)
{
    return action == yRequestValidDst || action == yConnectDstBegin || action == yConnectDstEnd ||
           action == yDisconnectDstBegin || action == yDisconnectDstEnd;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

YEntity::YEntity()
    : m_uniqueNames(std::make_unique<YUniqueNameObjectList>(10, 64)), m_selection(NewSelectionList())
{
}

YEntity::~YEntity()
{
    // Destruct releases the selection list; an entity deleted without Destroy releases it here.
    DestroySelectionList(m_selection);
    m_uniqueNames.reset();
}

// Should a selection query come in while the base class tears down, RebuildSelection makes a new
// list; the destructor then releases that one.
void YEntity::Destruct()
{
    DestroySelectionList(m_selection);
    YObjectSet::Destruct();
}

// ---------------------------------------------------------------------------------------------
// Membership
// ---------------------------------------------------------------------------------------------

bool YEntity::BelongsHere(const HdlYObject& handle) const
{
    // Compares the direct owner only: an object of a nested entity does not belong here, and
    // neither does an empty handle.
    YObject* object = YObjectFromPlug(handle.GetPlug());
    return object && object->GetEntity().GetPlug() == this;
}

int YEntity::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                        yConnectionType type, YPlug* third)
{
    // An object that already has this entity as its owner is refused with 0, so a second
    // ConnectSrc of a member does not list it twice.
    if (plug == this && action == yRequestValidSrc)
    {
        YObject* object = YObjectFromPlug(other);
        if (object && object->GetEntity().GetPlug() == this) return 0;
    }
    // A refusal by the base class ends here, and the plug listeners do not hear of the action.
    // EntityPlugNotify itself returns 1 in every case, so it cannot veto.
    if (!YObjectSet::PlugNotify(callstack, action, plug, index, other, type, third)) return 0;
    return EntityPlugNotify(callstack, action, plug, index, other, type, third);
}

bool YEntity::ChildrenListNotify(yObjectListEvent event, const HdlYObject& child, int index)
{
    YPlugHold hold(this);
    const HdlYObject self(this);
    switch (event)
    {
    case yObjectListEvent::AddBegin:
        if (YObject* object = YObjectFromPlug(child.GetPlug()))
        {
            // An object has one owner, so it leaves the previous entity first. That entity's
            // Removed step clears the object's owner; setting the new owner before the disconnect
            // would lose it again. The object is then looked up anew, since the disconnect runs
            // handlers.
            YPlug* previous = object->GetEntity().GetPlug();
            if (previous && previous != this) previous->DisconnectSrc(object);
            if (YObject* still = YObjectFromPlug(child.GetPlug()))
                still->EntitySet(HdlYObjectTemplate<YEntity>(this));
        }
        return true;
    case yObjectListEvent::RemoveBegin:
        return BelongsHere(child);
    case yObjectListEvent::Added:
        // The owner was set in AddBegin, so EntityNotify recognises the child as a member here and
        // can enter its name.
        EntityNotify(self, yEntityEventType::MemberAdded, child, nullptr, -1);
        return true;
    case yObjectListEvent::Removed:
        // The event comes before the owner is cleared: the MemberRemoved case drops names only for
        // an object whose owner is still this entity. Cleared first, the object would leave its
        // entries in the name table.
        EntityNotify(self, yEntityEventType::MemberRemoved, child, nullptr, -1);
        if (YObject* object = YObjectFromPlug(child.GetPlug()))
        {
            m_named.erase(object);
            object->EntitySet(HdlYObjectTemplate<YEntity>());
        }
        return true;
    default:
        return true;
    }
}

// A null entity counts as success. The middle handle is not used; the ChildAdded case passes the
// parent there.
bool RecursiveEntityAddCheck(YEntity* entity, const HdlYObject&, const HdlYObject& object)
{
    if (!entity) return true;
    std::unordered_set<YPlug*> seen;
    return entity->AddCheck(object, seen);
}

bool YEntity::AddCheck(const HdlYObject& handle, std::unordered_set<YPlug*>& seen)
{
    YObject* object = YObjectFromPlug(handle.GetPlug());
    if (!object || !seen.insert(object).second) return true;
    // Already inside, directly or through nested entities. A loop of entities ends the walk.
    std::unordered_set<YObject*> chain;
    // Follows the owners upwards from the object. If the object sits in entity E and E sits in
    // this one, the walk meets this entity at the second step, and the object stays in E with
    // nothing below it visited.
    for (YObject* e = YObjectFromPlug(object->GetEntity().GetPlug()); e && chain.insert(e).second;
         e = YObjectFromPlug(e->GetEntity().GetPlug()))
        if (e == this) return true;
    ConnectSrc(object, 0);
    // Connecting runs handlers that may destroy the object, so it is looked up again before its
    // members are read. A set brings its whole content along: adding S with member M connects S,
    // then M.
    object = YObjectFromPlug(handle.GetPlug());
    if (object && object->Is(YObjectSet::ClassId))
        for (const HdlYObject& member : SourceObjects(object, -1))
            AddCheck(member, seen);
    return true;
}

bool YEntity::RecursiveAdd(const HdlYObject& object)
{
    return RecursiveEntityAddCheck(this, HdlNull, object);
}

// False only for an invalid handle. An object that was no member still gives true, with nothing
// disconnected for it.
bool YEntity::RecursiveRemove(const HdlYObject& object)
{
    if (!object.IsValid()) return false;
    std::unordered_set<YPlug*> seen;
    return RemoveWorker(object, seen);
}

bool YEntity::RemoveWorker(const HdlYObject& handle, std::unordered_set<YPlug*>& seen)
{
    YObject* object = YObjectFromPlug(handle.GetPlug());
    if (!object || !seen.insert(object).second) return true;
    if (object->GetEntity().GetPlug() == this) DisconnectSrc(object);
    object = YObjectFromPlug(handle.GetPlug());
    // The walk goes down even when the set itself was not a member, so members of this entity
    // lying under a foreign set are removed as well. The seen set ends loops.
    if (object && object->Is(YObjectSet::ClassId))
        for (const HdlYObject& member : SourceObjects(object, -1))
            RemoveWorker(member, seen);
    return true;
}

YObject* YEntity::FindObjectByName(const char* name)
{
    // The name table gives back a bare pointer, which may outlive its object. It is returned only
    // if the handle kept in m_named for that address still leads to the same object; otherwise the
    // name counts as unknown.
    void* found = m_uniqueNames->GetObjectByName(name);
    if (!found) return nullptr;
    auto it = m_named.find(found);
    if (it == m_named.end() || it->second.GetPlug() != static_cast<YPlug*>(static_cast<YObject*>(found)))
        return nullptr;
    return static_cast<YObject*>(found);
}

// False covers both a null object and one in another state; true means Destroy was called.
bool YEntity::CleanupIfInState(yPlugState state, YObject* object)
{
    if (!object || !object->IsInState(state)) return false;
    object->Destroy(0);
    return true;
}

void YEntity::CleanupIfInState(yPlugState state, int classId)
{
    YPlugHold hold(this);
    int position = GetSrcCount() - 1;
    while (position >= 0 && position < GetSrcCount())
    {
        YObject* member = YObjectFromPlug(GetSrc(position));
        if (member && member->Is(classId)) CleanupIfInState(state, member);
        // Runs from the end because one Destroy can take several members away. At position 7 with
        // 6 members left, min(7, 6) - 1 gives 5, the new last one. If earlier members went too, a
        // later one may be looked at twice, but none below is passed over.
        position = std::min(position, GetSrcCount()) - 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Entity events
// ---------------------------------------------------------------------------------------------

// Whether events go up to the entity this one belongs to: not when that chain leads back here.
bool YEntity::ForwardsUp() const
{
    YObject* up = YObjectFromPlug(GetEntity().GetPlug());
    if (!up) return false;
    // With A in B and B in A, the walk from either one comes back to itself, so neither forwards.
    // Without this the two would pass an event back and forth without end.
    std::unordered_set<const YObject*> chain{up};
    for (YObject* e = YObjectFromPlug(up->GetEntity().GetPlug()); e;
         e = YObjectFromPlug(e->GetEntity().GetPlug()))
    {
        if (e == this) return false;
        // A loop further up that does not include this entity ends the walk, and the event is
        // still forwarded; the entities in that loop stop it themselves.
        if (!chain.insert(e).second) break;
    }
    return true;
}

// H is the object the event is about, or the parent in child events; O is the member or child.
// Returns true in every case, so the result says nothing about whether listeners were told.
bool YEntity::EntityNotify(const HdlYObject& H, yEntityEventType type, const HdlYObject& O, const char* text,
                           int index)
{
    YPlugHold hold(this);
    // The enclosing entity goes first, so its listeners hear of the event before this entity
    // changes its names or selection. This also holds for types that are kept from the listeners
    // below.
    if (ForwardsUp())
        if (IObjectEntity* up = YObjectFromPlug(GetEntity().GetPlug())->GetEntityInterface())
            up->EntityNotify(H, type, O, text, index);

    // Looked up only after forwarding, whose handlers may have destroyed either object. Both may
    // be null from here on, and then count as not being members.
    YObject* h = YObjectFromPlug(H.GetPlug());
    YObject* o = YObjectFromPlug(O.GetPlug());
    const bool hHere = h && h->GetEntity().GetPlug() == this;
    const bool oHere = o && o->GetEntity().GetPlug() == this;
    bool tell = true;
    switch (type)
    {
    case yEntityEventType::None:
    case yEntityEventType::SelectedAgain:
        tell = false;
        break;
    case yEntityEventType::Destruct:
        // Listeners hear of objects of nested entities, not of the entity's own members.
        tell = h && !hHere && h->GetEntity().IsValid();
        if (hHere) DisconnectSrc(h);
        break;
    case yEntityEventType::MemberAdded:
        // Only objects without a prefix class are named on joining. The others wait for
        // ChildAdded, because their prefix depends on the parent they hang under.
        if (oHere && o->GetPrefixClassId() == -1) AddName(o);
        break;
    case yEntityEventType::MemberRemoved:
        if (oHere)
        {
            const int prefixClassId = o->GetPrefixClassId();
            // An object with a prefix class but no such parent left lost its name in
            // ChildRemoving, so there is nothing more to take out here.
            if (prefixClassId == -1 || o->GetDstCount(prefixClassId) > 0) RemoveName(o);
        }
        break;
    case yEntityEventType::ChildAdded:
        if (hHere)
        {
            // A child placed under a member becomes a member too, with its content. The adding
            // runs handlers, hence the fresh lookups. Names follow only if the parent is of the
            // child's prefix class.
            RecursiveEntityAddCheck(this, H, O);
            YObject* child = YObjectFromPlug(O.GetPlug());
            YObject* parent = YObjectFromPlug(H.GetPlug());
            const int prefixClassId = child ? child->GetPrefixClassId() : -1;
            if (child && parent && prefixClassId != -1 && parent->Is(prefixClassId)) RecursiveRenamed(child);
        }
        break;
    case yEntityEventType::Selected:
        // Only members are listed, as a rebuild would list them.
        if (m_selection && hHere) m_selection->ConnectSrc(h, 0);
        break;
    case yEntityEventType::Unselected:
        // The whole list is dropped instead of one entry, and the next query rebuilds it. This
        // happens even when the object is not a member.
        DestroySelectionList(m_selection);
        break;
    case yEntityEventType::NameChanging:
        // Sent as an event of its own, so the enclosing entity and the listeners hear it too. The
        // old name leaves the table in that nested call, while the object still bears it;
        // NameChanged enters the new one.
        if (hHere) EntityNotify(H, yEntityEventType::RecursiveRename, O, text, index);
        break;
    case yEntityEventType::PrefixChanging:
        // Members under the object's prefix carry it in their own keys, so they are taken out
        // along with the object.
        if (hHere) RecursiveRename(h);
        break;
    case yEntityEventType::NameChanged:
        if (hHere) EntityNotify(H, yEntityEventType::RecursiveRenamed, O, text, -1);
        break;
    case yEntityEventType::PrefixChanged:
        if (hHere) RecursiveRenamed(h);
        break;
    case yEntityEventType::RecursiveRename:
        if (hHere) RemoveName(h);
        break;
    case yEntityEventType::RecursiveRenamed:
        if (hHere) AddName(h);
        break;
    case yEntityEventType::ChildRemoving:
        if (oHere && h)
        {
            const int prefixClassId = o->GetPrefixClassId();
            // Must run while the child still hangs under the parent, since the keys to remove
            // contain the parent's prefix.
            if (prefixClassId != -1 && h->Is(prefixClassId)) RecursiveRename(o);
        }
        break;
    case yEntityEventType::ChildRemoved:
    case yEntityEventType::UniqueNameChanging:
    case yEntityEventType::UniqueNameChanged:
    case yEntityEventType::TransactionBegin:
    case yEntityEventType::TransactionEnd:
    case yEntityEventType::Focus:
    case yEntityEventType::ChildrenChanged:
        break;
    default:
        // 11, 15 to 22, 28 and above 31: only the members' own.
        tell = hHere;
        break;
    }

    if (tell && m_entityListeners.GetCount() > 0)
    {
        // The record carries the two handles, the type and the index; the text goes to the
        // enclosing entity but not to listeners.
        YEntityEvent record(H, O, type, index);
        m_entityListeners.Call(nullptr, &record);
    }
    return true;
}

int YEntity::EntityPlugNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, int index, YPlug* other,
                              yConnectionType type, YPlug* third)
{
    if (!IsDestinationSide(action) && m_plugListeners.GetCount() > 0)
    {
        YEntityPlugEvent record(action, plug, index, other, type, third);
        m_plugListeners.Call(nullptr, &record);
    }
    return 1;
}

int YEntity::EntityPlugDataNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, void* data1, void* data2,
                                  int value)
{
    if (!IsDestinationSide(action) && m_plugDataListeners.GetCount() > 0)
    {
        // Data and state events share one record class and differ in the event id given first.
        YEntityPlugDataEvent record(kYEventEntityPlugData, action, plug, data1, data2, value);
        m_plugDataListeners.Call(nullptr, &record);
    }
    return 1;
}

int YEntity::EntityPlugStateNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, void* data1, void* data2,
                                   int value)
{
    if (!IsDestinationSide(action) && m_plugStateListeners.GetCount() > 0)
    {
        YEntityPlugDataEvent record(kYEventEntityPlugState, action, plug, data1, data2, value);
        m_plugStateListeners.Call(nullptr, &record);
    }
    return 1;
}

void YEntity::ObjectTransactionBegin()
{
    // The entity itself is the subject. Calls are not counted: a pair inside another pair sends
    // its own begin and end.
    EntityNotify(HdlYObject(this), yEntityEventType::TransactionBegin, HdlNull, nullptr, -1);
}

void YEntity::ObjectTransactionEnd()
{
    EntityNotify(HdlYObject(this), yEntityEventType::TransactionEnd, HdlNull, nullptr, -1);
}

bool YEntity::SetFocus(const HdlYObject& focus)
{
    // Stored before the event, so a listener that asks for the focus gets the new one. Membership
    // is not checked, and an empty handle clears the focus.
    m_focus = focus;
    EntityNotify(focus, yEntityEventType::Focus, HdlNull, nullptr, -1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Unique names
// ---------------------------------------------------------------------------------------------

void YEntity::Remember(YObject* object)
{
    // Assigning replaces a handle left over from an earlier object at the same address. An object
    // with both a prefix and a name entry has one handle here.
    m_named[object] = HdlYObject(object);
}

// Enters up to two keys, the prefix and the full name, and writes back to the object what the
// table made of them. The prefix has to come first, because the full name key is built from the
// object's full prefix name.
bool YEntity::AddName(YObject* object)
{
    if (!object) return true;
    YPlugHold hold(object);
    YString entityPart;
    MakeFullEntityName(object, entityPart);

    const YString originalPrefix(object->GetObjectOriginalPrefixName());
    if (!originalPrefix.IsEmpty())
    {
        YString owner;
        const int prefixClassId = object->GetPrefixClassId();
        if (prefixClassId != -1 && object->GetDstCount(prefixClassId) > 0)
            if (YObject* parent = YObjectFromPlug(object->GetDst(prefixClassId, 0)))
                owner = parent->GetObjectFullPrefixName();
        YString key(entityPart);
        key += ":";
        key += ConcatPrefixes(owner, originalPrefix);
        if (const char* stored = m_uniqueNames->AddObject(key, object))
        {
            // Copied at once: the next addition may move the pool.
            const std::string unique(stored);
            Remember(object);
            // Cuts the entity part, the colon after it and the owner's prefix off the stored text.
            // With an empty entity part, owner "rig" and stored text ":rig:arm", skip is 0 + 3 + 1
            // = 4; a colon stands there, so it becomes 5 and "arm" is left. Past the end, the
            // prefix becomes empty.
            size_t skip = size_t(entityPart.GetLen()) + owner.GetLen() + 1;
            if (skip < unique.size() && unique[skip] == ':') skip++;
            object->SetObjectUniquePrefixName(skip < unique.size() ? unique.c_str() + skip : "");
        }
    }

    // Built from the original name, not the unique one, so an object entered again asks for its
    // first choice and does not pile up changes.
    const YString key = MakeFullName(entityPart, object->GetClassGroupName(),
                                     object->GetObjectFullPrefixName(), object->GetObjectOriginalName());
    // An object that already holds this key is left alone; adding it again would make it compete
    // with its own entry.
    if (m_uniqueNames->GetObjectByName(key) != object)
    {
        if (const char* stored = m_uniqueNames->AddObject(key, object))
        {
            const std::string unique(stored);
            Remember(object);
            YString entity, className, prefix, name;
            ExtractNameParts(unique.c_str(), entity, className, prefix, name);
            // Only the name part is written back. The entity, class and prefix parts are needed
            // just to split the text.
            object->SetObjectUniqueName(name);
        }
    }
    return true;
}

// Only the object's own entries go: a name another object holds stays with it.
bool YEntity::RemoveName(YObject* object)
{
    if (!object) return true;
    if (*object->GetObjectOriginalPrefixName())
    {
        YString key(":");
        key += object->GetObjectFullPrefixName();
        if (m_uniqueNames->GetObjectByName(key) == object) m_uniqueNames->RemoveObject(key, object);
    }

    YString entityPart;
    MakeFullEntityName(object, entityPart);
    const char* fullName = object->GetObjectFullName();
    int last = -1;
    // Finds the last ":::", and the text before it replaces the computed entity part. For
    // "Lib:::Sub:::Body" the matches are at 3 and 9, which gives "Lib:::Sub". With no match, or
    // only one at 0, the computed part stays.
    for (const char* at = std::strstr(fullName, ":::"); at; at = std::strstr(at + 3, ":::"))
        last = int(at - fullName);
    if (last > 0) entityPart = YString(fullName, unsigned(last));

    // Uses the name the object bears now, unlike AddName, since the entry was stored under the
    // text the table had made unique.
    const YString key = MakeFullName(entityPart, object->GetClassGroupName(),
                                     object->GetObjectFullPrefixName(), object->GetObjectName());
    if (m_uniqueNames->GetObjectByName(key) == object) m_uniqueNames->RemoveObject(key, object);
    return true;
}

// Tells the object's own rename event, then recurses into the members of an object set that hang
// under its prefix. Each object once, so a loop of sets ends.
void YEntity::Rename(YObject* object, yEntityEventType type, std::unordered_set<YPlug*>& seen)
{
    if (!object || !seen.insert(object).second) return;
    const HdlYObject handle(object);
    EntityNotify(handle, type, HdlNull, "", -1);
    // The event reaches listeners, which may destroy the object, so its members are read only
    // after a new lookup.
    object = YObjectFromPlug(handle.GetPlug());
    if (!object || !object->Is(YObjectSet::ClassId)) return;
    // Members connected through another class do not carry this object's prefix, so their keys
    // stay valid and they are left out.
    const int prefixClassId = object->GetPrefixClassId();
    if (prefixClassId == -1) return;
    for (const HdlYObject& member : SourceObjects(object, prefixClassId))
        Rename(YObjectFromPlug(member.GetPlug()), type, seen);
}

bool YEntity::RecursiveRename(YObject* object)
{
    std::unordered_set<YPlug*> seen;
    Rename(object, yEntityEventType::RecursiveRename, seen);
    return true;
}

bool YEntity::RecursiveRenamed(YObject* object)
{
    std::unordered_set<YPlug*> seen;
    Rename(object, yEntityEventType::RecursiveRenamed, seen);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

void YEntity::RebuildSelection()
{
    if (m_selection) return;
    m_selection = NewSelectionList();
    for (const HdlYObject& member : SourceObjects(this, -1))
    {
        YObject* object = YObjectFromPlug(member.GetPlug());
        // The list is tested on each turn because connecting runs handlers, and an Unselected
        // event among them drops it. It then stays null, and the two queries below answer 0 and an
        // empty handle.
        if (object && (object->GetSelectFlag() & kSelectFlagSelected) && m_selection)
            m_selection->ConnectSrc(object, 0);
    }
}

int YEntity::ObjectGetSelectedCount(int classId)
{
    RebuildSelection();
    return m_selection ? m_selection->GetSrcCount(classId) : 0;
}

HdlYObject YEntity::ObjectGetSelected(int index, int classId)
{
    RebuildSelection();
    YObject* object = m_selection ? YObjectFromPlug(m_selection->GetSrc(classId, index)) : nullptr;
    return object ? HdlYObject(object) : HdlNull;
}

void YEntity::ObjectSelectAll(bool select, YObject* leftOut, yObjectFlags flags)
{
    // Holds the entity through all the handlers, as the closing event is sent on it after the
    // loop.
    YPlugHold hold(this);
    ObjectTransactionBegin();
    for (const HdlYObject& member : SourceObjects(this, -1))
    {
        YObject* object = YObjectFromPlug(member.GetPlug());
        // Objects that carry the given flags are passed over, not picked. The left-out object is
        // only compared by address and may be null.
        if (!object || object == leftOut || object->HasObjectFlags(flags)) continue;
        const int selectFlags = object->GetSelectFlag();
        // Changes the selected bit alone; the other select flags keep their values.
        object->SetSelectFlag(select ? selectFlags | kSelectFlagSelected
                                     : selectFlags & ~kSelectFlagSelected);
    }
    ObjectTransactionEnd();
}

// ---------------------------------------------------------------------------------------------
// Listeners
// ---------------------------------------------------------------------------------------------

bool YEntity::EntityRegister(ICallback* object, YCallbackFnc function)
{
    // The object and function together identify a listener, so unregistering takes the same pair.
    // The mask lets every kind of event through. Each of the four listener lists is separate, and
    // a listener wanting several registers with each.
    m_entityListeners.Add(object, function, kYEventMaskAll);
    return true;
}

bool YEntity::EntityUnregister(ICallback* object, YCallbackFnc function)
{
    // Answers true even when the pair was never registered, so the result is no proof of a
    // removal.
    m_entityListeners.Remove(object, function);
    return true;
}

bool YEntity::EntityPlugNotifyRegister(ICallback* object, YCallbackFnc function)
{
    m_plugListeners.Add(object, function, kYEventMaskAll);
    return true;
}

bool YEntity::EntityPlugNotifyUnregister(ICallback* object, YCallbackFnc function)
{
    m_plugListeners.Remove(object, function);
    return true;
}

bool YEntity::EntityPlugDataNotifyRegister(ICallback* object, YCallbackFnc function)
{
    m_plugDataListeners.Add(object, function, kYEventMaskAll);
    return true;
}

bool YEntity::EntityPlugDataNotifyUnregister(ICallback* object, YCallbackFnc function)
{
    m_plugDataListeners.Remove(object, function);
    return true;
}

bool YEntity::EntityPlugStateNotifyRegister(ICallback* object, YCallbackFnc function)
{
    m_plugStateListeners.Add(object, function, kYEventMaskAll);
    return true;
}

bool YEntity::EntityPlugStateNotifyUnregister(ICallback* object, YCallbackFnc function)
{
    m_plugStateListeners.Remove(object, function);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------------------------

HdlYObjectTemplate<YEntity> YEntityCreate(const char* name)
{
    auto* entity = new YEntity;
    entity->SetObjectFullName(name);
    return HdlYObjectTemplate<YEntity>(entity);
}

bool YEntity_IsEnabled()
{
    static int enabled = 0;
    // The first call switches it on, so callers never see false.
    if (!enabled) enabled = 1;
    return enabled != 0;
}

bool YEntity_Init()
{
    return true;
}

bool YEntity_Release()
{
    return true;
}

void YEntity_SetUser(const HdlYObjectTemplate<YEntity>& entity)
{
    // Only the handle is replaced: no event is sent, and no members move from the earlier user
    // entity to the new one.
    Global_UserEntity = entity;
}

HdlYObjectTemplate<YEntity> YEntity_GetUser()
{
    return Global_UserEntity;
}

} // namespace ryxsdk_600
