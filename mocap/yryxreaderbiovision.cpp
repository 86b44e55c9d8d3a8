// The BVH reader: hierarchy, limb nodes under a reference node, then the frames.
#include "mocap/yryxreaderbiovision.h"

#include <memory>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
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
    return ReadFileOptions();
}

bool YRyxReaderBiovision::Read(YRyxScene& scene, YStreamOptions* given)
{
    YStreamOptionsMotion* motion = nullptr;
    // Also sets motion, which is used only once a reference node has come back.
    YRyxNode* reference = BeginSkeletonRead(given, "Reading BVH nodes", "BVH:reference", motion);
    if (!reference) return false;
    auto& options = *motion;
    const YString takeName = YPosixStemOf(m_fileName);
    m_file->CreateNodes(m_manager, reference, takeName, &options);
    // The nodes live until the read ends, whatever a callback destroys meanwhile.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> holds;
    holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(reference));
    for (int j = 0; j < m_file->GetJointCount(); ++j)
        if (YRyxNode* node = m_file->GetJoint(j)->mNode)
            holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));

    YString message = YString("Duplicate names found in ") + YPosixNameOf(m_fileName) + ":";
    // The reference is not yet in the scene, so destroying it with its subtree is all the clean-up
    // a file with duplicate names needs.
    if (!CheckDuplicateNodeNames(reference, message))
    {
        m_manager.DestroyYRyxNode(reference, true);
        if (options.ErrorBoxCallback) options.ErrorBoxCallback("Error", message, "Ok", nullptr, nullptr, 1);
        return FailCorrupted(kYRyxDuplicateNames, false);
    }
    YRyxNode* root = scene.GetRootNode();
    const bool withReference =
        options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == YStreamOptionsMotion::eOn;
    if (withReference)
    {
        if (root) root->AddChild(reference);
    }
    else
    {
        // Each pass takes the first child away from reference, by moving it under root or by
        // destroying it, so index 0 is the next one and the loop ends. Two top joints take two
        // passes.
        while (reference->GetChildCount() > 0)
        {
            YRyxNode* child = reference->GetChild(0);
            if (!root || !root->AddChild(child))
            {
                m_manager.DestroyYRyxNode(child, true);
                continue;
            }
        }
        // By now reference has no children left; it served only to gather the top joints while
        // their names were checked.
        m_manager.DestroyYRyxNode(reference, false);
    }

    // The nodes are already in the scene when the frames are read, so a failure here has to take
    // them out again, unlike the duplicate check above.
    if (!m_file->ReadFrames(&options))
    {
        // Nothing of a failed read stays in the scene.
        if (withReference)
        {
            if (!reference->IsDestroyPending()) m_manager.DestroyYRyxNode(reference, true);
        }
        else
            for (int j = 0; j < m_file->GetJointCount(); ++j)
            {
                const YBVHJoint* joint = m_file->GetJoint(j);
                // Without a reference node the joints that have no parent are the tops of the
                // skeleton; destroying each with its subtree removes the joints below it. A node
                // that a callback has already destroyed is passed over.
                if (!joint->mParent && joint->mNode && !joint->mNode->IsDestroyPending())
                    m_manager.DestroyYRyxNode(joint->mNode, true);
            }
        return FailCorrupted();
    }

    // Reached only when the frames are in, so a failed read does not set the scene's take.
    YRyxSetReadTake(scene, takeName, options.GetStart(), options.GetFramePeriod(), options.GetFrameCount(),
                    options.GetTimeMode());
    return true;
}

} // namespace ryxsdk_600
