// Scenes through version 5 files, read back against what went in: curves of every tangent kind
// evaluate alike between their keys, a rig keeps its joint orients, pivots and limits (its world
// placement at every time), each geometry keeps the textures its own record names, and a chain
// deeper than a small stack is written and read. What the format has no place for is named in the
// write's message.
#include "ryxformat/tests/ryxformattest.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/ymathutils.h"
#include "geometry/yryxmaterial.h"
#include "io/tests/yryxoutcomemesh.h"
#include "ryxformat/yryxnamesakes.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxrotationorderbake.h"

namespace
{
using namespace ryxformattest;

using Version5Matrix = std::array<double, 16>;

class RyxVersion5TripTest : public RyxFrameTest
{
protected:
    // Writes the scene through each row in turn, each file read into a new scene that the next row
    // writes; the last scene read. The messages of the writes are joined in messages.
    YRyxScene* Trip(YRyxScene& scene, std::initializer_list<int> rows, std::string* messages = nullptr)
    {
        YRyxScene* current = &scene;
        int step = 0;
        for (const int row : rows)
        {
            const std::string path = Path("trip" + std::to_string(step++) + ".ryx");
            YRyxExporter* writer = manager->CreateYRyxExporter();
            writer->Initialize(path.c_str());
            writer->SetFileFormat(row);
            EXPECT_TRUE(writer->Export(*current)) << row << ": " << writer->GetLastErrorString();
            YString message;
            writer->GetMessage(message);
            if (messages != nullptr) *messages += std::string(message.ToChars()) + "\n";
            manager->DestroyYRyxExporter(writer);
            YRyxScene* read = manager->CreateYRyxScene();
            std::string failure;
            EXPECT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << row << ": " << failure;
            current = read;
        }
        return current;
    }
};

const int kVersion5Rows[] = {YRyxExporter::eRyx5Binary, YRyxExporter::eRyx5Ascii};

// ---- curves ----

struct Version5Key
{
    double seconds;
    float value;
    unsigned interpolation;
    unsigned mode;
    float slot0; // right slope, right auto value or tension
    float slot1; // next-left slope, next-left auto value or continuity
    unsigned weights = 0;
    float rightWeight = YFCURVE_DEFAULT_WEIGHT;
    float nextLeftWeight = YFCURVE_DEFAULT_WEIGHT;
    bool asUser = false; // an auto key the file holds only as a user key with its slopes
};

constexpr unsigned kV5Cubic = YFCURVE_INTERPOLATION_CUBIC;
constexpr unsigned kV5Auto = YFCURVE_TANGEANT_AUTO;
constexpr unsigned kV5AutoBreak = YFCURVE_TANGEANT_AUTO_BREAK;
constexpr unsigned kV5User = YFCURVE_TANGEANT_USER;
constexpr unsigned kV5UserBreak = YFCURVE_TANGEANT_USER_BREAK;
constexpr unsigned kV5Right = YFCURVE_WEIGHTED_RIGHT;
constexpr unsigned kV5NextLeft = YFCURVE_WEIGHTED_NEXT_LEFT;

struct Version5Curve
{
    const char* name;
    std::vector<Version5Key> keys;
};

// Every tangent kind of a curve key, auto keys between others, with the slots as the curve keeps
// them (an auto key's slots are auto values, and so is the slot 1 of a key before an auto key).
const std::vector<Version5Curve>& Version5Curves()
{
    static const std::vector<Version5Curve> curves = {
        {"0 flat_auto", {{0.0, 0.f, kV5Cubic, kV5Auto, 0, 0}, {0.5, 4.f, kV5Cubic, kV5Auto, 0, 0},
                       {1.0, -2.f, kV5Cubic, kV5Auto, 0, 0}, {1.5, 3.f, kV5Cubic, kV5Auto, 0, 0}}},
        // The spine of the trial: an auto key after another, its sides leaning.
        {"1 auto_after_auto", {{0.0, 10.f, kV5Cubic, kV5Auto, 0, 40.f},
                             {0.4, 35.f, kV5Cubic, kV5Auto, 25.f, -30.f, 0, YFCURVE_DEFAULT_WEIGHT,
                              YFCURVE_DEFAULT_WEIGHT, true},
                             {0.9, 12.f, kV5Cubic, kV5Auto, 0, 15.f},
                             {1.3, 20.f, kV5Cubic, kV5Auto, -45.f, 0, 0, YFCURVE_DEFAULT_WEIGHT,
                              YFCURVE_DEFAULT_WEIGHT, true}}},
        {"2 auto_between_user", {{0.0, 1.f, kV5Cubic, kV5User, 1.5f, 20.f},
                               {0.5, 6.f, kV5Cubic, kV5Auto, 30.f, -15.f, 0, YFCURVE_DEFAULT_WEIGHT,
                                YFCURVE_DEFAULT_WEIGHT, true},
                               {1.0, 2.f, kV5Cubic, kV5Auto, 0, 0.75f},
                               {1.5, 8.f, kV5Cubic, kV5UserBreak, -3.f, 2.f}}},
        {"3 auto_break", {{0.0, 0.f, kV5Cubic, kV5Auto, 0, 60.f},
                        {0.5, 5.f, kV5Cubic, kV5AutoBreak, -20.f, 0, 0, YFCURVE_DEFAULT_WEIGHT,
                         YFCURVE_DEFAULT_WEIGHT, true},
                        {1.0, 1.f, kV5Cubic, kV5AutoBreak, 0, 0}}},
        {"4 tcb", {{0.0, 0.f, kV5Cubic, YFCURVE_TANGEANT_TCB, 0.25f, -0.5f},
                 {0.5, 3.f, kV5Cubic, YFCURVE_TANGEANT_TCB, -0.5f, 0.25f},
                 {1.0, 1.f, kV5Cubic, kV5Auto, 0, 0},
                 {1.5, 4.f, kV5Cubic, YFCURVE_TANGEANT_TCB, 0, 0}}},
        // Weighted sides: of user keys, of an auto key's right side, and of an auto key's left side
        // (which the version 5 auto letters drop).
        {"5 weighted", {{0.0, 0.f, kV5Cubic, kV5User, 2.f, -1.f, kV5Right | kV5NextLeft, 0.1f, 0.6f},
                      {0.5, 3.f, kV5Cubic, kV5UserBreak, 4.f, 10.f, kV5NextLeft, YFCURVE_DEFAULT_WEIGHT, 0.05f},
                      {1.0, -1.f, kV5Cubic, kV5Auto, 0, 0, kV5Right, 0.5f, YFCURVE_DEFAULT_WEIGHT, true},
                      {1.5, 2.f, kV5Cubic, kV5Auto, 0, 0, kV5Right, 0.2f},
                      {2.0, 0.f, kV5Cubic, kV5User, 0, 0}}},
        {"6 constant_linear", {{0.0, 0.f, YFCURVE_INTERPOLATION_CONSTANT, 0, 0, 0},
                             {0.5, 2.f, YFCURVE_INTERPOLATION_CONSTANT, 0, 0, 0},
                             {1.0, 3.f, YFCURVE_INTERPOLATION_LINEAR, 0, 0, 0},
                             {1.5, 1.f, kV5Cubic, kV5Auto, 35.f, 0, 0, YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT,
                              true},
                             {2.0, 5.f, YFCURVE_INTERPOLATION_LINEAR, 0, 0, 0},
                             {2.5, 4.f, kV5Cubic, kV5User, 1.f, 1.f}}},
    };
    return curves;
}

// The curve of a case, on the node of its name in the take "Take 001"; null when missing.
YFCurve* Version5CurveOf(const YRyxScene& scene, const Version5Curve& spec)
{
    YRyxNode* node = scene.GetRootNode()->FindChild(spec.name);
    YRyxTakeNode* take = node != nullptr ? TakeNodeNamed(*node, "Take 001") : nullptr;
    return take != nullptr ? take->GetTranslationX() : nullptr;
}

void FillVersion5Curve(YFCurve& curve, const Version5Curve& spec)
{
    for (std::size_t i = 0; i < spec.keys.size(); ++i)
    {
        const Version5Key& k = spec.keys[i];
        YTime time;
        time.SetSecondDouble(k.seconds);
        YFCurveKey key;
        if (k.mode == YFCURVE_TANGEANT_TCB)
            key.SetTCB(time, k.value, k.slot0, k.slot1, 0.125f);
        else
            key.Set(time, k.value, k.interpolation, k.mode, k.slot0, k.slot1, k.weights, k.rightWeight,
                    k.nextLeftWeight);
        if (i == 1 && spec.keys[0].interpolation == YFCURVE_INTERPOLATION_CONSTANT)
            key.SetConstantMode(YFCURVE_CONSTANT_NEXT);
        curve.KeyAdd(time, key);
    }
}

// A node per case (named in the order a version 5 read gives the root's children), keyed in "Take 001".
void BuildVersion5Curves(YRyxSdkManager& manager, YRyxScene& scene)
{
    for (const Version5Curve& spec : Version5Curves())
        AddNode(manager, scene.GetRootNode(), spec.name);
    ASSERT_TRUE(scene.CreateTake("Take 001"));
    for (const Version5Curve& spec : Version5Curves())
        FillVersion5Curve(*Version5CurveOf(scene, spec), spec);
}

// Every key's tangent mode, slopes and weights, and the values densely between and around the keys.
// version5: the curve went through a version 5 file; breaks: the break of a key read back may
// differ (a version 6 read makes an auto key whose auto values do not cancel an auto-break one).
void ExpectSameCurve(YFCurve& expected, YFCurve& actual, const Version5Curve& spec, bool version5, bool breaks,
                     const std::string& where)
{
    ASSERT_EQ(actual.KeyGetCount(), expected.KeyGetCount()) << where;
    for (int k = 0; k < expected.KeyGetCount(); ++k)
    {
        const std::string key = where + " key " + std::to_string(k);
        EXPECT_EQ(actual.KeyGetTime(k).Get(), expected.KeyGetTime(k).Get()) << key;
        EXPECT_EQ(actual.KeyGetValueD(k), expected.KeyGetValueD(k)) << key;
        EXPECT_EQ(actual.KeyGetInterpolation(k), expected.KeyGetInterpolation(k)) << key;
        if (expected.KeyGetInterpolation(k) == kV5Cubic)
        {
            const unsigned mode = expected.KeyGetTangeantMode(k);
            // An auto key whose slots the auto letters do not hold comes back as a user key; an
            // auto-break key without right auto value as a plain auto key.
            unsigned want = !version5                        ? mode
                            : spec.keys[std::size_t(k)].asUser ? (expected.KeyGetBreak(k) ? kV5UserBreak : kV5User)
                            : mode == kV5AutoBreak             ? kV5Auto
                                                               : mode;
            unsigned got = actual.KeyGetTangeantMode(k);
            if (breaks && want != YFCURVE_TANGEANT_TCB)
            {
                want &= ~unsigned(YFCURVE_TANGEANT_BREAK);
                got &= ~unsigned(YFCURVE_TANGEANT_BREAK);
            }
            EXPECT_EQ(got, want) << key;
        }
        EXPECT_EQ(actual.KeyGetLeftDerivative(k), expected.KeyGetLeftDerivative(k)) << key;
        EXPECT_EQ(actual.KeyGetRightDerivative(k), expected.KeyGetRightDerivative(k)) << key;
        EXPECT_EQ(actual.KeyIsLeftTangeantWeighted(k), expected.KeyIsLeftTangeantWeighted(k)) << key;
        EXPECT_EQ(actual.KeyIsRightTangeantWeighted(k), expected.KeyIsRightTangeantWeighted(k)) << key;
        EXPECT_EQ(actual.KeyGetLeftTangeantWeight(k), expected.KeyGetLeftTangeantWeight(k)) << key;
        EXPECT_EQ(actual.KeyGetRightTangeantWeight(k), expected.KeyGetRightTangeantWeight(k)) << key;
    }
    const YTime first = expected.KeyGetTime(0);
    const YTime last = expected.KeyGetTime(expected.KeyGetCount() - 1);
    const int64_t span = last.Get() - first.Get();
    for (int s = -8; s <= 136; ++s)
    {
        const YTime time(first.Get() + span / 128 * s);
        EXPECT_EQ(actual.Evaluate(time), expected.Evaluate(time)) << where << " at " << time.GetSecondDouble();
    }
}

TEST_F(RyxVersion5TripTest, CurvesOfEveryTangentKindEvaluateAlikeBetweenTheirKeys)
{
    int asUser = 0;
    for (const Version5Curve& spec : Version5Curves())
        for (const Version5Key& key : spec.keys)
            asUser += key.asUser ? 1 : 0;
    const struct
    {
        const char* name;
        std::initializer_list<int> rows;
        bool version5;
        bool breaks;
    } trips[] = {
        {"version 5 binary", {YRyxExporter::eRyx5Binary}, true, false},
        {"version 5 ASCII", {YRyxExporter::eRyx5Ascii}, true, false},
        {"version 6, 5, 6", {YRyxExporter::eRyxBinary, YRyxExporter::eRyx5Binary, YRyxExporter::eRyxBinary}, true, true},
        // The version 6 form keeps the auto keys, and the weights of flat ones.
        {"version 6", {YRyxExporter::eRyxBinary}, false, true},
    };
    for (const auto& trip : trips)
    {
        SCOPED_TRACE(trip.name);
        YRyxScene* built = manager->CreateYRyxScene();
        BuildVersion5Curves(*manager, *built);
        std::string messages;
        YRyxScene* read = Trip(*built, trip.rows, &messages);
        for (const Version5Curve& spec : Version5Curves())
        {
            YFCurve* curve = Version5CurveOf(*read, spec);
            ASSERT_NE(curve, nullptr) << spec.name;
            ExpectSameCurve(*Version5CurveOf(*built, spec), *curve, spec, trip.version5, trip.breaks, spec.name);
        }
        if (!trip.version5) continue;
        // said once, on the line of each curve that has them
        const std::string said = " auto keys with a right auto value or a weighted left side";
        int saidKeys = 0;
        for (size_t at = messages.find(said); at != std::string::npos; at = messages.find(said, at + 1))
        {
            const size_t digits = messages.find_last_not_of("0123456789", at - 1) + 1;
            saidKeys += std::stoi(messages.substr(digits, at - digits));
        }
        EXPECT_EQ(saidKeys, asUser) << messages;
    }
}

// A version 5 file read and written again as version 5 gives the same bytes: the slopes an auto
// key went as are the user key's own.
TEST_F(RyxVersion5TripTest, CurvesWrittenAgainGiveTheSameFile)
{
    for (const int row : kVersion5Rows)
    {
        SCOPED_TRACE(row);
        YRyxScene* built = manager->CreateYRyxScene();
        BuildVersion5Curves(*manager, *built);
        ASSERT_TRUE(ExportScene(*manager, *built, row, Path("first.ryx"), ""));
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("first.ryx"), ""));
        ASSERT_TRUE(ExportScene(*manager, *read, row, Path("second.ryx"), ""));
        EXPECT_TRUE(ryxtest::ReadBytes(Path("first.ryx")) == ryxtest::ReadBytes(Path("second.ryx")));
    }
}

