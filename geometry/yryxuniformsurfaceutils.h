// The five patch types of the uniform surface evaluator (basis, order, after-step per direction)
// and the evaluator made for a pair of them.
#pragma once

#include "geometry/yryxsurfaceevaluator.h"

namespace ryxsdk_600
{

// Patch types: 0 Bezier, 1 Bezier quadric, 2 cardinal (Catmull-Rom), 3 B-spline, 4 linear.
// A closed Bezier or Bezier quadric direction starts a segment at every after-step inside the row
// (see YRYXSurfaceEvaluator).
void SetSurfaceCurveTypeU(YRYXSurfaceEvaluator* evaluator, int patchType);
void SetSurfaceCurveTypeV(YRYXSurfaceEvaluator* evaluator, int patchType);

// A new evaluator set to the two types; null when the heap refuses.
YRYXSurfaceEvaluator* RYXCreateGeneralUniformSurface(int uPatchType, int vPatchType);

} // namespace ryxsdk_600
