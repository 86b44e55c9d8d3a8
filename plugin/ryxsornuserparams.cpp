// The plug-in's parameter set and its settings file.
#include "plugin/ryxsornuserparams.h"

#include "foundation/yarrayul.h"
#include "foundation/yregistry.h"
#include "plugin/ryxsornbuild.h"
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

void RyxSornUserParams::Load()
{
    YRegistry& registry = *YRegistry::Instance();
    // The plug-in's folder may be shared: a file there that is a link or another user's is not read.
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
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
}

void RyxSornUserParams::Save()
{
    YRegistry& registry = *YRegistry::Instance();
    // Written once, by Close, and only when a value changed.
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
    SetStringParam(kImportLoadMode, LoadModeToString(m_importMode));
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
    registry.Close();
}
