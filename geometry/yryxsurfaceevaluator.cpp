// YRYXSurfaceEvaluator: configuration, point counts, basis and tensor tables, evaluation, caps and
// blending factors of the uniform (4 x 4 basis matrix) surface evaluator.
#include "geometry/yryxsurfaceevaluator.h"

#include "geometry/yryxweightedmapping.h"

#include <cmath>
#include <new>

namespace ryxsdk_600
{

namespace
{

// One direction of a uniform surface: samples per segment, segments, evaluated points.
struct UniformDirection
{
    // Step times after-step, without the end sample.
    uint64_t mSamples;
    uint64_t mSegments;
    uint64_t mPoints;
    // Control points the 4 by 4 block moves on from one segment to the next.
    uint64_t mAfterStep;
    bool mOpen;

    // Samples of a segment: the end sample belongs to the last segment of an open direction.
    uint64_t SamplesOf(uint64_t segment) const { return mSamples + (mOpen && segment + 1 == mSegments ? 1 : 0); }
};

// False outside the domain: no control point, fewer than the order, a step or after-step below 1.
bool DescribeUniform(int mode, unsigned order, unsigned step, unsigned afterStep, unsigned count,
                     UniformDirection& d)
{
    // The test against the order also keeps the unsigned subtraction count - order below from
    // wrapping.
    if (step < 1 || afterStep < 1 || count < 1 || count < order) return false;
    d.mSamples = uint64_t(step) * afterStep;
    if (d.mSamples >= uint64_t(YRYXSurfaceEvaluator::kMaxPointCount)) return false;
    d.mOpen = mode != 1;
    d.mAfterStep = afterStep;
    // An open direction counts whole moves of the block: 7 points, order 4 and after-step 3 give
    // (7 - 4) / 3 + 1 = 2 segments, and an eighth point would add none. A closed one rounds up,
    // because its blocks wrap around: 7 points and after-step 3 give 3 segments.
    d.mSegments = d.mOpen ? (count - order) / afterStep + 1 : (uint64_t(count) + afterStep - 1) / afterStep;
    // With step 5, after-step 1, order 4 and 7 points, an open direction has 4 * 5 + 1 = 21 points
    // and a closed one 7 * 5 = 35. A closed direction gets no end sample, since that would repeat
    // its first point.
    d.mPoints = d.mSamples * d.mSegments + (d.mOpen ? 1 : 0);
    return d.mPoints <= uint64_t(YRYXSurfaceEvaluator::kMaxPointCount);
}

// Each row of the basis holds the coefficients a, b, c, d of a * u^3 + b * u^2 + c * u + d for one
// control point. The derivative row is 3a, 2b, c: the row -0.5, 1, -0.5, 0 becomes -1.5, 2, -0.5.
void CopyBasis(const double in[16], double basis[16], double derivative[12])
{
    for (int p = 0; p < 4; ++p)
    {
        const double* abcd = in + 4 * p;
        for (int k = 0; k < 4; ++k)
            basis[4 * p + k] = abcd[k];
        derivative[3 * p + 0] = 3.0 * abcd[0];
        derivative[3 * p + 1] = 2.0 * abcd[1];
        derivative[3 * p + 2] = abcd[2];
    }
}

// The cardinal matrix of a tension; tension 1 is the Catmull-Rom spline.
void CardinalBasis(double tension, double basis[16])
{
    // Over the four rows the a, b and c columns sum to 0 and the d column to 1, so the weights add
    // up to 1 at any u. At u = 0 the second control point has weight 1, at u = 1 the third, so the
    // curve runs between these two.
    const double s = tension / 2.0;
    const double rows[16] = {-s, 2.0 * s, -s, 0.0, 2.0 - s, s - 3.0, 0.0, 1.0,
                             s - 2.0, 3.0 - 2.0 * s, s, 0.0, s, -s, 0.0, 0.0};
    for (int i = 0; i < 16; ++i)
        basis[i] = rows[i];
}

// True when the absolute differences of X, of Y and of Z along a line of points each sum below
// 1e-8 (the line has collapsed into one point).
bool LineCollapses(const double* first, uint64_t strideInDoubles, unsigned count)
{
    // Summing absolute differences keeps a line that leaves a point and returns to it from
    // counting as collapsed. A line of one point has no differences and does count as collapsed.
    double sums[3] = {0.0, 0.0, 0.0};
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        const double* a = first + strideInDoubles * i;
        const double* b = a + strideInDoubles;
        for (int k = 0; k < 3; ++k)
            sums[k] += std::fabs(b[k] - a[k]);
    }
    return sums[0] < 1e-8 && sums[1] < 1e-8 && sums[2] < 1e-8;
}

// The result is not normalized. The output must not overlap an input, because out[0] is written
// before a[0] and b[0] are read for the other components.
void Cross(const double* a, const double* b, double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

YRYXSurfaceEvaluator* YRYXSurfaceEvaluatorCreate()
{
    return new (std::nothrow) YRYXSurfaceEvaluator();
}

YRYXSurfaceEvaluator::~YRYXSurfaceEvaluator()
{
    // The evaluator owns its tables and tangent buffers; the source and destination arrays belong
    // to the caller and are not released.
    for (double* owned : {mTangentU, mTangentV, mBi, mBj, mdBi, mdBj, mBij, mBdij, mBidj})
        delete[] owned;
}

void YRYXSurfaceEvaluator::Destroy(int)
{
    // The object must come from new, and nothing may use it after this call.
    delete this;
}

bool YRYXSurfaceEvaluator::AllocateTable(double*& table, int64_t count)
{
    // The old table goes first and the pointer is cleared, so a refused count or failed allocation
    // leaves null rather than outdated values. A count of 0 therefore serves as a plain release.
    delete[] table;
    table = nullptr;
    // Table lengths are kept as int, hence this upper limit.
    if (count < 1 || count > INT32_MAX) return false;
    table = new (std::nothrow) double[size_t(count)]; // every builder writes all of its table
    return table != nullptr;
}

// Rows k = 0..n of the four blending functions and their derivatives at u_k, u accumulating 1/n.
bool YRYXSurfaceEvaluator::BuildUniformTable(const double basis[16], const double derivative[12], unsigned step, unsigned afterStep,
                       double*& table, double*& derivativeTable, int& length)
{
    const uint64_t n = uint64_t(step) * afterStep;
    if (n < 1 || n >= uint64_t(kMaxPointCount)) return false;
    // One row more than n, because both u = 0 and u = 1 are tabulated; the last row serves the end
    // sample of an open direction. With step 2 and after-step 2, n is 4 and each table gets 5
    // rows, 20 values.
    const int64_t values = 4 * int64_t(n + 1);
    // Stays 0 until both tables are filled, so that a failure cannot leave a length without its
    // table.
    length = 0;
    if (!AllocateTable(table, values) ||
        !AllocateTable(derivativeTable, values))
        return false;
    const double du = 1.0 / double(n);
    double u = 0.0;
    for (uint64_t k = 0; k <= n; ++k)
    {
        const double u2 = u * u;
        const double u3 = u2 * u;
        for (int p = 0; p < 4; ++p)
        {
            const double* abcd = basis + 4 * p;
            const double* d = derivative + 3 * p;
            table[4 * k + p] = abcd[0] * u3 + abcd[1] * u2 + abcd[2] * u + abcd[3];
            derivativeTable[4 * k + p] = d[0] * u2 + d[1] * u + d[2];
        }
        // Repeated addition means the last row can miss u = 1 by a rounding error when 1 / n has
        // no exact binary form.
        u += du;
    }
    length = int(values);
    return true;
}

// --- configuration ---

void YRYXSurfaceEvaluator::SetEvaluationModeU(int mode)
{
    // A count of 0 means not computed; the next count query works out both directions again. The
    // basis tables do not depend on the mode, so the stale flag is left alone and CurrentKey
    // reports the change.
    mEvaluationModeU = mode;
    mPointCountX = 0;
}

void YRYXSurfaceEvaluator::SetEvaluationModeV(int mode)
{
    mEvaluationModeV = mode;
    mPointCountY = 0;
}

void YRYXSurfaceEvaluator::SetEvaluationStepU(unsigned step)
{
    mStepU = step;
    mPointCountX = 0;
    // The step shapes the basis tables but is not part of CurrentKey, so the flag has to announce
    // the change.
    mTablesStale = true;
}

void YRYXSurfaceEvaluator::SetEvaluationStepV(unsigned step)
{
    mStepV = step;
    mPointCountY = 0;
    mTablesStale = true;
}

void YRYXSurfaceEvaluator::SetOrderU(unsigned order)
{
    // CurrentKey includes the order, which is why no stale flag is raised.
    mOrderU = order;
    mPointCountX = 0;
}

void YRYXSurfaceEvaluator::SetOrderV(unsigned order)
{
    mOrderV = order;
    mPointCountY = 0;
}

void YRYXSurfaceEvaluator::SetAfterStepU(unsigned afterStep)
{
    mAfterStepU = afterStep;
    mPointCountX = 0;
    mTablesStale = true;
}

void YRYXSurfaceEvaluator::SetAfterStepV(unsigned afterStep)
{
    mAfterStepV = afterStep;
    mPointCountY = 0;
    mTablesStale = true;
}

void YRYXSurfaceEvaluator::Set_U_Blending_Parameters(const double basis[16])
{
    // The matrix is copied, so the caller's array need not outlive the call. The point counts stay
    // valid, as they do not depend on the basis.
    CopyBasis(basis, mUBasis, mUDerivativeBasis);
    mTablesStale = true;
}

void YRYXSurfaceEvaluator::Set_V_Blending_Parameters(const double basis[16])
{
    CopyBasis(basis, mVBasis, mVDerivativeBasis);
    mTablesStale = true;
}

// Order and after-step go through their setters, so the cached count follows the new after-step.
void YRYXSurfaceEvaluator::SetSurfaceTensionU(double tension)
{
    mTensionU = tension;
    double basis[16];
    CardinalBasis(tension, basis);
    Set_U_Blending_Parameters(basis);
    // Four control points per segment with an after-step of 1 make neighbouring segments share
    // three points, so the next segment starts at the point where this one ends.
    SetOrderU(4);
    SetAfterStepU(1);
}

void YRYXSurfaceEvaluator::SetSurfaceTensionV(double tension)
{
    mTensionV = tension;
    double basis[16];
    CardinalBasis(tension, basis);
    Set_V_Blending_Parameters(basis);
    SetOrderV(4);
    SetAfterStepV(1);
}

void YRYXSurfaceEvaluator::SetDestinationArray(double* points)
{
    // Only the pointer is kept. The array must offer four doubles per evaluated point, of which
    // StoreSample writes the first three.
    mDestination = points;
}

void YRYXSurfaceEvaluator::SetDestinationNormalArray(double* normals)
{
    mDestinationNormal = normals;
}

void YRYXSurfaceEvaluator::SetSourceArray(double* points, unsigned uCount, unsigned vCount)
{
    mSource = points;
    mSourceCountU = uCount;
    mSourceCountV = vCount;
    // Cap flags depend on the positions themselves. Moving points inside the same array does not
    // raise this flag; another call here does.
    mCapsStale = true;
    mPointCountX = 0;
    mPointCountY = 0;
}

// The uniform evaluator needs no weights or knots and ignores both arguments; the rational
// evaluator overrides this to take them.
void YRYXSurfaceEvaluator::SetAuxSourceArray(int, double*) {}

// --- point counts ---

// A cached count is used only while the other one is cached too: outside the domain both are 0,
// so a change that leaves one direction out of the domain reaches both.
int YRYXSurfaceEvaluator::GetCurvePointCountX()
{
    if (mPointCountX == 0 || mPointCountY == 0) ComputePointCounts();
    return mPointCountX;
}

int YRYXSurfaceEvaluator::GetCurvePointCountY()
{
    if (mPointCountX == 0 || mPointCountY == 0) ComputePointCounts();
    return mPointCountY;
}

void YRYXSurfaceEvaluator::ComputePointCounts()
{
    // Cleared first, so that each early return below leaves both directions at 0 together.
    mPointCountX = mPointCountY = 0;
    UniformDirection u, v;
    if (!DescribeUniform(mEvaluationModeU, mOrderU, mStepU, mAfterStepU, mSourceCountU, u) ||
        !DescribeUniform(mEvaluationModeV, mOrderV, mStepV, mAfterStepV, mSourceCountV, v))
        return;
    // The limit is divided rather than the counts multiplied, which avoids overflow; the divisor
    // is at least 1 once DescribeUniform has succeeded.
    const uint64_t limit = uint64_t(kMaxPointCount);
    // Both the grid and the tensor tables of one segment pair stay within the limit.
    if (u.mPoints > limit / v.mPoints || (u.mSamples + 1) > limit / (v.mSamples + 1)) return;
    mPointCountX = int(u.mPoints);
    mPointCountY = int(v.mPoints);
}

// --- tables ---

bool YRYXSurfaceEvaluator::SetBiTable()
{
    return BuildUniformTable(mUBasis, mUDerivativeBasis, mStepU, mAfterStepU, mBi, mdBi, mTableLengthU);
}

bool YRYXSurfaceEvaluator::SetBjTable()
{
    return BuildUniformTable(mVBasis, mVDerivativeBasis, mStepV, mAfterStepV, mBj, mdBj, mTableLengthV);
}

// Multiplies the U rows of a with the V rows of b, so both one-directional tables must already be
// built. A failure leaves the table null and the length 0.
bool YRYXSurfaceEvaluator::BuildTensorTable(double*& table, const double* a, const double* b)
{
    // Each row holds four values, one per control point of the block.
    const int64_t rowsA = mTableLengthU / 4;
    const int64_t rowsB = mTableLengthV / 4;
    mTensorLength = 0;
    if (!a || !b || rowsA < 1 || rowsB < 1 || rowsA > INT32_MAX / 16 / rowsB)
    {
        // Releases the previous table, which no longer matches the basis tables.
        AllocateTable(table, 0);
        return false;
    }
    if (!AllocateTable(table, 16 * rowsA * rowsB)) return false;
    // Entries run through the U samples first, then V, 16 products each, with slot 4 * q + p for U
    // function p and V function q. With 5 U rows, kb = 2 and ka = 3 start at (2 * 5 + 3) * 16 =
    // 208, the offset ForEachUniformSample computes.
    double* entry = table;
    for (int64_t kb = 0; kb < rowsB; ++kb)
        for (int64_t ka = 0; ka < rowsA; ++ka, entry += 16)
            for (int q = 0; q < 4; ++q)
                for (int p = 0; p < 4; ++p)
                    entry[4 * q + p] = a[4 * ka + p] * b[4 * kb + q];
    mTensorLength = int(16 * rowsA * rowsB);
    return true;
}

bool YRYXSurfaceEvaluator::SetBijTable()
{
    return BuildTensorTable(mBij, mBi, mBj);
}

bool YRYXSurfaceEvaluator::SetBdijTable()
{
    // U derivative times V value, which yields the tangent along U.
    return BuildTensorTable(mBdij, mdBi, mBj);
}

bool YRYXSurfaceEvaluator::SetBidjTable()
{
    // U value times V derivative, which yields the tangent along V.
    return BuildTensorTable(mBidj, mBi, mdBj);
}

bool YRYXSurfaceEvaluator::SetOtherTable()
{
    // Nothing more to build here. RebuildTables calls this last, so an override finds the other
    // tables finished.
    return true;
}

YRYXSurfaceEvaluator::BuildKey YRYXSurfaceEvaluator::CurrentKey() const
{
    // Modes, orders and source counts belong here because their setters do not raise mTablesStale.
    return {mEvaluationModeU, mEvaluationModeV, mOrderU,       mOrderV,
            mSourceCountU,    mSourceCountV,    mPointCountX, mPointCountY};
}

// The tangent buffers hold one entry per point the evaluation writes.
bool YRYXSurfaceEvaluator::RebuildTables()
{
    // The order matters: the three tensor tables multiply what the first two calls build, and the
    // chain stops at the first failure.
    if (!SetBiTable() || !SetBjTable() || !SetBijTable() || !SetBdijTable() || !SetBidjTable() ||
        !SetOtherTable())
        return false;
    const int64_t points = int64_t(mPointCountX) * mPointCountY;
    if (points != mTangentPointCount || !mTangentU || !mTangentV)
    {
        // Set to 0 before the buffers go, so that a failed allocation makes the next call try
        // again and keeps Correct_Cap_Normal from reading them.
        mTangentPointCount = 0;
        delete[] mTangentU;
        delete[] mTangentV;
        mTangentU = new (std::nothrow) double[size_t(points) * 4]; // StoreSample writes every point
        mTangentV = new (std::nothrow) double[size_t(points) * 4];
        if (!mTangentU || !mTangentV) return false;
        mTangentPointCount = points;
    }
    return true;
}

// --- evaluation ---

bool YRYXSurfaceEvaluator::EvaluateSurface(YRyxWeightedMapping* mapping)
{
    // These queries also refresh the cached counts that CurrentKey and the buffer sizes rely on
    // below.
    const int x = GetCurvePointCountX();
    const int y = GetCurvePointCountY();
    if (x <= 0 || y <= 0 || !mSource || !mDestination || !mDestinationNormal) return false;
    if (mTablesStale || !(mBuiltFor == CurrentKey()))
    {
        // Raised before the rebuild, so that after a failure TablesReady refuses the half-built
        // tables and the next evaluation starts over.
        mTablesStale = true;
        if (!RebuildTables()) return false;
        mBuiltFor = CurrentKey();
        mTablesStale = false;
    }
    // The evaluation ends in Correct_Cap_Normal, which reads the flags directly and does not
    // refresh them itself.
    if (mCapsStale) Set_Cap_Flag();
    if (!EvaluateSurfaceExactNormal()) return false;
    if (mapping) ComputeBlendingFactor(mapping);
    return true;
}

void YRYXSurfaceEvaluator::BlockPointers(const double* base, unsigned stride, uint64_t firstColumn,
                                         uint64_t firstRow, const double* pointers[16]) const
{
    for (int q = 0; q < 4; ++q)
    {
        // The remainder wraps the block around the grid: with 7 columns, a closed segment starting
        // at column 5 uses columns 5, 6, 0 and 1. It also keeps the pointers inside a grid with
        // fewer than four rows or columns.
        const uint64_t row = (firstRow + q) % mSourceCountV;
        for (int p = 0; p < 4; ++p)
        {
            const uint64_t column = (firstColumn + p) % mSourceCountU;
            // With stride 4 and 7 columns, row 2 and column 5 lie 4 * (2 * 7 + 5) = 76 doubles
            // after the base.
            pointers[4 * q + p] = base + stride * (row * mSourceCountU + column);
        }
    }
}

void YRYXSurfaceEvaluator::StoreSample(int64_t index, const double* point, const double* tu, const double* tv)
{
    double* tangentU = mTangentU + 4 * index;
    double* tangentV = mTangentV + 4 * index;
    double* destination = mDestination + 4 * index;
    for (int k = 0; k < 3; ++k)
    {
        tangentU[k] = tu[k];
        tangentV[k] = tv[k];
        destination[k] = point[k];
    }
    // Tangents are directions, so their fourth component is 0. The fourth components of the point
    // and the normal keep what the caller's arrays held.
    tangentU[3] = tangentV[3] = 0.0;
    // V tangent times U tangent fixes the side the normal points to; Correct_Cap_Normal must use
    // the same order. Its length is left as it comes out.
    Cross(tv, tu, mDestinationNormal + 4 * index);
}

bool YRYXSurfaceEvaluator::TablesReady() const
{
    // Setters zero the counts or raise the flag, so a changed configuration is refused here until
    // the surface is evaluated again.
    return !mTablesStale && mBuiltFor == CurrentKey() && mPointCountX > 0 && mPointCountY > 0 && mTangentU &&
           mTangentV && mSource && mDestination && mDestinationNormal;
}

// Visits the samples in evaluation order: segment rows (V), segments (U), then the samples of the
// segment, V outer and U inner. f(block, tensor entry offset, grid index, pEnd, qEnd) receives the
// segment's control block and, in pEnd and qEnd, 3 at parameter 0 of the direction.
template <class F> bool YRYXSurfaceEvaluator::ForEachUniformSample(F&& f)
{
    // The directions are described again and compared with the cached counts and table lengths,
    // because the offsets below are valid only if all of them agree.
    UniformDirection u, v;
    if (!TablesReady() ||
        !DescribeUniform(mEvaluationModeU, mOrderU, mStepU, mAfterStepU, mSourceCountU, u) ||
        !DescribeUniform(mEvaluationModeV, mOrderV, mStepV, mAfterStepV, mSourceCountV, v) ||
        u.mPoints != uint64_t(mPointCountX) || v.mPoints != uint64_t(mPointCountY) ||
        int64_t(u.mSamples + 1) * 4 != mTableLengthU || int64_t(v.mSamples + 1) * 4 != mTableLengthV)
        return false;
    // Includes the row for u = 1, even where a segment does not visit it.
    const uint64_t entriesPerRow = u.mSamples + 1;
    const double* block[16];
    for (uint64_t sv = 0; sv < v.mSegments; ++sv)
        for (uint64_t su = 0; su < u.mSegments; ++su)
        {
            BlockPointers(mSource, 4, su * u.mAfterStep, sv * v.mAfterStep, block);
            const uint64_t kvEnd = v.SamplesOf(sv);
            const uint64_t kuEnd = u.SamplesOf(su);
            for (uint64_t kv = 0; kv < kvEnd; ++kv)
            {
                // Grid index of the first sample in this row of the segment. With 21 points along
                // U and 5 samples per segment both ways, sv = 1, kv = 2 and su = 3 give (5 + 2) *
                // 21 + 15 = 162.
                const int64_t first = int64_t(sv * v.mSamples + kv) * mPointCountX + int64_t(su * u.mSamples);
                // An end of 3 suits bases whose fourth function has c = d = 0, as in
                // CardinalBasis: its value and its derivative both vanish at parameter 0.
                for (uint64_t ku = 0; ku < kuEnd; ++ku)
                    f(block, int64_t(kv * entriesPerRow + ku) * 16, first + int64_t(ku), ku == 0 ? 3 : 4,
                      kv == 0 ? 3 : 4);
            }
        }
    return true;
}

bool YRYXSurfaceEvaluator::EvaluateSurfaceExactNormal()
{
    const bool done = ForEachUniformSample(
        [this](const double* const* block, int64_t entry, int64_t index, int pEnd, int qEnd)
        {
            double point[3], tu[3], tv[3];
            // One offset serves the three tables, as BuildTensorTable gives them the same layout.
            SumBlock<3>(mBij + entry, mBdij + entry, mBidj + entry, block, pEnd, qEnd, point, tu, tv);
            StoreSample(index, point, tu, tv);
        });
    // Must follow the full pass: it reads tangents of neighbouring samples, and a later
    // StoreSample would overwrite the corrected normals.
    if (done) Correct_Cap_Normal();
    return done;
}

// Each sample is recorded under its grid index, the index its point is written at.
void YRYXSurfaceEvaluator::ComputeBlendingFactor(YRyxWeightedMapping* mapping)
{
    if (!mapping) return;
    // Uses the same mBij entries as the evaluation, so the recorded weights are those that formed
    // the point. If the tables are not ready, nothing is added.
    ForEachUniformSample(
        [this, mapping](const double* const* block, int64_t entry, int64_t index, int, int)
        {
            double weights[16];
            unsigned indices[16];
            ComputeBlendingCV(mSource, block, 4, mBij + entry, nullptr, weights, indices);
            AddBlendingCV(mapping, weights, indices, unsigned(index));
        });
}

void YRYXSurfaceEvaluator::ComputeBlendingCV(const double* base, const double* const pointers[16], unsigned stride,
                                             const double basis[16], const double* multipliers,
                                             double weights[16], unsigned indices[16])
{
    // Prevents a division by zero below.
    if (stride == 0) stride = 1;
    for (int i = 0; i < 16; ++i)
    {
        // Turns a pointer back into a control point index: 76 doubles after the base with stride 4
        // is point 19.
        indices[i] = unsigned((pointers[i] - base) / stride);
        // Multipliers scale the basis products per control point; the uniform evaluator passes
        // null and records the plain products.
        weights[i] = multipliers ? basis[i] * multipliers[i] : basis[i];
    }
}

void YRYXSurfaceEvaluator::AddBlendingCV(YRyxWeightedMapping* mapping, const double weights[16],
                                         const unsigned indices[16], unsigned destination)
{
    if (!mapping) return;
    // Zero weights are left out. When the block wraps around a grid narrower than four points, an
    // index occurs more than once and is added once per occurrence.
    for (int i = 0; i < 16; ++i)
        if (weights[i] != 0.0) mapping->Add(int(indices[i]), int(destination), weights[i]);
}

// --- caps ---

bool YRYXSurfaceEvaluator::GetBottomCapU()
{
    // Flags are worked out on first demand after a new source array, so they can be queried before
    // an evaluation.
    if (mCapsStale) Set_Cap_Flag();
    return mBottomCapU;
}

bool YRYXSurfaceEvaluator::GetTopCapU()
{
    if (mCapsStale) Set_Cap_Flag();
    return mTopCapU;
}

bool YRYXSurfaceEvaluator::GetBottomCapV()
{
    if (mCapsStale) Set_Cap_Flag();
    return mBottomCapV;
}

bool YRYXSurfaceEvaluator::GetTopCapV()
{
    if (mCapsStale) Set_Cap_Flag();
    return mTopCapV;
}

// A cap is an edge of the grid whose first or second line of control points has collapsed.
void YRYXSurfaceEvaluator::Set_Cap_Flag()
{
    mBottomCapU = mTopCapU = mBottomCapV = mTopCapV = false;
    // Cleared ahead of the early return: without a source the flags count as known, and false.
    mCapsStale = false;
    const unsigned cu = mSourceCountU;
    const unsigned cv = mSourceCountV;
    if (!mSource || cu == 0 || cv == 0) return;
    const uint64_t rowStride = 4 * uint64_t(cu);
    auto row = [&](unsigned j) { return LineCollapses(mSource + rowStride * j, 4, cu); };
    auto column = [&](unsigned i) { return LineCollapses(mSource + 4 * uint64_t(i), rowStride, cv); };
    // The tests on cv also keep cv - 2 from wrapping below 0 when there is a single row.
    mBottomCapV = row(0) || (cv > 1 && row(1));
    mTopCapV = row(cv - 1) || (cv > 1 && row(cv - 2));
    // With a single row each column is one point, which LineCollapses accepts, so both U flags
    // come out true.
    mBottomCapU = column(0) || (cu > 1 && column(1));
    mTopCapU = column(cu - 1) || (cu > 1 && column(cu - 2));
}

// Every normal along a capped edge becomes one vector made from tangents next to the edge. Edges
// whose neighbour row or column does not exist (one point across) are left as evaluated.
void YRYXSurfaceEvaluator::Correct_Cap_Normal()
{
    const int64_t x = mPointCountX;
    const int64_t y = mPointCountY;
    if (!mTangentU || !mTangentV || !mDestinationNormal || x < 1 || y < 1 || x * y > mTangentPointCount) return;
    // Takes the two tangents from different samples, since along a collapsed edge one of them
    // vanishes.
    auto normal = [&](int64_t tv, int64_t tu, double out[3]) { Cross(mTangentV + 4 * tv, mTangentU + 4 * tu, out); };
    auto write = [&](const double n[3], int64_t index)
    {
        for (int k = 0; k < 3; ++k)
            mDestinationNormal[4 * index + k] = n[k];
    };
    double n[3];
    if (mBottomCapU && x >= 2)
    {
        // All points of a collapsed first column coincide, so the V tangent there is zero; it is
        // taken from column 1 and the U tangent from column 0. The vector of row 0 is then written
        // to the whole column.
        normal(1, 0, n);
        for (int64_t r = 0; r < y; ++r)
            write(n, r * x);
    }
    if (mTopCapU && x >= 2)
    {
        // Mirror image at the last column: V tangent from column x - 2, U tangent from the edge.
        normal(x - 2, x - 1, n);
        for (int64_t r = 0; r < y; ++r)
            write(n, r * x + x - 1);
    }
    if (mBottomCapV && y >= 2)
    {
        // Along a collapsed first row the U tangent vanishes instead, so it comes from index x,
        // the first sample of row 1. V edges are written after U edges, so a corner shared by two
        // capped edges ends up with the V edge's vector.
        normal(0, x, n);
        for (int64_t c = 0; c < x; ++c)
            write(n, c);
    }
    if (mTopCapV && y >= 2)
    {
        // V tangent from the start of the last row, U tangent from the row before it.
        normal(x * (y - 1), x * (y - 2), n);
        for (int64_t c = 0; c < x; ++c)
            write(n, x * (y - 1) + c);
    }
}

} // namespace ryxsdk_600
