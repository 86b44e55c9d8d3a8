// Key reducer: the fit stays within the precision of every key, straight lines and spikes,
// spans, progress reports, NaN values, and the optional key synchronisation.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefilterkeyreducer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// Samples every frame.
void Sampled(YFCurve& curve, int count, float (*valueAt)(int))
{
    for (int i = 0; i < count; ++i)
        curve.KeyAppendFast(Frame(i), valueAt(i));
}

} // namespace

TEST(YFCurveFilterKeyReducer, StaysWithinThePrecisionOfEveryKey)
{
    for (double precision : {1.0, 0.1, 0.01, 0.0})
    {
        KeyDraw draw(11);
        YFCurve source;
        float value = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            value += static_cast<float>(std::sin(i * 0.05) + draw.Real(-0.05, 0.05));
            source.KeyAppendFast(Frame(i), value);
        }
        YFCurve reduced;
        reduced.CopyFrom(source, true);
        YFCurveFilterKeyReducer reducer;
        reducer.SetPrecision(precision);
        EXPECT_TRUE(reducer.Apply(reduced));
        EXPECT_LE(reduced.KeyGetCount(), source.KeyGetCount());
        if (precision >= 0.1) { EXPECT_LT(reduced.KeyGetCount(), source.KeyGetCount() / 2); }
        for (int i = 0; i < source.KeyGetCount(); ++i)
            EXPECT_LE(std::fabs(reduced.Evaluate(source.KeyGetTime(i)) - source.KeyGetValue(i)), precision + 1e-9)
                << precision << " " << i;
    }
}

TEST(YFCurveFilterKeyReducer, LinesSpikesAndSpans)
{
    // A straight line keeps its two end keys.
    YFCurve line;
    Sampled(line, 50, [](int i) { return 0.5f * static_cast<float>(i); });
    YFCurveFilterKeyReducer reducer;
    EXPECT_TRUE(reducer.Apply(line));
    EXPECT_EQ(line.KeyGetCount(), 2);

    // A spike between linear keys becomes a user key with break: its two slopes differ.
    YFCurve spike;
    for (int i = 0; i <= 20; ++i)
    {
        YFCurveKey key;
        key.Set(YTime(), i == 10 ? 2.0f : 0.0f, kLinear, 0);
        spike.KeyAdd(Frame(i), key);
    }
    EXPECT_TRUE(reducer.Apply(spike));
    bool found = false;
    for (int i = 0; i < spike.KeyGetCount(); ++i)
        if (spike.KeyGetTime(i) == Frame(10))
        {
            found = true;
            EXPECT_EQ(spike.KeyGetTangeantMode(i), kBreak);
            EXPECT_FLOAT_EQ(spike.KeyGetValue(i), 2.0f);
        }
    EXPECT_TRUE(found);

    // A span shorter than one key interval works between the keys around it; keys outside stay.
    YFCurve wave;
    Sampled(wave, 40, [](int i) { return static_cast<float>(i % 5); });
    const std::vector<double> times = TimesOf(wave);
    reducer.SetStartTime(Frame(10.2));
    reducer.SetStopTime(Frame(10.7));
    EXPECT_TRUE(reducer.Apply(wave));
    EXPECT_EQ(TimesOf(wave), times);
}

TEST(YFCurveFilterKeyReducer, ProgressAndNaNValuesEnd)
{
    struct Progress : YFCurveFilterKeyReducer
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> reports;
        void UpdateProgressInformation(YTime from, YTime to) override { reports.emplace_back(from.Get(), to.Get()); }
    };
    // A spike: key 10 first, each half reported once after its own subdivision, in key indices.
    YFCurve spike;
    Sampled(spike, 21, [](int i) { return i == 10 ? 2.0f : 0.0f; });
    Progress reducer;
    EXPECT_TRUE(reducer.Apply(spike));
    using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(reducer.reports, (Reports{{0, 6}, {6, 9}, {0, 9}, {0, 10}, {11, 14}, {14, 20}, {11, 20}, {10, 20}}));

    // Deep fits report each half at most once, for the first ten levels only.
    YFCurve curve;
    Sampled(curve, 300, [](int i) { return i % 2 ? 1.0f : 0.0f; });
    reducer.reports.clear();
    reducer.SetPrecision(0.1);
    EXPECT_TRUE(reducer.Apply(curve));
    EXPECT_EQ(curve.KeyGetCount(), 300);
    Reports sorted = reducer.reports;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_LT(reducer.reports.size(), 2u * 300u);
    EXPECT_FALSE(reducer.reports.empty());

    // A NaN value never counts as the worst key, so the fit ends.
    YFCurve withNaN;
    Sampled(withNaN, 30, [](int i) { return i == 15 ? std::nanf("") : static_cast<float>(i % 3); });
    reducer.SetPrecision(0.0);
    EXPECT_TRUE(reducer.Apply(withNaN));
}

TEST(YFCurveFilterKeyReducer, KeySyncOfTheReducedCurves)
{
    YFCurve x, y, z;
    Sampled(x, 30, [](int i) { return i == 10 ? 3.0f : 0.0f; });
    Sampled(y, 30, [](int i) { return i == 20 ? 3.0f : 0.0f; });
    Sampled(z, 30, [](int) { return 1.0f; });
    YFCurve* curves[] = {&x, &y, &z};
    YFCurveFilterKeyReducer reducer;
    reducer.SetKeySync(true);
    EXPECT_TRUE(reducer.Apply(curves, 3));
    EXPECT_TRUE(reducer.GetKeySync());
    EXPECT_EQ(TimesOf(x), TimesOf(y));
    EXPECT_EQ(TimesOf(x), TimesOf(z));
    EXPECT_GT(x.KeyGetCount(), 2);
    EXPECT_LT(x.KeyGetCount(), 30);

    // One curve: reduced, nothing to synchronise, the option still on.
    YFCurve* one[] = {&z};
    EXPECT_TRUE(reducer.Apply(one, 1));
    EXPECT_TRUE(reducer.GetKeySync());
    EXPECT_EQ(z.KeyGetCount(), 2);

    // The node form synchronises the node's children.
    NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
    for (int i = 0; i < 30; ++i)
        KeyAt(node.get(), i / 30.0, {i == 5 ? 2.0 : 0.0, i == 25 ? 2.0 : 0.0, 0.0});
    EXPECT_TRUE(reducer.Apply(*node, true));
    EXPECT_EQ(TimesOf(*node->Get(0)->FCurveGet()), TimesOf(*node->Get(1)->FCurveGet()));
    EXPECT_EQ(TimesOf(*node->Get(0)->FCurveGet()), TimesOf(*node->Get(2)->FCurveGet()));
    EXPECT_TRUE(reducer.GetKeySync());
}
