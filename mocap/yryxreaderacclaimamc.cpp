// The AMC reader: motion sampled onto the skeleton in the options and merged into the scene.
#include "mocap/yryxreaderacclaimamc.h"

#include "foundation/yhelpers.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxfileacclaimamc.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YRyxReaderAcclaimAmc::YRyxReaderAcclaimAmc(YRyxSdkManager& manager) : YRyxReader(manager) {}

YRyxReaderAcclaimAmc::~YRyxReaderAcclaimAmc()
{
    if (m_file) FileClose();
}

bool YRyxReaderAcclaimAmc::FileOpen(const char* fileName)
{
    if (m_file) FileClose();
    auto* file = new YRyxFileAcclaimAmc;
    if (!fileName || file->Open(fileName, "r") != 0)
    {
        delete file;
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    m_file = file;
    m_fileName = fileName;
    return true;
}

bool YRyxReaderAcclaimAmc::FileClose()
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    delete m_file;
    m_file = nullptr;
    m_fileName.Empty();
    return true;
}

bool YRyxReaderAcclaimAmc::IsFileOpen()
{
    return m_file != nullptr;
}

YStreamOptions* YRyxReaderAcclaimAmc::GetReadOptions(bool)
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportDummyNodes, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eImportLimits, YStreamOptionsMotion::eOff);
    if (!m_file->ReadOptions(*options))
    {
        options->Destroy(0);
        m_error.SetLastErrorID(eFileCorrupted);
        return nullptr;
    }
    return options;
}

YString YRyxReaderAcclaimAmc::GenerateTakeName(YRyxScene& scene, const char* path)
{
    const YString base = ExtractFileName(path ? path : "", false);
    YString name = base;
    for (int n = 1; scene.GetTakeInfo(name); ++n)
    {
        name = base;
        name += " ";
        name += n;
    }
    return name;
}

bool YRyxReaderAcclaimAmc::Read(YRyxScene& scene, YStreamOptions* given)
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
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
    // The progress callback may destroy the options and with them the skeleton: both stay until
    // the read is over.
    YPlugHold holdOptions(given);
    YPlugHold holdSkeleton(held);
    auto& options = static_cast<YStreamOptionsMotion&>(*given);
    auto* skeleton = static_cast<YRyxAsfScene*>(held);
    const bool reference = options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1;
    const bool limits = options.GetOption(YStreamOptionsMotion::eImportLimits) == 1;
    const YTime start = options.GetStart();
    const YTime period = options.GetFramePeriod();
    const int n = options.GetFrameCount();

    if (!m_file->Read(skeleton, options))
    {
        m_error.SetLastErrorID(eFileCorrupted);
        return false;
    }
    const YString takeName = GenerateTakeName(scene, m_fileName);
    YRyxNode* sceneRoot = scene.GetRootNode();
    if (!sceneRoot)
    {
        m_error.SetLastErrorID(eUnidentifiedError);
        return false;
    }
    YRyxNode* parent = sceneRoot;
    if (reference)
    {
        const YString name = YString(skeleton->GetName()[0] ? skeleton->GetName() : "ASF") + ":reference";
        parent = sceneRoot->FindChild(name, true);
        if (!parent) parent = m_manager.CreateYRyxNode(name);
        if (!parent || !sceneRoot->AddChild(parent))
        {
            m_error.SetLastErrorID(eUnidentifiedError);
            return false;
        }
    }
    YRyxTakeNodeContainer::Hold holdParent(parent);
    skeleton->MergeASFToRYX(m_manager, parent, takeName, limits);

    YRyxTakeInfo info;
    info.mName = takeName;
    const YTime end = n > 0 ? start + period * (n - 1) : start;
    info.mLocalTimeSpan.Set(start, end);
    info.mReferenceTimeSpan.Set(start, end);
    scene.SetTakeInfo(info);
    scene.SetCurrentTake(takeName);
    return true;
}

} // namespace ryxsdk_600
