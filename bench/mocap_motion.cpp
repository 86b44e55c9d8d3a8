// The skeleton, tracker and table files on long takes: generated BVH (31 joints), BRD (20 sensors),
// VPM (30 segments) and MOV (50 nodes) files read into a scene, and that scene written back; the BVH
// skeleton written once more with a rotation order other than XYZ and a joint orient on every
// joint, which the write keys at every frame as each joint shows. The argument is the frame count
// (10,000 and 100,000: ten times apart). Reported beside the time: frames per second (by the
// process's CPU time), the peak memory of the operation and its bytes per node and frame.
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "mocap/yryxwriterascension.h"
#include "mocap/yryxwriterbiovision.h"
#include "mocap/yryxwriterpuppeteer.h"
#include "mocap/yryxwriterwavefrontmov.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{

// The values index kExtension and kNodes, so the three lists must keep the same order. A new
// format needs an entry in each, and its own case in Generate, MakeReader and MakeWriter.
enum EFormat
{
    eBvh,
    eBrd,
    eVpm,
    eMov
};

constexpr const char* kExtension[] = {".bvh", ".brd", ".vpm", ".mov"};
// Nodes per format, in the order of EFormat. Generate writes this many, and Report divides the
// peak memory by it, so both stay in step when a number changes here.
constexpr int kNodes[] = {31, 20, 30, 50};
constexpr double kRate = 120.0;

double CpuNow()
{
    // std::clock counts the processor time of the process, not elapsed time. Its start is
    // arbitrary, so callers use just the difference of two calls.
    return double(std::clock()) / double(CLOCKS_PER_SEC);
}

// A smooth value per node, channel and frame.
double Wave(int node, int channel, int frame)
{
    // kRate is a double, so the division keeps fractions of a second. One second is one radian,
    // which makes a full cycle about 754 frames (2 pi x 120).
    return 40.0 * std::sin(frame / kRate + 0.3 * node + channel);
}

// Writes the source file for one format and frame count and returns its path. The values come from
// formulas alone, so the same arguments give the same contents.
std::string Generate(EFormat format, int frames)
{
    const std::string path = TempFolder("ryxmotion") + "/generated_" + std::to_string(frames) + kExtension[format];
    // A file already there is returned as it is. The name holds just the frame count and the
    // extension, so after a change to the contents below, old files must be removed to be made
    // again.
    if (std::filesystem::exists(path)) return path;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) std::abort();
    const int nodes = kNodes[format];
    switch (format)
    {
    case eBvh:
        std::fprintf(out, "HIERARCHY\nROOT J0\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation "
                          "Xrotation Yrotation\n");
        // Each joint opens inside the one before and none is closed here, which makes a single
        // chain. The closing loop then writes one brace per node: 31 for the root and its 30
        // joints.
        for (int j = 1; j < nodes; ++j)
            std::fprintf(out, "JOINT J%d\n{\nOFFSET 0 5 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n", j);
        std::fprintf(out, "End Site\n{\nOFFSET 0 5 0\n}\n");
        for (int j = 0; j < nodes; ++j)
            std::fprintf(out, "}\n");
        std::fprintf(out, "MOTION\nFrames: %d\nFrame Time: %g\n", frames, 1.0 / kRate);
        for (int f = 0; f < frames; ++f)
        {
            // The root has 6 channels and each other joint 3, so a row holds 6 + 3 x 30 = 96
            // values. Group c / 3 is 0 for the root's position, 1 for its rotation and j + 1 for
            // joint j: the last value, c = 95, falls in group 31, joint J30.
            for (int c = 0; c < 6 + 3 * (nodes - 1); ++c)
                std::fprintf(out, "%.4f ", Wave(c / 3, c % 3, f));
            std::fprintf(out, "\n");
        }
        break;
    case eBrd:
        // One line per sensor within each frame. The quaternion 0, 0, sin, cos has unit length at
        // every frame. The last two columns split the time into whole seconds and microseconds:
        // frame 150 is 1.25 s, written as 1 and 250000.
        for (int f = 0; f < frames; ++f)
            for (int s = 0; s < nodes; ++s)
                std::fprintf(out, "%d\t%d\tP\t%.4f\t%.4f\t%.4f\tQ\t0\t0\t%.6f\t%.6f\t%d\t%d\n", f, s, Wave(s, 0, f),
                             Wave(s, 1, f), Wave(s, 2, f), std::sin(f * 0.001), std::cos(f * 0.001), int(f / kRate),
                             int(std::fmod(f / kRate, 1.0) * 1e6));
        break;
    case eVpm:
        // Here the segment is the outer loop: each segment has its own header, followed by all its
        // frames.
        for (int s = 0; s < nodes; ++s)
        {
            std::fprintf(out, "Segment:\tS%d\nFrames:\t%d\nFrame Time:\t%g\nXTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\t"
                              "XSCALE\tYSCALE\tZSCALE\nINCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\t"
                              "PERCENT\tPERCENT\n",
                         s, frames, 1.0 / kRate);
            for (int f = 0; f < frames; ++f)
                std::fprintf(out, "%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t100\t100\t100\n", Wave(s, 0, f), Wave(s, 1, f),
                             Wave(s, 2, f), Wave(s, 3, f), Wave(s, 4, f), Wave(s, 5, f));
        }
        break;
    case eMov:
        // A row is the time and nine values per node, 1 + 9 x 50 = 451 columns, with the scale
        // fixed at 1.
        for (int f = 0; f < frames; ++f)
        {
            std::fprintf(out, "%g\t", f / kRate);
            for (int n = 0; n < nodes; ++n)
                std::fprintf(out, "%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t1\t1\t1\t", Wave(n, 0, f), Wave(n, 1, f),
                             Wave(n, 2, f), Wave(n, 3, f), Wave(n, 4, f), Wave(n, 5, f));
            std::fprintf(out, "\n");
        }
        break;
    }
    // Buffered text may reach the disk only at the close, so a failed write can first show here.
    if (std::fclose(out) != 0) std::abort();
    return path;
}

