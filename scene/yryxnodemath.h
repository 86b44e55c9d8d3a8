// Small rotation helpers shared by the node's matrices and its pivot conversions (Euler XYZ
// matrices in degrees, row vectors).
#pragma once

#include "foundation/ygeomutils.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

// The Euler XYZ rotation of the first three components, in the 3x3 block of a 4x4 matrix.
inline void YRyxEulerXYZ(double* matrix, const YRyxVector4& angles)
{
    YVNSetXYZRotation(matrix, angles[0], angles[1], angles[2]);
}

// v times the transpose of the Euler XYZ rotation of the angles: v rotated back.
inline YRyxVector4 YRyxRotatedBack(const YRyxVector4& v, const YRyxVector4& angles)
{
    double m[16];
    YRyxEulerXYZ(m, angles);
    YRyxVector4 out;
    for (int k = 0; k < 3; ++k)
        out[k] = v[0] * m[4 * k] + v[1] * m[4 * k + 1] + v[2] * m[4 * k + 2];
    return out;
}

// The signed row lengths of m (all negated for a negative determinant) and its normalised rows; a
// row of no length is rebuilt from the others, so everything stays finite.
inline void YRyxSplitRotation(YgeRMatrix& rotation, double* lengths, const YgeAMatrix& m)
{
    YgeTVector t;
    YgeSVector s;
    YgeSetRightHandTRMS(t, rotation, s, m);
    lengths[0] = s.X;
    lengths[1] = s.Y;
    lengths[2] = s.Z;
}

// The rotation of m rebuilt from its Euler XYZ angles; lengths gets m's signed row lengths.
inline YgeRMatrix YRyxPureRotation(double* lengths, const YgeAMatrix& m)
{
    YgeRMatrix rotation;
    YRyxSplitRotation(rotation, lengths, m);
    double angles[3];
    YmRtoVXYZ(angles, rotation.mData);
    YgeRMatrix rebuilt;
    YVNSetXYZRotation(rebuilt.mData, angles[0], angles[1], angles[2]);
    return rebuilt;
}

} // namespace ryxsdk_600
