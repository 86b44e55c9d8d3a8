// YRyxMotionTextReader and YRyxMotionTextWriter: the frame the motion readers and writers of text
// files share (the file object of their format, owned while a file is open, opening and closing it,
// the checks that open a read or a write, closing a written file), and the error texts every
// motion reader gives: what failed, in which file and where.
#pragma once

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/ytextfile.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;
class YRyxSdkManager;

// "File is corrupted (FORMAT, WHERE: CAUSE) in "NAME"": where and cause are left out when empty;
// the name is the file's without its folder. A file that is not damaged is not called so: one of
// another kind (otherKind: nothing showed it to be of the format) is 'Not a FORMAT file: "NAME"
// (WHERE: CAUSE)', and one whose header counts no frame, marker or point (kYRyxNoFrame,
// kYRyxNoMarker, kYRyxNoPoint) 'Nothing the FORMAT reader imports: "NAME" (WHERE: CAUSE)'.
YString YRyxCorruptedText(const char* format, const YString& path, const YString& where, const YString& cause,
                          bool otherKind = false);
// 'Cannot write file "PATH" (REASON).': the text of a write that did not all reach the file, REASON
// the system's text for error (errno), ENOSPC's included.
YString YRyxWriteErrorText(const YString& path, int error);
// "line N", or empty for line 0.
YString YRyxLineText(int line);
// The text of a write refused for a scene without a root to write.
inline constexpr const char* kYRyxNoRootNode = "Can not find root node.";
// The text of a write stopped because a call-out destroyed the node being written.
inline constexpr const char* kYRyxWriteStopped =
    "The export was stopped: the root node being written was destroyed during the write.";
// The text of a write stopped because a call-out destroyed another node whose values it writes.
inline constexpr const char* kYRyxWriteNodeDestroyed =
    "The export was stopped: a node being written was destroyed during the write.";
// The cause of a read refused for names that clash.
inline constexpr const char* kYRyxDuplicateNames = "duplicate node names";
// The causes of a read refused for a header that counts nothing to read: a file of no frame, or of
// no marker or joint, holds no motion.
inline constexpr const char* kYRyxNoFrame = "the header counts no frame";
inline constexpr const char* kYRyxNoMarker = "the header counts no marker";
inline constexpr const char* kYRyxNoPoint = "the header counts no points";
// The cause of a read refused for counts that the file's size cannot hold.
inline constexpr const char* kYRyxCountsPastEnd = "more markers and frames than the file holds";
// "frame F of N missing" when the file ends before frame F (from 1), else "frame F: WHAT expected".
YString YRyxFrameCause(int frame, int count, bool atEnd, const char* what);
// The line where a text file's first failure was recorded, else its current line: "line N".
YString YRyxTextReadPosition(const YTextFile& file);
// The line a write's message gets when its format keeps no start time and the take (named when a
// name is given) starts elsewhere than at 0: the frames come back counted from 0. Empty for a take
// starting at 0.
YString YRyxNoStartText(const char* format, YTime start, const char* take = nullptr);
// The line a write's message gets for the nodes whose translation moves over the frames (their
// current take's local translation leaves the default take's) when the format writes their
// rotation alone, and for the nodes after them in the list (parents first) that move with them:
// "FORMAT joints ... : NAME, NAME. Nor ...: NAME.". Empty when none moves.
YString YRyxUnwrittenTranslationText(const char* format, const std::vector<YRyxNode*>& nodes, YTime start,
                                     YTime period, int frames);
// The line a write's message gets for the joints whose scaling (or mirroring, theirs or of a joint
// above) the file has no place for and YRyxPivotBake::FoldScaling carried into the offsets: they
// come back in place, turned as they were but unscaled. Empty for none.
YString YRyxUnscaledJointsText(const char* format, const std::vector<YRyxNode*>& nodes);
// The line a write's message gets when the file holds the skeleton of root alone, relative to root's
// parent, and the nodes above root (the scene's root aside) are placed, turned or scaled at rest or at a
// frame written: the joints come back as if those nodes were not there. Empty otherwise.
YString YRyxUnplacedSkeletonText(const char* format, YRyxNode* root, const std::vector<YRyxNode*>& joints,
                                 YTime start, YTime period, int frames);
