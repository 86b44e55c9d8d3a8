// The export of lights and cameras, global transforms and bind poses, smooth and rigid binding and
// blend shapes: stand-in scenes exported (meshes get hand-made nodes, the steps run one by one where
// the mesh export is needed), the SDK scene checked and the written file read back.
#include "plugin/ryxsornexport.h"

#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "io/yryximporter.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "plugin/ryxsornexportrig.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxcamera.h"
#include "scene/yryxpivotreplace.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hunits.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Fixture for tests that share process-wide state: the export parameters sit in a singleton and
// the host's angle unit is static, so a value set by one test would reach the next. Tests either
// call Export for the whole path or RunSteps for the steps with hand-made mesh nodes; they then
// look at the exporter's own tree, or at the written file through Read.
class RigExportTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        YRyxFormat_Register();
        ResetExportParametersForTests();
        // Set after the reset, so that the reset cannot undo it. The tests below that count poses
        // rely on it without setting it themselves.
        RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportBindPose, true);
    }
    void TearDown() override
    {
        // The look-at test ends its loop with degrees as the internal unit, and a failed ASSERT
        // can leave it earlier. Putting radians back here covers both ways out.
        HAngle::setInternalUnit(HAngle::kRadians);
        RyxSornUserParams::Instance()->ResetExport();
        PluginTest::TearDown();
    }

    // Replaces no error handling in the caller: a failed ASSERT returns from this helper alone, so
    // the test goes on with whatever scene the host then holds. Further failures after a load
    // error are usually its consequence.
    static void LoadText(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    // A file that cannot be opened gives an empty string and no failure here; the test then fails
    // later, when it looks for nodes that never came.
    static std::string DataText(const std::string& name)
    {
        std::ifstream file(std::string(SORN_TEST_DATA) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // An SDK object's name without its "Model::" (or "Pose::") prefix.
    static std::string NameOf(YRyxObject* object)
    {
        // Null gives an empty name, so a missing link target shows up as a failed comparison
        // instead of a crash.
        return object ? object->GetNameWithoutNameSpacePrefix().ToChars() : "";
    }
    // Searches the whole tree below the parent, not just its direct children: "kid" is found from
    // the root though it hangs under "parent". Gives null when the name is missing, which callers
    // use as a test for existence.
    static RyxSornNode* Child(YRyxNode* parent, const char* name)
    {
        // The cast is unchecked. It holds for nodes the exporter's manager made; nodes read back
        // from a file are reached through ReadBack::Node, which keeps the base type.
        return static_cast<RyxSornNode*>(parent->FindChild(name, true));
    }

    // Gives every top-level mesh transform that has no node yet (but the skipped) a node with a mesh
    // of the host's points; the bare get a node without an attribute.
    static void AddMeshNodes(RyxSornExport& exporter, const std::set<std::string>& skipped,
                             const std::set<std::string>& bare = {})
    {
        for (HItDag it(HItDag::kDepthFirst); !it.isDone(); it.next())
        {
            HDagPath path;
            it.getPath(path);
            // A path of length 1 is a direct child of the world, so meshes deeper in the hierarchy
            // get no node from here. The transform's path answers hasFn for the shape below it,
            // which is why a transform can pass the mesh check.
            if (path.length() != 1 || path.apiType() != HFn::kTransform || !path.hasFn(HFn::kMesh)) continue;
            const std::string name = HFnDagNode(path).name().asChar();
            if (skipped.count(name)) continue;
            if (Child(exporter.GetRootNode(), name.c_str())) continue; // made by the mesh export
            HDagPath shapePath = path;
            shapePath.extendToShape();
            RyxSornNode* node = exporter.GetSdkManager().CreateRyxSornNode(name.c_str(), &path);
            ASSERT_NE(node, nullptr);
            // The shape index is the position of the shape among the transform's children, which
            // may also hold an intermediate shape. It has to be set: ExportShape gives no shapes
            // to a node whose index is -1, as a later test shows.
            for (unsigned i = 0; i < path.childCount(); ++i)
                if (path.child(i) == shapePath.node()) node->SetShapeIndex(int(i));
            exporter.GetRootNode()->AddChild(node);
            // Comes after AddChild, so a bare node is in the tree with its path and shape index
            // and lacks just the mesh. ExportShape then has to fetch the points from the host.
            if (bare.count(name)) continue;
            YRyxMesh* mesh = exporter.GetSdkManager().CreateYRyxMesh();
            HPointArray points;
            HFnMesh(shapePath).getPoints(points);
            // Sizes the control point array first; the loop below writes into it by index and does
            // not grow it.
            mesh->InitControlPoints(int(points.length()));
            for (unsigned i = 0; i < points.length(); ++i)
                mesh->GetControlPoints()[i] = YRyxVector4(points[i].x, points[i].y, points[i].z);
            node->SetNodeAttribute(mesh);
        }
    }
    // The export's steps up to the shapes, with mesh nodes made by hand; the log is written.
    void RunSteps(RyxSornExport& exporter, const std::set<std::string>& skipped = {},
                  const std::set<std::string>& bare = {})
    {
        {
            // The log lives in the inner scope so that it is closed before a test reads it with
            // Log(). The exporter outlives it, hence the SetLog(nullptr) at the end of the scope:
            // without it the exporter would keep a pointer to a destroyed object.
            RyxLogFile log("ryxsornlog.txt", "rig", false, true);
            exporter.SetLog(&log);
            exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
            exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
            // the skipped stand for meshes left out of the export: taken out of the tree
            for (const std::string& name : skipped)
                if (RyxSornNode* made = Child(exporter.GetRootNode(), name.c_str()))
                    if (YRyxNode* parent = made->GetParent()) parent->RemoveChild(made);
            // The skipped names are passed on as well, since this step makes a node for any
            // top-level mesh without one and would put back those just removed.
            AddMeshNodes(exporter, skipped, bare);
            exporter.ExportTransform(exporter.GetRootNode());
            // Global transforms build on the local ones, so this follows ExportTransform. It
            // precedes the binding because links store global matrices, such as the associate
            // model's, which the rigid test checks.
            exporter.ExtractGlobalTransforms(exporter.GetRootNode());
            exporter.ExportRigidBinding(exporter.GetRootNode());
            // Runs with the parameter on in the pivot test alone. The nodes it inserts around a
            // joint must be in the tree before the smooth binding, as that test expects pose
            // entries for them.
            if (RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportPivotToNull))
                ReplacePivotExport(exporter.GetRootNode(), YRyxNode::eSourceSet, exporter.GetSdkManager());
            exporter.ExportSmoothBinding();
            exporter.ExportShape(exporter.GetRootNode());
            exporter.SetLog(nullptr);
        }
    }

    // The file read into a scene of a manager of its own.
    struct ReadBack
    {
        // Owns the scene and the nodes in it. Pointers taken from Node are good only while the
        // ReadBack lives, so tests hold it in a local variable instead of chaining calls on a
        // temporary.
        std::unique_ptr<YRyxSdkManager> manager = std::make_unique<YRyxSdkManager>();
        YRyxScene* scene = nullptr;
        // Gives null for a name the file does not hold. Several tests go straight on to the camera
        // or the default take, so a missing node there ends in a crash and not in a failed check.
        YRyxNode* Node(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }
    };
    static std::unique_ptr<ReadBack> Read(const std::string& file)
    {
        auto read = std::make_unique<ReadBack>();
        read->scene = read->manager->CreateYRyxScene();
        YRyxImporter* importer = read->manager->CreateYRyxImporter();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failed import the scene comes back all the same, possibly empty.
        EXPECT_TRUE(importer->Initialize(file.c_str())) << file;
        EXPECT_TRUE(importer->Import(*read->scene)) << importer->GetLastErrorString();
        read->manager->DestroyYRyxImporter(importer);
        return read;
    }
    // Not a plain getter: it makes "Take 001" the node's current take and leaves it so. Null means
    // either no node or no such take, and a test that expects animation asserts against it.
    static YRyxTakeNode* TakeOne(YRyxNode* node)
    {
        return node && node->SetCurrentTakeNode("Take 001") ? node->GetCurrentTakeNode() : nullptr;
    }
    // Keeps the order in which the dialogs were shown, so a test can compare a whole sequence of
    // warnings and not just their number.
    static std::vector<HRecordEntry> DialogsTitled(const std::string& title)
    {
        std::vector<HRecordEntry> out;
        for (const HRecordEntry& dialog : dialogs())
            if (dialog.title == title) out.push_back(dialog);
        return out;
    }
};

// --- lights and cameras ---

TEST_F(RigExportTest, LightsOfEachKindWithDefaultsAndAnimatedColourConeAndIntensity)
{
    HSceneBuilder::shaped(HFn::kSpotLight, "spot");
    // 0.6981317 radians is 40 degrees, the value expected in the default take. The intensity below
    // goes out as a percentage: 1.5 becomes 150.
    ASSERT_TRUE(HSceneBuilder::set("spotShape.coneAngle", {0.6981317007977318}));
    ASSERT_TRUE(HSceneBuilder::set("spotShape.intensity", {1.5}));
    HSceneBuilder::animate("spotShape.colorG", {{0.0, 0.0}, {1.0, 1.0}});
    HSceneBuilder::shaped(HFn::kSpotLight, "cone");
    // The cone angle is animated in radians; its second key, 1.0, must come out as 57.29578
    // degrees. So keys are converted as the default value is.
    HSceneBuilder::animate("coneShape.coneAngle", {{0.0, 0.5}, {1.0, 1.0}});
    HSceneBuilder::shaped(HFn::kPointLight, "bulb");
    HSceneBuilder::animate("bulbShape.intensity", {{0.0, 1.0}, {1.0, 2.0}});
    HSceneBuilder::shaped(HFn::kDirectionalLight, "sun");
    HSceneBuilder::animate("sunShape.colorR", {{0.0, 0.2}, {1.0, 0.8}});
    HSceneBuilder::shaped(HFn::kPointLight, "still");

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("lights.ryx").c_str()), HStatus::kSuccess);
    // The one take is the default take. A light with nothing animated must not get a "Take 001",
    // or a reader would find an empty take.
    EXPECT_EQ(Child(exporter.GetRootNode(), "still")->GetTakeNodeCount(), 1) << "nothing animates";

    auto read = Read(Path("lights.ryx"));
    YRyxTakeNode* spotDefaults = read->Node("spot")->GetDefaultTakeNode();
    EXPECT_NEAR(spotDefaults->GetLightConeAngle()->GetValue(), 40.0, 1e-4);
    EXPECT_NEAR(spotDefaults->GetLightIntensity()->GetValue(), 150.0, 1e-4);
    EXPECT_EQ(spotDefaults->GetLightFog()->GetValue(), 0.0f);

    // only what animates gets keys in Take 001
    YRyxTakeNode* spot = TakeOne(read->Node("spot"));
    ASSERT_NE(spot, nullptr);
    // One animated channel is enough to create the take, but the others stay without keys in it,
    // even the intensity and cone angle that were set to values of their own.
    EXPECT_EQ(spot->GetColorG()->KeyGetCount(), 2);
    EXPECT_EQ(spot->GetColorR()->KeyGetCount(), 0);
    EXPECT_EQ(spot->GetLightIntensity()->KeyGetCount(), 0);
    EXPECT_EQ(spot->GetLightConeAngle()->KeyGetCount(), 0);

    YRyxTakeNode* cone = TakeOne(read->Node("cone"));
    ASSERT_NE(cone, nullptr);
    ASSERT_EQ(cone->GetLightConeAngle()->KeyGetCount(), 2);
    EXPECT_NEAR(cone->GetLightConeAngle()->KeyGetValue(1), 57.29578, 1e-3);

    YRyxTakeNode* bulb = TakeOne(read->Node("bulb"));
    ASSERT_NE(bulb, nullptr);
    ASSERT_EQ(bulb->GetLightIntensity()->KeyGetCount(), 2);
    // The factor of 100 applies to intensity keys too: 2.0 becomes 200.
    EXPECT_NEAR(bulb->GetLightIntensity()->KeyGetValue(1), 200.0, 1e-4);

    YRyxTakeNode* sun = TakeOne(read->Node("sun"));
    ASSERT_NE(sun, nullptr);
    ASSERT_EQ(sun->GetColorR()->KeyGetCount(), 2);
    // Colours are not scaled: the key of 0.2 stays 0.2, unlike an intensity key.
    EXPECT_NEAR(sun->GetColorR()->KeyGetValue(0), 0.2, 1e-6);
}

