// YRyxColor: red, green, blue and alpha, each kept within [0, 1]; compared exactly.
#pragma once

namespace ryxsdk_600
{

// The four fields are public and can be written directly, which bypasses the clamping in Set;
// IsValid tells whether each of them still lies in the range.
class YRyxColor
{
public:
    double mRed, mGreen, mBlue, mAlpha;

    // Opaque white.
    YRyxColor() : mRed(1.0), mGreen(1.0), mBlue(1.0), mAlpha(1.0) {}
    YRyxColor(const YRyxColor& other) = default;
    YRyxColor(double red, double green, double blue, double alpha = 1.0) { Set(red, green, blue, alpha); }
    ~YRyxColor() = default;

    void Set(double red, double green, double blue, double alpha = 1.0)
    {
        // Set(1.5, -0.2, 0.5) stores 1, 0 and 0.5, with alpha 1 by default.
        mRed = Clamp(red);
        mGreen = Clamp(green);
        mBlue = Clamp(blue);
        mAlpha = Clamp(alpha);
    }
    YRyxColor& operator=(const YRyxColor& other)
    {
        // Assignment clamps again, so an out-of-range value written straight into a field of the
        // source is corrected here, while the copy constructor takes the fields as they are.
        Set(other.mRed, other.mGreen, other.mBlue, other.mAlpha);
        return *this;
    }

    bool IsValid() const { return InRange(mRed) && InRange(mGreen) && InRange(mBlue) && InRange(mAlpha); }

    bool operator==(const YRyxColor& c) const
    {
        // A colour holding not-a-number is unequal even to itself.
        return mRed == c.mRed && mGreen == c.mGreen && mBlue == c.mBlue && mAlpha == c.mAlpha;
    }
    bool operator!=(const YRyxColor& c) const { return !(*this == c); }

private:
    // Not-a-number passes unchanged (and is then not valid).
    static double Clamp(double v)
    {
        if (v < 0.0) return 0.0;
        // Not-a-number fails both comparisons and so reaches the last return.
        if (v - 1.0 >= 0.0) return 1.0;
        return v;
    }
    static bool InRange(double v) { return v >= 0.0 && v <= 1.0; }
};

} // namespace ryxsdk_600
