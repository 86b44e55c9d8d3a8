// Values of cameras, lights, look-at groups, deformers and bind poses through the plug-in and back:
// what the file holds comes back as it was (a rotate axis above a camera or a light, a camera's
// scale, a roll or a cone angle of seventeen digits, a focal length whose angle of view is beyond the
// file's, a deformer's geometry and bind matrices, a joint's bind matrix), and what it cannot hold is
// named by the export's warning (clip planes beyond its range, envelopes, a skin's normalisation,
// weights of points outside a deformer's set, a display precision between whole steps).
#include "plugin/tests/ryxsornroundtrip.h"

#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The matrix of a plug of the host scene, the identity when it holds none.
HMatrix ValuesTripMatrix(const std::string& plugText)
{
    HPlug plug;
    std::string error;
    HMatrix value;
    if (HHost::instance().scene().plugFromText(plugText, plug, error)) plug.getValue(value);
    return value;
}

void ValuesTripExpectMatrix(const HMatrix& actual, const HMatrix& expected, const std::string& what,
                            double tolerance = 1e-9)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << what << " row " << r << " column " << c;
}

constexpr double kValuesTripDegree = 0.017453292519943295;
} // namespace

// The transform above a camera, a spot and a directional light keeps its rotate axis and its scale
// (a camera's keyed too), in the default rotation order and another: the world matrices and the
// values come back, and a second trip changes nothing. In the file the light or camera is turned onto
// the host's axis first, then about the rotate axis, as the node's inverted post-rotation says.
TEST_F(RyxSornRoundTripTest, RotateAxisAndScaleAboveCamerasAndLightsComeBack)
{
    struct Case
    {
        const char* kind;
        HEulerRotation turn; // the file's axis onto the host's
        int order;           // the rotateOrder attribute (0 is XYZ)
    };
    const Case cases[] = {{"transform", HEulerRotation(), 0},
                          {"camera", HEulerRotation(0.0, 90.0 * kValuesTripDegree, 0.0), 0},
                          {"spotLight", HEulerRotation(90.0 * kValuesTripDegree, 0.0, 0.0), 0},
                          {"directionalLight", HEulerRotation(90.0 * kValuesTripDegree, 0.0, 0.0), 0},
                          {"camera", HEulerRotation(0.0, 90.0 * kValuesTripDegree, 0.0), 3},
                          {"spotLight", HEulerRotation(90.0 * kValuesTripDegree, 0.0, 0.0), 5}};
    for (const Case& c : cases)
    {
        const std::string kind = std::string(c.kind) + " (rotation order " + std::to_string(c.order) + ")";
        std::string scene =
            "playback 0 24\nnode transform rig\nset |rig.translate 1 2 3\nset |rig.rotate 0.1 0.2 0.3\n"
            "set |rig.rotateAxis 0.75 0.5 -0.25\nset |rig.scale 1.75 1.5 1.25\nset |rig.rotateOrder " +
            std::to_string(c.order) + "\n";
        if (std::string(c.kind) != "transform")
            scene += "node " + std::string(c.kind) + " rigShape -parent |rig\n";
        if (std::string(c.kind) == "camera")
            scene += "curve rigGrow -type 3\nkey rigGrow 0.5 1.5\nkey rigGrow 1 2.5\nconnect rigGrow.output "
                     "|rig.scaleY\n";
        Build(scene);
        const HMatrix world = RoundTripWorld("|rig");
        const char* const plugs[] = {"|rig.rotateAxisX", "|rig.rotateAxisY", "|rig.rotateAxisZ",
                                     "|rig.scaleX", "|rig.scaleZ"};
        std::vector<double> before;
        for (const char* plug : plugs)
            before.push_back(RoundTripPlugNumber(plug));
        const RoundTripResult trip = RoundTrip(scene, {0.5, 0.75, 1.0});
        if (HasFatalFailure()) return;
        ExpectCurvesNear(trip.original.curves, trip.first.curves, kind + ": first trip", true);
        // what the second trip gave back (the listing of the first, the round trip checks)
        for (std::size_t i = 0; i < std::size(plugs); ++i)
            EXPECT_NEAR(RoundTripPlugNumber(plugs[i]), before[i], 1e-12) << kind << " " << plugs[i];
        ValuesTripExpectMatrix(RoundTripWorld("|rig"), world, kind + ": world matrix");
        if (c.order != 0) continue; // the file's angles are in the node's own order

        RyxSornReadBack back(Path("trip1.ryx"));
        ASSERT_NE(back.GetScene(), nullptr);
        ryxsdk_600::YRyxNode* node = back.GetScene()->GetRootNode()->FindChild("rig", true);
        ASSERT_NE(node, nullptr);
        const ryxsdk_600::YRyxVector4& post = node->GetPostRotation(ryxsdk_600::YRyxNode::eSourceSet);
        const HMatrix acting = HEulerRotation(post[0] * kValuesTripDegree, post[1] * kValuesTripDegree,
                                              post[2] * kValuesTripDegree)
                                   .asMatrix()
                                   .inverse();
        ValuesTripExpectMatrix(acting, c.turn.asMatrix() * HEulerRotation(0.75, 0.5, -0.25).asMatrix(),
                               kind + ": the file's rotation before the node's own");
    }
}

