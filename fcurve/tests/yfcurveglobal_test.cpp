// Curve settings, the time-warp set and the auto-tangent conversions between auto values and
// slopes, both directions and every branch.
#include "fcurve/yfcurve.h"
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ryxsdk_600;
using fcurvetest::Seconds;

namespace
{

// Returns the left slope for auto value a between the left secant l and the right secant r. The
// conversion delivers its result through a reference, so this wrapper lets the tests use it inside
// an expression and pass const table entries as plain copies.
double Left(double a, double l, double r)
{
    double slope = 0.0;
    YFCURVE_ComputeLeftBezierFromAuto(slope, a, l, r);
    return slope;
}

// The right-hand twin of Left: for the same input its slope lies on the other side of the secants'
// mean, at the same distance.
double Right(double a, double l, double r)
{
    double slope = 0.0;
    YFCURVE_ComputeRightBezierFromAuto(slope, a, l, r);
    return slope;
}

} // namespace

// The settings are shared by the whole process, so these values hold only while each test that
// changes one puts it back before it ends.
TEST(YFCurveGlobal, DefaultsAfterLoad)
{
    EXPECT_EQ(YFCURVE_GetPlotPeriod().Get(), 1539538600);
    EXPECT_EQ(YFCURVE_GetRotationFilterToApply(), 2);
    EXPECT_EQ(YFCURVE_GetRotationFilterUnrollQuality(), 0.25);
    EXPECT_FALSE(YFCURVE_GetRotationFilterUnrollTestForPath());
    EXPECT_EQ(YFCURVE_GetButterworthFilterInternalRate(), 240.0);
    EXPECT_TRUE(YFCURVE_GetUseConstantKeyReducer());
    EXPECT_EQ(YFCURVE_GetUseConstantKeyReducerTranslationThreshold(), 5e-13);
    EXPECT_EQ(YFCURVE_GetUseConstantKeyReducerRotationThreshold(), 0.0005);
    EXPECT_EQ(YFCURVE_GetUseConstantKeyReducerScalingThreshold(), 5e-13);
    EXPECT_EQ(YFCURVE_GetUseConstantKeyReducerDefaultThreshold(), 5e-13);
    EXPECT_TRUE(YFCURVE_GetUseConstantKeyReducerOnDevices());
    EXPECT_TRUE(YFCURVE_GetConstantKeyReducerKeepOneKey());
    EXPECT_TRUE(YFCURVE_GetPlotOnFrame());
    EXPECT_FALSE(YFCURVE_GetPlotTranslationOnRootOnly());
    EXPECT_FALSE(YFCURVE_GetPreciseTimeDiscontinuities());
    EXPECT_FALSE(YFCURVE_GetTCB4051EvalMode());
    EXPECT_EQ(gsTCB4051EvalMode, 0);
}

// Values that make no sense, such as a negative period or threshold, must come back unchanged: the
// setters neither clamp nor reject. Each default is restored after its check because
// DefaultsAfterLoad reads the same settings.
TEST(YFCurveGlobal, SettersStoreUnchecked)
{
    YFCURVE_SetPlotPeriod(YTime(-7));
    EXPECT_EQ(YFCURVE_GetPlotPeriod().Get(), -7);
    YFCURVE_SetPlotPeriod(YTime(1539538600));
    YFCURVE_SetRotationFilterToApply(99);
    EXPECT_EQ(YFCURVE_GetRotationFilterToApply(), 99);
    YFCURVE_SetRotationFilterToApply(2);
    YFCURVE_SetUseConstantKeyReducerRotationThreshold(-1.0);
    EXPECT_EQ(YFCURVE_GetUseConstantKeyReducerRotationThreshold(), -1.0);
    YFCURVE_SetUseConstantKeyReducerRotationThreshold(0.0005);
    // The TCB mode setter and the exported variable are one setting.
    YFCURVE_SetTCB4051EvalMode(true);
    EXPECT_NE(gsTCB4051EvalMode, 0);
    // Clearing the variable directly must show through the getter, and it also restores the
    // default.
    gsTCB4051EvalMode = 0;
    EXPECT_FALSE(YFCURVE_GetTCB4051EvalMode());
}

