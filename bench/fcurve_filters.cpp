// Curve filters over whole takes. Sizes: curves of 10,000 and 100,000 keys at 30 keys a second
// (1,000 and 10,000 keys per curve for the key sync of three curves at disjoint times). Each
// iteration starts from fresh copies of the curves (copies not timed). The counters give the keys
// going in and coming out (per curve).
//   constant reducer: flat values (one run), noise above the tolerance (no run), plateaus of ten
//     keys with noise within the tolerance (a run per plateau), run at a time and key by key, and
//     a captured marker standing still for 300 keys between moves of 300, trembling within the
//     tolerance (the kept keys' tangents reach across the still stretch: keys of it stay), and
//     one that moves for 300 keys at the start and at the end and stands still between (a still
//     stretch as long as the curve, which the plan splits over several passes);
//   key reducer at precision 0.01 on a smooth wave with noise below the precision;
//   key sync of three curves, one curve at a time and key by key;
//   resample at 1/30 s of keys 1/24 s apart over the infinite span;
//   time shift of one second over the infinite span;
//   unroll and gimbal killer on three curves (X, Y, Z) of 10,000 and 100,000 keys a frame apart
//     with random angles in [-360, 360];
//   matrix converter on a Transform (T, R, S) keyed once a second over 6 minutes and over one
//     hour, sampled at 30 frames a second (10,800 and 108,000 samples per curve), with a rotation
//     pivot and a pre-rotation in the source model, its unroll, resample and constant key reducer
//     passes included; the counters give the samples and the keys before and after (per curve).
#include "fcurve/fcurve.h"
#include "objectmodel/ydatatypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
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
    eStill,
    eLongStill,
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
        case Shape::eStill:
            if ((i / 300) % 2 == 0) level = static_cast<float>(i % 300) * 0.1f;
            value = level + ((i / 300) % 2 ? static_cast<float>(noise(random) * 0.004) : 0.0f);
            break;
        case Shape::eLongStill:
            value = i < 300           ? static_cast<float>(i) * 0.1f
                    : i >= keys - 300 ? static_cast<float>(keys - i) * 0.1f
                                      : 29.9f + static_cast<float>(noise(random) * 0.004);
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

void BM_ConstantReducerStill(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterConstantKeyReducer>(state, Shape::eStill, kNoSetup);
}
BENCHMARK(BM_ConstantReducerStill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConstantReducerLongStill(benchmark::State& state)
{
    RunOnCurve<YFCurveFilterConstantKeyReducer>(state, Shape::eLongStill, kNoSetup);
}
BENCHMARK(BM_ConstantReducerLongStill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// The filter on fresh copies of three curves each iteration; key i of curve c is at(c, i), a
// (ticks, value) pair.
template <class Filter, class KeyOf> void RunOnThree(benchmark::State& state, int keys, KeyOf at)
{
    YFCurve sources[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < keys; ++i)
        {
            const auto [ticks, value] = at(c, i);
            sources[c].KeyAppendFast(YTime(ticks), value);
        }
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

// Three curves whose keys interleave (curve c at frames 3i + c): each ends with every time.
template <class Filter> void RunKeySync(benchmark::State& state)
{
    RunOnThree<Filter>(state, static_cast<int>(state.range(0)),
                       [](int c, int i)
                       {
                           return std::pair((3 * static_cast<std::int64_t>(i) + c) * kFrame,
                                            static_cast<float>(std::sin(i * 0.05 + c)));
                       });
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

// Random angles a frame apart.
template <class Filter> void RunRotation(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-360.0, 360.0);
    RunOnThree<Filter>(state, static_cast<int>(state.range(0)),
                       [&](int, int i) { return std::pair(i * kFrame, static_cast<float>(angle(random))); });
}

void BM_Unroll(benchmark::State& state)
{
    RunRotation<YFCurveFilterUnroll>(state);
}
BENCHMARK(BM_Unroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GimbleKiller(benchmark::State& state)
{
    RunRotation<YFCurveFilterGimbleKiller>(state);
}
BENCHMARK(BM_GimbleKiller)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A Transform keyed once a second: a wandering translation, rotations of a few turns, a scaling
// near 1.
YFCurveNode* MakeKeyedTransform(int seconds)
{
    auto* transform = new YFCurveNode("Transform", "Transform", nullptr);
    YDataType* types[] = {YDataTypeLclTranslation::DataType, YDataTypeLclRotation::DataType,
                          YDataTypeLclScaling::DataType};
    const char* names[] = {"T", "R", "S"};
    for (int g = 0; g < 3; ++g)
    {
        YFCurveNode* channel = FCurveNodeCreateFromDataType(types[g], names[g]);
        channel->CreateFCurve();
        transform->Add(channel);
    }
    YFCurve* curves[9];
    transform->GetTransformCurves(curves, curves + 3, curves + 6);
    for (int i = 0; i < 9; ++i)
        for (int s = 0; s <= seconds; ++s)
        {
            const double phase = s * 0.1 + i;
            const double value = i < 3 ? std::sin(phase) * 50.0 : i < 6 ? std::sin(phase * 0.3) * 400.0
                                                                        : 1.0 + 0.2 * std::sin(phase);
            curves[i]->KeyAppendFast(YTime(s * YTime::kTicksPerSecond), static_cast<float>(value));
        }
    return transform;
}

void BM_MatrixConverter(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    YgeAMatrix pivot;
    pivot.mData[12] = 1.0;
    pivot.mData[13] = -2.0;
    pivot.mData[14] = 0.5;
    YgeAMatrix preRotation;
    YgeRMatrix rotation;
    YPTRotationOrder().V2M(rotation, YgeRVector{30.0, -20.0, 45.0, 0.0});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            preRotation.mData[4 * row + column] = rotation.mData[4 * row + column];
    int keysOut = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YFCurveNode* transform = MakeKeyedTransform(seconds);
        YFCurveFilterMatrixConverter converter;
        converter.SetSourceMatrix(YFCurveFilterMatrixConverter::eRotationPivot, pivot);
        converter.SetSourceMatrix(YFCurveFilterMatrixConverter::eRotationOuter, preRotation);
        const YTime period(kFrame);
        converter.SetResamplingPeriod(period);
        state.ResumeTiming();
        benchmark::DoNotOptimize(converter.Apply(*transform, true));
        state.PauseTiming();
        YFCurve* curves[9];
        transform->GetTransformCurves(curves, curves + 3, curves + 6);
        keysOut = curves[3]->KeyGetCount();
        transform->Destroy();
        state.ResumeTiming();
    }
    state.counters["samples"] = static_cast<double>(seconds) * 30.0;
    state.counters["keys_in"] = seconds + 1;
    state.counters["keys_out"] = keysOut;
    state.SetItemsProcessed(state.iterations() * seconds * 30);
}
BENCHMARK(BM_MatrixConverter)->Arg(360)->Arg(3600)->Unit(benchmark::kMillisecond);

} // namespace
