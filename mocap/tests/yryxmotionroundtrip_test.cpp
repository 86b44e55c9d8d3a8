// A skeleton written through every motion row of the exporter and read back through the importer's
// row of the same extension, as a pipeline converts a take: every joint's world placement at every
// frame comes back, whatever the joints' rotation orders, joint orients (pre-rotations), rotate
// axes (post-rotations) and pivots, with the leaf joints the plug-in exports (manual rotation
// limits, no bone length) and a take that does not start at 0; and chains of 256 and 500 joints
// go through on a 256 KB stack, or are refused as deeper than the format holds. The skeleton rows are compared in full (a constant turn of each
// joint's own axes aside, as a format with bones along one axis gives it back), the marker rows
// by position and the tracker rows by position and orientation; a take's start comes back, or
// the write's message says that the format keeps none. The writes leave the scene as it was. And the
// outcome's verdict (io/tests/yryxoutcome.h) on the whole scene read back against the scene written:
// every node with its kind, name and parent, the take with its span and keys and the current take;
// what differs is named by the write's or the read's message, or, for what the format has no place
// for (learnt from the row's trips and from its files in the corpus and the tests' data), by the
// README's list.
#include "foundation/tests/sweepfork.h"
#include "foundation/tests/sweeptable.h"
#include "io/tests/yryxoutcome.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace motionroundtrip
{
using namespace ryxmocaptest;

enum : unsigned
{
    kRoundTripOrders = 1,
    kRoundTripOrients = 2,
    kRoundTripPivots = 4,
    kRoundTripLeaves = 8,
    kRoundTripStart = 16,
    kRoundTripFilmRate = 32, // 24 frames per second, not the 30 the scene's conversions sample at
    kRoundTripAll = kRoundTripOrders | kRoundTripOrients | kRoundTripPivots | kRoundTripLeaves | kRoundTripStart,
};

// The scenes of the columns: one aspect each, then all of them together, then a deep chain.
struct RoundTripColumn
{
    const char* name;
    unsigned features;
    int chain; // joints of a single chain in place of the skeleton; 0: the skeleton
};

const RoundTripColumn kRoundTripColumns[] = {
    {"rotate orders", kRoundTripOrders, 0},
    {"joint orients", kRoundTripOrients, 0},
    {"rotate axes and pivots", kRoundTripPivots, 0},
    {"leaf joints", kRoundTripLeaves, 0},
    {"start frame", kRoundTripStart, 0},
    {"all at once", kRoundTripAll, 0},
    {"orients and orders at 24 fps", kRoundTripOrders | kRoundTripOrients | kRoundTripFilmRate, 0},
    {"256 joints deep", kRoundTripLeaves | kRoundTripStart, 256},
    {"500 joints deep", kRoundTripLeaves | kRoundTripStart, 500},
};

// Parts a cell's own verdict from the oracle's parts: the messages, the places, the differences.
const std::string kRoundTripOracle = "\x1c";

// Frames of a take; a long chain's take is short, its depth being what it tests.
constexpr int kRoundTripFrames = 21;
constexpr int kRoundTripChainFrames = 5;

int RoundTripFramesOf(const RoundTripColumn& column)
{
    return column.chain > 0 ? kRoundTripChainFrames : kRoundTripFrames;
}
constexpr int kRoundTripStartFrame = 10;
// Centimetres, and degrees of a joint's turn.
constexpr double kRoundTripTolerance = 0.02;
constexpr double kRoundTripAngleTolerance = 0.02;
constexpr double kRoundTripPi = 3.14159265358979323846;

YTime RoundTripPeriod(const RoundTripColumn& column)
{
    return PeriodOf(column.features & kRoundTripFilmRate ? 24.0 : 30.0);
}

// A 4x4 matrix of row vectors; Then(a, b) applies a first.
using RoundTripMatrix = std::array<double, 16>;

RoundTripMatrix RoundTripIdentity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

RoundTripMatrix Then(const RoundTripMatrix& a, const RoundTripMatrix& b)
{
    RoundTripMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[size_t(4 * r + c)] += a[size_t(4 * r + k)] * b[size_t(4 * k + c)];
    return m;
}

RoundTripMatrix RoundTripMove(const YRyxVector4& v, double sign = 1.0)
{
    RoundTripMatrix m = RoundTripIdentity();
    for (int c = 0; c < 3; ++c)
        m[size_t(12 + c)] = sign * v[c];
    return m;
}

// The rotation of angles about X, Y and Z in the order (its first-named axis turning first),
// written out axis by axis rather than through the library's tables.
RoundTripMatrix RoundTripTurn(const double* degrees, ERotationOrder order, bool inverse = false)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    RoundTripMatrix m = RoundTripIdentity();
    for (int step = 0; step < 3; ++step)
    {
        const int axis = kAxes[int(order)][inverse ? 2 - step : step];
        const double a = (inverse ? -1.0 : 1.0) * degrees[axis] * kRoundTripPi / 180.0;
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        RoundTripMatrix r = RoundTripIdentity();
        r[size_t(4 * i + i)] = std::cos(a);
        r[size_t(4 * i + j)] = std::sin(a);
        r[size_t(4 * j + i)] = -std::sin(a);
        r[size_t(4 * j + j)] = std::cos(a);
        m = Then(m, r);
    }
    return m;
}

