// YRyxXMatrix: the affine transform with its translation, rotation and scaling access.
#include "foundation/yryxxmatrix.h"

#include "foundation/ygeomutils.h"

#include <cmath>
#include <cstring>

namespace ryxsdk_600
{

namespace
{

bool ValidIndex(int index)
{
    return index >= 0 && index < 4;
}

// Copies columns 0-2 of all four rows. The fourth column of dst keeps what it held, so it must
// have been set when dst was constructed.
void CopyAffine(double* dst, const double* src)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            dst[4 * r + c] = src[4 * r + c];
}

// Result of Decompose: translation, XYZ angles in degrees and scaling, in the form ComposeTRS
// takes them back.
struct Parts
{
    YgeTVector t;
    double r[3];
    YgeSVector s;
};

// The one decomposition behind GetR, GetS, the setters and MultR: signed row lengths, a proper
// rotation block, its XYZ angles. No allocation: this runs per key and per frame.
Parts Decompose(const YgeAMatrix& m)
{
    Parts p;
    YgeRMatrix rotation;
    YgeSetRightHandTRMS(p.t, rotation, p.s, m);
    YmRtoVXYZ(p.r, rotation.mData);
    return p;
}

// Writes twelve elements and leaves the fourth column alone. The rows are written before t is
// read, so t and s must not point into m; the setters pass local copies for that reason.
void ComposeTRS(double* m, const double* t, const double* r, const double* s)
{
    double block[16];
    YVNSetXYZRotation(block, r[0], r[1], r[2]);
    // The factor belongs to the row: without rotation, s = (2, 3, 4) gives m[0] = 2, m[5] = 3 and
    // m[10] = 4.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            m[4 * i + c] = block[4 * i + c] * s[i];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

void ComposeTQS(double* m, const double* t, const double* q, const double* s)
{
    // Starting from the identity keeps defined values in elements that YmQtoR does not write.
    double block[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmQtoR(block, q);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            m[4 * i + c] = block[4 * i + c] * s[i];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

} // namespace

YRyxXMatrix::YRyxXMatrix(const YRyxXMatrix& other)
{
    CopyAffine(mMatrix.mData, other.mMatrix.mData);
}

YRyxXMatrix::YRyxXMatrix(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    SetTRS(t, r, s);
}

double YRyxXMatrix::Get(int row, int column) const
{
    return ValidIndex(row) && ValidIndex(column) ? mMatrix.mData[4 * row + column] : 0.0;
}

YRyxVector4 YRyxXMatrix::GetRow(int row) const
{
    if (!ValidIndex(row)) return YRyxVector4();
    return YRyxVector4(mMatrix.mData + 4 * row);
}

YRyxVector4 YRyxXMatrix::GetColumn(int column) const
{
    if (!ValidIndex(column)) return YRyxVector4();
    const double* m = mMatrix.mData;
    return YRyxVector4(m[column], m[4 + column], m[8 + column], m[12 + column]);
}

void YRyxXMatrix::SetIdentity()
{
    // Writes all sixteen elements, the fourth column included, unlike SetTRS and SetTQS.
    std::memcpy(mMatrix.mData, YmIdentity, sizeof mMatrix.mData);
}

void YRyxXMatrix::SetTRS(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    ComposeTRS(mMatrix.mData, t.mData, r.mData, s.mData);
}

void YRyxXMatrix::SetTQS(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s)
{
    ComposeTQS(mMatrix.mData, t.mData, q.mData, s.mData);
}

YRyxVector4 YRyxXMatrix::GetT() const
{
    // Read straight from row 3, so no decomposition is needed and the stored numbers come back
    // exactly.
    return YRyxVector4(mMatrix.mData[12], mMatrix.mData[13], mMatrix.mData[14], 0.0);
}

YRyxVector4 YRyxXMatrix::GetR() const
{
    Parts p = Decompose(mMatrix);
    return YRyxVector4(p.r[0], p.r[1], p.r[2], 0.0);
}

YRyxQuaternion YRyxXMatrix::GetQ() const
{
    // Rebuilt from the Euler angles, so the gimbal snapping of GetR applies here too.
    Parts p = Decompose(mMatrix);
    // The block is rebuilt from the angles alone, so no scaling reaches YmRtoQ.
    double block[16];
    YVNSetXYZRotation(block, p.r[0], p.r[1], p.r[2]);
    YRyxQuaternion q;
    YmRtoQ(q.mData, block);
    return q;
}

YRyxVector4 YRyxXMatrix::GetS() const
{
    // The signs need not be those once passed to SetTRS: factors (-1, -1, 1) give the same matrix
    // as a half turn about Z, and the matrix cannot tell which was meant.
    Parts p = Decompose(mMatrix);
    return YRyxVector4(p.s.X, p.s.Y, p.s.Z, 0.0);
}

void YRyxXMatrix::SetT(const YRyxVector4& t)
{
    // Changing the translation also rebuilds rows 0-2 from angles and scaling. They may shift by
    // rounding, and shear is lost, because a rotation with scaled rows cannot express it.
    Parts p = Decompose(mMatrix);
    const double s[3] = {p.s.X, p.s.Y, p.s.Z};
    ComposeTRS(mMatrix.mData, t.mData, p.r, s);
}

void YRyxXMatrix::SetR(const YRyxVector4& r)
{
    Parts p = Decompose(mMatrix);
    // Old translation and scaling are copied out before ComposeTRS overwrites the matrix; the old
    // angles are dropped.
    const double t[3] = {p.t.X, p.t.Y, p.t.Z}, s[3] = {p.s.X, p.s.Y, p.s.Z};
    ComposeTRS(mMatrix.mData, t, r.mData, s);
}

void YRyxXMatrix::SetQ(const YRyxQuaternion& q)
{
    Parts p = Decompose(mMatrix);
    const double t[3] = {p.t.X, p.t.Y, p.t.Z}, s[3] = {p.s.X, p.s.Y, p.s.Z};
    // The new rotation goes in directly as a quaternion, without a detour through Euler angles;
    // only translation and scaling come from the decomposition.
    ComposeTQS(mMatrix.mData, t, q.mData, s);
}

void YRyxXMatrix::SetS(const YRyxVector4& s)
{
    // The old rotation must still be readable from the rows. After a scaling of (0, 0, 0) the rows
    // are all zero, so a later SetS cannot bring the earlier rotation back.
    Parts p = Decompose(mMatrix);
    const double t[3] = {p.t.X, p.t.Y, p.t.Z};
    ComposeTRS(mMatrix.mData, t, p.r, s.mData);
}

YRyxXMatrix& YRyxXMatrix::operator=(const YRyxXMatrix& other)
{
    CopyAffine(mMatrix.mData, other.mMatrix.mData);
    return *this;
}

YRyxXMatrix& YRyxXMatrix::operator=(const YgeAMatrix& other)
{
    // Takes the twelve affine elements only; the fourth column of other is not looked at.
    CopyAffine(mMatrix.mData, other.mData);
    return *this;
}

YRyxXMatrix YRyxXMatrix::operator*(double k) const
{
    YRyxXMatrix result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.mMatrix.mData[4 * r + c] = mMatrix.mData[4 * r + c] * k;
    return result;
}

YRyxXMatrix YRyxXMatrix::operator/(double k) const
{
    // Multiplies by one reciprocal, so results can differ in the last digit from dividing each
    // element.
    return *this * (1.0 / k);
}

YRyxXMatrix& YRyxXMatrix::operator*=(double k)
{
    // Only rows 0-2 are scaled; the translation in row 3 is kept.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMatrix.mData[4 * r + c] *= k;
    return *this;
}

YRyxXMatrix& YRyxXMatrix::operator/=(double k)
{
    return *this *= 1.0 / k;
}

YRyxVector4 YRyxXMatrix::MultT(const YRyxVector4& v) const
{
    const double* m = mMatrix.mData;
    // The point is a row vector whose W is taken as 1, whatever v holds, so the translation is
    // added in full. With scaling 2 and translation (10, 0, 0), the point (1, 2, 3) becomes (12,
    // 4, 6).
    double x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12];
    double y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13];
    double z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14];
    return YRyxVector4(x, y, z, 0.0);
}

