// Curve storage in RYX files: round trips through the file object in both encodings and both write
// forms, the fields written, the key versions of older files with the legacy conversion, damaged
// field trees, the drop removal against KeyRemove, and listeners that destroy the curve.
#include "fcurve/tests/yfcurvestoretest.h"
#include "fcurve/yfcurve.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>

using namespace fcurvetest;

namespace
{

// Curves are given back through Destroy() instead of delete. unique_ptr does not call its deleter
// on a null pointer, so a CurvePtr that stayed empty after a read needs no check of its own.
struct CurveDeleter
{
    void operator()(YFCurve* curve) const { curve->Destroy(); }
};
using CurvePtr = std::unique_ptr<YFCurve, CurveDeleter>;

// Builds a key from seconds and raw slots. data0 is the key's own right side, and data1 is the
// left side of the key that follows it. The same two numbers are auto values or slopes depending
// on the mode, so what a call means also depends on the next key added.
YFCurveKey MakeKey(double seconds, float value, unsigned interpolation, unsigned mode = kAuto, float data0 = 0.0f,
                   float data1 = 0.0f)
{
    YFCurveKey key;
    // The tangent bits of a constant key are its constant mode: none unless asked for.
    key.Set(Seconds(seconds), value, interpolation, interpolation == kCubic ? mode : 0u, data0, data1);
    return key;
}

// The time given here places the key, not the one the key was built with. FullCurve relies on this
// to put keys at the infinities, which MakeKey cannot express because it takes seconds.
void Add(YFCurve& curve, YTime time, YFCurveKey key)
{
    curve.KeyAdd(time, key);
}

void Add(YFCurve& curve, const YFCurveKey& key)
{
    curve.KeyAdd(key.GetTime(), key);
}

// Every kind of key the file keeps, with the infinities as first and last times: constant
// (standard and next), linear, cubic auto (plain, with balanced auto values, auto-break), user,
// user-break and TCB, weighted on either side, on both or on none.
CurvePtr FullCurve()
{
    // The curve ends up with twelve keys, and a later test compares against that count. Adding or
    // removing a key here means changing the number there too.
    CurvePtr curve(YFCurveCreate());
    curve->SetValue(-2.5f);
    YFCurveKey first = MakeKey(0, 1.0f, kConstant);
    Add(*curve, YTime::kMinusInfinity, first);
    YFCurveKey next = MakeKey(1, 2.0f, kConstant);
    next.SetConstantMode(YFCURVE_CONSTANT_NEXT);
    Add(*curve, next);
    Add(*curve, MakeKey(2, -3.0f, kLinear));
    Add(*curve, MakeKey(3, 4.0f, kCubic, kAuto));
    // A key's left side is stored in the key before it. This -0.3 therefore belongs to the key at
    // 5 s, whose own right auto value is 0.3. The two are opposite, which is what lets that key
    // remain a plain auto key.
    Add(*curve, MakeKey(4, 4.5f, kCubic, kAuto, 0.0f, -0.3f)); // the next key's left auto
    Add(*curve, MakeKey(5, 5.0f, kCubic, kAuto, 0.3f, 0.0f));  // balanced: stays auto
    Add(*curve, MakeKey(6, 6.0f, kCubic, YFCURVE_TANGEANT_AUTO_BREAK, 12.0f, -7.0f));
    YFCurveKey user = MakeKey(7, 7.0f, kCubic, kUser, 1.5f, -2.25f);
    user.SetTangeantWeightMode(YFCURVE_WEIGHTED_RIGHT);
    user.SetDataDouble(eRIGHT_WEIGHT, 0.25f);
    Add(*curve, user);
    // This key is weighted on both sides with two different weights, 0.5 on its right and 0.25 for
    // the left of the next key, so swapping the two on the way through the file would show in the
    // comparison.
    YFCurveKey userBreak = MakeKey(8, 8.0f, kCubic, kBreak, -4.0f, 3.0f);
    userBreak.SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
    userBreak.SetDataDouble(eRIGHT_WEIGHT, 0.5f);
    userBreak.SetDataDouble(eNEXT_LEFT_WEIGHT, 0.25f);
    Add(*curve, userBreak);
    YFCurveKey leftWeighted = MakeKey(9, 9.0f, kCubic, kUser, 0.5f, 0.75f);
    leftWeighted.SetTangeantWeightMode(YFCURVE_WEIGHTED_NEXT_LEFT);
    leftWeighted.SetDataDouble(eNEXT_LEFT_WEIGHT, 0.5f);
    Add(*curve, leftWeighted);
    YFCurveKey tcb;
    tcb.SetTCB(Seconds(10), 10.0f, 0.25f, -0.5f, 0.75f);
    Add(*curve, tcb);
    Add(*curve, YTime::kPlusInfinity, MakeKey(0, 11.0f, kLinear));
    const float color[3] = {0.25f, 0.5f, 0.75f};
    curve->SetColor(color);
    Extrapolate(*curve, YFCURVE_EXTRAPOLATION_MIRROR, 3, YFCURVE_EXTRAPOLATION_KEEP_SLOPE, 0);
    return curve;
}

// Writes one "Channel" field named X whose block holds what RyxStore writes. The begin and end
// calls must stay paired in this order, because ReadFrom opens the same field and block to reach
// the curve. RyxStore answers false when it succeeds.
void StoreIn(YRyx& file, YFCurve& curve, bool defaultsOnly, bool withColor, bool version5Form)
{
    file.FieldWriteBegin("Channel");
    file.FieldWriteC("X");
    file.FieldWriteBlockBegin();
    EXPECT_FALSE(curve.RyxStore(&file, defaultsOnly, withColor, version5Form));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The curve stored in the "Channel" block, read into a new curve (null without "Default").
CurvePtr ReadFrom(YRyx& file, bool defaultsOnly = false, bool withColor = true)
{
    CurvePtr curve;
    // The block is opened only if the field was found, and FieldReadBlockEnd is called only for a
    // block that was opened. FieldReadEnd follows in either case, and the result stays null when
    // the field or its block is absent.
    if (file.FieldReadBegin("Channel") && file.FieldReadBlockBegin())
    {
        curve.reset(YFCurveCreate(&file, defaultsOnly, withColor));
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return curve;
}

// Each TEST_P of this fixture runs once per encoding. A test writes a take to disk through the
// fixture and then reads it back, so the reading side depends on the write that came just before
// it.
class CurveStoreTest : public RyxFileTest, public ::testing::WithParamInterface<Encoding>
{
protected:
    bool Binary() const { return GetParam().binary; }

    // Stores the curve and reads it back with the same defaultsOnly and withColor choices. The
    // write form is not passed to the reader, so the reader has to cope with either form from the
    // fields alone.
    CurvePtr RoundTrip(YFCurve& curve, bool version5Form, bool defaultsOnly = false, bool withColor = true)
    {
        WriteTake(Binary(), [&](YRyx& file) { StoreIn(file, curve, defaultsOnly, withColor, version5Form); });
        CurvePtr back;
        ReadTake([&](YRyx& file) { back = ReadFrom(file, defaultsOnly, withColor); });
        return back;
    }

    // A "Channel" block holding the fields as they stand, read back into a curve.
    CurvePtr ReadDocument(const std::vector<RyxField>& curveFields, int version = 6000)
    {
        // The fields are written directly, without RyxStore, so a test can lay out old,
        // contradictory or broken content. The version argument belongs to the document and is
        // separate from the "KeyVer" field, which KeyFields puts among the curve's own fields.
        WriteDocument(Binary(), {RyxField("Channel", {Text('S', "X")}, true, curveFields)}, version);
        CurvePtr back;
        ReadTake([&](YRyx& file) { back = ReadFrom(file); });
        return back;
    }
};

// Values of one key's run in "Key": a time in ticks, a value, the letters and numbers after them.
std::vector<RyxValue> KeyRun(YTime time, double value, std::initializer_list<RyxValue> rest)
{
    // A linear key of value 2 at 1 s becomes three values: the tick count 46186158000, the number
    // 2 and the letter L. The number of values after the letter depends on the letter and on the
    // key version, so runs have no fixed length.
    std::vector<RyxValue> run{Int('T', time.Get()), Real('D', value)};
    run.insert(run.end(), rest);
    return run;
}

RyxValue Ch(char c)
{
    // A letter is stored as its character code under the type 'C', which sets it apart from a
    // number. Binary files keep that type, and some of the damage cases depend on it.
    return Int('C', c);
}

RyxValue D(double d)
{
    return Real('D', d);
}

// Joins the runs into the single flat "Key" list. A negative version leaves "KeyVer" out
// altogether, and count is written as given even when it disagrees with the runs, which the damage
// cases use. "Default" is always included, since without it no curve comes back.
std::vector<RyxField> KeyFields(int version, int count, std::vector<std::vector<RyxValue>> runs)
{
    std::vector<RyxValue> values;
    for (auto& run : runs)
        values.insert(values.end(), run.begin(), run.end());
    std::vector<RyxField> fields{RyxField("Default", {D(0.5)})};
    if (version >= 0) fields.emplace_back("KeyVer", std::vector<RyxValue>{Int('I', version)});
    fields.emplace_back("KeyCount", std::vector<RyxValue>{Int('I', count)});
    fields.emplace_back("Key", values);
    return fields;
}

// Returns exact times instead of seconds, so keys at the infinities and keys one tick apart can be
// compared without rounding.
std::vector<YTime> KeyTimes(const YFCurve& curve)
{
    std::vector<YTime> times;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        times.push_back(curve.KeyGetTime(i));
    return times;
}

} // namespace

// Encoding{true} is the binary form and Encoding{false} the ASCII one. EncodingName supplies the
// suffix that tells the two runs of a test apart in the results.
INSTANTIATE_TEST_SUITE_P(Encodings, CurveStoreTest, ::testing::Values(Encoding{true}, Encoding{false}), EncodingName);

// ---------------------------------------------------------------------------------------------
// Round trips

TEST_P(CurveStoreTest, EveryKindOfKeyComesBackInTheVersion6Form)
{
    CurvePtr curve = FullCurve();
    CurvePtr back = RoundTrip(*curve, false);
    ASSERT_TRUE(back);
    ExpectSameKeys(*curve, *back);
    EXPECT_EQ(back->GetValue(), -2.5f);
    EXPECT_EQ(back->GetPreExtrapolation(), YFCURVE_EXTRAPOLATION_MIRROR);
    EXPECT_EQ(back->GetPreExtrapolationCount(), 3u);
    EXPECT_EQ(back->GetPostExtrapolation(), YFCURVE_EXTRAPOLATION_KEEP_SLOPE);
    EXPECT_EQ(back->GetColor()[0], 0.25f);
    EXPECT_EQ(back->GetColor()[2], 0.75f);
}

// A cubic key of a mode the file's table has no letter for (a bare break, none) goes as a user key of
// the slopes it has, and an auto key after a TCB key leaves the TCB key's bias (which shares the bytes
// of its next-left weight) as it was: every key comes back and the curve keeps its shape (to the slopes'
// single precision in the older form, which writes the auto keys as slopes).
TEST_P(CurveStoreTest, KeysOfUnlistedModesAndATcbKeyBeforeAnAutoKeyKeepTheirShape)
{
    CurvePtr curve(YFCurveCreate());
    Add(*curve, MakeKey(0, 0.0f, kCubic, kUser, 3.0f, -20.0f));
    Add(*curve, MakeKey(1, 8.0f, kCubic, YFCURVE_TANGEANT_BREAK, -2.0f, 5.0f));
    YFCurveKey tcb;
    tcb.SetTCB(Seconds(2), -6.0f, 0.5f, -0.25f, 0.3f);
    Add(*curve, tcb);
    Add(*curve, MakeKey(3, 2.0f, kCubic, kAuto));
    Add(*curve, MakeKey(4, 5.0f, kCubic, 0u, 1.0f, 1.0f));
    Add(*curve, MakeKey(5, 1.0f, kCubic, kAuto));
    // The same source curve is stored in both forms, so a difference between the two passes comes
    // from the form and not from the keys.
    for (const bool version5Form : {false, true})
    {
        SCOPED_TRACE(version5Form ? "version 5 form" : "version 6 form");
        CurvePtr back = RoundTrip(*curve, version5Form);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->KeyGetCount(), curve->KeyGetCount());
        // The bias is compared exactly. The auto key after the TCB key has its left side in the
        // TCB key's storage, so a reader that cleared a weight there would overwrite this 0.3.
        EXPECT_EQ(back->KeyGetDataFloat(2, eTCB_BIAS), 0.3f);
        // A quarter of a second is exact in binary, so the loop hits each key and three points
        // inside each segment, and reaches 5.0 without drift. The looser limit of 2e-3 is for the
        // form that writes auto keys as slopes.
        for (double t = 0.0; t <= 5.0; t += 0.25)
            EXPECT_NEAR(back->Evaluate(Seconds(t)), curve->Evaluate(Seconds(t)), version5Form ? 2e-3 : 1e-5)
                << "at " << t << " s";
    }
}

// A key the form has no place for goes as a user key of its slopes, and the keys beside it give
// their sides as slopes: a TCB key before a weighted left side (the file holds no weight beside TCB
// values), with the TCB keys of its run before it, and a bare break, whose next key read the raw slot
// as its left slope. Each curve keeps its values, and the form's changes name what it changed.
TEST_P(CurveStoreTest, KeysTheFormCannotHoldGoAsSlopesAndTheCurveKeepsItsValues)
{
    const auto tcb = [](double seconds, float value)
    {
        YFCurveKey key;
        key.SetTCB(Seconds(seconds), value, 0.3f, -0.4f, 0.25f);
        return key;
    };
    // The keys of each case are listed in time order, so a position in the list is also the key's
    // index on the curve. In the second case index 4 is the key at 3 s, because three TCB keys lie
    // between it and the key at 0 s.
    const struct
    {
        const char* name;
        std::vector<YFCurveKey> keys;
        int weightedLeft; // the key whose left side is weighted, or -1
        const char* said;
    } cases[] = {
        {"TCB before a weighted user key",
         {MakeKey(0, 0.0f, kCubic, kUser, 10.0f, 10.0f), tcb(1, 30.0f),
          MakeKey(2, -15.0f, kCubic, kUser, 5.0f, 5.0f), MakeKey(3, 20.0f, kCubic)},
         2,
         "TCB keys before a weighted left side"},
        {"a run of TCB keys before a weighted auto key",
         {MakeKey(0, 0.0f, kCubic), tcb(1, 30.0f), tcb(1.5, -10.0f), tcb(2.25, 12.0f),
          MakeKey(3, 20.0f, kCubic), MakeKey(4, 2.0f, kCubic)},
         4,
         "3 TCB keys"},
        {"an auto key before a bare break before a user key",
         {MakeKey(0, 0.0f, kCubic, kAuto, 0.0f, 35.0f),
          MakeKey(1, 8.0f, kCubic, YFCURVE_TANGEANT_BREAK, -2.0f, 5.0f),
          MakeKey(2, -6.0f, kCubic, kUser, 4.0f, 4.0f), MakeKey(3, 1.0f, kCubic)},
         -1,
         "keys of a bare break"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CurvePtr curve(YFCurveCreate());
        for (const YFCurveKey& key : c.keys)
            Add(*curve, key);
        // The weight is set after all keys are added, because a left side is kept in the key
        // before it. For index 2 of the first case that is the TCB key at index 1, which is the
        // conflict under test. Index 0 has no key before it, hence the test for a value above
        // zero.
        if (c.weightedLeft > 0) curve->KeySetLeftTangeantWeight(c.weightedLeft, 0.6f);
        for (const bool version5Form : {false, true})
        {
            SCOPED_TRACE(version5Form ? "version 5 form" : "version 6 form");
            // The report is checked before the round trip and for each form. Looking for "3 TCB
            // keys" shows that the whole run is counted, not just the key directly before the
            // weighted side.
            EXPECT_NE(YFCurveStoreChanges(*curve, version5Form).find(c.said), std::string::npos)
                << YFCurveStoreChanges(*curve, version5Form);
            CurvePtr back = RoundTrip(*curve, version5Form);
            ASSERT_TRUE(back);
            ASSERT_EQ(back->KeyGetCount(), curve->KeyGetCount());
            // Samples are a sixteenth of a second apart and run to 4 s. Where the last key is at 3
            // s they also compare the two curves beyond their keys.
            for (double t = 0.0; t <= 4.0; t += 0.0625)
                EXPECT_NEAR(back->Evaluate(Seconds(t)), curve->Evaluate(Seconds(t)), 1e-4)
                    << "at " << t << " s";
        }
    }
}

// The five keys cover auto before auto-break, auto-break before auto, auto before user, and user
// before auto. The right side of a key and the left side of the next share one key's slots, so
// changing one key to slopes also changes what the key before it must hold.
TEST_P(CurveStoreTest, TheVersion5FormTurnsUnbalancedAutoKeysIntoSlopesOfTheSameShape)
{
    CurvePtr curve(YFCurveCreate());
    Add(*curve, MakeKey(0, 0.0f, kCubic, kAuto, 0.0f, 40.0f));
    Add(*curve, MakeKey(1, 2.0f, kCubic, YFCURVE_TANGEANT_AUTO_BREAK, 30.0f, 0.0f));
    Add(*curve, MakeKey(2, 1.0f, kCubic, kAuto)); // its left auto lives in key 1: 0
    Add(*curve, MakeKey(3, 5.0f, kCubic, kUser, 2.0f, 1.0f)); // slot 1: key 4's left auto
    Add(*curve, MakeKey(4, 4.0f, kCubic, kAuto, 0.0f, 0.0f));
    CurvePtr back = RoundTrip(*curve, true);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->KeyGetCount(), 5);
    // Key 1 has a right auto value, which the form's auto letters do not hold: 'b' (break bit),
    // its derivatives as user-break slopes; key 2 after it stays auto, its left auto (0) kept.
    EXPECT_EQ(back->KeyGetTangeantMode(1), YFCURVE_TANGEANT_USER_BREAK);
    EXPECT_EQ(back->KeyGetDataDouble(1, eRIGHT_SLOPE), curve->KeyGetRightDerivative(1));
    EXPECT_EQ(back->KeyGetDataDouble(1, eNEXT_LEFT_AUTO), 0.0f);
    // Key 0 stays auto and gives key 1's left side as the slope a user key takes ('d').
    EXPECT_EQ(back->KeyGetTangeantMode(0), kAuto);
    // Slot 1 of key 0 held 40 as key 1's left auto value. It now has to hold a slope, because key
    // 1 came back as a user-break key and reads the slot that way.
    EXPECT_EQ(back->KeyGetDataDouble(0, eNEXT_LEFT_SLOPE), curve->KeyGetLeftDerivative(1));
    // Key 2 before a user key: 'd' with that key's left slope; key 3 keeps its slots, key 4 its
    // left auto value in them.
    EXPECT_EQ(back->KeyGetTangeantMode(2), kAuto);
    EXPECT_EQ(back->KeyGetDataDouble(2, eNEXT_LEFT_SLOPE), curve->KeyGetLeftDerivative(3));
    EXPECT_EQ(back->KeyGetTangeantMode(3), kUser);
    // Key 3 is a user key, yet its slot 1 is read by key 4, which is auto. The 1.0 given above
    // must come back unchanged, not converted into a slope.
    EXPECT_EQ(back->KeyGetDataDouble(3, eNEXT_LEFT_AUTO), 1.0f);
    EXPECT_EQ(back->KeyGetTangeantMode(4), kAuto);
    // Every side keeps its slope, and the curve its values between the keys.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(back->KeyGetLeftDerivative(k), curve->KeyGetLeftDerivative(k)) << k;
        EXPECT_EQ(back->KeyGetRightDerivative(k), curve->KeyGetRightDerivative(k)) << k;
    }
    // Counting steps and dividing by 16 gives exact sample times from 0 to 4 s. The comparison is
    // exact, unlike the earlier tests, so even a slope that was only rounded differently could
    // fail here.
    for (int step = 0; step <= 64; ++step)
        EXPECT_EQ(back->Evaluate(Seconds(step / 16.0)), curve->Evaluate(Seconds(step / 16.0))) << step;
}

