// NURBS surface evaluator: span counting, exact points of a rational quarter circle, rational
// Bezier pieces behind repeated knots, periodic wrap against the uniform B-spline, contribution
// weights, the domain and zero weights, reconfiguration.
#include "geometry/tests/surfacetest.h"
#include "geometry/yryxuniformsurfaceutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ryxsdk_600;
using namespace surfacetest;

namespace
{

// Everything a NURBS evaluation reads: control grid, knots, weights and the scratch buffer.
struct Surface
{
    Grid grid;
    std::vector<double> knotsU, knotsV, weights, scratch;
    unsigned orderU, orderV;
    int modeU = 0, modeV = 0;
    unsigned stepU = 4, stepV = 4;

    Surface(Grid g, std::vector<double> ku, std::vector<double> kv, unsigned ou, unsigned ov)
        : grid(std::move(g)), knotsU(std::move(ku)), knotsV(std::move(kv)),
          weights(size_t(grid.u) * grid.v, 1.0), scratch(3 * size_t(grid.u) * grid.v, 0.0), orderU(ou), orderV(ov)
    {
    }
};

struct Result
{
    bool ok = false;
    int x = 0, y = 0;
    Output out{0};
};

std::unique_ptr<ExposedNurbs> Configure(Surface& s)
{
    auto e = std::make_unique<ExposedNurbs>();
    e->SetOrderU(s.orderU);
    e->SetOrderV(s.orderV);
    e->SetEvaluationModeU(s.modeU);
    e->SetEvaluationModeV(s.modeV);
    e->SetEvaluationStepU(s.stepU);
    e->SetEvaluationStepV(s.stepV);
    e->SetSourceArray(s.grid.data.data(), s.grid.u, s.grid.v);
    e->SetAuxSourceArray(1, s.knotsU.empty() ? nullptr : s.knotsU.data());
    e->SetAuxSourceArray(2, s.knotsV.empty() ? nullptr : s.knotsV.data());
    e->SetAuxSourceArray(0, s.weights.data());
    e->SetAuxSourceArray(5, s.scratch.data());
    return e;
}

Result Evaluate(YRYXSurfaceEvaluator& e, YRyxWeightedMapping* mapping = nullptr, size_t room = 0)
{
    Result r;
    r.x = e.GetCurvePointCountX();
    r.y = e.GetCurvePointCountY();
    r.out = Output(room ? room : size_t(r.x) * r.y);
    e.SetDestinationArray(r.out.points.data());
    e.SetDestinationNormalArray(r.out.normals.data());
    r.ok = e.EvaluateSurface(mapping);
    return r;
}

Result Evaluate(Surface& s, YRyxWeightedMapping* mapping = nullptr)
{
    auto e = Configure(s);
    return Evaluate(*e, mapping);
}

double Bernstein(int p, double t)
{
    const double s = 1.0 - t;
    const double f[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    return f[p];
}

// Sample positions of one span, accumulated as the evaluator places them.
std::vector<double> SpanSamples(double c, double d, unsigned step, bool withEnd)
{
    std::vector<double> u;
    const double h = (d - c) / (step + 1e-8);
    double value = c;
    for (unsigned m = 0; m < step + (withEnd ? 1 : 0); ++m, value += h)
        u.push_back(value);
    return u;
}

std::vector<double> Uniform(int n)
{
    std::vector<double> knots;
    for (int i = 0; i < n; ++i)
        knots.push_back(i);
    return knots;
}

} // namespace

TEST(YRYXNURBSurfaceEvaluator, FindNumberOfSpan)
{
    struct Case
    {
        std::vector<double> knots;
        unsigned order;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 1, 1, 1}, 4, 1},
        {{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 4, 2}, // repeated interior knots: empty intervals skipped
        {Uniform(15), 4, 8},                      // periodic, 8 control points
        {{0, 0, 1, 2, 3, 3}, 2, 3},
        {{0, 0, 0, 1, 1, 1}, 3, 1},
        {{1, 1, 1, 1, 1, 1, 1, 1}, 4, 0},
        {{0, 0, 0, 0, 1e-8, 1e-8, 1e-8, 1e-8}, 4, 0}, // not longer than 1e-8
        {{0, 0, 0, 0, 3e-8, 3e-8, 3e-8, 3e-8}, 4, 1},
        {{0, 0, 0, 1, 1, 1}, 4, 0}, // fewer knots than two orders
        {{0, 1}, 4, 0},             // fewer knots than the order
        {{0, 1, 2}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YRYXNURBSurfaceEvaluator::Find_Number_Of_Span(c.knots.data(), unsigned(c.knots.size()), c.order),
                  c.expected)
            << c.knots.size() << " knots, order " << c.order;
    EXPECT_EQ(YRYXNURBSurfaceEvaluator::Find_Number_Of_Span(nullptr, 8, 4), 0);
}

// A quarter of the unit circle (order 3, weights 1, sqrt(2)/2, 1) swept along Z (order 2): every
// point lies on the circle, the middle one at 45 degrees, normals are radial, and the recorded
// weights are N_p(u) * N_q(v) * w.
TEST(YRYXNURBSurfaceEvaluator, QuarterCircleIsExact)
{
    const double arc[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    Grid grid(3, 2,
              [&](unsigned i, unsigned j, double* p)
              {
                  p[0] = arc[i][0];
                  p[1] = arc[i][1];
                  p[2] = 2.0 * j;
              });
    Surface s(grid, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, 3, 2);
    const double w1 = std::sqrt(0.5);
    s.weights = {1, w1, 1, 1, w1, 1};
    s.stepU = 4;
    s.stepV = 2;
    YRyxWeightedMapping mapping(6, 15);
    Result r = Evaluate(s, &mapping);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.x, 5);
    ASSERT_EQ(r.y, 3);
    EXPECT_TRUE(r.out.KeptW());

    const std::vector<double> v = SpanSamples(0, 1, 2, true);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
        {
            const int i = row * 5 + col;
            const double* p = r.out.Point(size_t(i));
            const double* n = r.out.Normal(size_t(i));
            EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1.0, 1e-14) << i;
            EXPECT_NEAR(p[2], 2.0 * v[size_t(row)], 1e-14) << i;
            EXPECT_NEAR(n[0] * p[1] - n[1] * p[0], 0.0, 1e-12) << "radial normal " << i;
            EXPECT_NEAR(n[2], 0.0, 1e-14) << i;
        }
    const double corner[3] = {1, 0, 0}, middle[3] = {w1, w1, 0}, end[3] = {0, 1, 0};
    ExpectNear3(r.out.Point(0), corner, 0.0, "first point", 0);
    ExpectNear3(r.out.Point(2), middle, 1e-8, "middle point", 2); // u just below 0.5
    ExpectNear3(r.out.Point(4), end, 1e-8, "end point", 4);      // u just below 1

