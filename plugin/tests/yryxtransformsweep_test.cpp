// Transforms as users build them, through every exporter row and back and through the SDK's node
// copy: every transform field a node holds (translation, rotation and its order, scaling, the pivots
// and their offsets, pre- and post-rotation, the geometric transform, the inherit type), set singly
// and in the combinations users make (a turned child under a non-uniform or mirrored scale, keyed
// turns), at scales of 0.001 and 1,000 and distances of 0.001 cm and 3 km. Each case is one scene of
// three rigs: a skeleton (what the motion files hold), meshes below a mesh (what DXF, OBJ and 3DS
// hold) and markers under a marker set (what the marker and tracker files hold), the case's fields
// on each rig's top node or on the node below it. A cell is judged by the shared outcome
// (io/tests/yryxoutcome.h): the world placement, size and handedness of every node at every sample
// of the take, and every mesh point in the world, come back; or each difference is named by the
// write's or read's message, or is of what the format has no place for and the README says so; or the
// write refuses with the reason. RYX_SWEEP_FULL=1 runs every cell, RYX_SWEEP_TABLES=1 prints the
// table; without them a slice runs.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxroadsweep.h"

#include "io/ystreamoptions3ds.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsornsweep.h"
#include "scene/yryxnull.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// One rig of a case's scene: its top node, the node below it and the node below that.
struct TransformSweepRig
{
    YRyxNode* top = nullptr;
    YRyxNode* child = nullptr;
    YRyxNode* leaf = nullptr;
};

enum TransformSweepRigKind
{
    eTransformSweepSkeleton,
    eTransformSweepMeshes,
    eTransformSweepMarkers,
    eTransformSweepRigCount
};

// A case: what it sets on the nodes of each rig (the rig's kind given), and whether the child's turn
// is keyed.
struct TransformSweepCase
{
    const char* name;
    std::function<void(const TransformSweepRig&, TransformSweepRigKind)> set;
};

void TransformSweepActive(YRyxNode& node)
{
    node.SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
    node.SetRotationActiveProperty(true);
}

YRyxVector4 TransformSweepVector(double x, double y, double z)
{
    return YRyxVector4(x, y, z);
}

// Every translation of the rig's nodes (the top's and all below it) times the factor.
void TransformSweepDistances(const TransformSweepRig& rig, double factor)
{
    for (std::vector<YRyxNode*> pending{rig.top}; !pending.empty();)
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        YRyxVector4 t;
        node->GetDefaultT(t);
        node->SetDefaultT(TransformSweepVector(t[0] * factor, t[1] * factor, t[2] * factor));
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
}

// Keys on the child's turn: Y and Z through the take.
void TransformSweepKeyTurn(YRyxNode& node)
{
    if (YRyxTakeNode* take = node.GetCurrentTakeNode())
    {
        ryxroad::RoadKeys(take->GetEulerRotationY(), {{0, 10.0}, {6, 40.0}, {12, -20.0}});
        ryxroad::RoadKeys(take->GetEulerRotationZ(), {{0, 25.0}, {12, 55.0}});
    }
}

