// Curve node candidates: the layer values of a total candidate by layer type, candidates on keyless
// channels, specific candidates and the layers they create, keying into a layer (time warps, Euler
// continuity, neutral keys), quaternion nodes, candidate states, and listeners that destroy the node.
#include "fcurve/tests/yfcurvelayertest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// Interpolation first, tangent mode second: Key passes the two entries in that order.
constexpr unsigned kKeyOptions[] = {kCubic, kAuto};

// The library call writes into a plain buffer and returns the position after the last value
// written, so the vector's length is the channel count (3 for translation, 4 would also fit). The
// candidate's time comes back through the time reference.
std::vector<double> GetSpecific(YFCurveNode* node, int layerId, YTime& time)
{
    double out[8];
    double* end = node->CandidateGetSpecificLayer(out, time, layerId);
    return std::vector<double>(out, end);
}

// Unlike GetSpecific, this evaluates the layer at a given time instead of asking for its
// candidate, so it shows what really landed in the layer's curves or their defaults.
std::vector<double> LayerValues(YFCurveNode* node, int layerId, double seconds)
{
    double out[8];
    double* end = node->EvaluateSpecificLayer(out, Seconds(seconds), layerId);
    return std::vector<double>(out, end);
}

// With the default infinite time, keying falls back to the time stored with the candidate. A
// neutral key set without a prior candidate therefore has to be given a time explicitly.
int Key(YFCurveNode* node, int layerId, bool neutral, YTime time = YTime::kPlusInfinity)
{
    return node->CandidateKey(nullptr, layerId, nullptr, neutral, kKeyOptions[0], kKeyOptions[1], false,
                              false, time, 0.0);
}

// The quaternion product of the layers' rotations in chain order, as a rotation matrix.
std::vector<double> QuaternionMatrix(const double* q)
{
    YgeRMatrix m;
    YmQtoR(m.mData, q);
    // The 3x3 rotation part of a 4x4 matrix: entries 3, 7 and 11 belong to the fourth column and
    // are skipped, as is the last row.
    return {m.mData[0], m.mData[1], m.mData[2], m.mData[4], m.mData[5],
            m.mData[6], m.mData[8], m.mData[9], m.mData[10]};
}

} // namespace

TEST(YFCurveNodeCandidate, LayerValuesOfATotalCandidate)
{
    NodePtr translation(Layered("T", YDataTypeLclTranslation::DataType, {{0, {2, 0, 0}}, {1, {1, 0, 0}}}));
    NodePtr scaling(Layered("S", YDataTypeLclScaling::DataType, {{0, {5, 5, 5}}, {1, {2, 2, 2}}}));
    struct Case
    {
        YFCurveNode* node;
        int layer;
        // The total is what all layers together should give; expected is what the asked layer must
        // hold while the others keep their values. Translation: 5 - 2 = 3 for layer 1 and 5 - 1 =
        // 4 for layer 0, while missing layer 7 gets 5 - 2 - 1 = 2. Scaling divides: 6 / 2 = 3, and
        // 10, 0, 5 over 5 gives 2, 0, 1.
        std::vector<double> total, expected;
    };
    const Case cases[] = {
        {translation.get(), 1, {5, 0, 0}, {3, 0, 0}}, {translation.get(), 0, {5, 0, 0}, {4, 0, 0}},
        {translation.get(), 7, {5, 0, 0}, {2, 0, 0}}, // a missing layer: every layer counts
        {scaling.get(), 0, {6, 6, 6}, {3, 3, 3}},     {scaling.get(), 1, {10, 0, 5}, {2, 0, 1}},
    };
    for (const Case& c : cases)
    {
        double out[4];
        ASSERT_EQ(c.node->ComputeCandidateForLayer(out, c.total.data(), Seconds(0), c.layer), 3);
        ExpectNearValues(out, c.expected, 1e-12);
    }
}

