// The plug-in's parameters: defaults on a fresh system, all 61 keys through the settings file (also
// under a decimal-comma locale), the load-mode texts, unreadable values, and the host unit check.
#include "plugin/ryxsornuserparams.h"

#include "foundation/tests/commalocale.h"
#include "plugin/ryxsornbuild.h"
#include "plugin/tests/ryxsorntest.h"

#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{
// A parameter object of its own per test; the plug-in's one comes from Instance.
class UserParamsUnderTest : public RyxSornUserParams
{
public:
    UserParamsUnderTest() = default;
};

class RyxSornUserParamsTest : public PluginTest
{
protected:
    std::string SettingsPath() const { return Path(RyxSornUserParams::GetRegistryPath().ToChars()); }

    // The "key = value" lines of the settings file, by key, and the sections it holds.
    std::map<std::string, std::string> SettingsLines(std::vector<std::string>* sections = nullptr) const
    {
        std::map<std::string, std::string> lines;
        std::istringstream file(ReadFile(SettingsPath()));
        for (std::string line; std::getline(file, line);)
        {
            if (!line.empty() && line[0] == '[')
            {
                if (sections) sections->push_back(line);
                continue;
            }
            const std::size_t equals = line.find(" = ");
            if (equals != std::string::npos) lines[line.substr(0, equals)] = line.substr(equals + 3);
        }
        return lines;
    }
};

TEST_F(RyxSornUserParamsTest, FreshSystemDefaultsAndTheSaveAtDestruction)
{
    EXPECT_STREQ(RyxSornUserParams::GetRegistryPath(), "ryxplugins6.0.2registry.txt");
    // the tests link the 6.5 build
    EXPECT_EQ(RyxSornBuild::HostVersion(), 65);
    EXPECT_EQ(RyxSornBuild::RequiredApiVersion(), 6.5);
    EXPECT_STREQ(RyxSornBuild::ApiVersionString(), "650");
    {
        UserParamsUnderTest params;
        EXPECT_STREQ(params.GetApplicationName(), "Sorn65");
        ASSERT_EQ(params.GetNbParameters(), 61);
        EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kImportShowUI));
        EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kExportShowUI));
        EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize));
        EXPECT_FALSE(params.GetBoolParam(RyxSornUserParams::kExportBypassRrsInheritance));
        // taken by Load from the default text of parameter 28
        EXPECT_EQ(params.GetImportType(), YRyxUserParams::kCreate);
        EXPECT_STREQ(params.GetMasterUnitStr(true),
                     "Detected destination world unit = Centimeters\n1 centimeter = 1 centimeter");
        EXPECT_FALSE(Exists(SettingsPath())) << "construction reads, it does not write";
    }
    std::vector<std::string> sections;
    const std::map<std::string, std::string> lines = SettingsLines(&sections);
    EXPECT_EQ(sections, std::vector<std::string>{"[Sorn65]"});
    ASSERT_EQ(lines.size(), 61u);
    UserParamsUnderTest names;
    for (int i = 0; i < names.GetNbParameters(); ++i)
        EXPECT_EQ(lines.count(names.Entry(uint32_t(i))->mName.ToChars()), 1u) << i;
    EXPECT_EQ(lines.at("kImportShowUI"), "1");
    EXPECT_EQ(lines.at("kImportMarkers"), "0");
    EXPECT_EQ(lines.at("kExportCstKeyRedTPrec"), "0.000090");
    EXPECT_EQ(lines.at("kExportSamplingRate"), "30.000000");
    EXPECT_EQ(lines.at("kImportLoadMode"), "kCreate");
    EXPECT_EQ(lines.at("kImportMasterUnitStr"),
              "Detected destination world unit = Centimeters\\n1 centimeter = 1 centimeter");
}

