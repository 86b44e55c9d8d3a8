// Meshes in RYX files: 1,000,000 control points in total, as one mesh and as 1,000 meshes (and the
// same at a half and a quarter, for the growth per doubling), each a grid of quads with four
// layers (normals, UVs and colours in the first, UVs in the others), written and read as version
// 6 binary and ASCII documents and as version 5 mesh blocks. Each read is set beside reading the
// same file's bytes into memory (page cache warm, the same run): "x bytes" is the ratio, and "open
// share" the part of the read that opening the file alone (the container's parse) takes. Reported
// with the file's bytes per control point and the peak resident memory of the operation.
#include "geometry/yryxlayer.h"
#include "geometry/yryxmesh.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/ryxformat.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"
#include "bench/ryxformat_blocks5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
enum Encoding
{
    eBinary6 = 0,
    eAscii6 = 1,
    eBinary5 = 2,
};
const char* const kEncodingNames[] = {"v6 binary", "v6 ascii", "v5 binary blocks"};

// A side x side grid of points, (side - 1)^2 quads.
void BuildGrid(YRyxMesh& mesh, int side)
{
    const int points = side * side;
    mesh.InitControlPoints(points);
    YRyxVector4* p = mesh.GetControlPoints();
    for (int i = 0; i < points; ++i)
        p[i] = YRyxVector4(i % side, std::sin(i * 0.001), i / side, 1);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            mesh.BeginPolygon(-1, -1, 0);
            const int a = y * side + x;
            for (int v : {a, a + 1, a + side + 1, a + side})
                mesh.AddPolygon(v);
        }
    for (int l = 0; l < 4; ++l)
    {
        if (mesh.GetLayerCount() <= l) mesh.CreateLayer();
        YRyxLayer& layer = *mesh.GetLayer(l);
        auto* uvs = new YRyxLayerElementUV;
        uvs->mMappingMode = YRyxLayerElement::eByControlPoint;
        uvs->mDirectArray.SetCount(points);
        for (int i = 0; i < points; ++i)
            uvs->mDirectArray[i] = YRyxVector2(double(i % side) / side, double(i / side + l) / side);
        layer.SetUVs(uvs);
    }
    YRyxLayer& first = *mesh.GetLayer(0);
    auto* normals = new YRyxLayerElementNormal;
    normals->mMappingMode = YRyxLayerElement::eByControlPoint;
    normals->mDirectArray.SetCount(points);
    for (int i = 0; i < points; ++i)
        normals->mDirectArray[i] = YRyxVector4(0, 1, 0, 0);
    first.SetNormals(normals);
    auto* colors = new YRyxLayerElementVertexColor;
    colors->mMappingMode = YRyxLayerElement::eByControlPoint;
    colors->mDirectArray.SetCount(points);
    for (int i = 0; i < points; ++i)
        colors->mDirectArray[i] = YRyxColor(0.5, double(i % 7) / 7, 1, 1);
    first.SetVertexColors(colors);
}

