// Worlds: small reusable ids for the objects, properties and states that join a world, and the
// tree of reference-counted world states.
#pragma once

#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/ybitset.h"
#include "foundation/yrecursivelock.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

class YObject;
class YProperty;
class YWorldState;

class YWorld
{
public:
    static YWorld* Create();
    static void Destroy(YWorld* world);

    // The process-wide current world, null until set.
    static YWorld* GetCurrent();
    static void SetCurrent(YWorld* world);

    // The world's recursive lock, for callers that share the world between threads; none of the
    // world's own operations takes it. LockWorld answers false when the lock could not be taken.
    bool LockWorld();
    void UnlockWorld();

    // Objects and properties: the lowest free id and a table from id to pointer. The object and
    // property classes register through these and record the id on their own side. -1 when no id
    // can be recorded (the id sets need the library's memory pools).
    // An object joins the world: it gets the lowest free id, and the world and id are recorded in
    // it. -1 (and nothing recorded) when no id can be had. An object of another world leaves it first.
    int RegisterObject(YObject* object);
    // The object leaves the world: its id is freed and it records id -1 and no world.
    void UnregisterObject(YObject* object);

    int RegisterObjectId(YObject* object);
    void UnregisterObjectId(int id);
    YObject* GetObjectFromId(int id) const;
    int RegisterPropertyId(YProperty* property);
    void UnregisterPropertyId(int id);
    YProperty* GetPropertyFromId(int id) const;
    // A property takes the lowest free id, written into its description; the id stays -1 when none
    // can be had or it would not fit the description's 16 bits. A registered property keeps its id.
    int RegisterProperty(YProperty* property);
    // Gives the id back and writes -1 into the description.
    void UnregisterProperty(YProperty* property);
    // The object's properties with the world flag (0x10) join or leave; done by RegisterObject and
    // UnregisterObject.
    void RegisterObjectProperties(YObject* object);
    void UnregisterObjectProperties(YObject* object);

    // States: the lowest free id (or -1, as above), stored in the state; -1 again on release.
    int RegisterState(YWorldState* state);
    void UnregisterState(YWorldState* state);

    YWorldState* GetFirstRootState() const { return m_firstRoot; }
    YWorldState* GetSecondRootState() const { return m_secondRoot; }

    // The lowest clear position of an id set: the first hole, else one past the highest set bit.
    static int LowestFreeId(const YBitSet& ids);

protected:
    YWorld();
    // Releases the root states and detaches the objects and properties still registered, which
    // go on without a world. States still held elsewhere must not outlive the world.
    virtual ~YWorld();

private:
    YWorld(const YWorld&) = delete;
    YWorld& operator=(const YWorld&) = delete;

    static int TakeId(YBitSet& ids);

    YRecursiveLock m_lock;
    YWorldState* m_firstRoot;
    YWorldState* m_secondRoot;
    YBitSet m_stateIds;
    YBitSet m_objectIds;
    YArrayTemplate<HdlYPlug> m_objects;
    YBitSet m_propertyIds;
    // Both tables hold handles: what was deleted while registered is simply gone from them.
    YArrayTemplate<HdlYPlug> m_properties;
};

class YWorldState
{
public:
    // Type 1 asks for a companion: a child state (of type 0) that is released once the companion's
    // reference is the last one left on this state.
    enum yType
    {
        yTypeNormal = 0,
        yTypeWithCompanion = 1
    };

    static YWorldState* Create(YWorld* world, yType type, YWorldState* parent);

    // A new child of this state, of type 0.
    YWorldState* Clone();
    // Drops one reference; the last one destroys the state, which then releases its parent.
    void Release();
    // True when the state has a companion.
    bool Swap() const { return m_companion != nullptr; }

    void Add(YWorldState* child);
    void Remove(YWorldState* child);

    YWorld* GetWorld() const { return m_world; }
    int GetReferenceCount() const { return m_referenceCount; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    yType GetType() const { return m_type; }
    YWorldState* GetCompanion() const { return m_companion; }
    YWorldState* GetParent() const { return m_parent; }
    int GetChildCount() const { return m_children.GetCount(); }
    YWorldState* GetChild(int index) const { return m_children[index]; }
    int GetInheritedValue() const { return m_inheritedValue; }
    int GetCloneCount() const { return m_cloneCount; }
    int GetSerial() const { return m_serial; }

private:
    YWorldState(YWorld* world, yType type, YWorldState* parent);
    ~YWorldState();
    YWorldState(const YWorldState&) = delete;
    YWorldState& operator=(const YWorldState&) = delete;

    YWorld* m_world;
    int32_t m_referenceCount;
    int32_t m_id;
    yType m_type;
    YWorldState* m_companion;
    YWorldState* m_parent;
    YArrayTemplate<YWorldState*> m_children;
    int32_t m_inheritedValue;
    int32_t m_cloneCount;
    int32_t m_serial;
};

} // namespace ryxsdk_600
