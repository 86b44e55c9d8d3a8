// The curve-shape sweep: every key kind of the curve model (its interpolations, constant modes,
// tangent modes, weight and velocity modes, auto values) and every extrapolation mode and count,
// each alone on a curve and side by side with every other kind, with keys sharing a time, through
// every row of the exporter (read back by the importer row that reads it), the SDK's copy and edit
// calls, the curve filters followed by a write, and the plug-in's import and its export and import
// again, with both of its builds in the stand-in host. Each curve is evaluated by each side's own
// evaluator before and after, from a second before the take to a second after it: the RYX rows keep
// the keys themselves, the sampled rows their frames, the edits, filters and the plug-in every
// sample; any other difference must be named by the write's or the import's message and listed in
// the README's row, or the write must refuse with the reason.
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterkeyreducer.h"
#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "fcurve/yfcurvefilterresample.h"
#include "fcurve/yfcurvefiltertimeshiftandscale.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace curvesweep
{
using namespace ryxsdk_600;

// ---- the shapes, drawn from the key model's own lists

// Every kind of key the model offers: its interpolations, the constant modes and the tangent modes
// of a cubic key (auto keys with auto values of their own besides plain ones).
enum CurveKind
{
    eCurveConstant,
    eCurveConstantNext,
    eCurveLinear,
    eCurveAuto,
    eCurveAutoValues,
    eCurveAutoBreak,
    eCurveTcb,
    eCurveUser,
    eCurveUserBreak,
    eCurveBreak,
    eCurveKindCount
};

const char* const kCurveKindNames[eCurveKindCount] = {"constant",    "constant next", "linear", "auto",
                                                      "auto values", "auto-break",    "TCB",    "user",
                                                      "user-break",  "break"};

// The words the README and the messages use for a kind.
const char* const kCurveKindWords[eCurveKindCount] = {"constant", "next", "linear", "auto", "auto",
                                                      "auto",     "TCB",  "user",   "user", "break"};

bool CurveCubic(int kind)
{
    return kind >= eCurveAuto;
}

// The weight and velocity modes: a key's right side, the next key's left side, or both.
const unsigned kCurveSides[] = {YFCURVE_WEIGHTED_RIGHT, YFCURVE_WEIGHTED_NEXT_LEFT, YFCURVE_WEIGHTED_MASK};
const char* const kCurveSideNames[] = {"right", "next left", "both"};

struct CurveKeySpec
{
    int frame = 0;
    double value = 0.0;
    int kind = eCurveAuto;
    unsigned weights = 0;    // YFCURVE_WEIGHTED_* of the key
    unsigned velocities = 0; // the same bits, of the velocities
};

// A curve shape: its keys, its extrapolation, keys moved onto the time of the next one, or a
// curve of the host's own (statements of the host's scene text, whose curve drives each channel).
struct CurveShape
{
    std::string name;
    std::vector<std::string> words; // what the README and the messages call it
    std::vector<CurveKeySpec> keys;
    unsigned pre = YFCURVE_EXTRAPOLATION_CONSTANT;
    unsigned long preCount = 0;
    unsigned post = YFCURVE_EXTRAPOLATION_CONSTANT;
    unsigned long postCount = 0;
    std::vector<int> shareTime; // keys given the time of the key after them
    std::string host;           // a host curve's keys: "key C T V ..." lines with C for the curve
    std::string hostCurve;      // the host curve's own flags ("-weighted -pre 2")
};

constexpr unsigned long kCurveUnlimited = 0xFFFFFFFFul;

CurveShape CurveShapeOf(std::string name, std::vector<std::string> words, std::vector<CurveKeySpec> keys)
{
    CurveShape shape;
    shape.name = std::move(name);
    shape.words = std::move(words);
    shape.keys = std::move(keys);
    return shape;
}

// Values and steps of the keys: uneven, so that a span or a cycle shows its shape.
double CurveValue(int i)
{
    static const double values[] = {0.0, 30.0, -15.0, 45.0, 10.0, 35.0, -20.0, 25.0, 50.0, -5.0};
    return values[i % 10] + 3.0 * (i / 10);
}

int CurveStep(int i)
{
    static const int steps[] = {9, 12, 7, 10};
    return steps[i % 4];
}

// The keys of the kinds in turn, from frame 15; those of the first kind with the weights and
// velocities.
std::vector<CurveKeySpec> CurveKeys(const std::vector<int>& kinds, unsigned weights = 0,
                                    unsigned velocities = 0)
{
    std::vector<CurveKeySpec> keys;
    int frame = 15;
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        const bool own = kinds[i] == kinds.front();
        keys.push_back({frame, CurveValue(int(i)), kinds[i], own ? weights : 0u, own ? velocities : 0u});
        frame += CurveStep(int(i));
    }
    return keys;
}

// The words of every kind, and another (a curve of every kind may change for any of them).
std::vector<std::string> CurveEveryKindWord(const std::string& other)
{
    std::vector<std::string> words(std::begin(kCurveKindWords), std::end(kCurveKindWords));
    if (!other.empty()) words.push_back(other);
    return words;
}

// A kind alone, five keys of it; a kind side by side with every kind, before and after each.
std::vector<int> CurveAlone(int kind)
{
    return std::vector<int>(5, kind);
}

std::vector<int> CurveBesideEvery(int kind)
{
    std::vector<int> kinds;
    for (int other = 0; other < eCurveKindCount; ++other)
        kinds.insert(kinds.end(), {kind, other});
    kinds.push_back(kind);
    return kinds;
}

const char* const kCurveExtrapolationNames[] = {"", "constant", "repetition", "mirror", "keep slope"};

std::string CurveCountName(unsigned long count)
{
    return count == kCurveUnlimited ? "unlimited" : std::to_string(count);
}

