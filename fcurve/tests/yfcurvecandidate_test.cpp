// Curve candidates: the slot, keying a candidate without changing the curve's shape, shape-keeping
// insertion, whole-curve copies, and deletion by index and by time.
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unweighted cubic user keys, one of them user-break. Data: the key's right slope, then the next
// key's left slope.
void FillUserKeys(YFCurve& curve)
{
    Fill(curve, {{0, 0, kCubic, kUser, 1, -1},
                 {2, 3, kCubic, kUser, -1, 2},
                 {5, 1, kCubic, kBreak, 0.5f, 0},
                 {6, 2, kCubic, kUser, 0, 0}});
}

void ExpectSameShape(const std::vector<float>& before, const std::vector<float>& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 2e-6f * (1 + std::fabs(before[i]))) << "sample " << i;
}

// n keys one second apart with values 0, 1, 2, ... and distinct user-break slopes.
void FillRun(YFCurve& curve, int n)
{
    for (int i = 0; i < n; ++i)
    {
        YFCurveKey key;
        key.Set(Seconds(i), float(i), kCubic, kBreak, float(i), float(-i));
        curve.KeyAdd(Seconds(i), key);
    }
}

} // namespace

TEST(YFCurveCandidate, Slot)
{
    YFCurve curve;
    EXPECT_FALSE(curve.IsCandidate());
    EXPECT_EQ(curve.CandidateGet(), 0.0f);
    curve.CandidateSet(Seconds(1), 0.1);
    EXPECT_TRUE(curve.IsCandidate());
    EXPECT_EQ(curve.CandidateGet(), 0.1f);
    EXPECT_EQ(curve.CandidateGetTime(), Seconds(1));
    curve.CandidateClear();
    EXPECT_FALSE(curve.IsCandidate());
    EXPECT_EQ(curve.CandidateGet(), 0.0f);
}

TEST(YFCurveCandidate, EvaluateKeepsTheValueAtItsTime)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kLinear}, {2, 4, kLinear}});
    EXPECT_EQ(curve.CandidateEvaluate(Seconds(1)), 2.0f);
    curve.KeyGetPtr(1)->SetValue(100);                    // no event, the candidate stays
    EXPECT_EQ(curve.CandidateEvaluate(Seconds(1)), 2.0f); // not evaluated again
    EXPECT_EQ(curve.CandidateEvaluate(Seconds(1.5)), 75.0f);
    EXPECT_EQ(curve.CandidateGetTime(), Seconds(1.5));
    EXPECT_EQ(curve.CandidateGet(), 75.0f);

    // Without a candidate the slot's value stands for no time, plus infinity included.
    YFCurve keyless;
    keyless.SetValue(3);
    EXPECT_EQ(keyless.CandidateEvaluate(YTime::kPlusInfinity), 3.0f);
}

TEST(YFCurveCandidate, KeyWithoutCandidateDoesNothing)
{
    YFCurve curve;
    FillUserKeys(curve);
    const int id = curve.GetUpdateId();
    int hint = 0;
    EXPECT_EQ(curve.CandidateKey(&hint, kCubic, kUser, false, true, YTime::kPlusInfinity, 0), 1);
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.GetUpdateId(), id);
}

