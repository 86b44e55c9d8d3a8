// Umbrella header of the animation-curve library: curve keys, curves and the curve settings.
#pragma once

#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurve.h"
