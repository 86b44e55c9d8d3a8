// YRyxUserParams: the named import and export settings a host integration keeps between runs (51
// fixed parameters, more appended by the host), each a name, a type and a value held as text; their
// resets, text forms, the master unit texts and scales, and reading and writing them through a
// configuration file.
#pragma once

#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YConfigFile;

struct YRyxUserParamEntry
{
    enum EType : int32_t
    {
        eBool = 0,
        eDouble = 1,
        eString = 2
    };

    YString mName; // the key when stored
    int32_t mType;
    YString mValue;
};

class YRyxUserParams
{
public:
    // Fixed indices; a host appends its own after kImportUnrollPath.
    enum EParam : uint32_t
    {
        kExportMasterUnitStr = 0,
        kImportMasterUnitStr,
        kShowWarnings,
        kAsciiRyx,
        kExportMasterScale,
        kExportSamplingRate,
        kExportAnimation,
        kExportEmbedTextures,
        kExportConvert_2Tiff,
        kExportCameras,
        kExportLights,
        kExportGeometries,
        kExportSkins,
        kExportShapes,
        kExportBindPose,
        kExportPivotToNull,
        kExportApplyCstKeyRed,
        kExportCstKeyRedTPrec,
        kExportCstKeyRedRPrec,
        kExportCstKeyRedSPrec,
        kExportCstKeyRedOPrec,
        kExportApplyKeyReduce,
        kExportKeyReducePrec,
        kExportApplyKeySync,
        kExportApplyKeysOnFrm,
        kExportApplyUnroll,
        kExportUnrollPrec,
        kExportUnrollPath,
        kImportLoadMode,
        kImportMasterScale,
        kImportSamplingRate,
        kImportAnimation,
        kImportCameras,
        kImportLights,
        kImportGeometries,
        kImportSkins,
        kImportShapes,
        kImportMarkers,
        kImportNullsToPivot,
        kImportApplyCstKeyRed,
        kImportCstKeyRedTPrec,
        kImportCstKeyRedRPrec,
        kImportCstKeyRedSPrec,
        kImportCstKeyRedOPrec,
        kImportApplyKeyReduce,
        kImportKeyReducePrec,
        kImportApplyKeySync,
        kImportApplyKeysOnFrm,
        kImportApplyUnroll,
        kImportUnrollPrec,
        kImportUnrollPath,
        kParamCount
    };
    enum ELoadMode : int32_t
    {
        kExclusiveMerge = 0,
        kMerge = 1,
        kCreate = 2
    };
    // The host's linear unit.
    enum ESysUnits : int32_t
    {
        eUnit = 0, // the host's own, no conversion
        eInch = 1,
        eFoot = 2,
        eYard = 3,
        eMile = 4,
        eMillimeter = 5,
        eCentimeter = 6,
        eMeter = 7,
        eKilometer = 8
    };

    YRyxUserParams();
    virtual ~YRyxUserParams();
    YRyxUserParams(const YRyxUserParams&) = delete;
    YRyxUserParams& operator=(const YRyxUserParams&) = delete;

    // Frees every entry and makes the 51 parameters with their defaults.
    virtual void Reset();
    // The host's own store.
    virtual void Load() = 0;
    virtual void Save() = 0;
    // Parameter 1 for import, 0 for export.
    virtual YString GetMasterUnitStr(bool import);
    // Parameter 29 for import, 4 for export.
    virtual double GetMasterScale(bool import);
    virtual void SetMasterScale(double scale, bool import);
    // Parameter 30 for import, 5 for export.
    virtual double GetResamplingRate(bool import);
    virtual void SetResamplingRate(double rate, bool import);
    virtual ESysUnits GetSystemUnitInfo() = 0;
    virtual double GetSystemScale(ESysUnits unit) = 0;
    // Parameters 2 to 27 to their export defaults (the four constant-key-reducer precisions in
    // their own order).
    virtual void ResetExport();
    // Parameters 2, 3 and 29 to 50 to their import defaults, parameter 38 last.
    virtual void ResetImport();

    int GetNbParameters() const { return m_entries.GetCount(); }
    // Null when the index is not below the count.
    YRyxUserParamEntry* Entry(uint32_t index);
    const YRyxUserParamEntry* Entry(uint32_t index) const;

    // The value text read through the conversions below, whatever the declared type; an index at
    // or past the count gives false, 0 or "", and a setter changes nothing.
    bool GetBoolParam(uint32_t index) const;
    double GetDoubleParam(uint32_t index) const;
    YString GetStringParam(uint32_t index) const;
    void SetBoolParam(uint32_t index, bool value);
    void SetDoubleParam(uint32_t index, double value);
    void SetStringParam(uint32_t index, const YString& value);

    // Text forms: true only for exactly "true"; a double is written as its single-precision value
    // with six decimals (29.97 gives "29.969999") and read as atof reads it, both under the C
    // locale whatever the process's.
    static bool GetBool(const char* text);
    static double GetDouble(const char* text);
    static void GetString(bool value, YString& text);
    static void GetString(double value, YString& text);

    // Stores the unit text of the host's unit (parameter 1 for import, 0 for export) and, unless
    // textOnly, the master scale (29: the unit's import factor; 4: the host's scale times the
    // unit's export factor). An unknown unit stores no text and a factor of 1.
    void ComputeMasterScale(bool import, bool textOnly);

    static YString LoadModeToString(ELoadMode mode);
    // Any text but the three names gives kMerge.
    static ELoadMode StringToLoadMode(const YString& text);

    // Appends copies of the entries; nothing checks their names.
    void AddUserParams(const YArrayTemplate<YRyxUserParamEntry*>& entries);

    // A value as a configuration line holds it: a line feed as backslash-n and a backslash as two
    // backslashes, everything else as it is; DecodeValue undoes it, and leaves a backslash followed
    // by anything else as it is (values written before the encoding keep their lone backslashes).
    static YString EncodeValue(const char* value);
    static YString DecodeValue(const char* value);

    // Every parameter but 15 and 38, keyed by name in the section. Values are stored with a line
    // feed as backslash-n and a backslash as two backslashes (other values as they are), which Load
    // decodes. Save answers false when a value could not be written (the others still are). A class
    // that overrides Load() or Save() brings these in with a using-declaration.
    void Load(YConfigFile& file, const char* section);
    bool Save(YConfigFile& file, const char* section);

private:
    void FreeEntries();

    YArrayTemplate<YRyxUserParamEntry*> m_entries;
};

} // namespace ryxsdk_600
