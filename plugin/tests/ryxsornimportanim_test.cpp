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
    curve.KeyModifyBegin(static_cast<int>(keys.size()));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
    {
        const AnimKey& k = keys[i];
        curve.KeySet(i, Seconds(k.seconds), k.value, k.interpolation, k.mode, k.rightSlope, k.nextLeftSlope,
                     k.weightMode, k.rightWeight);
    }
    curve.KeyModifyEnd(static_cast<int>(keys.size()));
}

class RyxSornImportAnimTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        Params()->Reset();
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        m_scene = Manager().CreateYRyxScene();
        m_import.OpenPassLog();
        m_import.mLockedAttributeAnswer = 1;
        HAngle::setInternalUnit(HAngle::kRadians);
    }
    void TearDown() override
    {
        Manager().DestroyYRyxScene(m_scene, true);
        Params()->Reset();
        HAngle::setInternalUnit(HAngle::kRadians);
        PluginTest::TearDown();
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }
    static void LoadHost(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    // An SDK node under the root bound to the host node of that path (none for an empty path).
    RyxSornNode* Add(const char* name, const char* hostPath = "")
    {
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name));
        m_scene->GetRootNode()->AddChild(node);
        HDagPath path;
        if (*hostPath && ExtractPath(hostPath, path)) node->SetDagPath(&path);
        return node;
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

    RyxSornImport m_import;
    YRyxScene* m_scene = nullptr;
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
        {"two linear keys", {{0.0, 0.0f, L}, {1.0, 10.0f, L}}, {{1, 1, true}, {2, 2, true}}},
        {"constant then auto", {{0.0, 1.0f, C}, {1.0, 2.0f}, {2.0, 5.0f}}, {{5, 5, true}, {4, 4, true}, {8, 8, true}}},
        {"constant then user, last", {{0.0, 1.0f, C}, {1.0, 2.0f, 8, USER}}, {{5, 5, true}, {1, 1, true}}},
        {"break key never locks on equal types",
         {{0.0, 0.0f}, {1.0, 3.0f, 8, BREAK, 2.0f, 2.0f}, {2.0, 1.0f}},
         {{4, 4, true}, {1, 1, false}, {8, 8, true}}},
        {"constant last key after linear",
         {{0.0, 0.0f}, {1.0, 1.0f, L}, {2.0, 4.0f, C}},
         {{4, 4, true}, {1, 1, false}, {2, 2, true}}},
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

// Explicit tangents: unweighted as a unit direction of the slope per UI time unit, weighted with
// the key spacing, 0.33 at the ends, and the UI time unit applied after y.
TEST_F(RyxSornImportAnimTest, ExplicitTangents)
{
    LoadHost("node transform cube\n");
    // film: 24 UI units per second; the slope divisor b and value divisor a both apply
    YFCurve curve;
    FillCurve(curve, {{0.0, 0.0f, 8, YFCURVE_TANGEANT_USER, 48.0f, 48.0f}, {1.0, 10.0f, 8, YFCURVE_TANGEANT_USER}});
    HFnAnimCurve host;
    host.create(Plug("|cube.translateX"));
    ASSERT_TRUE(m_import.SetSornCurve(host, &curve, 2.0, 0.5, HStatus::kSuccess));
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(host.getTangent(0, x, y, false));
    const double s = 48.0 / (24.0 * 0.5);
    EXPECT_NEAR(x, 1.0 / std::sqrt(1.0 + s * s), 1e-6);
    EXPECT_NEAR(y, s / std::sqrt(1.0 + s * s) / 2.0, 1e-6);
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
    EXPECT_NEAR(x, 0.33 * 24.0, 1e-5); // no previous key
    EXPECT_NEAR(y, d / 0.5 * 0.33 / 2.0, 1e-5);
    ASSERT_TRUE(host.getTangent(0, x, y, false));
    const double weight = weighted.KeyGetRightTangeantWeight(0); // stored near 0.25
    EXPECT_NEAR(weight, 0.25, 1e-3);
    EXPECT_NEAR(x, 3.0 * weight * 2.0 * 24.0, 1e-4);
    EXPECT_NEAR(y, 6.0 / 0.5 * 3.0 * weight * 2.0 / 2.0, 1e-4);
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
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("kImportSamplingRate"), std::string::npos);
}
} // namespace