const std::vector<TransformSweepCase>& TransformSweepCases()
{
    using Rig = TransformSweepRig;
    using Kind = TransformSweepRigKind;
    static const std::vector<TransformSweepCase> cases = {
        {"plain", [](const Rig&, Kind) {}},
        {"non-uniform scale above a turn",
         [](const Rig& rig, Kind) { rig.top->SetDefaultS(TransformSweepVector(1, 2, 0.5)); }},
        {"mirrored above a turn",
         [](const Rig& rig, Kind) { rig.top->SetDefaultS(TransformSweepVector(-1, 1, 1)); }},
        {"mirrored, non-uniform, scaled child",
         [](const Rig& rig, Kind)
         {
             rig.top->SetDefaultS(TransformSweepVector(1, -2, 0.5));
             rig.child->SetDefaultS(TransformSweepVector(0.5, 1, 1.5));
         }},
        {"non-uniform child above a turn",
         [](const Rig& rig, Kind) { rig.child->SetDefaultS(TransformSweepVector(2, 1, 0.5)); }},
        {"rotation pivot and offset",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetRotationPivot(YRyxNode::eSourceSet, TransformSweepVector(1, 2, -1));
             rig.child->SetRotationOffset(YRyxNode::eSourceSet, TransformSweepVector(0.5, 0, 1));
         }},
        {"scaling pivot and offset",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetDefaultS(TransformSweepVector(1.5, 0.5, 1));
             rig.child->SetScalingPivot(YRyxNode::eSourceSet, TransformSweepVector(1, -1, 0.5));
             rig.child->SetScalingOffset(YRyxNode::eSourceSet, TransformSweepVector(0, 0.5, 0));
         }},
        {"pivots on a parent and its child",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.top);
             TransformSweepActive(*rig.child);
             rig.top->SetDefaultR(TransformSweepVector(0, 0, 20));
             rig.top->SetRotationPivot(YRyxNode::eSourceSet, TransformSweepVector(3, 0, 0));
             rig.child->SetDefaultS(TransformSweepVector(2, 2, 2));
             rig.child->SetRotationPivot(YRyxNode::eSourceSet, TransformSweepVector(0, 1, 0));
             rig.child->SetScalingPivot(YRyxNode::eSourceSet, TransformSweepVector(0.5, 0, 0.5));
         }},
        {"pre-rotation",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetPreRotation(YRyxNode::eSourceSet, TransformSweepVector(10, 20, 30));
         }},
        {"post-rotation",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetPostRotation(YRyxNode::eSourceSet, TransformSweepVector(15, -25, 5));
         }},
        {"geometric translation",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetGeometricTranslation(YRyxNode::eSourceSet, TransformSweepVector(1, 2, 3));
         }},
        {"geometric rotation and scaling",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetGeometricRotation(YRyxNode::eSourceSet, TransformSweepVector(30, 0, 45));
             rig.child->SetGeometricScaling(YRyxNode::eSourceSet, TransformSweepVector(2, 1, 0.5));
         }},
        {"rotation order ZYX",
         [](const Rig& rig, Kind)
         {
             for (YRyxNode* node : {rig.top, rig.child})
             {
                 TransformSweepActive(*node);
                 node->SetRotationOrder(YRyxNode::eSourceSet, eEulerZYX);
             }
             rig.top->SetDefaultR(TransformSweepVector(10, 20, 30));
         }},
        {"every other rotation order",
         [](const Rig& rig, Kind)
         {
             const ERotationOrder orders[] = {eEulerXZY, eEulerYZX, eEulerYXZ};
             YRyxNode* nodes[] = {rig.top, rig.child, rig.leaf};
             for (int i = 0; i < 3; ++i)
                 if (nodes[i])
                 {
                     TransformSweepActive(*nodes[i]);
                     nodes[i]->SetRotationOrder(YRyxNode::eSourceSet, orders[i]);
                     nodes[i]->SetDefaultR(TransformSweepVector(20 - 5 * i, -30 + 10 * i, 40));
                 }
             // and the fourth on a node of its own below
             if (rig.leaf && rig.leaf->GetChildCount() > 0)
             {
                 YRyxNode* last = rig.leaf->GetChild(0);
                 TransformSweepActive(*last);
                 last->SetRotationOrder(YRyxNode::eSourceSet, eEulerZXY);
                 last->SetDefaultR(TransformSweepVector(35, 15, -20));
             }
         }},
        {"inherit types under a non-uniform scale",
         [](const Rig& rig, Kind)
         {
             rig.top->SetDefaultS(TransformSweepVector(1, 2, 0.5));
             rig.child->SetTransformationInheritType(eInheritRSrs);
             if (rig.leaf) rig.leaf->SetTransformationInheritType(eInheritRrs);
         }},
        {"scale 0.001",
         [](const Rig& rig, Kind) { rig.top->SetDefaultS(TransformSweepVector(0.001, 0.001, 0.001)); }},
        {"scale 1,000",
         [](const Rig& rig, Kind) { rig.top->SetDefaultS(TransformSweepVector(1000, 1000, 1000)); }},
        {"distances of 0.001 cm", [](const Rig& rig, Kind) { TransformSweepDistances(rig, 1e-4); }},
        {"distances of 3 km", [](const Rig& rig, Kind) { TransformSweepDistances(rig, 1e4); }},
        {"keyed turn under a non-uniform scale",
         [](const Rig& rig, Kind)
         {
             rig.top->SetDefaultS(TransformSweepVector(1, 2, 0.5));
             TransformSweepKeyTurn(*rig.child);
         }},
        {"keyed turn in order ZYX",
         [](const Rig& rig, Kind)
         {
             TransformSweepActive(*rig.child);
             rig.child->SetRotationOrder(YRyxNode::eSourceSet, eEulerZYX);
             TransformSweepKeyTurn(*rig.child);
         }},
        {"a turned top null named Ryx_Root",
         [](const Rig& rig, Kind kind)
         {
             // above every rig, as a merge into a host of another up axis or master scale makes it
             YRyxNode* root = rig.top->GetParent();
             YRyxNode* group = root->FindChild("Ryx_Root", false);
             if (!group)
             {
                 YRyxSdkManager& manager = rig.top->GetSdkManager();
                 group = manager.CreateYRyxNode("Ryx_Root");
                 group->SetNodeAttribute(manager.CreateYRyxNull());
                 root->AddChild(group);
                 group->SetDefaultT(TransformSweepVector(5, 0, 0));
                 group->SetDefaultR(TransformSweepVector(0, 90, 0));
                 group->SetDefaultS(TransformSweepVector(2, 2, 2));
             }
             group->AddChild(rig.top);
             (void)kind;
         }},
    };
    return cases;
}

// A cube of the size, its corner at the origin.
YRyxMesh* TransformSweepCube(YRyxSdkManager& manager, double size)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    ryxsweep::CubeFaces(*mesh);
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
        mesh->GetControlPoints()[i] = mesh->GetControlPoints()[i] * size;
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    // one material for every mesh of the scene
    YRyxMaterial* paint = manager.FindYRyxMaterial("Paint", 0);
    mesh->AM(paint ? paint : manager.CreateYRyxMaterial("Paint"), 0);
    return mesh;
}

