// YRyxWriterVicon: the marker writer of C3D files (DEC representation, integer or floating data).
#pragma once

#include "mocap/yryxwritermotionbase.h"

namespace ryxsdk_600
{

class YRyxWriterVicon : public YRyxWriterMotionBase
{
public:
    explicit YRyxWriterVicon(YRyxSdkManager& manager);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Unused segments on, gaps not valid data, floating data, positions relative to the root.
    void SetWriteOptions(YStreamOptionsMotion* options) override;
    // Markers beyond the range of integer data are named in the message text.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

protected:
    // Frame numbers and the marker count are 16-bit: beyond them, error 2 says so and no file is
    // written.
    bool CanWrite(int markerCount, const YRyxExportFrames& frames) override;
    const char* FormatName() const override { return "C3D"; }
};

} // namespace ryxsdk_600
