// What every import pays to be undone after a failure, over a caller's scene of N nodes on a take
// (1,000 and 10,000; nodes are large, so the scene is built once per size): noting the scene and
// keeping a read's result; noting it, setting aside what a clearing read would destroy and giving
// it back; noting it and taking out a failed read's N / 10 nodes. The counter "bytes/node" is the
// heap the note holds per node of the scene.
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxscenerestore.h"
#include "scene/yryxsdkmanager.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

using namespace ryxsdk_600;

namespace
{

struct RestoreScene
{
    explicit RestoreScene(int count)
    {
        YRyxNode* parent = scene->GetRootNode();
        for (int i = 0; i < count; ++i)
        {
            YRyxNode* node = manager.CreateYRyxNode(("Joint" + std::to_string(i)).c_str());
            // Chains of ten: the scene is neither flat nor one deep chain.
            (i % 10 == 0 ? scene->GetRootNode() : parent)->AddChild(node);
            parent = node;
        }
        scene->CreateTake("Walk");
        scene->SetCurrentTake("Walk");
    }
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
};

void NoteBytesPerNode(benchmark::State& state, YRyxScene& scene)
{
    const size_t before = mallinfo2().uordblks;
    YRyxSceneRestore restore(scene);
    const size_t held = mallinfo2().uordblks - before;
    restore.Keep();
    state.counters["bytes/node"] = double(held) / double(state.range(0));
}

void NoteAndKeep(benchmark::State& state)
{
    RestoreScene scene(int(state.range(0)));
    for (auto _ : state)
    {
        YRyxSceneRestore restore(*scene.scene);
        restore.Keep();
    }
    NoteBytesPerNode(state, *scene.scene);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NoteAndKeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void SetAsideAndGiveBack(benchmark::State& state)
{
    RestoreScene scene(int(state.range(0)));
    for (auto _ : state)
    {
        YRyxSceneRestore restore(*scene.scene);
        restore.SetAside();
        restore.Restore();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SetAsideAndGiveBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void TakeOutAFailedRead(benchmark::State& state)
{
    RestoreScene scene(int(state.range(0)));
    YRyxNode* root = scene.scene->GetRootNode();
    for (auto _ : state)
    {
        YRyxSceneRestore restore(*scene.scene);
        state.PauseTiming();
        YRyxNode* read = scene.manager.CreateYRyxNode("Read");
        root->AddChild(read);
        for (int i = 0; i < state.range(0) / 10; ++i)
            read->AddChild(scene.manager.CreateYRyxNode(("Read" + std::to_string(i)).c_str()));
        state.ResumeTiming();
        restore.Restore();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TakeOutAFailedRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
