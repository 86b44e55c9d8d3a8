// YRyxFilterSet: a character's solver parameters (mode and value of each of the 177 parameters),
// the static accessors of the parameter table, and the solver enumerations with their texts.
#pragma once

#include <cstdint>
#include <memory>

#include "character/yfiltersetbase.h"

namespace ryxsdk_600
{

// Enumerators are 32-bit words that may hold any value a file or a caller gives.
enum yCharacterPosture : int32_t
{
    eCharacterBiped,
    eCharacterQuadruped,
};
enum yCharacterOffAutoUser : int32_t
{
    eCharacterOffAutoUserOff,
    eCharacterOffAutoUserAuto,
    eCharacterOffAutoUserUser,
};
enum yCharacterAutoUser : int32_t
{
    eCharacterAutoUserAuto,
    eCharacterAutoUserUser,
};
enum yCharacterRollExtractionMode : int32_t
{
    eCharacterRelativeRollExtraction,
    eCharacterAbsoluteRollExtraction,
};
// Foot pivots: auto, ankle, toes; hand pivots: auto, wrist, fingers.
enum yCharacterFloorPivot : int32_t
{
    eCharacterPivotAuto,
    eCharacterPivotAnkleOrWrist,
    eCharacterPivotToesOrFingers,
};
// Foot contacts: normal, ankle, toe base, hoof; hand contacts: normal, wrist, finger base, hoof.
enum yCharacterFloorContactType : int32_t
{
    eCharacterContactNormal,
    eCharacterContactAnkleOrWrist,
    eCharacterContactToeOrFingerBase,
    eCharacterContactHoof,
};
enum yCharacterFingerContactMode : int32_t
{
    eCharacterFingerContactSticky,
    eCharacterFingerContactSpread,
    eCharacterFingerContactStickySpread,
};
enum yCharacterHipsTranslationMode : int32_t
{
    eCharacterHipsTranslationWorldRigid,
    eCharacterHipsTranslationBodyRigid,
};
enum yCharacterContactBehaviour : int32_t
{
    eCharacterContactNeverSync,
    eCharacterContactSyncOnKey,
    eCharacterContactAlwaysSync,
};

// Each gives the value's label, or null for a value outside its list.
const char* YCharacter_GetPostureString(int value);
const char* YCharacter_GetOffAutoUserModeString(int value);
const char* YCharacter_GetAutoUserModeString(int value);
const char* YCharacter_GetRollExtractionModeString(int value);
const char* YCharacter_GetFootFloorPivotString(int value);
const char* YCharacter_GetHandFloorPivotString(int value);
const char* YCharacter_GetHandContactTypeString(int value);
const char* YCharacter_GetFootContactTypeString(int value);
const char* YCharacter_GetFingerContactModeString(int value);
const char* YCharacter_GetHipsTranslationModeString(int value);
const char* YCharacter_GetContactBehaviourString(int value);

// Indexes outside 0 .. 176 (a file can name a parameter the table lacks, whose index is -1):
// setters change nothing, value, mode and table getters give 0, the name getter null.
class YRyxFilterSet
{
public:
    YRyxFilterSet();
    YRyxFilterSet(const YRyxFilterSet&) = delete;
    YRyxFilterSet& operator=(const YRyxFilterSet&) = delete;

    static int GetParameterCount() { return kFilterSetParameterCount; }
    static const char* GetParameterName(int index);
    // -1 for a name not in the table.
    static int GetParameterIndex(const char* name);
    static int GetParameterModeType(int index);
    static int GetParameterDefaultMode(int index);
    static int GetParameterValueType(int index);
    static int GetParameterUnit(int index);
    static double GetParameterDefaultValue(int index);
    static double GetParameterMinValue(int index);
    static double GetParameterMaxValue(int index);

    // Stores a mode valid for the parameter's mode type (none for type 0); returns the mode type.
    int SetParameterMode(int index, int mode);
    int GetParameterMode(int index) const;
    // One value per parameter, stored as given (no clamping); the component selects nothing.
    void SetParameterValue(int index, double value, int component = 0);
    double GetParameterValue(int index, int component = 0) const;

    // Every parameter back to its default.
    void Reset();

    YFilterSetBase& GetBase() { return *m_base; }
    const YFilterSetBase& GetBase() const { return *m_base; }

private:
    std::unique_ptr<YFilterSetBase> m_base;
};

} // namespace ryxsdk_600