// The rows: every kind alone and beside every kind; every cubic kind weighted on each side, and with
// velocities; every extrapolation mode with unlimited and with counted cycles, on curves of mixed
// and of stepped keys; keys sharing a time at the start, inside and at the end; and curves of the
// host's own tangent types and infinities, for the host's roads.
const std::vector<CurveShape>& CurveShapes()
{
    static const std::vector<CurveShape> shapes = []
    {
        std::vector<CurveShape> out;
        for (int kind = 0; kind < eCurveKindCount; ++kind)
            out.push_back(CurveShapeOf(std::string(kCurveKindNames[kind]) + " alone", {kCurveKindWords[kind]},
                                       CurveKeys(CurveAlone(kind))));
        for (int kind = 0; kind < eCurveKindCount; ++kind)
            out.push_back(CurveShapeOf(std::string(kCurveKindNames[kind]) + " beside every kind",
                                       CurveEveryKindWord(""), CurveKeys(CurveBesideEvery(kind))));
        for (int kind = eCurveAuto; kind < eCurveKindCount; ++kind)
            for (size_t side = 0; side < std::size(kCurveSides); ++side)
                out.push_back(CurveShapeOf(std::string(kCurveKindNames[kind]) + " weighted " +
                                               kCurveSideNames[side] + " beside every kind",
                                           CurveEveryKindWord("weight"),
                                           CurveKeys(CurveBesideEvery(kind), kCurveSides[side])));
        for (int kind = eCurveAuto; kind < eCurveKindCount; ++kind)
            for (size_t side = 0; side < std::size(kCurveSides); ++side)
                out.push_back(CurveShapeOf(std::string(kCurveKindNames[kind]) + " velocity " +
                                               kCurveSideNames[side] + " beside every kind",
                                           CurveEveryKindWord("velocit"),
                                           CurveKeys(CurveBesideEvery(kind), 0, kCurveSides[side] << 4)));
        const std::vector<int> mixed = {eCurveAuto,       eCurveUser, eCurveLinear,
                                        eCurveAutoValues, eCurveTcb,  eCurveAuto};
        const std::vector<int> stepped(6, eCurveConstantNext);
        for (unsigned mode = YFCURVE_EXTRAPOLATION_CONSTANT; mode <= YFCURVE_EXTRAPOLATION_KEEP_SLOPE; ++mode)
            for (const auto& [pre, post] :
                 {std::pair<unsigned long, unsigned long>{kCurveUnlimited, kCurveUnlimited},
                  {1ul, 2ul},
                  {0ul, 0ul}})
                for (const auto& [keysName, kinds] :
                     {std::pair<const char*, const std::vector<int>*>{"mixed", &mixed},
                      {"stepped", &stepped}})
                {
                    if (mode == YFCURVE_EXTRAPOLATION_CONSTANT && pre != 1ul) continue;
                    if (pre == 0ul && kinds == &stepped) continue;
                    CurveShape shape =
                        CurveShapeOf(std::string(kCurveExtrapolationNames[mode]) + " " + CurveCountName(pre) +
                                         " before, " + CurveCountName(post) + " after, " + keysName,
                                     {"extrapolat", "repet", "mirror", "slope"}, CurveKeys(*kinds));
                    shape.pre = shape.post = mode;
                    shape.preCount = pre;
                    shape.postCount = post;
                    out.push_back(std::move(shape));
                }
        // a mode of its own on either side
        CurveShape sides = CurveShapeOf("mirror before, keep slope after, mixed",
                                        {"extrapolat", "mirror", "slope"}, CurveKeys(mixed));
        sides.pre = YFCURVE_EXTRAPOLATION_MIRROR;
        sides.post = YFCURVE_EXTRAPOLATION_KEEP_SLOPE;
        sides.preCount = sides.postCount = kCurveUnlimited;
        out.push_back(std::move(sides));
        for (const auto& [where, at] : {std::pair<const char*, int>{"first", 0}, {"inner", 2}, {"last", 4}})
        {
            CurveShape shape =
                CurveShapeOf(std::string("keys sharing a time, ") + where, {"same time"}, CurveKeys(mixed));
            shape.shareTime = {at};
            out.push_back(shape);
            shape.name += ", keep slope";
            shape.pre = shape.post = YFCURVE_EXTRAPOLATION_KEEP_SLOPE;
            shape.preCount = shape.postCount = kCurveUnlimited;
            out.push_back(std::move(shape));
        }
        // the host's own curves: every tangent type, weighted fixed tangents, every infinity
        const auto host = [](const std::string& flags, int in, int out, bool fixed)
        {
            CurveShape shape = CurveShapeOf("", {"tangent", "infinit", "cycle", "oscillat", "linear"},
                                            CurveKeys(std::vector<int>(6, eCurveAuto)));
            shape.hostCurve = flags;
            for (size_t i = 0; i < shape.keys.size(); ++i)
            {
                shape.host += " " + std::to_string(shape.keys[i].frame / 30.0) + " " +
                              std::to_string(shape.keys[i].value / 30.0) + " -in " + std::to_string(in) +
                              " -out " + std::to_string(out);
                if (fixed)
                    shape.host += " -inTangent " + std::to_string(0.1 + 0.05 * double(i % 3)) + " " +
                                  std::to_string(0.2 * double(int(i % 3) - 1)) + " -outTangent " +
                                  std::to_string(0.15) + " " + std::to_string(-0.1 * double(i % 2)) +
                                  " -tangentsLocked 0";
                shape.host += "\n";
            }
            return shape;
        };
        static const char* const kTangentTypes[] = {"global", "fixed", "linear", "flat",    "smooth",
                                                    "step",   "slow",  "fast",   "clamped", "plateau"};
        for (int type = 0; type < int(std::size(kTangentTypes)); ++type)
        {
            CurveShape shape = host("", type, type, type == 1);
            shape.name = std::string("host: ") + kTangentTypes[type] + " tangents";
            out.push_back(std::move(shape));
        }
        CurveShape weighted = host("-weighted", 1, 1, true);
        weighted.name = "host: weighted fixed tangents";
        out.push_back(std::move(weighted));
        static const char* const kInfinities[] = {"constant", "linear", "cycle", "cycle with offset",
                                                  "oscillate"};
        for (int infinity = 1; infinity < int(std::size(kInfinities)); ++infinity)
        {
            const std::string code = std::to_string(infinity);
            CurveShape shape = host("-pre " + code + " -post " + code, 4, 4, false);
            shape.name = std::string("host: ") + kInfinities[infinity] + " infinities";
            out.push_back(std::move(shape));
        }
        return out;
    }();
    return shapes;
}

// ---- a shape made on a curve through the model's own setters

YTime CurveFrame(double frame)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return YTime(std::llround(double(period.Get()) * frame));
}

