// Lights and camera switchers: properties in file order, channels with values, colours and
// default-take bindings, default values attached and not, assignment, camera names and the
// camera index.
#include <climits>
#include <cmath>

#include "foundation/yarrayul.h"
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using Lights = SceneTest;
using CameraSwitchers = SceneTest;

// Gets the property itself, past the light's own getters. On an attached light those read the
// curve, so the two can be compared and may differ by float rounding.
YProperty* LightProperty(YRyxLight* light, const char* name)
{
    return light->GetPropertyHandler()->FindPropertyByName(name);
}

TEST_F(Lights, NewLightListsItsTenPropertiesWithTheirDefaults)
{
    YRyxLight* light = manager.CreateYRyxLight();
    // What one property of a new light looks like. For the colour and the object property the
    // value is only a filler, as the loop does not read them as a number.
    struct Entry
    {
        const char* name;
        yPropertyType type;
        bool animated;
        double value;
    };
    // Rows are compared by index, so this order is part of what is tested. The checks after the
    // loop also rely on it: row 0 is the light type and row 5 the gobo.
    const Entry entries[] = {
        {"LightType", ePropertyEnum, false, 0},
        {"CastLightOnObject", ePropertyBool, false, 1},
        {"DrawVolumetricLight", ePropertyBool, false, 1},
        {"DrawGroundProjection", ePropertyBool, false, 1},
        {"DrawFrontFacingVolumetricLight", ePropertyBool, false, 0},
        {"GoboProperty", ePropertyObject, false, 0},
        {"Color", ePropertyColorRGB, true, 0},
        {"Intensity", ePropertyDouble, true, 100},
        {"Cone angle", ePropertyDouble, true, 45},
        {"Fog", ePropertyDouble, true, 50},
    };
    YArrayTemplate<YProperty*> list;
    light->FillPropertyList(&list);
    ASSERT_EQ(list.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const Entry& entry = entries[i];
        SCOPED_TRACE(entry.name);
        YProperty* property = list[i];
        EXPECT_STREQ(property->GetPropertyName(), entry.name);
        EXPECT_EQ(property->GetPropertyType(), entry.type);
        EXPECT_EQ(property->IsAnimatable(), entry.animated);
        // A new light's animatable properties already report themselves as animated, although
        // there is no node and so no curve yet.
        EXPECT_EQ(property->IsAnimated(), entry.animated);
        if (entry.animated) { EXPECT_STREQ(property->GetPropertyDataType()->GetName(), entry.name); }
        if (entry.type != ePropertyColorRGB && entry.type != ePropertyObject)
        {
            // One conversion serves enums, booleans and doubles alike: a true flag reads as 1 and
            // an enum as its index.
            EXPECT_DOUBLE_EQ(property->AsDouble(), entry.value);
        }
    }
    YRyxColor color(0.5, 0.5, 0.5, 0.25);
    // The getter writes red, green and blue and leaves alpha alone, so the 0.25 passed in comes
    // back.
    EXPECT_EQ(light->GetDefaultColor(color), YRyxColor(1, 1, 1, 0.25));
    EXPECT_EQ(light->GetDefaultIntensity(), 100.0);
    EXPECT_EQ(light->GetFileName(), nullptr);

    YProperty* gobo = list[5];
    EXPECT_TRUE(gobo->IsPropertyObjectList());
    // Only the lowest three bits are compared; other bits of the direction may be set without
    // failing the test.
    EXPECT_EQ(gobo->GetDirection() & 7u, 1u);

    YProperty* type = list[0];
    EXPECT_STREQ(type->GetValueAsString(0), "Point Light");
    EXPECT_STREQ(type->GetValueAsString(1), "Infinite Light");
    EXPECT_STREQ(type->GetValueAsString(2), "Spot Light");
    // An index just outside the three names, on either side, gives null.
    EXPECT_EQ(type->GetValueAsString(3), nullptr);
    EXPECT_EQ(type->GetValueAsString(-1), nullptr);

    EXPECT_EQ(light->GetAttributeType(), YRyxNodeAttribute::eLight);
    EXPECT_EQ(std::string(light->GetTypeName()), "Light");
    EXPECT_EQ(TypeFlagsOf(light), (std::vector<std::string>{"Light"}));
    EXPECT_TRUE(light->GetPropertyHandler()->Is(YRyxLightProperties::ClassId));
    EXPECT_STREQ(light->GetPropertyHandler()->GetClassIdName(), "YRyxLightProperties");
}

