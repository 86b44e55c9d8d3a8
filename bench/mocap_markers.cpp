// The marker files on long captures: generated TRC and AOA files of 100 markers, read through their
// readers into a scene, and that scene written back through their writers. The argument is the
// frame count (7,200 and 72,000: ten times apart). Reported beside the time: MB/s of the file and
// frames per second (both by the process's CPU time, steadier than the wall clock on a shared
// machine), the peak memory of the operation and its bytes per marker and frame.
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwritermotionanalysistrc.h"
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
#include <vector>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{
constexpr int kMarkers = 100;

// User and system seconds of the process.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Gives freed memory back first, so that the peak is this operation's.
void StartPeak()
{
    malloc_trim(0);
    ResetPeakMemory();
}
constexpr double kRate = 120.0;

// A smooth path per marker, each occluded for 10 frames out of 500.
void Position(int marker, int frame, double (&xyz)[3], bool& occluded)
{
    const double t = frame / kRate;
    xyz[0] = 1000.0 * std::sin(t + marker) + marker;
    xyz[1] = 500.0 * std::cos(0.5 * t + marker) + 1200.0;
    xyz[2] = 250.0 * std::sin(2.0 * t) - marker;
    occluded = (frame + 37 * marker) % 500 < 10;
}

std::string Generate(bool trc, int frames)
{
    const std::string path =
        TempFolder("ryxmocap") + "/generated_" + std::to_string(frames) + (trc ? ".trc" : ".aoa");
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    if (trc)
    {
        std::fprintf(out,
                     "PathFileType\t4\t(X/Y/Z)\tgen.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
                     "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n");
        std::fprintf(out, "120.00\t120.00\t%d\t%d\tmm\t120.00\t1\t%d\nFrame#\tTime", frames, kMarkers,
                     frames);
        for (int m = 0; m < kMarkers; ++m)
            std::fprintf(out, "\tM%d\t\t", m);
        std::fprintf(out, "\n\t");
        for (int m = 1; m <= kMarkers; ++m)
            std::fprintf(out, "\tX%d\tY%d\tZ%d", m, m, m);
        std::fprintf(out, "\n\n");
    }
    else
        std::fprintf(out, "frames = %d markers = %d Hz = 120\n", frames, kMarkers);
    for (int f = 0; f < frames; ++f)
    {
        if (trc) std::fprintf(out, "%d\t%.3f", f + 1, f / kRate);
        for (int m = 0; m < kMarkers; ++m)
        {
            double xyz[3];
            bool occluded = false;
            Position(m, f, xyz, occluded);
            if (trc && occluded)
                std::fprintf(out, "\t\t\t");
            else if (trc)
                std::fprintf(out, "\t%.5f\t%.5f\t%.5f", xyz[0], xyz[1], xyz[2]);
            else if (occluded)
                std::fprintf(out, "0 0 0\n");
            else
                std::fprintf(out, "%g %g %g\n", xyz[0], xyz[1], xyz[2]);
        }
        if (trc) std::fprintf(out, "\n");
    }
    if (std::fclose(out) != 0) std::abort();
    return path;
}

// Reads the file into the manager's new scene; aborts on failure.
YRyxScene* Read(YRyxSdkManager& manager, bool trc, const std::string& path)
{
    std::unique_ptr<YRyxReaderMotionBase> reader;
    if (trc)
        reader = std::make_unique<YRyxReaderMotionAnalysisTrc>(manager);
    else
        reader = std::make_unique<YRyxReaderAdaptiveOptics>(manager, false);
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!reader->FileOpen(path.c_str())) std::abort();
    YStreamOptions* options = reader->GetReadOptions(true);
    if (!options || !reader->Read(*scene, options)) std::abort();
    options->Destroy(0);
    return scene;
}

void Report(benchmark::State& state, const std::string& path, int frames, double seconds, double peak)
{
    const double iterations = double(state.iterations());
    const double bytes = double(std::filesystem::file_size(path));
    state.counters["MB"] = bytes / double(1 << 20);
    state.counters["MB/s"] = bytes * iterations / seconds / double(1 << 20);
    state.counters["frames/s"] = double(frames) * iterations / seconds;
    state.counters["peak_MB"] = peak;
    state.counters["peak_B/point"] = peak * double(1 << 20) / (double(kMarkers) * double(frames));
}

