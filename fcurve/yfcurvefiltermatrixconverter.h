// YFCurveFilterMatrixConverter: re-expresses the translation, rotation and scaling animation of a
// node from one transform model (the fixed matrices around T, R and S) to another, sample by
// sample, then optionally unrolls and resamples the rotation and drops redundant keys.
#pragma once

#include "fcurve/yfcurvefilter.h"
#include "foundation/ymathutils.h"

namespace ryxsdk_600
{

class YFCurveFilterMatrixConverter : public YFCurveFilter
{
public:
    // Where each matrix sits in the composition of a transform.
    enum EMatrixID
    {
        eOuterTransform = 0,      // after everything else
        eTranslationOuter = 1,    // just after the translation
        eTranslationInner = 2,    // just before the translation
        eRotationOuter = 3,       // just after the rotation
        eRotationInner = 4,       // just before the rotation
        eScalingOuter = 5,        // just after the scaling
        eScalingInner = 6,        // just before the scaling
        eInnerTransform = 7,      // before everything else
        eRotatedOffset = 8,       // an offset whose translation is carried through the rotation
        eOffsetRotationOuter = 9, // stands for id 3 in the rotated offset when id 3 is identity
        eOffsetRotationInner = 10, // stands for id 4 in the rotated offset when id 4 is identity
        eRotationPivot = 11,      // around the rotation, with its inverse
        eScalingPivot = 12,       // around the scaling, with its inverse
        eMatrixCount = 13
    };

    // A block of the thirteen matrices with their identity flags (1: treated as identity) and the
    // all-identity flag.
    struct Cell
    {
        Cell();
        // Every flag to 1; the matrices stay.
        void Reset();
        // Each matrix not flagged identity replaced by its affine inverse, unless all are identity.
        void InverseMatrices();

        YgeAMatrix mMatrix[eMatrixCount];
        int mIsIdentity[eMatrixCount];
        int mAllIdentity;
    };

    // The reference of the identity test, a constant.
    static constexpr YgeAMatrix smId{};

    YFCurveFilterMatrixConverter();

    // The 3x4 part is stored; the matrix counts as identity when its twelve numbers lie within
    // 1e-6 of the identity's. An id outside the table is ignored.
    void SetSourceMatrix(EMatrixID id, const YgeAMatrix& matrix);
    void SetDestMatrix(EMatrixID id, const YgeAMatrix& matrix);
    // Column 3 of the output is not written.
    void GetSourceMatrix(EMatrixID id, YgeAMatrix& matrix) const;
    void GetDestMatrix(EMatrixID id, YgeAMatrix& matrix) const;

    void SetResamplingPeriod(const YTime& period) { mPeriod = period; }
    YTime GetResamplingPeriod() const { return mPeriod; }
    void SetResamplingOnFrameRateMultiple(bool on) { mOnFrameRateMultiple = on; }
    bool GetResamplingOnFrameRateMultiple() const { return mOnFrameRateMultiple; }
    void SetApplyUnroll(bool apply) { mApplyUnroll = apply; }
    bool GetApplyUnroll() const { return mApplyUnroll; }
    void SetApplyConstantKeyReducer(bool apply) { mApplyConstantKeyReducer = apply; }
    bool GetApplyConstantKeyReducer() const { return mApplyConstantKeyReducer; }
    void SetGenerateLastKeyExactlyAtEndTime(bool generate) { mGenerateLastKeyExactlyAtEndTime = generate; }
    bool GetGenerateLastKeyExactlyAtEndTime() const { return mGenerateLastKeyExactlyAtEndTime; }
    void SetResampleTranslation(bool resample) { mResampleTranslation = resample; }
    bool GetResampleTranslation() const { return mResampleTranslation; }

    // The conversion of the node holding the "T", "R" and "S" channels; the recursive flag is not
    // used. False with error 1 when both blocks are equivalent, error 3 when a curve is missing,
    // error 1 for a period not above 0 or an interval needing more keys than a curve holds; the
    // unroll, resample and reducer passes run in every case.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // Refused: error 2.
    bool Apply(YFCurve** curves, int count) override;
    bool Apply(YFCurve& curve) override;
    // The five options on, both blocks identity, the infinite span.
    void Reset() override;

    // The transform of T, R (Euler XYZ, degrees) and S under the block (a source block, or a
    // destination block not inverted).
    void ComputeTotalMatrix(YgeAMatrix& total, const Cell& block, const double* t, const double* r,
                            const double* s);
    // T, R and S that give the transform under the block: a destination block inverted in place,
    // as Apply holds it.
    static void ExtractTransforms(double* t, double* r, double* s, const YgeAMatrix& total, const Cell& block);

private:
    bool MatricesEquivalence() const;
    bool DoConvert(YFCurveNode& node);
    bool FindTimeInterval(YFCurve* const* curves, YTime& start, YTime& stop);

    Cell mSource;
    Cell mDest;
    YTime mPeriod;
    bool mOnFrameRateMultiple = true;
    bool mApplyUnroll = true;
    bool mApplyConstantKeyReducer = true;
    bool mGenerateLastKeyExactlyAtEndTime = true;
    bool mResampleTranslation = true;
};

} // namespace ryxsdk_600
