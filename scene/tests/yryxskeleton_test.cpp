// Nulls, optical references and skeletons: defaults and is-set flags, copies, the values a
// skeleton's type allows, the "Color" storage flag, type names and flags, the node's typed getters.
#include "foundation/yarrayul.h"
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using Nulls = SceneTest;
using Skeletons = SceneTest;

// The is-set flag records that a setter ran, not that the value differs from the default.
// Assignment carries value and flag together, in both directions: it can set the flag on the copy
// and clear it again.
TEST_F(Nulls, SizeIsSetOnlyWhenChosenAndCopiesKeepTheFlag)
{
    YRyxNull* chosen = manager.CreateYRyxNull();
    YRyxNull* copy = manager.CreateYRyxNull();
    EXPECT_DOUBLE_EQ(chosen->GetSize(), 100.0);
    EXPECT_FALSE(chosen->GetSizeIsSet());
    // 100.0 is already the default, so the value stays the same and the flag alone must tell a
    // chosen 100.0 from an untouched one.
    chosen->SetSize(100.0);
    EXPECT_TRUE(chosen->GetSizeIsSet());

    chosen->SetSize(5.0);
    *copy = *chosen;
    EXPECT_DOUBLE_EQ(copy->GetSize(), 5.0);
    EXPECT_TRUE(copy->GetSizeIsSet());
    *copy = *manager.CreateYRyxNull();
    // The source of this assignment was never touched, so the copy drops from 5.0 back to 100.0
    // and loses the flag it had a moment ago.
    EXPECT_DOUBLE_EQ(copy->GetSize(), 100.0);
    EXPECT_FALSE(copy->GetSizeIsSet());

    YArrayTemplate<YProperty*> list;
    chosen->FillPropertyList(&list);
    // An assertion rather than an expectation, because the lines below read entry 0.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list[0]->GetPropertyName(), "Size");
    // The property still reads 5.0: resetting the copy did not reach back into the null it was
    // first copied from.
    EXPECT_DOUBLE_EQ(list[0]->AsDouble(), 5.0);
    EXPECT_EQ(std::string(chosen->GetTypeName()), "Null");
    EXPECT_EQ(TypeFlagsOf(chosen), (std::vector<std::string>{"Null"}));
}

TEST_F(Nulls, OpticalReferenceIsNamedOpticalButFlaggedMarker)
{
    YRyxOpticalReference* reference = manager.CreateYRyxOpticalReference();
    EXPECT_EQ(reference->GetAttributeType(), YRyxNodeAttribute::eOpticalReference);
    EXPECT_EQ(std::string(reference->GetTypeName()), "Optical");
    EXPECT_EQ(TypeFlagsOf(reference), (std::vector<std::string>{"Marker"}));
}

// One node takes the attributes in turn. Each new attribute replaces the one before, so the getter
// that answered a step earlier must go back to null.
TEST_F(Nulls, NodeTypedGettersAnswerOnlyTheirKind)
{
    YRyxNode* node = MakeNode();
    YRyxNull* null = manager.CreateYRyxNull();
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    YRyxOpticalReference* reference = manager.CreateYRyxOpticalReference();

    node->SetNodeAttribute(null);
    EXPECT_EQ(node->GetNull(), null);
    EXPECT_EQ(node->GetSkeleton(), nullptr);
    EXPECT_EQ(node->GetGeometry(), nullptr);
    node->SetNodeAttribute(skeleton);
    EXPECT_EQ(node->GetSkeleton(), skeleton);
    EXPECT_EQ(node->GetNull(), nullptr);
    node->SetNodeAttribute(reference);
    EXPECT_EQ(node->GetOpticalReference(), reference);
    // An optical reference carries the "Marker" type flag, yet the marker getter does not accept
    // it: the attribute's kind decides, not its flags.
    EXPECT_EQ(node->GetMarker(), nullptr);
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(node->GetOpticalReference(), nullptr);
}

// The setters return whether the current type accepts the value. A refused call must leave both
// the value and its is-set flag as they were, so the same skeleton is walked through the types and
// the same calls are repeated.
TEST_F(Skeletons, TypeDecidesWhichValuesChange)
{
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    EXPECT_EQ(skeleton->GetSkeletonType(), YRyxSkeleton::eRoot);
    EXPECT_FALSE(skeleton->GetSkeletonTypeIsSet());

    // Root: length and colour refused, size taken.
    EXPECT_FALSE(skeleton->SetLimbLength(3.0));
    // The refused 3.0 left no trace: the default length of 1.0 still reads back and the flag below
    // stays false.
    EXPECT_DOUBLE_EQ(skeleton->GetLimbLength(), 1.0);
    EXPECT_FALSE(skeleton->GetLimbLengthIsSet());
    EXPECT_FALSE(skeleton->SetLimbNodeColor(YRyxColor(0.1, 0.2, 0.3)));
    EXPECT_FALSE(skeleton->GetLimbNodeColorIsSet());
    EXPECT_TRUE(skeleton->SetLimbNodeSize(7.0));
    EXPECT_DOUBLE_EQ(skeleton->GetLimbNodeSize(), 7.0);

    skeleton->SetSkeletonType(YRyxSkeleton::eEffector);
    EXPECT_FALSE(skeleton->SetLimbNodeColor(YRyxColor(0.1, 0.2, 0.3)));
    skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
    EXPECT_TRUE(skeleton->SetLimbNodeColor(YRyxColor(0.1, 0.2, 0.3, 0.25)));
    const YRyxColor color = skeleton->GetLimbNodeColor();
    EXPECT_DOUBLE_EQ(color.mRed, 0.1);
    EXPECT_DOUBLE_EQ(color.mBlue, 0.3);
    // The colour went in with alpha 0.25 but reads back with 1.0, so alpha does not survive the
    // round trip while red and blue do.
    EXPECT_DOUBLE_EQ(color.mAlpha, 1.0);
    // A limb node takes a colour but still no length; the same call succeeds two lines on, once
    // the type is eLimb.
    EXPECT_FALSE(skeleton->SetLimbLength(3.0));
    skeleton->SetSkeletonType(YRyxSkeleton::eLimb);
    EXPECT_TRUE(skeleton->SetLimbLength(3.0));
    EXPECT_DOUBLE_EQ(skeleton->GetLimbLength(), 3.0);
    EXPECT_TRUE(skeleton->GetLimbLengthIsSet());
}

