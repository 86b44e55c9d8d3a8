// Constant key reducer: runs of flat keys, whole flat curves, hand-shaped keys, spans, the
// tolerance by channel kind, every removed value passed within the tolerance, the plan against
// the plain one that tries every run again on a whole copy each pass, memory running out, and the
// run-at-a-time form against the key-by-key one.
#include "fcurve/tests/yfcurvefiltertest.h"

#include "fcurve/yfcurvefilterconstantkeyreducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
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

// How far the reduced curve strays from the source at the source's key times where the source is a
// number, beyond the tolerance and a step of single precision: 0 when it passes every value.
double ConstantReducerStray(YFCurve& source, YFCurve& reduced, double tolerance)
{
    double stray = 0.0;
    for (int i = 0; i < source.KeyGetCount(); ++i)
    {
        const double was = source.Evaluate(source.KeyGetTime(i));
        if (!std::isfinite(was)) continue;
        const double is = reduced.Evaluate(source.KeyGetTime(i));
        const double off = std::fabs(is - was) - tolerance - std::ldexp(std::fabs(was), -23);
        if (!(off <= 0.0)) stray = std::isnan(off) ? HUGE_VAL : std::max(stray, off);
    }
    return stray;
}

// The plain plan, for reference: each pass deletes the runs from a whole copy of the curve (keys
// at kept times never go) and evaluates every removed key on it; a stretch of removed keys the
// copy misses keeps the key it misses most (the end key beyond the last kept one), or all of them
// after 64 passes. The keys of the last copy, and the number of passes.
std::vector<unsigned char> ConstantReducerPlainPlan(YFCurve& source, YTime start, YTime stop,
                                                    double tolerance, bool keepOne, int& passes)
{
    YFCurveFilterConstantKeyReducer span;
    span.SetStartTime(start);
    span.SetStopTime(stop);
    const int first = span.GetStartKey(source);
    const int count = source.KeyGetCount();
    std::set<std::int64_t> kept;
    for (int pass = 0;; ++pass)
    {
        YFCurve copy;
        copy.CopyFrom(source, true);
        std::vector<bool> removed(count, false);
        // The deletion's scan, from the last key of the span down.
        int last = span.GetStopKey(source) - 1;
        const auto constant = [&](int i, double low, double high)
        {
            if (((copy.KeyGetInterpolation(i) & kCubic) && !copy.IsKeyInterpolationPureCubicAuto(i)) ||
                kept.count(copy.KeyGetTime(i).Get()))
                return false;
            for (int j = std::max(i - 2, first); j <= std::min(i + 2, last); ++j)
                if (!(copy.KeyGetValueD(j) >= low && copy.KeyGetValueD(j) <= high)) return false;
            return true;
        };
        for (int i = last; i >= first;)
        {
            const double low = copy.KeyGetValueD(i) - tolerance;
            const double high = copy.KeyGetValueD(i) + tolerance;
            int run = 0;
            while (i >= first && constant(i, low, high))
                removed[i--] = true, ++run;
            --i; // the key that fails ends the run and starts none
            if (run == 0) continue;
            if (run == copy.KeyGetCount() && keepOne)
            {
                copy.Delete(1, count - 1);
                removed[0] = false;
            }
            else if (run == copy.KeyGetCount())
            {
                const double value = copy.KeyGetValueD(0);
                copy.KeyClear();
                copy.SetValue(value);
            }
            else
            {
                copy.Delete(i + 2, i + 1 + run);
            }
            last -= run;
        }
        std::vector<std::int64_t> added;
        for (int from = 0; from < count;)
        {
            if (!removed[from])
            {
                ++from;
                continue;
            }
            int to = from;
            while (to < count && removed[to])
                ++to;
            int worst = -1;
            double worstOff = 0.0;
            for (int i = from; i < to; ++i)
            {
                const double value = source.KeyGetValueD(i);
                const double evaluated = copy.Evaluate(source.KeyGetTime(i));
                const double off = std::fabs(evaluated - value);
                if (std::isfinite(value) ? off <= tolerance + std::ldexp(std::fabs(value), -23)
                                         : evaluated == value)
                    continue;
                if (worst < 0 || off > worstOff || std::isnan(off))
                {
                    worst = i;
                    worstOff = std::isnan(off) ? HUGE_VAL : off;
                }
            }
            if (worst >= 0)
            {
                if (from == 0)
                    worst = 0;
                else if (to == count)
                    worst = count - 1;
                for (int i = pass < 64 ? worst : from; i < (pass < 64 ? worst + 1 : to); ++i)
                    added.push_back(source.KeyGetTime(i).Get());
            }
            from = to;
        }
        passes = pass + 1;
        if (added.empty()) return CurveState::Of(copy).keyBytes;
        kept.insert(added.begin(), added.end());
    }
}

