// Growth on every road: each row of the exporter writes, and the importer's row of the same files
// reads back, scenes made large in one dimension at a time (nodes flat and chained, polygons,
// vertices, keys, curves, takes, materials, textures, layers, markers, joints, frames), at n and
// 4n objects; the importer's rows read files made large in their own terms (DXF entities and
// blocks, OBJ groups and materials). The plug-in's roads, both builds (6.5 and 6.0), at n and 10n:
// its export of a host scene made large in one dimension a host scene fills, its import of that
// file into a new scene and its merge into the scene the file came from, with the SDK's read and
// write of the same file beside them; and a session's heap after imports of the largest file of
// nodes and new scenes, repeated. Each operation is timed in process CPU seconds (the least of a
// few runs), with the growth of the resident set at both sizes and per object. At exit the program
// prints one line per road and dimension with the ratio of the two times: the factor k is linear;
// a ratio above 6 (k = 4) or 11 (k = 10) is reported, and the exit status is 1.
//
// n: nodes flat 2,000 and chained 1,000 (a one-triangle mesh each), polygons and vertices 16,000
// (4n within the 65,535 of a 3DS mesh), keys 200,000 on one curve, curves 4,000 (animated user
// properties of one node), takes 1,000, materials and textures 4,000 (one per polygon of one
// mesh), layers 4,000 (four UVs and a material each), markers and joints 2,000 keyed over 30 frames, frames 8,000
// (4n within the 32,767 of a C3D file); DXF entities 20,000 and blocks 2,000, OBJ groups and
// materials 5,000. The plug-in's: top transforms 1,000, chained transforms 300, quads of one mesh
// 2,500, a skin's points 1,000 (on count / 100 joints, two weights a point), blend-shape targets 5
// (of 400 points each), keys 5,000 on one curve, keyed transforms 100, shading networks 200 (one per
// triangle of one mesh), takes 10 (an SDK file: a host scene holds one).
//
// A dimension applies to a road by rule, found before anything is timed: a writer's row when its
// file of 4k objects is at least a byte per object larger than its file of k (k = 8), so a row that
// leaves the dimension out or refuses the scene (a motion row has no materials) has no series; its
// read when the importer reads that file back. The file dimensions go to the importer's rows of
// their extension.
//
// The program has its own main: the table is printed after the benchmarks ran, and the status
// says whether every ratio held. scripts/growth.sh builds and runs it; Google Benchmark's options
// pass through (--benchmark_filter=materials runs that dimension).
#include "bench/benchutil.h"
#include "fcurve/yfcurve.h"
#include "formats3d/yryxformats3d.h"
#include "foundation/ylibglobal.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxformatrows.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapregistration.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornuserparams.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hvalue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

using namespace ryxsdk_600;

namespace
{

constexpr int kGrowthFactor = 4;
constexpr double kGrowthLimit = 6.0;
// The plug-in's roads go from n to 10 n.
constexpr int kPluginGrowthFactor = 10;
constexpr double kPluginGrowthLimit = 11.0;
constexpr int kProbeCount = 8;

// ---- the table ----

struct GrowthSeries
{
    std::string row;
    std::string road;
    std::string dimension;
    int n = 0;
    int factor = kGrowthFactor; // the larger size is factor n
    double limit = kGrowthLimit;
    double seconds[2] = {-1, -1};
    double peakMB[2] = {0, 0}; // the resident growth of the first run, at each size
    double bytesPerObject = 0;
    double fileBytesPerObject = 0;
    std::string error;
};

class GrowthTable
{
public:
    GrowthSeries& At(const std::string& row, const std::string& road, const std::string& dimension, int n)
    {
        const std::string key = row + "\t" + road + "\t" + dimension;
        auto found = m_index.find(key);
        if (found == m_index.end())
        {
            found = m_index.emplace(key, m_series.size()).first;
            GrowthSeries series;
            series.row = row;
            series.road = road;
            series.dimension = dimension;
            series.n = n;
            m_series.push_back(series);
        }
        return m_series[found->second];
    }

