// One key of an animation curve: flag fields and the data-slot encoding.
#include "fcurve/yfcurvekey.h"

#include <cmath>

namespace ryxsdk_600
{

namespace
{

// A 16-bit slot holds the value times 9999; reading multiplies by this.
constexpr float kSlotScale = 9999.0f;
constexpr float kSlotUnit = 1.0001e-4f;
constexpr float kWeightMax = 0.99f;
constexpr float kWeightMin = 1.0001e-4f;

// Byte offset of s2..s5 inside the 16-byte data area (s2, s3 in f2; s4, s5 in f3).
constexpr std::size_t SlotOffset(int index)
{
    return 8 + 2 * static_cast<std::size_t>(index - 2);
}

// Truncates toward zero into the 16-bit range; NaN stores 0 and values beyond the range saturate,
// so no float-to-int conversion ever leaves the int range.
std::int16_t EncodeSlot(float value)
{
    const float product = value * kSlotScale;
    if (std::isnan(product)) return 0;
    if (product >= 32767.0f) return 32767;
    if (product <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(static_cast<int>(product));
}

} // namespace

void YFCurveKey::Set(YTime time, double value, unsigned interpolation, unsigned tangeantMode, float data0,
                     float data1, unsigned weightMode, float weight2, float weight3, float velocity4,
                     float velocity5)
{
    mTime = time;
    mValue = value;
    SetInterpolation(interpolation);
    SetTangeantMode(tangeantMode);
    SetDataDouble(eRIGHT_SLOPE, data0);
    SetDataDouble(eNEXT_LEFT_SLOPE, data1);
    SetTangeantWeightMode(weightMode, YFCURVE_WEIGHTED_MASK);
    SetDataDouble(eRIGHT_WEIGHT, weight2);
    SetDataDouble(eNEXT_LEFT_WEIGHT, weight3);
    SetDataDouble(eRIGHT_VELOCITY, velocity4);
    SetDataDouble(eNEXT_LEFT_VELOCITY, velocity5);
    SetTangeantVisibility(0);
}

void YFCurveKey::SetTCB(YTime time, double value, float tension, float continuity, float bias)
{
    mTime = time;
    mValue = value;
    SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
    SetTangeantMode(YFCURVE_TANGEANT_TCB);
    // The bias overwrites the bytes of the weight slots s2 and s3.
    mData[0] = tension;
    mData[1] = continuity;
    mData[2] = bias;
    SetTangeantVisibility(0);
}

void YFCurveKey::Init()
{
    mValue = 0.0;
    mTime = YTime{};
    mFlags = 0;
}

void YFCurveKey::SetInterpolation(unsigned interpolation)
{
    const unsigned next = interpolation & YFCURVE_INTERPOLATION_MASK;
    // A key that becomes cubic starts with default weights and no velocity; one that already was
    // cubic keeps its own.
    if (GetInterpolation() != YFCURVE_INTERPOLATION_CUBIC && next == YFCURVE_INTERPOLATION_CUBIC)
    {
        mFlags &= ~(YFCURVE_WEIGHTED_MASK | YFCURVE_VELOCITY_MASK);
        SetDefaultWeightsAndVelocities();
    }
    SetBits(YFCURVE_INTERPOLATION_MASK, next);
}

void YFCurveKey::SetDefaultWeightsAndVelocities()
{
    // The default weight lies inside the weight bounds: its slot is the plain truncated product.
    static constexpr std::int16_t kSlots[4] = {static_cast<std::int16_t>(YFCURVE_DEFAULT_WEIGHT * kSlotScale),
                                               static_cast<std::int16_t>(YFCURVE_DEFAULT_WEIGHT * kSlotScale), 0, 0};
    static_assert(YFCURVE_DEFAULT_WEIGHT >= kWeightMin && YFCURVE_DEFAULT_WEIGHT <= kWeightMax);
    std::memcpy(reinterpret_cast<unsigned char*>(mData) + SlotOffset(2), kSlots, sizeof kSlots);
}

float YFCurveKey::GetSlot(EYFCurveDataIndex index) const
{
    const int i = static_cast<int>(index);
    if (i < 2 || i > 5) return 0.0f;
    std::int16_t raw;
    std::memcpy(&raw, reinterpret_cast<const unsigned char*>(mData) + SlotOffset(i), sizeof raw);
    return static_cast<float>(raw) * kSlotUnit;
}

void YFCurveKey::SetSlot(EYFCurveDataIndex index, float value)
{
    const int i = static_cast<int>(index);
    if (i < 2 || i > 5) return;
    if (i <= 3)
    {
        // Weights stay inside (0, 1): a NaN weight falls to the lower bound.
        if (value > kWeightMax) value = kWeightMax;
        if (!(value >= kWeightMin)) value = kWeightMin;
    }
    const std::int16_t raw = EncodeSlot(value);
    std::memcpy(reinterpret_cast<unsigned char*>(mData) + SlotOffset(i), &raw, sizeof raw);
}

void YFCurveKey::MultTangeant(float factor)
{
    if (GetInterpolation() != YFCURVE_INTERPOLATION_CUBIC) return;
    const unsigned mode = GetTangeantMode();
    if (mode != YFCURVE_TANGEANT_USER && mode != YFCURVE_TANGEANT_USER_BREAK) return;
    mData[0] *= factor;
    mData[1] *= factor;
}

} // namespace ryxsdk_600
