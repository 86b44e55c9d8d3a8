// The import's animation pass on hand-built SDK and host scenes: key transfer into host curves,
// locked and driven attributes, transform settings, limits, rotation order, visibility, cameras and
// lights.
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornimportanim.h"

#include "fcurve/yfcurve.h"
#include "foundation/ryxlogfile.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hdgmodifier.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hscenefile.h"

#include <cmath>
#include <fstream>

using namespace ryxsdk_600;

namespace
{
struct AnimKey
{
    double seconds;
    float value;
    unsigned interpolation = YFCURVE_INTERPOLATION_CUBIC;
    unsigned mode = YFCURVE_TANGEANT_AUTO;
    float rightSlope = 0.0f;
    float nextLeftSlope = 0.0f;
    unsigned weightMode = 0;
    float rightWeight = YFCURVE_DEFAULT_WEIGHT;
};

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

void FillCurve(YFCurve& curve, const std::vector<AnimKey>& keys)
{
    ASSERT_TRUE(curve.KeyModifyBegin(static_cast<int>(keys.size())));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
    {
        const AnimKey& k = keys[i];
        curve.KeySet(i, Seconds(k.seconds), k.value, k.interpolation, k.mode, k.rightSlope, k.nextLeftSlope,
                     k.weightMode, k.rightWeight);
    }
    curve.KeyModifyEnd(static_cast<int>(keys.size()));
}

class RyxSornImportAnimTest : public ImportPassTest
{
protected:
    void SetUp() override
    {
        ImportPassTest::SetUp();
        m_import.mLockedAttributeAnswer = 1;
        HAngle::setInternalUnit(HAngle::kRadians);
    }
    void TearDown() override
    {
        HAngle::setInternalUnit(HAngle::kRadians);
        ImportPassTest::TearDown();
    }
    // A take besides the default one, made current.
    YRyxTakeNode* AnimationTake(RyxSornNode* node)
    {
        node->CreateTakeNode("walk");
        node->SetCurrentTakeNode("walk");
        return node->GetCurrentTakeNode();
    }
    static HPlug Plug(const std::string& name)
    {
        HDagPath path;
        HPlug plug;
        const std::size_t dot = name.find('.');
        EXPECT_TRUE(ExtractPath(name.substr(0, dot).c_str(), path));
        EXPECT_TRUE(RyxSornUtility::FindPlug(&path, plug, name.substr(dot + 1).c_str()));
        return plug;
    }
    static HFnAnimCurve CurveOn(const std::string& plug)
    {
        return HFnAnimCurve(Plug(plug));
    }
    std::vector<std::string> LogLines()
    {
        m_import.GetLog()->OutputLog();
        std::ifstream in(m_import.GetLog()->GetPath().ToChars());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '\t') lines.push_back(line.substr(1));
        return lines;
    }

};

// The key-transfer cases: tangent types as the host holds them (an explicit tangent makes that
// side fixed), explicit tangents and the lock of every key.
TEST_F(RyxSornImportAnimTest, KeyTransferTable)
{
    constexpr unsigned C = YFCURVE_INTERPOLATION_CONSTANT, L = YFCURVE_INTERPOLATION_LINEAR;
    constexpr unsigned USER = YFCURVE_TANGEANT_USER, BREAK = YFCURVE_TANGEANT_BREAK;
    struct HostKey
    {
        int in, out;
        bool locked;
    };
    struct Case
    {
        const char* name;
        std::vector<AnimKey> keys;
        std::vector<HostKey> expected;
    } cases[] = {
        {"single cubic user key", {{1.0, 2.0f, 8, USER, 48.0f, 48.0f}}, {{1, 1, true}}},
        {"two linear keys", {{0.0, 0.0f, L}, {1.0, 10.0f, L}}, {{2, 2, true}, {2, 2, true}}},
        {"constant then auto",
         {{0.0, 1.0f, C, YFCURVE_CONSTANT_STANDARD}, {1.0, 2.0f}, {2.0, 5.0f}},
         {{5, 5, true}, {4, 4, true}, {4, 4, true}}},
        {"constant then user, last",
         {{0.0, 1.0f, C, YFCURVE_CONSTANT_STANDARD}, {1.0, 2.0f, 8, USER}},
         {{5, 5, true}, {1, 1, true}}},
        {"break key never locks on equal types",
         {{0.0, 0.0f}, {1.0, 3.0f, 8, BREAK, 2.0f, 2.0f}, {2.0, 1.0f}},
         {{4, 4, true}, {1, 1, false}, {4, 4, true}}},
        // each side as the curve draws it: smooth into the line, linear out of it
        {"constant last key after linear",
         {{0.0, 0.0f}, {1.0, 1.0f, L}, {2.0, 4.0f, C, YFCURVE_CONSTANT_STANDARD}},
         {{4, 4, true}, {4, 2, false}, {2, 2, true}}},
        {"a step keeps the slope before it",
         {{0.0, 0.0f, 8, YFCURVE_TANGEANT_USER_BREAK, 1.0f, -2.0f},
          {1.0, 1.0f, C, YFCURVE_CONSTANT_STANDARD},
          {2.0, 4.0f}},
         {{1, 1, true}, {1, 5, false}, {4, 4, true}}},
    };
    LoadHost("node transform cube\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YFCurve curve;
        FillCurve(curve, c.keys);
        HPlug plug = Plug("|cube.translateX");
        ASSERT_TRUE(m_import.SetSornCurve(plug, &curve, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0));
        HFnAnimCurve host = CurveOn("|cube.translateX");
        ASSERT_EQ(host.numKeys(), c.expected.size());
        for (unsigned i = 0; i < host.numKeys(); ++i)
        {
            EXPECT_DOUBLE_EQ(host.time(i).as(HTime::kSeconds), c.keys[i].seconds);
            EXPECT_DOUBLE_EQ(host.value(i), c.keys[i].value);
            EXPECT_EQ(host.inTangentType(i), c.expected[i].in) << i;
            EXPECT_EQ(host.outTangentType(i), c.expected[i].out) << i;
            EXPECT_EQ(host.tangentsLocked(i), c.expected[i].locked) << i;
        }
    }
}

