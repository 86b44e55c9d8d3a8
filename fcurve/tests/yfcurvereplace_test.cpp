// Curve span replacement: the plain, Euler and quaternion forms, snapping, keyless sources, the
// infinite ends, and the one-block insertion checked against key-by-key insertion.
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

const YTime kMinus = YTime::kMinusInfinity;
const YTime kPlus = YTime::kPlusInfinity;

// Destination: user-break keys every second from 0 to 7 s, values 100 + i, slopes (i, -i).
void FillDestination(YFCurve& curve)
{
    for (int i = 0; i < 8; ++i)
    {
        YFCurveKey key;
        key.Set(Seconds(i), 100.0f + i, kCubic, kBreak, float(i), float(-i));
        curve.KeyAdd(Seconds(i), key);
    }
}

// Source: user-break keys at 2, 2.5, 3, 3.5, 4 and 5 s, values ten times the seconds, slopes
// (1, 2), (3, 4), ...
void FillSource(YFCurve& curve)
{
    Fill(curve, {{2, 20, kCubic, kBreak, 1, 2},
                 {2.5, 25, kCubic, kBreak, 3, 4},
                 {3, 30, kCubic, kBreak, 5, 6},
                 {3.5, 35, kCubic, kBreak, 7, 8},
                 {4, 40, kCubic, kBreak, 9, 10},
                 {5, 50, kCubic, kBreak, 11, 12}});
}

} // namespace

TEST(YFCurveReplace, SpanKeepsTheOuterSlopes)
{
    YFCurve source;
    FillSource(source);
    Recorder rec;
    YFCurve curve;
    FillDestination(curve);
    const float left = curve.EvaluateLeftDerivative(Seconds(2));
    const float right = curve.EvaluateRightDerivative(Seconds(4));
    curve.CandidateSet(Seconds(1), 3);
    rec.Attach(curve);

    curve.Replace(&source, Seconds(2), Seconds(4), true, false);
    EXPECT_EQ(TimesOf(curve), (std::vector<double>{0, 1, 2, 2.5, 3, 3.5, 4, 5, 6, 7}));
    // The old keys at 2, 3 and 4 s are replaced; the one at 5 s takes the source's value.
    EXPECT_EQ(ValuesOf(curve), (std::vector<float>{100, 101, 20, 25, 30, 35, 40, 50, 106, 107}));
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), left);
    EXPECT_EQ(curve.KeyGetRightDerivative(7), right); // the last copied key, at 5 s
    EXPECT_EQ(curve.KeyGetRightDerivative(3), 3.0f);  // inside: the source's slopes
    EXPECT_FALSE(curve.IsCandidate());
    ASSERT_EQ(rec.deliveries.size(), 1u); // callbacks held for the whole run
    EXPECT_EQ(rec.deliveries[0].type, 16u);
    EXPECT_EQ(rec.deliveries[0].first, -1);
    EXPECT_EQ(curve.CheckCurve(), 1);
}

// Destination keys at 0, 1, 1.95, 4.05 and 6 s over the source keys 2..5 s.
TEST(YFCurveReplace, Snapping)
{
    struct Case
    {
        const char* name;
        bool quaternion;
        double start, stop;
        bool exact;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"snapped to 2 and 4", false, 1.9, 4.1, false, {0, 1, 1.95, 2, 2.5, 3, 3.5, 4, 4.05, 5, 6}},
        {"exact", false, 1.9, 4.1, true, {0, 1, 2, 2.5, 3, 3.5, 4, 5, 6}},
        {"quaternion snapped to 2 and 5", true, 1.9, 4.1, false, {0, 1, 1.95, 2, 2.5, 3, 3.5, 4, 5, 6}},
        // Snapped spans holding no source key replace nothing.
        {"after the source", false, 10, 11, false, {0, 1, 1.95, 4.05, 6}},
        {"between two source keys", false, 2.1, 2.4, false, {0, 1, 1.95, 4.05, 6}},
        {"quaternion after the source", true, 10, 11, false, {0, 1, 1.95, 4.05, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YFCurve source;
        FillSource(source);
        YFCurve curve;
        Fill(curve, {{0, 0}, {1, 1}, {1.95, 2}, {4.05, 4}, {6, 6}});
        if (c.quaternion)
            curve.ReplaceForQuaternion(&source, Seconds(c.start), Seconds(c.stop), 1, 1, c.exact, false);
        else
            curve.Replace(&source, Seconds(c.start), Seconds(c.stop), c.exact, false);
        const std::vector<double> times = TimesOf(curve);
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-9) << i;
    }
}

