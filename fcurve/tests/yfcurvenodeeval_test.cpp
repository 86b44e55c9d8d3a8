// Curve node evaluation: the output layout, layers by type, quaternion nodes, quaternion
// interpolation of rotation nodes, time warps, the candidate cache, single layers, hints, and
// trees larger than the internal buffers.
#include "fcurve/tests/yfcurvenodetest.h"

#include "foundation/ymathutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-6)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

// The Euler XYZ angles of the rotation product: a applied first, then b.
std::vector<double> Compose(const double* a, const double* b)
{
    YPTRotationOrder xyz;
    YgeRMatrix ra, rb;
    YgeRVector va, vb, result;
    va.X = a[0], va.Y = a[1], va.Z = a[2];
    vb.X = b[0], vb.Y = b[1], vb.Z = b[2];
    xyz.V2M(ra, va);
    xyz.V2M(rb, vb);
    YmRR(ra.mData, ra.mData, rb.mData);
    xyz.M2V(result, ra);
    return {result.X, result.Y, result.Z};
}

// The layer of a channel keyed with one value per member at 0 s.
YFCurveNode* KeyedLayer(YFCurveNode* node, int id, std::vector<double> values)
{
    node->CreateLayerAt(id);
    YFCurveNode* layer = node->LayerGet(id);
    KeyAt(layer, 0, values);
    return layer;
}

} // namespace

TEST(YFCurveNodeEval, TransformLayoutAndLayersByType)
{
    NodePtr transform(MakeTransform());
    KeyAt(transform.get(), 0, {1, 2, 3, 10, 20, 30, 2, 3, 4});
    const YTime t = Seconds(0);
    ExpectValues(GeneralValues(transform.get(), t), {1, 2, 3, 10, 20, 30, 2, 3, 4});
    double plain[9];
    EXPECT_EQ(transform->Evaluate(plain, t) - plain, 9);

    struct Case
    {
        int channel; // 0 T, 1 R, 2 S
        std::vector<double> layer;
        std::vector<double> expected;
    };
    const double base[3] = {10, 20, 30};
    const double up[3] = {0, 0, 90};
    const std::vector<double> composed = Compose(base, up);
    const Case cases[] = {
        {0, {1, 1, 1}, {2, 3, 4, 10, 20, 30, 2, 3, 4}},
        {2, {2, 2, 2}, {1, 2, 3, 10, 20, 30, 4, 6, 8}},
        {2, {1, 1, 1}, {1, 2, 3, 10, 20, 30, 2, 3, 4}},
        {1, {0, 0, 90}, {1, 2, 3, composed[0], composed[1], composed[2], 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channel);
        NodePtr copy(transform->Clone(false));
        KeyedLayer(copy->Get(c.channel), 1, c.layer);
        ExpectValues(GeneralValues(copy.get(), t), c.expected);
        // The raw values of the layer alone.
        double out[3];
        EXPECT_EQ(copy->Get(c.channel)->EvaluateSpecificLayer(out, t, 1) - out, 3);
        ExpectValues(std::vector<double>(out, out + 3), c.layer);
        EXPECT_EQ(copy->Get(c.channel)->EvaluateSpecificLayer(out, t, 2), out);
    }

    // Two layers: the upper ones are combined before they meet the base.
    YFCurveNode* translation = transform->Get(0);
    KeyedLayer(translation, 1, {1, 1, 1});
    KeyedLayer(translation, 4, {10, 0, 0});
    ExpectValues(GeneralValues(translation, t), {12, 3, 4});
}

TEST(YFCurveNodeEval, EulerLayerIsAMatrixProductNotASum)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    KeyAt(r.get(), 0, {90, 0, 0});
    KeyedLayer(r.get(), 1, {0, 0, 90});
    const double a[3] = {90, 0, 0}, b[3] = {0, 0, 90};
    const std::vector<double> expected = Compose(a, b);
    ExpectValues(GeneralValues(r.get(), Seconds(0)), expected);
    EXPECT_GT(std::fabs(expected[0] - 90) + std::fabs(expected[2] - 90), 1.0);
}

TEST(YFCurveNodeEval, QuaternionNodesWriteEulerAngles)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetLayerType(4);
    const double s = std::sqrt(0.5);
    struct Case
    {
        std::vector<double> quaternion;
        std::vector<double> angles;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{0, 0, s, s}, {0, 0, 90}},
        {{0, 0, 2 * s, 2 * s}, {0, 0, 90}}, // not normalised
    };
    for (const Case& c : cases)
    {
        KeyAt(r.get(), 0, c.quaternion);
        ExpectValues(GeneralValues(r.get(), Seconds(0)), c.angles, 1e-5);
    }

    // A quaternion layer multiplies in: 90 about Z twice.
    YFCurveNode* layer = KeyedLayer(r.get(), 1, {0, 0, s, s});
    ExpectValues(GeneralValues(r.get(), Seconds(0)), {0, 0, 180}, 1e-5);
    // The layer alone gives its four components; a rotation node then a scaling one keep order.
    ExpectValues(GeneralValues(layer, Seconds(0)), {0, 0, s, s});
    NodePtr parent(new YFCurveNode("P", "", nullptr));
    parent->Add(r.release());
    YFCurveNode* scaling = MakeChannel("S", YDataTypeLclScaling::DataType);
    parent->Add(scaling);
    KeyAt(scaling, 0, {5, 6, 7});
    ExpectValues(GeneralValues(parent.get(), Seconds(0)), {0, 0, 180, 5, 6, 7}, 1e-5);
}