// Rotation layers: the layer's rotation between those below and above it makes the total, in the
// node's rotation order for Euler nodes and by quaternion products for quaternion nodes.
TEST(YFCurveNodeCandidate, RotationLayerValuesRecomposeTheTotal)
{
    const double total[3] = {21, -33, 144};
    for (int order : {0, 4, 9})
    {
        SCOPED_TRACE(order);
        // Layer 2 sits between other layers, so the rotations below it and the one above it must
        // be taken off on their proper sides. With the first or last layer, a mix-up of sides
        // could go unnoticed.
        NodePtr node(Layered("R", YDataTypeLclRotation::DataType,
                             {{0, {10, 20, 30}}, {1, {1, 2, 3}}, {2, {-40, 15, 70}}, {3, {5, -80, 33}}}));
        node->SetRotationOrder(order);
        double layer[3];
        ASSERT_EQ(node->ComputeCandidateForLayer(layer, total, Seconds(0), 2), 3);
        YgeRMatrix product;
        // Rebuilds the whole chain from the base upwards, using the computed angles in place of
        // layer 2's own. LayerGet without an id steps to the next layer and ends the loop with
        // null.
        for (YFCurveNode* l = node.get(); l; l = l->LayerGet())
        {
            double angles[3];
            if (l->GetLayerId() == 2)
                std::copy(layer, layer + 3, angles);
            else
                l->EvaluateSpecificLayer(angles, Seconds(0), l->GetLayerId());
            YmRR(product.mData, product.mData, RotationOfAngles(angles, order).mData);
        }
        double angles[3];
        AnglesOfRotation(angles, product, order);
        // Matrices are compared, not angles, because different Euler triples can describe the same
        // rotation.
        ExpectNearValues(MatrixOf(angles, order).data(), MatrixOf(total, order), 1e-9);
    }

    // The layer values here are quaternions with the real part last, but the total handed in is
    // still three Euler angles; the count returned is therefore 4, not 3. Comparing matrices at
    // the end also makes q and -q count as equal.
    NodePtr quaternion(Layered("R", YDataTypeLclRotation::DataType,
                               {{0, {0.5, 0.5, 0.5, 0.5}}, {1, {0, 0, 0, 1}}, {2, {0, 1, 0, 0}}}, true,
                               YFCurveNode::eLAYER_QUATERNION_ROTATION));
    double q[4];
    ASSERT_EQ(quaternion->ComputeCandidateForLayer(q, total, Seconds(0), 1), 4);
    double product[4] = {0, 0, 0, 1};
    for (YFCurveNode* l = quaternion.get(); l; l = l->LayerGet())
    {
        double own[4];
        if (l->GetLayerId() == 1)
            std::copy(q, q + 4, own);
        else
            l->EvaluateSpecificLayer(own, Seconds(0), l->GetLayerId());
        YmQQ(product, product, own);
    }
    ExpectNearValues(QuaternionMatrix(product).data(), MatrixOf(total), 1e-9);
}

TEST(YFCurveNodeCandidate, KeylessChannelsTakeTheValueAsDefault)
{
    // The last argument leaves the channels without keys, so that their values come from the curve
    // defaults alone.
    NodePtr node(Layered("T", YDataTypeLclTranslation::DataType, {{1, {1, 1, 1}}}, false));
    KeyAt(node->LayerGet(1)->Get(1), 0, {4}); // Y has a key on layer 1
    node->Get(2)->FCurveGet()->SetValue(0.5f);
    const double total[3] = {5, 6, 7};
    // CandidateSet returns the input pointer moved past the values it read, which is why the
    // difference is the channel count.
    EXPECT_EQ(node->CandidateSet(Seconds(2), total, 1) - total, 3);

    EXPECT_EQ(node->KeyGetCount(true), 1); // nothing keyed
    double x[3];
    node->LayerGet(1)->GetValue(x);
    // Layer 1 gets the total less the base layer: X is 5 - 0 = 5 and Z is 7 - 0.5 = 6.5, both
    // written to the defaults.
    ExpectNearValues(x, {5, 1, 6.5}, 0.0); // Y keeps its default: it is keyed
    EXPECT_TRUE(node->IsCandidate());
    double cached[4];
    YTime time;
    node->CandidateGetTotalCandidate(cached, time);
    ExpectNearValues(cached, {5, 6, 7}, 0.0);
    EXPECT_EQ(time, Seconds(2));
    EXPECT_EQ(node->CandidateGet(x) - x, 3);

    // Clearing keeps the values and drops the time.
    node->CandidateClear(0, true);
    EXPECT_FALSE(node->IsCandidate());
    node->CandidateGetTotalCandidate(cached, time);
    ExpectNearValues(cached, {5, 6, 7}, 0.0);
    EXPECT_EQ(time, YTime::kPlusInfinity);
    // With no candidate set, nothing is written and the pointer comes back unmoved; before the
    // clear it had moved by 3.
    EXPECT_EQ(node->CandidateGet(x), x);
}