TEST(YFCurveGlobal, TimeWarpSetLookups)
{
    // Made-up addresses serve as node identities. The lookups may only compare and return them,
    // since following one would crash.
    auto* nodeA = reinterpret_cast<YFCurveNode*>(static_cast<uintptr_t>(0x1000));
    auto* nodeB = reinterpret_cast<YFCurveNode*>(static_cast<uintptr_t>(0x2000));
    int nick = 42;
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(3), nullptr); // nothing installed
    EXPECT_FALSE(YFCurve_FindNickNumberFromTW(nick, nodeA));

    YSet set;
    // The set is installed while still empty and filled afterwards. The lookups see the later
    // entries, so the installed pointer refers to this very object and not to a copy.
    YFCurve_SetTWSet(&set);
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(3), nullptr); // empty
    set.Add(7, reinterpret_cast<uintptr_t>(nodeB));
    set.Add(3, reinterpret_cast<uintptr_t>(nodeA));
    // Going through intptr_t extends the sign, so the stored key has all its upper bits set. The
    // lookup of the int -2 below has to arrive at the same key.
    set.Add(static_cast<uintptr_t>(static_cast<intptr_t>(-2)), reinterpret_cast<uintptr_t>(nodeB));

    EXPECT_EQ(YFCurve_FindTWFromNickNumber(3), nodeA);
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(7), nodeB);
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(-2), nodeB);
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(4), nullptr);
    EXPECT_TRUE(YFCurve_FindNickNumberFromTW(nick, nodeA));
    EXPECT_EQ(nick, 3);
    // nodeB is under -2 and 7: the first position in the set's order wins.
    EXPECT_TRUE(YFCurve_FindNickNumberFromTW(nick, nodeB));
    EXPECT_TRUE(nick == 7 || nick == -2);
    // A marker value: the two failing searches must return false and leave the caller's number
    // alone, so 42 has to survive both.
    nick = 42;
    EXPECT_FALSE(YFCurve_FindNickNumberFromTW(nick, nullptr));
    EXPECT_FALSE(YFCurve_FindNickNumberFromTW(nick, reinterpret_cast<YFCurveNode*>(uintptr_t{0x3000})));
    EXPECT_EQ(nick, 42);

    // The set lives on this test's stack, so it must be uninstalled before the scope ends or later
    // lookups would read a dead object.
    YFCurve_SetTWSet(nullptr);
    EXPECT_EQ(YFCurve_FindTWFromNickNumber(3), nullptr);
}

// Up to 500 either way the slope is the secants' mean minus (left) or plus (right) half of r - l
// times a / 100. Beyond that a term of 1000 * ((|a| - 500) / 500)^2 is added, pushing further the
// same way. For 600 with secants 1 and 3 the left slope is 2 - 6 - 40 = -44 and the right one 2 +
// 6 + 40 = 48.
TEST(YFCurveGlobal, SlopeFromAutoValue)
{
    struct Case
    {
        double a, l, r, left, right;
    };
    const Case cases[] = {
        {0, 1, 3, 2, 2},       // the mean of the secants
        {100, 1, 3, 1, 3},     // each side's own secant
        {-100, 1, 3, 3, 1},    // the other one
        {50, 1, 3, 1.5, 2.5},  // linear part
        {500, 1, 3, -3, 7},    // still linear at the bound
        {600, 1, 3, -44, 48},  // (0.2)^2 x -1000 on the left, +1000 on the right
        {-600, 1, 3, 48, -44}, // below -500 the signs turn
        {600, 3, 1, 48, -44},  // L > R swaps the signs
        {600, 2, 2, -38, 42},  // equal secants: left -1000, right +1000
        {-600, 2, 2, 42, -38},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(Left(c.a, c.l, c.r), c.left) << c.a << " " << c.l << " " << c.r;
        EXPECT_DOUBLE_EQ(Right(c.a, c.l, c.r), c.right) << c.a << " " << c.l << " " << c.r;
    }
    // The joint form takes one auto value per side: 600 gives the left -44 as in the table, and
    // -100 gives the right 2 - 1 = 1.
    double l = 1, r = 3, ls, rs, la = 600, ra = -100;
    YFCURVE_ComputeBezierFromAuto(ls, rs, la, ra, l, r);
    EXPECT_DOUBLE_EQ(ls, -44);
    EXPECT_DOUBLE_EQ(rs, 1);
}

