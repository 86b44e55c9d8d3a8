// Plugs: connecting and disconnecting with their notifications, one-way connections, typed sub-plugs,
// owners and listeners, destruction and postponed destruction, and the connection lists under load.
#include "objectmodel/tests/plugtestutil.h"

#include <algorithm>
#include <memory>
#include <random>

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

namespace
{

} // namespace

// Log lines read as receiver:action(plug, its index, other plug, connection type, last field).
// Actions 0 and 1 ask the destination and the source, 2 and 3 begin, 4 and 5 end. In each pair the
// destination is told before the source, and the index stays -1 until the record exists.
TEST_F(PlugTest, TwoWayConnectionAsksBothEndsThenNotifiesBeginAndEnd)
{
    TPlug* a = Make("A");
    TPlug* s = Make("S", &log);
    TPlug* d = Make("D", &log);
    // A takes slot 0 first, so the two ends report different indices later: S stands at 1 among
    // D's sources while D stands at 0 among S's destinations. A has no log, so it adds no lines.
    ASSERT_TRUE(d->ConnectSrc(a));
    log.clear();
    ASSERT_TRUE(d->ConnectSrc(s));
    EXPECT_EQ(log, (NoteLog{"D:0(D,-1,S,0,-)", "S:1(S,-1,D,0,-)", "D:2(D,-1,S,0,-)", "S:3(S,-1,D,0,-)",
                            "D:4(D,1,S,0,-)", "S:5(S,0,D,0,-)"}));
    EXPECT_TRUE(d->IsConnectedSrc(s));
    EXPECT_TRUE(s->IsConnectedDst(d));
    EXPECT_FALSE(d->IsConnectedDst(s));

    log.clear();
    ASSERT_TRUE(d->DisconnectSrc(s));
    // A disconnection is bracketed by 100 and 101 on both ends. The begin pair 6 and 7 and the end
    // pair 8 and 9 carry the same indices, so the end notifications still report where the record
    // stood before it was removed.
    EXPECT_EQ(log, (NoteLog{"D:100", "S:100", "D:6(D,1,S,0,-)", "S:7(S,0,D,0,-)", "D:8(D,1,S,0,-)",
                            "S:9(S,0,D,0,-)", "D:101", "S:101"}));
    EXPECT_EQ(Sources(d), std::vector<std::string>{"A"});
    EXPECT_EQ(s->GetDstCount(), 0);

    log.clear();
    // A failed disconnection must be silent: not even the 100 and 101 bracket may appear, because
    // receivers would take it for a change.
    EXPECT_FALSE(d->DisconnectSrc(s)) << "not connected";
    EXPECT_FALSE(d->DisconnectSrc(nullptr));
    EXPECT_TRUE(log.empty());
}

