// Key sync filter: the query, the synchronisation of a group over spans, the node forms, the
// shapes it keeps, and the one-curve-at-a-time form against the key-by-key one.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurveutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

struct SyncProbe : YFCurveFilterKeySync
{
    using YFCurveFilterKeySync::Synchronize;
};

// X keyed at 0 and 10 s, Y at 0, 5 and 10 s, Z at 0 and 10 s.
struct Group
{
    YFCurve x, y, z;
    YFCurve* curves[3] = {&x, &y, &z};
    Group()
    {
        Fill(x, {{0, 0}, {10, 10}});
        Fill(y, {{0, 1}, {5, 7}, {10, 1}});
        Fill(z, {{0, 4}, {10, -4}});
    }
};

} // namespace

TEST(YFCurveFilterKeySync, KeysAtEveryTimeWithTheCurvesOwnValues)
{
    Group g;
    YFCurve before;
    before.CopyFrom(g.x, true);
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.NeedApply(g.curves, 3));
    EXPECT_EQ(sync.GetLastErrorID(), 2);
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, Key count is different in the Curves to be filtered.");

    EXPECT_TRUE(sync.Apply(g.curves, 3));
    for (YFCurve* curve : g.curves)
        EXPECT_EQ(TimesOf(*curve), (std::vector<double>{0, 5, 10}));
    EXPECT_FLOAT_EQ(g.x.KeyGetValue(1), before.Evaluate(Seconds(5)));
    // The added key keeps the shape of its curve.
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(g.x.Evaluate(Seconds(i * 0.25)), before.Evaluate(Seconds(i * 0.25)), 1e-4) << i;

    // Synchronised: no need and no error; applying again changes no value.
    sync.GetError().ClearLastError();
    EXPECT_FALSE(sync.NeedApply(g.curves, 3));
    EXPECT_EQ(sync.GetLastErrorID(), -1);
    const std::vector<float> values = ValuesOf(g.z);
    EXPECT_TRUE(sync.Apply(g.curves, 3));
    EXPECT_EQ(ValuesOf(g.z), values);

    // Same counts, other times.
    g.z.KeyMove(1, Seconds(6));
    EXPECT_TRUE(sync.NeedApply(g.curves, 3));
    EXPECT_EQ(sync.GetLastErrorID(), 3);
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, keys are not synchronized.");
}

