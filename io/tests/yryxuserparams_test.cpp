// User parameters: the table of names, types and defaults, the resets, the text forms, the master
// unit texts and scales, and the configuration-file round trip.
#include "io/yryxuserparams.h"

#include "foundation/tests/commalocale.h"
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yconfigfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// The host side: a settable unit and scale; its own store is not used here.
class HostParams : public YRyxUserParams
{
public:
    using YRyxUserParams::Load;
    using YRyxUserParams::Save;
    // Overriding the versions without arguments hides the base's Load and Save that take a file
    // and a section; the using lines above bring them back.
    void Load() override {}
    void Save() override {}
    ESysUnits GetSystemUnitInfo() override { return unit; }
    // Ignores the unit, so a test chooses unit and scale independently; ComputeMasterScale works
    // from both.
    double GetSystemScale(ESysUnits) override { return hostScale; }

    ESysUnits unit = eUnit;
    double hostScale = 1.0;
};

// One row for each parameter, at the parameter's index: the tests use the row number as the index
// passed to the class. The reset column also holds the expected texts of a new object, which
// starts out as if Reset had been called.
struct ParamCase
{
    const char* name;
    int type; // 0 bool, 1 double, 2 string
    const char* reset;
    const char* resetExport; // null: left unchanged
    const char* resetImport;
};

// The order is part of what is tested, because parameters are reached by number: 4 and 5 are the
// export scale and rate, 28 the load mode, 29 and 30 the import scale and rate. Entries 2 and 3
// are restored by both side resets, entries 0, 1 and 28 by neither. The four constant-key
// precisions have other values in the side resets than in Reset.
const ParamCase kParamTable[] = {
    {"kExportMasterUnitStr", 2, "Detected source world unit = Unit\n1 unit = 1 centimeter", nullptr, nullptr},
    {"kImportMasterUnitStr", 2, "Detected destination world unit = Unit\n1 centimeter = 1 unit", nullptr, nullptr},
    {"kShowWarnings", 0, "true", "true", "true"},
    {"kAsciiRyx", 0, "false", "false", "false"},
    {"kExportMasterScale", 1, "1.0", "1.0", nullptr},
    {"kExportSamplingRate", 1, "30.0", "30.0", nullptr},
    {"kExportAnimation", 0, "true", "true", nullptr},
    {"kExportEmbedTextures", 0, "false", "false", nullptr},
    {"kExportConvert_2Tiff", 0, "false", "false", nullptr},
    {"kExportCameras", 0, "true", "true", nullptr},
    {"kExportLights", 0, "true", "true", nullptr},
    {"kExportGeometries", 0, "true", "true", nullptr},
    {"kExportSkins", 0, "true", "true", nullptr},
    {"kExportShapes", 0, "true", "true", nullptr},
    {"kExportBindPose", 0, "true", "true", nullptr},
    {"kExportPivotToNull", 0, "false", "false", nullptr},
    {"kExportApplyCstKeyRed", 0, "true", "true", nullptr},
    {"kExportCstKeyRedTPrec", 1, "0.00009", "0.009", nullptr},
    {"kExportCstKeyRedRPrec", 1, "0.009", "0.00009", nullptr},
    {"kExportCstKeyRedSPrec", 1, "0.004", "0.009", nullptr},
    {"kExportCstKeyRedOPrec", 1, "0.009", "0.004", nullptr},
    {"kExportApplyKeyReduce", 0, "false", "false", nullptr},
    {"kExportKeyReducePrec", 1, "1.0000", "1.0000", nullptr},
    {"kExportApplyKeySync", 0, "false", "false", nullptr},
    {"kExportApplyKeysOnFrm", 0, "true", "true", nullptr},
    {"kExportApplyUnroll", 0, "true", "true", nullptr},
    {"kExportUnrollPrec", 1, "0.25", "0.25", nullptr},
    {"kExportUnrollPath", 0, "true", "true", nullptr},
    {"kImportLoadMode", 2, "kCreate", nullptr, nullptr},
    {"kImportMasterScale", 1, "1.0", nullptr, "1.0"},
    {"kImportSamplingRate", 1, "30.0", nullptr, "30.0"},
    {"kImportAnimation", 0, "true", nullptr, "true"},
    {"kImportCameras", 0, "true", nullptr, "true"},
    {"kImportLights", 0, "true", nullptr, "true"},
    {"kImportGeometries", 0, "true", nullptr, "true"},
    {"kImportSkins", 0, "true", nullptr, "true"},
    {"kImportShapes", 0, "true", nullptr, "true"},
    {"kImportMarkers", 0, "false", nullptr, "false"},
    {"kImportNullsToPivot", 0, "false", nullptr, "false"},
    {"kImportApplyCstKeyRed", 0, "true", nullptr, "true"},
    {"kImportCstKeyRedTPrec", 1, "0.00009", nullptr, "0.009"},
    {"kImportCstKeyRedRPrec", 1, "0.009", nullptr, "0.00009"},
    {"kImportCstKeyRedSPrec", 1, "0.004", nullptr, "0.009"},
    {"kImportCstKeyRedOPrec", 1, "0.009", nullptr, "0.004"},
    {"kImportApplyKeyReduce", 0, "false", nullptr, "false"},
    {"kImportKeyReducePrec", 1, "1.0000", nullptr, "1.0000"},
    {"kImportApplyKeySync", 0, "false", nullptr, "false"},
    {"kImportApplyKeysOnFrm", 0, "true", nullptr, "true"},
    {"kImportApplyUnroll", 0, "true", nullptr, "true"},
    {"kImportUnrollPrec", 1, "0.25", nullptr, "0.25"},
    {"kImportUnrollPath", 0, "true", nullptr, "true"},
};

