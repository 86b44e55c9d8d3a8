// Umbrella header of the animation-curve library: curve keys, curves, the curve settings and the
// curve node tree.
#pragma once

#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
