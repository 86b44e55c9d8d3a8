// Geometry slice: work over what a file can make large. Sizes 10x apart; each operation touches
// every item once, so times should grow about tenfold.
// - ApplyPivot over N control points and N layer-0 normals (N = 100,000 and 1,000,000).
// - AddShape of N shapes to a mesh attached to a node with two takes: each adds a node property and
//   a channel per take (N = 1,000 and 10,000).
// - A mesh copy with N links and N shapes (N = 1,000 and 10,000).
// - A clip's new file name reaching N connected textures (N = 1,000 and 10,000).
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Shape" + std::to_string(i));
    return names;
}

void BM_ApplyPivot(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(count);
    auto* normals = new YRyxLayerElementNormal;
    for (int i = 0; i < count; ++i)
        normals->mDirectArray.Add(YRyxVector4(0, 0, 1, 0));
    mesh->GetLayer(mesh->CreateLayer())->SetNormals(normals);
    mesh->SetPivot(YRyxXMatrix(YRyxVector4(1, 2, 3), YRyxVector4(10, 20, 30), YRyxVector4(1, 1, 1)));
    for (auto _ : state)
        mesh->ApplyPivot();
    benchmark::DoNotOptimize(mesh->GetControlPoints());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ApplyPivot)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddShapesAttached(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = Names(count);
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxNode* node = manager.CreateYRyxNode("Face");
        node->CreateTakeNode("Talk");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        node->SetNodeAttribute(mesh);
        std::vector<YRyxShape*> shapes;
        for (int i = 0; i < count; ++i)
            shapes.push_back(manager.CreateYRyxShape());
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            mesh->AddShape(shapes[std::size_t(i)], names[std::size_t(i)].c_str());
        state.PauseTiming();
        manager.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddShapesAttached)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyMesh(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = Names(count);
    YRyxSdkManager manager;
    YRyxMesh* source = manager.CreateYRyxMesh();
    for (int i = 0; i < count; ++i)
    {
        YRyxLink* link = manager.CreateYRyxLink();
        link->AddControlPointIndex(i, 1.0);
        source->AddLink(link);
        source->AddShape(manager.CreateYRyxShape(), names[std::size_t(i)].c_str());
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxMesh* copy = manager.CreateYRyxMesh();
        state.ResumeTiming();
        *copy = *source;
        state.PauseTiming();
        manager.DestroyYRyxNodeAttribute(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyMesh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClipNameToTextures(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxVideo* video = manager.CreateYRyxVideo("Intro");
    for (int i = 0; i < count; ++i)
        manager.CreateYRyxTexture("T")->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler());
    int turn = 0;
    for (auto _ : state)
        video->SetFileName((turn++ & 1) ? "a.mov" : "b.mov");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ClipNameToTextures)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
