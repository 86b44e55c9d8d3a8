// Curve key editing: adding a key by evaluation, removing and moving keys, the summary operations
// with their single merged report, inserting another curve, and changing interpolation, tangent
// mode and display of many keys.
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

constexpr double kTolerance = 1e-5; // the move tolerance in seconds

void ExpectTimes(const YFCurve& curve, const std::vector<double>& expected)
{
    const std::vector<double> times = TimesOf(curve);
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], 1e-9) << "key " << i;
}

// Keys at 0, 1, 2, 3 s with values 0..3 and distinct user-break slopes: key i has right slope
// 2i + 1 and stores 2i + 2 as the next key's left slope.
void FillBreakKeys(YFCurve& curve)
{
    Fill(curve, {{0, 0, kCubic, kBreak, 1, 2},
                 {1, 1, kCubic, kBreak, 3, 4},
                 {2, 2, kCubic, kBreak, 5, 6},
                 {3, 3, kCubic, kBreak, 7, 8}});
}

} // namespace

TEST(YFCurveEdit, KeyAddTakesTheCurveValue)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kLinear}, {2, 4, kLinear}});
    curve.CandidateSet(Seconds(5), 1);
    EXPECT_EQ(curve.KeyAdd(Seconds(1)), 1);
    EXPECT_EQ(curve.KeyGetValue(1), 2.0f);
    EXPECT_EQ(curve.KeyGetInterpolation(1), kCubic);
    EXPECT_EQ(curve.KeyGetTangeantMode(1), kAuto);
    EXPECT_EQ(curve.KeyGetDataFloat(1, eRIGHT_SLOPE), 0.0f);
    EXPECT_FALSE(curve.IsCandidate());

    YFCurve empty;
    empty.SetValue(3);
    EXPECT_EQ(empty.KeyAdd(Seconds(1)), 0);
    EXPECT_EQ(empty.KeyGetValue(0), 3.0f);
}

TEST(YFCurveEdit, KeyRemoveKeepsTheNextLeftTangent)
{
    Recorder rec;
    YFCurve curve;
    FillBreakKeys(curve);
    rec.Attach(curve);

    EXPECT_EQ(curve.KeyRemove(-1), 1);
    EXPECT_EQ(curve.KeyRemove(4), 1);
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_TRUE(rec.deliveries.empty());

    EXPECT_EQ(curve.KeyRemove(1), 0);
    ExpectTimes(curve, {0, 2, 3});
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 4.0f); // the key at 2 s, as before
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), 6.0f);
    EXPECT_EQ(rec.deliveries.back().type, 16u);
    EXPECT_EQ(rec.deliveries.back().last, 0); // reported for index - 1

    EXPECT_EQ(curve.KeyRemove(0), 0);
    EXPECT_EQ(rec.deliveries.back().first, -1);
    EXPECT_EQ(curve.KeyRemove(1), 0);
    EXPECT_EQ(curve.GetValue(), 0.0f);
    EXPECT_EQ(curve.KeyRemove(0), 0); // the only key: its value becomes the default value
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 2.0f);
    EXPECT_EQ(curve.CheckCurve(), 1);
}

// The key that becomes the last one has no right neighbour: its left tangent must not be converted
// against the stale copy left behind in the freed slot (same time, a zero-length secant).
TEST(YFCurveEdit, KeyRemoveBeforeTheLastKeyStaysFinite)
{
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 4}, {3, 2, kCubic, kTcb}});
    ASSERT_EQ(curve.KeyRemove(2), 0);
    EXPECT_TRUE(std::isfinite(curve.KeyGetDataFloat(1, eNEXT_LEFT_AUTO)));
    for (float v : Sample(curve, 0, 3, 30))
        EXPECT_TRUE(std::isfinite(v));
}

