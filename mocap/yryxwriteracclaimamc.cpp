// The AMC writer: the scene's animation as the DOF values of the skeleton in the options.
#include "mocap/yryxwriteracclaimamc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

int FrameNumber(int64_t first, int i)
{
    return int(std::clamp<int64_t>(first + i, -2147483647, 2147483647));
}

} // namespace

YRyxWriterAcclaimAmc::YRyxWriterAcclaimAmc(YRyxSdkManager& manager) : YRyxAcclaimWriter(manager) {}

YRyxWriterAcclaimAmc::~YRyxWriterAcclaimAmc() = default;

bool YRyxWriterAcclaimAmc::Write(YRyxScene& scene, YStreamOptions* given)
{
    YRyxNode* root = BeginWrite(scene, given, true);
    if (!root) return false;
    YStreamOptionsMotion& options = *YRyxAcclaimMotionOptions(given, true);
    YPlugHold holdOptions(&options);
    YPlugHold holdSkeleton(options.GetASFScene());
    auto* skeleton = static_cast<YRyxAsfScene*>(options.GetASFScene());

    // The bones read the curves of these nodes' current takes: nodes and takes stay while the
    // progress callback runs, and a node it destroys stops the write.
    YRyxWrittenNodes written(root);
    written.AddTree(root);
    // From the global position, every frame holds the state of the root's ancestors too.
    const bool fromGlobal = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    if (fromGlobal) written.AddWithAncestors(root->GetParent());
    std::vector<std::unique_ptr<YRyxTakeNode::Hold>> takeHolds;
    std::vector<YRyxNode*> stack{root};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
            takeHolds.push_back(std::make_unique<YRyxTakeNode::Hold>(take));
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    YRyxExportFrames frames;
    if (!YRyxExportFramesOf(*this, scene, options, frames) || !YRyxRefuseUnnumberedFrames(*this, "AMC", frames, 0))
        return false;
    if (!YRyxRefuseUnwritableTreeNumbers(*this, root, frames.period)) return false;
    // What the file leaves out, from the user's curves, which the bake swaps out.
    const std::vector<YRyxNode*> tree = YRyxTreeInOrder(root);
    const YString unkept =
        YRyxAcclaimRootNameText("AMC", root) +
        (fromGlobal
             ? YString()
             : YRyxUnplacedSkeletonText("AMC", root, tree, frames.start, frames.period, frames.count)) +
        YRyxKeysOutsideText("AMC", tree, frames.start, frames.start + frames.period * (frames.count - 1)) +
        YRyxFramesTimeText("AMC", scene, tree, frames, frames.rate) + YRyxOtherTakesText("AMC", scene) +
        YRyxUnwrittenSceneText("AMC", scene);
    // The frames come from the animation with the pivots baked in; the scene gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    const YString unscaled =
        YRyxUnscaledJointsText("AMC", bake.FoldScaling(frames.start, frames.period, frames.count));
    if (root->IsDestroyPending() || !skeleton->MergeRYXToASF(root))
    {
        m_error.SetLastError(eUnidentifiedError, root->IsDestroyPending()
                                                     ? "The root node to write was destroyed."
                                                     : "The skeleton in the options has no root: write the "
                                                       "ASF file first.");
        return false;
    }
    if (const char* stopped = written.Stopped())
    {
        skeleton->ClearCurveNodes();
        m_error.SetLastError(eUnidentifiedError, stopped);
        return false;
    }
    const int n = frames.count;
    const YTime start = frames.start;
    const double rate = frames.rate;
    const YTime period = frames.period;
    const double firstFrame = std::floor(start.GetSecondDouble() * rate + 0.5);
    const int first = firstFrame > 2147483647.0 ? 2147483647 : firstFrame < -2147483647.0 ? -2147483647 : int(firstFrame);
    const YStreamProgressCallback progress = options.ProgressCallback;
    // Unset (-1) counts as on.
    const bool range = options.GetOption(YStreamOptionsMotion::eExportFrameRange) != 0;
    m_file->WriteHeader(skeleton, options.GetOption(YStreamOptionsMotion::eExportFrameRate) != 0, rate, range,
                        first, int(std::min<int64_t>(int64_t(first) + n - 1, 2147483647)));
    // The range line places the frames numbered from 1; without it the numbers count from the
    // take's start, which the reader places frame 1 at.
    const int64_t numbered = range ? 0 : first;
    YTime time = start;
    for (int i = 1; i <= n; ++i)
    {
        if (progress)
        {
            progress(nullptr, "Writing AMC animation frames", float(i) * 100.0f / float(n));
            if (written.Stopped()) break;
        }
        YRyxNode* parent = fromGlobal ? root->GetParent() : nullptr;
        if (parent)
        {
            const YRyxXMatrix global = parent->GetGlobalFromCurrentTake(time);
            m_file->WriteFrame(skeleton, time, FrameNumber(numbered, i), &global);
        }
        else
            m_file->WriteFrame(skeleton, time, FrameNumber(numbered, i), nullptr);
        time = time + period;
    }
    skeleton->ClearCurveNodes();
    // A file short of frames is never put in place.
    if (const char* stopped = written.Stopped())
    {
        m_error.SetLastError(eUnidentifiedError, stopped);
        return false;
    }
    // What the message says is made before the file is put in place: nothing after it may fail.
    // The bones of the skeleton that move by their rotation alone, found by name through one table
    // (the first bone of a name in pre-order, as a search from the root finds it).
    std::unordered_map<std::string, const YRyxAsfNode*> bones;
    std::vector<const YRyxAsfNode*> bonesPending;
    if (skeleton->mRootNode) bonesPending.push_back(skeleton->mRootNode);
    while (!bonesPending.empty())
    {
        const YRyxAsfNode* bone = bonesPending.back();
        bonesPending.pop_back();
        bones.emplace(bone->mSceneName.empty() ? std::string(bone->mName) : bone->mSceneName, bone);
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            bonesPending.push_back(*it);
    }
    std::vector<YRyxNode*> rotated;
    for (YRyxNode* node : YRyxTreeInOrder(root))
    {
        if (node == root || !skeleton->mRootNode) continue;
        const auto found = bones.find(node->GetNameWithoutNameSpacePrefix().ToChars());
        const YRyxAsfNode* bone = found == bones.end() ? nullptr : found->second;
        if (bone && bone->mDofCount > 0 && !bone->HasTranslationDof()) rotated.push_back(node);
    }
    const YString said = unkept + unscaled + YRyxUnwrittenTranslationText("AMC", rotated, start, period, n) +
                         skeleton->mRenamed + YRyxUnnamedTakeText("AMC", scene);
    return EndWrite(said);
}

} // namespace ryxsdk_600
