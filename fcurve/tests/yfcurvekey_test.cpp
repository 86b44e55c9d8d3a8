// Curve key: the 16-bit slot encoding, the flag fields and the interpolation side effect.
#include "fcurve/yfcurvekey.h"
#include "fcurve/tests/yfcurvetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace ryxsdk_600;
using fcurvetest::Seconds;

namespace
{

// The stored 16-bit integer of slot 2..5, read from its bytes in the data area.
std::int16_t RawSlot(const YFCurveKey& key, int index)
{
    // The data area starts with two 4-byte floats, so slot 2 begins at byte 8 and slot 5 at byte
    // 14; index must stay within 2 to 5. Copying the bytes avoids reading them through a pointer
    // of the wrong type.
    std::int16_t raw;
    std::memcpy(&raw, reinterpret_cast<const unsigned char*>(key.GetDataPtr()) + 8 + 2 * (index - 2), 2);
    return raw;
}

} // namespace

// A slot holds the value times 9999 with the fraction cut off, and reading divides by 9999 again:
// 0.5 becomes 4999.5, is stored as 4999 and reads back as 0.49995. Slots 2 and 3 are weights and
// are clamped first, so a weight never reads back as 0. Slots 4 and 5 are velocities and use the
// whole 16-bit range.
TEST(YFCurveKey, SlotEncodingStoresTruncatedProductAndReadsItBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int index;
        float written;
        std::int16_t stored;
        float read;
    } cases[] = {
        {2, 1.0f / 3.0f, 3333, 0.33333334f},
        {3, 0.99f, 9899, 0.989999f},
        {2, 1.5f, 9899, 0.989999f}, // clamped to 0.99
        {3, 0.0f, 1, 1.0001e-4f},   // clamped to the lower bound
        {2, -0.5f, 1, 1.0001e-4f},
        {3, nan, 1, 1.0001e-4f},  // a NaN weight falls to the lower bound
        {4, -1.0f, -9999, -1.0f}, // reads back exactly
        {5, 0.5f, 4999, 0.49994999f},
        {4, 3.2767f, 32763, 3.2766278f}, // inside the range: truncated product
        {5, 5.0f, 32767, 3.2770276f},    // beyond the range: saturated, not wrapped
        {4, -5.0f, -32768, -3.2771277f},
        {5, inf, 32767, 3.2770276f},
        {4, nan, 0, 0.0f},
    };
    // Each case checks the stored integer as well as the value read back, so two errors that
    // cancel out between writing and reading would still show.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.index << " value " << c.written);
        YFCurveKey key;
        key.SetDataDouble(static_cast<EYFCurveDataIndex>(c.index), c.written);
        EXPECT_EQ(RawSlot(key, c.index), c.stored);
        EXPECT_FLOAT_EQ(key.GetDataDouble(static_cast<EYFCurveDataIndex>(c.index)), c.read);
    }
}

// Neighbouring slots are written in turn and the earlier ones read again, so a write that is too
// wide or misplaced shows up as a changed neighbour.
TEST(YFCurveKey, SlotsOccupyTheirOwnBytes)
{
    YFCurveKey key;
    key.SetDataDouble(eRIGHT_SLOPE, 1.5f);
    key.SetDataDouble(eNEXT_LEFT_SLOPE, -2.25f);
    // The float accessors count in steps of 4 bytes, so index 3 here means bytes 12 to 15, whereas
    // slot 3 of the other accessors is the 16-bit weight at byte 10. The same number names
    // different places in the two.
    key.SetDataFloat(static_cast<EYFCurveDataIndex>(3), 7.0f); // f3 holds s4 and s5
    const float f3 = key.GetDataFloat(static_cast<EYFCurveDataIndex>(3));

    key.SetDataDouble(eRIGHT_WEIGHT, 0.25f);
    key.SetDataDouble(eNEXT_LEFT_WEIGHT, 0.5f);
    EXPECT_EQ(key.GetDataFloat(static_cast<EYFCurveDataIndex>(3)), f3); // weights stay in f2
    EXPECT_EQ(key.GetDataDouble(eRIGHT_SLOPE), 1.5f);                   // slots 0 and 1 are raw floats
    EXPECT_EQ(key.GetDataDouble(eNEXT_LEFT_SLOPE), -2.25f);
    EXPECT_EQ(RawSlot(key, 2), 2499);
    EXPECT_EQ(RawSlot(key, 3), 4999);

    // The velocities now replace the 7.0 stored across their bytes, while the weights written
    // before must stay at 2499 and 4999.
    key.SetDataDouble(eRIGHT_VELOCITY, 1.0f);
    key.SetDataDouble(eNEXT_LEFT_VELOCITY, -2.0f);
    EXPECT_EQ(RawSlot(key, 2), 2499);
    EXPECT_EQ(RawSlot(key, 3), 4999);
    EXPECT_EQ(RawSlot(key, 4), 9999);
    EXPECT_EQ(RawSlot(key, 5), -19998);

    // Indices outside the data area are ignored, not written past it.
    key.SetDataDouble(static_cast<EYFCurveDataIndex>(6), 1.0f);
    key.SetDataFloat(static_cast<EYFCurveDataIndex>(4), 1.0f);
    EXPECT_EQ(key.GetDataDouble(static_cast<EYFCurveDataIndex>(6)), 0.0f);
    EXPECT_EQ(key.GetValue(), 0.0f);
}

