// Surface sampling: a uniform cubic B-spline patch and an open cubic NURBS surface (clamped
// uniform knots, varying weights), step 4 in both directions, with and without a weighted mapping,
// and the normalisation of that mapping's destination side.
// Sizes: 80 x 80 control points (309 x 309 = 95,481 samples) and 250 x 250 control points
// (989 x 989 = 978,121 samples), 10.2x apart. One run creates the evaluator, builds its tables and
// evaluates (and fills a new mapping); heap_MB is the heap the evaluator, its tables, the
// destination arrays and the mapping hold at the end of an evaluation, which is their peak;
// maxrss_MB is the process's peak so far.
#include "geometry/geometry.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using namespace ryxsdk_600;

namespace
{

constexpr unsigned kStep = 4;

struct Surface
{
    unsigned count;
    std::vector<double> points, knots, weights, scratch, destination, normals;

    explicit Surface(unsigned n) : count(n), points(size_t(n) * n * 4), weights(size_t(n) * n), scratch(size_t(n) * n * 3)
    {
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = 0; i < n; ++i)
            {
                double* p = &points[4 * (size_t(j) * n + i)];
                p[0] = i;
                p[1] = j;
                p[2] = std::sin(0.3 * i) * std::cos(0.2 * j);
                p[3] = 1.0;
                weights[size_t(j) * n + i] = 1.0 + 0.25 * ((i + j) % 3);
            }
        // Clamped uniform knots of an open cubic direction: count + 4 knots.
        for (unsigned k = 0; k < n + 4; ++k)
            knots.push_back(k < 4 ? 0.0 : (k >= n ? double(n - 3) : double(k - 3)));
    }
};

// Freed memory stays in the process between runs, as in a long-running host: otherwise every run
// faults its pages in afresh, and on a virtual machine that cost hides the evaluators' own.
const bool kKeepHeap = [] { return mallopt(M_MMAP_THRESHOLD, 1 << 30) && mallopt(M_TRIM_THRESHOLD, INT_MAX); }();

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Deleter
{
    void operator()(YRYXSurfaceEvaluator* e) const { e->Destroy(0); }
};
using Evaluator = std::unique_ptr<YRYXSurfaceEvaluator, Deleter>;

Evaluator Configure(Surface& s, bool nurbs)
{
    Evaluator e;
    if (nurbs)
    {
        e.reset(YRYXNURBSurfaceEvaluatorCreate(4, 4));
        e->SetAuxSourceArray(1, s.knots.data());
        e->SetAuxSourceArray(2, s.knots.data());
        e->SetAuxSourceArray(0, s.weights.data());
        e->SetAuxSourceArray(5, s.scratch.data());
    }
    else
        e.reset(RYXCreateGeneralUniformSurface(3, 3));
    e->SetEvaluationStepU(kStep);
    e->SetEvaluationStepV(kStep);
    e->SetSourceArray(s.points.data(), s.count, s.count);
    const size_t samples = size_t(e->GetCurvePointCountX()) * size_t(e->GetCurvePointCountY());
    s.destination.assign(4 * samples, 1.0);
    s.normals.assign(4 * samples, 1.0);
    e->SetDestinationArray(s.destination.data());
    e->SetDestinationNormalArray(s.normals.data());
    return e;
}

// One untimed run first measures the heap and leaves it warm for the timed runs.
void RunEvaluate(benchmark::State& state, bool nurbs, bool withMapping)
{
    const unsigned n = unsigned(state.range(0));
    Surface s(n);
    int samples = 0;
    auto run = [&]
    {
        Evaluator e = Configure(s, nurbs);
        samples = e->GetCurvePointCountX() * e->GetCurvePointCountY();
        std::unique_ptr<YRyxWeightedMapping> mapping;
        if (withMapping) mapping = std::make_unique<YRyxWeightedMapping>(int(n * n), samples);
        if (!e->EvaluateSurface(mapping.get())) state.SkipWithError("evaluation failed");
        return HeapInUse();
    };
    const size_t before = HeapInUse();
    state.counters["heap_MB"] = double(run() - before) / (1024.0 * 1024.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["samples"] = samples;
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_BSplinePatch(benchmark::State& state)
{
    RunEvaluate(state, false, false);
}
void BM_BSplinePatchWithMapping(benchmark::State& state)
{
    RunEvaluate(state, false, true);
}
void BM_NurbsSurface(benchmark::State& state)
{
    RunEvaluate(state, true, false);
}
void BM_NurbsSurfaceWithMapping(benchmark::State& state)
{
    RunEvaluate(state, true, true);
}

// The converter normalises the destination side before carrying links across.
void BM_NormalizeBSplineMapping(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    Surface s(n);
    Evaluator e = Configure(s, false);
    const int samples = e->GetCurvePointCountX() * e->GetCurvePointCountY();
    YRyxWeightedMapping mapping(int(n * n), samples);
    e->EvaluateSurface(&mapping);
    for (auto _ : state)
        mapping.Normalize(YRyxWeightedMapping::eDestination, true);
    state.counters["samples"] = samples;
    state.SetItemsProcessed(state.iterations() * samples);
}

} // namespace

BENCHMARK(BM_BSplinePatch)->Arg(80)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSplinePatchWithMapping)->Arg(80)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NurbsSurface)->Arg(80)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NurbsSurfaceWithMapping)->Arg(80)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeBSplineMapping)->Arg(80)->Arg(250)->Unit(benchmark::kMillisecond);
