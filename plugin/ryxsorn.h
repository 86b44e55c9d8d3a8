// The plug-in's start and stop: what initializePlugin and uninitializePlugin do (the loadable
// plug-ins export only those two and HApiVersion, ryxsornentry.cpp), and the search for the folder
// that holds the plug-in, where the settings file and the log live.
#pragma once

#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"

#include <string>

namespace RyxSornPlugin
{
// The 26 registered commands, in the order they are registered and removed.
constexpr int kCommandCount = 26;
const char* CommandName(int index);

// Registers the formats, sets the plug-in folder as master and configuration directory, loads the
// settings, then registers the translator "Ryx" and, when that succeeded, the 26 commands. The
// status of the translator's registration.
HStatus Initialize(const HObject& plugin);
// Removes the translator and, when that succeeded, the 26 commands, and drops the shared import
// object. The status of the translator's removal.
HStatus Uninitialize(const HObject& plugin);

// The first folder of SORN_PLUG_IN_PATH (else of the default folder of the build's API version)
// that holds a file named "ryxsorn*.so" (any case), ending in "/". With none, the per-user folder
// ($XDG_STATE_HOME, else ~/.local/state, then "ryxsorn/"), made with mode 0700; "" when that
// cannot be made or is a link or not the user's, with a notice on the host's error output.
std::string FindPluginFolder();
// The per-user folder alone, as FindPluginFolder falls back to it; "" (and why) when refused.
std::string UserStateFolder(std::string& refusal);
} // namespace RyxSornPlugin
