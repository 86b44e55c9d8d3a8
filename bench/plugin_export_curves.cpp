// The export's curve conversion, host curve into SDK curve key by key: N = 10,000 and 100,000 keys
// of one host curve, every tangent type the export copies mixed in turn, unweighted and weighted,
// and the mapped form (a focal length into fields of view). Times should grow about tenfold.
// Reported: keys per second, and the bytes of one host key and one SDK key.
#include "fcurve/yfcurve.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornexportrig.h"
#include "plugin/ryxsornuserparams.h"
#include "sornapi/hanimcurve.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hhost.h"

#include <benchmark/benchmark.h>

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
    state.counters["keys/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hostB/key"] = double(sizeof(HAnimKey));
    state.counters["sdkB/key"] = double(sizeof(YFCurveKey));
    HHost::instance().resetSession();
}
} // namespace

BENCHMARK(ExportKeyConversion)->ArgsProduct({{10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
