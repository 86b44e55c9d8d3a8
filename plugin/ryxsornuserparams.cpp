// The plug-in's parameter set and its settings file.
#include "plugin/ryxsornuserparams.h"

#include "foundation/yarrayul.h"
#include "foundation/yconfigfile.h"
#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "foundation/yregistry.h"
#include "plugin/ryxsornbuild.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hunits.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{
// Both fields are text because the entries that LocalReset fills take their value as text,
// whatever their type.
struct PluginParamRow
{
    const char* name;
    const char* defaultValue;
};

// The rows must stand in the order of EPluginParam. LocalReset appends them in this order after
// the SDK's parameters, and the rest of the code reaches them by enum index, so row 0 has to be
// kImportShowUI. Two rows swapped would still compile, with each setting then answering to the
// other's name.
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
// The enum counts on from kParamCount, so the difference is the number of the plug-in's own
// parameters: 61 - 51 = 10.
constexpr uint32_t kOwnCount =
    uint32_t(RyxSornUserParams::kPluginParamCount) - uint32_t(RyxSornUserParams::kParamCount);
// Adding an enum value without its row, or a row without its enum value, stops the build here.
static_assert(sizeof(kPluginParams) / sizeof(kPluginParams[0]) == kOwnCount);

// The section name that every read and write passes; the registry uses the connected one.
const char kUnusedSection[] = "UserParams";

// The whole text as a number of the type (an optional "+" first); false for text that is no such
// number, or holds more after it.
template <class T> bool WholeNumber(const char* text, T& value)
{
    // Taken before the sign is skipped. It marks the terminator, so it stays right when text moves
    // on.
    const char* end = text + std::strlen(text);
    // std::from_chars takes a leading minus but no plus. "+-5" keeps its plus and is therefore
    // refused.
    if (text[0] == '+' && text[1] != '-') ++text;
    const auto [stop, error] = std::from_chars(text, end, value);
    // Reaching the end is what makes the read whole: "12abc" stops at the "a" and "1.5" read as an
    // int stops at the point, so both are refused. Empty text gives an error from from_chars.
    return error == std::errc() && stop == end && stop != text;
}

// The settings folder held exclusively while a session reads the settings file again and writes
// it, so that sessions saving at once take turns; without a folder to hold, nothing is held.
class SettingsFolderLock
{
public:
    SettingsFolderLock()
    {
        const char* folder = YLib_GetConfigDirectory();
        // No folder name, an empty one or a failed open all leave -1, and the object then does
        // nothing, in the destructor as well.
        m_fd = folder && *folder ? YOpen(folder, O_RDONLY | O_DIRECTORY) : -1;
        // The call blocks until the other holder lets go. A signal can interrupt the wait, so it
        // is taken up again; any other error ends the loop and the session goes on without the
        // lock.
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~SettingsFolderLock()
    {
        // Closing the descriptor gives up the lock with it.
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

private:
    int m_fd = -1;
};
} // namespace

bool RyxSornUserParams::StoredRate(double rate, double& stored)
{
    // As the settings file holds it: in single precision.
    const float single = static_cast<float>(rate);
    // The range is tested on the single-precision value, since that is what comes back from the
    // file: 1000.00001 rounds to 1000 and passes. 1.0 / 3600.0 rounds slightly up, so the lower
    // bound itself passes too. The rate and its single form are both checked because 1e300 is
    // finite only as a double.
    if (!std::isfinite(rate) || !std::isfinite(single) || single < kMinResamplingRate || single > kMaxResamplingRate)
        return false;
    // Written only on success, so a refused rate leaves the caller's variable as it was.
    stored = single;
    return true;
}

// The unit for which the master scales were last computed. LocalReset sets it, and ResetImport
// compares against it.
int RyxSornUserParams::smLastSystemUnit = 0;

bool RyxSornSaveSettings(const char* command)
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->Save();
    // Save clears the problem text when it starts, so what is found here belongs to this call.
    // Having had nothing to save counts as success.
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
    // The text names the section in the settings file, so another format would no longer find the
    // settings already stored. "%2d" pads a one-digit version with a blank: 7 would give "Sorn 7".
    std::snprintf(name, sizeof name, "Sorn%2d", RyxSornBuild::HostVersion());
    m_applicationName = name;
    // The base parameters come first, so that the ones LocalReset appends start at index
    // kParamCount. Both must be there before Load, which walks the existing entries and leaves the
    // default wherever the file gives no usable value.
    YRyxUserParams::Reset();
    LocalReset();
    // The unit texts are noted before Load to tell afterwards whether the file brought other ones.
    const YString importUnit = GetMasterUnitStr(true);
    const YString exportUnit = GetMasterUnitStr(false);
    Load();
    // Only the direction whose unit the file changed is computed again.
    if (GetMasterUnitStr(true) != importUnit) ComputeMasterScale(true, true);
    if (GetMasterUnitStr(false) != exportUnit) ComputeMasterScale(false, true);
}

