// C3D files on long captures: generated files of 100 markers in integer and floating data, in each
// processor type, read through the C3D reader into a scene, and that scene written back (always
// DEC). The first argument is the frame count (3,200 and 32,000: ten times apart; 72,000 frames do
// not fit the format's 16-bit frame numbers). Reported beside the time: MB/s of the file and frames
// per second, the peak memory of the operation and its bytes per marker and frame.
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/vicontest.h"
#include "mocap/yryxfilevicon.h"
#include "mocap/yryxreadervicon.h"
#include "mocap/yryxwritervicon.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{
constexpr int kMarkers = 100;
constexpr double kRate = 120.0;

std::string Generate(int frames, int processor, bool floating)
{
    const std::string path = TempFolder("ryxc3d") + "/generated_" + std::to_string(frames) + "_" +
                             std::to_string(processor) + (floating ? "f" : "i") + ".c3d";
    if (std::filesystem::exists(path)) return path;
    const vicontest::Encoding e{processor};
    vicontest::Header h;
    h.points = kMarkers;
    h.first = 1;
    h.last = frames;
    h.rate = float(kRate);
    h.scale = floating ? -1.0f : 0.5f;
    std::vector<std::string> labels;
    for (int m = 0; m < kMarkers; ++m)
        labels.push_back("M" + std::to_string(m));
    const std::string entries = vicontest::Group(e, "POINT", 1) + vicontest::Labels(e, labels, 8);
    // The parameter section (four leading bytes, the entries, a zero end) takes whole blocks from
    // block 2, and the data follows it.
    const int parameterBlocks = int((4 + entries.size() + 2 + 511) / 512);
    h.dataStart = 2 + parameterBlocks;
    std::string data;
    data.reserve(size_t(frames) * kMarkers * (floating ? 16 : 8));
    for (int f = 0; f < frames; ++f)
        for (int m = 0; m < kMarkers; ++m)
        {
            // A smooth path per marker, each occluded for 10 frames out of 500.
            const double t = f / kRate;
            const double x = 1000.0 * std::sin(t + m) + m, y = 500.0 * std::cos(0.5 * t + m) + 1200.0,
                         z = 250.0 * std::sin(2.0 * t) - m;
            const bool valid = (f + 37 * m) % 500 >= 10;
            data += floating ? vicontest::FloatPoint(e, float(x), float(y), float(z), valid)
                             : vicontest::IntPoint(e, int(x * 2), int(y * 2), int(z * 2), valid);
        }
    std::string bytes = vicontest::File(e, h, entries, data);
    bytes[512 + 2] = char(parameterBlocks);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
        std::abort();
    return path;
}

YRyxScene* Read(YRyxSdkManager& manager, const std::string& path)
{
    YRyxReaderVicon reader(manager);
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!reader.FileOpen(path.c_str())) std::abort();
    YStreamOptions* options = reader.GetReadOptions(true);
    if (!options || !reader.Read(*scene, options)) std::abort();
    options->Destroy(0);
    return scene;
}

void Report(benchmark::State& state, const std::string& path, int frames, double peak)
{
    const double bytes = double(std::filesystem::file_size(path));
    state.counters["MB"] = bytes / double(1 << 20);
    state.counters["MB/s"] = benchmark::Counter(bytes / double(1 << 20), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peak;
    state.counters["peak_B/point"] = peak * double(1 << 20) / (double(kMarkers) * double(frames));
}

// Arguments: frames, processor type (1 Intel, 2 DEC, 3 MIPS), floating data.
void C3dRead(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const std::string path = Generate(frames, int(state.range(1)), state.range(2) != 0);
    double peak = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        malloc_trim(0);
        ResetPeakMemory();
        YRyxScene* scene = Read(manager, path);
        peak = std::max(peak, PeakMemoryMB());
        benchmark::DoNotOptimize(scene);
    }
    Report(state, path, frames, peak);
}

// The file object alone (header, names, every frame's points), without the scene the reader builds.
void C3dFileRead(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const std::string path = Generate(frames, int(state.range(1)), state.range(2) != 0);
    for (auto _ : state)
    {
        YRyxFileVicon file;
        int markers = 0, count = 0;
        YTime start, time;
        double rate = 0.0, scale = 0.0;
        if (file.Open(path.c_str(), "rb") != 0 || !file.ReadHeader(markers, start, count, rate, scale)) std::abort();
        YRyxMarkerNameArray names;
        for (int m = 0; m < markers; ++m)
            names.Add(new YString);
        if (!file.ReadAnimationHeader(names, true)) std::abort();
        YArrayTemplate<YRyxVector4> points(markers);
        int frame = 0;
        for (int f = 0; f < count; ++f)
        {
            points.SetCount(0);
            if (!file.ReadAnimationFrame(points, markers, time, frame, YTime(1), false)) std::abort();
        }
        benchmark::DoNotOptimize(points.GetCount());
    }
    Report(state, path, frames, 0.0);
}

// Arguments: frames, floating data.
void C3dWrite(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const bool floating = state.range(1) != 0;
    const std::string source = Generate(frames, 1, floating);
    const std::string path = TempFolder("ryxc3d") + "/written_" + std::to_string(frames) + ".c3d";
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YRyxScene* scene = Read(manager, source);
        YRyxNode* set = scene->GetRootNode()->GetChild(0);
        for (int i = 0; i < set->GetChildCount(); ++i)
            set->GetChild(i)->SetSelected(true);
        YRyxWriterVicon writer(manager);
        malloc_trim(0);
        ResetPeakMemory();
        state.ResumeTiming();
        if (!writer.FileCreate(path.c_str())) std::abort();
        YStreamOptions* options = writer.GetWriteOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(frames);
        motion->SetTimeMode(YTime::eModeGlobal, kRate);
        if (!floating) motion->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOff);
        if (!writer.Write(*scene, options)) std::abort();
        options->Destroy(0);
        if (!writer.FileClose()) std::abort();
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, path, frames, peak);
}

} // namespace

BENCHMARK(C3dRead)
    ->ArgsProduct({{3200, 32000}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(C3dFileRead)
    ->ArgsProduct({{3200, 32000}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(C3dWrite)->ArgsProduct({{3200, 32000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