    // Point 1 (u = h, v = 0) takes control point 1 with N_1(u) * 1 * w1.
    const double u = SpanSamples(0, 1, 4, true)[1];
    const int k = mapping.GetRelationIndex(YRyxWeightedMapping::eDestination, 1, 1);
    ASSERT_GE(k, 0);
    EXPECT_NEAR(mapping.GetRelation(YRyxWeightedMapping::eDestination, 1, k)->mWeight, 2 * u * (1 - u) * w1,
                1e-15);
    EXPECT_EQ(mapping.GetRelationCount(YRyxWeightedMapping::eDestination, 0), 1); // only the corner
    ExpectMappingRebuildsPoints(mapping, s.grid, r.out, 15, true, 1e-14);
    // Normalised per evaluated point, the weights sum to 1 and rebuild the points directly.
    mapping.Normalize(YRyxWeightedMapping::eDestination, true);
    ExpectMappingRebuildsPoints(mapping, s.grid, r.out, 15, false, 1e-14);
}

// Triple interior knots cut an open cubic into two rational Bezier pieces: the second span's block
// starts three control points on. Points against the rational Bernstein form, normals against
// central differences of it.
TEST(YRYXNURBSurfaceEvaluator, RepeatedKnotsGiveRationalBezierPieces)
{
    Surface s(Wavy(7, 4), {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 0, 0, 5, 5, 5, 5}, 4, 4);
    for (size_t i = 0; i < s.weights.size(); ++i)
        s.weights[i] = 0.5 + 0.25 * double(i % 5);
    s.stepU = 3;
    s.stepV = 3;
    YRyxWeightedMapping mapping(28, 28);
    Result r = Evaluate(s, &mapping);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.x, 7);
    ASSERT_EQ(r.y, 4);

    auto reference = [&](unsigned piece, double u, double v, double out[3])
    {
        double sum[3] = {0, 0, 0}, w = 0;
        for (int q = 0; q < 4; ++q)
            for (int p = 0; p < 4; ++p)
            {
                const unsigned i = 3 * piece + unsigned(p);
                const double b = Bernstein(p, u) * Bernstein(q, v / 5.0) * s.weights[size_t(q) * 7 + i];
                w += b;
                for (int k = 0; k < 3; ++k)
                    sum[k] += b * s.grid.Point(i, unsigned(q))[k];
            }
        for (int k = 0; k < 3; ++k)
            out[k] = sum[k] / w;
    };
    const std::vector<double> first = SpanSamples(0, 1, 3, false), second = SpanSamples(1, 2, 3, true);
    const std::vector<double> v = SpanSamples(0, 5, 3, true);
    const double h = 1e-6;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col)
        {
            const unsigned piece = col < 3 ? 0 : 1;
            const double u = piece == 0 ? first[size_t(col)] : second[size_t(col - 3)] - 1.0;
            double p[3], u0[3], u1[3], v0[3], v1[3], du[3], dv[3], n[3];
            reference(piece, u, v[size_t(row)], p);
            reference(piece, u - h, v[size_t(row)], u0);
            reference(piece, u + h, v[size_t(row)], u1);
            reference(piece, u, v[size_t(row)] - h, v0);
            reference(piece, u, v[size_t(row)] + h, v1);
            for (int k = 0; k < 3; ++k)
            {
                du[k] = (u1[k] - u0[k]) / (2 * h);
                dv[k] = (v1[k] - v0[k]) / (2 * h);
            }
            Cross(dv, du, n);
            const int i = row * 7 + col;
            ExpectNear3(r.out.Point(size_t(i)), p, 1e-12, "point", i);
            ExpectNear3(r.out.Normal(size_t(i)), n, 1e-6, "normal", i);
        }
    ExpectMappingRebuildsPoints(mapping, s.grid, r.out, 28, true, 1e-12);
}

