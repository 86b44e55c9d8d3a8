// YRyxWriterMotionAnalysisTrc: the marker writer of TRC files.
#pragma once

#include "mocap/yryxwritermotionbase.h"

namespace ryxsdk_600
{

class YRyxWriterMotionAnalysisTrc : public YRyxWriterMotionBase
{
public:
    explicit YRyxWriterMotionAnalysisTrc(YRyxSdkManager& manager);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Unused segments on, gaps written as gaps, positions relative to the chosen root.
    void SetWriteOptions(YStreamOptionsMotion* options) override;

protected:
    const char* FormatName() const override { return "TRC"; }
};

} // namespace ryxsdk_600
