// YFCurveFilterMatrixConverter: the matrix blocks, composition and decomposition of a transform,
// the sampling of a node's T, R and S curves into new curves, and the passes after it.
#include "fcurve/yfcurvefiltermatrixconverter.h"

#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefilterresample.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "fcurve/yfcurverotation.h"
#include "fcurve/yfcurveutils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

namespace ryxsdk_600
{

namespace
{

// Re-expresses a node's animated translation, rotation and scaling, given under one set of
// matrices, as curves that produce the same total transform under another set. The source and
// destination blocks are filled first; Apply then inverts the destination block, samples the
// source curves, composes a total matrix for each time, decomposes it through the inverted block
// and keys the results into new curves. These replace the node's curves only once all of them are
// complete. Composition can also turn on the shared flag that decides whether translation is
// replaced. The optional unroll, resampling and constant key passes follow on the node itself.
constexpr double kIdentityTolerance = 1e-6;
constexpr const char* kConverterNothingChanged = "MatrixConverter, No key were changed by filter.";

// Compares the first three columns of four rows and ignores the fourth column. The tolerance is
// absolute, so 1 and 1.0000005 are equal whatever the scale of the matrix. The negated test makes
// a NaN count as different.
bool Equal3x4(const double* a, const double* b)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(std::fabs(a[4 * row + column] - b[4 * row + column]) <= kIdentityTolerance)) return false;
    return true;
}

// Leaves the fourth column of the target as it was, so the target must already hold a valid one.
void Copy3x4(double* to, const double* from)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            to[4 * row + column] = from[4 * row + column];
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Writes out one component at a time while still reading a and b, so out must not overlap either
// of them.
void Cross(double* out, const double* a, const double* b)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The determinant of rows 0 to 2.
double RowDeterminant(const double* m)
{
    double c[3];
    Cross(c, m, m + 4);
    return Dot(c, m + 8);
}

// Lengths of rows 0 to 2, all three negated when the rows' determinant is negative.
void SignedRowLengths(double* out, const double* m)
{
    // A mirrored matrix cannot be told apart by axis from its lengths alone, so the sign goes to
    // all three: diag(2, 3, -4) has determinant -24 and gives (-2, -3, -4). A determinant of zero
    // keeps the lengths positive.
    const double sign = RowDeterminant(m) < 0.0 ? -1.0 : 1.0;
    for (int row = 0; row < 3; ++row)
        out[row] = sign * std::sqrt(Dot(m + 4 * row, m + 4 * row));
}

// Rows 0 to 2 of m divided by their signed lengths into the rotation. A row of no length (zero
// scaling) is rebuilt from the other two so that the rotation stays proper; with two such rows
// the rotation is the identity.
void NormalisedRows(YgeRMatrix& rotation, const double* m)
{
    // Dividing by signed lengths turns all three rows of a mirrored matrix around, which makes
    // their determinant positive and leaves a rotation that Euler angles can describe.
    double lengths[3];
    SignedRowLengths(lengths, m);
    int bad = -1;
    int badCount = 0;
    for (int row = 0; row < 3; ++row)
    {
        const double length = lengths[row];
        // An infinite or NaN length is treated like a zero one, which keeps the division from
        // spreading it into the rotation.
        if (length == 0.0 || !std::isfinite(length))
        {
            bad = row;
            ++badCount;
            continue;
        }
        for (int column = 0; column < 3; ++column)
            rotation.mData[4 * row + column] = m[4 * row + column] / length;
    }
    if (badCount == 1)
    {
        // The two following rows are taken in cyclic order to keep the handedness: for row 1 this
        // is row 2 cross row 0. The reverse order would give a mirrored matrix.
        Cross(rotation.mData + 4 * bad, rotation.mData + 4 * ((bad + 1) % 3), rotation.mData + 4 * ((bad + 2) % 3));
    }
    else if (badCount > 1)
    {
        rotation = YgeRMatrix();
    }
}

