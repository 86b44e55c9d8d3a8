// The attribute records of a "Model" block that both writers write, each in its version's form:
// marker, optical reference, skeleton, camera, camera switcher and light; and the camera's
// format and film-back names.
#include "ryxformat/yryxattributenames.h"

#include "foundation/ystringlist.h"
#include "objectmodel/ydatatypes.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryxbase.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxskeleton.h"

namespace ryxsdk_600
{

namespace
{
// The position in this table is the format number, so entries can't be reordered or removed
// without changing what existing numbers mean. "Custom" stands at both 0 and 9, and the search by
// name has to allow for that.
constexpr const char* kCameraFormatNames[] = {"Custom", "D1 NTSC", "NTSC",    "PAL",     "D1 PAL",     "HD",
                                              "640x480", "320x200", "320x240", "Custom", "Full Screen"};
// Indexed by aperture format number, from 0 for "Custom" to 11 for "Imax". The number 4 that
// YRyxApertureFormatFromName gives for an empty name is "35mm TV Projection" here, so inserting a
// row above it would silently change that default.
constexpr const char* kApertureFormatNames[] = {"Custom",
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
// Both counts come from the arrays, so a name added at the end is covered by the range checks and
// the searches at once. With the 11 camera names the valid formats are 0 to 10.
constexpr int kCameraFormatCount = int(sizeof(kCameraFormatNames) / sizeof(kCameraFormatNames[0]));
constexpr int kApertureFormatCount = int(sizeof(kApertureFormatNames) / sizeof(kApertureFormatNames[0]));

// Collects all the values in one record before writing it, so the numbers land together under a
// single field name. The vector, colour and single-value helpers all end up here.
void WriteDoubles(IRyxObject& file, const char* name, std::initializer_list<double> values)
{
    YRyx::RecordValues record(file);
    for (double value : values)
        record.Double(value);
    file.WriteRecord(name, record);
}

void WriteOneDouble(IRyxObject& file, const char* name, double value)
{
    WriteDoubles(file, name, {value});
}

// Only the first three components are written; the fourth component of the vector is dropped.
void WriteVector3(IRyxObject& file, const char* name, const YRyxVector4& vector)
{
    WriteDoubles(file, name, {vector[0], vector[1], vector[2]});
}

void WriteColor3(IRyxObject& file, const char* name, const YRyxColor& color)
{
    WriteDoubles(file, name, {color.mRed, color.mGreen, color.mBlue});
}

// "Type" with one string and "TypeFlags" with each flag as a value.
void WriteTypeAndFlags(IRyxObject& file, const char* type, std::initializer_list<const char*> flags)
{
    YRyxWriteField(file, "Type", type);
    // All flags share one field. A root skeleton, for example, gives a single "TypeFlags" holding
    // "Null", "Skeleton" and "Root", in the order of the list.
    file.FieldWriteBegin("TypeFlags");
    for (const char* flag : flags)
        file.FieldWriteC(flag);
    file.FieldWriteEnd();
}
} // namespace

// Numbers below 0 or past the end of the table become "Custom", so a bad format never reads
// outside the array. Format 9 is also written as "Custom", which YRyxCameraFormatFromName turns
// into 0.
const char* YRyxCameraFormatName(int format)
{
    return format >= 0 && format < kCameraFormatCount ? kCameraFormatNames[format] : "Custom";
}

// Inverse of YRyxCameraFormatName, except for 9. A null, empty or unknown name gives 0, the same
// as "Custom".
int YRyxCameraFormatFromName(const char* name)
{
    const YString text(name != nullptr ? name : "");
    // The table has "Custom" at 9, so this text is the only way to get that number.
    if (text == "128x128") return 9;
    // The search starts at 1 because "Custom" falls through to the final return of 0 anyway. Entry
    // 9 is skipped so that its "Custom" can't match and return 9 instead.
    for (int format = 1; format < kCameraFormatCount; ++format)
        if (format != 9 && text == kCameraFormatNames[format]) return format;
    return 0;
}

const char* YRyxApertureFormatName(int format)
{
    return format >= 0 && format < kApertureFormatCount ? kApertureFormatNames[format] : "Custom";
}

// Missing and unknown names differ here: null or empty text gives 4, while a name that isn't in
// the table gives 0. "Imax" gives 11.
int YRyxApertureFormatFromName(const char* name)
{
    const YString text(name != nullptr ? name : "");
    // Must come before the search, since an empty name matches no entry and would otherwise end up
    // as 0.
    if (text.IsEmpty()) return 4;
    for (int format = 0; format < kApertureFormatCount; ++format)
        if (text == kApertureFormatNames[format]) return format;
    return 0;
}

// Takes the type and flags from the node itself rather than from its attribute. Marker, skeleton
// and camera use it for their version 6 form. A node without flags still gets a "TypeFlags" field,
// with no values in it.
void YRyxWriterRyxBase::WriteNodeType(YRyxNode& node)
{
    YRyxWriteField(*m_file, "Type", node.GetTypeName().ToChars());
    m_file->FieldWriteBegin("TypeFlags");
    const YStringList flags = node.GetTypeFlags();
    for (int i = 0; i < flags.GetCount(); ++i)
        m_file->FieldWriteC(flags.GetStringAt(i));
    m_file->FieldWriteEnd();
}

// ---- marker ----

void YRyxWriterRyxBase::RefreshIKReachProperties(YRyxNode& node)
{
    static const char* const kReachNames[] = {"IK Reach Translation", "IK Reach Rotation"};
    YRyxMarker* marker = node.GetMarker();
    // Does nothing for nodes without a marker or with a marker of another type, so callers needn't
    // check first.
    if (marker == nullptr || marker->GetType() != YRyxMarker::eIKEffector) return;
    // Both values are read before the first one is set. Setting the translation can call out and
    // replace the marker, and the rotation must still be the one the original marker had.
    const double values[] = {marker->GetDefaultIKReachTranslation(), marker->GetDefaultIKReachRotation()};
    for (int i = 0; i < 2; ++i)
    {
        // Setting a value calls out, which may replace the attribute: it is asked for each time.
        marker = node.GetMarker();
        YObject* handler = marker != nullptr ? marker->GetPropertyHandler() : nullptr;
        // If the marker or its handler has gone after the first call out, the second property is
        // left as it is.
        if (handler == nullptr) return;
        YProperty* property = handler->FindPropertyByName(kReachNames[i]);
        // A missing property is created on the spot, with the same text passed for both name
        // arguments. The result can still be null, hence the check before the value is set.
        if (property == nullptr) property = YRyxAddAnimatedProperty(handler, kReachNames[i], kReachNames[i]);
        if (property != nullptr) property->SetDouble(values[i]);
    }
}

void YRyxWriterRyxBase::WriteYRyxMarker(YRyxNode& node)
{
    YRyxMarker* marker = node.GetMarker();
    if (marker == nullptr) return;
    // Version 6 stores only the type and flags in this record; look, size, colour and the reach
    // values below are written for version 5 alone.
    if (!m_version5)
    {
        WriteNodeType(node);
        return;
    }
    IRyxObject& file = *m_file;
    // A type outside the table is written as a plain marker, which is how the reader takes it.
    YRyxWriteField(file, "Type", marker->GetTypeName().ToChars());
    YRyxWriteField(file, "TypeFlags", "Marker");
    // Held as a copy because it is written twice, as one "Color" record in "Properties" and again,
    // split by component, in the "Channel" block at the end. Both must agree.
    const YRyxColor color = marker->GetColor();
    YRyxWriteBlockField(file, "Properties",
                        [&]
                        {
                            YRyxWriteField(file, "Version", 100);
                            YRyxWriteField(file, "Look", int32_t(marker->GetLook()));
                            WriteOneDouble(file, "Size", marker->GetSize());
                            WriteColor3(file, "Color", color);
                            YRyxWriteField(file, "ShowLabel", marker->GetShowLabel() ? 1 : 0);
                        });
    // Reach values are written for effectors only, and each one only while its channel isn't
    // animated. The two tests are independent, so a marker with animated translation and static
    // rotation gets just "IKReachRotation".
    if (marker->GetType() == YRyxMarker::eIKEffector)
    {
        if (!node.IsChannelAnimated(nullptr, nullptr, YDataTypeIKReachTranslation::DataType))
            WriteOneDouble(file, "IKReachTranslation", marker->GetDefaultIKReachTranslation());
        if (!node.IsChannelAnimated(nullptr, nullptr, YDataTypeIKReachRotation::DataType))
            WriteOneDouble(file, "IKReachRotation", marker->GetDefaultIKReachRotation());
    }
    // The colour takes the shape of a channel tree: an outer "Channel" named "Color" with three
    // inner channels X, Y and Z, each with a "Default". The FieldWriteEnd calls are absent here
    // because YRyxWriteBlockAndEnd ends the field along with its block.
    file.FieldWriteBegin("Channel");
    file.FieldWriteC("Color");
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             for (int axis = 0; axis < 3; ++axis)
                             {
                                 // Builds a one-letter, null-terminated name from the axis number:
                                 // axis 1 gives "Y", which carries the green component. X carries
                                 // red and Z carries blue.
                                 const char name[2] = {"XYZ"[axis], 0};
                                 file.FieldWriteBegin("Channel");
                                 file.FieldWriteC(name);
                                 YRyxWriteBlockAndEnd(file, [&] { WriteOneDouble(file, "Default", axis == 0 ? color.mRed : axis == 1 ? color.mGreen : color.mBlue); });
                             }
                         });
}

