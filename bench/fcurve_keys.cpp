// Curve key store: filling curves by each way of adding keys, and searching times among keys.
// Sizes: 100,000 keys for the in-order fills, 10,000 for reverse and random KeyAdd (each insert
// moves the keys after it), 100,000 KeyFind calls on a 100,000-key curve.
#include "fcurve/fcurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

using namespace ryxsdk_600;

namespace
{

constexpr int kFillKeys = 100000;
// Added in reverse, every key goes in front of all the earlier ones, so 10,000 keys cause 0 + 1 +
// ... + 9,999 = 49,995,000 key moves. The cost grows with the square of this number.
constexpr int kInsertKeys = 10000;
constexpr int kFindCalls = 100000;
constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

YTime Frame(std::int64_t i)
{
    return YTime(i * kFrame);
}

// bytes comes from the last iteration alone, while the item count covers the keys of all
// iterations.
void ReportMemory(benchmark::State& state, int keys, int bytes)
{
    state.counters["keys"] = keys;
    state.counters["bytes_per_key"] = static_cast<double>(bytes) / keys;
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_FillAppendFast(benchmark::State& state)
{
    int bytes = 0;
    for (auto _ : state)
    {
        // Read before the curve exists and again while it is still alive, so the difference
        // includes what the curve holds. The curve is destroyed at the end of the loop body, so
        // its destruction is timed too.
        const int before = GetRecordingMemory();
        YFCurve curve;
        for (int i = 0; i < kFillKeys; ++i)
            curve.KeyAppendFast(Frame(i), static_cast<float>(i));
        bytes = GetRecordingMemory() - before;
        benchmark::DoNotOptimize(curve.KeyGetCount());
    }
    ReportMemory(state, kFillKeys, bytes);
}
BENCHMARK(BM_FillAppendFast)->Unit(benchmark::kMillisecond);

void BM_FillBracketDirectWrites(benchmark::State& state)
{
    int bytes = 0;
    for (auto _ : state)
    {
        const int before = GetRecordingMemory();
        YFCurve curve;
        // The bracket opens with the final key count before any key is written through its
        // pointer, and closes with the same count. If it can't be opened, the program stops
        // instead of timing those writes.
        if (!curve.KeyModifyBegin(kFillKeys)) std::abort();
        for (int i = 0; i < kFillKeys; ++i)
            curve.KeyGetPtr(i)->Set(Frame(i), static_cast<float>(i));
        curve.KeyModifyEnd(kFillKeys);
        bytes = GetRecordingMemory() - before;
        benchmark::DoNotOptimize(curve.KeyGetCount());
    }
    ReportMemory(state, kFillKeys, bytes);
}
BENCHMARK(BM_FillBracketDirectWrites)->Unit(benchmark::kMillisecond);

// KeyAdd with the given time order (indices into a run of frames).
void FillByKeyAdd(benchmark::State& state, const std::vector<int>& order)
{
    // One key serves for all the adds: only its value changes, and the time goes to KeyAdd
    // separately.
    YFCurveKey key;
    key.Set(YTime(), 0.0f);
    int bytes = 0;
    for (auto _ : state)
    {
        const int before = GetRecordingMemory();
        YFCurve curve;
        // Carried from one add to the next, but back to 0 for each new curve, since an index into
        // the previous curve means nothing here.
        int hint = 0;
        for (int i : order)
        {
            key.SetValue(static_cast<float>(i));
            curve.KeyAdd(Frame(i), key, &hint);
        }
        bytes = GetRecordingMemory() - before;
        benchmark::DoNotOptimize(curve.KeyGetCount());
    }
    ReportMemory(state, static_cast<int>(order.size()), bytes);
}

void BM_FillKeyAddInOrder(benchmark::State& state)
{
    std::vector<int> order(kFillKeys);
    std::iota(order.begin(), order.end(), 0);
    FillByKeyAdd(state, order);
}
BENCHMARK(BM_FillKeyAddInOrder)->Unit(benchmark::kMillisecond);

void BM_FillKeyAddReverse(benchmark::State& state)
{
    std::vector<int> order(kInsertKeys);
    // Filling through reverse iterators puts 9,999 first and 0 last, so each new time lies before
    // all those already added.
    std::iota(order.rbegin(), order.rend(), 0);
    FillByKeyAdd(state, order);
}
BENCHMARK(BM_FillKeyAddReverse)->Unit(benchmark::kMillisecond);

void BM_FillKeyAddRandom(benchmark::State& state)
{
    std::vector<int> order(kInsertKeys);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives every run the same order.
    std::shuffle(order.begin(), order.end(), std::mt19937(13));
    FillByKeyAdd(state, order);
}
BENCHMARK(BM_FillKeyAddRandom)->Unit(benchmark::kMillisecond);

// A 100,000-key curve and 100,000 search times: random over its span, or every frame in order.
struct FindSetup
{
    YFCurve curve;
    std::vector<YTime> times;

    explicit FindSetup(bool random)
    {
        for (int i = 0; i < kFillKeys; ++i)
            curve.KeyAppendFast(Frame(i), static_cast<float>(i));
        std::mt19937_64 rng(7);
        // The last key is at frame 99,999 but the span is 100,000 frames, so a few random times
        // can fall after the last key.
        const std::uint64_t span = static_cast<std::uint64_t>(kFillKeys) * kFrame;
        // In order, call i looks half a frame after key i. This needs kFindCalls to be no larger
        // than kFillKeys, or the later times would all lie past the curve.
        for (int i = 0; i < kFindCalls; ++i)
            times.push_back(random ? YTime(static_cast<std::int64_t>(rng() % span))
                                   : Frame(i) + YTime(kFrame / 2));
    }
};

void BM_KeyFindRandomWithHint(benchmark::State& state)
{
    FindSetup setup(true);
    int hint = 0;
    for (auto _ : state)
        for (YTime t : setup.times)
            benchmark::DoNotOptimize(setup.curve.KeyFind(t, &hint));
    state.SetItemsProcessed(state.iterations() * kFindCalls);
}
BENCHMARK(BM_KeyFindRandomWithHint)->Unit(benchmark::kMillisecond);

void BM_KeyFindRandomWithoutHint(benchmark::State& state)
{
    // The same seed gives the same times as the run with a hint, so the two results can be
    // compared.
    FindSetup setup(true);
    for (auto _ : state)
        for (YTime t : setup.times)
            benchmark::DoNotOptimize(setup.curve.KeyFind(t));
    state.SetItemsProcessed(state.iterations() * kFindCalls);
}
BENCHMARK(BM_KeyFindRandomWithoutHint)->Unit(benchmark::kMillisecond);

// For comparison: the walk's own case, one step per call.
void BM_KeyFindSequentialWithHint(benchmark::State& state)
{
    FindSetup setup(false);
    for (auto _ : state)
    {
        // The times start again from frame 0 in each iteration, so the hint does too. Otherwise
        // the first search would start from where the last one ended, at the far end of the curve.
        int hint = 0;
        for (YTime t : setup.times)
            benchmark::DoNotOptimize(setup.curve.KeyFind(t, &hint));
    }
    state.SetItemsProcessed(state.iterations() * kFindCalls);
}
BENCHMARK(BM_KeyFindSequentialWithHint)->Unit(benchmark::kMillisecond);

} // namespace
