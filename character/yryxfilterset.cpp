// Character filter sets and the solver enumerations' texts.
#include "character/yryxfilterset.h"

namespace ryxsdk_600
{

namespace
{
template <int N> const char* Label(const char* const (&labels)[N], int value)
{
    return value >= 0 && value < N ? labels[value] : nullptr;
}

const YFilterParamInfo* Param(int index)
{
    return GetFilterSetInfo().GetParam(index);
}

// A record's field, or 0 outside the table.
template <class T> T Field(int index, T YFilterParamInfo::*field)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->*field : T();
}
} // namespace

const char* YCharacter_GetPostureString(int value)
{
    static const char* const kLabels[] = {"Biped", "Quadruped"};
    return Label(kLabels, value);
}

const char* YCharacter_GetOffAutoUserModeString(int value)
{
    static const char* const kLabels[] = {"Off", "Auto", "User"};
    return Label(kLabels, value);
}

const char* YCharacter_GetAutoUserModeString(int value)
{
    static const char* const kLabels[] = {"Auto", "User"};
    return Label(kLabels, value);
}

const char* YCharacter_GetRollExtractionModeString(int value)
{
    static const char* const kLabels[] = {"Relative", "Absolute"};
    return Label(kLabels, value);
}

const char* YCharacter_GetFootFloorPivotString(int value)
{
    static const char* const kLabels[] = {"Auto", "Ankle", "Toes"};
    return Label(kLabels, value);
}

const char* YCharacter_GetHandFloorPivotString(int value)
{
    static const char* const kLabels[] = {"Auto", "Wrist", "Fingers"};
    return Label(kLabels, value);
}

const char* YCharacter_GetHandContactTypeString(int value)
{
    static const char* const kLabels[] = {"Normal", "Wrist", "FingerBase", "Hoof"};
    return Label(kLabels, value);
}

const char* YCharacter_GetFootContactTypeString(int value)
{
    static const char* const kLabels[] = {"Normal", "Ankle", "ToeBase", "Hoof"};
    return Label(kLabels, value);
}

const char* YCharacter_GetFingerContactModeString(int value)
{
    static const char* const kLabels[] = {"Sticky", "Spread", "Sticky & Spread"};
    return Label(kLabels, value);
}

const char* YCharacter_GetHipsTranslationModeString(int value)
{
    static const char* const kLabels[] = {"World Rigid", "Body Rigid"};
    return Label(kLabels, value);
}

const char* YCharacter_GetContactBehaviourString(int value)
{
    static const char* const kLabels[] = {"Never Sync", "Sync On Key", "Always Sync"};
    return Label(kLabels, value);
}

YRyxFilterSet::YRyxFilterSet() : m_base(std::make_unique<YFilterSetBase>())
{
}

const char* YRyxFilterSet::GetParameterName(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mName : nullptr;
}

int YRyxFilterSet::GetParameterIndex(const char* name)
{
    return GetFilterSetInfo().ParamIndexByName(name);
}

int YRyxFilterSet::GetParameterModeType(int index)
{
    return Field(index, &YFilterParamInfo::mModeType);
}

int YRyxFilterSet::GetParameterDefaultMode(int index)
{
    return Field(index, &YFilterParamInfo::mDefaultMode);
}

int YRyxFilterSet::GetParameterValueType(int index)
{
    return Field(index, &YFilterParamInfo::mValueType);
}

int YRyxFilterSet::GetParameterUnit(int index)
{
    return Field(index, &YFilterParamInfo::mUnit);
}

double YRyxFilterSet::GetParameterDefaultValue(int index)
{
    return Field(index, &YFilterParamInfo::mDefaultValue);
}

double YRyxFilterSet::GetParameterMinValue(int index)
{
    return Field(index, &YFilterParamInfo::mMin);
}

double YRyxFilterSet::GetParameterMaxValue(int index)
{
    return Field(index, &YFilterParamInfo::mMax);
}

int YRyxFilterSet::SetParameterMode(int index, int mode)
{
    const YFilterParamInfo* info = Param(index);
    if (!info) return 0;
    // Mode type 1 and 3 take 0 or 1, type 2 takes 0 to 2, type 0 has no modes.
    const int highest = info->mModeType == 2 ? 2 : info->mModeType == 0 ? -1 : 1;
    if (mode >= 0 && mode <= highest) m_base->mEntries[index].mMode = mode;
    return info->mModeType;
}

int YRyxFilterSet::GetParameterMode(int index) const
{
    return YFilterSetBase::IsIndex(index) ? m_base->mEntries[index].mMode : 0;
}

void YRyxFilterSet::SetParameterValue(int index, double value, int /*component*/)
{
    if (YFilterSetBase::IsIndex(index)) m_base->mEntries[index].mValue = value;
}

double YRyxFilterSet::GetParameterValue(int index, int /*component*/) const
{
    return YFilterSetBase::IsIndex(index) ? m_base->mEntries[index].mValue : 0.0;
}

void YRyxFilterSet::Reset()
{
    // Renewed in place, so that a reference to the base stays good.
    *m_base = YFilterSetBase();
}

} // namespace ryxsdk_600
