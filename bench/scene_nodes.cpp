// Scene graph: wide and deep node hierarchies. Sizes: N = 10,000 and 100,000 nodes.
// - Wide: N children added under one parent by AddChild (node creation not timed), GetChild over
//   all N, FindChild of the last child (recursive, so every child is compared).
// - Deep: a chain N nodes deep: FindChild of the deepest node from the top, GetChildCount
//   (recursive), and the manager's recursive destroy of the whole chain (creation not timed).
// Every operation walks the hierarchy once, so times should grow about tenfold with N.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<YRyxNode*> MakeNodes(YRyxSdkManager& manager, int count, const char* name)
{
    std::vector<YRyxNode*> nodes(static_cast<std::size_t>(count));
    for (YRyxNode*& node : nodes)
        node = manager.CreateYRyxNode(name);
    return nodes;
}

YRyxNode* MakeWide(YRyxSdkManager& manager, int count)
{
    YRyxNode* parent = manager.CreateYRyxNode("Parent");
    for (YRyxNode* child : MakeNodes(manager, count, "Child"))
        parent->AddChild(child);
    parent->GetChild(count - 1)->SetName("Last");
    return parent;
}

// The top of a chain; the deepest node is named "Last".
YRyxNode* MakeChain(YRyxSdkManager& manager, int depth)
{
    std::vector<YRyxNode*> nodes = MakeNodes(manager, depth, "Link");
    for (std::size_t i = 1; i < nodes.size(); ++i)
        nodes[i - 1]->AddChild(nodes[i]);
    nodes.back()->SetName("Last");
    return nodes.front();
}

void BM_AddChildren(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxNode* parent = manager.CreateYRyxNode("Parent");
        std::vector<YRyxNode*> children = MakeNodes(manager, count, "Child");
        state.ResumeTiming();
        for (YRyxNode* child : children)
            parent->AddChild(child);
        benchmark::DoNotOptimize(parent->GetChildCount());
        state.PauseTiming();
        manager.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_GetChildren(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* parent = MakeWide(manager, count);
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(parent->GetChild(i));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FindLastChild(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* parent = MakeWide(manager, count);
    for (auto _ : state)
        benchmark::DoNotOptimize(parent->FindChild("Last", true, false));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DeepFindChild(benchmark::State& state)
{
    const int depth = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* top = MakeChain(manager, depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(top->FindChild("Last", true, false));
    state.SetItemsProcessed(state.iterations() * depth);
}

void BM_DeepChildCount(benchmark::State& state)
{
    const int depth = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* top = MakeChain(manager, depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(top->GetChildCount(true));
    state.SetItemsProcessed(state.iterations() * depth);
}

void BM_DeepDestroy(benchmark::State& state)
{
    const int depth = int(state.range(0));
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxNode* top = MakeChain(manager, depth);
        state.ResumeTiming();
        benchmark::DoNotOptimize(manager.DestroyYRyxNode(top, true));
    }
    state.SetItemsProcessed(state.iterations() * depth);
}

// Each node holds its properties, user properties and default take: 100,000 of them take a few
// gigabytes, so the slow cases run a few iterations only.
BENCHMARK(BM_AddChildren)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetChildren)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastChild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepFindChild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepChildCount)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepDestroy)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