// Keys at 0, 1, 2 s with values 10, 11, 12.
TEST(YFCurveEdit, KeyMove)
{
    struct Case
    {
        int index;
        double to;
        int expected;
        std::vector<double> times;
    };
    const Case cases[] = {
        {1, 1.5, 1, {0, 1.5, 2}},          // between the neighbours: only the time changes
        {0, 1.5, 1, {1, 1.5, 2}},          // past key 1: re-added
        {0, 1, 1, {1, 1 + kTolerance, 2}}, // onto key 1: placed just after it
        {2, 0.5, 1, {0, 0.5, 1}},          // earlier, past key 1
        {1, 0, 1, {0, kTolerance, 2}},     // onto key 0
        {1, 1, 1, {0, 1, 2}},              // its own time: nothing moves
        {1, 1 + kTolerance / 2, 1, {0, 1 + kTolerance / 2, 2}},
        {0, -1, 0, {-1, 1, 2}},
        {2, 5, 2, {0, 1, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.index << " to " << c.to);
        Recorder rec;
        YFCurve curve;
        Fill(curve, {{0, 10}, {1, 11}, {2, 12}});
        rec.Attach(curve);
        EXPECT_EQ(curve.KeyMove(c.index, Seconds(c.to)), c.expected);
        ExpectTimes(curve, c.times);
        EXPECT_EQ(curve.KeyGetValue(c.expected), 10.0f + c.index);
        ASSERT_FALSE(rec.deliveries.empty());
        EXPECT_EQ(rec.deliveries.back().first, -1);
        EXPECT_EQ(curve.KeyGetCount(), 3);
    }
    YFCurve curve;
    Fill(curve, {{0, 10}});
    EXPECT_EQ(curve.KeyMove(1, Seconds(3)), -1);
    EXPECT_EQ(curve.KeyMove(-1, Seconds(3)), -1);

    // Keys closer than the tolerance: a key moved to its own time is no collision with itself.
    YFCurve close;
    Fill(close, {{0, 0}, {kTolerance / 2, 1}, {1, 2}});
    EXPECT_EQ(close.KeyMove(1, Seconds(kTolerance / 2)), 1);
    ExpectTimes(close, {0, kTolerance / 2, 1});
}

TEST(YFCurveEdit, KeyMoveReAddedKeepsTheNeighboursTangents)
{
    YFCurve later;
    FillBreakKeys(later);
    ASSERT_EQ(later.KeyMove(0, Seconds(1.5)), 1);
    ExpectTimes(later, {1, 1.5, 2, 3});
    EXPECT_EQ(later.KeyGetLeftDerivative(1), 1.0f);  // the first key's left slope was its right one
    EXPECT_EQ(later.KeyGetRightDerivative(1), 1.0f); // its own right slope travels with it
    EXPECT_EQ(later.KeyGetLeftDerivative(2), 4.0f);  // the key at 2 s keeps its left slope

    YFCurve earlier;
    FillBreakKeys(earlier);
    ASSERT_EQ(earlier.KeyMove(3, Seconds(0.5)), 1);
    ExpectTimes(earlier, {0, 0.5, 1, 2});
    EXPECT_EQ(earlier.KeyGetLeftDerivative(1), 6.0f); // the moved key's own left slope
    EXPECT_EQ(earlier.KeyGetLeftDerivative(2), 2.0f); // the key at 1 s keeps its left slope
    EXPECT_EQ(earlier.KeyGetLeftDerivative(3), 4.0f);
}

// Keys at 0, 1, 2 s with values 0, 1, 2.
TEST(YFCurveEdit, KeyMoveOf)
{
    struct Case
    {
        int selected; // -1: all keys
        double delta;
        std::vector<double> times;
        std::vector<float> values;
        int first, last; // the delivered report
        int direct;      // update-id increments of re-adding while events are off
    };
    const Case cases[] = {
        {-1, 1, {1, 2, 3}, {0.5f, 1.5f, 2.5f}, 0, 2, 0},
        {0, 1.5, {1, 1.5, 2}, {1, 0.5f, 2}, 0, 0, 1},   // past key 1: re-added, reported on both sides
        {0, 0.25, {0.25, 1, 2}, {0.5f, 1, 2}, 0, 0, 0}, // positive delta: both reports carry the key
        {2, -1.5, {0, 0.5, 1}, {0, 2.5f, 1}, -1, 2, 1}, // earlier past key 1: re-added
        {1, -0.25, {0, 0.75, 2}, {0, 1.5f, 2}, -1, 1, 0},
        {1, 1, {0, 2, 2 + kTolerance}, {0, 2, 1.5f}, 1, 1, 1}, // onto key 2: just after it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " delta " << c.delta);
        Recorder rec;
        YFCurve curve;
        Fill(curve, {{0, 0}, {1, 1}, {2, 2}});
        if (c.selected >= 0) curve.KeySetSelected(c.selected, true);
        rec.Attach(curve);
        const int before = curve.GetUpdateId();
        EXPECT_EQ(curve.KeyMoveOf(c.selected >= 0, Seconds(c.delta), 0.5f), 0);
        ExpectTimes(curve, c.times);
        EXPECT_EQ(ValuesOf(curve), c.values);
        ASSERT_EQ(rec.deliveries.size(), 1u);
        EXPECT_EQ(rec.deliveries[0].first, c.first);
        EXPECT_EQ(rec.deliveries[0].last, c.last);
        EXPECT_EQ(rec.deliveries[0].count, 2); // nothing else was recorded
        EXPECT_EQ(rec.deliveries[0].updateId, before + c.direct + 3);
    }

    YFCurve empty;
    empty.SetValue(1);
    empty.KeyMoveOf(false, Seconds(1), 0.5f);
    EXPECT_EQ(empty.GetValue(), 1.5f);
    empty.KeyMoveOf(true, Seconds(1), 0.5f);
    EXPECT_EQ(empty.GetValue(), 1.5f);
}

// Every summary operation records nothing while it runs and delivers one merged report to each
// callback. Five keys; selection none, key 2, keys 1 and 3, or all keys (not selected-only).
TEST(YFCurveEdit, SummaryReports)
{
    struct Op
    {
        const char* name;
        std::function<void(YFCurve&, bool)> run;
        int direct; // update-id increments made by SetValue over all keys
        bool positiveMove;
    };
    const Op ops[] = {
        {"KeyMoveOf later", [](YFCurve& c, bool s) { c.KeyMoveOf(s, Seconds(0.1), 1); }, 0, true},
        {"KeyMoveOf earlier", [](YFCurve& c, bool s) { c.KeyMoveOf(s, Seconds(-0.1), 1); }, 0, false},
        {"KeyMoveValueTo", [](YFCurve& c, bool s) { c.KeyMoveValueTo(s, 7); }, 0, false},
        {"KeyScaleValue", [](YFCurve& c, bool s) { c.KeyScaleValue(s, 2); }, 1, false},
        {"KeyScaleValueAndTangeant", [](YFCurve& c, bool s) { c.KeyScaleValueAndTangeant(s, 2); }, 1, false},
        {"KeyScaleTangeant", [](YFCurve& c, bool s) { c.KeyScaleTangeant(s, 2); }, 1, false},
    };
    struct Selection
    {
        std::vector<int> keys;
        bool selectedOnly;
        int first, last;
    };
    const Selection selections[] = {
        {{}, true, -1, -1},
        {{2}, true, -1, 2},
        {{1, 3}, true, 1, 3},
        {{}, false, 0, 4},
    };
    for (const Op& op : ops)
    {
        for (const Selection& sel : selections)
        {
            SCOPED_TRACE(testing::Message() << op.name << " selected " << sel.keys.size() << " of "
                                            << (sel.selectedOnly ? "selection" : "all"));
            Recorder a, b;
            YFCurve curve;
            Fill(curve, {{0, 0, kCubic, kUser}, {1, 1, kCubic, kUser}, {2, 2}, {3, 3}, {4, 4}});
            for (int k : sel.keys)
                curve.KeySetSelected(k, true);
            a.Attach(curve);
            b.Attach(curve);
            const int before = curve.GetUpdateId();
            op.run(curve, sel.selectedOnly);
            const bool single = sel.keys.size() == 1 && sel.selectedOnly;
            const int first = single && op.positiveMove ? sel.keys[0] : sel.first;
            const int direct = sel.selectedOnly ? 0 : op.direct;
            const Delivery expected{16u, first, sel.last, 2, before + 3 + direct};
            ASSERT_EQ(a.deliveries.size(), 1u);
            EXPECT_EQ(a.deliveries[0], expected);
            EXPECT_EQ(b.deliveries, a.deliveries);
        }
    }
}

// Keys: 0 s user with slopes (2, 2), 1 s auto, 2 s user-break with slopes (4, 5); default 10.
TEST(YFCurveEdit, ScalingValuesAndTangents)
{
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> run;
        float defaultValue;
        std::vector<float> values;
        float slope0, slope2; // right slopes of keys 0 and 2
        float autoSlot;       // slot 0 of the auto key, never scaled
    };
    const Case cases[] = {
        {"value all", [](YFCurve& c) { c.KeyScaleValue(false, 2); }, 20, {2, 4, 6}, 2, 4, 0.5f},
        {"value and tangent all",
         [](YFCurve& c) { c.KeyScaleValueAndTangeant(false, 2); },
         20,
         {2, 4, 6},
         4,
         8,
         0.5f},
        {"value and tangent selected",
         [](YFCurve& c) { c.KeyScaleValueAndTangeant(true, 2); },
         10,
         {2, 2, 3},
         4,
         4,
         0.5f},
        {"tangent all", [](YFCurve& c) { c.KeyScaleTangeant(false, 2); }, 20, {1, 2, 3}, 4, 8, 0.5f},
        {"tangent selected", [](YFCurve& c) { c.KeyScaleTangeant(true, 2); }, 10, {1, 2, 3}, 4, 4, 0.5f},
        {"value to all", [](YFCurve& c) { c.KeyMoveValueTo(false, 7); }, 10, {7, 7, 7}, 2, 4, 0.5f},
        {"value to selected", [](YFCurve& c) { c.KeyMoveValueTo(true, 7); }, 10, {7, 2, 3}, 2, 4, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YFCurve curve;
        Fill(curve, {{0, 1, kCubic, kUser, 2, 2}, {1, 2, kCubic, kAuto, 0.5f}, {2, 3, kCubic, kBreak, 4, 5}});
        curve.SetValue(10);
        curve.KeySetSelected(0, true);
        c.run(curve);
        EXPECT_EQ(curve.GetValue(), c.defaultValue);
        EXPECT_EQ(ValuesOf(curve), c.values);
        EXPECT_EQ(curve.KeyGetDataFloat(0, eRIGHT_SLOPE), c.slope0);
        EXPECT_EQ(curve.KeyGetDataFloat(2, eRIGHT_SLOPE), c.slope2);
        EXPECT_EQ(curve.KeyGetDataFloat(1, eRIGHT_AUTO), c.autoSlot);
    }

    // Without keys only the value operations over all keys change the default value.
    struct Empty
    {
        std::function<void(YFCurve&)> run;
        float expected;
    };
    const Empty empties[] = {
        {[](YFCurve& c) { c.KeyScaleValue(false, 2); }, 6},
        {[](YFCurve& c) { c.KeyScaleValue(true, 2); }, 3},
        {[](YFCurve& c) { c.KeyScaleValueAndTangeant(false, 2); }, 6},
        {[](YFCurve& c) { c.KeyScaleTangeant(false, 2); }, 3},
        {[](YFCurve& c) { c.KeyMoveValueTo(false, 7); }, 7},
        {[](YFCurve& c) { c.KeyMoveValueTo(true, 7); }, 3},
    };
    for (const Empty& e : empties)
    {
        YFCurve curve;
        curve.SetValue(3);
        e.run(curve);
        EXPECT_EQ(curve.GetValue(), e.expected);
    }
}

TEST(YFCurveEdit, InsertAfterTheLastKeyAppendsInOneBracket)
{
    YFCurve source;
    Fill(source, {{10, 5, kCubic, kBreak, 1, 1}, {11, 6, kCubic, kBreak, 1, 1}, {12, 7, kCubic, kBreak}});

    Recorder rec;
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kBreak}, {1, 1, kCubic, kBreak}});
    rec.Attach(curve);
    curve.CandidateSet(Seconds(0.5), 3);
    curve.Insert(&source, Seconds(3), 2.0f, false, YFCURVE_DEFAULT_WEIGHT);
    ExpectTimes(curve, {0, 1, 3, 4, 5});
    EXPECT_EQ(ValuesOf(curve), (std::vector<float>{0, 1, 5, 6, 7}));
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), 2.0f); // the first inserted key's left side from info
    EXPECT_FALSE(curve.IsCandidate());
    EXPECT_EQ(curve.CandidateGet(), 0.0f);
    ASSERT_FALSE(rec.deliveries.empty());
    EXPECT_EQ(rec.deliveries.back(), (Delivery{16u, -1, -1, 1, curve.GetUpdateId()}));

    Recorder emptyRec;
    YFCurve empty;
    emptyRec.Attach(empty);
    empty.Insert(&source, Seconds(0), YFCurveTangeantInfo());
    ExpectTimes(empty, {0, 1, 2});
    ASSERT_EQ(emptyRec.deliveries.size(), 1u);
    EXPECT_EQ(emptyRec.deliveries[0].first, -1);

    // Into itself: the keys read are those from before the insertion.
    curve.Insert(&curve, Seconds(10), YFCurveTangeantInfo());
    ExpectTimes(curve, {0, 1, 3, 4, 5, 10, 11, 13, 14, 15});
    EXPECT_EQ(curve.CheckCurve(), 1);

    YFCurve keyless;
    const int id = curve.GetUpdateId();
    curve.Insert(&keyless, Seconds(0), YFCurveTangeantInfo());
    curve.Insert(nullptr, Seconds(0), YFCurveTangeantInfo());
    EXPECT_EQ(curve.GetUpdateId(), id);
}

