// Handle slots: 1,000,000 plugs' slots taken and given back, and 100,000,000 handle resolutions,
// per iteration.
#include <benchmark/benchmark.h>

#include <vector>

#include "objectmodel/yhandle.h"

using namespace ryxsdk_600;

namespace
{

constexpr int kPlugs = 1000000;
constexpr long kResolves = 100000000;

// A plug's share of the work: take a slot in the constructor, give it back in the destructor.
struct BenchPlug
{
    YHdlSlot* slot = nullptr;
};

YPlug* AsPlug(BenchPlug& p)
{
    return reinterpret_cast<YPlug*>(&p);
}

void BM_PlugSlotsTakeAndGiveBack(benchmark::State& state)
{
    YPlug_Init();
    std::vector<BenchPlug> plugs(kPlugs);
    for (auto _ : state)
    {
        for (BenchPlug& p : plugs)
            p.slot = HdlPlugSlotTake(AsPlug(p));
        // Destroyed newest first, as a scene is torn down.
        for (int i = kPlugs - 1; i >= 0; i--)
            HdlPlugSlotGiveBack(AsPlug(plugs[i]), plugs[i].slot);
    }
    state.SetItemsProcessed(state.iterations() * kPlugs);
    state.counters["plugs"] = kPlugs;
    YPlug_Terminate();
}
BENCHMARK(BM_PlugSlotsTakeAndGiveBack)->Unit(benchmark::kMillisecond);

// 4096 handles, one in four stale, resolved round and round.
void BM_HandleResolve(benchmark::State& state)
{
    YPlug_Init();
    constexpr int kHandles = 4096;
    std::vector<BenchPlug> plugs(kHandles);
    std::vector<HdlYPlug> handles;
    for (BenchPlug& p : plugs)
    {
        p.slot = HdlPlugSlotTake(AsPlug(p));
        handles.push_back(HdlYPlug::FromSlot(p.slot));
    }
    for (int i = 0; i < kHandles; i += 4)
        HdlPlugSlotGiveBack(AsPlug(plugs[i]), plugs[i].slot);
    for (auto _ : state)
    {
        long live = 0;
        for (long n = 0; n < kResolves; n++)
            live += handles[n & (kHandles - 1)].GetPlug() != nullptr;
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(state.iterations() * kResolves);
    state.counters["resolves"] = double(kResolves);
    for (int i = 0; i < kHandles; i++)
        if (i % 4 != 0) HdlPlugSlotGiveBack(AsPlug(plugs[i]), plugs[i].slot);
    YPlug_Terminate();
}
BENCHMARK(BM_HandleResolve)->Unit(benchmark::kMillisecond);

} // namespace
