// Umbrella header of the animation-curve library: curve keys, curves, the curve settings, the
// curve node tree, layer composition and plotting in layers, the curve utilities and the filters.
#pragma once

#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "fcurve/yfcurvelayers.h"
#include "fcurve/yfcurveplot.h"
#include "fcurve/yfcurveutils.h"
#include "fcurve/yfcurvefilter.h"
#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefilterresample.h"
#include "fcurve/yfcurvefilterkeyreducer.h"
#include "fcurve/yfcurvefiltertimeshiftandscale.h"
