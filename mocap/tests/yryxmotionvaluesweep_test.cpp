// Every motion row of the importer on every public file of its extension in the corpus, and on a
// file its exporter row writes of the sweep's own scene: at every frame, every marker's, joint's
// or segment's translation, rotation and scaling in the scene equal what the file holds, within
// the step the file states it in (and the key reducer's tolerance where it runs), after the unit
// and axis conversion the format declares; a value the file marks invalid is occluded, a valid one
// is not; the take starts and steps as the file does. The file's values come from the tests' own
// reading of each format (yryxmotionfilevalues.h). The read runs under each global curve setting
// a user may have (key reducer on or off, each rotation filter).
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/tests/corpusfolder.h"
#include "foundation/tests/sweepfork.h"
#include "foundation/tests/sweeptable.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxmocaptest.h"
#include "mocap/tests/yryxmotionfilevalues.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace motionvaluesweep
{
using namespace ryxmocaptest;
using namespace motionfilevalues;

// The global curve settings a read runs under; the first is the one a new process has.
struct ValueSweepSetting
{
    const char* name;
    bool reducer;
    int rotationFilter;
};

const ValueSweepSetting kValueSweepSettings[] = {
    {"default settings", true, 2},
    {"no key reducer", false, 2},
    {"gimbal killer", true, 1},
    {"no rotation filter", true, 0},
};

// The value tolerance of the reducer the readers run.
constexpr double kValueSweepReducerTolerance = 0.009;

// Frames of the sweep's own take, at 30 frames per second.
constexpr int kValueSweepFrames = 130;

// The settings in place for a read; put back after it.
class ValueSweepSettingsInPlace
{
public:
    explicit ValueSweepSettingsInPlace(const ValueSweepSetting& setting)
        : m_reducer(YFCURVE_GetUseConstantKeyReducer()), m_filter(YFCURVE_GetRotationFilterToApply())
    {
        YFCURVE_SetUseConstantKeyReducer(setting.reducer);
        YFCURVE_SetRotationFilterToApply(setting.rotationFilter);
    }
    ~ValueSweepSettingsInPlace()
    {
        YFCURVE_SetUseConstantKeyReducer(m_reducer);
        YFCURVE_SetRotationFilterToApply(m_filter);
    }
    ValueSweepSettingsInPlace(const ValueSweepSettingsInPlace&) = delete;
    ValueSweepSettingsInPlace& operator=(const ValueSweepSettingsInPlace&) = delete;

private:
    bool m_reducer;
    int m_filter;
};

// What a read gave against the file: the largest differences (in the file's length unit, in
// degrees, in scaling) over every value compared.
struct ValueSweepOutcome
{
    std::string fault; // the read failed, a node is missing, or the timing differs
    long values = 0, valuesOff = 0;
    int frames = 0;
    int framesOff = 0;
    double largestT = 0.0, largestR = 0.0, largestS = 0.0;
    long invalid = 0, invalidVisible = 0, validOccluded = 0;

    std::string Encode() const
    {
        std::ostringstream out;
        out.precision(17);
        out << values << ' ' << valuesOff << ' ' << frames << ' ' << framesOff << ' ' << largestT << ' '
            << largestR << ' ' << largestS << ' ' << invalid << ' ' << invalidVisible << ' ' << validOccluded
            << ' ' << fault;
        return out.str();
    }
    static ValueSweepOutcome Decode(const std::string& cell)
    {
        ValueSweepOutcome o;
        std::istringstream in(cell);
        if (!(in >> o.values >> o.valuesOff >> o.frames >> o.framesOff >> o.largestT >> o.largestR >>
              o.largestS >> o.invalid >> o.invalidVisible >> o.validOccluded))
        {
            o.fault = cell.empty() ? "no result" : cell;
            return o;
        }
        std::getline(in >> std::ws, o.fault);
        return o;
    }
};

std::string ValueSweepNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The cell of one setting: "ok", else how many frames are off and by how much.
std::string ValueSweepCell(const ValueSweepOutcome& o, const std::string& unit)
{
    if (!o.fault.empty()) return o.fault;
    std::string cell;
    if (o.framesOff > 0)
    {
        cell = std::to_string(o.framesOff) + " of " + std::to_string(o.frames) + " frames off (";
        std::string largest;
        if (o.largestT > 0.0) largest += ValueSweepNumber(o.largestT) + " " + unit;
        if (o.largestR > 0.0)
            largest += (largest.empty() ? "" : ", ") + ValueSweepNumber(o.largestR) + " deg";
        if (o.largestS > 0.0) largest += (largest.empty() ? "" : ", scale ") + ValueSweepNumber(o.largestS);
        cell += largest + ")";
    }
    if (o.invalidVisible > 0 || o.validOccluded > 0)
        cell += (cell.empty() ? "" : "; ") + std::to_string(o.invalidVisible) + " invalid values visible, " +
                std::to_string(o.validOccluded) + " valid ones occluded";
    return cell.empty() ? "ok" : cell;
}

// Half a step of a single-precision key holding the value (twice, for the evaluation's rounding).
double ValueSweepFloatStep(double value)
{
    return std::ldexp(std::fabs(value), -23);
}

// The read's node of a track: among the top node's children by index, else by name below it.
YRyxNode* ValueSweepNode(YRyxScene& scene, const Track& track)
{
    YRyxNode* root = scene.GetRootNode();
    if (track.index < 0) return FindNode(root, track.name);
    YRyxNode* top = root->GetChildCount() > 0 ? root->GetChild(0) : nullptr;
    return top && track.index < top->GetChildCount() ? top->GetChild(track.index) : nullptr;
}

// Compares what the scene holds at each frame with what the file holds, every stride-th frame.
ValueSweepOutcome ValueSweepCompare(YRyxScene& scene, const FileValues& file, bool reducer, int stride)
{
    ValueSweepOutcome o;
    const YRyxTakeInfo* take = scene.GetTakeInfo(YString(scene.GetCurrentTakeName()));
    if (!take)
    {
        o.fault = "no current take";
        return o;
    }
    // The take's own frames: its span over the file's count.
    const YTime start = take->mLocalTimeSpan.GetStart();
    const YTime span = take->mLocalTimeSpan.GetStop() - start;
    const YTime period = file.frames > 1 ? YTime(span.Get() / (file.frames - 1)) : YTime();
    const double tick = 1.0 / double(YTime::kTicksPerSecond);
    if (std::fabs(start.GetSecondDouble() - file.start) > file.startHalf + 2 * tick ||
        (file.frames > 1 && std::fabs(period.GetSecondDouble() - file.period) > file.periodHalf + 2 * tick))
    {
        o.fault = "timing: starts at " + ValueSweepNumber(start.GetSecondDouble()) + " s, a frame " +
                  ValueSweepNumber(period.GetSecondDouble()) + " s; the file " +
                  ValueSweepNumber(file.start) + " s, " + ValueSweepNumber(file.period) + " s";
        return o;
    }
    const double reduced = reducer ? kValueSweepReducerTolerance : 0.0;
    std::vector<char> off(size_t(file.frames), 0);
    for (const Track& track : file.tracks)
    {
        YRyxNode* node = ValueSweepNode(scene, track);
        if (!node)
        {
            o.fault =
                "no node for " + (track.index < 0 ? track.name : "marker " + std::to_string(track.index + 1));
            return o;
        }
        YRyxTakeNode* takeNode = node->GetCurrentTakeNode();
        YFCurve* occlusion = takeNode ? takeNode->GetOcclusion() : nullptr;
        YFCurve* euler[3] = {takeNode ? takeNode->GetEulerRotationX() : nullptr,
                             takeNode ? takeNode->GetEulerRotationY() : nullptr,
                             takeNode ? takeNode->GetEulerRotationZ() : nullptr};
        for (int f = 0; f < int(track.frames.size()) && f < file.frames; f += stride)
        {
            const Sample& sample = track.frames[size_t(f)];
            if (!sample.present) continue;
            const YTime time = start + period * f;
            const bool occluded = occlusion && occlusion->Evaluate(time) >= 0.5f;
            if (sample.invalid)
            {
                ++o.invalid;
                if (!occluded)
                {
                    ++o.invalidVisible;
                    ++o.valuesOff;
                    off[size_t(f)] = 1;
                }
                continue;
            }
            if (track.occludable && occluded)
            {
                ++o.validOccluded;
                ++o.valuesOff;
                off[size_t(f)] = 1;
            }
            const double* m = node->GetLocalFromCurrentTake(time);
            double scaling[3];
            for (int r = 0; r < 3; ++r)
                scaling[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] +
                                       m[4 * r + 2] * m[4 * r + 2]);
            if (track.hasT)
                for (int c = 0; c < 3; ++c)
                {
                    ++o.values;
                    const double d = std::fabs(m[12 + c] - sample.t[c]);
                    o.largestT = std::max(o.largestT, d / file.unit);
                    if (d <= sample.tTolerance[c] + ValueSweepFloatStep(sample.t[c]) + reduced) continue;
                    off[size_t(f)] = 1;
                    ++o.valuesOff;
                }
            if (track.hasR)
            {
                o.values += 3;
                Mat3 r;
                for (int row = 0; row < 3; ++row)
                    for (int c = 0; c < 3; ++c)
                        r.m[row][c] = scaling[c] > 0.0 ? m[4 * c + row] / scaling[c] : 0.0;
                double keyed = 0.0;
                for (YFCurve* curve : euler)
                    keyed += curve ? ValueSweepFloatStep(curve->Evaluate(time)) : 0.0;
                const double d = AngleBetween(r, sample.r);
                o.largestR = std::max(o.largestR, d);
                if (d > sample.rTolerance + keyed + 3.0 * reduced)
                {
                    off[size_t(f)] = 1;
                    o.valuesOff += 3;
                }
            }
            if (track.hasS)
                for (int c = 0; c < 3; ++c)
                {
                    ++o.values;
                    const double d = std::fabs(scaling[c] - sample.s[c]);
                    o.largestS = std::max(o.largestS, d);
                    if (d <= sample.sTolerance[c] + ValueSweepFloatStep(sample.s[c]) + reduced) continue;
                    off[size_t(f)] = 1;
                    ++o.valuesOff;
                }
        }
    }
    for (int f = 0; f < file.frames; f += stride)
    {
        ++o.frames;
        o.framesOff += off[size_t(f)];
    }
    return o;
}

