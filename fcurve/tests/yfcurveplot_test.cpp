// Plotting in layers: the sample times, time warps, plotted curves matching the layered evaluation,
// the destinations and who owns the curves, resetting and removing layers, solving for a layer, the
// smart plot and its repairs, and listeners that destroy the node meanwhile.
#include "fcurve/tests/yfcurvelayertest.h"
#include "fcurve/yfcurvelayers.h"
#include "fcurve/yfcurveplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// A node with only its own curve, holding the keys.
YFCurveNode* Leaf(std::initializer_list<KeySpec> keys)
{
    auto* node = new YFCurveNode("V", "V", nullptr, YFCurveNode::eLAYER_ADDITIVE);
    node->CreateFCurve();
    Fill(*node->FCurveGet(), keys);
    return node;
}

// A time warp whose curve holds the keys (times and values in seconds).
YFCurveNode* Warp(std::initializer_list<KeySpec> keys)
{
    YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
    warp->CreateFCurve();
    Fill(*warp->FCurveGet(), keys);
    return warp;
}

// A node of the same shape with empty curves, to receive plotted curves.
YFCurveNode* EmptyLike(YFCurveNode* node)
{
    return node->CloneTemplate(false, false, true, 0);
}

void Plot(YFCurveNode* node, unsigned flags, double start, double stop, double period,
          YFCurveNode* target = nullptr, const YArrayTemplate<int>* list = nullptr, int b = 0,
          const YSmartPlotOptions* options = nullptr, YFCurveNode* solve = nullptr)
{
    YFCurve_PlotInLayers(node, list, b, flags, Seconds(start), Seconds(stop), Seconds(period), target, solve,
                         true, options);
}

std::vector<double> OwnValues(YFCurveNode* layer, double seconds)
{
    double out[4];
    const int n = layer->EvaluateSpecificLayer(out, 4, Seconds(seconds), layer->GetLayerId());
    return std::vector<double>(out, out + n);
}

// A translation channel with keyed layers 0, 1 and 2 over 0 to 3 s.
YFCurveNode* LayeredTranslation()
{
    YFCurveNode* node = MakeChannel("T", YDataTypeLclTranslation::DataType);
    KeyAt(node, 0, {1, 2, 3});
    KeyAt(node, 3, {4, 5, 6});
    for (int id : {1, 2})
    {
        node->CreateLayerAt(id);
        KeyAt(node->LayerGet(id), 0, {10.0 * id, 0, -1});
        KeyAt(node->LayerGet(id), 3, {20.0 * id, 1, 0});
    }
    return node;
}

} // namespace

TEST(YFCurvePlot, SamplesEveryPeriodUpToTheFirstPastStop)
{
    struct Case
    {
        double start, stop;
        std::vector<double> times;
    };
    const Case cases[] = {
        {0, 1, {0, 0.25, 0.5, 0.75, 1.0, 1.25}},
        {0, 0.9, {0, 0.25, 0.5, 0.75, 1.0}},
        {0.5, 0.5, {0.5, 0.75}},
        {1, 0, {7}}, // start after stop: nothing sampled, nothing changed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stop);
        NodePtr node(Leaf({{0, 0, kLinear}, {1, 10, kLinear}}));
        NodePtr target(Leaf({{7, 7}}));
        Plot(node.get(), 0, c.start, c.stop, 0.25, target.get());
        EXPECT_EQ(TimesOf(*target->FCurveGet()), c.times);
        for (double t : c.times)
        {
            if (t == 7) continue; // the target's own key
            EXPECT_NEAR(target->FCurveGet()->Evaluate(Seconds(t)), std::min(t, 1.0) * 10, 1e-5);
        }
    }
}

TEST(YFCurvePlot, RefusedSpansAndPeriodsChangeNothing)
{
    NodePtr node(Leaf({{0, 0}, {1, 10}}));
    const int before = GetRecordingMemory();
    for (YTime stop : {Seconds(1), YTime::kPlusInfinity})
        for (YTime period : {Seconds(0), Seconds(-1), Seconds(0.5)})
        {
            if (stop == Seconds(1) && period == Seconds(0.5)) continue;
            YFCurve_PlotInLayers(node.get(), nullptr, 0, YFCURVE_PLOT_REPLACE_LAYER, Seconds(0), stop, period,
                                 nullptr, nullptr, false, nullptr);
            EXPECT_EQ(TimesOf(*node->FCurveGet()), (std::vector<double>{0, 1}));
        }
    EXPECT_EQ(GetRecordingMemory(), before);
}

