// Affine transforms: the fixed decomposition (negative scaling, shear, gimbal band), the setters
// that rebuild from it, and the products.
#include "foundation/yryxxmatrix.h"
#include "math_test_util.h"

#include <cmath>

using namespace ryxsdk_600;

namespace
{

// W is compared too, so the expected vectors must state the W that the getters return, which is 0
// even where the input had 7.
void ExpectVector(const YRyxVector4& v, const YRyxVector4& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i], expected[i], tolerance) << "component " << i;
}

// Reads through the conversion to a plain array, so the fourth column is checked as well.
void ExpectFinite(const YRyxXMatrix& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(static_cast<const double*>(m)[i])) << i;
}

} // namespace

// Only the parity of the negative factors can be recovered from a matrix. One negative factor
// comes back as three: (-2, 3, 4) equals (-2, -3, -4) after a half turn about X, so X turns from
// 30 into -150. Two negatives are a half turn about Z and vanish into the rotation, which is why
// the angles are not compared in that case.
TEST(MathXMatrix, DecomposesWhatSetTRSBuilt)
{
    struct Case
    {
        YRyxVector4 r, s;
        YRyxVector4 getS, getR; // W of both is 0
        bool checkR;
    } cases[] = {
        {{30, 40, 50, 7}, {2, 3, 4, 7}, {2, 3, 4, 0}, {30, 40, 50, 0}, true},
        {{30, 40, 50, 0}, {-2, 3, 4, 0}, {-2, -3, -4, 0}, {-150, 40, 50, 0}, true}, // odd count: all negative
        {{30, 40, 50, 0}, {-2, -3, 4, 0}, {2, 3, 4, 0}, {}, false}, // even count: part of the rotation
        {{-120, -60, 170, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {-120, -60, 170, 0}, true},
    };
    for (const Case& c : cases)
    {
        YRyxXMatrix m(YRyxVector4(1, 2, 3, 7), c.r, c.s);
        ExpectVector(m.GetT(), YRyxVector4(1, 2, 3, 0), 0.0);
        if (c.checkR) ExpectVector(m.GetR(), c.getR, 1e-9);
        ExpectVector(m.GetS(), c.getS, 1e-9);
        // rebuilding from the parts reproduces the matrix, so SetT moves only the translation
        YRyxXMatrix moved = m;
        moved.SetT(YRyxVector4(-4, 5, 6, 0));
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(moved.Get(r, col), m.Get(r, col), 1e-12);
        ExpectVector(moved.GetT(), YRyxVector4(-4, 5, 6, 0), 0.0);
    }
}

TEST(MathXMatrix, QuaternionOfTheDecomposedRotation)
{
    YRyxXMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(30, 40, 50, 0), YRyxVector4(2, 3, 4, 0));
    YRyxQuaternion q = m.GetQ();
    // The components are in the order X, Y, Z, W. Feeding the quaternion back through SetTQS must
    // give the same matrix within the tolerance of ==.
    EXPECT_NEAR(q[0], 0.0808, 1e-4);
    EXPECT_NEAR(q[1], 0.4022, 1e-4);
    EXPECT_NEAR(q[2], 0.3034, 1e-4);
    EXPECT_NEAR(q[3], 0.8600, 1e-4);

    YRyxXMatrix fromQ;
    fromQ.SetTQS(YRyxVector4(1, 2, 3, 0), q, YRyxVector4(2, 3, 4, 0));
    EXPECT_EQ(fromQ, m);
}

TEST(MathXMatrix, ShearIsLostWhenAPartIsSet)
{
    YgeAMatrix sheared;
    // Row 0 is (1, 0.5, 0), with length sqrt(1.25) = 1.118034 and angle atan(0.5) = 26.565
    // degrees. Each factor is the full length of its row, so row 1 still reports 1 although it is
    // not perpendicular to row 0.
    const double rows[12] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            sheared.mData[4 * r + c] = rows[3 * r + c];
    YRyxXMatrix m;
    m = sheared;
    ExpectVector(m.GetS(), YRyxVector4(1.118034, 1, 1, 0), 1e-6);
    ExpectVector(m.GetR(), YRyxVector4(0, 0, 26.565051, 0), 1e-6);
    // Setting any one part rebuilds the matrix from translation, rotation and scaling, which
    // cannot express shear. Row 1 comes back as the perpendicular (-0.447214, 0.894427, 0).
    m.SetT(YRyxVector4(7, 8, 9, 0));
    ExpectBlock(m, {1, 0.5, 0, -0.447214, 0.894427, 0, 0, 0, 1}, 1e-6);
    ExpectVector(m.GetT(), YRyxVector4(7, 8, 9, 0), 0.0);
}