// The candidate is the curve's own value; the new key takes the curve's slopes there and the
// neighbours keep their outer slopes, so the curve keeps its values everywhere.
TEST(YFCurveCandidate, KeyKeepsTheShape)
{
    struct Case
    {
        double seconds;
        unsigned mode;
        double tolerance;
        int index; // of the new key
    };
    const Case cases[] = {
        {1, kUser, 0, 1},      {1.3, kBreak, 0, 1},  {3.5, kUser, 0, 2},
        {5.5, kBreak, 0, 3},   {5.5, kUser, 0.5, 3}, // too large a tolerance counts as 0: no key is taken for
                                                     // the candidate
        {5.5, kUser, kNaN, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, tolerance " << c.tolerance);
        YFCurve curve;
        FillUserKeys(curve);
        const std::vector<float> before = Sample(curve, -1, 7, 400);
        const YTime t = Seconds(c.seconds);
        const float slope = curve.EvaluateLeftDerivative(t);
        const float outerLeft = curve.KeyGetRightDerivative(c.index - 1);
        const float outerRight = curve.KeyGetLeftDerivative(c.index);
        int hint = 0;
        curve.CandidateSet(t, curve.Evaluate(t));
        ASSERT_EQ(curve.CandidateKey(&hint, kCubic, c.mode, false, true, YTime::kPlusInfinity, c.tolerance),
                  0);
        ASSERT_EQ(curve.KeyGetCount(), 5);
        ASSERT_EQ(curve.KeyGetTime(c.index), t);
        EXPECT_EQ(hint, c.index);
        EXPECT_EQ(curve.KeyGetTangeantMode(c.index), c.mode);
        EXPECT_NEAR(curve.KeyGetLeftDerivative(c.index), slope, 1e-6);
        EXPECT_NEAR(curve.KeyGetRightDerivative(c.index), slope, 1e-6);
        EXPECT_EQ(curve.KeyGetRightDerivative(c.index - 1), outerLeft);
        EXPECT_EQ(curve.KeyGetLeftDerivative(c.index + 1), outerRight);
        ExpectSameShape(before, Sample(curve, -1, 7, 400));
        EXPECT_FALSE(curve.IsCandidate()); // keyed as a new key: none left
    }
}

TEST(YFCurveCandidate, KeyWithBreak)
{
    struct Case
    {
        unsigned interpolation, mode;
        unsigned expectedMode;
    };
    const Case cases[] = {
        {kCubic, kUser, kUser},
        {kCubic, kTcb, kTcb},
        {kCubic, kAuto, YFCURVE_TANGEANT_AUTO_BREAK},
        {kLinear, kUser, kUser}, // not cubic: the mode stays as asked
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        YFCurve curve;
        FillUserKeys(curve);
        int hint = 0;
        curve.CandidateSet(Seconds(1), 2);
        ASSERT_EQ(curve.CandidateKey(&hint, c.interpolation, c.mode, true, true, YTime::kPlusInfinity, 0), 0);
        EXPECT_EQ(curve.KeyGetTangeantMode(1), c.expectedMode);
        if (c.interpolation == kCubic && c.mode == kUser)
        {
            EXPECT_EQ(curve.KeyGetLeftDerivative(1), 0.0f);
            EXPECT_EQ(curve.KeyGetRightDerivative(1), 0.0f);
        }
        if (c.mode == kTcb)
        {
            EXPECT_EQ(curve.KeyGetDataFloat(1, eTCB_CONTINUITY), -1.0f);
        }
        if (c.mode == kAuto)
        {
            EXPECT_EQ(curve.KeyGetRightAuto(1), 100.0f);
        }
    }
}

TEST(YFCurveCandidate, KeyOnAnExistingKey)
{
    YFCurve curve;
    FillUserKeys(curve);
    const float left = curve.KeyGetLeftDerivative(1);
    const float right = curve.KeyGetRightDerivative(1);
    int hint = 0;

    // Overwrite off: only the value (and the time, here the same).
    curve.CandidateSet(Seconds(2), 9);
    ASSERT_EQ(curve.CandidateKey(&hint, kLinear, kAuto, false, false, YTime::kPlusInfinity, 0), 0);
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetValue(1), 9.0f);
    EXPECT_EQ(curve.KeyGetInterpolation(1), kCubic);
    EXPECT_EQ(curve.KeyGetTangeantMode(1), kUser);

    // Overwrite on: the requested interpolation and mode, the old slopes. The time argument
    // becomes the candidate time first.
    ASSERT_EQ(curve.CandidateKey(&hint, kCubic, kBreak, false, true, Seconds(2), 0), 0);
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetTangeantMode(1), kBreak);
    EXPECT_NEAR(curve.KeyGetLeftDerivative(1), left, 1e-6);
    EXPECT_NEAR(curve.KeyGetRightDerivative(1), right, 1e-6);
    EXPECT_NEAR(curve.KeyGetRightDerivative(0), 1.0f, 1e-6);
    EXPECT_NEAR(curve.KeyGetLeftDerivative(2), 2.0f, 1e-6);
}

// Keys every second; a candidate 0.05 key-index units before key 3.
TEST(YFCurveCandidate, KeyWithinTheIndexTolerance)
{
    struct Case
    {
        double tolerance;
        int count;
        double key3Seconds;
    };
    const Case cases[] = {{0.1, 5, 2.95}, {0.04, 6, 2.95}, {0, 6, 2.95}};
    for (const Case& c : cases)
    {
        YFCurve curve;
        FillRun(curve, 5);
        int hint = 0;
        curve.CandidateSet(Seconds(2.95), 7);
        ASSERT_EQ(curve.CandidateKey(&hint, kCubic, kUser, false, false, YTime::kPlusInfinity, c.tolerance),
                  0);
        EXPECT_EQ(curve.KeyGetCount(), c.count) << c.tolerance;
        EXPECT_EQ(curve.KeyGetTime(3), Seconds(c.key3Seconds));
        EXPECT_EQ(curve.KeyGetValue(3), 7.0f);
    }
}

