// Transforms and joints through the plug-in and back: the order of siblings at every level, every
// transform and joint setting the host holds (rotation orders, rotate axes, pivots and their
// translations, limits on and off, shear limits, joint orients, visibility of nodes and of shapes),
// settings keyed where the file keeps only a value, visibility keyed with smooth keys, and the other
// kinds the export reads (a plain null, clusters with their handles, a rigid bind, a wrap, a
// smooth-facet operator, a blinn). Each scene is exported, imported into a new session and compared,
// then taken round once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "sornapi/hfnmesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Top-level nodes made in no order of their names, children likewise, at three levels, of several
// kinds.
const char kTransformTripOrder[] = R"(node transform zeta
node transform alpha
node locator alphaShape -parent |alpha
node transform mid
node joint c1 -parent |mid
node joint c1b -parent |mid|c1
node joint c1a -parent |mid|c1
node transform b2 -parent |mid
node mesh b2Shape -parent |mid|b2
mesh |mid|b2|b2Shape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node transform a3 -parent |mid
node camera a3Shape -parent |mid|a3
)";
} // namespace

// Siblings come back in the order the host had them, at every level, whatever their names.
TEST_F(RyxSornRoundTripTest, TransformSiblingsKeepTheirOrder)
{
    const RoundTripResult trip = RoundTrip(kTransformTripOrder, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(trip.original.order, (std::vector<std::string>{"|zeta", "|alpha", "|mid", "|mid|c1", "|mid|c1|c1b",
                                                             "|mid|c1|c1a", "|mid|b2", "|mid|a3"}));
    EXPECT_EQ(trip.first.order, trip.original.order);
}

namespace
{
// Every setting of a transform and of joints: rotation order, rotate axis, both pivots and their
// translations, limits of each kind on, and off with values of their own (a kind with only such
// limits too); a joint's orient, rotate axis, order and rotation limit; hidden nodes.
const char kTransformTripSettings[] = R"(node transform base
node locator baseShape -parent |base
set |base.translate 1 2 3
set |base.rotate 0.1 0.2 0.3
set |base.scale 1 2 0.5
set |base.rotateOrder 3
set |base.rotateAxis 0.2 0 0.1
set |base.rotatePivot 0.5 1 0
set |base.rotatePivotTranslate 0.1 0 0
set |base.scalePivot 0 1 0.5
set |base.scalePivotTranslate 0 0.2 0
set |base.limitValue[18] -1
set |base.limitEnable[18] 1
set |base.limitValue[19] 4
set |base.limitValue[14] -0.5
set |base.limitEnable[14] 1
set |base.limitValue[17] 0.7
set |base.limitValue[0] 0.25
set |base.limitEnable[1] 1
set |base.limitValue[1] 3
node transform loose
set |loose.limitValue[20] -2
set |loose.limitValue[23] 5
node joint j1
set |j1.translate 0 1 0
set |j1.rotate 0 0.4 0
set |j1.jointOrient 0.1 0.2 0.3
set |j1.rotateAxis 0.3 0 0
set |j1.rotateOrder 2
set |j1.limitValue[12] -1
set |j1.limitEnable[12] 1
node joint j2 -parent |j1
set |j1|j2.translate 0 2 0
set |j1|j2.visibility 0
node transform hidden
set |hidden.visibility 0
node locator hiddenShape -parent |hidden
node transform sheared
set |sheared.limitValue[7] 0.5
set |sheared.limitEnable[7] 1
)";

// The numbers a listing sets on hierarchy nodes ("set |base.rotateX 0.1"), by plug; the host's own
// type id and bind matrix left out.
std::map<std::string, double> TransformTripValues(const std::string& listing)
{
    std::map<std::string, double> values;
    for (const std::string& line : RoundTripLines(listing, "set |"))
    {
        std::istringstream words(line.substr(4));
        std::string plug;
        double value = 0.0;
        // shear limits are left out: the file has none
        if (!(words >> plug >> value) || plug.find(".vantoryTypeID") != std::string::npos ||
            plug.starts_with("|sheared.limit"))
            continue;
        values[plug] = value;
    }
    return values;
}

// Each value of either listing is in the other (a listing leaves out defaults: 1 for a scale or a
// visibility, else 0); rotations went through single precision.
void ExpectTransformTripValues(const std::string& expected, const std::string& actual)
{
    std::map<std::string, double> a = TransformTripValues(expected);
    std::map<std::string, double> b = TransformTripValues(actual);
    auto fallback = [](const std::string& plug)
    { return plug.find(".scale") != std::string::npos || plug.ends_with(".visibility") ? 1.0 : 0.0; };
    for (const auto& [plug, value] : b)
        a.emplace(plug, fallback(plug));
    for (const auto& [plug, value] : a)
    {
        const auto found = b.find(plug);
        const double after = found == b.end() ? fallback(plug) : found->second;
        EXPECT_NEAR(after, value, 1e-7 * std::max(1.0, std::fabs(value))) << plug;
    }
}
} // namespace

