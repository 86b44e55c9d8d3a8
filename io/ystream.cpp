// Option-set root, stream base, stream functions, resource path and the I/O class table.
#include "io/ystream.h"

#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "io/ystreamoptions3ds.h"
#include "io/ystreamoptionsdxf.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsobj.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/ylibrary.h"
#include "objectmodel/yplugfilter.h"
#include "scene/yryxsceneclasses.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YStreamOptions, YObject)
YPLUG_CLASS_INFO_DEFINE(YStream, YObject)

namespace
{

// Ids follow this order, after the scene model's classes.
const YClassRegistration kIOClasses[] = {
    {&YStream::ClassDefinition, -1},
    {&YStreamOptions::ClassDefinition, -1},
    {&YStreamOptionsRyx::ClassDefinition, -1},
    {&YStreamOptionsBase::ClassDefinition, -1},
    {&YStreamOptions3ds::ClassDefinition, -1},
    {&YStreamOptionsDxf::ClassDefinition, -1},
    {&YStreamOptionsObj::ClassDefinition, -1},
    {&YStreamOptionsMotion::ClassDefinition, -1},
};

// Set to false before any constructor runs at load, so it can be relied on whichever static object
// asks for the registration first.
bool gIORegistered = false;

// Registers the classes at load even if no stream or option set is ever made. Static objects of
// other source files may be constructed earlier, which is why the constructors below ask for the
// registration too.
struct RegisterAtLoad
{
    RegisterAtLoad() { YRyxIO_RegisterClasses(); }
} gRegisterAtLoad;

// Made empty at load (constant-initialised), freed at unload.
YString gResourcePath;

// A function that does nothing, rather than a null pointer, lets a read or write call the callback
// after Reset without testing it.
void NoProgress(const char*, const char*, float) {}

int DefaultButton(const char*, const char*, const char*, const char*, const char*, int defaultButton)
{
    return defaultButton;
}

// The registry's object for the file's extension when it is a stream; anything else made there is
// destroyed, since it cannot be driven as one.
YStream* MakeStream(const char* fileName, const char* group)
{
    YString extension = ExtractFileExtension(fileName);
    // The extension picks the kind within the group, and a null group is looked up as "".
    IYObject* made = Object_Create(group ? group : "", extension, nullptr, "", nullptr, 0);
    if (!made) return nullptr;
    auto* object = static_cast<YObject*>(IQUERYFNC(made, IID_YObject, 0));
    // The class is tested before the cast to YStream below, which checks nothing itself.
    if (!object || !object->Is(YStream::ClassId))
    {
        made->Destroy(0);
        return nullptr;
    }
    return static_cast<YStream*>(object);
}

} // namespace

void YRyxIO_RegisterClasses()
{
    if (gIORegistered) return;
    // The flag goes up before the work, so a call that comes back here while the classes are being
    // registered returns at once instead of entering the tables twice.
    gIORegistered = true;
    // This must come before the table below: ids follow the order of registration, and the I/O
    // classes stand after the scene model's.
    YRyxSceneModel_RegisterClasses();
    YPlug_RegisterClasses(kIOClasses, int(sizeof(kIOClasses) / sizeof(kIOClasses[0])));
}

// ---------------------------------------------------------------------------------------------
// YStreamOptions
// ---------------------------------------------------------------------------------------------

YStreamOptions::YStreamOptions()
{
    YRyxIO_RegisterClasses();
    // Only this class's four callbacks are set here. A derived Reset is not reached from a base
    // constructor, so a derived class has to set its own fields itself.
    YStreamOptions::Reset();
}

YStreamOptions::~YStreamOptions() = default;

YStreamOptions& YStreamOptions::operator=(const YStreamOptions& other)
{
    ProgressCallback = other.ProgressCallback;
    QuestionBoxCallback = other.QuestionBoxCallback;
    ErrorBoxCallback = other.ErrorBoxCallback;
    ExtraBoxCallback = other.ExtraBoxCallback;
    return *this;
}

void YStreamOptions::Reset()
{
    ProgressCallback = NoProgress;
    QuestionBoxCallback = DefaultButton;
    ErrorBoxCallback = DefaultButton;
    ExtraBoxCallback = DefaultButton;
}

// ---------------------------------------------------------------------------------------------
// YStream
// ---------------------------------------------------------------------------------------------

YStream::YStream()
{
    YRyxIO_RegisterClasses();
}

YStream::~YStream() = default;

void YStream::SetFileName(const char* name)
{
    m_fileName = name;
}

const char* YStream::GetFileName()
{
    // The pointer comes from the stream's own string: copy the text if the stream may be renamed
    // or destroyed while it is in use.
    return m_fileName;
}

bool YStream::IsStreamExist()
{
    return FileExist(m_fileName);
}