TEST(MathXMatrix, GimbalBandSnapsTheAngles)
{
    // Close to 90 degrees in Y, the X and Z turns act about nearly the same axis. Y is snapped to
    // exactly 90, Z to 0, and X takes up the difference: 10 - 20 = -10.
    YRyxXMatrix m(YRyxVector4(), YRyxVector4(10, 89.95, 20, 0), YRyxVector4(1, 1, 1, 0));
    YRyxVector4 r = m.GetR();
    ExpectVector(r, YRyxVector4(-10, 90, 0, 0), 1e-5);
    EXPECT_EQ(r[1], 90.0);
    YRyxXMatrix moved = m;
    // Even a pure move rebuilds the matrix from the snapped angles. Elements near cos(89.95) =
    // 0.00087 become 0, so the change is small but real, and the bounds below pin its size from
    // both sides.
    moved.SetT(YRyxVector4(1, 0, 0, 0));
    double largest = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            largest = std::fmax(largest, std::fabs(moved.Get(r, c) - m.Get(r, c)));
    EXPECT_GT(largest, 1e-4);
    EXPECT_LT(largest, 1e-3);
}

TEST(MathXMatrix, SettersKeepTheOtherParts)
{
    YRyxXMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 1, 1, 0));
    // The quaternion is not of unit length; it must still act as the 90 degree turn about Z.
    m.SetQ(YRyxQuaternion(0, 0, 2, 2));
    ExpectVector(m.GetR(), YRyxVector4(0, 0, 90, 0), 1e-9);
    ExpectVector(m.GetT(), YRyxVector4(1, 2, 3, 0), 0.0);
    m.SetS(YRyxVector4(2, -1, 3, 0));
    EXPECT_EQ(m, YRyxXMatrix(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 90, 0), YRyxVector4(2, -1, 3, 0)));
    ExpectVector(m.GetS(), YRyxVector4(-2, -1, -3, 0), 1e-12); // odd count of negatives: all three
    // SetR takes the scaling from the decomposition, not from the earlier SetS call. The new
    // rotation is therefore combined with (-2, -1, -3), and the matrix differs from one built with
    // (2, -1, 3).
    m.SetR(YRyxVector4(5, 6, 7, 0));
    ExpectVector(m.GetR(), YRyxVector4(5, 6, 7, 0), 1e-9);
    ExpectVector(m.GetS(), YRyxVector4(-2, -1, -3, 0), 1e-12);
    ExpectVector(m.GetT(), YRyxVector4(1, 2, 3, 0), 0.0);
}

// A zero scaling used to turn the decomposition, and with it every setter, into not-a-number.
TEST(MathXMatrix, ZeroScalingStaysFinite)
{
    // One, two and three zero factors. The zero must survive the split as a zero factor, and the
    // rebuilt matrix must still match although the angles of a collapsed axis are not unique.
    const YRyxVector4 scalings[] = {{1, 0, 2, 0}, {0, 0, 3, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}};
    for (const YRyxVector4& s : scalings)
    {
        YRyxXMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(30, 40, 50, 0), s);
        ExpectVector(m.GetS(), YRyxVector4(s[0], s[1], s[2], 0), 1e-12);
        YRyxQuaternion q = m.GetQ();
        // A single sum is enough: an infinity or not-a-number in any component makes the total
        // non-finite.
        EXPECT_TRUE(std::isfinite(q[0] + q[1] + q[2] + q[3]));
        YRyxXMatrix moved = m;
        moved.SetT(YRyxVector4(7, 8, 9, 0));
        ExpectFinite(moved);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(moved.Get(r, c), m.Get(r, c), 1e-12);
    }
    // with one axis gone the rotation is still recovered from the other two
    YRyxXMatrix flat(YRyxVector4(), YRyxVector4(30, 40, 50, 0), YRyxVector4(1, 0, 2, 0));
    ExpectVector(flat.GetR(), YRyxVector4(30, 40, 50, 0), 1e-9);
}

