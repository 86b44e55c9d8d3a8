// What the "Takes" reader promises about baking layers and time warps.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

// The most keys one curve receives from baking a time warp or layers (2^20: over nine hours at 30
// frames a second, far above real takes). A span that needs more samples, or a plot period that is
// not above 0, leaves the channel as read: its keys and its time warp.
inline constexpr int64_t kYRyxMaxBakedKeys = int64_t(1) << 20;

} // namespace ryxsdk_600
