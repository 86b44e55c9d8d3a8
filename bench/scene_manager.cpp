// SDK manager: work that a file can make large. Sizes 10x apart (N = 10,000 and 100,000 of each
// kind); each operation touches every object once, so times should grow about tenfold.
// - Create N nodes, N materials and N textures.
// - Find each of them by name.
// - Destroy them one by one, in a shuffled order.
// - N nodes of one shared name renamed one by one in listing order: each given the name again (as
//   a renaming pass that resets every initial name does), or a name of its own and the shared one
//   back.
// - Clear a manager holding N objects (nodes, materials and textures in turn).
// - A fresh manager with a fresh scene, made and released (what every fuzz input and every
//   conversion pays first): not a growth, a fixed cost per scene.
// - For reference, the same finds in a plain hash map from the full names to the objects: from
//   10,000 to 100,000 of each kind the tables leave the processor's caches, and each lookup costs
//   more there too.
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> ManagerBenchNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Object" + std::to_string(i));
    return names;
}

struct Made
{
    std::vector<YRyxNode*> nodes;
    std::vector<YRyxMaterial*> materials;
    std::vector<YRyxTexture*> textures;
};

Made MakeAll(YRyxSdkManager& manager, const std::vector<std::string>& names)
{
    Made made;
    for (const std::string& name : names)
    {
        made.nodes.push_back(manager.CreateYRyxNode(name.c_str()));
        made.materials.push_back(manager.CreateYRyxMaterial(name.c_str()));
        made.textures.push_back(manager.CreateYRyxTexture(name.c_str()));
    }
    return made;
}

void BM_ManagerCreate(benchmark::State& state)
{
    const std::vector<std::string> names = ManagerBenchNames(int(state.range(0)));
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MakeAll(manager, names));
        state.PauseTiming();
        manager.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_ManagerCreate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ManagerFindByName(benchmark::State& state)
{
    const std::vector<std::string> names = ManagerBenchNames(int(state.range(0)));
    YRyxSdkManager manager;
    MakeAll(manager, names);
    for (auto _ : state)
        for (const std::string& name : names)
        {
            benchmark::DoNotOptimize(manager.FindYRyxNode(name.c_str(), 0));
            benchmark::DoNotOptimize(manager.FindYRyxMaterial(name.c_str(), 0));
            benchmark::DoNotOptimize(manager.FindYRyxTexture(name.c_str(), 0));
        }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_ManagerFindByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReferenceHashFind(benchmark::State& state)
{
    const std::vector<std::string> names = ManagerBenchNames(int(state.range(0)));
    std::unordered_map<std::string, const void*> byName;
    for (const std::string& name : names)
        for (const char* prefix : {"Model::", "Material::", "Texture::"})
            byName.emplace(prefix + name, &name);
    for (auto _ : state)
        for (const std::string& name : names)
            for (const char* prefix : {"Model::", "Material::", "Texture::"})
                benchmark::DoNotOptimize(byName.find(prefix + name));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_ReferenceHashFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ManagerDestroyOneByOne(benchmark::State& state)
{
    const std::vector<std::string> names = ManagerBenchNames(int(state.range(0)));
    YRyxSdkManager manager;
    std::mt19937 random(7);
    for (auto _ : state)
    {
        state.PauseTiming();
        Made made = MakeAll(manager, names);
        std::shuffle(made.nodes.begin(), made.nodes.end(), random);
        std::shuffle(made.materials.begin(), made.materials.end(), random);
        std::shuffle(made.textures.begin(), made.textures.end(), random);
        state.ResumeTiming();
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            manager.DestroyYRyxNode(made.nodes[i], false);
            manager.DestroyYRyxMaterial(made.materials[i]);
            manager.DestroyYRyxTexture(made.textures[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_ManagerDestroyOneByOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// N nodes of one name, renamed one by one in listing order, each within the others of that name.
void BM_ManagerRenameShared(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool away = state.range(1) == 1;
    YRyxSdkManager manager;
    std::vector<YRyxNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(manager.CreateYRyxNode("Joint"));
    const std::vector<std::string> own = ManagerBenchNames(count);
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
        {
            if (away) nodes[std::size_t(i)]->SetName(own[std::size_t(i)].c_str());
            nodes[std::size_t(i)]->SetInitialName("Model::Joint");
        }
    if (manager.FindYRyxNode("Model::Joint", count - 1) != nodes.back())
        state.SkipWithError("lost a node's place");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ManagerRenameShared)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ManagerClear(benchmark::State& state)
{
    // A third of N of each kind.
    const std::vector<std::string> names = ManagerBenchNames(int(state.range(0)) / 3);
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        MakeAll(manager, names);
        state.ResumeTiming();
        manager.Clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManagerClear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreshManagerAndScene(benchmark::State& state)
{
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
        {
            YRyxSdkManager manager;
            benchmark::DoNotOptimize(manager.CreateYRyxScene());
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FreshManagerAndScene)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
