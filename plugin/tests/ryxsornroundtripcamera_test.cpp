// Cameras and lights through the plug-in and back: every camera setting the export reads (film fit,
// film back, lens, clip planes, focus distance, projection), a camera with an aim and an up node in a
// look-at group of the user's own names beside a second camera under the same top-level node, and
// lights of every kind the host holds, the kinds the file has no type for included, with colour,
// intensity, cone angle, visibility and keyed channels. Each scene is exported, imported into a new
// session and compared, then taken round once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "sornapi/hfnlight.h"

#include <map>
#include <string>
#include <vector>

namespace
{
// Cameras of each film fit; the wide one's far plane is no whole number and its focal length is
// keyed, the orthographic one bears
// the name of a default camera of the host, below a group of the user's. The look-at group, its aim
// and up nodes bear the user's names (no "_group", "_aim" or "_up"), the aim sorting before the
// camera, and a second camera stands beside the group under the same top-level node.
const char kCameraTripScene[] = R"(playback 0 24
currentTime 0
node transform wide
node camera wideShape -parent |wide
set |wide.translate 1 2 30
set |wide.rotate -0.1 0.2 0
set |wide|wideShape.filmFit 0
set |wide|wideShape.focalLength 42.125
set |wide|wideShape.lensSqueezeRatio 1.25
set |wide|wideShape.horizontalFilmAperture 1.5
set |wide|wideShape.verticalFilmAperture 0.75
set |wide|wideShape.nearClipPlane 0.5
set |wide|wideShape.farClipPlane 1234.5
set |wide|wideShape.focusDistance 17.25
curve wideLens -type 3
key wideLens 0 42.125
key wideLens 0.5 30
key wideLens 1 60
connect wideLens.output |wide|wideShape.focalLength
node transform views
node transform side -parent |views
node camera sideShape -parent |views|side
set |views|side.translate -20 0 0
set |views|side.rotate 0 -1.5707963267948966 0
set |views|side|sideShape.filmFit 2
set |views|side|sideShape.orthographic 1
set |views|side|sideShape.focalLength 85
set |views|side|sideShape.farClipPlane 500.25
node transform over
node camera overShape -parent |over
set |over|overShape.filmFit 3
set |over|overShape.horizontalFilmAperture 0.945
set |over|overShape.verticalFilmAperture 1.417
node transform stage
set |stage.translate 5 0 0
node lookAt shotRig -parent |stage
set |stage|shotRig.translate 0 1 2
set |stage|shotRig.twist 0.3
attr |stage|shotRig dolly double -keyable
set |stage|shotRig.dolly 2.5
node transform shotCam -parent |stage|shotRig
node camera shotCamShape -parent |stage|shotRig|shotCam
set |stage|shotRig|shotCam.translate 0 2 10
set |stage|shotRig|shotCam|shotCamShape.focalLength 28
set |stage|shotRig|shotCam|shotCamShape.filmFit 2
node transform aimer -parent |stage|shotRig
node locator aimerShape -parent |stage|shotRig|aimer
set |stage|shotRig|aimer.translate 0 0 -10
node transform upper -parent |stage|shotRig
node locator upperShape -parent |stage|shotRig|upper
set |stage|shotRig|upper.translate 0 5 0
node transform spare -parent |stage
node camera spareShape -parent |stage|spare
set |stage|spare.translate 0 3 -8
set |stage|spare|spareShape.focalLength 20
set |stage|spare|spareShape.nearClipPlane 2
set |stage|spare|spareShape.clippingPlanes 0
set |stage|spare.visibility 0
)";

// A camera's settings as the export reads them, by attribute name.
std::map<std::string, double> CameraTripSettings(const std::string& transform)
{
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform.c_str(), path)) << transform;
    HStatus status;
    const HFnCamera camera(path, &status);
    EXPECT_TRUE(status) << transform << " is no camera";
    if (!status) return {};
    return {{"filmFit", double(camera.filmFit())},
            {"focalLength", camera.focalLength()},
            {"lensSqueezeRatio", camera.lensSqueezeRatio()},
            {"horizontalFilmAperture", camera.horizontalFilmAperture()},
            {"verticalFilmAperture", camera.verticalFilmAperture()},
            {"nearClipPlane", camera.nearClippingPlane()},
            {"farClipPlane", camera.farClippingPlane()},
            {"focusDistance", camera.focusDistance()},
            {"orthographic", double(camera.isOrtho())},
            {"clippingPlanes", double(camera.isClippingPlanes())},
            {"visibility", double(RoundTripVisible(path))}};
}

