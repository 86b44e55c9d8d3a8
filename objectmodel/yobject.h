// YObject, the named node of the plug graph: names and full names, flags, selection, activity,
// entity membership, world registration, callbacks, the object-level notifications it makes from
// plug notifications, and per-evaluation state blocks. Also the object lists (YGenericObjectList,
// YObjectListTemplate, YObjectList), the collectors that fill them and the name helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "foundation/yarrayul.h"
#include "foundation/yset.h"
#include "foundation/ystringa.h"
#include "objectmodel/yevaluateinfo.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yplug.h"

namespace ryxsdk_600
{

class YEntity;
class YObject;
class YDataType;
class YProperty;
class YPropertyInfo;
enum yPropertyType : int32_t;
class YWorld;
struct YMergeInfo;
struct YPropertyNameIndex;
struct YPropertyNameIndexDeleter
{
    void operator()(YPropertyNameIndex* index) const;
};

// What drives a merge; nothing in the object model does, so both are opaque here.
class IMergeManager
{
public:
    virtual ~IMergeManager() = default;
};
class IApplyManager
{
public:
    virtual ~IApplyManager() = default;
};

// List events: what object lists, children lists, parent lists and property lists announce.
// Begin events (Clear, AddBegin, RemoveBegin) answered with false cancel a list change.
enum class yObjectListEvent : int32_t
{
    Clear = 0,
    AddBegin = 1,
    RemoveBegin = 2,
    Added = 4,
    Removed = 5,
    ChangeBegin = 6,
    ChangeEnd = 7,
    PropertyAddBegin = 8,
    PropertyRemoveBegin = 9,
    PropertyAdded = 11,
    PropertyRemoved = 12,
    MoveBegin = 14,
    MoveEnd = 15,
};

// Entity events: what objects tell the entity they belong to and the object sets that hold them.
enum class yEntityEventType : int32_t
{
    None = 0,
    Destruct = 1,
    MemberAdded = 2,
    MemberRemoved = 3,
    ChildAdded = 4,
    ChildRemoved = 5,
    Selected = 6,
    Unselected = 7,
    NameChanging = 8,
    PrefixChanging = 9,
    UniqueNameChanging = 10,
    UniquePrefixChanging = 11,
    NameChanged = 12,
    PrefixChanged = 13,
    UniqueNameChanged = 14,
    UniquePrefixChanged = 15,
    SecondSelectSet = 16,
    SecondSelectCleared = 17,
    HardSelect = 18,
    MadeActive = 19,
    MadeInactive = 20,
    TransactionBegin = 23,
    TransactionEnd = 24,
    SelectedAgain = 25,
    RecursiveRename = 26,
    RecursiveRenamed = 27,
    ChildAdding = 28,
    ChildRemoving = 29,
    Focus = 30,
    ChildrenChanged = 31,
    ChildMoving = 32,
    ChildMoved = 33,
};

// Object flags; bits are named by their value. Callers test the others with masks of their own.
using yObjectFlags = uint32_t;
inline constexpr yObjectFlags kObjectFlagsDefault = 0x13DF;
inline constexpr yObjectFlags kObjectFlagNoUserProperties = 0x20;

using yObjectStatusFlags = uint32_t;
inline constexpr yObjectStatusFlags kObjectStatusDestroying = 8;

// Select flags.
inline constexpr int32_t kSelectFlagSelected = 1;
inline constexpr int32_t kSelectFlagSecond = 2;

enum yObjectSetFindType : int32_t
{
    yFindByName = 0,
    yFindByFullName = 1,
};

// The record an object's registered callbacks receive for changes of its tree.
inline constexpr int32_t kYEventObjectTree = 0x52362;

class YObjectTreeEvent : public YEventBase
{
public:
    YObjectTreeEvent(YPlug* plugArg, const HdlYObject& objectArg, const HdlYObject& otherArg,
                     yObjectListEvent eventArg)
        : YEventBase(kYEventObjectTree), plug(plugArg), object(objectArg), other(otherArg), event(eventArg)
    {
    }

