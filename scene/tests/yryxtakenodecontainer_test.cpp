// The take node container: takes and the current take, channels of properties and user
// properties, the default-take callbacks in both directions, and objects destroyed by call-outs.
#include "scene/tests/scenetest.h"

#include "objectmodel/yryxuserproperty.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{

using Takes = SceneTest;
using Channels = SceneTest;
using UserChannels = SceneTest;
using CallOuts = SceneTest;

// The object's error text and id after an operation; "" when none was set.
std::string LastError(TestObject& object)
{
    // The id tells whether an error was set; -1 means none, whatever text the error object would
    // return.
    return object.error.GetLastErrorID() == -1 ? "" : object.error.GetLastErrorString();
}

TEST_F(Takes, InitMakesTheDefaultTakeWithTheChannelsOfTheProperties)
{
    // Built without Init, so that the empty state can be seen first: no takes, a current index of
    // -1 and no default take. It also lets the properties get their values before their channels
    // are made.
    ObjectPtr object = MakeObject("Cube", false);
    EXPECT_EQ(object->GetTakeNodeCount(), 0);
    EXPECT_EQ(object->GetCurrentTakeNodeIndex(), -1);
    EXPECT_EQ(object->GetDefaultTakeNode(), nullptr);
    object->intensity->SetDouble(2.5);
    SetVector(object->translation, 1.0, 2.0, 3.0);
    object->count->SetInteger(7);
    object->visible->SetInteger(1);
    object->Init();

    ASSERT_EQ(object->GetTakeNodeCount(), 1);
    EXPECT_EQ(object->GetCurrentTakeNodeIndex(), 0);
    EXPECT_STREQ(object->GetCurrentTakeNodeName(), "Default");
    // The hook that adds the object's channels ran once, for the default take.
    EXPECT_EQ(object->addChannelsCalls, 1);
    YRyxTakeNode* take = object->GetDefaultTakeNode();
    EXPECT_STREQ(take->GetYFCurveNode()->GetName(), "Defaults");

    struct Case
    {
        const char* path;
        float value;
    };
    // Each channel starts with the value its property had when Init ran, integers included as
    // floats. "Tint" was never given a value and stays at 0.
    const Case cases[] = {
        {"Intensity", 2.5f},
        {"Lcl Translation/X", 1.0f},
        {"Lcl Translation/Y", 2.0f},
        {"Lcl Translation/Z", 3.0f},
        {"Count", 7.0f},
        {"Tint/X", 0.0f},
        {"Visible", 1.0f},
    };
    for (const Case& c : cases)
    {
        YFCurve* curve = CurveAt(take, c.path);
        // Stops the test before the null curve would be read; the path names the channel that is
        // missing.
        ASSERT_NE(curve, nullptr) << c.path;
        EXPECT_EQ(curve->GetValue(), c.value) << c.path;
    }
    // The vector and colour channels hold their members only; the text is not animatable.
    EXPECT_EQ(take->GetYFCurveNode()->FindRecursive("Lcl Translation")->FCurveGet(), nullptr);
    EXPECT_EQ(take->GetYFCurveNode()->FindRecursive("Label"), nullptr);
    // One callback per default-take curve: 1 + 3 + 1 + 3 + 1.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
}

TEST_F(Takes, NewTakesAreCopiesOfTheDefaultTake)
{
    ObjectPtr object = MakeObject();
    YFCurve* source = CurveAt(object->GetDefaultTakeNode(), "Intensity");
    // The default take gets a key before "Walk" is made. Channels built afresh from the properties
    // would have no key, so finding it in the new take proves a copy.
    source->KeyAdd(Seconds(1.0));
    source->KeySetValue(0, 4.0f);

    YRyxTakeNode* take = object->CreateTakeNode("Walk");
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(object->GetTakeNodeCount(), 2);
    // Making a take does not select it: the default take stays the current one.
    EXPECT_EQ(object->GetCurrentTakeNodeIndex(), 0);
    // Still one call: the channels of the new take came with the copy and were not built a second
    // time.
    EXPECT_EQ(object->addChannelsCalls, 1);
    EXPECT_STREQ(take->GetName(), "Walk");
    YFCurve* copy = CurveAt(take, "Intensity");
    ASSERT_NE(copy, source);
    ASSERT_EQ(copy->KeyGetCount(), 1);
    EXPECT_EQ(copy->KeyGetValue(0), 4.0f);
    copy->KeySetValue(0, 9.0f);
    EXPECT_EQ(source->KeyGetValue(0), 4.0f);
    // Only the default take's curves write into the properties.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
    // The write goes to the curve in "Walk", which has no callback record, so the property keeps
    // its 0.
    copy->SetValue(6.0f);
    EXPECT_EQ(object->intensity->AsDouble(), 0.0);

    // Take names are matched exactly.
    EXPECT_EQ(object->CreateTakeNode("Default"), nullptr);
    EXPECT_EQ(LastError(*object), "Take node already exists");
    EXPECT_EQ(object->CreateTakeNode("Walk"), nullptr);
    // "default" differs from "Default" in case alone and is accepted as a new name, which brings
    // the count to 3.
    EXPECT_NE(object->CreateTakeNode("default"), nullptr);
    EXPECT_EQ(object->GetTakeNodeCount(), 3);
}

// Every case starts with take 1 current, so the last column tells two kinds of failure apart. A
// failed selection falls back to the default take, index 0. A failed removal or read leaves index
// 1 alone.
TEST_F(Takes, FailuresReportAndFallBackToTheDefaultTake)
{
    struct Case
    {
        const char* what;
        std::function<bool(TestObject&)> operation;
        const char* error;
        int current;
    };
    const Case cases[] = {
        {"index 5", [](TestObject& o) { return o.SetCurrentTakeNode(5); }, "Index out of range", 0},
        {"index -1", [](TestObject& o) { return o.SetCurrentTakeNode(-1); }, "Index out of range", 0},
        {"unknown name", [](TestObject& o) { return o.SetCurrentTakeNode("Run"); }, "Unknown take node name",
         0},
        {"name in other case", [](TestObject& o) { return o.SetCurrentTakeNode("walk"); },
         "Unknown take node name", 0},
        {"null name", [](TestObject& o) { return o.SetCurrentTakeNode(static_cast<const char*>(nullptr)); },
         "Unknown take node name", 0},
        {"remove 0", [](TestObject& o) { return o.RemoveTakeNode(0); }, "Cannot remove default take node", 1},
        {"remove Default", [](TestObject& o) { return o.RemoveTakeNode("Default"); },
         "Cannot remove default take node", 1},
        {"remove 2", [](TestObject& o) { return o.RemoveTakeNode(2); }, "Index out of range", 1},
        {"remove Run", [](TestObject& o) { return o.RemoveTakeNode("Run"); }, "Unknown take node name", 1},
        {"get 2", [](TestObject& o) { return o.GetTakeNode(2) != nullptr; }, "Take node does not exist", 1},
        {"name of -1", [](TestObject& o) { return o.GetTakeNodeName(-1) != nullptr; },
         "Take node does not exist", 1},
    };
    for (const Case& c : cases)
    {
        // A fresh object per case: a fallback to take 0 or an error left by one case would
        // otherwise decide the outcome of the next.
        ObjectPtr object = MakeObject();
        object->CreateTakeNode("Walk");
        object->SetCurrentTakeNode(1);
        EXPECT_FALSE(c.operation(*object)) << c.what;
        EXPECT_EQ(LastError(*object), c.error) << c.what;
        EXPECT_EQ(object->error.GetLastErrorID(), 0) << c.what;
        EXPECT_EQ(object->GetCurrentTakeNodeIndex(), c.current) << c.what;
        // No failure may add or lose a take; "Default" and "Walk" are both still there.
        EXPECT_EQ(object->GetTakeNodeCount(), 2) << c.what;
    }
}

