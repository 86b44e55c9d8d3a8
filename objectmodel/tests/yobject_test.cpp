// Objects: defaults and class information, connection notifications turned into tree, children and
// entity events, selection and activity, destruction order, callbacks, relations and parent
// searches, object sets, worlds, replacements and evaluation states.
#include "objectmodel/tests/objecttestutil.h"

#include <cstring>

#include "foundation/ymemory.h"
#include "objectmodel/yworld.h"

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

namespace
{

// The typed entity handle is built from an untyped object handle, so a plain YObject pointer is
// enough here.
HdlYObjectTemplate<YEntity> EntityHandle(YObject* entity)
{
    return HdlYObjectTemplate<YEntity>(HdlYObject(entity));
}

} // namespace

// The replacement and evaluation-state lists are made on first use: an object that never has
// either (most objects of a scene) carries one pointer for both.
TEST_F(ObjectTest, ListsMostObjectsNeverUseTakeOnePointer)
{
    if (sizeof(void*) != 8) GTEST_SKIP() << "the sizes are those of 64-bit builds";
    // This is an upper limit, so the class may shrink freely. A new member that pushes it past 224
    // bytes adds to the cost of each object in a scene.
    EXPECT_LE(sizeof(YObject), 224u);
}

TEST_F(ObjectTest, FreshObjectHasItsDefaultsAndAnswersAsYObject)
{
    YObject* o = Make<YObject>();
    EXPECT_EQ(o->GetObjectFlags(), 0x13DFu);
    // The mask has all 32 bits set, so this shows that no status bit at all is on at the start.
    EXPECT_FALSE(o->GetObjectStatusFlag(0xFFFFFFFFu));
    EXPECT_EQ(o->GetSelectFlag(), 0);
    // -2 marks an object that has not been in a world. One that has left its world reads -1, as
    // the world test below shows.
    EXPECT_EQ(o->GetWorldObjectId(), -2);
    EXPECT_EQ(o->GetWorld(), nullptr);
    EXPECT_TRUE(o->IsNameDirty());
    EXPECT_EQ(o->GetEventList(), nullptr);
    EXPECT_EQ(o->GetStateCount(), 0);
    EXPECT_FALSE(o->IsActive());
    EXPECT_FALSE(o->GetEntity().IsValid());
    EXPECT_STREQ(o->GetObjectFullName(), "");
    EXPECT_EQ(o->GetSoftClassName(), "");

    EXPECT_EQ(o->GetClassId(), 1);
    EXPECT_EQ(YPlug_GetClassId("YObject"), 1);
    EXPECT_STREQ(o->GetClassIdName(), "YObject");
    EXPECT_TRUE(o->Is(YObject::ClassId));
    EXPECT_TRUE(o->Is(YPlug::ClassId));
    EXPECT_FALSE(o->Is(YGenericObjectList::ClassId));
    EXPECT_EQ(o->GetClassGroupId(), 1);
    EXPECT_STREQ(o->GetClassGroupName(), "");

    EXPECT_EQ(o->IQuery(0x98ABD146u, 0), static_cast<void*>(o));
    // Each of the two interface ids gives the address of its own base. The cast to YPlug comes
    // before the cast to void*, since once the type is lost the address can no longer be adjusted.
    // An unknown id gives null.
    EXPECT_EQ(o->IQuery(0xDE1947F3u, 0), static_cast<void*>(static_cast<YPlug*>(o)));
    EXPECT_EQ(o->IQuery(51, 0), nullptr);
    EXPECT_EQ(YObject::GetComponentClassId(), 0);

    o->SetSoftClassId(5, "Soft");
    // The soft id 5 fills the low 16 bits and a 1 stands above them: 0x10000 + 5 = 0x10005.
    EXPECT_EQ(o->GetFullSoftClassId(), 0x10005);
    EXPECT_EQ(o->GetSoftClassName(), "Soft");

    // The default 0x13DF has bit 0x1 but not 0x20, so this call completes the pair 0x21. Once 0x1
    // is cleared, only 0x20 of the pair is left: the test for all bits fails while the test for
    // any bit still passes.
    o->EnableObjectFlags(0x20);
    EXPECT_TRUE(o->HasAllObjectFlags(0x21));
    o->DisableObjectFlags(0x1);
    EXPECT_FALSE(o->HasAllObjectFlags(0x21));
    EXPECT_TRUE(o->HasObjectFlags(0x21));
    o->SetObjectStatusFlag(0x18, true);
    EXPECT_TRUE(o->GetObjectStatusFlag(0x8));
    o->ClearObjectStatusFlags();
    EXPECT_FALSE(o->GetObjectStatusFlag(0x18));

    EXPECT_FALSE(Object_GetProjectModified());
    Object_SetProjectModified(true);
    EXPECT_TRUE(Object_GetProjectModified());
    // The modified flag belongs to the process and not to an object, so it is put back for the
    // tests that follow.
    Object_SetProjectModified(false);
}