// Every transform and joint setting comes back with its value, limits that are off with theirs;
// rotation limits come back in any angle unit of the host; shear limits are named in the export's
// messages.
TEST_F(RyxSornRoundTripTest, TransformAndJointSettingsComeBack)
{
    const std::vector<std::string> placed = {"|base", "|loose", "|j1", "|j1|j2", "|hidden"};
    Build(kTransformTripSettings);
    const std::vector<HMatrix> worlds = RoundTripWorlds(placed);
    const RoundTripResult trip = RoundTrip(kTransformTripSettings, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    ExpectTransformTripValues(trip.original.listing, trip.first.listing);
    ExpectWorldsNear(placed, worlds, "first trip");
    EXPECT_EQ(Count(Log(), "Node \"|sheared\": its shear limits; they come back off, at 0."), 1) << Log();

    // imported where the host counts angles in radians, then in degrees
    for (const char* units : {"units -angle 1", "units -angle 2"})
    {
        NewSession();
        std::string error;
        ASSERT_TRUE(HSceneFile::load(units, error)) << error;
        ASSERT_TRUE(RunCommand("RYXImport -f " + SornQuote(Path("trip1.ryx")))) << m_errors;
        for (const auto& [line, radians] : std::map<std::string, double>{{"set |base.limitValue[14] ", -0.5},
                                                                         {"set |base.limitValue[17] ", 0.7},
                                                                         {"set |j1.limitValue[12] ", -1.0}})
        {
            const std::vector<std::string> set = RoundTripLines(HSceneFile::listing(), line);
            ASSERT_EQ(set.size(), 1u) << units << " " << line;
            EXPECT_NEAR(std::stod(set[0].substr(line.size())), radians, 1e-9) << units << " " << line;
        }
    }
}

namespace
{
// Shapes hidden under shown transforms: a locator alone, a locator whose transform has a child, a
// mesh.
const char kTransformTripHiddenShapes[] = R"(node transform quiet
node locator quietShape -parent |quiet
set |quiet|quietShape.visibility 0
node transform arm
node locator armShape -parent |arm
set |arm|armShape.visibility 0
node transform hand -parent |arm
node locator handShape -parent |arm|hand
node transform skin
node mesh skinShape -parent |skin
mesh |skin|skinShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
set |skin|skinShape.visibility 0
)";
} // namespace

