// The AMC writer: the scene's animation as the DOF values of the skeleton in the options.
#include "mocap/yryxwriteracclaimamc.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxfileacclaimamc.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YRyxWriterAcclaimAmc::YRyxWriterAcclaimAmc(YRyxSdkManager& manager) : YRyxWriter(manager) {}

YRyxWriterAcclaimAmc::~YRyxWriterAcclaimAmc()
{
    if (m_file) FileClose();
}

bool YRyxWriterAcclaimAmc::FileCreate(const char* fileName)
{
    if (m_file) FileClose();
    m_file = new YRyxFileAcclaimAmc;
    if (fileName && m_file->Open(fileName, "w") == 0) return true;
    m_error.SetLastError(eFileNotOpened,
                         YString("Cannot open file \"") + (fileName ? fileName : "") + "\" for writing.");
    return false;
}

bool YRyxWriterAcclaimAmc::FileClose()
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    delete m_file;
    m_file = nullptr;
    return true;
}

bool YRyxWriterAcclaimAmc::IsFileOpen()
{
    return m_file != nullptr;
}

YStreamOptions* YRyxWriterAcclaimAmc::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFrameRate, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFrameRange, YStreamOptionsMotion::eOff);
    return options;
}

bool YRyxWriterAcclaimAmc::Write(YRyxScene& scene, YStreamOptions* given)
{
    if (!m_file || !m_file->IsWriting())
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    YRyxNode* root = FindRootNode(scene);
    if (!root)
    {
        m_error.SetLastError(eFileNotCreated, "Scene must have a single root node.");
        return false;
    }
    YObject* held = given && given->Is(YStreamOptionsMotion::ClassId)
                        ? static_cast<YStreamOptionsMotion*>(given)->GetASFScene()
                        : nullptr;
    if (!held || !held->Is(YRyxAsfScene::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    YPlugHold holdOptions(given);
    YPlugHold holdSkeleton(held);
    auto& options = static_cast<YStreamOptionsMotion&>(*given);
    auto* skeleton = static_cast<YRyxAsfScene*>(held);

    // The bones read the curves of these nodes' current takes: nodes and takes stay while the
    // progress callback runs.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> nodeHolds;
    std::vector<std::unique_ptr<YRyxTakeNode::Hold>> takeHolds;
    std::vector<YRyxNode*> stack{root};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        nodeHolds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
            takeHolds.push_back(std::make_unique<YRyxTakeNode::Hold>(take));
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    root->ResetPivotSetAndConvertAnimation();
    if (root->IsDestroyPending() || !skeleton->MergeRYXToASF(root))
    {
        m_error.SetLastErrorID(eUnidentifiedError);
        return false;
    }
    const int n = options.GetFrameCount();
    const YTime start = options.GetStart();
    const double rate = options.GetFrameRate();
    const YTime period = options.GetFramePeriod();
    const double firstFrame = std::floor(start.GetSecondDouble() * rate + 0.5);
    const int first = firstFrame > 2147483647.0 ? 2147483647 : firstFrame < -2147483647.0 ? -2147483647 : int(firstFrame);
    const bool fromGlobal = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    const YStreamProgressCallback progress = options.ProgressCallback;
    // Unset (-1) counts as on.
    m_file->WriteHeader(skeleton, options.GetOption(YStreamOptionsMotion::eExportFrameRate) != 0, rate,
                        options.GetOption(YStreamOptionsMotion::eExportFrameRange) != 0, first,
                        int(std::min<int64_t>(int64_t(first) + n - 1, 2147483647)));
    YTime time = start;
    for (int i = 1; i <= n; ++i)
    {
        if (progress) progress(nullptr, "Writing AMC animation frames", float(i) * 100.0f / float(n));
        YRyxNode* parent = fromGlobal && !root->IsDestroyPending() ? root->GetParent() : nullptr;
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
    if (m_file->Close() != 0)
    {
        m_error.SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

} // namespace ryxsdk_600
