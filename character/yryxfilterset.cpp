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
    const YFilterParamInfo* info = Param(index);
    return info ? info->mModeType : 0;
}

int YRyxFilterSet::GetParameterDefaultMode(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mDefaultMode : 0;
}

int YRyxFilterSet::GetParameterValueType(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mValueType : 0;
}

int YRyxFilterSet::GetParameterUnit(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mUnit : 0;
}

double YRyxFilterSet::GetParameterDefaultValue(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mDefaultValue : 0.0;
}

double YRyxFilterSet::GetParameterMinValue(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mMin : 0.0;
}

double YRyxFilterSet::GetParameterMaxValue(int index)
{
    const YFilterParamInfo* info = Param(index);
    return info ? info->mMax : 0.0;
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
    m_base = std::make_unique<YFilterSetBase>();
}

} // namespace ryxsdk_600
