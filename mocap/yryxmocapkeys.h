// Keying helpers the skeleton and tracker formats share: one cubic auto key, and the rotation
// filter of the global setting on three Euler curves.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurveglobal.h"
#include "mocap/iyryxfilemotionbase.h"

namespace ryxsdk_600
{

// Key index of a curve in a bulk edit: the value as a float, zero slopes, weights 1/3.
inline void YRyxSetMotionKey(YFCurve* curve, int index, YTime time, double value,
                             unsigned interpolation = YFCURVE_INTERPOLATION_CUBIC)
{
    if (!curve) return;
    curve->KeySet(index, time, YRyxToKeyValue(value), interpolation, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
                  1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
}

// 2 unroll, 1 gimbal killer, 0 nothing.
inline void YRyxApplyRotationFilter(YFCurve** curves)
{
    switch (YFCURVE_GetRotationFilterToApply())
    {
    case 1:
    {
        YFCurveFilterGimbleKiller killer;
        killer.Apply(curves, 3);
        break;
    }
    case 2:
    {
        YFCurveFilterUnroll unroll;
        unroll.Apply(curves, 3);
        break;
    }
    default: break;
    }
}

} // namespace ryxsdk_600
