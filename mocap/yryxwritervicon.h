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

protected:
    // Frame numbers and the marker count are 16-bit: beyond them, error 2 says so and no file is
    // written.
    bool CanWrite(int markerCount, const YRyxExportFrames& frames) override;
    const char* FormatName() const override { return "C3D"; }
    // Markers beyond the range of integer data are named in the message text.
    YString FileSays() const override;
    // A marker's label as the C3D reader gives it back: its blanks at the end go, a ":" reads as "_"
    // (the part before the first ":" is a subject's prefix, dropped unless the file says it uses
    // prefixes), and a blank label reads as the marker's number; a label keeps 127 bytes.
    static std::string Form(const std::string& name);
    YRyxMotionNames::Form NameForm() const override { return &Form; }
    const char* NameRule() const override
    {
        return "C3D marker names (labels) hold at most 127 bytes, no \":\" and no blank at their end, and are never empty";
    }
    size_t LongestName() const override { return 127; }
};

} // namespace ryxsdk_600
