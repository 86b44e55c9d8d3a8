// Every mesh comes back as it was modelled: the layer sweep's meshes (yryxmeshsweep.h) × the SDK's
// copy and the converter's operations, every exporter row that holds meshes and back (DXF and OBJ
// with and without forced triangulation), and the plug-in's two builds (a file's mesh imported into
// the host and exported again). Each cell compares the corners before and after in world space: the same, or each
// difference named by the write's or read's message, or a write refused with its reason.
#include "foundation/tests/sweeptable.h"
#include "io/ystreamoptionsbase.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/yryxmeshsweep.h"
#include "plugin/tests/yryxroadsweep.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnmesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using ryxmeshsweep::FileRoad;
using ryxmeshsweep::kFileRoads;
using ryxmeshsweep::MeshCase;

const char* const kMeshName = "mesh";

// The scene written by the road's row, with its triangulation option.
ryxroad::RoadWrite ExportByRoad(YRyxSdkManager& manager, YRyxScene& scene, const FileRoad& road, const std::string& path)
{
    ryxroad::RoadAsk ask;
    if (road.triangulate >= 0)
        ask.adjust = [&road](YStreamOptions* options)
        { static_cast<YStreamOptionsBase*>(options)->SetOption(2, road.triangulate); };
    return ryxroad::RoadExport(manager, scene, road.row, path, ask);
}

// Faults the sweep finds that are still open, by the column (its name's start) and the kind of the
// difference ("" for any): their cells read "open: ..." in the table and stay out of the verdict, so
// that every other cell holds.
struct OpenCells
{
    const char* column;
    const char* kind;
};
// none today
const std::vector<OpenCells> kOpenCells = {};

// The kind of a failing cell's difference ("mesh: kind: ...").
std::string KindOf(const std::string& cell)
{
    const size_t first = cell.find(": ");
    const size_t second = first == std::string::npos ? first : cell.find(": ", first + 2);
    return second == std::string::npos ? "" : cell.substr(first + 2, second - first - 2);
}

bool IsOpen(const std::string& column, const std::string& cell)
{
    for (const OpenCells& open : kOpenCells)
        if (column.rfind(open.column, 0) == 0 && (!*open.kind || KindOf(cell) == open.kind)) return true;
    return false;
}

// ---- the host's own meshes

// A mesh as the host's users make it: a shape of the sweep's outlines or a cube, its normals (the
// host's own, soft ones given per point, hard ones per corner), one or three UV sets (the second per
// corner, the third on the first polygon only; or the second used by a texture), colours on no
// corner, every corner or the first polygon's, and one material, one per polygon or none.
struct HostMeshCase
{
    int shape = ryxmeshsweep::eShapeConvex;
    int normals = 0;   // 0 the host's own, 1 soft, 2 hard
    int uvs = 0;       // 0 one set, 1 three sets, 2 three sets of which a texture uses the second
    int materials = 0; // 0 one, 1 one per polygon, 2 none (no shading group)
    int colours = 0;   // 0 none, 1 every corner, 2 the first polygon's

    std::string Name() const
    {
        static const char* const kNormals[] = {"own normals", "soft normals", "hard normals"};
        static const char* const kUVs[] = {"one UV set", "three UV sets", "three UV sets, the second textured"};
        static const char* const kMaterials[] = {"one material", "a material per polygon", "no material"};
        static const char* const kColours[] = {"no colours", "colours", "colours on one polygon"};
        return std::string("host: ") + (shape < ryxmeshsweep::eShapeCount ? ryxmeshsweep::kShapeNames[shape] : "cube") +
               ", " + kNormals[normals] + ", " + kUVs[uvs] + ", " + kMaterials[materials] + ", " + kColours[colours];
    }
};

