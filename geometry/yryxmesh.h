// YRyxMesh: the polygon geometry: control points and layers (polygons come with the mesh operations).
#pragma once

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

class YRyxMesh : public YRyxGeometry
{
public:
    explicit YRyxMesh(YRyxSdkManager& manager) : YRyxGeometry(manager) {}
    // The geometry's assignment: layers, control points, links, shapes and pivot.
    YRyxMesh& operator=(const YRyxMesh& source)
    {
        YRyxGeometry::operator=(source);
        return *this;
    }

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eMesh; }
    // "Mesh".
    YString GetTypeName() override { return YString("Mesh"); }
};

} // namespace ryxsdk_600
