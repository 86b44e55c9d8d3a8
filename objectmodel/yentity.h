// YEntity: an object set that owns its members. It sets each member's entity, keeps the members'
// names unique, keeps a lazily rebuilt list of the selected members and a focus, hands the members'
// notifications on to its listeners, and passes every entity event up to the entity it belongs to.
// Also the typed list of entity handles, the three global entity handles and the free functions.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "objectmodel/yobjectset.h"
#include "objectmodel/yuniquenameobjectlist.h"

namespace ryxsdk_600
{

// Event record types the entity's four listener lists receive.
inline constexpr int32_t kYEventEntity = 0x3452626;
inline constexpr int32_t kYEventEntityPlug = 0x2823037;
inline constexpr int32_t kYEventEntityPlugData = 0x3459438;
inline constexpr int32_t kYEventEntityPlugState = 0x3469459;

// An entity event: the object concerned, a second object, the event type and the index.
class YEntityEvent : public YEventBase
{
public:
    YEntityEvent(const HdlYObject& objectArg, const HdlYObject& otherArg, yEntityEventType typeArg,
                 int indexArg)
        : YEventBase(kYEventEntity), object(objectArg), other(otherArg), eventType(typeArg), index(indexArg)
    {
    }

    HdlYObject object;
    HdlYObject other;
    yEntityEventType eventType;
    int32_t index;
};

// A member's connection notification.
class YEntityPlugEvent : public YEventBase
{
public:
    YEntityPlugEvent(yPlugAction actionArg, YPlug* plugArg, int indexArg, YPlug* otherArg,
                     yConnectionType typeArg, YPlug* thirdArg)
        : YEventBase(kYEventEntityPlug), action(actionArg), plug(plugArg), index(indexArg), other(otherArg),
          connectionType(typeArg), third(thirdArg)
    {
    }

    yPlugAction action;
    YPlug* plug;
    int32_t index;
    YPlug* other;
    yConnectionType connectionType;
    YPlug* third;
};

// A member's data or state notification (the record type tells which).
class YEntityPlugDataEvent : public YEventBase
{
public:
    YEntityPlugDataEvent(int32_t recordType, yPlugAction actionArg, YPlug* plugArg, void* data1Arg,
                         void* data2Arg, int valueArg)
        : YEventBase(recordType), action(actionArg), plug(plugArg), data1(data1Arg), data2(data2Arg),
          value(valueArg)
    {
    }

    yPlugAction action;
    YPlug* plug;
    void* data1;
    void* data2;
    int32_t value;
};

class YEntity : public YObjectSet, public IObjectEntity
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YEntity();
    ~YEntity() override;

    // Destroys the selection list, then does what every object does.
    void Destruct() override;
    // Refuses an object that already belongs here; otherwise the object's answer, then the plug
    // listeners are told.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                   yConnectionType type, YPlug* third) override;
    void ObjectTransactionBegin() override;
    void ObjectTransactionEnd() override;
    // Membership: a new member leaves its previous entity and takes this one; a member may be
    // removed only while it belongs here.
    bool ChildrenListNotify(yObjectListEvent event, const HdlYObject& child, int index) override;
    IObjectEntity* GetEntityInterface() override { return this; }

