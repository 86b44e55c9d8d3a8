// The version 6 document with many nodes: scenes of N = 1,000, 10,000 and 100,000 nodes, wide
// (all under the root), deep (one chain) and animated (wide, translation and rotation keyed on
// kAnimatedKeys frames of a take), posed (wide, with a bind pose of one node renamed since, written
// binary at 10,000 and 100,000 nodes: beside wide, the cost of the table of renamed nodes a pose
// write makes, which looks at every node), and read only, equal names (N / 2 nodes named "grouped"
// at the top, each holding one named "jointed", in a version 6 and a version 5 document; written
// with names of their own, which the file then gets in place of these), each node with three user
// properties and the nine default-take channels of its transform, written through the exporter in
// binary and ASCII and read back through the importer. Reported with the file's bytes per node and
// the operation's own growth of the resident set (from its start to its peak); a read also with the
// CPU time per node of its import and of the release of the scene read, the import's seconds in
// the kernel, the file's megabytes read per CPU second of the import, and the read's peak over the
// resident size of the scene it built.
#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "foundation/yryxmatrix.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using namespace ryxsdk_600;

namespace
{
enum Shape
{
    eWide = 0,
    eDeep = 1,
    eEqualNames = 2,
    eAnimated = 3,
    eEqualNames5 = 4,
    ePosed = 5,
};

const char* const kShapeNames[] = {"wide", "deep", "equal", "animated", "equal v5", "posed"};

bool EqualNames(Shape shape)
{
    return shape == eEqualNames || shape == eEqualNames5;
}

// The name of the equal-names scene's node of that index as written: "Qg" or "Qj" and five digits,
// which the file then holds as "grouped" or "jointed".
std::string Marker(bool group, int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "Q%c%05d", group ? 'g' : 'j', index % 100000);
    return name;
}

// Gives the file's markers their shared names, byte for byte.
bool ShareNames(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return false;
    std::string bytes;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, n);
    for (std::size_t at = bytes.find('Q'); at != std::string::npos && at + 7 <= bytes.size();
         at = bytes.find('Q', at + 1))
    {
        const char kind = bytes[at + 1];
        if (kind != 'g' && kind != 'j') continue;
        bool digits = true;
        for (std::size_t d = at + 2; d < at + 7; ++d)
            digits = digits && bytes[d] >= '0' && bytes[d] <= '9';
        if (digits) bytes.replace(at, 7, kind == 'g' ? "grouped" : "jointed");
    }
    std::rewind(file);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Keys on each of the six animated curves of an animated node.
constexpr int kAnimatedKeys = 10;

// The node's translation and rotation keyed in the take "Take 001", as a host's export of an
// animation gives them.
void KeyTranslationAndRotation(YRyxNode* node, int index)
{
    node->SetCurrentTakeNode("Take 001");
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* curves[] = {take->GetTranslationX(),    take->GetTranslationY(),    take->GetTranslationZ(),
                         take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
    for (int c = 0; c < 6; ++c)
    {
        if (curves[c] == nullptr) std::abort();
        if (!curves[c]->KeyModifyBegin(kAnimatedKeys)) std::abort();
        for (int k = 0; k < kAnimatedKeys; ++k)
            curves[c]->KeyGetPtr(k)->Set(YTime(int64_t(k) * 1539538600), float(index % 97 + c * k));
        curves[c]->KeyModifyEnd(kAnimatedKeys);
    }
    node->SetCurrentTakeNode(0);
}

struct NodeScene
{
    NodeScene(Shape made, int nodes) : shape(made)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        YRyxNode* parent = scene->GetRootNode();
        for (int i = 0; i < nodes; ++i)
        {
            const std::string name =
                EqualNames(shape) ? Marker(i % 2 == 0, i / 2) : "node " + std::to_string(i);
            YRyxNode* node = manager.CreateYRyxNode(name.c_str());
            node->SetNodeAttribute(manager.CreateYRyxNull());
            node->SetDefaultT(YRyxVector4(i, 1, 2, 0));
            node->SetDefaultR(YRyxVector4(0, 90, i % 360, 0));
            node->SetDefaultS(YRyxVector4(1, 1, 2, 0));
            const struct
            {
                const char* name;
                const char* type;
            } properties[] = {{"gain", "Real"}, {"on", "Bool"}, {"aim", "Vector"}};
            for (const auto& made : properties)
            {
                YRyxUserProperty* property = manager.CreateYRyxUserProperty(made.name, made.type, made.name);
                property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
                node->AddProperty(property);
            }
            if (EqualNames(shape) && i % 2 == 0) parent = scene->GetRootNode();
            parent->AddChild(node);
            if (shape == eDeep || (EqualNames(shape) && i % 2 == 0)) parent = node;
        }
        if (shape == ePosed && nodes > 0)
        {
            // The pose names the node as it was named then.
            YRyxPose* pose = manager.CreateYRyxPose("bind", true);
            YRyxNode* posed = scene->GetRootNode()->GetChild(nodes / 2);
            if (pose == nullptr || posed == nullptr || pose->Add(posed->GetName(), YRyxMatrix()) < 0 ||
                !scene->AddPose(pose))
                std::abort();
            posed->SetName("renamed since");
        }
        if (shape == eAnimated)
        {
            scene->CreateTake("Take 001");
            for (int i = 0; i < nodes; ++i)
                KeyTranslationAndRotation(scene->GetRootNode()->GetChild(i), i);
        }
        const std::string base = ryxbench::TempFolder("ryxbench") + "/" + kShapeNames[shape] + std::to_string(nodes);
        paths[0] = base + "_ascii.ryx";
        paths[1] = base + "_binary.ryx";
    }

    bool Write(bool binary)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(paths[binary].c_str());
        if (shape == eEqualNames5)
            exporter->SetFileFormat(binary ? YRyxExporter::eRyx5Binary : YRyxExporter::eRyx5Ascii);
        else
            exporter->SetFileFormat(binary ? YRyxExporter::eRyxBinary : YRyxExporter::eRyxAscii);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written && (!EqualNames(shape) || ShareNames(paths[binary]));
    }

    // The time is the import's and then the release of the scene read (the manager's destruction),
    // counted apart: a load is the first, and the two may grow differently with the node count.
    bool Read(bool binary)
    {
        const double start = ryxbench::CpuSeconds();
        const double kernelStart = ryxbench::KernelSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        bool done = false;
        {
            YRyxSdkManager reading;
            YRyxScene* read = reading.CreateYRyxScene();
            YRyxImporter* importer = reading.CreateYRyxImporter();
            done = importer->Initialize(paths[binary].c_str()) && importer->Import(*read);
            reading.DestroyYRyxImporter(importer);
            importCpu = ryxbench::CpuSeconds() - start;
            importKernel = ryxbench::KernelSeconds() - kernelStart;
            importWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            sceneKB = ryxbench::StatusKB("VmRSS:");
        }
        releaseCpu = ryxbench::CpuSeconds() - start - importCpu;
        releaseKernel = ryxbench::KernelSeconds() - kernelStart - importKernel;
        return done;
    }

    Shape shape;
    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    std::string paths[2];
    // CPU seconds of the last Read's import and release.
    double importCpu = 0.0;
    double releaseCpu = 0.0;
    // Of the last import's CPU seconds, those spent in the kernel.
    double importKernel = 0.0;
    // Of the last release's CPU seconds, those spent in the kernel (memory going back to it).
    double releaseKernel = 0.0;
    // Wall seconds of the last Read's import.
    double importWall = 0.0;
    // The resident set just after the last Read's import, the scene read still held (kB).
    double sceneKB = 0.0;
};