// The node and every node below it, depth first, a node before its children in their order.
std::vector<YRyxNode*> YRyxTreeInOrder(YRyxNode* root);
// What a marker or tracker file keeps of each marker's place in the world beside its position.
enum class YRyxMarkerKeeps
{
    ePosition,       // the position alone
    eTurn,           // the position and the turn
    eTurnAndScaling, // the position, the turn and the scaling along its axes
};
// The lines a write's message gets for what such a file does not keep, at rest or at a frame written
// (frames from start, period apart): the nodes above the markers (the scene's root aside) that are
// placed, turned or scaled, which come back at the origin (a marker set the read makes) or not at all,
// their placement carried into the markers' positions; and the markers whose turn, scaling or shear the
// file has no place for, which come back placed where they stood without it. Empty for none.
YString YRyxUnplacedMarkersText(const char* format, const std::vector<YRyxNode*>& markers,
                                YRyxMarkerKeeps keeps, YTime start, YTime period, int frames);
// The line a write's message gets for the nodes keyed before the first frame written or after the
// last, and those below them, whose motion there the file has no frame for: "FORMAT files hold
// ... : NAME, NAME.". Empty when every key lies within the frames.
YString YRyxKeysOutsideText(const char* format, const std::vector<YRyxNode*>& nodes, YTime first, YTime last);
// The line a write's message gets for the nodes whose limits (a translation, rotation or scaling
// bound on any axis) the format has no place for: "FORMAT files keep no limits: ...: NAME, NAME.".
// Empty when no node has one.
YString YRyxUnkeptLimitsText(const char* format, const std::vector<YRyxNode*>& nodes);
// The line a write's message gets for the scene's takes other than its current one, which a file
// of one take leaves out: 'FORMAT files hold one take: ...: "NAME", "NAME".'. Empty when there is none.
YString YRyxOtherTakesText(const char* format, YRyxScene& scene);
// The take a read made: its description spans frames 0 to n - 1 from the start, it becomes the
// scene's current take, and a time mode other than 0 becomes the scene's.
void YRyxSetReadTake(YRyxScene& scene, const YString& takeName, YTime start, YTime period, int frameCount,
                     YTime::ETimeMode timeMode = YTime::eModeGlobal);
// The root a tracker or marker export walks: the scene's root with ExportFromGlobalPosition on,
// else the writer's root node, else the scene's root; null, with error 5, when there is none.
YRyxNode* YRyxExportRoot(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options);
// The root a skeleton export writes: the writer's root node; else the one selected node, with no
// selected node above it, whose tree holds a skeleton node; else, when no node of the scene is
// selected, the scene's only skeleton root (a skeleton node whose parent is none). Null, with error
// 2 (the text given, then what to select), when there is none or more than one.
YRyxNode* YRyxSkeletonExportRoot(YRyxWriter& writer, YRyxScene& scene, const char* noRoot);
// The nodes a marker or tracker export writes, depth first, a node before its children: the
// selected nodes of the root's tree that are not optical references or, when no node of the tree
// is selected, its markers. False, with error 2 saying what was missing, when there is none.
bool YRyxFillExportNodes(YRyxWriter& writer, YRyxNode* root, std::vector<YRyxNode*>& nodes);

// One frame of a rate as a read finds it: a frame of the first time mode within the tolerance of the
// rate, else one second divided by the rate.
YTime YRyxPeriodOfRate(double rate, double tolerance);
// A file's frame time (seconds) as text: as "%g" writes it when the rate a read takes from that text
// gives the frames the time itself gives (YRyxPeriodOfRate, the tolerance relative to the rate when
// relative is set), else every digit the time needs, so that a rate no time mode holds (59.94)
// keeps its frames. out holds YTextFile::kNumberTextSize characters.
const char* YRyxPrintFrameTime(char* out, double frameTime, double tolerance, bool relative);

