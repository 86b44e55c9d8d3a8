// Transform routines: splitting and composing affine matrices, repairing and blending rotations,
// frames from points and directions, the two-bone angle and the small IK loop.
#include "foundation/ygeomutils.h"
#include "foundation/ymathutils.h"
#include "math_test_util.h"

#include <cmath>

using namespace ryxsdk_600;

namespace
{

// Rows are packed three to a line in the block but stored with a stride of 4, so rows[5] lands in
// mData[6]. The fourth column keeps whatever the default constructor gives it.
YgeAMatrix Affine(const Block3& rows, double tx = 0, double ty = 0, double tz = 0)
{
    YgeAMatrix a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.mData[4 * r + c] = rows[3 * r + c];
    a.mData[12] = tx;
    a.mData[13] = ty;
    a.mData[14] = tz;
    return a;
}

} // namespace

// The rows have lengths 2, 3 and 4 and the determinant is negative, so a mirror has to go
// somewhere. The right-handed split puts it into the scaling by negating all three factors: row 1,
// (0, 3, 0), divided by -3 gives (0, -1, 0), and the rotation stays proper.
TEST(MathTransform, SplitPlainAndRightHanded)
{
    YgeAMatrix a = Affine({-2, 0, 0, 0, 3, 0, 0, 0, 4}, 7, 8, 9);
    YgeTVector t;
    YgeRMatrix r;
    YgeSVector s;
    YgeSetRightHandTRMS(t, r, s, a);
    ExpectTriple(&s.X, {-2, -3, -4}, 0.0);
    ExpectBlock(r, {1, 0, 0, 0, -1, 0, 0, 0, -1}, 0.0);
    ExpectTriple(&t.X, {7, 8, 9}, 0.0);
    EXPECT_EQ(t.W, 1.0);
    EXPECT_TRUE(IsLeftHand(a));

    // The plain split keeps the factors positive, so the mirror stays in the rotation block, whose
    // first row is (-1, 0, 0).
    YgeSetTRMS(t, r, s, a);
    ExpectTriple(&s.X, {2, 3, 4}, 0.0);
    ExpectBlock(r, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);

    // composing the parts gives the matrix back, the fourth column untouched
    YgeAMatrix back;
    // A value preset in the fourth column shows that composing writes only three columns of each
    // row.
    back.mData[7] = 5;
    YgeSetTRMS(back, t, r, s);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.mData[4 * r + c], a.mData[4 * r + c]) << r << ", " << c;
    EXPECT_EQ(back.mData[7], 5.0);
}

// A zero row used to divide by zero: the split stays finite and composes back exactly.
TEST(MathTransform, SplitOfAZeroRowStaysFinite)
{
    double e[16];
    YVNSetXYZRotation(e, 30, 40, 50);
    // One, two and three zero rows. A zero row has no direction of its own, so the split has to
    // fill that row of the rotation from elsewhere.
    const Block3 rows[] = {
        {e[0], e[1], e[2], 0, 0, 0, 2 * e[8], 2 * e[9], 2 * e[10]},
        {0, 0, 0, 0, 0, 0, e[8], e[9], e[10]},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Block3& block : rows)
    {
        YgeAMatrix a = Affine(block, 1, 2, 3), back;
        YgeTVector t;
        YgeRMatrix r;
        YgeSVector s;
        YgeSetRightHandTRMS(t, r, s, a);
        // Packs the rotation to nine values so that the determinant below can be written out. A
        // result of +1 rules out both a collapsed row and a mirrored one.
        double rows3[9];
        for (int i = 0; i < 9; ++i)
            rows3[i] = r.mData[4 * (i / 3) + i % 3];
        for (double v : rows3)
            EXPECT_TRUE(std::isfinite(v));
        // a proper rotation
        EXPECT_NEAR(rows3[0] * (rows3[4] * rows3[8] - rows3[5] * rows3[7]) -
                        rows3[1] * (rows3[3] * rows3[8] - rows3[5] * rows3[6]) +
                        rows3[2] * (rows3[3] * rows3[7] - rows3[4] * rows3[6]),
                    1.0, 1e-12);
        YgeSetTRMS(back, t, r, s);
        for (int i = 0; i < 15; ++i)
            EXPECT_NEAR(back.mData[i], a.mData[i], 1e-15) << i;
    }
}

