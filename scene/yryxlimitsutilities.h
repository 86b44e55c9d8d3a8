// YRyxLimitsUtilities: a view over one node's limits in the vocabulary of the version 5 "Limits"
// block and the motion-capture formats: per channel automatic or not, enabled or not, a default
// value, and for the rotation a rotation type, a clamp type, a rotation axis and an axis length.
// Its automatic update derives them from the node's default-take pose, with a rotation frame
// pointing along the bone to the node's end point.
#pragma once

#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxLimits;
class YRyxNode;
class YRyxNodeLimits;

class YRyxLimitsUtilities
{
public:
    // Operations taking another value do nothing, or give their neutral value.
    enum ELimitType
    {
        eTranslation = 0,
        eRotation = 1,
        eScaling = 2,
    };
    // The node's rotation order "Spheric XYZ", respectively "Euler XYZ".
    enum ERotationType
    {
        eRotationSpheric = 0,
        eRotationEuler = 1,
    };
    // Not stored: read from the node's rotation order.
    enum ERotationClampType
    {
        eRotationClampEuler = 0,
        eRotationClampSpheric = 1,
    };

    // The limits are not owned; their limited node is the node whose pivot set 0 is read and
    // written. Axis length 1.
    explicit YRyxLimitsUtilities(YRyxNodeLimits* limits);

    // Automatic: the channel's limit-active flag off. A manual rotation also makes the node's
    // rotation space serve the limits only.
    void SetAuto(ELimitType type, bool automatic);
    bool GetAuto(ELimitType type) const;
    // Enabled: any of the six minimum and maximum flags; setting a different state sets all six.
    void SetEnable(ELimitType type, bool enable);
    bool GetEnable(ELimitType type) const;
    // Translation and scaling: minimum and maximum both; rotation: the node's pre-rotation.
    void SetDefault(ELimitType type, const YRyxVector4& value);
    YRyxVector4 GetDefault(ELimitType type) const;
    void SetMin(ELimitType type, const YRyxVector4& minimum);
    YRyxVector4 GetMin(ELimitType type) const;
    void SetMax(ELimitType type, const YRyxVector4& maximum);
    YRyxVector4 GetMax(ELimitType type) const;
    void SetRotationType(ERotationType type);
    ERotationType GetRotationType() const;
    // Changes nothing.
    void SetRotationClampType(ERotationClampType type);
    ERotationClampType GetRotationClampType() const;
    // The node's post-rotation.
    void SetRotationAxis(const YRyxVector4& axis);
    YRyxVector4 GetRotationAxis() const;
    void SetAxisLength(double length) { mAxisLength = length; }
    double GetAxisLength() const { return mAxisLength; }

    // Derives the automatic channels from the node's default-take matrices; nothing for a null
    // node, a root, or when no channel is automatic.
    void UpdateAutomatic(YRyxNode* node);
    // The local translation (W 1) of the child that ends the node's segment, by the kinds of the
    // node and of its children; else the end site.
    YRyxVector4 GetEndPointTranslation(YRyxNode* node);
    // (0, 0, 0, 1), or the farthest control point of the node's geometry (the first of equals).
    YRyxVector4 GetEndSite(YRyxNode* node);

private:
    YRyxLimits* Limits(ELimitType type) const;
    YRyxNode* Node() const;

    YRyxNodeLimits* mNodeLimits;
    double mAxisLength = 1.0;
};

} // namespace ryxsdk_600
