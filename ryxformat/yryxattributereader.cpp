// YRyxReaderRyx: the attribute records of a "Model" block (marker, skeleton, camera, camera
// switcher, light), the version 5 "Switcher" block, the camera-index renumbering after a read and
// the plain names of producer cameras.
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fcurve/yfcurve.h"
#include "objectmodel/yproperty.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxattributenames.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
// Kept without the "Model::" prefix, which ConvertCameraName puts in front to compare.
constexpr const char* kProducerAndSwitcherNames[] = {
    "Producer Perspective", "Producer Top",  "Producer Bottom", "Producer Front",
    "Producer Back",        "Producer Right", "Producer Left",  "Camera Switcher"};

// Tells a missing field from one that holds the fallback value, which the plain reads cannot do.
bool Has(IRyxObject& file, const char* name)
{
    return file.FieldGetInstanceCount(name) > 0;
}

// The value into the object's listed property of the name, as it is: no setter that moves others.
void SetListedValue(YRyxCamera& attribute, const char* name, double value)
{
    // Without a property handler, or without a property of that name, the value is dropped
    // silently.
    YObject* properties = attribute.GetPropertyHandler();
    if (YProperty* property = properties != nullptr ? properties->FindPropertyByName(name) : nullptr)
        property->SetDouble(value);
}

// Three doubles of the next unread field into the colour's red, green and blue; false, with the
// colour unchanged, when there is none. A display colour (marker, limb, camera frame) is kept
// within [0, 1]; a light's may lie above 1, and only a value that is no finite number is clamped.
bool ReadColor3(IRyxObject& file, const char* name, YRyxColor& color, bool display = true)
{
    if (!Has(file, name)) return false;
    // The present colour serves as the defaults of the read, for components the field does not
    // give.
    const double defaults[3] = {color.mRed, color.mGreen, color.mBlue};
    double values[3] = {};
    file.FieldReadDn(name, values, defaults, 3);
    const YRyxColor clamped(values[0], values[1], values[2], color.mAlpha);
    double* members[3] = {&color.mRed, &color.mGreen, &color.mBlue};
    const double limited[3] = {clamped.mRed, clamped.mGreen, clamped.mBlue};
    // A red of 1.5 becomes 1 for a marker but stays 1.5 for a light; a NaN takes the limited value
    // in both cases.
    for (int i = 0; i < 3; ++i)
        *members[i] = display || !std::isfinite(values[i]) ? limited[i] : values[i];
    color.mAlpha = clamped.mAlpha;
    return true;
}

// Reads the first three components and keeps the fourth. Without the field it returns false and
// leaves the vector alone, so callers can skip their setter.
bool ReadVector3(IRyxObject& file, const char* name, YRyxVector4& vector)
{
    if (!Has(file, name)) return false;
    const double defaults[3] = {vector[0], vector[1], vector[2]};
    double values[3] = {};
    file.FieldReadDn(name, values, defaults, 3);
    vector = YRyxVector4(values[0], values[1], values[2], vector[3]);
    return true;
}

// Flags are stored as integers; any value but 0 counts as true.
bool ReadFlag(IRyxObject& file, const char* name, bool fallback)
{
    return file.FieldReadI(name, fallback ? 1 : 0) != 0;
}

// The int of one instance of the field; the fallback when it has none.
int ReadInstanceI(IRyxObject& file, const char* name, int instance, int fallback)
{
    if (!file.FieldReadBegin(name, instance)) return fallback;
    // A field that is there but holds no value gives 0, not the fallback, which stands only for a
    // missing instance.
    const int value = file.FieldGetInstanceCount(name) > 0 && file.FieldReadGetRemain() > 0 ? file.FieldReadI() : 0;
    file.FieldReadEnd();
    return value;
}

// The scene's camera nodes, each before its children.
std::vector<YRyxNode*> CameraNodes(YRyxScene& scene)
{
    // Walks the tree with an explicit stack instead of recursion, so deep hierarchies cost no call
    // stack. The root itself is not tested. A root with children A and B, where A has a child A1,
    // gives A, A1, B if all are cameras; ReorderCameraSwitcherIndices numbers the cameras by this
    // order.
    std::vector<YRyxNode*> cameras;
    YRyxNode* root = scene.GetRootNode();
    if (root == nullptr) return cameras;
    std::vector<YRyxNode*> pending;
    // Pushed last to first, because the stack hands them back reversed: the first child is then
    // visited first.
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        // Null children are pushed unchecked and dropped here.
        if (node == nullptr) continue;
        if (node->GetCamera() != nullptr) cameras.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    return cameras;
}
} // namespace