TEST(YFCurvePlot, SamplesThroughTheTimeWarp)
{
    NodePtr node(Leaf({{0, 0, kLinear}, {4, 40, kLinear}}));
    node->TimeWarpSet(Warp({{0, 0, kLinear}, {10, 20, kLinear}}));
    NodePtr target(Leaf({}));
    Plot(node.get(), 0, 0, 1, 0.5, target.get());
    EXPECT_EQ(TimesOf(*target->FCurveGet()), (std::vector<double>{0, 0.5, 1.0, 1.5}));
    EXPECT_NEAR(target->FCurveGet()->KeyGetValue(1), 10, 1e-5); // the layers' value at 1 s
}

// The plotted curves, evaluated at each sample time, give what the layered, warped node gives.
TEST(YFCurvePlot, PlottedCurvesMatchTheLayeredEvaluation)
{
    struct Case
    {
        const char* name;
        YDataType* type;
        std::vector<std::vector<double>> layers; // keyed at 0, 1.3 and 2.9 s (scaled per time)
    };
    const Case cases[] = {
        {"translation", YDataTypeLclTranslation::DataType, {{1, 2, 3}, {-4, 0.5, 2}, {7, -1, 0.25}}},
        {"scaling", YDataTypeLclScaling::DataType, {{1, 2, 3}, {0.5, 1.5, 2}, {2, 0.75, 1.25}}},
        {"rotation", YDataTypeLclRotation::DataType, {{10, 20, 170}, {-40, 80, 70}, {5, -60, 33}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node(MakeChannel("N", c.type));
        for (int id = 0; id < 3; ++id)
        {
            node->CreateLayerAt(id);
            YFCurveNode* layer = node->LayerGet(id);
            for (double t : {0.0, 1.3, 2.9})
            {
                std::vector<double> values = c.layers[static_cast<std::size_t>(id)];
                for (double& v : values)
                    v *= 1 + t * (id + 1) / 3;
                KeyAt(layer, t, values);
            }
        }
        node->TimeWarpSet(Warp({{0, 0}, {1, 1.8}, {2.5, 2.2}, {3, 3}}));
        NodePtr target(EmptyLike(node.get()));
        Plot(node.get(), 0, 0, 2.9, 1.0 / 30, target.get());

        const std::vector<double> times = TimesOf(*target->Get(0)->FCurveGet());
        ASSERT_EQ(times.size(), 89u);
        for (double t : times)
        {
            double plotted[3], layered[3];
            target->Evaluate(plotted, Seconds(t));
            node->GeneralEvaluate(layered, Seconds(t));
            if (c.type == YDataTypeLclRotation::DataType)
                ExpectNearValues(MatrixOf(plotted).data(), MatrixOf(layered), 1e-5);
            else
                ExpectNearValues(plotted, {layered[0], layered[1], layered[2]},
                                 1e-5 * std::fabs(layered[0]) + 1e-5);
        }
    }
}

TEST(YFCurvePlot, ReplacingLayerCurvesKeepsTheirColours)
{
    NodePtr node(LayeredTranslation());
    const float red[3] = {1, 0, 0};
    node->Get(0)->FCurveGet()->SetColor(red);
    node->Get(0)->FCurveGet()->SetWasData(2);
    double before[3];
    node->GeneralEvaluate(before, Seconds(1.5));
    YFCurve* old = node->Get(0)->FCurveGet();
    Plot(node.get(), YFCURVE_PLOT_REPLACE_LAYER, 0, 3, 0.5);
    YFCurve* plotted = node->Get(0)->FCurveGet();
    EXPECT_NE(plotted, old);
    EXPECT_EQ(std::vector<float>(plotted->GetColor(), plotted->GetColor() + 3),
              (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(plotted->GetWasData(), 2);
    EXPECT_EQ(plotted->KeyGetCount(), 8);                         // 0 to 3 s, then 3.5 s
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 1, 2})); // layers stay without flags 2 and 4

    // Layer b is made where the chain lacks it.
    Plot(node.get(), YFCURVE_PLOT_REPLACE_LAYER, 0, 3, 0.5, nullptr, nullptr, 4);
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(node->LayerGet(4)->Get(1)->FCurveGet()->KeyGetCount(), 8);
}

// Merging layers into the base: the node shows the same values, the merged layers are gone or
// neutral inside the span, and keep their keys outside it.
TEST(YFCurvePlot, MergingLayersIntoTheBase)
{
    constexpr unsigned kReset = YFCURVE_PLOT_RESET_LAYERS;
    constexpr unsigned kRemove = YFCURVE_PLOT_REMOVE_LAYERS;
    constexpr unsigned kReplace = YFCURVE_PLOT_REPLACE_LAYER;
    struct Case
    {
        const char* name;
        unsigned flags;
        std::vector<int> list; // empty: no list
        std::vector<int> layers;
    };
    const Case cases[] = {
        {"reset every other layer", kReset | kReplace, {}, {0, 1, 2}},
        {"reset the listed layers", kReset | kReplace, {0, 2}, {0, 1, 2}},
        {"remove the listed layers", kRemove | kReplace, {0, 1, 2}, {0}},
        {"reset wins over removal", kReset | kRemove | kReplace, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node(LayeredTranslation());
        const YArrayTemplate<int> list = ListOf(c.list);
        const YArrayTemplate<int>* listed = c.list.empty() ? nullptr : &list;
        double before[3] = {0, 0, 0};
        YFCurve_CandidateEvaluateInLayersRecursive(node.get(), before, Seconds(1.5), listed, 0, nullptr);
        Plot(node.get(), c.flags, 1, 2, 0.25, nullptr, listed);
        EXPECT_EQ(LayerIds(node.get()), c.layers);
        EXPECT_EQ(TimesOf(*node->Get(0)->FCurveGet()), (std::vector<double>{1, 1.25, 1.5, 1.75, 2, 2.25}));
        ExpectNearValues(OwnValues(node.get(), 1.5).data(), {before[0], before[1], before[2]}, 1e-5);
        for (YFCurveNode* layer = node->LayerGet(); layer; layer = layer->LayerGet())
        {
            const bool reset = listed == nullptr || list.Find(layer->GetLayerId()) >= 0;
            SCOPED_TRACE(layer->GetLayerId());
            EXPECT_EQ(OwnValues(layer, 1.5) == std::vector<double>(3, 0.0), reset);
            EXPECT_EQ(layer->Get(0)->FCurveGet()->KeyGetTime(0), Seconds(0));
            EXPECT_EQ(layer->Get(0)->FCurveGet()->KeyGetValue(0), 10.0f * layer->GetLayerId());
        }
    }
}

TEST(YFCurvePlot, MergingASpanIntoALayer)
{
    NodePtr node(LayeredTranslation());
    const YArrayTemplate<int> list = ListOf({1, 2});
    // Layer 2 takes, between 1 and 2 s, the combination of layers 1 and 2; flag 2 removes layer 1
    // but not layer b.
    double merged[3] = {0, 0, 0};
    YFCurve_CandidateEvaluateInLayersRecursive(node.get(), merged, Seconds(1.5), &list, 0, nullptr);
    Plot(node.get(), YFCURVE_PLOT_MERGE_SPAN | YFCURVE_PLOT_REMOVE_LAYERS, 1, 2, 0.25, nullptr, &list, 2);
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 2}));
    YFCurve* x = node->LayerGet(2)->Get(0)->FCurveGet();
    EXPECT_EQ(x->KeyGetTime(0), Seconds(0));
    EXPECT_EQ(x->KeyGetTime(x->KeyGetCount() - 1), Seconds(3));
    ExpectNearValues(OwnValues(node->LayerGet(2), 1.5).data(), {merged[0], merged[1], merged[2]}, 1e-4);
}

