// Geometry utilities: box fitting, fan triangulation, look-at conversions.
#include "foundation/ygeomutils.h"
#include "math_test_util.h"

#include <array>
#include <vector>

using namespace ryxsdk_600;

TEST(MathGeometry, FitBoxInBox)
{
    struct Case
    {
        bool centre, resize, keepRatio, fill;
        double x, y, w, h;
    } cases[] = {
        {true, true, true, false, 0, 2.5, 10, 5}, // fit inside
        {true, true, true, true, -5, 0, 20, 10},  // cover
        {true, true, false, false, 0, 0, 10, 10}, // stretch
        {true, false, true, false, 3, 4, 4, 2},   // as it is, centred
        {false, false, true, false, 0, 0, 4, 2},  // as it is, at the corner
    };
    for (const Case& c : cases)
    {
        double x, y, w, h;
        YFitBoxInBox(4, 2, 0, 0, 10, 10, c.centre, c.resize, c.keepRatio, c.fill, true, &x, &y, &w, &h);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
    }
    // a tall box fits by height, covers by width; the target's corner is kept
    double x, y, w, h;
    YFitBoxInBox(1, 4, 10, 20, 8, 8, false, true, true, false, false, &x, &y, &w, &h);
    EXPECT_EQ(w, 2.0);
    EXPECT_EQ(h, 8.0);
    EXPECT_EQ(x, 10.0);
    YFitBoxInBox(1, 4, 10, 20, 8, 8, false, true, true, true, false, &x, &y, &w, &h);
    EXPECT_EQ(w, 8.0);
    EXPECT_EQ(h, 32.0);
}

TEST(MathGeometry, TriangulationZigZagsFromBothEnds)
{
    struct Case
    {
        int n;
        std::vector<int> triples;
    } cases[] = {
        {2, {0, 1, 2}}, // the first triple is always written
        {3, {0, 1, 2}},
        {4, {0, 1, 2, 2, 3, 0}},
        {5, {0, 1, 2, 2, 3, 0, 0, 3, 4}},
        {6, {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}},
        {7, {0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5}},
    };
    for (const Case& c : cases)
    {
        // one guard triple past the end shows nothing more is written
        std::vector<int> out(c.triples.size() + 3, -7);
        EXPECT_EQ(YTriangulation(out.data(), c.n), c.n - 2);
        out.resize(c.triples.size() + 3);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end() - 3), c.triples) << "n = " << c.n;
        EXPECT_EQ(out.back(), -7);
    }
    // every corner is used and each triangle's indices stay in range for a large polygon
    const int n = 101;
    std::vector<int> out(3 * (n - 2));
    YTriangulation(out.data(), n);
    std::vector<int> uses(n, 0);
    for (int index : out)
    {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, n);
        ++uses[index];
    }
    for (int corner = 0; corner < n; ++corner)
        EXPECT_GT(uses[corner], 0) << corner;
}

// Every triangle of a polygon's split lies inside it: the triangles keep its winding and cover its
// area exactly, concave polygons too; a convex one is split as YTriangulation splits it.
TEST(MathGeometry, PolygonTriangulationStaysInsideThePolygon)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<double, 2>> outline;
        bool convex;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"pentagon", {{0, 0}, {2, 0}, {2.5, 1}, {1, 2}, {0, 1}}, true},
        {"collinear corners", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
        {"dart", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, false},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, false},
        {"L turned the other way", {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}}, false},
        {"repeated corner", {{0, 0}, {2, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
    };
    const auto twiceArea = [](const double* a, const double* b, const double* c)
    { return (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]); };
    for (const Case& c : cases)
    {
        const int n = int(c.outline.size());
        // in a tilted plane, as meshes hold them: x, a slope, then the outline's y as z
        std::vector<double> xyz;
        for (const auto& [x, y] : c.outline)
            xyz.insert(xyz.end(), {x, 0.3 * x - 0.2 * y, y});
        double polygon = 0;
        for (int i = 0; i < n; ++i)
        {
            const double* a = &xyz[3 * size_t(i)];
            const double* b = &xyz[3 * size_t((i + 1) % n)];
            polygon += a[0] * b[2] - b[0] * a[2];
        }
        std::vector<int> out(3 * size_t(n - 2), -1);
        EXPECT_EQ(YTriangulatePolygon(out.data(), xyz.data(), n), n - 2) << c.name;
        double covered = 0;
        for (int t = 0; t < n - 2; ++t)
        {
            const double area = twiceArea(&xyz[3 * size_t(out[3 * t])], &xyz[3 * size_t(out[3 * t + 1])],
                                          &xyz[3 * size_t(out[3 * t + 2])]);
            EXPECT_GE(area * polygon, -1e-12) << c.name << ": triangle " << t << " turned against its polygon";
            covered += area;
        }
        EXPECT_NEAR(covered, polygon, 1e-9) << c.name;
        if (c.convex)
        {
            std::vector<int> zigzag(out.size());
            YTriangulation(zigzag.data(), n);
            EXPECT_EQ(out, zigzag) << c.name;
        }
    }
}

TEST(MathGeometry, LookAtBothWays)
{
    struct Case
    {
        double roll;
        Block3 rows;
    } cases[] = {
        {0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {30, {0, 0, -1, 0.5, 0.8660254037844387, 0, 0.8660254037844387, -0.5, 0}},
    };
    for (const Case& c : cases)
    {
        YgeAMatrix m;
        m.mData[3] = 5; // overwritten: the result starts from the identity
        YLookAtRoll2Transformation(m, YgeTVector{1, 2, 3}, YgeTVector{1, 2, 2}, c.roll, YgeTVector{0, 1, 0});
        ExpectBlock(m, c.rows, 1e-15);
        EXPECT_EQ(m.mData[3], 0.0);
        EXPECT_EQ(m.mData[12], 1.0);
        EXPECT_EQ(m.mData[13], 2.0);
        EXPECT_EQ(m.mData[14], 3.0);

        YgeTVector target, eye;
        double roll = -1;
        YTransformation2LookAtRoll(target, roll, eye, m);
        EXPECT_NEAR(roll, c.roll, 1e-12);
        EXPECT_EQ(eye.X, 1.0);
        EXPECT_EQ(eye.Z, 3.0);
        EXPECT_NEAR(target.X, 1.0, 1e-15);
        EXPECT_NEAR(target.Y, 2.0, 1e-15);
        EXPECT_NEAR(target.Z, 2.0, 1e-15);
    }
}

TEST(MathGeometry, VectorHelpers)
{
    double zero[3] = {0, 0, 0}, dst[3] = {9, 9, 9};
    EXPECT_EQ(YVNNormalize(dst, zero, 3), 0.0);
    EXPECT_EQ(dst[0], 9.0); // untouched
    double v[4] = {1, 2, 2, 4};
    EXPECT_EQ(YVNNormalize(v, v, 4), 5.0);
    EXPECT_EQ(v[3], 0.8);

    // B·A on the blocks with an identity border, also when the result is an operand
    double a[16], b[16], expected[16];
    YVNSetXYZRotation(a, 10, 20, 30);
    YVNSetXYZRotation(b, -40, 5, 60);
    a[12] = 7;
    YmRR(expected, a, b);
    YVNRot44MultRot44(a, a, b);
    ExpectBlock(a,
                {expected[0], expected[1], expected[2], expected[4], expected[5], expected[6], expected[8],
                 expected[9], expected[10]},
                0.0);
    EXPECT_EQ(a[12], 0.0);
    EXPECT_EQ(a[15], 1.0);
}
