// YRyxVideo: a clip, the media file that textures play from. Its file names reach every texture
// its property set is connected to. The names are stored as given: whoever opens or passes them
// on confines or quotes them.
#pragma once

#include <string>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "scene/yryxcontainerproperties.h"

namespace ryxsdk_600
{

class YRyxTexture;

class YRyxVideoProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxVideoProperties(YRyxTakeNodeContainer* owner);

    // Null until the first set.
    const char* PathGet() const { return m_hasPath ? m_path.c_str() : nullptr; }
    void PathSet(const char* path)
    {
        m_path = path ? path : "";
        m_hasPath = true;
    }
    const YString& GetRelativeFileName() const { return m_relativeFileName; }
    void SetRelativeFileName(const char* name) { m_relativeFileName = name; }

private:
    std::string m_path;
    bool m_hasPath = false;
    YString m_relativeFileName;
};

class YRyxVideo : public YRyxTakeNodeContainer
{
public:
    // Named as given (the manager prefixes it); one "Default" take.
    YRyxVideo(YRyxSdkManager& manager, const char* name);
    YRyxVideo(const YRyxVideo&) = delete;
    YRyxVideo& operator=(const YRyxVideo&) = delete;
    ~YRyxVideo() override;

    // Null or empty names are refused (false); the name already held changes nothing. A new name
    // is passed to every connected texture.
    bool SetFileName(const char* name);
    // Null until set.
    const char* GetFileName() const;
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const;

    // --- object operations ---
    void Destruct() override;
    // The clip kind, whose prefix is "Video::".
    ENameSpace GetNameSpace() const override { return eClip; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_properties; }
    YString GetTypeName() override { return YString("Clip"); }
    void GetTypeFlags(YStringList& flags) override { flags.Add("Clip"); }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    // The error holder shared by all clips.
    static YError& GetError();
    int GetLastErrorID() const { return GetError().GetLastErrorID(); }
    const char* GetLastErrorString() const { return GetError().GetLastErrorString(); }

private:
    // Calls the setter on each texture among the destinations of the property set.
    void PushToTextures(bool (YRyxTexture::*set)(const char*), const char* name);

    YRyxVideoProperties* m_properties = nullptr;
};

} // namespace ryxsdk_600
