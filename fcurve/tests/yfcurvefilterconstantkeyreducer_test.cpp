// Constant key reducer: runs of flat keys, whole flat curves, hand-shaped keys, spans, the
// tolerance by channel kind, the shape kept, and the run-at-a-time form against the key-by-key one.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefilterconstantkeyreducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

struct ReducerProbe : YFCurveFilterConstantKeyReducer
{
    using YFCurveFilterConstantKeyReducer::Reduce;
};

// Keys at 0, 1, 2 ... seconds with the values, all of one kind.
void ConstantReducerKeys(YFCurve& curve, const std::vector<float>& values, unsigned interpolation = kLinear)
{
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        YFCurveKey key;
        key.Set(YTime(), values[i], interpolation, interpolation == kCubic ? kAuto : 0u);
        curve.KeyAdd(Seconds(static_cast<double>(i)), key);
    }
}

} // namespace

TEST(YFCurveFilterConstantKeyReducer, RunsOfFlatKeys)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<double> times; // left
        bool keepOneKey;
        float defaultValue;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 5}, {3, 4, 5}, false, 0},
        {{0, 0, 0, 0, 0, 0}, {}, false, 0},   // all flat: no key, key 0's value as default
        {{7, 7, 7, 7}, {0}, true, 0},         // all flat, one key kept
        {{4}, {}, false, 4},                  // a single key goes
        {{4}, {0}, true, 0},                  // unless one is kept
        {{1, 1, 1, 1, 1.005f, 1, 1}, {}, false, 1}, // within the tolerance
        {{1, 1, 1, 1, 1.01f, 1, 1}, {2, 3, 4, 5, 6}, false, 0},
        {{1, 1, 1, nan, 1, 1, 1}, {1, 2, 3, 4, 5}, false, 0}, // NaN is outside every band
        {{0, 0, 0, 3, 3, 3, 3, 3, 0, 0, 0}, {1, 2, 3, 4, 6, 7, 8, 9}, false, 0},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        ConstantReducerKeys(curve, c.values);
        YFCurveFilterConstantKeyReducer reducer;
        reducer.SetKeepOneKey(c.keepOneKey);
        EXPECT_TRUE(reducer.Apply(curve));
        EXPECT_EQ(TimesOf(curve), c.times) << ::testing::PrintToString(c.values);
        EXPECT_EQ(curve.GetValue(), c.defaultValue);
    }
}

