// YFCurveFilterConstantKeyReducer: tolerance by channel kind and the removal of runs of keys
// that lie within a value band.
#include "fcurve/yfcurvefilterconstantkeyreducer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

namespace ryxsdk_600
{

namespace
{

constexpr double kDefaultTolerance = 0.009;
constexpr double kDefaultScalingThreshold = 0.004;

// Passes of the plan that keep one key per failing stretch; after them a failing stretch keeps
// all its keys, so that the plan ends within as many passes again as there are stretches.
constexpr int kOneKeyPasses = 64;

// Whether the segment from key k to the next one lies within [low, high] all along: a cubic segment
// lies within its control values, a linear or constant one within its two keys. Weighted segments
// are not judged here.
bool SegmentWithin(YFCurve& curve, int k, double low, double high)
{
    const unsigned interpolation = curve.KeyGetInterpolation(k);
    double values[4] = {curve.KeyGetValueD(k), curve.KeyGetValueD(k + 1), curve.KeyGetValueD(k),
                        curve.KeyGetValueD(k + 1)};
    if (interpolation & YFCURVE_INTERPOLATION_CUBIC)
    {
        if (curve.KeyIsRightTangeantWeighted(k) || curve.KeyIsLeftTangeantWeighted(k + 1)) return false;
        values[2] = curve.KeyGetRightBezierTangeant(k);
        values[3] = curve.KeyGetLeftBezierTangeant(k + 1);
    }
    else if (!(interpolation & (YFCURVE_INTERPOLATION_LINEAR | YFCURVE_INTERPOLATION_CONSTANT)))
        return false;
    for (const double value : values)
        if (!(value >= low && value <= high)) return false;
    return true;
}

// Keys of a stretch bounded together: a stretch the curve misses evaluates only the blocks that
// can hold the key it misses most.
constexpr int kBlockKeys = 16;

// The blossom of the cubic with control values p: its piece over [a, b] has the control values
// at (a, a, a), (a, a, b), (a, b, b) and (b, b, b), and lies within them.
double Blossom(const double* p, double t1, double t2, double t3)
{
    const double a0 = p[0] + (p[1] - p[0]) * t1;
    const double a1 = p[1] + (p[2] - p[1]) * t1;
    const double a2 = p[2] + (p[3] - p[2]) * t1;
    const double b0 = a0 + (a1 - a0) * t2;
    const double b1 = a1 + (a2 - a1) * t2;
    return b0 + (b1 - b0) * t3;
}

// Whether the curve's value beyond that end depends on keys far from it: the cycles of repetition
// and mirror, and the span that limits a keep-slope line.
bool EndReadsTheWholeCurve(unsigned mode, unsigned long count)
{
    if (count == 0) return false;
    if (mode == YFCURVE_EXTRAPOLATION_REPETITION || mode == YFCURVE_EXTRAPOLATION_MIRROR) return true;
    return mode == YFCURVE_EXTRAPOLATION_KEEP_SLOPE && count != 0xFFFFFFFFul;
}

using CurveHolder = std::unique_ptr<YFCurve, void (*)(YFCurve*)>;

CurveHolder MakeCurve()
{
    return CurveHolder(YFCurveCreate(), [](YFCurve* c) { c->Destroy(); });
}

// The runs the deletion takes, chosen so that the curve without them passes every value it loses.
// The deletion scans the keys first to last from the last down: a key is constant when it is no
// hand-shaped cubic key, not kept, and the keys up to two away on either side of it, in the curve
// as the runs above have left it, lie in the band of the key that started the run; constant keys
// form a run, and the key that is not ends it and never starts the next one.
//
// The plan scans the same way over the untouched curve, knowing which keys stay. It tries each
// stretch of removed keys on a curve of the keys that stay around it, and keeps a key of every
// stretch the curve would no longer pass; the scan goes again, but only from the new kept keys
// down to where it meets its former course again (two keys that stayed before and stay now, with
// nothing between them either time), and only the stretches there are tried again: elsewhere
// neither the keys that stay nor their neighbours changed.
class RunPlan
{
public:
    RunPlan(YFCurve& curve, int first, int last, double tolerance, bool keepOne)
        : mCurve(curve), mCount(curve.KeyGetCount()), mFirst(first), mLast(last), mTolerance(tolerance),
          mKeepOne(keepOne)
    {
    }

