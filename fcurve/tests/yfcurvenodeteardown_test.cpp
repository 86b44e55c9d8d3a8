// A channel tree taken apart with listeners at every level: each hears what it heard, in the same
// order, and what it sees of the tree (its children, a search from the root) stays as it was,
// also when a listener destroys a sibling, another curve or the root midway.
#include "fcurve/tests/yfcurvenodetest.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// One line per event: who, the event type, how many children the root lists and whether a search
// from the root still finds the last wide child and "B0".
struct TeardownWatch
{
    std::vector<std::string>* log;
    YFCurveNode* root;
    std::string name;
    std::function<void()> onDestroy;

    void Heard(int type)
    {
        const bool wide = root->FindRecursive("w39") != nullptr;
        const bool b0 = root->FindRecursive("B0") != nullptr;
        log->push_back(name + ":" + std::to_string(type) + " " + std::to_string(root->GetCount()) + (wide ? " w" : "") +
                       (b0 ? " b0" : ""));
        if (onDestroy && (type & (int(YFCurveEvent::eDESTROY) | int(YFCurveNodeEvent::eDESTROY))))
            std::exchange(onDestroy, nullptr)();
    }
    static void OnNode(YFCurveNode*, YFCurveNodeEvent* event, void* data)
    {
        static_cast<TeardownWatch*>(data)->Heard(event->mType);
    }
    static void OnCurve(YFCurve*, YFCurveEvent* event, void* data)
    {
        static_cast<TeardownWatch*>(data)->Heard(int(event->mType));
    }
};

} // namespace

TEST(YFCurveNodeTeardown, ListenersHearWhatTheyHeard)
{
    enum Midway
    {
        eNothing,
        eSiblingDeleted, // B1's listener deletes A
        eCurveDestroyed, // B1's listener destroys A's curve
        eRootDestroyed,  // B1's listener destroys the root again
    };
    struct Case
    {
        Midway midway;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {eNothing,
         {"root:2 42 w b0", "w39:2 41 b0", "layer:2 41 b0", "layer x+:16 41 b0", "layer x+:512 41 b0", "B:2 1",
          "B1:2 1", "B0:2 1", "B0+:16 1", "B0+:512 1", "A:2 0", "A+:16 0", "A+:512 0"}},
        {eSiblingDeleted,
         {"root:2 42 w b0", "w39:2 41 b0", "layer:2 41 b0", "layer x+:16 41 b0", "layer x+:512 41 b0", "B:2 1",
          "B1:2 1", "A:2 0", "A+:16 0", "A+:512 0", "B0:2 0", "B0+:16 0", "B0+:512 0"}},
        {eCurveDestroyed,
         {"root:2 42 w b0", "w39:2 41 b0", "layer:2 41 b0", "layer x+:16 41 b0", "layer x+:512 41 b0", "B:2 1",
          "B1:2 1", "A+:16 1", "A+:512 1", "A:4 1", "B0:2 1", "B0+:16 1", "B0+:512 1", "A:2 0"}},
        {eRootDestroyed,
         {"root:2 42 w b0", "w39:2 41 b0", "layer:2 41 b0", "layer x+:16 41 b0", "layer x+:512 41 b0", "B:2 1",
          "B1:2 1", "B0:2 1", "B0+:16 1", "B0+:512 1", "A:2 0", "A+:16 0", "A+:512 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.midway));
        std::vector<std::string> log;
        auto* root = new YFCurveNode("Root", "", nullptr);
        auto* a = root->CreateChild("A", true);
        auto* b = root->CreateChild("B", false);
        b->CreateChild("B0", true);
        b->CreateChild("B1", false);
        for (int i = 0; i < 40; ++i) // past the size at which the root's children are indexed
            root->CreateChild(("w" + std::to_string(i)).c_str(), false);
        YFCurveNode* t = MakeChannel("T", YDataTypeLclTranslation::DataType);
        root->Get(41)->Add(t);
        YFCurveNode* layer = t->LayerCreate(1, true);
        ASSERT_NE(root->FindRecursive("B0"), nullptr);
        ASSERT_EQ(root->Find("w39"), 41);

        std::deque<TeardownWatch> watches;
        const auto watch = [&](const char* name) -> TeardownWatch&
        { return watches.emplace_back(TeardownWatch{&log, root, name, nullptr}); };
        root->CallbackRegister(&TeardownWatch::OnNode, &watch("root"));
        a->CallbackRegister(&TeardownWatch::OnNode, &watch("A"));
        a->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &watch("A+"));
        b->CallbackRegister(&TeardownWatch::OnNode, &watch("B"));
        b->Get(0)->CallbackRegister(&TeardownWatch::OnNode, &watch("B0"));
        b->Get(0)->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &watch("B0+"));
        TeardownWatch& b1 = watch("B1");
        b->Get(1)->CallbackRegister(&TeardownWatch::OnNode, &b1);
        root->Get(41)->CallbackRegister(&TeardownWatch::OnNode, &watch("w39"));
        layer->CallbackRegister(&TeardownWatch::OnNode, &watch("layer"));
        layer->Get(0)->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &watch("layer x+"));
        if (c.midway == eSiblingDeleted) b1.onDestroy = [root] { root->Delete(0); };
        if (c.midway == eCurveDestroyed) b1.onDestroy = [a] { a->FCurveSet(nullptr, true); };
        if (c.midway == eRootDestroyed) b1.onDestroy = [root] { root->Destroy(); };
        root->Destroy();
        EXPECT_EQ(log, c.expected);
    }
}