void SetRotation(YgeAMatrix& out, const YgeRMatrix& rotation)
{
    out = YgeAMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.mData[4 * row + column] = rotation.mData[4 * row + column];
}

// The rotation of m: rows normalised, Euler XYZ angles taken and turned back into a rotation.
YgeAMatrix PureRotation(const double* m)
{
    // Going through angles gives a true rotation even when the rows of m are not perpendicular, as
    // after shear; normalising alone would leave them skewed. The translation of m is dropped.
    YgeRMatrix rows;
    NormalisedRows(rows, m);
    double angles[3];
    YmRtoVXYZ(angles, rows.mData);
    YgeAMatrix out;
    SetRotation(out, RotationOfAngles(angles, 0));
    return out;
}

// diag(1 / scaling); a zero factor stays 0 rather than becoming infinite.
YgeAMatrix InverseScaling(const double* scaling)
{
    YgeAMatrix out;
    for (int k = 0; k < 3; ++k)
        out.mData[5 * k] = scaling[k] == 0.0 ? 0.0 : 1.0 / scaling[k];
    return out;
}

// The interpolation and tangent mode of the key at or before the time (key 0 before the first),
// cubic auto without keys; only the plain tangent modes are kept.
void KeyKind(YFCurve& curve, YTime time, int* hint, unsigned& interpolation, unsigned& tangent)
{
    interpolation = YFCURVE_INTERPOLATION_CUBIC;
    tangent = YFCURVE_TANGEANT_AUTO;
    // The find result is a fractional key index, so truncation gives the key at or before the
    // time. The hint belongs to one curve and must not be shared between curves.
    const int f = static_cast<int>(curve.KeyFind(time, hint));
    if (f < 0) return;
    interpolation = curve.KeyGetInterpolation(f);
    const unsigned mode = curve.KeyGetTangeantMode(f);
    if (mode == YFCURVE_TANGEANT_AUTO || mode == YFCURVE_TANGEANT_TCB || mode == YFCURVE_TANGEANT_USER ||
        mode == YFCURVE_TANGEANT_AUTO_BREAK || mode == YFCURVE_TANGEANT_USER_BREAK)
        tangent = mode;
}

