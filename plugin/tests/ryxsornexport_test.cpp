// The export object on stand-in scenes: the walk (kinds, skipped nodes, inherit types, the camera
// and look-at table), the hierarchy, transforms (pivots, limits, rotation orders, default values,
// "Take 001" only where something animates, camera fix-ups), user properties, the master-scale root
// adjustment, take descriptions, the log and the dialogs, and the written file read back.
#include "plugin/ryxsornexport.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "objectmodel/yryxuserproperty.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hglobal.h"
#include "sornapi/hscenebuilder.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hselection.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <limits>

using namespace ryxsdk_600;

namespace
{
// The parameters the export reads, restored after each test.
class RyxSornExportTest : public ExportPassTest
{
protected:
    // The parameter object is reached through Instance(), so a master scale of 2.0 set in one test
    // would still be in force in the next one, whose nodes would then land under an added root.
    // The value goes back to 1.0 before the base class does its own teardown.
    void TearDown() override
    {
        RyxSornUserParams::Instance()->SetDoubleParam(YRyxUserParams::kExportMasterScale, 1.0);
        ExportPassTest::TearDown();
    }

    // Searches below the given parent at any depth, which is why the tests can ask the root for
    // "loc" although it hangs under "group". A name that is not found gives null, and the cast
    // keeps it null, so callers can test for it. The cast is unchecked: use it on the scene an
    // exporter built, not on nodes read back from a file, which the tests handle as plain
    // YRyxNode.
    static RyxSornNode* Child(YRyxNode* parent, const char* name)
    {
        return static_cast<RyxSornNode*>(parent->FindChild(name, true));
    }
};

// One scene holds every kind of node, and one table then checks two things twice: which nodes
// exist and what their parent is, first in the exporter's own scene and again in the written file.
// The skeleton, light and inherit-type checks between the two passes look at the exporter's scene
// only.
TEST_F(RyxSornExportTest, WalkMakesOneNodePerExportableKind)
{
    const HDagPath group = HSceneBuilder::transform("group");
    HSceneBuilder::shaped(HFn::kLocator, "loc", group);
    const HDagPath hip = HSceneBuilder::joint("hip");
    const HDagPath knee = HSceneBuilder::joint("knee", hip);
    // The marker, not the place in the hierarchy, picks the skeleton type: knee sits under hip and
    // yet comes out as eRoot, while hip, which has no marker set here, comes out as eLimbNode.
    VSSetVantoryID(knee.node(), 2);
    // This camera is expected to be left out, while the camera "lone" in the camera test is
    // exported. The name makes the difference, so renaming this node would break the table below.
    HSceneBuilder::shaped(HFn::kCamera, "persp");
    // A skipped node does not take its children with it: this transform gets no node, but
    // "underGround" is still exported and hangs from the root, since its own parent has none.
    const HDagPath ground = HSceneBuilder::transform("groundPlane_transform");
    HSceneBuilder::transform("underGround", ground);
    const HDagPath effector = HSceneBuilder::transform("effector");
    // The marker works on a plain transform as well as on a joint: with 3 this node gets a
    // skeleton attribute of type eEffector.
    VSSetVantoryID(effector.node(), 3);
    const HDagPath unknown = HSceneBuilder::transform("unknownKind");
    // a marker value no import writes: a plain transform, its child under it
    VSSetVantoryID(unknown.node(), 7);
    HSceneBuilder::transform("kept", unknown);
    HSceneBuilder::shaped(HFn::kSpotLight, "spot");
    HSceneBuilder::shaped(HFn::kPointLight, "bulb");
    HSceneBuilder::shaped(HFn::kDirectionalLight, "sun");
    HValue ignored;
    ASSERT_TRUE(host().execute("jointDisplayScale 0", false, false, ignored));

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("walk.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();

    // The same rows serve for the exporter's scene and for the file read back, so a difference
    // between the two shows up as a failure in just one of the loops.
    struct Case
    {
        const char* name;
        const char* parent; // null: the root
        bool exists;
    };
    const Case cases[] = {
        {"group", nullptr, true},        {"loc", "group", true},  {"hip", nullptr, true},
        {"knee", "hip", true},           {"persp", nullptr, false}, {"groundPlane_transform", nullptr, false},
        {"underGround", nullptr, true},  {"effector", nullptr, true}, {"unknownKind", nullptr, true},
        {"kept", "unknownKind", true},         {"spot", nullptr, true},  {"bulb", nullptr, true},
        {"sun", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RyxSornNode* node = Child(root, c.name);
        // Compares presence with the expected flag, so the rows that must be absent are checked
        // too. For those the pointer is null, and the next line leaves before anything is read
        // through it.
        ASSERT_EQ(node != nullptr, c.exists);
        if (!node) continue;
        EXPECT_EQ(node->GetParent(), c.parent ? Child(root, c.parent) : root);
        // The path table must lead from a node's host path back to that very node, because the
        // hierarchy and the removal of target shapes both depend on finding nodes by path.
        EXPECT_EQ(exporter.GetPathTable().Find(*node->GetDagPath()), node);
    }
    EXPECT_NE(Child(root, "loc")->GetNull(), nullptr);
    EXPECT_EQ(Child(root, "group")->GetNodeAttribute() != nullptr, true);
    // joints: inherit type 2; a query result of 0 gives limb nodes 1e-5
    ETransformInheritType inherit;
    Child(root, "hip")->GetTransformationInheritType(inherit);
    EXPECT_EQ(inherit, eInheritRrs);
    Child(root, "group")->GetTransformationInheritType(inherit);
    EXPECT_EQ(inherit, eInheritRSrs);
    EXPECT_EQ(Child(root, "hip")->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eLimbNode);
    EXPECT_DOUBLE_EQ(Child(root, "hip")->GetSkeleton()->GetLimbNodeSize(), 1e-5);
    EXPECT_EQ(Child(root, "knee")->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eRoot);
    EXPECT_EQ(Child(root, "effector")->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eEffector);
    EXPECT_EQ(Child(root, "spot")->GetLight()->GetLightType(), YRyxLight::eSpot);
    // a spot light carries no gobo: the node's name is no image file
    const char* gobo = Child(root, "spot")->GetLight()->GetFileName();
    // Null and the empty string both count as "no file", so the check does not depend on which of
    // the two the light returns.
    EXPECT_TRUE(gobo == nullptr || *gobo == '\0') << gobo;
    EXPECT_EQ(Child(root, "bulb")->GetLight()->GetLightType(), YRyxLight::ePoint);
    EXPECT_EQ(Child(root, "sun")->GetLight()->GetLightType(), YRyxLight::eInfinite);

    // the file holds the same hierarchy
    RyxSornReadBack import(Path("walk.ryx"));
    // The assertion stops the test when the file could not be read, as the loop below goes
    // straight through the scene pointer.
    ASSERT_NE(import.GetScene(), nullptr);
    YRyxNode* readRoot = import.GetScene()->GetRootNode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxNode* node = readRoot->FindChild(c.name, true);
        ASSERT_EQ(node != nullptr, c.exists);
        if (node)
        {
            // Both sides are looked up in the scene that was read, so the pointers can be
            // compared. Comparing with nodes of the exporter's scene would fail even for an
            // identical hierarchy.
            EXPECT_EQ(node->GetParent(), c.parent ? readRoot->FindChild(c.parent, true) : readRoot);
        }
    }
}

// Two options are set together: the bypass changes the inherit type a joint gets, and
// selection-only narrows the walk to the one selected joint. The second half keeps both options
// and empties the selection.
TEST_F(RyxSornExportTest, BypassedInheritanceAndSelection)
{
    const HDagPath arm = HSceneBuilder::joint("arm");
    HSceneBuilder::joint("hand", arm);
    HSceneBuilder::transform("other");
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->SetBoolParam(RyxSornUserParams::kExportBypassRrsInheritance, true);
    params->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    HSelectionList selection;
    // Only the child joint is selected. Its parent "arm" is left out on purpose, so that the
    // export has to find another place for "hand".
    ASSERT_EQ(selection.add(HString("hand")), HStatus::kSuccess);
    HGlobal::setActiveSelectionList(selection);

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("selected.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    EXPECT_EQ(Child(root, "arm"), nullptr);
    EXPECT_EQ(Child(root, "other"), nullptr);
    // its host parent is outside the selection: a child of the root
    RyxSornNode* hand = Child(root, "hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetParent(), root);
    ETransformInheritType inherit;
    hand->GetTransformationInheritType(inherit);
    // Without the bypass a joint gets eInheritRrs, as "hip" does in the walk test. With it, "hand"
    // gets the same type as an ordinary transform.
    EXPECT_EQ(inherit, eInheritRSrs);

    // an empty selection is refused: nothing is written
    HGlobal::setActiveSelectionList(HSelectionList());
    RyxSornExport empty;
    EXPECT_EQ(empty.Export(Path("empty.ryx").c_str()), HStatus::kFailure);
    // The failure has to come before the file is made: a file left behind, even an empty one,
    // would look like a finished export.
    EXPECT_FALSE(std::filesystem::exists(Path("empty.ryx")));
}

TEST_F(RyxSornExportTest, TransformsPivotsLimitsAndRotationOrders)
{
    const HDagPath node = HSceneBuilder::transform("box");
    // The host takes angles in radians, and the export gives degrees: pi/2 about X here becomes
    // the 90 in the expected values. A turn about a single axis means the same in any rotation
    // order, so the ZXY order set below does not alter it.
    HSceneBuilder::setTRS(node, {1, 2, 3}, {M_PI / 2, 0, 0}, {2, 3, 4});
    HSceneBuilder::set("box.rotatePivot", {0.5, 0.25, 0.125});
    HSceneBuilder::set("box.scalePivot", {1, 1, 1});
    HFnTransform transform(node);
    transform.setLimit(HFnTransform::kRotateMaxZ, 1.5707963267948966);
    // A limit has a value and a switch, set separately. Z rotation gets only a maximum and Y
    // translation only a minimum, so a mix-up of ends or of axes shows in the checks below.
    transform.enableLimit(HFnTransform::kRotateMaxZ, true);
    transform.setLimit(HFnTransform::kTranslateMinY, -5);
    transform.enableLimit(HFnTransform::kTranslateMinY, true);
    transform.setRotationOrder(HTransformationMatrix::kZXY, false);

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("box.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* box = Child(exporter.GetRootNode(), "box");
    ASSERT_NE(box, nullptr);
    // The default take counts as one take node, so a count of 1 means that no other take was
    // added.
    EXPECT_EQ(box->GetTakeNodeCount(), 1) << "nothing animates: no Take 001";
    YRyxTakeNode* defaults = box->GetDefaultTakeNode();
    // The order is translation, rotation, scaling, with X, Y and Z in each. The curves array below
    // must be kept in the same order, as the two are compared index by index.
    const float expected[9] = {1, 2, 3, 90, 0, 0, 2, 3, 4};
    YFCurve* curves[9] = {defaults->GetTranslationX(),   defaults->GetTranslationY(),   defaults->GetTranslationZ(),
                          defaults->GetEulerRotationX(), defaults->GetEulerRotationY(), defaults->GetEulerRotationZ(),
                          defaults->GetScaleX(),         defaults->GetScaleY(),         defaults->GetScaleZ()};
    for (int i = 0; i < 9; ++i)
    {
        // A default value sits in the curve's own value and not in a key, which is why the value
        // is right while the key count on the next line is zero. The tolerance allows for single
        // precision.
        EXPECT_NEAR(curves[i]->GetValue(), expected[i], 1e-5) << i;
        EXPECT_EQ(curves[i]->KeyGetCount(), 0) << i;
    }
    ERotationOrder order;
    box->GetRotationOrder(YRyxNode::eSourceSet, order);
    // The order set on the host must arrive under its counterpart's name. This test covers ZXY
    // through a whole export and the file; the other orders are in the table test below.
    EXPECT_EQ(order, eEulerZXY);
    EXPECT_DOUBLE_EQ(box->GetRotationPivot(YRyxNode::eSourceSet)[0], 0.5);
    EXPECT_DOUBLE_EQ(box->GetRotationPivot(YRyxNode::eSourceSet)[2], 0.125);
    const YRyxNodeLimits* limits = box->GetLimits();
    // One enabled component is enough to make its whole group active: only the Z maximum was
    // enabled for rotation and only the Y minimum for translation. Scaling had none, so its group
    // stays off.
    EXPECT_TRUE(limits->GetRotationLimitActive());
    EXPECT_TRUE(limits->GetTranslationLimitActive());
    EXPECT_FALSE(limits->GetScalingLimitActive());
    // Rotation limits are converted like the angles: 1.5707963267948966 radians become 90 degrees.
    // The translation limit two lines on keeps its number, -5.
    EXPECT_NEAR(limits->mRotationLimits.GetLimitMax()[2], 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(limits->mTranslationLimits.GetLimitMin()[1], -5.0);

    // the file gives them back
    RyxSornReadBack import(Path("box.ryx"));
    // From here on the values come from the file, so these checks cover the writing and reading of
    // what was already found right in memory.
    ASSERT_NE(import.GetScene(), nullptr);
    YRyxNode* read = import.GetScene()->GetRootNode()->FindChild("box", true);
    ASSERT_NE(read, nullptr);
    YRyxVector4 t, r, s;
    read->GetDefaultT(t);
    read->GetDefaultR(r);
    read->GetDefaultS(s);
    // One component is checked per vector, each a different axis with a different value (2, 90,
    // 4), so swapped vectors or axes would not go unnoticed.
    EXPECT_NEAR(t[1], 2.0, 1e-5);
    EXPECT_NEAR(r[0], 90.0, 1e-5);
    EXPECT_NEAR(s[2], 4.0, 1e-5);
    read->GetRotationOrder(YRyxNode::eSourceSet, order);
    EXPECT_EQ(order, eEulerZXY);
    EXPECT_DOUBLE_EQ(read->GetRotationPivot(YRyxNode::eSourceSet)[0], 0.5);
    EXPECT_NEAR(read->GetLimits()->mRotationLimits.GetLimitMax()[2], 90.0, 1e-9);
}

// Calls the conversion directly instead of running a whole export. A node made with a host path is
// all it needs, since it reads the order from the host transform behind that path.
TEST_F(RyxSornExportTest, RotationOrderTable)
{
    struct Case
    {
        HTransformationMatrix::RotationOrder host;
        ERotationOrder sdk;
    };
    const Case cases[] = {{HTransformationMatrix::kXYZ, eEulerXYZ}, {HTransformationMatrix::kYZX, eEulerYZX},
                          {HTransformationMatrix::kZXY, eEulerZXY}, {HTransformationMatrix::kXZY, eEulerXZY},
                          {HTransformationMatrix::kYXZ, eEulerYXZ}, {HTransformationMatrix::kZYX, eEulerZYX}};
    RyxSornExport exporter;
    for (const Case& c : cases)
    {
        // The host name carries the order's number, so every row gets a transform of its own and
        // no row can pass on an order left by the one before.
        const HDagPath path = HSceneBuilder::transform("t" + std::to_string(int(c.host)));
        HFnTransform(path).setRotationOrder(c.host, false);
        RyxSornNode* node = exporter.GetSdkManager().CreateRyxSornNode("t", &path);
        // Starts from a value that is not among the expected results. A conversion that did
        // nothing for some order would leave eSphericXYZ in place and fail, where a starting value
        // of eEulerXYZ could pass by chance.
        node->SetRotationOrder(YRyxNode::eSourceSet, eSphericXYZ);
        exporter.ExportRotationOrder(node);
        ERotationOrder order;
        node->GetRotationOrder(YRyxNode::eSourceSet, order);
        EXPECT_EQ(order, c.sdk) << int(c.host);
    }
}

// Three nodes show where the second take appears: nothing animated, only visibility animated, and
// transform channels animated. The playback range is set by hand so that it can be told from the
// range of the keys.
TEST_F(RyxSornExportTest, TakeOneOnlyWhereSomethingAnimates)
{
    HSceneBuilder::transform("still");
    HSceneBuilder::transform("blink");
    // Visibility alone is enough to give a node the take. The translation channel of the same take
    // must then stay without keys.
    HSceneBuilder::animate("blink.visibility", {{0.0, 1.0}, {1.0, 0.0}}, HFnAnimCurve::kTangentStep);
    HSceneBuilder::transform("mover");
    HSceneBuilder::animate("mover.translateX", {{0.0, 0.0}, {1.0, 10.0}}, HFnAnimCurve::kTangentLinear);
    // The end value is pi radians, which has to arrive as a key of 180 degrees, so unit conversion
    // is checked for keys as well as for default values.
    HSceneBuilder::animate("mover.rotateY", {{0.0, 0.0}, {1.0, M_PI}}, HFnAnimCurve::kTangentLinear);
    HAnimControl::setMinTime(HTime(0.0, HTime::kSeconds));
    // The keys end at 1 second, the range at 2. A take description built from the keys would stop
    // at 1 and fail the check below.
    HAnimControl::setMaxTime(HTime(2.0, HTime::kSeconds));

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("takes.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    EXPECT_EQ(Child(root, "still")->GetTakeNodeCount(), 1);

    RyxSornNode* blink = Child(root, "blink");
    // Two take nodes: the default at index 0 and "Take 001" at index 1. The count is asserted
    // first because index 1 is read straight after.
    ASSERT_EQ(blink->GetTakeNodeCount(), 2);
    YRyxTakeNode* take = blink->GetTakeNode(1);
    EXPECT_STREQ(take->GetName(), "Take 001");
    EXPECT_EQ(take->GetVisibility()->KeyGetCount(), 2);
    // A take holds all the channels, but only the animated ones get keys.
    EXPECT_EQ(take->GetTranslationX()->KeyGetCount(), 0);

    RyxSornNode* mover = Child(root, "mover");
    ASSERT_EQ(mover->GetTakeNodeCount(), 2);
    take = mover->GetTakeNode(1);
    ASSERT_EQ(take->GetTranslationX()->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(take->GetTranslationX()->KeyGetValue(1), 10.0f);
    ASSERT_EQ(take->GetEulerRotationY()->KeyGetCount(), 2);
    // The rotation passes through a conversion in single precision, so it is compared with a
    // tolerance, while the translation above comes over unchanged.
    EXPECT_NEAR(take->GetEulerRotationY()->KeyGetValue(1), 180.0f, 1e-4);
    EXPECT_EQ(take->GetScaleX()->KeyGetCount(), 0);

    // the take description carries the playback range
    const YRyxTakeInfo* info = exporter.GetScene()->GetTakeInfo(YString("Take 001"));
    ASSERT_NE(info, nullptr);
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStop().GetSecondDouble(), 2.0);
    EXPECT_DOUBLE_EQ(info->mReferenceTimeSpan.GetStart().GetSecondDouble(), 0.0);
    // The take must also be the scene's current one, not just be present in it.
    EXPECT_STREQ(exporter.GetScene()->GetCurrentTakeName(), "Take 001");
}

TEST_F(RyxSornExportTest, CamerasLookAtGroupsAndQuarterTurns)
{
    // Makes a group "rig" with the camera "rigCamera" under it. In the export the group stays an
    // ordinary node with a null attribute, and the camera below it carries the camera attribute.
    HSceneBuilder::lookAtCamera("rig");
    HSceneBuilder::shaped(HFn::kCamera, "lone");
    HSceneBuilder::set("lone.scale", {2, 2, 2});
    // A single animated channel makes the export add "Take 001" to this camera, and that lets the
    // test see what the take does with the scaling, which has no keys.
    HSceneBuilder::animate("lone.translateX", {{0.0, 0.0}, {1.0, 5.0}});
    HSceneBuilder::shaped(HFn::kSpotLight, "spot");
    HSceneBuilder::transform("plain");

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("cameras.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    RyxSornNode* rig = Child(root, "rig");
    RyxSornNode* rigCamera = Child(root, "rigCamera");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rigCamera, nullptr);
    ASSERT_NE(rig->GetNodeAttribute(), nullptr);
    EXPECT_EQ(rig->GetNodeAttribute()->GetAttributeType(), YRyxNodeAttribute::eNull);
    EXPECT_NE(rigCamera->GetCamera(), nullptr);
    EXPECT_TRUE(rigCamera->GetCamera()->GetShowAxis());
    EXPECT_EQ(rigCamera->GetParent(), rig);
    // The look-at table is asked by full path name, hence the leading bar, and answers for the
    // group and not for the camera under it.
    YSornExportCameraInfo* info = exporter.GetCameraInfo("|rig");
    ASSERT_NE(info, nullptr);
    // The entry refers to host objects: the group itself and, in the next line, the camera, which
    // only has to be set.
    EXPECT_EQ(info->mLookAtObject, rig->GetDagPath()->node());
    EXPECT_FALSE(info->mCameraObject.isNull());

    // a camera keeps its scaling, in the default take and in Take 001, where it has no keys
    RyxSornNode* camera = Child(root, "lone");
    EXPECT_FLOAT_EQ(camera->GetDefaultTakeNode()->GetScaleX()->GetValue(), 2.0f);
    ASSERT_EQ(camera->GetTakeNodeCount(), 2);
    EXPECT_EQ(camera->GetTakeNode(1)->GetScaleY()->KeyGetCount(), 0);
    // A channel without keys still has a value of its own in each take. If the export filled in
    // only the default take, the camera would have a scaling other than 2 as soon as "Take 001" is
    // played.
    EXPECT_FLOAT_EQ(camera->GetTakeNode(1)->GetScaleY()->GetValue(), 2.0f);
    EXPECT_EQ(camera->GetTakeNode(1)->GetTranslationX()->KeyGetCount(), 2);

    // the quarter turns: about Y for a camera, about X for a spot light, none for a plain node
    struct Case
    {
        const char* name;
        YRyxVector4 post;
    };
    const Case cases[] = {{"lone", {0, -90, 0}}, {"spot", {-90, 0, 0}}, {"plain", {0, 0, 0}}};
    for (const Case& c : cases)
    {
        // The post-rotation holds the turn by itself, apart from the node's own rotation. The
        // tested nodes have no rotation set, so the row for "plain" shows that nothing is added
        // for an ordinary node.
        const YRyxVector4& post = Child(root, c.name)->GetPostRotation(YRyxNode::eSourceSet);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(post[i], c.post[i], 1e-9) << c.name << " " << i;
    }
}

TEST_F(RyxSornExportTest, UserPropertiesAndTheirAnimation)
{
    HSceneBuilder::shaped(HFn::kLocator, "holder");
    // The long and the short name differ on purpose: the property has to be called "reach",
    // although the animation below is set through "rch".
    const HObject real = HSceneBuilder::addNumeric("holder", "reach", "rch", HFnNumericData::kFloat, 2.5);
    HFnNumericAttribute(real).setSoftMin(0.0);
    HFnNumericAttribute(real).setSoftMax(10.0);
    // Three names that differ only a little: "miFoo" must be left out, while "mifoo" and the bare
    // "mi" are exported. A test for the letters "mi" at the start, or one that ignores case, would
    // drop too much.
    HSceneBuilder::addNumeric("holder", "miFoo", "miFoo", HFnNumericData::kInt);
    HSceneBuilder::addNumeric("holder", "mifoo", "mifoo", HFnNumericData::kInt, 3);
    HSceneBuilder::addNumeric("holder", "mi", "mi", HFnNumericData::kBoolean, 1);
    HFnNumericAttribute colour;
    const HObject tint = colour.createColor("tint", "tnt");
    HFnEnumAttribute enumeration;
    // An enum attribute is the kind that yields no property. It must be passed over without
    // spoiling the export of the attributes around it.
    const HObject choice = enumeration.create("choice", "chc");
    HObject holder;
    // The attributes are created first and attached afterwards, so the host object is needed here.
    // Setting "holder.tint" below works only once the attribute has been added.
    ASSERT_EQ(SornFindNode("holder", holder), HStatus::kSuccess);
    ASSERT_EQ(HFnDependencyNode(holder).addAttribute(tint), HStatus::kSuccess);
    ASSERT_EQ(HFnDependencyNode(holder).addAttribute(choice), HStatus::kSuccess);
    HSceneBuilder::set("holder.tint", {0.25, 0.5, 0.75});
    HSceneBuilder::animate("holder.rch", {{0.0, 1.0}, {1.0, 4.0}});

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("user.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* node = Child(exporter.GetRootNode(), "holder");
    ASSERT_NE(node, nullptr);
    // Only properties flagged as user ones are collected, because a node carries others too. The
    // later reads use operator[], which would insert a null pointer for a missing name, so the
    // count assertions have to come before them.
    std::map<std::string, YRyxUserProperty*> byName;
    for (int i = 0; i < node->GetPropertyCount(); ++i)
        if (node->GetProperty(i)->GetFlag(YRyxUserProperty::eUser))
            byName[node->GetProperty(i)->GetName().ToChars()] = node->GetProperty(i);
    // named by their long names
    EXPECT_EQ(byName.count("miFoo"), 0u);
    EXPECT_EQ(byName.count("choice"), 0u) << "an enum gives no property";
    ASSERT_EQ(byName.count("reach"), 1u);
    ASSERT_EQ(byName.count("mifoo"), 1u);
    ASSERT_EQ(byName.count("mi"), 1u);
    ASSERT_EQ(byName.count("tint"), 1u);
    EXPECT_EQ(byName["reach"]->GetPropertyType(), YRyxUserProperty::eReal);
    // The attribute has only a soft range, 0 to 10, and this becomes the limits of the property.
    EXPECT_DOUBLE_EQ(byName["reach"]->GetMinLimit(), 0.0);
    EXPECT_DOUBLE_EQ(byName["reach"]->GetMaxLimit(), 10.0);
    EXPECT_EQ(byName["mifoo"]->GetPropertyType(), YRyxUserProperty::eInteger);
    int integer = 0;
    byName["mifoo"]->GetDefaultValue(integer);
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(byName["mi"]->GetPropertyType(), YRyxUserProperty::eBool);
    EXPECT_EQ(byName["tint"]->GetPropertyType(), YRyxUserProperty::eColor);
    // The three components were set to 0.25, 0.5 and 0.75. Checking the middle one is enough to
    // tell the right order from a reversed or shifted one only in part: b would also be 0.5 if a
    // and c were swapped.
    double a = 0, b = 0, c = 0;
    byName["tint"]->GetDefaultValue(a, b, c);
    EXPECT_DOUBLE_EQ(b, 0.5);

    // the animated one has its curve in Take 001
    ASSERT_EQ(node->GetTakeNodeCount(), 2);
    // The curve is found under the long name, below the take's own curve node. Both pointers are
    // checked before use, since a channel can exist without a curve.
    YFCurveNode* channel = node->GetTakeNode(1)->GetYFCurveNode()->FindRecursive("reach");
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->FCurveGet(), nullptr);
    EXPECT_EQ(channel->FCurveGet()->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(channel->FCurveGet()->KeyGetValue(1), 4.0f);
}

// A property's range is the attribute's hard limit where it has one, else its soft one, else none;
// the hidden skeleton-kind attribute is no user property.
TEST_F(RyxSornExportTest, UserPropertyRangesAndTheSkeletonKind)
{
    // Infinity has two uses here: in the input columns it means "not set", and in the expected
    // columns it is the open end of a range, negative for the minimum.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double hardMin, hardMax, softMin, softMax; // kNone: not set
        double min, max;
    };
    // Each end is settled on its own. In "hard" the hard maximum 300 wins over the soft 100;
    // "mixed" has a hard minimum of -5 but no hard maximum, so its upper end comes from the soft
    // 50, giving -5 to 50.
    const Case cases[] = {
        {"hard", 0.0, 300.0, 0.0, 100.0, 0.0, 300.0},
        {"soft", kNone, kNone, 0.0, 10.0, 0.0, 10.0},
        {"none", kNone, kNone, kNone, kNone, -kNone, kNone},
        {"mixed", -5.0, kNone, kNone, 50.0, -5.0, 50.0},
    };
    HSceneBuilder::shaped(HFn::kLocator, "ranged");
    for (const Case& c : cases)
    {
        HFnNumericAttribute numeric(HSceneBuilder::addNumeric("ranged", c.name, c.name, HFnNumericData::kDouble));
        // A plain comparison works as the test for "not set" because infinity equals itself. Using
        // NaN as the marker would make this condition true for every row.
        if (c.hardMin != kNone) numeric.setMin(c.hardMin);
        if (c.hardMax != kNone) numeric.setMax(c.hardMax);
        if (c.softMin != kNone) numeric.setSoftMin(c.softMin);
        if (c.softMax != kNone) numeric.setSoftMax(c.softMax);
    }
    const HDagPath joint = HSceneBuilder::joint("bone");
    // The marker is stored on the joint as an attribute, so the export meets it when it gathers
    // user attributes. A joint is used because this is where such a marker belongs.
    VSSetVantoryID(joint.node(), 4);

    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("ranges.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* ranged = Child(exporter.GetRootNode(), "ranged");
    ASSERT_NE(ranged, nullptr);
    for (const Case& c : cases)
    {
        // Asks by name and asserts before reading, so a range check cannot go through a null
        // pointer when a property is missing.
        YRyxUserProperty* property = ranged->FindPropertyByName(c.name);
        ASSERT_NE(property, nullptr) << c.name;
        EXPECT_EQ(property->GetMinLimit(), c.min) << c.name;
        EXPECT_EQ(property->GetMaxLimit(), c.max) << c.name;
    }
    RyxSornNode* bone = Child(exporter.GetRootNode(), "bone");
    ASSERT_NE(bone, nullptr);
    for (int i = 0; i < bone->GetPropertyCount(); ++i)
        EXPECT_FALSE(bone->GetProperty(i)->GetFlag(YRyxUserProperty::eUser)) << bone->GetProperty(i)->GetName().ToChars();
    // The marker is still on the joint after the export, so the missing property comes from the
    // export passing it over and not from the attribute having been lost.
    EXPECT_EQ(VSGetVantoryID(joint.node()), 4);
}

// Three exports of one changing scene: scale 1, scale 2 with a root that cancels it, and scale 2
// with a root that does not. The scene and the parameter carry over from one step to the next, so
// the order of the steps matters.
TEST_F(RyxSornExportTest, MasterScaleRootAdjustment)
{
    // 1.0 leaves the root's children where they are
    HSceneBuilder::transform("a");
    HSceneBuilder::transform("b");
    {
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("one.ryx").c_str()), HStatus::kSuccess);
        EXPECT_EQ(exporter.GetRootNode()->GetChildCount(), 2);
    }
    // 2.0: the ordinary children move under a new last child "Ryx_Root" scaled by 2; a node whose
    // name only holds the pattern is an ordinary child
    RyxSornUserParams::Instance()->SetDoubleParam(YRyxUserParams::kExportMasterScale, 2.0);
    const HDagPath half = HSceneBuilder::transform("Ryx_Root");
    // A scaling of 0.5 under a master scale of 2.0 gives 1, so this root has nothing left to do
    // and can be dropped from the exported hierarchy.
    HSceneBuilder::set("Ryx_Root.scale", {0.5, 0.5, 0.5});
    HSceneBuilder::transform("kept", half);
    const HDagPath user = HSceneBuilder::transform("Ryx_Root_user");
    // Has the same 0.5 as the real pattern root, so only its name keeps it from being dropped.
    HSceneBuilder::set("Ryx_Root_user.scale", {0.5, 0.5, 0.5});
    HSceneBuilder::transform("inner", user);
    {
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("two.ryx").c_str()), HStatus::kSuccess);
        YRyxNode* root = exporter.GetRootNode();
        // the new node comes after the remaining children; the moved-up child after it
        ASSERT_EQ(root->GetChildCount(), 2);
        EXPECT_STREQ(root->GetChild(1)->GetName(), "Model::kept");
        // the half-scaled pattern root is cancelled by the master scale: it leaves, its child moves up
        EXPECT_EQ(Child(root, "Ryx_Root")->GetChildCount(), 3);
        EXPECT_EQ(Child(root, "kept")->GetParent(), root);
        YRyxNode* wrapper = root->GetChild(0);
        EXPECT_STREQ(wrapper->GetName(), "Model::Ryx_Root");
        YRyxVector4 s;
        wrapper->GetDefaultS(s);
        // The scale is held by the added node's default scaling alone; the nodes moved under it
        // need no change of their own.
        EXPECT_DOUBLE_EQ(s[0], 2.0);
        for (const char* name : {"a", "b", "Ryx_Root_user"})
            EXPECT_EQ(Child(root, name)->GetParent(), wrapper) << name;
        // Only the topmost nodes are moved. What hangs below them comes along with its parent.
        EXPECT_EQ(Child(root, "inner")->GetParent(), Child(root, "Ryx_Root_user"));
    }

    // a pattern root that the master scale does not cancel stays, with the scaling baked into its
    // animation, inside its own transform (alone at the top: a new "Ryx_Root" beside it would clash)
    HValue ignored;
    // Leaves the pattern root with "kept" under it as the only thing at the top, the case in which
    // no root is added beside it.
    ASSERT_TRUE(host().execute("delete |a |b |Ryx_Root_user", false, false, ignored));
    // With scaling 1 the product with the master scale is 2, so the root no longer cancels it and
    // has to stay.
    HSceneBuilder::set("Ryx_Root.scale", {1.0, 1.0, 1.0});
    HSceneBuilder::animate("Ryx_Root.translateX", {{0.0, 0.0}, {1.0, 3.0}});
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("three.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    RyxSornNode* wholeNode = static_cast<RyxSornNode*>(root->GetChild(0));
    // The node left at the top must be the host's own. Its path is asserted first, because the
    // next line compares the host object behind it.
    ASSERT_NE(wholeNode->GetDagPath(), nullptr);
    EXPECT_EQ(wholeNode->GetDagPath()->node(), half.node());
    EXPECT_EQ(Child(root, "kept")->GetParent(), wholeNode);
    YRyxTakeNode* take = wholeNode->GetCurrentTakeNode();
    ASSERT_NE(take, nullptr);
    YTime second;
    second.SetSecondDouble(1.0);
    // The scaling at one second is 1 times 2. The translation in the next line stays 3 and does
    // not become 6, since the scale goes inside the node's own transform and so acts on what hangs
    // below it.
    EXPECT_NEAR(take->GetScaleX()->Evaluate(second), 2.0f, 1e-4);
    EXPECT_NEAR(take->GetTranslationX()->Evaluate(second), 3.0f, 1e-4);

    // Goes back to the file of the second export, which the third left alone because it wrote
    // under another name.
    RyxSornReadBack import(Path("two.ryx"));
    ASSERT_NE(import.GetScene(), nullptr);
    // With false only the direct children of the root are searched, so the added node must be at
    // the very top of the file.
    YRyxNode* read = import.GetScene()->GetRootNode()->FindChild("Ryx_Root", false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetChildCount(), 3) << "a, b and Ryx_Root_user";
}

// A pattern root that the master scale does not cancel, beside another node at the top (as an
// import with a master scale leaves it, with a blend-shape target beside it): the export writes, and
// places every node as the scale asks. Without keys the root goes under the root the export adds,
// which takes a name of its own (the file tells nodes apart by name) and is named in the log; with
// keys, the root keeps the scale in its keys.
TEST_F(RyxSornExportTest, APatternRootTheScaleDoesNotCancelBesideOtherNodesIsWrittenScaled)
{
    RyxSornUserParams::Instance()->SetDoubleParam(YRyxUserParams::kExportMasterScale, 2.0);
    const HDagPath pattern = HSceneBuilder::transform("Ryx_Root");
    HSceneBuilder::set("Ryx_Root.translateX", {3.0});
    HSceneBuilder::transform("inner", pattern);
    HSceneBuilder::transform("other");
    HSceneBuilder::set("other.translateX", {5.0});
    // The unkeyed pass has to come first: both passes share the scene, and the keys added in the
    // second would stay.
    for (const bool keyed : {false, true})
    {
        SCOPED_TRACE(keyed ? "keyed" : "still");
        // Both keys hold 3, so the position is the same as in the first pass and only the presence
        // of keys differs.
        if (keyed) HSceneBuilder::animate("Ryx_Root.translateX", {{0.0, 3.0}, {1.0, 3.0}});
        const std::string file = Path(keyed ? "keyed.ryx" : "still.ryx");
        {
            // The exporter lives in a scope of its own, so it is gone before the file is opened
            // for reading.
            RyxSornExport exporter;
            ASSERT_EQ(exporter.Export(file.c_str()), HStatus::kSuccess) << Log();
        }
        RyxSornReadBack back(file);
        ASSERT_NE(back.GetScene(), nullptr);
        YRyxNode* other = back.GetScene()->GetRootNode()->FindChild("other");
        ASSERT_NE(other, nullptr);
        // In the sixteen values of the matrix, 0 is the X scale of this unrotated node and 12 its
        // X translation. The node stands at 5, so a scale of 2 about the origin puts it at 10.
        const double* world = other->GetGlobalMatrix(YRyxNode::eSourceSet, false);
        EXPECT_DOUBLE_EQ(world[0], 2.0);
        EXPECT_DOUBLE_EQ(world[12], 10.0);
        // With keys the scale sits in the root's animation, and no root is added for the log to
        // name, so the remaining checks apply to the pass without keys.
        if (keyed) continue;
        YRyxNode* inner = back.GetScene()->GetRootNode()->FindChild("inner");
        ASSERT_NE(inner, nullptr);
        world = inner->GetGlobalMatrix(YRyxNode::eSourceSet, false);
        EXPECT_DOUBLE_EQ(world[0], 2.0);
        // Here the root itself is under the added one, so its translation is scaled too: 3 times 2
        // gives 6. "inner" has no offset of its own and stands where its parent does.
        EXPECT_DOUBLE_EQ(world[12], 6.0);
        // The added root cannot be called "Ryx_Root", as the host's node has that name already.
        // The log line names the new node and the nodes that were put under it.
        EXPECT_NE(Log().find("Node \"Ryx_Root1\": the export adds it above \"Ryx_Root\", \"other\""), std::string::npos)
            << Log();
    }
}

// A Z-up host's scene goes into the file turned -90 degrees about X (the file is Y-up), through the
// same root as the master scale; the root an import into a Z-up host made cancels it and leaves.
TEST_F(RyxSornExportTest, UpAxisZTurnsTheSceneUprightIntoTheFile)
{
    HValue ignored;
    // From here the host reports Z as up. Both exports below depend on it, and the master scale
    // stays at 1, so the turn is the only reason to add a root.
    ASSERT_TRUE(host().execute("upAxis -axis z", false, false, ignored));
    HSceneBuilder::transform("a");
    {
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("turned.ryx").c_str()), HStatus::kSuccess);
        YRyxNode* root = exporter.GetRootNode();
        ASSERT_EQ(root->GetChildCount(), 1);
        YRyxNode* wrapper = root->GetChild(0);
        EXPECT_STREQ(wrapper->GetName(), "Model::Ryx_Root");
        YRyxVector4 r, s;
        wrapper->GetDefaultR(r);
        wrapper->GetDefaultS(s);
        // The whole correction is one turn about X: the other axis stays at 0 and the scaling at
        // 1, so nothing is resized.
        EXPECT_NEAR(r[0], -90.0, 1e-9);
        EXPECT_NEAR(r[1], 0.0, 1e-9);
        EXPECT_NEAR(s[0], 1.0, 1e-9);
        EXPECT_EQ(Child(root, "a")->GetParent(), wrapper);
    }
    // as an import into a Z-up host leaves it: the scene under a root turned +90 degrees
    ASSERT_TRUE(host().execute("delete |a", false, false, ignored));
    const HDagPath turned = HSceneBuilder::transform("Ryx_Root");
    // The angle is 90 degrees in radians. Together with the export's -90 it comes to 0, so this
    // root cancels the turn as a scaling of 0.5 cancels a master scale of 2.
    HSceneBuilder::set("Ryx_Root.rotate", {1.5707963267948966, 0.0, 0.0});
    HSceneBuilder::transform("b", turned);
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("upright.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* root = exporter.GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    // "b" has moved up to the top and no wrapper is left, so importing and exporting again does
    // not pile up roots.
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Model::b");
}

// Fills the exporter's scene by hand and calls the name check directly, as a whole export would
// make the names unique first. The check must fail with and without the UI; only the dialog
// depends on the setting.
TEST_F(RyxSornExportTest, DuplicateNamesFailWithLogAndDialog)
{
    for (bool showUI : {true, false})
    {
        SCOPED_TRACE(showUI);
        // Clears what the host has recorded, so that the dialogs counted below are those of this
        // pass alone.
        host().record().clear();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, showUI);
        RyxSornExport exporter;
        YRyxNode* root = exporter.GetRootNode();
        // 45 is more than the 40 entries the message lists, so the cut-off is reached.
        for (int i = 0; i < 45; ++i)
        {
            // The host names must differ, also between the two passes, hence the number and the
            // final letter. What clashes is the name "same", given to every exported node.
            const HDagPath path = HSceneBuilder::transform("dup" + std::to_string(i) + (showUI ? "a" : "b"));
            root->AddChild(exporter.GetSdkManager().CreateRyxSornNode("same", &path));
        }
        EXPECT_EQ(exporter.CheckDuplicateName(static_cast<RyxSornNode*>(root)), HStatus::kFailure);
        const auto shown = dialogs();
        ASSERT_EQ(shown.size(), showUI ? 1u : 0u);
        if (showUI)
        {
            EXPECT_EQ(shown[0].title, "RYX Export Error");
            const std::string& message = shown[0].message;
            // Searching backwards from position 0 can match only at the start, so this checks how
            // the message begins.
            EXPECT_EQ(message.rfind("Unable to export RYX project because these models share same name : \n\n", 0), 0u);
            size_t count = 0;
            // Counts the listed nodes by the start of their path. Each search begins one character
            // after the last hit, so the same hit is not counted twice.
            for (size_t at = message.find("     / dup"); at != std::string::npos;
                 at = message.find("     / dup", at + 1))
                ++count;
            EXPECT_EQ(count, 40u);
            // The 5 nodes beyond the 40 listed are replaced by this one line.
            EXPECT_NE(message.find("   ...\n"), std::string::npos);
            EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Ok"});
        }
    }
}

TEST_F(RyxSornExportTest, NamespaceWarningsAndTheLog)
{
    // Two nodes at the top share the namespace "ns", which is what sets off the warning about root
    // nodes.
    HSceneBuilder::transform("ns:left");
    HSceneBuilder::transform("ns:right");
    for (bool showUI : {true, false})
    {
        SCOPED_TRACE(showUI);
        host().record().clear();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, showUI);
        RyxSornExport exporter;
        // Made in the exporter directly, so no host material is needed. One name has a namespace
        // and one has none, and only the first may turn up in the warning.
        exporter.GetSdkManager().CreateYRyxMaterial("ns:red");
        exporter.GetSdkManager().CreateYRyxMaterial("plain");
        // Both conditions are warnings: they are reported, but the file is still written and the
        // export succeeds.
        ASSERT_EQ(exporter.Export(Path("ns.ryx").c_str()), HStatus::kSuccess);
        const auto shown = dialogs();
        // The warning about materials comes first and the one about root nodes second; the checks
        // below rely on that order.
        ASSERT_EQ(shown.size(), showUI ? 2u : 0u);
        if (showUI)
        {
            EXPECT_EQ(shown[0].title, "RYX Export Warning");
            EXPECT_NE(shown[0].message.find("materials/textures.\nThe scene"), std::string::npos);
            EXPECT_NE(shown[0].message.find("\n\n    Material::ns:red\n"), std::string::npos);
            EXPECT_EQ(shown[0].message.find("plain"), std::string::npos);
            EXPECT_EQ(shown[1].message.rfind("PANTOMAT does not handle shared namespaces in root nodes.\n", 0), 0u);
        }
    }
    // Read after both passes, so it holds the lines of the pass with dialogs and of the one
    // without.
    const std::string log = Log();
    EXPECT_NE(log.find("File Export : " + Path("ns.ryx")), std::string::npos);
    EXPECT_NE(log.find("RYX Export Warning: PANTOMAT does not handle namespaces in materials/textures."),
              std::string::npos);
    EXPECT_NE(log.find("Material::ns:red"), std::string::npos);
    EXPECT_NE(log.find("RYX Export Warning: PANTOMAT does not handle shared namespaces in root nodes."),
              std::string::npos);
    // Looks for a backslash followed by the letter n, not for a real line break, which any log of
    // several lines contains.
    EXPECT_EQ(log.find("\\n"), std::string::npos) << "log lines carry no dialog line breaks";
}

TEST_F(RyxSornExportTest, FailedWriteIsLoggedAndKeepsWhatWasThere)
{
    HSceneBuilder::transform("a");
    // a folder in the file's place cannot be replaced
    const std::string target = Path("taken.ryx");
    std::filesystem::create_directory(target);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the export starts. It makes the folder non-empty, and its survival shows that
    // the folder was not cleared.
    std::ofstream(target + "/keep") << "old";
    // The UI is switched on so that the empty dialog list at the end means something; with it off
    // no dialog could be expected anyway.
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, true);
    RyxSornExport exporter;
    EXPECT_EQ(exporter.Export(target.c_str()), HStatus::kFailure);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_TRUE(std::filesystem::exists(target + "/keep"));
    EXPECT_NE(Log().find("File Export Failed."), std::string::npos);
    EXPECT_TRUE(dialogs().empty()) << "a failed write shows no dialog";
}

// The visibility as the export once asked the host for it: getAttr on the full path name.
bool VisibilityByCommand(const HDagPath& path)
{
    // Returns whether the command ran, and gives the value through the reference, so the caller
    // can tell a failed query from a visibility of 0.
    auto query = [](const HDagPath& target, int& value) {
        const std::string command =
            "getAttr " + SornQuote(std::string(target.fullPathName().asChar()) + ".visibility");
        return bool(HGlobal::executeCommand(command.c_str(), value));
    };
    int result = 0;
    // A path whose visibility cannot be read counts as visible.
    if (!query(path, result)) return true;
    // Only a shape that is itself visible needs a look at its transform; a hidden one stays hidden
    // whatever the parent says. For a transform its own value is the answer.
    if (result != 0 && path.apiType() != HFn::kTransform)
    {
        // Works on a copy, as pop shortens the path it is called on. Going up along the path, and
        // not to some parent of the node, gives an instanced shape the transform it was reached
        // by.
        HDagPath parent = path;
        if (parent.pop(1) && parent.apiType() == HFn::kTransform)
        {
            int parentValue = 0;
            // When the parent cannot be read, the shape's own value stands.
            if (query(parent, parentValue)) result = parentValue;
        }
    }
    return result != 0;
}

// Each path's node goes under the node of the path it came by, so that every copy of an instanced
// node keeps its own parent, through instances at two levels too.
TEST_F(RyxSornExportTest, InstancedNodesHangUnderTheParentOfTheirOwnPath)
{
    const HDagPath a = HSceneBuilder::transform("a");
    const HDagPath b = HSceneBuilder::transform("b");
    const HDagPath m = HSceneBuilder::transform("m", a);
    const HDagPath x = HSceneBuilder::transform("x", m);
    HSceneBuilder::transform("y", x);
    // Puts "m" under "b" as well, so "m", "x" and "y" have two paths each. Adding "x" under "d"
    // below gives "x" and "y" a third: 2 + 3 + 3 makes the eight paths checked.
    ASSERT_TRUE(HFnDagNode(b).addChild(m.node(), HFnDagNode::kNextPos, true));
    const HDagPath d = HSceneBuilder::transform("d");
    ASSERT_TRUE(HFnDagNode(d).addChild(x.node(), HFnDagNode::kNextPos, true));

    RyxSornExport exporter;
    // Nodes first, then hierarchy: the second step looks up the parent's node by path, so the
    // nodes must be in the table by then. The rest of the export is not needed for this.
    exporter.BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
    exporter.BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    std::map<std::string, std::string> parents;
    for (const char* full : {"|a|m", "|b|m", "|a|m|x", "|b|m|x", "|d|x", "|a|m|x|y", "|b|m|x|y", "|d|x|y"})
    {
        HDagPath path;
        ASSERT_TRUE(ExtractFullPath(full, path)) << full;
        RyxSornNode* node = exporter.GetPathTable().Find(path);
        ASSERT_NE(node, nullptr) << full;
        auto* parent = static_cast<RyxSornNode*>(node->GetParent());
        // A node left directly under the root would fail here, as the check needs a parent that
        // has a host path of its own.
        ASSERT_TRUE(parent && parent->GetDagPath()) << full;
        parents[full] = parent->GetDagPath()->fullPathName().asChar();
    }
    const std::map<std::string, std::string> expected = {
        {"|a|m", "|a"},     {"|b|m", "|b"},         {"|a|m|x", "|a|m"},     {"|b|m|x", "|b|m"},
        {"|d|x", "|d"},     {"|a|m|x|y", "|a|m|x"}, {"|b|m|x|y", "|b|m|x"}, {"|d|x|y", "|d|x"},
    };
    EXPECT_EQ(parents, expected);
}

// Instances at two levels and namesakes under different parents: each path's node, its name once
// the export has made names unique, and its parent's: the node of the path it came by.
TEST_F(RyxSornExportTest, InstancesAndNamesakesKeepTheirNamesAndParents)
{
    std::string error;
    // Loaded from text because the scene needs nodes of the same name under different parents,
    // addressed by full path, and "Hand" beside "hand", which differ only by case.
    ASSERT_TRUE(HSceneFile::load("node transform a\n"
                                 "node transform b\n"
                                 "node transform m -parent |a\n"
                                 "node transform x -parent |a|m\n"
                                 "node transform y -parent |a|m|x\n"
                                 "node transform d\n"
                                 "instance |a|m -parent |b\n"
                                 "instance |a|m|x -parent |d\n"
                                 "node transform arm -parent |a\n"
                                 "node transform arm -parent |b\n"
                                 "node joint hand -parent |a|arm\n"
                                 "node joint hand -parent |b|arm\n"
                                 "node transform Hand -parent |b\n",
                                 error))
        << error;
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("instances.ryx").c_str()), HStatus::kSuccess);
    std::vector<std::string> written;
    // Used as a stack. Children are noted and pushed from last to first, so the first child is
    // popped next: "d", "b", "a" are noted, then the children of "a", then those of its first
    // child "m".
    std::vector<YRyxNode*> pending = {exporter.GetRootNode()};
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
        {
            auto* child = static_cast<RyxSornNode*>(node->GetChild(i));
            // An entry reads "host path, exported name < parent's exported name", which ties the
            // renaming and the parent of each copy together in one line.
            written.push_back(std::string(child->GetDagPath()->fullPathName().asChar()) + " " +
                              child->GetNameWithoutNameSpacePrefix().ToChars() + " < " +
                              node->GetNameWithoutNameSpacePrefix().ToChars());
            pending.push_back(child);
        }
    }
    // parents before children, the last child first; each copy of m, x and y under its own parent
    const std::vector<std::string> expected = {
        "|d d < RootNode",
        "|b b < RootNode",
        "|a a < RootNode",
        "|a|arm arm < a",
        "|a|m m < a",
        "|a|m|x x < m",
        "|a|m|x|y y < x",
        "|a|arm|hand hand < arm",
        "|b|Hand hand_ncl2_lu128 < b",
        "|b|arm arm_ncl1_1 < b",
        "|b|m m_ncl1_1 < b",
        "|b|m|x x_ncl1_1 < m_ncl1_1",
        "|b|m|x|y y_ncl1_1 < x_ncl1_1",
        "|b|arm|hand hand_ncl1_1 < arm_ncl1_1",
        "|d|x x_ncl1_2 < d",
        "|d|x|y y_ncl1_2 < x_ncl1_2",
    };
    // The first node to claim a name keeps it. The copy of "x" under "b" gets the ending _ncl1_1
    // and the one under "d" gets _ncl1_2, and "Hand" is renamed too, since a difference in case
    // does not make it unique.
    EXPECT_EQ(written, expected);
}

