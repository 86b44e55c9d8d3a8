// YRYXNURBSurfaceEvaluator: spans, span tables, rational sums, homogeneous evaluation and blending
// factors of the NURBS surface evaluator.
#include "geometry/yryxnurbsurfaceevaluator.h"

#include "geometry/yryxweightedmapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace ryxsdk_600
{

namespace
{

constexpr double kEmptyInterval = 1e-8;

// The sum is done in 64 bits so that large unsigned counts and orders cannot wrap before
// DescribeNurbs tests it against UINT32_MAX. With 5 points of order 4, mode 1 gives 5 + 8 - 1 = 12
// knots and any other mode gives 9.
uint64_t KnotCount(unsigned count, unsigned order, int mode)
{
    return mode != 1 ? uint64_t(count) + order : uint64_t(count) + 2 * uint64_t(order) - 1;
}

// What one parameter direction yields: its non-empty knot spans and the samples taken over them.
// ComputePointCounts and BuildSpanTable both get these numbers from DescribeNurbs, so grid size
// and table size agree for the same settings.
struct NurbsDirection
{
    uint64_t mSpans;
    uint64_t mPoints;
};

// Orders stop at 4 because each sample has four basis values in the tables. On success both counts
// are at least 1, which lets ComputePointCounts divide by mPoints. On failure d may be partly
// filled and must not be read.
bool DescribeNurbs(const double* knots, int mode, unsigned order, unsigned step, unsigned count, NurbsDirection& d)
{
    if (!knots || order < 2 || order > 4 || step < 1 || count < order) return false;
    const uint64_t knotCount = KnotCount(count, order, mode);
    if (knotCount > UINT32_MAX) return false;
    d.mSpans = uint64_t(YRYXNURBSurfaceEvaluator::Find_Number_Of_Span(knots, unsigned(knotCount), order));
    if (d.mSpans == 0) return false;
    // Each span gives step samples starting at its first knot, and outside mode 1 one more closes
    // the far end. Three spans at step 4 give 13 samples, or 12 in mode 1.
    d.mPoints = uint64_t(step) * d.mSpans + (mode != 1 ? 1 : 0);
    return d.mPoints <= uint64_t(YRYXSurfaceEvaluator::kMaxPointCount);
}

// The basis functions N_{k..k+3} of a span and their derivatives at u, by the Cox-de Boor
// recursion; a term whose knot difference is not above 1e-8 counts as 0. Functions past the
// order are 0 in the span and are not computed (their knots may lie beyond the vector).
void SpanBasis(const double* t, unsigned order, uint64_t k, double u, double n[4], double dn[4])
{
    double v[8] = {};
    double previous[8] = {};
    // From here t[0] to t[2 * order - 1] are the only knots read, so k must leave that many in the
    // vector; BuildSpanTable keeps to this with lastCursor.
    t += k;
    // The test is half open: a u equal to the span's last knot falls in the next interval. For
    // order 2, knots 0, 0, 1, 1 and u = 0.25, only v[1] becomes 1; the next level gives values
    // 0.75 and 0.25 with derivatives -1 and 1.
    for (unsigned i = 0; i + 1 < 2 * order; ++i)
        v[i] = t[i] <= u && u < t[i + 1] ? 1.0 : 0.0;
    for (unsigned l = 2; l <= order; ++l)
    {
        // The derivatives need the functions of one degree lower, so they are saved before the
        // last level overwrites them; order + 1 of them are still valid at this point.
        if (l == order) std::copy(v, v + order + 1, previous);
        for (unsigned i = 0; i + l < 2 * order; ++i)
        {
            const double left = t[i + l - 1] - t[i];
            const double right = t[i + l] - t[i + 1];
            const double a = left > kEmptyInterval ? (u - t[i]) / left * v[i] : 0.0;
            const double b = right > kEmptyInterval ? (t[i + l] - u) / right * v[i + 1] : 0.0;
            // Updating in place works because i rises: v[i + 1] still holds the lower level's
            // value when v[i] is replaced.
            v[i] = a + b;
        }
    }
    const double degree = double(order - 1);
    for (unsigned p = 0; p < 4; ++p)
    {
        if (p >= order)
        {
            n[p] = dn[p] = 0.0;
            continue;
        }
        const double left = t[p + order - 1] - t[p];
        const double right = t[p + order] - t[p + 1];
        n[p] = v[p];
        dn[p] = (left > kEmptyInterval ? degree / left * previous[p] : 0.0) -
                (right > kEmptyInterval ? degree / right * previous[p + 1] : 0.0);
    }
}

} // namespace

// Returns null when the allocation is refused. The caller owns the evaluator it gets.
YRYXNURBSurfaceEvaluator* YRYXNURBSurfaceEvaluatorCreate(unsigned uOrder, unsigned vOrder)
{
    YRYXNURBSurfaceEvaluator* evaluator = new (std::nothrow) YRYXNURBSurfaceEvaluator();
    if (!evaluator) return nullptr;
    evaluator->SetOrderU(uOrder);
    evaluator->SetOrderV(vOrder);
    return evaluator;
}

// Frees only the tables this class allocates itself; the arrays handed to SetAuxSourceArray are
// not deleted here.
YRYXNURBSurfaceEvaluator::~YRYXNURBSurfaceEvaluator()
{
    delete[] mRational;
    delete[] mSpanAdvanceU;
    delete[] mSpanAdvanceV;
}

// The weights enter the rational sums, so new weights rebuild them like new knots do.
void YRYXNURBSurfaceEvaluator::SetAuxSourceArray(int kind, double* data)
{
    // The pointers are stored without copying, so the arrays must outlive their use. Weights and
    // knots mark the tables stale; the homogeneous array does not, since each evaluation refills
    // it.
    switch (kind)
    {
    case 0:
        mWeights = data;
        mTablesStale = true;
        break;
    case 1:
        mKnotsU = data;
        mTablesStale = true;
        break;
    case 2:
        mKnotsV = data;
        mTablesStale = true;
        break;
    case 3:
        mAuxiliary3 = data;
        break;
    case 4:
        mAuxiliary4 = data;
        break;
    case 5:
        mHomogeneous = data;
        break;
    default:
        break;
    }
    // Every call, even one with an unknown kind, drops the point counts. ForEachSpanSample
    // compares them with the table lengths, so ComputePointCounts has to run again before built
    // tables can be walked.
    mPointCountX = 0;
    mPointCountY = 0;
}

int YRYXNURBSurfaceEvaluator::Find_Number_Of_Span(const double* knots, unsigned knotCount, unsigned order)
{
    if (!knots || order < 1 || order > knotCount) return 0;
    // Only the intervals from knot order - 1 to knot knotCount - order carry the surface. For
    // order 3 and knots 0, 0, 0, 1, 2, 2, 3, 3, 3 the loop takes i from 2 to 5, skips the repeated
    // 2 and counts 3 spans.
    const uint64_t first = order - 1;
    const uint64_t end = uint64_t(knotCount) - order;
    int64_t spans = 0;
    for (uint64_t i = first; i < end; ++i)
        if (knots[i + 1] - knots[i] > kEmptyInterval) ++spans;
    return int(std::min<int64_t>(spans, INT_MAX));
}

void YRYXNURBSurfaceEvaluator::ComputePointCounts()
{
    // The counts are cleared first and set only when both directions are valid, so a failure reads
    // as an empty grid. The size limit is tested by division to avoid forming a product beyond it.
    mPointCountX = mPointCountY = 0;
    NurbsDirection u, v;
    if (!DescribeNurbs(mKnotsU, mEvaluationModeU, mOrderU, mStepU, mSourceCountU, u) ||
        !DescribeNurbs(mKnotsV, mEvaluationModeV, mOrderV, mStepV, mSourceCountV, v) ||
        u.mPoints > uint64_t(kMaxPointCount) / v.mPoints)
        return;
    mSpanCountU = int(u.mSpans);
    mSpanCountV = int(v.mSpans);
    mPointCountX = int(u.mPoints);
    mPointCountY = int(v.mPoints);
}

bool YRYXNURBSurfaceEvaluator::BuildSpanTable(const double* knots, unsigned order, unsigned step, int mode,
                                              unsigned count, int interval, double*& table,
                                              double*& derivativeTable, int*& advance, int& spanCount,
                                              int& length)
{
    // The old advances go and the counts drop to 0 before anything can fail, so after a refusal
    // the zero length makes ForEachSpanSample turn the table down.
    delete[] advance;
    advance = nullptr;
    spanCount = 0;
    length = 0;
    NurbsDirection d;
    if (!DescribeNurbs(knots, mode, order, step, count, d)) return false;
    const int64_t values = 4 * int64_t(d.mPoints);
    advance = new (std::nothrow) int[d.mSpans];
    if (!advance || !AllocateTable(table, values) || !AllocateTable(derivativeTable, values)) return false;

    const bool open = mode != 1;
    // The last knot cursor whose span reads only knots of the vector.
    const uint64_t lastCursor = KnotCount(count, order, mode) - 2 * uint64_t(order);
    uint64_t k = 0;
    int64_t row = 0;
    for (uint64_t j = 0; j < d.mSpans; ++j)
    {
        k = std::min(k, lastCursor);
        // Counts how far the cursor moved since the previous span, empty intervals included. With
        // order 3, six points and knots 0, 0, 0, 1, 2, 2, 3, 3, 3, the three spans start at
        // cursors 0, 1 and 3, so the moves are 0, 1 and 2.
        int64_t skipped = j == 0 ? 0 : 1;
        while (k < lastCursor && knots[order + k] - knots[order - 1 + k] < kEmptyInterval)
        {
            ++k;
            ++skipped;
        }
        const double c = knots[order - 1 + k];
        const double e = knots[order + k];
        // The last open span takes one extra sample at its end. On a span from 0 to 1 with step 4
        // the samples are 0, 0.25, 0.5, 0.75 and about 1 - 2.5e-9; exactly 1 would fail
        // SpanBasis's half-open test for this span.
        const uint64_t samples = step + (open && j + 1 == d.mSpans ? 1 : 0);
        // The divisor just above the step puts an open direction's end sample inside the span.
        const double h = (e - c) / (double(step) + 1e-8);
        double u = c;
        for (uint64_t m = 0; m < samples; ++m, ++row)
        {
            SpanBasis(knots, order, k, u, table + 4 * row, derivativeTable + 4 * row);
            u += h;
        }
        advance[j] = int(std::min<int64_t>(skipped * interval, INT_MAX));
        ++k;
    }
    spanCount = int(d.mSpans);
    length = int(values);
    return true;
}

bool YRYXNURBSurfaceEvaluator::SetBiTable()
{
    // U advances are stored times 3, and ForEachSpanSample divides them by 3 again; V advances are
    // stored as plain rows. The two sides must change together.
    return BuildSpanTable(mKnotsU, mOrderU, mStepU, mEvaluationModeU, mSourceCountU, 3, mBi, mdBi, mSpanAdvanceU,
                          mSpanCountU, mTableLengthU);
}

bool YRYXNURBSurfaceEvaluator::SetBjTable()
{
    return BuildSpanTable(mKnotsV, mOrderV, mStepV, mEvaluationModeV, mSourceCountV, 1, mBj, mdBj, mSpanAdvanceV,
                          mSpanCountV, mTableLengthV);
}

// Visits the samples in grid order: V spans and their samples, then U spans and theirs.
// f(block, grid index, pEnd, qEnd) receives the span pair's control block in the array at base
// (stride doubles per control point) and, in pEnd and qEnd, 3 at the first sample of a span.
template <class F> bool YRYXNURBSurfaceEvaluator::ForEachSpanSample(const double* base, unsigned stride, F&& f)
{
    const int64_t x = mTableLengthU / 4;
    const int64_t y = mTableLengthV / 4;
    const bool openU = mEvaluationModeU != 1;
    const bool openV = mEvaluationModeV != 1;
    // Tables are walked only if they match the present steps, modes and point counts; a setting
    // changed after they were built makes this return false before f is called.
    if (!base || !mSpanAdvanceU || !mSpanAdvanceV || mSpanCountU < 1 || mSpanCountV < 1 || x != mPointCountX ||
        y != mPointCountY || x != int64_t(mStepU) * mSpanCountU + openU ||
        y != int64_t(mStepV) * mSpanCountV + openV || mSourceCountU == 0 || mSourceCountV == 0)
        return false;
    const double* block[16];
    int64_t row = 0;
    uint64_t firstRow = 0;
    for (int jv = 0; jv < mSpanCountV; ++jv)
    {
        firstRow += uint64_t(mSpanAdvanceV[jv]);
        const unsigned rows = mStepV + (openV && jv + 1 == mSpanCountV ? 1 : 0);
        for (unsigned mv = 0; mv < rows; ++mv, ++row)
        {
            int64_t index = row * x;
            uint64_t firstColumn = 0;
            for (int ju = 0; ju < mSpanCountU; ++ju)
            {
                firstColumn += uint64_t(mSpanAdvanceU[ju]) / 3;
                BlockPointers(base, stride, firstColumn, firstRow, block);
                const unsigned columns = mStepU + (openU && ju + 1 == mSpanCountU ? 1 : 0);
                // At a span's first sample u equals the knot where the fourth function begins, so
                // its value and derivative are both 0 there and three terms are enough; the same
                // holds for V.
                for (unsigned mu = 0; mu < columns; ++mu, ++index)
                    f(block, index, mu == 0 ? 3 : 4, mv == 0 ? 3 : 4);
            }
        }
    }
    return true;
}

// W, W_u and W_v per evaluated point; false as soon as a W is zero or not finite.
bool YRYXNURBSurfaceEvaluator::SetOtherTable()
{
    // Stays 0 unless every step below succeeds, so a failed rebuild leaves no count of usable
    // entries.
    mTensorEntryCount = 0;
    const int64_t entries = int64_t(mTensorLength) / 16;
    if (!mWeights || !mBij || !mBdij || !mBidj || !AllocateTable(mRational, 3 * entries)) return false;
    bool valid = true;
    const bool walked = ForEachSpanSample(
        mWeights, 1,
        [&](const double* const* block, int64_t index, int pEnd, int qEnd)
        {
            const int64_t e = 16 * index;
            double* r = mRational + 3 * index;
            SumBlock<1>(mBij + e, mBdij + e, mBidj + e, block, pEnd, qEnd, r, r + 1, r + 2);
            // EvaluateSurfaceExactNormal divides by this sum. A bad value only sets the flag: the
            // walk still runs to its end and the result is rejected afterwards.
            if (r[0] == 0.0 || !std::isfinite(r[0])) valid = false;
        });
    if (!walked || !valid || entries != int64_t(mPointCountX) * mPointCountY) return false;
    mTensorEntryCount = int(entries);
    return true;
}

bool YRYXNURBSurfaceEvaluator::EvaluateSurfaceExactNormal()
{
    if (!TablesReady() || !mHomogeneous || !mWeights || !mRational) return false;
    const uint64_t controlPoints = uint64_t(mSourceCountU) * mSourceCountV;
    // Source points have four doubles each, of which the first three are multiplied by the weight
    // and packed three to a point. This is redone on each call because ComputeBlendingFactor
    // overwrites the same array.
    for (uint64_t i = 0; i < controlPoints; ++i)
        for (int k = 0; k < 3; ++k)
            mHomogeneous[3 * i + k] = mSource[4 * i + k] * mWeights[i];
    const bool done = ForEachSpanSample(
        mHomogeneous, 3,
        [this](const double* const* block, int64_t index, int pEnd, int qEnd)
        {
            const int64_t e = 16 * index;
            double h[3], hu[3], hv[3], point[3], tu[3], tv[3];
            SumBlock<3>(mBij + e, mBdij + e, mBidj + e, block, pEnd, qEnd, h, hu, hv);
            const double* r = mRational + 3 * index;
            for (int k = 0; k < 3; ++k)
            {
                // The quotient rule for P = H / W gives P_u = (H_u - W_u * P) / W, so the point
                // must be found before its tangents. With H = 4, W = 2, H_u = 3 and W_u = 1, the
                // point is 2 and the tangent 0.5.
                point[k] = h[k] / r[0];
                tu[k] = (hu[k] - r[1] * point[k]) / r[0];
                tv[k] = (hv[k] - r[2] * point[k]) / r[0];
            }
            StoreSample(index, point, tu, tv);
        });
    if (done) Correct_Cap_Normal();
    return done;
}

// The recorded weight of a control point is N_p(u) * N_q(v) * w, not divided by W.
void YRYXNURBSurfaceEvaluator::ComputeBlendingFactor(YRyxWeightedMapping* mapping)
{
    if (!mapping || !TablesReady() || !mHomogeneous || !mWeights) return;
    const uint64_t controlPoints = uint64_t(mSourceCountU) * mSourceCountV;
    // The homogeneous array is borrowed to hold each point's weight in all three components, so
    // that block[i][0] below reads the weight of the block's control point i.
    for (uint64_t i = 0; i < controlPoints; ++i)
        for (int k = 0; k < 3; ++k)
            mHomogeneous[3 * i + k] = mWeights[i];
    ForEachSpanSample(mHomogeneous, 3,
                      [this, mapping](const double* const* block, int64_t index, int, int)
                      {
                          double multipliers[16], weights[16];
                          unsigned indices[16];
                          for (int i = 0; i < 16; ++i)
                              multipliers[i] = block[i][0];
                          ComputeBlendingCV(mHomogeneous, block, 3, mBij + 16 * index, multipliers, weights,
                                            indices);
                          AddBlendingCV(mapping, weights, indices, unsigned(index));
                      });
}

} // namespace ryxsdk_600
