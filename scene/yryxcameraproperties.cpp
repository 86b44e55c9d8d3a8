// The camera's property object: its properties in file order and the enumeration texts.
#include "scene/yryxcameraproperties.h"

#include "objectmodel/yproperty.h"
#include "scene/yryxsceneclasses.h"

namespace ryxsdk_600
{

// Builds a camera's property object by expanding one list macro, YRYX_CAMERA_PROPERTIES, several
// times, each time with different row handlers. The first pass defines the accessors of the static
// rows, the next two count rows at compile time, and the last, in the constructor, creates or
// registers the properties in list order. Rows of the enumeration kind also bind a text function,
// and those functions make up the rest of the code. Since the passes read the same list, the
// counts and the registration order cannot drift apart.
YPLUG_CLASS_INFO_DEFINE(YRyxCameraProperties, YObject)

#define YRYX_CAMERA_SKIP(Name, DataType)
#define YRYX_CAMERA_ACCESSORS(Type, Name, PropertyType)                                                      \
    YRYX_DEFINE_PROPERTY_ACCESSORS(YRyxCameraProperties, Type, Name)
#define YRYX_CAMERA_ENUM_ACCESSORS(Type, Name) YRYX_CAMERA_ACCESSORS(Type, Name, ePropertyEnum)
YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_SKIP, YRYX_CAMERA_ACCESSORS, YRYX_CAMERA_ENUM_ACCESSORS)
#undef YRYX_CAMERA_ENUM_ACCESSORS
#undef YRYX_CAMERA_ACCESSORS
#undef YRYX_CAMERA_SKIP

namespace
{
// Each row turns into a piece of a sum, so the handler is a bare +1 with no separator.
#define YRYX_CAMERA_COUNT(Name, DataType) +1
#define YRYX_CAMERA_SKIP_STATIC(Type, Name, PropertyType)
#define YRYX_CAMERA_SKIP_ENUM(Type, Name)
// Reads as 0 +1 +1 and so on, with static and enumeration rows expanding to nothing. The present
// list gives 12. It must be a compile-time constant because it sizes the array of shared
// descriptions.
constexpr int kAnimatedCount =
    0 YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_COUNT, YRYX_CAMERA_SKIP_STATIC, YRYX_CAMERA_SKIP_ENUM);
#undef YRYX_CAMERA_SKIP_ENUM
#undef YRYX_CAMERA_SKIP_STATIC
#undef YRYX_CAMERA_COUNT
#define YRYX_CAMERA_COUNT_ANIMATED(Name, DataType) +1
#define YRYX_CAMERA_COUNT_STATIC(Type, Name, PropertyType) +1
#define YRYX_CAMERA_COUNT_ENUM(Type, Name) +1
// Here all three row kinds count: 12 animated, 43 static and 10 enumeration rows give 65.
constexpr int kListedCount =
    0 YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_COUNT_ANIMATED, YRYX_CAMERA_COUNT_STATIC, YRYX_CAMERA_COUNT_ENUM);
#undef YRYX_CAMERA_COUNT_ENUM
#undef YRYX_CAMERA_COUNT_STATIC
#undef YRYX_CAMERA_COUNT_ANIMATED
} // namespace

