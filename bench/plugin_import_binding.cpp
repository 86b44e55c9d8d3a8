// The import's deformation pass in the stand-in host: a grid mesh of V vertices skinned to J joints
// (two joints a vertex, weights forced to sum to 1), plus 100 weighted clusters of V / 20 vertices
// each (weights constant over runs of ten), at V = 20,000 and 200,000 with J = 60, and at J = 50 and
// 500 with V = 5,000. The skin keeps the weights above 0 only, two a vertex, so the time grows
// tenfold with V and little with J (the host's bind still measures every vertex against every
// joint). Reported: vertices per second, the weights the pass would write densely (V x J), the
// number of host commands run, and the peak memory of the pass per vertex and per such weight.
// Beside the V pair, a yardstick: V x J weights written by a plain loop into a value tree laid out
// as a dense skin would hold them (a row per vertex, a cell per joint), with no command, plug or
// search; its growth per tenfold of V is what memory alone gives.
#include "bench/benchutil.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hhost.h"
#include "sornapi/hrecorder.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"
#include "plugin/sornutility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
constexpr int kClusters = 100;

// The host scene: joints, locators and a side x side grid mesh "|body|bodyShape".
std::string HostScene(int side, int joints)
{
    std::ostringstream text;
    for (int j = 0; j < joints; ++j) text << "node joint j" << j << "\n";
    for (int c = 0; c < kClusters; ++c) text << "node transform c" << c << "\n";
    text << "node transform body\nnode mesh bodyShape -parent |body\nmesh |body|bodyShape -points";
    for (int i = 0; i < side * side; ++i) text << ' ' << i % side << ' ' << i / side << " 0";
    text << " -polygons";
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
            text << " 4 " << y * side + x << ' ' << y * side + x + 1 << ' ' << (y + 1) * side + x + 1 << ' '
                 << (y + 1) * side + x;
    text << "\n";
    return text.str();
}

// The host scene: joints and a side x side NURBS surface of degree 1 "|sheet|sheetShape".
std::string SurfaceScene(int side, int joints)
{
    std::ostringstream text;
    for (int j = 0; j < joints; ++j) text << "node joint j" << j << "\n";
    text << "node transform sheet\nnode nurbsSurface sheetShape -parent |sheet\nsurface |sheet|sheetShape "
            "-degrees 1 1 -forms 1 1 -cvs "
         << side << ' ' << side << " -knotsU";
    for (int i = 0; i < side; ++i) text << ' ' << i;
    text << " -knotsV";
    for (int i = 0; i < side; ++i) text << ' ' << i;
    text << " -points";
    for (int i = 0; i < side * side; ++i) text << ' ' << i / side << ' ' << i % side << " 0 1";
    text << "\n";
    return text.str();
}

RyxSornNode* Bound(YRyxSdkManager& manager, YRyxScene* scene, const std::string& name, const std::string& path)
{
    auto* node = static_cast<RyxSornNode*>(manager.CreateYRyxNode(name.c_str()));
    scene->GetRootNode()->AddChild(node);
    HDagPath dag;
    if (ExtractPath(path.c_str(), dag)) node->SetDagPath(&dag);
    return node;
}

// A fresh host session holding the scene, its errors kept quiet; false (the benchmark skipped) when
// the scene does not load.
bool LoadHost(benchmark::State& state, const std::string& host, std::ostringstream& quiet)
{
    HHost::instance().resetSession();
    HHost::instance().setErrorOutput(&quiet);
    std::string error;
    if (HSceneFile::load(host, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void ImportBinding(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    const int vertices = side * side;
    const int jointCount = int(state.range(1));
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportForceWeightNormalize, true);
    const std::string host = HostScene(side, jointCount);
    std::ostringstream quiet;
    double seconds = 0, peak = 0, before = 0;
    std::size_t commands = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!LoadHost(state, host, quiet)) return;
        RyxSornImport import;
        YRyxSdkManager& manager = import.GetSdkManager();
        YRyxScene* scene = manager.CreateYRyxScene();
        std::vector<RyxSornNode*> joints, clusters;
        for (int j = 0; j < jointCount; ++j)
        {
            joints.push_back(Bound(manager, scene, "j" + std::to_string(j), "|j" + std::to_string(j)));
            joints.back()->SetNodeAttribute(manager.CreateYRyxSkeleton());
        }
        for (int c = 0; c < kClusters; ++c)
        {
            clusters.push_back(Bound(manager, scene, "c" + std::to_string(c), "|c" + std::to_string(c)));
            clusters.back()->SetNodeAttribute(manager.CreateYRyxNull());
        }
        RyxSornNode* body = Bound(manager, scene, "body", "|body");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(vertices);
        body->SetNodeAttribute(mesh);
        std::vector<YRyxLink*> skin;
        for (int j = 0; j < jointCount; ++j)
        {
            skin.push_back(manager.CreateYRyxLink());
            skin.back()->SetLink(joints[j]);
            skin.back()->SetLinkMode(YRyxLink::eNormalize);
            mesh->AddLink(skin.back());
        }
        // Vertex i: joint i % J weighs 0.3, the next one 0.6 (normalized to 1/3 and 2/3).
        for (int i = 0; i < vertices; ++i)
        {
            skin[i % jointCount]->AddControlPointIndex(i, 0.3);
            skin[(i + 1) % jointCount]->AddControlPointIndex(i, 0.6);
        }
        const int span = vertices / 20;
        for (int c = 0; c < kClusters; ++c)
        {
            YRyxLink* link = manager.CreateYRyxLink();
            link->SetLink(clusters[c]);
            link->SetLinkMode(YRyxLink::eAdditive);
            const int first = (c * (vertices / kClusters)) % std::max(1, vertices - span);
            for (int k = 0; k < span; ++k) link->AddControlPointIndex(first + k, 0.1 + 0.01 * ((k / 10) % 50));
            mesh->AddLink(link);
        }
        HHost::instance().record().clear();
        ryxbench::ResetPeakMemory();
        before = ryxbench::PeakMemoryMB();
        state.ResumeTiming();
        const double start = ryxbench::CpuSeconds();
        import.BuildClusterInformation(static_cast<RyxSornNode*>(scene->GetRootNode()));
        seconds = ryxbench::CpuSeconds() - start;
        peak = ryxbench::PeakMemoryMB();
        commands = HHost::instance().record().commands().size();
    }
    state.counters["vertices"] = vertices;
    state.counters["vertices_per_s"] = vertices / seconds;
    state.counters["commands"] = double(commands);
    state.counters["joints"] = jointCount;
    state.counters["weights"] = double(vertices) * jointCount;
    state.counters["bytes_per_vertex"] = std::max(0.0, peak - before) * 1024.0 * 1024.0 / vertices;
    state.counters["bytes_per_weight"] = std::max(0.0, peak - before) * 1024.0 * 1024.0 / (double(vertices) * jointCount);
    HHost::instance().resetSession();
}

