// YRyxWriterAcclaimAmc: the exporter's writer of AMC motion files (format 9): the scene's animation
// printed as the DOF values of the skeleton an ASF write or read left in the options.
#pragma once

#include "io/yryxwriter.h"

namespace ryxsdk_600
{

class YRyxFileAcclaimAmc;

class YRyxWriterAcclaimAmc : public YRyxWriter
{
public:
    explicit YRyxWriterAcclaimAmc(YRyxSdkManager& manager);
    ~YRyxWriterAcclaimAmc() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetWriteOptions() override;
    // Prints every frame and closes the file; error 3 when it did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    YRyxFileAcclaimAmc* m_file = nullptr;
};

} // namespace ryxsdk_600
