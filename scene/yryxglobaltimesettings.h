// YRyxGlobalTimeSettings: a scene's time mode, time display protocol, snap-on-frame mode and its
// named time markers with a current marker.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YRyxGlobalTimeSettings
{
public:
    // 0 off; any other value is kept as given.
    enum ESnapOnFrameMode : int
    {
        eNoSnap = 0,
        eSnapOnFrame = 1,
    };

    enum EError
    {
        eIndexOutOfRange = 0,
    };

    struct YRyxTimeMarker
    {
        YString mName;
        YTime mTime;
        bool mLoop = false;
    };

    YRyxGlobalTimeSettings();
    YRyxGlobalTimeSettings(const YRyxGlobalTimeSettings&) = delete;
    // Modes and protocol, then copies of the other's markers in order and its current index.
    YRyxGlobalTimeSettings& operator=(const YRyxGlobalTimeSettings& other);
    ~YRyxGlobalTimeSettings();

    // Mode 30 frames per second, protocol frame count, no snapping, no markers.
    void RestoreDefaultSettings();

    void SetTimeMode(YTime::ETimeMode mode) { m_timeMode = mode; }
    // Mode 0 stands for the process-wide mode (30 frames per second when that is 0 too).
    YTime::ETimeMode GetTimeMode() const;
    void SetTimeProtocol(YTime::ETimeProtocol protocol) { m_timeProtocol = protocol; }
    // Protocol 2 stands for the process-wide protocol (frame count when that is 2 too).
    YTime::ETimeProtocol GetTimeProtocol() const;

    void SetSnapOnFrameMode(ESnapOnFrameMode mode) { m_snapMode = mode; }
    ESnapOnFrameMode GetSnapOnFrameMode() const { return m_snapMode; }
    void SetSnapOnFrame(bool snap) { m_snapMode = snap ? eSnapOnFrame : eNoSnap; }
    bool GetSnapOnFrame() const { return m_snapMode != eNoSnap; }

    int GetTimeMarkerCount() const { return m_markers.GetCount(); }
    // Appends a copy and returns its index; the current marker stays.
    int AddTimeMarker(YRyxTimeMarker marker);
    // The stored marker, changeable in place; null and error 0 outside 0 .. count - 1.
    YRyxTimeMarker* GetTimeMarker(int index);
    // False and error 0 outside 0 .. count - 1, the current marker unchanged.
    bool SetCurrentTimeMarker(int index);
    int GetCurrentTimeMarker() const { return m_currentMarker; }
    // Destroys every marker; the current marker becomes -1.
    void RemoveAllTimeMarkers();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YTime::ETimeMode m_timeMode = YTime::eMode30;
    YTime::ETimeProtocol m_timeProtocol = YTime::eProtocolFrameCount;
    ESnapOnFrameMode m_snapMode = eNoSnap;
    YArrayTemplate<YRyxTimeMarker*> m_markers{16};
    int m_currentMarker = -1;
    YError m_error;
};

} // namespace ryxsdk_600
