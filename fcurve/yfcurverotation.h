// Rotation helpers shared by the curve node units: Euler angles (degrees) to and from rotation
// matrices in a rotation order, and quaternions of X, Y, Z angles.
#pragma once

#include "foundation/ymathutils.h"

namespace ryxsdk_600
{

inline YgeRMatrix RotationOfAngles(const double* angles, int order)
{
    YgeRMatrix matrix;
    YgeRVector v;
    v.X = angles[0];
    v.Y = angles[1];
    v.Z = angles[2];
    YPTRotationOrder rotationOrder;
    rotationOrder.mOrder = order;
    rotationOrder.V2M(matrix, v);
    return matrix;
}

inline void AnglesOfRotation(double* angles, const YgeRMatrix& matrix, int order)
{
    YgeRVector v;
    YPTRotationOrder rotationOrder;
    rotationOrder.mOrder = order;
    rotationOrder.M2V(v, matrix);
    angles[0] = v.X;
    angles[1] = v.Y;
    angles[2] = v.Z;
}

// The quaternion (x, y, z, w) of X, Y, Z angles, and back.
inline void QuaternionOfAnglesXYZ(double* q, const double* angles)
{
    YmRtoQ(q, RotationOfAngles(angles, 0).mData);
}

inline void AnglesXYZOfQuaternion(double* angles, const double* q)
{
    YgeRMatrix rotation;
    YmQtoR(rotation.mData, q);
    YmRtoVXYZ(angles, rotation.mData);
}

// The Euler axes of a rotation order; null for the spheric order and codes outside the table.
inline const int* EulerAxesOfOrder(int order)
{
    return order >= 0 && order < 12 ? YmEulerAxis[order] : nullptr;
}

} // namespace ryxsdk_600