// The case's scene: the three rigs, their take "Take 001" of frames 0 to 12, then the case's fields.
void TransformSweepBuild(YRyxSdkManager& manager, YRyxScene& scene, const TransformSweepCase& sweepCase)
{
    YRyxNode* root = scene.GetRootNode();
    TransformSweepRig rigs[eTransformSweepRigCount];
    {
        YRyxNode* hip = ryxroad::RoadJoint(manager, root, "Hip", true);
        YRyxNode* knee = ryxroad::RoadJoint(manager, hip, "Knee", false);
        YRyxNode* ankle = ryxroad::RoadJoint(manager, knee, "Ankle", false);
        YRyxNode* toe = ryxroad::RoadJoint(manager, ankle, "Toe", false);
        hip->SetDefaultT(TransformSweepVector(2, 40, 1));
        knee->SetDefaultT(TransformSweepVector(0, -18, 3));
        knee->SetDefaultR(TransformSweepVector(0, 0, 25));
        ankle->SetDefaultT(TransformSweepVector(0, -16, 0));
        ankle->SetDefaultR(TransformSweepVector(15, 0, 0));
        toe->SetDefaultT(TransformSweepVector(0, -2, 6));
        rigs[eTransformSweepSkeleton] = {hip, knee, ankle};
    }
    {
        YRyxNode* stand = manager.CreateYRyxNode("Stand");
        stand->SetNodeAttribute(TransformSweepCube(manager, 3.0));
        root->AddChild(stand);
        stand->SetDefaultT(TransformSweepVector(-30, 0, 10));
        YRyxNode* box = manager.CreateYRyxNode("Box");
        box->SetNodeAttribute(TransformSweepCube(manager, 4.0));
        stand->AddChild(box);
        box->SetDefaultT(TransformSweepVector(0, 5, 0));
        box->SetDefaultR(TransformSweepVector(0, 30, 45));
        YRyxNode* lid = manager.CreateYRyxNode("Lid");
        lid->SetNodeAttribute(TransformSweepCube(manager, 2.0));
        box->AddChild(lid);
        lid->SetDefaultT(TransformSweepVector(0, 4, 0));
        lid->SetDefaultR(TransformSweepVector(40, 0, 0));
        YRyxNode* knob = manager.CreateYRyxNode("Knob");
        knob->SetNodeAttribute(TransformSweepCube(manager, 1.0));
        lid->AddChild(knob);
        knob->SetDefaultT(TransformSweepVector(1, 2, 0));
        rigs[eTransformSweepMeshes] = {stand, box, lid};
    }
    {
        YRyxNode* dot1 = ryxroad::RoadMarker(manager, scene, "Dots", "Dot1");
        YRyxNode* dots = dot1->GetParent();
        dots->SetDefaultT(TransformSweepVector(10, 0, -5));
        dot1->SetDefaultT(TransformSweepVector(3, 4, 5));
        dot1->SetDefaultR(TransformSweepVector(0, 0, 30));
        YRyxNode* dot2 = manager.CreateYRyxNode("Dot2");
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        dot2->SetNodeAttribute(marker);
        dots->AddChild(dot2);
        dot2->SetDefaultT(TransformSweepVector(-2, 6, 1));
        rigs[eTransformSweepMarkers] = {dots, dot1, nullptr};
    }
    ryxroad::RoadTake(scene, "Take 001", 0, 12);
    if (YRyxTakeNode* take = rigs[eTransformSweepSkeleton].leaf->GetCurrentTakeNode())
        ryxroad::RoadKeys(take->GetEulerRotationX(), {{0, 15.0}, {12, 45.0}});
    if (YRyxNode* dot2 = rigs[eTransformSweepMarkers].top->GetChild(1))
        if (YRyxTakeNode* take = dot2->GetCurrentTakeNode())
            ryxroad::RoadKeys(take->GetTranslationX(), {{0, -2.0}, {12, 4.0}});
    for (int kind = 0; kind < eTransformSweepRigCount; ++kind)
        sweepCase.set(rigs[kind], TransformSweepRigKind(kind));
}

// The SDK's node copy: every node of the scene made again in a second scene of the manager and given
// the node's values (YRyxNode::operator=), its parent the copy of its parent, and the take described
// as in the scene.
void TransformSweepCopy(YRyxSdkManager& manager, YRyxScene& from, YRyxScene& to)
{
    std::vector<std::pair<YRyxNode*, YRyxNode*>> pending;
    for (int i = 0; i < from.GetRootNode()->GetChildCount(); ++i)
        pending.emplace_back(from.GetRootNode()->GetChild(i), to.GetRootNode());
    while (!pending.empty())
    {
        auto [node, parent] = pending.back();
        pending.pop_back();
        YRyxNode* copy = manager.CreateYRyxNode(node->GetNameWithoutNameSpacePrefix().ToChars());
        *copy = *node;
        parent->AddChild(copy);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.emplace_back(node->GetChild(i), copy);
    }
    to.GetGlobalTimeSettings()->SetTimeMode(from.GetGlobalTimeSettings()->GetTimeMode());
    for (const std::string& take : ryxroad::RoadTakeNames(from))
        if (const YRyxTakeInfo* info = from.GetTakeInfo(YString(take.c_str()))) to.SetTakeInfo(*info);
    to.SetCurrentTake(from.GetCurrentTakeName());
}

// How near a number must come back, relative to its entry's largest: the outcome's own, and for the
// files that hold six significant digits (the README's motion section) what a joint placed through
// a few of them keeps.
double TransformSweepPrecision(int row)
{
    switch (row)
    {
    case YRyxExporter::eBiovisionBvh:
    case YRyxExporter::eMotionAnalysisHtr:
    case YRyxExporter::eAcclaimAsf:
    case YRyxExporter::eAcclaimAmc:
    case YRyxExporter::eAdaptiveOpticsAoa:
    case YRyxExporter::eSuperfluoMcd:
    case YRyxExporter::ePuppeteerVpm:
    case YRyxExporter::eWavefrontMov:
    case YRyxExporter::eAscensionBrd:
        return 2e-5;
    default:
        return 1e-5;
    }
}

// The column of the SDK's node copy, after the exporter's rows.
const char kTransformSweepCopy[] = "SDK copy";

class TransformSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ryxsweep::PrepareFolder(m_dir);
    }

    struct TransformSweepTrip
    {
        ryxroad::RoadCapture before, after;
        std::string written; // "" or why the write failed (" " when it said nothing)
        std::string read;    // "" or why the read failed
        std::string message; // the write's and the read's
    };

    // The case's scene through the row (or, for row -1, through the node copy) and back.
    TransformSweepTrip Trip(int row, size_t index, const std::string& rowFolder)
    {
        TransformSweepTrip trip;
        const std::string folder = rowFolder + "/" + std::to_string(index);
        std::filesystem::create_directories(folder);
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        TransformSweepBuild(source, *original, TransformSweepCases()[index]);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*original);
        const std::string current = original->GetCurrentTakeName();
        trip.before = ryxroad::RoadCaptureScene(*original, times, current);
        ryxroad::RoadAddTakeIndex(trip.before, ryxroad::RoadTakeNames(*original), times, current);
        if (row < 0)
        {
            YRyxScene* copy = source.CreateYRyxScene();
            TransformSweepCopy(source, *original, *copy);
            trip.after = ryxroad::RoadCaptureScene(*copy, times, current);
            ryxroad::RoadAddTakeIndex(trip.after, ryxroad::RoadTakeNames(*copy), times, current);
            return trip;
        }
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *original, row, path);
        trip.message = write.message;
        if (!write.written)
        {
            trip.written = write.error.empty() ? " " : write.error;
            return trip;
        }
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        trip.read = ryxroad::RoadImport(readManager, *back, row, path, original, {}, &gave);
        trip.message += "\n" + gave.message;
        if (trip.read.empty())
            trip.after = ryxroad::RoadCaptureReadBack(*back, trip.before, times, current, gave.takes, folder);
        return trip;
    }

    // Every case of the row (the node copy for row -1), the cells joined by a unit separator.
    std::string RunRow(int row, const std::vector<size_t>& cases)
    {
        const std::string folder = Path("transform_row_" + std::to_string(row + 1));
        std::filesystem::remove_all(folder);
        std::vector<TransformSweepTrip> trips;
        std::set<std::string> places;
        for (size_t index : cases)
        {
            trips.push_back(Trip(row, index, folder));
            if (trips.back().written.empty() && trips.back().read.empty())
                ryxroad::RoadAddPlaces(places, trips.back().after, &trips.back().before);
        }
        std::string cells;
        for (const TransformSweepTrip& trip : trips)
        {
            std::string cell;
            if (!trip.written.empty())
                cell = trip.written == " " ? "not written, nothing said" : "refused";
            else if (!trip.read.empty())
                cell = "not read: " + trip.read;
            else
                cell = ryxroad::RoadClassify(
                    row, ryxroad::RoadCompare(trip.before, trip.after, TransformSweepPrecision(row)), places,
                    trip.message);
            cells += cell + '\x1f';
        }
        // RYX_TRANSFORM_SWEEP_KEEP=FOLDER keeps the files written there, to look into
        if (const char* keep = std::getenv("RYX_TRANSFORM_SWEEP_KEEP"))
            std::filesystem::copy(folder, keep, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(folder);
        return cells;
    }

    ryxsweep::PinnedFiles m_pinned;
};

// Every case × every row and the node copy; without RYX_SWEEP_FULL, a slice: the cases that find
// the faults of a kind, through the version 6 and version 5 binary rows, BVH, OBJ and the copy.
TEST_F(TransformSweep, EveryRowBringsTheTransformsBack)
{
    const std::vector<TransformSweepCase>& all = TransformSweepCases();
    // RYX_TRANSFORM_SWEEP_CASE=N and RYX_TRANSFORM_SWEEP_ROW=N (-1 the copy) run one case or row alone
    const char* onlyCase = std::getenv("RYX_TRANSFORM_SWEEP_CASE");
    const char* onlyRow = std::getenv("RYX_TRANSFORM_SWEEP_ROW");
    std::vector<size_t> cases;
    for (size_t i = 0; i < all.size(); ++i)
        if (onlyCase ? std::to_string(i) == onlyCase
                     : SweepTable::Full() || i == 1 || i == 5 || i == 10 || i == 12)
            cases.push_back(i);
    std::vector<int> rows;
    for (int row = -1; row < YRyxExporter::eFileFormatCount; ++row)
        if (onlyRow ? std::to_string(row) == onlyRow
                    : SweepTable::Full() || row == -1 || row == YRyxExporter::eRyxBinary ||
                          row == YRyxExporter::eRyx5Binary || row == YRyxExporter::eBiovisionBvh ||
                          row == YRyxExporter::eOstalObj)
            rows.push_back(row);
    const std::vector<std::string> results = ryxsweep::RunForked(
        rows.size(), [&](size_t i) { return RunRow(rows[i], cases); }, 600);

    SweepTable table(std::string("Transform cases × exporter rows and the node copy") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "case");
    table.Holding({"comes back", "named", "no place", "refused"});
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::string column =
            rows[r] < 0 ? kTransformSweepCopy : YRyxExporter::GetFileFormatDescription(rows[r]);
        std::vector<std::string> cells;
        std::string rest = results[r];
        for (size_t at; (at = rest.find('\x1f')) != std::string::npos; rest = rest.substr(at + 1))
            cells.push_back(rest.substr(0, at));
        if (cells.size() != cases.size())
        {
            table.Set(all[cases[0]].name, column, results[r]);
            ADD_FAILURE() << column << ": " << results[r];
            continue;
        }
        for (size_t c = 0; c < cases.size(); ++c)
        {
            table.Set(all[cases[c]].name, column, cells[c]);
            EXPECT_TRUE(table.Passes(cells[c])) << all[cases[c]].name << " × " << column << ": " << cells[c];
        }
    }
}

// ---- the formats' own units: a file a writer wrote, its unit named otherwise (its numbers as they
// are), reads as the scene read from the file as written, grown by the ratio of the units

// The scene's lengths grown by the factor, as another unit reads them: every node's translation
// (default and keys), pivots and offsets and every geometry's points (the poses' positions are grown
// in the capture).
void TransformSweepGrow(YRyxScene& scene, double factor)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    for (YRyxNode* node : ryxroad::RoadNodes(scene))
    {
        // the default alone: a default value set writes the current take too
        const int current = node->GetCurrentTakeNodeIndex();
        for (int k = 0; k < node->GetTakeNodeCount(); ++k)
            if (node->GetTakeNode(k) == node->GetDefaultTakeNode()) node->SetCurrentTakeNode(k);
        YRyxVector4 t;
        node->GetDefaultT(t);
        node->SetDefaultT(t * factor);
        node->SetCurrentTakeNode(current);
        node->SetRotationOffset(set, node->GetRotationOffset(set) * factor);
        node->SetRotationPivot(set, node->GetRotationPivot(set) * factor);
        node->SetScalingOffset(set, node->GetScalingOffset(set) * factor);
        node->SetScalingPivot(set, node->GetScalingPivot(set) * factor);
        for (int k = 0; k < node->GetTakeNodeCount(); ++k)
            if (YRyxTakeNode* take = node->GetTakeNode(k); take && take != node->GetDefaultTakeNode())
                for (YFCurve* curve :
                     {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()})
                {
                    if (!curve) continue;
                    curve->SetValue(float(curve->GetValueD() * factor));
                    for (int key = 0; key < curve->KeyGetCount(); ++key)
                        curve->KeySetValue(key, float(curve->KeyGetValueD(key) * factor));
                }
        if (YRyxGeometry* geometry = node->GetGeometry())
            for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
                geometry->GetControlPoints()[i] = geometry->GetControlPoints()[i] * factor;
    }
}

