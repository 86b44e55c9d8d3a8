// The round trip through the plug-in as a user makes it: a host scene built from scene statements
// (hscenefile.h), "RYXExport" to a file, a fresh host session, "RYXImport" of that file, and then
// the same once more. What a trip gives back is compared through the scene listing and the values
// of the animation curves, sampled at chosen times and named by the plug each curve drives (the
// import names its curves its own way).
//
//   TEST_F(RyxSornRoundTripTest, Something)
//   {
//       const RoundTripResult trip = RoundTrip(kScene, {0.0, 0.5, 1.0});   // second trip checked
//       ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip");
//       EXPECT_EQ(RoundTripLines(trip.first.listing, "set |key."), ...);
//   }
#pragma once

#include "plugin/ryxsorn.h"
#include "plugin/ryxsorncommand.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hmath.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Each animation curve's values at the sampled times, by the full name of the plug it drives
// ("|rig|shoulder.rotateZ").
using RoundTripCurves = std::map<std::string, std::vector<double>>;

// What a scene holds at one point of the trip: its listing, its curves' samples and the order of its
// transforms (RoundTripTransformOrder).
struct RoundTripCapture
{
    std::string listing;
    RoundTripCurves curves;
    std::vector<std::string> order;
};

// The scene as built, after the first trip and after the second.
struct RoundTripResult
{
    RoundTripCapture original;
    RoundTripCapture first;
    RoundTripCapture second;
};

// The lines of a listing that start with the prefix ("" for all), in the listing's order.
inline std::vector<std::string> RoundTripLines(const std::string& listing, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
}

