// Cameras: the 65 properties in file order with their kinds and reset values, enumeration texts,
// channels and their default-take bindings, default-value pairs attached and not, background,
// assignment, the resolution, film-back, lens and clip-plane rules, listeners destroying the
// camera's node.
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/yarrayul.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yhandle.h"
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using Cameras = SceneTest;
using CameraLens = SceneTest;

// The lookup's result goes back unchecked, and most callers use it at once, so the name must match
// an entry of kCameraProperties letter for letter, spaces included, as in "2D Magnifier Zoom".
YProperty* CameraProperty(YRyxCamera* camera, const char* name)
{
    return camera->GetPropertyHandler()->FindPropertyByName(name);
}

// The path starts at the take's root and puts a slash before a child channel: "Roll" is a root
// channel's curve, "T/Z" the curve of a channel inside T. Each call looks the curve up afresh, so
// it finds one that replaced another since the last call.
YFCurve* DefaultCurve(YRyxNode* node, const char* path)
{
    return CurveAt(node->GetDefaultTakeNode(), path);
}

// Data type null for a static property; colours are checked apart (value unused).
struct PropertyEntry
{
    // Compared with the property at the same index of the camera's list, so moving an entry fails
    // the test just as a wrong spelling does.
    const char* name;
    // Does two jobs: whether it is null says if the property must be animatable and carry the
    // animated flag, and when not null it is the exact name the data type must answer.
    const char* dataType;
    yPropertyType type;
    // Read back through AsDouble whatever the type, so a bool is 0 or 1 and an enumeration is its
    // index: 4 for FilmFormatIndex is the text "35mm TV Projection".
    double value;
};

// The order of the entries is itself under test. Twelve of them name a data type, a count that the
// test of shared descriptions repeats, so an entry that gains or loses its data type needs that
// number changed too. The film size 0.816 by 0.612 is that of film format 4, so the reset format
// and size agree.
const PropertyEntry kCameraProperties[] = {
    {"Roll", "Roll", ePropertyDouble, 0},
    {"FieldOfView", "FieldOfView", ePropertyDouble, 40},
    {"FieldOfViewX", "FieldOfView", ePropertyDouble, 1},
    {"FieldOfViewY", "FieldOfView", ePropertyDouble, 1},
    {"OpticalCenterX", "Real", ePropertyDouble, 0},
    {"OpticalCenterY", "Real", ePropertyDouble, 0},
    {"BackgroundColor", "Color", ePropertyColorRGB, 0},
    {"TurnTable", "Real", ePropertyDouble, 0},
    {"DisplayTurnTableIcon", nullptr, ePropertyBool, 1},
    {"Motion Blur Intensity", "Real", ePropertyDouble, 1},
    {"UseMotionBlur", nullptr, ePropertyBool, 0},
    {"UseRealTimeMotionBlur", nullptr, ePropertyBool, 1},
    {"FocalLength", nullptr, ePropertyDouble, 35},
    {"ResolutionMode", nullptr, ePropertyEnum, 0},
    {"ApertureMode", nullptr, ePropertyEnum, 2},
    {"CameraFormat", nullptr, ePropertyEnum, 0},
    {"AspectW", nullptr, ePropertyDouble, 320},
    {"AspectH", nullptr, ePropertyDouble, 200},
    {"PixelAspectRatio", nullptr, ePropertyDouble, 1},
    {"UseFrameColor", nullptr, ePropertyBool, 0},
    {"FrameColor", nullptr, ePropertyColorRGB, 0},
    {"ShowName", nullptr, ePropertyBool, 1},
    {"ShowGrid", nullptr, ePropertyBool, 1},
    {"ShowOpticalCenter", nullptr, ePropertyBool, 0},
    {"ShowAzimut", nullptr, ePropertyBool, 1},
    {"ShowTimeCode", nullptr, ePropertyBool, 0},
    {"NearPlane", nullptr, ePropertyDouble, 10},
    {"FarPlane", nullptr, ePropertyDouble, 4000},
    {"FilmWidth", nullptr, ePropertyDouble, 0.816},
    {"FilmHeight", nullptr, ePropertyDouble, 0.612},
    {"FilmAspectRatio", nullptr, ePropertyDouble, 0.816 / 0.612},
    {"FilmSqueezeRatio", nullptr, ePropertyDouble, 1},
    {"FilmFormatIndex", nullptr, ePropertyEnum, 4},
    {"ViewFrustum", nullptr, ePropertyBool, 1},
    {"ViewFrustumNearFarPlane", nullptr, ePropertyBool, 0},
    {"ViewFrustumBackPlaneMode", nullptr, ePropertyEnum, 2},
    {"BackPlaneDistance", nullptr, ePropertyDouble, 100},
    {"BackPlaneDistanceMode", nullptr, ePropertyEnum, 0},
    {"ViewCameraToLookAt", nullptr, ePropertyBool, 1},
    {"LockMode", nullptr, ePropertyBool, 0},
    {"LockInterestNavigation", nullptr, ePropertyBool, 0},
    {"FitImage", nullptr, ePropertyBool, 0},
    {"Crop", nullptr, ePropertyBool, 0},
    {"Center", nullptr, ePropertyBool, 1},
    {"KeepRatio", nullptr, ePropertyBool, 1},
    {"BackgroundMode", nullptr, ePropertyEnum, 0},
    {"BackgroundAlphaTreshold", nullptr, ePropertyDouble, 0.5},
    {"ForegroundTransparent", nullptr, ePropertyBool, 1},
    {"DisplaySafeArea", nullptr, ePropertyBool, 0},
    {"SafeAreaDisplayStyle", nullptr, ePropertyEnum, 1},
    {"SafeAreaAspectRatio", nullptr, ePropertyDouble, 1.33333333333333},
    {"Use2DMagnifierZoom", nullptr, ePropertyBool, 0},
    {"2D Magnifier Zoom", "Real", ePropertyDouble, 100},
    {"2D Magnifier X", "Real", ePropertyDouble, 50},
    {"2D Magnifier Y", "Real", ePropertyDouble, 50},
    {"CameraProjectionType", nullptr, ePropertyEnum, 0},
    {"UseRealTimeDOFAndAA", nullptr, ePropertyBool, 0},
    {"UseDepthOfField", nullptr, ePropertyBool, 0},
    {"FocusSource", nullptr, ePropertyEnum, 0},
    {"FocusAngle", nullptr, ePropertyDouble, 3.5},
    {"FocusDistance", nullptr, ePropertyDouble, 200},
    {"UseAntialiasing", nullptr, ePropertyBool, 0},
    {"AntialiasingIntensity", nullptr, ePropertyDouble, 0.77777},
    {"UseAccumulationBuffer", nullptr, ePropertyBool, 0},
    {"FrameSamplingCount", nullptr, ePropertyInt, 7},
};

// Walks the camera's own list beside the table, index by index, then checks the settings that have
// no entry in the table through their getters.
TEST_F(Cameras, PropertyListHoldsTheSixtyFiveInFileOrderWithKindsAndResetValues)
{
    YRyxCamera* camera = manager.CreateYRyxCamera();
    YArrayTemplate<YProperty*> list;
    camera->FillPropertyList(&list);
    constexpr int kCount = int(sizeof(kCameraProperties) / sizeof(kCameraProperties[0]));
    // Stops the build when the table grows or shrinks without this number, before the list made at
    // run time is compared with it.
    static_assert(kCount == 65);
    // Has to end the test on a mismatch, because the loop below indexes the list up to the table's
    // length.
    ASSERT_EQ(list.GetCount(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const PropertyEntry& entry = kCameraProperties[i];
        YProperty* property = list[i];
        SCOPED_TRACE(entry.name);
        EXPECT_STREQ(property->GetPropertyName(), entry.name);
        EXPECT_EQ(property->GetPropertyType(), entry.type);
        const bool animated = entry.dataType != nullptr;
        EXPECT_EQ(property->IsAnimatable(), animated);
        // The whole flag word is compared, so a static property must have no flag set and an
        // animated one no flag besides the animated one.
        EXPECT_EQ(property->GetPropertyFlag(), animated ? uint32_t(ePropertyFlagAnimated) : 0u);
        if (animated) { EXPECT_STREQ(property->GetPropertyDataType()->GetName(), entry.dataType); }
        // A colour has no single number to hold against the table's value, so the two colour
        // entries are skipped here and read through GetBackgroundColor and GetFrameColor after the
        // loop.
        if (entry.type != ePropertyColorRGB) { EXPECT_DOUBLE_EQ(property->AsDouble(), entry.value); }
    }
    EXPECT_EQ(camera->GetBackgroundColor(), YRyxColor(0, 0, 0, 1));
    EXPECT_EQ(camera->GetFrameColor(), YRyxColor(0.3, 0.3, 0.3, 1));
    EXPECT_EQ(camera->GetUpVector()[1], 1.0);
    EXPECT_EQ(camera->GetDefaultCameraInterestPosition()[3], 1.0);
    EXPECT_TRUE(camera->GetShowInfoOnMoving());
    EXPECT_EQ(camera->GetAudioColor(), YRyxColor(0, 1, 0, 1));
    EXPECT_EQ(camera->GetSamplingType(), 1);
    EXPECT_EQ(camera->GetAntialiasingMethod(), 0);
    EXPECT_EQ(camera->GetBackgroundFileName(), nullptr);
    EXPECT_EQ(camera->GetAttributeType(), YRyxNodeAttribute::eCamera);
    EXPECT_EQ(std::string(camera->GetTypeName()), "Camera");
    EXPECT_EQ(TypeFlagsOf(camera), (std::vector<std::string>{"Camera"}));
}

// Made without a camera, the object already has its 65 properties but not the camera's reset
// values: the near plane is 0 where a camera's is 10, and the frame colour's red is 0 where a
// camera's is 0.3. Code that makes one by itself must not count on the values of
// kCameraProperties.
TEST_F(Cameras, PropertyObjectAloneIsZeroedAndAnswersItsClass)
{
    YRyxCameraProperties* properties = new YRyxCameraProperties;
    EXPECT_EQ(properties->NearPlane.Value(), 0.0);
    EXPECT_EQ(properties->FrameColor.Value().R, 0.0);
    EXPECT_EQ(properties->FrameColor.Value().W, 1.0);
    EXPECT_EQ(properties->GetPropertyCount(), 65);
    // The class test answers yes for the object's own class and for its bases, and no for
    // YRyxNodeProperties, which is a property class of another kind.
    EXPECT_TRUE(properties->Is(YRyxCameraProperties::ClassId));
    EXPECT_TRUE(properties->Is(YObject::ClassId));
    EXPECT_TRUE(properties->Is(YPlug::ClassId));
    EXPECT_FALSE(properties->Is(YRyxNodeProperties::ClassId));
    EXPECT_STREQ(properties->GetClassIdName(), "YRyxCameraProperties");
    properties->Destroy(0);
}

// A camera's property object and properties take their handle slots at once: each handle names its
// plug while the camera lives and reads null once it is gone, and a camera made again reuses the
// slots given back, so that making cameras over and over takes no more slot blocks.
TEST_F(Cameras, HandlesOfACameraReadNullOnceItGoesAndItsSlotsAreReused)
{
    // Taken before the first camera, since other plugs may be alive already; each round must come
    // back to exactly this number.
    const int livePlugs = HdlGetLivePlugCount();
    int blocks = 0;
    // Each round holds 66 handles, one for the property object and one for each of its 65
    // properties. Without reuse, 200 rounds would use up 13,200 slots, which would show in the
    // block count.
    for (int round = 0; round < 200; ++round)
    {
        YRyxCamera* camera = manager.CreateYRyxCamera();
        YRyxCameraProperties* handler = camera->GetPropertyHandler();
        ASSERT_EQ(handler->GetPropertyCount(), 65);
        // The property object goes in first, which is why property i is found at index i + 1
        // below.
        std::vector<HdlYPlug> handles{HdlYPlug(handler)};
        for (int i = 0; i < handler->GetPropertyCount(); ++i)
            handles.emplace_back(handler->GetProperty(i));
        EXPECT_EQ(handles[0].GetPlug(), handler);
        for (int i = 0; i < handler->GetPropertyCount(); ++i)
            ASSERT_EQ(handles[std::size_t(i) + 1].GetPlug(), handler->GetProperty(i)) << i;
        // The camera goes while the handles are still held, so that they can be seen turning null
        // instead of keeping the old addresses.
        ASSERT_TRUE(manager.DestroyYRyxNodeAttribute(camera));
        for (std::size_t i = 0; i < handles.size(); ++i)
            ASSERT_EQ(handles[i].GetPlug(), nullptr) << i;
        EXPECT_EQ(HdlGetLivePlugCount(), livePlugs);
        // The first round may have to take new blocks, so the count is read at its end; the 199
        // rounds after it must manage with the slots that were given back.
        if (round == 0) blocks = GetGlobal_ObjectHdlManager()->GetBlockCount();
    }
    EXPECT_EQ(GetGlobal_ObjectHdlManager()->GetBlockCount(), blocks);
}

// Cameras' animated properties read the first camera's descriptions, and each is the twin of a
// property made from its data type: same holder, description, flags and value; a change to one
// camera's takes a copy for that camera alone.
TEST_F(Cameras, AnimatedPropertiesShareOneDescriptionAndAreTheTwinsOfOnesMadeByType)
{
    // Two cameras are needed: the second one's descriptions are compared by address with those of
    // the first, and by content with properties made one at a time on a plain object.
    YRyxCamera* first = manager.CreateYRyxCamera();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    YObject* byType = new YObject;
    int animated = 0;
    for (const PropertyEntry& entry : kCameraProperties)
    {
        if (!entry.dataType) continue;
        SCOPED_TRACE(entry.name);
        ++animated;
        YProperty* mine = CameraProperty(camera, entry.name);
        YProperty* theirs = CameraProperty(first, entry.name);
        YProperty* made = YRyxAddAnimatedProperty(byType, entry.name, entry.dataType);
        ASSERT_TRUE(mine && theirs && made);
        // Read through the const overload on purpose. The rename further down goes through the
        // other one and leaves the camera with a description of its own, so reading that way here
        // could end the very sharing that is being checked.
        const YPropertyInfo& info = *std::as_const(*mine).GetPropertyInfo();
        const YPropertyInfo& model = *std::as_const(*made).GetPropertyInfo();
        // Compares addresses, not contents: both cameras must point at one and the same
        // description, while the property made by type has one that is not shared.
        EXPECT_EQ(&info, std::as_const(*theirs).GetPropertyInfo());
        EXPECT_TRUE(info.IsShared());
        EXPECT_FALSE(model.IsShared());
        EXPECT_EQ(typeid(*mine), typeid(*made));
        EXPECT_EQ(info.mFlags, model.mFlags);
        EXPECT_STREQ(info.mName, model.mName);
        // For the label it is enough that both have one or both lack one; the texts are not
        // compared.
        EXPECT_EQ(info.mLabel == nullptr, model.mLabel == nullptr);
        EXPECT_EQ(info.mDataType, model.mDataType);
        EXPECT_EQ(info.mType, model.mType);
        EXPECT_EQ(info.mMin, model.mMin);
        EXPECT_EQ(info.mMax, model.mMax);
        EXPECT_TRUE(info.mGetter == model.mGetter && info.mSetter == model.mSetter);
        EXPECT_EQ(info.mEnumStringList, model.mEnumStringList);
        EXPECT_TRUE(info.mAsStringFunc == model.mAsStringFunc);
        EXPECT_EQ(info.mPropertyId, model.mPropertyId);
        EXPECT_EQ(mine->GetPropertyFlag(), made->GetPropertyFlag());
        EXPECT_EQ(mine->IsDynamic(), made->IsDynamic());
        EXPECT_EQ(mine->GetOwnerObject(), static_cast<YObject*>(camera->GetPropertyHandler()));
        // Leaves out BackgroundColor, the one animated entry that is not a double. The value is
        // read from the first camera, which must still hold its reset values after the second was
        // made.
        if (entry.type == ePropertyDouble)
        {
            EXPECT_EQ(theirs->AsDouble(), entry.value);
        }
    }
    // Guards against a loop that skips entries: with too few data types in the table the checks
    // above would pass without having looked at everything.
    EXPECT_EQ(animated, 12);
    // A rename takes a copy: the other camera keeps the name.
    YProperty* roll = CameraProperty(camera, "Roll");
    // Asking for the description without const is what gives this camera its own copy, so the new
    // name stays away from the first camera, and a camera made afterwards still finds its Roll at
    // 0.
    roll->GetPropertyInfo()->SetAllocatedName("Banking");
    EXPECT_STREQ(roll->GetPropertyName(), "Banking");
    EXPECT_FALSE(std::as_const(*roll).GetPropertyInfo()->IsShared());
    EXPECT_STREQ(CameraProperty(first, "Roll")->GetPropertyName(), "Roll");
    EXPECT_EQ(manager.CreateYRyxCamera()->GetRoll(), 0.0);
    byType->Destroy(0);
}

// Asks for the text of each index in turn, then for the index just past the last text and for -1,
// which must both give null instead of a neighbouring text.
TEST_F(Cameras, EnumerationTextsAndNullOutsideThem)
{
    struct Case
    {
        const char* property;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"ResolutionMode",
         {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width Resolution",
          "Fixed Height Resolution"}},
        {"ApertureMode", {"Horizontal & Vertical", "Horizontal", "Vertical"}},
        {"CameraFormat",
         {"Custom", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640x480", "320x200", "320x240", nullptr,
          "Full Screen"}},
        {"FilmFormatIndex",
         {"Custom", "16mm Theatrical", "Super 16mm", "35mm Academy", "35mm TV Projection",
          "35mm Full Aperture", "35mm 1.85 Projection", "35mm Anamorphic", "70mm Projection", "VistaVision",
          "Dynavision", "Imax"}},
        {"ViewFrustumBackPlaneMode", {"Disabled", "Always", "When Media"}},
        {"BackPlaneDistanceMode", {"Relative to Interest", "Relative to Camera"}},
        {"BackgroundMode", {"Background", "Foreground", "Background & Forground"}},
        {"SafeAreaDisplayStyle", {"Round Safe Area", "Square Safe Area"}},
        {"CameraProjectionType", {"Perspective", "Orthographic"}},
        {"FocusSource", {"Camera Interest", "Specific Distance"}},
    };
    YRyxCamera* camera = manager.CreateYRyxCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        YProperty* property = CameraProperty(camera, c.property);
        const int count = int(c.texts.size());
        for (int value = 0; value < count; ++value)
        {
            // CameraFormat has a gap at index 9, between "320x240" at 8 and "Full Screen" at 10.
            // The gap has to answer null without shifting the texts after it, since the index is
            // the stored value.
            if (c.texts[value])
                EXPECT_STREQ(property->GetValueAsString(value), c.texts[value]);
            else
                EXPECT_EQ(property->GetValueAsString(value), nullptr);
        }
        EXPECT_EQ(property->GetValueAsString(count), nullptr);
        EXPECT_EQ(property->GetValueAsString(-1), nullptr);
    }
    // With no argument the text is that of the current value, here the reset value 4.
    EXPECT_EQ(std::string(CameraProperty(camera, "FilmFormatIndex")->AsString()), "35mm TV Projection");
}

