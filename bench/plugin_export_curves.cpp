// The export's curve conversion, host curve into SDK curve key by key: N = 10,000 and 100,000 keys
// of one host curve, every tangent type the export copies mixed in turn, unweighted and weighted,
// and the mapped form (a focal length into fields of view); the same with the constant-key
// reduction on; and a driven key whose driver is keyed over N frames, which goes as the values the
// host gives it, sampled at the export's rate. Times should grow about tenfold.
// Reported: keys per second, and the bytes of one host key and one SDK key.
#include "fcurve/yfcurve.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornexportrig.h"
#include "plugin/ryxsornuserparams.h"
#include "sornapi/hanimcurve.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace ryxsdk_600;

namespace
{
// Keys every 1/24 s, their in and out types taken in turn from the types copied key by key.
HFnAnimCurve MixedHostCurve(int count, bool weighted)
{
    static const HFnAnimCurve::TangentType kTypes[] = {
        HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentFixed,  HFnAnimCurve::kTangentLinear,
        HFnAnimCurve::kTangentFlat,   HFnAnimCurve::kTangentSmooth, HFnAnimCurve::kTangentStep,
        HFnAnimCurve::kTangentClamped};
    constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));
    HFnAnimCurve curve;
    curve.create(HFnAnimCurve::kAnimCurveTU);
    curve.setIsWeighted(weighted);
    for (int i = 0; i < count; ++i)
    {
        const unsigned key = curve.addKey(HTime(i / 24.0, HTime::kSeconds), 30.0 + (i * 7) % 13,
                                          kTypes[i % kTypeCount], kTypes[(i / kTypeCount) % kTypeCount]);
        if (curve.inTangentType(key) == HFnAnimCurve::kTangentFixed)
            curve.setTangent(key, 1.0 / 72.0, 0.1, true);
        if (curve.outTangentType(key) == HFnAnimCurve::kTangentFixed)
            curve.setTangent(key, 1.0 / 72.0, -0.2, false);
        curve.setTangentsLocked(key, i % 3 != 0);
    }
    return curve;
}

void ExportKeyConversion(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int form = int(state.range(1)); // 0 plain, 1 weighted, 2 mapped
    HHost::instance().resetSession();
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, false);
    const HFnAnimCurve host = MixedHostCurve(count, form == 1);
    const RyxFocalLengthToFOVModifier modifier(36.0, 24.0, 1.0, 1);
    const RyxSornCurveMap map{[&modifier](double length) { return modifier.FieldOfView(length); },
                              [&modifier](double length) { return modifier.FieldOfViewSlope(length); }};
    RyxSornExport exporter;
    YFCurve* curve = YFCurveCreate();
    for (auto _ : state)
    {
        exporter.SetFCurve(host, *curve, false, 1.0, form == 2 ? &map : nullptr);
        benchmark::DoNotOptimize(curve->KeyGetCount());
    }
    curve->Destroy();
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, true);
    state.counters["keys/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hostB/key"] = double(sizeof(HAnimKey));
    state.counters["sdkB/key"] = double(sizeof(YFCurveKey));
    HHost::instance().resetSession();
}
} // namespace

BENCHMARK(ExportKeyConversion)->ArgsProduct({{10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

namespace
{
// Each iteration converts the host curve as a translation's; the rate of count items is reported
// under the counter's name. The session is reset after.
void TimeTranslationConversion(benchmark::State& state, const HFnAnimCurve& host, int count, const char* counter)
{
    RyxSornExport exporter;
    YFCurve* curve = YFCurveCreate();
    for (auto _ : state)
    {
        exporter.SetFCurve(host, *curve, false, 1.0, nullptr, RyxSornExport::ChannelKind::eTranslation);
        benchmark::DoNotOptimize(curve->KeyGetCount());
    }
    curve->Destroy();
    state.counters[counter] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    HHost::instance().resetSession();
}

// The key by key conversion followed by the constant-key reduction at a translation's precision.
void ExportKeyConversionReduced(benchmark::State& state)
{
    const int count = int(state.range(0));
    HHost::instance().resetSession();
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, true);
    const HFnAnimCurve host = MixedHostCurve(count, false);
    TimeTranslationConversion(state, host, count, "keys/s");
}

// A translation driven by another node's keyed translation (count keys, a frame apart at 30 per
// second): sampled at the export's rate, 30 per second, count samples.
void ExportDrivenKey(benchmark::State& state)
{
    const int count = int(state.range(0));
    HHost::instance().resetSession();
    std::string scene = "node transform driver\nnode transform driven\ncurve drive -type 1\n";
    for (int i = 0; i < count; ++i)
        scene += "key drive " + std::to_string(i / 30.0) + " " + std::to_string((i * 7) % 13) + " -in 2 -out 2\n";
    scene += "connect drive.output |driver.translateX\ncurve follow -type 5\nkey follow 0 0\nkey follow 13 26\n"
             "connect |driver.translateX follow.input\nconnect follow.output |driven.translateY\n";
    std::string error;
    HPlug plug;
    if (!HSceneFile::load(scene, error) || !HHost::instance().scene().plugFromText("|driven.translateY", plug, error))
        std::abort();
    const HFnAnimCurve host(plug);
    TimeTranslationConversion(state, host, count, "samples/s");
}
} // namespace

BENCHMARK(ExportKeyConversionReduced)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportDrivenKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