// A shape's points in space and its polygons: the sweep's outlines on their tilted plane, and (one
// past them) a cube, whose corners three faces share.
const int kHostCube = ryxmeshsweep::eShapeCount;
void HostOutline(int shape, std::vector<double>& points, std::vector<std::vector<int>>& polygons)
{
    if (shape == kHostCube)
    {
        points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
        polygons = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        return;
    }
    const ryxmeshsweep::MeshOutline outline = ryxmeshsweep::OutlineOf(shape);
    for (const auto& p : outline.points)
        points.insert(points.end(), {p[0], 0.3 * p[0] - 0.2 * p[1], p[1]});
    polygons = outline.polygons;
}

std::vector<HostMeshCase> HostMeshCases()
{
    std::vector<HostMeshCase> cases;
    for (int shape = 0; shape <= kHostCube; ++shape)
        for (int normals = 0; normals < 3; ++normals)
        {
            cases.push_back({shape, normals, 0, 0, 0});
            cases.push_back({shape, normals, 1, 1, 1});
            cases.push_back({shape, normals, 1, 2, 2});
            cases.push_back({shape, normals, 2, 1, 1});
        }
    return cases;
}

std::string HostNumbers(const std::vector<double>& values)
{
    std::ostringstream out;
    out.precision(17);
    for (double value : values)
        out << ' ' << value;
    return out.str();
}

// The scene statements of the cases' meshes, each on its transform "host<i>", placed and turned,
// beside two materials and their shading groups.
std::string HostMeshScene(const std::vector<HostMeshCase>& cases)
{
    std::string scene = "node lambert hostMatA\nnode phong hostMatB\nnode fileTexture hostWood\n"
                        "set hostWood.fileTextureName \"wood.jpg\"\nconnect hostWood.outColor hostMatB.color\n"
                        "node shadingGroup hostMatASG\nnode shadingGroup hostMatBSG\n"
                        "connect hostMatA.outColor hostMatASG.surfaceShader\n"
                        "connect hostMatB.outColor hostMatBSG.surfaceShader\n";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const HostMeshCase& c = cases[i];
        std::vector<double> points, normals, colours;
        std::vector<std::vector<int>> outline;
        HostOutline(c.shape, points, outline);
        const std::string name = "host" + std::to_string(i), shape = "|" + name + "|" + name + "Shape";
        scene += "node transform " + name + "\nset |" + name + ".translate" + HostNumbers({1.0, 2.0, -3.0}) + "\nset |" +
                 name + ".rotate" + HostNumbers({0.2, 0.5, 0.0}) + "\nnode mesh " + name + "Shape -parent |" + name +
                 "\n";
        std::string polygons, normalIds;
        int corners = 0;
        for (const std::vector<int>& polygon : outline)
        {
            polygons += " " + std::to_string(polygon.size());
            for (int point : polygon)
            {
                polygons += " " + std::to_string(point);
                const YRyxVector4 n = ryxmeshsweep::NormalValue(20 + corners);
                if (c.normals == 2) normals.insert(normals.end(), {n[0], n[1], n[2]});
                normalIds += " " + std::to_string(c.normals == 1 ? point : corners);
                const YRyxColor k = ryxmeshsweep::ColorValue(corners);
                const bool coloured = c.colours == 1 || (c.colours == 2 && &polygon == &outline[0]);
                colours.insert(colours.end(), {coloured ? k.mRed : -1, coloured ? k.mGreen : -1,
                                               coloured ? k.mBlue : -1, coloured ? k.mAlpha : -1});
                ++corners;
            }
        }
        if (c.normals == 1) // one normal per point, in the points' order
        {
            normals.clear();
            for (size_t p = 0; p < points.size() / 3; ++p)
            {
                const YRyxVector4 n = ryxmeshsweep::NormalValue(int(p));
                normals.insert(normals.end(), {n[0], n[1], n[2]});
            }
        }
        scene += "mesh " + shape + " -points" + HostNumbers(points) + " -polygons" + polygons;
        if (c.normals > 0) scene += " -normals" + HostNumbers(normals) + " -normalIds" + normalIds;
        if (c.colours > 0) scene += " -colors" + HostNumbers(colours);
        scene += "\n";
        // map1 by point, the second set per corner, the third on the first polygon only
        for (int set = 0; set < (c.uvs > 0 ? 3 : 1); ++set)
        {
            std::vector<double> uvs;
            std::string ids;
            const int count = set == 0 ? int(points.size() / 3) : corners;
            for (int k = 0; k < count; ++k)
            {
                const YRyxVector2 uv = ryxmeshsweep::UVValue(k, set);
                uvs.insert(uvs.end(), {uv[0], uv[1]});
            }
            int corner = 0;
            for (const std::vector<int>& polygon : outline)
                for (int point : polygon)
                {
                    const bool mapped = set < 2 || &polygon == &outline[0];
                    ids += " " + std::to_string(!mapped ? -1 : set == 0 ? point : corner);
                    ++corner;
                }
            static const char* const kSets[] = {"map1", "detail", "decal"};
            scene += std::string("uvSet ") + shape + " " + kSets[set] + " -uvs" + HostNumbers(uvs) + " -ids" + ids +
                     (c.uvs == 2 && set == 1 ? " -textures hostWood" : "") + "\n";
        }
        if (c.materials == 0)
            scene += "member hostMatASG " + shape + "\n";
        else if (c.materials == 1)
            for (size_t p = 0; p < outline.size(); ++p)
                scene += std::string("member ") + (p % 2 ? "hostMatBSG " : "hostMatASG ") + shape + " -polygons " +
                         std::to_string(p) + "\n";
    }
    return scene;
}

