// Layer value composition and solving: value sets combined and inverted by layer type, layered
// evaluation over a chain or a list of layers, the split of a chain around a target layer, solves
// that give back the wanted values, and direction alignment.
#include "fcurve/tests/yfcurvelayertest.h"
#include "fcurve/yfcurvelayers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// Runs tables of small layered channels through the composing, evaluating, splitting and solving
// functions and compares the results with hand-computed numbers. Composition and inversion are
// checked first because the later steps rest on them: a solve needs the layers below and above its
// target, which the split supplies, and its result is checked by composing the chain again.
// Buffers are mostly preset with neutral or marker values, so an output left unwritten shows up as
// a mismatch. Each table row runs under its own trace or node, and the NodePtr holders keep the
// nodes alive for the whole test.
YFCurveNode* TranslationNode()
{
    return MakeChannel("T", YDataTypeLclTranslation::DataType);
}

// Keeps the array's order, so comparing the ids also checks the order in which the layers were
// collected.
std::vector<int> IdsOf(const YArrayTemplate<YFCurveNode*>& nodes)
{
    std::vector<int> ids;
    for (int i = 0; i < nodes.GetCount(); ++i)
        ids.push_back(nodes[i]->GetLayerId());
    return ids;
}

} // namespace

TEST(YFCurveLayers, CompositionAndInverseByLayerType)
{
    NodePtr translation(TranslationNode());
    NodePtr scaling(MakeChannel("S", YDataTypeLclScaling::DataType));
    NodePtr rotation(MakeChannel("R", YDataTypeLclRotation::DataType));
    NodePtr quaternion(MakeChannel("R", YDataTypeLclRotation::DataType));
    // Switching to this type gives the channel a fourth child, W, so its value sets hold four
    // numbers instead of three.
    quaternion->SetLayerType(YFCurveNode::eLAYER_QUATERNION_ROTATION);
    NodePtr leaf(new YFCurveNode("V", "V", nullptr, YFCurveNode::eLAYER_MULTIPLICATIVE));
    // A node without children counts as one value only once it has a curve; before this call
    // GetZeroValues would return 0 for it.
    leaf->CreateFCurve();

    struct Case
    {
        const char* name;
        YFCurveNode* node;
        std::vector<double> p, q, composed, inverseOfP;
    };
    // The inverse depends on the type: 2 becomes -2 when added, 0.5 when multiplied, and a unit
    // quaternion has x, y and z negated with w, stored last, kept.
    const Case cases[] = {
        {"additive", translation.get(), {1, 2, 3}, {10, 20, 30}, {11, 22, 33}, {-1, -2, -3}},
        {"multiplicative", scaling.get(), {2, 3, 4}, {0.5, 2, 0.25}, {1, 6, 1}, {0.5, 1.0 / 3, 0.25}},
        {"own curve only", leaf.get(), {2}, {0.25}, {0.5}, {0.5}},
        {"Euler", rotation.get(), {0, 0, 30}, {0, 0, 45}, {0, 0, 75}, {0, 0, -30}},
        {"quaternion",
         quaternion.get(),
         {0.5, 0.5, 0.5, 0.5},
         {0, 0, 0, 1},
         {0.5, 0.5, 0.5, 0.5},
         {-0.5, -0.5, -0.5, 0.5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Four slots fit the largest set used here, the quaternion; -7 appears in no expected row,
        // so a skipped write is caught.
        double result[4] = {-7, -7, -7, -7};
        ASSERT_TRUE(AddValuesAlongLayerType(c.node, result, c.p.data(), c.q.data()));
        ExpectNearValues(result, c.composed, 1e-12);
        ASSERT_TRUE(InverseValuesAlongLayerType(c.node, result, c.p.data()));
        ExpectNearValues(result, c.inverseOfP, 1e-12);
        // In place, and a value composed with its inverse is neutral.
        std::vector<double> v = c.p;
        InverseValuesAlongLayerType(c.node, v.data(), v.data());
        AddValuesAlongLayerType(c.node, v.data(), c.p.data(), v.data());
        double neutral[4];
        // The returned count sizes the comparison, so the same lines serve one, three and four
        // values.
        const int n = c.node->GetZeroValues(neutral);
        ExpectNearValues(v.data(), std::vector<double>(neutral, neutral + n), 1e-12);
    }

    // Any angles composed with their inverse give no rotation.
    const double angles[3] = {37, -61, 122};
    // With several axes turning, the inverse is not simply the three angles negated, because
    // rotations do not commute; the single-axis row above cannot show this.
    double inverse[3], back[3];
    InverseValuesAlongLayerType(rotation.get(), inverse, angles);
    AddValuesAlongLayerType(rotation.get(), back, angles, inverse);
    ExpectNearValues(back, {0, 0, 0}, 1e-12);
}

TEST(YFCurveLayers, OtherTypesAndLongerSetsAreRefused)
{
    NodePtr other(TranslationNode());
    other->SetLayerType(7);
    // The additive type is accepted above, so here it is the five children, one more than a
    // quaternion has, that lead to the refusal.
    NodePtr wide(new YFCurveNode("Wide", "Wide", nullptr, YFCurveNode::eLAYER_ADDITIVE));
    for (int i = 0; i < 5; ++i)
        wide->Add(new YFCurveNode("C", "C", nullptr));
    const double p[5] = {1, 2, 3, 4, 5};
    double result[5] = {9, 9, 9, 9, 9};
    for (YFCurveNode* node : {other.get(), wide.get()})
    {
        EXPECT_FALSE(AddValuesAlongLayerType(node, result, p, p));
        EXPECT_FALSE(InverseValuesAlongLayerType(node, result, p));
        // Zero tolerance: a refused call must leave all five numbers exactly as they were, not
        // partly written.
        ExpectNearValues(result, {9, 9, 9, 9, 9}, 0.0);
    }
}

TEST(YFCurveLayers, LayeredEvaluationOverTheChainOrAList)
{
    // Each layer adds its own power of ten, so the sum tells which layers took part: 1010 can only
    // be layers 1 and 3.
    NodePtr node(Layered("T", YDataTypeLclTranslation::DataType,
                         {{0, {1, 0, 0}}, {1, {10, 0, 0}}, {2, {100, 0, 0}}, {3, {1000, 0, 0}}}));
    struct Case
    {
        std::vector<int> list; // empty: no list
        double x;
    };
    // Ids with no layer add nothing, so {0, 2, 5} gives 1 + 100 = 101. A list matching no layer at
    // all gives 0 and does not fall back to the whole chain.
    const Case cases[] = {
        {{}, 1111},       {{0, 2}, 101}, {{2}, 100},           {{1, 3}, 1010},
        {{0, 2, 5}, 101}, {{-1, 4}, 0},  {{0, 1, 2, 3}, 1111},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.list));
        const YArrayTemplate<int> list = ListOf(c.list);
        double values[3];
        node->GetZeroValues(values);
        // An empty case list is passed as a null pointer, which selects the whole chain.
        YFCurve_CandidateEvaluateInLayersRecursive(node.get(), values, Seconds(0),
                                                   c.list.empty() ? nullptr : &list, 0, nullptr);
        ExpectNearValues(values, {c.x, 0, 0}, 0.0);
    }
}

