// YStreamOptionsBase: the self-describing option table of the 3DS, DXF and OBJ readers and writers.
// Each of options 1 to 17 carries a value, whether it is in use, the direction it matters in, its
// kind, its display name and the option it belongs under; record 0 is never reachable.
#pragma once

#include <cstdint>

#include "foundation/ystringa.h"
#include "io/ystream.h"

namespace ryxsdk_600
{

class YStreamOptionsBase : public YStreamOptions
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    enum EOption : int32_t
    {
        eOptionNone = 0, // "no group"; its record is never used
        eOption1 = 1,
        eOption2,
        eOption3,
        eOption4,
        eOption5,
        eOption6,
        eOption7,
        eOption8,
        eOption9,
        eOption10,
        eOption11,
        eOption12,
        eOption13,
        eOption14,
        eOption15,
        eOption16,
        eOption17,
        eOptionCount
    };
    enum EOptionMode : int32_t
    {
        eImport = 0,
        eExport = 1,
        eBoth = 2
    };
    enum EOptionType : int32_t
    {
        eLabel = 0, // a caption with no value of its own
        eBool = 1,
        eChoiceList = 2 // the name holds the items separated by "~"
    };
    // Held for the caller; no reader or writer consults them.
    enum EExportContentType : int32_t
    {
    };
    enum ETakeStartEnd : int32_t
    {
    };

    YStreamOptionsBase();
    ~YStreamOptionsBase() override;
    // Copies the callbacks and the 18 records; the export settings and take name stay the target's.
    YStreamOptionsBase& operator=(const YStreamOptionsBase& other);

    // Whether the format has takes.
    virtual bool HandleTakes();

    // Indices are unsigned and only 1 to 17 reach a record: out of range a setter changes nothing
    // and a getter gives 0, false, mode 2, type 0, "" or group 0.
    void SetOption(uint32_t index, int value);
    int GetOption(uint32_t index) const;
    void SetValid(uint32_t index, bool valid);
    bool IsValid(uint32_t index) const;
    void SetMode(uint32_t index, EOptionMode mode);
    EOptionMode GetMode(uint32_t index) const;
    void SetType(uint32_t index, EOptionType type);
    EOptionType GetType(uint32_t index) const;
    void SetName(uint32_t index, const YString& name);
    YString GetName(uint32_t index) const;
    void SetGroupId(uint32_t index, EOption group);
    EOption GetGroupId(uint32_t index) const;

    void SetExportContentType(EExportContentType type) { m_exportContentType = type; }
    EExportContentType GetExportContentType() const { return m_exportContentType; }
    void SetOverwriteExistingFiles(bool overwrite) { m_overwriteExistingFiles = overwrite; }
    bool GetOverwriteExistingFiles() const { return m_overwriteExistingFiles != 0; }
    void SetAddPrefix(bool addPrefix) { m_addPrefix = addPrefix; }
    bool GetAddPrefix() const { return m_addPrefix != 0; }
    void SetTakeStartEnd(ETakeStartEnd value) { m_takeStartEnd = value; }
    ETakeStartEnd GetTakeStartEnd() const { return m_takeStartEnd; }
    // Stored and given back only when the format has takes; otherwise nothing and null.
    void SetTakeName(const char* name);
    const char* GetTakeName();

    // One row of a format's Reset table.
    struct OptionRow
    {
        EOption index;
        const char* name;
        int value;
        EOptionMode mode;
        EOptionType type;
        EOption group;
    };

protected:
    // Writes the rows in order, each made valid; records not listed stay as they are.
    void ApplyRows(const OptionRow* rows, int count);

private:
    static bool Reachable(uint32_t index) { return index >= 1 && index < uint32_t(eOptionCount); }

    int32_t m_values[eOptionCount];
    int32_t m_valid[eOptionCount];
    EOptionMode m_modes[eOptionCount];
    EOptionType m_types[eOptionCount];
    YString m_names[eOptionCount];
    EOption m_groups[eOptionCount];
    EExportContentType m_exportContentType;
    int32_t m_overwriteExistingFiles;
    int32_t m_addPrefix;
    ETakeStartEnd m_takeStartEnd;
    YString m_takeName;
};

} // namespace ryxsdk_600
