// The MOV writer: one row per frame, the time then the enabled groups of each listed node.
#include "mocap/yryxwriterwavefrontmov.h"

#include <cstdint>
#include <string>
#include <vector>

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilewavefrontmov.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

YStreamOptions* YRyxWriterWavefrontMov::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eRotation, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eScaling, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    return options;
}

void YRyxWriterWavefrontMov::WriteNode(YRyxNode* node, bool translation, bool rotation, bool scaling)
{
    node->ComputeGlobalState(1, false);
    const YRyxXMatrix& global = node->GetGlobalState();
    const bool groups[3] = {translation, rotation, scaling};
    const YRyxVector4 values[3] = {global.GetT(), global.GetR(), global.GetS()};
    char text[3][YTextFile::kNumberTextSize];
    for (int g = 0; g < 3; ++g)
    {
        if (!groups[g]) continue;
        for (int c = 0; c < 3; ++c)
            YTextFile::PrintNumber(text[c], values[g][c] + 0.0, 'g', 6);
        m_file->Print(0, "%s\t%s\t%s\t", text[0], text[1], text[2]);
    }
}

void YRyxWriterWavefrontMov::WriteFrame(std::vector<YRyxNode*>& nodes, YTime time, bool translation, bool rotation,
                                        bool scaling)
{
    char seconds[YTextFile::kNumberTextSize];
    // every digit the time needs: the reader takes the rate and the start from these times
    YTextFile::PrintExactNumber(seconds, time.GetSecondDouble() + 0.0, 'g', 6);
    m_file->Print(0, "%s\t", seconds);
    for (YRyxNode* node : nodes)
        WriteNode(node, translation, rotation, scaling);
    m_file->Print(0, "\n");
}

bool YRyxWriterWavefrontMov::Write(YRyxScene& scene, YStreamOptions* given)
{
    const YStreamOptionsMotion* motion = BeginWrite(given);
    if (!motion) return false;
    // Copied now: a callback may change or destroy the options.
    const YStreamOptionsMotion& options = *motion;
    const bool translation = options.GetOption(YStreamOptionsMotion::eTranslation) == YStreamOptionsMotion::eOn;
    const bool rotation = options.GetOption(YStreamOptionsMotion::eRotation) == YStreamOptionsMotion::eOn;
    const bool scaling = options.GetOption(YStreamOptionsMotion::eScaling) == YStreamOptionsMotion::eOn;
    const YStreamProgressCallback progress = options.ProgressCallback;
    if (!translation && !rotation && !scaling)
    {
        m_error.SetLastError(eFileNotCreated, "No animation to export: translation, rotation and scaling are "
                                              "all off in the options.");
        return false;
    }
    std::vector<YRyxNode*> nodes;
    YRyxExportFrames frames;
    YRyxNode* root = YRyxBeginNodesWrite(*this, scene, options, nodes, frames);
    if (!root) return false;
    const int n = frames.count;
    const YTime start = frames.start;
    const YTime period = frames.period;
    // Every row holds every listed node's values: a node destroyed by a call-out stops the write.
    YRyxWrittenNodes written(root);
    for (YRyxNode* node : nodes)
        written.AddWithAncestors(node);
    // What the file leaves out, from the user's curves, which the bake swaps out.
    const YRyxMarkerKeeps keeps = !rotation  ? YRyxMarkerKeeps::ePosition
                                  : !scaling ? YRyxMarkerKeeps::eTurn
                                             : YRyxMarkerKeeps::eTurnAndScaling;
    const YString outside = YRyxKeysOutsideText("MOV", nodes, start, start + period * (n - 1)) +
                            YRyxFramesTimeText("MOV", scene, nodes, frames, frames.rate) +
                            YRyxUnplacedMarkersText("MOV", nodes, keeps, start, period, n);
    // The frames come from the animation with the pivots and rotation orders baked in; the scene
    // gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    for (int i = 0; i < n; ++i)
    {
        if (progress && i % 64 == 0)
        {
            progress(nullptr, "Writing MOV animation frames", float(int64_t(100) * i / n));
            if (written.Stopped()) break;
        }
        const YTime time = start + period * i;
        YRyxPrepareFrameStates(root, time);
        WriteFrame(nodes, time, translation, rotation, scaling);
    }
    // A file short of rows or of a node's values is never put in place.
    if (const char* stopped = written.Stopped())
    {
        m_error.SetLastError(eUnidentifiedError, stopped);
        return false;
    }
    std::vector<std::string> names;
    for (YRyxNode* node : nodes)
        names.emplace_back(node->GetNameWithoutNameSpacePrefix().ToChars());
    const YString said = YRyxUnnamedText("MOV", "marker", names, "Marker0, Marker1, ...") +
                         YRyxUnnamedTakeText("MOV", scene) + YRyxOtherTakesText("MOV", scene) +
                         YRyxUnwrittenSceneText("MOV", scene);
    return EndWrite(said + outside);
}

} // namespace ryxsdk_600
