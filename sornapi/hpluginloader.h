// HPluginLoader: loads one plug-in into the host as the host does: finds the library, opens it with
// dlopen(RTLD_NOW | RTLD_LOCAL), refuses it when HApiVersion names a newer API than the host offers,
// and calls initializePlugin; unload calls uninitializePlugin, removes what the plug-in left
// registered, and closes the library.
//
// The stand-in's choices: a name without "/" is looked for, as given, in each folder of the search
// path ("SORN_PLUG_IN_PATH", folders split at ":", first hit wins); a name with "/" is used as a path;
// HApiVersion is 1 to 6 digits ("650" for 6.5) and is compared as a number; a plug-in whose
// initializePlugin fails is closed again at once; registrations left after uninitializePlugin are
// removed and make the unload fail.
#pragma once

#include "sornapi/hfnplugin.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"

#include <string>

class HPluginLoader
{
public:
    HPluginLoader() = default;
    HPluginLoader(const HPluginLoader&) = delete;
    HPluginLoader& operator=(const HPluginLoader&) = delete;
    // Unloads a plug-in still loaded.
    ~HPluginLoader();

    static bool findPlugin(const std::string& name, const char* searchPath, std::string& path,
                           std::string& error);
    static bool parseApiVersion(const char* text, int& version);

    HStatus load(const std::string& nameOrPath, std::string& error);
    HStatus unload(std::string& error);

    bool loaded() const { return mHandle != nullptr; }
    const HObject& plugin() const { return mPlugin; }
    const std::string& path() const { return mPath; }

private:
    void* mHandle = nullptr;
    HObject mPlugin;
    std::string mPath;
    HPluginEntry mUninitialize = nullptr;
};