void ReadBench(benchmark::State& state, bool trc)
{
    const int frames = int(state.range(0));
    const std::string path = Generate(trc, frames);
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        StartPeak();
        const double start = CpuSeconds();
        YRyxScene* scene = Read(manager, trc, path);
        seconds += CpuSeconds() - start;
        peak = std::max(peak, PeakMemoryMB());
        benchmark::DoNotOptimize(scene);
    }
    Report(state, path, frames, seconds, peak);
}

void WriteBench(benchmark::State& state, bool trc)
{
    const int frames = int(state.range(0));
    const std::string source = Generate(trc, frames);
    const std::string path =
        TempFolder("ryxmocap") + "/written_" + std::to_string(frames) + (trc ? ".trc" : ".aoa");
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YRyxScene* scene = Read(manager, trc, source);
        YRyxNode* set = scene->GetRootNode()->GetChild(0);
        for (int i = 0; i < set->GetChildCount(); ++i)
            set->GetChild(i)->SetSelected(true);
        std::unique_ptr<YRyxWriterMotionBase> writer;
        if (trc)
            writer = std::make_unique<YRyxWriterMotionAnalysisTrc>(manager);
        else
            writer = std::make_unique<YRyxWriterAdaptiveOptics>(manager, false);
        state.ResumeTiming();
        StartPeak();
        const double start = CpuSeconds();
        if (!writer->FileCreate(path.c_str())) std::abort();
        YStreamOptions* options = writer->GetWriteOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(frames);
        motion->SetTimeMode(YTime::eModeGlobal, kRate);
        if (!writer->Write(*scene, options)) std::abort();
        options->Destroy(0);
        writer->FileClose();
        seconds += CpuSeconds() - start;
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, path, frames, seconds, peak);
}

// A plain loop over the samples a marker read holds (one array of 100 points per frame, made
// frame by frame as the reader makes them), walked marker by marker (each marker through every
// frame) or frame by frame: the growth of memory access alone, beside the reads.
void SamplesWalk(benchmark::State& state, bool byMarker)
{
    const int frames = int(state.range(0));
    std::vector<std::unique_ptr<YArrayTemplate<YRyxVector4>>> samples;
    samples.reserve(size_t(frames));
    for (int f = 0; f < frames; ++f)
    {
        samples.push_back(std::make_unique<YArrayTemplate<YRyxVector4>>(32));
        samples.back()->Reserve(kMarkers);
        for (int m = 0; m < kMarkers; ++m)
            samples.back()->Add(YRyxVector4(f, m, 1.0, 0.0));
    }
    double seconds = 0.0, sum = 0.0;
    for (auto _ : state)
    {
        const double start = CpuSeconds();
        if (byMarker)
            for (int m = 0; m < kMarkers; ++m)
                for (int f = 0; f < frames; ++f)
                    sum += (*samples[size_t(f)])[m][0];
        else
            for (int f = 0; f < frames; ++f)
                for (int m = 0; m < kMarkers; ++m)
                    sum += (*samples[size_t(f)])[m][0];
        seconds += CpuSeconds() - start;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ns/point"] = seconds * 1e9 / (double(state.iterations()) * kMarkers * frames);
}

void SamplesByMarker(benchmark::State& state)
{
    SamplesWalk(state, true);
}
void SamplesByFrame(benchmark::State& state)
{
    SamplesWalk(state, false);
}

void TrcRead(benchmark::State& state)
{
    ReadBench(state, true);
}
void AoaRead(benchmark::State& state)
{
    ReadBench(state, false);
}
void TrcWrite(benchmark::State& state)
{
    WriteBench(state, true);
}
void AoaWrite(benchmark::State& state)
{
    WriteBench(state, false);
}

} // namespace

BENCHMARK(SamplesByMarker)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SamplesByFrame)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TrcRead)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AoaRead)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TrcWrite)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AoaWrite)->Arg(7200)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(1);