// The importer's rows whose exporter row of the same extension writes motion, with that row.
std::vector<std::pair<int, int>> ValueSweepMotionRows()
{
    std::vector<std::pair<int, int>> rows;
    YRyxSdkManager manager;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (int writer = 0; writer < YRyxExporter::eFileFormatCount; ++writer)
        {
            if (std::string(YRyxImporter::GetFileFormatExtension(row)) !=
                YRyxExporter::GetFileFormatExtension(writer))
                continue;
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->SetFileFormat(writer);
            YStreamOptions* options = exporter->GetExportOptions();
            const bool motion = options && options->Is(YStreamOptionsMotion::ClassId);
            if (options) options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            if (motion) rows.emplace_back(row, writer);
            break;
        }
    return rows;
}

// The corpus files of an extension (any case), anywhere in the corpus, sorted.
std::vector<std::string> ValueSweepCorpusFiles(const std::string& corpus, const std::string& extension)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(corpus, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && Lower(it->path().extension().string()) == "." + extension)
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class MotionValueSweep : public MocapTest
{
protected:
    // Keys a curve at each frame of the sweep's take.
    static void KeyFrames(YFCurve* curve, double (*value)(int))
    {
        if (!curve || !curve->KeyModifyBegin(kValueSweepFrames)) return;
        for (int f = 0; f < kValueSweepFrames; ++f)
            curve->KeySet(f, PeriodOf(30.0) * f, float(value(f)));
        curve->KeyModifyEnd(kValueSweepFrames);
    }

    // The sweep's own scene: a marker set of a moving marker, one that stands still (its keys
    // trembling by less than the reducer's tolerance) between two moves, and one occluded in
    // frames 40 to 59; and a skeleton Hips > Spine > Head turning about every axis, the spine still
    // for a while. The take "Take 001" of kValueSweepFrames frames at 30 frames per second.
    void BuildScene()
    {
        m_scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
        YRyxNode* set = AddMarkerSet("Markers");
        const char* take = "Take 001";
        Frames moving, still, hidden;
        for (int f = 0; f < kValueSweepFrames; ++f)
        {
            const double tremble = 0.004 * double((f * 7) % 5 - 2) / 2.0;
            moving.push_back({10.0 + 0.5 * f, 20.0 + 5.0 * std::sin(f / 10.0), -30.0 + 0.1 * f, 0.0});
            const double x = f < 30 ? f : f < 100 ? 30.0 + tremble : 30.0 + (f - 100);
            still.push_back({x, 12.5 + (f >= 30 && f < 100 ? tremble : 0.0), -4.0, 0.0});
            hidden.push_back({-5.0 + 0.2 * f, 3.0, 7.0 - 0.3 * f, f >= 40 && f < 60 ? 1.0 : 0.0});
        }
        AddMarker(set, "M1", moving, YTime(), PeriodOf(30.0), take);
        AddMarker(set, "M2", still, YTime(), PeriodOf(30.0), take);
        AddMarker(set, "M3", hidden, YTime(), PeriodOf(30.0), take);
        for (int i = 0; i < set->GetChildCount(); ++i)
            set->GetChild(i)->SetSelected(false);
        YRyxNode* parent = m_scene->GetRootNode();
        const char* names[] = {"Hips", "Spine", "Head"};
        for (int j = 0; j < 3; ++j)
        {
            YRyxNode* joint = m_manager.CreateYRyxNode(names[j]);
            YRyxSkeleton* skeleton = m_manager.CreateYRyxSkeleton();
            skeleton->SetSkeletonType(j == 0 ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
            joint->SetNodeAttribute(skeleton);
            if (j > 0) joint->SetDefaultT(YRyxVector4(0.0, 10.0, 0.0));
            parent->AddChild(joint);
            parent = joint;
            joint->CreateTakeNode(take);
            joint->SetCurrentTakeNode(take);
            YRyxTakeNode* takeNode = joint->GetCurrentTakeNode();
            if (j == 0)
            {
                KeyFrames(takeNode->GetTranslationX(), [](int f) { return 0.5 * f; });
                KeyFrames(takeNode->GetTranslationY(), [](int f) { return 90.0 + std::sin(f / 8.0); });
                KeyFrames(takeNode->GetTranslationZ(), [](int f) { return -0.25 * f; });
                KeyFrames(takeNode->GetEulerRotationX(), [](int f) { return 10.0 * std::sin(f / 20.0); });
                KeyFrames(takeNode->GetEulerRotationY(), [](int f) { return 2.0 * f - 100.0; });
                KeyFrames(takeNode->GetEulerRotationZ(), [](int f) { return 5.0; });
            }
            else if (j == 1)
            {
                // Still from frame 40 to 99, trembling by less than the tolerance.
                KeyFrames(takeNode->GetEulerRotationX(),
                          [](int f)
                          {
                              const double tremble = 0.004 * double((f * 3) % 5 - 2) / 2.0;
                              return f < 40 ? f * 0.5 : f < 100 ? 20.0 + tremble : 20.0 - (f - 100) * 0.5;
                          });
                KeyFrames(takeNode->GetEulerRotationY(), [](int f) { return -15.0 + 0.1 * f; });
                KeyFrames(takeNode->GetEulerRotationZ(), [](int f) { return 30.0 * std::cos(f / 15.0); });
            }
            else
            {
                KeyFrames(takeNode->GetEulerRotationX(), [](int f) { return 3.0 * f; });
                KeyFrames(takeNode->GetEulerRotationY(), [](int) { return 0.0; });
                KeyFrames(takeNode->GetEulerRotationZ(), [](int f) { return -0.5 * f; });
            }
        }
        m_scene->CreateTake(take);
        m_scene->SetCurrentTake(take);
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(YTime(), PeriodOf(30.0) * (kValueSweepFrames - 1));
        m_scene->SetTakeInfo(info);
    }

    // The sweep's scene written through the exporter row with its default options; "" when written.
    std::string WriteOwnFile(int writer, const std::string& path)
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(writer);
        YStreamOptions* options = exporter->GetExportOptions();
        const bool written = options && exporter->Export(*m_scene, options);
        const std::string error = exporter->GetLastErrorString();
        if (options) exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        return written ? "" : "not written: " + error;
    }

    // One read of the file into a new scene under the setting, compared with the file's values.
    static ValueSweepOutcome ReadAndCompare(int row, const std::string& path, const FileValues& file,
                                            const ValueSweepSetting& setting, int stride)
    {
        ValueSweepSettingsInPlace settings(setting);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        bool read = importer->Initialize(path.c_str());
        importer->SetFileFormat(row);
        read = read && importer->Import(*scene, nullptr);
        const std::string error = importer->GetLastErrorString();
        manager.DestroyYRyxImporter(importer);
        ValueSweepOutcome outcome;
        if (!read)
            outcome.fault = "not read: " + error;
        else
            outcome = ValueSweepCompare(*scene, file, setting.reducer, stride);
        manager.DestroyYRyxScene(scene, true);
        return outcome;
    }
};

