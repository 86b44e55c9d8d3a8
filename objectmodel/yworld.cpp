// Worlds and world states.
#include "objectmodel/yworld.h"

#include <new>

#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

namespace
{
// Gives out small reusable ids from bit sets, and for objects and properties keeps a table of
// handles indexed by the same ids. Registering an object records its id on both sides and goes on
// to the owned properties that carry the world flag; leaving the world undoes this. States take
// ids without a table and form a tree where a child keeps a reference on its parent, so a last
// release can run on upwards.
YWorld* gCurrentWorld = nullptr;
// Each new state takes the next value; the first state made gets 2. Unsigned, so it wraps cleanly.
uint32_t gStateSerialCounter = 1;
} // namespace

// ---------------------------------------------------------------------------------------------
// YWorld

YWorld::YWorld() : m_firstRoot(nullptr), m_secondRoot(nullptr), m_objects(16), m_properties(16)
{
    // The roots take state ids 0 and 1.
    m_firstRoot = YWorldState::Create(this, YWorldState::yTypeNormal, nullptr);
    // Both roots are made in the body, once the id sets exist, because a state registers itself
    // while it is constructed.
    m_secondRoot = YWorldState::Create(this, YWorldState::yTypeNormal, nullptr);
}

YWorld::~YWorld()
{
    // What is still registered goes on without a world.
    for (int id = 0; id < m_objects.GetCount(); id++)
    {
        YObject* object = GetObjectFromId(id);
        if (object && object->m_world == this)
        {
            object->m_world = nullptr;
            object->m_worldObjectId = -1;
        }
    }
    for (int id = 0; id < m_properties.GetCount(); id++)
        if (YProperty* property = GetPropertyFromId(id)) property->GetPropertyInfo()->mPropertyId = -1;
    m_propertyIds.Clear();
    m_objects.Clear();
    m_objectIds.Clear();
    // A root may be null when memory was short. The state ids are cleared only after this, since a
    // destroyed state still gives its id back to the world.
    if (m_firstRoot) m_firstRoot->Release();
    if (m_secondRoot) m_secondRoot->Release();
    m_stateIds.Clear();
    m_properties.Clear();
}

YWorld* YWorld::Create()
{
    return new (std::nothrow) YWorld;
}

void YWorld::Destroy(YWorld* world)
{
    if (world == gCurrentWorld) gCurrentWorld = nullptr;
    delete world;
}

YWorld* YWorld::GetCurrent()
{
    return gCurrentWorld;
}

void YWorld::SetCurrent(YWorld* world)
{
    gCurrentWorld = world;
}

bool YWorld::LockWorld()
{
    return m_lock.Lock();
}

void YWorld::UnlockWorld()
{
    m_lock.Unlock();
}

int YWorld::LowestFreeId(const YBitSet& ids)
{
    int position = -1;
    // False means the scan stopped at a clear bit: ids 0, 1 and 3 give 2. Without a hole, as with
    // 0, 1 and 2, the answer is 3.
    if (!ids.ForEachBit_FindFirstUnsetBit(&position)) return position;
    return ids.GetHighestSetBit() + 1;
}

int YWorld::TakeId(YBitSet& ids)
{
    int id = LowestFreeId(ids);
    ids.SetBit(id);
    // A bit set without storage (the library's pools stopped, or memory short) stays unchanged:
    // hand out no id rather than one the next caller would get as well.
    int found = -1;
    const bool set = true;
    // The search covers only the bit at id; running through it without a hit means that the bit
    // was not stored.
    if (ids.ForEachBit_FindNextSetBit(found, nullptr, &id, &id, &set) || found != id) return -1;
    return id;
}

int YWorld::RegisterObject(YObject* object)
{
    if (!object) return -1;
    // This holds for the same world too: an object with id 5 that registers again while 2 is free
    // ends with 2. When no id can be had afterwards, it is left without a world.
    if (object->m_world) object->m_world->UnregisterObject(object);
    int id = RegisterObjectId(object);
    if (id < 0) return -1;
    object->m_world = this;
    object->m_worldObjectId = id;
    RegisterObjectProperties(object);
    return id;
}

void YWorld::UnregisterObject(YObject* object)
{
    if (!object || object->m_world != this) return;
    UnregisterObjectProperties(object);
    const int id = object->m_worldObjectId;
    object->m_worldObjectId = -1;
    object->m_world = nullptr;
    // The id may have been freed on its own and taken by another object, whose entry must stay.
    if (GetObjectFromId(id) == object) UnregisterObjectId(id);
}

int YWorld::RegisterObjectId(YObject* object)
{
    int id = TakeId(m_objectIds);
    if (id < 0) return -1;
    // The table grows with empty handles until id is a valid index: with 3 entries and id 5 it
    // goes to 6.
    while (m_objects.GetCount() <= id)
        m_objects.Add(HdlYPlug());
    m_objects[id] = HdlYPlug(object);
    return id;
}

void YWorld::UnregisterObjectId(int id)
{
    if (id < 0) return;
    m_objectIds.ClearBit(id);
    // The slot is emptied but kept, because the other ids are positions in the table.
    if (id < m_objects.GetCount()) m_objects[id] = HdlYPlug();
}

YObject* YWorld::GetObjectFromId(int id) const
{
    // A negative id, such as the -1 of a failed registration, gives null.
    return id >= 0 && id < m_objects.GetCount() ? static_cast<YObject*>(m_objects[id].GetPlug()) : nullptr;
}

