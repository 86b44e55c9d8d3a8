// Quaternions: the value class, the matrix conversions and the free routines.
#include "foundation/ymathutils.h"
#include "foundation/yryxquaternion.h"
#include "math_test_util.h"

#include <cmath>

using namespace ryxsdk_600;

namespace
{
// Sine and cosine of 45 degrees, the half angle of a 90-degree turn.
const double kS45 = std::sqrt(0.5);
} // namespace

TEST(MathQuaternion, ValueIsComponentWise)
{
    YRyxQuaternion zero;
    EXPECT_EQ(zero[3], 0.0); // not the identity
    YgeQuaternion identity;
    EXPECT_EQ(identity.W, 1.0);

    // The operator multiplies matching components and does not compose rotations; YmQQ does that.
    YRyxQuaternion p = YRyxQuaternion(1, 2, 3, 4) * YRyxQuaternion(2, 2, 2, 2);
    EXPECT_EQ(p, YRyxQuaternion(2, 4, 6, 8));
    EXPECT_EQ(YRyxQuaternion(1, 2, 3, 4), YRyxQuaternion(1, 2, 3, 4.0000009));
    EXPECT_NE(YRyxQuaternion(1, 2, 3, 4), YRyxQuaternion(1, 2, 3, 4.000002));
}

TEST(MathQuaternion, ToMatrix)
{
    struct Case
    {
        double q[4];
        Block3 rows;
    } cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{0, 0, 0, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{kS45, 0, 0, kS45}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {{0, 0, 3, 3}, {0, 1, 0, -1, 0, 0, 0, 0, 1}}, // any non-zero length
    };
    // The all-zero quaternion has no direction to normalise and must give the identity block,
    // while (0, 0, 3, 3) must give the same 90 degrees about Z as its unit form.
    for (const Case& c : cases)
    {
        double m[16] = {9, 9, 9, 7, 9, 9, 9, 7, 9, 9, 9, 7, 7, 7, 7, 7};
        YmQtoR(m, c.q);
        ExpectBlock(m, c.rows, 1e-15);
        EXPECT_EQ(m[3], 7.0); // only the block is written
        EXPECT_EQ(m[12], 7.0);
    }
}

TEST(MathQuaternion, FromMatrixTakesEachCase)
{
    // W squared is (1 + trace) / 4 for a rotation. The three half turns have trace -1, so W is 0
    // and cannot serve as a divisor; the largest diagonal element shows which other component can.
    struct Case
    {
        Block3 rows;
        double q[4];
    } cases[] = {
        {{1, 0, 0, 0, 0, 1, 0, -1, 0}, {kS45, 0, 0, kS45}},
        {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}}, // 180 about X: second case
        {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}}, // 180 about Y: third case
        {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}}, // 180 about Z: third case, last branch
    };
    for (const Case& c : cases)
    {
        double m[16] = {c.rows[0], c.rows[1], c.rows[2], 0, c.rows[3], c.rows[4], c.rows[5], 0,
                        c.rows[6], c.rows[7], c.rows[8], 0, 0,         0,         0,         1};
        double q[4];
        YmRtoQ(q, m);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], c.q[i], 1e-15) << i;
    }
}

TEST(MathQuaternion, ProductAppliesRightOperandFirst)
{
    YgeQuaternion q{0.1, -0.3, 0.5, 0.8}, identity, r;
    YmQQ(r, identity, q);
    EXPECT_EQ(r.X, q.X);
    EXPECT_EQ(r.W, q.W);

    // matrix(a⊗b) = matrix(b)·matrix(a) in storage, i.e. YmMM(., a, b)
    double a[4] = {0.2, 0.4, -0.1, 0.9}, b[4] = {-0.5, 0.1, 0.3, 0.7}, ab[4];
    YmQQ(ab, a, b);
    double ma[16], mb[16], mab[16], product[16];
    // YmQtoR fills just the 3x3 block, but YmMM reads whole matrices, so the borders have to be
    // set first.
    for (double* m : {ma, mb, mab})
        for (int i = 0; i < 16; ++i)
            m[i] = YmIdentity[i];
    YmQtoR(ma, a);
    YmQtoR(mb, b);
    YmQtoR(mab, ab);
    // Neither a nor b has unit length (squared lengths 1.02 and 0.84); the match holds because
    // YmQtoR accepts any non-zero length.
    YmMM(product, ma, mb);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mab[i], product[i], 1e-15) << i;

    YmQQ(a, a, b); // the result may be an operand
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], ab[i]);
}

TEST(MathQuaternion, RoundTripThroughMatrixGivesPositiveW)
{
    double q[4] = {-0.2, 0.4, 0.1, -0.5}, m[16], back[4];
    double n = std::sqrt(0.04 + 0.16 + 0.01 + 0.25);
    YmQtoR(m, q);
    YmRtoQ(back, m);
    // q and -q describe the same rotation, and the matrix cannot tell them apart. From W = -0.5
    // the way back gives the unit quaternion with all signs turned, W = 0.5 / n.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], -q[i] / n, 1e-15);
}

