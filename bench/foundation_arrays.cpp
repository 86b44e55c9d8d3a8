// Growing arrays one item at a time, as a reader fills a large mesh's layer elements (normals as
// 4-vectors, indices as ints) with Add, and with SetCount one item at a time: each at two sizes 10x
// apart beside std::vector, so the ratio between the sizes shows whether growth stays linear.
// "bytes/item" is the buffer's size over the count at the end. The heap's threshold for mapping
// large blocks is fixed at its default, 128 KiB, so that both sizes are mapped blocks (as in a
// reader that fills a large mesh once); left to adapt, it would keep the smaller size in the heap
// after the first run, where its pages are already there. VectorReservedBaseline is the floor:
// the cost of touching that much fresh memory.
#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

using namespace ryxsdk_600;

namespace
{

const int kFixedMapThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024);

void SetBytesPerItem(benchmark::State& state, const void* buffer, size_t count)
{
    state.counters["bytes/item"] = count ? double(malloc_usable_size(const_cast<void*>(buffer))) / double(count) : 0.0;
}

template <class T> T Item(int i);
template <> int Item<int>(int i)
{
    return i;
}
template <> YRyxVector4 Item<YRyxVector4>(int i)
{
    return YRyxVector4(i, 0.5, -1.0, 0.0);
}

template <class T> void ArrayAdd(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        YArrayTemplate<T> array(16);
        for (int i = 0; i < n; ++i)
            array.Add(Item<T>(i));
        benchmark::DoNotOptimize(array.GetArray());
        state.PauseTiming();
        SetBytesPerItem(state, array.GetArray(), size_t(array.GetCount()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

template <class T> void ArraySetCountByOne(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        YArrayTemplate<T> array(16);
        for (int i = 0; i < n; ++i)
        {
            array.SetCount(i + 1);
            array[i] = Item<T>(i);
        }
        benchmark::DoNotOptimize(array.GetArray());
        state.PauseTiming();
        SetBytesPerItem(state, array.GetArray(), size_t(array.GetCount()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

template <class T> void VectorPushBackBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<T> vector;
        for (int i = 0; i < n; ++i)
            vector.push_back(Item<T>(i));
        benchmark::DoNotOptimize(vector.data());
        state.PauseTiming();
        SetBytesPerItem(state, vector.data(), vector.size());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// The items written once into a buffer sized in advance.
template <class T> void VectorReservedBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<T> vector;
        vector.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            vector.push_back(Item<T>(i));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

BENCHMARK(ArrayAdd<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayAdd<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArraySetCountByOne<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorPushBackBaseline<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorPushBackBaseline<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorReservedBaseline<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorReservedBaseline<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
