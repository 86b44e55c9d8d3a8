// Round trips of a rig through the plug-in: a skinned joint chain with its bind pose, blend shapes
// with a static and an animated weight, user attributes with and without ranges, and a plane with a
// material and texture of its own; a keyed joint chain in several rotation orders with joint
// orients; a skinned mesh with smooth normals; nodes named as a version 6 file names its root. Each
// is exported, imported into a new scene and compared, then taken round once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hmath.h"
#include "sornapi/hscenefile.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{
// The deformer is named as an earlier import names it, so that the first trip already gives the
// names the second keeps.
const char kRigTripScene[] = R"(# a chain of three joints, the knee bent since binding, skinning a strip of two quads
node joint hip
node joint knee -parent |hip
set |hip|knee.translate 0 1 0
set |hip|knee.rotate 0 0 0.5
node joint ankle -parent |hip|knee
set |hip|knee|ankle.translate 0 1 0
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
set legSkin.bindPreMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 -1 0 1
set legSkin.weightList[0].weights[0] 1
set legSkin.weightList[1].weights[0] 1
set legSkin.weightList[2].weights[0] 0.5
set legSkin.weightList[2].weights[1] 0.5
set legSkin.weightList[3].weights[0] 0.5
set legSkin.weightList[3].weights[1] 0.5
set legSkin.weightList[4].weights[0] 0.25
set legSkin.weightList[4].weights[1] 0.75
set legSkin.weightList[5].weights[1] 1
node pose bindPose1
set bindPose1.bindPose 1
connect |hip.message bindPose1.members[0]
connect |hip|knee.message bindPose1.members[1]
connect |hip|knee|ankle.message bindPose1.members[2]
set bindPose1.worldMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1
set bindPose1.worldMatrix[2] 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1
connect bindPose1.message legSkin.bindPose
# a face with a blend shape: smile stands at 0.25, frown is keyed from 0 to 1
node transform face
set |face.translate 4 0 0
node mesh faceShape -parent |face
node mesh faceShapeOrig -parent |face
set |face|faceShapeOrig.intermediateObject 1
mesh |face|faceShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
mesh |face|faceShape -points 0 0 0.25 1 0 0.25 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform smile
node mesh smileShape -parent |smile
mesh |smile|smileShape -points 0 0 1 1 0 1 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform frown
node mesh frownShape -parent |frown
mesh |frown|frownShape -points 0 0 0 1 0 0 1 1 -1 0 1 -1 -polygons 4 0 1 2 3
node blendShape mouth_BlendShaper
connect |face|faceShapeOrig.outMesh mouth_BlendShaper.input[0].inputGeometry
connect mouth_BlendShaper.outputGeometry[0] |face|faceShape.inMesh
connect |smile|smileShape.outMesh mouth_BlendShaper.target[0].targetGroup[0].targetGeometry[0]
connect |frown|frownShape.outMesh mouth_BlendShaper.target[0].targetGroup[1].targetGeometry[0]
set mouth_BlendShaper.weight[0] 0.25
curve mouthFrown
key mouthFrown 0 0
key mouthFrown 1 1
connect mouthFrown.output mouth_BlendShaper.weight[1]
# user attributes: a hard range, a soft range, none
node transform ctrl
node locator ctrlShape -parent |ctrl
attr |ctrl power double -min 0 -max 300 -keyable
set |ctrl.power 120
attr |ctrl gain double -softMin 0 -softMax 10 -keyable
set |ctrl.gain 2.5
attr |ctrl free double -keyable
set |ctrl.free -7
# a plane whose material and texture are its own
node fileTexture checker
set checker.fileTextureName "checker.png"
node transform plane
set |plane.translate 0 0 5
node mesh planeShape -parent |plane
mesh |plane|planeShape -points -1 0 -1 1 0 -1 1 0 1 -1 0 1 -polygons 4 0 3 2 1
uvSet |plane|planeShape map1 -uvs 0 0 1 0 1 1 0 1 -ids 0 3 2 1 -textures checker
node lambert planeMat
connect checker.outColor planeMat.color
node shadingGroup planeSG
connect planeMat.outColor planeSG.surfaceShader
member planeSG |plane|planeShape
)";

