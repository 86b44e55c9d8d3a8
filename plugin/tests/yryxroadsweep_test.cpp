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

class RoadSweep : public RoadPoolTest
{
protected:
    // The files of the importer row's extension that other writers and the project's own tests hold
    // (small ones, none that must fail).
    static std::vector<std::string> SampleFiles(int row)
    {
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        const std::string source = std::filesystem::path(RYX_README).parent_path().string();
        return ryxoutcome::RoadSampleFiles(extension, {std::string(RYX_CORPUS_DIR) + "/" + extension, source + "/mocap/tests/data",
                                                       source + "/formats3d/tests/data",
                                                       source + "/formats3d/tests/data/" + extension});
    }

    struct RoadSweepTrip
    {
        ryxroad::RoadCapture before, first, second;
        std::string written; // "" or why the first write failed
        std::string read;    // "" or why the first read failed
        std::string again;   // "" or why the second write or read failed
        std::string message; // the first write's and read's
    };

    // The scene read back whole: its capture, with the take list its file gives the importer.
    static ryxroad::RoadCapture Captured(YRyxScene& scene, const ryxroad::RoadTimes& times, const std::string& current,
                                         const ryxroad::RoadRead& gave, const std::string& folder)
    {
        ryxroad::RoadCapture capture = ryxroad::RoadCaptureScene(scene, times, current, {}, folder);
        ryxroad::RoadAddTakeIndex(capture, gave.takes, times, current);
        return capture;
    }

    // One scene through the row: built, written, read, written again and read again.
    RoadSweepTrip Trip(int row, int index, const std::string& rowFolder)
    {
        const std::string folder = rowFolder + "/" + std::to_string(index);
        RoadSweepTrip trip;
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        const std::vector<std::string> fileTakes = BuildPoolScene(source, *original, index);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*original);
        const std::string current = original->GetCurrentTakeName();
        trip.before = ryxroad::RoadCaptureScene(*original, times, current);
        // the file's take list is the scene's takes in the scene's order; of a scene read from a file,
        // that file's
        ryxroad::RoadAddTakeIndex(trip.before, fileTakes.empty() ? ryxroad::RoadTakeNames(*original) : fileTakes,
                                  times, current);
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
        ryxroad::RoadRead gave;
        trip.read = ryxroad::RoadImport(firstManager, *first, row, path, original, {}, &gave);
        trip.message += "\n" + gave.message;
        if (!trip.read.empty()) return trip;
        std::map<std::string, long long> shifts;
        trip.first = ryxroad::RoadCaptureReadBack(*first, trip.before, times, current, gave.takes, folder + "/first", &shifts);
        const std::string again = folder + "/second/scene." + extension;
        const ryxroad::RoadWrite rewrite = ryxroad::RoadExport(firstManager, *first, row, again);
        if (!rewrite.written)
        {
            trip.again = "not written again: " + rewrite.error;
            return trip;
        }
        YRyxSdkManager secondManager;
        YRyxScene* second = secondManager.CreateYRyxScene();
        ryxroad::RoadRead gaveAgain;
        trip.again = ryxroad::RoadImport(secondManager, *second, row, again, first, {}, &gaveAgain);
        if (trip.again.empty())
        {
            trip.second = ryxroad::RoadCaptureScene(*second, times, current, shifts, folder + "/second");
            ryxroad::RoadAddTakeIndex(trip.second, gaveAgain.takes, times, current);
        }
        return trip;
    }

    // The sweep scene written through the row with what is asked into the folder as "scene.EXT" and
    // read back, the file first moved to the folder "moved" beside it and the texture's image taken
    // away when asked: the outcome, its messages and folders with the folder's path as "FOLDER".
    ryxoutcome::Outcome Work(int row, const std::string& folder, const ryxroad::RoadAsk& ask, bool moveAway)
    {
        ryxoutcome::Outcome outcome;
        std::filesystem::create_directories(folder);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, m_texture);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        const std::string current = scene->GetCurrentTakeName();
        const std::string file = std::string("scene.") + YRyxExporter::GetFileFormatExtension(row);
        outcome.folderBefore = ryxoutcome::OutcomeFolderOf(folder);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, folder + "/" + file, ask);
        outcome.messages = write.message;
        if (!write.written)
        {
            outcome.failed = "not written: " + write.error;
            outcome.folder = ryxoutcome::OutcomeFolderOf(folder);
            return outcome;
        }
        std::string read = folder;
        if (moveAway)
        {
            read = folder + "/moved";
            std::filesystem::create_directory(read);
            std::filesystem::rename(folder + "/" + file, read + "/" + file);
            std::filesystem::rename(m_texture, m_texture + ".away");
        }
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string fault = ryxroad::RoadImport(readManager, *back, row, read + "/" + file, scene, ask, &gave);
        outcome.messages += "\n" + gave.message;
        if (!fault.empty()) outcome.failed = "not read: " + fault;
        // what the scene read finds of its images while the file stands alone
        outcome.scene = Captured(*back, times, current, gave, read);
        outcome.folder = ryxoutcome::OutcomeFolderOf(read);
        if (moveAway) std::filesystem::rename(m_texture + ".away", m_texture);
        return outcome;
    }

    // Embedded media asked: the file moved alone (its texture gone from where the scene named it)
    // reads back as the plain write reads in place, its images with their bytes, or the write says it
    // embeds nothing.
    std::string Embed(int row, const std::string& folder)
    {
        const ryxoutcome::Outcome plain = Work(row, folder + "/plain", {}, false);
        ryxroad::RoadAsk ask;
        ask.embed = true;
        const ryxoutcome::Outcome embedded = Work(row, folder + "/embedded", ask, true);
        ryxoutcome::OutcomeOptions options;
        options.replace = {{folder + "/embedded/moved", folder + "/plain"}, {folder + "/embedded", folder + "/plain"}};
        // the folder a write embeds media into is what embedding makes
        options.passOver = {"folder", "file mode"};
        std::vector<ryxroad::RoadDifference> differences = ryxoutcome::OutcomeCompare(plain, embedded, options);
        // a write that says it embedded nothing names the images the file moved alone goes without
        size_t named = 0;
        if (ryxroad::RoadLower(embedded.messages).find("embed") != std::string::npos)
            named = std::erase_if(differences,
                                  [](const ryxroad::RoadDifference& difference)
                                  {
                                      return difference.aspect == "media" || difference.aspect == "texture" ||
                                             difference.aspect == "material" || difference.aspect == "material value";
                                  });
        const std::string verdict = ryxoutcome::OutcomeVerdict(differences, embedded);
        return verdict != "same" ? verdict : named > 0 ? "named" : "comes back";
    }

    // A password given to the exporter and the importer before (or after) Initialize: the file needs
    // it and reads back with it as the plain write reads, or the write refused it for a format that
    // cannot hold one, writing nothing.
    std::string Password(int row, bool first, const std::string& folder)
    {
        const std::string name = first ? "/locked_first" : "/locked_after";
        const ryxoutcome::Outcome plain = Work(row, folder + name + "_plain", {}, false);
        ryxroad::RoadAsk ask;
        ask.password = "Open Sesame 7";
        ask.passwordFirst = first;
        const ryxoutcome::Outcome locked = Work(row, folder + name, ask, false);
        const std::string path = folder + name + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        if (locked.failed.starts_with("not written"))
            return ryxroad::RoadLower(locked.failed).find("password") == std::string::npos ? locked.failed
                   : locked.folder != locked.folderBefore                                   ? "refused, but wrote"
                                                                                           : "no place";
        {
            YRyxSdkManager open;
            YRyxScene* read = open.CreateYRyxScene();
            if (ryxroad::RoadImport(open, *read, row, path, nullptr).empty()) return "reads without the password";
        }
        ryxoutcome::OutcomeOptions options;
        options.replace = {{folder + name, folder + name + "_plain"}};
        // the file itself holds the password: what else is left, and the scene read, are the plain work's
        ryxoutcome::Outcome plainLeft = plain, lockedLeft = locked;
        const std::string file = std::string("scene.") + YRyxExporter::GetFileFormatExtension(row);
        plainLeft.folder.erase(file);
        lockedLeft.folder.erase(file);
        const std::string verdict =
            ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(plainLeft, lockedLeft, options), lockedLeft);
        return verdict == "same" ? "comes back" : verdict;
    }

    // Every cell of the row, joined.
    std::string RunRow(int row)
    {
        const std::string folder = Path("row_" + std::to_string(row));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<RoadSweepTrip> trips;
        std::set<std::string> places;
        for (int index = 0; index < ryxroad::eRoadPoolCount; ++index)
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
        cells += Password(row, true, folder) + kRoadSweepSeparator;
        cells += Password(row, false, folder);
        std::filesystem::remove_all(folder);
        return cells;
    }

    ryxsweep::PinnedFiles m_pinned;
};