    // Prints the series that ran at both sizes; answers how many grew by more than their limit.
    int Print() const
    {
        std::printf("\nGrowth per road and dimension: CPU seconds at n and k n objects, their ratio (k is linear), "
                    "the peak resident growth at both sizes, and resident memory and file bytes per object at k n\n");
        std::printf("%-22s %-9s %-15s %7s %3s %9s %9s %6s %8s %8s %9s %10s\n", "row", "road", "dimension", "n", "k",
                    "t(n) s", "t(kn) s", "ratio", "MB(n)", "MB(kn)", "mem B/obj", "file B/obj");
        int over = 0, printed = 0;
        for (const GrowthSeries& series : m_series)
        {
            if (!series.error.empty())
            {
                std::printf("%-22s %-9s %-15s %7d  failed: %s\n", series.row.c_str(), series.road.c_str(),
                            series.dimension.c_str(), series.n, series.error.c_str());
                ++over;
                continue;
            }
            if (series.seconds[0] < 0 || series.seconds[1] < 0) continue;
            const double ratio = series.seconds[1] / std::max(series.seconds[0], 1e-6);
            const bool fails = ratio > series.limit;
            over += fails;
            ++printed;
            char file[32] = "-";
            if (series.fileBytesPerObject > 0) std::snprintf(file, sizeof file, "%.1f", series.fileBytesPerObject);
            std::printf("%-22s %-9s %-15s %7d %3d %9.4f %9.4f %6.2f %8.1f %8.1f %9.0f %10s%s\n", series.row.c_str(),
                        series.road.c_str(), series.dimension.c_str(), series.n, series.factor, series.seconds[0],
                        series.seconds[1], ratio, series.peakMB[0], series.peakMB[1], series.bytesPerObject, file,
                        fails ? "  over the limit" : "");
        }
        std::printf("%d series, %d over their limit (%.0f for k = %d, %.0f for k = 10) or failed\n", printed, over,
                    kGrowthLimit, kGrowthFactor, kPluginGrowthLimit);
        return over;
    }

private:
    std::vector<GrowthSeries> m_series;
    std::map<std::string, size_t> m_index;
};

GrowthTable& Table()
{
    static GrowthTable table;
    return table;
}

// RYX_GROWTH_RUNS=N: exactly N runs of each operation (1 under an instruction counter such as
// bench/callgrind-ratio.sh); 0 when unset. Under callgrind started with --collect-atstart=no, only
// the timed steps are counted (what each run makes beforehand is not).
int FixedRuns()
{
    static const int runs = []
    {
        const char* text = std::getenv("RYX_GROWTH_RUNS");
        return text ? std::max(0, std::atoi(text)) : 0;
    }();
    return runs;
}

// The least CPU seconds of the runs of step: three, more (up to 25) while they took less than
// 0.3 s in all, fewer once they took 3 s (or FixedRuns); prepare runs untimed before each, done
// after each. The resident growth of the first run goes to growthMB.
double LeastSeconds(const std::function<void()>& prepare, const std::function<bool()>& step,
                    const std::function<void()>& done, double& growthMB, bool& ok)
{
    double least = 1e30, spent = 0;
    ok = true;
    const auto more = [&spent](int run)
    { return FixedRuns() ? run < FixedRuns() : run < 25 && spent < 3.0 && (run < 3 || spent < 0.3); };
    for (int run = 0; more(run); ++run)
    {
        prepare();
        ryxbench::ResidentGrowth growth;
        const double start = ryxbench::CpuSeconds();
        CALLGRIND_TOGGLE_COLLECT;
        ok = step() && ok;
        CALLGRIND_TOGGLE_COLLECT;
        const double seconds = ryxbench::CpuSeconds() - start;
        if (run == 0) growthMB = growth.MB();
        done();
        least = std::min(least, seconds);
        spent += seconds;
    }
    return least;
}

// What one case measured, into its series and Google Benchmark's counters: the time at its size, and
// at the larger size the memory per object and, for a case that wrote a file, its bytes per object;
// a failed operation (failure names it) marks the series.
void Record(benchmark::State& state, GrowthSeries& series, int size, int count, double seconds, double growthMB,
            bool ok, const std::string& failure, const std::string& file = "")
{
    if (!ok)
    {
        series.error = failure;
        state.SkipWithError(series.error.c_str());
        return;
    }
    state.SetIterationTime(seconds);
    series.seconds[size] = seconds;
    series.peakMB[size] = growthMB;
    if (size)
    {
        series.bytesPerObject = growthMB * 1048576.0 / count;
        if (!file.empty()) series.fileBytesPerObject = double(std::filesystem::file_size(file)) / count;
    }
    state.counters["objects"] = count;
    state.counters["cpu_s"] = seconds;
    state.counters["peak_MB"] = growthMB;
}

// ---- the scenes of the SDK's rows ----

// The scene every row has something of: a skeleton "Hips" with joints - 1 limb children, an optical
// reference "Markers" with markers markers, and a cube "Box" with a material and a texture (the image
// at texture); the take "Take 001" keys the joints and markers at every one of frames frames (30 per
// second).
struct BaseShape
{
    int joints = 3;
    int markers = 3;
    int frames = 30;
};

YTime GrowthFrame(int frame)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frame;
}

void KeyFrames(YFCurve* curve, int frames, const std::function<float(int)>& value)
{
    if (!curve || !curve->KeyModifyBegin(frames)) return;
    for (int f = 0; f < frames; ++f)
        curve->KeySet(f, GrowthFrame(f), value(f));
    curve->KeyModifyEnd(frames);
}

// A mesh of the points, in triangles (a, a + 1, a + 2) for a = 0, 1, 2 ... taken modulo the points.
YRyxMesh* TriangleMesh(YRyxSdkManager& manager, int points, int triangles)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i % 8, i / 8, (i * 7) % 3, 1.0);
    for (int t = 0; t < triangles; ++t)
    {
        mesh->BeginPolygon();
        for (int c = 0; c < 3; ++c)
            mesh->AddPolygon((t + c) % points);
    }
    return mesh;
}

YRyxNode* AddNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name, YRyxNodeAttribute* attribute)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    if (attribute) node->SetNodeAttribute(attribute);
    parent->AddChild(node);
    return node;
}

// A null under the root, made after the base: it joins the base's take and is left in it.
YRyxNode* AddKeyedNull(YRyxSdkManager& manager, YRyxScene& scene, const char* name)
{
    YRyxNode* node = AddNode(manager, scene.GetRootNode(), name, manager.CreateYRyxNull());
    node->CreateTakeNode("Take 001");
    node->SetCurrentTakeNode("Take 001");
    return node;
}