    // False when there was no memory for the curves the runs are tried on.
    bool Make();
    // The one run is the whole curve: cleared, or all keys but the first deleted.
    bool IsWholeCurve() const { return mWholeCurve; }
    // The runs from the last down: first key and length.
    std::vector<std::pair<int, int>> Runs() const;

private:
    // The stretches between the staying keys lo and hi (-1 and the key count stand for the ends
    // of the curve, the stretches beyond its first or last staying key included).
    struct Window
    {
        int lo;
        int hi;
    };
    // Removed keys from to to - 1; lower: the reduced curve's index of the key that stays below
    // them, -1 for none.
    struct Stretch
    {
        int from;
        int to;
        int lower;
    };
    // Which end stretches a window tries.
    enum class Ends
    {
        eAll,
        eNear,   // those whose value beyond the end reads only the keys near it
        eFarOnly // only those that read the whole curve, and no other stretch
    };
    enum : std::uint8_t
    {
        kStays = 1,
        kKept = 2,
        kHandShaped = 4,
        kShapeKnown = 8,
    };

    bool Stays(int i) const { return (mFlags[i] & kStays) != 0; }
    int NextStay(int i) const;
    int PreviousStay(int i) const;
    bool MayGo(int i);
    bool Constant(int i, double low, double high, int second);
    bool ConstantInRun(int i, double low, double high);
    int Scan(int start, int above, int above2, int until);
    std::vector<Window> ScanAgain(const std::vector<int>& kept);
    bool FarEndStretch() const;
    bool Try(const Window& window, Ends ends, std::vector<int>& keep);
    bool DeleteRunBelow(int p);
    void TryStretch(const Stretch& stretch, int& hint, std::vector<int>& keep);
    int WorstBetween(const Stretch& stretch, bool anyMissed, int& hint);
    bool Misses(int i, int& hint, YFCurveSegment& segment, double& off);