// Every row; without RYX_SWEEP_FULL, a slice the CI run can afford: the version 6 and version 5 binary
// rows, DXF, 3DS and OBJ.
TEST_F(RoadSweep, EveryRowBringsThePoolBack)
{
    // the pool holds what its rows claim: keys in a take of the user's, but for the still scene and the set
    for (int index = 0; index < ryxroad::eRoadPoolCount; ++index)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildPoolScene(manager, *scene, index);
        const ryxroad::RoadCapture capture =
            ryxroad::RoadCaptureScene(*scene, ryxroad::RoadSampleTimes(*scene), scene->GetCurrentTakeName());
        const bool keyed = std::any_of(capture.begin(), capture.end(),
                                       [](const auto& entry) { return entry.first.find("|curve ") != std::string::npos; });
        EXPECT_EQ(keyed, index != ryxroad::eRoadPoolTextured && index != ryxroad::eRoadPoolStill &&
                             index != ryxroad::eRoadPoolPluginStill)
            << ryxroad::kRoadPoolNames[index];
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
        if (cells.size() != size_t(2 * ryxroad::eRoadPoolCount + eRoadSweepOptionCount))
        {
            scenes.Set(row, ryxroad::kRoadPoolNames[0], results[i]);
            ADD_FAILURE() << row << ": " << results[i];
            continue;
        }
        for (int s = 0; s < ryxroad::eRoadPoolCount; ++s)
        {
            scenes.Set(row, ryxroad::kRoadPoolNames[s], cells[size_t(s)]);
            second.Set(row, ryxroad::kRoadPoolNames[s], cells[size_t(ryxroad::eRoadPoolCount + s)]);
            EXPECT_TRUE(scenes.Passes(cells[size_t(s)])) << row << " × " << ryxroad::kRoadPoolNames[s] << ": " << cells[size_t(s)];
            EXPECT_TRUE(second.Passes(cells[size_t(ryxroad::eRoadPoolCount + s)]))
                << row << " × " << ryxroad::kRoadPoolNames[s] << ", second trip: " << cells[size_t(ryxroad::eRoadPoolCount + s)];
        }
        for (int o = 0; o < eRoadSweepOptionCount; ++o)
        {
            const std::string& cell = cells[size_t(2 * ryxroad::eRoadPoolCount + o)];
            options.Set(row, kRoadSweepOptionNames[o], cell);
            EXPECT_TRUE(options.Passes(cell)) << row << " × " << kRoadSweepOptionNames[o] << ": " << cell;
        }
    }
}

} // namespace