TEST(UserParams, TableOfNamesTypesAndResets)
{
    // The loops below run to the literal 51, so the table must have exactly that many rows, or
    // kParamTable[i] would read past its end or leave rows unchecked.
    static_assert(std::size(kParamTable) == 51);
    HostParams params;
    ASSERT_EQ(params.GetNbParameters(), 51);
    for (uint32_t i = 0; i < 51; ++i)
    {
        SCOPED_TRACE(kParamTable[i].name);
        const YRyxUserParamEntry* entry = params.Entry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->mName, kParamTable[i].name);
        EXPECT_EQ(entry->mType, kParamTable[i].type);
        EXPECT_STREQ(entry->mValue, kParamTable[i].reset);
    }
    EXPECT_EQ(params.Entry(51), nullptr);
    EXPECT_EQ(YRyxUserParams::StringToLoadMode(params.GetStringParam(28)), YRyxUserParams::kCreate);

    // Each reset on a table whose every value was changed: its own column, the rest untouched.
    for (bool exportSide : {true, false})
    {
        SCOPED_TRACE(exportSide ? "ResetExport" : "ResetImport");
        // Refilled for each side, so that what the first reset restored cannot pass for work of
        // the second. SetStringParam stores the text whatever the entry's type, so number and bool
        // entries take "changed" too.
        for (uint32_t i = 0; i < 51; ++i) params.SetStringParam(i, "changed");
        if (exportSide)
            params.ResetExport();
        else
            params.ResetImport();
        for (uint32_t i = 0; i < 51; ++i)
        {
            const char* expected = exportSide ? kParamTable[i].resetExport : kParamTable[i].resetImport;
            EXPECT_STREQ(params.GetStringParam(i), expected ? expected : "changed") << kParamTable[i].name;
            EXPECT_EQ(params.Entry(i)->mType, kParamTable[i].type);
        }
    }
    params.SetStringParam(5, "changed");
    params.Reset();
    EXPECT_STREQ(params.GetStringParam(5), "30.0");
    EXPECT_EQ(params.GetNbParameters(), 51);
}

