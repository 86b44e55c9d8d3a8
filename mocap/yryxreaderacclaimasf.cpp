// The ASF reader: a skeleton file into skeleton nodes, the skeleton kept in the options.
#include "mocap/yryxreaderacclaimasf.h"

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

YRyxReaderAcclaimAsf::YRyxReaderAcclaimAsf(YRyxSdkManager& manager) : YRyxAcclaimReader(manager) {}

YRyxReaderAcclaimAsf::~YRyxReaderAcclaimAsf() = default;

YStreamOptions* YRyxReaderAcclaimAsf::GetReadOptions(bool)
{
    return CreateReadOptions();
}

bool YRyxReaderAcclaimAsf::Read(YRyxScene& scene, YStreamOptions* given)
{
    YStreamOptionsMotion* motion = BeginRead(given, false);
    if (!motion) return false;
    // A callback may destroy the options: they stay until the read is over.
    YPlugHold holdOptions(motion);
    YStreamOptionsMotion& options = *motion;
    const bool keepDummies = options.GetOption(YStreamOptionsMotion::eImportDummyNodes) == 1;
    const bool limits = options.GetOption(YStreamOptionsMotion::eImportLimits) == 1;
    const bool reference = options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1;
    const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;

    // The skeleton belongs to this read until SetASFScene hands it over at the end, so each
    // failing return before that destroys it first.
    auto* skeleton = new YRyxAsfScene;
    auto fail = [this, skeleton]
    {
        skeleton->Destroy(0);
        m_error.SetLastErrorID(eFileCorrupted);
        return false;
    };
    if (options.ProgressCallback) options.ProgressCallback(nullptr, "Reading ASF node hierarchy", 0.0f);
    if (!m_file || !m_file->Read(skeleton, !keepDummies))
    {
        skeleton->Destroy(0);
        return FailCorrupted();
    }

    YRyxNode* root = skeleton->ASFToRYX(m_manager, "", limits);
    if (!root) return fail();
    // The message box below can run code that destroys root; the hold keeps the object itself, so
    // IsDestroyPending can still be asked.
    YRyxTakeNodeContainer::Hold holdRoot(root);
    YString message = YString("Duplicate names found in ") + YPosixNameOf(m_fileName) + ":";
    // Names are checked before anything joins the scene, so a file with duplicates leaves the
    // scene as it was.
    if (!CheckDuplicateNodeNames(root, message))
    {
        if (messageBox) messageBox("Error", message, "Ok", nullptr, nullptr, 1);
        // Nothing of a failed read is left behind.
        if (!root->IsDestroyPending()) m_manager.DestroyYRyxNode(root, true);
        return fail();
    }
    YRyxNode* top = root;
    if (reference)
    {
        // A skeleton named Bob gives Bob:reference, an unnamed one ASF:reference. The AMC reader
        // builds the same name to find this node again, so the two must change together.
        const YString name = YString(skeleton->GetName()[0] ? skeleton->GetName() : "ASF") + ":reference";
        top = m_manager.CreateYRyxNode(name);
        if (top) top->AddChild(root);
    }
    YRyxNode* sceneRoot = scene.GetRootNode();
    if (!top || !sceneRoot || root->IsDestroyPending() || !sceneRoot->AddChild(top))
    {
        // Destroying top can take root along as its child, so root is asked only afterwards.
        // Without a reference node top is root itself and is left to the second line.
        if (top && top != root && !top->IsDestroyPending()) m_manager.DestroyYRyxNode(top, true);
        if (!root->IsDestroyPending()) m_manager.DestroyYRyxNode(root, true);
        return fail();
    }
    // Comes after every step that can fail, so the options never receive a skeleton that a failure
    // then destroys.
    options.SetASFScene(skeleton, true);
    return true;
}

} // namespace ryxsdk_600