TEST(YFCurveNodeEval, QuaternionInterpolationOfRotationNodes)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetUseQuaternion(true);
    KeyAt(r.get(), 0, {0, 0, 0});
    // One X key: plain Euler evaluation.
    ExpectValues(GeneralValues(r.get(), Seconds(0.5)), {0, 0, 0});
    KeyAt(r.get(), 1, {0, 0, 90});
    KeyAt(r.get(), 2, {0, 0, 180});
    KeyAt(r.get(), 3, {0, 0, 200});

    // On a key: the plain Euler values there.
    ExpectValues(GeneralValues(r.get(), Seconds(1)), {0, 0, 90}, 1e-5);

    // A rotation about Z alone stays about Z, between the keys around it, for every tangent mode.
    struct Case
    {
        const char* name;
        unsigned interpolation;
        unsigned mode;
    };
    const Case cases[] = {
        {"auto", kCubic, kAuto}, {"tcb", kCubic, kTcb}, {"user", kCubic, kUser}, {"linear", kLinear, kAuto}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int axis = 0; axis < 3; ++axis)
        {
            YFCurve* curve = r->Get(axis)->FCurveGet();
            for (int k = 0; k < curve->KeyGetCount(); ++k)
            {
                curve->KeySetInterpolation(k, c.interpolation);
                curve->KeySetTangeantMode(k, c.mode);
            }
        }
        double previous = 0;
        for (double seconds = 0.1; seconds < 2.95; seconds += 0.1)
        {
            const std::vector<double> angles = GeneralValues(r.get(), Seconds(seconds));
            ASSERT_EQ(angles.size(), 3u);
            EXPECT_NEAR(angles[0], 0, 1e-6);
            EXPECT_NEAR(angles[1], 0, 1e-6);
            const double z = angles[2] < -1 ? angles[2] + 360 : angles[2];
            EXPECT_GT(z, previous - 1e-6) << seconds;
            previous = z;
        }
    }
    // A linear segment blends the quaternions and normalises: a quarter of the way is not a
    // quarter of the angle.
    ExpectValues(GeneralValues(r.get(), Seconds(0.5)), {0, 0, 45}, 1e-6);
    const double half = std::sqrt(0.5);
    const double quarter = 2 * std::atan2(0.25 * half, 0.75 + 0.25 * half) * 180 / M_PI;
    ExpectValues(GeneralValues(r.get(), Seconds(0.25)), {0, 0, quarter}, 1e-6);
    // Candidate evaluation drops the curves' candidates and records the angles on the children.
    r->Get(2)->FCurveGet()->CandidateSet(Seconds(0.5), 7.0);
    ExpectValues(GeneralValues(r.get(), Seconds(0.5), true), {0, 0, 45}, 1e-6);
    EXPECT_FALSE(r->Get(2)->FCurveGet()->IsCandidate());
    EXPECT_TRUE(r->Get(2)->IsCandidate());
}

// Rotations about several axes: approaching a key from either side gives the key's rotation, so
// the segments are built relative to the right key and joined back in the right order.
TEST(YFCurveNodeEval, QuaternionInterpolationMeetsTheKeys)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetUseQuaternion(true);
    KeyAt(r.get(), 0, {0, 0, 0});
    KeyAt(r.get(), 1, {90, 30, 45});
    KeyAt(r.get(), 2, {40, 60, 90});
    KeyAt(r.get(), 3, {10, 20, 30});
    for (const unsigned mode : {kAuto, kTcb, kUser})
    {
        SCOPED_TRACE(mode);
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 4; ++k)
                r->Get(axis)->FCurveGet()->KeySetTangeantMode(k, mode);
        for (double key : {1.0, 2.0})
        {
            const std::vector<double> at = GeneralValues(r.get(), Seconds(key));
            ExpectValues(GeneralValues(r.get(), Seconds(key - 1e-5)), at, 0.01);
            ExpectValues(GeneralValues(r.get(), Seconds(key + 1e-5)), at, 0.01);
        }
    }
}

TEST(YFCurveNodeEval, TimeWarpMapsTheTime)
{
    NodePtr node(YFCurveNodeCreate("V", YDataTypeNumber::DataType));
    node->CreateFCurve();
    Fill(*node->FCurveGet(), {{0, 0, kLinear}, {10, 10, kLinear}});
    YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
    warp->CreateFCurve();
    Fill(*warp->FCurveGet(), {{0, 0, kLinear}, {10, 20, kLinear}}); // twice as fast
    node->TimeWarpSet(warp);
    ExpectValues(GeneralValues(node.get(), Seconds(3)), {6}, 1e-4);
    double out[1];
    node->Evaluate(out, Seconds(3)); // plain evaluation ignores the warp
    EXPECT_NEAR(out[0], 3, 1e-4);

    // Warps that warp each other map the time once each instead of recursing forever.
    warp->TimeWarpSet(node.get());
    EXPECT_EQ(GeneralValues(node.get(), Seconds(1)).size(), 1u);
}