void CurveMake(YFCurve& curve, const CurveShape& shape, double scale)
{
    const size_t n = shape.keys.size();
    for (const CurveKeySpec& spec : shape.keys)
    {
        YFCurveKey key;
        const YTime time = CurveFrame(spec.frame);
        const double value = spec.value * scale;
        switch (spec.kind)
        {
        case eCurveConstant:
            key.Set(time, value, YFCURVE_INTERPOLATION_CONSTANT, YFCURVE_CONSTANT_STANDARD);
            break;
        case eCurveConstantNext:
            key.Set(time, value, YFCURVE_INTERPOLATION_CONSTANT, YFCURVE_CONSTANT_NEXT);
            break;
        case eCurveLinear:
            key.Set(time, value, YFCURVE_INTERPOLATION_LINEAR);
            break;
        case eCurveAutoBreak:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO_BREAK);
            break;
        case eCurveTcb:
            key.SetTCB(time, value, 0.3f, -0.4f, 0.25f);
            break;
        case eCurveUser:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER);
            break;
        case eCurveUserBreak:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER_BREAK);
            break;
        case eCurveBreak:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_BREAK, float(40.0 * scale),
                    float(-25.0 * scale));
            break;
        default:
            key.Set(time, value);
            break;
        }
        curve.KeyAdd(time, key);
    }
    // the sides once every neighbour is there, as a user sets them
    for (size_t i = 0; i < n && int(i) < curve.KeyGetCount(); ++i)
    {
        const CurveKeySpec& spec = shape.keys[i];
        const int k = int(i);
        const float slope = float(scale * 60.0 * (int(i % 3) - 1));
        switch (spec.kind)
        {
        case eCurveAutoValues:
            curve.KeySetRightAuto(k, 40.0f);
            curve.KeySetLeftAuto(k, -25.0f);
            break;
        case eCurveAutoBreak:
            curve.KeySetRightAuto(k, 30.0f);
            curve.KeySetLeftAuto(k, -60.0f);
            break;
        case eCurveUser:
            curve.KeySetLeftDerivative(k, slope);
            curve.KeySetRightDerivative(k, slope);
            break;
        case eCurveUserBreak:
            curve.KeySetLeftDerivative(k, slope);
            curve.KeySetRightDerivative(k, float(scale * -45.0));
            break;
        default:
            break;
        }
        if (spec.weights & YFCURVE_WEIGHTED_RIGHT)
            curve.KeySetRightTangeantWeight(k, 0.15f + 0.1f * float(i % 3));
        if (spec.weights & YFCURVE_WEIGHTED_NEXT_LEFT) curve.KeySetLeftTangeantWeight(k + 1, 0.55f);
        if (spec.velocities & YFCURVE_VELOCITY_RIGHT) curve.KeySetRightTangeantVelocity(k, 1.5f);
        if (spec.velocities & YFCURVE_VELOCITY_NEXT_LEFT) curve.KeySetLeftTangeantVelocity(k + 1, -0.75f);
    }
    // keys moved onto the time of the key after them, as a bulk write may leave them
    for (int at : shape.shareTime)
        if (at + 1 < curve.KeyGetCount()) curve.KeySetTime(at, curve.KeyGetTime(at + 1));
    curve.SetPreExtrapolation(shape.pre);
    curve.SetPreExtrapolationCount(shape.preCount);
    curve.SetPostExtrapolation(shape.post);
    curve.SetPostExtrapolationCount(shape.postCount);
}

// The channels the shape is keyed on, with the scale of each: a root joint's rotation and
// translation (which every skeleton file writes), a marker's translation (which every marker and
// tracker file writes) and a mesh's translation (which the 3DS file writes).
struct CurveChannel
{
    const char* node;
    const char* channel; // "T" or "R"
    const char* axis;
    const char* plug; // the host's plug of the imported node
    double scale;
};

const CurveChannel kCurveChannels[] = {
    {"Hips", "R", "Z", "|Hips.rotateZ", 1.0},
    {"Hips", "T", "X", "|Hips.translateX", 0.5},
    {"M1", "T", "X", "|Markers|M1.translateX", 1.0},
    {"Box", "T", "X", "|Box.translateX", 0.25},
};

int CurveLastFrame(const CurveShape& shape)
{
    int last = 0;
    for (const CurveKeySpec& key : shape.keys)
        last = std::max(last, key.frame);
    return last;
}

// The scene of a shape: a skeleton "Hips" > "Spine", a marker "M1" in the marker set "Markers" and
// a square "Box"; the take "Take 001" from frame 0 to a second after the last key.
void CurveBuildScene(YRyxSdkManager& manager, YRyxScene& scene, const CurveShape& shape)
{
    YRyxNode* hips = ryxroad::RoadJoint(manager, scene.GetRootNode(), "Hips", true);
    ryxroad::RoadJoint(manager, hips, "Spine", false)->SetDefaultT(YRyxVector4(0.0, 10.0, 0.0));
    // off the origin, which marker files of no occlusion flag take for an occluded marker
    ryxroad::RoadMarker(manager, scene, "Markers", "M1")->SetDefaultT(YRyxVector4(0.0, 5.0, 0.0));
    ryxroad::RoadSquare(manager, scene, "Box", 2.0, YRyxVector4(), "Paint");
    ryxroad::RoadTake(scene, "Take 001", 0, CurveLastFrame(shape) + 30);
    for (const CurveChannel& channel : kCurveChannels)
    {
        YRyxNode* node = scene.GetRootNode()->FindChild(channel.node);
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        if (YFCurve* curve = take ? take->GetYFCurve("Transform", channel.channel, channel.axis) : nullptr)
            CurveMake(*curve, shape, channel.scale);
    }
}

// The take's span and the times a cell samples: 201 from a second before the take to a second after
// it, or the frames of that stretch (the files of frames keep their values there).
void CurveSpan(const CurveShape& shape, double& from, double& to)
{
    from = -1.0;
    to = (CurveLastFrame(shape) + 30) / 30.0 + 1.0;
}

ryxoutcome::RoadTimes CurveTimes(const CurveShape& shape, bool frames)
{
    double from = 0.0, to = 0.0;
    CurveSpan(shape, from, to);
    std::vector<YTime> times;
    if (frames)
        for (int frame = int(std::lround(from * 30.0)); frame <= int(std::lround(to * 30.0)); ++frame)
            times.push_back(CurveFrame(frame));
    else
        for (int i = 0; i <= 200; ++i)
        {
            YTime time;
            time.SetSecondDouble(from + (to - from) * i / 200.0);
            times.push_back(time);
        }
    return {{"Take 001", times}};
}

