// Every rig of the rig sweep (yryxrigsweep.h) through every exporter row that writes a mesh or a
// skeleton and back through the importer, and through the SDK's own copies: the scene read back (or
// copied) is captured whole with its rig (io/tests/yryxoutcome.h: the deformed points at the bind, at
// a moved pose and at blend weights 0, 0.5 and 1, the weights, the bind matrices and the poses) and
// classified as the road sweep does: it comes back, or the format has no place for what differs and
// the README's list says so, or the write's or read's message names it. Rigs built in the host with
// its own deformer nodes go through the plug-in of each build, host -> file -> host -> file, judged
// against how the host deforms them and the second file against the first.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/ryxsornsweep.h"
#include "plugin/tests/yryxrigsweep.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hhost.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The table's columns: the exporter rows that write meshes or skeletons, then the SDK's copies.
const std::vector<int>& RigRows()
{
    static const std::vector<int> rows = {YRyxExporter::eRyxBinary,    YRyxExporter::eRyxAscii,
                                          YRyxExporter::eRyxEncrypted, YRyxExporter::eRyx5Binary,
                                          YRyxExporter::eRyx5Ascii,    YRyxExporter::eAutocadDxf,
                                          YRyxExporter::e3DStudio3ds,  YRyxExporter::eOstalObj,
                                          YRyxExporter::eBiovisionBvh, YRyxExporter::eMotionAnalysisHtr,
                                          YRyxExporter::eAcclaimAsf};
    return rows;
}

// The plug-in's roads, after the copies: the file into the host and out again, and that file merged
// back into the scene it came from and written again, each in both builds.
struct PluginRoad
{
    const char* name;
    int build;
    bool merge;
};
const std::vector<PluginRoad>& PluginRoads()
{
    static const std::vector<PluginRoad> roads = {
        {"plug-in 6.5", 65, false}, {"plug-in 6.0", 60, false}, {"merge back 6.5", 65, true}, {"merge back 6.0", 60, true}};
    return roads;
}

size_t FirstPluginColumn()
{
    return RigRows().size() + ryxrig::eRigCopyCount;
}

std::string ColumnName(size_t column)
{
    const size_t rows = RigRows().size();
    if (column >= FirstPluginColumn()) return PluginRoads()[column - FirstPluginColumn()].name;
    return column < rows ? YRyxExporter::GetFileFormatDescription(RigRows()[column])
                         : ryxrig::kRigCopyNames[column - rows];
}

class RigSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::PrepareFolder(m_dir);
    }

    static ryxroad::RoadCapture Captured(YRyxScene& scene, const ryxroad::RoadTimes& times, const std::string& current)
    {
        ryxroad::RoadCapture capture = ryxroad::RoadCaptureScene(scene, times, current);
        ryxoutcome::RoadAddRig(capture, scene);
        // where the points stand at the bind is what a user sees of the mesh at rest: a format that
        // bakes the deformation holds it too
        for (auto& [key, entry] : capture)
            if (key.ends_with("|deformed bind")) entry.aspect = "geometry";
        return capture;
    }

    // The rig's RYX file imported by the plug-in's build into a new host and exported (and, merging back,
    // imported again over the scene it made and exported again), the last file read back: judged as
    // the version 6 binary row's read is, with the plug-in's log as the message.
    static std::string PluginCell(YRyxSdkManager& manager, YRyxScene& scene, const ryxroad::RoadCapture& before,
                                  const ryxroad::RoadTimes& times, const std::string& current, const PluginRoad& road,
                                  const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        const std::string in = folder + "/in.ryx", mid = folder + "/mid.ryx", out = folder + "/out.ryx";
        if (!ryxroad::RoadExport(manager, scene, YRyxExporter::eRyxBinary, in).written) return "not written";
        std::vector<std::string> commands = {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                                             "RYXImport -f " + SornQuote(in)};
        if (road.merge)
            commands.insert(commands.end(), {"RYXExport -f " + SornQuote(mid), "RYXImportMode -v merge",
                                             "RYXImport -f " + SornQuote(mid)});
        commands.push_back("RYXExport -f " + SornQuote(out));
        const SornSessionOutcome run = RunSornSession(road.build, folder, "", commands);
        if (run.status != 0) return "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string fault = ryxroad::RoadImport(readManager, *back, YRyxExporter::eRyxBinary, out, nullptr, {}, &gave);
        if (!fault.empty()) return "not read: " + fault;
        std::set<std::string> places;
        return ryxroad::RoadClassify(YRyxExporter::eRyxBinary, ryxroad::RoadCompare(before, Captured(*back, times, current)), places,
                                     run.log + "\n" + gave.message);
    }

    // One rig through one column: "comes back", "named", "no place" or what failed.
    std::string Cell(int rig, size_t column)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxrig::BuildRig(manager, *scene, rig);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        const std::string current = scene->GetCurrentTakeName();
        const ryxroad::RoadCapture before = Captured(*scene, times, current);
        if (column >= FirstPluginColumn())
            return PluginCell(manager, *scene, before, times, current, PluginRoads()[column - FirstPluginColumn()],
                              Path("rig_" + std::to_string(rig) + "_" + std::to_string(column)));
        if (column >= RigRows().size())
        {
            ryxrig::CopyRig(manager, *scene, int(column - RigRows().size()));
            const std::vector<ryxroad::RoadDifference> differences = ryxroad::RoadCompare(before, Captured(*scene, times, current));
            return differences.empty() ? "comes back" : differences.front().text;
        }
        const int row = RigRows()[column];
        const std::string folder = Path("rig_" + std::to_string(rig) + "_" + std::to_string(column));
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/rig." + YRyxExporter::GetFileFormatExtension(row);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, path);
        if (!write.written) return "refused: " + write.error;
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string fault = ryxroad::RoadImport(readManager, *back, row, path, scene, {}, &gave);
        if (!fault.empty()) return "not read: " + fault;
        const ryxroad::RoadCapture after = Captured(*back, times, current);
        std::set<std::string> places;
        ryxroad::RoadAddPlaces(places, after, &before);
        return ryxroad::RoadClassify(row, ryxroad::RoadCompare(before, after), places,
                                     write.message + "\n" + gave.message);
    }
};

