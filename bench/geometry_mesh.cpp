// Meshes of N quads (N = 100,000 and 1,000,000) on a grid, built through BeginPolygon/AddPolygon
// with three layers (normals by polygon vertex; UVs by polygon vertex with indices; materials by
// polygon). Each step is timed apart, with the peak resident memory it reaches ("peak_MB", the
// mesh it works on included): build, copy, ComputeVertexNormals, split (list and points), merge
// (list and points), and each polygon's material from materials by point. Every step is linear or
// n log n, so times should grow about tenfold.
#include "bench/benchutil.h"
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Width and height of a grid of count quads.
void GridOf(int count, int& width, int& height)
{
    width = count == 100000 ? 400 : 1000;
    height = count / width;
}

YRyxMesh* BuildQuads(YRyxSdkManager& manager, int count)
{
    int width, height;
    GridOf(count, width, height);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    const int points = (width + 1) * (height + 1);
    mesh->InitControlPoints(points);
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x <= width; ++x)
            mesh->GetControlPoints()[y * (width + 1) + x] = YRyxVector4(x, y, 0.0, 1.0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    mesh->InitTextureUV(points);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int corner = y * (width + 1) + x;
            mesh->BeginPolygon((x + y) % 4);
            for (int index : {corner, corner + 1, corner + width + 2, corner + width + 1})
                mesh->AddPolygon(index, index);
            mesh->EndPolygon();
        }
    mesh->InitNormals(4 * count);
    for (int c = 0; c < 4 * count; ++c)
        mesh->GetNormals()[c] = YRyxVector4(0.0, (c % 4) * 0.1, 1.0, 0.0);
    return mesh;
}

void Split(YRyxMesh& mesh)
{
    YRyxMesh::SplitList list;
    mesh.BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
    mesh.SplitPointsForHardEdge(list);
    for (int i = 0; i < list.GetCount(); ++i)
        delete list[i];
}

void Merge(YRyxMesh& mesh)
{
    YArrayTemplate<int> list;
    mesh.BuildMergeList(list, YRyxMesh::ePolygonVertexNormals, false);
    mesh.MergePointsForPolygonVerteNormals(list);
}

// Runs the step on a mesh prepared untimed; records the peak memory the step reaches.
template <class Prepare, class Step> void Measure(benchmark::State& state, Prepare prepare, Step step)
{
    const int count = int(state.range(0));
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* manager = new YRyxSdkManager;
        YRyxMesh* mesh = prepare(*manager, count);
        ryxbench::ResetPeakMemory();
        state.ResumeTiming();
        step(*manager, mesh);
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        benchmark::DoNotOptimize(mesh->GetControlPoints());
        delete manager;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.SetItemsProcessed(state.iterations() * count);
}

YRyxMesh* Nothing(YRyxSdkManager& manager, int)
{
    return manager.CreateYRyxMesh();
}

YRyxMesh* Split(YRyxSdkManager& manager, int count)
{
    YRyxMesh* mesh = BuildQuads(manager, count);
    Split(*mesh);
    return mesh;
}

void BM_MeshBuild(benchmark::State& state)
{
    Measure(state, Nothing, [&state](YRyxSdkManager& manager, YRyxMesh*& mesh) { mesh = BuildQuads(manager, int(state.range(0))); });
}

void BM_MeshCopy(benchmark::State& state)
{
    Measure(state, BuildQuads, [](YRyxSdkManager& manager, YRyxMesh*& mesh) { *manager.CreateYRyxMesh() = *mesh; });
}

void BM_MeshComputeVertexNormals(benchmark::State& state)
{
    Measure(state, BuildQuads, [](YRyxSdkManager&, YRyxMesh*& mesh) { mesh->ComputeVertexNormals(false); });
}

void BM_MeshSplit(benchmark::State& state)
{
    Measure(state, BuildQuads, [](YRyxSdkManager&, YRyxMesh*& mesh) { Split(*mesh); });
}

void BM_MeshMerge(benchmark::State& state)
{
    Measure(state, static_cast<YRyxMesh* (*)(YRyxSdkManager&, int)>(Split),
            [](YRyxSdkManager&, YRyxMesh*& mesh) { Merge(*mesh); });
}

// Each polygon's material from materials by control point (each polygon's corners voting), with
// the bytes per polygon the step adds beside the mesh.
YRyxMesh* MaterialsByPoint(YRyxSdkManager& manager, int count)
{
    YRyxMesh* mesh = BuildQuads(manager, count);
    for (int m = 0; m < 4; ++m)
        mesh->AM(manager.CreateYRyxMaterial(("m" + std::to_string(m)).c_str()), 0);
    YRyxLayerElementMaterial& element = *mesh->GetLayer(0)->GetMaterials();
    element.mMappingMode = YRyxLayerElement::eByControlPoint;
    element.mIndexArray.Clear();
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
        element.mIndexArray.Add(i % 4);
    return mesh;
}

void BM_MeshPolygonMaterials(benchmark::State& state)
{
    std::vector<int> materials;
    Measure(state, MaterialsByPoint,
            [&materials](YRyxSdkManager&, YRyxMesh*& mesh) { YPolygonMaterials(*mesh, materials); });
    state.counters["bytes_per_polygon"] = double(materials.capacity() * sizeof(int)) / double(state.range(0));
}

// The judgement every export makes of a mesh's layer elements, on a well-formed element of an index
// per point (each index read once); it keeps nothing beside the mesh but a line per fault.
void BM_MeshBadlyFormedElements(benchmark::State& state)
{
    size_t lines = 0;
    Measure(state, MaterialsByPoint,
            [&lines](YRyxSdkManager&, YRyxMesh*& mesh) { lines += YBadlyFormedElements(*mesh).size(); });
    state.counters["bytes_per_polygon"] = 0.0;
    state.counters["faults"] = double(lines);
}

BENCHMARK(BM_MeshBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshCopy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshComputeVertexNormals)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshSplit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshMerge)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshPolygonMaterials)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshBadlyFormedElements)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
