// Uniform surface evaluator: point counts of the five patch types, open and closed; hand values of
// a bilinear patch; every patch type against its blending functions written out in closed form
// (points, normals, contribution weights); caps; tension; the domain; reconfiguration.
#include "geometry/tests/surfacetest.h"
#include "geometry/yryxuniformsurfaceutils.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ryxsdk_600;
using namespace surfacetest;

namespace
{

constexpr int kBezier = 0, kQuadric = 1, kCardinal = 2, kBSpline = 3, kLinear = 4;
constexpr unsigned kOrder[5] = {4, 3, 4, 4, 2};
constexpr unsigned kAfterStep[5] = {3, 2, 1, 1, 1};

struct EvaluatorDeleter
{
    void operator()(YRYXSurfaceEvaluator* e) const { e->Destroy(0); }
};
using Evaluator = std::unique_ptr<YRYXSurfaceEvaluator, EvaluatorDeleter>;

// One direction of a patch: type, mode (1 closed), control points, step.
struct Direction
{
    int type;
    int mode;
    unsigned count;
    unsigned step;

    unsigned Samples() const { return step * kAfterStep[type]; }
    bool Open() const { return mode != 1; }
    unsigned Segments() const
    {
        const unsigned a = kAfterStep[type];
        return Open() ? (count - kOrder[type]) / a + 1 : (count + a - 1) / a;
    }
    int Points() const { return int(Samples() * Segments() + (Open() ? 1 : 0)); }
    // Segment and parameter of global sample g; the end sample of an open direction is t = 1.
    void Locate(int g, unsigned& segment, double& t) const
    {
        const unsigned n = Samples();
        if (Open() && unsigned(g) == n * Segments())
        {
            segment = Segments() - 1;
            t = 1.0;
            return;
        }
        segment = unsigned(g) / n;
        t = double(unsigned(g) % n) / n;
    }
};

// The blending functions of the patch types, written out rather than taken from a matrix.
double Blend(int type, int p, double t)
{
    const double s = 1.0 - t;
    switch (type)
    {
    case kBezier:
    {
        const double f[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
        return f[p];
    }
    case kQuadric:
    {
        const double f[4] = {s * s, 2 * t * s, t * t, 0.0};
        return f[p];
    }
    case kCardinal:
    {
        const double f[4] = {0.5 * (-t + 2 * t * t - t * t * t), 0.5 * (2 - 5 * t * t + 3 * t * t * t),
                             0.5 * (t + 4 * t * t - 3 * t * t * t), 0.5 * (t * t * t - t * t)};
        return f[p];
    }
    case kBSpline:
    {
        const double f[4] = {s * s * s / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                             (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
        return f[p];
    }
    default:
    {
        const double f[4] = {s, t, 0.0, 0.0};
        return f[p];
    }
    }
}

void Reference(const Direction& du, const Direction& dv, Grid& grid, unsigned su, double tu, unsigned sv,
               double tv, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    for (int q = 0; q < 4; ++q)
        for (int p = 0; p < 4; ++p)
        {
            const double w = Blend(du.type, p, tu) * Blend(dv.type, q, tv);
            const double* c = grid.Point((su * kAfterStep[du.type] + p) % du.count,
                                         (sv * kAfterStep[dv.type] + q) % dv.count);
            for (int k = 0; k < 3; ++k)
                out[k] += w * c[k];
        }
}

Evaluator Make(const Direction& du, const Direction& dv)
{
    Evaluator e(RYXCreateGeneralUniformSurface(du.type, dv.type));
    e->SetEvaluationModeU(du.mode);
    e->SetEvaluationModeV(dv.mode);
    e->SetEvaluationStepU(du.step);
    e->SetEvaluationStepV(dv.step);
    return e;
}

} // namespace

TEST(YRYXSurfaceEvaluator, PointCounts)
{
    struct Case
    {
        int type, mode;
        unsigned count, step;
        int expected; // X; Y comes from an open B-spline of 4 points, step 4 (5 points)
    };
    const Case cases[] = {
        {kBezier, 0, 4, 4, 13},
        {kBezier, 0, 7, 4, 25}, // two segments sharing their end sample
        {kBezier, 0, 9, 4, 25}, // the last two points start no segment
        {kBezier, 1, 6, 4, 24},
        {kBezier, 1, 7, 4, 36}, // closed: segments start at 0, 3 and 6
        {kQuadric, 0, 5, 4, 17},
        {kQuadric, 1, 5, 4, 24},
        {kCardinal, 0, 4, 4, 5},
        {kCardinal, 1, 4, 2, 8},
        {kBSpline, 0, 4, 4, 5},
        {kBSpline, 1, 8, 4, 32},
        {kBSpline, 0, 8, 1, 6},
        {kLinear, 0, 2, 4, 5},
        {kLinear, 1, 3, 2, 6},
        // Outside the domain: both counts 0.
        {kBSpline, 0, 3, 4, 0},
        {kBezier, 1, 3, 4, 0},
        {kLinear, 0, 1, 4, 0},
        {kBSpline, 0, 0, 4, 0},
        {kBSpline, 0, 8, 0, 0},
        {kBSpline, 0, 8, 0x40000000u, 0}, // more points than any table can hold
    };
    for (const Case& c : cases)
    {
        Evaluator e = Make({c.type, c.mode, c.count, c.step}, {kBSpline, 0, 4, 4});
        Grid grid = Wavy(c.count, 4);
        e->SetSourceArray(grid.data.data(), c.count, 4);
        EXPECT_EQ(e->GetCurvePointCountX(), c.expected) << "type " << c.type << " count " << c.count;
        EXPECT_EQ(e->GetCurvePointCountY(), c.expected ? 5 : 0) << "type " << c.type << " count " << c.count;
    }

    Evaluator e = Make({kBSpline, 0, 4, 4}, {kBSpline, 0, 4, 4});
    Grid grid = Wavy(4, 4);
    e->SetSourceArray(grid.data.data(), 4, 4);
    EXPECT_EQ(e->GetCurvePointCountX(), 5);
    e->SetAfterStepV(0);
    EXPECT_EQ(e->GetCurvePointCountX(), 0); // the other direction left the domain
    EXPECT_EQ(e->GetCurvePointCountY(), 0);
    e->SetAfterStepV(1);
    EXPECT_EQ(e->GetCurvePointCountY(), 5);
}

// Linear x linear on 2 x 2 points, U step 2 and V step 1: points, tangents and normals by hand.
TEST(YRYXSurfaceEvaluator, BilinearPatchByHand)
{
    const double corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}};
    Grid grid(2, 2,
              [&](unsigned i, unsigned j, double* p)
              {
                  for (int k = 0; k < 3; ++k)
                      p[k] = corners[2 * j + i][k];
              });
    auto e = std::make_unique<ExposedUniform>();
    SetSurfaceCurveTypeU(e.get(), kLinear);
    SetSurfaceCurveTypeV(e.get(), kLinear);
    e->SetEvaluationStepU(2);
    e->SetEvaluationStepV(1);
    e->SetSourceArray(grid.data.data(), 2, 2);
    ASSERT_EQ(e->GetCurvePointCountX(), 3);
    ASSERT_EQ(e->GetCurvePointCountY(), 2);
    Output out(6);
    e->SetDestinationArray(out.points.data());
    e->SetDestinationNormalArray(out.normals.data());
    ASSERT_TRUE(e->EvaluateSurface(nullptr));

    const double points[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 3, 0.5}, {2, 3, 1}};
    const double tangentsU[6][3] = {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 1}, {2, 0, 1}};
    const double tangentsV[6][3] = {{0, 3, 0}, {0, 3, 0.5}, {0, 3, 1}, {0, 3, 0}, {0, 3, 0.5}, {0, 3, 1}};
    const double normals[6][3] = {{0, 0, -6}, {0, 1, -6}, {0, 2, -6}, {3, 0, -6}, {3, 1, -6}, {3, 2, -6}};
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear3(out.Point(size_t(i)), points[i], 1e-15, "point", i);
        ExpectNear3(e->TangentU(i), tangentsU[i], 1e-15, "U tangent", i);
        ExpectNear3(e->TangentV(i), tangentsV[i], 1e-15, "V tangent", i);
        ExpectNear3(out.Normal(size_t(i)), normals[i], 1e-15, "normal", i); // not normalised
    }
    EXPECT_TRUE(out.KeptW());
}

