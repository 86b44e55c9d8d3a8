// The marker writer base: nodes, names and per-frame positions handed to a marker file.
#include "mocap/yryxwritermotionbase.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "fcurve/yfcurve.h"
#include "foundation/yarrayowned.h"
#include "foundation/yarrayul.h"
#include "foundation/yhelpers.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "mocap/ytextfile.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YRyxWriterMotionBase::YRyxWriterMotionBase(YRyxSdkManager& manager) : YRyxWriter(manager) {}

YRyxWriterMotionBase::~YRyxWriterMotionBase()
{
    if (m_file) FileClose();
}

bool YRyxWriterMotionBase::FileCreate(const char* fileName)
{
    if (m_file) FileClose();
    errno = 0;
    m_fileName = fileName ? fileName : "";
    m_file = fileName ? CreateFileObject(fileName) : nullptr;
    if (m_file) return true;
    m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, true, errno));
    return false;
}

// A file whose write did not finish is dropped by its file object: the path stays as it was.
bool YRyxWriterMotionBase::FileClose()
{
    if (!DestroyMarkerFile(m_file))
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    return true;
}

bool YRyxWriterMotionBase::IsFileOpen()
{
    return m_file != nullptr;
}

YStreamOptions* YRyxWriterMotionBase::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    SetWriteOptions(options);
    return options;
}

void YRyxWriterMotionBase::AddName(YRyxMarkerNameArray& names, const char* name)
{
    // The list owns the name once it holds it; one it cannot hold is a failed allocation.
    auto held = std::make_unique<YString>(name);
    YRequireString(*held);
    YAppendOwned(names, std::move(held));
}

void YRyxWriterMotionBase::PrepareStates(YRyxNode* root, const YTime* time)
{
    if (time)
        root->SetLocalStateFromCurrentTake(*time, true);
    else
        root->SetLocalStateFromDefaultTake(true);
    root->SetGlobalState(YRyxXMatrix());
    root->SetGlobalStateId(0, true);
    root->SetGlobalStateId(1, false);
}

void YRyxWriterMotionBase::UpdateTranslationArray(YTime time, bool gapsAsValidData)
{
    for (size_t k = 0; k < m_nodes.size(); ++k)
    {
        YRyxNode* node = m_nodes[k];
        node->ComputeGlobalState(1, false);
        const YRyxVector4 translation = node->GetGlobalState().GetT();
        YRyxVector4& point = m_points[k];
        point[0] = translation[0];
        point[1] = translation[1];
        point[2] = translation[2];
        point[3] = 0.0;
        if (gapsAsValidData) continue;
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* occlusion = take ? take->GetOcclusion() : nullptr;
        if (occlusion && occlusion->Evaluate(time) > 0.5f) point[3] = 1.0;
    }
}

