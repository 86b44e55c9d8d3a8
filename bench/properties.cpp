// Dynamic properties at scene scale: 100,000 objects with 50 dynamic properties each (10 each of
// double, int, bool, 3-vector and RGB colour, built with the typed property constructors).
// Measures building them (heap bytes per object), and SetData / GetData through the virtual slots
// on the 1,000,000 double properties, visited in order, with 0 and 1 listeners on every object.
// Then one object with 10,000 and 100,000 dynamic properties, as a file can make them: all named
// alike (each made unique with a number), all named apart, looked up by name, and the object
// destroyed with all of them. Each should take about ten times as long at the larger size.
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
constexpr int kObjects = 100000;
// Kept a multiple of 5, because the constructor picks the kind by p % 5: 50 / 5 gives ten
// properties of each kind per object, and so 100,000 * 10 = 1,000,000 doubles in all.
constexpr int kPropertiesPerObject = 50;

class CountingListener : public YPlug
{
public:
    int PlugDataNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override
    {
        ++calls;
        return 1;
    }
    // One listener is registered on every object, so this is the total over the whole population,
    // not a count per object.
    long long calls = 0;
};

struct Population
{
    std::vector<YObject*> objects;
    // Borrowed pointers: the properties go with their objects, so nothing here deletes them
    // separately.
    std::vector<YProperty*> doubles;

    Population()
    {
        // Built once and shared by every Population; each property gets its name as a pointer into
        // these strings.
        static std::vector<std::string> names = []
        {
            std::vector<std::string> n;
            for (int i = 0; i < kPropertiesPerObject; i++)
                n.push_back("P" + std::to_string(i));
            return n;
        }();
        objects.reserve(kObjects);
        // Reserved in full, so that regrowing the vector does not add copying to the timed build.
        doubles.reserve(size_t(kObjects) * kPropertiesPerObject / 5);
        for (int o = 0; o < kObjects; o++)
        {
            auto* object = new YObject;
            object->Construct(nullptr);
            for (int p = 0; p < kPropertiesPerObject; p++)
            {
                const char* name = names[p].c_str();
                // The kinds take turns: p = 0, 5, ..., 45 become doubles, p = 1, 6, ..., 46 become
                // ints, and so on. Only the pointers to the doubles are kept; the other kinds are
                // reachable only through the object they were constructed on.
                switch (p % 5)
                {
                case 0:
                    doubles.push_back(new YPropertyTemplate<double>(object, name, nullptr, true, nullptr, 0));
                    break;
                case 1:
                    new YPropertyTemplate<int>(object, name, nullptr, true, nullptr, 0);
                    break;
                case 2:
                    new YPropertyTemplate<bool>(object, name, nullptr, true, nullptr, 0);
                    break;
                case 3:
                    new YPropertyTemplate<YgeTVector>(object, name, nullptr, true, nullptr, 0);
                    break;
                default:
                    new YPropertyTemplate<YgeRGBVector>(object, name, nullptr, true, nullptr, 0);
                    break;
                }
            }
            objects.push_back(object);
        }
    }
    ~Population()
    {
        for (YObject* object : objects)
            object->Destroy(0);
    }
    // A copy would hold the same object pointers, and both destructors would destroy them.
    Population(const Population&) = delete;
    Population& operator=(const Population&) = delete;
};

Population& Shared()
{
    // Built on the first call and kept until the process exits, so the benchmarks that use it pay
    // for 5,000,000 properties once. They call this ahead of their timed loops, which keeps the
    // build out of the measurement. Values written by one benchmark are still there for the next.
    static Population population;
    return population;
}

