// YRyxWriterAcclaimAsf: the exporter's writer of ASF skeleton files (format 8). It builds a skeleton
// from the scene's single root hierarchy, prints it and leaves it in the motion options for an AMC
// write.
#pragma once

#include "io/yryxwriter.h"

namespace ryxsdk_600
{

class YRyxFileAcclaimAsf;

class YRyxWriterAcclaimAsf : public YRyxWriter
{
public:
    explicit YRyxWriterAcclaimAsf(YRyxSdkManager& manager);
    ~YRyxWriterAcclaimAsf() override;

    // Error 1 with "Cannot open file "<path>" for writing." when the path cannot be opened.
    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetWriteOptions() override;
    // Prints the whole file and closes it; error 3 when it did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    YRyxFileAcclaimAsf* m_file = nullptr;
};

} // namespace ryxsdk_600