TEST(UserParams, ResetExportAfterResetChangesOnlyThePrecisions)
{
    HostParams params;
    params.ResetExport();
    for (uint32_t i = 0; i < 51; ++i)
    {
        const char* expected = kParamTable[i].reset;
        // Entries 17 to 20 are the export precisions, the one place where the export column
        // differs from Reset. For 17 the text goes from 0.00009 to 0.009; the import twins at 40
        // to 43 keep the values of Reset.
        if (i >= 17 && i <= 20) expected = kParamTable[i].resetExport;
        EXPECT_STREQ(params.GetStringParam(i), expected) << kParamTable[i].name;
    }
    EXPECT_STREQ(params.GetStringParam(17), "0.009");
    EXPECT_STREQ(params.GetStringParam(18), "0.00009");
}

TEST(UserParams, BoolTexts)
{
    struct Case
    {
        const char* text;
        bool value;
    };
    // Only the exact text "true" counts: no case folding, no trimming, no numbers. Other text
    // reads as false without an error, so a settings file edited by hand to "TRUE" switches the
    // option off.
    for (Case c : {Case{"true", true}, Case{"TRUE", false}, Case{"True", false}, Case{"true ", false},
                   Case{" true", false}, Case{"1", false}, Case{"", false}, Case{"false", false}})
        EXPECT_EQ(YRyxUserParams::GetBool(c.text), c.value) << '"' << c.text << '"';
    YString text;
    YRyxUserParams::GetString(true, text);
    EXPECT_STREQ(text, "true");
    YRyxUserParams::GetString(false, text);
    EXPECT_STREQ(text, "false");
    HostParams params;
    params.SetStringParam(2, "TRUE");
    EXPECT_FALSE(params.GetBoolParam(2));
    params.SetBoolParam(2, true);
    EXPECT_STREQ(params.GetStringParam(2), "true");
    EXPECT_TRUE(params.GetBoolParam(2));
}

// Single precision, six decimals, C-locale digits whatever the process locale says.
TEST(UserParams, NumberTextsIgnoreTheLocale)
{
    struct WriteCase
    {
        double value;
        const char* text;
    };
    // Values pass through single precision before six decimals are printed. Near 160934
    // neighbouring floats lie 1/64 apart, so 160934.4 becomes 160934.40625; 123456789 moves to
    // 123456792, since floats there are 8 apart. 1e-7 is below the last decimal and prints as
    // zero.
    const WriteCase writes[] = {{29.97, "29.969999"},   {160934.4, "160934.406250"}, {1.0, "1.000000"},
                                {-0.5, "-0.500000"},    {0.00009, "0.000090"},       {1e-7, "0.000000"},
                                {100.0, "100.000000"}, {123456789.0, "123456792.000000"}};
    struct ReadCase
    {
        const char* text;
        double value;
    };
    // Reading skips leading blanks, takes the number at the start and ignores the rest. "1,5"
    // gives 1.0 even in the comma locale, and a text without a number gives 0.0.
    const ReadCase reads[] = {{"29.969999", 29.969999}, {"1,5", 1.0},   {"  2.5x", 2.5}, {"abc", 0.0},
                              {"", 0.0},                {"-3e2", -300.0}, {"0.00009", 0.00009}};
    for (int pass = 0; pass < 2; ++pass)
    {
        std::unique_ptr<ScopedCommaLocale> comma;
        // Held by pointer so that it exists only in the second pass; it is made before the
        // conversions and released at the end of that pass.
        if (pass == 1) comma = std::make_unique<ScopedCommaLocale>();
        SCOPED_TRACE(pass == 1 ? "comma locale" : "C locale");
        for (const WriteCase& c : writes)
        {
            YString text;
            YRyxUserParams::GetString(c.value, text);
            EXPECT_STREQ(text, c.text);
        }
        for (const ReadCase& c : reads) EXPECT_EQ(YRyxUserParams::GetDouble(c.text), c.value) << c.text;
        HostParams params;
        params.SetDoubleParam(5, 29.97);
        EXPECT_STREQ(params.GetStringParam(5), "29.969999");
        // Writing goes through single precision but reading does not: 29.97 is stored as
        // "29.969999" and comes back as the double 29.969999, not as the value set.
        EXPECT_EQ(params.GetDoubleParam(5), 29.969999);
        // true picks the import side, false the export side: the scale goes to entry 29 and the
        // rate to entry 5. The other two, entries 4 and 30, must still give 1.0 and 30.0.
        params.SetMasterScale(2.5, true);
        params.SetResamplingRate(24.0, false);
        EXPECT_STREQ(params.GetStringParam(29), "2.500000");
        EXPECT_STREQ(params.GetStringParam(5), "24.000000");
        EXPECT_EQ(params.GetMasterScale(true), 2.5);
        EXPECT_EQ(params.GetMasterScale(false), 1.0);
        EXPECT_EQ(params.GetResamplingRate(false), 24.0);
        EXPECT_EQ(params.GetResamplingRate(true), 30.0);
    }
}

