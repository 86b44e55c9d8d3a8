// The import's materials and blend shapes in the stand-in host: a grid mesh of P = 20,000 and
// 200,000 quads with 20 materials assigned by polygon and by polygon vertex, and a grid mesh of
// V = 10,000 and 100,000 points with 50 blend-shape targets (times should grow tenfold), beside a
// plain loop that copies the same geometry once per target (the yardstick of the targets' memory).
// Reported: polygons (or targets) per second, and the peak memory of the step per polygon (target).
#include "bench/plugin_bench.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hscene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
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

// The grid's 50 targets, each a copy of its points moved in z.
void AddTargets(YRyxSdkManager& manager, YRyxMesh* mesh)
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
}

void BlendShapeTargets(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    StepInHost(state, side, double(kTargets), AddTargets,
               [](RyxSornImport& import, RyxSornNode* node) { import.ImportShapeAnimation(node); });
}

// The yardstick of the targets: the host's grid geometry copied once per target with the target's
// points written over it, the copies kept, in a plain loop (no nodes, names or links); out of line,
// so that an instruction count can single it out.
[[gnu::noinline]] void CopyTargetsPlainly(RyxSornNode* node, std::vector<std::unique_ptr<HMeshData>>& copies)
{
    HScene& scene = HHost::instance().scene();
    const HSceneNode* shape = scene.node(HFnDagNode(node->GetDagPath()->transform()).child(0));
    auto* geometry = static_cast<YRyxGeometry*>(node->GetNodeAttribute());
    copies.clear();
    for (int t = 0; t < geometry->GetShapeCount(); ++t)
    {
        auto copy = std::make_unique<HMeshData>(*shape->mesh);
        const YRyxVector4* points = geometry->GetShape(t)->GetControlPoints();
        std::vector<HPoint> moved;
        for (std::size_t p = 0; p < copy->points.size(); ++p)
            moved.emplace_back(points[p].mData[0], points[p].mData[1], points[p].mData[2]);
        copy->points = std::move(moved);
        copies.push_back(std::move(copy));
    }
}

void BlendShapeTargetsYardstick(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    std::vector<std::unique_ptr<HMeshData>> copies;
    StepInHost(state, side, double(kTargets), AddTargets,
               [&copies](RyxSornImport&, RyxSornNode* node) { CopyTargetsPlainly(node, copies); });
    copies.clear();
}

BENCHMARK(MaterialsByPolygon)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MaterialsByPolygonVertex)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BlendShapeTargets)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BlendShapeTargetsYardstick)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
