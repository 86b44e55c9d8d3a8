// The rotations of nodes of another Euler order re-expressed as Euler XYZ for a write, and the
// caller's curves put back after it.
#include "scene/yryxrotationorderbake.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "fcurve/yfcurve.h"
#include "foundation/ymathutils.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{

// The Euler XYZ angles of the turn the angles give in the order, of the triplets that give it
// the one nearest to near. With exact, a turn about one axis at most, the same in every order,
// keeps its angles as they are (a sample of a curve does not: it follows the samples before it).
void ToEulerXYZ(const double* angles, ERotationOrder order, const double* near, double* out, bool exact)
{
    if (exact && (angles[0] != 0.0) + (angles[1] != 0.0) + (angles[2] != 0.0) <= 1)
    {
        std::copy(angles, angles + 3, out);
        return;
    }
    YgeRMatrix rotation;
    YPTRotationOrder{2 * int(order)}.V2M(rotation, YgeRVector{angles[0], angles[1], angles[2], 0.0});
    double xyz[3];
    YmRtoVXYZ(xyz, rotation.mData);
    YVNGetContinuousRotation(out, xyz, near, YmEulerAxis[0]);
}

// The value of the curve at the time: the key's own where one lies there, else the evaluation.
double ValueAt(YFCurve& curve, YTime time, int& hint)
{
    const int count = curve.KeyGetCount();
    if (count == 0) return curve.GetValueD();
    const double at = curve.KeyFind(time, &hint);
    if (at >= 0.0 && at < double(count) && at == std::floor(at) && curve.KeyGetTime(int(at)) == time)
        return curve.KeyGetValueD(int(at));
    return curve.Evaluate(time, &hint);
}

// One frame at the scene's rate, in the ticks of its time mode (30 frames per second for a mode
// the time table has no frame for).
YTime FramePeriod(YRyxScene& scene)
{
    const YTime::ETimeMode mode =
        scene.GetGlobalTimeSettings() ? scene.GetGlobalTimeSettings()->GetTimeMode() : YTime::eModeGlobal;
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, mode);
    if (period.Get() <= 0) period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period;
}

// The times a take is keyed at: its keys, and the frames from the first key to the last, or over
// the take's span too when a curve goes on changing past its keys (every few frames when there would
// be more than the bake takes).
std::vector<YTime> SampleTimes(YFCurve* const curves[3], const YTimeSpan* span, YTime period)
{
    std::set<int64_t> times;
    bool extrapolates = false;
    for (int c = 0; c < 3; ++c)
    {
        for (int k = 0; k < curves[c]->KeyGetCount(); ++k)
            times.insert(curves[c]->KeyGetTime(k).Get());
        extrapolates = extrapolates || (curves[c]->KeyGetCount() > 1 &&
                                        (curves[c]->GetPreExtrapolation() != YFCURVE_EXTRAPOLATION_CONSTANT ||
                                         curves[c]->GetPostExtrapolation() != YFCURVE_EXTRAPOLATION_CONSTANT));
    }
    if (times.empty()) return {};
    int64_t first = *times.begin();
    int64_t last = *times.rbegin();
    if (extrapolates && span != nullptr && span->GetStart() <= span->GetStop())
    {
        first = std::min(first, span->GetStart().Get());
        last = std::max(last, span->GetStop().Get());
        times.insert(span->GetStart().Get());
        times.insert(span->GetStop().Get());
    }
    // In long double: a stretch from one end of the tick range to the other does not overflow.
    const int64_t step = period.Get();
    const long double firstFrame = std::ceil((long double)first / (long double)step);
    const long double lastFrame = std::floor((long double)last / (long double)step);
    const long double frames = lastFrame - firstFrame + 1.0L;
    const long double room = std::max((long double)YRyxRotationOrderBake::kMostSamples - (long double)times.size(), 1.0L);
    const long double every = frames <= room ? 1.0L : std::ceil(frames / room);
    for (long double f = firstFrame; f <= lastFrame; f += every)
        times.insert((int64_t)(f * (long double)step));
    std::vector<YTime> out;
    out.reserve(times.size());
    for (int64_t t : times)
        out.push_back(YTime(t));
    return out;
}

} // namespace

bool YRyxRotationOrderBake::Converts(YRyxNode& node)
{
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eSourceSet, order);
    return order > eEulerXYZ && order <= eEulerZYX && !node.GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet);
}

