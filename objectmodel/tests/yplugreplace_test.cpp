// Replacing and moving connections: positions kept, replace and move notifications, sub-plugs.
#include "objectmodel/tests/plugtestutil.h"

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

using NameList = std::vector<std::string>;

// Each row starts from the sources A, B, C and checks the result, the final order and the exact
// notifications. A move sends 14 with the old index and then 15 with the new one, and a refused
// call sends nothing.
TEST_F(PlugTest, MovesAndSwapsReorderTheSources)
{
    struct Case
    {
        const char* what;
        std::function<bool(YPlug* p, YPlug* a, YPlug* c)> op;
        bool result;
        NameList order;
        NoteLog notes;
    };
    // The target of a move is the index after the move, so 0 to 2 gives B, C, A. A swap is made of
    // up to two moves: for 0 and 2, C goes to 0, giving C, A, B, and then A goes from 1 to 2.
    // Neighbours need just one move. Moving a source to its own place answers false, but swapping
    // it with itself answers true.
    const Case cases[] = {
        {"move 0 to 2",
         [](YPlug* p, YPlug*, YPlug*) { return p->MoveSrcAt(0, 2); },
         true,
         {"B", "C", "A"},
         {"P:14(P,0,A,0,-)", "P:15(P,2,A,0,-)"}},
        {"move 2 to 0",
         [](YPlug* p, YPlug*, YPlug*) { return p->MoveSrcAt(2, 0); },
         true,
         {"C", "A", "B"},
         {"P:14(P,2,C,0,-)", "P:15(P,0,C,0,-)"}},
        {"move 1 to 1",
         [](YPlug* p, YPlug*, YPlug*) { return p->MoveSrcAt(1, 1); },
         false,
         {"A", "B", "C"},
         {}},
        {"move beyond",
         [](YPlug* p, YPlug*, YPlug*) { return p->MoveSrcAt(0, 3); },
         false,
         {"A", "B", "C"},
         {}},
        {"move from -1",
         [](YPlug* p, YPlug*, YPlug*) { return p->MoveSrcAt(-1, 0); },
         false,
         {"A", "B", "C"},
         {}},
        {"move A onto C",
         [](YPlug* p, YPlug* a, YPlug* c) { return p->MoveSrcAt(a, c); },
         true,
         {"B", "C", "A"},
         {"P:14(P,0,A,0,-)", "P:15(P,2,A,0,-)"}},
        {"move an unconnected plug",
         [](YPlug* p, YPlug*, YPlug* c) { return p->MoveSrcAt(p, c); },
         false,
         {"A", "B", "C"},
         {}},
        {"swap 0 and 2",
         [](YPlug* p, YPlug*, YPlug*) { return p->SwapSrc(0, 2); },
         true,
         {"C", "B", "A"},
         {"P:14(P,2,C,0,-)", "P:15(P,0,C,0,-)", "P:14(P,1,A,0,-)", "P:15(P,2,A,0,-)"}},
        {"swap 2 and 0",
         [](YPlug* p, YPlug*, YPlug*) { return p->SwapSrc(2, 0); },
         true,
         {"C", "B", "A"},
         {"P:14(P,2,C,0,-)", "P:15(P,0,C,0,-)", "P:14(P,1,A,0,-)", "P:15(P,2,A,0,-)"}},
        {"swap 0 and 1",
         [](YPlug* p, YPlug*, YPlug*) { return p->SwapSrc(0, 1); },
         true,
         {"B", "A", "C"},
         {"P:14(P,1,B,0,-)", "P:15(P,0,B,0,-)"}},
        {"swap 1 with itself",
         [](YPlug* p, YPlug*, YPlug*) { return p->SwapSrc(1, 1); },
         true,
         {"A", "B", "C"},
         {}},
    };
    for (const Case& c : cases)
    {
        // New plugs for each row keep one reordering from affecting the next. Only P writes to the
        // log, which is cleared after connecting so that just the notes of the operation remain.
        TPlug* p = Make("P", &log);
        TPlug* a = Make("A");
        TPlug* last = Make("C");
        ASSERT_TRUE(p->ConnectSrc(a));
        ASSERT_TRUE(p->ConnectSrc(Make("B")));
        ASSERT_TRUE(p->ConnectSrc(last));
        log.clear();
        EXPECT_EQ(c.op(p, a, last), c.result) << c.what;
        EXPECT_EQ(Sources(p), c.order) << c.what;
        EXPECT_EQ(log, c.notes) << c.what;
    }
}