    YPlug* plug;
    HdlYObject object; // the object whose tree changed
    HdlYObject other;  // the child or parent concerned; null for change brackets
    yObjectListEvent event;
};

// A per-evaluation state block, made with the system allocator: the header, then a zero-filled
// data area of the object's state length plus 8 bytes.
struct YEvaluationState
{
    int32_t evaluationId; // -1 while never evaluated
    uint8_t* data;        // the data area, right after the header
};

// A member of the per-evaluation state: whether it has a value per evaluation, and its place in
// the data area of each block.
struct YStateMember
{
    int32_t perEvaluation = 0;
    int32_t offset = 0;
};

// What an object asks of the entity it belongs to. The entity class implements it and hands it
// out through GetEntityInterface; objects reach their entity only through this.
class IObjectEntity
{
public:
    virtual bool EntityNotify(const HdlYObject& object, yEntityEventType type, const HdlYObject& other,
                              const char* text, int index) = 0;
    virtual int EntityPlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                 YPlug* other, yConnectionType type, YPlug* third) = 0;
    virtual int EntityPlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                                     void* data2, int value) = 0;
    virtual int EntityPlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                                      void* data2, int value) = 0;
    virtual bool SetFocus(const HdlYObject& focus) = 0;
    virtual HdlYObject GetFocus() const = 0;

protected:
    ~IObjectEntity() = default;
};

class YObject : public YPlug
{
public:
    // Bits of the parent search of IsParentOf.
    enum yParentType : int32_t
    {
        yParentDirect = 1,           // a direct parent counts
        yParentSearchUp = 2,         // search the parents' parents
        yParentIgnoreClassFilter = 4 // walk all parents of the child, not only those of the class
    };

    // One step of a parent search: the objects on the current path, to stop at cycles.
    struct YStackItem
    {
        YObject* object;
        YStackItem* previous;
    };

    YObject();
    // Named from a full name ("prefix:name"); a valid entity connects the object as its member.
    YObject(const char* fullName, const HdlYObjectTemplate<YEntity>& entity);
    ~YObject() override;

    // --- YPlug operations ---
    void* IQuery(uint32_t interfaceId, int param) override;
    // Registers the object in the world when one is given.
    void Construct(YWorld* world) override;
    void Destruct() override;

    static int32_t ClassId;
    static YClassDefinition ClassDefinition;
    static int GetClassID() { return ClassId; }
    bool Is(int classId) const override;
    int GetClassId() const override;
    const char* GetClassIdName() const override;
    YClassDefinition* GetClassDefinition() const override;
    int GetClassGroupId() const override;
    const char* GetClassGroupName() const override;
    yDataNotifyKind GetDataNotifyKind() const override;

    bool IsInReplace(YPlug* a, YPlug* b) override;
    // True only for state 0, and only for an object with no connections but to its own entity.
    bool IsInState(yPlugState state) override;
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override;
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override;
    // Translates connection notifications into object-tree, children-list and parent-list ones.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                   yConnectionType type, YPlug* third) override;
    int GetOwnedPlugCount() override;
    YPlug* GetOwnedPlug(int index) override;

    // --- object operations ---
    virtual void DestructProperties();
    virtual void DisconnectAll();
    virtual void ResetToDefault();
    virtual void EntitySet(const HdlYObjectTemplate<YEntity>& entity);

    // --- names ---
    virtual int GetPrefixClassId();
    virtual void SetObjectName(const char* name);
    virtual const char* GetObjectName();
    virtual void SetObjectPrefixName(const char* prefix);
    virtual void SetObjectUniqueName(const char* name);
    virtual void SetObjectUniquePrefixName(const char* prefix);
    virtual void SetObjectFullName(const char* fullName);
    virtual void SetDirtyName(bool children);

    const char* GetObjectPrefixName() const;
    const char* GetObjectFullName();
    YString GetObjectFullPrefixName();
    const char* GetObjectOriginalName() const;
    const char* GetObjectOriginalPrefixName() const;
    YString GetObjectLabelName(bool full);
    YString GetObjectReferenceName();
    const char* GetObjectEntityName();
    bool IsNameDirty() const { return m_fullNameDirty != 0; }
    static void ExtractUniqueChildPrefix(const YString& parentPath, const YString& childPrefix,
                                         YString& result);

