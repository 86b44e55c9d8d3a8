// Curve key store: pages and memory, search, insertion, the bracket, selection, events and
// callbacks. The events delivered and the update ids are the contract, so the tests record them.
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

YTime Ticks(std::int64_t ticks)
{
    return YTime(ticks);
}

constexpr std::int64_t kSecond = YTime::kTicksPerSecond;

// A curve with keys at the given seconds, values 0, 1, 2, ...
void FillSeconds(YFCurve& curve, std::initializer_list<double> seconds)
{
    float value = 0.0f;
    for (double s : seconds)
        curve.KeyAppendFast(Seconds(s), value++);
}

constexpr int kPageBytes = 32 * static_cast<int>(sizeof(YFCurveKey));
constexpr int kTableBytesPerBlock = 64 * static_cast<int>(sizeof(void*));

} // namespace

TEST(YFCurve, NewCurveDefaults)
{
    ProbeCurve curve;
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 0.0f);
    EXPECT_EQ(curve.GetColor()[0], 1.0f);
    EXPECT_EQ(curve.GetColor()[1], 1.0f);
    EXPECT_EQ(curve.GetColor()[2], 1.0f);
    EXPECT_EQ(curve.GetPreExtrapolation(), 1u);
    EXPECT_EQ(curve.GetPostExtrapolation(), 1u);
    EXPECT_EQ(curve.GetPreExtrapolationCount(), 0u);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 0u);
    EXPECT_EQ(curve.GetWasData(), 0);
    EXPECT_EQ(curve.GetUpdateId(), 0);
    EXPECT_TRUE(curve.CallbackIsEnable());
    EXPECT_EQ(curve.mCandidateTime, YTime::kPlusInfinity);
    EXPECT_EQ(ProbeCurve::GetMoveTolerance(), Ticks(461861)); // 1e-5 s
    EXPECT_EQ(curve.CheckCurve(), 1);
    EXPECT_EQ(curve.KeyFind(Seconds(1)), -1.0);
}

TEST(YFCurve, SettingsReportTheirEvents)
{
    Recorder rec; // declared first: it outlives the curve, which reports its destruction
    YFCurve curve;
    rec.Attach(curve);

    curve.SetValue(2.5f); // event 1, then one more on the update id
    EXPECT_EQ(curve.GetValue(), 2.5f);
    EXPECT_EQ(curve.GetUpdateId(), 2);
    curve.SetPreExtrapolation(YFCURVE_EXTRAPOLATION_MIRROR);
    curve.SetPostExtrapolationCount(static_cast<unsigned long>(-1));
    const float red[3] = {1.0f, 0.0f, 0.0f};
    curve.SetColor(red); // no event
    curve.SetColor(nullptr);
    curve.SetWasData(3); // no event

    const std::vector<Delivery> expected = {{1, -1, -1, 1, 1}, {16, -1, -1, 1, 3}, {16, -1, -1, 1, 4}};
    EXPECT_EQ(rec.deliveries, expected);
    EXPECT_EQ(curve.GetPreExtrapolation(), 3u);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 0xFFFFFFFFul); // unlimited
    EXPECT_EQ(curve.GetColor()[1], 0.0f);
    EXPECT_EQ(curve.GetWasData(), 3);
}

TEST(YFCurve, KeyAddKeepsTimeOrderAcrossPages)
{
    // Reverse order forces every insertion through the page-carry path.
    YFCurve curve;
    const int n = 100;
    for (int i = n - 1; i >= 0; --i)
        ASSERT_EQ(curve.KeyAdd(Ticks(i * 1000), MakeKey(float(i))), 0);
    // Insert into the middle of the second page and at a page boundary.
    EXPECT_EQ(curve.KeyAdd(Ticks(40 * 1000 + 1), MakeKey(-1.0f)), 41);
    EXPECT_EQ(curve.KeyAdd(Ticks(31 * 1000 + 1), MakeKey(-2.0f)), 32);
    ASSERT_EQ(curve.KeyGetCount(), n + 2);
    for (int i = 1; i < curve.KeyGetCount(); ++i)
        ASSERT_LT(curve.KeyGetTime(i - 1), curve.KeyGetTime(i)) << i;
    EXPECT_EQ(curve.KeyGetValue(32), -2.0f);
    EXPECT_EQ(curve.KeyGetValue(33), 32.0f); // carried across the boundary of pages 0 and 1
    EXPECT_EQ(curve.KeyGetValue(42), -1.0f);
    EXPECT_EQ(curve.KeyGetValue(n + 1), float(n - 1));
    EXPECT_EQ(curve.CheckCurve(), 1);
}

TEST(YFCurve, KeyAddRecordsEventsAndUpdateIds)
{
    Recorder rec;
    YFCurve curve;
    rec.Attach(curve);
    int hint = 0;
    EXPECT_EQ(curve.KeyAdd(Seconds(1), MakeKey(1.0f), &hint), 0);
    EXPECT_EQ(curve.KeyAdd(Seconds(0), MakeKey(0.0f), &hint), 0);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(curve.KeyAdd(Seconds(2), MakeKey(2.0f), &hint), 2);
    EXPECT_EQ(hint, 2);
    // Same time as key 1: overwritten in place, count unchanged, one event only.
    EXPECT_EQ(curve.KeyAdd(Seconds(1), MakeKey(5.0f), &hint), 1);
    EXPECT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.KeyGetValue(1), 5.0f);
    EXPECT_EQ(curve.KeyGetTime(1), Seconds(1));

    // A new key adds 2 (one directly, one by its event); an overwrite adds 1 through KeySet.
    const std::vector<Delivery> expected = {
        {16, 0, 0, 1, 2}, {16, 0, 0, 1, 4}, {16, 2, 2, 1, 6}, {16, 1, 1, 1, 7}};
    EXPECT_EQ(rec.deliveries, expected);

    YFCurve copy;
    EXPECT_EQ(copy.KeyAdd(Seconds(7), &curve, 1), 0);
    EXPECT_EQ(copy.KeyGetValue(0), 5.0f);
    EXPECT_EQ(copy.KeyGetTime(0), Seconds(7));
}

