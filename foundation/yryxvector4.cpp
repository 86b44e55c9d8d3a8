// YRyxVector4: the direction-alignment routine, which needs the rotation layer.
#include "foundation/yryxvector4.h"

#include "foundation/ymathutils.h"

#include <cmath>

namespace ryxsdk_600
{

namespace
{

// For unit directions, 0.001 per component means that angles up to about 0.057 degrees count as
// equal; W is ignored.
bool Agree(const YRyxVector4& u, const YRyxVector4& v)
{
    return std::fabs(u[0] - v[0]) <= 0.001 && std::fabs(u[1] - v[1]) <= 0.001 &&
           std::fabs(u[2] - v[2]) <= 0.001;
}

} // namespace

// The points are taken by value, so angles may be one of the vectors passed in. Every path returns
// true.
bool YRyxVector4::AxisAlignmentInEulerAngle(YRyxVector4 a, YRyxVector4 b, YRyxVector4 c, YRyxVector4& angles)
{
    YRyxVector4 u = b - a, v = c - a;
    u.Normalize();
    v.Normalize();
    // Also taken when both b and c coincide with a, as both directions are then zero.
    if (Agree(u, v))
    {
        angles[0] = angles[1] = angles[2] = 0.0;
        return true;
    }
    if (Agree(u, -v))
    {
        angles[0] = 180.0;
        angles[1] = angles[2] = 0.0;
        return true;
    }
    // The general case goes from quaternion to rotation block to Euler angles.
    YgeQuaternion q;
    GetQuaternionFromPositionToPosition(q, YgeTVector{u[0], u[1], u[2]}, YgeTVector{v[0], v[1], v[2]});
    double block[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmQtoR(block, q);
    double e[3];
    YmRtoVXYZ(e, block);
    angles[0] = e[0];
    angles[1] = e[1];
    angles[2] = e[2];
    return true;
}

} // namespace ryxsdk_600
