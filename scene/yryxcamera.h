// YRyxCamera: the node attribute that makes a node a camera. Its settings live in its
// YRyxCameraProperties and a few members; attached, it adds its animated channels to every take of
// the node and binds the default take's curves to its animated properties. It keeps resolution,
// film back, lens and clip planes consistent with each other.
#pragma once

#include <cstdint>

#include "foundation/yryxcolor.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "scene/yryxcameraproperties.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxTexture;

// A plain pair: stores and returns a property value unchanged, without notifications.
#define YRYX_CAMERA_PLAIN_PAIR(Type, Set, Get, Property)                                                     \
    void Set(Type value)                                                                                     \
    {                                                                                                        \
        m_properties->Property.Value() = value;                                                              \
    }                                                                                                        \
    Type Get() const                                                                                         \
    {                                                                                                        \
        return m_properties->Property.Value();                                                               \
    }

class YRyxCamera : public YRyxNodeAttribute, public YRyxCameraEnumerations
{
public:
    // The channels' curve of a take node.
    using CurveGetter = YFCurve* (YRyxTakeNode::*)();

    // Unattached and reset.
    explicit YRyxCamera(YRyxSdkManager& manager);
    ~YRyxCamera() override;
    // Copies the settings a copy of a camera takes; the field of view, optical centre, film
    // aspect ratio, safe-area ratio, motion blur, magnifier and a few display flags stay.
    YRyxCamera& operator=(const YRyxCamera& other);

    // Every setting back to its default. Attached, the roll and turntable curves follow; the field
    // of view and optical centre curves keep their values.
    void Reset();

    // The default translation of the node; without a node nothing, and the zero vector.
    void SetPosition(const YRyxVector4& position);
    YRyxVector4 GetPosition() const;

    void SetUpVector(const YRyxVector4& up) { m_upVector = up; }
    YRyxVector4 GetUpVector() const { return m_upVector; }
    void SetDefaultCameraInterestPosition(const YRyxVector4& position) { m_interestPosition = position; }
    YRyxVector4 GetDefaultCameraInterestPosition() const { return m_interestPosition; }

    // --- animated defaults ---
    // Setters write the property, then (attached) the default take's curve in single precision,
    // whose callback writes that back into the property. Getters read the curve, or unattached the
    // property.
    void SetDefaultFieldOfView(double value);
    double GetDefaultFieldOfView() const;
    void SetDefaultFieldOfViewX(double value);
    double GetDefaultFieldOfViewX() const;
    void SetDefaultFieldOfViewY(double value);
    double GetDefaultFieldOfViewY() const;
    void SetDefaultOpticalCenterX(double value);
    double GetDefaultOpticalCenterX() const;
    void SetDefaultOpticalCenterY(double value);
    double GetDefaultOpticalCenterY() const;
    void SetDefaultRoll(double value);
    double GetDefaultRoll() const;
    void SetDefaultTurnTable(double value);
    double GetDefaultTurnTable() const;
    void SetRoll(double value) { SetDefaultRoll(value); }
    void SetTurnTable(double value) { SetDefaultTurnTable(value); }
    // The property values, never the curves.
    double GetRoll() const;
    double GetTurnTable() const;

