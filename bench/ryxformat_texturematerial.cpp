// Textures and materials in RYX files: 100 and 5,000 of each, half of them equal to another (so
// the read merges them), spread over meshes of ten each; written and read as version 6 and
// version 5 binary documents. Reported with the file's bytes per object (textures and materials
// counted). Also 200 MB of texture images embedded into a version 6 binary file and extracted
// again by its read, as 1 file and as 1,000 files.
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/ryxformat.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

using namespace ryxsdk_600;

namespace
{

// count textures and count materials; objects 2k and 2k + 1 are equal.
void BuildTextureMaterialScene(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    // Kept across the passes, as ten objects in a row share a mesh. Object 0 opens the first one,
    // so the pointer is set before its first use; 100 objects make 10 meshes and 5,000 make 500.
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
        // Integer division pairs the objects: 6 and 7 both get "brick3", and with it the same file
        // name, media name and cropping. Their textures differ in name only, "brick3" and
        // "brick31", while their materials share the name "mat3" too.
        const std::string base = "brick" + std::to_string(i / 2);
        YRyxTexture* texture = manager.CreateYRyxTexture((base + (i % 2 ? "1" : "")).c_str());
        texture->SetFileName(("/pictures/" + base + ".png").c_str());
        texture->SetMediaName(base.c_str());
        // The pair's number as the first cropping value sets the textures of different pairs apart
        // by more than their names.
        texture->SetCropping(i / 2, 0, 0, 0);
        mesh->AT(texture, 0);
        YRyxMaterial* material = manager.CreateYRyxMaterial(("mat" + std::to_string(i / 2)).c_str());
        // Pair 3 gets 0.03. The values start over after 100 pairs, so with 5,000 objects pairs 0
        // and 100 have equal shininess and differ by material name.
        material->SetShininess((i / 2 % 100) * 0.01);
        mesh->AM(material, 0);
    }
}

// Returns the file to read for this count and format row, and writes it only if it does not exist
// yet. A file already there is taken as it is, so after a change to BuildTextureMaterialScene the
// old ones have to be deleted for the change to show.
std::string TextureMaterialFile(int count, int row)
{
    const std::string path =
        ryxbench::TempFolder() + "/texmat" + std::to_string(count) + "_" + std::to_string(row) + ".ryx";
    if (!std::filesystem::exists(path))
    {
        YRyxSdkManager manager;
        YRyxFormat_Register();
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildTextureMaterialScene(manager, *scene, count);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
    }
    return path;
}

// Builds the scene once, untimed; each pass then makes an exporter, writes the file and destroys
// the exporter. All sizes and formats write to the same path, so the size reported is right only
// because it is taken straight after this run's own writes.
void BM_TextureMaterialWrite(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int row = int(state.range(1));
    YRyxSdkManager manager;
    YRyxFormat_Register();
    YRyxScene* scene = manager.CreateYRyxScene();
    BuildTextureMaterialScene(manager, *scene, count);
    const std::string path = ryxbench::TempFolder() + "/texmat_write.ryx";
    for (auto _ : state)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        benchmark::DoNotOptimize(exporter->Export(*scene));
        manager.DestroyYRyxExporter(exporter);
    }
    // Twice the count, for count textures and count materials: 200 objects for a count of 100.
    state.counters["bytes/object"] = double(std::filesystem::file_size(path)) / (2.0 * count);
}

// Times the whole life of a read: making the scene and importer, the import, and destroying both.
// The file itself is made before the loop.
void BM_TextureMaterialRead(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = TextureMaterialFile(count, int(state.range(1)));
    YRyxSdkManager manager;
    YRyxFormat_Register();
    int textures = 0;
    for (auto _ : state)
    {
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->Initialize(path.c_str());
        benchmark::DoNotOptimize(importer->Import(*scene));
        // Taken while the scene still exists. If every pair is merged, a count of 100 gives 50
        // here.
        textures = scene->GetEntity()->GetTextureCount();
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
    }
    state.counters["textures kept"] = textures;
    state.counters["bytes/object"] = double(std::filesystem::file_size(path)) / (2.0 * count);
}

// 209,715,200 bytes, the total for any number of files, so that runs with 1 and 1,000 files move
// about the same amount of data.
constexpr int64_t kMediaBytes = int64_t(200) << 20;

// count image files sharing kMediaBytes, made once; a mesh with a texture of each.
std::vector<std::string> MediaSources(int count)
{
    const std::string folder = ryxbench::TempFolder() + "/media" + std::to_string(count);
    std::vector<std::string> paths;
    // Asked before create_directories, which would make the answer true every time and leave the
    // images unwritten.
    const bool made = std::filesystem::exists(folder);
    std::filesystem::create_directories(folder);
    // Rounded down: 1,000 files get 209,715 bytes each, which is 200 bytes short of the total.
    std::vector<char> content(size_t(kMediaBytes / count));
    // The first term repeats every 256 bytes; the second shifts the pattern by one every 4,096
    // bytes, so neighbouring blocks differ: byte 0 is 0 and byte 4,096 is 1. All files of a set
    // have the same content, which is no real PNG image.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 + i / 4096);
    for (int i = 0; i < count; ++i)
    {
        paths.push_back(folder + "/image" + std::to_string(i) + ".png");
        if (!made) std::ofstream(paths.back(), std::ios::binary).write(content.data(), std::streamsize(content.size()));
    }
    return paths;
}