// Every key written from changed values comes back, in the C locale and under a decimal comma.
TEST_F(RyxSornUserParamsTest, AllKeysRoundTrip)
{
    UserParamsUnderTest written;
    for (uint32_t i = 0; i < uint32_t(written.GetNbParameters()); ++i)
    {
        YRyxUserParamEntry* entry = written.Entry(i);
        if (entry->mType == YRyxUserParamEntry::eBool)
            written.SetBoolParam(i, !written.GetBoolParam(i));
        else if (entry->mType == YRyxUserParamEntry::eDouble)
            written.SetDoubleParam(i, written.GetDoubleParam(i) + 1.5);
        else
            written.SetStringParam(i, ("first line \\ " + std::to_string(i) + "\nsecond line").c_str());
    }
    written.SetImportType(YRyxUserParams::kExclusiveMerge);
    for (const bool comma : {false, true})
    {
        std::unique_ptr<ScopedCommaLocale> locale;
        if (comma) locale = std::make_unique<ScopedCommaLocale>();
        std::remove(SettingsPath().c_str());
        written.Save();
        EXPECT_STREQ(written.GetStringParam(YRyxUserParams::kImportLoadMode), "kExclusiveMerge");
        EXPECT_EQ(SettingsLines().at("kExportSamplingRate"), "31.500000");

        UserParamsUnderTest read;
        EXPECT_EQ(read.GetImportType(), YRyxUserParams::kExclusiveMerge);
        // construction refreshes unit descriptions that differ from the host's; a second load keeps
        // what the file holds, both lines
        read.Load();
        for (uint32_t i = 0; i < uint32_t(written.GetNbParameters()); ++i)
            EXPECT_STREQ(read.GetStringParam(i), written.GetStringParam(i)) << read.Entry(i)->mName.ToChars();
    }
}

TEST_F(RyxSornUserParamsTest, LoadModeTextsAndUnreadableValues)
{
    struct Case
    {
        const char* text;
        YRyxUserParams::ELoadMode mode;
    };
    const Case cases[] = {
        {"kExclusiveMerge", YRyxUserParams::kExclusiveMerge},
        {"kMerge", YRyxUserParams::kMerge},
        {"kCreate", YRyxUserParams::kCreate},
        {"kcreate", YRyxUserParams::kMerge},
    };
    // the first case at construction, the others by a later load
    std::unique_ptr<UserParamsUnderTest> params;
    for (const Case& c : cases)
    {
        WriteFile(SettingsPath(), std::string("[Sorn65]\nkImportLoadMode = ") + c.text +
                                      "\nkImportShowUI = 0\nkExportShowUI = yes\nkExportSamplingRate = fast\n"
                                      "kImportSamplingRate = 24\n[Sorn60]\nkImportHardEdges = 1\n");
        if (params)
            params->Load();
        else
            params = std::make_unique<UserParamsUnderTest>();
        EXPECT_EQ(params->GetImportType(), c.mode) << c.text;
        EXPECT_FALSE(params->GetBoolParam(RyxSornUserParams::kImportShowUI));
        EXPECT_TRUE(params->GetBoolParam(RyxSornUserParams::kExportShowUI)) << "a value that does not parse";
        EXPECT_EQ(params->GetDoubleParam(YRyxUserParams::kExportSamplingRate), 30.0);
        EXPECT_EQ(params->GetDoubleParam(YRyxUserParams::kImportSamplingRate), 24.0);
        EXPECT_FALSE(params->GetBoolParam(RyxSornUserParams::kImportHardEdges)) << "another build's section";
    }
}