    YFCurve& mCurve;
    const int mCount;
    const int mFirst;
    const int mLast;
    const double mTolerance;
    const bool mKeepOne;
    bool mWholeCurve = false;
    int mPass = 0;
    std::vector<std::uint8_t> mFlags;
    // The keys that stay in the window being tried (indices in the curve), and the curve of them.
    std::vector<int> mStays;
    std::vector<Stretch> mStretches;
    // Keys of a stretch bounded together, with their values' range and how far the curve can miss
    // one of them.
    struct Block
    {
        double bound;
        int from;
        int to;
        double low;
        double high;
    };
    std::vector<Block> mBlocks;
    CurveHolder mReduced = MakeCurve();
    // Where one run's deletion is played: the keys next to it.
    CurveHolder mScratch = MakeCurve();
};

bool RunPlan::Make()
{
    mFlags.assign(static_cast<std::size_t>(mCount), kStays);
    Scan(mLast, -1, -1, -1);
    mWholeCurve = mFirst == 0 && mLast == mCount - 1 &&
                  std::none_of(mFlags.begin(), mFlags.end(), [](std::uint8_t f) { return f & kStays; });
    YFCurve& reduced = *mReduced;
    reduced.SetPreExtrapolation(mCurve.GetPreExtrapolation());
    reduced.SetPreExtrapolationCount(mCurve.GetPreExtrapolationCount());
    reduced.SetPostExtrapolation(mCurve.GetPostExtrapolation());
    reduced.SetPostExtrapolationCount(mCurve.GetPostExtrapolationCount());
    reduced.SetValue(mWholeCurve ? mCurve.KeyGetValueD(0) : mCurve.GetValueD());

    std::vector<Window> windows{{-1, mCount}};
    std::vector<int> keep;
    for (mPass = 0;; ++mPass)
    {
        keep.clear();
        const Ends ends = mPass == 0 ? Ends::eAll : Ends::eNear;
        for (const Window& window : windows)
            if (!Try(window, ends, keep)) return false;
        // A stretch beyond an end whose value reads the whole curve is tried again whenever the
        // curve changed.
        if (mPass > 0 && FarEndStretch() && !Try({-1, mCount}, Ends::eFarOnly, keep)) return false;
        if (keep.empty()) return true;
        std::sort(keep.begin(), keep.end(), std::greater<int>());
        keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
        for (const int k : keep)
            mFlags[k] |= kKept;
        mWholeCurve = false;
        windows = ScanAgain(keep);
    }
}

std::vector<std::pair<int, int>> RunPlan::Runs() const
{
    std::vector<std::pair<int, int>> runs;
    for (int i = mLast; i >= mFirst;)
    {
        if (Stays(i))
        {
            --i;
            continue;
        }
        const int top = i;
        while (i >= mFirst && !Stays(i))
            --i;
        runs.emplace_back(i + 1, top - i);
    }
    return runs;
}

int RunPlan::NextStay(int i) const
{
    for (++i; i < mCount; ++i)
        if (Stays(i)) return i;
    return mCount;
}

int RunPlan::PreviousStay(int i) const
{
    for (--i; i >= 0; --i)
        if (Stays(i)) return i;
    return -1;
}

// Whether key i can go at all: no kept key and no hand-shaped cubic key. The scan tests a key's
// shape on the curve as it has left it, where the key and those below it are untouched and the
// key above is key i + 1: the untouched curve gives the same answer, taken once.
bool RunPlan::MayGo(int i)
{
    if (!(mFlags[i] & kShapeKnown))
    {
        mFlags[i] |= kShapeKnown;
        if ((mCurve.KeyGetInterpolation(i) & YFCURVE_INTERPOLATION_CUBIC) &&
            !mCurve.IsKeyInterpolationPureCubicAuto(i))
            mFlags[i] |= kHandShaped;
    }
    return !(mFlags[i] & (kKept | kHandShaped));
}

// Key i in the scan's band: second is the key two above it in the curve as the scan left it
// (the one above is always key i + 1); keys outside first..last are no neighbours.
bool RunPlan::Constant(int i, double low, double high, int second)
{
    if (!MayGo(i)) return false;
    // A NaN value is outside every band.
    const auto inBand = [&](int j)
    {
        const double value = mCurve.KeyGetValueD(j);
        return value >= low && value <= high;
    };
    for (int j = std::max(i - 2, mFirst); j <= std::min(i + 1, mLast); ++j)
        if (!inBand(j)) return false;
    return second < 0 || second > mLast || inBand(second);
}

// Key i + 1 passed in the same band: of key i's neighbours only key i - 2 is new.
bool RunPlan::ConstantInRun(int i, double low, double high)
{
    if (!MayGo(i)) return false;
    if (i - 2 < mFirst) return true;
    const double value = mCurve.KeyGetValueD(i - 2);
    return value >= low && value <= high;
}

// Decides the keys from start down, the scan arriving at start afresh (the key above it stays)
// with the staying keys above and above2 nearest above it (-1: none in first..last). Stops at
// the first key below until that stays, when the key above it that stays stayed before too and
// nothing between them did: from there down the scan goes as before. Returns that key, or -1 when
// the scan reached the first key.
int RunPlan::Scan(int start, int above, int above2, int until)
{
    bool aboveStayed = true;
    bool clean = true; // no key since above stayed before
    int i = start;
    while (i >= mFirst)
    {
        // Keys keep their values in double precision: so does the band, so that a move smaller
        // than a float's step far from 0 is no flat stretch.
        const double value = mCurve.KeyGetValueD(i);
        const double low = value - mTolerance;
        const double high = value + mTolerance;
        for (bool fresh = true; i >= mFirst; fresh = false)
        {
            const bool stayed = Stays(i);
            if (fresh ? Constant(i, low, high, above2) : ConstantInRun(i, low, high))
            {
                mFlags[i] &= ~kStays;
                clean = clean && !stayed;
                --i;
                continue;
            }
            // The key that fails the test ends the run and never starts the next one.
            mFlags[i] |= kStays;
            if (i < until && stayed && aboveStayed && above >= 0 && clean) return i;
            above2 = above;
            above = i;
            aboveStayed = stayed;
            clean = true;
            --i;
            break;
        }
    }
    return -1;
}

// The keys from above each newly kept key (kept, descending) down to where the scan meets its
// former course; the windows of the stretches whose shape that can change, one window for those
// that share a stretch.
std::vector<RunPlan::Window> RunPlan::ScanAgain(const std::vector<int>& kept)
{
    std::vector<Window> windows;
    int decided = mCount; // keys above decided again, or above every change
    for (const int k : kept)
    {
        if (k > decided) continue;
        // The scan arrives afresh below the first key that stays above k, the next one above that
        // being its second neighbour; both stay as before.
        const int above = NextStay(k);
        const int above2 = above < mCount ? NextStay(above) : mCount;
        const bool inside = above <= mLast;
        const int bottom =
            Scan(inside ? above - 1 : mLast, inside ? above : -1, inside && above2 <= mLast ? above2 : -1, k);
        // The stretch just above changes with the tangent of its lower key, the stretch just
        // below the meeting with the tangent of its upper one.
        const Window window{bottom >= 0 ? bottom : mFirst - 1, above2};
        decided = window.lo;
        if (!windows.empty() && window.hi > windows.back().lo)
            windows.back().lo = window.lo;
        else
            windows.push_back(window);
    }
    return windows;
}

bool RunPlan::FarEndStretch() const
{
    return (!Stays(0) &&
            EndReadsTheWholeCurve(mCurve.GetPreExtrapolation(), mCurve.GetPreExtrapolationCount())) ||
           (!Stays(mCount - 1) &&
            EndReadsTheWholeCurve(mCurve.GetPostExtrapolation(), mCurve.GetPostExtrapolationCount()));
}

// Builds the curve of the keys that stay in the window and the one next to it on either side, with
// the deletions of the runs between them played (those change the tangents of the keys around
// them), and tries the stretches of the window on it.
bool RunPlan::Try(const Window& window, Ends ends, std::vector<int>& keep)
{
    mStays.clear();
    mStretches.clear();
    if (mWholeCurve)
    {
        if (mKeepOne) mStays.push_back(0);
        mStretches.push_back({mKeepOne ? 1 : 0, mCount, -1});
    }
    else
    {
        const int lower = window.lo < 0 ? 0 : std::max(PreviousStay(window.lo), 0);
        const int upper = window.hi >= mCount ? mCount - 1 : std::min(NextStay(window.hi), mCount - 1);
        if (std::all_of(mFlags.begin() + lower, mFlags.begin() + upper + 1,
                        [](std::uint8_t flags) { return flags & kStays; }))
            return true;
        for (int i = lower; i <= upper; ++i)
            if (Stays(i)) mStays.push_back(i);
        const int m = static_cast<int>(mStays.size());
        const bool farFirst =
            EndReadsTheWholeCurve(mCurve.GetPreExtrapolation(), mCurve.GetPreExtrapolationCount());
        const bool farLast =
            EndReadsTheWholeCurve(mCurve.GetPostExtrapolation(), mCurve.GetPostExtrapolationCount());
        const auto triesEnd = [&](bool far) { return ends == Ends::eAll || (ends == Ends::eNear) != far; };
        if (m > 0 && window.lo < 0 && mStays[0] > 0 && triesEnd(farFirst))
            mStretches.push_back({0, mStays[0], -1});
        if (ends != Ends::eFarOnly)
            for (int p = 1; p < m; ++p)
                if (mStays[p] - mStays[p - 1] > 1 && mStays[p - 1] >= window.lo &&
                    (window.hi >= mCount || mStays[p] <= window.hi))
                    mStretches.push_back({mStays[p - 1] + 1, mStays[p], p - 1});
        if (m > 0 && window.hi >= mCount && mStays[m - 1] < mCount - 1 && triesEnd(farLast))
            mStretches.push_back({mStays[m - 1] + 1, mCount, m - 1});
    }
    if (mStretches.empty()) return true;

    const int m = static_cast<int>(mStays.size());
    YFCurve& reduced = *mReduced;
    const bool room = reduced.KeyModifyBegin(m);
    if (room)
        for (int p = 0; p < m; ++p)
            *reduced.KeyGetPtr(p) = *mCurve.KeyGetPtr(mStays[p]);
    reduced.KeyModifyEnd(room ? m : 0);
    if (!room) return false;
    // From the last down, as the deletion goes; runs beyond the first or last key that stays
    // change no key that stays, nor does the run above the window's last key matter to it.
    for (int p = m - 1; p > 0; --p)
        if (mStays[p] - mStays[p - 1] > 1 && (window.hi >= mCount || mStays[p] <= window.hi) &&
            !DeleteRunBelow(p))
            return false;
    int hint = 0;
    for (const Stretch& stretch : mStretches)
        TryStretch(stretch, hint, keep);
    return true;
}

// Plays the deletion of the run between the staying keys p - 1 and p of the reduced curve on the
// keys it reads and changes: the key below the run's lower neighbour, the lower neighbour, the
// run's last key, the upper neighbour and the key above it. The lower neighbour takes the upper
// one's left tangent, and a user key's right slope follows its left one.
bool RunPlan::DeleteRunBelow(int p)
{
    YFCurve& reduced = *mReduced;
    const int a = mStays[p - 1];
    const int b = mStays[p];
    const bool below = a > 0;
    const bool above = p + 1 < static_cast<int>(mStays.size());
    const int lower = below ? 1 : 0;
    const int n = lower + 3 + (above ? 1 : 0);
    YFCurve& scratch = *mScratch;
    const bool room = scratch.KeyModifyBegin(n);
    if (room)
    {
        if (below) *scratch.KeyGetPtr(0) = *mCurve.KeyGetPtr(a - 1);
        *scratch.KeyGetPtr(lower) = *reduced.KeyGetPtr(p - 1);
        *scratch.KeyGetPtr(lower + 1) = *mCurve.KeyGetPtr(b - 1);
        *scratch.KeyGetPtr(lower + 2) = *reduced.KeyGetPtr(p);
        if (above) *scratch.KeyGetPtr(lower + 3) = *reduced.KeyGetPtr(p + 1);
    }
    scratch.KeyModifyEnd(room ? n : 0);
    if (!room) return false;
    scratch.Delete(lower + 1, lower + 1);
    *reduced.KeyGetPtr(p - 1) = *scratch.KeyGetPtr(lower);
    *reduced.KeyGetPtr(p) = *scratch.KeyGetPtr(lower + 1);
    return true;
}

// Whether the reduced curve misses key i's value: off is by how much.
bool RunPlan::Misses(int i, int& hint, YFCurveSegment& segment, double& off)
{
    const double value = mCurve.KeyGetValueD(i);
    const double evaluated = mReduced->Evaluate(mCurve.KeyGetTime(i), &hint, segment);
    off = std::fabs(evaluated - value);
    // The curve's values are single precision: a step of the last bit is no change. An infinite
    // value is passed only by itself.
    return std::isfinite(value) ? !(off <= mTolerance + std::fabs(value) * 0x1p-23) : evaluated != value;
}

// Tries the removed keys of the stretch; a key of a stretch the reduced curve misses goes to keep:
// the one it misses most, or the key at the end beyond which the extrapolation rules.
void RunPlan::TryStretch(const Stretch& stretch, int& hint, std::vector<int>& keep)
{
    const int from = stretch.from;
    const int to = stretch.to;
    const bool interior = from > 0 && to < mCount;
    // Beyond an end, and once whole stretches stay, only whether a key is missed matters.
    const bool anyMissed = !interior || mPass >= kOneKeyPasses;
    int worst = -1;
    if (interior)
    {
        worst = WorstBetween(stretch, anyMissed, hint);
    }
    else
    {
        YFCurveSegment segment;
        double off;
        for (int i = from; i < to && worst < 0; ++i)
            if (Misses(i, hint, segment, off)) worst = i;
    }
    if (worst < 0) return;
    // Beyond the last kept key the extrapolation rules: the end key stays instead.
    if (from == 0)
        worst = 0;
    else if (to == mCount)
        worst = mCount - 1;
    if (mPass < kOneKeyPasses)
        keep.push_back(worst);
    else
        for (int i = from; i < to; ++i)
            keep.push_back(i);
}

// The removed key between two staying keys that the reduced curve misses most (the first of equal
// ones, any one when anyMissed), -1 when it misses none. The segment is bounded over blocks of
// keys: a block whose values and stretch of curve lie within the tolerance of each other is
// passed without evaluating its keys, and a block that cannot hold a key missed by more than the
// worst one found is not evaluated.
int RunPlan::WorstBetween(const Stretch& stretch, bool anyMissed, int& hint)
{
    YFCurve& reduced = *mReduced;
    const int from = stretch.from;
    const int to = stretch.to;
    YFCurveSegment segment;
    reduced.EvaluateIndex(stretch.lower + 0.5, segment);
    // The segment's control values, when its value is a cubic (or a line, or a constant) in the
    // fraction of the way between its keys; far from overflowing, so that no evaluation does.
    double p[4] = {segment.mValue, segment.mHandle, segment.mNextHandle, segment.mNextValue};
    bool bounded = true;
    switch (segment.mInterpolation)
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        p[1] = p[2] = p[3] = p[0];
        break;
    case YFCURVE_INTERPOLATION_LINEAR:
        p[1] = p[0] + (p[3] - p[0]) / 3.0;
        p[2] = p[0] + (p[3] - p[0]) * (2.0 / 3.0);
        break;
    case YFCURVE_INTERPOLATION_CUBIC:
        bounded = !segment.mWeighted;
        break;
    default:
        bounded = false;
        break;
    }
    double largest = 0.0;
    for (const double value : p)
    {
        // A NaN handle fails the test too.
        bounded = bounded && std::fabs(value) < 0x1p100;
        largest = std::max(largest, std::fabs(value));
    }

