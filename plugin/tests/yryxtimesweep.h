// The time sweep's pieces: the time modes, the forms a scene's keys and takes take in time (on the
// frames, off them, before zero, an hour in, two takes, a local span inside its reference span), a
// scene keyed in a mode and a form, and the verdict on its trip through an exporter row and back
// against the trip of the same scene at 30 frames per second keyed on whole frames: every key comes
// back at its time (within what the format keeps, TimeKeyPrecision), the spans, the rate and time
// mode and the time settings as they were; or the write's or the read's message names what did not,
// or the README lists it for the format; or the write is refused with its reason.
#pragma once

#include "foundation/ytime.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/yryxroadsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ryxtime
{
using namespace ryxsdk_600;
using namespace ryxoutcome;

// Every time mode of the table, and mode 12 (1,000 frames per second), which has no row.
inline const std::vector<YTime::ETimeMode>& TimeModes()
{
    static const std::vector<YTime::ETimeMode> modes = {
        YTime::eMode30,        YTime::eMode120,       YTime::eMode100,  YTime::eMode60,   YTime::eMode50,
        YTime::eMode48,        YTime::eMode30Drop,    YTime::eModeNtscDrop, YTime::eModeNtscFull,
        YTime::eModePal,       YTime::eMode24,        YTime::eMode1000, YTime::eMode23976};
    return modes;
}

inline std::string TimeModeName(YTime::ETimeMode mode)
{
    const char* text = YTime_GetGlobalFrameRateString(mode);
    return std::to_string(int(mode)) + " (" + (text && *text ? text : "1000") + ")";
}

inline YTime TimeFrames(YTime::ETimeMode mode, int64_t frames)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, mode);
    return YTime(period.Get() * frames);
}

// The forms of key times and take spans, the columns of the sweep's main table beside the modes.
enum TimeForm
{
    eTimeOnFrames,  // keys every four frames from 0
    eTimeThird,     // the same, a third of a frame later
    eTimeMillisecond, // the same, 1 ms later
    eTimeNegative,  // keys from 1 s before 0 to 0
    eTimeAt100,     // a take 100 s in
    eTimeAnHour,    // a take an hour in
    eTimeADay,      // a take a day in
    eTimeTwoTakes,  // a second take of another span, keyed otherwise
    eTimeInReference, // a local span inside a longer reference span
    eTimeFormCount
};

inline const char* const kTimeFormNames[eTimeFormCount] = {
    "on frames", "a third of a frame off", "1 ms off", "negative times", "a take at 100 s",
    "a take at an hour", "a take at a day", "two takes", "local span inside the reference span"};

// Keys of a curve: seven keys, one every four frames, of values that change at every key. The times
// a capture samples (the keys, halfway between them, the span's ends) are then frames of the scene's
// rate, which a file of frames holds.
inline constexpr int kTimeKeys = 7;
inline constexpr int kTimeKeyStep = 4;

// The grid of a scene's frames: its time mode and the length of a frame (the mode's, or one second
// divided by a rate no mode holds, as a motion reader keys such a file).
struct TimeGrid
{
    YTime::ETimeMode mode = YTime::eMode30;
    YTime frame;

    explicit TimeGrid(YTime::ETimeMode m) : mode(m), frame(TimeFrames(m, 1)) {}
    TimeGrid(YTime::ETimeMode m, YTime period) : mode(m), frame(period) {}
    YTime Frames(int64_t count) const { return YTime(frame.Get() * count); }
    // The whole frames nearest the seconds.
    YTime Seconds(double seconds) const
    {
        return Frames(int64_t(std::llround(seconds * double(YTime::kTicksPerSecond) / double(frame.Get()))));
    }
};

// The grid of a rate: the first mode within 0.001 of it (as a motion reader finds it), else one
// second divided by the rate in a scene that stays at 30 frames per second.
inline TimeGrid TimeGridOfRate(double rate)
{
    const YTime::ETimeMode mode = YTime::ConvertFrameRateToTimeMode(rate, 0.001);
    if (mode != YTime::eModeGlobal) return TimeGrid(mode);
    YTime period;
    period.SetSecondDouble(1.0 / rate);
    return TimeGrid(YTime::eMode30, period);
}

// Where the form's take starts, and how far every key is off the frames.
struct TimePlacement
{
    YTime start;  // the take's local start, on a frame
    YTime offset; // added to every key
    bool inReference = false;
};