// The nine new curves until the channels take them.
struct NewCurves
{
    // Ownership is per slot: a slot set to null has been handed over, and what is left is
    // destroyed here. This covers the early returns as well as translation curves that were made
    // but not wanted.
    YFCurve* mCurves[9] = {};
    ~NewCurves()
    {
        for (YFCurve* curve : mCurves)
            if (curve) curve->Destroy();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Blocks

YFCurveFilterMatrixConverter::Cell::Cell()
{
    Reset();
}

void YFCurveFilterMatrixConverter::Cell::Reset()
{
    std::fill(std::begin(mIsIdentity), std::end(mIsIdentity), 1);
    mAllIdentity = 1;
}

void YFCurveFilterMatrixConverter::Cell::InverseMatrices()
{
    // Inverts in place, so a second call brings the matrices back, up to rounding. Apply relies on
    // this pairing. Identity matrices are skipped because they are their own inverse.
    if (mAllIdentity) return;
    for (int id = 0; id < eMatrixCount; ++id)
        if (!mIsIdentity[id]) YmAi(mMatrix[id].mData, mMatrix[id].mData);
}

// ---------------------------------------------------------------------------------------------
// Filter

YFCurveFilterMatrixConverter::YFCurveFilterMatrixConverter()
    : YFCurveFilter(kYFCurveFilterMatrixConverterName, kYFCurveFilterMatrixConverterMessages,
                    static_cast<int>(std::size(kYFCurveFilterMatrixConverterMessages))),
      mPeriod(0)
{
    Reset();
}

// The sampling period is not among the values restored here. It starts at 0 in the constructor,
// and keyed curves are refused until it is positive.
void YFCurveFilterMatrixConverter::Reset()
{
    mOnFrameRateMultiple = true;
    mApplyUnroll = true;
    mApplyConstantKeyReducer = true;
    mGenerateLastKeyExactlyAtEndTime = true;
    mResampleTranslation = true;
    mSource.Reset();
    mDest.Reset();
    YFCurveFilter::Reset();
}

namespace
{

// An id out of range is ignored. The per-matrix flag follows each new value, while mAllIdentity is
// only ever cleared here: putting an identity back leaves it 0, and ExtractTransforms then takes
// its general path with that matrix skipped.
void SetBlockMatrix(YFCurveFilterMatrixConverter::Cell& block, int id, const YgeAMatrix& matrix)
{
    if (id < 0 || id >= YFCurveFilterMatrixConverter::eMatrixCount) return;
    Copy3x4(block.mMatrix[id].mData, matrix.mData);
    const bool identity = Equal3x4(matrix.mData, YFCurveFilterMatrixConverter::smId.mData);
    block.mIsIdentity[id] = identity ? 1 : 0;
    if (!identity) block.mAllIdentity = 0;
}

void GetBlockMatrix(const YFCurveFilterMatrixConverter::Cell& block, int id, YgeAMatrix& matrix)
{
    // With an id out of range the caller's matrix stays untouched.
    if (id < 0 || id >= YFCurveFilterMatrixConverter::eMatrixCount) return;
    Copy3x4(matrix.mData, block.mMatrix[id].mData);
}

} // namespace

void YFCurveFilterMatrixConverter::SetSourceMatrix(EMatrixID id, const YgeAMatrix& matrix)
{
    SetBlockMatrix(mSource, id, matrix);
}

void YFCurveFilterMatrixConverter::SetDestMatrix(EMatrixID id, const YgeAMatrix& matrix)
{
    SetBlockMatrix(mDest, id, matrix);
}

void YFCurveFilterMatrixConverter::GetSourceMatrix(EMatrixID id, YgeAMatrix& matrix) const
{
    GetBlockMatrix(mSource, id, matrix);
}

void YFCurveFilterMatrixConverter::GetDestMatrix(EMatrixID id, YgeAMatrix& matrix) const
{
    GetBlockMatrix(mDest, id, matrix);
}

bool YFCurveFilterMatrixConverter::Apply(YFCurve**, int)
{
    mError.SetLastError(2, "MatrixConverter, invalid apply method.");
    return false;
}

bool YFCurveFilterMatrixConverter::Apply(YFCurve&)
{
    mError.SetLastError(2, "MatrixConverter, invalid apply method.");
    return false;
}

// Compares the blocks slot by slot, not the transforms they add up to, so two blocks that compose
// to the same result through different slots still count as different.
bool YFCurveFilterMatrixConverter::MatricesEquivalence() const
{
    for (int id = 0; id < eMatrixCount; ++id)
        if (!Equal3x4(mSource.mMatrix[id].mData, mDest.mMatrix[id].mData)) return false;
    return true;
}

void YFCurveFilterMatrixConverter::ComputeTotalMatrix(YgeAMatrix& total, const Cell& block, const double* t,
                                                      const double* r, const double* s)
{
    const auto used = [&](int id) { return block.mIsIdentity[id] == 0; };
    const auto matrix = [&](int id) { return block.mMatrix[id].mData; };
    YgeAMatrix translation;
    for (int k = 0; k < 3; ++k)
        translation.mData[12 + k] = t[k];
    YgeAMatrix rotation;
    SetRotation(rotation, RotationOfAngles(r, 0));
    YgeAMatrix scaling;
    for (int k = 0; k < 3; ++k)
        scaling.mData[5 * k] = s[k];

    // From the matrix applied last to the one applied first.
    total = block.mMatrix[eOuterTransform];
    // Each step multiplies on the right, so a matrix added later acts earlier on a point. The
    // order of the calls below is therefore the definition of the transform, and ExtractTransforms
    // has to undo that same order.
    const auto then = [&](const double* next) { YmAA(total.mData, total.mData, next); };
    if (used(eTranslationOuter)) then(matrix(eTranslationOuter));
    then(translation.mData);
    if (used(eTranslationInner)) then(matrix(eTranslationInner));
    if (used(eRotatedOffset))
    {
        // Only the translation of the offset carried through the rotation remains.
        const auto side = [&](int id, int standIn) -> const double*
        {
            if (used(id)) return matrix(id);
            return used(standIn) ? matrix(standIn) : nullptr;
        };
        YgeAMatrix carried;
        if (const double* outer = side(eRotationOuter, eOffsetRotationOuter)) YmAA(carried.mData, carried.mData, outer);
        YmAA(carried.mData, carried.mData, rotation.mData);
        if (const double* inner = side(eRotationInner, eOffsetRotationInner)) YmAA(carried.mData, carried.mData, inner);
        YmAA(carried.mData, carried.mData, matrix(eRotatedOffset));
        YgeAMatrix offset;
        for (int k = 0; k < 3; ++k)
            offset.mData[12 + k] = carried.mData[12 + k];
        // Only the displacement is added, since the rotation itself enters further down. With a
        // half turn about Z and an offset of (1, 0, 0), the carried translation is (-1, 0, 0).
        then(offset.mData);
        // The rotation now contributes to the translation, so keeping the old translation curves
        // would lose that part. The flag is only turned on here, never off, and DoConvert reads it
        // after its conversions.
        mResampleTranslation = true;
    }
    YgeAMatrix inverse;
    if (used(eRotationPivot))
    {
        // The pivot and its inverse enclose the rotation group, which makes it turn about the
        // pivot. With a pivot at (1, 0, 0) and a half turn about Z, the origin goes to (-1, 0, 0),
        // (1, 0, 0) and then (2, 0, 0), a displacement that the translation curves have to carry.
        then(matrix(eRotationPivot));
        mResampleTranslation = true;
    }
    if (used(eRotationOuter)) then(matrix(eRotationOuter));
    then(rotation.mData);
    if (used(eRotationInner)) then(matrix(eRotationInner));
    if (used(eRotationPivot))
    {
        YmAi(inverse.mData, matrix(eRotationPivot));
        then(inverse.mData);
    }
    if (used(eScalingPivot))
    {
        // The same enclosure for scaling: with a pivot at 1 on an axis and a factor of 3, the
        // origin goes to -1, -3 and then -2, so this too moves the translation.
        then(matrix(eScalingPivot));
        mResampleTranslation = true;
    }
    if (used(eScalingOuter)) then(matrix(eScalingOuter));
    then(scaling.mData);
    if (used(eScalingInner)) then(matrix(eScalingInner));
    if (used(eScalingPivot))
    {
        YmAi(inverse.mData, matrix(eScalingPivot));
        then(inverse.mData);
    }
    if (used(eInnerTransform)) then(matrix(eInnerTransform));
}

void YFCurveFilterMatrixConverter::ExtractTransforms(double* t, double* r, double* s, const YgeAMatrix& total,
                                                     const Cell& block)
{
    if (block.mAllIdentity)
    {
        // With no destination matrices in between, the total is just translation, rotation and
        // scaling. Scaling is divided out on the right, where it was applied, before the angles
        // are read; the translation can be copied as it stands.
        SignedRowLengths(s, total.mData);
        YgeAMatrix p;
        YmAA(p.mData, total.mData, InverseScaling(s).mData);
        YgeRMatrix rows;
        NormalisedRows(rows, p.mData);
        YmRtoVXYZ(r, rows.mData);
        for (int k = 0; k < 3; ++k)
            t[k] = total.mData[12 + k];
        return;
    }
    // The destination matrices are held inverted here.
    const auto used = [&](int id) { return block.mIsIdentity[id] == 0; };
    const auto matrix = [&](int id) { return block.mMatrix[id].mData; };
    // Multiplying the total on its right by the inverse inner transform and then the inverse inner
    // scaling cancels the matrices that were applied first, nearest one first.
    YgeAMatrix p = used(eScalingInner) ? block.mMatrix[eScalingInner] : YgeAMatrix();
    if (used(eInnerTransform)) YmAA(p.mData, matrix(eInnerTransform), p.mData);
    YmAA(p.mData, total.mData, p.mData);
    if (used(eTranslationOuter)) YmAA(p.mData, matrix(eTranslationOuter), p.mData);
    if (used(eOuterTransform)) YmAA(p.mData, matrix(eOuterTransform), p.mData);

    // The scaling of P divided by that of the destination matrices between it and S: the stored
    // inverses' row lengths multiply.
    double ratio[3];
    SignedRowLengths(ratio, p.mData);
    for (int id : {eScalingOuter, eRotationInner, eRotationOuter, eTranslationInner})
    {
        if (!used(id)) continue;
        double lengths[3];
        SignedRowLengths(lengths, matrix(id));
        // The stored matrices are inverses, so multiplying by their lengths divides by the
        // original scaling. If P has length 6 on an axis and the outer scaling there is 2, its
        // inverse has length 0.5 and the extracted factor is 3.
        for (int k = 0; k < 3; ++k)
            ratio[k] *= lengths[k];
    }
    // Each matrix contributes one common sign to its three lengths, so a mirrored result comes out
    // as three negative factors rather than one.
    const double sign = ratio[0] * ratio[1] * ratio[2] < 0.0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k)
        s[k] = sign * std::fabs(ratio[k]);

    // Builds the inverse of inner rotation, outer scaling and scaling as one matrix, with the
    // scaling's inverse leftmost so that it meets P first. Another order would not cancel, as
    // these matrices do not commute in general.
    YgeAMatrix k = used(eRotationInner) ? block.mMatrix[eRotationInner] : YgeAMatrix();
    if (used(eScalingOuter)) YmAA(k.mData, matrix(eScalingOuter), k.mData);
    YmAA(k.mData, InverseScaling(ratio).mData, k.mData);
    YmAA(p.mData, p.mData, k.mData);

    // The rotation that remains once the destination's own rotation (its stored inverse) is
    // applied after P's.
    YgeAMatrix o;
    if (used(eRotationOuter)) o = PureRotation(matrix(eRotationOuter));
    if (used(eTranslationInner)) o = PureRotation(matrix(eTranslationInner));
    YmAA(o.mData, o.mData, PureRotation(p.mData).mData);
    YmRtoVXYZ(r, o.mData);

    // Cancels from the right again: the extracted rotation first, then the outer rotation, then
    // the inner translation. The translation is read only from what remains.
    k = used(eTranslationInner) ? block.mMatrix[eTranslationInner] : YgeAMatrix();
    if (used(eRotationOuter)) YmAA(k.mData, matrix(eRotationOuter), k.mData);
    YgeAMatrix inverseO;
    YmAi(inverseO.mData, o.mData);
    YmAA(k.mData, inverseO.mData, k.mData);
    YmAA(p.mData, p.mData, k.mData);
    for (int c = 0; c < 3; ++c)
        t[c] = p.mData[12 + c];
}

bool YFCurveFilterMatrixConverter::Apply(YFCurveNode& node, bool)
{
    // The curve replacements call out to the node's listeners.
    const YFCurveNode::Hold hold(&node);
    bool result = false;
    if (MatricesEquivalence())
    {
        mError.SetLastError(1, kConverterNothingChanged);
    }
    else
    {
        // ExtractTransforms expects inverted destination matrices. The second call must follow on
        // failure as well, or the getters and the next Apply would see inverses.
        mDest.InverseMatrices();
        result = DoConvert(node);
        mDest.InverseMatrices();
    }
    // The passes from here on also run when the blocks were equal or the conversion failed, and
    // their own results are not used: the returned value speaks for the conversion alone.
    if (mApplyUnroll)
    {
        if (YFCurveNode* rotation = node.FindRecursive("R"))
        {
            const YFCurveNode::Hold holdRotation(rotation);
            YFCurveFilterUnroll unroll;
            // Angles read from a matrix can jump by whole turns between samples, so they are
            // unrolled first; resampling before that would interpolate across the jumps.
            unroll.Apply(*rotation, true);
            YFCurveFilterResample resample;
            resample.SetIntelligentMode(true);
            resample.SetPeriodTime(mPeriod);
            resample.SetKeysOnFrame(mOnFrameRateMultiple);
            resample.Apply(*rotation, true);
        }
    }
    if (mApplyConstantKeyReducer)
    {
        // Runs last, over the whole node, so that it works on the keys the resampling has left.
        YFCurveFilterConstantKeyReducer reducer;
        reducer.Apply(node, true);
    }
    return result;
}

bool YFCurveFilterMatrixConverter::FindTimeInterval(YFCurve* const* curves, YTime& start, YTime& stop)
{
    YTime last = YTime::kMinusInfinity;
    bool keyed = false;
    for (int i = 0; i < 9; ++i)
        if (const int n = curves[i]->KeyGetCount(); n > 0)
        {
            last = keyed ? std::max(last, curves[i]->KeyGetTime(n - 1)) : curves[i]->KeyGetTime(n - 1);
            keyed = true;
        }
    // The stop is the latest last key and the start the earliest first key, both limited to the
    // filter's span. Starting from the stop gives the minimum below a value to begin with.
    stop = std::min(last, GetStopTime());
    start = stop;
    for (int i = 0; i < 9; ++i)
        if (curves[i]->KeyGetCount() > 0) start = std::min(start, curves[i]->KeyGetTime(0));
    start = std::max(start, GetStartTime());
    // Truncated toward zero: a negative start moves up toward zero.
    if (mOnFrameRateMultiple) start = YTime(start.Get() / mPeriod.Get() * mPeriod.Get());
    return keyed;
}

bool YFCurveFilterMatrixConverter::DoConvert(YFCurveNode& node)
{
    YFCurveNode* axes[9] = {};
    if (!node.GetTransformNodes(axes, axes + 3, axes + 6))
    {
        mError.SetLastError(3, "MatrixConverter, Missing curve.");
        return false;
    }
    // Source order T X, Y, Z, R X, Y, Z, S X, Y, Z.
    YFCurve* source[9];
    bool keyed = false;
    for (int i = 0; i < 9; ++i)
    {
        source[i] = axes[i]->FCurveGet();
        keyed = keyed || source[i]->KeyGetCount() > 0;
    }
    std::uint64_t samples = 0;
    YTime start, stop, tolerance;
    if (keyed)
    {
        // Sampling needs a positive period: anything else is refused rather than never ending.
        if (mPeriod.Get() <= 0)
        {
            mError.SetLastError(1, "MatrixConverter, The resampling period must be positive. No key were changed by filter.");
            return false;
        }
        FindTimeInterval(source, start, stop);
        // A regular sample closer to the stop than a fortieth of the period is left out, because
        // the closing key would almost coincide with it. With start 0, period 400 and stop 810,
        // the limit is 800 and the keys fall at 0, 400 and 810.
        tolerance.SetSecondDouble(mPeriod.GetSecondDouble() * 0.025);
        const YTime limit = YTimeSubSat(stop, tolerance);
        if (limit > start)
        {
            // The subtraction is unsigned because the distance between a far negative and a far
            // positive time can exceed the signed range. The limit is later than the start here,
            // so the result is the true distance.
            const std::uint64_t span =
                static_cast<std::uint64_t>(limit.Get()) - static_cast<std::uint64_t>(start.Get());
            const std::uint64_t period = static_cast<std::uint64_t>(mPeriod.Get());
            // Rounds up to match the sampling loop, which stops before the limit. With start 0,
            // stop 1000 and period 400 the limit is 990, giving 3 regular samples at 0, 400 and
            // 800 plus the closing one.
            samples = span / period + (span % period != 0 ? 1 : 0);
        }
        ++samples; // the last key
        if (samples > static_cast<std::uint64_t>(YFCurveUtils::GetMaxSampleCount()))
        {
            mError.SetLastError(1, "MatrixConverter, The interval needs more keys than a curve holds. No key were changed by filter.");
            return false;
        }
    }

    // The results are built in separate curves because each sample still reads all the sources,
    // and a failure then leaves the node's own curves in place.
    NewCurves made;
    for (int i = 0; i < 9; ++i)
    {
        made.mCurves[i] = YFCurveCreate();
        made.mCurves[i]->CopyFrom(*source[i], false);
    }
    double values[9];
    double converted[9];
    YgeAMatrix total;
    const auto convert = [&]
    {
        ComputeTotalMatrix(total, mSource, values, values + 3, values + 6);
        ExtractTransforms(converted, converted + 3, converted + 6, total, mDest);
    };
    // The curves' values outside any keys are converted too; for a node without keys this is the
    // whole conversion.
    for (int i = 0; i < 9; ++i)
        values[i] = source[i]->GetValue();
    convert();
    for (int i = 0; i < 9; ++i)
        made.mCurves[i]->SetValue(static_cast<float>(converted[i]));

    if (keyed)
    {
        // Room ahead saves the appends' growth; each append still checks its own.
        for (YFCurve* curve : made.mCurves)
            (void)curve->KeyModifyBegin(static_cast<int>(samples));
        // Each curve has its own hints, one set per kind of search. They carry the last position
        // from sample to sample, which suits times that only move forward.
        int evaluateHints[9];
        int findHints[9];
        std::fill(std::begin(evaluateHints), std::end(evaluateHints), -1);
        std::fill(std::begin(findHints), std::end(findHints), -1);
        bool failed = false;
        const auto sample = [&](YTime t)
        {
            // All nine values must be read before converting, since one converted channel can
            // depend on several source channels.
            for (int i = 0; i < 9; ++i)
                values[i] = source[i]->Evaluate(t, &evaluateHints[i]);
            convert();
            for (int i = 0; i < 9; ++i)
            {
                unsigned interpolation, tangent;
                KeyKind(*source[i], t, &findHints[i], interpolation, tangent);
                const int index = made.mCurves[i]->KeyAppendFast(t, static_cast<float>(converted[i]));
                if (index < 0)
                {
                    // The other channels still finish this sample; the loop below then stops, the
                    // edits are closed and the new curves are discarded.
                    failed = true;
                    continue;
                }
                made.mCurves[i]->KeySetInterpolation(index, interpolation);
                made.mCurves[i]->KeySetTangeantMode(index, tangent);
            }
        };
        // Must be the same limit as in the count above, or the room reserved and the size check
        // would not match the keys made.
        const YTime limit = YTimeSubSat(stop, tolerance);
        YTime t = start;
        // The saturating addition keeps a time near the end of the range from wrapping to a
        // negative one, which would keep the loop running.
        for (; t < limit && !failed; t = YTimeAddSat(t, mPeriod))
            sample(t);
        // Otherwise the closing key stays on the period grid and may lie past the stop: with start
        // 0, period 400 and stop 1000 it falls at 1200 instead of 1000. When the start is not
        // before the limit, this is the only sample.
        if (mGenerateLastKeyExactlyAtEndTime) t = stop;
        if (!failed) sample(t);
        // Closes every edit opened above, on failure too, and before any curve is handed to a
        // node.
        for (YFCurve* curve : made.mCurves)
            curve->KeyModifyEnd();
        if (failed)
        {
            mError.SetLastError(1, kConverterNothingChanged);
            return false;
        }
    }

    // Each replacement calls out: the channels are held until the last one has its curve.
    std::optional<YFCurveNode::Hold> holds[9];
    for (int i = 0; i < 9; ++i)
        holds[i].emplace(axes[i]);
    // Starts at the rotation when translation is not to be replaced. The exchange empties the slot
    // as the curve is handed over, so that NewCurves does not destroy a curve the channel now
    // uses.
    for (int i = mResampleTranslation ? 0 : 3; i < 9; ++i)
        axes[i]->FCurveReplace(std::exchange(made.mCurves[i], nullptr));
    return true;
}

} // namespace ryxsdk_600
