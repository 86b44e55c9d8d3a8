// The export of stand-in host scenes of N = 1,000, 10,000 and 100,000 transforms (times should grow
// about tenfold per step), three shapes of scene:
// - 0 wide: every node at the top;
// - 1 deep: one chain, each node under the one before;
// - 2 equal names: N / 2 groups at the top, each holding a node named "joint".
// One node in a hundred carries nine animated channels (translate, rotate, scale) of 100 keys each.
// Each section of the export is timed apart, in the driver's order: geometry (the walk), hierarchy
// (parenting, user properties, renaming), animations (transforms and curves), writing the file;
// then the whole export in one call. Sections are timed in process CPU seconds (the machine may be
// shared). Reported beside the times: peak memory, file bytes per node.
#include "bench/benchutil.h"
#include "foundation/ylibglobal.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenebuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

namespace
{

void BuildExportBenchScene(int count, int shape)
{
    HHost::instance().resetSession();
    std::vector<std::pair<double, double>> keys;
    for (int k = 0; k < 100; ++k)
        keys.emplace_back(k / 30.0, (k % 7) * 0.25);
    HDagPath previous;
    for (int i = 0; i < count; ++i)
    {
        HDagPath made;
        if (shape == 2 && i % 2 == 1)
            made = HSceneBuilder::transform("joint", previous);
        else
            made = HSceneBuilder::transform("node" + std::to_string(i), shape == 1 ? previous : HDagPath());
        // the animated nodes are the even ones, whose names are unique: a full path would cost its depth
        if (i % 100 == 0)
        {
            const std::string name = "node" + std::to_string(i);
            for (const char* plug : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ", "scaleX",
                                     "scaleY", "scaleZ"})
                HSceneBuilder::animate(name + "." + plug, keys);
        }
        previous = made;
    }
}

void ExportSections(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int shape = int(state.range(1));
    YRyxFormat_Register();
    const std::string folder = ryxbench::TempFolder("ryxexportbench");
    YLib_SetMasterDirectory((folder + "/").c_str());
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    BuildExportBenchScene(count, shape);
    const std::string file = folder + "/bench.ryx";
    double geometry = 0, hierarchy = 0, animation = 0, writing = 0, whole = 0, peak = 0;
    for (auto _ : state)
    {
        ryxbench::ResetPeakMemory();
        {
            RyxSornExport exporter;
            double start = ryxbench::CpuSeconds();
            exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
            geometry = (ryxbench::CpuSeconds() - start);
            start = ryxbench::CpuSeconds();
            exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
            exporter.AddUserProperties(exporter.GetRootNode());
            exporter.GetSdkManager().ResolveNameClashing();
            exporter.CheckDuplicateName(exporter.GetRootNode());
            hierarchy = (ryxbench::CpuSeconds() - start);
            start = ryxbench::CpuSeconds();
            exporter.ExportTransform(exporter.GetRootNode());
            animation = (ryxbench::CpuSeconds() - start);
            start = ryxbench::CpuSeconds();
            exporter.WriteRyxFile(file.c_str());
            writing = (ryxbench::CpuSeconds() - start);
        }
        {
            RyxSornExport exporter;
            const double start = ryxbench::CpuSeconds();
            benchmark::DoNotOptimize(exporter.Export(file.c_str()));
            whole = (ryxbench::CpuSeconds() - start);
        }
        peak = ryxbench::PeakMemoryMB();
    }
    state.counters["nodes"] = count;
    state.counters["geometry_s"] = geometry;
    state.counters["hierarchy_s"] = hierarchy;
    state.counters["animation_s"] = animation;
    state.counters["write_s"] = writing;
    state.counters["export_s"] = whole;
    state.counters["peak_MB"] = peak;
    state.counters["file_bytes_per_node"] = double(std::filesystem::file_size(file)) / count;
    HHost::instance().resetSession();
}

BENCHMARK(ExportSections)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
