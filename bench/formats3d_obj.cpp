// The OBJ reader and writer on a generated OBJ file of the size given as the argument in MB (10 and
// 100): 1,000 groups of triangle grids with positions, texture coordinates and normals, 100
// materials (half of them with a diffuse map). The file is read by our reader and, in the same run,
// by tinyobjloader (when it is installed), and the scene read is written back by our writer. Each
// reports MB/s of file, its peak memory (the process's, scenes held for writing included) and that
// memory per face. A second benchmark reads and writes a file of many small groups.
#include "bench/benchutil.h"
#include "formats3d/tests/yryxobjtest.h"

#include <benchmark/benchmark.h>

#ifdef RYX_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif

#include <cmath>
#include <malloc.h>
#include <cstdio>
#include <map>
#include <string>

using namespace ryxsdk_600;

namespace
{

constexpr int kObjGroups = 1000;
constexpr int kObjMaterials = 100;

struct ObjBenchFile
{
    std::string path;
    double bytes = 0;
    double faces = 0;
};

// Writes (once per size) the file and its library; a group is a grid of vertices, each with its
// texture vertex and normal, in two triangles per grid cell.
const ObjBenchFile& GeneratedObj(int64_t megabytes)
{
    static std::map<int64_t, ObjBenchFile> files;
    ObjBenchFile& file = files[megabytes];
    if (!file.path.empty()) return file;
    const std::string folder = ryxbench::TempFolder("ryxobjbench");
    file.path = folder + "/bench" + std::to_string(megabytes) + ".obj";
    {
        FILE* mtl = std::fopen((folder + "/bench.mtl").c_str(), "w");
        for (int m = 0; m < kObjMaterials; ++m)
        {
            std::fprintf(mtl, "newmtl mat_%d\nKa 0.1 0.1 0.1\nKd %f 0.5 0.5\nKs 0.2 0.2 0.2\nillum 2\nNs 30\n", m, m / 100.0);
            if (m % 2) std::fprintf(mtl, "map_Kd tex_%d.png\n", m);
        }
        std::fclose(mtl);
    }
    // Grids of a fixed width whose rows follow the bytes still to write, so that the file comes out
    // at its size: each group gets its share of what is left.
    const double target = double(megabytes) * 1e6;
    const int width = std::max(2, int(std::sqrt(target / kObjGroups / 230.0)));
    FILE* out = std::fopen(file.path.c_str(), "w");
    std::fprintf(out, "# generated\nmtllib bench.mtl\n");
    long base = 0;
    double rowBytes = 230.0 * width;
    for (int g = 0; g < kObjGroups; ++g)
    {
        const long before = std::ftell(out);
        const int rows = std::max(2, int((target - double(before)) / (kObjGroups - g) / rowBytes + 0.5));
        std::fprintf(out, "g group_%d\nusemtl mat_%d\ns %d\n", g, g % kObjMaterials, g % 3);
        for (int i = 0; i < width * rows; ++i)
        {
            const double x = g + double(i % width) / width, y = double(i / width) / rows;
            std::fprintf(out, "v %f %f %f\nvt %f %f\nvn %f %f %f\n", x, y, std::sin(x) * std::cos(y), double(i % width) / width,
                         y, 0.267261, 0.534522, 0.801784);
        }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < width; ++c)
            {
                const long a = base + r * width + c + 1, b = a + 1, d = a + width, e = d + 1;
                std::fprintf(out, "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\nf %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, b,
                             b, b, e, e, e, a, a, a, e, e, e, d, d, d);
                file.faces += 2;
            }
        base += long(width) * rows;
        rowBytes = double(std::ftell(out) - before) / rows;
    }
    std::fclose(out);
    file.bytes = double(std::filesystem::file_size(file.path));
    return file;
}

// The peak is counted from here: what earlier runs freed is given back first, so that it does not
// stand in for memory this one needs.
void StartPeak()
{
    malloc_trim(0);
    ryxbench::ResetPeakMemory();
}

