// Curve node evaluation of a whole transform. Tree: "Transform" with "T", "R", "S", each with X, Y,
// Z leaves of K keys (30 keys a second, cubic auto), two layers (ids 1 and 2) on each of T, R and S
// keyed the same way, and a time warp (two linear keys) on the transform: 28 curves per call.
// Sizes: K = 10,000 keys with 100,000 GeneralEvaluate calls per run, and K = 100,000 keys with
// 1,000,000 calls, at increasing times over the whole span; candidates off and on, with the
// caller's hint or each curve's own. RotationNodeEvaluate with quaternion interpolation on the same
// rotation curves, same sizes.
#include "fcurve/fcurve.h"
#include "objectmodel/ydatatypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace ryxsdk_600;

namespace
{

constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

YTime Frame(std::int64_t i)
{
    return YTime(i * kFrame);
}

void KeyLeaves(YFCurveNode* node, int keys, double phase)
{
    for (int c = 0; c < node->GetCount(); ++c)
    {
        YFCurve* curve = node->Get(c)->FCurveGet();
        for (int i = 0; i < keys; ++i)
            curve->KeyAppendFast(Frame(i), static_cast<float>(std::sin(i * 0.05 + c + phase) * 30.0));
    }
}

struct Transform
{
    YFCurveNode* root;
    int keys;

    explicit Transform(int keyCount) : keys(keyCount)
    {
        root = new YFCurveNode("Transform", "Transform", nullptr);
        YDataType* const types[] = {YDataTypeLclTranslation::DataType, YDataTypeLclRotation::DataType,
                                    YDataTypeLclScaling::DataType};
        const char* const names[] = {"T", "R", "S"};
        for (int i = 0; i < 3; ++i)
        {
            YFCurveNode* channel = FCurveNodeCreateFromDataType(types[i], names[i]);
            channel->CreateFCurve();
            KeyLeaves(channel, keys, 0.0);
            for (int id : {1, 2})
                KeyLeaves(channel->LayerCreate(id, true), keys, id);
            root->Add(channel);
        }
        YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
        warp->CreateFCurve();
        YFCurveKey key;
        key.Set(YTime(), 0.0f, YFCURVE_INTERPOLATION_LINEAR);
        warp->FCurveGet()->KeyAdd(Frame(0), key);
        const double end = Frame(keys - 1).GetSecondDouble();
        key.SetValue(static_cast<float>(end));
        warp->FCurveGet()->KeyAdd(Frame(keys - 1), key);
        root->TimeWarpSet(warp);
    }
    ~Transform() { root->Destroy(); }

    // Evenly spread increasing times over the keys' span.
    YTime TimeAt(std::int64_t call, std::int64_t calls) const
    {
        return YTime(Frame(keys - 1).Get() / calls * call);
    }
};

void RunGeneral(benchmark::State& state, int keys, std::int64_t calls, bool candidate, bool withHint)
{
    Transform transform(keys);
    double out[9];
    for (auto _ : state)
    {
        int hint = 0;
        for (std::int64_t c = 0; c < calls; ++c)
            benchmark::DoNotOptimize(
                transform.root->GeneralEvaluate(out, transform.TimeAt(c, calls), withHint ? &hint : nullptr, candidate));
    }
    state.counters["keys"] = keys;
    state.counters["calls_per_run"] = static_cast<double>(calls);
    state.SetItemsProcessed(state.iterations() * calls);
}

void RunRotation(benchmark::State& state, int keys, std::int64_t calls)
{
    Transform transform(keys);
    YFCurveNode* rotation = transform.root->Get(1);
    rotation->SetUseQuaternion(true);
    double out[3];
    for (auto _ : state)
    {
        int hint = 0;
        for (std::int64_t c = 0; c < calls; ++c)
            benchmark::DoNotOptimize(rotation->RotationNodeEvaluate(out, transform.TimeAt(c, calls), &hint, false));
    }
    state.counters["keys"] = keys;
    state.counters["calls_per_run"] = static_cast<double>(calls);
    state.SetItemsProcessed(state.iterations() * calls);
}

void BM_General10k(benchmark::State& s) { RunGeneral(s, 10000, 100000, false, false); }
void BM_General100k(benchmark::State& s) { RunGeneral(s, 100000, 1000000, false, false); }
void BM_GeneralHint10k(benchmark::State& s) { RunGeneral(s, 10000, 100000, false, true); }
void BM_GeneralHint100k(benchmark::State& s) { RunGeneral(s, 100000, 1000000, false, true); }
void BM_GeneralCandidate10k(benchmark::State& s) { RunGeneral(s, 10000, 100000, true, false); }
void BM_GeneralCandidate100k(benchmark::State& s) { RunGeneral(s, 100000, 1000000, true, false); }
void BM_RotationQuaternion10k(benchmark::State& s) { RunRotation(s, 10000, 100000); }
void BM_RotationQuaternion100k(benchmark::State& s) { RunRotation(s, 100000, 1000000); }

} // namespace

BENCHMARK(BM_General10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_General100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralHint10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralHint100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralCandidate10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralCandidate100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotationQuaternion10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotationQuaternion100k)->Unit(benchmark::kMillisecond);
