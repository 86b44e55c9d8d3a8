// YRyxWriterAcclaimAsf: the exporter's writer of ASF skeleton files (format 8). It builds a skeleton
// from the scene's single root hierarchy, prints it and leaves it in the motion options for an AMC
// write.
#pragma once

#include "mocap/yryxacclaimio.h"
#include "mocap/yryxfileacclaimasf.h"

namespace ryxsdk_600
{

class YRyxWriterAcclaimAsf : public YRyxAcclaimWriter<YRyxFileAcclaimAsf>
{
public:
    explicit YRyxWriterAcclaimAsf(YRyxSdkManager& manager);
    ~YRyxWriterAcclaimAsf() override;

    // Prints the whole file and closes it; error 3 when it did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;
};

} // namespace ryxsdk_600
