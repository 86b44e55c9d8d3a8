// An Acclaim skeleton of 31 bones with a long motion: the generated ASF and AMC files read onto the
// skeleton and merged into a scene, and that scene written back as ASF and AMC. The argument is the
// frame count (10,000 and 100,000: ten times apart). Reported beside the time: frames per second,
// the peak memory of the operation and its bytes per bone and frame.
// AsfHierarchy reads a skeleton file of 2,000 or 20,000 bones hung from one bone, the hierarchy lines
// last bone first, with bones per second and the peak bytes per bone. AsfMergeWide merges a
// skeleton of 2,000 or 20,000 bones under one bone onto a scene that already holds them.
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxfileacclaimasf.h"
#include "mocap/yryxreaderacclaimamc.h"
#include "mocap/yryxreaderacclaimasf.h"
#include "mocap/yryxwriteracclaimamc.h"
#include "mocap/yryxwriteracclaimasf.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{
constexpr int kBones = 30; // plus the root

// Five chains of six bones under the root, each bone with three rotations.
std::string GenerateAsf()
{
    const std::string path = TempFolder("ryxacclaim") + "/skeleton.asf";
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    std::fprintf(out, ":version 1.10\n:name bench\n:units\n  mass 1\n  length 0.45\n  angle deg\n"
                      ":root\n  order TX TY TZ RX RY RZ\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n"
                      ":bonedata\n");
    for (int b = 0; b < kBones; ++b)
        std::fprintf(out, "  begin\n    id %d\n    name b%d\n    direction %g %g 0.2\n    length %g\n"
                          "    axis 0 0 %d XYZ\n    dof rx ry rz\n  end\n",
                     b + 1, b, std::sin(b), std::cos(b), 1.0 + b % 5, (b * 7) % 40);
    std::fprintf(out, ":hierarchy\n  begin\n    root");
    for (int chain = 0; chain < 5; ++chain)
        std::fprintf(out, " b%d", chain * 6);
    std::fprintf(out, "\n");
    for (int b = 0; b < kBones; ++b)
        if (b % 6 != 5) std::fprintf(out, "    b%d b%d\n", b, b + 1);
    std::fprintf(out, "  end\n");
    if (std::fclose(out) != 0) std::abort();
    return path;
}

std::string GenerateAmc(int frames)
{
    const std::string path = TempFolder("ryxacclaim") + "/motion_" + std::to_string(frames) + ".amc";
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    std::fprintf(out, ":FULLY-SPECIFIED\n:DEGREES\n");
    for (int f = 1; f <= frames; ++f)
    {
        const double t = f / 120.0;
        std::fprintf(out, "%d\nroot %.4f %.4f %.4f %.4f %.4f %.4f\n", f, 10 * std::sin(t), 15.0, 3 * t, 5 * std::sin(t),
                     20 * t, 2.0);
        for (int b = 0; b < kBones; ++b)
            std::fprintf(out, "b%d %.4f %.4f %.4f\n", b, 30 * std::sin(t + b), 10 * std::cos(2 * t + b),
                         5 * std::sin(3 * t));
    }
    if (std::fclose(out) != 0) std::abort();
    return path;
}

void StartPeak()
{
    malloc_trim(0);
    ResetPeakMemory();
}

// Reads the skeleton and its motion into a new scene of the manager; the options keep the skeleton.
YRyxScene* Read(YRyxSdkManager& manager, const std::string& asf, const std::string& amc,
                YStreamOptionsMotion*& skeleton)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxReaderAcclaimAsf asfReader(manager);
    if (!asfReader.FileOpen(asf.c_str())) std::abort();
    skeleton = static_cast<YStreamOptionsMotion*>(asfReader.GetReadOptions(true));
    if (!asfReader.Read(*scene, skeleton)) std::abort();
    YRyxReaderAcclaimAmc amcReader(manager);
    if (!amcReader.FileOpen(amc.c_str())) std::abort();
    YStreamOptions* motion = amcReader.GetReadOptions(true);
    if (!motion) std::abort();
    static_cast<YStreamOptionsMotion*>(motion)->SetASFScene(skeleton->GetASFScene(), false);
    if (!amcReader.Read(*scene, motion)) std::abort();
    motion->Destroy(0);
    return scene;
}

void Report(benchmark::State& state, int frames, double peak)
{
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peak;
    state.counters["peak_B/bone_frame"] = peak * double(1 << 20) / (double(kBones + 1) * double(frames));
}

