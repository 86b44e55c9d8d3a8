// Curve filters over whole takes. Sizes: curves of 10,000 and 100,000 keys at 30 keys a second
// (1,000 and 10,000 keys per curve for the key sync of three curves at disjoint times). Each
// iteration starts from fresh copies of the curves (copies not timed). The counters give the keys
// going in and coming out (per curve).
//   constant reducer: flat values (one run), noise above the tolerance (no run), and plateaus of
//     ten keys with noise within the tolerance (a run per plateau), run at a time and key by key;
//   key reducer at precision 0.01 on a smooth wave with noise below the precision;
//   key sync of three curves, one curve at a time and key by key;
//   resample at 1/30 s of keys 1/24 s apart over the infinite span;
//   time shift of one second over the infinite span.
#include "fcurve/fcurve.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace ryxsdk_600;

namespace
{

constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

enum class Shape
{
    eFlat,
    eNoisy,
    ePlateaus,
    eWave,
    eEvery24th
};

// One curve per shape and size, built once.
YFCurve& Source(Shape shape, int keys)
{
    static std::map<std::pair<Shape, int>, std::unique_ptr<YFCurve>> made;
    auto& curve = made[{shape, keys}];
    if (curve) return *curve;
    curve = std::make_unique<YFCurve>();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    float level = 0.0f;
    for (int i = 0; i < keys; ++i)
    {
        float value = 1.0f;
        std::int64_t ticks = i * kFrame;
        switch (shape)
        {
        case Shape::eFlat: break;
        case Shape::eNoisy: value = static_cast<float>(noise(random)); break;
        case Shape::ePlateaus:
            if (i % 10 == 0) level = static_cast<float>(std::floor(noise(random) * 100.0));
            value = level + static_cast<float>(noise(random) * 0.004);
            break;
        case Shape::eWave: value = static_cast<float>(std::sin(i * 0.01) * 10.0 + noise(random) * 0.004); break;
        case Shape::eEvery24th:
            ticks = i * (YTime::kTicksPerSecond / 24);
            value = static_cast<float>(std::sin(i * 0.05));
            break;
        }
        curve->KeyAppendFast(YTime(ticks), value);
    }
    return *curve;
}

struct ReducerKeyByKey : YFCurveFilterConstantKeyReducer
{
    bool Apply(YFCurve& curve) override { return Reduce(curve, true); }
    using YFCurveFilterConstantKeyReducer::Apply;
};

struct SyncKeyByKey : YFCurveFilterKeySync
{
    bool Apply(YFCurve** curves, int count) override { return Synchronize(curves, count, true); }
    using YFCurveFilterKeySync::Apply;
};

// The filter on a fresh copy of the source curve each iteration.
template <class Filter, class Setup>
void RunOnCurve(benchmark::State& state, Shape shape, Setup setup)
{
    const int keys = static_cast<int>(state.range(0));
    YFCurve& source = Source(shape, keys);
    YFCurve curve;
    for (auto _ : state)
    {
        state.PauseTiming();
        curve.CopyFrom(source, true);
        Filter filter;
        setup(filter);
        state.ResumeTiming();
        benchmark::DoNotOptimize(filter.Apply(curve));
    }
    state.counters["keys_in"] = keys;
    state.counters["keys_out"] = curve.KeyGetCount();
    state.SetItemsProcessed(state.iterations() * keys);
}

const auto kNoSetup = [](auto&) {};

void BM_ConstantReducerFlat(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterConstantKeyReducer>(state, Shape::eFlat, kNoSetup);
}
BENCHMARK(BM_ConstantReducerFlat)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConstantReducerNoisy(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterConstantKeyReducer>(state, Shape::eNoisy, kNoSetup);
}
BENCHMARK(BM_ConstantReducerNoisy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConstantReducerPlateaus(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterConstantKeyReducer>(state, Shape::ePlateaus, kNoSetup);
}
BENCHMARK(BM_ConstantReducerPlateaus)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each run deleted where it lies moves the curve's tail: for comparison.
void BM_ConstantReducerPlateausKeyByKey(benchmark::State& state)
{
    RunOnCurve<ReducerKeyByKey>(state, Shape::ePlateaus, kNoSetup);
}
BENCHMARK(BM_ConstantReducerPlateausKeyByKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeyReducer(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterKeyReducer>(state, Shape::eWave,
                                        [](YFCurveFilterKeyReducer& filter) { filter.SetPrecision(0.01); });
}
BENCHMARK(BM_KeyReducer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterResample>(state, Shape::eEvery24th,
                                      [](YFCurveFilterResample& filter)
                                      {
                                          YTime period(kFrame);
                                          filter.SetPeriodTime(period);
                                      });
}
BENCHMARK(BM_Resample)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TimeShift(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterTimeShiftAndScale>(state, Shape::eWave,
                                               [](YFCurveFilterTimeShiftAndScale& filter)
                                               {
                                                   filter.Reset();
                                                   YTime second(YTime::kTicksPerSecond);
                                                   filter.SetShift(second);
                                               });
}
BENCHMARK(BM_TimeShift)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Three curves whose keys interleave (curve c at frames 3i + c): each ends with every time.
template <class Filter> void RunKeySync(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    YFCurve sources[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < keys; ++i)
            sources[c].KeyAppendFast(YTime((3 * static_cast<std::int64_t>(i) + c) * kFrame),
                                     static_cast<float>(std::sin(i * 0.05 + c)));
    YFCurve curves[3];
    YFCurve* group[3] = {&curves[0], &curves[1], &curves[2]};
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < 3; ++c)
            curves[c].CopyFrom(sources[c], true);
        Filter filter;
        state.ResumeTiming();
        benchmark::DoNotOptimize(filter.Apply(group, 3));
    }
    state.counters["keys_in"] = keys;
    state.counters["keys_out"] = curves[0].KeyGetCount();
    state.SetItemsProcessed(state.iterations() * 3 * keys);
}

void BM_KeySync(benchmark::State& state)
{
    RunKeySync<YFCurveFilterKeySync>(state);
}
BENCHMARK(BM_KeySync)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each added key moves its curve's tail: for comparison.
void BM_KeySyncKeyByKey(benchmark::State& state)
{
    RunKeySync<SyncKeyByKey>(state);
}
BENCHMARK(BM_KeySyncKeyByKey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
