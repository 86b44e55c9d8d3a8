// Curve node key queries, copies and replacement: keys at a time with tolerances and channel
// selections, previous and next key times, intervals, keys from values with Euler continuity,
// copies with layers and span replacement per layer type.
#include "fcurve/tests/yfcurvenodetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

YFCurve* CurveOf(YFCurveNode* node, int child)
{
    return node->Get(child)->FCurveGet();
}

// A translation channel with X keys at 0, 1, 2, 3 s (values 0, 10, 20, 30), Y keys at 1 and 3 s and
// Z keys at 3 s.
YFCurveNode* MakeSparse()
{
    YFCurveNode* node = MakeChannel("T", YDataTypeLclTranslation::DataType);
    Fill(*CurveOf(node, 0), {{0, 0}, {1, 10}, {2, 20}, {3, 30}});
    Fill(*CurveOf(node, 1), {{1, 1}, {3, 3}});
    Fill(*CurveOf(node, 2), {{3, 7}});
    return node;
}

} // namespace

TEST(YFCurveNodeKeys, KeysAtATime)
{
    NodePtr node(MakeSparse());
    const bool onlyX[3] = {true, false, false};
    const bool notX[3] = {false, true, true};
    struct Case
    {
        double seconds;
        const bool* channels;
        double tolerance;
        double minimum, maximum;
        int expected;
    };
    const Case cases[] = {
        {3, nullptr, 0, -1e300, 1e300, 2},
        {1, nullptr, 0, -1e300, 1e300, 1},
        {2.5, nullptr, 0, -1e300, 1e300, 0},
        {1, onlyX, 0, -1e300, 1e300, 2},
        {2, notX, 0, -1e300, 1e300, 0},
        {2.9995, onlyX, 0.001, 0, 100, 2}, // position 2.9995: key 3 is tested, with its value
        {2.9995, onlyX, 0.001, 0, 10, 0},
        {2.9995, onlyX, 0, -1e300, 1e300, 0},
        {2.5, onlyX, 0.6, 25, 35, 2},       // a half rounds away from zero: key 3
        {3.4, onlyX, 0.6, -1e300, 1e300, 0}, // past the last key there is no key to round to
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " tolerance " << c.tolerance);
        EXPECT_EQ(node->IsKey(Seconds(c.seconds), nullptr, c.channels, c.tolerance, c.minimum, c.maximum), c.expected);
    }
    int tested = 0, matched = 0;
    node->IsKeyRecursive(Seconds(1), tested, matched, nullptr, nullptr, 0, -1e300, 1e300);
    EXPECT_EQ(tested, 3);
    EXPECT_EQ(matched, 2);
    NodePtr empty(new YFCurveNode("E", "", nullptr));
    EXPECT_EQ(empty->IsKey(Seconds(0)), 2); // nothing tested
}

TEST(YFCurveNodeKeys, DeleteKeyTouchesEnabledChannelsAndClearsCandidates)
{
    NodePtr node(MakeSparse());
    double out[3];
    node->CandidateEvaluate(out, Seconds(1));
    ASSERT_TRUE(node->IsCandidate());
    const bool notX[3] = {false, true, true};
    EXPECT_TRUE(node->DeleteKey(Seconds(1), notX));
    EXPECT_EQ(CurveOf(node.get(), 0)->KeyGetCount(), 4);
    EXPECT_EQ(CurveOf(node.get(), 1)->KeyGetCount(), 1);
    EXPECT_FALSE(node->IsCandidate());
    EXPECT_FALSE(node->DeleteKey(Seconds(1.5)));
    EXPECT_TRUE(node->DeleteKey(Seconds(3)));
    EXPECT_EQ(node->KeyGetCount(), 3);
}

