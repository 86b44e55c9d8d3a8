// The host helpers on stand-in scenes: the node-type attribute, the SDK node of a path, unit ratios,
// transform triples, animation tests, graph searches, strings and paths, matrices, bind poses and
// plugs, and the command strings they run.
#include "plugin/ryxsornutility.h"

#include "foundation/yryxxmatrix.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "sornapi/tests/scenetest.h"

#include <numbers>

using namespace ryxsdk_600;

namespace
{
using RyxSornUtilityTest = SceneTest;

// The id lives in a dynamic attribute on the node. Reading it before any write gives 0, the first
// write adds the attribute, and later writes reuse it.
TEST_F(RyxSornUtilityTest, NodeTypeAttribute)
{
    const HDagPath arm = HSceneBuilder::joint("arm");
    const HObject node = arm.node();
    EXPECT_EQ(VSGetVantoryID(node), 0);
    HFnDependencyNode fn(node);
    // Counted before the first write, so a total of one more after two writes shows that the
    // second write changed the value in place.
    const unsigned before = fn.attributeCount();
    VSSetVantoryID(node, 4);
    EXPECT_EQ(VSGetVantoryID(node), 4);
    VSSetVantoryID(node, 5);
    EXPECT_EQ(VSGetVantoryID(node), 5);
    EXPECT_EQ(fn.attributeCount(), before + 1) << "added once";
    // Looked up as "ryxID", yet its name is "vantoryTypeID": the attribute answers to both, and a
    // change to either breaks code that looks it up by that one.
    HFnNumericAttribute attribute(fn.attribute("ryxID"));
    EXPECT_EQ(attribute.name(), "vantoryTypeID");
    EXPECT_EQ(attribute.unitType(), HFnNumericData::kShort);
    EXPECT_TRUE(attribute.isHidden() && attribute.isStorable() && !attribute.isConnectable());
    EXPECT_EQ(fn.attributeClass(fn.attribute("ryxID")), HFnDependencyNode::kLocalDynamicAttr);
    // Checked before the null-object calls below, because the failed write there does put text
    // into err.
    EXPECT_TRUE(err.str().empty()) << err.str();

    // no node: 0, and the failure only traced
    EXPECT_EQ(VSGetVantoryID(HObject()), 0);
    VSSetVantoryID(HObject(), 2);
    EXPECT_NE(err.str().find("VSSetVantoryID : find Dependency node of object"), std::string::npos) << err.str();
}

// The tree is root with children first and second, and first with child deep. Both second and deep
// are bound to path b, so the result shows the order in which the search visits nodes.
TEST_F(RyxSornUtilityTest, SdkNodeOfAPath)
{
    const HDagPath a = HSceneBuilder::transform("a");
    const HDagPath b = HSceneBuilder::transform("b", a);
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    RyxSornNode* root = manager.CreateRyxSornNode("root", nullptr);
    RyxSornNode* first = manager.CreateRyxSornNode("first", &a);
    RyxSornNode* second = manager.CreateRyxSornNode("second", &b);
    RyxSornNode* deep = manager.CreateRyxSornNode("deep", &b);
    // The order of the AddChild calls matters: second must come after first for the lookup of b
    // from root to reach it before deep.
    ASSERT_TRUE(root->AddChild(first) && root->AddChild(second) && first->AddChild(deep));
    EXPECT_EQ(GetRyxNodeFromDagPath(root, &a), first);
    // two nodes bound to one path: the one under the later child is found first
    EXPECT_EQ(GetRyxNodeFromDagPath(root, &b), second);
    // Starting at first limits the search to its own subtree, so second is out of reach and deep
    // is the match.
    EXPECT_EQ(GetRyxNodeFromDagPath(first, &b), deep);
    // A real path that no node is bound to gives nullptr, the same answer as a null root or a null
    // path.
    const HDagPath none = HSceneBuilder::transform("c");
    EXPECT_EQ(GetRyxNodeFromDagPath(root, &none), nullptr);
    EXPECT_EQ(GetRyxNodeFromDagPath(nullptr, &a), nullptr);
    EXPECT_EQ(GetRyxNodeFromDagPath(root, nullptr), nullptr);
}

// The ratios run in opposite directions. Distance is centimetres per UI unit, so an inch gives
// 2.54, while time is UI units per second, so film gives 24 and an hour gives 1/3600.
TEST_F(RyxSornUtilityTest, UnitRatios)
{
    const std::pair<HDistance::Unit, double> distances[] = {
        {HDistance::kInches, 2.54},     {HDistance::kFeet, 30.48},      {HDistance::kYards, 91.44},
        {HDistance::kMiles, 160934.4},  {HDistance::kMillimeters, 0.1}, {HDistance::kCentimeters, 1.0},
        {HDistance::kKilometers, 1e5},  {HDistance::kMeters, 100.0},
    };
    for (const auto& [unit, ratio] : distances)
    {
        ASSERT_TRUE(HDistance::setUIUnit(unit));
        // Compared exactly, not within a tolerance, so the function has to return the very double
        // that the literal in the table gives.
        EXPECT_EQ(RyxSornUtility::DistanceUnitRatio(), ratio) << unit;
    }
    const std::pair<HTime::Unit, double> times[] = {
        {HTime::kHours, 1.0 / 3600}, {HTime::kMinutes, 1.0 / 60}, {HTime::kSeconds, 1},  {HTime::kMilliseconds, 1000},
        {HTime::kGames, 15},         {HTime::kFilm, 24},          {HTime::kPALFrame, 25}, {HTime::kNTSCFrame, 30},
        {HTime::kShowScan, 48},      {HTime::kPALField, 50},      {HTime::kNTSCField, 60},
    };
    for (const auto& [unit, ratio] : times)
    {
        ASSERT_TRUE(HTime::setUIUnit(unit));
        EXPECT_EQ(RyxSornUtility::TimeUnitRatio(), ratio) << unit;
    }
}

// The helpers take and return degrees while the plugs hold radians: 90 degrees set on X reads back
// from rotateAxisX as pi / 2.
TEST_F(RyxSornUtilityTest, RotateAxisAndJointOrientInDegrees)
{
    const HFnTransform joint(HSceneBuilder::joint("arm"));
    const HFnTransform group(HSceneBuilder::transform("group"));
    RyxSornUtility::SetRotateAxis(joint, HPoint(90, -45, 180));
    RyxSornUtility::SetJointOrient(joint, HPoint(10, 20, 30));
    RyxSornUtility::SetJointOrient(group, HPoint(10, 20, 30)); // a transform has none: skipped
    EXPECT_NEAR(joint.findPlug("rotateAxisX").asDouble(), std::numbers::pi / 2, 1e-12);
    // The 7s are a marker. For a transform without a joint orient the getter must overwrite them
    // with exact zeros, not leave the caller's point untouched.
    HPoint axis, orient, none(7, 7, 7, 1);
    RyxSornUtility::GetRotateAxis(joint, axis);
    RyxSornUtility::GetJointOrient(joint, orient);
    RyxSornUtility::GetJointOrient(group, none);
    EXPECT_TRUE(axis.isEquivalent(HPoint(90, -45, 180), 1e-9));
    EXPECT_TRUE(orient.isEquivalent(HPoint(10, 20, 30), 1e-9));
    EXPECT_TRUE(none.isEquivalent(HPoint(0, 0, 0), 0.0));
}

// IsAnimated and IsUserPropertiesAnimated answer separately: the arm is animated without having
// animated user properties, and the group later becomes the reverse.
TEST_F(RyxSornUtilityTest, AnimationTests)
{
    loadData("scene.sorn");
    const HFnTransform arm(path("arm"));
    const HFnTransform group(path("group"));
    EXPECT_TRUE(RyxSornUtility::IsAnimated(arm));
    EXPECT_FALSE(RyxSornUtility::IsAnimated(group));
    EXPECT_FALSE(RyxSornUtility::IsUserPropertiesAnimated(arm));

    // Adding a user attribute is not enough by itself; the answer turns true only once a curve
    // with a key drives it.
    HSceneBuilder::addNumeric("group", "weight", "wt", HFnNumericData::kDouble);
    EXPECT_FALSE(RyxSornUtility::IsUserPropertiesAnimated(group));
    // a curve without keys drives nothing
    HFnAnimCurve curve;
    ASSERT_FALSE(curve.create(group.findPlug("weight")).isNull());
    EXPECT_FALSE(RyxSornUtility::IsUserPropertiesAnimated(group));
    // A single key is enough to make the curve count.
    curve.addKey(HTime(1.0, HTime::kSeconds), 2.0);
    EXPECT_TRUE(RyxSornUtility::IsUserPropertiesAnimated(group));
    // a static attribute's keys are not a user property's
    HSceneBuilder::animate("group.visibility", {{0.0, 1.0}, {1.0, 0.0}});
    // By now the group has keys on both weight and visibility, and IsAnimated is still false, so
    // neither of them counts for it.
    EXPECT_FALSE(RyxSornUtility::IsAnimated(group));
}

// The search follows the graph downstream from the start object, hands the match back through
// found and reports success by its return value. A null start gives false.
TEST_F(RyxSornUtilityTest, DependencyOfAType)
{
    loadData("skinned_cylinder.sorn");
    const HObject root = object("|root");
    HObject found;
    ASSERT_TRUE(RyxSornUtility::GetDependencyOfThisType(&root, HFn::kPoseNode, &found,
                                                         HItDependencyGraph::kDownstream, HFn::kInvalid));
    EXPECT_EQ(found, object("bindPose1"));
    ASSERT_TRUE(RyxSornUtility::GetDependencyOfThisType(&root, HFn::kSkinCluster, &found,
                                                         HItDependencyGraph::kDownstream, HFn::kInvalid));
    EXPECT_EQ(found, object("skin"));
    // the start itself counts
    ASSERT_TRUE(RyxSornUtility::GetDependencyOfThisType(&root, HFn::kJoint, &found,
                                                         HItDependencyGraph::kDownstream, HFn::kInvalid));
    // The tip is a joint as well, but the start is tested first, so root itself is returned.
    EXPECT_EQ(found, root);
    const HObject cylinder = object("|cylinder");
    EXPECT_FALSE(RyxSornUtility::GetDependencyOfThisType(&cylinder, HFn::kPoseNode, &found,
                                                          HItDependencyGraph::kDownstream, HFn::kInvalid));
    EXPECT_FALSE(RyxSornUtility::GetDependencyOfThisType(nullptr, HFn::kPoseNode, &found,
                                                          HItDependencyGraph::kDownstream, HFn::kInvalid));
}

TEST(RyxSornUtilityStrings, Replace)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    // Passes repeat on the result of the one before: "aaab" becomes "aab", then "ab", then "b". A
    // null text gives an empty string, a null find leaves the text alone, and a null replacement
    // deletes each match.
    const Case cases[] = {
        {"left arm cluster", " ", "_", "left_arm_cluster"},
        // repeated from the start until none is left
        {"aaab", "ab", "b", "b"},
        {"xxxx", "xx", "x", "x"},
        // an empty find changes nothing; a replacement that holds it is applied once
        {"abc", "", "z", "abc"},
        {"ab", "a", "aa", "aab"},
        {"abab", "ab", "xaby", "xabyxaby"},
        {nullptr, "a", "b", ""},
        {"abc", nullptr, "b", "abc"},
        {"abc", "b", nullptr, "ac"},
    };
    // The label falls back to "null" because a null char pointer must not be streamed.
    for (const Case& c : cases)
        EXPECT_STREQ(RyxSornUtility::Replace(c.text, c.find, c.replacement), c.expected) << (c.text ? c.text : "null");
    // each pass makes a new occurrence here: the passes stop at their limit
    const std::string grown = RyxSornUtility::Replace("aaba", "aba", "baab");
    EXPECT_GT(grown.size(), 4u);
    // The bound is 2 << 20, or 2097152 characters. The test fixes only this ceiling, not the exact
    // length at which the passes stop.
    EXPECT_LE(grown.size(), std::size_t(2) << 20);
}

