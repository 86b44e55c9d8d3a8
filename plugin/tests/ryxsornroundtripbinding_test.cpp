// Round trips of skins, bind poses and blend shapes through the plug-in, compared by what the host
// holds: each skin's weight of every point by geometry and influence, its bind pre-matrices and
// geometry matrix, each bind pose's members with their matrices, blend-shape targets and the world
// matrices, materials and visibility of the objects. Each scene is exported, imported into a new
// host, exported and imported again; the second trip changes nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include "plugin/ryxsornuserparams.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnset.h"
#include "sornapi/hselection.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hmath.h"
#include "sornapi/hplug.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// Two joints and a plain transform skinning a strip of two quads; the transform holds weights of
// its own (point 5 alone). The bind pose holds all three.
const char kBindingTransformScene[] = R"(node joint hip
node joint knee -parent |hip
set |hip|knee.translate 0 1 0
set |hip|knee.rotate 0 0 0.3
node transform ctrl
set |ctrl.translate 1 2 0
node transform leg
node mesh legShape -parent |leg
node mesh legShapeOrig -parent |leg
set |leg|legShapeOrig.intermediateObject 1
mesh |leg|legShapeOrig -points 0 0 0 1 0 0 0 1 0 1 1 0 0 2 0 1 2 0 -polygons 4 0 1 3 2 4 2 3 5 4
mesh |leg|legShape -points 0 0 0 1 0 0 0 1 0 1 1 0 0 2 0 1 2 0 -polygons 4 0 1 3 2 4 2 3 5 4
node skinCluster legSkin
connect |leg|legShapeOrig.outMesh legSkin.input[0].inputGeometry
connect legSkin.outputGeometry[0] |leg|legShape.inMesh
connect |hip.message legSkin.influence[0]
connect |hip|knee.message legSkin.influence[1]
connect |ctrl.message legSkin.influence[2]
set legSkin.bindPreMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 -1 0 1
set legSkin.bindPreMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 -1 -2 0 1
set legSkin.weightList[0].weights[0] 1
set legSkin.weightList[1].weights[0] 0.5
set legSkin.weightList[1].weights[2] 0.5
set legSkin.weightList[2].weights[0] 0.5
set legSkin.weightList[2].weights[1] 0.5
set legSkin.weightList[3].weights[1] 0.4
set legSkin.weightList[3].weights[2] 0.6
set legSkin.weightList[4].weights[0] 0.25
set legSkin.weightList[4].weights[1] 0.75
set legSkin.weightList[5].weights[2] 1
node pose bindPose1
set bindPose1.bindPose 1
connect |hip.message bindPose1.members[0]
connect |hip|knee.message bindPose1.members[1]
connect |ctrl.message bindPose1.members[2]
set bindPose1.worldMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1
set bindPose1.worldMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 1 2 0 1
connect bindPose1.message legSkin.bindPose
)";