// Explicit tangents, in seconds as the export reads them whatever the UI time unit: unweighted as
// a unit direction of the slope, weighted with the key spacing and 0.33 at the ends; only the value
// divisor a applies.
TEST_F(RyxSornImportAnimTest, ExplicitTangents)
{
    LoadHost("node transform cube\n");
    YFCurve curve;
    FillCurve(curve, {{0.0, 0.0f, 8, YFCURVE_TANGEANT_USER, 48.0f, 48.0f}, {1.0, 10.0f, 8, YFCURVE_TANGEANT_USER}});
    HFnAnimCurve host;
    host.create(Plug("|cube.translateX"));
    ASSERT_TRUE(m_import.SetSornCurve(host, &curve, 2.0, 0.5, HStatus::kSuccess));
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(host.getTangent(0, x, y, false));
    const double s = 48.0 / 2.0;
    EXPECT_NEAR(x, 1.0 / std::sqrt(1.0 + s * s), 1e-6);
    EXPECT_NEAR(y, s / std::sqrt(1.0 + s * s), 1e-6);
    EXPECT_FALSE(host.isWeighted());

    YFCurve weighted;
    FillCurve(weighted, {{0.0, 0.0f, 8, YFCURVE_TANGEANT_USER, 6.0f, 6.0f, YFCURVE_WEIGHTED_RIGHT, 0.25f},
                         {2.0, 10.0f, 8, YFCURVE_TANGEANT_USER}});
    EXPECT_TRUE(HasWeightedTangent(&weighted));
    EXPECT_FALSE(HasWeightedTangent(&curve));
    ASSERT_TRUE(m_import.SetSornCurve(host, &weighted, 2.0, 0.5, HStatus::kSuccess));
    EXPECT_TRUE(host.isWeighted());
    EXPECT_FALSE(host.weightsLocked(0));
    const double d = weighted.EvaluateLeftDerivative(Seconds(0.0));
    ASSERT_TRUE(host.getTangent(0, x, y, true));
    EXPECT_NEAR(x, 0.33, 1e-5); // no previous key
    EXPECT_NEAR(y, d * 0.33 / 2.0, 1e-5);
    ASSERT_TRUE(host.getTangent(0, x, y, false));
    const double weight = weighted.KeyGetRightTangeantWeight(0); // stored near 0.25
    EXPECT_NEAR(weight, 0.25, 1e-3);
    EXPECT_NEAR(x, 3.0 * weight * 2.0, 1e-4);
    EXPECT_NEAR(y, 6.0 * 3.0 * weight * 2.0 / 2.0, 1e-4);
}

TEST_F(RyxSornImportAnimTest, KeylessCurves)
{
    LoadHost("node transform cube\ncurve c\nkey c 0.5 1\nkey c 1 2\nkey c 2 3\nconnect c.output |cube.tx\n");
    YFCurve keyless;
    keyless.SetValue(7.0f);
    // on an existing host curve: one key left, at 0 with the undivided default value
    HFnAnimCurve host = CurveOn("|cube.translateX");
    ASSERT_TRUE(m_import.SetSornCurve(host, &keyless, 4.0, 1.0, HStatus::kSuccess));
    ASSERT_EQ(host.numKeys(), 1u);
    EXPECT_EQ(host.time(0).as(HTime::kSeconds), 0.0);
    EXPECT_EQ(host.value(0), 7.0);
    // on a free plug: nothing created, success
    HPlug free = Plug("|cube.translateY");
    EXPECT_TRUE(m_import.SetSornCurve(free, &keyless, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0));
    HStatus attached;
    HFnAnimCurve(free, &attached);
    EXPECT_EQ(attached, HStatus::kNotFound);
    EXPECT_TRUE(LogLines().empty());
    // an attribute the node does not have
    HStatus status;
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|cube", path));
    EXPECT_FALSE(m_import.SetSornCurve(HFnDependencyNode(path.node()), "noSuchAttr", &keyless,
                                       HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, status));
    EXPECT_FALSE(status);
}