// In the first half defaultsOnly is given to the writer and the reader alike, and only the value
// is left of a curve that has twelve keys. The second half uses a list with a "KeyCount" but no
// "Default".
TEST_P(CurveStoreTest, DefaultsOnlyKeepsTheKeysOutAndAnAbsentDefaultReadsNothing)
{
    CurvePtr curve = FullCurve();
    CurvePtr back = RoundTrip(*curve, false, true, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->KeyGetCount(), 0);
    EXPECT_EQ(back->GetValue(), -2.5f);

    // A list without "Default": RyxRetrieve answers true and leaves the curve alone.
    WriteDocument(Binary(), {RyxField("Channel", {Text('S', "X")}, true, {RyxField("KeyCount", {Int('I', 1)})})});
    ReadTake(
        [&](YRyx& file)
        {
            ASSERT_TRUE(file.FieldReadBegin("Channel") && file.FieldReadBlockBegin());
            // True means that nothing was read, the reverse of what a success flag would suggest.
            // The curve must still have its twelve keys, although the list claims a "KeyCount" of
            // 1.
            EXPECT_TRUE(curve->RyxRetrieve(&file, false, true));
            EXPECT_EQ(curve->KeyGetCount(), 12);
            // This overload answers null when there is no "Default", but it does not take the
            // curve away from its owner. The curve is used again on the next line and is released
            // by its CurvePtr.
            EXPECT_EQ(YFCurveCreate(&file, curve.get(), false, true), nullptr);
            EXPECT_EQ(curve->KeyGetCount(), 12);
            file.FieldReadBlockEnd();
        });
}

