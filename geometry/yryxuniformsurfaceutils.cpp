// Basis matrices of the patch types and the uniform evaluator made from them.
#include "geometry/yryxuniformsurfaceutils.h"

namespace ryxsdk_600
{

namespace
{

struct PatchType
{
    double mBasis[16]; // a, b, c, d of a*u^3 + b*u^2 + c*u + d per control point
    unsigned mOrder;
    unsigned mAfterStep;
};

const PatchType kPatchTypes[5] = {
    // Bezier: (1-u)^3, 3u(1-u)^2, 3u^2(1-u), u^3
    {{-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}, 4, 3},
    // Bezier quadric: (1-u)^2, 2u(1-u), u^2, 0
    {{0, 1, -2, 1, 0, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 3, 2},
    // cardinal: the tension matrix with tension 1, set through SetSurfaceTension
    {{}, 4, 1},
    // uniform cubic B-spline: (1-u)^3/6, (3u^3-6u^2+4)/6, (-3u^3+3u^2+3u+1)/6, u^3/6
    {{-1 / 6.0, 3 / 6.0, -3 / 6.0, 1 / 6.0, 3 / 6.0, -6 / 6.0, 0, 4 / 6.0, -3 / 6.0, 3 / 6.0, 3 / 6.0, 1 / 6.0, 1 / 6.0,
      0, 0, 0},
     4,
     1},
    // linear: 1-u, u, 0, 0
    {{0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 1},
};

constexpr int kCardinal = 2;

} // namespace

// In order: the basis, the order, the after-step, then step 4 through the virtual setter.
static void SetSurfaceCurveType(YRYXSurfaceEvaluator* evaluator, int patchType, bool u)
{
    if (!evaluator || patchType < 0 || patchType > 4) return;
    const PatchType& type = kPatchTypes[patchType];
    YRYXSurfaceEvaluator& e = *evaluator;
    if (patchType == kCardinal)
        u ? e.SetSurfaceTensionU(1.0) : e.SetSurfaceTensionV(1.0);
    else
        u ? e.Set_U_Blending_Parameters(type.mBasis) : e.Set_V_Blending_Parameters(type.mBasis);
    u ? e.SetOrderU(type.mOrder) : e.SetOrderV(type.mOrder);
    u ? e.SetAfterStepU(type.mAfterStep) : e.SetAfterStepV(type.mAfterStep);
    u ? e.SetEvaluationStepU(4) : e.SetEvaluationStepV(4);
}

void SetSurfaceCurveTypeU(YRYXSurfaceEvaluator* evaluator, int patchType)
{
    SetSurfaceCurveType(evaluator, patchType, true);
}

void SetSurfaceCurveTypeV(YRYXSurfaceEvaluator* evaluator, int patchType)
{
    SetSurfaceCurveType(evaluator, patchType, false);
}

YRYXSurfaceEvaluator* RYXCreateGeneralUniformSurface(int uPatchType, int vPatchType)
{
    YRYXSurfaceEvaluator* evaluator = YRYXSurfaceEvaluatorCreate();
    SetSurfaceCurveTypeU(evaluator, uPatchType);
    SetSurfaceCurveTypeV(evaluator, vPatchType);
    return evaluator;
}

} // namespace ryxsdk_600
