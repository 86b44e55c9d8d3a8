// Shapes: assignment and destruction.
#include "geometry/yryxshape.h"

#include "geometry/yryxgeometry.h"

namespace ryxsdk_600
{

YRyxShape::~YRyxShape()
{
    // Ends only because ForgetShape takes its geometry out of m_holders, so back() is read afresh
    // on each pass.
    while (!m_holders.empty())
        m_holders.back()->ForgetShape(this);
}

YRyxShape& YRyxShape::operator=(const YRyxShape& source)
{
    CopyLayers(source);
    Copy(source);
    return *this;
}

} // namespace ryxsdk_600