// Destination keys at 0 s and 10 s (user-break, the left slope of 10 s stored as 2); source keys
// at 0 and 1 s inserted at 4 s.
TEST(YFCurveEdit, InsertInsideTheKeysMerges)
{
    YFCurve source;
    Fill(source, {{0, 5, kCubic, kBreak, 5, 6}, {1, 6, kCubic, kBreak, 7, 8}});
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kBreak, 1, 2}, {10, 10, kCubic, kBreak, 3, 4}});
    curve.Insert(&source, Seconds(4), 9.0f, false, YFCURVE_DEFAULT_WEIGHT);
    ExpectTimes(curve, {0, 4, 5, 10});
    EXPECT_EQ(ValuesOf(curve), (std::vector<float>{0, 5, 6, 10}));
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 9.0f);  // from info
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), 6.0f);  // the source's own left slope
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), 2.0f);  // the slope that spanned the gap
    EXPECT_EQ(curve.KeyGetRightDerivative(2), 7.0f); // the source key's right slope

    // A source key on an existing key's time overwrites it.
    curve.Insert(&source, Seconds(9), YFCurveTangeantInfo());
    ExpectTimes(curve, {0, 4, 5, 9, 10});
    EXPECT_EQ(curve.KeyGetValue(4), 6.0f);
}