// Only an exact match loses its prefix: "Model::Producer Top" becomes "Producer Top", while any
// other name, with "Model::" or not, comes back unchanged.
YString YRyxReaderRyx::ConvertCameraName(const YString& name)
{
    for (const char* plain : kProducerAndSwitcherNames)
        if (name == YString("Model::") + plain) return YString(plain);
    return name;
}

// ---- marker ----

bool YRyxReaderRyx::ReadYRyxMarker(YRyxMarker& marker)
{
    IRyxObject& file = *m_file;
    // Starts from the marker's own colour, so that components missing from either layout keep
    // their value.
    YRyxColor color = marker.GetColor();
    // Two layouts: with a "Properties" block the colour is a field in it, without one it has to be
    // gathered from the channels.
    if (Has(file, "Properties"))
    {
        YRyxReadFieldBlock(file, "Properties",
                           [&]
                           {
                               // Each fallback in this block is the marker's present value, so a
                               // missing field changes nothing.
                               marker.SetLook(YRyxMarker::ELook(file.FieldReadI("Look", marker.GetLook())));
                               marker.SetSize(file.FieldReadD("Size", marker.GetSize()));
                               ReadColor3(file, "Color", color);
                               YRyxVector4 pivot = marker.GetIKPivot();
                               if (ReadVector3(file, "IKPivot", pivot)) marker.SetIKPivot(pivot);
                               marker.SetShowLabel(ReadFlag(file, "ShowLabel", marker.GetShowLabel()));
                           });
        // The colour record the writer puts before the default take's channels repeats the
        // colour just read: left for the channel reader it would become a stray "Color" channel
        // of the default take, written again beside the record on every write.
        if (file.FieldReadBegin("Channel"))
        {
            // Only the next unread "Channel" is looked at; the test does not search further down
            // the record.
            const char* name = file.FieldReadGetRemain() > 0 ? file.FieldReadC() : nullptr;
            // Another channel stays unread: only ending a field uses it up.
            if (name != nullptr && YString(name) == "Color") file.FieldReadEnd();
        }
    }
    else
    {
        // The "Color" channel, then every "Channel" back for the default take's channels.
        const int count = file.FieldGetInstanceCount("Channel");
        // Stops at the first "Color" channel, or when no further channel can be opened.
        for (int i = 0; i < count && file.FieldReadBegin("Channel"); ++i)
        {
            const char* name = file.FieldReadGetRemain() > 0 ? file.FieldReadC() : nullptr;
            const bool isColor = name != nullptr && YString(name) == "Color";
            if (isColor)
            {
                // The inner braces end this block before FieldReadEnd closes the channel field
                // that contains it.
                YRyxReadBlock block(file);
                if (block.Entered())
                {
                    const int axes = file.FieldGetInstanceCount("Channel");
                    for (int a = 0; a < axes && file.FieldReadBegin("Channel"); ++a)
                    {
                        const char* text = file.FieldReadGetRemain() > 0 ? file.FieldReadC() : nullptr;
                        const YString axis = text != nullptr ? text : "";
                        // The axes X, Y and Z stand for red, green and blue. Any other name gives
                        // -1 and is skipped, but its field is still ended so that the loop moves
                        // on.
                        const int index = axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1;
                        if (index >= 0)
                        {
                            YRyxReadBlock inner(file);
                            double* component = index == 0 ? &color.mRed : index == 1 ? &color.mGreen : &color.mBlue;
                            // The colour is the channel's "Default" value; its keys are not looked
                            // at here.
                            if (inner.Entered()) *component = file.FieldReadD("Default", *component);
                        }
                        file.FieldReadEnd();
                    }
                }
            }
            file.FieldReadEnd();
            if (isColor) break;
        }
        file.FieldReadResetPosition();
    }
    // Shared by both layouts. If the record gave no colour, this sets the marker's own one again.
    marker.SetColor(color);
    if (marker.GetType() == YRyxMarker::eIKEffector)
    {
        // Here a missing field means 0, not the value the effector had.
        marker.SetDefaultIKReachTranslation(file.FieldReadD("IKReachTranslation", 0.0));
        marker.SetDefaultIKReachRotation(file.FieldReadD("IKReachRotation", 0.0));
        // Effectors always carry their reach properties.
        if (YObject* handler = marker.GetPropertyHandler())
            for (const char* name : {"IK Reach Translation", "IK Reach Rotation"})
                if (handler->FindPropertyByName(name) == nullptr) YRyxAddAnimatedProperty(handler, name, name);
    }
    return true;
}

