// Solver filter sets: the parameter table (names, counts, sample rows, uniqueness), modes and
// values with their index checks, automatic values, activity and the enumeration texts.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "character/yryxfilterset.h"

using namespace ryxsdk_600;

namespace
{

// Looks a parameter up by name, so the tests below don't depend on table positions. The check
// isn't fatal: a misspelt name fails here, but -1 is still returned and the calling test runs on
// with it.
int FilterIndex(const char* name)
{
    const int index = YRyxFilterSet::GetParameterIndex(name);
    EXPECT_GE(index, 0) << name;
    return index;
}

TEST(FilterSetTable, NamesAreUniqueAndFindTheirOwnIndex)
{
    // Fatal, because the loop below reads mParams[i] directly for every i below 177, without the
    // index check that the accessors make.
    ASSERT_EQ(YRyxFilterSet::GetParameterCount(), 177);
    std::set<std::string> names;
    for (int i = 0; i < 177; ++i)
    {
        const char* name = YRyxFilterSet::GetParameterName(i);
        // Must stop the test here: the next line builds a std::string from the pointer, which is
        // undefined for null.
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(YRyxFilterSet::GetParameterIndex(name), i) << name;
        EXPECT_EQ(YRyxFilterSet::GetParameterValueType(i), 0);
        // Parents come earlier in the table, so the recursive rules end.
        const YFilterParamInfo& info = GetFilterSetInfo().mParams[i];
        EXPECT_LT(info.mParent, i) << name;
        // Index 83 is AnkleStabilizationTime, the one row whose automatic value falls as its
        // parent's factor rises: a factor of 0.25 becomes 0.75.
        EXPECT_EQ(info.mInverted, i == 83) << name;
        // Checked in one direction only: unit 0 implies mode type 1, the type that accepts just
        // modes 0 and 1. A type 1 row with another unit would still pass.
        if (info.mUnit == 0)
        {
            EXPECT_EQ(info.mModeType, 1) << name;
        }
    }
    EXPECT_EQ(gFilterSetInfoInit, 1);
    // Version 5 names, typing slip included; a near miss is not found.
    EXPECT_STREQ(YRyxFilterSet::GetParameterName(31), "ReachActorLeftAnkleRotationRotation");
    EXPECT_EQ(YRyxFilterSet::GetParameterIndex("ReachActorLeftAnkleRotation"), -1);
    EXPECT_EQ(YRyxFilterSet::GetParameterIndex("floorcontact"), -1);
    EXPECT_EQ(YRyxFilterSet::GetParameterIndex(nullptr), -1);
}

TEST(FilterSetTable, SampleRowsHoldTheirSettings)
{
    struct Case
    {
        int index;
        const char* name;
        int parent, modeType, unit;
        double minimum, maximum;
        int defaultMode;
        double defaultValue;
    };
    // Columns follow the fields of Case. Row 45, for example, has parent 44 (FloorContact), mode
    // type 0, unit 3, range 0 to 10000, default mode 1 and default value 7.5. A parent of -1 means
    // the parameter has none.
    const Case cases[] = {
        {0, "PullIterationCount", -1, 0, 1, 0, 30, 0, 10},
        {1, "Posture", -1, 0, 5, 0, 2, 0, 0},
        {3, "ScaleCompensation", -1, 2, 1, 1, 1000, 1, 100},
        {6, "AnkleProximityCompensation", -1, 2, 3, -1000, 1000, 1, 0},
        {44, "FloorContact", -1, 1, 0, 0, 0, 0, 0},
        {45, "FootBottomToAnkle", 44, 0, 3, 0, 10000, 1, 7.5},
        {62, "HandContactSize", 55, 0, 1, 10, 1000, 1, 100},
        {76, "Orientation", 75, 2, 2, 0, 0.25, 1, 0},
        {78, "DisplacementMemory", 77, 3, 2, 0, 0.25, 0, 0},
        {83, "AnkleStabilizationTime", 82, 3, 2, 0, 1, 0, 0},
        {87, "AnkleStabilizationDamping", 82, 2, 2, 0, 10, 0, 0},
        {105, "CtrlEnforceGravity", -1, 0, 1, 0, 100, 0, 60},
        {122, "CtrlResistCompressionFactorRightElbow", -1, 0, 1, 0, 100, 0, 50},
        {125, "Mirror", -1, 1, 0, 0, 100, 0, 0},
        {140, "RightShoulderDownAngle", -1, 0, 4, 0, 180, 0, 150},
        {164, "RightFootExtraFingerTip", -1, 0, 3, 0, 1000, 0, 0.5},
        {172, "FootFingerContactMode", -1, 0, 5, 0, 3, 0, 1},
        {176, "SyncMode", -1, 1, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(YRyxFilterSet::GetParameterName(c.index), c.name);
        EXPECT_EQ(GetFilterSetInfo().mParams[c.index].mParent, c.parent);
        EXPECT_EQ(YRyxFilterSet::GetParameterModeType(c.index), c.modeType);
        EXPECT_EQ(YRyxFilterSet::GetParameterUnit(c.index), c.unit);
        // Exact comparison is fine for these doubles: every sample value, such as 0.25 or 7.5, has
        // an exact binary form.
        EXPECT_EQ(YRyxFilterSet::GetParameterMinValue(c.index), c.minimum);
        EXPECT_EQ(YRyxFilterSet::GetParameterMaxValue(c.index), c.maximum);
        EXPECT_EQ(YRyxFilterSet::GetParameterDefaultMode(c.index), c.defaultMode);
        EXPECT_EQ(YRyxFilterSet::GetParameterDefaultValue(c.index), c.defaultValue);
    }
}

TEST(FilterSet, NewSetHoldsDefaultsAndStoresValuesUnclamped)
{
    YRyxFilterSet filters;
    for (int i = 0; i < 177; ++i)
    {
        EXPECT_EQ(filters.GetParameterMode(i), YRyxFilterSet::GetParameterDefaultMode(i)) << i;
        EXPECT_EQ(filters.GetParameterValue(i), YRyxFilterSet::GetParameterDefaultValue(i)) << i;
    }
    EXPECT_EQ(filters.GetParameterValue(0), 10.0);
    EXPECT_EQ(filters.GetParameterMode(3), 1);
    EXPECT_EQ(filters.GetParameterValue(7), 80.0);
    for (int roll = 67; roll <= 74; ++roll)
        EXPECT_EQ(filters.GetParameterValue(roll), 60.0);
    EXPECT_EQ(filters.GetParameterValue(168), 1.0);

    // Row 0 has a maximum of 30, yet 500 comes back unchanged: the range in the table isn't
    // enforced on storing. The extra arguments, 2 here and 1 in the read, make no difference to
    // the result.
    filters.SetParameterValue(0, 500.0, 2);
    EXPECT_EQ(filters.GetParameterValue(0, 1), 500.0);
    // Index 76 is Orientation, of mode type 2 with default mode 1, so mode 2 is accepted and Reset
    // has a changed mode to undo as well as a changed value.
    filters.SetParameterMode(76, 2);
    filters.Reset();
    EXPECT_EQ(filters.GetParameterValue(0), 10.0);
    EXPECT_EQ(filters.GetParameterMode(76), 1);
}

// SetParameterMode returns the parameter's mode type, not the mode and not a success flag. To
// learn whether a mode was taken, read it back: Orientation with mode 3 returns 2, the same as for
// the valid mode 2, but keeps its default 1.
TEST(FilterSet, ModesAreStoredOnlyWhenValidForTheirType)
{
    struct Case
    {
        const char* name;
        int mode;
        int returned;
        int stored;
    };
    // The limits by type: type 0 keeps its default, type 1 takes 0 and 1, type 2 goes up to 2, and
    // type 3 takes 1 but refuses 2. Negative modes are refused.
    const Case cases[] = {
        {"PullIterationCount", 1, 0, 0}, {"ForceActorSpace", 2, 1, 0}, {"ForceActorSpace", 1, 1, 1},
        {"Orientation", 2, 2, 2},        {"Orientation", 3, 2, 1},     {"DisplacementMemory", 2, 3, 0},
        {"DisplacementMemory", 1, 3, 1}, {"Orientation", -1, 2, 1},    {"ForceActorSpace", -1, 1, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh set for each row, so that a refused mode shows up as the parameter's default
        // rather than as what an earlier row stored.
        YRyxFilterSet filters;
        const int index = FilterIndex(c.name);
        EXPECT_EQ(filters.SetParameterMode(index, c.mode), c.returned) << c.name << " " << c.mode;
        EXPECT_EQ(filters.GetParameterMode(index), c.stored) << c.name << " " << c.mode;
    }
}

TEST(FilterSet, IndexesOutsideTheTableChangeAndGiveNothing)
{
    // A version 5 file naming an unknown parameter reaches the setters with index -1.
    YRyxFilterSet filters;
    // Snapshot of every entry, compared at the end, so a write through a bad index that landed in
    // some other entry would be noticed.
    YFilterSetBase before;
    before.Copy(filters.GetBase());
    for (int index : {-1, 177, -1000, 1 << 30})
    {
        // The 0 returned here is also what a valid parameter of mode type 0 returns, so callers
        // can't detect a bad index from it.
        EXPECT_EQ(filters.SetParameterMode(index, 1), 0);
        filters.SetParameterValue(index, 42.0);
        EXPECT_EQ(filters.GetParameterValue(index), 0.0);
        EXPECT_EQ(filters.GetParameterMode(index), 0);
        EXPECT_EQ(YRyxFilterSet::GetParameterName(index), nullptr);
        EXPECT_EQ(YRyxFilterSet::GetParameterModeType(index), 0);
        EXPECT_EQ(YRyxFilterSet::GetParameterDefaultValue(index), 0.0);
        EXPECT_EQ(YRyxFilterSet::GetParameterMaxValue(index), 0.0);
        EXPECT_FALSE(filters.GetBase().IsParamAuto(index));
        EXPECT_EQ(filters.GetBase().GetParamFact(index), -1.0);
    }
    // -1 is what rows without a parent hold in mParent, so it counts as active and doesn't switch
    // such rows off. Other indexes outside the table are inactive.
    EXPECT_TRUE(filters.GetBase().IsParamActive(-1));
    EXPECT_FALSE(filters.GetBase().IsParamActive(177));
    EXPECT_FALSE(filters.GetBase().IsParamActive(-2));
    for (int i = 0; i < 177; ++i)
    {
        EXPECT_EQ(filters.GetParameterValue(i), before.mEntries[i].mValue);
        EXPECT_EQ(filters.GetParameterMode(i), before.mEntries[i].mMode);
    }
}

TEST(FilterSet, AutomaticValuesFollowTheirParentsFactor)
{
    YRyxFilterSet filters;
    YFilterSetBase& base = filters.GetBase();
    const int scale = FilterIndex("ScaleCompensation");
    const int orientation = FilterIndex("Orientation");
    const int ankleTime = FilterIndex("AnkleStabilizationTime");
    const int memory = FilterIndex("DisplacementMemory");
    // Mode 1, the default of this parameter, is automatic, so the setup below overwrites the 7.
    filters.SetParameterValue(scale, 7.0);
    base.AutomaticParamSetup();
    EXPECT_EQ(filters.GetParameterValue(scale), 100.0); // no parent: the default
    // The parent's value is still its default here, giving factor 0. Orientation becomes 0, while
    // the inverted AnkleStabilizationTime becomes 1 - 0 = 1, times its maximum of 1.
    EXPECT_EQ(base.GetParamFact(orientation), 0.0);
    EXPECT_EQ(filters.GetParameterValue(orientation), 0.0);
    EXPECT_EQ(base.GetParamFact(ankleTime), 1.0); // inverted
    EXPECT_EQ(filters.GetParameterValue(ankleTime), 1.0);

    // Damping 40 gives Orientation 0.1; Displacement (auto) passes 0.4 on to its memory.
    filters.SetParameterValue(FilterIndex("Damping"), 40.0);
    filters.SetParameterValue(FilterIndex("Stabilization"), 25.0);
    base.AutomaticParamSetup();
    // Damping 40 x 0.01 = 0.4, and 0.4 x Orientation's maximum of 0.25 = 0.1. The products aren't
    // exact in binary, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(filters.GetParameterValue(orientation), 0.1);
    EXPECT_DOUBLE_EQ(filters.GetParameterValue(memory), 0.1);
    EXPECT_DOUBLE_EQ(filters.GetParameterValue(FilterIndex("HipsDisplacementDamping")), 40.0);
    // Stabilization 25 gives 0.25, inverted to 0.75, times the maximum of 1.
    EXPECT_DOUBLE_EQ(filters.GetParameterValue(ankleTime), 0.75);
    // A user mode keeps the value; not automatic, unit 1 gives value x 0.01.
    filters.SetParameterMode(orientation, 2);
    filters.SetParameterValue(orientation, 3.0);
    base.AutomaticParamSetup();
    EXPECT_EQ(filters.GetParameterValue(orientation), 3.0);
    // A factor of -1 means there is none: outside automatic mode, a value in unit 2 isn't turned
    // into one. Indexes outside the table give the same answer.
    EXPECT_EQ(base.GetParamFact(orientation), -1.0); // unit 2
    EXPECT_DOUBLE_EQ(base.GetParamFact(FilterIndex("Displacement")), 0.4);
}

TEST(FilterSet, ActivityFollowsModesAndParents)
{
    YRyxFilterSet filters;
    // A reference to the live set, not a copy, so the mode changes below are seen through it.
    const YFilterSetBase& base = filters.GetBase();
    const int floorContact = FilterIndex("FloorContact");
    EXPECT_FALSE(base.IsParamActive(floorContact));
    EXPECT_TRUE(base.IsParamActive(FilterIndex("FootBottomToAnkle"))); // type 0 ignores its parent
    const int displacement = FilterIndex("Displacement");
    const int memory = FilterIndex("DisplacementMemory");
    // For mode type 3, mode 0 is automatic rather than off, so activity is decided by the parent,
    // Displacement.
    EXPECT_TRUE(base.IsParamActive(memory));
    // Mode 0 of Displacement means off, which also makes its child inactive although the child's
    // own mode is untouched.
    filters.SetParameterMode(displacement, 0);
    EXPECT_FALSE(base.IsParamActive(memory));
    EXPECT_FALSE(base.IsParamActive(displacement));
    filters.SetParameterMode(displacement, 2);
    EXPECT_TRUE(base.IsParamActive(memory));
    filters.SetParameterMode(floorContact, 1);
    EXPECT_TRUE(base.IsParamActive(floorContact));
}

TEST(FilterSetTexts, EachListEndsWithNull)
{
    using TextFunction = const char* (*)(int);
    // Each function maps an enumeration value to its text and gives null just past the last one,
    // so a caller can list the texts by counting up from 0 until null.
    struct Case
    {
        TextFunction function;
        std::vector<const char*> labels;
    };
    // Order matters, since a text's position is its number: Off, Auto and User are 0, 1 and 2,
    // matching the modes of type 2, while Auto and User are 0 and 1 as in type 3.
    const Case cases[] = {
        {YCharacter_GetPostureString, {"Biped", "Quadruped"}},
        {YCharacter_GetOffAutoUserModeString, {"Off", "Auto", "User"}},
        {YCharacter_GetAutoUserModeString, {"Auto", "User"}},
        {YCharacter_GetRollExtractionModeString, {"Relative", "Absolute"}},
        {YCharacter_GetFootFloorPivotString, {"Auto", "Ankle", "Toes"}},
        {YCharacter_GetHandFloorPivotString, {"Auto", "Wrist", "Fingers"}},
        {YCharacter_GetHandContactTypeString, {"Normal", "Wrist", "FingerBase", "Hoof"}},
        {YCharacter_GetFootContactTypeString, {"Normal", "Ankle", "ToeBase", "Hoof"}},
        {YCharacter_GetFingerContactModeString, {"Sticky", "Spread", "Sticky & Spread"}},
        {YCharacter_GetHipsTranslationModeString, {"World Rigid", "Body Rigid"}},
        {YCharacter_GetContactBehaviourString, {"Never Sync", "Sync On Key", "Always Sync"}},
    };
    for (const Case& c : cases)
    {
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_STREQ(c.function(int(i)), c.labels[i]);
        // The first label names the failing list, so a row needs at least one label.
        EXPECT_EQ(c.function(int(c.labels.size())), nullptr) << c.labels[0];
        EXPECT_EQ(c.function(-1), nullptr) << c.labels[0];
    }
}

} // namespace