// Every mesh shape of the host scene by its transform's name, drawn from the host's own mesh: each
// corner in world space with its normal, its UV in every set (by the set's place: the import names sets "uvSet<n>"), its colour and
// its polygon's material (the surface shader of its shading group).
ryxoutcome::OutcomeMeshes HostMeshCapture()
{
    using namespace ryxoutcome;
    OutcomeMeshes meshes;
    for (HItDag it(HItDag::kDepthFirst, HFn::kMesh); !it.isDone(); it.next())
    {
        HDagPath path;
        HStatus status;
        if (!it.getPath(path)) continue;
        const HFnMesh mesh(path, &status);
        if (!status) continue;
        OutcomeMesh& out = meshes[HFnDependencyNode(path.transform()).name().asChar()];
        HPointArray points;
        HVectorArray normals;
        HStringArray sets;
        HColorArray colours;
        HObjectArray groups;
        HIntArray assigned;
        mesh.getPoints(points, HSpace::kWorld);
        mesh.getNormals(normals, HSpace::kWorld);
        mesh.getUVSetNames(sets);
        mesh.getFaceVertexColors(colours);
        mesh.getConnectedShaders(path.instanceNumber(), groups, assigned);
        std::vector<std::string> materials;
        for (unsigned g = 0; g < groups.length(); ++g)
        {
            HPlugArray sources;
            const HPlug plug = HFnDependencyNode(groups[g]).findPlug("surfaceShader", &status);
            const bool found = status && plug.connectedTo(sources, true, false) && sources.length() == 1;
            materials.push_back(found ? RoadBareName(HFnDependencyNode(sources[0].node()).name().asChar()) : "none");
        }
        out.kinds = {eOutcomeNormals, eOutcomeUVs, eOutcomeColors, eOutcomeMaterials};
        const auto at = [&out](const std::string& set, const std::string& where, const std::string& value)
        { out.corners[set][where].insert(value.empty() ? "none" : value); };
        for (int p = 0; p < mesh.numPolygons(); ++p)
        {
            HIntArray vertices;
            mesh.getPolygonVertices(p, vertices);
            HItMeshPolygon polygon(path);
            for (int skip = 0; skip < p; ++skip)
                polygon.next();
            std::vector<YRyxVector4> face;
            for (unsigned v = 0; v < vertices.length(); ++v)
            {
                const HPoint& point = points[unsigned(vertices[v])];
                face.emplace_back(point.x, point.y, point.z, 1.0);
                const double xyz[3] = {point.x, point.y, point.z};
                const std::string where = OutcomeTriple(xyz, 1e-3);
                const int n = polygon.normalIndex(int(v));
                if (n >= 0 && unsigned(n) < normals.length())
                {
                    const double direction[3] = {normals[unsigned(n)].x, normals[unsigned(n)].y, normals[unsigned(n)].z};
                    at("normals 1", where, OutcomeTriple(direction, 1e-3));
                }
                else
                    at("normals 1", where, "");
                for (unsigned s = 0; s < sets.length(); ++s)
                {
                    HFloatArray u, w;
                    int id = -1;
                    mesh.getUVs(u, w, &sets[s]);
                    const bool has = mesh.getPolygonUVid(p, int(v), id, &sets[s]) && id >= 0 && unsigned(id) < u.length();
                    at("UV " + std::to_string(s + 1), where,
                       has ? OutcomeRounded(u[unsigned(id)], 1e-4) + " " + OutcomeRounded(w[unsigned(id)], 1e-4) : "");
                }
                int c = -1;
                mesh.getFaceVertexColorIndex(p, int(v), c);
                const bool coloured = c >= 0 && unsigned(c) < colours.length() && colours[unsigned(c)].r >= 0;
                at("colours 1", where,
                   coloured ? OutcomeRounded(colours[unsigned(c)].r, 1e-3) + " " + OutcomeRounded(colours[unsigned(c)].g, 1e-3) +
                                  " " + OutcomeRounded(colours[unsigned(c)].b, 1e-3) + " " +
                                  OutcomeRounded(colours[unsigned(c)].a, 1e-3)
                            : "");
                const int g = unsigned(p) < assigned.length() ? assigned[unsigned(p)] : -1;
                at("material 1", where, g >= 0 && size_t(g) < materials.size() ? materials[size_t(g)] : "");
            }
            OutcomeAddFace(out, face);
        }
    }
    return meshes;
}