// The current take is followed as a take, not as a number. With "B" current at 2, removing "A"
// leaves "B" current at 1. Removing the current take itself selects the one before it, so "B"
// gives way to "A", and "A" to "Default".
TEST_F(Takes, RemovingATakeKeepsTheCurrentTakeOrTheOneBeforeIt)
{
    struct Case
    {
        int current;
        int removeIndex;        // -1: by name
        const char* removeName; // when removing by name
        int expectedIndex;
        const char* expectedName; // of the current take afterwards
    };
    // Takes "Default", "A", "B".
    const Case cases[] = {
        {2, 2, nullptr, 1, "A"},       {2, -1, "B", 1, "A"},       {2, 1, nullptr, 1, "B"},
        {2, -1, "A", 1, "B"},          {1, 2, nullptr, 1, "A"},    {1, -1, "B", 1, "A"},
        {1, 1, nullptr, 0, "Default"}, {0, -1, "A", 0, "Default"},
    };
    for (const Case& c : cases)
    {
        ObjectPtr object = MakeObject();
        object->CreateTakeNode("A");
        object->CreateTakeNode("B");
        ASSERT_TRUE(object->SetCurrentTakeNode(c.current));
        // An index of -1 selects removal by name, so each situation is run through both overloads
        // with the same expected result.
        const bool removed =
            c.removeIndex >= 0 ? object->RemoveTakeNode(c.removeIndex) : object->RemoveTakeNode(c.removeName);
        const std::string what = "current " + std::to_string(c.current) + ", remove " +
                                 (c.removeName ? c.removeName : std::to_string(c.removeIndex));
        EXPECT_TRUE(removed) << what;
        EXPECT_EQ(object->GetTakeNodeCount(), 2) << what;
        EXPECT_EQ(object->GetCurrentTakeNodeIndex(), c.expectedIndex) << what;
        // The name is compared next, which needs a current take to be there.
        ASSERT_NE(object->GetCurrentTakeNode(), nullptr) << what;
        EXPECT_STREQ(object->GetCurrentTakeNodeName(), c.expectedName) << what;
    }
}

// The take list starts small: takes added and removed past its first blocks keep their order.
TEST_F(Takes, ManyTakesKeepTheirOrderThroughAddsAndRemovals)
{
    ObjectPtr object = MakeObject();
    for (int i = 1; i <= 40; ++i)
        ASSERT_NE(object->CreateTakeNode(("T" + std::to_string(i)).c_str()), nullptr) << i;
    ASSERT_EQ(object->GetTakeNodeCount(), 41);
    // Removes T35, T31 and so on down to T3: nine takes from the middle of the list, which leaves
    // 32 of the 41.
    for (int i = 35; i >= 3; i -= 4)
        ASSERT_TRUE(object->RemoveTakeNode(("T" + std::to_string(i)).c_str())) << i;
    std::vector<std::string> names;
    for (int i = 0; i < object->GetTakeNodeCount(); ++i)
        names.push_back(object->GetTakeNode(i)->GetName());
    // The expected names follow the same rule as the removals. T39 also leaves a remainder of 3
    // but lies above 35, so it stays.
    std::vector<std::string> expected{"Default"};
    for (int i = 1; i <= 40; ++i)
        if (i > 35 || i % 4 != 3) expected.push_back("T" + std::to_string(i));
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(object->SetCurrentTakeNode("T40"));
    // "T40" was added last, so it has moved from index 40 to 31, the last place of the shortened
    // list.
    EXPECT_EQ(object->GetCurrentTakeNodeIndex(), int(expected.size()) - 1);
}

// A long take list is searched through an index of its names: it follows renames, removals and
// later takes, and a name taken twice finds the first take of it.
TEST_F(Takes, ALongTakeListFindsTakesByTheirNamesAsTheyStand)
{
    ObjectPtr object = MakeObject();
    for (int i = 1; i <= 40; ++i)
        ASSERT_NE(object->CreateTakeNode(("T" + std::to_string(i)).c_str()), nullptr) << i;
    // Gives the index a name selects, or -1 when the selection fails. A failure also makes the
    // default take current, which does no harm here because each check selects anew.
    const auto currentFor = [&](const char* name)
    { return object->SetCurrentTakeNode(name) ? object->GetCurrentTakeNodeIndex() : -1; };
    // The default take holds index 0, so "T20" sits at 20 before anything is removed.
    EXPECT_EQ(currentFor("T20"), 20);

    // The rename goes through the take and not through the container. The container's search must
    // notice it all the same: the old name stops matching and the new one matches at the same
    // index.
    object->GetTakeNode(20)->SetName("Renamed");
    EXPECT_EQ(currentFor("T20"), -1);
    EXPECT_EQ(currentFor("Renamed"), 20);
    // The check for an existing name has to see the renamed take too, not the names the takes were
    // created with.
    EXPECT_EQ(object->CreateTakeNode("Renamed"), nullptr);
    EXPECT_EQ(LastError(*object), "Take node already exists");

    // SetName does not refuse a name in use, unlike CreateTakeNode, so "T5" now stands at 5 and at
    // 30. The lower index wins until that take is renamed, and then the search must find the one
    // at 30.
    object->GetTakeNode(30)->SetName("T5");
    EXPECT_EQ(currentFor("T5"), 5);
    object->GetTakeNode(5)->SetName("Other");
    EXPECT_EQ(currentFor("T5"), 30);

    // Every take behind the removed one moves down a place, so "T11" is now found at 10 and no
    // longer at 11.
    ASSERT_TRUE(object->RemoveTakeNode("T10"));
    EXPECT_EQ(currentFor("T11"), 10);
    EXPECT_EQ(currentFor("T10"), -1);
    // The removed name is free again, and the take made under it goes to the end of the list, not
    // back to index 10.
    ASSERT_NE(object->CreateTakeNode("T10"), nullptr);
    EXPECT_EQ(currentFor("T10"), object->GetTakeNodeCount() - 1);
    // The take still called "T5" is the one that stood at 30. The take at 5 is now "Other" and
    // must stay where it is.
    ASSERT_TRUE(object->RemoveTakeNode("T5"));
    EXPECT_EQ(currentFor("Other"), 5);
    EXPECT_EQ(currentFor("T5"), -1);
}