TEST_F(ObjectTest, ObjectListClassesFollowYObjectInTheRegistry)
{
    EXPECT_EQ(YPlug_GetClassId("YGenericObjectList"), YGenericObjectList::ClassId);
    EXPECT_EQ(YPlug_GetClassId("YObjectList"), YObjectList::ClassId);
    // Class ids are handed out one after another, so the two list classes must be registered
    // directly in this order, parent first.
    EXPECT_EQ(YObjectList::ClassId, YGenericObjectList::ClassId + 1);
    EXPECT_EQ(YGenericObjectList::ClassDefinition.parent, &YObject::ClassDefinition);
    EXPECT_EQ(YObjectList::ClassDefinition.parent, &YGenericObjectList::ClassDefinition);

    // A plain list answers its own class, and those above it.
    YObjectList* list = Make<YObjectList>();
    EXPECT_EQ(list->GetClassId(), YObjectList::ClassId);
    EXPECT_STREQ(list->GetClassIdName(), "YObjectList");
    for (int classId : {YObjectList::ClassId, YGenericObjectList::ClassId, YObject::ClassId, YPlug::ClassId})
        EXPECT_TRUE(list->Is(classId)) << classId;
    EXPECT_EQ(list->GetClassGroupId(), 1);
    // So typed access by its class finds object lists among other sources.
    TObject* holder = Make("holder");
    holder->ConnectSrc(Make("plain"));
    holder->ConnectSrc(list);
    ASSERT_EQ(holder->GetSrcCount(YObjectList::ClassId), 1);
    // The index counts only sources of the class asked for: the list is the second source of the
    // holder but number 0 among object lists.
    EXPECT_EQ(holder->GetSrc(YObjectList::ClassId, 0), list);
}

TEST_F(ObjectTest, ConnectionsBecomeTreeChildrenAndEntityEventsInOrder)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* p = Make("P");
    TObject* a = Make("A");
    TObject* b = Make("B");
    e->Take(p);
    TTreeListener listener(&log);
    p->Register(&listener, listener.Fn());
    // Plug notifications are logged only from here on, so the ones caused by Take stay out of the
    // log.
    e->logPlug = true;

    log.clear();
    ASSERT_TRUE(p->ConnectSrc(a));
    // The request P0 comes before anything has changed. Then each phase runs tree event, entity
    // event, plug notification: T1, E28, P2 at the beginning, and T4, E4, E31, P4 at the end. The
    // last number of an entity event is the index of the child, which is -1 while the connection
    // is not yet made and 0 afterwards.
    EXPECT_EQ(log, (Log{"P0(P)", "T1(P,A)", "E28(P,A,null,-1)", "P2(P)", "T4(P,A)", "E4(P,A,null,0)",
                        "E31(P,A,null,0)", "P4(P)"}));

    ASSERT_TRUE(p->ConnectSrc(b));
    log.clear();
    ASSERT_TRUE(p->MoveSrcAt(1, 0));
    // B moves from index 1 to 0: the event before the move carries the old index and the one after
    // it the new. A move changes no parentage, so the tree listener hears nothing.
    EXPECT_EQ(log, (Log{"E32(P,B,null,1)", "P14(P)", "E33(P,B,null,0)", "P15(P)"}));

    log.clear();
    ASSERT_TRUE(p->DisconnectSrc(a));
    // A stood at index 1 after the move, and the children event E31 still reports that place
    // although the connection is gone. The other two entity events carry -1.
    EXPECT_EQ(log, (Log{"T2(P,A)", "E29(P,A,null,-1)", "P6(P)", "T5(P,A)", "E5(P,A,null,-1)",
                        "E31(P,A,null,1)", "P8(P)"}));

    log.clear();
    p->BeginChange();
    p->EndChange();
    EXPECT_EQ(log, (Log{"T6(P,-)", "P16(P)", "T7(P,-)", "P17(P)"}));

    // The parent side: the child, in the entity, hears only its parent list change.
    e->Take(a);
    log.clear();
    ASSERT_TRUE(b->ConnectSrc(a));
    EXPECT_EQ(log, (Log{"P1(A)", "P3(A)", "P5(A)"}));
    // The listener lives on this stack frame, so the object must let go of it before the test
    // returns.
    p->Unregister(&listener, listener.Fn());
}

