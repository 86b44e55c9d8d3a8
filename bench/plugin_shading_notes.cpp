// The export's note of shading that no geometry uses (RyxSornExport::NoteUnattachedShading) over
// stand-in scenes of N = 1,000 and 10,000 shaders (times should grow about tenfold): each shader has
// a file texture with its placement on its colour and a shading group holding a transform of its
// own; one shader in ten, with its texture, is assigned to nothing and is named. Timed in process
// CPU seconds (the machine may be shared).
#include "bench/plugin_bench.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BuildShadingNotesScene(int shaders)
{
    std::string text;
    for (int i = 0; i < shaders; ++i)
    {
        const std::string n = std::to_string(i);
        text += "node phong shader" + n + "\nnode fileTexture grain" + n + "\nnode placement2d place" + n +
                "\nconnect place" + n + ".outUV grain" + n + ".uv\nconnect grain" + n + ".outColor shader" + n +
                ".color\n";
        if (i % 10 == 0) continue;
        text += "node transform holder" + n + "\nnode shadingGroup group" + n + "\nconnect shader" + n +
                ".outColor group" + n + ".surfaceShader\nmember group" + n + " |holder" + n + "\n";
    }
    ryxbench::LoadHostScene(text);
}

void NoteUnattachedShadingBench(benchmark::State& state)
{
    const int shaders = int(state.range(0));
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    BuildShadingNotesScene(shaders);
    ryxbench::TimeExportNote(state, shaders, [](RyxSornExport& exporter) { exporter.NoteUnattachedShading(); });
}
BENCHMARK(NoteUnattachedShadingBench)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