// The interval comes from the current take, while the question whether a channel is animated
// leaves the default take out. Keys are placed in both takes to show the difference.
TEST_F(Takes, AnimationIntervalAndAnimatedChannelsLookAtTheTakes)
{
    ObjectPtr object = MakeObject();
    YTime start = Seconds(10.0), stop = Seconds(20.0);
    EXPECT_FALSE(object->GetAnimationInterval(start, stop));
    // With no keys in the current take the call fails and leaves the caller's interval as it was.
    EXPECT_EQ(start, Seconds(10.0));

    CurveAt(object->GetDefaultTakeNode(), "Count")->KeyAdd(Seconds(5.0));
    // "Count" has a key, but in the default take, which does not make a channel animated. The copy
    // of that key in "Walk" does, as checked below.
    EXPECT_FALSE(object->IsChannelAnimated(nullptr, nullptr, "Count"));
    YRyxTakeNode* walk = object->CreateTakeNode("Walk");
    YFCurve* curve = CurveAt(walk, "Intensity");
    curve->KeyAdd(Seconds(15.0));
    curve->KeyAdd(Seconds(30.0));
    EXPECT_TRUE(object->IsChannelAnimated(nullptr, nullptr, "Intensity"));
    EXPECT_TRUE(object->IsChannelAnimated(nullptr, nullptr, "Count")); // copied with the default take
    EXPECT_FALSE(object->IsChannelAnimated(nullptr, nullptr, "Tint"));

    object->SetCurrentTakeNode("Walk");
    EXPECT_TRUE(object->GetAnimationInterval(start, stop));
    // "Walk" has the copied key at 5 and its own at 15 and 30, so the interval from 10 to 20 grows
    // at both ends to 5 and 30.
    EXPECT_EQ(start, Seconds(5.0));
    EXPECT_EQ(stop, Seconds(30.0));
    // An interval from 1 to 40 already covers the keys from 5 to 30. The call may widen an
    // interval but must not shrink it.
    start = Seconds(1.0);
    stop = Seconds(40.0);
    EXPECT_TRUE(object->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(1.0));
    EXPECT_EQ(stop, Seconds(40.0));
}

TEST_F(Takes, AssignmentCopiesTakesButNotCallbacks)
{
    ObjectPtr source = MakeObject("Source");
    source->CreateTakeNode("Walk");
    source->SetCurrentTakeNode(1);
    CurveAt(source->GetTakeNode(1), "Count")->KeyAdd(Seconds(2.0));
    ObjectPtr target = MakeObject("Target");

    // A reference to the base, so that the assignment below is the container's own and copies
    // takes, without assigning the rest of the test object.
    YRyxTakeNodeContainer& assigned = *target;
    assigned = *source;
    EXPECT_EQ(target->GetTakeNodeCount(), 2);
    EXPECT_EQ(target->GetCurrentTakeNodeIndex(), 1);
    EXPECT_STREQ(target->GetTakeNodeName(1), "Walk");
    EXPECT_EQ(CurveAt(target->GetTakeNode(1), "Count")->KeyGetCount(), 1);
    // The target's nine records went with its old curves, and none are made for the copied ones.
    EXPECT_EQ(target->GetDefaultTakeCallbackCount(), 0);
    // Without a record the copied default take drives no property, neither the target's nor that
    // of the source it came from.
    CurveAt(target->GetDefaultTakeNode(), "Intensity")->SetValue(3.0f);
    EXPECT_EQ(target->intensity->AsDouble(), 0.0);
    EXPECT_EQ(source->intensity->AsDouble(), 0.0);

    // Assigning the container to itself must not clear the takes it is about to copy.
    assigned = *target;
    EXPECT_EQ(target->GetTakeNodeCount(), 2);
}

TEST_F(Takes, ResetStartsAgainFromAFreshDefaultTake)
{
    ObjectPtr object = MakeObject();
    object->CreateTakeNode("Walk");
    object->SetCurrentTakeNode(1);
    object->Reset();
    EXPECT_EQ(object->GetTakeNodeCount(), 1);
    EXPECT_EQ(object->GetCurrentTakeNodeIndex(), 0);
    // The second call shows that the default take was built again, not kept or copied.
    EXPECT_EQ(object->addChannelsCalls, 2);
    // The old default take's records went with its curves.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
}

TEST_F(Channels, DefaultTakeCurvesWriteIntoTheirPropertyMember)
{
    // The reader is a function of its own because the member to look at need not be the one the
    // curve writes.
    struct Case
    {
        const char* path;
        float curveValue;
        std::function<double(TestObject&)> read;
        double expected;
    };
    // The two "Lcl Translation/Y" cases belong together: the write must reach member 1 and must
    // leave member 0 at the 1 it was given.
    const Case cases[] = {
        // a number with a data type holds one value
        {"Intensity", 4.5f, [](TestObject& o) { return o.intensity->AsDouble(); }, 4.5},
        // ints are truncated toward zero
        {"Count", 2.7f, [](TestObject& o) { return o.count->AsDouble(); }, 2.0},
        {"Count", -2.7f, [](TestObject& o) { return o.count->AsDouble(); }, -2.0},
        {"Visible", 0.6f, [](TestObject& o) { return o.visible->AsDouble(); }, 0.0},
        {"Visible", 1.0f, [](TestObject& o) { return o.visible->AsDouble(); }, 1.0},
        {"Lcl Translation/Y", 5.0f, [](TestObject& o) { return VectorMember(o.translation, 1); }, 5.0},
        {"Lcl Translation/Y", 5.0f, [](TestObject& o) { return VectorMember(o.translation, 0); }, 1.0},
        {"Tint/Z", 0.75f, [](TestObject& o) { return VectorMember(o.tint, 2); }, 0.75},
    };
    for (const Case& c : cases)
    {
        ObjectPtr object = MakeObject();
        // All members start at 1, so that a neighbour overwritten by mistake would show.
        SetVector(object->translation, 1.0, 1.0, 1.0);
        CurveAt(object->GetDefaultTakeNode(), c.path)->SetValue(c.curveValue);
        EXPECT_DOUBLE_EQ(c.read(*object), c.expected) << c.path << " " << c.curveValue;
    }
}