// The target starts with keys at 100 and 200 s, times the stored curve does not use. If reading
// merged keys instead of replacing them, they would remain and the comparison would fail.
TEST_P(CurveStoreTest, RyxRetrieveReadsIntoTheCurveAndReplacesItsKeys)
{
    CurvePtr stored = FullCurve();
    WriteTake(Binary(), [&](YRyx& file) { StoreIn(file, *stored, false, true, false); });
    CurvePtr target(YFCurveCreate());
    Fill(*target, {{100, 1.0f}, {200, 2.0f}});
    ReadTake(
        [&](YRyx& file)
        {
            ASSERT_TRUE(file.FieldReadBegin("Channel") && file.FieldReadBlockBegin());
            // False is the success answer here, in contrast to the list without "Default" in the
            // test above.
            EXPECT_FALSE(target->RyxRetrieve(&file, false, true));
            file.FieldReadBlockEnd();
        });
    ExpectSameKeys(*stored, *target);
}

// ---------------------------------------------------------------------------------------------
// The fields written, in the order written

TEST_F(RyxFileTest, TheFieldsWrittenFollowTheKeysTheExtrapolationAndTheOptions)
{
    // Each case builds a curve with make, stores it with the three options and compares the
    // resulting text. readBack is set only where the value that returns differs from the one
    // stored, so most cases leave it null.
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> make;
        bool defaultsOnly;
        bool withColor;
        bool version5Form;
        std::string expected;
        std::function<void(YFCurve&)> readBack = nullptr;
    };
    const Case cases[] = {
        {"no keys: extrapolation never written", [](YFCurve& c)
         { Extrapolate(c, YFCURVE_EXTRAPOLATION_MIRROR, 3, YFCURVE_EXTRAPOLATION_CONSTANT, 2); },
         false, true, false, "Default: 0\nColor: 1,1,1\n"},
        {"defaults only: no colour either", [](YFCurve& c) { Fill(c, {{0, 1.0f}}); }, true, true, false,
         "Default: 0\n"},
        {"constant count 3 written, mode 0 and constant count 0 not", [](YFCurve& c)
         {
             Fill(c, {{0, 1.0f, kConstant, 0}, {1, 2.0f, kLinear, 0}});
             // The mode is constant, but a count of 3 is enough to have the block written. The
             // other side has mode 0 and count 0 and leaves no field at all.
             Extrapolate(c, YFCURVE_EXTRAPOLATION_CONSTANT, 3, 0, 0);
         },
         false, false, false,
         "Default: 0\nKeyVer: 4004\nKeyCount: 2\nKey: 0,1,C,s,46186158000,2,L\nPre-Extrapolation:  {\n"
         "Type: C\nRepetition: 3\n}\n"},
        {"mode above 4 written as '0'", [](YFCurve& c)
         {
             Fill(c, {{0, 1.0f, kLinear, 0}, {1, 2.0f, kLinear, 0}});
             c.SetValue(1.5f);
             // Mode 7 has no letter, so the file gets '0' and the curve comes back with mode 0.
             // The constant side with count 0 is left out of the text.
             Extrapolate(c, YFCURVE_EXTRAPOLATION_CONSTANT, 0, 7, 0);
         },
         false, true, false,
         "Default: 1.5\nKeyVer: 4004\nKeyCount: 2\nKey: 0,1,L,46186158000,2,L\nPost-Extrapolation:  {\n"
         "Type: 0\nRepetition: 0\n}\nColor: 1,1,1\n",
         [](YFCurve& back) { EXPECT_EQ(back.GetPostExtrapolation(), 0u); }},
        {"auto keys with both auto values 0 write 'a' alone in both forms", [](YFCurve& c)
         { Fill(c, {{0, 1.0f}, {1, 2.0f}}); },
         false, false, true, "Default: 0\nKeyVer: 4004\nKeyCount: 2\nKey: 0,1,U,a,46186158000,2,U,a\n"},
        {"TCB: no weight group; weights 'a' two values, 'l' one, 'n' none", [](YFCurve& c)
         {
             // The TCB key writes its three values and then the next key's time, with no weight
             // letter between them. User and user-break keys do write one: 'a' is followed by both
             // weights, 'l' by the next-left weight alone, and 'n' by nothing.
             Fill(c, {{0, 1.0f, kCubic, kTcb, 0.5f, 0.25f, -0.5f},
                      {1, 2.0f, kCubic, kUser, 3.0f, 4.0f},
                      {2, 3.0f, kCubic, kBreak, 5.0f, 6.0f},
                      {3, 4.0f, kCubic, kUser}});
             c.KeyGetPtr(1)->SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
             // Only the right weight is set. The next-left one keeps its starting value, which the
             // text shows as 0.3333. The 0.5 is written as 0.49994999, so a weight is not held
             // with the full precision of a float, and the expected text has the stored value.
             c.KeyGetPtr(1)->SetDataDouble(eRIGHT_WEIGHT, 0.5f);
             c.KeyGetPtr(2)->SetTangeantWeightMode(YFCURVE_WEIGHTED_NEXT_LEFT);
         },
         false, false, false,
         "Default: 0\nKeyVer: 4004\nKeyCount: 4\nKey: 0,1,U,t,0.5,0.25,-0.5,46186158000,2,U,s,3,4,a,"
         "0.49994999170303345,0.3333333432674408,92372316000,3,U,b,5,6,l,0.3333333432674408\n"
         ",138558474000,4,U,s,0,0,n\n"},
    };
    for (const Case& c : cases)
    {
        CurvePtr curve(YFCurveCreate());
        c.make(*curve);
        // The first argument asks for ASCII, because the test compares text. That text includes
        // the number formatting and the line break the writer puts into a long "Key" list, so a
        // change in either shows up here.
        WriteTake(false, [&](YRyx& file) { StoreIn(file, *curve, c.defaultsOnly, c.withColor, c.version5Form); });
        EXPECT_EQ(ChannelText(), c.expected) << c.name;
        if (!c.readBack) continue;
        CurvePtr back;
        ReadTake([&](YRyx& file) { back = ReadFrom(file); });
        ASSERT_TRUE(back) << c.name;
        c.readBack(*back);
    }
}

