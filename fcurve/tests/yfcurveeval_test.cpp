// Curve evaluation: extrapolation through KeyFindAll and Evaluate, interpolation (constant,
// linear, cubic, weighted cubic), slopes at a time, extrema, the all-keys list and key spacing.
#include "fcurve/tests/yfcurvefiltertest.h"
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

constexpr unsigned kConstantMode = 1, kRepetition = 2, kMirror = 3, kKeepSlope = 4;
constexpr unsigned long kUnlimited = 0xFFFFFFFFul;

// Value of a cubic Bezier in double precision, for checking the single-precision evaluation.
double Bezier(double p0, double p1, double p2, double p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

} // namespace

// A segment record kept across evaluations gives the values without it, bit for bit, over curves of
// every kind of key (weighted, TCB, constant next, NaN and infinite values) and every extrapolation,
// whatever the order of the times.
TEST(YFCurveEval, SegmentRecordGivesTheSameValues)
{
    const unsigned modes[] = {kConstantMode, kRepetition, kMirror, kKeepSlope};
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE(seed);
        KeyDraw draw(seed);
        YFCurve curve;
        draw.Fill(curve, draw.Int(0, 40), Frame(draw.Int(-10, 10)), kFrame);
        Extrapolate(curve, modes[draw.Int(0, 3)], static_cast<unsigned long>(draw.Int(0, 2)),
                    modes[draw.Int(0, 3)], draw.Int(0, 1) ? kUnlimited : 1ul);
        std::vector<YTime> times;
        for (int f = -200; f <= 200; ++f)
            times.push_back(Frame(f * 0.37));
        if (seed % 2) std::shuffle(times.begin(), times.end(), std::mt19937(seed));
        YFCurveSegment segment;
        int hint = 0;
        for (const YTime time : times)
        {
            const float kept = curve.Evaluate(time, &hint, segment);
            const float plain = curve.Evaluate(time);
            EXPECT_EQ(std::memcmp(&kept, &plain, sizeof kept), 0)
                << time.Get() << ": " << kept << " " << plain;
        }
        YFCurveSegment indexSegment;
        for (double index = -1.0; index <= curve.KeyGetCount(); index += 0.125)
        {
            const float kept = curve.EvaluateIndex(index, indexSegment);
            const float plain = curve.EvaluateIndex(index);
            EXPECT_EQ(std::memcmp(&kept, &plain, sizeof kept), 0) << index;
        }
    }
}

// Keys (0 s, 0) and (1 s, 1), linear.
TEST(YFCurveEval, ExtrapolationModes)
{
    struct Case
    {
        unsigned pre;
        unsigned long preCount;
        unsigned post;
        unsigned long postCount;
        double time;
        float expected;
    };
    const Case cases[] = {
        {kConstantMode, 0, kConstantMode, 0, -1, 0},
        {kConstantMode, 0, kConstantMode, 0, 2, 1},
        {kConstantMode, 0, kRepetition, 2, 1.25, 0.25f},
        {kConstantMode, 0, kRepetition, 2, 2.5, 0.5f},
        {kConstantMode, 0, kRepetition, 2, 3, 1}, // at the limit: the last value
        {kConstantMode, 0, kRepetition, 2, 30, 1},
        {kConstantMode, 0, kRepetition, 0, 1.5, 1}, // count 0 acts as constant
        {kConstantMode, 0, kMirror, 2, 1.25, 0.75f},
        {kConstantMode, 0, kMirror, 2, 2.25, 0.25f},
        {kRepetition, 1, kConstantMode, 0, -0.25, 0.75f},
        {kRepetition, 1, kConstantMode, 0, -1, 0}, // at the limit: the first value
        {kRepetition, kUnlimited, kConstantMode, 0, -1e6 - 0.75, 0.25f},
        {kMirror, 2, kConstantMode, 0, -0.25, 0.25f},
        {kMirror, 2, kConstantMode, 0, -1.25, 0.75f},
        {kKeepSlope, kUnlimited, kKeepSlope, kUnlimited, -3, -3},
        {kKeepSlope, kUnlimited, kKeepSlope, kUnlimited, 5, 5},
        {kKeepSlope, 1, kKeepSlope, 1, -3, -1}, // level one span before the first key
        {kKeepSlope, 1, kKeepSlope, 1, 1.5, 1.5f},
        {kKeepSlope, 1, kKeepSlope, 1, 3, 2},
        {7, 3, 7, 3, -2, 0}, // unknown modes: the end values
        {7, 3, 7, 3, 2, 1},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        Fill(curve, {{0, 0, kLinear}, {1, 1, kLinear}});
        Extrapolate(curve, c.pre, c.preCount, c.post, c.postCount);
        EXPECT_NEAR(curve.Evaluate(Seconds(c.time)), c.expected, 1e-6)
            << c.pre << "/" << c.preCount << " " << c.post << "/" << c.postCount << " at " << c.time;
    }
}