// Thirteen joints in one bind pose, the arm bent since; a body skinned to three of them, an arm (moved
// since it was bound) to two others. Neither skin holds the head, the right arm or the tips.
const char kBindingPoseScene[] = R"(node joint root
node joint spine -parent |root
set |root|spine.translate 0 1 0
node joint chest -parent |root|spine
set |root|spine|chest.translate 0 1 0
node joint neck -parent |root|spine|chest
set |root|spine|chest|neck.translate 0 1 0
node joint head -parent |root|spine|chest|neck
set |root|spine|chest|neck|head.translate 0 0.5 0
node joint top -parent |root|spine|chest|neck|head
set |root|spine|chest|neck|head|top.translate 0 0.5 0
node joint lClav -parent |root|spine|chest
set |root|spine|chest|lClav.translate 1 0 0
node joint lArm -parent |root|spine|chest|lClav
set |root|spine|chest|lClav|lArm.translate 1 0 0
set |root|spine|chest|lClav|lArm.rotate 0 0 -0.5
node joint lHand -parent |root|spine|chest|lClav|lArm
set |root|spine|chest|lClav|lArm|lHand.translate 1 0 0
node joint rClav -parent |root|spine|chest
set |root|spine|chest|rClav.translate -1 0 0
node joint rArm -parent |root|spine|chest|rClav
set |root|spine|chest|rClav|rArm.translate -1 0 0
node joint rHand -parent |root|spine|chest|rClav|rArm
set |root|spine|chest|rClav|rArm|rHand.translate -1 0 0
node joint rTip -parent |root|spine|chest|rClav|rArm|rHand
set |root|spine|chest|rClav|rArm|rHand|rTip.translate -0.5 0 0
node transform body
node mesh bodyShape -parent |body
node mesh bodyShapeOrig -parent |body
set |body|bodyShapeOrig.intermediateObject 1
mesh |body|bodyShapeOrig -points 0 0 0 1 0 0 0 1 0 1 1 0 0 2 0 1 2 0 -polygons 4 0 1 3 2 4 2 3 5 4
mesh |body|bodyShape -points 0 0 0 1 0 0 0 1 0 1 1 0 0 2 0 1 2 0 -polygons 4 0 1 3 2 4 2 3 5 4
node skinCluster bodySkin
connect |body|bodyShapeOrig.outMesh bodySkin.input[0].inputGeometry
connect bodySkin.outputGeometry[0] |body|bodyShape.inMesh
connect |root.message bodySkin.influence[0]
connect |root|spine.message bodySkin.influence[1]
connect |root|spine|chest.message bodySkin.influence[2]
set bodySkin.bindPreMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 -1 0 1
set bodySkin.bindPreMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 0 -2 0 1
set bodySkin.weightList[0].weights[0] 1
set bodySkin.weightList[1].weights[0] 1
set bodySkin.weightList[2].weights[1] 1
set bodySkin.weightList[3].weights[1] 1
set bodySkin.weightList[4].weights[2] 1
set bodySkin.weightList[5].weights[2] 1
node transform arm
set |arm.translate 2 2 0
node mesh armShape -parent |arm
node mesh armShapeOrig -parent |arm
set |arm|armShapeOrig.intermediateObject 1
mesh |arm|armShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
mesh |arm|armShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
node skinCluster armSkin
set armSkin.geomMatrix 1 0 0 0 0 1 0 0 0 0 1 0 1.5 2 0 1
connect |arm|armShapeOrig.outMesh armSkin.input[0].inputGeometry
connect armSkin.outputGeometry[0] |arm|armShape.inMesh
connect |root|spine|chest|lClav|lArm.message armSkin.influence[0]
connect |root|spine|chest|lClav|lArm|lHand.message armSkin.influence[1]
set armSkin.bindPreMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 -2 -2 0 1
set armSkin.bindPreMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 -3 -2 0 1
set armSkin.weightList[0].weights[0] 1
set armSkin.weightList[1].weights[1] 1
set armSkin.weightList[2].weights[0] 0.5
set armSkin.weightList[2].weights[1] 0.5
set armSkin.weightList[3].weights[0] 1
node pose bindPose1
set bindPose1.bindPose 1
connect |root.message bindPose1.members[0]
connect |root|spine.message bindPose1.members[1]
connect |root|spine|chest.message bindPose1.members[2]
connect |root|spine|chest|neck.message bindPose1.members[3]
connect |root|spine|chest|neck|head.message bindPose1.members[4]
connect |root|spine|chest|neck|head|top.message bindPose1.members[5]
connect |root|spine|chest|lClav.message bindPose1.members[6]
connect |root|spine|chest|lClav|lArm.message bindPose1.members[7]
connect |root|spine|chest|lClav|lArm|lHand.message bindPose1.members[8]
connect |root|spine|chest|rClav.message bindPose1.members[9]
connect |root|spine|chest|rClav|rArm.message bindPose1.members[10]
connect |root|spine|chest|rClav|rArm|rHand.message bindPose1.members[11]
connect |root|spine|chest|rClav|rArm|rHand|rTip.message bindPose1.members[12]
set bindPose1.worldMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1
set bindPose1.worldMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1
set bindPose1.worldMatrix[3] 1 0 0 0 0 1 0 0 0 0 1 0 0 3 0 1
set bindPose1.worldMatrix[4] 1 0 0 0 0 1 0 0 0 0 1 0 0 3.5 0 1
set bindPose1.worldMatrix[5] 1 0 0 0 0 1 0 0 0 0 1 0 0 4 0 1
set bindPose1.worldMatrix[6] 1 0 0 0 0 1 0 0 0 0 1 0 1 2 0 1
set bindPose1.worldMatrix[7] 1 0 0 0 0 1 0 0 0 0 1 0 2 2 0 1
set bindPose1.worldMatrix[8] 1 0 0 0 0 1 0 0 0 0 1 0 3 2 0 1
set bindPose1.worldMatrix[9] 1 0 0 0 0 1 0 0 0 0 1 0 -1 2 0 1
set bindPose1.worldMatrix[10] 1 0 0 0 0 1 0 0 0 0 1 0 -2 2 0 1
set bindPose1.worldMatrix[11] 1 0 0 0 0 1 0 0 0 0 1 0 -3 2 0 1
set bindPose1.worldMatrix[12] 1 0 0 0 0 1 0 0 0 0 1 0 -3.5 2 0 1
connect bindPose1.message bodySkin.bindPose
connect bindPose1.message armSkin.bindPose
)";

// A face with a blend shape of two targets: "smile", moved and with a material of its own, which the
// scene shows; "frown", hidden, with a locator under it.
const char kBindingTargetScene[] = R"(node transform face
set |face.translate 4 0 0
node mesh faceShape -parent |face
node mesh faceShapeOrig -parent |face
set |face|faceShapeOrig.intermediateObject 1
mesh |face|faceShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
mesh |face|faceShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform smile
set |smile.translate 0 3 0
set |smile.rotate 0 0.5 0
node mesh smileShape -parent |smile
mesh |smile|smileShape -points 0 0 1 1 0 1 1 1 0 0 1 0 -polygons 4 0 1 2 3
node phong smileMat
set smileMat.color 1 0 0
node shadingGroup smileSG
connect smileMat.outColor smileSG.surfaceShader
member smileSG |smile|smileShape
node transform frown
set |frown.visibility 0
node mesh frownShape -parent |frown
mesh |frown|frownShape -points 0 0 0 1 0 0 1 1 -1 0 1 -1 -polygons 4 0 1 2 3
node transform frownMark -parent |frown
set |frown|frownMark.translate 0 0 2
node locator frownMarkShape -parent |frown|frownMark
node blendShape mouth_BlendShaper
connect |face|faceShapeOrig.outMesh mouth_BlendShaper.input[0].inputGeometry
connect mouth_BlendShaper.outputGeometry[0] |face|faceShape.inMesh
connect |smile|smileShape.outMesh mouth_BlendShaper.target[0].targetGroup[0].targetGeometry[6000]
connect |frown|frownShape.outMesh mouth_BlendShaper.target[0].targetGroup[1].targetGeometry[6000]
set mouth_BlendShaper.weight[0] 0.25
set mouth_BlendShaper.weight[1] 0.5
)";

