// YRyxLimits and YRyxNodeLimits: a node's translation, rotation and scaling limits (per-axis
// minimum and maximum values with their active flags, and one active flag per channel). The
// node's properties mirror them; the rotation flag is written through to "RotationActive".
#pragma once

#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxNode;

class YRyxLimits
{
public:
    void SetLimitMinActive(bool x, bool y, bool z);
    void GetLimitMinActive(bool& x, bool& y, bool& z) const;
    void SetLimitMaxActive(bool x, bool y, bool z);
    void GetLimitMaxActive(bool& x, bool& y, bool& z) const;
    // True when any of the six flags is set.
    bool GetLimitSomethingActive() const;
    void SetLimitMin(const YRyxVector4& minimum) { mMin = minimum; }
    YRyxVector4 GetLimitMin() const { return mMin; }
    void SetLimitMax(const YRyxVector4& maximum) { mMax = maximum; }
    YRyxVector4 GetLimitMax() const { return mMax; }

    bool mMinActive[3] = {false, false, false};
    bool mMaxActive[3] = {false, false, false};
    YRyxVector4 mMin;
    YRyxVector4 mMax;
};

class YRyxNodeLimits
{
public:
    // The node may be null; a node gets "RotationActive" false.
    explicit YRyxNodeLimits(YRyxNode* node);
    YRyxNodeLimits(const YRyxNodeLimits&) = delete;
    YRyxNodeLimits& operator=(const YRyxNodeLimits&) = delete;

    void SetTranslationLimitActive(bool active) { mTranslationLimitActive = active; }
    bool GetTranslationLimitActive() const { return mTranslationLimitActive; }
    // Also writes "RotationActive" of the limited node.
    void SetRotationLimitActive(bool active);
    bool GetRotationLimitActive() const { return mRotationLimitActive; }
    void SetScalingLimitActive(bool active) { mScalingLimitActive = active; }
    bool GetScalingLimitActive() const { return mScalingLimitActive; }
    YRyxNode* GetLimitedNode() const { return mLimitedNode; }

    YRyxLimits mTranslationLimits;
    YRyxLimits mRotationLimits;
    YRyxLimits mScalingLimits;

private:
    friend class YRyxNode;

    YRyxNode* mLimitedNode;
    bool mTranslationLimitActive = false;
    bool mRotationLimitActive = false;
    bool mScalingLimitActive = false;
};

} // namespace ryxsdk_600