bool YStream::IsStreamValid()
{
    // For the base, a file that exists is valid; its contents are not looked at.
    return IsStreamExist();
}

YStreamOptions* YStream::StreamGetCreateOptions()
{
    // The base has no options to hand out, which is why StreamReleaseOptions has nothing to
    // release.
    return nullptr;
}

YStreamOptions* YStream::StreamGetOpenOptions()
{
    return nullptr;
}

void YStream::StreamReleaseOptions(YStreamOptions*) {}

bool YStream::StreamCreate(HdlYObjectTemplate<YStreamOptions>)
{
    // A kind that does not override this cannot write, and YStreamWriteObject returns false for
    // it.
    return false;
}

bool YStream::StreamOpen(HdlYObjectTemplate<YStreamOptions>)
{
    // Likewise for reading: YStreamReadObject then gives a null handle.
    return false;
}

bool YStream::StreamClose()
{
    return false;
}

bool YStream::StreamIsContinuous()
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// Stream functions
// ---------------------------------------------------------------------------------------------

HdlYObject YStreamGet(const char* fileName, const char* group, bool search)
{
    // The stream is made before the file is looked for, so an unregistered extension gives a null
    // handle even when the file exists. From here on each way out either hands the stream to the
    // caller or destroys it.
    YStream* stream = MakeStream(fileName, group);
    if (!stream) return HdlNull;
    if (FileExist(fileName))
    {
        stream->SetFileName(fileName);
        return HdlYObject(stream);
    }
    if (search)
    {
        // The name as given is tried first. With the resource path "/opt/lib/system", "wave.ryx"
        // is then looked for as "/opt/lib/system/wave.ryx".
        YString inResources = YString(YStreamGetResourcePath()) + "/" + (fileName ? fileName : "");
        if (FileExist(inResources))
        {
            stream->SetFileName(inResources);
            return HdlYObject(stream);
        }
    }
    // No handle to the stream leaves the function on this path, so it is destroyed here.
    stream->Destroy(0);
    return HdlNull;
}

HdlYObject YStreamGetNoCheck(const char* fileName, const char* group)
{
    YStream* stream = MakeStream(fileName, group);
    if (!stream) return HdlNull;
    // The file need not exist yet, which is what YStreamWriteObject needs to create a new one.
    stream->SetFileName(fileName);
    return HdlYObject(stream);
}

HdlYObject YStreamReadObject(const char* fileName, HdlYObject object, const char* group, bool search)
{
    HdlYObjectTemplate<YStream> handle(YStreamGet(fileName, group, search));
    YStream* stream = handle.Get();
    if (!stream) return HdlNull;
    // Set before the open, because StreamOpen reads into this object.
    stream->SetObject(object);
    HdlYObject result;
    // The stream may be gone after any of its own calls: it is reached through its handle.
    if (stream->StreamOpen(HdlYObjectTemplate<YStreamOptions>()) && (stream = handle.Get()))
    {
        // The object is fetched before the close and the destruction of the stream; if the open
        // fails, the result stays a null handle.
        result = stream->GetObject();
        stream->StreamClose();
    }
    if ((stream = handle.Get())) stream->Destroy(0);
    return result;
}

bool YStreamWriteObject(const char* fileName, HdlYObject object, const char* group)
{
    HdlYObjectTemplate<YStream> handle(YStreamGetNoCheck(fileName, group));
    YStream* stream = handle.Get();
    if (!stream) return false;
    stream->SetObject(object);
    // The write counts once the object is written; the close's own answer does not change it.
    const bool written = stream->StreamCreate(HdlYObjectTemplate<YStreamOptions>());
    // Only a stream whose write succeeded is closed; the line below destroys it in either case, if
    // it still exists.
    if (written && (stream = handle.Get())) stream->StreamClose();
    if ((stream = handle.Get())) stream->Destroy(0);
    return written;
}

bool YStreamSetResourcePath(const char* path)
{
    // Setting an empty path brings the default back: YStreamGetResourcePath works it out again at
    // its next call.
    gResourcePath = path;
    return true;
}

const char* YStreamGetResourcePath()
{
    // The default is worked out once and kept, so a later change of the master directory has no
    // effect while a path is stored here.
    if (gResourcePath.IsEmpty())
    {
        // The master directory carries its trailing "/" when set through the library; add one only
        // when it does not.
        YString master = YLib_GetMasterDirectory();
        // The test for emptiness comes first so that the last character is not read from an empty
        // string. Both "/opt/lib" and "/opt/lib/" lead to "/opt/lib/system", and an empty master
        // directory to "/system".
        if (master.IsEmpty() || master[master.GetLen() - 1] != '/') master += "/";
        gResourcePath = master + "system";
    }
    return gResourcePath;
}

} // namespace ryxsdk_600