    mBlocks.clear();
    double low = HUGE_VAL, high = -HUGE_VAL;
    bool finite = true;
    for (int b = from; b < to; b += kBlockKeys)
    {
        Block block{0.0, b, std::min(b + kBlockKeys, to), HUGE_VAL, -HUGE_VAL};
        for (int i = block.from; i < block.to; ++i)
        {
            const double value = mCurve.KeyGetValueD(i);
            finite = finite && std::isfinite(value);
            block.low = std::min(block.low, value);
            block.high = std::max(block.high, value);
        }
        low = std::min(low, block.low);
        high = std::max(high, block.high);
        mBlocks.push_back(block);
    }
    // A segment that stays within the tolerance of every removed value passes them all.
    if (finite && SegmentWithin(reduced, stretch.lower, high - mTolerance, low + mTolerance)) return -1;

    int worst = -1;
    double worstOff = 0.0;
    double off;
    if (!finite || !bounded)
    {
        for (int i = from; i < to; ++i)
        {
            if (!Misses(i, hint, segment, off)) continue;
            if (worst < 0 || off > worstOff || std::isnan(off))
            {
                worst = i;
                worstOff = std::isnan(off) ? HUGE_VAL : off;
                if (anyMissed) break;
            }
        }
        return worst;
    }

    // Each key's fraction of the segment, as the evaluation takes it in single precision, lies
    // within 2^-20 of the ratio of the times; the evaluation in single precision within
    // 2^-20 of the largest control value of the cubic; the rest covers rounding here.
    const YTime start = reduced.KeyGetTime(stretch.lower);
    const double length = YTimeSecondsBetween(start, reduced.KeyGetTime(stretch.lower + 1));
    const double slack = largest * 0x1p-20;
    const auto fraction = [&](int i, double side)
    { return std::clamp(YTimeSecondsBetween(start, mCurve.KeyGetTime(i)) / length + side, 0.0, 1.0); };
    auto candidates = mBlocks.begin();
    for (Block& block : mBlocks)
    {
        const double a = fraction(block.from, -0x1p-20);
        const double b = fraction(block.to - 1, 0x1p-20);
        const double q[4] = {Blossom(p, a, a, a), Blossom(p, a, a, b), Blossom(p, a, b, b),
                             Blossom(p, b, b, b)};
        const double curveLow = *std::min_element(q, q + 4) - slack;
        const double curveHigh = *std::max_element(q, q + 4) + slack;
        const double rounding = (largest + std::max(std::fabs(block.low), std::fabs(block.high))) * 0x1p-40;
        block.bound = std::max(curveHigh - block.low, block.high - curveLow) + rounding;
        // No key of the block is missed by more than the bound, nor at all within the tolerance.
        if (block.bound > mTolerance) *candidates++ = block;
    }
    std::sort(mBlocks.begin(), candidates, [](const Block& x, const Block& y) { return x.bound > y.bound; });
    for (auto block = mBlocks.begin(); block != candidates; ++block)
    {
        if (worst >= 0 && (anyMissed || block->bound < worstOff)) break;
        for (int i = block->from; i < block->to; ++i)
            if (Misses(i, hint, segment, off) &&
                (worst < 0 || off > worstOff || (off == worstOff && i < worst)))
            {
                worst = i;
                worstOff = off;
            }
    }
    return worst;
}

} // namespace

