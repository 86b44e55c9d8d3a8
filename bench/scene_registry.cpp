// Scene registry, finders and renaming. Sizes N = 10,000 and 100,000 (moves: subtrees of 1,000
// and 10,000 nodes into scenes of 10,000 and 100,000 nodes, whose size should not matter).
// - Build: N nodes linked one AddChild at a time under a registry's root, flat (all under the
//   root) and balanced (ten children per node, parents first); node creation not timed.
// - Move: a subtree linked under the scene's root and taken out again.
// - Duplicate-name finder over an N-node scene, with the registry (the new-root check, which
//   compares with the registry's whole tree) and without.
// - FillNodeArray (registry order and pre-order) and ValidateName over an N-node registry.
// - N names through each renaming strategy: a tenth of them distinct, the rest repeats and case
//   variants.
// Every operation is linear in N (ValidateName n log n), so times should grow about tenfold.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<YRyxNode*> MakeNodes(YRyxSdkManager& manager, int count, const char* prefix)
{
    std::vector<YRyxNode*> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        nodes[std::size_t(i)] = manager.CreateYRyxNode((prefix + std::to_string(i)).c_str());
    return nodes;
}

// Links the nodes under the top: flat, or ten children per node in breadth-first order.
void Link(YRyxNode* top, const std::vector<YRyxNode*>& nodes, bool balanced)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        YRyxNode* parent = !balanced || i < 10 ? top : nodes[i / 10 - 1];
        parent->AddChild(nodes[i]);
    }
}

void BM_Build(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool balanced = state.range(1) != 0;
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto entity = std::make_unique<YRyxEntity>(manager);
        std::vector<YRyxNode*> nodes = MakeNodes(manager, count, "Node");
        state.ResumeTiming();
        Link(entity->GetRootNode(), nodes, balanced);
        benchmark::DoNotOptimize(entity->GetNodeCount());
        state.PauseTiming();
        entity.reset();
        manager.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MoveSubtree(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxEntity entity(manager);
    Link(entity.GetRootNode(), MakeNodes(manager, int(state.range(1)), "Scene"), true);
    YRyxNode* top = manager.CreateYRyxNode("Moved");
    Link(top, MakeNodes(manager, count - 1, "Part"), true);
    for (auto _ : state)
    {
        entity.GetRootNode()->AddChild(top);
        entity.GetRootNode()->RemoveChild(top);
        benchmark::DoNotOptimize(entity.GetNode(entity.GetNodeCount() - 1));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

class SceneFixture
{
public:
    explicit SceneFixture(int count) : entity(manager)
    {
        Link(entity.GetRootNode(), MakeNodes(manager, count, "Node"), true);
    }
    YRyxSdkManager manager;
    YRyxEntity entity;
};

void BM_DuplicateFinder(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool withRegistry = state.range(1) != 0;
    SceneFixture scene(count);
    YRyxEntity other(scene.manager);
    for (auto _ : state)
    {
        YRyxNodeFinderDuplicateName finder(withRegistry ? &other : nullptr);
        benchmark::DoNotOptimize(finder.Apply(scene.entity.GetRootNode()).GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FillNodeArray(benchmark::State& state)
{
    const int count = int(state.range(0));
    SceneFixture scene(count);
    for (int i = 0; i < scene.entity.GetNodeCount(); i += 2)
        scene.entity.GetNode(i)->SetNodeAttribute(scene.manager.CreateYRyxMarker());
    YArrayTemplate<YRyxNode*> list;
    for (auto _ : state)
    {
        scene.entity.FillNodeArray(list, YRyxNodeAttribute::eMarker, state.range(1) != 0);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ValidateName(benchmark::State& state)
{
    const int count = int(state.range(0));
    SceneFixture scene(count);
    YRyxNode* probe = scene.manager.CreateYRyxNode("Probe");
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.entity.ValidateNewName(*probe, "Model::Node77"));
    state.SetItemsProcessed(state.iterations() * count);
}

std::vector<std::string> Names(int count)
{
    static const char* const kCases[] = {"Joint", "JOINT", "joint", "Joint"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(kCases[i % 4] + std::to_string(i / 10));
    return names;
}

template <class MakeStrategy> void RunNames(benchmark::State& state, MakeStrategy make)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = Names(count);
    for (auto _ : state)
    {
        auto strategy = make();
        for (const std::string& text : names)
        {
            YName name(text.c_str());
            benchmark::DoNotOptimize(strategy->Rename(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_NumberStrategy(benchmark::State& state)
{
    RunNames(state, [] { return std::make_unique<YNumberRenamingStrategy>(); });
}

void BM_PluginStrategy(benchmark::State& state)
{
    const auto mode = YRyxPluginRenamingStrategy::EMode(state.range(1));
    const auto type = YRyxPluginRenamingStrategy::EClashType(state.range(2));
    RunNames(state,
             [mode, type]
             {
                 auto strategy = std::make_unique<YRyxPluginRenamingStrategy>(mode, true);
                 strategy->SetClashSoverType(type);
                 return strategy;
             });
}

} // namespace

BENCHMARK(BM_Build)->ArgsProduct({{10000, 100000}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveSubtree)->ArgsProduct({{1000, 10000}, {10000, 100000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateFinder)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillNodeArray)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberStrategy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginStrategy)
    ->ArgsProduct({{10000, 100000}, {0, 1}, {0, 2}})
    ->Unit(benchmark::kMillisecond);