bool YRyxRotationOrderBake::Bake(YRyxNode& node, YRyxTakeNode& take, YRyxScene& scene)
{
    if (!Converts(node) || node.IsDestroyPending()) return false;
    YFCurveNode* root = take.GetYFCurveNode();
    YFCurveNode* rotation = root != nullptr ? root->FindRecursive("R") : nullptr;
    if (rotation == nullptr) return false;
    YFCurveNode* axes[3] = {};
    YFCurve* curves[3] = {};
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c)
    {
        axes[c] = rotation->FindRecursive(kAxes[c]);
        curves[c] = axes[c] != nullptr ? axes[c]->FCurveGet() : nullptr;
        if (curves[c] == nullptr) return false;
    }
    // A turn about one axis at most, at the values and at every key, is the same in every order.
    int turning = 0;
    for (int c = 0; c < 3; ++c)
    {
        bool turns = curves[c]->GetValueD() != 0.0;
        for (int k = 0; k < curves[c]->KeyGetCount() && !turns; ++k)
            turns = curves[c]->KeyGetValueD(k) != 0.0;
        turning += turns ? 1 : 0;
    }
    if (turning <= 1) return false;

    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eSourceSet, order);
    const YRyxTakeInfo* info =
        &take == node.GetDefaultTakeNode() ? nullptr : scene.GetTakeInfo(YString(take.GetName()));
    const YTimeSpan* span = info != nullptr ? &info->mLocalTimeSpan : nullptr;
    const std::vector<YTime> times = SampleTimes(curves, span, FramePeriod(scene));
    const int count = int(times.size());
    // The working curves are made whole before anything calls out: copies have no listeners.
    struct Working
    {
        YFCurve* curves[3] = {};
        ~Working()
        {
            for (YFCurve* curve : curves)
                if (curve != nullptr) curve->Destroy();
        }
    } working;
    for (int c = 0; c < 3; ++c)
        working.curves[c] = curves[c]->NewCopy();
    double values[3] = {curves[0]->GetValueD(), curves[1]->GetValueD(), curves[2]->GetValueD()};
    double converted[3];
    ToEulerXYZ(values, order, values, converted, true);
    for (int c = 0; c < 3; ++c)
        working.curves[c]->SetValue(converted[c]);
    if (count > 0)
    {
        for (YFCurve* curve : working.curves)
        {
            curve->KeyClear();
            if (!curve->KeyModifyBegin(count))
            {
                curve->KeyModifyEnd(0);
                throw std::bad_alloc();
            }
        }
        int hints[3] = {-1, -1, -1};
        double previous[3] = {};
        for (int i = 0; i < count; ++i)
        {
            for (int c = 0; c < 3; ++c)
                values[c] = ValueAt(*curves[c], times[size_t(i)], hints[c]);
            // Near the user's own angles at first, then near the sample before: no turn of 360
            // between two keys.
            ToEulerXYZ(values, order, i == 0 ? values : previous, converted, false);
            std::copy(converted, converted + 3, previous);
            for (int c = 0; c < 3; ++c)
                working.curves[c]->KeySet(i, times[size_t(i)], converted[c]);
        }
        for (YFCurve* curve : working.curves)
        {
            curve->KeyModifyEnd(count);
            curve->SetPreExtrapolation(YFCURVE_EXTRAPOLATION_CONSTANT);
            curve->SetPostExtrapolation(YFCURVE_EXTRAPOLATION_CONSTANT);
        }
    }
    m_nodeHolds.emplace_back(&node);
    m_takeHolds.emplace_back(&take);
    for (YFCurveNode* axis : axes)
        m_channelHolds.emplace_back(axis);
    m_channels.reserve(m_channels.size() + 3);
    // Each swap calls out: a node destroyed meanwhile, or a channel a listener emptied, takes no more.
    bool swapped = false;
    for (int c = 0; c < 3; ++c)
    {
        YFCurve* callers = axes[c]->FCurveGet();
        if (node.IsDestroyPending() || callers == nullptr) continue;
        YFCurve* curve = std::exchange(working.curves[c], nullptr);
        m_channels.push_back({&node, axes[c], callers, curve});
        axes[c]->FCurveSet(curve, false);
        swapped = true;
    }
    return swapped;
}

void YRyxRotationOrderBake::Restore()
{
    std::vector<Channel> channels;
    channels.swap(m_channels);
    for (Channel& channel : channels)
    {
        // A channel whose node went, or whose curve a call-out replaced, keeps what it has.
        if (channel.node->IsDestroyPending() || channel.channel->FCurveGet() != channel.working)
            channel.callers->Destroy();
        else
            channel.channel->FCurveSet(channel.callers, true);
    }
    m_channels.clear();
    m_channelHolds.clear();
    m_takeHolds.clear();
    m_nodeHolds.clear();
}

} // namespace ryxsdk_600
