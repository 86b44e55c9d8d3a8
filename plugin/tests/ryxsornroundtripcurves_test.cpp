// Curves through the plug-in and back, everywhere the export reads one: keys of every pair of in and
// out tangent types, the host's default type after keys that set one, animated focal lengths,
// keyed material colours and transparency, camera settings the file keeps no curve for, and the
// playback range with and without animation. Each scene is exported, imported into a new session,
// compared with what was built (sampled between the keys), then sent once more, which must change
// nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include "geometry/yryxmaterial.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Sample times (seconds) from 0 to 3.2 s in steps of 1/20 s: on, between and past the keys.
std::vector<double> CurveTripTimes()
{
    std::vector<double> times;
    for (int i = 0; i <= 64; ++i)
        times.push_back(i / 20.0);
    return times;
}

struct CurveTripKey
{
    double time;
    double value;
    int in;
    int out;
};

// A curve statement with its keys. Fixed sides get slopes of their own (the in and out ones differ,
// also on keys the host keeps locked); on a weighted curve their handles are a third or two
// ninths of the interval on their side, weights the file keeps exactly.
std::string CurveTripCurve(const std::string& name, const std::string& plug, int type,
                           const std::vector<CurveTripKey>& keys, bool weighted = false)
{
    std::ostringstream text;
    text.precision(17);
    text << "curve " << name << " -type " << type << (weighted ? " -weighted" : "") << '\n';
    for (std::size_t n = 0; n < keys.size(); ++n)
    {
        const CurveTripKey& key = keys[n];
        const double before = n > 0 ? key.time - keys[n - 1].time : 1.0;
        const double after = n + 1 < keys.size() ? keys[n + 1].time - key.time : 1.0;
        const double inX = weighted ? before / 3.0 : 1.0;
        const double outX = weighted ? 2.0 * after / 3.0 : 1.0;
        text << "key " << name << ' ' << key.time << ' ' << key.value << " -in " << key.in << " -out "
             << key.out;
        if (key.in == 1) text << " -inTangent " << inX << ' ' << (0.3 * double(n) - 0.4) * inX;
        if (key.out == 1) text << " -outTangent " << outX << ' ' << (0.65 - 0.45 * double(n)) * outX;
        if (key.in != key.out) text << " -tangentsLocked 0";
        text << '\n';
    }
    text << "connect " << name << ".output " << plug << '\n';
    return text.str();
}

// Curves of four unevenly spaced keys on the nine channels of as many transforms as they need:
// every pair of in and out types but slow and fast (which export as samples) stands once on an
// inner key and once on an end key.
std::string CurveTripPairsScene(bool weighted)
{
    const int types[] = {0, 1, 2, 3, 4, 5, 8, 9};
    std::vector<std::pair<int, int>> pairs;
    for (int in : types)
        for (int out : types)
            pairs.emplace_back(in, out);
    const char* const channels[] = {"translateX", "translateY", "translateZ", "rotateX", "rotateY",
                                    "rotateZ",    "scaleX",     "scaleY",     "scaleZ"};
    const double times[] = {0.25, 1.0, 1.5, 2.75};
    const double values[] = {1.0, 3.0, 2.5, -1.0};
    std::string scene = "units -time 8\nplayback 0 96\n";
    int curve = 0;
    for (std::size_t offset : {0, 2})
        for (std::size_t first = 0; first < pairs.size(); first += 4, ++curve)
        {
            const std::string node = "n" + std::to_string(curve / 9);
            if (curve % 9 == 0) scene += "node transform " + node + "\n";
            std::vector<CurveTripKey> keys;
            for (std::size_t k = 0; k < 4; ++k)
            {
                const auto [in, out] = pairs[(first + offset + k) % pairs.size()];
                keys.push_back({times[k], values[k] + 0.1 * curve, in, out});
            }
            const int type = curve % 9 < 3 ? 1 : curve % 9 < 6 ? 0 : 3;
            scene += CurveTripCurve("c" + std::to_string(curve), "|" + node + "." + channels[curve % 9], type,
                                    keys, weighted);
        }
    return scene;
}
} // namespace