// Three equal keys make a curve that never changes. Without the reduction the light has the
// default take and "Take 001", so 2 takes; with it the curve goes, and as no other channel
// animates the take goes too, leaving 1.
TEST_F(RigExportTest, ConstantKeyReductionLeavesAFlatLightWithoutTakeOne)
{
    HSceneBuilder::shaped(HFn::kPointLight, "flat");
    HSceneBuilder::animate("flatShape.colorB", {{0.0, 0.5}, {1.0, 0.5}, {2.0, 0.5}});
    for (bool reduce : {false, true})
    {
        // The parameter is set in both rounds and the exporter is new in each, so the second count
        // owes nothing to nodes or takes of the first.
        RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, reduce);
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("flat.ryx").c_str()), HStatus::kSuccess);
        RyxSornNode* flat = Child(exporter.GetRootNode(), "flat");
        EXPECT_EQ(flat->GetTakeNodeCount(), reduce ? 1 : 2) << reduce;
    }
}

// Checks how host film fits map to aperture modes, how clip planes are held to valid ranges and
// how the field of view follows from film and focal length. All cameras go through a single
// export, so names must be unique.
TEST_F(RigExportTest, CameraFilmFitsPlanesAndProjection)
{
    // The fit is the host's value (0 fill, 1 horizontal, 2 vertical, 3 overscan) and the mode the
    // file's (0 horizontal and vertical, 1 horizontal, 2 vertical). Overscan has no counterpart,
    // so the film's shape decides: 1.417 by 0.945 is wide and gives 1, the same film turned
    // upright gives 2.
    struct Case
    {
        const char* name;
        int fit;
        double width;
        double height;
        int mode;
    };
    const Case cases[] = {
        // "fill" is the file's horizontal-and-vertical mode, whatever the film's shape
        {"fillWide", 0, 1.417, 0.945, 0},     {"fillTall", 0, 0.945, 1.417, 0}, {"horizontal", 1, 0.945, 1.417, 1},
        {"vertical", 2, 1.417, 0.945, 2},     {"overWide", 3, 1.417, 0.945, 1}, {"overTall", 3, 0.945, 1.417, 2},
    };
    for (const Case& c : cases)
    {
        HSceneBuilder::shaped(HFn::kCamera, c.name);
        const std::string shape = std::string(c.name) + "Shape.";
        ASSERT_TRUE(HSceneBuilder::set(shape + "filmFit", {double(c.fit)}));
        ASSERT_TRUE(HSceneBuilder::set(shape + "horizontalFilmAperture", {c.width}));
        ASSERT_TRUE(HSceneBuilder::set(shape + "verticalFilmAperture", {c.height}));
    }
    HSceneBuilder::shaped(HFn::kCamera, "planes");
    // A near plane below 0 is raised to 0.01, while the far plane of 1000.7 lies in range and must
    // pass through with its fraction.
    ASSERT_TRUE(HSceneBuilder::set("planesShape.nearClipPlane", {-1.0}));
    ASSERT_TRUE(HSceneBuilder::set("planesShape.farClipPlane", {1000.7}));
    HSceneBuilder::shaped(HFn::kCamera, "far");
    // Far above what the camera accepts, so the read-back value is the limit of 600000, not 1e12.
    ASSERT_TRUE(HSceneBuilder::set("farShape.farClipPlane", {1e12}));
    ASSERT_TRUE(HSceneBuilder::set("farShape.orthographic", {1.0}));
    HSceneBuilder::shaped(HFn::kCamera, "behind");
    ASSERT_TRUE(HSceneBuilder::set("behindShape.farClipPlane", {-5.0}));

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("cameras.ryx").c_str()), HStatus::kSuccess);
    auto read = Read(Path("cameras.ryx"));
    for (const Case& c : cases)
    {
        YRyxCamera* camera = read->Node(c.name)->GetCamera();
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_EQ(int(camera->GetApertureMode()), c.mode) << c.name;
        EXPECT_NEAR(camera->GetApertureWidth(), c.width, 1e-9) << c.name;
        EXPECT_NEAR(camera->GetApertureHeight(), c.height, 1e-9) << c.name;
    }
    YRyxCamera* planes = read->Node("planes")->GetCamera();
    EXPECT_DOUBLE_EQ(planes->GetNearPlane(), 0.01);
    EXPECT_DOUBLE_EQ(planes->GetFarPlane(), 1000.7) << "not cut to a whole number";
    EXPECT_EQ(int(planes->GetProjectionType()), int(YRyxCamera::ePerspective));
    EXPECT_NEAR(planes->GetFocalLength(), 35.0, 1e-9);
    YRyxCamera* far = read->Node("far")->GetCamera();
    // held to the camera's own limit
    EXPECT_DOUBLE_EQ(far->GetFarPlane(), 600000.0);
    EXPECT_EQ(int(far->GetProjectionType()), int(YRyxCamera::eOrthographic));
    // a negative far plane counts as 0, then the near plane (0.1) pushes it out
    EXPECT_DOUBLE_EQ(read->Node("behind")->GetCamera()->GetFarPlane(), 0.1);

    // the default field of view follows the film and the focal length: 1.417 in wide at 35 mm
    EXPECT_NEAR(read->Node("horizontal")->GetDefaultTakeNode()->GetCameraFieldOfView()->GetValue(), 37.85, 0.01);
    // The angle is twice the arc tangent of half the film width over the focal length. A film
    // 1.417 in wide is 35.99 mm, so 2 * atan(35.99 / 70) is 54.43 degrees. The "horizontal"
    // camera's film is 0.945 in wide, 24.00 mm, and 2 * atan(24.00 / 70) is the 37.85 checked
    // before.
    EXPECT_NEAR(Child(exporter.GetRootNode(), "overWide")->GetDefaultTakeNode()->GetCameraFieldOfView()->GetValue(),
                54.43, 0.01);
    // in the horizontal-and-vertical mode both angles, which a reader takes in that mode, are the film's
    YRyxTakeNode* fill = read->Node("fillWide")->GetDefaultTakeNode();
    // The X angle comes from the width of 1.417 in and the Y angle from the height of 0.945 in,
    // each at 35 mm.
    EXPECT_NEAR(fill->GetCameraFieldOfViewX()->GetValue(), 54.43, 0.01);
    EXPECT_NEAR(fill->GetCameraFieldOfViewY()->GetValue(), 37.85, 0.01);
    // the overscan cameras are named in the export's messages
    const std::string log = Log();
    // Each line names the camera by its full host path and says which fit it comes back with,
    // matching modes 1 and 2 in the table of cases.
    for (const char* line : {"\tCamera \"|overWide\": the RYX file has no film fit \"overscan\"; it comes back with the "
                             "horizontal fit.\n",
                             "\tCamera \"|overTall\": the RYX file has no film fit \"overscan\"; it comes back with the "
                             "vertical fit.\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Tries the modifier by itself, without a scene, in its floating-point and integer forms.
TEST_F(RigExportTest, FocalLengthModifierTurnsMillimetresIntoDegrees)
{
    // The arguments are film width and height in millimetres, the squeeze ratio and the aperture
    // mode. Mode 2 measures along the height; modes 1 and 0 along the width. The squeeze
    // multiplies the width: 2 * atan(2 * 35.99 / 70) is 91.60 degrees.
    RyxFocalLengthToFOVModifier horizontal(1.417 * 25.4, 0.945 * 25.4, 1.0, 1);
    RyxFocalLengthToFOVModifier vertical(1.417 * 25.4, 0.945 * 25.4, 1.0, 2);
    RyxFocalLengthToFOVModifier squeezed(1.417 * 25.4, 0.945 * 25.4, 2.0, 0);
    EXPECT_NEAR(horizontal.Modify(35.0), 54.43, 0.01);
    EXPECT_NEAR(vertical.Modify(35.0), 37.85, 0.01);
    EXPECT_NEAR(squeezed.Modify(35.0), 91.60, 0.01);
    // With the focal length at 0 the ratio grows without bound and its arc tangent is 90 degrees,
    // so the full angle is 180 and not an error.
    EXPECT_DOUBLE_EQ(horizontal.Modify(0.0), 180.0);
    EXPECT_FLOAT_EQ(horizontal.Modify(35.0f), float(horizontal.Modify(35.0)));
    // The integer forms drop the fraction of 54.43. This value does not tell cutting from
    // rounding, as both give 54.
    EXPECT_EQ(horizontal.Modify(35), 54);
    EXPECT_EQ(horizontal.Modify(35L), 54L);
    EXPECT_EQ(horizontal.Modify(35u), 54u);
    // no film and no focal length: not a number, which the integer forms give as 0
    RyxFocalLengthToFOVModifier empty(0.0, 0.0, 1.0, 1);
    // 0 / 0 has no value, so the floating-point form gives NaN. Converting NaN to an integer is
    // undefined in C++, which is why the integer forms need a defined answer of their own.
    EXPECT_TRUE(std::isnan(empty.Modify(0.0)));
    EXPECT_EQ(empty.Modify(0), 0);
    EXPECT_EQ(empty.Modify(0u), 0u);
    // the base passes values through
    RyxModifier plain;
    EXPECT_EQ(plain.Modify(7), 7);
    EXPECT_EQ(plain.Modify(2.5), 2.5);
}

// The focal length channel goes out as field of view, key by key: 35 mm gives 54.43 degrees and 0
// mm gives 180. The second half switches the aperture mode on the finished node and exports the
// camera curves once more to see which channels are filled.
TEST_F(RigExportTest, AnimatedFocalLengthBecomesFieldOfViewCurves)
{
    HSceneBuilder::shaped(HFn::kCamera, "zoom"); // horizontal film fit: aperture mode 1
    HSceneBuilder::animate("zoomShape.focalLength", {{0.0, 35.0}, {1.0, 0.0}}, HFnAnimCurve::kTangentLinear);
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("zoom.ryx").c_str()), HStatus::kSuccess);
    auto read = Read(Path("zoom.ryx"));
    YRyxTakeNode* take = TakeOne(read->Node("zoom"));
    ASSERT_NE(take, nullptr);
    ASSERT_EQ(take->GetCameraFieldOfView()->KeyGetCount(), 2);
    EXPECT_NEAR(take->GetCameraFieldOfView()->KeyGetValue(0), 54.43, 0.01);
    EXPECT_NEAR(take->GetCameraFieldOfView()->KeyGetValue(1), 180.0, 1e-4);
    EXPECT_EQ(take->GetCameraFieldOfViewX()->KeyGetCount(), 0);
    EXPECT_EQ(take->GetCameraFieldOfViewY()->KeyGetCount(), 0);

    // aperture mode 0 fills the horizontal and vertical channels, never FieldOfView
    RyxSornNode* zoom = Child(exporter.GetRootNode(), "zoom");
    zoom->GetCamera()->SetApertureMode(YRyxCamera::eHorizontalAndVertical);
    // The first export left keys in the plain field of view channel of this take. Removing the
    // take makes ExportCameraCurves build a fresh one; with the old take still there, the final
    // check for 0 keys in that channel could not hold.
    zoom->RemoveTakeNode("Take 001");
    // Camera information is looked up by the host's full path, with its leading bar, and not by
    // the node's name.
    YSornExportCameraInfo* info = exporter.GetCameraInfo("|zoom");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(exporter.ExportCameraCurves(zoom, info));
    // ExportCameraCurves leaves the take it filled as the current one, so it is read without
    // TakeOne; the name check makes sure it is not the default take.
    YRyxTakeNode* both = zoom->GetCurrentTakeNode();
    ASSERT_STREQ(both->GetName(), "Take 001");
    ASSERT_EQ(both->GetCameraFieldOfViewX()->KeyGetCount(), 2);
    ASSERT_EQ(both->GetCameraFieldOfViewY()->KeyGetCount(), 2);
    EXPECT_NEAR(both->GetCameraFieldOfViewX()->KeyGetValue(0), 54.43, 0.01);
    EXPECT_NEAR(both->GetCameraFieldOfViewY()->KeyGetValue(0), 37.85, 0.01);
    EXPECT_EQ(both->GetCameraFieldOfView()->KeyGetCount(), 0);
}

