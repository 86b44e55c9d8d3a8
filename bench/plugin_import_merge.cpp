// The import of a RYX file in merge mode into a stand-in host that already holds the same hierarchy
// (the passes that build host nodes, materials, animation and deformers do nothing yet), at
// N = 500, 5,000 and 50,000 nodes (times should grow about tenfold; the two smaller sizes are the pair
// an instruction count can afford): every node of the file is matched to
// its host node by name, namespace and, for the clashing names, parent path. Shape of the scene: N / 8
// groups at the top, each holding seven nodes, three of which are named "joint" (clashing names)
// and four uniquely. Reported: nodes per second of the whole import, peak memory, bytes of the file
// per node. Beside it, the same file only read into an SDK scene and destroyed again (what the
// import's load and clean-up cost without the host side), and a plain walk over the same host nodes
// (each node's name and partial path name, one plug read and written): the yardstick for what the
// host side costs per node once the scene no longer fits the caches. And a small import that
// first empties a host of N = 5,000 and 50,000 nodes (the replacing mode).
#include "bench/benchutil.h"
#include "foundation/ylibglobal.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornimport.h"
#include "io/yryximporter.h"
#include "plugin/ryxsornuserparams.h"
#include "scene/yryxscene.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hhost.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hplug.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace ryxsdk_600;

namespace
{
void BuildImportMergeBenchScene(int count)
{
    HHost::instance().resetSession();
    HDagPath group;
    HDagPath previous;
    for (int i = 0; i < count; ++i)
    {
        if (i % 8 == 0)
        {
            group = HSceneBuilder::transform("group" + std::to_string(i / 8), HDagPath());
            previous = group;
            continue;
        }
        // joints chained below their group; the other nodes beside them
        const bool clashing = i % 8 <= 3;
        const std::string name = clashing ? "joint" : "node" + std::to_string(i);
        const HDagPath made = HSceneBuilder::transform(name, clashing ? previous : group);
        if (clashing) previous = made;
    }
}

// Registers the formats, turns the dialogs off, builds the bench scene of count nodes and exports it
// to the named file of the bench folder; an export that fails skips the row.
std::string ExportBenchScene(benchmark::State& state, int count, const char* name)
{
    YRyxFormat_Register();
    const std::string folder = ryxbench::TempFolder("ryximportbench");
    YLib_SetMasterDirectory((folder + "/").c_str());
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    BuildImportMergeBenchScene(count);
    const std::string file = folder + "/" + name;
    RyxSornExport exporter;
    if (!exporter.Export(file.c_str())) state.SkipWithError("export failed");
    return file;
}

void ImportMerge(benchmark::State& state)
{
    const int count = int(state.range(0));
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kMerge);
    const std::string file = ExportBenchScene(state, count, "merge.ryx");
    double peak = 0;
    for (auto _ : state)
    {
        ryxbench::ResetPeakMemory();
        RyxSornImport import;
        if (!import.OpenProject(file.c_str())) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(import.Import());
        peak = ryxbench::PeakMemoryMB();
    }
    state.counters["nodes"] = count;
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peak;
    state.counters["file_bytes_per_node"] = double(std::filesystem::file_size(file)) / count;
    HHost::instance().resetSession();
}
BENCHMARK(ImportMerge)->Arg(500)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The import that replaces the host's scene (mode 2, "create"): a file of 16 nodes imported into a
// host that holds N nodes, which the import empties first (a new scene). The time is the import's
// CPU seconds; the host is built untimed before each run.
void ImportReplacingHost(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = ExportBenchScene(state, 16, "small.ryx");
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kCreate);
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        BuildImportMergeBenchScene(count);
        state.ResumeTiming();
        const double start = ryxbench::CpuSeconds();
        RyxSornImport import;
        if (!import.OpenProject(file.c_str())) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(import.Import());
        seconds = ryxbench::CpuSeconds() - start;
    }
    state.counters["host_nodes"] = count;
    state.counters["import_cpu_ms"] = seconds * 1000.0;
    HHost::instance().resetSession();
}
BENCHMARK(ImportReplacingHost)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

void ReadOnly(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = ExportBenchScene(state, count, "read.ryx");
    for (auto _ : state)
    {
        RyxSornSdkManager manager(RyxSornSdkManager::eImport);
        YRyxImporter* importer = manager.CreateYRyxImporter();
        YRyxScene* scene = manager.CreateYRyxScene();
        if (!importer->Initialize(file.c_str()) || !importer->Import(*scene))
            state.SkipWithError("read failed");
        manager.DestroyYRyxScene(scene, true);
        manager.DestroyYRyxImporter(importer);
    }
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    HHost::instance().resetSession();
}
BENCHMARK(ReadOnly)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

void HostWalk(benchmark::State& state)
{
    const int count = int(state.range(0));
    BuildImportMergeBenchScene(count);
    for (auto _ : state)
    {
        std::size_t names = 0;
        for (HItDag it; !it.isDone(); it.next())
        {
            HDagPath path;
            if (!it.getPath(path)) continue;
            const HFnDependencyNode node(path.node());
            names += node.name().length() + path.partialPathName().length();
            HPlug plug = node.findPlug("translateX");
            double value = 0;
            plug.getValue(value);
            plug.setValue(value + 1.0);
        }
        benchmark::DoNotOptimize(names);
    }
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    HHost::instance().resetSession();
}
BENCHMARK(HostWalk)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
