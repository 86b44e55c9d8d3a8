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
// manager's destruction) is timed apart, per node (release_us_per_node). Allocation and free calls
// per node are counted (alloc_calls_per_node, frees_per_node, release_frees_per_node) by this
// program's own malloc, which forwards to the C library's.
// The yardstick rows (RunNodes/EmptyYardstick) make the same number and sizes of allocations as the
// empty nodes did, window by window (the sizes asked for while nodes 5,000 to 5,099 were made, again
// and again), each block written over once as a constructor would, then free them all: the time
// growth the allocator and the memory give without the object model. Both kinds of row also give the
// page faults and the system time of the making per node (faults_per_node, sys_us_per_node).
#include "fcurve/fcurve.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);
}

namespace
{

// Calls counted since the start, and the sizes asked for while recording (a fixed buffer: the
// record itself allocates nothing).
std::atomic<std::uint64_t> gAllocCalls{0};
std::atomic<std::uint64_t> gFreeCalls{0};
constexpr std::size_t kRecordCapacity = 1 << 16;
std::size_t gRecorded[kRecordCapacity];
std::atomic<std::size_t> gRecordCount{0};
std::atomic<bool> gRecording{false};

void Counted(std::size_t size)
{
    gAllocCalls.fetch_add(1, std::memory_order_relaxed);
    if (!gRecording.load(std::memory_order_relaxed)) return;
    const std::size_t at = gRecordCount.fetch_add(1, std::memory_order_relaxed);
    if (at < kRecordCapacity) gRecorded[at] = size;
}

} // namespace

extern "C" {
void* malloc(size_t size)
{
    Counted(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Counted(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size)
{
    // A growth or a first allocation is an allocation call; a shrink to nothing, a free.
    if (size) Counted(size);
    if (memory && !size) gFreeCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    Counted(size);
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size)
{
    Counted(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, size_t alignment, size_t size)
{
    Counted(size);
    void* made = __libc_memalign(alignment, size);
    if (!made) return ENOMEM;
    *memory = made;
    return 0;
}
void free(void* memory)
{
    if (memory) gFreeCalls.fetch_add(1, std::memory_order_relaxed);
    __libc_free(memory);
}
}

namespace
{

double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Minor page faults and system seconds so far.
struct Usage
{
    double faults = 0.0;
    double systemSeconds = 0.0;
};
Usage UsageNow()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {double(usage.ru_minflt), double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6};
}

enum class NodeKind
{
    Empty,
    Animated,
    UserProperties,
    EmptyYardstick,
};

// The window of nodes whose allocation sizes the yardstick replays.
constexpr int kRecordFrom = 5000;
constexpr int kRecordNodes = 100;

// The 10,000-node figures of each kind: the 100,000-node run reports its growth over them.
struct Figures
{
    double seconds = 0.0;
    double bytes = 0.0;
    double faults = 0.0;
    double systemSeconds = 0.0;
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

// The empty nodes' allocations without the object model: the window's sizes, replayed until as
// many nodes' worth are made, then freed in the order made.
void RunYardstick(int count, Figures& figures, double& releaseSeconds)
{
    const std::size_t recorded = std::min(gRecordCount.load(), kRecordCapacity);
    if (recorded == 0) std::abort();
    std::vector<void*> blocks;
    blocks.reserve(recorded * std::size_t(count / kRecordNodes));
    const double before = HeapBytes();
    const Usage usageBefore = UsageNow();
    const auto start = std::chrono::steady_clock::now();
    for (int window = 0; window < count / kRecordNodes; ++window)
        for (std::size_t i = 0; i < recorded; ++i)
        {
            void* block = std::malloc(gRecorded[i]);
            if (!block) std::abort();
            // Not zero: a zeroing after malloc may become a calloc that skips fresh pages.
            std::memset(block, 0x5A, gRecorded[i]);
            blocks.push_back(block);
        }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage usageAfter = UsageNow();
    figures.faults = usageAfter.faults - usageBefore.faults;
    figures.systemSeconds = usageAfter.systemSeconds - usageBefore.systemSeconds;
    figures.bytes = HeapBytes() - before;
    const auto releaseStart = std::chrono::steady_clock::now();
    for (void* block : blocks)
        std::free(block);
    releaseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
}

void RunNodes(benchmark::State& state, NodeKind kind)
{
    const int count = int(state.range(0));
    Figures figures;
    double releaseSeconds = 0.0;
    std::uint64_t allocCalls = 0;
    std::uint64_t frees = 0;
    std::uint64_t releaseFrees = 0;
    for (auto _ : state)
    {
        if (kind == NodeKind::EmptyYardstick)
        {
            RunYardstick(count, figures, releaseSeconds);
            state.SetIterationTime(figures.seconds);
            continue;
        }
        auto made = std::make_unique<YRyxSdkManager>();
        YRyxSdkManager& manager = *made;
        YRyxNode* root = manager.CreateYRyxScene()->GetRootNode();
        char name[32];
        const double before = HeapBytes();
        const std::uint64_t allocsBefore = gAllocCalls.load();
        const std::uint64_t freesBefore = gFreeCalls.load();
        const bool record = kind == NodeKind::Empty && count >= kRecordFrom + kRecordNodes;
        const Usage usageBefore = UsageNow();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
        {
            if (record && i == kRecordFrom)
            {
                gRecordCount = 0;
                gRecording = true;
            }
            if (record && i == kRecordFrom + kRecordNodes) gRecording = false;
            std::snprintf(name, sizeof name, "Node %d", i);
            YRyxNode* node = manager.CreateYRyxNode(name);
            root->AddChild(node);
            if (kind == NodeKind::Animated) KeyNineCurves(node);
            if (kind == NodeKind::UserProperties) AddUserProperties(manager, node);
        }
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Usage usageAfter = UsageNow();
        figures.faults = usageAfter.faults - usageBefore.faults;
        figures.systemSeconds = usageAfter.systemSeconds - usageBefore.systemSeconds;
        figures.bytes = HeapBytes() - before;
        allocCalls = gAllocCalls.load() - allocsBefore;
        frees = gFreeCalls.load() - freesBefore;
        state.SetIterationTime(figures.seconds);
        if (root->GetChildCount(false) != count) std::abort();
        const std::uint64_t releaseFreesBefore = gFreeCalls.load();
        const auto releaseStart = std::chrono::steady_clock::now();
        made.reset();
        releaseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
        releaseFrees = gFreeCalls.load() - releaseFreesBefore;
    }
    // Every run starts from fresh pages, as a program that loads a file does.
    malloc_trim(0);
    Measured()[kind][count] = figures;
    state.counters["bytes_per_node"] = figures.bytes / count;
    state.counters["us_per_node"] = figures.seconds * 1e6 / count;
    state.counters["release_us_per_node"] = releaseSeconds * 1e6 / count;
    state.counters["faults_per_node"] = figures.faults / count;
    state.counters["sys_us_per_node"] = figures.systemSeconds * 1e6 / count;
    if (kind != NodeKind::EmptyYardstick)
    {
        state.counters["alloc_calls_per_node"] = double(allocCalls) / count;
        state.counters["frees_per_node"] = double(frees) / count;
        state.counters["release_frees_per_node"] = double(releaseFrees) / count;
    }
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
        if (!curve->KeyModifyBegin(count)) std::abort();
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
        {"RunNodes/EmptyYardstick", NodeKind::EmptyYardstick},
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
