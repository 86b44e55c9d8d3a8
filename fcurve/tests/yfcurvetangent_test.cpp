// Curve tangents: derivative rules by interpolation and tangent mode, setters with their stored
// form (slope or auto value), weights, velocities, tangent records and Bezier handles.
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

constexpr float kThird = YFCURVE_DEFAULT_WEIGHT;

// Restores the TCB evaluation mode whatever a test did.
struct TcbModeGuard
{
    ~TcbModeGuard() { gsTCB4051EvalMode = 0; }
};

} // namespace

TEST(YFCurveTangent, DerivativesOfFewKeys)
{
    YFCurve one;
    Fill(one, {{0, 5, kCubic, kUser, 3, 4}});
    EXPECT_EQ(one.KeyGetLeftDerivative(0), 0.0f);
    EXPECT_EQ(one.KeyGetRightDerivative(0), 0.0f);

    YFCurve two;
    Fill(two, {{0, 0, kCubic, kUser, 3, 4}, {1, 1, kCubic, kUser, 0, 0}});
    EXPECT_EQ(two.KeyGetLeftDerivative(0), two.KeyGetRightDerivative(0));
    EXPECT_EQ(two.KeyGetRightDerivative(0), 3.0f);
    EXPECT_EQ(two.KeyGetRightDerivative(1), two.KeyGetLeftDerivative(1));
    EXPECT_EQ(two.KeyGetLeftDerivative(1), 4.0f);
    // Outside the keys: 0, no crash.
    EXPECT_EQ(two.KeyGetLeftDerivative(2), 0.0f);
    EXPECT_EQ(two.KeyGetRightDerivative(-1), 0.0f);
}

// Keys (0 s, 0), (1 s, 1), (2 s, 4): secants 1 and 3 around the middle key.
TEST(YFCurveTangent, MiddleKeyDerivativesByMode)
{
    struct Case
    {
        const char* name;
        KeySpec first;
        KeySpec middle;
        float left;
        float right;
    };
    const Case cases[] = {
        {"auto 0: mean of the secants", {0, 0}, {1, 1}, 2, 2},
        {"auto 100 on the right", {0, 0}, {1, 1, kCubic, kAuto, 100}, 2, 3},
        {"auto 100 on the left", {0, 0, kCubic, kAuto, 0, 100}, {1, 1}, 1, 2},
        {"tcb 0 0 0", {0, 0}, {1, 1, kCubic, kTcb}, 2, 2},
        {"tcb tension 1", {0, 0}, {1, 1, kCubic, kTcb, 1}, 0, 0},
        // (1 + C) weights the left secant on the right side and the right secant on the left.
        {"tcb continuity 0.5", {0, 0}, {1, 1, kCubic, kTcb, 0, 0.5f}, 2.5f, 1.5f},
        {"tcb bias 0.5", {0, 0}, {1, 1, kCubic, kTcb, 0, 0, 0.5f}, 1.5f, 1.5f},
        {"previous key linear", {0, 0, kLinear}, {1, 1, kCubic, kTcb}, 1, 2},
        {"previous key constant", {0, 0, kConstant}, {1, 1}, 0, 2},
        {"user: one slope for both sides", {0, 0, kCubic, kUser, 0, 7}, {1, 1, kCubic, kUser, 5}, 7, 5},
        {"break after a tcb key uses its tcb",
         {0, 0, kCubic, kTcb, 0, 0.5f},
         {1, 1, kCubic, kBreak, 9},
         2.5f,
         9},
        {"user after a tcb key takes its own slot 0", {0, 0, kCubic, kTcb}, {1, 1, kCubic, kUser, 6}, 6, 6},
        {"linear middle, previous user", {0, 0, kCubic, kUser, 0, 8}, {1, 1, kLinear}, 8, 3},
        {"linear middle, previous tcb", {0, 0, kCubic, kTcb}, {1, 1, kLinear}, 3, 3},
        {"constant middle, previous tcb", {0, 0, kCubic, kTcb}, {1, 1, kConstant}, 0, 0},
        {"constant middle, previous auto", {0, 0}, {1, 1, kConstant}, 2, 0},
    };
    for (const Case& c : cases)
    {
        YFCurve curve;
        Fill(curve, {c.first, c.middle, {2, 4}});
        EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), c.left) << c.name;
        EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), c.right) << c.name;
    }
}

