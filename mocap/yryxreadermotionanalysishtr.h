// YRyxReaderMotionAnalysisHtr: reads an HTR file into a skeleton of limb nodes keyed frame by frame
// in a take named after the file, with the base position kept as a rest pose.
#pragma once

#include "foundation/ystringa.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{


class YRyxReaderMotionAnalysisHtr : public YRyxMotionTextReader<YRyxFileMotionAnalysisHtr>
{
public:
    explicit YRyxReaderMotionAnalysisHtr(YRyxSdkManager& manager) : YRyxMotionTextReader(manager) {}

    // New motion options from the header; null with error 3 or 0.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    YRyxFileMotionAnalysisHtr* GetFile() const { return m_file; }
};

} // namespace ryxsdk_600
