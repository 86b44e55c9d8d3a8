// The BVH reader: hierarchy, limb nodes under a reference node, then the frames.
#include "mocap/yryxreaderbiovision.h"

#include <memory>
#include <vector>

#include "foundation/yhelpers.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilebiovision.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YStreamOptions* YRyxReaderBiovision::GetReadOptions(bool)
{
    if (!BeginFileStep()) return nullptr;
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    if (!m_file->ReadOptions(options))
    {
        FailCorrupted();
        options->Destroy(0);
        return nullptr;
    }
    return options;
}

bool YRyxReaderBiovision::Read(YRyxScene& scene, YStreamOptions* given)
{
    YStreamOptionsMotion* motion = BeginRead(given);
    if (!motion) return false;
    auto& options = *motion;
    if (options.ProgressCallback) options.ProgressCallback(nullptr, "Reading BVH nodes", 0.0f);
    if (!m_file->ReadMain(&options)) return FailCorrupted();

    const YString takeName = ExtractFileName(m_fileName, false);
    YRyxNode* reference = m_manager.CreateYRyxNode("BVH:reference");
    if (!reference)
    {
        m_error.SetLastErrorID(eUnidentifiedError);
        return false;
    }
    m_file->CreateNodes(m_manager, reference, takeName, &options);
    // The nodes live until the read ends, whatever a callback destroys meanwhile.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> holds;
    holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(reference));
    for (int j = 0; j < m_file->GetJointCount(); ++j)
        if (YRyxNode* node = m_file->GetJoint(j)->mNode)
            holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));

    YString message = YString("Duplicate names found in ") + ExtractFileName(m_fileName, true) + ":";
    if (!CheckDuplicateNodeNames(reference, message))
    {
        m_manager.DestroyYRyxNode(reference, true);
        if (options.ErrorBoxCallback) options.ErrorBoxCallback("Error", message, "Ok", nullptr, nullptr, 1);
        return FailCorrupted(kYRyxDuplicateNames, false);
    }
    YRyxNode* root = scene.GetRootNode();
    if (options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == YStreamOptionsMotion::eOn)
    {
        if (root) root->AddChild(reference);
    }
    else
    {
        while (reference->GetChildCount() > 0)
        {
            YRyxNode* child = reference->GetChild(0);
            if (!root || !root->AddChild(child))
            {
                m_manager.DestroyYRyxNode(child, true);
                continue;
            }
        }
        m_manager.DestroyYRyxNode(reference, false);
    }

    if (!m_file->ReadFrames(&options)) return FailCorrupted();

    const int n = options.GetFrameCount();
    const YTime start = options.GetStart();
    const YTime end = n > 0 ? start + options.GetFramePeriod() * (n - 1) : start;
    YRyxTakeInfo info;
    info.mName = takeName;
    info.mLocalTimeSpan.Set(start, end);
    info.mReferenceTimeSpan.Set(start, end);
    scene.SetTakeInfo(info);
    scene.SetCurrentTake(takeName);
    return true;
}

} // namespace ryxsdk_600
