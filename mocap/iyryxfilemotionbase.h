// IYRyxFileMotionBase: a marker file (one 3D position per optical marker and frame), the only way
// the marker reader and writer bases reach a file. A point's W is 1.0 when the marker is occluded
// in that frame, 0.0 when it is seen.
#pragma once

#include <cstdint>
#include <cmath>
#include <limits>

#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "objectmodel/yevent.h"

namespace ryxsdk_600
{

inline constexpr uint32_t IID_IYRyxFileMotionBase = 39402;

// Marker names handed between the bases and a marker file, owned by the array.
struct YRyxMarkerNameArray : YArrayTemplate<YString*>
{
    YRyxMarkerNameArray() : YArrayTemplate<YString*>(16) {}
    ~YRyxMarkerNameArray()
    {
        for (int i = 0; i < GetCount(); ++i)
            delete GetAt(i);
    }
    YRyxMarkerNameArray(const YRyxMarkerNameArray&) = delete;
    YRyxMarkerNameArray& operator=(const YRyxMarkerNameArray&) = delete;
};

class IYRyxFileMotionBase : public IYObject
{
public:
    // This view for ids 0 and 39402, else null.
    void* IQuery(uint32_t interfaceId, int) override
    {
        return interfaceId == IID_IYObject || interfaceId == IID_IYRyxFileMotionBase
                   ? static_cast<IYRyxFileMotionBase*>(this)
                   : nullptr;
    }
    // Deletes the whole file object, closing its file.
    void Destroy(int) override { delete this; }

    // 0 when opened.
    virtual int Open(const char* path, const char* mode) = 0;
    // 0 when closed; nonzero when nothing was open or closing failed (for a written file: the
    // data did not all reach the disk).
    virtual int Close() = 0;

    // From the file's start: the marker count, the first frame's time, the frame count, the frame
    // rate and the factor the reader applies to every coordinate.
    virtual bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate,
                            double& scale) = 0;
    // Fills the names (the array holds markerCount empty strings).
    virtual bool ReadAnimationHeader(YArrayTemplate<YString*>& names, bool keepActorPrefix) = 0;
    // Appends the frame's points to the empty array, in the order of the names.
    virtual bool ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time,
                                    int& frame, YTime period, bool exactZeroIsOccluded) = 0;
    virtual bool ReadFooter() = 0;

    virtual void PrintHeader(int markerCount, YTime start, int frameCount, double frameRate,
                             double scale) = 0;
    virtual void PrintAnimationHeader(YArrayTemplate<YString*>& names) = 0;
    virtual void PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame) = 0;
    virtual void PrintFooter() = 0;

    // Where reading stopped, for error texts ("line 12", "byte 1024"); empty when unknown.
    virtual YString GetReadPosition() { return YString(); }
    // Why it stopped ("bad header", "frame 3 cut short"); empty when unknown.
    virtual YString GetReadCause() { return YString(); }
    // It stopped before anything showed the file to be of this format: a file of another kind.
    virtual bool IsOtherKind() { return false; }
    // Where the marker names were read, for an error about them ("byte 530"); empty when unknown.
    virtual YString GetNamesPosition() { return YString(); }
    // The system's reason (errno) why a written file could not all reach the disk; 0 when unknown.
    virtual int GetWriteError() { return 0; }
};

// Destroys the file object a reader or writer holds and clears its pointer; false when none was held.
inline bool DestroyMarkerFile(IYRyxFileMotionBase*& file)
{
    if (!file) return false;
    IYRyxFileMotionBase* held = file;
    file = nullptr;
    held->Destroy(0);
    return true;
}

// A frame rate a marker file may state: above 0 and finite, one frame lasting at least a tick.
inline bool YRyxIsUsableFrameRate(double rate)
{
    return rate > 0.0 && rate <= double(YTime::kTicksPerSecond);
}

// The time of frame number `frame` at the rate: a whole number of frames of the time mode that holds
// the rate (as the motion options find one, within 0.001) when the number is whole to a millionth of
// a frame, so that the frames a read keys from it lie on that mode's frames; else the number divided
// by the rate, in seconds.
inline YTime YRyxFrameTime(double frame, double rate)
{
    const double whole = std::nearbyint(frame);
    const YTime::ETimeMode mode = YTime::ConvertFrameRateToTimeMode(rate, 0.001);
    if (mode != YTime::eModeGlobal && std::fabs(frame - whole) <= 1e-6 && std::fabs(whole) < 4e9)
    {
        YTime period;
        period.SetTime(0, 0, 0, 1, 0, mode);
        return YTime(int64_t(whole) * period.Get());
    }
    YTime time;
    time.SetSecondDouble(frame / rate);
    return time;
}

// A coordinate as a key value: beyond the single-precision range it is an infinity of its sign.
inline float YRyxToKeyValue(double value)
{
    if (value > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    if (value < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    return float(value);
}

// Whether the bytes left after a header can hold its counts: a marker needs at least one byte in
// each frame (and one when there is no frame). Nothing is sized for a file without markers.
inline bool YRyxMarkerCountsFit(int markerCount, int frameCount, uint64_t remaining)
{
    if (markerCount < 0 || frameCount < 0) return false;
    if (markerCount == 0) return true;
    return uint64_t(markerCount) <= remaining && uint64_t(markerCount) * uint64_t(frameCount) <= remaining;
}

} // namespace ryxsdk_600