inline TimePlacement TimePlace(const TimeGrid& grid, int form)
{
    TimePlacement at;
    switch (form)
    {
    case eTimeThird: at.offset = YTime(grid.frame.Get() / 3); break;
    case eTimeMillisecond: at.offset = YTime(YTime::kTicksPerSecond / 1000); break;
    case eTimeNegative: at.start = grid.Frames(-kTimeKeyStep * (kTimeKeys - 1)); break;
    case eTimeAt100: at.start = grid.Seconds(100.0); break;
    case eTimeAnHour: at.start = grid.Seconds(3600.0); break;
    case eTimeADay: at.start = grid.Seconds(86400.0); break;
    case eTimeInReference:
        at.start = grid.Frames(10);
        at.inReference = true;
        break;
    default: break;
    }
    return at;
}

// Keys of the placement on the curve: key k at the start, k × step frames, the offset added, of
// the value first + k × step + (k odd: a half), cubic auto keys.
inline void TimeKeyCurve(YFCurve* curve, const TimeGrid& grid, const TimePlacement& at, double first, double step,
                         int keys = kTimeKeys)
{
    if (!curve) return;
    curve->KeyModifyBegin();
    for (int k = 0; k < keys; ++k)
    {
        const YTime time = at.start + grid.Frames(int64_t(kTimeKeyStep) * k) + at.offset;
        YFCurveKey key;
        key.Set(time, first + step * k + (k % 2 ? 0.5 : 0.0));
        curve->KeyAdd(time, key);
    }
    curve->KeyModifyEnd();
}

// The frames a take of the keys spans: over its keys and two frames more (off-frame keys stay inside,
// and the time halfway from the last key to the stop is a frame).
inline int TimeTakeFrames(int keys = kTimeKeys)
{
    return kTimeKeyStep * (keys - 1) + 3;
}

// The take of the placement, made current: its local span over TimeTakeFrames, its reference span
// the same or, inside a reference, ten frames more on each side.
inline void TimeTake(YRyxScene& scene, const char* name, const TimeGrid& grid, const TimePlacement& at,
                     int keys = kTimeKeys)
{
    scene.CreateTake(name);
    scene.SetCurrentTake(name);
    YRyxTakeInfo info;
    info.mName = name;
    info.mLocalTimeSpan.Set(at.start, at.start + grid.Frames(TimeTakeFrames(keys) - 1));
    info.mReferenceTimeSpan = info.mLocalTimeSpan;
    if (at.inReference)
        info.mReferenceTimeSpan.Set(info.mLocalTimeSpan.GetStart() - grid.Frames(10),
                                    info.mLocalTimeSpan.GetStop() + grid.Frames(10));
    scene.SetTakeInfo(info);
}

