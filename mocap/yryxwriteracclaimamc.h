// YRyxWriterAcclaimAmc: the exporter's writer of AMC motion files (format 9): the scene's animation
// printed as the DOF values of the skeleton an ASF write or read left in the options.
#pragma once

#include "mocap/yryxacclaimio.h"
#include "mocap/yryxfileacclaimamc.h"

namespace ryxsdk_600
{

class YRyxWriterAcclaimAmc : public YRyxAcclaimWriter<YRyxFileAcclaimAmc>
{
public:
    explicit YRyxWriterAcclaimAmc(YRyxSdkManager& manager);
    ~YRyxWriterAcclaimAmc() override;

    // Prints every frame and closes the file; error 3 when it did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;
};

} // namespace ryxsdk_600
