// 2- and 4-vectors and colours: tolerant and exact comparison, normalisation, clamping.
#include "foundation/yryxcolor.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ryxsdk_600;

// A difference of 5e-7 still counts as equal and 1e-5 does not. Not-a-number compares unequal, and
// the test also requires != to be the exact opposite of == there.
TEST(MathVector4, ComparesXYZWithinTolerance)
{
    struct Case
    {
        YRyxVector4 a, b;
        bool equal;
    } cases[] = {
        {{1, 2, 3, 0}, {1, 2, 3, 1}, true}, // W ignored
        {{1, 2, 3, 0}, {1, 2, 3.0000005, 0}, true},
        {{1, 2, 3, 0}, {1, 2, 3.00001, 0}, false},
        {{1, 2, 3, 0}, {1.00001, 2, 3, 0}, false},
        {{1, 2, 3, 0}, {1, 2, std::numeric_limits<double>::quiet_NaN(), 0}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b[0] << " " << c.b[1] << " " << c.b[2];
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(MathVector4, NormalizeKeepsWAndReturnsOldLength)
{
    struct Case
    {
        YRyxVector4 in;
        double length;
        YRyxVector4 out;
    } cases[] = {
        {{0, 0, 0, 5}, 0.0, {0, 0, 0, 5}},
        {{3, 0, 4, 7}, 5.0, {0.6, 0, 0.8, 7}},
    };
    // Taken by value, since Normalize changes the vector in place. A zero vector returns 0 and is
    // not divided.
    for (Case c : cases)
    {
        EXPECT_DOUBLE_EQ(c.in.Normalize(), c.length);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.in[i], c.out[i], 1e-15);
    }
}

// Length, dot product and distance use X, Y and Z only: 1 + 4 + 4 = 9 despite a W of 100. Sum and
// scaling include W, and the cross product sets it to 1.
TEST(MathVector4, GeometryIgnoresWArithmeticUsesIt)
{
    YRyxVector4 x(1, 0, 0, 0), y(0, 1, 0, 0);
    YRyxVector4 z = x.CrossProduct(y);
    EXPECT_EQ(z[0], 0.0);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_EQ(z[2], 1.0);
    EXPECT_EQ(z[3], 1.0);

    YRyxVector4 a(1, 2, 2, 100), b(0, 0, 0, -100);
    EXPECT_DOUBLE_EQ(a.Length(), 3.0);
    EXPECT_DOUBLE_EQ(a.DotProduct(a), 9.0);
    EXPECT_DOUBLE_EQ(a.Distance(b), 3.0);
    YRyxVector4 sum = a + b;
    EXPECT_EQ(sum[3], 0.0);
    YRyxVector4 scaled = a * 2.0;
    EXPECT_EQ(scaled[3], 200.0);
}

TEST(MathVector4, OutOfRangeIndexTouchesNothingOutside)
{
    YRyxVector4 v(1, 2, 3, 4);
    // A read outside 0..3 yields 0 and a write there is dropped.
    EXPECT_EQ(v.GetAt(7), 0.0);
    v.SetAt(-1, 9.0);
    v.SetAt(4, 9.0);
    EXPECT_EQ(v, YRyxVector4(1, 2, 3, 4));
    // The comparison above ignores W, so W needs its own check; it is also the element next to
    // index 4.
    EXPECT_EQ(v[3], 4.0);

    const double array[4] = {5, 6, 7, 8};
    v = array;
    EXPECT_EQ(v[3], 8.0);
    // Assigning a null pointer clears W instead of reading through the pointer.
    v = nullptr;
    EXPECT_EQ(v[3], 0.0);
}

TEST(MathVector2, ComparesExactly)
{
    // No tolerance here: a difference of 1e-7, which the 4-vector would accept, makes two
    // 2-vectors unequal.
    EXPECT_NE(YRyxVector2(1, 2), YRyxVector2(1, 2.0000001));
    EXPECT_EQ(YRyxVector2(1, 2), YRyxVector2(1, 2));
}

TEST(MathVector2, NormalizeOfZeroStaysZero)
{
    YRyxVector2 zero;
    // The zero length has to be caught before the division, or both components would become
    // not-a-number.
    EXPECT_EQ(zero.Normalize(), 0.0);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);

    YRyxVector2 v(3, 4);
    EXPECT_EQ(v.Normalize(), 5.0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
}

TEST(MathVector2, DivisionByZeroFollowsFloatingPoint)
{
    // No guard on the divisor: the sign of each component decides the sign of its infinity.
    YRyxVector2 v = YRyxVector2(1, -1) / 0.0;
    EXPECT_TRUE(std::isinf(v[0]) && v[0] > 0);
    EXPECT_TRUE(std::isinf(v[1]) && v[1] < 0);
}

TEST(MathColor, ClampsOnEveryEntry)
{
    YRyxColor white;
    EXPECT_EQ(white, YRyxColor(1, 1, 1, 1));

    // The constructor clamps each channel to 0..1 on its own, so 1.5 becomes 1 and -0.2 becomes 0.
    YRyxColor c(1.5, -0.2, 0.5, 2);
    EXPECT_EQ(c.mRed, 1.0);
    EXPECT_EQ(c.mGreen, 0.0);
    EXPECT_EQ(c.mBlue, 0.5);
    EXPECT_EQ(c.mAlpha, 1.0);
    EXPECT_TRUE(c.IsValid());

    YRyxColor copy;
    copy = c;
    EXPECT_EQ(copy, c);

    // Assignment goes through the clamp, also for a colour changed by hand.
    YRyxColor raw;
    // The channels are public, so a direct write bypasses the clamp and IsValid has to be able to
    // report it.
    raw.mRed = 3.0;
    EXPECT_FALSE(raw.IsValid());
    copy = raw;
    EXPECT_EQ(copy.mRed, 1.0);

    // Clamping does not remove not-a-number; IsValid is what detects it.
    YRyxColor nan(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0);
    EXPECT_TRUE(std::isnan(nan.mRed));
    EXPECT_FALSE(nan.IsValid());
}