// A square tube of three rings skinned to two joints with their bind pose, the knee bent since
// binding; its smooth vertex normals are those the host computes (the corners' halfway between two
// faces).
const char kRigTripTubeScene[] = R"(node joint hip
node joint knee -parent |hip
set |hip|knee.translate 0 2 0
set |hip|knee.rotate 0 0 0.3
node transform tube
node mesh tubeShape -parent |tube
node mesh tubeShapeOrig -parent |tube
set |tube|tubeShapeOrig.intermediateObject 1
mesh |tube|tubeShapeOrig -points -1 0 -1 1 0 -1 1 0 1 -1 0 1 -1 1 -1 1 1 -1 1 1 1 -1 1 1 -1 2 -1 1 2 -1 1 2 1 -1 2 1 -polygons 4 0 4 5 1 4 1 5 6 2 4 2 6 7 3 4 3 7 4 0 4 4 8 9 5 4 5 9 10 6 4 6 10 11 7 4 7 11 8 4
mesh |tube|tubeShape -points -1 0 -1 1 0 -1 1 0 1 -1 0 1 -1 1 -1 1 1 -1 1 1 1 -1 1 1 -1 2 -1 1 2 -1 1 2 1 -1 2 1 -polygons 4 0 4 5 1 4 1 5 6 2 4 2 6 7 3 4 3 7 4 0 4 4 8 9 5 4 5 9 10 6 4 6 10 11 7 4 7 11 8 4
node skinCluster tubeSkin
connect |tube|tubeShapeOrig.outMesh tubeSkin.input[0].inputGeometry
connect tubeSkin.outputGeometry[0] |tube|tubeShape.inMesh
connect |hip.message tubeSkin.influence[0]
connect |hip|knee.message tubeSkin.influence[1]
set tubeSkin.bindPreMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 -2 0 1
set |hip.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set |hip|knee.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1
node pose bindPose1
set bindPose1.bindPose 1
connect |hip.message bindPose1.members[0]
connect |hip|knee.message bindPose1.members[1]
set bindPose1.worldMatrix[0] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1
connect bindPose1.message tubeSkin.bindPose
set tubeSkin.weightList[0].weights[0] 1
set tubeSkin.weightList[1].weights[0] 1
set tubeSkin.weightList[2].weights[0] 1
set tubeSkin.weightList[3].weights[0] 1
set tubeSkin.weightList[4].weights[0] 0.5
set tubeSkin.weightList[4].weights[1] 0.5
set tubeSkin.weightList[5].weights[0] 0.5
set tubeSkin.weightList[5].weights[1] 0.5
set tubeSkin.weightList[6].weights[0] 0.5
set tubeSkin.weightList[6].weights[1] 0.5
set tubeSkin.weightList[7].weights[0] 0.5
set tubeSkin.weightList[7].weights[1] 0.5
set tubeSkin.weightList[8].weights[1] 1
set tubeSkin.weightList[9].weights[1] 1
set tubeSkin.weightList[10].weights[1] 1
set tubeSkin.weightList[11].weights[1] 1
)";