void BuildBase(YRyxSdkManager& manager, YRyxScene& scene, const BaseShape& shape, const std::string& texture)
{
    YRyxNode* root = scene.GetRootNode();
    std::vector<YRyxNode*> joints;
    for (int j = 0; j < shape.joints; ++j)
    {
        YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(j == 0 ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
        YRyxNode* joint = AddNode(manager, j == 0 ? root : joints[0], j == 0 ? "Hips" : "Joint" + std::to_string(j),
                                  skeleton);
        if (j > 0) joint->SetDefaultT(YRyxVector4(j % 5, 10.0, j / 5));
        joints.push_back(joint);
    }
    YRyxNode* set = AddNode(manager, root, "Markers", manager.CreateYRyxOpticalReference());
    std::vector<YRyxNode*> markers;
    for (int m = 0; m < shape.markers; ++m)
    {
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        markers.push_back(AddNode(manager, set, "M" + std::to_string(m), marker));
    }
    YRyxMesh* box = TriangleMesh(manager, 8, 12);
    box->InitMaterialIndices(YRyxLayerElement::eAllSame);
    box->AM(manager.CreateYRyxMaterial("Paint"), 0);
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    wood->SetFileName(texture.c_str());
    box->InitTextureIndices(YRyxLayerElement::eAllSame);
    box->AT(wood, 0);
    AddNode(manager, root, "Box", box);

    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    scene.CreateTake("Take 001");
    scene.SetCurrentTake("Take 001");
    YRyxTakeInfo info;
    info.mName = "Take 001";
    info.mLocalTimeSpan.Set(YTime(0), GrowthFrame(shape.frames - 1));
    scene.SetTakeInfo(info);
    for (size_t j = 0; j < joints.size(); ++j)
        if (YRyxTakeNode* take = joints[j]->GetCurrentTakeNode())
        {
            KeyFrames(take->GetEulerRotationZ(), shape.frames, [j](int f) { return float((3 * f + j) % 360); });
            if (j == 0) KeyFrames(take->GetTranslationX(), shape.frames, [](int f) { return float(f % 100) * 0.5f; });
        }
    for (size_t m = 0; m < markers.size(); ++m)
        if (YRyxTakeNode* take = markers[m]->GetCurrentTakeNode())
        {
            KeyFrames(take->GetTranslationX(), shape.frames, [m](int f) { return float(m % 50) + float(f % 100); });
            KeyFrames(take->GetTranslationY(), shape.frames, [m](int f) { return float(m / 50) - float(f % 40); });
            KeyFrames(take->GetTranslationZ(), shape.frames, [](int f) { return float(f % 3); });
        }
}

// A dimension of the SDK's scenes: its name, its n, and what it adds to the base for count objects.
struct SceneDimension
{
    const char* name;
    int n;
    std::function<void(YRyxSdkManager&, YRyxScene&, int, const std::string&)> build;
};

void BuildNodes(YRyxSdkManager& manager, YRyxScene& scene, int count, bool chained)
{
    YRyxNode* parent = scene.GetRootNode();
    for (int i = 0; i < count; ++i)
    {
        YRyxNode* node = AddNode(manager, parent, "Node" + std::to_string(i), TriangleMesh(manager, 3, 1));
        node->SetDefaultT(YRyxVector4(i % 10, 0.0, 1.0));
        if (chained) parent = node;
    }
}

// One mesh of count triangles over 64 points, each its own material (or texture).
void BuildPerPolygon(YRyxSdkManager& manager, YRyxScene& scene, int count, bool textures, const std::string& image)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(64);
    for (int i = 0; i < 64; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i % 8, i / 8, 0.0, 1.0);
    if (textures)
        mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
    else
        mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    for (int t = 0; t < count; ++t)
    {
        if (textures)
        {
            YRyxTexture* texture = manager.CreateYRyxTexture(("Tex" + std::to_string(t)).c_str());
            texture->SetFileName(image.c_str());
            mesh->BeginPolygon(-1, mesh->AT(texture, 0));
        }
        else
        {
            YRyxMaterial* material = manager.CreateYRyxMaterial(("Mat" + std::to_string(t)).c_str());
            material->SetShininess((t % 100) * 0.01);
            mesh->BeginPolygon(mesh->AM(material, 0));
        }
        for (int c = 0; c < 3; ++c)
            mesh->AddPolygon((t + c * 9) % 64);
    }
    AddNode(manager, scene.GetRootNode(), textures ? "Textured" : "Painted", mesh);
}

// A quad with count layers, each with four UVs by polygon vertex and a material of its own.
void BuildLayers(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    YRyxMesh* mesh = TriangleMesh(manager, 4, 0);
    mesh->BeginPolygon();
    for (int c = 0; c < 4; ++c)
        mesh->AddPolygon(c);
    for (int l = 0; l < count; ++l)
    {
        YRyxLayer* layer = mesh->GetLayer(l < mesh->GetLayerCount() ? l : mesh->CreateLayer());
        auto* uvs = new YRyxLayerElementUV;
        uvs->mMappingMode = YRyxLayerElement::eByPolygonVertex;
        uvs->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        for (int c = 0; c < 4; ++c)
        {
            uvs->mDirectArray.Add(YRyxVector2(c % 2, (c / 2 + l) % 7));
            uvs->mIndexArray.Add(c);
        }
        layer->SetUVs(uvs);
        auto* materials = new YRyxLayerElementMaterial;
        materials->mMappingMode = YRyxLayerElement::eAllSame;
        materials->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        materials->mDirectArray.Add(manager.CreateYRyxMaterial(("Layer" + std::to_string(l)).c_str()));
        materials->mIndexArray.Add(0);
        layer->SetMaterials(materials);
    }
    AddNode(manager, scene.GetRootNode(), "Layered", mesh);
}

// A null whose translation X takes count keys in the current take.
void BuildKeys(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    YRyxNode* node = AddKeyedNull(manager, scene, "Keyed");
    if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        KeyFrames(take->GetTranslationX(), count, [](int f) { return float(f % 1000) * 0.25f; });
}

// A null with count animatable user properties, each keyed twice.
void BuildCurves(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    YRyxNode* node = AddKeyedNull(manager, scene, "Curved");
    for (int i = 0; i < count; ++i)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(("Gain" + std::to_string(i)).c_str(), "Real", "");
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        node->AddProperty(property);
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
            KeyFrames(take->GetPropertyAnimation(property, 0), 2, [i](int f) { return float(f + i % 10); });
    }
}

// count takes more, each keying a null's translation X twice.
void BuildTakes(YRyxSdkManager& manager, YRyxScene& scene, int count)
{
    YRyxNode* node = AddKeyedNull(manager, scene, "Taken");
    for (int t = 0; t < count; ++t)
    {
        const std::string name = "Take " + std::to_string(t + 2);
        scene.CreateTake(name.c_str());
        node->SetCurrentTakeNode(name.c_str());
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
            KeyFrames(take->GetTranslationX(), 2, [t](int f) { return float(f * (t % 10)); });
    }
    node->SetCurrentTakeNode(0);
    scene.SetCurrentTake("Take 001");
}

std::vector<SceneDimension> SceneDimensions()
{
    using Manager = YRyxSdkManager;
    return {
        {"nodes flat", 2000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildNodes(m, s, n, false);
         }},
        {"nodes chained", 1000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildNodes(m, s, n, true);
         }},
        {"polygons", 16000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             AddNode(m, s.GetRootNode(), "Polygons", TriangleMesh(m, 64, n));
         }},
        {"vertices", 16000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             YRyxMesh* strip = TriangleMesh(m, n, 0);
             for (int q = 0; q + 3 < n; q += 2)
             {
                 strip->BeginPolygon();
                 for (int c : {q, q + 1, q + 3, q + 2})
                     strip->AddPolygon(c);
             }
             AddNode(m, s.GetRootNode(), "Strip", strip);
         }},
        {"keys", 200000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildKeys(m, s, n);
         }},
        {"curves", 4000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildCurves(m, s, n);
         }},
        {"takes", 1000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildTakes(m, s, n);
         }},
        {"materials", 4000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildPerPolygon(m, s, n, false, image);
         }},
        {"textures", 4000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildPerPolygon(m, s, n, true, image);
         }},
        {"layers", 4000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BuildBase(m, s, {}, image);
             BuildLayers(m, s, n);
         }},
        {"markers", 2000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BaseShape shape;
             shape.markers = n;
             BuildBase(m, s, shape, image);
         }},
        {"joints", 2000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BaseShape shape;
             shape.joints = n;
             BuildBase(m, s, shape, image);
         }},
        {"frames", 8000, [](Manager& m, YRyxScene& s, int n, const std::string& image)
         {
             BaseShape shape;
             shape.frames = n;
             BuildBase(m, s, shape, image);
         }},
    };
}