    // --- background ---
    // Red, green and blue into "BackgroundColor", then (attached) into the default take's curves.
    void SetDefaultBackgroundColor(const YRyxColor& color);
    void SetBackgroundColor(const YRyxColor& color) { SetDefaultBackgroundColor(color); }
    // Attached, the default take's curves; else the property. Alpha 1.
    YRyxColor GetDefaultBackgroundColor() const;
    // The property, alpha 1.
    YRyxColor GetBackgroundColor() const;
    // Connects the texture's property handler to the node's as a source, once. Nothing for a null
    // texture, a texture without handler, or a camera without node.
    void SetBackgroundTexture(YRyxTexture* texture);
    // Null when empty.
    void SetBackgroundFileName(const char* name) { m_backgroundFileName = name ? name : ""; }
    const char* GetBackgroundFileName() const;
    void SetBackgroundMediaName(const char* name) { m_backgroundMediaName = name ? name : ""; }
    const char* GetBackgroundMediaName() const;
    YRYX_CAMERA_PLAIN_PAIR(ECameraBackgroundDisplayMode, SetBackgroundDisplayMode, GetBackgroundDisplayMode,
                           ViewFrustumBackPlaneMode)
    YRYX_CAMERA_PLAIN_PAIR(ECameraBackgroundDrawingMode, SetBackgroundDrawingMode, GetBackgroundDrawingMode,
                           BackgroundMode)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetForegroundMatteThresholdEnable, GetForegroundMatteThresholdEnable,
                           ForegroundTransparent)
    YRYX_CAMERA_PLAIN_PAIR(double, SetForegroundMatteThreshold, GetForegroundMatteThreshold,
                           BackgroundAlphaTreshold)
    YRYX_CAMERA_PLAIN_PAIR(double, SetBackgroundDistance, GetBackgroundDistance, BackPlaneDistance)
    YRYX_CAMERA_PLAIN_PAIR(ECameraBackgroundDistanceMode, SetBackgroundDistanceMode,
                           GetBackgroundDistanceMode, BackPlaneDistanceMode)
    // Bits 1 "FitImage", 2 "Center", 4 "KeepRatio", 8 "Crop"; higher bits are ignored.
    void SetBackgroundPlacementOptions(unsigned mask);
    unsigned GetBackgroundPlacementOptions() const;

    // --- display ---
    YRYX_CAMERA_PLAIN_PAIR(ECameraProjectionType, SetProjectionType, GetProjectionType, CameraProjectionType)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetMouseLock, GetMouseLock, LockMode)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetViewCameraInterest, GetViewCameraInterest, ViewCameraToLookAt)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetViewNearFarPlanes, GetViewNearFarPlanes, ViewFrustumNearFarPlane)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetShowGrid, GetShowGrid, ShowGrid)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetShowAxis, GetShowAxis, ShowAzimut)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetShowName, GetShowName, ShowName)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetShowTimeCode, GetShowTimeCode, ShowTimeCode)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetDisplaySafeArea, GetDisplaySafeArea, DisplaySafeArea)
    YRYX_CAMERA_PLAIN_PAIR(ECameraSafeAreaStyle, SetSafeAreaStyle, GetSafeAreaStyle, SafeAreaDisplayStyle)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetUseFrameColor, GetUseFrameColor, UseFrameColor)
    void SetShowInfoOnMoving(bool show) { m_showInfoOnMoving = show; }
    bool GetShowInfoOnMoving() const { return m_showInfoOnMoving; }
    void SetDisplaySafeAreaOnRender(bool show) { m_displaySafeAreaOnRender = show; }
    bool GetDisplaySafeAreaOnRender() const { return m_displaySafeAreaOnRender; }
    void SetShowAudio(bool show) { m_showAudio = show; }
    bool GetShowAudio() const { return m_showAudio; }
    // Clamped to 0..1 by the colour's assignment.
    void SetAudioColor(const YRyxColor& color) { m_audioColor = color; }
    YRyxColor GetAudioColor() const { return m_audioColor; }
    // All four components, in and out.
    void SetFrameColor(const YRyxColor& color);
    YRyxColor GetFrameColor() const;

    // --- render ---
    YRYX_CAMERA_PLAIN_PAIR(bool, SetUseAntialiasing, GetUseAntialiasing, UseAntialiasing)
    YRYX_CAMERA_PLAIN_PAIR(double, SetAntialiasingIntensity, GetAntialiasingIntensity, AntialiasingIntensity)
    YRYX_CAMERA_PLAIN_PAIR(int, SetNumberOfSamples, GetNumberOfSamples, FrameSamplingCount)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetUseAccumulationBuffer, GetUseAccumulationBuffer, UseAccumulationBuffer)
    YRYX_CAMERA_PLAIN_PAIR(bool, SetUseDepthOfField, GetUseDepthOfField, UseDepthOfField)
    YRYX_CAMERA_PLAIN_PAIR(ECameraFocusDistanceSource, SetFocusDistanceSource, GetFocusDistanceSource,
                           FocusSource)
    YRYX_CAMERA_PLAIN_PAIR(double, SetSpecificDistance, GetSpecificDistance, FocusDistance)
    YRYX_CAMERA_PLAIN_PAIR(double, SetFocusAngle, GetFocusAngle, FocusAngle)
    void SetAntialiasingMethod(ECameraAntialiasingMethod method) { m_antialiasingMethod = method; }
    ECameraAntialiasingMethod GetAntialiasingMethod() const { return m_antialiasingMethod; }
    void SetSamplingType(ECameraSamplingType type) { m_samplingType = type; }
    ECameraSamplingType GetSamplingType() const { return m_samplingType; }
    // 0 sets "UseRealTimeDOFAndAA", 1 clears it, anything else changes nothing.
    void SetRenderOptionsUsageTime(ECameraRenderOptionsUsageTime usage);
    ECameraRenderOptionsUsageTime GetRenderOptionsUsageTime() const;

    // --- resolution ---
    // A preset's resolution and pixel ratio, re-expressed for a fixed-ratio or fixed-width/height
    // mode; any other mode becomes fixed resolution. 0, 9 and values above 10 only make the
    // format custom.
    void SetFormat(ECameraFormat format);
    ECameraFormat GetFormat() const { return m_properties->CameraFormat.Value(); }
    // The two values as the mode reads them, raised to their minimums; the format becomes custom
    // and the mode is stored even outside the known ones (then without values).
    void SetAspect(ECameraAspectRatioMode mode, double width, double height);
    ECameraAspectRatioMode GetAspectRatioMode() const { return m_properties->ResolutionMode.Value(); }
    double GetAspectWidth() const { return m_properties->AspectW.Value(); }
    double GetAspectHeight() const { return m_properties->AspectH.Value(); }
    // Limited to 0.05..20; a change makes the format custom.
    void SetPixelRatio(double ratio);
    double GetPixelRatio() const { return m_properties->PixelAspectRatio.Value(); }
    // The display aspect over width / height; a width or height of 0 counts as 1.
    static double ComputePixelRatio(unsigned width, unsigned height, double aspect);

    // --- film back ---
    // Presets 1 to 11 set the film size and squeeze; any other value makes the film back custom.
    // "FilmAspectRatio" follows through its property.
    void SetApertureFormat(ECameraApertureFormat format);
    ECameraApertureFormat GetApertureFormat() const { return m_properties->FilmFormatIndex.Value(); }
    // At least 0.0001; a change makes the film back custom.
    void SetApertureWidth(double width);
    void SetApertureHeight(double height);
    void SetSqueezeRatio(double ratio);
    double GetApertureWidth() const { return m_properties->FilmWidth.Value(); }
    double GetApertureHeight() const { return m_properties->FilmHeight.Value(); }
    double GetSqueezeRatio() const { return m_properties->FilmSqueezeRatio.Value(); }
    YRYX_CAMERA_PLAIN_PAIR(ECameraApertureMode, SetApertureMode, GetApertureMode, ApertureMode)

    // --- lens (millimetres, film in inches, angles in degrees) ---
    YRYX_CAMERA_PLAIN_PAIR(double, SetFocalLength, GetFocalLength, FocalLength)
    // The angle limited to 1..179 gives the focal length.
    void SetAngleOfView(double angle);
    // The current lens's angle, limited to 1..179.
    double GetAngleOfView() const;
    // Vertical aperture mode uses the height, any other the width times the squeeze.
    double ComputeAngleOfView(double width, double height, double focalLength) const;
    double ComputeFocalLength(double width, double height, double angle) const;

    // --- clip planes: limited to 0.001..600000, the other plane following ---
    void SetNearPlane(double distance);
    void SetFarPlane(double distance);
    double GetNearPlane() const { return m_properties->NearPlane.Value(); }
    double GetFarPlane() const { return m_properties->FarPlane.Value(); }

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eCamera; }
    // The seven leaf channels and "BackgroundColor (Color)" with "X", "Y", "Z"; on the default
    // take their curves are bound to the properties. Added twice, the channels are reused and
    // bound again.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;
    void FillPropertyList(void* list) override;
    // "Camera".
    YString GetTypeName() override { return YString("Camera"); }
    // "Camera".
    YStringList GetTypeFlags() override;
    YRyxCameraProperties* GetPropertyHandler() const { return m_properties; }

