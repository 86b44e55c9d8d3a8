// The user parameters.
#include "io/yryxuserparams.h"

#include <cstring>
#include <string>

#include "foundation/yconfigfile.h"
#include "objectmodel/ynumbertext.h"

namespace ryxsdk_600
{

namespace
{

using ParamEntry = YRyxUserParamEntry;

// One row for each EParam value, in the enum's order: Reset turns row i into entry i, and the
// resets read kParams[i] and write entry i, so a row added or moved here needs the same change in
// EParam and in the indices of kStoredOrder.
struct ParamRow
{
    // Also the key that Load and Save use in the configuration file, so after a rename a value
    // stored under the old name is no longer found.
    const char* name;
    int32_t type;
    // Null in the kImportLoadMode row alone, where Reset takes the text from LoadModeToString
    // instead.
    const char* resetValue;
    const char* exportValue; // null: ResetExport leaves it
    const char* importValue; // null: ResetImport leaves it
};

// Parameter 28's default is LoadModeToString(kCreate), filled in by Reset.
const ParamRow kParams[YRyxUserParams::kParamCount] = {
    {"kExportMasterUnitStr", ParamEntry::eString, "Detected source world unit = Unit\n1 unit = 1 centimeter", nullptr,
     nullptr},
    {"kImportMasterUnitStr", ParamEntry::eString, "Detected destination world unit = Unit\n1 centimeter = 1 unit",
     nullptr, nullptr},
    {"kShowWarnings", ParamEntry::eBool, "true", "true", "true"},
    {"kAsciiRyx", ParamEntry::eBool, "false", "false", "false"},
    {"kExportMasterScale", ParamEntry::eDouble, "1.0", "1.0", nullptr},
    {"kExportSamplingRate", ParamEntry::eDouble, "30.0", "30.0", nullptr},
    {"kExportAnimation", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportEmbedTextures", ParamEntry::eBool, "false", "false", nullptr},
    {"kExportConvert_2Tiff", ParamEntry::eBool, "false", "false", nullptr},
    {"kExportCameras", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportLights", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportGeometries", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportSkins", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportShapes", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportBindPose", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportPivotToNull", ParamEntry::eBool, "false", "false", nullptr},
    {"kExportApplyCstKeyRed", ParamEntry::eBool, "true", "true", nullptr},
    // The export and import resets give the four precisions in another order than Reset.
    {"kExportCstKeyRedTPrec", ParamEntry::eDouble, "0.00009", "0.009", nullptr},
    {"kExportCstKeyRedRPrec", ParamEntry::eDouble, "0.009", "0.00009", nullptr},
    {"kExportCstKeyRedSPrec", ParamEntry::eDouble, "0.004", "0.009", nullptr},
    {"kExportCstKeyRedOPrec", ParamEntry::eDouble, "0.009", "0.004", nullptr},
    {"kExportApplyKeyReduce", ParamEntry::eBool, "false", "false", nullptr},
    {"kExportKeyReducePrec", ParamEntry::eDouble, "1.0000", "1.0000", nullptr},
    {"kExportApplyKeySync", ParamEntry::eBool, "false", "false", nullptr},
    {"kExportApplyKeysOnFrm", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportApplyUnroll", ParamEntry::eBool, "true", "true", nullptr},
    {"kExportUnrollPrec", ParamEntry::eDouble, "0.25", "0.25", nullptr},
    {"kExportUnrollPath", ParamEntry::eBool, "true", "true", nullptr},
    {"kImportLoadMode", ParamEntry::eString, nullptr, nullptr, nullptr},
    {"kImportMasterScale", ParamEntry::eDouble, "1.0", nullptr, "1.0"},
    {"kImportSamplingRate", ParamEntry::eDouble, "30.0", nullptr, "30.0"},
    {"kImportAnimation", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportCameras", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportLights", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportGeometries", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportSkins", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportShapes", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportMarkers", ParamEntry::eBool, "false", nullptr, "false"},
    {"kImportNullsToPivot", ParamEntry::eBool, "false", nullptr, "false"},
    {"kImportApplyCstKeyRed", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportCstKeyRedTPrec", ParamEntry::eDouble, "0.00009", nullptr, "0.009"},
    {"kImportCstKeyRedRPrec", ParamEntry::eDouble, "0.009", nullptr, "0.00009"},
    {"kImportCstKeyRedSPrec", ParamEntry::eDouble, "0.004", nullptr, "0.009"},
    {"kImportCstKeyRedOPrec", ParamEntry::eDouble, "0.009", nullptr, "0.004"},
    {"kImportApplyKeyReduce", ParamEntry::eBool, "false", nullptr, "false"},
    {"kImportKeyReducePrec", ParamEntry::eDouble, "1.0000", nullptr, "1.0000"},
    {"kImportApplyKeySync", ParamEntry::eBool, "false", nullptr, "false"},
    {"kImportApplyKeysOnFrm", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportApplyUnroll", ParamEntry::eBool, "true", nullptr, "true"},
    {"kImportUnrollPrec", ParamEntry::eDouble, "0.25", nullptr, "0.25"},
    {"kImportUnrollPath", ParamEntry::eBool, "true", nullptr, "true"},
};

struct UnitRow
{
    const char* destinationText;
    double importFactor;
    const char* sourceText;
    double exportFactor;
};

// The factors are exact; the texts show them shortened.
const UnitRow kUnits[] = {
    {"Detected destination world unit = Unit\n1 centimeter = 1 unit", 1.0,
     "Detected source world unit = Unit\n1 unit = 1 centimeter", 1.0},
    {"Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches", 0.3937,
     "Detected source world unit = Inch\n1 inch = 2.54 centimeters", 2.54},
    {"Detected destination world unit = Feet\n1 centimeter = 0.0328080 feet", 0.0328084,
     "Detected source world unit = Feet\n1 feet = 30.48 centimeters", 30.48},
    {"Detected destination world unit = Yard\n1 centimeter = 0.010936 yards", 0.010936,
     "Detected source world unit = Yard\n1 yard = 91.44 centimeters", 91.44},
    {"Detected destination world unit = Miles\n1 centimeter = 0.0000062 miles", 0.000006213,
     "Detected source world unit = Mile\n1 mile = 160934.4 centimeters", 160934.4},
    {"Detected destination world unit = Millimeters\n1 centimeter = 10 millimeters", 10.0,
     "Detected source world unit = Millimeter\n1 millimeter = 0.1 centimeters", 0.1},
    {"Detected destination world unit = Centimeters\n1 centimeter = 1 centimeter", 1.0,
     "Detected source world unit = Centimeter\n1 centimeter = 1 centimeter", 1.0},
    {"Detected destination world unit = Meter\n1 centimeter = 0.01 meter", 0.01,
     "Detected source world unit = Meter\n1 meter = 100 centimeters", 100.0},
    {"Detected destination world unit = Kilometer\n1 centimeter = 0.0000001 kilometer", 0.0000001,
     "Detected source world unit = Kilometer\n1 kilometer = 100000 centimeters", 100000.0},
};

// The order in which the table is read and written; 15 and 38 are never stored.
const uint32_t kStoredOrder[] = {2,  3,  4,  0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19, 20,
                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 1,  30, 31, 32, 33, 34, 35, 36, 37, 39,
                                 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// Indexed by ELoadMode. These texts are also the stored form of kImportLoadMode, so changing one
// makes StringToLoadMode read an older stored value as kMerge.
const char* const kLoadModeNames[] = {"kExclusiveMerge", "kMerge", "kCreate"};

} // namespace

// A configuration line holds no line feed: a line feed is stored as backslash-n and a backslash as
// two backslashes. Any other value is stored as it is.
YString YRyxUserParams::EncodeValue(const char* value)
{
    std::string out;
    // A null value is encoded as an empty text.
    for (const char* p = value ? value : ""; *p; ++p)
    {
        // The backslash has to be doubled as well, or the encoding could not be undone: the text
        // C:\new is stored as C:\\new and comes back whole, whereas stored unchanged its \n would
        // be decoded as a line feed.
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\\')
            out += "\\\\";
        else
            out += *p;
    }
    return YString(out.c_str());
}

// A backslash followed by anything but "n" or another backslash stays as it is, so a value written
// before the encoding keeps its lone backslashes.
YString YRyxUserParams::DecodeValue(const char* value)
{
    std::string out;
    for (const char* p = value ? value : ""; *p; ++p)
    {
        // Reading p[1] stays within the text, since *p is not the terminator here. For a backslash
        // at the very end p[1] is the terminator, which matches neither pair, so the backslash is
        // copied as it is.
        if (*p == '\\' && p[1] == 'n')
        {
            out += '\n';
            // Steps over the second character of the pair, so that it is not looked at again. With
            // the stored text \\n the first two characters give one backslash and the n that
            // follows is copied as a plain letter.
            ++p;
        }
        else if (*p == '\\' && p[1] == '\\')
        {
            out += '\\';
            ++p;
        }
        else
            out += *p;
    }
    return YString(out.c_str());
}

YRyxUserParams::YRyxUserParams()
{
    // Named with its class because a virtual call made during construction does not reach a
    // derived override. A derived class whose Reset does more has to call it from its own
    // constructor.
    YRyxUserParams::Reset();
}

YRyxUserParams::~YRyxUserParams()
{
    FreeEntries();
}

// The array holds plain pointers that this object owns, so they are deleted before the array is
// cleared. Any pointer obtained from Entry is dangling afterwards.
void YRyxUserParams::FreeEntries()
{
    for (int i = m_entries.GetCount(); i-- > 0;) delete m_entries[i];
    m_entries.Clear();
}

// Entries appended through AddUserParams go too, so a host that needs them must add them again
// after this call.
void YRyxUserParams::Reset()
{
    FreeEntries();
    for (uint32_t i = 0; i < kParamCount; ++i)
    {
        const ParamRow& row = kParams[i];
        auto* entry = new ParamEntry;
        entry->mName = row.name;
        entry->mType = row.type;
        // The load mode is treated apart because its row has a null resetValue, from which no text
        // should be built.
        entry->mValue = i == kImportLoadMode ? LoadModeToString(kCreate) : YString(row.resetValue);
        m_entries.Add(entry);
    }
}

// Values are overwritten in place, unlike in Reset, so appended entries and pointers from Entry
// stay valid. The unit text at index 0 is left as ComputeMasterScale or Load last set it.
void YRyxUserParams::ResetExport()
{
    // The null test guards the table's optional column. As an example of the differing defaults,
    // kExportCstKeyRedTPrec is "0.00009" after Reset and "0.009" after this loop.
    for (uint32_t i = kShowWarnings; i <= kExportUnrollPath; ++i)
        if (kParams[i].exportValue) SetStringParam(i, kParams[i].exportValue);
}

void YRyxUserParams::ResetImport()
{
    // The range also covers the export rows, which are passed over because their importValue is
    // null. kShowWarnings and kAsciiRyx have values in both columns, so resetting either direction
    // resets these two shared settings.
    for (uint32_t i = kShowWarnings; i <= kImportUnrollPath; ++i)
        if (kParams[i].importValue && i != kImportNullsToPivot) SetStringParam(i, kParams[i].importValue);
    SetStringParam(kImportNullsToPivot, kParams[kImportNullsToPivot].importValue);
}

// Returns the stored text without asking the host for its unit; ComputeMasterScale has to run
// first for the text to reflect that unit.
YString YRyxUserParams::GetMasterUnitStr(bool import)
{
    return GetStringParam(import ? kImportMasterUnitStr : kExportMasterUnitStr);
}

double YRyxUserParams::GetMasterScale(bool import)
{
    return GetDoubleParam(import ? kImportMasterScale : kExportMasterScale);
}

// The scale is kept as text with six decimals, so GetMasterScale may return a rounded value:
// 0.000006213 is stored as "0.000006".
void YRyxUserParams::SetMasterScale(double scale, bool import)
{
    SetDoubleParam(import ? kImportMasterScale : kExportMasterScale, scale);
}

double YRyxUserParams::GetResamplingRate(bool import)
{
    return GetDoubleParam(import ? kImportSamplingRate : kExportSamplingRate);
}

void YRyxUserParams::SetResamplingRate(double rate, bool import)
{
    SetDoubleParam(import ? kImportSamplingRate : kExportSamplingRate, rate);
}

// The bound is the current count, not kParamCount, so appended entries can be reached too: the
// first one has index 51. The entry still belongs to this object, and the pointer lasts until the
// next Reset or destruction.
YRyxUserParamEntry* YRyxUserParams::Entry(uint32_t index)
{
    return index < uint32_t(m_entries.GetCount()) ? m_entries[int(index)] : nullptr;
}

const YRyxUserParamEntry* YRyxUserParams::Entry(uint32_t index) const
{
    return index < uint32_t(m_entries.GetCount()) ? m_entries[int(index)] : nullptr;
}

bool YRyxUserParams::GetBoolParam(uint32_t index) const
{
    const YRyxUserParamEntry* entry = Entry(index);
    return entry && GetBool(entry->mValue);
}

// A missing entry and a stored zero both give 0.0; a caller that must tell them apart can test
// Entry for null.
double YRyxUserParams::GetDoubleParam(uint32_t index) const
{
    const YRyxUserParamEntry* entry = Entry(index);
    return entry ? GetDouble(entry->mValue) : 0.0;
}

YString YRyxUserParams::GetStringParam(uint32_t index) const
{
    const YRyxUserParamEntry* entry = Entry(index);
    return entry ? entry->mValue : YString();
}

// The declared type is neither checked nor changed. Setting true on an eDouble entry stores
// "true", which GetDoubleParam then reads as 0.
void YRyxUserParams::SetBoolParam(uint32_t index, bool value)
{
    if (YRyxUserParamEntry* entry = Entry(index)) GetString(value, entry->mValue);
}

void YRyxUserParams::SetDoubleParam(uint32_t index, double value)
{
    if (YRyxUserParamEntry* entry = Entry(index)) GetString(value, entry->mValue);
}

// The text is taken unchecked: "TRUE" given to a Boolean parameter is stored as such and read back
// as false by GetBoolParam.
void YRyxUserParams::SetStringParam(uint32_t index, const YString& value)
{
    if (YRyxUserParamEntry* entry = Entry(index)) entry->mValue = value;
}

bool YRyxUserParams::GetBool(const char* text)
{
    return text && std::strcmp(text, "true") == 0;
}

double YRyxUserParams::GetDouble(const char* text)
{
    // TextToDouble reports where it stopped, but that position is not used, so text after the
    // number goes unnoticed.
    const char* end = nullptr;
    return text ? detail::TextToDouble(text, &end) : 0.0;
}

// Writes the exact words GetBool compares with. The overload is chosen by the argument's type, and
// an int would be ambiguous between bool and double, so callers pass one of these two types.
void YRyxUserParams::GetString(bool value, YString& text)
{
    text = value ? "true" : "false";
}

void YRyxUserParams::GetString(double value, YString& text)
{
    std::string out;
    // Narrowing to float comes first and shows in the digits of large values: 160934.4 becomes
    // "160934.406250", the nearest single-precision value.
    detail::AppendFixed(out, double(float(value)), 6);
    text = out.c_str();
}

// The derived class supplies the unit, and the matching kUnits row supplies text and factor.
// Results are stored directly in the parameters, so an override of SetMasterScale is not called.
void YRyxUserParams::ComputeMasterScale(bool import, bool textOnly)
{
    const ESysUnits unit = GetSystemUnitInfo();
    // The cast turns a negative unit into a large number, so a single comparison rejects values
    // below and above the table.
    const bool known = uint32_t(unit) < sizeof(kUnits) / sizeof(kUnits[0]);
    if (import)
    {
        double factor = 1.0;
        if (known)
        {
            SetStringParam(kImportMasterUnitStr, kUnits[unit].destinationText);
            factor = kUnits[unit].importFactor;
        }
        // Import uses the unit's factor alone; GetSystemScale plays no part in this direction.
        if (!textOnly) SetDoubleParam(kImportMasterScale, factor);
        return;
    }
    double scale = GetSystemScale(unit);
    if (known)
    {
        SetStringParam(kExportMasterUnitStr, kUnits[unit].sourceText);
        // With a host scale of 2 and inches, 2 * 2.54 gives 5.08, stored as "5.080000". For an
        // unknown unit the host's scale is stored unmultiplied and the earlier unit text remains.
        scale *= kUnits[unit].exportFactor;
    }
    if (!textOnly) SetDoubleParam(kExportMasterScale, scale);
}

YString YRyxUserParams::LoadModeToString(ELoadMode mode)
{
    // A mode outside the three, negative ones included, gives an empty text, which
    // StringToLoadMode would turn into kMerge.
    return uint32_t(mode) < 3 ? YString(kLoadModeNames[mode]) : YString();
}

YRyxUserParams::ELoadMode YRyxUserParams::StringToLoadMode(const YString& text)
{
    for (int mode = 0; mode < 3; ++mode)
        if (text == kLoadModeNames[mode]) return ELoadMode(mode);
    return kMerge;
}

// The caller keeps its own entries and may free them afterwards. Load and Save with a
// configuration file walk kStoredOrder, which lists fixed indices only, so entries appended here
// are not part of that exchange.
void YRyxUserParams::AddUserParams(const YArrayTemplate<YRyxUserParamEntry*>& entries)
{
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const YRyxUserParamEntry* given = entries[i];
        // A null pointer takes up no index: from the list {a, null, b} added to the 51 fixed
        // parameters, a becomes 51 and b becomes 52.
        if (!given) continue;
        auto* entry = new YRyxUserParamEntry;
        entry->mName = given->mName;
        entry->mType = given->mType;
        entry->mValue = given->mValue;
        m_entries.Add(entry);
    }
}

// A parameter whose key is absent keeps its present value, so calling Reset beforehand makes
// absent keys fall back to the defaults.
void YRyxUserParams::Load(YConfigFile& file, const char* section)
{
    for (uint32_t index : kStoredOrder)
    {
        YRyxUserParamEntry* entry = Entry(index);
        if (!entry) continue;
        // Only the whole key: a missing key never reads the value of a longer one it begins.
        const char* value = file.GetWholeKey(section, entry->mName, nullptr);
        // Only null means absent; an empty stored value does replace the current one. The text is
        // not checked against the entry's type.
        if (value) entry->mValue = DecodeValue(value);
    }
}

bool YRyxUserParams::Save(YConfigFile& file, const char* section)
{
    bool all = true;
    for (uint32_t index : kStoredOrder)
    {
        const YRyxUserParamEntry* entry = Entry(index);
        if (!entry) continue;
        // Encoding keeps a value on one line, as the two-line unit texts of parameters 0 and 1
        // require. A failure is remembered in the result while the loop goes on to the remaining
        // parameters.
        if (!file.Set(section, entry->mName, EncodeValue(entry->mValue), nullptr)) all = false;
    }
    return all;
}

} // namespace ryxsdk_600
