// Animation curves on plugs: tangents of every type, evaluation, curves driving plugs; time and units.
#include "sornapi/tests/scenetest.h"

#include <cmath>

namespace
{
using Curves = SceneTest;
using T = HFnAnimCurve::TangentType;

// Keys (0 s, 0), (1 s, 2), (3 s, 1), all of one tangent type, on a fresh curve.
HFnAnimCurve threeKeys(T type)
{
    HFnAnimCurve curve;
    curve.create(HFnAnimCurve::kAnimCurveTU);
    curve.addKey(HTime(0.0, HTime::kSeconds), 0.0, type, type);
    curve.addKey(HTime(3.0, HTime::kSeconds), 1.0, type, type); // keys sort by time
    curve.addKey(HTime(24.0, HTime::kFilm), 2.0, type, type);
    return curve;
}

TEST_F(Curves, EveryTangentTypeGivesItsTangentsAndShape)
{
    struct Case
    {
        T type;
        double inX, inY, outX, outY; // key 1's tangents
        double firstOutY;            // key 0's out tangent (x is 1)
        double at05;                 // the value half way between keys 0 and 1
    };
    // smooth: the slope between the neighbours, 1/3 at key 1, one-sided (2) at key 0
    const double smooth = 0.125 * 2 + 0.5 * 2 - 0.125 * (1.0 / 3.0);
    const Case cases[] = {
        {HFnAnimCurve::kTangentGlobal, 1, 1.0 / 3, 2, 2.0 / 3, 2, smooth},
        {HFnAnimCurve::kTangentLinear, 1, 2, 2, -1, 2, 1.0},
        {HFnAnimCurve::kTangentFlat, 1, 0, 2, 0, 0, 1.0},
        {HFnAnimCurve::kTangentSmooth, 1, 1.0 / 3, 2, 2.0 / 3, 2, smooth},
        {HFnAnimCurve::kTangentStep, 1, 0, 2, 0, 0, 0.0},
        {HFnAnimCurve::kTangentSlow, 1, 1.0 / 3, 2, 2.0 / 3, 2, smooth},
        {HFnAnimCurve::kTangentFast, 1, 1.0 / 3, 2, 2.0 / 3, 2, smooth},
        // key 1 is a peak: flat there
        {HFnAnimCurve::kTangentClamped, 1, 0, 2, 0, 2, 0.125 * 2 + 0.5 * 2},
        {HFnAnimCurve::kTangentPlateau, 1, 1.0 / 3, 2, 2.0 / 3, 2, smooth},
    };
    for (const Case& c : cases)
    {
        HFnAnimCurve curve = threeKeys(c.type);
        ASSERT_EQ(curve.numKeys(), 3u);
        EXPECT_EQ(curve.time(1).as(HTime::kSeconds), 1.0);
        EXPECT_EQ(curve.inTangentType(1), c.type);
        double x = 0;
        double y = 0;
        ASSERT_TRUE(curve.getTangent(1, x, y, true));
        EXPECT_NEAR(x, c.inX, 1e-15) << c.type;
        EXPECT_NEAR(y, c.inY, 1e-15) << c.type;
        ASSERT_TRUE(curve.getTangent(1, x, y, false));
        EXPECT_NEAR(x, c.outX, 1e-15) << c.type;
        EXPECT_NEAR(y, c.outY, 1e-15) << c.type;
        ASSERT_TRUE(curve.getTangent(0, x, y, false));
        EXPECT_EQ(x, 1.0) << c.type;
        EXPECT_NEAR(y, c.firstOutY, 1e-15) << c.type;
        EXPECT_NEAR(curve.evaluate(HTime(0.5, HTime::kSeconds)), c.at05, 1e-15) << c.type;
        // keys hold their values; outside the keys the end values hold
        EXPECT_EQ(curve.evaluate(HTime(1.0, HTime::kSeconds)), 2.0);
        EXPECT_EQ(curve.evaluate(HTime(-5.0, HTime::kSeconds)), 0.0);
        EXPECT_EQ(curve.evaluate(HTime(9.0, HTime::kSeconds)), 1.0);
    }
    // the last key's out tangent spans the interval before it
    HFnAnimCurve curve = threeKeys(HFnAnimCurve::kTangentLinear);
    float fx = 0;
    float fy = 0;
    ASSERT_TRUE(curve.getTangent(2, fx, fy, false));
    EXPECT_EQ(fx, 2.0f);
    EXPECT_EQ(fy, -1.0f);
    EXPECT_FALSE(curve.getTangent(3, fx, fy, false));
    // a step holds its value up to the next key
    EXPECT_EQ(threeKeys(HFnAnimCurve::kTangentStep).evaluate(HTime(0.999, HTime::kSeconds)), 0.0);
}

TEST_F(Curves, FixedTangentsKeepWhatTheyWereGiven)
{
    HFnAnimCurve curve;
    curve.create(HFnAnimCurve::kAnimCurveTU);
    curve.addKey(HTime(0.0, HTime::kSeconds), 0.0, HFnAnimCurve::kTangentFlat, HFnAnimCurve::kTangentFlat);
    curve.addKey(HTime(1.0, HTime::kSeconds), 1.0, HFnAnimCurve::kTangentFlat, HFnAnimCurve::kTangentFlat);
    ASSERT_TRUE(curve.setTangent(0, 2.0, 0.0, false));
    ASSERT_TRUE(curve.setTangent(1, 2.0, 0.0, true));
    EXPECT_EQ(curve.outTangentType(0), HFnAnimCurve::kTangentFixed);
    double x = 0;
    double y = 0;
    curve.getTangent(0, x, y, false);
    EXPECT_EQ(x, 2.0);
    // unweighted only the slope counts: flat either way, so the flat cubic
    const double u = 0.34375;
    EXPECT_NEAR(curve.evaluate(HTime(u, HTime::kSeconds)), 3 * u * u - 2 * u * u * u, 1e-15);
    // weighted, handles of two thirds of the span: time 2u - 3u^2 + 2u^3 gives value 3u^2 - 2u^3, so at
    // u = 1/4 the time 0.34375 has the value 0.15625
    ASSERT_TRUE(curve.setIsWeighted(true));
    EXPECT_TRUE(curve.isWeighted());
    EXPECT_NEAR(curve.evaluate(HTime(u, HTime::kSeconds)), 0.15625, 1e-12);
    // a handle longer than the span is cut to it: time 3u(1-u)^2 + u^3 at u = 1/2 is 1/2 (where the time
    // stands still, so the parameter is found only to the cube root of the time's precision)
    curve.setTangent(0, 6.0, 0.0, false);
    curve.setTangent(1, 6.0, 0.0, true);
    EXPECT_NEAR(curve.evaluate(HTime(0.5, HTime::kSeconds)), 0.5, 1e-5);
    EXPECT_FALSE(curve.setTangent(0, NAN, 0.0, false));

    // locks are flags; a key at an existing time replaces it; removing keys
    EXPECT_TRUE(curve.tangentsLocked(0));
    ASSERT_TRUE(curve.setTangentsLocked(0, false));
    ASSERT_TRUE(curve.setWeightsLocked(1, false));
    EXPECT_FALSE(curve.tangentsLocked(0));
    EXPECT_FALSE(curve.weightsLocked(1));
    EXPECT_EQ(curve.addKey(HTime(1.0, HTime::kSeconds), 5.0), 1u);
    EXPECT_EQ(curve.numKeys(), 2u);
    EXPECT_EQ(curve.value(1), 5.0);
    HStatus status;
    curve.addKey(HTime(0.5, HTime::kSeconds), 1.0, static_cast<T>(10), HFnAnimCurve::kTangentFlat, &status);
    EXPECT_FALSE(status);
    ASSERT_TRUE(curve.remove(0));
    EXPECT_FALSE(curve.remove(1));
    EXPECT_EQ(curve.numKeys(), 1u);
}

// Before the first key and after the last a curve goes on as its infinities say: the keys (0 s, 0),
// (1 s, 2), (3 s, 1) of linear tangents, whose end slopes are 2 and -1/2, span 3 s.
TEST_F(Curves, InfinitiesGoOnBeforeAndAfterTheKeys)
{
    struct Case
    {
        HFnAnimCurve::InfinityType type;
        double before;      // at -1 s
        double after;       // at 4 s
        double cycleStarts; // at 6 s, where a cycle after the keys starts again
    };
    const Case cases[] = {
        {HFnAnimCurve::kConstant, 0.0, 1.0, 1.0},      {HFnAnimCurve::kLinear, -2.0, 0.5, -0.5},
        {HFnAnimCurve::kCycle, 1.5, 2.0, 0.0},         // -1 s is 2 s, 4 s is 1 s
        {HFnAnimCurve::kCycleRelative, 0.5, 3.0, 2.0}, // moved by 1 a cycle
        {HFnAnimCurve::kOscillate, 2.0, 1.5, 0.0},     // -1 s is 1 s, 4 s is 2 s
    };
    for (const Case& c : cases)
    {
        HFnAnimCurve curve = threeKeys(HFnAnimCurve::kTangentLinear);
        ASSERT_TRUE(curve.setPreInfinityType(c.type));
        ASSERT_TRUE(curve.setPostInfinityType(c.type));
        EXPECT_EQ(curve.preInfinityType(), c.type);
        EXPECT_NEAR(curve.evaluate(HTime(-1.0, HTime::kSeconds)), c.before, 1e-12) << c.type;
        EXPECT_NEAR(curve.evaluate(HTime(4.0, HTime::kSeconds)), c.after, 1e-12) << c.type;
        EXPECT_NEAR(curve.evaluate(HTime(6.0, HTime::kSeconds)), c.cycleStarts, 1e-12) << c.type;
        // inside the keys nothing changes
        EXPECT_EQ(curve.evaluate(HTime(1.0, HTime::kSeconds)), 2.0);
    }
    HFnAnimCurve curve = threeKeys(HFnAnimCurve::kTangentLinear);
    EXPECT_FALSE(curve.setPostInfinityType(HFnAnimCurve::InfinityType(5)));
    // the scene text keeps them
    load("curve c -type 3 -pre 4 -post 3\nkey c 0 0\nkey c 1 2\n");
    EXPECT_NE(listing().find("curve c -type 3 -pre 4 -post 3\n"), std::string::npos) << listing();
    std::string error;
    EXPECT_FALSE(HSceneFile::load("curve d -post 5\n", error));
    EXPECT_NE(error.find("infinities run from 0 to 4"), std::string::npos) << error;
}

TEST_F(Curves, CurvesDrivePlugsAtTheCurrentTime)
{
    load("node transform cube\nattr cube userA double\nattr cube mode enum -field low 0 -field high 1\n");
    struct Case
    {
        const char* plug;
        HFnAnimCurve::AnimCurveType type;
        const char* curveName;
    };
    const Case cases[] = {{"cube.rotateX", HFnAnimCurve::kAnimCurveTA, "cube_rotateX"},
                          {"cube.tx", HFnAnimCurve::kAnimCurveTL, "cube_translateX"},
                          {"cube.userA", HFnAnimCurve::kAnimCurveTU, "cube_userA"},
                          {"cube.mode", HFnAnimCurve::kAnimCurveTU, "cube_mode"}};
    for (const Case& c : cases)
    {
        HFnAnimCurve curve;
        HStatus status;
        curve.create(plug(c.plug), &status);
        ASSERT_TRUE(status) << c.plug;
        EXPECT_EQ(curve.animCurveType(), c.type);
        EXPECT_EQ(curve.name().str(), c.curveName);
        curve.addKey(HTime(1.0, HTime::kFilm), 1.0, HFnAnimCurve::kTangentLinear,
                     HFnAnimCurve::kTangentLinear);
        curve.addKey(HTime(11.0, HTime::kFilm), 11.0, HFnAnimCurve::kTangentLinear,
                     HFnAnimCurve::kTangentLinear);
        HFnAnimCurve(plug(c.plug)).create(plug(c.plug), &status);
        EXPECT_FALSE(status) << c.plug; // already driven
        HFnAnimCurve found(plug(c.plug), &status);
        ASSERT_TRUE(status);
        EXPECT_EQ(found.object(), curve.object());
    }
    HStatus status;
    HFnAnimCurve(plug("cube.ty"), &status);
    EXPECT_FALSE(status);
    ASSERT_TRUE(HAnimControl::setCurrentTime(HTime(6.0, HTime::kFilm)));
    EXPECT_NEAR(plug("cube.tx").asDouble(), 6.0, 1e-14);
    EXPECT_NEAR(HFnTransform(object("cube")).translation(HSpace::kTransform).x, 6.0, 1e-14);
    HValue value;
    ASSERT_TRUE(run("getAttr cube.userA", &value));
    EXPECT_NEAR(value.texts().empty() ? 0.0 : std::stod(value.texts().front()), 6.0, 1e-14);
    // a curve made on its own drives nothing and is named after its kind
    HFnAnimCurve loose;
    loose.create(HFnAnimCurve::kAnimCurveUU);
    EXPECT_EQ(loose.name().str(), "animCurve1");
    loose.create(static_cast<HFnAnimCurve::AnimCurveType>(9), &status);
    EXPECT_FALSE(status);
    HFnAnimCurve notACurve(object("cube"), &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(notACurve.numKeys(&status), 0u);
    EXPECT_FALSE(status);
}

TEST_F(Curves, TimesAndUnitsConvertByTheHostsTables)
{
    struct Case
    {
        HTime::Unit unit;
        double perSecond;
    };
    const Case cases[] = {{HTime::kHours, 1.0 / 3600},  {HTime::kMinutes, 1.0 / 60}, {HTime::kSeconds, 1},
                          {HTime::kMilliseconds, 1000}, {HTime::kGames, 15},         {HTime::kFilm, 24},
                          {HTime::kPALFrame, 25},       {HTime::kNTSCFrame, 30},     {HTime::kShowScan, 48},
                          {HTime::kPALField, 50},       {HTime::kNTSCField, 60}};
    for (const Case& c : cases)
        EXPECT_NEAR(HTime(2.0, HTime::kSeconds).as(c.unit), 2 * c.perSecond, 1e-12) << c.unit;
    EXPECT_EQ(HTime(15.0, HTime::kFilm).as(HTime::kSeconds), 0.625);
    EXPECT_EQ(HTime(7.0, HTime::kNTSCFrame).as(HTime::kNTSCFrame), 7.0); // no round trip through seconds
    HTime time(12.0, HTime::kFilm);
    ASSERT_TRUE(time.setUnit(HTime::kPALField));
    EXPECT_EQ(time.value(), 25.0);
    EXPECT_TRUE(time == HTime(0.5, HTime::kSeconds));
    EXPECT_EQ(HTime::uiUnit(), HTime::kFilm);
    EXPECT_EQ(HTime(3.0).unit(), HTime::kFilm);
    EXPECT_EQ(HTime::setUIUnit(HTime::kLast), HStatus::kInvalidParameter);
    ASSERT_TRUE(HTime::setUIUnit(HTime::kNTSCFrame));
    EXPECT_EQ(HTime().unit(), HTime::kNTSCFrame);

    EXPECT_EQ(HAngle::internalUnit(), HAngle::kRadians);
    EXPECT_EQ(HAngle::uiUnit(), HAngle::kDegrees);
    EXPECT_NEAR(HAngle(180.0, HAngle::kDegrees).as(HAngle::kRadians), 3.141592653589793, 1e-15);
    EXPECT_NEAR(HAngle(1.0, HAngle::kDegrees).as(HAngle::kAngMinutes), 60.0, 1e-12);
    const double centimetres[] = {1, 2.54, 30.48, 91.44, 160934.4, 0.1, 1, 100000, 100};
    for (int unit = HDistance::kInches; unit < HDistance::kLast; ++unit)
        EXPECT_NEAR(HDistance(1.0, static_cast<HDistance::Unit>(unit)).as(HDistance::kCentimeters),
                    centimetres[unit], 1e-9)
            << unit;
    EXPECT_EQ(HDistance::uiUnit(), HDistance::kCentimeters);
    ASSERT_TRUE(HDistance::setUIUnit(HDistance::kMeters));
    EXPECT_EQ(HDistance::uiUnit(), 8);
    EXPECT_FALSE(HDistance::setUIUnit(HDistance::kInvalid));

    EXPECT_EQ(HAnimControl::minTime().as(HTime::kFilm), 1.0);
    EXPECT_EQ(HAnimControl::maxTime().as(HTime::kFilm), 24.0);
    ASSERT_TRUE(HAnimControl::setMaxTime(HTime(2.0, HTime::kSeconds)));
    EXPECT_EQ(HAnimControl::maxTime().as(HTime::kSeconds), 2.0);
    EXPECT_FALSE(HAnimControl::setMinTime(HTime(NAN, HTime::kSeconds)));
    // a new scene brings back every default
    host().resetSession();
    EXPECT_EQ(HTime::uiUnit(), HTime::kFilm);
    EXPECT_EQ(HAnimControl::maxTime().as(HTime::kFilm), 24.0);
}
} // namespace
