// The solver parameter table (177 named parameters with their modes, units, ranges and defaults,
// one process-wide copy) and YFilterSetBase, one character's mode and value per parameter with
// the rules for automatic values and activity.
#pragma once

namespace ryxsdk_600
{

// The description of one solver parameter.
struct YFilterParamInfo
{
    // Copies the name (cut to 255 bytes) and the parent index.
    void Init(int parent, const char* name);
    void TypeInit(int modeType, int unit, int valueType, double minimum, double maximum, bool inverted);
    void DefaultInit(int defaultMode, double defaultValue);

    int mParent = -1;
    char mName[256] = {};
    // 0 value only, 1 off/on, 2 off/auto/user, 3 auto/user.
    int mModeType = 0;
    // 0 none (switches), 1 percentage, 2 time, 3 distance, 4 degrees, 5 choice index.
    int mUnit = 0;
    int mValueType = 0;
    double mMin = 0.0;
    double mMax = 0.0;
    // An automatic factor taken from the parent is used as 1 - factor.
    bool mInverted = false;
    int mDefaultMode = 0;
    double mDefaultValue = 0.0;
};

class YFilterSetInfo
{
public:
    explicit YFilterSetInfo(int count);
    ~YFilterSetInfo();
    YFilterSetInfo(const YFilterSetInfo&) = delete;
    YFilterSetInfo& operator=(const YFilterSetInfo&) = delete;

    int GetCount() const { return mCount; }
    // The record at an index, or null outside the table.
    YFilterParamInfo* GetParam(int index) const;
    // Index of the first record of this exact name, or -1.
    int ParamIndexByName(const char* name) const;

    int mCount;
    YFilterParamInfo* mParams;
};

inline constexpr int kFilterSetParameterCount = 177;

// The process-wide table: default records at load, filled by the first GetFilterSetInfo.
extern YFilterSetInfo gFilterSetInfo;
extern int gFilterSetInfoInit;
YFilterSetInfo& GetFilterSetInfo();

// One character's parameters. Every operation checks its index: outside 0 .. 176 getters give 0
// or false and setters change nothing, since a file may name a parameter the table lacks.
class YFilterSetBase
{
public:
    // Every parameter at its default mode and value.
    YFilterSetBase();

    struct Entry
    {
        int mMode = 0;
        double mValue = 0.0;
    };

    static bool IsIndex(int index) { return index >= 0 && index < kFilterSetParameterCount; }

    // Mode type 2 with mode 1, or mode type 3 with mode 0.
    bool IsParamAuto(int index) const;
    // -1 for no factor: automatic parameters take their parent's (inverted when flagged), others
    // of unit 1 value x 0.01.
    double GetParamFact(int index) const;
    // Automatic parameters other than switches take their value from their factor (the default
    // when there is none).
    void AutomaticParamSetup();
    // Index -1 is active; other indexes outside the table are not.
    bool IsParamActive(int index) const;
    void Copy(const YFilterSetBase& other);

    Entry mEntries[kFilterSetParameterCount];
};

} // namespace ryxsdk_600