// ---- a rig: joint orients, rotation orders, pivots and limits ----

Version5Matrix Version5Product(const Version5Matrix& first, const Version5Matrix& then)
{
    // Row vectors: a point goes through first, then through then.
    Version5Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[std::size_t(4 * r + c)] += first[std::size_t(4 * r + k)] * then[std::size_t(4 * k + c)];
    return out;
}

Version5Matrix Version5Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Version5Matrix Version5Translation(const YRyxVector4& t, double sign = 1.0)
{
    Version5Matrix m = Version5Identity();
    for (int i = 0; i < 3; ++i)
        m[std::size_t(12 + i)] = sign * t[i];
    return m;
}

Version5Matrix Version5Rotation(const YRyxVector4& angles, int code)
{
    YgeRMatrix block;
    YPTRotationOrder{code}.V2M(block, YgeRVector{angles[0], angles[1], angles[2], 0.0});
    Version5Matrix m = Version5Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[std::size_t(4 * r + c)] = block.mData[4 * r + c];
    return m;
}

// The channel's value at the time in the take, held by the axis' limits when they are on.
YRyxVector4 Version5Channel(YFCurve* const curves[3], YTime time, const YRyxLimits& limits, bool active)
{
    YRyxVector4 value;
    for (int axis = 0; axis < 3; ++axis)
    {
        double v = curves[axis]->Evaluate(time);
        if (active && limits.mMinActive[axis] && v < limits.GetLimitMin()[axis]) v = limits.GetLimitMin()[axis];
        if (active && limits.mMaxActive[axis] && v > limits.GetLimitMax()[axis]) v = limits.GetLimitMax()[axis];
        value[axis] = v;
    }
    return value;
}

// The node's matrix in the take at the time, composed as a host composes a transform: scaling
// about the scaling pivot and its offset, rotation in the node's order between post- and
// pre-rotation about the rotation pivot and its offset, translation; each channel held by its
// limits. A pivot set that takes no part gives no pivots, and a rotation space that serves the
// limits only no pre- and post-rotation.
Version5Matrix Version5Local(YRyxNode& node, YTime time, const char* takeName = "Take 001")
{
    static constexpr int kCodes[7] = {0, 2, 4, 6, 8, 10, 12};
    constexpr auto kSet = YRyxNode::eSourceSet;
    YRyxTakeNode* take = TakeNodeNamed(node, takeName);
    const YRyxNodeLimits& limits = *node.GetLimits();
    YFCurve* const t[3] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()};
    YFCurve* const r[3] = {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
    YFCurve* const s[3] = {take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()};
    const YRyxVector4 translation =
        Version5Channel(t, time, limits.mTranslationLimits, limits.GetTranslationLimitActive());
    const YRyxVector4 rotation = Version5Channel(r, time, limits.mRotationLimits, limits.GetRotationLimitActive());
    const YRyxVector4 scaling = Version5Channel(s, time, limits.mScalingLimits, limits.GetScalingLimitActive());
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    node.GetPivotState(kSet, state);
    const bool live = state == YRyxNode::ePivotActive;
    const bool own = !node.GetUseRotationSpaceForLimitOnly(kSet);
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(kSet, order);
    const YRyxVector4 none;
    const auto pivot = [&](const YRyxVector4& v) { return live ? v : none; };
    Version5Matrix scale = Version5Identity();
    for (int i = 0; i < 3; ++i)
        scale[std::size_t(5 * i)] = scaling[i];
    Version5Matrix m = Version5Translation(pivot(node.GetScalingPivot(kSet)), -1.0);
    for (const Version5Matrix& next :
         {scale, Version5Translation(pivot(node.GetScalingPivot(kSet))),
          Version5Translation(pivot(node.GetScalingOffset(kSet))),
          Version5Translation(pivot(node.GetRotationPivot(kSet)), -1.0),
          Version5Rotation(live && own ? node.GetPostRotation(kSet) : none, 0),
          Version5Rotation(rotation, own ? kCodes[order] : 0),
          Version5Rotation(live && own ? node.GetPreRotation(kSet) : none, 0),
          Version5Translation(pivot(node.GetRotationPivot(kSet))),
          Version5Translation(pivot(node.GetRotationOffset(kSet))), Version5Translation(translation)})
        m = Version5Product(m, next);
    return m;
}