const char* const kCameraTripCameras[] = {"|wide", "|views|side", "|over", "|stage|shotRig|shotCam", "|stage|spare"};
const std::vector<std::string> kCameraTripPlaced = {
    "|wide", "|views|side", "|over", "|stage|shotRig", "|stage|shotRig|shotCam", "|stage|shotRig|aimer",
    "|stage|shotRig|upper", "|stage|spare"};
} // namespace

// Every camera setting comes back as it was, but the overscan fit and a camera that does not clip,
// which the file cannot hold and the export's messages name; the look-at group keeps its name, its aim and up nodes, its twist and its
// user attribute, and the two cameras under one top-level node keep their own settings.
TEST_F(RyxSornRoundTripTest, CameraSettingsAndLookAtGroupsComeBack)
{
    Build(kCameraTripScene);
    std::map<std::string, std::map<std::string, double>> before;
    for (const char* camera : kCameraTripCameras)
        before[camera] = CameraTripSettings(camera);
    const std::vector<HMatrix> worlds = RoundTripWorlds(kCameraTripPlaced);

    const RoundTripResult trip = RoundTrip(kCameraTripScene, {0.0, 0.2, 0.5, 0.7, 1.0});
    ASSERT_FALSE(HasFatalFailure());
    // the focal length of the fill fit, keyed, gives the same values between the keys too (the
    // import names the camera shape its own way)
    ASSERT_EQ(trip.original.curves.size(), 1u);
    const std::vector<std::string> shapes = RoundTripLines(trip.first.listing, "node camera ");
    const auto wideShape = std::find_if(shapes.begin(), shapes.end(),
                                        [](const std::string& line) { return line.ends_with(" -parent |wide"); });
    ASSERT_NE(wideShape, shapes.end());
    const std::string shapeName = wideShape->substr(12, wideShape->find(' ', 12) - 12);
    ExpectCurvesNear({{"|wide|" + shapeName + ".focalLength", trip.original.curves.begin()->second}}, trip.first.curves,
                     "first trip", true);
    const std::string log = Log();
    // the second export's log is the last one: the overscan camera is named again
    EXPECT_NE(log.find("\tCamera \"|over\": the RYX file has no film fit \"overscan\""), std::string::npos) << log;
    EXPECT_NE(log.find("\tCamera \"|stage|spare\": the RYX file's cameras always clip at their near and far planes"),
              std::string::npos)
        << log;

    for (const char* camera : kCameraTripCameras)
    {
        std::map<std::string, double> expected = before[camera];
        if (std::string(camera) == "|over") expected["filmFit"] = 2.0; // the film is taller than wide
        expected["clippingPlanes"] = 1.0;
        const std::map<std::string, double> after = CameraTripSettings(camera);
        for (const auto& [name, value] : expected)
        {
            // a keyed focal length is its curve's value, which goes through the file's fields of view
            // in single precision (the curve check above holds it)
            const bool keyed = std::string(camera) == "|wide" && name == "focalLength";
            EXPECT_NEAR(after.at(name), value, (keyed ? 1e-6 : 1e-9) * std::max(1.0, std::fabs(value)))
                << camera << "." << name;
        }
    }
    ExpectWorldsNear(kCameraTripPlaced, worlds, "first trip");

    const std::vector<std::string> nodes = RoundTripLines(trip.first.listing, "node ");
    for (const char* line :
         {"node transform stage", "node lookAt shotRig -parent |stage", "node transform shotCam -parent |stage|shotRig",
          "node transform aimer -parent |stage|shotRig", "node transform upper -parent |stage|shotRig",
          "node transform spare -parent |stage"})
        EXPECT_NE(std::find(nodes.begin(), nodes.end(), line), nodes.end()) << line << "\n" << trip.first.listing;
    EXPECT_EQ(trip.first.listing.find("_group"), std::string::npos) << trip.first.listing;
    EXPECT_NE(trip.first.listing.find("set |stage|shotRig.dolly 2.5\n"), std::string::npos) << "its user attribute";
    const std::vector<std::string> twist = RoundTripLines(trip.first.listing, "set |stage|shotRig.twist ");
    ASSERT_EQ(twist.size(), 1u) << trip.first.listing;
    EXPECT_NEAR(std::stod(twist[0].substr(twist[0].rfind(' ') + 1)), 0.3, 1e-15)
        << "the roll, in double precision";
}