// A file's unit named otherwise: the text (or bytes) replaced once after the anchor, or with nothing
// to replace, the single-precision number right after the anchor multiplied by the factor; false
// when the file holds none.
bool TransformSweepRename(const std::string& path, const std::string& anchor, const std::string& from,
                          const std::string& to, double factor)
{
    std::string bytes = ryxsweep::ReadBytes(path);
    const size_t after = bytes.find(anchor);
    if (after == std::string::npos) return false;
    if (from.empty())
    {
        const size_t at = after + anchor.size();
        if (at + sizeof(float) > bytes.size()) return false;
        float value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        value = float(value * factor);
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    else
    {
        const size_t at = bytes.find(from, after);
        if (at == std::string::npos) return false;
        bytes.replace(at, from.size(), to);
    }
    ryxsweep::WriteBytes(path, bytes);
    return true;
}

// A unit a format names: the row, what names it in the file, and how much larger the scene reads.
struct TransformSweepUnit
{
    const char* name;
    int row;
    std::string anchor, from, to;
    double factor;
};

const TransformSweepUnit kTransformSweepUnits[] = {
    {"TRC in centimetres", YRyxExporter::eMotionAnalysisTrc, "NumMarkers", "\tmm\t", "\tcm\t", 10},
    {"TRC in metres", YRyxExporter::eMotionAnalysisTrc, "NumMarkers", "\tmm\t", "\tm\t", 1000},
    {"HTR in centimetres", YRyxExporter::eMotionAnalysisHtr, "CalibrationUnits", "mm", "cm", 10},
    {"HTR in inches", YRyxExporter::eMotionAnalysisHtr, "CalibrationUnits", "mm", "in", 25.4},
    {"ASF of half-inch length units", YRyxExporter::eAcclaimAsf, ":units", "length 1", "length 0.5", 2},
    {"AMC onto that ASF", YRyxExporter::eAcclaimAmc, ":units", "length 1", "length 0.5", 2},
    {"C3D in centimetres", YRyxExporter::eViconC3d, "UNITS", "mm  ", "cm  ", 10},
    {"C3D in metres", YRyxExporter::eViconC3d, "UNITS", "mm  ", "m   ", 1000},
    {"C3D in inches", YRyxExporter::eViconC3d, "UNITS", "mm  ", "in  ", 25.4},
    // the master scale chunk (0x0100 of 10 bytes) doubled
    {"3DS of a doubled master scale", YRyxExporter::e3DStudio3ds, std::string("\x00\x01\x0a\x00\x00\x00", 6),
     "", "", 2},
    // a DXF file counts in centimetres whatever unit its header names
    {"DXF of $INSUNITS metres, taken as centimetres", YRyxExporter::eAutocadDxf, "HEADER", "$ACADVER",
     "$INSUNITS\n 70\n     6\n  9\n$ACADVER", 1},
};

// The plain scene through the unit's row, and its file with the unit named otherwise, both read back:
// "reads right" when the second is the first grown by the unit's factor. With rescaleOff, a 3DS file
// written with "Rescale" off read as ever, which must come back 2.54 times larger and say so.
std::string TransformSweepUnitCell(const TransformSweepUnit* unit, const std::string& folder,
                                   bool rescaleOff = false)
{
    const int row = unit ? unit->row : YRyxExporter::e3DStudio3ds;
    std::filesystem::create_directories(folder);
    YRyxSdkManager source;
    YRyxScene* scene = source.CreateYRyxScene();
    TransformSweepBuild(source, *scene, TransformSweepCases()[0]);
    const bool amc = row == YRyxExporter::eAcclaimAmc;
    const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
    const std::string asf = folder + "/skeleton.asf";
    std::string said;
    if (rescaleOff)
    {
        YStreamOptions* options = ryxsweep::OptionsOf(source, row);
        static_cast<YStreamOptionsBase*>(options)->SetOption(YStreamOptionsBase::eOption14, 0);
        YRyxExporter* exporter = source.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        if (!exporter->Export(*scene, options))
            return std::string("not written: ") + exporter->GetLastErrorString();
        YString message;
        exporter->GetMessage(message);
        said = message.ToChars();
        source.DestroyYRyxExporter(exporter);
        options->Destroy(0);
    }
    else if (const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *scene, row, path); !write.written)
        return "not written: " + write.error;
    if (amc) ryxsweep::WriteAsfSkeleton(source, *scene, asf);
    const int importerRow = ryxsweep::ImporterRowOf(row);
    // the file as written, read back, grown by the factor
    YRyxSdkManager plainManager;
    YRyxScene* plain = plainManager.CreateYRyxScene();
    const double factor = rescaleOff ? 2.54 : unit->factor;
    if (rescaleOff)
    {
        // as written with "Rescale" on
        if (const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *scene, row, folder + "/on.3ds");
            !write.written)
            return "not written: " + write.error;
        if (std::string why = ryxsweep::ImportRow(plainManager, importerRow, folder + "/on.3ds", "", *plain);
            !why.empty())
            return "not read: " + why;
    }
    else if (std::string why = ryxsweep::ImportRow(plainManager, importerRow, path, asf, *plain);
             !why.empty())
        return "not read: " + why;
    TransformSweepGrow(*plain, factor);
    const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*plain);
    const std::string current = plain->GetCurrentTakeName();
    ryxroad::RoadCapture expected = ryxroad::RoadCaptureScene(*plain, times, current);
    for (auto& [key, entry] : expected)
        if (entry.aspect == "pose")
            for (size_t at = 12; at + 2 < entry.numbers.size(); at += 16)
                for (size_t c = 0; c < 3; ++c)
                    entry.numbers[at + c] *= factor;
    // the other unit's file
    if (unit && !TransformSweepRename(amc ? asf : path, unit->anchor, unit->from, unit->to, unit->factor))
        return "no unit to name otherwise";
    YRyxSdkManager readManager;
    YRyxScene* read = readManager.CreateYRyxScene();
    std::string message;
    if (std::string why = ryxsweep::ImportRow(readManager, importerRow, path, asf, *read, &message);
        !why.empty())
        return "not read: " + why;
    const ryxroad::RoadCapture got = ryxroad::RoadCaptureScene(*read, times, current);
    // the same file in another unit: nothing the format has a place for may differ, and it has one for
    // all the first read gave
    std::set<std::string> places;
    ryxroad::RoadAddPlaces(places, expected, &expected);
    ryxroad::RoadAddPlaces(places, got, &expected);
    const std::string cell = ryxroad::RoadClassify(
        row, ryxroad::RoadCompare(expected, got, TransformSweepPrecision(row)), places, message);
    if (cell != "comes back" && cell != "no place") return cell;
    if (rescaleOff)
        return said.find("2.54 times larger") == std::string::npos ? "comes back larger, nothing said"
                                                                   : "named";
    return "reads right";
}

