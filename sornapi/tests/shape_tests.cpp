// Lights and cameras, the selection, the fixture builders, and controls set from text.
#include "sornapi/tests/scenetest.h"

#include <cmath>

namespace
{
using Shapes = SceneTest;

// Function sets are probed by constructing them on an object and reading the status they fill in.
// A wrong kind shows up as a failed status, so the table further down can try four function sets
// on each node with nothing but temporaries.
TEST_F(Shapes, LightFunctionSetsServeTheirKinds)
{
    load("node transform spotX\nnode spotLight spotXShape -parent |spotX\n"
         "node transform pointX\nnode pointLight pointXShape -parent |pointX\nnode areaLight like\n"
         "node volumeLight likeAlt\nnode directionalLight sun\nnode ambientLight plain\n"
         "set spotXShape.intensity 1.5\nset spotXShape.color 0.5 0.25 1\n");
    HStatus status;
    HFnSpotLight spot(path("spotX"), &status); // a transform's path reaches its one shape
    ASSERT_TRUE(status);
    EXPECT_EQ(spot.object(), object("spotXShape"));
    EXPECT_EQ(spot.fullPathName().str(), "|spotX|spotXShape");
    // The loaded text sets only intensity and colour, so this is the cone angle a new spot light
    // starts with: 40 degrees in radians, 40 * pi / 180 = 0.698...
    EXPECT_EQ(spot.coneAngle(), 0.6981317007977318);
    EXPECT_EQ(spot.intensity(), 1.5f);
    EXPECT_EQ(spot.color(), HColor(0.5f, 0.25f, 1.0f));
    ASSERT_TRUE(spot.setConeAngle(0.5));
    ASSERT_TRUE(spot.setColor(HColor(0.1f, 0.2f, 0.3f)));
    EXPECT_EQ(spot.color().g, 0.2f);
    EXPECT_EQ(HFnLight(object("pointXShape")).color(), HColor(1, 1, 1));
    struct Case
    {
        const char* name;
        bool light, point, spot, directional;
    };
    // Each row lists which function sets accept the node. Area and volume lights also answer to
    // the point light set, while a spot or directional light answers only to the base set and its
    // own. The ambient light has the base set alone.
    const Case cases[] = {
        {"spotXShape", true, false, true, false}, {"pointXShape", true, true, false, false},
        {"like", true, true, false, false},       {"likeAlt", true, true, false, false},
        {"sun", true, false, false, true},        {"plain", true, false, false, false},
        {"spotX", false, false, false, false}, // a transform object is no light
    };
    for (const Case& c : cases)
    {
        HStatus light, point, spotStatus, directional;
        HFnLight(object(c.name), &light);
        HFnPointLight(object(c.name), &point);
        HFnSpotLight(object(c.name), &spotStatus);
        HFnDirectionalLight(object(c.name), &directional);
        EXPECT_EQ(static_cast<bool>(light), c.light) << c.name;
        EXPECT_EQ(static_cast<bool>(point), c.point) << c.name;
        EXPECT_EQ(static_cast<bool>(spotStatus), c.spot) << c.name;
        EXPECT_EQ(static_cast<bool>(directional), c.directional) << c.name;
    }
    // The path does reach a light, the spot shape below the transform, but of the wrong kind, so
    // the function set stays unattached. Reading from it then gives zero.
    HFnPointLight none(path("spotX"), &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(none.intensity(&status), 0.0f);
    EXPECT_FALSE(status);
}

TEST_F(Shapes, CamerasKeepTheirSettingsAndLookUpTheirParents)
{
    load("node transform camX\nset camX.rotateX 1.5707963267948966\nnode camera camXShape -parent |camX\n");
    HStatus status;
    HFnCamera camera(path("camX"), &status);
    ASSERT_TRUE(status);
    struct Case
    {
        double value;
        double expected;
    };
    // The getters run while this array is being built, so it has to stay above the setters;
    // further down it would hold changed values instead of those a new camera starts with.
    const Case defaults[] = {{camera.nearClippingPlane(), 0.1},
                             {camera.farClippingPlane(), 10000},
                             {camera.focalLength(), 35},
                             {camera.lensSqueezeRatio(), 1},
                             {camera.horizontalFilmAperture(), 1.417},
                             {camera.verticalFilmAperture(), 0.945},
                             {camera.focusDistance(), 5}};
    for (const Case& c : defaults)
        EXPECT_EQ(c.value, c.expected);
    EXPECT_EQ(camera.filmFit(), HFnCamera::kHorizontalFilmFit);
    EXPECT_FALSE(camera.isOrtho());
    EXPECT_TRUE(camera.isClippingPlanes());
    ASSERT_TRUE(camera.setClippingPlanes(false));
    // Reading through the plug shows that the setter wrote the node's own attribute and not just a
    // value kept in the function set.
    EXPECT_FALSE(plug("camXShape.clippingPlanes").asBool());
    ASSERT_TRUE(camera.setClippingPlanes(true));
    EXPECT_TRUE(camera.isClippingPlanes());
    // A negative distance is accepted and must read back unclamped below.
    ASSERT_TRUE(camera.setNearClippingPlane(-1));
    ASSERT_TRUE(camera.setFarClippingPlane(1000.7));
    ASSERT_TRUE(camera.setFilmFit(HFnCamera::kOverscanFilmFit));
    // The refused value must leave the setting alone: the overscan fit set just before is still
    // expected further down.
    EXPECT_EQ(camera.setFilmFit(HFnCamera::kInvalidFilmFit), HStatus::kInvalidParameter);
    ASSERT_TRUE(camera.setIsOrtho(true));
    ASSERT_TRUE(camera.setFocalLength(50));
    EXPECT_EQ(camera.nearClippingPlane(), -1.0);
    EXPECT_EQ(camera.filmFit(), HFnCamera::kOverscanFilmFit);
    EXPECT_TRUE(camera.isOrtho());
    EXPECT_EQ(plug("camXShape.focalLength").asDouble(), 50.0);
    // up is (0, 1, 0) in the camera's frame; in the world it turns with the transform above it
    EXPECT_EQ(camera.upDirection(HSpace::kObject), HVector(0, 1, 0));
    // A quarter turn about X takes (0, 1, 0) to (0, cos, sin) of 90 degrees. In doubles that
    // cosine is about 6e-17 rather than zero, hence the tolerance instead of an exact comparison.
    EXPECT_TRUE(camera.upDirection(HSpace::kWorld).isEquivalent(HVector(0, 0, 1), 1e-15));
    camera.upDirection(HSpace::kInvalid, &status);
    EXPECT_FALSE(status);
}

TEST_F(Shapes, SelectionListsHoldPathsNodesAndComponents)
{
    // The instance puts the one joint under both a and b, so "a|j" and "b|j" are two paths to the
    // same node and count as separate entries in the list.
    load("node transform a\nnode joint j -parent |a\nnode transform b\nnode node n\ninstance |a|j -parent "
         "|b\n");
    HSelectionList list;
    ASSERT_TRUE(list.add(HString("a|j")));
    ASSERT_TRUE(list.add(path("b|j")));
    ASSERT_TRUE(list.add(object("n")));
    ASSERT_TRUE(list.add(path("a|j"))); // already there
    EXPECT_EQ(list.add(HString("nothing")), HStatus::kNotFound);
    const HObject component(HFn::kMeshVertexComponent, 1);
    ASSERT_TRUE(list.add(path("|a"), component));
    // Five adds succeeded but the repeated path added nothing. The order is 0 for |a|j, 1 for
    // |b|j, 2 for the node n and 3 for |a with its component; the indices used below depend on it.
    EXPECT_EQ(list.length(), 4u);
    EXPECT_TRUE(list.hasItem(path("b|j")));
    EXPECT_TRUE(list.hasItem(path("|a|j"), HObject()));
    EXPECT_FALSE(list.hasItem(path("|a"))); // held with a component only
    EXPECT_TRUE(list.hasItem(path("|a"), component));
    EXPECT_TRUE(list.hasItem(object("n")));
    // Holding |b|j does not count as holding b itself.
    EXPECT_FALSE(list.hasItem(object("b")));
    HDagPath p;
    HObject c;
    ASSERT_TRUE(list.getDagPath(3, p, c));
    EXPECT_EQ(p, path("|a"));
    EXPECT_EQ(c, component);
    EXPECT_FALSE(list.getDagPath(2, p)); // a node outside the hierarchy has no path
    HObject node;
    ASSERT_TRUE(list.getDependNode(2, node));
    EXPECT_EQ(node, object("n"));

    auto count = [&](HFn::Type filter)
    {
        int n = 0;
        for (HItSelectionList it(list, filter); !it.isDone(); it.next())
            ++n;
        return n;
    };
    // The invalid type means no filter. Otherwise an entry with a component can match by the
    // component's type, and the joint counts twice, once for each of its paths.
    EXPECT_EQ(count(HFn::kInvalid), 4);
    EXPECT_EQ(count(HFn::kSetMemberFilter), 4);
    EXPECT_EQ(count(HFn::kJoint), 2);
    EXPECT_EQ(count(HFn::kCamera), 0);
    EXPECT_EQ(count(HFn::kMeshVertexComponent), 1);
    HItSelectionList joints(list, HFn::kJoint);
    // A new iterator already stands on its first match, so it is read without calling next.
    ASSERT_TRUE(joints.getDagPath(p));
    EXPECT_EQ(p.fullPathName().str(), "|a|j");

    // the active selection: set, read back, and left by what is deleted
    ASSERT_TRUE(HGlobal::setActiveSelectionList(list));
    ASSERT_TRUE(run("delete n"));
    HSelectionList active;
    ASSERT_TRUE(HGlobal::getActiveSelectionList(active));
    // Deleting n takes its entry out of the active selection, leaving three of the four.
    EXPECT_EQ(active.length(), 3u);
    EXPECT_FALSE(list.getDependNode(2, node)); // a list of one's own keeps the entry, which fails
    ASSERT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(9));
    ASSERT_TRUE(list.clear());
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(Shapes, BuildersMakeTheFixturesOfThePlugInsTests)
{
    const HDagPath group = HSceneBuilder::lookAtCamera("rig");
    ASSERT_TRUE(group.isValid());
    EXPECT_TRUE(group.hasFn(HFn::kLookAt));
    HFnDagNode fn(group);
    // The group has three children, with the aim second. Their names are built from the prefix
    // given.
    ASSERT_EQ(fn.childCount(), 3u);
    EXPECT_EQ(HFnDagNode(fn.child(1)).name().str(), "rigAim");
    EXPECT_TRUE(path("rigCamera").hasFn(HFn::kCamera));
    EXPECT_TRUE(HSceneBuilder::lookAtCamera("rig").nodes().empty()); // the name is taken

    const HDagPath arm = HSceneBuilder::joint("arm");
    ASSERT_TRUE(HSceneBuilder::setTRS(arm, HVector(1, 2, 3), HVector(0.1, 0, 0), HVector(2, 2, 2)));
    // The short name ty reads the second translate component, the 2 of (1, 2, 3).
    EXPECT_EQ(plug("arm.ty").asDouble(), 2.0);
    EXPECT_TRUE(HSceneBuilder::set("arm.jointOrient", {0, 0.5, 0}));
    // A compound needs one value for each child, so two values for three children are refused.
    EXPECT_FALSE(HSceneBuilder::set("arm.jointOrient", {0, 0.5}));
    // The two nodes are arm and lamp: the returned path ends at the transform, and the shape below
    // it is looked up by name next.
    EXPECT_EQ(HSceneBuilder::shaped(HFn::kSpotLight, "lamp", arm).nodes().size(), 2u);
    EXPECT_TRUE(path("lampShape").hasFn(HFn::kSpotLight));
    EXPECT_TRUE(HSceneBuilder::transform("x", path("lampShape")).nodes().empty()); // a shape has no children
    // No node has this serial, so the parent cannot be found and the result is an empty path.
    EXPECT_TRUE(HSceneBuilder::transform("y", HDagPath({12345})).nodes().empty());

    const HObject curve =
        HSceneBuilder::animate("arm.rx", {{0.0, 0.0}, {1.0, 3.0}}, HFnAnimCurve::kTangentLinear);
    ASSERT_FALSE(curve.isNull());
    EXPECT_EQ(HFnAnimCurve(curve).numKeys(), 2u);
    EXPECT_TRUE(HSceneBuilder::animate("arm.rx", {{0.0, 1.0}}).isNull()); // already driven

    const HObject user = HSceneBuilder::addNumeric("arm", "userB", "ub", HFnNumericData::kInt, 3);
    ASSERT_FALSE(user.isNull());
    EXPECT_EQ(plug("arm.ub").asInt(), 3);
    // The short name is new, but the long name is already taken on the node, and that is enough to
    // refuse it.
    EXPECT_TRUE(HSceneBuilder::addNumeric("arm", "userB", "uc", HFnNumericData::kInt).isNull());
    HMatrix bind;
    bind(3, 0) = 7;
    ASSERT_FALSE(HSceneBuilder::addMatrix("arm", "bindPose", bind).isNull());
    HDoubleArray values;
    ASSERT_TRUE(HGlobal::executeCommand("getAttr |arm.bindPose", values));
    // The matrix comes back as a flat array row by row, so row 3, column 0 lands at 3 * 4 + 0 =
    // 12.
    EXPECT_EQ(values[12], 7.0);
    EXPECT_FALSE(HSceneBuilder::node(HFn::kDependencyNode, "net").isNull());
    // The plain node builder refuses kinds that belong in the hierarchy; transforms have their own
    // builder.
    EXPECT_TRUE(HSceneBuilder::node(HFn::kTransform, "notHere").isNull());
}

TEST_F(Shapes, ControlsAreSetFromText)
{
    ASSERT_TRUE(
        run("window W; columnLayout; checkBox -cc \"sornNothing\" C; floatField F; "
            "radioCollection R; radioButton RB1; radioButton RB2; "
            "textScrollList -allowMultiSelection true -append a -append b -append c L; showWindow W"));
    HResponder& responder = host().responder();
    // The value is applied before the change command runs, so the call reports failure while the
    // box is already checked.
    EXPECT_FALSE(responder.setControl("C", "true")); // its change command names no command
    EXPECT_TRUE(ui().find("C")->checked);
    ASSERT_TRUE(responder.setControl("F", "2.5"));
    EXPECT_EQ(ui().find("F")->number, 2.5);
    ASSERT_TRUE(responder.setControl("RB2", "1"));
    EXPECT_TRUE(ui().find("RB2")->checked);
    ASSERT_TRUE(responder.setControl("L", "3,1"));
    // Positions count from one, so 3 is the last of the three items, and the selection comes back
    // in ascending order whatever the order in the text.
    EXPECT_EQ(ui().find("L")->selection, (std::vector<int>{1, 3}));
    struct Case
    {
        const char* name;
        const char* value;
    };
    // In turn: not a boolean, not a number, a radio button switched off directly, an empty
    // position, a position past the end, a window, which takes no value, and an unknown name. The
    // unknown name must stay last, because the error text checked after the loop is the one it
    // leaves.
    const Case refused[] = {{"C", "maybe"}, {"F", "x"}, {"RB1", "false"}, {"L", "1,,2"},
                            {"L", "9"},     {"W", "1"}, {"nothing", "1"}};
    for (const Case& c : refused)
        EXPECT_FALSE(responder.setControl(c.name, c.value)) << c.name << " " << c.value;
    EXPECT_EQ(lastError(), "cannot set \"nothing\" to \"1\"");
}
} // namespace
