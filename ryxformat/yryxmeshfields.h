// The mesh fields both writers write alike, and the count both the reader and the version 5
// writer take from a mesh: control points through the pivot, polygons with their ends marked.
#pragma once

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

// "Vertices": x, y, z of every control point as a row vector times the pivot.
inline void YRyxWriteMeshVertices(IRyxObject& file, const YRyxMesh& mesh)
{
    YRyxXMatrix pivot;
    mesh.GetPivot(pivot);
    double m[4][3];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = pivot.Get(r, c);
    const YRyxVector4* points = mesh.GetControlPoints();
    file.FieldWriteBegin("Vertices");
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
    {
        const double x = points[i].mData[0], y = points[i].mData[1], z = points[i].mData[2];
        for (int c = 0; c < 3; ++c)
            file.FieldWriteD(x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c]);
    }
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
