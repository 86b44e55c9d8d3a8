// YRyxGlobalLightSettings: a scene's ambient colour, fog and shadows with their shadow planes.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxGlobalLightSettings
{
public:
    // Stored as the file gives it; any value is kept.
    enum EFogMode : int
    {
        eDefaultFogMode = 0,
    };

    enum EError
    {
        eIndexOutOfRange = 0,
    };

    struct YRyxShadowPlane
    {
        bool mEnable = true;
        YRyxVector4 mOrigin{0.0, 0.0, 0.0, 0.0};
        YRyxVector4 mNormal{0.0, 1.0, 0.0, 0.0};
    };

    YRyxGlobalLightSettings();
    YRyxGlobalLightSettings(const YRyxGlobalLightSettings&) = delete;
    // Every member; the shadow planes become copies of the other's, in order.
    YRyxGlobalLightSettings& operator=(const YRyxGlobalLightSettings& other);
    ~YRyxGlobalLightSettings() = default;

    // Every member to its default, without the setters' clamping, and no shadow planes.
    void RestoreDefaultSettings();

    void SetAmbientColor(YRyxColor color) { m_ambientColor = color; }
    YRyxColor GetAmbientColor() const { return m_ambientColor; }

    void SetFogEnable(bool enable) { m_fogEnable = enable; }
    bool GetFogEnable() const { return m_fogEnable; }
    void SetFogColor(YRyxColor color) { m_fogColor = color; }
    YRyxColor GetFogColor() const { return m_fogColor; }
    void SetFogMode(EFogMode mode) { m_fogMode = mode; }
    EFogMode GetFogMode() const { return m_fogMode; }
    void SetFogDensity(double density) { m_fogDensity = density; }
    double GetFogDensity() const { return m_fogDensity; }
    // Kept from 0 up to the fog end.
    void SetFogStart(double start);
    double GetFogStart() const { return m_fogStart; }
    // Kept at or above the fog start.
    void SetFogEnd(double end);
    double GetFogEnd() const { return m_fogEnd; }

    void SetShadowEnable(bool enable) { m_shadowEnable = enable; }
    bool GetShadowEnable() const { return m_shadowEnable; }
    // Kept within 0 .. 300.
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const { return m_shadowIntensity; }

    int GetShadowPlaneCount() const { return m_shadowPlanes.GetCount(); }
    // The stored plane, changeable in place; null and error 0 outside 0 .. count - 1.
    YRyxShadowPlane* GetShadowPlane(int index);
    void AddShadowPlane(YRyxShadowPlane plane) { m_shadowPlanes.Add(plane); }
    void RemoveAllShadowPlanes() { m_shadowPlanes.Clear(); }

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YRyxColor m_ambientColor;
    bool m_fogEnable = false;
    YRyxColor m_fogColor;
    EFogMode m_fogMode = eDefaultFogMode;
    double m_fogStart = 0.0;
    double m_fogEnd = 0.0;
    double m_fogDensity = 0.0;
    bool m_shadowEnable = false;
    double m_shadowIntensity = 0.0;
    YArrayTemplate<YRyxShadowPlane> m_shadowPlanes{16};
    YError m_error;
};

} // namespace ryxsdk_600
