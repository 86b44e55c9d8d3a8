// Helpers shared by the benchmarks of the plug-in's import and export in the stand-in host.
#pragma once

#include "bench/benchutil.h"
#include "geometry/yryxmesh.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenefile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace ryxbench
{

// A flat grid of side x side points at whole coordinates, in (side - 1)^2 quads row by row.
inline ryxsdk_600::YRyxMesh* GridMesh(ryxsdk_600::YRyxSdkManager& manager, int side)
{
    ryxsdk_600::YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(side * side);
    for (int i = 0; i < side * side; ++i)
        mesh->GetControlPoints()[i] = ryxsdk_600::YRyxVector4(i % side, i / side, 0.0, 1.0);
    const int quads = (side - 1) * (side - 1);
    for (int q = 0; q < quads; ++q)
    {
        const int x = q % (side - 1), y = q / (side - 1);
        mesh->BeginPolygon();
        for (int c : {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x})
            mesh->AddPolygon(c);
    }
    return mesh;
}

// Each iteration, in a fresh host session without dialogs: a new import whose scene root holds the
// node "Grid", made ready by prepare (untimed), then step timed in CPU seconds. Reports items, items
// per second and the step's peak memory per item; done(node) after the step counts what it made,
// and a step that made nothing is reported with the host's error text. Returns the last count.
template <class Prepare, class Step, class Done>
unsigned TimeImportStep(benchmark::State& state, double items, Prepare prepare, Step step, Done done)
{
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    std::ostringstream quiet;
    double seconds = 0, peak = 0, before = 0;
    unsigned made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        HHost::instance().resetSession();
        HHost::instance().setErrorOutput(&quiet);
        RyxSornImport import;
        ryxsdk_600::YRyxScene* scene = import.GetSdkManager().CreateYRyxScene();
        auto* node = static_cast<RyxSornNode*>(import.GetSdkManager().CreateYRyxNode("Grid"));
        scene->GetRootNode()->AddChild(node);
        prepare(import, node);
        ResetPeakMemory();
        before = PeakMemoryMB();
        state.ResumeTiming();
        const double start = CpuSeconds();
        step(import, node);
        seconds = CpuSeconds() - start;
        peak = PeakMemoryMB();
        made = done(node);
    }
    if (!made) state.SkipWithError(quiet.str().c_str());
    state.counters["items"] = items;
    state.counters["items_per_s"] = items / seconds;
    state.counters["bytes_per_item"] = std::max(0.0, peak - before) * 1024.0 * 1024.0 / items;
    HHost::instance().resetSession();
    return made;
}

// A fresh host session holding the scene of the statements.
inline void LoadHostScene(const std::string& statements)
{
    HHost::instance().resetSession();
    std::string error;
    HSceneFile::load(statements, error);
}

// Each iteration, a new export over the host scene as it stands, whose note(exporter) is timed in
// CPU seconds. Reports items per second and the last iteration's CPU seconds.
template <class Note>
void TimeExportNote(benchmark::State& state, int items, Note note)
{
    double seconds = 0;
    for (auto _ : state)
    {
        RyxSornExport exporter;
        const double start = CpuSeconds();
        note(exporter);
        seconds = CpuSeconds() - start;
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["cpu_s"] = seconds;
}

} // namespace ryxbench
