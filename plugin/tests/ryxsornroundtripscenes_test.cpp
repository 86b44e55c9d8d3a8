// Round trips of whole scenes and of the settings that change them: the scene's units, a skin's
// every weight with its normalisation and bind matrices, a skin that weighs no point yet, a cluster's
// bind pre-matrix whatever the dialogs answer, pivot nodes folded back, a selected look-at group,
// the nodes the file cannot hold by themselves, an unshaded surface, and imports and new scenes
// again and again in one session.
#include "objectmodel/tests/objecttestutil.h"
#include "plugin/ryxsornexport.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "geometry/yryxmesh.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hglobal.h"
#include "sornapi/hhost.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hscene.h"
#include "sornapi/hunits.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The transform of a look-at group: a camera, its aim and its up node under the group.
const char kScenesLookAt[] = "node lookAt rig\n"
                             "node transform cam -parent |rig\nnode camera camShape -parent |rig|cam\n"
                             "set |rig|cam.translate 0 2 10\n"
                             "node transform aim -parent |rig\nnode locator aimShape -parent |rig|aim\n"
                             "set |rig|aim.translate 0 0 -10\n"
                             "node transform up -parent |rig\nnode locator upShape -parent |rig|up\n"
                             "set |rig|up.translate 0 5 0\n";

// A bicubic patch of 4 x 4 CVs under |patch.
const char kScenesPatch[] =
    "node transform patch\nnode nurbsSurface patchShape -parent |patch\n"
    "surface |patch|patchShape -degrees 3 3 -forms 1 1 -cvs 4 4 -knotsU 0 0 0 1 1 1 -knotsV 0 0 0 1 1 1 -points"
    " 0 0 0 1 0 1 1 1 0 0 2 1 0 1 3 1 1 1 0 1 1 0 1 1 1 1 2 1 1 0 3 1 2 0 0 1 2 1 1 1 2 0 2 1 2 1 3 1"
    " 3 1 0 1 3 0 1 1 3 1 2 1 3 0 3 1\n";
} // namespace

class ScenesTripTest : public RyxSornRoundTripTest
{
protected:
    static HScene& Scene() { return HHost::instance().scene(); }

    // The node of the name or path; a null object when there is none.
    static HObject NodeOf(const std::string& name)
    {
        std::uint64_t serial = 0;
        HNodePath path;
        std::string error;
        const HSceneNode* node = Scene().resolve(name, serial, path, error) ? Scene().node(serial) : nullptr;
        return node ? node->object() : HObject();
    }

    // The first node of the kind in the scene.
    static HObject FirstOf(HFn::Type kind)
    {
        HItDependencyNodes it(kind);
        return it.isDone() ? HObject() : it.item();
    }

    // A plug's value read through the host's getAttr.
    static std::vector<double> Values(const std::string& plug)
    {
        HDoubleArray values;
        EXPECT_TRUE(HGlobal::executeCommand("getAttr " + SornQuote(plug), values)) << plug;
        return std::vector<double>(values.begin(), values.end());
    }

    // The weights the scene's skin gives each point of the shape under the transform, for the
    // influence of that path.
    static std::vector<double> SkinWeights(const std::string& transform, const std::string& influence)
    {
        HStatus status;
        const HFnSkinCluster skin(FirstOf(HFn::kSkinCluster), &status);
        if (!status) return {};
        HDagPathArray influences;
        skin.influenceObjects(influences);
        HDagPath shape;
        EXPECT_TRUE(ExtractPath(transform.c_str(), shape));
        shape.extendToShape();
        for (unsigned k = 0; k < influences.length(); ++k)
            if (influences[k].fullPathName().str() == influence)
            {
                HDoubleArray weights;
                skin.getWeights(shape, HObject(), k, weights);
                return std::vector<double>(weights.begin(), weights.end());
            }
        return {};
    }