// Every rig through every column; without RYX_SWEEP_FULL, a slice the CI run can afford: every rig
// through the version 6 and version 5 binary rows, 3DS, BVH and ASF, turned into deformers and back,
// and the skinned and the normal-turning shapes into the host of the build 6.5 and out.
TEST_F(RigSweep, EveryRigComesBackDeformingAsBound)
{
    const size_t columns = FirstPluginColumn() + PluginRoads().size();
    std::vector<std::pair<int, size_t>> cells;
    for (int rig = 0; rig < ryxrig::eRigCount; ++rig)
        for (size_t column = 0; column < columns; ++column)
        {
            const int row = column < RigRows().size() ? RigRows()[column] : -1;
            if (SweepTable::Full() || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eRyx5Binary ||
                row == YRyxExporter::e3DStudio3ds || row == YRyxExporter::eBiovisionBvh ||
                row == YRyxExporter::eAcclaimAsf ||
                column == RigRows().size() + ryxrig::eRigCopyDeformers ||
                (column == FirstPluginColumn() && (rig == ryxrig::eRigBlendSkin || rig == ryxrig::eRigNormals)))
                cells.emplace_back(rig, column);
        }
    const std::vector<std::string> results =
        ryxsweep::RunForked(cells.size(), [&](size_t i) { return Cell(cells[i].first, cells[i].second); }, 120);
    SweepTable table("Rigs through every road, judged by their deformed points and their own data", "rig");
    table.Holding({"comes back", "named", "no place"});
    for (size_t column = 0; column < columns; ++column)
        table.Columns({ColumnName(column)});
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const std::string rig = ryxrig::kRigNames[cells[i].first];
        table.Set(rig, ColumnName(cells[i].second), results[i]);
        EXPECT_TRUE(table.Passes(results[i])) << rig << " / " << ColumnName(cells[i].second) << ": " << results[i];
    }
}

} // namespace

// ---- the host-built rigs: made with the host's own deformer nodes and attributes, exported by the
// plug-in of each build, imported into a new host and exported again

