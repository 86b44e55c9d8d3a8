// Cameras: reset, channels and default-take values, background, assignment, and the resolution,
// film-back, lens and clip-plane rules.
#include "scene/yryxcamera.h"

#include <cmath>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxattributechannels.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// Holds a camera's settings in a separate property object and mirrors the animated ones as curves
// in the default take of its node. Plain settings are stored directly, without notification, while
// animated values are found by name and written through calls that may run listeners. Those
// listeners can destroy the camera, so such methods hold it and test for a pending destruction
// between steps. One channel table gives the names, bound properties, starting values and colours
// used when channels are added or removed. The size, pixel ratio and film setters turn the
// matching preset to custom, so presets write their own index around them.
const float kFieldOfViewColor[3] = {0.55f, 0.55f, 0.81f};
const float kFieldOfViewXColor[3] = {0.06f, 0.06f, 0.94f};
const float kFieldOfViewYColor[3] = {0.04f, 0.04f, 0.4f};
const float kOpticalCenterXColor[3] = {0.5f, 0.88f, 0.73f};
const float kOpticalCenterYColor[3] = {0.13f, 0.56f, 0.34f};
const float kRollColor[3] = {0.13f, 0.18f, 0.4f};
const float kTurnTableColor[3] = {0.4f, 0.13f, 0.18f};

// The property names in list order, as the properties object makes them.
#define YRYX_CAMERA_LISTED_ANIMATED(Name, DataType) Name,
// The name is turned into text here because it is also a member's identifier; an animated entry
// above already arrives as text, since names such as "2D Magnifier X" cannot be identifiers.
#define YRYX_CAMERA_LISTED_STATIC(Type, Name, PropertyType) #Name,
#define YRYX_CAMERA_LISTED_ENUM(Type, Name) #Name,
constexpr const char* kListedNames[] = {
    YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_LISTED_ANIMATED, YRYX_CAMERA_LISTED_STATIC, YRYX_CAMERA_LISTED_ENUM)};
#undef YRYX_CAMERA_LISTED_ENUM
#undef YRYX_CAMERA_LISTED_STATIC
#undef YRYX_CAMERA_LISTED_ANIMATED

// Usable while compiling, which the library's strcmp is not. The loop stops at the first
// difference or at the end of a, so "FieldOfView" against "FieldOfViewX" compares the terminator
// with 'X' and answers false.
consteval bool SameName(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

// A property's place in the list; a name not in it does not compile.
consteval int ListedAt(const char* name)
{
    // The index found is only a hint at run time: YRyxListedProperty checks the name at that place
    // and searches by name when the list has changed since.
    for (int i = 0; i < int(sizeof(kListedNames) / sizeof(kListedNames[0])); ++i)
        if (SameName(kListedNames[i], name)) return i;
    // Reaching a throw during compile-time evaluation is an error, which is how a misspelt name
    // stops the build.
    throw "not a camera property";
}

// A camera's property object: its properties and itself take their handle slots under one lock
// (every new scene makes seven cameras); the slots left over go back.
YRyxCameraProperties* MakeCameraProperties()
{
    // One slot per listed name and one more for the property object. The batch has to stay alive
    // until the constructor in the return statement has finished.
    const YHdlSlotBatch slots(int(sizeof(kListedNames) / sizeof(kListedNames[0])) + 1);
    return new YRyxCameraProperties;
}

// The field-of-view curve starts at 25.115, not at the property's 40. The background values come
// from the default background colour (entries 7 to 9).
const YRyxChannelSpec kChannels[] = {
    {nullptr, "FieldOfView", "FieldOfView", 0, 25.115, kFieldOfViewColor, ListedAt("FieldOfView")},
    {nullptr, "FieldOfViewX", "FieldOfViewX", 0, 40.0, kFieldOfViewXColor, ListedAt("FieldOfViewX")},
    {nullptr, "FieldOfViewY", "FieldOfViewY", 0, 40.0, kFieldOfViewYColor, ListedAt("FieldOfViewY")},
    {nullptr, "OpticalCenterX", "OpticalCenterX", 0, 0.0, kOpticalCenterXColor, ListedAt("OpticalCenterX")},
    {nullptr, "OpticalCenterY", "OpticalCenterY", 0, 0.0, kOpticalCenterYColor, ListedAt("OpticalCenterY")},
    {nullptr, "Roll", "Roll", 0, 0.0, kRollColor, ListedAt("Roll")},
    {nullptr, "TurnTable", "TurnTable", 0, 0.0, kTurnTableColor, ListedAt("TurnTable")},
    {"BackgroundColor (Color)", "X", "BackgroundColor", 0, 0.0, kYRyxChannelRed, ListedAt("BackgroundColor")},
    {"BackgroundColor (Color)", "Y", "BackgroundColor", 1, 0.0, kYRyxChannelGreen, ListedAt("BackgroundColor")},
    {"BackgroundColor (Color)", "Z", "BackgroundColor", 2, 0.0, kYRyxChannelBlue, ListedAt("BackgroundColor")},
};
constexpr int kChannelCount = int(sizeof(kChannels) / sizeof(kChannels[0]));
// Rows 7, 8 and 9 of the table hold red, green and blue, so member k is row 7 + k. This number
// must follow when a row is inserted before them.
constexpr int kFirstBackgroundChannel = 7;

// The aspect is that of the whole picture, not of a pixel. SetFormat derives the pixel ratio from
// it: 720 by 486 shown at 1.3333333333 gives 1.3333333333 / (720 / 486), about 0.9.
struct ResolutionPreset
{
    unsigned width, height;
    double aspect;
};
// By ECameraFormat; 0 and 9 apply nothing. The display aspects are the ten-digit decimals.
const ResolutionPreset kResolutions[] = {
    {0, 0, 0.0},
    {720, 486, 1.3333333333},
    {640, 480, 1.3333333333},
    {570, 486, 1.3333333333},
    {720, 576, 1.3333333333},
    {1920, 1080, 1.7777777777},
    {640, 480, 1.3333333333},
    {320, 200, 1.3333333333},
    {320, 240, 1.3333333333},
    {0, 0, 0.0},
    {1280, 1024, 1.3333333333},
};

// Rows are picked directly by the enumeration value, so their order must match it. The squeeze
// widens the film only when the angle is measured across the width: 0.864 inches with a squeeze of
// 2 counts as 1.728.
struct FilmPreset
{
    double width, height, squeeze;
};
// By ECameraApertureFormat, in inches; 0 applies nothing.
const FilmPreset kFilms[] = {
    {0.0, 0.0, 0.0},     {0.404, 0.295, 1.0}, {0.493, 0.292, 1.0}, {0.864, 0.630, 1.0},
    {0.816, 0.612, 1.0}, {0.980, 0.735, 1.0}, {0.825, 0.446, 1.0}, {0.864, 0.732, 2.0},
    {2.066, 0.906, 1.0}, {1.485, 0.991, 1.0}, {2.080, 1.480, 1.0}, {2.772, 2.072, 1.0},
};

constexpr double kInchToMillimetre = 25.4;
constexpr double kRadianToDegree = 57.29577951308232;
// Pi divided by 360: it takes a full angle in degrees straight to half that angle in radians, so
// ComputeFocalLength does not halve the angle again.
constexpr double kHalfDegreeToRadian = 0.008726646259971648;

// Below low becomes low, high or more becomes high.
double Limit(double value, double low, double high)
{
    if (value < low) return low;
    return value >= high ? high : value;
}

// At or below the minimum becomes the minimum.
double AtLeast(double value, double minimum)
{
    return value <= minimum ? minimum : value;
}

// The background colour is a listed property found by name, so it is written through SetData and
// may be null, in which case nothing is written. Alpha is fixed at 1.
void SetColorProperty(YProperty* property, double red, double green, double blue)
{
    YgeRGBVector value{red, green, blue, 1.0};
    if (property) property->SetData(&value, 0, nullptr, nullptr);
}

} // namespace