// A chain of nodes each under the one before exports as that chain, its global transforms adding up
// down the chain.
TEST_F(RyxSornExportTest, DeepChainKeepsEachNodeUnderTheOneBefore)
{
    constexpr int kDeepChainLength = 1000;
    // Empty for the first node, which therefore goes to the top; after that it is the node made
    // just before.
    HDagPath previous;
    for (int i = 0; i < kDeepChainLength; ++i)
    {
        previous = HSceneBuilder::transform("n" + std::to_string(i), previous);
        HSceneBuilder::set("n" + std::to_string(i) + ".translateX", {1.0});
    }
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("deep.ryx").c_str()), HStatus::kSuccess);
    YRyxNode* node = exporter.GetRootNode();
    for (int i = 0; i < kDeepChainLength; ++i)
    {
        // Exactly one child at each step rules out both a break in the chain and a node that ended
        // up beside its parent.
        ASSERT_EQ(node->GetChildCount(), 1) << i;
        node = node->GetChild(0);
        ASSERT_EQ(std::string(node->GetNameWithoutNameSpacePrefix().ToChars()), "n" + std::to_string(i));
    }
    EXPECT_EQ(node->GetChildCount(), 0);
    // Every node is moved by 1 against its parent, so the last of the 1000 stands at 1000.
    EXPECT_DOUBLE_EQ(static_cast<RyxSornNode*>(node)->GetGlobalTranslation().X, double(kDeepChainLength));
}