bool YRyxWriterMotionBase::Write(YRyxScene& scene, YStreamOptions* given)
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    const YStreamOptionsMotion* motion = YRyxMotionOptions(given);
    if (!motion)
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    // Copied now: a callback may change or destroy the options.
    const YStreamOptionsMotion& options = *motion;
    const bool gapsAsValidData = options.GetOption(YStreamOptionsMotion::eExportGapsAsValidData) == 1;
    const bool realFormat = options.GetOption(YStreamOptionsMotion::eExportC3DRealFormat) == 1;
    const YStreamProgressCallback progress = options.ProgressCallback;

    // Whether there is anything to write is settled before the scene or the file is touched.
    YRyxExportFrames frames;
    YRyxNode* root = YRyxBeginNodesWrite(*this, scene, options, m_nodes, frames);
    if (!root) return false;
    if (!CanWrite(int(std::min<size_t>(m_nodes.size(), 2147483647)), frames))
    {
        m_nodes.clear();
        return false;
    }
    // Every frame holds every listed node's position: a node destroyed by a call-out stops the write.
    YRyxWrittenNodes written(root);
    for (YRyxNode* node : m_nodes)
        written.AddWithAncestors(node);
    const int n = frames.count;
    const YTime start = frames.start;
    const double rate = frames.rate;
    const YTime period = frames.period;
    // What the file leaves out, from the user's curves, which the bake swaps out.
    const YString outside =
        YRyxKeysOutsideText(FormatName(), m_nodes, start, start + period * (n - 1)) +
        YRyxFramesTimeText(FormatName(), scene, m_nodes, frames, rate) +
        YRyxUnplacedMarkersText(FormatName(), m_nodes, YRyxMarkerKeeps::ePosition, start, period, n);
    // The frames come from the animation with the pivots baked in; the scene gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    PrepareStates(root, nullptr);

    // Each marker by its whole name (a subject's namespace included), in the form the format's
    // reader gives back, and none twice.
    YRyxMarkerNameArray names;
    names.Reserve(int(m_nodes.size()));
    YString nameLines;
    if (const YRyxMotionNames::Form form = NameForm())
    {
        YRyxMotionNames written("marker", NameRule(), form, LongestName());
        for (YRyxNode* node : m_nodes)
            written.Add(node->GetNameWithoutNameSpacePrefix().ToChars());
        written.Resolve();
        for (size_t k = 0; k < m_nodes.size(); ++k)
            AddName(names, written.Get(k).c_str());
        nameLines = written.Message();
    }
    else
    {
        std::vector<std::string> unnamed;
        for (YRyxNode* node : m_nodes)
        {
            unnamed.emplace_back(node->GetNameWithoutNameSpacePrefix().ToChars());
            AddName(names, unnamed.back().c_str());
        }
        nameLines = YRyxUnnamedText(FormatName(), "marker", unnamed, UnnamedMarkers());
    }
    nameLines += YRyxUnnamedTakeText(FormatName(), scene) + YRyxOtherTakesText(FormatName(), scene) +
                 YRyxUnwrittenSceneText(FormatName(), scene);
    m_points.assign(m_nodes.size(), YRyxVector4());
    for (size_t k = 0; k < m_nodes.size(); ++k)
    {
        m_nodes[k]->ComputeGlobalState(1, false);
        m_points[k] = m_nodes[k]->GetGlobalState().GetT();
    }

    const int count = int(m_nodes.size());
    m_file->PrintHeader(count, start, n, rate, realFormat ? -1.0 : 1.0);
    m_file->PrintAnimationHeader(names);
    YTime time = start;
    // The markers seen at the origin, where the format's reader takes them for occluded.
    std::vector<bool> atOrigin(m_nodes.size(), false);
    for (int i = 1; i <= n; ++i)
    {
        if (progress) progress(nullptr, "Writing animation frames", float(i) * 100.0f / float(n));
        if (const char* stopped = written.Stopped())
        {
            // The file object drops what it holds when the writer closes it.
            m_nodes.clear();
            m_error.SetLastError(eUnidentifiedError, stopped);
            return false;
        }
        PrepareStates(root, &time);
        UpdateTranslationArray(time, gapsAsValidData);
        if (OriginIsOccluded())
            for (size_t k = 0; k < m_points.size(); ++k)
                if (m_points[k][3] == 0.0 && ReadsAsOrigin(m_points[k])) atOrigin[k] = true;
        m_file->PrintAnimationFrame(m_points.data(), count, time, i);
        time = time + period;
    }
    YString origin;
    for (size_t k = 0; k < m_nodes.size(); ++k)
        if (atOrigin[k])
        {
            origin += origin.IsEmpty() ? "" : ", ";
            origin += m_nodes[k]->GetNameWithoutNameSpacePrefix();
        }
    m_file->PrintFooter();
    m_nodes.clear();
    // What the write says, held whole before the file is put in place.
    YString message = m_message;
    if (const char* format = NoStartFormat()) message += YRyxNoStartText(format, start, scene.GetCurrentTakeName());
    message += nameLines;
    message += outside;
    if (!origin.IsEmpty())
    {
        message += FormatName();
        message += " files take a marker at the origin for an occluded one: these are seen there in frames "
                   "written, and come back occluded in them: ";
        message += origin;
        message += ".\n";
    }
    message += FileSays();
    YRequireString(message);
    // The prints report nothing; closing tells whether everything reached the disk.
    if (m_file->Close() != 0)
    {
        m_error.SetLastError(eOutOfDiskSpace, YRyxWriteErrorText(m_fileName, m_file->GetWriteError()));
        return false;
    }
    m_message = std::move(message);
    return true;
}

bool YRyxWriterMotionBase::ReadsAsOrigin(const YRyxVector4& point)
{
    // As the file holds it: six significant digits, read back as a double.
    for (int axis = 0; axis < 3; ++axis)
    {
        char text[YTextFile::kNumberTextSize];
        if (std::strtod(YTextFile::PrintNumber(text, point[axis], 'g', 6), nullptr) != 0.0) return false;
    }
    return true;
}

} // namespace ryxsdk_600