// The expected log shows how far each attempt got. The destination's own direction and filter are
// checked before anyone is asked, so those logs are empty. The source's direction is checked only
// after the destination has agreed, which leaves the single D:0 line.
TEST_F(PlugTest, RefusedConnectionsChangeNothing)
{
    struct Case
    {
        const char* what;
        // Runs on the fresh pair before the attempt. It may be null, as in the self-connection
        // case, so the loop tests it before calling.
        std::function<void(TPlug* s, TPlug* d)> setup;
        // When set, D is connected to itself and S only stands by.
        bool self;
        NoteLog expected;
    };
    const Case cases[] = {
        {"to itself", nullptr, true, {}},
        {"destination refuses the request",
         [](TPlug*, TPlug* d) { d->refuse = {yRequestValidSrc}; },
         false,
         {"D:0(D,-1,S,0,-)"}},
        {"source refuses the request",
         [](TPlug* s, TPlug*) { s->refuse = {yRequestValidDst}; },
         false,
         {"D:0(D,-1,S,0,-)", "S:1(S,-1,D,0,-)"}},
        {"destination takes no sources",
         [](TPlug*, TPlug* d) { d->SetDirection(YPlug::yDirectionDst); },
         false,
         {}},
        {"source takes no destinations",
         [](TPlug* s, TPlug*) { s->SetDirection(YPlug::yDirectionSrc); },
         false,
         {"D:0(D,-1,S,0,-)"}},
        {"destination's filter refuses the class",
         [](TPlug*, TPlug* d) { d->SetFilter(YPlug_GetFilter(TMat::ClassId), YPlug::yTypePlain); },
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        // New plugs for each case keep one case's refusals, direction or filter from leaking into
        // the next.
        TPlug* s = Make("S", &log);
        TPlug* d = Make("D", &log);
        if (c.setup) c.setup(s, d);
        EXPECT_FALSE(c.self ? d->ConnectSrc(d) : d->ConnectSrc(s)) << c.what;
        EXPECT_EQ(log, c.expected) << c.what;
        // The sum covers both lists of both ends, so a record left behind on just one side by a
        // half-made connection also fails the case.
        EXPECT_EQ(d->GetSrcCount() + d->GetDstCount() + s->GetSrcCount() + s->GetDstCount(), 0) << c.what;
    }
    TPlug* d = Make("D", &log);
    log.clear();
    EXPECT_FALSE(d->ConnectSrc(nullptr));
    EXPECT_FALSE(YPlug::ConnectPlug(d, nullptr));
    EXPECT_TRUE(log.empty());
}

// With two plugs already in the list, 2 is the position just past the end. Both -1 and the too
// large 7 also append, and the end notification then reports the real position 2 rather than the
// index that was passed.
TEST_F(PlugTest, ConnectAtInsertsInFrontOfThePlugAtTheIndex)
{
    struct Case
    {
        int index;
        std::vector<std::string> expected;
        int reported; // index in the end notification
    };
    const Case cases[] = {
        {0, {"X", "A", "B"}, 0},  {1, {"A", "X", "B"}, 1}, {2, {"A", "B", "X"}, 2},
        {-1, {"A", "B", "X"}, 2}, {7, {"A", "B", "X"}, 2},
    };
    for (const Case& c : cases)
    {
        // Sources of a destination.
        TPlug* d = Make("D", &log);
        TPlug* x = Make("X");
        ASSERT_TRUE(d->ConnectSrc(Make("A")));
        ASSERT_TRUE(d->ConnectSrc(Make("B")));
        log.clear();
        ASSERT_TRUE(d->ConnectSrcAt(c.index, x)) << c.index;
        EXPECT_EQ(Sources(d), c.expected) << c.index;
        // X has no log, so the last line is D's own end notification. With index 7 it must read
        // D:4(D,2,X,0,-).
        EXPECT_EQ(log.back(), "D:4(D," + std::to_string(c.reported) + ",X,0,-)") << c.index;

        // Destinations of a source.
        TPlug* s = Make("S", &log);
        ASSERT_TRUE(s->ConnectDst(Make("A")));
        ASSERT_TRUE(s->ConnectDst(Make("B")));
        log.clear();
        ASSERT_TRUE(s->ConnectDstAt(c.index, Make("X")));
        EXPECT_EQ(Destinations(s), c.expected) << c.index;
        EXPECT_EQ(log.back(), "S:5(S," + std::to_string(c.reported) + ",X,0,-)") << c.index;
    }
}

// The one-way flag sits on the destination and decides the kind of record made. The requests and
// notifications for the source are skipped, and the connection type in the begin and end lines is
// 2 instead of 0.
TEST_F(PlugTest, OneWayConnectionIsRecordedOnTheDestinationOnly)
{
    TPlug* s = Make("S", &log);
    TPlug* d = Make("D", &log);
    d->SetDirection(YPlug::yDirectionSrc | YPlug::yDirectionOneWay);
    // The source is not asked and need not take destinations.
    s->SetDirection(YPlug::yDirectionSrc);
    ASSERT_TRUE(d->ConnectSrc(s));
    EXPECT_EQ(log, (NoteLog{"D:0(D,-1,S,0,-)", "D:2(D,-1,S,2,-)", "D:4(D,0,S,2,-)"}));
    EXPECT_TRUE(d->IsConnectedSrc(s));
    EXPECT_FALSE(s->IsConnectedDst(d));
    EXPECT_EQ(s->GetDstCount(), 0);
    EXPECT_EQ(d->GetSrcRecord(0)->type, kConnectionOneWay);

    // What can be connected can be disconnected again.
    log.clear();
    ASSERT_TRUE(d->DisconnectSrc(s));
    // S still gets the 100 and 101 bracket although it holds no record of D, but not 7 or 9, since
    // nothing leaves its destination list. The connection type is reported as 0 here, unlike when
    // connecting.
    EXPECT_EQ(log, (NoteLog{"D:100", "S:100", "D:6(D,0,S,0,-)", "D:8(D,0,S,0,-)", "D:101", "S:101"}));
    EXPECT_EQ(d->GetSrcCount(), 0);
}

// The raw list keeps its slots while the typed list is compacted, so indices differ between the
// two: kept is at 1 in the raw list and at 0 in the typed one. Code that walks raw sources must
// therefore expect null entries.
TEST_F(PlugTest, StaleRecordsResolveToNullAndStay)
{
    TPlug* d = Make("D");
    d->SetDirection(YPlug::yDirectionSrc | YPlug::yDirectionOneWay);
    TNode* gone = Make<TNode>("gone");
    TNode* kept = Make<TNode>("kept");
    ASSERT_TRUE(d->ConnectSrc(gone));
    ASSERT_TRUE(d->ConnectSrc(kept));
    gone->Destroy(0); // a one-way source cannot tell the destination it goes
    EXPECT_EQ(Sources(d), (std::vector<std::string>{"-", "kept"}));
    EXPECT_EQ(d->GetSrc(TNode::ClassId, 0), kept) << "the typed list leaves the stale record out";
    EXPECT_EQ(d->GetSrcCount(TNode::ClassId), 1);
    // This removes the live connection to kept but leaves the slot that resolves to null, so the
    // source count does not drop to 0 here.
    d->DisconnectAllSrc();
    EXPECT_EQ(Sources(d), std::vector<std::string>{"-"}) << "stale records stay until the plug is cleared";
}

// A sub-plug is a filtered view of its owner's list. It is made by the first typed read of a list
// that holds something and is then kept up to date by the owner's connections, with indices of its
// own.
TEST_F(PlugTest, TypedSubPlugMirrorsItsClassInTheOwnersOrder)
{
    TPlug* p = Make("P", &log);
    TNode* a = Make<TNode>("a");
    TMat* m = Make<TMat>("m");
    TLeaf* b = Make<TLeaf>("b");
    TNode* c = Make<TNode>("c", &log);
    for (YPlug* source : {static_cast<YPlug*>(a), static_cast<YPlug*>(m), static_cast<YPlug*>(b)})
        ASSERT_TRUE(p->ConnectSrc(source));

    // Own lists for -1 and YPlug, no list for an unregistered class: none of them makes a sub-plug.
    EXPECT_EQ(p->GetSrcCount(kClassIdAny), 3);
    EXPECT_EQ(p->GetSrcCount(YPlug::ClassId), 3);
    EXPECT_EQ(p->GetSrcCount(YPlug_GetClassId("NoSuchClass")), 0);
    EXPECT_EQ(p->GetSrc(987654, 0), nullptr);
    EXPECT_EQ(p->GetSubPlugCount(), 0);

    EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 2) << "a leaf is a node";
    ASSERT_EQ(p->GetSubPlugCount(), 1);
    YPlug* nodes = p->GetSubPlug(0);
    EXPECT_EQ(Sources(nodes), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->GetSrc(TNode::ClassId, 1), b);
    EXPECT_EQ(p->GetSrc(TNode::ClassId, 2), nullptr);
    // This read makes the second sub-plug, so the later insertion can show that a sub-plug whose
    // filter does not match stays quiet.
    EXPECT_EQ(p->GetSrcCount(TMat::ClassId), 1);
    EXPECT_EQ(p->GetSubPlugCount(), 2);
    EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 2) << "the sub-plug is made once";
    EXPECT_EQ(p->GetSubPlugCount(), 2);

    // Inserted in the middle of the owner, the node lands at the matching place of the sub-plug,
    // which hears of it with its own index; the material's sub-plug hears nothing.
    log.clear();
    ASSERT_TRUE(p->ConnectSrcAt(1, c));
    EXPECT_EQ(Sources(p), (std::vector<std::string>{"a", "c", "m", "b"}));
    EXPECT_EQ(Sources(nodes), (std::vector<std::string>{"a", "c", "b"}));
    // The sub-plug is told after both real ends have begun and again after both have ended. It
    // gets its own 0, 2 and 4, while c hears only of P. Here c lands at 1 in both lists, because
    // only a stands before it in either.
    EXPECT_EQ(log, (NoteLog{"P:0(P,-1,c,0,-)", "c:1(c,-1,P,0,-)", "P:2(P,-1,c,0,-)", "c:3(c,-1,P,0,-)",
                            "P/TNode:0(P/TNode,-1,c,0,-)", "P/TNode:2(P/TNode,-1,c,0,-)", "P:4(P,1,c,0,-)",
                            "c:5(c,0,P,0,-)", "P/TNode:4(P/TNode,1,c,0,-)"}));

    log.clear();
    ASSERT_TRUE(p->DisconnectSrc(b));
    // The owner reports b at 3, from a, c, m, b, and the sub-plug reports it at 2, from a, c, b.
    // The sub-plug's begin line carries -1; its index appears only in the end line. The 100 and
    // 101 bracket goes to the owner alone.
    EXPECT_EQ(log, (NoteLog{"P:100", "P:6(P,3,b,0,-)", "P/TNode:6(P/TNode,-1,b,0,-)", "P:8(P,3,b,0,-)",
                            "P/TNode:8(P/TNode,2,b,0,-)", "P:101"}));
    EXPECT_EQ(Sources(nodes), (std::vector<std::string>{"a", "c"}));

    // The destinations of the sources are the owner, never the sub-plug.
    EXPECT_EQ(Destinations(c), std::vector<std::string>{"P"});

    // A third sub-plug goes past the list's first room; the others are still found first.
    EXPECT_EQ(p->GetSrcCount(TLeaf::ClassId), 0) << "the leaf left";
    ASSERT_EQ(p->GetSubPlugCount(), 3);
    EXPECT_EQ(p->GetSubPlug(0), nodes);
    // Reconnecting b must reach both sub-plugs that accept it: it is a leaf and therefore also a
    // node.
    ASSERT_TRUE(p->ConnectSrc(b));
    EXPECT_EQ(Sources(p->GetSubPlug(2)), std::vector<std::string>{"b"});
    EXPECT_EQ(Sources(nodes), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 3);
    EXPECT_EQ(p->GetSubPlugCount(), 3);
}