// ---- optical reference ----

void YRyxWriterRyxBase::WriteYRyxOpticalReference(YRyxNode&)
{
    // Version 6 writes the same record: without it the node would read back as a mesh node.
    WriteTypeAndFlags(*m_file, "Optical", {"Marker"});
}

// ---- skeleton ----

void YRyxWriterRyxBase::WriteYRyxSkeleton(YRyxNode& node)
{
    YRyxSkeleton* skeleton = node.GetSkeleton();
    if (skeleton == nullptr) return;
    const int type = skeleton->GetSkeletonType();
    // Relies on eRoot and eEffector being the first and last skeleton types. Anything outside
    // writes nothing at all, in either version.
    if (type < YRyxSkeleton::eRoot || type > YRyxSkeleton::eEffector) return;
    IRyxObject& file = *m_file;
    // An effector is written as a root in both versions.
    const bool root = type == YRyxSkeleton::eRoot || type == YRyxSkeleton::eEffector;
    if (!m_version5)
    {
        WriteNodeType(node);
        return;
    }
    if (root)
    {
        WriteTypeAndFlags(file, "Root", {"Null", "Skeleton", "Root"});
        // A root stores its size but no colour, unlike the limb types below.
        YRyxWriteBlockField(file, "Properties",
                            [&]
                            {
                                YRyxWriteField(file, "Version", 100);
                                WriteOneDouble(file, "Size", skeleton->GetLimbNodeSize());
                            });
        return;
    }
    // Roots and effectors have already returned, so whatever isn't eLimb is written as "LimbNode".
    WriteTypeAndFlags(file, type == YRyxSkeleton::eLimb ? "Limb" : "LimbNode", {"Skeleton"});
    // The length belongs to eLimb alone and stands beside "Properties", not inside it.
    if (type == YRyxSkeleton::eLimb) WriteOneDouble(file, "LimbLength", skeleton->GetLimbLength());
    YRyxWriteBlockField(file, "Properties",
                        [&]
                        {
                            YRyxWriteField(file, "Version", 100);
                            WriteOneDouble(file, "Size", skeleton->GetLimbNodeSize());
                            WriteColor3(file, "Color", skeleton->GetLimbNodeColor());
                        });
}