namespace
{
enum HostRig
{
    eHostNormalized,   // weights summing to 1
    eHostLight,        // weights summing to 0.6, the skin not normalising
    eHostHeavy,        // weights summing to 1.3, the skin not normalising
    eHostHeavyKept,    // weights summing to 1.3 in a normalising skin
    eHostOrient,       // joints with joint orients
    eHostScaled,       // the knee scaled unevenly and turned
    eHostBent,         // the knee bent since the bind
    eHostTwoSkins,     // a second strip bound at another pose, each skin with its own bind pose
    eHostBlend,        // two targets, one at 0.4, one keyed
    eHostInBetween,    // a target with an in-between at half weight
    eHostBlendSkin,    // the blend shape before the skin
    eHostHidden,       // a hidden target
    eHostMoved,        // a target whose transform was moved
    eHostCharacter,    // the solver's character on the skeleton, with offsets
    eHostCount
};

const char* const kHostRigNames[eHostCount] = {
    "host: normalised",         "host: weights 0.6",         "host: weights 1.3",
    "host: 1.3, normalising",   "host: joint orients",       "host: unevenly scaled joint",
    "host: bent since the bind", "host: two skins, two poses", "host: blend shapes",
    "host: in-between target",  "host: blend before the skin", "host: hidden target",
    "host: moved target",       "host: character"};

bool HostSkinned(int kind)
{
    return kind != eHostBlend && kind != eHostInBetween && kind != eHostHidden && kind != eHostMoved;
}

bool HostBlended(int kind)
{
    return kind == eHostBlend || kind == eHostInBetween || kind == eHostBlendSkin || kind == eHostHidden ||
           kind == eHostMoved;
}

// The strip's points (two columns of four rows, as the SDK rigs have it) with an offset by point.
std::string HostStripPoints(const std::function<HPoint(int)>& offset)
{
    std::string text = " -points";
    for (int i = 0; i < 2 * ryxrig::kRigRows; ++i)
    {
        const HPoint o = offset(i);
        text += " " + SweepNumber(i % 2 - 0.5 + o.x) + " " + SweepNumber(-2.0 * (i / 2) + o.y) + " " +
                SweepNumber(0.25 * (i / 2) + o.z);
    }
    text += " -polygons";
    for (int row = 0; row + 1 < ryxrig::kRigRows; ++row)
        text += " 4 " + std::to_string(2 * row) + " " + std::to_string(2 * row + 1) + " " +
                std::to_string(2 * row + 3) + " " + std::to_string(2 * row + 2);
    return text + "\n";
}

// A strip under a transform: its deformed shape and the intermediate shape it was made from.
std::string HostStrip(const std::string& name, const std::string& translate, const std::string& rotate,
                      const std::string& parent = "")
{
    const std::string path = parent + "|" + name;
    const std::string points = HostStripPoints([](int) { return HPoint(0, 0, 0); });
    return "node transform " + name + (parent.empty() ? "" : " -parent " + parent) + "\nset " + path +
           ".translate " + translate + "\nset " + path + ".rotate " + rotate + "\nnode mesh " + name +
           "Shape -parent " + path + "\nnode mesh " + name + "ShapeOrig -parent " + path + "\nset " + path + "|" +
           name + "ShapeOrig.intermediateObject 1\nmesh " + path + "|" + name + "ShapeOrig" + points + "mesh " +
           path + "|" + name + "Shape" + points;
}

// The world matrices of the scene's named transforms once the statements are loaded into the host.
std::map<std::string, HMatrix> HostWorlds(const std::string& statements)
{
    std::map<std::string, HMatrix> worlds;
    HHost::instance().resetSession();
    std::string error;
    if (!HSceneFile::load(statements, error)) return worlds;
    for (HItDag it(HItDag::kDepthFirst, HFn::kTransform); !it.isDone(); it.next())
    {
        HDagPath path;
        if (!it.getPath(path)) continue;
        const std::string full = path.fullPathName().asChar();
        worlds[full.substr(full.rfind('|') + 1)] = path.inclusiveMatrix();
    }
    return worlds;
}

// A skin of the strip to the hip and the knee, bound where the worlds place them, with its bind pose.
std::string HostSkin(int kind, const std::string& strip, const std::string& input,
                     const std::map<std::string, HMatrix>& bind)
{
    const std::string skin = strip + "Skin", pose = strip + "BindPose";
    const double total = kind == eHostLight ? 0.6 : kind == eHostHeavy || kind == eHostHeavyKept ? 1.3 : 1.0;
    std::string text = "node skinCluster " + skin + "\nconnect " + input + " " + skin +
                       ".input[0].inputGeometry\nconnect " + skin + ".outputGeometry[0] |" + strip + "|" + strip +
                       "Shape.inMesh\nset " + skin + ".geomMatrix" + RoundTripMatrixText(bind.at(strip)) + "\n";
    if (total != 1.0 && kind != eHostHeavyKept) text += "set " + skin + ".normalizeWeights 0\n";
    text += "node pose " + pose + "\nset " + pose + ".bindPose 1\nconnect " + pose + ".message " + skin + ".bindPose\n";
    const char* const joints[] = {"|hip", "|hip|knee"};
    for (int j = 0; j < 2; ++j)
    {
        const HMatrix& world = bind.at(j == 0 ? "hip" : "knee");
        const std::string at = "[" + std::to_string(j) + "]";
        text += "connect " + std::string(joints[j]) + ".message " + skin + ".influence" + at + "\nset " + skin +
                ".bindPreMatrix" + at + RoundTripMatrixText(world.inverse()) + "\nconnect " + joints[j] + ".message " +
                pose + ".members" + at + "\nset " + pose + ".worldMatrix" + at + RoundTripMatrixText(world) + "\n";
    }
    for (int i = 0; i < 2 * ryxrig::kRigRows; ++i)
    {
        const double share = double(i / 2) / double(ryxrig::kRigRows - 1);
        for (int j = 0; j < 2; ++j)
            if (const double w = total * (j == 0 ? 1.0 - share : share); w > 0.0)
                text += "set " + skin + ".weightList[" + std::to_string(i) + "].weights[" + std::to_string(j) +
                        "] " + SweepNumber(w) + "\n";
    }
    return text;
}

// A blend shape on the strip "leg": a bulge at 0.4 (with an in-between at half weight, hidden or moved
// as the kind says) and a twist keyed from 0 to 1.
std::string HostBlend(int kind, const std::string& output)
{
    std::string text;
    const auto target = [&](const std::string& name, const std::function<HPoint(int)>& offset)
    {
        text += "node transform " + name + "\nnode mesh " + name + "Shape -parent |" + name + "\nmesh |" + name +
                "|" + name + "Shape" + HostStripPoints(offset);
    };
    target("bulge", [](int i) { return HPoint(0, 0, i >= 2 && i < 6 ? 1.5 : 0.0); });
    target("twist", [](int i) { return HPoint(0.4 * (i / 2), 0, 0); });
    if (kind == eHostHidden) text += "set |bulge.visibility 0\n";
    if (kind == eHostMoved) text += "set |bulge.translate 5 -2 1\n";
    text += "node blendShape strip_BlendShaper\nconnect |leg|legShapeOrig.outMesh strip_BlendShaper.input[0].inputGeometry\n";
    // the output goes on to the skin that follows, which connects it
    if (!output.empty()) text += "connect strip_BlendShaper.outputGeometry[0] " + output + "\n";
    text += "connect |bulge|bulgeShape.outMesh strip_BlendShaper.target[0].targetGroup[0].targetGeometry[6000]\n"
            "connect |twist|twistShape.outMesh strip_BlendShaper.target[0].targetGroup[1].targetGeometry[6000]\n"
            "set strip_BlendShaper.weight[0] 0.4\ncurve twistKey\nkey twistKey 0 0\nkey twistKey 1 1\n"
            "connect twistKey.output strip_BlendShaper.weight[1]\n";
    if (kind == eHostInBetween)
    {
        target("bulgeHalf", [](int i) { return HPoint(i % 2 ? 0.5 : -0.5, 0, i >= 2 && i < 6 ? 1.0 : 0.0); });
        text += "set |bulgeHalf.visibility 0\nconnect |bulgeHalf|bulgeHalfShape.outMesh "
                "strip_BlendShaper.target[0].targetGroup[0].targetGeometry[5500]\n";
    }
    return text;
}
} // namespace

