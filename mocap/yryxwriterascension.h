// YRyxWriterAscension: writes the global position and orientation of the selected nodes frame by
// frame as a BRD file.
#pragma once

#include <vector>

#include "foundation/ytime.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{


class YRyxWriterAscension : public YRyxMotionTextWriter<YRyxFileAscension>
{
public:
    explicit YRyxWriterAscension(YRyxSdkManager& manager) : YRyxMotionTextWriter(manager) {}

    YStreamOptions* GetWriteOptions() override;
    // Writes every line and closes the file; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    void WriteFrame(YTime time, int frame, bool skipOccluded);
    void WriteNode(YRyxNode* node, YTime time, int frame, int sensor, bool skipOccluded);

    std::vector<YRyxNode*> m_nodes;
};

} // namespace ryxsdk_600