// A typed read of an empty list makes no sub-plug; one made at a later read holds what one made
// before the first connection holds, whatever the connections did in between.
TEST_F(PlugTest, TypedReadsOfEmptyListsMakeNoSubPlugAndALateOneMirrorsAnEarlyOne)
{
    struct Case
    {
        const char* steps; // a: source node a, b: node b at the front, l: leaf, m: material,
                           // x: drop a, d: a node taking the plug as its source, r: typed reads
        bool lateMade;     // the late plug has a sub-plug before the lists are compared
    };
    // The pair axr and arxb shows the rule. In the first, the read comes when the list is empty
    // again and makes nothing; in the second it comes while a is connected, and the sub-plug
    // outlives a's removal. In mr the material alone is enough, although it matches neither class
    // read.
    const Case cases[] = {
        {"", false},    {"r", false},   {"am", false},   {"amb", false}, {"ax", false},
        {"axr", false}, {"arxb", true}, {"drabx", true}, {"mr", true},   {"lamdrx", true},
    };
    const int kinds[] = {TNode::ClassId, TLeaf::ClassId};
    // Lists the names seen through each class's typed reads, with a bar after each class. The loop
    // runs to i == count, one past the end, so the null answer there is compared as well.
    auto typed = [&](YPlug* plug, bool sources)
    {
        std::vector<std::string> names;
        for (int kind : kinds)
        {
            const int count = sources ? plug->GetSrcCount(kind) : plug->GetDstCount(kind);
            for (int i = 0; i <= count; i++)
                names.push_back(TPlug::NameOf(sources ? plug->GetSrc(kind, i) : plug->GetDst(kind, i)));
            names.push_back("|");
        }
        return names;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.steps);
        TPlug* early = Make("E");
        TPlug* late = Make("L");
        // Gives E its node sub-plug before anything is connected, so every later step reaches it
        // as an update. Getting E itself back would mean that no separate sub-plug was made.
        ASSERT_NE(early->SubPlugGetOrCreate(YPlug_GetFilter(TNode::ClassId)), early);
        // Taken after E's sub-plug exists, so the comparison below measures just the typed reads
        // on L.
        const int linksBefore = YPlug::GetLinksInUse();
        EXPECT_EQ(late->GetSrcCount(TNode::ClassId), 0);
        EXPECT_EQ(late->GetSrc(TNode::ClassId, 0), nullptr);
        EXPECT_EQ(late->GetDstCount(TNode::ClassId), 0);
        EXPECT_EQ(late->GetDst(TNode::ClassId, 0), nullptr);
        EXPECT_EQ(late->GetSrcEditStamp(TNode::ClassId), 0u);
        EXPECT_EQ(late->GetSubPlugCount(), 0);
        EXPECT_EQ(YPlug::GetLinksInUse(), linksBefore) << "nothing made for an empty answer";
        for (TPlug* plug : {early, late})
        {
            // Each plug gets its own set of children under the same names, which is why the two
            // sides are compared by name and not by pointer.
            TNode* a = Make<TNode>("a");
            for (const char* step = c.steps; *step; ++step)
                switch (*step)
                {
                case 'a': ASSERT_TRUE(plug->ConnectSrc(a)); break;
                case 'b': ASSERT_TRUE(plug->ConnectSrcAt(0, Make<TNode>("b"))); break;
                case 'l': ASSERT_TRUE(plug->ConnectSrc(Make<TLeaf>("l"))); break;
                case 'm': ASSERT_TRUE(plug->ConnectSrc(Make<TMat>("m"))); break;
                case 'x': ASSERT_TRUE(plug->DisconnectSrc(a)); break;
                case 'd': ASSERT_TRUE(Make<TNode>("d")->ConnectSrc(plug)); break;
                // The results are thrown away; the reads are made for their side effect, which is
                // making sub-plugs where the lists are not empty.
                case 'r': typed(plug, true), typed(plug, false); break;
                }
        }
        // Must come before the comparisons below, as their typed reads can themselves make the
        // sub-plug whose absence is checked here.
        EXPECT_EQ(late->GetSubPlugCount() > 0, c.lateMade);
        EXPECT_EQ(typed(late, true), typed(early, true));
        EXPECT_EQ(typed(late, false), typed(early, false));
        // A stamp of 0 answers only an empty list, and an insert after a read moves the stamp.
        const uint64_t stamp = late->GetSrcEditStamp(TNode::ClassId);
        if (late->GetSrcCount(TNode::ClassId) > 0)
        {
            EXPECT_NE(stamp, 0u);
        }
        ASSERT_TRUE(late->ConnectSrcAt(0, Make<TNode>("c")));
        EXPECT_NE(late->GetSrcEditStamp(TNode::ClassId), stamp);
        EXPECT_GT(late->GetSubPlugCount(), 0);
    }
}

