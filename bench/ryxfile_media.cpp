// Embedded media on a large scale: 500 MB of media embedded into a binary RYX file and extracted
// again into its media folder, as one file and as 1,000 files of 500 KB. Each run reports its time,
// the time of copying the same bytes from file to file (copy_s) and the ratio to it, and the peak
// memory of the operation (the extraction holds the parsed file, media included, in memory).
#include "ryxfile/yryx.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{
constexpr int64_t kMB = int64_t(1) << 20;
constexpr int64_t kTotal = 500 * kMB;

const std::string& Folder()
{
    return ryxbench::TempFolder("ryxmediabench");
}

// The sources of a run of count files sharing kTotal bytes, made once.
std::vector<std::string> Sources(int64_t count)
{
    const std::string folder = Folder() + "/sources" + std::to_string(count);
    std::vector<std::string> paths;
    const bool made = std::filesystem::exists(folder);
    std::filesystem::create_directories(folder);
    std::vector<char> content(size_t(kTotal / count));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 + i / 4096);
    for (int64_t i = 0; i < count; ++i)
    {
        paths.push_back(folder + "/media" + std::to_string(i) + ".tif");
        if (!made) std::ofstream(paths.back(), std::ios::binary).write(content.data(), std::streamsize(content.size()));
    }
    return paths;
}

std::string SceneFor(int64_t count)
{
    return Folder() + "/scene" + std::to_string(count) + ".ryx";
}

void Embed(const std::string& scene, const std::vector<std::string>& sources)
{
    YRyx file;
    if (!file.ProjectCreate(scene.c_str(), true, false, nullptr)) std::abort();
    for (const std::string& source : sources)
    {
        file.FieldWriteBegin("Content");
        if (!file.FieldWriteEmbeddedFile(source.c_str(), "")) std::abort();
        file.FieldWriteEnd();
    }
    if (!file.ProjectClose()) std::abort();
}

void Extract(const std::string& scene, const std::vector<std::string>& sources)
{
    YRyx file;
    if (!file.ProjectOpen(scene.c_str(), false, true, nullptr)) std::abort();
    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (!file.FieldReadBegin("Content", int(i))) std::abort();
        YString name = sources[i].c_str();
        YString relative;
        bool extracted = false;
        if (!file.FieldReadEmbeddedFile(name, relative, nullptr, &extracted) || !extracted) std::abort();
        file.FieldReadEnd();
    }
}

void Run(benchmark::State& state, bool extract)
{
    const int64_t count = state.range(0);
    const std::vector<std::string> sources = Sources(count);
    const std::string scene = SceneFor(count);
    if (extract && !std::filesystem::exists(scene)) Embed(scene, sources);
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state)
    {
        // The media of the last run go first, untimed.
        state.PauseTiming();
        if (extract) std::filesystem::remove_all(std::filesystem::path(scene).replace_extension(".rym"));
        ResetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (extract)
            Extract(scene, sources);
        else
            Embed(scene, sources);
        seconds += Seconds(start);
        peak = std::max(peak, PeakMemoryMB());
    }
    const double copy = CopySeconds(sources);
    state.counters["files"] = double(count);
    state.counters["MB"] = double(kTotal) / double(kMB);
    state.counters["copy_s"] = copy;
    state.counters["ratio"] = seconds / double(state.iterations()) / copy;
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}

void BM_EmbedMedia(benchmark::State& state)
{
    Run(state, false);
}

void BM_ExtractMedia(benchmark::State& state)
{
    Run(state, true);
}
} // namespace

BENCHMARK(BM_EmbedMedia)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExtractMedia)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