TEST_F(RyxSornExportTest, VisibilityFollowsTheTransformAndMatchesTheCommandOnEveryPath)
{
    const HDagPath shown = HSceneBuilder::shaped(HFn::kLocator, "shown");
    const HDagPath hidden = HSceneBuilder::shaped(HFn::kLocator, "hidden");
    HSceneBuilder::set("hidden.visibility", {0});
    const HDagPath hiddenShape = HSceneBuilder::shaped(HFn::kLocator, "hiddenShape");
    // The shape's name is the transform's name with "Shape" added, hence the doubled word. The
    // transform itself stays visible.
    HSceneBuilder::set("hiddenShapeShape.visibility", {0});
    HSceneBuilder::shaped(HFn::kLocator, "keyed");
    HSceneBuilder::animate("keyed.visibility", {{0.0, 0.0}, {10.0, 1.0}});
    // a shape instanced under a visible and a hidden transform
    const HDagPath other = HSceneBuilder::transform("other");
    HSceneBuilder::set("other.visibility", {0});
    // A copy is extended down to the shape, so "shown" goes on naming the transform. Adding the
    // shape under "other" gives it two paths, and the answer must differ between them.
    HDagPath shared = shown;
    shared.extendToShape();
    ASSERT_TRUE(HFnDagNode(other).addChild(shared.node(), HFnDagNode::kNextPos, true));
    // a chain with a hidden link: visibility is the node's own, not inherited
    HDagPath link = HSceneBuilder::transform("link0");
    for (int i = 1; i < 6; ++i)
        link = HSceneBuilder::transform("link" + std::to_string(i), link);
    // Only "link2" itself is hidden. "link3" and those below it still count as visible, as does
    // the shape of "leaf", whose own transform is visible.
    HSceneBuilder::set("link2.visibility", {0});
    HSceneBuilder::shaped(HFn::kLocator, "leaf", link);

    RyxSornExport exporter;
    auto visible = [&](const HDagPath& path) { return exporter.GetNodeVisibility(HFnDagNode(path)); };
    // Takes the path by value, since extendToShape changes it.
    auto shapeOf = [](HDagPath path) {
        path.extendToShape();
        return path;
    };
    EXPECT_TRUE(visible(shapeOf(shown)));
    EXPECT_FALSE(visible(shapeOf(hidden))) << "a visible shape under a hidden transform is hidden";
    EXPECT_FALSE(visible(shapeOf(hiddenShape)));

    int paths = 0, hiddenPaths = 0;
    for (HItDag it(HItDag::kDepthFirst, HFn::kInvalid); !it.isDone(); it.next())
    {
        HDagPathArray all;
        // Asks for all paths of the item, because the answer belongs to a path and not to a node:
        // the shared shape is visible under "shown" and hidden under "other".
        ASSERT_TRUE(HDagPath::getAllPathsTo(it.currentItem(), all));
        for (unsigned i = 0; i < all.length(); ++i)
        {
            // Taken just before the call and compared just after it, ahead of the comparison with
            // VisibilityByCommand, which runs commands itself and would raise the count.
            const std::size_t run = commands().size();
            const bool answer = visible(all[i]);
            // read from the node's plug, not by running getAttr on the full path
            EXPECT_EQ(commands().size(), run);
            EXPECT_EQ(answer, VisibilityByCommand(all[i])) << all[i].fullPathName().asChar();
            ++paths;
            hiddenPaths += answer ? 0 : 1;
        }
    }
    // Guards against a walk that visits little or nothing and so passes without testing. Six
    // hidden paths are certain from the setup: "hidden" and its shape, the shape of "hiddenShape",
    // "other", the shared shape under it, and "link2".
    EXPECT_GE(paths, 20);
    EXPECT_GE(hiddenPaths, 6);
}

} // namespace

