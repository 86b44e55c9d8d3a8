// The deformer commands the import's skin binding and clusters run (hdeformcommands.h), with the
// skin cluster's influence index and weight setter, and the set function set's members.
#include "sornapi/tests/scenetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Two joints one above the other and a tube of two rings around them, the lower ring at the root.
const char* const kDeformTube = "node joint root\n"
                                "node joint tip -parent |root\n"
                                "set |root|tip.translate 0 2 0\n"
                                "node transform tube\n"
                                "node mesh tubeShape -parent |tube\n"
                                "mesh |tube|tubeShape -points 0 0 0 1 0 0 1 0 1 0 0 1 0 2 0 1 2 0 1 2 1 0 2 1 "
                                "-polygons 4 0 1 5 4 4 1 2 6 5 4 2 3 7 6 4 3 0 4 7\n";

class DeformCommands : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load(kDeformTube);
    }
    double weight(const std::string& plugName)
    {
        HValue result;
        EXPECT_TRUE(run("getAttr " + plugName, &result)) << plugName << "\n" << lastError();
        double out = -1.0;
        EXPECT_TRUE(result.toDouble(out)) << plugName;
        return out;
    }
    // The first node of a kind downstream of the tube's children, from the last child, as the
    // import looks for its skin cluster.
    static HObject downstreamOfTube(HFn::Type kind)
    {
        HFnDagNode tube(object("|tube"));
        for (unsigned k = tube.childCount(); k-- > 0;)
            for (HItDependencyGraph walk(tube.child(k)); !walk.isDone(); walk.next())
                if (walk.currentItem().apiType() == kind) return walk.currentItem();
        return HObject();
    }
};