TEST_F(Lights, AttachingAddsTheChannelsBoundOnTheDefaultTake)
{
    YRyxNode* node = MakeNode();
    // The second take exists before the light is attached, so attaching has to add the channels to
    // both takes.
    node->CreateTakeNode("Walk");
    // Remembered so that detaching can be shown to remove exactly what attaching added.
    const std::vector<std::string> before = RootChannels(node->GetDefaultTakeNode());
    YRyxLight* light = manager.CreateYRyxLight();
    // Set while unattached, so only the property holds 80. Attaching creates curves with their own
    // default of 100, and the curve of the default take writes that back over the 80, as checked
    // below.
    light->SetDefaultIntensity(80.0);
    node->SetNodeAttribute(light);
    EXPECT_EQ(node->GetLight(), light);
    EXPECT_EQ(node->GetCamera(), nullptr);

    struct Case
    {
        const char* path;
        float value;
        float color[3];
    };
    // The colour splits into one child channel per component, each starting at 1. The other three
    // channels are single curves with the property's default. The last column is the curve's
    // display colour.
    const Case cases[] = {
        {"Color/X", 1, {1, 0, 0}},
        {"Color/Y", 1, {0, 1, 0}},
        {"Color/Z", 1, {0, 0, 1}},
        {"Intensity", 100, {0.97f, 0.91f, 0.11f}},
        {"Cone angle", 45, {0.82f, 0.1f, 0.71f}},
        {"Fog", 50, {0.82f, 0.38f, 0.1f}},
    };
    for (int take = 0; take < 2; ++take)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.path);
            YFCurve* curve = CurveAt(node->GetTakeNode(take), c.path);
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->GetValue(), c.value);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(curve->GetColor()[i], c.color[i]);
        }
    }
    // The curve's value reached the property.
    EXPECT_EQ(light->GetDefaultIntensity(), 100.0);
    EXPECT_EQ(LightProperty(light, "Intensity")->AsDouble(), 100.0);
    const std::vector<std::string> channels = RootChannels(node->GetDefaultTakeNode());
    // The light's channels come after those the node already had, in the order of its property
    // list.
    EXPECT_EQ(std::vector<std::string>(channels.end() - 4, channels.end()),
              (std::vector<std::string>{"Color", "Intensity", "Cone angle", "Fog"}));

    // The curve first, then the property: the property ends exact.
    light->SetDefaultIntensity(40.1);
    EXPECT_EQ(CurveAt(node->GetDefaultTakeNode(), "Intensity")->GetValue(), 40.1f);
    EXPECT_EQ(LightProperty(light, "Intensity")->AsDouble(), 40.1);
    // An attached light answers from its curve, which stores a float. 40.1 has no exact float, so
    // the getter returns about 40.0999985 while the property keeps 40.1. Comparing the getter with
    // 40.1 would fail.
    EXPECT_EQ(light->GetDefaultIntensity(), double(40.1f));
    light->SetDefaultColor(YRyxColor(0.3, 0.6, 0.9));
    YRyxColor color;
    EXPECT_EQ(light->GetDefaultColor(color), YRyxColor(0.3f, 0.6f, 0.9f));
    // Component 2 is blue. It is exact here because the property was given the double, not the
    // curve's rounded value.
    EXPECT_EQ(VectorMember(LightProperty(light, "Color"), 2), 0.9);
    // Only the default take writes into the properties.
    CurveAt(node->GetDefaultTakeNode(), "Fog")->SetValue(7.0f);
    // This curve belongs to the other take, so the cone angle property keeps its 45, while the 7
    // written in the default take does reach the fog property.
    CurveAt(node->GetTakeNode(1), "Cone angle")->SetValue(9.0f);
    EXPECT_EQ(LightProperty(light, "Fog")->AsDouble(), 7.0);
    EXPECT_EQ(LightProperty(light, "Cone angle")->AsDouble(), 45.0);

    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()), before);
    EXPECT_EQ(RootChannels(node->GetTakeNode(1)), before);
    // Unattached, the getters answer from the properties.
    EXPECT_EQ(light->GetDefaultFog(), 7.0);
}