// ---- camera ----

void YRyxWriterRyxBase::WriteYRyxCamera(YRyxNode& node)
{
    YRyxCamera* camera = node.GetCamera();
    if (camera == nullptr) return;
    // Version 5 puts the whole camera in this record, through WriteYRyxCameraRecord. Version 6
    // writes the type and the short list below.
    if (m_version5)
    {
        WriteYRyxCameraRecord(*camera, false);
        return;
    }
    IRyxObject& file = *m_file;
    WriteNodeType(node);
    YRyxWriteField(file, "GeometryVersion", 124);
    WriteVector3(file, "Position", camera->GetPosition());
    WriteVector3(file, "Up", camera->GetUpVector());
    WriteVector3(file, "LookAt", camera->GetDefaultCameraInterestPosition());
    YRyxWriteField(file, "ShowInfoOnMoving", camera->GetShowInfoOnMoving() ? 1 : 0);
    YRyxWriteField(file, "ShowAudio", camera->GetShowAudio() ? 1 : 0);
    WriteColor3(file, "AudioColor", camera->GetAudioColor());
}

// Writes the full camera field list. leaveOutType drops only the leading "Type" string;
// "TypeFlags" and the later numeric "Type" are written either way.
void YRyxWriterRyxBase::WriteYRyxCameraRecord(YRyxCamera& camera, bool leaveOutType)
{
    IRyxObject& file = *m_file;
    auto flag = [&](const char* name, bool value) { YRyxWriteField(file, name, value ? 1 : 0); };
    if (!leaveOutType) YRyxWriteField(file, "Type", "Camera");
    YRyxWriteField(file, "TypeFlags", "Camera");
    YRyxWriteField(file, "Version", 220);
    // A camera that isn't attached to a node gets an empty name, so this function can be called
    // without one.
    YRyxWriteField(file, "Name", camera.GetNode() != nullptr ? camera.GetNode()->GetName() : "");
    WriteVector3(file, "Position", camera.GetPosition());
    WriteVector3(file, "Up", camera.GetUpVector());
    WriteVector3(file, "LookAt", camera.GetDefaultCameraInterestPosition());
    WriteOneDouble(file, "Roll", camera.GetRoll());
    WriteOneDouble(file, "TurnTable", camera.GetTurnTable());
    // Second use of the field name "Type", now for the projection as a number. After the leading
    // "Type" of "Camera" the order tells the two apart; with leaveOutType set this is the only
    // one.
    YRyxWriteField(file, "Type", int32_t(camera.GetProjectionType()));
    // The format goes out as text, so a number outside the table is written as "Custom".
    // "ApertureFormat" below works the same way.
    YRyxWriteField(file, "FormatName", YRyxCameraFormatName(camera.GetFormat()));
    YRyxWriteField(file, "AspectType", int32_t(camera.GetAspectRatioMode()));
    WriteOneDouble(file, "AspectW", camera.GetAspectWidth());
    WriteOneDouble(file, "AspectH", camera.GetAspectHeight());
    WriteOneDouble(file, "PixelRatio", camera.GetPixelRatio());
    WriteOneDouble(file, "NearPlane", camera.GetNearPlane());
    WriteOneDouble(file, "FarPlane", camera.GetFarPlane());
    flag("CameraLock", camera.GetMouseLock());
    YRyxWriteField(file, "ApertureFormat", YRyxApertureFormatName(camera.GetApertureFormat()));
    YRyxWriteField(file, "ApertureMode", int32_t(camera.GetApertureMode()));
    // One field with two values, width first and then height.
    WriteDoubles(file, "CameraAperture", {camera.GetApertureWidth(), camera.GetApertureHeight()});
    WriteOneDouble(file, "SqueezeRatio", camera.GetSqueezeRatio());
    WriteOneDouble(file, "FocalLength", camera.GetFocalLength());
    // Despite its name this field holds the angle of view; the film-back size is in
    // "CameraAperture".
    WriteOneDouble(file, "Aperture", camera.GetAngleOfView());
    WriteOneDouble(file, "FieldOfViewXProperty", camera.GetDefaultFieldOfViewX());
    WriteOneDouble(file, "FieldOfViewYProperty", camera.GetDefaultFieldOfViewY());
    WriteOneDouble(file, "OpticalCenterXProperty", camera.GetDefaultOpticalCenterX());
    WriteOneDouble(file, "OpticalCenterYProperty", camera.GetDefaultOpticalCenterY());
    // The field is left out entirely when there is no background media, rather than written empty.
    if (const char* media = camera.GetBackgroundMediaName(); media != nullptr && *media != 0)
        YRyxWriteField(file, "Media", media);
    // Names and getters don't line up in the background fields: the display mode goes into
    // "ViewFrustumPlane", while "DisplayMode" further down takes the placement options. Check the
    // getter, not the field name, when changing them.
    YRyxWriteField(file, "ViewFrustumPlane", int32_t(camera.GetBackgroundDisplayMode()));
    YRyxWriteField(file, "BackgroundMode", int32_t(camera.GetBackgroundDrawingMode()));
    flag("ForegroundTransparent", camera.GetForegroundMatteThresholdEnable());
    WriteOneDouble(file, "BackgroundTreshold", camera.GetForegroundMatteThreshold());
    YRyxWriteField(file, "DisplayMode", int32_t(camera.GetBackgroundPlacementOptions()));
    WriteOneDouble(file, "ViewFrustumPlaneDistance", camera.GetBackgroundDistance());
    YRyxWriteField(file, "ViewFrustumPlaneDistanceMode", int32_t(camera.GetBackgroundDistanceMode()));
    flag("ViewLookAt", camera.GetViewCameraInterest());
    flag("ViewFrustum", camera.GetViewNearFarPlanes());
    flag("ShowGrid", camera.GetShowGrid());
    flag("ShowAzimut", camera.GetShowAxis());
    flag("ShowName", camera.GetShowName());
    flag("ShowInfoOnMoving", camera.GetShowInfoOnMoving());
    flag("ShowTimeCode", camera.GetShowTimeCode());
    flag("DisplaySafeArea", camera.GetDisplaySafeArea());
    YRyxWriteField(file, "SafeAreaStyle", int32_t(camera.GetSafeAreaStyle()));
    flag("DisplaySafeAreaOnRender", camera.GetDisplaySafeAreaOnRender());
    flag("ShowAudio", camera.GetShowAudio());
    WriteColor3(file, "BackGroundColor", camera.GetBackgroundColor());
    WriteColor3(file, "AudioColor", camera.GetAudioColor());
    flag("UseFrameColor", camera.GetUseFrameColor());
    WriteColor3(file, "FrameColor", camera.GetFrameColor());
    YRyxWriteBlockField(file, "CameraAndLens",
                        [&]
                        {
                            // The values in this block's multi-value fields are told apart by
                            // position alone: here the switch, distance source, focus angle and
                            // specific distance. Changing the order or the integer and double
                            // kinds changes the format.
                            file.FieldWriteBegin("DepthOfField");
                            file.FieldWriteI(camera.GetUseDepthOfField() ? 1 : 0);
                            file.FieldWriteI(int32_t(camera.GetFocusDistanceSource()));
                            file.FieldWriteD(camera.GetFocusAngle());
                            file.FieldWriteD(camera.GetSpecificDistance());
                            file.FieldWriteEnd();
                            file.FieldWriteBegin("Antialiasing");
                            file.FieldWriteI(camera.GetUseAntialiasing() ? 1 : 0);
                            file.FieldWriteI(int32_t(camera.GetAntialiasingMethod()));
                            file.FieldWriteD(camera.GetAntialiasingIntensity());
                            file.FieldWriteEnd();
                            // Unlike the two fields above, this one starts with a count, the
                            // number of samples; its on/off value, for the accumulation buffer,
                            // comes last.
                            file.FieldWriteBegin("OverSampling");
                            file.FieldWriteI(camera.GetNumberOfSamples());
                            file.FieldWriteI(int32_t(camera.GetSamplingType()));
                            file.FieldWriteI(camera.GetUseAccumulationBuffer() ? 1 : 0);
                            file.FieldWriteEnd();
                            YRyxWriteField(file, "UseOverSamplingTime", int32_t(camera.GetRenderOptionsUsageTime()));
                        });
}

