// Object lists: the ask-then-tell protocol and refusals, duplicates, stale entries, clearing with
// and without destruction, lookups; the typed template; and the collectors over the object graph.
#include "objectmodel/tests/objecttestutil.h"

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

namespace
{

// Drives object lists and compares three things after a change: the value returned, the events
// logged and the remaining contents. TList and TObject write into logs handed to them, and their
// refuse sets and onNotify hooks let a test veto or interfere with a change while it is running.
// Names reduces a list to its object names in entry order, duplicates included, so that contents
// can be compared as plain strings. The last test connects objects into a graph and uses the same
// helper to check the order in which the collectors visit it.
std::vector<std::string> Names(YGenericObjectList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); i++)
        names.push_back(NameOf(*list.InternalGet(i)));
    return names;
}

} // namespace

TEST_F(ObjectTest, ListChangesAreAskedThenTold)
{
    TList* list = Make<TList>(&log);
    TObject* a = Make("a");
    TObject* b = Make("b");
    TObject* c = Make("c");
    const HdlYObject ha(a), hb(b), hc(c);

    // A case is one step on a shared list: it starts from what the previous case left, so the
    // order of the table matters. The result is the index for adding, inserting and setting, and
    // the bool answer turned into an int for removal.
    struct Case
    {
        const char* what;
        std::function<int()> change;
        int result;
        Log expected;
        std::vector<std::string> after;
    };
    // In the log the first number is the event (1 and 4 around an add, 2 and 5 around a removal)
    // and the last is the index, which is filled in just for removals. Setting an entry is
    // announced as an add of the new object, with no removal event for the one replaced. Removing
    // by handle takes the last match: in a, b, a, b the entry at index 2 goes.
    const Case cases[] = {
        {"add", [&] { return list->Add(ha); }, 0, {"L1(a,0)", "L4(a,0)"}, {"a"}},
        {"add again", [&] { return list->Add(ha); }, 1, {"L1(a,0)", "L4(a,0)"}, {"a", "a"}},
        {"insert", [&] { return list->InsertAt(1, hb); }, 1, {"L1(b,0)", "L4(b,0)"}, {"a", "b", "a"}},
        {"insert past the end appends",
         [&] { return list->InsertAt(9, hc); },
         3,
         {"L1(c,0)", "L4(c,0)"},
         {"a", "b", "a", "c"}},
        {"set", [&] { return list->SetAt(3, hb); }, 3, {"L1(b,0)", "L4(b,0)"}, {"a", "b", "a", "b"}},
        {"set outside", [&] { return list->SetAt(4, hb); }, -1, {}, {"a", "b", "a", "b"}},
        {"remove the later duplicate",
         [&] { return int(list->Remove(ha)); },
         1,
         {"L2(a,2)", "L5(a,2)"},
         {"a", "b", "b"}},
        {"remove by index", [&] { return int(list->Remove(0)); }, 1, {"L2(a,0)", "L5(a,0)"}, {"b", "b"}},
        {"remove what is not there", [&] { return int(list->Remove(hc)); }, 0, {}, {"b", "b"}},
        {"remove outside", [&] { return int(list->Remove(5)); }, 0, {}, {"b", "b"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        EXPECT_EQ(c.change(), c.result) << c.what;
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(Names(*list), c.after) << c.what;
    }
    // The list now holds b twice. An index past the end yields an invalid handle instead of
    // failing.
    EXPECT_EQ((*list)[1].GetPlug(), b);
    EXPECT_FALSE((*list)[7].IsValid());
}

TEST_F(ObjectTest, RefusedBeginEventsLeaveTheListAsItWas)
{
    TList* list = Make<TList>(&log);
    TObject* a = Make("a");
    TObject* b = Make("b");
    list->Add(HdlYObject(a));
    // These are the begin events of add, remove and clear. SetAt asks with the add event too, so
    // it is refused along with Add and InsertAt.
    list->refuse = {1, 2, 0};
    log.clear();
    EXPECT_EQ(list->Add(HdlYObject(b)), -1);
    EXPECT_EQ(list->InsertAt(0, HdlYObject(b)), -1);
    EXPECT_EQ(list->SetAt(0, HdlYObject(b)), -1);
    EXPECT_FALSE(list->Remove(0));
    EXPECT_FALSE(list->Remove(HdlYObject(a)));
    // The refusal must also stop the destruction that was asked for: a is still valid below.
    list->Clear(true);
    EXPECT_EQ(log, (Log{"L1(b,0)", "L1(b,0)", "L1(b,0)", "L2(a,0)", "L2(a,0)", "L0(-,0)"}));
    EXPECT_EQ(Names(*list), std::vector<std::string>{"a"});
    EXPECT_TRUE(HdlYObject(a).IsValid());

    // An end event cannot undo the change; removal by index passes its answer on.
    list->refuse = {5};
    EXPECT_FALSE(list->Remove(0));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ObjectTest, ListAddListCountsWhatWasAccepted)
{
    TList* from = Make<TList>(&log);
    TList* to = Make<TList>(&log);
    TObject* a = Make("a");
    TObject* b = Make("b");
    from->Add(HdlYObject(a));
    from->Add(HdlYObject(b));
    // The hook changes the refusal while the begin event is being handled, so it decides on that
    // very add. With the list empty a is let in; with one entry b is refused, and AddList reports
    // 1 of 2.
    to->onNotify = [&](yObjectListEvent event)
    {
        if (event == yObjectListEvent::AddBegin)
            to->refuse = to->GetCount() == 0 ? std::set<int>{} : std::set<int>{1};
    };
    EXPECT_EQ(to->AddList(*from), 1);
    EXPECT_EQ(Names(*to), std::vector<std::string>{"a"});

    // A list added to itself takes its count once.
    to->onNotify = nullptr;
    to->refuse.clear();
    EXPECT_EQ(to->AddList(*to), 1);
    EXPECT_EQ(Names(*to), (std::vector<std::string>{"a", "a"}));
}

TEST_F(ObjectTest, StaleEntriesStayUntilCleanupAndNeverMatch)
{
    YObjectList* list = Make<YObjectList>();
    TObject* a = Make("n");
    TObject* b = Make("n");
    TObject* c = Make("m");
    // With the same prefix and name, a and b share the full name p:n, so a lookup by that name has
    // to choose the first live entry.
    a->SetObjectPrefixName("p");
    b->SetObjectPrefixName("p");
    const HdlYObject ha(a), hb(b), hc(c);
    list->Add(ha);
    list->Add(hb);
    list->Add(hc);
    // Addresses are compared: Find returns a reference to the entry inside the list, and to the
    // shared HdlNull when nothing matches.
    EXPECT_EQ(&list->Find("p:n"), list->InternalGet(0));
    a->Destroy(0);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->FindIndex("p:n"), 1) << "the dead entry is skipped";
    // The list still holds an entry made from ha, but a handle whose object is gone matches
    // nothing, not even its own stale copy.
    EXPECT_EQ(list->FindIndex(ha), -1);
    EXPECT_EQ(&list->Find(ha), &HdlNull);
    EXPECT_EQ(list->Find(hc).GetPlug(), c);
    b->Destroy(0);
    EXPECT_EQ(&list->Find("p:n"), &HdlNull);
    EXPECT_EQ(list->FindIndex(nullptr), -1);
    // Cleanup drops the two dead entries and keeps c. Its answer tells whether anything was
    // removed, so a second call returns false.
    EXPECT_TRUE(list->Cleanup());
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_FALSE(list->Cleanup());
}

TEST_F(ObjectTest, ClearAsksOnceAndMayDestroyTheObjectsLastFirst)
{
    TList* list = Make<TList>(&log);
    list->Clear(false);
    EXPECT_TRUE(log.empty()) << "an empty list sends nothing";

    Log order;
    // Clear(true) ends these three objects, so the test does not destroy them itself.
    TObject* a = new TObject("a", &order);
    TObject* b = new TObject("b", &order);
    TObject* c = new TObject("c", &order);
    for (YObject* o : {static_cast<YObject*>(a), static_cast<YObject*>(b), static_cast<YObject*>(c)})
        list->Add(HdlYObject(o));
    list->Add(HdlYObject(b)); // a duplicate is destroyed once
    order.clear();
    log.clear();
    list->Clear(true);
    EXPECT_EQ(log, (Log{"L0(-,0)"}));
    EXPECT_EQ(list->GetCount(), 0);
    std::vector<std::string> destroyed;
    // The names are single letters, so the first character of a log line identifies the object.
    // Neighbouring lines for the same object are folded into one.
    for (const std::string& line : order)
        if (line.find(":A23") != std::string::npos &&
            (destroyed.empty() || destroyed.back() != line.substr(0, 1)))
            destroyed.push_back(line.substr(0, 1));
    // The entries are a, b, c, b. Walking from the end destroys b, then c, finds the second b
    // already gone, and ends with a.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ObjectTest, ListThatDestroysItselfFromItsOwnEventEndsAfterTheChange)
{
    TList* list = new TList(&log);
    TObject* a = Make("a");
    // The list may not be touched once Add has returned, so this handle is what tells whether it
    // still exists.
    const HdlYPlug hl(list);
    list->onNotify = [&](yObjectListEvent event)
    {
        if (event == yObjectListEvent::AddBegin) list->Destroy(0);
    };
    // Destroy is called before the object has been added, yet the add completes, returns index 0
    // and sends its end event; the list goes away after that.
    EXPECT_EQ(list->Add(HdlYObject(a)), 0);
    EXPECT_FALSE(hl.IsValid());
    EXPECT_EQ(log, (Log{"L1(a,0)", "L4(a,0)"}));
}

TEST_F(ObjectTest, TypedListOfDerivedHandles)
{
    YObjectListTemplate<HdlYObjectTemplate<TOther>>* list =
        Make<YObjectListTemplate<HdlYObjectTemplate<TOther>>>();
    TOther* o = Make<TOther>("o");
    const HdlYObjectTemplate<TOther> h(o);
    EXPECT_EQ(list->Add(h), 0);
    EXPECT_EQ((*list)[0].Get(), o);
    EXPECT_TRUE(list->Remove(h));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ObjectTest, CollectorsWalkTheGraphDepthFirst)
{
    // root (TOther) -> a (TOther), b; b -> c (TOther); a -> d; d -> root closes a loop.
    TOther* root = Make<TOther>("root");
    TOther* a = Make<TOther>("a");
    TObject* b = Make("b");
    TOther* c = Make<TOther>("c");
    TObject* d = Make("d");
    // A plug that is not a YObject sits between a and b. It must neither be collected nor stop the
    // walk from reaching b.
    YPlug* plain = new YPlug;
    root->ConnectSrc(a);
    root->ConnectSrc(plain);
    root->ConnectSrc(b);
    b->ConnectSrc(c);
    a->ConnectSrc(d);
    d->ConnectSrc(root);

    YObjectList* list = Make<YObjectList>();
    // The class decides what is collected, not where the walk goes: b is no TOther, but c below it
    // is found.
    ObjectListGet(root, *list, TOther::ClassId);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"root", "a", "c"}));

    list->Clear(false);
    ObjectListGet(root, *list, YObject::ClassId);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"root", "a", "d", "b", "c"}));

    list->Clear(false);
    // The test sets no select flag on a or c, yet both are collected; here the flag of the start
    // object alone changes the result.
    SelectedObjectListGet(root, *list, TOther::ClassId);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"a", "c"})) << "the unselected start is left out";
    list->Clear(false);
    root->SetSelectFlag(1);
    SelectedObjectListGet(root, *list, TOther::ClassId);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"root", "a", "c"}));

    // An object below two parents is collected once, where the walk first meets it.
    TObject* shared = Make("shared");
    a->ConnectSrc(shared);
    b->ConnectSrc(shared);
    list->Clear(false);
    ObjectListGet(root, *list, YObject::ClassId);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"root", "a", "d", "shared", "b", "c"}));

    // A chain of diamonds (each node's two children share one grandchild) is walked once per object,
    // not once per path: 2^16 paths to the last, 49 objects.
    TObject* top = Make("top");
    TObject* tip = top;
    // A round hangs left, right and join below tip and then moves tip down to join, giving 1 + 16
    // * 3 = 49 objects with top.
    for (int i = 0; i < 16; i++)
    {
        TObject* left = Make("l");
        TObject* right = Make("r");
        TObject* join = Make("j");
        tip->ConnectSrc(left);
        tip->ConnectSrc(right);
        left->ConnectSrc(join);
        right->ConnectSrc(join);
        tip = join;
    }
    tip->SetSelectFlag(1);
    for (bool selected : {false, true})
    {
        list->Clear(false);
        if (selected)
            SelectedObjectListGet(top, *list, YObject::ClassId);
        else
            ObjectListGet(top, *list, YObject::ClassId);
        // The selected walk leaves out top, whose flag is not set, hence 48. The assertion ends
        // the test on a wrong count, before the names are indexed.
        ASSERT_EQ(list->GetCount(), selected ? 48 : 49);
        EXPECT_EQ(Names(*list)[selected ? 1 : 2], "j") << "first met below the left branch";
    }

    list->Clear(false);
    // A null start adds nothing, whatever the class id.
    ObjectListGet(nullptr, *list, -1);
    SelectedObjectListGet(nullptr, *list, -1);
    EXPECT_EQ(list->GetCount(), 0);
    plain->Destroy(0);
}
