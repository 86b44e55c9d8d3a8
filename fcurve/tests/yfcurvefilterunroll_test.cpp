// Tests of the unroll filter: angles brought next to the previous key's, the span and the first
// reference, the test for path, key synchronisation of the array form and the refusals.
#include "fcurve/tests/yfcurvefiltertest.h"
#include "fcurve/yfcurvefilterunroll.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

using Triples = std::vector<std::vector<double>>;

// A rotation channel with one key per triple, a second apart.
NodePtr UnrollRotationNode(const Triples& keys, int order = 0)
{
    NodePtr node(MakeChannel("R", YDataTypeLclRotation::DataType));
    node->SetRotationOrder(order);
    for (std::size_t i = 0; i < keys.size(); ++i)
        KeyAt(node.get(), double(i), keys[i]);
    return node;
}

Triples KeysOf(YFCurveNode& node)
{
    Triples out(node.Get(0)->FCurveGet()->KeyGetCount());
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int k = 0; k < 3; ++k)
            out[i].push_back(node.Get(k)->FCurveGet()->KeyGetValue(int(i)));
    return out;
}

void ExpectTriples(const Triples& got, const Triples& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][k], expected[i][k], 1e-3) << "key " << i << " axis " << k;
}

} // namespace

TEST(YFCurveFilterUnroll, KeysBroughtNextToThePreviousKey)
{
    struct Case
    {
        const char* name;
        Triples keys;
        Triples expected;
        int order = 0;
        double start = -1.0; // seconds; below 0 for the infinite span
        bool testForPath = false;
    };
    const Case cases[] = {
        {"half turns", {{170, 0, 0}, {190, 0, 0}, {-170, 0, 0}}, {{170, 0, 0}, {190, 0, 0}, {190, 0, 0}}},
        {"first key next to 0", {{10, 0, 0}, {380, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
        {"first key of a whole turn", {{370, 0, 0}, {380, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
        {"flipped triple", {{0, 0, 0}, {180, 0, 180}}, {{0, 0, 0}, {0, 180, 0}}},
        {"span after key 0 keeps its first key",
         {{0, 0, 0}, {350, 0, 0}, {10, 0, 0}},
         {{0, 0, 0}, {350, 0, 0}, {370, 0, 0}},
         0,
         1.0},
        {"spheric order copies", {{10, 0, 0}, {380, 0, 0}}, {{10, 0, 0}, {380, 0, 0}}, 12},
        // Every step refused as a reference: each key is brought next to (0, 0, 0) instead.
        {"test for path keeps the reference",
         {{170, 0, 0}, {190, 0, 0}, {-170, 0, 0}},
         {{170, 0, 0}, {-170, 0, 0}, {-170, 0, 0}},
         0,
         -1.0,
         true},
        {"a single key is kept", {{380, 0, 0}}, {{380, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node = UnrollRotationNode(c.keys, c.order);
        YFCurveFilterUnroll unroll;
        if (c.start >= 0.0) unroll.SetStartTime(Seconds(c.start));
        unroll.SetTestForPath(c.testForPath);
        unroll.SetQualityTolerance(c.testForPath ? 1e9 : 0.25);
        EXPECT_TRUE(unroll.Apply(*node, false));
        ExpectTriples(KeysOf(*node), c.expected);
    }
}

TEST(YFCurveFilterUnroll, InterpolationQualityFactor)
{
    struct Case
    {
        double a[3], b[3];
        double expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}, 100.0},  // no step
        {{0, 0, 0}, {10, 0, 0}, 1.0},         // the angles turn as the orientation does
        {{0, 0, 0}, {180, 180, 180}, 0.0},    // a long way to the same orientation
    };
    for (const Case& c : cases)
        EXPECT_NEAR(YFCurveFilterUnroll::InterpolationQualityFactor(c.a, c.b), c.expected, 1e-6);
}

// The array form synchronises the keys of the three curves first, then unrolls; the curves stay
// the caller's (they live on the stack here).
TEST(YFCurveFilterUnroll, ThreeCurvesAtDifferentTimes)
{
    YFCurve x, y, z;
    Fill(x, {{0, 10}, {1, 380}});
    Fill(y, {{2, 0}});
    Fill(z, {{0, 0}});
    YFCurve* curves[] = {&x, &y, &z};
    YFCurveFilterUnroll unroll;
    ASSERT_TRUE(unroll.Apply(curves, 3));
    for (YFCurve* curve : curves)
        EXPECT_EQ(TimesOf(*curve), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(ValuesOf(x), (std::vector<float>{10, 20, 20}));
}

TEST(YFCurveFilterUnroll, Refusals)
{
    YFCurveFilterUnroll unroll;
    const auto expectRefused = [&](bool applied, int id)
    {
        EXPECT_FALSE(applied);
        EXPECT_EQ(unroll.GetLastErrorID(), id);
        EXPECT_STREQ(unroll.GetLastErrorString(), id == 2 ? "Unroll Filter, Works only on rotation CurveNodes."
                                                          : "Unroll Filter, No key to be filtered.");
    };
    {
        NodePtr translation(MakeChannel("T", YDataTypeLclTranslation::DataType));
        KeyAt(translation.get(), 0, {380, 0, 0});
        expectRefused(unroll.Apply(*translation, true), 2);
    }
    {
        NodePtr node = UnrollRotationNode({{10, 0, 0}, {380, 0, 0}});
        node->Get(1)->FCurveReplace(nullptr);
        expectRefused(unroll.Apply(*node, true), 2);
        EXPECT_EQ(node->Get(0)->FCurveGet()->KeyGetValue(1), 380.0f);
    }
    {
        NodePtr node = UnrollRotationNode({});
        expectRefused(unroll.Apply(*node, true), 0);
    }
    YFCurve x, y;
    YFCurve* two[] = {&x, &y};
    expectRefused(unroll.Apply(two, 2), 2);
    expectRefused(unroll.Apply(x), 2);
}
