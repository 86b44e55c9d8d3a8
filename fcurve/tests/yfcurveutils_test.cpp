// Curve utilities: comparison, interpolation kinds and counts, conversion, the three resamplings,
// merging and the offsets to the end keys.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurveutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// ORs the interpolation and tangent mode of each key into one number, so a whole curve's kinds
// compare as one vector. A linear or constant key contributes only its interpolation bits, which
// is why the expectations below write kLinear alone but kCubic | kAuto for a cubic key.
std::vector<unsigned> KindsOf(const YFCurve& curve)
{
    std::vector<unsigned> kinds;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        kinds.push_back(curve.KeyGetInterpolation(i) | curve.KeyGetTangeantMode(i));
    return kinds;
}

// Divides raw ticks by the ticks of a frame. A key on a whole frame gives a whole number, so the
// callers can compare with ==, and a key even one tick off shows up as a fraction.
std::vector<double> FramesOf(const YFCurve& curve)
{
    std::vector<double> frames;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        frames.push_back(static_cast<double>(curve.KeyGetTime(i).Get()) / static_cast<double>(kFrame));
    return frames;
}

} // namespace

// Compares a curve with an equal copy, then with copies that differ in one respect each. The four
// keys cover auto, user, TCB and linear, so each change below lands on a key whose kind uses the
// changed data.
TEST(YFCurveUtils, CompareCurve)
{
    YFCurve a;
    Fill(a, {{0, 1}, {1, 2, kCubic, kUser, 3, 4}, {2, 3, kCubic, kTcb, 0.5f, 0.2f, 0.1f}, {3, 4, kLinear, 0}});
    YFCurve b;
    b.CopyFrom(a, true);
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&a, &b));

    struct Case
    {
        const char* what;
        void (*change)(YFCurve&);
    };
    // The value and time changes are as small as they can usefully be, such as one tick or the
    // float next above 1, so a comparison with any tolerance would fail here.
    const Case cases[] = {
        {"default value", [](YFCurve& c) { c.SetValue(1e-6f); }},
        {"one tick later", [](YFCurve& c) { c.KeySetTime(3, c.KeyGetTime(3) + YTime(1)); }},
        {"value", [](YFCurve& c) { c.KeySetValue(0, 1.0000001f); }},
        {"interpolation", [](YFCurve& c) { c.KeySetInterpolation(3, kConstant); }},
        {"user slope", [](YFCurve& c) { c.KeySetDataDouble(1, eNEXT_LEFT_SLOPE, 4.5f); }},
        {"TCB bias", [](YFCurve& c) { c.KeySetDataFloat(2, eTCB_BIAS, 0.2f); }},
        {"tangent mode", [](YFCurve& c) { c.KeySetTangeantMode(1, kBreak); }},
        {"key count", [](YFCurve& c) { c.KeyRemove(3); }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps the changes from adding up; otherwise a later case
        // could pass because of an earlier one.
        YFCurve changed;
        changed.CopyFrom(a, true);
        c.change(changed);
        EXPECT_FALSE(YFCurveUtils::CompareCurve(&a, &changed)) << c.what;
    }
    // Slots other tangent modes do not use are not compared.
    b.KeySetDataDouble(0, eRIGHT_SLOPE, 9.0f);
    // Key 0 is cubic auto, so the slope of 9 just written to it does not make the curves differ.
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&a, &b));
}

