// Helpers shared by the benchmarks of the plug-in's import in the stand-in host.
#pragma once

#include "geometry/yryxmesh.h"
#include "scene/yryxsdkmanager.h"

namespace ryxbench
{

// A flat grid of side x side points at whole coordinates, in (side - 1)^2 quads row by row.
inline ryxsdk_600::YRyxMesh* GridMesh(ryxsdk_600::YRyxSdkManager& manager, int side)
{
    ryxsdk_600::YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(side * side);
    for (int i = 0; i < side * side; ++i)
        mesh->GetControlPoints()[i] = ryxsdk_600::YRyxVector4(i % side, i / side, 0.0, 1.0);
    const int quads = (side - 1) * (side - 1);
    for (int q = 0; q < quads; ++q)
    {
        const int x = q % (side - 1), y = q / (side - 1);
        mesh->BeginPolygon();
        for (int c : {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x})
            mesh->AddPolygon(c);
    }
    return mesh;
}

} // namespace ryxbench
