// The AMC writer: the scene's animation as the DOF values of the skeleton in the options.
#include "mocap/yryxwriteracclaimamc.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxmotiontextio.h"
#include "mocap/yryxpivotbake.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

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
    if (!YRyxExportFramesOf(*this, scene, options, frames)) return false;
    if (!YRyxRefuseUnwritableTreeNumbers(*this, root, frames.period)) return false;
    // The frames come from the animation with the pivots baked in; the scene gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root);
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
    m_file->WriteHeader(skeleton, options.GetOption(YStreamOptionsMotion::eExportFrameRate) != 0, rate,
                        options.GetOption(YStreamOptionsMotion::eExportFrameRange) != 0, first,
                        int(std::min<int64_t>(int64_t(first) + n - 1, 2147483647)));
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
            m_file->WriteFrame(skeleton, time, i, &global);
        }
        else
            m_file->WriteFrame(skeleton, time, i, nullptr);
        time = time + period;
    }
    skeleton->ClearCurveNodes();
    // A file short of frames is never put in place.
    if (const char* stopped = written.Stopped())
    {
        m_error.SetLastError(eUnidentifiedError, stopped);
        return false;
    }
    return EndWrite();
}

} // namespace ryxsdk_600
