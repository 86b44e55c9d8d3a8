// YRyxReaderVicon: the marker reader of C3D files.
#pragma once

#include "mocap/yryxreadermotionbase.h"

namespace ryxsdk_600
{

class YRyxReaderVicon : public YRyxReaderMotionBase
{
public:
    explicit YRyxReaderVicon(YRyxSdkManager& manager);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Unused segments, optical segments, occluded markers held at their last position and actor
    // prefixes kept; then the start moved by the file's TIMECODES.
    void SetReadOptions(YStreamOptionsMotion* options) override;
};

} // namespace ryxsdk_600
