// The time sweep through the plug-in, both builds in the stand-in host: a host scene in each of the
// host's time units, keyed on its frames, off them and with slow tangents, exported at each
// resampling rate and imported into a new host (host -> file -> host): its time unit, playback range
// and keys come back, or what the export and import said names what did not; and the time scene of
// the SDK in every time mode imported into a new host and exported again (file -> host -> file),
// judged as the SDK's rows are (yryxtimesweep.h) against the same work at 30 frames per second.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/yryxtimesweep.h"
#include "sornapi/hunits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using namespace ryxtime;

const int kTimeBuilds[] = {65, 60};

// The resampling rates a user sets: the coarsest the settings take (one an hour), rates whose period
// is longer than a curve, the film, video and game rates, and the finest.
const double kTimeResamplingRates[] = {1.0 / 3600.0, 0.5, 0.9, 1, 15, 23.976, 24, 25, 29.97, 30, 48, 50, 60, 100, 120, 1000};

// A host scene as the stand-in lists it: the time unit, the playback range (seconds) and the keys
// (seconds, value) of each curve by the plug it drives.
struct TimeHostScene
{
    int unit = 0;
    double first = 0.0, last = 0.0;
    std::map<std::string, std::vector<std::pair<double, double>>> keys;
};

// The host scenes of the listings in a session's output, in their order.
std::vector<TimeHostScene> TimeHostListings(const std::string& out)
{
    std::vector<TimeHostScene> scenes;
    std::map<std::string, std::vector<std::pair<double, double>>> curves;
    std::vector<std::pair<std::string, std::string>> links;
    const auto close = [&]
    {
        if (scenes.empty()) return;
        for (const auto& [curve, plug] : links)
            if (curves.count(curve)) scenes.back().keys[plug] = curves[curve];
        curves.clear();
        links.clear();
    };
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "units")
        {
            close();
            scenes.emplace_back();
            for (std::string flag; words >> flag;)
                if (flag == "-time") words >> scenes.back().unit;
                else words >> flag;
        }
        if (scenes.empty()) continue;
        const double perSecond = HTime::perSecond(HTime::Unit(scenes.back().unit));
        if (verb == "playback")
        {
            words >> scenes.back().first >> scenes.back().last;
            scenes.back().first /= perSecond;
            scenes.back().last /= perSecond;
        }
        std::string name;
        double time = 0.0, value = 0.0;
        if (verb == "key" && words >> name >> time >> value) curves[name].emplace_back(time, value);
        std::string from, to;
        if (verb == "connect" && words >> from >> to && from.size() > 7 && from.ends_with(".output"))
            links.emplace_back(from.substr(0, from.size() - 7), to);
    }
    close();
    return scenes;
}