TEST(MathXMatrix, ScalarProductsAndPointTransform)
{
    YRyxXMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(), YRyxVector4(1, 1, 1, 0));
    // The binary product with a number returns a matrix without translation, while *= scales in
    // place and keeps it. The two forms are not interchangeable.
    ExpectVector((m * 2.0).GetT(), YRyxVector4(0, 0, 0, 0), 0.0);
    EXPECT_EQ((m * 2.0).Get(1, 1), 2.0);
    EXPECT_EQ((m / 4.0).Get(2, 2), 0.25);
    m *= 2.0;
    ExpectVector(m.GetT(), YRyxVector4(1, 2, 3, 0), 0.0);
    EXPECT_EQ(m.Get(0, 0), 2.0);

    YRyxXMatrix p(YRyxVector4(1, 2, 3, 0), YRyxVector4(30, 0, 0, 0), YRyxVector4(2, 3, 4, 0));
    // The point is scaled to (2, 0, 0), left there by the turn about X, then moved to (3, 2, 3).
    // Its W of 9 has no influence and the result has W 0.
    ExpectVector(p.MultT(YRyxVector4(1, 0, 0, 9)), YRyxVector4(3, 2, 3, 0), 1e-15);
}

TEST(MathXMatrix, ProductsApplyTheArgumentFirst)
{
    // The order shows in the result: with a applied first, the point would go to (1, 1, 0) and end
    // at (2, 2, 0).
    YRyxXMatrix a(YRyxVector4(1, 0, 0, 0), YRyxVector4(0, 0, 90, 0), YRyxVector4(1, 1, 1, 0));
    YRyxXMatrix b(YRyxVector4(0, 0, 0, 0), YRyxVector4(), YRyxVector4(2, 2, 2, 0));
    // b scales (1, 0, 0) to (2, 0, 0), a turns it to (0, 2, 0) and moves it to (1, 2, 0)
    ExpectVector((a * b).MultT(YRyxVector4(1, 0, 0, 0)), YRyxVector4(1, 2, 0, 0), 1e-15);

    YRyxXMatrix r(YRyxVector4(4, 5, 6, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 1, 1, 0));
    YRyxVector4 turn(-40, 5, 60, 0);
    // MultR and MultQ must agree with composing whole matrices. Comparing against the product
    // avoids hand-computed angles.
    YRyxXMatrix composed = r * YRyxXMatrix(YRyxVector4(), turn, YRyxVector4(1, 1, 1, 0));
    ExpectVector(r.MultR(turn), composed.GetR(), 1e-9);
    ExpectVector(r.MultS(YRyxVector4(2, 3, 4, 0)), YRyxVector4(2, 3, 4, 0), 1e-12);
    YRyxQuaternion q = r.MultQ(YRyxXMatrix(YRyxVector4(), turn, YRyxVector4(1, 1, 1, 0)).GetQ());
    YRyxQuaternion expected = composed.GetQ();
    // A quaternion and its negative describe the same rotation, so either sign is accepted.
    EXPECT_TRUE(q == expected || q == -expected);
}

TEST(MathXMatrix, InverseAndComparison)
{
    // One negative factor makes this a mirroring matrix, so the inverse is tested beyond plain
    // rotations. Both orders are checked, each within the tolerance of ==.
    YRyxXMatrix m(YRyxVector4(4, -5, 6, 0), YRyxVector4(30, -40, 50, 0), YRyxVector4(2, -3, 0.5, 0));
    EXPECT_EQ(m * m.Inverse(), YRyxXMatrix());
    EXPECT_EQ(m.Inverse() * m, YRyxXMatrix());

    YRyxXMatrix other = m;
    // The conversion hands out the matrix's own storage, so writes through raw change other
    // directly.
    double* raw = other;
    raw[3] = 42.0; // fourth column is not compared
    EXPECT_EQ(other, m);
    YRyxXMatrix copy(other);
    EXPECT_EQ(static_cast<const double*>(copy)[3], 0.0); // a copy starts from the identity
    // Element 14 is the Z translation, and 2e-6 is already enough to make the matrices unequal.
    raw[14] += 2e-6;
    EXPECT_NE(other, m);

    // Negation covers all sixteen elements, the corner included, so the result is no longer an
    // affine matrix with 1 in the corner.
    YRyxXMatrix negated = -m;
    EXPECT_EQ(static_cast<const double*>(negated)[15], -1.0);

    YgeAMatrix& view = m; // shares the storage
    view.mData[12] = 11.0;
    EXPECT_EQ(m.GetT()[0], 11.0);
}