Version5Matrix Version5World(YRyxNode& node, YTime time, const char* takeName = "Take 001")
{
    Version5Matrix world = Version5Local(node, time, takeName);
    for (YRyxNode* parent = node.GetParent(); parent != nullptr && parent->GetParent() != nullptr;
         parent = parent->GetParent())
        world = Version5Product(world, Version5Local(*parent, time, takeName));
    return world;
}

// What the records of a node hold of its pivot sets and limits, one line each.
std::vector<std::string> Version5PivotLines(YRyxNode& node)
{
    std::vector<std::string> lines;
    for (const auto set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        YRyxNode::EPivotState state = YRyxNode::ePivotReference;
        node.GetPivotState(set, state);
        std::string line = "set " + std::to_string(int(set)) + " state " + std::to_string(int(state));
        if (set == YRyxNode::eSourceSet)
            line += " limit only " + std::to_string(int(node.GetUseRotationSpaceForLimitOnly(set)));
        for (const YRyxVector4& v : {node.GetRotationOffset(set), node.GetRotationPivot(set), node.GetPreRotation(set),
                                     node.GetPostRotation(set), node.GetScalingPivot(set)})
            line += " (" + VectorText(v) + ")";
        lines.push_back(line);
    }
    const YRyxNodeLimits& limits = *node.GetLimits();
    const std::pair<const char*, const YRyxLimits*> channels[] = {
        {"T", &limits.mTranslationLimits}, {"R", &limits.mRotationLimits}, {"S", &limits.mScalingLimits}};
    const bool active[] = {limits.GetTranslationLimitActive(), limits.GetRotationLimitActive(),
                           limits.GetScalingLimitActive()};
    for (int c = 0; c < 3; ++c)
    {
        const YRyxLimits& channel = *channels[c].second;
        std::string line = std::string(channels[c].first) + " limits " + (active[c] ? "on" : "off");
        // The value of a limit that is off where others of its channel are on has no place in the
        // file (the write names it).
        const bool some = channel.GetLimitSomethingActive();
        const auto value = [&](bool on, double v) { return on || !some ? std::to_string(v) : std::string("-"); };
        for (int axis = 0; axis < 3; ++axis)
        {
            line += std::string(" ") + (channel.mMinActive[axis] ? "[" : "(") +
                    value(channel.mMinActive[axis], channel.GetLimitMin()[axis]);
            line += "," + value(channel.mMaxActive[axis], channel.GetLimitMax()[axis]) +
                    (channel.mMaxActive[axis] ? "]" : ")");
        }
        lines.push_back(line);
    }
    return lines;
}

YRyxNode* AddVersion5Joint(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name,
                           ERotationOrder order, const YRyxVector4& pre, const YRyxVector4& t)
{
    YRyxNode* joint = manager.CreateYRyxNode(name.c_str());
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(parent->GetParent() == nullptr ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
    joint->SetNodeAttribute(skeleton);
    EXPECT_TRUE(parent->AddChild(joint)) << name;
    joint->SetDefaultT(t);
    joint->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
    joint->SetPreRotation(YRyxNode::eSourceSet, pre);
    joint->SetRotationOrder(YRyxNode::eSourceSet, order);
    // The plug-in's export marks a joint's rotation channel limited, limits on or off.
    joint->GetLimits()->SetRotationLimitActive(true);
    return joint;
}

// A character's spine and arm with joint orients, rotation axes and pivots, every rotation order
// (those the file has no place for on leaves, so that no other node depends on them), limits on
// one axis only, a joint whose rotation space serves its limits only, and a vehicle (a limit on in
// a channel that is off) whose cabin turns about a pivot within limits on one axis; keyed in
// "Take 001" past the limits.
void BuildVersion5Rig(YRyxSdkManager& manager, YRyxScene& scene)
{
    constexpr auto kSet0 = YRyxNode::eSourceSet;
    constexpr auto kSet1 = YRyxNode::eDestinationSet;
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* hips = AddVersion5Joint(manager, root, "a hips", eEulerXYZ, YRyxVector4(0, 0, 90), YRyxVector4(0, 100, 0));
    hips->GetLimits()->mTranslationLimits.SetLimitMaxActive(false, true, false);
    hips->GetLimits()->mTranslationLimits.SetLimitMax(YRyxVector4(0, 104, 0));
    hips->GetLimits()->SetTranslationLimitActive(true);
    YRyxNode* spine = AddVersion5Joint(manager, hips, "spine", eEulerXYZ, YRyxVector4(0, 0, 12.5), YRyxVector4(10, 0, 0));
    spine->SetPostRotation(kSet0, YRyxVector4(0, 5, 0));
    spine->SetRotationPivot(kSet0, YRyxVector4(0.5, 0, 0));
    spine->SetRotationOffset(kSet0, YRyxVector4(0, 0.25, 0));
    spine->SetScalingPivot(kSet0, YRyxVector4(0, 1, 0));
    spine->GetLimits()->mScalingLimits.SetLimitMinActive(false, false, true);
    spine->GetLimits()->mScalingLimits.SetLimitMin(YRyxVector4(0, 0, 0.5));
    spine->GetLimits()->SetScalingLimitActive(true);
    spine->SetDefaultS(YRyxVector4(1.25, 1, 0.25));
    YRyxNode* chest =
        AddVersion5Joint(manager, spine, "chest", eSphericXYZ, YRyxVector4(10, -20, 30), YRyxVector4(12, 1, 0));
    YRyxNode* arm = AddVersion5Joint(manager, chest, "arm", eEulerXYZ, YRyxVector4(-90, 0, 45), YRyxVector4(15, 8, 2));
    arm->GetLimits()->mRotationLimits.SetLimitMinActive(true, false, false);
    arm->GetLimits()->mRotationLimits.SetLimitMaxActive(true, false, false);
    arm->GetLimits()->mRotationLimits.SetLimitMin(YRyxVector4(-45, 0, 0));
    arm->GetLimits()->mRotationLimits.SetLimitMax(YRyxVector4(60, 0, 0));
    YRyxNode* hand = AddVersion5Joint(manager, arm, "hand", eEulerXYZ, YRyxVector4(0, 33, -12), YRyxVector4(27, 0, 0));
    hand->SetPivotState(kSet1, YRyxNode::ePivotActive);
    hand->SetPreRotation(kSet1, YRyxVector4(1, 2, 3));
    hand->SetPostRotation(kSet1, YRyxVector4(-4, 0, 6));
    hand->SetRotationPivot(kSet1, YRyxVector4(4, 5, 6));
    hand->SetRotationOffset(kSet1, YRyxVector4(0, -1, 0));
    hand->SetScalingPivot(kSet1, YRyxVector4(0, 0, 7));
    // A rotation space serving the limits only: the limits read it, the transform does not.
    YRyxNode* elbow = AddVersion5Joint(manager, arm, "elbow", eEulerXYZ, YRyxVector4(0, 30, 0), YRyxVector4(20, 0, 0));
    elbow->SetUseRotationSpaceForLimitOnly(kSet0, true);
    elbow->GetLimits()->mRotationLimits.SetLimitMaxActive(false, false, true);
    elbow->GetLimits()->mRotationLimits.SetLimitMax(YRyxVector4(0, 0, 80));
    for (int order = 1; order <= 5; ++order)
        AddVersion5Joint(manager, chest, "order" + std::to_string(order), ERotationOrder(order), YRyxVector4(0, 0, 5),
                         YRyxVector4(3, 2, 1));
    YRyxNode* truck = AddNode(manager, root, "b truck");
    truck->SetDefaultT(YRyxVector4(40, 0, -30));
    // A limit on while its channel is off.
    truck->GetLimits()->mScalingLimits.SetLimitMinActive(true, false, false);
    truck->GetLimits()->mScalingLimits.SetLimitMin(YRyxVector4(0.5, 0, 0));
    YRyxNode* cabin = AddNode(manager, truck, "cabin");
    cabin->SetDefaultT(YRyxVector4(0, 2, 1));
    cabin->SetPivotState(kSet0, YRyxNode::ePivotActive);
    cabin->SetRotationPivot(kSet0, YRyxVector4(2, 0, -1.5));
    cabin->SetRotationOffset(kSet0, YRyxVector4(0.5, 0, 0));
    cabin->GetLimits()->mRotationLimits.SetLimitMinActive(false, false, true);
    cabin->GetLimits()->mRotationLimits.SetLimitMaxActive(false, false, true);
    cabin->GetLimits()->mRotationLimits.SetLimitMin(YRyxVector4(0, 0, -10));
    cabin->GetLimits()->mRotationLimits.SetLimitMax(YRyxVector4(0, 0, 10));
    cabin->GetLimits()->SetRotationLimitActive(true);
    ASSERT_TRUE(scene.CreateTake("Take 001"));
    const auto keys = [](YRyxNode* node, const std::function<YFCurve*(YRyxTakeNode&)>& curve, float a, float b)
    { SetTakeKeys(*node, "Take 001", curve, {{0.0, a}, {0.5, b}, {1.0, -a}, {1.5, 0.5f * b}}); };
    for (YRyxNode* node : {hips, spine, chest, arm, hand, elbow, cabin})
    {
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationX(); }, 70.f, -50.f);
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationY(); }, 20.f, 35.f);
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationZ(); }, -15.f, 90.f);
    }
    for (int order = 1; order <= 5; ++order)
    {
        YRyxNode* node = chest->FindChild(("order" + std::to_string(order)).c_str());
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationX(); }, -30.f, 45.f);
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationY(); }, 20.f, 35.f);
        keys(node, [](YRyxTakeNode& t) { return t.GetEulerRotationZ(); }, 10.f, -60.f);
    }
    keys(hips, [](YRyxTakeNode& t) { return t.GetTranslationY(); }, 98.f, 108.f);
}

