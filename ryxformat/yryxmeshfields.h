// The mesh fields both writers write alike, and the count both the reader and the version 5
// writer take from a mesh: control points through the pivot, polygons with their ends marked.
#pragma once

#include "foundation/yryxxmatrix.h"
#include "geometry/yryxmesh.h"
#include "ryxfile/iryxobject.h"

namespace ryxsdk_600
{

// The number of polygon vertices of all polygons.
inline int YRyxPolygonVertexCount(const YRyxMesh& mesh)
{
    int count = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        count += mesh.GetPolygonSize(p);
    return count;
}

// Coordinate c of the point as a row vector times the pivot. A coefficient of 0 adds nothing, not
// even to a coordinate that is no number or infinite: through a pivot that is the identity such a
// coordinate stays where it stands and the point's others stay as they are.
inline double YRyxThroughPivot(const YRyxVector4& point, const YRyxXMatrix& pivot, int c)
{
    const auto term = [&](int r) { return pivot.Get(r, c) == 0.0 ? 0.0 : point.mData[r] * pivot.Get(r, c); };
    return term(0) + term(1) + term(2) + pivot.Get(3, c);
}

// "Vertices": x, y, z of every control point as a row vector times the pivot.
inline void YRyxWriteMeshVertices(IRyxObject& file, const YRyxMesh& mesh)
{
    YRyxXMatrix pivot;
    mesh.GetPivot(pivot);
    const YRyxVector4* points = mesh.GetControlPoints();
    file.FieldWriteBegin("Vertices");
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
        for (int c = 0; c < 3; ++c)
            file.FieldWriteD(YRyxThroughPivot(points[i], pivot, c));
    file.FieldWriteEnd();
}

// "PolygonVertexIndex": every polygon vertex, the last of each polygon as its complement (-(i + 1)).
// Polygons without vertex are left out (they could not carry an end mark); nothing when no
// polygon has a vertex.
inline void YRyxWriteMeshPolygonVertexIndex(IRyxObject& file, const YRyxMesh& mesh)
{
    if (YRyxPolygonVertexCount(mesh) == 0) return;
    const int* vertices = mesh.GetPolygonVertices();
    file.FieldWriteBegin("PolygonVertexIndex");
    int position = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const int size = mesh.GetPolygonSize(p);
        for (int v = 0; v < size; ++v, ++position)
            file.FieldWriteI(v + 1 < size ? vertices[position] : ~vertices[position]);
    }
    file.FieldWriteEnd();
}

} // namespace ryxsdk_600