TEST(RyxSornUtilityStrings, TokensNamesAndReadablePaths)
{
    struct Case
    {
        const char* text;
        char open;
        char close;
        bool found;
        const char* result;
    };
    // The result keeps the opening character and ends before the next closing one, so "node[12].x"
    // gives "[12". With no closing character it runs to the end and still counts as found; with no
    // opening one the text stays as it was.
    const Case cases[] = {
        {"|group|camera|cameraShape", '|', '|', true, "|group"},
        {"node[12].x", '[', ']', true, "[12"},
        {"f(x", '(', ')', true, "(x"},
        {"plain", '(', ')', false, "plain"},
    };
    for (const Case& c : cases)
    {
        // A fresh YString for each case, since the call replaces the text it is given with the
        // result.
        YString text(c.text);
        EXPECT_EQ(RyxSornUtility::GetStringBetweenToken(text, c.open, c.close), c.found) << c.text;
        EXPECT_STREQ(text, c.result);
    }

    for (const char* name : {"persp", "top", "front", "side", "perspShape", "sideShape", "Producer Perspective",
                             "Producer Right"})
        EXPECT_TRUE(RyxSornUtility::IsCameraNameReserved(name)) << name;
    // The match is on the whole name and is case sensitive: another capital, a trailing space or
    // digit, or only the first word is not reserved.
    for (const char* name : {"Persp", "perspShape1", "persp ", "", "Producer"})
        EXPECT_FALSE(RyxSornUtility::IsCameraNameReserved(name)) << name;
    EXPECT_FALSE(RyxSornUtility::IsCameraNameReserved(nullptr));
    EXPECT_STREQ(RyxSornUtility::MakeItReadable(YString("|group|arm")), " / group / arm");
}