YRyxVector4 YRyxXMatrix::MultR(const YRyxVector4& r) const
{
    YgeAMatrix block;
    YVNSetXYZRotation(block.mData, r[0], r[1], r[2]);
    // The output is also the right operand, so YmAA must cope with that overlap. The angles are
    // then read from the product by Decompose, which separates this matrix's scaling from them.
    YmAA(block.mData, mMatrix.mData, block.mData);
    Parts p = Decompose(block);
    return YRyxVector4(p.r[0], p.r[1], p.r[2], 0.0);
}

YRyxQuaternion YRyxXMatrix::MultQ(const YRyxQuaternion& q) const
{
    // The block is converted as it is: with scaling the result is not of unit length.
    YRyxQuaternion own, result;
    // Unlike GetQ this skips Decompose and the Euler angles, so no gimbal snapping takes place.
    // This matrix's rotation is the left factor and q the right one.
    YmRtoQ(own.mData, mMatrix.mData);
    YmQQ(result.mData, own.mData, q.mData);
    return result;
}

YRyxVector4 YRyxXMatrix::MultS(const YRyxVector4& s) const
{
    // Only the diagonal is filled in below, so the default constructor must supply zeros elsewhere
    // in the 3x3 part.
    YgeAMatrix scaling;
    scaling.mData[0] = s[0];
    scaling.mData[5] = s[1];
    scaling.mData[10] = s[2];
    YmAA(scaling.mData, mMatrix.mData, scaling.mData);
    // The scaling is measured on the product: an own scaling of (2, 2, 2) with s = (1, 3, 1) gives
    // (2, 6, 2).
    Parts p = Decompose(scaling);
    return YRyxVector4(p.s.X, p.s.Y, p.s.Z, 0.0);
}