TEST_F(PlugTest, AMoveReachesTheSubPlugsFirst)
{
    TPlug* p = Make("P", &log);
    TNode* n1 = Make<TNode>("n1");
    TNode* n2 = Make<TNode>("n2");
    ASSERT_TRUE(p->ConnectSrc(n1));
    ASSERT_TRUE(p->ConnectSrc(Make<TMat>("m")));
    ASSERT_TRUE(p->ConnectSrc(n2));
    // This count makes the typed sub-plug, so it has to come before the move. The sub-plug then
    // holds n1 and n2 at 0 and 1, while P holds them at 0 and 2.
    ASSERT_EQ(p->GetSrcCount(TNode::ClassId), 2);
    YPlug* nodes = p->GetSubPlug(0);

    log.clear();
    ASSERT_TRUE(p->MoveSrcAt(0, 2));
    EXPECT_EQ(Sources(p), (NameList{"m", "n2", "n1"}));
    EXPECT_EQ(Sources(nodes), (NameList{"n2", "n1"}));
    // Each list reports its own indices: the same move is 0 to 1 in the sub-plug and 0 to 2 in P,
    // because m is not in the sub-plug.
    EXPECT_EQ(log, (NoteLog{"P/TNode:14(P/TNode,0,n1,0,-)", "P/TNode:15(P/TNode,1,n1,0,-)",
                            "P:14(P,0,n1,0,-)", "P:15(P,2,n1,0,-)"}));

    // A move asked of the sub-plug is made on its owner.
    ASSERT_TRUE(nodes->MoveSrcAt(1, 0));
    // Index 0 of the sub-plug is n2, which is at 1 in P. So n1 moves from 2 to 1 there and m stays
    // in front.
    EXPECT_EQ(Sources(p), (NameList{"m", "n1", "n2"}));
    EXPECT_EQ(Sources(nodes), (NameList{"n1", "n2"}));
}

TEST_F(PlugTest, ReplacingASourceKeepsItsPlaceInsideReplaceNotifications)
{
    TPlug* p = Make("P", &log);
    TPlug* a = Make("A", &log);
    TPlug* x = Make("X", &log);
    ASSERT_TRUE(p->ConnectSrc(a));
    ASSERT_TRUE(p->ConnectSrc(Make("B")));
    log.clear();
    ASSERT_TRUE(p->ReplaceSrcAt(0, x));
    EXPECT_EQ(Sources(p), (NameList{"X", "B"}));
    EXPECT_EQ(a->GetDstCount(), 0);
    // The outer notes carry -1 instead of a position and name the old and the new plug. A still
    // gets its closing note although it is no longer connected. B slides to 0 when A goes, and X
    // is then put in at 0 in front of it.
    EXPECT_EQ(log, (NoteLog{"P:12(P,-1,A,0,X)", "A:10(A,-1,P,0,X)",
                            // the old connection goes
                            "P:100", "A:100", "P:6(P,0,A,0,-)", "A:7(A,0,P,0,-)", "P:8(P,0,A,0,-)",
                            "A:9(A,0,P,0,-)", "P:101", "A:101",
                            // the new one comes in front of what followed it
                            "P:0(P,-1,X,0,-)", "X:1(X,-1,P,0,-)", "P:2(P,-1,X,0,-)", "X:3(X,-1,P,0,-)",
                            "P:4(P,0,X,0,-)", "X:5(X,0,P,0,-)", "P:13(P,-1,A,0,X)", "A:11(A,-1,P,0,X)"}));

    log.clear();
    // There is nothing at index 2 to replace, so the log opens with a plain connect note and not
    // with 12.
    ASSERT_TRUE(p->ReplaceSrcAt(2, a)) << "at the count it appends";
    EXPECT_EQ(Sources(p), (NameList{"X", "B", "A"}));
    EXPECT_EQ(log.front(), "P:0(P,-1,A,0,-)");

    log.clear();
    // A plug that is not connected and a negative index are both refused before anything is sent
    // or removed.
    EXPECT_FALSE(p->ReplaceInSrc(Make("never"), x, -1));
    EXPECT_FALSE(p->ReplaceSrcAt(-1, x));
    EXPECT_TRUE(log.empty());
}

