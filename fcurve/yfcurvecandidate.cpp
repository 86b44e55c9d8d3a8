// YFCurve candidates (one pending value at a time), keying a candidate without changing the
// curve's shape, shape-keeping insertion, whole-curve copies and key deletion by index or time.
#include "fcurve/yfcurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace ryxsdk_600
{

namespace
{

// The key a candidate becomes. autoBreak: whether the break flag makes an auto key auto-break
// (a new key) or leaves it auto (an existing key being reset).
void BuildCandidateKey(YFCurveKey& key, YTime time, float value, unsigned interpolation, unsigned mode,
                       bool brk, bool autoBreak)
{
    const auto plain = [&](unsigned i, unsigned m, float slope0) {
        key.Set(time, value, i, m, slope0, 0.0f, 0, YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT, 0.0f,
                0.0f);
    };
    if ((interpolation & YFCURVE_INTERPOLATION_MASK) != YFCURVE_INTERPOLATION_CUBIC)
        plain(interpolation, mode, 0.0f);
    else if (mode == YFCURVE_TANGEANT_TCB)
        key.SetTCB(time, value, 0.0f, brk ? -1.0f : 0.0f, 0.0f);
    else if (mode == YFCURVE_TANGEANT_AUTO && brk && autoBreak)
        plain(YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO_BREAK, 100.0f);
    else
        plain(YFCURVE_INTERPOLATION_CUBIC, mode, 0.0f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Candidate slot

void YFCurve::CandidateClear()
{
    mCandidateTime = YTime::kPlusInfinity;
    mCandidateValue = 0.0f;
}

void YFCurve::CandidateSet(YTime time, double value)
{
    mCandidateTime = time;
    mCandidateValue = static_cast<float>(value);
}

float YFCurve::CandidateEvaluate(YTime time, int* hint)
{
    // Without a candidate the slot's value belongs to no time, not even plus infinity.
    if (IsCandidate() && time == mCandidateTime) return mCandidateValue;
    const float value = Evaluate(time, hint);
    mCandidateTime = time;
    mCandidateValue = value;
    return value;
}

int YFCurve::CandidateKey(int* hint, unsigned interpolation, unsigned tangeantMode, bool brk, bool overwrite,
                          YTime time, double indexTolerance)
{
    Hold hold(this);
    if (time != YTime::kPlusInfinity) mCandidateTime = time;
    if (!IsCandidate()) return 1;
    const YTime t = mCandidateTime;
    const float v = mCandidateValue;
    const bool cubic = (interpolation & YFCURVE_INTERPOLATION_MASK) == YFCURVE_INTERPOLATION_CUBIC;

    YFCurveKey key;
    BuildCandidateKey(key, t, v, interpolation, tangeantMode, brk, true);
    if (mKeyCount == 0) return KeyAdd(t, key, hint) < 0 ? 1 : 0;

    // A tolerance of 0.5 or more could match two keys at once and pick the wrong neighbours.
    const double tolerance = (indexTolerance >= 0.0 && indexTolerance < 0.5) ? indexTolerance : 0.0;
    int insertIndex;
    bool exact;
    const double f = FindKey(t, nullptr, insertIndex, exact);
    int existing = -1;
    if (exact)
    {
        existing = insertIndex;
    }
    else if (tolerance > 0.0)
    {
        // Within the tolerance of exactly one key: that key.
        const double below = std::floor(f + tolerance);
        if (below == std::ceil(f - tolerance)) existing = static_cast<int>(below);
    }
    const int lo = existing >= 0 ? existing - 1 : insertIndex - 1;
    int hi = existing >= 0 ? existing + 1 : insertIndex;

    // The neighbours' outer tangents, put back at the end.
    const YFCurveTangeantInfo outerLeft = lo >= 0 ? KeyGetRightDerivativeInfo(lo) : YFCurveTangeantInfo();
    const YFCurveTangeantInfo outerRight =
        hi < mKeyCount ? KeyGetLeftDerivativeInfo(hi) : YFCurveTangeantInfo();

    YFCurveTangeantInfo left;
    YFCurveTangeantInfo right;
    if (existing < 0)
    {
        left.mDerivative = EvaluateLeftDerivative(t);
        right.mDerivative = EvaluateRightDerivative(t);
        existing = KeyAdd(t, key, hint);
        if (existing < 0) return 1; // no memory for the key
        hi = existing + 1;
    }
    else
    {
        left = KeyGetLeftDerivativeInfo(existing);
        right = KeyGetRightDerivativeInfo(existing);
        YFCurveKey* k = KeyGetPtr(existing);
        if (overwrite)
        {
            BuildCandidateKey(*k, t, v, interpolation, tangeantMode, brk, false);
        }
        else
        {
            k->SetValue(v);
            k->SetTime(t);
        }
        CallbackAddEvent(YFCurveEvent::eKEY, existing);
    }

    if (brk)
    {
        left.mDerivative = right.mDerivative = 0.0f;
        left.mAuto = right.mAuto = 100.0f;
        if (cubic)
        {
            YFCurveKey* k = KeyGetPtr(existing);
            if (tangeantMode == YFCURVE_TANGEANT_AUTO)
                k->SetTangeantMode(YFCURVE_TANGEANT_AUTO_BREAK);
            else if (tangeantMode == YFCURVE_TANGEANT_USER)
                k->SetTangeantMode(YFCURVE_TANGEANT_USER);
            else if (tangeantMode == YFCURVE_TANGEANT_TCB)
                k->SetTCB(k->GetTime(), k->GetValue(), 0.0f, -1.0f, 0.0f);
        }
    }

    KeySetLeftDerivativeInfo(existing, left);
    KeySetRightDerivativeInfo(existing, right);
    if (lo >= 0) KeySetRightDerivativeInfo(lo, outerLeft);
    if (hi < mKeyCount) KeySetLeftDerivativeInfo(hi, outerRight);
    return 0;
}

int YFCurve::KeyInsert(YTime time, int* hint)
{
    if (mKeyCount == 0)
    {
        KeyAdd(time, hint);
        return 0;
    }
    int insertIndex;
    bool exact;
    FindKey(time, hint, insertIndex, exact);
    if (exact) return insertIndex;
    const int index = std::min(insertIndex, mKeyCount - 1);
    const int model = index > 0 ? index - 1 : 0;
    const unsigned interpolation = KeyGetInterpolation(model);
    const unsigned mode = KeyGetTangeantMode(model);
    CandidateEvaluate(time, hint);
    // Plus infinity cannot be a candidate time: no key is made there.
    if (CandidateKey(hint, interpolation, mode, false, true, YTime::kPlusInfinity, 0.0) != 0) return -1;
    return insertIndex;
}

// ---------------------------------------------------------------------------------------------
// Copies

void YFCurve::CopyFrom(YFCurve& source, bool withKeys)
{
    Hold hold(this);
    Hold holdSource(&source);
    // Read first: the source may be this curve, and the bracket below resets the candidate.
    const double value = source.mValue;
    float color[3];
    std::memcpy(color, source.mColor, sizeof color);
    const int wasData = source.mWasData;
    const YTime candidateTime = source.mCandidateTime;
    const float candidateValue = source.mCandidateValue;
    const unsigned pre = source.mPreExtrapolation;
    const std::uint32_t preCount = source.mPreExtrapolationCount;
    const unsigned post = source.mPostExtrapolation;
    const std::uint32_t postCount = source.mPostExtrapolationCount;
    const int n = source.mKeyCount;

    if (!withKeys) KeyClear();
    mValue = value;
    if (withKeys)
    {
        CallbackEnable(false);
        int count = mKeyCount; // kept when the pages cannot be had
        if (&source == this || CopyPagesFrom(source)) count = n;
        KeyModifyEnd(count);
    }
    std::memcpy(mColor, color, sizeof mColor);
    mWasData = wasData;
    mCandidateTime = candidateTime;
    mCandidateValue = candidateValue;
    mPreExtrapolation = pre;
    mPreExtrapolationCount = preCount;
    mPostExtrapolation = post;
    mPostExtrapolationCount = postCount;
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

bool YFCurve::CopyPagesFrom(const YFCurve& source)
{
    const int n = source.mKeyCount;
    if (!ReservePages(n) || !(n == 0 || source.mSmallFirstPage || GrowFirstPage())) return false;
    // Whole pages, past the keys too; a small first page's missing room reads as zero.
    for (int p = 0; p < (n + kKeysPerPage - 1) / kKeysPerPage; ++p)
    {
        const int keys = std::min(PageKeys(p), source.PageKeys(p));
        std::memcpy(static_cast<void*>(mKeyPages[p]), source.mKeyPages[p],
                    static_cast<std::size_t>(keys) * sizeof(YFCurveKey));
        std::memset(static_cast<void*>(mKeyPages[p] + keys), 0,
                    static_cast<std::size_t>(PageKeys(p) - keys) * sizeof(YFCurveKey));
    }
    return true;
}

YFCurve* YFCurve::NewCopy() const
{
    auto copy = std::make_unique<YFCurve>();
    // As CopyFrom into a new curve: nobody can have registered on it, so its events go nowhere
    // and only their count in the update id remains (the bracket's closing and the key event).
    // A copy without the keys it copies is no copy: as the failed operator new it also is.
    if (!copy->CopyPagesFrom(*this)) throw std::bad_alloc();
    const int n = mKeyCount;
    if (n > kSmallPageKeys) copy->GrowFirstPage();
    copy->mKeyCount = std::clamp(n, 0, copy->AllocatedKeys());
    copy->mValue = mValue;
    std::memcpy(copy->mColor, mColor, sizeof copy->mColor);
    copy->mWasData = mWasData;
    copy->mCandidateTime = mCandidateTime;
    copy->mCandidateValue = mCandidateValue;
    copy->mPreExtrapolation = mPreExtrapolation;
    copy->mPreExtrapolationCount = mPreExtrapolationCount;
    copy->mPostExtrapolation = mPostExtrapolation;
    copy->mPostExtrapolationCount = mPostExtrapolationCount;
    copy->mUpdateId = 2;
    return copy.release();
}

YFCurve* YFCurve::Copy(YTime start, YTime stop)
{
    YFCurve* copy = YFCurveCreate();
    if (start <= YTime::kMinusInfinity && stop >= YTime::kPlusInfinity)
    {
        copy->CopyFrom(*this, true);
    }
    else
    {
        copy->mValue = mValue;
        copy->mWasData = mWasData;
        copy->mCandidateTime = mCandidateTime;
        copy->mCandidateValue = mCandidateValue;
        copy->mUpdateId = mUpdateId;
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Deletion

bool YFCurve::Delete(int first, int last)
{
    Hold hold(this);
    const int n = mKeyCount;
    if (n == 0) return false;
    CandidateResetTime();
    const float firstValue = KeyGetValue(0);
    // Only keys that exist are deleted.
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first == last)
    {
        KeyRemove(first);
    }
    else if (first == 0 && last == n - 1)
    {
        KeyClear();
    }
    else if (first < last)
    {
        const YFCurveTangeantInfo next =
            last + 1 < n ? KeyGetLeftDerivativeInfo(last + 1) : YFCurveTangeantInfo();
        RemoveKeys(first, last);
        KeySetLeftDerivativeInfo(first, next);
        CallbackAddEvent(YFCurveEvent::eKEY, -1);
    }
    if (mKeyCount == 0) SetValue(firstValue);
    return true;
}

bool YFCurve::Delete(YTime start, YTime stop)
{
    const int n = mKeyCount;
    if (n == 0) return false;
    // The first key at or after each time; a key exactly at start or stop stays.
    int startIndex, stopIndex;
    bool startExact, stopExact;
    FindKey(start, nullptr, startIndex, startExact);
    int hint = n - 1;
    FindKey(stop, &hint, stopIndex, stopExact);
    return Delete(startIndex + (startExact ? 1 : 0), stopIndex - 1);
}

} // namespace ryxsdk_600
