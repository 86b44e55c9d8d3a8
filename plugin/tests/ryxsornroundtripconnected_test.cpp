// Links the file cannot keep, through the plug-in and back: an attribute fed by another node's
// attribute comes back as the values the host gave it, keyed where its source moves, or as its value
// when the source stands still; a texture on a shader input other than the colour, or on a light's
// colour, comes back as the input's value without the texture. The export names each link, and a
// second trip changes nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hunits.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Times (seconds) at whole frames of 30 per second, over the driver's keys (0.5 to 2 s).
const std::vector<double> kConnTripTimes = {0.5, 0.6, 0.8, 1.0, 1.2, 1.5, 1.8, 2.0};

// The plug's value as the host gives it at each time.
std::vector<double> ConnTripValues(const std::string& text, const std::vector<double>& seconds)
{
    std::vector<double> values;
    HPlug plug;
    std::string error;
    if (!HHost::instance().scene().plugFromText(text, plug, error))
    {
        ADD_FAILURE() << text << ": " << error;
        return values;
    }
    for (double t : seconds)
    {
        HAnimControl::setCurrentTime(HTime(t, HTime::kSeconds));
        double value = 0.0;
        plug.getValue(value);
        values.push_back(value);
    }
    HAnimControl::setCurrentTime(HTime(seconds.front(), HTime::kSeconds));
    return values;
}

class RyxSornRoundTripConnected : public RyxSornRoundTripTest
{
protected:
    // Builds the scene, reads the plug over the times, and takes the scene round twice; each trip's
    // values of the plug, and the first export's warning.
    void Trips(const std::string& scene, const std::string& plug, std::vector<double>& before,
               std::vector<double>& first, std::vector<double>& second, std::string& warning)
    {
        Build(scene);
        ASSERT_FALSE(HasFatalFailure());
        before = ConnTripValues(plug, kConnTripTimes);
        ASSERT_TRUE(ExportTo(Path("conn1.ryx"))) << m_errors;
        warning = Log();
        std::remove(Path("ryxsornlog.txt").c_str());
        ASSERT_TRUE(ImportIntoNewSession(Path("conn1.ryx"))) << m_errors;
        first = ConnTripValues(plug, kConnTripTimes);
        const std::string listing = HSceneFile::listing();
        ASSERT_TRUE(ExportTo(Path("conn2.ryx"))) << m_errors;
        ASSERT_TRUE(ImportIntoNewSession(Path("conn2.ryx"))) << m_errors;
        second = ConnTripValues(plug, kConnTripTimes);
        EXPECT_EQ(HSceneFile::listing(), listing) << "the second trip changed the scene";
    }
};

