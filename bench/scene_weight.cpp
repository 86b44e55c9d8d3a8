// Scene model weight: heap bytes and time per node, the figures that decide the memory and speed of
// every file read. Nodes are made by the SDK manager and added under a scene's root node, N =
// 10,000 and 100,000:
// - empty: a node as made;
// - animated: a node whose default take gets one key on each of its nine transform curves;
// - user properties: a node with three animatable user properties attached (real, colour, bool).
// Also the bytes per key of a curve of 1,000,000 keys. Bytes come from the allocator's own
// accounting (mallinfo2: bytes in use, mapped blocks included), time from the wall clock over
// the making and adding alone; each size runs once. The 100,000-node lines also give the growth
// over the 10,000-node line (ideally 10 for both time and bytes). The release of the scene (the
// manager's destruction) is timed apart, per node (release_us_per_node).
#include "fcurve/fcurve.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

namespace
{

double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

enum class NodeKind
{
    Empty,
    Animated,
    UserProperties,
};

// The 10,000-node figures of each kind: the 100,000-node run reports its growth over them.
struct Figures
{
    double seconds = 0.0;
    double bytes = 0.0;
};
std::map<NodeKind, std::map<int, Figures>>& Measured()
{
    static std::map<NodeKind, std::map<int, Figures>> measured;
    return measured;
}

void KeyNineCurves(YRyxNode* node)
{
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    YFCurve* curves[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                         take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                         take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()};
    for (YFCurve* curve : curves)
    {
        if (!curve) std::abort();
        curve->KeySetValue(curve->KeyAdd(YTime(0)), 1.0f);
    }
}

void AddUserProperties(YRyxSdkManager& manager, YRyxNode* node)
{
    static const char* const kTypes[] = {"Real", "Color", "Bool"};
    static const char* const kNames[] = {"Gain", "Tint", "Flag"};
    for (int i = 0; i < 3; ++i)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(kNames[i], kTypes[i], "");
        property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
        node->AddProperty(property);
    }
}

void RunNodes(benchmark::State& state, NodeKind kind)
{
    const int count = int(state.range(0));
    Figures figures;
    double releaseSeconds = 0.0;
    for (auto _ : state)
    {
        auto made = std::make_unique<YRyxSdkManager>();
        YRyxSdkManager& manager = *made;
        YRyxNode* root = manager.CreateYRyxScene()->GetRootNode();
        char name[32];
        const double before = HeapBytes();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
        {
            std::snprintf(name, sizeof name, "Node %d", i);
            YRyxNode* node = manager.CreateYRyxNode(name);
            root->AddChild(node);
            if (kind == NodeKind::Animated) KeyNineCurves(node);
            if (kind == NodeKind::UserProperties) AddUserProperties(manager, node);
        }
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.bytes = HeapBytes() - before;
        state.SetIterationTime(figures.seconds);
        if (root->GetChildCount(false) != count) std::abort();
        const auto releaseStart = std::chrono::steady_clock::now();
        made.reset();
        releaseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
    }
    // Every run starts from fresh pages, as a program that loads a file does.
    malloc_trim(0);
    Measured()[kind][count] = figures;
    state.counters["bytes_per_node"] = figures.bytes / count;
    state.counters["us_per_node"] = figures.seconds * 1e6 / count;
    state.counters["release_us_per_node"] = releaseSeconds * 1e6 / count;
    const auto tenth = Measured()[kind].find(count / 10);
    if (tenth != Measured()[kind].end())
    {
        state.counters["time_growth"] = figures.seconds / tenth->second.seconds;
        state.counters["bytes_growth"] = figures.bytes / tenth->second.bytes;
    }
}

void BM_CurveKeys(benchmark::State& state)
{
    const int count = int(state.range(0));
    double bytes = 0.0;
    for (auto _ : state)
    {
        const double before = HeapBytes();
        YFCurve* curve = YFCurveCreate();
        curve->KeyModifyBegin(count);
        for (int i = 0; i < count; ++i)
            curve->KeyGetPtr(i)->Set(YTime(std::int64_t(i) * (YTime::kTicksPerSecond / 30)), float(i % 100));
        curve->KeyModifyEnd(count);
        bytes = HeapBytes() - before;
        curve->Destroy();
    }
    state.counters["bytes_per_key"] = bytes / count;
}

// Each kind at the smaller size first: the larger one reports its growth over it.
[[maybe_unused]] const bool kRegistered = []
{
    const std::pair<const char*, NodeKind> kinds[] = {
        {"RunNodes/Empty", NodeKind::Empty},
        {"RunNodes/Animated", NodeKind::Animated},
        {"RunNodes/UserProperties", NodeKind::UserProperties},
    };
    for (const auto& [name, kind] : kinds)
        benchmark::RegisterBenchmark(name, RunNodes, kind)
            ->Arg(10000)
            ->Arg(100000)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();
BENCHMARK(BM_CurveKeys)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