TEST(MathTransform, ReplaceRotationKeepsRowLengths)
{
    // Row lengths 2, 3 and 4 along permuted axes, so a length read from a column or from the
    // diagonal would give a different result.
    YgeAMatrix a = Affine({2, 0, 0, 0, 0, 3, 0, -4, 0}, 1, 2, 3);
    YgeRMatrix r;
    YgeSetRM(r, a);
    ExpectBlock(r, {1, 0, 0, 0, 0, 1, 0, -1, 0}, 0.0);
    YgeRMatrix turn;
    YVNSetXYZRotation(turn, 0, 0, 90);
    // With the affine matrix as destination, the same name replaces its rotation. Each new unit
    // row takes the old length of that row: (-1, 0, 0) times 3 becomes (-3, 0, 0), and the
    // translation stays.
    YgeSetRM(a, turn);
    ExpectBlock(a, {0, 2, 0, -3, 0, 0, 0, 0, 4}, 1e-15);
    EXPECT_EQ(a.mData[12], 1.0);
}

TEST(MathTransform, OrthogonalizeKeepsFirstRowAndPlane)
{
    YgeRMatrix r;
    // Row 0 is only shortened to unit length. Row 1, (1, 1, 0), loses its part along row 0 and
    // becomes (0, 1, 0), so the plane of the first two rows is kept.
    const Block3 skewed = {2, 0, 0, 1, 1, 0, 0, 0, 5};
    for (int i = 0; i < 9; ++i)
        r.mData[4 * (i / 3) + i % 3] = skewed[i];
    Orthogonalize(r);
    ExpectBlock(r, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-15);
}