TEST(YFCurve, KeyAddNeverOverwritesANeighbourWhoseIndexTheFractionRoundsTo)
{
    // Keys so far apart that the fractional index of a time one tick away from a key rounds to
    // that key's index in double precision.
    const std::int64_t far = std::int64_t(1) << 62;
    struct Case
    {
        std::int64_t keys[3];
        int keyCount;
        std::int64_t added;
        int index;
    } cases[] = {
        {{0, 1, far}, 3, 2, 2},       // 1 + 2^-62 rounds down to 1
        {{0, far, 0}, 2, far - 1, 1}, // 0 + (1 - 2^-62) rounds up to 1
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        for (int i = 0; i < c.keyCount; ++i)
            curve.KeyAppendFast(Ticks(c.keys[i]), float(i));
        EXPECT_EQ(curve.KeyAdd(Ticks(c.added), MakeKey(9.0f)), c.index);
        ASSERT_EQ(curve.KeyGetCount(), c.keyCount + 1);
        for (int i = 0; i < c.keyCount; ++i) // every earlier key is still there
        {
            const int at = i < c.index ? i : i + 1;
            EXPECT_EQ(curve.KeyGetTime(at), Ticks(c.keys[i]));
            EXPECT_EQ(curve.KeyGetValue(at), float(i));
        }
    }
}

TEST(YFCurve, KeyFindResultsAndHints)
{
    YFCurve curve;
    FillSeconds(curve, {0, 1});
    struct Case
    {
        double seconds;
        int hintIn;
        double result;
        int hintOut;
    } cases[] = {
        {0.25, 0, 0.25, 1}, {0.25, 1, 0.25, 0}, {1, 0, 1, 1},     {1, 1, 1, 1},      {0, 1, 0, 0},
        {2, 0, 1.5, 2},     {2, 5, 1.5, 2},     {-1, 1, -0.5, 0}, {-1, -7, -0.5, 0},
    };
    for (const Case& c : cases)
    {
        int hint = c.hintIn;
        EXPECT_DOUBLE_EQ(curve.KeyFind(Seconds(c.seconds), &hint), c.result)
            << c.seconds << " from " << c.hintIn;
        EXPECT_EQ(hint, c.hintOut) << c.seconds << " from " << c.hintIn;
    }
    // Without a hint the curve's own is used and kept.
    EXPECT_EQ(curve.KeyFind(Seconds(2)), 1.5);
    EXPECT_EQ(curve.KeyFind(Seconds(0.5)), 0.5); // starts from the kept hint 2, clamped to 1
}

// The walk that KeyFind must match, step by step, however it searches.
static double WalkFindKey(const YFCurve& curve, YTime time, int& hint)
{
    const int n = curve.KeyGetCount();
    int h = std::clamp(hint, 0, n - 1);
    const auto t = [&](int i) { return curve.KeyGetTime(i); };
    const auto frac = [&](int j)
    { return j + (time - t(j)).GetSecondDouble() / (t(j + 1) - t(j)).GetSecondDouble(); };
    if (time == t(h))
    {
        hint = h;
        return h;
    }
    if (time > t(h))
    {
        int j = h;
        while (j + 1 < n && t(j + 1) < time)
            ++j;
        if (j + 1 == n)
        {
            hint = n;
            return n - 0.5;
        }
        hint = j + 1;
        return frac(j);
    }
    int j = h;
    while (j > 0 && t(j - 1) > time)
        --j;
    if (j == 0)
    {
        hint = 0;
        return -0.5;
    }
    hint = j - 1;
    return frac(j - 1);
}

TEST(YFCurve, KeyFindMatchesTheWalkForRandomTimesAndHints)
{
    // Uneven spacing and a run of equal times (appended without order checks).
    YFCurve curve;
    std::mt19937_64 rng(13);
    std::int64_t t = -50 * kSecond;
    for (int i = 0; i < 3000; ++i)
    {
        if (i < 1000 || i > 1010) t += 1 + std::int64_t(rng() % (kSecond / 10));
        curve.KeyAppendFast(Ticks(t), float(i));
    }
    const std::int64_t lo = curve.KeyGetTime(0).Get() - kSecond;
    const std::int64_t hi = t + kSecond;
    for (int i = 0; i < 20000; ++i)
    {
        YTime time = (i % 5 == 0) ? curve.KeyGetTime(int(rng() % 3000))
                                  : Ticks(lo + std::int64_t(rng() % std::uint64_t(hi - lo)));
        const int start = int(rng() % 3100) - 50;
        int hint = start;
        int walkHint = start;
        const double found = curve.KeyFind(time, &hint);
        const double walked = WalkFindKey(curve, time, walkHint);
        ASSERT_EQ(found, walked) << "time " << time.Get() << " hint " << start;
        ASSERT_EQ(hint, walkHint) << "time " << time.Get() << " hint " << start;
    }
}