// A marker moving at both ends and standing still between them for most of the keys, trembling
// by up to amplitude: the kept keys' tangents reach across the still stretch, and the plan splits
// it over several passes.
void ConstantReducerStillMarker(YFCurve& curve, int keys, int move, double amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> tremble(-amplitude, amplitude);
    for (int i = 0; i < keys; ++i)
    {
        const float value = i < move ? static_cast<float>(i) * 0.1f
                            : i >= keys - move
                                ? static_cast<float>(keys - i) * 0.1f
                                : static_cast<float>(move) * 0.1f + static_cast<float>(tremble(random));
        curve.KeyAppendFast(Frame(i), value);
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

// Keys that go lie on flat stretches: the reduced linear curve passes every original key within
// the tolerance (a run's band is centred on its last key, so its first kept neighbour may lie a
// whole band away from a removed value: such a key stays).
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
        EXPECT_NEAR(reduced.Evaluate(source.KeyGetTime(i)), source.KeyGetValue(i), 0.009 + 1e-6) << i;
}

// Curves of every shape around flat runs: the reduced curve passes every former value within the
// tolerance, and keys go where they can.
TEST(YFCurveFilterConstantKeyReducer, EveryRemovedValueIsPassed)
{
    // Sub-tolerance trembling: +-0.004 about the level.
    const auto tremble = [](int i) { return 0.004f * static_cast<float>((i * 7) % 5 - 2) / 2.0f; };
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> make;
        int most; // keys left at most
    };
    const Case cases[] = {
        {"flat run between slopes, cubic auto",
         [&](YFCurve& c)
         {
             for (int i = 0; i < 200; ++i)
             {
                 const float v = i < 50 ? 0.1f * i : i < 150 ? 5.0f + tremble(i) : 5.0f + 0.1f * (i - 150);
                 c.KeyAdd(Frame(i), MakeKey(v));
             }
         },
         200},
        {"exact flat run between slopes, cubic auto",
         [](YFCurve& c)
         {
             for (int i = 0; i < 200; ++i)
                 c.KeyAdd(Frame(i), MakeKey(i < 50 ? 0.1f * i : i < 150 ? 5.0f : 5.0f + 0.1f * (i - 150)));
         },
         110},
        {"step, cubic auto",
         [](YFCurve& c)
         {
             for (int i = 0; i < 40; ++i)
                 c.KeyAdd(Frame(i), MakeKey(i < 20 ? 0.0f : 5.0f));
         },
         12},
        {"trembling runs at both ends, cubic auto",
         [&](YFCurve& c)
         {
             for (int i = 0; i < 120; ++i)
                 c.KeyAdd(Frame(i), MakeKey(i < 40 ? tremble(i) : i < 80 ? 0.05f * (i - 40) : 2.0f + tremble(i)));
         },
         120},
        {"single key", [](YFCurve& c) { c.KeyAdd(Frame(0), MakeKey(3.0f)); }, 0},
        {"flat run next to user keys of steep slopes",
         [](YFCurve& c)
         {
             Fill(c, {{0, 0}, {1, 1, kCubic, kUser, 40, 40}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1},
                      {8, 1, kCubic, kUser, -40, -40}, {9, 0}});
         },
         10},
        {"flat run next to TCB keys",
         [](YFCurve& c)
         {
             Fill(c, {{0, 0, kCubic, kTcb}, {1, 2, kCubic, kTcb, -0.5f, 0.8f}, {2, 2.004f, kCubic, kTcb}, {3, 2},
                      {4, 1.996f}, {5, 2}, {6, 2.004f}, {7, 2, kCubic, kTcb, 0.3f, -0.7f, 0.5f}, {8, 6, kCubic, kTcb}});
         },
         9},
        {"linear and constant keys around trembling runs",
         [&](YFCurve& c)
         {
             for (int i = 0; i < 90; ++i)
             {
                 YFCurveKey key;
                 const float v = i < 30 ? tremble(i) : i < 60 ? 1.0f + 0.2f * (i - 30) : 7.0f + tremble(i);
                 key.Set(YTime(), v, i % 3 == 0 ? kConstant : kLinear, 0);
                 c.KeyAdd(Frame(i), key);
             }
         },
         90},
        {"trailing flat run under repetition",
         [](YFCurve& c)
         {
             for (int i = 0; i < 30; ++i)
                 c.KeyAdd(Frame(i), MakeKey(i < 10 ? static_cast<float>(i) : 9.0f));
             Extrapolate(c, YFCURVE_EXTRAPOLATION_CONSTANT, 0, YFCURVE_EXTRAPOLATION_REPETITION, 5);
         },
         30},
    };
    for (const Case& c : cases)
    {
        YFCurve source;
        c.make(source);
        for (const bool keepOne : {false, true})
        {
            YFCurve reduced;
            reduced.CopyFrom(source, true);
            YFCurveFilterConstantKeyReducer reducer;
            reducer.SetKeepOneKey(keepOne);
            EXPECT_TRUE(reducer.Apply(reduced)) << c.name;
            EXPECT_EQ(ConstantReducerStray(source, reduced, 0.009), 0.0) << c.name << (keepOne ? ", one kept" : "");
            EXPECT_LE(reduced.KeyGetCount(), std::max(c.most, keepOne ? 1 : 0)) << c.name;
            // Over repetition the last key starts the next cycle's span: it stays.
            if (std::string(c.name).find("repetition") != std::string::npos)
            {
                EXPECT_EQ(reduced.KeyGetTime(reduced.KeyGetCount() - 1), source.KeyGetTime(29));
            }
        }
    }
}

