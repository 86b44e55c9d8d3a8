// YRyxReaderAdaptiveOptics: the marker reader of AOA files and, with the flag, of MCD files.
#pragma once

#include "mocap/yryxreadermotionbase.h"

namespace ryxsdk_600
{

class YRyxReaderAdaptiveOptics : public YRyxReaderMotionBase
{
public:
    YRyxReaderAdaptiveOptics(YRyxSdkManager& manager, bool mcd);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Optical segments, exact zeros as occluded, occluded markers held at their last position.
    void SetReadOptions(YStreamOptionsMotion* options) override;
};

} // namespace ryxsdk_600