// A TCB key anywhere makes the whole curve samples at the import rate, types 0; an unusable rate
// is replaced by the frame rate, with a log line.
TEST_F(RyxSornImportAnimTest, TcbCurvesAreResampled)
{
    LoadHost("node transform cube\n");
    YFCurve curve;
    FillCurve(curve, {{0.1, 0.0f}, {1.0, 10.0f}});
    curve.KeySetTCB(1, Seconds(1.0), 10.0f, 0.5f);
    const double frameRate = YTime::GetFrameRate(YTime::GetGlobalTimeMode());
    const unsigned atFrameRate = static_cast<unsigned>(std::lround(0.9 * frameRate)) + 1;
    struct Case
    {
        double rate;
        unsigned keys;
    } cases[] = {{10.0, 10}, {0.0, atFrameRate}, {std::nan(""), atFrameRate}};
    for (const Case& c : cases)
    {
        Params()->SetResamplingRate(c.rate, true);
        HFnAnimCurve host;
        host.create(HFnAnimCurve::kAnimCurveTU);
        ASSERT_TRUE(m_import.SetSornCurve(host, &curve, 2.0, 1.0, HStatus::kSuccess));
        // from the first key's period boundary up to the last key (one period past it excluded)
        ASSERT_EQ(host.numKeys(), c.keys) << c.rate;
        EXPECT_NEAR(host.time(0).as(HTime::kSeconds), 0.1, 1e-9);
        EXPECT_NEAR(host.time(c.keys - 1).as(HTime::kSeconds), 1.0, 1e-9);
        EXPECT_NEAR(host.value(c.keys / 2), curve.Evaluate(Seconds(host.time(c.keys / 2).as(HTime::kSeconds))) / 2.0, 1e-5);
        for (unsigned i = 0; i < c.keys; ++i)
            ASSERT_TRUE(host.inTangentType(i) == 0 && host.outTangentType(i) == 0);
    }
    // the rates that cannot be used are said, and each curve resampled with its rate and span
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("resampled at 10 keys per second from 0.1 s to 1 s"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("kImportSamplingRate"), std::string::npos) << lines[1];
}

// A first key before 0 between two period boundaries: the samples start at the boundary before it,
// so the key's value and the motion after it are not passed over.
TEST_F(RyxSornImportAnimTest, TcbCurvesBeforeZeroAreResampledFromTheBoundaryBeforeTheFirstKey)
{
    LoadHost("node transform cube\n");
    YFCurve curve;
    FillCurve(curve, {{-0.15, 4.0f}, {1.0, 10.0f}});
    curve.KeySetTCB(1, Seconds(1.0), 10.0f, 0.5f);
    Params()->SetResamplingRate(10.0, true);
    HFnAnimCurve host;
    host.create(HFnAnimCurve::kAnimCurveTU);
    ASSERT_TRUE(m_import.SetSornCurve(host, &curve, 1.0, 1.0, HStatus::kSuccess));
    ASSERT_EQ(host.numKeys(), 13u);
    EXPECT_NEAR(host.time(0).as(HTime::kSeconds), -0.2, 1e-9);
    EXPECT_NEAR(host.value(0), 4.0, 1e-5);
    EXPECT_NEAR(host.value(1), curve.Evaluate(Seconds(-0.1)), 1e-5);
    EXPECT_NE(LogLines()[0].find("from -0.2 s to 1 s"), std::string::npos) << LogLines()[0];
}
} // namespace

namespace
{
// Three locked plugs: the answer decides for each one (and sticks for " Unlock All " and " Keep All
// Locked "); without dialogs the parameter decides. Every locked plug is logged.
TEST_F(RyxSornImportAnimTest, LockedPlugs)
{
    struct Case
    {
        const char* name;
        bool showUI;
        std::vector<std::string> answers;
        bool setLocked;
        size_t dialogs;
        bool animated;
    } cases[] = {
        {"unlock all", true, {" Unlock All "}, false, 1, true},
        {"unlock each", true, {" Unlock ", " Unlock ", " Unlock "}, false, 3, true},
        {"keep all locked", true, {" Keep All Locked "}, false, 1, false},
        {"dismissed unlocks all", true, {}, false, 1, true},
        {"no UI, keep locked", false, {}, true, 0, false},
        {"no UI, unlock", false, {}, false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host().resetSession();
        m_import.OpenPassLog();
        m_import.mLockedAttributeAnswer = 1;
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, c.showUI);
        Params()->SetBoolParam(RyxSornUserParams::kSetLockedAttrib, c.setLocked);
        for (const std::string& answer : c.answers)
            user().queueAnswer(answer);
        LoadHost("node transform cube\n");
        YFCurve curve;
        FillCurve(curve, {{0.0, 1.0f}, {1.0, 2.0f}});
        for (const char* axis : {"X", "Y", "Z"})
        {
            HPlug plug = Plug(std::string("|cube.translate") + axis);
            ASSERT_TRUE(plug.setLocked(true));
            const HStatus status = m_import.SetSornCurve(plug, &curve, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0);
            EXPECT_TRUE(status);
            EXPECT_EQ(plug.isLocked(), !c.animated);
            EXPECT_EQ(HFnAnimCurve(plug).numKeys(), c.animated ? 2u : 0u);
        }
        ASSERT_EQ(dialogs().size(), c.dialogs);
        if (c.dialogs)
        {
            EXPECT_EQ(dialogs()[0].title, "RYX import Warning");
            EXPECT_EQ(dialogs()[0].message.rfind("cube.tx: this attribute is locked. Cannot transfer animation "
                                                 "data.\n\nNOTE: Clicking 'Unlock All' or 'Keep All Locked'",
                                                 0),
                      0u);
            EXPECT_EQ(dialogs()[0].buttons,
                      (std::vector<std::string>{" Unlock All ", " Unlock ", " Keep All Locked "}));
        }
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], "cube.tz: this attribute is locked. Cannot transfer animation data.");
    }
}

