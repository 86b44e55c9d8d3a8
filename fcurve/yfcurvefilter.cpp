// YFCurveFilter: span, error, the key range of a curve in the span and the common node recursion
// and array loop; the curve watch and the key tail the filters work with.
#include "fcurve/yfcurvefilter.h"

#include <algorithm>

namespace ryxsdk_600
{

namespace
{

// Reaches the key count and page reservation of a curve for the key tail.
struct KeyStoreAccess : YFCurve
{
    static int& Count(YFCurve& curve) { return curve.*(&KeyStoreAccess::mKeyCount); }
    static bool Reserve(YFCurve& curve, int n) { return (curve.*(&KeyStoreAccess::ReservePages))(n); }
};

// The children first (when recursive), in index order, then the node's own curve. The count is
// read again after each child: a callback may add or remove children.
template <class Child, class Own> void VisitNode(YFCurveNode& node, bool recursive, Child child, Own own)
{
    if (recursive)
        for (int i = 0; i < node.GetCount(); ++i)
            if (YFCurveNode* next = node.Get(i)) child(*next);
    if (YFCurve* curve = node.FCurveGet()) own(*curve);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filter base

YFCurveFilter::YFCurveFilter(const char* name, const char* const* messages, int count)
    : mError(messages, count), mName(name), mStart(0), mStop(0)
{
}

YFCurveFilter::~YFCurveFilter() = default;

void YFCurveFilter::Reset()
{
    mStart = YTime::kMinusInfinity;
    mStop = YTime::kPlusInfinity;
}

void YFCurveFilter::UpdateProgressInformation(YTime, YTime) {}

// The node and array forms answer true whatever the single calls answer: they exist to visit.
bool YFCurveFilter::NeedApply(YFCurveNode& node, bool recursive)
{
    NodeHold hold(&node);
    VisitNode(node, recursive, [&](YFCurveNode& child) { NeedApply(child, recursive); },
              [&](YFCurve& curve)
              {
                  YFCurve* one[1] = {&curve};
                  NeedApply(one, 1);
              });
    return true;
}

bool YFCurveFilter::NeedApply(YFCurve** curves, int count)
{
    for (int i = 0; i < count; ++i)
        if (curves[i]) NeedApply(*curves[i]);
    return true;
}

bool YFCurveFilter::NeedApply(YFCurve&)
{
    return true;
}

bool YFCurveFilter::Apply(YFCurveNode& node, bool recursive)
{
    NodeHold hold(&node);
    VisitNode(node, recursive, [&](YFCurveNode& child) { Apply(child, recursive); },
              [&](YFCurve& curve) { Apply(curve); });
    return true;
}

bool YFCurveFilter::Apply(YFCurve** curves, int count)
{
    // A listener called by one curve's edit may destroy a later curve of the array.
    YFCurveWatch watch;
    YFCurveWatch* const outer = mWatch;
    if (YFCurveAnyHeard(curves, count))
    {
        for (int i = 0; i < count; ++i)
            watch.Watch(curves[i]);
        mWatch = &watch;
    }
    for (int i = 0; i < count; ++i)
        if (curves[i] && !watch.IsDestroyed(curves[i])) Apply(*curves[i]);
    mWatch = outer;
    return true;
}

int YFCurveFilter::GetStartKey(YFCurve& curve)
{
    if (curve.KeyGetCount() == 0) return -1;
    const YTime t = std::max(mStart, curve.KeyGetTime(0));
    const double before = curve.KeyFind(t) - 1.0;
    return static_cast<int>(before >= 0.0 ? before : 0.0);
}

int YFCurveFilter::GetStopKey(YFCurve& curve)
{
    const int n = curve.KeyGetCount();
    if (n == 0) return -1;
    const YTime t = std::min(mStop, curve.KeyGetTime(n - 1));
    return static_cast<int>(curve.KeyFind(t)) + 1;
}

bool YFCurveFilter::IsHeard(const YFCurve& curve) const
{
    const int own = mWatch ? mWatch->GetRegistrations(&curve) : 0;
    return curve.CallbackGetCount() > own;
}

bool YFCurveAnyHeard(YFCurve* const* curves, int count)
{
    for (int i = 0; i < count; ++i)
        if (curves[i] && curves[i]->CallbackGetCount() > 0) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Watch

YFCurveWatch::~YFCurveWatch()
{
    for (auto& [curve, registrations] : mRegistrations)
        if (!IsDestroyed(curve))
            for (int i = 0; i < registrations; ++i)
                curve->CallbackUnregister(&Heard, this);
}

void YFCurveWatch::Watch(YFCurve* curve)
{
    if (!curve || IsDestroyed(curve)) return;
    curve->CallbackRegister(&Heard, this);
    ++mRegistrations[curve];
}

int YFCurveWatch::GetRegistrations(const YFCurve* curve) const
{
    const auto it = mRegistrations.find(const_cast<YFCurve*>(curve));
    return it == mRegistrations.end() ? 0 : it->second;
}

void YFCurveWatch::Heard(YFCurve* curve, YFCurveEvent* event, void* data)
{
    if (event->mType & YFCurveEvent::eDESTROY) static_cast<YFCurveWatch*>(data)->mDestroyed.insert(curve);
}

// ---------------------------------------------------------------------------------------------
// Key tail

void YFCurveKeyTail::SetAsideFrom(int index)
{
    int& count = KeyStoreAccess::Count(mCurve);
    index = std::max(index, 0);
    for (int i = count - 1; i >= index; --i)
        mAside.push_back(*mCurve.KeyGetPtr(i));
    count = std::min(count, index);
}

void YFCurveKeyTail::BringBackAfter(YTime time)
{
    int& count = KeyStoreAccess::Count(mCurve);
    while (!mAside.empty() && (count < kWindow || !(mCurve.KeyGetTime(count - kWindow) > time)))
    {
        // The pages of the keys set aside stay allocated: Reserve only confirms them.
        if (!KeyStoreAccess::Reserve(mCurve, count + 1)) return;
        *mCurve.KeyGetPtr(count) = mAside.back();
        mAside.pop_back();
        ++count;
    }
}

void YFCurveKeyTail::Restore()
{
    BringBackAfter(YTime::kPlusInfinity);
}

bool YFCurveKeyTail::Reserve(int n)
{
    return KeyStoreAccess::Reserve(mCurve, n);
}

} // namespace ryxsdk_600
