// Clips: property set with the path buffer, file names passed on to the connected textures,
// playback settings, registration in the scene on connection.
#include "geometry/yryxvideo.h"

#include <cstdlib>
#include <cstring>

#include "geometry/yryxsceneregistration.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxlight.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

// Holds a media clip in two parts: the clip object, and a property set that stores its paths and
// settings and takes part in connections. The clip's accessors forward to that set, and a new file
// name is also pushed to the textures already connected to it. A connection made later works from
// the other end: PlugNotify hands the names held at that moment to the texture or light, then
// registers the clip in a scene. Either order of naming and connecting therefore brings the name
// across. The clip creates the set in its constructor and has it destroyed in its destructor.
YPLUG_CLASS_INFO_DEFINE(YRyxVideoProperties, YRyxPropertyHandler)

// ---------------------------------------------------------------------------------------------
// Property set

#define YRYX_VIDEO_ACCESSORS(Type, Name, PropertyType, Flags)                                                \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxVideoProperties, Type, Name)
YRYX_VIDEO_PROPERTIES_BEFORE_PATH(YRYX_VIDEO_ACCESSORS)
YRYX_VIDEO_PROPERTIES_AFTER_PATH(YRYX_VIDEO_ACCESSORS)
#undef YRYX_VIDEO_ACCESSORS

YRyxVideoProperties::YRyxVideoProperties(YRyxVideo* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
#define YRYX_VIDEO_REGISTER(Type, Name, PropertyType, Flags)                                                 \
    YRYX_REGISTER_PROPERTY(YRyxVideoProperties, Type, Name, PropertyType, Flags)
    // The two lists and the registration between them fix the order of the properties: FrameRate
    // to Height, then Path, then StartFrame to AccessMode. Path is registered by hand because its
    // accessors are overloaded, and the casts pick the char* versions.
    YRYX_VIDEO_PROPERTIES_BEFORE_PATH(YRYX_VIDEO_REGISTER)
    YRyxRegisterBuiltInProperty(
        this, Path, "Path", YPropertyGetter(static_cast<char* (YRyxVideoProperties::*)()>(&YRyxVideoProperties::PathGet)),
        YPropertySetter(static_cast<void (YRyxVideoProperties::*)(char*)>(&YRyxVideoProperties::PathSet)),
        ePropertyCharPtr, 0);
    YRYX_VIDEO_PROPERTIES_AFTER_PATH(YRYX_VIDEO_REGISTER)
#undef YRYX_VIDEO_REGISTER
    PlaySpeed.Value() = 1.0;
    // Both enum properties get a function that turns their number into a text.
    InterlaceMode.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxVideoProperties::InterlaceModeAsString));
    AccessMode.SetAsStringFunc(
        static_cast<YPropertyAsStringFunc>(&YRyxVideoProperties::AccessModeAsString));
}

YRyxVideoProperties::~YRyxVideoProperties()
{
    // The members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
    // The buffer comes from realloc in PathSet, so it must go back through free and not delete.
    // Free accepts null, which covers a path that was never set.
    std::free(m_path);
}

// Copies the text into a buffer that grows but does not shrink. Setting "abc" allocates 4 bytes,
// "a" then reuses them, and "abcdef" needs 7 and reallocates. A text lying inside the buffer fits
// by its own length, so it can't trigger the realloc that would move it away.
void YRyxVideoProperties::PathSet(char* text)
{
    if (!text) return;
    const size_t size = std::strlen(text) + 1;
    if (size > m_pathSize)
    {
        char* grown = static_cast<char*>(std::realloc(m_path, size));
        // A failed realloc leaves the old block alone, so the previous path stays whole. Nothing
        // is reported; SetFileName finds out by reading the path back.
        if (!grown) return;
        m_path = grown;
        m_pathSize = size;
    }
    // The text may be the buffer itself.
    std::memmove(m_path, text, size);
}

// The position in the table is the enum value, so a new mode needs its text at the same place. 3
// gives "Half Frame Odd"; 8 and -1 give null.
const char* YRyxVideoProperties::InterlaceModeAsString(int value)
{
    static const char* const kTexts[] = {"None",           "Fields",          "Half Frame Even",     "Half Frame Odd",
                                         "Full Frame Even", "Full Frame Odd", "Full Frame Even/Odd", "Full Frame Odd/Even"};
    return value >= 0 && value < int(sizeof kTexts / sizeof kTexts[0]) ? kTexts[value] : nullptr;
}

const char* YRyxVideoProperties::AccessModeAsString(int value)
{
    // Same order as EAccessMode: 2 gives "Disk Async", 3 gives null.
    static const char* const kTexts[] = {"Disk", "Memory", "Disk Async"};
    return value >= 0 && value < int(sizeof kTexts / sizeof kTexts[0]) ? kTexts[value] : nullptr;
}

YRyxVideo* YRyxVideoProperties::GetYRyxVideo()
{
    // The cast holds because the constructor takes nothing but a YRyxVideo as owner.
    return static_cast<YRyxVideo*>(GetYRyxObject());
}

