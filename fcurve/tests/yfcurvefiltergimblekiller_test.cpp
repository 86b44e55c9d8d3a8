// Tests of the gimbal killer: continuity, intermediate keys blended through the rotation, the key
// synchronisation of the sources, the refusals, the rotation filter of the global setting, and a
// listener destroying the node while a rotation filter works.
#include "fcurve/tests/yfcurvefiltertest.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurveglobal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// A rotation channel keyed on X only (Y and Z 0) at the times.
NodePtr GimbleRotationNode(const std::vector<std::pair<double, double>>& xKeys)
{
    NodePtr node(MakeChannel("R", YDataTypeLclRotation::DataType));
    // An empty key list is allowed and leaves the three curves without keys, which the "No key"
    // refusal below depends on.
    for (const auto& [seconds, x] : xKeys)
        KeyAt(node.get(), seconds, {x, 0, 0});
    return node;
}

// The returned reference belongs to the node. There is no null check, so the axis must still have
// its curve when this is called.
YFCurve& Axis(YFCurveNode& node, int k)
{
    return *node.Get(k)->FCurveGet();
}

// Squared distance between two keys, taking X, Y and Z as one point. It reads the same indices on
// all three curves, so they must hold matching keys.
double Distance2(YFCurveNode& node, int a, int b)
{
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k)
    {
        const double d = Axis(node, k).KeyGetValue(a) - Axis(node, k).KeyGetValue(b);
        d2 += d * d;
    }
    return d2;
}

} // namespace

