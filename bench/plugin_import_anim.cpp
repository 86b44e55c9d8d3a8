// The import's curve transfer into the stand-in host. Key transfer: N = 5,000 and 50,000 SDK curves of
// 100 keys (constant, linear, cubic auto and user keys mixed; every fourth curve weighted) copied key by
// key into a host curve (times should grow about tenfold). Resampling: N = 100 and 1,000 curves holding
// a TCB key, sampled at 120 Hz over 10 minutes (72,001 samples each). Every transfer first deletes the
// host curve's keys, so one host curve serves all of them. Reported: keys per second, and the bytes of
// one host key and one SDK key.
#include "fcurve/yfcurve.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornuserparams.h"
#include "sornapi/hanimcurve.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hhost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace ryxsdk_600;

namespace
{
YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// A pool of distinct curves the transfers cycle through.
std::vector<std::unique_ptr<YFCurve>> MixedCurves(int count)
{
    static const unsigned kKinds[4][2] = {{YFCURVE_INTERPOLATION_CONSTANT, 0},
                                          {YFCURVE_INTERPOLATION_LINEAR, 0},
                                          {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO},
                                          {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER}};
    std::vector<std::unique_ptr<YFCurve>> curves;
    for (int c = 0; c < count; ++c)
    {
        auto curve = std::make_unique<YFCurve>();
        if (!curve->KeyModifyBegin(100)) std::abort();
        for (int i = 0; i < 100; ++i)
        {
            const unsigned* kind = kKinds[(i + c) % 4];
            const unsigned weight = c % 4 == 0 && kind[1] == YFCURVE_TANGEANT_USER ? unsigned(YFCURVE_WEIGHTED_RIGHT) : 0u;
            curve->KeySet(i, Seconds(i / 24.0), float((i * 7 + c) % 13), kind[0], kind[1], 0.5f, -0.5f, weight,
                          0.25f);
        }
        curve->KeyModifyEnd(100);
        curves.push_back(std::move(curve));
    }
    return curves;
}

void Setup(HFnAnimCurve& host)
{
    HHost::instance().resetSession();
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    RyxSornUserParams::Instance()->SetResamplingRate(120.0, true);
    host.create(HFnAnimCurve::kAnimCurveTU);
}

void ImportKeyTransfer(benchmark::State& state)
{
    const int count = int(state.range(0));
    RyxSornImport import;
    HFnAnimCurve host;
    Setup(host);
    const std::vector<std::unique_ptr<YFCurve>> curves = MixedCurves(64);
    for (auto _ : state)
        for (int c = 0; c < count; ++c)
            benchmark::DoNotOptimize(import.SetSornCurve(host, curves[c % 64].get(), 1.0, 1.0, HStatus::kSuccess));
    state.counters["keys/s"] = benchmark::Counter(double(count) * 100, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hostB/key"] = double(sizeof(HAnimKey));
    state.counters["sdkB/key"] = double(sizeof(YFCurveKey));
}

void ImportResample(benchmark::State& state)
{
    const int count = int(state.range(0));
    RyxSornImport import;
    HFnAnimCurve host;
    Setup(host);
    std::vector<std::unique_ptr<YFCurve>> curves;
    for (int c = 0; c < 8; ++c)
    {
        auto curve = std::make_unique<YFCurve>();
        if (!curve->KeyModifyBegin(61)) std::abort();
        for (int i = 0; i <= 60; ++i)
            curve->KeySetTCB(i, Seconds(i * 10.0), float((i * 5 + c) % 11), 0.1f * (c % 3));
        curve->KeyModifyEnd(61);
        curves.push_back(std::move(curve));
    }
    for (auto _ : state)
        for (int c = 0; c < count; ++c)
            benchmark::DoNotOptimize(import.SetSornCurve(host, curves[c % 8].get(), 1.0, 1.0, HStatus::kSuccess));
    state.counters["keys/s"] = benchmark::Counter(double(count) * 72001, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hostB/key"] = double(sizeof(HAnimKey));
}
} // namespace

BENCHMARK(ImportKeyTransfer)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ImportResample)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
