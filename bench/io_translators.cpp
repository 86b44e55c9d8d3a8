// The checks and preprocessing of the translator bases over N top nodes (1,000 and 10,000; nodes
// are large, so the scene is built once per size and only the operation is timed):
// duplicate-name and blank-in-name checks over the tree, and an import's preprocessing with the
// question whether each node needs a pattern root, as the host import asks it for every node (with
// and without the preprocessing).
#include "io/yryxpluginbase.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

struct Checks : YRyxReader, YRyxWriter
{
    explicit Checks(YRyxSdkManager& manager) : YRyxReader(manager), YRyxWriter(manager) {}
    bool FileOpen(const char*) override { return false; }
    bool FileCreate(const char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    YStreamOptions* GetReadOptions(bool) override { return nullptr; }
    YStreamOptions* GetWriteOptions() override { return nullptr; }
    bool Read(YRyxScene&, YStreamOptions*) override { return false; }
    bool Write(YRyxScene&, YStreamOptions*) override { return false; }
};

struct IdentityImport : YRyxPluginImportBase
{
    void ComputeWorldTransform(YgeAMatrix&) override {}
};

// A pattern root holding N nodes, every tenth name taken twice and holding a blank.
struct Scene
{
    explicit Scene(int count)
    {
        pattern = manager.CreateYRyxNode("Ryx_Root");
        scene->GetRootNode()->AddChild(pattern);
        for (int i = 0; i < count; ++i)
        {
            const std::string name = i % 10 == 0 ? "Joint " + std::to_string(i / 10) : "Joint" + std::to_string(i);
            YRyxNode* node = manager.CreateYRyxNode(name.c_str());
            pattern->AddChild(node);
            nodes.push_back(node);
        }
    }
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* pattern;
    std::vector<YRyxNode*> nodes;
};

void NameChecks(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    Checks checks(scene.manager);
    for (auto _ : state)
    {
        YString message;
        benchmark::DoNotOptimize(checks.CheckDuplicateNodeNames(scene.pattern, message));
        benchmark::DoNotOptimize(checks.CheckSpaceInNodeNameRecursive(scene.pattern, message));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NameChecks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void PreprocessAndAsk(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state)
    {
        IdentityImport import;
        import.Preprocess(scene.scene->GetRootNode());
        int needed = 0;
        for (YRyxNode* node : scene.nodes) needed += import.NeedRyxRoot(node);
        benchmark::DoNotOptimize(needed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PreprocessAndAsk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
// The question alone, after one preprocessing: hash lookups, so it should grow with N.
void AskOnly(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    IdentityImport import;
    import.Preprocess(scene.scene->GetRootNode());
    for (auto _ : state)
    {
        int needed = 0;
        for (YRyxNode* node : scene.nodes) needed += import.NeedRyxRoot(node);
        benchmark::DoNotOptimize(needed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AskOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