TEST(YFCurveFilterGimbleKiller, IntermediateKeys)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> keys;
        std::vector<double> times;  // of the result; empty: only checked for small steps
        std::vector<double> values; // X of the result, where listed
    };
    // 350 is the same rotation as -10, so the first case ends at -10 and gains a key halfway at
    // -5. A step of 8 gains none. In the last case a plain linear blend at 1/16 would give 90 / 16
    // = 5.625, outside the 0.1 tolerance around 5.2, so the check tells the rotation blend from a
    // per-curve one.
    const Case cases[] = {
        {"a near whole turn becomes a small step, halved once", {{0, 0}, {1, 350}}, {0, 0.5, 1}, {0, -5, -10}},
        {"a small step", {{0, 0}, {1, 8}}, {0, 1}, {0, 8}},
        {"steps shorter than 1/1200 s", {{0, 0}, {1.0 / 2000, 180}}, {0, 1.0 / 2000}, {0, 180}},
        {"a quarter turn, first key at 1/16", {{0, 0}, {1, 90}}, {}, {0, 5.2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node = GimbleRotationNode(c.keys);
        YFCurveFilterGimbleKiller killer;
        ASSERT_TRUE(killer.Apply(*node, false));
        YFCurve& x = Axis(*node, 0);
        // The count is asserted first because the loop indexes both lists.
        if (!c.times.empty())
        {
            const std::vector<double> times = TimesOf(x);
            ASSERT_EQ(times.size(), c.times.size());
            for (std::size_t i = 0; i < times.size(); ++i)
                EXPECT_NEAR(times[i], c.times[i], 1e-6);
        }
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(x.KeyGetValue(int(i)), c.values[i], 0.1) << "key " << i;
        // No exact key list here: the first inserted key, the end value, the step size and the
        // rising times are checked instead.
        if (c.times.empty())
        {
            EXPECT_NEAR(x.KeyGetTime(1).GetSecondDouble(), 0.0625, 1e-6);
            EXPECT_NEAR(x.KeyGetValue(x.KeyGetCount() - 1), 90.0, 1e-3);
            for (int i = 1; i < x.KeyGetCount(); ++i)
            {
                // The limit is on the squared distance, so a step stays below about 8.66. A step
                // of 10 gives 100 and fails, while its half gives 25.
                EXPECT_LT(Distance2(*node, i - 1, i), 75.0) << "step " << i;
                EXPECT_LT(x.KeyGetTime(i - 1), x.KeyGetTime(i));
            }
        }
        // Y and Z stay 0 but must still receive a key wherever X does.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Axis(*node, k).KeyGetCount(), x.KeyGetCount());
    }
}

// Key sync on: the source curves first receive each other's key times. Off: curves of different
// key counts are refused rather than read past their ends.
TEST(YFCurveFilterGimbleKiller, KeySync)
{
    for (bool sync : {true, false})
    {
        SCOPED_TRACE(sync);
        YFCurve x, y, z;
        Fill(x, {{0, 0}, {2, 10}});
        Fill(y, {{1, 0}});
        Fill(z, {{0, 0}, {2, 0}});
        YFCurve* curves[] = {&x, &y, &z};
        YFCurveFilterGimbleKiller killer;
        killer.SetApplyKeySyncFilter(sync);
        // With sync each curve ends with the union of the times, 0, 1 and 2. Without it the counts
        // are 2, 1 and 2, and Apply must return false.
        EXPECT_EQ(killer.Apply(curves, 3), sync);
        if (sync)
            for (YFCurve* curve : curves)
                EXPECT_EQ(TimesOf(*curve), (std::vector<double>{0, 1, 2}));
        else
            EXPECT_EQ(TimesOf(y), (std::vector<double>{1}));
    }
}

TEST(YFCurveFilterGimbleKiller, Refusals)
{
    YFCurveFilterGimbleKiller killer;
    // The Apply call is an argument, so it has finished before the body reads the error it left in
    // the killer.
    const auto expectRefused = [&](bool applied, int id, const char* text)
    {
        EXPECT_FALSE(applied);
        EXPECT_EQ(killer.GetLastErrorID(), id);
        EXPECT_STREQ(killer.GetLastErrorString(), text);
    };
    {
        NodePtr translation(MakeChannel("T", YDataTypeLclTranslation::DataType));
        KeyAt(translation.get(), 0, {0, 0, 0});
        expectRefused(killer.Apply(*translation, true), 3, "Gimble Killer. Not a Rotation node!");
        // Still a translation node, yet the error is now about the children: their count is
        // checked before the node type.
        translation->Delete(2);
        expectRefused(killer.Apply(*translation, true), 2, "Gimble Killer. ioCurveNode does not have 3 childs.");
    }
    {
        NodePtr node = GimbleRotationNode({{0, 0}, {1, 350}});
        // Only Z loses its curve, so X can still be read afterwards to show that the refusal left
        // 350 unchanged.
        node->Get(2)->FCurveReplace(nullptr);
        expectRefused(killer.Apply(*node, true), 2, "Not 3 curve");
        EXPECT_EQ(Axis(*node, 0).KeyGetCount(), 2);
        EXPECT_EQ(Axis(*node, 0).KeyGetValue(1), 350.0f);
    }
    {
        NodePtr node = GimbleRotationNode({});
        // The error id is 0 here although Apply returns false, so the id alone does not reveal
        // this refusal.
        expectRefused(killer.Apply(*node, true), 0, "No key");
    }
    YFCurve x, y;
    YFCurve* two[] = {&x, &y};
    expectRefused(killer.Apply(two, 2), 2, "Need 3 YFCurve to apply a gimble killer filter.");
    expectRefused(killer.Apply(x), 2, "Not 3 curve");
}

TEST(YFCurveFilterGimbleKiller, RotationFilterOfTheGlobalSetting)
{
    struct Case
    {
        int setting;
        std::vector<double> values;
    };
    // Setting 1 matches the killer's result with its halfway key, 2 only brings 350 to -10 without
    // adding a key, and 0 and 3 leave the keys alone.
    const Case cases[] = {
        {0, {0, 350}}, {1, {0, -5, -10}}, {2, {0, -10}}, {3, {0, 350}},
    };
    // The setting is global, so it is put back at the end for the tests that follow.
    const int saved = YFCURVE_GetRotationFilterToApply();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        YFCURVE_SetRotationFilterToApply(c.setting);
        NodePtr node = GimbleRotationNode({{0, 0}, {1, 350}});
        YFCURVE_ApplyRotationFilter(node.get(), YTime::kMinusInfinity, YTime::kPlusInfinity);
        const std::vector<float> values = ValuesOf(Axis(*node, 0));
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 0.05);
    }
    YFCURVE_SetRotationFilterToApply(saved);
}

// A curve's listener destroys the rotation node at the first change it hears: each filter holds
// the node and its curves until it is done.
TEST(YFCurveFilterGimbleKiller, ListenerDestroyingTheNode)
{
    YFCurveFilterGimbleKiller killer;
    YFCurveFilterUnroll unroll;
    // The casts give both list elements one pointer type, without which the loop's list type could
    // not be deduced.
    for (YFCurveFilter* filter : {static_cast<YFCurveFilter*>(&killer), static_cast<YFCurveFilter*>(&unroll)})
    {
        SCOPED_TRACE(filter->GetName());
        // Ownership is released because the listener destroys the node; a NodePtr still holding it
        // would delete it a second time. The raw pointer must not be used after Apply.
        YFCurveNode* node = GimbleRotationNode({{0, 0}, {1, 350}, {1.5, 20}}).release();
        NodeDestroyer destroyer{node};
        node->Get(1)->FCurveGet()->CallbackRegister(&NodeDestroyer::Callback, &destroyer);
        filter->Apply(*node, true);
        // Shows that the listener really fired; otherwise the test would pass without any
        // destruction taking place.
        EXPECT_TRUE(destroyer.done);
    }
}
