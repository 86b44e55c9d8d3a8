// Curve filter base: names and message tables, spans, the key range in the span, the node and
// array forms; the refusals of every filter; callbacks that destroy nodes and curves while a
// filter works on them.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/fcurve.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// Records the calls of the node and array forms and answers false to each single curve.
struct TraceFilter : YFCurveFilter
{
    // One entry per call, in call order, so a test can compare the whole visiting sequence and not
    // just which curves were reached.
    std::vector<std::string> calls;

    // The borrowed table must have at least the five entries given as the count; the tests never
    // read a message through this filter.
    TraceFilter() : YFCurveFilter("Trace", kYFCurveFilterKeySyncMessages, 5) {}
    using YFCurveFilter::NeedApply;
    // Answering false for each curve shows that a true from the node or array form is the form's
    // own answer and not gathered from the curves.
    bool NeedApply(YFCurve& curve) override
    {
        calls.push_back("need " + Name(curve));
        return false;
    }
    // The entry is recorded before the base walks on, so a parent's "node" line comes ahead of its
    // children's, although its curve is filtered after theirs. The base comes back through this
    // override for each child, which is how the children get their own lines.
    bool Apply(YFCurveNode& node, bool recursive) override
    {
        calls.push_back(std::string("node ") + node.GetName());
        return YFCurveFilter::Apply(node, recursive);
    }
    // Declaring one Apply here hides the base's other overloads of that name, so the array form is
    // repeated just to stay callable on a TraceFilter.
    bool Apply(YFCurve** curves, int count) override { return YFCurveFilter::Apply(curves, count); }
    bool Apply(YFCurve& curve) override
    {
        calls.push_back("apply " + Name(curve));
        return false;
    }
    // A curve is identified by its value cut to an integer, so curves in one test need distinct
    // whole values; MakeTree hands out 0 to 3 for this.
    static std::string Name(YFCurve& curve) { return std::to_string(static_cast<int>(curve.GetValue())); }
};

// A tree "root" (curve 0) with children "a" (curve 1, child "c" with curve 3) and "b" (curve 2).
NodePtr MakeTree()
{
    NodePtr root(new YFCurveNode("root", "root", nullptr));
    auto* a = new YFCurveNode("a", "a", nullptr);
    auto* b = new YFCurveNode("b", "b", nullptr);
    auto* c = new YFCurveNode("c", "c", nullptr);
    // The order of adding fixes the child indices: Get(0) is "a" and Get(1) is "b". Later tests
    // reach the nodes by these indices.
    root->Add(a);
    root->Add(b);
    a->Add(c);
    const std::pair<YFCurveNode*, float> curves[] = {{root.get(), 0}, {a, 1}, {b, 2}, {c, 3}};
    for (const auto& [node, value] : curves)
    {
        node->FCurveSet(YFCurveCreate(), true);
        node->FCurveGet()->SetValue(value);
    }
    return root;
}

} // namespace

