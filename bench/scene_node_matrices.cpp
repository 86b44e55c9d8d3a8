// Node matrices and pivot conversion, each at two sizes 10x apart:
// - a forced GetGlobalMatrix (every node of the hierarchy recomputed once) on a balanced hierarchy
//   (8 children per node) of 10,000 and 100,000 nodes, and on a chain 1,000, 10,000 and 100,000 deep
//   (a node takes about 50 KB: the largest sizes need some 5 GB);
// - GetGlobalFromCurrentTake for every node of an animated rig (balanced, 4 children per node) of
//   100 and 1,000 nodes at 1,000 increasing times (the current-take cache holds one time and
//   reuses the channel hints);
// - ConvertPivotAnimationRecursive on a 100-node rig with 6 minutes and 1 hour of animation (a key
//   a second on the translation and rotation), sampled at 30 frames per second, with a
//   pre-rotation to convert and key reduction on. The rig is rebuilt outside the timing.
// Times should grow about tenfold with the size.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/benchutil.h"
#include "fcurve/yfcurve.h"

using namespace ryxsdk_600;

namespace
{

// Nodes in breadth-first order: node i's parent is node (i - 1) / branching.
std::vector<YRyxNode*> MakeTree(YRyxSdkManager& manager, int count, int branching)
{
    std::vector<YRyxNode*> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        nodes[std::size_t(i)] = manager.CreateYRyxNode("Node");
        nodes[std::size_t(i)]->SetDefaultT(YRyxVector4(1, 0.5, 0));
        nodes[std::size_t(i)]->SetDefaultR(YRyxVector4(0, 0, 10));
        nodes[std::size_t(i)]->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
        nodes[std::size_t(i)]->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(0, 1, 0));
        if (i > 0) nodes[std::size_t((i - 1) / branching)]->AddChild(nodes[std::size_t(i)]);
    }
    return nodes;
}

void BM_ForcedGlobalMatrix(benchmark::State& state, int branching)
{
    YRyxSdkManager manager;
    ryxbench::ResetPeakMemory();
    std::vector<YRyxNode*> nodes = MakeTree(manager, int(state.range(0)), branching);
    state.counters["setupMB"] = ryxbench::PeakMemoryMB();
    YRyxNode* last = nodes.back();
    for (auto _ : state)
        benchmark::DoNotOptimize(last->GetGlobalMatrix(YRyxNode::eSourceSet, true).mData[12]);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ForcedGlobalMatrixBalanced(benchmark::State& state)
{
    BM_ForcedGlobalMatrix(state, 8);
}

void BM_ForcedGlobalMatrixChain(benchmark::State& state)
{
    BM_ForcedGlobalMatrix(state, 1);
}

void AddKey(YFCurve* curve, YTime time, float value)
{
    curve->KeySetValue(curve->KeyAdd(time), value);
}

// Every node of the tree keyed once a second over the span in a take "Walk", made current.
void Animate(const std::vector<YRyxNode*>& nodes, double seconds)
{
    for (std::size_t n = 0; n < nodes.size(); ++n)
    {
        YRyxNode* node = nodes[n];
        node->CreateTakeNode("Walk");
        node->SetCurrentTakeNode("Walk");
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* curves[] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetEulerRotationX(),
                             take->GetEulerRotationY(), take->GetEulerRotationZ()};
        for (int c = 0; c < 5; ++c)
        {
            curves[c]->KeyModifyBegin();
            for (int s = 0; s <= int(seconds); ++s)
            {
                YTime time;
                time.SetSecondDouble(s);
                AddKey(curves[c], time, float(30.0 * std::sin(0.7 * s + double(n) + c)));
            }
            curves[c]->KeyModifyEnd();
        }
    }
}

void BM_GlobalFromCurrentTake(benchmark::State& state)
{
    YRyxSdkManager manager;
    std::vector<YRyxNode*> nodes = MakeTree(manager, int(state.range(0)), 4);
    Animate(nodes, 40.0);
    YTime frame;
    frame.SetSecondDouble(1.0 / 30.0);
    for (auto _ : state)
    {
        YTime time;
        for (int k = 0; k < 1000; ++k)
        {
            for (YRyxNode* node : nodes)
                benchmark::DoNotOptimize(node->GetGlobalFromCurrentTake(time).mMatrix.mData[12]);
            time = time + frame;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000);
}

void BM_ConvertPivotAnimationRecursive(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YRyxNode*> nodes = MakeTree(manager, 100, 4);
        Animate(nodes, seconds);
        for (YRyxNode* node : nodes)
        {
            node->SetRotationActive(true);
            node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 30));
        }
        ryxbench::ResetPeakMemory();
        state.ResumeTiming();
        nodes.front()->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, 30.0, true);
        state.PauseTiming();
        state.counters["peakMB"] = ryxbench::PeakMemoryMB();
        state.counters["keys"] = nodes.back()->GetCurrentTakeNode()->GetEulerRotationX()->KeyGetCount();
        manager.Clear();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ForcedGlobalMatrixBalanced)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForcedGlobalMatrixChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalFromCurrentTake)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPivotAnimationRecursive)->Arg(360)->Arg(3600)->Unit(benchmark::kMillisecond)->Iterations(1);
