// Class registry and class filters: fixed and handed-out ids, lookups by name, class information,
// what each filter accepts, registration rules, and a stop and restart of the object layer.
#include "objectmodel/tests/plugtestutil.h"
#include "objectmodel/yobject.h"

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

// The plug class must have the fixed id 2. The other classes need only be at 3 or above and differ
// from one another, so a change in registration order does not break the test.
TEST_F(PlugTest, ClassIdsAndLookupByNameIgnoringCase)
{
    EXPECT_EQ(YPlug::ClassId, 2);
    const int ids[] = {YPlugList::ClassId, YDataPlug::ClassId, YPlugFilter::ClassId, YClassIdFilter::ClassId};
    for (int i = 0; i < 4; i++)
    {
        // Each id is compared with the ones before it, so the four ids are checked as six pairs
        // and no id is compared with itself.
        EXPECT_GE(ids[i], 3);
        for (int j = 0; j < i; j++)
            EXPECT_NE(ids[i], ids[j]);
    }
    EXPECT_EQ(YPlug_GetClassDefinition(1), &YObject::ClassDefinition) << "id 1 is the object class";
    EXPECT_EQ(YPlug_GetClassDefinition(0), nullptr);

    struct Case
    {
        const char* name;
        int id;
    };
    // The whole name has to match, with only case ignored: "YPlugs" answers 0 although it starts
    // with a registered name. An empty or null name also answers 0, so callers can treat 0 as "no
    // such class".
    const Case cases[] = {
        {"YPlug", 2},
        {"yplug", 2},
        {"YPLUG", 2},
        {"yPlUg", 2},
        {"YPlugList", YPlugList::ClassId},
        {"yclassidfilter", YClassIdFilter::ClassId},
        {"TLeaf", TLeaf::ClassId},
        {"YPlugs", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPlug_GetClassId(c.name), c.id) << (c.name ? c.name : "null");
}

TEST_F(PlugTest, EveryClassAnswersItsClassInformation)
{
    YPlug plug;
    YPlugList list;
    YDataPlug data;
    YClassIdFilter filter(kClassIdAny);
    TLeaf leaf("leaf");
    struct Case
    {
        YPlug* plug;
        const char* name;
        YClassDefinition* parent;
        std::vector<int> is;
        std::vector<int> isNot;
    };
    // The third column is the direct parent only, while the fourth lists the whole chain up to
    // YPlug, such as TLeaf, TNode, TPlug, YPlug. YPlug ends the chain with a null parent, even
    // though id 1 belongs to the object class. A plain plug is neither kClassIdAny nor 0.
    const Case cases[] = {
        {&plug, "YPlug", nullptr, {YPlug::ClassId}, {YPlugList::ClassId, kClassIdAny, 0}},
        {&list,
         "YPlugList",
         &YPlug::ClassDefinition,
         {YPlugList::ClassId, YPlug::ClassId},
         {YDataPlug::ClassId}},
        {&data,
         "YDataPlug",
         &YPlug::ClassDefinition,
         {YDataPlug::ClassId, YPlug::ClassId},
         {YPlugList::ClassId}},
        {&filter,
         "YClassIdFilter",
         &YPlugFilter::ClassDefinition,
         {YClassIdFilter::ClassId, YPlugFilter::ClassId, YPlug::ClassId},
         {YPlugList::ClassId}},
        {&leaf,
         "TLeaf",
         &TNode::ClassDefinition,
         {TLeaf::ClassId, TNode::ClassId, TPlug::ClassId, YPlug::ClassId},
         {TMat::ClassId, YPlugFilter::ClassId}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.plug->GetClassIdName(), c.name);
        YClassDefinition* definition = c.plug->GetClassDefinition();
        // The lines below dereference the definition, so a null one has to end the test here.
        ASSERT_NE(definition, nullptr);
        // The object, the registry and the definition must agree. The id leads to the same
        // definition object, not to an equal copy, and the variable that the definition points to
        // holds that same id.
        EXPECT_EQ(YPlug_GetClassDefinition(c.plug->GetClassId()), definition);
        EXPECT_EQ(*definition->idVariable, c.plug->GetClassId());
        EXPECT_EQ(definition->parent, c.parent);
        EXPECT_STREQ(definition->name, c.name);
        // The group does not follow the class: all five objects answer group 2 with an empty group
        // name.
        EXPECT_EQ(c.plug->GetClassGroupId(), 2);
        EXPECT_STREQ(c.plug->GetClassGroupName(), "");
        for (int id : c.is)
            EXPECT_TRUE(c.plug->Is(id)) << id;
        for (int id : c.isNot)
            EXPECT_FALSE(c.plug->Is(id)) << id;
    }

    // kClassIdAny has a definition of its own, named "None" and without a parent, so looking it up
    // does not answer null as id 0 does.
    YClassDefinition* none = YPlug_GetClassDefinition(kClassIdAny);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->name, "None");
    EXPECT_EQ(*none->idVariable, kClassIdAny);
    EXPECT_EQ(none->parent, nullptr);

    struct Query
    {
        uint32_t id;
        bool answered;
    };
    // An answered query returns the address of the plug itself. IID_YObject is refused, although
    // the registry knows an object class under id 1.
    for (Query q : {Query{IID_IYObject, true}, Query{IID_ICallback, true}, Query{IID_YPlug, true},
                    Query{IID_IRegister, false}, Query{IID_YObject, false}})
        EXPECT_EQ(plug.IQuery(q.id, 0), q.answered ? static_cast<void*>(&plug) : nullptr) << q.id;
}

