// Name-table costs of large files: YStringList lookups by text and by reference, and removing every
// record of a YSet one by one, each at two sizes 10x apart beside a standard-library baseline, so the
// ratio between the sizes shows whether the cost stays near-linear.
#include "foundation/ystringlist.h"
#include "foundation/yset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> ChannelNames(int n)
{
    std::vector<std::string> names;
    names.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        names.push_back("Model::Joint_" + std::to_string(i) + (i % 3 ? ".Lcl Rotation" : ".Lcl Translation"));
    return names;
}

// The lookup order: every entry once, scrambled.
std::vector<int> Scrambled(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

// n lookups by text, by reference and text-to-reference in an n-entry list.
void StringListLookups(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto names = ChannelNames(n);
    const auto order = Scrambled(n);
    YStringList list;
    for (int i = 0; i < n; ++i)
        list.Add(names[size_t(i)].c_str(), uintptr_t(i) * 3 + 1);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i : order)
        {
            sum += list.FindIndex(names[size_t(i)].c_str());
            sum += list.FindIndex(uintptr_t(i) * 3 + 1);
            sum += int64_t(list.FindReference(names[size_t(i)].c_str()));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n * 3);
    state.counters["entries"] = n;
}
BENCHMARK(StringListLookups)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void UnorderedMapLookupsBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto names = ChannelNames(n);
    const auto order = Scrambled(n);
    std::unordered_map<std::string, int> byText;
    std::unordered_map<uintptr_t, int> byReference;
    for (int i = 0; i < n; ++i)
    {
        byText.emplace(names[size_t(i)], i);
        byReference.emplace(uintptr_t(i) * 3 + 1, i);
    }
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i : order)
        {
            sum += byText.find(names[size_t(i)])->second;
            sum += byReference.find(uintptr_t(i) * 3 + 1)->second;
            sum += byText.find(names[size_t(i)])->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n * 3);
    state.counters["entries"] = n;
}
BENCHMARK(UnorderedMapLookupsBaseline)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Removes every entry of an n-entry list by its text, the last added first, as a name table is
// emptied: each removal is a lookup and an end-of-array erase.
void StringListRemoveByText(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto names = ChannelNames(n);
    for (auto _ : state)
    {
        state.PauseTiming();
        YStringList list;
        for (int i = 0; i < n; ++i)
            list.Add(names[size_t(i)].c_str(), uintptr_t(i));
        state.ResumeTiming();
        for (int i = n - 1; i >= 0; --i)
            list.Remove(names[size_t(i)].c_str());
        benchmark::DoNotOptimize(list.GetCount());
        state.PauseTiming();
        list.Clear(); // not timed
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["entries"] = n;
}
BENCHMARK(StringListRemoveByText)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Removes every record of an n-record set one by one: by key in a scrambled order, or always the
// first position.
void SetRemoveEveryRecord(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool byKey = state.range(1) == 0;
    const auto order = Scrambled(n);
    for (auto _ : state)
    {
        state.PauseTiming();
        YSet set(20);
        for (int i = 0; i < n; ++i)
            set.Add(uintptr_t(i) * 2 + 1, uintptr_t(i) + 1);
        set.Get(1); // sorted, as after the lookups that built it
        state.ResumeTiming();
        if (byKey)
            for (int i : order)
                set.Remove(uintptr_t(i) * 2 + 1);
        else
            while (set.GetCount() > 0)
                set.RemoveFromIndex(0);
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["records"] = n;
}
BENCHMARK(SetRemoveEveryRecord)
    ->ArgNames({"records", "by_index"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void MapRemoveEveryRecordBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto order = Scrambled(n);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::map<uintptr_t, uintptr_t> map;
        for (int i = 0; i < n; ++i)
            map.emplace(uintptr_t(i) * 2 + 1, uintptr_t(i) + 1);
        state.ResumeTiming();
        for (int i : order)
            map.erase(uintptr_t(i) * 2 + 1);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["records"] = n;
}
BENCHMARK(MapRemoveEveryRecordBaseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