TEST(YFCurveFilterConstantKeyReducer, HandShapedKeysSpansAndKinds)
{
    // A user-tangent key in a flat stretch stays and splits it in two runs; pure auto cubic keys go.
    YFCurve curve;
    Fill(curve, {{0, 2}, {1, 2}, {2, 2}, {3, 2, kCubic, kUser}, {4, 2}, {5, 2}, {6, 2}});
    YFCurveFilterConstantKeyReducer reducer;
    EXPECT_TRUE(reducer.Apply(curve));
    EXPECT_EQ(TimesOf(curve), (std::vector<double>{3}));

    // A finite span: only keys from one before the start to the stop are tested and removed.
    YFCurve spanned;
    ConstantReducerKeys(spanned, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    reducer.SetStartTime(Seconds(4));
    reducer.SetStopTime(Seconds(7));
    EXPECT_TRUE(reducer.Apply(spanned));
    EXPECT_EQ(TimesOf(spanned), (std::vector<double>{0, 1, 2, 8, 9}));

    // The keep-first-and-last option is kept but changes nothing.
    YFCurve kept;
    ConstantReducerKeys(kept, {0, 0, 0, 0});
    reducer.Reset();
    reducer.SetKeepFirstAndLastKeys(true);
    EXPECT_TRUE(reducer.GetKeepFirstAndLastKeys());
    EXPECT_TRUE(reducer.Apply(kept));
    EXPECT_EQ(kept.KeyGetCount(), 0);
}

// The tolerances a node's kind gives its curves, restored after the call.
TEST(YFCurveFilterConstantKeyReducer, ToleranceByChannelKind)
{
    struct Seen : YFCurveFilterConstantKeyReducer
    {
        std::vector<std::string> seen;
        bool Apply(YFCurve& curve) override
        {
            seen.push_back(std::to_string(curve.GetValue()).substr(0, 3) + " " +
                           std::to_string(GetDerivativeTolerance()).substr(0, 5) + " " +
                           std::to_string(GetValueTolerance()).substr(0, 5));
            return YFCurveFilterConstantKeyReducer::Apply(curve);
        }
        using YFCurveFilterConstantKeyReducer::Apply;
    };
    const auto channel = [](const char* name, float value)
    {
        auto* node = new YFCurveNode(name, name, nullptr);
        node->FCurveSet(YFCurveCreate(), true);
        node->FCurveGet()->SetValue(value);
        return node;
    };
    NodePtr root(new YFCurveNode("Transform", "Transform", nullptr));
    YFCurveNode* scaling = channel("Lcl Scaling", 1);
    scaling->Add(channel("X", 2));
    root->Add(scaling);
    root->Add(channel("T", 3));
    root->Add(channel("Visibility", 4));
    YFCurveNode* rotation = channel("R", 5);
    rotation->Add(channel("S", 6)); // the parent's kind comes first
    root->Add(rotation);

    Seen filter;
    filter.SetTranslationThreshold(0.1);
    filter.SetRotationThreshold(0.2);
    EXPECT_TRUE(filter.Apply(*root, true));
    EXPECT_EQ(filter.seen, (std::vector<std::string>{"2.0 0.004 0.004", "1.0 0.004 0.004", "3.0 0.100 0.100",
                                                     "4.0 0.009 0.009", "6.0 0.200 0.200", "5.0 0.200 0.200"}));
    EXPECT_EQ(filter.GetDerivativeTolerance(), 0.009);
    EXPECT_EQ(filter.GetValueTolerance(), 0.009);

    // Rotation is chosen before scaling: "S" under "R".
    filter.seen.clear();
    EXPECT_TRUE(filter.Apply(*rotation->Get(0), true));
    EXPECT_EQ(filter.seen, (std::vector<std::string>{"6.0 0.200 0.200"}));

    // A tolerance set by the caller stays; the derivative tolerance still takes the threshold.
    filter.seen.clear();
    filter.SetValueTolerance(0.1);
    filter.SetTranslationThreshold(0.05);
    EXPECT_TRUE(filter.Apply(*root->Get(1), true));
    EXPECT_EQ(filter.seen, (std::vector<std::string>{"3.0 0.050 0.100"}));
    EXPECT_EQ(filter.GetDerivativeTolerance(), 0.009);
    EXPECT_EQ(filter.GetValueTolerance(), 0.1);
}

// Keys that go lie on flat stretches: the reduced linear curve stays within twice the tolerance
// of every original key (cubic keys bend further across the longer segments).
TEST(YFCurveFilterConstantKeyReducer, ShapeStaysWithinTheTolerance)
{
    KeyDraw draw(7);
    YFCurve source;
    float value = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        if (draw.Int(0, 20) == 0) value = static_cast<float>(draw.Int(-5, 5));
        YFCurveKey key;
        key.Set(YTime(), value + static_cast<float>(draw.Real(-0.004, 0.004)), kLinear, 0);
        source.KeyAdd(Frame(i), key);
    }
    YFCurve reduced;
    reduced.CopyFrom(source, true);
    YFCurveFilterConstantKeyReducer reducer;
    EXPECT_TRUE(reducer.Apply(reduced));
    EXPECT_LT(reduced.KeyGetCount(), source.KeyGetCount() / 2);
    for (int i = 0; i < source.KeyGetCount(); ++i)
        EXPECT_NEAR(reduced.Evaluate(source.KeyGetTime(i)), source.KeyGetValue(i), 2 * 0.009) << i;
}

