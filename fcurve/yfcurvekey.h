// One key of an animation curve (YFCurveKey), one side of a key's tangent (YFCurveTangeantInfo)
// and the index of a key's data slot (EYFCurveDataIndex).
#pragma once

#include "foundation/ytime.h"

#include <cstdint>
#include <cstring>

namespace ryxsdk_600
{

// Data slot of a key. 0 and 1 are the floats f0 and f1; 2 to 5 are the 16-bit slots s2..s5 that
// share the bytes of f2 (s2, s3) and f3 (s4, s5).
enum EYFCurveDataIndex
{
    eRIGHT_SLOPE = 0,
    eNEXT_LEFT_SLOPE = 1,
    eRIGHT_WEIGHT = 2,
    eNEXT_LEFT_WEIGHT = 3,
    eRIGHT_VELOCITY = 4,
    eNEXT_LEFT_VELOCITY = 5,
    // The same slots under their meaning on auto and TCB keys.
    eRIGHT_AUTO = 0,
    eNEXT_LEFT_AUTO = 1,
    eTCB_TENSION = 0,
    eTCB_CONTINUITY = 1,
    eTCB_BIAS = 2,
};

// Flag-word masks and values of a key.
enum : unsigned
{
    YFCURVE_INTERPOLATION_MASK = 0x0000000E,
    YFCURVE_INTERPOLATION_CONSTANT = 0x00000002,
    YFCURVE_INTERPOLATION_LINEAR = 0x00000004,
    YFCURVE_INTERPOLATION_CUBIC = 0x00000008,

    YFCURVE_CONSTANT_MASK = 0x00000100,
    YFCURVE_CONSTANT_STANDARD = 0x00000000,
    YFCURVE_CONSTANT_NEXT = 0x00000100,

    YFCURVE_TANGEANT_MASK = 0x00000F00,
    YFCURVE_TANGEANT_AUTO = 0x00000100,
    YFCURVE_TANGEANT_TCB = 0x00000200,
    YFCURVE_TANGEANT_USER = 0x00000400,
    YFCURVE_TANGEANT_BREAK = 0x00000800,
    YFCURVE_TANGEANT_AUTO_BREAK = 0x00000900,
    YFCURVE_TANGEANT_USER_BREAK = 0x00000C00,

    YFCURVE_SELECTION_MASK = 0x000F0000,
    YFCURVE_SELECTED = 0x00010000,
    YFCURVE_FOCUS = 0x00080000,

    YFCURVE_TANGEANT_VISIBILITY_MASK = 0x00300000,

    YFCURVE_WEIGHTED_RIGHT = 0x01000000,
    YFCURVE_WEIGHTED_NEXT_LEFT = 0x02000000,
    YFCURVE_WEIGHTED_MASK = 0x03000000,

    YFCURVE_VELOCITY_RIGHT = 0x10000000,
    YFCURVE_VELOCITY_NEXT_LEFT = 0x20000000,
    YFCURVE_VELOCITY_MASK = 0x30000000,
};

// Weight given to a fresh cubic key's tangents.
inline constexpr float YFCURVE_DEFAULT_WEIGHT = 1.0f / 3.0f;

// One side (left or right) of a key's tangent, passed between operations by value.
struct YFCurveTangeantInfo
{
    float mDerivative = 0.0f; // value per second
    float mWeight = YFCURVE_DEFAULT_WEIGHT;
    bool mWeighted = false;
    float mVelocity = 0.0f;
    bool mHasVelocity = false;
    float mAuto = 0.0f;

    YFCurveTangeantInfo() = default;
};

// A key of a curve. It also describes the segment that starts at it: its interpolation, its right
// tangent and the next key's left tangent live here. Plain value record: curves keep keys in
// zero-filled pages and copy them with memcpy.
class YFCurveKey
{
public:
    YFCurveKey() = default;

    void Set(YTime time, double value, unsigned interpolation = YFCURVE_INTERPOLATION_CUBIC,
             unsigned tangeantMode = YFCURVE_TANGEANT_AUTO, float data0 = 0.0f, float data1 = 0.0f,
             unsigned weightMode = 0, float weight2 = YFCURVE_DEFAULT_WEIGHT,
             float weight3 = YFCURVE_DEFAULT_WEIGHT, float velocity4 = 0.0f, float velocity5 = 0.0f);
    void SetTCB(YTime time, double value, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f);
    void Set(const YFCurveKey& source) { *this = source; }
    // Value, time and flags to 0; the data area keeps its bytes.
    void Init();