// A locked child of a locked compound: the plug and its parent get unlocked; a keyless curve only
// unlocks them.
TEST_F(RyxSornImportAnimTest, LockedCompoundIsUnlocked)
{
    LoadHost("node transform cube\n");
    Params()->SetBoolParam(RyxSornUserParams::kSetLockedAttrib, false);
    HPlug translate = Plug("|cube.translate");
    HPlug x = Plug("|cube.translateX");
    ASSERT_TRUE(translate.setLocked(true));
    YFCurve keyless;
    EXPECT_TRUE(m_import.SetSornCurve(x, &keyless, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0));
    EXPECT_FALSE(x.isLocked());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"cube.tx: this attribute is locked. Cannot transfer data."});
}

// A plug driven through a driven-key curve stays as it is while kProtectDrivenKeys is on; without
// it the driven key gives way to a curve of the file's keys, its driver no longer linked. Either way
// the log names the plug and its driver; the file's keys never go into the driven key.
TEST_F(RyxSornImportAnimTest, DrivenPlugIsProtectedOrGivesWayAndTheLogSaysSo)
{
    LoadHost("node transform driver\nnode transform cube\ncurve drive -type 5\nkey drive 0 0\nkey drive 1 5\n"
             "connect |driver.tx drive.input\nconnect drive.output |cube.tx\n");
    YFCurve curve;
    FillCurve(curve, {{0.0, 1.0f}, {1.0, 2.0f}, {2.0, 3.0f}});
    for (bool protect : {true, false})
    {
        Params()->SetBoolParam(RyxSornUserParams::kProtectDrivenKeys, protect);
        HPlug plug = Plug("|cube.translateX");
        EXPECT_TRUE(m_import.SetSornCurve(plug, &curve, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0));
        const HFnAnimCurve after(plug);
        EXPECT_EQ(after.numKeys(), protect ? 2u : 3u) << protect;
        EXPECT_EQ(RyxSornImport::DriverOf(after).empty(), !protect) << protect;
        EXPECT_EQ(after.evaluate(HTime(2.0, HTime::kSeconds)), protect ? 5.0 : 3.0) << protect;
    }
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "cube.translateX: driven by driver.translateX; kProtectDrivenKeys keeps its driven key, and the "
                  "file's keys for it are not used.",
                  "cube.translateX: driven by driver.translateX; the file's keys replace its driven key, and its "
                  "link to the driver is gone."}));
}

// A plug another plug feeds keeps the connection; the log says that the file's keys are not used.
TEST_F(RyxSornImportAnimTest, ConnectedPlugKeepsItsConnectionAndTheLogSaysSo)
{
    LoadHost("node transform driver\nnode transform cube\nconnect |driver.tx |cube.ty\n");
    YFCurve curve;
    FillCurve(curve, {{0.0, 1.0f}, {1.0, 2.0f}});
    HPlug plug = Plug("|cube.translateY");
    EXPECT_FALSE(m_import.SetSornCurve(plug, &curve, HFnAnimCurve::kAnimCurveTL, 1.0, 1.0));
    HPlugArray sources;
    EXPECT_TRUE(plug.connectedTo(sources, true, false));
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_EQ(sources[0].info().str(), "driver.translateX");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"cube.translateY: fed by driver.translateX; the connection stays, "
                                                   "and the file's keys for it are not used."});
}
} // namespace

