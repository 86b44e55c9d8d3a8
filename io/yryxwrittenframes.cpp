// What a writer of frames keeps of a scene's time.
#include "io/yryxwrittenframes.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "objectmodel/yryxuserproperty.h"
#include "foundation/yhelpers.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// True when the node's current take keys a transform channel between the frames.
bool KeyedBetween(YRyxNode& node, YTime first, YTime period, YTime last)
{
    // A node without a current take, or whose current take is its default take node, counts as not
    // keyed; its curves are not looked at.
    YRyxTakeNode* take = node.GetCurrentTakeNode();
    if (!take || take == node.GetDefaultTakeNode()) return false;
    // The tolerance is a thousandth of a period in whole time units: 2000 units give 2. Integer
    // division makes it 0 for periods under 1000 units, and then only a key exactly on a frame
    // counts as on it.
    const int64_t near = period.Get() / 1000;
    for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                           take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                           take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()})
        for (int k = 0, count = curve ? curve->KeyGetCount() : 0; k < count; ++k)
        {
            const YTime time = curve->KeyGetTime(k);
            // keys outside the frames are another line's
            if (time < YTimeSubSat(first, YTime(near)) || time > YTimeAddSat(last, YTime(near))) continue;
            // from the nearer frame
            int64_t within = (time.Get() - first.Get()) % period.Get();
            // The remainder takes the sign of the dividend, so a key just before first comes out
            // negative. With a period of 1000 and a key 1 unit early, -1 becomes 999; the nearer
            // frame is then 1 unit away, within the tolerance, and the key counts as on the frame.
            if (within < 0) within += period.Get();
            if (std::min(within, period.Get() - within) > near) return true;
        }
    return false;
}

} // namespace

std::vector<YRyxNode*> YRyxNodesKeyedBetweenFrames(const std::vector<YRyxNode*>& nodes, YTime first, YTime period,
                                                   YTime last)
{
    std::vector<YRyxNode*> found;
    // This also keeps the remainder in KeyedBetween from dividing by zero.
    if (period.Get() <= 0) return found;
    // each node and ancestor looked at once: whether it or a node above it is keyed between
    std::unordered_map<const YRyxNode*, bool> moves;
    const auto movesAt = [&](YRyxNode* node)
    {
        std::vector<YRyxNode*> open;
        // The climb stops at the first ancestor already answered, so nodes sharing a parent do not
        // walk the shared part of the tree again.
        for (YRyxNode* at = node; at && !moves.count(at); at = at->GetParent())
            open.push_back(at);
        // Answers are filled in from the topmost open node down, since each one reads its
        // parent's. Going upwards, moves[parent] would insert a false for a parent not yet looked
        // at.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
        {
            YRyxNode* parent = (*it)->GetParent();
            // Below a moving parent the node's own curves are not searched: the answer is already
            // true.
            moves[*it] = (parent && moves[parent]) || KeyedBetween(**it, first, period, last);
        }
        return moves[node];
    };
    // Null entries are dropped, and a node listed twice is found twice, the second time straight
    // from the map.
    for (YRyxNode* node : nodes)
        if (node && movesAt(node)) found.push_back(node);
    return found;
}

std::string YRyxListedNodeNames(const std::vector<YRyxNode*>& nodes)
{
    std::string names;
    for (YRyxNode* node : nodes)
    {
        // Skipping before the separator is added keeps a null entry from leaving a stray ", ".
        if (!node) continue;
        const YString name = node->GetNameWithoutNameSpacePrefix();
        names += (names.empty() ? "" : ", ") + YQuotedName(name.ToChars(), name.GetLen());
    }
    return names;
}

std::string YRyxUnwrittenPosesLine(const char* format, YRyxScene& scene)
{
    std::string names;
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (const YRyxPose* pose = scene.GetPose(i))
        {
            const YString name = pose->GetNameWithoutNameSpacePrefix();
            names += (names.empty() ? "" : ", ") + YQuotedName(name.ToChars(), name.GetLen());
        }
    // Empty text means there is nothing to report.
    if (names.empty()) return std::string();
    return std::string(format) + " files hold none of the scene's poses: " + names + " do not come back.\n";
}

std::string YRyxUnwrittenUserPropertiesLine(const char* format, YRyxScene& scene)
{
    // The nodes below the root, parents first, walked with a list of their own: no recursion.
    std::vector<YRyxNode*> owners, pending;
    if (YRyxNode* root = scene.GetRootNode()) pending.push_back(root);
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        // Only nodes below the root are named; user properties of the root itself are passed over.
        if (node != scene.GetRootNode() && node->GetPropertyCount(YRyxUserProperty::eUser) > 0) owners.push_back(node);
        // Children go on the list last to first, because the list is taken from its end: with
        // children A and B, A and everything below it come out before B.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    if (owners.empty()) return std::string();
    return std::string(format) + " files hold no user properties: those of " + YRyxListedNodeNames(owners) +
           " do not come back.\n";
}

std::string YRyxTimeModeText(YTime::ETimeMode mode)
{
    const char* name = YTime_GetTimeModeName(mode);
    // The mode's number comes first either way; the frame rate stands in when the mode's name is
    // null or empty.
    return std::to_string(int(mode)) + " (" +
           (name && *name ? std::string(name) : YRyxFrameRateText(YTime::GetFrameRate(mode)) + " frames per second") + ")";
}

std::string YRyxFrameRateText(double rate)
{
    // The shortest text of a double takes at most 24 characters, so 32 hold any rate.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, rate);
    // to_chars writes no terminating zero, so the string is built from the range it filled; on an
    // error the range is empty.
    return std::string(text, written.ec == std::errc() ? written.ptr : text);
}

} // namespace ryxsdk_600
