// The node commands the import runs (hnodecommands.h) and the creating side of the function sets:
// names made valid and unique, namespaces, the selection with component ranges, sets, and the camera
// commands that leave the camera and its helpers selected.
#include "sornapi/tests/scenetest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The helpers turn command results, the selection and set members into plain strings, so a whole
// list is compared at once, order included, and a mismatch prints readable names.
class NodeCommands : public SceneTest
{
protected:
    // A command's string-array result; the command must succeed.
    std::vector<std::string> strings(const std::string& text)
    {
        HStringArray result;
        // The check is non-fatal, so after a failed command the caller's own comparison still runs
        // and shows what came back, with the command and its error printed beside it.
        EXPECT_TRUE(HGlobal::executeCommand(HString(text), result)) << text << "\n" << lastError();
        std::vector<std::string> out;
        for (const HString& s : result)
            out.push_back(s.str());
        return out;
    }
    // One selection item can write several texts: a component with vertices 0 to 3 and 7 gives two
    // range strings. Counts taken from this list are therefore counts of texts, in selection
    // order.
    static std::vector<std::string> selectedNames()
    {
        std::vector<std::string> out;
        for (const HSelectionItem& item : scene().selection())
            for (const std::string& text : scene().itemTexts(item))
                out.push_back(text);
        return out;
    }
    // A set's members as the host writes them.
    static HStringArray texts(const char* set)
    {
        HSelectionList members;
        EXPECT_TRUE(HFnSet(object(set)).getMembers(members, false));
        HStringArray out;
        EXPECT_TRUE(members.getSelectionStrings(out));
        return out;
    }
    // Looks at the first parent only. For a node at the top of the scene the result is an empty
    // string, which the camera test uses to show that no group was made.
    static std::string parentName(const std::string& name)
    {
        HFnDagNode fn(object(name));
        return HFnDependencyNode(fn.parent(0)).name().str();
    }
};

