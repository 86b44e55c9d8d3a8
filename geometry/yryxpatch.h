// YRyxPatch: the patch surface (its steps and surface settings come with the surface operations).
#pragma once

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

class YRyxPatch : public YRyxGeometry
{
public:
    explicit YRyxPatch(YRyxSdkManager& manager) : YRyxGeometry(manager) {}
    // The geometry's assignment: layers, control points, links, shapes and pivot.
    YRyxPatch& operator=(const YRyxPatch& source)
    {
        YRyxGeometry::operator=(source);
        return *this;
    }

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::ePatch; }
    // "Patch".
    YString GetTypeName() override { return YString("Patch"); }
};

} // namespace ryxsdk_600
