// The 3DS reader: a file of 20 meshes (vertices and faces at the 16-bit limit, texture vertices, 32
// smoothing groups, two face-material groups each), 50 textured materials and 100 object nodes with
// position, rotation and scale keys, read into a new scene with the default options. Two sizes ten
// times apart: 6,553 or 65,535 vertices and faces, 1,000 or 10,000 keys per track.
#include "bench/benchutil.h"
#include "bench/formats3d_scene.h"
#include "formats3d/yryxreader3ds.h"
#include "io/ystreamoptions3ds.h"
#include "scene/yryxsdkmanager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
constexpr int kReaderMeshes = 20;
constexpr int kReaderMaterials = 50;
constexpr int kReaderNodes = 100;

std::string MaterialName(int index)
{
    return "Mat" + std::to_string(index % kReaderMaterials);
}

void PutReaderScene(YToolkit3ds& kit, database3ds* database, int64_t scale)
{
    material3ds* material = nullptr;
    kit.InitMaterial3ds(&material);
    for (int m = 0; m < kReaderMaterials; ++m)
    {
        SetName3ds(material->name, MaterialName(m).c_str());
        SetName3ds(material->maps[eTextureMap3ds].fileName, ("tex" + std::to_string(m) + ".tga").c_str());
        kit.PutMaterial3ds(database, material);
    }
    kit.ReleaseMaterial3ds(&material);

    ryxbench::PutMeshes3ds(kit, database, ryxbench::Vertices3ds(scale), kReaderMeshes,
                           [](int mesh, int group) { return MaterialName(2 * mesh + group); });
    // The first nodes carry the meshes.
    ryxbench::PutNodes3ds(kit, database, ryxbench::Keys3ds(scale), kReaderNodes,
                          [](int node)
                          { return (node < kReaderMeshes ? "Mesh" : "Node") + std::to_string(node); });
}

std::string ReaderFile(int64_t scale)
{
    const std::string path = ryxbench::TempFolder("ryx3dsreader") + "/scene" + std::to_string(scale) + ".3ds";
    if (!std::filesystem::exists(path))
    {
        YToolkit3ds kit;
        database3ds* database = nullptr;
        kit.InitDatabase3ds(&database);
        kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
        PutReaderScene(kit, database, scale);
        file3ds* file = kit.OpenFile3ds(path.c_str(), "wb");
        kit.WriteDatabase3ds(file, database);
        kit.CloseAllFiles3ds();
        kit.ReleaseDatabase3ds(&database);
    }
    return path;
}

// The whole read: records, meshes with their smoothing split, materials, nodes and curves.
void BM_Reader3dsRead(benchmark::State& state)
{
    const std::string path = ReaderFile(state.range(0));
    const int64_t bytes = int64_t(std::filesystem::file_size(path));
    ryxbench::ResetPeakMemory();
    const double before = ryxbench::PeakMemoryMB();
    for (auto _ : state)
    {
        auto* manager = YRyxSdkManager::CreateYRyxSdkManager();
        YRyxScene* scene = manager->CreateYRyxScene();
        {
            YRyxReader3DS reader(*manager);
            YStreamOptions* options = reader.GetReadOptions(false);
            if (!reader.FileOpen(path.c_str()) || !reader.Read(*scene, options))
                state.SkipWithError(reader.GetLastErrorString());
            options->Destroy(0);
        }
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
    const double keys = double(kReaderNodes) * 3 * ryxbench::Keys3ds(state.range(0));
    const double faces = double(kReaderMeshes) * ryxbench::Vertices3ds(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["file_MB"] = double(bytes) / (1 << 20);
    state.counters["keys_per_second"] =
        benchmark::Counter(keys * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces_per_second"] =
        benchmark::Counter(faces * double(state.iterations()), benchmark::Counter::kIsRate);
    // Memory of the scene read, per key and face of the file.
    state.counters["bytes_per_object"] = (ryxbench::PeakMemoryMB() - before) * (1 << 20) / (keys + faces);
}
} // namespace

BENCHMARK(BM_Reader3dsRead)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