TEST_F(NodeCommands, RequestedNamesAreMadeValidAndUnique)
{
    struct Case
    {
        std::string asked; // as written in the command
        std::string given;
    };
    // The rows run in one scene, so their order matters: the second "plain" finds the name taken
    // and becomes "plain1". A forbidden character turns into one underscore ("a b;c" to "a_b_c"),
    // a leading digit gets one put in front, and "no:ns" loses its colon because no namespace "no"
    // exists here.
    const Case cases[] = {
        {"plain", "plain"}, {"plain", "plain1"}, {"\"a b;c\"", "a_b_c"}, {"\"a b;c\"", "a_b_c1"},
        {"\"1st\"", "_1st"}, {"\"x.y|z\"", "x_y_z"}, {"no:ns", "no_ns"}, {"\"\\\"q\\\"\"", "_q_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strings("createNode transform -n " + c.asked), std::vector<std::string>{c.given}) << c.asked;
    // a shape made at the top comes with a transform named after its kind; the name goes to the shape
    EXPECT_EQ(strings("createNode locator -n \"x y\""), std::vector<std::string>{"x_y"});
    // The transform takes its name from the kind, not from the requested "x_y". That uses up
    // locator1, so the unnamed locator below gets the transform locator2 and the shape name
    // locator2Shape.
    EXPECT_EQ(parentName("x_y"), "locator1");
    EXPECT_EQ(strings("createNode locator"), std::vector<std::string>{"locator2Shape"});
    // the API names the same way
    HFnDependencyNode fn(object("plain"));
    // setName returns the name really given, which can differ from the one asked for, so callers
    // must go on with the returned one.
    EXPECT_EQ(fn.setName("a-b").str(), "a_b");
}

TEST_F(NodeCommands, CreatingThroughTheApiMakesShapesUnderTheirTransforms)
{
    HFnTransform transform;
    // Despite its name, this variable holds the new transform. It serves as the parent for the
    // locator and the joint below, which is why the locator's path starts with transform1.
    const HObject null = transform.create();
    HFnDagNode dag;
    const HObject locator = dag.create("locator", null);
    ASSERT_FALSE(locator.isNull());
    EXPECT_EQ(locator.apiType(), HFn::kLocator);
    // With a start position of 0, rfind can match only at the very beginning, so this checks the
    // prefix and leaves the shape's own name open.
    EXPECT_TRUE(dag.fullPathName().str().rfind("|transform1|", 0) == 0) << dag.fullPathName().str();
    EXPECT_TRUE(dag.create("noSuchKind", null).isNull());

    HFnIkJoint joint;
    const HObject bone = joint.create(null);
    EXPECT_EQ(bone.apiType(), HFn::kJoint);

    HFnSpotLight spot;
    // Without a parent argument the light gets a transform of its own. The returned object and the
    // function set both stand for the shape, so the transform has to be reached through parent(0).
    const HObject light = spot.create();
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light.apiType(), HFn::kSpotLight);
    const HObject lightTransform = spot.parent(0);
    EXPECT_EQ(lightTransform.apiType(), HFn::kTransform);
    // The expected name is built from the transform's actual name, so the check holds whichever
    // number the transform was given.
    EXPECT_EQ(HFnDependencyNode(light).name().str(), HFnDependencyNode(lightTransform).name().str() + "Shape");

    // a parent that is no transform takes no shape
    HFnPointLight point;
    HStatus status;
    // Here light is the spot light's shape, not its transform. The refusal shows twice, as a null
    // object and as a failed status.
    EXPECT_TRUE(point.create(light, &status).isNull());
    EXPECT_FALSE(status);
}

TEST_F(NodeCommands, StatusCodesOfNamesInUseAndNamesNotFound)
{
    HSelectionList list;
    EXPECT_EQ(list.add("nothing").statusCode(), HStatus::kNotFound);
    HFnTransform transform;
    // create also attaches the function set to the new node, so transform.object() on the next
    // line is that node.
    transform.create();
    HFnDependencyNode fn(transform.object());
    // Making an attribute called translateX succeeds by itself, since it belongs to no node yet.
    // The clash with the transform's own translateX shows up when it is added.
    const HObject attribute = HFnNumericAttribute().create("translateX", "tx", HFnNumericData::kDouble, 0.0);
    EXPECT_EQ(fn.addAttribute(attribute).statusCode(), HStatus::kInvalidParameter);
}

TEST_F(NodeCommands, NamespacesAreAddedFromTheRootAndSetFromTheCurrentOne)
{
    EXPECT_EQ(strings("namespaceInfo -currentNamespace"), std::vector<std::string>{":"});
    // Node names get a number when taken, but a namespace that exists is refused, so the same
    // command succeeds once and fails the second time.
    EXPECT_TRUE(run("namespace -add \"ns\""));
    EXPECT_FALSE(run("namespace -add \"ns\"")); // it exists
    EXPECT_TRUE(run("namespace -set \"ns\""));
    EXPECT_EQ(strings("namespaceInfo -currentNamespace"), std::vector<std::string>{"ns"});
    // added from the root whatever is current
    EXPECT_TRUE(run("namespace -add \"other\""));
    // Had "other" been added below the current namespace, it would be missing here or listed under
    // ns. Seeing both side by side shows that -add ignored the current one.
    EXPECT_EQ(strings("namespaceInfo -lon"), (std::vector<std::string>{"ns", "other"}));
    // An unqualified name goes into the current namespace, and the command's result carries the
    // prefix.
    EXPECT_EQ(strings("createNode transform -n cube"), std::vector<std::string>{"ns:cube"});
    // Unlike -add, -set looks below the current namespace. With ns current, "other" means
    // ns:other, so the root has to be made current before the next steps.
    EXPECT_FALSE(run("namespace -set \"other\"")); // no ns:other
    EXPECT_TRUE(run("namespace -set \":\""));
    // A prefix naming an existing namespace is kept as it is, in contrast to "no:ns" in the naming
    // test, where the colon became an underscore.
    EXPECT_EQ(strings("createNode transform -n \"other:cube\""), std::vector<std::string>{"other:cube"});
    // Uniqueness counts within a namespace: ns:cube and other:cube both exist, yet plain cube is
    // still free in the root.
    EXPECT_EQ(strings("createNode transform -n cube"), std::vector<std::string>{"cube"});
    // A namespace name with a space is refused rather than mended, which again differs from node
    // names.
    EXPECT_FALSE(run("namespace -add \"bad name\""));

    EXPECT_TRUE(run("file -f -new"));
    // The query must still succeed with no namespaces left, giving an empty list instead of an
    // error.
    EXPECT_EQ(strings("namespaceInfo -lon"), std::vector<std::string>{});
    // a new scene holds its shader list only, found by name as the import finds it
    EXPECT_EQ(scene().nodeCount(), 1u);
    HSelectionList list;
    ASSERT_TRUE(list.add("defaultShaderList1"));
    HObject shaders;
    ASSERT_TRUE(list.getDependNode(0, shaders));
    EXPECT_EQ(shaders.apiType(), HFn::kShaderList);
}

TEST_F(NodeCommands, ACameraWithTargetAndUpLeavesCameraUpAndAimSelected)
{
    // The string ends with a separator so that a cameraMakeNode call can be appended and run in
    // the same command. That call works on the selection the camera command leaves, as the last
    // check of this test shows.
    const std::string camera =
        "camera -centerOfInterest 5 -focalLength 35 -lensSqueezeRatio 1 -cameraScale 1 "
        "-horizontalFilmAperture 1.41732 -horizontalFilmOffset 0 -verticalFilmAperture 0.94488 "
        "-verticalFilmOffset 0 -filmFit Horizontal -overscan 1 -motionBlur 0 -shutterAngle 144 "
        "-nearClipPlane 0.01 -farClipPlane 1000 -orthographic 0 -orthographicWidth 30; objectMoveCommand; ";
    // With 3 the camera gets both an up and an aim node under a look-at group. Further down, 2
    // leaves out the up node and 1 makes neither helpers nor group.
    EXPECT_TRUE(run(camera + "cameraMakeNode 3 \"\""));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"camera1", "camera1_up", "camera1_aim"}));
    EXPECT_EQ(parentName("camera1"), "camera1_group");
    EXPECT_EQ(parentName("camera1_aim"), "camera1_group");
    EXPECT_EQ(object("camera1_group").apiType(), HFn::kLookAt);
    // The name camera1 belongs to the transform, while the lens values live on the shape below it,
    // so the function set is attached to the first child.
    HFnCamera shape(HFnDagNode(object("camera1")).child(0));
    EXPECT_DOUBLE_EQ(shape.focalLength(), 35.0);
    EXPECT_DOUBLE_EQ(shape.farClippingPlane(), 1000.0);

    // the group moves under a parent
    EXPECT_EQ(strings("createNode transform -n rig; parent camera1_group rig"),
              std::vector<std::string>{"camera1_group"});
    EXPECT_EQ(parentName("camera1_group"), "rig");
    // a name the new parent holds already gets the first free number
    EXPECT_EQ(strings("createNode transform -n camera1_group1 -p rig; createNode transform -n camera1_group; "
                      "parent |camera1_group rig"),
              std::vector<std::string>{"camera1_group2"});
    EXPECT_EQ(parentName("camera1_group2"), "rig");

    // The new scene frees the old names. Without it this camera would be numbered differently and
    // the expected names would not match.
    EXPECT_TRUE(run("file -f -new; " + camera + "cameraMakeNode 2 \"\""));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"camera1", "camera1_aim"}));
    EXPECT_TRUE(run("file -f -new; " + camera + "cameraMakeNode 1 \"\""));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"camera1"});
    EXPECT_EQ(parentName("camera1"), "");
    // With an empty selection there is no camera to add helpers to, and the command fails.
    EXPECT_FALSE(run("select -cl; cameraMakeNode 2 \"\""));
}