TEST_F(RyxFileTest, TimesAreSecondsInSectionsOfVersion2000AndBelow)
{
    // Written by the file object: this reader takes whatever time type the first key shows.
    WriteDocument(true,
                  {RyxField("Channel", {Text('S', "X")}, true,
                            KeyFields(4004, 2, {{D(0.5), D(1), Ch('L')}, {D(1.5), D(2), Ch('L')}}))});
    CurvePtr back;
    ReadTake([&](YRyx& file) { back = ReadFrom(file); });
    ASSERT_TRUE(back);
    // The runs start with plain numbers in place of tick counts, and 0.5 and 1.5 come back as that
    // many seconds. Taken as ticks, they would both lie practically at zero.
    EXPECT_EQ(TimesOf(*back), (std::vector<double>{0.5, 1.5}));
}

// ---------------------------------------------------------------------------------------------
// Key versions

TEST_P(CurveStoreTest, OlderKeyVersionsReadTheirOwnForms)
{
    const YTime t0 = Seconds(0), t1 = Seconds(1), t2 = Seconds(2);
    struct Case
    {
        // The number of runs is also written as "KeyCount", so each of these documents agrees with
        // itself. What differs between cases is the key version and the letters and numbers it
        // expects after each value.
        const char* name;
        int version;
        std::vector<std::vector<RyxValue>> runs;
        std::function<void(YFCurve&)> check;
    };
    const Case cases[] = {
        {"4004: a constant key carries its mode", 4004,
         {KeyRun(t0, 1, {Ch('C'), Ch('n')}), KeyRun(t1, 2, {Ch('Z'), Ch('s')}), KeyRun(t2, 3, {Ch('A'), Ch('x')})},
         [](YFCurve& c)
         {
             // Three different interpolation letters appear here: C, Z and A. The first two are
             // checked through their constant mode, 'n' for next and 's' for standard. The third
             // has the unknown mode letter x, so only its interpolation is checked.
             ASSERT_EQ(c.KeyGetCount(), 3);
             EXPECT_EQ(c.KeyGetConstantMode(0), YFCURVE_CONSTANT_NEXT);
             EXPECT_EQ(c.KeyGetConstantMode(1), YFCURVE_CONSTANT_STANDARD);
             EXPECT_EQ(c.KeyGetInterpolation(2), kConstant);
         }},
        {"4003: no mode letter; a linear key before 'a' gives it -100", 4003,
         {KeyRun(t0, 1, {Ch('C')}), KeyRun(t1, 2, {Ch('L')}), KeyRun(t2, 3, {Ch('U'), Ch('A')})},
         [](YFCurve& c)
         {
             ASSERT_EQ(c.KeyGetCount(), 3);
             EXPECT_EQ(c.KeyGetConstantMode(0), YFCURVE_CONSTANT_STANDARD);
             // The -100 is not in the file. The reader supplies it as the auto key's right value
             // because the key before it is linear. The next case does the matching thing on the
             // other side, with 100 for a constant key that follows an auto key.
             EXPECT_EQ(c.KeyGetDataDouble(2, eRIGHT_AUTO), -100.0f);
         }},
        {"4003: a constant key after an auto key gets left auto 100", 4003,
         {KeyRun(t0, 1, {Ch('U'), Ch('a')}), KeyRun(t1, 2, {Ch('C')})},
         [](YFCurve& c) { EXPECT_EQ(c.KeyGetDataDouble(0, eNEXT_LEFT_AUTO), 100.0f); }},
        {"4001: user keys carry no weight group", 4001,
         {KeyRun(t0, 1, {Ch('U'), Ch('s'), D(3), D(4)}), KeyRun(t1, 2, {Ch('U'), Ch('b'), D(5), D(6)})},
         [](YFCurve& c)
         {
             // In this version a user key ends after its two slopes. If the reader looked for a
             // weight letter there, it would take the time of the next key instead, and the second
             // key would be lost or misread.
             ASSERT_EQ(c.KeyGetCount(), 2);
             EXPECT_EQ(c.KeyGetTangeantMode(0), kUser);
             EXPECT_EQ(c.KeyGetDataDouble(0, eNEXT_LEFT_SLOPE), 4.0f);
             EXPECT_EQ(c.KeyGetTangeantMode(1), kBreak);
             EXPECT_EQ(c.KeyGetDataDouble(1, eRIGHT_SLOPE), 5.0f);
         }},
        {"4002: 'd' and 's' carry a weight group", 4002,
         {KeyRun(t0, 1, {Ch('U'), Ch('d'), D(7), Ch('r'), D(0.25)}), KeyRun(t1, 2, {Ch('U'), Ch('S'), D(1), D(2), Ch('n')})},
         [](YFCurve& c)
         {
             // For the first key, 7 is the next key's left value, 'r' says that only the right
             // side is weighted, and 0.25 is that weight. The capital S of the second key reads as
             // a user key, just as the small one does.
             ASSERT_EQ(c.KeyGetCount(), 2);
             EXPECT_EQ(c.KeyGetDataDouble(0, eNEXT_LEFT_AUTO), 7.0f);
             EXPECT_EQ(c.KeyGetTangeantWeightMode(0), YFCURVE_WEIGHTED_RIGHT);
             EXPECT_EQ(c.KeyGetTangeantMode(1), kUser);
         }},
        {"4000: 'a' is followed by the key's slot 1", 4000,
         {KeyRun(t0, 1, {Ch('U'), Ch('a'), D(0.75)}), KeyRun(t1, 2, {Ch('U'), Ch('a'), D(0)})},
         [](YFCurve& c)
         {
             ASSERT_EQ(c.KeyGetCount(), 2);
             EXPECT_EQ(c.KeyGetDataDouble(0, eNEXT_LEFT_AUTO), 0.75f);
         }},
        {"'p' with unbalanced auto values becomes auto-break", 4004,
         {KeyRun(t0, 1, {Ch('U'), Ch('a')}), KeyRun(t1, 2, {Ch('U'), Ch('p'), D(0.5), D(0), Ch('n')}),
          KeyRun(t2, 3, {Ch('U'), Ch('p'), D(0), D(0), Ch('n')})},
         [](YFCurve& c)
         {
             // Key 1 has a right auto value of 0.5, while its left one, held by key 0, is 0. The
             // two do not balance, so it becomes auto-break. Key 2 has 0 on both sides and stays
             // auto.
             ASSERT_EQ(c.KeyGetCount(), 3);
             EXPECT_EQ(c.KeyGetTangeantMode(1), YFCURVE_TANGEANT_AUTO_BREAK);
             EXPECT_EQ(c.KeyGetTangeantMode(2), kAuto);
         }},
        {"old encoding: Bezier handles become slopes, 'T' is TCB", 4004,
         {KeyRun(t0, 1, {Ch('B'), Ch('b'), D(9), D(2)}), KeyRun(t1, 4, {Ch('B'), Ch('b'), D(3), D(6)}),
          KeyRun(t2, 5, {Ch('T'), D(0.1), D(0.2), D(0.3)})},
         [](YFCurve& c)
         {
             // The two numbers after 'b' are absolute values of the incoming and the outgoing
             // handle. Key 0 uses its own outgoing 2 and key 1's incoming 3. The 9 would be a
             // handle before the first key, and none of the checks depend on it.
             ASSERT_EQ(c.KeyGetCount(), 3);
             // Key 0: (2 - 1) * 3 / 1 s and (3 - 4) * -3 / 1 s.
             EXPECT_EQ(c.KeyGetTangeantMode(0), kBreak);
             EXPECT_EQ(c.KeyGetDataDouble(0, eRIGHT_SLOPE), 3.0f);
             EXPECT_EQ(c.KeyGetDataDouble(0, eNEXT_LEFT_SLOPE), 3.0f);
             // Key 1 before key 2 ('T', not 'B'): (6 - 4) * 3 / 1 s and 0.
             EXPECT_EQ(c.KeyGetDataDouble(1, eRIGHT_SLOPE), 6.0f);
             EXPECT_EQ(c.KeyGetDataDouble(1, eNEXT_LEFT_SLOPE), 0.0f);
             EXPECT_EQ(c.KeyGetTangeantMode(2), kTcb);
             EXPECT_EQ(c.KeyGetDataFloat(2, eTCB_BIAS), 0.3f);
         }},
    };
    for (const Case& c : cases)
    {
        // The count is taken from the runs themselves, so the reader is not helped or hindered by
        // a wrong "KeyCount". The damage test further down covers that separately.
        CurvePtr back = ReadDocument(KeyFields(c.version, int(c.runs.size()), c.runs));
        ASSERT_TRUE(back) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*back);
    }
}

