// Entities, object sets and the interface-object holder: membership and unique names, event
// propagation and listener filtering, recursive add and remove, selection, focus, clean-up.
#include "objectmodel/yentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600
{

// Two object classes of the tests' own, one derived from the other.
class TEntityNode : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()
};
// The class checks in the selection and set tests depend on this inheritance: a query for
// TEntityNode finds a TEntitySubNode too, while an exact-class query does not.
class TEntitySubNode : public TEntityNode
{
    YPLUG_CLASS_INFO_DECLARE()
};
YPLUG_CLASS_INFO_DEFINE(TEntityNode, YObject)
YPLUG_CLASS_INFO_DEFINE(TEntitySubNode, TEntityNode)

// A set that takes its prefix from the set of its class it hangs under, like nested namespaces.
class TPrefixSet : public YObjectSet
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // Returning its own class id makes one TPrefixSet look for another TPrefixSet above it, so a
    // set "bone" hung under the prefix "rig" is found as "rig:bone".
    int GetPrefixClassId() override { return ClassId; }
};
YPLUG_CLASS_INFO_DEFINE(TPrefixSet, YObjectSet)

} // namespace ryxsdk_600

using namespace ryxsdk_600;

namespace
{

// Records what one entity's listeners hear, as "name:type" (entity events) or "name:action".
class Recorder : public ICallback
{
public:
    // The log is held by reference so that several recorders can write to one vector, which is how
    // a test checks the order between listeners of different entities. The vector must outlive the
    // recorder.
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void* IQuery(uint32_t interfaceId, int) override { return interfaceId == IID_ICallback ? this : nullptr; }
    // Does nothing because the fixture owns its recorders through unique_ptr; deleting here would
    // free them twice.
    void Destroy(int) override {}

    void OnEntity(IRegister*, YEventBase* event)
    {
        // On a mismatch ASSERT_EQ returns from this function, so the cast below is reached only
        // with an event of the expected type.
        ASSERT_EQ(event->type, kYEventEntity);
        auto* record = static_cast<YEntityEvent*>(event);
        lastObject = record->object;
        lastOther = record->other;
        // The type is logged as a plain number: "scene:2" is what the listener "scene" writes when
        // an object joins its entity, "scene:3" when one leaves.
        m_log.push_back(m_name + ":" + std::to_string(int(record->eventType)));
    }
    void OnPlug(IRegister*, YEventBase* event)
    {
        m_log.push_back(m_name + ":plug" + std::to_string(static_cast<YEntityPlugEvent*>(event)->action));
    }
    void OnPlugState(IRegister*, YEventBase* event)
    {
        ASSERT_EQ(event->type, kYEventEntityPlugState);
        m_log.push_back(m_name + ":state" +
                        std::to_string(static_cast<YEntityPlugDataEvent*>(event)->action));
    }

    // Handles rather than raw pointers, so they can be asked whether the object of the last event
    // still exists. For an event of type 2 the object that joined is in lastOther.
    HdlYObject lastObject;
    HdlYObject lastOther;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Register and unregister calls must be given the same callback value to match, so each is made
// once here and used for both.
const YCallbackFnc kOnEntity = YCallbackOf(&Recorder::OnEntity);
const YCallbackFnc kOnPlug = YCallbackOf(&Recorder::OnPlug);
const YCallbackFnc kOnPlugState = YCallbackOf(&Recorder::OnPlugState);

// For steps that may raise further events around the one of interest. Where order or silence
// matters, the tests compare the whole log instead.
bool Contains(const std::vector<std::string>& log, const std::string& item)
{
    return std::find(log.begin(), log.end(), item) != log.end();
}

// SetUp starts the class system, registers the test classes and makes the entity "Scene"; TearDown
// destroys what a test left alive and then shuts the system down. Every object made through the
// helpers is also put in m_made, so a test may destroy any of them itself or leave them all to
// TearDown.
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YPlug_Init();
        // Static, so the same rows serve each test; they are registered anew every time because
        // TearDown ends with YPlug_Terminate.
        static const YClassRegistration rows[] = {{&TEntityNode::ClassDefinition, -1},
                                                  {&TEntitySubNode::ClassDefinition, -1},
                                                  {&TPrefixSet::ClassDefinition, -1}};
        YPlug_RegisterClasses(rows, 3);
        entity = YEntityCreate("Scene").Get();
        m_made.emplace_back(entity);
    }
    void TearDown() override
    {
        // GetPlug gives null for an object that a test, a clean-up or another object's destruction
        // has already removed, so nothing is destroyed twice. This has to run before
        // YPlug_Terminate, while the objects' classes are still set up.
        for (const HdlYPlug& h : m_made)
            if (YPlug* plug = h.GetPlug()) plug->Destroy(0);
        YPlug_Terminate();
    }

