// YRyxWriterPuppeteer: computes the global transform of every selected node at every frame, then
// prints one VPM segment block per node.
#pragma once

#include <vector>

#include "foundation/ytime.h"
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxmotiontextio.h"
#include "mocap/yryxfilepuppeteer.h"

namespace ryxsdk_600
{

class YRyxWriterPuppeteer : public YRyxMotionTextWriter<YRyxFilePuppeteer>
{
public:
    // Frame buffers larger than this many entries take the memory-failure path.
    static constexpr uint64_t kMaxFrameEntries = uint64_t(1) << 28;

    explicit YRyxWriterPuppeteer(YRyxSdkManager& manager) : YRyxMotionTextWriter(manager) {}

    YStreamOptions* GetWriteOptions() override;
    // Writes every block and closes the file; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    void FillAnimationFrames(YRyxNode* root, YTime time, YVPMFrame* frames);
    void WriteNode(int index, const char* name, int frameCount, double frameTime, const std::vector<YVPMFrame>& buffer);

    std::vector<YRyxNode*> m_nodes;
};

} // namespace ryxsdk_600