// Roll is the twist with its sign turned: 0.5 radians becomes -28.6479 degrees. The scene is built
// once and exported under both internal units.
TEST_F(RigExportTest, LookAtTwistGivesTheRollInEitherInternalUnit)
{
    HSceneBuilder::lookAtCamera("rig");
    ASSERT_TRUE(HSceneBuilder::set("rig.twist", {0.5}));
    HSceneBuilder::lookAtCamera("spin");
    HSceneBuilder::animate("spin.twist", {{0.0, 0.0}, {1.0, 0.5}}, HFnAnimCurve::kTangentLinear);
    HSceneBuilder::shaped(HFn::kCamera, "plain");

    // The last key depends on the unit while the default roll does not. With radians the key 0.5
    // is converted to -28.6479; with degrees it is taken to be in degrees already and merely
    // negated, -0.5.
    struct Case
    {
        HAngle::Unit unit;
        double lastKey;
    };
    for (const Case& c : {Case{HAngle::kRadians, -28.6479}, Case{HAngle::kDegrees, -0.5}})
    {
        // Must be set before the export, which reads the unit while it converts the curves. The
        // value stays in force after the loop until TearDown resets it.
        HAngle::setInternalUnit(c.unit);
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("roll.ryx").c_str()), HStatus::kSuccess);
        YRyxNode* root = exporter.GetRootNode();
        RyxSornNode* rigCamera = Child(root, "rigCamera");
        EXPECT_NEAR(rigCamera->GetDefaultTakeNode()->GetCameraRoll()->GetValue(), -28.6479, 1e-3);
        // The look-at rig's aim and up nodes become the camera's target and up target. They are
        // compared as pointers, so they must be the very nodes in the exported tree.
        EXPECT_EQ(rigCamera->GetTarget(), Child(root, "rigAim"));
        EXPECT_EQ(rigCamera->GetTargetUp(), Child(root, "rigUp"));
        EXPECT_EQ(Child(root, "plain")->GetDefaultTakeNode()->GetCameraRoll()->GetValue(), 0.0f);
        EXPECT_EQ(Child(root, "plain")->GetTakeNodeCount(), 1);

        YRyxTakeNode* spin = TakeOne(Child(root, "spinCamera"));
        ASSERT_NE(spin, nullptr);
        ASSERT_EQ(spin->GetCameraRoll()->KeyGetCount(), 2);
        EXPECT_NEAR(spin->GetCameraRoll()->KeyGetValue(1), c.lastKey, 1e-3) << c.unit;
    }
}

