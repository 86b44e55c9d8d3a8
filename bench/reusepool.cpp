// The default reuse pool against the system heap: each iteration frees one of 64 live blocks and
// allocates a new one, with sizes mixed from 8 bytes to 64 kB; run on one and on four threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/ymemory.h"

using namespace ryxsdk_600;

namespace
{

constexpr size_t kLiveBlocks = 64;

// Sizes spread evenly over the powers of two from 8 B to 64 kB, fixed so that runs compare.
const std::vector<size_t>& MixedSizes()
{
    static const std::vector<size_t> sizes = []
    {
        std::mt19937 random(7);
        std::vector<size_t> out;
        for (int i = 0; i < 4096; ++i)
        {
            const int exponent = 3 + static_cast<int>(random() % 13); // 2^3 .. 2^15
            const size_t low = size_t(1) << exponent;
            out.push_back(low + random() % low + (exponent == 15 ? 1 : 0)); // up to 65536
        }
        return out;
    }();
    return sizes;
}

template <typename Alloc, typename Free> void Churn(benchmark::State& state, Alloc alloc, Free release)
{
    const std::vector<size_t>& sizes = MixedSizes();
    std::vector<void*> live(kLiveBlocks, nullptr);
    size_t i = static_cast<size_t>(state.thread_index()) * 977;
    size_t bytes = 0;
    for (auto _ : state)
    {
        void*& slot = live[i % kLiveBlocks];
        release(slot);
        const size_t size = sizes[i % sizes.size()];
        slot = alloc(size);
        static_cast<char*>(slot)[0] = 1; // touch the block as a caller would
        benchmark::DoNotOptimize(slot);
        bytes += size;
        ++i;
    }
    for (void* p : live)
        release(p);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["live_blocks_per_thread"] =
        benchmark::Counter(kLiveBlocks, benchmark::Counter::kAvgThreads);
}

void BM_ReusePool(benchmark::State& state)
{
    static const bool started = YMemoryReusePool::InitAll();
    benchmark::DoNotOptimize(started);
    YMemoryReusePool* pool = YMemoryReusePool::GetDefault();
    YMemoryReusePool::YXAllocStd heap;
    Churn(
        state, [&](size_t size) { return pool->Alloc(heap, size); }, [&](void* p) { pool->Free(heap, p); });
}

void BM_Malloc(benchmark::State& state)
{
    Churn(
        state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

} // namespace

BENCHMARK(BM_ReusePool)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();