    template <class T = YObject> T* Make(const char* fullName, YEntity* into = nullptr)
    {
        T* object = new T;
        // The name is set before the object is connected, so the entity sees it on entry and can
        // make it unique there: a second "Cube" comes back from Make as "Cube 1".
        object->SetObjectFullName(fullName);
        // Recorded before connecting, so the object is cleaned up even if the entity refuses it.
        m_made.emplace_back(object);
        if (into) into->ConnectSrc(object, 0);
        return object;
    }
    // Passing `into` nests the new entity: it becomes an ordinary member of the outer one and
    // counts in its GetSrcCount.
    YEntity* MakeEntity(const char* name, YEntity* into = nullptr)
    {
        YEntity* e = YEntityCreate(name).Get();
        m_made.emplace_back(e);
        if (into) into->ConnectSrc(e, 0);
        return e;
    }

    // A recorder that outlives every object, so late events never reach a dead listener.
    Recorder& Listener(const char* name)
    {
        // Each recorder has its own allocation because the entities and the callers keep its
        // address; stored by value, the recorders would move when the vector grows.
        m_recorders.push_back(std::make_unique<Recorder>(name, log));
        return *m_recorders.back();
    }
    Recorder& ListenTo(YEntity* e, const char* name)
    {
        Recorder& r = Listener(name);
        e->EntityRegister(&r, kOnEntity);
        return r;
    }

    // Declared before m_recorders, so it is destroyed after the recorders that refer to it.
    std::vector<std::string> log;
    YEntity* entity = nullptr;

private:
    // Freed with the fixture, which happens after TearDown has destroyed the objects; events sent
    // during that destruction still find their listeners.
    std::vector<std::unique_ptr<Recorder>> m_recorders;
    // Everything made, the entity first; what is still alive is destroyed at the end.
    std::vector<HdlYPlug> m_made;
};

TEST_F(EntityTest, MembersTakeTheEntityLeaveTheirOldOneAndAreNamed)
{
    YEntity* other = MakeEntity("Other");
    Recorder& sceneListener = ListenTo(entity, "scene");
    // Both recorders write to the same log, which lets the move below be checked as one sequence.
    ListenTo(other, "other");

    YObject* cube = Make("Cube", entity);
    EXPECT_EQ(cube->GetEntity().GetPlug(), entity);
    EXPECT_TRUE(Contains(log, "scene:2"));
    EXPECT_EQ(sceneListener.lastOther.GetPlug(), cube);
    EXPECT_EQ(entity->FindObjectByName("Cube"), cube);
    // Already a member: refused, nothing doubled.
    EXPECT_FALSE(entity->ConnectSrc(cube, 0));
    EXPECT_EQ(entity->GetSrcCount(), 1);

    log.clear();
    EXPECT_TRUE(other->ConnectSrc(cube, 0));
    // The order is part of the check: the old entity reports the loss (3) before the new one
    // reports the gain (2). An object has one entity at a time, so the old membership and name
    // must be gone as well.
    EXPECT_EQ(log, (std::vector<std::string>{"scene:3", "other:2"}));
    EXPECT_EQ(cube->GetEntity().GetPlug(), other);
    EXPECT_EQ(entity->GetSrcCount(), 0);
    EXPECT_EQ(entity->FindObjectByName("Cube"), nullptr);
    EXPECT_EQ(other->FindObjectByName("Cube"), cube);

    // Leaving without joining another entity clears both the object's entity handle and its entry
    // in the name lookup.
    other->DisconnectSrc(cube);
    EXPECT_FALSE(cube->GetEntity().IsValid());
    EXPECT_EQ(other->FindObjectByName("Cube"), nullptr);
}