TEST(YFCurveEdit, TangentModeKeepsRightSlopes)
{
    Recorder rec;
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kUser, 1, 1},
                 {1, 1, kCubic, kUser, 2, 2},
                 {2, 4, kCubic, kUser, 4.5f, 4.5f},
                 {3, 9, kCubic, kUser}});
    std::vector<float> before;
    for (int k = 0; k < 3; ++k)
        before.push_back(curve.KeyGetRightDerivative(k));
    curve.KeyTangeantSetMode(false, kAuto);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(curve.KeyGetTangeantMode(k), kAuto);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(curve.KeyGetRightDerivative(k), before[k], 1e-4) << k;
    EXPECT_NE(curve.KeyGetDataFloat(1, eRIGHT_AUTO), 2.0f); // now stored as an auto value

    // Keys already in the mode are skipped: nothing is recorded.
    rec.Attach(curve);
    curve.KeyTangeantSetMode(false, kAuto);
    EXPECT_TRUE(rec.deliveries.empty());

    curve.KeySetSelected(1, true);
    curve.KeyTangeantSetMode(true, kUser);
    EXPECT_EQ(curve.KeyGetTangeantMode(0), kAuto);
    EXPECT_EQ(curve.KeyGetTangeantMode(1), kUser);
    EXPECT_NEAR(curve.KeyGetRightDerivative(1), before[1], 1e-4);
}