    // --- notifications ---
    virtual bool EntityNotify(yEntityEventType type, const HdlYObject& other, const char* text, int index);
    virtual bool ObjectSetNotify(yEntityEventType type, const HdlYObject& object, const HdlYObject& other,
                                 const char* text);
    virtual void ObjectTransactionBegin();
    virtual void ObjectTransactionEnd();
    virtual YObject* ObjectClone(const char* name, bool a, bool b);
    virtual void SetObjectActive(bool active);
    virtual bool SetSelectFlag(int flags);
    virtual bool ListNotify(YObject* list, yObjectListEvent event, const HdlYObject& object, int index);
    virtual bool ObjectTreeNotify(YPlug* plug, yObjectListEvent event, const HdlYObject& other, int index);
    virtual bool ChildrenListNotify(yObjectListEvent event, const HdlYObject& child, int index);
    virtual bool ParentListNotify(yObjectListEvent event, const HdlYObject& parent, int index);
    virtual bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text);
    virtual bool EvaluationStateInit(YEvaluationState* state, YEvaluationState* from);
    virtual bool EvaluationStateFree(YEvaluationState* state);

    // The entity side of the object when it is an entity; null for every other object.
    virtual IObjectEntity* GetEntityInterface() { return nullptr; }

    // --- the property list ---
    // Bits of TransferPropertiesFrom.
    enum yPropertiesTransferType : uint32_t
    {
        yTransferStatic = 1,
        yTransferCloneUser = 4,
        yTransferUser = 8,
    };
    enum yRelation : int32_t
    {
        yRelationSources = 1,
        yRelationDestinations = 2,
    };
    // Bits of MergeOver.
    enum yMergePasses : uint32_t
    {
        yMergeValues = 2,
        yMergeDestinations = 4,
        yMergeSources = 8,
        yMergeReplace = 0x40,
    };

    // The first property with exactly that name; null when none. Objects with many properties
    // keep an index of their names, which follows renames made through the properties.
    YProperty* FindPropertyByName(const char* name);
    // A dynamic property of the type (1, 2, 4, 6 to 9, 13 to 17), its name made unique with " 0",
    // " 1", ..., limits 0 and 100; null for any other type, and for a user property on an object
    // with flag 0x20.
    virtual YProperty* CreatePropertyFromType(const char* name, yPropertyType type, YDataType* dataType,
                                              bool animatable, bool user, YProperty* referenced);
    // The same for one of the class's own fixed properties, which its constructor makes: the name
    // is known to be free and without double quotes, so it is not searched for.
    YProperty* CreateFixedPropertyFromType(const char* name, yPropertyType type, YDataType* dataType,
                                           bool animatable);
    // The same from a shared description (YPropertyInfo::MakeShared) of a property made so before,
    // read by the new one until it changes it: nothing is copied. Null for a description not
    // shared or of a type without a holder (references included).
    YProperty* CreateFixedPropertyFromShared(const YPropertyInfo* shared);
    // The same from the constructor of Self, listed as PropertyAddToListWhileMade lists.
    template <class Self> YProperty* CreateFixedPropertyFromSharedWhileMade(const YPropertyInfo* shared);
    // Appends a property, announced by property events 8 before and 11 after.
    virtual bool PropertyAddToList(YProperty* property);
    // The same from the constructor of Self, this object's class while it runs: the events reach
    // only Self's overrides then. When neither Self nor a base between it and YObject overrides
    // PropertyNotify or PropertyAddToList, nothing is called out, and the property is appended
    // without the holds that guard call-outs; else PropertyAddToList runs.
    template <class Self> bool PropertyAddToListWhileMade(YProperty* property);
    // Property lists (this one and an SDK object's user properties) grow eight items at a time: a
    // node's 54 leave two free rather than ten.
    static constexpr int kPropertyListBlock = 8;
    // Room for that many properties in all, taken at once by a class that knows how many it lists.
    void ReservePropertyList(int count)
    {
        if (count > m_properties.GetCapacity()) m_properties.Reserve(count);
    }
    template <class Self>
    static constexpr bool kListsWithoutCallOut =
        std::is_same_v<decltype(&Self::PropertyNotify), decltype(&YObject::PropertyNotify)> &&
        std::is_same_v<decltype(&Self::PropertyAddToList), decltype(&YObject::PropertyAddToList)>;
    // 1 when the property is not listed, else PropertyIndexRemoveFromList's answer.
    int PropertyRemoveFromList(YProperty* property);
    // Takes the entry out, announced by property events 9 and 12; 0, or 1 for an index outside the
    // list.
    virtual int PropertyIndexRemoveFromList(int index);
    // Destroys the reference properties that follow the property, in their own objects.
    virtual void CleanUpPropertyBeforeRemove(YProperty* property);
    // 1 when the property is not listed, else PropertyIndexDestroy's answer.
    int PropertyDestroy(YProperty* property);
    // Takes a property out of the list: a dynamic one is destroyed, a static one only left without
    // connections.
    virtual int PropertyIndexDestroy(int index);
    int GetPropertyCount() const { return m_properties.GetCount(); }
    // Inline: walks of the list (a node's publishing, reads, writes) ask for every entry.
    YProperty* GetProperty(int index) const
    {
        return m_properties.ValidateIndex(index) ? static_cast<YProperty*>(m_properties[index]) : nullptr;
    }
    // Counts the additions to and removals from the list and the renames of listed properties: a
    // walk of the list that calls out, or a property found by name and kept, can tell that nothing
    // changed.
    uint32_t GetPropertyListChangeCount() const { return m_propertyListChanges; }
    // For an object about to be taken apart by a caller that knows its class T: when its property
    // events reach no one (PropertyEventsReachNoOne), its properties without links leave the list
    // with nothing held, cleaned up or announced, since nothing would be called out.
    template <class T> static void LetPropertiesLeaveQuietly(T& object)
    {
        static_cast<YObject&>(object).m_propertyEventsUnheard = PropertyEventsReachNoOne(object);
    }
    // Destroys an object whose owner already ran its Destruct (a node's property object). When its
    // class is exactly T, whose taking apart is the base's, and a second Destruct would find nothing
    // to undo and no one to tell, the object is deleted without it; otherwise as Destroy.
    template <class T> static void DestroyAfterDestruct(T& object)
    {
        if constexpr (std::is_same_v<decltype(&T::Destroy), decltype(&YPlug::Destroy)> &&
                      std::is_same_v<decltype(&T::Destruct), decltype(&YObject::Destruct)> &&
                      std::is_same_v<decltype(&T::DisconnectAll), decltype(&YObject::DisconnectAll)> &&
                      std::is_same_v<decltype(&T::DestructProperties), decltype(&YObject::DestructProperties)> &&
                      std::is_same_v<decltype(&T::EntityNotify), decltype(&YObject::EntityNotify)> &&
                      std::is_same_v<decltype(&T::SetSelectFlag), decltype(&YObject::SetSelectFlag)> &&
                      std::is_same_v<decltype(&T::PlugStateNotify), decltype(&YObject::PlugStateNotify)>)
            if (typeid(object) == typeid(T) && static_cast<const YObject&>(object).NothingLeftToDestruct())
            {
                delete static_cast<YObject*>(&object);
                return;
            }
        object.Destroy(0);
    }
    // Whether the object's class is exactly T and neither T nor a class between it and YObject
    // overrides PropertyNotify, CleanUpPropertyBeforeRemove or the removal steps: its property
    // events are then the base's, which do nothing, and its removals the base's.
    template <class T> static bool PropertyEventsReachNoOne(const T& object)
    {
        if constexpr (std::is_same_v<decltype(&T::PropertyNotify), decltype(&YObject::PropertyNotify)> &&
                      std::is_same_v<decltype(&T::CleanUpPropertyBeforeRemove),
                                     decltype(&YObject::CleanUpPropertyBeforeRemove)> &&
                      std::is_same_v<decltype(&T::PropertyIndexRemoveFromList),
                                     decltype(&YObject::PropertyIndexRemoveFromList)> &&
                      std::is_same_v<decltype(&T::PropertyIndexDestroy), decltype(&YObject::PropertyIndexDestroy)>)
            return typeid(object) == typeid(T);
        else
            return false;
    }

    // --- user properties ---
    int GetUserPropertyCount() const;
    // The index-th user property in list order; null outside 0 to count - 1.
    YProperty* GetUserProperty(int index) const;
    void RemoveUserProperty(int index);
    void RemoveUserProperty(YProperty* property);
    // A user property of type 17 following the referenced one, named "object.property" unless a name
    // is given; null for a null or object-typed referenced property or when it cannot follow it.
    virtual YProperty* AddUserReferenceProperty(YProperty* referenced, const char* name);
    virtual YProperty* CloneUserProperty(YProperty* source);
    void CloneUserProperties(YObject* source);
    // Searching the user properties from the last: the user-property index of the first whose
    // GetRefProperty is the property (-1 when none), and the first that has it among its property
    // sources (null when none).
    int GetUserReferencePropertyIndexBasedOnOriginal(YProperty* original) const;
    YProperty* GetUserReferencePropertyBasedOnOriginal(YProperty* original) const;

    // --- transfers between objects of related classes ---
    virtual void TransferPropertiesFrom(YObject& source, uint32_t transferType);
    virtual void TransferStaticPropertiesFrom(YObject& source);
    virtual void TransferUserPropertiesFrom(YObject& source);

    // --- merging: this object takes over another's relations, values and name ---
    virtual bool EditMergeConflicts(IMergeManager& manager);
    virtual bool CanMergeOverNow(YObject& other, IMergeManager& manager, YString* reason);
    virtual bool MergeOver(YObject& other, uint32_t passes, IApplyManager& apply, YMergeInfo& info);
    virtual bool MergeOverCustom(bool value, IApplyManager& apply, YMergeInfo& info);
    virtual bool SubstituteRelation(yRelation relation, YObject& object, YObject& other, YMergeInfo& info);
    virtual void MergeCleanup(IApplyManager& apply);
    virtual bool IsMergeableSrc(YPlug* source);
    virtual bool IsMergeable();
    virtual bool CustomConflict();
    static void FillOldToNewSet(YMergeInfo& info);

    // --- flags, selection, activity ---
    bool HasObjectFlags(yObjectFlags mask) const { return (m_objectFlags & mask) != 0; }
    bool HasAllObjectFlags(yObjectFlags mask) const { return (m_objectFlags & mask) == mask; }
    void EnableObjectFlags(yObjectFlags mask) { m_objectFlags |= mask; }
    void DisableObjectFlags(yObjectFlags mask) { m_objectFlags &= ~mask; }
    yObjectFlags GetObjectFlags() const { return m_objectFlags; }
    void SetObjectStatusFlag(yObjectStatusFlags flags, bool set);
    bool GetObjectStatusFlag(yObjectStatusFlags flags) const { return (m_statusFlags & flags) != 0; }
    void ClearObjectStatusFlags() { m_statusFlags = 0; }
    int GetSelectFlag() const { return m_selectFlags; }
    int GetSelectionSerial() const { return m_selectionSerial; }
    void HardSelect();
    void Focus();
    bool IsFocused();
    bool IsActive() const { return m_active != 0; }
    void SetSoftClassId(int id, const char* name);
    int GetSoftClassId() const { return m_softClassId; }
    YString GetSoftClassName() const;
    int GetFullSoftClassId() const;

    // --- entity, world and relations (children are sources, parents destinations) ---
    const HdlYObjectTemplate<YEntity>& GetEntity() const { return m_entity; }
    bool IsPartOfEntity(const HdlYObjectTemplate<YEntity>& entity) const;
    void ClearChildren();
    void ObjectDetachChildren() { ClearChildren(); }
    void ObjectDetachParents();
    void ObjectDestroyChildren();
    int ObjectFindIndex(const HdlYObject& object) const;
    // The first source of the class (-1: all) whose name (type 0) or full name (type 1) is text.
    HdlYObject Find(const char* text, yObjectSetFindType type, int classId);
    bool IsOrphan() const;
    bool IsParentOf(const HdlYObject& child, int type, int classId = -1, YStackItem* stack = nullptr);
    bool HasConnection(uint32_t direction);
    YWorld* GetWorld() const { return m_world; }
    int GetWorldObjectId() const { return m_worldObjectId; }
    void WorldDetach();

    // --- callbacks ---
    bool Register(ICallback* object, YCallbackFnc function);
    bool Unregister(ICallback* object, YCallbackFnc function);
    RegisterEntryList* GetEventList() const { return m_eventList; }

    // --- evaluation states ---
    YEvaluationState* AllocState(int index);
    YEvaluationState* GetEvaluationState(int index);
    YEvaluationState* GetEvaluationState(YEvaluateInfo* info, YStateMember* member);
    void ClearStates();
    int StateMemberAdd(YStateMember* member, int size, int& end);
    bool StateMemberRemove(YStateMember*) { return true; }
    int GetStateCount() const { return m_side ? m_side->states.GetCount() : 0; }
    int GetStateLength() const { return m_stateLength; }

    static int GetComponentClassId();