namespace
{
HPlug HostPlug(const std::string& text)
{
    HPlug plug;
    std::string error;
    SweepScene().plugFromText(text, plug, error);
    return plug;
}

std::string HostName(const HObject& node)
{
    return SweepScene().uniqueName(node.serial());
}

std::vector<int> HostIndices(const std::string& plug)
{
    HIntArray indices;
    HostPlug(plug).getExistingArrayAttributeIndices(indices);
    return std::vector<int>(indices.begin(), indices.end());
}

// A mesh shape's points in its own space.
std::vector<HPoint> HostObjectPoints(const HObject& shape)
{
    HDagPath path;
    HPointArray points;
    if (HDagPath::getAPathTo(shape, path)) HFnMesh(path).getPoints(points, HSpace::kObject);
    return std::vector<HPoint>(points.begin(), points.end());
}

// The turn RoadDeformedPoints gives a bone of the name in the moved state, in the host's rows.
HMatrix HostTurn(const std::string& name)
{
    HMatrix turn;
    const int axis = int(name.size() % 3);
    const double a = (10.0 + 7.0 * double(name.size() % 5)) * 3.14159265358979323846 / 180.0;
    const unsigned i = unsigned(axis + 1) % 3, j = unsigned(axis + 2) % 3;
    turn(i, i) = turn(j, j) = std::cos(a);
    turn(i, j) = std::sin(a);
    turn(j, i) = -std::sin(a);
    return turn;
}

// Where the host's deformed shape shows its points in the world in a state of RoadRigStates, from its
// deformers' own data: each blend shape's targets at their weights (between in-betweens along the
// straight line from one to the next), each skin's weighted moves of its influences normalised by the
// point's sum (as the plug-in's export takes every skin); in the shape's own space.
std::vector<HPoint> HostDeformedPoints(const HDagPath& shape, const std::string& state)
{
    const std::string name = HostName(shape.node());
    std::vector<std::pair<HObject, unsigned>> chain;
    HPlug at = HostPlug(name + ".inMesh"), source;
    HObject original;
    while (SweepScene().sourceOf(at, source))
    {
        const HObject node = source.node();
        if (SweepScene().node(node) && SweepScene().node(node)->mesh)
        {
            original = node;
            break;
        }
        const unsigned k = source.logicalIndex();
        chain.insert(chain.begin(), {node, k});
        at = HostPlug(HostName(node) + ".input[" + std::to_string(k) + "].inputGeometry");
    }
    std::vector<HPoint> points = HostObjectPoints(original.isNull() ? shape.node() : original);
    const HMatrix world = shape.inclusiveMatrix();
    for (const auto& [deformer, k] : chain)
    {
        const std::string d = HostName(deformer);
        // each target moves the points from where they come into the deformer
        const std::vector<HPoint> input = points;
        if (HKinds::derives(SweepScene().node(deformer)->kind, HFn::kBlendShape))
            for (int w : HostIndices(d + ".weight"))
            {
                double weight = 0.0;
                HostPlug(d + ".weight[" + std::to_string(w) + "]").getValue(weight);
                if (state.starts_with("blend ")) weight = std::stod(state.substr(6));
                // the full weights and the offsets of each target, from the base at 0
                std::vector<std::pair<double, std::vector<HPoint>>> steps = {{0.0, std::vector<HPoint>(points.size())}};
                const std::string group = d + ".target[" + std::to_string(k) + "].targetGroup[" + std::to_string(w) + "].targetGeometry";
                for (int item : HostIndices(group))
                {
                    HPlug from;
                    if (!SweepScene().sourceOf(HostPlug(group + "[" + std::to_string(item) + "]"), from)) continue;
                    const std::vector<HPoint> target = HostObjectPoints(from.node());
                    std::vector<HPoint> offsets(points.size());
                    for (size_t i = 0; i < points.size() && i < target.size(); ++i)
                        offsets[i] = HPoint(target[i].x - input[i].x, target[i].y - input[i].y, target[i].z - input[i].z);
                    steps.emplace_back((item - 5000) / 1000.0, offsets);
                }
                size_t s = 1;
                while (s + 1 < steps.size() && steps[s].first < weight)
                    ++s;
                if (s >= steps.size()) continue;
                const auto& [fa, a] = steps[s - 1];
                const auto& [fb, b] = steps[s];
                const double f = (weight - fa) / (fb - fa);
                for (size_t i = 0; i < points.size(); ++i)
                    points[i] = HPoint(points[i].x + a[i].x + f * (b[i].x - a[i].x), points[i].y + a[i].y + f * (b[i].y - a[i].y),
                                       points[i].z + a[i].z + f * (b[i].z - a[i].z));
            }
        if (!HKinds::derives(SweepScene().node(deformer)->kind, HFn::kSkinCluster)) continue;
        HMatrix geometry;
        HostPlug(d + ".geomMatrix").getValue(geometry);
        std::map<int, HMatrix> moves;
        for (int j : HostIndices(d + ".influence"))
        {
            HPlug from;
            HDagPath bone;
            HMatrix bindPre;
            if (!SweepScene().sourceOf(HostPlug(d + ".influence[" + std::to_string(j) + "]"), from) ||
                !HDagPath::getAPathTo(from.node(), bone))
                continue;
            HostPlug(d + ".bindPreMatrix[" + std::to_string(j) + "]").getValue(bindPre);
            std::string leaf = bone.fullPathName().asChar();
            leaf = leaf.substr(leaf.rfind('|') + 1);
            moves[j] = geometry * bindPre * (state == "moved" ? HostTurn(leaf) : HMatrix()) * bone.inclusiveMatrix() * world.inverse();
        }
        for (size_t i = 0; i < points.size(); ++i)
        {
            const std::string row = d + ".weightList[" + std::to_string(i) + "].weights";
            double sum = 0.0, x = 0.0, y = 0.0, z = 0.0;
            for (int j : HostIndices(row))
            {
                double w = 0.0;
                HostPlug(row + "[" + std::to_string(j) + "]").getValue(w);
                if (!moves.count(j) || w == 0.0) continue;
                const HPoint p = points[i] * moves[j];
                x += w * p.x, y += w * p.y, z += w * p.z, sum += w;
            }
            if (sum > 0.0) points[i] = HPoint(x / sum, y / sum, z / sum);
        }
    }
    return points;
}

// The same in the world, as a sorted set rounded as the file's is.
std::vector<double> HostDeformed(const HDagPath& shape, const std::string& state)
{
    const HMatrix world = shape.inclusiveMatrix();
    std::set<std::vector<double>> corners;
    for (const HPoint& p : HostDeformedPoints(shape, state))
    {
        const HPoint q = p * world;
        corners.insert({std::round(q.x * 1e4) / 1e4, std::round(q.y * 1e4) / 1e4, std::round(q.z * 1e4) / 1e4});
    }
    std::vector<double> numbers;
    for (const std::vector<double>& corner : corners)
        numbers.insert(numbers.end(), corner.begin(), corner.end());
    return numbers;
}

// Every deformed mesh of the host scene, by its transform's name: its points in each state.
std::map<std::string, std::vector<double>> HostDeformedAll()
{
    std::map<std::string, std::vector<double>> out;
    for (HItDag it(HItDag::kDepthFirst, HFn::kMesh); !it.isDone(); it.next())
    {
        HDagPath path;
        HPlug source;
        if (!it.getPath(path) || SweepScene().isIntermediate(*SweepScene().node(path.node())) ||
            !SweepScene().sourceOf(HostPlug(HostName(path.node()) + ".inMesh"), source))
            continue;
        std::string transform = path.fullPathName().asChar();
        transform = transform.substr(0, transform.rfind('|'));
        transform = transform.substr(transform.rfind('|') + 1);
        for (const std::string& state : ryxroad::RoadRigStates())
            out[transform + "|deformed " + state] = HostDeformed(path, state);
    }
    return out;
}

// The host rig's scene: a skeleton hip > knee placed as the SDK rigs' is, the strip "leg" (and "arm"),
// the kind's deformers, and each deformed shape's points where its deformers put them now.
std::string HostRigScene(int kind)
{
    std::string text = "playback 0 1\ncurrentTime 0\n";
    text += "node joint hip\nset |hip.translate 3 10 -2\nset |hip.rotate 0 0.436332 0\n";
    if (kind == eHostOrient) text += "set |hip.jointOrient 0.2 0 0.3\n";
    text += "node joint knee -parent |hip\nset |hip|knee.translate 0 -4 0\nset |hip|knee.rotate 0 0 0.349066\n";
    if (kind == eHostOrient) text += "set |hip|knee.jointOrient 0 0.4 -0.2\n";
    if (kind == eHostScaled) text += "set |hip|knee.rotate 0.174533 0.523599 0.349066\nset |hip|knee.scale 1 2 0.5\n";
    text += HostStrip("leg", "3 10 -2", "0 0.436332 0.0872665");
    if (kind == eHostTwoSkins) text += HostStrip("arm", "-3 8 1", "0.2 0 0");
    if (kind == eHostCharacter)
        text += "character Hero\ncharacterLink 0 1 0 |hip -t 1 0.5 0 -r 0 0.174533 0.0872665 -s 1 1 1.5\n"
                "characterLink 0 2 0 |hip|knee -t -2 0.5 0 -r 0 -0.349066 0.0872665 -s 1 1 1.5\n";
    const std::map<std::string, HMatrix> bind = HostWorlds(text);
    const std::string orig = "|leg|legShapeOrig.outMesh";
    if (HostBlended(kind)) text += HostBlend(kind, HostSkinned(kind) ? "" : "|leg|legShape.inMesh");
    if (HostSkinned(kind)) text += HostSkin(kind, "leg", HostBlended(kind) ? "strip_BlendShaper.outputGeometry[0]" : orig, bind);
    if (kind == eHostTwoSkins)
    {
        // the arm bound with the knee turned further, then the knee turned back
        std::string turned = text;
        turned += "set |hip|knee.rotate 0 0 0.9\n";
        text += HostSkin(kind, "arm", "|arm|armShapeOrig.outMesh", HostWorlds(turned));
    }
    if (kind == eHostBent) text += "set |hip|knee.rotate 0 0.174533 0.959931\n";
    // the deformed shapes as the host shows them
    HostWorlds(text);
    std::string shown;
    for (HItDag it(HItDag::kDepthFirst, HFn::kMesh); !it.isDone(); it.next())
    {
        HDagPath path;
        if (!it.getPath(path) || SweepScene().isIntermediate(*SweepScene().node(path.node()))) continue;
        const std::string name = path.fullPathName().asChar();
        if (name.find("|leg|") != 0 && name.find("|arm|") != 0) continue;
        const std::vector<HPoint> points = HostDeformedPoints(path, "bind");
        shown += "mesh " + name + HostStripPoints([&points](int i)
                                                  { return HPoint(points[size_t(i)].x - (i % 2 - 0.5),
                                                                  points[size_t(i)].y + 2.0 * (i / 2),
                                                                  points[size_t(i)].z - 0.25 * (i / 2)); });
    }
    return text + shown;
}
} // namespace