// Values can go from the properties into the default take too. That direction must not trigger the
// curves' callbacks, or each value would come back rounded to float.
TEST_F(Channels, PropertyValuesGoIntoTheDefaultTakeWithoutComingBack)
{
    ObjectPtr object = MakeObject();
    int events = 0;
    YFCurve* curve = CurveAt(object->GetDefaultTakeNode(), "Intensity");
    // Counts what reaches a listener on the curve; the count must still be 0 after the update.
    curve->CallbackRegister([](YFCurve*, YFCurveEvent*, void* data) { ++*static_cast<int*>(data); }, &events);
    // 0.1 is not a float: an echo from the curve would change the property.
    object->intensity->SetDouble(0.1);
    SetVector(object->tint, 0.1, 0.2, 0.3);
    SetVector(object->translation, 0.1, 0.2, 0.3);
    object->UpdateDefaultTakeFromProperties();
    EXPECT_EQ(curve->GetValue(), 0.1f);
    EXPECT_EQ(CurveAt(object->GetDefaultTakeNode(), "Tint/Z")->GetValue(), 0.3f);
    // The property holds 0.1 as a double. Had the curve written its 0.1f back, this exact
    // comparison would fail.
    EXPECT_EQ(object->intensity->AsDouble(), 0.1);
    EXPECT_EQ(VectorMember(object->tint, 2), 0.3);
    // "Lcl Translation" is looked up as "T", which this object's takes lack.
    EXPECT_EQ(CurveAt(object->GetDefaultTakeNode(), "Lcl Translation/Z")->GetValue(), 0.0f);
    EXPECT_EQ(events, 0);
    curve->CallbackUnregister([](YFCurve*, YFCurveEvent*, void* data) { ++*static_cast<int*>(data); },
                              &events);
}

TEST_F(Channels, BulkEditsWriteThePropertyOnce)
{
    ObjectPtr object = MakeObject();
    int writes = 0;
    object->handler->onDataChanged = [&](YProperty* property)
    {
        // The listener hears of changes to any property of the handler, so the count is limited to
        // the one under test.
        if (property == object->intensity) ++writes;
    };
    YFCurve* curve = CurveAt(object->GetDefaultTakeNode(), "Intensity");
    // While the bracket is open the curve holds its notifications back. The five values 0 to 4
    // then reach the property as one write of the last, 4.
    curve->KeyModifyBegin();
    for (int i = 0; i < 5; ++i)
        curve->SetValue(float(i));
    curve->KeyModifyEnd();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(object->intensity->AsDouble(), 4.0);
}

// A channel can exist without curves. A matrix property gets a bare channel with no members, no
// curve and therefore no callback record.
TEST_F(Channels, ChannelsOfWideOrExistingPropertiesAreLeftAlone)
{
    ObjectPtr object = MakeObject();
    YProperty* pose = object->handler->CreatePropertyFromType(
        "Pose", ePropertyDouble, YDataTypeMatrix::DataType, true, false, nullptr);
    YRyxTakeNode* take = object->GetDefaultTakeNode();
    object->CreateChannelsForProperty(pose, take);
    YFCurveNode* channel = take->GetYFCurveNode()->FindRecursive("Pose");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetCount(), 0);
    EXPECT_EQ(channel->FCurveGet(), nullptr);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);

    // An existing channel is neither rebuilt nor registered again.
    const int children = take->GetYFCurveNode()->GetCount();
    // The channel for this property was made by Init, so asking again must change neither the
    // number of channels nor the number of records.
    object->CreateChannelsForProperty(object->intensity, take);
    EXPECT_EQ(take->GetYFCurveNode()->GetCount(), children);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);

    // Takes not named "Default" in any case register nothing.
    YRyxTakeNode other("Other");
    object->CreateChannelsForProperty(object->count, &other);
    // The channel and its curve are made in this take as well; what its name prevents is the
    // callback record, so the count stays at 9.
    EXPECT_NE(CurveAt(&other, "Count"), nullptr);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
    // For registering, the name is compared without regard to case, so this take counts as a
    // default one and its single "Count" curve adds a tenth record. CreateTakeNode, by contrast,
    // tells "default" from "Default".
    YRyxTakeNode lower("DEFAULT");
    object->CreateChannelsForProperty(object->count, &lower);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 10);
    object->UnregisterAllDefaultTakeCallback();
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 0);
}

// A property with four values gets four member channels, and a write to the fourth must reach the
// fourth value and leave the others alone.
TEST_F(Channels, AFourMemberPropertyCallsItsLastMemberToto)
{
    ObjectPtr object = MakeObject();
    YProperty* glow = object->handler->CreatePropertyFromType(
        "Glow", ePropertyColorRGBA, YDataTypeColorAndAlpha::DataType, true, false, nullptr);
    double value[4] = {0.1, 0.2, 0.3, 0.4};
    glow->SetData(value, 0, nullptr, nullptr);
    YRyxTakeNode* take = object->GetDefaultTakeNode();
    object->CreateChannelsForProperty(glow, take);
    YFCurveNode* channel = take->GetYFCurveNode()->FindRecursive("Glow");
    ASSERT_EQ(channel->GetCount(), 4);
    EXPECT_STREQ(channel->Get(3)->GetName(), "toto");
    EXPECT_EQ(channel->Get(3)->FCurveGet()->GetValue(), 0.4f);
    // Nine records from Init and one for each of the four new member curves.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 13);
    channel->Get(3)->FCurveGet()->SetValue(0.5f);
    EXPECT_EQ(VectorMember(glow, 3), 0.5);
    // Exactly 0.1 and not 0.1f: the callback replaced the one member and did not rewrite the
    // others from their float curves.
    EXPECT_EQ(VectorMember(glow, 0), 0.1);
}

TEST_F(Channels, RecordsAreUnregisteredOnceAndOnlyWhenListed)
{
    ObjectPtr object = MakeObject();
    YRyxDefaultTakeCallback* none = nullptr;
    object->UnregisterDefaultTakeCallback(none);
    // Built by hand on the stack and never registered. The object must not take it for one of its
    // own records, because it would then release memory it does not own.
    YRyxDefaultTakeCallback stranger{object->count, 0, nullptr, object.get(), HdlYPlug()};
    YRyxDefaultTakeCallback* strangerPointer = &stranger;
    object->UnregisterDefaultTakeCallback(strangerPointer);
    EXPECT_EQ(strangerPointer, &stranger);
    // A record needs both a property and a curve. Each of the two calls lacks one of them, so
    // neither adds anything.
    object->RegisterDefaultTakeCallback(object->count, 0, nullptr);
    object->RegisterDefaultTakeCallback(nullptr, 0, CurveAt(object->GetDefaultTakeNode(), "Count"));
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
}