TEST(YFCurveNodeKeys, PreviousAndNextKeyTimes)
{
    NodePtr node(MakeSparse());
    const bool onlyY[3] = {false, true, false};
    struct Case
    {
        double seconds;
        const bool* channels;
        double previous, next;
    };
    const Case cases[] = {
        {-1, nullptr, -1, 0}, // before all keys: the time itself
        {1, nullptr, 0, 2},
        {1.5, nullptr, 1, 2},
        {2, onlyY, 1, 3},
        {5, nullptr, 3, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(node->GetPrevKeyTime(Seconds(c.seconds), c.channels), Seconds(c.previous));
        EXPECT_EQ(node->GetNextKeyTime(Seconds(c.seconds), c.channels), Seconds(c.next));
    }

    // A hair past a key on a long segment still finds that key, not the one before.
    NodePtr far(YFCurveNodeCreate("V", YDataTypeNumber::DataType));
    far->CreateFCurve();
    Fill(*far->FCurveGet(), {{-5, 0}, {0, 0}, {1000, 1}, {1005, 0}});
    EXPECT_EQ(far->GetPrevKeyTime(Seconds(0.0005)), Seconds(0));
    EXPECT_EQ(far->GetNextKeyTime(Seconds(999.9995)), Seconds(1000));
}

TEST(YFCurveNodeKeys, CountsFirstLastAndIntervals)
{
    NodePtr node(MakeSparse());
    YTime start = Seconds(10), stop = Seconds(-10);
    NodePtr empty(MakeChannel("E", YDataTypeLclTranslation::DataType));
    EXPECT_FALSE(empty->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(10));
    EXPECT_FALSE(empty->GetTimeSpan(start, stop));
    EXPECT_EQ(start, YTime::kPlusInfinity);
    EXPECT_EQ(stop, YTime::kMinusInfinity);
    EXPECT_EQ(empty->GetFirstKeyTime(), YTime::kMinusInfinity);
    EXPECT_EQ(empty->GetLastKeyTime(), YTime::kPlusInfinity);

    YFCurveNode* layer = node->LayerCreate(1, true);
    Fill(*CurveOf(layer, 2), {{-4, 0}, {9, 0}});
    EXPECT_EQ(node->KeyGetCount(false), 7);
    EXPECT_EQ(node->KeyGetCount(true), 9);
    EXPECT_EQ(node->KeyGetCountOnChild(2), 3);
    EXPECT_EQ(node->GetFirstKeyTime(), Seconds(0));
    EXPECT_EQ(node->GetFirstKeyTime(nullptr, true), Seconds(-4));
    const bool onlyZ[3] = {false, false, true};
    EXPECT_EQ(node->GetFirstKeyTime(onlyZ), Seconds(3));
    EXPECT_EQ(node->GetLastKeyTime(nullptr, true), Seconds(9));

    // A key passed in stays unless an earlier one is found.
    YFCurveKey* key = CurveOf(layer, 2)->KeyGetPtr(0);
    node->KeyGetFirst(key);
    EXPECT_EQ(key->GetTime(), Seconds(-4));

    start = Seconds(1);
    stop = Seconds(2);
    EXPECT_TRUE(node->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(-4));
    EXPECT_EQ(stop, Seconds(9));
    start = Seconds(-100);
    EXPECT_TRUE(node->GetTimeSpan(start, stop));
    EXPECT_EQ(start, Seconds(-4));
}

TEST(YFCurveNodeKeys, KeysAndDefaultsFromValues)
{
    NodePtr transform(MakeTransform());
    std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(transform->KeyAdd(Seconds(1), values.data()), values.data() + 9);
    values[0] = 100;
    transform->KeyAdd(Seconds(1), values.data()); // the same time: overwritten
    YFCurve* x = CurveOf(transform->Get(0), 0);
    ASSERT_EQ(x->KeyGetCount(), 1);
    EXPECT_EQ(x->KeyGetValue(0), 100.0f);
    EXPECT_EQ(x->KeyGetInterpolation(0), kCubic);
    EXPECT_EQ(x->KeyGetTangeantMode(0), kAuto);

    double defaults[9];
    EXPECT_EQ(transform->SetValue(values.data()), values.data() + 9);
    EXPECT_EQ(transform->GetValue(defaults), defaults + 9);
    EXPECT_EQ(std::vector<double>(defaults, defaults + 9), values);
}

TEST(YFCurveNodeKeys, AppendWithContinuousRotation)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    KeyAt(r.get(), 0, {-170, 0, 0});
    const double next[3] = {190, 0, 0};
    EXPECT_EQ(r->KeyAppend(Seconds(1), next, true), next + 3);
    EXPECT_EQ(CurveOf(r.get(), 0)->KeyGetValue(1), -170.0f); // not a jump of 360
    r->KeyAppend(Seconds(2), next, false);
    EXPECT_EQ(CurveOf(r.get(), 0)->KeyGetValue(2), 190.0f);

    // The spheric order keeps the values.
    r->SetRotationOrder(12);
    r->KeyAppend(Seconds(3), next, true);
    EXPECT_EQ(CurveOf(r.get(), 0)->KeyGetValue(3), 190.0f);

    // A node with its own curve is no Euler node: the values go in as given.
    NodePtr odd(MakeChannel("R", YDataTypeLclRotation::DataType));
    odd->FCurveSet(YFCurveCreate(), true);
    const double withOwn[4] = {5, 190, 0, 0};
    EXPECT_EQ(odd->KeyAppend(Seconds(1), withOwn, true), withOwn + 4);
    EXPECT_EQ(CurveOf(odd.get(), 0)->KeyGetValue(0), 190.0f);
}

