// Textures: file names kept equal to the clip's, media name, property set.
#include "geometry/yryxtexture.h"

#include <cstring>

#include "geometry/yryxvideo.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxTextureProperties, YRyxPropertyHandler)

YRyxTextureProperties::YRyxTextureProperties(YRyxTakeNodeContainer* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
}

YError& YRyxTexture::GetError()
{
    static const char* const kTable[] = {"Take node error"};
    static YError error(kTable, 1);
    return error;
}

YRyxTexture::YRyxTexture(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &GetError()), m_textureType("TextureVideoClip"),
      m_properties(new YRyxTextureProperties(this))
{
    Init();
}

YRyxTexture::~YRyxTexture()
{
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

void YRyxTexture::Destruct()
{
    m_properties->Destruct();
}

int YRyxTexture::GetClassID()
{
    YRyxSceneModel_RegisterClasses();
    return YRyxTextureProperties::ClassId;
}

YRyxVideo* YRyxTexture::GetVideo() const
{
    YPlug* source = m_properties->GetSrcCount() > 0 ? m_properties->GetSrc(0) : nullptr;
    if (!source || !source->Is(YRyxVideo::GetClassID())) return nullptr;
    YRyxObject* owner = static_cast<YRyxVideoProperties*>(source)->GetYRyxObject();
    return owner && owner->GetNameSpace() == eClip ? static_cast<YRyxVideo*>(owner) : nullptr;
}

bool YRyxTexture::SetFileName(const char* name)
{
    if (!name || !*name) return false;
    m_fileName = name;
    // The clip passes the name back to its textures; it ends here, since this one holds it.
    Hold hold(this);
    YRyxVideo* video = GetVideo();
    const char* held = video ? video->GetFileName() : nullptr;
    if (video && (!held || std::strcmp(held, name) != 0)) video->SetFileName(static_cast<const char*>(m_fileName));
    return true;
}

bool YRyxTexture::SetRelativeFileName(const char* name)
{
    if (!name || !*name) return false;
    m_relativeFileName = name;
    Hold hold(this);
    YRyxVideo* video = GetVideo();
    if (video && std::strcmp(video->GetRelativeFileName(), name) != 0)
        video->SetRelativeFileName(static_cast<const char*>(m_relativeFileName));
    return true;
}

void YRyxTexture::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxTexture::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600