// ---- the plug-in's road: a host scene exported and imported again in the host's distance units,
// with the master scales of the plug-in's settings and the host's up axis, by a new scene (mode
// "add") and by a merge into the scene the file came from, with each build of the plug-in in sorn

// A host rig: a turned mesh under a non-uniformly scaled group (a rotate order, rotate and scale pivots
// and their translations, a rotate axis), and a joint chain of rotate orders and joint orients, a
// scaled joint with pivots among them.
const char kTransformSweepHostScene[] = R"(node transform stand
set |stand.translate -30 0 10
set |stand.scale 1 2 0.5
node transform box -parent |stand
node mesh boxShape -parent |stand|box
mesh |stand|box|boxShape -points 0 0 0 4 0 0 4 4 0 0 4 0 0 0 4 -polygons 4 0 1 2 3 3 0 3 4
set |stand|box.translate 0 5 0
set |stand|box.rotate 0 0.5 0.8
set |stand|box.rotateOrder 5
set |stand|box.rotatePivot 1 2 -1
set |stand|box.rotatePivotTranslate 0.5 0 1
set |stand|box.scalePivot 1 -1 0.5
set |stand|box.scalePivotTranslate 0 0.5 0
set |stand|box.scale 1.5 0.5 1
set |stand|box.rotateAxis 0.2 0 0.1
node joint hip
set |hip.translate 2 40 1
set |hip.rotate 0.1 0.2 0.3
set |hip.rotateOrder 2
set |hip.jointOrient 0.1 0.2 0.3
node joint knee -parent |hip
set |hip|knee.translate 0 -18 3
set |hip|knee.rotate 0.3 0 0.44
set |hip|knee.rotateOrder 5
set |hip|knee.jointOrient 0.2 0 -0.4
set |hip|knee.rotatePivot 0.5 1 -0.5
set |hip|knee.rotatePivotTranslate 0 0.5 0
set |hip|knee.scale 1 1.5 0.8
set |hip|knee.scalePivot 0 -1 0.5
node joint ankle -parent |hip|knee
set |hip|knee|ankle.translate 0 -16 0
set |hip|knee|ankle.rotate 0.26 0 0
)";

// A row of the plug-in's road: the host's distance unit, the export's and the import's master scale,
// and the up axis of the host exported from and of the host imported into.
struct TransformSweepRoad
{
    const char* name;
    int unit;
    double exportScale, importScale;
    char exportAxis, importAxis;
};

const TransformSweepRoad kTransformSweepRoads[] = {
    {"inches", 1, 1, 1, 'y', 'y'},
    {"feet", 2, 1, 1, 'y', 'y'},
    {"yards", 3, 1, 1, 'y', 'y'},
    {"miles", 4, 1, 1, 'y', 'y'},
    {"millimetres", 5, 1, 1, 'y', 'y'},
    {"centimetres", 6, 1, 1, 'y', 'y'},
    {"kilometres", 7, 1, 1, 'y', 'y'},
    {"metres", 8, 1, 1, 'y', 'y'},
    {"master scales 2 and 0.5", 6, 2, 0.5, 'y', 'y'},
    {"master scales 0.5 and 2", 6, 0.5, 2, 'y', 'y'},
    {"master scales 10 and 0.1", 6, 10, 0.1, 'y', 'y'},
    {"master scales 0.1 and 10", 6, 0.1, 10, 'y', 'y'},
    {"master scales 100 and 0.01", 8, 100, 0.01, 'y', 'y'},
    {"master scales 0.01 and 100", 5, 0.01, 100, 'y', 'y'},
    {"master scales 2.54 and 1/2.54", 1, 2.54, 1 / 2.54, 'y', 'y'},
    {"master scales 1/2.54 and 2.54", 1, 1 / 2.54, 2.54, 'y', 'y'},
    {"Z-up to Z-up", 6, 1, 1, 'z', 'z'},
    {"Y-up to Z-up", 6, 1, 1, 'y', 'z'},
    {"Z-up to Y-up", 6, 1, 1, 'z', 'y'},
    {"Z-up to Z-up, master scales 2 and 0.5", 8, 2, 0.5, 'z', 'z'},
};

// The columns: a new scene (mode "add", whose new scene is Y-up as every new scene of the host is), a
// merge into an empty host of the row's up axis and a merge into the scene the file came from, each
// with each build.
struct TransformSweepRoadColumn
{
    const char* name;
    bool merge;
    bool intoSource;
    bool api60;
};
const TransformSweepRoadColumn kTransformSweepRoadColumns[] = {
    {"new scene, 6.5", false, false, false},
    {"merge, 6.5", true, false, false},
    {"merge into the source, 6.5", true, true, false},
    {"new scene, 6.0", false, false, true},
    {"merge, 6.0", true, false, true},
    {"merge into the source, 6.0", true, true, true},
};

// Where the host shows a scene: the world matrix of each transform and the world points of each
// mesh, by the leaf name of its path (the rig's names are unique; a root the import adds above the
// file's top nodes leaves them).
struct TransformSweepHostCapture
{
    std::map<std::string, HMatrix> worlds;
    std::map<std::string, std::vector<HPoint>> points;
};