TEST_F(RyxSornUtilityTest, ReadablePathsAndPathsByName)
{
    const HDagPath group = HSceneBuilder::transform("group");
    const HDagPath cam = HSceneBuilder::shaped(HFn::kCamera, "cam", group);
    EXPECT_STREQ(RyxSornUtility::MakeReadablePath(nullptr), "");
    EXPECT_STREQ(RyxSornUtility::MakeReadablePath(&cam), " / group / cam");
    // " / " and 178 characters: 181, shortened to 87 + 5 + 88
    const std::string longName = "n" + std::string(176, 'x') + "z";
    const HDagPath tall = HSceneBuilder::transform(longName);
    const YString readable = RyxSornUtility::MakeReadablePath(&tall);
    // The full text is 181 characters. The first 87 and the last 88 are kept, 6 are dropped from
    // the middle and the 5 of " ... " go in, which makes 180.
    EXPECT_EQ(readable.GetLen(), 180u);
    EXPECT_EQ(std::string(readable.ToChars()), " / n" + std::string(83, 'x') + " ... " + std::string(87, 'x') + "z");

    HDagPath found;
    ASSERT_TRUE(ExtractPath("|group|cam", found));
    EXPECT_EQ(found, cam);
    // A bare name is found at whatever depth it sits, but "|cam" below is anchored at the top
    // level, where only group and the tall node are.
    ASSERT_TRUE(ExtractPath("cam", found));
    EXPECT_EQ(found, cam);
    EXPECT_FALSE(ExtractPath("|cam", found));
    EXPECT_FALSE(ExtractPath("missing", found));
}

