// Resample filter: sampling a span at the period, keys on frame, intelligent mode, keys outside
// the span kept, and the node and array forms.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefilterresample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

TEST(YFCurveFilterResample, DefaultsAndTheWholeCurve)
{
    YFCurveFilterResample resample;
    EXPECT_EQ(resample.GetPeriodTime(), YTime(kFrame));
    EXPECT_FALSE(resample.GetKeysOnFrame());
    EXPECT_FALSE(resample.GetIntelligentMode());

    YFCurve source;
    Fill(source, {{0, 0}, {0.37, 5, kCubic, kUser, 10, -3}, {1, 2, kLinear, 0}});
    YFCurve curve;
    curve.CopyFrom(source, true);
    EXPECT_TRUE(resample.Apply(curve));
    ASSERT_EQ(curve.KeyGetCount(), 31);
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_EQ(curve.KeyGetTime(i), Frame(i));
        EXPECT_EQ(curve.KeyGetInterpolation(i) | curve.KeyGetTangeantMode(i), kCubic | kAuto);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(i), source.Evaluate(Frame(i))) << i;
    }
    // Between the samples the resampled curve follows the source closely.
    for (int i = 0; i <= 300; ++i)
        EXPECT_NEAR(curve.Evaluate(Frame(i / 10.0)), source.Evaluate(Frame(i / 10.0)), 0.05) << i;
}

TEST(YFCurveFilterResample, SpansKeysOnFrameAndIntelligentMode)
{
    struct Case
    {
        double start, stop; // in periods
        bool onFrame;
        std::vector<double> frames;
    };
    const Case cases[] = {
        {2.5, 5, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},        // sampling starts at 3 periods
        {0.5, 2, true, {0, 0.5, 1.5, 2, 3, 4, 5, 6, 7, 8}}, // no multiple above 0 below the start
        {2.5, 5, false, {0, 1, 2, 2.5, 3.5, 4.5, 5, 6, 7, 8}},
        {-3, 2, false, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        for (int f = 0; f <= 8; ++f)
            curve.KeyAdd(Frame(f), MakeKey(static_cast<float>(f * f)));
        YFCurveFilterResample resample;
        resample.SetKeysOnFrame(c.onFrame);
        resample.SetStartTime(Frame(c.start));
        resample.SetStopTime(Frame(c.stop));
        EXPECT_TRUE(resample.Apply(curve));
        std::vector<double> frames;
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            frames.push_back(static_cast<double>(curve.KeyGetTime(i).Get()) / static_cast<double>(kFrame));
        EXPECT_EQ(frames, c.frames) << c.start << " " << c.onFrame;
        // Keys outside the span keep their values.
        EXPECT_EQ(curve.KeyGetValue(curve.KeyGetCount() - 1), 64.0f);
    }

    // Intelligent mode: each sample of the kind of the source key before it.
    YFCurve curve;
    Fill(curve, {{0, 0, kLinear, 0}, {1, 1, kConstant, 0}, {2, 0}});
    YFCurveFilterResample resample;
    resample.SetIntelligentMode(true);
    YTime half = Seconds(0.5);
    resample.SetPeriodTime(half);
    EXPECT_TRUE(resample.Apply(curve));
    std::vector<unsigned> kinds;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        kinds.push_back(curve.KeyGetInterpolation(i));
    EXPECT_EQ(kinds, (std::vector<unsigned>{kLinear, kLinear, kConstant, kConstant, kCubic}));
}

TEST(YFCurveFilterResample, NodeAndArrayForms)
{
    NodePtr node(MakeTransform());
    KeyAt(node.get(), 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    KeyAt(node.get(), 0.1, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    YFCurveFilterResample resample;
    EXPECT_TRUE(resample.Apply(*node, true));
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(node->Get(c)->Get(x)->FCurveGet()->KeyGetCount(), 4);

    // A curve without keys in the array fails alone.
    YFCurve empty;
    YFCurve* curves[] = {&empty, node->Get(0)->Get(0)->FCurveGet()};
    YTime period = Seconds(0.05);
    resample.SetPeriodTime(period);
    EXPECT_TRUE(resample.Apply(curves, 2));
    EXPECT_EQ(resample.GetLastErrorID(), 1);
    EXPECT_EQ(curves[1]->KeyGetCount(), 3);
}