// What a node shows in its parent's axes for the channel values: scaling, the post-rotation
// undone, the rotation in its order, the pre-rotation, about the rotation pivot, then the
// translation and rotation offset. Pivot set 0 counts when active, its rotations when the node's
// rotation is active and the set is not for the limits only.
RoundTripMatrix RoundTripLocal(YRyxNode* node, const double* t, const double* r, const double* s)
{
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    node->GetPivotState(YRyxNode::eSourceSet, state);
    const bool active = state == YRyxNode::ePivotActive;
    const bool limitOnly = node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet);
    const bool rotations = active && !limitOnly && node->GetRotationActive();
    ERotationOrder order = eEulerXYZ;
    node->GetRotationOrder(YRyxNode::eSourceSet, order);
    if (limitOnly) order = eEulerXYZ;
    const YRyxVector4 zero;
    const YRyxVector4 pivot = active ? node->GetRotationPivot(YRyxNode::eSourceSet) : zero;
    const YRyxVector4 offset = active ? node->GetRotationOffset(YRyxNode::eSourceSet) : zero;
    const YRyxVector4 pre = rotations ? node->GetPreRotation(YRyxNode::eSourceSet) : zero;
    const YRyxVector4 post = rotations ? node->GetPostRotation(YRyxNode::eSourceSet) : zero;
    RoundTripMatrix m = RoundTripIdentity();
    for (int k = 0; k < 3; ++k)
        m[size_t(5 * k)] = s[k];
    m = Then(m, RoundTripMove(pivot, -1.0));
    m = Then(m, RoundTripTurn(post.mData, eEulerXYZ, true));
    m = Then(m, RoundTripTurn(r, order));
    m = Then(m, RoundTripTurn(pre.mData, eEulerXYZ));
    m = Then(m, RoundTripMove(pivot));
    m = Then(m, RoundTripMove(YRyxVector4(t[0] + offset[0], t[1] + offset[1], t[2] + offset[2])));
    return m;
}