TEST(YFCurveNodeEval, CandidateCache)
{
    NodePtr t(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(t.get(), 0, {1, 2, 3});
    KeyAt(t.get(), 1, {4, 5, 6});
    ExpectValues(GeneralValues(t.get(), Seconds(1), true), {4, 5, 6});
    EXPECT_TRUE(t->IsCandidate());
    // A second candidate evaluation at that time answers from the cache, without the curves.
    t->Get(0)->FCurveGet()->KeySetValue(1, 40.0f);
    ExpectValues(GeneralValues(t.get(), Seconds(1), true), {4, 5, 6});
    ExpectValues(GeneralValues(t.get(), Seconds(1), false), {40, 5, 6});
    ExpectValues(GeneralValues(t.get(), Seconds(0), true), {1, 2, 3});

    // A quaternion node keeps its three angles.
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetLayerType(4);
    const double s = std::sqrt(0.5);
    KeyAt(r.get(), 0, {0, 0, s, s});
    ExpectValues(GeneralValues(r.get(), Seconds(0), true), {0, 0, 90}, 1e-5);
    r->Get(3)->FCurveGet()->KeySetValue(0, 0.0f);
    ExpectValues(GeneralValues(r.get(), Seconds(0), true), {0, 0, 90}, 1e-5);

    // A node whose output the cache cannot hold is evaluated every time.
    NodePtr transform(MakeTransform());
    KeyAt(transform.get(), 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ExpectValues(GeneralValues(transform.get(), Seconds(0), true), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ExpectValues(GeneralValues(transform.get(), Seconds(0), true), {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(YFCurveNodeEval, CandidatesOfTheCurvesTakePart)
{
    NodePtr t(MakeChannel("T", YDataTypeLclTranslation::DataType));
    YFCurveNode* layer = KeyedLayer(t.get(), 1, {0, 0, 0});
    KeyAt(t.get(), 0, {1, 2, 3});
    layer->Get(1)->FCurveGet()->CandidateSet(Seconds(0), 10.0);
    ExpectValues(GeneralValues(t.get(), Seconds(0)), {1, 2, 3});
    ExpectValues(GeneralValues(t.get(), Seconds(0), true), {1, 12, 3});
    double out[3];
    t->CandidateEvaluateSpecificLayer(out, Seconds(0), 1);
    EXPECT_EQ(out[1], 10.0);
}

// Layers and warps of more values than the fixed buffers hold: the first four combine and nothing
// is written past a buffer (the sanitizer watches).
TEST(YFCurveNodeEval, TreesLargerThanTheBuffers)
{
    NodePtr wide(YFCurveNodeCreate("Wide", YDataTypeMatrix::DataType, 1));
    for (int i = 0; i < 6; ++i)
        wide->Add(YFCurveNodeCreate("M", YDataTypeNumber::DataType));
    wide->CreateFCurve();
    KeyAt(wide.get(), 0, {1, 1, 1, 1, 1, 1});
    KeyedLayer(wide.get(), 1, {1, 1, 1, 1, 1, 1});
    ExpectValues(GeneralValues(wide.get(), Seconds(0)), {2, 2, 2, 2, 1, 1});

    YFCurveNode* warp = MakeChannel("Warp", YDataTypeLclTranslation::DataType);
    KeyAt(warp, 0, {2, 5, 5});
    wide->TimeWarpSet(warp);
    ExpectValues(GeneralValues(wide.get(), Seconds(0)), {2, 2, 2, 2, 1, 1});

    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetLayerType(4);
    for (int i = 0; i < 3; ++i)
        r->Add(YFCurveNodeCreate("Extra", YDataTypeNumber::DataType));
    r->CreateFCurve();
    const std::vector<double> angles = GeneralValues(r.get(), Seconds(0));
    EXPECT_EQ(angles.size(), 3u);
}

// Hints carried from call to call give the values of calls without them.
TEST(YFCurveNodeEval, HintsChangeNoValue)
{
    NodePtr transform(MakeTransform());
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-100, 100);
    for (int k = 0; k < 40; ++k)
    {
        std::vector<double> values(9);
        for (double& v : values)
            v = value(rng);
        KeyAt(transform.get(), k * 0.5, values);
    }
    KeyedLayer(transform->Get(0), 1, {1, 2, 3});
    transform->Get(1)->SetUseQuaternion(true);
    int hint = 0;
    for (double seconds = -1; seconds < 21; seconds += 0.37)
    {
        const std::vector<double> withHint = GeneralValues(transform.get(), Seconds(seconds), false, &hint);
        const std::vector<double> without = GeneralValues(transform.get(), Seconds(seconds));
        EXPECT_EQ(withHint, without) << seconds;
    }
}