// --- global transforms ---

TEST_F(RigExportTest, GlobalTransformsComposeParentsMirrorsAndQuarterTurns)
{
    // The child's offset is scaled by its parent: 10 + 2 * 1 puts "kid" at x 12, and with its own
    // scale of 1 it has a global scale of 2.
    const HDagPath parent = HSceneBuilder::transform("parent");
    HSceneBuilder::setTRS(parent, {10, 0, 0}, {0, 0, 0}, {2, 2, 2});
    HSceneBuilder::setTRS(HSceneBuilder::transform("kid", parent), {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    // A mirror on one axis comes back as a mirror on all three plus a half turn. Scaling by (-1,
    // -1, -1) and turning 180 degrees about X flips Y and Z back, which leaves just X mirrored, so
    // (180, 0, 0) with (-1, -1, -1) is the same transform.
    HSceneBuilder::setTRS(HSceneBuilder::transform("mirror"), {0, 0, 0}, {0, 0, 0}, {-1, 1, 1});
    // The camera and the lights have no rotation of their own, so the angles expected of them are
    // quarter turns the export adds: 90 about Y for the camera, 90 about X for spot and
    // directional lights, none for a point light.
    HSceneBuilder::shaped(HFn::kCamera, "camera");
    HSceneBuilder::shaped(HFn::kSpotLight, "spot");
    HSceneBuilder::shaped(HFn::kDirectionalLight, "sun");
    HSceneBuilder::shaped(HFn::kPointLight, "bulb");

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("globals.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    struct Case
    {
        const char* name;
        YgeTVector t;
        YgeRVector r;
        YgeSVector s;
    };
    const Case cases[] = {
        {"kid", {12, 0, 0}, {0, 0, 0}, {2, 2, 2}},     {"mirror", {0, 0, 0}, {180, 0, 0}, {-1, -1, -1}},
        {"camera", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},  {"spot", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}},
        {"sun", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}},     {"bulb", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        RyxSornNode* node = Child(root, c.name);
        ASSERT_NE(node, nullptr) << c.name;
        const YgeTVector& t = node->GetGlobalTranslation();
        const YgeRVector& r = node->GetGlobalRotation();
        const YgeSVector& s = node->GetGlobalScaling();
        EXPECT_NEAR(t.X, c.t.X, 1e-9) << c.name;
        EXPECT_NEAR(t.Y, c.t.Y, 1e-9) << c.name;
        // Taken without its sign because 180 and -180 degrees are the same half turn, and the
        // matrix split may give either one.
        EXPECT_NEAR(std::fabs(r.X), c.r.X, 1e-6) << c.name;
        EXPECT_NEAR(r.Y, c.r.Y, 1e-6) << c.name;
        EXPECT_NEAR(r.Z, c.r.Z, 1e-6) << c.name;
        EXPECT_NEAR(s.X, c.s.X, 1e-9) << c.name;
        EXPECT_NEAR(s.Y, c.s.Y, 1e-9) << c.name;
        EXPECT_NEAR(s.Z, c.s.Z, 1e-9) << c.name;
    }
}

// --- smooth binding and bind poses ---

TEST_F(RigExportTest, SkinClusterGivesLinksOfEveryWeightAndItsBindPose)
{
    LoadText(DataText("skinned_cylinder.sorn"));
    RyxSornExport exporter;
    RunSteps(exporter);
    ASSERT_EQ(exporter.WriteRyxFile(Path("skin.ryx").c_str()), HStatus::kSuccess);
    // Both joints carry a bind matrix, so the export has nothing to ask. Compare the test of a
    // missing bind matrix, where the same question appears.
    EXPECT_TRUE(DialogsTitled("RYX Export Question").empty());

    RyxSornNode* cylinder = Child(exporter.GetRootNode(), "cylinder");
    YRyxGeometry* geometry = cylinder->GetGeometry();
    ASSERT_EQ(geometry->GetLinkCount(), 2);
    struct Expected
    {
        const char* influence;
        std::vector<std::pair<int, double>> points;
        double bindY;
    };
    // every weight above 0 goes, 0.001 as well as 0.0011; a point an influence does not weigh is left out
    const Expected expected[] = {
        {"root", {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 0.999}, {7, 0.0011}}, 0.0},
        {"tip", {{3, 0.001}, {4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 0.9989}}, 1.0},
    };
    for (int i = 0; i < 2; ++i)
    {
        // Links come in the order of the skin's influences, so the index alone pairs them with the
        // expected entries.
        YRyxLink* link = geometry->GetLink(i);
        ASSERT_EQ(NameOf(link->GetLink()), expected[i].influence);
        EXPECT_EQ(link->GetLinkMode(), YRyxLink::eNormalize);
        // Indices and weights are gathered into pairs so that a single comparison covers count,
        // order and values. Equality is exact: the weights must be carried over without rounding.
        std::vector<std::pair<int, double>> points;
        for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
            points.emplace_back(link->GetControlPointIndices()[k], link->GetControlPointWeights()[k]);
        EXPECT_EQ(points, expected[i].points) << expected[i].influence;
        YRyxXMatrix bind;
        link->GetTransformLinkMatrix(bind);
        // Row 3 of the matrix holds the translation, so (3, 1) is the joint's height when it was
        // bound: 0 for "root", 1 for "tip".
        EXPECT_DOUBLE_EQ(bind.Get(3, 1), expected[i].bindY);
        YRyxXMatrix geometryMatrix;
        link->GetTransformMatrix(geometryMatrix);
        EXPECT_DOUBLE_EQ(geometryMatrix.Get(3, 0), 2.0) << "the skin's geomMatrix";
    }

    // the host's bind pose the skin is bound with, as it is: its two members; the geometry, no
    // member of it, has its matrix in the links
    auto read = Read(Path("skin.ryx"));
    ASSERT_EQ(read->scene->GetPoseCount(), 1);
    YRyxPose* pose = read->scene->GetPose(0);
    EXPECT_EQ(NameOf(pose), "bindPose1");
    EXPECT_TRUE(pose->IsBindPose());
    ASSERT_EQ(pose->GetCount(), 2);
    // Find gives a negative index for a node that is not in the pose. Looking up the index first
    // matters, as GetMatrix takes it as it is.
    EXPECT_LT(pose->Find("Model::cylinder"), 0);
    ASSERT_GE(pose->Find("Model::tip"), 0);
    // Element 13 of the flat array is row 3, column 1: the same Y translation the link test reads
    // with Get(3, 1).
    EXPECT_DOUBLE_EQ(pose->GetMatrix(pose->Find("Model::tip")).mData[13], 1.0);
    EXPECT_GE(pose->Find("Model::root"), 0);
}

// A mesh of more points than the export reads at once: every influence's links over all of them.
TEST_F(RigExportTest, SkinOfManyPointsGivesEachInfluenceItsPointsInOrder)
{
    constexpr int kRigManyPoints = 600;
    std::ostringstream text;
    // Each joint gets its own bind matrix, at height 0 and 1. Without one the export would stop to
    // ask about the bind pose.
    for (int k = 0; k < 2; ++k)
        text << "node joint j" << k << "\nattr |j" << k << " bindPose matrix\nset |j" << k
             << ".bindPose 1 0 0 0 0 1 0 0 0 0 1 0 " << k << " 0 0 1\n";
    std::ostringstream mesh;
    mesh << " -points";
    // Lays the points out in rows of 25: point 30, for example, is at x 5, y 1. The polygons below
    // take three points in a row each, 200 triangles that use all 600 points once.
    for (int p = 0; p < kRigManyPoints; ++p)
        mesh << ' ' << p % 25 << ' ' << p / 25 << " 0";
    mesh << " -polygons";
    for (int p = 0; p + 2 < kRigManyPoints; p += 3)
        mesh << " 3 " << p << ' ' << p + 1 << ' ' << p + 2;
    // The influences are connected at 0 and 3, leaving a gap. The weights of j1 therefore sit at
    // weights[3], while its link is the second one: index in the host and index of the link must
    // not be mixed up.
    text << "node transform many\nnode mesh manyShape -parent |many\nnode mesh manyOrig -parent |many\n"
         << "set |many|manyOrig.intermediateObject 1\nmesh |many|manyOrig" << mesh.str() << "\nmesh |many|manyShape"
         << mesh.str() << "\nnode skinCluster manySkin\nconnect |many|manyOrig.outMesh manySkin.input[0].inputGeometry\n"
         << "connect manySkin.outputGeometry[0] |many|manyShape.inMesh\nconnect |j0.message manySkin.influence[0]\n"
         << "connect |j1.message manySkin.influence[3]\n";
    // point p: j0 weighs (p mod 5) / 4, j1 the rest
    for (int p = 0; p < kRigManyPoints; ++p)
        text << "set manySkin.weightList[" << p << "].weights[0] " << (p % 5) * 0.25 << "\nset manySkin.weightList["
             << p << "].weights[3] " << 1.0 - (p % 5) * 0.25 << "\n";
    LoadText(text.str());
    RyxSornExport exporter;
    RunSteps(exporter);
    YRyxGeometry* geometry = Child(exporter.GetRootNode(), "many")->GetGeometry();
    ASSERT_EQ(geometry->GetLinkCount(), 2);
    for (int j = 0; j < 2; ++j)
    {
        YRyxLink* link = geometry->GetLink(j);
        EXPECT_EQ(NameOf(link->GetLink()), "j" + std::to_string(j));
        std::vector<std::pair<int, double>> points, expected;
        for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
            points.emplace_back(link->GetControlPointIndices()[k], link->GetControlPointWeights()[k]);
        // A weight of 0 gives no entry, so j0 lacks the points with p mod 5 equal to 0 and j1
        // those with 4, leaving 480 pairs each. Point 7, for instance, is in both lists at 0.5.
        // Quarters survive the trip through the scene text exactly, so the comparison can be
        // exact.
        for (int p = 0; p < kRigManyPoints; ++p)
            if (p % 5 != (j == 0 ? 0 : 4)) expected.emplace_back(p, j == 0 ? (p % 5) * 0.25 : 1.0 - (p % 5) * 0.25);
        EXPECT_EQ(points, expected) << j;
    }
}

// With pivots exported as nodes, a joint's orient moves to a node before it and its rotate axis to
// one after it. The pose must then hold the joint and both inserted nodes, in such a way that the
// chain still ends at the host's bind matrix.
TEST_F(RigExportTest, InsertedPivotNodesGetPoseEntriesAroundTheirJoint)
{
    LoadText(DataText("skinned_cylinder.sorn") + "set |root|tip.jointOrient 0 0 0.5\nset |root|tip.rotateAxis 0.3 0 0\n");
    // Makes RunSteps call ReplacePivotExport, which creates the "tip__Pre_" and "tip__Post_" nodes
    // looked up below.
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportPivotToNull, true);
    RyxSornExport exporter;
    RunSteps(exporter);
    ASSERT_EQ(exporter.GetScene()->GetPoseCount(), 1);
    YRyxPose* pose = exporter.GetScene()->GetPose(0);
    const int tip = pose->Find("Model::tip");
    const int pre = pose->Find("Model::tip__Pre_");
    const int post = pose->Find("Model::tip__Post_");
    ASSERT_GE(tip, 0);
    ASSERT_GE(pre, 0);
    ASSERT_GE(post, 0);
    // The two joints of the host's bind pose plus the two inserted nodes; "root" has no pivots to
    // move, so it gets none.
    EXPECT_EQ(pose->GetCount(), 4);
    // the joint's entry lacks its post-rotation; the post node's entry puts it back: the host's
    // bind matrix, a translation by (0, 1, 0)
    const YRyxMatrix& back = pose->GetMatrix(post);
    // In the flat 4 by 4 array the diagonal is at 0, 5, 10 and 15, the multiples of 5; 13 is the Y
    // translation.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.mData[i], i == 13 ? 1.0 : (i % 5 == 0 ? 1.0 : 0.0), 1e-9) << i;
    // Element 6 is row 1, column 2, the sine part of a turn about X. Taking the rotate axis of 0.3
    // radians out leaves about 0.296 there, whatever its sign, well above the bound.
    EXPECT_GT(std::fabs(pose->GetMatrix(tip).mData[6]), 0.1) << "without the post-rotation";
    EXPECT_NEAR(pose->GetMatrix(pre).mData[13], 1.0, 1e-9);
    // the joint's link takes its pose matrix
    YRyxGeometry* geometry = Child(exporter.GetRootNode(), "cylinder")->GetGeometry();
    YRyxXMatrix bind;
    // Link 1 belongs to "tip", the second influence. Get(1, 2) and element 6 are the same place,
    // so the link and the pose must agree on the missing rotation.
    geometry->GetLink(1)->GetTransformLinkMatrix(bind);
    EXPECT_NEAR(bind.Get(1, 2), pose->GetMatrix(tip).mData[6], 1e-9);
}