TEST(UserParams, IndicesPastTheCountAreNeutral)
{
    HostParams params;
    // uint32_t(-1) is 4294967295, so a caller's -1 falls under the same upper limit. Setters do
    // nothing and do not grow the table; getters answer false, 0.0 or an empty text.
    for (uint32_t i : {51u, 1000u, uint32_t(-1)})
    {
        params.SetBoolParam(i, true);
        params.SetDoubleParam(i, 2.0);
        params.SetStringParam(i, "x");
        EXPECT_FALSE(params.GetBoolParam(i));
        EXPECT_EQ(params.GetDoubleParam(i), 0.0);
        EXPECT_STREQ(params.GetStringParam(i), "");
        EXPECT_EQ(params.Entry(i), nullptr);
    }
    EXPECT_EQ(params.GetNbParameters(), 51);
}

TEST(UserParams, LoadModeTexts)
{
    EXPECT_STREQ(YRyxUserParams::LoadModeToString(YRyxUserParams::kExclusiveMerge), "kExclusiveMerge");
    EXPECT_STREQ(YRyxUserParams::LoadModeToString(YRyxUserParams::kMerge), "kMerge");
    EXPECT_STREQ(YRyxUserParams::LoadModeToString(YRyxUserParams::kCreate), "kCreate");
    EXPECT_STREQ(YRyxUserParams::LoadModeToString(YRyxUserParams::ELoadMode(7)), "");
    EXPECT_STREQ(YRyxUserParams::LoadModeToString(YRyxUserParams::ELoadMode(-1)), "");
    struct Case
    {
        const char* text;
        YRyxUserParams::ELoadMode mode;
    };
    // A text that is not exactly one of the three names becomes kMerge, even "kcreate", which
    // differs from kCreate only in case.
    for (Case c : {Case{"kExclusiveMerge", YRyxUserParams::kExclusiveMerge}, Case{"kMerge", YRyxUserParams::kMerge},
                   Case{"kCreate", YRyxUserParams::kCreate}, Case{"merge", YRyxUserParams::kMerge},
                   Case{"kcreate", YRyxUserParams::kMerge}, Case{"", YRyxUserParams::kMerge}})
        EXPECT_EQ(YRyxUserParams::StringToLoadMode(c.text), c.mode) << c.text;
}