int YRyxVideoProperties::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                    YPlug* peer, yConnectionType type, YPlug* other)
{
    // The pointer doubles as a switch: for any other action, or for a plug other than this set, it
    // stays null and the call goes straight on to the base class.
    YRyxVideo* video = action == yConnectDstEnd && plug == this ? GetYRyxVideo() : nullptr;
    if (video && peer && peer->Is(YRyxPropertyHandler::ClassId))
    {
        // The texture's setters call out; the clip, the texture and the peer are held.
        YRyxTakeNodeContainer::Hold holdVideo(video);
        YPlugHold holdPeer(peer);
        YRyxObject* owner = static_cast<YRyxPropertyHandler*>(peer)->GetYRyxObject();
        if (owner && owner->GetNameSpace() == YRyxObject::eTexture)
        {
            auto* texture = static_cast<YRyxTexture*>(owner);
            YRyxTakeNodeContainer::Hold holdTexture(texture);
            // All three names are copied before the first setter runs. A callback from it could
            // set a longer path, and the buffer behind GetFileName might then move.
            const YString fileName(video->GetFileName()), relativeName(video->GetRelativeFileName());
            const YString fullName(video->GetName());
            // A clip without a name leaves the texture's (empty names are refused).
            texture->SetFileName(fileName);
            // Asked again before each setter, since the one before may have started the texture's
            // destruction.
            if (!texture->IsDestroyPending()) texture->SetRelativeFileName(relativeName);
            if (!texture->IsDestroyPending()) texture->SetMediaName(fullName);
        }
        else if (owner && owner->GetNameSpace() == YRyxObject::eNode)
        {
            // A light node plays its gobo from the clip's file.
            auto* node = static_cast<YRyxNode*>(owner);
            YRyxTakeNodeContainer::Hold holdNode(node);
            if (YRyxLight* light = node->GetLight()) light->SetFileName(video->GetFileName());
        }
        // Stops at the first destination that is a property set with an owner, so one connection
        // registers the clip at most once. If destination 0 is some other plug and 1 is such a
        // set, 0 is skipped and 1 is used.
        for (int i = 0; !video->IsDestroyPending() && !peer->IsDestroyPending() && i < peer->GetDstCount(); ++i)
        {
            YPlug* destination = peer->GetDst(i);
            YRyxObject* node = destination && destination->Is(YRyxPropertyHandler::ClassId)
                                   ? static_cast<YRyxPropertyHandler*>(destination)->GetYRyxObject()
                                   : nullptr;
            if (!node) continue;
            YRyxRegisterInScene(YRyxNodeOfPropertySet(destination), video, &YRyxEntity::GetVideo, &YRyxEntity::AddVideo);
            break;
        }
    }
    // The base class sees every notification, including those handled above.
    return YObject::PlugNotify(callstack, action, plug, index, peer, type, other);
}

// ---------------------------------------------------------------------------------------------
// Clip

namespace
{
// The constructor passes this table with a count of 1; a text added here needs that count raised
// too.
const char* const kVideoErrorTable[] = {"Error"};
} // namespace

