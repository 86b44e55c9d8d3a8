// The evaluation context that objects and properties pass through their evaluation and data
// operations, and the process-wide display context used when an operation is given none.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

// The object model reads the three words below; nothing reads any other part of the context. A
// field added later follows them and starts at zero.
struct YEvaluateInfo
{
    constexpr YEvaluateInfo() = default;

    int32_t evaluationId = -1;    // compared with a state block's id to tell whether it is current
    int32_t stateIndex = 0;       // the state block to fill
    int32_t sourceStateIndex = 1; // the state block to refresh it from
};

// Made by constant initialisation, so it is ready before any static initialiser runs.
extern YEvaluateInfo GlobalDisplayEvaluateInfo;

// Copies the whole record into the display context and marks it set; null changes nothing.
void SetDisplayEvaluateInfo(const YEvaluateInfo* info);
// Whether SetDisplayEvaluateInfo has been called (false at load).
bool IsDisplayEvaluateInfoInitialised();

} // namespace ryxsdk_600