TEST(UserParams, MasterUnitTextsAndScales)
{
    struct Case
    {
        int unit;
        const char* destination; // null: parameter 1 left as it was
        const char* importScale;
        const char* source;
        const char* exportScale; // with a host scale of 2
    };
    // The export scale is the host scale times the centimeters in one unit: 2 x 2.54 = 5.08 for
    // inches. Single precision shows in 2 x 30.48, printed as 60.959999, and in 2 x 160934.4,
    // printed as 321868.812500. The import scale leaves the host scale out, so unit 0 gives 1.0
    // and not 2.0. For units 9 and -1 no text is written, the import scale becomes 1 and the
    // export scale the bare host scale.
    const Case cases[] = {
        {0, "Detected destination world unit = Unit\n1 centimeter = 1 unit", "1.000000",
         "Detected source world unit = Unit\n1 unit = 1 centimeter", "2.000000"},
        {1, "Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches", "0.393700",
         "Detected source world unit = Inch\n1 inch = 2.54 centimeters", "5.080000"},
        {2, "Detected destination world unit = Feet\n1 centimeter = 0.0328080 feet", "0.032808",
         "Detected source world unit = Feet\n1 feet = 30.48 centimeters", "60.959999"},
        {3, "Detected destination world unit = Yard\n1 centimeter = 0.010936 yards", "0.010936",
         "Detected source world unit = Yard\n1 yard = 91.44 centimeters", "182.880005"},
        {4, "Detected destination world unit = Miles\n1 centimeter = 0.0000062 miles", "0.000006",
         "Detected source world unit = Mile\n1 mile = 160934.4 centimeters", "321868.812500"},
        {5, "Detected destination world unit = Millimeters\n1 centimeter = 10 millimeters", "10.000000",
         "Detected source world unit = Millimeter\n1 millimeter = 0.1 centimeters", "0.200000"},
        {6, "Detected destination world unit = Centimeters\n1 centimeter = 1 centimeter", "1.000000",
         "Detected source world unit = Centimeter\n1 centimeter = 1 centimeter", "2.000000"},
        {7, "Detected destination world unit = Meter\n1 centimeter = 0.01 meter", "0.010000",
         "Detected source world unit = Meter\n1 meter = 100 centimeters", "200.000000"},
        {8, "Detected destination world unit = Kilometer\n1 centimeter = 0.0000001 kilometer", "0.000000",
         "Detected source world unit = Kilometer\n1 kilometer = 100000 centimeters", "200000.000000"},
        {9, nullptr, "1.000000", nullptr, "2.000000"},
        {-1, nullptr, "1.000000", nullptr, "2.000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unit);
        HostParams params;
        params.unit = YRyxUserParams::ESysUnits(c.unit);
        params.hostScale = 2.0;
        params.SetStringParam(0, "old source");
        params.SetStringParam(1, "old destination");
        params.SetStringParam(4, "7");
        params.SetStringParam(29, "7");
        // The first argument picks the import side, the second asks for the text alone. That is
        // why entries 4 and 29 still hold "7" after these two calls and get their numbers only
        // from the calls with false below.
        params.ComputeMasterScale(true, true);
        params.ComputeMasterScale(false, true);
        EXPECT_STREQ(params.GetStringParam(1), c.destination ? c.destination : "old destination");
        EXPECT_STREQ(params.GetStringParam(0), c.source ? c.source : "old source");
        EXPECT_STREQ(params.GetStringParam(4), "7") << "text only keeps the scales";
        EXPECT_STREQ(params.GetStringParam(29), "7");
        params.ComputeMasterScale(true, false);
        params.ComputeMasterScale(false, false);
        EXPECT_STREQ(params.GetStringParam(29), c.importScale);
        EXPECT_STREQ(params.GetStringParam(4), c.exportScale);
        EXPECT_EQ(params.GetMasterUnitStr(true), params.GetStringParam(1));
        EXPECT_EQ(params.GetMasterUnitStr(false), params.GetStringParam(0));
    }
    // Metres with a host scale of 1 give 100.
    HostParams metres;
    metres.unit = YRyxUserParams::eMeter;
    metres.ComputeMasterScale(false, false);
    EXPECT_STREQ(metres.GetStringParam(4), "100.000000");
}

TEST(UserParams, AddedParametersAreCopies)
{
    HostParams params;
    // Local objects, still owned by the test: the class has to copy them, as the later change of
    // first.mValue and the pointer comparison show.
    YRyxUserParamEntry first{"kPluginFirst", YRyxUserParamEntry::eBool, "true"};
    YRyxUserParamEntry second{"kShowWarnings", YRyxUserParamEntry::eString, "again"};
    YArrayTemplate<YRyxUserParamEntry*> added;
    added.Add(&first);
    added.Add(&second);
    params.AddUserParams(added);
    first.mValue = "false";
    ASSERT_EQ(params.GetNbParameters(), 53);
    EXPECT_STREQ(params.Entry(51)->mName, "kPluginFirst");
    EXPECT_TRUE(params.GetBoolParam(51));
    EXPECT_NE(params.Entry(51), &first);
    EXPECT_STREQ(params.Entry(52)->mName, "kShowWarnings"); // names are not checked
    EXPECT_EQ(params.Entry(52)->mType, YRyxUserParamEntry::eString);
    // Reset also drops the added parameters, so a caller that wants them must add them again
    // afterwards.
    params.Reset();
    EXPECT_EQ(params.GetNbParameters(), 51);
}

class UserParamsFileTest : public TempFolderTest
{
protected:
    // Direct (read and written at each call) and in memory (written when destroyed).
    std::unique_ptr<YConfigFile> Open(bool inMemory)
    {
        if (inMemory) return std::make_unique<YConfigFile>("params.ini", true);
        return std::make_unique<YConfigFile>("params.ini", m_dir.c_str());
    }
};

// Every stored parameter comes back, texts with line feeds and backslashes included; 15 and 38
// are neither written nor read.
TEST_F(UserParamsFileTest, SaveThenLoadGivesEveryParameterBack)
{
    // Ten texts dealt out by index modulo 10, so entry 11 gets the path and entry 6 the bracketed
    // text. The "literal" one holds a backslash and the letter n, which must stay distinct from a
    // real line feed; doubling backslashes in the file keeps the two apart.
    const std::vector<std::string> texts = {
        "Detected source world unit = Meter\n1 meter = 100 centimeters",
        "C:\\path\\to\\file",
        "ends with backslash\\",
        "literal \\n is not a line feed",
        "\\\\server\\share",
        "two\n\nline feeds and \\\n mixed",
        "[not a section]",
        "key = value = more",
        "caf\xc3\xa9 \"quoted\" 'single'",
        std::string(3000, 'x'),
    };
    for (bool inMemory : {false, true})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "direct");
        std::remove(Path("params.ini").c_str());
        HostParams saved;
        for (uint32_t i = 0; i < 51; ++i) saved.SetStringParam(i, texts[i % texts.size()].c_str());
        {
            // The block ends the file object's life before ReadFile: the in-memory form writes
            // only when destroyed, so without it the content would be missing.
            auto file = Open(inMemory);
            EXPECT_TRUE(saved.Save(*file, "Export Settings"));
        }
        const std::string content = ReadFile(Path("params.ini"));
        EXPECT_NE(content.find("kExportGeometries = C:\\\\path\\\\to\\\\file\n"), std::string::npos);
        // A line feed is stored as a backslash and the letter n, so the value stays on one line of
        // the file.
        EXPECT_NE(content.find("kExportMasterUnitStr = Detected source world unit = Meter\\n1 meter"),
                  std::string::npos);
        EXPECT_NE(content.find("kExportAnimation = [not a section]\n"), std::string::npos)
            << "a value without line feed or backslash is stored as it is";
        EXPECT_EQ(content.find("kExportPivotToNull"), std::string::npos);
        EXPECT_EQ(content.find("kImportNullsToPivot"), std::string::npos);

        HostParams loaded;
        auto file = Open(inMemory);
        loaded.Load(*file, "Export Settings");
        for (uint32_t i = 0; i < 51; ++i)
        {
            // Entries 15 and 38 keep the reset text "false" of the new object, although other text
            // was set before saving.
            const bool stored = i != 15 && i != 38;
            EXPECT_STREQ(loaded.GetStringParam(i), stored ? saved.GetStringParam(i) : YString(kParamTable[i].reset))
                << kParamTable[i].name;
        }
    }
}