namespace
{
// The pass over a scene: the nine transform curves with their divisors, children visited below a
// node without a host path, rotation order mapped, and the spheric order left alone.
TEST_F(RyxSornImportAnimTest, TransformCurvesAndRotationOrder)
{
    LoadHost("units -distance 8\nnode transform a\nnode transform b\n");
    RyxSornNode* a = Add("a", "|a");
    RyxSornNode* loose = Add("loose");
    auto* b = static_cast<RyxSornNode*>(Manager().CreateYRyxNode("b"));
    loose->AddChild(b);
    HDagPath bPath;
    ASSERT_TRUE(ExtractPath("|b", bPath));
    b->SetDagPath(&bPath);
    a->SetRotationOrder(YRyxNode::eDestinationSet, static_cast<ERotationOrder>(3)); // YXZ
    b->SetRotationOrder(YRyxNode::eDestinationSet, eSphericXYZ);
    ASSERT_TRUE(HFnTransform(bPath).setRotationOrder(HTransformationMatrix::kZYX, false));
    for (RyxSornNode* node : {a, b})
    {
        YRyxTakeNode* take = AnimationTake(node);
        FillCurve(*take->GetTranslationY(), {{0.0, 100.0f}, {1.0, 300.0f}});
        FillCurve(*take->GetScaleZ(), {{0.0, 1.0f}, {1.0, 2.0f}});
        FillCurve(*take->GetEulerRotationX(), {{0.0, 0.0f}, {1.0, 90.0f}});
    }
    m_import.ImportAnimation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));
    for (const char* name : {"|a", "|b"})
    {
        SCOPED_TRACE(name);
        const std::string n(name);
        HFnAnimCurve ty = CurveOn(n + ".translateY");
        ASSERT_EQ(ty.numKeys(), 2u);
        EXPECT_EQ(ty.animCurveType(), HFnAnimCurve::kAnimCurveTL);
        EXPECT_EQ(ty.value(1), 300.0); // values in centimetres: only slopes take the UI unit
        HFnAnimCurve sz = CurveOn(n + ".scaleZ");
        ASSERT_EQ(sz.numKeys(), 2u);
        EXPECT_EQ(sz.animCurveType(), HFnAnimCurve::kAnimCurveTU);
        HFnAnimCurve rx = CurveOn(n + ".rotateX");
        ASSERT_EQ(rx.numKeys(), 2u);
        EXPECT_EQ(rx.animCurveType(), HFnAnimCurve::kAnimCurveTA);
        EXPECT_NEAR(rx.value(1), M_PI / 2, 1e-6);
        // a take's channel without keys leaves the plug free
        HStatus status;
        HFnAnimCurve(Plug(n + ".translateX"), &status);
        EXPECT_EQ(status, HStatus::kNotFound);
    }
    HDagPath aPath;
    ASSERT_TRUE(ExtractPath("|a", aPath));
    EXPECT_EQ(HFnTransform(aPath).rotationOrder(), HTransformationMatrix::kYXZ);
    EXPECT_EQ(HFnTransform(bPath).rotationOrder(), HTransformationMatrix::kZYX);
}

// An old file: joint orient and rotate axis from the pre- and post-rotation (an orient that already
// matches is kept as it is), pivots zeroed; no limits, no rotation order.
TEST_F(RyxSornImportAnimTest, OldFileOrientation)
{
    LoadHost("node joint j\nset |j.rotatePivot 1 2 3\n");
    RyxSornNode* joint = Add("j", "|j");
    RyxSornUtility::SetJointOrient(HFnTransform(*joint->GetDagPath()), HPoint(0, 0, 30.0000001));
    joint->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 30));
    joint->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(10, 0, 0));
    joint->SetRotationOrder(YRyxNode::eDestinationSet, static_cast<ERotationOrder>(5));
    joint->GetLimits()->SetTranslationLimitActive(true);
    joint->GetLimits()->mTranslationLimits.SetLimitMinActive(true, false, false);
    m_import.SetOldFile(true);
    ASSERT_TRUE(m_import.ImportTransformAnimation(joint));
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|j", path));
    HFnTransform transform(path);
    HPoint angles;
    RyxSornUtility::GetJointOrient(transform, angles);
    EXPECT_NEAR(angles.z, 30.0000001, 1e-12);
    RyxSornUtility::GetRotateAxis(transform, angles);
    EXPECT_NEAR(angles.x, 10.0, 1e-9);
    const HPoint pivot = transform.rotatePivot(HSpace::kTransform);
    EXPECT_EQ(pivot.x + pivot.y + pivot.z, 0.0);
    EXPECT_EQ(transform.rotationOrder(), HTransformationMatrix::kXYZ);
    for (const std::string& command : commands())
        EXPECT_EQ(command.find("transformLimits"), std::string::npos);
}

// New file with the source pivot set in use: joint orient, inverted post-rotation as rotate axis and
// the four pivots; not in use: none of it.
TEST_F(RyxSornImportAnimTest, NewFilePivots)
{
    LoadHost("node joint j\nnode joint k\n");
    for (const char* name : {"j", "k"})
    {
        RyxSornNode* node = Add(name, (std::string("|") + name).c_str());
        node->SetPivotState(YRyxNode::eSourceSet, *name == 'j' ? YRyxNode::ePivotActive : YRyxNode::ePivotReference);
        node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0, 20, 0));
        node->SetPostRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 40));
        node->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(1, 2, 3));
        node->SetScalingOffset(YRyxNode::eSourceSet, YRyxVector4(4, 5, 6));
        ASSERT_TRUE(m_import.ImportTransformAnimation(node));
    }
    HDagPath j, k;
    ASSERT_TRUE(ExtractPath("|j", j));
    ASSERT_TRUE(ExtractPath("|k", k));
    HPoint angles;
    RyxSornUtility::GetJointOrient(HFnTransform(j), angles);
    EXPECT_NEAR(angles.y, 20.0, 1e-9);
    RyxSornUtility::GetRotateAxis(HFnTransform(j), angles);
    EXPECT_NEAR(angles.z, -40.0, 1e-9);
    EXPECT_NEAR(HFnTransform(j).rotatePivot(HSpace::kTransform).y, 2.0, 1e-12);
    EXPECT_NEAR(HFnTransform(j).scalePivotTranslation(HSpace::kTransform).z, 6.0, 1e-12);
    RyxSornUtility::GetJointOrient(HFnTransform(k), angles);
    EXPECT_EQ(angles.y, 0.0);
    EXPECT_EQ(HFnTransform(k).rotatePivot(HSpace::kTransform).y, 0.0);
}