TEST(YFCurveTangent, TcbEndKeysAndEvaluationMode)
{
    TcbModeGuard guard;
    YFCurve curve;
    Fill(curve,
         {{0, 0, kCubic, kTcb, 0, 0.5f, 0.5f}, {1, 1, kCubic, kTcb, 0, 0.5f}, {2, 4, kCubic, kTcb, 0, 0.5f}});
    // First key: (1 - T)(1 - C)(1 - B) x sR; last key: (1 - T)(1 + B)(1 - C) x sL.
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 0.25f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), 1.5f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 2.5f);

    gsTCB4051EvalMode = 1;
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 1.5f); // the right derivative
    // The last key has no right derivative of its own: it keeps its last-key form.
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), 1.5f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(2), 1.5f);
}

TEST(YFCurveTangent, LinearAndConstantSegments)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kLinear}, {2, 4, kConstant}, {3, 9}, {4, 9}});
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 2);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 2);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftAuto(1), 100);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 0.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), 0.0f); // next key cubic, still 0
    EXPECT_EQ(curve.KeyGetLeftAuto(2), 0.0f);
}

TEST(YFCurveTangent, SettingSlopesStoresTheGoverningForm)
{
    ProbeCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 4, kCubic, kUser}, {3, 4, kCubic, kUser}, {4, 0, kCubic, kBreak}});

    // Previous key and key auto: an auto value is stored, the slope reads back.
    curve.mCandidateTime = Seconds(1);
    curve.KeySetLeftDerivative(1, 1.75f);
    EXPECT_EQ(curve.mCandidateTime, YTime::kPlusInfinity);
    EXPECT_NE(curve.KeyGetDataDouble(0, eNEXT_LEFT_AUTO), 1.75f);
    EXPECT_NEAR(curve.KeyGetLeftDerivative(1), 1.75f, 1e-5);
    curve.KeySetRightDerivative(1, -2.5f);
    EXPECT_NEAR(curve.KeyGetRightDerivative(1), -2.5f, 1e-5);

    // A user key has one slope: the left setter sets both, the right one only the right.
    curve.KeySetLeftDerivative(3, 6);
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), 6.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(3), 6.0f);
    curve.KeySetRightDerivative(3, -1);
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), 6.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(3), -1.0f);
    // Previous key user, key break: the slope itself, and no mirroring.
    curve.KeySetLeftDerivative(4, 2);
    EXPECT_EQ(curve.KeyGetDataDouble(3, eNEXT_LEFT_SLOPE), 2.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(4), 2.0f); // the last key's right is its left

    curve.KeyIncLeftDerivative(4, 0.5f);
    curve.KeyIncRightDerivative(3, 0.5f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(4), 2.5f);
    EXPECT_EQ(curve.KeyGetRightDerivative(3), -0.5f);
    curve.KeyIncRightDerivative(0, 9.0f); // auto key: nothing added
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 1.0f);

    // Previous key linear: slot 1 takes the slope as it is.
    YFCurve lin;
    Fill(lin, {{0, 0, kLinear}, {1, 1}});
    lin.KeySetLeftDerivative(1, 3);
    EXPECT_EQ(lin.KeyGetDataDouble(0, eNEXT_LEFT_SLOPE), 3.0f);
}