void AsfAmcRead(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const std::string asf = GenerateAsf(), amc = GenerateAmc(frames);
    double peak = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        StartPeak();
        YStreamOptionsMotion* skeleton = nullptr;
        YRyxScene* scene = Read(manager, asf, amc, skeleton);
        peak = std::max(peak, PeakMemoryMB());
        benchmark::DoNotOptimize(scene);
        skeleton->Destroy(0);
    }
    Report(state, frames, peak);
}

void AsfAmcWrite(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const std::string asf = GenerateAsf(), amc = GenerateAmc(frames);
    const std::string outAsf = TempFolder("ryxacclaim") + "/written.asf";
    const std::string outAmc = TempFolder("ryxacclaim") + "/written_" + std::to_string(frames) + ".amc";
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YStreamOptionsMotion* skeleton = nullptr;
        YRyxScene* scene = Read(manager, asf, amc, skeleton);
        skeleton->Destroy(0);
        scene->GetRootNode()->FindChild("root", true)->SetSelected(true);
        YRyxWriterAcclaimAsf asfWriter(manager);
        YRyxWriterAcclaimAmc amcWriter(manager);
        state.ResumeTiming();
        StartPeak();
        auto* options = static_cast<YStreamOptionsMotion*>(asfWriter.GetWriteOptions());
        options->SetFrameCount(frames);
        if (!asfWriter.FileCreate(outAsf.c_str()) || !asfWriter.Write(*scene, options) || !asfWriter.FileClose())
            std::abort();
        if (!amcWriter.FileCreate(outAmc.c_str()) || !amcWriter.Write(*scene, options) || !amcWriter.FileClose())
            std::abort();
        options->Destroy(0);
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, frames, peak);
}

std::string GenerateFan(int bones)
{
    const std::string path = TempFolder("ryxacclaim") + "/fan_" + std::to_string(bones) + ".asf";
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    std::fprintf(out, ":root\n  axis xyz\n  order tx ty tz rx ry rz\n:bonedata\n");
    for (int b = 0; b < bones; ++b)
        std::fprintf(out, "  begin\n    name b%d\n    direction 0 1 0\n    length 1\n    dof rx\n  end\n", b);
    std::fprintf(out, ":hierarchy\n  begin\n");
    for (int b = bones - 1; b > 0; --b)
        std::fprintf(out, "    b0 b%d\n", b);
    std::fprintf(out, "  end\n");
    if (std::fclose(out) != 0) std::abort();
    return path;
}

void AsfHierarchy(benchmark::State& state)
{
    const int bones = int(state.range(0));
    const std::string path = GenerateFan(bones);
    double peak = 0.0;
    for (auto _ : state)
    {
        StartPeak();
        YRyxFileAcclaimAsf file(false);
        if (file.Open(path.c_str(), "r") != 0) std::abort();
        auto* skeleton = new YRyxAsfScene;
        if (!file.Read(skeleton, false)) std::abort();
        peak = std::max(peak, PeakMemoryMB());
        state.PauseTiming();
        skeleton->Destroy(0);
        state.ResumeTiming();
    }
    state.counters["bones/s"] = benchmark::Counter(double(bones), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_B/bone"] = peak * double(1 << 20) / double(bones);
}

// A skeleton whose one bone has that many child bones, merged onto a scene that already holds them
// (as reading the motion after its skeleton does). The argument is the child count (2,000 and
// 20,000); bytes per bone are the peak memory of the merge.
void AsfMergeWide(benchmark::State& state)
{
    const int bones = int(state.range(0));
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxAsfScene skeleton;
        skeleton.mRootNode = new YRyxAsfNode;
        skeleton.mRootNode->SetName("root");
        auto* hub = new YRyxAsfNode;
        hub->SetName("hub");
        skeleton.mRootNode->AddChild(hub);
        for (int b = 0; b < bones; ++b)
        {
            auto* bone = new YRyxAsfNode;
            bone->SetName(("b" + std::to_string(b)).c_str());
            hub->AddChild(bone);
        }
        scene->GetRootNode()->AddChild(skeleton.ASFToRYX(manager, "", false));
        StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(skeleton.MergeASFToRYX(manager, scene->GetRootNode(), "Take", false));
        state.PauseTiming();
        peak = std::max(peak, PeakMemoryMB());
        state.ResumeTiming();
    }
    state.counters["bones/s"] = benchmark::Counter(double(bones), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_B/bone"] = peak * double(1 << 20) / double(bones);
}

} // namespace

BENCHMARK(AsfHierarchy)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsfMergeWide)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsfAmcRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsfAmcWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