// A sub-plug holds no connections of its own making. Connecting or disconnecting through it is
// carried out on the owner, and the change then shows up in the sub-plug as it would for a direct
// call.
TEST_F(PlugTest, ConnectingASubPlugConnectsItsOwner)
{
    TPlug* p = Make("P");
    TNode* x = Make<TNode>("x");
    TMat* m = Make<TMat>("m");
    YPlug* nodes = p->SubPlugGetOrCreate(YPlug_GetFilter(TNode::ClassId));
    ASSERT_NE(nodes, p);
    ASSERT_TRUE(nodes->ConnectSrc(x));
    EXPECT_EQ(Sources(p), std::vector<std::string>{"x"});
    EXPECT_EQ(Sources(nodes), std::vector<std::string>{"x"});
    // x records the owner as its destination, so code that follows destinations never meets the
    // sub-plug.
    EXPECT_EQ(Destinations(x), std::vector<std::string>{"P"});
    EXPECT_FALSE(nodes->ConnectSrc(m)) << "the sub-plug's filter refuses on the way up";
    EXPECT_FALSE(nodes->ConnectSrc(p)) << "that would connect the owner to itself";
    EXPECT_FALSE(p->IsConnectedSrc(m));

    ASSERT_TRUE(nodes->DisconnectSrc(x));
    EXPECT_EQ(p->GetSrcCount(), 0);
    EXPECT_EQ(nodes->GetSrcCount(), 0);
}