// Within a destructor the call goes to this class's Save, while all the members are still alive.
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
        // Each row is made a boolean, so a plug-in parameter of another type would need a type
        // column in the table.
        made[i].mType = YRyxUserParamEntry::eBool;
        made[i].mValue = kPluginParams[i].defaultValue;
        entries.Add(&made[i]);
    }
    AddUserParams(entries);
    // Recorded together with the scales computed below, so that ResetImport does nothing until the
    // host's unit differs from this one.
    smLastSystemUnit = GetSystemUnitInfo();
    ComputeMasterScale(true, true);
    ComputeMasterScale(false, true);
}

void RyxSornUserParams::Reset()
{
    YRyxUserParams::Reset();
    LocalReset();
    // The import mode lives in a member of this class, outside the parameter entries, so neither
    // reset above touches it.
    m_importMode = kMerge;
    // The rates are set after the resets, so that 30 replaces whatever default the entries were
    // given.
    SetDoubleParam(kImportSamplingRate, 30.0);
    SetDoubleParam(kExportSamplingRate, 30.0);
    ResetImport();
    ResetExport();
}

void RyxSornUserParams::ResetImport()
{
    const ESysUnits unit = GetSystemUnitInfo();
    // One remembered unit serves both directions. That is why both scales are refreshed below: if
    // only one were, the next call would return here and the other would stay on the old unit.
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
        // Units without a case share this code, so a change from one such unit to another looks
        // like no change to ResetImport.
        return eUnit;
    }
}

double RyxSornUserParams::GetSystemScale(ESysUnits)
{
    return 1.0;
}

std::vector<std::string> RyxSornUserParams::UnfollowedSettings(bool import) const
{
    struct Unfollowed
    {
        uint32_t index;
        bool import;
        const char* done; // what the export or import does whatever the setting says
    };
    // kShowWarnings has a row for each direction, because one setting is overruled by a different
    // parameter in the export and in the import.
    static const Unfollowed kUnfollowed[] = {
        {kShowWarnings, false, "the export shows its warnings as kExportShowUI says"},
        {kAsciiRyx, false, "the export writes the format its file type names"},
        {kExportAnimation, false, "the export writes the animation"},
        {kExportCameras, false, "the export writes the cameras"},
        {kExportLights, false, "the export writes the lights"},
        {kExportGeometries, false, "the export writes the geometries"},
        {kExportSkins, false, "the export writes the skins"},
        {kExportShapes, false, "the export writes the shapes"},
        {kShowWarnings, true, "the import shows its warnings as kImportShowUI says"},
        {kImportAnimation, true, "the import reads the animation"},
        {kImportCameras, true, "the import reads the cameras"},
        {kImportLights, true, "the import reads the lights"},
        {kImportGeometries, true, "the import reads the geometries"},
        {kImportSkins, true, "the import reads the skins"},
        {kImportShapes, true, "the import reads the shapes"},
        {kImportMarkers, true, "the import reads markers as the file holds them"},
    };
    std::vector<std::string> lines;
    for (const Unfollowed& setting : kUnfollowed)
    {
        const YRyxUserParamEntry* entry = Entry(setting.index);
        if (setting.import != import || entry == nullptr) continue;
        // The value at which no line is wanted: true for the rows listed, except kAsciiRyx and
        // kImportMarkers, where it is false. A new row that defaults to false has to be named here
        // too, or it would be reported while at its default.
        const bool byDefault = setting.index != kAsciiRyx && setting.index != kImportMarkers;
        if (GetBoolParam(setting.index) == byDefault) continue;
        lines.push_back("Setting " + std::string(entry->mName.ToChars()) + " = " + entry->mValue.ToChars() +
                        " is not followed: " + setting.done + ".");
    }
    return lines;
}