TEST(YFCurveUtils, GlobalKindsAndCounts)
{
    // The last error is shared by all calls of the utilities, so it is cleared before its id and
    // text are checked.
    YFCurveUtils::GetError().ClearLastError();
    YFCurve empty;
    // Starts at 99 so that the 0 expected below proves the result is written even when the call
    // returns false.
    unsigned result = 99;
    EXPECT_FALSE(YFCurveUtils::GetGlobalInterpolation(result, empty));
    EXPECT_EQ(result, 0u);
    // An empty curve sets the error text but leaves the id at 0; only the mixed kinds further down
    // raise it to 1.
    EXPECT_EQ(YFCurveUtils::GetLastErrorID(), 0);
    EXPECT_STREQ(YFCurveUtils::GetLastErrorString(), "YFCurveFilter, No key to be filtered.");

    YFCurve curve;
    Fill(curve, {{0, 0, kLinear, 0}, {1, 0, kCubic, kAuto}, {2, 0, kCubic, kUser}, {3, 0, kCubic, kBreak}});
    EXPECT_TRUE(YFCurveUtils::GetGlobalInterpolation(result, curve));
    // Mixed kinds still return true, and the result gathers the bits of every kind present: linear
    // and cubic together give 12, and auto, user and user break give 0xD00.
    EXPECT_EQ(result, 12u);
    EXPECT_EQ(YFCurveUtils::GetLastErrorID(), 1);
    EXPECT_STREQ(YFCurveUtils::GetLastErrorString(), "YFCurveFilter, No single interpolation type.");
    EXPECT_TRUE(YFCurveUtils::GetGlobalTangeant(result, curve));
    EXPECT_EQ(result, 0xD00u);
    EXPECT_STREQ(YFCurveUtils::GetLastErrorString(), "YFCurveFilter, No single tangeant mode.");
    EXPECT_STREQ(YFCurveUtils::GetError().GetErrorString(1), "Multiple interpolation or tangeants types");

    // Fill adds to the keys already there, so the counts below cover eight keys: the auto keys at
    // 1 s and 7 s make the single 2, and each other kind occurs once.
    Fill(curve, {{4, 0, kConstant, 0}, {5, 0, kCubic, kTcb}, {6, 0, kCubic, YFCURVE_TANGEANT_AUTO_BREAK},
                 {7, 0, kCubic, kAuto}});
    // Filled with 9 to show that the counts are set from zero rather than added to what the array
    // held.
    int counts[YFCurveUtils::eKIND_COUNT] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(YFCurveUtils::GetInterpolationAndTangeantCount(curve, counts));
    EXPECT_EQ(std::vector<int>(counts, counts + 7), (std::vector<int>{1, 1, 2, 1, 1, 1, 1}));
}

TEST(YFCurveUtils, ConvertTreeAndCurve)
{
    NodePtr node(MakeTransform());
    KeyAt(node.get(), 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    KeyAt(node.get(), 1, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    // The conversion must reach the curves two levels below the node. Each keeps its two keys,
    // since going to linear adds none.
    YFCurveUtils::ConvertCurveInterpolationRecursive(kLinear, 0, *node);
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(KindsOf(*node->Get(c)->Get(x)->FCurveGet()), (std::vector<unsigned>{kLinear, kLinear}));

    // Linear to cubic auto at one frame: a key every frame between the source keys.
    YFCurve linear;
    // One second is 30 frames and the value climbs by 30, so the key made at frame i must hold the
    // value i. Both ends are kept, which gives 31 keys.
    Fill(linear, {{0, 0, kLinear, 0}, {1, 30, kLinear, 0}});
    YFCurve target;
    YFCurveUtils::ConvertCurve(linear, target, kCubic, kAuto, Frame(1));
    ASSERT_EQ(target.KeyGetCount(), 31);
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_EQ(target.KeyGetInterpolation(i) | target.KeyGetTangeantMode(i), kCubic | kAuto);
        EXPECT_NEAR(target.KeyGetValue(i), i < 30 ? i : 30, 1e-4) << i;
    }

    // Auto to user keeps the slopes; the same kind is copied as it is.
    YFCurve cubic;
    Fill(cubic, {{0, 0}, {1, 5}, {2, 1}});
    YFCurveUtils::ConvertCurve(cubic, target, kCubic, kUser, Frame(1));
    // Three keys still, not one a frame: auto to user needs no resampling because the slopes can
    // be stored in the keys themselves.
    ASSERT_EQ(target.KeyGetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(target.KeyGetTangeantMode(i), kUser);
        EXPECT_FLOAT_EQ(target.KeyGetRightDerivative(i), cubic.KeyGetRightDerivative(i)) << i;
    }
    // This also leaves the target equal to the cubic curve, the reference for the refused
    // conversions below.
    YFCurveUtils::ConvertCurve(cubic, target, kCubic, kAuto, Frame(1));
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&target, &cubic));

    // A step of 0, or one that would make more keys than a curve holds, leaves the target.
    YFCurveUtils::GetError().ClearLastError();
    YFCurveUtils::ConvertCurve(linear, target, kCubic, kAuto, YTime(0));
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&target, &cubic));
    EXPECT_EQ(YFCurveUtils::GetLastErrorID(), 4);
    EXPECT_STREQ(YFCurveUtils::GetLastErrorString(), "Left unchanged");
    // A step of one tick over a whole second asks for more keys than a curve can hold.
    YFCurveUtils::ConvertCurve(linear, target, kCubic, kAuto, YTime(1));
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&target, &cubic));
}