// Limits: an inactive side is raised or lowered to the active one, numbers as shortest round-trip
// text, the path quoted when it needs it; in the 6.0 build the attribute editor is hidden around the
// first limited node's commands only.
TEST_F(RyxSornImportAnimTest, Limits)
{
    for (int version : {65, 60})
    {
        SCOPED_TRACE(version);
        host().resetSession();
        host().preferences().optionVars["aeInMainWindow"] = 1;
        host().preferences().attributeEditorVisible = false;
        LoadHost("node transform a\nnode transform b\nnode transform c\n");
        m_import.mHostVersion = version;
        m_import.mLimitEditor = 0;
        for (const char* name : {"a", "b", "c"})
        {
            RyxSornNode* node = Add(name, (std::string("|") + name).c_str());
            YRyxNodeLimits* limits = node->GetLimits();
            limits->SetTranslationLimitActive(true);
            limits->mTranslationLimits.SetLimitMin(YRyxVector4(5, 0, 0));
            limits->mTranslationLimits.SetLimitMax(YRyxVector4(2, 10, 10));
            limits->mTranslationLimits.SetLimitMinActive(true, false, false);
            limits->SetScalingLimitActive(true);
            limits->mScalingLimits.SetLimitMin(YRyxVector4(0.1, 0.1, 3));
            limits->mScalingLimits.SetLimitMax(YRyxVector4(2, 2, 1));
            limits->mScalingLimits.SetLimitMinActive(false, false, false);
            limits->mScalingLimits.SetLimitMaxActive(false, false, true);
            HDagPath path;
            ASSERT_TRUE(ExtractPath((std::string("|") + name).c_str(), path));
            HFnTransform transform(path);
            m_import.ImportLimits(transform, node);
        }
        std::vector<std::string> run;
        for (const std::string& command : commands())
            if (command.find("transformLimits") == std::string::npos || command.find("|a") != std::string::npos)
                run.push_back(command);
        std::vector<std::string> expected = {
            "transformLimits -tx 5 5 -etx 1 0 |a",       "transformLimits -ty 0 10 -ety 0 0 |a",
            "transformLimits -tz 0 10 -etz 0 0 |a",      "transformLimits -sx 0.1 2 -esx 0 0 |a",
            "transformLimits -sy 0.1 2 -esy 0 0 |a",     "transformLimits -sz 1 1 -esz 0 1 |a"};
        if (version == 60)
        {
            expected.insert(expected.begin(), {"about -b", "optionVar -q aeInMainWindow", "isAttributeEditorVisible",
                                               "optionVar -iv aeInMainWindow 0;setAttributeEditorVisible 0"});
            expected.insert(expected.end(),
                            {"openAEWindow;refreshAE;optionVar -iv aeInMainWindow 1;setAttributeEditorVisible 1",
                             "setChannelBoxVisible(1)"});
        }
        EXPECT_EQ(run, expected);
        HDagPath a;
        ASSERT_TRUE(ExtractPath("|a", a));
        EXPECT_TRUE(HFnTransform(a).isLimited(HFnTransform::kTranslateMinX));
        EXPECT_EQ(HFnTransform(a).limitValue(HFnTransform::kTranslateMaxX), 5.0);
    }
}
} // namespace

