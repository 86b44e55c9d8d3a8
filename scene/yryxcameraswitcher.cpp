// The camera switcher: camera names and the "Camera Index" channel.
#include "scene/yryxcameraswitcher.h"

#include <climits>

#include "fcurve/yfcurve.h"
#include "scene/yryxattributechannels.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
const YRyxChannelSpec kCameraIndex[] = {{nullptr, "Camera Index", nullptr, 0, 1.0, nullptr}};

} // namespace

YRyxCameraSwitcher::~YRyxCameraSwitcher()
{
    // Last name first.
    while (!m_names.empty())
        m_names.pop_back();
}

YRyxCameraSwitcher& YRyxCameraSwitcher::operator=(const YRyxCameraSwitcher& other)
{
    YRyxNodeAttribute::operator=(other);
    // Counted first: assigning a switcher to itself doubles its names once.
    const std::size_t count = other.m_names.size();
    m_names.reserve(m_names.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        m_names.push_back(std::make_unique<YString>(*other.m_names[i]));
    return *this;
}

int YRyxCameraSwitcher::AddCameraName(const char* name)
{
    m_names.push_back(std::make_unique<YString>(name ? name : ""));
    return static_cast<int>(m_names.size()) - 1;
}

const char* YRyxCameraSwitcher::GetCameraName(unsigned index) const
{
    return index < m_names.size() ? static_cast<const char*>(*m_names[index]) : nullptr;
}

void YRyxCameraSwitcher::SetDefaultCameraIndex(int index)
{
    if (YFCurve* curve = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetCameraIndex))
        curve->SetValue(static_cast<float>(index));
}

int YRyxCameraSwitcher::GetDefaultCameraIndex() const
{
    YFCurve* curve = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetCameraIndex);
    const float value = curve ? curve->GetValue() : 0.0f;
    // A file may hold any float: not-a-number reads 0, beyond the int range its nearest end.
    if (value != value) return 0;
    if (value <= -2147483648.0f) return INT_MIN;
    if (value >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(value);
}

void YRyxCameraSwitcher::AddChannels(YRyxTakeNode* take)
{
    YRyxNodeAttribute::AddChannels(take);
    YRyxAddAttributeChannels(*this, nullptr, take, kCameraIndex, 1);
}

void YRyxCameraSwitcher::RemoveChannels(YRyxTakeNode* take)
{
    YRyxRemoveAttributeChannels(*this, take, kCameraIndex, 1);
    YRyxNodeAttribute::RemoveChannels(take);
}

} // namespace ryxsdk_600