// The records of an object with many animatable properties: writes, strangers, curves destroyed and
// unregistering all work as with a few.
TEST_F(Channels, ManyDefaultTakeCallbacksWorkAsAFew)
{
    ObjectPtr object = MakeObject("Cube", false);
    for (int i = 0; i < 40; ++i)
        object->handler->CreatePropertyFromType("Extra", ePropertyDouble, nullptr, true, false, nullptr);
    object->Init();
    // The forty extra numbers have one curve each, which comes on top of the usual nine.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 49);
    // All forty properties were created under the name "Extra"; the handler told them apart by
    // adding numbers, and the channels carry those names.
    CurveAt(object->GetDefaultTakeNode(), "Extra 17")->SetValue(3.0f);
    EXPECT_EQ(object->handler->FindPropertyByName("Extra 17")->AsDouble(), 3.0);
    YRyxDefaultTakeCallback stranger{object->count, 0, nullptr, object.get(), HdlYPlug()};
    YRyxDefaultTakeCallback* strangerPointer = &stranger;
    object->UnregisterDefaultTakeCallback(strangerPointer);
    EXPECT_EQ(strangerPointer, &stranger);
    // The takes go with their curves, which free their records; a new default take makes them again.
    object->Reset();
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 49);
    // The write has to travel through a record made after the reset, since the old ones went with
    // the old curves.
    CurveAt(object->GetDefaultTakeNode(), "Extra 38")->SetValue(2.0f);
    EXPECT_EQ(object->handler->FindPropertyByName("Extra 38")->AsDouble(), 2.0);
    object->UnregisterAllDefaultTakeCallback();
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 0);
    // The curve still exists and takes the value, but nothing carries it on: the property keeps
    // the 2 written before the records were dropped.
    CurveAt(object->GetDefaultTakeNode(), "Extra 38")->SetValue(5.0f);
    EXPECT_EQ(object->handler->FindPropertyByName("Extra 38")->AsDouble(), 2.0);
}

// Curves destroyed one by one in a scattered order each take their own record along (the last
// record moving into the freed place), and every record left still writes its own property.
TEST_F(Channels, DefaultTakeRecordsGoOneByOneInAnyOrder)
{
    ObjectPtr object = MakeObject("Cube", false);
    for (int i = 0; i < 12; ++i)
        object->handler->CreatePropertyFromType("Extra", ePropertyDouble, nullptr, true, false, nullptr);
    object->Init();
    YFCurveNode* root = object->GetDefaultTakeNode()->GetYFCurveNode();
    std::vector<std::string> names;
    for (int i = 0; i < root->GetCount(); ++i)
        if (std::strncmp(root->Get(i)->GetName(), "Extra", 5) == 0) names.push_back(root->Get(i)->GetName());
    // The order table below indexes these names, so there must be exactly twelve.
    ASSERT_EQ(names.size(), 12u);
    const int records = object->GetDefaultTakeCallbackCount();
    // Each of 0 to 11 once, mixing first, last and middle places, so that records are freed at
    // both ends of the list as well as inside it.
    const int order[] = {5, 0, 11, 6, 1, 10, 3, 8, 2, 9, 7, 4};
    float value = 1.0f;
    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE(names[order[k]]);
        // Setting no curve with true as the second argument destroys the old curve, and its record
        // has to go with it. The call returns null as there is no new curve.
        EXPECT_EQ(root->FindRecursive(names[order[k]].c_str())->FCurveSet(nullptr, true), nullptr);
        // Exactly one record per destroyed curve: after the first round one is gone, after the
        // last one twelve.
        EXPECT_EQ(object->GetDefaultTakeCallbackCount(), records - k - 1);
        for (int j = k + 1; j < 12; ++j)
        {
            const std::string& name = names[order[j]];
            // The value rises with each write, so no two writes look alike. A record that pointed
            // to the wrong property after another one moved would leave an older number behind and
            // fail the comparison.
            CurveAt(object->GetDefaultTakeNode(), name.c_str())->SetValue(value += 1.0f);
            EXPECT_EQ(object->handler->FindPropertyByName(name.c_str())->AsDouble(), value) << name;
        }
    }
}

TEST_F(UserChannels, PublishingMakesOneBoundUserPropertyPerProperty)
{
    ObjectPtr object = MakeObject();
    object->PublishProperties();
    ASSERT_EQ(object->GetPropertyCount(), object->handler->GetPropertyCount());
    for (int i = 0; i < object->handler->GetPropertyCount(); ++i)
    {
        YProperty* property = object->handler->GetProperty(i);
        YRyxUserProperty* user = object->GetProperty(property);
        ASSERT_NE(user, nullptr) << i;
        EXPECT_EQ(user->GetBoundProperty(), property);
        EXPECT_EQ(user->GetPropertyHandler(), object->handler);
        // Publishing turns the animated state on for the properties that can be animated and
        // leaves it off for the others.
        EXPECT_EQ(property->IsAnimated(), property->IsAnimatable()) << property->GetPropertyName();
    }
    // A second publishing must find every property already bound and add nothing.
    object->PublishProperties();
    EXPECT_EQ(object->GetPropertyCount(), object->handler->GetPropertyCount());
    // The existing channels were found, not duplicated, and got the published values.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
}

// Publishing an object that already has user properties for some of its properties, in another
// order: each property ends with exactly one user property bound to it, those there before first.
TEST_F(UserChannels, PublishingFindsTheUserPropertiesAttachedBefore)
{
    ObjectPtr object = MakeObject();
    const int count = object->handler->GetPropertyCount();
    std::vector<YProperty*> before;
    // Walks from the last property back in steps of three, so the user properties there beforehand
    // cover some of the properties and stand in the opposite order to the handler's.
    for (int i = count - 1; i >= 0; i -= 3)
    {
        before.push_back(object->handler->GetProperty(i));
        object->AddProperty(manager.CreateYRyxUserProperty(before.back()));
    }
    object->PublishProperties();
    ASSERT_EQ(object->GetPropertyCount(), count);
    // The entries attached before keep their places at the front of the list and their bindings.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(object->GetProperty(int(i))->GetBoundProperty(), before[i]) << i;
    std::vector<YProperty*> bound;
    for (int i = 0; i < count; ++i)
        bound.push_back(object->GetProperty(i)->GetBoundProperty());
    // Sorting brings equal pointers together, so a property that was bound twice shows up as a
    // neighbouring pair.
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(std::adjacent_find(bound.begin(), bound.end()), bound.end());
    EXPECT_NE(bound.front(), nullptr);
}