    // Selects the hierarchy nodes of the paths, and only them.
    static void Select(const std::vector<std::string>& paths)
    {
        std::vector<HSelectionItem> items;
        for (const std::string& text : paths)
        {
            std::uint64_t serial = 0;
            HSelectionItem item;
            std::string error;
            ASSERT_TRUE(Scene().resolve(text, serial, item.path, error)) << text << ": " << error;
            item.node = serial;
            items.push_back(item);
        }
        Scene().setSelection(items);
    }

    void ForgetLog() { std::remove(Path("ryxsornlog.txt").c_str()); }
};

// A scene counting in other units than centimetres and degrees comes back in those of the scene it
// is read into, its sizes and angles the same, and the export names each unit it does not keep.
TEST_F(ScenesTripTest, SceneUnitsAreNamedAndSizesComeBack)
{
    const struct
    {
        int distance;
        int angle;
        std::vector<std::string> named;
    } cases[] = {
        {HDistance::kInches, HAngle::kRadians,
         {"Scene: its distance unit is inches; the RYX file counts in centimetres",
          "Scene: its angle unit is radians; the RYX file counts in degrees"}},
        {HDistance::kMeters, HAngle::kDegrees, {"Scene: its distance unit is metres"}},
        {HDistance::kCentimeters, HAngle::kAngMinutes, {"Scene: its angle unit is minutes of arc"}},
        {HDistance::kCentimeters, HAngle::kDegrees, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.angle));
        ForgetLog();
        Build("units -distance " + std::to_string(c.distance) + " -angle " + std::to_string(c.angle) +
              " -time 6\nnode transform box\nset |box.translate 1 2 3\nset |box.rotate 0.5 0.25 0\n");
        const HMatrix before = RoundTripWorld("|box");
        ASSERT_TRUE(ExportTo(Path("units.ryx"))) << m_errors;
        const std::string log = Log();
        for (const std::string& line : c.named)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_EQ(Count(log, "Scene: its "), int(c.named.size())) << log;
        ASSERT_TRUE(ImportIntoNewSession(Path("units.ryx"))) << m_errors;
        EXPECT_EQ(HDistance::uiUnit(), HDistance::kCentimeters);
        EXPECT_EQ(HAngle::uiUnit(), HAngle::kDegrees);
        ExpectWorldsNear({"|box"}, {before}, "after the trip", 1e-12);
    }
}

// Every weight above 0 goes, however small, and the skin keeps its undeformed mesh's normals and
// each joint's bind matrix of its own (the tip's, set apart from the pose, too).
TEST_F(ScenesTripTest, SkinnedCylinderComesBackWithEveryWeightNormalsAndBindMatrices)
{
    Build(RoundTripData("skinned_cylinder.sorn"));
    std::vector<HVector> normals;
    const HFnMesh orig(NodeOf("|cylinder|cylinderShapeOrig"));
    for (int j = 0; j < orig.numVertices(); ++j)
        ASSERT_TRUE(orig.getVertexNormal(j, normals.emplace_back(), HSpace::kObject));
    const std::vector<double> tipBind = Values("|root|tip.bindPose");

    const RoundTripResult trip = RoundTrip(RoundTripData("skinned_cylinder.sorn"), {0.0});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> root = SkinWeights("|cylinder", "|root"), tip = SkinWeights("|cylinder", "|root|tip");
    ASSERT_EQ(root.size(), 8u);
    ASSERT_EQ(tip.size(), 8u);
    EXPECT_DOUBLE_EQ(root[3], 0.999);
    EXPECT_DOUBLE_EQ(tip[3], 0.001);
    EXPECT_DOUBLE_EQ(root[7], 0.0011);
    EXPECT_DOUBLE_EQ(tip[7], 0.9989);
    EXPECT_EQ(Values("|root|tip.bindPose"), tipBind);

    // the file's normals are the undeformed mesh's, not the bent shape's
    RyxSornReadBack read(Path("trip1.ryx"));
    ASSERT_NE(read.GetScene(), nullptr);
    ryxsdk_600::YRyxNode* cylinder = read.GetScene()->GetRootNode()->FindChild("cylinder", true);
    ASSERT_NE(cylinder, nullptr);
    ryxsdk_600::YRyxMesh* mesh = cylinder->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetNormalsMappingMode(), ryxsdk_600::YRyxLayerElement::eByControlPoint);
    for (std::size_t j = 0; j < normals.size(); ++j)
    {
        const double expected[3] = {normals[j].x, normals[j].y, normals[j].z};
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_DOUBLE_EQ(mesh->GetNormals()[j][axis], expected[axis]) << "point " << j;
    }
}