// Seconds as the scene file writes them: enough digits to give the double back.
std::string TimeExact(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The host scene of the unit: a transform "mover" whose translation X is keyed on frames 1, 6, 11
// and 16 of the unit, its translation Y a third of a frame after them (linear), its translation Z
// with slow tangents at 0.5, 0.6 and 0.8 s, the playback range over frames 1 to 16.
std::string TimeHostSceneText(int unit)
{
    const double perSecond = HTime::perSecond(HTime::Unit(unit));
    std::string text = "units -time " + std::to_string(unit) + "\nplayback 1 16\ncurrentTime 1\nnode transform mover\n";
    const auto curve = [&text](const char* name, const char* plug, const std::vector<double>& times, int tangent)
    {
        text += std::string("curve ") + name + " -type 1\n";
        for (size_t k = 0; k < times.size(); ++k)
            text += std::string("key ") + name + " " + TimeExact(times[k]) + " " + std::to_string(1.5 * double(k) + (k % 2) * 0.25) +
                    " -in " + std::to_string(tangent) + " -out " + std::to_string(tangent) + "\n";
        text += std::string("connect ") + name + ".output |mover." + plug + "\n";
    };
    std::vector<double> onFrames, offFrames;
    for (int frame : {1, 6, 11, 16})
    {
        onFrames.push_back(frame / perSecond);
        offFrames.push_back((frame + 1.0 / 3.0) / perSecond);
    }
    curve("moverX", "translateX", onFrames, 2);
    curve("moverY", "translateY", offFrames, 2);
    curve("moverZ", "translateZ", {0.5, 0.6, 0.8}, 6);
    return text;
}

// True when a line of what was said holds every word (lower case).
bool TimeSaid(const std::string& said, const std::vector<std::string>& words)
{
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
    {
        const std::string lower = RoadLower(line);
        if (std::all_of(words.begin(), words.end(), [&lower](const std::string& word) { return lower.find(word) != std::string::npos; }))
            return true;
    }
    return false;
}

// The host scene after its trip against the scene as built: "comes back", "named" (what the export
// and import said names each difference), or the first difference not named.
std::string TimeHostVerdict(const TimeHostScene& before, const TimeHostScene& after, const std::string& said)
{
    std::vector<std::string> open;
    bool named = false;
    const auto judge = [&](bool same, const std::vector<std::vector<std::string>>& names, const std::string& what)
    {
        if (same) return;
        for (const std::vector<std::string>& words : names)
            if (TimeSaid(said, words))
            {
                named = true;
                return;
            }
        open.push_back(what);
    };
    judge(before.unit == after.unit, {{"time", "frames per second"}, {"time unit"}},
          "the time unit " + std::to_string(before.unit) + " came back " + std::to_string(after.unit));
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 + 1e-12 * std::fabs(a); };
    judge(near(before.first, after.first) && near(before.last, after.last), {{"playback"}},
          "the playback range " + RoadNumber(before.first) + " to " + RoadNumber(before.last) + " s came back " +
              RoadNumber(after.first) + " to " + RoadNumber(after.last) + " s");
    for (const auto& [plug, keys] : before.keys)
    {
        const auto found = after.keys.find(plug);
        const std::string attribute = plug.substr(plug.rfind('.') + 1);
        if (found == after.keys.end() || found->second.empty())
        {
            judge(false, {{attribute}}, plug + " came back without keys");
            continue;
        }
        const auto& back = found->second;
        if (plug.ends_with("translateZ"))
        {
            // slow tangents go as samples at the export's rate: they span the keys
            judge(back.front().first <= keys.front().first + 1e-9 && back.back().first >= keys.back().first - 1e-9,
                  {{attribute}}, plug + ": its samples from " + RoadNumber(back.front().first) + " to " +
                                     RoadNumber(back.back().first) + " s leave out its keys from " +
                                     RoadNumber(keys.front().first) + " to " + RoadNumber(keys.back().first) + " s");
            continue;
        }
        bool same = back.size() == keys.size();
        for (size_t k = 0; same && k < keys.size(); ++k)
            same = near(keys[k].first, back[k].first) && std::fabs(keys[k].second - back[k].second) <= 1e-9;
        judge(same, {{attribute}},
              plug + ": " + std::to_string(keys.size()) + " keys from " + RoadNumber(keys.front().first) + " s came back " +
                  std::to_string(back.size()) + " from " + RoadNumber(back.front().first) + " s");
    }
    if (open.empty()) return named ? "named" : "comes back";
    return open.front() + (open.size() > 1 ? " (+" + std::to_string(open.size() - 1) + " more)" : "");
}

class PluginTimeSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (!HasFatalFailure()) ryxsweep::PrepareFolder(m_dir);
    }

    // The unit's scene through the build at the resampling rate: exported by one session, imported
    // by a new one.
    std::string HostTrip(int build, int unit, double rate, const std::string& folder)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string scene = folder + "/scene.sorn", file = folder + "/out.ryx";
        ryxsweep::WriteBytes(scene, TimeHostSceneText(unit));
        const std::vector<std::string> quiet = {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                                                "RYXResamplingRate -v " + TimeExact(rate)};
        std::vector<std::string> commands = quiet;
        commands.insert(commands.end(), {"sornListScene", "RYXExport -f " + SornQuote(file)});
        const SornSessionOutcome exported = RunSornSession(build, folder, scene, commands);
        commands = quiet;
        commands.insert(commands.end(), {"RYXImport -f " + SornQuote(file), "sornListScene"});
        const SornSessionOutcome imported = RunSornSession(build, folder, "", commands);
        const std::vector<TimeHostScene> before = TimeHostListings(exported.out);
        const std::vector<TimeHostScene> after = TimeHostListings(imported.out);
        if (exported.status != 0 || before.size() != 1) return "the export ended " + std::to_string(exported.status) + ": " + exported.err.substr(0, 160);
        if (imported.status != 0 || after.size() != 1) return "the import ended " + std::to_string(imported.status) + ": " + imported.err.substr(0, 160);
        return TimeHostVerdict(before[0], after[0],
                               exported.out + exported.err + exported.log + imported.out + imported.err + imported.log);
    }

    // The SDK's time scene of the mode, written to a RYX file, imported by the build into a new host
    // and exported again; the trip of what it wrote, as the SDK's rows' trips are judged (the plug-in
    // names the scene's objects its own way: the plain trip shows that).
    TimeTrip FileTrip(int build, YTime::ETimeMode mode, const std::string& folder)
    {
        TimeTrip trip;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string in = folder + "/in.ryx", out = folder + "/out.ryx";
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        TimeBuildScene(source, *original, TimeGrid(mode), eTimeOnFrames);
        const RoadTimes times = RoadSampleTimes(*original);
        const std::string current = original->GetCurrentTakeName();
        trip.before = TimeCapture(*original, times, current);
        RoadAddTakeIndex(trip.before, RoadTakeNames(*original), times, current);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *original, YRyxExporter::eRyxBinary, in);
        if (!write.written)
        {
            trip.refused = write.error;
            return trip;
        }
        const SornSessionOutcome run = RunSornSession(build, folder, "",
                                               {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                                                "RYXImport -f " + SornQuote(in), "RYXExport -f " + SornQuote(out)});
        trip.message = run.out + run.err + run.log;
        YRyxSdkManager manager;
        YRyxScene* back = manager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        trip.unread = run.status != 0 ? "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 160)
                                      : ryxroad::RoadImport(manager, *back, YRyxExporter::eRyxBinary, out, nullptr, {}, &gave);
        if (!trip.unread.empty()) return trip;
        trip.first = RoadCaptureReadBack(*back, trip.before, times, current, RoadTakeNames(*back), folder);
        TimeAddSettings(trip.first, *back);
        TimeAddReferences(trip.first, *back, times, current);
        trip.second = trip.first;
        return trip;
    }
};

