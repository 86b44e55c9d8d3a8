// Umbrella header of the animation-curve library: curve keys and curves.
#pragma once

#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurve.h"
