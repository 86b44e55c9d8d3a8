// YRyxReaderAcclaimAmc: the importer's reader of AMC motion files (format 7). The motion is sampled
// onto the skeleton an ASF read left in the options and merged into the scene under a new take.
#pragma once

#include "mocap/yryxacclaimio.h"
#include "mocap/yryxfileacclaimamc.h"

namespace ryxsdk_600
{

class YRyxReaderAcclaimAmc : public YRyxAcclaimReader<YRyxFileAcclaimAmc>
{
public:
    explicit YRyxReaderAcclaimAmc(YRyxSdkManager& manager);
    ~YRyxReaderAcclaimAmc() override;

    // The import presets, then rate, start and frame count from the file; null with error 0 when
    // the file cannot give them.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // The file name without folder and extension, followed by " 1", " 2", ... while the scene
    // already has a take of that name.
    static YString GenerateTakeName(YRyxScene& scene, const char* path);
};

} // namespace ryxsdk_600
