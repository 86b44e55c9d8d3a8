// Decomposing transforms per key and per frame: SetTRS followed by GetR and GetQ.
#include "foundation/yryxxmatrix.h"

#include <benchmark/benchmark.h>

using namespace ryxsdk_600;

static void BM_SetTRS_GetR_GetQ(benchmark::State& state)
{
    const int64_t count = state.range(0);
    YRyxXMatrix m;
    for (auto _ : state)
    {
        for (int64_t i = 0; i < count; ++i)
        {
            // Steps by half a degree from 0 to 359.5 and repeats after 720 keys; the second angle
            // below, -a * 0.25, thus stays between -89.875 and 0.
            double a = static_cast<double>(i % 720) * 0.5;
            m.SetTRS(YRyxVector4(a, 1.0, 2.0), YRyxVector4(a, -a * 0.25, 30.0), YRyxVector4(1.0, 2.0, 3.0));
            YRyxVector4 r = m.GetR();
            YRyxQuaternion q = m.GetQ();
            // Without these two sinks the compiler could drop the unused decompositions.
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(q);
        }
    }
    // Counts single transforms, so the rate doesn't depend on the argument's size.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["transforms"] = static_cast<double>(count);
}
BENCHMARK(BM_SetTRS_GetR_GetQ)->Arg(10000000)->Unit(benchmark::kMillisecond);
