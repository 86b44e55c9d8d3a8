// The binding steps of the export on skinned stand-in scenes, two shapes of scene, each at three sizes
// that double:
// - 0 one mesh: P points bound to P / 500 joints (P = 25,000, 50,000, 100,000: 200 joints at the top
//   size), each point weighted by four of them; the weights read (points x influences) grow fourfold
//   per step, so should the skin-cluster time;
// - 1 many meshes: M meshes of 1,000 points (M = 100, 250, 500, 1,000), each bound to 4 joints of its
//   own and with a bind pose of its own; times should about double per step and grow tenfold from
//   100 to 1,000;
// - 2 many influences: one mesh of 5,000 points bound to J = 50 and 500 joints;
// - 3 many points: one mesh of P = 5,000 and 50,000 points bound to 50 joints;
// - 4 one bind pose: M meshes of 1,000 points (M = 100, 1,000), each bound to 4 joints of its own,
//   all skins bound with one host bind pose of all 4 M joints, which goes out whole, once; times
//   should grow tenfold.
// - a cluster whose set holds each of a mesh's P points as a member of its own (as an import adds
//   them), P = 2,000 and 20,000 (BindingOneVertexMembers): the clusters section should grow tenfold.
// Every influence's weight is set on every point (0 where it does not weigh), so the weights stored
// grow with points x influences; times of shapes 2 and 3 should grow tenfold.
// Meshes get hand-made nodes with meshes of their point count, as the mesh export gives them. Each
// progress section is timed apart, in process CPU seconds (the machine may be shared): global
// transforms, clusters (the rigid binding walk), skin clusters, shapes. Reported beside the times:
// the weights stored in the skins, the peak memory of the sections and its bytes per exported weight,
// and the sections' own growth of the resident set per exported weight.
#include "bench/benchutil.h"
#include "foundation/ylibglobal.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxscene.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenefile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

double BindingBenchCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One skinned mesh "m<index>" of points points (triangles), bound to joints "j<index>_<k>" with a
// bind matrix each; point p is weighted by four consecutive joints.
void AddBindingBenchMesh(std::ostringstream& text, int index, int points, int joints)
{
    const std::string m = "m" + std::to_string(index);
    const std::string skin = "skin" + std::to_string(index);
    for (int k = 0; k < joints; ++k)
    {
        const std::string j = "j" + std::to_string(index) + "_" + std::to_string(k);
        text << "node joint " << j << "\nattr |" << j << " bindPose matrix\nset |" << j
             << ".bindPose 1 0 0 0 0 1 0 0 0 0 1 0 " << k << " 0 0 1\n";
    }
    std::ostringstream mesh;
    mesh << " -points";
    for (int p = 0; p < points; ++p)
        mesh << ' ' << p % 97 << ' ' << p / 97 << ' ' << p % 5;
    mesh << " -polygons";
    for (int p = 0; p + 2 < points; p += 3)
        mesh << " 3 " << p << ' ' << p + 1 << ' ' << p + 2;
    text << "node transform " << m << "\nnode mesh " << m << "Shape -parent |" << m << "\nnode mesh " << m
         << "Orig -parent |" << m << "\nset |" << m << '|' << m << "Orig.intermediateObject 1\nmesh |" << m << '|' << m
         << "Orig" << mesh.str() << "\nmesh |" << m << '|' << m << "Shape" << mesh.str() << "\nnode skinCluster " << skin
         << "\nconnect |" << m << '|' << m << "Orig.outMesh " << skin << ".input[0].inputGeometry\nconnect " << skin
         << ".outputGeometry[0] |" << m << '|' << m << "Shape.inMesh\n";
    for (int k = 0; k < joints; ++k)
        text << "connect |j" << index << "_" << k << ".message " << skin << ".influence[" << k << "]\n";
}

void SetBindingBenchWeights(int index, int points, int joints)
{
    HObject skin;
    HObjectArray shapes;
    for (HItDependencyNodes it(HFn::kSkinCluster); !it.isDone(); it.next())
        if (HFnDependencyNode(it.item()).name() == ("skin" + std::to_string(index)).c_str()) skin = it.item();
    HFnSkinCluster fn(skin);
    fn.getOutputGeometry(shapes);
    HDagPath shape;
    HDagPath::getAPathTo(shapes[0], shape);
    for (int k = 0; k < joints; ++k)
    {
        HDoubleArray values;
        for (int p = 0; p < points; ++p)
            values.append((p + joints - k) % joints < 4 ? 0.25 : 0.0);
        fn.setWeights(shape, HObject(), unsigned(k), values, false);
    }
}