// Puts all textures on a single one-triangle mesh, so that the media files make up nearly all of
// the embedded file. Texture "image7" refers to sources[7].
void BuildMediaScene(YRyxSdkManager& manager, YRyxScene& scene, const std::vector<std::string>& sources)
{
    YRyxNode* node = manager.CreateYRyxNode("mesh");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    scene.GetRootNode()->AddChild(node);
    mesh->InitControlPoints(3);
    mesh->BeginPolygon(-1, -1, 0);
    for (int v = 0; v < 3; ++v)
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        YRyxTexture* texture = manager.CreateYRyxTexture(("image" + std::to_string(i)).c_str());
        texture->SetFileName(sources[i].c_str());
        mesh->AT(texture, 0);
    }
}

bool ExportEmbedded(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    YStreamOptions* options = exporter->GetExportOptions();
    // The cast is not checked at run time: the format row set above must be one whose options are
    // a YStreamOptionsRyx.
    static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
    const bool written = exporter->Export(scene, options);
    // Released only after the export has used them, and while the exporter that gave them still
    // exists.
    exporter->ReleaseExportOptions(options);
    manager.DestroyYRyxExporter(exporter);
    return written;
}

void BM_MediaEmbed(benchmark::State& state)
{
    const std::vector<std::string> sources = MediaSources(int(state.range(0)));
    YRyxSdkManager manager;
    YRyxFormat_Register();
    YRyxScene* scene = manager.CreateYRyxScene();
    BuildMediaScene(manager, *scene, sources);
    const std::string path = ryxbench::TempFolder() + "/embed.ryx";
    // After the sources and the scene are made, so that filling the image buffer, 200 MB for a
    // single file, comes before the measured part.
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportEmbedded(manager, *scene, path));
    // The rate counter multiplies the 200 by the number of passes and divides by the measured
    // time: two passes in 4 seconds show as 100.
    state.counters["MB/s"] = benchmark::Counter(double(kMediaBytes >> 20), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / double(1 << 20);
    state.counters["copy_s"] = ryxbench::CopySeconds(sources);
    state.counters["peak_MB"] = ryxbench::PeakMemoryMB();
}

void BM_MediaExtract(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = ryxbench::TempFolder() + "/extract" + std::to_string(count) + ".ryx";
    {
        // The block ends the writing manager's life before the one that reads is made and the peak
        // is reset.
        YRyxSdkManager manager;
        YRyxFormat_Register();
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildMediaScene(manager, *scene, MediaSources(count));
        ExportEmbedded(manager, *scene, path);
    }
    // Swaps the four characters of ".ryx" for ".rym": "extract1000.ryx" gives "extract1000.rym",
    // the folder in which the read leaves the extracted files.
    const std::string media = path.substr(0, path.size() - 4) + ".rym";
    YRyxSdkManager manager;
    YRyxFormat_Register();
    int textures = 0;
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
    {
        // Each pass has to start without the files of the one before; deleting up to 1,000 of them
        // is kept out of the time.
        state.PauseTiming();
        std::filesystem::remove_all(media);
        state.ResumeTiming();
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->Initialize(path.c_str());
        benchmark::DoNotOptimize(importer->Import(*scene));
        textures = scene->GetEntity()->GetTextureCount();
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
    }
    state.counters["MB/s"] = benchmark::Counter(double(kMediaBytes >> 20), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["textures"] = textures;
    state.counters["peak_MB"] = ryxbench::PeakMemoryMB();
    // Adds up what the last pass left, as earlier output was deleted on the way. It has to run
    // before the final remove_all; a full extraction comes to about 200, a check that the media
    // really were written out.
    std::uintmax_t extracted = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(media))
        if (entry.is_regular_file()) extracted += entry.file_size();
    state.counters["extracted_MB"] = double(extracted) / double(1 << 20);
    std::filesystem::remove_all(media);
}

} // namespace

// The arguments are the count and the exporter's format row, read back as state.range(0) and
// range(1).
BENCHMARK(BM_TextureMaterialWrite)
    ->Args({100, YRyxExporter::eRyxBinary})
    ->Args({5000, YRyxExporter::eRyxBinary})
    ->Args({100, YRyxExporter::eRyx5Binary})
    ->Args({5000, YRyxExporter::eRyx5Binary})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureMaterialRead)
    ->Args({100, YRyxExporter::eRyxBinary})
    ->Args({5000, YRyxExporter::eRyxBinary})
    ->Args({100, YRyxExporter::eRyx5Binary})
    ->Args({5000, YRyxExporter::eRyx5Binary})
    ->Unit(benchmark::kMillisecond);
// The argument is the number of image files. Two fixed passes keep the library from choosing a
// count of its own for these 200 MB runs.
BENCHMARK(BM_MediaEmbed)->Arg(1)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaExtract)->Arg(1)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);