// Pairs a name with its place while compiling, so that a lookup at run time can try the index
// before comparing names through the whole list.
consteval YRyxCamera::Listed YRyxCamera::ListedAs(const char* name)
{
    return {name, ListedAt(name)};
}

// Properties that are no longer found are skipped. SetDouble may run listeners and no hold is
// taken here, so the caller must hold the camera.
template <int Count> void YRyxCamera::SetAnimatedValues(const ListedValue (&values)[Count])
{
    for (const ListedValue& entry : values)
        if (YProperty* property = Animated(entry.listed)) property->SetDouble(entry.value);
}

// The property object has to exist before Reset runs, because Reset writes nearly every default
// through it.
YRyxCamera::YRyxCamera(YRyxSdkManager& manager)
    : YRyxNodeAttribute(manager), m_properties(MakeCameraProperties())
{
    Reset();
}

YRyxCamera::~YRyxCamera()
{
    // Channels kept for the node bind to the properties: they are added before these go.
    BuildKeptChannels();
    // The property object and its properties give their handle slots back under one lock.
    const YHdlReleaseBatch slots;
    YObject::LetPropertiesLeaveQuietly(*m_properties);
    m_properties->Destroy(0);
}

// ---------------------------------------------------------------------------------------------
// Reset and assignment

void YRyxCamera::Reset()
{
    // The property writes below notify listeners, which may destroy this camera.
    Hold hold(this);
    // Value() stores without telling anyone, so only the writes that go through setters or data
    // operations, such as the frame colour and the animated values, can call out.
    YRyxCameraProperties& p = *m_properties;
    SetPosition(YRyxVector4(0.0, 0.0, -50.0, 1.0));
    m_upVector = YRyxVector4(0.0, 1.0, 0.0, 1.0);
    m_interestPosition = YRyxVector4(0.0, 0.0, 0.0, 1.0);
    p.CameraProjectionType.Value() = ePerspective;
    // ResetBoundProperties writes roll, the curve-kept properties and the turntable in this same
    // order; a change to one sequence belongs in the other too.
    SetRoll(0.0);
    // Property values only: these curves keep their values.
    ResetCurveKeptProperties();
    SetTurnTable(0.0);

    p.DisplayTurnTableIcon.Value() = true;
    p.UseMotionBlur.Value() = false;
    p.UseRealTimeMotionBlur.Value() = true;
    p.FocalLength.Value() = 35.0;
    // The size, mode and pixel ratio are stored directly as one consistent set. Going through
    // SetAspect and SetPixelRatio would apply their limits and rewrite the format on the way.
    p.ResolutionMode.Value() = eWindowSize;
    p.ApertureMode.Value() = eVertical;
    p.CameraFormat.Value() = eFormatCustom;
    p.AspectW.Value() = 320.0;
    p.AspectH.Value() = 200.0;
    p.PixelAspectRatio.Value() = 1.0;
    p.UseFrameColor.Value() = false;
    YgeRGBVector frame{0.3, 0.3, 0.3, 1.0};
    p.FrameColor.SetData(&frame, 0, nullptr, nullptr);
    p.ShowName.Value() = true;
    p.ShowGrid.Value() = true;
    p.ShowOpticalCenter.Value() = false;
    p.ShowAzimut.Value() = true;
    p.ShowTimeCode.Value() = false;
    p.NearPlane.Value() = 10.0;
    p.FarPlane.Value() = 4000.0;
    // Fills in film width, height, squeeze and aspect ratio together from the film table, which is
    // why none of them has a line of its own here.
    SetApertureFormat(eAperture35mmTVProjection);
    p.ViewFrustum.Value() = true;
    p.ViewFrustumNearFarPlane.Value() = false;
    p.ViewFrustumBackPlaneMode.Value() = eDisplayWhenMedia;
    p.BackPlaneDistance.Value() = 100.0;
    p.BackPlaneDistanceMode.Value() = eRelativeToInterest;
    p.ViewCameraToLookAt.Value() = true;
    p.LockMode.Value() = false;
    p.FitImage.Value() = false;
    p.Crop.Value() = false;
    p.Center.Value() = true;
    p.KeepRatio.Value() = true;
    p.BackgroundMode.Value() = eBackground;
    p.BackgroundAlphaTreshold.Value() = 0.5;
    p.ForegroundTransparent.Value() = true;
    p.DisplaySafeArea.Value() = false;
    p.SafeAreaDisplayStyle.Value() = eSafeAreaSquare;
    p.SafeAreaAspectRatio.Set(1.33333333333333);
    p.Use2DMagnifierZoom.Value() = false;
    // These four have no row in the channel table, so there is no curve to consider and the
    // property value is all there is to reset.
    static constexpr ListedValue kMoreAnimatedDefaults[] = {{ListedAs("Motion Blur Intensity"), 1.0},
                                                            {ListedAs("2D Magnifier Zoom"), 100.0},
                                                            {ListedAs("2D Magnifier X"), 50.0},
                                                            {ListedAs("2D Magnifier Y"), 50.0}};
    SetAnimatedValues(kMoreAnimatedDefaults);
    p.UseRealTimeDOFAndAA.Value() = false;
    p.UseDepthOfField.Value() = false;
    p.FocusSource.Value() = eCameraInterest;
    p.FocusAngle.Value() = 3.5;
    p.FocusDistance.Value() = 200.0;
    p.UseAntialiasing.Value() = false;
    p.AntialiasingIntensity.Value() = 0.77777;
    p.UseAccumulationBuffer.Value() = false;
    p.FrameSamplingCount.Value() = 7;

    m_backgroundMediaName = "";
    m_backgroundFileName = "";
    m_showInfoOnMoving = true;
    m_displaySafeAreaOnRender = false;
    m_showAudio = false;
    m_audioColor = YRyxColor(0.0, 1.0, 0.0, 1.0);
    m_antialiasingMethod = ECameraAntialiasingMethod(0);
    m_samplingType = ECameraSamplingType(1);
}

