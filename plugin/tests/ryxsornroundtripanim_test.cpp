// Animation through the plug-in and back: keys of every tangent type at 24 and 30 frames per second,
// rotation orders, animated lights and cameras, and the take a file of one take holds. Each scene
// is exported, imported into a new session, compared with what was built, then exported and
// imported once more, which must change nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Times (seconds) on whole frames at 30 per second, between and on the keys at 0.5, 1 and 2 s.
const std::vector<double> kAnimTripTimes = {0.5, 0.6, 0.8, 1.0, 1.2, 1.5, 1.8, 2.0};

// A curve of three keys at 0.5, 1 and 2 s on a plug; keyOptions[i] follows key i's value.
std::string AnimTripCurve(const std::string& name, const std::string& plug, int type, const double (&values)[3],
                          const std::vector<std::string>& keyOptions, const std::string& curveOptions = "")
{
    static const double kTimes[3] = {0.5, 1.0, 2.0};
    std::string text = "curve " + name + " -type " + std::to_string(type) + curveOptions + "\n";
    for (int i = 0; i < 3; ++i)
    {
        std::ostringstream key;
        key << "key " << name << ' ' << kTimes[i] << ' ' << values[i] << ' ' << keyOptions[std::size_t(i)] << '\n';
        text += key.str();
    }
    return text + "connect " + name + ".output " + plug + "\n";
}

// A transform with a curve of each tangent type on its nine channels, and a weighted curve with
// fixed handles on a second transform; frames in the unit given (6: 24 per second, 8: 30).
std::string AnimTripTangentScene(int timeUnit, double framesPerSecond)
{
    const std::string start = std::to_string(int(0.5 * framesPerSecond));
    const std::string stop = std::to_string(int(2.0 * framesPerSecond));
    const std::string all[4] = {"", "-in 1 -out 1", "-in 2 -out 2", "-in 3 -out 3"};
    std::string text = "units -time " + std::to_string(timeUnit) + "\nplayback " + start + " " + stop +
                       "\ncurrentTime " + start + "\nnode transform box\nnode transform heavy\n";
    // the host's default type, never set on any key
    text += AnimTripCurve("boxTX", "|box.translateX", 1, {0, 2, -1}, {"", "", ""});
    // fixed: slopes 3/s, then -2/s broken against 1/s, then flat
    text += AnimTripCurve("boxTY", "|box.translateY", 1, {0, 1, 4},
                          {"-in 1 -out 1 -inTangent 0.5 1.5 -outTangent 0.5 1.5",
                           "-in 1 -out 1 -inTangent 0.25 -0.5 -outTangent 0.5 0.5 -tangentsLocked 0",
                           "-in 1 -out 1 -inTangent 1 0 -outTangent 1 0"});
    text += AnimTripCurve("boxTZ", "|box.translateZ", 1, {1, 3, 2}, {all[2], all[2], all[2]});
    // rotations in radians: fixed at 3 rad/s, smooth, step
    text += AnimTripCurve("boxRX", "|box.rotateX", 0, {0, 0.5, 0.25},
                          {"-in 1 -out 1 -inTangent 0.1 0.3 -outTangent 0.1 0.3", "-in 1 -out 1 -inTangent 0.1 -0.1 "
                           "-outTangent 0.1 -0.1", "-in 1 -out 1 -inTangent 1 3 -outTangent 1 3"});
    text += AnimTripCurve("boxRY", "|box.rotateY", 0, {0.1, -0.4, 0.3}, {"-in 4 -out 4", "-in 4 -out 4", "-in 4 -out 4"});
    text += AnimTripCurve("boxRZ", "|box.rotateZ", 0, {0, 1, 0.5}, {"-in 5 -out 5", "-in 5 -out 5", "-in 5 -out 5"});
    text += AnimTripCurve("boxSX", "|box.scaleX", 3, {1, 2, 2}, {"-in 8 -out 8", "-in 8 -out 8", "-in 8 -out 8"});
    text += AnimTripCurve("boxSY", "|box.scaleY", 3, {1, 0.5, 3}, {all[3], all[3], all[3]});
    // default type before and after a fixed key
    text += AnimTripCurve("boxSZ", "|box.scaleZ", 3, {1, 1.5, 0.5},
                          {"", "-in 1 -out 1 -inTangent 0.5 1 -outTangent 0.5 1", ""});
    // slow, fast and plateau: sampled at the export rate or drawn as smooth
    text += AnimTripCurve("heavyTX", "|heavy.translateX", 1, {0, 5, 1}, {"-in 6 -out 6", "-in 6 -out 6", "-in 6 -out 6"});
    text += AnimTripCurve("heavyTY", "|heavy.translateY", 1, {0, 5, 1}, {"-in 7 -out 7", "-in 7 -out 7", "-in 7 -out 7"});
    text += AnimTripCurve("heavyTZ", "|heavy.translateZ", 1, {2, -1, 1}, {"-in 9 -out 9", "-in 9 -out 9", "-in 9 -out 9"});
    // weighted handles, broken on the middle key; their weights (length / (3 x span)) 1/9 and 2/9
    // lie on the steps of 1/9999 in which curves keep them
    text += AnimTripCurve("heavyRX", "|heavy.rotateX", 0, {0, 1, 0.5},
                          {"-in 1 -out 1 -inTangent 0.3 0.2 -outTangent 0.16666666666666666 0.4",
                           "-in 1 -out 1 -inTangent 0.3333333333333333 0.3 -outTangent 0.3333333333333333 -0.3 "
                           "-tangentsLocked 0",
                           "-in 1 -out 1 -inTangent 0.6666666666666666 0.1 -outTangent 0.3 0.1"},
                          " -weighted");
    return text;
}
} // namespace

