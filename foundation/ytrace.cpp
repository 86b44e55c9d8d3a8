// Trace functions.
#include "foundation/ytrace.h"

namespace ryxsdk_600
{

void YNoTraceFnc(const char* /*format*/, ...) {}

} // namespace ryxsdk_600