TEST_F(EntityTest, NamesAreKeptUniqueThroughRenames)
{
    YObject* a = Make("Cube", entity);
    YObject* b = Make("Cube", entity);
    EXPECT_STREQ(a->GetObjectName(), "Cube");
    EXPECT_STREQ(b->GetObjectName(), "Cube 1");
    EXPECT_EQ(entity->FindObjectByName("Cube"), a);
    EXPECT_EQ(entity->FindObjectByName("Cube 1"), b);

    // The rename must free "Cube 1" as well as enter "Sphere"; otherwise the next "Cube" would
    // have to become "Cube 2".
    b->SetObjectName("Sphere");
    EXPECT_EQ(entity->FindObjectByName("Cube 1"), nullptr);
    EXPECT_EQ(entity->FindObjectByName("Sphere"), b);
    YObject* c = Make("Cube", entity);
    EXPECT_STREQ(c->GetObjectName(), "Cube 1");
    // Renaming to a taken name gives the next free one.
    a->SetObjectName("Sphere");
    EXPECT_STREQ(a->GetObjectName(), "Sphere 1");
    EXPECT_EQ(entity->FindObjectByName("Sphere 1"), a);
    EXPECT_EQ(entity->FindObjectByName("Cube"), nullptr);

    // A prefix is registered on its own, and made unique too.
    YObject* p = Make("grp:n", entity);
    // The prefix "grp" is already taken by p, so q's prefix gets the number while its own name
    // stays "n": "grp 1:n", not "grp:n 1".
    YObject* q = Make("grp:n", entity);
    EXPECT_STREQ(p->GetObjectFullName(), "grp:n");
    EXPECT_STREQ(q->GetObjectFullName(), "grp 1:n");
    EXPECT_EQ(entity->FindObjectByName("grp 1:n"), q);

    // A member destroyed takes its names with it.
    q->Destroy(0);
    EXPECT_EQ(entity->FindObjectByName("grp 1:n"), nullptr);
    // Getting "grp 1" again proves that q's destruction released the prefix too, not just the full
    // name.
    YObject* r = Make("grp:n", entity);
    EXPECT_STREQ(r->GetObjectFullName(), "grp 1:n");
}

TEST_F(EntityTest, MembersUnderAPrefixAreRenamedWithTheirSet)
{
    auto* rig = Make<TPrefixSet>("rig:Rig", entity);
    // Made without an entity, so the membership checked below can only come from being connected
    // to the rig.
    auto* bone = Make<TPrefixSet>("bone");
    // Hanging the bone under the rig brings it into the entity under the rig's prefix.
    rig->ConnectSrc(bone, 0);
    EXPECT_EQ(bone->GetEntity().GetPlug(), entity);
    EXPECT_EQ(entity->FindObjectByName("rig:bone"), bone);

    // Only the rig is changed, yet the bone's lookup entry has to follow: the old "rig:bone" must
    // disappear and "body:bone" take its place.
    rig->SetObjectPrefixName("body");
    EXPECT_EQ(entity->FindObjectByName("rig:bone"), nullptr);
    EXPECT_EQ(entity->FindObjectByName("body:bone"), bone);

    // Taken from under the rig, the bone keeps its membership but not the name under the prefix.
    rig->DisconnectSrc(bone);
    // Membership and prefix come apart here: the set gave the prefix, but the link to the entity
    // made when the bone was hung there remains.
    EXPECT_EQ(bone->GetEntity().GetPlug(), entity);
    EXPECT_EQ(entity->FindObjectByName("body:bone"), nullptr);
}

