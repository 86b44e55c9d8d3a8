// Every motion row of the importer on every public file of its extension in the corpus, and on a
// file its exporter row writes of the sweep's own scene: at every frame, every marker's, joint's
// or segment's translation, rotation and scaling in the scene equal what the file holds, within
// the step the file states it in (and the key reducer's tolerance where it runs), after the unit
// and axis conversion the format declares; a value the file marks invalid is occluded, a valid one
// is not; the take starts and steps as the file does. A skeleton whose file poses its joints
// through the hierarchy from a rest (HTR, ASF and its AMC motion, read as a pair) is compared in
// world axes: each node's global matrix against the joint the file poses. The file's values come
// from the tests' own reading of each format (yryxmotionfilevalues.h). The read runs under each
// global curve setting a user may have (key reducer on or off, each rotation filter) and each
// value of the HTR read's configuration key. Under a setting other than the default one, the whole
// read (the outcome's verdict, io/tests/yryxoutcome.h: every node with its name, kind and parent, the
// take, its span and the current take, the curves' values, the read's message) is also held against
// the same file read under the default settings, the plain condition: only the keys a reducer keeps
// and how a filter or the HTR key makes up a joint's rotation where it stands alike may differ.
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/tests/corpusfolder.h"
#include "foundation/yconfigfile.h"
#include "foundation/ylibglobal.h"
#include "foundation/tests/sweepfork.h"
#include "foundation/tests/sweeptable.h"
#include "io/tests/yryxoutcome.h"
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
#include <set>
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
    bool restRelative; // the HTR read keys rotations relative to the rest (the configuration's key)
};

const ValueSweepSetting kValueSweepSettings[] = {
    {"default settings", true, 2, true},
    {"no key reducer", false, 2, true},
    {"gimbal killer", true, 1, true},
    {"no rotation filter", true, 0, true},
    {"HTR keys not relative to the rest", true, 2, false},
};

// Whether the setting can change the read of the file: the HTR key only where the file's rotations
// may be keyed relative to the rest.
bool ValueSweepSettingApplies(const ValueSweepSetting& setting, const FileValues& file)
{
    return setting.restRelative ||
           std::any_of(file.tracks.begin(), file.tracks.end(), [](const Track& t) { return t.restRelative; });
}

// The value tolerance of the reducer the readers run.
constexpr double kValueSweepReducerTolerance = 0.009;

// Frames of the sweep's own take, at 30 frames per second.
constexpr int kValueSweepFrames = 130;