// The frames of the take alone, which a file of frames holds.
ryxoutcome::RoadTimes CurveTakeFrames(const CurveShape& shape)
{
    std::vector<YTime> times;
    for (int frame = 0; frame <= CurveLastFrame(shape) + 30; ++frame)
        times.push_back(CurveFrame(frame));
    return {{"Take 001", times}};
}

// ---- the keys themselves, as entries of the outcome's capture

// A key as its curve reads it: interpolation, mode, and the numbers its sides give.
std::string CurveKeyKind(YFCurve& curve, int k)
{
    const YFCurveKey* key = curve.KeyGetPtr(k);
    switch (key->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        return key->GetConstantMode() == YFCURVE_CONSTANT_NEXT ? "Cn" : "Cs";
    case YFCURVE_INTERPOLATION_LINEAR:
        return "L";
    case YFCURVE_INTERPOLATION_CUBIC:
        break;
    default:
        return "?";
    }
    switch (key->GetTangeantMode())
    {
    // a file's reader takes an auto key whose two auto values differ for a broken one: the same
    // sides, the same curve
    case YFCURVE_TANGEANT_AUTO:
        return k > 0 && std::fabs(curve.KeyGetLeftAuto(k) + curve.KeyGetRightAuto(k)) > 0.001f ? "Uab" : "Ua";
    case YFCURVE_TANGEANT_AUTO_BREAK:
        return "Uab";
    case YFCURVE_TANGEANT_TCB:
        return "Ut";
    case YFCURVE_TANGEANT_USER:
        return "Uu";
    case YFCURVE_TANGEANT_USER_BREAK:
        return "Uub";
    case YFCURVE_TANGEANT_BREAK:
        return "Ub";
    default:
        return "U?";
    }
}

// Entries beside the capture's curves: "NODE|key kinds TAKE :: PATH #K", each key's kind and the
// numbers its sides give (slopes, weights, velocities, auto values, TCB values), and the curve's
// extrapolation, "NODE|key kinds TAKE :: PATH ends".
void CurveAddKeys(ryxoutcome::RoadCapture& capture, YRyxScene& scene, const std::string& take)
{
    for (YRyxNode* node : ryxoutcome::RoadNodes(scene))
    {
        const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
        for (const auto& [path, curve] : ryxoutcome::RoadCurves(ryxoutcome::RoadTakeNode(*node, take)))
        {
            const std::string key = name + "|key kinds " + take + " :: " + path;
            const auto add = [&](const std::string& what) -> ryxoutcome::RoadEntry&
            {
                ryxoutcome::RoadEntry& entry = capture[key + " " + what];
                entry.aspect = "animation";
                entry.node = name;
                entry.set = true;
                return entry;
            };
            add("ends").numbers = {
                double(curve->GetPreExtrapolation()), double(curve->GetPreExtrapolationCount()),
                double(curve->GetPostExtrapolation()), double(curve->GetPostExtrapolationCount())};
            for (int k = 0; k < curve->KeyGetCount(); ++k)
            {
                ryxoutcome::RoadEntry& entry = add("#" + std::to_string(k));
                entry.text = CurveKeyKind(*curve, k);
                entry.numbers = {curve->KeyGetLeftDerivative(k),       curve->KeyGetRightDerivative(k),
                                 curve->KeyGetLeftTangeantWeight(k),   curve->KeyGetRightTangeantWeight(k),
                                 curve->KeyGetLeftTangeantVelocity(k), curve->KeyGetRightTangeantVelocity(k)};
                if (entry.text == "Ut")
                    for (EYFCurveDataIndex slot : {eTCB_TENSION, eTCB_CONTINUITY, eTCB_BIAS})
                        entry.numbers.push_back(curve->KeyGetDataFloat(k, slot));
                if (entry.text.starts_with("Ua"))
                    entry.numbers.insert(entry.numbers.end(),
                                         {curve->KeyGetLeftAuto(k), curve->KeyGetRightAuto(k)});
            }
        }
    }
}

// The scene at the times: with keys, each key as its curve reads it; without, not even the keys'
// times (an edit or filter that adds or moves keys is judged by the values).
ryxoutcome::RoadCapture CurveCapture(YRyxScene& scene, const ryxoutcome::RoadTimes& times, bool keys,
                                     const std::map<std::string, long long>& shifts = {})
{
    ryxoutcome::RoadCapture capture = ryxoutcome::RoadCaptureScene(scene, times, "Take 001", shifts);
    if (keys)
        CurveAddKeys(capture, scene, "Take 001");
    else
        std::erase_if(capture,
                      [](const auto& entry) { return entry.first.find("|keys ") != std::string::npos; });
    return capture;
}