// ---- the SDK's rows ----

void RegisterAllFormats()
{
    YRyxFormat_Register();
    YRyxFormats3D_Register();
    YRyxMocap_RegisterFormats();
}

std::string Folder()
{
    return ryxbench::TempFolder("ryxgrowth");
}

// The image the textures name, beside the files.
const std::string& TextureImage()
{
    static const std::string path = []
    {
        const std::string image = Folder() + "/wood.png";
        std::ofstream(image, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "wood";
        return image;
    }();
    return path;
}

std::string RowName(int row)
{
    std::string description = YRyxExporter::GetFileFormatDescription(row);
    return description.substr(0, description.find(" ("));
}

std::string FilePath(int row, const std::string& dimension, int count)
{
    std::string name = dimension;
    std::replace(name.begin(), name.end(), ' ', '_');
    return Folder() + "/" + name + "_" + std::to_string(count) + "_" + std::to_string(row) + "." +
           YRyxExporter::GetFileFormatExtension(row);
}

// The options an export of the row takes: its writer's, except for AMC, whose options hold the
// skeleton an ASF export of the same scene leaves in them (written beside the file, where the
// read finds it).
YStreamOptions* WriteOptions(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path)
{
    if (row != YRyxExporter::eAcclaimAmc) return nullptr;
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
    YStreamOptions* options = exporter->GetExportOptions();
    exporter->Initialize((path + ".asf").c_str());
    exporter->Export(scene, options);
    manager.DestroyYRyxExporter(exporter);
    return options;
}

bool WriteRow(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path, YStreamOptions* options)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    const bool written = exporter->Export(scene, options);
    manager.DestroyYRyxExporter(exporter);
    return written;
}

// The options a read of the importer's row takes: for AMC, the skeleton of the ASF file beside it.
YStreamOptions* ReadOptions(YRyxSdkManager& manager, int importerRow, const std::string& path)
{
    if (importerRow != YRyxImporter::eAcclaimAmc) return nullptr;
    YStreamOptions* options = YStreamOptionsMotionCreate();
    YRyxScene* skeleton = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
    if (importer->Initialize((path + ".asf").c_str())) importer->Import(*skeleton, options);
    manager.DestroyYRyxImporter(importer);
    manager.DestroyYRyxScene(skeleton, true);
    return options;
}

bool ReadRow(YRyxSdkManager& manager, YRyxScene& scene, int importerRow, const std::string& path,
             YStreamOptions* options)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(importerRow);
    const bool read = importer->Initialize(path.c_str()) && importer->Import(scene, options);
    manager.DestroyYRyxImporter(importer);
    return read;
}

void DestroyOptions(YStreamOptions* options)
{
    if (options) options->Destroy(0);
}

// One scene at a time, of a dimension and size, made on first use.
struct GrowthScene
{
    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
};

GrowthScene& SceneOf(const SceneDimension& dimension, int count)
{
    static std::unique_ptr<GrowthScene> made;
    static std::string key;
    const std::string wanted = std::string(dimension.name) + "/" + std::to_string(count);
    if (!made || key != wanted)
    {
        made.reset();
        made = std::make_unique<GrowthScene>();
        made->scene = made->manager.CreateYRyxScene();
        dimension.build(made->manager, *made->scene, count, TextureImage());
        key = wanted;
    }
    return *made;
}

// The rule: the row writes the scenes of k and 4k objects, the second at least a byte per object
// more than the first; and, for the read, the importer reads both back.
struct Applies
{
    bool write = false;
    bool read = false;
};

Applies Probe(const SceneDimension& dimension, int row)
{
    Applies applies;
    uintmax_t bytes[2] = {0, 0};
    bool read = ryxformatrows::ImporterRowOf(row) >= 0;
    for (int size = 0; size < 2; ++size)
    {
        const int count = kProbeCount * (size ? kGrowthFactor : 1);
        GrowthScene& made = SceneOf(dimension, count);
        const std::string path = Folder() + "/probe." + YRyxExporter::GetFileFormatExtension(row);
        YStreamOptions* options = WriteOptions(made.manager, *made.scene, row, path);
        const bool written = WriteRow(made.manager, *made.scene, row, path, options);
        DestroyOptions(options);
        if (!written) return applies;
        bytes[size] = std::filesystem::file_size(path);
        if (read)
        {
            YRyxSdkManager manager;
            const int importerRow = ryxformatrows::ImporterRowOf(row);
            YStreamOptions* readOptions = ReadOptions(manager, importerRow, path);
            YRyxScene* scene = manager.CreateYRyxScene();
            read = ReadRow(manager, *scene, importerRow, path, readOptions);
            manager.DestroyYRyxScene(scene, true);
            DestroyOptions(readOptions);
        }
    }
    applies.write = bytes[1] >= bytes[0] + uintmax_t(kProbeCount * (kGrowthFactor - 1));
    applies.read = applies.write && read;
    return applies;
}

void WriteCase(benchmark::State& state, const SceneDimension& dimension, int row, int size)
{
    const int count = dimension.n * (size ? kGrowthFactor : 1);
    GrowthSeries& series = Table().At(RowName(row), "write", dimension.name, dimension.n);
    GrowthScene& made = SceneOf(dimension, count);
    const std::string path = FilePath(row, dimension.name, count);
    YStreamOptions* options = nullptr;
    double growthMB = 0, seconds = 0;
    bool ok = true;
    for (auto _ : state)
        seconds = LeastSeconds([&] { DestroyOptions(options), options = WriteOptions(made.manager, *made.scene, row, path); },
                               [&] { return WriteRow(made.manager, *made.scene, row, path, options); },
                               [] {}, growthMB, ok);
    DestroyOptions(options);
    Record(state, series, size, count, seconds, growthMB, ok, "the write failed", path);
}

