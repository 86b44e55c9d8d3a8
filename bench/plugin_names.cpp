// The plug-in's name handling over many nodes, at N = 10,000 and 100,000 (times should grow about
// tenfold): the export's and the import's renaming (ResolveNameClashing) and the name-clash table of
// the same nodes as a tree (each node under node i / 8). Three kinds of names:
// - 0: a tenth of the nodes share one name, the others are unique;
// - 1: nine tenths share one name;
// - 2: every second node's name differs from the one before only in letter case;
// - 3: names of 40 letters and more, every second one differing from the one before only in the case
//   of its last letter (a case mask past 32 positions), every fifth ending in a suffix of the
//   renaming's own (which the export marks to keep).
// The import reads the names the export wrote. Heap bytes are reported per node: those the table
// holds, and those the renaming leaves behind (longer names).
#include "plugin/ryxsornnameclash.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> PluginBenchNames(int count, int kind)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
    {
        if (kind == 0)
            names.push_back(i % 10 == 0 ? "Joint" : "Joint" + std::to_string(i));
        else if (kind == 1)
            names.push_back(i % 10 != 0 ? "Joint" : "Joint" + std::to_string(i));
        else if (kind == 2)
            names.push_back((i % 2 ? "JOINT" : "joint") + std::to_string(i / 2));
        else
            names.push_back("leftHandIndexFingerControlJoint" + std::to_string(i / 2) + (i % 2 ? "_A" : "_a") +
                            (i % 5 == 0 ? "_ncl1_2" : ""));
    }
    return names;
}

std::vector<RyxSornNode*> PluginBenchNodes(RyxSornSdkManager& manager, const std::vector<std::string>& names)
{
    std::vector<RyxSornNode*> nodes;
    nodes.reserve(names.size());
    for (const std::string& name : names)
        nodes.push_back(manager.CreateRyxSornNode(name.c_str(), nullptr));
    return nodes;
}

void ResetNames(const std::vector<RyxSornNode*>& nodes, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetInitialName(("Model::" + names[i]).c_str());
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void Renaming(benchmark::State& state, RyxSornSdkManager::EMode mode)
{
    const int count = int(state.range(0));
    std::vector<std::string> names = PluginBenchNames(count, int(state.range(1)));
    if (mode == RyxSornSdkManager::eImport)
    {
        RyxSornSdkManager exported(RyxSornSdkManager::eExport);
        const std::vector<RyxSornNode*> nodes = PluginBenchNodes(exported, names);
        exported.ResolveNameClashing();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            names[i] = nodes[i]->GetNameWithoutNameSpacePrefix().ToChars();
    }
    RyxSornSdkManager manager(mode);
    const std::vector<RyxSornNode*> nodes = PluginBenchNodes(manager, names);
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetNames(nodes, names);
        const size_t before = HeapInUse();
        state.ResumeTiming();
        manager.ResolveNameClashing();
        state.PauseTiming();
        bytes = double(HeapInUse()) - double(before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes_per_node"] = bytes / count;
}

void BM_ExportRenaming(benchmark::State& state)
{
    Renaming(state, RyxSornSdkManager::eExport);
}
BENCHMARK(BM_ExportRenaming)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ImportRenaming(benchmark::State& state)
{
    Renaming(state, RyxSornSdkManager::eImport);
}
BENCHMARK(BM_ImportRenaming)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// For reference, two plain loops that grow as the renaming does from 10,000 to 100,000 nodes on a
// machine whose caches the 100,000 nodes (a few kilobytes each) overflow, and whose page faults are
// dear: the same walk over the nodes and their names as the renaming's, without the strategy and
// without allocating (each node's name read and given back as initial and current name, twice), and
// the renaming's allocations without nodes (six new strings per node).
void BM_ReferenceNameWalk(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = PluginBenchNames(count, 0);
    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    const std::vector<RyxSornNode*> nodes = PluginBenchNodes(manager, names);
    char full[256];
    for (auto _ : state)
        for (int pass = 0; pass < 2; ++pass)
            for (RyxSornNode* node : nodes)
            {
                std::strncpy(full, node->GetName(), sizeof full - 1);
                full[sizeof full - 1] = '\0';
                node->SetInitialName(full);
                node->SetName(full);
            }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReferenceNameWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceStrings(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = PluginBenchNames(count, 0);
    for (auto _ : state)
    {
        std::vector<std::string> made;
        for (int pass = 0; pass < 6; ++pass)
            for (const std::string& name : names)
                made.push_back("Model::" + name + "_ncl1_");
        benchmark::DoNotOptimize(made.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReferenceStrings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NameClashTable(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = PluginBenchNames(count, int(state.range(1)));
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    const std::vector<RyxSornNode*> nodes = PluginBenchNodes(manager, names);
    for (int i = 1; i < count; ++i)
        nodes[std::size_t(i / 8)]->AddChild(nodes[std::size_t(i)]);
    double bytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        RyxNameClashTable table(nodes[0]);
        benchmark::DoNotOptimize(table.GetCount());
        bytes = double(HeapInUse()) - double(before);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes_per_node"] = bytes / count;
}
BENCHMARK(BM_NameClashTable)->ArgsProduct({{10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace
