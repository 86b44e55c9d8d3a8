// Values through the plug-in and back as the host evaluates them: attributes driven by other
// attributes, small motion beside the constant-key reducer, values and keys far from the origin, mesh
// points a single-precision float cannot hold, time units the file has no frame rate for, and values
// of seventeen digits through the exporter's ASCII rows. Each scene is exported, imported into a new
// session and read at times between the keys, then taken round once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "fcurve/yfcurve.h"
#include "io/yryxexporter.h"
#include "ryxfile/yryx.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfnmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The values the host gives the plugs ("|door.rotateY") at the times (seconds), read as a user reads
// them: at the current time, through whatever drives the plug. The current time is put back.
std::vector<std::vector<double>> PrecisionTripValues(const std::vector<std::string>& plugs,
                                                     const std::vector<double>& seconds)
{
    const HTime was = HAnimControl::currentTime();
    std::vector<std::vector<double>> values(plugs.size());
    for (double t : seconds)
    {
        EXPECT_TRUE(HAnimControl::setCurrentTime(HTime(t, HTime::kSeconds)));
        for (std::size_t i = 0; i < plugs.size(); ++i)
        {
            HPlug plug;
            std::string error;
            double value = std::nan("");
            if (!HHost::instance().scene().plugFromText(plugs[i], plug, error))
                ADD_FAILURE() << plugs[i] << ": " << error;
            else
                EXPECT_TRUE(plug.getValue(value)) << plugs[i];
            values[i].push_back(value);
        }
    }
    HAnimControl::setCurrentTime(was);
    return values;
}

void ExpectPrecisionValuesNear(const std::vector<std::string>& plugs,
                               const std::vector<std::vector<double>>& expected,
                               const std::vector<std::vector<double>>& actual, double tolerance,
                               const std::string& what)
{
    for (std::size_t i = 0; i < plugs.size() && i < expected.size() && i < actual.size(); ++i)
        for (std::size_t j = 0; j < expected[i].size() && j < actual[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance)
                << what << ": " << plugs[i] << " sample " << j << " is " << actual[i][j] << ", expected "
                << expected[i][j];
}

// 0 to 3 s in steps of 1/24 s: on the export's samples (every 1/30 s) only every sixth of a second.
std::vector<double> PrecisionTripTimes()
{
    std::vector<double> times;
    for (int i = 0; i <= 72; ++i)
        times.push_back(i / 24.0);
    return times;
}

// A door turned by a handle's keyed rotation through a driven key, a lamp dimmed by a slider that
// stands still, a user attribute driven by the door's own (driven) rotation, and a visibility
// switched by the handle. The handle turns over the first two seconds and then rests.
const char kPrecisionDrivenScene[] = R"(units -time 8
playback 0 90
currentTime 0
node transform handle
node transform door
node locator doorShape -parent |door
attr |door swing double -keyable
node transform lamp
node pointLight lampShape -parent |lamp
node transform dimmer
set |dimmer.translateX 1.4
node transform sign
node locator signShape -parent |sign
curve handleTurn -type 0
key handleTurn 0 0 -in 2 -out 2
key handleTurn 2 1 -in 2 -out 2
connect handleTurn.output |handle.rotateZ
curve doorOpen -type 4
key doorOpen 0 0 -in 2 -out 2
key doorOpen 1 1.4 -in 2 -out 2
connect |handle.rotateZ doorOpen.input
connect doorOpen.output |door.rotateY
curve swingFromDoor -type 7
key swingFromDoor 0 0 -in 2 -out 2
key swingFromDoor 1.4 7 -in 2 -out 2
connect |door.rotateY swingFromDoor.input
connect swingFromDoor.output |door.swing
curve lampDim -type 7
key lampDim 0 0 -in 2 -out 2
key lampDim 3 3 -in 2 -out 2
connect |dimmer.translateX lampDim.input
connect lampDim.output |lamp|lampShape.intensity
curve signShown -type 7
key signShown 0 0 -in 5 -out 5
key signShown 0.5 1 -in 5 -out 5
connect |handle.rotateZ signShown.input
connect signShown.output |sign.visibility
)";

// A blend shape whose weight a slider that stands still drives.
const char kPrecisionDrivenBlendScene[] = R"(units -time 8
playback 0 90
currentTime 0
node transform face
node mesh faceShape -parent |face
node mesh faceShapeOrig -parent |face
set |face|faceShapeOrig.intermediateObject 1
mesh |face|faceShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
mesh |face|faceShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3
node transform full
node mesh fullShape -parent |full
mesh |full|fullShape -points 0 0 1 1 0 1 1 1 0 0 1 0 -polygons 4 0 1 2 3
node blendShape face_BlendShaper
connect |face|faceShapeOrig.outMesh face_BlendShaper.input[0].inputGeometry
connect face_BlendShaper.outputGeometry[0] |face|faceShape.inMesh
connect |full|fullShape.outMesh face_BlendShaper.target[0].targetGroup[0].targetGeometry[6000]
set face_BlendShaper.weight[0] 0.2
node transform slider
set |slider.translateX 0.6
curve smile -type 7
key smile 0 0 -in 2 -out 2
key smile 1 1 -in 2 -out 2
connect |slider.translateX smile.input
connect smile.output face_BlendShaper.weight[0]
)";

// A shader's transparency in red cleared by a keyed handle through a driven key.
const char kPrecisionDrivenGlassScene[] = R"(units -time 8
playback 0 90
currentTime 0
node transform handle
curve handleTurn -type 0
key handleTurn 0 0 -in 2 -out 2
key handleTurn 2 1 -in 2 -out 2
connect handleTurn.output |handle.rotateZ
node transform pane
node mesh paneShape -parent |pane
mesh |pane|paneShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node lambert glass
set glass.transparency 0 0.2 0.8
node shadingGroup glassSG
connect glass.outColor glassSG.surfaceShader
member glassSG |pane|paneShape
curve glassClear -type 7
key glassClear 0 0 -in 2 -out 2
key glassClear 1 0.5 -in 2 -out 2
connect |handle.rotateZ glassClear.input
connect glassClear.output glass.transparencyR
)";
} // namespace

// An attribute keyed against another attribute comes back with the values the host gave it: a driver
// that moves gives a time curve sampled at the export's rate, a driver that stands still a plain
// value. The export names each link it cannot keep, one line each.
TEST_F(RyxSornRoundTripTest, PrecisionDrivenKeysComeBackAsTheSceneShowsThem)
{
    const std::vector<std::string> plugs = {"|door.rotateY", "|door.swing", "|lamp|lampShape.intensity",
                                            "|sign.visibility"};
    const std::vector<double> times = PrecisionTripTimes();
    Build(kPrecisionDrivenScene);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::vector<double>> before = PrecisionTripValues(plugs, times);
    ASSERT_NEAR(before[0][24], 0.7, 1e-12); // half open after a second
    ASSERT_NEAR(before[2][40], 1.4, 1e-6);

    const RoundTripResult trip = RoundTrip(kPrecisionDrivenScene, times);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = Log();
    const std::vector<std::vector<double>> first = PrecisionTripValues(plugs, times);
    // the rotation and the attribute move on a line, which samples give back between them too; the
    // visibility switches on between two samples, where it comes back on at the later one
    ExpectPrecisionValuesNear({plugs[0], plugs[1]}, {before[0], before[1]}, {first[0], first[1]}, 1e-6, "first trip");
    for (std::size_t j = 0; j < times.size(); ++j)
    {
        EXPECT_NEAR(first[2][j], 1.4, 1e-6) << "the lamp's intensity at " << times[j];
        if (times[j] < 0.95 || times[j] > 1.05)
        {
            EXPECT_EQ(first[3][j], before[3][j]) << "the sign's visibility at " << times[j];
        }
    }
    // no attribute drives another any more, and the lamp's intensity is a value, not a curve
    EXPECT_EQ(RoundTripLines(trip.first.listing, "connect |"), std::vector<std::string>{});
    EXPECT_EQ(trip.first.curves.count("|lamp|lampShape.intensity"), 0u);
    for (const char* line : {
             "\tAttribute \"|door.rotateY\": driven by \"|handle.rotateZ\"; the file keeps no driven keys: it comes "
             "back as the values it takes over time, keyed at the export's rate, not linked to its driver.",
             "\tAttribute \"|door.swing\": driven by \"|door.rotateY\"; the file keeps no driven keys: it comes back "
             "as the values it takes over time, keyed at the export's rate, not linked to its driver.",
             "\tAttribute \"|lamp|lampShape.intensity\": driven by \"|dimmer.translateX\"; the file keeps no driven "
             "keys: it comes back as the value it has, not linked to its driver.",
             "\tAttribute \"|sign.visibility\": driven by \"|handle.rotateZ\"; the file keeps no driven keys: it comes "
             "back as the values it takes over time, keyed at the export's rate, not linked to its driver.",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // a transparency channel driven so: the file keeps one opacity, and each channel comes back as the
    // mean of the three as the host gave them
    const std::vector<std::string> glass = {"glass.transparencyR", "glass.transparencyG", "glass.transparencyB"};
    Build(kPrecisionDrivenGlassScene);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::vector<double>> clear = PrecisionTripValues(glass, times);
    ASSERT_TRUE(ExportTo(Path("glass.ryx"))) << m_errors;
    EXPECT_NE(Log().find("\tAttribute \"glass.transparencyR\": driven by \"|handle.rotateZ\"; the file keeps no "
                         "driven keys: it comes back as the values it takes over time, keyed at the export's rate, "
                         "not linked to its driver."),
              std::string::npos)
        << Log();
    ASSERT_TRUE(ImportIntoNewSession(Path("glass.ryx"))) << m_errors;
    const std::vector<std::vector<double>> cleared = PrecisionTripValues(glass, times);
    for (std::size_t j = 0; j < times.size(); ++j)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(cleared[c][j], (clear[0][j] + clear[1][j] + clear[2][j]) / 3.0, 1e-6)
                << glass[c] << " at " << times[j];

    // a blend-shape weight driven by a slider that stands still keeps its value, at every time
    const RoundTripResult blend = RoundTrip(kPrecisionDrivenBlendScene, times);
    ASSERT_FALSE(HasFatalFailure());
    // the import names the deformer its own way
    const std::vector<std::string> deformers = RoundTripLines(blend.first.listing, "node blendShape ");
    ASSERT_EQ(deformers.size(), 1u) << blend.first.listing;
    const std::string weight = deformers[0].substr(16) + ".weight[0]";
    const std::vector<std::vector<double>> weights = PrecisionTripValues({weight}, times);
    for (double value : weights[0])
        EXPECT_NEAR(value, 0.6, 1e-6);
    EXPECT_EQ(blend.first.curves.count(weight), 0u) << blend.first.listing;
    EXPECT_NE(Log().find("\tAttribute \"face_BlendShaper.weight[0]\": driven by \"|slider.translateX\"; the file "
                         "keeps no driven keys: it comes back as the value it has, not linked to its driver."),
              std::string::npos)
        << Log();
}

namespace
{
// Motion smaller than the reducer's default tolerance on each kind of channel, beside a curve whose
// keys all hold one value.
const char kPrecisionSmallMotionScene[] = R"(units -time 8
playback 0 90
node transform box
node locator boxShape -parent |box
attr |box dial double -keyable
curve moveX -type 1
key moveX 0 0 -in 2 -out 2
key moveX 1 0.006 -in 2 -out 2
key moveX 2 0.006 -in 2 -out 2
connect moveX.output |box.translateX
curve turnX -type 0
key turnX 0 0
key turnX 1 0.00012
key turnX 2 0
connect turnX.output |box.rotateX
curve growY -type 3
key growY 0 0.001
key growY 1 0.004
key growY 2 0.002
connect growY.output |box.scaleY
curve dialTurn -type 3
key dialTurn 0 0
key dialTurn 1 0.008
key dialTurn 2 0.004
connect dialTurn.output |box.dial
curve holdZ -type 1
key holdZ 0 2
key holdZ 0.5 2
key holdZ 1 2
key holdZ 1.5 2
key holdZ 2 2
connect holdZ.output |box.translateZ
)";
} // namespace

// The constant-key reducer of the export, on by default, takes each channel kind's own precision and
// never one as large as the curve's motion: small moves, turns, scales and attribute changes come
// back as they were between their keys, while keys that all hold one value still go.
TEST_F(RyxSornRoundTripTest, PrecisionConstantKeyReducerKeepsSmallMotion)
{
    ASSERT_TRUE(RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportApplyCstKeyRed));
    const RoundTripResult trip = RoundTrip(kPrecisionSmallMotionScene, PrecisionTripTimes());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(trip.original.curves.size(), 5u);
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    // the keys of the curve that drives the held channel
    std::string hold;
    for (const std::string& line : RoundTripLines(trip.first.listing, "connect "))
        if (line.ends_with(".output |box.translateZ")) hold = line.substr(8, line.find(".output") - 8);
    ASSERT_FALSE(hold.empty()) << trip.first.listing;
    EXPECT_EQ(RoundTripLines(trip.first.listing, "key " + hold + " ").size(), 2u) << trip.first.listing;

    // the translation precision is the setting's: a wobble of 0.003 cm on a move of 100 cm stays at
    // the default 0.00009 cm and goes at 0.005 cm
    const char wobble[] = "node transform box\ncurve wobbleY -type 1\nkey wobbleY 0 0 -in 2 -out 2\n"
                          "key wobbleY 0.5 50 -in 2 -out 2\nkey wobbleY 1 50.003 -in 2 -out 2\n"
                          "key wobbleY 1.5 50 -in 2 -out 2\nkey wobbleY 2 50.003 -in 2 -out 2\n"
                          "key wobbleY 2.5 50 -in 2 -out 2\nkey wobbleY 3 100 -in 2 -out 2\n"
                          "connect wobbleY.output |box.translateY\n";
    for (const auto& [precision, keys] : {std::pair{-1.0, 7}, std::pair{0.005, 6}})
    {
        if (precision > 0.0)
            RyxSornUserParams::Instance()->SetDoubleParam(RyxSornUserParams::kExportCstKeyRedTPrec, precision);
        Build(wobble);
        ASSERT_TRUE(ExportTo(Path("wobble.ryx"))) << m_errors;
        RyxSornReadBack back(Path("wobble.ryx"));
        ASSERT_TRUE(back.GetScene());
        ryxsdk_600::YRyxNode* box = back.GetScene()->GetRootNode()->GetChild(0);
        ASSERT_TRUE(box && box->SetCurrentTakeNode("Take 001"));
        EXPECT_EQ(box->GetCurrentTakeNode()->GetTranslationY()->KeyGetCount(), keys) << "precision " << precision;
    }
}

namespace
{
// A node 1,234.56789125 km out, a keyed 2.5 cm move 500 km out, and a mesh with a point at
// 10,000,000.5 cm and a triangle of 0.5 cm at 100 km.
const char kPrecisionFarScene[] = R"(units -time 8
playback 0 90
node transform far
node locator farShape -parent |far
set |far.translate 123456789.125 -98765432.0625 0.001953125
node transform slide
node locator slideShape -parent |slide
curve slideX -type 1
key slideX 0 50000000
key slideX 1 50000002.5
key slideX 2 50000001.25 -in 2 -out 2
key slideX 3 50000000 -in 2 -out 2
connect slideX.output |slide.translateX
node transform plate
node mesh plateShape -parent |plate
mesh |plate|plateShape -points 10000000.5 0 0 10000000 0.5 0 10000000 0 0.5 -polygons 3 0 1 2
)";
} // namespace

// Where the file holds doubles, values come back whole: a translation of 123,456,789.125 cm, the keys
// of a 2.5 cm move 500 km out (between the keys too), and mesh points with their normals.
TEST_F(RyxSornRoundTripTest, PrecisionDoublesComeBackWhole)
{
    const std::vector<double> times = PrecisionTripTimes();
    Build(kPrecisionFarScene);
    ASSERT_FALSE(HasFatalFailure());
    const auto meshOf = []() {
        HDagPath path;
        EXPECT_TRUE(ExtractPath("|plate", path));
        path.extendToShape();
        HFnMesh mesh(path);
        HPointArray points;
        mesh.getPoints(points);
        std::vector<double> values;
        for (const HPoint& p : points)
            values.insert(values.end(), {p.x, p.y, p.z});
        for (int i = 0; i < mesh.numVertices(); ++i)
        {
            HVector normal;
            mesh.getVertexNormal(i, normal);
            values.insert(values.end(), {normal.x, normal.y, normal.z});
        }
        return values;
    };
    const std::vector<double> mesh = meshOf();
    ASSERT_EQ(mesh.size(), 18u);
    ASSERT_NEAR(mesh[9] * mesh[9] + mesh[10] * mesh[10] + mesh[11] * mesh[11], 1.0, 1e-9);
    const std::vector<std::vector<double>> before = PrecisionTripValues({"|slide.translateX"}, times);

    const RoundTripResult trip = RoundTrip(kPrecisionFarScene, times);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |far.translate"),
              (std::vector<std::string>{"set |far.translateX 123456789.125", "set |far.translateY -98765432.0625",
                                        "set |far.translateZ 0.001953125"}));
    ExpectPrecisionValuesNear({"|slide.translateX"}, before, PrecisionTripValues({"|slide.translateX"}, times), 1e-7,
                              "first trip");
    const std::vector<double> meshBack = meshOf();
    ASSERT_EQ(meshBack.size(), mesh.size());
    for (std::size_t i = 0; i < mesh.size(); ++i)
        EXPECT_NEAR(meshBack[i], mesh[i], i < 9 ? 0.0 : 1e-9) << "mesh value " << i;
}

// A scene counting time in a unit the file has no frame rate for comes back at 30 frames per second
// with its keys at their times, and the export says so; milliseconds make the round trip.
TEST_F(RyxSornRoundTripTest, PrecisionTimeUnitsWithoutFrameRateAreNamed)
{
    const std::string keyed = "node transform box\ncurve boxX -type 1\nkey boxX 0.25 0\nkey boxX 1.5 4\n"
                              "connect boxX.output |box.translateX\n";
    const RoundTripResult trip = RoundTrip("units -time 3\nplayback 0 2\n" + keyed, PrecisionTripTimes());
    ASSERT_FALSE(HasFatalFailure());
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    EXPECT_EQ(RoundTripLines(trip.first.listing, "playback "), std::vector<std::string>{"playback 0 60"});

    const struct
    {
        int unit;
        const char* name;
    } units[] = {{1, "hours"}, {2, "minutes"}, {3, "seconds"}, {5, "frames at 15 per second"}};
    for (const auto& [unit, name] : units)
    {
        Build("units -time " + std::to_string(unit) + "\n" + keyed);
        ASSERT_TRUE(ExportTo(Path("unit.ryx"))) << m_errors;
        const std::string line = std::string("\tScene: it counts time in ") + name +
                                 ", for which the RYX file has no frame rate; it comes back at 30 frames per second, "
                                 "its keys at the same times.";
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    }
    // the log keeps every run's lines: a unit the file has a rate for (milliseconds too, 1,000 frames
    // a second) adds none
    const int named = Count(Log(), "counts time in");
    for (const char* unit : {"6", "4"})
    {
        Build("units -time " + std::string(unit) + "\n" + keyed);
        ASSERT_TRUE(ExportTo(Path("film.ryx"))) << m_errors;
        EXPECT_EQ(Count(Log(), "counts time in"), named) << unit << "\n" << Log();
    }
}

namespace
{
// Values set in the host that need seventeen digits: a transform's translation and scale, keys and
// mesh points.
const char kPrecisionLongScene[] = R"(units -time 8
playback 0 90
node transform far
node locator farShape -parent |far
set |far.translate 0.30000000000000004 1234567.123456789 -0.3333333333333333
set |far.scale 1.0000000000000002 0.6666666666666666 3.0000000000000004
node transform slide
node locator slideShape -parent |slide
curve slideX -type 1
key slideX 0 0.30000000000000004 -in 2 -out 2
key slideX 1 1234567.123456789 -in 2 -out 2
key slideX 2 -0.3333333333333333 -in 2 -out 2
connect slideX.output |slide.translateX
node transform plate
node mesh plateShape -parent |plate
)"
                                   "mesh |plate|plateShape -points 0.30000000000000004 1234567.123456789 0 "
                                   "1.0000000000000002 0.1 0 0 0.6666666666666666 123456789012345680 "
                                   "-polygons 3 0 1 2\n";

// The points of the mesh under the transform.
std::vector<double> PrecisionLongPoints(const char* transform)
{
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    path.extendToShape();
    HPointArray points;
    HFnMesh(path).getPoints(points);
    std::vector<double> values;
    for (const HPoint& p : points)
        values.insert(values.end(), {p.x, p.y, p.z});
    return values;
}

// The file's scene read and written again through the exporter's row; false when the row does not
// write it.
bool PrecisionRewrite(const std::string& from, int row, const std::string& to)
{
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    ryxsdk_600::YRyxImporter* importer = manager.CreateYRyxImporter();
    ryxsdk_600::YRyxScene* scene = manager.CreateYRyxScene();
    const bool read = importer->Initialize(from.c_str()) && importer->Import(*scene);
    manager.DestroyYRyxImporter(importer);
    EXPECT_TRUE(read) << from;
    ryxsdk_600::YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(to.c_str());
    exporter->SetFileFormat(row);
    const bool written = read && exporter->Export(*scene);
    manager.DestroyYRyxExporter(exporter);
    return written;
}
} // namespace

// Values that need seventeen digits, set in the host and exported, come back equal through every
// exporter row that writes an ASCII file (the rows are the exporter's own, each kept when its file
// is text): the plug-in's file written again through the row and imported into a new session gives
// the host's values at and between the keys, and the mesh's points; a second trip changes nothing.
TEST_F(RyxSornRoundTripTest, PrecisionAsciiRowsKeepSeventeenDigits)
{
    ryxsdk_600::YRyxFormat_Register();
    const std::vector<double> times = PrecisionTripTimes();
    const std::vector<double> keyTimes = {0.0, 1.0, 2.0};
    const std::vector<std::string> plugs = {"|far.translateX", "|far.translateY", "|far.translateZ", "|far.scaleX",
                                            "|far.scaleY",     "|far.scaleZ",     "|slide.translateX"};
    Build(kPrecisionLongScene);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::vector<double>> original = PrecisionTripValues(plugs, keyTimes);
    const std::vector<std::vector<double>> between = PrecisionTripValues({"|slide.translateX"}, times);
    const std::vector<double> points = PrecisionLongPoints("|plate");
    ASSERT_EQ(points[1], 1234567.123456789);
    ASSERT_EQ(original[6][1], 1234567.123456789);
    ASSERT_TRUE(ExportTo(Path("long.ryx"))) << m_errors;

    int asciiRows = 0;
    for (int row = 0; row < ryxsdk_600::YRyxExporter::eFileFormatCount; ++row)
    {
        SCOPED_TRACE(ryxsdk_600::YRyxExporter::GetFileFormatDescription(row));
        const std::string text = Path("long" + std::to_string(row) + ".ryx");
        if (!PrecisionRewrite(Path("long.ryx"), row, text)) continue;
        ryxsdk_600::YRyx file;
        if (!file.ProjectOpen(text.c_str(), false, true, nullptr) || file.IsBinary()) continue;
        file.ProjectClose();
        ++asciiRows;
        ASSERT_TRUE(ImportIntoNewSession(text)) << m_errors;
        EXPECT_EQ(PrecisionTripValues(plugs, keyTimes), original);
        ExpectPrecisionValuesNear({"|slide.translateX"}, between, PrecisionTripValues({"|slide.translateX"}, times),
                                  1e-9, "between the keys");
        EXPECT_EQ(PrecisionLongPoints("|plate"), points);
        const RoundTripCapture first = Capture(times);

        // again: out through the plug-in, through the row, and in
        const std::string again = Path("again" + std::to_string(row) + ".ryx");
        const std::string againText = Path("again" + std::to_string(row) + "_text.ryx");
        ASSERT_TRUE(ExportTo(again)) << m_errors;
        ASSERT_TRUE(PrecisionRewrite(again, row, againText));
        ASSERT_TRUE(ImportIntoNewSession(againText)) << m_errors;
        const RoundTripCapture second = Capture(times);
        EXPECT_EQ(second.listing, first.listing) << "the second trip changed the scene";
        EXPECT_EQ(second.curves, first.curves) << "the second trip changed the curves";
    }
    EXPECT_GE(asciiRows, 2) << "the version 6 and version 5 text rows at least";
}
