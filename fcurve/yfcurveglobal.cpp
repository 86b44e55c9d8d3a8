// Process-wide curve settings, the time-warp set and the auto-tangent conversions.
#include "fcurve/yfcurveglobal.h"

#include "fcurve/yfcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ryxsdk_600
{

namespace
{

// Constant initialisers: nothing here depends on the order in which libraries are loaded.
constinit YTime gsPlotPeriod{1539538600}; // 1/30 s
// The settings here are plain variables shared by all threads, unlike the thread-local set further
// down, so change them while no other thread reads them.
constinit int gsRotationFilterToApply = 2;
constinit double gsRotationFilterUnrollQuality = 0.25;
constinit int gsRotationFilterUnrollTestForPath = 0;
constinit double gsButterworthFilterInternalRate = 240.0;
constinit int gsUseConstantKeyReducer = 1;
constinit double gsConstantKeyReducerTranslationThreshold = 5e-13;
constinit double gsConstantKeyReducerRotationThreshold = 0.0005;
constinit double gsConstantKeyReducerScalingThreshold = 5e-13;
constinit double gsConstantKeyReducerDefaultThreshold = 5e-13;
constinit int gsUseConstantKeyReducerOnDevices = 1;
constinit int gsConstantKeyReducerKeepOneKey = 1;
constinit int gsPlotOnFrame = 1;
constinit int gsPlotTranslationOnRootOnly = 0;
constinit int gsPreciseTimeDiscontinuities = 0;

// The time warps of the take being read, for the curves read: a read's own, on its thread.
constinit thread_local YSet* gsTWSet = nullptr;
static_assert(sizeof(YSet::Record::value) >= sizeof(YFCurveNode*),
              "time-warp nodes are stored as set values");

// Slopes smaller than this in size count as 0, so that rounding noise around a flat tangent does
// not decide which branch AutoFromSlope takes.
constexpr double kSnap = 1e-5;

double Snapped(double value)
{
    return std::fabs(value) < kSnap ? 0.0 : value;
}

// Larger (or smaller) root of a x^2 + b x + c = 0 with a != 0. A negative discriminant (a slope
// no auto value reaches) gives the vertex, the auto value of the slope closest to it.
double QuadraticRoot(double a, double b, double c, bool larger)
{
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) return -b / (2.0 * a);
    const double root = std::sqrt(disc);
    const double r1 = (-b - root) / (2.0 * a);
    const double r2 = (-b + root) / (2.0 * a);
    // r1 is not always the smaller root: with a negative a the division turns the order round, and
    // AutoFromSlope passes both signs.
    return larger ? std::max(r1, r2) : std::min(r1, r2);
}

// own: the secant of the side converted (L for left, R for right); other: the opposite one.
// ownRises: the side's quadratic term is +1000 above 500 (left: L > R; right: R >= L).
double SlopeFromAuto(double a, double own, double other, bool ownRises)
{
    // Up to 500 either way the slope is a straight blend of the two secants: 100 gives own, -100
    // gives other and 0 their mean. With own 4 and other 2, an auto value of 50 gives (150 * 4 +
    // 50 * 2) / 200 = 3.5. The two early returns give the secant itself, without rounding.
    if (a == 100.0) return own;
    if (a == -100.0) return other;
    double slope = ((100.0 + a) * own + (100.0 - a) * other) / 200.0;
    if (a > 500.0)
    {
        // q is 0 at 500, so the added term starts without a jump, and it reaches 1 at 1000. With
        // own 4 and other 2 on a rising side, 600 gives a blend of 9 and q = 0.2, which adds 40
        // for a slope of 49.
        const double q = 0.002 * (a - 500.0);
        slope += q * q * (ownRises ? 1000.0 : -1000.0);
    }
    else if (a < -500.0)
    {
        // Mirror of the branch above with the opposite sign, so the slope keeps moving in the
        // direction the blend already had. q is negative here, but only its square is used.
        const double q = 0.002 * (a + 500.0);
        slope += q * q * (ownRises ? -1000.0 : 1000.0);
    }
    return slope;
}

// Inverse of SlopeFromAuto; cond is L > R for the left side and L <= R for the right side.
double AutoFromSlope(double d, double own, double other, bool cond, bool ownRises)
{
    // h and l are the slopes at auto values 500 and -500, the ends of the straight blend. They are
    // snapped like the slope d the callers pass, so that values near 0 compare alike. With own 4
    // and other 2 they are 8 and -2.
    const double h = Snapped(SlopeFromAuto(500.0, own, other, ownRises));
    // Swapping the secants at 500 gives the same blend as -500 without the swap. The quadratic
    // term is not yet added at exactly 500, so the last argument has no effect in either call.
    const double l = Snapped(SlopeFromAuto(500.0, other, own, !ownRises)); // the other side at 500
    const double diff = own - other;
    const double mean = (own + other) / 2.0;
    // When cond holds the slope grows with the auto value, so a slope above h needs an auto value
    // above 500; otherwise the slope falls and the comparisons turn round.
    const bool high = cond ? d > h : d < h;
    const bool low = cond ? d < l : d > l;
    if (high)
    {
        const double g = cond ? 1000.0 : -1000.0;
        // The coefficients come from writing out mean + a * diff / 200 + g * (0.002 * (a - 500))^2
        // = d in powers of a. The larger root is the one above 500. For own 4, other 2 and d = 49
        // they are 0.004, -3.99 and 954, and the root is 600. Any change to the terms in
        // SlopeFromAuto must be made here too.
        return QuadraticRoot(4e-6 * g, 0.005 * diff - 0.004 * g, g + mean - d, true);
    }
    if (low)
    {
        const double g = cond ? -1000.0 : 1000.0;
        // The same equation with a + 500 in the square, which turns the sign of the 0.004 term;
        // the smaller root is the one below -500.
        return QuadraticRoot(4e-6 * g, 0.005 * diff + 0.004 * g, g + mean - d, false);
    }
    // With equal secants every auto value from -500 to 500 gives the same slope, so 0 is chosen,
    // which also avoids dividing by a zero diff.
    if (own == other) return 0.0;
    return (200.0 * d - 100.0 * own - 100.0 * other) / diff;
}

} // namespace