TEST_F(Lights, AssignmentCopiesTypeFlagsFileNameAndTheAnimatedValues)
{
    YRyxNode* node = MakeNode();
    YRyxLight* source = manager.CreateYRyxLight();
    YRyxLight* copy = manager.CreateYRyxLight();
    // Only the target is attached. The values therefore start in the source's properties and have
    // to reach the target's curves as well as its properties.
    node->SetNodeAttribute(copy);
    source->SetLightType(YRyxLight::eSpot);
    // Each of the four flags is set to the opposite of its default, so one left out of the
    // assignment is noticed.
    source->SetCastLight(false);
    source->SetGroundProjection(false);
    source->SetVolumetricProjection(false);
    source->SetFrontVolumetricProjection(true);
    source->SetDefaultIntensity(5.0);
    source->SetDefaultColor(YRyxColor(0, 0, 0));
    EXPECT_TRUE(source->SetFileName("gobo.tif"));

    *copy = *source;
    EXPECT_EQ(copy->GetLightType(), YRyxLight::eSpot);
    EXPECT_FALSE(copy->GetCastLight());
    EXPECT_FALSE(copy->GetGroundProjection());
    EXPECT_FALSE(copy->GetVolumetricProjection());
    EXPECT_TRUE(copy->GetFrontVolumetricProjection());
    EXPECT_STREQ(copy->GetFileName(), "gobo.tif");
    // The animated values reach the attached copy's curves and properties.
    EXPECT_EQ(copy->GetDefaultIntensity(), 5.0);
    EXPECT_EQ(LightProperty(copy, "Intensity")->AsDouble(), 5.0);
    EXPECT_EQ(CurveAt(node->GetDefaultTakeNode(), "Color/X")->GetValue(), 0.0f);

    // Null clears the file name, and the getter goes back to returning null.
    EXPECT_TRUE(copy->SetFileName(nullptr));
    EXPECT_EQ(copy->GetFileName(), nullptr);
    EXPECT_STREQ(LightProperty(copy, "LightType")->AsString(), "Spot Light");
}