TEST_F(ObjectTest, EntityAnswerDecidesAValidityRequest)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* p = Make("P");
    TObject* c = Make("C");
    e->Take(p);
    // The entity now answers no to this one request, which is sent before a connection is made.
    e->refusePlug = {yRequestValidSrc};
    log.clear();
    EXPECT_FALSE(p->ConnectSrc(c));
    EXPECT_EQ(p->GetSrcCount(), 0);
    EXPECT_TRUE(log.empty()) << "a refused request sends nothing further";
    e->refusePlug.clear();
    // The same connection succeeds once the entity no longer objects, so the refusal left nothing
    // behind that blocks it.
    EXPECT_TRUE(p->ConnectSrc(c));
}

TEST_F(ObjectTest, OwnedPlugChangesReachTheOwnerWithoutTreeEvents)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* p = Make("P");
    TObject* c = Make("C");
    e->Take(p);
    TTreeListener listener(&log);
    p->Register(&listener, listener.Fn());
    e->logPlug = true;
    YPlug* owned = new YPlug;
    ASSERT_TRUE(p->ConnectOwnedPlug(owned));
    log.clear();
    ASSERT_TRUE(owned->ConnectSrc(c));
    // The notifications come from the owned plug, which is not an object and is logged as "?".
    // They travel through its owner to the owner's entity. No T or E entries appear, because the
    // owner itself gained no child.
    EXPECT_EQ(log, (Log{"P0(?)", "P2(?)", "P4(?)"}));
    owned->Destroy(0);
    p->Unregister(&listener, listener.Fn());
}

TEST_F(ObjectTest, SelectFlagSendsItsEventsAndBumpsTheSerial)
{
    struct Case
    {
        int from;
        int to;
        bool changed;
        Log expected;
        bool serialBumped;
    };
    // Bit 1 sends 6 when it goes on, 7 when it goes off and 25 when it stays on, even if nothing
    // changed. Bit 2 sends 16 or 17 only on a change, and after the events of bit 1. The serial is
    // bumped when the value changes and the new value has bit 1. So 2 to 1 gives 6 and then 17
    // with a new serial, while 0 to 2 gives 16 alone.
    const Case cases[] = {
        {0, 1, true, {"E6(O,-,null,-1)", "O:A24(null,null)"}, true},
        {1, 0, true, {"E7(O,-,null,-1)", "O:A25(null,null)"}, false},
        {1, 1, false, {"E25(O,-,null,-1)", "O:A26(null,null)"}, false},
        {0, 0, false, {}, false},
        {1, 3, true, {"E25(O,-,null,-1)", "O:A26(null,null)", "E16(O,-,null,-1)"}, true},
        {3, 1, true, {"E25(O,-,null,-1)", "O:A26(null,null)", "E17(O,-,null,-1)"}, true},
        {0, 2, true, {"E16(O,-,null,-1)"}, false},
        {2, 1, true, {"E6(O,-,null,-1)", "O:A24(null,null)", "E17(O,-,null,-1)"}, true},
    };
    TEntity* e = Make<TEntity>("E", &log);
    for (const Case& c : cases)
    {
        TObject* o = Make("O", &log);
        e->Take(o);
        // The starting flag sends events and may bump the serial as well, so the serial is read
        // and the log cleared after it. Only the second change is measured.
        o->SetSelectFlag(c.from);
        const int serial = o->GetSelectionSerial();
        log.clear();
        EXPECT_EQ(o->SetSelectFlag(c.to), c.changed) << c.from << "->" << c.to;
        EXPECT_EQ(o->GetSelectFlag(), c.to);
        EXPECT_EQ(log, c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(o->GetSelectionSerial() != serial, c.serialBumped) << c.from << "->" << c.to;
    }

    TObject* first = Make("first");
    TObject* second = Make("second");
    first->SetSelectFlag(1);
    second->SetSelectFlag(1);
    // The serial comes from one counter shared by all objects, so selections can be put in order
    // across them.
    EXPECT_EQ(second->GetSelectionSerial(), first->GetSelectionSerial() + 1);
}

TEST_F(ObjectTest, HardSelectResetActivityTransactionsAndFocus)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* o = Make("O", &log);
    TObject* other = Make("X");
    e->Take(o);
    e->Take(other);
    log.clear();

    o->HardSelect();
    // A hard select does all that an ordinary select does and then sends one more event, 18, to
    // the entity.
    EXPECT_EQ(log, (Log{"E6(O,-,null,-1)", "O:A24(null,null)", "E18(O,-,null,-1)"}));
    log.clear();
    o->ResetToDefault();
    EXPECT_EQ(log, (Log{"E7(O,-,null,-1)", "O:A25(null,null)"}));

    log.clear();
    o->SetObjectActive(true);
    o->SetObjectActive(true);
    o->SetObjectActive(false);
    o->ObjectTransactionBegin();
    o->ObjectTransactionEnd();
    // Five calls give four events: setting the object active a second time changes nothing and is
    // silent.
    EXPECT_EQ(log, (Log{"E19(O,-,null,-1)", "E20(O,-,null,-1)", "E23(O,-,null,-1)", "E24(O,-,null,-1)"}));

    o->Focus();
    EXPECT_TRUE(o->IsFocused());
    EXPECT_FALSE(other->IsFocused());
    TObject* loose = Make("L");
    loose->Focus();
    // Focus needs an entity to hold it. An object without one neither gains the focus nor takes it
    // away from the object that has it.
    EXPECT_FALSE(loose->IsFocused());
    EXPECT_TRUE(o->IsFocused());
}