// The node's local matrix at the time of its current take (null: the default take's values).
RoundTripMatrix RoundTripLocalAt(YRyxNode* node, const YTime* time)
{
    YRyxTakeNode* take = time ? node->GetCurrentTakeNode() : node->GetDefaultTakeNode();
    double v[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    if (take)
    {
        YFCurve* curves[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                              take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
        for (int c = 0; c < 9; ++c)
            if (curves[c]) v[c] = time ? curves[c]->Evaluate(*time) : curves[c]->GetValue();
    }
    return RoundTripLocal(node, v, v + 3, v + 6);
}

// The world matrices of the joints (listed parents first, under the scene's root) at the time.
std::vector<RoundTripMatrix> RoundTripWorlds(const std::vector<YRyxNode*>& joints, const YTime* time)
{
    std::unordered_map<const YRyxNode*, size_t> index;
    std::vector<RoundTripMatrix> worlds;
    for (YRyxNode* joint : joints)
    {
        const auto parent = index.find(joint->GetParent());
        const RoundTripMatrix local = RoundTripLocalAt(joint, time);
        worlds.push_back(parent == index.end() ? local : Then(local, worlds[parent->second]));
        index.emplace(joint, worlds.size() - 1);
    }
    return worlds;
}

// The inverse of a rotation and translation.
RoundTripMatrix RoundTripRigidInverse(const double* m)
{
    RoundTripMatrix inverse = RoundTripIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse[size_t(4 * r + c)] = m[4 * c + r];
    for (int c = 0; c < 3; ++c)
        inverse[size_t(12 + c)] = -(m[12] * m[4 * c] + m[13] * m[4 * c + 1] + m[14] * m[4 * c + 2]);
    return inverse;
}

// The three rotation rows of a matrix, each of unit length.
RoundTripMatrix RoundTripRotation(const double* m)
{
    RoundTripMatrix r = RoundTripIdentity();
    for (int row = 0; row < 3; ++row)
    {
        const double length =
            std::sqrt(m[4 * row] * m[4 * row] + m[4 * row + 1] * m[4 * row + 1] + m[4 * row + 2] * m[4 * row + 2]);
        for (int c = 0; c < 3; ++c)
            r[size_t(4 * row + c)] = length > 0.0 ? m[4 * row + c] / length : 0.0;
    }
    return r;
}

// The angle in degrees of the turn between two rotations.
double RoundTripAngle(const RoundTripMatrix& a, const RoundTripMatrix& b)
{
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            trace += a[size_t(4 * i + k)] * b[size_t(4 * i + k)];
    return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / kRoundTripPi;
}

// What the rows of a kind carry back.
enum class RoundTripKind
{
    eSkeleton, // joints with their orientation
    eMarkers,  // positions only
    eTrackers, // positions and orientation
};

struct RoundTripRow
{
    int writer = -1;
    int reader = -1;
    int skeletonWriter = -1; // the row whose skeleton file goes first (AMC on ASF)
    int skeletonReader = -1;
    RoundTripKind kind = RoundTripKind::eMarkers;
    bool restOnly = false; // a skeleton file without motion: its rest pose is compared
};

// The exporter's motion rows, each with the importer's row of its extension.
std::vector<RoundTripRow> RoundTripRows()
{
    std::vector<RoundTripRow> rows;
    const auto readerOf = [](const std::string& extension)
    {
        for (int r = 0; r < YRyxImporter::eFileFormatCount; ++r)
            if (extension == YRyxImporter::GetFileFormatExtension(r)) return r;
        return -1;
    };
    const auto writerOf = [](const std::string& extension)
    {
        for (int w = 0; w < YRyxExporter::eFileFormatCount; ++w)
            if (extension == YRyxExporter::GetFileFormatExtension(w)) return w;
        return -1;
    };
    for (int writer = 0; writer < YRyxExporter::eFileFormatCount; ++writer)
    {
        if (!IsMotionExporterRow(writer)) continue;
        RoundTripRow row;
        row.writer = writer;
        const std::string extension = YRyxExporter::GetFileFormatExtension(writer);
        row.reader = readerOf(extension);
        // The kinds by what each format holds: skeletons (with their motion file), markers, trackers.
        if (extension == "amc")
        {
            row.skeletonWriter = writerOf("asf");
            row.skeletonReader = readerOf("asf");
        }
        if (extension == "bvh" || extension == "htr" || extension == "asf" || extension == "amc")
            row.kind = RoundTripKind::eSkeleton;
        else if (extension == "vpm" || extension == "mov" || extension == "brd")
            row.kind = RoundTripKind::eTrackers;
        row.restOnly = extension == "asf";
        rows.push_back(row);
    }
    return rows;
}

// A joint of the skeleton, listed depth first.
struct RoundTripJoint
{
    const char* name;
    int parent;
    YRyxVector4 t;
};

const RoundTripJoint kRoundTripSkeleton[] = {
    {"Hips", -1, {0.0, 90.0, 0.0}},    {"Spine", 0, {0.0, 10.0, 0.0}},   {"Chest", 1, {0.0, 12.0, 1.0}},
    {"Neck", 2, {0.0, 15.0, 0.0}},     {"Head", 3, {0.0, 8.0, 2.0}},     {"Arm", 2, {8.0, 10.0, 0.0}},
    {"Forearm", 5, {25.0, 0.0, 0.0}},  {"Hand", 6, {20.0, 0.0, -1.0}},   {"Leg", 0, {-8.0, -5.0, 0.0}},
    {"Knee", 8, {0.0, -40.0, 0.0}},    {"Foot", 9, {0.0, -40.0, 5.0}},
};

class MotionRoundTripSweep : public MocapTest
{
protected:
    // The scene of the column in the manager's scene; the joints in the order written.
    std::vector<YRyxNode*> BuildScene(const RoundTripColumn& column)
    {
        m_scene->GetGlobalTimeSettings()->SetTimeMode(column.features & kRoundTripFilmRate ? YTime::eMode24
                                                                                            : YTime::eMode30);
        const char* take = "Take 001";
        const YTime period = RoundTripPeriod(column);
        const int first = column.features & kRoundTripStart ? kRoundTripStartFrame : 0;
        const int frames = RoundTripFramesOf(column);
        std::vector<RoundTripJoint> joints;
        std::vector<std::string> names;
        if (column.chain > 0)
        {
            names.reserve(size_t(column.chain));
            for (int k = 0; k < column.chain; ++k)
                names.push_back("J" + std::to_string(k));
            for (int k = 0; k < column.chain; ++k)
                joints.push_back({names[size_t(k)].c_str(), k - 1, {0.0, k == 0 ? 90.0 : 2.0, 0.0}});
        }
        else
            joints.assign(std::begin(kRoundTripSkeleton), std::end(kRoundTripSkeleton));
        std::vector<YRyxNode*> made;
        for (size_t k = 0; k < joints.size(); ++k)
        {
            const RoundTripJoint& j = joints[k];
            YRyxNode* joint = AddSkeletonJoint(
                m_manager, j.parent < 0 ? m_scene->GetRootNode() : made[size_t(j.parent)], j.name, j.parent < 0, j.t,
                YRyxVector4(0.0, k % 3 == 1 ? 20.0 : 0.0, k % 4 == 2 ? -15.0 : 0.0), take);
            made.push_back(joint);
            const double kk = double(k);
            if (column.features & kRoundTripOrders)
                joint->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder((k + 1) % 6));
            if (column.features & (kRoundTripOrients | kRoundTripPivots))
            {
                joint->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
                joint->SetRotationActiveProperty(true);
            }
            if (column.features & kRoundTripOrients)
                joint->SetPreRotation(YRyxNode::eSourceSet,
                                      YRyxVector4(10.0 + 3.0 * kk, -25.0 + 5.0 * kk, 30.0 - 4.0 * kk));
            if ((column.features & kRoundTripPivots) && k % 2 == 0)
            {
                joint->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(5.0 * kk, 0.0, -12.0));
                joint->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(0.5, -1.0, 0.25));
                joint->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(-0.75, 0.0, 1.5));
            }
            // The plug-in's joints: rotation limits set by hand, a leaf without a bone length.
            if (column.features & kRoundTripLeaves) joint->GetLimits()->SetRotationLimitActive(true);

            const std::array<YFCurve*, 6> curves = TransformCurves(joint);
            const double amplitude = column.chain > 0 ? 1.5 : 30.0;
            for (int c = j.parent < 0 ? 0 : 3; c < 6; ++c)
            {
                // Keys every fourth frame and at the last, the curve between them its own.
                for (int f = 0; f < frames; f += f + 4 < frames || f == frames - 1 ? 4 : frames - 1 - f)
                {
                    const double phase = 0.7 * kk + 1.3 * c;
                    const double value = c < 3 ? (c == 1 ? 90.0 : 0.0) + 6.0 * std::sin(0.2 * f + phase)
                                               : amplitude * std::sin(0.15 * f + phase);
                    YFCurveKey key;
                    key.Set(period * (first + f), float(value));
                    curves[size_t(c)]->KeyAdd(period * (first + f), key);
                    if (f == frames - 1) break;
                }
            }
        }
        m_scene->CreateTake(take);
        m_scene->SetCurrentTake(take);
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(period * first, period * (first + frames - 1));
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        m_scene->SetTakeInfo(info);
        return made;
    }

    // Through the exporter's row with its default options (the marker and tracker rows from the
    // world positions of the joints, all selected); "" when written, with the write's message.
    std::string Write(const RoundTripRow& row, const std::vector<YRyxNode*>& joints, const std::string& path,
                      std::string& message, bool checkScene)
    {
        const bool selected = row.kind != RoundTripKind::eSkeleton;
        for (YRyxNode* joint : joints)
            joint->SetSelected(selected);
        // What the writes leave of the scene, when asked: all of it as it was.
        const std::string before = checkScene ? scenestate::SceneDeepStateText(*m_scene) : "";
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        YStreamOptions* options = nullptr;
        std::string fault;
        if (row.skeletonWriter >= 0)
        {
            const std::string skeleton = std::filesystem::path(path).replace_extension(
                std::string(".") + YRyxExporter::GetFileFormatExtension(row.skeletonWriter));
            exporter->Initialize(skeleton.c_str());
            exporter->SetFileFormat(row.skeletonWriter);
            options = exporter->GetExportOptions();
            if (!exporter->Export(*m_scene, options)) fault = exporter->GetLastErrorString();
        }
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row.writer);
        if (!options) options = exporter->GetExportOptions();
        if (selected)
            static_cast<YStreamOptionsMotion*>(options)->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition,
                                                                   YStreamOptionsMotion::eOn);
        if (fault.empty() && !exporter->Export(*m_scene, options)) fault = exporter->GetLastErrorString();
        YString text;
        exporter->GetMessage(text);
        message = text.ToChars();
        exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        if (!fault.empty()) return "not written: " + fault;
        return before.empty() || before == scenestate::SceneDeepStateText(*m_scene) ? "" : "the scene changed";
    }

    // The file read into the scene through the importer's row; "" when read. What the reads said in
    // message, when given.
    static std::string Read(const RoundTripRow& row, const std::string& path, YRyxSdkManager& manager,
                            YRyxScene& scene, std::string* message = nullptr)
    {
        YRyxImporter* skeletonImporter = manager.CreateYRyxImporter();
        YStreamOptions* skeletonOptions = nullptr;
        std::string fault;
        if (row.skeletonReader >= 0)
        {
            const std::string skeleton = std::filesystem::path(path).replace_extension(
                std::string(".") + YRyxImporter::GetFileFormatExtension(row.skeletonReader));
            skeletonImporter->Initialize(skeleton.c_str());
            skeletonImporter->SetFileFormat(row.skeletonReader);
            skeletonOptions = skeletonImporter->GetImportOptions();
            if (!skeletonOptions || !skeletonImporter->Import(scene, skeletonOptions))
                fault = std::string("the skeleton: ") + skeletonImporter->GetLastErrorString();
        }
        YRyxImporter* importer = manager.CreateYRyxImporter();
        YStreamOptions* options = nullptr;
        if (fault.empty())
        {
            importer->Initialize(path.c_str());
            importer->SetFileFormat(row.reader);
            options = importer->GetImportOptions();
            if (options && skeletonOptions)
                static_cast<YStreamOptionsMotion*>(options)->SetASFScene(
                    static_cast<YStreamOptionsMotion*>(skeletonOptions)->GetASFScene(), false);
            if (!options || !importer->Import(scene, options)) fault = importer->GetLastErrorString();
        }
        if (message)
        {
            YString said;
            skeletonImporter->GetMessage(said);
            *message = said.ToChars();
            importer->GetMessage(said);
            *message += std::string("\n") + said.ToChars();
        }
        importer->ReleaseImportOptions(options);
        skeletonImporter->ReleaseImportOptions(skeletonOptions);
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxImporter(skeletonImporter);
        return fault.empty() ? "" : "not read: " + fault;
    }

    // The read's node of each joint: by name, else (a format that numbers its markers) the k-th
    // child of the node the read made at the top.
    static std::vector<YRyxNode*> ReadNodes(YRyxScene& scene, const std::vector<YRyxNode*>& joints)
    {
        std::unordered_map<std::string, YRyxNode*> byName;
        for (YRyxNode* node : NodesBelow(scene.GetRootNode()))
            byName.emplace(node->GetNameWithoutNameSpacePrefix().ToChars(), node);
        YRyxNode* root = scene.GetRootNode();
        YRyxNode* top = root->GetChildCount() > 0 ? root->GetChild(root->GetChildCount() - 1) : nullptr;
        std::vector<YRyxNode*> nodes;
        for (size_t k = 0; k < joints.size(); ++k)
        {
            const auto found = byName.find(joints[k]->GetNameWithoutNameSpacePrefix().ToChars());
            nodes.push_back(found != byName.end()                          ? found->second
                            : top && int(k) < top->GetChildCount() ? top->GetChild(int(k))
                                                                   : nullptr);
        }
        return nodes;
    }

    // One cell: the column's scene through the row and back. "comes back", "named" (the start is
    // not kept and the write's message says so) or what went wrong.
    std::string RoundTrip(const RoundTripRow& row, const RoundTripColumn& column)
    {
        const std::vector<YRyxNode*> joints = BuildScene(column);
        const std::string path =
            Path(std::string("trip.") + YRyxExporter::GetFileFormatExtension(row.writer));
        const ryxoutcome::RoadTimes times = ryxoutcome::RoadSampleTimes(*m_scene);
        const std::string current = m_scene->GetCurrentTakeName();
        ryxoutcome::RoadCapture written = ryxoutcome::RoadCaptureScene(*m_scene, times, current);
        ryxoutcome::RoadAddTakeIndex(written, ryxoutcome::RoadTakeNames(*m_scene), times, current);
        std::string message;
        // The scene of every aspect at once is looked at after the writes.
        const bool checkScene = column.features == kRoundTripAll;
        if (std::string fault = Write(row, joints, path, message, checkScene); !fault.empty())
            // A hierarchy deeper than the format holds is refused, and the error says so.
            return fault.find("too deep") != std::string::npos && column.chain > 0 ? "refused: too deep" : fault;
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        {
            // The reducer's tolerance on every joint of a long chain would add up to more than
            // the chain is compared within.
            std::optional<ReducerOff> reducerOff;
            if (column.chain > 0) reducerOff.emplace();
            std::string said;
            if (std::string fault = Read(row, path, manager, *scene, &said); !fault.empty()) return fault;
            message += "\n" + said;
        }
        // the oracle's part of the cell: the messages (lines kept), what the trip teaches of the
        // format's places, and the differences
        const ryxoutcome::RoadCapture read = ryxoutcome::RoadCaptureReadBack(
            *scene, written, times, current, ryxoutcome::RoadTakeNames(*scene), m_dir);
        std::set<std::string> places;
        ryxoutcome::RoadAddPlaces(places, read, &written);
        std::string oracle = message;
        std::replace(oracle.begin(), oracle.end(), '\n', '\x1b');
        oracle += kRoundTripOracle;
        for (const std::string& place : places)
            oracle += place + '\x1e';
        // down a long chain the steps the files print each joint's values in add up, as above
        oracle += kRoundTripOracle +
                  ryxoutcome::RoadEncodeDifferences(ryxoutcome::RoadCompare(written, read, column.chain > 0 ? 1e-4 : 1e-5));

        const YTime period = RoundTripPeriod(column);
        const int first = column.features & kRoundTripStart ? kRoundTripStartFrame : 0;
        YTime readStart;
        if (!row.restOnly)
        {
            const YRyxTakeInfo* take = scene->GetTakeInfo(YString(scene->GetCurrentTakeName()));
            if (!take) return "no take read";
            readStart = take->mLocalTimeSpan.GetStart();
        }
        const bool startKept = row.restOnly || std::llabs((readStart - period * first).Get()) < period.Get() / 2;
        const int frames = row.restOnly ? 1 : RoundTripFramesOf(column);
        int off = 0, offNamed = 0;
        double largest = 0.0, largestAngle = 0.0;
        std::string worst;
        const std::vector<YRyxNode*> backs = ReadNodes(*scene, joints);
        for (size_t k = 0; k < joints.size(); ++k)
            if (!backs[k]) return std::string("no node for ") + joints[k]->GetNameWithoutNameSpacePrefix().ToChars();
        std::vector<RoundTripMatrix> turns(joints.size());
        std::vector<char> offs(joints.size(), 0);
        for (int f = 0; f < frames; ++f)
        {
            const YTime time = period * (first + f);
            const std::vector<RoundTripMatrix> worlds = RoundTripWorlds(joints, row.restOnly ? nullptr : &time);
            for (size_t k = 0; k < joints.size(); ++k)
            {
                YRyxNode* back = backs[k];
                RoundTripMatrix expected = worlds[k];
                RoundTripMatrix read;
                const double* world = row.restOnly ? static_cast<const double*>(back->GetGlobalFromDefaultTake())
                                                   : static_cast<const double*>(
                                                         back->GetGlobalFromCurrentTake(readStart + period * f));
                std::copy(world, world + 16, read.begin());
                if (row.restOnly)
                {
                    // A skeleton file places its root in the motion: the rest is compared in the
                    // root's axes.
                    expected = Then(expected, RoundTripRigidInverse(worlds[0].data()));
                    read = Then(read, RoundTripRigidInverse(backs[0]->GetGlobalFromDefaultTake()));
                }
                const double* m = read.data();
                double distance = 0.0;
                for (int c = 0; c < 3; ++c)
                    distance += (m[12 + c] - expected[size_t(12 + c)]) * (m[12 + c] - expected[size_t(12 + c)]);
                distance = std::sqrt(distance);
                double angle = 0.0;
                if (row.kind != RoundTripKind::eMarkers)
                {
                    // The turn of the joint's own axes that the read gives it, the same at every
                    // frame: read = turn applied first, then the expected rotation.
                    const RoundTripMatrix r = RoundTripRotation(m);
                    const RoundTripMatrix e = RoundTripRotation(expected.data());
                    RoundTripMatrix transposed = RoundTripIdentity();
                    for (int i = 0; i < 3; ++i)
                        for (int c = 0; c < 3; ++c)
                            transposed[size_t(4 * i + c)] = e[size_t(4 * c + i)];
                    if (f == 0) turns[k] = Then(r, transposed);
                    angle = RoundTripAngle(Then(turns[k], e), r);
                }
                // Down a long chain the steps the files print each joint's values in add up.
                const double depth = column.chain > 0 ? double(k) : 0.0;
                const double reach = column.chain > 0 ? 1e-4 * std::abs(expected[13]) : 0.0;
                if (distance > largest)
                {
                    largest = distance;
                    worst = joints[k]->GetNameWithoutNameSpacePrefix().ToChars();
                }
                largestAngle = std::max(largestAngle, angle);
                if (distance > kRoundTripTolerance + reach || angle > kRoundTripAngleTolerance + 2e-4 * depth)
                    offs[k] = 1;
            }
        }
        for (size_t k = 0; k < joints.size(); ++k)
        {
            off += offs[k];
            // A joint (or one above it) whose translation the format does not write, said in the
            // write's message.
            bool named = false;
            for (YRyxNode* up = joints[k]; up && offs[k] && !named; up = up->GetParent())
            {
                const std::string name = up->GetNameWithoutNameSpacePrefix().ToChars();
                for (const char* before : {": ", ", "})
                    for (const char* after : {",", "."})
                        named = named || (message.find("translation") != std::string::npos &&
                                          message.find(before + name + after) != std::string::npos);
            }
            offNamed += named;
        }
        std::string cell;
        if (off > 0 && off == offNamed)
            cell = "named";
        else if (off > 0)
        {
            char text[160];
            std::snprintf(text, sizeof text, "%d of %zu joints off (%.3g cm at %s, %.3g deg)", off, joints.size(),
                          largest, worst.c_str(), largestAngle);
            cell = text;
        }
        if (!startKept)
        {
            const bool named = message.find("start") != std::string::npos;
            if (cell.empty() || cell == "named")
                cell = named ? "named" : "start lost";
            else
                cell += named ? "" : "; start lost";
        }
        return (cell.empty() ? "comes back" : cell) + kRoundTripOracle + oracle;
    }
};