class MeshLayerSweep : public RyxSornRoundTripTest
{
protected:
    void SetUp() override
    {
        RyxSornRoundTripTest::SetUp();
        if (HasFatalFailure()) return;
        ryxsweep::RegisterFormats();
    }

    static std::string Compared(const ryxoutcome::OutcomeMeshes& before, YRyxScene& after, const std::string& message)
    {
        return ryxoutcome::OutcomeMeshVerdict(ryxoutcome::OutcomeMeshCompare(before, ryxoutcome::OutcomeMeshCapture(after)), message);
    }

    static std::string SdkCell(const MeshCase& c, int road)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* node = ryxmeshsweep::BuildMeshCase(manager, *scene, c, kMeshName);
        const ryxoutcome::OutcomeMeshes before = ryxoutcome::OutcomeMeshCapture(*scene);
        const std::string done = ryxmeshsweep::DoSdkRoad(manager, *node, road);
        return !done.empty() ? done : Compared(before, *scene, "");
    }

    std::string FileCell(const MeshCase& c, const FileRoad& road)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxmeshsweep::BuildMeshCase(manager, *scene, c, kMeshName);
        const ryxoutcome::OutcomeMeshes before = ryxoutcome::OutcomeMeshCapture(*scene);
        const std::string path = Path(std::string("cell.") + YRyxExporter::GetFileFormatExtension(road.row));
        const ryxroad::RoadWrite written = ExportByRoad(manager, *scene, road, path);
        if (!written.written) return written.error.empty() ? "refused without a reason" : "refused";
        YRyxSdkManager reader;
        YRyxScene* back = reader.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string read = ryxroad::RoadImport(reader, *back, road.row, path, scene, {}, &gave);
        if (!read.empty()) return "read failed: " + read;
        return Compared(before, *back, written.message + gave.message);
    }

    // The case written to a file, imported into the host, exported again and read.
    std::string PluginCell(const MeshCase& c)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxmeshsweep::BuildMeshCase(manager, *scene, c, kMeshName);
        const ryxoutcome::OutcomeMeshes before = ryxoutcome::OutcomeMeshCapture(*scene);
        const std::string first = Path("plugin_in.ryx"), second = Path("plugin_out.ryx");
        const ryxroad::RoadWrite written = ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, first);
        if (!written.written) return "refused";
        m_out.str("");
        // what each command says, and its log (taken away, so that each run writes its own)
        const auto said = [this]
        {
            const std::string text = m_out.str() + m_errors + Log();
            std::filesystem::remove(Path("ryxsornlog.txt"));
            return text;
        };
        std::filesystem::remove(Path("ryxsornlog.txt"));
        if (!ImportIntoNewSession(first)) return "import failed: " + m_errors;
        std::string message = said();
        if (!ExportTo(second)) return "export failed: " + m_errors;
        message += said();
        YRyxSdkManager reader;
        YRyxScene* back = reader.CreateYRyxScene();
        const std::string read = ryxroad::RoadImport(reader, *back, YRyxExporter::eRyxBinary, second, nullptr);
        if (!read.empty()) return "read failed: " + read;
        return Compared(before, *back, message);
    }

    // The other build's cells: the cases in one sorn session of that build, each case's mesh named
    // after its place, imported into a new scene and exported again; a cell's message is what the
    // session said on the lines that name its mesh.
    std::vector<std::string> SessionCells(int build, const std::vector<MeshCase>& cases)
    {
        const std::string folder = Path("plugin" + std::to_string(build));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> cells(cases.size()), commands = {"RYXImportShowUI -v false", "RYXExportShowUI -v false"};
        std::vector<ryxoutcome::OutcomeMeshes> before(cases.size());
        const auto in = [&](size_t i) { return folder + "/in" + std::to_string(i) + ".ryx"; };
        const auto out = [&](size_t i) { return folder + "/out" + std::to_string(i) + ".ryx"; };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            ryxmeshsweep::BuildMeshCase(manager, *scene, cases[i], kMeshName + std::to_string(i));
            before[i] = ryxoutcome::OutcomeMeshCapture(*scene);
            if (!ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, in(i)).written)
                cells[i] = "refused";
            else
                commands.insert(commands.end(), {"file -new", "RYXImport -f " + SornQuote(in(i)), "RYXExport -f " + SornQuote(out(i))});
        }
        const SornSessionOutcome run = RunSornSession(build, folder, "", commands);
        std::vector<std::string> lines;
        std::istringstream said(run.out + "\n" + run.err + "\n" + run.log);
        for (std::string line; std::getline(said, line);)
            lines.push_back(line);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            if (!cells[i].empty()) continue;
            if (run.status != 0)
            {
                cells[i] = "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
                continue;
            }
            const std::string quoted = "\"" + std::string(kMeshName) + std::to_string(i) + "\"";
            std::string message;
            for (const std::string& line : lines)
                if (line.find(quoted) != std::string::npos) message += line + "\n";
            YRyxSdkManager reader;
            YRyxScene* back = reader.CreateYRyxScene();
            const std::string read = ryxroad::RoadImport(reader, *back, YRyxExporter::eRyxBinary, out(i), nullptr);
            cells[i] = !read.empty() ? "read failed: " + read : Compared(before[i], *back, message);
        }
        return cells;
    }
};