// A setter notifies listeners in the middle of its work, and a listener may destroy the node the
// light sits on. After that the setter must not touch the node or its curves again.
TEST_F(Lights, ListenerMayDestroyTheNodeWhileADefaultIsWritten)
{
    YRyxNode* node = MakeNode();
    YRyxLight* light = manager.CreateYRyxLight();
    node->SetNodeAttribute(light);
    DataListener listener;
    light->GetPropertyHandler()->RegisterNotify(&listener);
    listener.onNotify = [&] { manager.DestroyYRyxNode(node, true); };
    light->SetDefaultColor(YRyxColor(0.5, 0.5, 0.5));
    // This was the only node, so a count of 0 also proves that the listener was called.
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Camera switchers

TEST_F(CameraSwitchers, NamesAppendAndAssignmentAddsToThem)
{
    YRyxCameraSwitcher* switcher = manager.CreateYRyxCameraSwitcher();
    EXPECT_EQ(switcher->AddCameraName("Producer Front"), 0);
    EXPECT_EQ(switcher->AddCameraName("Shot"), 1);
    EXPECT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(1), "Shot");
    EXPECT_EQ(switcher->GetCameraName(2), nullptr);
    // The index is unsigned. UINT_MAX would become -1 if it were turned into an int, and a check
    // against the upper limit alone would then let it through.
    EXPECT_EQ(switcher->GetCameraName(UINT_MAX), nullptr);

    YRyxCameraSwitcher* other = manager.CreateYRyxCameraSwitcher();
    // A name already in the target, to show that assignment keeps it in front and appends the
    // source's two names.
    other->AddCameraName("C");
    *other = *switcher;
    ASSERT_EQ(other->GetCameraNameCount(), 3);
    EXPECT_STREQ(other->GetCameraName(0), "C");
    EXPECT_STREQ(other->GetCameraName(1), "Producer Front");
    EXPECT_STREQ(other->GetCameraName(2), "Shot");
    *other = *other;
    // Self-assignment doubles the three names to six. The copy has to fix its count before it
    // starts, since the list it reads grows while names are added.
    EXPECT_EQ(other->GetCameraNameCount(), 6);
    EXPECT_STREQ(other->GetCameraName(5), "Shot");

    EXPECT_EQ(switcher->GetAttributeType(), YRyxNodeAttribute::eCameraSwitcher);
    EXPECT_EQ(std::string(switcher->GetTypeName()), "");
    EXPECT_TRUE(TypeFlagsOf(switcher).empty());
    YArrayTemplate<YProperty*> list;
    switcher->FillPropertyList(&list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CameraSwitchers, CameraIndexChannelInEveryTakeReadTruncated)
{
    YRyxCameraSwitcher* switcher = manager.CreateYRyxCameraSwitcher();
    // Unattached: nothing to set, 0 read.
    switcher->SetDefaultCameraIndex(4);
    // Without a node there is no curve to hold the index, and the 4 is not kept for later: after
    // attaching, the index reads 1.
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 0);

    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    const std::vector<std::string> before = RootChannels(node->GetDefaultTakeNode());
    node->SetNodeAttribute(switcher);
    EXPECT_EQ(node->GetCameraSwitcher(), switcher);
    for (int take = 0; take < 2; ++take)
    {
        YFCurve* curve = node->GetTakeNode(take)->GetCameraIndex();
        ASSERT_NE(curve, nullptr);
        // Every take gets its own curve, starting at 1.
        EXPECT_EQ(curve->GetValue(), 1.0f);
    }
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 1);
    switcher->SetDefaultCameraIndex(3);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 3);
    // The setter writes to the default take only, so the other take keeps its starting value.
    EXPECT_EQ(node->GetTakeNode(1)->GetCameraIndex()->GetValue(), 1.0f);

    // Never checked against the names; truncated toward zero, and defined for any float.
    YFCurve* curve = node->GetDefaultTakeNode()->GetCameraIndex();
    struct Case
    {
        float value;
        int index;
    };
    // Converting a NaN or an out-of-range float to int is undefined in C++, so the getter has to
    // sort these out before it casts. NaN gives 0, 1e10 is above INT_MAX and stops there, and
    // negative infinity gives INT_MIN. Within range the fraction is dropped, so -2.7 gives -2 and
    // not -3.
    for (const Case& c : {Case{2.7f, 2}, Case{-0.5f, 0}, Case{-2.7f, -2}, Case{NAN, 0}, Case{1e10f, INT_MAX},
                          Case{-INFINITY, INT_MIN}})
    {
        curve->SetValue(c.value);
        EXPECT_EQ(switcher->GetDefaultCameraIndex(), c.index) << c.value;
    }

    node->SetNodeAttribute(nullptr);
    // Detaching removes the index channel from both takes.
    EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()), before);
    EXPECT_EQ(RootChannels(node->GetTakeNode(1)), before);
}

} // namespace
