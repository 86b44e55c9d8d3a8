// YFCurveFilter: span, error, the key range of a curve in the span and the common node recursion
// and array loop; the curve watch.
#include "fcurve/yfcurvefilter.h"

#include "objectmodel/ydatatypes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace ryxsdk_600
{

namespace
{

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
    YFCurveNode::Hold hold(&node);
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
    YFCurveNode::Hold hold(&node);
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

bool YFCurveFilter::ApplyToRotationCurves(YFCurve* const* curves)
{
    // Held: a listener of one curve may destroy any of them while the node form works.
    const YFCurve::Hold hold0(curves[0]), hold1(curves[1]), hold2(curves[2]);
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    auto* node = new YFCurveNode("R", "R", nullptr, YFCurveNode::eLAYER_EULER_ROTATION);
    const YFCurveNode::Hold holdNode(node);
    // The curves go back out of the node on every way out, a failed allocation included: the
    // node must not take them with it.
    struct Release
    {
        YFCurveNode* node;
        ~Release()
        {
            for (int k = 0; k < node->GetCount(); ++k)
                if (YFCurveNode* child = node->Get(k)) child->FCurveSet(nullptr, false);
            node->Destroy();
        }
    } release{node};
    for (int k = 0; k < 3; ++k)
    {
        auto* child = new YFCurveNode(kAxes[k], kAxes[k], YDataTypeNumber::DataType);
        node->Add(child);
        child->FCurveSet(curves[k], false);
    }
    return Apply(*node, true);
}

namespace
{
// The curves of the tree, children first in index order, then the node's own.
void TreeCurves(YFCurveNode& node, std::vector<YFCurve*>& curves)
{
    for (int i = 0; i < node.GetCount(); ++i)
        if (YFCurveNode* child = node.Get(i)) TreeCurves(*child, curves);
    if (YFCurve* curve = node.FCurveGet()) curves.push_back(curve);
}
} // namespace

YFCurveNode* YFCurveFilter::CloneOrNull(YFCurveNode& node)
{
    try
    {
        return node.Clone(false);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool YFCurveFilter::ReplaceOrKeep(YFCurveNode& node, YFCurveNode& source, YTime start, YTime stop)
{
    const YFCurveNode::Hold hold(&node);
    YFCurveNode* result = CloneOrNull(node);
    if (!result) return false;
    const YFCurveNode::Hold holdResult(result);
    struct DestroyResult
    {
        YFCurveNode* result;
        ~DestroyResult() { result->Destroy(); }
    } destroyResult{result};
    std::vector<YFCurve*> targets;
    std::vector<YFCurve*> made;
    TreeCurves(node, targets);
    TreeCurves(*result, made);
    if (targets.size() != made.size()) return false;
    // A copy without the memory for its keys holds fewer of them.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (made[i]->KeyGetCount() != targets[i]->KeyGetCount()) return false;
    // The replacement adds keys without a result of its own: a refused room shows in the count.
    const unsigned refusals = YFCurveKeyRoomRefusals();
    result->Replace(&source, start, stop, false, true);
    if (YFCurveKeyRoomRefusals() != refusals) return false;
    std::vector<std::unique_ptr<YFCurve::Hold>> holds;
    holds.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        holds.push_back(std::make_unique<YFCurve::Hold>(targets[i]));
        if (!targets[i]->KeyReserve(made[i]->KeyGetCount())) return false;
    }
    // With the room had, each copy keeps all of its keys; a listener may destroy a later curve.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (!targets[i]->IsDestroyPending()) targets[i]->CopyFrom(*made[i], true);
    return YFCurveKeyRoomRefusals() == refusals;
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

} // namespace ryxsdk_600