// ---- camera switcher ----

void YRyxWriterRyxBase::WriteYRyxCameraSwitcher(YRyxNode& node)
{
    YRyxCameraSwitcher* switcher = node.GetCameraSwitcher();
    if (switcher == nullptr) return;
    IRyxObject& file = *m_file;
    // The two forms differ in more than version numbers: version 5 starts with "AnimationMode",
    // uses the name without the "Model::" prefix and has no list of camera names.
    if (m_version5)
    {
        YRyxWriteField(file, "AnimationMode", "Global");
        YRyxWriteField(file, "Version", 100);
        YRyxWriteField(file, "Name", "Camera Switcher");
        YRyxWriteField(file, "CameraId", switcher->GetDefaultCameraIndex());
        YRyxWriteField(file, "CameraName", 100);
        return;
    }
    // The switcher names no type of its own; without "Type" its node would read back as a mesh.
    YRyxWriteField(file, "Type", "CameraSwitcher");
    YRyxWriteField(file, "Version", 101);
    YRyxWriteField(file, "Name", "Model::Camera Switcher");
    YRyxWriteField(file, "CameraId", switcher->GetDefaultCameraIndex());
    YRyxWriteField(file, "CameraName", 100);
    // One field holds all the camera names in index order. With no cameras it is still written,
    // without values.
    file.FieldWriteBegin("CameraIndexName");
    for (int i = 0; i < switcher->GetCameraNameCount(); ++i)
        file.FieldWriteC(switcher->GetCameraName(unsigned(i)));
    file.FieldWriteEnd();
}