// A joint without a bind matrix, rigidly bound to a (cluster handle under it) and smooth-bound to b.
const char* const kRigNoBindPoseScene = R"(node joint j1
set |j1.translate 0 3 0
node clusterHandle j1Handle -parent |j1
node transform a
node mesh aShape -parent |a
node mesh aShapeOrig -parent |a
set |a|aShapeOrig.intermediateObject 1
mesh |a|aShapeOrig -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
mesh |a|aShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node jointCluster aCluster
connect |j1|j1Handle.message aCluster.handle
connect |a|aShapeOrig.outMesh aCluster.input[0].inputGeometry
connect aCluster.outputGeometry[0] |a|aShape.inMesh
node groupId aGroup
connect aGroup.groupId aCluster.input[0].groupId
node objectSet aSet
connect aCluster.message aSet.usedBy[0]
member aSet |a|aShape -vertices 0 1 2
node transform b
node mesh bShape -parent |b
node mesh bShapeOrig -parent |b
set |b|bShapeOrig.intermediateObject 1
mesh |b|bShapeOrig -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
mesh |b|bShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node skinCluster bSkin
connect |b|bShapeOrig.outMesh bSkin.input[0].inputGeometry
connect bSkin.outputGeometry[0] |b|bShape.inMesh
connect |j1.message bSkin.influence[0]
set bSkin.weightList[0].weights[0] 1
set bSkin.weightList[1].weights[0] 1
set bSkin.weightList[2].weights[0] 1
)";