// Curves drawn at random (every kind of key, NaN and infinite values, ticks apart and frames
// apart, every extrapolation): every former value is passed within the tolerance.
TEST(YFCurveFilterConstantKeyReducer, RandomCurvesPassEveryFormerValue)
{
    int removed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE(seed);
        KeyDraw draw(seed);
        YFCurve source;
        draw.Fill(source, draw.Int(1, 300), Frame(draw.Int(-10, 10)), kFrame);
        const unsigned modes[] = {YFCURVE_EXTRAPOLATION_CONSTANT, YFCURVE_EXTRAPOLATION_REPETITION,
                                  YFCURVE_EXTRAPOLATION_MIRROR, YFCURVE_EXTRAPOLATION_KEEP_SLOPE};
        Extrapolate(source, modes[draw.Int(0, 3)], unsigned(draw.Int(0, 3)), modes[draw.Int(0, 3)],
                    unsigned(draw.Int(0, 3)));
        const double tolerance = draw.Int(0, 1) ? 0.009 : 0.5;
        YFCurve reduced;
        reduced.CopyFrom(source, true);
        YFCurveFilterConstantKeyReducer reducer;
        reducer.SetKeepOneKey(draw.Int(0, 1) == 1);
        reducer.SetValueTolerance(tolerance);
        EXPECT_TRUE(reducer.Apply(reduced));
        EXPECT_EQ(ConstantReducerStray(source, reduced, tolerance), 0.0);
        removed += source.KeyGetCount() - reduced.KeyGetCount();
    }
    EXPECT_GT(removed, 1000);
}

