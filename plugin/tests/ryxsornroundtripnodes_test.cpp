// Nodes through the plug-in and back: the user's names (those a file or the import also uses for
// roots, duplicates under other parents, names differing by case), nested namespaces, a transform
// instanced under two parents, and a blend shape with an in-between target. Each scene is exported,
// imported into a new session and compared, then taken round once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hselection.h"

#include <map>
#include <string>
#include <vector>

namespace
{
// Groups named as the file's and the import's own roots are named, or holding those names; a name
// under two parents; two names differing by case; nodes in nested namespaces; below the top, a node
// named as the host's own ground plane.
const char kNodesTripNames[] = R"(node transform RootNode
set |RootNode.translate 0 0 -4
node transform child -parent |RootNode
node locator childShape -parent |RootNode|child
set |RootNode|child.translate 0 1 0
node transform arm_Ryx_Root_grp
set |arm_Ryx_Root_grp.translate 2 0 0
node transform hand -parent |arm_Ryx_Root_grp
node locator handShape -parent |arm_Ryx_Root_grp|hand
set |arm_Ryx_Root_grp|hand.translate 0 0 1
node transform Ryx_Root_rig
node transform hand -parent |Ryx_Root_rig
node locator handShape -parent |Ryx_Root_rig|hand
node transform Arm
node transform arm
set |arm.translate 0 3 0
node transform chr:body
set |chr:body.translate 1 0 0
node transform chr:face:head -parent |chr:body
set |chr:body|chr:face:head.translate 0 2 0
node transform chr:face:jaw -parent |chr:body|chr:face:head
node locator chr:face:jawShape -parent |chr:body|chr:face:head|chr:face:jaw
set |chr:body|chr:face:head|chr:face:jaw.translate 0 -0.5 0.5
node transform prop:box
node transform groundPlane_transform -parent |prop:box
)";

// The transforms of the listing ("node transform NAME [-parent PATH]"), shapes left out.
std::vector<std::string> NodesTripTransforms(const std::string& listing)
{
    return RoundTripLines(listing, "node transform ");
}

} // namespace

// Every name comes back as the user gave it, with its namespaces, and every node where it stood: a
// group named "RootNode" is a group, one whose name holds "Ryx_Root" is not taken for the file's
// root.
TEST_F(RyxSornRoundTripTest, UserNamesAndNestedNamespacesComeBack)
{
    const std::vector<std::string> placed = {"|RootNode|child", "|arm_Ryx_Root_grp|hand", "|Ryx_Root_rig|hand", "|arm",
                                             "|chr:body|chr:face:head|chr:face:jaw"};
    Build(kNodesTripNames);
    const std::vector<HMatrix> worlds = RoundTripWorlds(placed);

    const RoundTripResult trip = RoundTrip(kNodesTripNames, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    // an empty transform comes back with a locator: the transforms alone are compared
    EXPECT_EQ(NodesTripTransforms(trip.first.listing), NodesTripTransforms(trip.original.listing)) << trip.first.listing;
    ExpectWorldsNear(placed, worlds, "first trip");
    HValue listed;
    ASSERT_TRUE(host().execute("namespaceInfo -lon", false, false, listed));
    std::vector<std::string> namespaces = listed.texts();
    std::sort(namespaces.begin(), namespaces.end());
    EXPECT_EQ(namespaces, (std::vector<std::string>{"chr", "chr:face", "prop"}));
}

namespace
{
// A transform with a mesh and a child of its own, instanced under a second parent.
const char kNodesTripInstance[] = R"(node transform left
set |left.translate -3 0 0
node transform right
set |right.translate 3 0 0
set |right.rotate 0 0.5 0
node transform prop -parent |left
set |left|prop.translate 0 0 1
node mesh propShape -parent |left|prop
mesh |left|prop|propShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform tip -parent |left|prop
node locator tipShape -parent |left|prop|tip
set |left|prop|tip.translate 0 2 0
instance |left|prop -parent |right
)";
} // namespace