// Leaves property and curve with different values: FieldOfViewX becomes 1 here while its channel
// starts at 40. An attached camera therefore still gets the curve's value from
// GetDefaultFieldOfViewX, and one without a node gets 1.
void YRyxCamera::ResetCurveKeptProperties()
{
    static constexpr ListedValue kAnimatedDefaults[] = {{ListedAs("FieldOfView"), 40.0},
                                                        {ListedAs("FieldOfViewX"), 1.0},
                                                        {ListedAs("FieldOfViewY"), 1.0},
                                                        {ListedAs("OpticalCenterX"), 0.0},
                                                        {ListedAs("OpticalCenterY"), 0.0}};
    SetAnimatedValues(kAnimatedDefaults);
    SetColorProperty(Animated(ListedAs("BackgroundColor")), 0.0, 0.0, 0.0);
}

void YRyxCamera::ResetBoundProperties()
{
    // Roll and turntable as Reset writes them, their curves already at 0 from the attachment.
    Hold hold(this);
    if (YProperty* roll = Animated(ListedAs("Roll"))) roll->SetDouble(0.0);
    // The hold keeps the memory valid until the method returns, but once a listener has asked for
    // the camera's destruction no further value should be written.
    if (IsDestroyPending()) return;
    ResetCurveKeptProperties();
    if (YProperty* turnTable = Animated(ListedAs("TurnTable")); turnTable && !IsDestroyPending())
        turnTable->SetDouble(0.0);
}