YFCurveFilterConstantKeyReducer::YFCurveFilterConstantKeyReducer()
    : YFCurveFilter(kYFCurveFilterConstantKeyReducerName, kYFCurveFilterConstantKeyReducerMessages,
                    static_cast<int>(std::size(kYFCurveFilterConstantKeyReducerMessages)))
{
    Reset();
}

void YFCurveFilterConstantKeyReducer::Reset()
{
    mDerivativeTolerance = kDefaultTolerance;
    mValueTolerance = kDefaultTolerance;
    mTranslationThreshold = kDefaultTolerance;
    mRotationThreshold = kDefaultTolerance;
    mScalingThreshold = kDefaultScalingThreshold;
    mDefaultThreshold = kDefaultTolerance;
    mKeepFirstAndLastKeys = false;
    mKeepOneKey = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    const double derivativeTolerance = mDerivativeTolerance;
    const double valueTolerance = mValueTolerance;
    const char* name = node.GetName();
    YFCurveNode* parent = node.ParentGet();
    const char* parentName = parent ? parent->GetName() : "";
    const auto named = [&](const char* shortName, const char* longName)
    {
        for (const char* n : {name, parentName})
            if (std::strcmp(n, shortName) == 0 || std::strcmp(n, longName) == 0) return true;
        return false;
    };
    double threshold = mDefaultThreshold;
    if (named("R", "Lcl Rotation"))
        threshold = mRotationThreshold;
    else if (named("S", "Lcl Scaling"))
        threshold = mScalingThreshold;
    else if (named("T", "Lcl Translation"))
        threshold = mTranslationThreshold;
    // Only a tolerance still at its default is replaced: a caller's or an enclosing node's stays.
    if (mDerivativeTolerance == kDefaultTolerance) mDerivativeTolerance = threshold;
    if (mValueTolerance == kDefaultTolerance) mValueTolerance = threshold;
    const bool result = YFCurveFilter::Apply(node, recursive);
    mDerivativeTolerance = derivativeTolerance;
    mValueTolerance = valueTolerance;
    return result;
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve** curves, int count)
{
    return YFCurveFilter::Apply(curves, count);
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve& curve)
{
    return Reduce(curve, false);
}