std::vector<YRyxNode*> Version5Nodes(const YRyxScene& scene)
{
    std::vector<YRyxNode*> nodes;
    std::vector<YRyxNode*> pending{scene.GetRootNode()};
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        if (node != scene.GetRootNode()) nodes.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    return nodes;
}

TEST_F(RyxVersion5TripTest, ARigKeepsItsWorldPlacementAtEveryTime)
{
    for (const int row : kVersion5Rows)
    {
        SCOPED_TRACE(row);
        YRyxScene* built = manager->CreateYRyxScene();
        BuildVersion5Rig(*manager, *built);
        std::string message;
        YRyxScene* read = Trip(*built, {row}, &message);
        for (YRyxNode* node : Version5Nodes(*built))
        {
            const std::string name = YRyxFileName(node->GetName());
            YRyxNode* back = read->GetRootNode()->FindChild(name.c_str());
            ASSERT_NE(back, nullptr) << name;
            ERotationOrder order = eEulerXYZ;
            node->GetRotationOrder(YRyxNode::eSourceSet, order);
            ERotationOrder orderBack = eEulerXYZ;
            back->GetRotationOrder(YRyxNode::eSourceSet, orderBack);
            // An order the file has no place for: named, back in Euler XYZ, its rotations converted
            // (the same at the frames and keys, to the single precision of a curve's evaluation).
            const bool converted = order != eEulerXYZ && order != eSphericXYZ;
            if (converted)
            {
                EXPECT_EQ(orderBack, eEulerXYZ) << name;
                EXPECT_NE(message.find("\"" + name + "\""), std::string::npos) << name << ": " << message;
            }
            else
                EXPECT_EQ(orderBack, order) << name;
            EXPECT_EQ(Version5PivotLines(*back), Version5PivotLines(*node)) << name;
            for (const double seconds : {0.0, 0.3, 0.75, 1.2, 1.5})
            {
                // 0.75 s lies between two frames at 30 frames per second
                if (converted && seconds == 0.75) continue;
                YTime time;
                time.SetSecondDouble(seconds);
                const Version5Matrix expected = Version5World(*node, time);
                const Version5Matrix actual = Version5World(*back, time);
                for (std::size_t i = 0; i < 16; ++i)
                    EXPECT_NEAR(actual[i], expected[i], converted ? 1e-6 : 1e-9)
                        << name << " at " << seconds << " element " << i;
            }
        }
        EXPECT_NE(message.find("A version 5 file has no place for values of limits that are off on an axis of a "
                               "channel limited on another (they come back 0, scaling 1): nodes \"spine\", \"b truck\"\n"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("A version 5 file has no place for a rotation order other than Euler XYZ and spheric "
                               "XYZ: the rotations of nodes \"order1\", \"order2\", \"order3\", \"order4\", "
                               "\"order5\" are written as the Euler XYZ angles of the same turns"),
                  std::string::npos)
            << message;
    }
}

// ---- rotation orders the file has no place for ----

// One frame at 30 frames per second.
YTime Version5Frame(double frames)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return YTime(int64_t(double(period.Get()) * frames));
}

// Keys (frame, value) on a curve of the node's take.
void SetVersion5FrameKeys(YRyxNode& node, const char* take, int axis, const std::vector<std::pair<double, double>>& keys)
{
    YRyxTakeNode* takeNode = TakeNodeNamed(node, take);
    ASSERT_NE(takeNode, nullptr) << take;
    YFCurve* curves[3] = {takeNode->GetEulerRotationX(), takeNode->GetEulerRotationY(), takeNode->GetEulerRotationZ()};
    for (const auto& [frame, value] : keys)
    {
        YFCurveKey key;
        key.Set(Version5Frame(frame), value);
        curves[axis]->KeyAdd(Version5Frame(frame), key);
    }
}

// Every rotation value of the node, by take, exactly: the default rotation, then each take's curves'
// values and keys; the order first.
std::string Version5RotationText(YRyxNode& node)
{
    const auto exact = [](double value)
    {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    };
    YRyxVector4 rotation;
    node.GetDefaultR(rotation);
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eSourceSet, order);
    std::string text = "order " + std::to_string(int(order)) + " | default";
    for (int c = 0; c < 3; ++c)
        text += " " + exact(rotation[c]);
    for (int t = 0; t < node.GetTakeNodeCount(); ++t)
    {
        YRyxTakeNode* take = node.GetTakeNode(t);
        text += std::string(" | ") + node.GetTakeNodeName(t);
        for (YFCurve* curve : {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
        {
            text += " (" + exact(curve->GetValueD());
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                text += " " + std::to_string(curve->KeyGetTime(k).Get()) + ":" + exact(curve->KeyGetValueD(k));
            text += ")";
        }
    }
    return text;
}

// The text without its first part (the order).
std::string Version5WithoutOrder(const std::string& text)
{
    return text.substr(text.find(" | "));
}

// Joints of every Euler order but XYZ (seven of them, so that the message names more than it names
// of other losses) with joint orients, pivots and a default turn about three axes, keyed in two takes
// of their own spans, a key between two frames among them and one joint turning past a half turn; and
// a joint whose turn is about Y alone.
void BuildVersion5Orders(YRyxSdkManager& manager, YRyxScene& scene)
{
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    const ERotationOrder orders[] = {eEulerXZY, eEulerYZX, eEulerYXZ, eEulerZXY, eEulerZYX, eEulerZYX, eEulerYXZ};
    YRyxNode* parent = scene.GetRootNode();
    for (int i = 0; i < 7; ++i)
    {
        YRyxNode* joint = AddVersion5Joint(manager, parent, "turn" + std::to_string(i), orders[i],
                                           YRyxVector4(5.0 * i, -12.0, 20.0), YRyxVector4(1.0 + i, 4.0, 0.5));
        joint->SetRotationActive(true);
        joint->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(0.5, -1.0, 0.25 * i));
        joint->SetDefaultR(YRyxVector4(15.0 + i, -25.0, 40.0));
        parent = joint;
    }
    YRyxNode* single = AddVersion5Joint(manager, scene.GetRootNode(), "single", eEulerZYX, YRyxVector4(0, 0, 10),
                                        YRyxVector4(0, 1, 0));
    single->SetDefaultR(YRyxVector4(0, 30, 0));
    for (const auto& [take, first, last] : {std::tuple{"Take 001", 0, 40}, std::tuple{"Take 002", 5, 20}})
    {
        scene.CreateTake(take);
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(Version5Frame(first), Version5Frame(last));
        scene.SetTakeInfo(info);
    }
    for (int i = 0; i < 7; ++i)
    {
        YRyxNode& joint = *scene.GetRootNode()->FindChild(("turn" + std::to_string(i)).c_str());
        // the last turns past a half turn about X
        if (i == 6)
            SetVersion5FrameKeys(joint, "Take 001", 0, {{0, 160.0}, {10.5, 200.0}, {25, 250.0}, {40, 190.0}});
        else
            SetVersion5FrameKeys(joint, "Take 001", 0, {{0, 10.0 + i}, {10.5, 80.0}, {25, -40.0}, {40, 5.0}});
        SetVersion5FrameKeys(joint, "Take 001", 1, {{0, -5.0}, {20, 30.0 + i}, {40, 0.0}});
        SetVersion5FrameKeys(joint, "Take 001", 2, {{0, 3.0 * i}, {25, -60.0}, {40, 12.0}});
        SetVersion5FrameKeys(joint, "Take 002", 0, {{5, 30.0}, {20, -30.0}});
        SetVersion5FrameKeys(joint, "Take 002", 2, {{5, -10.0}, {20, 45.0 + i}});
    }
    SetVersion5FrameKeys(*single, "Take 001", 1, {{0, 0.0}, {20, 90.0}, {40, -45.0}});
}