// The base class is built before the members, so at that point the address of m_error is good for
// keeping but not yet for use.
YRyxVideo::YRyxVideo(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_properties(new YRyxVideoProperties(this)),
      m_error(kVideoErrorTable, 1)
{
    YRyxTakeNodeContainer::Init();
    Init();
}

YRyxVideo::~YRyxVideo()
{
    // Nothing keeps a destroyed clip: the registries listing it let go.
    m_entityMembership.LeaveAll(this);
    // The set's link back to the clip is cut before its destruction starts, because the clip is
    // already being torn down. The pointer is a raw one, so no member destructor would release the
    // set.
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

void YRyxVideo::Init()
{
    if (!m_properties) return;
    // These three are plain fields, not registered properties, so they are written directly.
    m_properties->mMipMap = false;
    m_properties->mOriginalFormat = true;
    m_properties->mOriginalFileName = "";
}

void YRyxVideo::Reset()
{
    YRyxTakeNodeContainer::Reset();
    Init();
}

YRyxPropertyHandler* YRyxVideo::GetPropertyHandler()
{
    return m_properties;
}

void YRyxVideo::Destruct()
{
    m_properties->Destruct();
}

int YRyxVideo::GetClassID()
{
    YRyxSceneModel_RegisterClasses();
    // The id is that of the property set's class, since the set is the plug that appears in
    // connections. PushToTextures tests destinations against the texture's id in the same way.
    return YRyxVideoProperties::ClassId;
}

void YRyxVideo::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxVideo::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

// ---------------------------------------------------------------------------------------------
// Files

const char* YRyxVideo::GetFileName() const
{
    // This is the set's own buffer, not a copy: a longer name set later may move it and leave the
    // pointer dangling.
    return m_properties->PathGet();
}

const char* YRyxVideo::GetRelativeFileName() const
{
    return m_properties->mRelativeFileName;
}

bool YRyxVideo::SetFileName(const char* name)
{
    if (!name || !*name) return false;
    const char* held = GetFileName();
    // An equal name returns before any push, so a callback that sets the same name again ends here
    // instead of going round.
    if (held && std::strcmp(held, name) == 0) return true;
    m_properties->PathSet(name);
    // A name the clip could not hold (no memory for it) is not set.
    const char* kept = GetFileName();
    if (!kept || std::strcmp(kept, name) != 0) return false;
    PushToTextures(&YRyxTexture::SetFileName, name);
    return true;
}

bool YRyxVideo::SetRelativeFileName(const char* name)
{
    if (!name || !*name) return false;
    if (std::strcmp(GetRelativeFileName(), name) == 0) return true;
    m_properties->mRelativeFileName = name;
    if (!m_properties->mRelativeFileName.IsOK())
    {
        // The old relative name is already overwritten at this point, so a failure leaves an empty
        // one. SetFileName differs: it keeps the old path.
        m_properties->mRelativeFileName = "";
        return false;
    }
    PushToTextures(&YRyxTexture::SetRelativeFileName, name);
    return true;
}

void YRyxVideo::PushToTextures(bool (YRyxTexture::*set)(const char*), const char* name)
{
    // A texture's setter may call out: the clip is held, the name copied (the caller's may be
    // a buffer that goes), and the walk stops once the clip is on its way out.
    Hold hold(this);
    const YString value(name);
    // The count is read anew on each turn because a setter may change the connections during the
    // walk.
    for (int i = 0; !IsDestroyPending() && i < m_properties->GetDstCount(); ++i)
    {
        YPlug* destination = m_properties->GetDst(i);
        if (!destination || !destination->Is(YRyxTexture::GetClassID())) continue;
        YRyxObject* owner = static_cast<YRyxTextureProperties*>(destination)->GetYRyxObject();
        // The setter's result is dropped, so a texture that refuses the name doesn't make the
        // clip's own setter fail.
        if (owner && owner->GetNameSpace() == eTexture) (static_cast<YRyxTexture*>(owner)->*set)(static_cast<const char*>(value));
    }
}

void YRyxVideo::SetOriginalFormat(bool originalFormat)
{
    m_properties->mOriginalFormat = originalFormat;
}

bool YRyxVideo::GetOriginalFormat() const
{
    return m_properties->mOriginalFormat;
}

void YRyxVideo::SetOriginalFilename(const char* name)
{
    // Null is stored as the empty name, the state Init leaves.
    m_properties->mOriginalFileName = name ? name : "";
}

const char* YRyxVideo::GetOriginalFilename() const
{
    return m_properties->mOriginalFileName;
}

void YRyxVideo::ImageTextureSetMipMap(bool mipMap)
{
    m_properties->mMipMap = mipMap;
}

bool YRyxVideo::ImageTextureGetMipMap() const
{
    return m_properties->mMipMap;
}

// ---------------------------------------------------------------------------------------------
// Playback settings

double YRyxVideo::GetFrameRate() const { return m_properties->FrameRate.Get(); }
// Frame rate, last frame, width and height have no setter on the clip; they can be written through
// the set that GetProperties returns.
int YRyxVideo::GetLastFrame() const { return m_properties->LastFrame.Get(); }
int YRyxVideo::GetWidth() const { return m_properties->Width.Get(); }
int YRyxVideo::GetHeight() const { return m_properties->Height.Get(); }
void YRyxVideo::SetStartFrame(int frame) { m_properties->StartFrame.Set(frame); }
int YRyxVideo::GetStartFrame() const { return m_properties->StartFrame.Get(); }
void YRyxVideo::SetStopFrame(int frame) { m_properties->StopFrame.Set(frame); }
int YRyxVideo::GetStopFrame() const { return m_properties->StopFrame.Get(); }
// Starts at 1.0 from the set's constructor. Init doesn't touch it, so a speed of 2.0 survives
// Reset.
void YRyxVideo::SetPlaySpeed(double speed) { m_properties->PlaySpeed.Set(speed); }
double YRyxVideo::GetPlaySpeed() const { return m_properties->PlaySpeed.Get(); }
void YRyxVideo::SetOffset(YTime offset) { m_properties->Offset.Set(offset); }
YTime YRyxVideo::GetOffset() const { return m_properties->Offset.Get(); }
void YRyxVideo::SetFreeRunning(bool freeRunning) { m_properties->FreeRunning.Set(freeRunning); }
bool YRyxVideo::GetFreeRunning() const { return m_properties->FreeRunning.Get(); }
void YRyxVideo::SetLoop(bool loop) { m_properties->Loop.Set(loop); }
bool YRyxVideo::GetLoop() const { return m_properties->Loop.Get(); }
void YRyxVideo::SetInterlaceMode(EInterlaceMode mode) { m_properties->InterlaceMode.Set(mode); }
YRyxVideo::EInterlaceMode YRyxVideo::GetInterlaceMode() const { return m_properties->InterlaceMode.Value(); }
void YRyxVideo::SetAccessMode(EAccessMode mode) { m_properties->AccessMode.Set(mode); }
YRyxVideo::EAccessMode YRyxVideo::GetAccessMode() const { return m_properties->AccessMode.Value(); }

} // namespace ryxsdk_600