// Without a node there are no curves, so the default-value pairs read and write the properties
// themselves and a value keeps its double precision: 40.1 comes back as 40.1, where an attached
// camera gives back the nearest float.
TEST_F(Cameras, UnattachedDefaultsAreThePropertiesAndThePositionIsZero)
{
    YRyxCamera* camera = manager.CreateYRyxCamera();
    EXPECT_EQ(camera->GetDefaultFieldOfView(), 40.0);
    // The position belongs to the node, so without one the write is dropped. Reading then gives
    // zero in all four members, the last included, although 1 was passed for it.
    camera->SetPosition(YRyxVector4(1, 2, 3, 1));
    const YRyxVector4 position = camera->GetPosition();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(position[i], 0.0);
    camera->SetDefaultFieldOfView(40.1);
    EXPECT_EQ(CameraProperty(camera, "FieldOfView")->AsDouble(), 40.1);
    camera->SetDefaultRoll(12.5);
    EXPECT_EQ(camera->GetRoll(), 12.5);
    EXPECT_EQ(camera->GetDefaultRoll(), 12.5);
    // Red, green and blue are kept but the alpha is not: 0.1 goes in and 1.0 comes out.
    camera->SetDefaultBackgroundColor(YRyxColor(0.25, 0.5, 0.75, 0.1));
    EXPECT_EQ(camera->GetDefaultBackgroundColor(), YRyxColor(0.25, 0.5, 0.75, 1.0));
    // No node to connect to.
    YRyxTexture* texture = manager.CreateYRyxTexture("Sky");
    camera->SetBackgroundTexture(texture);
    EXPECT_EQ(texture->GetPropertyHandler()->GetDstCount(), 0);
}