// With nobody hearing the curve (no listener, or callbacks held), runs are deleted with the tail
// aside: keys, events, update ids and memory as when each run is deleted where it lies.
TEST(YFCurveFilterConstantKeyReducer, RunAtATimeEqualsKeyByKey)
{
    for (unsigned seed = 1; seed <= 80; ++seed)
    {
        SCOPED_TRACE(seed);
        KeyDraw draw(seed);
        YFCurve model;
        draw.Fill(model, draw.Int(1, 400), Frame(draw.Int(-10, 10)), kFrame);
        const bool held = draw.Int(0, 1) == 1;
        const bool keepOne = draw.Int(0, 3) == 0;
        const double tolerance = draw.Int(0, 1) ? 0.009 : 0.5;
        YTime start = YTime::kMinusInfinity, stop = YTime::kPlusInfinity;
        if (draw.Int(0, 2) == 0)
        {
            start = Frame(draw.Int(-20, 200));
            stop = start + Frame(draw.Int(0, 300));
        }
        Recorder recorders[2];
        YFCurve curves[2];
        int memory[2];
        for (int form = 0; form < 2; ++form)
        {
            YFCurve& curve = curves[form];
            curve.CopyFrom(model, true);
            if (held)
            {
                recorders[form].Attach(curve);
                curve.KeyModifyBegin();
            }
            ReducerProbe reducer;
            reducer.SetKeepOneKey(keepOne);
            reducer.SetValueTolerance(tolerance);
            reducer.SetStartTime(start);
            reducer.SetStopTime(stop);
            const int before = GetRecordingMemory();
            EXPECT_TRUE(reducer.Reduce(curve, form == 1));
            memory[form] = GetRecordingMemory() - before;
            if (held) curve.KeyModifyEnd();
        }
        EXPECT_EQ(memory[0], memory[1]);
        EXPECT_TRUE(CurveState::Of(curves[0]) == CurveState::Of(curves[1]));
        EXPECT_EQ(recorders[0].deliveries, recorders[1].deliveries);
    }
}

// A listener hears every deletion as it happens, on the curve as it then is.
TEST(YFCurveFilterConstantKeyReducer, ListenerHearsEachRun)
{
    struct Counts
    {
        std::vector<int> counts;
        static void Callback(YFCurve* curve, YFCurveEvent*, void* data)
        {
            static_cast<Counts*>(data)->counts.push_back(curve->KeyGetCount());
        }
    } heard;
    YFCurve curve;
    ConstantReducerKeys(curve, {0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1}, kCubic);
    curve.CallbackRegister(&Counts::Callback, &heard);
    YFCurveFilterConstantKeyReducer reducer;
    EXPECT_TRUE(reducer.Apply(curve));
    EXPECT_EQ(TimesOf(curve), (std::vector<double>{3, 4, 5, 6, 9, 10, 11, 12}));
    ASSERT_FALSE(heard.counts.empty());
    EXPECT_EQ(heard.counts.front(), 17 - 4); // the last run went first
    EXPECT_EQ(heard.counts.back(), 8);
}

// A listener that empties the curve at the first deletion: the filter leaves the curve to it.
TEST(YFCurveFilterConstantKeyReducer, ListenerEmptyingTheCurve)
{
    struct Emptier
    {
        bool done = false;
        static void Callback(YFCurve* curve, YFCurveEvent* event, void* data)
        {
            auto* self = static_cast<Emptier*>(data);
            if (self->done || (event->mType & YFCurveEvent::eDESTROY)) return;
            self->done = true;
            curve->KeyClear();
        }
    } emptier;
    YFCurve curve;
    ConstantReducerKeys(curve, {0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1});
    curve.CallbackRegister(&Emptier::Callback, &emptier);
    YFCurveFilterConstantKeyReducer reducer;
    EXPECT_TRUE(reducer.Apply(curve));
    EXPECT_TRUE(emptier.done);
    EXPECT_EQ(curve.KeyGetCount(), 0);
}