TEST_F(RyxSornUtilityTest, MatricesAndTransforms)
{
    HFnTransform transform(HSceneBuilder::transform("t"));
    YRyxMatrix matrix;
    matrix.SetTRS(YRyxVector4(1, 2, 3), YRyxVector4(10, 20, 30), YRyxVector4(2, 3, 4));
    RyxSornUtility::SetHFnTransformNode(transform, matrix);
    EXPECT_TRUE(transform.translation(HSpace::kTransform).isEquivalent(HVector(1, 2, 3), 1e-9));
    double scale[3];
    ASSERT_TRUE(transform.getScale(scale));
    EXPECT_NEAR(scale[2], 4.0, 1e-9);
    YRyxMatrix back;
    RyxSornUtility::GetHFnTransformNode(transform, back);
    EXPECT_TRUE(back == matrix);

    HTransformationMatrix host;
    host.setTranslation(HVector(5, 6, 7));
    double values[4][4];
    EXPECT_TRUE(RyxSornUtility::ConvertMatrixSornToRYX(host, values));
    // The translation sits in the fourth row, so its three entries sum to 5 + 6 + 7 = 18.
    EXPECT_EQ(values[3][0] + values[3][1] + values[3][2], 18.0);
    EXPECT_EQ(values[0][0], 1.0);

    // a rotation equal to the node's pre-rotation leaves only the translation and scaling
    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    RyxSornNode* node = manager.CreateRyxSornNode("n", nullptr);
    node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 90));
    YRyxMatrix rotated;
    rotated.SetTRS(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 90), YRyxVector4(2, 2, 2));
    // The matrix is changed in place, using the rotations stored on the node.
    RyxSornUtility::RemovePreAndPostFromRotation(node, rotated);
    YRyxMatrix expected;
    expected.SetTRS(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 0), YRyxVector4(2, 2, 2));
    EXPECT_TRUE(rotated == expected);
    // a post-rotation comes off too
    node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 0));
    // The pre-rotation was zeroed just before, so only the post-rotation can account for the 30
    // degrees that come off.
    node->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(30, 0, 0));
    rotated.SetTRS(YRyxVector4(0, 0, 0), YRyxVector4(30, 0, 0), YRyxVector4(1, 1, 1));
    RyxSornUtility::RemovePreAndPostFromRotation(node, rotated);
    expected.SetIdentity();
    EXPECT_TRUE(rotated == expected);
}