// Two joints rigidly bound to a box, each to the points farther from it, one at half weight.
const char kBindingRigidScene[] = R"(node joint a
node joint b -parent |a
set |a|b.translate 0 1 0
node clusterHandle aClusterHandle -parent |a
node clusterHandle bClusterHandle -parent |a|b
node transform box
node mesh boxShape -parent |box
node mesh boxShapeOrig -parent |box
set |box|boxShapeOrig.intermediateObject 1
mesh |box|boxShapeOrig -points 0 0 0 1 0 0 1 0 1 0 0 1 0 1 0 1 1 0 1 1 1 0 1 1 -polygons 4 0 1 2 3 4 7 6 5 4 4 0 4 5 1 4 1 5 6 2 4 2 6 7 3 4 3 7 4 0
mesh |box|boxShape -points 0 0 0 1 0 0 1 0 1 0 0 1 0 1 0 1 1 0 1 1 1 0 1 1 -polygons 4 0 1 2 3 4 7 6 5 4 4 0 4 5 1 4 1 5 6 2 4 2 6 7 3 4 3 7 4 0
node jointCluster aCluster
node jointCluster bCluster
connect |a|aClusterHandle.message aCluster.handle
connect |a|b|bClusterHandle.message bCluster.handle
connect |box|boxShapeOrig.outMesh aCluster.input[0].inputGeometry
connect aCluster.outputGeometry[0] bCluster.input[0].inputGeometry
connect bCluster.outputGeometry[0] |box|boxShape.inMesh
set aCluster.weightList[0].weights[6] 0.5
node objectSet aClusterSet
node objectSet bClusterSet
connect aCluster.message aClusterSet.usedBy[0]
connect bCluster.message bClusterSet.usedBy[0]
member aClusterSet |box|boxShape -vertices 4 5 6 7
member bClusterSet |box|boxShape -vertices 0 1 2 3
)";

using BindingMatrix = std::vector<double>;

BindingMatrix BindingMatrixOf(const HMatrix& m)
{
    BindingMatrix out;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            out.push_back(m(r, c));
    return out;
}

// The transform above a shape path.
std::string BindingTransformOf(HDagPath path)
{
    path.pop();
    return path.fullPathName().asChar();
}

// What the host's skins hold: each weight other than 0 by "geometry influence point" (geometry the
// transform of the deformed shape), each bind pre-matrix by "geometry influence" and each geometry
// matrix by "geometry", whatever the skins are named.
struct BindingSkins
{
    std::map<std::string, double> weights;
    std::map<std::string, BindingMatrix> matrices;
    std::map<std::string, int> normalize; // "normalizeWeights" by geometry
};

BindingSkins BindingSkinsOfHost()
{
    BindingSkins out;
    for (HItDependencyNodes it(HFn::kSkinCluster); !it.isDone(); it.next())
    {
        HFnSkinCluster skin(it.item());
        HDagPathArray influences;
        const unsigned count = skin.influenceObjects(influences);
        HObjectArray outputs;
        skin.getOutputGeometry(outputs);
        const HPlug bindPre = skin.findPlug("bindPreMatrix");
        const HPlug influencePlug = skin.findPlug("influence");
        HIntArray logical;
        influencePlug.getExistingArrayAttributeIndices(logical);
        for (unsigned g = 0; g < outputs.length(); ++g)
        {
            HDagPath shape;
            EXPECT_TRUE(HDagPath::getAPathTo(outputs[g], shape));
            const std::string geometry = BindingTransformOf(shape);
            HDoubleArray values;
            unsigned columns = 0;
            EXPECT_TRUE(skin.getWeights(shape, HObject(), values, columns));
            EXPECT_EQ(columns, count);
            for (unsigned k = 0; columns && k < values.length(); ++k)
                if (values[k] != 0.0)
                    out.weights[geometry + " " + influences[k % columns].fullPathName().asChar() + " " +
                                std::to_string(k / columns)] = values[k];
            out.normalize[geometry] = skin.findPlug("normalizeWeights").asInt();
            HMatrix matrix;
            EXPECT_TRUE(skin.findPlug("geomMatrix").getValue(matrix));
            out.matrices[geometry] = BindingMatrixOf(matrix);
            for (unsigned j = 0; j < count && j < logical.length(); ++j)
            {
                EXPECT_TRUE(bindPre.elementByLogicalIndex(unsigned(logical[j])).getValue(matrix));
                out.matrices[geometry + " " + influences[j].fullPathName().asChar()] = BindingMatrixOf(matrix);
            }
        }
    }
    return out;
}