// Whatever the destinations, every plotted curve has one owner: a target beside layer b gets
// copies, and curves nobody takes are freed.
TEST(YFCurvePlot, EveryPlottedCurveHasOneOwner)
{
    const int memory = GetRecordingMemory();
    {
        NodePtr node(LayeredTranslation());
        Plot(node.get(), 0, 0, 3, 0.1); // no destination
        NodePtr target(EmptyLike(node.get()));
        Plot(node.get(), YFCURVE_PLOT_REPLACE_LAYER, 0, 3, 0.5, target.get(), nullptr, 1);
        for (int i = 0; i < 3; ++i)
        {
            YFCurve* mine = target->Get(i)->FCurveGet();
            YFCurve* layers = node->LayerGet(1)->Get(i)->FCurveGet();
            EXPECT_NE(mine, layers);
            EXPECT_EQ(TimesOf(*mine), TimesOf(*layers));
            EXPECT_EQ(ValuesOf(*mine), ValuesOf(*layers));
        }
        NodePtr second(EmptyLike(node.get()));
        Plot(node.get(), YFCURVE_PLOT_MERGE_SPAN, 0, 3, 0.5, second.get(), nullptr, 0);
        EXPECT_EQ(TimesOf(*second->Get(0)->FCurveGet()).size(), 8u);
    }
    EXPECT_EQ(GetRecordingMemory(), memory);
}