TEST_F(EntityTest, EventsTravelUpNestedEntitiesFirst)
{
    YEntity* inner = MakeEntity("Inner", entity);
    YObject* x = Make("X", inner);
    ListenTo(entity, "outer");
    ListenTo(inner, "inner");

    inner->ObjectTransactionBegin();
    // The event is raised on the inner entity, but the outer listener is told first, whatever
    // order the listeners were registered in.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:23", "inner:23"}));

    // Only the members' own: active changes of the inner member reach the inner listeners.
    log.clear();
    // The exact comparison also proves the outer listener's silence: type 19 stops at the entity
    // that directly holds the object.
    x->SetObjectActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"inner:19"}));

    // The outer entity hears the destruction of an inner member, the inner one does not.
    log.clear();
    x->Destroy(0);
    EXPECT_TRUE(Contains(log, "outer:1"));
    EXPECT_FALSE(Contains(log, "inner:1"));
    // What the inner entity hears is the loss of a member (3), while the destruction itself (1)
    // goes to the outer one.
    EXPECT_TRUE(Contains(log, "inner:3"));
    EXPECT_EQ(inner->GetSrcCount(), 0);
    // The one member left is the inner entity itself; x was never a direct member of the outer
    // one.
    EXPECT_EQ(entity->GetSrcCount(), 1);
}

TEST_F(EntityTest, ListenersHearEventTypesAsTheTableSays)
{
    YObject* member = Make("M", entity);
    // Belongs to no entity, which separates the types that are passed on only for members from
    // those passed on for any object.
    YObject* stranger = Make("S");
    ListenTo(entity, "e");
    struct Case
    {
        int type;
        YObject* object;
        bool told;
    };
    // Read the rows in groups: 0 and 25 are silent even for a member; 11 is told for a member but
    // not for a stranger; 5, 31 and 10 are told for a stranger too; 30 is told even without an
    // object.
    const Case cases[] = {
        {0, member, false},  {25, member, false},   {11, member, true},   {11, stranger, false},
        {16, member, true},  {21, stranger, false}, {28, member, true},   {33, stranger, false},
        {5, stranger, true}, {30, nullptr, true},   {31, stranger, true}, {10, stranger, true},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, so a non-empty log can only come from the notification just sent.
        log.clear();
        entity->EntityNotify(c.object ? HdlYObject(c.object) : HdlNull, yEntityEventType(c.type), HdlNull,
                             nullptr, -1);
        EXPECT_EQ(!log.empty(), c.told) << "type " << c.type;
    }
}

TEST_F(EntityTest, MemberNotificationsReachThePlugListeners)
{
    YObject* member = Make("M", entity);
    // Listener, not ListenTo: a registration for entity events would add lines of its own and
    // spoil the checks for an empty log.
    Recorder& listener = Listener("e");
    entity->EntityPlugNotifyRegister(&listener, kOnPlug);
    entity->EntityPlugStateNotifyRegister(&listener, kOnPlugState);

    // This action is answered with 1 and not passed on, whereas yConnectSrcBegin for the same
    // member is logged with its number as "e:plug2".
    EXPECT_EQ(entity->EntityPlugNotify(nullptr, yConnectDstBegin, member, -1, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(log.empty());
    entity->EntityPlugNotify(nullptr, yConnectSrcBegin, member, -1, nullptr, 0, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"e:plug2"}));

    log.clear();
    // Sent by the object itself this time, not through a direct notify call, so the path from a
    // member's flag change to the entity's listeners is covered.
    member->SetSelectFlag(kSelectFlagSelected);
    EXPECT_TRUE(Contains(log, "e:state" + std::to_string(ySelected)));
    entity->EntityPlugStateNotifyUnregister(&listener, kOnPlugState);
    entity->EntityPlugNotifyUnregister(&listener, kOnPlug);
    log.clear();
    // The same kind of change that was logged above must now leave no trace, which shows that both
    // registrations are gone.
    member->SetSelectFlag(0);
    EXPECT_TRUE(log.empty());
}

