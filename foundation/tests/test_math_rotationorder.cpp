// Rotation orders: the twelve Euler orders and the spheric order, the XYZ gimbal rule, continuity
// between keys and direction alignment.
#include "foundation/ygeomutils.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxvector4.h"
#include "math_test_util.h"

#include <cmath>
#include <cstring>

using namespace ryxsdk_600;

namespace
{

// Row-vector rotation about one axis, full 4x4.
void AxisRotation(double* m, int axis, double degrees)
{
    std::memcpy(m, YmIdentity, 16 * sizeof(double));
    double a = degrees * 0.017453292519943295, c = std::cos(a), s = std::sin(a);
    int p = (axis + 1) % 3, q = (axis + 2) % 3;
    m[4 * p + p] = c;
    m[4 * p + q] = s;
    m[4 * q + p] = -s;
    m[4 * q + q] = c;
}

void Block(double* m, const Block3& rows)
{
    std::memcpy(m, YmIdentity, 16 * sizeof(double));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = rows[3 * r + c];
}

} // namespace

// Every order is its three axis rotations applied in the order the table names them.
TEST(MathRotationOrder, EachCodeIsItsAxisSequence)
{
    const double angles[3] = {25, -35, 70};
    for (int code = 0; code < 12; ++code)
    {
        const int* axes = YmEulerAxis[code];
        const int sequence[3] = {axes[0], axes[1], (code & 1) ? axes[0] : axes[2]};
        double expected[16], step[16];
        std::memcpy(expected, YmIdentity, sizeof expected);
        for (int n = 0; n < 3; ++n)
        {
            AxisRotation(step, sequence[n], angles[n]);
            YmMM(expected, step, expected); // the new step applies after what is there
        }
        double m[16];
        std::memcpy(m, YmIdentity, sizeof m);
        YmIJKtoR(m, angles[0], angles[1], angles[2], code);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-15) << "code " << code << " element " << i;
    }
}

TEST(MathRotationOrder, CodeZeroIsTheXYZBlock)
{
    double a[16], b[16];
    YVNSetXYZRotation(a, 30, 40, 50);
    std::memcpy(b, YmIdentity, sizeof b);
    YmIJKtoR(b, 30, 40, 50, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-15);
}

TEST(MathRotationOrder, MatrixToAnglesAndBack)
{
    struct Case
    {
        int code;
        Triple in, out;
    } cases[] = {
        {1, {-10, -60, -20}, {170, 60, 160}}, // repeated: middle angle brought into [0, 180]
        {3, {10, 50, 20}, {-170, -50, -160}}, // repeated, odd: into [-180, 0]
        {3, {10, -50, 20}, {10, -50, 20}},
        {0, {10, 20, 30}, {10, 20, 30}},
        {2, {10, 20, 30}, {10, 20, 30}},
        {4, {-50, 80, 120}, {-50, 80, 120}},
        {6, {170, -89, 3}, {170, -89, 3}},
        {8, {1, 2, 3}, {1, 2, 3}},
        {10, {-100, 45, -170}, {-100, 45, -170}},
        {10, {10, 120, 30}, {-170, 60, -150}}, // middle beyond 90: the equivalent triplet
        {5, {40, 100, -30}, {40, 100, -30}},
        {0, {30, 90, 10}, {20, 90, 0}}, // gimbal lock: the outer angles fold into the first
    };
    for (const Case& c : cases)
    {
        double m[16], out[3];
        std::memcpy(m, YmIdentity, sizeof m);
        YmIJKtoR(m, c.in[0], c.in[1], c.in[2], c.code);
        YmRtoVord(out, m, c.code);
        SCOPED_TRACE(c.code);
        ExpectTriple(out, c.out, 1e-9);
    }
}

TEST(MathRotationOrder, XYZGimbalBand)
{
    struct Case
    {
        Triple in, out;
        double tolerance;
    } cases[] = {
        {{10, 89.95, 20}, {-10, 90, 0}, 1e-5}, // inside the band: Y snapped, Z folded into X
        {{10, -89.95, 20}, {30, -90, 0}, 1e-5},
        {{10, 89.9, 20}, {10, 89.9, 20}, 1e-9},
        {{-30, 0, 120}, {-30, 0, 120}, 1e-9},
    };
    for (const Case& c : cases)
    {
        double m[16], out[3];
        YVNSetXYZRotation(m, c.in[0], c.in[1], c.in[2]);
        YmRtoVXYZ(out, m);
        ExpectTriple(out, c.out, c.tolerance);
        YVNGetXYZRotation(out, m);
        ExpectTriple(out, c.out, c.tolerance);
    }
}

TEST(MathRotationOrder, HolderRoundTripsEveryOrder)
{
    // All three inside (-90, 90), whichever is the middle one: every order returns its input.
    const YgeRVector angles[] = {{10, 20, 30}, {-70, 45, 80}, {80, -85, -60}};
    for (int code = 0; code <= 12; ++code)
    {
        if (code < 12 && (code & 1)) continue; // repeated orders answer the equivalent triplet, checked above
        for (const YgeRVector& v : angles)
        {
            YPTRotationOrder order{code};
            YgeRVector in = v;
            YgeRMatrix m;
            YgeRVector out;
            order.V2M(m, in);
            order.M2V(out, m);
            SCOPED_TRACE(code);
            EXPECT_NEAR(out.X, in.X, 1e-9);
            EXPECT_NEAR(out.Y, in.Y, 1e-9);
            EXPECT_NEAR(out.Z, in.Z, 1e-9);
            EXPECT_EQ(out.W, 0.0);
        }
    }
}

