// The RYX "Summary" with many takes: a scene of T = 1,000 and 10,000 takes (each with a selected
// description) written through the exporter (the Summary lists every take), and the read options
// taken back from that Summary through the reader. Reported with the file's bytes per take.
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
// A scene whose takes all have a description, made once per size.
struct TakeScene
{
    explicit TakeScene(int takes)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        for (int i = 0; i < takes; ++i)
        {
            const std::string name = "Take " + std::to_string(i);
            if (!scene->CreateTake(name.c_str())) std::abort();
        }
        // SetTakeInfo looks every take name up; the infos are stored once, in order.
        for (int i = 0; i < takes; ++i)
        {
            YRyxTakeInfo info;
            info.mName = ("Take " + std::to_string(i)).c_str();
            info.mDescription = "a take of the benchmark";
            info.mLocalTimeSpan = YTimeSpan(YTime(0), YTime(int64_t(i) * 1000));
            if (!scene->SetTakeInfo(info)) std::abort();
        }
        path = ryxbench::TempFolder("ryxbench") + "/takes_" + std::to_string(takes) + ".ryx";
    }

    bool Write()
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    std::string path;
};

TakeScene& SceneOf(int takes)
{
    static std::unique_ptr<TakeScene> small, large;
    std::unique_ptr<TakeScene>& made = takes <= 1000 ? small : large;
    if (made == nullptr) made = std::make_unique<TakeScene>(takes);
    return *made;
}

void BM_SummaryWrite(benchmark::State& state)
{
    const int takes = int(state.range(0));
    TakeScene& made = SceneOf(takes);
    for (auto _ : state)
        if (!made.Write()) state.SkipWithError("not written");
    state.counters["bytes/take"] = double(std::filesystem::file_size(made.path)) / takes;
    state.SetItemsProcessed(int64_t(state.iterations()) * takes);
}

void BM_SummaryReadOptions(benchmark::State& state)
{
    const int takes = int(state.range(0));
    TakeScene& made = SceneOf(takes);
    if (!made.Write()) state.SkipWithError("not written");
    YRyxImporter* importer = made.manager.CreateYRyxImporter();
    for (auto _ : state)
    {
        if (!importer->Initialize(made.path.c_str()) || importer->GetTakeCount() != takes)
            state.SkipWithError("not read");
    }
    made.manager.DestroyYRyxImporter(importer);
    state.counters["bytes/take"] = double(std::filesystem::file_size(made.path)) / takes;
    state.SetItemsProcessed(int64_t(state.iterations()) * takes);
}

BENCHMARK(BM_SummaryWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryReadOptions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