TEST(YFCurveFilter, NamesAndMessageTables)
{
    using Texts = std::vector<std::string>;
    // Copies count strings out of a bare pointer table, which carries no length of its own. The
    // std::size checks at the end of the test pin the real length, so an entry added past the
    // fourth is noticed too.
    const auto texts = [](const char* const* table, int count) { return Texts(table, table + count); };
    struct Built
    {
        // A factory rather than a filter, so that a row can be copied out of the initializer list
        // and each filter is built fresh inside the loop.
        std::function<std::unique_ptr<YFCurveFilter>()> make;
        const char* name;
        Texts messages;
    };
    const Built built[] = {
        {[] { return std::make_unique<YFCurveFilterConstantKeyReducer>(); }, "Constant Key Reducer",
         {"No key", "Left unchanged"}},
        {[] { return std::make_unique<YFCurveFilterResample>(); }, "FCurve Resample", {"Bad Period", "Bad Interval"}},
        {[] { return std::make_unique<YFCurveFilterKeyReducer>(); }, "Bezier Fit/Key Reducer",
         {"No key", "Left unchanged"}},
        {[] { return std::make_unique<YFCurveFilterTimeShiftAndScale>(); }, "TimeShiftAndScaleFilter",
         {"No key", "Left unchanged"}},
        {[] { return std::make_unique<YFCurveFilterKeySync>(); }, "FCurve Key Synchronizer",
         {"No key", "Left unchanged", "Multiple key count", "Unsynched keys", "Too many curves"}},
    };
    for (const Built& b : built)
    {
        const auto filter = b.make();
        EXPECT_STREQ(filter->GetName(), b.name);
        const YError& error = filter->GetError();
        Texts messages;
        for (int i = 0; i < error.GetErrorCount(); ++i)
            messages.push_back(error.GetErrorString(i));
        // Comparing whole lists checks the order as well as the texts. The order matters because
        // the error id is an index into this table.
        EXPECT_EQ(messages, b.messages) << b.name;
        // Before any call the id is -1, which keeps "no error yet" apart from id 0, the first
        // message of the table.
        EXPECT_EQ(filter->GetLastErrorID(), -1);
        EXPECT_STREQ(filter->GetLastErrorString(), "");
    }
    // The filters still to come have their names and tables ready.
    EXPECT_STREQ(kYFCurveFilterMatrixConverterName, "FCurve Matrix Converter");
    EXPECT_EQ(texts(kYFCurveFilterMatrixConverterMessages, 4),
              (Texts{"No key", "Left unchanged",
                     "Invalid Apply method.  Use YFCurveFilterMatrixConverter::Apply(YFCurveNode&, bool)",
                     "Missing at least a transform YFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, "
                     "y, z) YFCurves"}));
    EXPECT_STREQ(kYFCurveFilterUnrollName, "Unroll Filter");
    EXPECT_EQ(texts(kYFCurveFilterUnrollMessages, 4),
              (Texts{"No key", "Left unchanged", "Need rotation curvenode", "Unexepected"}));
    EXPECT_STREQ(kYFCurveFilterGimbleKillerName, "Gimble Killer");
    EXPECT_EQ(texts(kYFCurveFilterGimbleKillerMessages, 4),
              (Texts{"No key", "Left unchanged", "Not 3 curve", "Not rotation node"}));
    EXPECT_EQ(std::size(kYFCurveFilterMatrixConverterMessages), 4u);
    EXPECT_EQ(std::size(kYFCurveFilterUnrollMessages), 4u);
    EXPECT_EQ(std::size(kYFCurveFilterGimbleKillerMessages), 4u);
}

TEST(YFCurveFilter, SpansAfterConstruction)
{
    TraceFilter base;
    EXPECT_EQ(base.GetStartTime(), YTime(0));
    EXPECT_EQ(base.GetStopTime(), YTime(0));
    base.UpdateProgressInformation(YTime(1), YTime(2)); // the base hook does nothing
    // Reset is what opens the base span: construction leaves it at 0 to 0, and only after this
    // call does it run from minus to plus infinity.
    base.Reset();
    EXPECT_EQ(base.GetStartTime(), YTime::kMinusInfinity);
    EXPECT_EQ(base.GetStopTime(), YTime::kPlusInfinity);

    YFCurveFilterConstantKeyReducer reducer;
    YFCurveFilterResample resample;
    YFCurveFilterKeyReducer keyReducer;
    YFCurveFilterKeySync sync;
    // The list type is spelled out because the four addresses have different pointer types, from
    // which a plain braced list could not deduce one element type.
    for (YFCurveFilter* filter : std::initializer_list<YFCurveFilter*>{&reducer, &resample, &keyReducer, &sync})
    {
        EXPECT_EQ(filter->GetStartTime(), YTime::kMinusInfinity) << filter->GetName();
        EXPECT_EQ(filter->GetStopTime(), YTime::kPlusInfinity) << filter->GetName();
    }
    // Its callers set the span.
    YFCurveFilterTimeShiftAndScale shift;
    EXPECT_EQ(shift.GetStartTime(), YTime(0));
    EXPECT_EQ(shift.GetStopTime(), YTime(0));
}