// With a solve node, layer b takes the values that make the layers combine to the solve node's.
TEST(YFCurvePlot, SolvingForALayer)
{
    for (YDataType* type : {YDataTypeLclTranslation::DataType, YDataTypeLclScaling::DataType})
    {
        SCOPED_TRACE(type->GetName());
        NodePtr node(Layered("N", type, {{0, {2, 3, 4}}, {1, {0.5, 0.5, 0.5}}, {2, {1.5, 2, 4}}}));
        NodePtr wanted(MakeChannel("W", type));
        KeyAt(wanted.get(), 0, {1, 2, 3});
        KeyAt(wanted.get(), 1, {-5, 8, 0.5});
        Plot(node.get(), YFCURVE_PLOT_REPLACE_LAYER, 0, 1, 0.125, nullptr, nullptr, 1, nullptr, wanted.get());
        for (double t : TimesOf(*node->LayerGet(1)->Get(0)->FCurveGet()))
        {
            double combined[3], expected[3];
            node->GeneralEvaluate(combined, Seconds(t));
            wanted->Evaluate(expected, Seconds(t));
            ExpectNearValues(combined, {expected[0], expected[1], expected[2]}, 1e-4);
        }
    }
}

TEST(YFCurvePlot, SmartPlotKeepsTheSourceKeys)
{
    YSmartPlotOptions options;
    options.mEnabled = true;
    const double step = 1.0 / 120;
    struct Case
    {
        const char* name;
        bool usePlot, repairs;
        std::vector<double> times;
    };
    const Case cases[] = {
        // One step either side of each source key; the sample past stop is 1 s + step.
        {"dense",
         true,
         false,
         {0, step, 0.25, 0.4 - step, 0.4, 0.4 + step, 0.5, 0.75, 1 - step, 1.0, 1 + step}},
        {"smart", false, false, {0, 0.4, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node(Leaf({{0, 0}, {0.4, 8}, {1, 3}}));
        NodePtr target(Leaf({}));
        options.mUsePlotResult = c.usePlot;
        options.mBreakTangents = options.mIncreaseFidelity = c.repairs;
        Plot(node.get(), 0, 0, 1, 0.25, target.get(), nullptr, 0, &options);
        const std::vector<double> times = TimesOf(*target->FCurveGet());
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-9) << i;
    }

    // Through a warp the smart keys drift from the dense plot: the repairs add keys and break tangents.
    NodePtr node(Leaf({{0, 0}, {0.4, 8}, {1, 3}}));
    node->TimeWarpSet(Warp({{0, 0}, {0.5, 0.9}, {1, 1}}));
    NodePtr target(Leaf({}));
    options.mUsePlotResult = false;
    options.mBreakTangents = options.mIncreaseFidelity = true;
    Plot(node.get(), 0, 0, 1, 0.25, target.get(), nullptr, 0, &options);
    const std::vector<double> times = TimesOf(*target->FCurveGet());
    EXPECT_GT(times.size(), 3u);
    for (double t : {0.0, 0.4, 1.0})
        EXPECT_NE(std::find_if(times.begin(), times.end(), [&](double k) { return std::fabs(k - t) < 1e-9; }),
                  times.end());
}

TEST(YFCurvePlot, NextSmartPlotTime)
{
    NodePtr a(Leaf({{0, 0}, {1, 0}, {2, 0}}));
    NodePtr b(Leaf({{1, 0}, {3, 0}}));
    YFCurveSmartMergeInfos cursors[8];
    cursors[0].mFCurve = a->FCurveGet();
    cursors[2].mFCurve = b->FCurveGet();
    cursors[5].mFCurve = b->FCurveGet(); // second layer, channel 1
    YArrayTemplate<int> channels;
    channels.Add(3);
    YTime next;
    struct Step
    {
        double time;
        double next;
        std::vector<int> channels;
    };
    const Step steps[] = {
        {0, 1, {0, 2, 1}}, {1, 2, {0}}, {2, 3, {2, 1}}, {3, -1, {2, 1}}, // exhausted: the list stays
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.time);
        const YTime got = GetNextSmartPlotTime(next, Seconds(s.time), cursors, 2, &channels);
        EXPECT_EQ(got, next);
        EXPECT_EQ(got, s.next < 0 ? YTime::kPlusInfinity : Seconds(s.next));
        EXPECT_EQ(std::vector<int>(channels.GetArray(), channels.GetArray() + channels.GetCount()),
                  s.channels);
    }
}

