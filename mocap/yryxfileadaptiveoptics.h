// YRyxFileAdaptiveOptics: the AOA and MCD marker file, a header line "frames = F markers = M Hz = R"
// followed by one line of X, Y and Z per marker and frame (no names, no times).
#pragma once

#include <string>

#include "mocap/iyryxfilemotionbase.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YRyxFileAdaptiveOptics : public YTextFile, public IYRyxFileMotionBase
{
public:
    YRyxFileAdaptiveOptics();
    ~YRyxFileAdaptiveOptics() override;

    int Open(const char* path, const char* mode) override { return YTextFile::Open(path, mode); }
    int Close() override { return YTextFile::Close(); }
    int GetWriteError() override { return YTextFile::GetWriteError(); }

    // Skips the lines before the one whose first word is "frames"; the words of the header are
    // compared without regard to case. Start 0, scale 1.
    bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate,
                    double& scale) override;
    // "Marker1", "Marker2", ...
    bool ReadAnimationHeader(YArrayTemplate<YString*>& names, bool keepActorPrefix) override;
    // One line of three numbers per marker; with the flag, exactly 0 0 0 is occluded.
    bool ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time, int& frame,
                            YTime period, bool exactZeroIsOccluded) override;
    bool ReadFooter() override { return true; }

    void PrintHeader(int markerCount, YTime start, int frameCount, double frameRate, double scale) override;
    void PrintAnimationHeader(YArrayTemplate<YString*>&) override {}
    // Positions only: an occluded marker is written where it is.
    void PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame) override;
    void PrintFooter() override {}

    YString GetReadPosition() override;
    YString GetReadCause() override;
    bool IsOtherKind() override { return YTextFile::IsOtherKind(); }

    int GetMarkerCount() const { return m_markerCount; }

private:
    // The next word equals the text without regard to case.
    bool ExpectWord(const char* word);

    int m_markerCount = 0;
    // The header's frame count and the frames read since, for the causes of a refusal.
    int m_frameCount = 0;
    int m_framesRead = 0;
    std::string m_frameText;
};

} // namespace ryxsdk_600