    // --- the entity side (IObjectEntity) ---
    using YObject::EntityNotify;
    // Passes the event up to the entity this one belongs to, acts on it, and tells the entity
    // listeners where the event type says so.
    bool EntityNotify(const HdlYObject& object, yEntityEventType type, const HdlYObject& other,
                      const char* text, int index) override;
    // Members' notifications, handed to the plug, plug data and plug state listeners except for
    // the destination-side actions 1, 3, 5, 7 and 9. Always true.
    int EntityPlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                         yConnectionType type, YPlug* third) override;
    int EntityPlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                             void* data2, int value) override;
    int EntityPlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                              void* data2, int value) override;
    bool SetFocus(const HdlYObject& focus) override;
    HdlYObject GetFocus() const override { return m_focus; }

    // --- members ---
    // Adds the object and, for an object set, its members, unless already inside (also through
    // nested entities).
    bool RecursiveAdd(const HdlYObject& object);
    // Removes the object when it belongs here, and the members of an object set; false for an
    // invalid handle.
    bool RecursiveRemove(const HdlYObject& object);
    // The member registered under that exact key of the unique names, or null.
    YObject* FindObjectByName(const char* name);
    bool CleanupIfInState(yPlugState state, YObject* object);
    // Cleans up the members of the class in that state, last first.
    void CleanupIfInState(yPlugState state, int classId);

    // --- unique names ---
    bool AddName(YObject* object);
    bool RemoveName(YObject* object);
    bool RecursiveRename(YObject* object);
    bool RecursiveRenamed(YObject* object);
    YUniqueNameObjectList* GetUniqueNames() const { return m_uniqueNames.get(); }

    // --- selection (select flag bit 1) ---
    void RebuildSelection();
    int ObjectGetSelectedCount(int classId);
    HdlYObject ObjectGetSelected(int index, int classId);
    // Selects or unselects every member but the one left out and those with any of the flags.
    void ObjectSelectAll(bool select, YObject* leftOut, yObjectFlags flags);

    // --- listeners (every event: mask 0x7FFFFFFF) ---
    bool EntityRegister(ICallback* object, YCallbackFnc function);
    bool EntityUnregister(ICallback* object, YCallbackFnc function);
    bool EntityPlugNotifyRegister(ICallback* object, YCallbackFnc function);
    bool EntityPlugNotifyUnregister(ICallback* object, YCallbackFnc function);
    bool EntityPlugDataNotifyRegister(ICallback* object, YCallbackFnc function);
    bool EntityPlugDataNotifyUnregister(ICallback* object, YCallbackFnc function);
    bool EntityPlugStateNotifyRegister(ICallback* object, YCallbackFnc function);
    bool EntityPlugStateNotifyUnregister(ICallback* object, YCallbackFnc function);

    // The worker of RecursiveAdd; the parent is passed along but not consulted.
    friend bool RecursiveEntityAddCheck(YEntity* entity, const HdlYObject& parent, const HdlYObject& object);

private:
    bool BelongsHere(const HdlYObject& handle) const;
    bool ForwardsUp() const;
    void Rename(YObject* object, yEntityEventType type, std::unordered_set<YPlug*>& seen);
    bool AddCheck(const HdlYObject& object, std::unordered_set<YPlug*>& seen);
    bool RemoveWorker(const HdlYObject& object, std::unordered_set<YPlug*>& seen);
    void Remember(YObject* object);

    HdlYObject m_focus;
    RegisterEntryList m_entityListeners;
    RegisterEntryList m_plugListeners;
    RegisterEntryList m_plugDataListeners;
    RegisterEntryList m_plugStateListeners;
    std::unique_ptr<YUniqueNameObjectList> m_uniqueNames;
    YPlugList* m_selection;
    // The handle of each object given a name, so that a name left behind by an object destroyed
    // out of turn never hands out a dangling pointer.
    std::unordered_map<const void*, HdlYObject> m_named;
};

bool RecursiveEntityAddCheck(YEntity* entity, const HdlYObject& parent, const HdlYObject& object);

// The typed list of entity handles.
class YEntityList : public YObjectListTemplate<HdlYObjectTemplate<YEntity>>
{
public:
    static int32_t ClassId;
    static YClassDefinition ClassDefinition;
    static int GetClassID() { return ClassId; }
};

// The three process-wide entity handles, null at load.
extern HdlYObjectTemplate<YEntity> Global_GeneralEntity;
extern HdlYObjectTemplate<YEntity> Global_SystemEntity;
extern HdlYObjectTemplate<YEntity> Global_UserEntity;

// Makes an entity with plain new, named by the full name; Construct is not called.
HdlYObjectTemplate<YEntity> YEntityCreate(const char* name);
bool YEntity_IsEnabled();
bool YEntity_Init();
bool YEntity_Release();
void YEntity_SetUser(const HdlYObjectTemplate<YEntity>& entity);
HdlYObjectTemplate<YEntity> YEntity_GetUser();

} // namespace ryxsdk_600