// Periodic U (8 points, order 4, uniform knots) with weights 1 is the closed uniform B-spline:
// 8 spans, 32 points, control indices wrapping past the last point.
TEST(YRYXNURBSurfaceEvaluator, PeriodicDirectionMatchesTheClosedBSpline)
{
    Grid grid = Wavy(8, 2);
    Surface s(grid, Uniform(15), {0, 0, 1, 1}, 4, 2);
    s.modeU = 1;
    Result nurbs = Evaluate(s);
    ASSERT_TRUE(nurbs.ok);
    ASSERT_EQ(nurbs.x, 32);
    ASSERT_EQ(nurbs.y, 5);

    std::unique_ptr<YRYXSurfaceEvaluator> uniform(RYXCreateGeneralUniformSurface(3, 4));
    uniform->SetEvaluationModeU(1);
    uniform->SetSourceArray(grid.data.data(), 8, 2);
    Result expected = Evaluate(*uniform);
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(expected.x, 32);
    for (int i = 0; i < 32 * 5; ++i)
    {
        // Samples sit at m / (4 + 1e-8) of a span instead of m / 4.
        ExpectNear3(nurbs.out.Point(size_t(i)), expected.out.Point(size_t(i)), 1e-7, "point", i);
        ExpectNear3(nurbs.out.Normal(size_t(i)), expected.out.Normal(size_t(i)), 1e-6, "normal", i);
    }
}