// Works in three stages: the animated numbers are read from the other camera, the plain settings
// are copied without notification, and the animated numbers are written last. Each of those last
// writes may end the camera's use, so each is preceded by a test.
YRyxCamera& YRyxCamera::operator=(const YRyxCamera& other)
{
    if (&other == this) return *this;
    YRyxNodeAttribute::operator=(other);
    // The position, roll, turntable and background colour write curves and properties, whose
    // listeners may destroy either camera: both are held.
    Hold hold(this);
    Hold holdOther(const_cast<YRyxCamera*>(&other));
    YRyxCameraProperties& p = *m_properties;
    const YRyxCameraProperties& o = *other.m_properties;
    // The animated values not copied below by name, taken from the properties (as the roll is)
    // first: setting them calls out, and the other may change meanwhile.
    static constexpr Listed kAnimatedNumbers[] = {
        ListedAs("Motion Blur Intensity"), ListedAs("2D Magnifier Zoom"), ListedAs("2D Magnifier X"),
        ListedAs("2D Magnifier Y"),        ListedAs("FieldOfView"),       ListedAs("FieldOfViewX"),
        ListedAs("FieldOfViewY"),          ListedAs("OpticalCenterX"),    ListedAs("OpticalCenterY")};
    constexpr int kAnimatedCount = int(sizeof(kAnimatedNumbers) / sizeof(kAnimatedNumbers[0]));
    // The order of the name list matters below: entries 0 to 3 go to properties only, and 4 to 8
    // go through the setters that also write a curve. A property missing in the other camera
    // leaves 0 here.
    double numbers[kAnimatedCount] = {};
    for (int i = 0; i < kAnimatedCount; ++i)
        if (YProperty* property = other.Animated(kAnimatedNumbers[i])) numbers[i] = property->AsDouble();
    m_upVector = other.m_upVector;
    m_interestPosition = other.m_interestPosition;
    // Position belongs to the node, not to the camera. Without a node on this side the call does
    // nothing; without one on the other side a default-constructed vector is passed.
    SetPosition(other.GetPosition());
    SetRoll(other.GetRoll());
    SetTurnTable(other.GetTurnTable());
    // Format, mode, size and film values are copied field by field. SetAspect or SetApertureWidth
    // would reset the format or film index to custom, and the copy would lose the preset it came
    // from.
    p.CameraProjectionType.Value() = o.CameraProjectionType.Value();
    p.CameraFormat.Value() = o.CameraFormat.Value();
    p.ResolutionMode.Value() = o.ResolutionMode.Value();
    p.AspectW.Value() = o.AspectW.Value();
    p.AspectH.Value() = o.AspectH.Value();
    p.PixelAspectRatio.Value() = o.PixelAspectRatio.Value();
    p.NearPlane.Value() = o.NearPlane.Value();
    p.FarPlane.Value() = o.FarPlane.Value();
    p.LockMode.Value() = o.LockMode.Value();
    p.FilmFormatIndex.Value() = o.FilmFormatIndex.Value();
    p.ApertureMode.Value() = o.ApertureMode.Value();
    p.FilmWidth.Value() = o.FilmWidth.Value();
    p.FilmHeight.Value() = o.FilmHeight.Value();
    p.FilmSqueezeRatio.Value() = o.FilmSqueezeRatio.Value();
    p.FocalLength.Value() = o.FocalLength.Value();
    m_backgroundMediaName = other.m_backgroundMediaName;
    m_backgroundFileName = other.m_backgroundFileName;
    p.ViewFrustumBackPlaneMode.Value() = o.ViewFrustumBackPlaneMode.Value();
    p.BackgroundMode.Value() = o.BackgroundMode.Value();
    p.ForegroundTransparent.Value() = o.ForegroundTransparent.Value();
    p.BackgroundAlphaTreshold.Value() = o.BackgroundAlphaTreshold.Value();
    p.FitImage.Value() = o.FitImage.Value();
    p.Center.Value() = o.Center.Value();
    p.KeepRatio.Value() = o.KeepRatio.Value();
    p.Crop.Value() = o.Crop.Value();
    p.BackPlaneDistance.Value() = o.BackPlaneDistance.Value();
    p.BackPlaneDistanceMode.Value() = o.BackPlaneDistanceMode.Value();
    p.ViewFrustum.Value() = o.ViewFrustum.Value();
    p.ViewFrustumNearFarPlane.Value() = o.ViewFrustumNearFarPlane.Value();
    p.ShowGrid.Value() = o.ShowGrid.Value();
    p.ShowAzimut.Value() = o.ShowAzimut.Value();
    p.ShowName.Value() = o.ShowName.Value();
    m_showInfoOnMoving = other.m_showInfoOnMoving;
    p.ShowTimeCode.Value() = o.ShowTimeCode.Value();
    p.DisplaySafeArea.Value() = o.DisplaySafeArea.Value();
    p.SafeAreaDisplayStyle.Value() = o.SafeAreaDisplayStyle.Value();
    m_displaySafeAreaOnRender = other.m_displaySafeAreaOnRender;
    m_showAudio = other.m_showAudio;
    // Takes the other camera's property value, not its curves, and writes it to both the property
    // and the three default-take curves of this one.
    SetDefaultBackgroundColor(other.GetBackgroundColor());
    m_audioColor = other.m_audioColor;
    p.UseFrameColor.Value() = o.UseFrameColor.Value();
    // Copies red, green and blue only. The alpha of this camera's frame colour stays as it was,
    // whereas SetFrameColor replaces it too.
    YRyxStoreValue(p.FrameColor.Value(), o.FrameColor.Value());
    p.UseRealTimeDOFAndAA.Value() = o.UseRealTimeDOFAndAA.Value();
    p.UseAntialiasing.Value() = o.UseAntialiasing.Value();
    p.AntialiasingIntensity.Value() = o.AntialiasingIntensity.Value();
    m_antialiasingMethod = other.m_antialiasingMethod;
    p.FrameSamplingCount.Value() = o.FrameSamplingCount.Value();
    m_samplingType = other.m_samplingType;
    p.UseAccumulationBuffer.Value() = o.UseAccumulationBuffer.Value();
    p.UseDepthOfField.Value() = o.UseDepthOfField.Value();
    p.FocusSource.Value() = o.FocusSource.Value();
    p.FocusDistance.Value() = o.FocusDistance.Value();
    p.FocusAngle.Value() = o.FocusAngle.Value();
    // The rest of the list: a copy keeps how the camera looks.
    p.FilmAspectRatio.Value() = o.FilmAspectRatio.Value();
    p.ViewCameraToLookAt.Value() = o.ViewCameraToLookAt.Value();
    p.DisplayTurnTableIcon.Value() = o.DisplayTurnTableIcon.Value();
    p.UseMotionBlur.Value() = o.UseMotionBlur.Value();
    p.UseRealTimeMotionBlur.Value() = o.UseRealTimeMotionBlur.Value();
    p.ShowOpticalCenter.Value() = o.ShowOpticalCenter.Value();
    p.LockInterestNavigation.Value() = o.LockInterestNavigation.Value();
    p.SafeAreaAspectRatio.Value() = o.SafeAreaAspectRatio.Value();
    p.Use2DMagnifierZoom.Value() = o.Use2DMagnifierZoom.Value();
    for (int i = 0; i < 4 && !IsDestroyPending(); ++i)
        if (YProperty* property = Animated(kAnimatedNumbers[i])) property->SetDouble(numbers[i]);
    // These have default-take curves too.
    if (!IsDestroyPending()) SetDefaultFieldOfView(numbers[4]);
    if (!IsDestroyPending()) SetDefaultFieldOfViewX(numbers[5]);
    if (!IsDestroyPending()) SetDefaultFieldOfViewY(numbers[6]);
    if (!IsDestroyPending()) SetDefaultOpticalCenterX(numbers[7]);
    if (!IsDestroyPending()) SetDefaultOpticalCenterY(numbers[8]);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Position

void YRyxCamera::SetPosition(const YRyxVector4& position)
{
    // The camera keeps no position of its own: this is the default translation of its node, and a
    // value given while unattached is dropped, not stored for later.
    if (YRyxNode* node = GetNode()) node->SetDefaultT(position);
}

YRyxVector4 YRyxCamera::GetPosition() const
{
    YRyxVector4 position;
    if (YRyxNode* node = GetNode()) node->GetDefaultT(position);
    return position;
}

// ---------------------------------------------------------------------------------------------
// Animated defaults

YProperty* YRyxCamera::Animated(Listed listed) const
{
    return YRyxListedProperty(m_properties, listed.name, listed.at);
}

// Writes the property first and the curve second. While the tree is unbuilt, a value equal to the
// table's in single precision needs no curve: a roll of 0 can end at the kept channel, while a
// roll of 30 goes on to the curve.
void YRyxCamera::SetDefaultValue(Listed listed, CurveGetter getter, double value)
{
    // The property's listeners may destroy this camera.
    Hold hold(this);
    if (YProperty* property = Animated(listed)) property->SetDouble(value);
    if (IsDestroyPending()) return;
    // A tree not built yet whose curve will hold that value is not built for it.
    if (YRyxWriteKeptChannelValue(*this, listed.name, static_cast<float>(value))) return;
    if (YFCurve* curve = YRyxDefaultTakeCurve(*this, getter)) curve->SetValue(static_cast<float>(value));
}

// Tries three sources in order: the kept channel's table value, the curve in the default take,
// then the property. The first two have single precision, so 25.115 comes back only approximately.
double YRyxCamera::GetDefaultValue(Listed listed, CurveGetter getter) const
{
    // Read from a tree not built yet as the built curve would read it.
    if (float kept = 0.0f; YRyxReadKeptChannelValue(*this, listed.name, kept)) return kept;
    if (YFCurve* curve = YRyxDefaultTakeCurve(*this, getter)) return curve->GetValue();
    YProperty* property = Animated(listed);
    return property ? property->AsDouble() : 0.0;
}

// The name serves as both the property's and the kept channel's name, so it has to be spelt the
// same in the channel table. The getter must find the curve of that same channel, since nothing
// here compares the two.
#define YRYX_CAMERA_DEFAULT_PAIR(Name, Getter)                                                               \
    void YRyxCamera::SetDefault##Name(double value)                                                          \
    {                                                                                                        \
        SetDefaultValue(ListedAs(#Name), &YRyxTakeNode::Getter, value);                                      \
    }                                                                                                        \
    double YRyxCamera::GetDefault##Name() const                                                              \
    {                                                                                                        \
        return GetDefaultValue(ListedAs(#Name), &YRyxTakeNode::Getter);                                      \
    }
YRYX_CAMERA_DEFAULT_PAIR(FieldOfView, GetCameraFieldOfView)
YRYX_CAMERA_DEFAULT_PAIR(FieldOfViewX, GetCameraFieldOfViewX)
YRYX_CAMERA_DEFAULT_PAIR(FieldOfViewY, GetCameraFieldOfViewY)
YRYX_CAMERA_DEFAULT_PAIR(OpticalCenterX, GetCameraOpticalCenterX)
YRYX_CAMERA_DEFAULT_PAIR(OpticalCenterY, GetCameraOpticalCenterY)
YRYX_CAMERA_DEFAULT_PAIR(Roll, GetCameraRoll)
YRYX_CAMERA_DEFAULT_PAIR(TurnTable, GetCameraTurnTable)
#undef YRYX_CAMERA_DEFAULT_PAIR

double YRyxCamera::GetRoll() const
{
    // Reads the property, not the curve, so the answer may differ from GetDefaultRoll, which
    // prefers the channel. Assignment copies the roll through this value.
    YProperty* property = Animated(ListedAs("Roll"));
    return property ? property->AsDouble() : 0.0;
}

double YRyxCamera::GetTurnTable() const
{
    YProperty* property = Animated(ListedAs("TurnTable"));
    return property ? property->AsDouble() : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Background

void YRyxCamera::SetDefaultBackgroundColor(const YRyxColor& color)
{
    Hold hold(this);
    // Taken before the first write, because color is a reference and a listener could change what
    // it refers to. Alpha is not kept: reading the colour back gives 1.
    const double values[3] = {color.mRed, color.mGreen, color.mBlue};
    SetColorProperty(Animated(ListedAs("BackgroundColor")), values[0], values[1], values[2]);
    static const CurveGetter kGetters[3] = {&YRyxTakeNode::GetBackgroundColorR,
                                            &YRyxTakeNode::GetBackgroundColorG,
                                            &YRyxTakeNode::GetBackgroundColorB};
    // The curve is looked up again for each member, since setting the one before may have changed
    // the tree or detached the camera.
    for (int i = 0; i < 3 && !IsDestroyPending(); ++i)
        if (YFCurve* curve = YRyxDefaultTakeCurve(*this, kGetters[i]))
            curve->SetValue(static_cast<float>(values[i]));
}

YRyxColor YRyxCamera::GetDefaultBackgroundColor() const
{
    YFCurve* red = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetBackgroundColorR);
    YFCurve* green = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetBackgroundColorG);
    YFCurve* blue = YRyxDefaultTakeCurve(*this, &YRyxTakeNode::GetBackgroundColorB);
    // The curves count only as a complete set. With any one missing, all three members come from
    // the property, so the answer never mixes the two sources.
    if (red && green && blue) return YRyxColor(red->GetValue(), green->GetValue(), blue->GetValue(), 1.0);
    return GetBackgroundColor();
}

namespace
{
// As the take's three colour getters find them: the channel, then each member below it. False
// when one is missing.
bool FindDefaultBackgroundCurves(const YRyxNodeAttribute& camera, YFCurve* (&curves)[3])
{
    YRyxNode* node = camera.GetNode();
    YRyxTakeNode* take = node ? node->GetDefaultTakeNode() : nullptr;
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode* channel = root ? root->FindRecursive(kChannels[kFirstBackgroundChannel].parent) : nullptr;
    // All three places are filled even when one is missing, with null for a missing curve, so the
    // caller has to check the answer before using any of them.
    for (int k = 0; k < 3; ++k)
    {
        YFCurveNode* axis = channel ? channel->FindRecursive(kChannels[kFirstBackgroundChannel + k].leaf) : nullptr;
        curves[k] = axis ? axis->FCurveGet() : nullptr;
    }
    return curves[0] && curves[1] && curves[2];
}
} // namespace

double YRyxCamera::GetDefaultBackgroundMember(int member) const
{
    YFCurve* curves[3];
    // The member is 0 for red, 1 for green and 2 for blue; it indexes the arrays unchecked, so the
    // caller must stay within that range.
    if (FindDefaultBackgroundCurves(*this, curves)) return curves[member]->GetValue();
    // A missing curve: the whole reading, which also leaves the take its error.
    const YRyxColor color = GetDefaultBackgroundColor();
    const double members[3] = {color.mRed, color.mGreen, color.mBlue};
    return members[member];
}

YRyxColor YRyxCamera::GetBackgroundColor() const
{
    YgeRGBVector value;
    if (YProperty* property = Animated(ListedAs("BackgroundColor"))) property->GetData(&value, 0, nullptr, nullptr);
    return YRyxColor(value.R, value.G, value.B, 1.0);
}

void YRyxCamera::SetBackgroundTexture(YRyxTexture* texture)
{
    // The texture is connected as a source of the node's property handler; the camera stores no
    // pointer. A null texture or a camera without a node changes nothing, so passing null does not
    // disconnect an earlier texture, and one already connected is not connected twice.
    YRyxPropertyHandler* source = texture ? texture->GetPropertyHandler() : nullptr;
    YRyxPropertyHandler* handler = source && GetNode() ? GetNode()->GetPropertyHandler() : nullptr;
    if (handler && !handler->IsConnectedSrc(source)) handler->ConnectSrc(source);
}

const char* YRyxCamera::GetBackgroundFileName() const
{
    // An empty name, as Reset leaves it, is answered as null, so callers must test before using
    // the text.
    return m_backgroundFileName.IsEmpty() ? nullptr : static_cast<const char*>(m_backgroundFileName);
}

const char* YRyxCamera::GetBackgroundMediaName() const
{
    return m_backgroundMediaName.IsEmpty() ? nullptr : static_cast<const char*>(m_backgroundMediaName);
}

void YRyxCamera::SetBackgroundPlacementOptions(unsigned mask)
{
    // All four flags are rewritten on every call, so a bit left out clears its option. A mask of 6
    // turns on centring and keeping the ratio and turns off fitting and cropping, which is also
    // the state after Reset. Higher bits are ignored.
    m_properties->FitImage.Value() = (mask & 1) != 0;
    m_properties->Center.Value() = (mask & 2) != 0;
    m_properties->KeepRatio.Value() = (mask & 4) != 0;
    m_properties->Crop.Value() = (mask & 8) != 0;
}

unsigned YRyxCamera::GetBackgroundPlacementOptions() const
{
    // Uses the same bits as the setter, so the result can be passed back to it unchanged.
    return (m_properties->FitImage.Value() ? 1u : 0u) | (m_properties->Center.Value() ? 2u : 0u) |
           (m_properties->KeepRatio.Value() ? 4u : 0u) | (m_properties->Crop.Value() ? 8u : 0u);
}

// ---------------------------------------------------------------------------------------------
// Display and render

void YRyxCamera::SetFrameColor(const YRyxColor& color)
{
    m_properties->FrameColor.Value() = YgeRGBVector{color.mRed, color.mGreen, color.mBlue, color.mAlpha};
}

YRyxColor YRyxCamera::GetFrameColor() const
{
    const YgeRGBVector& color = m_properties->FrameColor.Value();
    return YRyxColor(color.R, color.G, color.B, color.W);
}

void YRyxCamera::SetRenderOptionsUsageTime(ECameraRenderOptionsUsageTime usage)
{
    // A value that is neither of the two leaves the flag as it was.
    if (usage == eInteractive) m_properties->UseRealTimeDOFAndAA.Value() = true;
    if (usage == eAtMinimum) m_properties->UseRealTimeDOFAndAA.Value() = false;
}

YRyxCamera::ECameraRenderOptionsUsageTime YRyxCamera::GetRenderOptionsUsageTime() const
{
    return m_properties->UseRealTimeDOFAndAA.Value() ? eInteractive : eAtMinimum;
}

// ---------------------------------------------------------------------------------------------
// Resolution

void YRyxCamera::SetFormat(ECameraFormat format)
{
    YRyxCameraProperties& p = *m_properties;
    // Saved now because SetAspect below switches the mode to a fixed resolution, and the final
    // step needs the mode the camera had before.
    const ECameraAspectRatioMode mode = p.ResolutionMode.Value();
    // Values without a usable row only mark the format as custom and leave size, pixel ratio and
    // mode alone. SetAspect and SetPixelRatio rely on this early return when they call back into
    // this method.
    if (format <= eFormatCustom || format == 9 || format > eFormatFullScreen)
    {
        p.CameraFormat.Value() = eFormatCustom;
        return;
    }
    const ResolutionPreset& preset = kResolutions[format];
    SetAspect(eFixedResolution, preset.width, preset.height);
    SetPixelRatio(ComputePixelRatio(preset.width, preset.height, preset.aspect));
    // Must follow the two setters above, since both may reset the format to custom.
    p.CameraFormat.Value() = format;
    // Expresses the pixel size in the terms of the earlier mode. For 720 by 486 with a pixel ratio
    // of about 0.9, a fixed ratio becomes 1.3333 to 1, a fixed width keeps 720 with height 0.675,
    // and a fixed height keeps 486 with width about 1.4815.
    switch (mode)
    {
    case eFixedRatio:
        p.AspectW.Value() = p.AspectW.Value() / p.AspectH.Value() * p.PixelAspectRatio.Value();
        p.AspectH.Value() = 1.0;
        break;
    case eFixedWidthResolution:
        p.AspectH.Value() = p.AspectH.Value() / p.AspectW.Value();
        break;
    case eFixedHeightResolution:
        p.AspectW.Value() = p.AspectW.Value() / p.AspectH.Value();
        break;
    default:
        // Window size and fixed resolution end here, and both are left in the fixed resolution
        // mode that SetAspect has set.
        return;
    }
    p.ResolutionMode.Value() = mode;
}

void YRyxCamera::SetAspect(ECameraAspectRatioMode mode, double width, double height)
{
    YRyxCameraProperties& p = *m_properties;
    // The lower limit depends on what a number means in the mode: at least 1 for a size in pixels,
    // at least 0.001 for a ratio. Window size takes both numbers as given, and a fixed ratio
    // ignores the height and stores 1.
    switch (mode)
    {
    case eWindowSize:
        p.AspectW.Value() = width;
        p.AspectH.Value() = height;
        break;
    case eFixedRatio:
        p.AspectW.Value() = AtLeast(width, 0.001);
        p.AspectH.Value() = 1.0;
        break;
    case eFixedResolution:
        p.AspectW.Value() = AtLeast(width, 1.0);
        p.AspectH.Value() = AtLeast(height, 1.0);
        break;
    case eFixedWidthResolution:
        p.AspectW.Value() = AtLeast(width, 1.0);
        p.AspectH.Value() = AtLeast(height, 0.001);
        break;
    case eFixedHeightResolution:
        p.AspectW.Value() = AtLeast(width, 0.001);
        p.AspectH.Value() = AtLeast(height, 1.0);
        break;
    }
    // A size set by hand no longer stands for a preset. When SetFormat itself is the caller, it
    // puts its preset's index back afterwards.
    SetFormat(eFormatCustom);
    p.ResolutionMode.Value() = mode;
}

void YRyxCamera::SetPixelRatio(double ratio)
{
    double& stored = m_properties->PixelAspectRatio.Value();
    // The comparison comes before the limiting. Setting the stored ratio again keeps the preset,
    // but with 20 stored a request for 30 stores 20 once more and still turns the format to
    // custom.
    if (ratio == stored) return;
    stored = Limit(ratio, 0.05, 20.0);
    SetFormat(eFormatCustom);
}

double YRyxCamera::ComputePixelRatio(unsigned width, unsigned height, double aspect)
{
    // A size of 0 counts as 1 so that neither division fails. For 1280 by 1024 at 1.3333333333 the
    // result is 1.3333333333 / 1.25, about 1.0667.
    const double w = width == 0 ? 1.0 : double(width);
    const double h = height == 0 ? 1.0 : double(height);
    return aspect / (w / h);
}

// ---------------------------------------------------------------------------------------------
// Film back

void YRyxCamera::SetApertureFormat(ECameraApertureFormat format)
{
    YRyxCameraProperties& p = *m_properties;
    if (format >= eAperture16mmTheatrical && format <= eApertureImax)
    {
        p.FilmFormatIndex.Value() = format;
        p.FilmWidth.Value() = kFilms[format].width;
        p.FilmHeight.Value() = kFilms[format].height;
        p.FilmSqueezeRatio.Value() = kFilms[format].squeeze;
    }
    else
    {
        p.FilmFormatIndex.Value() = eApertureCustom;
    }
    // Runs on both paths: a custom format keeps the current width, height and squeeze, and the
    // ratio follows whatever was just changed. The film setters keep the height at 0.0001 or more,
    // so they never cause a division by zero here.
    p.FilmAspectRatio.Set(p.FilmWidth.Value() / p.FilmHeight.Value());
}

void YRyxCamera::SetFilmValue(double& stored, double value)
{
    // The reference is one of the film values inside the property object. Setting the value
    // already stored returns early and so keeps the film preset; another value is raised to at
    // least 0.0001 and makes the format custom, which also refreshes the aspect ratio.
    if (value == stored) return;
    stored = AtLeast(value, 0.0001);
    SetApertureFormat(eApertureCustom);
}

void YRyxCamera::SetApertureWidth(double width)
{
    SetFilmValue(m_properties->FilmWidth.Value(), width);
}

void YRyxCamera::SetApertureHeight(double height)
{
    SetFilmValue(m_properties->FilmHeight.Value(), height);
}

void YRyxCamera::SetSqueezeRatio(double ratio)
{
    SetFilmValue(m_properties->FilmSqueezeRatio.Value(), ratio);
}

// ---------------------------------------------------------------------------------------------
// Lens and clip planes

double YRyxCamera::ComputeAngleOfView(double width, double height, double focalLength) const
{
    // Half the film size in millimetres over the focal length, which is the tangent of half the
    // angle. In vertical mode a height of 0.612 inches at 35 mm gives 15.5448 / 35 * 0.5, about
    // 0.222, and so an angle of about 25.04 degrees. Other modes measure the width, multiplied by
    // the squeeze.
    const double x =
        m_properties->ApertureMode.Value() == eVertical
            ? (height * kInchToMillimetre / focalLength) * 0.5
            : (width * kInchToMillimetre * m_properties->FilmSqueezeRatio.Value() / focalLength) * 0.5;
    return 2.0 * std::atan(x) * kRadianToDegree;
}

double YRyxCamera::ComputeFocalLength(double width, double height, double angle) const
{
    // The inverse of ComputeAngleOfView, so the film size must be chosen by the same mode and
    // squeeze. The angle is used as given; SetAngleOfView limits it first, because the tangent is
    // 0 at 0 degrees and grows without bound towards 180.
    const double film = m_properties->ApertureMode.Value() == eVertical
                            ? height * kInchToMillimetre
                            : width * kInchToMillimetre * m_properties->FilmSqueezeRatio.Value();
    return film / std::tan(angle * kHalfDegreeToRadian) * 0.5;
}

void YRyxCamera::SetAngleOfView(double angle)
{
    // Only the focal length is stored. The angle is worked out again on each reading, so a later
    // change of film size, squeeze or aperture mode can change it.
    m_properties->FocalLength.Value() =
        ComputeFocalLength(GetApertureWidth(), GetApertureHeight(), Limit(angle, 1.0, 179.0));
}

double YRyxCamera::GetAngleOfView() const
{
    return Limit(ComputeAngleOfView(GetApertureWidth(), GetApertureHeight(), GetFocalLength()), 1.0, 179.0);
}

void YRyxCamera::SetNearPlane(double distance)
{
    double& nearPlane = m_properties->NearPlane.Value();
    double& farPlane = m_properties->FarPlane.Value();
    nearPlane = Limit(distance, 0.001, 600000.0);
    // Keeps the near plane from passing the far one by moving the far plane along: with the far
    // plane at 4000, a near plane of 5000 sets both to 5000.
    if (farPlane < nearPlane) farPlane = nearPlane;
}

void YRyxCamera::SetFarPlane(double distance)
{
    double& nearPlane = m_properties->NearPlane.Value();
    double& farPlane = m_properties->FarPlane.Value();
    farPlane = Limit(distance, 0.001, 600000.0);
    // The plane set last wins: with the near plane at 10, a far plane of 5 pulls the near plane
    // down to 5, and the two may be equal.
    if (nearPlane > farPlane) nearPlane = farPlane;
}

// ---------------------------------------------------------------------------------------------
// Attribute operations

void YRyxCamera::AddChannels(YRyxTakeNode* take)
{
    YRyxNodeAttribute::AddChannels(take);
    // Each background value is read just before its curve is set. Unheard, the tree changes only
    // while the channels are added: the curves found for the first member serve the other two.
    // Captured as two pointers, the value function is kept inside std::function, not on the heap.
    struct Background
    {
        YFCurve* curves[3] = {};
        bool found = false;
    } background;
    // The first seven rows start from the table, while the background rows start from what the
    // default take holds, so another take begins with the default's colour. The function refers to
    // the local above, which is fine because it is called only during this call.
    YRyxAddAttributeChannels(*this, m_properties, take, kChannels, kChannelCount,
                             [this, &background](int index)
                             {
                                 if (index < kFirstBackgroundChannel) return kChannels[index].value;
                                 const int member = index - kFirstBackgroundChannel;
                                 // When listeners can hear the changes, setting one curve may
                                 // rebuild or remove another, so each member is looked up afresh
                                 // and the stored curves are not used.
                                 if (!IsAttachUnheard()) return GetDefaultBackgroundMember(member);
                                 if (!background.found)
                                     background.found = FindDefaultBackgroundCurves(*this, background.curves);
                                 return background.found ? double(background.curves[member]->GetValue())
                                                         : GetDefaultBackgroundMember(member);
                             });
}

void YRyxCamera::RemoveChannels(YRyxTakeNode* take)
{
    // Undoes AddChannels in reverse, the camera's own channels before the base class's. The
    // background channel has three rows in the table: the first deletes it with its members and
    // the other two then find nothing under the root.
    YRyxRemoveAttributeChannels(*this, take, kChannels, kChannelCount);
    YRyxNodeAttribute::RemoveChannels(take);
}

void YRyxCamera::FillPropertyList(void* list)
{
    // The listed properties are those of the separate property object, which is therefore passed
    // as the owner in place of the camera.
    YRyxAppendProperties(m_properties, list);
}

YStringList YRyxCamera::GetTypeFlags()
{
    return YStringListOf({"Camera"});
}

} // namespace ryxsdk_600
