// The marker reader base: header, names, frames, marker nodes and their animation.
#include "mocap/yryxreadermotionbase.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotiontextio.h"
#include "objectmodel/yuniquenameobjectlist.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

bool IsOn(const YStreamOptionsMotion& options, YStreamOptionsMotion::EOption option)
{
    return options.GetOption(option) == YStreamOptionsMotion::eOn;
}

// The curves a read keys, in order: translation X, Y, Z, then occlusion.
YFCurve* AnimatedCurve(YRyxTakeNode& take, int index)
{
    switch (index)
    {
    case 0:
        return take.GetTranslationX();
    case 1:
        return take.GetTranslationY();
    case 2:
        return take.GetTranslationZ();
    default:
        return take.GetOcclusion();
    }
}

void Progress(YStreamProgressCallback callback, const char* text, float percent)
{
    if (callback) callback(nullptr, text, percent);
}

} // namespace

void YRyxReaderMotionBase::NodeHolds::Add(YRyxNode* node)
{
    // Null is let through quietly, so a creation result can be added before it is checked.
    if (node) m_holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));
}

YRyxReaderMotionBase::YRyxReaderMotionBase(YRyxSdkManager& manager) : YRyxReader(manager) {}

YRyxReaderMotionBase::~YRyxReaderMotionBase()
{
    // Inside a destructor the virtual call resolves to this class's own FileClose.
    if (m_file) FileClose();
}

bool YRyxReaderMotionBase::FileOpen(const char* fileName)
{
    if (m_file) FileClose();
    // Cleared first, so that an error left by some earlier call is not reported as the reason when
    // the open fails without setting errno.
    errno = 0;
    m_file = fileName ? CreateFileObject(fileName) : nullptr;
    if (!m_file)
    {
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, false, errno));
        return false;
    }
    // Stored on success alone; after a failed open that closed an earlier file, the name stays
    // empty.
    m_fileName = fileName;
    return true;
}

bool YRyxReaderMotionBase::FileClose()
{
    if (!DestroyMarkerFile(m_file))
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    m_fileName.Empty();
    return true;
}

bool YRyxReaderMotionBase::IsFileOpen()
{
    return m_file != nullptr;
}

bool YRyxReaderMotionBase::FailCorrupted(bool withPosition, const char* cause)
{
    // The result is false in every case, which lets callers fail with a single return statement.
    return FailCorruptedAt(withPosition && m_file ? m_file->GetReadPosition() : YString(), cause);
}

bool YRyxReaderMotionBase::FailCorruptedAt(const YString& position, const char* cause)
{
    // A cause passed in wins over the one the file object recorded; with neither, the text stays
    // empty. The other-kind hint is likewise given only when the file object's own cause is used.
    const YString why = cause ? YString(cause) : m_file ? m_file->GetReadCause() : YString();
    const bool otherKind = !cause && m_file && m_file->IsOtherKind();
    m_error.SetLastError(eFileCorrupted, YRyxCorruptedText(m_extension, m_fileName, position, why, otherKind));
    return false;
}

// Reads the header just for the start, frame count and rate; marker count and scale are dropped,
// since Read goes through the header again. The bool parameter has no effect.
YStreamOptions* YRyxReaderMotionBase::GetReadOptions(bool)
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    int markerCount = 0, frameCount = 0;
    YTime start;
    double rate = 0.0, scale = 1.0;
    if (!m_file->ReadHeader(markerCount, start, frameCount, rate, scale))
    {
        FailCorrupted(true);
        return nullptr;
    }
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetStart(start);
    options->SetFrameCount(frameCount);
    // The rate travels as a number beside eModeGlobal, so rates without a mode of their own are
    // kept.
    options->SetTimeMode(YTime::eModeGlobal, rate);
    // The format's presets go last, so they can override what the header gave, as the TRC reader
    // does with the start.
    SetReadOptions(options);
    return options;
}

void YRyxReaderMotionBase::UpdateOccludedAnimationData(YArrayTemplate<YRyxVector4>& current,
                                                       const YArrayTemplate<YRyxVector4>& previous)
{
    // Frames may hold different numbers of points; those beyond the shorter one keep their own
    // position.
    const int count = std::min(current.GetCount(), previous.GetCount());
    for (int i = 0; i < count; ++i)
    {
        YRyxVector4& point = current[i];
        // W is the occlusion flag: 1 means occluded, and a visible point is left as read.
        if (point[3] != 1.0) continue;
        const YRyxVector4& last = previous[i];
        point[0] = last[0];
        point[1] = last[1];
        point[2] = last[2];
    }
}