// The same runs are read twice, once with a version that does not convert and once without
// "KeyVer". The first curve supplies the derivatives the conversion should have started from, so
// no slope has to be worked out by hand.
TEST_P(CurveStoreTest, FilesWithoutKeyVersionRunTheLegacyConversion)
{
    const std::vector<std::vector<RyxValue>> runs{
        KeyRun(Seconds(0), 0, {Ch('U'), Ch('a')}), KeyRun(Seconds(1), 2, {Ch('U'), Ch('a')}),
        KeyRun(Seconds(2), 1, {Ch('L')}), KeyRun(Seconds(3), 4, {Ch('U'), Ch('a')})};
    // 4001 reads these keys as 3999 does before the conversion.
    CurvePtr before = ReadDocument(KeyFields(4001, 4, runs));
    CurvePtr legacy = ReadDocument(KeyFields(-1, 4, runs));
    ASSERT_TRUE(before && legacy);
    ASSERT_EQ(legacy->KeyGetCount(), 4);
    // An auto key before a key that is not auto becomes a user key with the right derivatives.
    EXPECT_EQ(legacy->KeyGetTangeantMode(0), kAuto);
    EXPECT_EQ(legacy->KeyGetTangeantMode(1), kUser);
    EXPECT_EQ(legacy->KeyGetDataDouble(1, eRIGHT_SLOPE), before->KeyGetRightDerivative(1));
    // The left slope of the linear key is filled from that key's right derivative, not its left
    // one. This belongs to the conversion, so using the left derivative here would make the test
    // fail.
    EXPECT_EQ(legacy->KeyGetDataDouble(1, eNEXT_LEFT_SLOPE), before->KeyGetRightDerivative(2));
    // The last key has no key after it, so the rule for auto keys before other kinds does not
    // apply and it stays cubic auto.
    EXPECT_EQ(legacy->KeyGetInterpolation(3), kCubic);
    EXPECT_EQ(legacy->KeyGetTangeantMode(3), kAuto);
}

