// The time sweep through the SDK: every exporter row × every time mode × the forms of key times and
// take spans (yryxtimesweep.h), written, read back by the importer row that reads the row's files,
// and written and read once more; the motion formats at every rate their files may hold, read and
// written again with the default options; the RYX read's import offset (relative and absolute) on
// every kind of object a take animates; and the scene's time settings through every row. Each cell is
// judged against the same work on the scene at 30 frames per second keyed on whole frames.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/ystreamoptionsmotion.h"
#include "plugin/tests/yryxtimesweep.h"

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
using namespace ryxtime;

class TimeSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (!HasFatalFailure()) ryxsweep::PrepareFolder(m_dir);
    }

    // Every form × mode of the row, one cell each (forms first, then modes), joined.
    std::string RunRow(int row, const std::vector<int>& forms, const std::vector<YTime::ETimeMode>& modes)
    {
        const std::string folder = Path("time_row_" + std::to_string(row));
        const TimeTrip plain = TimeRoundTrip(row, folder + "/plain", [](YRyxSdkManager& manager, YRyxScene& scene)
                                    { TimeBuildScene(manager, scene, TimeGrid(YTime::eMode30), eTimeOnFrames); });
        std::vector<TimeTrip> trips;
        std::vector<size_t> tooLarge;
        for (int form : forms)
            for (YTime::ETimeMode mode : modes)
            {
                // a 3DS file keys every frame from 0: a day in it is 2.6 million frames a node, more
                // than a sweep's cell may read back (its message is a test of the writer's own)
                if (row == YRyxExporter::e3DStudio3ds && form == eTimeADay)
                {
                    tooLarge.push_back(trips.size());
                    trips.emplace_back();
                    trips.back().refused = "-";
                    continue;
                }
                trips.push_back(TimeRoundTrip(row, folder + "/cell", [mode, form](YRyxSdkManager& manager, YRyxScene& scene)
                                              { TimeBuildScene(manager, scene, TimeGrid(mode), form); }));
            }
        std::filesystem::remove_all(folder);
        std::vector<std::string> cells = TimeSplit(TimeJudgeAll(row, plain, trips));
        for (size_t at : tooLarge)
            cells[at] = "-";
        std::string joined;
        for (size_t i = 0; i < cells.size(); ++i)
            joined += (i ? std::string(1, kTimeSweepSeparator) : "") + cells[i];
        return joined;
    }

    ryxsweep::PinnedFiles m_pinned;
};

// The rates a motion file may hold, as its reader and writer take them: below one a second, the
// film, video and game rates, rates no time mode holds (59.94, 240) and those of capture systems.
const double kTimeRates[] = {0.5, 1, 12, 23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60, 100, 120, 240, 1000, 2000};

std::string TimeRateName(double rate)
{
    return RoadNumber(rate) + " a second";
}

// The rows of the motion formats that hold frames (ASF holds none).
std::vector<int> TimeMotionRows()
{
    std::vector<int> rows;
    for (int row = YRyxExporter::eBiovisionBvh; row <= YRyxExporter::eAscensionBrd; ++row)
        if (row != YRyxExporter::eAcclaimAsf) rows.push_back(row);
    return rows;
}

// Every row × every form × every mode; without RYX_SWEEP_FULL a slice: a few rows, forms and modes.
TEST_F(TimeSweep, EveryRowKeepsKeyTimesSpansAndRates)
{
    std::vector<int> rows, forms;
    std::vector<YTime::ETimeMode> modes;
    const bool full = SweepTable::Full();
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (full || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eMotionAnalysisTrc ||
            row == YRyxExporter::eBiovisionBvh || row == YRyxExporter::e3DStudio3ds)
            rows.push_back(row);
    for (int form = 0; form < eTimeFormCount; ++form)
        if (full || form == eTimeOnFrames || form == eTimeThird || form == eTimeNegative)
            forms.push_back(form);
    for (YTime::ETimeMode mode : TimeModes())
        if (full || mode == YTime::eMode30 || mode == YTime::eMode1000 || mode == YTime::eMode23976)
            modes.push_back(mode);
    const std::vector<std::string> results =
        ryxsweep::RunForked(rows.size(), [&](size_t i) { return RunRow(rows[i], forms, modes); }, 1800);

    SweepTable table(std::string("Exporter rows and forms of key times × time modes") + (full ? "" : " (a slice)"),
                     "row / form");
    table.Holding({"comes back", "as plainly", "named", "no place", "refused"});
    for (YTime::ETimeMode mode : modes)
        table.Columns({TimeModeName(mode)});
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[r]);
        const std::vector<std::string> cells = TimeSplit(results[r]);
        if (cells.size() != forms.size() * modes.size())
        {
            table.Set(row, TimeModeName(modes[0]), results[r]);
            ADD_FAILURE() << row << ": " << results[r];
            continue;
        }
        for (size_t f = 0; f < forms.size(); ++f)
            for (size_t m = 0; m < modes.size(); ++m)
            {
                const std::string& cell = cells[f * modes.size() + m];
                const std::string name = row + " / " + kTimeFormNames[forms[f]];
                table.Set(name, TimeModeName(modes[m]), cell);
                EXPECT_TRUE(table.Passes(cell)) << name << " × mode " << TimeModeName(modes[m]) << ": " << cell;
            }
    }
}

} // namespace