class RyxSornRoundTripRigTest : public RyxSornRoundTripTest
{
protected:
    // The bind matrix (TransformLink) of each link of the node's geometry in the file, by linked node.
    static std::vector<std::pair<std::string, std::vector<double>>> RigTripBindMatrices(const std::string& file,
                                                                                        const char* node)
    {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        RyxSornReadBack back(file);
        ryxsdk_600::YRyxNode* found =
            back.GetScene() ? back.GetScene()->GetRootNode()->FindChild(node, true) : nullptr;
        ryxsdk_600::YRyxGeometry* geometry = found ? found->GetGeometry() : nullptr;
        for (int i = 0; geometry && i < geometry->GetLinkCount(); ++i)
        {
            ryxsdk_600::YRyxLink* link = geometry->GetLink(i);
            ryxsdk_600::YRyxXMatrix bind;
            link->GetTransformLinkMatrix(bind);
            out.emplace_back(link->GetLink()->GetNameWithoutNameSpacePrefix().ToChars(),
                             std::vector<double>(bind.mMatrix.mData, bind.mMatrix.mData + 16));
        }
        return out;
    }
    // The listing lines naming a node (by a word of the line that starts with the text given).
    static std::vector<std::string> RigTripLinesWith(const std::string& listing, const std::string& word)
    {
        std::vector<std::string> out;
        for (const std::string& line : RoundTripLines(listing, ""))
            if (line.find(" " + word) != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(RyxSornRoundTripRigTest, SkinBlendShapesUserAttributesAndMaterialsComeBackAndStay)
{
    const RoundTripResult trip = RoundTrip(kRigTripScene, {0.0, 0.25, 0.5, 1.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_errors.find("VSSetVantoryID"), std::string::npos) << m_errors;

    // bind pose: the host bind pose of the file's entries, of its name, connected to the skin; both
    // files hold the joints' bind matrices, not the identity
    const std::string& first = trip.first.listing;
    for (const char* line : {"set bindPose1.bindPose 1", "connect |hip.message bindPose1.members[0]",
                             "connect |hip|knee.message bindPose1.members[1]",
                             "set bindPose1.worldMatrix[1] 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1",
                             "connect bindPose1.message skinCluster1.bindPose",
                             "set skinCluster1.weightList[4].weights[1] 0.75"})
        EXPECT_NE(first.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << first;
    const auto bind1 = RigTripBindMatrices(Path("trip1.ryx"), "leg");
    ASSERT_EQ(bind1.size(), 2u);
    EXPECT_EQ(bind1[1].first, "knee");
    EXPECT_DOUBLE_EQ(bind1[1].second[13], 1.0) << "the knee's bind matrix holds its bind position";
    EXPECT_EQ(RigTripBindMatrices(Path("trip2.ryx"), "leg"), bind1);

    // blend shapes: the deformer keeps its name, the static weight its value, the base its points
    EXPECT_NE(first.find("node blendShape mouth_BlendShaper\n"), std::string::npos);
    EXPECT_NE(first.find("set mouth_BlendShaper.weight[0] 0.25\n"), std::string::npos);
    // the keyed weight and the other curves give the same values as the original's
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    HDagPath face;
    ASSERT_TRUE(ExtractPath("|face", face));
    HPointArray points;
    ASSERT_TRUE(HFnMesh(face).getPoints(points));
    ASSERT_EQ(points.length(), 4u);
    EXPECT_EQ(points[0].z, 0.0) << "the weight is not baked into the base";

    // user attributes: the hard range, the soft range, no range; the skeleton kind stays hidden
    EXPECT_EQ(RoundTripLines(first, "attr |ctrl "),
              (std::vector<std::string>{"attr |ctrl power double -softMin 0 -softMax 300 -keyable -internal",
                                        "attr |ctrl gain double -softMin 0 -softMax 10 -keyable -internal",
                                        "attr |ctrl free double -keyable -internal"}));
    // the joint's bind matrix as its binding gives it one (the identity, its bind pose's)
    EXPECT_EQ(RoundTripLines(first, "attr |hip "),
              (std::vector<std::string>{"attr |hip vantoryTypeID short -short ryxID -hidden -notConnectable",
                                        "attr |hip bindPose matrix -short bps"}))
        << first;
    EXPECT_EQ(first.find("ryxID1"), std::string::npos);

    // the plane's own material and texture
    EXPECT_NE(first.find("connect planeMat.outColor planeSG.surfaceShader\n"), std::string::npos);
    EXPECT_NE(first.find("connect checker.outColor planeMat.color\n"), std::string::npos);
    EXPECT_EQ(RigTripLinesWith(trip.second.listing, "Default_Material.outColor planeSG"),
              std::vector<std::string>{});
}

// A deformer of any name takes the suffix once and keeps it.
TEST_F(RyxSornRoundTripRigTest, BlendShapeDeformerTakesItsSuffixOnce)
{
    std::string scene = kRigTripScene;
    for (std::size_t at = scene.find("mouth_BlendShaper"); at != std::string::npos;
         at = scene.find("mouth_BlendShaper", at))
        scene.replace(at, 17, "mouth");
    Build(scene);
    RoundTripCapture first, second;
    ASSERT_TRUE(Trip("trip1.ryx", {0.0}, first));
    ASSERT_TRUE(Trip("trip2.ryx", {0.0}, second));
    for (const RoundTripCapture* capture : {&first, &second})
    {
        EXPECT_EQ(RoundTripLines(capture->listing, "node blendShape "),
                  std::vector<std::string>{"node blendShape mouth_BlendShaper"});
        EXPECT_NE(capture->listing.find("set mouth_BlendShaper.weight[0] 0.25\n"), std::string::npos);
    }
}

// Joints keep their kind, rotation orders, orients and keys, and a second trip changes nothing: the
// hidden skeleton kind stays hidden.
TEST_F(RyxSornRoundTripRigTest, JointChainInRotationOrdersWithOrientsAndKeysStays)
{
    const std::vector<double> times = {0.0, 0.25, 0.5, 0.75, 1.0};
    const RoundTripResult trip = RoundTrip(kRoundTripJointScene, times);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_errors, "");
    ASSERT_EQ(trip.original.curves.size(), 3u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    const std::string& first = trip.first.listing;
    for (const char* line :
         {"node joint hip", "node joint knee -parent |hip", "node joint ankle -parent |hip|knee",
          "set |hip.rotateOrder 1", "set |hip|knee.rotateOrder 5", "set |hip|knee|ankle.rotateOrder 2"})
        EXPECT_NE(first.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << first;
    for (const char* joint : {"|hip ", "|hip|knee ", "|hip|knee|ankle "})
        EXPECT_EQ(RoundTripLines(first, std::string("attr ") + joint),
                  std::vector<std::string>{std::string("attr ") + joint +
                                           "vantoryTypeID short -short ryxID -hidden -notConnectable"});

    // each joint stands where it stood, at the current time and between keys
    const char* const paths[] = {"|hip", "|hip|knee", "|hip|knee|ankle"};
    for (const char* time : {"currentTime 10", "currentTime 16"})
    {
        std::string error;
        Build(kRoundTripJointScene);
        ASSERT_TRUE(HSceneFile::load(time, error)) << error;
        std::vector<HMatrix> before;
        for (const char* path : paths)
            before.push_back(RoundTripWorld(path));
        ASSERT_TRUE(ImportIntoNewSession(Path("trip2.ryx"))) << m_errors;
        ASSERT_TRUE(HSceneFile::load(time, error)) << error;
        for (std::size_t i = 0; i < std::size(paths); ++i)
        {
            const HMatrix after = RoundTripWorld(paths[i]);
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    EXPECT_NEAR(after(r, c), before[i](r, c), 1e-6)
                        << paths[i] << " " << time << " row " << r;
        }
    }
}

// The smooth normals of a skinned mesh come back as they were and stay through the second trip.
TEST_F(RyxSornRoundTripRigTest, SkinnedTubeKeepsItsSmoothNormals)
{
    Build(kRigTripTubeScene);
    HVectorArray original;
    {
        HDagPath shape;
        ASSERT_TRUE(ExtractPath("|tube|tubeShape", shape));
        ASSERT_TRUE(HFnMesh(shape).getNormals(original, HSpace::kObject));
    }
    const RoundTripResult trip = RoundTrip(kRigTripTubeScene, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(trip.first.listing.find("connect |hip|knee.message skinCluster1.influence[1]\n"),
              std::string::npos)
        << trip.first.listing;
    // every face-vertex normal is the one its vertex had
    HDagPath tube;
    ASSERT_TRUE(ExtractPath("|tube", tube));
    ASSERT_TRUE(tube.extendToShape());
    int vertex = 0;
    HVectorArray around;
    for (HItMeshVertex it(tube); !it.isDone(); it.next(), ++vertex)
    {
        ASSERT_LT(vertex, 12);
        ASSERT_TRUE(it.getNormals(around, HSpace::kObject));
        EXPECT_EQ(around.length(), vertex < 4 || vertex >= 8 ? 2u : 4u) << "vertex " << vertex;
        for (const HVector& normal : around)
            EXPECT_EQ(normal, original[unsigned(vertex)]) << "vertex " << vertex;
    }
    EXPECT_EQ(vertex, 12);
}

// A smooth skin on a periodic surface: the repeated CVs, which the file does not hold, come back
// weighted like the CVs they repeat, so the surface stays closed as the joints move.
TEST_F(RyxSornRoundTripRigTest, SkinnedPeriodicSurfaceWeightsItsRepeatedCVs)
{
    const RoundTripResult trip = RoundTrip(RoundTripData("skinned_periodic_surface.sorn"), {0.0});
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> before = RoundTripLines(trip.original.listing, "set tubeSkin.weightList[");
    for (std::string& line : before)
        line.replace(4, 8, "skinCluster1");
    ASSERT_EQ(before.size(), 40u);
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set skinCluster1.weightList["), before) << trip.first.listing;
}

// A version 6 file gives its root the name "Scene": host nodes of that name are written under names
// of their own and come back as "Scene".
TEST_F(RyxSornRoundTripRigTest, NodesNamedSceneComeBackByThatName)
{
    const RoundTripResult trip = RoundTrip("node transform Scene\n"
                                           "node locator SceneShape -parent |Scene\n"
                                           "node transform rig\n"
                                           "node joint Scene -parent |rig\n"
                                           "set |rig|Scene.translate 0 1 0\n",
                                           {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RoundTripLines(trip.first.listing, "node "),
              (std::vector<std::string>{"node transform Scene", "node locator locator1 -parent |Scene",
                                        "node transform rig", "node joint Scene -parent |rig",
                                        "node locator locator1 -parent |rig"}));
    EXPECT_NE(trip.first.listing.find("set |rig|Scene.translateY 1\n"), std::string::npos)
        << trip.first.listing;
}
} // namespace