namespace
{
// Lights of each kind: colours and intensities a float holds exactly, a cone of 0.5 rad, a hidden
// light of each kind the file has no type for, and keyed intensity and colour on an ambient light.
const char kLightTripScene[] = R"(units -time 8
playback 0 30
currentTime 0
node transform key
node spotLight keyShape -parent |key
set |key.translate 0 5 5
set |key.rotate -0.7 0 0
set |key|keyShape.color 1 0.5 0.25
set |key|keyShape.intensity 2.5
set |key|keyShape.coneAngle 0.5
node transform fill
node pointLight fillShape -parent |fill
set |fill.translate -4 2 1
set |fill|fillShape.intensity 0.75
set |fill|fillShape.visibility 0
node transform sun
node directionalLight sunShape -parent |sun
set |sun.rotate -1 0.5 0
set |sun|sunShape.color 1 0.875 0.75
node transform amb
node ambientLight ambShape -parent |amb
set |amb.translate 0 10 0
set |amb|ambShape.color 0.25 0.375 0.5
set |amb|ambShape.intensity 0.625
attr |amb glow double -keyable
set |amb.glow 1.5
node transform panel
node areaLight panelShape -parent |panel
set |panel.translate 3 3 3
set |panel|panelShape.color 1 1 0.5
set |panel|panelShape.intensity 3
node transform fog
node volumeLight fogShape -parent |fog
set |fog|fogShape.intensity 1.5
set |fog.visibility 0
node transform glow
node ambientLight glowShape -parent |glow
set |glow|glowShape.visibility 0
curve glowIntensity
key glowIntensity 0 0.5
key glowIntensity 1 2
connect glowIntensity.output |glow|glowShape.intensity
curve glowGreen
key glowGreen 0 1
key glowGreen 1 0.25
connect glowGreen.output |glow|glowShape.colorG
)";

struct LightTripValues
{
    std::string kind;
    double red, green, blue, intensity, cone;
    bool visible;
};

LightTripValues LightTripValuesOf(const std::string& transform)
{
    LightTripValues out{};
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform.c_str(), path)) << transform;
    HStatus status;
    const HFnLight light(path, &status);
    EXPECT_TRUE(status) << transform << " is no light";
    if (!status) return out;
    out.kind = light.typeName().asChar();
    const HColor color = light.color();
    out.red = color.r;
    out.green = color.g;
    out.blue = color.b;
    out.intensity = light.intensity();
    out.cone = path.hasFn(HFn::kSpotLight) ? HFnSpotLight(path).coneAngle() : 0.0;
    out.visible = RoundTripVisible(path);
    return out;
}
} // namespace

// Every light comes back with its colour, intensity, cone angle and visibility; the kinds the file
// has no type for come back as point lights, which the export's messages say, and their keyed
// channels come back too.
TEST_F(RyxSornRoundTripTest, LightsOfEveryKindComeBack)
{
    const std::vector<double> times = {0.0, 0.25, 0.5, 1.0};
    Build(kLightTripScene);
    const std::vector<std::string> lights = {"|key", "|fill", "|sun", "|amb", "|panel", "|fog", "|glow"};
    std::map<std::string, LightTripValues> before;
    for (const std::string& light : lights)
        before[light] = LightTripValuesOf(light);
    const std::vector<HMatrix> worlds = RoundTripWorlds(lights);

    const RoundTripResult trip = RoundTrip(kLightTripScene, times);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = Log();
    for (const char* listed : {"\tLight \"|amb\" (ambientLight): the RYX file has no type for it",
                               "\tLight \"|panel\" (areaLight)", "\tLight \"|fog\" (volumeLight)",
                               "\tLight \"|glow\" (ambientLight)"})
        EXPECT_NE(log.find(listed), std::string::npos) << listed << "\n" << log;

    ExpectWorldsNear(lights, worlds, "first trip");
    for (const std::string& light : lights)
    {
        SCOPED_TRACE(light);
        const LightTripValues& was = before[light];
        const LightTripValues now = LightTripValuesOf(light);
        const bool typed = was.kind == "spotLight" || was.kind == "pointLight" || was.kind == "directionalLight";
        EXPECT_EQ(now.kind, typed ? was.kind : "pointLight");
        EXPECT_DOUBLE_EQ(now.red, was.red);
        EXPECT_DOUBLE_EQ(now.green, was.green);
        EXPECT_DOUBLE_EQ(now.blue, was.blue);
        EXPECT_DOUBLE_EQ(now.intensity, was.intensity);
        EXPECT_NEAR(now.cone, was.cone, 1e-7);
        EXPECT_EQ(now.visible, was.visible);
    }
    // an untyped light's user attribute, and the keyed channels of another: the same values at every
    // time, between the keys too
    EXPECT_NE(trip.first.listing.find("set |amb.glow 1.5\n"), std::string::npos) << trip.first.listing;
    EXPECT_EQ(trip.original.curves.size(), 2u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
}
