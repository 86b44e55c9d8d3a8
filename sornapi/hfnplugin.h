// HFnPlugin: the function set on a loaded plug-in's object, which identifies the plug-in and registers
// its commands and file translators; and the entry points every plug-in exports.
//
// A plug-in exports, with C names so that the host finds them:
//   extern "C" HPLUGIN_EXPORT const char HApiVersion[] = "650";   // the API it was built for
//   extern "C" HPLUGIN_EXPORT HStatus initializePlugin(HObject plugin);
//   extern "C" HPLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin);
//
// The stand-in's choices: each HFnPlugin built on the object stores its identification, so the last
// one built wins; a command name is a letter or "_" followed by letters, digits and "_"; a name already
// taken by a host command or any plug-in fails to register; a plug-in can remove only what it
// registered itself; anything a plug-in leaves registered is removed when the host unloads it.
#pragma once

#include "sornapi/hobject.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hpxfiletranslator.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <type_traits>

#define HPLUGIN_EXPORT __attribute__((visibility("default")))

using HPluginEntry = HStatus (*)(HObject);

// The entry points, declared here so a plug-in's definitions must match. HStatus and HObject are
// trivially copyable, so they pass by value through C names as a plain struct would.
static_assert(std::is_trivially_copyable_v<HStatus> && std::is_trivially_copyable_v<HObject>);
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C"
{
    extern const char HApiVersion[];
    HStatus initializePlugin(HObject plugin);
    HStatus uninitializePlugin(HObject plugin);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

class HFnPlugin
{
public:
    explicit HFnPlugin(const HObject& plugin, const char* vendor = "Unknown", const char* version = "Unknown",
                       const char* requiredApiVersion = "Any", HStatus* status = nullptr);

    HString vendor() const;
    HString version() const;
    HString apiVersion() const;

    HStatus registerCommand(const HString& name, HCommandCreator creator);
    HStatus deregisterCommand(const HString& name);
    // The pixmap, options script, default options and full-scripting flag are kept but not used.
    HStatus registerFileTranslator(const HString& name, const char* pixmapName, HTranslatorCreator creator,
                                   const char* optionsScriptName = nullptr,
                                   const char* defaultOptions = nullptr, bool requiresFullScripting = false);
    HStatus deregisterFileTranslator(const HString& name);

private:
    HObject mPlugin;
};