// Each bind pose by name: its members' paths with their matrices, and the skins bound with it.
struct BindingPose
{
    std::map<std::string, BindingMatrix> members;
    std::vector<std::string> skins;
};

std::map<std::string, BindingPose> BindingPosesOfHost()
{
    std::map<std::string, BindingPose> out;
    for (HItDependencyNodes it(HFn::kPoseNode); !it.isDone(); it.next())
    {
        const HFnDependencyNode pose(it.item());
        if (!pose.findPlug("bindPose").asBool()) continue;
        BindingPose& entry = out[pose.name().asChar()];
        const HPlug members = pose.findPlug("members");
        HIntArray logical;
        members.getExistingArrayAttributeIndices(logical);
        for (int index : logical)
        {
            HPlugArray sources;
            members.elementByLogicalIndex(unsigned(index)).connectedTo(sources, true, false);
            HDagPath path;
            HMatrix matrix;
            if (sources.length() != 1 || !HDagPath::getAPathTo(sources[0].node(), path)) continue;
            EXPECT_TRUE(pose.findPlug("worldMatrix").elementByLogicalIndex(unsigned(index)).getValue(matrix));
            entry.members[path.fullPathName().asChar()] = BindingMatrixOf(matrix);
        }
        HPlugArray bound;
        pose.findPlug("message").connectedTo(bound, false, true);
        for (const HPlug& plug : bound)
            entry.skins.push_back(HFnDependencyNode(plug.node()).name().asChar());
    }
    return out;
}

// Each cluster's and joint cluster's points of a mesh with their weights, by the transform its
// handle sits under: "|a|b" -> "|box 3" -> 1.
std::map<std::string, std::map<std::string, double>> BindingClustersOfHost()
{
    std::map<std::string, std::map<std::string, double>> out;
    for (HFn::Type kind : {HFn::kCluster, HFn::kJointCluster})
        for (HItDependencyNodes it(kind); !it.isDone(); it.next())
        {
            const HFnDependencyNode deformer(it.item());
            HPlugArray handle, sets;
            deformer.findPlug("handle").connectedTo(handle, true, false);
            deformer.findPlug("message").connectedTo(sets, false, true);
            HDagPath owner;
            if (handle.length() != 1 || sets.length() != 1 ||
                !HDagPath::getAPathTo(HFnDagNode(handle[0].node()).parent(0), owner))
            {
                ADD_FAILURE() << deformer.name().asChar() << " has no handle or set";
                continue;
            }
            std::map<std::string, double>& points = out[owner.fullPathName().asChar()];
            HSelectionList members;
            EXPECT_TRUE(HFnSet(sets[0].node()).getMembers(members, true));
            for (HItSelectionList item(members); !item.isDone(); item.next())
            {
                HDagPath shape;
                HObject component;
                EXPECT_TRUE(item.getDagPath(shape, component));
                for (HItMeshVertex vertex(shape, component); !vertex.isDone(); vertex.next())
                {
                    const HPlug weight = deformer.findPlug("weightList")
                                             .elementByLogicalIndex(0)
                                             .child(0u)
                                             .elementByLogicalIndex(unsigned(vertex.index()));
                    points[BindingTransformOf(shape) + " " + std::to_string(vertex.index())] = weight.asDouble();
                }
            }
        }
    return out;
}

void ExpectBindingMatricesNear(const std::map<std::string, BindingMatrix>& expected,
                               const std::map<std::string, BindingMatrix>& actual, const std::string& what)
{
    EXPECT_EQ(actual.size(), expected.size()) << what;
    for (const auto& [key, matrix] : expected)
    {
        const auto found = actual.find(key);
        if (found == actual.end())
        {
            ADD_FAILURE() << what << ": no " << key;
            continue;
        }
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(found->second[i], matrix[i], 1e-9) << what << ": " << key << " element " << i;
    }
}

class RyxSornRoundTripBindingTest : public RyxSornRoundTripTest
{
protected:
    // The scene as built and after each trip, by what the host holds; the second trip must give
    // the listing of the first.
    struct Held
    {
        BindingSkins skins;
        std::map<std::string, BindingPose> poses;
    };
    std::vector<Held> TwoTrips(const std::string& scene, RoundTripResult* result = nullptr)
    {
        RoundTripResult own;
        RoundTripResult& trip = result ? *result : own;
        std::vector<Held> held;
        Build(scene);
        held.push_back({BindingSkinsOfHost(), BindingPosesOfHost()});
        for (const char* file : {"trip1.ryx", "trip2.ryx"})
        {
            if (!Trip(file, {0.0}, held.size() == 1 ? trip.first : trip.second)) return held;
            held.push_back({BindingSkinsOfHost(), BindingPosesOfHost()});
        }
        EXPECT_EQ(trip.second.listing, trip.first.listing) << "the second trip changed the scene";
        return held;
    }
};