TEST(YFCurveNodeKeys, ContinuousOffsets)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    struct Case
    {
        std::vector<double> values;
        std::vector<double> previous;
        int order;
        std::vector<double> offsets;
        bool flip;
    };
    const Case cases[] = {
        {{10, 20, 30}, {370, 20, 30}, 0, {360, 0, 0}, false},
        {{10, 20, 30}, {-530, 740, 30}, 0, {-360, 720, 0}, false},
        {{0, 0, 0}, {180, 180, 180}, 0, {180, 180, 180}, true}, // the mirrored triplet is closer
        {{0, 0, 0}, {180, 180, 180}, 12, {0, 0, 0}, false},     // the spheric order never mirrors
        {{0, 0, 0}, {180, 0, 0}, 0, {0, 0, 0}, false},          // half a turn exactly: no step
        {{0, 0, 0}, {181, 0, 0}, 0, {360, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous[0] << " order " << c.order);
        r->SetRotationOrder(c.order);
        double out[3];
        EXPECT_EQ(r->GetContinuousOffset(out, c.values.data(), c.previous.data()), c.flip);
        EXPECT_EQ(std::vector<double>(out, out + 3), c.offsets);
    }
}

TEST(YFCurveNodeKeys, CopyFromMatchesTheLayers)
{
    NodePtr source(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(source.get(), 0, {1, 2, 3});
    KeyAt(source->LayerCreate(3, true), 0, {4, 5, 6});
    NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
    node->CreateLayerAt(2);
    node->CreateLayerAt(5);
    NodeRecorder rec;
    rec.Attach(node.get());

    node->CopyFrom(source.get());
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 3}));
    EXPECT_EQ(rec.events, (std::vector<NodeRecorder::Event>{{16, 1}})); // the layer linked in
    EXPECT_EQ(CurveOf(node.get(), 1)->KeyGetValue(0), 2.0f);
    EXPECT_EQ(CurveOf(node->LayerGet(3), 2)->KeyGetValue(0), 6.0f);
    EXPECT_EQ(node->LayerGet(3)->ObjectLayerGet(), node.get());
    EXPECT_NE(CurveOf(source.get(), 1), CurveOf(node.get(), 1));

    // Moving takes the source's curves; a source without layers drops the node's.
    NodePtr moved(MakeChannel("T", YDataTypeLclTranslation::DataType));
    YFCurve* taken = CurveOf(source.get(), 0);
    moved->CopyFrom(source.get(), true);
    EXPECT_EQ(CurveOf(moved.get(), 0), taken);
    EXPECT_EQ(CurveOf(source.get(), 0), nullptr);
    EXPECT_EQ(source->LayerGet()->Get(0)->FCurveGet(), nullptr);
    NodePtr plain(MakeChannel("T", YDataTypeLclTranslation::DataType));
    moved->CopyFrom(plain.get());
    EXPECT_EQ(LayerIds(moved.get()), (std::vector<int>{0}));
    EXPECT_EQ(CurveOf(moved.get(), 0), taken); // a copy into an existing curve keeps it
    EXPECT_EQ(taken->KeyGetCount(), 0);

    // InsertOrCopyLayer creates the layer when needed and copies one layer into it.
    YFCurveNode* layer = moved->InsertOrCopyLayer(2, node.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetLayerId(), 2);
    EXPECT_EQ(CurveOf(layer, 1)->KeyGetValue(0), 2.0f);
    EXPECT_EQ(layer->LayerGet(), nullptr);
    node.reset();
    rec.events.clear();
}

TEST(YFCurveNodeKeys, CopiesOverASpan)
{
    NodePtr node(MakeChannel("S", YDataTypeLclScaling::DataType));
    KeyAt(node.get(), 0, {1, 2, 3});
    KeyAt(node.get(), 5, {4, 5, 6});
    KeyAt(node->LayerCreate(2, true), 1, {7, 8, 9});
    node->LayerGet(2)->SetVisibility(true);
    double out[3];
    node->CandidateEvaluate(out, Seconds(1));

    NodePtr bounded(node->Copy(Seconds(0), Seconds(5)));
    EXPECT_STREQ(bounded->GetName(), "S");
    EXPECT_EQ(bounded->GetDataType(), YDataTypeLclScaling::DataType);
    EXPECT_EQ(bounded->GetLayerType(), 3);
    EXPECT_TRUE(bounded->IsCandidate());
    EXPECT_EQ(bounded->KeyGetCount(false), 0);
    EXPECT_EQ(bounded->KeyGetCount(true), 3); // the following layers are copied whole
    EXPECT_EQ(bounded->LayerGet(2)->GetVisibility(), 2);

    NodePtr whole(node->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity));
    EXPECT_EQ(whole->KeyGetCount(true), 9);
    NodePtr single(node->SingleLayerCopy(YTime::kMinusInfinity, YTime::kPlusInfinity));
    EXPECT_EQ(single->KeyGetCount(true), 6);

    node->Delete(Seconds(0), Seconds(5)); // strictly inside: the keys at 0 and 5 s stay
    EXPECT_EQ(node->KeyGetCount(false), 6);
    node->Delete(Seconds(-1), Seconds(1));
    EXPECT_EQ(node->KeyGetCount(false), 3);
    EXPECT_EQ(node->KeyGetCount(true), 6); // layers keep their keys
}