// Outside the domain both counts are 0; there, and when W is zero or not finite, or an array is
// missing, an evaluation writes and records nothing.
TEST(YRYXNURBSurfaceEvaluator, OutsideTheDomainNothingIsWritten)
{
    struct Case
    {
        const char* what;
        unsigned orderU, stepU;
        std::vector<double> knotsU;
        double weight0;   // weight of control point 0; the others are 1
        bool inDomain;    // counts are not 0
        bool keepScratch; // the scratch buffer is set
    };
    const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
    const double nan = std::nan("");
    const Case cases[] = {
        {"order 1", 1, 4, {0, 0, 1, 1, 1}, 1, false, true},
        {"order 5", 5, 4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, 1, false, true},
        {"no knots", 4, 4, {}, 1, false, true},
        {"no span", 4, 4, {1, 1, 1, 1, 1, 1, 1, 1}, 1, false, true},
        {"step 0", 4, 0, bezier, 1, false, true},
        {"zero W", 4, 4, bezier, 0, true, true},
        {"NaN W", 4, 4, bezier, nan, true, true},
        {"no scratch buffer", 4, 4, bezier, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Control point 0 alone carries weight at the corner sample.
        Surface s(Wavy(4, 4), c.knotsU, bezier, c.orderU, 4);
        s.stepU = c.stepU;
        s.weights[0] = c.weight0;
        auto e = Configure(s);
        if (!c.keepScratch) e->SetAuxSourceArray(5, nullptr);
        EXPECT_EQ(e->GetCurvePointCountX() != 0, c.inDomain);
        EXPECT_EQ(e->GetCurvePointCountY() != 0, c.inDomain);
        YRyxWeightedMapping mapping(16, 25);
        Result r = Evaluate(*e, &mapping, 25);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.out.Untouched());
        for (int d = 0; d < 25; ++d)
            EXPECT_EQ(mapping.GetRelationCount(YRyxWeightedMapping::eDestination, d), 0);
    }

    Surface small(Wavy(3, 4), {0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4); // 3 points, order 4
    auto e = Configure(small);
    EXPECT_EQ(e->GetCurvePointCountX(), 0);
    EXPECT_EQ(e->GetCurvePointCountY(), 0);
}

// A new mode, then new weights, after an evaluation: the tables follow and the results equal those
// of a fresh evaluator.
TEST(YRYXNURBSurfaceEvaluator, ReconfiguredBetweenEvaluations)
{
    auto make = [] { return Surface(Wavy(8, 4), Uniform(15), {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4); };
    Surface s = make();
    auto e = Configure(s);
    Result open = Evaluate(*e); // open: the first 12 knots, 5 spans
    ASSERT_TRUE(open.ok);
    ASSERT_EQ(open.x, 21);

    e->SetEvaluationModeU(1); // periodic: 8 spans over the same vector
    Result periodic = Evaluate(*e);
    ASSERT_TRUE(periodic.ok);
    ASSERT_EQ(periodic.x, 32);
    Surface t = make();
    t.modeU = 1;
    Result fresh = Evaluate(t);
    EXPECT_EQ(periodic.out.points, fresh.out.points);
    EXPECT_EQ(periodic.out.normals, fresh.out.normals);

    for (size_t i = 0; i < t.weights.size(); ++i)
        t.weights[i] = 1.0 + 0.1 * double(i % 3);
    e->SetAuxSourceArray(0, t.weights.data());
    Result weighted = Evaluate(*e);
    ASSERT_TRUE(weighted.ok);
    fresh = Evaluate(t);
    EXPECT_EQ(weighted.out.points, fresh.out.points);
    EXPECT_NE(weighted.out.points, periodic.out.points);
}