// The settings in place for a read; put back after it. The configuration file is the test's own.
class ValueSweepSettingsInPlace
{
public:
    explicit ValueSweepSettingsInPlace(const ValueSweepSetting& setting)
        : m_reducer(YFCURVE_GetUseConstantKeyReducer()), m_filter(YFCURVE_GetRotationFilterToApply())
    {
        YFCURVE_SetUseConstantKeyReducer(setting.reducer);
        YFCURVE_SetRotationFilterToApply(setting.rotationFilter);
        YConfigFile("@Application.txt")
            .Set("MotionImportHTR", "MinimizeRotationOffset", setting.restRelative ? "Yes" : "No");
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

// The name of a node on the chain from the node up whose pivots take part in its transform (an
// active set that is not for the limits alone, with a pivot, an offset or a pre- or post-rotation):
// the take's evaluation does not apply them, so the node would not stand where the file puts it.
std::string ValueSweepUnappliedPivots(YRyxNode* node)
{
    for (; node; node = node->GetParent())
    {
        YRyxNode::EPivotState state = YRyxNode::ePivotReference;
        node->GetPivotState(YRyxNode::eSourceSet, state);
        if (state != YRyxNode::ePivotActive || node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet))
            continue;
        for (const YRyxVector4* v :
             {&node->GetPreRotation(YRyxNode::eSourceSet), &node->GetPostRotation(YRyxNode::eSourceSet),
              &node->GetRotationPivot(YRyxNode::eSourceSet), &node->GetRotationOffset(YRyxNode::eSourceSet)})
            if ((*v)[0] != 0.0 || (*v)[1] != 0.0 || (*v)[2] != 0.0) return node->GetName();
    }
    return "";
}

// What the keys of the node and the nodes above it may be off by in rotation, in degrees per node:
// half a step of the largest single-precision Euler key at the time.
double ValueSweepChainKeyed(YRyxNode* node, YTime time)
{
    double largest = 0.0;
    for (; node; node = node->GetParent())
    {
        YRyxTakeNode* takeNode = node->GetCurrentTakeNode();
        if (!takeNode) continue;
        double keyed = 0.0;
        for (YFCurve* curve :
             {takeNode->GetEulerRotationX(), takeNode->GetEulerRotationY(), takeNode->GetEulerRotationZ()})
            keyed += curve ? ValueSweepFloatStep(curve->Evaluate(time)) : 0.0;
        largest = std::max(largest, keyed);
    }
    return largest;
}

// Compares what the scene holds at each frame with what the file holds, every stride-th frame. A
// skeleton's joints are compared in world axes: the node's global matrix of the take, or of the
// default take for a skeleton without motion.
ValueSweepOutcome ValueSweepCompare(YRyxScene& scene, const FileValues& file,
                                    const ValueSweepSetting& setting, int stride)
{
    ValueSweepOutcome o;
    const YRyxTakeInfo* take = file.rest ? nullptr : scene.GetTakeInfo(YString(scene.GetCurrentTakeName()));
    if (!take && !file.rest)
    {
        o.fault = "no current take";
        return o;
    }
    // The take's own frames: its span over the file's count.
    const YTime start = take ? take->mLocalTimeSpan.GetStart() : YTime();
    const YTime span = take ? take->mLocalTimeSpan.GetStop() - start : YTime();
    const YTime period = file.frames > 1 ? YTime(span.Get() / (file.frames - 1)) : YTime();
    const double tick = 1.0 / double(YTime::kTicksPerSecond);
    if (take &&
        (std::fabs(start.GetSecondDouble() - file.start) > file.startHalf + 2 * tick ||
         (file.frames > 1 && std::fabs(period.GetSecondDouble() - file.period) > file.periodHalf + 2 * tick)))
    {
        o.fault = "timing: starts at " + ValueSweepNumber(start.GetSecondDouble()) + " s, a frame " +
                  ValueSweepNumber(period.GetSecondDouble()) + " s; the file " +
                  ValueSweepNumber(file.start) + " s, " + ValueSweepNumber(file.period) + " s";
        return o;
    }
    const double reduced = setting.reducer ? kValueSweepReducerTolerance : 0.0;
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
        if (const std::string pivots = track.global ? ValueSweepUnappliedPivots(node) : ""; !pivots.empty())
        {
            o.fault = "pivots of " + pivots + " that the take's evaluation does not apply";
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
            // Occluded by the channel's keys: a curve's value alone, without a key, is not what
            // the other occluded values are made of, and what reads keys passes over it.
            const bool occluded =
                occlusion && occlusion->KeyGetCount() > 0 && occlusion->Evaluate(time) >= 0.5f;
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
            const double* m = !track.global ? static_cast<const double*>(node->GetLocalFromCurrentTake(time))
                              : file.rest   ? static_cast<const double*>(node->GetGlobalFromDefaultTake())
                                          : static_cast<const double*>(node->GetGlobalFromCurrentTake(time));
            double scaling[3];
            for (int r = 0; r < 3; ++r)
                scaling[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] +
                                       m[4 * r + 2] * m[4 * r + 2]);
            // In world axes a turn of a node above moves the joint too: each node's keys and
            // reduction count, the turns by how far they carry the joint.
            double keyed = 0.0, turned = 3.0 * reduced, moved = reduced;
            if (track.global)
            {
                keyed = sample.depth * ValueSweepChainKeyed(node, time);
                turned = sample.depth * 3.0 * reduced;
                moved = sample.depth * std::sqrt(3.0) * reduced +
                        sample.reach * (ValueSweepChainKeyed(node, time) + 3.0 * reduced) * kPi / 180.0;
            }
            else
                for (YFCurve* curve : euler)
                    keyed += curve ? ValueSweepFloatStep(curve->Evaluate(time)) : 0.0;
            if (track.hasT)
                for (int c = 0; c < 3; ++c)
                {
                    ++o.values;
                    const double d = std::fabs(m[12 + c] - sample.t[c]);
                    o.largestT = std::max(o.largestT, d / file.unit);
                    if (d <= sample.tTolerance[c] + ValueSweepFloatStep(sample.t[c]) + moved) continue;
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
                // Relative to the rest: the rest's turn taken out.
                const Mat3 expected = track.restRelative && setting.restRelative
                                          ? Mul(sample.r, Transpose(sample.rest))
                                          : sample.r;
                const double d = AngleBetween(r, expected);
                o.largestR = std::max(o.largestR, d);
                if (d > sample.rTolerance + keyed + turned)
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
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (int writer = 0; writer < YRyxExporter::eFileFormatCount; ++writer)
        {
            if (std::string(YRyxImporter::GetFileFormatExtension(row)) !=
                YRyxExporter::GetFileFormatExtension(writer))
                continue;
            if (IsMotionExporterRow(writer)) rows.emplace_back(row, writer);
            break;
        }
    return rows;
}

// The importer's row of the file's extension (any case); -1 when none.
int ValueSweepImporterRow(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        if (extension == std::string(".") + YRyxImporter::GetFileFormatExtension(row)) return row;
    return -1;
}

// The exporter's row of the extension; -1 when none.
int ValueSweepExporterRow(const std::string& extension)
{
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (extension == YRyxExporter::GetFileFormatExtension(row)) return row;
    return -1;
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

// The times of the frames of each take of the scene read: its keys' and its span's ends. Between
// frames a filter's curves may turn another way than the plain read's: the file gives the frames.
ryxoutcome::RoadTimes ValueSweepFrameTimes(YRyxScene& scene)
{
    ryxoutcome::RoadTimes times;
    const std::vector<YRyxTakeNodeContainer*> objects = ryxoutcome::RoadTakeObjects(scene);
    for (const std::string& take : ryxoutcome::RoadTakeNames(scene))
    {
        std::set<long long> at;
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
            at.insert({info->mLocalTimeSpan.GetStart().Get(), info->mLocalTimeSpan.GetStop().Get()});
        for (YRyxTakeNodeContainer* object : objects)
            for (const auto& [path, curve] : ryxoutcome::RoadCurves(ryxoutcome::RoadTakeNodeOf(*object, take)))
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    at.insert(curve->KeyGetTime(k).Get());
        for (long long time : at)
            times[take].push_back(YTime(time));
    }
    return times;
}

class MotionValueSweep : public MocapTest
{
protected:
    void SetUp() override
    {
        MocapTest::SetUp();
        m_config = YLib_GetConfigDirectory();
        YLib_SetConfigDirectory((m_dir + "/").c_str());
    }
    void TearDown() override
    {
        YLib_SetConfigDirectory(m_config.c_str());
        MocapTest::TearDown();
    }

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
    // frames 40 to 59; and a skeleton whose root moves and whose joints turn about every axis, the
    // spine still for a while. The take "Take 001" of kValueSweepFrames frames at 30 frames per
    // second.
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
        // Hips > Spine > Head and Hips > Leg > Foot: a bent chain and a branch whose rest rotations
        // (the default rotations) are not the identity.
        using Key = double (*)(int);
        struct Joint
        {
            const char* name;
            int parent;
            YRyxVector4 t, r;
            Key keys[6]; // translation X, Y, Z (null: none), rotation X, Y, Z
        };
        const Joint joints[] = {
            {"Hips",
             -1,
             {},
             {},
             {[](int f) { return 0.5 * f; }, [](int f) { return 90.0 + std::sin(f / 8.0); },
              [](int f) { return -0.25 * f; }, [](int f) { return 10.0 * std::sin(f / 20.0); },
              [](int f) { return 2.0 * f - 100.0; }, [](int) { return 5.0; }}},
            {"Spine",
             0,
             {0.0, 10.0, 0.0},
             {0.0, 0.0, -20.0},
             {nullptr, nullptr, nullptr,
              // Still from frame 40 to 99, trembling by less than the tolerance.
              [](int f)
              {
                  const double tremble = 0.004 * double((f * 3) % 5 - 2) / 2.0;
                  return f < 40 ? f * 0.5 : f < 100 ? 20.0 + tremble : 20.0 - (f - 100) * 0.5;
              },
              [](int f) { return -15.0 + 0.1 * f; }, [](int f) { return 30.0 * std::cos(f / 15.0); }}},
            {"Head",
             1,
             {0.0, 10.0, 0.0},
             {0.0, 15.0, 0.0},
             {nullptr, nullptr, nullptr, [](int f) { return 3.0 * f; }, [](int) { return 0.0; },
              [](int f) { return -0.5 * f; }}},
            {"Leg",
             0,
             {8.0, -6.0, 1.0},
             {5.0, 0.0, 170.0},
             {nullptr, nullptr, nullptr, [](int f) { return 20.0 * std::sin(f / 12.0); },
              [](int f) { return 0.3 * f - 20.0; }, [](int f) { return 170.0 + 10.0 * std::cos(f / 9.0); }}},
            {"Foot",
             3,
             {0.0, 40.0, 2.0},
             {0.0, 0.0, 0.0},
             {nullptr, nullptr, nullptr, [](int f) { return -30.0 + 0.5 * f; }, [](int) { return 5.0; },
              [](int f) { return 2.0 * std::sin(f / 5.0); }}},
        };
        std::vector<YRyxNode*> made;
        for (const Joint& j : joints)
        {
            YRyxNode* joint =
                AddSkeletonJoint(m_manager, j.parent < 0 ? m_scene->GetRootNode() : made[size_t(j.parent)], j.name,
                                 j.parent < 0, j.t, j.r, take);
            made.push_back(joint);
            const std::array<YFCurve*, 6> curves = TransformCurves(joint);
            for (int c = 0; c < 6; ++c)
                if (j.keys[c]) KeyFrames(curves[size_t(c)], j.keys[c]);
        }
        m_scene->CreateTake(take);
        m_scene->SetCurrentTake(take);
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(YTime(), PeriodOf(30.0) * (kValueSweepFrames - 1));
        m_scene->SetTakeInfo(info);
    }

    // The sweep's scene written through the exporter row with its default options; "" when written.
    // A motion written onto a skeleton (skeletonWriter not -1) goes with the options the skeleton's
    // row has just written the skeleton file with, as the rows are used.
    std::string WriteOwnFile(int writer, const std::string& path, int skeletonWriter = -1)
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        YStreamOptions* options = nullptr;
        bool written = true;
        std::string error;
        if (skeletonWriter >= 0)
        {
            const std::string skeleton =
                std::filesystem::path(path)
                    .replace_extension(std::string(".") +
                                       YRyxExporter::GetFileFormatExtension(skeletonWriter))
                    .string();
            exporter->Initialize(skeleton.c_str());
            exporter->SetFileFormat(skeletonWriter);
            options = exporter->GetExportOptions();
            written = options && exporter->Export(*m_scene, options);
            error = exporter->GetLastErrorString();
        }
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(writer);
        if (!options) options = exporter->GetExportOptions();
        written = written && options && exporter->Export(*m_scene, options);
        if (error.empty()) error = exporter->GetLastErrorString();
        if (options) exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        return written ? "" : "not written: " + error;
    }

    // One read of the file into a new scene under the setting, compared with the file's values. A
    // motion read onto a skeleton reads the skeleton file first, through the row of its extension,
    // and the motion with the skeleton that read left in its options.
    // With seen given, the read as the verdict sees it too, sampled at times (filled from the read when
    // empty).
    static ValueSweepOutcome ReadAndCompare(int row, const std::string& path, const FileValues& file,
                                            const ValueSweepSetting& setting, int stride,
                                            ryxoutcome::Outcome* seen = nullptr, ryxoutcome::RoadTimes* times = nullptr)
    {
        ValueSweepSettingsInPlace settings(setting);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* skeletonImporter = manager.CreateYRyxImporter();
        YStreamOptions* skeletonOptions = nullptr;
        bool read = true;
        std::string error;
        if (!file.skeleton.empty())
        {
            read = skeletonImporter->Initialize(file.skeleton.c_str());
            skeletonImporter->SetFileFormat(ValueSweepImporterRow(file.skeleton));
            skeletonOptions = read ? skeletonImporter->GetImportOptions() : nullptr;
            read = skeletonOptions && skeletonImporter->Import(*scene, skeletonOptions);
            if (!read) error = std::string("the skeleton: ") + skeletonImporter->GetLastErrorString();
        }
        YRyxImporter* importer = manager.CreateYRyxImporter();
        YStreamOptions* options = nullptr;
        if (read)
        {
            read = importer->Initialize(path.c_str());
            importer->SetFileFormat(row);
            if (skeletonOptions && read)
            {
                options = importer->GetImportOptions();
                if (options && options->Is(YStreamOptionsMotion::ClassId))
                    static_cast<YStreamOptionsMotion*>(options)->SetASFScene(
                        static_cast<YStreamOptionsMotion*>(skeletonOptions)->GetASFScene(), false);
                read = options != nullptr;
            }
            read = read && importer->Import(*scene, options);
            error = importer->GetLastErrorString();
        }
        importer->ReleaseImportOptions(options);
        skeletonImporter->ReleaseImportOptions(skeletonOptions);
        ValueSweepOutcome outcome;
        if (!read)
            outcome.fault = "not read: " + error;
        else
            outcome = ValueSweepCompare(*scene, file, setting, stride);
        if (seen && times)
        {
            if (times->empty()) *times = ValueSweepFrameTimes(*scene);
            seen->scene = ryxoutcome::RoadCaptureScene(*scene, *times, scene->GetCurrentTakeName());
            seen->failed = read ? "" : error;
            YString said;
            skeletonImporter->GetMessage(said);
            seen->messages = said.ToChars();
            importer->GetMessage(said);
            seen->messages += std::string("\n") + said.ToChars();
        }
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxImporter(skeletonImporter);
        manager.DestroyYRyxScene(scene, true);
        return outcome;
    }

    std::string m_config;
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
        const std::string skeleton = SkeletonExtensionOf(extension);
        if (const std::string fault =
                WriteOwnFile(writer, own, skeleton.empty() ? -1 : ValueSweepExporterRow(skeleton));
            !fault.empty())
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
            if (!c.values.error.empty() ||
                !ValueSweepSettingApplies(*settings[i % settings.size()], c.values))
                return std::string("-");
            const ValueSweepSetting& setting = *settings[i % settings.size()];
            if (&setting == &kValueSweepSettings[0])
                return ReadAndCompare(c.row, c.path, c.values, setting, stride).Encode();
            // the same read under the default settings, the plain condition
            ryxoutcome::Outcome plainly, seen;
            ryxoutcome::RoadTimes times;
            ReadAndCompare(c.row, c.path, c.values, kValueSweepSettings[0], stride, &plainly, &times);
            ValueSweepOutcome outcome = ReadAndCompare(c.row, c.path, c.values, setting, stride, &seen, &times);
            // what the setting is meant to change: the keys a reducer keeps (and the values within its
            // tolerance, which add up down a chain: the values are held against the file above), how a
            // filter makes up a rotation where the joint stands alike
            ryxoutcome::OutcomeOptions options;
            options.passOver = {"key times", "placed otherwise"};
            if (!setting.reducer || !kValueSweepSettings[0].reducer)
                options.passOver.insert({"animation", "placement", "orientation"});
            // keyed as the file gives them, a joint's rotations carry its rest's turn where the plain
            // read's are relative to it (its turn and curves; its place is held against the file above)
            if (setting.restRelative != kValueSweepSettings[0].restRelative)
                options.passOver.insert({"animation", "orientation", "joint orient", "transform"});
            const std::string verdict =
                ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(plainly, seen, options), seen);
            if (outcome.fault.empty() && verdict != "same" && verdict != "named")
                outcome.fault = "unlike the default settings' read: " + verdict;
            return outcome.Encode();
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
    std::vector<int> failed(settings.size(), 0), files(settings.size(), 0);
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
            if (!ValueSweepSettingApplies(*settings[s], c.values))
            {
                table.Set(row, settings[s]->name, "-");
                continue;
            }
            ++files[s];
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
            std::printf("%s: %ld values compared, %ld off, %d of %d files failing\n", settings[s]->name,
                        compared[s], off[s], failed[s], files[s]);
}

} // namespace motionvaluesweep