namespace
{
// The scene of a motion file of another writer at the rate: keyed on that rate's frames, at the
// mode a reader finds for it (else at 30 frames per second), written with the options' frames.
ryxroad::RoadAsk TimeRateAsk(double rate)
{
    ryxroad::RoadAsk ask;
    ask.adjust = [rate](YStreamOptions* options)
    {
        if (!options || !options->Is(YStreamOptionsMotion::ClassId)) return;
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetStart(YTime(0));
        motion->SetFrameCount(TimeTakeFrames());
        motion->SetTimeMode(YTime::eModeGlobal, rate);
    };
    return ask;
}
} // namespace

// Every motion row × every rate its files may hold: a file written at the rate is read back (the
// keys at their frames, the rate or its time mode), then written again with the default options and
// read once more: the same frames come back, or the write says why.
TEST_F(TimeSweep, MotionFilesKeepTheirRates)
{
    std::vector<int> rows;
    for (int row : TimeMotionRows())
        if (SweepTable::Full() || row == YRyxExporter::eBiovisionBvh || row == YRyxExporter::eViconC3d)
            rows.push_back(row);
    std::vector<double> rates;
    for (double rate : kTimeRates)
        if (SweepTable::Full() || rate == 1000 || rate == 59.94 || rate == 23.976) rates.push_back(rate);
    const std::vector<std::string> results = ryxsweep::RunForked(
        rows.size(),
        [&](size_t i)
        {
            const std::string folder = Path("rate_row_" + std::to_string(rows[i]));
            const auto trip = [&](double rate)
            {
                return TimeRoundTrip(rows[i], folder, [rate](YRyxSdkManager& manager, YRyxScene& scene)
                            { TimeBuildScene(manager, scene, TimeGridOfRate(rate), eTimeOnFrames); },
                            TimeRateAsk(rate));
            };
            const TimeTrip plain = trip(30.0);
            std::vector<TimeTrip> trips;
            for (double rate : rates)
                trips.push_back(trip(rate));
            std::filesystem::remove_all(folder);
            return TimeJudgeAll(rows[i], plain, trips);
        },
        600);
    SweepTable table(std::string("Motion rows × the rates of their files") + (SweepTable::Full() ? "" : " (a slice)"), "row");
    table.Holding({"comes back", "as plainly", "named", "no place", "refused"});
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[r]);
        const std::vector<std::string> cells = TimeSplit(results[r]);
        if (cells.size() != rates.size())
        {
            table.Set(row, TimeRateName(rates[0]), results[r]);
            ADD_FAILURE() << row << ": " << results[r];
            continue;
        }
        for (size_t k = 0; k < rates.size(); ++k)
        {
            table.Set(row, TimeRateName(rates[k]), cells[k]);
            EXPECT_TRUE(table.Passes(cells[k])) << row << " at " << TimeRateName(rates[k]) << ": " << cells[k];
        }
    }
}

namespace
{
// The settings of the scene's time beside its rate, each on the time scene.
enum TimeSetting
{
    eTimeTimecode,  // shown as timecode
    eTimeSnap,      // keys snapped on frames
    eTimeMarkers,   // three time markers (one looping, one an hour in), the second current
    eTimeMarkersIn1000, // the same at 1,000 frames a second
    eTimeSettingCount
};

const char* const kTimeSettingNames[eTimeSettingCount] = {"timecode display", "snap on frames", "time markers",
                                                          "time markers at 1,000 a second"};

void TimeApplySetting(YRyxScene& scene, int setting)
{
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    if (setting == eTimeTimecode) time->SetTimeProtocol(YTime::eProtocolTimecode);
    if (setting == eTimeSnap) time->SetSnapOnFrame(true);
    if (setting != eTimeMarkers && setting != eTimeMarkersIn1000) return;
    const TimeGrid grid(time->GetTimeMode());
    const std::pair<const char*, YTime> markers[] = {
        {"Start", grid.Frames(5)}, {"Loop", grid.Frames(17)}, {"Late", grid.Seconds(3600.0)}};
    for (const auto& [name, at] : markers)
    {
        YRyxGlobalTimeSettings::YRyxTimeMarker marker;
        marker.mName = name;
        marker.mTime = at;
        marker.mLoop = std::string(name) == "Loop";
        time->AddTimeMarker(marker);
    }
    time->SetCurrentTimeMarker(1);
}
} // namespace

