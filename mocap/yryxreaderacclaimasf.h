// YRyxReaderAcclaimAsf: the importer's reader of ASF skeleton files (format 6). It builds skeleton
// nodes under the scene's root and leaves the skeleton in the motion options for an AMC read.
#pragma once

#include "mocap/yryxacclaimio.h"
#include "mocap/yryxfileacclaimasf.h"

namespace ryxsdk_600
{

class YRyxReaderAcclaimAsf : public YRyxAcclaimReader<YRyxFileAcclaimAsf>
{
public:
    explicit YRyxReaderAcclaimAsf(YRyxSdkManager& manager);
    ~YRyxReaderAcclaimAsf() override;

    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;
};

} // namespace ryxsdk_600