TEST_F(PlugTest, FiltersAcceptTheirClassAndItsDescendants)
{
    YPlug plug;
    YPlugList list;
    TLeaf leaf("leaf");
    // These filters belong to the registry, which frees them at its last stop. The test only
    // borrows them and must not delete them.
    YPlugFilter* any = YPlug_GetFilter(kClassIdAny);
    YPlugFilter* plugs = YPlug_GetFilter(YPlug::ClassId);
    YPlugFilter* lists = YPlug_GetFilter(YPlugList::ClassId);
    YPlugFilter* nodes = YPlug_GetFilter(TNode::ClassId);
    ASSERT_TRUE(any && plugs && lists && nodes);
    struct Case
    {
        YPlugFilter* filter;
        YPlug* plug;
        bool accepted;
    };
    // Null separates the catch-all from the class filters: the catch-all accepts it, the others
    // refuse it. The last row works because a filter is itself a plug, so one filter can be asked
    // about another.
    const Case cases[] = {
        {any, nullptr, true},    {any, &plug, true},
        {plugs, nullptr, false}, {plugs, &plug, true},
        {lists, &list, true},    {lists, &plug, false},
        {nodes, &leaf, true},    {nodes, &list, false},
        {lists, nullptr, false}, {YPlug_GetFilter(YPlugFilter::ClassId), any, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter->Accepts(c.plug, 0), c.accepted)
            << c.filter->GetClassIdName() << " " << (c.plug ? c.plug->GetClassIdName() : "null");

    // Two class filters are the same when they stand for the same class id, even as separate
    // objects, and the answer is equal from both sides. The plain base filter accepts not even a
    // plug and matches no class filter.
    YClassIdFilter anotherLists(YPlugList::ClassId);
    YPlugFilter plain;
    EXPECT_FALSE(any->IsSameFilter(plugs)) << "the catch-all and the plug class are different filters";
    EXPECT_TRUE(any->IsSameFilter(any));
    EXPECT_TRUE(lists->IsSameFilter(&anotherLists));
    EXPECT_TRUE(anotherLists.IsSameFilter(lists));
    EXPECT_FALSE(lists->IsSameFilter(&plain));
    EXPECT_FALSE(plain.IsSameFilter(lists));
    EXPECT_FALSE(plain.Accepts(&plug, 0));
    EXPECT_FALSE(lists->IsSameFilter(nullptr));

    // Both the catch-all and the plug class stand for a plug's own lists.
    EXPECT_EQ(plug.SubPlugFind(any), &plug);
    EXPECT_EQ(plug.SubPlugFind(plugs), &plug);
    EXPECT_EQ(plug.SubPlugFind(nullptr), &plug);
    EXPECT_EQ(plug.SubPlugFind(lists), nullptr);
    // The lookup with the registry's filter answered null just before, so the sub-plug found
    // afterwards can only be the one made here with the separate but equivalent filter.
    YPlug* made = plug.SubPlugGetOrCreate(&anotherLists);
    EXPECT_EQ(plug.SubPlugFind(lists), made) << "an equivalent filter finds the same sub-plug";

    // The catch-all filter was made before it could have a filter; every other plug has it.
    EXPECT_EQ(any->GetFilter(), nullptr);
    EXPECT_EQ(lists->GetFilter(), any);
    EXPECT_EQ(plug.GetFilter(), any);
}

namespace
{
// The registry hands back the very definition pointer it was given, and each definition points to
// its id variable. Both therefore need static storage, so that they outlive the test that
// registers them.
int32_t gIdA, gIdB, gIdFixed, gIdC, gIdClash, gIdTaken;
YClassDefinition gDefA = {&gIdA, &YPlug::ClassDefinition, "TestRegA", nullptr};
YClassDefinition gDefB = {&gIdB, &YPlug::ClassDefinition, "TestRegB", nullptr};
YClassDefinition gDefFixed = {&gIdFixed, &YPlug::ClassDefinition, "TestRegFixed", nullptr};
YClassDefinition gDefC = {&gIdC, &YPlug::ClassDefinition, "TestRegC", nullptr};
// This name differs from the registered TLeaf only in case, which is enough for a clash.
YClassDefinition gDefClash = {&gIdClash, &YPlug::ClassDefinition, "tleaf", nullptr};
YClassDefinition gDefTaken = {&gIdTaken, &YPlug::ClassDefinition, "TestRegTaken", nullptr};
} // namespace

TEST_F(PlugTest, RegistrationHandsOutIdsInOrderAndRefusesClashes)
{
    // Passing -1 asks for the next free id. If A gets 20, B gets 21 and the fixed one asks for 31.
    // Then 26 lies in the gap, 1021 lies beyond the table, and C still gets 22 because the counter
    // follows only the ids it handed out.
    int a = YPlug_RegisterClassId(&gDefA, -1);
    int b = YPlug_RegisterClassId(&gDefB, -1);
    EXPECT_GE(a, 3);
    EXPECT_EQ(b, a + 1);
    // A fixed id above the table grows it; the ids in between have no class and no filter.
    int fixed = YPlug_RegisterClassId(&gDefFixed, b + 10);
    EXPECT_EQ(fixed, b + 10);
    EXPECT_EQ(YPlug_GetClassDefinition(b + 5), nullptr);
    EXPECT_EQ(YPlug_GetFilter(b + 5), nullptr);
    EXPECT_EQ(YPlug_GetFilter(b + 1000), nullptr);
    ASSERT_NE(YPlug_GetFilter(fixed), nullptr);
    // The cast is unchecked and relies on the registry making a YClassIdFilter for a registered
    // class. The same filter is also stored in the definition, whose filter field started as null.
    EXPECT_EQ(static_cast<YClassIdFilter*>(YPlug_GetFilter(fixed))->GetFilterClassId(), fixed);
    EXPECT_EQ(gDefFixed.filter, YPlug_GetFilter(fixed));
    EXPECT_EQ(YPlug_RegisterClassId(&gDefC, -1), b + 1) << "a fixed id does not move the counter";
    EXPECT_EQ(YPlug_GetClassId("testregc"), b + 1);

    struct Case
    {
        const char* what;
        YClassDefinition* definition;
        int id;
        int answer;
    };
    // Registering a definition twice is not an error and answers the id it already has. The other
    // rows answer 0. gDefTaken has a free name, so only the requested id can be the cause of its
    // refusals.
    const Case cases[] = {
        {"the same definition again", &gDefA, -1, a},
        {"a name already registered, in another case", &gDefClash, -1, 0},
        {"an id held by another class", &gDefTaken, YPlug::ClassId, 0},
        {"no definition", nullptr, -1, 0},
        {"id 0", &gDefTaken, 0, 0},
        {"an id below -1", &gDefTaken, -7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPlug_RegisterClassId(c.definition, c.id), c.answer) << c.what;
    // A refusal must leave no trace: the clashing "tleaf" has not taken over the name of TLeaf,
    // and the three failed attempts with gDefTaken have not left its name behind.
    EXPECT_EQ(YPlug_GetClassId("TLeaf"), TLeaf::ClassId);
    EXPECT_EQ(YPlug_GetClassId("TestRegTaken"), 0);
    // A group id that is asked for comes back unchanged, while -1 is a request for one and must
    // not be returned as the answer.
    EXPECT_EQ(YPlug_RegisterClassGroupId("g", 7), 7);
    EXPECT_NE(YPlug_RegisterClassGroupId("g", -1), -1);
}

// The last stop frees the filters; the next start makes them again with the same ids, so a
// library that is started, stopped and started again still connects by class.
TEST_F(PlugTest, StartStopStartRebuildsTheFilters)
{
    YPlug_Terminate(); // the fixture's start
    ASSERT_FALSE(YPlug_ClassRegistryIsRunning());
    // With the registry down, lookups answer null or 0 as they do for an unknown class, so code
    // that runs after the stop has to expect these values.
    EXPECT_EQ(YPlug_GetFilter(kClassIdAny), nullptr);
    EXPECT_EQ(YPlug_GetFilter(TNode::ClassId), nullptr);
    EXPECT_EQ(YPlug_GetClassDefinition(YPlugList::ClassId), nullptr);
    EXPECT_EQ(YPlug_GetClassId("YPlugList"), 0);
    EXPECT_EQ(HdlManagerGetUseCount(), 0) << "filters gone, manager released";

    // The id is copied because TNode::ClassId is itself the variable that registration writes.
    // Without the copy, the check after the restart would compare the variable with itself.
    const int nodeId = TNode::ClassId;
    // This start also replaces the one ended above, so the fixture's own stop at the end stays
    // balanced.
    YPlug_Init();
    ASSERT_TRUE(YPlug_ClassRegistryIsRunning());
    EXPECT_EQ(TNode::ClassId, nodeId);
    EXPECT_EQ(YPlug_GetClassId("tnode"), nodeId);
    EXPECT_EQ(YPlug_GetClassId("YPlug"), 2);
    EXPECT_EQ(YPlug_GetClassDefinition(nodeId), &TNode::ClassDefinition);
    ASSERT_NE(YPlug_GetFilter(kClassIdAny), nullptr);

    TPlug* p = Make("P");
    ASSERT_TRUE(p->ConnectSrc(Make<TMat>("m")));
    ASSERT_TRUE(p->ConnectSrc(Make<TNode>("n")));
    // Counting by class makes the typed sub-plug that the next line reads at index 0, so the two
    // lines cannot change places. Only "n" is listed, as the rebuilt TNode filter leaves out the
    // TMat source.
    EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 1);
    EXPECT_EQ(Sources(p->GetSubPlug(0)), std::vector<std::string>{"n"});
}

// After a stop, a new registration makes the registry again and the ids go on where they stood.
TEST_F(PlugTest, RegistrationAfterAStopRebuildsAndContinuesTheIds)
{
    static int32_t idLate;
    static YClassDefinition late = {&idLate, &YPlug::ClassDefinition, "TestRegLate", nullptr};
    static int32_t idProbe;
    static YClassDefinition probe = {&idProbe, &YPlug::ClassDefinition, "TestRegProbe", nullptr};
    // The probe shows where the counter stands before the stop. If it gets 30, the late class must
    // get 31, not a low id that an earlier class already holds.
    int before = YPlug_RegisterClassId(&probe, -1);
    YPlug_Terminate();
    ASSERT_FALSE(YPlug_ClassRegistryIsRunning());
    // No start comes before this call, so the registration alone brings the registry back. It also
    // brings back the classes registered earlier, as the filter for TMat and the name of the probe
    // show.
    EXPECT_EQ(YPlug_RegisterClassId(&late, -1), before + 1);
    EXPECT_TRUE(YPlug_ClassRegistryIsRunning());
    EXPECT_NE(YPlug_GetFilter(before + 1), nullptr);
    EXPECT_NE(YPlug_GetFilter(TMat::ClassId), nullptr);
    EXPECT_EQ(YPlug_GetClassId("testregprobe"), before);
    YPlug_Init(); // for the fixture's stop
}

// A registered class's filter is kept without a link block and read back as the registry's; any
// other filter (null, or one the registry does not hold) is kept as given. Either way the plug
// accepts what its filter accepts, and a later SetFilter replaces the earlier one.
TEST_F(PlugTest, AClassFilterNeedsNoLinksAndReadsBackAsGiven)
{
    // This filter stands for the same class as the registry's TNode filter but is a different
    // object. What counts for storage is whether the registry holds the filter, not whether it is
    // equivalent to one that it holds.
    YClassIdFilter unregistered(TNode::ClassId);
    struct Case
    {
        const char* what;
        YPlugFilter* filter;
        int links;
        bool acceptsNode;
        bool acceptsMat;
    };
    const Case cases[] = {
        {"class filter", YPlug_GetFilter(TNode::ClassId), 0, true, false},
        {"catch-all", YPlug_GetFilter(kClassIdAny), 0, true, true},
        {"unregistered", &unregistered, 1, true, false},
        {"null", nullptr, 1, true, true},
    };
    for (const Case& c : cases)
    {
        TPlug* p = Make("P");
        // The count is shared by all plugs, so the starting value is read after the plug is made
        // and just before SetFilter. The difference is then the cost of the filter alone.
        const int before = YPlug::GetLinksInUse();
        p->SetFilter(c.filter, YPlug::yTypePlain);
        EXPECT_EQ(YPlug::GetLinksInUse() - before, c.links) << c.what;
        EXPECT_EQ(p->GetFilter(), c.filter) << c.what;
        // The flags are the same in all four rows, so they do not tell how the filter is kept.
        EXPECT_EQ(p->GetFlags(), uint32_t(YPlug::yDirectionSrc | YPlug::yDirectionDst)) << c.what;
        EXPECT_EQ(p->IsValidSrc(Make<TNode>("n"), 0), c.acceptsNode) << c.what;
        EXPECT_EQ(p->IsValidSrc(Make<TMat>("m"), 0), c.acceptsMat) << c.what;
        // Connected afterwards, it keeps its filter.
        ASSERT_TRUE(p->ConnectSrc(Make<TNode>("n2"))) << c.what;
        EXPECT_EQ(p->GetFilter(), c.filter) << c.what;
        // The new filter applies to later checks only by its own class: nodes are now refused,
        // although "n2" was accepted and connected under the earlier one.
        p->SetFilter(YPlug_GetFilter(TMat::ClassId), YPlug::yTypePlain);
        EXPECT_EQ(p->GetFilter(), YPlug_GetFilter(TMat::ClassId)) << c.what;
        EXPECT_FALSE(p->IsValidSrc(Make<TNode>("n3"), 0)) << c.what;
        p->SetFilter(c.filter, YPlug::yTypePlain);
        EXPECT_EQ(p->GetFilter(), c.filter) << c.what;
        p->SetFilter(nullptr, YPlug::yTypePlain); // the filter on the stack goes before the plug
    }

    // A typed sub-plug of a plug without such sources has its filter and no links of its own.
    TPlug* owner = Make("O");
    ASSERT_TRUE(owner->ConnectSrc(Make<TMat>("m")));
    // The value is read after the TMat source is connected, so that connection's links are already
    // included.
    const int before = YPlug::GetLinksInUse();
    // Asking for a count makes the sub-plug even when the answer is 0, which is why one exists on
    // the next line.
    EXPECT_EQ(owner->GetSrcCount(TNode::ClassId), 0);
    ASSERT_EQ(owner->GetSubPlugCount(), 1);
    EXPECT_EQ(owner->GetSubPlug(0)->GetFilter(), YPlug_GetFilter(TNode::ClassId));
    EXPECT_EQ(YPlug::GetLinksInUse(), before);
    // The node is connected after the sub-plug was made, so the count of 1 shows that an existing
    // empty sub-plug takes in new sources.
    ASSERT_TRUE(owner->ConnectSrc(Make<TNode>("n")));
    EXPECT_EQ(owner->GetSrcCount(TNode::ClassId), 1);
}