// A thread of a 256 KB stack runs the deep chain: a recursion as deep as the chain would overrun it.
std::string RoundTripOnSmallStack(const std::function<std::string()>& run)
{
    struct Call
    {
        const std::function<std::string()>* run;
        std::string result;
    } call{&run, ""};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void*
        {
            auto* c = static_cast<Call*>(argument);
            c->result = (*c->run)();
            return nullptr;
        },
        &call);
    pthread_attr_destroy(&attributes);
    if (made != 0) return "no thread";
    pthread_join(thread, nullptr);
    return call.result;
}

// Without RYX_SWEEP_FULL: the long chains through the skeleton rows only.
TEST_F(MotionRoundTripSweep, EveryMotionRowBringsTheSkeletonBack)
{
    const bool full = SweepTable::Full();
    const std::vector<RoundTripRow> rows = RoundTripRows();
    ASSERT_FALSE(rows.empty());
    const size_t columns = std::size(kRoundTripColumns);
    const std::vector<std::string> cells = SweepRunForked(
        rows.size() * columns,
        [&](size_t i)
        {
            const RoundTripRow& row = rows[i / columns];
            const RoundTripColumn& column = kRoundTripColumns[i % columns];
            // Each case in a scene and folder of its own, the folder removed before the case's
            // process ends.
            m_manager.DestroyYRyxScene(m_scene, true);
            TearDown();
            SetUp();
            std::string cell;
            if (column.chain == 0)
                cell = RoundTrip(row, column);
            // The slice of the test suite walks the long chains through the skeleton rows alone.
            else if (!full && row.kind != RoundTripKind::eSkeleton)
                cell = "-";
            else
                cell = RoundTripOnSmallStack([&] { return RoundTrip(row, column); });
            TearDown();
            return cell;
        },
        300);
    SweepTable table(std::string("Motion rows: a skeleton written and read back") + (full ? "" : " (a slice)"),
                     "exporter row");
    std::vector<std::string> names;
    for (const RoundTripColumn& column : kRoundTripColumns)
        names.push_back(column.name);
    table.Columns(names);
    table.Holding({"comes back", "named", "no place", "refused: too deep"});
    // Each cell: its own verdict, then (when the file was read) the messages, the places its trip
    // taught and the differences. A row's places are what all its trips and its files taught.
    struct Parts
    {
        std::string own, message;
        std::vector<ryxoutcome::RoadDifference> differences;
        bool read = false;
    };
    std::vector<Parts> parts(cells.size());
    std::vector<std::set<std::string>> places(rows.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        std::vector<std::string> fields;
        for (size_t start = 0, end;; start = end + 1)
        {
            end = cells[i].find(kRoundTripOracle, start);
            fields.push_back(cells[i].substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
        }
        parts[i].own = fields[0];
        if (fields.size() != 4) continue;
        parts[i].read = true;
        parts[i].message = fields[1];
        std::replace(parts[i].message.begin(), parts[i].message.end(), '\x1b', '\n');
        for (size_t start = 0, end; (end = fields[2].find('\x1e', start)) != std::string::npos; start = end + 1)
            places[i / columns].insert(fields[2].substr(start, end - start));
        parts[i].differences = ryxoutcome::RoadDecodeDifferences(fields[3]);
    }
    const std::string source = std::filesystem::path(RYX_MOCAP_TEST_DATA).string();
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string extension = YRyxImporter::GetFileFormatExtension(rows[r].reader);
        if (rows[r].skeletonReader >= 0) continue; // a motion read onto its skeleton: no file alone
        for (const std::string& file :
             ryxoutcome::RoadSampleFiles(extension, {std::string(RYX_CORPUS_DIR) + "/" + extension, source}))
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            if (!Read(rows[r], file, manager, *scene).empty()) continue;
            ryxoutcome::RoadTimes times = ryxoutcome::RoadSampleTimes(*scene);
            for (auto& [take, list] : times)
                list.resize(std::min<size_t>(list.size(), 5));
            ryxoutcome::RoadAddPlaces(places[r], ryxoutcome::RoadCaptureScene(*scene, times, scene->GetCurrentTakeName()),
                                      nullptr);
        }
    }
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const std::string row = YRyxExporter::GetFileFormatDescription(rows[i / columns].writer);
        std::string cell = parts[i].own;
        // the whole scene, where the cell's own verdict holds
        if (parts[i].read && table.Passes(cell))
        {
            const std::string oracle = ryxoutcome::RoadClassify(rows[i / columns].writer, parts[i].differences,
                                                                places[i / columns], parts[i].message);
            if (oracle != "comes back" && (cell == "comes back" || oracle != "no place")) cell = oracle;
        }
        table.Set(row, kRoundTripColumns[i % columns].name, cell);
        EXPECT_TRUE(table.Passes(cell)) << row << ", " << kRoundTripColumns[i % columns].name << ": " << cell;
    }
    table.Print();
}