// The file keeps one bind matrix per joint: a joint whose own bind matrix is not its pose's comes
// back with the pose's, and the export names it; one that agrees is not named.
TEST_F(ScenesTripTest, JointBindMatrixApartFromItsPoseIsNamed)
{
    for (const bool apart : {false, true})
    {
        SCOPED_TRACE(apart ? "apart" : "agreeing");
        ForgetLog();
        const std::string scene =
            RoundTripData("skinned_cylinder.sorn") + (apart ? "set |root|tip.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1\n" : "");
        Build(scene);
        const std::vector<double> posed = Values("bindPose1.worldMatrix[1]");
        ASSERT_TRUE(ExportTo(Path("apart.ryx"))) << m_errors;
        EXPECT_EQ(Count(Log(), "Joint \"|root|tip\": its bindPose matrix is not the one its bind pose \"bindPose1\""),
                  apart ? 1 : 0)
            << Log();
        ASSERT_TRUE(ImportIntoNewSession(Path("apart.ryx"))) << m_errors;
        EXPECT_EQ(Values("|root|tip.bindPose"), posed);
    }
}

// Without the import's normalisation the weights stay as the file holds them, and the skin goes on
// normalising only when they sum to 1 at every point already; with it, both always.
TEST_F(ScenesTripTest, SkinNormalisesAsItsWeightsAndTheSettingSay)
{
    const struct
    {
        bool force;
        const char* change;
        double root3, tip3;
        double normalize;
    } cases[] = {
        {true, "", 0.999, 0.001, 1},
        {false, "", 0.999, 0.001, 1},
        {false, "set skin.weightList[3].weights[0] 0.5\n", 0.5, 0.001, 0},
        {true, "set skin.weightList[3].weights[0] 0.5\n", 0.5 / 0.501, 0.001 / 0.501, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.force ? "normalised, " : "as held, ") + c.change);
        Build(RoundTripData("skinned_cylinder.sorn") + c.change);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportForceWeightNormalize, c.force);
        ASSERT_TRUE(ExportTo(Path("weights.ryx"))) << m_errors;
        ASSERT_TRUE(ImportIntoNewSession(Path("weights.ryx"))) << m_errors;
        const std::vector<double> root = SkinWeights("|cylinder", "|root"), tip = SkinWeights("|cylinder", "|root|tip");
        ASSERT_EQ(root.size(), 8u);
        ASSERT_EQ(tip.size(), 8u);
        EXPECT_NEAR(root[3], c.root3, 1e-12);
        EXPECT_NEAR(tip[3], c.tip3, 1e-12);
        EXPECT_EQ(Values(HFnDependencyNode(FirstOf(HFn::kSkinCluster)).name().str() + ".normalizeWeights"),
                  std::vector<double>{c.normalize});
    }
}

// Without bind poses the skin still goes, so its mesh goes undeformed: the input shape comes back
// with its own points, not the bent ones.
TEST_F(ScenesTripTest, WithoutBindPosesTheSkinBindsItsUndeformedPoints)
{
    Build(RoundTripData("skinned_cylinder.sorn"));
    HPointArray before;
    ASSERT_TRUE(HFnMesh(NodeOf("|cylinder|cylinderShapeOrig")).getPoints(before));
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportBindPose, false);
    ASSERT_TRUE(ExportTo(Path("nopose.ryx"))) << m_errors;
    ASSERT_TRUE(ImportIntoNewSession(Path("nopose.ryx"))) << m_errors;
    EXPECT_TRUE(FirstOf(HFn::kPoseNode).isNull()) << "no bind pose went";
    HStatus status;
    const HFnSkinCluster skin(FirstOf(HFn::kSkinCluster), &status);
    ASSERT_TRUE(status);
    HObjectArray inputs;
    skin.getInputGeometry(inputs);
    ASSERT_EQ(inputs.length(), 1u);
    HPointArray after;
    ASSERT_TRUE(HFnMesh(inputs[0]).getPoints(after));
    ASSERT_EQ(after.length(), before.length());
    for (unsigned j = 0; j < before.length(); ++j)
        EXPECT_TRUE(after[j].x == before[j].x && after[j].y == before[j].y && after[j].z == before[j].z) << j;
}