TEST_F(NodeCommands, SelectionTogglesReplacesAndWritesComponentsAsCompactRanges)
{
    loadData("cube_shading.sorn");
    // Toggling adds what is not selected yet. Components may be asked for on the transform cube or
    // on the full shape path, and both end up on cubeShape.
    EXPECT_TRUE(run("select -tgl cube.vtx[0:3] cube.vtx[7] |cube|cubeShape.f[2]"));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"cubeShape.vtx[0:3]", "cubeShape.vtx[7]", "cubeShape.f[2]"}));
    EXPECT_TRUE(run("select -tgl cube.vtx[7]"));
    // Vertex 7 was selected, so toggling it again takes out just that one. The texts left are
    // vtx[0:3] and f[2].
    EXPECT_EQ(selectedNames().size(), 2u);
    EXPECT_TRUE(run("select -r cube"));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"cube"});
    EXPECT_TRUE(run("select -cl"));
    EXPECT_TRUE(selectedNames().empty());
    // In turn: a range running backwards, a negative index, a surface component on a mesh, a range
    // past the last vertex, and an edge. The command has to fail for each instead of selecting a
    // part of it.
    for (const char* bad : {"cube.vtx[3:1]", "cube.vtx[-1]", "cube.cv[0][0]", "cube.vtx[0:99999999]", "cube.e[1]"})
        EXPECT_FALSE(run(std::string("select -r ") + bad)) << bad;

    // a list of single vertices comes back compacted, in ascending order
    HSelectionList list;
    for (const char* one : {"cube.vtx[5]", "cube.vtx[1]", "cube.vtx[2]", "cube.vtx[3]", "cube.vtx[7]"})
        ASSERT_TRUE(list.add(one)) << one;
    HStringArray texts;
    HSelectionList merged;
    HFnComponent fill;
    const HObject vertices = fill.create(HFn::kMeshVertexComponent);
    // The indices go into one component out of order. Sorted they are 1, 2, 3 and 5, 6, 7, which
    // gives the two ranges expected below.
    for (int i : {5, 1, 2, 3, 7, 6})
        fill.addElement(i);
    ASSERT_TRUE(merged.add(path("cubeShape"), vertices));
    ASSERT_TRUE(merged.getSelectionStrings(texts));
    EXPECT_EQ(texts, (HStringArray{"cubeShape.vtx[1:3]", "cubeShape.vtx[5:7]"}));
    ASSERT_TRUE(list.getSelectionStrings(texts));
    // Compaction works inside one item. Five vertices added one by one stay five items and five
    // texts, although 1, 2 and 3 are neighbours. The count is 5 and not 7, so the call replaced
    // the two earlier texts.
    EXPECT_EQ(texts.length(), 5u);
}

