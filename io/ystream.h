// The root of every option set (YStreamOptions, with the progress and message-box callbacks that a
// read or write calls), YStream (one object read from or written to one file by a stream kind
// registered in the factory registry under the file's extension), the stream functions and the
// resource path; also the I/O library's class registration.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// Progress of a read or write: title (or null), message, percent done.
using YStreamProgressCallback = void (*)(const char* title, const char* message, float percent);
// A message box: title, message, three button texts (the second and third may be null), the default
// button number; gives the number of the chosen button, 1 for the first.
using YStreamMessageBoxCallback = int (*)(const char* title, const char* message, const char* button1,
                                          const char* button2, const char* button3, int defaultButton);

class YStreamOptions : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YStreamOptions();
    ~YStreamOptions() override;
    // Copies the four callbacks; nothing of the object base.
    YStreamOptions& operator=(const YStreamOptions& other);

    // Puts the callbacks back to their silent defaults: no progress shown, every box answered with
    // its default button. Every derived Reset calls this first.
    virtual void Reset();

    YStreamProgressCallback ProgressCallback;
    YStreamMessageBoxCallback QuestionBoxCallback;
    YStreamMessageBoxCallback ErrorBoxCallback;
    YStreamMessageBoxCallback ExtraBoxCallback;
};

// The base of a stream kind: it reads or writes nothing by itself.
class YStream : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YStream();
    ~YStream() override;

    virtual void SetFileName(const char* name);
    virtual const char* GetFileName();
    virtual bool IsStreamExist();
    virtual bool IsStreamValid();
    virtual YStreamOptions* StreamGetCreateOptions();
    virtual YStreamOptions* StreamGetOpenOptions();
    virtual void StreamReleaseOptions(YStreamOptions* options);
    // Writes the object to the file.
    virtual bool StreamCreate(HdlYObjectTemplate<YStreamOptions> options);
    // Reads the file into the object.
    virtual bool StreamOpen(HdlYObjectTemplate<YStreamOptions> options);
    virtual bool StreamClose();
    virtual bool StreamIsContinuous();

    HdlYObject GetObject() const { return m_object; }
    void SetObject(HdlYObject object) { m_object = object; }

private:
    HdlYObject m_object;
    YString m_fileName;
};

// A new stream of the kind registered under the file's extension in the group path (null: ""),
// named after the file when it exists, else (with search) after the file in the resource path; a
// null handle otherwise.
HdlYObject YStreamGet(const char* fileName, const char* group, bool search);
// As YStreamGet, named after the file whether it exists or not.
HdlYObject YStreamGetNoCheck(const char* fileName, const char* group);
// The object the stream read, or a null handle.
HdlYObject YStreamReadObject(const char* fileName, HdlYObject object, const char* group, bool search);
bool YStreamWriteObject(const char* fileName, HdlYObject object, const char* group);
bool YStreamSetResourcePath(const char* path);
// When empty, first set to the master directory's "system" folder.
const char* YStreamGetResourcePath();

// The I/O library's classes in one ordered table, registered after the scene model's, once, at
// load or by the first object that needs a class id of the table.
void YRyxIO_RegisterClasses();

} // namespace ryxsdk_600