namespace
{
// The first difference of the deformed points from the host's, by mesh and state; empty when none.
std::string HostDifference(const std::map<std::string, std::vector<double>>& host,
                           const std::map<std::string, std::vector<double>>& other, const std::string& what)
{
    for (const auto& [key, numbers] : host)
    {
        const auto found = other.find(key);
        if (found == other.end()) return what + ": no " + key;
        bool same = found->second.size() == numbers.size();
        for (size_t i = 0; same && i < numbers.size(); ++i)
            same = std::fabs(found->second[i] - numbers[i]) <= 1e-3;
        if (!same) return what + ": " + key + " differs from the host's";
    }
    return "";
}

// The deformed points of the captured file's meshes that the host deforms.
std::map<std::string, std::vector<double>> HostFileDeformed(const ryxroad::RoadCapture& capture,
                                                            const std::map<std::string, std::vector<double>>& host)
{
    std::map<std::string, std::vector<double>> out;
    for (const auto& [key, numbers] : host)
        if (const auto found = capture.find(key); found != capture.end()) out[key] = found->second.numbers;
    return out;
}

// The host rig built with the host's deformer nodes, exported by the build's plug-in in one sorn
// session, imported into a new one and exported again: the first file deforms as the host does, the
// host it made deforms so too, and the second file is the first's; each difference named by the logs.
std::string RigSweepHostCell(int kind, int build, const std::string& folder,
                             const std::function<ryxroad::RoadCapture(YRyxScene&, const ryxroad::RoadTimes&,
                                                                      const std::string&)>& captured)
{
    std::filesystem::create_directories(folder);
    HHost::instance().setSolver(true);
    const std::string scene = HostRigScene(kind);
    HHost::instance().resetSession();
    if (std::string error; !HSceneFile::load(scene, error)) return "the rig's scene does not load: " + error;
    const std::map<std::string, std::vector<double>> host = HostDeformedAll();
    if (host.size() != ryxroad::RoadRigStates().size() * (kind == eHostTwoSkins ? 2 : 1))
        return "the host deforms " + std::to_string(host.size() / ryxroad::RoadRigStates().size()) + " meshes";
    const std::string first = folder + "/first.ryx", second = folder + "/second.ryx";
    ryxsweep::WriteBytes(folder + "/scene.txt", scene);
    const SornSessionOutcome made = RunSornSession(build, folder + "/a", folder + "/scene.txt",
                                                   {"RYXExportShowUI -v false", "RYXExport -f " + SornQuote(first)}, "", true);
    if (made.status != 0) return "sorn ended " + std::to_string(made.status) + ": " + made.err.substr(0, 120);
    const SornSessionOutcome again = RunSornSession(
        build, folder + "/b", "",
        {"RYXImportShowUI -v false", "RYXExportShowUI -v false", "RYXImport -f " + SornQuote(first),
         "RYXExport -f " + SornQuote(second), "sornListScene"},
        "", true);
    if (again.status != 0) return "sorn ended " + std::to_string(again.status) + ": " + again.err.substr(0, 120);
    const std::string said = made.log + "\n" + again.log;
    const auto named = [&said](const std::string& difference)
    {
        const std::string node = difference.substr(difference.find(": ") + 2, difference.find('|') - difference.find(": ") - 2);
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            if (line.find("arning") != std::string::npos && SweepHasName(line, node)) return true;
        return false;
    };
    // the first file, read
    YRyxSdkManager manager;
    YRyxScene* one = manager.CreateYRyxScene();
    ryxroad::RoadRead gaveOne, gaveTwo;
    if (const std::string fault = ryxroad::RoadImport(manager, *one, YRyxExporter::eRyxBinary, first, nullptr, {}, &gaveOne); !fault.empty())
        return "first file not read: " + fault;
    const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*one);
    const std::string current = one->GetCurrentTakeName() ? one->GetCurrentTakeName() : "";
    const ryxroad::RoadCapture before = captured(*one, times, current);
    bool anyNamed = false;
    std::string failing;
    // the host that the first file made, from its listing
    const size_t listing = again.out.find("units ");
    HostWorlds(listing == std::string::npos ? "" : again.out.substr(listing));
    for (const std::string& difference : {HostDifference(host, HostFileDeformed(before, host), "first file"),
                                          HostDifference(host, HostDeformedAll(), "host again")})
        if (!difference.empty() && named(difference))
            anyNamed = true;
        else if (!difference.empty() && failing.empty())
            failing = difference;
    // the second file against the first
    YRyxSdkManager readManager;
    YRyxScene* two = readManager.CreateYRyxScene();
    if (const std::string fault = ryxroad::RoadImport(readManager, *two, YRyxExporter::eRyxBinary, second, nullptr, {}, &gaveTwo); !fault.empty())
        return "second file not read: " + fault;
    // the first file held all that the second should: none of it lacks a place
    std::set<std::string> places;
    ryxroad::RoadAddPlaces(places, before, &before);
    const std::string cell = ryxroad::RoadClassify(YRyxExporter::eRyxBinary, ryxroad::RoadCompare(before, captured(*two, times, current)),
                                                   places, said + "\n" + gaveTwo.message);
    if (!failing.empty()) return failing;
    if (cell != "comes back") return cell;
    return anyNamed ? "named" : "comes back";
}
} // namespace