// Without RYX_SWEEP_FULL: the default settings, every row's own file and every third corpus file
// (a different third for each row), every fourth frame.
TEST_F(MotionValueSweep, EveryMotionRowOnEveryFileOfItsFormat)
{
    const bool full = SweepTable::Full();
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "");
    BuildScene();
    struct Case
    {
        int row;
        std::string path;
        std::string label;
        FileValues values;
    };
    std::vector<Case> cases;
    int corpusFiles = 0;
    std::string unwritten;
    for (const auto& [row, writer] : ValueSweepMotionRows())
    {
        const std::string extension = YRyxImporter::GetFileFormatExtension(row);
        const std::string own = Path("sweep." + extension);
        if (!HasValueReading(own))
        {
            // A kind whose values the tests do not read: its row says so.
            cases.push_back({row, "", "-", ReadValues(own)});
            continue;
        }
        if (const std::string fault = WriteOwnFile(writer, own); !fault.empty())
            unwritten += extension + ": " + fault + "\n";
        else
            cases.push_back({row, own, "written by the exporter", ReadValues(own)});
        if (corpus.empty()) continue;
        const std::vector<std::string> files = ValueSweepCorpusFiles(corpus, extension);
        for (size_t k = 0; k < files.size(); ++k)
        {
            if (!full && (size_t(row) + k) % 3 != 0) continue;
            cases.push_back(
                {row, files[k], std::filesystem::path(files[k]).filename().string(), ReadValues(files[k])});
            ++corpusFiles;
        }
    }
    EXPECT_EQ(unwritten, "") << "the own files come from the exporter's rows";
    if (!corpus.empty()) CorpusFilesRead(corpus, corpusFiles);

    std::vector<const ValueSweepSetting*> settings;
    for (const ValueSweepSetting& setting : kValueSweepSettings)
        if (full || settings.empty()) settings.push_back(&setting);
    const int stride = full ? 1 : 4;
    const std::vector<std::string> cells = SweepRunForked(
        cases.size() * settings.size(),
        [&](size_t i)
        {
            const Case& c = cases[i / settings.size()];
            if (!c.values.error.empty()) return std::string("-");
            return ReadAndCompare(c.row, c.path, c.values, *settings[i % settings.size()], stride).Encode();
        },
        600);

    SweepTable table(std::string("Motion values: readers × files") + (full ? "" : " (a slice)"),
                     "importer row: file");
    std::vector<std::string> columns = {"values compared", "largest difference", "invalid values"};
    for (const ValueSweepSetting* setting : settings)
        columns.push_back(setting->name);
    table.Columns(columns);
    table.Informative({"values compared", "largest difference", "invalid values"});
    table.NotApplicable({"not compared"});
    std::vector<long> compared(settings.size(), 0), off(settings.size(), 0);
    std::vector<int> failed(settings.size(), 0);
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const Case& c = cases[k];
        const std::string row = std::string(YRyxImporter::GetFileFormatDescription(c.row)) + ": " + c.label;
        if (!c.values.error.empty())
        {
            for (const ValueSweepSetting* setting : settings)
                table.Set(row, setting->name, "not compared");
            table.Set(row, "values compared", "- (" + c.values.error + ")");
            continue;
        }
        for (size_t s = 0; s < settings.size(); ++s)
        {
            const ValueSweepOutcome o = ValueSweepOutcome::Decode(cells[k * settings.size() + s]);
            const std::string cell = ValueSweepCell(o, c.values.unitName);
            table.Set(row, settings[s]->name, cell);
            compared[s] += o.values;
            off[s] += o.valuesOff;
            failed[s] += cell != "ok";
            if (s == 0)
            {
                table.Set(row, "values compared",
                          std::to_string(o.values) + " in " + std::to_string(o.frames) + " frames");
                table.Set(row, "largest difference",
                          ValueSweepNumber(o.largestT) + " " + c.values.unitName + ", " +
                              ValueSweepNumber(o.largestR) + " deg");
                table.Set(row, "invalid values", std::to_string(o.invalid));
            }
            EXPECT_EQ(cell, "ok") << row << ", " << settings[s]->name;
        }
    }
    table.Print();
    if (SweepTable::Printing())
        for (size_t s = 0; s < settings.size(); ++s)
            std::printf("%s: %ld values compared, %ld off, %d of %zu files failing\n", settings[s]->name,
                        compared[s], off[s], failed[s], cases.size());
}

} // namespace motionvaluesweep