TEST_F(EntityTest, RecursiveAddAndRemoveFollowObjectSets)
{
    YEntity* nested = MakeEntity("Nested", entity);
    YObject* inside = Make("Inside", nested);
    // Succeeds but moves nothing: an object held by a nested entity already counts as inside, so
    // it stays there and the outer count remains 1.
    EXPECT_TRUE(entity->RecursiveAdd(HdlYObject(inside)));
    EXPECT_EQ(inside->GetEntity().GetPlug(), nested);
    EXPECT_EQ(entity->GetSrcCount(), 1);

    auto* set = Make<YObjectSet>("Set");
    auto* subset = Make<YObjectSet>("Subset");
    YObject* m1 = Make("M1");
    YObject* m2 = Make("M2");
    // The sets form set -> M1, subset and subset -> M2, set. Adding `set` alone must therefore
    // reach four objects, M2 by way of the subset.
    set->ConnectSrc(m1, 0);
    set->ConnectSrc(subset, 0);
    subset->ConnectSrc(m2, 0);
    subset->ConnectSrc(set, 0); // a loop of sets ends too
    EXPECT_TRUE(entity->RecursiveAdd(HdlYObject(set)));
    // The casts give the braced list a single element type; without them the mix of YObjectSet*
    // and YObject* would not compile.
    for (YObject* o : {static_cast<YObject*>(set), static_cast<YObject*>(subset), m1, m2})
        EXPECT_EQ(o->GetEntity().GetPlug(), entity) << o->GetObjectName();
    // Joining the entity leaves the set's own links as they were: it still holds M1 and the
    // subset.
    EXPECT_EQ(set->GetSrcCount(), 2);

    EXPECT_TRUE(entity->RecursiveRemove(HdlYObject(set)));
    for (YObject* o : {static_cast<YObject*>(set), static_cast<YObject*>(subset), m1, m2})
        EXPECT_FALSE(o->GetEntity().IsValid()) << o->GetObjectName();
    // The member that remains is the nested entity, which was not reachable from the set.
    EXPECT_EQ(entity->GetSrcCount(), 1);
    EXPECT_FALSE(entity->RecursiveRemove(HdlNull));
}

TEST_F(EntityTest, SelectionIsDroppedOnUnselectAndRebuilt)
{
    auto* a = Make<TEntityNode>("A", entity);
    auto* b = Make<TEntitySubNode>("B", entity);
    YObject* c = Make("C", entity);
    YEntity* nested = MakeEntity("Nested", entity);
    YObject* far = Make("Far", nested);

    a->SetSelectFlag(kSelectFlagSelected);
    b->SetSelectFlag(kSelectFlagSelected);
    far->SetSelectFlag(kSelectFlagSelected); // a nested entity's member is not this entity's
    // A and B count; Far does not, although its entity is nested in this one. The argument -1
    // means no class filter.
    EXPECT_EQ(entity->ObjectGetSelectedCount(-1), 2);
    b->SetSelectFlag(0);
    EXPECT_EQ(entity->ObjectGetSelectedCount(-1), 1);
    EXPECT_EQ(entity->ObjectGetSelected(0, -1).GetPlug(), a);
    b->SetSelectFlag(kSelectFlagSelected);
    // The filter accepts derived classes: B alone is a TEntitySubNode, but both A and B are
    // TEntityNodes.
    EXPECT_EQ(entity->ObjectGetSelectedCount(TEntitySubNode::ClassId), 1);
    EXPECT_EQ(entity->ObjectGetSelectedCount(TEntityNode::ClassId), 2);

    constexpr yObjectFlags kKeep = 0x4000;
    c->EnableObjectFlags(kKeep);
    // Two objects are left alone by the call: the one passed in and those carrying the given flag.
    // A therefore stays selected while B is dropped.
    entity->ObjectSelectAll(false, a, kKeep);
    EXPECT_EQ(a->GetSelectFlag() & kSelectFlagSelected, kSelectFlagSelected);
    EXPECT_EQ(b->GetSelectFlag() & kSelectFlagSelected, 0);
    // A was still selected and B and the nested entity are added, while C is passed over for its
    // flag. That gives the count of 3 below; Far again stays out of it.
    entity->ObjectSelectAll(true, a, kKeep);
    EXPECT_EQ(c->GetSelectFlag() & kSelectFlagSelected, 0);
    EXPECT_EQ(nested->GetSelectFlag() & kSelectFlagSelected, kSelectFlagSelected);
    EXPECT_EQ(entity->ObjectGetSelectedCount(-1), 3);
}

