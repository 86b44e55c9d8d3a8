// The loadable plug-in's entry points, the only names it exports.
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornbuild.h"
#include "sornapi/hfnplugin.h"

#define RYX_SORN_TEXT(x) #x
// Passing through RYX_SORN_TEXT expands the version macro before # quotes it. A version of 2020
// gives "2020" and "0", which the compiler joins to "20200".
#define RYX_SORN_API_TEXT(x) RYX_SORN_TEXT(x) "0"

extern "C" HPLUGIN_EXPORT const char HApiVersion[] = RYX_SORN_API_TEXT(RYX_SORN_HOST_VERSION);

extern "C" HPLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    return RyxSornPlugin::Initialize(plugin);
}

extern "C" HPLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    return RyxSornPlugin::Uninitialize(plugin);
}
