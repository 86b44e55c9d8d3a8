// The process-wide display evaluation context.
#include "objectmodel/yevaluateinfo.h"

namespace ryxsdk_600
{

constinit YEvaluateInfo GlobalDisplayEvaluateInfo{};

} // namespace ryxsdk_600