    // The value is kept as the file holds it, a double; the curve's own arithmetic (evaluation,
    // tangents, filters) reads it in single precision.
    float GetValue() const { return static_cast<float>(mValue); }
    double GetValueD() const { return mValue; }
    void SetValue(double value) { mValue = value; }
    void IncValue(double delta) { mValue += delta; }
    void MultValue(double factor) { mValue *= factor; }

    YTime GetTime() const { return mTime; }
    void SetTime(YTime time) { mTime = time; }
    void IncTime(YTime delta) { mTime = mTime + delta; }

    unsigned GetInterpolation() const { return mFlags & YFCURVE_INTERPOLATION_MASK; }
    void SetInterpolation(unsigned interpolation);
    unsigned GetConstantMode() const { return mFlags & YFCURVE_CONSTANT_MASK; }
    void SetConstantMode(unsigned mode) { SetBits(YFCURVE_CONSTANT_MASK, mode); }
    unsigned GetTangeantMode() const { return mFlags & YFCURVE_TANGEANT_MASK; }
    void SetTangeantMode(unsigned mode) { SetBits(YFCURVE_TANGEANT_MASK, mode); }

    unsigned GetTangeantWeightMode() const { return mFlags & YFCURVE_WEIGHTED_MASK; }
    // Replaces the weight bits under mask (reduced to both weight bits) by mode.
    void SetTangeantWeightMode(unsigned mode, unsigned mask = YFCURVE_WEIGHTED_MASK)
    {
        SetBits(mask & YFCURVE_WEIGHTED_MASK, mode);
    }
    unsigned GetTangeantVelocityMode() const { return mFlags & YFCURVE_VELOCITY_MASK; }
    void SetTangeantVelocityMode(unsigned mode, unsigned mask = YFCURVE_VELOCITY_MASK)
    {
        SetBits(mask & YFCURVE_VELOCITY_MASK, mode);
    }
    unsigned GetTangeantVisibility() const { return mFlags & YFCURVE_TANGEANT_VISIBILITY_MASK; }
    void SetTangeantVisibility(unsigned visibility) { SetBits(YFCURVE_TANGEANT_VISIBILITY_MASK, visibility); }

    bool GetSelected() const { return (mFlags & YFCURVE_SELECTED) != 0; }
    // Rewrites the whole selection nibble: selecting or unselecting also drops the focus.
    void SetSelected(bool selected)
    {
        mFlags = (mFlags & ~YFCURVE_SELECTION_MASK) | (selected ? YFCURVE_SELECTED : 0u);
    }
    bool GetFocus() const { return (mFlags & YFCURVE_FOCUS) != 0; }
    void SetFocus(bool focus) { SetBits(YFCURVE_FOCUS, focus ? YFCURVE_FOCUS : 0u); }
    bool GetBreak() const { return (mFlags & YFCURVE_TANGEANT_BREAK) != 0; }
    void SetBreak(bool brk) { SetBits(YFCURVE_TANGEANT_BREAK, brk ? YFCURVE_TANGEANT_BREAK : 0u); }

    // Slots 0 and 1 as floats; slots 2 to 5 through the 16-bit encoding.
    float GetDataDouble(EYFCurveDataIndex index) const
    {
        return static_cast<unsigned>(index) < 2 ? mData[index] : GetSlot(index);
    }
    void SetDataDouble(EYFCurveDataIndex index, float value)
    {
        if (static_cast<unsigned>(index) < 2)
            mData[index] = value;
        else
            SetSlot(index, value);
    }
    // Slots 2 to 5 as a key becoming cubic has them: default weights, no velocity.
    void SetDefaultWeightsAndVelocities();
    // Raw float fi of the data area, no encoding (index 0 to 3).
    float GetDataFloat(EYFCurveDataIndex index) const
    {
        return static_cast<unsigned>(index) < 4 ? mData[index] : 0.0f;
    }
    void SetDataFloat(EYFCurveDataIndex index, float value)
    {
        if (static_cast<unsigned>(index) < 4) mData[index] = value;
    }
    float* GetDataPtr() { return mData; }
    const float* GetDataPtr() const { return mData; }

    // Scales slots 0 and 1 of a cubic user or user-break key; other keys are left alone.
    void MultTangeant(float factor);

    unsigned GetFlags() const { return mFlags; }

private:
    void SetBits(unsigned mask, unsigned value) { mFlags = (mFlags & ~mask) | (value & mask); }
    // The 16-bit slots 2 to 5; 0 (and no change) for any other index.
    float GetSlot(EYFCurveDataIndex index) const;
    void SetSlot(EYFCurveDataIndex index, float value);

    YTime mTime{};
    double mValue = 0.0;
    std::uint32_t mFlags = 0;
    float mData[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(YFCurveKey) == 40, "a curve key is 40 bytes: 32 keys make a 1.25 kB page");

} // namespace ryxsdk_600
