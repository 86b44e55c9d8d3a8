// YRyxVector2: a pair of doubles (UV coordinates and other pairs), compared exactly.
#pragma once

#include <cmath>

namespace ryxsdk_600
{

// Two doubles with component-wise arithmetic, where a plain number acts on both components; the
// geometric part builds on SquareLength and operator-.
class YRyxVector2
{
public:
    double mData[2];

    YRyxVector2() : mData{0.0, 0.0} {}
    YRyxVector2(const YRyxVector2& other) = default;
    YRyxVector2(double x, double y) : mData{x, y} {}
    ~YRyxVector2() = default;

    YRyxVector2& operator=(const YRyxVector2& other) = default;

    // An index outside 0-1 is clamped into it, so nothing outside the vector is touched.
    double& operator[](int index) { return mData[Clamp(index)]; }
    // Index 5 reads the second component and index -1 the first, where GetAt would give 0 for
    // both.
    const double& operator[](int index) const { return mData[Clamp(index)]; }
    // Out of range: reads 0, writes nothing.
    double GetAt(int index) const { return index >= 0 && index < 2 ? mData[index] : 0.0; }
    void SetAt(int index, double value)
    {
        if (index >= 0 && index < 2) mData[index] = value;
    }
    void Set(double x, double y)
    {
        mData[0] = x;
        mData[1] = y;
    }

    // Shifts both components: (1, 2) + 3 gives (4, 5).
    YRyxVector2 operator+(double k) const { return {mData[0] + k, mData[1] + k}; }
    YRyxVector2 operator-(double k) const { return {mData[0] - k, mData[1] - k}; }
    YRyxVector2 operator*(double k) const { return {mData[0] * k, mData[1] * k}; }
    // With k = 0 a component becomes infinite, or not-a-number if it was 0.
    YRyxVector2 operator/(double k) const { return {mData[0] / k, mData[1] / k}; }
    // k is a copy, so v /= v[0] divides both components by the old first one.
    YRyxVector2& operator+=(double k) { return *this = *this + k; }
    YRyxVector2& operator-=(double k) { return *this = *this - k; }
    YRyxVector2& operator*=(double k) { return *this = *this * k; }
    YRyxVector2& operator/=(double k) { return *this = *this / k; }
    YRyxVector2 operator-() const { return {-mData[0], -mData[1]}; }

    YRyxVector2 operator+(const YRyxVector2& v) const
    {
        return {mData[0] + v.mData[0], mData[1] + v.mData[1]};
    }
    YRyxVector2 operator-(const YRyxVector2& v) const
    {
        return {mData[0] - v.mData[0], mData[1] - v.mData[1]};
    }
    // Multiplies component by component: (1, 2) * (3, 4) gives (3, 8), whereas DotProduct gives
    // 11.
    YRyxVector2 operator*(const YRyxVector2& v) const
    {
        return {mData[0] * v.mData[0], mData[1] * v.mData[1]};
    }
    YRyxVector2 operator/(const YRyxVector2& v) const
    {
        return {mData[0] / v.mData[0], mData[1] / v.mData[1]};
    }
    // A temporary holds the full result before it is assigned, so v may be the object itself.
    YRyxVector2& operator+=(const YRyxVector2& v) { return *this = *this + v; }
    YRyxVector2& operator-=(const YRyxVector2& v) { return *this = *this - v; }
    YRyxVector2& operator*=(const YRyxVector2& v) { return *this = *this * v; }
    YRyxVector2& operator/=(const YRyxVector2& v) { return *this = *this / v; }

    double DotProduct(const YRyxVector2& v) const { return mData[0] * v.mData[0] + mData[1] * v.mData[1]; }
    // No tolerance is applied, so values that differ only by rounding are unequal: 0.1 + 0.2 does
    // not match 0.3. Not-a-number is unequal even to itself.
    bool operator==(const YRyxVector2& v) const { return mData[0] == v.mData[0] && mData[1] == v.mData[1]; }
    bool operator!=(const YRyxVector2& v) const { return !(*this == v); }

    // Enough for comparing lengths, as it saves the square root.
    double SquareLength() const { return mData[0] * mData[0] + mData[1] * mData[1]; }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const YRyxVector2& v) const { return (*this - v).Length(); }
    // A zero vector stays (0, 0) rather than turning into not-a-number; returns the length.
    double Normalize()
    {
        // Taken once before either component changes, since both must be divided by the old
        // length: (3, 4) becomes (0.6, 0.8) and 5 is returned.
        double length = Length();
        // Components so small that their squares underflow to 0, such as 1e-200, also count as
        // zero length and stay unchanged.
        if (length != 0.0)
        {
            mData[0] /= length;
            mData[1] /= length;
        }
        return length;
    }

    // The pointer refers to the vector's own two doubles: it must not outlive the vector, and
    // access through it is not clamped.
    operator double*() { return mData; }
    operator const double*() const { return mData; }

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index > 1 ? 1 : index); }
};

} // namespace ryxsdk_600
