// RyxSornUserParams: the plug-in's one parameter set. The SDK's 51 parameters plus the plug-in's ten
// (51 to 60), the import mode, the application name that names the settings section, the check of
// the host's linear unit, and the settings file "ryxplugins6.0.2registry.txt" in the configuration
// directory, read and written through the settings registry.
#pragma once

#include "foundation/yregistry.h"
#include "foundation/ystringa.h"
#include "io/yryxuserparams.h"

#include <string>
#include <vector>

// Saves the plug-in's parameters; a setting that could not be saved is said on the host's warning
// output after the command's name. False then.
bool RyxSornSaveSettings(const char* command);

class RyxSornUserParams : public ryxsdk_600::YRyxUserParams
{
public:
    // The plug-in's parameters, booleans all, appended after the SDK's.
    enum EPluginParam : uint32_t
    {
        kImportShowUI = kParamCount,
        kImportForceWeightNormalize,
        kImportDeformNullsAsJoints,
        kImportHardEdges,
        kProtectDrivenKeys,
        kSetLockedAttrib,
        kExportShowUI,
        kExportSelectionOnly,
        kExportHardEdges,
        kExportBypassRrsInheritance,
        kPluginParamCount
    };

    // The one object, built on first use (it reads the settings file from the configuration
    // directory current then) and saved when the library is unloaded.
    static RyxSornUserParams* Instance();

    ~RyxSornUserParams() override;

    ELoadMode GetImportType() const { return m_importMode; }
    void SetImportType(ELoadMode mode) { m_importMode = mode; }

    // Every parameter to its default, the import mode to merge, both resampling rates to 30.
    void Reset() override;
    // Appends the plug-in's parameters with their defaults and refreshes the unit descriptions.
    void LocalReset();
    // Both refresh the unit descriptions when the host's unit changed since it was last seen.
    void ResetImport() override;
    void ResetExport() override;
    // All 61 parameters from and to the section named by the application name; a missing key or a
    // value that does not read whole (or a rate out of range) keeps the value in memory. The file is
    // read only when it is the user's own regular file, not a link. Save reads it again, with the
    // settings folder held against other sessions' saves, and writes it once, only the values this
    // session changed since its load and those the file lacks, so that what other sessions saved
    // meanwhile stays.
    // What Load could not read (the file there but not readable, or a link, a folder, another user's
    // file in its place; lines or values it could not take) is kept in GetLoadProblem, and such a
    // file is never replaced: Save then writes nothing and, when a setting changed since the load,
    // says in GetSaveProblem that it was not saved. A write that fails says why there too.
    void Load() override;
    void Save() override;
    // Empty when the last Load read the file whole (or found none), or the last Save wrote what
    // changed (or nothing had).
    const std::string& GetLoadProblem() const { return m_loadProblem; }
    const std::string& GetSaveProblem() const { return m_saveProblem; }
    using YRyxUserParams::Load;
    using YRyxUserParams::Save;

    // The system-unit code of the host's current linear unit (0 for one the SDK does not know).
    ESysUnits GetSystemUnitInfo() override;
    // 1 for every unit.
    double GetSystemScale(ESysUnits unit) override;

    // The resampling rates a command, a dialog or the settings file may set: from the host's coarsest
    // time unit (one frame an hour) to its finest (a thousand a second).
    static constexpr double kMinResamplingRate = 1.0 / 3600.0;
    static constexpr double kMaxResamplingRate = 1000.0;
    // The rate as the settings file holds it (in single precision) in stored; false for a rate that
    // is no number, or that falls outside the range once held so.
    static bool StoredRate(double rate, double& stored);

    // One line for each setting of the export (or the import) that the plug-in does not follow and
    // that stands off its default, saying what the export or import does whatever it says.
    std::vector<std::string> UnfollowedSettings(bool import) const;

    // "ryxplugins" + plug-in version + "registry.txt".
    static ryxsdk_600::YString GetRegistryPath();
    // "Sorn" followed by the host version number.
    const ryxsdk_600::YString& GetApplicationName() const { return m_applicationName; }

protected:
    // Builds the defaults, then reads the settings file; the plug-in's object comes from Instance.
    RyxSornUserParams();

private:
    // Every parameter's value text and the import mode, to tell whether a setting changed.
    std::vector<std::string> Values() const;
    // What the connected file holds that cannot be read (the file itself, lines, values); "" when
    // it reads whole.
    std::string Unread(ryxsdk_600::YRegistry& registry) const;
    // The parameter's text from the file as a number (a boolean as 0 or 1); false when it does not
    // read whole or is out of range. Texts always read.
    bool ReadValue(uint32_t index, const char* text, double& value) const;

    ELoadMode m_importMode = kMerge;
    ryxsdk_600::YString m_applicationName;
    std::string m_loadProblem;
    std::string m_saveProblem;
    // What the last Load could not read of the file, which is then kept as it is; empty otherwise.
    std::string m_unread;
    std::vector<std::string> m_loadedValues;
    static int smLastSystemUnit;
};