// Random values from the bytes that matter to a configuration line and to the encoding.
TEST_F(UserParamsFileTest, RandomValuesRoundTrip)
{
    // Repeats the backslash, the letter n and the line feed so that they often meet, as in a
    // backslash before an n, the pair that decoding must tell apart. The last two bytes form one
    // UTF-8 letter but are drawn singly, so broken sequences can occur as well.
    const std::string alphabet = "\\\\\\nn\n\n=[] \"'#\tx9.,\xc3\xa9";
    // The seed is fixed and the C++ standard fixes the output of mt19937, so a failure repeats
    // with the same values on every platform.
    std::mt19937 random(43);
    for (int round = 0; round < 4; ++round)
    {
        std::remove(Path("params.ini").c_str());
        HostParams saved;
        for (uint32_t i = 0; i < 51; ++i)
        {
            std::string value;
            const size_t length = random() % (round == 3 ? 600 : 24);
            for (size_t k = 0; k < length; ++k) value += alphabet[random() % alphabet.size()];
            // What a configuration line cannot hold at all is refused (tested below).
            while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ') value.pop_back();
            // The cast matters: bytes such as 0xC3 are negative where char is signed and would be
            // trimmed as blanks. Only the ends are trimmed; blanks and equals signs inside stay.
            while (!value.empty() && (static_cast<unsigned char>(value.front()) <= ' ' || value.front() == '='))
                value.erase(0, 1);
            saved.SetStringParam(i, value.c_str());
        }
        {
            auto file = Open(false);
            ASSERT_TRUE(saved.Save(*file, "S"));
        }
        HostParams loaded;
        auto file = Open(false);
        loaded.Load(*file, "S");
        for (uint32_t i = 0; i < 51; ++i)
            if (i != 15 && i != 38)
            {
                EXPECT_STREQ(loaded.GetStringParam(i), saved.GetStringParam(i)) << i;
            }
    }
}