// A plain transform skinning beside the joints comes back as an influence of the skin, with its
// weights and bind matrix; no point's weight goes to another influence, and nothing is reported. Not
// a member of the bind pose, its bind matrix is the skin's, and the pose keeps its members.
TEST_F(RyxSornRoundTripBindingTest, TransformInfluenceComesBackBoundWithItsWeights)
{
    std::string outside = kBindingTransformScene;
    for (const char* line : {"connect |ctrl.message bindPose1.members[2]\n",
                             "set bindPose1.worldMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 1 2 0 1\n"})
        outside.erase(outside.find(line), std::strlen(line));
    for (const std::string& scene : {std::string(kBindingTransformScene), outside})
    {
        RoundTripResult trip;
        const std::vector<Held> held = TwoTrips(scene, &trip);
        ASSERT_EQ(held.size(), 3u);
        EXPECT_EQ(held[0].skins.weights.count("|leg |ctrl 5"), 1u);
        for (std::size_t t = 1; t < 3; ++t)
        {
            const std::string what = "trip " + std::to_string(t);
            EXPECT_EQ(held[t].skins.weights, held[0].skins.weights) << what;
            EXPECT_EQ(held[t].skins.normalize, held[0].skins.normalize) << what;
            ExpectBindingMatricesNear(held[0].skins.matrices, held[t].skins.matrices, what);
            ASSERT_EQ(held[t].poses.size(), 1u) << what;
            ExpectBindingMatricesNear(held[0].poses.at("bindPose1").members, held[t].poses.begin()->second.members,
                                      what);
        }
        EXPECT_NE(trip.first.listing.find("node transform ctrl\n"), std::string::npos) << trip.first.listing;
        EXPECT_EQ(m_errors, "");
        const std::string log = Log();
        EXPECT_EQ(log.find("they are ignored"), std::string::npos) << log;
        EXPECT_EQ(log.find("Could not retrieve bind pose"), std::string::npos) << log;
    }
}

// Weights whose sums are not 1 come back as the file holds them, doubles, when the import does not
// normalise; when it does, each point's weights keep their proportions and sum to 1, and the skin
// normalises them from then on.
TEST_F(RyxSornRoundTripBindingTest, SkinWeightsFollowTheNormalisationSetting)
{
    std::string scene = kBindingTransformScene;
    scene += "set legSkin.normalizeWeights 0\n"
             "set legSkin.weightList[0].weights[0] 0.6\n"
             "set legSkin.weightList[1].weights[0] 0.7\n"
             "set legSkin.weightList[3].weights[1] 0.4123456789012345\n"
             "set legSkin.weightList[4].weights[1] 1.15\n"
             "set legSkin.weightList[5].weights[2] 1.4\n";
    for (bool normalise : {false, true})
    {
        SCOPED_TRACE(normalise);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportForceWeightNormalize, normalise);
        const std::vector<Held> held = TwoTrips(scene);
        ASSERT_EQ(held.size(), 3u);
        std::map<std::string, double> expected = held[0].skins.weights;
        if (normalise)
        {
            // "geometry influence point" summed by "geometry point"
            auto point = [](const std::string& key) { return key.substr(0, key.find(' ')) + key.substr(key.rfind(' ')); };
            std::map<std::string, double> sums;
            for (const auto& [key, weight] : expected)
                sums[point(key)] += weight;
            for (auto& [key, weight] : expected)
                weight /= sums[point(key)];
        }
        // the import names the weights it normalises
        EXPECT_EQ(Log().find("has points whose weights do not sum to 1") != std::string::npos, normalise) << Log();
        for (std::size_t t = 1; t < 3; ++t)
        {
            // a skin given normalised weights goes on normalising them
            EXPECT_EQ(held[t].skins.normalize.at("|leg"), normalise ? 1 : 0) << t;
            ASSERT_EQ(held[t].skins.weights.size(), expected.size()) << t;
            for (const auto& [key, weight] : expected)
                if (normalise)
                    EXPECT_NEAR(held[t].skins.weights.at(key), weight, 1e-12) << key << " trip " << t;
                else
                    EXPECT_EQ(held[t].skins.weights.at(key), weight) << key << " trip " << t;
        }
    }
}

// One bind pose of thirteen joints, two skins bound with it: it comes back as one pose of its name
// with every member and matrix, both skins bound with it, their weights, bind pre-matrices and
// geometry matrices (the arm's from before it moved) as they were; the joints stand where they stood.
TEST_F(RyxSornRoundTripBindingTest, OneBindPoseComesBackWholeWithItsSkins)
{
    Build(kBindingPoseScene);
    const std::vector<std::string> paths = {"|root|spine|chest|lClav|lArm|lHand", "|root|spine|chest|neck|head|top",
                                            "|arm"};
    const std::vector<HMatrix> worlds = RoundTripWorlds(paths);
    const std::vector<Held> held = TwoTrips(kBindingPoseScene);
    ASSERT_EQ(held.size(), 3u);
    ExpectWorldsNear(paths, worlds, "second trip");
    ASSERT_EQ(held[0].poses.size(), 1u);
    ASSERT_EQ(held[0].poses.at("bindPose1").members.size(), 13u);
    for (std::size_t t = 1; t < 3; ++t)
    {
        const std::string what = "trip " + std::to_string(t);
        ASSERT_EQ(held[t].poses.size(), 1u) << what;
        const BindingPose& pose = held[t].poses.begin()->second;
        EXPECT_EQ(held[t].poses.begin()->first, "bindPose1") << what;
        ExpectBindingMatricesNear(held[0].poses.at("bindPose1").members, pose.members, what);
        EXPECT_EQ(pose.skins.size(), 2u) << what;
        EXPECT_EQ(held[t].skins.weights, held[0].skins.weights) << what;
        ExpectBindingMatricesNear(held[0].skins.matrices, held[t].skins.matrices, what);
    }
}

