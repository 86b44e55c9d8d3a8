// The evaluation context that objects and properties pass through their evaluation and data
// operations, and the process-wide display context used when an operation is given none.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

// The object model reads the three words below. The animation-curve layer owns the rest of the
// context: it adds its fields after these and its operations on the display context, and keeps
// this record the one type that both layers pass around.
struct YEvaluateInfo
{
    constexpr YEvaluateInfo() = default;

    int32_t evaluationId = -1;    // compared with a state block's id to tell whether it is current
    int32_t stateIndex = 0;       // the state block to fill
    int32_t sourceStateIndex = 1; // the state block to refresh it from
};

// Made by constant initialisation, so it is ready before any static initialiser runs.
extern YEvaluateInfo GlobalDisplayEvaluateInfo;

} // namespace ryxsdk_600
