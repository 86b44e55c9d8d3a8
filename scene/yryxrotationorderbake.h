// YRyxRotationOrderBake: the rotation of a node that turns in an Euler order other than XYZ,
// re-expressed in one take as the Euler XYZ angles of the same turns for the length of a write (for
// a file that has no place for the order), the caller's curves put back afterwards by any road.
#pragma once

#include <deque>
#include <vector>

#include "fcurve/yfcurvenode.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxScene;

class YRyxRotationOrderBake
{
public:
    YRyxRotationOrderBake() = default;
    ~YRyxRotationOrderBake() { Restore(); }
    YRyxRotationOrderBake(const YRyxRotationOrderBake&) = delete;
    YRyxRotationOrderBake& operator=(const YRyxRotationOrderBake&) = delete;

    // At most this many samples of a take: a longer stretch is sampled every few frames.
    static constexpr int kMostSamples = 100000;

    // Whether the node shows its rotation in an Euler order other than XYZ: its first pivot set's
    // order, unless that set serves the limits only (the node then turns as Euler XYZ).
    static bool Converts(YRyxNode& node);

    // The node's rotation curves of the take (one of its own) on working copies that hold the Euler
    // XYZ angles of the turn the node shows: the values exactly, and when keyed, a key at every
    // frame of the scene's rate from the first key to the last (over the take's span too when a
    // curve repeats or goes on past its keys) and at each key: the same turn at those times. A take
    // whose rotation turns about one axis at most keeps its curves, as that turn is the same in every
    // order. False when nothing was swapped. Swaps of earlier calls stay until Restore.
    bool Bake(YRyxNode& node, YRyxTakeNode& take, YRyxScene& scene);
    // Puts the caller's curves back; nothing after the first call.
    void Restore();

private:
    // A channel whose curve the bake replaced: the caller's curve, out of the channel until
    // Restore, and the working copy put in its place.
    struct Channel
    {
        YRyxNode* node;
        YFCurveNode* channel;
        YFCurve* callers;
        YFCurve* working;
    };

    // Released last to first: channels, then takes, then nodes.
    std::deque<YRyxTakeNodeContainer::Hold> m_nodeHolds;
    std::deque<YRyxTakeNode::Hold> m_takeHolds;
    std::deque<YFCurveNode::Hold> m_channelHolds;
    std::vector<Channel> m_channels;
};

} // namespace ryxsdk_600