// Linear keys: turning keys 1 and 2 cubic keeps the slopes of their segments, so the polyline stays.
TEST(YFCurveEdit, InterpolationKeepsTheSegmentSlopes)
{
    Recorder rec;
    YFCurve curve;
    Fill(
        curve,
        {{0, 0, kLinear, kBreak}, {1, 1, kLinear, kBreak}, {2, 4, kLinear, kBreak}, {3, 9, kLinear, kBreak}});
    const std::vector<float> shape = Sample(curve, 0, 3, 60);
    curve.KeySetSelected(1, true);
    curve.KeySetSelected(2, true);
    curve.KeyTangeantSetInterpolation(true, kCubic);
    EXPECT_EQ(curve.KeyGetInterpolation(0), kLinear);
    EXPECT_EQ(curve.KeyGetInterpolation(1), kCubic);
    EXPECT_EQ(curve.KeyGetInterpolation(3), kLinear);
    const std::vector<float> after = Sample(curve, 0, 3, 60);
    for (std::size_t i = 0; i < shape.size(); ++i)
        EXPECT_NEAR(after[i], shape[i], 1e-5) << i;

    rec.Attach(curve);
    curve.KeyTangeantSetInterpolation(true, kCubic);
    EXPECT_TRUE(rec.deliveries.empty());
}