// A frame too short to hold the column counts as occluded. With n at 0 the answer is false, so an
// empty animation names no marker.
bool YRyxReaderMotionBase::AlwaysOccluded(const Samples& samples, int column, int n)
{
    for (int f = 0; f < n && size_t(f) < samples.size(); ++f)
        if (column < samples[size_t(f)]->GetCount() && (*samples[size_t(f)])[column][3] != 1.0) return false;
    return n > 0;
}

// Gives the file column for each node to be made. With 3 named markers and 2 surplus columns of
// which only column 4 holds data, the result is 0, 1, 2, 4. The named columns come first and
// without gaps, so node i is column i for them, which CreateNodeArray relies on when it picks
// names.
std::vector<int> YRyxReaderMotionBase::UsedColumns(const Samples& samples, int markerCount, int surplus)
{
    std::vector<int> columns;
    columns.reserve(size_t(markerCount));
    for (int i = 0; i < markerCount; ++i)
        columns.push_back(i);
    if (surplus <= 0) return columns;
    std::vector<bool> used(size_t(surplus), false);
    for (const auto& frame : samples)
        for (int i = markerCount; i < frame->GetCount(); ++i)
        {
            // A surplus point that is occluded and exactly at the origin is taken as an empty
            // field; any other value in a single frame is enough to keep the column.
            const YRyxVector4& point = (*frame)[i];
            if (point[3] != 1.0 || point[0] != 0.0 || point[1] != 0.0 || point[2] != 0.0)
                used[size_t(i - markerCount)] = true;
        }
    for (int j = 0; j < surplus; ++j)
        if (used[size_t(j)]) columns.push_back(markerCount + j);
    return columns;
}

void YRyxReaderMotionBase::RenameDuplicates(YRyxMarkerNameArray& names, const ReadSettings& settings)
{
    // Every name goes through the list in file order, and the changes are gathered so that one box
    // reports them all. Without a callback the renaming still happens, unreported.
    YUniqueNameObjectList list(8, 64);
    YString report;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        // A reference into the array, so the new name is what CreateNodeArray later reads. The
        // object pointer handed to the list is the index plus one, which keeps it from being null
        // for the first name.
        YString& name = *names[i];
        // The stored name lives only until the next addition.
        const char* unique = list.AddObject(name, reinterpret_cast<void*>(uintptr_t(i) + 1));
        if (!unique || name == unique) continue;
        report += name;
        report += "  -->  ";
        report += unique;
        report += "\n";
        name = unique;
    }
    if (report.IsEmpty() || !settings.messageBox) return;
    const YString text =
        YString("Some objects have been renamed due to naming conflicts:\n") + report + "\n\n";
    settings.messageBox("Warning", text, "Ok", nullptr, nullptr, 1);
}

bool YRyxReaderMotionBase::CreateNodeArray(std::vector<YRyxNode*>& nodes, const YRyxMarkerNameArray& names,
                                           const std::vector<int>& columns)
{
    // Indices past the names belong to surplus columns, numbered from 1 by their place in the
    // file: column 4 becomes "*Unnamed_5", even if column 3 was left out as empty.
    return YRyxCreateMarkerNodes(m_manager, int(columns.size()), [&](int i)
                                 {
                                     if (i < names.GetCount()) return YString(*names[i]);
                                     YString unnamed = "*Unnamed_";
                                     unnamed += columns[size_t(i)] + 1;
                                     return unnamed;
                                 },
                                 nodes);
}

// Builds the parent apart from the scene and attaches it as the last step, so a failure before
// that leaves the scene unchanged. The parent is handed back even on failure, because Read has to
// destroy it and looks at its attribute to tell lack of memory from a name clash.
bool YRyxReaderMotionBase::InsertNodeArrayInScene(const ReadSettings& settings, YRyxScene& scene,
                                                  std::vector<YRyxNode*>& nodes, NodeHolds& holds,
                                                  YRyxNode*& parent)
{
    parent = m_manager.CreateYRyxNode(m_extension + (settings.optical ? ":optical" : ":reference"));
    holds.Add(parent);
    YRyxOpticalReference* reference = parent ? m_manager.CreateYRyxOpticalReference() : nullptr;
    if (!reference) return false;
    parent->SetNodeAttribute(reference);
    // A callback may have destroyed a marker since it was made; the hold keeps the pointer valid,
    // but such a node must not be attached.
    for (YRyxNode* node : nodes)
        if (!node->IsDestroyPending()) parent->AddChild(node);
    YString message = YString("Duplicate names found in ") + YPosixNameOf(m_fileName) + ":";
    if (!CheckDuplicateNodeNames(parent, message))
    {
        if (settings.messageBox) settings.messageBox("Error", message, "Ok", nullptr, nullptr, 1);
        return false;
    }
    YRyxNode* root = scene.GetRootNode();
    return !parent->IsDestroyPending() && root && root->AddChild(parent);
}

