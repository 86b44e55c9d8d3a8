// Every exporter row × a pool of scenes: written, read back through the importer row that reads the
// row's files and compared (yryxroadsweep.h says how a cell is classified), then written and read a
// second time, which changes nothing. Each row is also asked to embed the media and given a password
// before or after Initialize. The rows are the exporter's own and the pool's places are learnt from
// the readers, so a row registered later joins the tables.
#include "foundation/tests/sweeptable.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxroadsweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The pool, in the table's order.
enum RoadSweepScene
{
    eRoadSweepMotion,   // the fault sweeps' scene: a keyed skeleton, keyed markers, a textured box
    eRoadSweepPlugin,   // the plug-in's file of a host rig (rotate orders, joint orients, keys)
    eRoadSweepOrients,  // joint orients, every rotate order, pivots
    eRoadSweepLimits,   // limits on one axis only
    eRoadSweepTangents, // every tangent kind, auto keys between the others
    eRoadSweepTextured, // textured meshes and a textured NURBS surface
    eRoadSweepTakes,    // two takes
    eRoadSweepStill,    // no animation
    eRoadSweepSceneCount
};

const char* const kRoadSweepSceneNames[eRoadSweepSceneCount] = {
    "sweep scene", "plug-in's file", "orients, orders, pivots", "one-axis limits",
    "tangent kinds", "textured set",  "two takes",              "still"};

// The options asked of each row, in the third table's order.
enum RoadSweepOption
{
    eRoadSweepEmbed,
    eRoadSweepPasswordFirst,
    eRoadSweepPasswordAfter,
    eRoadSweepOptionCount
};

const char* const kRoadSweepOptionNames[eRoadSweepOptionCount] = {"embedded media", "password before Initialize",
                                                                  "password after Initialize"};

// Cells of one row, in one line (the forked sweep's cell): the scenes', the second trips', the options'.
constexpr char kRoadSweepSeparator = '\x1f';

class RoadSweep : public RyxSornRoundTripTest
{
protected:
    void SetUp() override
    {
        RyxSornRoundTripTest::SetUp();
        if (HasFatalFailure()) return;
        m_texture = ryxsweep::PrepareFolder(m_dir);
        Build(kRoundTripJointScene);
        if (HasFatalFailure()) return;
        m_pluginFile = Path("plugin_rig.ryx");
        ASSERT_TRUE(ExportTo(m_pluginFile)) << m_errors;
    }

    void BuildPoolScene(YRyxSdkManager& manager, YRyxScene& scene, int index)
    {
        switch (index)
        {
        case eRoadSweepMotion: ryxsweep::BuildScene(manager, scene, m_texture); break;
        case eRoadSweepPlugin: ryxroad::RoadImport(manager, scene, YRyxExporter::eRyxBinary, m_pluginFile, nullptr); break;
        case eRoadSweepOrients: ryxroad::BuildOrientScene(manager, scene); break;
        case eRoadSweepLimits: ryxroad::BuildLimitScene(manager, scene); break;
        case eRoadSweepTangents: ryxroad::BuildTangentScene(manager, scene); break;
        case eRoadSweepTextured: ryxroad::BuildTexturedScene(manager, scene, m_dir); break;
        case eRoadSweepTakes: ryxroad::BuildTakesScene(manager, scene); break;
        default: ryxroad::BuildStillScene(manager, scene); break;
        }
    }