// Every row × each time setting: the settings come back, or the format has no place for them and
// the README says so, or the write says what it left out.
TEST_F(TimeSweep, EveryRowKeepsTheTimeSettings)
{
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (SweepTable::Full() || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eBiovisionBvh)
            rows.push_back(row);
    const std::vector<std::string> results = ryxsweep::RunForked(
        rows.size(),
        [&](size_t i)
        {
            const std::string folder = Path("settings_row_" + std::to_string(rows[i]));
            const auto trip = [&](int setting)
            {
                return TimeRoundTrip(rows[i], folder, [setting](YRyxSdkManager& manager, YRyxScene& scene)
                            {
                                TimeBuildScene(manager, scene,
                                               TimeGrid(setting == eTimeMarkersIn1000 ? YTime::eMode1000 : YTime::eMode30),
                                               eTimeOnFrames);
                                if (setting >= 0) TimeApplySetting(scene, setting);
                            });
            };
            const TimeTrip plain = trip(-1);
            std::vector<TimeTrip> trips;
            for (int setting = 0; setting < eTimeSettingCount; ++setting)
                trips.push_back(trip(setting));
            std::filesystem::remove_all(folder);
            return TimeJudgeAll(rows[i], plain, trips);
        },
        600);
    SweepTable table(std::string("Exporter rows × the scene's time settings") + (SweepTable::Full() ? "" : " (a slice)"), "row");
    table.Holding({"comes back", "as plainly", "named", "no place", "refused"});
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[r]);
        const std::vector<std::string> cells = TimeSplit(results[r]);
        if (cells.size() != size_t(eTimeSettingCount))
        {
            table.Set(row, kTimeSettingNames[0], results[r]);
            ADD_FAILURE() << row << ": " << results[r];
            continue;
        }
        for (int s = 0; s < eTimeSettingCount; ++s)
        {
            table.Set(row, kTimeSettingNames[s], cells[size_t(s)]);
            EXPECT_TRUE(table.Passes(cells[size_t(s)])) << row << " × " << kTimeSettingNames[s] << ": " << cells[size_t(s)];
        }
    }
}

namespace
{
// The kinds of object a take animates, each keyed in the import offset's scene.
enum TimeKind
{
    eTimeNull,
    eTimeMesh,
    eTimeJoint,
    eTimeMarker,
    eTimeCamera,
    eTimeLight,
    eTimeSwitcher,
    eTimeMaterial,
    eTimeTexture,
    eTimeGeneric,
    eTimeKindCount
};

const char* const kTimeKindNames[eTimeKindCount] = {"null",     "mesh",           "joint",    "marker",  "camera",
                                                    "light",    "camera switcher", "material", "texture", "generic node"};

// The names the import offset's scene gives each kind's object.
const char* const kTimeKindObjects[eTimeKindCount] = {"Lamp",  "Box",             "Hips",  "DotA",  "Cam",
                                                      "Bulb",  "Camera Switcher", "Paint", "Grain", "Dial"};

// The import offset's scene at 30 frames per second: an object of each kind, each keyed in "Take 001"
// from 2 s to 3 s (a node's translation X; the light's intensity, the switcher's camera index, the
// material's diffuse red, the texture's alpha, the generic node's property "Gain").
void TimeBuildKinds(YRyxSdkManager& manager, YRyxScene& scene, const std::string& image)
{
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* lamp = manager.CreateYRyxNode("Lamp");
    root->AddChild(lamp);
    YRyxNode* box = ryxroad::RoadSquare(manager, scene, "Box", 2.0, YRyxVector4(20.0, 0.0, 0.0), "Paint", "Grain", image);
    YRyxNode* hips = ryxroad::RoadJoint(manager, root, "Hips", true);
    YRyxNode* dot = ryxroad::RoadMarker(manager, scene, "Dots", "DotA");
    YRyxNode* cam = manager.CreateYRyxNode("Cam");
    cam->SetNodeAttribute(manager.CreateYRyxCamera());
    root->AddChild(cam);
    YRyxNode* bulb = manager.CreateYRyxNode("Bulb");
    bulb->SetNodeAttribute(manager.CreateYRyxLight());
    root->AddChild(bulb);
    YRyxGenericNode* dial = manager.CreateYRyxGenericNode("Dial");
    scene.AddGenericNode(dial);
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "");
    gain->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    dial->AddProperty(gain);

