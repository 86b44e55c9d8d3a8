// Saturating tick arithmetic: results beyond the 64-bit range stick at the ends instead of wrapping.
#include "foundation/ytime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace ryxsdk_600;

namespace
{

constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;

} // namespace

TEST(YTimeSat, AddSubMulStickAtTheEnds)
{
    struct Case
    {
        char op;
        int64_t a;
        int64_t b;
        int64_t expected;
    };
    // The rows sit on both sides of an end. kMax / 2 + 1 is 2^62, so doubling it gives 2^63, one
    // past kMax; kMin / 2 - 1 doubled gives -2^63 - 2, below kMin. Two rows come close without
    // saturating: kMax + kMin is exactly -1, and -1 - kMin is exactly kMax.
    const Case cases[] = {
        {'+', 5, 7, 12},
        {'+', kMax - 1, 2, kMax},
        {'+', kMin + 1, -2, kMin},
        {'+', kMax, kMin, -1},
        {'-', 5, 7, -2},
        {'-', kMin, 1, kMin},
        {'-', kMax, -1, kMax},
        {'-', 0, kMin, kMax}, // the negation of the smallest value is beyond the range
        {'-', -1, kMin, kMax},
        {'*', 3, -4, -12},
        {'*', kMax / 2 + 1, 2, kMax},
        {'*', kMin / 2 - 1, 2, kMin},
        {'*', kMin, -1, kMax},
        {'*', -5, kMax, kMin},
    };
    for (const Case& c : cases)
    {
        YTime r;
        if (c.op == '+') r = YTimeAddSat(YTime(c.a), YTime(c.b));
        if (c.op == '-') r = YTimeSubSat(YTime(c.a), YTime(c.b));
        if (c.op == '*') r = YTimeMulSat(YTime(c.a), c.b);
        EXPECT_EQ(r.Get(), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(YTimeSat, FromDoubleTicks)
{
    EXPECT_EQ(YTimeFromTicksSat(-2.9).Get(), -2);
    EXPECT_EQ(YTimeFromTicksSat(1e30).Get(), kMax);
    // A double cannot hold kMax: the nearest one is 2^63, already one past the range, so it has to
    // saturate, while -2^63 is kMin exactly.
    EXPECT_EQ(YTimeFromTicksSat(9223372036854775808.0).Get(), kMax);
    EXPECT_EQ(YTimeFromTicksSat(-9223372036854775808.0).Get(), kMin);
    EXPECT_EQ(YTimeFromTicksSat(-INFINITY).Get(), kMin);
    EXPECT_EQ(YTimeFromTicksSat(NAN).Get(), 0);
}

TEST(YTimeSat, SecondsBetweenAnyTwoTimes)
{
    const double full = 18446744073709551615.0 / YTime::kTicksPerSecond; // 2^64 - 1 ticks
    // The span from kMin to kMax does not fit in a signed 64-bit difference, so subtracting the
    // ticks first would overflow. The sign is that of the second time minus the first.
    EXPECT_DOUBLE_EQ(YTimeSecondsBetween(YTime(kMin), YTime(kMax)), full);
    EXPECT_DOUBLE_EQ(YTimeSecondsBetween(YTime(kMax), YTime(kMin)), -full);
    // Within the range it is the plain difference in seconds.
    EXPECT_EQ(YTimeSecondsBetween(YTime(5), YTime(-YTime::kTicksPerSecond + 5)), -1.0);
    EXPECT_EQ(YTimeSecondsBetween(YTime(3), YTime(3 + 123456789)), YTime(123456789).GetSecondDouble());
}