// Here "KeyVer" is present and says 3999, which runs the conversion just as leaving the field out
// does. The keys are ordered so that the result of one rule feeds the next.
TEST_P(CurveStoreTest, TheLegacyConversionCarriesTcbAndUserTangentsAcross)
{
    // Keys 0 TCB, 1 user, 2 auto, 3 TCB, 4 linear, 5 auto: each backward rule meets its case.
    const std::vector<std::vector<RyxValue>> runs{
        KeyRun(Seconds(0), 0, {Ch('U'), Ch('t'), D(0.5), D(0), D(0)}),
        KeyRun(Seconds(1), 2, {Ch('U'), Ch('s'), D(1), D(-1)}),
        KeyRun(Seconds(2), 1, {Ch('U'), Ch('a')}),
        KeyRun(Seconds(3), 3, {Ch('U'), Ch('t'), D(0), D(0.25), D(0)}),
        KeyRun(Seconds(4), 2, {Ch('L')}),
        KeyRun(Seconds(5), 5, {Ch('U'), Ch('a')})};
    CurvePtr legacy = ReadDocument(KeyFields(3999, 6, runs));
    ASSERT_TRUE(legacy);
    ASSERT_EQ(legacy->KeyGetCount(), 6);
    // After a TCB key a user key breaks; a linear key becomes a cubic user-break key.
    EXPECT_EQ(legacy->KeyGetTangeantMode(1), kBreak);
    EXPECT_EQ(legacy->KeyGetInterpolation(4), kCubic);
    EXPECT_EQ(legacy->KeyGetTangeantMode(4), kBreak);
    // An auto key after a user key takes that key's next left slope (which the 'a' cleared).
    EXPECT_EQ(legacy->KeyGetTangeantMode(2), kUser);
    // The file gives key 1 a next-left slope of -1. Reading the 'a' of key 2 resets that slot to
    // 0, and the conversion then copies the 0 into key 2's right slope, so the -1 appears in
    // neither place.
    EXPECT_EQ(legacy->KeyGetDataDouble(1, eNEXT_LEFT_SLOPE), 0.0f);
    EXPECT_EQ(legacy->KeyGetDataDouble(2, eRIGHT_SLOPE), 0.0f);
    // A TCB key after a user key ends as user-break slopes.
    EXPECT_EQ(legacy->KeyGetTangeantMode(3), kBreak);
    // All six keys are checked, including the last one, which has no following segment to take a
    // slope from. A division by a missing interval would show up here as infinity or NaN.
    for (int i = 0; i < 6; ++i)
        for (EYFCurveDataIndex d : {eRIGHT_SLOPE, eNEXT_LEFT_SLOPE})
            EXPECT_TRUE(std::isfinite(legacy->KeyGetDataDouble(i, d))) << i;
}

// ---------------------------------------------------------------------------------------------
// Damaged field trees read cleanly

TEST_P(CurveStoreTest, DamagedFieldTreesReadCleanly)
{
    const YTime t0 = Seconds(0), t1 = Seconds(1), t2 = Seconds(2), t5 = Seconds(5), t6 = Seconds(6);
    const auto linear = [](YTime t, double v) { return KeyRun(t, v, {Ch('L')}); };
    // The smallest 64-bit value lies below the time used for minus infinity. It is therefore a
    // time a file can hold but a key may not have, and the key carrying it is dropped.
    const YTime belowMinus(std::numeric_limits<int64_t>::min());
    struct Case
    {
        const char* name;
        std::vector<RyxField> fields;
        bool read;                  // a curve comes back
        // Dropped keys simply do not appear in this list. With times 0, 5, 1, 2 and 6 s, the keys
        // at 1 and 2 come after the kept key at 5 and are dropped, while 6 is later than 5 and
        // stays.
        std::vector<YTime> times;   // its keys
        bool binaryOnly = false;    // types matter only in binary files
        std::function<void(YFCurve&)> check = nullptr;
    };
    const std::vector<RyxValue> twoKeys = [&]
    {
        std::vector<RyxValue> v = linear(t0, 1);
        for (const RyxValue& x : linear(t1, 2))
            v.push_back(x);
        return v;
    }();
    const Case cases[] = {
        {"no Default", {RyxField("KeyCount", {Int('I', 2)}), RyxField("Key", twoKeys)}, false, {}},
        {"Default as text", {RyxField("Default", {Text('S', "x")})}, true, {}, false,
         [](YFCurve& c) { EXPECT_EQ(c.GetValue(), 0.0f); }},
        {"no KeyCount", {RyxField("Default", {D(1)}), RyxField("KeyVer", {Int('I', 4004)}), RyxField("Key", twoKeys)},
         true, {}},
        {"negative KeyCount", KeyFields(4004, -5, {linear(t0, 1)}), true, {}},
        {"huge KeyCount is cut to the keys Key holds", KeyFields(4004, INT_MAX, {linear(t0, 1), linear(t1, 2)}), true,
         {t0, t1}},
        {"no Key: no keys, no invented key, extrapolation ignored",
         {RyxField("Default", {D(1)}), RyxField("KeyVer", {Int('I', 4004)}), RyxField("KeyCount", {Int('I', 3)}),
          RyxField("Pre-Extrapolation", {}, true, {RyxField("Type", {Ch('M')})})},
         true, {}, false, [](YFCurve& c) { EXPECT_EQ(c.GetPreExtrapolation(), YFCURVE_EXTRAPOLATION_CONSTANT); }},
        {"Key shorter than its count", KeyFields(4004, 3, {linear(t0, 1), {Int('T', t1.Get()), D(2)}}), true, {t0}},
        {"keys out of order: the order test runs against the last key kept", 
         KeyFields(4004, 5, {linear(t0, 0), linear(t5, 5), linear(t1, 1), linear(t2, 2), linear(t6, 6)}), true,
         {t0, t5, t6}},
        {"equal times", KeyFields(4004, 3, {linear(t1, 0), linear(t1, 1), linear(t2, 2)}), true, {t1, t2}},
        {"a time below minus infinity",
         KeyFields(4004, 2, {linear(belowMinus, 0), linear(t1, 1)}), true, {t1}},
        {"keys at both infinities", KeyFields(4004, 3, {linear(YTime::kMinusInfinity, 0), linear(t1, 1),
                                                         linear(YTime::kPlusInfinity, 2)}),
         true, {YTime::kMinusInfinity, t1, YTime::kPlusInfinity}},
        {"unknown letters", KeyFields(4004, 4, {linear(t0, 0), KeyRun(t1, 1, {Ch('X')}), KeyRun(t2, 2, {Ch('U'), Ch('z')}),
                                                 linear(t5, 5)}),
         true, {t0, t5}},
        {"NaN and huge values", KeyFields(4004, 2, {linear(t0, std::nan("")), linear(t1, 1e300)}), true, {t0, t1},
         false, [](YFCurve& c)
         {
             EXPECT_TRUE(std::isnan(c.KeyGetValue(0)));
             // The stored 1e300 does not fit into a float and becomes infinity. Neither this nor
             // the NaN costs a key, since only times decide the order.
             EXPECT_TRUE(std::isinf(c.KeyGetValue(1)));
         }},
        {"an extrapolation field without a block leaves the list around it alone",
         [&]
         {
             // "Pre-Extrapolation" has a value but no block, and a "Type" stands directly in the
             // curve's own list. A reader that went on after failing to open the block would find
             // that "Type" and take its K as the mode.
             auto f = KeyFields(4004, 2, {linear(t0, 1), linear(t1, 2)});
             f.emplace_back("Pre-Extrapolation", std::vector<RyxValue>{Ch('K')});
             f.emplace_back("Type", std::vector<RyxValue>{Ch('K')});
             f.emplace_back("Post-Extrapolation", std::vector<RyxValue>{}, true,
                            std::vector<RyxField>{RyxField("Type", {Ch('R')}), RyxField("Repetition", {Int('I', -1)})});
             return f;
         }(),
         true, {t0, t1}, false, [](YFCurve& c)
         {
             EXPECT_EQ(c.GetPreExtrapolation(), YFCURVE_EXTRAPOLATION_CONSTANT);
             EXPECT_EQ(c.GetPostExtrapolation(), YFCURVE_EXTRAPOLATION_REPETITION);
             // The count is unsigned, so a repetition of -1 from the file comes back as the
             // largest 32-bit value and is not rejected.
             EXPECT_EQ(c.GetPostExtrapolationCount(), 0xFFFFFFFFu);
         }},
        {"a mistyped time drops its key only",
         KeyFields(4004, 3, {linear(t0, 0), {Text('S', "x"), D(1), Ch('L')}, linear(t2, 2)}), true, {t0, t2}, true},
        {"a value too many does not shift the keys after it",
         KeyFields(4004, 2, {KeyRun(t0, 0, {Ch('L'), D(99), Ch('q')}), linear(t1, 1)}), true, {t0, t1}, true},
        {"a mistyped value or letter drops the key",
         KeyFields(4004, 4, {linear(t0, 0), {Int('T', t1.Get()), Ch('v'), Ch('L')}, {Int('T', t2.Get()), D(2), D(3)},
                             linear(t5, 5)}),
         true, {t0, t5}, true},
        {"a cubic key without its tangent letter is auto",
         KeyFields(4004, 2, {KeyRun(t0, 0, {Ch('U')}), linear(t1, 1)}), true, {t0, t1}, true,
         [](YFCurve& c) { EXPECT_EQ(c.KeyGetTangeantMode(0), kAuto); }},
    };
    for (const Case& c : cases)
    {
        // These cases depend on a letter, a number and text being told apart by type. ASCII files
        // do not keep the types, so the expected keys would not hold there.
        if (c.binaryOnly && !Binary()) continue;
        SCOPED_TRACE(c.name);
        CurvePtr back = ReadDocument(c.fields);
        ASSERT_EQ(bool(back), c.read);
        if (!back) continue;
        EXPECT_EQ(KeyTimes(*back), c.times);
        // CheckCurve is run for each case that yields a curve. Whatever was dropped, the keys that
        // remain must still form a consistent curve.
        EXPECT_EQ(back->CheckCurve(), 1);
        if (c.check) c.check(*back);
    }
}

