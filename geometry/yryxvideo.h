// YRyxVideo: a clip, the media file that textures and light gobos play from, with its playback
// settings and what embedding its file in a scene file needs. Its file names reach every texture
// its property set is connected to. The names are stored as given: whoever opens or passes them
// on confines or quotes them.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxentitymembership.h"

namespace ryxsdk_600
{

class YRyxTexture;
class YRyxVideoProperties;

class YRyxVideo : public YRyxTakeNodeContainer
{
public:
    enum EInterlaceMode : int32_t
    {
        eNone = 0,
        eFields = 1,
        eHalfEven = 2,
        eHalfOdd = 3,
        eFullEven = 4,
        eFullOdd = 5,
        eFullEvenOdd = 6,
        eFullOddEven = 7,
    };
    enum EAccessMode : int32_t
    {
        eDisk = 0,
        eMemory = 1,
        eDiskAsync = 2,
    };

    // Named as given (the manager prefixes it); one "Default" take.
    YRyxVideo(YRyxSdkManager& manager, const char* name);
    YRyxVideo(const YRyxVideo&) = delete;
    YRyxVideo& operator=(const YRyxVideo&) = delete;
    ~YRyxVideo() override;

    // Mipmap off, original format on, no original file name.
    void Init();
    // The takes made anew, then Init; file names and playback settings stay.
    void Reset();

    // --- files ---
    // Null or empty names are refused (false); the name already held changes nothing. A new name
    // is passed to every connected texture.
    bool SetFileName(const char* name);
    // Null until set.
    const char* GetFileName() const;
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const;
    // False when the content embedded in a scene file is a TIFF copy of an image of another
    // format, whose name is then the original file name.
    void SetOriginalFormat(bool originalFormat);
    bool GetOriginalFormat() const;
    void SetOriginalFilename(const char* name);
    const char* GetOriginalFilename() const;
    void ImageTextureSetMipMap(bool mipMap);
    bool ImageTextureGetMipMap() const;

    // --- playback settings: the properties (setters notify) ---
    double GetFrameRate() const;
    int GetLastFrame() const;
    int GetWidth() const;
    int GetHeight() const;
    void SetStartFrame(int frame);
    int GetStartFrame() const;
    void SetStopFrame(int frame);
    int GetStopFrame() const;
    void SetPlaySpeed(double speed);
    double GetPlaySpeed() const;
    void SetOffset(YTime offset);
    YTime GetOffset() const;
    void SetFreeRunning(bool freeRunning);
    bool GetFreeRunning() const;
    void SetLoop(bool loop);
    bool GetLoop() const;
    void SetInterlaceMode(EInterlaceMode mode);
    EInterlaceMode GetInterlaceMode() const;
    void SetAccessMode(EAccessMode mode);
    EAccessMode GetAccessMode() const;

    // --- object operations ---
    void Destruct() override;
    // The clip kind, whose prefix is "Video::".
    ENameSpace GetNameSpace() const override { return eClip; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    YRyxVideoProperties* GetProperties() const { return m_properties; }
    YString GetTypeName() override { return YString("Clip"); }
    YStringList GetTypeFlags() override { return YStringListOf({"Clip"}); }
    // Channels for animatable properties only (user properties; the clip's own are not).
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    // The scene registries listing it, which it leaves when destroyed.
    YRyxEntityMembership& GetEntityMembership() { return m_entityMembership; }

    // Its own error holder: one shared by every clip would be written by managers on other threads.
    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // Calls the setter on each texture among the destinations of the property set.
    void PushToTextures(bool (YRyxTexture::*set)(const char*), const char* name);

    YRyxVideoProperties* m_properties = nullptr;
    YRyxEntityMembership m_entityMembership;
    YError m_error;
};

// The clip's properties before and after "Path", in list order.
#define YRYX_VIDEO_PROPERTIES_BEFORE_PATH(X)                                                                 \
    X(double, FrameRate, ePropertyDouble, 0)                                                                 \
    X(int, LastFrame, ePropertyInt, 0)                                                                       \
    X(int, Width, ePropertyInt, 0)                                                                           \
    X(int, Height, ePropertyInt, 0)
#define YRYX_VIDEO_PROPERTIES_AFTER_PATH(X)                                                                  \
    X(int, StartFrame, ePropertyInt, 0)                                                                      \
    X(int, StopFrame, ePropertyInt, 0)                                                                       \
    X(double, PlaySpeed, ePropertyDouble, 0)                                                                 \
    X(YTime, Offset, ePropertyTime, 0)                                                                       \
    X(YRyxVideo::EInterlaceMode, InterlaceMode, ePropertyEnum, 0)                                            \
    X(bool, FreeRunning, ePropertyBool, 0)                                                                   \
    X(bool, Loop, ePropertyBool, 0)                                                                          \
    X(YRyxVideo::EAccessMode, AccessMode, ePropertyEnum, 0)

class YRyxVideoProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxVideoProperties(YRyxVideo* owner);
    ~YRyxVideoProperties() override;

    // Connected as a source of a texture's property set: the texture takes the clip's file
    // names and its full name as media name. Then the first destination of that property set
    // that has an owner is taken as a scene node, and the clip joins its scene's registry.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override;
    YRyxVideo* GetYRyxVideo();

    // The path buffer: null until the first set; grown only for a longer text. Null is ignored.
    char* PathGet() { return m_path; }
    const char* PathGet() const { return m_path; }
    void PathSet(char* text);
    void PathSet(const char* text) { PathSet(const_cast<char*>(text)); }

    // The texts of "InterlaceMode" and "AccessMode"; null outside their tables.
    const char* InterlaceModeAsString(int value);
    const char* AccessModeAsString(int value);

    YRYX_VIDEO_PROPERTIES_BEFORE_PATH(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_VIDEO_PROPERTIES_AFTER_PATH(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_VIDEO_PROPERTIES_BEFORE_PATH(YRYX_DECLARE_PROPERTY_MEMBER)
    YPropertyTemplate<char*> Path;
    YRYX_VIDEO_PROPERTIES_AFTER_PATH(YRYX_DECLARE_PROPERTY_MEMBER)

    bool mMipMap = false;
    bool mOriginalFormat = true;
    YString mOriginalFileName;
    YString mRelativeFileName;

private:
    char* m_path = nullptr; // C allocator
    size_t m_pathSize = 0;
};

} // namespace ryxsdk_600