// Keys of each tangent type come back with the values they had, in the frame rate they were made in.
TEST_F(RyxSornRoundTripTest, TangentTypesAndFrameRates)
{
    const struct
    {
        int unit;
        double rate;
    } rates[] = {{6, 24.0}, {8, 30.0}};
    for (const auto& rate : rates)
    {
        SCOPED_TRACE(rate.rate);
        const RoundTripResult trip = RoundTrip(AnimTripTangentScene(rate.unit, rate.rate), kAnimTripTimes);
        EXPECT_EQ(trip.original.curves.size(), 13u);
        ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
        // the time unit, and the playback range in it ("playback 15 60" at 30 per second)
        for (const char* line : {"units ", "playback "})
            EXPECT_EQ(RoundTripLines(trip.first.listing, line), RoundTripLines(trip.original.listing, line));
    }
}

namespace
{
// Lights, a camera and a plain transform turned in several rotation orders, some channels
// animated.
const char kAnimTripRigScene[] = "units -time 8\n"
                                 "playback 15 60\n"
                                 "currentTime 15\n"
                                 "node transform spot\n"
                                 "node spotLight spotShape -parent |spot\n"
                                 "set |spot.translate 1 2 3\n"
                                 "set |spot.rotate 0.3 0.5 0.1\n"
                                 "set |spot.rotateOrder 2\n"
                                 "node transform bulb\n"
                                 "node pointLight bulbShape -parent |bulb\n"
                                 "set |bulb.rotate 0.2 0 0.4\n"
                                 "set |bulb.rotateOrder 4\n"
                                 "node transform sun\n"
                                 "node directionalLight sunShape -parent |sun\n"
                                 "set |sun.rotate -0.7 0.2 0.1\n"
                                 "set |sun.rotateOrder 5\n"
                                 "node transform cam\n"
                                 "node camera camShape -parent |cam\n"
                                 "set |cam.translate 0 5 20\n"
                                 "set |cam.rotate 0.1 0.6 -0.2\n"
                                 "set |cam.rotateOrder 1\n"
                                 "node transform lens\n"
                                 "node camera lensShape -parent |lens\n"
                                 "set |lens|lensShape.filmFit 2\n"
                                 "node transform turned\n"
                                 "set |turned.rotate 0.4 -0.3 0.2\n"
                                 "set |turned.rotateOrder 5\n";

std::string AnimTripRigCurves()
{
    const std::string plain[3] = {"", "", ""};
    return AnimTripCurve("spotIntensity", "|spot|spotShape.intensity", 3, {1, 2.5, 0.5}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("spotRed", "|spot|spotShape.colorR", 3, {1, 0.2, 0.6}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("spotCone", "|spot|spotShape.coneAngle", 0, {0.5, 0.9, 0.7}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("spotTurn", "|spot.rotateY", 0, {0.5, 1.2, 0.8}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("bulbIntensity", "|bulb|bulbShape.intensity", 3, {0.5, 1, 2}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("bulbBlue", "|bulb|bulbShape.colorB", 3, {1, 0, 0.5}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("camLens", "|cam|camShape.focalLength", 3, {50, 35, 70}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("lensLens", "|lens|lensShape.focalLength", 3, {50, 85, 28}, {plain[0], plain[1], plain[2]}) +
           AnimTripCurve("turnedZ", "|turned.rotateZ", 0, {0.2, -0.5, 1}, {plain[0], plain[1], plain[2]});
}

// The name the import gave the camera shape under a transform ("|cam" -> "camera1Shape").
std::string AnimTripCameraShape(const std::string& listing, const std::string& transform)
{
    for (const std::string& line : RoundTripLines(listing, "node camera "))
        if (line.ends_with(" -parent " + transform)) return line.substr(12, line.find(' ', 12) - 12);
    return "";
}
} // namespace

// Transforms, lights and cameras keep their orientation in every rotation order, animated or not,
// and the animated channels of light and camera shapes (colour, intensity, cone angle, focal
// length) come back as they were.
TEST_F(RyxSornRoundTripTest, RotationOrdersLightsAndCameras)
{
    const RoundTripResult trip = RoundTrip(kAnimTripRigScene + AnimTripRigCurves(), kAnimTripTimes);
    ASSERT_EQ(trip.original.curves.size(), 9u);
    // the import names the cameras' shapes its own way
    RoundTripCurves expected = trip.original.curves;
    for (const char* camera : {"cam", "lens"})
    {
        const std::string plug = "|" + std::string(camera) + "|" + camera + "Shape.focalLength";
        const std::string shape = AnimTripCameraShape(trip.first.listing, "|" + std::string(camera));
        expected["|" + std::string(camera) + "|" + shape + ".focalLength"] = expected[plug];
        expected.erase(plug);
        // the value under the curve is the one the camera had when it was exported (50 at 0.5 s),
        // whether the film fits horizontally or vertically
        const std::vector<std::string> stored =
            RoundTripLines(trip.first.listing, "set |" + std::string(camera) + "|" + shape + ".focalLength ");
        ASSERT_EQ(stored.size(), 1u) << camera;
        EXPECT_NEAR(std::stod(stored[0].substr(stored[0].rfind(' ') + 1)), 50.0, 50e-6) << camera;
    }
    ExpectCurvesNear(expected, trip.first.curves, "first trip", true);
    // at the current time, which the import also keeps
    for (const char* path : {"|spot", "|bulb", "|sun", "|cam", "|lens", "|turned"})
    {
        Build(kAnimTripRigScene + AnimTripRigCurves());
        const HMatrix before = RoundTripWorld(path);
        ASSERT_TRUE(ImportIntoNewSession(Path("trip1.ryx"))) << m_errors;
        const HMatrix after = RoundTripWorld(path);
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                EXPECT_NEAR(after(r, c), before(r, c), 1e-6) << path << " row " << r << " column " << c;
    }
}

// Without a take index the import takes the first take of a file of one take; a file without takes
// imports without animation. A scene without animation is exported with a take too: it holds the
// playback range.
TEST_F(RyxSornRoundTripTest, ImportWithoutTakeIndex)
{
    const std::string animated = Path("animated.ryx");
    const std::string still = Path("still.ryx");
    const std::string takeless = Path("takeless.ryx");
    Build(AnimTripTangentScene(8, 30.0));
    ASSERT_TRUE(ExportTo(animated)) << m_errors;
    Build("node transform box\nset |box.translate 1 2 3\n");
    ASSERT_TRUE(ExportTo(still)) << m_errors;
    {
        RyxSornSdkManager manager(RyxSornSdkManager::eExport);
        WriteEmbeddedTextureScene(manager, Path("wood.raw"), takeless);
    }

    const struct
    {
        const std::string& file;
        const char* takes;
        std::size_t curves;
    } files[] = {{animated, "1", 13}, {still, "1", 0}, {takeless, "0", 0}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.file);
        NewSession();
        ASSERT_TRUE(RunCommand("RYXRead -f " + SornQuote(file.file))) << m_errors;
        HValue count;
        ASSERT_TRUE(host().execute("RYXGetTakeCount", false, false, count));
        EXPECT_EQ(count.joined(), file.takes);
        ASSERT_TRUE(ImportIntoNewSession(file.file)) << m_errors;
        const RoundTripCapture implicit = Capture(kAnimTripTimes);
        EXPECT_EQ(implicit.curves.size(), file.curves);
        if (file.curves == 0) continue;
        ASSERT_TRUE(ImportIntoNewSession(file.file, "-t 0")) << m_errors;
        EXPECT_EQ(HSceneFile::listing(), implicit.listing);
    }
}