TEST(MathTransform, ComputeAxisRM)
{
    YgeRMatrix r;
    // The result is the length of the direction, 3. Row 0 is the unit direction, row 1 is up cross
    // direction, here (1, 0, 0), and row 2 completes the frame.
    EXPECT_EQ(ComputeAxisRM(r, YgeTVector{0, 0, 3}, YgeTVector{0, 1, 0}), 3.0);
    ExpectBlock(r, {0, 0, 1, 1, 0, 0, 0, 1, 0}, 1e-15);

    // A zero direction, and a direction parallel to up, where the cross product vanishes. Neither
    // defines a frame, so identity is expected.
    const YgeTVector degenerate[][2] = {{{0, 0, 0}, {0, 1, 0}}, {{0, 2, 0}, {0, -1, 0}}};
    for (const auto& d : degenerate)
    {
        // Filling with 3 first proves that all sixteen elements are written in the degenerate
        // case.
        for (double& v : r.mData)
            v = 3;
        ComputeAxisRM(r, d[0], d[1]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(r.mData[i], YmIdentity[i]) << i;
    }
}

TEST(MathTransform, LinearInterpolation)
{
    YgeTVector p;
    const YgeTVector a{0, 0, 0}, b{2, 4, -6};
    // The parameter is clamped to 0..1: -1 gives the first point and 3 gives the second, with no
    // extrapolation.
    struct Case
    {
        double t;
        Triple expected;
    } points[] = {{-1, {0, 0, 0}}, {0.25, {0.5, 1, -1.5}}, {3, {2, 4, -6}}};
    for (const Case& c : points)
    {
        YgeLinearInterpolation(p, a, b, c.t);
        ExpectTriple(&p.X, c.expected, 1e-15);
    }

    // Halfway to a quarter turn is 45 degrees, hence sqrt(0.5) in the block. At 1.5 the clamp
    // gives the quarter turn itself.
    YgeRMatrix identity, quarter, r;
    YVNSetXYZRotation(quarter, 0, 0, 90);
    YgeLinearInterpolation(r, identity, quarter, 0.5);
    const double h = std::sqrt(0.5);
    ExpectBlock(r, {h, h, 0, -h, h, 0, 0, 0, 1}, 1e-15);
    YgeLinearInterpolation(r, identity, quarter, 1.5);
    ExpectBlock(r, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);

    // the shorter arc: 170 and -170 about Z meet at 180, not at 0
    YgeRMatrix a170, b170;
    YVNSetXYZRotation(a170, 0, 0, 170);
    YVNSetXYZRotation(b170, 0, 0, -170);
    YgeLinearInterpolation(r, a170, b170, 0.5);
    ExpectBlock(r, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, 1e-12);
}

TEST(MathTransform, RotateScaleAprox)
{
    YgeRMatrix quarter;
    YVNSetXYZRotation(quarter, 0, 0, 90);
    // W is preset because the call must leave it alone.
    YgeSVector s;
    s.W = 9;
    // The quarter turn swaps the X and Y factors without bringing in a sign. With a single
    // negative factor, as in the second call, all three come out negative.
    YgeRotateScaleAprox(s, quarter, YgeSVector{2, 3, 4});
    ExpectTriple(&s.X, {3, 2, 4}, 1e-15);
    EXPECT_EQ(s.W, 9.0);
    YgeRotateScaleAprox(s, YgeRMatrix(), YgeSVector{-2, 3, 4});
    ExpectTriple(&s.X, {-2, -3, -4}, 1e-15);
}

TEST(MathTransform, ThreePointsTransform)
{
    YgeAMatrix a;
    a.mData[3] = 5;
    double length = -1, ratio = -1;
    // The cross product of the two edges is (0, 0, 6): its length is returned and its direction is
    // row 0. Row 1 is (2, 3, 0) normalised, pointing from the first point to the centroid (2/3, 1,
    // 0), which becomes the translation.
    ThreePointsTransform(a, length, ratio, YgeTVector{0, 0, 0}, YgeTVector{2, 0, 0}, YgeTVector{0, 3, 0});
    EXPECT_DOUBLE_EQ(length, 6.0);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    ExpectBlock(a, {0, 0, 1, 0.5547002, 0.8320503, 0, -0.8320503, 0.5547002, 0}, 1e-7);
    ExpectTriple(a.mData + 12, {0.6666667, 1, 0}, 1e-7);
    EXPECT_EQ(a.mData[3], 5.0);

    // Points on one line have no normal: both outputs become 0 and the rotation identity, but the
    // translation is still the centroid.
    ThreePointsTransform(a, length, ratio, YgeTVector{0, 0, 0}, YgeTVector{1, 1, 1}, YgeTVector{2, 2, 2});
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(ratio, 0.0);
    ExpectBlock(a, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
    ExpectTriple(a.mData + 12, {1, 1, 1}, 1e-15);
}

// The angle lies opposite the first side, by the law of cosines: for 3, 4, 5 the cosine is (16 +
// 25 - 9) / 40 = 0.8. For 10, 3, 4 it would be -3.125, so it must be clamped to -1 before the arc
// cosine, or the result is not a number.
TEST(MathTransform, TriangleBaseAngle)
{
    struct Case
    {
        double a, b, c, radians;
    } cases[] = {
        {3, 4, 5, 0.6435011087932844},
        {5, 3, 4, kPi / 2},
        {10, 3, 4, kPi}, // out of reach: the longest possible side
        {1, 1, 1, kPi / 3},
        {0.5, 3, 4, 0.0}, // too short to close: clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TriangleBaseAngle(c.a, c.b, c.c), c.radians, 1e-12) << c.a << " " << c.b << " " << c.c;
}

// The rotation brings the end of the segment to height h in Y. For h = 0.5, (1, 1, 0) goes to
// about (1.3229, 0.5, 0), which keeps its length sqrt(2).
TEST(MathTransform, GetRToH)
{
    struct Case
    {
        YgeTVector b;
        double h;
        Triple row0;
    } cases[] = {
        {{1, 1, 0}, 1, {1, 0, 0}},
        {{1, 1, 0}, 0.5, {0.9114378, -0.4114378, 0}},
        {{1, 1, 0}, 5, {0.7071068, 0.7071068, 0}}, // out of reach: pointed straight at the height
        {{0, 0, 0}, 3, {1, 0, 0}},                 // no segment: no turn
    };
    for (const Case& c : cases)
    {
        YgeRMatrix r;
        GetRToH(r, YgeTVector{0, 0, 0}, c.b, c.h);
        ExpectTriple(r.mData, c.row0, 1e-7);
    }
}

TEST(MathTransform, IKSolve)
{
    struct Case
    {
        double length;
        Triple mid, end;
    } cases[] = {
        {1, {1, 0, 0}, {1, 1, 0}},
        {2, {0.8727, 0.4882, 0}, {1.4130, 1.3297, 0}},
    };
    for (const Case& c : cases)
    {
        // The chain is rebuilt for each case because the solver moves the points in place. The
        // root stays fixed and both links keep length 1 in each expected result, also when the
        // length argument is 2.
        YgeTVector chain[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        IKSolve(chain, 3, c.length, YgeTVector{1, 1, 0}, 1);
        ExpectTriple(&chain[0].X, {0, 0, 0}, 0.0);
        ExpectTriple(&chain[1].X, c.mid, 1e-4);
        ExpectTriple(&chain[2].X, c.end, 1e-4);
    }
    // Zero as the last argument, or a chain of a single point, leaves the points where they are.
    YgeTVector chain[2] = {{0, 0, 0}, {1, 0, 0}};
    IKSolve(chain, 2, 1, YgeTVector{0, 1, 0}, 0);
    EXPECT_EQ(chain[1].X, 1.0);
    IKSolve(chain, 1, 1, YgeTVector{0, 1, 0}, 5);
    EXPECT_EQ(chain[1].X, 1.0);
}