// The transform of the mesh the skin deforms; empty when none.
std::string DeformedBy(const std::string& skin)
{
    HObject node;
    if (!SornFindNode(skin, node)) return "";
    HPlugArray shapes;
    HFnDependencyNode(node).findPlug("outputGeometry").elementByLogicalIndex(0).connectedTo(shapes, false, true);
    HDagPath path;
    if (shapes.length() != 1 || !HDagPath::getAPathTo(shapes[0].node(), path)) return "";
    path.pop();
    return path.fullPathName().asChar();
}

// Two skins, each bound with a bind pose of its own, the two agreeing on the joints both hold: each
// pose comes back with its members and matrices, bound with its own skin.
TEST_F(RyxSornRoundTripBindingTest, TwoBindPosesThatAgreeComeBackEachWithItsSkin)
{
    std::string scene = kBindingPoseScene;
    const std::string shared = "connect bindPose1.message armSkin.bindPose\n";
    std::string second = "node pose bindPose2\nset bindPose2.bindPose 1\n";
    const char* const members[][2] = {{"|root", "0 0"},
                                      {"|root|spine", "0 1"},
                                      {"|root|spine|chest", "0 2"},
                                      {"|root|spine|chest|lClav", "1 2"},
                                      {"|root|spine|chest|lClav|lArm", "2 2"},
                                      {"|root|spine|chest|lClav|lArm|lHand", "3 2"}};
    for (std::size_t i = 0; i < std::size(members); ++i)
        second += std::string("connect ") + members[i][0] + ".message bindPose2.members[" + std::to_string(i) +
                  "]\nset bindPose2.worldMatrix[" + std::to_string(i) + "] 1 0 0 0 0 1 0 0 0 0 1 0 " + members[i][1] +
                  " 0 1\n";
    scene.replace(scene.find(shared), shared.size(), second + "connect bindPose2.message armSkin.bindPose\n");
    const std::vector<Held> held = TwoTrips(scene);
    ASSERT_EQ(held.size(), 3u);
    ASSERT_EQ(held[0].poses.size(), 2u);
    for (std::size_t t = 1; t < 3; ++t)
    {
        const std::string what = "trip " + std::to_string(t);
        ASSERT_EQ(held[t].poses.size(), 2u) << what;
        for (const char* name : {"bindPose1", "bindPose2"})
        {
            ASSERT_EQ(held[t].poses.count(name), 1u) << what << " " << name;
            const BindingPose& pose = held[t].poses.at(name);
            ExpectBindingMatricesNear(held[0].poses.at(name).members, pose.members, what + " " + name);
            // the skins come back named anew: each pose's skin is known by the mesh it deforms
            ASSERT_EQ(pose.skins.size(), 1u) << what << " " << name;
            EXPECT_EQ(DeformedBy(pose.skins[0]), name == std::string("bindPose1") ? "|body" : "|arm") << what;
        }
        EXPECT_EQ(held[t].skins.weights, held[0].skins.weights) << what;
        ExpectBindingMatricesNear(held[0].skins.matrices, held[t].skins.matrices, what);
    }
}

// A skin deforms by its own bind pre-matrices: bound where its bind pose does not say (the knee's
// entry moved), or to a knee scaled unevenly and turned (whose pre-matrix has no orthogonal rows),
// with its pose or without one, it comes back bound as it was, and a pose that disagrees is named.
TEST_F(RyxSornRoundTripBindingTest, ASkinComesBackBoundByItsOwnPreMatrices)
{
    std::string withoutPose = kBindingTransformScene;
    withoutPose.erase(withoutPose.find("node pose bindPose1"));
    std::string scaled = withoutPose + "set legSkin.bindPreMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                                       "set |hip|knee.rotate 0.2 0.5 0.3\nset |hip|knee.scale 1 2 0.5\n";
    Build(scaled);
    const HMatrix knee = RoundTripWorld("|hip|knee");
    const std::string bindPre = "set legSkin.bindPreMatrix[1]" + RoundTripMatrixText(knee.inverse());
    scaled += bindPre + "\n";
    std::string disagreeing = kBindingTransformScene;
    const std::string entry = "set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1";
    disagreeing.replace(disagreeing.find(entry), entry.size(), "set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1.5 0 1");
    std::string scaledInPose = kBindingTransformScene;
    scaledInPose += "set |hip|knee.rotate 0.2 0.5 0.3\nset |hip|knee.scale 1 2 0.5\n" + bindPre +
                    "\nset bindPose1.worldMatrix[1]" + RoundTripMatrixText(knee) + "\n";
    const std::string scenes[] = {disagreeing, scaled, scaledInPose};
    for (const std::string& scene : scenes)
    {
        SCOPED_TRACE(scene.substr(scene.size() - 120));
        const size_t logged = Log().size();
        // a skin bound without a pose comes back with one (the import gives its joints bind matrices),
        // so the listing may change once: the skins' matrices may not
        Build(scene);
        std::vector<BindingSkins> held = {BindingSkinsOfHost()};
        RoundTripCapture ignored;
        for (const char* file : {"trip1.ryx", "trip2.ryx"})
        {
            ASSERT_TRUE(Trip(file, {0.0}, ignored));
            held.push_back(BindingSkinsOfHost());
            ExpectBindingMatricesNear(held[0].matrices, held.back().matrices, file);
        }
        const std::string log = Log().substr(logged);
        EXPECT_EQ(log.find("holds another matrix for \"|hip|knee\" than the skin was bound with") != std::string::npos,
                  &scene == &scenes[0])
            << log;
    }
}

