// Time values, time modes, the mode table and time spans.
#include "foundation/ytime.h"
#include "foundation/tests/timetestfixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Ticks of one frame in mode 13. It is even, so half of it, 963174800, is an exact field.
constexpr int64_t F13 = 1926349600; // 23.976
// Ticks of one frame in mode 12. A thousand of them make exactly one second.
constexpr int64_t F12 = 46186158;   // 1000 fps
} // namespace

// Components are simply added up, so they may have mixed signs: -1 hour plus 59:59 and 29 frames
// is one frame before zero.
TEST(TimeCompose, ClockComponentsGiveTicks)
{
    struct Case
    {
        int h, m, s, f, e, mode;
        int64_t ticks;
    };
    // For drop-frame modes the count is the plain one less two for each minute that is not a
    // multiple of ten. 0:01:01.00 in mode 8 is 61 * 30 - 2 = 1828 frames, and one hour is 108000 -
    // 108 = 107892. The missing numbers 0 and 1 give the same ticks as frame 2. Mode 7 uses the
    // same numbering with the frame length of mode 6, and mode 13 counts 24 frames to the second:
    // 86400 - 108 = 86292.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 6, T},
        {0, 0, 0, 1, 0, 6, F6},
        {0, 0, 0, 1, 0, 8, F8},
        {0, 0, 0, 1, 0, 9, F8},
        {0, 0, 0, 1, 0, 0, F6}, // mode 0 is the global mode
        {1, 2, 3, 4, 0, 6, 3723 * T + 4 * F6},
        {0, 0, 1, 5, 0, 12, T + 5 * F12},
        {-1, 59, 59, 29, 0, 6, -F6},
        // drop-frame numbering: frames 0 and 1 of every minute but every tenth do not exist
        {0, 1, 0, 0, 0, 8, 2773941001200},
        {0, 1, 0, 1, 0, 8, 1800 * F8},
        {0, 1, 0, 2, 0, 8, 1800 * F8},
        {0, 1, 1, 0, 0, 8, 1828 * F8},
        {0, 1, 2, 0, 0, 8, 1858 * F8},
        {0, 10, 0, 0, 0, 8, 17982 * F8},
        {0, 11, 0, 2, 0, 8, (17982 + 1800) * F8},
        {1, 0, 0, 0, 0, 8, 107892 * F8},
        {1, 0, 0, 0, 0, 7, 107892 * F6},
        {0, 1, 0, 2, 0, 13, 1440 * F13},
        {1, 0, 0, 0, 0, 13, 86292 * F13},
        // no drop, but 30 frames to the timecode second
        {0, 0, 1, 0, 0, 9, 30 * F8},
        {1, 0, 0, 0, 0, 9, 108000 * F8},
        // fields count only in modes 6 to 10 and 13
        {0, 0, 0, 0, 1, 1, 0},
        {0, 0, 0, 0, 1, 5, 0},
        {0, 0, 0, 0, 1, 6, 769769300},
        {0, 0, 0, 0, 1, 10, 923723160},
        {0, 0, 0, 0, 1, 13, 963174800},
    };
    for (const Case& c : cases)
    {
        YTime t;
        // One field is half a frame in the modes that count fields: 769769300 is F6 / 2. In the
        // others the field argument adds nothing.
        t.SetTime(c.h, c.m, c.s, c.f, c.e, M(c.mode));
        EXPECT_EQ(t.Get(), c.ticks) << c.h << ":" << c.m << ":" << c.s << "." << c.f << " field " << c.e
                                    << " mode " << c.mode;
    }
}

// The residual is a percentage of a frame. In mode 8 one percent is 15410783.34 ticks: the
// fraction is cut and one tick added, giving 15410784. For -1 the same steps give -15410783 and
// then -15410782, so the two signs are not mirror images. Where the percentage comes out whole, as
// for 50 in mode 6, nothing is added.
TEST(TimeCompose, ResidualRoundsTowardTheNextTick)
{
    struct Case
    {
        int residual, mode;
        int64_t ticks;
    };
    const Case cases[] = {
        {1, 8, 15410784},
        {-1, 8, -15410782},
        {50, 6, F6 / 2},
        {100, 6, F6},
    };
    for (const Case& c : cases)
    {
        YTime t;
        t.SetTime(0, 0, 0, 0, 0, c.residual, M(c.mode));
        EXPECT_EQ(t.Get(), c.ticks) << c.residual << " mode " << c.mode;
    }
}