namespace
{
TEST_F(RyxSornExportTest, RemovedTargetShapesLeaveThePathTable)
{
    const HDagPath shape = HSceneBuilder::transform("target");
    HSceneBuilder::transform("targetChild", shape);
    HSceneBuilder::transform("kept");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("shapes.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* target = Child(exporter.GetRootNode(), "target");
    ASSERT_NE(target, nullptr);
    // Added by hand after the export, so the removal can be tested on its own. The pointer must
    // not be used once RemoveTargetShapes has run, as the node has left the scene.
    exporter.GetTargetShapes().Add(target);
    exporter.RemoveTargetShapes();
    EXPECT_EQ(exporter.GetTargetShapes().GetCount(), 0);
    EXPECT_EQ(Child(exporter.GetRootNode(), "target"), nullptr);
    for (const char* full : {"|target", "|target|targetChild", "|kept"})
    {
        HDagPath path;
        ASSERT_TRUE(ExtractFullPath(full, path)) << full;
        // The child of a removed node has to leave the table with it; an entry left behind would
        // lead to a node that is no longer in the scene. Only "|kept" may still be found.
        EXPECT_EQ(exporter.GetPathTable().Find(path) != nullptr, std::string(full) == "|kept") << full;
    }
    // The count covers what the three lookups cannot see, such as an entry left under some other
    // path.
    EXPECT_EQ(exporter.GetPathTable().GetCount(), 1);
}
} // namespace
