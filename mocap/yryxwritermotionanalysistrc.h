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
    // A marker's name as the TRC reader gives it back: its fields end at tabs and line ends, a blank
    // reads as "_", any name holding "Unnamed" reads as "*Unnamed_" and the marker's number (the
    // reader's own such name is kept), and an empty field is no name.
    static std::string Form(const std::string& name);
    YRyxMotionNames::Form NameForm() const override { return &Form; }
    const char* NameRule() const override
    {
        return "TRC marker names hold no blank, tab, line break or other control character and no \"Unnamed\", and "
               "are never empty";
    }
};

} // namespace ryxsdk_600
