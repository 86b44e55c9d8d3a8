// YFCurveFilterKeySync: the key-count and key-time query and the synchronisation of a group of
// curves, key by key or one curve at a time with its tail set aside.
#include "fcurve/yfcurvefilterkeysync.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ryxsdk_600
{

namespace
{

constexpr const char* kNothingChanged = "KeySyncFilter, No key were changed by filter.";
constexpr const char* kTooManyCurves = "KeySyncFilter, Curve count is too mush. No support above 20 curves..";
constexpr const char* kCountDiffers = "KeySyncFilter, Key count is different in the Curves to be filtered.";
constexpr const char* kNotSynchronized = "KeySyncFilter, keys are not synchronized.";
// Keys that could not have their memory leave the curves not all synchronised.
constexpr int kKeySyncOutOfMemory = 3;

// Index of the first key strictly later than the time (the key count when none). A key exactly at
// the time is passed over, so that the key after it is still found.
int FirstKeyAfter(YFCurve& curve, YTime time, int* hint)
{
    const int n = curve.KeyGetCount();
    if (n == 0) return 0;
    int j = static_cast<int>(std::ceil(curve.KeyFind(time, hint)));
    while (j < n && !(curve.KeyGetTime(j) > time))
        ++j;
    return j;
}

// The times to synchronise: from the span start, each time the earliest key of any curve strictly
// after the previous time plus one tick, up to the span stop. Calls at(t) for each.
template <class AtTime>
void SweepTimes(const std::vector<YFCurve*>& curves, YTime start, YTime stop, AtTime at)
{
    std::vector<int> hints(curves.size(), -1);
    YTime t = start <= YTime::kMinusInfinity ? YTime::kMinusInfinity : YTimeSubSat(start, YTime(1));
    while (stop > t)
    {
        YTime next = YTime::kPlusInfinity;
        for (std::size_t c = 0; c < curves.size(); ++c)
        {
            YFCurve& curve = *curves[c];
            const int j = FirstKeyAfter(curve, t, &hints[c]);
            if (j < curve.KeyGetCount() && curve.KeyGetTime(j) < next) next = curve.KeyGetTime(j);
        }
        if (next == YTime::kPlusInfinity || next > stop) break;
        t = next;
        at(t);
        // next lies below plus infinity: one tick more cannot wrap.
        t = t + YTime(1);
    }
}

// A key at the time, shaped like the curve around it, with the value of the curve's copy there;
// false when it could not be added (no memory).
bool KeyAt(YFCurve& curve, YFCurve& copy, YTime time, int* searchHint, int* evaluateHint)
{
    const int index = curve.KeyInsert(time, searchHint);
    if (index < 0 || index >= curve.KeyGetCount()) return false;
    curve.KeySetValue(index, copy.Evaluate(time, evaluateHint));
    return true;
}

// All the times into one curve, keeping kWindow keys above the added key in place and the rest of
// the tail aside. Before the first key the evaluation reads the whole curve through its
// extrapolation, so every key is in place for such a time. False when a key could not be added.
bool KeyEachTime(YFCurve& curve, YFCurve& copy, const std::vector<YTime>& times)
{
    bool all = true;
    int searchHint = -1;
    int evaluateHint = -1;
    int findHint = -1;
    YFCurve::KeyAside tail(curve);
    for (const YTime t : times)
    {
        bool exact = false;
        if (curve.KeyGetCount() == 0 || t < curve.KeyGetTime(0))
        {
            tail.Restore();
        }
        else
        {
            const int after = FirstKeyAfter(curve, t, &findHint);
            if (curve.KeyGetCount() - after > 2 * YFCurve::KeyAside::kWindow)
                tail.SetAsideFrom(after + YFCurve::KeyAside::kWindow);
            tail.BringBackAfter(t);
            exact = after > 0 && curve.KeyGetTime(after - 1) == t;
        }
        // A new key needs room in the whole curve, as when no key is aside; without it the
        // insertion fails in the same way on the whole curve.
        if (!exact && !tail.IsEmpty() && !tail.Reserve(tail.GetCount() + 1)) tail.Restore();
        if (!KeyAt(curve, copy, t, &searchHint, &evaluateHint)) all = false;
    }
    return all;
}

} // namespace

YFCurveFilterKeySync::YFCurveFilterKeySync()
    : YFCurveFilter(kYFCurveFilterKeySyncName, kYFCurveFilterKeySyncMessages,
                    static_cast<int>(std::size(kYFCurveFilterKeySyncMessages)))
{
    YFCurveFilter::Reset();
}

void YFCurveFilterKeySync::RefuseSingleCurve()
{
    mError.SetLastError(1, kNothingChanged);
}

bool YFCurveFilterKeySync::ChildCurves(YFCurveNode& node, std::vector<YFCurve*>& curves)
{
    const int n = node.GetCount();
    if (n > kMaxCurves)
    {
        mError.SetLastError(4, kTooManyCurves);
        return false;
    }
    // A child without a curve has no keys to give or take.
    for (int i = 0; i < n; ++i)
        if (YFCurveNode* child = node.Get(i))
            if (YFCurve* curve = child->FCurveGet()) curves.push_back(curve);
    return true;
}

bool YFCurveFilterKeySync::NeedApply(YFCurveNode& node, bool)
{
    std::vector<YFCurve*> curves;
    if (!ChildCurves(node, curves)) return false;
    return NeedApply(curves.data(), static_cast<int>(curves.size()));
}

bool YFCurveFilterKeySync::NeedApply(YFCurve** curves, int count)
{
    std::vector<YFCurve*> group;
    for (int i = 0; i < count; ++i)
        if (curves[i]) group.push_back(curves[i]);
    if (group.empty()) return false;
    const int n = group[0]->KeyGetCount();
    for (YFCurve* curve : group)
        if (curve->KeyGetCount() != n)
        {
            mError.SetLastError(2, kCountDiffers);
            return true;
        }
    for (int j = 0; j < n; ++j)
        for (YFCurve* curve : group)
            if (curve->KeyGetTime(j) != group[0]->KeyGetTime(j))
            {
                mError.SetLastError(3, kNotSynchronized);
                return true;
            }
    return false;
}

bool YFCurveFilterKeySync::NeedApply(YFCurve&)
{
    RefuseSingleCurve();
    return false;
}

bool YFCurveFilterKeySync::Apply(YFCurveNode& node, bool)
{
    std::vector<YFCurve*> curves;
    if (!ChildCurves(node, curves)) return false;
    return Apply(curves.data(), static_cast<int>(curves.size()));
}

bool YFCurveFilterKeySync::Apply(YFCurve** curves, int count)
{
    return Synchronize(curves, count, false);
}

bool YFCurveFilterKeySync::Apply(YFCurve&)
{
    RefuseSingleCurve();
    return false;
}

bool YFCurveFilterKeySync::Synchronize(YFCurve** curves, int count, bool keyByKey)
{
    if (count > kMaxCurves)
    {
        mError.SetLastError(4, kTooManyCurves);
        return false;
    }
    if (count <= 1)
    {
        RefuseSingleCurve();
        return false;
    }
    std::vector<YFCurve*> group;
    for (int i = 0; i < count; ++i)
        if (curves[i]) group.push_back(curves[i]);

    int maxCount = 0;
    for (YFCurve* curve : group)
        maxCount = std::max(maxCount, curve->KeyGetCount());
    // The brackets opened close and the copies go on every way out, a failed allocation included.
    struct Brackets
    {
        std::vector<YFCurve*>& group;
        std::vector<YFCurve*> opened;
        std::vector<YFCurve*> copies;
        ~Brackets()
        {
            // A listener hearing one curve's closing event may destroy another curve of the group.
            YFCurveWatch watch;
            if (YFCurveAnyHeard(opened.data(), static_cast<int>(opened.size())))
                for (YFCurve* curve : opened)
                    watch.Watch(curve);
            for (YFCurve* curve : opened)
                if (!watch.IsDestroyed(curve)) curve->KeyModifyEnd();
            for (auto it = copies.rbegin(); it != copies.rend(); ++it)
                (*it)->Destroy();
        }
    } brackets{group, {}, {}};
    brackets.opened.reserve(group.size());
    brackets.copies.reserve(group.size());
    bool whole = true;
    for (YFCurve* curve : group)
    {
        (void)curve->KeyModifyBegin(maxCount); // room ahead: each insertion checks its own
        brackets.opened.push_back(curve);
        brackets.copies.push_back(curve->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity));
        // A copy without the memory for its keys would give the curve wrong values.
        if (brackets.copies.back()->KeyGetCount() != curve->KeyGetCount()) whole = false;
    }
    if (!whole) return FailOutOfMemory(kKeySyncOutOfMemory);
    std::vector<YFCurve*>& copies = brackets.copies;

    // Nothing calls out until the bulk edits end: each curve's keys depend only on its own copy
    // and on the times, which are the keys of the copies.
    bool added = true;
    if (keyByKey)
    {
        std::vector<int> searchHints(group.size(), -1);
        std::vector<int> evaluateHints(group.size(), -1);
        SweepTimes(group, GetStartTime(), GetStopTime(),
                   [&](YTime t)
                   {
                       for (std::size_t c = 0; c < group.size(); ++c)
                           if (!KeyAt(*group[c], *copies[c], t, &searchHints[c], &evaluateHints[c])) added = false;
                   });
    }
    else
    {
        std::vector<YTime> times;
        SweepTimes(copies, GetStartTime(), GetStopTime(), [&](YTime t) { times.push_back(t); });
        for (std::size_t c = 0; c < group.size(); ++c)
            if (!KeyEachTime(*group[c], *copies[c], times)) added = false;
    }
    // Keys that could not be added leave the curves unsynchronised, each with its own shape.
    return added || FailOutOfMemory(kKeySyncOutOfMemory);
}

} // namespace ryxsdk_600
