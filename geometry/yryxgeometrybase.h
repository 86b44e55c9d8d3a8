// YRyxGeometryBase: a layer container with control points, the base of geometries and shapes.
// The fourth component of a control point is its weight, carried unchanged by every operation.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlayercontainer.h"

namespace ryxsdk_600
{

class YRyxGeometryBase : public YRyxLayerContainer
{
public:
    explicit YRyxGeometryBase(YRyxSdkManager& manager) : YRyxLayerContainer(manager) {}

    // count points (0, 0, 0, 0); none for a count below 1.
    void InitControlPoints(int count);
    int GetControlPointsCount() const { return m_controlPoints.GetCount(); }
    // The array's storage: it moves when the array grows.
    YRyxVector4* GetControlPoints() const { return m_controlPoints.GetCount() ? &m_controlPoints[0] : nullptr; }
    // The direct array of layer 0's normals; null without layer 0 or normals there.
    YRyxLayerElementTemplate<YRyxVector4>* GetNormalsElement() const;
    // The storage of layer 0's normals; null without layer 0 or normals there.
    YRyxVector4* GetNormals() const;
    // Layer 0's normals (layer and element made when missing), direct, count zero normals: by
    // control point, or by polygon vertex when a count above 0 differs from the points'.
    void InitNormals(int count);
    // Stores a point and its normal, growing both arrays to reach index (new entries zero). Does
    // nothing without layer 0's normals or for a negative index.
    void SetControlPointAt(const YRyxVector4& point, const YRyxVector4& normal, int index);
    using YRyxLayerContainer::Copy;
    // Replaces the control points by the source's; the layers stay.
    void Copy(const YRyxGeometryBase& source);

private:
    YArrayTemplate<YRyxVector4> m_controlPoints{256};
};

} // namespace ryxsdk_600