// ---- skeleton ----

bool YRyxReaderRyx::ReadYRyxSkeleton(YRyxSkeleton& skeleton)
{
    IRyxObject& file = *m_file;
    const YRyxSkeleton::ESkeletonType type = skeleton.GetSkeletonType();
    // An effector takes nothing from the record.
    if (type == YRyxSkeleton::eEffector) return true;
    // Read outside the "Properties" block, so it applies to both layouts.
    if (type == YRyxSkeleton::eLimb && Has(file, "LimbLength"))
        skeleton.SetLimbLength(file.FieldReadD("LimbLength", skeleton.GetLimbLength()));
    if (Has(file, "Properties"))
    {
        YRyxReadFieldBlock(file, "Properties",
                           [&]
                           {
                               if (Has(file, "Size"))
                                   skeleton.SetLimbNodeSize(file.FieldReadD("Size", skeleton.GetLimbNodeSize()));
                               // Leaves only the lambda: a root takes the size from the block but
                               // not the colour.
                               if (type == YRyxSkeleton::eRoot) return;
                               YRyxColor color = skeleton.GetLimbNodeColor();
                               if (ReadColor3(file, "Color", color)) skeleton.SetLimbNodeColor(color);
                           });
    }
    else if (type == YRyxSkeleton::eLimbNode && Has(file, "Size"))
    {
        // Without a "Properties" block the size is in a unit a hundred times larger: a stored 0.5
        // becomes 100 times that, 50.
        skeleton.SetLimbNodeSize(file.FieldReadD("Size", 0.0) * 100.0);
    }
    return true;
}

// ---- light ----

bool YRyxReaderRyx::ReadYRyxLight(YRyxLight& light)
{
    IRyxObject& file = *m_file;
    // A missing version counts as 0, so the light then keeps its default colour, intensity, cone
    // angle and fog. Type and cast flag below are read for every version.
    if (file.FieldReadI("LightTypeVersion", 0) > 201)
    {
        YRyxColor color;
        light.GetDefaultColor(color);
        // Alpha is not in the record; it is set to opaque whatever the light had.
        color.mAlpha = 1.0;
        // The false lets components above 1 through, as a light's colour may have them.
        if (ReadColor3(file, "Color", color, false)) light.SetDefaultColor(color);
        // Once the version is high enough, a missing intensity, angle or fog becomes 0 and does
        // not keep the light's value.
        light.SetDefaultIntensity(file.FieldReadD("Intensity", 0.0));
        light.SetDefaultConeAngle(file.FieldReadD("ConeAngle", 0.0));
        light.SetDefaultFog(file.FieldReadD("Fog", 0.0));
    }
    light.SetLightType(YRyxLight::ELightType(file.FieldReadI("LightType", 0)));
    light.SetCastLight(ReadFlag(file, "CastLight", true));
    return true;
}

// ---- camera ----