// The frames a motion export writes.
struct YRyxExportFrames
{
    YTime start;
    int count = 0;
    double rate = 0.0;
    YTime period;
};
// The options' frames or, when they name none (a frame count of 0, as a writer's default options
// have), the scene's current take: its local span at the scene's frame rate. False, with error 2
// saying what to set, when neither gives a frame or the take spans more frames than a signed 32-bit
// count; false, with error 4, when the options' frame rate is no number above 0 or leaves frames no
// time holds.
bool YRyxExportFramesOf(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                        YRyxExportFrames& frames);
// The lines a write's message gets for what its frames keep of the scene's time: the time mode the
// file's frame rate (as written) comes back as, when it is not the scene's (a file keeps a rate, not
// a timecode's numbering), and the nodes keyed between the frames (YRyxNodesKeyedBetweenFrames),
// whose keys do not come back. Empty when the frames keep both.
YString YRyxFramesTimeText(const char* format, YRyxScene& scene, const std::vector<YRyxNode*>& nodes,
                           const YRyxExportFrames& frames, double writtenRate);
// False, with error 2 naming the start, when the frames numbered from the start's frame (the frame
// its time rounds to at the frames' rate, plus `offset` for a format that numbers from 1) pass what
// a signed 32-bit frame number holds: a format that numbers its frames so keeps the start in them.
bool YRyxRefuseUnnumberedFrames(YRyxWriter& writer, const char* format, const YRyxExportFrames& frames,
                                int offset);
// False, with error 2 naming the node and the field, when a number that places one of the nodes
// (its own transform or an ancestor's: YRyxUnwritablePlacementNumber) is no number a motion file
// holds; a NaN or an infinity would leave its frames unreadable or spread to the values beside it.
bool YRyxRefuseUnwritableNumbers(YRyxWriter& writer, const std::vector<YRyxNode*>& nodes, YTime period);
// The same for the root and every node below it.
bool YRyxRefuseUnwritableTreeNumbers(YRyxWriter& writer, YRyxNode* root, YTime period);
// What a tracker or marker export needs before it touches the scene or the file: the root
// (YRyxExportRoot), the nodes (YRyxFillExportNodes) and the frames (YRyxExportFramesOf), whose
// numbers a motion file holds (YRyxRefuseUnwritableNumbers). Null, with the writer's error and no
// node listed, when one of them is missing.
YRyxNode* YRyxBeginNodesWrite(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                              std::vector<YRyxNode*>& nodes, YRyxExportFrames& frames);
// Appends count optical-marker nodes, node i named name(i); false, with none of them left (nodes
// emptied), when the manager cannot make one.
bool YRyxCreateMarkerNodes(YRyxSdkManager& manager, int count, const std::function<YString(int)>& name,
                           std::vector<YRyxNode*>& nodes);
// The nodes whose values a write puts in every frame, held across its call-outs: one that a call-out
// destroys would leave the frames after it short of its values or holding stale ones, so the write
// asks Stopped after each call-out and ends with its text.
class YRyxWrittenNodes
{
public:
    explicit YRyxWrittenNodes(YRyxNode* root);
    YRyxWrittenNodes(const YRyxWrittenNodes&) = delete;
    YRyxWrittenNodes& operator=(const YRyxWrittenNodes&) = delete;

    // The node alone.
    void Add(YRyxNode* node);
    // The node and the nodes between it and the root, whose states its global state is made of.
    void AddWithAncestors(YRyxNode* node);
    // The node and every node below it.
    void AddTree(YRyxNode* node);
    // kYRyxWriteStopped when the root was destroyed, kYRyxWriteNodeDestroyed when another node
    // was, else null.
    const char* Stopped() const;

private:
    YRyxNode* m_root;
    std::vector<YRyxNode*> m_nodes;
    std::unordered_set<const YRyxNode*> m_added;
    std::deque<YRyxTakeNodeContainer::Hold> m_holds;
    // The nodes looked at by the last Stopped that found none pending, and the count of deferred
    // destroys then: a write that asks after every node looks again only after a destroy.
    mutable std::size_t m_checkedNodes = 0;
    mutable uint64_t m_checkedDestroys = 0;
};