// Each build × each host time unit × each resampling rate: host -> file -> host.
TEST_F(PluginTimeSweep, HostTimeUnitsAndResamplingRates)
{
    struct Cell
    {
        int build, unit;
        double rate;
    };
    std::vector<Cell> cells;
    for (int build : kTimeBuilds)
        for (int unit = HTime::kInvalid + 1; unit < HTime::kLast; ++unit)
            for (double rate : kTimeResamplingRates)
                if (SweepTable::Full() || (build == 65 && ((unit == HTime::kMilliseconds && rate == 0.5) ||
                                                           (unit == HTime::kFilm && rate == 30))))
                    cells.push_back({build, unit, rate});
    const std::vector<std::string> results = ryxsweep::RunForked(
        cells.size(), [&](size_t i) { return HostTrip(cells[i].build, cells[i].unit, cells[i].rate, Path("host")); }, 120);
    SweepTable table(std::string("Plug-in builds and host time units × resampling rates") + (SweepTable::Full() ? "" : " (a slice)"),
                     "build / unit");
    table.Holding({"comes back", "named"});
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const std::string row = std::to_string(cells[i].build) + " / unit " + std::to_string(cells[i].unit) + " (" +
                                RoadNumber(HTime::perSecond(HTime::Unit(cells[i].unit))) + " a second)";
        const std::string column = RoadNumber(cells[i].rate) + " a second";
        table.Set(row, column, results[i]);
        EXPECT_TRUE(table.Passes(results[i])) << row << " at " << column << ": " << results[i];
    }
}

// Each time mode × each build: file -> host -> file, against the same trip at 30 frames per second.
TEST_F(PluginTimeSweep, TimeModesThroughTheHost)
{
    std::vector<YTime::ETimeMode> modes;
    for (YTime::ETimeMode mode : TimeModes())
        if (SweepTable::Full() || mode == YTime::eMode1000 || mode == YTime::eMode120) modes.push_back(mode);
    std::vector<int> builds;
    for (int build : kTimeBuilds)
        if (SweepTable::Full() || build == 65) builds.push_back(build);
    const std::vector<std::string> results = ryxsweep::RunForked(
        builds.size(),
        [&](size_t b)
        {
            const TimeTrip plain = FileTrip(builds[b], YTime::eMode30, Path("plain"));
            std::vector<TimeTrip> trips;
            for (YTime::ETimeMode mode : modes)
                trips.push_back(FileTrip(builds[b], mode, Path("mode")));
            return TimeJudgeAll(YRyxExporter::eRyxBinary, plain, trips);
        },
        600);
    SweepTable table(std::string("Time modes × plug-in builds, file -> host -> file") + (SweepTable::Full() ? "" : " (a slice)"),
                     "time mode");
    table.Holding({"comes back", "as plainly", "named", "no place", "refused"});
    for (size_t b = 0; b < builds.size(); ++b)
    {
        const std::vector<std::string> cells = TimeSplit(results[b]);
        if (cells.size() != modes.size())
        {
            ADD_FAILURE() << builds[b] << ": " << results[b];
            continue;
        }
        for (size_t m = 0; m < modes.size(); ++m)
        {
            table.Set(TimeModeName(modes[m]), "build " + std::to_string(builds[b]), cells[m]);
            EXPECT_TRUE(table.Passes(cells[m])) << TimeModeName(modes[m]) << " × " << builds[b] << ": " << cells[m];
        }
    }
}

} // namespace