TEST_F(PlugTest, DestroyNotifiesThenDisconnectsSourcesLastFirstThenDestinations)
{
    TPlug* p = Make("P", &log);
    TPlug* a = Make("a", &log);
    TPlug* b = Make("b", &log);
    TPlug* d = Make("d", &log);
    ASSERT_TRUE(p->ConnectSrc(a));
    ASSERT_TRUE(p->ConnectSrc(b));
    ASSERT_TRUE(p->ConnectDst(d));
    // The list already holds a and b, so this read makes the material sub-plug even though it
    // stays empty.
    p->GetSrcCount(TMat::ClassId); // a made sub-plug, destroyed with its owner
    HdlYPlug sub(p->GetSubPlug(0));
    HdlYPlug hp(p);
    log.clear();
    p->Destroy(0);
    // P hears of its destruction first, while its connections are still in place. Removing b
    // before a keeps the remaining index valid: b goes at 1, then a at 0. For the destination the
    // roles turn round, so d is told first. The sub-plug goes last.
    EXPECT_EQ(log, (NoteLog{"P:23(P)",
                            // b, the last source, first
                            "P:100", "b:100", "P:6(P,1,b,0,-)", "b:7(b,0,P,0,-)", "P:8(P,1,b,0,-)",
                            "b:9(b,0,P,0,-)", "P:101", "b:101",
                            // then a
                            "P:100", "a:100", "P:6(P,0,a,0,-)", "a:7(a,0,P,0,-)", "P:8(P,0,a,0,-)",
                            "a:9(a,0,P,0,-)", "P:101", "a:101",
                            // then the destination
                            "d:100", "P:100", "d:6(d,0,P,0,-)", "P:7(P,0,d,0,-)", "d:8(d,0,P,0,-)",
                            "P:9(P,0,d,0,-)", "d:101", "P:101", "P/TMat:23(P/TMat)"}));
    EXPECT_FALSE(hp.IsValid());
    EXPECT_FALSE(sub.IsValid());
    EXPECT_EQ(a->GetDstCount() + b->GetDstCount() + d->GetSrcCount(), 0);
}

// A Destroy called on either end from inside a disconnection takes effect once it has finished:
// the plug still receives the rest of the disconnection's notifications.
TEST_F(PlugTest, DestroyDuringADisconnectionWaitsForItsEnd)
{
    struct Case
    {
        bool destination; // which end is destroyed
        int atAction;
    };
    // The two ends share one hook and the action number picks who runs it: 6 and 8 reach the
    // destination, 7 and 9 the source. So {true, 7} destroys D from within S's notification, and
    // {false, 6} destroys S from within D's.
    const Case cases[] = {{true, 6}, {true, 7}, {true, 8}, {false, 6}, {false, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.destination ? "destination" : "source") + " at " +
                     std::to_string(c.atAction));
        log.clear();
        TPlug* s = Make("S", &log);
        TPlug* d = Make("D", &log);
        ASSERT_TRUE(d->ConnectSrc(s));
        TPlug* victim = c.destination ? d : s;
        HdlYPlug hv(victim);
        bool aliveAfterDestroy = true;
        auto destroyAt = [&, victim](int action, YPlug*, int, YPlug*)
        {
            if (action != c.atAction) return;
            victim->Destroy(0);
            // Sampled right after the call, inside the notification, where the plug must still
            // exist. The starting value of true proves nothing by itself; the check that the
            // handle is invalid afterwards shows that Destroy was really reached.
            aliveAfterDestroy = hv.IsValid();
        };
        s->onNotify = destroyAt;
        d->onNotify = destroyAt;
        log.clear();
        ASSERT_TRUE(d->DisconnectSrc(s));
        (c.destination ? s : d)->onNotify = nullptr;
        EXPECT_TRUE(aliveAfterDestroy);
        EXPECT_FALSE(hv.IsValid());
        const std::string v = c.destination ? "D" : "S";
        // The victim's own 23 comes after both 101 lines, so neither end misses any part of the
        // bracket.
        EXPECT_EQ(log, (NoteLog{"D:100", "S:100", "D:6(D,0,S,0,-)", "S:7(S,0,D,0,-)", "D:8(D,0,S,0,-)",
                                "S:9(S,0,D,0,-)", "D:101", "S:101", v + ":23(" + v + ")"}));
    }
}

TEST_F(PlugTest, DeepPostponementNeverWrapsToImmediateDestruction)
{
    YPlug* p = MakePlain();
    HdlYPlug h(p);
    // The depth has to be counted in full. If it were kept in 5 bits, for example, 40 would read
    // as 8 and the plug would go after 8 ends instead of 40.
    for (int i = 0; i < 40; i++)
        p->PostponedDestroyBegin();
    p->Destroy(0);
    // After 39 ends the depth is 1 and the plug must still stand; the end after the loop brings it
    // to 0 and carries out the Destroy requested earlier.
    for (int i = 0; i < 39; i++)
    {
        p->PostponedDestroyEnd();
        ASSERT_TRUE(h.IsValid()) << "destroyed at depth " << 39 - i;
    }
    p->PostponedDestroyEnd();
    EXPECT_FALSE(h.IsValid());

    // An unmatched end does not leave the depth below 0, where Destroy would never act.
    YPlug* q = MakePlain();
    HdlYPlug hq(q);
    q->PostponedDestroyEnd();
    EXPECT_EQ(q->GetPostponedDestroyCount(), 0);
    q->Destroy(0);
    EXPECT_FALSE(hq.IsValid());
}

