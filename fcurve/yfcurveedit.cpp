// YFCurve key editing: adding a key by evaluation, removing and moving keys, the summary
// operations over the selection or all keys, inserting another curve, and changing the
// interpolation, tangent mode or tangent display of many keys.
#include "fcurve/yfcurve.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ryxsdk_600
{

namespace
{

// Lowest and highest key index touched by a summary operation, in the indices the keys had
// before it.
struct Touched
{
    int mCount = 0;
    int mLowest = -1;
    int mHighest = -1;

    // The first index counts as the lowest whatever mLowest holds, so the scan may run in either
    // direction; KeyMoveOf goes from the last key down when it shifts later.
    void Add(int index)
    {
        if (mCount++ == 0 || index < mLowest) mLowest = index;
        if (index > mHighest) mHighest = index;
    }
};

// The two reported indices: 0 and count - 1 over all keys; over selected keys the lowest and the
// highest touched, with -1 as the second when only one was touched (unless singleBoth).
std::pair<int, int> ReportOf(bool selectedOnly, int keyCount, const Touched& touched, bool singleBoth = false)
{
    // Over all keys the touched set is ignored. On an empty curve this line falls through and the
    // untouched set gives -1 twice.
    if (!selectedOnly && keyCount > 0) return {0, keyCount - 1};
    if (touched.mCount == 0) return {-1, -1};
    // With only key 4 touched the pair is 4 and -1, or 4 and 4 with singleBoth.
    if (touched.mCount == 1) return {touched.mLowest, singleBoth ? touched.mLowest : -1};
    return {touched.mLowest, touched.mHighest};
}

// The raw 16-bit slot s3 (next-left weight), copied without decoding so that nothing is lost.
void CopyNextLeftWeight(YFCurveKey& to, const YFCurveKey& from)
{
    constexpr std::size_t kOffset = 10; // s3: bytes 2 and 3 of f2
    std::memcpy(reinterpret_cast<unsigned char*>(to.GetDataPtr()) + kOffset,
                reinterpret_cast<const unsigned char*>(from.GetDataPtr()) + kOffset, 2);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Block moves

void YFCurve::MoveKeysDown(int from, int to)
{
    // Shifts the keys from index from up to the end down to index to, which must not be greater.
    // It runs front to back, so a key is read before its slot is overwritten. mKeyCount is left
    // alone: the caller lowers it, and until then the tail holds stale copies.
    int source = from;
    int target = to;
    while (source < mKeyCount)
    {
        // A run stops at the nearer page end of source and target, since pages are separate
        // blocks. If a page held 4 keys, moving 6..9 down to 5 would copy 6 and 7 together, then 8
        // into the last slot of the earlier page, then 9.
        const int run = std::min(
            {kKeysPerPage - source % kKeysPerPage, kKeysPerPage - target % kKeysPerPage, mKeyCount - source});
        // Both ranges can lie in one page and overlap, which memmove allows.
        std::memmove(static_cast<void*>(KeyGetPtr(target)), KeyGetPtr(source),
                     static_cast<std::size_t>(run) * sizeof(YFCurveKey));
        source += run;
        target += run;
    }
}

// Opens a gap of by slots at index from. The pages must already reach mKeyCount + by keys, because
// nothing is allocated here, and mKeyCount stays as it was.
void YFCurve::MoveKeysUp(int from, int by)
{
    // From the end backwards, so that no key is overwritten before it has moved.
    int sourceEnd = mKeyCount;
    int targetEnd = mKeyCount + by;
    while (sourceEnd > from)
    {
        // Counts the keys from the start of the page up to the end position, as the copy runs
        // backwards. If a page held 4 keys, opening one slot at 3 among 6 keys would first move 4
        // and 5 to 5 and 6, then 3 to 4.
        const int run = std::min(
            {(sourceEnd - 1) % kKeysPerPage + 1, (targetEnd - 1) % kKeysPerPage + 1, sourceEnd - from});
        std::memmove(static_cast<void*>(KeyGetPtr(targetEnd - run)), KeyGetPtr(sourceEnd - run),
                     static_cast<std::size_t>(run) * sizeof(YFCurveKey));
        sourceEnd -= run;
        targetEnd -= run;
    }
}

// Takes the keys first..last out of storage, by whole pages where possible and by copying for the
// rest. It sends no event and repairs no tangent: Delete saves the left tangent of the following
// key beforehand and writes it back. Both indices must be existing keys.
void YFCurve::RemoveKeys(int first, int last)
{
    const int removed = last - first + 1;
    // Pages p1 .. p2 - 1 hold only removed keys.
    const int p1 = (first + kKeysPerPage - 1) / kKeysPerPage;
    // If a page held 4 keys, removing 2..12 would give p1 = 1 and p2 = 3: pages 1 and 2 go whole,
    // and 3 of the 11 keys are left for the copy below.
    const int p2 = (last + 1) / kKeysPerPage;
    // A range inside one page can give p2 below p1, which must count as no whole page.
    const int whole = std::max(p2 - p1, 0);
    if (whole > 0)
    {
        for (int p = p1; p < p2; ++p)
            WatchFree(mKeyPages[p], kKeysPerPage * sizeof(YFCurveKey));
        // Only the page pointers close up; the keys in the later pages stay where they are in
        // memory.
        std::memmove(mKeyPages + p1, mKeyPages + p2,
                     static_cast<std::size_t>(mLastPage + 1 - p2) * sizeof(YFCurveKey*));
        // The vacated slots still hold pointers that have moved down, so they are cleared to leave
        // each page listed once.
        for (int p = mLastPage + 1 - whole; p <= mLastPage; ++p)
            mKeyPages[p] = nullptr;
        mLastPage -= whole;
        mKeyCount -= whole * kKeysPerPage;
    }
    const int rest = removed - whole * kKeysPerPage;
    if (rest > 0)
    {
        // With the whole pages gone, the remaining removed keys sit together from first on.
        // mKeyCount must already be lowered by those pages, since MoveKeysDown takes it as the end
        // of the keys.
        MoveKeysDown(first + rest, first);
        mKeyCount -= rest;
    }
}

// ---------------------------------------------------------------------------------------------
// Adding, removing and moving one key

int YFCurve::KeyAdd(YTime time, int* hint)
{
    CandidateResetTime();
    YFCurveKey key;
    // The value is read from the curve before the key exists, so the key lies on the curve. Its
    // tangents are plain auto ones with zero slopes; keeping the surrounding shape is the work of
    // KeyInsert, which comes here only for an empty curve.
    key.Set(time, Evaluate(time), YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
            YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT, 0.0f, 0.0f);
    return KeyAdd(time, key, hint);
}

// Returns 0 when the key is removed and 1 for an index outside the curve, which changes nothing.
int YFCurve::KeyRemove(int index)
{
    Hold hold(this);
    if (index < 0 || index >= mKeyCount) return 1;
    // The value of the last remaining key becomes the default value, so the emptied curve keeps
    // that level.
    if (mKeyCount == 1) SetValue(KeyGetValue(0));
    if (index < mKeyCount - 1)
    {
        // A key's left tangent is stored in the key before it. Removing this key would lose the
        // one of its successor, so it is read first and written back once the successor has moved
        // into this slot.
        const YFCurveTangeantInfo next = KeyGetLeftDerivativeInfo(index + 1);
        MoveKeysDown(index + 1, index);
        // Counted down first: the stale copy of the last key must not act as a neighbour.
        --mKeyCount;
        KeySetLeftDerivativeInfo(index, next);
    }
    else
    {
        --mKeyCount;
    }
    // The event names the key before the removed one, which is -1 when the first key went.
    CallbackAddEvent(YFCurveEvent::eKEY, index - 1);
    return 0;
}

// Moves time forward in steps of the move tolerance until no other key sits exactly there, and
// gives the insertion index for it. With keys at 100 and 110 and a tolerance of 10, a request for
// 100 ends at 120. The steps go forward for keys moving earlier too.
bool YFCurve::FreeTime(YTime& time, int self, int& insertIndex)
{
    const YTime tolerance = GetMoveTolerance();
    int hint = self;
    for (;;)
    {
        bool exact;
        FindKey(time, &hint, insertIndex, exact);
        // The moved key's own old time is no collision: it is about to leave it.
        if (!exact || insertIndex == self) return true;
        const YTime next = YTimeAddSat(time, tolerance);
        // The sum saturates, so at the end of the range a step no longer changes the time. Without
        // this test the loop would never end.
        if (next == time) return false;
        time = next;
    }
}

// Moves a key past later ones by removing it and adding copy at the new time. A key must exist at
// index + 1, which both callers check. If no free time is found, the curve is untouched and the
// old index is returned.
int YFCurve::KeyReAddLater(int index, YTime time, const YFCurveKey& copy)
{
    int m;
    if (!FreeTime(time, index, m)) return index;
    const YFCurveTangeantInfo leftOwn = KeyGetLeftDerivativeInfo(index);
    const YFCurveTangeantInfo leftNext = KeyGetLeftDerivativeInfo(index + 1);
    const bool hasM = m < mKeyCount;
    // All left tangents are read before the removal, because removing and adding rewrite the keys
    // that store them.
    const YFCurveTangeantInfo leftM = hasM ? KeyGetLeftDerivativeInfo(m) : YFCurveTangeantInfo();
    KeyRemove(index);
    int hint = index;
    const int r = KeyAdd(time, copy, &hint);
    KeySetLeftDerivativeInfo(r, leftOwn);
    KeySetLeftDerivativeInfo(index, leftNext);
    // The removal lowers the old index m by one and the insertion raises it again. Moving key 1
    // between keys 3 and 4 gives m = 4 and r = 3, so old key 4 is again at 4, which is r + 1.
    if (hasM) KeySetLeftDerivativeInfo(r + 1, leftM);
    return r;
}

// Counterpart of KeyReAddLater for a move towards the start. Moving key 4 between keys 1 and 2
// gives r = 2; old key 2 goes to 3 and old key 5 stays at 5, which is why leftNext goes back to
// index + 1.
int YFCurve::KeyReAddEarlier(int index, YTime time, const YFCurveKey& copy)
{
    int c;
    if (!FreeTime(time, index, c)) return index;
    const bool hasNext = index + 1 < mKeyCount;
    const YFCurveTangeantInfo leftOwn = KeyGetLeftDerivativeInfo(index);
    const YFCurveTangeantInfo leftNext =
        hasNext ? KeyGetLeftDerivativeInfo(index + 1) : YFCurveTangeantInfo();
    const YFCurveTangeantInfo leftC = c > 0 ? KeyGetLeftDerivativeInfo(c) : YFCurveTangeantInfo();
    KeyRemove(index);
    int hint = index;
    const int r = KeyAdd(time, copy, &hint);
    if (r > 0) KeySetLeftDerivativeInfo(r, leftOwn);
    KeySetLeftDerivativeInfo(r + 1, leftC);
    // This has to come last: if the key keeps its slot, r + 1 and index + 1 are the same key, and
    // its own tangent must win over leftC.
    if (hasNext) KeySetLeftDerivativeInfo(index + 1, leftNext);
    return r;
}

// Differs from KeyReAddEarlier in where the tangent of the following key comes from: it is read
// from the curve after the insertion, not before the removal. KeyMoveOf uses this form, KeyMove
// the other.
int YFCurve::KeyReAddEarlierShifted(int index, YTime time, const YFCurveKey& copy)
{
    int c;
    if (!FreeTime(time, index, c)) return index;
    const bool hasNext = index + 1 < mKeyCount;
    const YFCurveTangeantInfo leftOwn = KeyGetLeftDerivativeInfo(index);
    const YFCurveTangeantInfo leftNext =
        hasNext ? KeyGetLeftDerivativeInfo(index + 1) : YFCurveTangeantInfo();
    KeyRemove(index);
    int hint = index;
    const int r = KeyAdd(time, copy, &hint);
    // The left record at r now describes the key that follows the inserted one.
    YFCurveTangeantInfo following;
    if (r > 0)
    {
        following = KeyGetLeftDerivativeInfo(r);
        KeySetLeftDerivativeInfo(r, leftOwn);
    }
    KeySetLeftDerivativeInfo(r + 1, following);
    if (hasNext) KeySetLeftDerivativeInfo(index + 1, leftNext);
    return r;
}

// Returns the index of the key after the move, or -1 for an index outside the curve.
int YFCurve::KeyMove(int index, YTime time)
{
    Hold hold(this);
    if (index < 0 || index >= mKeyCount) return -1;
    const YTime tolerance = GetMoveTolerance();
    int result = index;
    if (time > KeyGetTime(index))
    {
        // The key may stay in its slot while it keeps at least the tolerance to its neighbour.
        // With the next key at 100 and a tolerance of 10, a move to 90 is done in place; 91 is too
        // close and 120 gives a negative gap, so both are re-added.
        if (index == mKeyCount - 1 || YTimeSubSat(KeyGetTime(index + 1), time) >= tolerance)
            KeySetTime(index, time);
        else
            result = KeyReAddLater(index, time, KeyGet(index));
    }
    else
    {
        if (index == 0 || YTimeSubSat(time, KeyGetTime(index - 1)) >= tolerance)
            KeySetTime(index, time);
        else
            result = KeyReAddEarlier(index, time, KeyGet(index));
    }
    KeyModifyBegin();
    // Re-adding can shift the indices of other keys, so the change is reported with -1 and not
    // with one key.
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
    KeyModifyEnd();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Summary operations

void YFCurve::SummaryReport(int first, int second)
{
    // The callers have switched events off; they must be on again before the two events are added.
    // Both go into one bracket.
    mEventsOn = true;
    KeyModifyBegin();
    CallbackAddEvent(YFCurveEvent::eKEY, first);
    CallbackAddEvent(YFCurveEvent::eKEY, second);
    KeyModifyEnd();
}

int YFCurve::KeyMoveOf(bool selectedOnly, YTime delta, float valueDelta)
{
    Hold hold(this);
    // Checked before anything changes and before events go off, so a refused shift returns 1 with
    // the curve as it was.
    if (ShiftLeavesTheTickRange(selectedOnly, delta)) return 1;
    CandidateResetTime();
    mEventsOn = false;
    const int n = mKeyCount;
    const YTime tolerance = GetMoveTolerance();
    Touched touched;
    const auto shiftInPlace = [&](int i)
    {
        YFCurveKey* key = KeyGetPtr(i);
        key->SetTime(YTimeAddSat(key->GetTime(), delta));
        key->IncValue(valueDelta);
    };
    if (n == 0)
    {
        // Without keys only the value part of the shift has an effect, on the default value.
        if (!selectedOnly) SetValue(mValue + valueDelta);
    }
    else if (!selectedOnly)
    {
        // An equal shift for all keys keeps their order and distances, so no collision test is
        // needed.
        for (int i = 0; i < n; ++i)
            shiftInPlace(i);
    }
    else if (delta > YTime(0))
    {
        // From the last key down: a key re-added later only disturbs keys already done.
        for (int i = n - 1; i >= 0; --i)
        {
            // Re-adding key i disturbs only indices from i up, so the lower indices still to be
            // visited, and those put in touched, are the old ones. With keys at 10, 20 and 30, a
            // tolerance of 1 and the first two selected, a shift by 10 puts 20 at 31, as 30 is
            // taken, then moves 10 to 20 in place.
            if (!KeyGetSelected(i)) continue;
            touched.Add(i);
            const YTime target = YTimeAddSat(KeyGetTime(i), delta);
            if (i < n - 1 && YTimeSubSat(KeyGetTime(i + 1), target) < tolerance)
            {
                // The value change goes into the copy, since re-adding removes the original key.
                YFCurveKey copy = KeyGet(i);
                copy.IncValue(valueDelta);
                KeyReAddLater(i, target, copy);
            }
            else
            {
                shiftInPlace(i);
            }
        }
    }
    else
    {
        // Shifts earlier, and pure value changes with a zero delta, run from the first key up: a
        // re-added key lands among indices already visited.
        for (int j = 0; j < n; ++j)
        {
            if (!KeyGetSelected(j)) continue;
            touched.Add(j);
            const YTime target = YTimeAddSat(KeyGetTime(j), delta);
            if (j > 0 && YTimeSubSat(target, KeyGetTime(j - 1)) < tolerance)
            {
                YFCurveKey copy = KeyGet(j);
                copy.IncValue(valueDelta);
                KeyReAddEarlierShifted(j, target, copy);
            }
            else
            {
                shiftInPlace(j);
            }
        }
    }
    const auto [first, second] = ReportOf(selectedOnly, n, touched, delta > YTime(0));
    SummaryReport(first, second);
    return 0;
}

bool YFCurve::ShiftLeavesTheTickRange(bool selectedOnly, YTime delta) const
{
    // Keys are in time order: only the outermost moved key in the direction of the shift can
    // leave the range.
    const bool later = delta > YTime(0);
    const int n = mKeyCount;
    for (int k = 0; k < n; ++k)
    {
        // The scan starts at the end the keys move towards and returns at the first key that would
        // move, so exactly one sum is tested.
        const int i = later ? n - 1 - k : k;
        if (selectedOnly && !KeyGetSelected(i)) continue;
        std::int64_t shifted;
        return __builtin_add_overflow(KeyGetTime(i).Get(), delta.Get(), &shifted);
    }
    // No key would move, so nothing can leave the range and the shift is allowed.
    return false;
}

// With events off, gives the default value its change (editDefault, with the key count), then
// edits every key or the selected ones; one summary report follows.
template <class EditDefault, class EditKey>
int YFCurve::EditKeysWithSummary(bool selectedOnly, EditDefault&& editDefault, EditKey&& editKey)
{
    Hold hold(this);
    CandidateResetTime();
    mEventsOn = false;
    const int n = mKeyCount;
    Touched touched;
    // Runs once, before the keys and whether or not there are any; the callback decides from the
    // count and its own selectedOnly if the default value changes.
    editDefault(n);
    for (int i = 0; i < n; ++i)
    {
        if (selectedOnly && !KeyGetSelected(i)) continue;
        touched.Add(i);
        // Keys are edited in place without re-sorting, so editKey must leave the key time alone.
        editKey(KeyGetPtr(i));
    }
    const auto [first, second] = ReportOf(selectedOnly, n, touched);
    SummaryReport(first, second);
    return 0;
}

int YFCurve::KeyMoveValueTo(bool selectedOnly, float value)
{
    return EditKeysWithSummary(
        selectedOnly,
        [&](int n)
        {
            // The default value is set only when there are no keys to carry the value.
            if (n == 0 && !selectedOnly) SetValue(value);
        },
        [&](YFCurveKey* key) { key->SetValue(value); });
}

int YFCurve::KeyScaleValue(bool selectedOnly, float factor)
{
    return EditKeysWithSummary(
        selectedOnly,
        [&](int)
        {
            // Unlike in KeyMoveValueTo, the default value changes even when the curve has keys.
            if (!selectedOnly) SetValue(mValue * factor);
        },
        [&](YFCurveKey* key) { key->MultValue(factor); });
}

int YFCurve::KeyScaleValueAndTangeant(bool selectedOnly, float factor)
{
    return EditKeysWithSummary(
        selectedOnly,
        [&](int)
        {
            if (!selectedOnly) SetValue(mValue * factor);
        },
        [&](YFCurveKey* key)
        {
            // Scaling values and slopes by one factor stretches the shape as a whole: a rise from
            // 1 to 3 with slope 2 becomes, at factor 2, a rise from 2 to 6 with slope 4.
            key->MultValue(factor);
            key->MultTangeant(factor);
        });
}

int YFCurve::KeyScaleTangeant(bool selectedOnly, float factor)
{
    // Without keys nothing changes, not even the default value.
    return EditKeysWithSummary(
        selectedOnly,
        [&](int n)
        {
            if (!selectedOnly && n > 0) SetValue(mValue * factor);
        },
        [&](YFCurveKey* key) { key->MultTangeant(factor); });
}

// ---------------------------------------------------------------------------------------------
// Inserting another curve

void YFCurve::Insert(YFCurve* source, YTime time, float derivative, bool weighted, float weight)
{
    YFCurveTangeantInfo info;
    info.mDerivative = derivative;
    info.mWeight = weight;
    info.mWeighted = weighted;
    Insert(source, time, info);
}

void YFCurve::Insert(YFCurve* source, YTime time, YFCurveTangeantInfo info)
{
    Hold hold(this);
    Hold holdSource(source);
    if (!source || source->mKeyCount == 0) return;
    if (source == this)
    {
        // Inserting a curve into itself reads keys that the insertion moves: work from a copy.
        YFCurve copy;
        copy.CopyFrom(*this, true);
        // The source is now a different object, so this call takes the normal path and goes no
        // deeper.
        Insert(&copy, time, info);
        return;
    }
    const int n = mKeyCount;
    const int sourceCount = source->mKeyCount;
    const std::uint64_t sourceFirst = static_cast<std::uint64_t>(source->KeyGetTime(0).Get());
    // Unsigned subtraction gives the right length even where the signed one would overflow, as
    // between a far negative and a far positive time.
    const std::uint64_t sourceLength =
        static_cast<std::uint64_t>(source->KeyGetTime(sourceCount - 1).Get()) - sourceFirst;
    // Source keys landing past the end of the tick range would pile up there: refused.
    if (sourceLength > static_cast<std::uint64_t>(INT64_MAX) - static_cast<std::uint64_t>(time.Get())) return;
    // Each key keeps its exact distance from the first, which fits once the last one does.
    const auto shifted = [&](YTime t)
    {
        // With the first source key at 100 and time 500, a source key at 130 lands at 530.
        return YTime(static_cast<std::int64_t>(static_cast<std::uint64_t>(time.Get()) +
                                               (static_cast<std::uint64_t>(t.Get()) - sourceFirst)));
    };
    const long long total = static_cast<long long>(n) + sourceCount;
    CallbackEnable(false);
    // The sum is tested against INT_MAX first, so the cast cannot cut it off. Only the append path
    // depends on room; the merge path relies on the result of each KeyAdd.
    const bool room = total <= INT_MAX && ReservePages(static_cast<int>(total));
    // A time equal to that of the last key is not an append: it must go through KeyAdd, which
    // deals with a key already at that time.
    if (n == 0 || time > KeyGetTime(n - 1))
    {
        if (!room)
        {
            KeyModifyEnd(); // no memory for the keys: the curve stays as it was
            return;
        }
        for (int i = 0; i < sourceCount; ++i)
        {
            // The keys are written straight into the reserved pages beyond mKeyCount and belong to
            // the curve only once the count is raised below.
            YFCurveKey key = source->KeyGet(i);
            key.SetTime(shifted(key.GetTime()));
            *KeyGetPtr(n + i) = key;
        }
        if (n > 0)
        {
            // The first appended key must count as existing while its left tangent is set, which
            // writes into old key n - 1. On an empty curve there is no such key, and info is not
            // used.
            mKeyCount = n + 1;
            KeySetLeftDerivativeInfo(n, info);
        }
        KeyModifyEnd(static_cast<int>(total));
    }
    else
    {
        for (int i = 0; i < sourceCount; ++i)
        {
            const YFCurveKey& sourceKey = *source->KeyGetPtr(i);
            const int e = KeyAdd(shifted(sourceKey.GetTime()), sourceKey, &mFindHint);
            // A key that could not be added is skipped, and the loop goes on with the next one.
            if (e < 0) continue;
            if (e > 0)
            {
                // The tangent that spanned the gap now leaves the new key.
                const YFCurveKey& previous = *KeyGetPtr(e - 1);
                YFCurveKey& key = *KeyGetPtr(e);
                // This copy must be made before the left side of key e is set further down,
                // because that overwrites the same record in key e - 1.
                key.SetDataFloat(eNEXT_LEFT_SLOPE, previous.GetDataFloat(eNEXT_LEFT_SLOPE));
                CopyNextLeftWeight(key, previous);
                key.SetTangeantWeightMode(previous.GetTangeantWeightMode(), YFCURVE_WEIGHTED_NEXT_LEFT);
            }
            if (i == 0)
            {
                // Only the first inserted key takes the caller's tangent; the later ones bring
                // theirs from the source, where the preceding key stores the weight and its flag.
                KeySetLeftDerivativeInfo(e, info);
            }
            else
            {
                const YFCurveKey& before = *source->KeyGetPtr(i - 1);
                KeySetLeftTangeantWeight(e, before.GetDataDouble(eNEXT_LEFT_WEIGHT));
                KeySetLeftTangeantWeightedMode(
                    e, (before.GetTangeantWeightMode() & YFCURVE_WEIGHTED_NEXT_LEFT) != 0);
                KeySetLeftDerivativeInfo(e, source->KeyGetLeftDerivativeInfo(i));
            }
        }
        KeyModifyEnd();
    }
    CandidateClear();
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

// ---------------------------------------------------------------------------------------------
// Interpolation, tangent mode and display of many keys

void YFCurve::KeyTangeantSetInterpolation(bool selectedOnly, unsigned interpolation)
{
    Hold hold(this);
    CandidateResetTime();
    const unsigned wanted = interpolation & YFCURVE_INTERPOLATION_MASK;
    // Each change concerns the segment from key k to k + 1, whose right slope and next left slope
    // are both stored in key k.
    for (int k = mKeyCount - 1; k >= 0; --k)
    {
        YFCurveKey* key = KeyGetPtr(k);
        if (selectedOnly && !key->GetSelected()) continue;
        if (key->GetInterpolation() == wanted) continue;
        const bool hasNext = k + 1 < mKeyCount;
        // The slopes are measured under the old interpolation and written back under the new one,
        // so the segment keeps its end slopes where the new type uses them. The last key has no
        // segment, and its slopes stay zero.
        const float right = hasNext ? KeyGetRightDerivative(k) : 0.0f;
        const float left = hasNext ? KeyGetLeftDerivative(k + 1) : 0.0f;
        key->SetDataFloat(eRIGHT_SLOPE, 0.0f);
        key->SetDataFloat(eNEXT_LEFT_SLOPE, 0.0f);
        key->SetInterpolation(interpolation);
        key->SetTangeantVisibility(0);
        if (hasNext)
        {
            KeyGetPtr(k + 1)->SetTangeantVisibility(0);
            KeySetRightDerivative(k, right);
            KeySetLeftDerivative(k + 1, left);
        }
        CallbackAddEvent(YFCurveEvent::eKEY, k);
        if (hasNext) CallbackAddEvent(YFCurveEvent::eKEY, k + 1);
    }
}

void YFCurve::KeyTangeantSetMode(bool selectedOnly, unsigned tangeantMode)
{
    Hold hold(this);
    CandidateResetTime();
    const unsigned wanted = tangeantMode & YFCURVE_TANGEANT_MASK;
    for (int k = mKeyCount - 1; k >= 0; --k)
    {
        YFCurveKey* key = KeyGetPtr(k);
        if (selectedOnly && !key->GetSelected()) continue;
        // Keys already in the wanted mode keep their slopes and visibility and cause no event.
        if (key->GetTangeantMode() == wanted) continue;
        const bool hasNext = k + 1 < mKeyCount;
        // Unlike in KeyTangeantSetInterpolation, the right slope is also kept for the last key,
        // which has no next one.
        const float right = KeyGetRightDerivative(k);
        const float left = hasNext ? KeyGetLeftDerivative(k + 1) : 0.0f;
        key->SetDataFloat(eRIGHT_SLOPE, 0.0f);
        key->SetDataFloat(eNEXT_LEFT_SLOPE, 0.0f);
        key->SetTangeantMode(tangeantMode);
        key->SetTangeantVisibility(0);
        if (hasNext) KeyGetPtr(k + 1)->SetTangeantVisibility(0);
        KeySetRightDerivative(k, right);
        if (hasNext) KeySetLeftDerivative(k + 1, left);
        CallbackAddEvent(YFCurveEvent::eKEY, k);
        if (hasNext) CallbackAddEvent(YFCurveEvent::eKEY, k + 1);
    }
}

void YFCurve::KeyTangeantHide()
{
    for (int i = 0; i < mKeyCount; ++i)
    {
        YFCurveKey* key = KeyGetPtr(i);
        if (key->GetTangeantVisibility() != 0) key->SetTangeantVisibility(0);
    }
    // One event covers all keys and is sent even if no tangent was visible.
    CallbackAddEvent(YFCurveEvent::eSELECTION, -1);
}

} // namespace ryxsdk_600
