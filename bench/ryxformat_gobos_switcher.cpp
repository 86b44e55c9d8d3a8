// The collections of the global settings a file can make large: a scene of N = 1,000 and 10,000
// lights under the root, every light with a gobo and every other light sharing its neighbour's
// image, written as a version 5 binary document (the gobo section numbers and merges them) and
// its "GoboManager" read back into the scene; and the camera switcher's index renumbering over N
// cameras and N camera names with a take of N keys. Reported with the file's bytes per light.
#include "fcurve/yfcurve.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/ryxformat.h"
#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace ryxsdk_600;

namespace
{
// Reads the gobo section of a file into a scene; renumbers a scene's switcher.
class BenchGoboReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::ReorderCameraSwitcherIndices;
    using YRyxReaderRyx::YRyxReaderRyx;

    bool ReadGobos(const std::string& path, YRyxScene& scene)
    {
        IRyxObject* file = YRyxObjectCreate();
        bool read = file->ProjectOpen(path.c_str(), false, true, nullptr);
        file->SetIsBeforeVersion6(true);
        m_file = file;
        read = read && ReadGobo(scene);
        m_file = nullptr;
        file->ProjectClose();
        file->Destroy(0);
        return read;
    }
};

void GoboSection(benchmark::State& state, bool read)
{
    const int lights = int(state.range(0));
    YRyxFormat_Register();
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    for (int i = 0; i < lights; ++i)
    {
        YRyxLight* light = manager.CreateYRyxLight();
        YRyxNode* node = manager.CreateYRyxNode(("lamp " + std::to_string(i)).c_str());
        node->SetNodeAttribute(light);
        scene->GetRootNode()->AddChild(node);
        light->SetFileName(("images/gobo " + std::to_string(i / 2) + ".tif").c_str());
    }
    const std::string path = ryxbench::TempFolder("ryxbench") + "/gobos" + std::to_string(lights) + ".ryx";
    auto write = [&]
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(YRyxExporter::eRyx5Binary);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    };
    if (!write()) state.SkipWithError("write failed");
    YRyxImporter* importer = manager.CreateYRyxImporter();
    for (auto _ : state)
    {
        if (read)
        {
            BenchGoboReader reader(manager, *importer);
            if (!reader.ReadGobos(path, *scene)) state.SkipWithError("read failed");
        }
        else if (!write())
        {
            state.SkipWithError("write failed");
        }
    }
    manager.DestroyYRyxImporter(importer);
    state.SetItemsProcessed(int64_t(state.iterations()) * lights);
    state.counters["bytes_per_light"] = double(std::filesystem::file_size(path)) / lights;
}

void BM_GoboSectionWrite(benchmark::State& state)
{
    GoboSection(state, false);
}
void BM_GoboSectionRead(benchmark::State& state)
{
    GoboSection(state, true);
}

void BM_SwitcherRenumbering(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* switcherNode = scene->GetCameraSwitcher();
    YRyxCameraSwitcher* switcher = switcherNode->GetCameraSwitcher();
    for (int i = 0; i < cameras; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(("camera " + std::to_string(i)).c_str());
        node->SetNodeAttribute(manager.CreateYRyxCamera());
        scene->GetRootNode()->AddChild(node);
    }
    YRyxTakeNode* take = switcherNode->CreateTakeNode("cut");
    YFCurve* curve = take->GetCameraIndex();
    for (int i = 0; i < cameras; ++i)
        curve->KeySetValue(curve->KeyAdd(YTime(int64_t(i) * 1000)), float(i % cameras + 1));
    YRyxImporter* importer = manager.CreateYRyxImporter();
    BenchGoboReader reader(manager, *importer);
    // The names in reverse order: the first pass moves every index and puts the names in the
    // scene's order; every pass does the same work (a position per name, a look-up per key, the
    // list again).
    for (int i = cameras - 1; i >= 0; --i)
        switcher->AddCameraName(("Model::camera " + std::to_string(i)).c_str());
    for (auto _ : state)
        reader.ReorderCameraSwitcherIndices(*scene);
    manager.DestroyYRyxImporter(importer);
    state.SetItemsProcessed(int64_t(state.iterations()) * cameras);
}

// The yardstick of the renumbering's growth: a plain walk over the same cameras, reading what the
// renumbering reads of each node (its children, its camera, its name); the nodes are large, so
// ten times as many no longer fit in the caches.
void BM_SwitcherCameraWalk(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    for (int i = 0; i < cameras; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(("camera " + std::to_string(i)).c_str());
        node->SetNodeAttribute(manager.CreateYRyxCamera());
        scene->GetRootNode()->AddChild(node);
    }
    for (auto _ : state)
    {
        size_t characters = 0;
        YRyxNode* root = scene->GetRootNode();
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (YRyxNode* node = root->GetChild(i); node->GetCamera() != nullptr && node->GetChildCount() == 0)
                characters += std::strlen(node->GetName());
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cameras);
}
} // namespace

BENCHMARK(BM_GoboSectionWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoboSectionRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitcherRenumbering)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitcherCameraWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
