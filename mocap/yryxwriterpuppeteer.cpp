// The VPM writer: a frame buffer of global transforms, then one block per node.
#include "mocap/yryxwriterpuppeteer.h"

#include <cstdint>
#include <new>

#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "mocap/yryxwritermotionbase.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

YStreamOptions* YRyxWriterPuppeteer::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    return options;
}

void YRyxWriterPuppeteer::FillAnimationFrames(YRyxNode* root, YTime time, YVPMFrame* frames)
{
    YRyxPrepareFrameStates(root, time);
    for (size_t j = 0; j < m_nodes.size(); ++j)
    {
        YRyxNode* node = m_nodes[j];
        node->ComputeGlobalState(1, false);
        const YRyxXMatrix& global = node->GetGlobalState();
        frames[j].mTranslation = global.GetT();
        frames[j].mRotation = global.GetR();
    }
}

void YRyxWriterPuppeteer::WriteNode(int index, const char* name, int frameCount, double frameTime,
                                    const std::vector<YVPMFrame>& buffer)
{
    const size_t count = m_nodes.size();
    m_file->PrintHeader(name, frameCount, frameTime);
    m_file->PrintAnimationHeader();
    const YRyxVector4 unit(1.0, 1.0, 1.0, 1.0);
    for (int i = 0; i < frameCount; ++i)
    {
        const YVPMFrame& frame = buffer[size_t(i) * count + size_t(index)];
        m_file->PrintAnimationFrame(frame.mTranslation, frame.mRotation, unit);
    }
}

bool YRyxWriterPuppeteer::Write(YRyxScene& scene, YStreamOptions* given)
{
    const YStreamOptionsMotion* motion = BeginWrite(given);
    if (!motion) return false;
    // Copied now: a callback may change or destroy the options.
    const YStreamOptionsMotion& options = *motion;
    const YStreamProgressCallback progress = options.ProgressCallback;
    const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;

    YRyxExportFrames frames;
    YRyxNode* root = YRyxBeginNodesWrite(*this, scene, options, m_nodes, frames);
    if (!root) return false;
    const int frameCount = frames.count;
    const YTime start = frames.start;
    const YTime period = frames.period;
    // Every node's block holds every frame: a node destroyed by a call-out stops the write.
    YRyxWrittenNodes written(root);
    for (YRyxNode* node : m_nodes)
        written.AddWithAncestors(node);
    // What the file leaves out, from the user's curves, which the bake swaps out.
    const YString outside =
        YRyxKeysOutsideText("VPM", m_nodes, start, start + period * (frameCount - 1)) +
        YRyxFramesTimeText("VPM", scene, m_nodes, frames, frames.rate) +
        YRyxUnplacedMarkersText("VPM", m_nodes, YRyxMarkerKeeps::eTurn, start, period, frameCount);
    // The frames come from the animation with the pivots and rotation orders baked in; the scene
    // gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    const size_t count = m_nodes.size();
    // Each segment by its whole name, as the VPM reader gives it back (a word: blanks, tabs and line
    // ends end it; a segment of no name is refused), and none twice.
    YRyxMotionNames names("segment", "VPM segment names hold no blank, tab, line break or other control character, "
                                     "and are never empty",
                          [](const std::string& name)
                          {
                              const std::string form = YRyxNoControls(name, true);
                              return form.empty() ? std::string("_") : form;
                          });
    for (YRyxNode* node : m_nodes)
        names.Add(node->GetNameWithoutNameSpacePrefix().ToChars());
    names.Resolve();
    const YString said = names.Message() + YRyxUnnamedTakeText("VPM", scene) + YRyxOtherTakesText("VPM", scene) +
                         YRyxUnwrittenSceneText("VPM", scene);

    // F x N entries, sized in 64 bits.
    std::vector<YVPMFrame> buffer;
    const uint64_t entries = uint64_t(frameCount) * uint64_t(count);
    bool allocated = entries <= kMaxFrameEntries;
    if (allocated)
    {
        try
        {
            buffer.resize(size_t(entries));
        }
        catch (const std::bad_alloc&)
        {
            allocated = false;
        }
    }
    if (!allocated)
    {
        m_nodes.clear();
        const char* text = "Not enough memory to allocate animation buffer.";
        if (messageBox) messageBox("Error", text, "OK", nullptr, nullptr, 1);
        m_error.SetLastError(eUnidentifiedError, text);
        return false;
    }

    for (int i = 0; i < frameCount; ++i)
    {
        if (progress) progress(nullptr, "Computing VPM animation frames", float(int64_t(50) * i / frameCount));
        if (const char* stopped = written.Stopped())
        {
            m_nodes.clear();
            m_error.SetLastError(eUnidentifiedError, stopped);
            return false;
        }
        FillAnimationFrames(root, start + period * i, buffer.data() + size_t(i) * count);
    }
    for (size_t j = 0; j < count; ++j)
    {
        if (progress) progress(nullptr, "Writing VPM nodes", float(50 * j / count + 50));
        if (const char* stopped = written.Stopped())
        {
            m_nodes.clear();
            m_error.SetLastError(eUnidentifiedError, stopped);
            return false;
        }
        WriteNode(int(j), names.Get(j).c_str(), frameCount, period.GetSecondDouble(), buffer);
    }
    m_nodes.clear();
    return EndWrite(YRyxNoStartText("VPM", start, scene.GetCurrentTakeName()) + said + outside);
}

} // namespace ryxsdk_600
