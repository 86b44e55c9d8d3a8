// YRyxCameraProperties: the property object of a camera, its 65 settings in file order (static
// members bound to accessor pairs, animated ones made from their data types), and the camera
// enumerations with the texts of the ten that have a property.
#pragma once

#include <cstdint>

#include "foundation/ymathutils.h"
#include "objectmodel/yobject.h"
#include "scene/yryxbuiltinproperty.h"

namespace ryxsdk_600
{

// The camera's enumerations; YRyxCamera inherits them, so they read as YRyxCamera::ECameraFormat.
// Stored as 32-bit integers: a file may hold any value.
struct YRyxCameraEnumerations
{
    // Held by the property ResolutionMode, whose name differs from the type's. The numbers are
    // also positions in the text table of ResolutionModeAsString, so a value added or renumbered
    // here needs the same change there.
    enum ECameraAspectRatioMode : int32_t
    {
        eWindowSize = 0,
        eFixedRatio = 1,
        eFixedResolution = 2,
        eFixedWidthResolution = 3,
        eFixedHeightResolution = 4,
    };
    // Held by the property of nearly the same name, ApertureMode. Both directions together come
    // first, as 0, so that is what the property reads until the camera's reset.
    enum ECameraApertureMode : int32_t
    {
        eHorizontalAndVertical = 0,
        eHorizontal = 1,
        eVertical = 2,
    };
    // Held by CameraFormat. The numbering has a gap: 8 is followed by 10, so code that walks the
    // formats by number must expect a 9 with neither enumerator nor text.
    enum ECameraFormat : int32_t
    {
        eFormatCustom = 0,
        eFormatD1NTSC = 1,
        eFormatNTSC = 2,
        eFormatPAL = 3,
        eFormatD1PAL = 4,
        eFormatHD = 5,
        eFormat640x480 = 6,
        eFormat320x200 = 7,
        eFormat320x240 = 8,
        // The explicit 10 matters: left to count on from the line before, this would become 9 and
        // land on the empty place in the text table.
        eFormatFullScreen = 10,
    };
    // Held by FilmFormatIndex, not by a property named after apertures. The values run from 0 to
    // 11 without a gap and index the film format texts directly, so a new format belongs at the
    // end, as 12, with a thirteenth text.
    enum ECameraApertureFormat : int32_t
    {
        eApertureCustom = 0,
        eAperture16mmTheatrical = 1,
        eApertureSuper16mm = 2,
        eAperture35mmAcademy = 3,
        eAperture35mmTVProjection = 4,
        eAperture35mmFullAperture = 5,
        eAperture35mm185Projection = 6,
        eAperture35mmAnamorphic = 7,
        eAperture70mmProjection = 8,
        eApertureVistaVision = 9,
        eApertureDynavision = 10,
        eApertureImax = 11,
    };
    // Held by ViewFrustumBackPlaneMode. It is separate from the drawing mode further down, which
    // BackgroundMode holds: both run from 0 to 2, so a number put into the wrong one still looks
    // valid.
    enum ECameraBackgroundDisplayMode : int32_t
    {
        eDisplayDisabled = 0,
        eDisplayAlways = 1,
        eDisplayWhenMedia = 2,
    };
    // Held by BackPlaneDistanceMode, which sits beside the number BackPlaneDistance in the list. A
    // zeroed property reads as relative to the interest.
    enum ECameraBackgroundDistanceMode : int32_t
    {
        eRelativeToInterest = 0,
        eRelativeToCamera = 1,
    };
    // Held by BackgroundMode. The values are plain choices, not bits to combine: 2 means both, but
    // 0 already means background, so testing single bits would give wrong answers.
    enum ECameraBackgroundDrawingMode : int32_t
    {
        eBackground = 0,
        eForeground = 1,
        eBackgroundAndForeground = 2,
    };
    // Held by SafeAreaDisplayStyle; whether the area is displayed is a setting of its own, the
    // bool DisplaySafeArea.
    enum ECameraSafeAreaStyle : int32_t
    {
        eSafeAreaRound = 0,
        eSafeAreaSquare = 1,
    };
    // Held by CameraProjectionType. Perspective is 0, so a zeroed property starts there.
    enum ECameraProjectionType : int32_t
    {
        ePerspective = 0,
        eOrthographic = 1,
    };
    // Held by FocusSource, with FocusDistance kept as a separate double. Changing the source
    // therefore leaves the stored distance in place.
    enum ECameraFocusDistanceSource : int32_t
    {
        eCameraInterest = 0,
        eSpecificDistance = 1,
    };
    // Kept in "UseRealTimeDOFAndAA": 0 for set, 1 for cleared.
    enum ECameraRenderOptionsUsageTime : int32_t
    {
        // The numbers run opposite to the bool. A set property stands for 0, but converting true
        // straight to this enumeration gives 1, which is eAtMinimum, so compare or negate instead
        // of casting.
        eInteractive = 0,
        eAtMinimum = 1,
    };
    // Plain integers that the camera stores, resets and copies without interpreting them.
    enum ECameraAntialiasingMethod : int32_t
    {
    };
    // An enumeration with a fixed underlying type can hold any 32-bit value even with no
    // enumerators, so stored numbers survive unchanged. Neither this type nor the antialiasing
    // method has a row in the property list or a text function.
    enum ECameraSamplingType : int32_t
    {
    };
};

// The camera's properties in list order: A(name, data-type name) an animated property, V(value
// type, name, property type) a static one, E(enumeration, name) a static enumeration whose texts
// come from Name##AsString.
#define YRYX_CAMERA_PROPERTIES(A, V, E)                                                                      \
    A("Roll", "Roll")                                                                                        \
    A("FieldOfView", "FieldOfView")                                                                          \
    A("FieldOfViewX", "FieldOfView")                                                                         \
    A("FieldOfViewY", "FieldOfView")                                                                         \
    A("OpticalCenterX", "Real")                                                                              \
    A("OpticalCenterY", "Real")                                                                              \
    A("BackgroundColor", "Color")                                                                            \
    A("TurnTable", "Real")                                                                                   \
    V(bool, DisplayTurnTableIcon, ePropertyBool)                                                             \
    A("Motion Blur Intensity", "Real")                                                                       \
    V(bool, UseMotionBlur, ePropertyBool)                                                                    \
    V(bool, UseRealTimeMotionBlur, ePropertyBool)                                                            \
    V(double, FocalLength, ePropertyDouble)                                                                  \
    E(YRyxCameraEnumerations::ECameraAspectRatioMode, ResolutionMode)                                        \
    E(YRyxCameraEnumerations::ECameraApertureMode, ApertureMode)                                             \
    E(YRyxCameraEnumerations::ECameraFormat, CameraFormat)                                                   \
    V(double, AspectW, ePropertyDouble)                                                                      \
    V(double, AspectH, ePropertyDouble)                                                                      \
    V(double, PixelAspectRatio, ePropertyDouble)                                                             \
    V(bool, UseFrameColor, ePropertyBool)                                                                    \
    V(YgeRGBVector, FrameColor, ePropertyColorRGB)                                                           \
    V(bool, ShowName, ePropertyBool)                                                                         \
    V(bool, ShowGrid, ePropertyBool)                                                                         \
    V(bool, ShowOpticalCenter, ePropertyBool)                                                                \
    V(bool, ShowAzimut, ePropertyBool)                                                                       \
    V(bool, ShowTimeCode, ePropertyBool)                                                                     \
    V(double, NearPlane, ePropertyDouble)                                                                    \
    V(double, FarPlane, ePropertyDouble)                                                                     \
    V(double, FilmWidth, ePropertyDouble)                                                                    \
    V(double, FilmHeight, ePropertyDouble)                                                                   \
    V(double, FilmAspectRatio, ePropertyDouble)                                                              \
    V(double, FilmSqueezeRatio, ePropertyDouble)                                                             \
    E(YRyxCameraEnumerations::ECameraApertureFormat, FilmFormatIndex)                                        \
    V(bool, ViewFrustum, ePropertyBool)                                                                      \
    V(bool, ViewFrustumNearFarPlane, ePropertyBool)                                                          \
    E(YRyxCameraEnumerations::ECameraBackgroundDisplayMode, ViewFrustumBackPlaneMode)                        \
    V(double, BackPlaneDistance, ePropertyDouble)                                                            \
    E(YRyxCameraEnumerations::ECameraBackgroundDistanceMode, BackPlaneDistanceMode)                          \
    V(bool, ViewCameraToLookAt, ePropertyBool)                                                               \
    V(bool, LockMode, ePropertyBool)                                                                         \
    V(bool, LockInterestNavigation, ePropertyBool)                                                           \
    V(bool, FitImage, ePropertyBool)                                                                         \
    V(bool, Crop, ePropertyBool)                                                                             \
    V(bool, Center, ePropertyBool)                                                                           \
    V(bool, KeepRatio, ePropertyBool)                                                                        \
    E(YRyxCameraEnumerations::ECameraBackgroundDrawingMode, BackgroundMode)                                  \
    V(double, BackgroundAlphaTreshold, ePropertyDouble)                                                      \
    V(bool, ForegroundTransparent, ePropertyBool)                                                            \
    V(bool, DisplaySafeArea, ePropertyBool)                                                                  \
    E(YRyxCameraEnumerations::ECameraSafeAreaStyle, SafeAreaDisplayStyle)                                    \
    V(double, SafeAreaAspectRatio, ePropertyDouble)                                                          \
    V(bool, Use2DMagnifierZoom, ePropertyBool)                                                               \
    A("2D Magnifier Zoom", "Real")                                                                           \
    A("2D Magnifier X", "Real")                                                                              \
    A("2D Magnifier Y", "Real")                                                                              \
    E(YRyxCameraEnumerations::ECameraProjectionType, CameraProjectionType)                                   \
    V(bool, UseRealTimeDOFAndAA, ePropertyBool)                                                              \
    V(bool, UseDepthOfField, ePropertyBool)                                                                  \
    E(YRyxCameraEnumerations::ECameraFocusDistanceSource, FocusSource)                                       \
    V(double, FocusAngle, ePropertyDouble)                                                                   \
    V(double, FocusDistance, ePropertyDouble)                                                                \
    V(bool, UseAntialiasing, ePropertyBool)                                                                  \
    V(double, AntialiasingIntensity, ePropertyDouble)                                                        \
    V(bool, UseAccumulationBuffer, ePropertyBool)                                                            \
    V(int, FrameSamplingCount, ePropertyInt)

// Most of the body comes from the property list. A new static row gets its member, accessors,
// count and registration from the list alone. A new enumeration row also needs its AsString
// function written by hand in the source file; the constructor takes that function's address, so
// the program does not link without it. Rows take effect in list order, so insert one where the
// property should appear.
class YRyxCameraProperties : public YObject
{
    // Pairs with YPLUG_CLASS_INFO_DEFINE in the source file, which names the same base class,
    // YObject. Change the base in both places.
    YPLUG_CLASS_INFO_DECLARE()

public:
    // Every static value zero or false (the frame colour black with alpha 1) until the camera's
    // reset.
    YRyxCameraProperties();
    // Overrides a virtual destructor, so deleting through a YObject pointer also arrives here. The
    // body runs before the property members are destroyed, while they can still be taken off the
    // list.
    ~YRyxCameraProperties() override;