TEST(YFCurveTangent, SettersReportEventsOnlyInRange)
{
    Recorder rec;
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kUser}, {1, 1, kLinear}, {2, 2, kLinear}, {3, 3, kCubic, kUser}, {4, 4}});
    curve.CallbackRegister(&Recorder::Callback, &rec);

    curve.KeySetLeftDerivative(0, 1);        // no left side: nothing
    curve.KeySetRightDerivative(4, 1);       // last key: nothing
    curve.KeySetLeftTangeantWeight(3, 0.5f); // previous key linear: no change, but event 16
    EXPECT_EQ(curve.KeyIsLeftTangeantWeighted(3), 0);
    EXPECT_EQ(curve.KeyGetLeftTangeantWeight(3), kThird);
    curve.KeySetLeftTangeantWeightedMode(3, true); // previous key not cubic: no event
    curve.KeySetRightAuto(7, 1);                   // outside the keys: the event still goes out
    const std::vector<std::pair<unsigned, int>> expected = {{16u, 3}, {16u, 7}};
    std::vector<std::pair<unsigned, int>> events;
    for (const Delivery& d : rec.deliveries)
        events.push_back({d.type, d.last});
    EXPECT_EQ(events, expected);
    curve.CallbackUnregister(&Recorder::Callback, &rec);
}

TEST(YFCurveTangent, AutoValues)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kAuto, 20}, {1, 1, kCubic, kAuto, 0, 40}, {2, 4, kCubic, kUser, 2}, {3, 6}});
    EXPECT_EQ(curve.KeyGetLeftAuto(0), 20.0f); // the first key: its own slot 0
    EXPECT_EQ(curve.KeyGetRightAuto(0), 20.0f);
    EXPECT_EQ(curve.KeyGetLeftAuto(-1), 0.0f);
    // A user key's right auto value is the one of its right slope: secants 3 and 2, slope 2.
    EXPECT_NEAR(curve.KeyGetRightAuto(2), 100.0f, 1e-4);
    EXPECT_EQ(curve.KeyGetRightAuto(3), 0.0f); // last key, auto slot 0

    curve.KeySetLeftAuto(1, -100); // key auto: stored as it is
    EXPECT_EQ(curve.KeyGetDataDouble(0, eNEXT_LEFT_AUTO), -100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 3.0f); // -100: the other (right) secant
    curve.KeySetLeftAuto(2, 0); // previous key auto, key user: stored as the slope (secants 3, 2)
    EXPECT_FLOAT_EQ(curve.KeyGetDataDouble(1, eNEXT_LEFT_SLOPE), 2.5f);
    // ... and the user key gets the same auto value on its right side, as a slope.
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(2), 2.5f);
    curve.KeySetRightAuto(3, 55); // last key auto: stored
    EXPECT_EQ(curve.KeyGetRightAuto(3), 55.0f);
}

TEST(YFCurveTangent, PureCubicAuto)
{
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 4}, {3, 3, kCubic, kUser}});
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(1), 1);
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(3), 0);
    curve.KeySetRightAuto(0, 10);
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(0), 0);
    curve.KeySetRightTangeantWeight(1, 0.4f);
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(1), 0);
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(2), 1);
    curve.KeySetLeftTangeantWeightedMode(2, true);
    EXPECT_EQ(curve.IsKeyInterpolationPureCubicAuto(2), 0);
}

