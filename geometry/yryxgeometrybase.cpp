// Geometry bases: control points, layer 0's normals.
#include "geometry/yryxgeometrybase.h"

#include <algorithm>
#include <climits>

#include "geometry/yryxlayer.h"

namespace ryxsdk_600
{

void YRyxGeometryBase::InitControlPoints(int count)
{
    m_controlPoints.Clear();
    // The array is already cleared here, so a count of zero or less leaves no points at all.
    if (count <= 0) return;
    m_controlPoints.SetCount(count);
    // The count reached: a refused allocation leaves it short.
    for (int i = 0; i < m_controlPoints.GetCount(); ++i)
        m_controlPoints[i] = YRyxVector4(0.0, 0.0, 0.0, 0.0);
}

YRyxLayerElementTemplate<YRyxVector4>* YRyxGeometryBase::GetNormalsElement() const
{
    // Only layer 0 is looked at, even when a later layer holds normals.
    YRyxLayer* layer = GetLayer(0);
    return layer ? layer->GetNormals() : nullptr;
}

YRyxVector4* YRyxGeometryBase::GetNormals() const
{
    YRyxLayerElementTemplate<YRyxVector4>* normals = GetNormalsElement();
    // An element with an empty direct array also gives null, since there is no entry 0 to point
    // to.
    return normals && normals->mDirectArray.GetCount() ? &normals->mDirectArray[0] : nullptr;
}

namespace
{

// Grows the array to count items, the new ones zero; reserves ahead so growth one by one stays linear.
void GrowZeroed(YArrayTemplate<YRyxVector4>& array, int count)
{
    const int from = array.GetCount();
    if (count <= from) return;
    // Doubles a full array: growing from 256 to 257 reserves 512. Past INT_MAX / 2 doubling would
    // overflow, so just count is reserved.
    if (count > array.GetCapacity()) array.Reserve(std::max(count, from > INT_MAX / 2 ? count : 2 * from));
    array.SetCount(count);
    for (int i = from; i < array.GetCount(); ++i)
        array[i] = YRyxVector4(0.0, 0.0, 0.0, 0.0);
}

} // namespace

void YRyxGeometryBase::InitNormals(int count)
{
    if (GetLayerCount() == 0) CreateLayer();
    YRyxLayer* layer = GetLayer(0);
    if (!layer->GetNormals()) layer->SetNormals(new YRyxLayerElementNormal);
    YRyxLayerElementNormal* normals = layer->GetNormals();
    // With 8 points, a count of 24 maps by polygon vertex, while 8 or 0 maps by control point.
    normals->mMappingMode = count > 0 && count != GetControlPointsCount() ? YRyxLayerElement::eByPolygonVertex
                                                                          : YRyxLayerElement::eByControlPoint;
    normals->mReferenceMode = YRyxLayerElement::eDirect;
    // GrowZeroed keeps existing entries, so without this old normals would survive.
    normals->mDirectArray.Clear();
    // A count of 0 sizes the normals from the control points, so those must be set up first.
    GrowZeroed(normals->mDirectArray, count > 0 ? count : GetControlPointsCount());
}

void YRyxGeometryBase::SetControlPointAt(const YRyxVector4& point, const YRyxVector4& normal, int index)
{
    YRyxLayerElementNormal* normals = GetNormalsElement();
    // INT_MAX is refused because index + 1 would overflow.
    if (!normals || index < 0 || index == INT_MAX) return;
    // Index 5 on 3 points grows the array to 6, leaving entries 3 and 4 zero.
    GrowZeroed(m_controlPoints, index + 1);
    GrowZeroed(normals->mDirectArray, index + 1);
    // A refused allocation leaves the arrays short.
    if (index < m_controlPoints.GetCount()) m_controlPoints[index] = point;
    if (index < normals->mDirectArray.GetCount()) normals->mDirectArray[index] = normal;
}

void YRyxGeometryBase::Copy(const YRyxGeometryBase& source)
{
    if (&source == this) return;
    // Normals are not resized to the new point count; CreateNurbFromPatch copies the layers
    // separately.
    m_controlPoints = source.m_controlPoints;
}

} // namespace ryxsdk_600