// Follows the values both ways: the attachment gives the curves their starting values and the
// bindings bring these to the properties, then a curve set by hand changes its property, and a
// setter of the camera reaches the curve.
TEST_F(Cameras, AttachingAddsTheChannelsWithValuesColoursAndBindings)
{
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    // Set before the attachment to show that it does not last: the new background curves stand at
    // 0, and through their bindings the property ends up black.
    camera->SetDefaultBackgroundColor(YRyxColor(0.5, 0.5, 0.5));
    node->SetNodeAttribute(camera);
    EXPECT_EQ(node->GetCamera(), camera);
    EXPECT_EQ(node->GetLight(), nullptr);
    EXPECT_EQ(node->GetCameraSwitcher(), nullptr);

    YRyxTakeNode* take = node->GetDefaultTakeNode();
    const std::vector<std::string> channels = RootChannels(take);
    // The camera's eight channels are added after those the node has of its own, so they are taken
    // from the end of the list, which keeps this check free of the node's own channels.
    const std::vector<std::string> cameraChannels(channels.end() - 8, channels.end());
    EXPECT_EQ(cameraChannels,
              (std::vector<std::string>{"FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX",
                                        "OpticalCenterY", "Roll", "TurnTable", "BackgroundColor (Color)"}));
    struct Case
    {
        const char* path;
        float value;
        float color[3];
    };
    // The background curves are new when read for the default take, so they stay 0.
    const Case cases[] = {
        {"FieldOfView", 25.115f, {0.55f, 0.55f, 0.81f}}, {"FieldOfViewX", 40.0f, {0.06f, 0.06f, 0.94f}},
        {"FieldOfViewY", 40.0f, {0.04f, 0.04f, 0.4f}},   {"OpticalCenterX", 0.0f, {0.5f, 0.88f, 0.73f}},
        {"OpticalCenterY", 0.0f, {0.13f, 0.56f, 0.34f}}, {"Roll", 0.0f, {0.13f, 0.18f, 0.4f}},
        {"TurnTable", 0.0f, {0.4f, 0.13f, 0.18f}},       {"BackgroundColor (Color)/X", 0.0f, {1, 0, 0}},
        {"BackgroundColor (Color)/Y", 0.0f, {0, 1, 0}},  {"BackgroundColor (Color)/Z", 0.0f, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        YFCurve* curve = CurveAt(take, c.path);
        ASSERT_NE(curve, nullptr);
        // Compared exactly, so the table must hold float values: 25.115f is what the curve stores,
        // and the double 25.115 would not be equal to it.
        EXPECT_EQ(curve->GetValue(), c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(curve->GetColor()[i], c.color[i]);
    }
    // The property got its value from the curve, so it holds the float widened to double instead
    // of 25.115. The attachment also overwrites the reset values: FieldOfView goes from 40 to this
    // one, and FieldOfViewX and FieldOfViewY go from 1 to 40.
    EXPECT_EQ(camera->GetDefaultFieldOfView(), double(25.115f));
    EXPECT_EQ(CameraProperty(camera, "FieldOfView")->AsDouble(), double(25.115f));
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewX")->AsDouble(), 40.0);
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewY")->AsDouble(), 40.0);
    EXPECT_EQ(CameraProperty(camera, "OpticalCenterX")->AsDouble(), 0.0);
    EXPECT_EQ(camera->GetBackgroundColor(), YRyxColor(0, 0, 0));

    // Default-take curves write into their properties; other properties stay.
    DefaultCurve(node, "FieldOfViewX")->SetValue(33.0f);
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewX")->AsDouble(), 33.0);
    EXPECT_EQ(CameraProperty(camera, "FieldOfView")->AsDouble(), double(25.115f));
    // Each of the three child curves writes one member: Y changes the green and leaves red and
    // blue at 0.
    DefaultCurve(node, "BackgroundColor (Color)/Y")->SetValue(0.5f);
    EXPECT_EQ(camera->GetBackgroundColor(), YRyxColor(0, 0.5, 0));

    // Written property first, then the curve, whose callback leaves the narrowed value.
    camera->SetDefaultFieldOfView(40.1);
    EXPECT_EQ(DefaultCurve(node, "FieldOfView")->GetValue(), 40.1f);
    EXPECT_EQ(CameraProperty(camera, "FieldOfView")->AsDouble(), double(40.1f));
    // On an attached camera the plain setter reaches the curves as well, so the default colour
    // reads back with each member narrowed to float.
    camera->SetBackgroundColor(YRyxColor(0.2, 0.4, 0.6));
    EXPECT_EQ(DefaultCurve(node, "BackgroundColor (Color)/Z")->GetValue(), 0.6f);
    EXPECT_EQ(camera->GetDefaultBackgroundColor(), YRyxColor(0.2f, 0.4f, 0.6f));
}

// Channels a take holds already are kept where they are (one without a curve gets one, a curve
// there stays) and bound; only the missing ones are added, after them.
TEST_F(Cameras, AttachingKeepsTheChannelsATakeHoldsAlready)
{
    YRyxNode* node = MakeNode();
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    YFCurveNode* root = take->GetYFCurveNode();
    // The last argument decides whether the channel gets a curve. Roll starts here without one, so
    // the attachment has to supply it, while the green child below starts with a curve that must
    // survive.
    YFCurveNode* roll = root->FindOrCreate("Roll", false);
    YFCurveNode* background = root->FindOrCreate("BackgroundColor (Color)", false);
    YFCurveNode* green = background->FindOrCreate("Y", true);
    YFCurve* greenCurve = green->FCurveGet();
    // Taken after the two channels were made by hand, so it lists Roll and the background where
    // they stand now; the six names appended next are the ones the attachment has to add, in its
    // own order.
    std::vector<std::string> expected = RootChannels(take);
    for (const char* added : {"FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY",
                              "TurnTable"})
        expected.push_back(added);

    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    EXPECT_EQ(RootChannels(take), expected);
    EXPECT_EQ(root->Get(root->Find("Roll")), roll);
    ASSERT_NE(roll->FCurveGet(), nullptr);
    EXPECT_EQ(root->Get(root->Find("BackgroundColor (Color)")), background);
    // Y was there first and stays at index 0, and the missing X and Z follow it. The children are
    // therefore not in X, Y, Z order, and code that reads this colour must find them by name.
    ASSERT_EQ(background->GetCount(), 3);
    EXPECT_EQ(background->Get(0), green);
    EXPECT_STREQ(background->Get(1)->GetName(), "X");
    EXPECT_STREQ(background->Get(2)->GetName(), "Z");
    EXPECT_EQ(green->FCurveGet(), greenCurve);
    // Shows that both kinds of channel were bound: Roll, whose curve the attachment made, and then
    // the green child, whose curve was there before.
    roll->FCurveGet()->SetValue(7.0f);
    EXPECT_EQ(CameraProperty(camera, "Roll")->AsDouble(), 7.0);
    green->FCurveGet()->SetValue(0.5f);
    EXPECT_EQ(camera->GetBackgroundColor().mGreen, 0.5);
}

// Channels go into each take of the node, but a binding to the properties needs the take's name to
// be "Default", compared without regard to case.
TEST_F(Cameras, OnlyTheTakeNamedDefaultInAnyCaseIsBound)
{
    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    // Every take has the channels; the later take starts like the default one.
    YRyxTakeNode* walk = node->GetTakeNode(1);
    ASSERT_NE(CurveAt(walk, "BackgroundColor (Color)/Z"), nullptr);
    // With 12 on its curve the property still reads 40, the value the default take gave it at the
    // attachment.
    CurveAt(walk, "FieldOfViewY")->SetValue(12.0f);
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewY")->AsDouble(), 40.0);

    // A take of the test's own, outside the node, so AddChannels and RemoveChannels have to be
    // called by hand. Its name differs from the default take's in case alone, and its curve does
    // reach the property.
    YRyxTakeNode capitals("DEFAULT");
    camera->AddChannels(&capitals);
    CurveAt(&capitals, "FieldOfViewY")->SetValue(13.0f);
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewY")->AsDouble(), 13.0);
    camera->RemoveChannels(&capitals);
    EXPECT_TRUE(RootChannels(&capitals).empty());
}

// A take given the channels later starts with the default background colour as read just before:
// the default take's curves, or with one of them missing the property (and the default take
// tells of the missing curve).
TEST_F(Cameras, ALaterTakeStartsWithTheDefaultBackgroundColour)
{
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    YRyxTakeNode* defaultTake = node->GetDefaultTakeNode();
    camera->SetDefaultBackgroundColor(YRyxColor(0.125, 0.25, 0.375));
    // Written straight into the property, which leaves the default take's curves as they were. The
    // curves now say 0.125, 0.25, 0.375 and the property 0.5, 0.625, 0.75, so a new take's colour
    // tells which of the two it came from. All these numbers are exact in float.
    YgeRGBVector other{0.5, 0.625, 0.75, 1.0};
    CameraProperty(camera, "BackgroundColor")->SetData(&other, 0, nullptr, nullptr);
    // Returns nothing because the ASSERT inside needs a void function; when it fails it leaves
    // this lambda alone, and the test goes on.
    const auto expectBackground = [&](YRyxTakeNode& take, const YRyxColor& expected)
    {
        camera->AddChannels(&take);
        const char* const paths[3] = {"BackgroundColor (Color)/X", "BackgroundColor (Color)/Y",
                                      "BackgroundColor (Color)/Z"};
        const double members[3] = {expected.mRed, expected.mGreen, expected.mBlue};
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_NE(CurveAt(&take, paths[k]), nullptr);
            EXPECT_EQ(CurveAt(&take, paths[k])->GetValue(), float(members[k])) << paths[k];
        }
    };
    YRyxTakeNode curves("Curves");
    const YRyxColor fromCurves = camera->GetDefaultBackgroundColor();
    EXPECT_EQ(fromCurves, YRyxColor(0.125, 0.25, 0.375));
    expectBackground(curves, fromCurves);
    // The value -1 means that no error has been told yet. It is checked here so that the error
    // seen at the end can be put down to the missing curve.
    EXPECT_EQ(defaultTake->GetLastErrorID(), -1);

    YFCurveNode* channel = defaultTake->GetYFCurveNode()->FindRecursive("BackgroundColor (Color)");
    ASSERT_NE(channel, nullptr);
    // One of the three curves is enough to lose the whole set: X and Y still hold 0.125 and 0.25,
    // but the next take must start with the property's complete colour and not with a mixture.
    channel->Delete(channel->Find("Z"));
    YRyxTakeNode property("Property");
    EXPECT_EQ(camera->GetBackgroundColor(), YRyxColor(0.5, 0.625, 0.75));
    expectBackground(property, camera->GetBackgroundColor());
    EXPECT_NE(defaultTake->GetLastErrorID(), -1);
    camera->RemoveChannels(&curves);
    camera->RemoveChannels(&property);
}

// A reset and a detachment treat the channels differently: the reset keeps them and sets Roll
// back, while the detachment takes the camera's channels out of both takes and leaves the node's
// own.
TEST_F(Cameras, DetachingRemovesEveryCameraChannelAndResetKeepsTheFieldOfViewCurves)
{
    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    const std::vector<std::string> before = RootChannels(node->GetDefaultTakeNode());
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);

    DefaultCurve(node, "Roll")->SetValue(5.0f);
    DefaultCurve(node, "FieldOfViewX")->SetValue(20.0f);
    // After this the curve and the property of FieldOfViewX no longer agree: the curve keeps the
    // 20 it was given, and the property goes back to its reset value 1. Roll is 0 again on its
    // curve.
    camera->Reset();
    EXPECT_EQ(DefaultCurve(node, "Roll")->GetValue(), 0.0f);
    EXPECT_EQ(DefaultCurve(node, "FieldOfViewX")->GetValue(), 20.0f);
    EXPECT_EQ(CameraProperty(camera, "FieldOfViewX")->AsDouble(), 1.0);

    // Takes the camera off without destroying it, so it can still be asked for its node
    // afterwards.
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()), before);
    EXPECT_EQ(RootChannels(node->GetTakeNode(1)), before);
    EXPECT_EQ(camera->GetNode(), nullptr);
}