// A round trip from auto value to slope and back, for rising, falling, mixed-sign and equal
// secants. The values 500 and 501 sit on either side of the change of formula. At 501 the extra
// term is only 0.004, yet the inverse must still find it.
TEST(YFCurveGlobal, AutoFromSlopeInvertsEveryBranch)
{
    const double secants[][2] = {{1, 3}, {3, 1}, {-2, 0.5}, {0.25, -4}, {2, 2}};
    const double autos[] = {-1500, -900, -600, -500, -300, -100, 0, 40, 100, 450, 500, 501, 700, 1200};
    for (const auto& s : secants)
    {
        for (double a : autos)
        {
            // Equal secants give one slope for every auto value within +-500.
            if (s[0] == s[1] && std::fabs(a) <= 500 && a != 0) continue;
            // Copies, because the inverse takes the slope by reference and may write to it. None
            // of the auto values listed gives a slope near 0, so the snap to zero does not disturb
            // the round trip.
            double l = s[0], r = s[1];
            double slope = Left(a, l, r), back = 0;
            YFCURVE_ComputeLeftAutoFromBezier(back, slope, l, r);
            EXPECT_NEAR(back, a, 1e-7 * (1 + std::fabs(a))) << "left " << l << " " << r << " " << a;
            slope = Right(a, l, r);
            YFCURVE_ComputeRightAutoFromBezier(back, slope, l, r);
            EXPECT_NEAR(back, a, 1e-7 * (1 + std::fabs(a))) << "right " << l << " " << r << " " << a;
        }
    }
    // The outputs start at 9 so that one left unwritten would fail. A left slope of 2 is the mean
    // of the secants, hence 0, and a right slope of 48 undoes the 600 case.
    double l = 1, r = 3, ls = 2, rs = 48, la = 9, ra = 9;
    YFCURVE_ComputeAutoFromBezier(la, ra, ls, rs, l, r);
    EXPECT_NEAR(la, 0, 1e-9);
    EXPECT_NEAR(ra, 600, 1e-9);
}

// The slope is an input that the conversion may also change. The bound for the snap lies between
// 5e-6 and 2e-5, and the auto value is then worked out from the snapped slope: 2 - 200 / 100 = 0.
TEST(YFCurveGlobal, TinySlopeSnapsToZeroInTheCallersVariable)
{
    double l = 1, r = 3, a = 7;
    double slope = 5e-6;
    YFCURVE_ComputeLeftAutoFromBezier(a, slope, l, r);
    EXPECT_EQ(slope, 0.0);
    EXPECT_DOUBLE_EQ(a, 200); // slope 0 between secants 1 and 3
    slope = -5e-6;
    YFCURVE_ComputeRightAutoFromBezier(a, slope, l, r);
    EXPECT_EQ(slope, 0.0);
    slope = 2e-5; // above the bound: kept
    YFCURVE_ComputeRightAutoFromBezier(a, slope, l, r);
    EXPECT_EQ(slope, 2e-5);
}

TEST(YFCurveGlobal, SecantsOfAKey)
{
    YFCurve curve;
    double l = 9, r = 9;
    YFCURVE_ComputeToLeftAndToRight(l, r, &curve, 0);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 0.0);
    // Key forms on a curve without keys: results 0, nothing converted.
    double slope = 5, autoValue = 100, slope2 = 5e-6;
    YFCURVE_ComputeLeftBezierFromAutoForKey(slope, autoValue, &curve, 0);
    EXPECT_EQ(slope, 0.0);
    YFCURVE_ComputeRightAutoFromBezierForKey(autoValue, slope2, &curve, 0);
    EXPECT_EQ(autoValue, 0.0);
    EXPECT_EQ(slope2, 5e-6);

    curve.KeyAppendFast(Seconds(0), 1.0f);
    YFCURVE_ComputeToLeftAndToRight(l, r, &curve, 0); // one key: no secant
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 0.0);
    autoValue = 300;
    YFCURVE_ComputeRightBezierFromAutoForKey(slope, autoValue, &curve, 0);
    EXPECT_EQ(slope, 0.0);

    curve.KeyAppendFast(Seconds(2), 5.0f);
    curve.KeyAppendFast(Seconds(2.5), 4.0f);
    struct Case
    {
        int i;
        double left, right;
    };
    // The keys (0 s, 1), (2 s, 5) and (2.5 s, 4) give the secants 4 / 2 = 2 and -1 / 0.5 = -2. The
    // first and last key have one neighbour only, so its secant serves for both sides.
    const Case cases[] = {{0, 2, 2}, {1, 2, -2}, {2, -2, -2}};
    for (const Case& c : cases)
    {
        YFCURVE_ComputeToLeftAndToRight(l, r, &curve, c.i);
        EXPECT_DOUBLE_EQ(l, c.left) << c.i;
        EXPECT_DOUBLE_EQ(r, c.right) << c.i;
    }
    // An auto value of 100 selects each side's own secant, so the middle key returns 2 and -2
    // unchanged.
    double ls, rs, la = 100, ra = 100;
    YFCURVE_ComputeBezierFromAutoForKey(ls, rs, la, ra, &curve, 1);
    EXPECT_DOUBLE_EQ(ls, 2);
    EXPECT_DOUBLE_EQ(rs, -2);
}
