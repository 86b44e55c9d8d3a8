// YRYXNURBSurfaceEvaluator: samples a rational B-spline surface of order 2 to 4 per direction
// (knot vector per direction, weight per control point) through the uniform evaluator's driver,
// caps and blending operations. Each non-empty knot span gets step samples (plus the end sample
// in an open direction); the tables hold every basis product per evaluated point.
//
// Auxiliary arrays (SetAuxSourceArray): 0 weights (one per control point), 1 U knots, 2 V knots,
// 3 and 4 kept without effect, 5 a scratch buffer of three doubles per control point. Knot
// vectors hold count + order knots in an open direction, count + 2 * order - 1 in a closed or
// periodic one (mode 1). Orders outside 2 to 4, counts below the order, steps below 1, a missing
// knot vector or one without a non-empty span are outside the domain (both point counts 0); a
// zero or non-finite sum of weighted basis functions (W) stops an evaluation before it writes.
#pragma once

#include "geometry/yryxsurfaceevaluator.h"

namespace ryxsdk_600
{

class YRYXNURBSurfaceEvaluator : public YRYXSurfaceEvaluator
{
public:
    ~YRYXNURBSurfaceEvaluator() override;

    void SetAuxSourceArray(int kind, double* data) override;
    bool SetBiTable() override;
    bool SetBjTable() override;
    bool SetOtherTable() override;
    bool EvaluateSurfaceExactNormal() override;
    void ComputeBlendingFactor(YRyxWeightedMapping* mapping) override;

    // Knot intervals i from order - 1 to knotCount - order - 1 longer than 1e-8.
    static int Find_Number_Of_Span(const double* knots, unsigned knotCount, unsigned order);

protected:
    YRYXNURBSurfaceEvaluator() = default;
    friend YRYXNURBSurfaceEvaluator* YRYXNURBSurfaceEvaluatorCreate(unsigned uOrder, unsigned vOrder);

    void ComputePointCounts() override;

    double* mWeights = nullptr;
    double* mHomogeneous = nullptr;
    double* mRational = nullptr;
    double* mAuxiliary3 = nullptr;
    double* mAuxiliary4 = nullptr;
    double* mKnotsU = nullptr;
    double* mKnotsV = nullptr;
    int mSpanCountU = 0;
    int mSpanCountV = 0;
    int mTensorEntryCount = 0;
    int* mSpanAdvanceU = nullptr;
    int* mSpanAdvanceV = nullptr;

private:
    // The span tables of one direction: basis values and derivatives per sample, the advance of
    // each span's control block (interval: doubles or rows per control point skipped).
    bool BuildSpanTable(const double* knots, unsigned order, unsigned step, int mode, unsigned count,
                        int interval, double*& table, double*& derivativeTable, int*& advance, int& spanCount,
                        int& length);
    template <class F> bool ForEachSpanSample(const double* base, unsigned stride, F&& f);
};

// A new evaluator with the given orders; null when the heap refuses.
YRYXNURBSurfaceEvaluator* YRYXNURBSurfaceEvaluatorCreate(unsigned uOrder, unsigned vOrder);

} // namespace ryxsdk_600