TEST_F(ObjectTest, DestroySendsItsEventsThenLetsGoOfEverything)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* o = Make("O", &log);
    TObject* parent = Make("P");
    TObject* child = Make("C");
    e->Take(o);
    parent->ConnectSrc(o);
    o->ConnectSrc(child);
    o->SetSelectFlag(1);
    TTreeListener listener(&log);
    o->Register(&listener, listener.Fn());
    log.clear();

    o->Destroy(0);
    // The object is deselected first, then its destruction is announced, and only then is the
    // child disconnected. The events of that step still reach both the listener and the entity, so
    // children must be let go before the entity is. The callback event 23 comes twice, before the
    // announcement to the entity and at the very end.
    EXPECT_EQ(log,
              (Log{"E7(O,-,null,-1)", "O:A25(null,null)", "O:A23(null,null)", "E1(O,-,null,-1)", "T2(O,C)",
                   "E29(O,C,null,-1)", "T5(O,C)", "E5(O,C,null,-1)", "E31(O,C,null,0)", "O:A23(null,null)"}));
    EXPECT_EQ(parent->GetSrcCount(), 0);
    EXPECT_EQ(child->GetDstCount(), 0);
    EXPECT_EQ(e->GetSrcCount(), 0);
}

TEST_F(ObjectTest, DisconnectAllKeepsTheEntity)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* o = Make("O");
    TObject* p1 = Make("P1");
    TObject* p2 = Make("P2");
    TObject* c = Make("C");
    p1->ConnectSrc(o);
    // The entity is connected between the two parents, so removing all the others has to step over
    // a destination in the middle of the list.
    e->Take(o);
    p2->ConnectSrc(o);
    o->ConnectSrc(c);
    o->DisconnectAll();
    EXPECT_EQ(o->GetSrcCount(), 0);
    ASSERT_EQ(o->GetDstCount(), 1);
    EXPECT_EQ(o->GetDst(0), e);
    // Being held by an entity does not make an object a child, so it counts as an orphan.
    EXPECT_TRUE(o->IsOrphan());
}

TEST_F(ObjectTest, DeletingWithoutDestroyStillLetsGoOfChildrenAndEntity)
{
    TEntity* e = Make<TEntity>("E", &log);
    // Made with plain new because the test deletes the object itself, skipping Destroy.
    TObject* o = new TObject("O", &log);
    TObject* c = Make("C");
    e->Take(o);
    o->ConnectSrc(c);
    log.clear();
    delete o;
    EXPECT_EQ(c->GetDstCount(), 0);
    EXPECT_EQ(e->GetSrcCount(), 0);
}

TEST_F(ObjectTest, CallbackListLivesFromFirstRegisterToLastUnregister)
{
    YObject* o = Make<YObject>();
    TTreeListener one(&log), two(&log);
    EXPECT_TRUE(o->Unregister(&one, one.Fn())) << "no list: nothing to do";
    EXPECT_TRUE(o->Register(&one, one.Fn()));
    EXPECT_TRUE(o->Register(&two, two.Fn()));
    ASSERT_NE(o->GetEventList(), nullptr);
    EXPECT_EQ(o->GetEventList()->GetCount(), 2);
    EXPECT_TRUE(o->Unregister(&one, one.Fn()));
    EXPECT_NE(o->GetEventList(), nullptr);
    EXPECT_TRUE(o->Unregister(&two, two.Fn()));
    EXPECT_EQ(o->GetEventList(), nullptr);
    EXPECT_TRUE(o->Register(&one, one.Fn()));
    EXPECT_NE(o->GetEventList(), nullptr);
    // A null callback is accepted with true but not added: the count on the next line is still 1.
    EXPECT_TRUE(o->Register(nullptr, one.Fn()));
    EXPECT_EQ(o->GetEventList()->GetCount(), 1);

    // A callback that unregisters itself takes the list with it in the middle of its own call.
    struct SelfRemover : ICallback
    {
        YObject* object = nullptr;
        int calls = 0;
        void* IQuery(uint32_t, int) override { return nullptr; }
        void Destroy(int) override {}
        void On(IRegister*, YEventBase*)
        {
            // Unregistering here removes the only callback and so ends the event list while that
            // list is still sending. The sender must not touch the list after the call returns
            // unless it has kept it alive.
            calls++;
            object->Unregister(this, YCallbackOf(&SelfRemover::On));
        }
    } remover;
    // The remover has to be the only callback, or the list would outlive its removal and the case
    // would not arise.
    o->Unregister(&one, one.Fn());
    remover.object = o;
    o->Register(&remover, YCallbackOf(&SelfRemover::On));
    o->BeginChange();
    o->BeginChange();
    // The second BeginChange finds no list, so the count stays at 1.
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(o->GetEventList(), nullptr);
}