void ReadCase(benchmark::State& state, const SceneDimension& dimension, int row, int size)
{
    const int count = dimension.n * (size ? kGrowthFactor : 1);
    const int importerRow = ryxformatrows::ImporterRowOf(row);
    GrowthSeries& series = Table().At(RowName(row), "read", dimension.name, dimension.n);
    const std::string path = FilePath(row, dimension.name, count);
    if (!std::filesystem::exists(path))
    {
        GrowthScene& made = SceneOf(dimension, count);
        YStreamOptions* options = WriteOptions(made.manager, *made.scene, row, path);
        WriteRow(made.manager, *made.scene, row, path, options);
        DestroyOptions(options);
    }
    auto manager = std::make_unique<YRyxSdkManager>();
    YRyxScene* scene = nullptr;
    YStreamOptions* options = nullptr;
    double growthMB = 0, seconds = 0;
    bool ok = true;
    for (auto _ : state)
        seconds = LeastSeconds(
            [&]
            {
                DestroyOptions(options);
                options = ReadOptions(*manager, importerRow, path);
                scene = manager->CreateYRyxScene();
            },
            [&] { return ReadRow(*manager, *scene, importerRow, path, options); },
            [&] { manager->DestroyYRyxScene(scene, true); }, growthMB, ok);
    DestroyOptions(options);
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".asf");
    Record(state, series, size, count, seconds, growthMB, ok, "the read failed");
}

// ---- files made large in their own terms, read by the importer's rows of their extension ----

struct FileDimension
{
    const char* extension;
    const char* name;
    int n;
    // Writes the file of count objects at path.
    std::function<void(const std::string&, int)> write;
};

void WriteDxfFace(std::ostream& out, double x, double y)
{
    const double corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x + 1, y + 1}};
    for (int k = 0; k < 4; ++k)
        out << " 1" << k << "\n" << corners[k][0] << "\n 2" << k << "\n" << corners[k][1] << "\n 3" << k << "\n0\n";
}

std::vector<FileDimension> FileDimensions()
{
    return {
        {"dxf", "file entities", 20000,
         [](const std::string& path, int count)
         {
             std::ofstream out(path);
             out << "  0\nSECTION\n  2\nENTITIES\n";
             for (int i = 0; i < count; ++i)
             {
                 out << "  0\n3DFACE\n  8\nLayer" << i % 10 << "\n";
                 WriteDxfFace(out, i % 200, i / 200);
             }
             out << "  0\nENDSEC\n  0\nEOF\n";
         }},
        {"dxf", "file blocks", 2000,
         [](const std::string& path, int count)
         {
             std::ofstream out(path);
             out << "  0\nSECTION\n  2\nBLOCKS\n";
             for (int i = 0; i < count; ++i)
             {
                 out << "  0\nBLOCK\n  2\nBlock" << i << "\n 10\n0\n 20\n0\n 30\n0\n  0\n3DFACE\n  8\n0\n";
                 WriteDxfFace(out, i % 7, 0);
                 out << "  0\nENDBLK\n";
             }
             out << "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
             for (int i = 0; i < count; ++i)
                 out << "  0\nINSERT\n  8\n0\n  2\nBlock" << i << "\n 10\n" << i % 100 << "\n 20\n" << i / 100
                     << "\n 30\n0\n";
             out << "  0\nENDSEC\n  0\nEOF\n";
         }},
        {"obj", "file groups", 5000,
         [](const std::string& path, int count)
         {
             std::ofstream out(path);
             out << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
             for (int i = 0; i < count; ++i)
                 out << "g Group" << i << "\nf 1 2 3 4\n";
         }},
        {"obj", "file materials", 5000,
         [](const std::string& path, int count)
         {
             const std::string library = std::filesystem::path(path).stem().string() + ".mtl";
             std::ofstream materials(std::filesystem::path(path).parent_path() / library);
             for (int i = 0; i < count; ++i)
                 materials << "newmtl Paint" << i << "\nKd 0.5 0." << i % 10 << " 0.25\nNs " << i % 100 << "\n";
             std::ofstream out(path);
             out << "mtllib " << library << "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
             for (int i = 0; i < count; ++i)
                 out << "usemtl Paint" << i << "\nf 1 2 3 4\n";
         }},
    };
}

void ReadFileCase(benchmark::State& state, const FileDimension& dimension, int importerRow, int size)
{
    const int count = dimension.n * (size ? kGrowthFactor : 1);
    GrowthSeries& series = Table().At(RowName(ryxformatrows::ExporterRowOf(importerRow)), "read", dimension.name,
                                      dimension.n);
    const std::string path = Folder() + "/" + dimension.name + std::to_string(count) + "." + dimension.extension;
    dimension.write(path, count);
    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    double growthMB = 0, seconds = 0;
    bool ok = true;
    for (auto _ : state)
        seconds = LeastSeconds([&] { scene = manager.CreateYRyxScene(); },
                               [&] { return ReadRow(manager, *scene, importerRow, path, nullptr); },
                               [&] { manager.DestroyYRyxScene(scene, true); }, growthMB, ok);
    Record(state, series, size, count, seconds, growthMB, ok, "the read failed", path);
}

// ---- the plug-in's roads ----

// A dimension a host scene fills, at count objects: build fills a new host session (the plug-in's
// export writes the file the other roads take), or, for what a host scene holds only one of
// (takes), sdk makes the SDK scene whose file the plug-in imports. objects is what a series
// counts per object (count unless given).
struct HostDimension
{
    const char* name;
    int n;
    std::function<void(int)> build;
    std::function<void(YRyxSdkManager&, YRyxScene&, int)> sdk;
    std::function<double(int)> objects;
};

void LoadHost(const std::string& text)
{
    std::string error;
    if (!HSceneFile::load(text, error)) std::fprintf(stderr, "host scene: %s\n", error.c_str());
}