struct MeshScene
{
    MeshScene(int total, int meshes)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        const int side = int(std::lround(std::sqrt(double(total) / meshes)));
        for (int m = 0; m < meshes; ++m)
        {
            YRyxNode* node = manager.CreateYRyxNode(("mesh " + std::to_string(m)).c_str());
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            node->SetNodeAttribute(mesh);
            BuildGrid(*mesh, side);
            scene->GetRootNode()->AddChild(node);
        }
        points = double(side) * side * meshes;
        const std::string base = ryxbench::TempFolder("ryxbenchmesh") + "/mesh" + std::to_string(total) + "_" +
                                 std::to_string(meshes);
        for (int e = 0; e < 3; ++e)
            paths[e] = base + "_" + std::to_string(e) + ".ryx";
    }

    bool Write(Encoding encoding)
    {
        if (encoding == eBinary5)
        {
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            ryxbench::Blocks5Writer writer(manager, *exporter);
            const bool written = writer.WriteAll(paths[encoding], *scene);
            manager.DestroyYRyxExporter(exporter);
            return written;
        }
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(paths[encoding].c_str());
        exporter->SetFileFormat(encoding == eBinary6 ? YRyxExporter::eRyxBinary : YRyxExporter::eRyxAscii);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    bool Read(Encoding encoding)
    {
        YRyxSdkManager reading;
        YRyxScene* read = reading.CreateYRyxScene();
        YRyxImporter* importer = reading.CreateYRyxImporter();
        bool done;
        if (encoding == eBinary5)
        {
            ryxbench::Blocks5Reader reader(reading, *importer);
            done = reader.ReadAll(paths[encoding], *read);
        }
        else
        {
            done = importer->Initialize(paths[encoding].c_str()) && importer->Import(*read);
        }
        reading.DestroyYRyxImporter(importer);
        return done;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    double points = 0;
    std::string paths[3];
};

MeshScene& SceneOf(int total, int meshes)
{
    static std::unique_ptr<MeshScene> made;
    static int madeTotal = 0, madeMeshes = 0;
    if (made == nullptr || madeTotal != total || madeMeshes != meshes)
    {
        made.reset();
        made = std::make_unique<MeshScene>(total, meshes);
        madeTotal = total;
        madeMeshes = meshes;
    }
    return *made;
}

// Reading the file's bytes into memory.
double BytesSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(std::filesystem::file_size(path));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
    return ryxbench::Seconds(start);
}

// Opening the file: the file container parses the main section, no scene is made.
double OpenSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    IRyxObject* file = YRyxObjectCreate();
    if (file->ProjectOpen(path.c_str(), false, true, nullptr)) file->ProjectClose();
    file->Destroy(0);
    return ryxbench::Seconds(start);
}

void Report(benchmark::State& state, const MeshScene& made, Encoding encoding)
{
    const double size = double(std::filesystem::file_size(made.paths[encoding]));
    state.counters["bytes/point"] = size / made.points;
    state.counters["file MB"] = size / 1e6;
    state.counters["peak MB"] = ryxbench::PeakMemoryMB();
    state.SetItemsProcessed(int64_t(state.iterations() * made.points));
}

void BM_MeshWrite(benchmark::State& state)
{
    const auto encoding = Encoding(state.range(2));
    state.SetLabel(kEncodingNames[encoding]);
    MeshScene& made = SceneOf(int(state.range(0)), int(state.range(1)));
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        if (!made.Write(encoding)) state.SkipWithError("not written");
    Report(state, made, encoding);
}

void BM_MeshRead(benchmark::State& state)
{
    const auto encoding = Encoding(state.range(2));
    state.SetLabel(kEncodingNames[encoding]);
    MeshScene& made = SceneOf(int(state.range(0)), int(state.range(1)));
    if (!made.Write(encoding)) state.SkipWithError("not written");
    // The fastest of three reads: the file was just written, and the first reads may still wait
    // for its pages.
    double bytes = BytesSeconds(made.paths[encoding]);
    for (int i = 0; i < 2; ++i)
        bytes = std::min(bytes, BytesSeconds(made.paths[encoding]));
    ryxbench::ResetPeakMemory();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!made.Read(encoding)) state.SkipWithError("not read");
        seconds += ryxbench::Seconds(start);
    }
    Report(state, made, encoding);
    state.counters["x bytes"] = seconds / double(state.iterations()) / bytes;
    // Where the time goes: the share of the read that opening the file alone takes.
    state.counters["open share"] = OpenSeconds(made.paths[encoding]) / (seconds / double(state.iterations()));
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int meshes : {1, 1000})
        for (int total : {250000, 500000, 1000000})
            for (int encoding : {eBinary6, eAscii6, eBinary5})
                benchmark->Args({total, meshes, encoding});
}

BENCHMARK(BM_MeshWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeshRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