// An infinite end plus or minus one tick stays infinite: the old keys past the span are deleted,
// not left mixed with the copied ones.
TEST(YFCurveReplace, InfiniteEnds)
{
    struct Case
    {
        YTime start, stop;
        std::vector<double> times;
    };
    const Case cases[] = {
        {Seconds(3), kPlus, {0, 1, 2, 3, 3.5, 4, 5}},
        {kMinus, Seconds(3.2), {2, 2.5, 3, 3.5, 4, 5, 6, 7}},
        {YTime(INT64_MIN), Seconds(3.2), {2, 2.5, 3, 3.5, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        YFCurve source;
        FillSource(source);
        YFCurve curve;
        FillDestination(curve);
        curve.Replace(&source, c.start, c.stop, true, false);
        EXPECT_EQ(TimesOf(curve), c.times);
        EXPECT_EQ(curve.CheckCurve(), 1);
    }

    // The whole time range: a copy of the source's keys, no end slope fixed.
    YFCurve source;
    FillSource(source);
    YFCurve curve;
    FillDestination(curve);
    curve.SetValue(42.0f);
    curve.Replace(&source, kMinus, kPlus, true, false);
    EXPECT_TRUE(SameKeys(curve, source));
    EXPECT_EQ(curve.GetValue(), 42.0f); // covering every key keeps the default value
    curve.ReplaceForQuaternion(&source, kMinus, kPlus, 1, 1, true, false);
    EXPECT_EQ(TimesOf(curve), TimesOf(source));
}

// Destination: a straight line through keys every second (values 100 + i).
TEST(YFCurveReplace, KeylessSource)
{
    YFCurve source;
    source.SetValue(7);
    for (const bool keyIt : {true, false})
    {
        SCOPED_TRACE(keyIt);
        YFCurve curve;
        Fill(curve, {{0, 100, kLinear},
                     {1, 101, kLinear},
                     {2, 102, kLinear},
                     {3, 103, kLinear},
                     {4, 104, kLinear},
                     {5, 105, kLinear}});
        curve.Replace(&source, Seconds(2), Seconds(4), true, keyIt);
        if (!keyIt)
        {
            EXPECT_EQ(TimesOf(curve), (std::vector<double>{0, 1, 5}));
            continue;
        }
        ASSERT_EQ(curve.KeyGetCount(), 7);
        const YTime tick(1);
        const YTime times[] = {Seconds(1), YTimeSubSat(Seconds(2), tick), Seconds(2), Seconds(4),
                               YTimeAddSat(Seconds(4), tick)};
        const float values[] = {101, 102, 7, 7, 104};
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ(curve.KeyGetTime(k + 1), times[k]) << k;
            EXPECT_NEAR(curve.KeyGetValue(k + 1), values[k], 1e-3) << k;
        }
        for (int k = 2; k <= 5; ++k)
        {
            EXPECT_EQ(curve.KeyGetInterpolation(k), kCubic);
            EXPECT_EQ(curve.KeyGetTangeantMode(k), kUser);
        }
        for (int k : {3, 4}) // the keys at start and stop are flat on both sides
        {
            EXPECT_EQ(curve.KeyGetLeftDerivative(k), 0.0f) << k;
            EXPECT_EQ(curve.KeyGetRightDerivative(k), 0.0f) << k;
        }
        EXPECT_EQ(curve.Evaluate(Seconds(3)), 7.0f);
    }
}

// Copied keys at 2, 2.5, 3, 3.5, 4 and 5 s (indices 2 to 7), later keys at 6 and 7 s.
TEST(YFCurveReplace, EulerOffsetsAndMirrors)
{
    struct Case
    {
        float inside, after;
        bool mirrorInside, mirrorAfter;
        std::vector<float> values;
    };
    const Case cases[] = {
        {360, 0, false, false, {100, 101, 380, 385, 390, 395, 400, 410, 106, 107}},
        {1e-8f, 0, false, false, {100, 101, 20, 25, 30, 35, 40, 50, 106, 107}}, // too small: ignored
        {10, 0, true, false, {100, 101, -10, -15, -20, -25, -30, -40, 106, 107}},
        {0, 360, false, false, {100, 101, 20, 25, 30, 35, 40, 50, 466, 467}},
        {0, 180, false, true, {100, 101, 20, 25, 30, 35, 40, 50, 74, 73}},
        {0, 1e-8f, false, true, {100, 101, 20, 25, 30, 35, 40, 50, 106, 107}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.inside << " " << c.after << " " << c.mirrorInside << c.mirrorAfter);
        YFCurve source;
        FillSource(source);
        YFCurve curve;
        FillDestination(curve);
        curve.ReplaceForEulerXYZ(&source, Seconds(2), Seconds(4), c.inside, c.after, c.mirrorInside,
                                 c.mirrorAfter, true, false);
        EXPECT_EQ(ValuesOf(curve), c.values);
        const float sign = c.mirrorInside ? -1.0f : 1.0f;
        EXPECT_EQ(curve.KeyGetDataFloat(4, eRIGHT_SLOPE), 5 * sign); // the key at 3 s
        EXPECT_EQ(curve.KeyGetDataFloat(4, eNEXT_LEFT_SLOPE), 6 * sign);
        if (c.mirrorAfter && c.after > 1)
        {
            EXPECT_EQ(curve.KeyGetDataFloat(8, eRIGHT_SLOPE), -6.0f); // later keys mirrored
            EXPECT_EQ(curve.KeyGetDataFloat(8, eNEXT_LEFT_SLOPE), 6.0f);
            EXPECT_EQ(curve.KeyGetDataFloat(7, eNEXT_LEFT_SLOPE), -12.0f); // the left slope of 6 s
        }
        else
        {
            EXPECT_EQ(curve.KeyGetDataFloat(8, eRIGHT_SLOPE), 6.0f);
            EXPECT_EQ(curve.KeyGetDataFloat(7, eNEXT_LEFT_SLOPE), 12 * sign); // copied, mirrored inside
        }
    }
}

TEST(YFCurveReplace, QuaternionFactorAcrossTheSpan)
{
    YFCurve source;
    FillSource(source);
    YFCurve curve;
    FillDestination(curve);
    curve.ReplaceForQuaternion(&source, Seconds(2), Seconds(4), 1, -1, true, false);
    // Kept at start, zero in the middle, negated at stop; the key past stop continues the blend.
    const std::vector<float> expected = {100, 101, 20, 12.5f, 0, -17.5f, -40, -100, 106, 107};
    const std::vector<float> values = ValuesOf(curve);
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-4) << i; // w from tick counts in single precision

    // A span of zero length uses the start factor.
    YFCurve point;
    FillDestination(point);
    point.ReplaceForQuaternion(&source, Seconds(3), Seconds(3), 0.5f, 2, true, false);
    EXPECT_EQ(TimesOf(point), (std::vector<double>{0, 1, 2, 3, 3.5, 4, 5, 6, 7}));
    EXPECT_EQ(point.KeyGetValue(3), 15.0f);
    EXPECT_EQ(point.KeyGetValue(4), 17.5f);
}