TEST_F(ObjectTest, OrphansAndParentSearches)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* alone = Make("alone");
    TObject* inEntity = Make("inEntity");
    TObject* withParent = Make("withParent");
    TObject* both = Make("both");
    TObject* parent = Make("parent");
    e->Take(inEntity);
    parent->ConnectSrc(withParent);
    e->Take(both);
    parent->ConnectSrc(both);
    EXPECT_TRUE(alone->IsOrphan());
    EXPECT_TRUE(inEntity->IsOrphan());
    EXPECT_FALSE(withParent->IsOrphan());
    EXPECT_FALSE(both->IsOrphan());

    // G (of class TOther) above P above C.
    TOther* g = Make<TOther>("G");
    TObject* p = Make("P");
    TObject* c = Make("C");
    g->ConnectSrc(p);
    p->ConnectSrc(c);
    const HdlYObject hc(c);
    struct Case
    {
        YObject* candidate;
        int type;
        int classId;
        bool expected;
    };
    // Each row asks whether the candidate is a parent of C, and -1 sets no condition on the class.
    // Neighbouring rows differ in one input, so each shows the effect of a single bit or of the
    // class. With type 3 and a class, the climb goes only through parents of that class, so it
    // stops at P and does not reach G.
    const Case cases[] = {
        {p, YObject::yParentDirect, -1, true},
        {g, YObject::yParentDirect, -1, false},
        {g, YObject::yParentDirect | YObject::yParentSearchUp, -1, true},
        {p, YObject::yParentSearchUp, -1, false}, // a direct parent does not count without bit 1
        {g, YObject::yParentSearchUp, -1, true},
        {g, 3, TOther::ClassId, false}, // C has no parent of the class to walk through
        {g, 7, TOther::ClassId, true},  // bit 4 walks all of C's parents first
        {p, 7, TOther::ClassId, false}, // P is not of the class
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.candidate->IsParentOf(hc, k.type, k.classId), k.expected)
            << k.candidate->GetObjectName() << " type " << k.type << " class " << k.classId;

    // The path walked so far is a chain of items on the callers' stacks. P is a direct parent of C
    // and would answer true, but C is already on the path, and that check comes first.
    YObject::YStackItem visited{c, nullptr};
    EXPECT_FALSE(p->IsParentOf(hc, 3, -1, &visited)) << "the child is already on the path";
    EXPECT_FALSE(p->IsParentOf(HdlYObject(), 3));
}

TEST_F(ObjectTest, ParentSearchEndsInACycle)
{
    TObject* a = Make("A");
    TObject* b = Make("B");
    TObject* x = Make("X");
    a->ConnectSrc(b);
    b->ConnectSrc(a);
    // X is outside the loop, so the search must go through both objects and stop by itself instead
    // of ending on a match.
    EXPECT_FALSE(x->IsParentOf(HdlYObject(a), 3));
    EXPECT_TRUE(a->IsParentOf(HdlYObject(b), 3));
    EXPECT_TRUE(b->IsParentOf(HdlYObject(b), 3)) << "B is its own grandparent";

    // A ladder of diamonds has 2^40 paths upwards; each object is searched once.
    TObject* top = Make("top");
    TObject* below = top;
    // Each step hangs two children under the last object and joins them again below, which doubles
    // the number of paths to the top while adding only three objects: 121 objects in all after 40
    // steps.
    for (int i = 0; i < 40; i++)
    {
        TObject* left = Make("l");
        TObject* right = Make("r");
        TObject* join = Make("j");
        below->ConnectSrc(left);
        below->ConnectSrc(right);
        left->ConnectSrc(join);
        right->ConnectSrc(join);
        below = join;
    }
    // The negative answer is the costly one, since the whole ladder has to be searched before X
    // can be ruled out. Following each path separately would not finish in practice.
    EXPECT_FALSE(x->IsParentOf(HdlYObject(below), 3));
    EXPECT_TRUE(top->IsParentOf(HdlYObject(below), 3));
}

