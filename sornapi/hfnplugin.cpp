/*
 * Passes a plug-in's identification, commands and translators on to the host singleton. An
 * HFnPlugin holds just the plug-in's object and looks the record up afresh in each getter, so two
 * function sets built on one object read the same strings.
 */
#include "sornapi/hfnplugin.h"

#include "sornapi/hhost.h"

namespace
{
// Null becomes an empty string here, because building a std::string from a null pointer is
// undefined.
std::string text(const char* value)
{
    return value ? value : "";
}
} // namespace

HFnPlugin::HFnPlugin(const HObject& plugin, const char* vendor, const char* version,
                     const char* requiredApiVersion, HStatus* status)
    : mPlugin(plugin)
{
    // A null record means the host has no plug-in for this object. Nothing is stored then, and
    // since a constructor returns nothing, status is the caller's way to find out.
    HPluginRecord* record = HHost::instance().plugin(plugin);
    if (record)
    {
        record->vendor = text(vendor);
        record->version = text(version);
        record->apiVersion = text(requiredApiVersion);
    }
    if (status) *status = record ? HStatus::kSuccess : HStatus::kFailure;
}

HString HFnPlugin::vendor() const
{
    // An empty answer can mean either no record or a vendor stored as empty.
    const HPluginRecord* record = HHost::instance().plugin(mPlugin);
    return record ? HString(record->vendor) : HString();
}

HString HFnPlugin::version() const
{
    const HPluginRecord* record = HHost::instance().plugin(mPlugin);
    return record ? HString(record->version) : HString();
}

HString HFnPlugin::apiVersion() const
{
    const HPluginRecord* record = HHost::instance().plugin(mPlugin);
    return record ? HString(record->apiVersion) : HString();
}

HStatus HFnPlugin::registerCommand(const HString& name, HCommandCreator creator)
{
    return HHost::instance().registerCommand(mPlugin, name.str(), creator);
}

HStatus HFnPlugin::deregisterCommand(const HString& name)
{
    return HHost::instance().deregisterCommand(mPlugin, name.str());
}

HStatus HFnPlugin::registerFileTranslator(const HString& name, const char* pixmapName,
                                          HTranslatorCreator creator, const char* optionsScriptName,
                                          const char* defaultOptions, bool requiresFullScripting)
{
    HTranslatorRegistration entry;
    entry.name = name.str();
    entry.pixmapName = text(pixmapName);
    entry.creator = creator;
    entry.optionsScriptName = text(optionsScriptName);
    entry.defaultOptions = text(defaultOptions);
    entry.requiresFullScripting = requiresFullScripting;
    return HHost::instance().registerTranslator(mPlugin, std::move(entry));
}

HStatus HFnPlugin::deregisterFileTranslator(const HString& name)
{
    return HHost::instance().deregisterTranslator(mPlugin, name.str());
}