TEST_F(RyxSornUserParamsTest, HostUnitCheckAndRefresh)
{
    struct Case
    {
        HDistance::Unit host;
        YRyxUserParams::ESysUnits sdk;
    };
    const Case cases[] = {
        {HDistance::kInches, YRyxUserParams::eInch},         {HDistance::kFeet, YRyxUserParams::eFoot},
        {HDistance::kYards, YRyxUserParams::eYard},          {HDistance::kMiles, YRyxUserParams::eMile},
        {HDistance::kMillimeters, YRyxUserParams::eMillimeter}, {HDistance::kCentimeters, YRyxUserParams::eCentimeter},
        {HDistance::kMeters, YRyxUserParams::eMeter},        {HDistance::kKilometers, YRyxUserParams::eKilometer},
    };
    UserParamsUnderTest params;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(HDistance::setUIUnit(c.host));
        EXPECT_EQ(params.GetSystemUnitInfo(), c.sdk) << c.host;
        EXPECT_EQ(params.GetSystemScale(c.sdk), 1.0);
    }

    ASSERT_TRUE(HDistance::setUIUnit(HDistance::kCentimeters));
    params.ResetImport();
    params.SetDoubleParam(YRyxUserParams::kImportMasterScale, 2.5);
    ASSERT_TRUE(HDistance::setUIUnit(HDistance::kInches));
    params.ResetExport();
    EXPECT_STREQ(params.GetMasterUnitStr(true), "Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches");
    EXPECT_STREQ(params.GetMasterUnitStr(false), "Detected source world unit = Inch\n1 inch = 2.54 centimeters");
    EXPECT_EQ(params.GetDoubleParam(YRyxUserParams::kImportMasterScale), 2.5) << "the master scale stays";
    // no change of unit: the descriptions stay as they are
    params.SetStringParam(YRyxUserParams::kImportMasterUnitStr, "kept");
    params.ResetImport();
    EXPECT_STREQ(params.GetMasterUnitStr(true), "kept");
}

TEST_F(RyxSornUserParamsTest, ResetAndTheSingleObject)
{
    UserParamsUnderTest params;
    params.SetImportType(YRyxUserParams::kCreate);
    params.SetDoubleParam(YRyxUserParams::kImportSamplingRate, 12.0);
    params.SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    params.Reset();
    EXPECT_EQ(params.GetNbParameters(), 61);
    EXPECT_EQ(params.GetImportType(), YRyxUserParams::kMerge);
    EXPECT_EQ(params.GetDoubleParam(YRyxUserParams::kImportSamplingRate), 30.0);
    EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kImportShowUI));
    EXPECT_EQ(RyxSornUserParams::Instance(), RyxSornUserParams::Instance());
}

