// Shapes: assignment.
#include "geometry/yryxshape.h"

namespace ryxsdk_600
{

YRyxShape& YRyxShape::operator=(const YRyxShape& source)
{
    CopyLayers(source);
    Copy(source);
    return *this;
}

} // namespace ryxsdk_600