void ImportBindingYardstick(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    const int vertices = side * side;
    const int joints = int(state.range(1));
    double seconds = 0, grown = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto skin = std::make_unique<HValueTree>();
        ryxbench::ResidentGrowth growth;
        state.ResumeTiming();
        const double start = ryxbench::CpuSeconds();
        HValueTree* list = skin->child(1, true);
        for (int v = 0; v < vertices; ++v)
        {
            HValueTree* row = list->element(v, true)->child(2, true);
            for (int j = 0; j < joints; ++j)
            {
                HValueTree* cell = row->element(j, true);
                cell->set = true;
                cell->number = 0.0;
            }
        }
        seconds = ryxbench::CpuSeconds() - start;
        grown = growth.MB();
        state.PauseTiming();
        skin.reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
    state.counters["vertices_per_s"] = vertices / seconds;
    state.counters["joints"] = joints;
    state.counters["weights"] = double(vertices) * joints;
    state.counters["bytes_per_weight"] = grown * 1024.0 * 1024.0 / (double(vertices) * joints);
}

// A rigid bind: the even vertices of a mesh (second argument 0) or CVs of a NURBS surface (1) bound
// to ten joints (a tenth each), the odd ones left out, so that each bound point is a selection of its
// own; with a third argument of 1 every bound point weighs 0.5, a weight command each. Times should
// grow tenfold from V = 20,000 to 200,000.
void ImportRigidBinding(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    const int vertices = side * side;
    const bool surface = state.range(1) != 0;
    const double weight = state.range(2) != 0 ? 0.5 : 1.0;
    constexpr int kJoints = 10;
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    const std::string host = surface ? SurfaceScene(side, kJoints) : HostScene(side, kJoints);
    std::ostringstream quiet;
    double seconds = 0, peak = 0, before = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!LoadHost(state, host, quiet)) return;
        RyxSornImport import;
        YRyxSdkManager& manager = import.GetSdkManager();
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxGeometry* mesh = nullptr;
        if (surface)
        {
            YRyxNurb* nurb = manager.CreateYRyxNurb();
            nurb->SetOrder(2, 2);
            nurb->InitControlPoints(side, YRyxNurb::eOpen, side, YRyxNurb::eOpen);
            mesh = nurb;
            Bound(manager, scene, "sheet", "|sheet")->SetNodeAttribute(nurb);
        }
        else
        {
            YRyxMesh* grid = manager.CreateYRyxMesh();
            grid->InitControlPoints(vertices);
            mesh = grid;
            Bound(manager, scene, "body", "|body")->SetNodeAttribute(grid);
        }
        for (int j = 0; j < kJoints; ++j)
        {
            RyxSornNode* joint = Bound(manager, scene, "j" + std::to_string(j), "|j" + std::to_string(j));
            joint->SetNodeAttribute(manager.CreateYRyxSkeleton());
            YRyxLink* link = manager.CreateYRyxLink();
            link->SetLink(joint);
            link->SetLinkMode(YRyxLink::eAdditive);
            link->SetUserData("Sorn_ClusterHint", "RigidBind");
            for (int i = 2 * j; i < vertices; i += 2 * kJoints)
                link->AddControlPointIndex(i, weight);
            mesh->AddLink(link);
        }
        ryxbench::ResetPeakMemory();
        before = ryxbench::PeakMemoryMB();
        state.ResumeTiming();
        const double start = ryxbench::CpuSeconds();
        import.BuildClusterInformation(static_cast<RyxSornNode*>(scene->GetRootNode()));
        seconds = ryxbench::CpuSeconds() - start;
        peak = ryxbench::PeakMemoryMB();
    }
    state.counters["vertices"] = vertices;
    state.counters["vertices_per_s"] = vertices / seconds;
    state.counters["bytes_per_vertex"] = std::max(0.0, peak - before) * 1024.0 * 1024.0 / vertices;
    HHost::instance().resetSession();
}

BENCHMARK(ImportRigidBinding)
    ->Args({20000, 0, 0})
    ->Args({200000, 0, 0})
    ->Args({20000, 1, 0})
    ->Args({200000, 1, 0})
    ->Args({20000, 0, 1})
    ->Args({200000, 0, 1})
    ->Args({20000, 1, 1})
    ->Args({200000, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ImportBinding)
    ->Args({20000, 60})
    ->Args({200000, 60})
    ->Args({5000, 50})
    ->Args({5000, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ImportBindingYardstick)
    ->Args({20000, 60})
    ->Args({200000, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