TEST(YFCurveCandidate, KeyInsert)
{
    YFCurve curve;
    FillUserKeys(curve);
    const std::vector<float> before = Sample(curve, 0, 8, 400);
    int hint = 0;
    EXPECT_EQ(curve.KeyInsert(Seconds(2), &hint), 1); // a key is there: nothing changes
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyInsert(Seconds(7), &hint), 4); // after the last key: the old count
    EXPECT_EQ(curve.KeyInsert(Seconds(3.5), &hint), 2);
    EXPECT_EQ(curve.KeyGetTangeantMode(2), kUser); // the mode of the key before it
    EXPECT_EQ(curve.KeyGetCount(), 6);
    ExpectSameShape(before, Sample(curve, 0, 8, 400));

    YFCurve empty;
    empty.SetValue(4);
    EXPECT_EQ(empty.KeyInsert(Seconds(1)), 0);
    EXPECT_EQ(empty.KeyGetValue(0), 4.0f);
    EXPECT_EQ(empty.KeyInsert(YTime::kPlusInfinity), -1); // no candidate can stand there
    EXPECT_EQ(empty.KeyGetCount(), 1);
}

TEST(YFCurveCandidate, CopyFromWithKeys)
{
    YFCurve source;
    FillRun(source, 40); // two pages
    const float color[3] = {0.25f, 0.5f, 0.75f};
    source.SetColor(color);
    source.SetValue(5);
    source.SetWasData(2);
    Extrapolate(source, 2, 3, 3, 4);
    source.CandidateSet(Seconds(7), 1.5);

    Recorder rec;
    YFCurve curve;
    FillRun(curve, 100);
    rec.Attach(curve);
    const int before = curve.GetUpdateId();
    curve.CopyFrom(source, true);
    EXPECT_TRUE(SameKeys(curve, source));
    EXPECT_EQ(curve.GetValue(), 5.0f);
    EXPECT_EQ(curve.GetColor()[2], 0.75f);
    EXPECT_EQ(curve.GetWasData(), 2);
    EXPECT_EQ(curve.GetPreExtrapolation(), 2u);
    EXPECT_EQ(curve.GetPreExtrapolationCount(), 3u);
    EXPECT_EQ(curve.GetPostExtrapolation(), 3u);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 4u);
    EXPECT_EQ(curve.CandidateGetTime(), Seconds(7));
    EXPECT_EQ(curve.CandidateGet(), 1.5f);
    EXPECT_EQ(curve.CheckCurve(), 1);
    // The update id goes on from this curve's own (bracket end and event), not the source's.
    EXPECT_EQ(rec.deliveries, (std::vector<Delivery>{{16u, -1, -1, 1, before + 2}}));

    // From itself: nothing changes but the update id.
    curve.CopyFrom(curve, true);
    EXPECT_TRUE(SameKeys(curve, source));
    EXPECT_EQ(curve.CandidateGet(), 1.5f);
}

TEST(YFCurveCandidate, CopyFromWithoutKeysAndCopy)
{
    YFCurve source;
    FillRun(source, 3);
    source.SetValue(5);
    source.SetWasData(1);
    source.SetPostExtrapolation(2);
    source.CandidateSet(Seconds(1), 2);

    YFCurve curve;
    FillRun(curve, 10);
    curve.CopyFrom(source, false);
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 5.0f);
    EXPECT_EQ(curve.GetPostExtrapolation(), 2u);
    EXPECT_EQ(curve.CandidateGet(), 2.0f);
    EXPECT_EQ(curve.CheckCurve(), 1);

    // Any finite span: no keys, only the default value, was-data, candidate and update id.
    YFCurve* part = source.Copy(Seconds(0), Seconds(10));
    EXPECT_EQ(part->KeyGetCount(), 0);
    EXPECT_EQ(part->GetValue(), 5.0f);
    EXPECT_EQ(part->GetWasData(), 1);
    EXPECT_EQ(part->CandidateGetTime(), Seconds(1));
    EXPECT_EQ(part->CandidateGet(), 2.0f);
    EXPECT_EQ(part->GetUpdateId(), source.GetUpdateId());
    EXPECT_EQ(part->GetPostExtrapolation(), 1u);
    part->Destroy();

    YFCurve* whole = source.Copy(YTime::kMinusInfinity, YTime::kPlusInfinity);
    EXPECT_TRUE(SameKeys(*whole, source));
    EXPECT_EQ(whole->GetPostExtrapolation(), 2u);
    whole->Destroy();
}