private:
    friend class YWorld;
    friend class YProperty;
    friend struct YPropertyNameIndex;

    // Where a live property stands in the list, -1 when it is not listed here.
    int ListedAt(const YProperty* property) const;
    // Appends a property not listed yet: PropertyAddToList between its two events.
    // Room in the list for one more property; std::bad_alloc when it cannot grow.
    void ReserveListed();
    void AppendListed(YProperty* property);
    // CreateFixedPropertyFromShared's property, described but not listed yet; nothing is called out.
    YProperty* NewFixedPropertyFromShared(const YPropertyInfo* shared);
    // The same for a pointer that may dangle: compared, never read.
    int FindListed(const YProperty* property) const;
    // Takes the entry out of the list, the name index and the world.
    void RemoveListed(int index);
    // The name index, the world and the change count forget a property taken out of the list.
    void Unlisted(YProperty* property);
    // Destruct ran, nothing holds the object, and Destruct again would call out nothing and change
    // nothing: no property, connection, sub-plug, listener, entity, owner, world or selection.
    bool NothingLeftToDestruct() const;
    // Whether the property may leave the list quietly (LetPropertiesLeaveQuietly).
    bool LeavesQuietly(const YProperty* property) const;
    // Takes out at once the built-in properties that leave quietly from the entry last down to the
    // first that does not; the index after that one (last + 1 when none left).
    int UnlistQuietBuiltIns(int last);
    YPropertyNameIndex* NameIndex();
    // The property's name is about to change, and has changed; the name index follows.
    void PropertyRenaming(YProperty* property);
    void PropertyRenamed(YProperty* property);
    // Whether a property other than `except` has the name.
    bool HasOtherPropertyNamed(const char* name, const YProperty* except);
    // The name itself when free, else the first of "name 0", "name 1", ... that is free.
    YString UniquePropertyName(const char* name);
    // A dynamic property under that name (already made unique), listed; the caller holds this
    // object.
    HdlYPlug MakeDynamicProperty(const char* unique, yPropertyType type, YDataType* dataType, bool animatable,
                                 bool user, YProperty* referenced);

    IObjectEntity* EntityLink() const;
    YObject* EntityObject() const;
    YEvaluationState* NewStateBlock(int length) const;
    void AdoptChildPrefix(const HdlYObject& child);
    void FreeEmptyNames();

    // The words first, the first of them in the plug's last word, then the pointers: no padding.
    int32_t m_worldObjectId;
    int32_t m_fullNameDirty;
    int32_t m_active;
    yObjectFlags m_objectFlags;
    yObjectStatusFlags m_statusFlags;
    int32_t m_softClassId;
    int32_t m_selectFlags;
    int32_t m_selectionSerial;
    int32_t m_stateLength;
    int32_t m_resetWord;
    uint32_t m_propertyListChanges = 0;
    bool m_propertyEventsUnheard = false;
    YWorld* m_world;
    HdlYObjectTemplate<YEntity> m_entity;
    std::unique_ptr<YString> m_name;
    std::unique_ptr<YString> m_originalName;
    std::unique_ptr<YString> m_prefixName;
    std::unique_ptr<YString> m_originalPrefixName;
    std::unique_ptr<YString> m_fullName;
    RegisterEntryList* m_eventList;
    std::unique_ptr<YString> m_softClassName;
    // Replacements under way and evaluation states: most objects never have either, so the lists
    // are made on first use.
    struct SideLists
    {
        YArrayTemplate<YReplaceActionInfo> replaceRecords{16};
        YArrayTemplate<YEvaluationState*> states{16};
    };
    SideLists* Side();
    std::unique_ptr<SideLists> m_side;
    // The properties, in order of addition; they are also the object's owned plugs.
    YArrayTemplate<YPlug*> m_properties;
    std::unique_ptr<YPropertyNameIndex, YPropertyNameIndexDeleter> m_nameIndex; // made on demand
};

