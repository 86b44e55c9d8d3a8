// YRyxWriterWavefrontMov: writes the global transforms of the selected nodes as a MOV channel
// file, one row per frame.
#pragma once

#include <vector>

#include "foundation/ytime.h"
#include "mocap/yryxfilewavefrontmov.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{


class YRyxWriterWavefrontMov : public YRyxMotionTextWriter<YRyxFileWavefrontMov>
{
public:
    explicit YRyxWriterWavefrontMov(YRyxSdkManager& manager) : YRyxMotionTextWriter(manager) {}

    YStreamOptions* GetWriteOptions() override;
    // Writes every row and closes the file; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    void WriteFrame(std::vector<YRyxNode*>& nodes, YTime time, bool translation, bool rotation, bool scaling);
    void WriteNode(YRyxNode* node, bool translation, bool rotation, bool scaling);

};

} // namespace ryxsdk_600