    const TimeGrid grid(YTime::eMode30);
    TimePlacement at;
    at.start = grid.Seconds(2.0);
    TimeTake(scene, "Take 001", grid, at);
    const auto key = [&](YRyxTakeNodeContainer* object, const std::function<YFCurve*(YRyxTakeNode&)>& curve, double first)
    {
        if (YRyxTakeNode* take = object ? object->GetCurrentTakeNode() : nullptr)
            TimeKeyCurve(curve(*take), grid, at, first, 0.125);
    };
    for (YRyxNode* node : {lamp, box, hips, dot, cam})
        key(node, [](YRyxTakeNode& take) { return take.GetTranslationX(); }, 1.0);
    key(bulb, [](YRyxTakeNode& take) { return take.GetLightIntensity(); }, 50.0);
    key(scene.GetCameraSwitcher(), [](YRyxTakeNode& take) { return take.GetCameraIndex(); }, 1.0);
    YRyxMesh* mesh = box->GetMesh();
    key(mesh ? mesh->GM(0, 0) : nullptr, [](YRyxTakeNode& take) { return take.GetMaterialDiffuseColorR(); }, 0.25);
    key(mesh ? mesh->GT(0, 0) : nullptr, [](YRyxTakeNode& take) { return take.GetTextureAlpha(); }, 0.25);
    key(dial, [gain](YRyxTakeNode& take) { return take.GetPropertyAnimation(gain, 0); }, 0.5);
}

// The object of the kind in the scene, by its name; null when there is none.
YRyxTakeNodeContainer* TimeKindObject(YRyxScene& scene, int kind)
{
    const std::string name = kTimeKindObjects[kind];
    if (kind == eTimeSwitcher) return scene.GetCameraSwitcher();
    if (kind == eTimeGeneric)
    {
        for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
            if (YRyxGenericNode* generic = scene.GetGenericNode(i); generic && name == generic->GetName()) return generic;
        return nullptr;
    }
    for (YRyxTakeNodeContainer* object : RoadTakeObjects(scene))
        if (RoadBareName(object->GetName()) == name) return object;
    return nullptr;
}

// The keys of the object's take, by curve: their times in ticks.
std::map<std::string, std::vector<long long>> TimeKindKeys(YRyxTakeNodeContainer* object)
{
    std::map<std::string, std::vector<long long>> keys;
    if (!object) return keys;
    for (const auto& [path, curve] : RoadCurves(RoadTakeNodeOf(*object, "Take 001")))
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            keys[path].push_back(curve->KeyGetTime(k).Get());
    return keys;
}

std::string TimeSeconds(long long ticks)
{
    return RoadNumber(double(ticks) / double(YTime::kTicksPerSecond)) + " s";
}
} // namespace

