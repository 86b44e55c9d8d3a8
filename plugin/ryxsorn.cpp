// The plug-in's start and stop, and the search for its folder.
#include "plugin/ryxsorn.h"

#include "formats3d/yryxformats3d.h"
#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "mocap/yryxmocapregistration.h"
#include "plugin/ryxsornbuild.h"
#include "plugin/ryxsorncommand.h"
#include "plugin/ryxsorntranslator.h"
#include "plugin/ryxsornuserparams.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hfnplugin.h"
#include "sornapi/hhost.h"
#include "sornapi/hpxcommand.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace RyxSornPlugin
{
namespace
{
// Matches compares both texts without regard to case and takes sizeof minus 1 as their length, to
// leave out the terminating zero. They have to stay arrays: for a pointer, sizeof would give the
// pointer's size.
const char kPrefix[] = "ryxsorn";
const char kSuffix[] = ".so";

struct CommandEntry
{
    const char* name;
    HCommandCreator creator;
};
// The order matters: Initialize and Uninitialize walk the table from the top, and CommandName
// takes an index into it. kCommandCount has to change with the rows. One row too many does not
// compile, but one too few compiles and leaves an entry with a null name and creator.
const CommandEntry kCommands[kCommandCount] = {
    {"RYXImport", CommandImport::creator},
    {"RYXExport", CommandExport::creator},
    {"RYXBatchDialog", CommandBatchDialog::creator},
    {"RYXSetUserParams", CommandSetUserParams::creator},
    {"RYXImportShowUI", CommandImportShowUI::creator},
    {"RYXImportMode", CommandImportMode::creator},
    {"RYXImportMerge", CommandImportMerge::creator},
    {"RYXImportMergeAnimationOnly", CommandImportMergeAnimationOnly::creator},
    {"RYXImportMergeBackNullPivots", CommandImportMergeBackNullPivots::creator},
    {"RYXImportConvertDeformingNullsToJoint", CommandImportConvertDeformingNullsToJoint::creator},
    {"RYXImportHardEdges", CommandImportHardEdges::creator},
    {"RYXImportProtectDrivenKeys", CommandImportProtectDrivenKeys::creator},
    {"RYXExportShowUI", CommandExportShowUI::creator},
    {"RYXExportApplyConstantKeyReducer", CommandExportApplyConstantKeyReducer::creator},
    {"RYXExportReplacePivotsByNulls", CommandExportReplacePivotsByNulls::creator},
    {"RYXResamplingRate", CommandResamplingRate::creator},
    {"RYXExportEmbeddedTextures", CommandExportEmbeddedTextures::creator},
    {"RYXExportConvert2Tif", CommandExportConvert2Tif::creator},
    {"RYXExportHardEdges", CommandExportHardEdges::creator},
    {"RYXRead", CommandRead::creator},
    {"RYXGetTakeCount", CommandGetTakeCount::creator},
    {"RYXGetTakeIndex", CommandGetTakeIndex::creator},
    {"RYXGetTakeName", CommandGetTakeName::creator},
    {"RYXGetTakeComment", CommandGetTakeComment::creator},
    {"RYXGetTakeLocalTimeSpan", CommandGetTakeLocalTimeSpan::creator},
    {"RYXGetTakeReferenceTimeSpan", CommandGetTakeReferenceTimeSpan::creator},
};

// "6.5": one decimal, with a point whatever the host's locale (it names the default plug-in folder).
std::string ApiVersionText()
{
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the two pointers, start and
    // end. Had the conversion failed, the end would be the start and the text empty.
    const auto written = std::to_chars(text, text + sizeof text, RyxSornBuild::RequiredApiVersion(),
                                       std::chars_format::fixed, 1);
    return std::string(text, written.ec == std::errc() ? written.ptr : text);
}

// The length tests come first because the suffix is compared at name + length - suffix, which
// would lie before a name shorter than the suffix. For "ryxsorn60.so", 12 characters, the first 7
// are compared with the prefix and those from index 9 with ".so".
bool Matches(const char* name)
{
    const std::size_t length = std::strlen(name);
    const std::size_t prefix = sizeof kPrefix - 1;
    const std::size_t suffix = sizeof kSuffix - 1;
    return length >= prefix && length >= suffix && ryxsdk_600::YAsciiCaseCompareN(name, kPrefix, prefix) == 0 &&
           ryxsdk_600::YAsciiCaseCompare(name + length - suffix, kSuffix) == 0;
}

// A folder that cannot be opened counts as one without the plug-in, so the search goes on to the
// next. Names alone are compared; the entry's type is not looked at.
bool HoldsPlugin(const std::string& folder)
{
    DIR* dir = ryxsdk_600::YOpenDir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir))
        if (Matches(entry->d_name))
        {
            found = true;
            // Leaves the loop instead of returning, so that the folder is closed on this path too.
            break;
        }
    closedir(dir);
    return found;
}