TEST_F(MeshLayerSweep, EveryLayerElementOfEveryShapeComesBackOrIsNamed)
{
    SweepTable table("Mesh layers: meshes × roads", "mesh");
    table.Holding({"same", "named", "refused"});
    const std::vector<MeshCase> cases = ryxmeshsweep::MeshCases();
    std::string failing;
    // The slice: every ninth case (each shape, kind, mapping and reference among them), the meshes
    // of every kind at once and those of a textured later layer.
    std::vector<MeshCase> chosen;
    for (size_t i = 0; i < cases.size(); ++i)
        if (SweepTable::Full() || i % 9 == 0 || cases[i].kind == ryxoutcome::eOutcomeMeshKinds || cases[i].texturedLater)
            chosen.push_back(cases[i]);
    // the build 6.5 in this process, the build 6.0 in a sorn session of its own
    const std::vector<std::string> build60 = SessionCells(60, chosen);
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        const MeshCase& c = chosen[i];
        const std::string row = c.Name();
        std::vector<std::pair<std::string, std::string>> cells;
        for (int road = 0; road < ryxmeshsweep::eSdkRoadCount; ++road)
            cells.push_back({ryxmeshsweep::kSdkRoadNames[road], SdkCell(c, road)});
        for (const FileRoad& road : kFileRoads)
            cells.push_back({road.name, FileCell(c, road)});
        cells.push_back({"plug-in 6.5", PluginCell(c)});
        cells.push_back({"plug-in 6.0", build60[i]});
        for (auto& [column, cell] : cells)
        {
            if (table.Passes(cell)) continue;
            if (IsOpen(column, cell))
                cell = "open: " + cell;
            else
                failing += row + " × " + column + ": " + cell + "\n";
        }
        for (const auto& [column, cell] : cells)
            table.Set(row, column, cell);
    }
    EXPECT_EQ(failing, "");
}