// The time scene: under the root a skeleton "Hips" > "Knee", a marker set "Dots" of the markers
// "DotA" and "DotB", and a square "Box" with its material; the scene at the grid's mode, its take
// "Take 001" keyed in the form (the joints' rotations Z and the root's translation X, the markers'
// translations, the box's translation X); the form "two takes" adds "Take 002", twelve frames later
// and longer, keying the root and a marker otherwise. "Take 001" is current.
inline void TimeBuildScene(YRyxSdkManager& manager, YRyxScene& scene, const TimeGrid& grid, int form)
{
    YRyxNode* hips = ryxroad::RoadJoint(manager, scene.GetRootNode(), "Hips", true);
    YRyxNode* knee = ryxroad::RoadJoint(manager, hips, "Knee", false);
    knee->SetDefaultT(YRyxVector4(0.0, -10.0, 0.0));
    YRyxNode* dotA = ryxroad::RoadMarker(manager, scene, "Dots", "DotA");
    YRyxNode* dotB = manager.CreateYRyxNode("DotB");
    YRyxMarker* marker = manager.CreateYRyxMarker();
    marker->SetType(YRyxMarker::eOpticalMarker);
    dotB->SetNodeAttribute(marker);
    dotA->GetParent()->AddChild(dotB);
    YRyxNode* box = ryxroad::RoadSquare(manager, scene, "Box", 2.0, YRyxVector4(20.0, 0.0, 0.0), "Paint");
    scene.GetGlobalTimeSettings()->SetTimeMode(grid.mode);

    const TimePlacement at = TimePlace(grid, form);
    TimeTake(scene, "Take 001", grid, at);
    if (YRyxTakeNode* take = hips->GetCurrentTakeNode())
    {
        TimeKeyCurve(take->GetTranslationX(), grid, at, 0.0, 2.0);
        TimeKeyCurve(take->GetEulerRotationZ(), grid, at, -5.0, 3.0);
    }
    if (YRyxTakeNode* take = knee->GetCurrentTakeNode()) TimeKeyCurve(take->GetEulerRotationZ(), grid, at, 10.0, -4.0);
    int m = 0;
    for (YRyxNode* dot : {dotA, dotB})
        if (YRyxTakeNode* take = dot->GetCurrentTakeNode())
        {
            TimeKeyCurve(take->GetTranslationX(), grid, at, 5.0 + 10.0 * m, 1.5);
            TimeKeyCurve(take->GetTranslationY(), grid, at, 2.0, -0.75 - m);
            TimeKeyCurve(take->GetTranslationZ(), grid, at, -3.0, 1.0 + m);
            ++m;
        }
    if (YRyxTakeNode* take = box->GetCurrentTakeNode()) TimeKeyCurve(take->GetTranslationX(), grid, at, 20.0, 2.5);
    if (form != eTimeTwoTakes) return;
    TimePlacement later = at;
    later.start = grid.Frames(12);
    TimeTake(scene, "Take 002", grid, later, kTimeKeys + 3);
    if (YRyxTakeNode* take = hips->GetCurrentTakeNode())
        TimeKeyCurve(take->GetTranslationX(), grid, later, 40.0, -1.0, kTimeKeys + 3);
    if (YRyxTakeNode* take = dotA->GetCurrentTakeNode())
        TimeKeyCurve(take->GetTranslationZ(), grid, later, 8.0, 0.5, kTimeKeys + 3);
    scene.SetCurrentTake("Take 001");
}

// ---- what comes back

// How far (in milliseconds) a key of the row's files may come back from its time: RYX files keep
// ticks; the motion files' frames are as exact as their rate and start (a reader places frame k at
// the start plus k periods of the rate the file holds), within a microsecond.
inline double TimeKeyPrecision(int row)
{
    return row <= YRyxExporter::eRyx5Ascii ? 1e-6 : 1e-3;
}

// The scene's time settings as entries of the capture: the time display and snapping, and the time
// markers with the current one.
inline void TimeAddSettings(RoadCapture& capture, YRyxScene& scene)
{
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    if (!time) return;
    RoadEntry& display = capture["|time display"];
    display.aspect = "time display";
    display.numbers = {double(int(time->GetTimeProtocol())), double(int(time->GetSnapOnFrameMode()))};
    display.set = time->GetTimeProtocol() != YTime::eProtocolFrameCount || time->GetSnapOnFrameMode() != 0;
    RoadEntry& markers = capture["|time markers"];
    markers.aspect = "time markers";
    for (int i = 0; i < time->GetTimeMarkerCount(); ++i)
        if (const YRyxGlobalTimeSettings::YRyxTimeMarker* marker = time->GetTimeMarker(i))
        {
            markers.text += std::string(marker->mName.ToChars()) + (marker->mLoop ? " (loop);" : ";");
            markers.numbers.push_back(double(marker->mTime.Get()));
        }
    markers.text += " current " + std::to_string(time->GetCurrentTimeMarker());
    markers.set = time->GetTimeMarkerCount() > 0;
}

// The takes' reference spans, in ticks from the local start (the local spans are the capture's own
// "|span" entries).
inline void TimeAddReferences(RoadCapture& capture, YRyxScene& scene, const RoadTimes& times, const std::string& current)
{
    const std::vector<std::string> takes = RoadTakeNames(scene);
    for (const std::string& take : takes)
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
        {
            // a format of one take writes the current one, under a name of its own
            const std::string as = takes.size() == 1 && !times.count(take) && times.count(current) ? current : take;
            // from the local start: a take moved whole (a format that keeps no start) moves its
            // reference span with it, which its start's difference names
            RoadEntry& entry = capture["|reference " + as];
            entry.aspect = "reference span";
            const double start = double(info->mLocalTimeSpan.GetStart().Get());
            entry.numbers = {double(info->mReferenceTimeSpan.GetStart().Get()) - start,
                             double(info->mReferenceTimeSpan.GetStop().Get()) - start};
            entry.set = info->mReferenceTimeSpan != info->mLocalTimeSpan;
        }
}

