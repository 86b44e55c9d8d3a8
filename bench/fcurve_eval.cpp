// Curve evaluation: Evaluate on cubic auto curves, plain and with weighted segments.
// Sizes: a 100,000-key curve with 100,000 Evaluate calls per run, at sequential times (one per
// segment, in order) or at random times over the curve, each with the caller's hint or without
// one (the curve's own hint); a 1,000,000-key curve with 1,000,000 sequential calls per run.
#include "fcurve/fcurve.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace ryxsdk_600;

namespace
{

constexpr int kKeys = 100000;
constexpr int kBigKeys = 1000000;
constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

YTime Frame(std::int64_t i)
{
    return YTime(i * kFrame);
}

// Cubic auto keys on a wave; weighted curves get unequal weights on both sides of every segment.
std::unique_ptr<YFCurve> MakeCurve(int keys, bool weighted)
{
    auto curve = std::make_unique<YFCurve>();
    if (!curve->KeyModifyBegin(keys)) std::abort();
    for (int i = 0; i < keys; ++i)
    {
        YFCurveKey* key = curve->KeyGetPtr(i);
        key->Set(Frame(i), static_cast<float>(std::sin(i * 0.05) * 10.0));
        if (weighted)
        {
            key->SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
            key->SetDataDouble(eRIGHT_WEIGHT, 0.25f);
            key->SetDataDouble(eNEXT_LEFT_WEIGHT, 0.45f);
        }
    }
    curve->KeyModifyEnd(keys);
    return curve;
}

// One time inside every segment in order, or as many random times over the curve's span.
std::vector<YTime> MakeTimes(int keys, bool random)
{
    std::vector<YTime> times;
    times.reserve(keys);
    std::mt19937_64 rng(11);
    const auto span = static_cast<std::uint64_t>(keys - 1) * kFrame;
    for (int i = 0; i < keys; ++i)
        times.push_back(random ? YTime(static_cast<std::int64_t>(rng() % span))
                               : Frame(i) + YTime(kFrame / 3));
    return times;
}

void RunEvaluate(benchmark::State& state, int keys, bool weighted, bool random, bool withHint)
{
    const auto curve = MakeCurve(keys, weighted);
    const std::vector<YTime> times = MakeTimes(keys, random);
    for (auto _ : state)
    {
        int hint = 0;
        for (YTime t : times)
            benchmark::DoNotOptimize(curve->Evaluate(t, withHint ? &hint : nullptr));
    }
    state.counters["keys"] = keys;
    state.counters["calls_per_run"] = static_cast<double>(times.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(times.size()));
}

void BM_EvaluateCubicSequentialWithHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, false, false, true);
}
BENCHMARK(BM_EvaluateCubicSequentialWithHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateCubicSequentialWithoutHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, false, false, false);
}
BENCHMARK(BM_EvaluateCubicSequentialWithoutHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateCubicRandomWithHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, false, true, true);
}
BENCHMARK(BM_EvaluateCubicRandomWithHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateCubicRandomWithoutHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, false, true, false);
}
BENCHMARK(BM_EvaluateCubicRandomWithoutHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateWeightedSequentialWithHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, true, false, true);
}
BENCHMARK(BM_EvaluateWeightedSequentialWithHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateWeightedSequentialWithoutHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, true, false, false);
}
BENCHMARK(BM_EvaluateWeightedSequentialWithoutHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateWeightedRandomWithHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, true, true, true);
}
BENCHMARK(BM_EvaluateWeightedRandomWithHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateWeightedRandomWithoutHint(benchmark::State& state)
{
    RunEvaluate(state, kKeys, true, true, false);
}
BENCHMARK(BM_EvaluateWeightedRandomWithoutHint)->Unit(benchmark::kMillisecond);

void BM_EvaluateMillionKeysSequential(benchmark::State& state)
{
    RunEvaluate(state, kBigKeys, false, false, true);
}
BENCHMARK(BM_EvaluateMillionKeysSequential)->Unit(benchmark::kMillisecond);

} // namespace