TEST_F(ObjectTest, PartOfEntityFollowsTheChainOfEntities)
{
    TEntity* inner = Make<TEntity>("inner", &log);
    TEntity* outer = Make<TEntity>("outer", &log);
    TEntity* unrelated = Make<TEntity>("unrelated", &log);
    TObject* o = Make("O");
    TObject* loose = Make("L");
    inner->Take(o);
    outer->Take(inner);
    EXPECT_TRUE(o->IsPartOfEntity(EntityHandle(inner)));
    EXPECT_TRUE(o->IsPartOfEntity(EntityHandle(outer)));
    EXPECT_FALSE(o->IsPartOfEntity(EntityHandle(unrelated)));
    EXPECT_TRUE(o->IsPartOfEntity(HdlYObjectTemplate<YEntity>())) << "a null entity answers true";
    EXPECT_FALSE(loose->IsPartOfEntity(EntityHandle(inner)));

    unrelated->Take(outer);
    // EntitySet writes the field directly, so inner and outer now name each other as entity. The
    // question about an entity outside this ring has to end with false instead of going round for
    // ever.
    outer->EntitySet(EntityHandle(inner)); // entities that hold each other
    TEntity* fourth = Make<TEntity>("fourth", &log);
    EXPECT_FALSE(o->IsPartOfEntity(EntityHandle(fourth)));
}

TEST_F(ObjectTest, ConstructorWithAFullNameAndAnEntity)
{
    TEntity* e = Make<TEntity>("E", &log);
    // The full name is split at the colon: "grp" becomes the prefix and "Cube" the name.
    YObject* o = Make<YObject>("grp:Cube", EntityHandle(e));
    EXPECT_STREQ(o->GetObjectName(), "Cube");
    EXPECT_STREQ(o->GetObjectPrefixName(), "grp");
    EXPECT_TRUE(e->IsConnectedSrc(o));
    EXPECT_FALSE(o->GetEntity().IsValid()) << "the entity sets the field itself";
}

TEST_F(ObjectTest, FindAndChildOperations)
{
    TObject* root = Make("root");
    TObject* a = Make("a");
    TOther* b = Make<TOther>("b");
    TObject* c = Make("c");
    YPlug* plain = new YPlug;
    b->SetObjectPrefixName("grp");
    // The plain plug takes index 0, so each search and child operation below meets a source that
    // is not an object and has to pass over it.
    root->ConnectSrc(plain);
    root->ConnectSrc(a);
    root->ConnectSrc(b);
    root->ConnectSrc(c);

    EXPECT_EQ(root->Find("b", yFindByName, -1).GetPlug(), b);
    EXPECT_EQ(root->Find("grp:b", yFindByFullName, -1).GetPlug(), b);
    // A search by name compares the bare name only, so a text with a prefix does not match.
    EXPECT_FALSE(root->Find("grp:b", yFindByName, -1).IsValid());
    EXPECT_FALSE(root->Find("a", yFindByName, TOther::ClassId).IsValid());
    EXPECT_EQ(root->Find("b", yFindByName, TOther::ClassId).GetPlug(), b);
    // A find type outside the known ones matches nothing, even though the name exists.
    EXPECT_FALSE(root->Find("a", yObjectSetFindType(2), -1).IsValid());
    EXPECT_FALSE(root->Find(nullptr, yFindByName, -1).IsValid());

    // The index counts all sources, the plain plug included, which puts C at 3.
    EXPECT_EQ(root->ObjectFindIndex(HdlYObject(c)), 3);
    EXPECT_EQ(root->ObjectFindIndex(HdlYObject(root)), -1);

    TObject* parent2 = Make("parent2");
    parent2->ConnectSrc(a);
    // The object has two parents by now, root and parent2, and loses both in one call.
    a->ObjectDetachParents();
    EXPECT_EQ(a->GetDstCount(), 0);

    // The handles are taken before the children are destroyed, because only a handle can tell
    // afterwards that its object is gone. The raw pointers b and c must not be used from then on.
    const HdlYObject hb(b), hc(c);
    root->ObjectDestroyChildren();
    EXPECT_FALSE(hb.IsValid());
    EXPECT_FALSE(hc.IsValid());
    ASSERT_EQ(root->GetSrcCount(), 1) << "only objects are destroyed";
    EXPECT_EQ(root->GetSrc(0), plain);
    plain->Destroy(0);
}