// A child held across the tree's destruction leaves it whole and goes when the hold ends; a curve
// taken out of its node outlives the tree; a curve listener may destroy that curve and the held
// child's tree midway.
TEST(YFCurveNodeTeardown, AHeldChildAndACurveTakenOutOutliveTheTree)
{
    for (bool destroyMidway : {false, true})
    {
        SCOPED_TRACE(destroyMidway);
        std::vector<std::string> log;
        auto* root = new YFCurveNode("Root", "", nullptr);
        YFCurveNode* a = root->CreateChild("A", true);
        a->CreateChild("A0", true);
        YFCurveNode* b = root->CreateChild("B", true);
        YFCurveNode* c = root->CreateChild("C", false);
        c->CreateChild("C0", true);
        Fill(*a->FCurveGet(), {{0, 1.0f}, {1000, 2.0f}});
        Fill(*b->FCurveGet(), {{0, 3.0f}});
        YFCurve* free = b->FCurveSet(nullptr, false);
        ASSERT_NE(free, nullptr);

        std::deque<TeardownWatch> watches;
        const auto watch = [&](const char* name) -> TeardownWatch&
        { return watches.emplace_back(TeardownWatch{&log, a, name, nullptr}); };
        root->CallbackRegister(&TeardownWatch::OnNode, &watch("root"));
        a->CallbackRegister(&TeardownWatch::OnNode, &watch("A"));
        a->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &watch("A+"));
        a->Get(0)->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &watch("A0+"));
        // The free curve's watch looks at a node of its own: it may hear after the held child went.
        NodePtr spare(new YFCurveNode("Spare", "", nullptr));
        TeardownWatch& freeWatch = watch("free");
        freeWatch.root = spare.get();
        free->CallbackRegister(&TeardownWatch::OnCurve, &freeWatch);
        TeardownWatch& c0 = watch("C0+");
        c->Get(0)->FCurveGet()->CallbackRegister(&TeardownWatch::OnCurve, &c0);
        if (destroyMidway) c0.onDestroy = [&free, a] { std::exchange(free, nullptr)->Destroy(); a->Destroy(); };
        {
            YFCurveNode::Hold hold(a);
            root->Destroy();
            // The held child has left the tree whole: its curve, keys and child stay.
            EXPECT_EQ(a->ParentGet(), nullptr);
            ASSERT_NE(a->FCurveGet(), nullptr);
            EXPECT_EQ(a->FCurveGet()->KeyGetCount(), 2);
            EXPECT_EQ(a->GetCount(), 1);
            log.push_back("hold ends");
        }
        if (free)
        {
            EXPECT_EQ(free->KeyGetCount(), 1);
            EXPECT_EQ(free->KeyGetValue(0), 3.0f);
            free->Destroy();
        }
        // Each watch reports the held child's child count, which stays 1 until it goes; its children
        // go before its curve.
        const std::vector<std::string> expected =
            destroyMidway ? std::vector<std::string>{"root:2 1", "C0+:16 1", "C0+:512 1", "free:16 0", "free:512 0",
                                                     "hold ends", "A:2 1", "A0+:16 0", "A0+:512 0", "A+:16 0",
                                                     "A+:512 0"}
                          : std::vector<std::string>{"root:2 1", "C0+:16 1", "C0+:512 1", "hold ends", "A:2 1",
                                                     "A0+:16 0", "A0+:512 0", "A+:16 0", "A+:512 0", "free:16 0",
                                                     "free:512 0"};
        EXPECT_EQ(log, expected);
    }
}