TEST(YFCurveUtils, ResampleAtAPeriod)
{
    YFCurve source;
    Fill(source, {{0, 0, kLinear, 0}, {1, 3, kLinear, 0}});
    struct Case
    {
        double period;
        bool includeStop;
        std::vector<double> times;
    };
    // A sample that falls on the stop is kept either way, as with three steps of 1/3. The flag
    // matters only when the period misses the stop: steps of 0.4 end at 0.8, and the flag adds a
    // key at 1. A period longer than the span leaves just the start and the stop.
    const Case cases[] = {
        {1.0 / 3.0, false, {0, 1.0 / 3.0, 2.0 / 3.0, 1}},
        {0.4, true, {0, 0.4, 0.8, 1}},
        {0.4, false, {0, 0.4, 0.8}},
        {2.0, true, {0, 1}},
    };
    for (const Case& c : cases)
    {
        YFCurve target;
        YTime start(0), stop = Seconds(1), period = Seconds(c.period);
        YFCurveUtils::Resample(source, target, start, stop, period, kCubic, kAuto, c.includeStop);
        const std::vector<double> times = TimesOf(target);
        // Must stop the test on a mismatch, because the loop indexes the expected times by the
        // target's keys.
        ASSERT_EQ(times.size(), c.times.size()) << c.period;
        for (std::size_t i = 0; i < times.size(); ++i)
        {
            EXPECT_NEAR(times[i], c.times[i], 1e-9);
            EXPECT_FLOAT_EQ(target.KeyGetValue(static_cast<int>(i)), source.Evaluate(target.KeyGetTime(static_cast<int>(i))));
            EXPECT_EQ(target.KeyGetDataDouble(static_cast<int>(i), eRIGHT_SLOPE), 0.0f);
        }
    }

    // Nothing happens for an empty span, a period not above 0, or too many samples.
    YFCurve target;
    Fill(target, {{5, 5}});
    YTime start(0), stop = Seconds(1), zero(0), tick(1), minus = YTime::kMinusInfinity, plus = YTime::kPlusInfinity;
    // Start and stop are swapped here, which makes the span empty.
    YFCurveUtils::Resample(source, target, stop, start, tick, kCubic, kAuto, true);
    YFCurveUtils::Resample(source, target, start, stop, zero, kCubic, kAuto, true);
    YFCurveUtils::Resample(source, target, minus, plus, tick, true);
    // The difference of these two does not fit a signed 64-bit number and would wrap to -1, so the
    // sample count has to be worked out without that subtraction.
    YTime lowest(INT64_MIN), highest(INT64_MAX); // a span of 2^64 - 1 ticks
    YFCurveUtils::Resample(source, target, lowest, highest, tick, kCubic, kAuto, false);
    EXPECT_EQ(TimesOf(target), (std::vector<double>{5}));
}