TEST(YFCurveNodeKeys, ReplaceKeepsEulerAnglesContinuous)
{
    NodePtr node(MakeChannel("R", YDataTypeLclRotation::DataType));
    Fill(*CurveOf(node.get(), 0), {{0, 350}, {1, 355}, {4, 370}, {5, 380}});
    NodePtr source(MakeChannel("R", YDataTypeLclRotation::DataType));
    Fill(*CurveOf(source.get(), 0), {{2, -5}, {3, 0}});
    node->Replace(source.get(), Seconds(2), Seconds(3), true, false);
    EXPECT_EQ(ValuesOf(*CurveOf(node.get(), 0)), (std::vector<float>{350, 355, 355, 360, 370, 380}));

    // Without keys before the span the source goes in unmoved, and the keys after it are moved
    // to continue it.
    NodePtr late(MakeChannel("R", YDataTypeLclRotation::DataType));
    Fill(*CurveOf(late.get(), 0), {{4, 370}, {5, 380}});
    late->Replace(source.get(), Seconds(2), Seconds(3), true, false);
    EXPECT_EQ(ValuesOf(*CurveOf(late.get(), 0)), (std::vector<float>{-5, 0, 10, 20}));

    // When the mirrored triplet continues the node, X and Z are turned by half a turn and only Y
    // is mirrored.
    NodePtr turned(MakeChannel("R", YDataTypeLclRotation::DataType));
    KeyAt(turned.get(), 0, {180, 180, 180});
    KeyAt(turned.get(), 1, {180, 180, 180});
    NodePtr mirrored(MakeChannel("R", YDataTypeLclRotation::DataType));
    KeyAt(mirrored.get(), 2, {5, 10, 7});
    KeyAt(mirrored.get(), 3, {5, 20, 7});
    turned->Replace(mirrored.get(), Seconds(2), Seconds(3), true, false);
    EXPECT_EQ(ValuesOf(*CurveOf(turned.get(), 0)), (std::vector<float>{180, 180, 185, 185}));
    EXPECT_EQ(ValuesOf(*CurveOf(turned.get(), 1)), (std::vector<float>{180, 180, 170, 160}));
    EXPECT_EQ(ValuesOf(*CurveOf(turned.get(), 2)), (std::vector<float>{180, 180, 187, 187}));
}

TEST(YFCurveNodeKeys, ReplaceByLayerType)
{
    // Plain channels: every curve's span, child by child.
    NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(node.get(), 0, {1, 1, 1});
    KeyAt(node.get(), 1, {1, 1, 1});
    KeyAt(node.get(), 2, {1, 1, 1});
    NodePtr source(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(source.get(), 1, {5, 6, 7});
    node->Replace(source.get(), Seconds(0.5), Seconds(1.5), true, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ValuesOf(*CurveOf(node.get(), i)), (std::vector<float>{1, float(5 + i), 1}));

    // Quaternion channels: the source is scaled to the node's norm at both ends.
    NodePtr q(MakeChannel("R", YDataTypeLclRotation::DataType));
    q->SetLayerType(4);
    KeyAt(q.get(), 0, {0, 0, 0, 2});
    KeyAt(q.get(), 4, {0, 0, 0, 2});
    NodePtr unit(MakeChannel("R", YDataTypeLclRotation::DataType));
    unit->SetLayerType(4);
    KeyAt(unit.get(), 2, {0, 0, 0, 1});
    q->Replace(unit.get(), Seconds(1), Seconds(3), true, false);
    EXPECT_EQ(ValuesOf(*CurveOf(q.get(), 3)), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(TimesOf(*CurveOf(q.get(), 3)), (std::vector<double>{0, 2, 4}));

    // Different shapes: only the own curves are replaced.
    NodePtr three(MakeChannel("T", YDataTypeLclTranslation::DataType));
    NodePtr four(MakeChannel("R", YDataTypeLclRotation::DataType));
    four->SetLayerType(4);
    three->Replace(four.get(), YTime::kMinusInfinity, YTime::kPlusInfinity, true, true);
    EXPECT_EQ(three->KeyGetCount(), 0);
}