TEST(MathQuaternion, ConstraintLimitsTheAngle)
{
    // The limit is the full turn in degrees, so 30 leaves a half angle of 15 degrees, pi / 12. A
    // 90-degree input is cut to that, passes unchanged under 120, and keeps the sign of its W.
    const double s15 = std::sin(kPi / 12), c15 = std::cos(kPi / 12);
    struct Case
    {
        YgeQuaternion in;
        double limit;
        YgeQuaternion out;
    } cases[] = {
        {{0, kS45, 0, kS45}, 30, {0, s15, 0, c15}},
        {{0, kS45, 0, kS45}, 120, {0, kS45, 0, kS45}},
        {{0, kS45, 0, -kS45}, 30, {0, s15, 0, -c15}},
        {{0, 2 * kS45, 0, 2 * kS45}, 30, {0, s15, 0, c15}}, // unnormalised input comes out unit
        {{0, 0, 0, 0}, 30, {0, 0, 0, 0}},
    };
    // Each case is copied because ConstraintQuaternion changes its argument in place.
    for (Case c : cases)
    {
        ConstraintQuaternion(c.in, c.limit);
        EXPECT_NEAR(c.in.X, c.out.X, 1e-15);
        EXPECT_NEAR(c.in.Y, c.out.Y, 1e-15);
        EXPECT_NEAR(c.in.Z, c.out.Z, 1e-15);
        EXPECT_NEAR(c.in.W, c.out.W, 1e-15);
    }
}

TEST(MathQuaternion, FromPositionToPosition)
{
    YgeQuaternion q;
    GetQuaternionFromPositionToPosition(q, YgeTVector{0, 2, 0}, YgeTVector{0, 2, 0});
    EXPECT_EQ(q.X, 0.0);
    EXPECT_EQ(q.W, 8.0); // 2·|A|², the identity unnormalised
    // Opposite vectors leave the turning axis undefined, and the result is all zeros. YmQtoR would
    // make that the identity, so a caller needing the half turn must handle this case itself.
    GetQuaternionFromPositionToPosition(q, YgeTVector{1, 0, 0}, YgeTVector{-3, 0, 0});
    EXPECT_EQ(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W, 0.0);

    // X onto Y: 90 degrees about Z, from every form
    double m[16];
    // Lengths 2 and 5 differ on purpose: the rotation depends on the directions alone.
    GetQuaternionFromPositionToPosition(q, YgeTVector{2, 0, 0}, YgeTVector{0, 5, 0});
    YmQtoR(m, q);
    ExpectBlock(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);
    // The first point is the centre: the others less (1, 1, 1) are (2, 0, 0) and (0, 3, 0), again
    // X onto Y.
    GetQuaternionFromPositionToPosition(q, YgeTVector{1, 1, 1}, YgeTVector{3, 1, 1}, YgeTVector{1, 4, 1});
    YmQtoR(m, q);
    ExpectBlock(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);
    GetQuaternionFromPositionToPosition(q, YgeVertex{2, 0, 0}, YgeVertex{0, 5, 0});
    YmQtoR(m, q);
    ExpectBlock(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);
    // The result is not normalised: Z = 1 and W = 1 give length sqrt(2), still 90 degrees once
    // converted.
    GetQuaternionFromPositionToPositionFromUnitVector(q, YgeVertex{1, 0, 0}, YgeVertex{0, 1, 0});
    EXPECT_EQ(q.Z, 1.0);
    EXPECT_EQ(q.W, 1.0);

    // Given a single vector, the rotation takes the X axis onto it.
    YgeSetQuaternion(q, YgeTVector{0, 1, 0});
    YmQtoR(m, q);
    ExpectBlock(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);
}

TEST(MathQuaternion, AxisRoutines)
{
    YgeQuaternion q;
    // The angle here is in radians, unlike the degrees ConstraintQuaternion takes.
    QuaternionFromAngularDisplacement(q, YgeTVector{0, 0, 1}, kPi / 2);
    EXPECT_NEAR(q.Z, kS45, 1e-15);
    EXPECT_NEAR(q.W, kS45, 1e-15);

    // The part along the axis, Y = 0.6, is kept and X dropped. W is rebuilt as sqrt(1 - 0.36) =
    // 0.8, and the input's 0.5 is ignored.
    ProjectQuaternionOnAxis(q, YgeTVector{0, 1, 0}, YgeQuaternion{0.6, 0.6, 0, 0.5});
    EXPECT_EQ(q.X, 0.0);
    EXPECT_EQ(q.Y, 0.6);
    EXPECT_NEAR(q.W, 0.8, 1e-15);
    // A part of 2 along the axis would need the root of 1 - 4, hence the NaN: the input has to be
    // of unit length.
    ProjectQuaternionOnAxis(q, YgeTVector{0, 1, 0}, YgeQuaternion{0, 2, 0, 0});
    EXPECT_TRUE(std::isnan(q.W));
}