bool YFCurveFilterConstantKeyReducer::Reduce(YFCurve& curve, bool keyByKey)
{
    if (curve.KeyGetCount() == 0)
    {
        mError.SetLastError(0, "ConstantKeyReducer, No key to be filtered.");
        return false;
    }
    // A listener may see the curve between two deletions, and may destroy it: held, it goes when
    // the filter is done with it.
    YFCurve::Hold hold(&curve);
    const int first = GetStartKey(curve);
    const int last = GetStopKey(curve) - 1;
    RunPlan plan(curve, first, last, mValueTolerance, mKeepOneKey);
    // Without memory for the curves the runs are tried on nothing goes: the curve keeps its keys.
    if (!plan.Make()) return FailOutOfMemory(1);
    RemoveRuns(curve, keyByKey, first, last, plan.Runs(), plan.IsWholeCurve());
    return true;
}

void YFCurveFilterConstantKeyReducer::RemoveRuns(YFCurve& curve, bool keyByKey, int first, int last,
                                                 const std::vector<std::pair<int, int>>& runs,
                                                 bool wholeCurve)
{
    const bool heard = curve.CallbackIsEnable() && IsHeard(curve);
    const bool setAside = !keyByKey && !heard;
    // After a deletion heard by a listener: whether the filter must leave the curve alone, because
    // the listener destroyed it or changed its keys.
    const auto takenAway = [&](int expectedCount)
    { return curve.IsDestroyPending() || curve.KeyGetCount() != expectedCount; };

    if (wholeCurve)
    {
        // With one key kept of a whole flat curve, the keys after the first go.
        if (mKeepOneKey)
        {
            curve.Delete(first + 1, last);
        }
        else
        {
            const double firstValue = curve.KeyGetValueD(0);
            curve.KeyClear();
            if (takenAway(0)) return;
            curve.SetValue(firstValue);
        }
        return;
    }
    YFCurve::KeyAside tail(curve);
    for (const auto& [lowest, run] : runs)
    {
        const int count = tail.GetCount();
        if (setAside) tail.SetAsideFrom(lowest + run + YFCurve::KeyAside::kWindow);
        curve.Delete(lowest, lowest + run - 1);
        if (!setAside && takenAway(count - run)) return;
    }
    tail.Restore();
}

} // namespace ryxsdk_600
