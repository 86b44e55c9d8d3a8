// Host animation curves into SDK curves: every host out-tangent type, the left side, vertical
// tangents, weights, the unit factor, sampling (forced by slow and fast tangents, the start rounded
// to a period, spans shorter than a period, rates that are no rate) and the constant-key reduction.
#include "plugin/ryxsornexport.h"

#include "fcurve/yfcurve.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "sornapi/hfnanimcurve.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

namespace
{
class RyxSornExportCurveTest : public PluginTest
{
protected:
    void TearDown() override
    {
        RyxSornUserParams::Instance()->ResetExport();
        PluginTest::TearDown();
    }

    // A plain-value curve with keys at (seconds, value), every tangent (1, 0) and of type global.
    static HFnAnimCurve MakeCurve(const std::vector<std::pair<double, double>>& keys)
    {
        HFnAnimCurve curve;
        curve.create(HFnAnimCurve::kAnimCurveTU);
        for (const auto& [time, value] : keys)
            curve.addKey(HTime(time, HTime::kSeconds), value);
        return curve;
    }
    static void SetTypes(HFnAnimCurve& curve, unsigned index, HFnAnimCurve::TangentType in,
                         HFnAnimCurve::TangentType out)
    {
        curve.setInTangentType(index, in);
        curve.setOutTangentType(index, out);
    }

    RyxSornExport m_export;
};

TEST_F(RyxSornExportCurveTest, EveryOutTangentType)
{
    // what key 1's right slot holds: its host out slope, 0, an auto value of 100, or the auto value
    // of a smooth side (0 on evenly spaced keys)
    enum Right
    {
        kSlope,
        kZero,
        kHundred,
        kSmooth,
    };
    struct Case
    {
        HFnAnimCurve::TangentType in;
        HFnAnimCurve::TangentType out;
        HFnAnimCurve::TangentType nextIn;
        bool locked;
        unsigned interpolation;
        unsigned tangentMode;
        Right right;
    };
    constexpr unsigned kCubic = YFCURVE_INTERPOLATION_CUBIC;
    const Case cases[] = {
        // the host's default type is smooth, whatever the key before was; so are the kinds it draws
        // as smooth
        {HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentFixed, true,
         kCubic, YFCURVE_TANGEANT_AUTO, kSmooth},
        {HFnAnimCurve::kTangentSmooth, HFnAnimCurve::kTangentSmooth, HFnAnimCurve::kTangentFixed, true,
         kCubic, YFCURVE_TANGEANT_AUTO, kSmooth},
        {HFnAnimCurve::kTangentPlateau, HFnAnimCurve::kTangentPlateau, HFnAnimCurve::kTangentFixed, true,
         kCubic, YFCURVE_TANGEANT_AUTO, kSmooth},
        // slopes: one for both sides when locked and equal, else broken
        {HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed, true, kCubic,
         YFCURVE_TANGEANT_USER, kSlope},
        {HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed, false, kCubic,
         YFCURVE_TANGEANT_USER_BREAK, kSlope},
        {HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed, true, kCubic,
         YFCURVE_TANGEANT_USER_BREAK, kSlope},
        {HFnAnimCurve::kTangentFlat, HFnAnimCurve::kTangentFlat, HFnAnimCurve::kTangentFixed, true, kCubic,
         YFCURVE_TANGEANT_USER, kZero},
        // clamped keeps its slopes however close the next value is
        {HFnAnimCurve::kTangentClamped, HFnAnimCurve::kTangentClamped, HFnAnimCurve::kTangentFixed, true,
         kCubic, YFCURVE_TANGEANT_USER, kSlope},
        // a line only where both of its ends are linear; a linear key takes no auto value there
        {HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear, true,
         YFCURVE_INTERPOLATION_LINEAR, YFCURVE_TANGEANT_AUTO, kSlope},
        {HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentFixed, true,
         kCubic, YFCURVE_TANGEANT_AUTO, kHundred},
        // a plain constant key: its constant mode shares the flag bit of the auto tangent mode
        {HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentStep, HFnAnimCurve::kTangentFixed, true,
         YFCURVE_INTERPOLATION_CONSTANT, 0, kZero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "in " << int(c.in) << " out " << int(c.out) << " next "
                                        << int(c.nextIn) << " locked " << c.locked);
        // key 1 is under test, after a fixed key 0
        HFnAnimCurve host = MakeCurve({{0.0, 1.0}, {1.0, 3.0}, {2.0, 3.0005}});
        SetTypes(host, 0, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed);
        host.setTangentsLocked(0, true);
        SetTypes(host, 1, c.in, c.out);
        SetTypes(host, 2, c.nextIn, HFnAnimCurve::kTangentFixed);
        host.setTangentsLocked(1, c.locked);
        double x, y, nx, ny;
        host.getTangent(1, x, y, false);
        host.getTangent(2, nx, ny, true);
        const float hostSlope = float(y / (std::fabs(x) <= 2.220446049250313e-16 ? 1.0 : x));
        const float right = c.right == kSlope ? hostSlope : c.right == kHundred ? 100.0f : 0.0f;

        YFCurve* curve = YFCurveCreate();
        m_export.SetFCurve(host, *curve, false, 1.0);
        ASSERT_EQ(curve->KeyGetCount(), 3);
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(1).GetSecondDouble(), 1.0);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 3.0f);
        EXPECT_EQ(curve->KeyGetInterpolation(1), c.interpolation);
        EXPECT_EQ(curve->KeyGetTangeantMode(1), c.tangentMode);
        if (c.right == kSmooth)
            EXPECT_NEAR(curve->KeyGetDataFloat(1, eRIGHT_SLOPE), 0.0f, 1e-4);
        else
            EXPECT_FLOAT_EQ(curve->KeyGetDataFloat(1, eRIGHT_SLOPE), right);
        // the curve's slopes at key 1 are the host's
        if (c.interpolation == kCubic)
        {
            EXPECT_NEAR(curve->KeyGetRightDerivative(1), hostSlope, 1e-5);
            double ix, iy;
            host.getTangent(1, ix, iy, true);
            EXPECT_NEAR(curve->KeyGetLeftDerivative(1), iy / ix, 1e-5);
        }
        // the next key's fixed in tangent is its left slope
        EXPECT_FLOAT_EQ(curve->KeyGetDataFloat(1, eNEXT_LEFT_SLOPE), float(ny / nx));
        if (c.out == HFnAnimCurve::kTangentStep)
        {
            EXPECT_EQ(curve->KeyGetConstantMode(1), 0u);
        }
        curve->Destroy();
    }
}