// Defined outside the unnamed namespace, so it has external linkage, unlike the settings above.
int gsTCB4051EvalMode = 0;

// ---------------------------------------------------------------------------------------------
// Settings

YTime YFCURVE_GetPlotPeriod()
{
    return gsPlotPeriod;
}
void YFCURVE_SetPlotPeriod(YTime period)
{
    gsPlotPeriod = period;
}
int YFCURVE_GetRotationFilterToApply()
{
    return gsRotationFilterToApply;
}
void YFCURVE_SetRotationFilterToApply(int filter)
{
    gsRotationFilterToApply = filter;
}
double YFCURVE_GetRotationFilterUnrollQuality()
{
    return gsRotationFilterUnrollQuality;
}
void YFCURVE_SetRotationFilterUnrollQuality(double quality)
{
    gsRotationFilterUnrollQuality = quality;
}
bool YFCURVE_GetRotationFilterUnrollTestForPath()
{
    return gsRotationFilterUnrollTestForPath != 0;
}
void YFCURVE_SetRotationFilterUnrollTestForPath(bool test)
{
    gsRotationFilterUnrollTestForPath = test;
}
double YFCURVE_GetButterworthFilterInternalRate()
{
    return gsButterworthFilterInternalRate;
}
void YFCURVE_SetButterworthFilterInternalRate(double rate)
{
    gsButterworthFilterInternalRate = rate;
}
bool YFCURVE_GetUseConstantKeyReducer()
{
    return gsUseConstantKeyReducer != 0;
}
void YFCURVE_SetUseConstantKeyReducer(bool use)
{
    gsUseConstantKeyReducer = use;
}
double YFCURVE_GetUseConstantKeyReducerTranslationThreshold()
{
    return gsConstantKeyReducerTranslationThreshold;
}
void YFCURVE_SetUseConstantKeyReducerTranslationThreshold(double threshold)
{
    gsConstantKeyReducerTranslationThreshold = threshold;
}
double YFCURVE_GetUseConstantKeyReducerRotationThreshold()
{
    return gsConstantKeyReducerRotationThreshold;
}
void YFCURVE_SetUseConstantKeyReducerRotationThreshold(double threshold)
{
    gsConstantKeyReducerRotationThreshold = threshold;
}
double YFCURVE_GetUseConstantKeyReducerScalingThreshold()
{
    return gsConstantKeyReducerScalingThreshold;
}
void YFCURVE_SetUseConstantKeyReducerScalingThreshold(double threshold)
{
    gsConstantKeyReducerScalingThreshold = threshold;
}
double YFCURVE_GetUseConstantKeyReducerDefaultThreshold()
{
    return gsConstantKeyReducerDefaultThreshold;
}
void YFCURVE_SetUseConstantKeyReducerDefaultThreshold(double threshold)
{
    gsConstantKeyReducerDefaultThreshold = threshold;
}
bool YFCURVE_GetUseConstantKeyReducerOnDevices()
{
    return gsUseConstantKeyReducerOnDevices != 0;
}
void YFCURVE_SetUseConstantKeyReducerOnDevices(bool use)
{
    gsUseConstantKeyReducerOnDevices = use;
}
bool YFCURVE_GetConstantKeyReducerKeepOneKey()
{
    return gsConstantKeyReducerKeepOneKey != 0;
}
void YFCURVE_SetConstantKeyReducerKeepOneKey(bool keep)
{
    gsConstantKeyReducerKeepOneKey = keep;
}
bool YFCURVE_GetPlotOnFrame()
{
    return gsPlotOnFrame != 0;
}
void YFCURVE_SetPlotOnFrame(bool onFrame)
{
    gsPlotOnFrame = onFrame;
}
bool YFCURVE_GetPlotTranslationOnRootOnly()
{
    return gsPlotTranslationOnRootOnly != 0;
}
void YFCURVE_SetPlotTranslationOnRootOnly(bool rootOnly)
{
    gsPlotTranslationOnRootOnly = rootOnly;
}
bool YFCURVE_GetPreciseTimeDiscontinuities()
{
    return gsPreciseTimeDiscontinuities != 0;
}
void YFCURVE_SetPreciseTimeDiscontinuities(bool precise)
{
    gsPreciseTimeDiscontinuities = precise;
}
bool YFCURVE_GetTCB4051EvalMode()
{
    return gsTCB4051EvalMode != 0;
}
void YFCURVE_SetTCB4051EvalMode(bool mode)
{
    gsTCB4051EvalMode = mode;
}

