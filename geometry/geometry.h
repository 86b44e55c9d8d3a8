// Umbrella header of the geometry subsystem: weighted mappings and the uniform and NURBS surface
// evaluators.
#pragma once

#include "geometry/yryxweightedmapping.h"
#include "geometry/yryxsurfaceevaluator.h"
#include "geometry/yryxuniformsurfaceutils.h"
#include "geometry/yryxnurbsurfaceevaluator.h"