TEST_F(Cameras, DisplayAndRenderSettingsKeepTheirEdges)
{
    YRyxCamera* camera = manager.CreateYRyxCamera();
    // Four bits are kept: 0x1F is 31 and comes back as 15, and 0x10 | 2 is 18 and comes back as 2.
    // The bits are stored as bool properties, and with 2 alone Center is on and FitImage off.
    camera->SetBackgroundPlacementOptions(0x1F);
    EXPECT_EQ(camera->GetBackgroundPlacementOptions(), 15u);
    camera->SetBackgroundPlacementOptions(0x10 | 2);
    EXPECT_EQ(camera->GetBackgroundPlacementOptions(), 2u);
    EXPECT_EQ(CameraProperty(camera, "Center")->AsInteger(), 1);
    EXPECT_EQ(CameraProperty(camera, "FitImage")->AsInteger(), 0);

    EXPECT_EQ(camera->GetRenderOptionsUsageTime(), YRyxCamera::eAtMinimum);
    camera->SetRenderOptionsUsageTime(YRyxCamera::eInteractive);
    // A number outside the enumeration is ignored and the earlier choice stays.
    camera->SetRenderOptionsUsageTime(YRyxCamera::ECameraRenderOptionsUsageTime(2));
    EXPECT_EQ(camera->GetRenderOptionsUsageTime(), YRyxCamera::eInteractive);

    // All four frame components in and out; the audio colour is clamped.
    camera->SetFrameColor(YRyxColor(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(camera->GetFrameColor(), YRyxColor(0.1, 0.2, 0.3, 0.4));
    // Each member is brought into the range 0 to 1 by itself: 2.0 becomes 1, -1.0 becomes 0, and
    // 0.5 passes unchanged.
    camera->SetAudioColor(YRyxColor(2.0, -1.0, 0.5));
    EXPECT_EQ(camera->GetAudioColor(), YRyxColor(1.0, 0.0, 0.5));
    camera->SetBackgroundMediaName("Clip");
    EXPECT_STREQ(camera->GetBackgroundMediaName(), "Clip");
    camera->SetBackgroundMediaName("");
    EXPECT_EQ(camera->GetBackgroundMediaName(), nullptr);
}

TEST_F(Cameras, AssignmentCopiesEveryListedSetting)
{
    YRyxCamera* source = manager.CreateYRyxCamera();
    YRyxCamera* copy = manager.CreateYRyxCamera();
    source->SetFocalLength(50.0);
    source->SetApertureFormat(YRyxCamera::eAperture35mmAnamorphic);
    // Written after the film format, because choosing a format sets this ratio too. The 9.0 does
    // not fit the film size of 0.864 by 0.732, so the copy can show it only if the ratio is copied
    // and not worked out again.
    CameraProperty(source, "FilmAspectRatio")->SetDouble(9.0);
    source->SetDefaultFieldOfView(70.0);
    CameraProperty(source, "SafeAreaAspectRatio")->SetDouble(2.0);
    source->SetRoll(15.0);
    source->SetBackgroundColor(YRyxColor(0.1, 0.2, 0.3));
    source->SetFrameColor(YRyxColor(0.4, 0.5, 0.6, 0.7));
    source->SetBackgroundFileName("sky.png");
    source->SetViewCameraInterest(false);
    source->SetSamplingType(YRyxCamera::ECameraSamplingType(4));

    *copy = *source;
    EXPECT_EQ(copy->GetFocalLength(), 50.0);
    EXPECT_EQ(copy->GetApertureFormat(), YRyxCamera::eAperture35mmAnamorphic);
    // The squeeze was not set by name: it came with the anamorphic film format, and the copy has
    // to carry it along.
    EXPECT_EQ(copy->GetSqueezeRatio(), 2.0);
    EXPECT_EQ(copy->GetRoll(), 15.0);
    EXPECT_EQ(copy->GetBackgroundColor(), YRyxColor(0.1, 0.2, 0.3));
    // Red, green and blue of the frame colour; the alpha stays.
    EXPECT_EQ(copy->GetFrameColor(), YRyxColor(0.4, 0.5, 0.6, 1.0));
    EXPECT_STREQ(copy->GetBackgroundFileName(), "sky.png");
    EXPECT_EQ(copy->GetSamplingType(), 4);
    EXPECT_EQ(CameraProperty(copy, "FilmAspectRatio")->AsDouble(), 9.0);
    // Neither camera has a node, so this default value is the property itself, and 70 comes over
    // without passing through a curve.
    EXPECT_EQ(copy->GetDefaultFieldOfView(), 70.0);
    EXPECT_EQ(CameraProperty(copy, "SafeAreaAspectRatio")->AsDouble(), 2.0);
    EXPECT_FALSE(copy->GetViewCameraInterest());
}

// The link runs from the texture's property object to that of the node, not to the camera's. A
// null texture adds no link, and giving the same texture twice still leaves one destination.
TEST_F(Cameras, BackgroundTextureConnectsToTheNodeOnce)
{
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    YRyxTexture* texture = manager.CreateYRyxTexture("Sky");
    camera->SetBackgroundTexture(nullptr);
    camera->SetBackgroundTexture(texture);
    camera->SetBackgroundTexture(texture);
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    EXPECT_TRUE(handler->IsConnectedSrc(texture->GetPropertyHandler()));
    EXPECT_EQ(texture->GetPropertyHandler()->GetDstCount(), 1);
}

TEST_F(Cameras, ListenersMayDestroyTheNodeWhileTheCameraWritesItsProperties)
{
    // While the channels are added: the first curve value reaches the properties.
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    DataListener listener;
    camera->GetPropertyHandler()->RegisterNotify(&listener);
    // A second notification would hand the freed node to the manager again, so once a listener has
    // destroyed the node, the camera has to notice and write nothing more.
    listener.onNotify = [&] { manager.DestroyYRyxNode(node, true); };
    node->SetNodeAttribute(camera);
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);

    // While a default value and the background colour are written.
    for (int step = 0; step < 3; ++step)
    {
        YRyxNode* other = MakeNode();
        YRyxCamera* attached = manager.CreateYRyxCamera();
        other->SetNodeAttribute(attached);
        DataListener destroyer;
        // Registered after the attachment, so that the first write it hears is the one made by the
        // step under test. Each step has a fresh node and camera, because the step destroys them.
        attached->GetPropertyHandler()->RegisterNotify(&destroyer);
        destroyer.onNotify = [&] { manager.DestroyYRyxNode(other, true); };
        if (step == 0) attached->SetDefaultFieldOfView(12.0);
        if (step == 1) attached->SetBackgroundColor(YRyxColor(0.5, 0.5, 0.5));
        if (step == 2) attached->Reset();
        EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
    }
}

// A listener that puts a new channel in place while the values are set gets that channel set: for a
// new camera and for a producer camera moved to a node of its own.
TEST_F(Cameras, AttachingSetsTheChannelsAListenerPutInPlaceMeanwhile)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* producerNode = scene->GetGlobalCameraSettings()->GetCameraProducerNode(YRyxGlobalCameraSettings::eTop);
    for (const bool producer : {false, true})
    {
        SCOPED_TRACE(producer ? "producer camera" : "new camera");
        YRyxNode* node = MakeNode(producer ? "Moved" : "New");
        YRyxCamera* camera = producer ? producerNode->GetCamera() : manager.CreateYRyxCamera();
        // Taken off the scene's node first, so that its channels there are removed before it is
        // attached to the new node.
        if (producer) producerNode->SetNodeAttribute(nullptr);
        YFCurve* replacement = nullptr;
        DataListener listener;
        listener.onNotify = [&]
        {
            YFCurveNode* root = node->GetDefaultTakeNode()->GetYFCurveNode();
            YFCurveNode* old = root->Get(root->Find("FieldOfViewX"));
            // Lets the exchange happen once, and waits until the channel is there: a notification
            // that comes before the channel finds nothing to replace.
            if (replacement || !old) return;
            // Made before the old one goes, so that it cannot take the old one's memory.
            replacement = root->CreateChild("FieldOfViewX", true)->FCurveGet();
            root->Delete(old);
        };
        camera->GetPropertyHandler()->RegisterNotify(&listener);
        node->SetNodeAttribute(camera);
        // The camera lives on after this round while the listener is a local of it, so it must be
        // unregistered before the round ends.
        camera->GetPropertyHandler()->RemoveNotify(&listener);
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(DefaultCurve(node, "FieldOfViewX"), replacement);
        // The value and the blue of the usual FieldOfViewX curve show that the attachment looked
        // at the channel now in place and did not write through a curve pointer it had kept, which
        // would be freed by now.
        EXPECT_EQ(replacement->GetValue(), 40.0f);
        EXPECT_EQ(replacement->GetColor()[2], 0.94f);
        // Puts the camera back on the node it was borrowed from.
        if (producer) producerNode->SetNodeAttribute(camera);
    }
}