bool YRyxReaderRyx::ReadYRyxCamera(YRyxCamera& camera)
{
    // Three version-dependent choices follow from the header and the record's own version: which
    // fields are read at all, whether sizes are integers or doubles, and whether the lens is given
    // as an angle or a focal length. Order matters throughout, since presets come first and single
    // values after them.
    IRyxObject& file = *m_file;
    const bool version5 = file.IsBeforeVersion6();
    // The record's own "Version": a Model block holds the node's first, the camera's second.
    const int versions = file.FieldGetInstanceCount("Version");
    // Without a "Version" the value is 0, which the tests below treat as the oldest layout:
    // integer aspect sizes, an angle for the lens and background file names.
    const int version = versions == 0 ? 0 : ReadInstanceI(file, "Version", versions >= 2 ? 1 : 0, 0);

    // The vector is loaded from the matching getter before each read, so its fourth component and
    // any missing ones are the camera's own.
    YRyxVector4 vector = camera.GetPosition();
    if (ReadVector3(file, "Position", vector)) camera.SetPosition(vector);
    vector = camera.GetUpVector();
    if (ReadVector3(file, "Up", vector)) camera.SetUpVector(vector);
    vector = camera.GetDefaultCameraInterestPosition();
    if (ReadVector3(file, "LookAt", vector)) camera.SetDefaultCameraInterestPosition(vector);

    // For a version 6 file the record gives only the three vectors above, the two flags and the
    // audio colour further down.
    if (version5)
    {
        camera.SetRoll(file.FieldReadD("Roll", 0.0));
        camera.SetProjectionType(YRyxCamera::ECameraProjectionType(file.FieldReadI("Type", 0)));
        // A preset format or film back is applied first: the record's values come after it and win
        // (a camera whose values were set off its preset keeps them, and its preset's index). A value
        // the record leaves out keeps the preset's.
        camera.SetFormat(YRyxCamera::ECameraFormat(YRyxCameraFormatFromName(file.FieldReadC("FormatName", ""))));
        // Remembered before the aspect and the pixel ratio are set, and put back after them, so
        // the preset's index stands whatever those setters do to it.
        const YRyxCamera::ECameraFormat format = camera.GetFormat();
        const bool custom = format == YRyxCamera::eFormatCustom;
        const int mode = file.FieldReadI("AspectType", 0);
        // A custom format has no preset to fall back on, so its sizes are set even when missing.
        // For a preset with neither size in the record, the mode just read is not applied either.
        if (custom || Has(file, "AspectW") || Has(file, "AspectH"))
        {
            // Versions up to 116 hold the sizes as integers, 117 and later as doubles; the read
            // must match the stored type.
            const bool doubles = version > 116;
            const double width = doubles ? file.FieldReadD("AspectW", 0.0) : file.FieldReadI("AspectW", 0);
            const double height = doubles ? file.FieldReadD("AspectH", 0.0) : file.FieldReadI("AspectH", 0);
            camera.SetAspect(YRyxCamera::ECameraAspectRatioMode(mode), width, height);
            // a ratio's height, which the setter makes 1, as the camera held it
            if (mode == YRyxCamera::eFixedRatio && std::isfinite(height) && height > 0.0)
                SetListedValue(camera, "AspectH", height);
        }
        // As with the aspect, a preset keeps its own ratio unless the record gives one; only a
        // custom format gets the fallback 1.
        if (custom || Has(file, "PixelRatio")) camera.SetPixelRatio(file.FieldReadD("PixelRatio", 1.0));
        // Set through the property, because SetFormat would apply the preset again over the values
        // just read.
        SetListedValue(camera, "CameraFormat", format);
        camera.SetMouseLock(ReadFlag(file, "CameraLock", false));

        camera.SetApertureMode(YRyxCamera::ECameraApertureMode(file.FieldReadI("ApertureMode", 0)));
        // A missing or empty name selects film back 4 and an unknown text 0, as
        // YRyxApertureFormatFromName decides.
        camera.SetApertureFormat(
            YRyxCamera::ECameraApertureFormat(YRyxApertureFormatFromName(file.FieldReadC("ApertureFormat", ""))));
        // Held for the same reason as the camera format, and put back once width, height and
        // squeeze ratio are set.
        const YRyxCamera::ECameraApertureFormat film = camera.GetApertureFormat();
        // One field with the width first and the height second; a value it lacks is read as 0.
        // Without the field, the film back's own size stays.
        if (file.FieldReadBegin("CameraAperture"))
        {
            const double width = file.FieldReadGetRemain() > 0 ? file.FieldReadD() : 0.0;
            const double height = file.FieldReadGetRemain() > 0 ? file.FieldReadD() : 0.0;
            file.FieldReadEnd();
            camera.SetApertureWidth(width);
            camera.SetApertureHeight(height);
        }
        if (film == YRyxCamera::eApertureCustom || Has(file, "SqueezeRatio"))
            camera.SetSqueezeRatio(file.FieldReadD("SqueezeRatio", 0.0));
        SetListedValue(camera, "FilmFormatIndex", film);
        camera.SetNearPlane(file.FieldReadD("NearPlane", 10.0));
        camera.SetFarPlane(file.FieldReadD("FarPlane", 4000.0));
        // Up to version 209 the lens is an angle of view, afterwards a focal length. Both relate
        // to the size of the film back, so this comes after the aperture values.
        if (version <= 209)
            camera.SetAngleOfView(file.FieldReadD("Aperture", 0.0));
        else
            camera.SetFocalLength(file.FieldReadD("FocalLength", 35.0));
        // The fallback of these reads is 0, so without the test a missing field would wipe out the
        // value the camera already has, such as a field of view that came from the lens.
        if (Has(file, "FieldOfViewXProperty")) camera.SetDefaultFieldOfViewX(file.FieldReadD("FieldOfViewXProperty", 0));
        if (Has(file, "FieldOfViewYProperty")) camera.SetDefaultFieldOfViewY(file.FieldReadD("FieldOfViewYProperty", 0));
        if (Has(file, "OpticalCenterXProperty"))
            camera.SetDefaultOpticalCenterX(file.FieldReadD("OpticalCenterXProperty", 0));
        if (Has(file, "OpticalCenterYProperty"))
            camera.SetDefaultOpticalCenterY(file.FieldReadD("OpticalCenterYProperty", 0));
        if (Has(file, "TurnTable")) camera.SetTurnTable(file.FieldReadD("TurnTable", 0));

        if (version <= 199)
        {
            // When both fields are there, the later name wins: "VideoClipTexture" replaces
            // "BackgroundTexture".
            for (const char* name : {"BackgroundTexture", "VideoClipTexture"})
                if (Has(file, name)) camera.SetBackgroundFileName(file.FieldReadC(name, ""));
            // Notes the camera's address under the file name in m_cameraBackgroundNames; a camera
            // without a background name gets no entry.
            if (const char* background = camera.GetBackgroundFileName(); background != nullptr && *background != 0)
                AddName(m_cameraBackgroundNames, background, reinterpret_cast<uintptr_t>(&camera));
        }
        else
        {
            // From version 200 on the background is named by its media, so no file name is noted.
            camera.SetBackgroundMediaName(file.FieldReadC("Media", ""));
        }
        // From here to the safe area, a missing field takes the fixed fallback given in the call,
        // not the camera's present value.
        camera.SetBackgroundDisplayMode(YRyxCamera::ECameraBackgroundDisplayMode(file.FieldReadI("ViewFrustumPlane", 2)));
        camera.SetBackgroundDrawingMode(YRyxCamera::ECameraBackgroundDrawingMode(file.FieldReadI("BackgroundMode", 0)));
        camera.SetForegroundMatteThresholdEnable(ReadFlag(file, "ForegroundTransparent", true));
        camera.SetForegroundMatteThreshold(file.FieldReadD("BackgroundTreshold", 0.5));
        camera.SetBackgroundPlacementOptions(unsigned(file.FieldReadI("DisplayMode", 6)));
        camera.SetBackgroundDistance(file.FieldReadD("ViewFrustumPlaneDistance", 100.0));
        camera.SetBackgroundDistanceMode(
            YRyxCamera::ECameraBackgroundDistanceMode(file.FieldReadI("ViewFrustumPlaneDistanceMode", 0)));
        camera.SetViewCameraInterest(ReadFlag(file, "ViewLookAt", true));
        camera.SetViewNearFarPlanes(ReadFlag(file, "ViewFrustum", false));
        camera.SetShowGrid(ReadFlag(file, "ShowGrid", true));
        camera.SetShowAxis(ReadFlag(file, "ShowAzimut", true));
        camera.SetShowName(ReadFlag(file, "ShowName", true));
        camera.SetShowTimeCode(ReadFlag(file, "ShowTimeCode", false));
        camera.SetDisplaySafeArea(ReadFlag(file, "DisplaySafeArea", false));
        camera.SetSafeAreaStyle(YRyxCamera::ECameraSafeAreaStyle(file.FieldReadI("SafeAreaStyle", 1)));
        camera.SetDisplaySafeAreaOnRender(ReadFlag(file, "DisplaySafeAreaOnRender", false));
    }
    // Read for both file versions, hence outside the version 5 block.
    camera.SetShowInfoOnMoving(ReadFlag(file, "ShowInfoOnMoving", true));
    camera.SetShowAudio(ReadFlag(file, "ShowAudio", false));
    if (version5)
    {
        // Opaque black is what a camera gets without a "BackGroundColor" field.
        YRyxColor background(0.0, 0.0, 0.0, 1.0);
        ReadColor3(file, "BackGroundColor", background);
        camera.SetBackgroundColor(background);
    }
    // Opaque green if the field is missing.
    YRyxColor audio(0.0, 1.0, 0.0, 1.0);
    ReadColor3(file, "AudioColor", audio);
    camera.SetAudioColor(audio);
    // A version 6 record ends here; frame colour and lens options are read for version 5 only.
    if (!version5) return true;
    camera.SetUseFrameColor(ReadFlag(file, "UseFrameColor", false));
    // A grey of 0.3 if the record has no frame colour.
    YRyxColor frame(0.3, 0.3, 0.3, 1.0);
    ReadColor3(file, "FrameColor", frame);
    camera.SetFrameColor(frame);
    YRyxReadFieldBlock(
        file, "CameraAndLens",
        [&]
        {
            // Each value of a field in turn; 0 past its end.
            auto next = [&]() { return file.FieldReadGetRemain() > 0 ? file.FieldReadD() : 0.0; };
            // Integers and doubles are mixed within one field, so each value needs the reader of
            // its own type.
            auto nextInt = [&]() { return file.FieldReadGetRemain() > 0 ? file.FieldReadI() : 0; };
            if (file.FieldReadBegin("DepthOfField"))
            {
                // Each call takes the next value, so the setters must stay in the field's order;
                // swapping two of them would give both the wrong value. The same holds for the two
                // fields below.
                camera.SetUseDepthOfField(nextInt() != 0);
                camera.SetFocusDistanceSource(YRyxCamera::ECameraFocusDistanceSource(nextInt()));
                camera.SetFocusAngle(next());
                camera.SetSpecificDistance(next());
                file.FieldReadEnd();
            }
            if (file.FieldReadBegin("Antialiasing"))
            {
                camera.SetUseAntialiasing(nextInt() != 0);
                camera.SetAntialiasingMethod(YRyxCamera::ECameraAntialiasingMethod(nextInt()));
                camera.SetAntialiasingIntensity(next());
                file.FieldReadEnd();
            }
            if (file.FieldReadBegin("OverSampling"))
            {
                // If the field has no values left, the count of samples becomes 0.
                camera.SetNumberOfSamples(nextInt());
                camera.SetSamplingType(YRyxCamera::ECameraSamplingType(nextInt()));
                camera.SetUseAccumulationBuffer(nextInt() != 0);
                file.FieldReadEnd();
            }
            // A field of its own in the block, with 1 as the fallback.
            camera.SetRenderOptionsUsageTime(
                YRyxCamera::ECameraRenderOptionsUsageTime(file.FieldReadI("UseOverSamplingTime", 1)));
        });
    return true;
}

