// The scene's scene-wide take operations and Clear. Sizes N = 1,000 and 10,000 nodes, ten children
// per node, parents first, under the scene's root.
// - CreateTake + RemoveTake: one take made on every node (a copy of its default take) and removed.
// - SetCurrentTake: every node switched to a second take and back to "Default".
// - Clear: the whole hierarchy destroyed (building it is not timed).
// Counters: heap bytes per node (a node with its default take, "Transform" and "Visibility"
// channels) and per node per take (one more take on every node).
// Every operation is linear in N, so times should grow about tenfold. SetCurrentTake grows 25-100
// times on a loaded machine: its instructions per node are the same at both sizes (about 160 per
// node and switch), but each node and switch reads about a dozen cache lines (the node, its take
// list, two takes and their names) scattered over some 50 KB of heap per node. At 1,000 nodes they
// stay in the caches; at 10,000 (half a gigabyte of heap) nearly each read misses the caches and
// the address translation buffers. A bare read of every node's take names grows alike.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::size_t HeapBytes()
{
    return mallinfo2().uordblks;
}

// N nodes under the scene's root, ten children per node.
void Populate(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    std::vector<YRyxNode*> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        nodes[std::size_t(i)] = manager.CreateYRyxNode(("Node" + std::to_string(i)).c_str());
        YRyxNode* parent = i < 10 ? scene.GetRootNode() : nodes[std::size_t(i / 10 - 1)];
        parent->AddChild(nodes[std::size_t(i)]);
    }
}

void BM_CreateRemoveTake(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const std::size_t empty = HeapBytes();
    Populate(manager, *scene, count);
    const std::size_t populated = HeapBytes();
    scene->CreateTake("Probe");
    const std::size_t withTake = HeapBytes();
    scene->RemoveTake("Probe");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene->CreateTake("Walk"));
        benchmark::DoNotOptimize(scene->RemoveTake("Walk"));
    }
    state.counters["bytes/node"] = double(populated - empty) / count;
    state.counters["bytes/node/take"] = double(withTake - populated) / count;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SetCurrentTake(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    Populate(manager, *scene, count);
    scene->CreateTake("Walk");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene->SetCurrentTake("Walk"));
        benchmark::DoNotOptimize(scene->SetCurrentTake("Default"));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Clear(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        Populate(manager, *scene, count);
        scene->CreateTake("Walk");
        state.ResumeTiming();
        scene->Clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_CreateRemoveTake)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCurrentTake)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clear)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
