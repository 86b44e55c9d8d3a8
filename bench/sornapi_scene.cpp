// The stand-in host's scene at the sizes an export meets: 5,000 and 50,000 hierarchy nodes (joint
// chains of ten under their own groups, each joint keyed on one channel). Loading the scene text,
// walking every path as the export does, resolving every path by name, reading plugs and
// transformations, asking a selection of half the paths, listing the scene, and the collections a file
// can make long: one parent's children, one array's elements, one curve's keys, one chain of
// connections; then geometry of 5,000 and 50,000 polygons (a grid mesh loaded, walked and listed, its
// skin weights, its shading groups), 500 and 5,000 meshes in one set asked for their sets, and images of
// 65,536 and 655,360 pixels written and read in both formats. The work per item stays flat between the
// two sizes; the time per item of hashed lookups can double at the larger one, where the scene's hash
// tables and nodes no longer fit a 1 MB second-level cache and each lookup misses it.
#include <benchmark/benchmark.h>

#include "bench/benchutil.h"
#include "sornapi/sornapi.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
HHost& host()
{
    return HHost::instance();
}

std::string sceneText(int nodes)
{
    std::string text;
    for (int chain = 0; chain < nodes / 10; ++chain)
    {
        std::string parent = "|g" + std::to_string(chain);
        text += "node transform g" + std::to_string(chain) + "\n";
        for (int j = 1; j < 10; ++j)
        {
            const std::string name = "j" + std::to_string(j);
            text += "node joint " + name + " -parent " + parent + "\n";
            parent += "|" + name;
            text += "set " + parent + ".translate 1 0 0\n";
            const std::string curve = "c" + std::to_string(chain) + "_" + name;
            text += "curve " + curve + "\nkey " + curve + " 0 0\nkey " + curve + " 1 1.5\n";
            text += "connect " + curve + ".output " + parent + ".rotateZ\n";
        }
    }
    return text;
}

void load(int nodes)
{
    host().resetSession();
    std::string error;
    if (!HSceneFile::load(sceneText(nodes), error)) throw std::runtime_error(error);
}

std::vector<HDagPath> allPaths()
{
    std::vector<HDagPath> paths;
    for (HItDag it; !it.isDone(); it.next())
    {
        HDagPath path;
        it.getPath(path);
        paths.push_back(path);
    }
    return paths;
}