// ---- light ----

void YRyxWriterRyxBase::WriteYRyxLight(YRyxNode& node)
{
    YRyxLight* light = node.GetLight();
    if (light == nullptr) return;
    IRyxObject& file = *m_file;
    // Written ahead of the version check because both versions share the same type and flags.
    WriteTypeAndFlags(file, "Light", {"Light"});
    // In version 6 the record ends after the geometry version; the light's type, colour,
    // intensity, cone angle and fog are written here only for version 5.
    if (!m_version5)
    {
        YRyxWriteField(file, "GeometryVersion", 124);
        return;
    }
    YRyxWriteField(file, "GeometryVersion", 123);
    YRyxWriteField(file, "LightTypeVersion", 202);
    YRyxWriteField(file, "LightType", int32_t(light->GetLightType()));
    YRyxWriteField(file, "CastLight", light->GetCastLight() ? 1 : 0);
    YRyxColor color;
    // The colour comes back through the argument, so it needs a local variable before it can be
    // written.
    light->GetDefaultColor(color);
    WriteColor3(file, "Color", color);
    WriteOneDouble(file, "Intensity", light->GetDefaultIntensity());
    WriteOneDouble(file, "ConeAngle", light->GetDefaultConeAngle());
    WriteOneDouble(file, "Fog", light->GetDefaultFog());
}

} // namespace ryxsdk_600
