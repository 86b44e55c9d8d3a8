// YRyxMatrix: a general 4x4 matrix of doubles, row-major, points as row vectors on the left.
// A times B applies B first (global = parent times local); equality allows 1e-6 per element.
#pragma once

#include "foundation/yryxquaternion.h"
#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxMatrix
{
public:
    double mData[16];

    YRyxMatrix();
    YRyxMatrix(const YRyxMatrix& other);
    YRyxMatrix(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s);
    YRyxMatrix(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s);
    ~YRyxMatrix() = default;

    // Outside 0-3: Get and GetRow/GetColumn read 0, the setters write nothing.
    double Get(int row, int column) const;
    void Set(int row, int column, double value);
    YRyxVector4 GetRow(int row) const;
    YRyxVector4 GetColumn(int column) const;
    void SetRow(int row, const YRyxVector4& v);
    void SetColumn(int column, const YRyxVector4& v);

    void SetIdentity();
    // Scale, then rotate about X, Y, Z (degrees), then translate; the fourth column is kept.
    void SetTRS(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s);
    // As SetTRS with the rotation of q (any non-zero length; zero gives no rotation).
    void SetTQS(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s);

    YRyxMatrix& operator=(const YRyxMatrix& other);
    YRyxMatrix operator-() const;
    YRyxMatrix operator+(const YRyxMatrix& m) const;
    YRyxMatrix operator-(const YRyxMatrix& m) const;
    YRyxMatrix& operator+=(const YRyxMatrix& m);
    YRyxMatrix& operator-=(const YRyxMatrix& m);
    YRyxMatrix operator*(const YRyxMatrix& b) const;
    YRyxMatrix& operator*=(const YRyxMatrix& b);
    YRyxMatrix Transpose() const;

    bool operator==(const YRyxMatrix& m) const;
    bool operator!=(const YRyxMatrix& m) const { return !(*this == m); }

    operator double*() { return mData; }
    operator const double*() const { return mData; }
};

} // namespace ryxsdk_600
