// YRyxFileAscension: the BRD file of magnetic trackers, one line per sensor and frame with a
// position, an orientation quaternion and a time stamp; YFrameEntry and YNodeEntry, the samples
// of one sensor kept in frame order.
#pragma once

#include <vector>

#include "foundation/yryxquaternion.h"
#include "foundation/yryxvector4.h"
#include "foundation/ytime.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

// One sample of one sensor.
struct YFrameEntry
{
    int mFrame = 0;
    YRyxVector4 mPosition;
    YRyxQuaternion mOrientation;
    YTime mTime;
};

// The samples of one sensor, by ascending frame number, one per frame.
class YNodeEntry
{
public:
    explicit YNodeEntry(int sensor) : mSensor(sensor) {}

    // Inserted in frame order; an entry of a frame already present replaces its values.
    void AddFrameEntry(const YFrameEntry& entry);
    // Appended as read; Finish sorts them once.
    void AppendFrameEntry(const YFrameEntry& entry) { mFrames.push_back(entry); }
    // Sorts the appended entries by frame; of several entries of one frame the last one read stays.
    void Finish();
    // Scans from the hint (negative taken as 0): on the frame's entry copies its values, moves the
    // hint past it and answers true; on a larger frame leaves the hint there; false.
    bool FindFrameEntry(int frame, YRyxVector4& position, YRyxQuaternion& orientation, int& hint) const;

    int GetSensor() const { return mSensor; }
    int GetCount() const { return int(mFrames.size()); }
    const YFrameEntry& GetEntry(int index) const { return mFrames[size_t(index)]; }

private:
    int mSensor;
    std::vector<YFrameEntry> mFrames;
};

class YRyxFileAscension : public YTextFile
{
public:
    YRyxFileAscension();
    ~YRyxFileAscension() override;

    // The first content line when first is set, else the next one, parsed field by field. False
    // when there is no line left (noLine set) or the line does not parse.
    bool ReadLine(int& frame, int& sensor, YRyxVector4& position, YRyxQuaternion& orientation, YTime& time,
                  bool first, bool& noLine);
    void PrintLine(int frame, int sensor, const YRyxVector4& position, const YRyxQuaternion& orientation, YTime time);

    static const char* const mType;
    static const char* const mDel;
    static const char* const mCom;

private:
    // The upper-case letter alone as a token.
    bool GetLetter(char letter);
};

} // namespace ryxsdk_600