// Loads the text into a fresh scene on every iteration; n items each time.
void loadEachTime(benchmark::State& state, const std::string& text, int n)
{
    for (auto _ : state)
    {
        host().resetSession();
        std::string error;
        benchmark::DoNotOptimize(HSceneFile::load(text, error));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_LoadSceneText(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = sceneText(n);
    loadEachTime(state, text, n);
}
BENCHMARK(BM_LoadSceneText)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The export's scene walk: every path, its full name, its kind tests.
void BM_WalkPathsAsTheExportDoes(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    for (auto _ : state)
        for (HItDag it; !it.isDone(); it.next())
        {
            HDagPath path;
            it.getPath(path);
            benchmark::DoNotOptimize(path.fullPathName());
            benchmark::DoNotOptimize(path.hasFn(HFn::kMesh) || path.hasFn(HFn::kCamera) ||
                                     path.hasFn(HFn::kTransform));
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WalkPathsAsTheExportDoes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ResolveEveryPath(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    std::vector<std::string> names;
    for (const HDagPath& path : allPaths())
        names.push_back(path.fullPathName().str());
    for (auto _ : state)
        for (const std::string& name : names)
        {
            std::uint64_t serial = 0;
            HNodePath nodes;
            std::string error;
            benchmark::DoNotOptimize(host().scene().resolve(name, serial, nodes, error));
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResolveEveryPath)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Plugs and transformations of every node, the animated channel read through its curve.
void BM_ReadPlugsAndTransformations(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    const std::vector<HDagPath> paths = allPaths();
    for (auto _ : state)
        for (const HDagPath& path : paths)
        {
            HFnTransform fn(path);
            benchmark::DoNotOptimize(fn.findPlug("rotateZ").asDouble());
            benchmark::DoNotOptimize(fn.transformation().asMatrix());
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadPlugsAndTransformations)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SelectionHasItem(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    const std::vector<HDagPath> paths = allPaths();
    HSelectionList selection;
    for (std::size_t i = 0; i < paths.size(); i += 2)
        selection.add(paths[i]);
    for (auto _ : state)
        for (const HDagPath& path : paths)
            benchmark::DoNotOptimize(selection.hasItem(path));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SelectionHasItem)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ListScene(benchmark::State& state)
{
    const int n = int(state.range(0));
    load(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(HSceneFile::listing());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListScene)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Deleting many nodes at once: one group holding n/2 groups, each holding a joint named "joint" (so
// one parent's children and one name's nodes are both long), deleted by its top; and n top-level
// groups, all selected, deleted by the delete command naming each; and one parent's children fed by
// one source. Each scene is also emptied by a new scene, the yardstick of its delete. Bytes per node:
// the resident growth of building the scene.
void deleteEachTime(benchmark::State& state, const std::string& text, const std::string& command, int n)
{
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        host().resetSession();
        std::string error;
        {
            const ryxbench::ResidentGrowth growth;
            if (!HSceneFile::load(text, error)) throw std::runtime_error(error);
            bytes = growth.MB() * 1024 * 1024;
        }
        state.ResumeTiming();
        HValue result;
        benchmark::DoNotOptimize(host().interpreter().run(command, result, error));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/node"] = bytes / n;
}

std::string namesakesText(int n)
{
    std::string text = "node transform top\n";
    for (int i = 0; i < n / 2; ++i)
    {
        const std::string group = "g" + std::to_string(i);
        text += "node transform " + group + " -parent |top\nnode joint joint -parent |top|" + group + "\n";
    }
    return text;
}

// n top-level groups, all selected; names holds " t0 t1 ...".
std::string selectedText(int n, std::string& names)
{
    std::string text;
    for (int i = 0; i < n; ++i)
    {
        const std::string name = "t" + std::to_string(i);
        text += "node transform " + name + "\nselect " + name + "\n";
        names += " " + name;
    }
    return text;
}

void BM_DeleteOneParentsNamesakes(benchmark::State& state)
{
    const int n = int(state.range(0));
    deleteEachTime(state, namesakesText(n), "delete |top", n);
}
BENCHMARK(BM_DeleteOneParentsNamesakes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DeleteSelectedNodes(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string names;
    const std::string text = selectedText(n, names);
    deleteEachTime(state, text, "delete" + names, n);
}
BENCHMARK(BM_DeleteSelectedNodes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// n groups under one parent, each fed by one plug of one source node, deleted by their parent: the
// source's list of destinations loses every entry.
std::string oneSourceText(int n)
{
    std::string text = "node transform top\nnode transform src\n";
    for (int i = 0; i < n; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        text += "node transform " + name + " -parent |top\nconnect src.translateX |top|" + name + ".translateX\n";
    }
    return text;
}

void BM_DeleteOneSourcesDestinations(benchmark::State& state)
{
    const int n = int(state.range(0));
    deleteEachTime(state, oneSourceText(n), "delete |top", n);
}
BENCHMARK(BM_DeleteOneSourcesDestinations)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The yardstick of the deleting rows: the same scenes emptied by a new scene ("file -f -new"), which
// frees every node and empties every table in plain loops, with no lookups.
void BM_NewSceneOverNamesakes(benchmark::State& state)
{
    const int n = int(state.range(0));
    deleteEachTime(state, namesakesText(n), "file -f -new", n);
}
BENCHMARK(BM_NewSceneOverNamesakes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_NewSceneOverSelectedNodes(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string names;
    deleteEachTime(state, selectedText(n, names), "file -f -new", n);
}
BENCHMARK(BM_NewSceneOverSelectedNodes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_NewSceneOverOneSourcesDestinations(benchmark::State& state)
{
    const int n = int(state.range(0));
    deleteEachTime(state, oneSourceText(n), "file -f -new", n);
}
BENCHMARK(BM_NewSceneOverOneSourcesDestinations)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Long collections inside one object: children of one parent, elements of one array, keys of one
// curve, a chain of connections walked downstream.
void BM_OneParentsChildren(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "node transform top\n";
    for (int i = 0; i < n; ++i)
        text += "node transform c" + std::to_string(i) + " -parent |top\n";
    loadEachTime(state, text, n);
}
BENCHMARK(BM_OneParentsChildren)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ArrayElementsAndCurveKeys(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "node node n\nattr n weights double -array\ncurve k\n";
    for (int i = 0; i < n; ++i)
    {
        const std::string index = std::to_string(i);
        text += "set n.weights[" + index + "] 0.5\nkey k " + index + " " + index + "\n";
    }
    loadEachTime(state, text, n);
}
BENCHMARK(BM_ArrayElementsAndCurveKeys)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DependencyChainWalk(benchmark::State& state)
{
    const int n = int(state.range(0));
    host().resetSession();
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "node node n" + std::to_string(i) + "\nattr n" + std::to_string(i) + " x double\n";
    for (int i = 1; i < n; ++i)
        text += "connect n" + std::to_string(i - 1) + ".x n" + std::to_string(i) + ".x\n";
    std::string error;
    HSceneFile::load(text, error);
    std::uint64_t serial = 0;
    HNodePath none;
    host().scene().resolve("n0", serial, none, error);
    const HObject root = host().scene().node(serial)->object();
    for (auto _ : state)
    {
        int reached = 0;
        for (HItDependencyGraph it(root, HFn::kInvalid, HItDependencyGraph::kDownstream,
                                   HItDependencyGraph::kBreadthFirst, HItDependencyGraph::kPlugLevel);
             !it.isDone(); it.next())
            ++reached;
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DependencyChainWalk)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A grid of n quads (n / 100 rows of 100) as one mesh shape, skinned to two joints, its polygons split
// between two shading groups, with one UV set.
std::string gridText(int n)
{
    const int columns = 100;
    const int rows = n / columns;
    std::string points;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            points += " " + std::to_string(c) + " " + std::to_string(r) + " 0";
    std::string polygons;
    std::string ids;
    std::string even;
    std::string odd;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int a = r * (columns + 1) + c;
            polygons += " 4 " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                        std::to_string(a + columns + 2) + " " + std::to_string(a + columns + 1);
            ids += " 0 1 2 3";
            ((r * columns + c) % 2 ? odd : even) += " " + std::to_string(r * columns + c);
        }
    std::string text = "node joint a\nnode joint b\nnode transform grid\nnode mesh gridShape -parent |grid\n";
    text += "mesh gridShape -points" + points + " -polygons" + polygons + "\n";
    text += "uvSet gridShape map1 -uvs 0 0 1 0 1 1 0 1 -ids" + ids + "\n";
    text +=
        "node skinCluster skin\nconnect |a.message skin.influence[0]\nconnect |b.message skin.influence[1]\n";
    text += "connect skin.outputGeometry[0] gridShape.inMesh\n";
    text += "node shadingGroup evenSG\nnode shadingGroup oddSG\n";
    text += "member evenSG |grid|gridShape -polygons" + even + "\n";
    text += "member oddSG |grid|gridShape -polygons" + odd + "\n";
    const int vertices = (rows + 1) * (columns + 1);
    for (int v = 0; v < vertices; ++v)
        text += "set skin.weightList[" + std::to_string(v) + "].weights[" + std::to_string(v % 2) + "] 1\n";
    return text;
}

void loadGrid(int n)
{
    host().resetSession();
    std::string error;
    if (!HSceneFile::load(gridText(n), error)) throw std::runtime_error(error);
}

void BM_LoadAndListAMesh(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = gridText(n);
    for (auto _ : state)
    {
        host().resetSession();
        std::string error;
        benchmark::DoNotOptimize(HSceneFile::load(text, error));
        benchmark::DoNotOptimize(HSceneFile::listing());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadAndListAMesh)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the mesh export reads: vertices with their normals, polygons with their normal indices, the
// shading groups of the polygons, UV ids.
void BM_ReadAMeshAsTheExportDoes(benchmark::State& state)
{
    const int n = int(state.range(0));
    loadGrid(n);
    HDagPath path;
    HItDag(HItDag::kDepthFirst, HFn::kMesh).getPath(path);
    for (auto _ : state)
    {
        HFnMesh mesh(path);
        double sum = 0.0;
        for (HItMeshVertex it(path); !it.isDone(); it.next())
        {
            HVectorArray normals;
            it.getNormals(normals);
            HVector normal;
            mesh.getVertexNormal(it.index(), normal);
            sum += normal.z + normals.length();
        }
        for (HItMeshPolygon it(path); !it.isDone(); it.next())
            for (unsigned l = 0; l < it.polygonVertexCount(); ++l)
            {
                int id = 0;
                mesh.getPolygonUVid(it.index(), int(l), id);
                sum += it.normalIndex(int(l)) + id;
            }
        HObjectArray shaders;
        HIntArray indices;
        mesh.getConnectedShaders(0, shaders, indices);
        benchmark::DoNotOptimize(sum + indices.length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadAMeshAsTheExportDoes)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SkinWeightsOfAMesh(benchmark::State& state)
{
    const int n = int(state.range(0));
    loadGrid(n);
    HDagPath path;
    HItDag(HItDag::kDepthFirst, HFn::kMesh).getPath(path);
    std::uint64_t serial = 0;
    HNodePath none;
    std::string error;
    host().scene().resolve("skin", serial, none, error);
    HFnSkinCluster skin(host().scene().node(serial)->object());
    HFnComponent fn;
    const HObject all = fn.create(HFn::kMeshVertexComponent);
    for (int v = 0; v < HFnMesh(path).numVertices(); ++v)
        fn.addElement(v);
    for (auto _ : state)
        for (unsigned influence = 0; influence < 2; ++influence)
        {
            HDoubleArray weights;
            skin.getWeights(path, all, influence, weights);
            benchmark::DoNotOptimize(weights.length());
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SkinWeightsOfAMesh)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Many meshes, each in a shading group of its own and all in one shared set: the sets of each path and
// the shading groups of its polygons, as the material export finds them.
void BM_SetsOfManyShapes(benchmark::State& state)
{
    const int n = int(state.range(0));
    host().resetSession();
    std::string text = "node objectSet all\n";
    for (int i = 0; i < n; ++i)
    {
        const std::string m = "m" + std::to_string(i);
        const std::string shape = "|" + m + "|" + m + "Shape";
        text += "node transform " + m + "\nnode mesh " + m + "Shape -parent |" + m + "\nmesh " + shape +
                " -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\nnode shadingGroup " + m + "SG\nmember " + m +
                "SG " + shape + "\nmember all " + shape + "\n";
    }
    std::string error;
    if (!HSceneFile::load(text, error)) throw std::runtime_error(error);
    std::vector<HDagPath> shapes;
    for (HItDag it(HItDag::kDepthFirst, HFn::kMesh); !it.isDone(); it.next())
    {
        HDagPath path;
        it.getPath(path);
        shapes.push_back(path);
    }
    for (auto _ : state)
        for (const HDagPath& path : shapes)
        {
            HSelectionList list;
            list.add(path);
            HObjectArray sets;
            HGlobal::getAssociatedSets(list, sets);
            HIntArray indices;
            HFnMesh(path).getConnectedShaders(0, sets, indices);
            benchmark::DoNotOptimize(HFnSet(sets[0]).restriction());
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetsOfManyShapes)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ImageWriteAndRead(benchmark::State& state)
{
    const unsigned height = unsigned(state.range(0));
    const unsigned width = 256;
    HImage image;
    image.create(width, height);
    for (unsigned i = 0; i < width * height * 4; ++i)
        image.pixels()[i] = static_cast<unsigned char>(i * 7);
    char folder[] = "/tmp/himage-bench-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
    const std::string bmp = std::string(folder) + "/a.bmp";
    const std::string tif = std::string(folder) + "/a.tif";
    for (auto _ : state)
    {
        HImage back;
        image.writeToFile(bmp.c_str(), "bmp");
        back.readFromFile(bmp.c_str());
        image.writeToFile(tif.c_str(), "tif");
        back.readFromFile(tif.c_str());
        benchmark::DoNotOptimize(back.pixels());
    }
    unlink(bmp.c_str());
    unlink(tif.c_str());
    rmdir(folder);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ImageWriteAndRead)->Arg(256)->Arg(2560)->Unit(benchmark::kMillisecond);
} // namespace