TEST_F(TimeGlobalsTest, UnknownModeLeavesTimeAndOutputsAlone)
{
    for (int mode : {14, -1, 100})
    {
        YTime t(777);
        // Both overloads, with and without the residual, must return before touching the stored
        // ticks.
        t.SetTime(1, 0, 0, 0, 0, M(mode));
        t.SetTime(1, 0, 0, 0, 0, 5, M(mode));
        EXPECT_EQ(t.Get(), 777);
        // Six markers of -5 add up to -30, so the sum shows that no output was written.
        int64_t h = -5, m = -5, s = -5, f = -5, e = -5, r = -5;
        EXPECT_FALSE(t.GetTime(h, m, s, f, e, r, M(mode)));
        EXPECT_EQ(h + m + s + f + e + r, -30);
        EXPECT_EQ(t.GetFrame(true, M(mode)), 0);
        EXPECT_EQ(t.GetFrame(false, M(mode)), 0);
        EXPECT_EQ(t.GetResidual(M(mode)), 0);
    }
    // a global mode without ticks makes mode 0 unknown too, and nothing loops
    YTime::SetGlobalTimeMode(M(0));
    // Mode 0 now refers to itself and has no frame length. SetTime leaves the value alone and
    // GetFramedTime returns it without snapping.
    YTime t(777);
    t.SetTime(0, 0, 0, 1, 0, YTime::eModeGlobal);
    EXPECT_EQ(t.Get(), 777);
    EXPECT_EQ(t.GetFramedTime(true).Get(), 777);
}

// Negative times are split by rounding down: only the hour turns negative and the other components
// stay in their normal range, so -1 tick is the last field of 59:59.29 in hour -1.
TEST(TimeDecompose, TicksGiveClockComponents)
{
    struct Case
    {
        int64_t ticks;
        int mode;
        int64_t h, m, s, f, e, r;
    };
    // The residual is the percentage of the whole frame, and the field is not taken out of it. T
    // in mode 8 is 29.97 frames: frame 29, field 1, residual 97. Drop-frame numbering is undone as
    // well: frame 3598 is 2 * 1798 + 2 and reads 0:02:00.02. Mode 9 counts 30 long frames to the
    // second, so its clock runs slower than real time.
    const Case cases[] = {
        {-1, 6, -1, 59, 59, 29, 1, 99},
        {3723 * T + 4 * F6, 6, 1, 2, 3, 4, 0, 0},
        {T, 8, 0, 0, 0, 29, 1, 97},
        {107892 * F8, 8, 1, 0, 0, 0, 0, 0},
        {(1800 + 1798) * F8, 8, 0, 2, 0, 2, 0, 0},
        {1799 * F8, 8, 0, 0, 59, 29, 0, 0},
        {1800 * F8, 8, 0, 1, 0, 2, 0, 0},
        {1828 * F8, 8, 0, 1, 1, 0, 0, 0},
        {17982 * F8, 8, 0, 10, 0, 0, 0, 0},
        {-F8, 8, -1, 59, 59, 29, 0, 0},
        {1440 * F13, 13, 0, 1, 0, 2, 0, 0},
        {86292 * F13, 13, 1, 0, 0, 0, 0, 0},
        {30 * F8, 9, 0, 0, 1, 0, 0, 0},
        {108000 * F8, 9, 1, 0, 0, 0, 0, 0},
        {192442325, 1, 0, 0, 0, 0, 0, 50},          // no fields in mode 1
        {923723160 + 1, 10, 0, 0, 0, 0, 1, 50},     // second field of a PAL frame
        {T + F12 + F12 / 2, 12, 0, 0, 1, 1, 0, 50}, // 1000 fps counts real seconds
    };
    for (const Case& c : cases)
    {
        int64_t h, m, s, f, e, r;
        ASSERT_TRUE(YTime(c.ticks).GetTime(h, m, s, f, e, r, M(c.mode)));
        EXPECT_EQ((std::vector<int64_t>{h, m, s, f, e, r}),
                  (std::vector<int64_t>{c.h, c.m, c.s, c.f, c.e, c.r}))
            << c.ticks << " ticks in mode " << c.mode;
    }
}

