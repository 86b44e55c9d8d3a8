// The 3DS chunk layer: a database of 20 meshes (vertices and faces at the 16-bit limit, texture
// vertices, smoothing groups, two face-material groups each) and 100 object nodes (position, rotation
// and scale keys) put and written, then read and handed out again, next to a plain copy of the same
// file. Two sizes ten times apart: 6,553 or 65,535 vertices and faces, 1,000 or 10,000 keys per track.
#include "bench/benchutil.h"
#include "bench/formats3d_scene.h"
#include "formats3d/ytoolkit3ds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace ryxsdk_600;

namespace
{
constexpr int kMeshes = 20;
constexpr int kNodes = 100;

void PutToolkitScene(YToolkit3ds& kit, database3ds* database, int64_t scale)
{
    ryxbench::PutMeshes3ds(kit, database, ryxbench::Vertices3ds(scale), kMeshes,
                           [](int, int group) { return std::string(group == 0 ? "Red" : "Blue"); });
    ryxbench::PutNodes3ds(kit, database, ryxbench::Keys3ds(scale), kNodes,
                          [](int node) { return "Node" + std::to_string(node); });
}

// Vertices, faces and keys of the scene: the objects the bytes per object count.
double ToolkitObjects(int64_t scale)
{
    return double(kMeshes) * 2 * ryxbench::Vertices3ds(scale) + double(kNodes) * 3 * ryxbench::Keys3ds(scale);
}

std::string ToolkitFile(int64_t scale)
{
    return ryxbench::TempFolder("ryx3ds") + "/scene" + std::to_string(scale) + ".3ds";
}

void ToolkitReport(benchmark::State& state, int64_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["file_MB"] = double(bytes) / (1 << 20);
    state.counters["bytes_per_object"] = double(bytes) / ToolkitObjects(state.range(0));
}

// Every Put and the write to a new file.
void BM_Toolkit3dsPutWrite(benchmark::State& state)
{
    const std::string path = ToolkitFile(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state)
    {
        YToolkit3ds kit;
        database3ds* database = nullptr;
        kit.InitDatabase3ds(&database);
        kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
        PutToolkitScene(kit, database, state.range(0));
        file3ds* file = kit.OpenFile3ds(path.c_str(), "wb");
        kit.WriteDatabase3ds(file, database);
        kit.CloseAllFiles3ds();
        kit.ReleaseDatabase3ds(&database);
        if (kit.HasError()) state.SkipWithError(kit.GetLastErrorText());
        bytes = int64_t(std::filesystem::file_size(path));
    }
    ToolkitReport(state, bytes);
}

// The read of the file and every mesh and node handed out.
void BM_Toolkit3dsReadGet(benchmark::State& state)
{
    const std::string path = ToolkitFile(state.range(0));
    if (!std::filesystem::exists(path)) return state.SkipWithError("run BM_Toolkit3dsPutWrite first");
    for (auto _ : state)
    {
        YToolkit3ds kit;
        database3ds* database = nullptr;
        kit.InitDatabase3ds(&database);
        file3ds* file = kit.OpenFile3ds(path.c_str(), "rb");
        kit.CreateDatabase3ds(file, database);
        mesh3ds* mesh = nullptr;
        for (uint32_t i = 0; i < kit.GetMeshCount3ds(database); ++i)
            kit.GetMeshByIndex3ds(database, i, &mesh);
        objectmotion3ds* motion = nullptr;
        for (uint32_t i = 0; i < kit.GetObjectNodeCount3ds(database); ++i)
            kit.GetObjectMotionByIndex3ds(database, i, &motion);
        benchmark::DoNotOptimize(mesh);
        benchmark::DoNotOptimize(motion);
        kit.RelMeshObj3ds(&mesh);
        kit.ReleaseObjectMotion3ds(&motion);
        kit.ReleaseDatabase3ds(&database);
        kit.CloseAllFiles3ds();
        if (kit.HasError()) state.SkipWithError(kit.GetLastErrorText());
    }
    ToolkitReport(state, int64_t(std::filesystem::file_size(path)));
}

// The same file read whole and written to a new one.
void BM_Toolkit3dsPlainCopy(benchmark::State& state)
{
    const std::string path = ToolkitFile(state.range(0));
    if (!std::filesystem::exists(path)) return state.SkipWithError("run BM_Toolkit3dsPutWrite first");
    const std::string copy = path + ".copy";
    for (auto _ : state)
    {
        std::filesystem::remove(copy);
        std::vector<char> bytes(std::filesystem::file_size(path));
        FILE* in = std::fopen(path.c_str(), "rb");
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        FILE* out = std::fopen(copy.c_str(), "wb");
        std::fwrite(bytes.data(), 1, got, out);
        std::fclose(out);
    }
    ToolkitReport(state, int64_t(std::filesystem::file_size(path)));
}
} // namespace

BENCHMARK(BM_Toolkit3dsPutWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit3dsReadGet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit3dsPlainCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