// ---------------------------------------------------------------------------------------------
// Listeners

TEST_P(CurveStoreTest, AListenerMayDestroyTheCurveWhileItIsRead)
{
    CurvePtr stored = FullCurve();
    WriteTake(Binary(), [&](YRyx& file) { StoreIn(file, *stored, false, true, false); });
    // The next test reads the same stored curve and lists seven events for a fresh target.
    // Stopping at six means that the curve disappears while the reader still has events to send.
    for (int destroyAt = 1; destroyAt <= 6; ++destroyAt)
    {
        struct Destroyer
        {
            int countdown;
            static void Callback(YFCurve* curve, YFCurveEvent*, void* data)
            {
                // The counter continues below zero if more calls arrive, so the comparison with 0
                // is true once and Destroy is not called a second time.
                if (--static_cast<Destroyer*>(data)->countdown == 0) curve->Destroy();
            }
        } destroyer{destroyAt};
        // A plain pointer is used on purpose. The callback destroys the curve, and a CurvePtr
        // would destroy it again at the end of the loop body.
        YFCurve* target = YFCurveCreate();
        target->CallbackRegister(&Destroyer::Callback, &destroyer);
        ReadTake(
            [&](YRyx& file)
            {
                ASSERT_TRUE(file.FieldReadBegin("Channel") && file.FieldReadBlockBegin());
                YFCurveCreate(&file, target, false, true); // the curve is gone afterwards
                file.FieldReadBlockEnd();
            });
        // A positive count would mean that the listener was never called often enough, so the
        // curve was not destroyed and the pass proved nothing.
        EXPECT_LE(destroyer.countdown, 0) << destroyAt;
    }
}

