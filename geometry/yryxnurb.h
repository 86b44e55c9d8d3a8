// YRyxNurb: the NURBS surface: a U by V grid of control points (weight in the fourth component,
// U fastest), orders, knot and multiplicity vectors per direction, evaluation steps, the surface
// mode and the two flip flags the geometry converter reads.
#pragma once

#include <algorithm>
#include <memory>

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

class YRyxNurb : public YRyxGeometry
{
public:
    enum ENurbType
    {
        ePeriodic = 0,
        eClosed = 1,
        eOpen = 2,
    };

    // No vectors, orders, counts and steps 0, both types open, surface mode 4, no flip.
    explicit YRyxNurb(YRyxSdkManager& manager);
    // The source's settings, counts, knots and multiplicities in vectors of its own, then the
    // geometry's assignment.
    YRyxNurb& operator=(const YRyxNurb& source);

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eNurbs; }
    // "Nurb".
    YString GetTypeName() override { return YString("Nurb"); }

    // Frees the vectors and returns every setting to its value after construction.
    void Reset();
    // Before InitControlPoints the orders are only stored. After it, the knot vectors follow the
    // new knot counts (entries kept, new ones zero), so that they always hold GetUKnotCount and
    // GetVKnotCount entries; false, with the surface as it was, for an order beyond both the
    // larger side of the grid and 32 (a valid surface's orders are no greater than its points in
    // that direction) or a vector the allocator refuses.
    bool SetOrder(unsigned uOrder, unsigned vOrder);
    void SetStep(int uStep, int vStep);
    void SetSurfaceMode(ESurfaceMode mode) { m_surfaceMode = mode; }
    // U count times V count points (0, 0, 0, 0), knot vectors sized by the orders set now (zero
    // until the caller fills them), multiplicities 1. A negative count counts as 0. False, with
    // the surface as it was, when the orders set are beyond the new grid as SetOrder tells or a
    // vector cannot be allocated; false too for counts whose grid is beyond an int or whose points
    // cannot be allocated, which leave both counts 0 and no points.
    bool InitControlPoints(int uCount, ENurbType uType, int vCount, ENurbType vType);
    // Whether the orders set now fit a grid of these counts, as InitControlPoints asks: a false
    // from it for a grid that fits and has counts within an int was the allocator's refusal.
    bool OrdersFitGrid(int uCount, int vCount) const
    {
        return OrdersFit(m_uOrder, m_vOrder, std::max(uCount, 0), std::max(vCount, 0));
    }

    unsigned GetUOrder() const { return m_uOrder; }
    unsigned GetVOrder() const { return m_vOrder; }
    int GetUCount() const { return m_uCount; }
    int GetVCount() const { return m_vCount; }
    int GetUStep() const { return m_uStep; }
    int GetVStep() const { return m_vStep; }
    ENurbType GetUType() const { return m_uType; }
    ENurbType GetVType() const { return m_vType; }
    ESurfaceMode GetSurfaceMode() const { return m_surfaceMode; }

    // Count plus order when open; count plus twice the order minus one when periodic or closed;
    // from the settings as they are now. Never below 0; a sum beyond an int reads INT_MAX.
    int GetUKnotCount() const;
    int GetVKnotCount() const;
    // Null before InitControlPoints (whatever the knot counts say then) and for a knot count of 0;
    // once made, a vector always holds its knot count of entries.
    double* GetUKnotVector() const { return m_uKnots.get(); }
    double* GetVKnotVector() const { return m_vKnots.get(); }
    // U count (V count) entries; null when the count is 0.
    int* GetUMultiplicityVector() const { return m_uMultiplicities.get(); }
    int* GetVMultiplicityVector() const { return m_vMultiplicities.get(); }

    void SetApplyFlipUV(bool flip) { m_applyFlipUV = flip; }
    bool GetApplyFlipUV() const { return m_applyFlipUV; }
    void SetApplyFlipLinks(bool flip) { m_applyFlipLinks = flip; }
    bool GetApplyFlipLinks() const { return m_applyFlipLinks; }

private:
    // Orders above both the larger side of the grid and this are refused once knots are sized.
    static constexpr unsigned kOrderAllowance = 32;
    static bool OrdersFit(unsigned uOrder, unsigned vOrder, int uCount, int vCount);

    unsigned m_uOrder = 0;
    unsigned m_vOrder = 0;
    int m_uCount = 0;
    int m_vCount = 0;
    int m_uStep = 0;
    int m_vStep = 0;
    ENurbType m_uType = eOpen;
    ENurbType m_vType = eOpen;
    std::unique_ptr<double[]> m_uKnots;
    std::unique_ptr<double[]> m_vKnots;
    std::unique_ptr<int[]> m_uMultiplicities;
    std::unique_ptr<int[]> m_vMultiplicities;
    ESurfaceMode m_surfaceMode = ESurfaceMode(4);
    bool m_applyFlipUV = false;
    bool m_applyFlipLinks = false;
    bool m_knotsMade = false; // by InitControlPoints, until Reset
};

} // namespace ryxsdk_600
