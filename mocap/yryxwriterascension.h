// YRyxWriterAscension: writes the global position and orientation of the selected nodes frame by
// frame as a BRD file.
#pragma once

#include <vector>

#include "foundation/ytime.h"
#include "io/yryxwriter.h"

namespace ryxsdk_600
{

class YRyxFileAscension;

class YRyxWriterAscension : public YRyxWriter
{
public:
    explicit YRyxWriterAscension(YRyxSdkManager& manager);
    ~YRyxWriterAscension() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetWriteOptions() override;
    // Writes every line and closes the file; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    void FillNodeArray(YRyxNode* root);
    void WriteFrame(YTime time, int frame, bool skipOccluded);
    void WriteNode(YRyxNode* node, YTime time, int frame, int sensor, bool skipOccluded);

    YRyxFileAscension* m_file = nullptr;
    std::vector<YRyxNode*> m_nodes;
};

} // namespace ryxsdk_600
