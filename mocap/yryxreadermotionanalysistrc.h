// YRyxReaderMotionAnalysisTrc: the marker reader of TRC files, which may take the take's start from a
// time-code file beside the file (same name, extension ".tc").
#pragma once

#include <atomic>
#include <cstdio>

#include "mocap/yryxreadermotionbase.h"

namespace ryxsdk_600
{

class YRyxReaderMotionAnalysisTrc : public YRyxReaderMotionBase
{
public:
    explicit YRyxReaderMotionAnalysisTrc(YRyxSdkManager& manager);

    IYRyxFileMotionBase* CreateFileObject(const char* fileName) override;
    // Unused segments, optical segments and occluded markers held at their last position; then the
    // time-code file's start.
    void SetReadOptions(YStreamOptionsMotion* options) override;

    // Asks (unless told not to) and loads the time-code file, whose time replaces the options'
    // start; a missing file is no error, one that cannot be opened or read is reported through the
    // options' question box.
    void GetTimeOffset(YStreamOptionsMotion* options);
    // The time of the three lines "h:m:s:f", the standard (SMPTE, EBU or System Clock) and the
    // frame rate; false when they do not make a valid time code.
    static bool GetTCFileTimecode(FILE* file, YTime& time);

    // For the whole process: whether a time-code file is looked for, and whether to load it
    // without asking. A read on any thread may turn the first off: atomic.
    static std::atomic<bool> smLoadTCFile;
    static std::atomic<bool> smDoNotAskForTCFile;
};

} // namespace ryxsdk_600
