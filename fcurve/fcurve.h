// Umbrella header of the animation-curve library: curve keys, curves, the curve settings and the
// curve node tree, layer composition and plotting in layers.
#pragma once

#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "fcurve/yfcurvelayers.h"
#include "fcurve/yfcurveplot.h"