TEST_F(RyxSornExportCurveTest, LeftSideVerticalTangentsAndFactor)
{
    // rotation: radians 0 and pi become degrees, slopes scaled alike; a vertical tangent's slope is y
    HFnAnimCurve host = MakeCurve({{0.0, 0.0}, {1.0, M_PI}});
    host.setTangent(0, 0.0, 0.5, false);
    host.setTangent(1, 1.0, 0.25, true);
    SetTypes(host, 0, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed);
    SetTypes(host, 1, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed);
    YFCurve* curve = YFCurveCreate();
    const double factor = 57.29577951308232;
    m_export.SetFCurve(host, *curve, false, factor);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 0.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 180.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetDataFloat(0, eRIGHT_SLOPE), float(0.5 * factor));
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), float(0.25 * factor));
    // the last key's next-left slope is 0
    EXPECT_FLOAT_EQ(curve->KeyGetDataFloat(1, eNEXT_LEFT_SLOPE), 0.0f);
    curve->Destroy();

    // the left-side effects of the in-tangent types on the middle key
    // (the auto values of in types 2 and 4 become slopes the curve computes from its neighbours)
    enum Left
    {
        kHostSlope,
        kZero,
    };
    const std::pair<HFnAnimCurve::TangentType, Left> cases[] = {
        {HFnAnimCurve::kTangentFixed, kHostSlope}, {HFnAnimCurve::kTangentClamped, kHostSlope},
        {HFnAnimCurve::kTangentFlat, kZero},
        {HFnAnimCurve::kTangentStep, kZero},
        {HFnAnimCurve::kTangentGlobal, kHostSlope}};
    for (const auto& [in, left] : cases)
    {
        // key 0 is an auto key, so that key 1's left auto value has a place
        HFnAnimCurve three = MakeCurve({{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}});
        SetTypes(three, 0, HFnAnimCurve::kTangentSmooth, HFnAnimCurve::kTangentSmooth);
        SetTypes(three, 1, in, HFnAnimCurve::kTangentFixed);
        SetTypes(three, 2, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed);
        double x, y;
        three.getTangent(1, x, y, true);
        const float expected = left == kHostSlope ? float(y / x) : 0.0f;
        YFCurve* out = YFCurveCreate();
        m_export.SetFCurve(three, *out, false, 1.0);
        EXPECT_FLOAT_EQ(out->KeyGetDataFloat(0, eNEXT_LEFT_SLOPE), expected) << int(in);
        out->Destroy();
    }
}

