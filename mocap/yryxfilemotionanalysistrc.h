// YRyxFileMotionAnalysisTrc: the TRC marker file: a three-line header, the marker names, the
// coordinate labels, then one tab-separated line per frame (frame number, time, X Y Z per marker,
// empty fields for an occluded marker).
#pragma once

#include <string>

#include "mocap/iyryxfilemotionbase.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YRyxFileMotionAnalysisTrc : public YTextFile, public IYRyxFileMotionBase
{
public:
    YRyxFileMotionAnalysisTrc();
    ~YRyxFileMotionAnalysisTrc() override;

    int Open(const char* path, const char* mode) override { return YTextFile::Open(path, mode); }
    int Close() override { return YTextFile::Close(); }
    int GetWriteError() override { return YTextFile::GetWriteError(); }

    // PathFileType 3 or 4; units m, cm or mm (scale 100, 1, 0.1); type 4 gives the start from
    // OrigDataStartFrame. Header words are compared without regard to case, and blanks before one
    // are passed over (a first line separated by blanks reads too).
    bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate,
                    double& scale) override;
    // Blanks in names become '_'; a name holding "Unnamed" becomes "*Unnamed_" and its number.
    bool ReadAnimationHeader(YArrayTemplate<YString*>& names, bool keepActorPrefix) override;
    // As many points as the line holds: an empty coordinate is 0 and makes the point occluded.
    bool ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time, int& frame,
                            YTime period, bool exactZeroIsOccluded) override;
    bool ReadFooter() override { return true; }

    // Always in millimetres.
    void PrintHeader(int markerCount, YTime start, int frameCount, double frameRate, double scale) override;
    // Control characters in a name (tabs and line breaks included) are written as '_'.
    void PrintAnimationHeader(YArrayTemplate<YString*>& names) override;
    // The scene's values times 10; an occluded point as three empty fields.
    void PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame) override;
    void PrintFooter() override {}

    YString GetReadPosition() override;
    YString GetReadCause() override;
    bool IsOtherKind() override { return YTextFile::IsOtherKind(); }

private:
    void SkipBlanks();
    // The word at the cursor (blanks before it passed over), ended by the line's end, a delimiter or
    // a blank; the cursor moves past it and the delimiters after it.
    bool MatchWord(const char* word);
    // The next word, on this line or the following ones.
    bool NextWord(YString& word);
    // Records "\"WORD\" expected" as the cause; false.
    bool FailMissing(const char* word);
    // False for a line that is not a frame; damaged is then the marker (from 1) whose field holds a
    // stray character or no number, else 0.
    bool ParseFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, int& number, double& seconds,
                    int& damaged);

    std::string m_frameText;
    // The header's frame count and the frames read since, for the causes of a refusal.
    int m_frameCount = 0;
    int m_framesRead = 0;
};

} // namespace ryxsdk_600