namespace
{
// Visibility: with a take, keys made binary (at most 1e-5 is off) and stepped, then transferred;
// without one only the static value, which the node's own visibility can turn off.
TEST_F(RyxSornImportAnimTest, Visibility)
{
    LoadHost("node transform shown\nnode transform still\nnode transform hidden\n");
    RyxSornNode* shown = Add("shown", "|shown");
    YFCurve* visibility = AnimationTake(shown)->GetVisibility();
    FillCurve(*visibility, {{0.0, 0.00001f}, {1.0, 0.5f}});
    RyxSornNode* still = Add("still", "|still");
    still->GetDefaultTakeNode()->GetVisibility()->SetValue(0.000001f);
    RyxSornNode* hidden = Add("hidden", "|hidden");
    hidden->SetVisibility(false);
    for (RyxSornNode* node : {shown, still, hidden})
        EXPECT_TRUE(m_import.ImportAnimationVisibility(node));

    EXPECT_EQ(visibility->KeyGetValue(0), 0.0f);
    EXPECT_EQ(visibility->KeyGetValue(1), 1.0f);
    EXPECT_EQ(visibility->KeyGetInterpolation(0), YFCURVE_INTERPOLATION_CONSTANT);
    HFnAnimCurve curve = CurveOn("|shown.visibility");
    ASSERT_EQ(curve.numKeys(), 2u);
    EXPECT_EQ(curve.animCurveType(), HFnAnimCurve::kAnimCurveTU);
    EXPECT_EQ(curve.outTangentType(0), HFnAnimCurve::kTangentStep);
    HStatus status;
    HFnAnimCurve(Plug("|still.visibility"), &status);
    EXPECT_EQ(status, HStatus::kNotFound);
    EXPECT_EQ(Plug("|still.visibility").asDouble(), 0.0);
    EXPECT_EQ(Plug("|hidden.visibility").asDouble(), 0.0);

    RyxSornNode* unbound = Add("unbound");
    EXPECT_FALSE(m_import.ImportAnimationVisibility(unbound));
}

TEST_F(RyxSornImportAnimTest, FieldOfViewToFocalLength)
{
    struct Case
    {
        int mode;
        double width, height, squeeze, fov, focal;
    } cases[] = {
        {2, 0, 0.945 * 25.4, 1, 40.0, 0.945 * 25.4 * 0.5 / std::tan(20.0 * M_PI / 180)},
        {1, 1.417 * 25.4, 0, 1, 54.43, 35.0},
        {0, 36, 24, 2, 90.0, 36.0},
        {1, 36, 24, 1, 0.0, 0.0},
        {1, 36, 24, 1, 180.0, 36 * 0.5 / std::tan(M_PI / 2)},
    };
    for (const Case& c : cases)
    {
        RyxFOVToFocalLengthModifier modifier(c.width, c.height, c.squeeze, c.mode);
        EXPECT_NEAR(modifier.Modify(c.fov), c.focal, 0.01) << c.mode << " " << c.fov;
        EXPECT_EQ(modifier.Modify(static_cast<int>(c.fov)), static_cast<int>(modifier.Modify(std::trunc(c.fov))));
    }
    EXPECT_NEAR(RyxFOVToFocalLengthModifier(24.003, 24.003, 1, 2).Modify(40.0), 32.97, 0.01);
    // out of the integer's range
    EXPECT_EQ(RyxFOVToFocalLengthModifier(1e12, 1, 1, 1).Modify(1), 0);
}

// A camera: static settings, the field-of-view curve turned into focal lengths on the host's keys
// (user slopes times the length's rate of change with the field, auto keys smooth; the file's curve
// untouched), and the roll as negated twist in radians on the group node.
TEST_F(RyxSornImportAnimTest, CameraAnimation)
{
    LoadHost("node lookAt grp\nnode transform cam -parent |grp\nnode camera camShape -parent |grp|cam\n"
             "node transform bare\nnode camera bareShape -parent |bare\nnode transform other\n");
    RyxSornNode* node = Add("cam", "|grp|cam");
    YRyxCamera* camera = Manager().CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    camera->SetApertureMode(static_cast<YRyxCamera::ECameraApertureMode>(2));
    node->SetTarget(Add("aim"));
    YRyxTakeNode* take = AnimationTake(node);
    YFCurve* fov = take->GetCameraFieldOfView();
    FillCurve(*fov, {{0.0, 40.0f}, {1.0, 60.0f, 8, YFCURVE_TANGEANT_USER, 5.0f, 5.0f}, {2.0, 50.0f}});
    fov->SetValue(40.0f);
    FillCurve(*take->GetCameraRoll(), {{0.0, 0.0f}, {1.0, 90.0f}});
    take->GetCameraRoll()->SetValue(45.0f);

    ASSERT_TRUE(m_import.ImportAnimationCamera(node));
    RyxFOVToFocalLengthModifier modifier(*camera);
    EXPECT_FLOAT_EQ(fov->KeyGetValue(1), 60.0f);
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|grp|cam", path));
    EXPECT_EQ(HFnCamera(path).filmFit(), HFnCamera::kVerticalFilmFit);
    HFnAnimCurve focal = CurveOn("|grp|cam|camShape.focalLength");
    ASSERT_EQ(focal.numKeys(), 3u);
    EXPECT_NEAR(focal.value(1), modifier.Modify(60.0), 1e-9);
    EXPECT_EQ(focal.outTangentType(1), HFnAnimCurve::kTangentFixed);
    EXPECT_EQ(focal.inTangentType(0), HFnAnimCurve::kTangentSmooth);
    for (const bool inSide : {true, false})
    {
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(focal.getTangent(1, x, y, inSide));
        const double slope = inSide ? fov->KeyGetLeftDerivative(1) : fov->KeyGetRightDerivative(1);
        EXPECT_NEAR(y / x, slope * modifier.FocalLengthSlope(60.0), 1e-9) << inSide;
    }
    HFnAnimCurve twist = CurveOn("|grp.twist");
    ASSERT_EQ(twist.numKeys(), 2u);
    EXPECT_NEAR(twist.value(1), -M_PI / 2, 1e-6);
    // other internal angle unit: no negation, no conversion
    HAngle::setInternalUnit(HAngle::kDegrees);
    FillCurve(*take->GetCameraRoll(), {{0.0, 0.0f}, {1.0, 90.0f}});
    ASSERT_TRUE(m_import.ImportAnimationCamera(node));
    EXPECT_NEAR(CurveOn("|grp.twist").value(1), 90.0, 1e-6);

    // no keys: the focal length from the angle of view; no target: twist untouched
    RyxSornNode* bare = Add("bare", "|bare");
    YRyxCamera* bareCamera = Manager().CreateYRyxCamera();
    bare->SetNodeAttribute(bareCamera);
    ASSERT_TRUE(m_import.ImportAnimationCamera(bare));
    HDagPath barePath;
    ASSERT_TRUE(ExtractPath("|bare", barePath));
    EXPECT_NEAR(HFnCamera(barePath).focalLength(),
                RyxFOVToFocalLengthModifier(*bareCamera).Modify(bareCamera->GetAngleOfView()), 1e-3);
    // not a camera on the host
    RyxSornNode* other = Add("other", "|other");
    other->SetNodeAttribute(Manager().CreateYRyxCamera());
    EXPECT_FALSE(m_import.ImportAnimationCamera(other));
}

// A spot light: cone angle in radians, colour, intensity as a fraction, the file's units divided out
// on the host's keys (slopes too, also one an auto key holds for the key after it; the file's curves
// stay as they are); static values from the default take. Without a take: static values only.
TEST_F(RyxSornImportAnimTest, LightAnimation)
{
    LoadHost("node transform spot\nnode spotLight spotShape -parent |spot\nnode transform lamp\n"
             "node spotLight lampShape -parent |lamp\n");
    auto bind = [&](const char* name, const char* shape) {
        RyxSornNode* node = Add(name, (std::string("|") + name).c_str());
        node->SetNodeAttribute(Manager().CreateYRyxLight());
        HObject object;
        EXPECT_TRUE(SornFindNode(shape, object));
        node->SetShapeObject(&object);
        YRyxTakeNode* base = node->GetDefaultTakeNode();
        base->GetLightConeAngle()->SetValue(30.0f);
        base->GetLightIntensity()->SetValue(50.0f);
        base->GetColorG()->SetValue(0.25f);
        return node;
    };
    RyxSornNode* spot = bind("spot", "spotShape");
    YRyxTakeNode* take = AnimationTake(spot);
    FillCurve(*take->GetLightConeAngle(), {{0.0, 10.0f}, {1.0, 20.0f}});
    FillCurve(*take->GetLightIntensity(), {{0.0, 100.0f, 8, YFCURVE_TANGEANT_AUTO, 0.0f, 50.0f},
                                           {1.0, 200.0f, 8, YFCURVE_TANGEANT_USER, 30.0f, 30.0f}});
    FillCurve(*take->GetColorR(), {{0.0, 0.5f}, {1.0, 1.0f}});
    RyxSornNode* lamp = bind("lamp", "lampShape");
    EXPECT_TRUE(m_import.ImportAnimationLight(spot));
    EXPECT_TRUE(m_import.ImportAnimationLight(lamp));

    EXPECT_EQ(take->GetLightConeAngle()->KeyGetValue(1), 20.0f);
    EXPECT_NEAR(CurveOn("|spot|spotShape.coneAngle").value(1), 20.0 * 0.017453292519943295, 1e-12);
    const HFnAnimCurve intensity = CurveOn("|spot|spotShape.intensity");
    EXPECT_NEAR(intensity.value(1), 2.0, 1e-12);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(intensity.getTangent(1, x, y, true));
    EXPECT_NEAR(y / x, 0.5, 1e-12);
    EXPECT_EQ(CurveOn("|spot|spotShape.colorR").numKeys(), 2u);
    HObject shape;
    ASSERT_TRUE(SornFindNode("lampShape", shape));
    EXPECT_DOUBLE_EQ(HFnSpotLight(shape).coneAngle(), 30.0 * 0.017453292519943295);
    EXPECT_FLOAT_EQ(HFnLight(shape).color().g, 0.25f);
    EXPECT_FLOAT_EQ(HFnLight(shape).intensity(), 0.5f);
    for (const char* plug : {"intensity", "colorR", "coneAngle"})
    {
        HStatus status;
        HFnAnimCurve(Plug(std::string("|lamp|lampShape.") + plug), &status);
        EXPECT_EQ(status, HStatus::kNotFound) << plug;
    }
}
} // namespace

namespace
{
// A camera inside its group (camera, aim): the group's transform curves go onto the host parent of
// the camera's transform, though the group node has no host node of its own.
TEST_F(RyxSornImportAnimTest, CameraGroupAnimatesTheCameraParent)
{
    LoadHost("node transform shot_group\nnode transform shot -parent |shot_group\n"
             "node camera shotShape -parent |shot_group|shot\n");
    RyxSornNode* group = Add("shot_group");
    auto* camera = static_cast<RyxSornNode*>(Manager().CreateYRyxNode("shot"));
    camera->SetNodeAttribute(Manager().CreateYRyxCamera());
    group->AddChild(camera);
    YRyxNode* aim = Manager().CreateYRyxNode("shot_aim");
    group->AddChild(aim);
    camera->SetTarget(aim); // only a camera with a target makes its group
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|shot_group|shot", path));
    camera->SetDagPath(&path);
    FillCurve(*AnimationTake(group)->GetTranslationX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    AnimationTake(camera);
    ASSERT_TRUE(m_import.ImportAnimation(static_cast<RyxSornNode*>(m_scene->GetRootNode())));
    EXPECT_EQ(CurveOn("|shot_group.translateX").numKeys(), 2u);
}
} // namespace