TEST(YFCurveEdit, KeyTangeantHide)
{
    Recorder rec;
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}});
    curve.KeySetTangeantVisibility(1, 0x100000);
    rec.Attach(curve);
    const int id = curve.GetUpdateId();
    curve.KeyTangeantHide();
    EXPECT_EQ(curve.KeyGetTangeantVisibility(1), 0u);
    curve.KeyTangeantHide(); // nothing visible: still reported
    const std::vector<Delivery> expected = {{256u, -1, -1, 1, id + 0x10000}, {256u, -1, -1, 1, id + 0x20000}};
    EXPECT_EQ(rec.deliveries, expected);
}

// Shifting keys past either end of the tick range would pile them up at the end: such a shift is
// refused and the curve stays as it was. A shift that ends exactly at the end is taken.
TEST(YFCurveEdit, ShiftsPastTheEndOfTheTickRangeAreRefused)
{
    const std::int64_t max = INT64_MAX;
    const std::int64_t min = INT64_MIN;
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> keys;
        int selected; // -1: all keys
        std::int64_t delta;
        int result;
        std::vector<std::int64_t> after;
    };
    const Case cases[] = {
        {"all past plus", {max - 10, max - 5}, -1, 100, 1, {max - 10, max - 5}},
        {"all onto the end", {max - 10, max - 5}, -1, 5, 0, {max - 5, max}},
        {"all past minus", {min + 5, min + 10}, -1, -100, 1, {min + 5, min + 10}},
        {"selected last past plus", {0, max - 5}, 1, 100, 1, {0, max - 5}},
        {"selected first past minus", {min + 5, 0}, 0, -100, 1, {min + 5, 0}},
        {"selected within", {0, max - 5}, 0, 100, 0, {100, max - 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YFCurve curve;
        for (std::int64_t t : c.keys)
            curve.KeyAdd(YTime(t), MakeKey(1.0f));
        if (c.selected >= 0) curve.KeySetSelected(c.selected, true);
        const int id = curve.GetUpdateId();
        EXPECT_EQ(curve.KeyMoveOf(c.selected >= 0, YTime(c.delta), 1.0f), c.result);
        ASSERT_EQ(curve.KeyGetCount(), int(c.after.size()));
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            EXPECT_EQ(curve.KeyGetTime(i).Get(), c.after[i]) << i;
        if (c.result != 0)
        {
            EXPECT_EQ(curve.GetUpdateId(), id);
            EXPECT_EQ(curve.KeyGetValue(0), 1.0f);
        }
    }

    // Inserting a curve whose last key would land past the end: nothing is inserted.
    YFCurve source;
    Fill(source, {{0, 5}, {10, 6}});
    for (const std::int64_t existing : {std::int64_t(0), max - 100})
    {
        YFCurve curve;
        curve.KeyAdd(YTime(existing), MakeKey(1.0f));
        const int id = curve.GetUpdateId();
        curve.Insert(&source, YTime(existing == 0 ? max - 1000 : max - 200), YFCurveTangeantInfo());
        ASSERT_EQ(curve.KeyGetCount(), 1);
        EXPECT_EQ(curve.KeyGetTime(0).Get(), existing);
        EXPECT_EQ(curve.GetUpdateId(), id);
    }
}