// Works through the nodes in blocks of three passes: create the takes and open the key brackets,
// set the keys frame by frame, then close the brackets and reduce the keys. False is reported by
// Read as lack of memory; nodes destroyed meanwhile are skipped and do not fail the read.
bool YRyxReaderMotionBase::CreateAnimation(const ReadSettings& settings, std::vector<YRyxNode*>& nodes,
                                           const std::vector<int>& columns, const YString& takeName,
                                           Samples& samples, double scale)
{
    const int n = settings.frameCount;
    const int count = int(nodes.size());
    // The samples are stored frame by frame: walking them marker by marker, curve by curve, grows
    // faster than the file. The curves of a block of nodes are filled frame by frame instead, each
    // frame's points of the block read together; a small block keeps few unreduced curves at once.
    constexpr int kBlock = 16;
    struct Keyed
    {
        YRyxNode* node;
        YRyxTakeNode* take;
        int column;
        YFCurve* curves[4];
    };
    for (int first = 0; first < count; first += kBlock)
    {
        bool room = true;
        // The entries hold plain pointers; the two lists of holds below keep the takes and curves
        // behind them alive until the block is done.
        std::vector<Keyed> keyed;
        std::vector<std::unique_ptr<YRyxTakeNode::Hold>> takeHolds;
        std::vector<std::unique_ptr<YFCurve::Hold>> curveHolds;
        for (int k = first; k < count && k < first + kBlock; ++k)
        {
            // Keying is the second half of the progress bar: node 10 of 40 reports 62.5. The
            // callback may destroy nodes, hence the check that follows it.
            Progress(settings.progress, "Loading animation frames in nodes",
                     float(k) * 50.0f / float(count) + 50.0f);
            YRyxNode* node = nodes[size_t(k)];
            if (node->IsDestroyPending() || !node->CreateTakeNode(takeName)) continue;
            node->SetCurrentTakeNode(takeName.ToChars());
            YRyxTakeNode* take = node->GetCurrentTakeNode();
            // Creating and selecting the take can end with the node pending destruction, so it is
            // checked again before the take is held.
            if (!take || node->IsDestroyPending()) continue;
            takeHolds.push_back(std::make_unique<YRyxTakeNode::Hold>(take));
            Keyed entry{node, take, columns[size_t(k)], {}};
            for (int c = 0; c < 4; ++c)
            {
                entry.curves[c] = AnimatedCurve(*take, c);
                if (entry.curves[c]) curveHolds.push_back(std::make_unique<YFCurve::Hold>(entry.curves[c]));
            }
            // Entered before its brackets are opened, so that the clean-up below also closes the
            // curves of an entry whose opening failed.
            keyed.push_back(entry);
            if (!YRyxBeginMotionKeys(entry.curves, 4, n)) room = false;
        }
        if (!room)
        {
            // The brackets close without keys; the read fails and its nodes go.
            for (const Keyed& entry : keyed)
                for (YFCurve* curve : entry.curves)
                    if (curve) curve->KeyModifyEnd(0);
            return false;
        }
        // Nothing calls out while the brackets are open.
        for (int f = 0; f < n; ++f)
        {
            // Read stored one sample array for each of the n frames, so f is a valid index.
            const YArrayTemplate<YRyxVector4>& points = *samples[size_t(f)];
            // Multiplied out from the start rather than added up frame by frame, so no error
            // builds up over a long take.
            const YTime time = settings.start + settings.period * f;
            for (const Keyed& entry : keyed)
                for (int c = 0; c < 4; ++c)
                {
                    if (!entry.curves[c]) continue;
                    // A marker without a point in the frame is at 0 and occluded.
                    double value = c < 3 ? 0.0 : 1.0;
                    // Surplus columns can be missing from some frames. The scale applies to the
                    // three coordinates and not to W, which is a flag.
                    if (entry.column < points.GetCount())
                        value = c < 3 ? points[entry.column][c] * scale : points[entry.column][3];
                    // Occlusion is keyed constant because it switches between states; a cubic
                    // curve would pass through values in between.
                    entry.curves[c]->KeySet(f, time, YRyxToKeyValue(value),
                                            c < 3 ? YFCURVE_INTERPOLATION_CUBIC : YFCURVE_INTERPOLATION_CONSTANT);
                }
        }
        // The whole block has been keyed by now, so callbacks set off from here on cannot disturb
        // a bracket that is still being filled.
        for (const Keyed& entry : keyed)
        {
            // Closing a bracket calls out: the node is checked again after it.
            for (YFCurve* curve : entry.curves)
                if (curve) curve->KeyModifyEnd(n);
            // Its brackets are closed all the same; just the reduction and the message are
            // skipped.
            if (entry.node->IsDestroyPending()) continue;
            YRyxTakeNode* take = entry.take;
            // The three axes are handed to the reduction in one call, apart from occlusion, which
            // is reduced by itself.
            YFCurve* translation[3] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()};
            if (translation[0] && translation[1] && translation[2] && !YRyxReduceMotionKeys(translation, 3))
                return false;
            // Reducing the translation may call out too, so the node is looked at once more before
            // its occlusion is used.
            YFCurve* occlusion = entry.node->IsDestroyPending() ? nullptr : take->GetOcclusion();
            if (occlusion && !YRyxReduceMotionKeys(&occlusion, 1)) return false;
            // A marker the file never shows keeps its occlusion as a key, as every other
            // occluded stretch does, and the read's message names it.
            if (occlusion && n > 0 && occlusion->KeyGetCount() == 0 && occlusion->GetValue() >= 0.5f)
            {
                // Reached when the reduction left no key but the curve's value still says
                // occluded; one key at the start of the take records that state.
                if (occlusion->KeyModifyBegin(1))
                {
                    occlusion->KeySet(0, settings.start, 1.0f, YFCURVE_INTERPOLATION_CONSTANT);
                    occlusion->KeyModifyEnd(1);
                }
                else
                {
                    // The bracket is closed even though it could not be opened with room for the
                    // key.
                    occlusion->KeyModifyEnd(0);
                    return false;
                }
            }
            if (occlusion && !entry.node->IsDestroyPending() && AlwaysOccluded(samples, entry.column, n))
            {
                // The first name brings the opening words, later ones a comma, giving "A", "B" in
                // quotes; Read adds the final full stop.
                m_message += m_message.IsEmpty() ? "Markers without a valid position in any frame, occluded "
                                                   "throughout: \""
                                                 : ", \"";
                m_message += entry.node->GetNameWithoutNameSpacePrefix();
                m_message += "\"";
            }
        }
    }
    return true;
}

