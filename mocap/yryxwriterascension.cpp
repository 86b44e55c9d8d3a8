// The BRD writer: one line per selected node and frame, global position and orientation.
#include "mocap/yryxwriterascension.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fcurve/yfcurve.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxmotiontextio.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YStreamOptions* YRyxWriterAscension::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    return options;
}

void YRyxWriterAscension::WriteNode(YRyxNode* node, YTime time, int frame, int sensor, bool skipOccluded)
{
    if (skipOccluded)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* occlusion = take ? take->GetOcclusion() : nullptr;
        if (occlusion && occlusion->Evaluate(time) >= 0.5f) return;
    }
    node->ComputeGlobalState(1, false);
    const YRyxXMatrix& global = node->GetGlobalState();
    m_file->PrintLine(frame, sensor, global.GetT(), global.GetQ(), time);
}

void YRyxWriterAscension::WriteFrame(YTime time, int frame, bool skipOccluded)
{
    for (size_t j = 0; j < m_nodes.size(); ++j)
        WriteNode(m_nodes[j], time, frame, int(j), skipOccluded);
}

bool YRyxWriterAscension::Write(YRyxScene& scene, YStreamOptions* given)
{
    const YStreamOptionsMotion* motion = BeginWrite(given);
    if (!motion) return false;
    // Copied now: a callback may change or destroy the options.
    const YStreamOptionsMotion& options = *motion;
    const bool skipOccluded = options.GetOption(YStreamOptionsMotion::eExportGapsAsValidData) == YStreamOptionsMotion::eOff;
    const YStreamProgressCallback progress = options.ProgressCallback;

    YRyxExportFrames frames;
    YRyxNode* root = YRyxBeginNodesWrite(*this, scene, options, m_nodes, frames);
    if (!root) return false;
    if (!YRyxRefuseUnnumberedFrames(*this, "BRD", frames, 0))
    {
        m_nodes.clear();
        return false;
    }
    const int n = frames.count;
    const YTime start = frames.start;
    const YTime period = frames.period;
    // Frames are numbered from the take's start, which the reader takes from the first number.
    const double firstFrame = std::floor(start.GetSecondDouble() * frames.rate + 0.5);
    const int64_t first = std::fabs(firstFrame) < 4e18 ? int64_t(firstFrame) : 0;
    // Every frame has a line of every listed node: a node destroyed by a call-out stops the write.
    YRyxWrittenNodes written(root);
    for (YRyxNode* node : m_nodes)
        written.AddWithAncestors(node);
    // What the file leaves out, from the user's curves, which the bake swaps out.
    const YString outside = YRyxKeysOutsideText("BRD", m_nodes, start, start + period * (n - 1)) +
                            YRyxFramesTimeText("BRD", scene, m_nodes, frames, frames.rate) +
                            YRyxUnplacedMarkersText("BRD", m_nodes, YRyxMarkerKeeps::eTurn, start, period, n);
    // The frames come from the animation with the pivots and rotation orders baked in; the scene
    // gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    for (int i = 0; i < n; ++i)
    {
        if (progress && i % 64 == 0)
        {
            progress(nullptr, "Writing BRD animation frames", float(int64_t(100) * i / n));
            if (written.Stopped()) break;
        }
        const YTime time = start + period * i;
        YRyxPrepareFrameStates(root, time);
        WriteFrame(time, int(std::clamp<int64_t>(first + i, INT32_MIN, INT32_MAX)), skipOccluded);
    }
    std::vector<std::string> names;
    for (YRyxNode* node : m_nodes)
        names.emplace_back(node->GetNameWithoutNameSpacePrefix().ToChars());
    m_nodes.clear();
    // A file short of frames or of a node's lines is never put in place.
    if (const char* stopped = written.Stopped())
    {
        m_error.SetLastError(eUnidentifiedError, stopped);
        return false;
    }
    const YString said = YRyxUnnamedText("BRD", "marker", names, "Marker0, Marker1, ...: their sensors' numbers") +
                         YRyxUnnamedTakeText("BRD", scene) + YRyxOtherTakesText("BRD", scene) +
                         YRyxUnwrittenSceneText("BRD", scene);
    return EndWrite(said + outside);
}

} // namespace ryxsdk_600