TEST(YFCurveReplace, SourceAliasesAndNull)
{
    YFCurve curve;
    FillDestination(curve);
    YFCurve before;
    before.CopyFrom(curve, true);
    curve.Replace(&curve, kMinus, kPlus, true, false);
    EXPECT_TRUE(SameKeys(curve, before));
    curve.Replace(&curve, Seconds(2), Seconds(4), true, false);
    EXPECT_EQ(TimesOf(curve), TimesOf(before));
    EXPECT_EQ(ValuesOf(curve), ValuesOf(before));
    const int id = curve.GetUpdateId();
    curve.Replace(nullptr, kMinus, kPlus, true, false);
    EXPECT_EQ(curve.GetUpdateId(), id);
}

// The one-block insertion must give exactly the keys, events, update id and memory of adding the
// keys one at a time.
TEST(YFCurveReplace, BlockInsertionMatchesKeyByKey)
{
    using Options = ProbeCurve::ReplaceOptions;
    std::mt19937 rng(15);
    struct Span
    {
        YTime start, stop;
        bool exact;
    };
    for (int destCount : {0, 3, 150})
    {
        for (int sourceCount : {1, 4, 70})
        {
            for (int kind = 0; kind < 3; ++kind)
            {
                // Source keys at 0.37 s steps from 3 s; the first one after the middle key sits on
                // a whole second, so that the key copied past stop can overwrite one. The first
                // one overwrites the key at 3 s where the span keeps it (quaternion).
                const int half = sourceCount / 2;
                std::vector<double> sourceTimes;
                for (int i = 0; i <= half; ++i)
                    sourceTimes.push_back(3 + 0.37 * i);
                for (int i = half + 1; i < sourceCount; ++i)
                    sourceTimes.push_back(std::ceil(sourceTimes[half]) + 1 + 0.37 * (i - half - 1));
                const double mid = sourceTimes[half];
                const Span spans[] = {
                    {Seconds(3), Seconds(mid), true},
                    {Seconds(2.5), Seconds(mid + 0.1), false},
                    {kMinus, Seconds(mid), true},
                    {Seconds(3.5), kPlus, true},
                    {kMinus, kPlus, true},
                    {Seconds(mid), Seconds(mid), true},
                };
                for (const Span& span : spans)
                {
                    Options options;
                    options.mKind = static_cast<Options::EKind>(kind);
                    options.mInsideOffset = 90;
                    options.mAfterOffset = -45;
                    options.mMirrorInside = rng() % 2 != 0;
                    options.mMirrorAfter = rng() % 2 != 0;
                    options.mStartFactor = 1;
                    options.mStopFactor = -0.5f;
                    options.mExactSpan = span.exact;

                    YFCurve source;
                    for (int i = 0; i < sourceCount; ++i)
                    {
                        YFCurveKey key;
                        key.Set(Seconds(sourceTimes[i]), float(i), kCubic, i % 2 ? kBreak : kAuto, float(i),
                                float(-i));
                        source.KeyAdd(Seconds(sourceTimes[i]), key);
                    }
                    Recorder recBlock, recSingle;
                    ProbeCurve block, single;
                    for (ProbeCurve* c : {&block, &single})
                        for (int i = 0; i < destCount; ++i)
                        {
                            YFCurveKey key;
                            key.Set(Seconds(i), 100.0f + i, kCubic, i % 3 ? kUser : kAuto, 1, -1);
                            c->KeyAdd(Seconds(i), key);
                        }
                    recBlock.Attach(block);
                    recSingle.Attach(single);

                    const int memoryBlock = GetRecordingMemory();
                    block.ReplaceSpan(&source, span.start, span.stop, options, true);
                    const int grownBlock = GetRecordingMemory() - memoryBlock;
                    const int memorySingle = GetRecordingMemory();
                    single.ReplaceSpan(&source, span.start, span.stop, options, false);
                    const int grownSingle = GetRecordingMemory() - memorySingle;

                    SCOPED_TRACE(testing::Message()
                                 << destCount << " keys, source " << sourceCount << ", kind " << kind
                                 << ", span " << span.start.Get() << " to " << span.stop.Get());
                    EXPECT_TRUE(SameKeys(block, single));
                    EXPECT_EQ(block.GetUpdateId(), single.GetUpdateId());
                    EXPECT_EQ(recBlock.deliveries, recSingle.deliveries);
                    EXPECT_EQ(grownBlock, grownSingle);
                    EXPECT_EQ(block.CheckCurve(), 1);
                    EXPECT_EQ(block.GetValue(), single.GetValue());
                }
            }
        }
    }
}

// On a curved destination the keys set one tick outside the span keep the values the curve had
// there before the span's keys were deleted.
TEST(YFCurveReplace, KeylessSourceKeepsTheOldValuesOutsideTheSpan)
{
    YFCurve source;
    source.SetValue(7);
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}, {2, -5}, {3, 20}, {4, -10}, {5, 3}, {6, 0}});
    const YTime tick(1);
    const YTime before = YTimeSubSat(Seconds(2.5), tick);
    const YTime after = YTimeAddSat(Seconds(4.5), tick);
    const float oldBefore = curve.Evaluate(before);
    const float oldAfter = curve.Evaluate(after);
    curve.Replace(&source, Seconds(2.5), Seconds(4.5), true, true);
    ASSERT_EQ(curve.KeyGetCount(), 9);
    EXPECT_EQ(curve.KeyGetTime(3), before);
    EXPECT_EQ(curve.KeyGetValue(3), oldBefore);
    EXPECT_EQ(curve.KeyGetTime(6), after);
    EXPECT_EQ(curve.KeyGetValue(6), oldAfter);
}
