// The solver parameter table and the per-character parameter rules.
#include "character/yfiltersetbase.h"

#include <cstring>

namespace ryxsdk_600
{

namespace
{
// Holds the fixed table of 177 solver parameters and applies its rules to one character's modes
// and values. The first GetFilterSetInfo call copies the rows of kParamRows into the shared
// gFilterSetInfo, and a row's position becomes the parameter's index. A YFilterSetBase keeps only
// a mode and a value per index and looks up type, unit, range and parent in the shared table.
// Percentages flow from parent rows to automatic children through GetParamFact.
// AutomaticParamSetup writes the results back as values, so it has to be called again after a
// parent's value or a mode changes.
struct ParamRow
{
    // Index of the row whose factor an automatic parameter takes and whose activity it follows, or
    // -1 at the top of a chain. A parent stands before its children, as with 75 Damping, 77
    // Displacement and 78 DisplacementMemory, so a walk up the chain ends. Inserting or moving a
    // row shifts the indexes and means updating these numbers.
    int parent;
    // ParamIndexByName matches the whole text, so the doubled word in
    // ReachActorLeftAnkleRotationRotation has to stay for that name to be found.
    const char* name;
    // Decides what a mode number means: 1 is automatic for type 2 but user for type 3, where 0 is
    // the automatic one.
    int modeType;
    // A row that is not automatic yields a factor only with unit 1, as value times 0.01, so a
    // parent that feeds its children has to be a percentage.
    int unit;
    // The range that an automatic factor is spread over. No method here clamps a stored value to
    // it.
    double minimum;
    double maximum;
    // Set for AnkleStabilizationTime alone: a higher Stabilization shortens that time. With
    // Stabilization at 30 the factor is 1 - 0.3 = 0.7, which over the range 0 to 1 gives a value
    // of 0.7.
    bool inverted;
    // Read together with the row's mode type: 1 makes ScaleCompensation, of type 2, automatic from
    // the start, while 0 does the same for type 3 rows such as DisplacementMemory.
    int defaultMode;
    // The start value, and also what an automatic parameter falls back to when it has no factor,
    // such as the 100 of ScaleCompensation, which has no parent.
    double defaultValue;
};

// Names are file vocabulary: version 5 files store parameters under them, typing slips included.
const ParamRow kParamRows[kFilterSetParameterCount] = {
    {-1, "PullIterationCount", 0, 1, 0.0, 30.0, false, 0, 10.0},
    {-1, "Posture", 0, 5, 0.0, 2.0, false, 0, 0.0},
    {-1, "ForceActorSpace", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "ScaleCompensation", 2, 1, 1.0, 1000.0, false, 1, 100.0},
    {-1, "HipsHeightCompensation", 2, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "AnkleHeightCompensation", 2, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "AnkleProximityCompensation", 2, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "MassCenterCompensation", 1, 1, 0.0, 120.0, false, 1, 80.0},
    {-1, "ApplyLimits", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "ChestReduction", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CollarReduction", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "NeckReduction", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "HeadReduction", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftAnkle", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "ReachActorRightAnkle", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "ReachActorLeftKnee", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightKnee", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorChest", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorHead", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftWrist", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightWrist", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftElbow", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightElbow", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftFingerBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightFingerBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftToesBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightToesBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftFingerBaseRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightFingerBaseRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftToesBaseRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightToesBaseRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftAnkleRotationRotation", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "ReachActorRightAnkleRotation", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "ReachActorHeadRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLeftWristRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorRightWristRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorChestRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ReachActorLowerChestRotation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "HipsTOffsetX", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "HipsTOffsetY", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "HipsTOffsetZ", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "ChestTOffsetX", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "ChestTOffsetY", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "ChestTOffsetZ", 0, 3, -1000.0, 1000.0, false, 1, 0.0},
    {-1, "FloorContact", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {44, "FootBottomToAnkle", 0, 3, 0.0, 10000.0, false, 1, 7.5},
    {44, "FootBackToAnkle", 0, 3, 0.0, 10000.0, false, 1, 4.5},
    {44, "FootMiddleToAnkle", 0, 3, 0.0, 10000.0, false, 1, 13.0},
    {44, "FootFrontToMiddle", 0, 3, 0.0, 10000.0, false, 1, 7.0},
    {44, "FootInToAnkle", 0, 3, 0.0, 10000.0, false, 1, 5.0},
    {44, "FootOutToAnkle", 0, 3, 0.0, 10000.0, false, 1, 5.0},
    {44, "ContactSize", 0, 1, 10.0, 1000.0, false, 1, 100.0},
    {-1, "AutomaticToes", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "FloorPivot", 0, 5, 0.0, 3.0, false, 0, 0.0},
    {-1, "ParamFootContactStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "HandFloorContact", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {55, "HandBottomToWrist", 0, 3, 0.0, 10000.0, false, 1, 7.5},
    {55, "HandBackToWrist", 0, 3, 0.0, 10000.0, false, 1, 4.5},
    {55, "HandMiddleToWrist", 0, 3, 0.0, 10000.0, false, 1, 13.0},
    {55, "HandFrontToMiddle", 0, 3, 0.0, 10000.0, false, 1, 7.0},
    {55, "HandInToWrist", 0, 3, 0.0, 10000.0, false, 1, 5.0},
    {55, "HandOutToWrist", 0, 3, 0.0, 10000.0, false, 1, 5.0},
    {55, "HandContactSize", 0, 1, 10.0, 1000.0, false, 1, 100.0},
    {-1, "AutomaticFingers", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "HandFloorPivot", 0, 5, 0.0, 3.0, false, 0, 0.0},
    {-1, "ParamHandContactStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "RollExtractionMode", 0, 5, 0.0, 2.0, false, 0, 0.0},
    {-1, "LeftUpLegRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "LeftLegRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "RightUpLegRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "RightLegRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "LeftArmRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "LeftForeArmRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "RightArmRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "RightForeArmRoll", 1, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "Damping", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {75, "Orientation", 2, 2, 0.0, 0.25, false, 1, 0.0},
    {75, "Displacement", 2, 1, 0.0, 100.0, false, 1, 0.0},
    {77, "DisplacementMemory", 3, 2, 0.0, 0.25, false, 0, 0.0},
    {77, "HipsDisplacementDamping", 3, 1, 0.0, 100.0, false, 0, 0.0},
    {77, "AnkleDisplacementDamping", 3, 1, 0.0, 100.0, false, 0, 0.0},
    {77, "WristDisplacementDamping", 3, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "Stabilization", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {82, "AnkleStabilizationTime", 3, 2, 0.0, 1.0, true, 0, 0.0},
    {82, "AnkleStabilizationPerimeter", 3, 3, 0.0, 15.0, false, 0, 0.0},
    {82, "AnkleStabilizationAngularPerimeter", 2, 4, 0.0, 60.0, false, 1, 0.0},
    {82, "AnkleStabilizationFloorProximity", 2, 3, 0.0, 10.0, false, 1, 0.0},
    {82, "AnkleStabilizationDamping", 2, 2, 0.0, 10.0, false, 0, 0.0},
    {82, "AnkleStabilizationRecoveryTime", 2, 2, 0.0, 1.0, false, 1, 0.0},
    {-1, "CtrlPullLeftToeBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullLeftFoot", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlPullLeftKnee", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullRightToeBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullRightFoot", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlPullRightKnee", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullLeftFingerBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullLeftHand", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlPullLeftElbow", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullRightFingerBase", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlPullRightHand", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlPullRightElbow", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlChestPullLeftHand", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlChestPullRightHand", 0, 1, 0.0, 100.0, false, 0, 100.0},
    {-1, "CtrlPullHead", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlResistHipsPosition", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlEnforceGravity", 0, 1, 0.0, 100.0, false, 0, 60.0},
    {-1, "CtrlResistHipsOrientation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlResistChestPosition", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlResistChestOrientation", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "CtrlResistLeftCollar", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistRightCollar", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistLeftKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistMaximumExtensionLeftKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistCompressionFactorLeftKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistRightKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistMaximumExtensionRightKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistCompressionFactorRightKnee", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistLeftElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistMaximumExtensionLeftElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistCompressionFactorLeftElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistRightElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistMaximumExtensionRightElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "CtrlResistCompressionFactorRightElbow", 0, 1, 0.0, 100.0, false, 0, 50.0},
    {-1, "ParamCtrlSpineStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ParamCtrlNeckStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "Mirror", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "GameMode", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "ShoulderCorrection", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "LeftKneeKillPitch", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "RightKneeKillPitch", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "LeftElbowKillPitch", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "RightElbowKillPitch", 1, 0, 0.0, 100.0, false, 0, 0.0},
    {-1, "HipsTranslationMode", 0, 5, 0.0, 2.0, false, 0, 0.0},
    {-1, "LeftShoulderFrontAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "LeftShoulderBackAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "LeftShoulderUpAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "LeftShoulderDownAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "RightShoulderFrontAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "RightShoulderBackAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "RightShoulderUpAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "RightShoulderDownAngle", 0, 4, 0.0, 180.0, false, 0, 150.0},
    {-1, "LeftHandThumbTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftHandIndexTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftHandMiddleTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftHandRingTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftHandPinkyTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftHandExtraFingerTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandThumbTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandIndexTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandMiddleTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandRingTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandPinkyTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightHandExtraFingerTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootThumbTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootIndexTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootMiddleTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootRingTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootPinkyTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "LeftFootExtraFingerTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootThumbTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootIndexTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootMiddleTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootRingTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootPinkyTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "RightFootExtraFingerTip", 0, 3, 0.0, 1000.0, false, 0, 0.5},
    {-1, "FingerSolving", 1, 0, 0.0, 0.0, false, 1, 0.0},
    {-1, "HandContactType", 0, 5, 0.0, 4.0, false, 0, 0.0},
    {-1, "HandFingerContact", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "HandFingerContactMode", 0, 5, 0.0, 3.0, false, 0, 1.0},
    {-1, "ParamHandFingerContactRollStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "FootContactType", 0, 5, 0.0, 4.0, false, 0, 0.0},
    {-1, "FootFingerContact", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "FootFingerContactMode", 0, 5, 0.0, 3.0, false, 0, 1.0},
    {-1, "ParamFootFingerContactRollStiffness", 0, 1, 0.0, 100.0, false, 0, 0.0},
    {-1, "ContactBehaviour", 0, 5, 0.0, 3.0, false, 0, 0.0},
    {-1, "WriteReference", 1, 0, 0.0, 0.0, false, 0, 0.0},
    {-1, "SyncMode", 1, 0, 0.0, 0.0, false, 1, 0.0},
};
} // namespace

void YFilterParamInfo::Init(int parent, const char* name)
{
    mParent = parent;
    // strncpy writes no terminator when the source fills all 255 bytes it may copy, hence the
    // explicit one on the next line. A null name is stored as an empty string.
    std::strncpy(mName, name ? name : "", sizeof(mName) - 1);
    mName[sizeof(mName) - 1] = '\0';
}

void YFilterParamInfo::TypeInit(int modeType, int unit, int valueType, double minimum, double maximum, bool inverted)
{
    mModeType = modeType;
    mUnit = unit;
    mValueType = valueType;
    mMin = minimum;
    mMax = maximum;
    mInverted = inverted;
}

void YFilterParamInfo::DefaultInit(int defaultMode, double defaultValue)
{
    mDefaultMode = defaultMode;
    mDefaultValue = defaultValue;
}

// mCount is declared before mParams, so the clamped count is already set when it sizes the array,
// and a negative count gives an empty table. The records start with their default members; those
// of the shared table are filled later by GetFilterSetInfo.
YFilterSetInfo::YFilterSetInfo(int count) : mCount(count > 0 ? count : 0), mParams(new YFilterParamInfo[mCount])
{
}

// The array belongs to this object alone, which is why the class cannot be copied: two copies
// would delete it twice. Pointers handed out by GetParam end with it.
YFilterSetInfo::~YFilterSetInfo()
{
    delete[] mParams;
}

// Hands out a writable record even from a const table, so a change made through it reaches the
// filter sets that share the table.
YFilterParamInfo* YFilterSetInfo::GetParam(int index) const
{
    return index >= 0 && index < mCount ? &mParams[index] : nullptr;
}

// Compares name by name, case included, so a miss in the shared table costs 177 comparisons. Its
// names are there only after GetFilterSetInfo has run; until then the records hold empty names and
// a real name gives -1.
int YFilterSetInfo::ParamIndexByName(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < mCount; ++i)
        if (std::strcmp(mParams[i].mName, name) == 0) return i;
    return -1;
}

YFilterSetInfo gFilterSetInfo(kFilterSetParameterCount);
// Turns from 0 to 1 once all rows have been copied.
int gFilterSetInfoInit = 0;

// The language guards the static's initializer, so it runs once and later calls cost only a check.
// The fill works on gFilterSetInfo directly, because calling GetFilterSetInfo from inside its own
// initializer would re-enter a static that is still being set up.
YFilterSetInfo& GetFilterSetInfo()
{
    // Filled once, by whichever thread asks first; the others wait for it.
    static const bool filled = []
    {
        for (int i = 0; i < kFilterSetParameterCount; ++i)
        {
            const ParamRow& row = kParamRows[i];
            YFilterParamInfo& info = gFilterSetInfo.mParams[i];
            info.Init(row.parent, row.name);
            // The 0 is the value type, which is the same for all rows and so has no column in
            // ParamRow.
            info.TypeInit(row.modeType, row.unit, 0, row.minimum, row.maximum, row.inverted);
            info.DefaultInit(row.defaultMode, row.defaultValue);
        }
        gFilterSetInfoInit = 1;
        return true;
    }();
    (void)filled;
    return gFilterSetInfo;
}

// Copies the defaults as they stand and does not work out automatic values; that takes a call of
// AutomaticParamSetup. Asking for the table here also fills it if no one has done so yet.
YFilterSetBase::YFilterSetBase()
{
    const YFilterSetInfo& info = GetFilterSetInfo();
    for (int i = 0; i < kFilterSetParameterCount; ++i)
        mEntries[i] = {info.mParams[i].mDefaultMode, info.mParams[i].mDefaultValue};
}

// A type 1 row is not automatic even at mode 1, where the number just means on:
// MassCenterCompensation starts at mode 1 and still keeps its own value.
bool YFilterSetBase::IsParamAuto(int index) const
{
    if (!IsIndex(index)) return false;
    const int modeType = GetFilterSetInfo().mParams[index].mModeType;
    const int mode = mEntries[index].mMode;
    return (modeType == 2 && mode == 1) || (modeType == 3 && mode == 0);
}

// Climbs from parameter to parent until it meets one that is not automatic, whose value is the
// source of the factor. With Damping at 40, Displacement in mode 1 and HipsDisplacementDamping in
// mode 0, index 79 asks 77, 77 asks 75, and 75 answers 40 x 0.01 = 0.4, which comes back down
// unchanged.
double YFilterSetBase::GetParamFact(int index) const
{
    if (!IsIndex(index)) return -1.0;
    const YFilterParamInfo& info = GetFilterSetInfo().mParams[index];
    if (IsParamAuto(index))
    {
        // An automatic parameter at the top of a chain, such as HipsHeightCompensation, has no row
        // to take a factor from.
        if (info.mParent < 0) return -1.0;
        const double factor = GetParamFact(info.mParent);
        return info.mInverted ? 1.0 - factor : factor;
    }
    // A Displacement in user mode at 20 gives 0.2 here and so cuts its automatic children off from
    // Damping. A distance, a time or an angle is no share of anything and gives -1.
    return info.mUnit == 1 ? mEntries[index].mValue * 0.01 : -1.0;
}

// The order of the writes does not matter: GetParamFact passes through automatic parents to the
// first one that is not automatic, and this method leaves the values of those alone.
void YFilterSetBase::AutomaticParamSetup()
{
    const YFilterSetInfo& table = GetFilterSetInfo();
    for (int i = 0; i < kFilterSetParameterCount; ++i)
    {
        const YFilterParamInfo& info = table.mParams[i];
        // A switch carries its state in the mode, so its value stays as it is, and so do the
        // values of parameters in a user or off mode.
        if (info.mUnit == 0 || !IsParamAuto(i)) continue;
        const double factor = GetParamFact(i);
        // Spreads the factor over the range: with Damping at 40, DisplacementMemory becomes 0 +
        // 0.25 x 0.4 = 0.1 and HipsDisplacementDamping 100 x 0.4 = 40. A negative factor stands
        // for none and brings back the default.
        mEntries[i].mValue = factor < 0.0 ? info.mDefaultValue : info.mMin + (info.mMax - info.mMin) * factor;
    }
}

// Follows the chain upwards by modes alone; values play no part. WristDisplacementDamping, of type
// 3, has no off mode and asks Displacement. With that at mode 0 the answer is false; at mode 1 or
// 2 the question goes on to Damping, a type 0 row that answers true.
bool YFilterSetBase::IsParamActive(int index) const
{
    // Has to come before the range check, since -1 is the parent of a top row and ends the
    // recursion with true.
    if (index == -1) return true;
    if (!IsIndex(index)) return false;
    const YFilterParamInfo& info = GetFilterSetInfo().mParams[index];
    const int mode = mEntries[index].mMode;
    switch (info.mModeType)
    {
    case 1:
    case 2:
        // Off settles it at once; otherwise the parent has the last word.
        return mode != 0 && IsParamActive(info.mParent);
    case 3:
        return IsParamActive(info.mParent);
    default:
        // Type 0 has no off mode and is answered without asking the parent.
        return true;
    }
}

// Takes modes and values unchanged and does not recompute automatic ones. Each index is
// overwritten, so nothing of the former state is left, and copying a set onto itself changes
// nothing.
void YFilterSetBase::Copy(const YFilterSetBase& other)
{
    for (int i = 0; i < kFilterSetParameterCount; ++i)
        mEntries[i] = other.mEntries[i];
}

} // namespace ryxsdk_600