// A hidden shape hides its node: the node comes back hidden on its transform, which also hides its
// children; the export's messages say so where it has some.
TEST_F(RyxSornRoundTripTest, TransformHiddenShapesHideTheirNode)
{
    const RoundTripResult trip = RoundTrip(kTransformTripHiddenShapes, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    for (const char* node : {"|quiet", "|arm", "|skin"})
    {
        HDagPath path;
        ASSERT_TRUE(ExtractPath(node, path)) << node;
        EXPECT_FALSE(RoundTripVisible(path)) << node;
        EXPECT_NE(trip.first.listing.find(std::string("set ") + node + ".visibility 0\n"), std::string::npos)
            << node << " is hidden on its transform";
    }
    // the child keeps its own flag: it is hidden through its parent
    EXPECT_EQ(trip.first.listing.find("set |arm|hand.visibility 0\n"), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.find("Node \"|arm\": its shape is hidden, not the node; the file keeps one visibility per node, "
                       "so the node comes back hidden and its children with it."),
              std::string::npos)
        << log;
    for (const char* childless : {"\"|quiet\"", "\"|skin\""})
        EXPECT_EQ(log.find(std::string("Node ") + childless), std::string::npos) << childless;
}

namespace
{
// Keyed settings the file keeps only a value for, at 30 frames per second, the current time at 1 s.
const char* const kTransformTripKeyedPlugs[] = {
    "|base.rotateAxisX",         "|base.scalePivotZ",   "|base.rotatePivotTranslateX",
    "|base.scalePivotTranslateY", "|base.rotateOrder",  "|base.limitValue[13]",
    "|base|bone.jointOrientY",   "|base|bone.rotateAxisZ"};

std::string TransformTripKeyedScene()
{
    std::string scene = "units -time 8\nplayback 0 60\ncurrentTime 30\nnode transform base\n"
                        "node locator baseShape -parent |base\nset |base.limitEnable[13] 1\n"
                        "node joint bone -parent |base\nset |base|bone.translate 0 1 0\n";
    int n = 0;
    for (const char* plug : kTransformTripKeyedPlugs)
    {
        const std::string curve = "k" + std::to_string(n++);
        const bool order = std::string(plug).ends_with("rotateOrder");
        scene += "curve " + curve + " -type " + (order ? "3" : "0") + "\nkey " + curve + " 0 0 -in 2 -out 2\n" +
                 "key " + curve + " 2 " + (order ? "4" : "0.6") + " -in 2 -out 2\nconnect " + curve + ".output " +
                 plug + "\n";
    }
    return scene;
}

} // namespace

// Settings keyed where the file keeps no curve are named in the export's messages and come back with
// their value at the current time.
TEST_F(RyxSornRoundTripTest, TransformKeyedSettingsComeBackAtTheCurrentTime)
{
    Build(TransformTripKeyedScene());
    std::map<std::string, double> before;
    for (const char* plug : kTransformTripKeyedPlugs)
        before[plug] = RoundTripPlugNumber(plug);
    ASSERT_TRUE(ExportTo(Path("keyed.ryx"))) << m_errors;
    const std::string log = Log();
    for (const char* plug : kTransformTripKeyedPlugs)
        EXPECT_EQ(Count(log, std::string(plug) + ": animated; the file keeps its value at the current time"), 1)
            << plug << "\n"
            << log;
    ASSERT_TRUE(ImportIntoNewSession(Path("keyed.ryx"))) << m_errors;
    EXPECT_EQ(RoundTripLines(HSceneFile::listing(), "curve "), std::vector<std::string>{});
    for (const char* plug : kTransformTripKeyedPlugs)
        EXPECT_NEAR(RoundTripPlugNumber(plug), before[plug], 1e-9) << plug;
}

namespace
{
// Visibility keyed with tangents of every kind but step: a linear dip to 0, smooth keys at 0 that
// rise at once, flat keys that stay at 0, values below 0 and just above it, and a last key at 0.
const char kTransformTripVisibility[] = R"(units -time 8
playback 0 90
currentTime 0
node transform dip
curve dipCurve -type 3
key dipCurve 0 1 -in 2 -out 2
key dipCurve 1 0 -in 2 -out 2
key dipCurve 2 1 -in 2 -out 2
connect dipCurve.output |dip.visibility
node transform rise
curve riseCurve -type 3
key riseCurve 0.5 0 -in 4 -out 4
key riseCurve 1 0 -in 4 -out 4
key riseCurve 2 1 -in 4 -out 4
connect riseCurve.output |rise.visibility
node transform flat
curve flatCurve -type 3
key flatCurve 0.5 0 -in 3 -out 3
key flatCurve 1.25 0 -in 3 -out 3
key flatCurve 2 1 -in 3 -out 3
connect flatCurve.output |flat.visibility
node transform odd
curve oddCurve -type 3
key oddCurve 0 -1 -in 8 -out 8
key oddCurve 1 0.000001 -in 2 -out 2
key oddCurve 1.5 0 -in 1 -out 1 -inTangent 1 0 -outTangent 1 2
key oddCurve 2.5 0 -in 9 -out 9
connect oddCurve.output |odd.visibility
)";

// Whether each node is shown, at times from 0 to 3 s in steps of 1/60 s and just after each key.
std::vector<std::string> TransformTripShown()
{
    std::vector<double> times;
    for (int i = 0; i <= 180; ++i)
        times.push_back(i / 60.0);
    for (double key : {0.5, 1.0, 1.25, 1.5, 2.0, 2.5})
        times.push_back(key + 1e-6);
    std::vector<std::string> shown;
    for (const char* node : {"|dip", "|rise", "|flat", "|odd"})
    {
        std::string row = std::string(node) + " ";
        for (double t : times)
        {
            HAnimControl::setCurrentTime(HTime(t, HTime::kSeconds));
            row += RoundTripPlugNumber(std::string(node) + ".visibility") != 0.0 ? '1' : '0';
        }
        shown.push_back(row);
    }
    return shown;
}
} // namespace