// ---- camera switcher ----

bool YRyxReaderRyx::ReadYRyxCameraSwitcher(YRyxCameraSwitcher& switcher)
{
    IRyxObject& file = *m_file;
    // The index counts positions in the name list from 1; ReorderCameraSwitcherIndices later turns
    // it into a position among the scene's cameras.
    switcher.SetDefaultCameraIndex(file.FieldReadI("CameraId", 0));
    // Without this, names the switcher already has would stay in front and shift the positions
    // that the index refers to.
    switcher.ClearCameraNames();
    if (file.FieldReadBegin("CameraIndexName"))
    {
        // The count is taken once, before the first read, and then counted down.
        for (int i = file.FieldReadGetCount(); i > 0; --i)
        {
            const char* name = file.FieldReadC();
            // A null name is added as an empty one and not skipped, so the names after it keep
            // their positions.
            switcher.AddCameraName(name != nullptr ? name : "");
        }
        file.FieldReadEnd();
    }
    return true;
}

bool YRyxReaderRyx::ReadCameraSwitcher(YRyxScene& scene)
{
    YRyxNode* node = scene.GetCameraSwitcher();
    YRyxCameraSwitcher* switcher = node != nullptr ? node->GetCameraSwitcher() : nullptr;
    // The block is entered even if the scene has no switcher; its content is then passed over. The
    // result tells how reading the block went, not whether a switcher took the values.
    return YRyxReadFieldBlock(*m_file, "Switcher",
                              [&]
                              {
                                  if (switcher != nullptr) ReadYRyxCameraSwitcher(*switcher);
                              });
}