YString RyxSornUserParams::GetRegistryPath()
{
    // With the version in the name, each plug-in version keeps a settings file of its own.
    YString path("ryxplugins");
    path += RyxSornBuild::kPluginVersion;
    path += "registry.txt";
    return path;
}

std::vector<std::string> RyxSornUserParams::Values() const
{
    // Position i holds parameter i and the import mode comes last. Save relies on this when it
    // compares two such lists by parameter index.
    std::vector<std::string> values;
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
        values.emplace_back(Entry(i)->mValue.ToChars());
    values.push_back(std::to_string(int(m_importMode)));
    return values;
}

// The registry must already be connected to the settings file. Three things are gathered in turn:
// the file's own read error, the lines it could not take, and the values that ReadValue refuses.
std::string RyxSornUserParams::Unread(YRegistry& registry) const
{
    // What the file held that could not be read: it is said, and the file is not replaced by defaults.
    std::string unread;
    const YConfigFile* file = registry.GetFile();
    if (file && !file->GetReadError().IsEmpty()) unread = file->GetReadError().ToChars();
    if (file && !file->GetUnreadLines().empty())
    {
        const std::vector<int>& lines = file->GetUnreadLines();
        unread += std::string(unread.empty() ? "" : " ") + "Line" + (lines.size() > 1 ? "s " : " ");
        // At most ten line numbers are listed: with 12 bad lines the text gives ten and then " and
        // 2 more".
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
        double number = 0.0;
        // A key the file lacks is no problem and is passed over; only a text that is there and
        // refused is named.
        if (text && !ReadValue(i, text, number))
            badValues += std::string(badValues.empty() ? "" : ", ") + entry->mName.ToChars() + " (\"" + text + "\")";
    }
    if (!badValues.empty())
        unread += std::string(unread.empty() ? "" : " ") + "These values of \"" + file->GetPath().ToChars() +
                  "\" cannot be read whole or are out of range: " + badValues + ".";
    return unread;
}

bool RyxSornUserParams::ReadValue(uint32_t index, const char* text, double& value) const
{
    const YRyxUserParamEntry* entry = Entry(index);
    switch (entry->mType)
    {
    case YRyxUserParamEntry::eBool:
    {
        // The file holds a boolean as an integer, as Save writes it, so the word "true" is
        // refused. Load takes any number but 0 as true.
        int number = 0;
        if (!WholeNumber(text, number)) return false;
        value = number;
        return true;
    }
    case YRyxUserParamEntry::eDouble:
    {
        float number = 0.0f;
        // from_chars also accepts "inf" and "nan", so a whole read alone is not enough.
        if (!WholeNumber(text, number) || !std::isfinite(number)) return false;
        value = number;
        // A rate divides time: one the commands would refuse is not taken from the file either.
        if (index == kImportSamplingRate || index == kExportSamplingRate) return StoredRate(number, value);
        return true;
    }
    // The value is left untouched for a string; Load decodes the text itself.
    default:
        return true;
    }
}