// The process-wide project-modified flag.
bool Object_GetProjectModified();
void Object_SetProjectModified(bool modified);

// Name helpers. A full name is "class::prefix:name"; an entity part ending in ":::" may lead it.
void ExtractNameParts(const char* fullName, YString& entity, YString& className, YString& prefix,
                      YString& name);
YString MakeFullName(const char* entity, const char* className, const char* prefix, const char* name);
void MakeFullEntityName(YObject* object, YString& name);
YString ConcatPrefixes(const char* first, const char* second);

// An ordered list of weak object handles. Each change is asked of the notification target first
// (which may refuse) and told to it after.
class YGenericObjectList : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YGenericObjectList();
    ~YGenericObjectList() override;

    using YObject::Find;

    // Entries, stale ones included.
    int GetCount() const { return m_handles.Count(); }
    // The entry's address, valid until the list changes; null for an index outside the list.
    // Entries are changed through the list's operations, which keep its index.
    HdlYObject* InternalGet(int index);
    // Each returns the entry's index, or -1 when refused.
    int InternalAdd(const HdlYObject& object);
    // Adds the other list's entries in order; returns how many were accepted.
    int InternalAddList(YGenericObjectList& other);
    int InternalSetAt(int index, const HdlYObject& object);
    int InternalInsertAt(int index, const HdlYObject& object);
    bool InternalRemove(int index);
    // Removes the last entry equal to the handle.
    bool InternalRemove(const HdlYObject& object);
    // Asks once with the clear event; with destroy, destroys every live entry's object, last first.
    void Clear(bool destroy);
    // Drops stale entries without events; true when any was dropped.
    bool Cleanup();
    // The first live entry whose object has the full name, or that equals the handle; else HdlNull.
    const HdlYObject& Find(const char* fullName);
    int FindIndex(const char* fullName);
    const HdlYObject& Find(const HdlYObject& object);
    int FindIndex(const HdlYObject& object);

