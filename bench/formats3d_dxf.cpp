// The DXF reader and writer on a generated file of 3DFACEs on one layer (the argument: 125,000 and
// 1,250,000 faces for the reads, 10,000 and 100,000 for the write), triangles over a grid so that
// welding merges the corners they share: read by layer with welding on and off, and the scene read
// written back. Each reports MB/s of file, points per second (corners read, or points written), and
// its peak memory per face. The yardstick hashes the same corners into a preallocated table of the
// welder's size: the growth that random access into a table that size costs by itself. Two more:
// entities passed over, counted for the read's message, and layer names made apart on a write.
// The read again on the same file with lines that end in a carriage return alone (20,000 and
// 200,000 faces): the same time per byte.
#include "bench/benchutil.h"
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/yryxwriterdxf.h"
#include "geometry/yryxmesh.h"
#include "scene/yryxnode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

struct DxfBenchFile
{
    std::string path;
    double bytes = 0;
    double faces = 0;
};

const DxfBenchFile& GeneratedDxf(int64_t faces, bool returns = false)
{
    static std::map<std::pair<int64_t, bool>, DxfBenchFile> files;
    DxfBenchFile& file = files[{faces, returns}];
    if (!file.path.empty()) return file;
    file.path = ryxbench::TempFolder("ryxdxfbench") + "/bench" + std::to_string(faces) + (returns ? "cr" : "") + ".dxf";
    FILE* out = std::fopen(file.path.c_str(), "w");
    std::fprintf(out, "  0\nSECTION\n  2\nENTITIES\n");
    const int width = 200;
    for (int64_t f = 0; f < faces; ++f)
    {
        const int64_t cell = f / 2;
        const double x = double(cell % width) * 0.5, y = double(cell / width) * 0.5;
        const double c[3][2] = {{x, y}, {x + 0.5, f % 2 ? y + 0.5 : y}, {f % 2 ? x : x + 0.5, y + 0.5}};
        std::fprintf(out, "  0\n3DFACE\n  8\nGrid\n");
        for (int k = 0; k < 4; ++k)
        {
            const int corner = k < 3 ? k : 2;
            std::fprintf(out, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, c[corner][0], k, c[corner][1], k, 0.25 * (cell % 7));
        }
    }
    std::fprintf(out, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(out);
    if (returns)
    {
        std::ifstream in(file.path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(text.begin(), text.end(), '\n', '\r');
        std::ofstream(file.path, std::ios::binary | std::ios::trunc) << text;
    }
    file.faces = double(faces);
    file.bytes = double(std::filesystem::file_size(file.path));
    return file;
}

void StartDxfPeak()
{
    malloc_trim(0);
    ryxbench::ResetPeakMemory();
}

void ReportDxf(benchmark::State& state, const DxfBenchFile& file, double bytes, double points, double peakMB)
{
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["points_per_s"] = benchmark::Counter(points * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces"] = file.faces;
    state.counters["peak_bytes_per_face"] = peakMB * 1048576.0 / file.faces;
}

ftestdxf::ReadResult ReadBench(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path, bool weld)
{
    ftestdxf::ReadSettings settings;
    settings.weld = weld;
    return ftestdxf::ReadDxfFile(manager, scene, path, settings);
}

void BM_DxfRead(benchmark::State& state, bool weld, bool returns)
{
    const DxfBenchFile& file = GeneratedDxf(state.range(0), returns);
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* manager = new YRyxSdkManager;
        YRyxScene* scene = manager->CreateYRyxScene();
        StartDxfPeak();
        state.ResumeTiming();
        const ftestdxf::ReadResult result = ReadBench(*manager, *scene, file.path, weld);
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        if (!result.ok) state.SkipWithError(result.errorText.c_str());
        delete manager;
        state.ResumeTiming();
    }
    ReportDxf(state, file, file.bytes, file.faces * 3, peak);
}
BENCHMARK_CAPTURE(BM_DxfRead, weld, true, false)->Arg(125000)->Arg(1250000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_DxfRead, no_weld, false, false)->Arg(125000)->Arg(1250000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_DxfRead, cr_lines, false, true)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

uint64_t HashCorner(const YRyxVector4& point)
{
    uint64_t h = 0;
    for (int a = 0; a < 3; ++a)
    {
        h ^= std::bit_cast<uint64_t>(point[a] + 0.0);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
    }
    return h | 1;
}

// Each corner into an open-addressing table of hashes; the distinct ones counted.
size_t HashCorners(const YRyxVector4* points, size_t count, std::vector<uint64_t>& table)
{
    std::fill(table.begin(), table.end(), 0);
    const size_t mask = table.size() - 1;
    size_t distinct = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const uint64_t h = HashCorner(points[n]);
        size_t i = size_t(h) & mask;
        while (table[i] != 0 && table[i] != h)
            i = (i + 1) & mask;
        if (table[i] == 0) ++distinct;
        table[i] = h;
    }
    return distinct;
}

// The yardstick: the corners a read without welding keeps (all of them, in file order), hashed
// into a table allocated beforehand, a power of two at least twice the distinct corners as the
// welder's is: one hash and one probe per corner, no search within a tolerance.
void BM_DxfCornersHashed(benchmark::State& state)
{
    const DxfBenchFile& file = GeneratedDxf(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!ReadBench(manager, *scene, file.path, false).ok) state.SkipWithError("read failed");
    const std::vector<YRyxNode*> nodes = ftestdxf::AllNodes(*scene);
    const YRyxMesh* mesh = nodes.empty() ? nullptr : nodes[0]->GetMesh();
    const YRyxVector4* points = mesh ? mesh->GetControlPoints() : nullptr;
    const size_t count = mesh ? size_t(mesh->GetControlPointsCount()) : 0;
    std::vector<uint64_t> table(std::bit_ceil(count * 2 + 2));
    const size_t distinct = HashCorners(points, count, table);
    table.assign(std::max<size_t>(16, std::bit_ceil(distinct * 2)), 0);
    size_t counted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::fill(table.begin(), table.end(), 0);
        state.ResumeTiming();
        counted = HashCorners(points, count, table);
    }
    if (counted != distinct) state.SkipWithError("the table lost corners");
    state.counters["points_per_s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces"] = file.faces;
    state.counters["table_bytes_per_face"] = double(table.size() * sizeof(uint64_t)) / file.faces;
}
BENCHMARK(BM_DxfCornersHashed)->Arg(125000)->Arg(1250000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes the scene to out without forced triangulation; a failed write ends the benchmark with an
// error.
void WriteDxfBench(benchmark::State& state, YRyxSdkManager& manager, YRyxScene& scene, const std::string& out)
{
    YRyxWriterDxf writer(manager);
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    options->SetOption(2, 0);
    if (!writer.FileCreate(out.c_str()) || !writer.Write(scene, options) || !writer.FileClose())
        state.SkipWithError("write failed");
    options->Destroy(0);
}

void BM_DxfWrite(benchmark::State& state)
{
    const DxfBenchFile& file = GeneratedDxf(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    if (!ReadBench(manager, *scene, file.path, false).ok) state.SkipWithError("read failed");
    const std::string out = ryxbench::TempFolder("ryxdxfbench") + "/written.dxf";
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        StartDxfPeak();
        state.ResumeTiming();
        WriteDxfBench(state, manager, *scene, out);
        state.PauseTiming();
        peak = std::max(peak, ryxbench::PeakMemoryMB());
        state.ResumeTiming();
    }
    ReportDxf(state, file, double(std::filesystem::file_size(out)), file.faces * 3, peak);
}
BENCHMARK(BM_DxfWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Entities of a kind the reader does not read, counted by kind for the read's message: a file of n
// TEXT entities (100,000 and 1,000,000) and one LINE, read by layer.
void BM_DxfReadPassedOver(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::string path = ryxbench::TempFolder("ryxdxfbench") + "/text" + std::to_string(count) + ".dxf";
    FILE* out = std::fopen(path.c_str(), "w");
    std::fprintf(out, "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 11\n1.0\n");
    for (int64_t n = 0; n < count; ++n)
        std::fprintf(out, "  0\nTEXT\n  8\n0\n 10\n%d.0\n  1\nlabel\n", int(n % 1000));
    std::fprintf(out, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(out);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* manager = new YRyxSdkManager;
        YRyxScene* scene = manager->CreateYRyxScene();
        state.ResumeTiming();
        const ftestdxf::ReadResult result = ReadBench(*manager, *scene, path, true);
        state.PauseTiming();
        if (!result.ok || result.message.find(std::to_string(count) + " TEXT") == std::string::npos)
            state.SkipWithError("the entities passed over were not counted");
        delete manager;
        state.ResumeTiming();
    }
    state.counters["entities_per_s"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DxfReadPassedOver)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Layer names made apart: n mesh nodes of one triangle (3,000 and 30,000; fewer fit in the caches,
// which makes the smaller run faster per node), all named "Part", so that every name but the first
// takes a number; written without triangulation. Names all apart cost the same per node.
void BM_DxfWriteLayerNames(benchmark::State& state)
{
    const int64_t count = state.range(0);
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    for (int64_t n = 0; n < count; ++n)
    {
        YRyxNode* node = manager.CreateYRyxNode("Part");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(3);
        for (int k = 0; k < 3; ++k)
            mesh->GetControlPoints()[k] = YRyxVector4(double(k == 1), double(k == 2), double(n), 1.0);
        mesh->BeginPolygon();
        for (int k = 0; k < 3; ++k)
            mesh->AddPolygon(k);
        mesh->EndPolygon();
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
    }
    const std::string out = ryxbench::TempFolder("ryxdxfbench") + "/layers.dxf";
    for (auto _ : state)
    {
        WriteDxfBench(state, manager, *scene, out);
    }
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DxfWriteLayerNames)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
