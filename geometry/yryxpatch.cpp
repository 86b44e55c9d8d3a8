// Patches: reset, control-point grid, settings, assignment.
#include "geometry/yryxpatch.h"

namespace ryxsdk_600
{

YRyxPatch::YRyxPatch(YRyxSdkManager& manager) : YRyxGeometry(manager)
{
    Reset();
}

// Restores the patch's own settings and does not touch the control points; the constructor and the
// assignment both start from it.
void YRyxPatch::Reset()
{
    m_uType = m_vType = eLinear;
    m_uCount = m_vCount = 0;
    m_uStep = m_vStep = 0;
    m_uClosed = m_vClosed = false;
    m_uCapped[0] = m_uCapped[1] = m_vCapped[0] = m_vCapped[1] = false;
    m_surfaceMode = ESurfaceMode(4);
}

void YRyxPatch::InitControlPoints(int uCount, EPatchType uType, int vCount, EPatchType vType)
{
    InitGrid(uCount, vCount);
    m_uType = uType;
    m_vType = vType;
    m_uCount = uCount;
    m_vCount = vCount;
}

void YRyxPatch::SetStep(int uStep, int vStep)
{
    m_uStep = uStep;
    m_vStep = vStep;
}

void YRyxPatch::SetClosed(bool uClosed, bool vClosed)
{
    m_uClosed = uClosed;
    m_vClosed = vClosed;
}

void YRyxPatch::SetUCapped(bool bottom, bool top)
{
    // Index 0 holds the bottom flag and index 1 the top flag, as the capped getters read them.
    m_uCapped[0] = bottom;
    m_uCapped[1] = top;
}

void YRyxPatch::SetVCapped(bool bottom, bool top)
{
    m_vCapped[0] = bottom;
    m_vCapped[1] = top;
}

YRyxPatch& YRyxPatch::operator=(const YRyxPatch& source)
{
    // Without this exit, Reset would wipe the settings of the very object they are about to be
    // copied from.
    if (&source == this) return *this;
    Reset();
    m_surfaceMode = source.m_surfaceMode;
    SetStep(source.m_uStep, source.m_vStep);
    SetClosed(source.m_uClosed, source.m_vClosed);
    SetUCapped(source.m_uCapped[0], source.m_uCapped[1]);
    SetVCapped(source.m_vCapped[0], source.m_vCapped[1]);
    // Lays out a fresh grid of zero points, so it has to come before the base assignment; run
    // afterwards, it would replace the copied control points.
    InitControlPoints(source.m_uCount, source.m_uType, source.m_vCount, source.m_vType);
    YRyxGeometry::operator=(source);
    return *this;
}

} // namespace ryxsdk_600
