// Skinned meshes in RYX files: one mesh of 100,000 control points bound to 200 influences, and
// 1,000 meshes of 1,000 points with 4 influences each (and both at a tenth of that, for the growth
// per tenfold). Every point is weighted by two influences. Written and read as version 6 binary
// documents (links become skin and cluster deformers for the write and links again after the
// read) beside version 5 binary "Model" blocks, whose "Link" records carry the links themselves.
// Reported with the file's bytes per weighted point and the peak resident memory.
#include "geometry/yryxlink.h"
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
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"
#include "bench/ryxformat_blocks5.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
// Builds one skinned scene in memory and takes it through both formats: the constructor makes the
// joints first, then the meshes whose links point at them, Write exports the scene to the file of
// the chosen version, and Read loads that file into a scene of its own. Read needs an earlier
// Write of the same version, since nothing else makes the file. paths[0] is the version 6 file and
// paths[1] the version 5 one, so that neither write replaces the other's output.
struct SkinScene
{
    // meshes meshes of points points each, bound to influences joints; point p is weighted by
    // joints p % influences and (p + 1) % influences.
    SkinScene(int meshes, int points, int influences)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        std::vector<YRyxNode*> joints;
        for (int j = 0; j < influences; ++j)
        {
            YRyxNode* joint = manager.CreateYRyxNode(("joint " + std::to_string(j)).c_str());
            joint->SetNodeAttribute(manager.CreateYRyxNull());
            scene->GetRootNode()->AddChild(joint);
            joints.push_back(joint);
        }
        for (int m = 0; m < meshes; ++m)
        {
            YRyxNode* node = manager.CreateYRyxNode(("mesh " + std::to_string(m)).c_str());
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            node->SetNodeAttribute(mesh);
            mesh->InitControlPoints(points);
            // A grid 100 points wide, one plane per mesh: point 250 of mesh 3 lies at (50, 2, 3).
            for (int p = 0; p < points; ++p)
                mesh->GetControlPoints()[p] = YRyxVector4(p % 100, p / 100, m, 1);
            // One link per mesh and joint, while the joints are shared by all meshes: 1,000 meshes
            // with 4 influences make 4,000 links to 4 joints.
            for (int j = 0; j < influences; ++j)
            {
                YRyxLink* link = manager.CreateYRyxLink();
                link->SetLink(joints[std::size_t(j)]);
                // Walks all points for each joint, so indices enter a link in rising order. With 4
                // influences, point 3 goes to joint 3 and, as (3 + 1) % 4 is 0, to joint 0; its
                // two weights of 0.5 add up to 1.
                for (int p = 0; p < points; ++p)
                    if (p % influences == j || (p + 1) % influences == j) link->AddControlPointIndex(p, 0.5);
                mesh->AddLink(link);
            }
            scene->GetRootNode()->AddChild(node);
        }
        // Two weights per point hold only from 2 influences up; with one, both tests above pick
        // the same joint and add the point once. The leading 2.0 makes the whole product a double.
        weighted = 2.0 * points * meshes;
        // The influences are not part of the name, so sizes that differ only in them would share
        // their files.
        const std::string base = ryxbench::TempFolder("ryxbenchskin") + "/skin" + std::to_string(meshes) + "_" +
                                 std::to_string(points);
        paths[0] = base + "_6.ryx";
        paths[1] = base + "_5.ryx";
    }

    bool Write(bool version5)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        bool written;
        if (version5)
        {
            ryxbench::Blocks5Writer writer(manager, *exporter);
            written = writer.WriteAll(paths[1], *scene);
        }
        else
        {
            exporter->Initialize(paths[0].c_str());
            exporter->SetFileFormat(YRyxExporter::eRyxBinary);
            written = exporter->Export(*scene);
        }
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    bool Read(bool version5)
    {
        // A manager of its own keeps the objects read apart from the scene that Write exports.
        // Making it and tearing it down is part of the time of each read.
        YRyxSdkManager reading;
        YRyxScene* read = reading.CreateYRyxScene();
        YRyxImporter* importer = reading.CreateYRyxImporter();
        bool done;
        if (version5)
        {
            ryxbench::Blocks5Reader reader(reading, *importer);
            done = reader.ReadAll(paths[1], *read);
        }
        else
            done = importer->Initialize(paths[0].c_str()) && importer->Import(*read);
        reading.DestroyYRyxImporter(importer);
        return done;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    double weighted = 0;
    std::string paths[2];
};

// Keeps the last scene for as long as the same size is asked for. A call with another size
// destroys it, so a reference from an earlier call must not be used after that.
SkinScene& SceneOf(int meshes, int points, int influences)
{
    static std::unique_ptr<SkinScene> made;
    static int key[3] = {0, 0, 0};
    if (made == nullptr || key[0] != meshes || key[1] != points || key[2] != influences)
    {
        // Freed before the next one is built; make_unique alone would build the new scene while
        // the old one still takes up memory.
        made.reset();
        made = std::make_unique<SkinScene>(meshes, points, influences);
        key[0] = meshes;
        key[1] = points;
        key[2] = influences;
    }
    return *made;
}

// Needs the file of this version on disk, and a ResetPeakMemory before the timed loop for the peak
// to belong to that loop.
void Report(benchmark::State& state, const SkinScene& made, bool version5)
{
    const double size = double(std::filesystem::file_size(made.paths[version5 ? 1 : 0]));
    state.counters["bytes/weight"] = size / made.weighted;
    state.counters["file MB"] = size / 1e6;
    state.counters["peak MB"] = ryxbench::PeakMemoryMB();
    state.SetItemsProcessed(int64_t(double(state.iterations()) * made.weighted));
}

void BM_SkinWrite(benchmark::State& state)
{
    const bool version5 = state.range(3) != 0;
    state.SetLabel(version5 ? "v5 binary blocks" : "v6 binary, links to deformers");
    SkinScene& made = SceneOf(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        if (!made.Write(version5)) state.SkipWithError("not written");
    Report(state, made, version5);
}

void BM_SkinRead(benchmark::State& state)
{
    const bool version5 = state.range(3) != 0;
    state.SetLabel(version5 ? "v5 binary blocks" : "v6 binary, deformers to links");
    SkinScene& made = SceneOf(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    // Outside the timed loop, so that the read has its file even when the write benchmark was not
    // run.
    if (!made.Write(version5)) state.SkipWithError("not written");
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        if (!made.Read(version5)) state.SkipWithError("not read");
    Report(state, made, version5);
}

// The order of the arguments is that of state.range(0) to range(3): meshes, points, influences,
// version. The four sizes have 20,000, 200,000, 200,000 and 2,000,000 weights.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int version5 : {0, 1})
    {
        for (int points : {10000, 100000})
            benchmark->Args({1, points, 200, version5});
        for (int meshes : {100, 1000})
            benchmark->Args({meshes, 1000, 4, version5});
    }
}

BENCHMARK(BM_SkinWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SkinRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