void ReportObj(benchmark::State& state, const ObjBenchFile& file, double bytes, double peakMB)
{
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = file.bytes / 1e6;
    state.counters["faces"] = file.faces;
    state.counters["peak_MB"] = peakMB;
    state.counters["peak_bytes_per_face"] = peakMB * 1048576.0 / file.faces;
}

void BM_ObjRead(benchmark::State& state)
{
    const ObjBenchFile& file = GeneratedObj(state.range(0));
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* manager = new YRyxSdkManager;
        YRyxScene* scene = manager->CreateYRyxScene();
        StartPeak();
        state.ResumeTiming();
        const ftestobj::ReadResult result = ftestobj::ReadObj(*manager, *scene, file.path);
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        if (!result.ok) state.SkipWithError(result.errorText.c_str());
        delete manager;
        state.ResumeTiming();
    }
    ReportObj(state, file, file.bytes, peak);
}
BENCHMARK(BM_ObjRead)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef RYX_BENCH_TINYOBJ
void BM_ObjReadTinyObj(benchmark::State& state)
{
    const ObjBenchFile& file = GeneratedObj(state.range(0));
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        StartPeak();
        auto* reader = new tinyobj::ObjReader;
        tinyobj::ObjReaderConfig config;
        config.triangulate = false;
        state.ResumeTiming();
        if (!reader->ParseFromFile(file.path, config)) state.SkipWithError(reader->Error().c_str());
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        delete reader;
        state.ResumeTiming();
    }
    ReportObj(state, file, file.bytes, peak);
}
BENCHMARK(BM_ObjReadTinyObj)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

void BM_ObjWrite(benchmark::State& state)
{
    const ObjBenchFile& file = GeneratedObj(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!ftestobj::ReadObj(manager, *scene, file.path).ok) state.SkipWithError("read failed");
    const std::string out = ryxbench::TempFolder("ryxobjbench") + "/written.obj";
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        StartPeak();
        state.ResumeTiming();
        if (!ftestobj::WriteObj(manager, *scene, out).ok) state.SkipWithError("write failed");
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        state.ResumeTiming();
    }
    ReportObj(state, file, double(std::filesystem::file_size(out)), peak);
}
BENCHMARK(BM_ObjWrite)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Many small nodes, as the writer writes them (a group of one triangle on its own vertices and
// normal, each of its own name and material): the file read into a scene and written back, at
// 2,000 and 20,000 groups: the times stay near ten apart.
void BM_ObjManyGroups(benchmark::State& state)
{
    const int64_t groups = state.range(0);
    const std::string folder = ryxbench::TempFolder("ryxobjbench");
    const std::string path = folder + "/groups" + std::to_string(groups) + ".obj";
    {
        FILE* mtl = std::fopen((folder + "/groups.mtl").c_str(), "w");
        FILE* out = std::fopen(path.c_str(), "w");
        std::fprintf(out, "mtllib groups.mtl\n");
        for (int64_t g = 0; g < groups; ++g)
        {
            std::fprintf(mtl, "newmtl mat_%lld\nKd 0.5 0.5 0.5\n", (long long)g);
            const long long v = 3 * g + 1, n = g + 1;
            std::fprintf(out,
                         "g node_%lld\nv %lld 0 0\nv %lld 1 0\nv %lld 0 1\nvn 1 0 0\nusemtl mat_%lld\n"
                         "f %lld//%lld %lld//%lld %lld//%lld\n",
                         (long long)g, (long long)g, (long long)g, (long long)g, (long long)g, v, n, v + 1, n,
                         v + 2, n);
        }
        std::fclose(out);
        std::fclose(mtl);
    }
    const std::string written = folder + "/groups_written.obj";
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* manager = new YRyxSdkManager;
        YRyxScene* scene = manager->CreateYRyxScene();
        state.ResumeTiming();
        const ftestobj::ReadResult read = ftestobj::ReadObj(*manager, *scene, path);
        if (!read.ok) state.SkipWithError(read.errorText.c_str());
        if (!ftestobj::WriteObj(*manager, *scene, written).ok) state.SkipWithError("write failed");
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_ObjManyGroups)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