void BM_BuildObjectsWithDynamicProperties(benchmark::State& state)
{
    for (auto _ : state)
    {
        const size_t before = mallinfo2().uordblks;
        auto population = std::make_unique<Population>();
        // Read while the population is still alive, so the difference is what it holds rather than
        // what passed through temporaries.
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_object"] = double(after - before) / kObjects;
        // The same difference spread over the properties, so each one also carries a fiftieth of
        // its object's own cost.
        state.counters["bytes_per_property"] =
            double(after - before) / (double(kObjects) * kPropertiesPerObject);
        state.PauseTiming();
        population.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
// A single iteration, since each one builds the full population.
BENCHMARK(BM_BuildObjectsWithDynamicProperties)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every object of the population gets the listener for the length of one benchmark.
class Listening
{
public:
    Listening(Population& population, bool on) : m_population(population), m_on(on)
    {
        if (m_on)
            for (YObject* object : m_population.objects)
                object->RegisterNotify(&m_listener);
    }
    // The objects outlive this listener, so it has to be taken off each of them before m_listener
    // goes; otherwise the shared population would keep a dangling pointer into the next benchmark.
    ~Listening()
    {
        if (m_on)
            for (YObject* object : m_population.objects)
                object->RemoveNotify(&m_listener);
    }
    long long Calls() const { return m_listener.calls; }

private:
    Population& m_population;
    bool m_on;
    CountingListener m_listener;
};

void BM_SetData(benchmark::State& state)
{
    Population& population = Shared();
    // Registering happens before the loop and removal after it, so neither is timed.
    Listening listening(population, state.range(0) != 0);
    const size_t count = population.doubles.size();
    size_t next = 0;
    double value = 0.0;
    for (auto _ : state)
    {
        // Each write differs from the one before: the first property gets 1 and, one full lap
        // later, 1,000,001.
        value += 1.0;
        population.doubles[next]->SetData(&value, 0, nullptr, nullptr);
        // Wraps to the first property after the last. Neighbouring entries belong to the same
        // object in runs of ten, so the walk moves to a new object every tenth step.
        if (++next == count) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // The listener is new for each run, so its count covers just these iterations; the test avoids
    // dividing by zero when none ran.
    state.counters["listener_calls_per_write"] =
        state.iterations() ? double(listening.Calls()) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_SetData)->ArgName("listeners")->Arg(0)->Arg(1);

void BM_GetData(benchmark::State& state)
{
    Population& population = Shared();
    Listening listening(population, state.range(0) != 0);
    const size_t count = population.doubles.size();
    size_t next = 0;
    double value = 0.0;
    for (auto _ : state)
    {
        population.doubles[next]->GetData(&value, 0, nullptr, nullptr);
        // Makes the value read count as used, so the compiler cannot treat it as dead.
        benchmark::DoNotOptimize(value);
        if (++next == count) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetData)->ArgName("listeners")->Arg(0)->Arg(1);

// ---------------------------------------------------------------------------------------------
// One object with very many properties

void TwoSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->ArgName("properties")->Unit(benchmark::kMillisecond);
}

std::vector<std::string> DistinctNames(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
    {
        std::string name = "Property";
        // Shuffles the numbers without repeating any: 7919 is prime and does not divide 10,000 or
        // 100,000, so i * 7919 % n takes each value below n once. For n = 10,000 the names run 0,
        // 7919, 5838, 3757. An n divisible by 7919 would give duplicates. The 64-bit product keeps
        // sizes beyond some 271,000 from overflowing int.
        name += std::to_string(int(int64_t(i) * 7919 % n));
        names.push_back(name);
    }
    return names;
}

// The caller owns the result and ends it with Destroy(0), which takes the properties along.
YObject* MakeWithProperties(const std::vector<std::string>& names)
{
    auto* object = new YObject;
    object->Construct(nullptr);
    for (const std::string& name : names)
        object->CreatePropertyFromType(name.c_str(), ePropertyDouble, nullptr, true, true, nullptr);
    return object;
}

void BM_CreateAllNamedAlike(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> names(size_t(n), "Color");
    for (auto _ : state)
    {
        YObject* object = MakeWithProperties(names);
        state.PauseTiming();
        // Checks that equal names did not make properties collapse into one: n requests must leave
        // n properties. It runs with the timer paused, as does the destruction.
        if (object->GetPropertyCount() != n) state.SkipWithError("properties missing");
        object->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateAllNamedAlike)->Apply(TwoSizes);

void BM_CreateAllNamedApart(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> names = DistinctNames(n);
    for (auto _ : state)
    {
        YObject* object = MakeWithProperties(names);
        state.PauseTiming();
        object->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateAllNamedApart)->Apply(TwoSizes);

void BM_FindEveryPropertyByName(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> names = DistinctNames(n);
    // Built once outside the loop, so only lookups are timed; they follow the order of creation,
    // and each iteration makes n of them.
    YObject* object = MakeWithProperties(names);
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(object->FindPropertyByName(name.c_str()));
    state.SetItemsProcessed(state.iterations() * n);
    object->Destroy(0);
}
BENCHMARK(BM_FindEveryPropertyByName)->Apply(TwoSizes);

void BM_DestroyObjectWithManyProperties(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> names = DistinctNames(n);
    for (auto _ : state)
    {
        // The reverse of the creation benchmarks: here building is untimed and only Destroy is
        // measured, with a fresh object for each iteration.
        state.PauseTiming();
        YObject* object = MakeWithProperties(names);
        state.ResumeTiming();
        object->Destroy(0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyObjectWithManyProperties)->Apply(TwoSizes);

} // namespace