void BuildBindingBenchScene(int meshes, int points, int joints, bool sharedPose)
{
    HHost::instance().resetSession();
    std::ostringstream text;
    for (int i = 0; i < meshes; ++i)
        AddBindingBenchMesh(text, i, points, joints);
    if (sharedPose)
    {
        text << "node pose bindPose1\nset bindPose1.bindPose 1\n";
        for (int i = 0, n = 0; i < meshes; ++i)
        {
            for (int k = 0; k < joints; ++k, ++n)
                text << "connect |j" << i << "_" << k << ".message bindPose1.members[" << n
                     << "]\nset bindPose1.worldMatrix[" << n << "] 1 0 0 0 0 1 0 0 0 0 1 0 " << k << " 0 0 1\n";
            text << "connect bindPose1.message skin" << i << ".bindPose\n";
        }
    }
    std::string error;
    if (!HSceneFile::load(text.str(), error)) std::abort();
    for (int i = 0; i < meshes; ++i)
        SetBindingBenchWeights(i, points, joints);
}

// Nodes for the mesh transforms, as the mesh export makes them.
void AddBindingBenchMeshNodes(RyxSornExport& exporter)
{
    for (HItDag it(HItDag::kDepthFirst); !it.isDone(); it.next())
    {
        HDagPath path;
        it.getPath(path);
        if (path.length() != 1 || path.apiType() != HFn::kTransform || !path.hasFn(HFn::kMesh)) continue;
        RyxSornNode* node = exporter.GetSdkManager().CreateRyxSornNode(HFnDagNode(path).name().asChar(), &path);
        node->SetShapeIndex(0);
        YRyxMesh* mesh = exporter.GetSdkManager().CreateYRyxMesh();
        HDagPath shape = path;
        shape.extendToShape();
        mesh->InitControlPoints(HFnMesh(shape).numVertices());
        node->SetNodeAttribute(mesh);
        exporter.GetRootNode()->AddChild(node);
    }
}

// The export's geometry and hierarchy, and the mesh nodes, before the binding steps.
void StartBindingBenchExport(RyxSornExport& exporter)
{
    exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
    exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    AddBindingBenchMeshNodes(exporter);
    ryxbench::ResetPeakMemory();
}

// The points the links of the top meshes list, each once per link.
long long BindingBenchLinkedPoints(RyxSornExport& exporter)
{
    long long linked = 0;
    YRyxNode* root = exporter.GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (YRyxGeometry* geometry = root->GetChild(i)->GetGeometry())
            for (int l = 0; l < geometry->GetLinkCount(); ++l)
                linked += geometry->GetLink(l)->GetControlPointIndicesCount();
    return linked;
}

void BindingSections(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int shape = int(state.range(1));
    const int meshes = shape == 1 || shape == 4 ? size : 1;
    const int points = shape == 0 || shape == 3 ? size : shape == 1 || shape == 4 ? 1000 : 5000;
    const int joints = shape == 0 ? size / 500 : shape == 1 || shape == 4 ? 4 : shape == 2 ? size : 50;
    YRyxFormat_Register();
    const std::string folder = ryxbench::TempFolder("ryxbindingbench");
    YLib_SetMasterDirectory((folder + "/").c_str());
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    params->SetBoolParam(YRyxUserParams::kExportBindPose, true);
    BuildBindingBenchScene(meshes, points, joints, shape == 4);
    double globals = 0, clusters = 0, skins = 0, shapes = 0, peak = 0, before = 0;
    long long weights = 0;
    int poses = 0;
    for (auto _ : state)
    {
        RyxSornExport exporter;
        StartBindingBenchExport(exporter);
        before = ryxbench::PeakMemoryMB();
        double start = BindingBenchCpu();
        exporter.ExtractGlobalTransforms(exporter.GetRootNode());
        globals = BindingBenchCpu() - start;
        start = BindingBenchCpu();
        exporter.ExportRigidBinding(exporter.GetRootNode());
        clusters = BindingBenchCpu() - start;
        start = BindingBenchCpu();
        exporter.ExportSmoothBinding();
        skins = BindingBenchCpu() - start;
        start = BindingBenchCpu();
        exporter.ExportShape(exporter.GetRootNode());
        shapes = BindingBenchCpu() - start;
        peak = ryxbench::PeakMemoryMB();
        poses = exporter.GetScene()->GetPoseCount();
        weights = BindingBenchLinkedPoints(exporter);
    }
    state.counters["meshes"] = meshes;
    state.counters["points"] = points;
    state.counters["influences"] = joints;
    state.counters["weights"] = double(weights);
    state.counters["bind_poses"] = poses;
    state.counters["stored_weights"] = double(meshes) * double(points) * double(joints);
    state.counters["globals_s"] = globals;
    state.counters["clusters_s"] = clusters;
    state.counters["skins_s"] = skins;
    state.counters["shapes_s"] = shapes;
    state.counters["peak_MB"] = peak;
    state.counters["peak_bytes_per_weight"] = weights ? peak * 1048576.0 / double(weights) : 0.0;
    state.counters["growth_bytes_per_weight"] =
        weights ? std::max(0.0, peak - before) * 1048576.0 / double(weights) : 0.0;
    HHost::instance().resetSession();
}