// The options as motion options, or null.
YStreamOptionsMotion* YRyxMotionOptions(YStreamOptions* options);

template <class File> File* YRyxNewMotionFile()
{
    // Files whose messages can be turned on take the flag; readers and writers leave them off.
    if constexpr (std::is_constructible_v<File, bool>)
        return new File(false);
    else
        return new File;
}

// Deletes the held file object after clearing the pointer; false when none was held.
template <class File> bool YRyxDestroyMotionFile(File*& file)
{
    if (!file) return false;
    File* held = file;
    file = nullptr;
    delete held;
    return true;
}

template <class File> class YRyxMotionTextReader : public YRyxReader
{
public:
    // The format's name in error texts; the file's own name for its messages when none.
    explicit YRyxMotionTextReader(YRyxSdkManager& manager, const char* format = nullptr)
        : YRyxReader(manager), m_format(format)
    {
    }
    ~YRyxMotionTextReader() override { DestroyFile(); }

    // Closes a file still open, then opens the path; error 3 naming it and the system's reason when it
    // cannot be.
    bool FileOpen(const char* fileName) override
    {
        if (m_file) FileClose();
        File* file = YRyxNewMotionFile<File>();
        errno = 0;
        if (!fileName || file->Open(fileName, "r") != 0)
        {
            const int error = errno;
            delete file;
            m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, false, error));
            return false;
        }
        m_file = file;
        m_fileName = fileName;
        return true;
    }

    bool FileClose() override
    {
        if (!DestroyFile())
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return false;
        }
        m_fileName.Empty();
        FileClosed();
        return true;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

protected:
    // What a reader keeps of its file besides the file object goes here.
    virtual void FileClosed() {}

    // Error 3 without a file; the file's recorded cause is cleared for the next step.
    bool BeginFileStep()
    {
        if (!m_file)
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return false;
        }
        m_file->ClearFailure();
        return true;
    }

    // The read's motion options; null with error 3 without a file, 6 without motion options.
    YStreamOptionsMotion* BeginRead(YStreamOptions* given)
    {
        if (!BeginFileStep()) return nullptr;
        YStreamOptionsMotion* options = YRyxMotionOptions(given);
        if (!options) m_error.SetLastErrorID(eStreamOptionsNotSet);
        return options;
    }

    // New motion options the file fills from its header; null with error 3 or 0.
    YStreamOptionsMotion* ReadFileOptions()
    {
        if (!BeginFileStep()) return nullptr;
        YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
        if (m_file->ReadOptions(options)) return options;
        FailCorrupted();
        options->Destroy(0);
        return nullptr;
    }

    // The start of a skeleton read: the options, the progress text, the hierarchy and motion
    // header read (File::ReadMain), and the reference node the joints go under; null with the
    // reader's error set.
    YRyxNode* BeginSkeletonRead(YStreamOptions* given, const char* progressText, const char* referenceName,
                                YStreamOptionsMotion*& options)
    {
        options = BeginRead(given);
        if (!options) return nullptr;
        if (options->ProgressCallback) options->ProgressCallback(nullptr, progressText, 0.0f);
        if (!m_file->ReadMain(options))
        {
            FailCorrupted();
            return nullptr;
        }
        YRyxNode* reference = m_manager.CreateYRyxNode(referenceName);
        if (!reference) m_error.SetLastErrorID(eUnidentifiedError);
        return reference;
    }

    // Error 0 naming the file, the line and the cause the file recorded (or else the given one,
    // at the current line unless the cause has no line, of a file of another kind when otherKind);
    // the out-of-memory error when the file recorded that memory ran out. Always false.
    bool FailCorrupted(const char* cause = nullptr, bool withLine = true, bool otherKind = false)
    {
        if (m_file && m_file->IsOutOfMemory()) return FailOutOfMemory();
        YString why = m_file ? m_file->GetFailure() : YString();
        int line = m_file ? m_file->GetFailureLine() : 0;
        if (why.IsEmpty())
        {
            why = cause ? cause : "";
            line = m_file && withLine ? m_file->GetLineNumber() : 0;
        }
        else
            otherKind = m_file->IsOtherKind();
        const char* format = m_format ? m_format : m_file ? m_file->GetFormatName() : "";
        m_error.SetLastError(eFileCorrupted,
                             YRyxCorruptedText(format, m_fileName, YRyxLineText(line), why, otherKind));
        return false;
    }

    File* m_file = nullptr;
    YString m_fileName;
    const char* m_format;