// Reads the whole file into memory first and makes nodes afterwards, so that errors in the file's
// text are found while there is nothing in the scene to undo. The steps are header, names, frames
// and footer, then nodes, parent, animation and take. From the creation of the nodes onwards, the
// failure paths must remove what was made.
bool YRyxReaderMotionBase::Read(YRyxScene& scene, YStreamOptions* given)
{
    m_message = "";
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    // The class is checked before the cast below, which does no check of its own.
    if (!given || !given->Is(YStreamOptionsMotion::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    auto& options = static_cast<YStreamOptionsMotion&>(*given);

    int markerCount = 0, fileFrames = 0;
    YTime fileStart;
    double rate = 0.0, scale = 1.0;
    if (!m_file->ReadHeader(markerCount, fileStart, fileFrames, rate, scale)) return FailCorrupted(true);
    // A header that counts nothing to read: the file holds no motion.
    if (markerCount <= 0) return FailCorrupted(true, kYRyxNoMarker);
    if (fileFrames <= 0) return FailCorrupted(true, kYRyxNoFrame);
    // Asking for 500 frames of a file with 300 reads 300. The caller's options are changed too, so
    // they show the count in use.
    if (options.GetFrameCount() > fileFrames) options.SetFrameCount(fileFrames);

    ReadSettings settings;
    settings.start = options.GetStart();
    settings.period = options.GetFramePeriod();
    settings.frameCount = options.GetFrameCount();
    settings.timeMode = options.GetTimeMode();
    settings.keepActorPrefix = IsOn(options, YStreamOptionsMotion::eImportActorPrefix);
    settings.renameDuplicates = IsOn(options, YStreamOptionsMotion::eRenameDuplicateNames);
    settings.exactZeroIsOccluded = IsOn(options, YStreamOptionsMotion::eImportExactZeroAsOccluded);
    settings.holdOccluded = IsOn(options, YStreamOptionsMotion::eImportSetOccludedToLastValidPosition);
    settings.optical = IsOn(options, YStreamOptionsMotion::eImportAsOpticalSegments);
    settings.progress = options.ProgressCallback;
    settings.messageBox = options.ErrorBoxCallback;
    const int n = settings.frameCount;

    YRyxMarkerNameArray names;
    // Room for every name and point first: an array that cannot grow would drop them unsaid.
    if (names.Reserve(markerCount) < markerCount) return FailOutOfMemory();
    // One empty string per marker, in file order, for ReadAnimationHeader to fill.
    for (int i = 0; i < markerCount; ++i)
        names.Add(new YString);
    if (!m_file->ReadAnimationHeader(names, settings.keepActorPrefix)) return FailCorrupted(true);
    if (settings.renameDuplicates) RenameDuplicates(names, settings);

    Samples samples;
    samples.reserve(size_t(n));
    // The largest number of points by which a frame exceeds the header's marker count; UsedColumns
    // sizes its search by it.
    int surplus = 0;
    YTime frameTime = settings.start;
    int frameCounter = 0;
    for (int i = 0; i < n; ++i)
    {
        // Reading takes the first half of the progress, 0 to 50; CreateAnimation reports the rest.
        Progress(settings.progress, "Reading animation frames", float(i) * 50.0f / float(n));
        samples.push_back(std::make_unique<YArrayTemplate<YRyxVector4>>(32));
        YArrayTemplate<YRyxVector4>& points = *samples.back();
        if (points.Reserve(markerCount) < markerCount) return FailOutOfMemory();
        if (!m_file->ReadAnimationFrame(points, markerCount, frameTime, frameCounter, settings.period,
                                        settings.exactZeroIsOccluded))
            return FailCorrupted(true);
        surplus = std::max(surplus, points.GetCount() - markerCount);
        // The previous frame has been through this step already, so a position carries across a
        // long gap: visible at 5 in frame 0 and occluded in 1 and 2, a marker stays at 5 in both.
        // The first frame has nothing to take over.
        if (i > 0 && settings.holdOccluded) UpdateOccludedAnimationData(points, *samples[size_t(i) - 1]);
    }
    if (!m_file->ReadFooter()) return FailCorrupted(true);
    const std::vector<int> columns = UsedColumns(samples, markerCount, surplus);
    // Every marker is keyed in every frame: a file must hold at least a byte for each of them,
    // so that short lines cannot make a small file claim a vast animation.
    const uint64_t cells = uint64_t(columns.size()) * uint64_t(n);
    // With 40 columns and 1000 frames the file must have at least 40000 bytes. The product is
    // formed in 64 bits, as two ints could overflow.
    if (cells > GetFileSize(m_fileName)) return FailCorrupted(false, kYRyxCountsPastEnd);

    std::vector<YRyxNode*> nodes;
    // Only the manager's memory keeps a node from being made.
    if (!CreateNodeArray(nodes, names, columns)) return FailOutOfMemory();
    // Must outlive every use of the node pointers below; the holds are released when Read returns,
    // on success and failure alike.
    NodeHolds holds;
    for (YRyxNode* node : nodes)
        holds.Add(node);
    YRyxNode* parent = nullptr;
    if (!InsertNodeArrayInScene(settings, scene, nodes, holds, parent))
    {
        // A parent without its reference could not have the memory for it; else names clash.
        const bool made = parent && !parent->IsDestroyPending() && parent->GetNodeAttribute();
        // The held nodes go when the holds end; none of this read is left in the scene.
        if (parent && !parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
        // Markers that did not go with the parent, for instance because it was never made, are
        // destroyed one by one.
        for (YRyxNode* node : nodes)
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        nodes.clear();
        if (!made) return FailOutOfMemory();
        return FailCorruptedAt(m_file->GetNamesPosition(), kYRyxDuplicateNames);
    }

    const YString takeName = YPosixStemOf(m_fileName);
    if (!CreateAnimation(settings, nodes, columns, takeName, samples, scale))
    {
        // The parent is already under the scene's root here, so a failed animation has to take it
        // out again.
        if (!parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
        return FailOutOfMemory();
    }

    // The take is recorded last, once the nodes and their keys are complete, so a failed read does
    // not register one.
    YRyxSetReadTake(scene, takeName, settings.start, settings.period, n, settings.timeMode);
    // Ends the list of occluded markers that CreateAnimation began; with no such marker the
    // message stays empty.
    if (!m_message.IsEmpty()) m_message += ".\n";
    return true;
}

} // namespace ryxsdk_600
