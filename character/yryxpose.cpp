// Poses.
#include "character/yryxpose.h"

#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorTable[] = {"Error"};
} // namespace

YRyxPose::YRyxPose(YRyxSdkManager& manager, const char* name, bool bindPose)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kErrorTable, 1), m_bindPose(bindPose)
{
    Init();
}

void YRyxPose::AddChannels(YRyxTakeNode* /*take*/)
{
    // A pose has no animatable value of its own.
}

YRyxUserProperty* YRyxPose::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600