// The scene captured for the time sweep: the outcome's capture with the time settings and the
// reference spans.
inline RoadCapture TimeCapture(YRyxScene& scene, const RoadTimes& times, const std::string& current,
                               const std::map<std::string, long long>& shifts = {}, const std::string& folder = "")
{
    RoadCapture capture = RoadCaptureScene(scene, times, current, shifts, folder);
    TimeAddSettings(capture, scene);
    TimeAddReferences(capture, scene, times, current);
    return capture;
}

// The differences of the scene read back (after) from the scene written (before), the outcome's
// (RoadCompare), but for the times, which it holds to what the format keeps: a key is found where a
// key of the curve read back stands within the precision (ms) of its time (a file of frames gives
// back a key every frame, which holds the keys written on frames), a span and a time marker to the
// precision, the time mode as it was.
inline std::vector<RoadDifference> TimeCompare(const RoadCapture& before, const RoadCapture& given, double precision)
{
    std::vector<RoadDifference> out;
    for (RoadDifference& difference : RoadCompare(before, given))
        if (difference.aspect != "key times" && difference.aspect != "start" && difference.aspect != "reference span" &&
            difference.aspect != "time markers")
            out.push_back(std::move(difference));
    std::vector<RoadDifference> ignored;
    const RoadCapture after = RoadMatched(before, given, ignored);
    const double ticks = precision * double(YTime::kTicksPerSecond) / 1000.0;
    for (const auto& [key, entry] : before)
    {
        const auto found = after.find(key);
        if (found == after.end()) continue; // RoadCompare names what did not come back
        const std::vector<double>& back = found->second.numbers;
        if (entry.aspect == "key times")
        {
            // a curve's keys come in time order: the nearest is beside where the time would go
            for (double time : entry.numbers)
            {
                auto near = std::lower_bound(back.begin(), back.end(), time);
                if (near == back.end() || (near != back.begin() && time - *std::prev(near) < *near - time))
                    near = near == back.begin() ? near : std::prev(near);
                if (near != back.end() && std::fabs(*near - time) <= precision) continue;
                out.push_back({entry.aspect, entry.aspect, entry.node,
                               key + ": the key at " + RoadNumber(time) + " ms came back " +
                                   (near == back.end() ? std::string("without keys")
                                                       : "nearest at " + RoadNumber(*near) + " ms")});
                break;
            }
            continue;
        }
        if (entry.aspect != "start" && entry.aspect != "reference span" && entry.aspect != "time markers") continue;
        bool same = entry.text == found->second.text && entry.numbers.size() == back.size();
        for (size_t i = 0; same && i < back.size(); ++i)
            same = std::fabs(entry.numbers[i] - back[i]) <= ticks;
        if (same) continue;
        std::string was, is;
        for (double value : entry.numbers)
            was += RoadNumber(value / double(YTime::kTicksPerSecond)) + " ";
        for (double value : back)
            is += RoadNumber(value / double(YTime::kTicksPerSecond)) + " ";
        out.push_back({entry.aspect, entry.aspect, entry.node,
                       key + ": \"" + entry.text + "\" " + was + "s came back \"" + found->second.text + "\" " + is + "s"});
    }
    return out;
}

// The aspects of time: what the sweep judges whatever the plain trip does.
inline bool TimeAspect(const std::string& aspect)
{
    return aspect == "rate" || aspect == "start" || aspect == "key times" || aspect == "reference span" ||
           aspect == "time markers" || aspect == "time display";
}

// The verdict on a cell's trip (differences, and what the write and read said) against the plain
// trip's differences: "comes back" when nothing differs; a difference the plain trip shows too (the
// same entry, the same way) is the format's, not the time's; else each passes when the message
// names it ("named") or when the format has no place for it and the README's list says so ("no
// place"); anything else fails the cell with the first difference.
inline std::string TimeVerdict(int row, const std::vector<RoadDifference>& differences,
                               const std::vector<RoadDifference>& plain, const std::set<std::string>& places,
                               const std::string& message)
{
    std::vector<RoadDifference> open;
    for (const RoadDifference& difference : differences)
        if (std::none_of(plain.begin(), plain.end(), [&difference](const RoadDifference& known)
                         { return known.text == difference.text; }))
            open.push_back(difference);
    if (std::getenv("RYX_TIME_DEBUG"))
        for (const RoadDifference& difference : open)
            std::fprintf(stderr, "time %s: %s\n", YRyxExporter::GetFileFormatDescription(row), difference.text.c_str());
    if (open.empty()) return differences.empty() ? "comes back" : "as plainly";
    return RoadClassify(row, open, places, message);
}

