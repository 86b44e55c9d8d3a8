// The export of a selection of N = 100 and 1,000 transforms (time should grow about tenfold), each
// under a parent of its own that is not selected and whose translateX and rotateY are keyed (100
// keys over 3.3 s): every node goes to the top of the file at its place in the world, sampled at the
// export's rate. Timed in process CPU seconds (the machine may be shared); reported beside: peak
// memory, file bytes per node.
#include "bench/benchutil.h"
#include "foundation/ylibglobal.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hglobal.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hselection.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

namespace
{

void ExportSelectionWithoutParents(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxFormat_Register();
    const std::string folder = ryxbench::TempFolder("ryxselectionbench");
    YLib_SetMasterDirectory((folder + "/").c_str());
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    params->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    HHost::instance().resetSession();
    std::vector<std::pair<double, double>> keys;
    for (int k = 0; k < 100; ++k)
        keys.emplace_back(k / 30.0, (k % 7) * 0.25);
    HSelectionList selection;
    for (int i = 0; i < count; ++i)
    {
        const std::string parent = "holder" + std::to_string(i);
        const HDagPath holder = HSceneBuilder::transform(parent);
        HSceneBuilder::animate(parent + ".translateX", keys);
        HSceneBuilder::animate(parent + ".rotateY", keys);
        HSceneBuilder::transform("node" + std::to_string(i), holder);
        selection.add(HString(("node" + std::to_string(i)).c_str()));
    }
    HGlobal::setActiveSelectionList(selection);
    const std::string file = folder + "/bench.ryx";
    double seconds = 0, peak = 0;
    for (auto _ : state)
    {
        ryxbench::ResetPeakMemory();
        RyxSornExport exporter;
        const double start = ryxbench::CpuSeconds();
        benchmark::DoNotOptimize(exporter.Export(file.c_str()));
        seconds = ryxbench::CpuSeconds() - start;
        peak = ryxbench::PeakMemoryMB();
    }
    state.counters["nodes"] = count;
    state.counters["export_s"] = seconds;
    state.counters["peak_MB"] = peak;
    state.counters["file_bytes_per_node"] = double(std::filesystem::file_size(file)) / count;
    params->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, false);
    HHost::instance().resetSession();
}

BENCHMARK(ExportSelectionWithoutParents)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