// Every patch type, open and closed, several segments: points against the closed-form blending
// functions, normals against Tv x Tu from central differences, W untouched, and the recorded
// weights of every point summing to 1 and rebuilding it from the control points.
TEST(YRYXSurfaceEvaluator, PatchTypesAgainstTheirBlendingFunctions)
{
    struct Case
    {
        Direction u, v;
    };
    const Case cases[] = {
        {{kBezier, 0, 7, 4}, {kBSpline, 0, 5, 2}},
        {{kBezier, 1, 6, 2}, {kBezier, 1, 6, 1}},
        {{kBezier, 1, 7, 1}, {kLinear, 0, 3, 3}}, // closed, three overlapping segments
        {{kQuadric, 0, 5, 3}, {kQuadric, 1, 5, 2}},
        {{kCardinal, 0, 6, 3}, {kCardinal, 1, 5, 2}},
        {{kBSpline, 1, 8, 4}, {kBSpline, 0, 6, 3}},
        {{kLinear, 0, 4, 2}, {kLinear, 1, 3, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("types " + std::to_string(c.u.type) + " x " + std::to_string(c.v.type));
        Grid grid = Wavy(c.u.count, c.v.count);
        Evaluator e = Make(c.u, c.v);
        e->SetSourceArray(grid.data.data(), c.u.count, c.v.count);
        const int x = e->GetCurvePointCountX();
        const int y = e->GetCurvePointCountY();
        ASSERT_EQ(x, c.u.Points());
        ASSERT_EQ(y, c.v.Points());
        Output out(size_t(x) * y);
        e->SetDestinationArray(out.points.data());
        e->SetDestinationNormalArray(out.normals.data());
        YRyxWeightedMapping mapping(int(c.u.count * c.v.count), x * y);
        ASSERT_TRUE(e->EvaluateSurface(&mapping));
        EXPECT_FALSE(e->GetBottomCapU() || e->GetTopCapU() || e->GetBottomCapV() || e->GetTopCapV());
        EXPECT_TRUE(out.KeptW());

        const double h = 1e-5;
        for (int r = 0; r < y; ++r)
            for (int col = 0; col < x; ++col)
            {
                unsigned su, sv;
                double tu, tv;
                c.u.Locate(col, su, tu);
                c.v.Locate(r, sv, tv);
                double p[3], u0[3], u1[3], v0[3], v1[3], du[3], dv[3], n[3];
                Reference(c.u, c.v, grid, su, tu, sv, tv, p);
                Reference(c.u, c.v, grid, su, tu - h, sv, tv, u0);
                Reference(c.u, c.v, grid, su, tu + h, sv, tv, u1);
                Reference(c.u, c.v, grid, su, tu, sv, tv - h, v0);
                Reference(c.u, c.v, grid, su, tu, sv, tv + h, v1);
                for (int k = 0; k < 3; ++k)
                {
                    du[k] = (u1[k] - u0[k]) / (2 * h);
                    dv[k] = (v1[k] - v0[k]) / (2 * h);
                }
                Cross(dv, du, n);
                const int i = r * x + col;
                ExpectNear3(out.Point(size_t(i)), p, 1e-12, "point", i);
                ExpectNear3(out.Normal(size_t(i)), n, 1e-6, "normal", i);
            }
        ExpectMappingRebuildsPoints(mapping, grid, out, x * y, false, 1e-12);
    }
}

TEST(YRYXSurfaceEvaluator, CardinalTypeIsTensionOne)
{
    Grid grid = Wavy(5, 5);
    auto evaluate = [&](YRYXSurfaceEvaluator* e)
    {
        e->SetSourceArray(grid.data.data(), 5, 5);
        Output out(size_t(e->GetCurvePointCountX()) * e->GetCurvePointCountY());
        e->SetDestinationArray(out.points.data());
        e->SetDestinationNormalArray(out.normals.data());
        EXPECT_TRUE(e->EvaluateSurface(nullptr));
        return out;
    };
    Evaluator cardinal(RYXCreateGeneralUniformSurface(kCardinal, kCardinal));
    Evaluator tension(RYXCreateGeneralUniformSurface(kBezier, kQuadric));
    tension->SetSurfaceTensionU(1.0);
    tension->SetSurfaceTensionV(1.0);
    EXPECT_EQ(evaluate(cardinal.get()).points, evaluate(tension.get()).points);

    // Tension 0 at the middle of a segment: the mean of its two inner control points.
    Evaluator flat(RYXCreateGeneralUniformSurface(kLinear, kLinear));
    flat->SetSurfaceTensionU(0.0);
    flat->SetEvaluationStepU(2);
    flat->SetEvaluationStepV(1);
    Grid row(4, 2, [](unsigned i, unsigned j, double* p) { p[0] = i * i, p[1] = j, p[2] = 0; });
    flat->SetSourceArray(row.data.data(), 4, 2);
    ASSERT_EQ(flat->GetCurvePointCountX(), 3);
    Output out(6);
    flat->SetDestinationArray(out.points.data());
    flat->SetDestinationNormalArray(out.normals.data());
    ASSERT_TRUE(flat->EvaluateSurface(nullptr));
    EXPECT_DOUBLE_EQ(out.Point(1)[0], 2.5); // (1 + 4) / 2
}

// A collapsed line of control points sets its cap, and every normal along that edge becomes the
// one vector made from the tangents next to it.
TEST(YRYXSurfaceEvaluator, CapsReplaceEdgeNormals)
{
    enum Edge
    {
        BottomU,
        TopU,
        BottomV,
        TopV
    };
    struct Case
    {
        Edge edge;
        bool row;           // a row (else a column) collapses
        unsigned collapsed; // which one
    };
    const unsigned cu = 6, cv = 5;
    const Case cases[] = {
        {BottomV, true, 0}, {BottomV, true, 1}, {TopV, true, cv - 1}, {TopV, true, cv - 2},
        {BottomU, false, 0}, {BottomU, false, 1}, {TopU, false, cu - 1}, {TopU, false, cu - 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("edge " + std::to_string(c.edge) + " line " + std::to_string(c.collapsed));
        Grid grid = Wavy(cu, cv);
        for (unsigned k = 0; k < (c.row ? cu : cv); ++k)
        {
            double* p = c.row ? grid.Point(k, c.collapsed) : grid.Point(c.collapsed, k);
            p[0] = 1.0, p[1] = 2.0, p[2] = 3.0;
        }
        auto e = std::make_unique<ExposedUniform>();
        SetSurfaceCurveTypeU(e.get(), kBSpline);
        SetSurfaceCurveTypeV(e.get(), kBSpline);
        e->SetSourceArray(grid.data.data(), cu, cv);
        const bool caps[4] = {e->GetBottomCapU(), e->GetTopCapU(), e->GetBottomCapV(), e->GetTopCapV()};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(caps[k], k == c.edge) << k;

        const int x = e->GetCurvePointCountX(), y = e->GetCurvePointCountY();
        Output out(size_t(x) * y);
        e->SetDestinationArray(out.points.data());
        e->SetDestinationNormalArray(out.normals.data());
        ASSERT_TRUE(e->EvaluateSurface(nullptr));
        double n[3];
        std::vector<int> edge;
        switch (c.edge)
        {
        case BottomU:
            Cross(e->TangentV(1), e->TangentU(0), n);
            for (int r = 0; r < y; ++r)
                edge.push_back(r * x);
            break;
        case TopU:
            Cross(e->TangentV(x - 2), e->TangentU(x - 1), n);
            for (int r = 0; r < y; ++r)
                edge.push_back(r * x + x - 1);
            break;
        case BottomV:
            Cross(e->TangentV(0), e->TangentU(x), n);
            for (int col = 0; col < x; ++col)
                edge.push_back(col);
            break;
        case TopV:
            Cross(e->TangentV(x * (y - 1)), e->TangentU(x * (y - 2)), n);
            for (int col = 0; col < x; ++col)
                edge.push_back(x * (y - 1) + col);
            break;
        }
        for (int i : edge)
            ExpectNear3(out.Normal(size_t(i)), n, 0.0, "edge normal", i);
        // Away from the edge the normal stays Tv x Tu.
        const int inner = (y / 2) * x + x / 2;
        Cross(e->TangentV(inner), e->TangentU(inner), n);
        ExpectNear3(out.Normal(size_t(inner)), n, 0.0, "inner normal", inner);
    }
}

// Outside the domain, or without its arrays, an evaluation writes, records and allocates nothing.
TEST(YRYXSurfaceEvaluator, OutsideTheDomainNothingIsWritten)
{
    struct Case
    {
        const char* what;
        unsigned uCount, vCount, stepU, afterStepV;
        bool source, points, normals;
    };
    const Case cases[] = {
        {"U count below the order", 3, 4, 4, 1, true, true, true},
        {"no control point", 0, 0, 4, 1, true, true, true},
        {"step 0", 4, 4, 0, 1, true, true, true},
        {"after-step 0", 4, 4, 4, 0, true, true, true},
        {"no source", 4, 4, 4, 1, false, true, true},
        {"no destination", 4, 4, 4, 1, true, false, true},
        {"no normal destination", 4, 4, 4, 1, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Grid grid = Wavy(4, 4);
        auto e = std::make_unique<ExposedUniform>();
        SetSurfaceCurveTypeU(e.get(), kBSpline);
        SetSurfaceCurveTypeV(e.get(), kBSpline);
        e->SetEvaluationStepU(c.stepU);
        e->SetAfterStepV(c.afterStepV);
        e->SetSourceArray(c.source ? grid.data.data() : nullptr, c.uCount, c.vCount);
        Output out(25);
        e->SetDestinationArray(c.points ? out.points.data() : nullptr);
        e->SetDestinationNormalArray(c.normals ? out.normals.data() : nullptr);
        YRyxWeightedMapping mapping(16, 25);
        EXPECT_FALSE(e->EvaluateSurface(&mapping));
        EXPECT_FALSE(e->EvaluateSurfaceExactNormal()); // called directly: no tables yet
        EXPECT_TRUE(out.Untouched());
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ(mapping.GetRelationCount(YRyxWeightedMapping::eSource, s), 0);
        EXPECT_EQ(e->mTangentU, nullptr);
    }
}

// Counts, modes and sources change between evaluations: the counts follow, the buffers are rebuilt
// for the new counts, and the results equal those of a fresh evaluator.
TEST(YRYXSurfaceEvaluator, ReconfiguredBetweenEvaluations)
{
    Grid small = Wavy(4, 4);
    Grid large = Wavy(9, 7);
    auto fresh = [](Grid& grid, int modeU)
    {
        Evaluator e = Make({kBSpline, modeU, grid.u, 4}, {kBSpline, 0, grid.v, 4});
        e->SetSourceArray(grid.data.data(), grid.u, grid.v);
        Output out(size_t(e->GetCurvePointCountX()) * e->GetCurvePointCountY());
        e->SetDestinationArray(out.points.data());
        e->SetDestinationNormalArray(out.normals.data());
        EXPECT_TRUE(e->EvaluateSurface(nullptr));
        return out;
    };

    Evaluator e = Make({kBSpline, 0, 4, 4}, {kBSpline, 0, 4, 4});
    e->SetSourceArray(small.data.data(), 4, 4);
    Output first(25);
    e->SetDestinationArray(first.points.data());
    e->SetDestinationNormalArray(first.normals.data());
    ASSERT_TRUE(e->EvaluateSurface(nullptr));

    e->SetSourceArray(large.data.data(), 9, 7);
    ASSERT_EQ(e->GetCurvePointCountX(), 25);
    ASSERT_EQ(e->GetCurvePointCountY(), 17);
    Output second(25 * 17);
    e->SetDestinationArray(second.points.data());
    e->SetDestinationNormalArray(second.normals.data());
    ASSERT_TRUE(e->EvaluateSurface(nullptr));
    EXPECT_EQ(second.points, fresh(large, 0).points);
    EXPECT_EQ(second.normals, fresh(large, 0).normals);

    e->SetEvaluationModeU(1); // closed: 36 points per row
    ASSERT_EQ(e->GetCurvePointCountX(), 36);
    Output third(36 * 17);
    e->SetDestinationArray(third.points.data());
    e->SetDestinationNormalArray(third.normals.data());
    ASSERT_TRUE(e->EvaluateSurface(nullptr));
    EXPECT_EQ(third.points, fresh(large, 1).points);
}

// At parameter 0 of a segment the fourth control point of the direction takes no part, whatever
// the basis says.
TEST(YRYXSurfaceEvaluator, FourthPointSkippedAtParameterZero)
{
    const double onlyFourth[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}; // point 3: constant 1
    Evaluator e(RYXCreateGeneralUniformSurface(kBSpline, kLinear));
    e->Set_U_Blending_Parameters(onlyFourth);
    e->SetEvaluationStepU(2);
    e->SetEvaluationStepV(1);
    Grid grid(4, 2, [](unsigned i, unsigned j, double* p) { p[0] = 10.0 * i, p[1] = j, p[2] = 0; });
    e->SetSourceArray(grid.data.data(), 4, 2);
    ASSERT_EQ(e->GetCurvePointCountX(), 3);
    Output out(6);
    e->SetDestinationArray(out.points.data());
    e->SetDestinationNormalArray(out.normals.data());
    ASSERT_TRUE(e->EvaluateSurface(nullptr));
    EXPECT_EQ(out.Point(0)[0], 0.0);  // skipped
    EXPECT_EQ(out.Point(1)[0], 30.0); // u = 0.5: control point 3
    EXPECT_EQ(out.Point(2)[0], 30.0);
}

// Order 3 over a closed row of 3 with the B-spline basis: the block's fourth column wraps onto
// column 0, so one sample relates to control point 0 twice.
TEST(YRYXSurfaceEvaluator, ControlPointTwiceInOneBlockGivesTwoRelations)
{
    Evaluator e(RYXCreateGeneralUniformSurface(kBSpline, kLinear));
    e->SetOrderU(3);
    e->SetEvaluationModeU(1);
    e->SetEvaluationStepU(2);
    e->SetEvaluationStepV(1);
    Grid grid = Wavy(3, 2);
    e->SetSourceArray(grid.data.data(), 3, 2);
    ASSERT_EQ(e->GetCurvePointCountX(), 6);
    ASSERT_EQ(e->GetCurvePointCountY(), 2);
    Output out(12);
    e->SetDestinationArray(out.points.data());
    e->SetDestinationNormalArray(out.normals.data());
    YRyxWeightedMapping mapping(6, 12);
    ASSERT_TRUE(e->EvaluateSurface(&mapping));
    // Point 1 (u = 0.5, v = 0): columns 0, 1, 2 and 0 again.
    int twice = 0;
    for (int i = 0; i < mapping.GetRelationCount(YRyxWeightedMapping::eDestination, 1); ++i)
        twice += mapping.GetRelation(YRyxWeightedMapping::eDestination, 1, i)->mIndex == 0;
    EXPECT_EQ(twice, 2);
    ExpectMappingRebuildsPoints(mapping, grid, out, 12, false, 1e-12);
}
