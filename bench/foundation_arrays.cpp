// Growing arrays one item at a time, as a reader fills a large mesh's layer elements (normals as
// 4-vectors, indices as ints) with Add, and with SetCount one item at a time: each at two sizes 10x
// apart beside std::vector, so the ratio between the sizes shows whether growth stays linear.
// "bytes/item" is the buffer's size over the count at the end. The heap's threshold for mapping
// large blocks is fixed at its default, 128 KiB, so that both sizes are mapped blocks (as in a
// reader that fills a large mesh once); left to adapt, it would keep the smaller size in the heap
// after the first run, where its pages are already there. VectorReservedBaseline is the floor:
// the cost of touching that much fresh memory.
#include "foundation/yarrayul.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// RYX_BENCH_ADAPTIVE_HEAP=1 leaves the threshold to adapt, as a program that made and freed large
// blocks before sees it (run one benchmark and size per process then).
const int kFixedMapThreshold = std::getenv("RYX_BENCH_ADAPTIVE_HEAP") ? 0 : mallopt(M_MMAP_THRESHOLD, 128 * 1024);

template <class T> T Item(int i);
template <> int Item<int>(int i)
{
    return i;
}
template <> YRyxVector4 Item<YRyxVector4>(int i)
{
    return YRyxVector4(i, 0.5, -1.0, 0.0);
}

template <class T> const void* Buffer(const YArrayTemplate<T>& array)
{
    return array.GetArray();
}
template <class T> const void* Buffer(const std::vector<T>& vector)
{
    return vector.data();
}
template <class T> size_t Count(const YArrayTemplate<T>& array)
{
    return size_t(array.GetCount());
}
template <class T> size_t Count(const std::vector<T>& vector)
{
    return vector.size();
}

// Times fill (container, n) on a new container per iteration; "bytes/item" is the buffer's size
// over the count at the end.
template <class Container, class Fill> void TimeFill(benchmark::State& state, Container empty, Fill fill)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        Container container(empty);
        fill(container, n);
        benchmark::DoNotOptimize(Buffer(container));
        state.PauseTiming();
        const size_t count = Count(container);
        state.counters["bytes/item"] =
            count ? double(malloc_usable_size(const_cast<void*>(Buffer(container)))) / double(count) : 0.0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

template <class T> void ArrayAdd(benchmark::State& state)
{
    TimeFill(state, YArrayTemplate<T>(16),
             [](YArrayTemplate<T>& array, int n)
             {
                 for (int i = 0; i < n; ++i)
                     array.Add(Item<T>(i));
             });
}

template <class T> void ArraySetCountByOne(benchmark::State& state)
{
    TimeFill(state, YArrayTemplate<T>(16),
             [](YArrayTemplate<T>& array, int n)
             {
                 for (int i = 0; i < n; ++i)
                 {
                     array.SetCount(i + 1);
                     array[i] = Item<T>(i);
                 }
             });
}

// A mesh's layer elements filled together, as a reader fills them: normals, UVs and polygon
// vertex indices, one of each per step, so no buffer is the last block of the heap or of the
// address space and a growth cannot happen in place. Bytes per item are the normals'.
struct LayerElements
{
    YArrayTemplate<YRyxVector4> normals{16};
    YArrayTemplate<YRyxVector2> uvs{16};
    YArrayTemplate<int> indices{16};
};

void ArrayLayerElementsTogether(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        LayerElements elements;
        for (int i = 0; i < n; ++i)
        {
            elements.normals.Add(YRyxVector4(i, 0.5, -1.0, 0.0));
            elements.uvs.Add(YRyxVector2(i, 0.25));
            elements.indices.Add(i);
        }
        benchmark::DoNotOptimize(elements.indices.GetArray());
        state.PauseTiming();
        state.counters["bytes/item"] =
            double(malloc_usable_size(elements.normals.GetArray())) / double(elements.normals.GetCount());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

template <class T> void VectorPushBackBaseline(benchmark::State& state)
{
    TimeFill(state, std::vector<T>(),
             [](std::vector<T>& vector, int n)
             {
                 for (int i = 0; i < n; ++i)
                     vector.push_back(Item<T>(i));
             });
}

// The items written once into a buffer sized in advance.
template <class T> void VectorReservedBaseline(benchmark::State& state)
{
    TimeFill(state, std::vector<T>(),
             [](std::vector<T>& vector, int n)
             {
                 vector.reserve(size_t(n));
                 for (int i = 0; i < n; ++i)
                     vector.push_back(Item<T>(i));
             });
}

} // namespace

BENCHMARK(ArrayAdd<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayAdd<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArraySetCountByOne<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayLayerElementsTogether)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorPushBackBaseline<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorPushBackBaseline<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorReservedBaseline<int>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorReservedBaseline<YRyxVector4>)->Arg(300000)->Arg(3000000)->Unit(benchmark::kMillisecond);