// Each joint of another order comes back Euler XYZ where it was: its default rotation the same turn,
// and its world placement the same at every frame of each take and at each key; the write names every
// such joint, and leaves the scene it wrote as it was. A joint turned about one axis keeps its curves.
// Written again, the file keeps the converted curves as they are.
TEST_F(RyxVersion5TripTest, EveryRotationOrderComesBackWhereItWas)
{
    static constexpr int kCodes[6] = {0, 2, 4, 6, 8, 10};
    for (const int row : kVersion5Rows)
    {
        SCOPED_TRACE(row);
        YRyxScene* built = manager->CreateYRyxScene();
        BuildVersion5Orders(*manager, *built);
        std::vector<std::string> before;
        for (YRyxNode* node : Version5Nodes(*built))
            before.push_back(Version5RotationText(*node));
        std::string message;
        YRyxScene* read = Trip(*built, {row}, &message);
        std::vector<std::string> after;
        for (YRyxNode* node : Version5Nodes(*built))
            after.push_back(Version5RotationText(*node));
        EXPECT_EQ(after, before) << "the scene written";

        const std::size_t at = message.find("rotation order other than Euler XYZ");
        ASSERT_NE(at, std::string::npos) << message;
        const std::size_t from = message.rfind('\n', at);
        const std::string line = message.substr(from == std::string::npos ? 0 : from + 1,
                                                message.find('\n', at) - (from == std::string::npos ? 0 : from + 1));
        for (YRyxNode* node : Version5Nodes(*built))
        {
            const std::string name = YRyxFileName(node->GetName());
            SCOPED_TRACE(name);
            YRyxNode* back = read->GetRootNode()->FindChild(name.c_str());
            ASSERT_NE(back, nullptr);
            EXPECT_NE(line.find("\"" + name + "\""), std::string::npos) << message;
            ERotationOrder order = eEulerXYZ, orderBack = eEulerZYX;
            node->GetRotationOrder(YRyxNode::eSourceSet, order);
            back->GetRotationOrder(YRyxNode::eSourceSet, orderBack);
            EXPECT_EQ(orderBack, eEulerXYZ);
            YRyxVector4 rotation, rotationBack;
            node->GetDefaultR(rotation);
            back->GetDefaultR(rotationBack);
            const Version5Matrix turn = Version5Rotation(rotation, kCodes[order]);
            const Version5Matrix turnBack = Version5Rotation(rotationBack, 0);
            for (std::size_t i = 0; i < 16; ++i)
                EXPECT_NEAR(turnBack[i], turn[i], 1e-12) << "default, element " << i;
            if (name == "single")
            {
                // the same curves, the same default
                EXPECT_EQ(Version5WithoutOrder(Version5RotationText(*back)), Version5WithoutOrder(Version5RotationText(*node)));
                continue;
            }
            for (const auto& [take, first, last] : {std::tuple{"Take 001", 0, 40}, std::tuple{"Take 002", 5, 20}})
            {
                std::vector<double> frames;
                for (int f = first; f <= last; ++f)
                    frames.push_back(f);
                // a key between two frames
                if (first == 0) frames.push_back(10.5);
                for (const double frame : frames)
                {
                    const Version5Matrix expected = Version5World(*node, Version5Frame(frame), take);
                    const Version5Matrix actual = Version5World(*back, Version5Frame(frame), take);
                    // to the single precision of a curve's evaluation
                    for (std::size_t i = 0; i < 16; ++i)
                        EXPECT_NEAR(actual[i], expected[i], 1e-5) << take << " frame " << frame << " element " << i;
                    // between two frames, near (the keys' own interpolation aside, within a tenth of
                    // a unit on a chain some thirty long): no turn the other way round between two keys
                    const Version5Matrix between = Version5World(*node, Version5Frame(frame + 0.25), take);
                    const Version5Matrix betweenBack = Version5World(*back, Version5Frame(frame + 0.25), take);
                    for (std::size_t i = 0; i < 16; ++i)
                        EXPECT_NEAR(betweenBack[i], between[i], 0.25) << take << " frame " << frame + 0.25 << " element " << i;
                }
            }
        }

        // The second write finds Euler XYZ only: it says nothing of orders and keeps the curves.
        std::string again;
        YRyxScene* reread = Trip(*read, {row}, &again);
        EXPECT_EQ(again.find("rotation order"), std::string::npos) << again;
        for (YRyxNode* node : Version5Nodes(*read))
            EXPECT_EQ(Version5RotationText(*reread->GetRootNode()->FindChild(node->GetName())), Version5RotationText(*node));
    }
}

// A take whose keys lie far apart (a million frames here) is keyed every few frames, at most the
// bake's bound of samples, and still at its keys: the work is bounded whatever the file gives.
TEST_F(RyxVersion5TripTest, AConvertedTakeLongerThanTheBoundIsKeyedEveryFewFrames)
{
    YRyxScene* built = manager->CreateYRyxScene();
    built->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    YRyxNode* joint = AddVersion5Joint(*manager, built->GetRootNode(), "far", eEulerZXY, YRyxVector4(), YRyxVector4());
    built->CreateTake("Take 001");
    SetVersion5FrameKeys(*joint, "Take 001", 0, {{0, 10.0}, {1000000, 80.0}});
    SetVersion5FrameKeys(*joint, "Take 001", 1, {{0, -20.0}, {1000000, 35.0}});
    YRyxScene* read = Trip(*built, {YRyxExporter::eRyx5Binary});
    YRyxNode* back = read->GetRootNode()->FindChild("far");
    ASSERT_NE(back, nullptr);
    YRyxTakeNode* take = TakeNodeNamed(*back, "Take 001");
    ASSERT_NE(take, nullptr);
    const int keys = take->GetEulerRotationX()->KeyGetCount();
    EXPECT_GT(keys, YRyxRotationOrderBake::kMostSamples / 2);
    EXPECT_LE(keys, YRyxRotationOrderBake::kMostSamples);
    for (const double frame : {0.0, 1000000.0})
    {
        const Version5Matrix expected = Version5World(*joint, Version5Frame(frame));
        const Version5Matrix actual = Version5World(*back, Version5Frame(frame));
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5) << "frame " << frame << " element " << i;
    }
}

// A listener of a converted rotation channel that destroys its node when the write swaps the curve
// in (or back): the write stops, and nothing leaks or is used after it went.
TEST_F(RyxVersion5TripTest, AListenerThatDestroysAConvertedJointStopsTheWrite)
{
    struct Destroyer
    {
        YRyxSdkManager* manager;
        YRyxNode* node;
        int events = 0;
        int at = 0;
        static void Heard(YFCurveNode*, YFCurveNodeEvent*, void* data)
        {
            auto* self = static_cast<Destroyer*>(data);
            if (++self->events == self->at && self->node != nullptr)
                self->manager->DestroyYRyxNode(std::exchange(self->node, nullptr), true);
        }
    };
    // The swap into the channel, and the swap back after the write.
    for (const int at : {1, 2})
    {
        SCOPED_TRACE(at);
        YRyxScene* built = manager->CreateYRyxScene();
        BuildVersion5Orders(*manager, *built);
        YRyxNode* doomed = built->GetRootNode()->FindChild("turn3");
        ASSERT_NE(doomed, nullptr);
        Destroyer destroyer{manager.get(), doomed, 0, at};
        TakeNodeNamed(*doomed, "Take 001")->GetYFCurveNode()->FindRecursive("R")->FindRecursive("X")->CallbackRegister(
            &Destroyer::Heard, &destroyer);
        const std::string path = Path("doomed" + std::to_string(at) + ".ryx");
        const bool written = ExportScene(*manager, *built, YRyxExporter::eRyx5Binary, path, "");
        EXPECT_EQ(destroyer.node, nullptr) << "the listener was heard";
        // the swaps happen while the take is written: the write stops, and writes no file
        EXPECT_FALSE(written);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(built->GetRootNode()->FindChild("turn3"), nullptr);
        EXPECT_NE(built->GetRootNode()->FindChild("turn2"), nullptr);
    }
}

// ---- what the file has no place for ----