protected:
    YObject* GetNotificationTarget() const { return m_target; }

private:
    bool Notify(yObjectListEvent event, const HdlYObject& object, int index);

    detail::YHandleList<HdlYObject> m_handles;
    YObject* m_target;
};

// Typed access to an object list for a handle type H (HdlYObject, or the handle of a class derived
// from YObject).
template <class H> class YObjectListTemplate : public YGenericObjectList
{
public:
    // A copy of the entry; the null handle for an index outside the list.
    virtual H operator[](int index)
    {
        HdlYObject* entry = InternalGet(index);
        return entry ? H(*entry) : H();
    }
    virtual int Add(const H& object) { return InternalAdd(HdlYObject(object)); }
    virtual int AddList(YObjectListTemplate& list) { return InternalAddList(list); }
    virtual int InsertAt(int index, const H& object) { return InternalInsertAt(index, HdlYObject(object)); }
    virtual int SetAt(int index, const H& object) { return InternalSetAt(index, HdlYObject(object)); }
    virtual bool Remove(int index) { return InternalRemove(index); }
    virtual bool Remove(const H& object) { return InternalRemove(HdlYObject(object)); }
};

// The plain object list, a class of its own below YGenericObjectList.
class YObjectList : public YObjectListTemplate<HdlYObject>
{
    YPLUG_CLASS_INFO_DECLARE()
};

