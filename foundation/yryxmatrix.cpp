// YRyxMatrix: the general 4x4 matrix value.
#include "foundation/yryxmatrix.h"

#include "foundation/ygeomutils.h"
#include "foundation/ymathutils.h"

#include <cmath>
#include <cstring>

namespace ryxsdk_600
{

namespace
{

bool Valid(int index)
{
    return index >= 0 && index < 4;
}

// Rows 0-2 = block rows times the scaling, row 3 = translation; twelve elements.
void ScaleAndPlace(double* m, const double* block, const YRyxVector4& t, const YRyxVector4& s)
{
    // Each block row is multiplied by its own factor, so with row vectors the scaling acts before
    // the rotation: s = (2, 1, 1) doubles elements 0, 1 and 2. Elements 3, 7, 11 and 15 are not
    // written; the caller must have set them.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = block[4 * r + c] * s[r];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

} // namespace

YRyxMatrix::YRyxMatrix()
{
    SetIdentity();
}

YRyxMatrix::YRyxMatrix(const YRyxMatrix& other)
{
    std::memcpy(mData, other.mData, sizeof mData);
}

YRyxMatrix::YRyxMatrix(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    // SetTRS leaves the fourth column alone, so without this step elements 3, 7, 11 and 15 would
    // stay uninitialised.
    SetIdentity();
    SetTRS(t, r, s);
}

YRyxMatrix::YRyxMatrix(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s)
{
    // Needed for the same reason as before SetTRS: the fourth column must hold values first.
    SetIdentity();
    SetTQS(t, q, s);
}

double YRyxMatrix::Get(int row, int column) const
{
    return Valid(row) && Valid(column) ? mData[4 * row + column] : 0.0;
}

void YRyxMatrix::Set(int row, int column, double value)
{
    if (Valid(row) && Valid(column)) mData[4 * row + column] = value;
}

YRyxVector4 YRyxMatrix::GetRow(int row) const
{
    if (!Valid(row)) return YRyxVector4();
    return YRyxVector4(mData + 4 * row);
}

YRyxVector4 YRyxMatrix::GetColumn(int column) const
{
    if (!Valid(column)) return YRyxVector4();
    // Elements of one column lie four apart: column 1 is read from 1, 5, 9 and 13.
    return YRyxVector4(mData[column], mData[4 + column], mData[8 + column], mData[12 + column]);
}

void YRyxMatrix::SetRow(int row, const YRyxVector4& v)
{
    if (Valid(row))
        for (int c = 0; c < 4; ++c)
            mData[4 * row + c] = v[c];
}

void YRyxMatrix::SetColumn(int column, const YRyxVector4& v)
{
    if (Valid(column))
        for (int r = 0; r < 4; ++r)
            mData[4 * r + column] = v[r];
}

void YRyxMatrix::SetIdentity()
{
    std::memcpy(mData, YmIdentity, sizeof mData);
}

void YRyxMatrix::SetTRS(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    // Left uninitialised, so YVNSetXYZRotation has to fill the 3x3 part that ScaleAndPlace reads.
    // W of t, r and s plays no part.
    double block[16];
    YVNSetXYZRotation(block, r[0], r[1], r[2]);
    ScaleAndPlace(mData, block, t, s);
}

void YRyxMatrix::SetTQS(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s)
{
    // Starts as the identity, so elements that YmQtoR does not write still describe no rotation.
    double block[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmQtoR(block, q.mData);
    ScaleAndPlace(mData, block, t, s);
}

YRyxMatrix& YRyxMatrix::operator=(const YRyxMatrix& other)
{
    // memmove allows source and destination to be the same, which makes assigning a matrix to
    // itself well defined.
    std::memmove(mData, other.mData, sizeof mData);
    return *this;
}

YRyxMatrix YRyxMatrix::operator-() const
{
    YRyxMatrix result;
    for (int i = 0; i < 16; ++i)
        result.mData[i] = -mData[i];
    return result;
}

YRyxMatrix YRyxMatrix::operator+(const YRyxMatrix& m) const
{
    YRyxMatrix result;
    for (int i = 0; i < 16; ++i)
        result.mData[i] = mData[i] + m.mData[i];
    return result;
}

YRyxMatrix YRyxMatrix::operator-(const YRyxMatrix& m) const
{
    YRyxMatrix result;
    for (int i = 0; i < 16; ++i)
        result.mData[i] = mData[i] - m.mData[i];
    return result;
}

YRyxMatrix& YRyxMatrix::operator+=(const YRyxMatrix& m)
{
    // The sum is finished in a temporary before it is assigned, so m may be this same matrix.
    return *this = *this + m;
}

YRyxMatrix& YRyxMatrix::operator-=(const YRyxMatrix& m)
{
    return *this = *this - m;
}

YRyxMatrix YRyxMatrix::operator*(const YRyxMatrix& b) const
{
    YRyxMatrix result;
    // The order of the operands matters: this matrix is the left factor and b the right one, so b
    // is applied first.
    YmMM(result.mData, mData, b.mData);
    return result;
}

YRyxMatrix& YRyxMatrix::operator*=(const YRyxMatrix& b)
{
    // The output is also the left operand, and with m *= m the right one too, so YmMM must cope
    // with an output that overlaps its inputs.
    YmMM(mData, mData, b.mData);
    return *this;
}

YRyxMatrix YRyxMatrix::Transpose() const
{
    YRyxMatrix result;
    YmMt(result.mData, mData);
    return result;
}

bool YRyxMatrix::operator==(const YRyxMatrix& m) const
{
    // The test is a negated "<=" so that not-a-number counts as different. The tolerance does not
    // chain: 0 equals 0.8e-6 and 0.8e-6 equals 1.6e-6, but 0 does not equal 1.6e-6.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(mData[i] - m.mData[i]) <= 1e-6)) return false;
    return true;
}

} // namespace ryxsdk_600