// A rotation, a light's intensity and a user attribute fed by a keyed translation, and a rotation fed
// by a translation that does not move: the values come back at every frame, the link is named.
TEST_F(RyxSornRoundTripConnected, AttributeFedByAnotherComesBackAsItsValues)
{
    const std::string driver = "units -time 8\nplayback 15 60\nnode transform driver\n"
                               "curve driverX -type 1\nkey driverX 0.5 0.1\nkey driverX 1 0.9\nkey driverX 2 0.3\n"
                               "connect driverX.output |driver.translateX\n"
                               "node transform still\nset |still.translateY 0.35\n";
    const struct
    {
        const char* what;
        std::string scene;
        const char* plug;
        const char* source;
    } cases[] = {
        {"rotation", driver + "node transform door\nconnect |driver.translateX |door.rotateY\n", "|door.rotateY",
         "|driver.translateX"},
        {"light intensity",
         driver + "node transform lamp\nnode pointLight lampShape -parent |lamp\n"
                  "connect |driver.translateX |lamp|lampShape.intensity\n",
         "|lamp|lampShape.intensity", "|driver.translateX"},
        {"user attribute",
         driver + "node transform knob\nattr |knob amount double -keyable\nconnect |driver.translateX |knob.amount\n",
         "|knob.amount", "|driver.translateX"},
        {"source standing still", driver + "node transform door\nconnect |still.translateY |door.rotateX\n",
         "|door.rotateX", "|still.translateY"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> before, first, second;
        std::string warning;
        Trips(c.scene, c.plug, before, first, second, warning);
        if (HasFatalFailure()) return;
        ASSERT_EQ(first.size(), before.size());
        ASSERT_EQ(second.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_NEAR(first[i], before[i], 1e-6) << "at " << kConnTripTimes[i] << " s";
            EXPECT_NEAR(second[i], first[i], 1e-12) << "second trip, at " << kConnTripTimes[i] << " s";
        }
        EXPECT_NE(warning.find("Attribute \"" + std::string(c.plug).substr(0, std::string(c.plug).find('.')) + "."),
                  std::string::npos)
            << warning;
        EXPECT_NE(warning.find("connected from \"" + std::string(c.source) + "\""), std::string::npos) << warning;
    }
}

// A texture on a shader's transparency, ambient or specular colour, or on a light's colour: the file
// keeps textures on a geometry's colour only, so the input comes back as its value and the export says
// so; the texture on the colour comes back.
TEST_F(RyxSornRoundTripConnected, TextureOnAnInputOtherThanColourIsNamed)
{
    const struct
    {
        const char* input;
        const char* value; // the input's value, set before the texture is connected
    } cases[] = {
        {"shiny.transparency", "0.25 0.5 0.75"},
        {"shiny.ambientColor", "0.1 0.2 0.3"},
        {"shiny.specularColor", "0.4 0.3 0.2"},
        {"|lamp|lampShape.color", "0.9 0.8 0.7"},
    };
    for (const auto& c : cases)
    {
        const std::string input = c.input;
        const bool shader = input.starts_with("shiny.");
        SCOPED_TRACE(input);
        const std::string scene =
            ShinyBoxScene() +
            "node fileTexture wood\nset wood.fileTextureName \"/maps/wood.png\"\nconnect wood.outColor shiny.color\n"
            "node fileTexture grain\nset grain.fileTextureName \"/maps/grain.png\"\n"
            "node transform lamp\nnode pointLight lampShape -parent |lamp\n"
            "set " + input + " " + c.value + "\nconnect grain.outColor " + input + "\n";
        Build(scene);
        ASSERT_FALSE(HasFatalFailure());
        // what the host gives the input, each of its three parts
        std::vector<double> given;
        for (const char* part : {"R", "G", "B"})
            if (shader) given.push_back(ConnTripValues(input + "." + input.substr(6) + part, {0.5}).at(0));
        ASSERT_TRUE(ExportTo(Path("tex1.ryx"))) << m_errors;
        const std::string warning = Log();
        std::remove(Path("ryxsornlog.txt").c_str());
        EXPECT_NE(warning.find("Attribute \"" + input + "\": connected from \"grain.outColor\"; the file keeps no "
                               "texture here"),
                  std::string::npos)
            << warning;
        ASSERT_TRUE(ImportIntoNewSession(Path("tex1.ryx"))) << m_errors;
        const std::string listing = HSceneFile::listing();
        // the colour's texture comes back on the colour; nothing feeds the input
        EXPECT_NE(listing.find("wood.outColor shiny.color"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("grain"), std::string::npos) << listing;
        for (std::size_t i = 0; i < given.size(); ++i)
            EXPECT_NEAR(ConnTripValues(input + "." + input.substr(6) + "RGB"[i], {0.5}).at(0), given[i], 1e-6)
                << "part " << i;
        ASSERT_TRUE(ExportTo(Path("tex2.ryx"))) << m_errors;
        ASSERT_TRUE(ImportIntoNewSession(Path("tex2.ryx"))) << m_errors;
        EXPECT_EQ(HSceneFile::listing(), listing) << "the second trip changed the scene";
    }
}
// A layered texture's input that holds a colour and no texture: the textured inputs after it come
// back one place lower; with no textured input at all the layered texture does not come back. The
// export names each.
TEST_F(RyxSornRoundTripConnected, LayeredInputsWithoutTextureAreNamed)
{
    const std::string full = RoundTripData("surface.sorn");
    auto without = [&full](std::initializer_list<const char*> lines)
    {
        std::string text = full;
        for (const std::string line : lines)
        {
            const std::size_t at = text.find(line + "\n");
            EXPECT_NE(at, std::string::npos) << line;
            if (at != std::string::npos) text.erase(at, line.size() + 1);
        }
        return text + "set layers.inputs[0].color 0.375 0.25 0.125\n";
    };
    const struct
    {
        const char* what;
        std::string scene;
        const char* line;
        std::vector<std::string> back; // listing lines after the trip
        bool layered;                  // a layered texture comes back
    } cases[] = {
        {"first input a colour",
         without({"connect first.outColor layers.inputs[0].color"}),
         "Layered texture \"layers\", input 0: it takes no texture",
         {"connect second.outColor layeredTexture0.inputs[0].color",
          "connect third.outColor layeredTexture0.inputs[1].color",
          "connect layeredTexture0.outColor sheetMaterial.color"},
         true},
        {"every input a colour",
         without({"connect first.outColor layers.inputs[0].color", "connect second.outColor layers.inputs[1].color",
                  "connect third.outColor layers.inputs[2].color"}),
         "Layered texture \"layers\": none of its inputs takes a texture",
         {},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(c.scene);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ExportTo(Path("layers1.ryx"))) << m_errors;
        const std::string warning = Log();
        std::remove(Path("ryxsornlog.txt").c_str());
        EXPECT_NE(warning.find(c.line), std::string::npos) << warning;
        ASSERT_TRUE(ImportIntoNewSession(Path("layers1.ryx"))) << m_errors;
        const std::string listing = HSceneFile::listing();
        for (const std::string& line : c.back)
            EXPECT_NE(listing.find(line + "\n"), std::string::npos) << line << "\n" << listing;
        EXPECT_EQ(listing.find("node layeredTexture") != std::string::npos, c.layered) << listing;
        ASSERT_TRUE(ExportTo(Path("layers2.ryx"))) << m_errors;
        ASSERT_TRUE(ImportIntoNewSession(Path("layers2.ryx"))) << m_errors;
        EXPECT_EQ(HSceneFile::listing(), listing) << "the second trip changed the scene";
    }
}
} // namespace
