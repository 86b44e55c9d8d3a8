// Deformers and bind poses, walked as the export walks them: the deformer upstream of a shape, its
// input and output geometry, skin weights, the bind pose of a joint, the rigid bind's set, clusters,
// blend shapes, the wrap deformer and the smooth-facet operator.
#include "sornapi/tests/scenetest.h"

namespace
{
using Deformers = SceneTest;

// The first node of a kind met from start, breadth first along connections at the plug level.
HObject dependencyOfType(const HObject& start, HFn::Type kind, HItDependencyGraph::Direction direction)
{
    for (HItDependencyGraph it(start, HFn::kInvalid, direction, HItDependencyGraph::kBreadthFirst,
                               HItDependencyGraph::kPlugLevel);
         !it.isDone(); it.next())
        if (it.currentItem().hasFn(kind)) return it.currentItem();
    return HObject();
}

std::string name(const HObject& object)
{
    return HFnDependencyNode(object).name().str();
}

// The numbers getAttr gives for a plug, by the name the plug gives itself.
std::vector<double> getAttr(const HPlug& plug)
{
    HDoubleArray values;
    EXPECT_TRUE(HGlobal::executeCommand("getAttr " + plug.info(), values)) << plug.info().str();
    return values.items();
}

TEST_F(Deformers, SkinnedMeshIsReadFromItsDeformersInput)
{
    loadData("skinned_cylinder.sorn");
    const HDagPath transform = path("|cylinder");
    const HObject shape = transform.child(0);
    EXPECT_EQ(name(shape), "cylinderShape");
    EXPECT_TRUE(dependencyOfType(shape, HFn::kWrap, HItDependencyGraph::kUpstream).isNull());
    const HObject skin = dependencyOfType(shape, HFn::kSkinCluster, HItDependencyGraph::kUpstream);
    ASSERT_EQ(name(skin), "skin");
    EXPECT_TRUE(dependencyOfType(shape, HFn::kCluster, HItDependencyGraph::kUpstream).isNull());
    HStatus status;
    HFnGeometryFilter filter(skin, &status);
    ASSERT_TRUE(status);
    HObjectArray inputs, outputs;
    ASSERT_TRUE(filter.getInputGeometry(inputs));
    ASSERT_TRUE(filter.getOutputGeometry(outputs));
    EXPECT_EQ(inputs, HObjectArray({object("cylinderShapeOrig")}));
    EXPECT_EQ(outputs, HObjectArray({shape}));
    // the input geometry: child 0 of element 0 of "input"
    HObject data;
    ASSERT_TRUE(filter.findPlug("input").elementByLogicalIndex(0).child(0u).getValue(data));
    HFnMesh undeformed(data);
    HFnMesh shown(shape);
    HPoint before, after;
    undeformed.getPoint(4, before);
    shown.getPoint(4, after);
    EXPECT_EQ(before, HPoint(0, 2, 0));
    EXPECT_EQ(after, HPoint(0.5, 2, 0));
    EXPECT_EQ(getAttr(filter.findPlug("geomMatrix"))[12], 2.0);
    EXPECT_EQ(filter.envelope(), 1.0f);
}

TEST_F(Deformers, SkinClustersGiveInfluencesAndWeights)
{
    loadData("skinned_cylinder.sorn");
    HFnSkinCluster skin(object("skin"));
    HDagPathArray influences;
    ASSERT_EQ(skin.influenceObjects(influences), 2u);
    EXPECT_EQ(influences[1].fullPathName(), "|root|tip");
    const HDagPath shape = path("|cylinder|cylinderShape");
    HFnComponent fn;
    const HObject all = fn.create(HFn::kMeshVertexComponent);
    for (int i = 0; i < HFnMesh(shape).numVertices(); ++i)
        fn.addElement(i);
    HDoubleArray weights;
    ASSERT_TRUE(skin.getWeights(shape, all, 1, weights));
    EXPECT_EQ(weights, HDoubleArray({0, 0, 0, 0.001, 1, 1, 1, 0.9989}));
    ASSERT_TRUE(skin.getWeights(path("|cylinder"), HObject(), 0, weights)); // every point
    EXPECT_EQ(weights, HDoubleArray({1, 1, 1, 0.999, 0, 0, 0, 0.0011}));
    struct Case
    {
        const char* why;
        HDagPath shape;
        HObject component;
        unsigned influence;
    };
    HFnComponent beyond;
    const HObject outside = beyond.create(HFn::kMeshVertexComponent);
    beyond.addElement(8);
    const Case refused[] = {
        {"no such influence", shape, all, 2},
        {"no output of the skin", path("|cylinder|cylinderShapeOrig"), all, 0},
        {"a polygon component", shape, HFnComponent().create(HFn::kMeshPolygonComponent), 0},
        {"a vertex beyond the mesh", shape, outside, 0},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(skin.getWeights(c.shape, c.component, c.influence, weights)) << c.why;
    HFnSkinCluster none(object("cylinderShape"), nullptr);
    EXPECT_EQ(none.influenceObjects(influences), 0u);

    // a skinned surface: CV (u, v) weighs at u * (CVs in V) + v, after the points of earlier geometry
    loadData("surface.sorn");
    load("node skinCluster sheetSkin\nconnect |root.message sheetSkin.influence[3]\nnode mesh eight\n"
         "mesh eight -points 0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1 -polygons 4 0 1 2 3 4 4 5 6 7\n"
         "connect sheetSkin.outputGeometry[0] eight.inMesh\n"
         "connect sheetSkin.outputGeometry[1] |sheet|sheetShape.inSurface\n"
         "set sheetSkin.weightList[21].weights[3] 0.25\n");
    HFnComponent cvs;
    const HObject pair = cvs.create(HFn::kSurfaceCVComponent);
    cvs.addElement(2, 3);
    cvs.addElement(0, 0);
    ASSERT_TRUE(HFnSkinCluster(object("sheetSkin")).getWeights(path("sheet"), pair, 0, weights));
    EXPECT_EQ(weights, HDoubleArray({0.25, 0}));
}

// All influences at once, point by point; a function set kept across scene changes sees them;
// connected weights read through their connection and locked ones refuse a write.
TEST_F(Deformers, SkinWeightsOfAllInfluencesFollowTheScene)
{
    loadData("skinned_cylinder.sorn");
    HFnSkinCluster skin(object("skin"));
    const HDagPath shape = path("|cylinder|cylinderShape");
    HDoubleArray all;
    unsigned count = 0;
    ASSERT_TRUE(skin.getWeights(shape, HObject(), all, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(all, HDoubleArray({1, 0, 1, 0, 1, 0, 0.999, 0.001, 0, 1, 0, 1, 0, 1, 0.0011, 0.9989}));
    EXPECT_FALSE(skin.getWeights(path("|cylinder|cylinderShapeOrig"), HObject(), all, count));

    HFnComponent fn;
    const HObject vertices = fn.create(HFn::kMeshVertexComponent);
    fn.addElements(HIntArray{0, 1});
    ASSERT_TRUE(plug("skin.weightList[1].weights[0]").setLocked(true));
    EXPECT_FALSE(skin.setWeights(shape, vertices, 0, HDoubleArray{0.5}, false));
    HDoubleArray one;
    ASSERT_TRUE(skin.getWeights(shape, vertices, 0, one));
    EXPECT_EQ(one, HDoubleArray({0.5, 1})); // written up to the locked one

    // after the first calls: the tip's place goes to a new joint, one weight read through a connection
    ASSERT_TRUE(scene().disconnect(plug("|root|tip.message"), plug("skin.influence[1]")));
    load("node joint side\nset |side.translateX 0.25\nconnect |side.message skin.influence[1]\n"
         "connect |side.translateX skin.weightList[2].weights[1]\n");
    HDagPathArray influences;
    ASSERT_EQ(skin.influenceObjects(influences), 2u);
    EXPECT_EQ(influences[0].fullPathName(), "|root");
    EXPECT_EQ(influences[1].fullPathName(), "|side");
    EXPECT_EQ(skin.indexForInfluenceObject(path("|side")), 1u);
    HStatus status;
    skin.indexForInfluenceObject(path("|root|tip"), &status);
    EXPECT_FALSE(status);
    load("connect |root|tip.message skin.influence[7]\n");
    EXPECT_EQ(skin.indexForInfluenceObject(path("|root|tip")), 2u);
    ASSERT_TRUE(skin.getWeights(path("|cylinder"), HObject(), all, count));
    ASSERT_EQ(count, 3u);
    // the side's weights sit where the tip's were, row 2 read through the connection
    EXPECT_EQ(std::vector<double>(all.items().begin(), all.items().begin() + 12),
              std::vector<double>({0.5, 0, 0, 1, 0, 0, 1, 0.25, 0, 0.999, 0.001, 0}));
    ASSERT_TRUE(skin.getWeights(shape, HObject(), 1, one));
    EXPECT_EQ(one[2], 0.25);
}

TEST_F(Deformers, BindMatricesComeFromTheJointOrItsPose)
{
    loadData("skinned_cylinder.sorn");
    // the pose is found downstream of the joint; the joint is member i and its matrix element i
    const HObject root = object("|root");
    const HObject pose = dependencyOfType(root, HFn::kPoseNode, HItDependencyGraph::kDownstream);
    ASSERT_EQ(name(pose), "bindPose1");
    HFnDependencyNode poseNode(pose);
    EXPECT_TRUE(poseNode.findPlug("bindPose").asBool());
    const HPlug members = poseNode.findPlug("members");
    int found = -1;
    for (unsigned i = 0; i < members.numElements(); ++i)
    {
        HPlugArray sources;
        members.elementByLogicalIndex(i).connectedTo(sources, true, false);
        if (sources.length() == 1 && sources[0].node() == root) found = static_cast<int>(i);
    }
    ASSERT_EQ(found, 0);
    const HPlug matrix = poseNode.findPlug("worldMatrix").elementByPhysicalIndex(0);
    EXPECT_EQ(getAttr(matrix), std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // the tip's own bind matrix, by its path and long name
    HDoubleArray values;
    ASSERT_TRUE(HGlobal::executeCommand("getAttr |root|tip.bindPose", values));
    EXPECT_EQ(values[13], 1.0);
    EXPECT_FALSE(HFnDependencyNode(root).hasAttribute("bindPose"));
    HPlugArray poses;
    HFnDependencyNode(object("skin")).findPlug("bindPose").connectedTo(poses, true, false);
    ASSERT_EQ(poses.length(), 1u);
    EXPECT_EQ(poses[0].node(), pose);
}

// A joint's own bind matrix is absent until a value is set on it: then it is a matrix attribute of
// that joint, found by long and short name; other nodes get none that way.
TEST_F(Deformers, AJointsBindMatrixAppearsWhenSet)
{
    loadData("skinned_cylinder.sorn");
    HStatus status;
    HFnDependencyNode(object("|root")).findPlug("bindPose", &status);
    EXPECT_FALSE(status);
    HDoubleArray values;
    EXPECT_FALSE(HGlobal::executeCommand("getAttr |root.bindPose", values));
    ASSERT_TRUE(HGlobal::executeCommand("setAttr |root.bindPose -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 5 0 1"));
    ASSERT_TRUE(HGlobal::executeCommand("getAttr |root.bps", values));
    ASSERT_EQ(values.length(), 16u);
    EXPECT_EQ(values[13], 5.0);
    EXPECT_FALSE(HGlobal::executeCommand("setAttr |cylinder.bindPose -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 5 0 1"));
    // a joint that already has one (made by the scene file) keeps it
    ASSERT_TRUE(HGlobal::executeCommand("setAttr |root|tip.bindPose -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 3 0 1"));
    ASSERT_TRUE(HGlobal::executeCommand("getAttr |root|tip.bindPose", values));
    EXPECT_EQ(values[13], 3.0);
}

TEST_F(Deformers, RigidBindIsWalkedThroughItsSet)
{
    loadData("rigid_bind.sorn");
    const HDagPath owner = path("|arm");
    const HObject handle = owner.child(0);
    ASSERT_EQ(handle.apiType(), HFn::kClusterHandle);
    const HObject deformer = dependencyOfType(handle, HFn::kJointCluster, HItDependencyGraph::kDownstream);
    ASSERT_EQ(name(deformer), "armCluster");
    HFnDependencyNode fn(deformer);
    // the deformer's one set, by its message plug
    HPlugArray sets;
    fn.findPlug("message").connectedTo(sets, false, true);
    ASSERT_EQ(sets.length(), 1u);
    ASSERT_TRUE(sets[0].node().hasFn(HFn::kSet));
    HSelectionList members;
    ASSERT_TRUE(HFnSet(sets[0].node()).getMembers(members, true));
    HItSelectionList it(members, HFn::kSetMemberFilter);
    ASSERT_FALSE(it.isDone());
    HDagPath member;
    HObject component;
    ASSERT_TRUE(it.getDagPath(member, component));
    EXPECT_EQ(member.fullPathName(), "|box|boxShape");
    ASSERT_EQ(component.apiType(), HFn::kMeshVertexComponent);

    // the geometry index: the output element whose mesh downstream is the member's
    const HPlug outputs = fn.findPlug("outputGeometry");
    int logical = -1;
    for (unsigned i = 0; i < outputs.numElements(); ++i)
    {
        const HPlug element = outputs.elementByPhysicalIndex(i);
        HItDependencyGraph down(element, HFn::kMesh, HItDependencyGraph::kDownstream,
                                HItDependencyGraph::kDepthFirst, HItDependencyGraph::kPlugLevel);
        if (!down.isDone() && down.currentItem() == member.node())
            logical = static_cast<int>(element.logicalIndex());
    }
    ASSERT_EQ(logical, 0);
    const HPlug groupId = fn.findPlug("input").elementByLogicalIndex(0).child(fn.attribute("groupId"));
    EXPECT_TRUE(groupId.isConnected());
    EXPECT_EQ(getAttr(fn.findPlug("geomMatrix").elementByLogicalIndex(0)).size(), 16u);
    HPlug weights = fn.findPlug(fn.attribute("weights"));
    ASSERT_TRUE(weights.selectAncestorLogicalIndex(0, fn.attribute("wl")));
    std::vector<std::pair<int, double>> read;
    for (HItMeshVertex vertex(member, component); !vertex.isDone(); vertex.next())
        read.emplace_back(vertex.index(),
                          weights.elementByLogicalIndex(static_cast<unsigned>(vertex.index())).asDouble());
    EXPECT_EQ(read, (std::vector<std::pair<int, double>>{{4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}}));
    EXPECT_FALSE(fn.hasAttribute("relative"));
}

TEST_F(Deformers, ClustersAreRelativeOrNotAndKeepTheirHandlesWhereTheySit)
{
    loadData("clusters.sorn");
    const HDagPath rig = path("|rig");
    std::vector<std::pair<std::string, bool>> found;
    for (unsigned i = 0; i < rig.childCount(); ++i)
    {
        HDagPath owner = rig;
        owner.push(rig.child(i));
        const HObject handle = owner.child(0);
        const HObject cluster = dependencyOfType(handle, HFn::kCluster, HItDependencyGraph::kDownstream);
        EXPECT_TRUE(dependencyOfType(handle, HFn::kJointCluster, HItDependencyGraph::kDownstream).isNull());
        found.emplace_back(name(cluster), HFnDependencyNode(cluster).findPlug("relative").asBool());
        // the owner is below the top
        EXPECT_EQ(HFnDagNode(owner.node()).parent(0), rig.node());
    }
    EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>>{{"soft", true}, {"hard", false}}));
    // the later cluster is met first upstream of the shape, the earlier one after it
    const HObject shape = path("|plane").child(0);
    EXPECT_EQ(name(dependencyOfType(shape, HFn::kCluster, HItDependencyGraph::kUpstream)), "hard");
    HObjectArray inputs;
    HFnGeometryFilter(object("hard")).getInputGeometry(inputs);
    EXPECT_EQ(inputs, HObjectArray({object("planeShapeOrig")}));
    HFnDependencyNode soft(object("soft"));
    HPlug weights = soft.findPlug(soft.attribute("weights"));
    weights.selectAncestorLogicalIndex(0, soft.attribute("wl"));
    EXPECT_EQ(weights.elementByLogicalIndex(1).asDouble(), 0.5);
    EXPECT_EQ(weights.elementByLogicalIndex(2).asDouble(), 1.0); // unset weights are whole
}

TEST_F(Deformers, BlendShapesWithAGapInTheirWeights)
{
    loadData("blend_shape.sorn");
    const HObject shape = path("|face").child(0);
    const HObject blend = dependencyOfType(shape, HFn::kBlendShape, HItDependencyGraph::kUpstream);
    HStatus status;
    HFnBlendShapeDeformer fn(blend, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(fn.numWeights(), 2u);
    HIntArray indices;
    ASSERT_TRUE(fn.weightIndexList(indices));
    EXPECT_EQ(indices, HIntArray({0, 2}));
    HObjectArray bases;
    ASSERT_TRUE(fn.getBaseObjects(bases));
    ASSERT_EQ(bases, HObjectArray({shape}));
    HObjectArray targets;
    ASSERT_TRUE(fn.getTargets(bases[0], 0, targets));
    EXPECT_EQ(targets, HObjectArray({object("smileShape")}));
    ASSERT_TRUE(fn.getTargets(bases[0], 2, targets));
    EXPECT_EQ(targets, HObjectArray({object("frownShape"), object("frownTooShape")}));
    ASSERT_TRUE(fn.getTargets(bases[0], 1, targets));
    EXPECT_EQ(targets.length(), 0u);
    EXPECT_FALSE(fn.getTargets(object("smileShape"), 0, targets)); // no base of this blend shape

    const HPlug weight = fn.findPlug("weight");
    EXPECT_EQ(weight.elementByLogicalIndex(0).asFloat(), 0.35f);
    EXPECT_EQ(weight.elementByLogicalIndex(2).name(), "faceBlend.w[2]");
    HFnAnimCurve curve(weight.elementByLogicalIndex(2), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(curve.numKeys(), 2u);
    // the envelope is switched off while the base is read, then set back
    ASSERT_TRUE(fn.setEnvelope(0.0f));
    EXPECT_EQ(fn.envelope(), 0.0f);
    ASSERT_TRUE(fn.setEnvelope(1.0f));
    HFnBlendShapeDeformer(object("smileShape"), &status);
    EXPECT_FALSE(status);
}

// A shape behind a blend shape shows its own points, or, while the blend shape's envelope is 0, the
// deformer's input, as a host shows the undeformed base then.
TEST_F(Deformers, ASwitchedOffBlendShapeShowsItsInput)
{
    loadData("blend_shape.sorn");
    load("mesh |face|faceShape -points 0 0 2 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n");
    HFnBlendShapeDeformer fn(object("faceBlend"));
    HPoint point;
    for (float envelope : {1.0f, 0.0f, 0.5f})
    {
        SCOPED_TRACE(envelope);
        ASSERT_TRUE(fn.setEnvelope(envelope));
        ASSERT_TRUE(HFnMesh(path("|face")).getPoint(0, point));
        EXPECT_EQ(point.z, envelope == 0.0f ? 0.0 : 2.0);
    }
}

TEST_F(Deformers, WrapAndSmoothFacetAreFoundAroundTheirShapes)
{
    loadData("wrapped_smoothed.sorn");
    EXPECT_EQ(name(dependencyOfType(path("|wrapped").child(0), HFn::kWrap, HItDependencyGraph::kUpstream)),
              "wrapper");
    HFnGeometryFilter wrap(object("wrapper"));
    HObjectArray outputs;
    wrap.getOutputGeometry(outputs);
    EXPECT_EQ(outputs, HObjectArray({object("wrappedShape")}));

    const HObject shape = path("|smoothed").child(0);
    const HObject skin = dependencyOfType(shape, HFn::kSkinCluster, HItDependencyGraph::kUpstream);
    ASSERT_EQ(name(skin), "smoothedSkin");
    const HObject smoother = dependencyOfType(skin, HFn::kSmoothFacet, HItDependencyGraph::kDownstream);
    ASSERT_EQ(name(smoother), "smoother");
    HFnGeometryFilter filter(skin);
    filter.getOutputGeometry(outputs);
    EXPECT_EQ(outputs, HObjectArray({shape})); // through the operator
    // the divisions are switched off by command and set back the same way
    int divisions = 0;
    ASSERT_TRUE(HGlobal::executeCommand("getAttr \"smoother.divisions\"", divisions));
    EXPECT_EQ(divisions, 2);
    ASSERT_TRUE(HGlobal::executeCommand("setAttr \"smoother.divisions\" 0"));
    EXPECT_EQ(HFnDependencyNode(smoother).findPlug("divisions").asInt(), 0);
    ASSERT_TRUE(HGlobal::executeCommand("setAttr \"smoother.divisions\"2"));
    EXPECT_EQ(HFnDependencyNode(smoother).findPlug("divisions").asInt(), 2);
}
} // namespace
