// The export of stand-in meshes: V = 100,000, 200,000 and 1,000,000 vertices in total (times should
// double, then grow fivefold), in one mesh or in 1,000, each a grid of quads with a normal per polygon
// vertex (two directions, alternating by polygon), two UV sets, a colour per polygon vertex and three
// shading groups taking the polygons in turn; with the hard-edge split off and on. Each section of the
// export is timed apart in process CPU seconds (the machine may be shared): geometry (the walk, where
// the meshes are read), hierarchy, the hard-edge split, writing the file. Reported beside the times:
// peak memory, file bytes per vertex.
#include "bench/benchutil.h"
#include "foundation/ylibglobal.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hfncomponent.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnset.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hselection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace ryxsdk_600;

namespace
{

// One grid mesh of side x side vertices under a transform of that name, in the three groups.
void AddGridMesh(const std::string& name, int side, const HObject groups[3])
{
    const HDagPath parent = HSceneBuilder::transform(name);
    HFloatPointArray points;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            points.append(HFloatPoint(float(x), float(y), 0.0f));
    HIntArray counts, connects, faces, vertices, uvIds;
    HVectorArray normals;
    HColorArray colors;
    const int quads = (side - 1) * (side - 1);
    for (int q = 0; q < quads; ++q)
    {
        const int x = q % (side - 1), y = q / (side - 1);
        const int corner[4] = {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x};
        counts.append(4);
        for (int c : corner)
        {
            connects.append(c);
            faces.append(q);
            vertices.append(c);
            uvIds.append(c);
            normals.append(q % 2 ? HVector(0.0, 0.6, 0.8) : HVector(0.0, 0.0, 1.0));
            colors.append(HColor(float(x % 2), float(y % 2), 0.5f, 1.0f));
        }
    }
    HFnMesh mesh;
    HStatus status;
    mesh.create(side * side, quads, points, counts, connects, parent.node(), &status);
    if (!status) return;
    mesh.setFaceVertexNormals(normals, faces, vertices);
    mesh.setFaceVertexColors(colors, faces, vertices);
    HFloatArray u, v;
    for (int i = 0; i < side * side; ++i)
    {
        u.append(float(i % side) / float(side));
        v.append(float(i / side) / float(side));
    }
    const HString first("map1");
    const HString second = mesh.createUVSet("second");
    for (const HString* set : {&first, &second})
    {
        mesh.setUVs(u, v, set);
        mesh.assignUVs(counts, uvIds, set);
    }
    HDagPath shape;
    mesh.getPath(shape);
    for (int g = 0; g < 3; ++g)
    {
        HFnComponent component;
        component.create(HFn::kMeshPolygonComponent);
        for (int q = g; q < quads; q += 3)
            component.addElement(q);
        HSelectionList members;
        members.add(shape, component.object());
        HFnSet(groups[g]).addMembers(members);
    }
}

void BuildMeshBenchScene(int totalVertices, int meshCount)
{
    HHost::instance().resetSession();
    std::string error;
    HSceneFile::load("node phong shaderA\nnode lambert shaderB\nnode blinn shaderC\n"
                     "node shadingGroup groupA\nnode shadingGroup groupB\nnode shadingGroup groupC\n"
                     "connect shaderA.outColor groupA.surfaceShader\nconnect shaderB.outColor groupB.surfaceShader\n"
                     "connect shaderC.outColor groupC.surfaceShader\n",
                     error);
    HObject groups[3];
    SornFindNode("groupA", groups[0]);
    SornFindNode("groupB", groups[1]);
    SornFindNode("groupC", groups[2]);
    const int side = std::max(2, int(std::lround(std::sqrt(double(totalVertices) / meshCount))));
    for (int i = 0; i < meshCount; ++i)
        AddGridMesh("grid" + std::to_string(i), side, groups);
}

void ExportMeshSections(benchmark::State& state)
{
    const int vertices = int(state.range(0));
    const int meshes = int(state.range(1));
    const bool split = state.range(2) != 0;
    YRyxFormat_Register();
    const std::string folder = ryxbench::TempFolder("ryxexportmeshbench");
    YLib_SetMasterDirectory((folder + "/").c_str());
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    params->SetBoolParam(RyxSornUserParams::kExportHardEdges, split);
    BuildMeshBenchScene(vertices, meshes);
    const std::string file = folder + "/mesh.ryx";
    double geometry = 0, hierarchy = 0, splitting = 0, writing = 0, peak = 0;
    for (auto _ : state)
    {
        ryxbench::ResetPeakMemory();
        RyxSornExport exporter;
        double start = ryxbench::CpuSeconds();
        exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
        geometry = ryxbench::CpuSeconds() - start;
        start = ryxbench::CpuSeconds();
        exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
        exporter.GetSdkManager().ResolveNameClashing();
        hierarchy = ryxbench::CpuSeconds() - start;
        start = ryxbench::CpuSeconds();
        if (split) exporter.SplitMeshOnNormalPerPolyVertex(exporter.GetRootNode());
        splitting = ryxbench::CpuSeconds() - start;
        start = ryxbench::CpuSeconds();
        exporter.WriteRyxFile(file.c_str());
        writing = ryxbench::CpuSeconds() - start;
        peak = ryxbench::PeakMemoryMB();
    }
    state.counters["vertices"] = vertices;
    state.counters["meshes"] = meshes;
    state.counters["geometry_s"] = geometry;
    state.counters["hierarchy_s"] = hierarchy;
    state.counters["split_s"] = splitting;
    state.counters["write_s"] = writing;
    state.counters["peak_MB"] = peak;
    state.counters["file_bytes_per_vertex"] = double(std::filesystem::file_size(file)) / vertices;
    params->SetBoolParam(RyxSornUserParams::kExportHardEdges, false);
    HHost::instance().resetSession();
}

BENCHMARK(ExportMeshSections)
    ->ArgsProduct({{100000, 200000, 1000000}, {1, 1000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
