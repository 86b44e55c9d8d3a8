// The constants of the host API version this build is made for.
#include "plugin/ryxsornbuild.h"

#if !defined(RYX_SORN_HOST_VERSION) || (RYX_SORN_HOST_VERSION != 65 && RYX_SORN_HOST_VERSION != 60)
#error "RYX_SORN_HOST_VERSION must be 65 or 60"
#endif

#define RYX_SORN_TEXT(x) #x
#define RYX_SORN_API_TEXT(x) RYX_SORN_TEXT(x) "0"

namespace RyxSornBuild
{
int HostVersion()
{
    return RYX_SORN_HOST_VERSION;
}

double RequiredApiVersion()
{
    return RYX_SORN_HOST_VERSION / 10.0;
}

const char* ApiVersionString()
{
    return RYX_SORN_API_TEXT(RYX_SORN_HOST_VERSION);
}
} // namespace RyxSornBuild
