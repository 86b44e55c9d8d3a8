// Time text round trips and drop-frame composition/decomposition, 1,000,000 each.
#include "foundation/ytime.h"

#include <benchmark/benchmark.h>

using namespace ryxsdk_600;

namespace
{
constexpr int64_t kCount = 1000000;

// Writes a time and reads it back; the times walk across hours so every field changes.
void TimeStringRoundTrip(benchmark::State& state, YTime::ETimeMode mode, YTime::ETimeProtocol protocol,
                         int detail)
{
    char buffer[32];
    int64_t ticks = 0;
    const int64_t step = 987654321;
    for (auto _ : state)
    {
        YTime t(ticks);
        t.GetTimeString(buffer, detail, mode, protocol);
        YTime back;
        back.SetTimeString(buffer, mode, protocol);
        benchmark::DoNotOptimize(back);
        ticks = ticks > 40 * 3600 * YTime::kTicksPerSecond ? 0 : ticks + step;
    }
    state.SetItemsProcessed(state.iterations());
}

// Composes a drop-frame time from its clock components and takes it apart again.
void DropFrameSetGet(benchmark::State& state, YTime::ETimeMode mode)
{
    int64_t frame = 0;
    YTime one;
    one.SetTime(0, 0, 0, 1, 0, mode);
    for (auto _ : state)
    {
        int64_t h, m, s, f, e, r;
        YTime(frame * one.Get()).GetTime(h, m, s, f, e, r, mode);
        YTime t;
        t.SetTime(int(h), int(m), int(s), int(f), int(e), int(r), mode);
        benchmark::DoNotOptimize(t);
        frame = frame > 10000000 ? -10000000 : frame + 7;
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK_CAPTURE(TimeStringRoundTrip, timecode_ntsc_drop_detail6, YTime::eModeNtscDrop,
                  YTime::eProtocolTimecode, 6)
    ->Iterations(kCount);
BENCHMARK_CAPTURE(TimeStringRoundTrip, frames_30_detail4, YTime::eMode30, YTime::eProtocolFrameCount, 4)
    ->Iterations(kCount);
BENCHMARK_CAPTURE(DropFrameSetGet, ntsc_drop, YTime::eModeNtscDrop)->Iterations(kCount);
BENCHMARK_CAPTURE(DropFrameSetGet, film_23976, YTime::eMode23976)->Iterations(kCount);