// Keys sharing a time make a jump: the curve stays finite next to them, keeping its slope before and
// after its keys too, and the shared time reads as the last of the keys there from any search hint.
TEST(YFCurveEval, KeysSharingATimeMakeAJump)
{
    const struct
    {
        const char* name;
        int shared; // the key moved onto the time of the key after it
        unsigned interpolation;
        unsigned mode;
    } cases[] = {
        {"first, auto", 0, kCubic, kAuto}, {"inner, auto", 2, kCubic, kAuto},
        {"last, auto", 3, kCubic, kAuto},  {"first, TCB", 0, kCubic, kTcb},
        {"inner, TCB", 2, kCubic, kTcb},   {"last, linear", 3, kLinear, kAuto},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YFCurve curve;
        Fill(curve, {{0, 0, c.interpolation, c.mode},
                     {1, 30, c.interpolation, c.mode},
                     {2, -15, c.interpolation, c.mode},
                     {3, 45, c.interpolation, c.mode},
                     {4, 10, c.interpolation, c.mode}});
        curve.KeySetTime(c.shared, curve.KeyGetTime(c.shared + 1));
        Extrapolate(curve, kKeepSlope, kUnlimited, kKeepSlope, kUnlimited);
        for (const float value : Sample(curve, -2, 6, 256))
            EXPECT_TRUE(std::isfinite(value)) << value;
        for (int hint = -1; hint <= 5; ++hint)
        {
            int at = hint;
            EXPECT_EQ(curve.Evaluate(curve.KeyGetTime(c.shared), &at), curve.KeyGetValue(c.shared + 1))
                << hint;
        }
    }
}

TEST(YFCurveEval, KeyFindAllResultsAndHints)
{
    YFCurve curve;
    EXPECT_EQ(curve.KeyFindAll(Seconds(1)), -1.0);
    EXPECT_EQ(curve.Evaluate(Seconds(1)), 0.0f); // default value
    curve.SetValue(3);
    EXPECT_EQ(curve.Evaluate(Seconds(1)), 3.0f);

    Fill(curve, {{0, 0}, {1, 1}, {2, 0}});
    int hint = 1;
    EXPECT_EQ(curve.KeyFindAll(Seconds(9), &hint), 2.0);
    EXPECT_EQ(hint, 2);
    EXPECT_EQ(curve.KeyFindAll(Seconds(-9), &hint), 0.0);
    EXPECT_EQ(hint, 0);
    Extrapolate(curve, kKeepSlope, 1, kKeepSlope, 1);
    EXPECT_EQ(curve.KeyFindAll(Seconds(-1)), -0.5);
    EXPECT_EQ(curve.KeyFindAll(Seconds(3)), 2.5);
    EXPECT_EQ(curve.KeyFindAll(Seconds(5)), 2.0); // beyond the limit
    Extrapolate(curve, kRepetition, 3, kMirror, 3);
    EXPECT_DOUBLE_EQ(curve.KeyFindAll(Seconds(-0.5), &hint), 1.5);
    EXPECT_DOUBLE_EQ(curve.KeyFindAll(Seconds(2.5), &hint), 1.5);
}