// Plain plugs have no name and print as a question mark. Removing the middle listener checks that
// the chain stays linked and that L1 is still called before L3.
TEST_F(PlugTest, ListenersHearTheOwnerlessPlugOldestFirst)
{
    YPlug* p = MakePlain();
    YPlug* x = MakePlain();
    TPlug* l1 = Make("L1", &log);
    TPlug* l2 = Make("L2", &log);
    TPlug* l3 = Make("L3", &log);
    p->RegisterNotify(l1);
    p->RegisterNotify(l2);
    p->RegisterNotify(l3);
    p->RemoveNotify(l2);
    p->BeginChange();
    EXPECT_EQ(log, (NoteLog{"L1:16(?,-1,-,0,-)", "L3:16(?,-1,-,0,-)"}));

    // A listener destroyed without unregistering is heard no more.
    l3->Destroy(0);
    log.clear();
    ASSERT_TRUE(p->ConnectSrc(x));
    // Listeners are attached to p alone, so they hear the destination's side, 0, 2 and 4, and
    // nothing of what x would be told as the source.
    EXPECT_EQ(log, (NoteLog{"L1:0(?,-1,?,0,-)", "L1:2(?,-1,?,0,-)", "L1:4(?,0,?,0,-)"}));
}

// Listener nodes go when their listener unregisters or dies, from every plug it listens to; the
// newest registration is the one unregistered; a listener may destroy the plug that calls it.
TEST_F(PlugTest, ListenerNodesGoWithTheirListener)
{
    YPlug* p = MakePlain();
    YPlug* q = MakePlain();
    TPlug* a = Make("a", &log);
    TPlug* b = Make("b", &log);
    // Counts nodes by walking the chain, so the test sees a node that stayed behind even if it is
    // no longer called.
    auto nodes = [](YPlug* plug)
    {
        int n = 0;
        for (YPlugNotifyHandler* node = plug->GetNotifyHandlers(); node; node = node->next)
            n++;
        return n;
    };
    p->RegisterNotify(a);
    p->RegisterNotify(b);
    p->RegisterNotify(a);
    q->RegisterNotify(a);
    // The chain is a, b, a at this point. Dropping the newest a leaves a, b, and the log order
    // below confirms it; dropping the oldest would have given b before a.
    p->RemoveNotify(a);
    p->RemoveNotify(q); // never registered: nothing
    p->BeginChange();
    EXPECT_EQ(log, (NoteLog{"a:16(?,-1,-,0,-)", "b:16(?,-1,-,0,-)"})) << "the older node of a stays";
    EXPECT_EQ(nodes(p), 2);

    a->Destroy(0);
    EXPECT_EQ(nodes(p), 1);
    EXPECT_EQ(nodes(q), 0);

    const HdlYPlug hp(p);
    // The plug is destroyed while it is still calling its listeners, so the calling loop must not
    // touch it afterwards. The hook keeps its pointer to p, but uses it only on a begin-change,
    // and the test makes no such call after the next one.
    b->onNotify = [p](int action, YPlug*, int, YPlug*)
    {
        if (action == yBeginChange) p->Destroy(0);
    };
    p->BeginChange();
    EXPECT_FALSE(hp.IsValid());
    q->RegisterNotify(b);
    b->Destroy(0);
    EXPECT_EQ(nodes(q), 0);
}

// The owner receives the owned plug's notifications with the owned plug named as the subject, so
// one owner can tell several of them apart. The requests go the same way, which lets the owner
// refuse on the owned plug's behalf.
TEST_F(PlugTest, OwnedPlugPassesItsNotificationsToItsOwner)
{
    TPlug* owner = Make("O", &log);
    TPlug* prop = Make("prop");
    TPlug* x = Make("x");
    ASSERT_TRUE(owner->ConnectOwnedPlug(prop));
    EXPECT_FALSE(owner->ConnectOwnedPlug(prop)) << "already its owner";
    ASSERT_TRUE(prop->ConnectSrc(x));
    EXPECT_EQ(log, (NoteLog{"O:0(prop,-1,x,0,-)", "O:2(prop,-1,x,0,-)", "O:4(prop,0,x,0,-)"}));
    owner->refuse = {yRequestValidSrc};
    EXPECT_FALSE(prop->ConnectSrc(Make("y"))) << "the owner answers the owned plug's requests";

    // Another owner takes it over; an owner cycle is refused.
    TPlug* other = Make("other");
    // Taking over needs no prior release by the first owner. From then on that owner has no say:
    // its attempt to disconnect the plug fails.
    ASSERT_TRUE(other->ConnectOwnedPlug(prop));
    EXPECT_EQ(prop->GetOwnerPlug(), other);
    EXPECT_FALSE(owner->DisconnectOwnedPlug(prop));
    // other already owns prop, so prop owning other would close a loop, and notifications passed
    // from owner to owner would never end. Owning itself is the shortest such loop.
    EXPECT_FALSE(prop->ConnectOwnedPlug(other));
    EXPECT_FALSE(prop->SetOwnerPlug(prop));
    EXPECT_EQ(other->GetOwnerPlug(), nullptr);
    ASSERT_TRUE(other->DisconnectOwnedPlug(prop));
    EXPECT_EQ(prop->GetOwnerPlug(), nullptr);
}