// Keyed visibility comes back shown wherever the host showed it, between the keys too, whatever the
// keys' tangents: the host hides a node only where its curve is 0.
TEST_F(RyxSornRoundTripTest, TransformSmoothVisibilityKeysShowWhereTheHostDid)
{
    Build(kTransformTripVisibility);
    const std::vector<std::string> before = TransformTripShown();
    // what the host gives: hidden only where the curve is 0 (an instant at a key, or a span)
    EXPECT_EQ(std::count(before[0].begin(), before[0].end(), '0'), 1) << before[0];
    EXPECT_NE(before[2].find("0000"), std::string::npos) << before[2];
    RoundTripCapture first, second;
    ASSERT_TRUE(Trip("trip1.ryx", {}, first));
    EXPECT_EQ(TransformTripShown(), before);
    ASSERT_TRUE(Trip("trip2.ryx", {}, second));
    EXPECT_EQ(TransformTripShown(), before);
    EXPECT_EQ(second.listing, first.listing);
}

namespace
{
// A plain null, and a mesh shaded by a blinn.
const char kTransformTripNullAndBlinn[] = R"(node transform empty
node plainNull emptyShape -parent |empty
node transform shiny
node mesh shinyShape -parent |shiny
mesh |shiny|shinyShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node blinn shinyMaterial
set shinyMaterial.color 0.2 0.4 0.6
set shinyMaterial.specularColor 0.7 0.1 0.2
node shadingGroup shinySG
connect shinyMaterial.outColor shinySG.surfaceShader
member shinySG |shiny|shinyShape
)";
} // namespace

