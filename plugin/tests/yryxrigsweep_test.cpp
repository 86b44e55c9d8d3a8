// Every rig of the rig sweep (yryxrigsweep.h) through every exporter row that writes a mesh or a
// skeleton and back through the importer, and through the SDK's own copies: the scene read back (or
// copied) is captured whole with its rig (io/tests/yryxoutcome.h: the deformed points at the bind, at
// a moved pose and at blend weights 0, 0.5 and 1, the weights, the bind matrices and the poses) and
// classified as the road sweep does: it comes back, or the format has no place for what differs and
// the README's list says so, or the write's or read's message names it.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/yryxrigsweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