// A skin that weighs no point yet comes back bound, its weights 0, and stays so.
TEST_F(ScenesTripTest, SkinWithoutWeightsComesBack)
{
    const RoundTripResult trip = RoundTrip(RoundTripData("wrapped_smoothed.sorn"), {0.0});
    ASSERT_FALSE(HasFatalFailure());
    const std::string skin = HFnDependencyNode(FirstOf(HFn::kSkinCluster)).name().str();
    ASSERT_FALSE(skin.empty()) << trip.first.listing;
    EXPECT_NE(trip.first.listing.find("connect |bone.message " + skin + ".influence[0]\n"), std::string::npos)
        << trip.first.listing;
    EXPECT_EQ(SkinWeights("|smoothed", "|bone"), std::vector<double>(4, 0.0));
}

// A cluster's bind pre-matrix comes back as it was, whatever the question about its handle's bind
// pose is answered (a batch export asks nothing).
TEST_F(ScenesTripTest, ClusterKeepsItsBindPreMatrixWhateverTheDialogsAnswer)
{
    for (const char* answer : {"", "Yes", "No"})
    {
        SCOPED_TRACE(*answer ? answer : "no dialogs");
        Build(RoundTripData("clusters.sorn") + "set hard.bindPreMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 -3 1\n");
        std::vector<std::vector<double>> expected = {Values("hard.bindPreMatrix"), Values("soft.bindPreMatrix")};
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, *answer != 0);
        if (std::string(answer) == "No")
            for (int i = 0; i < 2; ++i)
                user().queueAnswer(answer);
        user().takeFirstButtons(true);
        {
            RyxSornExport exporter;
            ASSERT_EQ(exporter.Export(Path("clusters.ryx").c_str()), HStatus::kSuccess);
        }
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
        ASSERT_TRUE(ImportIntoNewSession(Path("clusters.ryx"))) << m_errors;
        std::vector<std::vector<double>> back;
        for (HItDependencyNodes it(HFn::kCluster); !it.isDone(); it.next())
            back.push_back(Values(HFnDependencyNode(it.item()).name().str() + ".bindPreMatrix"));
        std::sort(expected.begin(), expected.end());
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, expected);
    }
}

// Pivots written as nodes of their own come back folded into the nodes they stand for when the
// import is asked to: rotate axes, joint orients and a camera's turn come back, its children stay
// under it, and a second trip changes nothing (and writes no name twice).
TEST_F(ScenesTripTest, PivotNodesFoldBackIntoTheirNodes)
{
    const struct
    {
        const char* name;
        std::string scene;
        std::vector<std::string> paths;
        const char* pivot; // the plug that holds the pivot rotation
    } cases[] = {
        {"rotate axis", "node transform box\nset |box.translate 1 2 3\nset |box.rotateAxis 0.3 0.2 0.1\n"
                        "set |box.rotate 0 0.5 0\nnode transform lid -parent |box\nset |box|lid.translate 0 1 0\n",
         {"|box", "|box|lid"}, "|box.rotateAxis"},
        {"joint orient", "node joint hip\nset |hip.jointOrient 0.2 0 0.1\nset |hip.translate 0 4 0\n"
                         "node joint knee -parent |hip\nset |hip|knee.translate 0 -2 0\n",
         {"|hip", "|hip|knee"}, "|hip.jointOrient"},
        {"camera", "node transform cam\nnode camera camShape -parent |cam\nset |cam.translate 0 1 8\n"
                   "set |cam.rotate 0.1 0.2 0\n",
         {"|cam"}, "|cam.rotateAxis"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.scene);
        const std::vector<HMatrix> worlds = RoundTripWorlds(c.paths);
        const std::vector<double> pivot = Values(c.pivot);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportPivotToNull, true);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportNullsToPivot, true);
        const RoundTripResult trip = RoundTrip(c.scene, {0.0});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(trip.first.listing.find("__P"), std::string::npos) << trip.first.listing;
        ExpectWorldsNear(c.paths, worlds, "after two trips", 1e-9);
        const std::vector<double> back = Values(c.pivot);
        ASSERT_EQ(back.size(), pivot.size());
        for (std::size_t k = 0; k < pivot.size(); ++k)
            EXPECT_NEAR(back[k], pivot[k], 1e-9) << c.pivot << " " << k;
    }
}

