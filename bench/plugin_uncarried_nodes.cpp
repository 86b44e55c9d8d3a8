// The export's note of the nodes it does not carry (RyxSornExport::NoteUncarriedNodes) over stand-in
// scenes of N = 1,000 and 10,000 groups (times should grow about tenfold): each group is a transform,
// a shading group holding it, a set and a placement; nothing is exported, so every node is looked at
// and every one but the shading groups' members is named. Timed in process CPU seconds (the machine
// may be shared).
#include "bench/plugin_bench.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BuildUncarriedScene(int groups)
{
    std::string text;
    for (int i = 0; i < groups; ++i)
    {
        const std::string n = std::to_string(i);
        text += "node transform holder" + n + "\nnode shadingGroup group" + n + "\nmember group" + n + " |holder" +
                n + "\nnode objectSet looseSet" + n + "\nnode placement2d place" + n + "\n";
    }
    ryxbench::LoadHostScene(text);
}

void NoteUncarriedNodesBench(benchmark::State& state)
{
    const int groups = int(state.range(0));
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    BuildUncarriedScene(groups);
    ryxbench::TimeExportNote(state, groups, [](RyxSornExport& exporter) { exporter.NoteUncarriedNodes(); });
}
BENCHMARK(NoteUncarriedNodesBench)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