TEST_F(ObjectTest, ConnectionStateQueries)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* o = Make("O");
    // State 0 holds for an object with no connections, or with its entity as the only one. One
    // source, a second destination or a single destination that is not its entity is enough to end
    // it, as the cases below show in turn.
    EXPECT_TRUE(o->IsInState(0));
    EXPECT_FALSE(o->IsInState(1));
    EXPECT_FALSE(o->HasConnection(YPlug::yDirectionSrc | YPlug::yDirectionDst));
    e->Take(o);
    EXPECT_TRUE(o->IsInState(0)) << "its only destination is its entity";
    EXPECT_TRUE(o->HasConnection(YPlug::yDirectionDst));
    EXPECT_FALSE(o->HasConnection(YPlug::yDirectionSrc));
    TObject* c = Make("C");
    o->ConnectSrc(c);
    EXPECT_FALSE(o->IsInState(0));
    EXPECT_TRUE(o->HasConnection(YPlug::yDirectionSrc));

    TObject* p = Make("P");
    p->ConnectSrc(c);
    // C is now a source of both O and P.
    EXPECT_FALSE(c->IsInState(0)) << "two destinations";
    TObject* single = Make("S");
    p->ConnectSrc(single);
    EXPECT_FALSE(single->IsInState(0)) << "one destination but no entity";
}

TEST_F(ObjectTest, ObjectSetsHearTheEventsOfTheirMembers)
{
    TObject* set = Make("S", &log);
    TObject* o = Make("O", &log);
    set->logSets = true;
    YPlug* plain = new YPlug;
    // The plain plug is connected ahead of the set, so the walk over the destinations must pass a
    // plug that is not an object before it reaches the set.
    plain->ConnectSrc(o);
    set->ConnectSrc(o);
    log.clear();
    o->SetObjectActive(true);
    o->SetSelectFlag(2);
    EXPECT_EQ(log, (Log{"S:set19(O)", "S:set16(O)"}));
    plain->Destroy(0);
}

TEST_F(ObjectTest, ReplaceRecordsLastWhileAReplacementRuns)
{
    TObject* o = Make("O");
    TObject* oldChild = Make("old");
    TObject* newChild = Make("new");
    o->ConnectSrc(oldChild);
    bool inReplaceDuringDisconnect = false;
    // The state during a replacement can only be seen from inside it, so the hook looks at the
    // moment when the old child begins to be disconnected.
    o->onPlugNotify = [&](yPlugAction action, YPlug*, YPlug* other)
    {
        if (action == yDisconnectSrcBegin && other == oldChild)
            inReplaceDuringDisconnect = o->IsInReplace(oldChild, o);
    };
    ASSERT_TRUE(o->ReplaceInSrc(oldChild, newChild, -1));
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    o->onPlugNotify = nullptr;
    EXPECT_TRUE(inReplaceDuringDisconnect);
    EXPECT_FALSE(o->IsInReplace(o, oldChild));
    EXPECT_EQ(o->GetSrc(0), newChild);
}

TEST_F(ObjectTest, WorldRegistrationFollowsConstructAndDestruction)
{
    // The memory pools are set up before the first world is created and taken down after the last
    // one is destroyed.
    YMemoryReusePool::InitAll();
    YWorld* world = YWorld::Create();
    TObject* a = Make("A");
    // Made with plain new, since this object is deleted further down without Destroy.
    TObject* b = new TObject("B");
    TObject* c = Make("C");
    a->Construct(world);
    b->Construct(world);
    EXPECT_EQ(a->GetWorld(), world);
    EXPECT_EQ(a->GetWorldObjectId(), 0);
    EXPECT_EQ(b->GetWorldObjectId(), 1);
    EXPECT_EQ(world->GetObjectFromId(1), b);

    // Leaving the world clears both sides: the object forgets its world, and the table slot
    // becomes empty and can be used again.
    a->WorldDetach();
    EXPECT_EQ(a->GetWorld(), nullptr);
    EXPECT_EQ(a->GetWorldObjectId(), -1);
    EXPECT_EQ(world->GetObjectFromId(0), nullptr);
    c->Construct(world);
    EXPECT_EQ(c->GetWorldObjectId(), 0) << "the lowest free id again";

    delete b; // without Destroy, the table must not keep it
    EXPECT_EQ(world->GetObjectFromId(1), nullptr);
    c->Destroy(0);
    EXPECT_EQ(world->GetObjectFromId(0), nullptr);

    YWorld* other = YWorld::Create();
    a->Construct(world);
    // A takes id 0 in the first world, which C has just given up. Constructing it in the second
    // world must empty that slot again.
    a->Construct(other);
    EXPECT_EQ(a->GetWorld(), other);
    EXPECT_EQ(world->GetObjectFromId(0), nullptr) << "an object is in one world at a time";
    // The object goes before the worlds do, so that it can still take itself out of the table of
    // the world it is in.
    a->Destroy(0);
    YWorld::Destroy(other);
    YWorld::Destroy(world);
    YMemoryReusePool::DestroyAll();
}