YRyxCameraProperties::YRyxCameraProperties()
{
    // Runs before the first property is made, since the animated rows below refer to their data
    // types only by name.
    YRyxSceneModel_RegisterClasses();
    // The list is made once, at its final length.
    ReservePropertyList(GetPropertyCount() + kListedCount);
    // Every camera's animated properties are described alike: they share the first camera's
    // descriptions, in list order.
    static std::atomic<const YPropertyInfo*> shared[kAnimatedCount];
    // Position among the animated rows only; static rows in between do not move it. "Roll" takes
    // slot 0, "Motion Blur Intensity" slot 8 and "2D Magnifier Y" slot 11, the same for each
    // camera, which is what lets a slot be shared.
    int animated = 0;
#define YRYX_CAMERA_ANIMATED(Name, DataType) YRyxAddAnimatedProperty(this, Name, DataType, shared[animated++]);
#define YRYX_CAMERA_REGISTER(Type, Name, PropertyType)                                                       \
    YRYX_REGISTER_PROPERTY(YRyxCameraProperties, Type, Name, PropertyType, 0)
// The cast turns a member function of this class into the pointer type that properties keep, so
// the text function must stay non-static and keep its signature.
#define YRYX_CAMERA_REGISTER_ENUM(Type, Name)                                                                \
    YRYX_CAMERA_REGISTER(Type, Name, ePropertyEnum)                                                          \
    Name.SetAsStringFunc(static_cast<YPropertyAsStringFunc>(&YRyxCameraProperties::Name##AsString));
    // The order of the rows is the order of the property list, so moving a row moves the property.
    YRYX_CAMERA_PROPERTIES(YRYX_CAMERA_ANIMATED, YRYX_CAMERA_REGISTER, YRYX_CAMERA_REGISTER_ENUM)
#undef YRYX_CAMERA_REGISTER_ENUM
#undef YRYX_CAMERA_REGISTER
#undef YRYX_CAMERA_ANIMATED
}

YRyxCameraProperties::~YRyxCameraProperties()
{
    // The built-in members go with this object: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

YProperty* YRyxCameraProperties::AddAnimatedProperty(const char* name, const char* dataTypeName)
{
    // Passes no shared slot, unlike the constructor: the slots belong to the built-in rows alone.
    return YRyxAddAnimatedProperty(this, name, dataTypeName);
}

// ---------------------------------------------------------------------------------------------
// Enumeration texts: null for a value without one.

const char* YRyxCameraProperties::ResolutionModeAsString(int value)
{
    // The position in the table is the enumeration value: 3 gives "Fixed Width Resolution", while
    // 5 or -1 has no text.
    static const char* const kTexts[] = {"Window Size", "Fixed Ratio", "Fixed Resolution",
                                         "Fixed Width Resolution", "Fixed Height Resolution"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::ApertureModeAsString(int value)
{
    static const char* const kTexts[] = {"Horizontal & Vertical", "Horizontal", "Vertical"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::CameraFormatAsString(int value)
{
    // The null entry holds place 9, which the enumeration skips. Without it "Full Screen" would
    // move from 10 to 9 and 10 would lose its text.
    static const char* const kTexts[] = {"Custom",  "D1 NTSC", "NTSC",    "PAL",   "D1 PAL",     "HD",
                                         "640x480", "320x200", "320x240", nullptr, "Full Screen"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::FilmFormatIndexAsString(int value)
{
    // Twelve texts for 0 to 11, in the order of ECameraApertureFormat; 6 gives "35mm 1.85
    // Projection".
    static const char* const kTexts[] = {"Custom",
                                         "16mm Theatrical",
                                         "Super 16mm",
                                         "35mm Academy",
                                         "35mm TV Projection",
                                         "35mm Full Aperture",
                                         "35mm 1.85 Projection",
                                         "35mm Anamorphic",
                                         "70mm Projection",
                                         "VistaVision",
                                         "Dynavision",
                                         "Imax"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::ViewFrustumBackPlaneModeAsString(int value)
{
    static const char* const kTexts[] = {"Disabled", "Always", "When Media"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::BackPlaneDistanceModeAsString(int value)
{
    static const char* const kTexts[] = {"Relative to Interest", "Relative to Camera"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::BackgroundModeAsString(int value)
{
    static const char* const kTexts[] = {"Background", "Foreground", "Background & Forground"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::SafeAreaDisplayStyleAsString(int value)
{
    static const char* const kTexts[] = {"Round Safe Area", "Square Safe Area"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::CameraProjectionTypeAsString(int value)
{
    static const char* const kTexts[] = {"Perspective", "Orthographic"};
    return YRyxEnumText(kTexts, value);
}

const char* YRyxCameraProperties::FocusSourceAsString(int value)
{
    static const char* const kTexts[] = {"Camera Interest", "Specific Distance"};
    return YRyxEnumText(kTexts, value);
}

} // namespace ryxsdk_600