// An object whose user-property maker calls out to a hook first.
class PublishHookObject : public TestObject
{
public:
    using Hook = std::function<YRyxUserProperty*(PublishHookObject&, YProperty*)>;
    PublishHookObject(YRyxSdkManager& manager, Hook hookArg) : TestObject(manager, "Cube"), hook(std::move(hookArg))
    {
    }
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override
    {
        // A user property returned by the hook is handed to the publishing walk as it is. When the
        // hook returns null, the normal maker runs, so a hook can also act for its side effects
        // alone.
        if (YRyxUserProperty* made = hook(*this, property)) return made;
        return TestObject::CreateYRyxUserProperty(property);
    }
    // Finds the property a number of places further on in the handler's current order, or null
    // when the given one is not in the list.
    YProperty* After(YProperty* property, int steps)
    {
        for (int i = 0; i < handler->GetPropertyCount(); ++i)
            if (handler->GetProperty(i) == property) return handler->GetProperty(i + steps);
        return nullptr;
    }
    Hook hook;
};

// Publishing a fresh object skips the search for each property while nothing but the walk attaches
// or binds user properties or changes the handler's list. With call-outs that do, it attaches what
// a walk that searches for every property (that of an object with a user property already) does.
TEST_F(UserChannels, PublishingWithCallOutsAttachesWhatASearchingWalkWould)
{
    auto named = [](YProperty* property, const char* name)
    { return std::strcmp(property->GetPropertyName(), name) == 0; };
    // The text names the case in failure messages; the hook is the call-out that runs before each
    // user property is made.
    struct Case
    {
        const char* what;
        PublishHookObject::Hook hook;
    };
    const Case cases[] = {
        {"none", [](PublishHookObject&, YProperty*) { return nullptr; }},
        {"made for the next property",
         [&](PublishHookObject& o, YProperty* p)
         { return named(p, "Intensity") ? o.GetSdkManager().CreateYRyxUserProperty(o.After(p, 1)) : nullptr; }},
        {"one already attached",
         [&](PublishHookObject& o, YProperty* p)
         { return named(p, "Count") ? o.GetProperty(o.GetPropertyCount() - 1) : nullptr; }},
        {"attaches one for a later property itself",
         [&](PublishHookObject& o, YProperty* p)
         {
             // Attaches a user property for a property the walk has not reached yet. On arriving
             // there the walk must notice it and not add a second one.
             if (named(p, "Lcl Translation")) o.AddProperty(o.GetSdkManager().CreateYRyxUserProperty(o.After(p, 2)));
             return nullptr;
         }},
        {"destroys the next property",
         [&](PublishHookObject& o, YProperty* p)
         {
             // Shortens the handler's list while it is being walked, one place ahead of the
             // current property.
             if (named(p, "Lcl Translation")) o.handler->PropertyDestroy(o.After(p, 1));
             return nullptr;
         }},
        {"adds a property",
         [&](PublishHookObject& o, YProperty* p)
         {
             if (named(p, "Count"))
                 o.handler->CreatePropertyFromType("Late", ePropertyDouble, nullptr, false, false, nullptr);
             return nullptr;
         }},
    };
    ObjectPtr other = MakeObject("Other");
    YProperty* label = other->handler->FindPropertyByName("Label");
    for (const Case& c : cases)
    {
        // Entry 0 holds the result for a fresh object, entry 1 that for an object whose walk
        // searches for every property.
        std::vector<std::string> attached[2];
        for (int searched = 0; searched < 2; ++searched)
        {
            // Held by a plain pointer and destroyed at the end of the round, once its list has
            // been read.
            auto* object = new PublishHookObject(manager, c.hook);
            // A user property of another object's property makes every property searched for.
            if (searched) object->AddProperty(manager.CreateYRyxUserProperty(label));
            object->PublishProperties();
            // In the searched run the foreign user property stands at index 0. Starting at 1 there
            // leaves it out, so that both lists hold just what publishing attached.
            for (int i = searched; i < object->GetPropertyCount(); ++i)
            {
                YProperty* bound = object->GetProperty(i)->GetBoundProperty();
                attached[searched].push_back(bound ? bound->GetPropertyName() : "-");
            }
            // The names were copied out above, so nothing of the object is needed after this.
            object->Destroy();
        }
        EXPECT_EQ(attached[0], attached[1]) << c.what;
        // Two empty lists would also be equal; this makes sure that publishing really attached
        // something in the fresh run.
        EXPECT_GE(attached[0].size(), 5u) << c.what;
    }
}

// The names of the properties the object's user properties are bound to, in list order ("-" for
// none).
std::vector<std::string> BoundNames(TestObject& object)
{
    std::vector<std::string> names;
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        YProperty* bound = object.GetProperty(i)->GetBoundProperty();
        names.push_back(bound ? bound->GetPropertyName() : "-");
    }
    return names;
}