// The camera stores no position of its own: reading and writing it go to the default translation
// of its node, so the curves under T follow, and two cameras share a position after an assignment
// because the second one's node is moved.
TEST_F(Cameras, PositionIsTheDefaultTranslationOfTheNode)
{
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    // Attaching leaves the node where it is; a reset moves it back.
    EXPECT_EQ(camera->GetPosition()[2], 0.0);
    camera->Reset();
    YRyxVector4 translation;
    node->GetDefaultT(translation);
    EXPECT_EQ(translation[2], -50.0);
    EXPECT_EQ(DefaultCurve(node, "T/Z")->GetValue(), -50.0f);
    camera->SetPosition(YRyxVector4(1.0, 2.0, 3.0, 1.0));
    const YRyxVector4 position = camera->GetPosition();
    EXPECT_EQ(position[0], 1.0);
    EXPECT_EQ(position[1], 2.0);
    EXPECT_EQ(position[2], 3.0);

    // Assignment carries the position to the other camera's node.
    YRyxNode* other = MakeNode("Other");
    YRyxCamera* copy = manager.CreateYRyxCamera();
    other->SetNodeAttribute(copy);
    *copy = *camera;
    other->GetDefaultT(translation);
    EXPECT_EQ(translation[1], 2.0);
    EXPECT_EQ(DefaultCurve(other, "T/Y")->GetValue(), 2.0f);
}

// Destroying an attached camera differs from taking it off with SetNodeAttribute: its channels
// stay in the take. Setting their curves must then change the curve alone and not reach for the
// properties that are gone.
TEST_F(Cameras, CurvesOutliveADestroyedCameraWithoutWritingIntoIt)
{
    YRyxNode* node = MakeNode();
    YRyxCamera* camera = manager.CreateYRyxCamera();
    node->SetNodeAttribute(camera);
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(camera));
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    // The channels stay in the take; their bindings lead nowhere now.
    YFCurve* fieldOfView = DefaultCurve(node, "FieldOfView");
    ASSERT_NE(fieldOfView, nullptr);
    fieldOfView->SetValue(10.0f);
    DefaultCurve(node, "BackgroundColor (Color)/X")->SetValue(0.5f);
    EXPECT_EQ(fieldOfView->GetValue(), 10.0f);
}