// What the file holds of a camera and a look-at group comes back: a roll and a cone angle of
// seventeen digits, a focal length whose angle of view lies beyond the file's 1..179 degrees (a film
// squeezed or narrowed to almost nothing, still or keyed), a hidden look-at group.
TEST_F(RyxSornRoundTripTest, CameraAndLightValuesTheFileHoldsComeBack)
{
    const char scene[] = R"(playback 0 24
node lookAt rig
set |rig.twist 0.75000003
set |rig.visibility 0
node transform rigCam -parent |rig
node camera rigCamShape -parent |rig|rigCam
set |rig|rigCam.translate 0 2 10
node transform rigAim -parent |rig
node locator rigAimShape -parent |rig|rigAim
set |rig|rigAim.translate 0 0 -10
node transform squeezed
node camera squeezedShape -parent |squeezed
set |squeezed|squeezedShape.lensSqueezeRatio 0.001
node transform narrow
node camera narrowShape -parent |narrow
curve narrowFilm -type 3
key narrowFilm 0.5 0.001
key narrowFilm 1 0.004
connect narrowFilm.output |narrow|narrowShape.horizontalFilmAperture
node transform zoom
node camera zoomShape -parent |zoom
set |zoom|zoomShape.lensSqueezeRatio 0.001
curve zoomLength -type 3
key zoomLength 0.5 35
key zoomLength 1 50
connect zoomLength.output |zoom|zoomShape.focalLength
node transform deep
node camera deepShape -parent |deep
set |deep|deepShape.farClipPlane 10000
set |deep|deepShape.nearClipPlane 50000000
node transform spot
node spotLight spotShape -parent |spot
set |spot|spotShape.coneAngle 1.4481317308
)";
    const RoundTripResult trip = RoundTrip(scene, {0.5, 0.75, 1.0});
    ASSERT_FALSE(HasFatalFailure());
    Build(scene);
    struct Case
    {
        const char* plug;
        double relative;
    };
    const Case cases[] = {{"|rig.twist", 1e-15},
                          {"|spot|spotShape.coneAngle", 1e-15},
                          {"|squeezed|squeezedShape.focalLength", 1e-12},
                          {"|narrow|narrowShape.focalLength", 1e-12},
                          {"|zoom|zoomShape.focalLength", 1e-12},
                          {"|deep|deepShape.farClipPlane", 0.0}};
    std::vector<double> before;
    for (const Case& c : cases)
        before.push_back(RoundTripPlugNumber(c.plug));
    ASSERT_TRUE(ImportIntoNewSession(Path("trip1.ryx"))) << m_errors;
    // the import names the shapes its own way: a shape is read on the transform's first child
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        std::string plug = cases[i].plug;
        HDagPath path;
        const std::string transform = plug.substr(0, plug.find('.'));
        if (std::count(transform.begin(), transform.end(), '|') == 2)
        {
            ASSERT_TRUE(ExtractPath(transform.substr(0, transform.rfind('|')).c_str(), path)) << plug;
            plug = std::string(path.fullPathName().asChar()) + "|" +
                   HFnDagNode(path.child(0)).name().asChar() + plug.substr(plug.find('.'));
        }
        EXPECT_NEAR(RoundTripPlugNumber(plug), before[i], cases[i].relative * std::fabs(before[i]))
            << cases[i].plug;
    }
    // the squeezed camera's keyed length, between its keys too
    bool zoomed = false;
    for (const auto& [plug, samples] : trip.first.curves)
        if (plug.starts_with("|zoom|") && plug.ends_with(".focalLength"))
        {
            zoomed = true;
            const std::vector<double>& built = trip.original.curves.at("|zoom|zoomShape.focalLength");
            ASSERT_EQ(samples.size(), built.size());
            for (std::size_t i = 0; i < samples.size(); ++i)
                EXPECT_NEAR(samples[i], built[i], 1e-9) << plug << " sample " << i;
        }
    EXPECT_TRUE(zoomed) << "the squeezed camera's focal length came back keyed";
    EXPECT_EQ(RoundTripPlugNumber("|rig.visibility"), 0.0)
        << "the hidden look-at group hides its camera and aim";
}

