// Curve span replacement and deletion in the middle of a long curve. Size: a 100,000-key curve
// (30 keys a second) whose 10,000-key span from key 45,000 to key 54,999 is replaced by a
// 10,000-key source (plain, Euler with inside and after offsets, quaternion), or deleted by times.
// Each iteration starts from a fresh copy of the curve (copy not timed).
#include "fcurve/fcurve.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace ryxsdk_600;

namespace
{

constexpr int kCurveKeys = 100000;
constexpr int kSpanKeys = 10000;
constexpr int kSpanFirst = 45000;
constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

YTime Frame(std::int64_t i)
{
    return YTime(i * kFrame);
}

const YTime kStart = Frame(kSpanFirst);
const YTime kStop = Frame(kSpanFirst + kSpanKeys - 1);

struct Curves
{
    YFCurve curve;
    YFCurve source;
    Curves()
    {
        for (int i = 0; i < kCurveKeys; ++i)
            curve.KeyAppendFast(Frame(i), static_cast<float>(i % 360));
        for (int i = 0; i < kSpanKeys; ++i)
            source.KeyAppendFast(Frame(kSpanFirst + i), static_cast<float>(i % 90) * 0.5f);
    }
};

Curves& Shared()
{
    static Curves curves;
    return curves;
}

// Reaches the key-by-key form of the replacement, for comparison.
struct KeyByKeyCurve : YFCurve
{
    void ReplaceKeyByKey(YFCurve* source, YTime start, YTime stop)
    {
        ReplaceSpan(source, start, stop, ReplaceOptions(), false);
    }
};

template <class Curve, class Operation> void Run(benchmark::State& state, Operation operation)
{
    Curves& shared = Shared();
    Curve curve;
    for (auto _ : state)
    {
        state.PauseTiming();
        curve.CopyFrom(shared.curve, true);
        state.ResumeTiming();
        operation(curve, shared.source);
        benchmark::DoNotOptimize(curve.KeyGetCount());
    }
    state.counters["curve_keys"] = kCurveKeys;
    state.counters["span_keys"] = kSpanKeys;
    state.SetItemsProcessed(state.iterations() * kSpanKeys);
}

void BM_ReplacePlain(benchmark::State& state)
{
    Run<YFCurve>(state, [](YFCurve& c, YFCurve& s) { c.Replace(&s, kStart, kStop, true, false); });
}
BENCHMARK(BM_ReplacePlain)->Unit(benchmark::kMillisecond);

void BM_ReplaceEulerWithOffsets(benchmark::State& state)
{
    Run<YFCurve>(state, [](YFCurve& c, YFCurve& s)
                 { c.ReplaceForEulerXYZ(&s, kStart, kStop, 360.0f, 360.0f, false, false, true, false); });
}
BENCHMARK(BM_ReplaceEulerWithOffsets)->Unit(benchmark::kMillisecond);

void BM_ReplaceQuaternion(benchmark::State& state)
{
    Run<YFCurve>(state, [](YFCurve& c, YFCurve& s)
                 { c.ReplaceForQuaternion(&s, kStart, kStop, 1.0f, -1.0f, true, false); });
}
BENCHMARK(BM_ReplaceQuaternion)->Unit(benchmark::kMillisecond);

void BM_DeleteSpanByTimes(benchmark::State& state)
{
    // The same keys as the replacement deletes: from start minus one tick to stop plus one tick.
    Run<YFCurve>(state, [](YFCurve& c, YFCurve&)
                 { c.Delete(YTimeSubSat(kStart, YTime(1)), YTimeAddSat(kStop, YTime(1))); });
}
BENCHMARK(BM_DeleteSpanByTimes)->Unit(benchmark::kMillisecond);

// Each added key moves the 45,000 keys after the span: for comparison with the block insertion.
void BM_ReplacePlainKeyByKey(benchmark::State& state)
{
    Run<KeyByKeyCurve>(state, [](KeyByKeyCurve& c, YFCurve& s) { c.ReplaceKeyByKey(&s, kStart, kStop); });
}
BENCHMARK(BM_ReplacePlainKeyByKey)->Unit(benchmark::kMillisecond);

} // namespace