TEST_F(EntityTest, FocusAndCleanup)
{
    ListenTo(entity, "e");
    YObject* lone = Make("Lone", entity);
    YObject* linked = Make("Linked", entity);
    YObject* parent = Make("Parent");
    // Gives this object a second link besides the one to the entity; that link is what tells it
    // apart from the lone one in the clean-up below.
    parent->ConnectSrc(linked, 0);

    linked->Focus();
    EXPECT_TRUE(linked->IsFocused());
    EXPECT_EQ(entity->GetFocus().GetPlug(), linked);
    EXPECT_EQ(log.back(), "e:30");

    // Taken before the clean-up because the raw pointer may not be used afterwards; the handle can
    // still report that the object is gone.
    HdlYObject loneHandle(lone);
    entity->CleanupIfInState(0, YObject::ClassId);
    EXPECT_FALSE(loneHandle.IsValid());
    EXPECT_EQ(entity->GetSrcCount(), 1);
    EXPECT_EQ(entity->GetSrc(0), linked);
}

TEST_F(EntityTest, DestroyingTheEntityReleasesItsMembers)
{
    YObject* member = Make("M", entity);
    // Selecting the member and asking for the count makes the entity deal with a selection before
    // it is destroyed, so that state is covered by the release as well.
    member->SetSelectFlag(kSelectFlagSelected);
    entity->ObjectGetSelectedCount(-1);
    entity->Destroy(0);
    // The member itself survives and may still be read; it has only lost its entity and every link
    // to it. TearDown destroys it later.
    EXPECT_FALSE(member->GetEntity().IsValid());
    EXPECT_EQ(member->GetDstCount(), 0);
}

TEST_F(EntityTest, ObjectSetListsAndRemovesByClass)
{
    auto* set = Make<YObjectSet>("Set");
    auto* node = Make<TEntityNode>("Node");
    auto* sub = Make<TEntitySubNode>("Sub");
    YObject* plain = Make("Plain");
    for (YObject* o : {static_cast<YObject*>(node), static_cast<YObject*>(sub), plain})
        set->ConnectSrc(o, 0);

    auto names = [](YObjectList& list)
    {
        std::string text;
        for (int i = 0; i < list.GetCount(); i++)
            text += std::string(list[i].Get()->GetObjectName()) + ",";
        return text;
    };
    YObjectList all, nodes, exact, none;
    set->ListObjects(all, -1);
    set->ListObjects(nodes, TEntityNode::ClassId);
    set->ListObjectsOfExactClassId(exact, TEntityNode::ClassId);
    // In the exact query -1 is taken as a class id that no object has, so the list stays empty; in
    // ListObjects the same value means every class.
    set->ListObjectsOfExactClassId(none, -1);
    EXPECT_EQ(names(all), "Node,Sub,Plain,");
    EXPECT_EQ(names(nodes), "Node,Sub,");
    EXPECT_EQ(names(exact), "Node,");
    EXPECT_EQ(none.GetCount(), 0);

    // Takes out Node but leaves Sub, whose class is only derived from TEntityNode; the call after
    // it accepts derived classes and removes Sub as well.
    set->RemoveExactClassId(TEntityNode::ClassId);
    EXPECT_EQ(set->GetSrcCount(), 2);
    set->Remove(TEntityNode::ClassId);
    EXPECT_EQ(set->GetSrcCount(), 1);
    EXPECT_EQ(set->GetSrc(0), plain);
    set->Clear();
    EXPECT_EQ(set->GetSrcCount(), 0);

    // The objects left the set without being destroyed, so the list filled earlier still refers to
    // all three and can put them back.
    set->AddObjectList(all);
    EXPECT_EQ(set->GetSrcCount(), 3);
}