TEST(TimeDecompose, ComposingTheComponentsGivesTheFrameBack)
{
    // every frame of a long range in every mode, fields included where they count
    for (int mode = 1; mode <= 13; ++mode)
    {
        // The frame and field lengths come from SetTime itself, so the loop needs no table of its
        // own. In modes without fields the field length is 0 and the test reduces to whole frames.
        YTime one;
        one.SetTime(0, 0, 0, 1, 0, M(mode));
        YTime field;
        field.SetTime(0, 0, 0, 0, 1, M(mode));
        // The range starts below zero to cover the negative hour. A step of 7 has no factor in
        // common with the frame counts per second, so the samples do not keep landing on the same
        // frame numbers.
        for (int64_t frame = -40000; frame <= 250000; frame += 7)
        {
            // Times lie exactly on a frame or a field, so the residual can be left out when
            // composing them again.
            const int64_t ticks = frame * one.Get() + field.Get();
            int64_t h, m, s, f, e, r;
            ASSERT_TRUE(YTime(ticks).GetTime(h, m, s, f, e, r, M(mode)));
            YTime back;
            back.SetTime(int(h), int(m), int(s), int(f), int(e), M(mode));
            ASSERT_EQ(back.Get(), ticks) << "frame " << frame << " mode " << mode;
        }
    }
}

TEST(TimeDecompose, ExtremeTicksDecomposeWithoutFault)
{
    // Rounding down near INT64_MIN and scaling the remainder to a percentage must both avoid
    // overflow. Only success and the range 0..99 of the residual are checked.
    for (int mode = 1; mode <= 13; ++mode)
        for (int64_t ticks : {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1})
        {
            int64_t h, m, s, f, e, r;
            EXPECT_TRUE(YTime(ticks).GetTime(h, m, s, f, e, r, M(mode)));
            EXPECT_TRUE(r >= 0 && r < 100);
        }
}

TEST(TimeGetters, CumulativeTruncatesWhileComponentsFloor)
{
    // One tick before zero separates the two roundings. With true the getter returns the running
    // total cut toward zero, here 0; with false it returns the clock component, here 29.
    const YTime minusOne(-1);
    EXPECT_EQ(minusOne.GetFrame(true, YTime::eMode30), 0);
    EXPECT_EQ(minusOne.GetFrame(false, YTime::eMode30), 29);
    EXPECT_EQ(minusOne.GetHour(true), 0);
    EXPECT_EQ(minusOne.GetHour(false, YTime::eMode30), -1);
    EXPECT_EQ(minusOne.GetMinute(false, YTime::eMode30), 59);
    EXPECT_EQ(minusOne.GetSecond(false, YTime::eMode30), 59);
    EXPECT_EQ(minusOne.GetField(false, YTime::eMode30), 1);
    EXPECT_EQ(minusOne.GetResidual(YTime::eMode30), 99);

    EXPECT_EQ(YTime(-3 * T / 2).GetSecond(true), -1);
    EXPECT_EQ(YTime(90 * T).GetMinute(true, YTime::eMode1000), 1);
    EXPECT_EQ(YTime(7201 * T).GetHour(true), 2);
    // One second holds 29.97 NTSC frames, and the total drops the fraction.
    EXPECT_EQ(YTime(T).GetFrame(true, YTime::eModeNtscDrop), 29);
    EXPECT_EQ(YTime(-F6 - 1).GetFrame(true, YTime::eMode30), -1);
    // the cumulative field count uses the field ticks of every mode
    EXPECT_EQ(YTime(T).GetField(true, YTime::eMode120), 240);
    // Mode 48 has no fields on the clock, so the component is 0, but the running total still
    // counts two per frame: 48 * 2 = 96.
    EXPECT_EQ(YTime(T).GetField(true, YTime::eMode48), 96);
    EXPECT_EQ(YTime(T).GetField(false, YTime::eMode48), 0);
}

TEST_F(TimeGlobalsTest, FramedTimeSnapsInTheGlobalMode)
{
    struct Case
    {
        int mode;
        int64_t ticks;
        bool round;
        int64_t framed;
    };
    // Without rounding the frame count is cut: one second in mode 8 is 29.97 frames and gives 29.
    // With rounding it gives 30. Half a frame less one tick still goes down.
    const Case cases[] = {
        {6, 2 * F6 + F6 / 2 - 1, false, 2 * F6},
        {6, 2 * F6 + F6 / 2 - 1, true, 2 * F6},
        {6, 2 * F6 + F6 / 2, true, 3 * F6}, // a tie goes to the next frame
        {6, 3 * F6, true, 3 * F6},
        {6, -F6 / 4, true, 0}, // the frame count truncates toward zero
        {8, T, false, 29 * F8},
        {8, T, true, 30 * F8},
    };
    for (const Case& c : cases)
    {
        // GetFramedTime takes no mode, so the global one has to be set before each case.
        YTime::SetGlobalTimeMode(M(c.mode));
        EXPECT_EQ(YTime(c.ticks).GetFramedTime(c.round).Get(), c.framed) << c.ticks << " mode " << c.mode;
    }
}

