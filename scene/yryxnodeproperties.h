// YRyxNodeProperties: the property object of a node. It holds the node's transform, pivot, limit
// and display values as properties (built-in ones in the order files store them, then the
// animatable "Lcl Translation", "Lcl Rotation", "Lcl Scaling" and "Visibility"), the node's two
// pivot records, and turns a node-to-node connection into the child's move into the parent's scene
// registry.
#pragma once

#include "foundation/ymathutils.h"
#include "foundation/yryxmatrix.h"
#include "foundation/yryxvector4.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxnode.h"

#include <memory>

namespace ryxsdk_600
{

// True when any of the four components differs (exact comparison).
bool operator!=(const YgeTVector& a, const YRyxVector4& b);

// The built-in properties before the two object lists, in registration order: value type, name
// (the property's name), property type, property flags.
#define YRYX_NODE_PROPERTIES_BEFORE_LISTS(X)                                                                 \
    X(bool, QuaternionInterpolate, ePropertyBool, 0)                                                                        \
    X(YgeTVector, RotationOffset, ePropertyVector3D, 0)                                                                         \
    X(YgeTVector, RotationPivot, ePropertyVector3D, 0)                                                                          \
    X(YgeTVector, RotationPivotUpdateOffset, ePropertyVector3D, ePropertyFlagNotStored)                                         \
    X(YgeTVector, ScalingOffset, ePropertyVector3D, 0)                                                                          \
    X(YgeTVector, ScalingPivot, ePropertyVector3D, 0)                                                                           \
    X(YgeTVector, ScalingPivotUpdateOffset, ePropertyVector3D, ePropertyFlagNotStored)                                          \
    X(bool, TranslationActive, ePropertyBool, 0)                                                                            \
    X(YgeTVector, TranslationMin, ePropertyVector3D, 0)                                                                         \
    X(YgeTVector, TranslationMax, ePropertyVector3D, 0)                                                                         \
    X(bool, TranslationMinX, ePropertyBool, 0)                                                                              \
    X(bool, TranslationMinY, ePropertyBool, 0)                                                                              \
    X(bool, TranslationMinZ, ePropertyBool, 0)                                                                              \
    X(bool, TranslationMaxX, ePropertyBool, 0)                                                                              \
    X(bool, TranslationMaxY, ePropertyBool, 0)                                                                              \
    X(bool, TranslationMaxZ, ePropertyBool, 0)                                                                              \
    X(ERotationOrder, RotationOrder, ePropertyEnum, 0)                                                                      \
    X(bool, RotationSpaceForLimitOnly, ePropertyBool, 0)                                                                    \
    X(double, RotationStiffnessX, ePropertyDouble, 0)                                                                         \
    X(double, RotationStiffnessY, ePropertyDouble, 0)                                                                         \
    X(double, RotationStiffnessZ, ePropertyDouble, 0)                                                                         \
    X(double, AxisLen, ePropertyDouble, 0)                                                                                    \
    X(YgeTVector, PreRotation, ePropertyVector3D, 0)                                                                            \
    X(YgeTVector, PostRotation, ePropertyVector3D, 0)                                                                           \
    X(bool, RotationActive, ePropertyBool, 0)                                                                               \
    X(YgeTVector, RotationMin, ePropertyVector3D, 0)                                                                            \
    X(YgeTVector, RotationMax, ePropertyVector3D, 0)                                                                            \
    X(bool, RotationMinX, ePropertyBool, 0)                                                                                 \
    X(bool, RotationMinY, ePropertyBool, 0)                                                                                 \
    X(bool, RotationMinZ, ePropertyBool, 0)                                                                                 \
    X(bool, RotationMaxX, ePropertyBool, 0)                                                                                 \
    X(bool, RotationMaxY, ePropertyBool, 0)                                                                                 \
    X(bool, RotationMaxZ, ePropertyBool, 0)                                                                                 \
    X(ETransformInheritType, InheritType, ePropertyEnum, 0)                                                                 \
    X(bool, ScalingActive, ePropertyBool, 0)                                                                                \
    X(YgeTVector, ScalingMin, ePropertyVector3D, 0)                                                                             \
    X(YgeTVector, ScalingMax, ePropertyVector3D, 0)                                                                             \
    X(bool, ScalingMinX, ePropertyBool, 0)                                                                                  \
    X(bool, ScalingMinY, ePropertyBool, 0)                                                                                  \
    X(bool, ScalingMinZ, ePropertyBool, 0)                                                                                  \
    X(bool, ScalingMaxX, ePropertyBool, 0)                                                                                  \
    X(bool, ScalingMaxY, ePropertyBool, 0)                                                                                  \
    X(bool, ScalingMaxZ, ePropertyBool, 0)                                                                                  \
    X(YgeTVector, GeometricTranslation, ePropertyVector3D, 0)                                                                   \
    X(YgeTVector, GeometricRotation, ePropertyVector3D, 0)                                                                      \
    X(YgeTVector, GeometricScaling, ePropertyVector3D, 0)

// The built-in properties after the two object lists.
#define YRYX_NODE_PROPERTIES_AFTER_LISTS(X)                                                                  \
    X(bool, Show, ePropertyBool, 0)                                                                                         \
    X(bool, NegativePercentShapeSupport, ePropertyBool, 0)

class YRyxNodeProperties : public YRyxPropertyHandler
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // One pivot set of the node; the node's transform code reads and writes it directly.
    struct YRyxPivot
    {
        YRyxVector4 mRotationOffset;
        YRyxVector4 mRotationPivot;
        YRyxVector4 mRotationPivotUpdateOffset;
        YRyxVector4 mPreRotation;
        YRyxVector4 mPostRotation;
        YRyxVector4 mScalingOffset;
        YRyxVector4 mScalingPivot;
        YRyxVector4 mScalingPivotUpdateOffset;
        YRyxVector4 mGeometricTranslation;
        YRyxVector4 mGeometricRotation;
        YRyxVector4 mGeometricScaling;
        ERotationOrder mRotationOrder;
        bool mRotationSpaceForLimitOnly;
        YRyxMatrix mGlobalMatrix;
        bool mGlobalMatrixValid;
        YRyxNode::EPivotState mPivotState;