TEST(YFCurvePlot, BreakingTangentsAgainstAReference)
{
    NodePtr reference(Leaf({{0, 0, kLinear}, {1, 10, kLinear}, {2, 0, kLinear}}));
    YFCurve* ref = reference->FCurveGet();
    const YTime step = Seconds(0.01);
    {
        NodePtr node(Leaf({{0, 0}, {1, 10}, {2, 0}}));
        YFCurve* curve = node->FCurveGet();
        YFCURVE_BreakTangentAt(1, curve, ref, YTime(0), 1.0); // no step: nothing
        YFCURVE_BreakTangentAt(5, curve, ref, step, 1.0);     // no such key
        EXPECT_EQ(curve->KeyGetTangeantMode(1), kAuto);
        YFCURVE_BreakTangentAt(1, curve, ref, step, 1.0);
        EXPECT_EQ(curve->KeyGetTangeantMode(1), kBreak);
        EXPECT_NEAR(curve->KeyGetLeftDerivative(1), 10, 1e-3);
        EXPECT_NEAR(curve->KeyGetRightDerivative(1), -10, 1e-3);
    }
    {
        // The whole tree, each key against the matching reference curve; slopes within the
        // tolerance stay.
        NodePtr node(Leaf({{0, 0}, {1, 10}, {2, 0}}));
        YFCURVE_BreakTangents(node.get(), reference.get(), step, 100.0);
        EXPECT_EQ(node->FCurveGet()->KeyGetTangeantMode(1), kAuto);
        YFCURVE_BreakTangents(node.get(), reference.get(), step, 1.0);
        // The end keys' auto slopes are the reference's secants already.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(node->FCurveGet()->KeyGetTangeantMode(i), i == 1 ? kBreak : kAuto) << i;
    }
}

TEST(YFCurvePlot, IncreasingFidelity)
{
    NodePtr reference(Leaf({{0, 0, kLinear}, {1, 10, kLinear}}));
    YFCurve* ref = reference->FCurveGet();
    const YTime step = Seconds(1.0 / 120);
    {
        NodePtr node(Leaf({{0, 0, kConstant}, {1, 10, kConstant}}));
        YFCurve* curve = node->FCurveGet();
        YFCURVE_IncreaseFidelityRecursive(Seconds(0), Seconds(1.0 / 60), curve, ref, 0.01, 2, false, step,
                                          1.0, false, nullptr, nullptr); // parts of 1/120 s: nothing
        EXPECT_EQ(curve->KeyGetCount(), 2);
        // Halving down to parts of 1/64 s, the last longer than 1/120 s: a key every 1/64 s.
        YFCURVE_IncreaseFidelityRecursive(Seconds(0), Seconds(1), curve, ref, 0.01, 2, false, step, 1.0,
                                          false, nullptr, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 65);
        for (int i = 0; i < 65; ++i)
            EXPECT_NEAR(curve->KeyGetValue(i), ref->Evaluate(curve->KeyGetTime(i)), 1e-4) << i;
    }
    {
        // Over a tree: the siblings get each key too.
        NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
        KeyAt(node.get(), 0, {0, 0, 0});
        KeyAt(node.get(), 1, {0, 0, 0});
        NodePtr target(MakeChannel("T", YDataTypeLclTranslation::DataType));
        KeyAt(target.get(), 0, {0, 0, 0});
        KeyAt(target.get(), 0.5, {4, 0, 0});
        KeyAt(target.get(), 1, {0, 0, 0});
        YFCURVE_IncreaseFidelity(node.get(), target.get(), 0.5, 2, true, step, 1.0, true);
        const std::vector<double> x = TimesOf(*node->Get(0)->FCurveGet());
        EXPECT_EQ(x, (std::vector<double>{0, 0.5, 1}));
        EXPECT_EQ(TimesOf(*node->Get(1)->FCurveGet()), x);
        EXPECT_EQ(TimesOf(*node->Get(2)->FCurveGet()), x);
        for (double t = 0; t <= 1; t += 0.125)
            EXPECT_NEAR(node->Get(0)->FCurveGet()->Evaluate(Seconds(t)),
                        target->Get(0)->FCurveGet()->Evaluate(Seconds(t)), 0.5);
    }
}