// A scene of the host's test data, as statements.
inline std::string RoundTripData(const char* name)
{
    std::ifstream in(std::string(SORN_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Samples every curve of the host scene that drives a plug ("connect CURVE.output PLUG" in the
// listing) at the times, in seconds. A curve driving several plugs is sampled for each.
inline RoundTripCurves RoundTripSampleCurves(const std::vector<double>& seconds)
{
    const std::string listing = HSceneFile::listing();
    std::vector<std::string> curveNames;
    for (const std::string& line : RoundTripLines(listing, "curve "))
    {
        std::istringstream words(line.substr(6));
        std::string name;
        words >> name;
        curveNames.push_back(name);
    }
    RoundTripCurves curves;
    for (const std::string& line : RoundTripLines(listing, "connect "))
    {
        std::istringstream words(line.substr(8));
        std::string source, destination;
        words >> source >> destination;
        const std::size_t dot = source.rfind(".output");
        if (dot == std::string::npos || dot + 7 != source.size()) continue;
        if (std::find(curveNames.begin(), curveNames.end(), source.substr(0, dot)) == curveNames.end()) continue;
        HPlug plug;
        std::string error;
        if (!HHost::instance().scene().plugFromText(destination, plug, error))
        {
            ADD_FAILURE() << "no plug " << destination << ": " << error;
            continue;
        }
        HStatus status;
        HFnAnimCurve curve(plug, &status);
        if (!status)
        {
            ADD_FAILURE() << "no curve on " << destination;
            continue;
        }
        std::vector<double>& values = curves[destination];
        for (double t : seconds)
            values.push_back(curve.evaluate(HTime(t, HTime::kSeconds)));
    }
    return curves;
}

// The value of a plug of the host scene ("|cam|camShape.focalLength"); a failure when it has none.
inline double RoundTripPlugNumber(const std::string& plugText)
{
    HPlug plug;
    std::string error;
    double value = 0.0;
    EXPECT_TRUE(HHost::instance().scene().plugFromText(plugText, plug, error)) << plugText << ": " << error;
    EXPECT_TRUE(plug.getValue(value)) << plugText;
    return value;
}

// A matrix as a scene statement's value (" 1 0 0 0 0 1 ..."), every digit kept.
inline std::string RoundTripMatrixText(const HMatrix& m)
{
    std::string text;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
        {
            char number[32];
            std::snprintf(number, sizeof number, " %.17g", m(r, c));
            text += number;
        }
    return text;
}

// The world matrix of a hierarchy path ("|rig|shoulder").
inline HMatrix RoundTripWorld(const std::string& path)
{
    HDagPath dag;
    EXPECT_TRUE(ExtractPath(path.c_str(), dag)) << path;
    return dag.inclusiveMatrix();
}

// The full paths of the scene's transforms (joints and look-at groups included) in the host's own
// order: depth first, each node's children in the order the host keeps them. The listing sorts by
// name and cannot show it.
inline std::vector<std::string> RoundTripTransformOrder()
{
    std::vector<std::string> paths;
    for (HItDag it(HItDag::kDepthFirst, HFn::kTransform); !it.isDone(); it.next())
    {
        HDagPath path;
        if (it.getPath(path)) paths.emplace_back(path.fullPathName().asChar());
    }
    return paths;
}

// Shown: the path's transform and its shape (when it has one) are both visible.
inline bool RoundTripVisible(const HDagPath& path)
{
    bool shown = true;
    for (unsigned i = 0; i <= path.childCount() && i < 2; ++i)
    {
        int value = 1;
        const HObject node = i == 0 ? path.node() : path.child(0);
        EXPECT_TRUE(HFnDependencyNode(node).findPlug("visibility").getValue(value)) << path.fullPathName().asChar();
        shown = shown && value != 0;
    }
    return shown;
}

// The world matrices of the paths, and the check that each path still has its own (compared to a
// tolerance: angles go out in degrees and come back in radians).
inline std::vector<HMatrix> RoundTripWorlds(const std::vector<std::string>& paths)
{
    std::vector<HMatrix> worlds;
    for (const std::string& path : paths)
        worlds.push_back(RoundTripWorld(path));
    return worlds;
}
inline void ExpectWorldsNear(const std::vector<std::string>& paths, const std::vector<HMatrix>& expected,
                             const std::string& what, double tolerance = 1e-6)
{
    for (std::size_t i = 0; i < paths.size() && i < expected.size(); ++i)
    {
        const HMatrix after = RoundTripWorld(paths[i]);
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                EXPECT_NEAR(after(r, c), expected[i](r, c), tolerance) << what << " " << paths[i] << " row " << r;
    }
}

// The NURBS surface under the transform as numbers: degrees, forms and CV counts in U and V, the
// knots in U and in V, and every CV (x, y, z, w); empty when there is none.
inline std::vector<double> RoundTripSurfaceValues(const char* transform)
{
    std::vector<double> out;
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    HStatus status;
    const HFnNurbsSurface surface(path, &status);
    EXPECT_TRUE(status) << transform;
    if (!status) return out;
    out.insert(out.end(), {double(surface.degreeU()), double(surface.degreeV()), double(surface.formInU()),
                           double(surface.formInV()), double(surface.numCVsInU()), double(surface.numCVsInV())});
    HDoubleArray knots;
    surface.getKnotsInU(knots);
    out.insert(out.end(), knots.begin(), knots.end());
    surface.getKnotsInV(knots);
    out.insert(out.end(), knots.begin(), knots.end());
    HPointArray cvs;
    surface.getCVs(cvs);
    for (const HPoint& p : cvs)
        out.insert(out.end(), {p.x, p.y, p.z, p.w});
    return out;
}

// Each curve of expected must be in actual with the same values within a relative tolerance: a
// difference counts against the largest magnitude the expected curve reaches (at least 1e-9), so
// that samples near a zero crossing are judged at the curve's own scale. With sameSet, actual may
// hold no other curves.
inline void ExpectCurvesNear(const RoundTripCurves& expected, const RoundTripCurves& actual, const std::string& what,
                             bool sameSet = false, double relative = 1e-6)
{
    for (const auto& [plug, values] : expected)
    {
        const auto found = actual.find(plug);
        if (found == actual.end())
        {
            ADD_FAILURE() << what << ": no curve drives " << plug;
            continue;
        }
        if (found->second.size() != values.size())
        {
            ADD_FAILURE() << what << ": " << plug << " sampled differently";
            continue;
        }
        double scale = 1e-9;
        for (double v : values)
            scale = std::max(scale, std::fabs(v));
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_LE(std::fabs(found->second[i] - values[i]), relative * scale)
                << what << ": " << plug << " sample " << i << " is " << found->second[i] << ", expected "
                << values[i];
    }
    if (!sameSet) return;
    for (const auto& entry : actual)
        EXPECT_TRUE(expected.count(entry.first)) << what << ": a curve drives " << entry.first << " too";
}

// A joint chain in three rotation orders, with joint orients and a rotate axis, keyed on rotation and
// translation.
inline constexpr char kRoundTripJointScene[] = R"(units -time 8
playback 1 30
currentTime 10
node joint hip
set |hip.translate 0 1 0
set |hip.rotate 0.1 0.2 0.3
set |hip.rotateOrder 1
set |hip.jointOrient 0 0.3 0
node joint knee -parent |hip
set |hip|knee.translate 0 2 0
set |hip|knee.rotateOrder 5
set |hip|knee.jointOrient 0.2 0 -0.4
set |hip|knee.rotateAxis 0.1 0 0
node joint ankle -parent |hip|knee
set |hip|knee|ankle.translate 0 1.5 0
set |hip|knee|ankle.rotate 0 0.4 0
set |hip|knee|ankle.rotateOrder 2
set |hip|knee|ankle.jointOrient 0 0 0.25
curve kneeBend
key kneeBend 0 0
key kneeBend 0.5 0.8
key kneeBend 1 0.2
connect kneeBend.output |hip|knee.rotateX
curve hipLift
key hipLift 0 1
key hipLift 1 1.5
connect hipLift.output |hip.translateY
curve ankleTurn
key ankleTurn 0 0.1
key ankleTurn 1 -0.3
connect ankleTurn.output |hip|knee|ankle.rotateZ
)";

// The joint scene without its curves: nothing keyed, the playback range its only time.
inline std::string RoundTripStillJointScene()
{
    const std::string keyed = kRoundTripJointScene;
    return keyed.substr(0, keyed.find("curve "));
}

// The plug-in loaded into the host (its settings and log in the test's folder), parameters reset,
// dialogs off.
class RyxSornRoundTripTest : public LoadedPluginTest
{
protected:
    void SetUp() override
    {
        LoadedPluginTest::SetUp();
        if (HasFatalFailure()) return;
        RyxSornUserParams* params = RyxSornUserParams::Instance();
        params->Reset();
        params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }
    void TearDown() override
    {
        CommandImportBase::DestroyImporter();
        RyxSornUserParams::Instance()->Reset();
        LoadedPluginTest::TearDown();
    }

    // A fresh host session (empty scene, default units), output still captured; the plug-in stays.
    void NewSession()
    {
        host().resetSession();
        host().setOutput(&m_out);
        host().setErrorOutput(&m_err);
    }
    // A fresh session holding the scene of the statements.
    void Build(const std::string& statements)
    {
        NewSession();
        std::string error;
        ASSERT_TRUE(HSceneFile::load(statements, error)) << error;
    }
    // Runs a host command; true on success. What it wrote to the error output is in m_errors.
    bool RunCommand(const std::string& text)
    {
        m_err.str("");
        HValue ignored;
        const bool ok = static_cast<bool>(host().execute(text, false, false, ignored));
        m_errors = m_err.str();
        return ok;
    }
    bool ExportTo(const std::string& file) { return RunCommand("RYXExport -f " + SornQuote(file)); }
    // Imports the file into a fresh session; options are added to the command ("-t 0").
    bool ImportIntoNewSession(const std::string& file, const std::string& options = "")
    {
        NewSession();
        return RunCommand("RYXImport -f " + SornQuote(file) + (options.empty() ? "" : " " + options));
    }
    static RoundTripCapture Capture(const std::vector<double>& seconds)
    {
        return {HSceneFile::listing(), RoundTripSampleCurves(seconds), RoundTripTransformOrder()};
    }
    // One trip of the host scene as it stands: export to the test folder's file, import into a
    // fresh session, capture. False (with a test failure) when a command failed.
    bool Trip(const std::string& fileName, const std::vector<double>& seconds, RoundTripCapture& after)
    {
        const std::string file = Path(fileName);
        if (!ExportTo(file))
        {
            ADD_FAILURE() << "RYXExport failed: " << m_errors;
            return false;
        }
        if (!ImportIntoNewSession(file))
        {
            ADD_FAILURE() << "RYXImport failed: " << m_errors;
            return false;
        }
        after = Capture(seconds);
        return true;
    }
    // Builds the scene, captures it, makes two trips ("trip1.ryx", "trip2.ryx") and checks that the
    // second gives back exactly the listing of the first and the same curves.
    RoundTripResult RoundTrip(const std::string& statements, const std::vector<double>& seconds)
    {
        RoundTripResult result;
        Build(statements);
        if (::testing::Test::HasFatalFailure()) return result;
        result.original = Capture(seconds);
        if (!Trip("trip1.ryx", seconds, result.first) || !Trip("trip2.ryx", seconds, result.second)) return result;
        EXPECT_EQ(result.second.listing, result.first.listing) << "the second trip changed the scene";
        EXPECT_EQ(result.second.order, result.first.order) << "the second trip changed the order of the transforms";
        ExpectCurvesNear(result.first.curves, result.second.curves, "second trip", true);
        return result;
    }

    std::string m_errors;
};