// The skeleton rows on a scene of what they cannot all hold: a second take, keys before the take's
// first frame, a rotation limit, a root of another name than "root" placed away from the origin and
// turned, and a still leaf joint, the only child of its parent. The read brings back the leaf by
// its name and every joint where it stood; the write's message names what the file leaves out.
class SkeletonRowsTest : public MotionRoundTripSweep
{
};

TEST_F(SkeletonRowsTest, WhatTheFileCannotHoldIsNamedTheRestComesBack)
{
    struct Case
    {
        const char* extension;
        const char* root;                  // the root's name read back
        bool turnsKept;                    // the joints' axes come back unturned (HTR turns them onto Y)
        std::vector<const char*> messages; // what the write's message holds
    };
    const char* const otherTake =
        "files hold one take: the current take, \"Take 001\", is written, and these takes do "
        "not come back: \"Other\".";
    const char* const outside = "do not come back: Arm, Slider.";
    const char* const rootName = "files name the skeleton's root \"root\": Hips comes back named root.";
    const Case cases[] = {
        {"bvh", "Hips", true, {otherTake, outside}},
        {"htr",
         "Hips",
         false,
         {otherTake, outside,
          "HTR files keep no limits: the limits of these nodes do not "
          "come back: Arm."}},
        {"asf", "root", true, {rootName}},
        {"amc", "root", true, {rootName, otherTake, outside}},
    };
    const std::vector<RoundTripRow> rows = RoundTripRows();
    for (const Case& c : cases)
    {
        const auto row = std::find_if(
            rows.begin(), rows.end(),
            [&c](const RoundTripRow& r)
            { return c.extension == std::string(YRyxExporter::GetFileFormatExtension(r.writer)); });
        ASSERT_NE(row, rows.end()) << c.extension;
        m_manager.DestroyYRyxScene(m_scene, true);
        TearDown();
        SetUp();
        m_scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
        const YTime period = PeriodOf(30.0);
        const char* take = "Take 001";
        YRyxNode* hips = AddSkeletonJoint(m_manager, m_scene->GetRootNode(), "Hips", true,
                                          YRyxVector4(0, 90, 0), YRyxVector4(0, 30, 0), take);
        YRyxNode* arm =
            AddSkeletonJoint(m_manager, hips, "Arm", false, YRyxVector4(10, 5, 0), YRyxVector4(), take);
        YRyxNode* slider = AddSkeletonJoint(m_manager, arm, "Slider", false, YRyxVector4(0, 5, 2),
                                            YRyxVector4(0, 0, 20), take);
        for (const auto& [frame, value] : {std::pair{-5, 10.0}, {0, -20.0}, {10, 30.0}})
        {
            YFCurveKey key;
            key.Set(period * frame, float(value));
            TransformCurves(arm)[3]->KeyAdd(period * frame, key);
        }
        arm->GetLimits()->mRotationLimits.SetLimitMinActive(true, false, false);
        arm->GetLimits()->mRotationLimits.SetLimitMin(YRyxVector4(-45.0, 0.0, 0.0));
        arm->GetLimits()->SetRotationLimitActive(true);
        m_scene->CreateTake("Other");
        m_scene->SetCurrentTake(take);
        for (const char* name : {take, "Other"})
        {
            YRyxTakeInfo info;
            info.mName = name;
            info.mLocalTimeSpan.Set(YTime(), period * 10);
            info.mReferenceTimeSpan = info.mLocalTimeSpan;
            m_scene->SetTakeInfo(info);
        }
        const std::vector<YRyxNode*> joints = {hips, arm, slider};

        const std::string path = Path(std::string("rows.") + c.extension);
        std::string message;
        ASSERT_EQ(Write(*row, joints, path, message, false), "") << c.extension;
        for (const char* said : c.messages)
            EXPECT_NE(message.find(said), std::string::npos) << c.extension << ": " << said << "\n"
                                                             << message;
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ASSERT_EQ(Read(*row, path, manager, *scene), "") << c.extension;
        std::vector<YRyxNode*> backs;
        for (const char* name : {c.root, "Arm", "Slider"})
            backs.push_back(FindNode(scene->GetRootNode(), name));
        ASSERT_TRUE(backs[0] && backs[1] && backs[2]) << c.extension;
        if (row->restOnly)
        {
            const std::vector<RoundTripMatrix> worlds = RoundTripWorlds(joints, nullptr);
            for (size_t k = 0; k < joints.size(); ++k)
            {
                const double* read = backs[k]->GetGlobalFromDefaultTake();
                for (int e = 0; e < 15; ++e)
                    EXPECT_NEAR(read[e], worlds[k][size_t(e)], 0.02)
                        << c.extension << " at rest, joint " << k << " [" << e << "]";
            }
            continue;
        }
        // The take's frames, from the first one read.
        const YRyxTakeInfo* read = scene->GetTakeInfo(YString(scene->GetCurrentTakeName()));
        ASSERT_NE(read, nullptr) << c.extension;
        EXPECT_EQ(read->mLocalTimeSpan.GetStop() - read->mLocalTimeSpan.GetStart(), period * 10)
            << c.extension;
        for (int f = 0; f <= 10; f += 5)
        {
            const YTime time = period * f;
            const std::vector<RoundTripMatrix> worlds = RoundTripWorlds(joints, &time);
            for (size_t k = 0; k < joints.size(); ++k)
            {
                const double* m = backs[k]->GetGlobalFromCurrentTake(read->mLocalTimeSpan.GetStart() + time);
                for (int e = c.turnsKept ? 0 : 12; e < 15; ++e)
                    EXPECT_NEAR(m[e], worlds[k][size_t(e)], 0.02)
                        << c.extension << " frame " << f << ", joint " << k << " [" << e << "]";
            }
        }
    }
}

} // namespace motionroundtrip
