// Built-in properties that share their class's description: every instance reads the one
// description until it changes its own, which it then copies first; no change reaches another
// instance, and what each reads is what a description of its own would hold.
#include "objectmodel/yproperty.h"

#include <gtest/gtest.h>

#include "foundation/ymemory.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yworld.h"

using namespace ryxsdk_600;

namespace
{

// An object with two built-in properties bound through shared descriptions, the way the scene's
// property objects bind theirs.
class SharedInfoHolder : public YObject
{
public:
    // Each property takes its description and its owner first and is listed after that, so it is
    // already named when it enters the list.
    SharedInfoHolder()
    {
        Gain.SetSharedPropertyInfo(GainInfo(), this);
        PropertyAddToList(&Gain);
        static const YPropertyInfo* const mode =
            YPropertyInfo::MakeShared("Mode", nullptr, nullptr, ePropertyEnum, YPropertyInfo::eWorld);
        Mode.SetSharedPropertyInfo(mode, this);
        PropertyAddToList(&Mode);
        // The cast turns a member of this class into a pointer to a base class member, so the
        // function may be called only on an object that really is a SharedInfoHolder.
        Mode.SetAsStringFunc(static_cast<YPropertyAsStringFunc>(&SharedInfoHolder::ModeText));
    }
    ~SharedInfoHolder() override
    {
        // Gain and Mode are destroyed after this body but before the YObject part, so the list is
        // emptied while they still exist.
        if (GetPropertyCount() > 0) DestructProperties();
    }

    static const YPropertyInfo* GainInfo()
    {
        // Made once, on the first call, and the same pointer ever after; the tests compare
        // addresses to tell a shared description from a copy.
        static const YPropertyInfo* const gain =
            YPropertyInfo::MakeShared("Gain", nullptr, nullptr, ePropertyDouble, YPropertyInfo::eWorld);
        return gain;
    }
    const char* ModeText(int value) { return value == 1 ? "One" : nullptr; }

    YPropertyTemplate<double> Gain;
    YPropertyTemplate<int> Mode;
};

// The const reference picks the const getter, which only looks. The non-const getter takes a copy
// for the instance, so checking through it would end the sharing under test.
const YPropertyInfo* SharedInfoOf(const YProperty& property)
{
    return property.GetPropertyInfo();
}

} // namespace

TEST(SharedPropertyInfo, AChangeCopiesTheDescriptionForThatInstanceOnly)
{
    SharedInfoHolder a;
    SharedInfoHolder b;
    ASSERT_EQ(SharedInfoOf(a.Gain), SharedInfoOf(b.Gain));
    EXPECT_TRUE(SharedInfoOf(a.Gain)->IsShared());
    EXPECT_STREQ(a.Gain.GetPropertyName(), "Gain");
    EXPECT_EQ(a.Gain.GetPropertyType(), ePropertyDouble);
    // The holder sets no range, so 100 is what a fresh description holds; with the minimum of 0 it
    // makes the write of 0 to 100 below a write without change.
    EXPECT_EQ(a.Gain.GetPropertyMax(), 100.0);
    EXPECT_EQ(a.Gain.GetPropertyLabel(), nullptr);
    EXPECT_EQ(a.FindPropertyByName("Gain"), &a.Gain);

    // Writes that change nothing keep the description shared.
    b.Gain.SetPropertyLabel(nullptr);
    b.Gain.SetPropertyType(ePropertyDouble);
    b.Gain.SetPropertyMinMax(0.0, 100.0);
    EXPECT_EQ(SharedInfoOf(b.Gain), SharedInfoOf(a.Gain));

    // The first real change, from no label to "Level", gives a.Gain its own description; the range
    // and the flag then go into that copy, while b.Gain still reads no label and a minimum of 0.
    a.Gain.SetPropertyLabel("Level");
    a.Gain.SetPropertyMinMax(-1.0, 1.0);
    a.Gain.GetPropertyInfo()->ModifyFlag(YPropertyInfo::eTemporary, true);
    EXPECT_FALSE(SharedInfoOf(a.Gain)->IsShared());
    EXPECT_STREQ(a.Gain.GetPropertyLabel(), "Level");
    EXPECT_EQ(a.Gain.GetPropertyMin(), -1.0);
    EXPECT_TRUE(a.Gain.IsTemporary());
    EXPECT_STREQ(a.Gain.GetPropertyName(), "Gain");
    EXPECT_EQ(b.Gain.GetPropertyLabel(), nullptr);
    EXPECT_EQ(b.Gain.GetPropertyMin(), 0.0);
    EXPECT_FALSE(b.Gain.IsTemporary());

    // A rename gives the instance a name of its own; the class's stays.
    ASSERT_TRUE(b.Gain.SetPropertyName("Volume", false));
    // Built after the rename, so its name shows what the shared description holds now.
    SharedInfoHolder c;
    EXPECT_STREQ(b.Gain.GetPropertyName(), "Volume");
    EXPECT_STREQ(c.Gain.GetPropertyName(), "Gain");
    EXPECT_EQ(b.FindPropertyByName("Volume"), &b.Gain);
    EXPECT_EQ(c.FindPropertyByName("Gain"), &c.Gain);
}