TEST(TimeSeconds, SecondsConvertTruncatingAndSaturating)
{
    struct Case
    {
        double seconds;
        int64_t ticks;
    };
    // 1e-5 seconds is 461861.58 ticks and is cut to 461861, with the same size for the negative
    // value. Values beyond 64 bits must be caught before the conversion, since casting an
    // out-of-range double to an integer is undefined in C++. They stick at the limits, and
    // not-a-number gives 0.
    const Case cases[] = {
        {1e-5, 461861},
        {1e-4, 4618615},
        {1.0 / 30, 1539538600},
        {-1e-5, -461861},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {std::numeric_limits<double>::infinity(), INT64_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        // Starting at 5 shows that not-a-number really writes 0 and does not just leave the old
        // value.
        YTime t(5);
        t.SetSecondDouble(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    EXPECT_EQ(YTime(T).GetSecondDouble(), 1.0);
    EXPECT_EQ(YTime(-T / 2).GetSecondDouble(), -0.5);
}

TEST(TimeArithmetic, WrapsAndNeverTraps)
{
    EXPECT_EQ((YTime(5) + YTime(7)).Get(), 12);
    EXPECT_EQ((YTime(5) - YTime(7)).Get(), -2);
    EXPECT_EQ((YTime(5) * YTime(7)).Get(), 35);
    EXPECT_EQ((YTime(5) * -2).Get(), -10);
    EXPECT_EQ((YTime(-7) / YTime(2)).Get(), -3);
    // Overflow wraps around: the largest value plus one is the smallest. Plain signed overflow
    // would be undefined in C++.
    EXPECT_EQ((YTime::kPlusInfinity + YTime(1)).Get(), INT64_MIN);
    EXPECT_EQ((YTime(INT64_MIN) - YTime(1)).Get(), INT64_MAX);
    // Integer division by zero and INT64_MIN / -1 stop the program on common processors, so both
    // need their own path. They yield 0 and INT64_MIN.
    EXPECT_EQ((YTime(7) / YTime(0)).Get(), 0);
    EXPECT_EQ((YTime(INT64_MIN) / YTime(-1)).Get(), INT64_MIN);
    // Minus infinity is one above INT64_MIN, which makes it the exact negative of plus infinity.
    EXPECT_EQ(YTime::kMinusInfinity.Get(), -INT64_MAX);
    EXPECT_LT(YTime(-1), YTime(0));
    EXPECT_GT(YTime::kPlusInfinity, YTime(0));
}

TEST_F(TimeGlobalsTest, FrameRatesAndRateToModeFollowTableOrder)
{
    struct RateCase
    {
        int mode;
        double rate;
    };
    const RateCase rates[] = {{0, 30.0},        {1, 120.0}, {7, 30.0},    {8, 29.97002617},
                              {9, 29.97002617}, {12, 1000.0}, {13, 23.976}, {99, 30.0}};
    for (const RateCase& c : rates)
        EXPECT_EQ(YTime::GetFrameRate(M(c.mode)), c.rate) << c.mode;
    // Mode 0 follows the global mode, so the rate it reports changes from 30 to 25 here.
    YTime::SetGlobalTimeMode(YTime::eModePal);
    EXPECT_EQ(YTime::GetFrameRate(YTime::eModeGlobal), 25.0);

    struct ConvertCase
    {
        double rate, tolerance;
        int mode;
    };
    // The first mode within the tolerance wins, and the tolerance is inclusive. 30 finds mode 6
    // before mode 7, and 24.5 with 0.5 finds PAL before 24 although both are equally far. 23.4
    // misses 23.976 by 0.576 and gives 0, the value for no match.
    const ConvertCase converts[] = {
        {30, 0.01, 6},   {29.97, 0.01, 8}, {1000, 0.01, 12}, {999, 0.01, 0}, {23.976, 0, 13},
        {24.5, 0.5, 10}, {25.5, 0.5, 10},  {23.4, 0.5, 0},
    };
    for (const ConvertCase& c : converts)
        EXPECT_EQ(YTime::ConvertFrameRateToTimeMode(c.rate, c.tolerance), c.mode) << c.rate;
}

TEST(TimeModeTable, LookupsByTextAndLegacyNumber)
{
    struct TextCase
    {
        const char* text;
        int mode;
    };
    // A text may be either the rate text or the mode name, and must match exactly, case included:
    // "25" and "PAL" are found, while "25 fps" and "pal" fall back to mode 6, as does a null
    // pointer.
    const TextCase texts[] = {{"PAL", 10},      {"25", 10},     {"25 fps", 6},      {"29.97 drop", 8},
                              {"NTSC Full", 9}, {"30 Drop", 7}, {"23.976 fps", 13}, {"pal", 6},
                              {"", 6},          {nullptr, 6},       {"1000", 12}};
    for (const TextCase& c : texts)
        EXPECT_EQ(YTime_GetTimeModeFromFrameRate(c.text), c.mode) << (c.text ? c.text : "null");

    struct LegacyCase
    {
        int legacy, mode;
    };
    // Unknown legacy numbers also become mode 6.
    const LegacyCase legacies[] = {{3, 6}, {10, 7}, {1, 11}, {4, 8}, {9, 9}, {8, 1}, {0, 6}, {99, 6}};
    for (const LegacyCase& c : legacies)
        EXPECT_EQ(YTime_GetTimeModeFromOldValue(c.legacy), c.mode) << c.legacy;

    struct RowCase
    {
        int mode, legacy;
        const char* rateText;
        const char* name;
    };
    // The way to legacy numbers loses information. Mode 5 becomes 3, which reads back as mode 6,
    // and mode 13 becomes 10, which reads back as mode 7.
    const RowCase rows[] = {{5, 3, "48", "48 fps"},
                            {8, 4, "29.97 drop", "NTSC Drop"},
                            {7, 10, "30 Drop", "30 Drop"},
                            {13, 10, "23.976", "23.976 fps"},
                            {12, 3, "1000", ""},
                            {0, 3, "", ""},
                            {-4, 3, "", ""}};
    for (const RowCase& c : rows)
    {
        EXPECT_EQ(YTime_GetOldTimeModeCorrespondance(M(c.mode)), c.legacy) << c.mode;
        EXPECT_STREQ(YTime_GetGlobalFrameRateString(M(c.mode)), c.rateText) << c.mode;
        EXPECT_STREQ(YTime_GetTimeModeName(M(c.mode)), c.name) << c.mode;
        EXPECT_STREQ(YTime_GetGlobalTimeModeString(M(c.mode)), c.name) << c.mode;
    }
}

TEST_F(TimeGlobalsTest, ControlListAndListIndexAgree)
{
    const char* expected =
        "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~23.976 fps";
    // The caller supplies the storage, which must hold the whole list with its terminator.
    char buffer[128];
    for (int protocol : {0, 1})
        EXPECT_STREQ(YTime_GetControlStringList(buffer, static_cast<YTime::ETimeProtocol>(protocol)),
                     expected);
    for (int protocol : {2, 7})
        EXPECT_STREQ(YTime_GetControlStringList(buffer, static_cast<YTime::ETimeProtocol>(protocol)), "");

    // the index is the position of the mode's name in the list of the global protocol
    for (int protocol : {0, 1})
    {
        YTime::SetGlobalTimeProtocol(static_cast<YTime::ETimeProtocol>(protocol));
        std::vector<std::string> names;
        std::string list = YTime_GetControlStringList(buffer, YTime::GetGlobalTimeProtocol());
        // Splits at each '~'. For the last name the end is set to the list size, so the next start
        // lies past it and the loop stops.
        for (size_t start = 0, end; start <= list.size(); start = end + 1)
        {
            end = list.find('~', start);
            if (end == std::string::npos) end = list.size();
            names.push_back(list.substr(start, end - start));
        }
        // Runs one past the last mode and includes 0. A mode whose name is not in the list must
        // give -1.
        for (int mode = 0; mode <= 14; ++mode)
        {
            int position = -1;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == YTime_GetTimeModeName(M(mode))) position = int(i);
            EXPECT_EQ(YTime_GetFrameRateStringListIndex(M(mode)), position) << "mode " << mode;
        }
    }
    // Mode 13 is at position 10 because 30 Drop and the 1000 fps mode are left out of the list.
    EXPECT_EQ(YTime_GetFrameRateStringListIndex(YTime::eMode23976), 10);
    EXPECT_EQ(YTime_GetFrameRateStringListIndex(YTime::eMode30Drop), -1);
    // The list depends on the global protocol, so even a listed mode gives -1 under this one.
    YTime::SetGlobalTimeProtocol(YTime::eProtocolGlobal);
    EXPECT_EQ(YTime_GetFrameRateStringListIndex(YTime::eMode30), -1);
}

TEST_F(TimeGlobalsTest, GlobalModeAndProtocolThroughBothInterfaces)
{
    // The checks expect mode 30 and frame count at the start, although other tests here change
    // both, so these defaults must be in place before the test runs.
    EXPECT_EQ(YTime::GetGlobalTimeMode(), YTime::eMode30);
    EXPECT_EQ(YTime::GetGlobalTimeProtocol(), YTime::eProtocolFrameCount);
    // Set through the free functions and read through both interfaces, which must share one state.
    YTime_SetGlobalTimeMode(YTime::eModeNtscDrop);
    YTime_SetGlobalTimeFormat(YTime::eProtocolTimecode);
    EXPECT_EQ(YTime::GetGlobalTimeMode(), YTime::eModeNtscDrop);
    EXPECT_EQ(YTime_GetGlobalTimeMode(), YTime::eModeNtscDrop);
    EXPECT_EQ(YTime::GetGlobalTimeProtocol(), YTime::eProtocolTimecode);
    EXPECT_EQ(YTime_GetGlobalTimeFormat(), YTime::eProtocolTimecode);
    YTime t;
    // Without a mode argument SetTime uses the global mode, so one frame is now F8.
    t.SetTime(0, 0, 0, 1, 0);
    EXPECT_EQ(t.Get(), F8);
}

// The smaller end is inside and the larger is not, whichever of them is the start: 20..10 contains
// 10 but not 20. Equal ends contain nothing.
TEST(TimeSpan, ContainsFromSmallerEndToLarger)
{
    struct Case
    {
        int64_t start, stop, time;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, 10, true}, {10, 20, 19, true}, {10, 20, 20, false}, {10, 20, 9, false},
        {20, 10, 10, true}, {20, 10, 15, true}, {20, 10, 20, false}, {5, 5, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YTimeSpan(YTime(c.start), YTime(c.stop)) & YTime(c.time), c.inside)
            << c.start << ".." << c.stop << " " << c.time;
}

// Two reversed spans give a reversed result: 10..0 and 15..5 meet in 10..5. Opposite directions
// give 0..0 even where the ranges overlap, as do spans that lie apart.
TEST(TimeSpan, IntersectionKeepsDirectionOrIsEmpty)
{
    struct Case
    {
        int64_t a0, a1, b0, b1, r0, r1;
    };
    const Case cases[] = {
        {0, 10, 5, 15, 5, 10}, {5, 15, 0, 10, 5, 10}, {0, 10, 20, 30, 0, 0}, {10, 0, 15, 5, 10, 5},
        {0, 10, 15, 5, 0, 0},  {5, 5, 0, 10, 5, 5},   {10, 0, 30, 20, 0, 0}, {0, 10, 10, 20, 10, 10},
    };
    for (const Case& c : cases)
    {
        // Spans that only touch, 0..10 and 10..20, give 10..10 and not 0..0. Both are empty, but
        // code that compares the result with 0..0 would miss the first.
        YTimeSpan r = YTimeSpan(YTime(c.a0), YTime(c.a1)) & YTimeSpan(YTime(c.b0), YTime(c.b1));
        EXPECT_EQ(r.GetStart().Get(), c.r0) << c.a0 << ".." << c.a1 << " & " << c.b0 << ".." << c.b1;
        EXPECT_EQ(r.GetStop().Get(), c.r1) << c.a0 << ".." << c.a1 << " & " << c.b0 << ".." << c.b1;
    }
    EXPECT_FALSE(YTimeSpan(YTime(1), YTime(2)) != YTimeSpan(YTime(1), YTime(2)));
    // A difference in either end alone is enough to make two spans unequal.
    EXPECT_TRUE(YTimeSpan(YTime(1), YTime(2)) != YTimeSpan(YTime(1), YTime(3)));
    EXPECT_TRUE(YTimeSpan(YTime(0), YTime(2)) != YTimeSpan(YTime(1), YTime(2)));
}