// "mesh PATH" of a side x side grid of points at height z, in quads.
std::string GridText(const std::string& path, int side, double z)
{
    std::string text = "mesh " + path + " -points";
    for (int i = 0; i < side * side; ++i)
        text += " " + std::to_string(i % side) + " " + std::to_string(i / side) + " " + std::to_string(z);
    text += " -polygons";
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
            text += " 4 " + std::to_string(y * side + x) + " " + std::to_string(y * side + x + 1) + " " +
                    std::to_string((y + 1) * side + x + 1) + " " + std::to_string((y + 1) * side + x);
    return text + "\n";
}

// A transform NAME with its shape NAMEShape and, for a deformer, the undeformed NAMEShapeOrig,
// both side x side grids.
std::string GridNode(const std::string& name, int side, double z, bool deformed)
{
    const std::string path = "|" + name + "|" + name + "Shape";
    std::string text = "node transform " + name + "\nnode mesh " + name + "Shape -parent |" + name + "\n";
    if (deformed)
        text += "node mesh " + name + "ShapeOrig -parent |" + name + "\nset " + path + "Orig.intermediateObject 1\n" +
                GridText(path + "Orig", side, z);
    return text + GridText(path, side, z);
}

int GridSide(int points)
{
    return std::max(2, int(std::lround(std::sqrt(double(points)))));
}

// A grid of side x side points skinned to joints joints in a bind pose, two weights a point: 0.75 to
// the joint of its stripe, 0.25 to the next.
void BuildSkinGrid(int side, int joints)
{
    const int points = side * side;
    std::string text;
    for (int j = 0; j < joints; ++j)
        text += "node joint j" + std::to_string(j) + "\nset |j" + std::to_string(j) + ".translate 0 " +
                std::to_string(double(j) * side / joints) + " 0\n";
    text += GridNode("body", side, 0.0, true);
    text += "node skinCluster skin\nconnect |body|bodyShapeOrig.outMesh skin.input[0].inputGeometry\n"
            "connect skin.outputGeometry[0] |body|bodyShape.inMesh\nnode pose bindPose1\nset bindPose1.bindPose 1\n"
            "connect bindPose1.message skin.bindPose\n";
    for (int j = 0; j < joints; ++j)
    {
        const std::string k = std::to_string(j);
        text += "connect |j" + k + ".message skin.influence[" + k + "]\nconnect |j" + k +
                ".message bindPose1.members[" + k + "]\nset bindPose1.worldMatrix[" + k +
                "] 1 0 0 0 0 1 0 0 0 0 1 0 0 " + std::to_string(double(j) * side / joints) + " 0 1\n";
    }
    for (int i = 0; i < points; ++i)
    {
        const int a = int(std::int64_t(i) * joints / points), b = (a + 1) % joints;
        const std::string row = "set skin.weightList[" + std::to_string(i) + "].weights[";
        text += row + std::to_string(a) + "] 0.75\n" + row + std::to_string(b) + "] 0.25\n";
    }
    LoadHost(text);
}

// A grid of about count points skinned to count / 100 joints (at least two).
void BuildSkin(int count)
{
    BuildSkinGrid(GridSide(count), std::max(2, count / 100));
}

constexpr int kBlendSide = 20;

// A grid of 20 x 20 points with a blend shape of count targets, one a weight.
void BuildBlendShapes(int count)
{
    std::string text = GridNode("face", kBlendSide, 0.0, true);
    text += "node blendShape faceBlend\nconnect |face|faceShapeOrig.outMesh faceBlend.input[0].inputGeometry\n"
            "connect faceBlend.outputGeometry[0] |face|faceShape.inMesh\n";
    for (int t = 0; t < count; ++t)
    {
        const std::string name = "target" + std::to_string(t);
        text += GridNode(name, kBlendSide, 0.01 * (t + 1), false) + "connect |" + name + "|" + name +
                "Shape.outMesh faceBlend.target[0].targetGroup[" + std::to_string(t) +
                "].targetGeometry[0]\nset faceBlend.weight[" + std::to_string(t) + "] 0\n";
    }
    LoadHost(text);
}

std::vector<HostDimension> HostDimensions()
{
    return {
        {"transforms", 1000,
         [](int count)
         {
             for (int i = 0; i < count; ++i)
                 HSceneBuilder::transform("node" + std::to_string(i));
         },
         nullptr, nullptr},
        {"chains", 300,
         [](int count)
         {
             HDagPath previous;
             for (int i = 0; i < count; ++i)
                 previous = HSceneBuilder::transform("node" + std::to_string(i), previous);
         },
         nullptr, nullptr},
        {"quads", 2500, [](int count) { LoadHost(GridNode("grid", GridSide(count) + 1, 0.0, false)); }, nullptr,
         [](int count) { return double((GridSide(count)) * (GridSide(count))); }},
        {"skin points", 1000, BuildSkin, nullptr,
         [](int count) { return double(GridSide(count) * GridSide(count)); }},
        {"blend targets", 5, BuildBlendShapes, nullptr,
         [](int count) { return double(count) * kBlendSide * kBlendSide; }},
        {"curve keys", 5000,
         [](int count)
         {
             HSceneBuilder::transform("keyed");
             std::vector<std::pair<double, double>> keys;
             for (int k = 0; k < count; ++k)
                 keys.emplace_back(k / 30.0, (k % 7) * 0.25);
             HSceneBuilder::animate("keyed.translateX", keys);
         },
         nullptr, nullptr},
        {"keyed curves", 100,
         [](int count)
         {
             for (int i = 0; i < count; ++i)
             {
                 const std::string name = "moving" + std::to_string(i);
                 HSceneBuilder::transform(name);
                 HSceneBuilder::animate(name + ".translateX", {{0.0, 0.0}, {1.0, double(i % 10)}, {2.0, 0.5}});
             }
         },
         nullptr, nullptr},
        {"shading networks", 200,
         [](int count)
         {
             // one mesh of count triangles over 64 points, each triangle in a shading group of its own
             std::string text = "node transform faces\nnode mesh facesShape -parent |faces\nmesh |faces|facesShape -points";
             for (int i = 0; i < 64; ++i)
                 text += " " + std::to_string(i % 8) + " " + std::to_string(i / 8) + " 0";
             text += " -polygons";
             for (int t = 0; t < count; ++t)
                 text += " 3 " + std::to_string(t % 64) + " " + std::to_string((t + 9) % 64) + " " +
                         std::to_string((t + 18) % 64);
             text += "\n";
             for (int t = 0; t < count; ++t)
             {
                 const std::string n = std::to_string(t);
                 text += "node phong shader" + n + "\nset shader" + n + ".color 0.5 0." + std::to_string(t % 10) +
                         " 0.25\nnode shadingGroup group" + n + "\nconnect shader" + n + ".outColor group" + n +
                         ".surfaceShader\nmember group" + n + " |faces|facesShape -polygons " + n + "\n";
             }
             LoadHost(text);
         },
         nullptr, nullptr},
        {"file takes", 10, nullptr,
         [](YRyxSdkManager& manager, YRyxScene& scene, int count)
         {
             BuildBase(manager, scene, {}, TextureImage());
             BuildTakes(manager, scene, count);
         },
         nullptr},
    };
}

