// YRyxQuaternion: four doubles X, Y, Z (vector part), W (scalar part) with component-wise arithmetic.
// It starts as (0, 0, 0, 0), not the identity; rotation products are YmQQ's.
#pragma once

#include <cmath>

namespace ryxsdk_600
{

// A plain value without any normalising: no constructor, setter or operator brings the length to
// 1, so callers that need a unit quaternion must see to it themselves.
class YRyxQuaternion
{
public:
    double mData[4];

    YRyxQuaternion() : mData{0.0, 0.0, 0.0, 0.0} {}
    YRyxQuaternion(const YRyxQuaternion& other) = default;
    YRyxQuaternion(double x, double y, double z, double w) : mData{x, y, z, w} {}
    ~YRyxQuaternion() = default;

    YRyxQuaternion& operator=(const YRyxQuaternion& other) = default;

    // An index outside 0-3 is clamped into it, so nothing outside the quaternion is touched.
    double& operator[](int index) { return mData[Clamp(index)]; }
    // Index 7 reads W and index -1 reads X, where GetAt would give 0 for both.
    const double& operator[](int index) const { return mData[Clamp(index)]; }
    // Out of range: reads 0, writes nothing.
    double GetAt(int index) const { return index >= 0 && index < 4 ? mData[index] : 0.0; }
    void SetAt(int index, double value)
    {
        if (index >= 0 && index < 4) mData[index] = value;
    }
    // W has no default here, so the scalar part must be given each time.
    void Set(double x, double y, double z, double w)
    {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }

    // The number is added to W as well as to X, Y and Z.
    YRyxQuaternion operator+(double k) const
    {
        return {mData[0] + k, mData[1] + k, mData[2] + k, mData[3] + k};
    }
    YRyxQuaternion operator-(double k) const
    {
        return {mData[0] - k, mData[1] - k, mData[2] - k, mData[3] - k};
    }
    YRyxQuaternion operator*(double k) const
    {
        return {mData[0] * k, mData[1] * k, mData[2] * k, mData[3] * k};
    }
    // With k = 0 the components become infinite, or not-a-number where they were 0.
    YRyxQuaternion operator/(double k) const
    {
        return {mData[0] / k, mData[1] / k, mData[2] / k, mData[3] / k};
    }
    // k is taken by value in these four operators, so a component of the same quaternion can be
    // passed: q /= q[3] divides all four by the old W.
    YRyxQuaternion& operator+=(double k) { return *this = *this + k; }
    YRyxQuaternion& operator-=(double k) { return *this = *this - k; }
    YRyxQuaternion& operator*=(double k) { return *this = *this * k; }
    YRyxQuaternion& operator/=(double k) { return *this = *this / k; }
    // For a unit quaternion the negated one describes the same rotation, yet operator== tells the
    // two apart.
    YRyxQuaternion operator-() const { return {-mData[0], -mData[1], -mData[2], -mData[3]}; }

    YRyxQuaternion operator+(const YRyxQuaternion& q) const
    {
        return {mData[0] + q.mData[0], mData[1] + q.mData[1], mData[2] + q.mData[2], mData[3] + q.mData[3]};
    }
    YRyxQuaternion operator-(const YRyxQuaternion& q) const
    {
        return {mData[0] - q.mData[0], mData[1] - q.mData[1], mData[2] - q.mData[2], mData[3] - q.mData[3]};
    }
    // This does not compose rotations: (0, 0, 0, 1) times (x, y, z, w) gives (0, 0, 0, w), not the
    // second quaternion.
    YRyxQuaternion operator*(const YRyxQuaternion& q) const
    {
        return {mData[0] * q.mData[0], mData[1] * q.mData[1], mData[2] * q.mData[2], mData[3] * q.mData[3]};
    }
    // Component by component too, not a product with the inverse; a zero component in q gives an
    // infinity or not-a-number in that place.
    YRyxQuaternion operator/(const YRyxQuaternion& q) const
    {
        return {mData[0] / q.mData[0], mData[1] / q.mData[1], mData[2] / q.mData[2], mData[3] / q.mData[3]};
    }
    // The right side is completed in a temporary before the assignment, so q may be the object
    // itself.
    YRyxQuaternion& operator+=(const YRyxQuaternion& q) { return *this = *this + q; }
    YRyxQuaternion& operator-=(const YRyxQuaternion& q) { return *this = *this - q; }
    YRyxQuaternion& operator*=(const YRyxQuaternion& q) { return *this = *this * q; }
    YRyxQuaternion& operator/=(const YRyxQuaternion& q) { return *this = *this / q; }

    // Within 1e-6 on all four components; a not-a-number component never compares equal.
    bool operator==(const YRyxQuaternion& q) const
    {
        // Components are compared, not rotations: (0, 0, 0, 1) and (0, 0, 0, -1) differ by 2 in W
        // and are unequal.
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(mData[i] - q.mData[i]) <= 1e-6)) return false;
        return true;
    }
    bool operator!=(const YRyxQuaternion& q) const { return !(*this == q); }

    // Allows the quaternion to be passed where an array of four doubles is expected. The pointer
    // refers to the object's own storage, so it must not outlive it, and access through it is not
    // clamped.
    operator double*() { return mData; }
    operator const double*() const { return mData; }

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index > 3 ? 3 : index); }
};

} // namespace ryxsdk_600