    // The files of the importer row's extension that other writers and the project's own tests hold
    // (small ones, none that must fail).
    static std::vector<std::string> SampleFiles(int row)
    {
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        const std::string source = std::filesystem::path(RYX_README).parent_path().string();
        std::vector<std::string> files;
        for (const std::string& folder : {std::string(RYX_CORPUS_DIR) + "/" + extension, source + "/mocap/tests/data",
                                          source + "/formats3d/tests/data", source + "/formats3d/tests/data/" + extension})
        {
            std::error_code error;
            for (auto it = std::filesystem::directory_iterator(folder, error);
                 !error && it != std::filesystem::directory_iterator(); it.increment(error))
            {
                const std::string name = it->path().filename().string();
                std::string suffix = it->path().extension().string();
                for (char& c : suffix)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (suffix == "." + extension && name.find("_bad_") == std::string::npos && it->is_regular_file() &&
                    it->file_size() <= 160 * 1024)
                    files.push_back(it->path().string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    struct RoadSweepTrip
    {
        ryxroad::RoadCapture before, first, second;
        std::string written; // "" or why the first write failed
        std::string read;    // "" or why the first read failed
        std::string again;   // "" or why the second write or read failed
        std::string message;
    };

    // One scene through the row: built, written, read, written again and read again.
    RoadSweepTrip Trip(int row, int index, const std::string& rowFolder)
    {
        const std::string folder = rowFolder + "/" + std::to_string(index);
        RoadSweepTrip trip;
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        BuildPoolScene(source, *original, index);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*original);
        const std::string current = original->GetCurrentTakeName();
        trip.before = ryxroad::RoadCaptureScene(*original, times, current);
        // both trips' files of one name, in folders of their own: a reader may name a node after its file
        std::filesystem::create_directories(folder + "/first");
        std::filesystem::create_directories(folder + "/second");
        const std::string path = folder + "/first/scene." + extension;
        const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *original, row, path);
        trip.message = write.message;
        if (!write.written)
        {
            trip.written = write.error;
            if (trip.written.empty()) trip.written = " "; // refused without a word
            return trip;
        }
        YRyxSdkManager firstManager;
        YRyxScene* first = firstManager.CreateYRyxScene();
        trip.read = ryxroad::RoadImport(firstManager, *first, row, path, original);
        if (!trip.read.empty()) return trip;
        trip.first = ryxroad::RoadCaptureScene(*first, times, current);
        // a take that came back at another time is compared where it went; its start is a difference
        // (when its keys went along: a format may keep the keys where they were and the start alone)
        std::map<std::string, long long> shifts = ryxroad::RoadShifts(trip.before, trip.first);
        if (!shifts.empty())
        {
            ryxroad::RoadCapture shifted = ryxroad::RoadCaptureScene(*first, times, current, shifts);
            if (ryxroad::RoadCompare(trip.before, shifted).size() < ryxroad::RoadCompare(trip.before, trip.first).size())
                trip.first = std::move(shifted);
            else
                shifts.clear();
        }
        const std::string again = folder + "/second/scene." + extension;
        const ryxroad::RoadWrite rewrite = ryxroad::RoadExport(firstManager, *first, row, again);
        if (!rewrite.written)
        {
            trip.again = "not written again: " + rewrite.error;
            return trip;
        }
        YRyxSdkManager secondManager;
        YRyxScene* second = secondManager.CreateYRyxScene();
        trip.again = ryxroad::RoadImport(secondManager, *second, row, again, first);
        if (trip.again.empty()) trip.second = ryxroad::RoadCaptureScene(*second, times, current, shifts);
        return trip;
    }

    // Embedded media asked: the file moved alone (its texture gone from where the scene named it)
    // reads back with the image, or the write said it embeds nothing.
    std::string Embed(int row, const std::string& folder)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, m_texture);
        const std::string file = std::string("embed.") + YRyxExporter::GetFileFormatExtension(row);
        ryxroad::RoadAsk ask;
        ask.embed = true;
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, folder + "/" + file, ask);
        const bool said = ryxroad::RoadLower(write.message + write.error).find("embed") != std::string::npos;
        if (!write.written) return said ? "named" : "not written: " + write.error;
        const std::string moved = folder + "/moved";
        std::filesystem::create_directory(moved);
        std::filesystem::rename(folder + "/" + file, moved + "/" + file);
        std::filesystem::rename(m_texture, m_texture + ".away");
        YRyxSdkManager readManager;
        YRyxScene* read = readManager.CreateYRyxScene();
        const std::string fault = ryxroad::RoadImport(readManager, *read, row, moved + "/" + file, scene);
        std::filesystem::rename(m_texture + ".away", m_texture);
        bool carried = false;
        const std::string image = ryxsweep::ReadBytes(m_texture);
        for (const std::string& entry : ryxsweep::Entries(moved))
            if (entry != file && std::filesystem::is_regular_file(moved + "/" + entry) &&
                ryxsweep::ReadBytes(moved + "/" + entry) == image)
                carried = true;
        if (carried && fault.empty()) return "comes back";
        if (said) return "named";
        return fault.empty() ? "not embedded, nothing said" : "not read: " + fault;
    }

    // A password given to the exporter and the importer before (or after) Initialize: the file needs
    // it and reads back with it, or the write refused it for a format that cannot hold one.
    std::string Password(int row, bool first, const std::string& folder, const std::set<std::string>& places)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, m_texture);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        const std::string current = scene->GetCurrentTakeName();
        const ryxroad::RoadCapture before = ryxroad::RoadCaptureScene(*scene, times, current);
        const std::string path = folder + "/locked_" + (first ? "first." : "after.") +
                                 YRyxExporter::GetFileFormatExtension(row);
        ryxroad::RoadAsk ask;
        ask.password = "Open Sesame 7";
        ask.passwordFirst = first;
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, path, ask);
        if (!write.written)
            return ryxroad::RoadLower(write.error).find("password") != std::string::npos ? "no place"
                                                                                        : "not written: " + write.error;
        {
            YRyxSdkManager open;
            YRyxScene* read = open.CreateYRyxScene();
            if (ryxroad::RoadImport(open, *read, row, path, scene).empty()) return "reads without the password";
        }
        YRyxSdkManager open;
        YRyxScene* read = open.CreateYRyxScene();
        const std::string fault = ryxroad::RoadImport(open, *read, row, path, scene, ask);
        if (!fault.empty()) return "not read with the password: " + fault;
        return ryxroad::RoadClassify(row, ryxroad::RoadCompare(before, ryxroad::RoadCaptureScene(*read, times, current)),
                                     places, write.message);
    }

    // Every cell of the row, joined.
    std::string RunRow(int row)
    {
        const std::string folder = Path("row_" + std::to_string(row));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<RoadSweepTrip> trips;
        std::set<std::string> places;
        for (int index = 0; index < eRoadSweepSceneCount; ++index)
        {
            trips.push_back(Trip(row, index, folder));
            if (trips.back().written.empty() && trips.back().read.empty())
                ryxroad::RoadAddPlaces(places, trips.back().first, &trips.back().before);
        }
        for (const std::string& sample : SampleFiles(row))
        {
            if (ryxsweep::ImporterRowOf(row) == YRyxImporter::eAcclaimAmc) break; // needs its skeleton
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            if (!ryxroad::RoadImport(manager, *scene, row, sample, nullptr).empty()) continue;
            ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
            for (auto& [take, list] : times)
                list.resize(std::min<size_t>(list.size(), 5));
            ryxroad::RoadAddPlaces(places, ryxroad::RoadCaptureScene(*scene, times, scene->GetCurrentTakeName()), nullptr);
        }
        std::string cells;
        for (const RoadSweepTrip& trip : trips)
        {
            std::string cell;
            if (!trip.written.empty())
            {
                // a refused scene of nothing the format holds has no place in it
                bool holds = false;
                for (const auto& [key, entry] : trip.before)
                    holds = holds || (entry.aspect == "node" && places.count("node " + entry.text));
                // a scene the writer refuses, saying why, is left whole for the user to set what it asks
                cell = !holds ? "no place" : trip.written == " " ? "not written, nothing said" : "refused";
            }
            else if (!trip.read.empty())
                cell = "not read: " + trip.read;
            else
                cell = ryxroad::RoadClassify(row, ryxroad::RoadCompare(trip.before, trip.first), places, trip.message);
            cells += cell + kRoadSweepSeparator;
        }
        for (const RoadSweepTrip& trip : trips)
        {
            std::string cell = "-";
            if (trip.written.empty() && trip.read.empty())
            {
                cell = trip.again;
                if (cell.empty())
                {
                    const std::vector<ryxroad::RoadDifference> differences = ryxroad::RoadCompare(trip.first, trip.second);
                    cell = differences.empty() ? "same" : differences.front().text;
                }
            }
            cells += cell + kRoadSweepSeparator;
        }
        cells += Embed(row, folder) + kRoadSweepSeparator;
        cells += Password(row, true, folder, places) + kRoadSweepSeparator;
        cells += Password(row, false, folder, places);
        std::filesystem::remove_all(folder);
        return cells;
    }

    std::string m_texture;
    std::string m_pluginFile;
    ryxsweep::PinnedFiles m_pinned;
};