// The reset depends on the change to cubic and not on the call itself: setting cubic on a key that
// is already cubic must leave the weights and velocities alone.
TEST(YFCurveKey, BecomingCubicResetsWeightsAndVelocitiesStayingCubicKeepsThem)
{
    auto weighted = [](unsigned interpolation)
    {
        YFCurveKey key;
        // The interpolation has to come first. Set after the weights and velocities, a change to
        // cubic would wipe them.
        key.SetInterpolation(interpolation);
        key.SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK);
        key.SetTangeantVelocityMode(YFCURVE_VELOCITY_RIGHT);
        key.SetDataDouble(eRIGHT_WEIGHT, 0.1f);
        key.SetDataDouble(eNEXT_LEFT_WEIGHT, 0.2f);
        key.SetDataDouble(eRIGHT_VELOCITY, 0.3f);
        key.SetDataDouble(eNEXT_LEFT_VELOCITY, 0.4f);
        return key;
    };

    YFCurveKey cubic = weighted(YFCURVE_INTERPOLATION_CUBIC);
    cubic.SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(cubic.GetTangeantWeightMode(), YFCURVE_WEIGHTED_MASK);
    EXPECT_EQ(cubic.GetTangeantVelocityMode(), YFCURVE_VELOCITY_RIGHT);
    EXPECT_EQ(RawSlot(cubic, 2), 999);
    EXPECT_EQ(RawSlot(cubic, 5), 3999);

    YFCurveKey linear = weighted(YFCURVE_INTERPOLATION_LINEAR);
    linear.SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(linear.GetInterpolation(), YFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(linear.GetTangeantWeightMode(), 0u);
    EXPECT_EQ(linear.GetTangeantVelocityMode(), 0u);
    // The reset leaves usable defaults and not just cleared bytes: a weight of one third, stored
    // as 3333, and a velocity of 0.
    EXPECT_EQ(RawSlot(linear, 2), 3333);
    EXPECT_EQ(RawSlot(linear, 3), 3333);
    EXPECT_EQ(RawSlot(linear, 4), 0);
    EXPECT_EQ(RawSlot(linear, 5), 0);

    // Leaving cubic touches nothing but the interpolation bits.
    YFCurveKey leaving = weighted(YFCURVE_INTERPOLATION_CUBIC);
    // The additional 0x100 lies outside the interpolation bits. It must be dropped, or it would
    // leak into another flag field; the constant mode staying 0 shows that it does not.
    leaving.SetInterpolation(YFCURVE_INTERPOLATION_CONSTANT | 0x100);
    EXPECT_EQ(leaving.GetInterpolation(), YFCURVE_INTERPOLATION_CONSTANT);
    EXPECT_EQ(leaving.GetConstantMode(), 0u);
    EXPECT_EQ(leaving.GetTangeantWeightMode(), YFCURVE_WEIGHTED_MASK);
}