// Every RYX row × every kind of object × the import offset relative (1.5 s) and absolute (8 s): each
// object's keys move with the take's span by the same time, the reference span stays; or the format
// keeps no such object and the README says so.
TEST_F(TimeSweep, ImportOffsetMovesEveryKind)
{
    std::vector<int> rows;
    for (int row = YRyxExporter::eRyxBinary; row <= YRyxExporter::eRyx5Ascii; ++row)
        if (SweepTable::Full() || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eRyx5Binary) rows.push_back(row);
    const std::string image = Path("images/grain.png");
    ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "grain");
    const std::vector<std::string> results = ryxsweep::RunForked(
        rows.size(),
        [&](size_t i)
        {
            const int row = rows[i];
            const std::string path = Path("offset." + std::string(YRyxExporter::GetFileFormatExtension(row)));
            YRyxSdkManager source;
            YRyxScene* scene = source.CreateYRyxScene();
            TimeBuildKinds(source, *scene, image);
            const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *scene, row, path);
            if (!write.written) return "not written: " + write.error;
            const YRyxTakeInfo written = *scene->GetTakeInfo(YString("Take 001"));
            std::string cells;
            for (const bool relative : {true, false})
            {
                YRyxSdkManager manager;
                YRyxScene* read = manager.CreateYRyxScene();
                YRyxImporter* importer = manager.CreateYRyxImporter();
                importer->SetFileFormat(ryxsweep::ImporterRowOf(row));
                bool ok = importer->Initialize(path.c_str());
                for (int t = 0; ok && t < importer->GetTakeCount(); ++t)
                    if (YRyxTakeInfo* info = importer->GetTakeInfo(t))
                    {
                        info->mImportOffsetType = relative ? 1 : 0;
                        info->mImportOffset = TimeGrid(YTime::eMode30).Seconds(relative ? 1.5 : 8.0);
                    }
                ok = ok && importer->Import(*read);
                const std::string why = ok ? "" : "not read: " + std::string(importer->GetLastErrorString());
                manager.DestroyYRyxImporter(importer);
                // every object's keys start at 2 s: the absolute offset moves them to 8 s
                const long long shift = TimeGrid(YTime::eMode30).Seconds(relative ? 1.5 : 6.0).Get();
                const YRyxTakeInfo* info = ok ? read->GetTakeInfo(YString("Take 001")) : nullptr;
                std::string span = why.empty() && !info ? "the take did not come back" : why;
                if (info && (info->mLocalTimeSpan.GetStart().Get() != written.mLocalTimeSpan.GetStart().Get() + shift ||
                             info->mLocalTimeSpan.GetStop().Get() != written.mLocalTimeSpan.GetStop().Get() + shift))
                    span = "the local span starts at " + TimeSeconds(info->mLocalTimeSpan.GetStart().Get()) + ", not " +
                           TimeSeconds(written.mLocalTimeSpan.GetStart().Get() + shift);
                else if (info && info->mReferenceTimeSpan != written.mReferenceTimeSpan)
                    span = "the reference span moved to " + TimeSeconds(info->mReferenceTimeSpan.GetStart().Get());
                cells += (cells.empty() ? "" : std::string(1, kTimeSweepSeparator)) + (span.empty() ? "moves" : span);
                for (int kind = 0; kind < eTimeKindCount; ++kind)
                {
                    std::string cell = why;
                    const auto before = TimeKindKeys(TimeKindObject(*scene, kind));
                    YRyxTakeNodeContainer* object = ok ? TimeKindObject(*read, kind) : nullptr;
                    const auto after = TimeKindKeys(object);
                    if (cell.empty() && before.empty()) cell = "not keyed";
                    if (cell.empty() && !object)
                        cell = RoadReadmeSays(row, "node " + std::string(kTimeKindNames[kind])) ? "no place" : "did not come back";
                    for (const auto& [curve, times] : before)
                    {
                        if (!cell.empty()) break;
                        const auto found = after.find(curve);
                        if (found == after.end() || found->second.size() != times.size())
                        {
                            cell = curve + ": keys did not come back";
                            break;
                        }
                        for (size_t k = 0; k < times.size() && cell.empty(); ++k)
                            if (found->second[k] != times[k] + shift)
                                cell = curve + ": the key at " + TimeSeconds(times[k]) + " came back at " +
                                       TimeSeconds(found->second[k]) + ", not " + TimeSeconds(times[k] + shift);
                    }
                    cells += kTimeSweepSeparator + (cell.empty() ? std::string("moves") : cell);
                }
                manager.DestroyYRyxScene(read, true);
            }
            return cells;
        },
        300);
    SweepTable table(std::string("RYX rows × the import offset on each kind") + (SweepTable::Full() ? "" : " (a slice)"),
                     "row / offset");
    table.Holding({"moves", "no place"});
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[r]);
        const std::vector<std::string> cells = TimeSplit(results[r]);
        if (cells.size() != size_t(2 * (eTimeKindCount + 1)))
        {
            table.Set(row, "take span", results[r]);
            ADD_FAILURE() << row << ": " << results[r];
            continue;
        }
        for (int o = 0; o < 2; ++o)
            for (int c = 0; c <= eTimeKindCount; ++c)
            {
                const std::string name = row + (o == 0 ? " / relative 1.5 s" : " / absolute 8 s");
                const std::string column = c == 0 ? "take span" : kTimeKindNames[c - 1];
                const std::string& cell = cells[size_t(o * (eTimeKindCount + 1) + c)];
                table.Set(name, column, cell);
                EXPECT_TRUE(table.Passes(cell)) << name << " × " << column << ": " << cell;
            }
    }
}
