// Geometry converter: triangulation over what a file can make large, at two sizes about 10x apart;
// each operation touches every polygon or sample a fixed number of times, so times should grow
// about tenfold. The counters give the work and the peak resident memory of one run.
// - TriangulateMesh and TriangulateInPlace of a quad mesh of N polygons (N = 100,000 and
//   1,000,000) with three layers (normals by control point; materials by polygon; UVs by polygon
//   vertex), two links over all points and two shapes; in place on a node with two takes.
// - TriangulatePatch and TriangulateNurb of an open B-spline surface of 40 x 40 points, each with
//   two links and two shapes, sampled with steps 9 (334 x 334 samples, 111,556 points) and 27
//   (1000 x 1000 samples, 1,000,000 points).
#include "bench/benchutil.h"
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{

// Two links over every point and two shapes of the geometry's point count.
void AddLinksAndShapes(YRyxSdkManager& manager, YRyxGeometry& geometry)
{
    const int count = geometry.GetControlPointsCount();
    for (int l = 0; l < 2; ++l)
    {
        YRyxLink* link = manager.CreateYRyxLink();
        for (int i = 0; i < count; ++i)
            link->AddControlPointIndex(i, l == 0 ? 0.25 : 0.75);
        geometry.AddLink(link);
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(count);
        for (int i = 0; i < count; ++i)
        {
            shape->GetControlPoints()[i] = geometry.GetControlPoints()[i];
            shape->GetControlPoints()[i].mData[2] += 1.0 + l;
        }
        geometry.AddShape(shape, l == 0 ? "Up" : "Higher");
    }
}

// A grid of quads, about count polygons, with its three layers, links and shapes.
YRyxMesh* QuadMesh(YRyxSdkManager& manager, int count)
{
    const int side = int(std::sqrt(double(count)));
    const int rows = count / side;
    const int width = side + 1;
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(width * (rows + 1));
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i % width, i / width, 0, 1);
    mesh->InitNormals(0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    mesh->AddTextureUV(YRyxVector2());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < side; ++c)
        {
            const int k = r * width + c;
            mesh->BeginPolygon(c % 3, -1, -1);
            for (int corner : {k, k + 1, k + width + 1, k + width})
                mesh->AddPolygon(corner, 0);
            mesh->EndPolygon();
        }
    mesh->CreateLayer();
    mesh->CreateLayer();
    AddLinksAndShapes(manager, *mesh);
    return mesh;
}

// An open B-spline surface of 40 x 40 points with the step in both directions.
YRyxPatch* Surface(YRyxSdkManager& manager, int step)
{
    YRyxPatch* patch = manager.CreateYRyxPatch();
    patch->InitControlPoints(40, YRyxPatch::eBSpline, 40, YRyxPatch::eBSpline);
    patch->SetStep(step, step);
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i)
            patch->GetControlPoints()[j * 40 + i] = YRyxVector4(i, j, std::sin(0.3 * i) * std::cos(0.2 * j), 1);
    AddLinksAndShapes(manager, *patch);
    return patch;
}

// Runs the operation once per iteration on a fresh input; the counters give its polygons and the
// peak memory of a run.
template <class Make, class Run> void Measure(benchmark::State& state, Make make, Run run)
{
    YRyxSdkManager manager;
    double peak = 0.0;
    int polygons = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        manager.Clear();
        auto* input = make(manager);
        ResetPeakMemory();
        state.ResumeTiming();
        polygons = run(manager, input);
        state.PauseTiming();
        peak = std::max(peak, PeakMemoryMB());
        state.ResumeTiming();
    }
    state.counters["polygons"] = polygons;
    state.counters["peak_MB"] = peak;
}

void BM_TriangulateMesh(benchmark::State& state)
{
    const int count = int(state.range(0));
    Measure(
        state, [count](YRyxSdkManager& manager) { return QuadMesh(manager, count); },
        [](YRyxSdkManager& manager, YRyxMesh* mesh)
        { return YRyxGeometryConverter(manager).TriangulateMesh(mesh)->GetPolygonCount(); });
}
BENCHMARK(BM_TriangulateMesh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TriangulateInPlace(benchmark::State& state)
{
    const int count = int(state.range(0));
    Measure(
        state,
        [count](YRyxSdkManager& manager)
        {
            YRyxNode* node = manager.CreateYRyxNode("Grid");
            node->CreateTakeNode("Walk");
            node->CreateTakeNode("Run");
            node->SetNodeAttribute(QuadMesh(manager, count));
            return node;
        },
        [](YRyxSdkManager& manager, YRyxNode* node)
        {
            YRyxGeometryConverter(manager).TriangulateInPlace(node);
            return node->GetMesh()->GetPolygonCount();
        });
}
BENCHMARK(BM_TriangulateInPlace)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TriangulatePatch(benchmark::State& state)
{
    const int step = int(state.range(0));
    Measure(
        state, [step](YRyxSdkManager& manager) { return Surface(manager, step); },
        [](YRyxSdkManager& manager, YRyxPatch* patch)
        { return YRyxGeometryConverter(manager).TriangulatePatch(patch)->GetPolygonCount(); });
}
BENCHMARK(BM_TriangulatePatch)->Arg(9)->Arg(27)->Unit(benchmark::kMillisecond);

void BM_TriangulateNurb(benchmark::State& state)
{
    const int step = int(state.range(0));
    Measure(
        state,
        [step](YRyxSdkManager& manager)
        { return YRyxGeometryConverter(manager).CreateNurbFromPatch(Surface(manager, step)); },
        [](YRyxSdkManager& manager, YRyxNurb* nurb)
        { return YRyxGeometryConverter(manager).TriangulateNurb(nurb)->GetPolygonCount(); });
}
BENCHMARK(BM_TriangulateNurb)->Arg(9)->Arg(27)->Unit(benchmark::kMillisecond);

} // namespace
