// The 3DS chunk layer: a database of 20 meshes (vertices and faces at the 16-bit limit, texture
// vertices, smoothing groups, two face-material groups each) and 100 object nodes (position, rotation
// and scale keys) put and written, then read and handed out again, next to a plain copy of the same
// file. Two sizes ten times apart: 6,553 or 65,535 vertices and faces, 1,000 or 10,000 keys per track.
#include "bench/benchutil.h"
#include "formats3d/ytoolkit3ds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace ryxsdk_600;

namespace
{
constexpr int kMeshes = 20;
constexpr int kNodes = 100;

uint16_t ToolkitVertices(int64_t scale)
{
    return scale == 1 ? 65535 : 6553;
}

uint32_t ToolkitKeys(int64_t scale)
{
    return scale == 1 ? 10000 : 1000;
}

void PutToolkitScene(YToolkit3ds& kit, database3ds* database, int64_t scale)
{
    const uint16_t n = ToolkitVertices(scale);
    mesh3ds* mesh = nullptr;
    kit.InitMeshObj3ds(&mesh, n, n, eMeshTextureVertices3ds | eMeshSmoothing3ds);
    for (uint16_t k = 0; k < n; ++k)
    {
        mesh->vertices[k] = {float(k), float(k % 100), 1.0f};
        mesh->textureVertices[k] = {float(k) / n, 0.5f};
        mesh->faces[k] = {k, uint16_t((k + 1) % n), uint16_t((k + 2) % n), 7};
        mesh->smoothing[k] = 1u << (k % 32);
    }
    mesh->faceGroupCount = 2;
    kit.InitMeshObjField3ds(mesh, eMeshFaceGroups3ds);
    for (uint16_t g = 0; g < 2; ++g)
    {
        const uint16_t half = uint16_t(g == 0 ? n / 2 : n - n / 2);
        kit.InitMatArrayIndex3ds(mesh, g, half);
        SetName3ds(mesh->faceGroups[g].material, g == 0 ? "Red" : "Blue");
        for (uint16_t k = 0; k < half; ++k)
            mesh->faceGroups[g].faces[k] = uint16_t(g * (n / 2) + k);
    }
    for (int m = 0; m < kMeshes; ++m)
    {
        SetName3ds(mesh->name, ("Mesh" + std::to_string(m)).c_str());
        kit.PutMesh3ds(database, mesh);
    }
    kit.RelMeshObj3ds(&mesh);

    const uint32_t keys = ToolkitKeys(scale);
    objectmotion3ds* motion = nullptr;
    kit.InitObjectMotion3ds(&motion, keys, keys, keys, 0, 0);
    for (uint32_t k = 0; k < keys; ++k)
    {
        motion->position.keys[k].frame = motion->rotation.keys[k].frame = motion->scale.keys[k].frame = k;
        motion->position.keys[k].splineFlags = motion->rotation.keys[k].splineFlags = 7;
        motion->position.values[k] = {float(k), 0, 1};
        motion->rotation.values[k] = {0.01f, 0, 0, 1};
        motion->scale.values[k] = {1, 1, 1};
    }
    for (int node = 0; node < kNodes; ++node)
    {
        SetName3ds(motion->name, ("Node" + std::to_string(node)).c_str());
        SetName3ds(motion->parent, node ? ("Node" + std::to_string(node - 1)).c_str() : "");
        kit.PutObjectMotion3ds(database, motion);
    }
    kit.ReleaseObjectMotion3ds(&motion);
}

// Vertices, faces and keys of the scene: the objects the bytes per object count.
double ToolkitObjects(int64_t scale)
{
    return double(kMeshes) * 2 * ToolkitVertices(scale) + double(kNodes) * 3 * ToolkitKeys(scale);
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
