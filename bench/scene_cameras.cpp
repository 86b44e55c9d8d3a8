// Cameras, lights and camera switchers. Sizes 10x apart:
// - Attach and detach a camera, and a light, on a node with T = 100 and 1,000 takes (each take
//   gets and loses the attribute's channels; node and takes made untimed).
// - A switcher's camera names: N = 10,000 and 100,000 added one by one, then assigned (appended)
//   to another switcher.
// Each operation visits every take or name once, so times should grow about tenfold.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ryxsdk_600;

namespace
{

template <class Attribute> void AttachDetach(benchmark::State& state, Attribute* (YRyxSdkManager::*create)())
{
    const int takes = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Shot");
    for (int i = 1; i < takes; ++i)
        node->CreateTakeNode(("Take " + std::to_string(i)).c_str());
    Attribute* attribute = (manager.*create)();
    for (auto _ : state)
    {
        node->SetNodeAttribute(attribute);
        node->SetNodeAttribute(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * takes);
}

void BM_CameraAttachDetach(benchmark::State& state)
{
    AttachDetach(state, &YRyxSdkManager::CreateYRyxCamera);
}

void BM_LightAttachDetach(benchmark::State& state)
{
    AttachDetach(state, &YRyxSdkManager::CreateYRyxLight);
}

void BM_SwitcherNames(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        YRyxCameraSwitcher* switcher = manager.CreateYRyxCameraSwitcher();
        YRyxCameraSwitcher* copy = manager.CreateYRyxCameraSwitcher();
        for (int i = 0; i < count; ++i)
            switcher->AddCameraName("Producer Perspective");
        *copy = *switcher;
        benchmark::DoNotOptimize(copy->GetCameraName(unsigned(count) - 1));
        state.PauseTiming();
        manager.DestroyYRyxNodeAttribute(switcher);
        manager.DestroyYRyxNodeAttribute(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_CameraAttachDetach)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightAttachDetach)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitcherNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
