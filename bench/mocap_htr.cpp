// HTR files on long takes: a generated file of 30 segments (a chain of five limbs of six) read into a
// scene with and without the rotation-offset minimisation, and that scene written back. The
// argument is the frame count (10,000 and 100,000: ten times apart). Reported beside the time:
// frames per second (by the process's CPU time), the peak memory of the operation and its bytes
// per segment and frame.
#include "foundation/yconfigfile.h"
#include "foundation/ylibglobal.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreadermotionanalysishtr.h"
#include "mocap/yryxwritermotionanalysishtr.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{

constexpr int kSegments = 30;
constexpr int kRate = 120;

double CpuNow()
{
    return double(std::clock()) / double(CLOCKS_PER_SEC);
}

double Wave(int segment, int channel, int frame)
{
    return 20.0 * std::sin(double(frame) / kRate + 0.3 * segment + channel);
}

std::string Generate(int frames)
{
    const std::string path = TempFolder("ryxhtr") + "/generated_" + std::to_string(frames) + ".htr";
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    std::fprintf(out, "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments %d\nNumFrames %d\n"
                      "DataFrameRate %d\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\n"
                      "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n[SegmentNames&Hierarchy]\n",
                 kSegments, frames, kRate);
    // S0 is the root; five chains of six hang from it.
    for (int s = 0; s < kSegments; ++s)
        std::fprintf(out, "S%d\t%s%d\n", s, s == 0 ? "GLOBAL" : "S", s == 0 ? 0 : (s % 6 == 1 ? 0 : s - 1));
    std::fprintf(out, "[BasePosition]\n");
    for (int s = 0; s < kSegments; ++s)
        std::fprintf(out, "S%d\t%d\t%d\t0\t%d\t0\t%d\t50\n", s, s % 6 == 1 ? 20 * (s / 6) : 0, s == 0 ? 900 : 50,
                     5 * (s % 7), 3 * (s % 5));
    for (int s = 0; s < kSegments; ++s)
    {
        std::fprintf(out, "[S%d]\n", s);
        for (int f = 0; f < frames; ++f)
            std::fprintf(out, "%d\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t1\n", f + 1, s == 0 ? Wave(s, 0, f) : 0.0,
                         s == 0 ? Wave(s, 1, f) : 0.0, s == 0 ? Wave(s, 2, f) : 0.0, Wave(s, 3, f), Wave(s, 4, f),
                         Wave(s, 5, f));
    }
    std::fprintf(out, "[EndOfFile]\n");
    if (std::fclose(out) != 0) std::abort();
    return path;
}

// The configuration key in a folder of the benchmark's own.
void SetMinimize(bool minimize)
{
    YLib_SetConfigDirectory((TempFolder("ryxhtr") + "/").c_str());
    YConfigFile config("@Application.txt");
    if (!config.Set("MotionImportHTR", "MinimizeRotationOffset", minimize ? "Yes" : "No")) std::abort();
}

YRyxScene* Read(YRyxSdkManager& manager, const std::string& path)
{
    YRyxReaderMotionAnalysisHtr reader(manager);
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!reader.FileOpen(path.c_str())) std::abort();
    YStreamOptions* options = reader.GetReadOptions(true);
    if (!options || !reader.Read(*scene, options)) std::abort();
    options->Destroy(0);
    return scene;
}

void Report(benchmark::State& state, int frames, double seconds, double peak)
{
    state.counters["frames/s"] = double(frames) * double(state.iterations()) / seconds;
    state.counters["peak_MB"] = peak;
    state.counters["peak_B/segment_frame"] = peak * double(1 << 20) / (double(kSegments) * double(frames));
}

void ReadBench(benchmark::State& state, bool minimize)
{
    const int frames = int(state.range(0));
    const std::string path = Generate(frames);
    SetMinimize(minimize);
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        malloc_trim(0);
        ResetPeakMemory();
        const double start = CpuNow();
        benchmark::DoNotOptimize(Read(manager, path));
        seconds += CpuNow() - start;
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, frames, seconds, peak);
}

void HtrReadMinimized(benchmark::State& state)
{
    ReadBench(state, true);
}

void HtrReadAsFiled(benchmark::State& state)
{
    ReadBench(state, false);
}

void HtrWrite(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const std::string source = Generate(frames);
    const std::string path = TempFolder("ryxhtr") + "/written.htr";
    SetMinimize(true);
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YRyxScene* scene = Read(manager, source);
        scene->GetRootNode()->GetChild(0)->GetChild(0)->SetSelected(true);
        YRyxWriterMotionAnalysisHtr writer(manager);
        state.ResumeTiming();
        malloc_trim(0);
        ResetPeakMemory();
        const double start = CpuNow();
        if (!writer.FileCreate(path.c_str())) std::abort();
        YStreamOptions* options = writer.GetWriteOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(frames);
        motion->SetTimeMode(YTime::eModeGlobal, kRate);
        if (!writer.Write(*scene, options)) std::abort();
        options->Destroy(0);
        if (!writer.FileClose()) std::abort();
        seconds += CpuNow() - start;
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, frames, seconds, peak);
}

// The write's memory pattern without the SDK: one record of each of the 9 x 30 curves read and of the
// 6 x 30 written per frame, 40 bytes apart, over the same frame counts. Its growth from 10,000 to
// 100,000 frames is that of the pages touched, not of any search: the write is set beside it.
void HtrPlainStreams(benchmark::State& state)
{
    const size_t frames = size_t(state.range(0));
    std::vector<std::vector<float>> in(9 * kSegments, std::vector<float>(frames * 10, 1.0f));
    double seconds = 0.0;
    for (auto _ : state)
    {
        // Not initialised: as the curves' reserved pages, they are first touched by the frames.
        std::vector<std::unique_ptr<float[]>> out(6 * kSegments);
        for (auto& stream : out)
            stream.reset(new float[frames * 10]);
        const double start = CpuNow();
        double sum = 0.0;
        for (size_t i = 0; i < frames; ++i)
        {
            for (const auto& stream : in)
                sum += stream[i * 10];
            for (auto& stream : out)
                stream[i * 10] = float(sum);
        }
        benchmark::DoNotOptimize(sum);
        seconds += CpuNow() - start;
    }
    state.counters["frames/s"] = double(frames) * double(state.iterations()) / seconds;
}

} // namespace

BENCHMARK(HtrPlainStreams)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HtrReadMinimized)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HtrReadAsFiled)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(HtrWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
