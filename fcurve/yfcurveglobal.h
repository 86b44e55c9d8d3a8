// Process-wide curve settings (plotting, rotation filters, constant key reducer, TCB evaluation
// mode), the time-warp set used while a file is read, and the auto-tangent conversions between an
// auto value and the slope it stands for.
#pragma once

#include "foundation/yset.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;

// Settings. Setters store their argument unchanged. Booleans are kept as 32-bit words.
YTime YFCURVE_GetPlotPeriod();
void YFCURVE_SetPlotPeriod(YTime period);
int YFCURVE_GetRotationFilterToApply(); // 0 none, 1 gimbal killer, 2 unroll
void YFCURVE_SetRotationFilterToApply(int filter);
double YFCURVE_GetRotationFilterUnrollQuality();
void YFCURVE_SetRotationFilterUnrollQuality(double quality);
bool YFCURVE_GetRotationFilterUnrollTestForPath();
void YFCURVE_SetRotationFilterUnrollTestForPath(bool test);
double YFCURVE_GetButterworthFilterInternalRate();
void YFCURVE_SetButterworthFilterInternalRate(double rate);
bool YFCURVE_GetUseConstantKeyReducer();
void YFCURVE_SetUseConstantKeyReducer(bool use);
double YFCURVE_GetUseConstantKeyReducerTranslationThreshold();
void YFCURVE_SetUseConstantKeyReducerTranslationThreshold(double threshold);
double YFCURVE_GetUseConstantKeyReducerRotationThreshold();
void YFCURVE_SetUseConstantKeyReducerRotationThreshold(double threshold);
double YFCURVE_GetUseConstantKeyReducerScalingThreshold();
void YFCURVE_SetUseConstantKeyReducerScalingThreshold(double threshold);
double YFCURVE_GetUseConstantKeyReducerDefaultThreshold();
void YFCURVE_SetUseConstantKeyReducerDefaultThreshold(double threshold);
bool YFCURVE_GetUseConstantKeyReducerOnDevices();
void YFCURVE_SetUseConstantKeyReducerOnDevices(bool use);
bool YFCURVE_GetConstantKeyReducerKeepOneKey();
void YFCURVE_SetConstantKeyReducerKeepOneKey(bool keep);
bool YFCURVE_GetPlotOnFrame();
void YFCURVE_SetPlotOnFrame(bool onFrame);
bool YFCURVE_GetPlotTranslationOnRootOnly();
void YFCURVE_SetPlotTranslationOnRootOnly(bool rootOnly);
bool YFCURVE_GetPreciseTimeDiscontinuities();
void YFCURVE_SetPreciseTimeDiscontinuities(bool precise);
bool YFCURVE_GetTCB4051EvalMode();
void YFCURVE_SetTCB4051EvalMode(bool mode);

// The TCB evaluation mode itself: when non-zero a TCB key's left derivative is its right one.
extern int gsTCB4051EvalMode;

// Time-warp set: nick numbers (keys) to time-warp curve nodes (values). Not owned: whoever
// installs a set keeps it alive until it installs null or another one.
void YFCurve_SetTWSet(YSet* set);
// Null without a set or without that nick number.
YFCurveNode* YFCurve_FindTWFromNickNumber(int nickNumber);
// True, with the nick number stored, when some entry holds the node; the reference is left alone
// otherwise.
bool YFCurve_FindNickNumberFromTW(int& nickNumber, YFCurveNode* node);

// Secants of key i in value per second: toLeft from key i - 1, toRight to key i + 1. At the
// first key both are the right secant, at the last both the left one; a curve of one key (or
// none) has both secants 0.
void YFCURVE_ComputeToLeftAndToRight(double& toLeft, double& toRight, YFCurve* curve, int i);

// Slope of one side for an auto value: 0 is the mean of the secants, 100 the side's own secant,
// -100 the other; beyond +-500 a quadratic term steepens the slope.
void YFCURVE_ComputeLeftBezierFromAuto(double& slope, double& autoValue, double& toLeft, double& toRight);
void YFCURVE_ComputeRightBezierFromAuto(double& slope, double& autoValue, double& toLeft, double& toRight);
// Auto value of one side that gives the slope; a slope below 1e-5 in magnitude is set to 0 in the
// caller's variable first.
void YFCURVE_ComputeLeftAutoFromBezier(double& autoValue, double& slope, double& toLeft, double& toRight);
void YFCURVE_ComputeRightAutoFromBezier(double& autoValue, double& slope, double& toLeft, double& toRight);
void YFCURVE_ComputeBezierFromAuto(double& leftSlope, double& rightSlope, double& leftAuto, double& rightAuto,
                                   double& toLeft, double& toRight);
void YFCURVE_ComputeAutoFromBezier(double& leftAuto, double& rightAuto, double& leftSlope, double& rightSlope,
                                   double& toLeft, double& toRight);

// The same with the secants of key i of the curve. On a curve without keys the results are 0 and
// nothing is converted.
void YFCURVE_ComputeLeftBezierFromAutoForKey(double& slope, double& autoValue, YFCurve* curve, int i);
void YFCURVE_ComputeRightBezierFromAutoForKey(double& slope, double& autoValue, YFCurve* curve, int i);
void YFCURVE_ComputeLeftAutoFromBezierForKey(double& autoValue, double& slope, YFCurve* curve, int i);
void YFCURVE_ComputeRightAutoFromBezierForKey(double& autoValue, double& slope, YFCurve* curve, int i);
void YFCURVE_ComputeBezierFromAutoForKey(double& leftSlope, double& rightSlope, double& leftAuto,
                                         double& rightAuto, YFCurve* curve, int i);
void YFCURVE_ComputeAutoFromBezierForKey(double& leftAuto, double& rightAuto, double& leftSlope,
                                         double& rightSlope, YFCurve* curve, int i);

} // namespace ryxsdk_600
