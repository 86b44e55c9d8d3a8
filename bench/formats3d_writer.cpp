// The 3DS writer: 100 nodes whose translation, rotation and scaling are keyed over the whole span,
// 20 of them meshes of n vertices and n triangles whose faces use 50 materials, written with the
// default options. Two sizes ten times apart: 65,535 or 6,553 vertices and faces per mesh, 10,000 or
// 1,000 frames per node.
#include "bench/benchutil.h"
#include "fcurve/yfcurve.h"
#include "formats3d/yryxwriter3ds.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/ystreamoptions3ds.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Measures how fast a keyed scene can be exported to a 3DS file and how much extra memory that
// takes. The scene is built once, before the timed loop: materials first, because each mesh is
// given the whole list, then nodes that are linked, given a mesh where due, and keyed. Each
// iteration then writes that same scene to the same path with a new writer. Throughput comes from
// the size of the file left after the loop, so the counters rely on a completed write.
constexpr int kWriterMeshes = 20;
constexpr int kWriterMaterials = 50;
constexpr int kWriterNodes = 100;

// The benchmark argument selects the size: 1 gives the large scene and any other value the small
// one, here and in WriterFrames, so both grow together.
int WriterVertices(int64_t scale)
{
    return scale == 1 ? 65535 : 6553;
}

int WriterFrames(int64_t scale)
{
    return scale == 1 ? 10000 : 1000;
}

YRyxMesh* WriterMesh(YRyxSdkManager& manager, const std::vector<YRyxMaterial*>& materials, int n)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(n);
    // Points lie on a grid 256 wide with a varying height: i = 300 gives (44, 1, 7).
    for (int i = 0; i < n; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i % 256, i / 256, (i * 7) % 13, 1);
    for (YRyxMaterial* material : materials)
        mesh->AM(material, 0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    for (int f = 0; f < n; ++f)
    {
        // Materials change with every face, so consecutive faces never share one; the index stays
        // valid because the caller passes exactly kWriterMaterials materials.
        mesh->BeginPolygon(f % kWriterMaterials);
        mesh->AddPolygon(f);
        mesh->AddPolygon((f + 1) % n);
        // Joins a point to its neighbours in the row and in the next row; the modulo wraps the
        // last faces, so with n = 6553 face 6552 uses points 6552, 0 and 255.
        mesh->AddPolygon((f + 256) % n);
    }
    return mesh;
}

// Keys every 100 frames on the nine transform curves; the writer samples every frame.
void WriterKeys(YRyxNode* node, int frames)
{
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                          take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                          take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()};
    for (int c = 0; c < 9; ++c)
    {
        if (!curves[c]) continue;
        curves[c]->KeyModifyBegin();
        // The end frame is included: 1,000 frames give 11 keys per curve.
        for (int frame = 0; frame <= frames; frame += 100)
        {
            const YTime time = YRyxWriter3DS::Frame30(frame);
            // Scale curves start at index 6 and get 1 to 7, never zero; the others get 0 to 89.
            // Frame 100 gives 3 and 10.
            curves[c]->KeySetTCB(curves[c]->KeyAdd(time), time, float(c >= 6 ? 1 + frame % 7 : frame % 90));
        }
        curves[c]->KeyModifyEnd();
    }
}

void BM_Writer3dsWrite(benchmark::State& state)
{
    const int n = WriterVertices(state.range(0));
    const int frames = WriterFrames(state.range(0));
    std::unique_ptr<YRyxSdkManager> manager(YRyxSdkManager::CreateYRyxSdkManager());
    YRyxScene* scene = manager->CreateYRyxScene();
    std::vector<YRyxMaterial*> materials;
    for (int m = 0; m < kWriterMaterials; ++m)
        materials.push_back(manager->CreateYRyxMaterial(("Mat" + std::to_string(m)).c_str()));
    YRyxNode* parent = scene->GetRootNode();
    for (int i = 0; i < kWriterNodes; ++i)
    {
        YRyxNode* node = manager->CreateYRyxNode(((i < kWriterMeshes ? "Mesh" : "Node") + std::to_string(i)).c_str());
        if (i < kWriterMeshes) node->SetNodeAttribute(WriterMesh(*manager, materials, n));
        parent->AddChild(node);
        WriterKeys(node, frames);
        // Every tenth node ends a chain, so the hierarchy is ten chains of ten nodes under the
        // root.
        parent = i % 10 == 9 ? scene->GetRootNode() : node;
    }
    const std::string path = ryxbench::TempFolder("ryx3dswriter") + "/scene" + std::to_string(state.range(0)) + ".3ds";
    // Reset after the scene is built, so the baseline already includes it.
    ryxbench::ResetPeakMemory();
    const double before = ryxbench::PeakMemoryMB();
    for (auto _ : state)
    {
        YRyxWriter3DS writer(*manager);
        YStreamOptions* options = writer.GetWriteOptions();
        if (!writer.FileCreate(path.c_str()) || !writer.Write(*scene, options))
            state.SkipWithError("the write failed");
        options->Destroy(0);
    }
    const double bytes = double(std::filesystem::file_size(path));
    // Frames 0 to the last inclusive, hence the added one: 100 nodes at 1,000 frames make 100,100
    // samples.
    const double sampled = double(kWriterNodes) * (frames + 1);
    state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes));
    state.counters["file_MB"] = bytes / (1 << 20);
    state.counters["frames_per_second"] =
        benchmark::Counter(sampled * double(state.iterations()), benchmark::Counter::kIsRate);
    // Memory the write takes beyond the scene, per sampled node frame and face.
    state.counters["bytes_per_object"] =
        (ryxbench::PeakMemoryMB() - before) * (1 << 20) / (sampled + double(kWriterMeshes) * n);
}
} // namespace

BENCHMARK(BM_Writer3dsWrite)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