// A selected look-at group takes its camera, aim and up nodes with it and comes back a look-at
// group; of any other node exactly what is selected goes.
TEST_F(ScenesTripTest, SelectedLookAtGroupTakesItsCamera)
{
    Build(std::string(kScenesLookAt) + "node transform box\nnode transform lid -parent |box\n");
    Select({"|rig", "|box"});
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    ASSERT_TRUE(ExportTo(Path("selected.ryx"))) << m_errors;
    ASSERT_TRUE(ImportIntoNewSession(Path("selected.ryx"))) << m_errors;
    const std::string listing = HSceneFile::listing();
    for (const char* line : {"node lookAt rig\n", "node transform cam -parent |rig\n", "node transform aim -parent |rig\n",
                             "node transform up -parent |rig\n", "node transform box\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
    EXPECT_EQ(listing.find("lid"), std::string::npos) << listing;
}

// The nodes the file has no place for by themselves (a set, a pose, a deformer or a placement that
// acts on nothing exported, an empty shading group) are each named once; what comes back (a
// cluster with its set, group ids, the shader list) is not; of a selection, only what is selected.
TEST_F(ScenesTripTest, NodesTheFileCannotHoldAreNamed)
{
    const std::string loose = "node objectSet looseSet\nnode pose loosePose\nnode cluster looseCluster\n"
                              "node placement2d loosePlacement\nnode shadingGroup looseSG\nnode node looseNode\n";
    const std::vector<std::string> all = {"looseSet", "loosePose", "looseCluster", "loosePlacement", "looseSG",
                                          "looseNode"};
    const struct
    {
        std::vector<std::string> selected; // none: no selection
        std::vector<std::string> named;
    } cases[] = {
        {{}, all},
        {{"|plane"}, {}},
        {{"|plane", "looseSet"}, {"looseSet"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selected.size());
        ForgetLog();
        Build(RoundTripData("clusters.sorn") + loose);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, !c.selected.empty());
        if (!c.selected.empty())
        {
            std::vector<HSelectionItem> items;
            for (const std::string& name : c.selected)
            {
                HSelectionItem item;
                std::string error;
                ASSERT_TRUE(Scene().resolve(name, item.node, item.path, error)) << error;
                items.push_back(item);
            }
            Scene().setSelection(items);
        }
        ASSERT_TRUE(ExportTo(Path("loose.ryx"))) << m_errors;
        const std::string log = Log();
        for (const std::string& name : all)
        {
            const bool named = std::find(c.named.begin(), c.named.end(), name) != c.named.end();
            EXPECT_EQ(Count(log, "Node \"" + name + "\" ("), named ? 1 : 0) << name << "\n" << log;
        }
        for (const char* carried : {"softSet", "hardSet", "softGroup", "hardGroup", "defaultShaderList1", "\"soft\"",
                                    "\"hard\""})
            EXPECT_EQ(log.find(carried), std::string::npos) << carried << "\n" << log;
    }
}

// A surface without a shader goes with the default material, as a mesh does, and comes back with
// it; the export leaves no shader of its own in the scene. A textured surface's ambient colour,
// which goes grey, is named.
TEST_F(ScenesTripTest, UnshadedSurfaceGoesWithTheDefaultMaterial)
{
    Build(kScenesPatch);
    const std::string before = HSceneFile::listing();
    ASSERT_TRUE(ExportTo(Path("patch.ryx"))) << m_errors;
    EXPECT_EQ(HSceneFile::listing(), before);
    const RoundTripResult trip = RoundTrip(kScenesPatch, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(trip.first.listing.find("connect Default_Material.outColor patchSG.surfaceShader\n"), std::string::npos)
        << trip.first.listing;
    EXPECT_NE(trip.first.listing.find("member patchSG |patch\n"), std::string::npos) << trip.first.listing;
    EXPECT_EQ(trip.first.listing.find("phong1"), std::string::npos) << trip.first.listing;

    ForgetLog();
    Build(RoundTripData("surface.sorn") + "set sheetMaterial.ambientColor 0.1 0.2 0.3\n");
    ASSERT_TRUE(ExportTo(Path("surface.ryx"))) << m_errors;
    EXPECT_NE(Log().find("Shader \"sheetMaterial\" on NURBS surface \"|sheet\": textured, it goes with a grey colour "
                         "and ambient colour (the texture gives the colour), so its ambientColor comes back 0.5 "
                         "grey."),
              std::string::npos)
        << Log();
}

// An import and a new scene, again and again in one session, take no memory each: the bytes the heap
// has in use after each new scene stay what they were (the import's SDK scene, the embedded texture's
// copy, the host's nodes and its record of the commands the import ran for them all go), for a
// scene of many nodes too. Counted as the address sanitizer counts them: the C library's own count
// holds the blocks its caches keep for reuse, which change from cycle to cycle.
TEST_F(ScenesTripTest, ImportAndNewSceneCyclesTakeNoMemoryEach)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap's exact count is the address sanitizer's";
#endif
    std::string statements = "node transform grid\nnode mesh gridShape -parent |grid\nmesh |grid|gridShape -points";
    constexpr int kSide = 20;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            statements += " " + std::to_string(x) + " " + std::to_string(y) + " 0";
    statements += " -polygons";
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x)
            for (const int corner : {y * kSide + x, y * kSide + x + 1, (y + 1) * kSide + x + 1, (y + 1) * kSide + x})
                statements += (corner == y * kSide + x ? " 4 " : " ") + std::to_string(corner);
    const std::string image = Path("wood.tif");
    std::filesystem::copy_file(std::string(SORN_TEST_DATA) + "/image.tif", image);
    statements += "\nnode phong paint\nnode shadingGroup paintSG\nconnect paint.outColor paintSG.surfaceShader\n"
                  "member paintSG |grid|gridShape\nnode fileTexture wood\nset wood.fileTextureName \"" + image +
                  "\"\nconnect wood.outColor paint.color\ncurve gridX -type 1\nkey gridX 0 0\nkey gridX 1 5\n"
                  "connect gridX.output |grid.translateX\n";
    for (int i = 0; i < 100; ++i)
        statements += "node transform part" + std::to_string(i) + "\nset |part" + std::to_string(i) + ".translate " +
                      std::to_string(i) + " 0 0\n";
    Build(statements);
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = Path("grid.ryx");
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    NewSession();
    std::vector<std::size_t> heap;
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        ASSERT_TRUE(RunCommand("RYXImport -f " + SornQuote(file))) << m_errors;
        ASSERT_TRUE(RunCommand("file -f -new")) << m_errors;
        m_out.str("");
        m_err.str("");
        heap.push_back(ryxsdk_600::test::HeapBytesInUse());
    }
    // after the first cycles, which make what the session keeps once (the settings, the log's name)
    EXPECT_LE(double(heap.back()) - double(heap[2]), 1024.0 * double(heap.size() - 3))
        << heap[2] << " bytes in use after the third cycle, " << heap.back() << " after the last";
}
