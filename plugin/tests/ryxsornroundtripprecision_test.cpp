// Values through the plug-in and back as the host evaluates them: attributes driven by other
// attributes, small motion beside the constant-key reducer, values and keys far from the origin, mesh
// points a single-precision float cannot hold, and time units the file has no frame rate for. Each
// scene is exported, imported into a new session and read at times between the keys, then taken round
// once more without change.
#include "plugin/tests/ryxsornroundtrip.h"

#include "sornapi/hfnmesh.h"

#include <gtest/gtest.h>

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
            double value = 0.0;
            EXPECT_TRUE(HHost::instance().scene().plugFromText(plugs[i], plug, error)) << plugs[i] << ": " << error;
            EXPECT_TRUE(plug.getValue(value)) << plugs[i];
            values[i].push_back(value);
        }
    }
    HAnimControl::setCurrentTime(was);
    return values;
}

void ExpectPrecisionValuesNear(const std::vector<std::string>& plugs, const std::vector<std::vector<double>>& expected,
                               const std::vector<std::vector<double>>& actual, double tolerance, const std::string& what)
{
    for (std::size_t i = 0; i < plugs.size() && i < expected.size() && i < actual.size(); ++i)
        for (std::size_t j = 0; j < expected[i].size() && j < actual[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance)
                << what << ": " << plugs[i] << " sample " << j << " is " << actual[i][j] << ", expected " << expected[i][j];
}

// 0 to 3 s in steps of 1/24 s: on the export's samples (every 1/30 s) only at whole tenths of a second.
std::vector<double> PrecisionTripTimes()
{
    std::vector<double> times;
    for (int i = 0; i <= 72; ++i)
        times.push_back(i / 24.0);
    return times;
}
} // namespace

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