void PreparePlugin()
{
    YRyxFormat_Register();
    YLib_SetMasterDirectory((Folder() + "/").c_str());
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
}

// A fresh host session of the build (65 or 60), its errors kept in quiet.
void NewHostSession(int version, std::ostringstream& quiet)
{
    HHost::instance().resetSession();
    HHost::instance().setErrorOutput(&quiet);
    HHost::instance().setApiVersion(version == 60 ? HHost::kApi60 : HHost::kApi65);
}

// The file of the dimension at count objects, made on first use: the plug-in's export of the host
// scene, or the SDK's write of its scene.
std::string PluginFile(const HostDimension& dimension, int count)
{
    std::string name = dimension.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string path = Folder() + "/plugin_" + name + std::to_string(count) + ".ryx";
    if (std::filesystem::exists(path)) return path;
    std::ostringstream quiet;
    if (dimension.build)
    {
        NewHostSession(65, quiet);
        dimension.build(count);
        RyxSornExport exporter;
        if (!exporter.Export(path.c_str())) std::fprintf(stderr, "%s: %s\n", path.c_str(), quiet.str().c_str());
        HHost::instance().resetSession();
    }
    else
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        dimension.sdk(manager, *scene, count);
        if (!WriteRow(manager, *scene, YRyxExporter::eRyxBinary, path, nullptr))
            std::fprintf(stderr, "%s: the SDK could not write it\n", path.c_str());
    }
    HHost::instance().setErrorOutput(nullptr);
    return path;
}

// The host holding what the file came from: the host scene, or the file imported into a new scene.
void HostOfFile(const HostDimension& dimension, int count, const std::string& path, int version)
{
    if (dimension.build)
    {
        dimension.build(count);
        return;
    }
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kCreate);
    RyxSornImport import;
    import.mHostVersion = version;
    if (!(import.OpenProject(path.c_str()) && import.Import())) std::fprintf(stderr, "%s: no host scene\n", path.c_str());
}

enum PluginRoad
{
    kExport,
    kImport,
    kMerge,
    kSdkRead,
    kSdkWrite,
};
const char* const kPluginRoadNames[] = {"export", "import", "merge", "read", "write"};

// One road of the plug-in (65 or 60) or of the SDK (version 0) at a size: CPU seconds and peak
// resident growth, every run with what it needs made beforehand, untimed.
void PluginCase(benchmark::State& state, const HostDimension& dimension, PluginRoad road, int version, int size)
{
    PreparePlugin();
    const int count = dimension.n * (size ? kPluginGrowthFactor : 1);
    const std::string row = version ? "plug-in " + std::to_string(version / 10) + "." + std::to_string(version % 10)
                                    : std::string("SDK, same file");
    GrowthSeries& series = Table().At(row, kPluginRoadNames[road], dimension.name, dimension.n);
    series.factor = kPluginGrowthFactor;
    series.limit = kPluginGrowthLimit;
    const std::string file = PluginFile(dimension, count);
    const std::string written = Folder() + "/written.ryx";
    const double objects = dimension.objects ? dimension.objects(count) : double(count);
    std::ostringstream quiet;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    if (road == kExport)
    {
        NewHostSession(version, quiet);
        dimension.build(count);
    }
    if (road == kSdkWrite && !ReadRow(manager, *scene, YRyxImporter::eRyxBinary, file, nullptr))
        std::fprintf(stderr, "%s: the SDK could not read it\n", file.c_str());
    const auto import = [&](YRyxUserParams::ELoadMode mode)
    {
        RyxSornUserParams::Instance()->SetImportType(mode);
        RyxSornImport importer;
        importer.mHostVersion = version;
        return importer.OpenProject(file.c_str()) && importer.Import();
    };
    std::function<void()> prepare = [] {};
    std::function<bool()> step;
    std::function<void()> done = [] {};
    switch (road)
    {
    case kExport:
        step = [&]
        {
            RyxSornExport exporter;
            return bool(exporter.Export(written.c_str()));
        };
        break;
    case kImport:
        prepare = [&] { NewHostSession(version, quiet); };
        step = [&] { return import(YRyxUserParams::kCreate); };
        break;
    case kMerge:
        prepare = [&]
        {
            NewHostSession(version, quiet);
            HostOfFile(dimension, count, file, version);
        };
        step = [&] { return import(YRyxUserParams::kMerge); };
        break;
    case kSdkRead:
        prepare = [&] { scene = manager.CreateYRyxScene(); };
        step = [&] { return ReadRow(manager, *scene, YRyxImporter::eRyxBinary, file, nullptr); };
        done = [&] { manager.DestroyYRyxScene(scene, true); };
        break;
    case kSdkWrite:
        step = [&] { return WriteRow(manager, *scene, YRyxExporter::eRyxBinary, written, nullptr); };
        break;
    }
    double growthMB = 0, seconds = 0;
    bool ok = true;
    for (auto _ : state)
        seconds = LeastSeconds(prepare, step, done, growthMB, ok);
    HHost::instance().resetSession();
    HHost::instance().setErrorOutput(nullptr);
    HHost::instance().setApiVersion(HHost::kApi65);
    Record(state, series, size, int(objects), seconds, growthMB, ok,
           std::string("the ") + kPluginRoadNames[road] + " failed: " + quiet.str(), road == kExport ? written : "");
}