// Makes the folder with mode 0700 when it is missing; true when it exists afterwards.
bool MakeFolder(const std::string& path)
{
    // EEXIST is also the answer when a file or a link has that name, so true does not prove a
    // folder. UserStateFolder therefore examines its last folder itself.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}
} // namespace

const char* CommandName(int index)
{
    return index >= 0 && index < kCommandCount ? kCommands[index].name : nullptr;
}

// The caller passes an empty refusal: the result is chosen by whether that text is still empty at
// the end, so an old text in it would turn a good folder into "".
std::string UserStateFolder(std::string& refusal)
{
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over like a missing one, since it would depend on the current
    // folder. HOME and the user record's folder below have to start with "/" for the same reason.
    if (state && state[0] == '/')
        base = state;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
        {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
        {
            refusal = "no home folder";
            return "";
        }
        base = std::string(home) + "/.local";
        MakeFolder(base);
        base += "/state";
    }
    // Missing parents are made with mode 0700 as well.
    for (std::size_t at = base.find('/', 1); at != std::string::npos; at = base.find('/', at + 1))
        MakeFolder(base.substr(0, at));
    // The loop makes what stands before each later slash, so the last part is left for this call.
    // For "/home/ann/.local/state" it tries "/home", "/home/ann" and "/home/ann/.local". The
    // results are ignored because the check of the final folder decides.
    MakeFolder(base);
    const std::string folder = base + "/ryxsorn";
    MakeFolder(folder);
    struct stat info;
    // lstat looks at the entry itself, where stat would follow a link and report its target, and
    // the link test below could not succeed.
    if (lstat(folder.c_str(), &info) != 0)
        refusal = folder + ": " + ryxsdk_600::YSystemErrorText(errno);
    else if (S_ISLNK(info.st_mode))
        refusal = folder + " is a link";
    else if (!S_ISDIR(info.st_mode))
        refusal = folder + " is not a folder";
    else if (info.st_uid != geteuid())
        refusal = folder + " is not yours";
    return refusal.empty() ? folder + "/" : std::string();
}

std::string FindPluginFolder()
{
    const char* value = std::getenv("SORN_PLUG_IN_PATH");
    const std::string path =
        value && value[0] ? std::string(value) : "/opt/Ostal/sorn/" + ApiVersionText() + "/plug-ins";
    std::size_t start = 0;
    // The bound includes path.size() so that the text after a last colon is still looked at. "a:"
    // gives "a" and then an empty token, which is skipped. When no colon is left, end is the size,
    // and start moves one past it and ends the loop.
    while (start <= path.size())
    {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string token = path.substr(start, end - start);
        if (!token.empty() && HoldsPlugin(token))
        {
            if (token.back() != '/') token += '/';
            return token;
        }
        start = end + 1;
    }

    // Never a shared folder such as /tmp: the settings and the log go to a folder of the user's own.
    std::string refusal;
    const std::string folder = UserStateFolder(refusal);
    // Initialize searches twice, and without a plug-in folder both searches come here. The static
    // flag keeps the notice to one.
    static bool told = false;
    if (!told)
    {
        told = true;
        std::string notice = "ryxsorn: no folder of SORN_PLUG_IN_PATH holds the plug-in; ";
        notice += folder.empty() ? "settings and log are not kept in a folder of their own (" + refusal +
                                       "): no log is written, its messages are shown instead"
                                 : "settings and log go to " + folder;
        HHost::instance().errorOutput() << notice << '\n' << std::flush;
    }
    return folder;
}

