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

void YRyxNurb::SetOrder(unsigned uOrder, unsigned vOrder)
{
    const int uKnots = GetUKnotCount(), vKnots = GetVKnotCount();
    m_uOrder = uOrder;
    m_vOrder = vOrder;
    if (!m_knotsMade) return;
    // Readers of the vectors take the knot count as their length.
    const auto resize = [](std::unique_ptr<double[]>& knots, int from, int to)
    {
        if (from == to) return;
        std::unique_ptr<double[]> resized = NewVector<double>(to);
        CopyVector(resized.get(), knots.get(), std::min(from, to));
        knots = std::move(resized);
    };
    resize(m_uKnots, uKnots, GetUKnotCount());
    resize(m_vKnots, vKnots, GetVKnotCount());
}

void YRyxNurb::SetStep(int uStep, int vStep)
{
    m_uStep = uStep;
    m_vStep = vStep;
}

void YRyxNurb::InitControlPoints(int uCount, ENurbType uType, int vCount, ENurbType vType)
{
    InitGrid(uCount, vCount);
    m_uCount = uCount;
    m_vCount = vCount;
    m_uType = uType;
    m_vType = vType;
    m_uKnots = NewVector<double>(GetUKnotCount());
    m_vKnots = NewVector<double>(GetVKnotCount());
    m_knotsMade = true;
    m_uMultiplicities = NewVector<int>(m_uCount);
    m_vMultiplicities = NewVector<int>(m_vCount);
    if (m_uMultiplicities) std::fill_n(m_uMultiplicities.get(), m_uCount, 1);
    if (m_vMultiplicities) std::fill_n(m_vMultiplicities.get(), m_vCount, 1);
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
