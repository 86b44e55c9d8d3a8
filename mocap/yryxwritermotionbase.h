// YRyxWriterMotionBase: the exporter of optical-marker files. It samples the global positions of
// the selected nodes (the markers when none is) frame by frame from the current take and hands
// each frame to a marker file through IYRyxFileMotionBase. A format supplies its file object and
// its preset options.
#pragma once

#include <vector>

#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/yryxwriter.h"
#include "mocap/iyryxfilemotionbase.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;
class YStreamOptionsMotion;

class YRyxWriterMotionBase : public YRyxWriter
{
public:
    explicit YRyxWriterMotionBase(YRyxSdkManager& manager);
    ~YRyxWriterMotionBase() override;

    // Error 1 with 'Cannot open file "PATH" for writing (REASON).' when the file object cannot be
    // made. The path is replaced only by a write that succeeds.
    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // New motion options with the format's presets; the caller destroys them.
    YStreamOptions* GetWriteOptions() override;
    // Writes the whole file and closes it; error 2 when there is nothing to write or the format
    // cannot hold it, 3 with the file and the system's reason when the data did not all reach the
    // disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // The file object, opened for writing with the format's mode; null (and nothing left) when it
    // cannot be.
    virtual IYRyxFileMotionBase* CreateFileObject(const char* fileName) = 0;
    virtual void SetWriteOptions(YStreamOptionsMotion* options) = 0;

    const YString& GetDescription() const { return m_description; }

protected:
    // Whether the format can hold the markers and frames; false with the error saying why.
    virtual bool CanWrite(int markerCount, const YRyxExportFrames& frames) { return true; }
    // The format's name when its files keep no start time (the write's message says so), else null.
    virtual const char* NoStartFormat() const { return nullptr; }
    // The format's name, as the write's message gives it.
    virtual const char* FormatName() const = 0;
    // Whether the format's reader takes a point at the origin for an occluded marker.
    virtual bool OriginIsOccluded() const { return false; }
    // What the format's reader gives back of a marker's name (YRyxMotionNames), null when its files
    // hold no marker names; the rule as the message says it, and the most bytes a name keeps (0: any).
    virtual YRyxMotionNames::Form NameForm() const { return nullptr; }
    virtual const char* NameRule() const { return ""; }
    virtual size_t LongestName() const { return 0; }
    // How the format's reader names the markers of a file without names ("Marker1, Marker2, ...").
    virtual const char* UnnamedMarkers() const { return "Marker1, Marker2, ..."; }
    // What the file object says of what it wrote, added to the message before the file is put in place.
    virtual YString FileSays() const { return YString(); }
    // The roots' subtree takes its local states (from the default take, or the current take at the
    // time) and the root becomes the identity, so that global states are relative to it.
    void PrepareStates(YRyxNode* root, const YTime* time);
    // A copy of the name at the list's end; std::bad_alloc when it cannot be had.
    static void AddName(YRyxMarkerNameArray& names, const char* name);
    void UpdateTranslationArray(YTime time, bool gapsAsValidData);
    // True for a point whose file text reads back as the origin.
    static bool ReadsAsOrigin(const YRyxVector4& point);

    IYRyxFileMotionBase* m_file = nullptr;
    // The path given to FileCreate.
    YString m_fileName;
    YString m_description;
    std::vector<YRyxNode*> m_nodes;
    std::vector<YRyxVector4> m_points;
};

} // namespace ryxsdk_600