TEST_F(PlugTest, DisconnectAllOfAClassLeavesTheOthers)
{
    TPlug* p = Make("P");
    const char* names[] = {"n1", "m1", "n2", "m2"};
    // The first letter of the name picks the class. The classes alternate, so the typed removal
    // has to skip over nodes between the materials it takes out.
    for (const char* name : names)
        ASSERT_TRUE(name[0] == 'n' ? p->ConnectSrc(Make<TNode>(name)) : p->ConnectSrc(Make<TMat>(name)));
    p->DisconnectAllSrc(TMat::ClassId);
    EXPECT_EQ(Sources(p), (std::vector<std::string>{"n1", "n2"}));
    p->DisconnectAllSrc(123456); // no such class: nothing to disconnect
    EXPECT_EQ(p->GetSrcCount(), 2);
    p->DisconnectAllSrc();
    EXPECT_EQ(p->GetSrcCount(), 0);
}

// Sub-plugs are not limited in number: every one of them mirrors every accepted connection.
TEST_F(PlugTest, ManySubPlugsAllMirror)
{
    class EachFilter : public YPlugFilter
    {
    public:
        bool Accepts(YPlug* plug, yConnectionType) override { return plug != nullptr; }
        // Equality by identity makes each filter object count as different, although they accept
        // the same plugs. Otherwise the requests below could share one sub-plug.
        bool IsSameFilter(YPlugFilter* other) override { return other == this; }
    };
    constexpr int kSubPlugs = 300;
    // The vector owns the filters and is declared outside the block, so they outlive the plug and
    // sub-plugs that use them, which are destroyed at the end of the block.
    std::vector<std::unique_ptr<EachFilter>> filters;
    {
        TPlug* p = Make("P");
        for (int i = 0; i < kSubPlugs; i++)
        {
            filters.push_back(std::make_unique<EachFilter>());
            ASSERT_NE(p->SubPlugGetOrCreate(filters.back().get()), nullptr);
        }
        ASSERT_EQ(p->GetSubPlugCount(), kSubPlugs);
        TPlug* x = Make("x");
        TPlug* y = Make("y");
        ASSERT_TRUE(p->ConnectSrc(x));
        // Inserting at the front makes the order matter: a sub-plug that merely appended would
        // show x, y.
        ASSERT_TRUE(p->ConnectSrcAt(0, y));
        for (int i = 0; i < kSubPlugs; i++)
            ASSERT_EQ(Sources(p->GetSubPlug(i)), (std::vector<std::string>{"y", "x"})) << i;
        ASSERT_TRUE(p->DisconnectSrc(y));
        for (int i = 0; i < kSubPlugs; i++)
            ASSERT_EQ(Sources(p->GetSubPlug(i)), std::vector<std::string>{"x"}) << i;
        p->Destroy(0);
    }
}

