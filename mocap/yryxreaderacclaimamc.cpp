// The AMC reader: motion sampled onto the skeleton in the options and merged into the scene.
#include "mocap/yryxreaderacclaimamc.h"

#include <algorithm>
#include <cstdint>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YRyxReaderAcclaimAmc::YRyxReaderAcclaimAmc(YRyxSdkManager& manager) : YRyxAcclaimReader(manager) {}

YRyxReaderAcclaimAmc::~YRyxReaderAcclaimAmc() = default;

YStreamOptions* YRyxReaderAcclaimAmc::GetReadOptions(bool)
{
    YStreamOptionsMotion* options = CreateReadOptions();
    if (options && !m_file->ReadOptions(*options))
    {
        options->Destroy(0);
        FailCorrupted();
        return nullptr;
    }
    return options;
}

YString YRyxReaderAcclaimAmc::GenerateTakeName(YRyxScene& scene, const char* path)
{
    const YString base = YPosixStemOf(path ? path : "");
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
    YStreamOptionsMotion* motion = BeginRead(given, true);
    if (!motion) return false;
    // The progress callback may destroy the options and with them the skeleton: both stay until
    // the read is over.
    YPlugHold holdOptions(motion);
    YPlugHold holdSkeleton(motion->GetASFScene());
    YStreamOptionsMotion& options = *motion;
    auto* skeleton = static_cast<YRyxAsfScene*>(motion->GetASFScene());
    const bool reference = options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1;
    const bool limits = options.GetOption(YStreamOptionsMotion::eImportLimits) == 1;
    const YTime period = options.GetFramePeriod();
    const YTime::ETimeMode mode = options.GetTimeMode();

    if (!m_file->Read(skeleton, options)) return FailCorrupted();
    // The read leaves the first frame's time in the options; the take spans the frames it read,
    // all of them when the options count none.
    const YTime start = options.GetStart();
    const int64_t ticks =
        period.Get() > 0 ? (m_file->GetLastFrameTime().Get() - start.Get()) / period.Get() : 0;
    const int n = int(std::clamp<int64_t>(ticks, 0, INT32_MAX - 1)) + 1;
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

    YRyxSetReadTake(scene, takeName, start, period, n, mode);
    return true;
}

} // namespace ryxsdk_600
