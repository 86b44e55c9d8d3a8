// The import's creation of host geometry in the stand-in host: a grid mesh of P = 100,000 and
// 1,000,000 quads (times should grow tenfold) with a normal per polygon vertex and two UV sets by
// polygon vertex, and a NURBS surface of 81 x 81 and 256 x 256 points (about ten times more).
// Reported: polygons (or points) per second, and the peak memory of the creation per polygon (point).
#include "bench/plugin_bench.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "sornapi/hfndependencynode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace ryxsdk_600;

namespace
{
// A grid of side x side points in quads, normals by polygon vertex, two UV layers by polygon vertex.
YRyxMesh* LayeredGridMesh(YRyxSdkManager& manager, int side)
{
    YRyxMesh* mesh = ryxbench::GridMesh(manager, side);
    const int quads = (side - 1) * (side - 1);
    mesh->InitNormals(quads * 4);
    YRyxLayerElementNormal* normals = mesh->GetNormalsElement();
    normals->mMappingMode = YRyxLayerElement::eByPolygonVertex;
    for (int i = 0; i < quads * 4; ++i)
        normals->mDirectArray[i] = (i / 4) % 2 ? YRyxVector4(0.0, 0.6, 0.8, 0.0) : YRyxVector4(0.0, 0.0, 1.0, 0.0);
    for (int layer = 0; layer < 2; ++layer)
    {
        if (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        auto* uvs = new YRyxLayerElementUV;
        uvs->mMappingMode = YRyxLayerElement::eByPolygonVertex;
        uvs->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        uvs->mDirectArray.SetCount(side * side);
        for (int i = 0; i < side * side; ++i)
            uvs->mDirectArray[i] = YRyxVector2(double(i % side) / side, double(i / side) / side);
        uvs->mIndexArray.SetCount(quads * 4);
        for (int i = 0; i < quads * 4; ++i)
            uvs->mIndexArray[i] = mesh->GetPolygonVertices()[i];
        mesh->GetLayer(layer)->SetUVs(uvs);
    }
    return mesh;
}

// A periodic-by-open surface of side x side points with even knots.
YRyxNurb* GridNurb(YRyxSdkManager& manager, int side)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(4, 4);
    nurb->InitControlPoints(side, YRyxNurb::ePeriodic, side, YRyxNurb::eOpen);
    for (int i = 0; i < side * side; ++i)
        nurb->GetControlPoints()[i] = YRyxVector4(i % side, i / side, std::sin(i * 0.01), 1.0);
    for (int i = 0; i < nurb->GetUKnotCount(); ++i)
        nurb->GetUKnotVector()[i] = i;
    for (int i = 0; i < nurb->GetVKnotCount(); ++i)
        nurb->GetVKnotVector()[i] = std::clamp(i - 3, 0, side - 3);
    return nurb;
}

// Makes the geometry and times its creation in the host; "made" is 1 when the host made the shape
// under the new transform.
template <class Make, class Create>
void CreateInHost(benchmark::State& state, int side, double items, Make make, Create create)
{
    state.counters["made"] = ryxbench::TimeImportStep(
        state, items, [&](RyxSornImport& import, RyxSornNode* node)
        { node->SetNodeAttribute(make(import.GetSdkManager(), side)); },
        create,
        [](RyxSornNode* node) { return node->GetDagPath() ? HFnDagNode(node->GetDagPath()->node()).childCount() : 0u; });
}

void ImportMesh(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0))))) + 1;
    const double polygons = double(side - 1) * (side - 1);
    CreateInHost(state, side, polygons, LayeredGridMesh,
                 [](RyxSornImport& import, RyxSornNode* node) { import.CreateMeshGeometry(node); });
}

void ImportNurbs(benchmark::State& state)
{
    const int side = int(state.range(0));
    CreateInHost(state, side, double(side) * side, GridNurb,
                 [](RyxSornImport& import, RyxSornNode* node) { import.CreateNurbGeometry(node); });
}

BENCHMARK(ImportMesh)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportNurbs)->Arg(81)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
