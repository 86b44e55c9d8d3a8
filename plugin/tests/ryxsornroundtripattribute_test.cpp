// Round trips of user attributes: every kind the host can hold on a node, with values, ranges,
// defaults, names and a curve; what the file carries comes back with the same value, what it cannot
// carry is named in the export's log, and a second trip changes nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include <string>
#include <vector>

namespace
{
const char kAttributeTripScene[] =
    "node transform rig\n"
    "node locator rigShape -parent |rig\n"
    "attr |rig flag bool -keyable\n"
    "set |rig.flag 1\n"
    "attr |rig level byte -keyable\n"
    "set |rig.level 200\n"
    "attr |rig offset char -keyable\n"
    "set |rig.offset -5\n"
    "attr |rig steps short -min -1000 -max 1000 -keyable\n"
    "set |rig.steps -300\n"
    "attr |rig count int -softMin 0 -softMax 100000000 -keyable\n"
    "set |rig.count 16777217\n"
    "attr |rig weight float -softMin 0 -softMax 10 -keyable\n"
    "set |rig.weight 1.5\n"
    "attr |rig speedFactor double -short spf -keyable\n"
    "attr |rig aim float3 -keyable\n"
    "set |rig.aim 1 2 3\n"
    "attr |rig up double3 -keyable\n"
    "set |rig.up 0.1 0.2 0.3\n"
    "attr |rig tint color -keyable\n"
    "set |rig.tint 0.2 0.4 0.6\n"
    "attr |rig glow color -keyable\n"
    "set |rig.glow 2 0.5 0\n"
    "attr |rig|rigShape note double\n"
    "set |rig|rigShape.note 3\n"
    "attr |rig defaulted double -default 5 -keyable\n"
    "set |rig.defaulted 7\n"
    "attr |rig quiet double\n"
    "set |rig.quiet 0.1\n"
    "attr |rig label string\n"
    "set |rig.label \"hello\"\n"
    "attr |rig mode enum -field low 0 -field high 1\n"
    "attr |rig target message\n"
    "attr |rig frame matrix\n"
    "attr |rig limits compound\n"
    "attr |rig lower double -parent limits -keyable\n"
    "set |rig.lower 0.5\n"
    "curve speedCurve\n"
    "key speedCurve 0 1\n"
    "key speedCurve 1 3\n"
    "connect speedCurve.output |rig.speedFactor\n";

class RyxSornRoundTripAttributeTest : public RyxSornRoundTripTest
{
};

// Every kind of user attribute on a node: numbers of each size, triples, colours, a keyed double
// with a short name of its own, one with a default, one not keyable, the kinds the file has no
// property for, and one on the shape. Each number comes back with its value (an integer as an int,
// a float as a double, a colour beyond 0 to 1 as a double3, named by its long name, hard limits as
// soft ones) and its curve; the rest is named in the log.
TEST_F(RyxSornRoundTripAttributeTest, EveryKindOfUserAttribute)
{
    const RoundTripResult trip = RoundTrip(kAttributeTripScene, {0.0, 0.25, 0.5, 1.0});
    ASSERT_FALSE(HasFatalFailure());
    ExpectCurvesNear(trip.original.curves, trip.first.curves, "first trip", true);
    EXPECT_EQ(RoundTripLines(trip.first.listing, "attr |rig "),
              (std::vector<std::string>{
                  "attr |rig flag bool -keyable -internal",
                  "attr |rig level int -keyable -internal",
                  "attr |rig offset int -keyable -internal",
                  "attr |rig steps int -softMin -1000 -softMax 1000 -keyable -internal",
                  "attr |rig count int -softMin 0 -softMax 1e+08 -keyable -internal",
                  "attr |rig weight double -softMin 0 -softMax 10 -keyable -internal",
                  "attr |rig speedFactor double -keyable -internal",
                  "attr |rig aim double3 -keyable -internal",
                  "attr |rig up double3 -keyable -internal",
                  "attr |rig tint color -keyable -internal",
                  "attr |rig glow double3 -keyable -internal",
                  "attr |rig defaulted double -keyable -internal",
                  "attr |rig quiet double -keyable -internal",
                  "attr |rig lower double -keyable -internal",
              }));
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |rig."),
              (std::vector<std::string>{"set |rig.flag 1", "set |rig.level 200", "set |rig.offset -5",
                                        "set |rig.steps -300", "set |rig.count 16777217", "set |rig.weight 1.5",
                                        "set |rig.aimX 1", "set |rig.aimY 2", "set |rig.aimZ 3", "set |rig.upX 0.1",
                                        "set |rig.upY 0.2", "set |rig.upZ 0.3", "set |rig.tintR 0.2",
                                        "set |rig.tintG 0.4", "set |rig.tintB 0.6", "set |rig.glowX 2",
                                        "set |rig.glowY 0.5", "set |rig.defaulted 7",
                                        "set |rig.quiet 0.1", "set |rig.lower 0.5"}));