TEST_F(UserParamsFileTest, LoadReadsWholeKeysAndOldLoneBackslashes)
{
    // Of the backslash pairs here only backslash-n is decoded. The file line holds C:\temp\x with
    // single backslashes before t and x, which stay as they are and give no tab, while a\nb
    // becomes two lines.
    WriteFile(Path("params.ini"), "[S]\n"
                                  "kAsciiRyxOld = true\n"
                                  "kShowWarnings = false\n"
                                  "kImportLoadMode = C:\\temp\\x\n"
                                  "kImportMasterUnitStr = a\\nb\n");
    HostParams params;
    auto file = Open(false);
    params.Load(*file, "S");
    EXPECT_STREQ(params.GetStringParam(3), "false") << "a longer key is not this one";
    EXPECT_STREQ(params.GetStringParam(2), "false");
    EXPECT_STREQ(params.GetStringParam(28), "C:\\temp\\x");
    EXPECT_STREQ(params.GetStringParam(1), "a\nb");
    EXPECT_STREQ(params.GetStringParam(4), "1.0") << "missing keys keep their value";
}

TEST_F(UserParamsFileTest, AValueTheFileCannotHoldFailsTheSave)
{
    HostParams params;
    // The file would take the part from the semicolon on as a comment, so the value would come
    // back cut short; Save reports this by returning false.
    params.SetStringParam(28, "a ; comment");
    auto file = Open(false);
    EXPECT_FALSE(params.Save(*file, "S"));
    HostParams loaded;
    // Differs from the reset text, so the "true" expected below can only have come from the file.
    loaded.SetStringParam(2, "unset");
    loaded.Load(*file, "S");
    EXPECT_STREQ(loaded.GetStringParam(2), "true") << "the others are still written";
    // The refused value leaves no shortened "a" behind: the entry keeps the default of the new
    // object.
    EXPECT_STREQ(loaded.GetStringParam(28), "kCreate");
}

} // namespace