TEST(YFCurveNodeCandidate, SpecificCandidatesCreateTheirLayerInPlace)
{
    NodeRecorder recorder;
    NodePtr node(Layered("T", YDataTypeLclTranslation::DataType, {{3, {0, 0, 0}}}));
    // Attached only after the node is built, so that the recorder sees just the layers created by
    // the calls below.
    recorder.Attach(node.get());
    const double values[3] = {1, 2, 3};
    EXPECT_EQ(node->CandidateSetSpecificLayer(Seconds(1), values, 2) - values, 3);
    EXPECT_EQ(node->CandidateSetSpecificLayer(Seconds(1), values, 5) - values, 3);
    std::vector<int> ids;
    for (YFCurveNode* l = node.get(); l; l = l->LayerGet())
        ids.push_back(l->GetLayerId());
    // Layer 2 is linked in before the existing layer 3 and layer 5 goes to the end: the chain
    // stays sorted by id whatever the order of creation.
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(recorder.events.size(), 4u); // two layer events for each creation
    for (const auto& e : recorder.events)
        EXPECT_EQ(e.type, YFCurveNodeEvent::eLAYER);

    YTime time;
    for (int id : {2, 5})
    {
        EXPECT_EQ(GetSpecific(node.get(), id, time), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(time, Seconds(1));
        EXPECT_EQ(LayerValues(node.get(), id, 9), (std::vector<double>{1, 2, 3})); // keyless: the defaults
    }
    EXPECT_EQ(GetSpecific(node.get(), 4, time), (std::vector<double>{0, 0, 0})); // neutral
}

TEST(YFCurveNodeCandidate, TheTotalCandidateIsDerivedForALayerOnDemand)
{
    NodePtr node(Layered("S", YDataTypeLclScaling::DataType, {{0, {2, 2, 2}}, {1, {3, 3, 3}}}));
    const double total[3] = {12, 6, 3};
    node->CandidateSet(Seconds(0), total);
    YTime time;
    // Layer 0 takes the total divided by layer 1, set on its curves' candidates.
    EXPECT_EQ(GetSpecific(node.get(), 0, time), (std::vector<double>{4, 2, 1}));
    EXPECT_EQ(time, Seconds(0));
    EXPECT_TRUE(node->IsCandidate());

    NodePtr single(Layered("S", YDataTypeLclScaling::DataType, {{0, {2, 2, 2}}}));
    single->CandidateSet(Seconds(0), total);
    // With only layer 0 present, the missing layer would have to supply the rest: 12 / 2 = 6, 6 /
    // 2 = 3 and 3 / 2 = 1.5.
    EXPECT_EQ(GetSpecific(single.get(), 1, time), (std::vector<double>{6, 3, 1.5})); // missing layer 1
}

TEST(YFCurveNodeCandidate, KeyingCandidatesIntoALayer)
{
    struct Case
    {
        const char* name;
        YDataType* type;
        std::vector<LayerSpec> layers;
        std::vector<double> total;
        bool neutral;
        // The layer's share of the total, as in 5 - 2 = 3 or 2 / 4 = 0.5. For Euler angles, the
        // turn nearest the existing key wins: 5 degrees becomes 365, which is 15 away from 350
        // instead of 345. Neutral keys ignore the layer's values and give 0 for additive and 1 for
        // multiplicative layers.
        std::vector<double> keyed; // layer 1 at 0.5 s
    };
    const Case cases[] = {
        {"additive",
         YDataTypeLclTranslation::DataType,
         {{0, {2, 0, 0}}, {1, {1, 0, 0}}},
         {5, 0, 0},
         false,
         {3, 0, 0}},
        {"multiplicative",
         YDataTypeLclScaling::DataType,
         {{0, {2, 4, 1}}, {1, {1, 1, 1}}},
         {6, 2, 3},
         false,
         {3, 0.5, 3}},
        {"Euler next to the layer's angles",
         YDataTypeLclRotation::DataType,
         {{1, {350, 0, 0}}},
         {5, 0, 0},
         false,
         {365, 0, 0}},
        {"neutral additive", YDataTypeLclTranslation::DataType, {{1, {1, 2, 3}}}, {}, true, {0, 0, 0}},
        {"neutral multiplicative", YDataTypeLclScaling::DataType, {{1, {2, 2, 2}}}, {}, true, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node(Layered("N", c.type, c.layers));
        if (!c.total.empty()) node->CandidateSet(Seconds(0.5), c.total.data());
        // Neutral cases set no candidate, so they pass the time; the others rely on the
        // candidate's 0.5 s.
        EXPECT_EQ(Key(node.get(), 1, c.neutral, c.neutral ? Seconds(0.5) : YTime::kPlusInfinity), 0);
        for (int i = 0; i < 3; ++i)
        {
            YFCurve* curve = node->LayerGet(1)->Get(i)->FCurveGet();
            // One key comes from Layered and the second from the keying. This is an ASSERT because
            // the lines below read key 1.
            ASSERT_EQ(curve->KeyGetCount(), 2);
            EXPECT_EQ(curve->KeyGetTime(1), Seconds(0.5));
            EXPECT_NEAR(curve->KeyGetValue(1), c.keyed[static_cast<std::size_t>(i)], 1e-5);
        }
        EXPECT_FALSE(node->IsCandidate()); // every candidate is cleared
        EXPECT_FALSE(node->LayerGet(1)->Get(0)->FCurveGet()->IsCandidate());
        // Rotation is left out since its keyed angles may differ from the total by full turns;
        // neutral cases have no total to compare with.
        if (!c.neutral && c.type != YDataTypeLclRotation::DataType)
            ExpectNearValues(GeneralValues(node.get(), Seconds(0.5)).data(), c.total, 1e-5);
    }
}

// A warped node keys at the warped time once, whether the caller gives the time or the candidate's
// own time is used; without a candidate time nothing is keyed.
TEST(YFCurveNodeCandidate, KeyingThroughATimeWarp)
{
    for (bool givenTime : {false, true})
    {
        SCOPED_TRACE(givenTime);
        NodePtr node(Layered("T", YDataTypeLclTranslation::DataType, {{0, {1, 1, 1}}, {1, {0, 0, 0}}}));
        YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
        warp->CreateFCurve();
        // The warp doubles time, so 0.5 s maps to 1 s. Applying it twice would put the key at 2 s,
        // and not at all would leave it at 0.5 s.
        Fill(*warp->FCurveGet(), {{0, 0, kLinear}, {10, 20, kLinear}});
        node->TimeWarpSet(warp);
        const double total[3] = {4, 5, 6};
        node->CandidateSet(Seconds(0.5), total);
        Key(node.get(), 1, false, givenTime ? Seconds(0.5) : YTime::kPlusInfinity);
        YFCurve* x = node->LayerGet(1)->Get(0)->FCurveGet();
        ASSERT_EQ(x->KeyGetCount(), 2);
        EXPECT_EQ(x->KeyGetTime(1), Seconds(1.0));
        EXPECT_NEAR(x->KeyGetValue(1), 3.0, 1e-6);
        // Evaluation goes through the same warp, so asking at 0.5 s reads the key at 1 s and
        // returns the full total.
        ExpectNearValues(GeneralValues(node.get(), Seconds(0.5)).data(), {4, 5, 6}, 1e-5);
    }
    NodePtr node(Layered("T", YDataTypeLclTranslation::DataType, {{1, {0, 0, 0}}}));
    Key(node.get(), 1, false);
    // The three keys are those Layered put on layer 1, one for each channel; the count is
    // unchanged by the call.
    EXPECT_EQ(node->KeyGetCount(true), 3);
}

TEST(YFCurveNodeCandidate, QuaternionNodesHoldAnglesAndKeyQuaternions)
{
    NodePtr node(
        Layered("R", YDataTypeLclRotation::DataType, {}, true, YFCurveNode::eLAYER_QUATERNION_ROTATION));
    KeyAt(node.get(), 0, {0, 0, 0, 1});
    const double angles[3] = {30, 40, 50};
    EXPECT_EQ(node->CandidateSet(Seconds(1), angles) - angles, 3);
    double q[4];
    QuaternionOfAnglesXYZ(q, angles);
    // The node takes three angles, but each of its four curves holds one quaternion component as
    // its candidate.
    for (int i = 0; i < 4; ++i)
    {
        double component;
        EXPECT_EQ(node->Get(i)->CandidateGet(&component) - &component, 1);
        EXPECT_NEAR(component, q[i], 1e-12);
    }
    double got[4];
    EXPECT_EQ(node->CandidateGet(got) - got, 3);
    // The zero tolerance matters: the angles come back exactly as they were set, not converted
    // back from the quaternion.
    ExpectNearValues(got, {30, 40, 50}, 0.0);
    ExpectNearValues(GeneralValues(node.get(), Seconds(1), true).data(), {30, 40, 50}, 0.0); // from the cache

    Key(node.get(), 0, false);
    EXPECT_EQ(node->Get(3)->FCurveGet()->KeyGetCount(), 2);
    // Now the angles are derived from the keyed quaternion, so rounding calls for a looser
    // tolerance than above.
    ExpectNearValues(GeneralValues(node.get(), Seconds(1)).data(), {30, 40, 50}, 1e-4);
}

TEST(YFCurveNodeCandidate, CandidateStatesRoundTripAndRemoveLayers)
{
    NodePtr root(new YFCurveNode("Root", "Root", nullptr));
    for (int i = 0; i < 6; ++i)
        root->Add(Layered("C", nullptr, {{2, {0}}, {5, {0}}}));
    for (int i = 0; i < 6; ++i)
    {
        const double v = i + 1;
        root->Get(i)->CandidateSet(Seconds(1), &v);
        // Set straight on the layer's curve, with its own time and a value ten times the node's,
        // so that a state mixing up children, layers or curves would show: child 2 must give back
        // 3 and 30.
        root->Get(i)->LayerGet(5)->FCurveGet()->CandidateSet(Seconds(2), 10 * v);
    }
    YFCurveNodeCandidateState state;
    root->GetCandidateState(state);
    state.Dump(0);
    ASSERT_EQ(state.mSubStates.size(), 6u);

    // The clear drops every candidate first, so whatever is found afterwards was put back by the
    // saved state.
    root->CandidateClear(0, true);
    EXPECT_FALSE(root->Get(0)->IsCandidate());
    root->SetCandidateState(state, false);
    for (int i = 0; i < 6; ++i)
    {
        YFCurveNode* child = root->Get(i);
        EXPECT_TRUE(child->IsCandidate()) << i;
        double v;
        child->CandidateGet(&v);
        EXPECT_EQ(v, i + 1);
        EXPECT_EQ(child->LayerGet(5)->FCurveGet()->CandidateGet(), 10.0f * (i + 1));
        EXPECT_NE(child->LayerGet(2), nullptr); // sub-states never remove layers
    }

    // Layers 0, 2, 5 against a state with layers 0 and 5: layer 2 goes.
    NodePtr node(Layered("T", YDataTypeLclTranslation::DataType, {{2, {0, 0, 0}}, {5, {0, 0, 0}}}));
    NodePtr model(Layered("T", YDataTypeLclTranslation::DataType, {{5, {0, 0, 0}}}));
    YFCurveNodeCandidateState layers;
    model->GetCandidateState(layers);
    // The state records which layers the model had even though no candidate was set on it; the
    // true argument lets layers absent from the state be removed, where the call above passed
    // false.
    node->SetCandidateState(layers, true);
    std::vector<int> ids;
    for (YFCurveNode* l = node.get(); l; l = l->LayerGet())
        ids.push_back(l->GetLayerId());
    EXPECT_EQ(ids, (std::vector<int>{0, 5}));
}

namespace
{

void DestroyOnLayerEvent(YFCurveNode* node, YFCurveNodeEvent* event, void* data)
{
    auto* recorder = static_cast<NodeRecorder*>(data);
    // Recorded before Destroy is called, so the layer event comes ahead of the destroy event that
    // arrives through this same callback. The type is tested as a bit mask.
    recorder->events.push_back({event->mType, event->mCount});
    if (event->mType & YFCurveNodeEvent::eLAYER) node->Destroy();
}

} // namespace

// A listener that destroys the node when keying creates a layer: the keying finishes first.
TEST(YFCurveNodeCandidate, AListenerMayDestroyTheNodeWhileItIsKeyed)
{
    NodeRecorder recorder;
    // A raw pointer on purpose: the callback destroys the node, and a NodePtr would release it a
    // second time.
    YFCurveNode* node = Layered("T", YDataTypeLclTranslation::DataType, {});
    node->CallbackRegister(&DestroyOnLayerEvent, &recorder);
    const double total[3] = {1, 2, 3};
    node->CandidateSet(Seconds(0), total);
    // Layer 3 does not exist yet, so keying creates it and sets off the callback in the middle of
    // the call. The node must not be touched after this line; only the recorder, which outlives
    // it, is read.
    Key(node, 3, false);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back().type, YFCurveNodeEvent::eDESTROY);
}