BENCHMARK(BindingSections)
    ->Args({25000, 0})
    ->Args({50000, 0})
    ->Args({100000, 0})
    ->Args({100, 1})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({50, 2})
    ->Args({500, 2})
    ->Args({5000, 3})
    ->Args({50000, 3})
    ->Args({100, 4})
    ->Args({1000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A cluster under "rig" weighing every point of "plane" whole, its set holding one vertex a member.
void BindingOneVertexMembers(benchmark::State& state)
{
    const int points = int(state.range(0));
    YRyxFormat_Register();
    YLib_SetMasterDirectory((ryxbench::TempFolder("ryxbindingbench") + "/").c_str());
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    HHost::instance().resetSession();
    std::ostringstream mesh;
    mesh << " -points";
    for (int p = 0; p < points; ++p)
        mesh << ' ' << p % 100 << " 0 " << p / 100;
    mesh << " -polygons";
    for (int p = 0; p + 2 < points; p += 3)
        mesh << " 3 " << p << ' ' << p + 1 << ' ' << p + 2;
    std::ostringstream text;
    text << "node transform rig\nnode transform hardHandle -parent |rig\n"
            "node clusterHandle hardHandleShape -parent |rig|hardHandle\n"
            "node transform plane\nnode mesh planeShape -parent |plane\nnode mesh planeShapeOrig -parent |plane\n"
            "set |plane|planeShapeOrig.intermediateObject 1\n"
         << "mesh |plane|planeShapeOrig" << mesh.str() << "\nmesh |plane|planeShape" << mesh.str() << '\n'
         << "node cluster hard\nconnect |rig|hardHandle|hardHandleShape.message hard.handle\n"
            "connect |plane|planeShapeOrig.outMesh hard.input[0].inputGeometry\n"
            "connect hard.outputGeometry[0] |plane|planeShape.inMesh\n"
            "node groupId hardGroup\nconnect hardGroup.groupId hard.input[0].groupId\n"
            "node objectSet hardSet\nconnect hard.message hardSet.usedBy[0]\n";
    for (int p = 0; p < points; ++p)
        text << "member hardSet |plane|planeShape -vertices " << p << '\n';
    std::string error;
    if (!HSceneFile::load(text.str(), error)) state.SkipWithError(error.c_str());
    double clusters = 0, peak = 0, before = 0;
    long long listed = 0;
    for (auto _ : state)
    {
        RyxSornExport exporter;
        StartBindingBenchExport(exporter);
        before = ryxbench::PeakMemoryMB();
        const double start = BindingBenchCpu();
        exporter.ExportRigidBinding(exporter.GetRootNode());
        clusters = BindingBenchCpu() - start;
        peak = ryxbench::PeakMemoryMB();
        listed = BindingBenchLinkedPoints(exporter);
    }
    state.counters["points"] = points;
    state.counters["linked_points"] = double(listed);
    state.counters["clusters_s"] = clusters;
    state.counters["growth_bytes_per_point"] = std::max(0.0, peak - before) * 1048576.0 / double(points);
    HHost::instance().resetSession();
}

BENCHMARK(BindingOneVertexMembers)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