TEST(YFCurveCandidate, DeleteByIndex)
{
    YFCurve curve;
    FillRun(curve, 30);
    const float left20 = curve.KeyGetLeftDerivative(20);
    curve.CandidateSet(Seconds(1), 1);
    EXPECT_TRUE(curve.Delete(10, 19));
    EXPECT_EQ(curve.KeyGetCount(), 20);
    EXPECT_EQ(curve.KeyGetTime(10), Seconds(20));
    EXPECT_EQ(curve.KeyGetLeftDerivative(10), left20);
    EXPECT_FALSE(curve.IsCandidate());
    EXPECT_EQ(curve.CheckCurve(), 1);

    // Reversed indices only clear the candidate.
    curve.CandidateSet(Seconds(1), 1);
    const int id = curve.GetUpdateId();
    EXPECT_TRUE(curve.Delete(3, 2));
    EXPECT_EQ(curve.KeyGetCount(), 20);
    EXPECT_FALSE(curve.IsCandidate());
    EXPECT_EQ(curve.GetUpdateId(), id);

    // Indices outside the keys delete what lies inside.
    EXPECT_TRUE(curve.Delete(-5, 1));
    EXPECT_EQ(curve.KeyGetTime(0), Seconds(2));
    EXPECT_TRUE(curve.Delete(16, 100));
    EXPECT_EQ(curve.KeyGetCount(), 16);
    EXPECT_TRUE(curve.Delete(0, 15)); // everything: the first key's value becomes the default
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 2.0f);

    // A curve without keys: false, and the candidate stays.
    curve.CandidateSet(Seconds(1), 1);
    EXPECT_FALSE(curve.Delete(0, 0));
    EXPECT_TRUE(curve.IsCandidate());
}

TEST(YFCurveCandidate, DeleteReleasesWholePages)
{
    YFCurve curve;
    FillRun(curve, 200);
    const int memory = GetRecordingMemory();
    EXPECT_TRUE(curve.Delete(10, 150)); // keys 32 to 127 fill pages 1, 2 and 3
    EXPECT_EQ(GetRecordingMemory(), memory - 3 * 32 * static_cast<int>(sizeof(YFCurveKey)));
    EXPECT_EQ(curve.CheckCurve(), 1);
    ASSERT_EQ(curve.KeyGetCount(), 59);
    for (int i = 0; i < 59; ++i)
    {
        const int was = i < 10 ? i : i + 141;
        EXPECT_EQ(curve.KeyGetTime(i), Seconds(was)) << i;
        EXPECT_EQ(curve.KeyGetValue(i), float(was)) << i;
    }
    EXPECT_EQ(curve.KeyAdd(Seconds(1000)), 59); // the pages still work for growth
    EXPECT_EQ(curve.CheckCurve(), 1);
}

// Keys at 0..5 s with values 10..15.
TEST(YFCurveCandidate, DeleteByTime)
{
    struct Case
    {
        YTime start, stop;
        std::vector<double> kept;
    };
    const YTime minus = YTime::kMinusInfinity, plus = YTime::kPlusInfinity;
    const Case cases[] = {
        {Seconds(1), Seconds(4), {0, 1, 4, 5}}, // keys at start and stop stay
        {Seconds(0.5), Seconds(4.5), {0, 5}},
        {Seconds(1.5), Seconds(1.7), {0, 1, 2, 3, 4, 5}},
        {Seconds(4), Seconds(1), {0, 1, 2, 3, 4, 5}},
        {minus, Seconds(2), {2, 3, 4, 5}},
        {Seconds(3), plus, {0, 1, 2, 3}},
        {minus, plus, {}},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        Fill(curve, {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}});
        EXPECT_TRUE(curve.Delete(c.start, c.stop));
        EXPECT_EQ(TimesOf(curve), c.kept) << c.start.Get() << " to " << c.stop.Get();
        if (c.kept.empty())
        {
            EXPECT_EQ(curve.GetValue(), 10.0f);
        }
    }
    YFCurve empty;
    EXPECT_FALSE(empty.Delete(minus, plus));
}

// Integer arguments select the index form, times the time form, without casts.
TEST(YFCurveCandidate, DeleteFormsByArgumentType)
{
    YFCurve byIndex, byTime;
    FillRun(byIndex, 5);
    FillRun(byTime, 5);
    EXPECT_TRUE(byIndex.Delete(1, 2));
    EXPECT_TRUE(byTime.Delete(Seconds(1), Seconds(2)));
    EXPECT_EQ(TimesOf(byIndex), (std::vector<double>{0, 3, 4}));
    EXPECT_EQ(TimesOf(byTime), (std::vector<double>{0, 1, 2, 3, 4}));
}