std::unique_ptr<YRyxReader> MakeReader(YRyxSdkManager& manager, EFormat format)
{
    switch (format)
    {
    case eBvh: return std::make_unique<YRyxReaderBiovision>(manager);
    case eBrd: return std::make_unique<YRyxReaderAscension>(manager);
    case eVpm: return std::make_unique<YRyxReaderPuppeteer>(manager);
    // The default stands for eMov and gives every path a return value. A format added without its
    // own case would get the MOV reader.
    default: return std::make_unique<YRyxReaderWavefrontMov>(manager);
    }
}

std::unique_ptr<YRyxWriter> MakeWriter(YRyxSdkManager& manager, EFormat format)
{
    switch (format)
    {
    case eBvh: return std::make_unique<YRyxWriterBiovision>(manager);
    case eBrd: return std::make_unique<YRyxWriterAscension>(manager);
    case eVpm: return std::make_unique<YRyxWriterPuppeteer>(manager);
    default: return std::make_unique<YRyxWriterWavefrontMov>(manager);
    }
}

// The reader is gone when this returns, while the scene is used further by WriteBench. The manager
// that created the scene must therefore be the caller's and outlive that use.
YRyxScene* Read(YRyxSdkManager& manager, EFormat format, const std::string& path)
{
    std::unique_ptr<YRyxReader> reader = MakeReader(manager, format);
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!reader->FileOpen(path.c_str())) std::abort();
    YStreamOptions* options = reader->GetReadOptions(true);
    // A failure ends the program, so a read that stopped early is never reported as a fast one.
    if (!options || !reader->Read(*scene, options)) std::abort();
    options->Destroy(0);
    return scene;
}

void Report(benchmark::State& state, EFormat format, int frames, double seconds, double peak)
{
    const double iterations = double(state.iterations());
    // The seconds are summed over the iterations, so the frames are multiplied by them too. The
    // peak is the largest of single iterations and is not scaled.
    state.counters["frames/s"] = double(frames) * iterations / seconds;
    state.counters["peak_MB"] = peak;
    // A peak of 310 MB for 31 nodes and 10,000 frames gives 310 x 1048576 / 310000, about 1049
    // bytes.
    state.counters["peak_B/node_frame"] = peak * double(1 << 20) / (double(kNodes[format]) * double(frames));
}

