// Geometry bases: control points, layer 0's normals.
#include "geometry/yryxgeometrybase.h"

#include "geometry/yryxlayer.h"

namespace ryxsdk_600
{

void YRyxGeometryBase::InitControlPoints(int count)
{
    m_controlPoints.Clear();
    if (count <= 0) return;
    m_controlPoints.SetCount(count);
    // The count reached: a refused allocation leaves it short.
    for (int i = 0; i < m_controlPoints.GetCount(); ++i)
        m_controlPoints[i] = YRyxVector4(0.0, 0.0, 0.0, 0.0);
}

YRyxLayerElementTemplate<YRyxVector4>* YRyxGeometryBase::GetNormalsElement() const
{
    YRyxLayer* layer = GetLayer(0);
    return layer ? layer->GetNormals() : nullptr;
}

void YRyxGeometryBase::Copy(const YRyxGeometryBase& source)
{
    if (&source == this) return;
    m_controlPoints = source.m_controlPoints;
}

} // namespace ryxsdk_600
