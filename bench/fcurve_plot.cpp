// Plotting in layers. Tree: "Transform" with "T", "R", "S", each with X, Y, Z leaves and three
// layers (ids 0, 1, 2) keyed every 10, 30 and 45 frames (cubic auto), and a time warp (a key every
// 10 s, shared by the three channels). Each run plots the three channels, 9 curves, at 30 frames a
// second with flag 16 into their base layers: 10,800 samples per channel over 6 minutes and 108,000
// over one hour, without and with the smart plot (default options: tangents broken and keys added
// where the result drifts). The increase-fidelity pass alone: a curve keyed every 10 frames against
// a dense reference that differs from it between every two keys, 10,800 and 108,000 frames.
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

void KeyEvery(YFCurve* curve, std::int64_t frames, std::int64_t every, double phase)
{
    for (std::int64_t i = 0; i <= frames; i += every)
        curve->KeyAppendFast(Frame(i), static_cast<float>(std::sin(i * 0.01 + phase) * 30.0));
}

struct Transform
{
    YFCurveNode* root;
    std::int64_t frames;

    explicit Transform(std::int64_t frameCount) : frames(frameCount)
    {
        root = new YFCurveNode("Transform", "Transform", nullptr);
        YDataType* const types[] = {YDataTypeLclTranslation::DataType, YDataTypeLclRotation::DataType,
                                    YDataTypeLclScaling::DataType};
        const char* const names[] = {"T", "R", "S"};
        YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
        warp->CreateFCurve();
        const std::int64_t tenSeconds = 300;
        for (std::int64_t i = 0; i <= frames; i += tenSeconds)
        {
            const double seconds =
                Frame(i).GetSecondDouble() + (i > 0 && i < frames ? 0.3 * std::sin(i * 1.0) : 0.0);
            warp->FCurveGet()->KeyAppendFast(Frame(i), static_cast<float>(seconds));
        }
        const std::int64_t every[] = {10, 30, 45};
        for (int c = 0; c < 3; ++c)
        {
            YFCurveNode* channel = FCurveNodeCreateFromDataType(types[c], names[c]);
            channel->CreateFCurve();
            for (int id = 0; id < 3; ++id)
            {
                channel->CreateLayerAt(id);
                YFCurveNode* layer = channel->LayerGet(id);
                for (int k = 0; k < 3; ++k)
                    KeyEvery(layer->Get(k)->FCurveGet(), frames, every[id], c + k + id);
            }
            channel->TimeWarpSet(warp);
            root->Add(channel);
        }
    }
    ~Transform() { root->Destroy(); }
};

void RunPlot(benchmark::State& state, std::int64_t frames, bool smart)
{
    Transform transform(frames);
    YSmartPlotOptions options;
    options.mEnabled = true;
    std::int64_t keys = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YFCurveNode* copies[3];
        for (int c = 0; c < 3; ++c)
        {
            YFCurveNode* channel = transform.root->Get(c);
            copies[c] = channel->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity);
            copies[c]->TimeWarpSet(channel->TimeWarpGet());
        }
        state.ResumeTiming();
        for (YFCurveNode* copy : copies)
            YFCurve_PlotInLayers(copy, nullptr, 0, YFCURVE_PLOT_REPLACE_LAYER, Frame(0), Frame(frames - 1),
                                 Frame(1), nullptr, nullptr, true, smart ? &options : nullptr);
        state.PauseTiming();
        keys = copies[0]->KeyGetCount(false);
        for (YFCurveNode* copy : copies)
            copy->Destroy();
        state.ResumeTiming();
    }
    state.counters["samples_per_channel"] = static_cast<double>(frames);
    state.counters["channels"] = 9;
    state.counters["T_keys_after"] = static_cast<double>(keys);
    state.SetItemsProcessed(state.iterations() * frames * 3);
}

// A curve keyed every 10 frames, and a reference keyed every frame that bulges between the keys:
// the pass adds about one key per interval, into the middle of a long curve.
void RunFidelity(benchmark::State& state, std::int64_t frames)
{
    YFCurve* reference = YFCurveCreate();
    for (std::int64_t i = 0; i <= frames; ++i)
        reference->KeyAppendFast(Frame(i), static_cast<float>(i % 10 == 5 ? 1.0 : 0.0));
    YFCurveNode* referenceNode = new YFCurveNode("R", "R", nullptr);
    referenceNode->FCurveReplace(reference);
    std::int64_t added = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YFCurveNode* node = new YFCurveNode("C", "C", nullptr);
        node->CreateFCurve();
        KeyEvery(node->FCurveGet(), frames, 10, 0.0);
        for (int i = 0; i < node->FCurveGet()->KeyGetCount(); ++i)
            node->FCurveGet()->KeyGetPtr(i)->SetValue(0.0f);
        const int before = node->FCurveGet()->KeyGetCount();
        state.ResumeTiming();
        YFCURVE_IncreaseFidelity(node, referenceNode, 0.25, 2, true, YTime(YTime::kTicksPerSecond / 120), 1.0,
                                 false);
        state.PauseTiming();
        added = node->FCurveGet()->KeyGetCount() - before;
        node->Destroy();
        state.ResumeTiming();
    }
    referenceNode->Destroy();
    state.counters["curve_keys"] = static_cast<double>(frames / 10 + 1);
    state.counters["keys_added"] = static_cast<double>(added);
}

void BM_Plot6min(benchmark::State& s)
{
    RunPlot(s, 10800, false);
}
void BM_Plot1h(benchmark::State& s)
{
    RunPlot(s, 108000, false);
}
void BM_SmartPlot6min(benchmark::State& s)
{
    RunPlot(s, 10800, true);
}
void BM_SmartPlot1h(benchmark::State& s)
{
    RunPlot(s, 108000, true);
}
void BM_IncreaseFidelity6min(benchmark::State& s)
{
    RunFidelity(s, 10800);
}
void BM_IncreaseFidelity1h(benchmark::State& s)
{
    RunFidelity(s, 108000);
}

} // namespace

BENCHMARK(BM_Plot6min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plot1h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartPlot6min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartPlot1h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseFidelity6min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseFidelity1h)->Unit(benchmark::kMillisecond);