// Each sample takes the kind of the source key at or before it.
TEST(YFCurveUtils, IntelligentResample)
{
    YFCurve source;
    Fill(source, {{0, 0, kLinear, 0}, {1, 1, kCubic, kUser, 2, 2}, {2, 3, kCubic, kTcb}, {3, 0, kConstant, 0},
                  {4, 1}});
    YFCurve target;
    YTime start = Seconds(-1), stop = Seconds(5), period = Seconds(0.5);
    YFCurveUtils::Resample(source, target, start, stop, period, false);
    ASSERT_EQ(target.KeyGetCount(), 13);
    // Sample i lies at -1 + i / 2 seconds. Samples 0 and 1 come before the first key and are cubic
    // auto, 2 and 3 follow the linear key, 4 and 5 the user key, and 8 and 9 the constant one.
    // Samples 6 and 7 follow the TCB key but become cubic auto.
    EXPECT_EQ(KindsOf(target), (std::vector<unsigned>{kCubic | kAuto, kCubic | kAuto, kLinear, kLinear,
                                                      kCubic | kUser, kCubic | kUser, kCubic | kAuto, kCubic | kAuto,
                                                      kConstant, kConstant, kCubic | kAuto, kCubic | kAuto,
                                                      kCubic | kAuto}));
    // User keys take the source's slopes there.
    EXPECT_FLOAT_EQ(target.KeyGetDataDouble(5, eRIGHT_SLOPE), source.EvaluateRightDerivative(Seconds(1.5)));
    EXPECT_FLOAT_EQ(target.KeyGetDataDouble(5, eNEXT_LEFT_SLOPE), source.EvaluateLeftDerivative(Seconds(1.5)));
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(target.KeyGetValue(i), source.Evaluate(target.KeyGetTime(i))) << i;
}