TEST(YFCurveLayers, PrepareForSolvingSplitsTheChain)
{
    // The channel itself is layer 0 although the specs don't name it, so the chain is 0, 1, 2, 3.
    NodePtr node(
        Layered("T", YDataTypeLclTranslation::DataType, {{1, {0, 0, 0}}, {2, {0, 0, 0}}, {3, {0, 0, 0}}}));
    struct Case
    {
        std::vector<int> list; // empty: no list
        int b;
        std::vector<int> below, above;
    };
    // The target b lands in neither array and need not be in the list: {1, 3} around 2 gives 1
    // below and 3 above. With b 5, which matches no layer, the whole chain counts as below.
    const Case cases[] = {
        {{}, 2, {0, 1}, {3}},    {{}, 0, {}, {1, 2, 3}},   {{}, 5, {0, 1, 2, 3}, {}}, {{1, 3}, 2, {1}, {3}},
        {{0, 4, 3}, 3, {0}, {}}, {{0, 2, 3}, 2, {0}, {3}}, {{}, 1, {0}, {2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.list) + " b " + std::to_string(c.b));
        const YArrayTemplate<int> list = ListOf(c.list);
        YArrayTemplate<YFCurveNode*> below, above;
        YFCurve_PrepareForSolving(node.get(), c.list.empty() ? nullptr : &list, c.b, below, above);
        EXPECT_EQ(IdsOf(below), c.below);
        EXPECT_EQ(IdsOf(above), c.above);
    }
}

