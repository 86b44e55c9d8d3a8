// The scene's time settings and time markers.
#include "scene/yryxglobaltimesettings.h"

namespace ryxsdk_600
{

namespace
{
const char* const kTimeSettingsErrors[] = {"Index out of range."};
} // namespace

YRyxGlobalTimeSettings::YRyxGlobalTimeSettings() : m_error(kTimeSettingsErrors, 1)
{
    RestoreDefaultSettings();
}

YRyxGlobalTimeSettings::~YRyxGlobalTimeSettings()
{
    // The array holds plain pointers that this object owns, so the markers are deleted here,
    // before the array itself goes.
    RemoveAllTimeMarkers();
}

YRyxGlobalTimeSettings& YRyxGlobalTimeSettings::operator=(const YRyxGlobalTimeSettings& other)
{
    if (this == &other) return *this;
    m_timeMode = other.m_timeMode;
    m_timeProtocol = other.m_timeProtocol;
    m_snapMode = other.m_snapMode;
    // AddTimeMarker appends, so the old markers go first; each new one is a separate allocation,
    // and neither object deletes the other's.
    RemoveAllTimeMarkers();
    for (int i = 0; i < other.m_markers.GetCount(); ++i)
        AddTimeMarker(*other.m_markers[i]);
    // Set last, because RemoveAllTimeMarkers has just reset it to -1.
    m_currentMarker = other.m_currentMarker;
    return *this;
}

void YRyxGlobalTimeSettings::RestoreDefaultSettings()
{
    m_timeMode = YTime::eMode30;
    m_timeProtocol = YTime::eProtocolFrameCount;
    m_snapMode = eNoSnap;
    RemoveAllTimeMarkers();
}

YTime::ETimeMode YRyxGlobalTimeSettings::GetTimeMode() const
{
    // The member stays eModeGlobal and is resolved at each call, so a later change of the
    // process-wide mode shows through.
    if (m_timeMode != YTime::eModeGlobal) return m_timeMode;
    const YTime::ETimeMode global = YTime::GetGlobalTimeMode();
    return global != YTime::eModeGlobal ? global : YTime::eMode30;
}

YTime::ETimeProtocol YRyxGlobalTimeSettings::GetTimeProtocol() const
{
    if (m_timeProtocol != YTime::eProtocolGlobal) return m_timeProtocol;
    const YTime::ETimeProtocol global = YTime::GetGlobalTimeProtocol();
    return global != YTime::eProtocolGlobal ? global : YTime::eProtocolFrameCount;
}

int YRyxGlobalTimeSettings::AddTimeMarker(YRyxTimeMarker marker)
{
    // The list owns the heap copy once Add gives an index; until then it belongs to this method.
    YRyxTimeMarker* copy = new YRyxTimeMarker(marker);
    const int index = m_markers.Add(copy);
    if (index < 0) delete copy; // the list could not grow
    return index;
}

YRyxGlobalTimeSettings::YRyxTimeMarker* YRyxGlobalTimeSettings::GetTimeMarker(int index)
{
    if (!m_markers.ValidateIndex(index))
    {
        m_error.SetLastErrorID(eIndexOutOfRange);
        return nullptr;
    }
    // The list stores pointers, so a returned marker stays usable while others are added, until
    // the markers are removed.
    return m_markers[index];
}

bool YRyxGlobalTimeSettings::SetCurrentTimeMarker(int index)
{
    if (!m_markers.ValidateIndex(index))
    {
        m_error.SetLastErrorID(eIndexOutOfRange);
        return false;
    }
    m_currentMarker = index;
    return true;
}

void YRyxGlobalTimeSettings::RemoveAllTimeMarkers()
{
    // Clear drops the pointers without freeing what they point to, so the markers are deleted
    // first.
    for (int i = m_markers.GetCount() - 1; i >= 0; --i)
        delete m_markers[i];
    m_markers.Clear();
    m_currentMarker = -1;
}

} // namespace ryxsdk_600