TEST_F(NodeCommands, SetsAreNamedUniquelyAndForceElementMovesTheWholeObject)
{
    loadData("cube_shading.sorn");
    const std::string make = "sets -renderable true -noSurfaceShader true -empty -name \"cubeSG\"";
    // The same command runs twice. The second run must not reuse the first set, so callers have to
    // go on with the returned name, here cubeSG1.
    EXPECT_EQ(strings(make), std::vector<std::string>{"cubeSG"});
    EXPECT_EQ(strings(make), std::vector<std::string>{"cubeSG1"});
    EXPECT_EQ(object("cubeSG1").apiType(), HFn::kShadingGroup);
    EXPECT_TRUE(run("connectAttr -f \"red.outColor\"  \"cubeSG.surfaceShader\"  "));
    // The plug is already fed by red at this point. With -f the old connection gives way, so
    // sourceOf finds blue as the one source.
    EXPECT_TRUE(run("connectAttr -f \"blue.outColor\"  \"cubeSG.surfaceShader\"  "));
    HPlug source;
    ASSERT_TRUE(scene().sourceOf(plug("cubeSG.surfaceShader"), source));
    EXPECT_EQ(scene().plugText(source, true, false, true), "blue.outColor");
    EXPECT_FALSE(run("connectAttr \"red.outColor\" \"cubeSG.surfaceShader\"")); // taken without -f

    EXPECT_TRUE(run("sets -e -forceElement \"cubeSG\"  \"cube\""));
    // The cube sits whole in cubeSG from the line before. Forcing it into cubeSG1 must take it out
    // there, which the counts 1 and 0 below confirm.
    EXPECT_TRUE(run("sets -e -forceElement \"cubeSG1\"  \"cube\""));
    HSelectionList members;
    ASSERT_TRUE(HFnSet(object("cubeSG1")).getMembers(members, false));
    EXPECT_EQ(members.length(), 1u);
    ASSERT_TRUE(HFnSet(object("cubeSG")).getMembers(members, false));
    EXPECT_EQ(members.length(), 0u);
    ASSERT_TRUE(HFnSet(object("redSG")).getMembers(members, false));
    EXPECT_EQ(members.length(), 0u); // its polygons went with the whole object
    // Without -forceElement the face simply joins cubeSG, even though cubeSG1 has been given the
    // whole cube.
    EXPECT_TRUE(run("sets -e \"cubeSG\"  \"cube.f[1]\""));
    ASSERT_TRUE(HFnSet(object("cubeSG")).getMembers(members, false));
    EXPECT_EQ(members.length(), 1u);
}