TEST(YFCurveUtils, ResampleInPlace)
{
    // Builds the same curve twice, since resampling in place overwrites its input and the values
    // need an untouched source to compare with.
    const auto make = [](YFCurve& curve) { Fill(curve, {{0, 0}, {1, 4}, {2, 0}, {3, 8}}); };
    YFCurve source;
    make(source);
    struct Case
    {
        YTime start, stop;
        bool align;
        std::vector<double> frames;
    };
    // The source has keys at frames 0, 30, 60 and 90. Keys inside the span are replaced and those
    // outside stay: from 25 to 62 the samples are 25, 35, 45 and 55, the keys at 30 and 60 go, and
    // 0 and 90 remain. Infinite ends shrink to the first and last key. Aligning moves the start up
    // to a multiple of the period, so 25 becomes 30.
    const Case cases[] = {
        {YTime::kMinusInfinity, YTime::kPlusInfinity, false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {Frame(25), Frame(62), false, {0, 25, 35, 45, 55, 90}}, // the stop only on the period
        {Frame(25), Frame(62), true, {0, 30, 40, 50, 60, 90}},
        {Frame(-5), Frame(12), true, {-5, 5, 30, 60, 90}}, // no multiple above 0 below the start
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        make(curve);
        YFCurveUtils::Resample(curve, c.start, c.stop, Frame(10), c.align);
        EXPECT_EQ(FramesOf(curve), c.frames);
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            EXPECT_NEAR(curve.KeyGetValue(i), source.Evaluate(curve.KeyGetTime(i)), 1e-5);
    }
}

TEST(YFCurveUtils, Merge)
{
    // The base holds f at frame f and the span 100 + f, so each merged value tells which curve its
    // key came from. Where both have a key, the span's wins.
    YFCurve base;
    for (int f = 0; f <= 10; ++f)
        base.KeyAdd(Frame(f), MakeKey(static_cast<float>(f)));
    YFCurve span;
    for (int f = 3; f <= 6; ++f)
        span.KeyAdd(Frame(f), MakeKey(100.0f + f));
    YFCurve result;
    YFCurveUtils::Merge(base, span, result);
    EXPECT_EQ(FramesOf(result), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ValuesOf(result), (std::vector<float>{0, 1, 2, 103, 104, 105, 106, 7, 8, 9, 10}));

    // Disjoint spans are joined; an empty side gives a copy of the other.
    YFCurve later;
    later.KeyAdd(Frame(20), MakeKey(20));
    YFCurveUtils::Merge(base, later, result);
    // Eleven base keys and one later key. The result still held the previous merge, so this also
    // shows that its old keys are replaced.
    EXPECT_EQ(result.KeyGetCount(), 12);
    YFCurve empty;
    YFCurveUtils::Merge(empty, span, result);
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&result, &span));
    YFCurveUtils::Merge(base, empty, result);
    EXPECT_TRUE(YFCurveUtils::CompareCurve(&result, &base));

    // User keys around the span keep their slopes across the junctions.
    YFCurve user;
    // These keys lie on a straight line of slope 2, so the derivative is 2 wherever a junction
    // cuts it. The span from 1.25 to 1.75 falls between two keys and removes none.
    Fill(user, {{0, 0, kCubic, kUser, 2, 2}, {1, 2, kCubic, kUser, 2, 2}, {2, 4, kCubic, kUser, 2, 2},
                {3, 6, kCubic, kUser, 2, 2}});
    YFCurve middle;
    Fill(middle, {{1.25, 9}, {1.75, 9}});
    YFCurveUtils::Merge(user, middle, result);
    EXPECT_EQ(TimesOf(result), (std::vector<double>{0, 1, 1.25, 1.75, 2, 3}));
    EXPECT_FLOAT_EQ(result.KeyGetDataDouble(1, eNEXT_LEFT_SLOPE), user.EvaluateRightDerivative(Seconds(1.25)));
    // The span's last key was cubic auto. It becomes user break so that it can store the slopes of
    // the segment leading to the base's key at 2 s.
    EXPECT_EQ(result.KeyGetInterpolation(3) | result.KeyGetTangeantMode(3), kCubic | kBreak);
    EXPECT_FLOAT_EQ(result.KeyGetDataDouble(3, eRIGHT_SLOPE), user.EvaluateLeftDerivative(Seconds(1.75)));
    EXPECT_FLOAT_EQ(result.KeyGetDataDouble(3, eNEXT_LEFT_SLOPE), 2.0f);
}

TEST(YFCurveUtils, TimeOffsetsToTheEndKeys)
{
    YFCurve curve;
    YTime t = Frame(3);
    // With no keys there is no end to measure to, and both offsets are 0.
    EXPECT_EQ(YFCurveUtils::FindTimeOffsetBefore(curve, t), YTime(0));
    EXPECT_EQ(YFCurveUtils::FindTimeOffsetAfter(curve, t), YTime(0));
    curve.KeyAdd(Frame(5), MakeKey(0));
    curve.KeyAdd(Frame(10), MakeKey(0));
    struct Case
    {
        YTime time, before, after;
    };
    // The keys are at frames 5 and 10. Each offset is what must be added to the time to reach the
    // end key, and is 0 when the time is not beyond that end: 5 - 3 gives 2 before, 10 - 12 gives
    // -2 after, and 7 lies inside.
    const Case cases[] = {
        {Frame(3), Frame(2), YTime(0)},
        {Frame(7), YTime(0), YTime(0)},
        {Frame(12), YTime(0), YTime(-2 * kFrame)},
        {YTime::kMinusInfinity, YTime::kPlusInfinity, YTime(0)}, // saturated
    };
    for (const Case& c : cases)
    {
        YTime time = c.time;
        EXPECT_EQ(YFCurveUtils::FindTimeOffsetBefore(curve, time), c.before);
        EXPECT_EQ(YFCurveUtils::FindTimeOffsetAfter(curve, time), c.after);
    }
}