TEST(YFCurveFilter, KeyRangeInTheSpan)
{
    YFCurve curve;
    TraceFilter filter;
    filter.Reset();
    // Without keys there is no index to give, so both ends answer -1 whatever the span; callers
    // have to expect a negative start key.
    EXPECT_EQ(filter.GetStartKey(curve), -1);
    EXPECT_EQ(filter.GetStopKey(curve), -1);
    // The keys sit at whole seconds from 0, so in the cases below a key's index equals its time in
    // seconds.
    Fill(curve, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});

    struct Case
    {
        YTime start, stop;
        // The range is half open: startKey is the first index and stopKey is one past the last.
        // The start goes one key further back than the last key at or before it, so 3.5 finds key
        // 3 and gives 2. The stop counts the keys up to it, so 3.5 gives 4. Both are clamped: at
        // -9 seconds they give 0 and 1, which still takes in key 0.
        int startKey, stopKey;
    };
    const Case cases[] = {
        {YTime::kMinusInfinity, YTime::kPlusInfinity, 0, 5},
        {Seconds(3), YTime::kPlusInfinity, 2, 5}, // one key before the key at the start
        {Seconds(3.5), Seconds(3.5), 2, 4},       // between keys 3 and 4
        {Seconds(1), Seconds(2), 0, 3},
        {Seconds(9), Seconds(9), 3, 5},   // past the last key
        {Seconds(-9), Seconds(-9), 0, 1}, // before the first key
    };
    // One filter serves all the cases, which works because both ends of the span are set anew each
    // time.
    for (const Case& c : cases)
    {
        filter.SetStartTime(c.start);
        filter.SetStopTime(c.stop);
        EXPECT_EQ(filter.GetStartKey(curve), c.startKey) << c.start.GetSecondDouble();
        EXPECT_EQ(filter.GetStopKey(curve), c.stopKey) << c.stop.GetSecondDouble();
    }
}

TEST(YFCurveFilter, NodeFormsVisitChildrenFirstAndAlwaysAnswerTrue)
{
    NodePtr root = MakeTree();
    TraceFilter filter;
    // Trace: root is entered, then a, then c; c has no children, so curve 3 is filtered first,
    // followed by a's curve 1. Then b is entered and filtered, and root's own curve 0 comes last.
    EXPECT_TRUE(filter.Apply(*root, true));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"node root", "node a", "node c", "apply 3", "apply 1", "node b",
                                                      "apply 2", "apply 0"}));
    filter.calls.clear();
    // Without recursion the children are neither entered nor filtered; root's curve is the one
    // curve touched.
    EXPECT_TRUE(filter.Apply(*root, false));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"node root", "apply 0"}));
    filter.calls.clear();
    EXPECT_TRUE(filter.NeedApply(*root, true));
    // The order is the same children-first one, but there are no "node" lines because TraceFilter
    // does not override the node form of NeedApply. All four curves are asked, so a false does not
    // end the walk.
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"need 3", "need 1", "need 2", "need 0"}));

    // The array forms: each curve in order, nulls passed over, true whatever the curves answer.
    filter.calls.clear();
    // Get(1) is "b" with curve 2, so this order differs from the tree's. The null in the middle
    // shows that a gap does not end the loop, as curve 0 after it is still reached.
    YFCurve* curves[] = {root->Get(1)->FCurveGet(), nullptr, root->FCurveGet()};
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_TRUE(filter.NeedApply(curves, 3));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"apply 2", "apply 0", "need 2", "need 0"}));
}

