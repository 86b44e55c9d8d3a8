// YRyxReaderBiovision: reads a BVH file into a skeleton of limb nodes keyed frame by frame in a
// take named after the file.
#pragma once

#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YRyxReaderBiovision : public YRyxMotionTextReader<YRyxFileBiovision>
{
public:
    explicit YRyxReaderBiovision(YRyxSdkManager& manager) : YRyxMotionTextReader(manager, "BVH") {}

    // New motion options from the motion header; null with error 3 or 0.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;
};

} // namespace ryxsdk_600
