// NURBS surfaces: reset, control-point grid, knot counts, knot and multiplicity vectors, assignment.
#include "geometry/yryxnurb.h"

#include <algorithm>
#include <climits>
#include <new>

namespace ryxsdk_600
{

namespace
{

long long KnotCount(int count, unsigned order, YRyxNurb::ENurbType type)
{
    const long long span = type == YRyxNurb::ePeriodic || type == YRyxNurb::eClosed ? 2LL * order - 1 : order;
    return std::clamp(count + span, 0LL, static_cast<long long>(INT_MAX));
}

// A vector of count zero items, or null for none or when the allocator refuses.
template <class T> std::unique_ptr<T[]> NewVector(long long count)
{
    return std::unique_ptr<T[]>(count > 0 ? new (std::nothrow) T[std::size_t(count)]() : nullptr);
}

template <class T> void CopyVector(T* to, const T* from, int count)
{
    if (to && from && count > 0) std::copy(from, from + count, to);
}

} // namespace

YRyxNurb::YRyxNurb(YRyxSdkManager& manager) : YRyxGeometry(manager)
{
    Reset();
}

void YRyxNurb::Reset()
{
    m_uKnots.reset();
    m_vKnots.reset();
    m_knotsMade = false;
    m_uMultiplicities.reset();
    m_vMultiplicities.reset();
    m_uOrder = m_vOrder = 0;
    m_uCount = m_vCount = 0;
    m_uStep = m_vStep = 0;
    m_uType = m_vType = eOpen;
    m_surfaceMode = ESurfaceMode(4);
    m_applyFlipUV = m_applyFlipLinks = false;
}

bool YRyxNurb::OrdersFit(unsigned uOrder, unsigned vOrder, int uCount, int vCount)
{
    const unsigned side = unsigned(std::max({uCount, vCount, 0}));
    const unsigned limit = std::max(side, kOrderAllowance);
    return uOrder <= limit && vOrder <= limit;
}

bool YRyxNurb::SetOrder(unsigned uOrder, unsigned vOrder)
{
    // Before the grid there is no vector to size: any order waits for InitControlPoints.
    if (!m_knotsMade)
    {
        m_uOrder = uOrder;
        m_vOrder = vOrder;
        return true;
    }
    if (!OrdersFit(uOrder, vOrder, m_uCount, m_vCount)) return false;
    // Readers of the vectors take the knot count as their length: both are made before either
    // replaces the old one, so a refusal leaves the surface as it was.
    const int uFrom = GetUKnotCount(), vFrom = GetVKnotCount();
    const int uTo = int(KnotCount(m_uCount, uOrder, m_uType)), vTo = int(KnotCount(m_vCount, vOrder, m_vType));
    std::unique_ptr<double[]> uKnots = uTo == uFrom ? nullptr : NewVector<double>(uTo);
    std::unique_ptr<double[]> vKnots = vTo == vFrom ? nullptr : NewVector<double>(vTo);
    if ((uTo != uFrom && uTo > 0 && !uKnots) || (vTo != vFrom && vTo > 0 && !vKnots)) return false;
    if (uTo != uFrom)
    {
        CopyVector(uKnots.get(), m_uKnots.get(), std::min(uFrom, uTo));
        m_uKnots = std::move(uKnots);
    }
    if (vTo != vFrom)
    {
        CopyVector(vKnots.get(), m_vKnots.get(), std::min(vFrom, vTo));
        m_vKnots = std::move(vKnots);
    }
    m_uOrder = uOrder;
    m_vOrder = vOrder;
    return true;
}

void YRyxNurb::SetStep(int uStep, int vStep)
{
    m_uStep = uStep;
    m_vStep = vStep;
}

bool YRyxNurb::InitControlPoints(int uCount, ENurbType uType, int vCount, ENurbType vType)
{
    uCount = std::max(uCount, 0);
    vCount = std::max(vCount, 0);
    // A grid beyond an int has no points (as InitGrid makes it): the vectors are sized for that.
    const bool gridFits = static_cast<long long>(uCount) * vCount <= INT_MAX;
    if (!gridFits) uCount = vCount = 0;
    if (!OrdersFit(m_uOrder, m_vOrder, uCount, vCount)) return false;
    // Every vector is made before anything changes, so a refusal leaves the surface as it was.
    const long long uKnotCount = KnotCount(uCount, m_uOrder, uType), vKnotCount = KnotCount(vCount, m_vOrder, vType);
    std::unique_ptr<double[]> uKnots = NewVector<double>(uKnotCount);
    std::unique_ptr<double[]> vKnots = NewVector<double>(vKnotCount);
    std::unique_ptr<int[]> uMultiplicities = NewVector<int>(uCount);
    std::unique_ptr<int[]> vMultiplicities = NewVector<int>(vCount);
    if ((uKnotCount > 0 && !uKnots) || (vKnotCount > 0 && !vKnots) || (uCount > 0 && !uMultiplicities) ||
        (vCount > 0 && !vMultiplicities))
        return false;
    const int uAsked = uCount, vAsked = vCount;
    InitGrid(uCount, vCount);
    if (uCount != uAsked || vCount != vAsked)
    {
        // The allocator refused the points: both counts are 0, and the vectors follow them.
        uKnots = NewVector<double>(KnotCount(0, m_uOrder, uType));
        vKnots = NewVector<double>(KnotCount(0, m_vOrder, vType));
        uMultiplicities.reset();
        vMultiplicities.reset();
    }
    m_uCount = uCount;
    m_vCount = vCount;
    m_uType = uType;
    m_vType = vType;
    m_uKnots = std::move(uKnots);
    m_vKnots = std::move(vKnots);
    m_knotsMade = true;
    m_uMultiplicities = std::move(uMultiplicities);
    m_vMultiplicities = std::move(vMultiplicities);
    if (m_uMultiplicities) std::fill_n(m_uMultiplicities.get(), m_uCount, 1);
    if (m_vMultiplicities) std::fill_n(m_vMultiplicities.get(), m_vCount, 1);
    return gridFits && uCount == uAsked && vCount == vAsked;
}

int YRyxNurb::GetUKnotCount() const
{
    return int(KnotCount(m_uCount, m_uOrder, m_uType));
}

int YRyxNurb::GetVKnotCount() const
{
    return int(KnotCount(m_vCount, m_vOrder, m_vType));
}

YRyxNurb& YRyxNurb::operator=(const YRyxNurb& source)
{
    if (&source == this) return *this;
    Reset();
    m_applyFlipUV = source.m_applyFlipUV;
    m_applyFlipLinks = source.m_applyFlipLinks;
    m_surfaceMode = source.m_surfaceMode;
    SetOrder(source.m_uOrder, source.m_vOrder);
    SetStep(source.m_uStep, source.m_vStep);
    InitControlPoints(source.m_uCount, source.m_uType, source.m_vCount, source.m_vType);
    CopyVector(m_uKnots.get(), source.m_uKnots.get(), GetUKnotCount());
    CopyVector(m_vKnots.get(), source.m_vKnots.get(), GetVKnotCount());
    CopyVector(m_uMultiplicities.get(), source.m_uMultiplicities.get(), m_uCount);
    CopyVector(m_vMultiplicities.get(), source.m_vMultiplicities.get(), m_vCount);
    YRyxGeometry::operator=(source);
    return *this;
}

} // namespace ryxsdk_600