// Each thing a version 5 file has no place for, alone in a scene: the write succeeds and its
// message names it; a scene of what the file holds gets no such line.
// Layer elements in the modes the file has no field for: written in a form that reads back the
// same value at every corner, or the loss named. The mesh has as many corners as points, point 2
// in both polygons: a file's normals of that count read by point.
TEST_F(RyxVersion5TripTest, LayerElementsInEveryModeComeBackAtEveryCorner)
{
    using E = YRyxLayerElement;
    const auto normal = [](double x) { return YRyxVector4(x, 1.0, 0.0, 0.0); };
    struct Case
    {
        const char* name;
        std::function<void(YRyxMesh&)> build;
        const char* said; // null: every corner the same
        bool cornersSame = false; // the corners the same although something else is named
    };
    const Case cases[] = {
        {"normals by polygon",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetNormals, E::eByPolygon, E::eDirect);
             e->mDirectArray.Add(normal(0.5));
             e->mDirectArray.Add(normal(-0.5));
         },
         "normals by polygon vertex that differ between the corners of one point"},
        {"normals by corner through an index, alike at each point",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetNormals, E::eByPolygonVertex, E::eIndexToDirect,
                                       {3, 1, 0, 0, 2, 1});
             for (double x : {0.1, 0.2, 0.3, 0.4})
                 e->mDirectArray.Add(normal(x));
         },
         nullptr},
        {"normals all same",
         [&](YRyxMesh& m)
         { AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetNormals, E::eAllSame, E::eDirect)->mDirectArray.Add(normal(0.7)); },
         nullptr},
        {"UVs by point through an index",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetUVs, E::eByControlPoint, E::eIndexToDirect,
                                       {2, 0, 1, 1, 0, 2});
             for (double u : {0.25, 0.5, 0.75})
                 e->mDirectArray.Add(YRyxVector2(u, 1.0 - u));
         },
         nullptr},
        {"UVs by polygon, and a second set by polygon vertex without textures",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetUVs, E::eByPolygon, E::eDirect);
             e->mDirectArray.Add(YRyxVector2(0.1, 0.2));
             e->mDirectArray.Add(YRyxVector2(0.3, 0.4));
             auto* second = AddLayerElement(*m.GetLayer(m.CreateLayer()), &YRyxLayer::SetUVs, E::eAllSame, E::eDirect);
             second->mDirectArray.Add(YRyxVector2(2.0, 3.0));
         },
         nullptr},
        {"UVs of a textured later layer, the first layer's without textures",
         [&](YRyxMesh& m)
         {
             auto* first = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetUVs, E::eByPolygonVertex, E::eDirect);
             for (int k = 0; k < 6; ++k)
                 first->mDirectArray.Add(YRyxVector2(0.1 * k, 1.0));
             YRyxLayer& later = *m.GetLayer(m.CreateLayer());
             auto* second = AddLayerElement(later, &YRyxLayer::SetUVs, E::eByPolygonVertex, E::eIndexToDirect,
                                            {2, 0, 1, 1, 0, 2});
             for (double u : {0.25, 0.5, 0.75})
                 second->mDirectArray.Add(YRyxVector2(u, 2.0 - u));
             YRyxTexture* wood = manager->CreateYRyxTexture("wood");
             wood->SetFileName("wood.png");
             m.AT(wood, 1);
             later.GetTextures()->mMappingMode = E::eAllSame;
             later.GetTextures()->mReferenceMode = E::eIndexToDirect;
             later.GetTextures()->mIndexArray.Add(0);
         },
         nullptr},
        {"colours by polygon through an index",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetVertexColors, E::eByPolygon, E::eIndexToDirect, {1, 0});
             e->mDirectArray.Add(YRyxColor(1.0, 0.0, 0.0, 1.0));
             e->mDirectArray.Add(YRyxColor(0.0, 0.5, 1.0, 0.5));
         },
         nullptr},
        {"materials given directly by polygon",
         [&](YRyxMesh& m)
         {
             YRyxMaterial* red = manager->CreateYRyxMaterial("red");
             YRyxMaterial* blue = manager->CreateYRyxMaterial("blue");
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetMaterials, E::eByPolygon, E::eDirect);
             e->mDirectArray.Add(blue);
             e->mDirectArray.Add(red);
         },
         nullptr},
        {"materials by corner, differing within a polygon and at a point",
         [&](YRyxMesh& m)
         {
             m.AM(manager->CreateYRyxMaterial("red"), 0);
             m.AM(manager->CreateYRyxMaterial("blue"), 0);
             auto* e = m.GetLayer(0)->GetMaterials();
             e->mMappingMode = E::eByPolygonVertex;
             e->mReferenceMode = E::eIndexToDirect;
             for (int index : {0, 1, 0, 1, 1, 1})
                 e->mIndexArray.Add(index);
         },
         "materials by polygon vertex that differ within a polygon and at a point"},
        {"polygon groups by polygon as numbers, the polygons' own alike",
         [&](YRyxMesh& m) { AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetPolygonGroups, E::eByPolygon, E::eIndex, {0, 1}); },
         nullptr},
        {"polygon groups by corner, differing within a polygon",
         [&](YRyxMesh& m)
         {
             auto* e = AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetPolygonGroups, E::eByPolygonVertex, E::eDirect);
             for (int group : {4, 4, 4, 4, 5, 4})
                 e->mDirectArray.Add(group);
         },
         "polygon groups by point or by polygon vertex that differ within a polygon"},
        {"polygon groups beside other numbers the polygons were begun with",
         [&](YRyxMesh& m) { AddLayerElement(*m.GetLayer(0), &YRyxLayer::SetPolygonGroups, E::eAllSame, E::eIndex, {7}); },
         "group numbers polygons were begun with", true},
    };
    for (const int row : kVersion5Rows)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (row == YRyxExporter::eRyx5Ascii ? ", ASCII" : ", binary"));
            YRyxScene* built = manager->CreateYRyxScene();
            // polygon p in group p
            YRyxMesh* mesh = AddMeshNode(*manager, built->GetRootNode(), "m", 6, {{0, 1, 2}, {2, 3, 4}});
            c.build(*mesh);
            const ryxoutcome::OutcomeMeshes before = ryxoutcome::OutcomeMeshCapture(*built);
            std::string message;
            YRyxScene* read = Trip(*built, {row}, &message);
            const std::string verdict = ryxoutcome::OutcomeMeshVerdict(
                ryxoutcome::OutcomeMeshCompare(before, ryxoutcome::OutcomeMeshCapture(*read)), message);
            EXPECT_EQ(verdict, c.said != nullptr && !c.cornersSame ? "named" : "same") << message;
            if (c.said != nullptr)
            {
                EXPECT_NE(message.find(c.said), std::string::npos) << message;
            }
        }
}