TEST(YFCurveFilterKeySync, SpansAndKeylessCurves)
{
    struct Case
    {
        YTime start, stop;
        std::vector<double> xTimes;
    };
    const Case cases[] = {
        {Seconds(4), Seconds(8), {0, 5, 10}},
        {Seconds(5), Seconds(5), {0, 5, 10}},
        {Seconds(6), Seconds(10), {0, 10}},
        {YTime::kMinusInfinity, Seconds(4), {0, 10}},
        {Seconds(5) + YTime(1), YTime::kPlusInfinity, {0, 10}},
    };
    for (const Case& c : cases)
    {
        Group g;
        YFCurveFilterKeySync sync;
        sync.SetStartTime(c.start);
        sync.SetStopTime(c.stop);
        EXPECT_TRUE(sync.Apply(g.curves, 3));
        EXPECT_EQ(TimesOf(g.x), c.xTimes) << c.start.GetSecondDouble() << " " << c.stop.GetSecondDouble();
        EXPECT_EQ(TimesOf(g.y), (std::vector<double>{0, 5, 10}));
    }

    // A curve without keys gets a key at every time, with its default value.
    Group g;
    YFCurve empty;
    empty.SetValue(2.5f);
    YFCurve* curves[] = {&g.y, &empty};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(TimesOf(empty), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(ValuesOf(empty), (std::vector<float>{2.5f, 2.5f, 2.5f}));
}

// A key one tick after a synchronised time stays in its own curve; the key after it is still
// synchronised.
TEST(YFCurveFilterKeySync, KeyOneTickAfterASynchronisedTime)
{
    YFCurve a, b;
    a.KeyAdd(YTime(0), MakeKey(0));
    a.KeyAdd(YTime(1), MakeKey(1));
    a.KeyAdd(Seconds(5), MakeKey(5));
    b.KeyAdd(YTime(0), MakeKey(0));
    b.KeyAdd(Seconds(10), MakeKey(10));
    YFCurve* curves[] = {&a, &b};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(TimesOf(b), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(a.KeyGetCount(), 4);
}

TEST(YFCurveFilterKeySync, NodeOfUpTo20Children)
{
    for (int children : {20, 21})
    {
        NodePtr node(new YFCurveNode("R", "R", nullptr));
        for (int i = 0; i < children; ++i)
            node->Add(new YFCurveNode("X", "X", nullptr));
        node->CreateFCurve();
        // A child without a curve has no keys to give or take.
        node->Get(children - 1)->FCurveSet(nullptr, true);
        node->Get(0)->FCurveGet()->KeyAdd(Seconds(1), MakeKey(3));
        node->Get(children - 2)->FCurveGet()->KeyAdd(Seconds(2), MakeKey(4));

        YFCurveFilterKeySync sync;
        const bool accepted = children <= YFCurveFilterKeySync::kMaxCurves;
        EXPECT_EQ(sync.NeedApply(*node, true), accepted) << children;
        EXPECT_EQ(sync.Apply(*node, true), accepted) << children;
        EXPECT_EQ(node->Get(1)->FCurveGet()->KeyGetCount(), accepted ? 2 : 0) << children;
        EXPECT_EQ(sync.GetLastErrorID(), accepted ? 2 : 4) << children;
    }
}

// Synchronises copies of the models key by key and one curve at a time, and compares keys, events,
// update ids and memory.
static void ExpectFormsEqual(const std::vector<std::unique_ptr<YFCurve>>& models, YTime start, YTime stop)
{
    const std::size_t count = models.size();
    std::vector<std::unique_ptr<Recorder>> recorders[2];
    std::vector<std::unique_ptr<YFCurve>> groups[2];
    std::vector<CurveState> states[2];
    int memory[2];
    for (int form = 0; form < 2; ++form)
    {
        std::vector<YFCurve*> curves;
        for (const auto& model : models)
        {
            recorders[form].push_back(std::make_unique<Recorder>());
            groups[form].push_back(std::make_unique<YFCurve>());
            groups[form].back()->CopyFrom(*model, true);
            recorders[form].back()->Attach(*groups[form].back());
            curves.push_back(groups[form].back().get());
        }
        SyncProbe sync;
        sync.SetStartTime(start);
        sync.SetStopTime(stop);
        const int before = GetRecordingMemory();
        EXPECT_TRUE(sync.Synchronize(curves.data(), static_cast<int>(count), form == 1));
        memory[form] = GetRecordingMemory() - before;
        for (YFCurve* curve : curves)
            states[form].push_back(CurveState::Of(*curve));
    }
    EXPECT_EQ(memory[0], memory[1]);
    for (std::size_t c = 0; c < count; ++c)
    {
        EXPECT_TRUE(states[0][c] == states[1][c]) << "curve " << c;
        EXPECT_EQ(recorders[0][c]->deliveries, recorders[1][c]->deliveries) << "curve " << c;
    }
}

// Each curve keyed in one pass with its tail aside gives the keys, events, update ids and memory
// of the key-by-key form, over groups drawn from the times and values that matter.
TEST(YFCurveFilterKeySync, OneCurveAtATimeEqualsKeyByKey)
{
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE(seed);
        KeyDraw draw(seed);
        std::vector<std::unique_ptr<YFCurve>> models;
        for (int c = draw.Int(2, 5); c > 0; --c)
        {
            auto model = std::make_unique<YFCurve>();
            const int keys = draw.Int(0, 6) == 0 ? 0 : draw.Int(1, 120);
            YTime from = Frame(draw.Int(-30, 30));
            if (draw.Int(0, 9) == 0) from = YTime::kMinusInfinity;
            draw.Fill(*model, keys, from, kFrame * draw.Int(1, 4));
            if (draw.Int(0, 9) == 0) model->KeyAdd(YTime::kPlusInfinity, MakeKey(1));
            Extrapolate(*model, static_cast<unsigned>(draw.Int(1, 4)), static_cast<unsigned long>(draw.Int(0, 9)),
                        static_cast<unsigned>(draw.Int(1, 4)), static_cast<unsigned long>(draw.Int(0, 9)));
            models.push_back(std::move(model));
        }
        YTime start = YTime::kMinusInfinity, stop = YTime::kPlusInfinity;
        if (draw.Int(0, 2) == 0)
        {
            start = Frame(draw.Int(-30, 60));
            stop = start + Frame(draw.Int(0, 120));
        }
        ExpectFormsEqual(models, start, stop);
    }
    // The only new key of a long curve lies before its first key, where its repeating
    // extrapolation reads its last key.
    std::vector<std::unique_ptr<YFCurve>> models;
    models.push_back(std::make_unique<YFCurve>());
    models.push_back(std::make_unique<YFCurve>());
    for (int i = 0; i < 100; ++i)
        models[0]->KeyAdd(Frame(30 + i), MakeKey(static_cast<float>(i % 7)));
    Extrapolate(*models[0], YFCURVE_EXTRAPOLATION_REPETITION, 5, YFCURVE_EXTRAPOLATION_CONSTANT, 0);
    models[1]->KeyAdd(Frame(1), MakeKey(3));
    ExpectFormsEqual(models, YTime::kMinusInfinity, YTime::kPlusInfinity);
}