// Counts up to 2^32 - 1 spans of up to 2^63 ticks: limits beyond the tick range must clamp, not
// wrap, and a large count never turns the line around.
TEST(YFCurveEval, ExtrapolationNearTheInfinities)
{
    {
        YFCurve curve;
        Fill(curve, {{0, 0, kLinear}, {1, 1, kLinear}});
        Extrapolate(curve, kKeepSlope, 0xFFFFFFFEul, kKeepSlope, 0xFFFFFFFEul);
        const double reach = static_cast<double>(INT64_MAX) / YTime::kTicksPerSecond;
        EXPECT_NEAR(curve.Evaluate(YTime::kMinusInfinity), -reach, reach * 1e-6);
        EXPECT_NEAR(curve.Evaluate(YTime(INT64_MIN)), -reach, reach * 1e-6);
        EXPECT_NEAR(curve.Evaluate(YTime::kPlusInfinity), reach, reach * 1e-6);
        Extrapolate(curve, kRepetition, kUnlimited, kMirror, kUnlimited);
        EXPECT_FLOAT_EQ(curve.Evaluate(YTime(INT64_MIN)),
                        curve.EvaluateIndex(curve.KeyFindAll(YTime(INT64_MIN))));
        const float post = curve.Evaluate(YTime::kPlusInfinity);
        EXPECT_TRUE(post >= 0.0f && post <= 1.0f);
    }
    {
        // First key 2,500 ticks after the smallest time, span 1,000 ticks: the pre limit lies
        // below the range and falls back to -2^63 + 500 + 1,000.
        YFCurve curve;
        const std::int64_t t0 = INT64_MIN + 2500;
        YFCurveKey key;
        key.Set(YTime(t0), 0, kLinear);
        curve.KeyAdd(YTime(t0), key);
        key.Set(YTime(t0 + 1000), 1, kLinear);
        curve.KeyAdd(YTime(t0 + 1000), key);
        Extrapolate(curve, kRepetition, kUnlimited, kRepetition, kUnlimited);
        EXPECT_EQ(curve.KeyFindAll(YTime(INT64_MIN + 1500)), 0.0);
        EXPECT_NEAR(curve.KeyFindAll(YTime(INT64_MIN + 1600)), 0.1, 1e-12); // 900 ticks back: tl - 900
        EXPECT_EQ(curve.KeyFindAll(YTime(INT64_MIN)), 0.0);
        // 2^32 - 1 spans of 1,000 ticks end long before plus infinity.
        EXPECT_EQ(curve.KeyFindAll(YTime::kPlusInfinity), 1.0);
        EXPECT_NEAR(curve.KeyFindAll(YTime(t0 + 1000 + 2001300)), 0.3, 1e-12);
    }
    {
        // Keys at the two ends of the tick range: distances keep their sign and size.
        YFCurve curve;
        YFCurveKey key;
        key.Set(YTime(INT64_MIN), 0, kLinear);
        curve.KeyAdd(YTime(INT64_MIN), key);
        key.Set(YTime(INT64_MAX), 1, kLinear);
        curve.KeyAdd(YTime(INT64_MAX), key);
        EXPECT_NEAR(curve.KeyFind(YTime(0)), 0.5, 1e-12);
        EXPECT_NEAR(curve.Evaluate(YTime(0)), 0.5f, 1e-6);
        EXPECT_GT(curve.KeyGetRightDerivative(0), 0.0f);
    }
    {
        // Keys at both infinities: the span saturates.
        YFCurve curve;
        Fill(curve, {{0, 5, kLinear}});
        YFCurveKey key;
        key.Set(YTime::kMinusInfinity, 0, kLinear);
        curve.KeyAdd(YTime::kMinusInfinity, key);
        key.Set(YTime::kPlusInfinity, 10, kLinear);
        curve.KeyAdd(YTime::kPlusInfinity, key);
        Extrapolate(curve, kKeepSlope, kUnlimited, kMirror, kUnlimited);
        EXPECT_NEAR(curve.Evaluate(YTime(INT64_MIN)), 0.0f, 1e-12); // one tick along a shallow line
        EXPECT_NEAR(curve.Evaluate(Seconds(0)), 5.0f, 1e-6);
        EXPECT_EQ(curve.KeyGetCountAll(), INT32_MAX);
        (void)curve.KeyGetTimeAll(INT32_MAX - 1);
        (void)curve.KeyGetAverageRate();
    }
}