TEST(YFCurve, KeySetRefusesKeysThatBreakTheOrder)
{
    Recorder rec;
    ProbeCurve curve;
    FillSeconds(curve, {0, 1, 2});
    rec.Attach(curve);
    struct Case
    {
        int index;
        double seconds;
        int result;
    } cases[] = {
        {1, 0, 1},   {1, 2, 1},  {0, 1, 1}, {2, 1, 1}, {3, 5, 1}, {-1, -5, 1}, // refused
        {1, 0.5, 0}, {0, -3, 0}, {2, 9, 0},                                    // done
    };
    for (const Case& c : cases)
    {
        YFCurveKey key = MakeKey(float(c.index) + 10.0f);
        key.SetTime(Seconds(c.seconds));
        curve.mCandidateTime = Seconds(4);
        EXPECT_EQ(curve.KeySet(c.index, key), c.result) << c.index << " at " << c.seconds;
        EXPECT_EQ(curve.mCandidateTime, YTime::kPlusInfinity); // reset either way
    }
    EXPECT_EQ(curve.KeyGetTime(0), Seconds(-3));
    EXPECT_EQ(curve.KeyGetTime(1), Seconds(0.5));
    EXPECT_EQ(curve.KeyGetValue(1), 11.0f);
    EXPECT_EQ(curve.KeyGetTime(2), Seconds(9));
    const std::vector<Delivery> expected = {{16, 1, 1, 1, 4}, {16, 0, 0, 1, 5}, {16, 2, 2, 1, 6}};
    EXPECT_EQ(rec.deliveries, expected);

    YFCurve other;
    FillSeconds(other, {4});
    EXPECT_EQ(other.KeySet(0, &curve, 1), 0);
    EXPECT_EQ(other.KeyGetTime(0), Seconds(0.5));
}

TEST(YFCurve, KeyValueChangesReportTheKey)
{
    Recorder rec;
    YFCurve curve;
    FillSeconds(curve, {0, 1, 2});
    rec.Attach(curve);
    curve.KeySetValue(2, 4.0f);
    curve.KeyIncValue(0, 1.5f);
    curve.KeyMultValue(2, 0.5f);
    EXPECT_EQ(curve.KeyGetValue(0), 1.5f);
    EXPECT_EQ(curve.KeyGetValue(2), 2.0f);
    const std::vector<Delivery> expected = {{2048, 2, 2, 1, 4}, {2048, 0, 0, 1, 5}, {2048, 2, 2, 1, 6}};
    EXPECT_EQ(rec.deliveries, expected);
}

// A reservation the key store refuses answers false and leaves the curve whole; the bracket still
// closes.
TEST(YFCurve, ARefusedReservationAnswersFalse)
{
    YFCurve curve;
    ASSERT_TRUE(curve.KeyModifyBegin(3));
    for (int i = 0; i < 3; ++i)
        curve.KeyGetPtr(i)->Set(Ticks(i), float(i));
    curve.KeyModifyEnd(3);
    YFCurveRefuseKeyStoreForTests(true);
    const bool room = curve.KeyModifyBegin(5000);
    curve.KeyModifyEnd();
    YFCurveRefuseKeyStoreForTests(false);
    EXPECT_FALSE(room);
    EXPECT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.CheckCurve(), 1);
    EXPECT_TRUE(curve.CallbackIsEnable());
    EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 2.0f);
    EXPECT_TRUE(curve.KeyModifyBegin(5000));
    curve.KeyModifyEnd(5000);
    EXPECT_EQ(curve.KeyGetCount(), 5000);
}

TEST(YFCurve, KeyAppendFastWritesAFreshCubicAutoKeyWithoutEvent)
{
    Recorder rec;
    ProbeCurve curve;
    rec.Attach(curve);
    // Leave a used slot behind the last key, as removing a key does.
    ASSERT_TRUE(curve.KeyModifyBegin(2));
    curve.KeyGetPtr(1)->Set(Seconds(5), 7.0f, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER);
    curve.KeyGetPtr(1)->SetSelected(true);
    curve.KeyGetPtr(1)->SetTangeantVelocityMode(YFCURVE_VELOCITY_MASK);
    curve.KeyModifyEnd(1);
    const int id = curve.GetUpdateId();

    curve.mCandidateTime = Seconds(1);
    EXPECT_EQ(curve.KeyAppendFast(Seconds(3), 2.0f), 1);
    EXPECT_EQ(curve.GetUpdateId(), id + 1);
    EXPECT_EQ(curve.mCandidateTime, YTime::kPlusInfinity);
    EXPECT_TRUE(rec.deliveries.empty());
    const YFCurveKey key = curve.KeyGet(1);
    EXPECT_EQ(key.GetTime(), Seconds(3));
    EXPECT_EQ(key.GetValue(), 2.0f);
    EXPECT_EQ(key.GetFlags(), YFCURVE_INTERPOLATION_CUBIC | YFCURVE_TANGEANT_AUTO);
    EXPECT_EQ(key.GetDataDouble(eRIGHT_SLOPE), 0.0f);
    EXPECT_EQ(key.GetDataDouble(eRIGHT_WEIGHT), 0.33333334f);
    EXPECT_EQ(key.GetDataDouble(eNEXT_LEFT_WEIGHT), 0.33333334f);
    EXPECT_EQ(key.GetDataDouble(eRIGHT_VELOCITY), 0.0f);
}

TEST(YFCurve, PagesAndMemoryAccounting)
{
    const int before = GetRecordingMemory();
    {
        ProbeCurve curve;
        for (int i = 0; i < 2049; ++i)
            curve.KeyAppendFast(Ticks(i), 0.0f);
        EXPECT_EQ(curve.mKeyCapacity, 128 * 32); // a table of 128 entries
        EXPECT_EQ(curve.mLastPage, 64);          // 65 pages
        EXPECT_EQ(GetRecordingMemory() - before, 65 * kPageBytes + 2 * kTableBytesPerBlock);
        EXPECT_EQ(curve.CheckCurve(), 1);

        // Drop to 10 keys: pages past the first are freed and the table shrinks to one block.
        curve.KeyModifyBegin();
        curve.KeyModifyEnd(10);
        curve.KeyShrink();
        EXPECT_EQ(curve.mLastPage, 0);
        EXPECT_EQ(curve.mKeyCapacity, 2048);
        EXPECT_EQ(GetRecordingMemory() - before, kPageBytes + kTableBytesPerBlock);
        EXPECT_EQ(curve.CheckCurve(), 1);
        EXPECT_EQ(curve.KeyGetTime(9), Ticks(9));

        curve.KeyClear();
        EXPECT_EQ(GetRecordingMemory(), before);
        EXPECT_EQ(curve.CheckCurve(), 1);
        curve.KeyShrink(); // no table: nothing
        EXPECT_EQ(curve.CheckCurve(), 1);

        curve.KeyAppendFast(Ticks(0), 0.0f);
        curve.KeyModifyBegin();
        curve.KeyModifyEnd(0);
        curve.KeyShrink(); // no keys: everything freed
        EXPECT_EQ(curve.mKeyPages, nullptr);
        EXPECT_EQ(GetRecordingMemory(), before);
    }
    {
        YFCurve* curve = YFCurveCreate();
        EXPECT_TRUE(curve->KeyModifyBegin(5000));
        EXPECT_EQ(GetRecordingMemory() - before, 157 * kPageBytes + 3 * kTableBytesPerBlock);
        curve->KeyModifyEnd(0);
        curve->Destroy(0);
    }
    EXPECT_EQ(GetRecordingMemory(), before);
}