TEST(YFCurveTangent, WeightsVelocitiesAndRecords)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kUser, 1, 2}, {1, 1, kCubic, kUser, 3}, {2, 0, kCubic, kTcb}});
    curve.KeyGetPtr(2)->SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
    EXPECT_EQ(curve.KeyGetRightTangeantWeight(2), kThird); // last key: always 1/3
    EXPECT_EQ(curve.KeyGetRightTangeantVelocity(0), 0.0f);

    YFCurveTangeantInfo info;
    info.mDerivative = 2.5f;
    info.mWeight = 0.5f;
    info.mWeighted = true;
    info.mVelocity = -1.0f;
    info.mHasVelocity = true;
    curve.KeySetRightDerivativeInfo(0, info);
    const YFCurveTangeantInfo right = curve.KeyGetRightDerivativeInfo(0);
    EXPECT_EQ(right.mDerivative, 2.5f);
    EXPECT_NEAR(right.mWeight, 0.5f, 2e-4); // 16-bit slot
    EXPECT_TRUE(right.mWeighted);
    EXPECT_EQ(right.mVelocity, -1.0f);
    EXPECT_TRUE(right.mHasVelocity);

    info.mDerivative = -4.0f;
    info.mWeighted = false;
    curve.KeySetLeftDerivativeInfo(1, info);
    const YFCurveTangeantInfo left = curve.KeyGetLeftDerivativeInfo(1);
    EXPECT_EQ(left.mDerivative, -4.0f);
    EXPECT_EQ(left.mWeight, kThird);
    EXPECT_FALSE(left.mWeighted);
    EXPECT_TRUE(left.mHasVelocity);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), -4.0f); // user key: both sides

    // A TCB key's right side takes no weight flag.
    curve.KeySetRightTangeantWeight(1, 0.25f);
    curve.KeySetRightTangeantWeight(2, 0.25f);
    curve.KeyGetPtr(1)->SetTangeantMode(kTcb);
    EXPECT_EQ(curve.KeyIsRightTangeantWeighted(1), 0);
}

TEST(YFCurveTangent, RecordsOnAutoSidesCarryTheAutoValue)
{
    YFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 4}});
    YFCurveTangeantInfo info;
    info.mAuto = 100;
    info.mDerivative = 99; // ignored on an auto side
    curve.KeySetLeftDerivativeInfo(1, info);
    EXPECT_EQ(curve.KeyGetLeftAuto(1), 100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 1.0f);
    info.mAuto = 30;
    curve.KeySetRightDerivativeInfo(2, info); // last key: only the auto value
    EXPECT_EQ(curve.KeyGetDataDouble(2, eRIGHT_AUTO), 30.0f);
}

TEST(YFCurveTangent, MultiplyDerivatives)
{
    YFCurve curve;
    Fill(curve, {{0, 0, kCubic, kBreak, 1, 2}, {1, 1, kCubic, kBreak, 3, 0}, {2, 0}});
    curve.KeyMultDerivative(1, 2);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 4.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 6.0f);
    const float before = curve.KeyGetRightDerivative(2);
    curve.KeyMultDerivative(2, 3); // auto: nothing
    EXPECT_EQ(curve.KeyGetRightDerivative(2), before);
}

TEST(YFCurveTangent, BezierHandles)
{
    YFCurve curve;
    Fill(curve, {{0, 2, kCubic, kUser}, {1, 5, kCubic, kUser}, {3, 1, kConstant}, {4, 1}});
    curve.KeySetRightBezierTangeant(0, 3); // one second: slope 3 x (3 - 2) / 1
    EXPECT_EQ(curve.KeyGetRightDerivative(0), 3.0f);
    EXPECT_EQ(curve.KeyGetRightBezierTangeant(0), 3.0f);
    curve.KeySetLeftBezierTangeant(1, 4); // 3 x (5 - 4) / 1, mirrored to the right side
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 3.0f);
    EXPECT_EQ(curve.KeyGetLeftBezierTangeant(1), 4.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightBezierTangeant(1), 7.0f); // 5 + 3 x 2 s / 3
    EXPECT_EQ(curve.KeyGetRightBezierTangeant(2), 1.0f);       // constant: the key's value
    EXPECT_EQ(curve.KeyGetLeftBezierTangeant(3), 1.0f);
    EXPECT_EQ(curve.KeyGetRightBezierTangeant(3), 1.0f); // last key
    EXPECT_EQ(curve.KeyGetLeftBezierTangeant(0), 2.0f);

    YFCurve empty;
    EXPECT_EQ(empty.KeyGetRightBezierTangeant(0), 0.0f);
    EXPECT_EQ(empty.KeyGetLeftBezierTangeant(0), 0.0f);
}
