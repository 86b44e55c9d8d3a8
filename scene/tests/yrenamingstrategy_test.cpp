// Renaming strategies (running numbers; the plug-in's suffixes towards and from the file, clash
// types, case masks up to bit 31, masks that name positions past the name) and node paths.
#include <string>

#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// The strategy counts the names handed in, not the ones it hands out: the second and third "Leg"
// become "Leg1" and "Leg2", yet the fourth input, "Leg1", is new as an input and passes unchanged.
TEST(NumberRenaming, RepeatedNamesGetARunningNumber)
{
    YNumberRenamingStrategy strategy;
    const char* in[] = {"Leg", "Leg", "Leg", "Leg1", "Arm"};
    const char* out[] = {"Leg", "Leg1", "Leg2", "Leg1", "Arm"};
    const bool renamed[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
    {
        YName name(in[i]);
        EXPECT_EQ(strategy.Rename(name), renamed[i]) << i;
        EXPECT_STREQ(name.GetCurrentName(), out[i]) << i;
    }
    // A clone starts without the names its source has seen, so "Leg" passes as new. That leaves
    // the name unchanged, which lets the same object be used again after Clear, where it passes
    // for the same reason.
    std::unique_ptr<YRenamingStrategy> clone(strategy.Clone());
    YName fresh("Leg");
    EXPECT_FALSE(clone->Rename(fresh));
    strategy.Clear();
    EXPECT_FALSE(strategy.Rename(fresh));
}

// Each row: the clash type, the names handed out in turn and what each became.
TEST(PluginRenaming, TowardsTheFileMarksEachClash)
{
    using S = YRyxPluginRenamingStrategy;
    struct Case
    {
        S::EClashType type;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // Two names of 33 characters that differ in case only at positions 31 and 32, the last bit of
    // a 32-bit mask and the first position beyond it.
    const std::string longLower(33, 'a');
    std::string longMixed = longLower;
    longMixed[31] = 'A';
    longMixed[32] = 'A';
    // In a "_ncl2_" suffix, bit i stands for character i: "lu" marks lower case in the earlier
    // name against upper case in the new one, "ul" the reverse. "JOINT" after "Joint" differs at
    // positions 1 to 4, so 2+4+8+16 gives "lu30"; "Ab" after "aB" gives "lu1" for position 0 and
    // "ul2" for position 1. The stem keeps the spelling of the earlier name.
    const Case cases[] = {
        {S::eAllClashes, {"Cube", "Cube", "Cube"}, {"Cube", "Cube_ncl1_1", "Cube_ncl1_2"}},
        {S::eAllClashes, {"Joint", "JOINT"}, {"Joint", "Joint_ncl2_lu30"}},
        {S::eAllClashes, {"Arm", "ARM", "arm"}, {"Arm", "Arm_ncl2_lu6", "Arm_ncl2_ul1"}},
        {S::eAllClashes, {"aB", "Ab"}, {"aB", "aB_ncl2_ul2lu1"}},
        // Bit 31 gives a negative mask; position 32 is not recorded.
        {S::eAllClashes, {longLower, longMixed}, {longLower, longLower + "_ncl2_lu-2147483648"}},
        {S::eExactDuplicates, {"Arm", "ARM", "Arm"}, {"Arm", "ARM", "Arm_ncl1_1"}},
        {S::eCaseClashes, {"Arm", "Arm", "ARM"}, {"Arm", "Arm", "Arm_ncl2_lu6"}},
        // The first entry that qualifies: a later exact twin does not hide an earlier case clash.
        {S::eCaseClashes, {"ARM", "Arm", "Arm"}, {"ARM", "ARM_ncl2_ul6", "ARM_ncl2_ul6"}},
    };
    for (const Case& c : cases)
    {
        // Each row needs its own strategy, because the names already seen decide what the next one
        // becomes.
        S strategy(S::eToRYX, false);
        strategy.SetClashSoverType(c.type);
        for (std::size_t i = 0; i < c.in.size(); ++i)
        {
            YName name(c.in[i].c_str());
            EXPECT_EQ(strategy.Rename(name), c.in[i] != c.out[i]) << c.in[i];
            EXPECT_EQ(std::string(name.GetCurrentName()), c.out[i]) << c.in[i];
        }
    }
}

TEST(PluginRenaming, ChangingTheClashTypeForgetsTheNames)
{
    YRyxPluginRenamingStrategy strategy(YRyxPluginRenamingStrategy::eToRYX, false);
    YName first("Cube");
    strategy.Rename(first);
    // Clear keeps the names in this strategy, unlike in the numbering one, so the twin below still
    // counts as a clash.
    strategy.Clear();
    YName twin("Cube");
    EXPECT_TRUE(strategy.Rename(twin));
    // Under this type an exact twin would be renamed if "Cube" were still remembered, so the false
    // below shows that the change of type emptied the list.
    strategy.SetClashSoverType(YRyxPluginRenamingStrategy::eExactDuplicates);
    YName again("Cube");
    EXPECT_FALSE(strategy.Rename(again));
    EXPECT_EQ(strategy.Clone(), nullptr);
}

TEST(PluginRenaming, FromTheFileUndoesTheSuffixes)
{
    struct Case
    {
        const char* in;
        bool replaceParentheses;
        const char* current;
        const char* initial;
        bool result;
    };
    // The result is true when a suffix was undone; replacing characters alone changes the current
    // name but answers false. Parentheses count as a suffix when they hold digits only and follow
    // a name, so "Bone(2a)" and "(12)" merely get underscores. The flag affects the initial name:
    // "Bone(12)" is kept as "Bone_12_" when it is set.
    const Case cases[] = {
        {"Arm_ncl2_lu6", false, "ARM", "Arm_ncl2_lu6", true},
        {"Joint_ncl2_lu30", false, "JOINT", "Joint_ncl2_lu30", true},
        {"aB_ncl2_ul2lu1", false, "Ab", "aB_ncl2_ul2lu1", true},
        {"Cube_ncl1_3", false, "Cube", "Cube_ncl1_3", true},
        {"Bone(12)", false, "Bone", "Bone(12)", true},
        {"Bone(12)", true, "Bone", "Bone_12_", true},
        {"Bone(2a)", false, "Bone_2a_", "Bone(2a)", false},
        {"(12)", false, "_12_", "(12)", false},
        {"a-b c", false, "a_b_c", "a-b c", false},
        // Mask bits past the name's end change nothing (a file may hold any mask).
        {"ab_ncl2_lu-1", false, "AB", "ab_ncl2_lu-1", true},
        {"\xE4x", false, "_x", "\xE4x", false},
    };
    for (const Case& c : cases)
    {
        YRyxPluginRenamingStrategy strategy(YRyxPluginRenamingStrategy::eFromRYX, c.replaceParentheses);
        YName name(c.in);
        EXPECT_EQ(strategy.Rename(name), c.result) << c.in;
        EXPECT_STREQ(name.GetCurrentName(), c.current) << c.in;
        EXPECT_STREQ(name.GetInitialName(), c.initial) << c.in;
    }
}

// A name handed back without the prefix it was renamed with: the masks move down by its length.
TEST(PluginRenaming, CaseMasksOfNamesWithoutTheirPrefix)
{
    struct Case
    {
        const char* in;
        unsigned offset;
        const char* current;
    };
    // Bit i now means character i minus the offset. With 7, the length of "Model::", 128 is bit 7
    // and reaches position 0, 768 is bits 8 and 9 and reaches positions 1 and 2, and 127 lies
    // wholly within the prefix. Bit 31 moved down by 31 must reach position 0 alone: a shift that
    // copied the sign would give "ARM". An offset of 40 exceeds the mask's width and leaves no
    // bits.
    const Case cases[] = {
        {"Arm_ncl2_ul128", 7, "arm"},
        {"Arm_ncl2_lu768", 7, "ARM"},
        {"Arm_ncl2_ul127", 7, "Arm"},
        {"arm_ncl2_lu-2147483648", 31, "Arm"},
        {"Arm_ncl2_ul1", 40, "Arm"},
    };
    for (const Case& c : cases)
    {
        YRyxPluginRenamingStrategy strategy(YRyxPluginRenamingStrategy::eFromRYX, false);
        strategy.SetCaseMaskOffset(c.offset);
        YName name(c.in);
        // True even where the mask changes no letter, since the suffix itself was removed.
        EXPECT_TRUE(strategy.Rename(name)) << c.in;
        EXPECT_STREQ(name.GetCurrentName(), c.current) << c.in;
        EXPECT_STREQ(name.GetInitialName(), c.in);
    }
}

TEST(PluginRenaming, HelpersReplaceAndStripPrefixes)
{
    YRyxPluginRenamingStrategy strategy(YRyxPluginRenamingStrategy::eFromRYX, false);
    YString text("a-b c\xC4");
    EXPECT_STREQ(strategy.ReplaceNonAlphaNum(text, "_").ToChars(), "a_b_c_");
    // An empty replacement falls back to the underscore rather than dropping characters, so the
    // length stays the same.
    EXPECT_STREQ(strategy.ReplaceNonAlphaNum(text, "").ToChars(), "a_b_c_");

    EXPECT_STREQ(YRyxPluginRenamingStrategy::NoPrefixName("Model::Arm"), "Arm");
    EXPECT_STREQ(YRyxPluginRenamingStrategy::NoPrefixName(YString("Arm")), "Arm");
    // The prefix ends at the first "::"; later ones belong to the name.
    EXPECT_STREQ(YRyxPluginRenamingStrategy::NoPrefixName("A::B::C"), "B::C");
    const std::string longName = "Model::" + std::string(1000, 'x');
    EXPECT_EQ(std::string(YRyxPluginRenamingStrategy::NoPrefixName(longName.c_str())), std::string(1000, 'x'));
}

// ---------------------------------------------------------------------------------------------
// Node paths

using NodePath = SceneTest;

TEST_F(NodePath, PositionsFromTheTopDown)
{
    // Two hierarchies of the same shape: Top with children 0 and 1; child 1 with three children.
    auto build = [this](const char* prefix, YRyxNode** target)
    {
        YRyxNode* top = MakeNode((std::string(prefix) + "Top").c_str());
        YRyxNode* second = nullptr;
        for (int i = 0; i < 2; ++i)
        {
            YRyxNode* child = MakeNode("Child");
            top->AddChild(child);
            second = child;
        }
        for (int i = 0; i < 3; ++i)
        {
            *target = MakeNode("Leaf");
            // The target is overwritten on each pass, so the caller gets the last leaf, at
            // position 2 under child 1.
            second->AddChild(*target);
        }
        return top;
    };
    YRyxNode* leaf = nullptr;
    YRyxNode* otherLeaf = nullptr;
    YRyxNode* top = build("A", &leaf);
    build("B", &otherLeaf);

    YRyxPath path(leaf);
    EXPECT_EQ(path.GetNode(), leaf);
    EXPECT_EQ(path.GetRootNode(), top);
    // The count leaves out the node itself, but the index that equals the count still answers with
    // it, as the next lines and the root path below show.
    EXPECT_EQ(path.GetParentCount(), 2);
    EXPECT_EQ(path.GetParentNode(0), top);
    EXPECT_EQ(path.GetParentNode(1), top->GetChild(1));
    EXPECT_EQ(path[2], leaf);
    EXPECT_STREQ(path.GetParentNodeName(0), "Model::ATop");
    for (int depth : {-1, 3})
    {
        EXPECT_EQ(path.GetParentNode(depth), nullptr);
        EXPECT_EQ(path.GetParentNodeName(depth), nullptr);
    }
    // Equality compares the positions on the way down, not the nodes: both leaves are at child 1,
    // then child 2, of different tops.
    EXPECT_TRUE(path == YRyxPath(otherLeaf));
    EXPECT_FALSE(path == YRyxPath(top->GetChild(1)));
    YRyxPath copy(path);
    // Setting a path again must replace its positions; appending them would make it differ from
    // the copy.
    path.Set(leaf);
    EXPECT_TRUE(copy == path);
    EXPECT_EQ(copy.GetNode(), leaf);

    YRyxPath rootPath(top);
    EXPECT_EQ(rootPath.GetParentCount(), 0);
    EXPECT_EQ(rootPath.GetParentNode(0), top);

    path.Set(static_cast<YRyxNode*>(nullptr));
    EXPECT_EQ(path.GetNode(), nullptr);
    EXPECT_EQ(path.GetParentCount(), 0);
    EXPECT_EQ(path.GetParentNode(0), nullptr);

    // A position the hierarchy no longer has gives null.
    top->GetChild(1)->RemoveChild(leaf);
    // The copy keeps its positions and looks the nodes up when asked. The leaf was the last of
    // three children, so position 2 is now past the end.
    EXPECT_EQ(copy.GetParentNode(2), nullptr);
}

} // namespace
