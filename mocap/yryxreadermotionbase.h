// YRyxReaderMotionBase: the importer of optical-marker files. It reads any marker file through
// IYRyxFileMotionBase into one marker node per marker under a common parent, keyed with the
// translation and occlusion of every frame in a take named after the file. A format supplies its
// file object and its preset options.
#pragma once

#include <memory>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/yryxreader.h"
#include "io/ystream.h"
#include "mocap/iyryxfilemotionbase.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;
class YStreamOptionsMotion;

class YRyxReaderMotionBase : public YRyxReader
{
public:
    explicit YRyxReaderMotionBase(YRyxSdkManager& manager);
    ~YRyxReaderMotionBase() override;

    // Closes a file still open first.
    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // New motion options (the caller destroys them) with the file's start, frame count and rate and
    // the format's presets; null, with error 3 or 0, without a file or a readable header.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // The file object, opened with the format's mode; null (and nothing left) when it cannot be.
    virtual IYRyxFileMotionBase* CreateFileObject(const char* fileName) = 0;
    virtual void SetReadOptions(YStreamOptionsMotion* options) = 0;

    const YString& GetFileName() const { return m_fileName; }
    const YString& GetDescription() const { return m_description; }
    const YString& GetExtension() const { return m_extension; }

    using Samples = std::vector<std::unique_ptr<YArrayTemplate<YRyxVector4>>>;

    // Where the current frame has an occluded point i and the previous frame a point i, the
    // current one takes its position (W stays 1).
    static void UpdateOccludedAnimationData(YArrayTemplate<YRyxVector4>& current,
                                            const YArrayTemplate<YRyxVector4>& previous);

protected:
    // Copied from the options when a read starts, since a callback may change or destroy them.
    struct ReadSettings
    {
        YTime start;
        YTime period;
        int frameCount = 0;
        YTime::ETimeMode timeMode = YTime::eModeGlobal;
        bool keepActorPrefix = false;
        bool renameDuplicates = false;
        bool exactZeroIsOccluded = false;
        bool holdOccluded = false;
        bool optical = false;
        YStreamProgressCallback progress = nullptr;
        YStreamMessageBoxCallback messageBox = nullptr;
    };

    // Keeps the nodes of a read alive until the read ends: a node that a call-out destroys meanwhile
    // goes afterwards, and is skipped while its destruction is pending.
    class NodeHolds
    {
    public:
        void Add(YRyxNode* node);

    private:
        std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> m_holds;
    };

    // Replaces duplicated names by the unique names a name list gives them and reports each change
    // in a "Warning" box.
    void RenameDuplicates(YRyxMarkerNameArray& names, const ReadSettings& settings);
    // The file's column of each marker node: every named marker, then the surplus columns that
    // hold a value in some frame (columns of empty fields only make no marker).
    static std::vector<int> UsedColumns(const Samples& samples, int markerCount, int surplus);
    // Whether the column's point is occluded (or missing) in each of the first n frames.
    static bool AlwaysOccluded(const Samples& samples, int column, int n);
    // One optical marker node per name, then the surplus ones "*Unnamed_" + their column's number;
    // false (none left) when the manager cannot make one.
    bool CreateNodeArray(std::vector<YRyxNode*>& nodes, const YRyxMarkerNameArray& names,
                         const std::vector<int>& columns);
    // The parent node, its optical reference and its children; false (and nothing inserted) for
    // clashing names, which an "Error" box lists.
    bool InsertNodeArrayInScene(const ReadSettings& settings, YRyxScene& scene, std::vector<YRyxNode*>& nodes,
                                NodeHolds& holds, YRyxNode*& parent);
    // False, with no key set, when memory for the keys cannot be had.
    bool CreateAnimation(const ReadSettings& settings, std::vector<YRyxNode*>& nodes, const std::vector<int>& columns,
                         const YString& takeName, Samples& samples, double scale);
    // Error 0, its text naming the format, the file and, when known, where the read stopped and
    // why (the file's cause unless one is given).
    bool FailCorrupted(bool withPosition, const char* cause = nullptr);
    // The same with the place given.
    bool FailCorruptedAt(const YString& position, const char* cause);

    IYRyxFileMotionBase* m_file = nullptr;
    YString m_fileName;
    YString m_description;
    YString m_extension;
};

} // namespace ryxsdk_600