void RyxSornUserParams::Load()
{
    YRegistry& registry = *YRegistry::Instance();
    // The plug-in's folder may be shared: a file there that is a link or another user's is not read.
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
    const std::string unread = Unread(registry);
    // Kept apart from the message for the user, because Save tests it to decide whether it may
    // write and builds it into its own message.
    m_unread = unread;
    m_loadProblem = unread.empty() ? std::string()
                                   : "The settings were not read whole: " + unread +
                                         " Their defaults are in use, and the file is kept as it is: the settings "
                                         "changed in this session are not saved until it is mended or removed.";
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
    {
        YRyxUserParamEntry* entry = Entry(i);
        // Runs even when part of the file was unreadable: the values that do read are taken, and
        // the others keep their defaults.
        const char* text = registry.GetText(kUnusedSection, entry->mName);
        double number = 0.0;
        // A value that does not read whole keeps the default.
        if (!text || !ReadValue(i, text, number)) continue;
        switch (entry->mType)
        {
        case YRyxUserParamEntry::eDouble:
            SetDoubleParam(i, number);
            break;
        case YRyxUserParamEntry::eBool:
            SetBoolParam(i, number != 0.0);
            break;
        case YRyxUserParamEntry::eString:
            // Undoes the EncodeValue that Save applies to strings.
            SetStringParam(i, DecodeValue(text));
            break;
        }
    }
    // The file holds the mode as the text of kImportLoadMode, so it can be converted only after
    // the loop has set that parameter. Save goes the other way.
    m_importMode = StringToLoadMode(GetStringParam(kImportLoadMode));
    registry.Close();
    // Taken last, with all values and the mode in place. It is the state against which Save tells
    // what this session changed.
    m_loadedValues = Values();
}

void RyxSornUserParams::Save()
{
    m_saveProblem.clear();
    // The mode goes back into its parameter before the values are collected, so that the text
    // compared and written is the current one.
    SetStringParam(kImportLoadMode, LoadModeToString(m_importMode));
    const std::vector<std::string> values = Values();
    const bool changed = values != m_loadedValues;
    if (!m_unread.empty())
    {
        // A file not read whole is the user's, to mend: defaults never replace it.
        if (changed)
            m_saveProblem = "The settings changed in this session were not saved: " + m_unread +
                            " The file is kept as it is; mend or remove it to keep the settings.";
        return;
    }
    // Read again now, sessions taking turns: what another session saved since this one loaded stays,
    // only what this session changed (and what the file lacks) is written, and a file that no longer
    // reads whole (a line added by hand, another file put in its place) is kept as it is.
    SettingsFolderLock lock;
    // The lock above is held until this method returns, so reading again, comparing and flushing
    // all fall within one turn.
    YRegistry& registry = *YRegistry::Instance();
    registry.Connect(GetRegistryPath(), m_applicationName, YRegistry::eOwnFileInMemory);
    YConfigFile* file = registry.GetFile();
    if (const std::string unread = file ? Unread(registry) : std::string(); !unread.empty())
    {
        if (changed)
            m_saveProblem = "The settings changed in this session were not saved: the settings file changed since it "
                            "was read and cannot be read whole now. " +
                            unread + " The file is kept as it is; mend or remove it to keep the settings.";
        registry.Close();
        return;
    }
    for (uint32_t i = 0; i < uint32_t(GetNbParameters()); ++i)
    {
        const YRyxUserParamEntry* entry = Entry(i);
        // Skipping an unchanged key is what preserves another session's work: if that session
        // turned kExportShowUI off and this one changed only kImportShowUI, the other's 0 stays.
        // An unchanged key that the file lacks is still written.
        if (values[i] == m_loadedValues[i] && registry.GetText(kUnusedSection, entry->mName)) continue;
        switch (entry->mType)
        {
        case YRyxUserParamEntry::eDouble:
            // Single precision, the form ReadValue reads and StoredRate checks.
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
    // Only a successful flush moves m_loadedValues forward. After either failure the settings
    // still count as changed, so a later Save tries them again.
    if (!file)
        m_saveProblem = "The settings were not saved: the settings file's path \"" + std::string(GetRegistryPath().ToChars()) +
                        "\" in the configuration folder is refused.";
    else if (!file->Flush())
        m_saveProblem = "The settings were not saved: " + std::string(file->GetWriteError().ToChars()) +
                        " The file is as it was.";
    else
        m_loadedValues = values;
    registry.Close();
}