HStatus Initialize(const HObject& object)
{
    ryxsdk_600::YRyxFormat_Register();
    ryxsdk_600::YRyxFormats3D_Register();
    ryxsdk_600::YRyxMocap_RegisterFormats();

    HHost::instance().errorOutput() << ApiVersionText() << '\n' << std::flush;
    HFnPlugin plugin(object, RyxSornBuild::kVendor, RyxSornBuild::kPluginVersion, ApiVersionText().c_str());
    const std::string master = FindPluginFolder();
    ryxsdk_600::YLib_SetMasterDirectory(master.empty() ? nullptr : master.c_str());
    const std::string config = FindPluginFolder();
    ryxsdk_600::YLib_SetConfigDirectory(config.empty() ? nullptr : config.c_str());
    // The settings are loaded after both directories are set, because the settings file lives in
    // the plug-in folder.
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->Load();
    // Defaults standing in for settings that could not be read are said, not left to pass.
    if (!params->GetLoadProblem().empty())
        HPxCommand::displayWarning(HString(("ryxsorn: " + params->GetLoadProblem()).c_str()));

    const HStatus status =
        plugin.registerFileTranslator(RyxSornBuild::kTranslatorName, "", RyxSornTranslator::creator, nullptr, nullptr, false);
    // Returning here leaves no command registered, as they come after the translator.
    if (!status)
    {
        // Both builds register the same translator: one loaded beside the other is refused, and the
        // refusal says whose the translator is.
        std::string why = "registerFileTranslator: " + std::string(status.errorString().asChar());
        if (const HTranslatorRegistration* taken = HHost::instance().translator(RyxSornBuild::kTranslatorName))
        {
            // The owner's record may be null. The message then says "another plug-in" and leaves
            // out the remark about the other build, which needs the vendor.
            const HPluginRecord* owner = HHost::instance().pluginRecord(taken->owner);
            why = std::string("registerFileTranslator: the translator \"") + RyxSornBuild::kTranslatorName +
                  "\" is already registered by " + (owner ? owner->path : std::string("another plug-in")) +
                  (owner && owner->vendor == RyxSornBuild::kVendor ? ", the other build of this plug-in" : "") +
                  "; unload it before loading this one.";
        }
        HPxCommand::displayError(HString(why.c_str()));
        return status;
    }
    for (const CommandEntry& entry : kCommands)
        plugin.registerCommand(entry.name, entry.creator);
    return status;
}

HStatus Uninitialize(const HObject& object)
{
    HFnPlugin plugin(object);
    const HStatus status = plugin.deregisterFileTranslator(RyxSornBuild::kTranslatorName);
    // When the translator cannot be removed, the commands, the shared import object and the
    // settings are left as they are, so the plug-in stays whole.
    if (!status)
    {
        status.perror("deregisterFileTranslator");
        return status;
    }
    for (const CommandEntry& entry : kCommands)
        plugin.deregisterCommand(entry.name);
    // Nothing of the SDK outlives the plug-in's use of it.
    CommandImportBase::DestroyImporter();
    // The settings are saved here, where a failure can still be said through the host; the save
    // when the library unloads then finds nothing changed.
    RyxSornSaveSettings("ryxsorn");
    return status;
}
} // namespace RyxSornPlugin