private:
    bool DestroyFile() { return YRyxDestroyMotionFile(m_file); }
};

template <class File> class YRyxMotionTextWriter : public YRyxWriter
{
public:
    using YRyxWriter::YRyxWriter;
    ~YRyxMotionTextWriter() override { DestroyFile(); }

    // Error 1 with 'Cannot open file "PATH" for writing (REASON).' when the path cannot be opened;
    // the file object then goes, or stays until FileClose where the format keeps it. The path is
    // replaced only by a write that succeeds.
    bool FileCreate(const char* fileName) override
    {
        if (m_file) FileClose();
        m_file = YRyxNewMotionFile<File>();
        errno = 0;
        m_fileName = fileName ? fileName : "";
        if (fileName && m_file->Open(fileName, "w") == 0) return true;
        const int error = errno;
        if (!m_keepFailedFile) DestroyFile();
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, true, error));
        return false;
    }

    // A file whose write did not finish is dropped, and the path stays as it was.
    bool FileClose() override
    {
        if (DestroyFile()) return true;
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

protected:
    // The write's motion options; null with error 1 without a file open for writing, 4 without
    // motion options.
    YStreamOptionsMotion* BeginWrite(YStreamOptions* given)
    {
        if (!m_file || !m_file->IsWriting())
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return nullptr;
        }
        YStreamOptionsMotion* options = YRyxMotionOptions(given);
        if (!options) m_error.SetLastErrorID(eStreamOptionsNotSet);
        return options;
    }

    // The write's root (YRyxSkeletonExportRoot); null with error 1 without a file open for writing,
    // 2 with the given text and what to select without a root, or 4 without motion options.
    YRyxNode* BeginRootWrite(YRyxScene& scene, YStreamOptions* given, const char* noRoot)
    {
        if (!m_file || !m_file->IsWriting())
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return nullptr;
        }
        YRyxNode* root = YRyxSkeletonExportRoot(*this, scene, noRoot);
        if (!root) return nullptr;
        if (!YRyxMotionOptions(given))
        {
            m_error.SetLastErrorID(eStreamOptionsNotSet);
            return nullptr;
        }
        return root;
    }

    // The prints report nothing; closing tells whether everything reached the disk: error 3 with
    // the file and the system's reason when not.
    bool EndWrite()
    {
        if (m_file->Close() == 0) return true;
        m_error.SetLastError(eOutOfDiskSpace, YRyxWriteErrorText(m_fileName, m_file->GetWriteError()));
        return false;
    }
    // The same, with what the write says: held whole before the file is put in place (a text that
    // could not be had stops the write for memory, the user's file as it was), added after.
    bool EndWrite(const YString& said)
    {
        YString message = m_message;
        message += said;
        YRequireString(message);
        if (!EndWrite()) return false;
        m_message = std::move(message);
        return true;
    }

    File* m_file = nullptr;
    // The path given to FileCreate.
    YString m_fileName;
    bool m_keepFailedFile = false;

private:
    bool DestroyFile() { return YRyxDestroyMotionFile(m_file); }
};

} // namespace ryxsdk_600