// Set takes the weight mode, two weights and two velocities last, right side before next left, and
// the raw slots follow that order: 4999, 2499, 9999, -9999. It clears the tangent visibility but
// keeps the selection.
TEST(YFCurveKey, SetWritesEverySlotAndKeepsVelocityBitsOfACubicKey)
{
    YFCurveKey key;
    // Made cubic beforehand so that Set causes no change of interpolation; otherwise the velocity
    // mode would be reset, as the linear key below shows.
    key.SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
    key.SetTangeantVelocityMode(YFCURVE_VELOCITY_MASK);
    key.SetTangeantVisibility(0x300000);
    key.SetSelected(true);
    key.Set(Seconds(2), 4.5f, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER, 1.25f, -3.0f,
            YFCURVE_WEIGHTED_NEXT_LEFT, 0.5f, 0.25f, 1.0f, -1.0f);
    EXPECT_EQ(key.GetTime(), Seconds(2));
    EXPECT_EQ(key.GetValue(), 4.5f);
    EXPECT_EQ(key.GetTangeantMode(), YFCURVE_TANGEANT_USER);
    EXPECT_EQ(key.GetDataDouble(eRIGHT_SLOPE), 1.25f);
    EXPECT_EQ(key.GetDataDouble(eNEXT_LEFT_SLOPE), -3.0f);
    EXPECT_EQ(key.GetTangeantWeightMode(), YFCURVE_WEIGHTED_NEXT_LEFT);
    EXPECT_EQ(RawSlot(key, 2), 4999);
    EXPECT_EQ(RawSlot(key, 3), 2499);
    EXPECT_EQ(RawSlot(key, 4), 9999);
    EXPECT_EQ(RawSlot(key, 5), -9999);
    EXPECT_EQ(key.GetTangeantVisibility(), 0u);
    EXPECT_EQ(key.GetTangeantVelocityMode(), YFCURVE_VELOCITY_MASK); // already cubic: kept
    EXPECT_TRUE(key.GetSelected());

    YFCurveKey linear;
    linear.SetInterpolation(YFCURVE_INTERPOLATION_LINEAR);
    linear.SetTangeantVelocityMode(YFCURVE_VELOCITY_MASK);
    // With only a time and a value, Set defaults to cubic with auto tangents, so this linear key
    // changes kind and goes through the reset.
    linear.Set(Seconds(1), 1.0f);
    EXPECT_EQ(linear.GetTangeantVelocityMode(), 0u); // became cubic: dropped
    EXPECT_EQ(linear.GetTangeantMode(), YFCURVE_TANGEANT_AUTO);
}