// What a read leaves in every key, byte for byte (the bits a file does not keep cleared), and what
// a listener of the curve read into hears, with callbacks on and held back, into a fresh curve and
// into one holding keys of its own.
TEST_P(CurveStoreTest, AReadCurveHoldsEveryKeyByteAndItsListenerHearsTheSameEvents)
{
    CurvePtr stored = FullCurve();
    WriteTake(Binary(), [&](YRyx& file) { StoreIn(file, *stored, false, true, false); });
    // The file does not keep the selection, tangent visibility and velocity bits. The comparison
    // clears them in the expected keys and requires them to be clear in the keys read.
    constexpr unsigned kNotKept = YFCURVE_SELECTION_MASK | YFCURVE_TANGEANT_VISIBILITY_MASK | YFCURVE_VELOCITY_MASK;
    struct Case
    {
        bool staleKeys;
        bool held;
        std::vector<Delivery> heard;
        int updateId;
    };
    // Clearing twice, the default value, the keys and the extrapolation settings, each heard.
    const std::vector<Delivery> fresh = {{16, -1, -1, 1, 1}, {16, -1, -1, 1, 2}, {1, -1, -1, 1, 3},
                                         {16, -1, -1, 1, 7}, {16, -1, -1, 1, 8}, {16, -1, -1, 1, 9},
                                         {16, -1, -1, 1, 10}};
    // The events are the same with old keys present, and only the update ids move, because filling
    // and selecting had already raised the counter. The last id goes from 10 to 10 + 131079 =
    // 131089.
    std::vector<Delivery> stale = fresh;
    for (Delivery& d : stale)
        d.updateId += 131079; // the three keys filled and the selection
    const Case cases[] = {
        {false, false, fresh, 10},
        {true, false, stale, 131089},
        // Held back: the first three merge and go out when the keys' bracket closes.
        {false, true, {{17, -1, -1, 3, 5}, fresh[3], fresh[4], fresh[5], fresh[6]}, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stale " << c.staleKeys << " held " << c.held);
        Recorder recorder;
        CurvePtr target(YFCurveCreate());
        if (c.staleKeys)
        {
            // The old keys get selection, velocity and visibility bits. These are the bits the
            // file does not keep, so any of them showing up after the read would have been left
            // over from the keys that were replaced.
            Fill(*target, {{100, 1.0f}, {200, 2.0f}, {300, 3.0f}});
            target->KeySelectAll();
            target->KeySetTangeantVelocityMode(1, YFCURVE_VELOCITY_MASK);
            target->KeySetTangeantVisibility(2, YFCURVE_TANGEANT_VISIBILITY_MASK);
        }
        // The recorder is attached after the filling, so it hears only the read. Holding back the
        // callbacks comes after that, which leaves the recorder registered for the events that are
        // sent later.
        recorder.Attach(*target);
        if (c.held) target->CallbackEnable(false);
        ReadTake(
            [&](YRyx& file)
            {
                ASSERT_TRUE(file.FieldReadBegin("Channel") && file.FieldReadBlockBegin());
                EXPECT_EQ(YFCurveCreate(&file, target.get(), false, true), target.get());
                file.FieldReadBlockEnd();
            });
        ASSERT_EQ(target->KeyGetCount(), stored->KeyGetCount());
        for (int i = 0; i < stored->KeyGetCount(); ++i)
        {
            // The expected key is a copy of the stored one with the three unsaved settings
            // cleared. The assertion on the flags confirms that the setters cleared all the masked
            // bits before the bytes are compared.
            YFCurveKey expected = stored->KeyGet(i);
            expected.SetTangeantVisibility(0);
            expected.SetSelected(false);
            expected.SetTangeantVelocityMode(0);
            ASSERT_EQ(expected.GetFlags() & kNotKept, 0u);
            // Comparing bytes also covers slots that a key's mode does not use and that no getter
            // in this test reads, so leftover data in them counts as a difference.
            EXPECT_EQ(0, std::memcmp(&expected, target->KeyGetPtr(i), sizeof(YFCurveKey))) << "key " << i;
        }
        EXPECT_EQ(target->GetValue(), -2.5f);
        EXPECT_EQ(target->GetPreExtrapolation(), YFCURVE_EXTRAPOLATION_MIRROR);
        EXPECT_EQ(target->GetPreExtrapolationCount(), 3u);
        EXPECT_EQ(target->GetPostExtrapolation(), YFCURVE_EXTRAPOLATION_KEEP_SLOPE);
        EXPECT_EQ(target->GetPostExtrapolationCount(), 0u);
        EXPECT_EQ(std::vector<float>(target->GetColor(), target->GetColor() + 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
        EXPECT_EQ(target->CheckCurve(), 1);
        EXPECT_EQ(recorder.deliveries, c.heard);
        EXPECT_EQ(target->GetUpdateId(), c.updateId);
        // This holds in the held case too, although callbacks were switched off before the read. A
        // caller who wants them off must switch them off again after reading.
        EXPECT_EQ(target->CallbackIsEnable(), true);
    }
}

// ---------------------------------------------------------------------------------------------
// Dropped keys go as KeyRemove would take them, from the highest down

namespace
{
// The using-declaration makes KeyRemoveSorted callable from the test. The type adds no data or
// behaviour, so both curves in the test work with the same code.
struct DropCurve : YFCurve
{
    using YFCurve::KeyRemoveSorted;
};
} // namespace

TEST(CurveKeyRemoveSorted, MatchesKeyRemoveFromTheHighestIndexDown)
{
    // The seed is fixed, so a failing round can be repeated with the same build. The round number
    // in the messages tells where to stop.
    std::mt19937 random(34);
    const unsigned interpolations[] = {kConstant, kLinear, kCubic, kCubic, kCubic};
    const unsigned modes[] = {kAuto, YFCURVE_TANGEANT_AUTO_BREAK, kUser, kBreak, kTcb};
    for (int round = 0; round < 400; ++round)
    {
        const int n = 1 + int(random() % 70);
        auto* sorted = new DropCurve;
        YFCurve* plain = YFCurveCreate();
        for (int i = 0; i < n; ++i)
        {
            YFCurveKey key;
            const unsigned mode = modes[random() % 5];
            // Both values lie between -12.5 and 12.375 in steps of an eighth. For TCB keys they
            // are divided by 100 below, which brings them to about -0.125 to 0.124.
            const float a = float(int(random() % 200) - 100) / 8.0f, b = float(int(random() % 200) - 100) / 8.0f;
            if (mode == kTcb)
                key.SetTCB(YTime(), float(random() % 50), a / 100.0f, b / 100.0f, 0.25f);
            else
                key.Set(YTime(), float(random() % 50), interpolations[random() % 5], mode, a, b);
            // About a third of the keys get both weight bits, whatever their kind, so removal also
            // meets weights on TCB, constant and linear keys.
            if (random() % 3 == 0) key.SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
            // The random part is below half a second and the whole part rises by one with each
            // key. Times therefore increase strictly, no key replaces another, and the key added
            // in step i has index i.
            const YTime time = Seconds(i + double(random() % 100) / 200.0);
            sorted->KeyAdd(time, key);
            plain->KeyAdd(time, key);
        }
        std::vector<int> drops;
        // With a value of 1 each key is dropped and the curve ends up empty. With 4 about a
        // quarter go. This covers neighbouring drops, single ones and rounds that drop nothing.
        const int every = 1 + int(random() % 4);
        for (int i = 0; i < n; ++i)
            if (random() % every == 0) drops.push_back(i);
        // Going from the highest index down keeps the lower indices valid while keys disappear.
        // KeyRemoveSorted gets the same indices in ascending order and has to reach the same
        // result in one call.
        for (auto it = drops.rbegin(); it != drops.rend(); ++it)
            plain->KeyRemove(*it);
        sorted->KeyRemoveSorted(drops);
        ASSERT_EQ(sorted->KeyGetCount(), plain->KeyGetCount()) << round;
        // The curve's own value is compared as well as its keys. When all keys were dropped it is
        // the only thing left to compare.
        EXPECT_EQ(sorted->GetValue(), plain->GetValue()) << round;
        for (int i = 0; i < plain->KeyGetCount(); ++i)
            ASSERT_EQ(0, std::memcmp(sorted->KeyGetPtr(i), plain->KeyGetPtr(i), sizeof(YFCurveKey)))
                << "round " << round << " key " << i;
        sorted->Destroy();
        plain->Destroy();
    }
}

// ---------------------------------------------------------------------------------------------
// Damage sweep

TEST_F(RyxFileTest, EveryDamagedCopyOfAStoredCurveReadsCleanly)
{
    CurvePtr curve = FullCurve();
    for (bool binary : {true, false})
    {
        // The version 5 form is used here, with colour and all keys, so that the damage reaches as
        // many different fields as one curve can give.
        WriteTake(binary, [&](YRyx& file) { StoreIn(file, *curve, false, true, true); });
        const std::string text = ReadFile(TakePath());
        const ryxtest::Bytes good(text.begin(), text.end());
        ryxtest::DamageSweep(good, 34, 3, binary ? ryxtest::kBinaryDamage : ryxtest::kAsciiDamage,
                             [](ryxtest::Bytes& bytes, const std::string& where)
                             {
                                 // An empty vector may return a null data pointer. Reserving one
                                 // byte gives it storage, so ProjectOpen gets a real address even
                                 // if the damage removed all bytes.
                                 bytes.reserve(1);
                                 YRyx file;
                                 // Refusing the damaged bytes is an acceptable result, and so is
                                 // finding no take, no channel or no "Default". The sweep does not
                                 // ask for any particular content.
                                 if (!file.ProjectOpen(bytes.data(), unsigned(bytes.size()), false, true, nullptr)) return;
                                 if (file.FieldReadBegin("Take") && file.FieldReadBlockBegin())
                                 {
                                     CurvePtr back = ReadFrom(file);
                                     if (back)
                                     {
                                         // The one demand on a curve that does come back is that
                                         // it is consistent. Its keys and values may differ from
                                         // the stored ones, since the damage may have changed
                                         // them.
                                         EXPECT_EQ(back->CheckCurve(), 1) << where;
                                     }
                                 }
                             });
    }
}