// Curves of a derived class larger than a curve (which the curve pool is not sized for) are made
// and given back through the heap, also inside a tree torn down whole.
TEST(YFCurveNodeTeardown, DerivedCurvesOfAnotherSizeGoThroughTheHeap)
{
    struct WideCurve : YFCurve
    {
        double extra[8] = {};
    };
    auto* root = new YFCurveNode("Root", "", nullptr);
    for (int i = 0; i < 20; ++i)
    {
        YFCurveNode* child = root->CreateChild(("c" + std::to_string(i)).c_str(), false);
        child->FCurveSet(i % 2 ? new WideCurve : YFCurveCreate(), false);
        Fill(*child->FCurveGet(), {{0, float(i)}, {100, 1.0f}});
    }
    EXPECT_EQ(root->Get(19)->FCurveGet()->KeyGetValue(0), 19.0f);
    YFCurve* alone = new WideCurve;
    Fill(*alone, {{0, 1.0f}});
    alone->Destroy();
    root->Destroy();
}

TEST(YFCurveNodeTeardown, DerivedNodesOfAnotherSizeGoThroughTheHeap)
{
    struct WideNode : YFCurveNode
    {
        WideNode(const char* name) : YFCurveNode(name, name, nullptr) {}
        double extra[8] = {};
    };
    auto* root = new WideNode("Root");
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        YFCurveNode* child = i % 2 ? new WideNode(name.c_str()) : new YFCurveNode(name.c_str(), "", nullptr);
        root->Add(child);
        child->Add(i % 3 ? new WideNode("x") : new YFCurveNode("x", "", nullptr));
    }
    EXPECT_EQ(root->FindRecursive("c19")->GetCount(), 1);
    root->Destroy();
}

// A live node cleared with listeners on its children: each hears its destruction while a search
// from the node still finds what is left; a listener deleting a sibling midway leaves the clearing
// in range. A container's children are only taken out and stay whole.
TEST(YFCurveNodeTeardown, ClearingALiveNodeTakesEachChildOutInTurn)
{
    for (bool container : {false, true})
    {
        SCOPED_TRACE(container);
        std::vector<std::string> log;
        NodePtr root(new YFCurveNode("Root", "", nullptr));
        if (container) root->SetContainerType(YFCurveNode::eFLAG_CONTAINER);
        std::vector<YFCurveNode*> children;
        for (int i = 0; i < 10; ++i) // past the size at which the children are indexed
        {
            children.push_back(YFCurveNodeCreate(("c" + std::to_string(i)).c_str(), "", nullptr));
            root->Add(children.back());
            children.back()->CreateChild("leaf", true);
        }
        ASSERT_NE(root->FindRecursive("c1"), nullptr);
        std::deque<TeardownWatch> watches;
        for (int i = 0; i < 10; ++i)
        {
            TeardownWatch& w = watches.emplace_back(TeardownWatch{&log, root.get(), "c" + std::to_string(i), nullptr});
            children[std::size_t(i)]->CallbackRegister(&TeardownWatch::OnNode, &w);
            const auto found = [&log, &root]
            { log.push_back(root->FindRecursive("c1") ? "c1 found" : "c1 gone"); };
            if (i == 5) w.onDestroy = [&root, found] { root->Delete(2); found(); };
            if (i == 1) w.onDestroy = found;
        }
        root->FCurveSet(YFCurveCreate(), false);
        root->Clear();
        EXPECT_EQ(root->GetCount(), 0);
        EXPECT_EQ(root->FCurveGet(), nullptr);
        EXPECT_EQ(root->FindRecursive("c1"), nullptr);
        if (!container)
        {
            const std::vector<std::string> expected = {"c9:2 9",  "c8:2 8", "c7:2 7", "c6:2 6", "c5:2 5",
                                                       "c2:2 4",  "c1 found", "c4:2 3", "c3:2 2", "c1:2 1",
                                                       "c1 gone", "c0:2 0"};
            EXPECT_EQ(log, expected);
            continue;
        }
        // Taken out, not destroyed: each child keeps its own child and goes when destroyed.
        EXPECT_TRUE(log.empty());
        for (YFCurveNode* child : children)
        {
            EXPECT_EQ(child->GetCount(), 1);
            child->Destroy();
        }
        const std::vector<std::string> expected = {"c0:2 0", "c1:2 0", "c1 gone", "c2:2 0", "c3:2 0", "c4:2 0",
                                                   "c5:2 0", "c1 gone", "c6:2 0", "c7:2 0", "c8:2 0", "c9:2 0"};
        EXPECT_EQ(log, expected);
    }
}

