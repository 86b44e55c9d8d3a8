// The stand-in host's commands the import runs on one mesh, at 5,000 and 50,000 vertices (times should
// grow about tenfold): a selection of every other vertex by text (as many ranges as vertices / 2), the
// force-element assignment of every tenth polygon to a shading group one command each, a cluster's
// run-length weights one "percent" command per vertex pair, and a smooth binding to ten joints with the
// weight reset and normalisation. Heap bytes per vertex are those the scene holds after the step.
#include <benchmark/benchmark.h>

#include "sornapi/sornapi.h"

#include <malloc.h>

#include <stdexcept>
#include <string>

namespace
{
HHost& host()
{
    return HHost::instance();
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void run(const std::string& text)
{
    HValue ignored;
    if (!host().execute(text, false, false, ignored)) throw std::runtime_error(text);
}

// A grid of quads with about the number of vertices asked for, its transform "grid", and ten joints.
int makeGrid(int vertices)
{
    host().resetSession();
    const int side = 100;
    const int rows = vertices / side;
    HFloatPointArray points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < side; ++c)
            points.append(HFloatPoint(float(c), float(r), 0.0f));
    HIntArray counts;
    HIntArray connects;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            counts.append(4);
            for (int v : {r * side + c, r * side + c + 1, (r + 1) * side + c + 1, (r + 1) * side + c})
                connects.append(v);
        }
    HFnTransform top;
    const HObject grid = top.create();
    HFnDependencyNode(grid).setName("grid");
    HFnMesh mesh;
    mesh.create(rows * side, int(counts.length()), points, counts, connects, grid);
    for (int j = 0; j < 10; ++j)
        run("createNode joint -n j" + std::to_string(j) + "; setAttr j" + std::to_string(j) + ".translateY " +
            std::to_string(j * rows / 10));
    return rows * side;
}

void BM_SelectEveryOtherVertex(benchmark::State& state)
{
    const int n = makeGrid(int(state.range(0)));
    std::string command = "select -tgl";
    for (int v = 0; v < n; v += 2)
        command += " grid.vtx[" + std::to_string(v) + "]";
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        run("select -cl");
        const std::size_t before = heapInUse();
        run(command);
        bytes = heapInUse() - before;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/vertex"] = double(bytes) / n;
}
BENCHMARK(BM_SelectEveryOtherVertex)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ForceElementEveryTenthPolygon(benchmark::State& state)
{
    const int n = makeGrid(int(state.range(0)));
    const int polygons = (n / 100 - 1) * 99;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        run("file -f -new");
        makeGrid(int(state.range(0)));
        run("sets -renderable true -noSurfaceShader true -empty -name \"gridSG\"");
        run("sets -renderable true -noSurfaceShader true -empty -name \"otherSG\"");
        run("sets -e -forceElement \"otherSG\"  \"grid\"");
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        for (int p = 0; p < polygons; p += 10)
            run("sets -e -forceElement \"gridSG\"  \"grid.f[" + std::to_string(p) + "]\"");
        bytes = heapInUse() - before;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/vertex"] = double(bytes) / n;
}
BENCHMARK(BM_ForceElementEveryTenthPolygon)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ClusterPercentRuns(benchmark::State& state)
{
    const int n = makeGrid(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        makeGrid(int(state.range(0)));
        run("select -cl; cluster -n bone -bf -bs 1.0  -wn j0  j0");
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        for (int v = 0; v + 1 < n; v += 2)
            run("percent -v 0.500000 bone  grid.vtx[" + std::to_string(v) + ":" + std::to_string(v + 1) + "]");
        bytes = heapInUse() - before;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/vertex"] = double(bytes) / n;
}
BENCHMARK(BM_ClusterPercentRuns)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SmoothBindTenJoints(benchmark::State& state)
{
    const int n = makeGrid(int(state.range(0)));
    std::string joints;
    for (int j = 0; j < 10; ++j)
        joints += " j" + std::to_string(j);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        makeGrid(int(state.range(0)));
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        run("select -cl; select -tgl" + joints + "; select -tgl |grid.vtx[0:" + std::to_string(n - 1) +
            "]; newSkinCluster \"-toSelectedBones -mi 5 -dr 4\"; select -cl");
        run("select -r grid; skinPercent -tv j0 0 -tv j5 0 skinCluster1; select -cl");
        run("skinPercent -normalize true skinCluster1");
        bytes = heapInUse() - before;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/vertex"] = double(bytes) / n;
}
BENCHMARK(BM_SmoothBindTenJoints)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
} // namespace