YRyxXMatrix YRyxXMatrix::operator-() const
{
    YRyxXMatrix result;
    // All sixteen elements change sign, the fourth column included, so the result no longer has
    // the fourth column of an affine matrix.
    for (int i = 0; i < 16; ++i)
        result.mMatrix.mData[i] = -mMatrix.mData[i];
    return result;
}

YRyxXMatrix YRyxXMatrix::operator*(const YRyxXMatrix& b) const
{
    YRyxXMatrix result;
    YmAA(result.mMatrix.mData, mMatrix.mData, b.mMatrix.mData);
    return result;
}

YRyxXMatrix& YRyxXMatrix::operator*=(const YRyxXMatrix& b)
{
    // The output overlaps the left operand, and for m *= m both operands; YmAA has to allow this.
    YmAA(mMatrix.mData, mMatrix.mData, b.mMatrix.mData);
    return *this;
}

YRyxXMatrix YRyxXMatrix::Inverse() const
{
    YRyxXMatrix result;
    YmAi(result.mMatrix.mData, mMatrix.mData);
    return result;
}

YRyxXMatrix YRyxXMatrix::Transpose() const
{
    YRyxXMatrix result;
    // The translation moves into elements 3, 7 and 11. The copy constructor, assignment and
    // operator== handle columns 0-2 only, so they pass over it there.
    YmMt(result.mMatrix.mData, mMatrix.mData);
    return result;
}

bool YRyxXMatrix::operator==(const YRyxXMatrix& m) const
{
    // The fourth column is not compared. The tolerance is absolute, so it is the same for large
    // translations as for rotation elements, and not-a-number makes the matrices unequal.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(mMatrix.mData[4 * r + c] - m.mMatrix.mData[4 * r + c]) <= 1e-6)) return false;
    return true;
}

} // namespace ryxsdk_600