TEST_F(PlugTest, ReplacingADestinationIsTheMirrorImage)
{
    TPlug* s = Make("S", &log);
    TPlug* d1 = Make("D1");
    TPlug* d2 = Make("D2", &log);
    TPlug* x = Make("X");
    TPlug* q = Make("Q");
    ASSERT_TRUE(s->ConnectDst(d1));
    ASSERT_TRUE(s->ConnectDst(d2));
    // X gets a source beforehand so that index 0 can be told apart from appending: S has to end up
    // in front of Q.
    ASSERT_TRUE(x->ConnectSrc(q));
    log.clear();
    // The index places S among the sources of the new destination.
    ASSERT_TRUE(s->ReplaceInDst(d1, x, 0));
    EXPECT_EQ(Destinations(s), (NameList{"X", "D2"}));
    EXPECT_EQ(Sources(x), (NameList{"S", "Q"}));
    // Reading the front or back of an empty log would be undefined, so the size is checked first.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "S:10(S,-1,D1,0,X)");
    EXPECT_EQ(log.back(), "S:11(S,-1,D1,0,X)");

    log.clear();
    // D1 is free again after the first replacement and can be reused. It takes the place of D2 at
    // index 1.
    ASSERT_TRUE(s->ReplaceDstAt(1, d1));
    EXPECT_EQ(Destinations(s), (NameList{"X", "D1"}));
    EXPECT_EQ(log.front(), "D2:12(D2,-1,S,0,D1)") << "the destination side hears 12 and 13";
    EXPECT_EQ(log[1], "S:10(S,-1,D2,0,D1)");
}

TEST_F(PlugTest, RefusedReplacementLeavesTheOldConnectionRemoved)
{
    TPlug* p = Make("P", &log);
    TPlug* a = Make("A");
    TPlug* x = Make("X");
    // X turns down the request for its destination side, so the old connection can be removed but
    // the new one cannot be made.
    x->refuse = {yRequestValidDst};
    ASSERT_TRUE(p->ConnectSrc(a));
    ASSERT_TRUE(p->ConnectSrc(Make("B")));
    log.clear();
    // The old connection is removed before the new one is tried and is not restored on failure. A
    // caller who gets false must therefore not assume that the sources are unchanged.
    EXPECT_FALSE(p->ReplaceSrcAt(0, x));
    EXPECT_EQ(Sources(p), NameList{"B"});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "P:13(P,-1,A,0,X)") << "the end notifications are still sent";
    // A null replacement acts as a removal that answers false: B, now at index 0, goes and nothing
    // takes its place.
    EXPECT_FALSE(p->ReplaceSrcAt(0, nullptr));
    EXPECT_EQ(p->GetSrcCount(), 0);
}

// Every sub-plug of each side hears the replacement, with the side as the plug argument, whether
// or not it holds the connection; its records change only through the mirrored steps.
TEST_F(PlugTest, EverySubPlugHearsTheReplacement)
{
    TPlug* p = Make("P", &log);
    TNode* n = Make<TNode>("n");
    TMat* m = Make<TMat>("m");
    ASSERT_TRUE(p->ConnectSrc(n));
    // The two counts make the sub-plugs, TNode first and TMat second although it is empty. The
    // expected notes below follow that order.
    ASSERT_EQ(p->GetSrcCount(TNode::ClassId), 1);
    ASSERT_EQ(p->GetSrcCount(TMat::ClassId), 0);
    log.clear();
    ASSERT_TRUE(p->ReplaceInSrc(n, m, -1));
    NoteLog replaceNotes;
    // The log also holds the disconnect and connect steps in between. Only the opening and closing
    // notes are kept, in the order they were sent.
    for (const std::string& note : log)
        if (note.find(":12(") != std::string::npos || note.find(":13(") != std::string::npos)
            replaceNotes.push_back(note);
    // The first argument is P even in the notes of the sub-plugs, unlike a move, where a sub-plug
    // names itself.
    EXPECT_EQ(replaceNotes, (NoteLog{"P:12(P,-1,n,0,m)", "P/TNode:12(P,-1,n,0,m)", "P/TMat:12(P,-1,n,0,m)",
                                     "P:13(P,-1,n,0,m)", "P/TNode:13(P,-1,n,0,m)", "P/TMat:13(P,-1,n,0,m)"}));
    // The replacement changes class, so the connection leaves one typed sub-plug and appears in
    // the other.
    EXPECT_EQ(p->GetSrcCount(TNode::ClassId), 0);
    EXPECT_EQ(p->GetSrc(TMat::ClassId, 0), m);
}