// The context of a merge, made and filled by whatever drives it. The lists are searched by full
// name; old objects pair with new ones by index.
struct YMergeInfo
{
    YGenericObjectList firstObjects;
    YGenericObjectList newObjects;
    YGenericObjectList oldObjects;
    YSet oldToNew; // key: old object, value: new object
};

// Adds the object when it is of the class, then the objects below it, depth-first in connection
// order. Each object is visited once, where the walk first meets it: a child shared by several
// parents is listed once, and cycles end.
void ObjectListGet(YObject* object, YObjectList& list, int classId);
// The same, but the start object only when it is selected; the objects below it by class alone.
void SelectedObjectListGet(YObject* object, YObjectList& list, int classId);

template <class Self> bool YObject::PropertyAddToListWhileMade(YProperty* property)
{
    static_assert(std::is_base_of_v<YObject, Self>);
    if constexpr (kListsWithoutCallOut<Self>)
    {
        // Listed once: a second entry would be destroyed twice.
        if (property && ListedAt(property) < 0) AppendListed(property);
        return true;
    }
    else
        return PropertyAddToList(property);
}

template <class Self> YProperty* YObject::CreateFixedPropertyFromSharedWhileMade(const YPropertyInfo* shared)
{
    if constexpr (kListsWithoutCallOut<Self>)
    {
        YProperty* property = NewFixedPropertyFromShared(shared);
        if (property) AppendListed(property);
        return property;
    }
    else
        return CreateFixedPropertyFromShared(shared);
}

// The plug as an object, or null when it is none.
inline YObject* YObjectFromPlug(YPlug* plug)
{
    return plug && plug->Is(YObject::ClassId) ? static_cast<YObject*>(plug) : nullptr;
}

} // namespace ryxsdk_600
