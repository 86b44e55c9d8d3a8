// The stand-in host's scene at the sizes an export meets: 5,000 and 50,000 hierarchy nodes (joint
// chains of ten under their own groups, each joint keyed on one channel). Loading the scene text,
// walking every path as the export does, resolving every path by name, reading plugs and
// transformations, asking a selection of half the paths, listing the scene, and the collections a file
// can make long: one parent's children, one array's elements, one curve's keys, one chain of
// connections. The time per item should stay flat between the two sizes.
#include <benchmark/benchmark.h>

#include "sornapi/sornapi.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
HHost& host()
{
    return HHost::instance();
}

std::string sceneText(int nodes)
{
    std::string text;
    for (int chain = 0; chain < nodes / 10; ++chain)
    {
        std::string parent = "|g" + std::to_string(chain);
        text += "node transform g" + std::to_string(chain) + "\n";
        for (int j = 1; j < 10; ++j)
        {
            const std::string name = "j" + std::to_string(j);
            text += "node joint " + name + " -parent " + parent + "\n";
            parent += "|" + name;
            text += "set " + parent + ".translate 1 0 0\n";
            const std::string curve = "c" + std::to_string(chain) + "_" + name;
            text += "curve " + curve + "\nkey " + curve + " 0 0\nkey " + curve + " 1 1.5\n";
            text += "connect " + curve + ".output " + parent + ".rotateZ\n";
        }
    }
    return text;
}

void load(int nodes)
{
    host().resetSession();
    std::string error;
    if (!HSceneFile::load(sceneText(nodes), error)) throw std::runtime_error(error);
}

std::vector<HDagPath> allPaths()
{
    std::vector<HDagPath> paths;
    for (HItDag it; !it.isDone(); it.next())
    {
        HDagPath path;
        it.getPath(path);
        paths.push_back(path);
    }
    return paths;
}

// Loads the text into a fresh scene on every iteration; n items each time.
void loadEachTime(benchmark::State& state, const std::string& text, int n)
{
    for (auto _ : state)
    {
        host().resetSession();
        std::string error;
        benchmark::DoNotOptimize(HSceneFile::load(text, error));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_LoadSceneText(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = sceneText(n);
    loadEachTime(state, text, n);
}
BENCHMARK(BM_LoadSceneText)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The export's scene walk: every path, its full name, its kind tests.
void BM_WalkPathsAsTheExportDoes(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    for (auto _ : state)
        for (HItDag it; !it.isDone(); it.next())
        {
            HDagPath path;
            it.getPath(path);
            benchmark::DoNotOptimize(path.fullPathName());
            benchmark::DoNotOptimize(path.hasFn(HFn::kMesh) || path.hasFn(HFn::kCamera) ||
                                     path.hasFn(HFn::kTransform));
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WalkPathsAsTheExportDoes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ResolveEveryPath(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    std::vector<std::string> names;
    for (const HDagPath& path : allPaths())
        names.push_back(path.fullPathName().str());
    for (auto _ : state)
        for (const std::string& name : names)
        {
            std::uint64_t serial = 0;
            HNodePath nodes;
            std::string error;
            benchmark::DoNotOptimize(host().scene().resolve(name, serial, nodes, error));
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResolveEveryPath)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Plugs and transformations of every node, the animated channel read through its curve.
void BM_ReadPlugsAndTransformations(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    const std::vector<HDagPath> paths = allPaths();
    for (auto _ : state)
        for (const HDagPath& path : paths)
        {
            HFnTransform fn(path);
            benchmark::DoNotOptimize(fn.findPlug("rotateZ").asDouble());
            benchmark::DoNotOptimize(fn.transformation().asMatrix());
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadPlugsAndTransformations)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SelectionHasItem(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    const std::vector<HDagPath> paths = allPaths();
    HSelectionList selection;
    for (std::size_t i = 0; i < paths.size(); i += 2)
        selection.add(paths[i]);
    for (auto _ : state)
        for (const HDagPath& path : paths)
            benchmark::DoNotOptimize(selection.hasItem(path));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SelectionHasItem)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ListScene(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(HSceneFile::listing());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListScene)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Long collections inside one object: children of one parent, elements of one array, keys of one
// curve, a chain of connections walked downstream.
void BM_OneParentsChildren(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "node transform top\n";
    for (int i = 0; i < n; ++i)
        text += "node transform c" + std::to_string(i) + " -parent |top\n";
    loadEachTime(state, text, n);
}
BENCHMARK(BM_OneParentsChildren)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ArrayElementsAndCurveKeys(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "node node n\nattr n weights double -array\ncurve k\n";
    for (int i = 0; i < n; ++i)
    {
        const std::string index = std::to_string(i);
        text += "set n.weights[" + index + "] 0.5\nkey k " + index + " " + index + "\n";
    }
    loadEachTime(state, text, n);
}
BENCHMARK(BM_ArrayElementsAndCurveKeys)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DependencyChainWalk(benchmark::State& state)
{
    const int n = int(state.range(0));
    host().resetSession();
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "node node n" + std::to_string(i) + "\nattr n" + std::to_string(i) + " x double\n";
    for (int i = 1; i < n; ++i)
        text += "connect n" + std::to_string(i - 1) + ".x n" + std::to_string(i) + ".x\n";
    std::string error;
    HSceneFile::load(text, error);
    std::uint64_t serial = 0;
    HNodePath none;
    host().scene().resolve("n0", serial, none, error);
    const HObject root = host().scene().node(serial)->object();
    for (auto _ : state)
    {
        int reached = 0;
        for (HItDependencyGraph it(root, HFn::kInvalid, HItDependencyGraph::kDownstream,
                                   HItDependencyGraph::kBreadthFirst, HItDependencyGraph::kPlugLevel);
             !it.isDone(); it.next())
            ++reached;
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DependencyChainWalk)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
} // namespace