// Every host-built rig through the plug-in of each build, host -> file -> host -> file; without
// RYX_SWEEP_FULL, the two skins with the build 6.5 (each cell runs sorn twice).
TEST_F(RigSweep, EveryHostRigComesBackDeformingAsTheHostDoes)
{
    const int builds[] = {65, 60};
    std::vector<std::pair<int, int>> cells;
    for (int kind = 0; kind < eHostCount; ++kind)
        for (int build : builds)
            if (SweepTable::Full() || (build == 65 && kind == eHostTwoSkins))
                cells.emplace_back(kind, build);
    const std::vector<std::string> results = ryxsweep::RunForked(
        cells.size(),
        [&](size_t i)
        {
            return RigSweepHostCell(cells[i].first, cells[i].second,
                                    Path("host_" + std::to_string(cells[i].first) + "_" + std::to_string(cells[i].second)),
                                    &RigSweep::Captured);
        },
        120);
    SweepTable table("Host-built rigs through the plug-in and back, judged by their deformed points and own data", "rig");
    table.Holding({"comes back", "named", "no place"});
    table.Columns({"host -> file -> host -> file, 6.5", "host -> file -> host -> file, 6.0"});
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const std::string column = cells[i].second == 65 ? "host -> file -> host -> file, 6.5" : "host -> file -> host -> file, 6.0";
        table.Set(kHostRigNames[cells[i].first], column, results[i]);
        EXPECT_TRUE(table.Passes(results[i])) << kHostRigNames[cells[i].first] << " / " << column << ": " << results[i];
    }
}
