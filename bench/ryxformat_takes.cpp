// Takes in RYX files: scenes of N animated nodes, each with the nine transform curves keyed in
// every take, for T takes of K keys per curve: N = 1,000 with T = 1, 10 and K = 100; N = 100 with
// T = 100, K = 100; N = 10 with T = 1, 10 and K = 10,000 (every size at most 9 x 10^6 keys, which
// fit in memory; the 100 x 1,000 x 10,000 corner would need 9 x 10^9). Written by the version 6 (binary)
// and version 5 (binary) writers, read back with every take selected and with only the first, and
// the read options taken with a "Summary" (binary) and computed without one (ASCII, read-only so
// that none is added). Reported with the file's size, bytes per key and peak resident memory;
// growth per doubling is the ratio of two sizes' times over log2 of their size ratio.
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "fcurve/yfcurve.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
struct TakeScene
{
    TakeScene(int nodes, int takes, int keys) : keyCount(double(nodes) * 9 * keys * takes)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        for (int i = 0; i < nodes; ++i)
        {
            YRyxNode* node = manager.CreateYRyxNode(("node " + std::to_string(i)).c_str());
            node->SetNodeAttribute(manager.CreateYRyxNull());
            scene->GetRootNode()->AddChild(node);
        }
        for (int t = 0; t < takes; ++t)
        {
            const std::string name = "Take " + std::to_string(t);
            scene->CreateTake(name.c_str());
            for (int i = 0; i < nodes; ++i)
            {
                YRyxNode* node = scene->GetRootNode()->GetChild(i);
                node->SetCurrentTakeNode(name.c_str());
                YRyxTakeNode* take = node->GetCurrentTakeNode();
                YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                      take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                                      take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()};
                for (int c = 0; c < 9; ++c)
                {
                    if (!curves[c]->KeyModifyBegin(keys)) std::abort();
                    for (int k = 0; k < keys; ++k)
                        curves[c]->KeyGetPtr(k)->Set(YTime(int64_t(k) * 1539538600), float(k % 97 + c + i % 7));
                    curves[c]->KeyModifyEnd(keys);
                }
                node->SetCurrentTakeNode(0);
            }
        }
        base = ryxbench::TempFolder("ryxtakes") + "/n" + std::to_string(nodes) + "t" + std::to_string(takes) + "k" +
               std::to_string(keys);
    }

    std::string Path(int row) const { return base + "_" + std::to_string(row) + ".ryx"; }

    bool Write(int row)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(Path(row).c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    // Every take selected, or the first only.
    bool Read(int row, bool allTakes)
    {
        YRyxImporter* importer = manager.CreateYRyxImporter();
        bool ok = importer->Initialize(Path(row).c_str());
        auto* options = ok ? dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions(0)) : nullptr;
        if (options != nullptr)
        {
            for (int i = 1; !allTakes && i < options->mTakeInfo.GetCount(); ++i)
                options->mTakeInfo.GetAt(i)->mSelect = 0;
            YRyxScene* read = manager.CreateYRyxScene();
            ok = importer->Import(*read, options);
            importer->ReleaseImportOptions(options);
            manager.DestroyYRyxScene(read, true);
        }
        manager.DestroyYRyxImporter(importer);
        return ok && options != nullptr;
    }

    bool Options(int row)
    {
        YRyxImporter* importer = manager.CreateYRyxImporter();
        bool ok = importer->Initialize(Path(row).c_str());
        YStreamOptions* options = ok ? importer->GetImportOptions(0) : nullptr;
        if (options != nullptr) importer->ReleaseImportOptions(options);
        manager.DestroyYRyxImporter(importer);
        return options != nullptr;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    double keyCount;
    std::string base;
};

// One scene per size, made on first use.
// One scene at a time, made on first use of its size (a larger one would not fit beside it).
TakeScene& SceneOf(int nodes, int takes, int keys)
{
    static std::unique_ptr<TakeScene> scene;
    static std::tuple<int, int, int> size;
    if (!scene || size != std::tuple{nodes, takes, keys})
    {
        scene.reset();
        scene = std::make_unique<TakeScene>(nodes, takes, keys);
        size = {nodes, takes, keys};
    }
    return *scene;
}

void Report(benchmark::State& state, TakeScene& scene, int row, double peak)
{
    const double bytes = double(std::filesystem::file_size(scene.Path(row)));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["bytes_per_key"] = bytes / scene.keyCount;
    state.counters["peak_MB"] = peak;
}

enum Operation
{
    eWrite6,
    eWrite5,
    eReadAll,
    eReadOne,
    eOptionsSummary,
    eOptionsComputed,
};

void BM_Takes(benchmark::State& state)
{
    const auto operation = Operation(state.range(0));
    TakeScene& scene = SceneOf(int(state.range(1)), int(state.range(2)), int(state.range(3)));
    const int row = operation == eWrite5 ? YRyxExporter::eRyx5Binary
                    : operation == eOptionsComputed ? YRyxExporter::eRyxAscii
                                                    : YRyxExporter::eRyxBinary;
    if (operation != eWrite6 && operation != eWrite5 && !std::filesystem::exists(scene.Path(row)))
    {
        if (!scene.Write(row)) state.SkipWithError("write failed");
        // Read-only: the reader adds no Summary to a file it may not write.
        if (operation == eOptionsComputed) chmod(scene.Path(row).c_str(), 0444);
    }
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
    {
        bool ok = false;
        switch (operation)
        {
        case eWrite6:
        case eWrite5:
            ok = scene.Write(row);
            break;
        case eReadAll:
        case eReadOne:
            ok = scene.Read(row, operation == eReadAll);
            break;
        case eOptionsSummary:
        case eOptionsComputed:
            ok = scene.Options(row);
            break;
        }
        if (!ok) state.SkipWithError("operation failed");
    }
    Report(state, scene, row, ryxbench::PeakMemoryMB());
}

void TakeSizes(benchmark::internal::Benchmark* bench)
{
    // Sizes outside, operations inside: each scene is made once.
    const int sizes[][3] = {{1000, 1, 100}, {1000, 10, 100}, {100, 100, 100}, {10, 1, 10000}, {10, 10, 10000}};
    for (const auto& size : sizes)
        for (int operation = eWrite6; operation <= eOptionsComputed; ++operation)
            bench->Args({operation, size[0], size[1], size[2]});
    bench->ArgNames({"op", "nodes", "takes", "keys"})->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_Takes)->Apply(TakeSizes);

} // namespace