// Random connects, disconnects, moves, replacements and destructions on one parent, checked after
// every step against a plain model: the parent's order, its typed sub-plugs (each the subsequence
// of its class) and the children's destinations. Lists grow well past the size at which they are
// indexed and shrink again.
TEST_F(PlugTest, RandomEditsKeepEveryListInStepWithAModel)
{
    TPlug* p = Make("P");
    std::vector<YPlug*> pool;
    for (int i = 0; i < 80; i++)
    {
        std::string name = "c" + std::to_string(i);
        // Gives 20 children of each kind. The plain ones match none of the classes checked, so
        // they shift the parent's indices without entering a typed list.
        switch (i % 4)
        {
        case 0:
            pool.push_back(Make<TNode>(name));
            break;
        case 1:
            pool.push_back(Make<TLeaf>(name));
            break;
        case 2:
            pool.push_back(Make<TMat>(name));
            break;
        default:
            pool.push_back(Make(name));
            break;
        }
    }
    p->GetSrcCount(TNode::ClassId); // made while empty; the leaves' sub-plug is made later, when full
    std::vector<YPlug*> model;
    std::mt19937 rng(20240607);
    // Returns a number from 0 to n - 1, so n must be at least 1. That is why an empty model always
    // takes the connecting branch below.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    // The same child may be connected several times, and an operation that names a child by
    // pointer acts on its last record. The model has to look it up the same way.
    auto lastOf = [&](YPlug* x)
    {
        for (int i = int(model.size()) - 1; i >= 0; i--)
            if (model[size_t(i)] == x) return i;
        return -1;
    };
    // A failed ASSERT inside a lambda leaves only the lambda, so the main loop tests for a fatal
    // failure after each call and stops there.
    auto check = [&](int step)
    {
        ASSERT_EQ(p->GetSrcCount(), int(model.size())) << step;
        for (int i = 0; i < int(model.size()); i++)
            ASSERT_EQ(p->GetSrc(i), model[size_t(i)]) << step << " at " << i;
        for (int classId : {TNode::ClassId, TMat::ClassId, TLeaf::ClassId})
        {
            // Leaves are not read as a class before step 700, so their sub-plug has to be built
            // from a list that hundreds of edits have already shaped.
            if (classId == TLeaf::ClassId && step < 700) continue;
            std::vector<YPlug*> expected;
            for (YPlug* x : model)
                if (x->Is(classId)) expected.push_back(x);
            ASSERT_EQ(p->GetSrcCount(classId), int(expected.size())) << step;
            for (int i = 0; i < int(expected.size()); i++)
                ASSERT_EQ(p->GetSrc(classId, i), expected[size_t(i)]) << step << " class " << classId;
        }
        for (YPlug* x : pool)
        {
            // Each connection leaves its own record on the child, so a child connected three times
            // must report three destinations.
            int times = int(std::count(model.begin(), model.end(), x));
            ASSERT_EQ(x->GetDstCount(), times) << step;
        }
    };
    for (int step = 0; step < 3000; step++)
    {
        // Grow for the first half, then shrink.
        int op = pick(10);
        bool growing = step < 1500;
        // While growing, 5 of 10 draws connect and 2 disconnect; while shrinking, 2 connect and 4
        // disconnect. Moves, replacements and destructions take the rest in both halves.
        if (model.empty() || (growing ? op < 5 : op < 2))
        {
            int index = model.empty() ? 0 : pick(int(model.size()) + 1);
            YPlug* x = pool[size_t(pick(int(pool.size())))];
            YPlug* before = index < int(model.size()) ? model[size_t(index)] : nullptr;
            // The index names a plug, and the insertion goes before that plug's last record. In A,
            // B, A with index 0, the plug is A and its last record is at 2, so X gives A, B, X, A.
            int at = before ? lastOf(before) : int(model.size());
            ASSERT_TRUE(p->ConnectSrcAt(index, x));
            model.insert(model.begin() + at, x);
        }
        else if (op < (growing ? 7 : 6))
        {
            YPlug* x = model[size_t(pick(int(model.size())))];
            ASSERT_TRUE(p->DisconnectSrc(x));
            model.erase(model.begin() + lastOf(x));
        }
        else if (op < 8)
        {
            int from = pick(int(model.size())), to = pick(int(model.size()));
            // The target is the index after the move: taking A, B, C from 0 to 2 gives B, C, A.
            // Moving to the same place returns false, and the erase and insert in the model then
            // cancel out.
            EXPECT_EQ(p->MoveSrcAt(from, to), from != to);
            YPlug* x = model[size_t(from)];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, x);
        }
        else if (op < 9)
        {
            int index = pick(int(model.size()));
            YPlug* x = pool[size_t(pick(int(pool.size())))];
            YPlug* old = model[size_t(index)];
            ASSERT_TRUE(p->ReplaceSrcAt(index, x));
            // The replaced record is the last one of the old plug, not necessarily the one at the
            // index. In A, B, A, C, replacing index 0 with X removes the A at 2, then inserts
            // before C, giving A, B, X, C.
            int a = lastOf(old);
            model.erase(model.begin() + a);
            YPlug* before = a < int(model.size()) ? model[size_t(a)] : nullptr;
            int at = before ? lastOf(before) : int(model.size());
            model.insert(model.begin() + at, x);
        }
        else
        {
            // Destroying a child removes all of its connections, wherever they stand.
            size_t victim = size_t(pick(int(pool.size())));
            // The name is read before the plug is destroyed. The pool slot is refilled straight
            // afterwards, so the check never touches the dead child.
            std::string name = static_cast<TPlug*>(pool[victim])->Name() + "'";
            YPlug* x = pool[victim];
            model.erase(std::remove(model.begin(), model.end(), x), model.end());
            x->Destroy(0);
            switch (pick(4))
            {
            case 0:
                pool[victim] = Make<TNode>(name);
                break;
            case 1:
                pool[victim] = Make<TLeaf>(name);
                break;
            case 2:
                pool[victim] = Make<TMat>(name);
                break;
            default:
                pool[victim] = Make(name);
                break;
            }
        }
        check(step);
        if (HasFatalFailure()) return;
    }
}

// A parent with many children is built and torn down from either end and from the middle.
TEST_F(PlugTest, LargeParentTearsDownInAnyOrder)
{
    constexpr int kChildren = 5000;
    for (int order = 0; order < 3; order++)
    {
        TPlug* p = Make("P");
        p->GetSrcCount(TNode::ClassId);
        std::vector<YPlug*> children;
        for (int i = 0; i < kChildren; i++)
        {
            children.push_back(i % 2 ? static_cast<YPlug*>(Make<TNode>("n")) : MakePlain());
            ASSERT_TRUE(p->ConnectSrc(children.back()));
        }
        ASSERT_EQ(p->GetSrcCount(TNode::ClassId), kChildren / 2);
        if (order == 1) std::reverse(children.begin(), children.end());
        if (order == 2) std::shuffle(children.begin(), children.end(), std::mt19937(7));
        for (int i = 0; i < kChildren; i++)
        {
            children[size_t(i)]->Destroy(0);
            // Walking the whole list after each removal would cost quadratic time, so it is
            // sampled six times, from i = 0 to i = 4985. At i = 997, for example, 4002 children
            // must remain.
            if (i % 997 == 0)
            {
                ASSERT_EQ(p->GetSrcCount(), kChildren - i - 1);
                for (int j = 0; j + 1 < p->GetSrcCount(); j++)
                    ASSERT_NE(p->GetSrc(j), nullptr);
            }
        }
        EXPECT_EQ(p->GetSrcCount(), 0);
        EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 0);
        p->Destroy(0);
    }
}