TEST_F(ObjectTest, StateMembersPlaceThemselvesAndKeepTheData)
{
    TObject* o = Make("O");
    struct Case
    {
        int size;
        int offset;
        int length;
        int end;
    };
    // Each row adds to what the rows before it left.
    const Case cases[] = {
        {1, 0, 16, 4},   // odd sizes are not aligned
        {8, 16, 36, 24}, // multiples of 8 on 8
        {2, 36, 52, 40}, // even sizes on 2
        {4, 52, 68, 56}, // multiples of 4 on 4
        {6, 68, 88, 76},
    };
    // Asking for state 1 creates the states up to that index, so there are two blocks and two init
    // calls.
    ASSERT_NE(o->GetEvaluationState(1), nullptr);
    EXPECT_EQ(o->GetStateCount(), 2);
    EXPECT_EQ(o->stateHooks, (std::vector<std::string>{"init(new,null)", "init(new,null)"}));
    for (const Case& c : cases)
    {
        YStateMember member;
        int end = -1;
        YEvaluationState* before = o->GetEvaluationState(0);
        // The old part of the block is filled with a pattern and given an evaluation id, so that a
        // lost byte or an id that was not reset shows up after the block has grown.
        std::memset(before->data, 0xAB, size_t(o->GetStateLength()));
        before->evaluationId = 9;
        const int oldLength = o->GetStateLength();
        EXPECT_EQ(o->StateMemberAdd(&member, c.size, end), c.offset) << c.size;
        EXPECT_EQ(member.offset, c.offset);
        EXPECT_EQ(o->GetStateLength(), c.length);
        EXPECT_EQ(end, c.end);
        // The block is fetched again, because adding a member may replace it and leave the earlier
        // pointer dangling.
        YEvaluationState* after = o->GetEvaluationState(0);
        EXPECT_EQ(after->evaluationId, -1);
        // Old bytes must keep the pattern and new ones must be zero. The check runs 8 bytes past
        // the reported length, so the allocation has to include at least that much zeroed room.
        for (int i = 0; i < c.length + 8; i++)
            ASSERT_EQ(after->data[i], i < oldLength ? 0xAB : 0) << "byte " << i;
    }
    o->stateHooks.clear();
    o->ClearStates();
    // States are freed from the last to the first.
    EXPECT_EQ(o->stateHooks, (std::vector<std::string>{"free(1)", "free(0)"}));
    EXPECT_EQ(o->GetStateCount(), 0);
}

TEST_F(ObjectTest, EvaluationStateIsRefreshedOncePerEvaluation)
{
    TObject* o = Make("O");
    YStateMember shared, perEvaluation;
    perEvaluation.perEvaluation = 1;

    const YEvaluateInfo fresh;
    EXPECT_EQ(fresh.evaluationId, -1);
    EXPECT_EQ(fresh.stateIndex, 0);
    EXPECT_EQ(fresh.sourceStateIndex, 1);

    // A member that is not per evaluation lives in state 0, and no evaluation context is needed to
    // find it.
    EXPECT_EQ(o->GetEvaluationState(nullptr, &shared), o->GetEvaluationState(0));

    YEvaluateInfo info;
    info.evaluationId = 7;
    info.stateIndex = 2;
    info.sourceStateIndex = 3;
    o->stateHooks.clear();
    // State 2 has not seen evaluation 7 yet, so it is initialised from source index 3 and then
    // marked with 7. The next request with the same id finds it current and runs no hook.
    YEvaluationState* block = o->GetEvaluationState(&info, &perEvaluation);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block, o->GetEvaluationState(2));
    EXPECT_EQ(block->evaluationId, 7);
    EXPECT_EQ(o->stateHooks.back(), "init(2,3)");
    o->stateHooks.clear();
    EXPECT_EQ(o->GetEvaluationState(&info, &perEvaluation), block);
    EXPECT_TRUE(o->stateHooks.empty()) << "already current";

    // No context: the process-wide display context.
    const YEvaluateInfo saved = GlobalDisplayEvaluateInfo;
    GlobalDisplayEvaluateInfo.evaluationId = 11;
    GlobalDisplayEvaluateInfo.stateIndex = 4;
    GlobalDisplayEvaluateInfo.sourceStateIndex = 0;
    YEvaluationState* display = o->GetEvaluationState(nullptr, &perEvaluation);
    GlobalDisplayEvaluateInfo = saved;
    EXPECT_EQ(display, o->GetEvaluationState(4));
    EXPECT_EQ(display->evaluationId, 11);
    // Index 4 and source 0 come from the global context, which shows that a null context was
    // replaced by it and not by the defaults checked above.
    EXPECT_EQ(o->stateHooks.back(), "init(4,0)");

    // A negative index gives null and creates no state.
    EXPECT_EQ(o->GetEvaluationState(-1), nullptr);
}