// The first difference and how many more, or "comes back"; differences of how a node's transform
// is made up where its placement came back pass when allowed.
std::string CurveJudged(const std::vector<ryxoutcome::RoadDifference>& differences, bool placedOtherwise)
{
    std::vector<std::string> failing;
    for (const ryxoutcome::RoadDifference& difference : differences)
        if (!placedOtherwise || difference.place != "placed otherwise") failing.push_back(difference.text);
    if (failing.empty()) return "comes back";
    return failing.front() +
           (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
}

// ---- the README's word on a shape

// True when a bullet of the README's "What it does not do" names one of the road's words and one of
// the shape's where it does not say the road keeps it.
bool CurveReadmeSays(const std::vector<std::string>& road, const std::vector<std::string>& shape)
{
    const auto names = [&road](const std::string& text)
    {
        const std::string lower = ryxoutcome::RoadLower(text);
        return std::any_of(road.begin(), road.end(), [&](const std::string& word)
                           { return ryxoutcome::RoadHasName(text, word) ||
                                    lower.find(ryxoutcome::RoadLower(word)) != std::string::npos; });
    };
    const std::vector<std::string>& bullets = ryxoutcome::RoadReadmeBullets();
    return std::any_of(bullets.begin(), bullets.end(), [&](const std::string& bullet)
                       { return ryxoutcome::RoadBulletSays(bullet, names, shape); });
}

// A verdict that held as named must also be in the README for the road.
std::string CurveNamedInReadme(const std::string& verdict, const std::vector<std::string>& road,
                               const CurveShape& shape)
{
    if (verdict != "named" || CurveReadmeSays(road, shape.words)) return verdict;
    return "named, but the README says nothing of it for " + road.front();
}

// ---- the exporter's rows

// The importer's message and the exporter's, with the folder's path standing as "<folder>".
std::string CurveSaid(const std::string& write, const std::string& read, const std::string& folder)
{
    std::string said = write + "\n" + read;
    for (size_t at; !folder.empty() && (at = said.find(folder)) != std::string::npos;)
        said.replace(at, folder.size(), "<folder>");
    return said;
}

// A row's trip of the shape: written, read back by the importer row that reads the row's files, and
// captured, the RYX rows with their keys at every sample, the others at the take's frames.
struct CurveTrip
{
    std::string refused; // why the write refused (" " without a reason)
    std::string unread;  // why the read failed
    std::string said;
    ryxoutcome::RoadCapture before, after;
};

CurveTrip CurveRowTrip(int row, const CurveShape& shape, const std::string& folder)
{
    CurveTrip trip;
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    CurveBuildScene(manager, *scene, shape);
    const bool native = row <= YRyxExporter::eRyx5Ascii;
    const ryxoutcome::RoadTimes times = native ? CurveTimes(shape, false) : CurveTakeFrames(shape);
    trip.before = CurveCapture(*scene, times, native);
    const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
    const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, path);
    if (!write.written)
    {
        trip.refused = write.error.empty() ? " " : write.error;
        return trip;
    }
    YRyxSdkManager readManager;
    YRyxScene* read = readManager.CreateYRyxScene();
    ryxroad::RoadRead gave;
    trip.unread = ryxroad::RoadImport(readManager, *read, row, path, scene, {}, &gave);
    trip.said = CurveSaid(write.message, gave.message, folder);
    if (trip.unread.empty()) trip.after = CurveCapture(*read, times, native);
    return trip;
}

// What the row's format keeps, learnt from the trip of a plain shape (auto keys alone): "" when the
// row keeps no animation at all.
const std::set<std::string>& CurveRowPlaces(int row, const std::string& folder)
{
    static std::map<int, std::set<std::string>> known;
    const auto found = known.find(row);
    if (found != known.end()) return found->second;
    std::set<std::string>& places = known[row];
    const CurveTrip plain = CurveRowTrip(row, CurveShapes()[eCurveAuto], folder + "/plain");
    if (plain.refused.empty() && plain.unread.empty())
        ryxoutcome::RoadAddPlaces(places, plain.after, &plain.before);
    return places;
}

std::string CurveRowCell(int row, const CurveShape& shape, const std::string& folder)
{
    const std::set<std::string>& places = CurveRowPlaces(row, folder);
    if (!places.count("animation")) return "-";
    const CurveTrip trip = CurveRowTrip(row, shape, folder + "/cell");
    if (trip.refused == " ") return "refused without a reason";
    if (!trip.refused.empty()) return "refused";
    if (!trip.unread.empty()) return "does not read back: " + trip.unread;
    const std::vector<ryxoutcome::RoadDifference> differences =
        ryxoutcome::RoadCompare(trip.before, trip.after);
    const std::string verdict = ryxoutcome::RoadClassify(row, differences, places, trip.said);
    if (verdict != "named") return verdict;
    // what the write said of the shape itself (its curves and where they place the nodes) must also
    // be in the README's row
    std::vector<ryxoutcome::RoadDifference> shaped;
    for (const ryxoutcome::RoadDifference& difference : differences)
        for (const char* part : {"|curve ", "|keys ", "|key kinds ", "|world ", "|turn "})
            if (difference.text.find(part) != std::string::npos)
            {
                shaped.push_back(difference);
                break;
            }
    const std::string ofShape = ryxoutcome::RoadClassify(row, shaped, places, trip.said);
    return ofShape == "named" ? CurveNamedInReadme(ofShape, ryxoutcome::RoadFormatWords(row), shape)
                              : verdict;
}

// ---- the SDK's copy and edit calls, and the filters

// The channel node that holds the curve, in the take's tree; null when none does.
YFCurveNode* CurveNodeOf(YRyxTakeNode& take, const YFCurve* curve)
{
    std::vector<YFCurveNode*> pending{take.GetYFCurveNode()};
    while (!pending.empty())
    {
        YFCurveNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        if (node->FCurveGet() == curve) return node;
        for (int i = 0; i < node->GetCount(); ++i)
            pending.push_back(node->Get(i));
    }
    return nullptr;
}

// The shaped curves of the scene with the channel node of each.
std::vector<std::pair<YFCurveNode*, YFCurve*>> CurveShaped(YRyxScene& scene)
{
    std::vector<std::pair<YFCurveNode*, YFCurve*>> out;
    for (const CurveChannel& channel : kCurveChannels)
    {
        YRyxNode* node = scene.GetRootNode()->FindChild(channel.node);
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        YFCurve* curve = take ? take->GetYFCurve("Transform", channel.channel, channel.axis) : nullptr;
        if (YFCurveNode* holder = curve ? CurveNodeOf(*take, curve) : nullptr)
            out.emplace_back(holder, curve);
    }
    return out;
}

enum CurveEdit
{
    eCurveCopyFrom,
    eCurveNewCopy,
    eCurveCopySpan,
    eCurveReplace,
    eCurveTreeCopy,
    eCurveEditCount
};

const char* const kCurveEditNames[eCurveEditCount] = {
    "CopyFrom", "NewCopy", "Copy of the whole span", "Replace of the whole span", "channel tree copied back"};

// Each shaped curve given way to what the edit makes of it: a copy, or a curve whose keys a
// replacement of the whole span put in.
void CurveApplyEdit(int edit, YFCurveNode& holder, YFCurve& curve)
{
    YFCurve* made = nullptr;
    switch (edit)
    {
    case eCurveCopyFrom:
        made = YFCurveCreate();
        made->CopyFrom(curve, true);
        break;
    case eCurveNewCopy:
        made = curve.NewCopy();
        break;
    case eCurveCopySpan:
        made = curve.Copy(YTime::kMinusInfinity, YTime::kPlusInfinity);
        break;
    default:
        made = YFCurveCreate();
        made->CopyFrom(curve, false);
        made->KeyAdd(CurveFrame(1), ryxsdk_600::YFCurveKey());
        made->Replace(&curve, YTime::kMinusInfinity, YTime::kPlusInfinity, true, false);
        break;
    }
    holder.FCurveSet(made, true);
}