// A blend-shape target the scene shows comes back as that object (where it stood, with its
// material) and stays the target; a hidden target with a node under it keeps that node, and is the
// target too. The base's points and the weights stay.
TEST_F(RyxSornRoundTripBindingTest, TargetsThatAreObjectsComeBackAsThemselves)
{
    Build(kBindingTargetScene);
    const std::vector<std::string> paths = {"|smile", "|frown", "|frown|frownMark", "|face"};
    const std::vector<HMatrix> worlds = RoundTripWorlds(paths);
    const RoundTripResult trip = RoundTrip(kBindingTargetScene, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    ExpectWorldsNear(paths, worlds, "first trip");
    const std::string& first = trip.first.listing;
    for (const char* line : {"member smileSG |smile", "connect smileMat.outColor smileSG.surfaceShader",
                             "set smileMat.colorR 1", "set |frown.visibility 0", "set mouth_BlendShaper.weight[0] 0.25",
                             "set mouth_BlendShaper.weight[1] 0.5"})
        EXPECT_NE(first.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << first;
    EXPECT_EQ(RoundTripLines(first, "node transform "),
              (std::vector<std::string>{"node transform face", "node transform frown",
                                        "node transform frownMark -parent |frown", "node transform smile"}));
    HDagPath smile, frown, face;
    ASSERT_TRUE(ExtractPath("|smile", smile));
    ASSERT_TRUE(ExtractPath("|frown", frown));
    ASSERT_TRUE(ExtractPath("|face", face));
    EXPECT_TRUE(RoundTripVisible(smile));

    // each weight's target is the object's shape
    ASSERT_TRUE(face.extendToShape());
    HObject blend;
    for (HItDependencyNodes it(HFn::kBlendShape); !it.isDone(); it.next())
        blend = it.item();
    const HFnBlendShapeDeformer deformer(blend);
    for (int weight : {0, 1})
    {
        HObjectArray targets;
        ASSERT_TRUE(deformer.getTargets(face.node(), weight, targets));
        ASSERT_EQ(targets.length(), 1u) << weight;
        HDagPath target;
        ASSERT_TRUE(HDagPath::getAPathTo(targets[0], target));
        EXPECT_EQ(BindingTransformOf(target), weight == 0 ? "|smile" : "|frown");
    }
    HPointArray points;
    ASSERT_TRUE(HFnMesh(face).getPoints(points));
    EXPECT_EQ(points[0].z, 0.0);
}

// A hidden target without nodes under it comes back as the import's hidden target, at the origin,
// under its own name: the shape and its weight stay.
TEST_F(RyxSornRoundTripBindingTest, HiddenTargetComesBackAsTheImportsTarget)
{
    std::string scene = kBindingTargetScene;
    const std::size_t mark = scene.find("node transform frownMark");
    scene.erase(mark, scene.find("node blendShape") - mark);
    const RoundTripResult trip = RoundTrip(scene, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RoundTripLines(trip.first.listing, "node transform "),
              (std::vector<std::string>{"node transform face", "node transform frown", "node transform smile"}));
    EXPECT_NE(trip.first.listing.find("set |frown.visibility 0\n"), std::string::npos);
    EXPECT_NE(trip.first.listing.find("connect |frown|frown.outMesh "
                                      "mouth_BlendShaper.target[0].targetGroup[1].targetGeometry[6000]\n"),
              std::string::npos)
        << trip.first.listing;

    // the hidden target first, its shape named by itself: the deformer keeps the name the shown
    // target's shape gives it, so that the second trip gives the names of the first
    for (const char* group : {"targetGroup[0]", "targetGroup[1]"})
        scene.replace(scene.find(group), std::strlen(group), group[12] == '0' ? "targetGroup[9]" : "targetGroup[0]");
    scene.replace(scene.find("targetGroup[9]"), 14, "targetGroup[1]");
    const RoundTripResult hiddenFirst = RoundTrip(scene, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(hiddenFirst.first.listing.find("node blendShape mouth_BlendShaper\n"), std::string::npos)
        << hiddenFirst.first.listing;
}
} // namespace

namespace
{
// Rigid binds and clusters keep the points and weights they had: each joint the points of its own
// cluster (not those nearest to it), a weight of 0.5, and cluster weights that six decimals would
// change (or make 0).
TEST_F(RyxSornRoundTripBindingTest, ClustersAndRigidBindsKeepTheirPointsAndWeights)
{
    const std::string clusters = RoundTripData("clusters.sorn") +
                                 "set soft.weightList[0].weights[0] 0.0000004\n"
                                 "set soft.weightList[0].weights[1] 0.12345678\n";
    for (const std::string& scene : {std::string(kBindingRigidScene), clusters})
    {
        Build(scene);
        const auto before = BindingClustersOfHost();
        ASSERT_EQ(before.size(), 2u);
        const RoundTripResult trip = RoundTrip(scene, {0.0});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(BindingClustersOfHost(), before) << trip.second.listing;
    }
}

// A skin not bound with the bind pose that holds its joints finds their bind matrices there though
// the pose's members leave gaps in its indices.
TEST_F(RyxSornRoundTripBindingTest, BindMatricesOfAPoseWithGapsAreFound)
{
    std::string scene = kBindingTransformScene;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"connect bindPose1.message legSkin.bindPose\n", ""},
             {"bindPose1.members[1]", "bindPose1.members[2]"},
             {"bindPose1.members[2]\nset", "bindPose1.members[5]\nset"},
             {"worldMatrix[2]", "worldMatrix[5]"},
             {"worldMatrix[1]", "worldMatrix[2]"}})
    {
        const std::size_t at = scene.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        scene.replace(at, from.size(), to);
    }
    const std::vector<Held> held = TwoTrips(scene);
    ASSERT_EQ(held.size(), 3u);
    for (std::size_t t = 1; t < 3; ++t)
    {
        EXPECT_EQ(held[t].skins.weights, held[0].skins.weights) << t;
        ExpectBindingMatricesNear(held[0].skins.matrices, held[t].skins.matrices, "trip " + std::to_string(t));
    }
    EXPECT_EQ(Log().find("Could not retrieve bind pose"), std::string::npos) << Log();
}

