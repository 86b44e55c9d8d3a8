// The stand-in host's scene checkpoint, which RYXImport takes before it builds and puts back when it
// runs out of memory: made and put back for a host of N = 5,000 and 50,000 transforms (times should
// grow about tenfold), each with a value set and a keyed curve connected. Reported: nodes per second
// of making it and of putting it back after a node was added, and the copy's memory per node.
#include "bench/benchutil.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenecheckpoint.h"
#include "sornapi/hscenefile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void BuildCheckpointBenchScene(int count)
{
    HHost::instance().resetSession();
    std::string text;
    for (int n = 0; n < count; ++n)
    {
        const std::string name = "n" + std::to_string(n);
        text += "node transform " + name + "\nset " + name + ".translateY " + std::to_string(n) + "\ncurve " + name +
                "X\nkey " + name + "X 0 0\nkey " + name + "X 1 1\nconnect " + name + "X.output " + name +
                ".translateX\n";
    }
    std::string error;
    HSceneFile::load(text, error);
}

// Made, then put back after a node was added; each timed in CPU seconds of its own.
void Checkpoint(benchmark::State& state)
{
    const int count = int(state.range(0));
    BuildCheckpointBenchScene(count);
    double make = 0, restore = 0, megabytes = 0;
    for (auto _ : state)
    {
        const double before = ryxbench::StatusKB("VmRSS:");
        double start = ryxbench::CpuSeconds();
        HSceneCheckpoint checkpoint(hostScene());
        make = ryxbench::CpuSeconds() - start;
        megabytes = (ryxbench::StatusKB("VmRSS:") - before) / 1024.0;
        std::string error;
        HSceneFile::load("node transform added\n", error);
        start = ryxbench::CpuSeconds();
        checkpoint.restore();
        restore = ryxbench::CpuSeconds() - start;
    }
    state.counters["nodes"] = count;
    state.counters["make_nodes_per_s"] = count / make;
    state.counters["restore_nodes_per_s"] = count / restore;
    state.counters["copy_bytes_per_node"] = megabytes * 1048576.0 / count;
    HHost::instance().resetSession();
}
BENCHMARK(Checkpoint)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