// One joint without a bind matrix serves two bindings. The export has to settle what to use for it
// once, then apply the answer to both, whether it came from the user or from the setting that
// turns dialogs off.
TEST_F(RigExportTest, MissingBindMatrixAsksOnceAndKeepsTheAnswer)
{
    struct Case
    {
        const char* answer; // null: dialogs off
        int poses;
        const char* logged;
    };
    const Case cases[] = {
        {"Yes", 2, "Used the DAG node current transform."},
        {"No", 0, "User aborted the export of bind poses."},
        {nullptr, 0, "Could not retrieve bind pose for object :  / j1No bind poses in the hierarchy containing the "
                     "object will be exported."},
    };
    for (const Case& c : cases)
    {
        // A fresh session for each case, so that dialogs recorded in one do not count in the next.
        host().resetSession();
        LoadText(kRigNoBindPoseScene);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, c.answer != nullptr);
        // Queues a single answer although two bindings need the joint: the second must use the
        // remembered one.
        if (c.answer) user().queueAnswer(c.answer);
        RyxSornExport exporter;
        RunSteps(exporter);
        SCOPED_TRACE(c.answer ? c.answer : "no dialogs");

        // asked (or logged) once, for the joint, though two bindings need it
        const auto asked = DialogsTitled("RYX Export Question");
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer)
        {
            EXPECT_NE(asked[0].message.find("Could not retrieve bind pose for object : "), std::string::npos);
            EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        }
        const std::string log = Log();
        // Counted in the log as well as among the dialogs, which also covers the case where no
        // dialog is shown.
        EXPECT_EQ(Count(log, "Could not retrieve bind pose for object : "), 1) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;

        // a refusal drops the poses of both bindings; Yes gives both the joint's current matrix
        YRyxScene* scene = exporter.GetScene();
        ASSERT_EQ(scene->GetPoseCount(), c.poses);
        for (int i = 0; i < scene->GetPoseCount(); ++i)
        {
            YRyxPose* pose = scene->GetPose(i);
            const int j1 = pose->Find("Model::j1");
            ASSERT_GE(j1, 0);
            // The joint stands at y 3 through its translate, so this is its current transform
            // standing in for the missing bind matrix.
            EXPECT_DOUBLE_EQ(pose->GetMatrix(j1).mData[13], 3.0);
        }
        // the links are there all the same, with the bind matrix they got
        ASSERT_EQ(Child(exporter.GetRootNode(), "a")->GetGeometry()->GetLinkCount(), 1);
        ASSERT_EQ(Child(exporter.GetRootNode(), "b")->GetGeometry()->GetLinkCount(), 1);
        YRyxXMatrix bind;
        Child(exporter.GetRootNode(), "b")->GetGeometry()->GetLink(0)->GetTransformLinkMatrix(bind);
        // Without a usable bind matrix the link still exists, but its matrix has a Y translation
        // of 0 in place of the joint's 3.
        EXPECT_DOUBLE_EQ(bind.Get(3, 1), c.poses ? 3.0 : 0.0);
    }
}

// Two skins in one chain give the mesh "m" two positions, x 0 and x 5, and one set of poses cannot
// hold both. The first pose stays, the second is dropped and the mesh is named in the warning; the
// links are untouched.
TEST_F(RigExportTest, ConflictingBindDataDropsTheLaterPoseAndIsReported)
{
    // one mesh deformed by two skin clusters in a chain that disagree on its geometry matrix
    const std::string scene = R"(node joint j
attr |j bindPose matrix
set |j.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
node transform m
node mesh mShape -parent |m
node mesh mShapeOrig -parent |m
set |m|mShapeOrig.intermediateObject 1
mesh |m|mShapeOrig -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
mesh |m|mShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node skinCluster first
node skinCluster second
set first.geomMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set second.geomMatrix 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1
connect |m|mShapeOrig.outMesh first.input[0].inputGeometry
connect first.outputGeometry[0] second.input[0].inputGeometry
connect second.outputGeometry[0] |m|mShape.inMesh
connect |j.message first.influence[0]
connect |j.message second.influence[0]
set first.weightList[0].weights[0] 1
set second.weightList[1].weights[0] 1
)";
    for (bool showUI : {true, false})
    {
        host().resetSession();
        LoadText(scene);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, showUI);
        RyxSornExport exporter;
        RunSteps(exporter);
        SCOPED_TRACE(showUI);
        ASSERT_EQ(exporter.GetScene()->GetPoseCount(), 1);
        // The scene has no bind pose of its own, so the pose is named after its skin cluster. In
        // the cylinder test the host's pose exists and gives its name instead.
        EXPECT_EQ(NameOf(exporter.GetScene()->GetPose(0)), "first");
        EXPECT_EQ(exporter.GetBindPoseConflicts().GetCount(), 0) << "cleared by the report";
        const std::string log = Log();
        EXPECT_NE(log.find("RYX Export Warning: "), std::string::npos) << log;
        EXPECT_NE(log.find(" / m"), std::string::npos) << log;
        // and what comes back of the skins
        EXPECT_NE(log.find("left out of the file: its skins come back bound as their links are"), std::string::npos) << log;
        // Turning dialogs off silences the dialog alone: the log checks above apply in both
        // rounds.
        const auto warnings = DialogsTitled("RYX Export Warning");
        ASSERT_EQ(warnings.size(), showUI ? 1u : 0u);
        if (showUI)
        {
            EXPECT_NE(warnings[0].message.find(
                          "Unable to export bind poses because of conflicting data on these elements : "),
                      std::string::npos);
        }
        // both skins keep their links
        EXPECT_EQ(Child(exporter.GetRootNode(), "m")->GetGeometry()->GetLinkCount(), 2);
    }
}

// --- rigid binding and clusters ---