// What the file cannot hold is named by the export's warning, one line each, naming the node and
// the attribute; what it holds is not.
TEST_F(RyxSornRoundTripTest, WhatTheFileCannotHoldIsNamed)
{
    struct Case
    {
        std::string scene;
        std::vector<std::string> named; // texts of the warning's lines; none for a scene that keeps all
        std::vector<std::string> kept = {}; // words no line holds
    };
    const std::string camera = "node transform cam\nnode camera camShape -parent |cam\n";
    const std::string surface =
        "node transform sheet\nnode nurbsSurface sheetShape -parent |sheet\nsurface "
        "|sheet|sheetShape -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 -points "
        "0 0 0 1 1 0 0 1 0 0 1 1 1 0 1 1\n";
    const Case cases[] = {
        {camera + "set |cam|camShape.nearClipPlane 0.5\nset |cam|camShape.farClipPlane 600000\n", {}},
        {camera + "set |cam|camShape.farClipPlane 123456789.125\n",
         {"Camera \"|cam\": its farClipPlane 123456789.125 comes back 600000"}},
        // a near plane beyond the far one takes it along; one beyond the file's range gives way to a
        // far one within it
        {camera + "set |cam|camShape.farClipPlane 100\nset |cam|camShape.nearClipPlane 500\n",
         {"its farClipPlane 100 comes back 500"},
         {"nearClipPlane"}},
        {camera + "set |cam|camShape.farClipPlane 10000\nset |cam|camShape.nearClipPlane 50000000\n",
         {"its nearClipPlane 50000000 comes back 10000"},
         {"farClipPlane"}},
        {surface + "set |sheet|sheetShape.curvePrecisionShaded 6\n", {}},
        {surface + "set |sheet|sheetShape.curvePrecisionShaded 4.75\n",
         {"NURBS surface \"sheet\": its curvePrecisionShaded 4.75 comes back 4"}},
        {RoundTripData("clusters.sorn"), {}},
        {RoundTripData("clusters.sorn") + "set soft.envelope 0.5\n",
         {"Deformer \"soft\": its envelope (0.5) comes back 1"}},
        {RoundTripData("rigid_bind.sorn") + "curve armFade -type 3\nkey armFade 0 1\nkey armFade 1 "
                                            "0\nconnect armFade.output armCluster.envelope\n",
         {"Deformer \"armCluster\": its envelope (keyed, driven or connected) comes back 1"}},
        // a weight of a point outside the set; those of its points travel
        {RoundTripData("rigid_bind.sorn") +
             "set armCluster.weightList[0].weights[0] 1.375\nset armCluster.weightList[0].weights[5] 0.625\n",
         {"Deformer \"armCluster\": its weights of points 0 of \"|box|boxShape\", which are not in its set"}},
        {RoundTripData("skinned_cylinder.sorn") + "set skin.envelope 0.25\nset skin.normalizeWeights 2\n",
         {"Deformer \"skin\": its envelope (0.25) comes back 1",
          "Deformer \"skin\": its normalizeWeights (2) comes back 1"}},
        {RoundTripData("blend_shape.sorn") + "set faceBlend.envelope 0.5\n",
         {"Deformer \"faceBlend\": its envelope (0.5) comes back 1"}},
        // a joint's bind matrix that its bind pose holds otherwise
        {RoundTripData("skinned_cylinder.sorn") + "set |root|tip.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 0 3 0 1\n",
         {"Joint \"|root|tip\": its bindPose matrix is not the one its bind pose \"bindPose1\" holds for it"}},
    };
    for (const Case& c : cases)
    {
        Build(c.scene);
        std::remove(Path("ryxsornlog.txt").c_str());
        ASSERT_TRUE(ExportTo(Path("named.ryx"))) << m_errors;
        const std::string log = Log();
        for (const std::string& line : c.named)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        std::vector<std::string> kept = c.kept;
        if (c.named.empty()) kept = {"ClipPlane", "curvePrecisionShaded", "envelope", "not in its set", "bindPose"};
        for (const std::string& word : kept)
            EXPECT_EQ(log.find(word), std::string::npos) << word << "\n" << log;
    }
}

// A deformer's geometry and bind matrices come back: a cluster's "geomMatrix" and "bindPreMatrix", a
// joint cluster's "geomMatrix", and a joint's bind matrix as its bind pose holds it (the import names
// the deformers after their handles, or as the host names a rigid bind's).
TEST_F(RyxSornRoundTripTest, DeformerAndBindMatricesComeBack)
{
    const double values[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.5, 2.5, 3.5, 1}};
    const HMatrix placed(values);
    const std::string text = "1 0 0 0 0 1 0 0 0 0 1 0 1.5 2.5 3.5 1";
    struct Case
    {
        std::string scene;
        std::vector<std::pair<std::string, HMatrix>> plugs; // after the trips
    };
    const Case cases[] = {
        {RoundTripData("clusters.sorn") + "set soft.geomMatrix[0] " + text + "\nset soft.bindPreMatrix " +
             text + "\n",
         {{"softHandle.geomMatrix[0]", placed}, {"softHandle.bindPreMatrix", placed}}},
        {RoundTripData("rigid_bind.sorn") + "set armCluster.geomMatrix[0] " + text + "\n",
         {{"jointCluster1.geomMatrix[0]", placed}}},
        {RoundTripData("skinned_cylinder.sorn"),
         {{"|root|tip.bindPose", HMatrix::translation(HVector(0, 1, 0))}, {"|root.bindPose", HMatrix()}}},
    };
    for (const Case& c : cases)
    {
        RoundTrip(c.scene, {0.0});
        if (HasFatalFailure()) return;
        for (const auto& [plugText, expected] : c.plugs)
        {
            HPlug plug;
            std::string error;
            ASSERT_TRUE(HHost::instance().scene().plugFromText(plugText, plug, error))
                << plugText << ": " << error;
            ValuesTripExpectMatrix(ValuesTripMatrix(plugText), expected, plugText);
        }
    }
}
