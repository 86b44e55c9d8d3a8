// The scene's light settings: defaults, clamping setters and shadow planes.
#include "scene/yryxgloballightsettings.h"

namespace ryxsdk_600
{

namespace
{
// Entry 0 is the text for eIndexOutOfRange; a further error needs its text at the matching
// position and a higher count in the constructor's m_error.
const char* const kLightSettingsErrors[] = {"Index out of range."};
} // namespace

YRyxGlobalLightSettings::YRyxGlobalLightSettings() : m_error(kLightSettingsErrors, 1)
{
    RestoreDefaultSettings();
}

// m_error is left out, so the target keeps its own last error after the copy.
YRyxGlobalLightSettings& YRyxGlobalLightSettings::operator=(const YRyxGlobalLightSettings& other)
{
    if (this == &other) return *this;
    m_ambientColor = other.m_ambientColor;
    m_fogEnable = other.m_fogEnable;
    m_fogColor = other.m_fogColor;
    m_fogMode = other.m_fogMode;
    m_fogStart = other.m_fogStart;
    m_fogEnd = other.m_fogEnd;
    m_fogDensity = other.m_fogDensity;
    m_shadowEnable = other.m_shadowEnable;
    m_shadowIntensity = other.m_shadowIntensity;
    m_shadowPlanes = other.m_shadowPlanes;
    return *this;
}

void YRyxGlobalLightSettings::RestoreDefaultSettings()
{
    m_ambientColor = YRyxColor(0.4, 0.4, 0.4, 0.0);
    m_fogEnable = false;
    m_fogColor = YRyxColor(1.0, 1.0, 1.0, 0.0);
    m_fogMode = eDefaultFogMode;
    m_fogStart = 0.3;
    m_fogEnd = 1000.0;
    m_fogDensity = 0.002;
    m_shadowEnable = false;
    m_shadowIntensity = 0.0;
    m_shadowPlanes.Clear();
}

void YRyxGlobalLightSettings::SetFogStart(double start)
{
    // When a range moves up, the end has to be set first: from 0.3 .. 1000, a start of 2000 is cut
    // to 1000 while the end is still 1000.
    if (start > m_fogEnd)
        m_fogStart = m_fogEnd;
    else if (start <= 0.0)
        m_fogStart = 0.0;
    else
        m_fogStart = start;
}

void YRyxGlobalLightSettings::SetFogEnd(double end)
{
    // An end below the start becomes the start, so 0.1 gives 0.3 with the default start; the start
    // itself does not move.
    m_fogEnd = end > m_fogStart ? end : m_fogStart;
}

void YRyxGlobalLightSettings::SetShadowIntensity(double intensity)
{
    if (intensity < 0.0)
        m_shadowIntensity = 0.0;
    else if (intensity >= 300.0)
        m_shadowIntensity = 300.0;
    else
        m_shadowIntensity = intensity;
}

YRyxGlobalLightSettings::YRyxShadowPlane* YRyxGlobalLightSettings::GetShadowPlane(int index)
{
    if (!m_shadowPlanes.ValidateIndex(index))
    {
        m_error.SetLastErrorID(eIndexOutOfRange);
        return nullptr;
    }
    // The pointer leads into the array's own storage, so do not keep it across a change to the
    // plane list.
    return &m_shadowPlanes[index];
}

} // namespace ryxsdk_600
