// Unique-name lists as an entity (10 bits) uses them: 10,000 and 100,000 additions of one same name
// (each needs the next free suffix), of distinct names, and removing and re-adding every tenth name;
// clearing a list of 2^24 buckets that holds 1,000 and 10,000 names; and, for reference, the same
// names stored in plain hash maps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "objectmodel/yuniquenameobjectlist.h"

using namespace ryxsdk_600;

namespace
{

// Distinct non-null object pointers; the list never reads through them.
void* Obj(int n)
{
    return reinterpret_cast<void*>(uintptr_t(n + 1) * 16);
}

void BM_AddSameName(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        YUniqueNameObjectList list(10, 64);
        for (int i = 0; i < n; i++)
            benchmark::DoNotOptimize(list.AddObject("Marker", Obj(i)));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddSameName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddDistinctNames(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back("Joint_" + std::to_string(i) + "_L");
    for (auto _ : state)
    {
        YUniqueNameObjectList list(10, 64);
        for (int i = 0; i < n; i++)
            benchmark::DoNotOptimize(list.AddObject(names[size_t(i)].c_str(), Obj(i)));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddDistinctNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list of n same-named entries; every tenth is removed and the name added again, which must find
// the freed suffix.
void BM_RemoveAndReAdd(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        YUniqueNameObjectList list(10, 64);
        std::vector<std::string> stored;
        for (int i = 0; i < n; i++)
            stored.emplace_back(list.AddObject("Marker", Obj(i)));
        state.ResumeTiming();
        for (int i = 0; i < n; i += 10)
        {
            list.RemoveObject(stored[size_t(i)].c_str(), nullptr);
            benchmark::DoNotOptimize(list.AddObject("Marker", Obj(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * (n / 10));
}
BENCHMARK(BM_RemoveAndReAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// For reference, what an addition stores without the list: the name appended to a pool, a slot in
// a hash map from a 64-bit key to a small array, and an entry in a second such map (the bucket's),
// for the same n names. It grows as the additions do from 10,000 to 100,000, where the maps and the
// pool leave the processor's caches; its instructions per name stay the same.
void BM_ReferenceHashInsert(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::string> names;
    names.push_back("Marker");
    for (int i = 1; i < n; i++)
        names.push_back("Marker " + std::to_string(i));
    for (auto _ : state)
    {
        std::string pool;
        std::unordered_map<uint64_t, std::vector<uint32_t>> index;
        std::unordered_map<uint32_t, std::vector<uint32_t>> buckets;
        for (int i = 0; i < n; i++)
        {
            const std::string& name = names[size_t(i)];
            uint64_t hash = 14695981039346656037ull;
            uint32_t sum = 0;
            for (char c : name)
            {
                hash = (hash ^ uint8_t(c)) * 1099511628211ull;
                sum += uint32_t(int32_t(static_cast<signed char>(c)));
            }
            pool.append(name).push_back('\0');
            index[hash].push_back(uint32_t(i));
            buckets[sum & 1023u].push_back(uint32_t(i));
        }
        benchmark::DoNotOptimize(pool.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReferenceHashInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The widest list with n distinct names: the clear alone is timed, and costs what the list holds.
void BM_ClearWideList(benchmark::State& state)
{
    const int n = int(state.range(0));
    YUniqueNameObjectList list(24, 64);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < n; i++)
            list.AddObject(("Joint_" + std::to_string(i)).c_str(), Obj(i));
        state.ResumeTiming();
        list.ClearObject();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ClearWideList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