namespace
{
void HeardOnlyOwn(YFCurve*, YFCurveEvent*, void*) {}
void HeardOnlyOther(YFCurve*, YFCurveEvent*, void*) {}
void HeardOnlyNode(YFCurveNode*, YFCurveNodeEvent*, void*) {}
} // namespace

// Whether taking a tree apart calls one function and nothing else decides whether its listeners are
// let go quietly first: any other listener, a listener held back, a time warp, a container or a
// layer heard by another must answer no.
TEST(YFCurveNodeTeardown, HeardOnlyByOneFunctionLooksAtEveryCurveNodeAndLayer)
{
    struct Case
    {
        const char* what;
        std::function<void(YFCurveNode* root)> change;
        bool expected;
    };
    const auto leaf = [](YFCurveNode* root) { return root->Get(2)->Get(2); }; // S, Z
    const Case cases[] = {
        {"every curve heard by the function", [](YFCurveNode*) {}, true},
        {"no listener on one curve",
         [&](YFCurveNode* root) { leaf(root)->FCurveGet()->CallbackUnregister(&HeardOnlyOwn, nullptr); }, true},
        {"another function too",
         [&](YFCurveNode* root) { leaf(root)->FCurveGet()->CallbackRegister(&HeardOnlyOther, nullptr); }, false},
        {"another function only",
         [&](YFCurveNode* root)
         {
             YFCurve* curve = leaf(root)->FCurveGet();
             curve->CallbackUnregister(&HeardOnlyOwn, nullptr);
             curve->CallbackRegister(&HeardOnlyOther, nullptr);
         },
         false},
        {"callbacks held back", [&](YFCurveNode* root) { leaf(root)->FCurveGet()->CallbackEnable(false); }, false},
        {"a node listener", [&](YFCurveNode* root) { leaf(root)->CallbackRegister(&HeardOnlyNode, nullptr); }, false},
        {"a time warp",
         [&](YFCurveNode* root) { leaf(root)->TimeWarpSet(new YFCurveNode("warp", "", nullptr)); }, false},
        {"a container", [](YFCurveNode* root) { root->SetContainerType(YFCurveNode::eFLAG_CONTAINER); }, false},
        {"a layer heard by the function",
         [](YFCurveNode* root)
         {
             YFCurveNode* layer = root->Get(0)->LayerCreate(1, true);
             layer->Get(0)->FCurveGet()->CallbackRegister(&HeardOnlyOwn, nullptr);
         },
         true},
        {"a layer heard by another",
         [](YFCurveNode* root)
         {
             YFCurveNode* layer = root->Get(0)->LayerCreate(1, true);
             layer->Get(1)->FCurveGet()->CallbackRegister(&HeardOnlyOther, nullptr);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NodePtr root(MakeTransform());
        for (int i = 0; i < 3; ++i)
            for (int m = 0; m < 3; ++m)
                root->Get(i)->Get(m)->FCurveGet()->CallbackRegister(&HeardOnlyOwn, nullptr);
        ASSERT_TRUE(root->IsHeardOnlyBy(&HeardOnlyOwn));
        c.change(root.get());
        EXPECT_EQ(root->IsHeardOnlyBy(&HeardOnlyOwn), c.expected);
        // Owned again, so that the children go with the root.
        root->SetContainerType(0);
    }
}