TEST_F(RyxSornUtilityTest, BindPoseMatricesAndPlugs)
{
    loadData("skinned_cylinder.sorn");
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    const HDagPath rootPath = path("|root"), tipPath = path("|root|tip"), cylinderPath = path("|cylinder");
    RyxSornNode* root = manager.CreateRyxSornNode("root", &rootPath);
    RyxSornNode* tip = manager.CreateRyxSornNode("tip", &tipPath);
    RyxSornNode* cylinder = manager.CreateRyxSornNode("cylinder", &cylinderPath);
    // With no path there is nothing to look up in the scene, so both GetBindPoseMatrix and
    // FindPlug return false for this node.
    RyxSornNode* unbound = manager.CreateRyxSornNode("unbound", nullptr);

    YRyxMatrix matrix;
    // Cleared so that the command list compared below holds only what the two GetBindPoseMatrix
    // calls ran.
    host().record().clear();
    // the tip's own bind matrix; the root's from the bind pose it is a member of
    ASSERT_TRUE(RyxSornUtility::GetBindPoseMatrix(tip, matrix));
    EXPECT_EQ(matrix.Get(3, 1), 1.0);
    ASSERT_TRUE(RyxSornUtility::GetBindPoseMatrix(root, matrix));
    EXPECT_TRUE(matrix == YRyxMatrix());
    // The whole list is compared, so each matrix must cost exactly one getAttr: the tip from its
    // own bindPose attribute, the root from element 0 of the bind pose node.
    EXPECT_EQ(host().record().commands(), (std::vector<std::string>{"getAttr |root|tip.bindPose", "getAttr bindPose1.worldMatrix[0]"}));
    EXPECT_FALSE(RyxSornUtility::GetBindPoseMatrix(cylinder, matrix));
    EXPECT_FALSE(RyxSornUtility::GetBindPoseMatrix(unbound, matrix));
    EXPECT_FALSE(RyxSornUtility::GetBindPoseMatrix(nullptr, matrix));
    // a "bindPose" that answers other than 16 numbers
    HSceneBuilder::addNumeric("|cylinder", "bindPose", "bpx", HFnNumericData::kDouble, 3.0);
    EXPECT_FALSE(RyxSornUtility::GetBindPoseMatrix(cylinder, matrix));

    HPlug found;
    EXPECT_FALSE(RyxSornUtility::FindPlug(*unbound, found, "translateX"));
    // The short name "tx" is accepted, and the unique name comes back with the full path and the
    // long attribute name.
    ASSERT_TRUE(RyxSornUtility::FindPlug(*tip, found, "tx"));
    HString name;
    ASSERT_TRUE(RyxSornUtility::GetPlugUniqueName(found, name));
    EXPECT_EQ(name, "|root|tip.translateX");
    ASSERT_TRUE(RyxSornUtility::GetPlugUniqueName(plug("skin.weightList[3].weights[1]"), name));
    EXPECT_EQ(name, plug("skin.weightList[3].weights[1]").info());
    EXPECT_FALSE(RyxSornUtility::FindPlug(nullptr, found, "tx"));
    // GetPlug returns true even for a name that does not exist; the miss shows only in the trace,
    // so the return value does not tell a caller whether the plug was found.
    EXPECT_TRUE(RyxSornUtility::GetPlug(HFnDependencyNode(object("skin")), "noSuchPlug", found));
    EXPECT_NE(err.str().find("Plug not found : noSuchPlug"), std::string::npos) << err.str();

    // matrices go in through setAttr, by unique name or by the plug's info text
    ASSERT_TRUE(RyxSornUtility::FindPlug(*tip, found, "bindPose"));
    // Written row by row, so the last four values are the translation row: 0.5, 2, -3, 1.
    const double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 2, -3, 1};
    host().record().clear();
    RyxSornUtility::SetPlugMatrix(found, values, false);
    RyxSornUtility::SetPlugMatrix(plug("bindPose1.worldMatrix[1]"), values, true);
    // The command text is compared literally, so number formatting is part of the contract: whole
    // values appear without decimals and 0.5 stays as it is.
    EXPECT_EQ(host().record().commands(),
              (std::vector<std::string>{"setAttr |root|tip.bindPose -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0.5 2 -3 1",
                                        "setAttr bindPose1.worldMatrix[1] -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0.5 "
                                        "2 -3 1"}));
    // Reads back through getAttr what setAttr wrote: row 3, column 0 is the thirteenth value, 0.5.
    ASSERT_TRUE(RyxSornUtility::GetBindPoseMatrix(tip, matrix));
    EXPECT_EQ(matrix.Get(3, 0), 0.5);
    EXPECT_TRUE(host().record().errors().empty()) << err.str();
}
} // namespace