        YRyxPivot() { Reset(); }
        // Vectors (0, 0, 0, 1), geometric scaling (1, 1, 1, 1), order 0, the identity matrix not
        // valid, pivot state 1.
        void Reset();
    };

    // Registers the built-in properties in order, sets "Show" and "NegativePercentShapeSupport",
    // then makes the four animatable ones.
    explicit YRyxNodeProperties(YRyxNode* owner);
    ~YRyxNodeProperties() override;

    // A node's property object offered as a source: refused (error 6 on this node) when both
    // nodes are in the same registry or the other node is this node or one of its ancestors;
    // connected, it joins this node's registry; disconnected, it leaves any.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override;
    void DefaultValueChanged(YRyxUserProperty* property) override;
    YRyxObject* GetYRyxObject() override;
    YRyxNode* GetYRyxNode() const { return m_owner; }
    // The node forgets itself here before it goes: the object may outlive it while notifying.
    void ForgetOwner() { m_owner = nullptr; }

    // One accessor pair per built-in property, bound into it.
    YRYX_NODE_PROPERTIES_BEFORE_LISTS(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_NODE_PROPERTIES_AFTER_LISTS(YRYX_DECLARE_PROPERTY_ACCESSORS)

    // The texts of "RotationOrder" and "InheritType"; null outside their tables.
    const char* RotationOrderAsString(int value);
    const char* InheritTypeAsString(int value);

    // The animatable properties made after the built-in ones, in their order.
    enum EAnimatable
    {
        eLclTranslation = 0,
        eLclRotation = 1,
        eLclScaling = 2,
        eVisibility = 3,
        eAnimatableCount = 4,
    };
    static const char* GetAnimatableName(EAnimatable which);
    // The first property named as the animatable one (FindPropertyByName), kept as found while the
    // list and its names stay as they were.
    YProperty* FindAnimatable(EAnimatable which);
    // The node's user property bound to it (YRyxObject::GetProperty), kept as found while the
    // node's user properties stay as they were.
    YRyxUserProperty* FindAnimatableUserProperty(EAnimatable which);
    // The animatable properties as last found, unchecked: FindAnimatableUserProperty checks them
    // before it uses what was kept for them.
    YProperty* const* AnimatableAsFound() const { return m_animatable; }
    // Keeps what the walk of the node's user properties would find now for each of them, from a
    // caller that has just made that list and so holds the answer.
    void KeepAnimatableUserProperties(YRyxUserProperty* const* found);

    // The set's record, made (reset) on first request: most nodes never have one written.
    YRyxPivot& GetPivot(YRyxNode::EPivotSet set);
    // The set's record when made, else null: the record then reads as a reset one.
    const YRyxPivot* FindPivot(YRyxNode::EPivotSet set) const
    {
        return m_pivots[set == YRyxNode::eDestinationSet ? 1 : 0].get();
    }
    // A reset record, what an unmade one reads as.
    static const YRyxPivot& DefaultPivot();

    YRYX_NODE_PROPERTIES_BEFORE_LISTS(YRYX_DECLARE_PROPERTY_MEMBER)
    // Sources only, node property objects only: the look-at and up-vector targets.
    YPropertyObjectList LookAtProperty;
    YPropertyObjectList UpVectorProperty;
    YRYX_NODE_PROPERTIES_AFTER_LISTS(YRYX_DECLARE_PROPERTY_MEMBER)

private:
    // From the constructor only: the list is listed as the constructor's class lists.
    void RegisterObjectList(YPropertyObjectList& list, const YPropertyInfo* shared);
    // Fills m_animatableUserProperties from the node's user properties.
    void FindAnimatableUserProperties();

    std::unique_ptr<YRyxPivot> m_pivots[2];
    YRyxNode* m_owner;
    // The animatable properties as last found, and the list changes when they were found.
    YProperty* m_animatable[eAnimatableCount] = {};
    uint32_t m_animatableFoundAt = 0;
    bool m_animatableFound = false;
    // Their user properties as last found, and the node's user-property changes and the rebinds
    // when they were.
    bool m_userPropertiesFound = false;
    uint32_t m_userPropertiesFoundAt = 0;
    uint64_t m_userPropertiesRebinds = 0;
    YRyxUserProperty* m_animatableUserProperties[eAnimatableCount] = {};
};

} // namespace ryxsdk_600