// The other kinds the export reads: clusters with their weights, handles and order, a rigid bind on the
// vertices it held, a plain null as a locator, a blinn as a phong; a wrap and a smooth-facet operator
// after a skin are named in the export's messages.
TEST_F(RyxSornRoundTripTest, TransformOtherKindsComeBackOrAreNamed)
{
    const struct
    {
        std::string scene;
        std::vector<std::string> lines; // in the first trip's listing
        std::vector<std::string> messages;
    } cases[] = {
        {RoundTripData("clusters.sorn"),
         {"node clusterHandle hardHandleClusterHandle -parent |rig|hardHandle",
          "node clusterHandle softHandleClusterHandle -parent |rig|softHandle",
          "set hardHandle.weightList[0].weights[2] 1", "set hardHandle.weightList[0].weights[3] 1",
          "set softHandle.weightList[0].weights[0] 0.5", "set softHandle.weightList[0].weights[1] 0.5",
          "set softHandle.relative 1", "connect |rig|hardHandle|hardHandleClusterHandle.message hardHandle.handle",
          "connect |rig|softHandle|softHandleClusterHandle.message softHandle.handle",
          // the chain in its order: soft, then hard
          "connect |plane|mesh1Orig.outMesh softHandle.input[0].inputGeometry",
          "connect softHandle.outputGeometry[0] hardHandle.input[0].inputGeometry",
          "connect hardHandle.outputGeometry[0] |plane|mesh1.inMesh"},
         {}},
        // the joint stays a joint, and only the bound vertices follow it
        {RoundTripData("rigid_bind.sorn"),
         {"node joint arm", "node clusterHandle armClusterHandle -parent |arm",
          "connect |arm|armClusterHandle.message jointCluster1.handle",
          "member jointCluster1Set |box|mesh1 -vertices 4 5 6 7"},
         {}},
        {RoundTripData("wrapped_smoothed.sorn"),
         {"mesh |wrapped|mesh1 -points 0 0 1 1 0 1 1 1 1 0 1 1 -polygons 4 0 1 2 3 "},
         {"Shape \"|wrapped|wrappedShape\": its wrap deformer; the shape comes back as it stands, without the wrap.",
          "Smooth-facet operator \"smoother\" after a skin: the shape comes back unsmoothed, without the operator."}},
        // without a skin the smoothed shape goes out as it stands
        {"node transform soft\nnode mesh softShape -parent |soft\nnode mesh softShapeOrig -parent |soft\n"
         "set |soft|softShapeOrig.intermediateObject 1\n"
         "mesh |soft|softShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
         "mesh |soft|softShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
         "node smoothFacet softener\nset softener.divisions 1\n"
         "connect |soft|softShapeOrig.outMesh softener.input\nconnect softener.output |soft|softShape.inMesh\n",
         {},
         {"Smooth-facet operator \"softener\": the shape comes back smoothed, as it stands, without the operator."}},
        {kTransformTripNullAndBlinn,
         {"node locator locator1 -parent |empty", "node phong shinyMaterial", "set shinyMaterial.colorG 0.4",
          "set shinyMaterial.specularColorR 0.7"},
         {"Shader \"shinyMaterial\": its kind (blinn); the file holds phong shading, so it comes back a phong with "
          "its colours."}},
    };
    for (const auto& c : cases)
    {
        const RoundTripResult trip = RoundTrip(c.scene, {0.0});
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<std::string> listed = RoundTripLines(trip.first.listing, "");
        for (const std::string& line : c.lines)
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                    [&line](const std::string& at) { return at.starts_with(line); }))
                << line << "\n"
                << trip.first.listing;
        const std::string log = Log();
        for (const std::string& message : c.messages)
            EXPECT_NE(log.find(message), std::string::npos) << message << "\n" << log;
    }
}


namespace
{
// The CVs a listing's rigid-bind sets hold on the shapes under a transform ("|sheet|"), as (u, v).
std::vector<std::pair<int, int>> TransformTripBoundCVs(const std::string& listing, const std::string& under)
{
    std::vector<std::pair<int, int>> cvs;
    for (const std::string& line : RoundTripLines(listing, "member "))
    {
        std::istringstream words(line.substr(7));
        std::string set, shape, flag;
        words >> set >> shape >> flag;
        if (!shape.starts_with(under) || flag != "-cvs") continue;
        for (int u = 0, v = 0; words >> u >> v;)
            cvs.emplace_back(u, v);
    }
    std::sort(cvs.begin(), cvs.end());
    return cvs;
}
} // namespace

// A rigid bind of some of a surface's CVs binds the same CVs after the trip, on an open surface and on
// a periodic one whose repeated CVs go with the ones they repeat.
TEST_F(RyxSornRoundTripTest, TransformRigidBindOnSurfaceKeepsItsCVs)
{
    const RoundTripResult trip = RoundTrip(RoundTripData("rigid_bind_surface.sorn"), {0.0});
    ASSERT_FALSE(HasFatalFailure());
    for (const char* under : {"|sheet|", "|tube|"})
    {
        const std::vector<std::pair<int, int>> before = TransformTripBoundCVs(trip.original.listing, under);
        ASSERT_FALSE(before.empty()) << under;
        EXPECT_EQ(TransformTripBoundCVs(trip.first.listing, under), before) << under << "\n" << trip.first.listing;
    }
}