TEST_F(DeformCommands, SmoothBindingAsTheImportRunsIt)
{
    const std::string elements = " |tube.vtx[0:3] |tube.vtx[4:7]";
    ASSERT_TRUE(run("select -cl; select -tgl \"|root\" \"|root|tip\" ; select -tgl" + elements +
                    "; newSkinCluster \"-toSelectedBones -mi 5 -dr 4\"; select -cl"))
        << lastError();
    const HObject found = downstreamOfTube(HFn::kSkinCluster);
    ASSERT_FALSE(found.isNull());
    HFnSkinCluster skin(found);
    const std::string name = skin.name().str();
    EXPECT_EQ(skin.findPlug("bindPreMatrix").numElements(), 2u);
    // by distance with dropoff 4: (1, 0, 0) is 1 from the root and sqrt(5) from the tip
    EXPECT_DOUBLE_EQ(weight(name + ".weightList[1].weights[0]"), 25.0 / 26.0);
    EXPECT_DOUBLE_EQ(weight(name + ".weightList[5].weights[1]"), 25.0 / 26.0);
    EXPECT_EQ(weight(name + ".weightList[0].weights[0]"), 1.0); // on the root
    // the undeformed geometry moved to an intermediate shape feeding the skin
    EXPECT_EQ(HFnDagNode(object("|tube")).childCount(), 2u);

    ASSERT_TRUE(run("setAttr \"" + name + ".normalizeWeights\" 1; "));
    ASSERT_TRUE(run("skinPercent -normalize false \"" + name + "\" " + elements));
    ASSERT_TRUE(run("setAttr \"" + name + ".normalizeWeights\" 0; "));
    ASSERT_TRUE(run("select -r tubeShape"));
    ASSERT_TRUE(run("skinPercent -tv |root 0 -tv |root|tip 0 " + name));
    ASSERT_TRUE(run("select -cl"));
    EXPECT_EQ(weight(name + ".weightList[1].weights[0]"), 0.0);

    const HDagPath shape = path("tubeShape");
    HStatus status;
    const unsigned tip = skin.indexForInfluenceObject(path("|root|tip"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(tip, 1u);
    HFnComponent vertices;
    const HObject component = vertices.create(HFn::kMeshVertexComponent);
    vertices.addElements(HIntArray{3, 7});
    ASSERT_TRUE(skin.setWeights(shape, component, tip, HDoubleArray{0.25, 0.75}, false));
    ASSERT_TRUE(skin.setWeights(shape, component, 0, HDoubleArray{0.25, 0.25}, false));
    ASSERT_TRUE(run("setAttr \"" + name + ".normalizeWeights\" 1; skinPercent -normalize true " + name +
                    "; setAttr \"" + name + ".normalizeWeights\" 0; select -cl"));
    HDoubleArray weights;
    ASSERT_TRUE(skin.getWeights(shape, component, tip, weights));
    EXPECT_EQ(weights, (HDoubleArray{0.5, 0.75}));

    // with normalize, the other influences share what is left
    ASSERT_TRUE(skin.setWeights(shape, component, tip, HDoubleArray{0.0}, true));
    ASSERT_TRUE(skin.getWeights(shape, component, 0, weights));
    EXPECT_EQ(weights, (HDoubleArray{1.0, 1.0}));
    EXPECT_FALSE(skin.indexForInfluenceObject(path("|tube"), &status) == 0 && status);
    EXPECT_EQ(skin.setWeights(shape, component, tip, HDoubleArray{1, 2, 3}).statusCode(), HStatus::kInvalidParameter);

    // the 6.0 form: every weight pruned
    ASSERT_TRUE(run("skinPercent -prw 10000 -normalize off " + name + " \"tubeShape\""));
    EXPECT_EQ(weight(name + ".weightList[3].weights[0]"), 0.0);
    EXPECT_FALSE(run("skinPercent -tv |tube 1 " + name));
    EXPECT_FALSE(run("select -cl; newSkinCluster \"-toSelectedBones\""));
}

// The skin keeps the weights a point has: one set to 0 goes, however it is set, so a skin costs
// what it holds rather than its points times its influences.
TEST_F(DeformCommands, SkinKeepsOnlyTheWeightsItsPointsHave)
{
    ASSERT_TRUE(run("select -tgl |root |root|tip |tube; newSkinCluster \"-mi 5\"; select -cl")) << lastError();
    const auto held = [](int row)
    { return plug("skinCluster1.weightList[" + std::to_string(row) + "].weights").numElements(); };
    // a point on a joint belongs to it alone; the others have both
    EXPECT_EQ(held(0), 1u);
    EXPECT_EQ(held(4), 1u);
    EXPECT_EQ(held(1), 2u);

    ASSERT_TRUE(run("skinPercent -tv |root 0 -normalize off skinCluster1 |tube.vtx[1:2]")) << lastError();
    EXPECT_EQ(held(1), 1u);
    EXPECT_EQ(weight("skinCluster1.weightList[1].weights[0]"), 0.0);
    EXPECT_EQ(held(3), 2u);
    ASSERT_TRUE(run("skinPercent -tv |root 0.5 -normalize off skinCluster1 |tube.vtx[4]")) << lastError();
    EXPECT_EQ(held(4), 2u);

    HFnSkinCluster skin(object("skinCluster1"));
    HFnComponent vertices;
    const HObject component = vertices.create(HFn::kMeshVertexComponent);
    vertices.addElements(HIntArray{3});
    ASSERT_TRUE(skin.setWeights(path("tubeShape"), component, 1, HDoubleArray{0.0}, false));
    EXPECT_EQ(held(3), 1u);

    ASSERT_TRUE(run("skinPercent -prw 10000 -normalize off skinCluster1 \"tubeShape\"")) << lastError();
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(held(row), 0u) << row;
}

TEST_F(DeformCommands, NewSkinClusterHonoursItsInfluenceCountAndDropoff)
{
    // (1, 0, 0) is 1 from the root and sqrt(5) from the tip; a third joint sits 3 from it
    struct Case
    {
        const char* options;
        double root, tip, side;
    };
    const Case cases[] = {{"-toSelectedBones -mi 5 -dr 4", 2025.0 / 2131.0, 81.0 / 2131.0, 25.0 / 2131.0},
                          {"-toSelectedBones -mi 2 -dr 4", 25.0 / 26.0, 1.0 / 26.0, 0.0},
                          {"-toSelectedBones -mi 1 -dr 4", 1.0, 0.0, 0.0},
                          {"-toSelectedBones -mi 5 -dr 2", 45.0 / 59.0, 9.0 / 59.0, 5.0 / 59.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(run("file -f -new"));
        load(kDeformTube);
        load("node joint side\nset |side.translate 4 0 0\n");
        ASSERT_TRUE(run("select -cl; select -tgl |root |root|tip |side; select -tgl |tube.vtx[1]; newSkinCluster \"" +
                        std::string(c.options) + "\"; select -cl"))
            << lastError();
        EXPECT_NEAR(weight("skinCluster1.weightList[1].weights[0]"), c.root, 1e-12);
        EXPECT_NEAR(weight("skinCluster1.weightList[1].weights[1]"), c.tip, 1e-12);
        EXPECT_NEAR(weight("skinCluster1.weightList[1].weights[2]"), c.side, 1e-12);
    }
    for (const char* bad : {"-mi 0", "-mi 2.5", "-dr", "-dr -1", "-byClosestPoint"})
    {
        ASSERT_TRUE(run("file -f -new"));
        load(kDeformTube);
        EXPECT_FALSE(run(std::string("select -tgl |root |tube; newSkinCluster \"") + bad + "\"")) << bad;
    }
}

// The bind finds each point's nearest joints without measuring every joint; it must find the ones
// measuring every joint finds, the lower index first among equally near ones. A lattice of joints
// and a grid of points at half steps, between its layers and on them, ties at every step.
TEST_F(DeformCommands, NewSkinClusterFindsTheNearestJointsAsMeasuringEveryOneDoes)
{
    std::vector<HVector> joints;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                joints.emplace_back(x, y, z);
    const int side = 7;
    // the points' height and the most influences a point takes
    const std::pair<double, int> cases[] = {{0.5, 3}, {0.0, 1}, {0.25, 2}};
    for (const auto& [height, most] : cases)
    {
        SCOPED_TRACE(std::to_string(height) + ", -mi " + std::to_string(most));
        ASSERT_TRUE(run("file -f -new"));
        std::string text, selection = "select -cl; select -tgl";
        for (std::size_t j = 0; j < joints.size(); ++j)
        {
            const std::string name = "j" + std::to_string(j);
            text += "node joint " + name + "\nset |" + name + ".translate " + std::to_string(joints[j].x) + " " +
                    std::to_string(joints[j].y) + " " + std::to_string(joints[j].z) + "\n";
            selection += " |" + name;
        }
        std::vector<HPoint> points;
        text += "node transform grid\nnode mesh gridShape -parent |grid\nmesh |grid|gridShape -points";
        for (int i = 0; i < side * side; ++i)
        {
            points.emplace_back(0.5 * (i % side), 0.5 * (i / side), height);
            text += " " + std::to_string(points.back().x) + " " + std::to_string(points.back().y) + " " +
                    std::to_string(height);
        }
        text += " -polygons 4 0 1 " + std::to_string(side + 1) + " " + std::to_string(side) + "\n";
        load(text);
        ASSERT_TRUE(run(selection + " |grid; newSkinCluster \"-mi " + std::to_string(most) + " -dr 4\"; select -cl")) << lastError();

        HFnSkinCluster skin(object("skinCluster1"));
        HFnComponent vertices;
        const HObject component = vertices.create(HFn::kMeshVertexComponent);
        for (int i = 0; i < side * side; ++i)
            vertices.addElements(HIntArray{i});
        std::vector<HDoubleArray> held(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j)
            ASSERT_TRUE(skin.getWeights(path("gridShape"), component, unsigned(j), held[j]));
        for (int i = 0; i < side * side; ++i)
        {
            std::vector<std::pair<double, std::size_t>> byDistance;
            for (std::size_t j = 0; j < joints.size(); ++j)
            {
                const double dx = points[i].x - joints[j].x, dy = points[i].y - joints[j].y,
                             dz = points[i].z - joints[j].z;
                byDistance.emplace_back(std::sqrt(dx * dx + dy * dy + dz * dz), j);
            }
            std::sort(byDistance.begin(), byDistance.end());
            std::vector<double> expected(joints.size(), 0.0);
            double sum = 0.0;
            for (int k = 0; k < most; ++k)
            {
                const auto [d, j] = byDistance[std::size_t(k)];
                const double nearest = byDistance.front().first;
                expected[j] = nearest == 0.0 ? (d == 0.0 ? 1.0 : 0.0) : std::pow(nearest / d, 4.0);
                sum += expected[j];
            }
            for (std::size_t j = 0; j < joints.size(); ++j)
                EXPECT_NEAR(held[j][unsigned(i)], expected[j] / sum, 1e-12) << "point " << i << ", joint " << j;
        }
    }
}

// A selected transform without geometry is an influence, in selection order, as a joint is; one
// with geometry (the tube) is deformed.
TEST_F(DeformCommands, NewSkinClusterBindsToTransformsWithoutGeometry)
{
    load("node transform ctrl\nset |ctrl.translate 0 2 0\nnode locator ctrlShape -parent |ctrl\n");
    ASSERT_TRUE(run("select -cl; select -tgl |ctrl |root |tube; newSkinCluster \"-mi 1\"; select -cl")) << lastError();
    const HFnSkinCluster skin(downstreamOfTube(HFn::kSkinCluster));
    HDagPathArray influences;
    ASSERT_EQ(skin.influenceObjects(influences), 2u);
    EXPECT_EQ(influences[0].fullPathName().str(), "|ctrl");
    EXPECT_EQ(influences[1].fullPathName().str(), "|root");
    EXPECT_EQ(weight("skinCluster1.weightList[4].weights[0]"), 1.0); // (0, 2, 0) is on the transform
    EXPECT_EQ(weight("skinCluster1.weightList[0].weights[1]"), 1.0);
    EXPECT_FALSE(run("select -cl; select -tgl |ctrl; newSkinCluster"));
}

TEST_F(DeformCommands, SkinPercentReadsConnectedWeightsAndRefusesLockedOnes)
{
    ASSERT_TRUE(run("select -tgl |root |root|tip |tube; newSkinCluster \"-mi 1\"; select -cl")) << lastError();
    // (1, 0, 1) belongs to the root alone; its tip weight is fed the tip's height, 2
    ASSERT_TRUE(run("connectAttr |root|tip.translateY skinCluster1.weightList[2].weights[1]")) << lastError();
    ASSERT_TRUE(run("skinPercent -normalize true skinCluster1")) << lastError();
    EXPECT_DOUBLE_EQ(weight("skinCluster1.weightList[2].weights[0]"), 1.0 / 3.0);

    ASSERT_TRUE(plug("skinCluster1.weightList[3].weights[0]").setLocked(true));
    EXPECT_FALSE(run("skinPercent -tv |root 0.5 skinCluster1 |tube.vtx[3]"));
    EXPECT_NE(lastError().find("is locked"), std::string::npos) << lastError();
}

TEST_F(DeformCommands, RigidBindingMakesAJointClusterPerJoint)
{
    ASSERT_TRUE(run("select -cl; select -tgl |root |root|tip ; select -tgl |tube; "
                    "newBindSkin \"-byClosestPoint -toSelectedBones\"; select -cl"))
        << lastError();
    EXPECT_FALSE(downstreamOfTube(HFn::kJointCluster).isNull());
    HSelectionList members;
    ASSERT_TRUE(HFnSet(object("jointCluster2Set")).getMembers(members, false));
    HStringArray texts;
    members.getSelectionStrings(texts);
    EXPECT_EQ(texts, HStringArray{"tubeShape.vtx[4:7]"});
    // each joint drives its cluster through a handle of its own
    HPlugArray from;
    ASSERT_TRUE(HFnDependencyNode(object("jointCluster2")).findPlug("handle").connectedTo(from, true, false));
    ASSERT_EQ(from.length(), 1u);
    EXPECT_EQ(HFnDagNode(from[0].node()).parent(0), object("|root|tip"));
}

TEST_F(DeformCommands, ClustersOnAWeightedNodeWithRunLengthPercents)
{
    ASSERT_TRUE(run("createNode transform -n bone"));
    HStringArray made;
    ASSERT_TRUE(HGlobal::executeCommand("select -cl; cluster -n bone -bf -bs 1.0  -wn |bone  |bone", made));
    ASSERT_EQ(made.length(), 2u);
    EXPECT_EQ(made[0].str(), "bone1"); // outside the hierarchy, names are shared with the top nodes
    const HDagPath handle = path(made[1].str());
    EXPECT_TRUE(handle.hasFn(HFn::kClusterHandle));
    EXPECT_EQ(HFnDagNode(handle).parent(0), object("|bone"));

    // the cluster's message leads to its set, which takes the vertices
    HPlugArray fed;
    HFnDependencyNode cluster(object("bone1"));
    cluster.findPlug("message").connectedTo(fed, false, true);
    ASSERT_EQ(fed.length(), 1u);
    const HObject set = fed[0].node();
    EXPECT_EQ(set.apiType(), HFn::kSet);
    HSelectionList vertices;
    for (const char* v : {"tube.vtx[1]", "tube.vtx[2]", "tube.vtx[3]", "tube.vtx[5]"})
        ASSERT_TRUE(vertices.add(v));
    HFnSet members(set);
    ASSERT_TRUE(members.addMembers(vertices));
    ASSERT_TRUE(run("percent -v 0.500000 bone1  tube.vtx[1:3]; percent -v 0.500000 bone1  tube.vtx[5]"));
    EXPECT_EQ(weight("bone1.weightList[0].weights[2]"), 0.5);
    EXPECT_EQ(weight("bone1.weightList[0].weights[5]"), 0.5);
    EXPECT_EQ(weight("bone1.weightList[0].weights[4]"), 1.0); // unset weights are 1
    EXPECT_FALSE(downstreamOfTube(HFn::kCluster).isNull());

    ASSERT_TRUE(members.removeMembers(vertices));
    HSelectionList left;
    members.getMembers(left, false);
    EXPECT_EQ(left.length(), 0u);
    HSelectionList bad;
    bad.add(set);
    EXPECT_EQ(members.addMembers(bad).statusCode(), HStatus::kInvalidParameter);
    EXPECT_FALSE(run("percent -v 0.5 |tube tube.vtx[1]"));
}
} // namespace

namespace
{
TEST_F(DeformCommands, BlendShapeTargetsSurfacesAndQueuedConnections)
{
    HFnBlendShapeDeformer blend;
    HStatus status;
    const HObject deformer = blend.create(object("|tube"), 0, 0, &status);
    ASSERT_TRUE(status);
    ASSERT_TRUE(blend.addBaseObject(object("tubeShape"))); // deforms it already
    HObjectArray bases;
    blend.getBaseObjects(bases);
    ASSERT_EQ(bases.length(), 1u);

    // a target: a copy of the shape under a transform of its own, with points moved
    HFnTransform holder;
    const HObject top = holder.create();
    HFnMesh copy;
    const HObject target = copy.copy(bases[0], top);
    HPointArray points;
    copy.getPoints(points);
    ASSERT_TRUE(copy.setPoints(points));
    ASSERT_TRUE(blend.addTarget(bases[0], 0, target, 1.0));
    HObjectArray targets;
    ASSERT_TRUE(blend.getTargets(bases[0], 0, targets));
    EXPECT_EQ(targets, HObjectArray{target});
    EXPECT_EQ(blend.numWeights(), 1u);
    EXPECT_EQ(HFnGeometryFilter(deformer).envelope(), 1.0f);

    // an in-between target comes before the full one; the same full weight replaces its target
    const HObject half = copy.copy(bases[0], top);
    const HObject other = copy.copy(bases[0], top);
    ASSERT_TRUE(blend.addTarget(bases[0], 0, other, 0.5));
    ASSERT_TRUE(blend.addTarget(bases[0], 0, half, 0.5));
    ASSERT_TRUE(blend.getTargets(bases[0], 0, targets));
    EXPECT_EQ(targets, (HObjectArray{half, target}));
    EXPECT_TRUE(plug(blend.name().str() + ".target[0].targetGroup[0].targetGeometry[5500]").isConnected());
    for (double weight : {0.0, -5.5, 10.5, std::nan("")})
        EXPECT_EQ(blend.addTarget(bases[0], 1, target, weight).statusCode(), HStatus::kInvalidParameter) << weight;

    // a surface: periodic in U with its repeated CVs, open in V
    HPointArray cvs;
    for (int u = 0; u < 5; ++u)
        for (int v = 0; v < 4; ++v)
            cvs.append(HPoint(u % 3, v, 0));
    HFnNurbsSurface surface;
    const HObject made = surface.create(cvs, HDoubleArray{0, 1, 2, 3, 4, 5}, HDoubleArray{0, 0, 1, 2, 2}, 2, 2,
                                        HFnNurbsSurface::kPeriodic, HFnNurbsSurface::kOpen, true, top, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(made.apiType(), HFn::kNurbsSurface);
    EXPECT_EQ(surface.numCVsInU(), 5);
    EXPECT_EQ(surface.formInU(), HFnNurbsSurface::kPeriodic);
    EXPECT_TRUE(surface.create(cvs, HDoubleArray{0, 1}, HDoubleArray{0, 1}, 2, 2, HFnNurbsSurface::kOpen,
                               HFnNurbsSurface::kOpen, true, top, &status)
                    .isNull());
    EXPECT_FALSE(status);

    // queued connections are made together
    HDGModifier modifier;
    ASSERT_TRUE(modifier.connect(plug("|root.translateY"), plug("|tube.translateY")));
    ASSERT_TRUE(modifier.connect(plug("|root.translateX"), plug("|tube.translateY"))); // taken
    EXPECT_FALSE(modifier.doIt());
    HPlug source;
    ASSERT_TRUE(scene().sourceOf(plug("|tube.translateY"), source));
    EXPECT_EQ(scene().plugText(source, true, false, true), "root.translateY");
    EXPECT_TRUE(modifier.doIt()); // emptied
}
} // namespace
