// YRyxTexture: an image texture, animatable, referenced from the textures element of geometry
// layers. Its file name and relative file name stay equal to those of the clip it plays from.
// The names are stored as given: whoever opens or passes them on confines or quotes them.
#pragma once

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "scene/yryxcontainerproperties.h"

namespace ryxsdk_600
{

class YRyxVideo;

class YRyxTextureProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxTextureProperties(YRyxTakeNodeContainer* owner);
};

class YRyxTexture : public YRyxTakeNodeContainer
{
public:
    // Named as given (the manager prefixes it); one "Default" take.
    YRyxTexture(YRyxSdkManager& manager, const char* name);
    YRyxTexture(const YRyxTexture&) = delete;
    YRyxTexture& operator=(const YRyxTexture&) = delete;
    ~YRyxTexture() override;

    // Null or empty names are refused (false). A clip with another name receives the new one.
    bool SetFileName(const char* name);
    bool SetRelativeFileName(const char* name);
    const char* GetFileName() const { return m_fileName; }
    const char* GetRelativeFileName() const { return m_relativeFileName; }
    // The name of the clip the texture plays from.
    void SetMediaName(const char* name) { m_mediaName = name ? name : ""; }
    const char* GetMediaName() const { return m_mediaName; }
    // The clip whose property set is the first source of the texture's; null when none.
    YRyxVideo* GetVideo() const;

    // --- object operations ---
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eTexture; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_properties; }
    // The texture type, "TextureVideoClip".
    YString GetTypeName() override { return m_textureType; }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    // The error holder shared by all textures.
    static YError& GetError();
    int GetLastErrorID() const { return GetError().GetLastErrorID(); }
    const char* GetLastErrorString() const { return GetError().GetLastErrorString(); }

private:
    YString m_fileName;
    YString m_relativeFileName;
    YString m_mediaName;
    YString m_textureType;
    YRyxTextureProperties* m_properties = nullptr;
};

} // namespace ryxsdk_600