namespace
{

void Ignore(YFCurve*, YFCurveEvent*, void*) {}

// A curve of count keys of every interpolation and tangent mode, with spare pages after them.
void RandomCurve(YFCurve& curve, std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    std::uniform_int_distribution<int> kind(0, 5);
    const unsigned modes[] = {kAuto, kUser, kBreak, YFCURVE_TANGEANT_AUTO_BREAK};
    double seconds = 0.0;
    for (int i = 0; i < count; ++i)
    {
        seconds += std::uniform_real_distribution<double>(0.05, 0.6)(random);
        YFCurveKey key;
        const int k = kind(random);
        if (k == 4)
            key.SetTCB(Seconds(seconds), value(random), value(random) / 20, value(random) / 20,
                       value(random) / 20);
        else if (k == 5)
            key.Set(Seconds(seconds), value(random), (i % 2) ? kLinear : kConstant);
        else
            key.Set(Seconds(seconds), value(random), kCubic, modes[k], value(random), value(random));
        curve.KeyAdd(Seconds(seconds), key);
    }
    EXPECT_TRUE(curve.KeyModifyBegin(count + 100));
    curve.KeyModifyEnd(count);
}

} // namespace

// The fidelity pass over a long curve without callbacks sets the later keys aside while it works;
// the keys, the update id and the page bookkeeping come out as key by key on the whole curve.
TEST(YFCurvePlot, IncreasingFidelityOnALongCurveMatchesTheKeyByKeyForm)
{
    std::mt19937 random(20240527);
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE(round);
        const int count = std::uniform_int_distribution<int>(40, 300)(random);
        YFCurve reference, aside, whole;
        RandomCurve(reference, random, count * 2);
        RandomCurve(aside, random, count);
        whole.CopyFrom(aside, true);
        whole.CallbackRegister(&Ignore, nullptr); // a listener: the pass works on the whole curve
        const double tolerance = std::uniform_real_distribution<double>(0.1, 3.0)(random);
        const int parts = 2 + round % 3;
        const bool brk = round % 2 == 0;
        const int asideId = aside.GetUpdateId(), wholeId = whole.GetUpdateId();
        for (YFCurve* curve : {&aside, &whole})
            curve->ForEachKeyInterval(
                [&](int i)
                {
                    YFCURVE_IncreaseFidelityRecursive(curve->KeyGetTime(i), curve->KeyGetTime(i + 1), curve,
                                                      &reference, tolerance, parts, brk, Seconds(1.0 / 120),
                                                      1.0, false, nullptr, nullptr);
                });
        ASSERT_EQ(aside.KeyGetCount(), whole.KeyGetCount());
        EXPECT_GT(aside.KeyGetCount(), count);
        for (int i = 0; i < aside.KeyGetCount(); ++i)
            ASSERT_EQ(std::memcmp(aside.KeyGetPtr(i), whole.KeyGetPtr(i), sizeof(YFCurveKey)), 0) << i;
        EXPECT_EQ(aside.GetUpdateId() - asideId, whole.GetUpdateId() - wholeId);
        EXPECT_EQ(aside.CheckCurve(), 1);
    }
}

namespace
{

// Destroys the node when its curve is replaced.
void DestroyOnCurveEvent(YFCurveNode* node, YFCurveNodeEvent* event, void* data)
{
    static_cast<NodeRecorder*>(data)->events.push_back({event->mType, event->mCount});
    if (event->mType & YFCurveNodeEvent::eFCURVE) node->ParentGet()->Destroy();
}

} // namespace

// A listener that destroys the plotted node when its curves are replaced: the plot finishes first.
TEST(YFCurvePlot, AListenerMayDestroyTheNodeWhileItIsPlotted)
{
    NodeRecorder recorder;
    YFCurveNode* node = LayeredTranslation();
    node->Get(1)->CallbackRegister(&DestroyOnCurveEvent, &recorder);
    Plot(node, YFCURVE_PLOT_RESET_LAYERS | YFCURVE_PLOT_REPLACE_LAYER, 0, 3, 0.5);
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events.front().type, YFCurveNodeEvent::eFCURVE);
    EXPECT_EQ(recorder.events.back().type, YFCurveNodeEvent::eDESTROY);
}
