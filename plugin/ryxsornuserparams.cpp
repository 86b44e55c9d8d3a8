// The plug-in's parameter set and its settings file.
#include "plugin/ryxsornuserparams.h"

#include "foundation/yarrayul.h"
#include "foundation/yconfigfile.h"
#include "foundation/yregistry.h"
#include "plugin/ryxsornbuild.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hunits.h"

#include <cstdio>

using namespace ryxsdk_600;

namespace
{
struct PluginParamRow
{
    const char* name;
    const char* defaultValue;
};

const PluginParamRow kPluginParams[] = {
    {"kImportShowUI", "true"},
    {"kImportForceWeightNormalize", "true"},
    {"kImportDeformNullsAsJoints", "false"},
    {"kImportHardEdges", "false"},
    {"kProtectDrivenKeys", "false"},
    {"kSetLockedAttrib", "false"},
    {"kExportShowUI", "true"},
    {"kExportSelectionOnly", "false"},
    {"kExportHardEdges", "false"},
    {"kExportBypassRrsInheritance", "false"},
};
constexpr uint32_t kOwnCount =
    uint32_t(RyxSornUserParams::kPluginParamCount) - uint32_t(RyxSornUserParams::kParamCount);
static_assert(sizeof(kPluginParams) / sizeof(kPluginParams[0]) == kOwnCount);

// The section name that every read and write passes; the registry uses the connected one.
const char kUnusedSection[] = "UserParams";
} // namespace

int RyxSornUserParams::smLastSystemUnit = 0;

bool RyxSornSaveSettings(const char* command)
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->Save();
    if (params->GetSaveProblem().empty()) return true;
    HPxCommand::displayWarning(HString((std::string(command ? command : "") + ": " + params->GetSaveProblem()).c_str()));
    return false;
}

RyxSornUserParams* RyxSornUserParams::Instance()
{
    // Made at the first call, so destroyed (and saved) at unload before the static objects it
    // uses, the registry and the configuration directory, which exist before any call.
    static RyxSornUserParams instance;
    return &instance;
}

RyxSornUserParams::RyxSornUserParams()
{
    char name[32];
    std::snprintf(name, sizeof name, "Sorn%2d", RyxSornBuild::HostVersion());
    m_applicationName = name;
    YRyxUserParams::Reset();
    LocalReset();
    const YString importUnit = GetMasterUnitStr(true);
    const YString exportUnit = GetMasterUnitStr(false);
    Load();
    if (GetMasterUnitStr(true) != importUnit) ComputeMasterScale(true, true);
    if (GetMasterUnitStr(false) != exportUnit) ComputeMasterScale(false, true);
}

RyxSornUserParams::~RyxSornUserParams()
{
    Save();
}

void RyxSornUserParams::LocalReset()
{
    YArrayTemplate<YRyxUserParamEntry*> entries;
    YRyxUserParamEntry made[kOwnCount];
    for (uint32_t i = 0; i < kOwnCount; ++i)
    {
        made[i].mName = kPluginParams[i].name;
        made[i].mType = YRyxUserParamEntry::eBool;
        made[i].mValue = kPluginParams[i].defaultValue;
        entries.Add(&made[i]);
    }
    AddUserParams(entries);
    smLastSystemUnit = GetSystemUnitInfo();
    ComputeMasterScale(true, true);
    ComputeMasterScale(false, true);
}

void RyxSornUserParams::Reset()
{
    YRyxUserParams::Reset();
    LocalReset();
    m_importMode = kMerge;
    SetDoubleParam(kImportSamplingRate, 30.0);
    SetDoubleParam(kExportSamplingRate, 30.0);
    ResetImport();
    ResetExport();
}

void RyxSornUserParams::ResetImport()
{
    const ESysUnits unit = GetSystemUnitInfo();
    if (unit == smLastSystemUnit) return;
    smLastSystemUnit = unit;
    ComputeMasterScale(true, true);
    ComputeMasterScale(false, true);
}

void RyxSornUserParams::ResetExport()
{
    ResetImport();
}

YRyxUserParams::ESysUnits RyxSornUserParams::GetSystemUnitInfo()
{
    switch (HDistance::uiUnit())
    {
    case HDistance::kInches:
        return eInch;
    case HDistance::kFeet:
        return eFoot;
    case HDistance::kYards:
        return eYard;
    case HDistance::kMiles:
        return eMile;
    case HDistance::kMillimeters:
        return eMillimeter;
    case HDistance::kCentimeters:
        return eCentimeter;
    case HDistance::kMeters:
        return eMeter;
    case HDistance::kKilometers:
        return eKilometer;
    default:
        return eUnit;
    }
}

double RyxSornUserParams::GetSystemScale(ESysUnits)
{
    return 1.0;
}

YString RyxSornUserParams::GetRegistryPath()
{
    YString path("ryxplugins");
    path += RyxSornBuild::kPluginVersion;
    path += "registry.txt";
    return path;
}

std::vector<std::string> RyxSornUserParams::Values() const
{
    std::vector<std::string> values;
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
        values.emplace_back(Entry(i)->mValue.ToChars());
    values.push_back(std::to_string(int(m_importMode)));
    return values;
}