// A solve followed by a layered evaluation in which the target layer takes the solved value gives
// back the wanted value.
TEST(YFCurveLayers, SolveThenEvaluateGivesTheWantedValues)
{
    struct Case
    {
        const char* name;
        YDataType* type;
        int layerType;
        std::vector<LayerSpec> layers; // the target layer 2 holds values the solve replaces
        std::vector<double> wanted;
    };
    // For the first value, the additive solve must find 10.1 - 1.5 - 0.25 + 3 = 11.35, and the
    // multiplicative one 3.3 / (2 * 1.5 * 0.75), about 1.467. What layer 2 held before must not
    // enter.
    const Case cases[] = {
        {"additive",
         YDataTypeLclTranslation::DataType,
         -1,
         {{0, {1.5, -2, 3}}, {1, {0.25, 7, -1}}, {2, {9, 9, 9}}, {4, {-3, 0.5, 2}}},
         {10.1, -20.3, 0.7}},
        {"multiplicative",
         YDataTypeLclScaling::DataType,
         -1,
         {{0, {2, 0.5, 3}}, {1, {1.5, 4, 0.25}}, {2, {9, 9, 9}}, {4, {0.75, 2, 8}}},
         {3.3, 0.7, 11}},
        {"Euler",
         YDataTypeLclRotation::DataType,
         -1,
         {{0, {10, 20, 30}}, {1, {-40, 15, 70}}, {2, {9, 9, 9}}, {4, {5, -80, 33}}},
         {21, -33, 144}},
        {"quaternion",
         YDataTypeLclRotation::DataType,
         YFCurveNode::eLAYER_QUATERNION_ROTATION,
         {{0, {0.5, 0.5, 0.5, 0.5}}, {1, {0, 1, 0, 0}}, {2, {0, 0, 0, 1}}, {4, {0.5, -0.5, 0.5, -0.5}}},
         {0.5, 0.5, -0.5, 0.5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr node(Layered("N", c.type, c.layers, true, c.layerType));
        YArrayTemplate<YFCurveNode*> below, above;
        // Gives layers 0 and 1 below and 4 above. The two sides stay apart because for rotations
        // the solve has to undo the lower layers from one side and the upper ones from the other.
        YFCurve_PrepareForSolving(node.get(), nullptr, 2, below, above);
        const YTime t = Seconds(0);
        double solved[4];
        YFCurve_CandidateSolveInLayers(node.get(), solved, c.wanted.data(), t, below, above, 2, nullptr,
                                       nullptr);

        // The chain combined in order, the target layer contributing the solved values.
        double values[4];
        node->GetZeroValues(values);
        // Goes from the base upwards, with the running result as the first operand; swapping the
        // operands or the direction would change the rotation cases.
        for (YFCurveNode* layer = node.get(); layer; layer = layer->LayerGet())
        {
            double own[4];
            if (layer->GetLayerId() == 2)
                std::copy(solved, solved + 4, own);
            else
                layer->EvaluateSpecificLayer(own, 4, t, layer->GetLayerId());
            AddValuesAlongLayerType(layer, values, values, own);
        }
        ExpectNearValues(values, c.wanted, 1e-9);
    }
}

TEST(YFCurveLayers, SolveWithoutLayersKeepsTheWantedValueNextToThePreviousOne)
{
    NodePtr translation(TranslationNode());
    NodePtr rotation(MakeChannel("R", YDataTypeLclRotation::DataType));
    NodePtr spheric(MakeChannel("R", YDataTypeLclRotation::DataType));
    spheric->SetRotationOrder(12);
    const YArrayTemplate<YFCurveNode*> none;
    const double wanted[3] = {10, 20, 30};
    // The wanted 10 is 355 away from 365, but 10 + 360 = 370 is only 5 away, so the Euler case
    // expects 370. The other two angles are already within half a turn and stay. The translation
    // row and the row with rotation order 12 keep 10.
    const double previous[3] = {365, 10, 25};
    struct Case
    {
        YFCurveNode* node;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {translation.get(), {10, 20, 30}},
        {rotation.get(), {370, 20, 30}},
        {spheric.get(), {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        double result[3];
        // With both arrays empty there is nothing to undo, so any difference from the wanted
        // values comes from the previous ones.
        YFCurve_CandidateSolveInLayers(c.node, result, wanted, Seconds(0), none, none, 0, nullptr, previous);
        ExpectNearValues(result, c.expected, 1e-9);
    }
}

TEST(YFCurveLayers, AxisAlignment)
{
    struct Case
    {
        std::vector<double> a, b, c, expected;
    };
    // Point a is the common origin, and the angles turn the direction a to b onto a to c. In the
    // third row +X goes to +Y, 90 about Z; in the last +X goes to +Z, which is -90 about Y in a
    // right-handed system.
    const Case cases[] = {
        {{1, 1, 1}, {2, 3, 4}, {2, 3, 4}, {0, 0, 0}},
        {{1, 1, 1}, {2, 1, 1}, {-5, 1, 1}, {180, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 90}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -90, 0}},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that the row expecting all zeros passes only if they are really written.
        double result[3] = {-1, -1, -1};
        EXPECT_EQ(AxisAlignmentInEulerAngle(c.a.data(), c.b.data(), c.c.data(), result), 1);
        ExpectNearValues(result, c.expected, 1e-9);
    }
}