// Publishing again, after the list or the handler changed: the user properties there stay in their
// order, and each property of the handler that none is bound to gets one, after them in the
// handler's order, as a walk that searches the whole list for every property gives.
TEST_F(UserChannels, PublishingAgainAddsOnlyWhatNoUserPropertyIsBoundTo)
{
    struct Case
    {
        const char* what;
        std::function<void(TestObject&, YRyxSdkManager&)> change;
        // Tells whether the change comes before the first publishing or, as by default, between
        // the first and the second.
        bool beforeFirst = false;
    };
    // Makes a user property with its flags already set, so that adding it to the object finds it
    // animatable and makes its channels.
    auto animatable = [](YRyxSdkManager& manager, const char* name, const char* type)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(name, type, "");
        property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
        return property;
    };
    ObjectPtr other = MakeObject("Other");
    const Case cases[] = {
        {"nothing", [](TestObject&, YRyxSdkManager&) {}},
        {"properties added to the handler",
         [](TestObject& o, YRyxSdkManager&)
         {
             o.handler->CreatePropertyFromType("Gain", ePropertyDouble, YDataTypeReal::DataType, true, true, nullptr);
             o.handler->CreatePropertyFromType("Aim", ePropertyVector3D, YDataTypeTranslation::DataType, true, true, nullptr);
         }},
        {"a user property removed from the middle", [](TestObject& o, YRyxSdkManager&) { o.RemoveProperty(o.GetProperty(2)); }},
        {"the first and last user properties removed",
         [](TestObject& o, YRyxSdkManager&)
         {
             o.RemoveProperty(o.GetProperty(o.GetPropertyCount() - 1));
             o.RemoveProperty(o.GetProperty(0));
         }},
        {"user properties of later properties attached before the first publishing",
         [](TestObject& o, YRyxSdkManager& m)
         {
             o.AddProperty(m.CreateYRyxUserProperty(o.visible));
             o.AddProperty(m.CreateYRyxUserProperty(o.count));
         },
         true},
        {"a property destroyed", [](TestObject& o, YRyxSdkManager&) { o.handler->PropertyDestroy(o.count); }},
        {"user properties added after publishing",
         [&](TestObject& o, YRyxSdkManager& m)
         {
             o.AddProperty(animatable(m, "Gain", "Real"));
             o.AddProperty(animatable(m, "Aim", "Vector"));
         }},
        {"a second user property of a published property",
         [](TestObject& o, YRyxSdkManager& m) { o.AddProperty(m.CreateYRyxUserProperty(o.tint)); }},
        {"an unbound user property", [](TestObject& o, YRyxSdkManager& m)
         { o.AddProperty(m.CreateYRyxUserProperty("Odd", "Unknown", "")); }},
        {"a user property of another object's property", [&](TestObject& o, YRyxSdkManager& m)
         { o.AddProperty(m.CreateYRyxUserProperty(other->handler->FindPropertyByName("Label"))); }},
        {"removed, then a property added",
         [](TestObject& o, YRyxSdkManager&)
         {
             o.RemoveProperty(o.GetProperty(1));
             o.handler->CreatePropertyFromType("Late", ePropertyDouble, nullptr, false, false, nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        ObjectPtr object = MakeObject();
        object->CreateTakeNode("Walk");
        // The change runs exactly once, on one side of the first publishing or on the other.
        if (c.beforeFirst) c.change(*object, manager);
        object->PublishProperties();
        if (!c.beforeFirst) c.change(*object, manager);
        // The expectation is put together before the second publishing: the list as it stands,
        // followed by the handler's properties without a user property, in the handler's order.
        // With only "Late" unbound, for example, the old names are followed by "Late".
        std::vector<std::string> expected = BoundNames(*object);
        for (int i = 0; i < object->handler->GetPropertyCount(); ++i)
        {
            YProperty* property = object->handler->GetProperty(i);
            // This lookup asks for a user property bound to the given property. Entries that are
            // unbound or bound to another object's property stay in the list but do not count
            // here.
            if (!object->GetProperty(property)) expected.push_back(property->GetPropertyName());
        }
        object->PublishProperties();
        EXPECT_EQ(BoundNames(*object), expected) << c.what;
        // Each new user property of an animatable property has its channel in both takes.
        for (int i = 0; i < object->handler->GetPropertyCount(); ++i)
        {
            YProperty* property = object->handler->GetProperty(i);
            if (!property->IsAnimatable()) continue;
            // Index 0 is the default take and 1 is "Walk". A channel made in the current take
            // alone would be missing from one of them.
            for (int take = 0; take < 2; ++take)
                EXPECT_NE(object->GetTakeNode(take)->GetYFCurveNode()->FindRecursive(property->GetPropertyName()), nullptr)
                    << c.what << " " << property->GetPropertyName() << " " << take;
        }
    }
}

// A listener of the values written while publishing destroys the object: the walk stops.
TEST_F(CallOuts, AListenerMayDestroyTheObjectWhilePublishing)
{
    // The object goes at the first, second or third property, so the walk is cut short at its
    // start as well as after user properties have been attached.
    for (int at = 0; at < 3; ++at)
    {
        int made = 0;
        // A plain pointer, since the hook destroys the object itself. An owning pointer would try
        // to destroy it a second time at the end of the round.
        auto* object = new PublishHookObject(manager,
                                             [&](PublishHookObject& o, YProperty*)
                                             {
                                                 // The count is compared before it goes up, so with
                                                 // at equal to 2 the third call destroys the object.
                                                 // The maker then still returns null to code running
                                                 // on an object that is gone.
                                                 if (made++ == at) o.Destroy();
                                                 return nullptr;
                                             });
        object->handler->CreatePropertyFromType("Gain", ePropertyDouble, YDataTypeReal::DataType, true, true, nullptr);
        object->PublishProperties();
        // Reads a local of the test and not the object, which may no longer be touched. It shows
        // that the destroying call was reached.
        EXPECT_GE(made, at + 1);
    }
}

// The handler's properties go after what the list holds, in the handler's order.
TEST_F(UserChannels, ThePropertyListIsAppendedInTheHandlersOrder)
{
    ObjectPtr object = MakeObject();
    // An empty list, a list with one entry and a longer one, so that the appending is tried from
    // different starting lengths.
    for (int held : {0, 1, 40})
    {
        YArrayTemplate<YProperty*> list;
        // The filler is one of the handler's own properties. It must appear again in the appended
        // part, which shows that entries are not checked for being there already.
        for (int i = 0; i < held; ++i)
            list.Add(object->tint);
        object->FillPropertyList(&list);
        ASSERT_EQ(list.GetCount(), held + object->handler->GetPropertyCount()) << held;
        for (int i = 0; i < held; ++i)
            EXPECT_EQ(list[i], object->tint) << held;
        // The handler's first property must stand right behind the old entries, at index 40 when
        // forty were held.
        for (int i = 0; i < object->handler->GetPropertyCount(); ++i)
            EXPECT_EQ(list[held + i], object->handler->GetProperty(i)) << held << " " << i;
    }
}

TEST_F(UserChannels, AnAddedUserPropertyGetsItsPropertyAndAChannelInEveryTake)
{
    ObjectPtr object = MakeObject();
    object->CreateTakeNode("Walk");
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "Gain");
    // Set before the property is added, because adding is what makes the channels, and a user
    // property that is not animatable gets none.
    gain->ModifyFlag(YRyxUserProperty::eAnimatable, true);
    object->AddProperty(gain);

    YProperty* property = object->handler->FindPropertyByName("Gain");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(gain->GetBoundProperty(), property);
    EXPECT_EQ(property->GetPropertyDataType(), YDataTypeReal::DataType);
    EXPECT_TRUE(property->IsAnimated());
    ASSERT_NE(CurveAt(object->GetTakeNode(1), "Gain"), nullptr);
    // The channel exists in both takes, but only the default take's curve has a record, which
    // makes ten and not eleven.
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 10);

    // The same write is tried in both takes: 8 in "Walk" must leave the property at 0, while 3 in
    // the default take must arrive.
    CurveAt(object->GetTakeNode(1), "Gain")->SetValue(8.0f);
    EXPECT_EQ(property->AsDouble(), 0.0);
    CurveAt(object->GetDefaultTakeNode(), "Gain")->SetValue(3.0f);
    EXPECT_EQ(property->AsDouble(), 3.0);

    // A default value goes into the current take and the default take.
    object->SetCurrentTakeNode(1);
    // With "Walk" current, the value has to reach two curves and the property itself, while the
    // handler hears of one change of default value.
    gain->SetDefaultValue(1.5);
    EXPECT_EQ(object->handler->defaultValueChanges, 1);
    EXPECT_EQ(CurveAt(object->GetTakeNode(1), "Gain")->GetValue(), 1.5f);
    EXPECT_EQ(CurveAt(object->GetDefaultTakeNode(), "Gain")->GetValue(), 1.5f);
    EXPECT_EQ(property->AsDouble(), 1.5);

    // Removing the user property undoes what adding it did: the handler's property, the channel in
    // each take and the callback record go. The user property itself lives on unbound and still
    // knows its name.
    object->RemoveProperty(gain);
    EXPECT_EQ(object->handler->FindPropertyByName("Gain"), nullptr);
    EXPECT_EQ(gain->GetBoundProperty(), nullptr);
    EXPECT_EQ(std::string(gain->GetName()), "Gain");
    EXPECT_EQ(CurveAt(object->GetDefaultTakeNode(), "Gain"), nullptr);
    EXPECT_EQ(CurveAt(object->GetTakeNode(1), "Gain"), nullptr);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
}