void RyxSornUserParams::Load()
{
    YRegistry& registry = *YRegistry::Instance();
    // The plug-in's folder may be shared: a file there that is a link or another user's is not read.
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
    // What the file held that could not be read: it is said, and the file is not replaced by defaults.
    std::string unread;
    const YConfigFile* file = registry.GetFile();
    if (file && !file->GetReadError().IsEmpty()) unread = file->GetReadError().ToChars();
    if (file && !file->GetUnreadLines().empty())
    {
        const std::vector<int>& lines = file->GetUnreadLines();
        unread += std::string(unread.empty() ? "" : " ") + "Line" + (lines.size() > 1 ? "s " : " ");
        for (size_t k = 0; k < lines.size() && k < 10; ++k)
            unread += (k ? ", " : "") + std::to_string(lines[k]);
        if (lines.size() > 10) unread += " and " + std::to_string(lines.size() - 10) + " more";
        unread += " of \"" + std::string(file->GetPath().ToChars()) + "\" could not be read.";
    }
    std::string badValues;
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
    {
        const YRyxUserParamEntry* entry = Entry(i);
        const char* text = registry.GetText(kUnusedSection, entry->mName);
        // A value that does not read gives the default asked for, whichever it is.
        const bool unreadable =
            text && (entry->mType == YRyxUserParamEntry::eBool
                         ? registry.ReadInt(kUnusedSection, entry->mName, 0) != registry.ReadInt(kUnusedSection, entry->mName, 1)
                     : entry->mType == YRyxUserParamEntry::eDouble
                         ? registry.ReadFloat(kUnusedSection, entry->mName, 0.0f) !=
                               registry.ReadFloat(kUnusedSection, entry->mName, 1.0f)
                         : false);
        if (unreadable)
            badValues += std::string(badValues.empty() ? "" : ", ") + entry->mName.ToChars() + " (\"" +
                         registry.GetText(kUnusedSection, entry->mName) + "\")";
    }
    if (!badValues.empty())
        unread += std::string(unread.empty() ? "" : " ") + "These values of \"" + file->GetPath().ToChars() +
                  "\" are not numbers: " + badValues + ".";
    m_unread = unread;
    m_loadProblem = unread.empty() ? std::string()
                                   : "The settings were not read whole: " + unread +
                                         " Their defaults are in use, and the file is kept as it is: the settings "
                                         "changed in this session are not saved until it is mended or removed.";
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
    {
        YRyxUserParamEntry* entry = Entry(i);
        switch (entry->mType)
        {
        case YRyxUserParamEntry::eDouble:
            SetDoubleParam(i, registry.ReadFloat(kUnusedSection, entry->mName, float(GetDoubleParam(i))));
            break;
        case YRyxUserParamEntry::eBool:
            SetBoolParam(i, registry.ReadInt(kUnusedSection, entry->mName, GetBoolParam(i) ? 1 : 0) != 0);
            break;
        case YRyxUserParamEntry::eString:
        {
            // Read with the stored form of the value as the default, so a missing key keeps it.
            YString read;
            registry.ReadString(kUnusedSection, entry->mName, EncodeValue(entry->mValue), read);
            SetStringParam(i, DecodeValue(read));
            break;
        }
        }
    }
    m_importMode = StringToLoadMode(GetStringParam(kImportLoadMode));
    registry.Close();
    m_loadedValues = Values();
}

void RyxSornUserParams::Save()
{
    m_saveProblem.clear();
    SetStringParam(kImportLoadMode, LoadModeToString(m_importMode));
    if (!m_unread.empty())
    {
        // A file not read whole is the user's, to mend: defaults never replace it.
        if (Values() != m_loadedValues)
            m_saveProblem = "The settings changed in this session were not saved: " + m_unread +
                            " The file is kept as it is; mend or remove it to keep the settings.";
        return;
    }
    YRegistry& registry = *YRegistry::Instance();
    // Written once, by Flush, and only when a value changed.
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
    {
        const YRyxUserParamEntry* entry = Entry(i);
        switch (entry->mType)
        {
        case YRyxUserParamEntry::eDouble:
            registry.WriteFloat(kUnusedSection, entry->mName, float(GetDoubleParam(i)));
            break;
        case YRyxUserParamEntry::eBool:
            registry.WriteInt(kUnusedSection, entry->mName, GetBoolParam(i) ? 1 : 0);
            break;
        case YRyxUserParamEntry::eString:
            registry.WriteString(kUnusedSection, entry->mName, EncodeValue(entry->mValue));
            break;
        }
    }
    YConfigFile* file = registry.GetFile();
    if (!file)
        m_saveProblem = "The settings were not saved: the settings file's path \"" + std::string(GetRegistryPath().ToChars()) +
                        "\" in the configuration folder is refused.";
    else if (!file->Flush())
        m_saveProblem = "The settings were not saved: " + std::string(file->GetWriteError().ToChars()) +
                        " The file is as it was.";
    else
        m_loadedValues = Values();
    registry.Close();
}