// The host's own meshes (HostMeshCases) exported and imported again (host → file → host), with the
// hard-edge options off and on, both builds: each corner judged from the host's mesh before and after.
TEST_F(MeshLayerSweep, HostMadeMeshesComeBackOrAreNamed)
{
    SweepTable table("Mesh layers: host-made meshes × roads", "mesh");
    table.Holding({"same", "named"});
    const std::vector<HostMeshCase> cases = HostMeshCases();
    const std::string scene = HostMeshScene(cases);
    Build(scene);
    ASSERT_FALSE(HasFatalFailure());
    const ryxoutcome::OutcomeMeshes before = HostMeshCapture();
    ASSERT_EQ(before.size(), cases.size());
    const std::string file = Path("host.ryx");
    std::string failing;
    for (int build : {65, 60})
        for (bool hard : {false, true})
        {
            const std::string column = "plug-in " + std::string(build == 65 ? "6.5" : "6.0") + ", hard edges " +
                                       (hard ? "on" : "off");
            const std::vector<std::string> options = {
                "RYXImportShowUI -v false", "RYXExportShowUI -v false",
                std::string("RYXExportHardEdges -v ") + (hard ? "true" : "false"),
                std::string("RYXImportHardEdges -v ") + (hard ? "true" : "false")};
            std::string said, listing, failed;
            if (build == 65)
            {
                Build(scene);
                for (const std::string& option : options)
                    EXPECT_TRUE(RunCommand(option)) << option << ": " << m_errors;
                m_out.str("");
                std::filesystem::remove(Path("ryxsornlog.txt"));
                if (!ExportTo(file)) failed = "export failed: " + m_errors;
                said = m_out.str() + m_errors + Log();
                std::filesystem::remove(Path("ryxsornlog.txt"));
                if (failed.empty() && !ImportIntoNewSession(file)) failed = "import failed: " + m_errors;
                said += m_out.str() + m_errors + Log();
            }
            else
            {
                const std::string folder = Path("host60" + std::string(hard ? "hard" : ""));
                std::filesystem::remove_all(folder);
                std::filesystem::create_directories(folder);
                ryxsweep::WriteBytes(folder + "/host.sorn", scene);
                std::vector<std::string> commands = options;
                commands.insert(commands.end(), {"RYXExport -f host.ryx", "file -new -f", "RYXImport -f host.ryx",
                                                 "sornListScene"});
                const SornSessionOutcome run = RunSornSession(60, folder, folder + "/host.sorn", commands);
                said = run.out + run.err + run.log;
                // the listing: its lines from the last "units" on
                const size_t found = run.out.rfind("\nunits ");
                const size_t at = found != std::string::npos ? found + 1 : run.out.starts_with("units ") ? 0 : found;
                std::string error;
                NewSession();
                if (run.status != 0)
                    failed = "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
                else if (at == std::string::npos || !HSceneFile::load(run.out.substr(at), error))
                    failed = "no scene listed: " + error;
            }
            const ryxoutcome::OutcomeMeshes after = HostMeshCapture();
            for (size_t i = 0; i < cases.size(); ++i)
            {
                const std::string name = "host" + std::to_string(i);
                // the lines that name the mesh's node or its shape, as the node's
                std::string message;
                std::istringstream lines(said);
                for (std::string line; std::getline(lines, line);)
                    if (line.find("\"" + name + "\"") != std::string::npos ||
                        line.find("\"" + name + "Shape\"") != std::string::npos)
                        message += "\"" + name + "\": " + line + "\n";
                ryxoutcome::OutcomeMeshes mine, back;
                mine[name] = before.at(name);
                if (after.count(name)) back[name] = after.at(name);
                std::string cell = !failed.empty() ? failed
                                                   : ryxoutcome::OutcomeMeshVerdict(
                                                         ryxoutcome::OutcomeMeshCompare(mine, back), message);
                if (!table.Passes(cell))
                {
                    if (IsOpen(column, cell))
                        cell = "open: " + cell;
                    else
                        failing += cases[i].Name() + " × " + column + ": " + cell + "\n";
                }
                table.Set(cases[i].Name(), column, cell);
            }
        }
    EXPECT_EQ(failing, "");
}