std::string CurveEditCell(int edit, const CurveShape& shape)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    CurveBuildScene(manager, *scene, shape);
    const ryxoutcome::RoadTimes times = CurveTimes(shape, false);
    const ryxoutcome::RoadCapture before = CurveCapture(*scene, times, true);
    if (edit == eCurveTreeCopy)
    {
        // each node's channel tree copied whole and copied back over itself
        for (YRyxNode* node : ryxoutcome::RoadNodes(*scene))
            if (YFCurveNode* tree =
                    node->GetCurrentTakeNode() ? node->GetCurrentTakeNode()->GetYFCurveNode() : nullptr)
                if (YFCurveNode* copy = tree->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity))
                {
                    tree->CopyFrom(copy);
                    copy->Destroy();
                }
    }
    else
        for (const auto& [holder, curve] : CurveShaped(*scene))
            CurveApplyEdit(edit, *holder, *curve);
    return CurveJudged(ryxoutcome::RoadCompare(before, CurveCapture(*scene, times, true)), false);
}

enum CurveFilter
{
    eCurveKeySync,
    eCurveConstantKeyReducer,
    eCurveResample,
    eCurveKeyReducer,
    eCurveTimeShift,
    eCurveUnroll,
    eCurveGimbalKiller,
    eCurveMatrixConverter,
    eCurveFilterCount
};

// The filter, as a user sets it to keep the curves' shapes: periods of a frame, a fine precision,
// a shift of seven frames.
std::unique_ptr<YFCurveFilter> CurveMakeFilter(int filter)
{
    YTime frame = CurveFrame(1);
    switch (filter)
    {
    case eCurveKeySync:
        return std::make_unique<YFCurveFilterKeySync>();
    case eCurveConstantKeyReducer:
        return std::make_unique<YFCurveFilterConstantKeyReducer>();
    case eCurveResample:
    {
        auto made = std::make_unique<YFCurveFilterResample>();
        made->SetPeriodTime(frame);
        return made;
    }
    case eCurveKeyReducer:
    {
        auto made = std::make_unique<YFCurveFilterKeyReducer>();
        made->SetPrecision(0.001);
        return made;
    }
    case eCurveTimeShift:
    {
        auto made = std::make_unique<YFCurveFilterTimeShiftAndScale>();
        YTime shift = CurveFrame(7);
        made->SetShift(shift);
        return made;
    }
    case eCurveUnroll:
        return std::make_unique<YFCurveFilterUnroll>();
    case eCurveGimbalKiller:
        return std::make_unique<YFCurveFilterGimbleKiller>();
    default:
    {
        auto made = std::make_unique<YFCurveFilterMatrixConverter>();
        made->SetResamplingPeriod(frame);
        return made;
    }
    }
}

// The filter over each node's transform channels, then a write to a binary RYX file read back: the
// curves keep their values (at the frames, for the filters that key frames; seven frames later for
// the shift).
std::string CurveFilterCell(int filter, const CurveShape& shape, const std::string& folder)
{
    // keys sharing a time make a jump that no curve of samples, or of keys fitted to values, holds
    if (!shape.shareTime.empty() &&
        (filter == eCurveResample || filter == eCurveMatrixConverter || filter == eCurveKeyReducer))
        return "-";
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    CurveBuildScene(manager, *scene, shape);
    const bool frames = filter == eCurveResample || filter == eCurveMatrixConverter;
    ryxoutcome::RoadTimes times = CurveTimes(shape, frames);
    // the key reducer fits a sparse curve to the values of the keys, and keeps those alone
    if (filter == eCurveKeyReducer)
    {
        std::set<long long> keys;
        for (const CurveKeySpec& key : shape.keys)
            keys.insert(CurveFrame(key.frame).Get());
        times["Take 001"].clear();
        for (long long key : keys)
            times["Take 001"].push_back(YTime(key));
    }
    const ryxoutcome::RoadCapture before = CurveCapture(*scene, times, false);
    const std::unique_ptr<YFCurveFilter> made = CurveMakeFilter(filter);
    for (YRyxNode* node : ryxoutcome::RoadNodes(*scene))
        if (YRyxTakeNode* take = node->GetCurrentTakeNode(); take && take->GetYFCurveNode())
            if (YFCurveNode* transform = take->GetYFCurveNode()->FindRecursive("Transform"))
                made->Apply(*transform, true);
    const std::string path = folder + "/filtered.ryx";
    const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, path);
    // a shape the file refuses with its reason is no filter's
    if (!write.written) return write.error.empty() ? "refused without a reason" : "refused";
    YRyxSdkManager readManager;
    YRyxScene* read = readManager.CreateYRyxScene();
    if (const std::string fault =
            ryxroad::RoadImport(readManager, *read, YRyxExporter::eRyxBinary, path, nullptr);
        !fault.empty())
        return "does not read back: " + fault;
    std::map<std::string, long long> shifts;
    if (filter == eCurveTimeShift) shifts["Take 001"] = CurveFrame(7).Get();
    // a filter that turns the angles keeps the turns: where a node's placement in the world came
    // back, its curves may hold other angles
    return CurveJudged(ryxoutcome::RoadCompare(before, CurveCapture(*read, times, false, shifts)), true);
}

// ---- the plug-in in the stand-in host

const int kCurveBuilds[] = {65, 60};

// What a session of sorn gave: how it ended, its output, and what it said (output, error output and
// log, the log's date left out).
struct CurveSornRun
{
    int status = -1;
    std::string out;
    std::string said;
};

CurveSornRun CurveSorn(int build, const std::string& folder, const std::string& scene,
                       const std::vector<std::string>& commands)
{
    const SornSessionOutcome session = RunSornSession(build, folder, scene, commands);
    CurveSornRun run{session.status, session.out, ""};
    std::istringstream said(session.out + session.err + session.log);
    for (std::string line; std::getline(said, line);)
        if (!line.starts_with("Date: ")) run.said += line + "\n";
    return run;
}

// The scene listing a session printed: its lines from the first "units" on.
std::string CurveListing(const std::string& out)
{
    const size_t at = out.rfind("units ", 0) == 0 ? 0 : out.find("\nunits ");
    return at == std::string::npos ? "" : out.substr(at == 0 ? 0 : at + 1);
}

