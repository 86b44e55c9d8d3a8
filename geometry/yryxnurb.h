// YRyxNurb: the NURBS surface (its knots and surface settings come with the surface operations).
#pragma once

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

class YRyxNurb : public YRyxGeometry
{
public:
    explicit YRyxNurb(YRyxSdkManager& manager) : YRyxGeometry(manager) {}
    // The geometry's assignment: layers, control points, links, shapes and pivot.
    YRyxNurb& operator=(const YRyxNurb& source)
    {
        YRyxGeometry::operator=(source);
        return *this;
    }

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eNurbs; }
    // "Nurb".
    YString GetTypeName() override { return YString("Nurb"); }
};

} // namespace ryxsdk_600