TEST(SharedPropertyInfo, InstancesSettingOneAsStringFunctionShareItToo)
{
    SharedInfoHolder a;
    SharedInfoHolder b;
    EXPECT_EQ(SharedInfoOf(a.Mode), SharedInfoOf(b.Mode));
    EXPECT_TRUE(a.Mode.GetFlag(YPropertyInfo::eAsStringFunc));
    EXPECT_STREQ(a.Mode.GetValueAsString(1), "One");
    EXPECT_STREQ(b.Mode.GetValueAsString(1), "One");
    // ModeText has text for 1 only; its null for 2 comes through as null, with no number put in
    // its place.
    EXPECT_EQ(b.Mode.GetValueAsString(2), nullptr);
    EXPECT_EQ(a.Mode.GetPropertyType(), ePropertyEnum);
    // The copy taken for the new maximum must carry the text function along, or value 1 would no
    // longer read "One" below.
    a.Mode.SetPropertyMax(5.0);
    EXPECT_EQ(b.Mode.GetPropertyMax(), 100.0);
    EXPECT_STREQ(a.Mode.GetValueAsString(1), "One");
}

TEST(SharedPropertyInfo, AdoptingItAfterAChangeKeepsTheChange)
{
    SharedInfoHolder owner;
    YPropertyTemplate<double> early;
    // Labelled before it has a shared description, so adopting one must merge the two: the label
    // stays, while name, type and the eWorld flag come from the shared one. The result differs
    // from the shared description and so stays the property's own.
    early.SetPropertyLabel("Early");
    early.SetSharedPropertyInfo(SharedInfoHolder::GainInfo(), &owner);
    owner.PropertyAddToList(&early);
    EXPECT_STREQ(early.GetPropertyLabel(), "Early");
    EXPECT_STREQ(early.GetPropertyName(), "Gain");
    EXPECT_EQ(early.GetPropertyType(), ePropertyDouble);
    EXPECT_TRUE(early.GetFlag(YPropertyInfo::eWorld));
    EXPECT_EQ(early.GetOwnerPlug(), &owner);
    EXPECT_FALSE(SharedInfoOf(early)->IsShared());
}

// Property ids are written into each instance's own description, never into the shared one.
TEST(SharedPropertyInfo, WorldIdsStayWithTheirInstance)
{
    YMemoryReusePool::InitAll();
    YPlug_Init();
    {
        // The inner block ends the holders' lives before the plug layer and the pools are shut
        // down.
        YWorld* world = YWorld::Create();
        ASSERT_NE(world, nullptr);
        SharedInfoHolder a;
        SharedInfoHolder b;
        world->RegisterObject(&a);
        world->RegisterObject(&b);
        const int ids[] = {a.Gain.GetPropertyInfo()->mPropertyId, b.Gain.GetPropertyInfo()->mPropertyId};
        EXPECT_GE(ids[0], 0);
        EXPECT_GE(ids[1], 0);
        EXPECT_NE(ids[0], ids[1]);
        EXPECT_EQ(world->GetPropertyFromId(ids[1]), &b.Gain);
        // Never registered, so it still reads the shared description; its id of -1 shows that the
        // ids of a and b were not written there.
        SharedInfoHolder c;
        EXPECT_EQ(SharedInfoOf(c.Gain)->mPropertyId, -1);
        EXPECT_TRUE(SharedInfoOf(c.Gain)->IsShared());
        // Both holders live until the end of the block, longer than the world, so they leave it
        // before it is destroyed; leaving also sets their ids back to -1.
        a.WorldDetach();
        b.WorldDetach();
        EXPECT_EQ(SharedInfoOf(a.Gain)->mPropertyId, -1);
        YWorld::Destroy(world);
    }
    // Shut down in the reverse order of the start.
    YPlug_Terminate();
    YMemoryReusePool::DestroyAll();
}