// An attached object that counts its destruction.
struct Attached : IYObject
{
    explicit Attached(int& destroyedCount) : destroyed(destroyedCount) {}
    void* IQuery(uint32_t, int) override { return nullptr; }
    void Destroy(int) override
    {
        ++destroyed;
        // Only an instance made with new may be destroyed this way; one on the stack must never be
        // handed over as owned.
        delete this;
    }
    int& destroyed;
};

TEST_F(EntityTest, HolderDestroysOnlyItsOwnedObjects)
{
    int destroyed = 0;
    // Lives on the stack, so the holder gets it with the owned argument false in slot 6. Slot 7
    // must be refused even though true is passed there, or the holder's end would delete a stack
    // object.
    Attached keptOutside(destroyed);
    {
        YVTObjectHolder holder;
        for (int slot = 0; slot < 7; slot++)
            EXPECT_EQ(holder.GetVTObject(slot), nullptr);
        holder.SetVTObject(new Attached(destroyed), 0, true);
        holder.SetVTObject(&keptOutside, 6, false);
        holder.SetVTObject(&keptOutside, 7, true); // no such slot
        EXPECT_EQ(holder.GetVTObject(6), &keptOutside);
        EXPECT_EQ(holder.GetVTObject(7), nullptr);
    }
    // The holder has gone out of scope here: of the two objects it held, only the owned one in
    // slot 0 was destroyed.
    EXPECT_EQ(destroyed, 1);

    auto* object = Make<YVTObject>("Holder");
    auto* view = static_cast<IVTObjectHolder*>(object->IQuery(IID_IVTObjectHolder, 0));
    // IQuery returns a void pointer, so the cast above is right only if it points at exactly this
    // base of the object. ASSERT stops the test before a wrong pointer is used.
    ASSERT_EQ(view, static_cast<IVTObjectHolder*>(object));
    view->GetVTHolder()->SetVTObject(new Attached(destroyed), 3, true);
    EXPECT_EQ(object->IQuery(IID_YObject, 0), static_cast<YObject*>(object));
    // The count goes from 1 to 2: destroying the object ends its holder, which destroys the owned
    // object in slot 3.
    object->Destroy(0);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(EntityTest, ClassesAndGlobals)
{
    for (int id :
         {YEntity::ClassId, YObjectSet::ClassId, YVTObject::ClassId, YObject::ClassId, YPlug::ClassId})
        EXPECT_TRUE(entity->Is(id)) << id;
    EXPECT_STREQ(entity->GetClassIdName(), "YEntity");
    EXPECT_STREQ(entity->GetObjectName(), "Scene");
    EXPECT_EQ(entity->GetClassGroupId(), YObject().GetClassGroupId());
    EXPECT_NE(YPlug_GetClassId("YEntityList"), 0);
    EXPECT_EQ(YPlug_GetClassId("YVTObject"), YVTObject::ClassId);

    EXPECT_FALSE(YEntity_GetUser().IsValid());
    YEntity_SetUser(HdlYObjectTemplate<YEntity>(entity));
    EXPECT_EQ(YEntity_GetUser().Get(), entity);
    // The user entity is global state, so it is emptied again rather than left pointing at an
    // entity that TearDown destroys.
    YEntity_SetUser(HdlYObjectTemplate<YEntity>());
    EXPECT_TRUE(YEntity_IsEnabled());
}

} // namespace