TEST(YFCurveEval, Interpolation)
{
    struct Case
    {
        const char* name;
        KeySpec first;
        KeySpec second;
        double time;
        double expected;
    };
    const Case cases[] = {
        {"constant", {0, 2, kConstant, 0}, {1, 6}, 0.9, 2}, // bit 0x100 would be the next mode
        {"constant next", {0, 2, kConstant, YFCURVE_CONSTANT_NEXT}, {1, 6}, 0.1, 6},
        {"linear", {0, 2, kLinear}, {1, 6}, 0.25, 3},
        {"cubic flat", {0, 0, kCubic, kUser}, {1, 1, kCubic, kUser}, 0.25, 0.15625},
        {"cubic flat middle", {0, 0, kCubic, kUser}, {1, 1, kCubic, kUser}, 0.5, 0.5},
        {"cubic slopes", {0, 0, kCubic, kUser, 3, -3}, {2, 0, kCubic, kUser}, 0.5, Bezier(0, 2, 2, 0, 0.25)},
        {"at a key", {0, 2, kLinear}, {1, 6}, 1, 6},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        Fill(curve, {c.first, c.second});
        EXPECT_NEAR(curve.Evaluate(Seconds(c.time)), c.expected, 1e-6) << c.name;
    }

    // Auto keys (0, 0), (1, 1), (2, 4): slopes 1 (first key) and 2 (middle) on segment 0.
    YFCurve autos;
    Fill(autos, {{0, 0}, {1, 1}, {2, 4}});
    EXPECT_NEAR(autos.Evaluate(Seconds(0.5)), Bezier(0, 1.0 / 3, 1 - 2.0 / 3, 1, 0.5), 1e-6);
    EXPECT_EQ(autos.EvaluateIndex(1.0), 1.0f);
    EXPECT_EQ(autos.EvaluateIndex(-0.5), 0.0f); // outside: the end values
    EXPECT_EQ(autos.EvaluateIndex(2.5), 4.0f);
    EXPECT_EQ(autos.EvaluateIndex(NAN), 0.0f);
}

TEST(YFCurveEval, WeightedSegments)
{
    // Weights 1/3 on both sides give the unweighted curve.
    YFCurve plain, weighted;
    Fill(plain, {{0, 0, kCubic, kUser, 4, -2}, {2, 1, kCubic, kUser}});
    Fill(weighted, {{0, 0, kCubic, kUser, 4, -2}, {2, 1, kCubic, kUser}});
    weighted.KeySetTangeantWeightMode(0, YFCURVE_WEIGHTED_MASK);
    for (double t = 0.05; t < 2; t += 0.15)
        EXPECT_NEAR(weighted.Evaluate(Seconds(t)), plain.Evaluate(Seconds(t)), 2e-5) << t;

    // Other weights: the value is the value Bezier at the parameter whose time Bezier gives u.
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kUser, 4, -2}, {2, 1, kCubic, kUser}});
    curve.KeySetRightTangeantWeight(0, 0.6f);
    curve.KeySetLeftTangeantWeight(1, 0.2f);
    const double wR = curve.KeyGetRightTangeantWeight(0), wL = curve.KeyGetLeftTangeantWeight(1);
    for (double u : {0.1, 0.3, 0.5, 0.8, 0.95})
    {
        double lo = 0, hi = 1;
        for (int i = 0; i < 100; ++i)
        {
            const double mid = (lo + hi) / 2;
            (Bezier(0, wR, 1 - wL, 1, mid) < u ? lo : hi) = mid;
        }
        const double expected = Bezier(0, 4 * 2 * wR, 1 - (-2) * 2 * wL, 1, lo);
        EXPECT_NEAR(curve.Evaluate(Seconds(2 * u)), expected, 2e-5) << u;
    }
}

TEST(YFCurveEval, SecantSearch)
{
    const float x = rtsec(CubicWarp, 0.0f, 1.0f, 0.5f, 1.0f / 3, 1.0f / 3);
    EXPECT_NEAR(x, 0.5f, 1e-6);
    EXPECT_NEAR(CubicWarp(0.25f, 0.0f, 1.0f / 3, 1.0f / 3), 0.75f, 1e-6);
    // A flat function gives no step: the estimate stays finite.
    const float flat = rtsec([](float, float, float, float) { return 1.0f; }, 0.0f, 1.0f, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(flat));
}