TransformSweepHostCapture TransformSweepCaptureHost(const std::string& statements, std::string& error)
{
    TransformSweepHostCapture capture;
    HHost::instance().resetSession();
    if (!HSceneFile::load(statements, error)) return capture;
    for (HItDag it(HItDag::kDepthFirst, HFn::kTransform); !it.isDone(); it.next())
    {
        HDagPath path;
        if (!it.getPath(path)) continue;
        std::string name = path.fullPathName().asChar();
        name = name.substr(name.rfind('|') + 1);
        capture.worlds[name] = path.inclusiveMatrix();
    }
    // a mesh by its transform's name: the import names shapes its own way
    for (HItDag it(HItDag::kDepthFirst, HFn::kMesh); !it.isDone(); it.next())
    {
        HDagPath path;
        if (!it.getPath(path)) continue;
        std::string name = path.fullPathName().asChar();
        name = name.substr(0, name.rfind('|'));
        name = name.substr(name.rfind('|') + 1);
        HPointArray points;
        HFnMesh(path).getPoints(points, HSpace::kWorld);
        capture.points[name].assign(points.begin(), points.end());
    }
    return capture;
}

// The turn a host of that up axis gives a Y-up scene, in the host's row convention.
HMatrix TransformSweepUp(char axis, bool inverse)
{
    HMatrix turn;
    if (axis != 'z') return turn;
    turn(1, 1) = 0.0;
    turn(1, 2) = inverse ? -1.0 : 1.0;
    turn(2, 1) = inverse ? 1.0 : -1.0;
    turn(2, 2) = 0.0;
    return turn;
}

// How what came back differs from the scene as built, placed by `expected` (applied after the
// world): each difference a line naming the node.
std::vector<std::string> TransformSweepHostDifferences(const TransformSweepHostCapture& before,
                                                       const TransformSweepHostCapture& after,
                                                       const HMatrix& expected)
{
    std::vector<std::string> out;
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-3 + 1e-5 * std::fabs(b); };
    for (const auto& [name, world] : before.worlds)
    {
        const auto found = after.worlds.find(name);
        if (found == after.worlds.end())
        {
            out.push_back(name + " did not come back");
            continue;
        }
        const HMatrix want = world * expected;
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 3; ++c)
                if (!near(found->second(r, c), want(r, c)))
                {
                    out.push_back(name + " came back placed otherwise: world row " + std::to_string(r) + " " +
                                  SweepNumber(found->second(r, 0)) + " " + SweepNumber(found->second(r, 1)) +
                                  " " + SweepNumber(found->second(r, 2)) + ", not " +
                                  SweepNumber(want(r, 0)) + " " + SweepNumber(want(r, 1)) + " " +
                                  SweepNumber(want(r, 2)));
                    r = 4;
                    break;
                }
    }
    for (const auto& [name, points] : before.points)
    {
        const auto found = after.points.find(name);
        if (found == after.points.end() || found->second.size() != points.size())
        {
            out.push_back(name + "'s points did not come back");
            continue;
        }
        for (size_t i = 0; i < points.size(); ++i)
        {
            const HPoint want = points[i] * expected;
            const HPoint& got = found->second[i];
            if (!near(got.x, want.x) || !near(got.y, want.y) || !near(got.z, want.z))
            {
                out.push_back(name + "'s point " + std::to_string(i) + " came back at " + SweepNumber(got.x) +
                              " " + SweepNumber(got.y) + " " + SweepNumber(got.z) + ", not " +
                              SweepNumber(want.x) + " " + SweepNumber(want.y) + " " + SweepNumber(want.z));
                break;
            }
        }
    }
    return out;
}

class TransformRoadSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ryxsweep::RegisterFormats();
        chmod(m_dir.c_str(), 0755);
    }

    // One sorn session of the build in the cell's folder: its answers and error output, and the
    // plug-in's log; false when sorn did not end by itself.
    static bool Session(const std::string& cell, bool api60, const std::vector<std::string>& commands,
                        const std::string& scene, std::string& answers, std::string& said)
    {
        const std::string folder = cell + "/plugins";
        const pid_t child = fork();
        if (child == 0)
        {
            const int out = open((cell + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open((cell + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
            setenv("SORN_PLUG_IN_PATH", folder.c_str(), 1);
            setenv("HOME", cell.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<std::string> words = {RYX_SORN_PROGRAM, "--api", api60 ? "6.0" : "6.5"};
            if (!scene.empty()) words.insert(words.end(), {"--scene", scene});
            for (const std::string& command : commands)
                words.insert(words.end(), {"-c", command});
            words.push_back(folder + (api60 ? "/ryxsorn60.so" : "/ryxsorn65.so"));
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(RYX_SORN_PROGRAM, argv.data());
            _exit(122);
        }
        if (child < 0) return false;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        answers = ryxsweep::ReadBytes(cell + "/out.txt");
        said = ryxsweep::ReadBytes(cell + "/err.txt") + ryxsweep::ReadBytes(folder + "/ryxsornlog.txt");
        std::filesystem::remove(folder + "/ryxsornlog.txt");
        return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    }

    // One cell: the rig exported from a host of the row's unit and up axis and imported again, twice
    // where the second trip should change nothing; "comes back", "named" or the first difference.
    std::string Cell(const TransformSweepRoad& road, const TransformSweepRoadColumn& column, size_t index)
    {
        // a merge into the source goes back where it came from
        if (column.intoSource && road.exportAxis != road.importAxis) return "-";
        const std::string cell = Path("road_" + std::to_string(index));
        std::filesystem::create_directories(cell + "/plugins");
        const std::string plugin = column.api60 ? RYX_SORN_PLUGIN60 : RYX_SORN_PLUGIN;
        if (symlink(plugin.c_str(),
                    (cell + (column.api60 ? "/plugins/ryxsorn60.so" : "/plugins/ryxsorn65.so")).c_str()) != 0)
            return "no link to the plug-in";
        std::string settings;
        for (const char* section : {"[Sorn65]\n", "[Sorn60]\n"})
            settings += std::string(section) + "kExportMasterScale = " + SweepNumber(road.exportScale) +
                        "\nkImportMasterScale = " + SweepNumber(road.importScale) + "\n";
        ryxsweep::WriteBytes(cell + "/plugins/" + RyxSornUserParams::GetRegistryPath().ToChars(), settings);
        const std::string units = "units -distance " + std::to_string(road.unit) + "\n";
        const std::string scene = cell + "/scene.sorn";
        ryxsweep::WriteBytes(scene, units + kTransformSweepHostScene);
        std::string error;
        const TransformSweepHostCapture before =
            TransformSweepCaptureHost(units + kTransformSweepHostScene, error);
        if (!error.empty()) return "the scene does not load: " + error;
        const char importAxis = column.merge ? road.importAxis : 'y';
        const HMatrix expected = [&]
        {
            HMatrix scale;
            for (unsigned i = 0; i < 3; ++i)
                scale(i, i) = road.exportScale * road.importScale;
            return scale * TransformSweepUp(road.exportAxis, true) * TransformSweepUp(importAxis, false);
        }();
        const bool still = road.exportAxis == importAxis;
        std::string from = scene;
        std::string said;
        for (int trip = 0; trip < (still ? 2 : 1); ++trip)
        {
            const std::string file = cell + "/trip" + std::to_string(trip + 1) + ".ryx";
            std::string answers, words;
            if (!Session(cell, column.api60,
                         {std::string("upAxis -axis ") + road.exportAxis, "RYXExportShowUI -v false",
                          "RYXExport -f " + SornQuote(file)},
                         from, answers, words))
                return "the export did not end: " + words.substr(0, 200);
            said += words;
            if (!std::filesystem::exists(file)) return "not exported: " + words.substr(0, 200);
            if (!Session(cell, column.api60,
                         {std::string("upAxis -axis ") + road.importAxis, "RYXImportShowUI -v false",
                          std::string("RYXImportMode -v ") + (column.merge ? "merge" : "add"),
                          "RYXImport -f " + SornQuote(file), "sornListScene"},
                         column.intoSource ? from : "", answers, words))
                return "the import did not end: " + words.substr(0, 200);
            said += words;
            const size_t listed = answers.find("units -distance ");
            if (listed == std::string::npos)
                return "no listing: " + answers.substr(0, 200) + words.substr(0, 200);
            const std::string listing = answers.substr(listed);
            const TransformSweepHostCapture after = TransformSweepCaptureHost(listing, error);
            if (!error.empty()) return "the scene that came back does not load: " + error;
            const std::vector<std::string> differences =
                TransformSweepHostDifferences(before, after, expected);
            std::vector<std::string> failing;
            for (const std::string& difference : differences)
                if (said.find(difference.substr(0, difference.find(' '))) == std::string::npos)
                    failing.push_back((trip ? "second trip: " : "") + difference);
            if (!failing.empty())
                return failing.front() +
                       (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
            if (!differences.empty()) return "named";
            from = cell + "/back.sorn";
            ryxsweep::WriteBytes(from, listing);
        }
        return "comes back";
    }
};

// Every row × each import mode with each build; without RYX_SWEEP_FULL, a slice: the Z-up trips
// with the 6.5 build.
TEST_F(TransformRoadSweep, ThePlugInBringsTheSceneBackAtItsSizeAndUpright)
{
    std::vector<std::pair<size_t, size_t>> cells;
    for (size_t r = 0; r < std::size(kTransformSweepRoads); ++r)
        for (size_t c = 0; c < std::size(kTransformSweepRoadColumns); ++c)
            if (SweepTable::Full() || (r == 16 && c <= 2)) cells.emplace_back(r, c);
    const std::vector<std::string> results = ryxsweep::RunForked(
        cells.size(),
        [&](size_t i) {
            return Cell(kTransformSweepRoads[cells[i].first], kTransformSweepRoadColumns[cells[i].second], i);
        },
        300);
    SweepTable table(
        std::string("Plug-in road: host units, master scales and up axes × import mode and build") +
            (SweepTable::Full() ? "" : " (a slice)"),
        "row");
    table.Holding({"comes back", "named"});
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const char* row = kTransformSweepRoads[cells[i].first].name;
        const char* column = kTransformSweepRoadColumns[cells[i].second].name;
        table.Set(row, column, results[i]);
        EXPECT_TRUE(table.Passes(results[i])) << row << " × " << column << ": " << results[i];
    }
}

// The formats' own units: every unit each names, and a 3DS file written with "Rescale" off.
TEST_F(TransformSweep, TheFormatsUnitsReadRight)
{
    std::vector<std::string> names;
    for (const TransformSweepUnit& unit : kTransformSweepUnits)
        names.push_back(unit.name);
    names.push_back("3DS written with \"Rescale\" off");
    // without RYX_SWEEP_FULL, one unit of each kind of file: text, and the 3DS master scale
    std::vector<size_t> units;
    for (size_t i = 0; i < names.size(); ++i)
        if (SweepTable::Full() || i == 2 || i == 9) units.push_back(i);
    const std::vector<std::string> results = ryxsweep::RunForked(
        units.size(),
        [&](size_t i)
        {
            const size_t u = units[i];
            const std::string folder = Path("unit_" + std::to_string(u));
            return u < std::size(kTransformSweepUnits)
                       ? TransformSweepUnitCell(&kTransformSweepUnits[u], folder)
                       : TransformSweepUnitCell(nullptr, folder, true);
        },
        120);
    SweepTable table(std::string("The formats' units") + (SweepTable::Full() ? "" : " (a slice)"), "unit");
    table.Holding({"reads right", "named"});
    for (size_t i = 0; i < units.size(); ++i)
    {
        table.Set(names[units[i]], "read", results[i]);
        EXPECT_TRUE(table.Passes(results[i])) << names[units[i]] << ": " << results[i];
    }
}

} // namespace