// Builds a map from positions in the switcher's name list to positions among the scene's cameras,
// then runs the camera index of each take through it. Nodes, names and index curves must therefore
// be complete before the call.
void YRyxReaderRyx::ReorderCameraSwitcherIndices(YRyxScene& scene)
{
    YRyxNode* node = scene.GetCameraSwitcher();
    YRyxCameraSwitcher* switcher = node != nullptr ? node->GetCameraSwitcher() : nullptr;
    if (switcher == nullptr) return;
    const int count = switcher->GetCameraNameCount();
    // Without names there is nothing to translate by, and the indices stay as read.
    if (count == 0) return;
    const std::vector<YRyxNode*> cameras = CameraNodes(scene);
    // Each camera name to its first position, 1-based; the names are the nodes' own, unchanged
    // until the map is done with.
    std::unordered_map<std::string_view, int> positions;
    // When a name repeats, emplace keeps the first entry, so the earliest camera in tree order
    // wins.
    for (size_t c = 0; c < cameras.size(); ++c)
        positions.emplace(cameras[c]->GetName(), int(c) + 1);
    // A name several cameras of the file bear: the list names them in the file's order, the k-th
    // time it names it the k-th of them.
    std::unordered_map<const YRyxNode*, int> placeOf;
    // For each shared name, the scene positions of its cameras in the file's order; turns counts
    // how often the list has used that name so far.
    std::unordered_map<std::string, std::vector<int>> namesakePositions;
    std::unordered_map<std::string, size_t> turns;
    // Entry i is the new index for list position i + 1; -1 marks a name that found no camera.
    std::vector<int> map(size_t(count), -1);
    for (int i = 0; i < count; ++i)
    {
        const char* name = switcher->GetCameraName(unsigned(i));
        const std::string text = name != nullptr ? name : "";
        // A shared name cannot be settled by the positions map, which knows only the first camera
        // of that name.
        if (const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(text))
        {
            // Built only when the first shared name turns up; most lists never need it.
            if (placeOf.empty())
                for (size_t c = 0; c < cameras.size(); ++c)
                    placeOf.emplace(cameras[c], int(c) + 1);
            auto [entry, added] = namesakePositions.try_emplace(text);
            // The positions are gathered on the name's first use. Models that are not among the
            // scene's cameras have no place and are left out.
            if (added)
                for (const YRyxNode* model : *namesakes)
                    if (const auto at = placeOf.find(model); at != placeOf.end())
                        entry->second.push_back(at->second);
            // With cameras of one name at positions 2 and 5, the first mention gives 2 and the
            // second 5. A third mention also gives 5, because the turn is held at the last entry.
            if (!entry->second.empty())
                map[size_t(i)] = entry->second[std::min(turns[text]++, entry->second.size() - 1)];
            // A shared name without any camera stays at -1 and does not fall through to the lookup
            // below.
            continue;
        }
        const auto found = positions.find(std::string_view(text));
        if (found != positions.end()) map[size_t(i)] = found->second;
    }
    // Translates one index and returns false, with the result untouched, if it has no new value.
    // With the map {2, 1, 3}, an index of 1 becomes 2, and 2.7 is cut to 2 and becomes 1.
    auto renumber = [&](float value, float& result)
    {
        const double truncated = std::trunc(double(value));
        // Written as a negated range so that NaN fails it too. It must come before the conversion
        // to size_t, which is undefined for NaN and for values that do not fit.
        if (!(truncated >= 1.0 && truncated <= double(count))) return false;
        const int mapped = map[size_t(truncated) - 1];
        if (mapped == -1) return false;
        result = float(mapped);
        return true;
    };
    YRyxTakeNodeContainer::Hold hold(node);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
    {
        YRyxTakeNode* take = node->GetTakeNode(t);
        YFCurve* curve = take != nullptr ? take->GetCameraIndex() : nullptr;
        // Takes without a camera index curve have nothing to renumber.
        if (curve == nullptr) continue;
        float result = 0;
        // The curve's own value is renumbered apart from its keys, as it is what counts when there
        // are none. An index without a match keeps its old number.
        if (renumber(curve->GetValue(), result)) curve->SetValue(result);
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            if (renumber(curve->KeyGetValue(k), result)) curve->KeySetValue(k, result);
    }
    // When every name found its camera, the indices now count the scene's cameras: so does the
    // name list then, so that the switcher written again and read again keeps its cameras.
    for (int mapped : map)
        if (mapped == -1) return;
    // Replaces the file's list by the cameras in tree order, so that name i belongs to index i + 1
    // again. If the file listed B, A and the scene holds A, B, the map is {2, 1} and the new list
    // A, B. Cameras the old list did not name are added too.
    switcher->ClearCameraNames();
    for (YRyxNode* camera : cameras)
        switcher->AddCameraName(camera->GetName());
}

} // namespace ryxsdk_600
