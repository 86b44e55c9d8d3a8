// YRyxVector4: four doubles X, Y, Z, W (points, normals, translations, Euler angles, scalings).
// Arithmetic uses all four components; geometry and comparisons use X, Y and Z only.
#pragma once

#include <cmath>

namespace ryxsdk_600
{

class YRyxVector4
{
public:
    double mData[4];

    YRyxVector4() : mData{0.0, 0.0, 0.0, 0.0} {}
    YRyxVector4(const YRyxVector4& other) = default;
    YRyxVector4(double x, double y, double z, double w = 0.0) : mData{x, y, z, w} {}
    // A null array (as in `v = 0`) gives the zero vector instead of a crash.
    explicit YRyxVector4(const double* v) : mData{0.0, 0.0, 0.0, 0.0}
    {
        if (v) Set(v[0], v[1], v[2], v[3]);
    }
    ~YRyxVector4() = default;

    YRyxVector4& operator=(const YRyxVector4& other) = default;
    YRyxVector4& operator=(const double* v)
    {
        if (!v)
            Set(0.0, 0.0, 0.0, 0.0);
        else
            Set(v[0], v[1], v[2], v[3]);
        return *this;
    }

    // An index outside 0-3 is clamped into it, so nothing outside the vector is touched.
    double& operator[](int index) { return mData[Clamp(index)]; }
    const double& operator[](int index) const { return mData[Clamp(index)]; }
    // Out of range: reads 0, writes nothing.
    double GetAt(int index) const { return index >= 0 && index < 4 ? mData[index] : 0.0; }
    void SetAt(int index, double value)
    {
        if (index >= 0 && index < 4) mData[index] = value;
    }
    void Set(double x, double y, double z, double w = 0.0)
    {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }

    YRyxVector4 operator+(double k) const { return {mData[0] + k, mData[1] + k, mData[2] + k, mData[3] + k}; }
    YRyxVector4 operator-(double k) const { return {mData[0] - k, mData[1] - k, mData[2] - k, mData[3] - k}; }
    YRyxVector4 operator*(double k) const { return {mData[0] * k, mData[1] * k, mData[2] * k, mData[3] * k}; }
    YRyxVector4 operator/(double k) const { return {mData[0] / k, mData[1] / k, mData[2] / k, mData[3] / k}; }
    YRyxVector4& operator+=(double k) { return *this = *this + k; }
    YRyxVector4& operator-=(double k) { return *this = *this - k; }
    YRyxVector4& operator*=(double k) { return *this = *this * k; }
    YRyxVector4& operator/=(double k) { return *this = *this / k; }
    YRyxVector4 operator-() const { return {-mData[0], -mData[1], -mData[2], -mData[3]}; }

    YRyxVector4 operator+(const YRyxVector4& v) const
    {
        return {mData[0] + v.mData[0], mData[1] + v.mData[1], mData[2] + v.mData[2], mData[3] + v.mData[3]};
    }
    YRyxVector4 operator-(const YRyxVector4& v) const
    {
        return {mData[0] - v.mData[0], mData[1] - v.mData[1], mData[2] - v.mData[2], mData[3] - v.mData[3]};
    }
    YRyxVector4 operator*(const YRyxVector4& v) const
    {
        return {mData[0] * v.mData[0], mData[1] * v.mData[1], mData[2] * v.mData[2], mData[3] * v.mData[3]};
    }
    YRyxVector4 operator/(const YRyxVector4& v) const
    {
        return {mData[0] / v.mData[0], mData[1] / v.mData[1], mData[2] / v.mData[2], mData[3] / v.mData[3]};
    }
    YRyxVector4& operator+=(const YRyxVector4& v) { return *this = *this + v; }
    YRyxVector4& operator-=(const YRyxVector4& v) { return *this = *this - v; }
    YRyxVector4& operator*=(const YRyxVector4& v) { return *this = *this * v; }
    YRyxVector4& operator/=(const YRyxVector4& v) { return *this = *this / v; }

    double DotProduct(const YRyxVector4& v) const
    {
        return mData[0] * v.mData[0] + mData[1] * v.mData[1] + mData[2] * v.mData[2];
    }
    // W of the result is 1.
    YRyxVector4 CrossProduct(const YRyxVector4& v) const
    {
        return {mData[1] * v.mData[2] - mData[2] * v.mData[1], mData[2] * v.mData[0] - mData[0] * v.mData[2],
                mData[0] * v.mData[1] - mData[1] * v.mData[0], 1.0};
    }

    // Within 1e-6 on X, Y and Z; W is ignored. A not-a-number component never compares equal.
    bool operator==(const YRyxVector4& v) const
    {
        return std::fabs(mData[0] - v.mData[0]) <= 1e-6 && std::fabs(mData[1] - v.mData[1]) <= 1e-6 &&
               std::fabs(mData[2] - v.mData[2]) <= 1e-6;
    }
    bool operator!=(const YRyxVector4& v) const { return !(*this == v); }

    double SquareLength() const { return mData[0] * mData[0] + mData[1] * mData[1] + mData[2] * mData[2]; }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const YRyxVector4& v) const { return (*this - v).Length(); }
    // Scales X, Y, Z to length 1 (a zero vector stays zero); W is kept. Returns the old length.
    double Normalize()
    {
        double length = Length();
        if (length == 0.0)
        {
            mData[0] = mData[1] = mData[2] = 0.0;
            return length;
        }
        double inverse = 1.0 / length;
        mData[0] *= inverse;
        mData[1] *= inverse;
        mData[2] *= inverse;
        return length;
    }

    operator double*() { return mData; }
    operator const double*() const { return mData; }

    // Euler XYZ angles (degrees) turning direction a→b onto a→c; only X, Y, Z of angles are written.
    static bool AxisAlignmentInEulerAngle(YRyxVector4 a, YRyxVector4 b, YRyxVector4 c, YRyxVector4& angles);

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index > 3 ? 3 : index); }
};

} // namespace ryxsdk_600
