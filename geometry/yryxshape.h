// YRyxShape: a blend-shape target, control points and layers holding the target positions, that a
// geometry owns under a name.
#pragma once

#include <vector>

#include "geometry/yryxgeometrybase.h"

namespace ryxsdk_600
{

class YRyxGeometry;

class YRyxShape : public YRyxGeometryBase
{
public:
    explicit YRyxShape(YRyxSdkManager& manager) : YRyxGeometryBase(manager) {}
    // The source's layers and control points.
    YRyxShape& operator=(const YRyxShape& source);
    // The geometries holding the shape let go of it.
    ~YRyxShape() override;

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eShape; }

private:
    friend class YRyxGeometry;
    // The geometries whose shape lists hold it.
    std::vector<YRyxGeometry*> m_holders;
};

} // namespace ryxsdk_600