TEST_F(RigExportTest, RigidBindAndClustersGiveHintedLinks)
{
    // The owners of these clusters have no bind matrices. With dialogs off the export logs that
    // and drops the poses instead of waiting for an answer, hence the 0 poses at the end of each
    // case.
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    struct Link
    {
        const char* node;
        const char* hint;
        std::vector<std::pair<int, double>> points;
        const char* associate; // null: none
    };
    // The links are listed in the order they must have on the geometry, since they are compared by
    // index. The same file can appear more than once with host commands that change the scene
    // before the export.
    struct Case
    {
        const char* file;
        const char* then; // host commands run on the scene loaded
        const char* mesh;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"rigid_bind.sorn", "", "box", {{"arm", "RigidBind", {{4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}}, nullptr}}},
        // the handles sit under "rig": associate models, and a compensation link for the absolute one;
        // the links follow the deformer chain, "soft" first
        {"clusters.sorn",
         "",
         "plane",
         {{"softHandle", "WeightedRelativeCluster", {{0, 0.5}, {1, 0.5}}, "rig"},
          {"hardHandle", "WeightedCluster", {{2, 1.0}, {3, 1.0}}, "rig"},
          {"rig", "CompensationCluster", {{2, 1.0}, {3, 1.0}}, nullptr}}},
        // a set holding a point in a further member (as an import adds them, a vertex each): one link
        // per cluster still
        {"clusters.sorn",
         "sets -e hardSet |plane|planeShape.vtx[3]; sets -e softSet |plane|planeShape.vtx[0]",
         "plane",
         {{"softHandle", "WeightedRelativeCluster", {{0, 0.5}, {1, 0.5}}, "rig"},
          {"hardHandle", "WeightedCluster", {{2, 1.0}, {3, 1.0}}, "rig"},
          {"rig", "CompensationCluster", {{2, 1.0}, {3, 1.0}}, nullptr}}},
        // a rigid bind after them in the chain: each handle keeps its own cluster's points, the bone
        // takes its joint cluster's
        {"clusters.sorn",
         "createNode joint -n bone; select -r |bone |plane; newBindSkin \"\"",
         "plane",
         {{"softHandle", "WeightedRelativeCluster", {{0, 0.5}, {1, 0.5}}, "rig"},
          {"hardHandle", "WeightedCluster", {{2, 1.0}, {3, 1.0}}, "rig"},
          {"rig", "CompensationCluster", {{2, 1.0}, {3, 1.0}}, nullptr},
          {"bone", "RigidBind", {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}}, nullptr}}},
    };
    for (const Case& c : cases)
    {
        host().resetSession();
        LoadText(DataText(c.file));
        // An empty command string means the scene is exported as loaded.
        if (*c.then)
        {
            ASSERT_TRUE(HGlobal::executeCommand(c.then)) << c.then;
        }
        RyxSornExport exporter;
        RunSteps(exporter);
        ASSERT_EQ(exporter.WriteRyxFile(Path("rigid.ryx").c_str()), HStatus::kSuccess);
        SCOPED_TRACE(c.file);
        YRyxGeometry* geometry = Child(exporter.GetRootNode(), c.mesh)->GetGeometry();
        ASSERT_EQ(geometry->GetLinkCount(), int(c.links.size()));
        for (int i = 0; i < geometry->GetLinkCount(); ++i)
        {
            YRyxLink* link = geometry->GetLink(i);
            const Link& want = c.links[size_t(i)];
            ASSERT_NE(link->GetLink(), nullptr);
            EXPECT_EQ(NameOf(link->GetLink()), want.node);
            // Rigid links add up, unlike those of a smooth skin, which are normalized. This lets
            // the compensation link and its cluster's link both name points 2 and 3 with weight 1.
            EXPECT_EQ(link->GetLinkMode(), YRyxLink::eAdditive);
            // The hint is what tells the kinds of link apart: rigid bind, the two weighted
            // clusters and the compensation all have the same link mode.
            EXPECT_EQ(link->GetUserData(YString("Sorn_ClusterHint")), YString(want.hint));
            std::vector<std::pair<int, double>> points;
            for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
                points.emplace_back(link->GetControlPointIndices()[k], link->GetControlPointWeights()[k]);
            EXPECT_EQ(points, want.points) << want.hint;
            YRyxNode* associate = link->GetAssociateModel();
            if (want.associate)
            {
                ASSERT_NE(associate, nullptr) << want.hint;
                EXPECT_EQ(NameOf(associate), want.associate);
                YRyxXMatrix matrix;
                // The associate model of a handle is its parent "rig", so its global z of 5 must
                // be stored with the link.
                link->GetTransformAssociateModelMatrix(matrix);
                EXPECT_DOUBLE_EQ(matrix.Get(3, 2), 5.0) << "the parent's global matrix";
            }
            else
                EXPECT_EQ(associate, nullptr) << want.hint;
        }
        // the owners' missing bind matrices were logged once each, and their poses dropped
        EXPECT_EQ(exporter.GetScene()->GetPoseCount(), 0);
        EXPECT_NE(Log().find("No bind poses in the hierarchy containing the object will be exported."),
                  std::string::npos);
        // Written and read back in each case, to see that a geometry with these links makes a file
        // the importer accepts.
        auto read = Read(Path("rigid.ryx"));
        EXPECT_NE(read->Node(c.mesh), nullptr);
    }
}

// --- blend shapes ---

