// Text and container hot paths: building a long YString by appends, and YCharPtrSet name lookups
// with insertions in bulk versus interleaved with lookups.
#include "foundation/ycharptrseta.h"
#include "foundation/ystringa.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Times three workloads on fresh containers, so construction and destruction count in each
// iteration along with the work. The text benchmark appends a fixed total in pieces whose size is
// the argument. Both set benchmarks draw on one shared, immutable list of names and do the same
// number of adds and lookups, so their times differ by the order of operations and by which names
// are looked up.
constexpr unsigned kTextBytes = 100 * 1024;
constexpr int kKeys = 100000;

void AppendChunks(benchmark::State& state)
{
    const unsigned chunk = static_cast<unsigned>(state.range(0));
    const std::string piece(chunk, 'x');
    for (auto _ : state)
    {
        YString text;
        // The chunk must be nonzero and divide kTextBytes: 64 gives exactly 1600 appends, matching
        // the item count below, while 1000 would append 103 times but count 102.
        for (unsigned done = 0; done < kTextBytes; done += chunk)
        {
            if (chunk == 1)
                text += 'x';
            else
                text.ConcatInPlace(chunk, piece.c_str());
        }
        benchmark::DoNotOptimize(text.ToChars());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextBytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * (kTextBytes / chunk));
    state.counters["text_bytes"] = kTextBytes;
}
BENCHMARK(AppendChunks)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

// Node-like names in a scrambled order, mixed case.
const std::vector<std::string>& Names()
{
    // Built once, on the first call, which both callers make before their timed loop. The fixed
    // seed repeats the same order in every run.
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> v;
        v.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i)
            v.push_back((i % 2 ? "Model::Node_" : "model::joint_") + std::to_string(i));
        std::shuffle(v.begin(), v.end(), std::mt19937(42));
        return v;
    }();
    return names;
}

void CharPtrSetBulkThenLookup(benchmark::State& state)
{
    const auto& names = Names();
    for (auto _ : state)
    {
        YCharPtrSet set(20);
        for (int i = 0; i < kKeys; ++i)
            set.Add(names[i].c_str(), uintptr_t(i + 1));
        uintptr_t sum = 0;
        for (int i = 0; i < kKeys; ++i)
            sum += set.Get(names[i].c_str());
        benchmark::DoNotOptimize(sum);
    }
    // One add and one lookup per key, so 200,000 items an iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys * 2);
    state.counters["keys"] = kKeys;
}
BENCHMARK(CharPtrSetBulkThenLookup)->Unit(benchmark::kMillisecond);

// Each insertion is followed by a lookup, as unique-name checks do while a scene is built.
void CharPtrSetInterleaved(benchmark::State& state)
{
    const auto& names = Names();
    for (auto _ : state)
    {
        YCharPtrSet set(20);
        uintptr_t sum = 0;
        for (int i = 0; i < kKeys; ++i)
        {
            set.Add(names[i].c_str(), uintptr_t(i + 1));
            // Since i / 2 never exceeds i, the name is already in the set: i = 5 looks up
            // names[2]. Over the loop the first 50,000 names are each looked up twice.
            sum += set.Get(names[i / 2].c_str());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys * 2);
    state.counters["keys"] = kKeys;
}
BENCHMARK(CharPtrSetInterleaved)->Unit(benchmark::kMillisecond);

} // namespace
