// Time shift and scale filter: shifts, scales, both, the success answer, the single event, and
// the node form.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefiltertimeshiftandscale.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

// Each case filters a copy of one three-key curve and compares it with the untouched source. A
// key's new time is (t + shift) * scale, measured from time 0: with shift 0 and scale 2 the keys
// at -1, 1 and 3 s land at -2, 2 and 6 s.
TEST(YFCurveFilterTimeShiftAndScale, ShiftThenScale)
{
    struct Case
    {
        double shift, scale;
        std::vector<double> times;
    };
    const Case cases[] = {
        {1, 1, {0, 2, 4}},
        {0, 2, {-2, 2, 6}},
        {1, 0.5, {0, 1, 2}},   // shifted first: a key at 3 s goes to 2 s
        {1, -1, {0, 2, 4}},    // a scale of 0 or below has no effect
        {-0.5, 0, {-1.5, 0.5, 2.5}},
    };
    for (const Case& c : cases)
    {
        // Declared before the curve, so it outlives it, and attached only after the copy, so the
        // deliveries counted below come from the filter alone.
        Recorder recorder;
        YFCurve source;
        Fill(source, {{-1, 0}, {1, 5, kCubic, kUser, 3, -2}, {3, 1, kLinear, 0}});
        Extrapolate(source, YFCURVE_EXTRAPOLATION_MIRROR, 2, YFCURVE_EXTRAPOLATION_KEEP_SLOPE, 1);
        YFCurve curve;
        curve.CopyFrom(source, true);
        recorder.Attach(curve);
        YFCurveFilterTimeShiftAndScale filter;
        YTime shift = Seconds(c.shift);
        filter.SetShift(shift);
        filter.SetScale(c.scale);
        EXPECT_TRUE(filter.Apply(curve)) << c.shift << " " << c.scale;
        EXPECT_EQ(filter.GetLastErrorID(), -1);
        const std::vector<double> times = TimesOf(curve);
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-9) << c.shift << " " << c.scale;
        // One event for all keys; values, tangents and extrapolation stay.
        ASSERT_EQ(recorder.deliveries.size(), 1u);
        EXPECT_EQ(recorder.deliveries[0].type, 16u);
        EXPECT_EQ(recorder.deliveries[0].first, -1);
        EXPECT_EQ(ValuesOf(curve), ValuesOf(source));
        EXPECT_EQ(curve.KeyGetDataDouble(1, eRIGHT_SLOPE), 3.0f);
        EXPECT_EQ(curve.GetPostExtrapolation(), YFCURVE_EXTRAPOLATION_KEEP_SLOPE);
        // The slopes stay as stored while a scale such as 2 stretches the spans between keys, so
        // only cases that amount to a pure shift must reproduce the source. The samples run from
        // -10 to 10 s and so cover the extrapolated parts on both sides too.
        if (c.scale <= 0 || c.scale == 1)
        {
            for (int i = -40; i <= 40; ++i)
                EXPECT_EQ(curve.Evaluate(Seconds(i * 0.25 + c.shift)), source.Evaluate(Seconds(i * 0.25))) << i;
        }
    }
}

// The scale is left at its default, which must change nothing: keys at 0 and 1 s end at exactly 2
// and 3 s. The nine curves checked hang two levels below the node given to Apply.
TEST(YFCurveFilterTimeShiftAndScale, NodeForm)
{
    NodePtr node(MakeTransform());
    KeyAt(node.get(), 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    KeyAt(node.get(), 1, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    YFCurveFilterTimeShiftAndScale filter;
    filter.SetStartTime(YTime::kMinusInfinity);
    filter.SetStopTime(YTime::kPlusInfinity);
    YTime shift = Seconds(2);
    filter.SetShift(shift);
    EXPECT_EQ(filter.GetShift(), shift);
    EXPECT_TRUE(filter.Apply(*node, true));
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(TimesOf(*node->Get(c)->Get(x)->FCurveGet()), (std::vector<double>{2, 3}));
}
