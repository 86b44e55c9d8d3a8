// Clips: file names passed on to the connected textures, property set.
#include "geometry/yryxvideo.h"

#include <cstring>

#include "geometry/yryxtexture.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxVideoProperties, YRyxPropertyHandler)

YRyxVideoProperties::YRyxVideoProperties(YRyxTakeNodeContainer* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
}

YError& YRyxVideo::GetError()
{
    static const char* const kTable[] = {"Error"};
    static YError error(kTable, 1);
    return error;
}

YRyxVideo::YRyxVideo(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &GetError()), m_properties(new YRyxVideoProperties(this))
{
    Init();
}

YRyxVideo::~YRyxVideo()
{
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

void YRyxVideo::Destruct()
{
    m_properties->Destruct();
}

int YRyxVideo::GetClassID()
{
    YRyxSceneModel_RegisterClasses();
    return YRyxVideoProperties::ClassId;
}

const char* YRyxVideo::GetFileName() const
{
    return m_properties->PathGet();
}

const char* YRyxVideo::GetRelativeFileName() const
{
    return m_properties->GetRelativeFileName();
}

bool YRyxVideo::SetFileName(const char* name)
{
    if (!name || !*name) return false;
    const char* held = GetFileName();
    if (held && std::strcmp(held, name) == 0) return true;
    m_properties->PathSet(name);
    PushToTextures(&YRyxTexture::SetFileName, name);
    return true;
}

bool YRyxVideo::SetRelativeFileName(const char* name)
{
    if (!name || !*name) return false;
    if (std::strcmp(GetRelativeFileName(), name) == 0) return true;
    m_properties->SetRelativeFileName(name);
    PushToTextures(&YRyxTexture::SetRelativeFileName, name);
    return true;
}

void YRyxVideo::PushToTextures(bool (YRyxTexture::*set)(const char*), const char* name)
{
    // A texture's setter may call out: the clip is held, the name copied (the caller's may be
    // a buffer that goes), and the walk stops once the clip is on its way out.
    Hold hold(this);
    const YString value(name);
    for (int i = 0; !IsDestroyPending() && i < m_properties->GetDstCount(); ++i)
    {
        YPlug* destination = m_properties->GetDst(i);
        if (!destination || !destination->Is(YRyxTexture::GetClassID())) continue;
        YRyxObject* owner = static_cast<YRyxTextureProperties*>(destination)->GetYRyxObject();
        if (owner && owner->GetNameSpace() == eTexture) (static_cast<YRyxTexture*>(owner)->*set)(static_cast<const char*>(value));
    }
}

void YRyxVideo::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxVideo::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600