// The plug-in's folder may be shared: a settings file planted there as a link, or owned by
// another user, is not read. It is said, and kept: the defaults in use never replace it, and a
// setting changed meanwhile is said not to be saved.
TEST_F(RyxSornUserParamsTest, ALinkOrAnotherUsersFileIsNotReadAndIsKept)
{
    const std::string planted = Path("planted.txt");
    const std::string plantedText = "[Sorn65]\nkImportShowUI = 0\nkImportLoadMode = kExclusiveMerge\n";
    WriteFile(planted, plantedText);
    ASSERT_EQ(symlink(planted.c_str(), SettingsPath().c_str()), 0);
    {
        UserParamsUnderTest params;
        EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kImportShowUI));
        EXPECT_EQ(params.GetImportType(), YRyxUserParams::kCreate);
        EXPECT_NE(params.GetLoadProblem().find("a symbolic link stands in its place"), std::string::npos)
            << params.GetLoadProblem();
        EXPECT_NE(params.GetLoadProblem().find("defaults are in use"), std::string::npos) << params.GetLoadProblem();
        params.Save();
        EXPECT_EQ(params.GetSaveProblem(), "") << "nothing changed: nothing to say";
        params.SetBoolParam(RyxSornUserParams::kImportHardEdges, true);
        params.Save();
        EXPECT_EQ(params.GetSaveProblem().rfind("The settings changed in this session were not saved: ", 0), 0u)
            << params.GetSaveProblem();
    }
    struct stat info = {};
    ASSERT_EQ(lstat(SettingsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is kept, neither replaced nor written through";
    EXPECT_EQ(ReadFile(planted), plantedText);

    // Only the super-user can give a file away.
    if (geteuid() != 0) return;
    std::remove(SettingsPath().c_str());
    WriteFile(SettingsPath(), plantedText);
    ASSERT_EQ(chown(SettingsPath().c_str(), 65534, 65534), 0);
    {
        UserParamsUnderTest params;
        EXPECT_TRUE(params.GetBoolParam(RyxSornUserParams::kImportShowUI));
        EXPECT_NE(params.GetLoadProblem().find("another user's file"), std::string::npos) << params.GetLoadProblem();
        params.SetBoolParam(RyxSornUserParams::kImportHardEdges, true);
    }
    EXPECT_EQ(ReadFile(SettingsPath()), plantedText);
}

// A save writes the file once: not at all when nothing changed, and all changes together.
TEST_F(RyxSornUserParamsTest, SaveWritesOnlyWhenAValueChanged)
{
    UserParamsUnderTest params;
    params.Save();
    // An open descriptor holds the file's inode, so a rewrite cannot give the same number back (a
    // second name would make the file one that is not replaced).
    const int kept = open(SettingsPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(kept, 0);
    auto sameFile = [&]
    {
        struct stat a = {}, b = {};
        return stat(SettingsPath().c_str(), &a) == 0 && fstat(kept, &b) == 0 && a.st_ino == b.st_ino;
    };
    params.Save();
    EXPECT_TRUE(sameFile()) << "nothing changed, nothing written";
    params.SetBoolParam(RyxSornUserParams::kImportHardEdges, true);
    params.SetDoubleParam(YRyxUserParams::kImportSamplingRate, 24.0);
    params.Save();
    EXPECT_FALSE(sameFile());
    EXPECT_EQ(SettingsLines().at("kImportHardEdges"), "1");
    EXPECT_EQ(SettingsLines().at("kImportSamplingRate"), "24.000000");
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        files += entry.path().filename().string().rfind("ryxplugins", 0) == 0;
    EXPECT_EQ(files, 1);
    close(kept);
}
// A value the file holds only in part (text after the number, a NUL byte, a rate the commands refuse)
// is not taken: it is said, the default stands, and the file is kept as it is.
TEST_F(RyxSornUserParamsTest, ValuesReadInPartOrOutOfRangeAreNotTaken)
{
    struct Case
    {
        std::string line;
        const char* said; // part of the load problem
    };
    const Case cases[] = {
        {"kExportSamplingRate = 24abc", "kExportSamplingRate (\"24abc\")"},
        {"kExportSamplingRate = inf", "kExportSamplingRate (\"inf\")"},
        {"kExportSamplingRate = 0.000000", "kExportSamplingRate (\"0.000000\")"},
        {"kExportSamplingRate = 100000000.000000", "kExportSamplingRate (\"100000000.000000\")"},
        {"kExportSamplingRate = nan", "kExportSamplingRate (\"nan\")"},
        {"kImportHardEdges = 1.5", "kImportHardEdges (\"1.5\")"},
        {"kImportHardEdges = 99999999999", "kImportHardEdges (\"99999999999\")"},
        {std::string("kExportSamplingRate = 24\0" "5", 26), "Line 2 of"},
    };
    for (const Case& c : cases)
    {
        const std::string text = "[Sorn65]\n" + c.line + "\nkImportShowUI = 0\n";
        WriteFile(SettingsPath(), text);
        {
            UserParamsUnderTest params;
            EXPECT_NE(params.GetLoadProblem().find(c.said), std::string::npos) << c.line << ": " << params.GetLoadProblem();
            EXPECT_EQ(params.GetDoubleParam(YRyxUserParams::kExportSamplingRate), 30.0) << c.line;
            EXPECT_FALSE(params.GetBoolParam(RyxSornUserParams::kImportHardEdges)) << c.line;
            EXPECT_FALSE(params.GetBoolParam(RyxSornUserParams::kImportShowUI)) << "what reads whole is taken";
            params.SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
            params.Save();
            EXPECT_NE(params.GetSaveProblem().find("were not saved"), std::string::npos) << c.line;
        }
        EXPECT_EQ(ReadFile(SettingsPath()), text) << c.line;
    }
    // A rate the commands take reads back as the file holds it.
    WriteFile(SettingsPath(), "[Sorn65]\nkExportSamplingRate = 29.969999\nkImportSamplingRate = 1000.000000\n");
    UserParamsUnderTest params;
    EXPECT_EQ(params.GetLoadProblem(), "");
    EXPECT_EQ(params.GetDoubleParam(YRyxUserParams::kExportSamplingRate), 29.969999);
    EXPECT_EQ(params.GetDoubleParam(YRyxUserParams::kImportSamplingRate), 1000.0);
}

// Sessions side by side save what each of them changed: a save reads the file again and writes only
// its own changes (and what the file lacks), so another session's change, in its section or in the
// other build's, stays; a file that no longer reads whole when the session ends is kept, and said.
TEST_F(RyxSornUserParamsTest, SessionsSavingOneAfterAnotherKeepEachOthersChanges)
{
    WriteFile(SettingsPath(), "[Sorn60]\nkImportShowUI = 0\n");
    {
        UserParamsUnderTest first, second;
        first.SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
        second.SetDoubleParam(YRyxUserParams::kExportSamplingRate, 24.0);
        first.Save();
        second.Save();
        EXPECT_EQ(first.GetSaveProblem() + second.GetSaveProblem(), "");
    }
    std::vector<std::string> sections;
    const std::map<std::string, std::string> lines = SettingsLines(&sections);
    EXPECT_EQ(lines.at("kExportHardEdges"), "1") << "the first session's change";
    EXPECT_EQ(lines.at("kExportSamplingRate"), "24.000000") << "the second session's";
    EXPECT_EQ(sections, (std::vector<std::string>{"[Sorn60]", "[Sorn65]"}));
    EXPECT_NE(ReadFile(SettingsPath()).find("[Sorn60]\nkImportShowUI = 0\n"), std::string::npos) << "the other build's";

    // A line the user added by hand while the session ran, and a file of another kind in its place.
    for (const std::string& added : {std::string("a note without an equals sign\n"), std::string("\x01\x02ryx\x00\x05", 7)})
    {
        UserParamsUnderTest params;
        params.SetBoolParam(RyxSornUserParams::kImportHardEdges, !params.GetBoolParam(RyxSornUserParams::kImportHardEdges));
        const std::string text = ReadFile(SettingsPath()) + added;
        WriteFile(SettingsPath(), text);
        params.Save();
        EXPECT_NE(params.GetSaveProblem().find("cannot be read whole now"), std::string::npos) << params.GetSaveProblem();
        EXPECT_EQ(ReadFile(SettingsPath()), text);
        WriteFile(SettingsPath(), text.substr(0, text.size() - added.size()));
    }
}
} // namespace

namespace
{
// A setting the plug-in does not follow, off its default, is named by the export's or the import's
// log with what is done in its place; at its default, or on the other side, it says nothing.
TEST_F(RyxSornUserParamsTest, SettingsNotFollowedAreNamedOffTheirDefaults)
{
    UserParamsUnderTest params;
    EXPECT_TRUE(params.UnfollowedSettings(false).empty());
    EXPECT_TRUE(params.UnfollowedSettings(true).empty());
    struct Case
    {
        uint32_t index;
        bool value;
        bool import;
        const char* line;
    };
    const Case cases[] = {
        {YRyxUserParams::kShowWarnings, false, false, "Setting kShowWarnings = false is not followed: the export shows its warnings as kExportShowUI says."},
        {YRyxUserParams::kAsciiRyx, true, false, "Setting kAsciiRyx = true is not followed: the export writes the format its file type names."},
        {YRyxUserParams::kExportCameras, false, false, "Setting kExportCameras = false is not followed: the export writes the cameras."},
        {YRyxUserParams::kImportSkins, false, true, "Setting kImportSkins = false is not followed: the import reads the skins."},
        {YRyxUserParams::kImportMarkers, true, true, "Setting kImportMarkers = true is not followed: the import reads markers as the file holds them."},
    };
    for (const Case& c : cases)
    {
        params.SetBoolParam(c.index, c.value);
        const std::vector<std::string> lines = params.UnfollowedSettings(c.import);
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        if (c.index != YRyxUserParams::kShowWarnings)
        {
            EXPECT_TRUE(params.UnfollowedSettings(!c.import).empty()) << c.line;
        }
        params.SetBoolParam(c.index, !c.value);
    }
}
} // namespace