TEST_F(RyxVersion5TripTest, WhatTheFileHasNoPlaceForIsNamed)
{
    constexpr auto kSet0 = YRyxNode::eSourceSet;
    constexpr auto kSet1 = YRyxNode::eDestinationSet;
    const struct
    {
        const char* name;
        std::function<void(YRyxScene&)> build;
        const char* said;
    } cases[] = {
        {"nothing", [&](YRyxScene& scene) { BuildVersion5Rig(*manager, scene); }, nullptr},
        {"scaling offset",
         [&](YRyxScene& scene) { AddNode(*manager, scene.GetRootNode(), "n")->SetScalingOffset(kSet0, YRyxVector4(0, 1, 0)); },
         "a scaling offset, pivot update offsets or geometric transforms of the first pivot set (they come back 0, "
         "geometric scaling 1): node \"n\""},
        {"geometric scaling",
         [&](YRyxScene& scene)
         { AddNode(*manager, scene.GetRootNode(), "n")->SetGeometricScaling(kSet0, YRyxVector4(2, 1, 1)); },
         "a scaling offset, pivot update offsets or geometric transforms of the first pivot set (they come back 0, "
         "geometric scaling 1): node \"n\""},
        {"second set order",
         [&](YRyxScene& scene) { AddNode(*manager, scene.GetRootNode(), "n")->SetRotationOrder(kSet1, eEulerZXY); },
         "the second pivot set's rotation order, limit-only flag, scaling offset, pivot update offsets or geometric "
         "transforms (they come back Euler XYZ, off, 0, geometric scaling 1): node \"n\""},
        {"limit space without limits",
         [&](YRyxScene& scene)
         { AddNode(*manager, scene.GetRootNode(), "n")->SetUseRotationSpaceForLimitOnly(kSet0, true); },
         "a rotation space for the limits only, on a node without rotation limits (its pre- and post-rotation come "
         "back as the node's own): node \"n\""},
        {"later layer normals",
         [&](YRyxScene& scene)
         {
             YRyxMesh* mesh = AddMeshNode(*manager, scene.GetRootNode(), "n", 3, {{0, 1, 2}});
             mesh->GetLayer(mesh->CreateLayer())->SetNormals(new YRyxLayerElementNormal);
         },
         "normals, materials, colours or polygon groups in a geometry's layers after the first, nor for UVs without "
         "textures in a surface's layers (of those it keeps the textures with their UVs, and a mesh's UVs): node \"n\""},
        {"texture alpha",
         [&](YRyxScene& scene)
         {
             YRyxMesh* mesh = AddMeshNode(*manager, scene.GetRootNode(), "n", 3, {{0, 1, 2}});
             mesh->AT(manager->CreateYRyxTexture("t"), 0);
             mesh->GetLayer(0)->GetTextures()->mAlpha = 0.5;
         },
         "a texture alpha of a layer, or a blend mode of a mesh's first texture layer (they come back 1 and 0): node "
         "\"n\""},
        {"surface shape names",
         [&](YRyxScene& scene)
         {
             YRyxNurb* nurb = AddNurbNode(*manager, scene.GetRootNode(), "n", 4, 4, 4, 4, YRyxNurb::eOpen,
                                          YRyxNurb::eOpen);
             AddShapeTo(*manager, *nurb, "Smile", {1}, 0.5, 0.5);
         },
         "the names of NURBS surface and patch shapes (they come back \"Shape 01\", \"Shape 02\" and on): node \"n\""},
        {"rotation order of a space for the limits only",
         [&](YRyxScene& scene)
         {
             YRyxNode* n = AddNode(*manager, scene.GetRootNode(), "n");
             n->SetRotationOrder(kSet0, eEulerYZX);
             n->SetUseRotationSpaceForLimitOnly(kSet0, true);
             n->GetLimits()->SetRotationLimitActive(true);
         },
         "a rotation order other than Euler XYZ and spheric XYZ of a rotation space for the limits only (the nodes "
         "come back Euler XYZ): node \"n\""},
        {"rotation limits of a converted order",
         [&](YRyxScene& scene)
         {
             YRyxNode* n = AddNode(*manager, scene.GetRootNode(), "n");
             n->SetRotationOrder(kSet0, eEulerZXY);
             n->GetLimits()->mRotationLimits.SetLimitMaxActive(false, true, false);
             n->GetLimits()->mRotationLimits.SetLimitMax(YRyxVector4(0, 45, 0));
             n->GetLimits()->SetRotationLimitActive(true);
         },
         "A version 5 file keeps rotation limits as they are: of the nodes whose rotations were converted to Euler "
         "XYZ, they come back bounding the Euler XYZ angles: node \"n\""},
        {"texture no layer lists",
         [&](YRyxScene& scene)
         {
             YRyxMesh* mesh = AddMeshNode(*manager, scene.GetRootNode(), "n", 3, {{0, 1, 2}});
             YRyxTexture* texture = manager->CreateYRyxTexture("t");
             mesh->GetNode()->GetPropertyHandler()->ConnectSrc(texture->GetPropertyHandler());
         },
         "a texture connected to a geometry that none of its layers lists (it does not come back, nor do its takes): "
         "node \"n\""},
        {"inherit type",
         [&](YRyxScene& scene)
         {
             AddNode(*manager, scene.GetRootNode(), "n")->SetTransformationInheritType(eInheritRrs);
             AddNode(*manager, scene.GetRootNode(), "m")->SetTransformationInheritType(eInheritRSrs);
             AddNode(*manager, scene.GetRootNode(), "kept");
         },
         "a transform inherit type other than RrSs (the nodes come back RrSs): nodes \"n\", \"m\""},
        {"generic nodes",
         [&](YRyxScene& scene)
         {
             AddNode(*manager, scene.GetRootNode(), "n");
             scene.AddGenericNode(manager->CreateYRyxGenericNode("extra"));
             scene.AddGenericNode(manager->CreateYRyxGenericNode("more"));
         },
         "A version 5 file has no place for generic nodes: \"extra\", \"more\""},
        {"control set plugs",
         [&](YRyxScene& scene)
         {
             AddNode(*manager, scene.GetRootNode(), "n");
             scene.CreateControlSetPlug("rig plug");
         },
         "A version 5 file has no place for control set plugs: \"rig plug\""},
        {"keys of characters in takes",
         [&](YRyxScene& scene)
         {
             AddNode(*manager, scene.GetRootNode(), "n");
             EXPECT_TRUE(scene.CreateTake("Walk"));
             YRyxCharacter* hero = AddCharacter(scene, "Hero");
             AddCharacter(scene, "Still");
             YRyxUserProperty* gain = AddUserProperty(*manager, hero, "Gain", "Real", "");
             if (TakeNodeNamed(*hero, "Walk") == nullptr)
             {
                 EXPECT_NE(hero->CreateTakeNode("Walk"), nullptr);
             }
             SetTakeKeys(*hero, "Walk", [gain](YRyxTakeNode& t) { return t.GetPropertyAnimation(gain, 0); }, {{0.5, 1.f}});
         },
         "A version 5 file has no place for the keys of characters in takes: \"Hero\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxScene* built = manager->CreateYRyxScene();
        c.build(*built);
        std::string message;
        Trip(*built, {YRyxExporter::eRyx5Binary}, &message);
        // The rig's own lines (its rotation orders on leaves, a limit value) aside.
        if (c.said == nullptr)
        {
            for (const char* kept : {"the second pivot set", "scaling offset", "layers after the first", "texture alpha",
                                     "shapes", "generic nodes", "control set plugs", "keys of characters", "rotation space for the limits",
                                     "rotation limits as they are", "texture connected", "inherit type"})
                EXPECT_EQ(message.find(kept), std::string::npos) << kept << ": " << message;
            continue;
        }
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
    }
}

// ---- textures and materials of each geometry ----

// Per node with a geometry, by name: each layer's textures (name and file) and materials.
std::vector<std::string> Version5GeometryObjects(const YRyxScene& scene)
{
    std::vector<std::string> lines;
    for (YRyxNode* node : Version5Nodes(scene))
    {
        YRyxGeometry* geometry = node->GetGeometry();
        if (geometry == nullptr) continue;
        const std::string name = YRyxFileName(node->GetName());
        for (int l = 0; l < geometry->GetLayerCount(); ++l)
        {
            std::string line = name + " layer " + std::to_string(l) + ":";
            for (int i = 0; i < geometry->GTC(unsigned(l)); ++i)
                if (const YRyxTexture* texture = geometry->GT(i, unsigned(l)))
                    line += std::string(" ") + texture->GetName() + " " + texture->GetFileName();
            for (int i = 0; i < geometry->GMC(unsigned(l)); ++i)
                if (const YRyxMaterial* material = geometry->GM(i, unsigned(l)))
                    line += std::string(" ") + material->GetName();
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A set: a floor of a NURBS surface and a poster of a mesh, each with a texture and a material of
// its own; the surface's Model before the mesh's in the file, or after it.
TEST_F(RyxVersion5TripTest, EachGeometryKeepsTheTexturesItsOwnRecordNames)
{
    for (const bool surfaceFirst : {true, false})
        for (const int row : kVersion5Rows)
        {
            SCOPED_TRACE(std::string(surfaceFirst ? "surface first " : "mesh first ") + std::to_string(row));
            YRyxScene* built = manager->CreateYRyxScene();
            const auto addFloor = [&]
            {
                YRyxNurb* floor = AddNurbNode(*manager, built->GetRootNode(), "floor", 4, 4, 4, 4, YRyxNurb::ePeriodic,
                                              YRyxNurb::ePeriodic);
                YRyxTexture* tiles = manager->CreateYRyxTexture("tiles");
                tiles->SetFileName("/maps/floor_tiles.png");
                floor->AT(tiles, 0);
                floor->AM(manager->CreateYRyxMaterial("stone"), 0);
            };
            const auto addPoster = [&]
            {
                YRyxMesh* poster = AddMeshNode(*manager, built->GetRootNode(), "poster", 4, {{0, 1, 2}, {1, 2, 3}});
                YRyxTexture* film = manager->CreateYRyxTexture("film");
                film->SetFileName("/maps/poster_film.png");
                poster->AT(film, 0);
                poster->AM(manager->CreateYRyxMaterial("paper"), 0);
            };
            if (surfaceFirst)
            {
                addFloor();
                addPoster();
            }
            else
            {
                addPoster();
                addFloor();
            }
            YRyxScene* read = Trip(*built, {row});
            EXPECT_EQ(Version5GeometryObjects(*read), Version5GeometryObjects(*built));
            EXPECT_EQ(read->GetEntity()->GetTextureCount(), 2);
        }
}

// The values of an object's properties, exactly, as the names give them.
std::string Version5PropertyValues(YRyxTakeNodeContainer& object, std::initializer_list<const char*> names)
{
    std::string text;
    for (const char* name : names)
    {
        YProperty* property = object.GetPropertyHandler()->FindPropertyByName(name);
        if (property == nullptr)
        {
            text += std::string(name) + " missing; ";
            continue;
        }
        double values[4] = {0, 0, 0, 0};
        property->GetData(values, 0, nullptr, nullptr);
        text += name;
        for (double value : values)
        {
            char number[32];
            text += " " + std::string(number, std::to_chars(number, number + sizeof number, value).ptr);
        }
        text += "; ";
    }
    return text;
}

// A material's colours and factors and a texture's placement travel in double precision, as the file
// holds them; a mesh textured as a whole keeps its one texture index, and one without UVs gets none.
TEST_F(RyxVersion5TripTest, MaterialValuesAndATexturedMeshComeBackAsTheyWere)
{
    for (const int row : kVersion5Rows)
    {
        SCOPED_TRACE(row);
        YRyxScene* built = manager->CreateYRyxScene();
        YRyxMesh* mesh = AddMeshNode(*manager, built->GetRootNode(), "box", 4, {{0, 1, 2}, {1, 2, 3}});
        YRyxMaterial* paint = manager->CreateYRyxMaterial("paint");
        mesh->AM(paint, 0);
        // as a version 6 read leaves them: the properties in double precision
        const auto set = [](YRyxTakeNodeContainer& object, const char* name, std::vector<double> values)
        {
            values.resize(4, 1.0);
            object.GetPropertyHandler()->FindPropertyByName(name)->SetData(values.data(), 0, nullptr, nullptr);
        };
        set(*paint, "Diffuse", {0.1, 0.7, 0.3});
        set(*paint, "Emissive", {0.01, 0.02, 0.03});
        set(*paint, "Opacity", {0.35});
        set(*paint, "Reflectivity", {0.15});
        set(*paint, "Shininess", {12.8});
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* wood = manager->CreateYRyxTexture("wood");
        wood->SetFileName("/maps/wood.png");
        wood->SetDefaultT(YRyxVector4(0.1, 0.2, 0.0));
        wood->SetDefaultR(YRyxVector4(0.0, 0.0, 33.3));
        mesh->AT(wood, 0);
        const std::initializer_list<const char*> materialNames = {"Ambient", "Diffuse", "Specular", "Emissive",
                                                                  "Opacity", "Reflectivity", "Shininess"};
        const std::initializer_list<const char*> textureNames = {"Translation", "Rotation", "Scaling"};

        YRyxScene* read = Trip(*built, {row});
        YRyxNode* box = read->GetRootNode()->FindChild("box");
        ASSERT_NE(box, nullptr);
        YRyxGeometry* geometry = box->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GMC(0), 1);
        ASSERT_EQ(geometry->GTC(0), 1);
        EXPECT_EQ(Version5PropertyValues(*geometry->GM(0, 0), materialNames), Version5PropertyValues(*paint, materialNames));
        EXPECT_EQ(Version5PropertyValues(*geometry->GT(0, 0), textureNames), Version5PropertyValues(*wood, textureNames));
        const YRyxLayerElementTexture* textures = geometry->GetLayer(0)->GetTextures();
        EXPECT_EQ(textures->mMappingMode, YRyxLayerElement::eAllSame);
        EXPECT_EQ(IntEntries(textures->mIndexArray), IntEntries(mesh->GetLayer(0)->GetTextures()->mIndexArray));
        EXPECT_EQ(geometry->GetLayer(0)->GetUVs(), nullptr);
    }
}

// ---- a hierarchy deeper than a small stack ----

// Runs the work on a thread of a 256 KB stack, where a walk that takes a stack frame per level of a
// hierarchy overflows long before the depths below.
void OnVersion5SmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void* data) -> void*
    {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    const int made = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}

// A chain twice as deep as a stack frame per level takes on that stack (the walk that did crashed
// below 6,000 levels in a release build), written and read back in a child process, whose end gives
// the memory of the two scenes back at once and whose crash the test reports. (50,000 levels in
// both encodings pass too, in 13 seconds.)
TEST_F(RyxVersion5TripTest, AChainDeeperThanASmallStackIsWrittenAndRead)
{
    constexpr int kDepth = 12000;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int result = 1;
        OnVersion5SmallStack(
            [&]
            {
                YRyxScene* built = manager->CreateYRyxScene();
                YRyxNode* parent = built->GetRootNode();
                for (int i = 0; i < kDepth; ++i)
                    parent = AddNode(*manager, parent, "link" + std::to_string(i));
                const std::string path = Path("chain.ryx");
                if (!ExportScene(*manager, *built, YRyxExporter::eRyx5Binary, path, "")) return;
                manager->DestroyYRyxScene(built, true);
                YRyxScene* read = manager->CreateYRyxScene();
                if (!ImportScene(*manager, *read, path, "")) return;
                YRyxNode* last = read->GetRootNode();
                int depth = 0;
                for (; last->GetChildCount() == 1; ++depth)
                    last = last->GetChild(0);
                result = depth == kDepth && YRyxFileName(last->GetName()) == "link" + std::to_string(kDepth - 1) ? 0 : 2;
            });
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writing and reading process ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write or the read failed; 2: the chain read back differs";
}

} // namespace

// ---- cameras, lights and textures ----

// A listed property's value, as numbers.
std::vector<double> Version5Listed(YObject& properties, const char* name)
{
    YProperty* property = properties.FindPropertyByName(name);
    if (property == nullptr) return {};
    if (property->GetPropertyType() != ePropertyColorRGB) return {property->AsDouble()};
    YgeRGBVector colour{};
    property->GetData(&colour, 0, nullptr, nullptr);
    return {colour.R, colour.G, colour.B};
}

// Each property of a camera, a light or a texture set off as a user sets it in the list (the
// property alone, whatever its setters would move with it): it comes back, or the write names it.
TEST_F(RyxVersion5TripTest, CameraLightAndTextureValuesComeBackOrAreNamed)
{
    enum Kind { eCamera, eLight, eTexture };
    const struct
    {
        Kind kind;
        const char* name;
        std::vector<double> value;
        const char* said; // what the message says, or nothing: it comes back
    } cases[] = {
        {eCamera, "BackgroundColor", {0.25, 0.5, 0.875}, nullptr},
        {eCamera, "FilmWidth", {0.737}, "a film aspect ratio other than"},
        {eCamera, "FilmSqueezeRatio", {0.875}, nullptr},
        {eCamera, "CameraFormat", {1}, nullptr},
        {eCamera, "ResolutionMode", {1}, nullptr},
        {eCamera, "UseMotionBlur", {1}, "motion blur"},
        {eCamera, "Motion Blur Intensity", {0.5}, "motion blur"},
        {eCamera, "2D Magnifier X", {20}, "2D magnifier"},
        {eCamera, "SafeAreaAspectRatio", {1.5}, "safe-area aspect ratio"},
        {eLight, "DrawGroundProjection", {0}, "ground projection"},
        {eTexture, "UseMipMap", {1}, "mipmap flag"},
        {eTexture, "CurrentMappingType", {1}, "unified mapping type"},
    };
    for (const int row : kVersion5Rows)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(row) + " " + c.name);
            YRyxScene* built = manager->CreateYRyxScene();
            YRyxNode* cam = AddNode(*manager, built->GetRootNode(), "Cam");
            YRyxCamera* camera = manager->CreateYRyxCamera();
            cam->SetNodeAttribute(camera);
            YRyxNode* lamp = AddNode(*manager, built->GetRootNode(), "Lamp");
            YRyxLight* light = manager->CreateYRyxLight();
            lamp->SetNodeAttribute(light);
            YRyxMesh* mesh = AddMeshNode(*manager, built->GetRootNode(), "Box", 4, {{0, 1, 2}, {1, 2, 3}});
            mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
            YRyxTexture* texture = manager->CreateYRyxTexture("Grain");
            texture->SetFileName("/maps/grain.png");
            mesh->AT(texture, 0);
            YObject* properties = c.kind == eCamera  ? camera->GetPropertyHandler()
                                  : c.kind == eLight ? static_cast<YObject*>(light->GetPropertyHandler())
                                                     : texture->GetPropertyHandler();
            YProperty* property = properties->FindPropertyByName(c.name);
            ASSERT_NE(property, nullptr);
            if (c.value.size() == 1) property->SetDouble(c.value[0]);
            else
            {
                YgeRGBVector colour{c.value[0], c.value[1], c.value[2], 1.0};
                property->SetData(&colour, 0, nullptr, nullptr);
            }
            std::string message;
            YRyxScene* read = Trip(*built, {row}, &message);
            YRyxNode* back = read->GetRootNode()->FindChild(c.kind == eCamera ? "Cam" : c.kind == eLight ? "Lamp" : "Box");
            ASSERT_NE(back, nullptr);
            YObject* given = c.kind == eCamera  ? back->GetCamera()->GetPropertyHandler()
                             : c.kind == eLight ? static_cast<YObject*>(back->GetLight()->GetPropertyHandler())
                                                : back->GetGeometry()->GT(0, 0)->GetPropertyHandler();
            if (c.said == nullptr)
            {
                // the property and those its setters move with it (a format's resolution, say)
                for (int i = 0; i < properties->GetPropertyCount(); ++i)
                {
                    const char* name = properties->GetProperty(i)->GetPropertyName();
                    const std::vector<double> was = Version5Listed(*properties, name);
                    const std::vector<double> after = Version5Listed(*given, name);
                    ASSERT_EQ(after.size(), was.size()) << name;
                    for (size_t k = 0; k < was.size(); ++k)
                        EXPECT_NEAR(after[k], was[k], 1e-6) << name;
                }
                EXPECT_EQ(message.find("A version 5 file has no place for a camera"), std::string::npos) << message;
                continue;
            }
            EXPECT_NE(message.find(c.said), std::string::npos) << message;
        }
}