// ---------------------------------------------------------------------------------------------
// Time-warp set

void YFCurve_SetTWSet(YSet* set)
{
    // Only the pointer is kept, and only for the calling thread. The set must stay alive until the
    // same thread passes another one or null; with null both searches below find nothing.
    gsTWSet = set;
}

// Nick numbers are stored as sign-extended keys, so a negative one finds itself again.
YFCurveNode* YFCurve_FindTWFromNickNumber(int nickNumber)
{
    if (!gsTWSet) return nullptr;
    const auto wanted = static_cast<uintptr_t>(static_cast<intptr_t>(nickNumber));
    const int count = gsTWSet->GetCount();
    for (int i = 0; i < count; ++i)
    {
        uintptr_t key = 0;
        const uintptr_t value = gsTWSet->GetFromIndex(i, &key);
        // A linear search in index order, where the first matching key wins. The set's value is
        // the node pointer itself stored as an integer.
        if (key == wanted) return reinterpret_cast<YFCurveNode*>(value);
    }
    return nullptr;
}

// The reverse search, by node pointer. If the node is stored under several keys, the first in
// index order is returned. On false nickNumber keeps the value the caller gave it.
bool YFCurve_FindNickNumberFromTW(int& nickNumber, YFCurveNode* node)
{
    if (!gsTWSet || !node) return false;
    const auto wanted = reinterpret_cast<uintptr_t>(node);
    const int count = gsTWSet->GetCount();
    for (int i = 0; i < count; ++i)
    {
        uintptr_t key = 0;
        if (gsTWSet->GetFromIndex(i, &key) == wanted)
        {
            // Narrowing drops the sign extension, so a number stored as -1 comes back as -1.
            nickNumber = static_cast<int>(static_cast<intptr_t>(key));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Auto-tangent conversions

void YFCURVE_ComputeToLeftAndToRight(double& toLeft, double& toRight, YFCurve* curve, int i)
{
    const int n = curve->KeyGetCount();
    // One key has no secant; both stay 0 so that the key forms give slope 0 and auto value 0.
    if (n < 2 || i < 0 || i >= n)
    {
        toLeft = 0.0;
        toRight = 0.0;
        return;
    }
    // Value differences in single precision, time differences in seconds as doubles. A neighbour
    // at the key's own time makes a jump, no secant: that side is taken as an end key's, from the
    // other side (both 0 when neither has one).
    toLeft = 0.0;
    toRight = 0.0;
    // A time difference of 0 marks a side without a secant, whether the key is at that end of the
    // curve or its neighbour shares its time.
    const double right =
        i < n - 1 ? YTimeSecondsBetween(curve->KeyGetTime(i), curve->KeyGetTime(i + 1)) : 0.0;
    const double left = i > 0 ? YTimeSecondsBetween(curve->KeyGetTime(i - 1), curve->KeyGetTime(i)) : 0.0;
    if (right != 0.0)
    {
        const float dv = curve->KeyGetValue(i + 1) - curve->KeyGetValue(i);
        toRight = dv / right;
    }
    if (left != 0.0)
    {
        const float dv = curve->KeyGetValue(i) - curve->KeyGetValue(i - 1);
        toLeft = dv / left;
    }
    // For keys of value 0, 2 and 10 at 0, 1 and 3 s, the middle key gets 2 on the left and 4 on
    // the right, in units per second. The first key has no left side and takes 2 for both.
    if (left == 0.0)
        toLeft = toRight;
    else if (right == 0.0)
        toRight = toLeft;
}

void YFCURVE_ComputeLeftBezierFromAuto(double& slope, double& autoValue, double& toLeft, double& toRight)
{
    // Own is the left secant and other the right one. Only slope is written; the other references
    // are just read.
    slope = SlopeFromAuto(autoValue, toLeft, toRight, toLeft > toRight);
}

void YFCURVE_ComputeRightBezierFromAuto(double& slope, double& autoValue, double& toLeft, double& toRight)
{
    // The secants change places compared with the left side, and equal secants count as rising
    // here but not on the left. Above 500 equal secants therefore bend the right slope up and the
    // left slope down.
    slope = SlopeFromAuto(autoValue, toRight, toLeft, toRight >= toLeft);
}

void YFCURVE_ComputeLeftAutoFromBezier(double& autoValue, double& slope, double& toLeft, double& toRight)
{
    // This writes to the caller's variable: a slope within 1e-5 of 0 comes back as exactly 0.
    slope = Snapped(slope);
    autoValue = AutoFromSlope(slope, toLeft, toRight, toLeft > toRight, toLeft > toRight);
}

void YFCURVE_ComputeRightAutoFromBezier(double& autoValue, double& slope, double& toLeft, double& toRight)
{
    slope = Snapped(slope);
    // Both conditions are the same comparison, own at least other. They must agree, since one
    // chooses the branch and the other the sign used for the limits.
    autoValue = AutoFromSlope(slope, toRight, toLeft, toLeft <= toRight, toRight >= toLeft);
}

void YFCURVE_ComputeBezierFromAuto(double& leftSlope, double& rightSlope, double& leftAuto, double& rightAuto,
                                   double& toLeft, double& toRight)
{
    YFCURVE_ComputeLeftBezierFromAuto(leftSlope, leftAuto, toLeft, toRight);
    YFCURVE_ComputeRightBezierFromAuto(rightSlope, rightAuto, toLeft, toRight);
}

void YFCURVE_ComputeAutoFromBezier(double& leftAuto, double& rightAuto, double& leftSlope, double& rightSlope,
                                   double& toLeft, double& toRight)
{
    YFCURVE_ComputeLeftAutoFromBezier(leftAuto, leftSlope, toLeft, toRight);
    YFCURVE_ComputeRightAutoFromBezier(rightAuto, rightSlope, toLeft, toRight);
}

void YFCURVE_ComputeLeftBezierFromAutoForKey(double& slope, double& autoValue, YFCurve* curve, int i)
{
    // Without keys the slope is 0 whatever the auto value. An index outside the keys instead gives
    // two zero secants, and so slope 0 for auto values from -500 to 500.
    if (curve->KeyGetCount() == 0)
    {
        slope = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    YFCURVE_ComputeLeftBezierFromAuto(slope, autoValue, toLeft, toRight);
}

void YFCURVE_ComputeRightBezierFromAutoForKey(double& slope, double& autoValue, YFCurve* curve, int i)
{
    if (curve->KeyGetCount() == 0)
    {
        slope = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    YFCURVE_ComputeRightBezierFromAuto(slope, autoValue, toLeft, toRight);
}

void YFCURVE_ComputeLeftAutoFromBezierForKey(double& autoValue, double& slope, YFCurve* curve, int i)
{
    // Without keys the slope is left as passed, while the normal path may snap it to 0.
    if (curve->KeyGetCount() == 0)
    {
        autoValue = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    YFCURVE_ComputeLeftAutoFromBezier(autoValue, slope, toLeft, toRight);
}

void YFCURVE_ComputeRightAutoFromBezierForKey(double& autoValue, double& slope, YFCurve* curve, int i)
{
    if (curve->KeyGetCount() == 0)
    {
        autoValue = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    YFCURVE_ComputeRightAutoFromBezier(autoValue, slope, toLeft, toRight);
}

void YFCURVE_ComputeBezierFromAutoForKey(double& leftSlope, double& rightSlope, double& leftAuto,
                                         double& rightAuto, YFCurve* curve, int i)
{
    if (curve->KeyGetCount() == 0)
    {
        leftSlope = 0.0;
        rightSlope = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    // Both sides share one pair of secants, so the neighbouring keys are read once, and each side
    // is then converted on its own.
    YFCURVE_ComputeBezierFromAuto(leftSlope, rightSlope, leftAuto, rightAuto, toLeft, toRight);
}

void YFCURVE_ComputeAutoFromBezierForKey(double& leftAuto, double& rightAuto, double& leftSlope,
                                         double& rightSlope, YFCurve* curve, int i)
{
    if (curve->KeyGetCount() == 0)
    {
        leftAuto = 0.0;
        rightAuto = 0.0;
        return;
    }
    double toLeft, toRight;
    YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, i);
    // Both slopes may be snapped to 0 in the caller's variables here, which does not happen in the
    // return for a curve without keys.
    YFCURVE_ComputeAutoFromBezier(leftAuto, rightAuto, leftSlope, rightSlope, toLeft, toRight);
}

} // namespace ryxsdk_600