TEST_F(NodeCommands, SetMembersKeepTheirOrderAndAnExactItemLeavesOnlyItsOwnSet)
{
    loadData("cube_shading.sorn");
    const std::string make = "sets -renderable true -noSurfaceShader true -empty -name \"cubeSG\"";
    // These are fatal checks because the later steps address both groups by exactly these names.
    ASSERT_EQ(strings(make), std::vector<std::string>{"cubeSG"});
    ASSERT_EQ(strings(make), std::vector<std::string>{"cubeSG1"});
    // face ranges into two groups in turn, as the material pass adds them
    for (const char* range : {"cube.f[0]", "cube.f[2:3]", "cube.f[5]"})
        EXPECT_TRUE(run(std::string("sets -e -forceElement \"cubeSG\"  \"") + range + "\""));
    for (const char* range : {"cube.f[1]", "cube.f[4]"})
        EXPECT_TRUE(run(std::string("sets -e -forceElement \"cubeSG1\"  \"") + range + "\""));
    // Members keep the order of their addition and are not merged into one item, so three commands
    // leave three texts.
    EXPECT_EQ(texts("cubeSG"), (HStringArray{"cubeShape.f[0]", "cubeShape.f[2:3]", "cubeShape.f[5]"}));
    EXPECT_EQ(texts("cubeSG1"), (HStringArray{"cubeShape.f[1]", "cubeShape.f[4]"}));
    // Forcing faces into the new groups leaves redSG's own faces in place. It takes the whole
    // object, near the end of this test, to empty that group.
    EXPECT_EQ(texts("redSG"), (HStringArray{"cubeShape.f[0]", "cubeShape.f[2]", "cubeShape.f[4]"}));

    // the middle member, taken out of a set that does not hold it and then out of its own
    HSelectionList all;
    ASSERT_TRUE(HFnSet(object("cubeSG")).getMembers(all, false));
    HDagPath shapePath;
    HObject middle;
    // Index 1 is the second member, f[2:3]. Path and component are copied into a list of their
    // own, so the same item can be removed, added and looked up below.
    ASSERT_TRUE(all.getDagPath(1, shapePath, middle));
    HSelectionList one;
    ASSERT_TRUE(one.add(shapePath, middle));
    // The scene reports holders by node serial, not by name. The lookup goes through the name each
    // time, so it works only while the node exists.
    const auto serial = [](const char* name) { return scene().node(object(name))->serial; };
    const HSelectionItem& item = one.items()[0];
    EXPECT_EQ(scene().setsHoldingItem(item), std::vector<std::uint64_t>{serial("cubeSG")});
    // Removing an item from a set that does not hold it succeeds and changes nothing. Only the
    // second removal, from cubeSG, has an effect.
    ASSERT_TRUE(HFnSet(object("cubeSG1")).removeMembers(one));
    ASSERT_TRUE(HFnSet(object("cubeSG")).removeMembers(one));
    EXPECT_EQ(texts("cubeSG"), (HStringArray{"cubeShape.f[0]", "cubeShape.f[5]"}));
    EXPECT_EQ(texts("cubeSG1"), (HStringArray{"cubeShape.f[1]", "cubeShape.f[4]"}));
    EXPECT_TRUE(scene().setsHoldingItem(item).empty());
    // the sets holding the item exactly follow its additions and a holder's deletion
    ASSERT_TRUE(HFnSet(object("blueSG")).addMembers(one));
    ASSERT_TRUE(HFnSet(object("cubeSG")).addMembers(one));
    EXPECT_EQ(scene().setsHoldingItem(item), (std::vector<std::uint64_t>{serial("blueSG"), serial("cubeSG")}));
    // Read before the deletion, because afterwards blueSG can no longer be found by name.
    const std::uint64_t blue = serial("blueSG");
    EXPECT_TRUE(run("delete blueSG"));
    EXPECT_EQ(scene().setsHoldingItem(item), std::vector<std::uint64_t>{serial("cubeSG")});
    EXPECT_NE(serial("cubeSG"), blue);
    ASSERT_TRUE(HFnSet(object("cubeSG")).removeMembers(one));
    EXPECT_EQ(texts("cubeSG"), (HStringArray{"cubeShape.f[0]", "cubeShape.f[5]"}));

    // the whole object empties every other group holding part of it, and they no longer count as holding it
    EXPECT_TRUE(run("sets -e -forceElement \"cubeSG1\"  \"cube\""));
    // The whole object is appended as a third member and written as cube, since it was named by
    // its transform. The group's own two faces stay; just the other groups are emptied.
    EXPECT_EQ(texts("cubeSG1"), (HStringArray{"cubeShape.f[1]", "cubeShape.f[4]", "cube"}));
    for (const char* emptied : {"cubeSG", "redSG"})
        EXPECT_EQ(texts(emptied).length(), 0u) << emptied;
    // The question is asked for the shape while the member is its transform, so membership reaches
    // down to the shape. cubeSG1 appears once, although three of its members touch this object.
    EXPECT_EQ(scene().setsHolding(scene().node(object("cubeShape"))->serial),
              std::vector<std::uint64_t>{scene().node(object("cubeSG1"))->serial});
}

