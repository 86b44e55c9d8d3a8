// The process-wide display evaluation context and its set mark.
#include "objectmodel/yevaluateinfo.h"

namespace ryxsdk_600
{

constinit YEvaluateInfo GlobalDisplayEvaluateInfo{};

namespace
{
constinit bool gDisplayEvaluateInfoSet = false;
} // namespace

void SetDisplayEvaluateInfo(const YEvaluateInfo* info)
{
    if (!info) return;
    GlobalDisplayEvaluateInfo = *info;
    gDisplayEvaluateInfoSet = true;
}

bool IsDisplayEvaluateInfoInitialised()
{
    return gDisplayEvaluateInfoSet;
}

} // namespace ryxsdk_600