// The plan tries again only the stretches a newly kept key can change, and bounds the curve over
// blocks of keys rather than evaluating each: it keeps the keys the plain plan keeps, on curves of
// every kind of key and extrapolation, in spans, and on still markers that take many passes.
TEST(YFCurveFilterConstantKeyReducer, PlanKeepsWhatThePlainPlanKeeps)
{
    const unsigned modes[] = {YFCURVE_EXTRAPOLATION_CONSTANT, YFCURVE_EXTRAPOLATION_REPETITION,
                              YFCURVE_EXTRAPOLATION_MIRROR, YFCURVE_EXTRAPOLATION_KEEP_SLOPE};
    const unsigned long counts[] = {0ul, 1ul, 2ul, 0xFFFFFFFFul};
    int multiPass = 0;
    for (unsigned seed = 1; seed <= 260; ++seed)
    {
        SCOPED_TRACE(seed);
        KeyDraw draw(seed);
        YFCurve source;
        if (seed <= 200)
            draw.Fill(source, draw.Int(1, 300), Frame(draw.Int(-10, 10)), kFrame);
        else
            ConstantReducerStillMarker(source, draw.Int(100, 2500), draw.Int(3, 60),
                                       draw.Int(0, 1) ? 0.004 : 0.0045, seed);
        Extrapolate(source, modes[draw.Int(0, 3)], counts[draw.Int(0, 3)], modes[draw.Int(0, 3)],
                    counts[draw.Int(0, 3)]);
        YTime start = YTime::kMinusInfinity, stop = YTime::kPlusInfinity;
        if (draw.Int(0, 3) == 0)
        {
            start = Frame(draw.Int(-20, 200));
            stop = start + Frame(draw.Int(0, 300));
        }
        const double tolerance = draw.Int(0, 2) ? 0.009 : 0.5;
        const bool keepOne = draw.Int(0, 1) == 1;
        YFCurve reduced;
        reduced.CopyFrom(source, true);
        YFCurveFilterConstantKeyReducer reducer;
        reducer.SetStartTime(start);
        reducer.SetStopTime(stop);
        reducer.SetValueTolerance(tolerance);
        reducer.SetKeepOneKey(keepOne);
        EXPECT_TRUE(reducer.Apply(reduced));
        int passes = 0;
        EXPECT_TRUE(CurveState::Of(reduced).keyBytes ==
                    ConstantReducerPlainPlan(source, start, stop, tolerance, keepOne, passes));
        multiPass += passes >= 3 ? 1 : 0;
    }
    EXPECT_GT(multiPass, 60);
}

// Walked through every place where the store refuses room, the reducer either keeps all the keys
// and says it ran out of memory, or reduces the curve as with memory.
TEST(YFCurveFilterConstantKeyReducer, EveryPlaceMemoryRunsOut)
{
    YFCurve source;
    ConstantReducerStillMarker(source, 3000, 40, 0.004, 3);
    YFCurve expected;
    expected.CopyFrom(source, true);
    ASSERT_TRUE(YFCurveFilterConstantKeyReducer().Apply(expected));
    int failures = 0;
    bool succeeded = false;
    for (int granted = 0; granted < 400 && !succeeded; ++granted)
    {
        YFCurve curve;
        curve.CopyFrom(source, true);
        YFCurveFilterConstantKeyReducer reducer;
        YFCurveRefuseKeyStoreAfterForTests(granted);
        const bool applied = reducer.Apply(curve);
        YFCurveRefuseKeyStoreAfterForTests(-1);
        if (reducer.IsOutOfMemory())
        {
            ++failures;
            EXPECT_FALSE(applied) << granted;
            EXPECT_TRUE(CurveState::Of(curve).keyBytes == CurveState::Of(source).keyBytes) << granted;
            continue;
        }
        EXPECT_TRUE(applied) << granted;
        EXPECT_EQ(TimesOf(curve), TimesOf(expected)) << granted;
        succeeded = true;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 2);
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

// Without memory for the copy the runs are tried on, nothing goes: the curve keeps its keys and
// the filter says why.
TEST(YFCurveFilterConstantKeyReducer, WithoutMemoryTheCurveKeepsItsKeys)
{
    YFCurve curve;
    ConstantReducerKeys(curve, {0, 0, 0, 0, 0, 5}, kCubic);
    YFCurveFilterConstantKeyReducer reducer;
    YFCurveRefuseKeyStoreForTests(true);
    const bool applied = reducer.Apply(curve);
    YFCurveRefuseKeyStoreForTests(false);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(reducer.IsOutOfMemory());
    EXPECT_EQ(reducer.GetLastErrorID(), 1);
    EXPECT_EQ(curve.KeyGetCount(), 6);
    YFCurveFilterConstantKeyReducer again;
    EXPECT_TRUE(again.Apply(curve));
    EXPECT_EQ(TimesOf(curve), (std::vector<double>{3, 4, 5}));
}