    // A property of the data type of that name, animatable and animated, appended to the list.
    YProperty* AddAnimatedProperty(const char* name, const char* dataTypeName);

// Animated rows declare no member. Their names are strings, some with spaces such as "2D Magnifier
// Zoom", which could not name a C++ member; the constructor creates these properties instead. The
// data type may differ from the name: "FieldOfViewX" uses "FieldOfView".
#define YRYX_CAMERA_SKIP(Name, DataType)
// The accessors and the member come from the same row, so the value type and property type agree
// between them. The constructor registers the member with the property type from that row too.
#define YRYX_CAMERA_DECLARE(Type, Name, PropertyType)                                                        \
    YRYX_DECLARE_PROPERTY_ACCESSORS(Type, Name, PropertyType, 0)                                             \
    YRYX_DECLARE_PROPERTY_MEMBER(Type, Name, PropertyType, 0)
// The text function takes an int and not the enumeration, so a number read from a file can be
// asked about even when no enumerator has it. For ResolutionMode this declares
// ResolutionModeAsString beside the usual accessors and member.
#define YRYX_CAMERA_DECLARE_ENUM(Type, Name)                                                                 \
    YRYX_CAMERA_DECLARE(Type, Name, ePropertyEnum)                                                           \
    const char* Name##AsString(int value);
    // Gives 53 property members, 43 plain and 10 enumerations, and ten text functions. Members are
    // constructed in row order and destroyed in reverse, as C++ does with declaration order.
    YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_SKIP, YRYX_CAMERA_DECLARE, YRYX_CAMERA_DECLARE_ENUM)
#undef YRYX_CAMERA_DECLARE_ENUM
#undef YRYX_CAMERA_DECLARE
#undef YRYX_CAMERA_SKIP
};

} // namespace ryxsdk_600
