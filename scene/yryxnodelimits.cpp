// Node limits.
#include "scene/yryxnodelimits.h"

#include "scene/yryxnode.h"

namespace ryxsdk_600
{

// Overwrites all three axes at once, so a caller changing one axis must pass the other two as
// GetLimitMinActive reports them.
void YRyxLimits::SetLimitMinActive(bool x, bool y, bool z)
{
    mMinActive[0] = x;
    mMinActive[1] = y;
    mMinActive[2] = z;
}

void YRyxLimits::GetLimitMinActive(bool& x, bool& y, bool& z) const
{
    x = mMinActive[0];
    y = mMinActive[1];
    z = mMinActive[2];
}

void YRyxLimits::SetLimitMaxActive(bool x, bool y, bool z)
{
    mMaxActive[0] = x;
    mMaxActive[1] = y;
    mMaxActive[2] = z;
}

void YRyxLimits::GetLimitMaxActive(bool& x, bool& y, bool& z) const
{
    x = mMaxActive[0];
    y = mMaxActive[1];
    z = mMaxActive[2];
}

// Reads only the per-axis flags: limit values without a flag do not count, nor does the channel's
// own flag in YRyxNodeLimits.
bool YRyxLimits::GetLimitSomethingActive() const
{
    for (int i = 0; i < 3; ++i)
        if (mMinActive[i] || mMaxActive[i]) return true;
    return false;
}

YRyxNodeLimits::YRyxNodeLimits(YRyxNode* node) : mLimitedNode(node)
{
    // Brings the node's property in line with mRotationLimitActive, which starts false.
    if (mLimitedNode) mLimitedNode->SetRotationActiveProperty(false);
}

void YRyxNodeLimits::SetRotationLimitActive(bool active)
{
    mRotationLimitActive = active;
    // Without a node the flag is still stored and GetRotationLimitActive reports it.
    if (mLimitedNode) mLimitedNode->SetRotationActiveProperty(active);
}

} // namespace ryxsdk_600