// A badly formed layer element (an index past its array, an array shorter than its mapping needs):
// every file road's write names it, or refuses with the reason; where the file read back gives less
// than the mesh held, the read (a file of another program's) names it as well.
TEST_F(MeshLayerSweep, ABadlyFormedElementIsNamedByEveryRoad)
{
    using E = YRyxLayerElement;
    struct Case
    {
        const char* name;
        int kind, mapping, reference;
        std::function<void(YRyxLayer&)> spoil;
    };
    const Case cases[] = {
        {"a UV index past its array", ryxoutcome::eOutcomeUVs, E::eByPolygonVertex, E::eIndexToDirect,
         [](YRyxLayer& l) { l.GetUVs()->mIndexArray[3] = 99; }},
        {"a direct UV array shorter than the corners", ryxoutcome::eOutcomeUVs, E::eByPolygonVertex, E::eDirect,
         [](YRyxLayer& l) { l.GetUVs()->mDirectArray.SetCount(l.GetUVs()->mDirectArray.GetCount() - 2); }},
        {"normals by point, one short", ryxoutcome::eOutcomeNormals, E::eByControlPoint, E::eDirect,
         [](YRyxLayer& l) { l.GetNormals()->mDirectArray.SetCount(l.GetNormals()->mDirectArray.GetCount() - 1); }},
        {"a normal index array shorter than the corners", ryxoutcome::eOutcomeNormals, E::eByPolygonVertex,
         E::eIndexToDirect, [](YRyxLayer& l) { l.GetNormals()->mIndexArray.SetCount(l.GetNormals()->mIndexArray.GetCount() - 3); }},
        {"a colour index below none", ryxoutcome::eOutcomeColors, E::eByPolygon, E::eIndexToDirect,
         [](YRyxLayer& l) { l.GetVertexColors()->mIndexArray[0] = -7; }},
        {"a material index past the materials", ryxoutcome::eOutcomeMaterials, E::eByPolygon, E::eIndexToDirect,
         [](YRyxLayer& l) { l.GetMaterials()->mIndexArray[1] = 9; }},
    };
    std::string failing;
    for (const Case& c : cases)
        for (const FileRoad& road : kFileRoads)
        {
            const std::string where = std::string(c.name) + " × " + road.name + ": ";
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            YRyxNode* node = ryxmeshsweep::BuildMeshCase(manager, *scene, {ryxmeshsweep::eShapeConcave, c.kind, c.mapping, c.reference},
                                                         kMeshName);
            c.spoil(*node->GetMesh()->GetLayer(0));
            const ryxoutcome::OutcomeMeshes before = ryxoutcome::OutcomeMeshCapture(*scene);
            const std::string path = Path(std::string("spoilt.") + YRyxExporter::GetFileFormatExtension(road.row));
            const ryxroad::RoadWrite written = ExportByRoad(manager, *scene, road, path);
            if (!written.written)
            {
                if (written.error.empty()) failing += where + "refused without a reason\n";
                continue;
            }
            const auto names = [](const std::string& message)
            {
                return message.find(std::string("\"") + kMeshName + "\"") != std::string::npos &&
                       message.find("badly formed") != std::string::npos;
            };
            if (!names(written.message)) failing += where + "the write does not name it: " + written.message + "\n";
            YRyxSdkManager reader;
            YRyxScene* back = reader.CreateYRyxScene();
            ryxroad::RoadRead gave;
            const std::string read = ryxroad::RoadImport(reader, *back, road.row, path, scene, {}, &gave);
            if (!read.empty())
            {
                failing += where + "read failed: " + read + "\n";
                continue;
            }
            const std::string verdict = Compared(before, *back, "");
            // the formats that hold the element: a read that gives less than the file (a value lost
            // or none) says so itself
            const bool holds = road.row <= YRyxExporter::eRyx5Ascii;
            const bool less = verdict.find(" lost") != std::string::npos || verdict.find("became (none)") != std::string::npos;
            if (holds && less && !names(gave.message))
                failing += where + "the read gives less without a word (" + verdict + "): " + gave.message + "\n";
        }
    EXPECT_EQ(failing, "");
}

