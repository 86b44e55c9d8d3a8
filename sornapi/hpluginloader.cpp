/*
 * Resolves a plug-in name to a library path, opens the library, checks its version and entry
 * points, and runs its initialize entry with an object the host made for it. The loader's fields
 * are set only once all of that has succeeded, so a refused load leaves the loader empty. The
 * handle doubles as the loaded flag: load needs it null, unload needs it set. Unloading goes the
 * opposite way and closes the library last, because registrations in the host point into it.
 */
#include "sornapi/hpluginloader.h"

#include "sornapi/hhost.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace
{
bool regularFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string dlText()
{
    // dlerror gives the pending text once and then clears it, and gives null when nothing is
    // pending, so it is called a single time and its result tested.
    const char* text = ::dlerror();
    return text ? text : "unknown loader error";
}

template <typename T> T symbol(void* handle, const char* name)
{
    ::dlerror();
    return reinterpret_cast<T>(::dlsym(handle, name));
}
} // namespace

HPluginLoader::~HPluginLoader()
{
    std::string ignored;
    // A destructor has no caller to report to, so the text of a failed unload is dropped.
    if (loaded()) unload(ignored);
}

bool HPluginLoader::findPlugin(const std::string& name, const char* searchPath, std::string& path,
                               std::string& error)
{
    if (name.empty())
    {
        error = "no plug-in named";
        return false;
    }
    // A path is passed on without checking that it exists; a wrong one surfaces later as the
    // dlopen error in load.
    if (name.find('/') != std::string::npos)
    {
        path = name;
        return true;
    }
    const std::string folders = searchPath ? searchPath : "";
    if (folders.empty())
    {
        error = "plug-in \"" + name + "\" has no folder and SORN_PLUG_IN_PATH is not set";
        return false;
    }
    std::size_t start = 0;
    // "/a::/b" yields "/a", an empty piece that is skipped, and "/b". After the last piece end
    // equals the size, so start becomes size + 1 and the loop stops.
    while (start <= folders.size())
    {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty())
        {
            if (folder.back() != '/') folder += '/';
            // A folder that happens to bear the plug-in's name does not end the search; stat
            // follows links, so a link to a library counts.
            if (regularFile(folder + name))
            {
                path = folder + name;
                return true;
            }
        }
        start = end + 1;
    }
    error = "plug-in \"" + name + "\" is in no folder of SORN_PLUG_IN_PATH";
    return false;
}

bool HPluginLoader::parseApiVersion(const char* text, int& version)
{
    if (!text) return false;
    int value = 0;
    int digits = 0;
    // at most 7 characters are read, so a text without its terminator is not followed far
    for (; digits < 7 && text[digits] != '\0'; ++digits)
    {
        // The seventh character may only be the terminator: "123456" passes, "1234567" fails at
        // index 6. Six digits at most also keep value within int.
        if (digits == 6 || text[digits] < '0' || text[digits] > '9') return false;
        value = value * 10 + (text[digits] - '0');
    }
    if (digits == 0) return false;
    version = value;
    return true;
}

HStatus HPluginLoader::load(const std::string& nameOrPath, std::string& error)
{
    if (loaded())
    {
        error = "a plug-in is already loaded by this loader";
        return HStatus::kFailure;
    }
    std::string path;
    if (!findPlugin(nameOrPath, std::getenv("SORN_PLUG_IN_PATH"), path, error)) return HStatus::kNotFound;

    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        error = "cannot load " + path + ": " + dlText();
        return HStatus::kFailure;
    }
    // Once the library is open, each refusal returns through here, so the handle is closed and not
    // leaked.
    auto refuse = [&](std::string why)
    {
        error = path + ": " + std::move(why);
        ::dlclose(handle);
        return HStatus::kFailure;
    };

    int version = 0;
    // The symbol's address is itself taken as the text, so the plug-in must export a character
    // array, not a pointer to one.
    const char* versionText = symbol<const char*>(handle, "HApiVersion");
    if (!versionText) return refuse("exports no HApiVersion");
    if (!parseApiVersion(versionText, version)) return refuse("HApiVersion is no version number");
    HHost& host = HHost::instance();
    if (version > host.apiVersion())
        return refuse("built for API " + std::to_string(version) + ", newer than this host's " +
                      std::to_string(host.apiVersion()));
    // Both entries are looked up before the host hears of the plug-in, so one that could not be
    // uninitialized is never initialized.
    auto initialize = symbol<HPluginEntry>(handle, "initializePlugin");
    auto uninitialize = symbol<HPluginEntry>(handle, "uninitializePlugin");
    if (!initialize || !uninitialize) return refuse("exports no initializePlugin or uninitializePlugin");

    const HObject plugin = host.addPlugin(path);
    const HStatus status = initialize(plugin);
    if (!status)
    {
        // what it registered before failing points into the library about to close
        host.removePlugin(plugin);
        return refuse("initializePlugin failed: " + status.errorString().str());
    }
    mHandle = handle;
    mPlugin = plugin;
    mPath = path;
    mUninitialize = uninitialize;
    return HStatus::kSuccess;
}

HStatus HPluginLoader::unload(std::string& error)
{
    if (!loaded())
    {
        error = "no plug-in is loaded";
        return HStatus::kFailure;
    }
    // A failure here is noted but does not stop the unload; the registrations and the library
    // still have to go.
    HStatus status = mUninitialize(mPlugin);
    if (!status) error = mPath + ": uninitializePlugin failed: " + status.errorString().str();
    const std::vector<std::string> left = HHost::instance().removePlugin(mPlugin);
    if (!left.empty())
    {
        std::string names;
        for (const std::string& name : left)
            names += (names.empty() ? "" : ", ") + name;
        error += (error.empty() ? mPath + ": " : "; ") + "left registered, now removed: " + names;
        status = HStatus::kFailure;
    }
    if (::dlclose(mHandle) != 0)
    {
        error += (error.empty() ? mPath + ": " : "; ") + dlText();
        status = HStatus::kFailure;
    }
    // Cleared even when dlclose failed, so that loaded() turns false and neither the destructor
    // nor a second unload closes the handle again.
    mHandle = nullptr;
    mPlugin = HObject();
    mUninitialize = nullptr;
    return status;
}