// The values of the channels' host curves at the times (seconds), in the file's units (degrees for
// the rotation), from the host scene of the listing, loaded into this process's host; "" or why not.
std::string CurveHostValues(const std::string& listing, const std::vector<double>& seconds,
                            std::map<std::string, std::vector<double>>& values)
{
    HHost::instance().resetSession();
    std::string error;
    if (!HSceneFile::load(listing, error)) return "the listing does not load: " + error;
    for (const CurveChannel& channel : kCurveChannels)
    {
        HPlug plug;
        if (!HHost::instance().scene().plugFromText(channel.plug, plug, error))
            return "no " + std::string(channel.plug);
        HStatus status;
        const HFnAnimCurve curve(plug, &status);
        std::vector<double>& at = values[channel.plug];
        const double factor = channel.channel[0] == 'R' ? 57.29577951308232 : 1.0;
        for (double t : seconds)
        {
            double value = 0.0;
            if (status)
                value = curve.evaluate(HTime(t, HTime::kSeconds)) * factor;
            else
                plug.getValue(value), value *= factor;
            at.push_back(value);
        }
    }
    return "";
}

// The differences of the host's values from those expected, each named with the node of its
// channel; "comes back" when none, "named" when the session named each (the node and a word of
// curves), else the first that was not.
std::string CurveHostJudged(const std::map<std::string, std::vector<double>>& expected,
                            const std::map<std::string, std::vector<double>>& got,
                            const std::vector<double>& seconds, const std::string& said)
{
    std::vector<std::string> failing;
    bool named = false;
    for (const CurveChannel& channel : kCurveChannels)
    {
        const std::vector<double>& a = expected.at(channel.plug);
        const auto found = got.find(channel.plug);
        if (found == got.end()) continue;
        const std::vector<double>& b = found->second;
        double scale = 0.0;
        for (double v : a)
            scale = std::max(scale, std::fabs(v));
        size_t worst = a.size();
        double by = 0.0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (const double d = std::fabs(a[i] - b[i]); !(d <= 0.01 + 1e-5 * scale) && !(d <= by))
                worst = i, by = std::isnan(d) ? 1e300 : d;
        if (worst == a.size()) continue;
        ryxoutcome::RoadDifference difference{
            "animation", "animation", channel.node,
            std::string(channel.plug) + " at " + ryxoutcome::RoadNumber(seconds[worst]) +
                " s: " + ryxoutcome::RoadNumber(a[worst]) + " came back " + ryxoutcome::RoadNumber(b[worst]) +
                " (" + ryxoutcome::RoadNumber(by) + " off)"};
        if (ryxoutcome::RoadMessageNames(said, difference))
            named = true;
        else
            failing.push_back(difference.text);
    }
    if (!failing.empty())
        return failing.front() +
               (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
    return named ? "named" : "comes back";
}

// The host's scene of a host shape: the skeleton, marker and box of the SDK's scene as the host
// holds them, each channel driven by a curve of the shape's keys.
std::string CurveHostScene(const CurveShape& shape)
{
    std::string text =
        "units -time 8\nplayback 0 " + std::to_string(CurveLastFrame(shape) + 30) +
        "\nnode joint Hips\nnode joint Spine -parent |Hips\nset |Hips|Spine.translate 0 10 0\n"
        "node transform Markers\nnode transform M1 -parent |Markers\nset |Markers|M1.translate 0 5 0\n"
        "node transform Box\n"
        "";
    int n = 0;
    for (const CurveChannel& channel : kCurveChannels)
    {
        const std::string curve = "shape" + std::to_string(n++);
        text += "curve " + curve + (channel.channel[0] == 'R' ? " -type 0 " : " -type 1 ") + shape.hostCurve +
                "\n";
        std::istringstream lines(shape.host);
        for (std::string line; std::getline(lines, line);)
            text += "key " + curve + line + "\n";
        text += "connect " + curve + ".output " + channel.plug + "\n";
    }
    return text;
}

// Both roads of the plug-in's build for the shape, as two verdicts apart by '\x1f': the SDK's file
// imported into a new session (its curves against the SDK's at every sample), and, when again,
// that session's scene exported and imported into a new one (its curves against the first
// session's; "" when not run).
std::string CurveHostCells(int build, const CurveShape& shape, const std::string& folder, bool again)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    double from = 0.0, to = 0.0;
    CurveSpan(shape, from, to);
    std::vector<double> seconds;
    for (int i = 0; i <= 200; ++i)
        seconds.push_back(from + (to - from) * i / 200.0);
    const std::vector<std::string> quiet = {"RYXImportShowUI -v false", "RYXExportShowUI -v false"};
    std::string first = "-", listing;
    if (shape.host.empty())
    {
        const std::string file = folder + "/in.ryx";
        std::map<std::string, std::vector<double>> expected;
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            CurveBuildScene(manager, *scene, shape);
            const ryxroad::RoadWrite write =
                ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, file);
            // a shape the file refuses with its reason goes on no road through it
            if (!write.written)
                return write.error.empty() ? "refused without a reason" : "refused\x1frefused";
            for (const auto& [holder, curve] : CurveShaped(*scene))
                for (const CurveChannel& channel : kCurveChannels)
                    if (YRyxNode* node = scene->GetRootNode()->FindChild(channel.node);
                        node && node->GetCurrentTakeNode() &&
                        node->GetCurrentTakeNode()->GetYFCurve("Transform", channel.channel, channel.axis) ==
                            curve)
                        for (double t : seconds)
                        {
                            YTime time;
                            time.SetSecondDouble(t);
                            expected[channel.plug].push_back(curve->Evaluate(time));
                        }
        }
        std::vector<std::string> commands = quiet;
        commands.insert(commands.end(), {"RYXImport -f " + SornQuote(file), "sornListScene"});
        const CurveSornRun run = CurveSorn(build, folder, "", commands);
        listing = CurveListing(run.out);
        std::map<std::string, std::vector<double>> got;
        if (run.status != 0)
            first = "sorn ended " + std::to_string(run.status);
        else if (const std::string why = CurveHostValues(listing, seconds, got); !why.empty())
            first = why;
        else
            first = CurveNamedInReadme(CurveHostJudged(expected, got, seconds, run.said), {"import"}, shape);
        if (run.status != 0 || listing.empty()) return first + '\x1f' + "-";
        if (!again) return first + '\x1f';
    }
    else
        listing = CurveHostScene(shape);
    std::map<std::string, std::vector<double>> before, after;
    if (const std::string why = CurveHostValues(listing, seconds, before); !why.empty())
        return first + '\x1f' + (shape.host.empty() ? why : "-");
    const std::string scene = folder + "/host.sorn", file = folder + "/out.ryx";
    ryxsweep::WriteBytes(scene, listing);
    std::vector<std::string> commands = quiet;
    commands.insert(commands.end(), {"RYXExport -f " + SornQuote(file), "file -new -f",
                                     "RYXImport -f " + SornQuote(file), "sornListScene"});
    const CurveSornRun run = CurveSorn(build, folder, scene, commands);
    if (run.status != 0) return first + '\x1f' + "sorn ended " + std::to_string(run.status);
    if (const std::string why = CurveHostValues(CurveListing(run.out), seconds, after); !why.empty())
        return first + '\x1f' + why;
    return first + '\x1f' +
           CurveNamedInReadme(CurveHostJudged(before, after, seconds, run.said), {"export", "import"}, shape);
}

} // namespace curvesweep