    // the messages of an export of the scene as built; what comes back as it went is not named
    Build(kAttributeTripScene);
    ASSERT_TRUE(ExportTo(Path("messages.ryx"))) << m_errors;
    const std::string log = Log();
    for (const char* line : {
             "RYX Export Warning: The file cannot carry the following; they come back as said:",
             "User attribute \"rig.level\": a byte comes back as an int.",
             "User attribute \"rig.offset\": a char comes back as an int.",
             "User attribute \"rig.steps\": a short comes back as an int; its hard range comes back as a soft one.",
             "User attribute \"rig.weight\": a float comes back as a double.",
             "User attribute \"rig.speedFactor\": its short name \"spf\" comes back as \"speedFactor\".",
             "User attribute \"rig.aim\": a float3 comes back as a double3.",
             "User attribute \"rig.glow\": a colour beyond 0 to 1 comes back as a double3.",
             "User attribute \"rigShape.note\": attributes of shapes are not carried.",
             "User attribute \"rig.defaulted\": its default value is not carried (it comes back 0).",
             "User attribute \"rig.quiet\": it comes back keyable.",
             "User attribute \"rig.label\": a string attribute is not carried.",
             "User attribute \"rig.mode\": an enum attribute is not carried.",
             "User attribute \"rig.target\": a message attribute is not carried.",
             "User attribute \"rig.frame\": a matrix attribute is not carried.",
             "User attribute \"rig.limits\": a compound attribute is not carried; its number children come back as "
             "attributes of their own.",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* name : {"rig.flag", "rig.count", "rig.up", "rig.tint", "rig.lower"})
        EXPECT_EQ(log.find(std::string("\"") + name + "\""), std::string::npos) << name << " comes back as it went";
}

// User attributes named like properties the file's node or its attribute has of their own come back
// with a suffix, which the export names, and with their values; a second trip changes nothing.
TEST_F(RyxSornRoundTripAttributeTest, AttributesNamedLikeTheFilesOwnPropertiesComeBackRenamed)
{
    const char scene[] = "node transform rig\nnode locator rigShape -parent |rig\n"
                         "attr |rig Show bool -keyable\nset |rig.Show 1\n"
                         "attr |rig Size double -keyable\nset |rig.Size 7\n";
    const RoundTripResult trip = RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RoundTripLines(trip.first.listing, "attr |rig "),
              (std::vector<std::string>{"attr |rig Show_0 bool -keyable -internal",
                                        "attr |rig Size_0 double -keyable -internal"}));
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |rig."),
              (std::vector<std::string>{"set |rig.Show_0 1", "set |rig.Size_0 7"}));
    Build(scene);
    ASSERT_TRUE(ExportTo(Path("clash.ryx"))) << m_errors;
    EXPECT_NE(Log().find("User attribute \"rig.Size\": its name is one of the file's own properties; it comes back "
                         "as \"Size_0\"."),
              std::string::npos)
        << Log();
}
} // namespace
