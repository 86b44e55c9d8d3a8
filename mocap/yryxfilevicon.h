// YRyxFileVicon: the C3D marker file. Marker names come from POINT:LABELS, the axes from X_SCREEN
// and Y_SCREEN, the length unit from UNITS and the start from TIMECODES; written files are DEC.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "mocap/iyryxfilemotionbase.h"
#include "mocap/viconbase.h"

namespace ryxsdk_600
{

class YStreamOptionsMotion;

class YRyxFileVicon : public YViconLoaderBase, public IYRyxFileMotionBase
{
public:
    YRyxFileVicon();
    ~YRyxFileVicon() override;

    // "rb" reads the file; a mode with 'w' writes a new file that replaces the path when closed.
    int Open(const char* path, const char* mode) override;
    // For a written file: 1 when any byte failed to reach it (the old file then stays).
    int Close() override;
    int GetWriteError() override { return GetOutputError(); }

    using YViconLoaderBase::ReadHeader;
    // False for a rejected header, no points, or counts the data section cannot hold.
    bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate, double& scale) override;
    bool ReadAnimationHeader(YArrayTemplate<YString*>& names, bool keepActorPrefix) override;
    bool ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time, int& frame,
                            YTime period, bool exactZeroIsOccluded) override;
    bool ReadFooter() override { return true; }
    // Adds the first TIMECODES entry (hours, minutes, seconds, frames) to the options' start.
    void GetTimeOffset(YStreamOptionsMotion* options);

    // Frame numbers or a marker count beyond 16 bits refuse the file (Close then fails).
    void PrintHeader(int markerCount, YTime start, int frameCount, double frameRate, double scale) override;
    void PrintAnimationHeader(YArrayTemplate<YString*>& names) override;
    // A scene point (x, y, z) as the file point (-x, z, y); one beyond 16-bit integer data is
    // written invalid and its marker named once in the messages.
    void PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame) override;
    void PrintFooter() override;

    YString GetReadPosition() override;
    YString GetReadCause() override { return m_cause; }
    bool IsOtherKind() override { return m_otherKind; }
    // The point group's LABELS entry.
    YString GetNamesPosition() override;

    // The scene axes of a file whose screen axes are the signed file axes (1 X, 2 Y, 3 Z) given:
    // the vertical axis is the scene's up (y), the horizontal one its -x (as a written file's "+X"
    // says), z makes a right-handed frame, so the map is always a turn, never a mirror. A horizontal
    // axis along the vertical one gives way to the first of +X and +Y across it. Entry k is the
    // file axis number of scene axis k, negative for a reversed one.
    static void SceneAxesFromScreen(int horizontal, int vertical, int* sceneAxes);
    // The first frame number a start and rate give (halves rounded up); false beyond 16 bits.
    static bool FirstFrameOf(YTime start, double rate, int frameCount, int& first, int& last);
    // Lines for the writer's message text.
    const std::vector<std::string>& GetMessages() const { return m_messages; }
    bool IsRefused() const { return m_refused; }

private:
    bool DecodeFrame(YArrayTemplate<YRyxVector4>& points, int markerCount);
    void Place(const YViconDataRecord& record, YArrayTemplate<YRyxVector4>& points) const;

    FILE* m_input = nullptr;
    int64_t m_failedAt = -1;
    int64_t m_labelsAt = -1;
    // Why the last read step failed, and whether it failed on the header's mark.
    YString m_cause;
    bool m_otherKind = false;
    bool m_refused = false;
    bool m_finished = false;
    std::vector<std::string> m_names;
    std::vector<bool> m_reported;
    std::vector<std::string> m_messages;
};

} // namespace ryxsdk_600
