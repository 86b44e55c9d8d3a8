// Shared helpers of the surface evaluator tests: control grids, destination arrays with a marked
// W, evaluators that expose their tangent buffers, and the check that a weighted mapping
// rebuilds every evaluated point from the control points.
#pragma once

#include "geometry/yryxnurbsurfaceevaluator.h"
#include "geometry/yryxweightedmapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace surfacetest
{

using namespace ryxsdk_600;

// Control points, four doubles each, row after row with U fastest; W = 1.
struct Grid
{
    unsigned u = 0;
    unsigned v = 0;
    std::vector<double> data;

    Grid(unsigned uCount, unsigned vCount, const std::function<void(unsigned i, unsigned j, double* xyz)>& f)
        : u(uCount), v(vCount), data(size_t(uCount) * vCount * 4, 1.0)
    {
        for (unsigned j = 0; j < v; ++j)
            for (unsigned i = 0; i < u; ++i)
                f(i, j, Point(i, j));
    }
    double* Point(unsigned i, unsigned j) { return data.data() + 4 * (size_t(j) * u + i); }
};

// A wavy grid whose points are all distinct, so that wrong blocks or weights show.
inline Grid Wavy(unsigned u, unsigned v)
{
    return Grid(u, v,
                [](unsigned i, unsigned j, double* p)
                {
                    p[0] = i + 0.1 * j;
                    p[1] = j - 0.05 * i * i;
                    p[2] = std::sin(0.7 * i) + std::cos(1.3 * j) + 0.01 * i * j;
                });
}

// Destination points and normals; every value starts at the mark, so that untouched entries
// and the W the evaluators must keep can be told apart.
struct Output
{
    static constexpr double kMark = 7.0;
    std::vector<double> points, normals;

    explicit Output(size_t count) : points(4 * count, kMark), normals(4 * count, kMark) {}
    const double* Point(size_t i) const { return points.data() + 4 * i; }
    const double* Normal(size_t i) const { return normals.data() + 4 * i; }
    bool Untouched() const
    {
        for (double value : points)
            if (value != kMark) return false;
        for (double value : normals)
            if (value != kMark) return false;
        return true;
    }
    bool KeptW() const
    {
        for (size_t i = 3; i < points.size(); i += 4)
            if (points[i] != kMark || normals[i] != kMark) return false;
        return true;
    }
};

// Evaluators whose tangent buffers the tests read.
template <class Base> struct Exposed : Base
{
    using Base::mTangentU;
    using Base::mTangentV;
    const double* TangentU(int i) const { return mTangentU + 4 * i; }
    const double* TangentV(int i) const { return mTangentV + 4 * i; }
};
using ExposedUniform = Exposed<YRYXSurfaceEvaluator>;
using ExposedNurbs = Exposed<YRYXNURBSurfaceEvaluator>;

inline void Cross(const double* a, const double* b, double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline void ExpectNear3(const double* actual, const double* expected, double tolerance, const char* what, int index)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " " << index << " component " << k;
}

// For every evaluated point d: the recorded weights rebuild it, sum(w * C) / sum(w) (the sum is 1
// for the uniform evaluators), and the weights of the source side agree with the destination side.
inline void ExpectMappingRebuildsPoints(YRyxWeightedMapping& mapping, const Grid& grid, const Output& out,
                                        int pointCount, bool divideBySum, double tolerance)
{
    ASSERT_EQ(mapping.GetElementCount(YRyxWeightedMapping::eDestination), pointCount);
    for (int d = 0; d < pointCount; ++d)
    {
        double sum = 0.0, rebuilt[3] = {0.0, 0.0, 0.0};
        const int n = mapping.GetRelationCount(YRyxWeightedMapping::eDestination, d);
        for (int i = 0; i < n; ++i)
        {
            const auto* r = mapping.GetRelation(YRyxWeightedMapping::eDestination, d, i);
            sum += r->mWeight;
            for (int k = 0; k < 3; ++k)
                rebuilt[k] += r->mWeight * grid.data[4 * size_t(r->mIndex) + k];
        }
        if (!divideBySum)
        {
            EXPECT_NEAR(sum, 1.0, 1e-12) << "weights of point " << d;
        }
        for (double& value : rebuilt)
            value /= divideBySum ? sum : 1.0;
        ExpectNear3(rebuilt, out.Point(size_t(d)), tolerance, "rebuilt point", d);
    }
    double sourceSide = 0.0, destinationSide = 0.0;
    for (int s = 0; s < mapping.GetElementCount(YRyxWeightedMapping::eSource); ++s)
        sourceSide += mapping.GetRelationSum(YRyxWeightedMapping::eSource, s, false);
    for (int d = 0; d < pointCount; ++d)
        destinationSide += mapping.GetRelationSum(YRyxWeightedMapping::eDestination, d, false);
    EXPECT_NEAR(sourceSide, destinationSide, 1e-9);
}

} // namespace surfacetest
