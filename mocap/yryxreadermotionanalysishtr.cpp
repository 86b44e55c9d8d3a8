// The HTR reader: header, hierarchy and base positions, limb nodes under a reference node, the
// frames, then the take information and the rest pose.
#include "mocap/yryxreadermotionanalysishtr.h"

#include <memory>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YStreamOptions* YRyxReaderMotionAnalysisHtr::GetReadOptions(bool)
{
    return ReadFileOptions();
}

bool YRyxReaderMotionAnalysisHtr::Read(YRyxScene& scene, YStreamOptions* given)
{
    YStreamOptionsMotion* motion = nullptr;
    YRyxNode* reference = BeginSkeletonRead(given, "Reading HTR nodes", "HTR:reference", motion);
    if (!reference) return false;
    auto& options = *motion;
    const YString takeName = YPosixStemOf(m_fileName);
    // Nodes of a failed creation are unreachable: they go, with the reference node.
    auto discard = [this, reference]
    {
        for (int i = 0; i < m_file->GetSegmentCount(); ++i)
        {
            YRyxNode* node = m_file->GetSegment(i)->mNode;
            if (node && !node->GetParent()) m_manager.DestroyYRyxNode(node, true);
        }
        m_file->ForgetNodes();
        m_manager.DestroyYRyxNode(reference, true);
    };
    if (!m_file->CreateNodes(m_manager, reference, takeName, &options))
    {
        discard();
        return FailCorrupted();
    }
    // The nodes live until the read ends, whatever a callback destroys meanwhile.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> holds;
    holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(reference));
    for (int i = 0; i < m_file->GetSegmentCount(); ++i)
        if (YRyxNode* node = m_file->GetSegment(i)->mNode)
        {
            holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));
            for (int c = 0; c < node->GetChildCount(); ++c)
                if (m_file->GetSegmentByNode(node->GetChild(c)) == nullptr)
                    holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node->GetChild(c)));
        }

    YString message = YString("Duplicate names found in ") + YPosixNameOf(m_fileName) + ":";
    if (!CheckDuplicateNodeNames(reference, message))
    {
        const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;
        discard();
        if (messageBox) messageBox("Error", message, "Ok", nullptr, nullptr, 1);
        return FailCorrupted(kYRyxDuplicateNames, false);
    }

    YRyxNode* root = scene.GetRootNode();
    YRyxNode* top = reference;
    // What this read put under the scene's root.
    std::vector<YRyxNode*> added;
    if (options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == YStreamOptionsMotion::eOn)
    {
        if (root && root->AddChild(reference)) added.push_back(reference);
    }
    else
    {
        while (reference->GetChildCount() > 0)
        {
            YRyxNode* child = reference->GetChild(0);
            if (!root || !root->AddChild(child))
                m_manager.DestroyYRyxNode(child, true);
            else
                added.push_back(child);
        }
        m_manager.DestroyYRyxNode(reference, false);
        top = root;
    }

    if (!m_file->ReadFrames(&options, top))
    {
        m_file->ForgetNodes();
        // Nothing of a failed read stays in the scene.
        for (YRyxNode* node : added)
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return FailCorrupted();
    }

    YRyxSetReadTake(scene, takeName, options.GetStart(), options.GetFramePeriod(), options.GetFrameCount(),
                    options.GetTimeMode());
    if (top) m_file->StoreRestPose(m_manager, scene, top->GetName());
    // The nodes and curves belong to the scene now: the segments keep no pointer into it.
    m_file->ForgetNodes();
    return true;
}

} // namespace ryxsdk_600