TEST_F(RigExportTest, BlendShapesFromFullWeightTargetsWithWeightChannels)
{
    LoadText(DataText("blend_shape.sorn"));
    // One answer for the one dialog expected, the warning about in-between targets.
    user().queueAnswer("Ok");
    RyxSornExport exporter;
    // The steps are called here directly, not through RunSteps, because the relative pivots must
    // be set after the mesh nodes exist and before ExportShape reads them.
    exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
    exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    // "frownToo" has no geometry of its own: its points and normals come from the host
    AddMeshNodes(exporter, {}, {"frownToo"});
    // The pivots differ by 1.0 - 0.25 = 0.75 in x and not at all in y or z, so any shift of the
    // shape's points shows in x alone.
    const double facePivot[3] = {0.25, 0.0, 0.0};
    const double smilePivot[3] = {1.0, 0.0, 0.0};
    Child(exporter.GetRootNode(), "face")->SetRelativePivot(facePivot);
    Child(exporter.GetRootNode(), "smile")->SetRelativePivot(smilePivot);
    exporter.ExportShape(exporter.GetRootNode());

    RyxSornNode* face = Child(exporter.GetRootNode(), "face");
    YRyxGeometry* geometry = face->GetGeometry();
    ASSERT_EQ(geometry->GetShapeCount(), 2);
    // the targets are objects the scene shows: each shape names its target after the deformer; the
    // deformer's name starts with the base node's: an "s" goes before it
    EXPECT_STREQ(geometry->GetShapeName(0), "sfaceBlend.smile");
    EXPECT_STREQ(geometry->GetShapeName(1), "sfaceBlend.frownToo");
    YRyxShape* smile = geometry->GetShape(0);
    ASSERT_EQ(smile->GetControlPointsCount(), 4);
    EXPECT_DOUBLE_EQ(smile->GetControlPoints()[0][2], 0.5);
    // The 1.75 is the point's own x of 1 plus the 0.75 between the target's pivot and the base's.
    // The z checked above is untouched, as the pivots agree there.
    EXPECT_DOUBLE_EQ(smile->GetControlPoints()[1][0], 1.75) << "shifted by the pivots' difference";
    YRyxShape* frown = geometry->GetShape(1);
    // of two targets, none at full weight 1, the one of the larger full weight
    EXPECT_DOUBLE_EQ(frown->GetControlPoints()[1][2], -1.0) << "the last of two targets";
    ASSERT_NE(frown->GetNormals(), nullptr) << "a mesh target's normals";
    EXPECT_GT(std::fabs(frown->GetNormals()[0][2]), 0.1);

    // 0.35, not animated: 35 in the default take; the keyed weight: 0 to 100 in Take 001
    EXPECT_NEAR(geometry->GetShapeChannel(face->GetDefaultTakeNode(), 0)->GetValue(), 35.0, 1e-4);
    YRyxTakeNode* take = TakeOne(face);
    ASSERT_NE(take, nullptr);
    // No keys but a value: a weight that is not animated still has to be set in "Take 001", or the
    // shape would fall back while that take plays.
    EXPECT_EQ(geometry->GetShapeChannel(take, 0)->KeyGetCount(), 0);
    EXPECT_NEAR(geometry->GetShapeChannel(take, 0)->GetValue(), 35.0, 1e-4) << "the static weight in every take";
    YProperty* shapeProperty = face->GetPropertyHandler()->FindPropertyByName("sfaceBlend.smile");
    ASSERT_NE(shapeProperty, nullptr);
    EXPECT_NEAR(shapeProperty->AsDouble(), 35.0, 1e-4) << "the property a reader writes into the default take";
    YFCurve* keyed = geometry->GetShapeChannel(take, 1);
    ASSERT_EQ(keyed->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(keyed->KeyGetValue(0), 0.0f);
    // The host's keys of 0 and 1 on the second weight, in percent like the static one.
    EXPECT_FLOAT_EQ(keyed->KeyGetValue(1), 100.0f);

    // shown targets are not listed for removal
    EXPECT_EQ(exporter.GetTargetShapes().GetCount(), 0);
    const auto warnings = DialogsTitled("RYX Export Warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("has in-between targets on weight : faceBlend.w[2]"), std::string::npos);
    EXPECT_NE(warnings[0].message.find("In-between targets are not carried"), std::string::npos);

    // written with the targets, read back with both shapes
    exporter.RemoveTargetShapes();
    ASSERT_EQ(exporter.WriteRyxFile(Path("shapes.ryx").c_str()), HStatus::kSuccess);
    auto read = Read(Path("shapes.ryx"));
    EXPECT_NE(read->Node("smile"), nullptr);
    ASSERT_NE(read->Node("face"), nullptr);
    ASSERT_NE(read->Node("face")->GetGeometry(), nullptr);
    EXPECT_EQ(read->Node("face")->GetGeometry()->GetShapeCount(), 2);
    EXPECT_NEAR(read->Node("face")->GetGeometry()->GetDefaultShape(0), 35.0, 1e-4);
}

// Three kinds of trouble on one base: targets without a node, in-between targets and a target of
// another point count. The log gets an entry for each occurrence, while a dialog appears just once
// for each kind.
TEST_F(RigExportTest, BlendShapeWarningsShowTheirDialogOncePerBase)
{
    // a third weight, a target of another point count, and two targets without nodes
    std::string scene = DataText("blend_shape.sorn");
    scene += R"(node transform odd
node mesh oddShape -parent |odd
mesh |odd|oddShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2
connect |odd|oddShape.outMesh faceBlend.target[0].targetGroup[3].targetGeometry[0]
node transform gone
node mesh goneShape -parent |gone
mesh |gone|goneShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
connect |gone|goneShape.outMesh faceBlend.target[0].targetGroup[4].targetGeometry[0]
set faceBlend.weight[3] 0
set faceBlend.weight[4] 0
)";
    LoadText(scene);
    // Three answers for three dialogs. A fourth, for the second missing target, must not come up.
    for (int i = 0; i < 3; ++i)
        user().queueAnswer("Ok");
    RyxSornExport exporter;
    // Taking "smile" and "gone" out of the tree is what makes them unavailable; "odd" keeps its
    // node and fails on its 3 points against the base's 4.
    RunSteps(exporter, {"smile", "gone"});
    YRyxGeometry* geometry = Child(exporter.GetRootNode(), "face")->GetGeometry();
    ASSERT_EQ(geometry->GetShapeCount(), 1) << "only the frown";
    EXPECT_STREQ(geometry->GetShapeName(0), "sfaceBlend.frownToo");

    const std::string log = Log();
    EXPECT_EQ(Count(log, " is not available in the scene."), 2) << log;
    EXPECT_NE(log.find("The TargetObject :  / smile / smileShape is not available in the scene."), std::string::npos);
    // Two missing targets and one with the wrong point count. The in-between warning does not drop
    // its target, which is why the frown survives as the one shape.
    EXPECT_EQ(Count(log, "Ignoring this target."), 3);
    EXPECT_NE(log.find("The TargetObject :  / odd / oddShape number of vertices does not match the baseObject number "
                       "of vertices."),
              std::string::npos);
    std::vector<std::string> shown;
    // Cuts the message at the first " : " to keep its opening words. The sequence follows the
    // weights: the missing "smile", the in-betweens of the base, then "odd"; "gone" is silent, as
    // its kind was shown already.
    for (const HRecordEntry& dialog : DialogsTitled("RYX Export Warning"))
        shown.push_back(dialog.message.substr(0, dialog.message.find(" : ")));
    EXPECT_EQ(shown, (std::vector<std::string>{"The TargetObject", "The BaseObject", "The TargetObject"}));
    for (const HRecordEntry& dialog : DialogsTitled("RYX Export Warning"))
        EXPECT_NE(dialog.message.find("NOTE: This dialog will not popup anymore"), std::string::npos);
}

// Two marks on the base node each stop its shapes: a shape index of -1 and a vertex count
// mismatch. The targets have nodes and meshes in both rounds, so the mark alone makes the
// difference.
TEST_F(RigExportTest, NoShapesWithoutShapeIndexOrWithTheMismatchMark)
{
    LoadText(DataText("blend_shape.sorn"));
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    for (int variant = 0; variant < 2; ++variant)
    {
        RyxSornExport exporter;
        exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
        exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
        AddMeshNodes(exporter, {});
        RyxSornNode* face = Child(exporter.GetRootNode(), "face");
        if (variant == 0)
            face->SetShapeIndex(-1);
        else
            face->mVertexCountMismatch = true;
        exporter.ExportShape(exporter.GetRootNode());
        EXPECT_EQ(face->GetGeometry()->GetShapeCount(), 0) << variant;
        // No target may be listed for removal either, or it would be taken out of the tree without
        // its shape having been exported.
        EXPECT_EQ(exporter.GetTargetShapes().GetCount(), 0) << variant;
    }
}

// --- the path maps ---

TEST_F(RigExportTest, PathMapsAnswerAsTheTreeSearches)
{
    LoadText(DataText("clusters.sorn"));
    RyxSornExport exporter;
    exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
    exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    AddMeshNodes(exporter, {});
    // a second node bound to the same path: the search's order decides, the maps must agree
    const HDagPath rig = *Child(exporter.GetRootNode(), "rig")->GetDagPath();
    RyxSornNode* twin = exporter.GetSdkManager().CreateRyxSornNode("twin", &rig);
    exporter.GetRootNode()->AddChild(twin);

    std::vector<HDagPath> paths;
    for (HItDag it(HItDag::kDepthFirst); !it.isDone(); it.next())
    {
        HDagPath path;
        it.getPath(path);
        paths.push_back(path);
    }
    // Recorded before BuildPathMaps, while the two calls still walk the tree. The same calls
    // afterwards are answered from the maps, which is how the two ways are compared.
    std::vector<std::pair<RyxSornNode*, RyxSornNode*>> searched;
    for (const HDagPath& path : paths)
        searched.emplace_back(exporter.GetNodeWithThisChildren(exporter.GetRootNode(), path),
                              exporter.GetNodeOfPath(exporter.GetRootNode(), path));
    exporter.BuildPathMaps();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        EXPECT_EQ(exporter.GetNodeWithThisChildren(exporter.GetRootNode(), paths[i]), searched[i].first)
            << paths[i].fullPathName().asChar();
        EXPECT_EQ(exporter.GetNodeOfPath(exporter.GetRootNode(), paths[i]), searched[i].second)
            << paths[i].fullPathName().asChar();
    }
    // The first path visited is that of "rig", which "twin" shares. As the node added last, "twin"
    // wins over the original, and the maps must keep that choice.
    EXPECT_EQ(searched[0].first, twin) << "the last child is searched first";
    EXPECT_NE(exporter.GetNodeWithThisChildren(exporter.GetRootNode(), paths[1]), nullptr);
    // a node destroyed while the maps stand is not handed out
    exporter.GetSdkManager().DestroyRyxSornNode(twin, true);
    EXPECT_EQ(exporter.GetNodeWithThisChildren(exporter.GetRootNode(), paths[0]), nullptr);
    EXPECT_EQ(exporter.GetNodeOfPath(exporter.GetRootNode(), paths[0]), nullptr);
    exporter.ClearPathMaps();
    // With the maps cleared the tree is searched again and "rig", hidden by "twin" until now, is
    // found. After a change to the tree, the maps have to be cleared to get such answers.
    EXPECT_EQ(exporter.GetNodeOfPath(exporter.GetRootNode(), paths[0]), Child(exporter.GetRootNode(), "rig"));
}
} // namespace