// A node moved to another parent, by the command or through the API, keeps its shading groups'
// members (whole or by face), its deformer's members and its place in the selection, as a host keeps
// them; the scene saved and opened again holds them too.
TEST_F(NodeCommands, AMovedNodeKeepsWhatItBelongsTo)
{
    for (const bool byCommand : {true, false})
    {
        SCOPED_TRACE(byCommand ? "parent" : "addChild");
        // Both rounds build the same node names, so the second must start from an empty session or
        // its nodes would be numbered and the expected texts would fail.
        host().resetSession();
        loadData("cube_shading.sorn");
        // These lines add to the cube scene just loaded: a vertex set on the cube, a mesh held
        // whole by a shading group, and a selection. Together they cover the kinds of membership a
        // move could lose.
        load("node transform holder\nnode objectSet pinned\nmember pinned |cube|cubeShape -vertices 1 2\n"
             "node shadingGroup wholeSG\nnode transform box\nnode mesh boxShape -parent |box\n"
             "mesh |box|boxShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\nmember wholeSG |box|boxShape\n"
             "select |cube\n");
        if (byCommand)
            ASSERT_TRUE(run("parent cube holder; parent box cube"));
        else
        {
            // The order matches the command's: cube goes under holder first, then box under the
            // moved cube. The box thus lands in a node whose own path has already changed.
            ASSERT_TRUE(HFnDagNode(object("holder")).addChild(object("cube")));
            ASSERT_TRUE(HFnDagNode(object("cube")).addChild(object("box")));
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass == 0 ? "moved" : "saved and opened again");
            EXPECT_EQ(texts("redSG"), (HStringArray{"cubeShape.f[0]", "cubeShape.f[2]", "cubeShape.f[4]"}));
            EXPECT_EQ(texts("blueSG"), (HStringArray{"cubeShape.f[1]", "cubeShape.f[3]", "cubeShape.f[5]"}));
            EXPECT_EQ(texts("pinned"), (HStringArray{"cubeShape.vtx[1:2]"}));
            EXPECT_EQ(texts("wholeSG"), (HStringArray{"boxShape"}));
            // Fatal, because the next line reads the first item.
            ASSERT_EQ(scene().selection().size(), 1u);
            EXPECT_EQ(scene().fullPathName(scene().selection()[0].path), "|holder|cube");
            if (pass > 0) break;
            // The text has to be taken before the session is reset. The second pass then repeats
            // the same checks on the reloaded scene and stops before saving again.
            const std::string saved = listing();
            host().resetSession();
            load(saved);
        }
    }
}