// ---------------------------------------------------------------------------------------------
// Resolution, film back, lens and clip planes

TEST_F(CameraLens, AngleOfViewAndFocalLengthFollowTheApertureMode)
{
    YRyxCamera* camera = manager.CreateYRyxCamera();
    // The reset aperture mode is vertical, so the film height counts: 0.612 inches times 25.4 is
    // 15.5448 mm, and with a focal length of 35 the angle is twice the arctangent of 15.5448 / 70,
    // about 25.04 degrees.
    EXPECT_NEAR(camera->GetAngleOfView(), 25.0408, 5e-5);
    camera->SetAngleOfView(40.0);
    EXPECT_NEAR(camera->GetFocalLength(), 21.3545, 5e-5);
    EXPECT_NEAR(camera->GetAngleOfView(), 40.0, 1e-12);
    camera->SetApertureMode(YRyxCamera::eHorizontalAndVertical);
    camera->SetAngleOfView(40.0);
    // In this mode the film width is used: 0.816 inches is 20.7264 mm, and half of it divided by
    // the tangent of 20 degrees gives 28.4727. Dividing the angle by 360 both halves it and turns
    // it into radians.
    EXPECT_NEAR(camera->GetFocalLength(), 0.816 * 25.4 / std::tan(40.0 * M_PI / 360.0) * 0.5, 1e-12);
    EXPECT_NEAR(camera->GetFocalLength(), 28.4727, 5e-5);
    // The squeeze widens the film in any mode but vertical.
    camera->SetSqueezeRatio(2.0);
    // The tolerance is wider here because the expected angle is worked out from the focal length
    // rounded to 28.4727.
    EXPECT_NEAR(camera->GetAngleOfView(), 2.0 * std::atan(0.816 * 25.4 * 2.0 / 28.4727 * 0.5) * 180.0 / M_PI,
                1e-3);

    struct Case
    {
        double angle, used;
    };
    // Angles are limited to 1 to 179 degrees before the focal length is worked out, so 0 and -5
    // give the focal length of 1 degree and 180 that of 179. At 180 the tangent of the half angle
    // would have no usable value.
    for (const Case& c : {Case{0.0, 1.0}, Case{-5.0, 1.0}, Case{180.0, 179.0}, Case{179.0, 179.0}})
    {
        camera->SetAngleOfView(c.angle);
        EXPECT_EQ(camera->GetFocalLength(), camera->ComputeFocalLength(camera->GetApertureWidth(),
                                                                       camera->GetApertureHeight(), c.used));
    }
    // Any focal length is accepted; the angle is limited.
    camera->SetFocalLength(0.0);
    EXPECT_EQ(camera->GetAngleOfView(), 179.0);
    camera->SetFocalLength(1e9);
    EXPECT_EQ(camera->GetAngleOfView(), 1.0);
}

// Apart from HD, the pixel ratio is the display aspect of 4 to 3 divided by width over height: for
// PAL 570 / 486 is 1.17284, and 1.33333 / 1.17284 is 1.13684. HD has the ratio 1, although the
// same sum would give 0.75.
TEST_F(CameraLens, ResolutionPresetsGiveTheirSizeAndPixelRatio)
{
    struct Case
    {
        YRyxCamera::ECameraFormat format;
        double width, height, ratio;
    };
    const Case cases[] = {
        {YRyxCamera::eFormatD1NTSC, 720, 486, 0.9},
        {YRyxCamera::eFormatNTSC, 640, 480, 1},
        {YRyxCamera::eFormatPAL, 570, 486, 1.13684},
        {YRyxCamera::eFormatD1PAL, 720, 576, 1.06667},
        {YRyxCamera::eFormatHD, 1920, 1080, 1},
        {YRyxCamera::eFormat640x480, 640, 480, 1},
        {YRyxCamera::eFormat320x200, 320, 200, 0.83333},
        {YRyxCamera::eFormat320x240, 320, 240, 1},
        {YRyxCamera::eFormatFullScreen, 1280, 1024, 1.06667},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        YRyxCamera* camera = manager.CreateYRyxCamera();
        // Puts the camera into fixed resolution first, where a preset's width and height are
        // stored as they are, and starts from a size that no preset has.
        camera->SetAspect(YRyxCamera::eFixedResolution, 100, 100);
        camera->SetFormat(c.format);
        EXPECT_EQ(camera->GetFormat(), c.format);
        EXPECT_EQ(camera->GetAspectRatioMode(), YRyxCamera::eFixedResolution);
        EXPECT_EQ(camera->GetAspectWidth(), c.width);
        EXPECT_EQ(camera->GetAspectHeight(), c.height);
        EXPECT_NEAR(camera->GetPixelRatio(), c.ratio, 5e-6);
    }
    // The display aspect is the ten-digit decimal, not 4/3.
    YRyxCamera* camera = manager.CreateYRyxCamera();
    camera->SetFormat(YRyxCamera::eFormatD1NTSC);
    // 1.3333333333 times 486 / 720 gives 0.8999999999775. Using 4.0 / 3.0 instead would change the
    // stored ratios in the last digits.
    EXPECT_NEAR(camera->GetPixelRatio(), 0.8999999999775, 1e-15);
    EXPECT_NE(camera->GetPixelRatio(), 0.9);
    // With a size of zero there is nothing to divide, and the third argument comes back as the
    // answer.
    EXPECT_EQ(YRyxCamera::ComputePixelRatio(0, 0, 1.5), 1.5);
}

// The mode set before decides how a preset's size is stored. Fixed ratio keeps width over height
// times the pixel ratio, with height 1; fixed width keeps 1920 and the fraction 0.5625 for HD;
// fixed height keeps 570 / 486 and 486 for PAL. Window size turns into fixed resolution.
TEST_F(CameraLens, FormatReexpressesTheAspectForTheEarlierMode)
{
    const double d1Ratio = 1.3333333333 / (720.0 / 486.0);
    struct Case
    {
        YRyxCamera::ECameraAspectRatioMode before;
        YRyxCamera::ECameraFormat format;
        double width, height;
        YRyxCamera::ECameraAspectRatioMode after;
    };
    const Case cases[] = {
        {YRyxCamera::eFixedResolution, YRyxCamera::eFormatD1NTSC, 720, 486, YRyxCamera::eFixedResolution},
        {YRyxCamera::eFixedRatio, YRyxCamera::eFormatD1NTSC, 720.0 / 486.0 * d1Ratio, 1,
         YRyxCamera::eFixedRatio},
        {YRyxCamera::eWindowSize, YRyxCamera::eFormatD1NTSC, 720, 486, YRyxCamera::eFixedResolution},
        {YRyxCamera::eFixedWidthResolution, YRyxCamera::eFormatHD, 1920, 1080.0 / 1920.0,
         YRyxCamera::eFixedWidthResolution},
        {YRyxCamera::eFixedHeightResolution, YRyxCamera::eFormatPAL, 570.0 / 486.0, 486,
         YRyxCamera::eFixedHeightResolution},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        YRyxCamera* camera = manager.CreateYRyxCamera();
        camera->SetAspect(c.before, 10, 10);
        camera->SetFormat(c.format);
        EXPECT_EQ(camera->GetAspectWidth(), c.width);
        EXPECT_EQ(camera->GetAspectHeight(), c.height);
        EXPECT_EQ(camera->GetAspectRatioMode(), c.after);
        EXPECT_EQ(camera->GetFormat(), c.format);
    }
    // No preset: only the format becomes custom.
    for (int format : {9, 11, -1})
    {
        YRyxCamera* camera = manager.CreateYRyxCamera();
        camera->SetFormat(YRyxCamera::eFormatHD);
        camera->SetFormat(YRyxCamera::ECameraFormat(format));
        EXPECT_EQ(camera->GetFormat(), YRyxCamera::eFormatCustom);
        EXPECT_EQ(camera->GetAspectWidth(), 1920.0);
    }
}