// Every pair of in and out types the export copies key by key, on inner and end keys of curves in
// three units, weighted and not: the curves come back with the same values between the keys.
TEST_F(RyxSornRoundTripTest, CurveTangentTypePairs)
{
    for (const bool weighted : {false, true})
    {
        SCOPED_TRACE(weighted ? "weighted" : "unweighted");
        const RoundTripResult trip = RoundTrip(CurveTripPairsScene(weighted), CurveTripTimes());
        EXPECT_EQ(trip.original.curves.size(), 32u);
        ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    }
}

// The host draws its default type (0) as smooth wherever it stands: after keys of every other type
// that set an interpolation (fixed twice, as in a scale keyed fixed, fixed, then default).
TEST_F(RyxSornRoundTripTest, CurveDefaultTypeAfterOtherTypes)
{
    std::string scene = "units -time 8\nplayback 0 96\nnode transform box\nnode transform can\n";
    const char* const plugs[] = {"|box.scaleX",     "|box.scaleY",     "|box.scaleZ",
                                 "|can.translateX", "|can.translateY", "|can.translateZ"};
    const int before[] = {1, 2, 3, 5, 8, 9};
    for (int i = 0; i < 6; ++i)
        scene += CurveTripCurve("c" + std::to_string(i), plugs[i], i < 3 ? 3 : 1,
                                {{0.0, 1.0, before[i], before[i]},
                                 {1.0, 1.5, before[i], before[i]},
                                 {1.5, 2.0, 0, 0},
                                 {2.25, 1.25, 0, 0},
                                 {3.0, 2.5, 0, 0}});
    const RoundTripResult trip = RoundTrip(scene, CurveTripTimes());
    ASSERT_EQ(trip.original.curves.size(), 6u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
}

// The scene's playback range comes back as it was, not as the keys' extent, and a scene without
// animation keeps its range too. The file keeps no current time: it comes back at the range's start.
TEST_F(RyxSornRoundTripTest, CurvePlaybackRange)
{
    const std::string animated =
        "units -time 6\nplayback 101 250\ncurrentTime 120\nnode transform box\n" +
        CurveTripCurve("tx", "|box.translateX", 1, {{-10.0 / 24.0, 0.0, 4, 4}, {260.0 / 24.0, 5.0, 4, 4}});
    const std::string still = "units -time 6\nplayback 10 300\ncurrentTime 10\nnode transform box\n"
                              "set |box.translate 1 2 3\n";
    const struct
    {
        const std::string& scene;
        const char* current;
    } scenes[] = {{animated, "currentTime 101"}, {still, "currentTime 10"}};
    for (const auto& [scene, current] : scenes)
    {
        const RoundTripResult trip = RoundTrip(scene, {0.0, 5.0});
        for (const char* line : {"units ", "playback "})
            EXPECT_EQ(RoundTripLines(trip.first.listing, line), RoundTripLines(trip.original.listing, line));
        EXPECT_EQ(RoundTripLines(trip.first.listing, "currentTime "), std::vector<std::string>{current});
    }
}

namespace
{
// The import names camera shapes its own way: the curves of a trip by the plugs of the scene as
// built, each shape under a transform named after that transform ("|cam|camShape").
RoundTripCurves CurveTripByTransform(const RoundTripCurves& curves, const std::string& listing)
{
    RoundTripCurves renamed;
    for (const auto& [plug, values] : curves)
    {
        std::string name = plug;
        for (const std::string& line : RoundTripLines(listing, "node camera "))
        {
            const std::string shape = line.substr(12, line.find(' ', 12) - 12);
            const std::string parent = line.substr(line.rfind(' ') + 1);
            const std::string from = parent + "|" + shape + ".";
            if (name.starts_with(from)) name = parent + parent + "Shape." + name.substr(from.size());
        }
        renamed[name] = values;
    }
    return renamed;
}
} // namespace

// An animated focal length comes back with the same values between its keys, in either film fit,
// with fixed, weighted and smooth keys, and a second trip changes no curve value.
TEST_F(RyxSornRoundTripTest, CurveFocalLength)
{
    const std::string camera =
        "units -time 8\nplayback 0 96\nnode transform cam\nnode camera camShape -parent |cam\n";
    const std::string scenes[] = {
        camera +
            CurveTripCurve("lens", "|cam|camShape.focalLength", 3,
                           {{0.5, 35.0, 1, 1}, {1.25, 50.0, 4, 4}, {2.0, 28.0, 1, 1}, {2.5, 85.0, 3, 2}}),
        camera + "set |cam|camShape.filmFit 2\n" +
            CurveTripCurve("lens", "|cam|camShape.focalLength", 3,
                           {{0.5, 35.0, 1, 1}, {1.25, 50.0, 0, 1}, {2.0, 28.0, 2, 1}, {2.5, 85.0, 1, 1}},
                           true),
    };
    for (const std::string& scene : scenes)
    {
        const RoundTripResult trip = RoundTrip(scene, CurveTripTimes());
        ASSERT_EQ(trip.original.curves.size(), 1u);
        ExpectCurvesNear(trip.original.curves, CurveTripByTransform(trip.first.curves, trip.first.listing),
                         "first trip", true);
    }
}

namespace
{
// A triangle shaded by a phong whose colour, ambient and specular colours, cosine power and
// transparency (all three channels alike) are keyed.
std::string CurveTripShadedScene()
{
    std::string scene =
        "units -time 8\nplayback 0 96\nnode transform tri\nnode mesh triShape -parent |tri\n"
        "mesh |tri|triShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2\n"
        "node phong skin\nnode shadingGroup skinSG\nconnect skin.outColor skinSG.surfaceShader\n"
        "member skinSG |tri|triShape\n";
    const std::vector<CurveTripKey> keys = {{0.5, 0.2, 4, 4}, {1.25, 0.9, 1, 1}, {2.0, 0.5, 2, 2}};
    int n = 0;
    for (const char* plug : {"colorR", "colorG", "colorB", "ambientColorR", "specularColorB"})
    {
        std::vector<CurveTripKey> shifted = keys;
        for (CurveTripKey& key : shifted)
            key.value *= 1.0 - 0.15 * n;
        scene += CurveTripCurve(std::string("skin_") + plug, std::string("skin.") + plug, 3, shifted);
        ++n;
    }
    scene += CurveTripCurve("skinPower", "skin.cosinePower", 3, {{0.5, 10.0, 1, 1}, {2.0, 64.0, 4, 4}});
    for (const char* channel : {"R", "G", "B"})
        scene +=
            CurveTripCurve(std::string("skinClear") + channel, std::string("skin.transparency") + channel, 3,
                           {{0.5, 0.2, 1, 1}, {1.5, 0.8, 4, 4}, {2.5, 0.5, 3, 3}});
    return scene;
}
} // namespace

// A shader's keyed colours, cosine power and transparency come back as curves of the same values.
TEST_F(RyxSornRoundTripTest, CurveMaterialColoursAndTransparency)
{
    const RoundTripResult trip = RoundTrip(CurveTripShadedScene(), CurveTripTimes());
    ASSERT_EQ(trip.original.curves.size(), 9u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    // the file's shininess curve holds the cosine power as other readers take it
    RyxSornReadBack back(Path("trip1.ryx"));
    ASSERT_NE(back.GetScene(), nullptr);
    ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxMaterial*> materials;
    back.GetScene()->FillMaterialArray(materials);
    std::vector<double> keys;
    for (int m = 0; m < materials.GetCount(); ++m)
        for (int t = 0; t < materials[m]->GetTakeNodeCount(); ++t)
            if (ryxsdk_600::YFCurve* power = materials[m]->GetTakeNode(t)->GetMaterialShininess())
                for (int k = 0; k < power->KeyGetCount() && keys.size() < 2; ++k)
                    keys.push_back(power->KeyGetValue(k));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NEAR(keys[0], 10.0, 1e-4);
    EXPECT_NEAR(keys[1], 64.0, 1e-4);
}

// Animation the file keeps no curve for is named in the export's messages, and its value at the
// current time travels: a camera's clip plane, film aperture and focus distance, a transform's
// pivot, a texture's placement. A transparency keyed apart per channel travels as one curve, their mean at
// the export's rate, and the message says so.
TEST_F(RyxSornRoundTripTest, CurveNotCarriedIsNamed)
{
    std::string scene =
        "units -time 8\nplayback 0 96\ncurrentTime 30\nnode transform cam\n"
        "node camera camShape -parent |cam\nnode transform pivot\n"
        "node transform tri\nnode mesh triShape -parent |tri\n"
        "mesh |tri|triShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2\n"
        "node lambert glass\nset glass.transparency 0.2 0.5 0.8\nnode shadingGroup glassSG\n"
        "connect glass.outColor glassSG.surfaceShader\nmember glassSG |tri|triShape\n"
        "node transform box\nnode mesh boxShape -parent |box\n"
        "mesh |box|boxShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2\n"
        "node lambert wood\nnode shadingGroup woodSG\nconnect wood.outColor woodSG.surfaceShader\n"
        "member woodSG |box|boxShape\nnode fileTexture grain\n"
        "set grain.fileTextureName \"/maps/grain.png\"\nconnect grain.outColor wood.color\n"
        "node placement2d grainPlacement\nconnect grainPlacement.outUV grain.uv\n";
    const std::vector<CurveTripKey> keys = {{0.5, 0.5, 4, 4}, {1.5, 2.0, 4, 4}};
    for (const char* plug : {"|cam|camShape.nearClipPlane", "|cam|camShape.horizontalFilmAperture",
                             "|cam|camShape.focusDistance", "|pivot.rotatePivotX", "grainPlacement.offsetU"})
        scene += CurveTripCurve(std::string("c") + std::to_string(scene.size()), plug, 1, keys);
    scene += CurveTripCurve("glassClear", "glass.transparencyR", 3, {{0.5, 0.1, 4, 4}, {1.5, 0.4, 4, 4}});
    Build(scene);
    const std::vector<double> frames = {0.5, 0.6, 1.0, 1.3, 1.5};
    const RoundTripCapture original = Capture(frames);
    ASSERT_TRUE(ExportTo(Path("trip1.ryx"))) << m_errors;
    const std::string log = Log();
    for (const char* plug :
         {"camShape.nearClipPlane", "camShape.horizontalFilmAperture", "camShape.focusDistance",
          "pivot.rotatePivotX", "grainPlacement.offsetU", "glass.transparency: its channels are keyed apart"})
        EXPECT_EQ(Count(log, plug), 1) << plug << " in\n" << log;
    EXPECT_EQ(Count(log, "glass.transparencyR"), 0) << log;

    ASSERT_TRUE(ImportIntoNewSession(Path("trip1.ryx"))) << m_errors;
    const RoundTripCapture first = Capture(frames);
    // values at the current time (frame 30, 1 s)
    const double atCurrent = original.curves.at("|pivot.rotatePivotX")[2];
    for (const char* line : {"set |pivot.rotatePivotX ", "set |cam|camera1Shape.focusDistance "})
    {
        const std::vector<std::string> lines = RoundTripLines(first.listing, line);
        ASSERT_EQ(lines.size(), 1u) << line;
        EXPECT_NEAR(std::stod(lines[0].substr(lines[0].rfind(' ') + 1)), atCurrent, 1e-6) << line;
    }
    // every channel of the transparency is the mean, on the samples
    for (const char* channel : {"R", "G", "B"})
    {
        const auto found = first.curves.find(std::string("glass.transparency") + channel);
        ASSERT_NE(found, first.curves.end()) << channel;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(found->second[i], (original.curves.at("glass.transparencyR")[i] + 0.5 + 0.8) / 3.0,
                        1e-6)
                << channel << " at " << frames[i];
    }
}

// Keyed visibility and keyed user attributes of each kind that travels (real, integer, boolean and
// a three-value one) come back with the same values.
TEST_F(RyxSornRoundTripTest, CurveVisibilityAndUserAttributes)
{
    std::string scene =
        "units -time 8\nplayback 0 96\nnode transform ctrl\nnode locator ctrlShape -parent |ctrl\n"
        "attr |ctrl speed double -keyable\nattr |ctrl steps int -keyable\n"
        "attr |ctrl lit bool -keyable\nattr |ctrl aim double3 -keyable\n";
    scene += CurveTripCurve("shown", "|ctrl.visibility", 3,
                            {{0.5, 1.0, 5, 5}, {1.0, 0.0, 5, 5}, {2.0, 1.0, 5, 5}});
    scene +=
        CurveTripCurve("speed", "|ctrl.speed", 3, {{0.5, 1.0, 1, 1}, {1.25, 4.0, 4, 4}, {2.0, -2.0, 2, 2}});
    scene += CurveTripCurve("steps", "|ctrl.steps", 3, {{0.5, 1.0, 5, 5}, {1.5, 7.0, 5, 5}});
    scene += CurveTripCurve("lit", "|ctrl.lit", 3, {{0.5, 0.0, 5, 5}, {1.5, 1.0, 5, 5}});
    scene += CurveTripCurve("aimY", "|ctrl.aimY", 3, {{0.5, 0.25, 4, 4}, {1.5, 3.0, 1, 1}, {2.5, 1.0, 3, 3}});
    const RoundTripResult trip = RoundTrip(scene, CurveTripTimes());
    ASSERT_EQ(trip.original.curves.size(), 5u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
}

// A look-at camera's keyed twist travels as the camera's roll and comes back on the look-at node
// (which the import names its own way).
TEST_F(RyxSornRoundTripTest, CurveCameraTwist)
{
    Build("units -time 8\nplayback 0 96\nnode lookAt grp\nnode transform cam -parent |grp\n"
          "node camera camShape -parent |grp|cam\nnode transform aim -parent |grp\nset |grp|aim.translate 0 "
          "0 -5\n" +
          CurveTripCurve("twist", "|grp.twist", 0, {{0.5, 0.2, 4, 4}, {1.5, -0.6, 1, 1}, {2.5, 0.1, 2, 2}}));
    const RoundTripCapture original = Capture(CurveTripTimes());
    RoundTripCapture first;
    ASSERT_TRUE(Trip("trip1.ryx", CurveTripTimes(), first));
    ASSERT_EQ(first.curves.size(), 1u);
    EXPECT_TRUE(first.curves.begin()->first.ends_with(".twist")) << first.curves.begin()->first;
    ExpectCurvesNear(original.curves, {{"|grp.twist", first.curves.begin()->second}}, "first trip", true);
}

// A spot light's keyed intensity, colour and cone angle (values and slopes of no round binary
// fraction) come back with the same values, and a second trip changes none.
TEST_F(RyxSornRoundTripTest, CurveLightChannels)
{
    std::string scene =
        "units -time 8\nplayback 0 96\nnode transform spot\nnode spotLight spotShape -parent |spot\n";
    scene += CurveTripCurve("glow", "|spot|spotShape.intensity", 3,
                            {{0.5, 1.3, 1, 1}, {1.25, 0.77, 4, 4}, {2.0, 2.71, 1, 1}});
    scene += CurveTripCurve("red", "|spot|spotShape.colorR", 3, {{0.5, 0.33, 1, 1}, {1.5, 0.91, 2, 2}});
    scene += CurveTripCurve("cone", "|spot|spotShape.coneAngle", 0,
                            {{0.5, 0.61, 1, 1}, {1.25, 0.93, 8, 8}, {2.0, 0.47, 1, 1}});
    const RoundTripResult trip = RoundTrip(scene, CurveTripTimes());
    ASSERT_EQ(trip.original.curves.size(), 3u);
    RoundTripCurves renamed;
    for (const auto& [plug, values] : trip.first.curves)
        renamed["|spot|spotShape" + plug.substr(plug.rfind('.'))] = values;
    ExpectCurvesNear(trip.original.curves, renamed, "first trip", true);
}

// Smooth keys a few milliseconds apart in a scene counted in milliseconds, and on keys of large and
// tiny values: the second trip gives back the first's tangents (a smooth side stays smooth where the
// host's slope and the file's differ only by their rounding).
TEST_F(RyxSornRoundTripTest, CurveSmoothSidesStayThroughASecondTrip)
{
    std::vector<double> times;
    for (int i = 0; i <= 40; ++i)
        times.push_back(i * 0.0001);
    const struct
    {
        const char* name;
        std::vector<CurveTripKey> keys;
    } cases[] = {
        {"milliseconds", {{0.0, 0.0, 1, 1}, {0.0015, 1.3, 4, 4}, {0.004, 0.7, 4, 4}}},
        {"large values", {{0.0, 1234.5, 4, 4}, {0.0015, 2345.25, 4, 4}, {0.0025, 987.5, 4, 1}, {0.004, 5.0, 4, 4}}},
        {"tiny values", {{0.0, 0.00001, 4, 4}, {0.0015, 0.0000123, 4, 4}, {0.004, 0.0000071, 4, 4}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string scene = "units -time 4\nplayback 0 4\nnode transform box\n" +
                                  CurveTripCurve("c", "|box.translateX", 1, c.keys);
        const RoundTripResult trip = RoundTrip(scene, times);
        ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
        EXPECT_EQ(RoundTripLines(trip.second.listing, "key "), RoundTripLines(trip.first.listing, "key "));
    }
}