TEST_F(Skeletons, ColorIsStoredOnlyForLimbsAndLimbNodes)
{
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    YProperty& color = skeleton->GetPropertyHandler()->Color;
    EXPECT_TRUE(color.GetPropertyFlag(ePropertyFlagNotStored));
    const struct
    {
        YRyxSkeleton::ESkeletonType type;
        bool notStored;
    } cases[] = {{YRyxSkeleton::eLimbNode, false}, {YRyxSkeleton::eRoot, true},
                 {YRyxSkeleton::eLimb, false},     {YRyxSkeleton::eEffector, true}};
    // The cases alternate between stored and not stored, starting from a root whose flag is on.
    // Every step must therefore flip the flag, and a type change that forgot to update it would
    // fail at once.
    for (const auto& c : cases)
    {
        skeleton->SetSkeletonType(c.type);
        EXPECT_EQ(color.GetPropertyFlag(ePropertyFlagNotStored), c.notStored) << c.type;
    }
    skeleton->SetSkeletonType(YRyxSkeleton::eLimb);
    // The type is eLimb here, so the flag is off before the reset. Seeing it on afterwards shows
    // that Reset brings the flag back in line with the default root type.
    skeleton->Reset();
    EXPECT_TRUE(color.GetPropertyFlag(ePropertyFlagNotStored));
    EXPECT_TRUE(skeleton->GetPropertyHandler()->LimbLength.GetPropertyFlag(ePropertyFlagBuiltIn));
}

TEST_F(Skeletons, NamesAndFlagsByType)
{
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    const struct
    {
        // A plain int, so that the table can also hold 7, which is none of the four types tested
        // above it. That value must give an empty name and no flags.
        int type;
        const char* name;
        std::vector<std::string> flags;
    } cases[] = {
        {YRyxSkeleton::eRoot, "Root", {"Null", "Skeleton", "Root"}},
        {YRyxSkeleton::eLimb, "Limb", {"Skeleton"}},
        {YRyxSkeleton::eLimbNode, "LimbNode", {"Skeleton"}},
        {YRyxSkeleton::eEffector, "Root", {"Null", "Skeleton", "Root"}},
        {7, "", {}},
    };
    for (const auto& c : cases)
    {
        skeleton->SetSkeletonType(YRyxSkeleton::ESkeletonType(c.type));
        EXPECT_EQ(std::string(skeleton->GetTypeName()), c.name) << c.type;
        EXPECT_EQ(TypeFlagsOf(skeleton), c.flags) << c.type;
    }
}

// The copy is assigned twice: first from a limb with chosen values, then from an untouched root.
// The second assignment has to undo everything the first one set.
TEST_F(Skeletons, CopiesTakeTheValuesAndTheIsSetFlags)
{
    YRyxSkeleton* limb = manager.CreateYRyxSkeleton();
    limb->SetSkeletonType(YRyxSkeleton::eLimb);
    limb->SetLimbLength(4.5);
    limb->SetLimbNodeColor(YRyxColor(0.5, 0.5, 0.0));
    YRyxSkeleton* copy = manager.CreateYRyxSkeleton();
    *copy = *limb;
    EXPECT_EQ(copy->GetSkeletonType(), YRyxSkeleton::eLimb);
    EXPECT_DOUBLE_EQ(copy->GetLimbLength(), 4.5);
    EXPECT_DOUBLE_EQ(copy->GetLimbNodeColor().mGreen, 0.5);
    EXPECT_TRUE(copy->GetLimbLengthIsSet());
    EXPECT_TRUE(copy->GetLimbNodeColorIsSet());
    // The size was never set on the limb, so its flag must arrive unset even though the
    // neighbouring flags arrive set.
    EXPECT_FALSE(copy->GetLimbNodeSizeIsSet());
    EXPECT_TRUE(copy->GetSkeletonTypeIsSet());

    // A root never changed: nothing set, although the copy went through the setters.
    *copy = *manager.CreateYRyxSkeleton();
    EXPECT_EQ(copy->GetSkeletonType(), YRyxSkeleton::eRoot);
    EXPECT_DOUBLE_EQ(copy->GetLimbLength(), 1.0);
    EXPECT_FALSE(copy->GetSkeletonTypeIsSet());
    EXPECT_FALSE(copy->GetLimbNodeSizeIsSet());
    EXPECT_FALSE(copy->GetLimbLengthIsSet());
    EXPECT_FALSE(copy->GetLimbNodeColorIsSet());
    // The copy was a limb before, with its colour stored. The flag now follows the root type that
    // came with the assignment.
    EXPECT_TRUE(copy->GetPropertyHandler()->Color.GetPropertyFlag(ePropertyFlagNotStored));
}

} // namespace