// ---- a trip through a row

// The sample times of the scene written that are frames of the file read back, for a row of a file
// of frames (a motion file, 3DS): its frames' length, the least time between two keys of a curve of
// the scene read, from the written take's start (a 3DS file's from 0), within a thousandth of a
// frame. Other rows keep every time.
inline RoadTimes TimeFramesOnly(int row, const RoadTimes& times, YRyxScene& written, YRyxScene& read)
{
    if (row <= YRyxExporter::eRyx5Ascii || row == YRyxExporter::eAutocadDxf || row == YRyxExporter::eOstalObj)
        return times;
    int64_t period = 0;
    const std::string take = read.GetCurrentTakeName();
    for (YRyxTakeNodeContainer* object : RoadTakeObjects(read))
        for (const auto& [path, curve] : RoadCurves(RoadTakeNodeOf(*object, take)))
            for (int k = 1; k < curve->KeyGetCount(); ++k)
                if (const int64_t gap = curve->KeyGetTime(k).Get() - curve->KeyGetTime(k - 1).Get();
                    gap > 0 && (period == 0 || gap < period))
                    period = gap;
    if (period == 0) return times;
    RoadTimes framed;
    for (const auto& [name, list] : times)
    {
        const YRyxTakeInfo* info = written.GetTakeInfo(YString(name.c_str()));
        const int64_t phase = row == YRyxExporter::e3DStudio3ds || !info ? 0 : info->mLocalTimeSpan.GetStart().Get();
        std::vector<YTime>& kept = framed[name];
        for (YTime time : list)
        {
            int64_t within = (time.Get() - phase) % period;
            if (within < 0) within += period;
            if (std::min(within, period - within) <= period / 1000) kept.push_back(time);
        }
    }
    return framed;
}

inline constexpr char kTimeSweepSeparator = '\x1f';

// The cells of a joined line.
inline std::vector<std::string> TimeSplit(const std::string& joined)
{
    std::vector<std::string> cells;
    std::string rest = joined;
    for (size_t at; (at = rest.find(kTimeSweepSeparator)) != std::string::npos; rest = rest.substr(at + 1))
        cells.push_back(rest.substr(0, at));
    cells.push_back(rest);
    return cells;
}

// One trip of a scene through a row and back, and a second from what came back.
struct TimeTrip
{
    RoadCapture before, first, second;
    std::string refused; // why the first write failed
    std::string unread;  // why a read or the second write failed
    std::string message; // what the first write and read said
    std::string again;   // what the second write and read said
};

// The scene the build makes through the row in the folder (the write given what is asked): written,
// read, written again and read again.
inline TimeTrip TimeRoundTrip(int row, const std::string& folder,
                              const std::function<void(YRyxSdkManager&, YRyxScene&)>& build,
                              const ryxroad::RoadAsk& ask = {})
{
    TimeTrip trip;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/first");
    std::filesystem::create_directories(folder + "/second");
    const std::string extension = YRyxExporter::GetFileFormatExtension(row);
    YRyxSdkManager source;
    YRyxScene* original = source.CreateYRyxScene();
    build(source, *original);
    const RoadTimes times = RoadSampleTimes(*original);
    const std::string current = original->GetCurrentTakeName();
    trip.before = TimeCapture(*original, times, current);
    RoadAddTakeIndex(trip.before, RoadTakeNames(*original), times, current);
    const std::string path = folder + "/first/scene." + extension;
    const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *original, row, path, ask);
    trip.message = write.message;
    if (!write.written)
    {
        trip.refused = write.error.empty() ? "refused without a word" : write.error;
        return trip;
    }
    YRyxSdkManager firstManager;
    YRyxScene* first = firstManager.CreateYRyxScene();
    ryxroad::RoadRead gave;
    trip.unread = ryxroad::RoadImport(firstManager, *first, row, path, original, {}, &gave);
    trip.message += "\n" + gave.message;
    if (!trip.unread.empty()) return trip;
    // a file of frames holds the values at its frames: the scene is compared there (its keys, in
    // full, by TimeCompare)
    const RoadTimes framed = TimeFramesOnly(row, times, *original, *first);
    if (framed != times)
    {
        trip.before = TimeCapture(*original, framed, current);
        RoadAddTakeIndex(trip.before, RoadTakeNames(*original), framed, current);
    }
    std::map<std::string, long long> shifts;
    trip.first = RoadCaptureReadBack(*first, trip.before, framed, current, gave.takes, folder + "/first", &shifts);
    TimeAddSettings(trip.first, *first);
    TimeAddReferences(trip.first, *first, framed, current);
    const std::string again = folder + "/second/scene." + extension;
    const ryxroad::RoadWrite rewrite = ryxroad::RoadExport(firstManager, *first, row, again);
    trip.again = rewrite.message;
    if (!rewrite.written)
    {
        trip.unread = "not written again: " + rewrite.error;
        return trip;
    }
    YRyxSdkManager secondManager;
    YRyxScene* second = secondManager.CreateYRyxScene();
    ryxroad::RoadRead gaveAgain;
    const std::string unread = ryxroad::RoadImport(secondManager, *second, row, again, first, {}, &gaveAgain);
    trip.again += "\n" + gaveAgain.message;
    if (!unread.empty())
    {
        trip.unread = "not read again: " + unread;
        return trip;
    }
    trip.second = TimeCapture(*second, framed, current, shifts, folder + "/second");
    RoadAddTakeIndex(trip.second, gaveAgain.takes, framed, current);
    return trip;
}