// Every row; without RYX_SWEEP_FULL, a slice the CI run can afford: the version 6 and version 5 binary
// rows, DXF, 3DS and OBJ.
TEST_F(RoadSweep, EveryRowBringsThePoolBack)
{
    // the pool holds what its rows claim: keys in a take of the user's, but for the still scene and the set
    for (int index = 0; index < eRoadSweepSceneCount; ++index)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildPoolScene(manager, *scene, index);
        const ryxroad::RoadCapture capture =
            ryxroad::RoadCaptureScene(*scene, ryxroad::RoadSampleTimes(*scene), scene->GetCurrentTakeName());
        const bool keyed = std::any_of(capture.begin(), capture.end(),
                                       [](const auto& entry) { return entry.first.find("|curve ") != std::string::npos; });
        EXPECT_EQ(keyed, index != eRoadSweepTextured && index != eRoadSweepStill) << kRoadSweepSceneNames[index];
    }
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (SweepTable::Full() || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eRyx5Binary ||
            row == YRyxExporter::eAutocadDxf || row == YRyxExporter::e3DStudio3ds || row == YRyxExporter::eOstalObj)
            rows.push_back(row);
    const std::vector<std::string> results =
        ryxsweep::RunForked(rows.size(), [&](size_t i) { return RunRow(rows[i]); }, 600);

    const std::string slice = SweepTable::Full() ? "" : " (a slice of the rows)";
    SweepTable scenes("Exporter rows × the pool of scenes" + slice, "row");
    SweepTable second("Exporter rows × the pool of scenes, the second trip" + slice, "row");
    SweepTable options("Exporter rows × the options asked" + slice, "row");
    scenes.Holding({"comes back", "named", "no place", "refused"});
    second.Holding({"same"});
    options.Holding({"comes back", "named", "no place"});
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[i]);
        std::vector<std::string> cells;
        std::string rest = results[i];
        for (size_t at; (at = rest.find(kRoadSweepSeparator)) != std::string::npos; rest = rest.substr(at + 1))
            cells.push_back(rest.substr(0, at));
        cells.push_back(rest);
        if (cells.size() != size_t(2 * eRoadSweepSceneCount + eRoadSweepOptionCount))
        {
            scenes.Set(row, kRoadSweepSceneNames[0], results[i]);
            ADD_FAILURE() << row << ": " << results[i];
            continue;
        }
        for (int s = 0; s < eRoadSweepSceneCount; ++s)
        {
            scenes.Set(row, kRoadSweepSceneNames[s], cells[size_t(s)]);
            second.Set(row, kRoadSweepSceneNames[s], cells[size_t(eRoadSweepSceneCount + s)]);
            EXPECT_TRUE(scenes.Passes(cells[size_t(s)])) << row << " × " << kRoadSweepSceneNames[s] << ": " << cells[size_t(s)];
            EXPECT_TRUE(second.Passes(cells[size_t(eRoadSweepSceneCount + s)]))
                << row << " × " << kRoadSweepSceneNames[s] << ", second trip: " << cells[size_t(eRoadSweepSceneCount + s)];
        }
        for (int o = 0; o < eRoadSweepOptionCount; ++o)
        {
            const std::string& cell = cells[size_t(2 * eRoadSweepSceneCount + o)];
            options.Set(row, kRoadSweepOptionNames[o], cell);
            EXPECT_TRUE(options.Passes(cell)) << row << " × " << kRoadSweepOptionNames[o] << ": " << cell;
        }
    }
}

} // namespace