TEST_F(UserChannels, VectorAndColourUserPropertiesGetMemberChannels)
{
    // Both type names give a property of three members, so the channels and the number of records
    // must come out the same.
    for (const char* type : {"Vector", "Color"})
    {
        ObjectPtr object = MakeObject();
        object->CreateTakeNode("Walk");
        YRyxUserProperty* offset = manager.CreateYRyxUserProperty("Offset", type, "");
        offset->ModifyFlag(YRyxUserProperty::eAnimatable, true);
        object->AddProperty(offset);
        for (int take = 0; take < 2; ++take)
        {
            YFCurveNode* channel = object->GetTakeNode(take)->GetYFCurveNode()->FindRecursive("Offset");
            ASSERT_NE(channel, nullptr) << type;
            // The values live in the member channels, so the parent has no curve of its own.
            EXPECT_EQ(channel->FCurveGet(), nullptr) << type;
            ASSERT_EQ(channel->GetCount(), 3) << type;
            EXPECT_STREQ(channel->Get(2)->GetName(), "Z");
        }
        // Nine records plus one for each of the three members; the channel in "Walk" adds none.
        EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 12) << type;
        // These three numbers are exact as floats, so the curves can be compared without a
        // tolerance.
        offset->SetDefaultValue(0.25, 0.5, 0.75);
        EXPECT_EQ(CurveAt(object->GetDefaultTakeNode(), "Offset/Y")->GetValue(), 0.5f) << type;
        CurveAt(object->GetDefaultTakeNode(), "Offset/Z")->SetValue(1.0f);
        double x = 0, y = 0, z = 0;
        // Reading the default value back shows what the curve wrote: Z is now 1, while Y keeps the
        // 0.5 it was given.
        offset->GetDefaultValue(x, y, z);
        EXPECT_EQ(z, 1.0) << type;
        EXPECT_EQ(y, 0.5) << type;
    }
}

TEST_F(UserChannels, NonAnimatableAndTransformUserPropertiesMakeNoChannel)
{
    ObjectPtr object = MakeObject();
    // Taken before anything is added; the same number at the end means that no channel was made
    // under the root.
    const int children = object->GetDefaultTakeNode()->GetYFCurveNode()->GetCount();
    YRyxUserProperty* still = manager.CreateYRyxUserProperty("Still", "Real", "");
    object->AddProperty(still);
    // Binding and channels are separate steps: the user property gets its property in the handler
    // even when it cannot be animated.
    EXPECT_NE(still->GetBoundProperty(), nullptr);
    // "Lcl Rotation" lives in "R", which this object's takes lack; it is not made.
    YRyxUserProperty* rotation = manager.CreateYRyxUserProperty("Lcl Rotation", "Vector", "");
    rotation->ModifyFlag(YRyxUserProperty::eAnimatable, true);
    object->AddProperty(rotation);
    EXPECT_NE(rotation->GetBoundProperty(), nullptr);
    EXPECT_EQ(object->GetDefaultTakeNode()->GetYFCurveNode()->GetCount(), children);
    EXPECT_EQ(object->GetDefaultTakeCallbackCount(), 9);
    // A type name that names no data type makes no property.
    YRyxUserProperty* odd = manager.CreateYRyxUserProperty("Odd", "Unknown", "");
    object->AddProperty(odd);
    EXPECT_EQ(odd->GetBoundProperty(), nullptr);
}

// The records of the X, Y and Z curves lead to one property. A write through X lets the listener
// destroy that property, and the records for the other members must not write to it afterwards.
TEST_F(CallOuts, APropertyDestroyedByAListenerIsNoLongerWritten)
{
    ObjectPtr object = MakeObject();
    int writes = 0;
    object->handler->onDataChanged = [&](YProperty* property)
    {
        ++writes;
        object->handler->PropertyDestroy(property);
    };
    CurveAt(object->GetDefaultTakeNode(), "Lcl Translation/X")->SetValue(2.0f);
    EXPECT_EQ(object->handler->FindPropertyByName("Lcl Translation"), nullptr);
    // This curve is still in the take and accepts the value, but its property is gone. The
    // listener is not called again, so the count below stays at 1.
    CurveAt(object->GetDefaultTakeNode(), "Lcl Translation/Y")->SetValue(3.0f);
    EXPECT_EQ(writes, 1);
}

TEST_F(CallOuts, ACurveCallbackMayDestroyTheObjectWhileItsTakeIsRemoved)
{
    ObjectPtr object = MakeObject();
    object->CreateTakeNode("Walk");
    struct Killer
    {
        // Points to the test's owning pointer and not to the object, so that resetting it both
        // destroys the object and leaves a null that can be checked.
        ObjectPtr* object;
        static void Callback(YFCurve*, YFCurveEvent* event, void* data)
        {
            // The curve reports other events through the same callback; the test on the bit limits
            // the reset to the moment the curve is destroyed, which falls inside RemoveTakeNode.
            if (event->mType & YFCurveEvent::eDESTROY) static_cast<Killer*>(data)->object->reset();
        }
    } killer{&object};
    CurveAt(object->GetTakeNode(1), "Intensity")->CallbackRegister(&Killer::Callback, &killer);
    // The object is destroyed while its own member function is still running. The call must finish
    // without using the object again and still report that the take was removed.
    EXPECT_TRUE(object->RemoveTakeNode(1));
    EXPECT_EQ(object, nullptr);
}

TEST_F(CallOuts, AListenerMayDestroyTheObjectWhileAUserPropertyIsAdded)
{
    ObjectPtr object = MakeObject();
    object->CreateTakeNode("Walk");
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "");
    gain->ModifyFlag(YRyxUserProperty::eAnimatable, true);
    // Before the user property is attached there is no handler property to write to, so this value
    // cannot reach the object.
    gain->SetDefaultValue(1.0); // unbound: nothing happens
    object->handler->onDataChanged = [&](YProperty*) { object.reset(); };
    // Binding writes no value; the default value does, through the handler's notification.
    object->AddProperty(gain);
    // The object must still be there after the adding, which shows that binding called no
    // listener. The next line then destroys it through the write of the default value.
    ASSERT_NE(object, nullptr);
    gain->SetDefaultValue(2.0);
    EXPECT_EQ(object, nullptr);
}

} // namespace