TEST_F(RyxSornExportCurveTest, ClampedLastKeyAndWeights)
{
    // the last key has no segment: cubic, however close to the key before
    for (const auto& [value, interpolation] :
         {std::pair{0.0004, YFCURVE_INTERPOLATION_CUBIC}, std::pair{0.3, YFCURVE_INTERPOLATION_CUBIC}})
    {
        HFnAnimCurve host = MakeCurve({{0.0, 5.0}, {1.0, value}});
        SetTypes(host, 1, HFnAnimCurve::kTangentClamped, HFnAnimCurve::kTangentClamped);
        YFCurve* curve = YFCurveCreate();
        m_export.SetFCurve(host, *curve, false, 1.0);
        EXPECT_EQ(curve->KeyGetInterpolation(1), unsigned(interpolation)) << value;
        curve->Destroy();
    }

    // a weighted curve: every key's right weight comes from its own out tangent, the last gets 0.33
    HFnAnimCurve host = MakeCurve({{0.0, 0.0}, {1.0, 1.0}, {3.0, 2.0}});
    host.setIsWeighted(true);
    host.setTangent(0, 0.6, 0.0, false);
    host.setTangent(1, 0.3, 0.0, true);
    host.setTangent(1, 1.2, 0.0, false);
    host.setOutTangentType(1, HFnAnimCurve::kTangentFlat);
    host.setTangent(2, 0.9, 0.0, true);
    SetTypes(host, 0, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFixed);
    SetTypes(host, 1, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFlat);
    SetTypes(host, 2, HFnAnimCurve::kTangentFixed, HFnAnimCurve::kTangentFlat);
    double flatX, flatY;
    host.getTangent(1, flatX, flatY, false);
    YFCurve* curve = YFCurveCreate();
    m_export.SetFCurve(host, *curve, false, 1.0);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_NEAR(curve->KeyGetRightTangeantWeight(0), 0.6 / 3.0, 1e-3);
    EXPECT_NEAR(curve->KeyGetRightTangeantWeight(1), flatX / 6.0, 1e-3) << "a flat key's own weight";
    EXPECT_NEAR(curve->KeyGetLeftTangeantWeight(1), 0.3 / 3.0, 1e-3);
    EXPECT_NEAR(curve->KeyGetLeftTangeantWeight(2), 0.9 / 6.0, 1e-3);
    curve->Destroy();
}

TEST_F(RyxSornExportCurveTest, Sampling)
{
    struct Case
    {
        double rate;
        int keys;
    };
    // a rate that is no rate counts as 30 frames per second
    const Case cases[] = {{30.0, 16}, {10.0, 6}, {0.0, 16}, {-5.0, 16}, {std::numeric_limits<double>::quiet_NaN(), 16},
                          {std::numeric_limits<double>::infinity(), 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        RyxSornUserParams::Instance()->SetResamplingRate(c.rate, false);
        HFnAnimCurve host = MakeCurve({{0.5, 0.0}, {1.0, 15.0}});
        // a slow in tangent forces sampling, whatever the caller asks
        SetTypes(host, 1, HFnAnimCurve::kTangentSlow, HFnAnimCurve::kTangentLinear);
        SetTypes(host, 0, HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear);
        YFCurve* curve = YFCurveCreate();
        m_export.SetFCurve(host, *curve, false, 2.0);
        ASSERT_EQ(curve->KeyGetCount(), c.keys);
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(0).GetSecondDouble(), 0.5);
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(c.keys - 1).GetSecondDouble(), 1.0);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(c.keys - 1), 30.0f);
        for (int i = 0; i < c.keys; ++i)
        {
            EXPECT_EQ(curve->KeyGetInterpolation(i), unsigned(YFCURVE_INTERPOLATION_CUBIC));
            EXPECT_EQ(curve->KeyGetTangeantMode(i), unsigned(YFCURVE_TANGEANT_AUTO));
        }
        curve->Destroy();
    }

    // the samples run from the one at or before the first key (before 0 too) to the first at or
    // after the last: a curve shorter than the period gets the two about it, not none
    RyxSornUserParams::Instance()->SetResamplingRate(10.0, false);
    const struct
    {
        double from, to;
        int keys;
        double first, last;
    } spans[] = {{0.25, 0.45, 4, 0.2, 0.5}, {0.21, 0.25, 2, 0.2, 0.3}, {-0.25, -0.05, 4, -0.3, 0.0}, {0.3, 0.3, 1, 0.3, 0.3}};
    for (const auto& span : spans)
    {
        SCOPED_TRACE(span.from);
        HFnAnimCurve host = MakeCurve(span.from == span.to ? std::vector<std::pair<double, double>>{{span.from, 2.0}}
                                                           : std::vector<std::pair<double, double>>{{span.from, 0.0}, {span.to, 1.0}});
        SetTypes(host, 0, HFnAnimCurve::kTangentSlow, HFnAnimCurve::kTangentSlow);
        YFCurve* curve = YFCurveCreate();
        m_export.SetFCurve(host, *curve, false, 1.0);
        ASSERT_EQ(curve->KeyGetCount(), span.keys);
        EXPECT_NEAR(curve->KeyGetTime(0).GetSecondDouble(), span.first, 1e-9);
        EXPECT_NEAR(curve->KeyGetTime(span.keys - 1).GetSecondDouble(), span.last, 1e-9);
        curve->Destroy();
    }
}

TEST_F(RyxSornExportCurveTest, ConstantKeyReductionKeepsFirstAndLast)
{
    HFnAnimCurve host = MakeCurve({{0.0, 5.0}, {1.0, 5.0}, {2.0, 5.0}, {3.0, 5.0}});
    for (unsigned i = 0; i < 4; ++i)
        SetTypes(host, i, HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear);
    for (const auto& [reduce, keys] : {std::pair{false, 4}, std::pair{true, 2}})
    {
        RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, reduce);
        YFCurve* curve = YFCurveCreate();
        m_export.SetFCurve(host, *curve, false, 1.0);
        ASSERT_EQ(curve->KeyGetCount(), keys) << reduce;
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(keys - 1).GetSecondDouble(), 3.0);
        curve->Destroy();
    }
}

} // namespace