void ReadBench(benchmark::State& state, EFormat format)
{
    const int frames = int(state.range(0));
    const std::string path = Generate(format, frames);
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        // Freed heap memory goes back to the system before the peak is reset, so leftovers of
        // earlier runs weigh less on this one.
        malloc_trim(0);
        ResetPeakMemory();
        const double start = CpuNow();
        benchmark::DoNotOptimize(Read(manager, format, path));
        seconds += CpuNow() - start;
        // Taken while the manager still exists; it is destroyed at the end of the loop body, after
        // the CPU time was read.
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, format, frames, seconds, peak);
}

// The oriented variant is meant for eBvh, as its walk takes the first child of the top node as the
// root joint.
void WriteBench(benchmark::State& state, EFormat format, bool oriented = false)
{
    const int frames = int(state.range(0));
    const std::string source = Generate(format, frames);
    const std::string path = TempFolder("ryxmotion") + "/written" + kExtension[format];
    double seconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxSdkManager manager;
        YRyxScene* scene = Read(manager, format, source);
        YRyxNode* parent = scene->GetRootNode()->GetChild(0);
        // The skeleton's root joint, or every marker of a set.
        if (format == eBvh)
            parent->GetChild(0)->SetSelected(true);
        // A depth-first walk with the vector as its stack: each joint taken off adds its children,
        // and the loop ends when none wait.
        if (oriented)
            for (std::vector<YRyxNode*> joints{parent->GetChild(0)}; !joints.empty();)
            {
                YRyxNode* joint = joints.back();
                joints.pop_back();
                for (int i = 0; i < joint->GetChildCount(); ++i)
                    joints.push_back(joint->GetChild(i));
                // The remainder plus one stays within 1 to 5, so the value 0 never comes up. The
                // size is read after the children are pushed: in a chain, a joint with one child
                // gets 1 + 1 % 5 = 2, and one with none gets 1.
                joint->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder(1 + joints.size() % 5));
                joint->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
                joint->SetRotationActiveProperty(true);
                joint->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(10.0, -20.0, 30.0));
            }
        else
            for (int i = 0; i < parent->GetChildCount(); ++i)
                parent->GetChild(i)->SetSelected(true);
        std::unique_ptr<YRyxWriter> writer = MakeWriter(manager, format);
        state.ResumeTiming();
        malloc_trim(0);
        ResetPeakMemory();
        // Starts after the trim and the reset, which keeps both out of frames/s.
        const double start = CpuNow();
        if (!writer->FileCreate(path.c_str())) std::abort();
        YStreamOptions* options = writer->GetWriteOptions();
        // The cast is unchecked: each writer made by MakeWriter must return options of this type.
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(frames);
        motion->SetTimeMode(YTime::eModeGlobal, kRate);
        if (!writer->Write(*scene, options)) std::abort();
        options->Destroy(0);
        // Closing belongs to the measured work, since output may still be written out here.
        if (!writer->FileClose()) std::abort();
        seconds += CpuNow() - start;
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, format, frames, seconds, peak);
}

} // namespace

// Pastes the name into two functions and registers both: Bvh gives BvhRead and BvhWrite. With two
// frame counts each, the four uses below make 16 runs.
#define RYX_MOTION_BENCH(name, format)                                                                       \
    void name##Read(benchmark::State& state) { ReadBench(state, format); }                                  \
    void name##Write(benchmark::State& state) { WriteBench(state, format); }                                \
    BENCHMARK(name##Read)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);           \
    BENCHMARK(name##Write)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

RYX_MOTION_BENCH(Bvh, eBvh)
RYX_MOTION_BENCH(Brd, eBrd)
RYX_MOTION_BENCH(Vpm, eVpm)
RYX_MOTION_BENCH(Mov, eMov)

void BvhWriteOriented(benchmark::State& state)
{
    // Reads the same generated file as BvhWrite, so the two results differ by the joints' setup
    // and not by the source.
    WriteBench(state, eBvh, true);
}
BENCHMARK(BvhWriteOriented)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

#undef RYX_MOTION_BENCH