TEST(YFCurveEval, DerivativesAtATime)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kLinear}, {2, 4, kCubic, kUser, 0}, {3, 5, kCubic, kUser}});
    EXPECT_FLOAT_EQ(curve.EvaluateLeftDerivative(Seconds(0.5)), 2);
    EXPECT_FLOAT_EQ(curve.EvaluateRightDerivative(Seconds(1.5)), 2);
    EXPECT_EQ(curve.EvaluateLeftDerivative(Seconds(-1)), 0.0f);
    EXPECT_EQ(curve.EvaluateRightDerivative(Seconds(4)), 0.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateLeftDerivative(Seconds(2)), 2); // at a key: the key's sides
    EXPECT_FLOAT_EQ(curve.EvaluateRightDerivative(Seconds(2)), 0);
    // Cubic segment with slope 0 at both ends (key 2's left is key 1's slot 1 = 0): 1.5 at the middle.
    EXPECT_FLOAT_EQ(curve.EvaluateRightDerivative(Seconds(2.5)), 1.5f);
    YFCurve one;
    Fill(one, {{0, 1}});
    EXPECT_EQ(one.EvaluateLeftDerivative(Seconds(0)), 0.0f);
}

TEST(YFCurveEval, FindPeaks)
{
    struct Case
    {
        const char* name;
        float right; // slope leaving (0 s, 0)
        float left;  // slope arriving at (1 s, v)
        float value;
        int count;
        double t1, t2;
    };
    const Case cases[] = {
        {"symmetric rise and fall (A = 0)", 3, -3, 0, 1, 0.5, 0.5},
        {"rise then fall, only the second root inside", 3, -6, 0, 1, std::sqrt(108.0) / 18, 0},
        {"dip then rise then dip: both roots", -3, -3, 0, 2, (18 - std::sqrt(108.0)) / 36,
         (18 + std::sqrt(108.0)) / 36},
        {"straight segment", 1, 1, 1, 0, 0, 0},
        {"flat start, discriminant 0", 0, 3, 1, 0, 0, 0},
        {"monotone", 1, 2, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        Fill(curve, {{0, 0, kCubic, kBreak, c.right}, {1, c.value, kCubic, kBreak}});
        curve.KeySetLeftDerivative(1, c.left);
        YTime t1, t2;
        float v1 = -99, v2 = -99;
        ASSERT_EQ(curve.FindPeaks(0, t1, t2), c.count) << c.name;
        EXPECT_EQ(curve.FindPeaks(0, v1, v2), c.count) << c.name;
        if (c.count >= 1)
        {
            EXPECT_NEAR(t1.GetSecondDouble(), c.t1, 1e-6) << c.name;
            EXPECT_FLOAT_EQ(v1, curve.Evaluate(t1)) << c.name;
        }
        if (c.count == 2)
        {
            EXPECT_NEAR(t2.GetSecondDouble(), c.t2, 1e-6) << c.name;
            EXPECT_FLOAT_EQ(v2, curve.Evaluate(t2)) << c.name;
        }
        else
        {
            EXPECT_EQ(v2, -99.0f) << c.name; // uncounted outputs are left alone
        }
    }
    YFCurve curve;
    Fill(curve, {{0, 0}});
    YTime t1, t2;
    EXPECT_EQ(curve.FindPeaks(0, t1, t2), 0); // no segment
}

// Three keys at 0, 1 and 4 s: span 4 s, d = 2.
TEST(YFCurveEval, AllKeysList)
{
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {4, 2}});
    Extrapolate(curve, kRepetition, 1, kRepetition, 1);
    ASSERT_EQ(curve.KeyGetCountAll(), 7);
    struct Row
    {
        int index, region, key;
        double seconds;
    };
    const Row repetition[] = {{-1, 0, 0, -4}, {0, 1, 0, -4}, {1, 1, 1, -3}, {2, 2, 0, 0}, {3, 2, 1, 1},
                              {4, 2, 2, 4},   {5, 3, 1, 5},  {6, 3, 0, 8},  {7, 4, 2, 8}};
    for (const Row& r : repetition)
    {
        int region = -1;
        EXPECT_EQ(curve.MapIndexAll(r.index, region), r.key) << r.index;
        EXPECT_EQ(region, r.region) << r.index;
        EXPECT_EQ(curve.KeyGetRawAll(r.index), curve.KeyGetPtr(r.key)) << r.index;
        EXPECT_NEAR(curve.KeyGetTimeAll(r.index).GetSecondDouble(), r.seconds, 1e-9) << r.index;
    }

    // Mirror: the pre cycle runs backwards for odd P - a div d, the post one for even Q - g div d.
    Extrapolate(curve, kMirror, 1, kMirror, 2);
    ASSERT_EQ(curve.KeyGetCountAll(), 9);
    const Row mirror[] = {{0, 1, 2, -4}, {1, 1, 1, -1}, {5, 3, 1, 7},
                          {6, 3, 0, 8},  {7, 3, 1, 9},  {8, 3, 2, 12}};
    for (const Row& r : mirror)
    {
        int region = -1;
        EXPECT_EQ(curve.MapIndexAll(r.index, region), r.key) << r.index;
        EXPECT_EQ(region, r.region) << r.index;
        EXPECT_NEAR(curve.KeyGetTimeAll(r.index).GetSecondDouble(), r.seconds, 1e-9) << r.index;
    }

    // Keep slope has no copies: the list answers with the end keys.
    Extrapolate(curve, kKeepSlope, 1, kKeepSlope, 1);
    int region;
    EXPECT_EQ(curve.MapIndexAll(1, region), 1);
    EXPECT_EQ(curve.KeyGetRawAll(1), curve.KeyGetPtr(0));
    EXPECT_EQ(curve.MapIndexAll(6, region), 6);
    EXPECT_EQ(curve.KeyGetRawAll(6), curve.KeyGetPtr(2));
    EXPECT_NEAR(curve.KeyGetTimeAll(1).GetSecondDouble(), -4, 1e-9);

    // One key: every index is that key, no division.
    YFCurve one;
    Fill(one, {{3, 1}});
    Extrapolate(one, kRepetition, 5, kMirror, 5);
    EXPECT_EQ(one.KeyGetCountAll(), 1);
    EXPECT_EQ(one.KeyGetRawAll(9), one.KeyGetPtr(0));
    EXPECT_EQ(one.KeyGetTimeAll(-4), Seconds(3));
    YFCurve none;
    EXPECT_EQ(none.KeyGetCountAll(), 0);
    EXPECT_EQ(none.KeyGetRawAll(0), nullptr);
}