// A transform stands for its shown shape wherever that stands among its children: a component
// named on it reaches the shown shape before a deformer's input, and a shape's own shading group
// shades it before a group that holds its transform whole.
TEST_F(NodeCommands, ATransformStandsForItsShownShape)
{
    // The hidden tOrig comes first among the children, so picking the first mesh would give the
    // wrong shape. Both meshes have the same triangle, so vtx[0] exists on either and just the
    // name in the result tells them apart.
    load("node transform t\nnode mesh tOrig -parent |t\nset |t|tOrig.intermediateObject 1\nnode mesh tShape -parent |t\n"
         "mesh |t|tOrig -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\nmesh |t|tShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n"
         "node shadingGroup wholeSG\nmember wholeSG |t\nnode shadingGroup ownSG\n");
    ASSERT_TRUE(run("select -r t.vtx[0]"));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"tShape.vtx[0]"});
    ASSERT_TRUE(run("sets -e -forceElement ownSG |t|tShape"));
    HSelectionList list;
    ASSERT_TRUE(list.add(path("|t|tShape")));
    HObjectArray sets;
    ASSERT_TRUE(HGlobal::getAssociatedSets(list, sets));
    ASSERT_EQ(sets.length(), 2u);
    // wholeSG was created first and got its member first, so neither order of creation nor order
    // of membership would give this result. The shape's own group has to be put in front
    // deliberately.
    EXPECT_EQ(HFnDependencyNode(sets[0]).name().str(), "ownSG");
    EXPECT_EQ(HFnDependencyNode(sets[1]).name().str(), "wholeSG");
}

