// The import's materials and blend shapes in the stand-in host: a grid mesh of P = 20,000 and
// 200,000 quads with 20 materials assigned by polygon and by polygon vertex, and a grid mesh of
// V = 10,000 and 100,000 points with 50 blend-shape targets (times should grow tenfold).
// Reported: polygons (or targets) per second, and the peak memory of the step per polygon (target).
#include "bench/plugin_bench.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace ryxsdk_600;

namespace
{
constexpr int kMaterials = 20;
constexpr int kTargets = 50;

// Materials in runs of polygons, so that each group holds several ranges.
void AddMaterials(YRyxSdkManager& manager, YRyxMesh* mesh, YRyxLayerElement::EMappingMode mode)
{
    for (int m = 0; m < kMaterials; ++m)
        mesh->AM(manager.CreateYRyxMaterial(("mat" + std::to_string(m)).c_str()), 0);
    YRyxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    element->mMappingMode = mode;
    element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    element->mIndexArray.Clear();
    const int polygons = mesh->GetPolygonCount();
    for (int p = 0; p < polygons; ++p)
    {
        const int slot = (p / 7) % kMaterials;
        if (mode == YRyxLayerElement::eByPolygon)
            element->mIndexArray.Add(slot);
        else
            for (int c = 0; c < mesh->GetPolygonSize(p); ++c)
                element->mIndexArray.Add(c == 3 ? (slot + 1) % kMaterials : slot);
    }
}

// Makes the mesh node and its host geometry untimed, then times the step on it.
template <class Prepare, class Step>
void StepInHost(benchmark::State& state, int side, double items, Prepare prepare, Step step)
{
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kCreate);
    ryxbench::TimeImportStep(
        state, items,
        [&](RyxSornImport& import, RyxSornNode* node)
        {
            YRyxMesh* mesh = ryxbench::GridMesh(import.GetSdkManager(), side);
            node->SetNodeAttribute(mesh);
            import.CreateMeshGeometry(node);
            prepare(import.GetSdkManager(), mesh);
        },
        step, [](RyxSornNode* node) { return node->GetDagPath() ? 1u : 0u; });
}

void Materials(benchmark::State& state, YRyxLayerElement::EMappingMode mode)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0))))) + 1;
    StepInHost(
        state, side, double(side - 1) * (side - 1),
        [mode](YRyxSdkManager& manager, YRyxMesh* mesh) { AddMaterials(manager, mesh, mode); },
        [](RyxSornImport& import, RyxSornNode* node) { import.BuildMaterialInformation(node); });
}

void MaterialsByPolygon(benchmark::State& state) { Materials(state, YRyxLayerElement::eByPolygon); }
void MaterialsByPolygonVertex(benchmark::State& state) { Materials(state, YRyxLayerElement::eByPolygonVertex); }

void BlendShapeTargets(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    StepInHost(
        state, side, double(kTargets),
        [](YRyxSdkManager& manager, YRyxMesh* mesh)
        {
            const int count = mesh->GetControlPointsCount();
            for (int t = 0; t < kTargets; ++t)
            {
                YRyxShape* shape = manager.CreateYRyxShape();
                shape->InitControlPoints(count);
                for (int i = 0; i < count; ++i)
                {
                    YRyxVector4 p = mesh->GetControlPoints()[i];
                    p.mData[2] = std::sin(i * 0.01 + t);
                    shape->GetControlPoints()[i] = p;
                }
                mesh->AddShape(shape, ("Grid.target" + std::to_string(t)).c_str());
            }
        },
        [](RyxSornImport& import, RyxSornNode* node) { import.ImportShapeAnimation(node); });
}

BENCHMARK(MaterialsByPolygon)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MaterialsByPolygonVertex)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BlendShapeTargets)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