// Every refusal: its result, id and text, with the curves left as they were.
TEST(YFCurveFilter, RefusalsOfEveryFilter)
{
    struct Outcome
    {
        bool result;
        // The id is the index of the message in the filter's table, while the text may be a longer
        // sentence of its own: id 0 of the constant key reducer is "No key" in the table but reads
        // "ConstantKeyReducer, No key to be filtered." here.
        int id;
        std::string text;
        bool unchanged;
    };
    const auto outcome = [](YFCurveFilter& filter, bool result, bool unchanged)
    { return Outcome{result, filter.GetLastErrorID(), filter.GetLastErrorString(), unchanged}; };
    // The call on a copy of a five-key curve (or of an empty one), compared with it afterwards.
    const auto onCurve = [&](YFCurveFilter& filter, bool withKeys, auto call)
    {
        YFCurve curve;
        if (withKeys) Fill(curve, {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 0}});
        YFCurve before;
        // The snapshot is taken after the keys are filled in and before the call, so whatever the
        // call does to the curve, filter or not, shows up as a change.
        before.CopyFrom(curve, true);
        // The call has to finish before outcome runs, because outcome reads the id and text that
        // the call left in the filter.
        const bool result = call(curve);
        return outcome(filter, result, YFCurveUtils::CompareCurve(&curve, &before));
    };
    const auto oneKey = [](YFCurve& curve) { Fill(curve, {{0, 1}}); };

    struct Case
    {
        const char* what;
        // The work is deferred so that it runs inside the loop below, where the scoped trace names
        // the case; checks made within a case get that name as well.
        std::function<Outcome()> run;
        Outcome expected;
    };
    const Case cases[] = {
        {"constant reducer, no key",
         [&]
         {
             YFCurveFilterConstantKeyReducer f;
             return onCurve(f, false, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 0, "ConstantKeyReducer, No key to be filtered.", true}},
        {"resample, period 0",
         [&]
         {
             YFCurveFilterResample f;
             YTime zero(0);
             f.SetPeriodTime(zero);
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 0, "Bad Period", true}},
        {"resample, no key and the infinite span",
         [&]
         {
             // This filter's table has no "No key" entry. With infinite ends and no keys to bound
             // them there is no interval to sample, so the refusal is the interval one.
             YFCurveFilterResample f;
             return onCurve(f, false, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "Bad Interval", true}},
        {"resample, keys on frame move the start past the stop",
         [&]
         {
             YFCurveFilterResample f;
             f.SetKeysOnFrame(true);
             const YTime period = f.GetPeriodTime();
             // Multiplying before dividing keeps the fraction: 95 / 10 on its own would be 9 in
             // integers. The span runs from 9.5 to 9.8 periods and holds no whole period, so
             // moving the start on to period 10 puts it behind the stop.
             f.SetStartTime(YTime(period.Get() * 95 / 10));
             f.SetStopTime(YTime(period.Get() * 98 / 10));
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "Bad Interval", true}},
        {"resample, more samples than a curve holds",
         [&]
         {
             YFCurveFilterResample f;
             // The period is a single tick, so the four seconds between the first and last key
             // would need a sample at each tick.
             YTime tick(1);
             f.SetPeriodTime(tick);
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "Bad Interval", true}},
        {"key reducer, one key",
         [&]
         {
             YFCurveFilterKeyReducer f;
             return onCurve(f, false,
                            [&](YFCurve& c)
                            {
                                // The key is put in after onCurve has taken its snapshot of the
                                // empty curve. That is why this case expects unchanged to be
                                // false: the difference is this key and not something the filter
                                // did.
                                oneKey(c);
                                return f.Apply(c);
                            });
         },
         {false, 1, "KeyReducer, No key were changed by filter.", false}},
        {"key reducer, span without length",
         [&]
         {
             YFCurveFilterKeyReducer f;
             // Both ends lie exactly on the key at 2 seconds. A span of zero length is refused
             // even though it touches a key, and with a text of its own under the same id 1.
             f.SetStartTime(Seconds(2));
             f.SetStopTime(Seconds(2));
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "KeyReducer, Invalid Time Span. No key were changed by filter.", true}},
        {"time shift, nothing to do",
         [&]
         {
             YFCurveFilterTimeShiftAndScale f;
             // No shift is set, and a scale of -1 alone counts as nothing asked for, so the keys
             // are not mirrored in time.
             f.SetScale(-1.0);
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "TimeShiftAndScaleFilter, No key were changed by filter.", true}},
        {"time shift, no key",
         [&]
         {
             YFCurveFilterTimeShiftAndScale f;
             // A real shift is asked for, so that the case reaches the missing keys and does not
             // rest on the "nothing to do" refusal above.
             YTime shift = Seconds(1);
             f.SetShift(shift);
             return onCurve(f, false, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 0, "TimeShiftAndScaleFilter, No key to be filtered.", true}},
        {"time shift, a key past the tick range",
         [&]
         {
             YFCurveFilterTimeShiftAndScale f;
             // Adding this to the key times would leave the tick range. The curve must come back
             // whole, with no keys moved before the refusal.
             YTime shift = YTime::kPlusInfinity;
             f.SetShift(shift);
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "TimeShiftAndScaleFilter, No key were changed by filter.", true}},
        {"time shift, keys scaled onto one tick",
         [&]
         {
             YFCurveFilterTimeShiftAndScale f;
             // The last key, at 4 seconds, would land at 4e-12 seconds, so the five keys could no
             // longer have times of their own. The filter refuses rather than merge them.
             f.SetScale(1e-12);
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "TimeShiftAndScaleFilter, No key were changed by filter.", true}},
        {"key sync, one curve",
         [&]
         {
             // Synchronising needs a second curve to compare with, so the single-curve forms, and
             // an array of one below, end in the same refusal.
             YFCurveFilterKeySync f;
             return onCurve(f, true, [&](YFCurve& c) { return f.Apply(c); });
         },
         {false, 1, "KeySyncFilter, No key were changed by filter.", true}},
        {"key sync, one curve asked whether it needs it",
         [&]
         {
             YFCurveFilterKeySync f;
             return onCurve(f, true, [&](YFCurve& c) { return f.NeedApply(c); });
         },
         {false, 1, "KeySyncFilter, No key were changed by filter.", true}},
        {"key sync, an array of one curve",
         [&]
         {
             YFCurveFilterKeySync f;
             return onCurve(f, true,
                            [&](YFCurve& c)
                            {
                                YFCurve* one[] = {&c};
                                return f.Apply(one, 1);
                            });
         },
         {false, 1, "KeySyncFilter, No key were changed by filter.", true}},
        {"key sync, 21 curves",
         [&]
         {
             YFCurveFilterKeySync f;
             return onCurve(f, true,
                            [&](YFCurve& c)
                            {
                                // Twenty empty curves and c make 21, one above the limit named in
                                // the message. The count alone decides, since the empty curves
                                // have no keys to synchronise.
                                YFCurve others[20];
                                std::vector<YFCurve*> curves{&c};
                                for (YFCurve& other : others)
                                    curves.push_back(&other);
                                return f.Apply(curves.data(), 21);
                            });
         },
         {false, 4, "KeySyncFilter, Curve count is too mush. No support above 20 curves..", true}},
        {"key sync, a node of 21 children",
         [&]
         {
             YFCurveFilterKeySync f;
             return onCurve(f, true,
                            [&](YFCurve& c)
                            {
                                NodePtr node(new YFCurveNode("R", "R", nullptr));
                                for (int i = 0; i < 21; ++i)
                                    node->Add(new YFCurveNode("X", "X", nullptr));
                                // After this the children have curves of their own, which the next
                                // line relies on when it reaches into child 0.
                                node->CreateFCurve();
                                // The keys go into a child because the node form finds its curves
                                // through the node. The children's curves count towards the limit
                                // even though recursive is false.
                                node->Get(0)->FCurveGet()->CopyFrom(c, true);
                                const bool need = f.NeedApply(*node, false);
                                EXPECT_EQ(f.GetLastErrorID(), 4);
                                // Apply runs only when NeedApply answered false. A true from
                                // either one makes the case's result true and fails it, and the id
                                // compared at the end is the one Apply left.
                                return need || f.Apply(*node, false);
                            });
         },
         {false, 4, "KeySyncFilter, Curve count is too mush. No support above 20 curves..", true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Outcome got = c.run();
        EXPECT_EQ(got.result, c.expected.result);
        EXPECT_EQ(got.id, c.expected.id);
        EXPECT_EQ(got.text, c.expected.text);
        EXPECT_EQ(got.unchanged, c.expected.unchanged);
    }
}

// A curve's listener destroys the whole tree while a filter works through it: the nodes are
// held until the filter is done with them.
TEST(YFCurveFilter, ListenerDestroyingTheTreeDuringTheNodeForm)
{
    // The NodePtr gives the tree up here because the listener destroys it; leaving it owned would
    // destroy it a second time at the end of the test.
    YFCurveNode* root = MakeTree().release();
    // Every curve gets keys, so the time shift has something to move on each one and the listener
    // on the deepest curve is sure to hear an edit.
    for (YFCurveNode* node : {root, root->Get(0), root->Get(1), root->Get(0)->Get(0)})
        Fill(*node->FCurveGet(), {{0, 0}, {1, 1}});
    struct Destroyer
    {
        YFCurveNode* root;
        bool done = false;
        static void Callback(YFCurve*, YFCurveEvent* event, void* data)
        {
            auto* self = static_cast<Destroyer*>(data);
            if (self->done || (event->mType & YFCurveEvent::eDESTROY)) return;
            // Set before Destroy, since tearing down the tree can raise further events on this
            // same curve and bring the callback back in.
            self->done = true;
            self->root->Destroy();
        }
    } destroyer{root};
    NodeRecorder heard;
    heard.Attach(root);
    // The listener sits on c, whose curve is filtered first. The tree is thus destroyed while a, b
    // and root are all still waiting for their turn.
    root->Get(0)->Get(0)->FCurveGet()->CallbackRegister(&Destroyer::Callback, &destroyer);

    YFCurveFilterTimeShiftAndScale shift;
    YTime oneSecond = Seconds(1);
    shift.SetShift(oneSecond);
    // From here on root must not be used by the test: the pointer is stale once the listener has
    // run. What happened is read from destroyer and heard, which live outside the tree.
    EXPECT_TRUE(shift.Apply(*root, true));
    EXPECT_TRUE(destroyer.done);
    ASSERT_FALSE(heard.events.empty());
    // The event type is a set of bits, so the destroy bit is masked out before comparing. Being
    // the last event, it shows that root was not touched audibly after its destruction.
    EXPECT_EQ(heard.events.back().type & YFCurveNodeEvent::eDESTROY, YFCurveNodeEvent::eDESTROY);
}

// A listener of one curve of an array destroys a later curve of the same array: the filter
// leaves that curve alone.
TEST(YFCurveFilter, ListenerDestroyingAnotherCurveOfTheArray)
{
    struct Destroyer
    {
        YFCurve* victim;
        static void Callback(YFCurve*, YFCurveEvent* event, void* data)
        {
            auto* self = static_cast<Destroyer*>(data);
            if (!self->victim || (event->mType & YFCurveEvent::eDESTROY)) return;
            // The pointer is cleared before Destroy is called, so an event raised on the way finds
            // no victim and the curve is destroyed once. The null also tells the test that the
            // listener ran.
            std::exchange(self->victim, nullptr)->Destroy();
        }
    };
    const auto flat = [](YFCurve& curve) { Fill(curve, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}); };

    {
        YFCurve first;
        // The victim comes from YFCurveCreate because the listener ends its life with Destroy,
        // which a curve on the stack could not survive.
        YFCurve* second = YFCurveCreate();
        flat(first);
        flat(*second);
        Destroyer destroyer{second};
        first.CallbackRegister(&Destroyer::Callback, &destroyer);
        YFCurve* curves[] = {&first, second};
        YFCurveFilterConstantKeyReducer reducer;
        EXPECT_TRUE(reducer.Apply(curves, 2));
        EXPECT_EQ(destroyer.victim, nullptr);
        // A key goes only if its neighbours up to two places away are equally flat. Keys 2 and 3
        // have the value 2 of key 4 within reach and stay, while keys 0 and 1 see nothing but 1
        // and go.
        EXPECT_EQ(TimesOf(first), (std::vector<double>{2, 3, 4}));
    }
    {
        // The key sync closes the bulk edits one curve after the other.
        YFCurve first;
        YFCurve* second = YFCurveCreate();
        YFCurve third;
        Fill(first, {{0, 1}, {2, 1}});
        Fill(*second, {{1, 5}});
        Fill(third, {{3, 7}});
        Destroyer destroyer{second};
        first.CallbackRegister(&Destroyer::Callback, &destroyer);
        YFCurve* curves[] = {&first, second, &third};
        YFCurveFilterKeySync sync;
        EXPECT_TRUE(sync.Apply(curves, 3));
        EXPECT_EQ(destroyer.victim, nullptr);
        // Time 1 exists only in the destroyed curve, yet third has it. The times of all three
        // curves were therefore gathered and written before first's listener was heard, and
        // closing the edits merely has to pass over the lost curve.
        EXPECT_EQ(TimesOf(third), (std::vector<double>{0, 1, 2, 3}));
    }
    {
        // The key reducer synchronises what is left of the array after reducing it.
        YFCurve first;
        YFCurve* second = YFCurveCreate();
        YFCurve third;
        Fill(first, {{0, 0}, {1, 5}, {2, 0}});
        Fill(*second, {{0, 0}, {1, 5}, {2, 0}});
        Fill(third, {{0, 0}, {0.5, 3}, {2, 0}});
        Destroyer destroyer{second};
        first.CallbackRegister(&Destroyer::Callback, &destroyer);
        YFCurve* curves[] = {&first, second, &third};
        YFCurveFilterKeyReducer reducer;
        // The peaks of 5 and 3 are far above this precision, so the reduction cannot drop them.
        reducer.SetPrecision(0.01);
        reducer.SetKeySync(true);
        EXPECT_TRUE(reducer.Apply(curves, 3));
        EXPECT_EQ(destroyer.victim, nullptr);
        // First peaks at 1 second and third at 0.5, so reduction alone would leave them with
        // different key times. Equal times show that the synchronising step still ran over the two
        // curves that remain.
        EXPECT_EQ(TimesOf(first), TimesOf(third));
    }
}
