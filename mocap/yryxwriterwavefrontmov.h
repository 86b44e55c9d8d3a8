// YRyxWriterWavefrontMov: writes the global transforms of the selected nodes as a MOV channel
// file, one row per frame.
#pragma once

#include <vector>

#include "foundation/ytime.h"
#include "io/yryxwriter.h"

namespace ryxsdk_600
{

class YRyxFileWavefrontMov;

class YRyxWriterWavefrontMov : public YRyxWriter
{
public:
    explicit YRyxWriterWavefrontMov(YRyxSdkManager& manager);
    ~YRyxWriterWavefrontMov() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetWriteOptions() override;
    // Writes every row and closes the file; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    void FillNodeArray(std::vector<YRyxNode*>& nodes, YRyxNode* root);
    void WriteFrame(std::vector<YRyxNode*>& nodes, YTime time, bool translation, bool rotation, bool scaling);
    void WriteNode(YRyxNode* node, bool translation, bool rotation, bool scaling);

    YRyxFileWavefrontMov* m_file = nullptr;
};

} // namespace ryxsdk_600
