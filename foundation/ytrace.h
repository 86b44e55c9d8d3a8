// Trace functions: YNoTraceFnc, the sink that diagnostic dumps write through when tracing is off.
#pragma once

namespace ryxsdk_600
{

// Accepts a printf-style format and its arguments and does nothing with them.
void YNoTraceFnc(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ryxsdk_600
