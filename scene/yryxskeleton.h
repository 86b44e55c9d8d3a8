// YRyxSkeleton: the node attribute of a skeleton segment (root, limb, limb node or effector). Its
// display values live in YRyxSkeletonProperties; for each of its four values it remembers whether
// it was chosen, so readers and writers can tell defaults from set values.
#pragma once

#include <cstdint>

#include "foundation/ymathutils.h"
#include "foundation/yryxcolor.h"
#include "objectmodel/yobject.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxSkeletonProperties;

class YRyxSkeleton : public YRyxNodeAttribute
{
public:
    enum ESkeletonType : int32_t
    {
        eRoot = 0,
        eLimb = 1,
        eLimbNode = 2,
        eEffector = 3,
    };

    // A root with the default values, nothing set.
    explicit YRyxSkeleton(YRyxSdkManager& manager);
    ~YRyxSkeleton() override;
    // The other's type and the values its type allows, then its four is-set flags.
    YRyxSkeleton& operator=(const YRyxSkeleton& other);

    // Values are written without notifications.
    void Reset();

    // "Color" is stored in files only for limbs and limb nodes.
    void SetSkeletonType(ESkeletonType type);
    ESkeletonType GetSkeletonType() const { return m_type; }
    bool GetSkeletonTypeIsSet() const { return m_typeIsSet; }
    static ESkeletonType GetSkeletonTypeDefaultValue() { return eRoot; }

    // Limbs only: false, with nothing changed, for any other type.
    bool SetLimbLength(double length);
    double GetLimbLength() const;
    bool GetLimbLengthIsSet() const { return m_limbLengthIsSet; }
    static double GetLimbLengthDefaultValue() { return 1.0; }

    // Every type.
    bool SetLimbNodeSize(double size);
    double GetLimbNodeSize() const;
    bool GetLimbNodeSizeIsSet() const { return m_limbNodeSizeIsSet; }
    static double GetLimbNodeSizeDefaultValue() { return 100.0; }

    // Limbs and limb nodes only; red, green and blue are stored, read back with alpha 1.
    bool SetLimbNodeColor(const YRyxColor& color);
    YRyxColor GetLimbNodeColor() const;
    bool GetLimbNodeColorIsSet() const { return m_limbNodeColorIsSet; }
    static YRyxColor GetLimbNodeColorDefaultValue() { return YRyxColor(0.8, 0.8, 0.8, 1.0); }

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eSkeleton; }
    void FillPropertyList(void* list) override;
    // "Root" (roots and effectors), "Limb", "LimbNode"; empty for any other value.
    YString GetTypeName() override;
    // "Skeleton" for limbs and limb nodes; "Null", "Skeleton", "Root" for roots and effectors.
    YStringList GetTypeFlags() override;
    YRyxSkeletonProperties* GetPropertyHandler() const { return m_properties; }

private:
    YRyxSkeletonProperties* m_properties;
    ESkeletonType m_type = eRoot;
    bool m_limbLengthIsSet = false;
    bool m_limbNodeSizeIsSet = false;
    bool m_limbNodeColorIsSet = false;
    bool m_typeIsSet = false;
};

// The skeleton's built-in properties, in registration order.
#define YRYX_SKELETON_PROPERTIES(X)                                                                          \
    X(double, Size, ePropertyDouble, 0)                                                                      \
    X(double, LimbLength, ePropertyDouble, ePropertyFlagBuiltIn)                                             \
    X(YgeRGBVector, Color, ePropertyColorRGB, 0)

class YRyxSkeletonProperties : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxSkeletonProperties();
    ~YRyxSkeletonProperties() override;

    YRYX_SKELETON_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_SKELETON_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
};

} // namespace ryxsdk_600