TEST_F(CameraLens, AspectAndPixelRatioAreLimitedAndMakeTheFormatCustom)
{
    struct Case
    {
        int mode;
        double width, height, storedWidth, storedHeight;
    };
    // In a fixed resolution each side is at least 1, so 0.5 becomes 1. Where a side is a ratio its
    // least value is 0.001, and fixed ratio stores 1 for the height whatever was passed, here 5.
    // Window size takes the numbers as they are, even -3.
    const Case cases[] = {
        {2, 0.5, 200, 1, 200}, {1, 0, 5, 0.001, 1},        {0, -3, 0, -3, 0},
        {3, 0, 0, 1, 0.001},   {4, 0.0005, 0.5, 0.001, 1}, {7, 5, 5, 320, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        YRyxCamera* camera = manager.CreateYRyxCamera();
        camera->SetFormat(YRyxCamera::eFormatNTSC);
        camera->SetAspect(YRyxCamera::ECameraAspectRatioMode(c.mode), c.width, c.height);
        // Mode 7 does not exist: the mode is stored, but the size stays the 640 by 480 of the NTSC
        // preset chosen just before, so the last two numbers of that case are not used.
        const double width = c.mode == 7 ? 640 : c.storedWidth;
        const double height = c.mode == 7 ? 480 : c.storedHeight;
        EXPECT_EQ(camera->GetAspectWidth(), width);
        EXPECT_EQ(camera->GetAspectHeight(), height);
        EXPECT_EQ(camera->GetAspectRatioMode(), c.mode);
        EXPECT_EQ(camera->GetFormat(), YRyxCamera::eFormatCustom);
    }

    YRyxCamera* camera = manager.CreateYRyxCamera();
    // The pixel ratio is held between 0.05 and 20.
    camera->SetPixelRatio(100.0);
    EXPECT_EQ(camera->GetPixelRatio(), 20.0);
    camera->SetPixelRatio(0.0);
    EXPECT_EQ(camera->GetPixelRatio(), 0.05);
    camera->SetFormat(YRyxCamera::eFormatHD);
    // Writing back the value already there must not count as a change, or the HD format would be
    // lost; the different value written next does make the format custom.
    camera->SetPixelRatio(camera->GetPixelRatio());
    EXPECT_EQ(camera->GetFormat(), YRyxCamera::eFormatHD);
    camera->SetPixelRatio(2.0);
    EXPECT_EQ(camera->GetFormat(), YRyxCamera::eFormatCustom);
}

TEST_F(CameraLens, FilmBackPresetsAndCustomSizes)
{
    struct Case
    {
        double width, height, squeeze;
    };
    const Case presets[] = {
        {0.404, 0.295, 1}, {0.493, 0.292, 1}, {0.864, 0.630, 1}, {0.816, 0.612, 1},
        {0.980, 0.735, 1}, {0.825, 0.446, 1}, {0.864, 0.732, 2}, {2.066, 0.906, 1},
        {1.485, 0.991, 1}, {2.080, 1.480, 1}, {2.772, 2.072, 1},
    };
    YRyxCamera* camera = manager.CreateYRyxCamera();
    YProperty* aspect = CameraProperty(camera, "FilmAspectRatio");
    for (int format = 1; format <= 11; ++format)
    {
        SCOPED_TRACE(format);
        const Case& c = presets[format - 1];
        camera->SetApertureFormat(YRyxCamera::ECameraApertureFormat(format));
        EXPECT_EQ(camera->GetApertureFormat(), format);
        EXPECT_EQ(camera->GetApertureWidth(), c.width);
        EXPECT_EQ(camera->GetApertureHeight(), c.height);
        EXPECT_EQ(camera->GetSqueezeRatio(), c.squeeze);
        // The ratio is plain width over height and leaves the squeeze out: format 7 gives 0.864 /
        // 0.732 although its squeeze is 2.
        EXPECT_EQ(aspect->AsDouble(), c.width / c.height);
    }
    // No preset: custom, the size kept.
    camera->SetApertureFormat(YRyxCamera::ECameraApertureFormat(12));
    EXPECT_EQ(camera->GetApertureFormat(), YRyxCamera::eApertureCustom);
    EXPECT_EQ(camera->GetApertureWidth(), 2.772);

    camera->SetApertureFormat(YRyxCamera::eAperture35mmAcademy);
    // This is the width the academy format has already, so the format stays. The 0 that follows is
    // raised to 0.0001, differs from it, and makes the format custom; the film aspect ratio
    // follows as 0.0001 / 0.630.
    camera->SetApertureWidth(0.864);
    EXPECT_EQ(camera->GetApertureFormat(), YRyxCamera::eAperture35mmAcademy);
    camera->SetApertureWidth(0.0);
    EXPECT_EQ(camera->GetApertureWidth(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), YRyxCamera::eApertureCustom);
    EXPECT_EQ(aspect->AsDouble(), 0.0001 / 0.630);
    camera->SetApertureHeight(-1.0);
    EXPECT_EQ(camera->GetApertureHeight(), 0.0001);
    camera->SetSqueezeRatio(0.00005);
    EXPECT_EQ(camera->GetSqueezeRatio(), 0.0001);
}

// Both planes are held between 0.001 and 600000, and the plane being set wins: a near plane of
// 5000 pushes the far one from 4000 to 5000, and a far plane of 1 pulls the near one from 10 down
// to 1. The limit is applied first, so a far plane of -2 puts both at 0.001.
TEST_F(CameraLens, ClipPlanesAreLimitedAndPushEachOther)
{
    struct Case
    {
        bool nearPlane;
        double value, expectedNear, expectedFar;
    };
    // From near 10, far 4000.
    const Case cases[] = {
        {true, 5000, 5000, 5000},       {true, 0, 0.001, 4000}, {true, 1e7, 600000, 600000},
        {false, 1e6, 10, 600000},       {false, 1, 1, 1},       {false, -2, 0.001, 0.001},
        {true, 600000, 600000, 600000},
    };
    for (const Case& c : cases)
    {
        // A new camera for each case, since the expected numbers count on the planes starting at
        // 10 and 4000.
        YRyxCamera* camera = manager.CreateYRyxCamera();
        if (c.nearPlane)
            camera->SetNearPlane(c.value);
        else
            camera->SetFarPlane(c.value);
        EXPECT_EQ(camera->GetNearPlane(), c.expectedNear) << c.value;
        EXPECT_EQ(camera->GetFarPlane(), c.expectedFar) << c.value;
    }
}

} // namespace