// One scene at a time: the largest take much memory.
NodeScene& SceneOf(Shape shape, int nodes)
{
    static std::unique_ptr<NodeScene> made;
    static Shape madeShape = eWide;
    static int madeNodes = 0;
    if (made == nullptr || madeShape != shape || madeNodes != nodes)
    {
        made.reset();
        made = std::make_unique<NodeScene>(shape, nodes);
        madeShape = shape;
        madeNodes = nodes;
    }
    return *made;
}

void Report(benchmark::State& state, const NodeScene& made, bool binary, int nodes, const ryxbench::ResidentGrowth& growth)
{
    // A write that failed (the run already skipped with its error) has no file to measure.
    std::error_code error;
    const auto bytes = std::filesystem::file_size(made.paths[binary], error);
    state.counters["bytes/node"] = error ? 0.0 : double(bytes) / nodes;
    state.counters["growth MB"] = growth.MB();
    state.SetItemsProcessed(int64_t(state.iterations()) * nodes);
}

void BM_Document6Write(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const int nodes = int(state.range(1));
    const bool binary = state.range(2) != 0;
    state.SetLabel(std::string(kShapeNames[shape]) + (binary ? " binary" : " ascii"));
    NodeScene& made = SceneOf(shape, nodes);
    const ryxbench::ResidentGrowth growth;
    for (auto _ : state)
        if (!made.Write(binary)) state.SkipWithError("not written");
    Report(state, made, binary, nodes, growth);
}

void BM_Document6Read(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const int nodes = int(state.range(1));
    const bool binary = state.range(2) != 0;
    state.SetLabel(std::string(kShapeNames[shape]) + (binary ? " binary" : " ascii"));
    NodeScene& made = SceneOf(shape, nodes);
    if (!made.Write(binary)) state.SkipWithError("not written");
    const ryxbench::ResidentGrowth growth;
    const double startKB = ryxbench::StatusKB("VmRSS:");
    for (auto _ : state)
        if (!made.Read(binary)) state.SkipWithError("not read");
    Report(state, made, binary, nodes, growth);
    state.counters["import us/node"] = made.importCpu * 1e6 / nodes;
    state.counters["release us/node"] = made.releaseCpu * 1e6 / nodes;
    state.counters["release kernel us/node"] = made.releaseKernel * 1e6 / nodes;
    state.counters["import s"] = made.importWall;
    state.counters["import kernel s"] = made.importKernel;
    state.counters["import MB/s"] = state.counters["bytes/node"] * nodes / 1e6 / made.importCpu;
    // The scene's own weight: what the import left resident over the read's start.
    const double sceneMB = (made.sceneKB - startKB) / 1024.0;
    state.counters["scene MB"] = sceneMB;
    state.counters["peak/scene"] = sceneMB > 0.0 ? growth.MB() / sceneMB : 0.0;
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int shape : {eWide, eDeep, eAnimated})
        for (int nodes : {1000, 10000, 100000})
            for (int binary : {1, 0})
                benchmark->Args({shape, nodes, binary});
}

// Posed beside wide at two sizes, binary.
void PosedSizes(benchmark::internal::Benchmark* benchmark)
{
    Sizes(benchmark);
    for (int nodes : {10000, 100000})
        benchmark->Args({ePosed, nodes, 1});
}

// Equal names are read only: the writers refuse nodes of one name.
void ReadSizes(benchmark::internal::Benchmark* benchmark)
{
    Sizes(benchmark);
    for (int shape : {eEqualNames, eEqualNames5})
        for (int nodes : {1000, 10000, 100000})
            for (int binary : {1, 0})
                benchmark->Args({shape, nodes, binary});
}

BENCHMARK(BM_Document6Write)->Apply(PosedSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Document6Read)->Apply(ReadSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
