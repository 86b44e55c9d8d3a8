// Textures and materials in version 6 RYX files: 100 and 5,000 of each, half of them equal to
// another (so the read merges them), spread over meshes of ten each; written and read as binary
// documents. Reported with the file's bytes per object (textures and materials counted).
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "ryxformat/ryxformat.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace ryxsdk_600;

namespace
{

// count textures and count materials; objects 2k and 2k + 1 are equal.
void BuildTextureMaterialScene(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    YRyxMesh* mesh = nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (i % 10 == 0)
        {
            YRyxNode* node = manager.CreateYRyxNode(("mesh" + std::to_string(i)).c_str());
            mesh = manager.CreateYRyxMesh();
            node->SetNodeAttribute(mesh);
            scene.GetRootNode()->AddChild(node);
            mesh->InitControlPoints(3);
            mesh->BeginPolygon(-1, -1, 0);
            for (int v = 0; v < 3; ++v)
                mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        const std::string base = "brick" + std::to_string(i / 2);
        YRyxTexture* texture = manager.CreateYRyxTexture((base + (i % 2 ? "1" : "")).c_str());
        texture->SetFileName(("/pictures/" + base + ".png").c_str());
        texture->SetMediaName(base.c_str());
        texture->SetCropping(i / 2, 0, 0, 0);
        mesh->AT(texture, 0);
        YRyxMaterial* material = manager.CreateYRyxMaterial(("mat" + std::to_string(i / 2)).c_str());
        material->SetShininess((i / 2 % 100) * 0.01);
        mesh->AM(material, 0);
    }
}

std::string TextureMaterialFile(int count)
{
    const std::string path = ryxbench::TempFolder() + "/texmat" + std::to_string(count) + ".ryx";
    if (!std::filesystem::exists(path))
    {
        YRyxSdkManager manager;
        YRyxFormat_Register();
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildTextureMaterialScene(manager, *scene, count);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(YRyxExporter::eRyxBinary);
        exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
    }
    return path;
}

void BM_TextureMaterialWrite6(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxFormat_Register();
    YRyxScene* scene = manager.CreateYRyxScene();
    BuildTextureMaterialScene(manager, *scene, count);
    const std::string path = ryxbench::TempFolder() + "/texmat_write.ryx";
    for (auto _ : state)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(YRyxExporter::eRyxBinary);
        benchmark::DoNotOptimize(exporter->Export(*scene));
        manager.DestroyYRyxExporter(exporter);
    }
    state.counters["bytes/object"] = double(std::filesystem::file_size(path)) / (2.0 * count);
}

void BM_TextureMaterialRead6(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = TextureMaterialFile(count);
    YRyxSdkManager manager;
    YRyxFormat_Register();
    int textures = 0;
    for (auto _ : state)
    {
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->Initialize(path.c_str());
        benchmark::DoNotOptimize(importer->Import(*scene));
        textures = scene->GetEntity()->GetTextureCount();
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
    }
    state.counters["textures kept"] = textures;
    state.counters["bytes/object"] = double(std::filesystem::file_size(path)) / (2.0 * count);
}

} // namespace

BENCHMARK(BM_TextureMaterialWrite6)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureMaterialRead6)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);