TEST(YFCurveEval, AverageRateAndWasData)
{
    const std::int64_t frame = 1539538600;
    const auto build = [&](YFCurve& curve, std::initializer_list<std::int64_t> frames)
    {
        for (std::int64_t f : frames)
            curve.KeyAppendFast(YTime(f * frame), 0.0f);
    };
    YFCurve even;
    build(even, {0, 1, 2, 3, 4});
    bool regular = false;
    YTime interval, largest;
    EXPECT_EQ(even.KeyGetAverageRate(&regular, &interval, &largest), YTime(frame));
    EXPECT_TRUE(regular);
    EXPECT_EQ(interval, YTime(frame));
    EXPECT_EQ(largest, YTime(frame));
    YTime start, period;
    EXPECT_EQ(even.GuessWasData(&start, &period), 2);
    EXPECT_EQ(start, YTime(0));
    EXPECT_EQ(period, YTime(frame));

    YFCurve gap;
    build(gap, {0, 1, 2, 4});
    EXPECT_EQ(gap.KeyGetAverageRate(&regular, nullptr, &largest), YTime(4 * frame / 3));
    EXPECT_FALSE(regular); // the last interval against the final average
    EXPECT_EQ(largest, YTime(2 * frame));
    EXPECT_EQ(gap.GuessWasData(), 1);

    YFCurve mixed;
    build(mixed, {0, 1, 2, 3});
    mixed.KeySetInterpolation(2, kLinear);
    EXPECT_EQ(mixed.GuessWasData(), 0);
    YFCurve user;
    build(user, {0, 1, 2});
    user.KeySetTangeantMode(1, kUser);
    EXPECT_EQ(user.GuessWasData(), 0);
    YFCurve single;
    build(single, {5});
    EXPECT_EQ(single.GuessWasData(&start, &period), 1);
    EXPECT_EQ(start, YTime(5 * frame));
    EXPECT_EQ(single.KeyGetAverageRate(), YTime(0));
}