// A session's heap after imports into a new scene and `file -new`, repeated, of the largest file
// of nodes: what the heap holds after the first cycle and after the eighth.
void SessionCycles(benchmark::State& state, const HostDimension& dimension)
{
    PreparePlugin();
    const int count = dimension.n * kPluginGrowthFactor;
    const std::string file = PluginFile(dimension, count);
    std::ostringstream quiet;
    NewHostSession(65, quiet);
    double first = 0, last = 0;
    for (auto _ : state)
        for (int cycle = 0; cycle < 8; ++cycle)
        {
            RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kCreate);
            {
                RyxSornImport import;
                if (!(import.OpenProject(file.c_str()) && import.Import())) state.SkipWithError(quiet.str().c_str());
            }
            HValue ignored;
            HHost::instance().execute("file -f -new", false, false, ignored);
            malloc_trim(0);
            const double inUse = double(mallinfo2().uordblks) / 1048576.0;
            (cycle == 0 ? first : last) = inUse;
        }
    std::printf("session cycles (%s, %d): heap in use %.1f MB after one import and new scene, %.1f MB after eight\n",
                dimension.name, count, first, last);
    state.counters["first_MB"] = first;
    state.counters["eighth_MB"] = last;
    HHost::instance().resetSession();
    HHost::instance().setErrorOutput(nullptr);
}

// ---- registration ----

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

std::string CaseName(const std::string& road, const std::string& row, const std::string& dimension, int count)
{
    return road + "/" + row + "/" + dimension + "/" + std::to_string(count);
}

// A dimension is wanted when its name holds the filter (all of them for an empty filter).
bool Wanted(const std::string& filter, const std::string& name)
{
    return filter.empty() || name.find(filter) != std::string::npos;
}

// The rigger's skins at full size: 100,000 quads skinned to 300, then 1,000 joints, two weights a
// point, imported into a new scene by both builds beside the SDK's read of the same file. Not a
// growth series (one size each): their time and peak resident growth are the cases' counters.
void RegisterLargeSkins()
{
    constexpr int kSide = 318; // 317 x 317 quads
    static const std::vector<HostDimension> skins = {
        {"skin 300 joints x 100000 quads", 1, [](int) { BuildSkinGrid(kSide, 300); }, nullptr,
         [](int) { return double(kSide * kSide); }},
        {"skin 1000 joints x 100000 quads", 1, [](int) { BuildSkinGrid(kSide, 1000); }, nullptr,
         [](int) { return double(kSide * kSide); }},
    };
    for (const HostDimension& skin : skins)
        for (const int version : {65, 60, 0})
        {
            const PluginRoad road = version ? kImport : kSdkRead;
            Configure(benchmark::RegisterBenchmark(
                CaseName(kPluginRoadNames[road], version ? "plug-in" + std::to_string(version) : "SDK", skin.name, 1)
                    .c_str(),
                [&skin, road, version](benchmark::State& state) { PluginCase(state, skin, road, version, 0); }));
        }
}

void RegisterGrowth(const std::string& filter)
{
    RegisterAllFormats();
    static const std::vector<SceneDimension> scenes = SceneDimensions();
    for (const SceneDimension& dimension : scenes)
    {
        if (!Wanted(filter, dimension.name)) continue;
        for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        {
            const Applies applies = Probe(dimension, row);
            for (int size = 0; size < 2; ++size)
            {
                const int count = dimension.n * (size ? kGrowthFactor : 1);
                if (applies.write)
                    Configure(benchmark::RegisterBenchmark(
                        CaseName("write", RowName(row), dimension.name, count).c_str(),
                        [&dimension, row, size](benchmark::State& state) { WriteCase(state, dimension, row, size); }));
                if (applies.read)
                    Configure(benchmark::RegisterBenchmark(
                        CaseName("read", RowName(row), dimension.name, count).c_str(),
                        [&dimension, row, size](benchmark::State& state) { ReadCase(state, dimension, row, size); }));
            }
        }
    }
    static const std::vector<FileDimension> files = FileDimensions();
    for (const FileDimension& dimension : files)
    {
        if (!Wanted(filter, dimension.name)) continue;
        for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        {
            if (dimension.extension != std::string(YRyxImporter::GetFileFormatExtension(row))) continue;
            for (int size = 0; size < 2; ++size)
                Configure(benchmark::RegisterBenchmark(
                    CaseName("read", RowName(ryxformatrows::ExporterRowOf(row)), dimension.name,
                             dimension.n * (size ? kGrowthFactor : 1))
                        .c_str(),
                    [&dimension, row, size](benchmark::State& state) { ReadFileCase(state, dimension, row, size); }));
        }
    }
    static const std::vector<HostDimension> hosts = HostDimensions();
    for (const HostDimension& dimension : hosts)
    {
        if (!Wanted(filter, dimension.name)) continue;
        for (const int version : {65, 60, 0})
            for (const PluginRoad road : {kExport, kImport, kMerge, kSdkRead, kSdkWrite})
            {
                if ((version == 0) != (road == kSdkRead || road == kSdkWrite) || (road == kExport && !dimension.build))
                    continue;
                for (int size = 0; size < 2; ++size)
                    Configure(benchmark::RegisterBenchmark(
                        CaseName(kPluginRoadNames[road], version ? "plug-in" + std::to_string(version) : "SDK",
                                 dimension.name, dimension.n * (size ? kPluginGrowthFactor : 1))
                            .c_str(),
                        [&dimension, road, version, size](benchmark::State& state)
                        { PluginCase(state, dimension, road, version, size); }));
            }
        if (std::string(dimension.name) == "skin points")
            RegisterLargeSkins();
        if (std::string(dimension.name) == "transforms")
            Configure(benchmark::RegisterBenchmark("cycles/plug-in/transforms",
                                                   [&dimension](benchmark::State& state) { SessionCycles(state, dimension); }));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // RYX_GROWTH_DIMENSION narrows the probing and the cases to the dimensions whose name holds it.
    const char* only = std::getenv("RYX_GROWTH_DIMENSION");
    RegisterGrowth(only ? only : "");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Table().Print() == 0 ? 0 : 1;
}