// The verdict on a trip against the plain one: the first trip (TimeVerdict), then the second, which
// must give back what the first did or say why.
inline std::string TimeJudge(int row, const TimeTrip& trip, const TimeTrip& plain, const std::set<std::string>& places)
{
    if (!trip.refused.empty())
        return !plain.refused.empty() ? "as plainly" : trip.refused == "refused without a word" ? trip.refused : "refused";
    if (!trip.unread.empty()) return trip.unread;
    const double precision = TimeKeyPrecision(row);
    const std::vector<RoadDifference> known =
        plain.unread.empty() && plain.refused.empty() ? TimeCompare(plain.before, plain.first, precision)
                                                      : std::vector<RoadDifference>();
    const std::string first = TimeVerdict(row, TimeCompare(trip.before, trip.first, precision), known, places, trip.message);
    const auto holds = [](const std::string& verdict)
    { return verdict == "comes back" || verdict == "as plainly" || verdict == "named" || verdict == "no place"; };
    if (!holds(first)) return first;
    const std::vector<RoadDifference> knownAgain =
        plain.unread.empty() && plain.refused.empty() ? TimeCompare(plain.first, plain.second, precision)
                                                      : std::vector<RoadDifference>();
    // the second trip has nothing the format has no place for left to lose: what it changes, its
    // write or read names. Its keys are those a read gave, whose flat stretches a read thins
    // (README): the values at the frames tell whether they came back.
    std::string second = "comes back";
    for (const RoadDifference& difference : TimeCompare(trip.first, trip.second, precision))
    {
        if (difference.aspect == "key times") continue;
        if (std::any_of(knownAgain.begin(), knownAgain.end(),
                        [&difference](const RoadDifference& known) { return known.text == difference.text; }))
            continue;
        if (std::getenv("RYX_TIME_DEBUG"))
            std::fprintf(stderr, "time %s, second trip: %s\n", YRyxExporter::GetFileFormatDescription(row),
                         difference.text.c_str());
        if (!RoadMessageNames(trip.again, difference)) return "second trip: " + difference.text;
        second = "named";
    }
    return first == "comes back" || first == "as plainly" ? second == "named" ? "named" : "comes back" : first;
}

// The cells of the row's trips against the plain trip, joined; the places the format has are learnt
// from every trip of the row (a place one trip shows is one another trip must keep).
inline std::string TimeJudgeAll(int row, const TimeTrip& plain, const std::vector<TimeTrip>& trips)
{
    std::set<std::string> places;
    if (plain.refused.empty() && plain.unread.empty()) RoadAddPlaces(places, plain.first, &plain.before);
    for (const TimeTrip& trip : trips)
        if (trip.refused.empty() && trip.unread.empty()) RoadAddPlaces(places, trip.first, &trip.before);
    std::string cells;
    for (size_t i = 0; i < trips.size(); ++i)
        cells += (i ? std::string(1, kTimeSweepSeparator) : "") + TimeJudge(row, trips[i], plain, places);
    return cells;
}

} // namespace ryxtime