// The bias is a full float sharing its bytes with the two weights. Becoming cubic resets those
// weights, so the bias must be written after the reset or it would be lost.
TEST(YFCurveKey, SetTCBOverwritesTheWeightSlotsWithTheBias)
{
    YFCurveKey key;
    key.SetInterpolation(YFCURVE_INTERPOLATION_LINEAR);
    // Gives the velocity slot something to lose, so that the 0 read afterwards proves the reset
    // took place.
    key.SetDataDouble(eRIGHT_VELOCITY, 2.0f);
    key.SetTangeantVisibility(0x100000);
    key.SetTCB(Seconds(1), 3.0f, 0.5f, -0.25f, 0.75f);
    EXPECT_EQ(key.GetInterpolation(), YFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(key.GetTangeantMode(), YFCURVE_TANGEANT_TCB);
    EXPECT_EQ(key.GetDataFloat(eTCB_TENSION), 0.5f);
    EXPECT_EQ(key.GetDataFloat(eTCB_CONTINUITY), -0.25f);
    EXPECT_EQ(key.GetDataFloat(eTCB_BIAS), 0.75f);
    EXPECT_EQ(RawSlot(key, 4), 0); // became cubic: velocities reset and not overwritten
    EXPECT_EQ(RawSlot(key, 5), 0);
    EXPECT_EQ(key.GetTangeantVisibility(), 0u);
}

TEST(YFCurveKey, FlagFieldsChangeOnlyTheirOwnBits)
{
    YFCurveKey key;
    key.SetFocus(true);
    key.SetSelected(true); // rewrites the whole nibble: focus dropped
    EXPECT_TRUE(key.GetSelected());
    EXPECT_FALSE(key.GetFocus());

    key.SetFocus(true);
    key.SetFocus(false); // focus alone: selection kept
    EXPECT_TRUE(key.GetSelected());

    key.SetTangeantMode(YFCURVE_TANGEANT_USER);
    key.SetBreak(true);
    EXPECT_EQ(key.GetTangeantMode(), YFCURVE_TANGEANT_USER_BREAK);
    key.SetBreak(false);
    EXPECT_EQ(key.GetTangeantMode(), YFCURVE_TANGEANT_USER);

    // The second argument selects which bits may change: the value asks for both weight bits, but
    // the mask lets only the right one through.
    key.SetTangeantWeightMode(YFCURVE_WEIGHTED_MASK, YFCURVE_WEIGHTED_RIGHT);
    EXPECT_EQ(key.GetTangeantWeightMode(), YFCURVE_WEIGHTED_RIGHT);
    key.SetTangeantWeightMode(0xFFFFFFFFu, 0xFFFFFFFFu); // the mask is reduced to the weight bits
    // Comparing the complete flags shows that all-ones arguments set the weight bits and nothing
    // else, with tangent mode and selection intact.
    EXPECT_EQ(key.GetFlags(), YFCURVE_WEIGHTED_MASK | YFCURVE_TANGEANT_USER | YFCURVE_SELECTED);
    key.SetTangeantVelocityMode(0xFFFFFFFFu, YFCURVE_VELOCITY_NEXT_LEFT);
    EXPECT_EQ(key.GetTangeantVelocityMode(), YFCURVE_VELOCITY_NEXT_LEFT);
    // There is no mask argument here, so the setter itself has to cut the value down to the
    // constant mode's own bit.
    key.SetConstantMode(0xFFFFFFFFu);
    EXPECT_EQ(key.GetConstantMode(), YFCURVE_CONSTANT_NEXT);

    // The slope is written between two Init calls and survives the second. Code that reuses a key
    // must not count on Init to clear old tangent data.
    key.Init(); // flags, value and time cleared, data kept
    key.SetDataDouble(eRIGHT_SLOPE, 9.0f);
    key.Init();
    EXPECT_EQ(key.GetFlags(), 0u);
    EXPECT_EQ(key.GetDataDouble(eRIGHT_SLOPE), 9.0f);
}

// Only slopes set by the user are scaled, and only while the key is cubic. On a TCB key the data
// area holds tension, continuity and bias, which a factor must not touch. With 0.5 the slopes 2
// and -4 become 1 and -2, or stay as they are.
TEST(YFCurveKey, MultTangeantScalesOnlyCubicUserSlopes)
{
    struct Case
    {
        unsigned interpolation;
        unsigned mode;
        bool scaled;
    } cases[] = {
        {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER, true},
        {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER_BREAK, true},
        {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, false},
        {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO_BREAK, false},
        {YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_TCB, false},
        {YFCURVE_INTERPOLATION_LINEAR, YFCURVE_TANGEANT_USER, false},
    };
    for (const Case& c : cases)
    {
        YFCurveKey key;
        key.Set(Seconds(0), 1.0f, c.interpolation, c.mode, 2.0f, -4.0f);
        key.MultTangeant(0.5f);
        EXPECT_EQ(key.GetDataDouble(eRIGHT_SLOPE), c.scaled ? 1.0f : 2.0f)
            << c.interpolation << " " << c.mode;
        EXPECT_EQ(key.GetDataDouble(eNEXT_LEFT_SLOPE), c.scaled ? -2.0f : -4.0f);
    }
}

// The default weight is the same one third that a key's weight slot returns for a stored 3333, so
// an unweighted tangent and a freshly reset key agree.
TEST(YFCurveTangeantInfo, Defaults)
{
    const YFCurveTangeantInfo info;
    EXPECT_EQ(info.mDerivative, 0.0f);
    EXPECT_EQ(info.mWeight, 0.33333334f);
    EXPECT_FALSE(info.mWeighted);
    EXPECT_EQ(info.mVelocity, 0.0f);
    EXPECT_FALSE(info.mHasVelocity);
    EXPECT_EQ(info.mAuto, 0.0f);
}
