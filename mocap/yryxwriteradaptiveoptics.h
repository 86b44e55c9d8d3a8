// YRyxWriterAdaptiveOptics: the marker writer of AOA files and, with the flag, of MCD files.
#pragma once

#include "mocap/yryxwritermotionbase.h"

namespace ryxsdk_600
{

class YRyxWriterAdaptiveOptics : public YRyxWriterMotionBase
{
public:
    YRyxWriterAdaptiveOptics(YRyxSdkManager& manager, bool mcd);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Positions relative to the chosen root.
    void SetWriteOptions(YStreamOptionsMotion* options) override;

protected:
    const char* NoStartFormat() const override { return FormatName(); }
    // The files hold no marker names: the reader names the markers by their place.
    const char* FormatName() const override { return m_mcd ? "MCD" : "AOA"; }
    bool OriginIsOccluded() const override { return true; }

private:
    bool m_mcd;
};

} // namespace ryxsdk_600