// A skin's influence the export leaves out (not selected) is named with what becomes of its weights.
TEST_F(RyxSornRoundTripBindingTest, SkinInfluenceLeftOutIsNamed)
{
    Build(kBindingTransformScene);
    ASSERT_TRUE(RunCommand("select -r |leg |hip |hip|knee")) << m_errors;
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    ASSERT_TRUE(ExportTo(Path("selected.ryx"))) << m_errors;
    EXPECT_NE(Log().find("Skin \"legSkin\" of \"|leg|legShape\": the weights of influence \"|ctrl\", which is not "
                         "exported; the points keep their other weights."),
              std::string::npos)
        << Log();
}
} // namespace
// The skin's bind pose comes back whole and bound to the skin on both trips when an influence outside
// it has no bind matrix anywhere (the question about that influence leaves the pose alone), and when
// the pose's flag is keyed or fed from another node (the pose goes as the skin's bind pose, the flag
// named as coming back 1).
TEST_F(RyxSornRoundTripBindingTest, BindPoseComesBackBesideOddInfluencesAndFedFlags)
{
    struct Case
    {
        const char* name;
        const char* extra;
        const char* logged; // a line the log must hold
    };
    const Case cases[] = {
        {"influence without a bind matrix", "node transform other\nconnect |other.message skin.influence[2]\n",
         "Could not retrieve bind pose for object :  / other"},
        {"keyed flag",
         "curve flagCurve -type 3\nkey flagCurve 0.5 0 -in 2 -out 2\nkey flagCurve 1 1 -in 2 -out 2\n"
         "connect flagCurve.output bindPose1.bindPose\n",
         "Bind pose \"bindPose1\": its bindPose flag is keyed, driven or connected (from \"flagCurve.output\")"},
        {"flag fed from another node",
         "node transform driver\ncurve driverCurve -type 1\nkey driverCurve 0.5 0 -in 2 -out 2\n"
         "key driverCurve 2 3 -in 2 -out 2\nconnect driverCurve.output |driver.translateX\n"
         "connect |driver.translateX bindPose1.bindPose\n",
         "Bind pose \"bindPose1\": its bindPose flag is keyed, driven or connected (from \"|driver.translateX\")"},
    };
    const std::map<std::string, BindingMatrix> members = {
        {"|root", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"|root|tip", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Held> held = TwoTrips(RoundTripData("skinned_cylinder.sorn") + c.extra);
        ASSERT_EQ(held.size(), 3u);
        for (std::size_t t = 1; t < 3; ++t)
        {
            const std::string what = "trip " + std::to_string(t);
            ASSERT_EQ(held[t].poses.count("bindPose1"), 1u) << what;
            const BindingPose& pose = held[t].poses.at("bindPose1");
            ExpectBindingMatricesNear(members, pose.members, what);
            EXPECT_EQ(pose.skins.size(), 1u) << what;
        }
        const std::string log = Log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("Node \"bindPose1\""), std::string::npos) << log;
    }
}