// Each angle of an Euler vector stays with its axis whatever the order; only the block is written.
TEST(MathRotationOrder, HolderKeepsAnglesWithTheirAxes)
{
    const YgeRVector v{25, -35, 70};
    const double byAxis[3] = {v.X, v.Y, v.Z};
    for (int code : {0, 6, 8, 10})
    {
        const int* axes = YmEulerAxis[code];
        double expected[16], step[16];
        std::memcpy(expected, YmIdentity, sizeof expected);
        for (int n = 0; n < 3; ++n)
        {
            AxisRotation(step, axes[n], byAxis[axes[n]]);
            YmMM(expected, step, expected);
        }
        YgeRMatrix m;
        m.mData[3] = m.mData[12] = 5;
        YPTRotationOrder{code}.V2M(m, v);
        SCOPED_TRACE(code);
        ExpectBlock(m,
                    {expected[0], expected[1], expected[2], expected[4], expected[5], expected[6],
                     expected[8], expected[9], expected[10]},
                    1e-15);
        EXPECT_EQ(m.mData[3], 5.0);
        EXPECT_EQ(m.mData[12], 5.0);
    }
}

TEST(MathRotationOrder, SphericOrder)
{
    YPTRotationOrder spheric{12};
    YgeRMatrix m;
    spheric.V2M(m, YgeRVector{0, 30, 0});
    ExpectBlock(m, {0.8660254037844387, 0, -0.5, 0, 1, 0, 0.5, 0, 0.8660254037844387}, 1e-15);

    YgeRMatrix backwards;
    Block(backwards.mData, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
    YgeRVector v;
    spheric.M2V(v, backwards);
    EXPECT_EQ(v.X, 180.0);
    EXPECT_EQ(v.Y, 180.0);
    EXPECT_EQ(v.Z, 180.0);

    // the twist about X is applied before the swing
    spheric.V2M(m, YgeRVector{90, 0, 0});
    ExpectBlock(m, {1, 0, 0, 0, 0, 1, 0, -1, 0}, 1e-15);
}

TEST(MathRotationOrder, UnknownCodesDoNoHarm)
{
    double m[16], out[3] = {5, 5, 5};
    std::memcpy(m, YmIdentity, sizeof m);
    m[1] = 7;
    YmIJKtoR(m, 10, 20, 30, 12);
    ExpectBlock(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
    YmRtoVord(out, m, -1);
    ExpectTriple(out, {0, 0, 0}, 0.0);
    YgeRVector v{1, 2, 3};
    YgeRMatrix r;
    YPTRotationOrder{13}.M2V(v, r);
    EXPECT_EQ(v.X, 0.0);
}

TEST(MathRotationOrder, ContinuousRotation)
{
    struct Case
    {
        Triple now, previous, out;
        bool flipped;
    } cases[] = {
        {{10, 20, 30}, {370, 20, 30}, {370, 20, 30}, false},
        {{10, 20, 30}, {-170, 160, -150}, {-170, 160, -150}, true},
        {{10, 90, 30}, {15, 90, 40}, {17.5, 90, 37.5}, false},   // at the pole the change is shared
        {{10, -90, 30}, {15, -90, 40}, {7.5, -90, 32.5}, false}, // at the other pole the difference
        {{0, 0, 0}, {-540, 0, 0}, {-360, 0, 0}, false},          // an exact half turn stays
        {{0, 0, 0}, {540, 0, 0}, {360, 0, 0}, false},
        {{0, 0, 0}, {90, 90, 90}, {180, 180, 180}, true}, // a tie takes the flipped triplet
    };
    const int xyz[3] = {0, 1, 2};
    for (const Case& c : cases)
    {
        double out[3];
        EXPECT_EQ(YVNGetContinuousRotation(out, c.now.data(), c.previous.data(), xyz), c.flipped);
        ExpectTriple(out, c.out, 1e-12);
        double inPlace[3] = {c.now[0], c.now[1], c.now[2]};
        YVNGetContinuousRotation(inPlace, inPlace, c.previous.data(), xyz);
        ExpectTriple(inPlace, c.out, 1e-12);
    }
    // the axis triple picks which slots are outer and middle
    const int zxy[3] = {2, 0, 1};
    double now[3] = {20, 30, 10}, previous[3] = {20, 30, 370}, out[3];
    EXPECT_FALSE(YVNGetContinuousRotation(out, now, previous, zxy));
    ExpectTriple(out, {20, 30, 370}, 1e-12);
}

TEST(MathRotationOrder, AxisAlignment)
{
    struct Case
    {
        YRyxVector4 b, c;
        Triple angles;
    } cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 90}},
        {{1, 0, 0, 0}, {-2, 0, 0, 0}, {180, 0, 0}},
        {{1, 0, 0, 0}, {3, 0.001, 0, 0}, {0, 0, 0}},
        {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0}}, // a from b is zero: no turn
        {{0, 1, 0, 0}, {0, 0, 2, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases)
    {
        YRyxVector4 angles(7, 7, 7, 42);
        EXPECT_TRUE(YRyxVector4::AxisAlignmentInEulerAngle(YRyxVector4(), c.b, c.c, angles));
        ExpectTriple(angles, c.angles, 1e-12);
        EXPECT_EQ(angles[3], 42.0);
    }
}
