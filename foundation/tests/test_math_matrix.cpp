// 4x4 matrices: the row-vector convention, product order, affine inverse, aliasing, tolerance.
#include "foundation/ymathutils.h"
#include "foundation/yryxmatrix.h"
#include "math_test_util.h"

#include <cstring>

using namespace ryxsdk_600;

namespace
{

// (x, y, z, 1)·M
YRyxVector4 Transform(const double* m, double x, double y, double z)
{
    // The fourth component is set to 0 rather than computed, so expected points carry a 0 there
    // too.
    return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14], 0};
}

} // namespace

TEST(MathMatrix, SetTRSScalesRotatesThenTranslates)
{
    YRyxMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 90, 0), YRyxVector4(2, 2, 2, 0));
    ExpectBlock(m, {0, 2, 0, -2, 0, 0, 0, 0, 2}, 1e-12);
    EXPECT_EQ(m.GetRow(3), YRyxVector4(1, 2, 3, 1));
    EXPECT_EQ(m.Get(3, 3), 1.0);
    // Traced in order: (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about Z to (0, 2, 0),
    // then moved by (1, 2, 3) to (1, 4, 3).
    EXPECT_EQ(Transform(m, 1, 0, 0), YRyxVector4(1, 4, 3, 0));
}

TEST(MathMatrix, SetTRSAndSetTQSKeepTheFourthColumn)
{
    YRyxMatrix m;
    // Values no transform would produce, so a setter that reset the column to 0, 0, 0, 1 would
    // fail below.
    m.SetColumn(3, YRyxVector4(5, 6, 7, 8));
    m.SetTRS(YRyxVector4(1, 2, 3, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 2, 3, 0));
    EXPECT_EQ(m.Get(0, 3), 5.0);
    EXPECT_EQ(m.Get(1, 3), 6.0);
    EXPECT_EQ(m.Get(2, 3), 7.0);
    EXPECT_EQ(m.Get(3, 3), 8.0);
    // The quaternion (0, 0, 0, 3) is no turn, and the block is compared with tolerance 0, so its
    // length must leave no rounding behind.
    m.SetTQS(YRyxVector4(), YRyxQuaternion(0, 0, 0, 3), YRyxVector4(1, 1, 1, 0));
    EXPECT_EQ(m.GetColumn(3)[3], 8.0);
    ExpectBlock(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
}

TEST(MathMatrix, ProductAppliesRightOperandFirst)
{
    YRyxMatrix translate(YRyxVector4(1, 0, 0, 0), YRyxVector4(), YRyxVector4(1, 1, 1, 0));
    YRyxMatrix scale(YRyxVector4(), YRyxVector4(), YRyxVector4(2, 2, 2, 0));
    // Scaling first takes x from 1 to 2 and the move makes it 3; in the other order the move gives
    // 2 and the scale 4.
    EXPECT_EQ(Transform(translate * scale, 1, 0, 0), YRyxVector4(3, 0, 0, 0));
    EXPECT_EQ(Transform(scale * translate, 1, 0, 0), YRyxVector4(4, 0, 0, 0));
    YRyxMatrix inPlace = translate;
    inPlace *= scale;
    EXPECT_EQ(inPlace, translate * scale);
}

TEST(MathMatrix, TQSMatchesTRSForTheSameRotation)
{
    // 90 degrees about Z, given unnormalised
    YRyxMatrix a(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 90, 0), YRyxVector4(1, 2, 3, 0));
    YRyxMatrix b(YRyxVector4(1, 2, 3, 0), YRyxQuaternion(0, 0, 2, 2), YRyxVector4(1, 2, 3, 0));
    EXPECT_EQ(a, b);
}

TEST(MathMatrix, EqualityToleratesOneMillionth)
{
    YRyxMatrix m(YRyxVector4(1, 2, 3, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 1, 1, 0));
    YRyxMatrix near = m, far = m;
    // The two offsets lie on either side of the tolerance: 5e-7 still compares equal, 2e-6 does
    // not.
    near.Set(2, 1, m.Get(2, 1) + 5e-7);
    far.Set(2, 1, m.Get(2, 1) + 2e-6);
    EXPECT_TRUE(m == near);
    EXPECT_TRUE(m != far);
    far = m;
    far.Set(0, 3, 2e-6); // the fourth column counts for a general matrix
    EXPECT_NE(m, far);
}

TEST(MathMatrix, AffineInverseIsExactForOrthogonalRowsOnly)
{
    YRyxMatrix m(YRyxVector4(4, -5, 6, 0), YRyxVector4(30, -40, 50, 0), YRyxVector4(2, -3, 0.5, 0));
    double inverse[16], product[16];
    // The loop below checks all sixteen elements, so those a routine leaves unwritten must already
    // hold the identity's values.
    std::memcpy(inverse, YmIdentity, sizeof inverse);
    YmAi(inverse, m);
    std::memcpy(product, YmIdentity, sizeof product);
    YmAA(product, m, inverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], YmIdentity[i], 1e-12) << i;

    // Rows 0 and 1 have the dot product 0.5, so they are not orthogonal and the product keeps
    // off-diagonal remains.
    double sheared[16] = {1, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmAi(inverse, sheared);
    YmAA(product, sheared, inverse);
    EXPECT_GT(std::fabs(product[1]) + std::fabs(product[4]), 0.1);
}

TEST(MathMatrix, RoutinesAllowTheResultToBeAnOperand)
{
    YRyxMatrix a(YRyxVector4(1, 2, 3, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 2, 3, 0));
    YRyxMatrix b(YRyxVector4(-2, 0, 1, 0), YRyxVector4(-40, 5, 60, 0), YRyxVector4(2, 1, 1, 0));
    using Routine = void (*)(double*, const double*, const double*);
    for (Routine routine : {Routine(YmMM), Routine(YmAA), Routine(YmAiA), Routine(YmRR), Routine(YmRiR)})
    {
        // the routines that write nine or twelve elements leave the rest of the result alone
        YRyxMatrix intoA = a, intoB = b, first = a, second = b;
        // The reference results start as copies of a and b because an aliased result keeps its
        // operand's values wherever the routine does not write. The comparison is exact, so
        // aliasing may not change even the last bit.
        routine(intoA, a, b);
        routine(intoB, a, b);
        routine(first, first, b);
        routine(second, a, second);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(first.mData[i], intoA.mData[i]) << i;
            EXPECT_EQ(second.mData[i], intoB.mData[i]) << i;
        }
    }
    YRyxMatrix t = a;
    YmMt(t, t);
    EXPECT_EQ(t, a.Transpose());
    // Transposing the block again brings element (1, 0) back to a's value, with no correction for
    // a's scale of 1, 2, 3.
    YmRi(t, t);
    EXPECT_EQ(t.Get(1, 0), a.Get(1, 0));
}

TEST(MathMatrix, RotationProductsMatchGeneralProduct)
{
    YRyxMatrix a(YRyxVector4(), YRyxVector4(10, 20, 30, 0), YRyxVector4(1, 1, 1, 0));
    YRyxMatrix b(YRyxVector4(), YRyxVector4(-40, 5, 60, 0), YRyxVector4(1, 1, 1, 0));
    YRyxMatrix rr, riR, full = a * b;
    YmRR(rr, a, b);
    EXPECT_EQ(rr, full);
    // The inverse of a pure rotation is its transpose, which is why both matrices have unit scale
    // and no translation.
    YmRiR(riR, a, b);
    EXPECT_EQ(riR, a.Transpose() * b);
}