namespace
{
// A material no geometry's first layer holds (one on a later layer only, one on no geometry) has
// no block in the file: the write names each, and those the first layer holds come back.
TEST_F(RyxVersion5TripTest, AMaterialNoFirstLayerHoldsIsNamed)
{
    for (const int row : kVersion5Rows)
    {
        SCOPED_TRACE(row);
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxMesh* mesh = AddMeshNode(*manager, scene->GetRootNode(), "body", 3, {{0, 1, 2}});
        mesh->AM(manager->CreateYRyxMaterial("shown"), 0);
        mesh->AM(manager->CreateYRyxMaterial("second layer"), 1);
        scene->GetEntity()->AddMaterial(manager->CreateYRyxMaterial("loose"));
        std::string message;
        YRyxScene* read = Trip(*scene, {row}, &message);
        const std::size_t at = message.find("no place for a material that no geometry's first layer holds");
        ASSERT_NE(at, std::string::npos) << message;
        const std::string line = message.substr(at, message.find('\n', at) - at);
        EXPECT_NE(line.find("\"second layer\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"loose\""), std::string::npos) << line;
        EXPECT_EQ(line.find("\"shown\""), std::string::npos) << line;
        ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1);
        EXPECT_STREQ(read->GetEntity()->GetMaterial(0)->GetNameWithoutNameSpacePrefix().ToChars(), "shown");
    }
}
} // namespace