private:
    friend class YRyxGlobalCameraSettings;

    // The reset values of the properties that a first attachment's curves wrote into, the curves
    // left as they are: after that attachment, what Reset would give.
    void ResetBoundProperties();
    // The animated properties whose curves a reset keeps: their values only.
    void ResetCurveKeptProperties();

    // An animated property's name and its place in the property list as made.
    struct Listed
    {
        const char* name;
        int at;
    };
    // A name of the list with its place; a name not in it does not compile.
    static consteval Listed ListedAs(const char* name);
    struct ListedValue
    {
        Listed listed;
        double value;
    };
    // Each property's value, in order, through its notifying setter.
    template <int Count> void SetAnimatedValues(const ListedValue (&values)[Count]);
    // The animated property of that name (dynamic: found afresh, never kept across a call-out).
    YProperty* Animated(Listed listed) const;
    void SetDefaultValue(Listed listed, CurveGetter getter, double value);
    double GetDefaultValue(Listed listed, CurveGetter getter) const;
    // Member 0, 1 or 2 of GetDefaultBackgroundColor, the default take's colour channel found once.
    double GetDefaultBackgroundMember(int member) const;
    // A film size or squeeze, at least 0.0001; a change makes the film back custom.
    void SetFilmValue(double& stored, double value);

    YRyxCameraProperties* m_properties;
    YRyxVector4 m_upVector;
    YRyxVector4 m_interestPosition;
    YString m_backgroundMediaName;
    YString m_backgroundFileName;
    bool m_showInfoOnMoving = true;
    bool m_displaySafeAreaOnRender = false;
    bool m_showAudio = false;
    YRyxColor m_audioColor;
    ECameraAntialiasingMethod m_antialiasingMethod = ECameraAntialiasingMethod(0);
    ECameraSamplingType m_samplingType = ECameraSamplingType(1);
};

#undef YRYX_CAMERA_PLAIN_PAIR

} // namespace ryxsdk_600