// A mesh without polygons, alone at the top and under a group beside a mesh that has some, comes
// back from each file road or is named by the write's message as not coming back (never as coming
// back elsewhere).
TEST_F(MeshLayerSweep, AnEmptyMeshComesBackOrIsNamed)
{
    for (const FileRoad& road : kFileRoads)
    {
        SCOPED_TRACE(road.name);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* group = manager.CreateYRyxNode("group");
        scene->GetRootNode()->AddChild(group);
        ryxmeshsweep::BuildMeshCase(manager, *scene, MeshCase{}, kMeshName);
        for (const char* name : {"empty", "inner"})
        {
            YRyxNode* node = manager.CreateYRyxNode(name);
            node->SetNodeAttribute(manager.CreateYRyxMesh());
            (*name == 'e' ? scene->GetRootNode() : group)->AddChild(node);
        }
        const std::string path = Path(std::string("empty.") + YRyxExporter::GetFileFormatExtension(road.row));
        const ryxroad::RoadWrite written = ryxroad::RoadExport(manager, *scene, road.row, path);
        ASSERT_TRUE(written.written) << written.error;
        YRyxSdkManager reader;
        YRyxScene* back = reader.CreateYRyxScene();
        ASSERT_EQ(ryxroad::RoadImport(reader, *back, road.row, path, scene), "");
        for (const char* name : {"empty", "inner"})
        {
            const std::string quoted = "\"" + std::string(name) + "\"";
            bool found = false;
            for (YRyxNode* node : ryxoutcome::RoadNodes(*back))
                found = found || (ryxoutcome::RoadBareName(node->GetNameWithoutNameSpacePrefix().ToChars()) == name &&
                                  node->GetMesh());
            std::string lines;
            std::istringstream message(written.message);
            for (std::string line; std::getline(message, line);)
                if (line.find(quoted) != std::string::npos) lines += line + "\n";
            if (found) continue;
            EXPECT_NE(lines, "") << name << " is lost unnamed: " << written.message;
            EXPECT_EQ(lines.find("come back at the top"), std::string::npos) << lines;
        }
    }
}

} // namespace