int YWorld::RegisterPropertyId(YProperty* property)
{
    int id = TakeId(m_propertyIds);
    if (id < 0) return -1;
    while (m_properties.GetCount() <= id)
        m_properties.Add(HdlYPlug());
    m_properties[id] = HdlYPlug(property);
    return id;
}

void YWorld::UnregisterPropertyId(int id)
{
    if (id < 0) return;
    m_propertyIds.ClearBit(id);
    if (id < m_properties.GetCount()) m_properties[id] = HdlYPlug();
}

YProperty* YWorld::GetPropertyFromId(int id) const
{
    return id >= 0 && id < m_properties.GetCount() ? static_cast<YProperty*>(m_properties[id].GetPlug())
                                                   : nullptr;
}

int YWorld::RegisterProperty(YProperty* property)
{
    if (!property) return -1;
    YPropertyInfo* info = property->GetPropertyInfo();
    // The id counts only when the table agrees; a stale one leads to a new registration.
    if (info->mPropertyId >= 0 && GetPropertyFromId(info->mPropertyId) == property) return info->mPropertyId;
    int id = RegisterPropertyId(property);
    if (id > INT16_MAX)
    {
        // The id is given back first, as the cast would turn 32768 into -32768.
        UnregisterPropertyId(id);
        id = -1;
    }
    info->mPropertyId = static_cast<int16_t>(id);
    return id;
}

void YWorld::UnregisterProperty(YProperty* property)
{
    if (!property) return;
    const int id = static_cast<const YProperty*>(property)->GetPropertyInfo()->mPropertyId;
    if (id == -1) return;
    property->GetPropertyInfo()->mPropertyId = -1;
    // Only the property's own entry: an id it no longer holds may belong to another one.
    if (id >= 0 && GetPropertyFromId(id) == property) UnregisterPropertyId(id);
}

namespace
{
// The properties of an object that take world ids.
template <class F> void ForEachWorldProperty(YObject* object, F f)
{
    if (!object) return;
    for (int i = 0; i < object->GetOwnedPlugCount(); i++)
    {
        YPlug* plug = object->GetOwnedPlug(i);
        if (plug && plug->Is(YProperty::ClassId))
        {
            YProperty* property = static_cast<YProperty*>(plug);
            if (property->GetFlag(YPropertyInfo::eWorld)) f(property);
        }
    }
}
} // namespace

void YWorld::RegisterObjectProperties(YObject* object)
{
    ForEachWorldProperty(object, [this](YProperty* p) { RegisterProperty(p); });
}

void YWorld::UnregisterObjectProperties(YObject* object)
{
    ForEachWorldProperty(object, [this](YProperty* p) { UnregisterProperty(p); });
}

int YWorld::RegisterState(YWorldState* state)
{
    int id = TakeId(m_stateIds);
    state->SetId(id);
    return id;
}

void YWorld::UnregisterState(YWorldState* state)
{
    if (state->GetId() >= 0) m_stateIds.ClearBit(state->GetId());
    state->SetId(-1);
}

// ---------------------------------------------------------------------------------------------
// YWorldState

YWorldState::YWorldState(YWorld* world, yType type, YWorldState* parent)
    : m_world(world), m_referenceCount(1), m_id(-1), m_type(type), m_companion(nullptr), m_parent(parent),
      m_children(16), m_inheritedValue(1), m_cloneCount(1),
      m_serial(static_cast<int32_t>(++gStateSerialCounter))
{
    if (parent)
    {
        // The child's reference keeps the parent alive; Release gives it back after the child is
        // deleted.
        parent->m_referenceCount++;
        parent->Add(this);
        m_inheritedValue = parent->m_inheritedValue;
    }
    if (world) world->RegisterState(this);
}

YWorldState::~YWorldState()
{
    if (m_world) m_world->UnregisterState(this);
}

// A type 1 state starts with two references, the caller's and the one its companion holds as a
// child. When the companion cannot be allocated, only the first remains and Release works as for a
// plain state.
YWorldState* YWorldState::Create(YWorld* world, yType type, YWorldState* parent)
{
    auto* state = new (std::nothrow) YWorldState(world, type, parent);
    // The companion is a plain state: a companion of type 1 would ask for one of its own, forever.
    if (state && type == yTypeWithCompanion) state->m_companion = Create(world, yTypeNormal, state);
    return state;
}

YWorldState* YWorldState::Clone()
{
    YWorldState* child = Create(m_world, yTypeNormal, this);
    m_cloneCount++;
    return child;
}

void YWorldState::Release()
{
    if (m_referenceCount <= 0) return;
    m_referenceCount--;
    if (m_referenceCount == 1 && m_companion)
    {
        // Only the companion still holds this state: releasing it releases this state in turn,
        // so nothing may touch this state afterwards.
        YWorldState* companion = m_companion;
        // Cleared so that the companion's first reference is dropped once only, even if clones of
        // the companion keep both states alive for longer.
        m_companion = nullptr;
        companion->Release();
        return;
    }
    if (m_referenceCount > 0) return;
    // The parent is read before the deletion and released last, because that may destroy it in
    // turn.
    YWorldState* parent = m_parent;
    if (parent) parent->Remove(this);
    delete this;
    if (parent) parent->Release();
}

void YWorldState::Add(YWorldState* child)
{
    m_children.Add(child);
}

void YWorldState::Remove(YWorldState* child)
{
    m_children.RemoveIt(child);
}

} // namespace ryxsdk_600
