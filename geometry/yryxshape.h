// YRyxShape: a blend-shape target, control points and layers holding the target positions, that a
// geometry owns under a name.
#pragma once

#include "geometry/yryxgeometrybase.h"

namespace ryxsdk_600
{

class YRyxShape : public YRyxGeometryBase
{
public:
    explicit YRyxShape(YRyxSdkManager& manager) : YRyxGeometryBase(manager) {}
    // The source's layers and control points.
    YRyxShape& operator=(const YRyxShape& source);

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eShape; }
};

} // namespace ryxsdk_600