// Each path to an instanced transform comes back as a copy of its own under its own parent, every
// copy where it stood; the instancing itself is not kept.
TEST_F(RyxSornRoundTripTest, InstancesComeBackAsCopiesWhereTheyStood)
{
    const std::vector<std::string> placed = {"|left|prop", "|right|prop", "|left|prop|tip", "|right|prop|tip"};
    Build(kNodesTripInstance);
    const std::vector<HMatrix> worlds = RoundTripWorlds(placed);

    const RoundTripResult trip = RoundTrip(kNodesTripInstance, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RoundTripLines(trip.first.listing, "instance "), std::vector<std::string>{});
    ExpectWorldsNear(placed, worlds, "first trip");
    for (const char* copy : {"|left|prop", "|right|prop"})
    {
        HDagPath path;
        ASSERT_TRUE(ExtractPath(copy, path));
        ASSERT_TRUE(path.extendToShape()) << copy;
        HPointArray points;
        ASSERT_TRUE(HFnMesh(path).getPoints(points)) << copy;
        EXPECT_EQ(points.length(), 4u) << copy;
    }
}

namespace
{
// A blend shape whose one weight has its full target at 1 and an in-between target at 0.5.
const char kNodesTripBlend[] = R"(node transform face
node mesh faceShape -parent |face
node mesh faceShapeOrig -parent |face
set |face|faceShapeOrig.intermediateObject 1
mesh |face|faceShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
mesh |face|faceShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform full
node mesh fullShape -parent |full
mesh |full|fullShape -points 0 0 1 1 0 1 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform half
node mesh halfShape -parent |half
mesh |half|halfShape -points 0 0 0.25 1 0 0.25 1 1 0.5 0 1 0.5 -polygons 4 0 1 2 3
node blendShape mouth_BlendShaper
connect |face|faceShapeOrig.outMesh mouth_BlendShaper.input[0].inputGeometry
connect mouth_BlendShaper.outputGeometry[0] |face|faceShape.inMesh
connect |half|halfShape.outMesh mouth_BlendShaper.target[0].targetGroup[0].targetGeometry[5500]
connect |full|fullShape.outMesh mouth_BlendShaper.target[0].targetGroup[0].targetGeometry[6000]
set mouth_BlendShaper.weight[0] 0.75
)";

// The points of the targets of the deformer's weight 0 on the base.
std::vector<std::vector<double>> NodesTripTargetPoints(const char* deformer, const char* base)
{
    std::vector<std::vector<double>> out;
    HObject blend;
    HDagPath basePath;
    HSelectionList list;
    if (!list.add(HString(deformer)) || !list.getDependNode(0, blend) || !ExtractPath(base, basePath) ||
        !basePath.extendToShape())
    {
        ADD_FAILURE() << "no " << deformer << " or " << base;
        return out;
    }
    HObjectArray targets;
    HFnBlendShapeDeformer(blend).getTargets(basePath.node(), 0, targets);
    for (unsigned i = 0; i < targets.length(); ++i)
    {
        HPointArray points;
        HFnMesh(targets[i]).getPoints(points);
        std::vector<double>& flat = out.emplace_back();
        for (unsigned p = 0; p < points.length(); ++p)
            flat.insert(flat.end(), {points[p].x, points[p].y, points[p].z});
    }
    return out;
}
} // namespace

// The weight's full target is exported, not its in-between one, and the export's messages say that
// in-between targets are not carried; the weight keeps its value.
TEST_F(RyxSornRoundTripTest, BlendShapeKeepsItsFullTargetAndSaysInBetweensAreLeft)
{
    Build(kNodesTripBlend);
    const auto full = NodesTripTargetPoints("mouth_BlendShaper", "|face");
    ASSERT_EQ(full.size(), 2u);
    const RoundTripResult trip = RoundTrip(kNodesTripBlend, {0.0});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Log().find("In-between targets are not carried: only the full-weight target is exported."),
              std::string::npos)
        << Log();
    EXPECT_EQ(NodesTripTargetPoints("mouth_BlendShaper", "|face"), std::vector<std::vector<double>>{full[1]});
    EXPECT_NE(trip.first.listing.find("set mouth_BlendShaper.weight[0] 0.75\n"), std::string::npos)
        << trip.first.listing;
}