// ---- the sweep

namespace
{
using namespace curvesweep;

class CurveSweep : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ryxsweep::PrepareFolder(m_dir);
    }
    ryxsweep::PinnedFiles m_pinned;
};

} // namespace

// Every shape × every exporter row, the SDK's copy and edit calls, the filters followed by a write,
// and the plug-in's two roads with both builds. Without RYX_SWEEP_FULL a slice: a few shapes through
// a few roads.
TEST_F(CurveSweep, EveryShapeComesBackOrIsSaid)
{
    const std::vector<CurveShape>& shapes = CurveShapes();
    std::vector<std::string> columns;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        columns.push_back(YRyxExporter::GetFileFormatDescription(row));
    for (const char* edit : kCurveEditNames)
        columns.push_back(edit);
    std::vector<std::string> filterNames;
    for (int filter = 0; filter < eCurveFilterCount; ++filter)
        filterNames.push_back(CurveMakeFilter(filter)->GetName());
    columns.insert(columns.end(), filterNames.begin(), filterNames.end());
    for (int build : kCurveBuilds)
        for (const char* road : {"file -> host", "host -> file -> host"})
            columns.push_back("ryxsorn" + std::to_string(build) + " " + road);

    // a case: a shape through one SDK road, or through both roads of one build
    struct Case
    {
        size_t shape;
        int road; // an exporter row, then edits, then filters; -build for the plug-in
    };
    const int edits = YRyxExporter::eFileFormatCount, filters = edits + eCurveEditCount;
    std::vector<Case> cases;
    const bool full = SweepTable::Full() || std::getenv("RYX_CURVESWEEP_SHAPE");
    // the slice: each of the faults these roads had, on the shape that showed it
    const std::set<std::pair<std::string, int>> slice = {
        {"TCB weighted next left beside every kind", YRyxExporter::eRyxBinary},
        {"TCB weighted next left beside every kind", YRyxExporter::eRyx5Ascii},
        {"break beside every kind", YRyxExporter::eRyxAscii},
        {"keys sharing a time, first, keep slope", YRyxExporter::eBiovisionBvh},
        {"repetition unlimited before, unlimited after, mixed", YRyxExporter::e3DStudio3ds},
        {"keep slope unlimited before, unlimited after, mixed", filters + eCurveResample},
        {"keys sharing a time, inner", edits + eCurveCopyFrom},
        {"repetition unlimited before, unlimited after, mixed", -65},
        {"constant next alone", -60}};
    // RYX_CURVESWEEP_SHAPE=TEXT runs the shapes whose names hold the text, through every road
    const char* only = std::getenv("RYX_CURVESWEEP_SHAPE");
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        if (only && shapes[s].name.find(only) == std::string::npos) continue;
        const bool host = !shapes[s].host.empty();
        for (int road = host ? filters + eCurveFilterCount : 0; road < filters + eCurveFilterCount; ++road)
            if (full || slice.count({shapes[s].name, road})) cases.push_back({s, road});
        for (int build : kCurveBuilds)
            if (full || slice.count({shapes[s].name, -build})) cases.push_back({s, -build});
    }
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(),
                            [&](size_t i) -> std::string
                            {
                                const Case& at = cases[i];
                                const std::string folder = Path("case" + std::to_string(i));
                                const CurveShape& shape = shapes[at.shape];
                                try
                                {
                                    if (at.road < 0) return CurveHostCells(-at.road, shape, folder, full);
                                    if (at.road < edits) return CurveRowCell(at.road, shape, folder);
                                    if (at.road < filters) return CurveEditCell(at.road - edits, shape);
                                    return CurveFilterCell(at.road - filters, shape, folder);
                                }
                                catch (const std::exception& error)
                                {
                                    return std::string("exception: ") + error.what();
                                }
                            });

    // a cell names nodes' entries "NODE|aspect": the table's own bars stay the table's
    for (std::string& cell : const_cast<std::vector<std::string>&>(cells))
        std::replace(cell.begin(), cell.end(), '|', '/');
    SweepTable table("Curve shapes: every shape through every road", "shape");
    table.Columns(columns);
    table.Holding({"comes back", "named", "no place", "refused"});
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string& row = shapes[cases[i].shape].name;
        if (cases[i].road >= 0)
        {
            table.Set(row, columns[size_t(cases[i].road)], cells[i]);
            continue;
        }
        const std::string prefix = "ryxsorn" + std::to_string(-cases[i].road) + " ";
        const size_t cut = cells[i].find('\x1f');
        table.Set(row, prefix + "file -> host", cells[i].substr(0, cut));
        const std::string again = cut == std::string::npos ? cells[i] : cells[i].substr(cut + 1);
        if (!again.empty()) table.Set(row, prefix + "host -> file -> host", again);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string& row = shapes[cases[i].shape].name;
        if (cases[i].road >= 0)
            EXPECT_TRUE(table.Passes(cells[i]))
                << row << " · " << columns[size_t(cases[i].road)] << ": " << cells[i];
        else
            for (const std::string& verdict :
                 {cells[i].substr(0, cells[i].find('\x1f')),
                  cells[i].find('\x1f') == std::string::npos ? cells[i]
                                                             : cells[i].substr(cells[i].find('\x1f') + 1)})
                EXPECT_TRUE(verdict.empty() || table.Passes(verdict))
                    << row << " · ryxsorn" << -cases[i].road << ": " << verdict;
    }
}
