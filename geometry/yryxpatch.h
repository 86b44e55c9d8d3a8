// YRyxPatch: a parametric patch of one of five fixed types per direction: a U by V grid of control
// points (U fastest), evaluation steps, closed and capped flags and the surface mode.
#pragma once

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

class YRyxPatch : public YRyxGeometry
{
public:
    enum EPatchType
    {
        eBezier = 0,
        eBezierQuadric = 1,
        eCardinal = 2,
        eBSpline = 3,
        eLinear = 4,
    };

    // Both types linear, counts, steps and flags 0 or false, surface mode 4.
    explicit YRyxPatch(YRyxSdkManager& manager);
    // The source's settings and counts, then the geometry's assignment.
    YRyxPatch& operator=(const YRyxPatch& source);

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::ePatch; }
    // "Patch".
    YString GetTypeName() override { return YString("Patch"); }

    void Reset();
    // The types and counts, and U count times V count points (0, 0, 0, 0). A negative count counts
    // as 0; counts whose grid is beyond an int or cannot be allocated leave both counts 0.
    void InitControlPoints(int uCount, EPatchType uType, int vCount, EPatchType vType);
    void SetStep(int uStep, int vStep);
    void SetClosed(bool uClosed, bool vClosed);
    void SetUCapped(bool bottom, bool top);
    void SetVCapped(bool bottom, bool top);
    void SetSurfaceMode(ESurfaceMode mode) { m_surfaceMode = mode; }

    EPatchType GetUType() const { return m_uType; }
    EPatchType GetVType() const { return m_vType; }
    int GetUCount() const { return m_uCount; }
    int GetVCount() const { return m_vCount; }
    int GetUStep() const { return m_uStep; }
    int GetVStep() const { return m_vStep; }
    bool GetUClosed() const { return m_uClosed; }
    bool GetVClosed() const { return m_vClosed; }
    bool GetUCappedBottom() const { return m_uCapped[0]; }
    bool GetUCappedTop() const { return m_uCapped[1]; }
    bool GetVCappedBottom() const { return m_vCapped[0]; }
    bool GetVCappedTop() const { return m_vCapped[1]; }
    ESurfaceMode GetSurfaceMode() const { return m_surfaceMode; }

private:
    EPatchType m_uType = eLinear;
    EPatchType m_vType = eLinear;
    int m_uCount = 0;
    int m_vCount = 0;
    int m_uStep = 0;
    int m_vStep = 0;
    bool m_uClosed = false;
    bool m_vClosed = false;
    bool m_uCapped[2] = {false, false};
    bool m_vCapped[2] = {false, false};
    ESurfaceMode m_surfaceMode = ESurfaceMode(4);
};

} // namespace ryxsdk_600
