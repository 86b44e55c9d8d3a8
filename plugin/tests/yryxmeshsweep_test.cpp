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

#include <gtest/gtest.h>

#include <filesystem>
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
        ryxroad::RoadAsk ask;
        if (road.triangulate >= 0)
            ask.adjust = [&road](YStreamOptions* options)
            { static_cast<YStreamOptionsBase*>(options)->SetOption(2, road.triangulate); };
        const ryxroad::RoadWrite written = ryxroad::RoadExport(manager, *scene, road.row, path, ask);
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
    // The slice: every ninth case (each shape, kind, mapping and reference among them) and the
    // meshes of every kind at once.
    std::vector<MeshCase> chosen;
    for (size_t i = 0; i < cases.size(); ++i)
        if (SweepTable::Full() || i % 9 == 0 || cases[i].kind == ryxoutcome::eOutcomeMeshKinds)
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
