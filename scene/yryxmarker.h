// YRyxMarker: the node attribute of a point that motion capture or inverse kinematics works with:
// a plain marker, an optical marker (an "Occlusion" channel in each take of its node), an IK
// effector (the "IK Reach Translation" and "IK Reach Rotation" channels) or an FK effector. Its
// display values (look, size, colour, label, IK pivot) live in YRyxMarkerProperties.
#pragma once

#include <cstdint>

#include "foundation/ymathutils.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxvector4.h"
#include "objectmodel/yobject.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxMarkerProperties;

class YRyxMarker : public YRyxNodeAttribute
{
public:
    // Files may hold other values; they read as plain markers.
    enum EType : int32_t
    {
        eMarker = 0,
        eOpticalMarker = 1,
        eIKEffector = 2,
        eFKEffector = 3,
    };
    enum ELook : int32_t
    {
        eCube = 0,
        eHardCross = 1,
        eLightCross = 2,
        eSphere = 3,
    };

    // A plain marker, its display values reset.
    explicit YRyxMarker(YRyxSdkManager& manager);
    ~YRyxMarker() override;
    // The type, look, size, colour and label (not the IK pivot); the channels are left alone.
    YRyxMarker& operator=(const YRyxMarker& other);

    // Type 0 and the display values of a new marker, written without notifications; the channels
    // are left alone.
    void Reset();

    // While attached, the channels of the old type leave every take of the node and those of the
    // new type arrive; a take that already has a channel of the new type keeps it.
    void SetType(EType type);
    EType GetType() const { return m_type; }

    // The display values, written and read without notifications.
    void SetLook(ELook look);
    ELook GetLook() const;
    void SetSize(double size);
    double GetSize() const;
    // Red, green and blue are stored; read back with alpha 1.
    void SetColor(const YRyxColor& color);
    YRyxColor GetColor() const;
    void SetDefaultColor(const YRyxColor& color) { SetColor(color); }
    YRyxColor& GetDefaultColor(YRyxColor& color) const { return color = GetColor(); }
    void SetShowLabel(bool show);
    bool GetShowLabel() const;
    // X, Y and Z are stored; read back with W = 1.
    void SetIKPivot(const YRyxVector4& pivot);
    YRyxVector4 GetIKPivot() const;

    // The values of the channels in the default take of the node: only for optical markers
    // (occlusion) and IK effectors (reach). Otherwise, unattached, or without the channel, the
    // getters give 0 and the setters do nothing.
    double GetDefaultOcclusion() const;
    void SetDefaultOcclusion(double value);
    double GetDefaultIKReachTranslation() const;
    void SetDefaultIKReachTranslation(double value);
    double GetDefaultIKReachRotation() const;
    void SetDefaultIKReachRotation(double value);

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eMarker; }
    // The channels of the type, each unless the take already has one of its data type.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;
    void FillPropertyList(void* list) override;
    // By type: "Marker", "OpticalMarker", "IKEffector", "FKEffector" ("Marker" for any other).
    YString GetTypeName() override;
    // "Marker".
    YStringList GetTypeFlags() override;
    YRyxMarkerProperties* GetPropertyHandler() const { return m_properties; }

private:
    // The default take's curve of a channel of the type; null for another type or when missing.
    YFCurve* DefaultCurve(EType type, YFCurve* (*find)(YRyxTakeNode*)) const;

    EType m_type = eMarker;
    YRyxMarkerProperties* m_properties;
};

// The marker's built-in properties, in registration order.
#define YRYX_MARKER_PROPERTIES(X)                                                                            \
    X(YRyxMarker::ELook, Look, ePropertyEnum, 0)                                                             \
    X(double, Size, ePropertyDouble, 0)                                                                      \
    X(YgeRGBVector, Color, ePropertyColorRGB, 0)                                                             \
    X(bool, ShowLabel, ePropertyBool, 0)                                                                     \
    X(YgeTVector, IKPivot, ePropertyVector3D, 0)

class YRyxMarkerProperties : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxMarkerProperties();
    ~YRyxMarkerProperties() override;

    YRYX_MARKER_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    // The text of "Look"; null outside its table.
    const char* LookAsString(int value);

    YRYX_MARKER_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
};

} // namespace ryxsdk_600
