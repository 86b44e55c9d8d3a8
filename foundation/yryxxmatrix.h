// YRyxXMatrix: the affine transform of the scene API, with one fixed decomposition into translation,
// Euler XYZ rotation (or quaternion) and signed scaling. It shares the storage of YgeAMatrix.
#pragma once

#include "foundation/ymathutils.h"
#include "foundation/yryxquaternion.h"
#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxXMatrix
{
public:
    YgeAMatrix mMatrix;

    YRyxXMatrix() = default;
    // The copy starts from the identity and takes the twelve affine elements.
    YRyxXMatrix(const YRyxXMatrix& other);
    YRyxXMatrix(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s);
    ~YRyxXMatrix() = default;

    // Outside 0-3 reads 0, respectively a zero vector.
    double Get(int row, int column) const;
    YRyxVector4 GetRow(int row) const;
    YRyxVector4 GetColumn(int column) const;

    void SetIdentity();
    void SetTRS(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s);
    void SetTQS(const YRyxVector4& t, const YRyxQuaternion& q, const YRyxVector4& s);

    // Decomposition: scaling = row lengths, all negated for a negative determinant, so the rotation
    // is proper; W of the results is 0.
    YRyxVector4 GetT() const;
    YRyxVector4 GetR() const;
    YRyxQuaternion GetQ() const;
    YRyxVector4 GetS() const;
    // Replace one part and rebuild from the decomposed others (any shear is lost).
    void SetT(const YRyxVector4& t);
    void SetR(const YRyxVector4& r);
    void SetQ(const YRyxQuaternion& q);
    void SetS(const YRyxVector4& s);

    YRyxXMatrix& operator=(const YRyxXMatrix& other);
    YRyxXMatrix& operator=(const YgeAMatrix& other);

    // The block times k with no translation.
    YRyxXMatrix operator*(double k) const;
    YRyxXMatrix operator/(double k) const;
    // The block times k in place; the translation is kept.
    YRyxXMatrix& operator*=(double k);
    YRyxXMatrix& operator/=(double k);

    YRyxVector4 MultT(const YRyxVector4& v) const;
    YRyxVector4 MultR(const YRyxVector4& r) const;
    YRyxQuaternion MultQ(const YRyxQuaternion& q) const;
    YRyxVector4 MultS(const YRyxVector4& s) const;

    YRyxXMatrix operator-() const;
    // B is applied first, then this.
    YRyxXMatrix operator*(const YRyxXMatrix& b) const;
    YRyxXMatrix& operator*=(const YRyxXMatrix& b);
    // Exact only while the three rows are mutually orthogonal.
    YRyxXMatrix Inverse() const;
    YRyxXMatrix Transpose() const;

    // The twelve affine elements within 1e-6 each; the fourth column is ignored.
    bool operator==(const YRyxXMatrix& m) const;
    bool operator!=(const YRyxXMatrix& m) const { return !(*this == m); }

    operator double*() { return mMatrix.mData; }
    operator const double*() const { return mMatrix.mData; }
    operator YgeAMatrix&() { return mMatrix; }
    operator const YgeAMatrix&() const { return mMatrix; }
};

} // namespace ryxsdk_600