// A curve of a few keys keeps them in a small first page behind a table of one entry; the memory
// counter, the keys a bracket may expose and copies read as with whole pages.
TEST(YFCurve, FewKeysLiveInASmallPageChargedAsAWholeOne)
{
    const int before = GetRecordingMemory();
    {
        ProbeCurve curve;
        curve.KeyAdd(Ticks(30), YFCurveKey());
        EXPECT_TRUE(curve.mSmallFirstPage);
        EXPECT_EQ(GetRecordingMemory() - before, kPageBytes + kTableBytesPerBlock);
        // Keys added in front of the others, past the small room and past the first page.
        for (int t : {20, 10, 0, 25})
            curve.KeyAdd(Ticks(t), YFCurveKey());
        EXPECT_FALSE(curve.mSmallFirstPage);
        EXPECT_EQ(GetRecordingMemory() - before, kPageBytes + kTableBytesPerBlock);
        for (int t = 31; t < 64; ++t)
            curve.KeyAdd(Ticks(t), YFCurveKey());
        EXPECT_EQ(curve.mKeyCapacity, 2048);
        EXPECT_EQ(GetRecordingMemory() - before, 2 * kPageBytes + kTableBytesPerBlock);
        const std::vector<int> first = {0, 10, 20, 25, 30, 31};
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(curve.KeyGetTime(int(i)), Ticks(first[i]));
        EXPECT_EQ(curve.CheckCurve(), 1);
        curve.KeyClear();
        EXPECT_EQ(GetRecordingMemory(), before);
    }
    {
        // A bracket may expose the keys of the whole first page: they read as zero keys.
        ProbeCurve curve;
        curve.KeyAdd(Ticks(7), YFCurveKey());
        curve.KeyModifyBegin();
        curve.KeyModifyEnd(20);
        ASSERT_EQ(curve.KeyGetCount(), 20);
        EXPECT_EQ(curve.KeyGetTime(0), Ticks(7));
        for (int i = 1; i < 20; ++i)
            EXPECT_EQ(curve.KeyGetTime(i), Ticks(0));
        curve.KeyModifyBegin();
        curve.KeyModifyEnd(40); // no second page: held to the first
        EXPECT_EQ(curve.KeyGetCount(), 32);
        EXPECT_EQ(curve.CheckCurve(), 1);
    }
    {
        // Copies between small and whole first pages, both ways: the keys past the copied ones read
        // as the source's page holds them, zero for a small page's missing room.
        ProbeCurve small;
        ProbeCurve large;
        FillSeconds(small, {1.0, 2.0});
        FillSeconds(large, {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
        large.KeyModifyBegin();
        large.KeyModifyEnd(2);
        ProbeCurve fresh;
        fresh.CopyFrom(large, true);
        fresh.KeyModifyBegin();
        fresh.KeyModifyEnd(7);
        EXPECT_EQ(fresh.KeyGetTime(6), Seconds(6.0));
        large.CopyFrom(small, true);
        EXPECT_EQ(large.KeyGetCount(), 2);
        EXPECT_EQ(large.KeyGetValue(1), 1.0f);
        large.KeyModifyBegin();
        large.KeyModifyEnd(7);
        EXPECT_EQ(large.KeyGetTime(6), Ticks(0));
        EXPECT_EQ(GetRecordingMemory() - before, 3 * (kPageBytes + kTableBytesPerBlock));
        EXPECT_EQ(small.CheckCurve() + large.CheckCurve() + fresh.CheckCurve(), 3);
    }
    EXPECT_EQ(GetRecordingMemory(), before);
}

TEST(YFCurve, KeyClearReportsTheWholeCurveAndKeepsTheDefault)
{
    Recorder rec;
    YFCurve curve;
    curve.SetValue(3.0f);
    FillSeconds(curve, {0, 1});
    rec.Attach(curve);
    const int id = curve.GetUpdateId();
    curve.KeyClear();
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 3.0f);
    const std::vector<Delivery> expected = {{16, -1, -1, 1, id + 1}};
    EXPECT_EQ(rec.deliveries, expected);
}

TEST(YFCurve, CheckCurveFindsBrokenBookkeeping)
{
    struct Case
    {
        const char* what;
        void (*breakIt)(ProbeCurve&);
    } cases[] = {
        {"last page too low for the count", [](ProbeCurve& c) { c.mLastPage = 0; }},
        {"count past the table", [](ProbeCurve& c) { c.mKeyCount = c.mKeyCapacity + 1; }},
        {"no table but keys",
         [](ProbeCurve& c)
         {
             c.KeyClear();
             c.mKeyCount = 1;
         }},
        {"no table but a last page",
         [](ProbeCurve& c)
         {
             c.KeyClear();
             c.mLastPage = 0;
         }},
    };
    for (const Case& c : cases)
    {
        ProbeCurve curve;
        for (int i = 0; i < 40; ++i)
            curve.KeyAppendFast(Ticks(i), 0.0f);
        const int count = curve.mKeyCount;
        const int lastPage = curve.mLastPage;
        ASSERT_EQ(curve.CheckCurve(), 1);
        c.breakIt(curve);
        EXPECT_EQ(curve.CheckCurve(), 0) << c.what;
        if (curve.mKeyPages)
        {
            curve.mKeyCount = count;
            curve.mLastPage = lastPage;
        }
        else
        {
            curve.mKeyCount = 0;
            curve.mLastPage = -1;
        }
    }
}

TEST(YFCurve, PendingEventMerging)
{
    struct Case
    {
        std::vector<std::pair<int, int>> events; // type, index
        Delivery merged;                         // update id relative to the start
    } cases[] = {
        {{{16, 5}, {16, 2}}, {16, 2, 5, 2, 2}},
        {{{16, 3}, {16, -1}}, {16, -1, 3, 2, 2}},
        {{{16, -1}, {16, 3}}, {16, 3, 3, 2, 2}}, // first -1 is replaced by the next index
        {{{1, -1}, {2048, 4}, {256, 7}}, {1 | 2048 | 256, 4, 7, 3, 0x10002}},
    };
    for (const Case& c : cases)
    {
        Recorder rec;
        YFCurve curve;
        rec.Attach(curve);
        curve.CallbackEnable(false);
        for (auto [type, index] : c.events)
            curve.CallbackAddEvent(type, index);
        EXPECT_TRUE(rec.deliveries.empty());
        curve.CallbackEnable(false); // no change: nothing delivered
        EXPECT_TRUE(rec.deliveries.empty());
        curve.CallbackEnable(true);
        ASSERT_EQ(rec.deliveries.size(), 1u);
        EXPECT_EQ(rec.deliveries[0], c.merged);
        curve.CallbackEnable(false);
        curve.CallbackEnable(true); // cleared after delivery: nothing more
        EXPECT_EQ(rec.deliveries.size(), 1u);
    }
}

TEST(YFCurve, EventsOffRecordNothingButDirectIncrementsStay)
{
    Recorder rec;
    ProbeCurve curve;
    rec.Attach(curve);
    curve.mEventsOn = false;
    curve.KeyAdd(Seconds(1), MakeKey(1.0f));
    curve.SetValue(4.0f);
    EXPECT_TRUE(rec.deliveries.empty());
    EXPECT_EQ(curve.GetUpdateId(), 2);
    curve.mEventsOn = true;
}

TEST(YFCurve, BracketDeliversOneMergedEvent)
{
    Recorder rec;
    YFCurve curve;
    rec.Attach(curve);
    curve.KeyModifyBegin();
    curve.KeyModifyBegin(); // does not nest
    curve.KeyAdd(Seconds(1), MakeKey(1.0f));
    curve.KeyAdd(Seconds(3), MakeKey(3.0f));
    curve.KeyAdd(Seconds(2), MakeKey(2.0f));
    EXPECT_TRUE(rec.deliveries.empty());
    curve.KeyModifyEnd(); // the first closing call enables callbacks
    EXPECT_TRUE(curve.CallbackIsEnable());
    const std::vector<Delivery> expected = {{16, 0, 1, 3, 7}};
    EXPECT_EQ(rec.deliveries, expected);
}

TEST(YFCurve, BracketWithDirectSlotWrites)
{
    Recorder rec;
    YFCurve curve;
    rec.Attach(curve);
    const int n = 100;
    ASSERT_TRUE(curve.KeyModifyBegin(n));
    for (int i = 0; i < n; ++i)
        curve.KeyGetPtr(i)->Set(Ticks(i * 10), float(i));
    curve.KeyModifyEnd(n);
    EXPECT_EQ(curve.KeyGetCount(), n);
    EXPECT_EQ(curve.GetUpdateId(), 1);
    EXPECT_TRUE(rec.deliveries.empty()); // nothing was recorded
    EXPECT_EQ(curve.KeyGetValue(77), 77.0f);
    EXPECT_EQ(curve.CheckCurve(), 1);

    // A count beyond the reserved pages is cut to them.
    curve.KeyModifyBegin();
    curve.KeyModifyEnd(1000);
    EXPECT_EQ(curve.KeyGetCount(), 128);
    EXPECT_EQ(curve.CheckCurve(), 1);
}

TEST(YFCurve, SelectAllAndUnselectAllReportChangedKeys)
{
    struct Case
    {
        std::vector<int> selectedBefore;
        bool select;
        std::vector<Delivery> expected; // update ids relative to the start
    } cases[] = {
        {{0, 2, 4}, true, {{256, 1, 3, 2, 0x20001}}},
        {{0, 1, 2, 4}, true, {{256, 3, 3, 1, 0x10000}}},
        {{0, 1, 2, 3, 4}, true, {}},
        {{1, 3}, false, {{256, 1, 3, 2, 0x20001}}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
    {
        Recorder rec;
        YFCurve curve;
        FillSeconds(curve, {0, 1, 2, 3, 4});
        for (int i : c.selectedBefore)
            curve.KeySetSelected(i, true);
        curve.KeySetFocus(0, true);
        const int id = curve.GetUpdateId();
        rec.Attach(curve);
        if (c.select)
            curve.KeySelectAll();
        else
            curve.KeyUnselectAll();
        for (Delivery& d : rec.deliveries)
            d.updateId -= id;
        EXPECT_EQ(rec.deliveries, c.expected);
        EXPECT_EQ(curve.KeyGetSelectionCount(), c.select ? 5 : 0);
        EXPECT_EQ(curve.GetUpdateId() - id, c.expected.empty() ? 0 : c.expected.back().updateId);
    }
}

TEST(YFCurve, UnselectAllDropsTheFocus)
{
    YFCurve curve;
    FillSeconds(curve, {0, 1});
    curve.KeySetSelected(1, true);
    curve.KeySetFocus(1, true);
    curve.KeyUnselectAll();
    EXPECT_FALSE(curve.KeyGetFocus(1));
}

namespace
{

// Callbacks that change the callback list while an event is delivered.
struct Mutating
{
    YFCurve* curve = nullptr;
    std::vector<std::string> calls;
    int unregisterOnCall = -1; // which call makes "a" remove itself
};

void CallbackA(YFCurve* curve, YFCurveEvent*, void* data)
{
    auto* m = static_cast<Mutating*>(data);
    m->calls.push_back("a");
    if (int(m->calls.size()) - 1 == m->unregisterOnCall) curve->CallbackUnregister(&CallbackA, data);
}
void CallbackB(YFCurve*, YFCurveEvent*, void* data)
{
    static_cast<Mutating*>(data)->calls.push_back("b");
}
void CallbackC(YFCurve*, YFCurveEvent*, void* data)
{
    static_cast<Mutating*>(data)->calls.push_back("c");
}
void CallbackRemovesB(YFCurve* curve, YFCurveEvent*, void* data)
{
    static_cast<Mutating*>(data)->calls.push_back("x");
    curve->CallbackUnregister(&CallbackB, data);
}
void CallbackAddsC(YFCurve* curve, YFCurveEvent*, void* data)
{
    auto* m = static_cast<Mutating*>(data);
    m->calls.push_back("y");
    curve->CallbackRegister(&CallbackC, data);
}

} // namespace

TEST(YFCurve, CallbacksMayChangeTheListDuringDelivery)
{
    Mutating m;
    YFCurve curve;
    curve.CallbackRegister(&CallbackA, &m);
    curve.CallbackRegister(&CallbackRemovesB, &m);
    curve.CallbackRegister(&CallbackB, &m);
    curve.CallbackRegister(&CallbackAddsC, &m);
    m.unregisterOnCall = 0;

    curve.SetValue(1.0f);
    // "a" removed itself, "x" removed the later "b", "y" added "c" which waits for the next event.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"a", "x", "y"}));
    m.calls.clear();
    curve.SetValue(2.0f);
    EXPECT_EQ(m.calls, (std::vector<std::string>{"x", "y", "c"}));
}

TEST(YFCurve, UnregisterRemovesTheLastEqualPairOnly)
{
    Mutating one, two;
    YFCurve curve;
    curve.CallbackRegister(&CallbackB, &one);
    curve.CallbackRegister(&CallbackB, &two);
    curve.CallbackRegister(&CallbackB, &one);
    curve.CallbackUnregister(&CallbackB, &one);
    curve.CallbackUnregister(&CallbackC, &one); // not registered: nothing
    curve.SetValue(1.0f);
    EXPECT_EQ(one.calls.size(), 1u);
    EXPECT_EQ(two.calls.size(), 1u);
    curve.CallbackRegister(nullptr, &one); // nothing to call: ignored
    curve.SetValue(2.0f);
    EXPECT_EQ(one.calls.size(), 2u);
}

namespace
{

// Like an owner that stops listening once the curve is gone.
struct DestroyWatcher
{
    std::vector<Delivery> seen;
    static void Callback(YFCurve* curve, YFCurveEvent* event, void* data)
    {
        auto* w = static_cast<DestroyWatcher*>(data);
        w->seen.push_back({event->mType, event->mFirst, event->mLast, event->mCount, curve->GetUpdateId()});
        if (event->mType & YFCurveEvent::eDESTROY) curve->CallbackUnregister(&Callback, data);
    }
};

} // namespace

TEST(YFCurve, DestructionIsDeliveredWithWhateverWasPending)
{
    DestroyWatcher first, second;
    YFCurve* curve = YFCurveCreate();
    curve->CallbackRegister(&DestroyWatcher::Callback, &first);
    curve->CallbackRegister(&DestroyWatcher::Callback, &second);
    curve->KeyModifyBegin();
    curve->KeyAdd(Seconds(1), MakeKey(1.0f)); // pending: event 16 for key 0
    curve->Destroy(0);

    // Key 0, the clearing (-1) and the destruction (-1), merged and delivered once to each.
    const std::vector<Delivery> expected = {{16 | 512, -1, 0, 3, 4}};
    EXPECT_EQ(first.seen, expected);
    EXPECT_EQ(second.seen, expected);
}

TEST(YFCurve, DestructionWithCallbacksOnDeliversTheClearingFirst)
{
    DestroyWatcher watcher;
    auto* curve = new YFCurve();
    curve->CallbackRegister(&DestroyWatcher::Callback, &watcher);
    delete curve;
    const std::vector<Delivery> expected = {{16, -1, -1, 1, 1}, {512, -1, -1, 1, 2}};
    EXPECT_EQ(watcher.seen, expected);
}

// A curve whose callbacks have all left is destroyed without events, also when the last one leaves
// and destroys it while an event is being delivered; one left registered still hears the clearing
// and the destruction.
TEST(YFCurve, DestructionWithoutCallbacksHasNothingToDeliver)
{
    struct Leaver
    {
        std::vector<unsigned> heard;
        static void Callback(YFCurve* curve, YFCurveEvent* event, void* data)
        {
            auto* self = static_cast<Leaver*>(data);
            self->heard.push_back(event->mType);
            curve->CallbackUnregister(&Callback, data);
            curve->Destroy(0);
        }
    };
    Leaver leaver;
    YFCurve* curve = YFCurveCreate();
    curve->CallbackRegister(&Leaver::Callback, &leaver);
    curve->KeyAdd(Seconds(1), MakeKey(1.0f));
    const std::vector<unsigned> heard = {16};
    EXPECT_EQ(leaver.heard, heard);

    DestroyWatcher staying;
    Leaver gone;
    curve = YFCurveCreate();
    curve->CallbackRegister(&Leaver::Callback, &gone);
    curve->CallbackRegister(&DestroyWatcher::Callback, &staying);
    curve->KeyAdd(Seconds(1), MakeKey(1.0f));
    EXPECT_EQ(gone.heard, heard);
    // The addition, then (once the delivery that destroyed it is over) the clearing and the end.
    ASSERT_EQ(staying.seen.size(), 3u);
    EXPECT_EQ(staying.seen[0].type, 16u);
    EXPECT_EQ(staying.seen[1].type, 16u);
    EXPECT_EQ(staying.seen[2].type, 512u);
}

namespace
{

// A delivery with the key count and the value of every key seen at that moment.
struct Seen
{
    Delivery delivery;
    std::vector<float> keys;
    bool operator==(const Seen&) const = default;
};

struct KeyWatcher
{
    std::vector<Seen> seen;
    static void Callback(YFCurve* curve, YFCurveEvent* event, void* data)
    {
        static_cast<KeyWatcher*>(data)->seen.push_back(
            {{event->mType, event->mFirst, event->mLast, event->mCount, curve->GetUpdateId()}, ValuesOf(*curve)});
    }
};

// Destroys the curve when it hears the first event.
void DestroyOnFirstEvent(YFCurve* curve, YFCurveEvent*, void* data)
{
    bool& done = *static_cast<bool*>(data);
    if (done) return;
    done = true;
    curve->Destroy();
}

} // namespace

// A curve destroyed by its own callback in the middle of an operation finishes the operation, with
// the keys, events and update ids of a run without the destruction; the destruction comes last.
TEST(YFCurve, DestroyFromACallbackWaitsForTheRunningOperation)
{
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> operation;
    };
    YFCurve source;
    fcurvetest::Fill(source, {{0.5, 7.0f}, {1.5, 8.0f}});
    const Case cases[] = {
        {"set value", [](YFCurve& c) { c.SetValue(4.0f); }},
        {"select all", [](YFCurve& c) { c.KeySelectAll(); }},
        {"enable after a bracket",
         [](YFCurve& c)
         {
             c.KeyModifyBegin();
             c.KeySetValue(1, 9.0f);
             c.CallbackEnable(true);
         }},
        {"remove", [](YFCurve& c) { c.KeyRemove(1); }},
        {"move past a neighbour", [](YFCurve& c) { c.KeyMove(0, Seconds(2.5)); }},
        {"move the selection", [](YFCurve& c) { c.KeyMoveOf(true, Seconds(1.0), 1.0f); }},
        {"scale", [](YFCurve& c) { c.KeyScaleValue(false, 2.0f); }},
        {"candidate key",
         [](YFCurve& c)
         {
             c.CandidateSet(Seconds(1.5), 5.0);
             c.CandidateKey(nullptr, kCubic, kAuto, true, false, YTime::kPlusInfinity, 0.0);
         }},
        {"insert a key", [](YFCurve& c) { c.KeyInsert(Seconds(0.5)); }},
        {"delete a run", [](YFCurve& c) { c.Delete(1, 2); }},
        {"copy", [&](YFCurve& c) { c.CopyFrom(source, true); }},
        {"replace", [&](YFCurve& c) { c.Replace(&source, Seconds(0.25), Seconds(1.75), true, false); }},
        {"insert a curve", [&](YFCurve& c) { c.Insert(&source, Seconds(1.25), 0.0f, false, 0.3f); }},
        {"tangent mode", [](YFCurve& c) { c.KeyTangeantSetMode(false, kUser); }},
        {"left tangent info", [](YFCurve& c) { c.KeySetLeftDerivativeInfo(2, c.KeyGetLeftDerivativeInfo(1)); }},
    };
    const auto make = []
    {
        YFCurve* curve = YFCurveCreate();
        fcurvetest::Fill(*curve, {{0, 1.0f}, {1, 2.0f, kCubic, kUser}, {2, 3.0f}, {3, 4.0f}});
        curve->KeySetSelected(1, true);
        curve->KeySetSelected(2, true);
        return curve;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyWatcher control;
        YFCurve* kept = make();
        kept->CallbackRegister(&KeyWatcher::Callback, &control);
        c.operation(*kept);
        const int id = kept->GetUpdateId();
        kept->Destroy();
        ASSERT_GE(control.seen.size(), 3u); // the operation's events, then the clearing and the destruction

        KeyWatcher watcher;
        bool done = false;
        YFCurve* destroyed = make();
        destroyed->CallbackRegister(&KeyWatcher::Callback, &watcher);
        destroyed->CallbackRegister(&DestroyOnFirstEvent, &done);
        c.operation(*destroyed);
        EXPECT_TRUE(done);
        EXPECT_EQ(watcher.seen, control.seen);
        EXPECT_EQ(watcher.seen.back().delivery, (Delivery{YFCurveEvent::eDESTROY, -1, -1, 1, id + 2}));
    }
}

namespace
{

// Records every delivery as "name:type" and, on its first call, lets a chosen edit change the
// curve while the event is still being delivered.
struct Reentrant
{
    std::vector<std::string> log;
    std::function<void(YFCurve&)> edit;
    bool edited = false;

    static void Record(YFCurve*, YFCurveEvent* event, void* data, const char* name)
    {
        static_cast<Reentrant*>(data)->log.push_back(std::string(name) + ":" + std::to_string(event->mType) +
                                                     "/" + std::to_string(event->mCount));
    }
    static void A(YFCurve* curve, YFCurveEvent* event, void* data) { Record(curve, event, data, "a"); }
    static void B(YFCurve* curve, YFCurveEvent* event, void* data)
    {
        Record(curve, event, data, "b");
        auto* r = static_cast<Reentrant*>(data);
        if (r->edited) return;
        r->edited = true;
        r->edit(*curve);
    }
    static void C(YFCurve* curve, YFCurveEvent* event, void* data) { Record(curve, event, data, "c"); }
};

} // namespace

// A callback that edits the curve: the event being delivered reaches the others once and whole,
// then the edit's own event follows, in order.
TEST(YFCurve, AnEditDuringDeliveryIsDeliveredAfterIt)
{
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> edit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"one key value", [](YFCurve& c) { c.KeySetValue(0, 5.0f); },
         {"a:1/1", "b:1/1", "c:1/1", "a:2048/1", "b:2048/1", "c:2048/1"}},
        {"summary bracket", [](YFCurve& c) { c.KeyScaleValue(false, 2.0f); },
         {"a:1/1", "b:1/1", "c:1/1", "a:16/2", "b:16/2", "c:16/2"}},
        {"disabled", [](YFCurve& c) { c.KeyModifyBegin(); c.KeySetValue(0, 5.0f); },
         {"a:1/1", "b:1/1", "c:1/1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reentrant r;
        r.edit = c.edit;
        YFCurve curve;
        curve.KeyAdd(Seconds(0), MakeKey(1.0f));
        curve.CallbackRegister(&Reentrant::A, &r);
        curve.CallbackRegister(&Reentrant::B, &r);
        curve.CallbackRegister(&Reentrant::C, &r);
        curve.SetValue(3.0f);
        EXPECT_EQ(r.log, c.expected);
        r.log.clear();
        curve.CallbackEnable(true); // what was held back comes now, once
        if (std::string(c.name) == "disabled")
            EXPECT_EQ(r.log, (std::vector<std::string>{"a:2048/1", "b:2048/1", "c:2048/1"}));
        else
            EXPECT_TRUE(r.log.empty());
        curve.CallbackClear();
        curve.CallbackUnregister(&Reentrant::A, &r);
        curve.CallbackUnregister(&Reentrant::B, &r);
        curve.CallbackUnregister(&Reentrant::C, &r);
    }
}

namespace
{

// Each listener logs its own id when it hears an event.
struct InlineListener
{
    std::vector<int>* log;
    int id;
    static void Heard(YFCurve*, YFCurveEvent*, void* data)
    {
        auto* self = static_cast<InlineListener*>(data);
        self->log->push_back(self->id);
    }
};

} // namespace

// The first callback is kept in the curve, more on the heap: registrations and removals across that
// boundary (growth, removal of the first, middle or last, a re-registration going to the end) keep
// the calling order of a plain list.
TEST(YFCurve, CallbackListAcrossItsInlineRoom)
{
    std::vector<int> log;
    std::vector<InlineListener> listeners;
    for (int id = 0; id < 12; ++id)
        listeners.push_back({&log, id});
    // +id registers, -id unregisters; the expected order after each step is the model's.
    const std::vector<int> steps = {+0, -0, +1, +2, -1, -2, +3, +4, +5, -3, +3, -4, -5, -3,
                                    +0, +1, +2, +3, +4, +5, +6, +7, +8, +9, +10, +11,
                                    -11, -0, -6, +0, -1, -2, -3, -4, -5, -7, -8, -9, -10, -0};
    YFCurve curve;
    std::vector<int> model;
    float value = 0.0f;
    for (std::size_t s = 0; s < steps.size(); ++s)
    {
        const int id = steps[s] < 0 ? -steps[s] : steps[s];
        const bool add = steps[s] > 0 || (steps[s] == 0 && std::count(model.begin(), model.end(), 0) == 0);
        if (add)
        {
            curve.CallbackRegister(&InlineListener::Heard, &listeners[id]);
            model.push_back(id);
        }
        else
        {
            curve.CallbackUnregister(&InlineListener::Heard, &listeners[id]);
            model.erase(std::find(model.begin(), model.end(), id));
        }
        SCOPED_TRACE("step " + std::to_string(s));
        log.clear();
        curve.SetValue(value += 1.0f);
        EXPECT_EQ(log, model);
        EXPECT_EQ(curve.CallbackGetCount(), int(model.size()));
    }
    EXPECT_TRUE(model.empty());
}

// A curve of one page keeps its one-entry page table in itself; growing past the page, shrinking
// back and clearing move the keys and the memory counter as a table on the heap would.
TEST(YFCurve, PageTableOfOnePageLivesInTheCurve)
{
    const int before = GetRecordingMemory();
    for (int count : {1, 4, 5, 32, 33, 2049})
    {
        SCOPED_TRACE(count);
        {
            ProbeCurve curve;
            for (int i = 0; i < count; ++i)
                curve.KeyAppendFast(Ticks(i), float(i));
            EXPECT_EQ(curve.mKeyPages == &curve.mFirstPageEntry, count <= 32);
            // Down to 3 keys, up to 40 and down to 0, the kept keys intact each time.
            curve.KeyModifyBegin();
            curve.KeyModifyEnd(3);
            curve.KeyShrink();
            EXPECT_EQ(curve.CheckCurve(), 1);
            for (int i = 3; i < 40; ++i)
                curve.KeyAdd(Ticks(1000 + i), YFCurveKey());
            EXPECT_EQ(curve.mKeyPages == &curve.mFirstPageEntry, false);
            for (int i = 0; i < std::min(count, 3); ++i)
                EXPECT_EQ(curve.KeyGetValue(i), float(i));
            EXPECT_EQ(curve.KeyGetTime(39), Ticks(1039));
            EXPECT_EQ(GetRecordingMemory() - before, 2 * kPageBytes + kTableBytesPerBlock);
            curve.KeyModifyBegin();
            curve.KeyModifyEnd(0);
            curve.KeyShrink();
            EXPECT_EQ(curve.mKeyPages, nullptr);
            EXPECT_EQ(GetRecordingMemory(), before);
            curve.KeyAppendFast(Ticks(5), 5.0f); // a fresh one-page table after the heap one
            EXPECT_EQ(curve.mKeyPages, &curve.mFirstPageEntry);
            EXPECT_EQ(curve.KeyGetValue(0), 5.0f);
        }
        EXPECT_EQ(GetRecordingMemory(), before);
    }
}
