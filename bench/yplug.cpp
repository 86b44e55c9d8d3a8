// Plugs: one parent with 10,000 and 100,000 children, with 0, 1 and 4 typed sub-plugs kept up to
// date. Times connecting all children, counting and reading them by type, DisconnectAllSrc, Destroy
// of the parent, and destroying the children one by one (first made first).
#include <benchmark/benchmark.h>

#include <vector>

#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"

using namespace ryxsdk_600;

namespace
{

// Four child classes; the children cycle through them.
class BenchKind0 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind1 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind2 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind3 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
YPLUG_CLASS_INFO_DEFINE(BenchKind0, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind1, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind2, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind3, YPlug)

int KindId(int kind)
{
    static const bool registered = []
    {
        const YClassRegistration rows[] = {{&BenchKind0::ClassDefinition, -1},
                                           {&BenchKind1::ClassDefinition, -1},
                                           {&BenchKind2::ClassDefinition, -1},
                                           {&BenchKind3::ClassDefinition, -1}};
        YPlug_RegisterClasses(rows, 4);
        return true;
    }();
    (void)registered;
    const int ids[] = {BenchKind0::ClassId, BenchKind1::ClassId, BenchKind2::ClassId, BenchKind3::ClassId};
    return ids[kind];
}

YPlug* MakeChild(int i)
{
    switch (i % 4)
    {
    case 0:
        return new BenchKind0;
    case 1:
        return new BenchKind1;
    case 2:
        return new BenchKind2;
    default:
        return new BenchKind3;
    }
}

// A parent with its typed sub-plugs made before any child is connected.
YPlug* MakeParent(int subPlugs)
{
    auto* parent = new YPlug;
    for (int k = 0; k < subPlugs; k++)
        parent->GetSrcCount(KindId(k));
    return parent;
}

std::vector<YPlug*> MakeChildren(int n)
{
    std::vector<YPlug*> children;
    children.reserve(size_t(n));
    for (int i = 0; i < n; i++)
        children.push_back(MakeChild(i));
    return children;
}

YPlug* Build(int n, int subPlugs, std::vector<YPlug*>& children)
{
    YPlug* parent = MakeParent(subPlugs);
    children = MakeChildren(n);
    for (YPlug* child : children)
        parent->ConnectSrc(child);
    return parent;
}

void DestroyAll(YPlug* parent, std::vector<YPlug*>& children)
{
    if (parent) parent->Destroy(0);
    for (YPlug* child : children)
        child->Destroy(0);
    children.clear();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {10000, 100000})
        for (int subPlugs : {0, 1, 4})
            b->Args({n, subPlugs});
    b->ArgNames({"children", "subplugs"});
}

void BM_ConnectChildren(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        YPlug* parent = MakeParent(subPlugs);
        std::vector<YPlug*> children = MakeChildren(n);
        state.ResumeTiming();
        for (YPlug* child : children)
            parent->ConnectSrc(child);
        state.PauseTiming();
        DestroyAll(parent, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ConnectChildren)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_CountAndReadByType(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    std::vector<YPlug*> children;
    YPlug* parent = Build(n, subPlugs, children);
    for (auto _ : state)
    {
        // With no sub-plug kept the first read makes one: only the kinds with sub-plugs are read.
        for (int k = 0; k < subPlugs; k++)
        {
            int count = parent->GetSrcCount(KindId(k));
            for (int i = 0; i < count; i++)
                benchmark::DoNotOptimize(parent->GetSrc(KindId(k), i));
        }
        for (int i = 0; i < parent->GetSrcCount(); i++)
            benchmark::DoNotOptimize(parent->GetSrc(i));
    }
    state.SetItemsProcessed(state.iterations() * n * (subPlugs ? 2 : 1));
    DestroyAll(parent, children);
}
BENCHMARK(BM_CountAndReadByType)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_DisconnectAll(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        parent->DisconnectAllSrc();
        state.PauseTiming();
        DestroyAll(parent, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DisconnectAll)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_DestroyParent(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        parent->Destroy(0);
        state.PauseTiming();
        DestroyAll(nullptr, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyParent)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The children go first, oldest first: each is found at the front of what is left.
void BM_DestroyChildrenFirstMadeFirst(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        DestroyAll(nullptr, children);
        state.PauseTiming();
        parent->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyChildrenFirstMadeFirst)->Apply(Sizes)->Unit(benchmark::kMillisecond);

} // namespace