TEST_F(NodeCommands, ShadingNodesUpAxisAndDrivenKeyQueries)
{
    const std::vector<std::string> file = strings("shadingNode -at file");
    ASSERT_EQ(file.size(), 1u);
    // The node is looked up by the returned name, since the command chooses it.
    EXPECT_EQ(object(file[0]).apiType(), HFn::kFileTexture);
    EXPECT_EQ(object(strings("shadingNode -au place2dTexture")[0]).apiType(), HFn::kPlacement2d);
    // The flag must match the kind of node: file is accepted with -at and refused with -au, while
    // place2dTexture is accepted with -au.
    EXPECT_FALSE(run("shadingNode -au file"));
    EXPECT_FALSE(run("shadingNode -at noSuchNode"));

    EXPECT_EQ(strings("upAxis -q -axis"), std::vector<std::string>{"y"});
    EXPECT_TRUE(run("upAxis -ax z"));
    EXPECT_EQ(strings("upAxis -q -axis"), std::vector<std::string>{"z"});
    EXPECT_FALSE(run("upAxis -ax x"));

    EXPECT_TRUE(run("createNode transform -n driver; createNode transform -n driven; createNode animCurve -n key"));
    // A plug without a driver is no error. The command succeeds and returns this sentence as its
    // one string, so callers have to compare the text.
    EXPECT_EQ(strings("setDrivenKeyframe -q -cd driven.translateX"), std::vector<std::string>{"No drivers."});
    // The chain runs from driver.translateY through the curve's input and output to
    // driven.translateX. The query steps back across the curve and names the plug that feeds it.
    EXPECT_TRUE(run("connectAttr key.output driven.translateX; connectAttr driver.translateY key.input"));
    EXPECT_EQ(strings("setDrivenKeyframe -q -cd driven.translateX"), std::vector<std::string>{"driver.translateY"});
}
} // namespace

namespace
{
TEST_F(NodeCommands, TransformLimitsAndTheEditorQueriesOfTheOlderApi)
{
    ASSERT_TRUE(run("createNode transform -n limited"));
    // Each flag takes a minimum and a maximum; the matching enable flag takes one switch for
    // either end. So -etx 1 0 turns on the lower limit of 5 and leaves the upper one off.
    ASSERT_TRUE(run("transformLimits -tx 5 5 -etx 1 0 |limited; transformLimits -ry -90 45 -ery 0 1 |limited"));
    HFnTransform transform(object("limited"));
    EXPECT_EQ(transform.limitValue(HFnTransform::kTranslateMinX), 5.0);
    EXPECT_TRUE(transform.isLimited(HFnTransform::kTranslateMinX));
    EXPECT_FALSE(transform.isLimited(HFnTransform::kTranslateMaxX));
    // Angles come in as degrees and are read back in radians: -90 becomes -pi/2, with a small
    // tolerance for rounding. The value is stored although -ery 0 1 leaves this lower limit
    // switched off.
    EXPECT_NEAR(transform.limitValue(HFnTransform::kRotateMinY), -0.5 * 3.14159265358979, 1e-12); // degrees in
    EXPECT_TRUE(transform.isLimited(HFnTransform::kRotateMaxY));
    EXPECT_FALSE(run("transformLimits -tx 1 |limited")); // a pair
    EXPECT_FALSE(run("transformLimits -tx 0 1 nothing"));

    // the integer results the older build reads
    int answer = -1;
    // The variable starts at -1, so reading 0 proves that the call wrote a result.
    ASSERT_TRUE(HGlobal::executeCommand("about -b", answer));
    EXPECT_EQ(answer, 0);
    // The option has not been set yet in this scene, and the query answers 0 instead of failing.
    ASSERT_TRUE(HGlobal::executeCommand("optionVar -q aeInMainWindow", answer));
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(run("optionVar -iv aeInMainWindow 1;setAttributeEditorVisible 0"));
    ASSERT_TRUE(HGlobal::executeCommand("optionVar -q aeInMainWindow", answer));
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(HGlobal::executeCommand("isAttributeEditorVisible", answer));
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(run("openAEWindow;refreshAE;optionVar -iv aeInMainWindow 1;setAttributeEditorVisible 1"));
    // The call form with parentheses must be accepted as well as the form with spaces used above.
    ASSERT_TRUE(run("setChannelBoxVisible(1)"));
    ASSERT_TRUE(HGlobal::executeCommand("isAttributeEditorVisible", answer));
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(host().preferences().channelBoxVisible);
}
} // namespace
